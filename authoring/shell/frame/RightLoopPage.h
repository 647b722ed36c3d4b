// CRightLoopPage: the right-pane page of a loop: its captions and the rows
// (items) the loop runs over.
#pragma once

#include "authoring/shell/frame/RightPage.h"

class wxListCtrl;

namespace duvodi {

class CRightLoopPage : public CRightPage {
 public:
  CRightLoopPage(wxWindow* parent, CQuestionnaireDocument& document);
  // Selects that row of the list and scrolls to it.
  void SelectItem(int item);
  int GetSelectedItem() const;
  wxListCtrl* GetItemList() const { return m_items; }

 protected:
  void LoadDetails(const CQuestion& question) override;

 private:
  wxListCtrl* m_items = nullptr;
};

}  // namespace duvodi
