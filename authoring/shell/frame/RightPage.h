// CRightPage: what the three right-pane pages share: a titled panel that
// loads one question of the questionnaire being edited.
#pragma once

#include <wx/panel.h>

class CQuestion;
class wxStaticText;
class wxTextCtrl;
class wxBoxSizer;

namespace duvodi {

class CQuestionnaireDocument;

class CRightPage : public wxPanel {
 public:
  // `titled`: the page shows the question's title and caption above its own
  // controls; a page that edits them lays itself out.
  CRightPage(wxWindow* parent, CQuestionnaireDocument& document, bool titled = true);

  // Shows the question of that index of the questionnaire being edited.
  virtual void LoadQuestion(int question);
  int GetQuestion() const { return m_question; }
  wxString GetTitleText() const;
  virtual wxString GetCaptionText() const;

 protected:
  virtual void LoadDetails(const CQuestion& question) = 0;
  const CQuestion* Question() const;
  void SetQuestionIndex(int question) { m_question = question; }
  CQuestionnaireDocument& Document() const { return m_document; }
  wxBoxSizer* m_sizer = nullptr;

 private:
  CQuestionnaireDocument& m_document;
  int m_question = -1;
  wxStaticText* m_title = nullptr;
  wxTextCtrl* m_caption = nullptr;
};

}  // namespace duvodi
