// CRegroupPane (189): the items of a question's regrouping (totals and their
// members, with their counts) ordered, renamed and styled before they become
// the lines of a regrouped count or cross tab. F2 edits a caption (an empty
// one is refused), Alt+B/I/U/S switch the styles, Alt+Up and Alt+Down move an
// item with its members among its siblings (a beep when it cannot), a click
// on a column header sorts (caption, count larger first, order) without
// separating a total from its members.
#pragma once

#include "analysis/dialogs/Panes.h"
#include "analysis/variables/Recodages.h"

namespace zizuzoz {

class CRegroupListCtrl;

// The group items of a regrouped entry's regrouping, in regrouping order;
// with `withCounts`, each with the interviews it gathers (all interviews,
// no weighting). Empty for an entry without a regrouping.
void BuildGroupItemList(CEtude& study, const CQuestionAna& question, GroupItems& out,
                        bool withCounts);

class CRegroupPane : public platform::ui::CDialog {
 public:
  enum {
    IDD = 189,
    IDC_LIST = 1000,
    IDC_UP = 1001,
    IDC_DOWN = 1002,
    IDC_BOLD = 1023,
    IDC_ITALIC = 1024,
    IDC_UNDERLINE = 1025,
    IDC_SHADED = 1020
  };
  CRegroupPane(CEtude& study, CQuestionAna& question, wxWindow* parent);
  ~CRegroupPane() override;
  // Starts from the items the definition stored for that axis, when it has them.
  void LoadFromDefinition(const CTraitement& definition, int dimension);
  void SaveToDefinition(CTraitement& definition, int dimension);
  bool Validate();
  CRegroupListCtrl* List() const { return m_list; }
  const GroupItems& Items() const { return m_items; }
  // A click on a column header: 0 caption, 1 count (larger first), 2 order.
  void SortBy(int column);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void OnListKey(wxKeyEvent& event);
  void ApplyStyle(int checkId, bool fromKey);
  void ShowFocusedStyles();
  void Move(bool up);
  CEtude& m_study;
  CQuestionAna& m_question;
  GroupItems m_items;
  CRegroupListCtrl* m_list = nullptr;
};

}  // namespace zizuzoz
