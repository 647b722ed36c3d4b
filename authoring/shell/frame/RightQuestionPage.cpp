/*
 * Runs the page of a question: captions, versions, flags and type at the top, and a sub-page
 * chosen by the type below. LoadQuestion fills the controls with m_loading raised and then calls
 * ShowSubPage, which loads and shows the matching sub-page. Control events go to handlers that
 * pass a change to EditQuestion, where the question is copied, changed and recorded as a step. The
 * page is laid out by hand from dialog-unit places in LayoutPage, which runs again whenever the
 * size changes. Changes that show in the question tree also call m_repaintTree if it is set.
 */
#include "authoring/shell/frame/RightQuestionPage.h"

#include "authoring/shell/frame/StateButton.h"
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <algorithm>

#include "authoring/properties/ImportationTypeDlg.h"
#include "authoring/properties/ResponseList.h"
#include "authoring/properties/VersionComboBox.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/shell/frame/RightClosedPage.h"
#include "authoring/shell/frame/RightDatePage.h"
#include "authoring/shell/frame/RightNumericPage.h"
#include "authoring/testrun/htmledit/HtmlEditCtrl.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace {

// Question types of the four radios, in their order.
constexpr std::int16_t kRadioTypes[4] = {1, 5, 4, 3};
constexpr unsigned kImportInactive = 63589, kImportActive = 63590;

// The reverse of kRadioTypes, except that types 6 and 7 share the first radio with type 1. An
// unlisted type gives -1, meaning no radio and no sub-page.
int RadioOfType(std::int16_t type) {
  switch (type) {
    case 1: case 6: case 7: return 0;
    case 5: return 1;
    case 4: return 2;
    case 3: return 3;
    default: return -1;
  }
}

// Places in dialog units: the template of the page.
struct Place {
  int x, y, cx, cy;
};
// Dialog units follow the font, so these places become pixels only in LayoutPage. Rows are placed
// independently: making one taller means moving the y of those below it.
constexpr Place kLongLabel{7, 4, 120, 8}, kLong{7, 14, 300, 120}, kShortLabel{7, 138, 120, 8},
    kShort{7, 148, 300, 12}, kVersionsLabel{7, 166, 42, 8}, kVersions{50, 164, 257, 12},
    kAllowDK{7, 182, 150, 10}, kVisible{160, 182, 147, 10}, kVisibleAnalysis{7, 194, 150, 10},
    kAnonymise{160, 194, 147, 10}, kGroup{7, 208, 300, 24};

}  // namespace

CRightQuestionPage::CRightQuestionPage(wxWindow* parent, CQuestionnaireDocument& document)
    : CRightPage(parent, document, kNoHeader) {
  CIniFile settings;
  m_preview = settings.GetUseHTMLControl();
  auto text = [this](const char* s) { return new wxStaticText(this, wxID_ANY, wxString::FromUTF8(s)); };
  m_longLabel = text("Libellé long :");
  m_longEditor = new htmledit::CHTMLEditCtrl(this, wxID_ANY, m_preview, IDC_LONG_CAPTION);
  m_long = m_longEditor->GetSourceEdit();
  // This label and the versions label are not kept in members. LayoutPage finds them again by
  // their order of creation, so another static text created directly on the page before them would
  // be placed in their stead.
  text("Libellé court :");
  m_short = new wxTextCtrl(this, IDC_SHORT_CAPTION);
  m_short->SetMaxLength(kShortCaptionMax);
  text("Scénarios:");
  m_versions = new CVersionComboBox(this, IDC_VERSIONS);
  m_allowDK = new wxCheckBox(this, IDC_ALLOW_DK, wxString::FromUTF8("Permettre les 'Non-réponses'"));
  m_visible = new wxCheckBox(this, IDC_VISIBLE, wxString::FromUTF8("Visible à la saisie"));
  m_visibleAnalysis = new wxCheckBox(this, IDC_VISIBLE_ANALYSIS, wxString::FromUTF8("Visible dans Zizuzoz"));
  m_anonymise = new wxCheckBox(this, IDC_ANONYMISE, wxString::FromUTF8("Anonymiser les données"));
  m_typeGroup = new wxStaticBox(this, IDC_TYPE_GROUP, wxString::FromUTF8("Type de question"));
  const char* radioTexts[4] = {"A modalités", "Numérique", "Ouverte", "Date"};
  for (int i = 0; i < 4; ++i) {
    // Only the first radio opens a group; the others, and the hidden one below, join it by being
    // created after it. The ids run on from IDC_TYPE_CLOSED in the order of kRadioTypes.
    m_types[i] = new wxRadioButton(this, IDC_TYPE_CLOSED + i, wxString::FromUTF8(radioTexts[i]), wxDefaultPosition,
                                   wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    m_types[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { OnType(i); });
  }
  // GTK keeps one radio of a group ticked: a hidden fifth one stands for "none".
  m_noType = new wxRadioButton(this, wxID_ANY, wxString());
  m_noType->Hide();
  // The closed types have their page; the others, until theirs exist, a
  // panel with the import settings.
  m_closed = new CRightClosedPage(this, *this);
  m_closed->Hide();
  m_numeric = new CRightNumericPage(this, *this);
  m_numeric->Hide();
  m_open = new CRightOpenPage(this, *this);
  m_open->Hide();
  m_date = new CRightDatePage(this, *this);
  m_date->Hide();
  m_subPage = new wxPanel(this, wxID_ANY);
  m_import = new wxButton(m_subPage, IDC_IMPORT, wxString::FromUTF8(platform::strings::LoadString(kImportInactive)));
  m_import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    OnImport();
    if (const CQuestion* now = Question()) UpdateImportButton(*m_import, *now);
  });
  m_subPage->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    // The size its caption was given (the best size may still be that of the old caption).
    const wxSize button = m_import->GetMinSize().IsFullySpecified() ? m_import->GetMinSize() : m_import->GetBestSize();
    m_import->SetSize(10, 4, button.x, button.y);
  });
  m_subPage->Hide();

  // Events are bound after the sub-pages exist, since a handler such as OnType goes on to use
  // them.
  m_longEditor->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnLongCaption(); });
  m_short->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnShortCaption(); });
  m_versions->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnVersions(); });
  for (wxCheckBox* flag : {m_allowDK, m_visible, m_visibleAnalysis, m_anonymise})
    flag->Bind(wxEVT_CHECKBOX, [this, flag](wxCommandEvent&) { OnFlag(flag->GetId()); });
  BindQuestionDrop(m_long);
  BindQuestionDrop(m_short);
  AcceptQuestionDrops(*m_longEditor);
  // LayoutPage calls this, so it has to be set before the first layout at the end of the
  // constructor.
  m_screenHeight = [] { return wxDisplay(0u).GetGeometry().height; };
  m_templateLongHeight = ConvertDialogToPixels(wxSize(0, kLong.cy)).y;
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // Skip lets the panel's normal size handling run as well.
    e.Skip();
    LayoutPage();
  });
  LayoutPage();
}

void CRightQuestionPage::BindQuestionDrop(wxTextCtrl* edit) {
  // The tree offers a dragged question to the window under the pointer: the
  // caption fields take it and insert its shortcut where the caret is.
  platform::ui::BindMessage(*edit, kOfferQuestion, [](platform::ui::WPARAM, platform::ui::LPARAM) { return 1; });
  platform::ui::BindMessage(*edit, kDropQuestion, [edit](platform::ui::WPARAM wParam, platform::ui::LPARAM) {
    const CQuestion* dragged = platform::ui::FromParam<CQuestion>(wParam);
    if (!dragged) return platform::ui::LRESULT(0);
    edit->WriteText("??" + wxString::FromUTF8(dragged->GetShortcut()) + "??");
    return platform::ui::LRESULT(1);
  });
}

void CRightQuestionPage::LayoutPage() {
  const wxSize client = GetClientSize();
  auto px = [this](const Place& p) {
    return wxRect(ConvertDialogToPixels(wxPoint(p.x, p.y)), ConvertDialogToPixels(wxSize(p.cx, p.cy)));
  };
  int shift = 0;
  wxRect longRect = px(kLong);
  // On a screen less than 800 pixels high, a long caption field over 200 pixels shrinks to 70 and
  // everything below moves up by the difference. A field of 240 gives a shift of 170; one of 200
  // or less is left alone with a shift of 0.
  if (m_screenHeight() < 800 && longRect.height > 200) {
    shift = longRect.height - 70;
    longRect.height = 70;
  }
  auto stretch = [&](wxRect r) {
    // The field ends 10 pixels before the right edge: in a page 500 wide, a field at x = 14 gets
    // 476. The floor of 80 keeps the width positive while the page is still tiny.
    r.width = std::max(80, client.x - 10 - r.x);
    return r;
  };
  auto up = [&](wxRect r) {
    r.y -= shift;
    return r;
  };
  // Labels, boxes and radios keep their whole text, whatever the font.
  auto fit = [](wxWindow* control, wxRect r) {
    r.width = std::max(r.width, control->GetBestSize().x);
    control->SetSize(r);
  };
  fit(m_longLabel, px(kLongLabel));
  m_longEditor->SetSize(stretch(longRect));
  wxWindow* labels[2] = {nullptr, nullptr};
  int found = 0;
  // Children come in order of creation, so the first two static texts after the long label are
  // those of the short caption and the versions. Labels inside sub-pages are not direct children
  // and do not count.
  for (wxWindow* child : GetChildren())
    if (child != m_longLabel && dynamic_cast<wxStaticText*>(child) && found < 2) labels[found++] = child;
  if (labels[0]) fit(labels[0], up(px(kShortLabel)));
  m_short->SetSize(up(stretch(px(kShort))));
  wxRect versions = up(stretch(px(kVersions)));
  if (labels[1]) {
    fit(labels[1], up(px(kVersionsLabel)));
    const int after = labels[1]->GetRect().GetRight() + 4;
    // A wide font can make the label run past the template place of the combo box, which then
    // starts 4 pixels after the label's last pixel.
    if (versions.x < after) versions.SetLeft(after);
  }
  m_versions->SetSize(versions);
  wxRect right[2] = {up(px(kVisible)), up(px(kAnonymise))};
  fit(m_allowDK, up(px(kAllowDK)));
  fit(m_visibleAnalysis, up(px(kVisibleAnalysis)));
  // The right column starts after the wider of the two left boxes, so those must be placed first.
  // With right edges at 210 and 250 it starts at 256, unless the template already puts it further
  // right.
  const int second = std::max(m_allowDK->GetRect().GetRight(), m_visibleAnalysis->GetRect().GetRight()) + 6;
  for (wxRect& r : right) r.x = std::max(r.x, second);
  fit(m_visible, right[0]);
  fit(m_anonymise, right[1]);
  wxRect group = up(px(kGroup));
  int radioWidth = (group.width - 16) / 4;
  // The radios get four equal cells as wide as the widest needs. A group 600 wide gives (600 - 16)
  // / 4 = 146; if one radio needs 160, cells become 164 and the group grows to 16 + 4 * 164 = 672.
  for (wxRadioButton* radio : m_types) radioWidth = std::max(radioWidth, radio->GetBestSize().x + 4);
  group.width = std::max(group.width, 16 + 4 * radioWidth);
  m_typeGroup->SetSize(group);
  for (int i = 0; i < 4; ++i)
    m_types[i]->SetSize(group.x + 8 + i * radioWidth, group.y + group.height / 2 - 4, radioWidth - 4,
                        std::max(m_types[i]->GetBestSize().y, group.height / 2));
  const int top = group.GetBottom() + 1;
  m_subPage->SetSize(0, top, client.x, std::max(0, client.y - top));
  // All sub-pages get the same rectangle, hidden ones too. Their height stops at 0 when the page
  // is shorter than its fixed part.
  for (wxWindow* page : std::initializer_list<wxWindow*>{m_closed, m_numeric, m_open, m_date})
    page->SetSize(0, top, client.x, std::max(0, client.y - top));
  Refresh();
}

wxSize CRightQuestionPage::GetNeededSize() const {
  // The fixed part above the type group, and under it the sub-page's own need.
  const wxRect group = m_typeGroup->GetRect();
  // The stretched fields and the sub-pages follow the page's width: only the
  // fixed controls count.
  wxSize need(ConvertDialogToPixels(wxSize(kGroup.x + kGroup.cx + 7, 0)).x, group.GetBottom() + 1);
  for (const wxWindow* child : GetChildren()) {
    const bool stretched = child == m_longEditor || child == m_short || child == m_versions || child == m_subPage ||
                           child == m_closed || child == m_numeric || child == m_open || child == m_date;
    if (!stretched && child->IsShown()) need.x = std::max(need.x, child->GetRect().GetRight() + 7);
  }
  const wxWindow* shown = GetShownSubPage();
  wxSize sub = shown == m_subPage ? ShownChildrenExtent(*m_subPage) : wxSize();
  // The plain panel is not a CQuestionSubPage, so the cast is made only once that panel has been
  // ruled out.
  if (shown && shown != m_subPage) sub = static_cast<const CQuestionSubPage*>(shown)->GetNeededSize();
  // The parts lie one above the other, so widths compete and heights add up: a fixed part of 600
  // by 420 over a sub-page of 500 by 300 needs 600 by 720.
  return wxSize(std::max(need.x, sub.x), need.y + sub.y);
}

// The base class has no caption control of its own here, because this page is built with
// kNoHeader, so the text must come from this page's editor.
wxString CRightQuestionPage::GetCaptionText() const { return wxString::FromUTF8(m_longEditor->GetValue()); }

int CRightQuestionPage::GetTypeRadio() const {
  for (int i = 0; i < 4; ++i)
    if (m_types[i]->GetValue()) return i;
  // Reached when the hidden radio is the ticked one, that is, for a question type without a radio.
  return -1;
}

wxWindow* CRightQuestionPage::GetShownSubPage() const {
  for (wxWindow* page : std::initializer_list<wxWindow*>{m_closed, m_numeric, m_open, m_date})
    if (page->IsShown()) return page;
  return m_subPage->IsShown() ? m_subPage : nullptr;
}

CResponseList* CRightQuestionPage::GetResponseList() const { return m_closed->List(); }

CQuestionnaire* CRightQuestionPage::EditedQuestionnaire() const { return Document().GetEditedQuestionnaire(); }

void CRightQuestionPage::LoadQuestion(int question) {
  // The index comes first because Question(), here and in the sub-pages, looks the question up by
  // it. The base version is not called: its header controls do not exist on this page.
  SetQuestionIndex(question);
  const CQuestion* shown = Question();
  const CQuestionnaire* q = Document().GetEditedQuestionnaire();
  if (!shown || !q) return;
  // Kept raised until the sub-page is shown too, so that no event sent while filling this page's
  // controls is taken for an edit.
  m_loading = true;
  // The editor replaces its source text rather than set it (see SetValue).
  m_longEditor->SetValue(shown->GetLongCaption());
  m_short->ChangeValue(wxString::FromUTF8(shown->GetShortCaption()));
  m_allowDK->SetValue(shown->m_allowDK);
  m_visible->SetValue(shown->m_visible);
  m_visibleAnalysis->SetValue(shown->m_visibleAnalysis);
  m_anonymise->SetValue(shown->m_anonymise);
  m_versions->FillVersions(*q, shown->GetVersions());
  const int radio = RadioOfType(shown->GetTypeQuestion());
  // A group of radios keeps one ticked: untick each for "none".
  if (radio < 0)
    m_noType->SetValue(true);
  else
    m_types[radio]->SetValue(true);
  ShowSubPage(radio);
  m_loading = false;
}

void CRightQuestionPage::ShowSubPage(int radio) {
  const CQuestion* shown = Question();
  CQuestionSubPage* pages[4] = {m_closed, m_numeric, m_open, m_date};
  // Hiding them all first means at most one sub-page is shown, which GetShownSubPage relies on
  // when it returns the first it finds.
  for (CQuestionSubPage* page : pages) page->Hide();
  if (radio < 0 || !shown) {
    m_subPage->Hide();
    return;
  }
  LayoutPage();
  if (radio <= 3) {
    m_subPage->Hide();
    // The sub-page is filled before it is shown, so the values of the question shown before do not
    // appear.
    pages[radio]->LoadQuestion();
    pages[radio]->Show();
    return;
  }
  UpdateImportButton(*m_import, *shown);
  m_subPage->Show();
}

void CRightQuestionPage::UpdateImportButton(wxButton& button, const CQuestion& question) {
  // Any import type other than 0 counts as active. The state is read from the stored question, so
  // callers update the button after the edit.
  const bool active = question.m_importType != 0;
  ShowFeatureState(button, active, platform::strings::LoadString(kImportActive).c_str(),
                   platform::strings::LoadString(kImportInactive).c_str());
}

void CRightQuestionPage::SelectItem(int item) {
  // Only closed questions have a list of responses; for other types the request is ignored.
  if (GetTypeRadio() != 0) return;
  CResponseList* list = m_closed->List();
  if (item < 0 || item >= list->GetItemCount()) {
    // An index outside the list is passed on as -1 instead of reaching SelectResponse, which
    // therefore gets existing rows only.
    list->SelectRow(-1);
    return;
  }
  m_closed->SelectResponse(item);
}

int CRightQuestionPage::GetSelectedItem() const {
  const std::vector<int> rows = m_closed->List()->GetSelectedRows();
  // With several rows selected, the first of the returned rows stands for the selection; -1 means
  // none.
  return rows.empty() ? -1 : rows.front();
}

// The path by which this page's own handlers change a question. An index that no longer fits the
// questionnaire does nothing. The change runs before the call returns, so callers may capture
// their local variables by reference.
void CRightQuestionPage::EditQuestion(std::int32_t detail, const std::function<void(CQuestion&)>& change) {
  CQuestionnaire* q = Document().GetEditedQuestionnaire();
  const int index = GetQuestion();
  if (!q || index < 0 || index >= q->GetNbreQuestion()) return;
  CQuestion* live = q->GetAdrQuestion(index);
  ObArray<CObjet> saved;
  // Copied before the change runs, because the step must hold the old state. The copy and the
  // position list match entry by entry, here with one of each.
  saved.push_back(live->Clone());
  CDWordArray positions{static_cast<std::uint32_t>(index)};
  change(*live);
  Document().AddUndoAction(
      std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved), std::move(positions), detail));
}

// Takes over a step that is already built and passes its ownership on to the document; unlike
// EditQuestion, it copies and changes nothing.
void CRightQuestionPage::AddRecord(std::unique_ptr<CScreenAction> record) {
  Document().AddUndoAction(std::move(record));
}

void CRightQuestionPage::OnLongCaption() {
  if (m_loading) return;
  const std::string text = m_longEditor->GetValue();
  EditQuestion(kDetailLongCaption, [&](CQuestion& question) { question.SetLongCaption(text); });
}

void CRightQuestionPage::OnShortCaption() {
  if (m_loading) return;
  std::string text = m_short->GetValue().utf8_string();
  EditQuestion(kDetailShortCaption, [&](CQuestion& question) { question.SetShortCaption(text); });
}

void CRightQuestionPage::OnVersions() {
  const CQuestionnaire* q = Document().GetEditedQuestionnaire();
  if (m_loading || !q) return;
  CDWordArray ids;
  // The combo box turns its ticked entries into version ids with the questionnaire's help, and the
  // question is given that whole list in place of its former one.
  m_versions->GetSelectedVersions(*q, ids);
  EditQuestion(kDetailVersions, [&](CQuestion& question) { question.SetVersions(ids); });
}

void CRightQuestionPage::OnType(int radio) {
  const CQuestion* shown = Question();
  if (m_loading || !shown || radio < 0 || radio > 3) return;
  const std::int16_t type = kRadioTypes[radio];
  // Picking the type already stored records nothing. Types 6 and 7 show under the first radio but
  // are not restored by it: a question of type 6 switched to numeric becomes 5, and switching back
  // gives 1.
  if (shown->GetTypeQuestion() == type) return;
  EditQuestion(0, [&](CQuestion& question) { question.SetTypeQuestion(type); });
  // Comes after the edit because the sub-page loads from the live question, which must already
  // have its new type.
  ShowSubPage(radio);
  if (m_repaintTree) m_repaintTree();
}

void CRightQuestionPage::OnFlag(int id) {
  if (m_loading) return;
  // The id is looked up among the page's windows, and one that is not a check box ends the handler
  // before anything is recorded.
  auto* box = wxDynamicCast(FindWindow(id), wxCheckBox);
  if (!box) return;
  const bool value = box->GetValue();
  EditQuestion(0, [&](CQuestion& question) {
    switch (id) {
      case IDC_ALLOW_DK: question.m_allowDK = value; break;
      case IDC_VISIBLE: question.m_visible = value; break;
      case IDC_VISIBLE_ANALYSIS: question.m_visibleAnalysis = value; break;
      case IDC_ANONYMISE: question.m_anonymise = value; break;
      default: break;
    }
  });
  // Of the four flags, only visibility at data entry repaints the tree.
  if (id == IDC_VISIBLE && m_repaintTree) m_repaintTree();
}

void CRightQuestionPage::OnImport() {
  CQuestionnaire* q = Document().GetEditedQuestionnaire();
  const CQuestion* shown = Question();
  if (!q || !shown) return;
  // The loop around the question comes from an optional callback; without it the dialog is given
  // null, as for a question outside any loop.
  const CQuestion* loop = m_findEnclosingLoop ? m_findEnclosingLoop(GetQuestion()) : nullptr;
  CImportationTypeDlg dialog(*shown, loop, this);
  if (dialog.DoModal() != IDOK) return;
  const std::int16_t type = dialog.GetImportType();
  const std::string& text = dialog.GetImportString();
  const std::string& base = dialog.GetImportBase();
  const std::int16_t matching = dialog.GetClosedChoice();
  // Reduced to 0 or 1 so that it can be compared with the stored value and written back in the
  // same form.
  const std::uint8_t hide = dialog.GetHideWhenImported() ? 1 : 0;
  // OK with nothing altered records no step, so all five values are compared before the edit.
  if (type == shown->m_importType && text == shown->GetChaineImportation() && base == shown->GetBaseImportation() &&
      matching == shown->m_importMatching && hide == shown->m_hideWhenImported)
    return;
  // The five values change in one step and are undone together. The sub-pages also call this
  // method, and each caller updates its own import button afterwards.
  EditQuestion(0, [&](CQuestion& question) {
    question.m_importType = type;
    question.SetChaineImportation(text);
    question.SetBaseImportation(base);
    question.m_importMatching = matching;
    question.m_hideWhenImported = hide;
  });
}

}  // namespace duvodi
