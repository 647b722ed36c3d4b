// CWeightingDlg: dialog 176, "Weighting": the survey's weightings listed by
// name, created, edited as a tree of questions and responses with one line
// (178) per response of the shown question, saved, deleted, chosen, and
// exchanged with the weighting library. The caller reads the chosen code and
// name after OK.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/dialogs/Panes.h"
#include "analysis/study/ChampEtude.h"
#include "platform/ui/Dialog.h"

class wxScrollBar;
class wxTreeCtrl;
class wxTreeItemId;
class wxImageList;

namespace zizuzoz {

class CEtude;
class CQuestionAna;
class CWeightingDlg;

// Where weightings are written: the survey database, each operation a
// transaction of its own; and where the library is.
struct SWeightingStore {
  std::function<bool(CRedressement& weighting, std::string& error)> save;
  std::function<bool(std::int32_t code, std::string& error)> remove;
  std::function<std::string()> libraryPath;
};

// A node of the edited tree with its population (0: inside) and the
// unweighted count of each response within it.
struct SWeightingNode {
  CNoeudRedressement node;
  std::vector<std::uint8_t> population;
  std::vector<double> observed;
};

// Line 178: one response of the shown question, observed and desired.
class CWeightingLineDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 178,
    IDC_CAPTION = 1059,
    IDC_COUNT = 1061,
    IDC_PERCENT = 1062,
    IDC_TARGET = 1006,
    IDC_TARGET_PERCENT = 1063
  };
  CWeightingLineDlg(CWeightingDlg& owner, wxWindow* parent);
  void Show(SWeightingNode* node, int response);
  void RefreshPercent();
  int Response() const { return m_response; }

 private:
  CWeightingDlg& m_owner;
  SWeightingNode* m_node = nullptr;
  int m_response = -1;
  bool m_loading = false;
};

class CWeightingDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 176,
    IDC_NAME = 1064,
    IDC_NEW = 1054,
    IDC_DELETE = 1008,
    IDC_DESCRIPTION = 1044,
    IDC_TOTAL = 1065,
    IDC_INITIAL = 1080,
    IDC_CHOOSE_INITIAL = 1006,
    IDC_TREE = 1058,
    IDC_SCROLL = 1060,
    IDC_ADD_SPLIT = 1016,
    IDC_ADD_MARGIN = 1017,
    IDC_REMOVE = 1018,
    IDC_TO_LIBRARY = 1009,
    IDC_FROM_LIBRARY = 1010,
    IDC_DEFAULT = 1130
  };
  static constexpr int kLines = 8;
  CWeightingDlg(CEtude& study, std::int32_t initialCode, SWeightingStore store,
                SDialogServices services, wxWindow* parent);
  ~CWeightingDlg() override;

  void GetSelection(std::int32_t& code, std::string& name) const {
    code = m_code;
    name = m_name;
  }
  // A line's target changed.
  // `typing`: the line whose percent is being typed, left as it is.
  void OnTargetChanged(const CWeightingLineDlg* typing = nullptr);
  bool IsModified() const { return m_modified; }
  wxTreeCtrl* Tree() const { return m_tree; }
  CWeightingLineDlg* Line(int i) const { return m_lines[static_cast<std::size_t>(i)].get(); }
  wxScrollBar* ScrollBar() const { return m_scroll; }
  // The node a tree item stands for (null for none).
  SWeightingNode* NodeOf(const wxTreeItemId& item) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void FillCombo();
  void ResetFields();
  void LoadSelection(bool read);
  void SetEditable(bool editable);
  bool AskLeave();
  void OnSelChangeName();
  void OnNew();
  void OnDelete();
  void OnChooseInitial();
  void AddQuestion(bool split);
  void RemoveItem();
  bool SaveCurrent();
  void ToLibrary();
  void FromLibrary();
  void ShowLines();
  void ShowInitial();
  // A node for `question` within `population`, its targets the observed counts.
  std::size_t AddNode(CQuestionAna* question, std::int16_t mode,
                      const std::vector<std::uint8_t>& population);
  // Inserts under `parent` the question nodes of `stored` (a root or a population node).
  void BuildChildren(const wxTreeItemId& parent, const CNoeudRedressement& stored,
                     const std::vector<std::uint8_t>& population);
  void InsertQuestion(const wxTreeItemId& parent, const CNoeudRedressement& stored,
                      const std::vector<std::uint8_t>& population);
  void ReplaceTree(const CNoeudRedressement& root);
  void TreeToNode(const wxTreeItemId& item, CNoeudRedressement& into) const;
  CRedressement Current() const;
  // The codes of a closed question per interview (-5: none); false when unread.
  bool Codes(CQuestionAna& question, std::vector<std::int16_t>& codes);

  CEtude& m_study;
  SWeightingStore m_store;
  SDialogServices m_services;
  std::int32_t m_code;
  int m_index = -1;
  std::string m_name, m_description, m_totalText;
  CQuestionAna* m_initial = nullptr;
  int m_default = 0;
  std::vector<std::unique_ptr<SWeightingNode>> m_nodes;
  SWeightingNode* m_shown = nullptr;
  std::vector<std::int32_t> m_itemCodes;
  std::array<std::unique_ptr<CWeightingLineDlg>, kLines> m_lines;
  wxTreeCtrl* m_tree = nullptr;
  wxScrollBar* m_scroll = nullptr;
  std::unique_ptr<wxImageList> m_images;
  bool m_modified = false;
  bool m_editable = false;
  bool m_filling = false;
};

}  // namespace zizuzoz
