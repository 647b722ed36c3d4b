// CQuestionSubPage: what the pages under the question page's type group
// share: the question they show and the owner's edit protocol (copy the
// question, apply the change, record one step).
#pragma once

#include <cstdint>
#include <functional>

#include <wx/panel.h>

class CQuestion;
class CQuestionnaire;
class wxButton;

namespace duvodi {

class CRightQuestionPage;

class CQuestionSubPage : public wxPanel {
 public:
  enum : int { IDC_IMPORT = 1095 };
  CQuestionSubPage(wxWindow* parent, CRightQuestionPage& owner);
  virtual void LoadQuestion() = 0;
  wxButton* ImportButton() const { return m_import; }
  // The smallest size that shows every control whole.
  virtual wxSize GetNeededSize() const;

 protected:
  const CQuestion* Question() const;
  CQuestionnaire* Questionnaire() const;
  void Edit(std::int32_t detail, const std::function<void(CQuestion&)>& change);
  void UpdateImportButton();
  bool IsLoading() const { return m_loading; }

  CRightQuestionPage& m_owner;
  wxButton* m_import = nullptr;
  bool m_loading = false;
};

}  // namespace duvodi
