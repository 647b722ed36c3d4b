// CRegroupResponsesDlg: dialog 188, "Regrouping": totals of a closed
// question's responses, totals holding sub-totals, as a new closed question.
// The left tree holds the totals and their members, the right one the source
// responses (marked once used). Moves with the buttons or Alt and an arrow
// keep a total with its members; OK checks that every total holds a member
// and that no member holds items, then hands the recode to the store.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/dialogs/RecodeDlgs.h"
#include "analysis/variables/Recodages.h"
#include "platform/ui/Dialog.h"

class wxTreeCtrl;
class wxTreeEvent;
class wxKeyEvent;
class wxImageList;

namespace zizuzoz {

class CRegroupResponsesDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 188,
    IDC_CAPTION = 1005,
    IDC_CUMULATIVE = 1075,
    IDC_SOURCES = 1069,
    IDC_GROUPS = 1074,
    IDC_NEW_TOTAL = 1072,
    IDC_ADD = 1073,
    IDC_DELETE = 1008,
    IDC_UP = 1001,
    IDC_DOWN = 1002,
    IDC_OUT = 1070,
    IDC_IN = 1071,
    IDC_TO_LIBRARY = 1009,
    IDC_FROM_LIBRARY = 1010,
  };
  // `recode` null: a new regrouping of `source`; else an edit of a copy.
  CRegroupResponsesDlg(CEtude& study, CQuestionAna& source, const CRecodageModalite* recode, RecodeStore store,
                       wxWindow* parent);
  ~CRegroupResponsesDlg() override;

  // The rows of the left tree, depth first: item index and depth.
  std::vector<std::pair<std::string, int>> Rows() const;
  // Which source responses are marked used, in their order.
  std::vector<bool> UsedSources() const;
  wxTreeCtrl* Groups() const;
  wxTreeCtrl* Sources() const;
  // The caret row of the left tree (-1: none) and choosing it.
  int CaretRow() const;
  void SetCaretRow(int row);
  CRecodageModalite& Recode() const { return *m_recode; }

  void NewTotal();
  void AddSelectedResponses();
  void DeleteCaret();
  void Move(int direction);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  void OnCancel() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Rebuild(int caretItem);
  void ToLibrary();
  void FromLibrary();
  void MarkSources();
  void OnGroupKey(wxKeyEvent& event);
  void OnSourceKey(wxKeyEvent& event);
  void OnEndEdit(wxTreeEvent& event);
  std::vector<std::int16_t> Depths() const;
  std::vector<bool> Totals() const;

  CEtude& m_study;
  CQuestionAna& m_source;
  std::unique_ptr<CRecodageModalite> m_recode;
  RecodeStore m_store;
  GroupItems m_items;       // deleted items stay, out of m_order
  std::vector<int> m_order;  // the left tree's rows, depth first
  std::vector<const CModaliteAna*> m_responses;
  int m_totals = 0;
  std::string m_caption;
  int m_cumulative = 0;
  bool m_editing = false;
  std::unique_ptr<wxImageList> m_groupImages, m_sourceImages;
};

}  // namespace zizuzoz
