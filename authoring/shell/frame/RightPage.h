// CRightPage: what the three right-pane pages share: a titled panel that
// loads one question of the questionnaire being edited.
#pragma once

#include <wx/panel.h>

#include <cstdint>
#include <functional>

class CQuestion;
class wxStaticText;
class wxTextCtrl;
class wxBoxSizer;

namespace duvodi {

namespace htmledit {
class CHTMLEditCtrl;
}
class CQuestionnaireDocument;
class CVersionComboBox;

class CRightPage : public wxPanel {
 public:
  // kTitled: the question's title and caption, read-only, above the page's
  // own controls; kCaptions: its long and short captions and versions,
  // edited; kNoHeader: the page lays everything out itself.
  enum Header { kNoHeader, kTitled, kCaptions };
  enum : int { IDC_LONG_CAPTION = 1092, IDC_SHORT_CAPTION = 1103, IDC_VERSIONS = 1224 };
  enum : std::int32_t { kDetailLongCaption = 2, kDetailShortCaption = 4, kDetailVersions = 19 };
  CRightPage(wxWindow* parent, CQuestionnaireDocument& document, Header header = kTitled);

  // Shows the question of that index of the questionnaire being edited.
  virtual void LoadQuestion(int question);
  int GetQuestion() const { return m_question; }
  wxString GetTitleText() const;
  virtual wxString GetCaptionText() const;
  // The long caption's editor on caption pages (its source view is 1092).
  htmledit::CHTMLEditCtrl* GetCaptionEditor() const { return m_longEditor; }
  // The smallest size that shows every control whole; the right pane scrolls
  // over a page given at least this.
  virtual wxSize GetNeededSize() const;

 protected:
  virtual void LoadDetails(const CQuestion& question) = 0;
  const CQuestion* Question() const;
  void SetQuestionIndex(int question) { m_question = question; }
  CQuestionnaireDocument& Document() const { return m_document; }
  // Copies the shown question, applies `change` to the live one and records
  // one kind-4 step with `detail`.
  void EditShown(std::int32_t detail, const std::function<void(CQuestion&)>& change);
  wxBoxSizer* m_sizer = nullptr;

 private:
  void OnCaptionsChanged(std::int32_t detail);
  CQuestionnaireDocument& m_document;
  int m_question = -1;
  wxStaticText* m_title = nullptr;
  htmledit::CHTMLEditCtrl* m_longEditor = nullptr;
  wxTextCtrl* m_caption = nullptr;  // the long caption (the editor's source view)
  wxTextCtrl* m_short = nullptr;
  CVersionComboBox* m_versions = nullptr;
  bool m_loadingCaptions = false;
};

// The caption editor takes the questions dragged from the tree (1125, 1126):
// their shortcut goes where the selection of its mode shown is.
void AcceptQuestionDrops(htmledit::CHTMLEditCtrl& editor);

// The bottom-right corner of the shown children of a window laid out by hand,
// plus a margin.
wxSize ShownChildrenExtent(const wxWindow& window);

}  // namespace duvodi
