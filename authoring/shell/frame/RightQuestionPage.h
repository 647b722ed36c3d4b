// CRightQuestionPage: the right-pane page of a question: its captions and
// its responses. Editing goes through the property bar once it exists.
#pragma once

#include "authoring/shell/frame/RightPage.h"

class wxListCtrl;

namespace duvodi {

class CRightQuestionPage : public CRightPage {
 public:
  CRightQuestionPage(wxWindow* parent, CQuestionnaireDocument& document);
  // Selects and shows the response of that index.
  void SelectItem(int item);
  int GetSelectedItem() const;
  wxListCtrl* GetResponseList() const { return m_responses; }

 protected:
  void LoadDetails(const CQuestion& question) override;

 private:
  wxListCtrl* m_responses = nullptr;
};

}  // namespace duvodi
