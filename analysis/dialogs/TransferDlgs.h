// The transfer-list dialogs: elements split between lists by arrow buttons.
// CSelectInterviewsDlg (218) splits the study's interviews into non-selected,
// active and illustrative ones, also by sub-population; CSelectLinesDlg (245)
// does the same for the lines (or columns) of a direct analysis;
// CQuestionListDlg (250) picks questions, with an optional version-number
// question. Every list holds element indexes in increasing order.
#pragma once

#include <wx/listctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/dialogs/Panes.h"
#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CEtude;
class CUtilArbre;

// A one-column virtual report list of element indexes; texts (and images)
// come from the owner on demand.
class CIndexList : public wxListCtrl {
 public:
  CIndexList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  std::function<std::string(int)> m_text;
  std::function<int(int)> m_image;
  std::vector<int>& Elements() { return m_elements; }
  const std::vector<int>& Elements() const { return m_elements; }
  // Shows the elements again, nothing selected.
  void Reload();
  std::vector<int> SelectedPositions() const;
  void SelectAlone(int position);

 protected:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;

 private:
  std::vector<int> m_elements;
};

// The skeleton the three dialogs share: lists by template id and the moves.
class CTransferDlg : public platform::ui::CDialog {
 public:
  // The column title and width of a list.
  struct SListSetup {
    unsigned column;
    int width;
  };
  CIndexList* List(int id) const;

 protected:
  CTransferDlg(platform::ui::CDialogTemplate dialogTemplate, wxWindow* parent);
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  virtual SListSetup SetupOf(int listId) const = 0;
  virtual std::string TextOf(int element) const = 0;
  virtual int ImageOf(int /*element*/) const { return -1; }
  // A button that moves the selected rows (all rows) from one list to another.
  void MapMove(int button, int from, int to, bool all);
  // After a move of selected rows: the row now at the last moved row's place.
  bool m_reselect = true;
  void Moved(CIndexList& from, CIndexList& to, int lastPosition);
};

class CSelectInterviewsDlg : public CTransferDlg {
 public:
  enum {
    IDD = 218,
    IDC_LEFT = 1119,
    IDC_MIDDLE = 1120,
    IDC_RIGHT = 1121,
    IDC_TO_MIDDLE = 1007,
    IDC_ALL_TO_MIDDLE = 1009,
    IDC_SUB_TO_MIDDLE = 1008,
    IDC_TO_LEFT = 1010,
    IDC_ALL_TO_LEFT = 1012,
    IDC_SUB_TO_LEFT = 1011,
    IDC_TO_RIGHT = 1013,
    IDC_ALL_TO_RIGHT = 1014,
    IDC_SUB_TO_RIGHT = 1015,
    IDC_FROM_RIGHT = 1016,
    IDC_ALL_FROM_RIGHT = 1017,
    IDC_SUB_FROM_RIGHT = 1018
  };
  enum { kSubPopulationDialog = 171 };
  // The interviews with a weight above 0 in a sub-population (one value per interview).
  using Members = std::function<bool(std::int32_t code, std::vector<double>& values)>;

  CSelectInterviewsDlg(CEtude& study, std::vector<std::int32_t>& active,
                       std::vector<std::int32_t>& illustrative, SDialogServices services,
                       Members members, wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  SListSetup SetupOf(int listId) const override;
  std::string TextOf(int element) const override;

 private:
  void MoveSubPopulation(int from, int to);

  CEtude& m_study;
  std::vector<std::int32_t>& m_active;
  std::vector<std::int32_t>& m_illustrative;
  SDialogServices m_services;
  Members m_members;
};

class CSelectLinesDlg : public CTransferDlg {
 public:
  enum {
    IDD = 245,
    IDC_LEFT = 1119,
    IDC_MIDDLE = 1120,
    IDC_RIGHT = 1121,
    IDC_TO_MIDDLE = 1007,
    IDC_ALL_TO_MIDDLE = 1009,
    IDC_TO_LEFT = 1010,
    IDC_ALL_TO_LEFT = 1012,
    IDC_TO_RIGHT = 1013,
    IDC_ALL_TO_RIGHT = 1014,
    IDC_FROM_RIGHT = 1016,
    IDC_ALL_FROM_RIGHT = 1017
  };
  CSelectLinesDlg(const std::vector<std::string>& captions, std::vector<std::int32_t>& active,
                  std::vector<std::int32_t>& illustrative, wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  SListSetup SetupOf(int listId) const override;
  std::string TextOf(int element) const override;

 private:
  const std::vector<std::string>& m_captions;
  std::vector<std::int32_t>& m_active;
  std::vector<std::int32_t>& m_illustrative;
};

class CQuestionListDlg : public CTransferDlg {
 public:
  enum {
    IDD = 250,
    IDC_LEFT = 1119,
    IDC_RIGHT = 1120,
    IDC_TO_RIGHT = 1007,
    IDC_ALL_TO_RIGHT = 1009,
    IDC_TO_LEFT = 1010,
    IDC_ALL_TO_LEFT = 1012,
    IDC_VERSION = 1167,
    IDC_NUMBER = 1005
  };
  CQuestionListDlg(CEtude& study, wxWindow* parent);
  ~CQuestionListDlg() override;
  // Replaces `questions` by the chosen question indexes, in list order.
  void GetResult(std::vector<std::int32_t>& questions, bool* version, int* number) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  SListSetup SetupOf(int listId) const override;
  std::string TextOf(int element) const override;
  int ImageOf(int element) const override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  CEtude& m_study;
  std::vector<std::unique_ptr<CUtilArbre>> m_images;
  std::vector<std::int32_t> m_result;
  int m_version = 0;
  int m_number = 1;
};

}  // namespace zizuzoz
