/*
 * Provides the frame the right-pane pages build on: an optional header, the loading of one
 * question by index, and the recording of edits. LoadQuestion stores the index, fills the header
 * with m_loadingCaptions raised, then lets the derived page fill its own controls through
 * LoadDetails. Caption events come back through OnCaptionsChanged, which hands the new value to
 * EditShown. EditShown changes the live question and gives the document a step holding the copy
 * made beforehand.
 */
#include "authoring/shell/frame/RightPage.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "authoring/properties/VersionComboBox.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/settings/IniFile.h"
#include "authoring/testrun/htmledit/HtmlEditCtrl.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

void AcceptQuestionDrops(htmledit::CHTMLEditCtrl& editor) {
  // Over the formatted view the offer climbs from the page to the editor.
  constexpr unsigned kOfferQuestion = 1125, kDropQuestion = 1126;
  // Answering 1 to the offer tells the sender that this window accepts the question. The drop
  // answers 1 only if the shortcut was really inserted, and 0 for a null question.
  platform::ui::BindMessage(editor, kOfferQuestion, [](platform::ui::WPARAM, platform::ui::LPARAM) { return 1; });
  platform::ui::BindMessage(editor, kDropQuestion, [&editor](platform::ui::WPARAM wParam, platform::ui::LPARAM) {
    const CQuestion* dragged = platform::ui::FromParam<CQuestion>(wParam);
    return platform::ui::LRESULT(dragged && editor.InsertQuestionShortcut(dragged->GetShortcut()) ? 1 : 0);
  });
}

wxSize ShownChildrenExtent(const wxWindow& window) {
  wxSize extent;
  for (const wxWindow* child : window.GetChildren()) {
    // Hidden children take no room, and top-level windows such as dialogs are children without
    // lying inside this one.
    if (!child->IsShown() || child->IsTopLevel()) continue;
    const wxRect rect = child->GetRect();
    // GetRight is the last pixel inside the rectangle, hence the + 1. A child at x = 10 and 100
    // wide ends at 109, counts as 110, and gives 116 with the margin. With no shown child the
    // result is 6 by 6.
    extent.x = std::max(extent.x, rect.GetRight() + 1);
    extent.y = std::max(extent.y, rect.GetBottom() + 1);
  }
  return extent + wxSize(6, 6);
}

wxSize CRightPage::GetNeededSize() const {
  return GetSizer() ? GetSizer()->GetMinSize() : ShownChildrenExtent(*this);
}

CRightPage::CRightPage(wxWindow* parent, CQuestionnaireDocument& document, Header header)
    : wxPanel(parent, wxID_ANY), m_document(document) {
  // Without a header, the sizer and the caption controls stay null. LoadQuestion below then stores
  // the index and stops, so such a page has to override it to show anything.
  if (header == kNoHeader) return;
  m_sizer = new wxBoxSizer(wxVERTICAL);
  if (header == kCaptions) {
    auto label = [this](const char* text) { return new wxStaticText(this, wxID_ANY, wxString::FromUTF8(text)); };
    m_sizer->Add(label("Libellé long :"), 0, wxLEFT | wxRIGHT | wxTOP, 6);
    m_longEditor = new htmledit::CHTMLEditCtrl(this, wxID_ANY, CIniFile().GetUseHTMLControl(), IDC_LONG_CAPTION);
    m_longEditor->SetMinSize(wxSize(-1, 120));
    AcceptQuestionDrops(*m_longEditor);
    // This is the editor's own source view, not a second control. Code that handles both kinds of
    // header tests m_longEditor first and uses m_caption directly only without it.
    m_caption = m_longEditor->GetSourceEdit();
    m_sizer->Add(m_longEditor, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    m_sizer->Add(label("Libellé court :"), 0, wxLEFT | wxRIGHT, 6);
    // No length limit on these pages.
    m_short = new wxTextCtrl(this, IDC_SHORT_CAPTION);
    m_sizer->Add(m_short, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    auto* versions = new wxBoxSizer(wxHORIZONTAL);
    versions->Add(label("Scénarios:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_versions = new CVersionComboBox(this, IDC_VERSIONS);
    versions->Add(m_versions, 1);
    m_sizer->Add(versions, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    m_longEditor->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnCaptionsChanged(kDetailLongCaption); });
    m_short->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnCaptionsChanged(kDetailShortCaption); });
    m_versions->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnCaptionsChanged(kDetailVersions); });
    SetSizer(m_sizer);
    return;
  }
  m_title = new wxStaticText(this, wxID_ANY, wxString());
  m_title->SetFont(m_title->GetFont().Bold().Larger());
  m_caption = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY);
  m_sizer->Add(m_title, 0, wxEXPAND | wxALL, 6);
  m_sizer->Add(m_caption, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  SetSizer(m_sizer);
}

const CQuestion* CRightPage::Question() const {
  const CQuestionnaire* q = m_document.GetEditedQuestionnaire();
  // The index is checked at each call because the questionnaire can change after the page was
  // loaded. The initial -1 also ends here, as null.
  if (!q || m_question < 0 || m_question >= q->GetNbreQuestion()) return nullptr;
  return &q->GetQuestion(m_question);
}

void CRightPage::LoadQuestion(int question) {
  m_question = question;
  const CQuestion* shown = Question();
  if (!shown || !m_caption) return;
  if (m_title)
    m_title->SetLabel(wxString::FromUTF8(shown->GetShortcut()) + " - " + wxString::FromUTF8(shown->GetShortCaption()));
  // Filling the controls may send the same events as typing. The flag makes OnCaptionsChanged
  // ignore them, so showing a question is not recorded as an edit.
  m_loadingCaptions = true;
  // Replaced rather than set: setting a GTK text view's whole text moves its
  // cursor, which crashes a view the toolkit has not laid out yet.
  if (m_longEditor) {
    m_longEditor->SetValue(shown->GetLongCaption());
  } else {
    const wxString longCaption = wxString::FromUTF8(shown->GetLongCaption());
    if (m_caption->GetValue() != longCaption) m_caption->Replace(0, m_caption->GetLastPosition(), longCaption);
  }
  if (m_short) m_short->ChangeValue(wxString::FromUTF8(shown->GetShortCaption()));
  if (m_versions) m_versions->FillVersions(*m_document.GetEditedQuestionnaire(), shown->GetVersions());
  m_loadingCaptions = false;
  // The derived page loads after the flag is down, so it needs its own guard against events from
  // its controls. Layout comes last, once the contents that decide the sizes are in place.
  LoadDetails(*shown);
  Layout();
}

void CRightPage::EditShown(std::int32_t detail, const std::function<void(CQuestion&)>& change) {
  CQuestionnaire* q = m_document.GetEditedQuestionnaire();
  if (!q || m_question < 0 || m_question >= q->GetNbreQuestion()) return;
  CQuestion* live = q->GetAdrQuestion(m_question);
  ObArray<CObjet> saved;
  // The copy must be made before the change, since it holds the state to go back to. It is paired
  // with the question's position: for question 7 the step holds one copy and the list {7}.
  saved.push_back(live->Clone());
  change(*live);
  m_document.AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved),
                                                           CDWordArray{static_cast<std::uint32_t>(m_question)}, detail));
}

void CRightPage::OnCaptionsChanged(std::int32_t detail) {
  const CQuestionnaire* q = m_document.GetEditedQuestionnaire();
  if (m_loadingCaptions || !q || !Question()) return;
  if (detail == kDetailLongCaption) {
    const std::string text = m_longEditor->GetValue();
    // The page reads itself back once shown: an unchanged caption is no edit.
    if (text == Question()->GetLongCaption()) return;
    EditShown(detail, [&](CQuestion& live) { live.SetLongCaption(text); });
  } else if (detail == kDetailShortCaption) {
    const std::string text = m_short->GetValue().utf8_string();
    EditShown(detail, [&](CQuestion& live) { live.SetShortCaption(text); });
  } else {
    CDWordArray ids;
    m_versions->GetSelectedVersions(*q, ids);
    // The ids and texts are captured by reference, which holds because EditShown runs the change
    // before it returns.
    EditShown(detail, [&](CQuestion& live) { live.SetVersions(ids); });
  }
  if (m_title) m_title->SetLabel(wxString::FromUTF8(Question()->GetShortcut()) + " - " +
                                 wxString::FromUTF8(Question()->GetShortCaption()));
}

wxString CRightPage::GetTitleText() const { return m_title ? m_title->GetLabel() : wxString(); }
wxString CRightPage::GetCaptionText() const {
  // The editor is asked first, so the caption is the one it holds in whichever view it shows.
  if (m_longEditor) return wxString::FromUTF8(m_longEditor->GetValue());
  return m_caption ? m_caption->GetValue() : wxString();
}

}  // namespace duvodi
