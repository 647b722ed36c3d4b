/*
 * Builds the script editing dialogs and carries a script from its stored form to the view and
 * back. On opening, line ends become LF and TranslateScript in mode 0 gives the text shown; on OK
 * a non-empty text is checked, then translated in mode 1 before it is kept. The modal dialog
 * leaves the result in m_script, while the routing dialogs write it into the CFiltre at the
 * target's index and hand over a copy taken before the change. Routing dialogs live on the heap
 * and delete themselves with their window, so two globals track them and must be cleared before
 * each one goes.
 */
#include "authoring/scripts/ScriptDialogs.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

#include "authoring/scripts/ScriptRules.h"
#include "authoring/scripts/ScriptView.h"
#include "authoring/settings/IniFile.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"

namespace ui = platform::ui;

namespace duvodi::scripts {

namespace {

// Whoever sends these must use the same numbers, and the drop message must carry a CQuestion
// pointer in wParam.
constexpr unsigned kOfferQuestion = ui::WM_USER + 101, kDropQuestion = ui::WM_USER + 102;

// The coordinates are only a starting layout: OnInitDialog ends by calling OnSize, which places
// the controls again from the real client size.
ui::CDialogTemplate ComboTemplate(int id, const char* caption, bool debugBox) {
  using ui::CtrlKind;
  ui::CDialogTemplate t{id, caption, 377, 247, true, false, {}};
  t.controls = {
      {CScriptDialogBase::IDC_VIEW, CtrlKind::Custom, "", 7, 7, 363, 140, 0},
      {CScriptDialogBase::IDC_QUESTION_LABEL, CtrlKind::Static, "Question:", 7, 158, 40, 10, 0},
      {CScriptDialogBase::IDC_QUESTION, CtrlKind::ComboBox, "", 50, 155, 250, 13, 0},
      {CScriptDialogBase::IDC_RESPONSES, CtrlKind::ListBox, "", 7, 172, 293, 68, 0},
      {CScriptDialogBase::IDC_FUNCTIONS, CtrlKind::Button, "Fonctions", 320, 156, 50, 14, 0},
      {CScriptDialogBase::IDC_COMPILE, CtrlKind::Button, "Compiler", 320, 180, 50, 14, 0},
      {IDOK, CtrlKind::Button, "OK", 320, 205, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 320, 226, 50, 14, 0},
  };
  // Only a routing has a debug flag to keep, so the modal dialog asks for the template without
  // this box.
  if (debugBox)
    t.controls.push_back(
        {CScriptDialogBase::IDC_DEBUG, CtrlKind::CheckBox, "Debug au vol", 305, 140, 65, 10, 0});
  return t;
}

// There is no question combo or response list here, which is why the shared code tests each of
// those controls before using it.
ui::CDialogTemplate MirrorTemplate() {
  using ui::CtrlKind;
  return {356,
          "Condition",
          511,
          296,
          true,
          false,
          {{CScriptDialogBase::IDC_VIEW, CtrlKind::Custom, "", 7, 7, 497, 262, 0},
           {CScriptDialogBase::IDC_DEBUG, CtrlKind::CheckBox, "Debug au vol", 270, 277, 65, 12, 0},
           {CScriptDialogBase::IDC_COMPILE, CtrlKind::Button, "Compiler", 345, 275, 50, 14, 0},
           {IDOK, CtrlKind::Button, "OK", 400, 275, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 454, 275, 50, 14, 0}}};
}

// Moves a control so that its right edge is at `right` and its bottom at `bottom` (size kept).
void PlaceBottomRight(wxWindow* w, int right, int bottom) {
  // The layouts pass GetDlgItem results straight in, so a control that is not there is skipped.
  if (!w) return;
  const wxSize s = w->GetSize();
  w->Move(right - s.x, bottom - s.y);
}
void PlaceBottom(wxWindow* w, int bottom) {
  if (!w) return;
  w->Move(w->GetPosition().x, bottom - w->GetSize().y);
}
// Keeps the left edge and the height. The width never falls below 10: with the left edge at 75 and
// `right` at 60, the control gets 10 and not -15.
void StretchRight(wxWindow* w, int right) {
  if (!w) return;
  w->SetSize(w->GetPosition().x, w->GetPosition().y, std::max(10, right - w->GetPosition().x),
             w->GetSize().y);
}

// Each check or translation builds its own language object, so none is kept between calls. The
// read-write language is used by routing dialogs of kind 3 only; the modal dialog always passes
// false.
std::unique_ptr<CMasqueLanguage> MakeLanguage(const CQuestionnaire* q, std::int32_t context,
                                              bool readWrite) {
  if (readWrite) return std::make_unique<CMasqueRWLanguage>(q, context);
  return std::make_unique<CMasqueLanguage>(q, context);
}

// Set by the constructor of a routing dialog, before its window exists, and cleared or passed on
// by Forget. It does not own the dialog.
ui::CDialog* g_openEditor = nullptr;
// Every routing dialog with a window, oldest first.
std::vector<CRoutingScriptDialog*> g_routingDialogs;

// Kinds 1 and 3 read the same script and differ only in the language it is checked with. An
// unknown kind gets a static empty string, so the returned reference stays valid.
const std::string& ScriptOfKind(const CFiltre& f, int kind) {
  static const std::string none;
  switch (kind) {
    case 0:
      return f.GetCondition();
    case 1:
    case 3:
      return f.GetValueIfTrue();
    case 2:
      return f.GetValueIfFalse();
    default:
      return none;
  }
}

// Returning the address lets one mapping serve both the read in the constructor and the write in
// OnOK. Callers must test for null, the answer for an unknown kind.
bool* DebugFlagOfKind(CFiltre& f, int kind) {
  switch (kind) {
    case 0:
      return &f.m_debugCondition;
    case 1:
    case 3:
      return &f.m_debugValueIfTrue;
    case 2:
      return &f.m_debugValueIfFalse;
    default:
      return nullptr;
  }
}

// The grouping of kinds must match ScriptOfKind: OnOK compares through that one and writes through
// this one, so a mismatch would compare one script and overwrite another.
void SetScriptOfKind(CFiltre& f, int kind, const std::string& script) {
  switch (kind) {
    case 0:
      f.SetCondition(script);
      break;
    case 1:
    case 3:
      f.SetValueIfTrue(script);
      break;
    case 2:
      f.SetValueIfFalse(script);
      break;
    default:
      break;
  }
}

}  // namespace

// Each item's id is the function's command number, which comes back as a wxEVT_MENU id and leads
// InsertFunction to the text to insert. The label is that same text.
void BuildFunctionsMenu(wxMenu& menu) {
  const SFunctionMenu& m = FunctionMenu();
  auto fill = [](const std::vector<SFunctionMenuGroup>& groups) {
    // These menus are not deleted here because AppendSubMenu hands each one to its parent menu.
    auto* outer = new wxMenu;
    for (const SFunctionMenuGroup& g : groups) {
      auto* inner = new wxMenu;
      for (int command : g.commands)
        inner->Append(command, wxString::FromUTF8(FunctionInsertText(command)));
      outer->AppendSubMenu(inner, wxString::FromUTF8(g.title));
    }
    return outer;
  };
  menu.AppendSubMenu(fill(m.alphabetical), "By alphabetical order");
  menu.AppendSubMenu(fill(m.byType), "By type");
}

// ---- the shared part ----

CScriptDialogBase::CScriptDialogBase(ui::CDialogTemplate dialogTemplate,
                                     CQuestionnaire* questionnaire, std::string script,
                                     std::int32_t contextCode, bool readWrite, bool numberRequired,
                                     bool setsAllowed, wxWindow* parent)
    : CDialog(std::move(dialogTemplate), parent),
      m_questionnaire(questionnaire),
      m_script(std::move(script)),
      m_contextCode(contextCode),
      m_readWrite(readWrite),
      m_numberRequired(numberRequired),
      m_setsAllowed(setsAllowed) {
  MapCommand(IDC_COMPILE, [this] { Check(true); });
  MapCommand(IDC_FUNCTIONS, [this] { ShowFunctions(); });
  // Serves both a choice in the list and typed text. m_questionText is the copy the other methods
  // read, so it must be updated before FillResponses runs.
  const auto questionChanged = [this] {
    if (auto* combo = Item<wxComboBox>(IDC_QUESTION))
      m_questionText = combo->GetValue().utf8_string();
    FillResponses();
  };
  MapCommand(IDC_QUESTION, questionChanged);
  MapChange(IDC_QUESTION, questionChanged);
}

// m_view is set while the controls are being created, which OnInitDialog relies on. The parent
// window owns the view, so it is never deleted here.
wxWindow* CScriptDialogBase::CreateCustomControl(const ui::CDialogControl& control,
                                                 wxWindow* parent) {
  if (control.id != IDC_VIEW) return CDialog::CreateCustomControl(control, parent);
  m_view = new CScriptView(parent, WxIdOf(IDC_VIEW));
  return m_view;
}

bool CScriptDialogBase::OnInitDialog() {
  CDialog::OnInitDialog();
  // Everything below uses m_view without testing it again.
  if (!m_view) return false;
  wxWindow* window = GetSafeHwnd();
  if (auto* combo = Item<wxComboBox>(IDC_QUESTION); combo && m_questionnaire) {
    for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i)
      combo->Append(wxString::FromUTF8(m_questionnaire->GetQuestion(i).GetShortcut()));
    // A double click on the combo inserts its question.
    combo->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { InsertQuestion(); });
    // Mouse events do not travel up to the parent window in wxWidgets, so a double click on an
    // inner text field would be lost without its own binding.
    for (wxWindow* child : combo->GetChildren())
      child->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { InsertQuestion(); });
  }
  if (auto* list = Item<wxListBox>(IDC_RESPONSES))
    list->Bind(wxEVT_LISTBOX_DCLICK, [this, list](wxCommandEvent&) {
      const int selection = list->GetSelection();
      if (selection == wxNOT_FOUND || !m_view) return;
      // The client data is not a real pointer: FillResponses stores the response number in it. A
      // double click on the third response therefore inserts "3".
      const auto data =
          reinterpret_cast<std::intptr_t>(list->GetClientData(static_cast<unsigned>(selection)));
      m_view->InsertAtSelection(std::to_string(data));
      m_view->SetFocus();
    });
  // The range has to cover every command in the functions menu; FunctionMenu applies the same
  // limits to its alphabetical groups.
  window->Bind(
      wxEVT_MENU, [this](wxCommandEvent& e) { InsertFunction(e.GetId()); }, 3000, 3200);
  // Questions dragged from the questionnaire tree.
  const auto accept = [](ui::WPARAM, ui::LPARAM) { return ui::LRESULT(1); };
  // The message brings only the question. The place comes from the mouse pointer at the time of
  // handling, so one handler can serve the dialog, the view and the combo alike.
  const auto drop = [this](ui::WPARAM wParam, ui::LPARAM) {
    const CQuestion* question = ui::FromParam<CQuestion>(wParam);
    return ui::LRESULT(question && DropQuestion(*question, wxGetMousePosition()) ? 1 : 0);
  };
  ui::BindMessage(*window, kOfferQuestion, accept);
  ui::BindMessage(*window, kDropQuestion, drop);
  ui::BindMessage(*m_view, kOfferQuestion, [this](ui::WPARAM, ui::LPARAM) {
    m_view->SetEmptySelection(0);
    return ui::LRESULT(0);
  });
  ui::BindMessage(*m_view, kDropQuestion, drop);
  if (auto* combo = Item<wxComboBox>(IDC_QUESTION)) {
    ui::BindMessage(*combo, kOfferQuestion, accept);
    ui::BindMessage(*combo, kDropQuestion, drop);
  }

  // Works on a copy, so m_script keeps the stored form while the view shows the translated one.
  std::string shown = ToLf(m_script);
  MakeLanguage(m_questionnaire, m_contextCode, m_readWrite)->TranslateScript(shown, 0);
  m_view->SetQuestionnaire(m_questionnaire);
  m_view->SetScriptText(shown);
  // The first layout is done by hand here, once all the controls exist.
  const wxSize client = window->GetClientSize();
  OnSize(client.x, client.y);
  SetInitialFocus(m_view);
  return false;
}

std::string CScriptDialogBase::InsertTextFor(const std::string& shortcut) {
  return QuestionInsertText(shortcut, CIniFile().GetScriptUseQuestionObject());
}

// A failure is always reported, while success is silent unless asked for, so that OK can go on
// without a message box.
bool CScriptDialogBase::Check(bool showSuccess) {
  if (!m_view) return false;
  auto language = MakeLanguage(m_questionnaire, m_contextCode, m_readWrite);
  const SCheckOutcome outcome =
      CheckScriptText(*language, m_view->GetScriptText(), m_numberRequired, m_setsAllowed);
  if (outcome.ok) {
    if (showSuccess) {
      m_view->SetFocus();
      AfxMessageBox(outcome.message, MB_OK | MB_ICONINFORMATION);
    }
    return true;
  }
  // Some refusals have no faulty part, for example a blank text where a number is required. The
  // mark is set before the message box so that it already shows behind it.
  if (outcome.selects) m_view->MarkError(outcome.part.first, outcome.part.last, outcome.message);
  m_view->SetFocus();
  AfxMessageBox(outcome.message, MB_OK | MB_ICONWARNING);
  return false;
}

// Translates in place, so callers pass a local copy; after a failure that copy should be dropped
// and the stored script is still untouched.
bool CScriptDialogBase::StoredForm(std::string& text) {
  std::string error;
  if (MakeLanguage(m_questionnaire, m_contextCode, m_readWrite)->TranslateScript(text, 1, error))
    return true;
  AfxMessageBox(error.empty() ? std::string("Le script ne peut pas être enregistré") : error,
                MB_OK | MB_ICONWARNING);
  return false;
}

void CScriptDialogBase::FillResponses() {
  auto* list = Item<wxListBox>(IDC_RESPONSES);
  if (!list || !m_questionnaire) return;
  const int index = m_questionnaire->FindQuestionByShortcut(m_questionText);
  // An unknown shortcut, such as one half typed, leaves the previous list in place. A known
  // question without responses does empty it, since Clear comes before that test.
  if (index < 0) return;
  list->Clear();
  const CQuestion& question = m_questionnaire->GetQuestion(index);
  if (!question.EstAModalite()) return;
  std::vector<CModalite*> responses;
  question.DonnerModalites(responses);
  // Numbers count from 1 in the order DonnerModalites gives, and the same number goes into the
  // label and the client data.
  int number = 0;
  for (CModalite* m : responses) {
    ++number;
    list->Append(wxString::FromUTF8(std::to_string(number) + " - " + m->GetShortCaption()),
                 reinterpret_cast<void*>(static_cast<std::intptr_t>(number)));
  }
}

// Inserts whatever the combo holds, without looking it up in the questionnaire.
void CScriptDialogBase::InsertQuestion() {
  if (!m_view || m_questionText.empty()) return;
  m_view->InsertAtSelection(InsertTextFor(m_questionText));
  m_view->SetFocus();
}

void CScriptDialogBase::ShowFunctions() {
  wxMenu menu;
  BuildFunctionsMenu(menu);
  wxWindow* window = GetSafeHwnd();
  // PopupMenu returns only once the menu is closed, so the menu can live on the stack. It expects
  // client coordinates, hence the conversion.
  window->PopupMenu(&menu, window->ScreenToClient(wxGetMousePosition()));
}

void CScriptDialogBase::InsertFunction(int command) {
  const std::string text = FunctionInsertText(command);
  if (text.empty() || !m_view) return;
  m_view->InsertAtSelection(text);
  m_view->SetFocus();
}

// The screen point alone decides. Over the combo the question is only selected; over the view it
// is selected and also inserted at that point; elsewhere the drop is refused.
bool CScriptDialogBase::DropQuestion(const CQuestion& question, const wxPoint& screen) {
  auto* combo = Item<wxComboBox>(IDC_QUESTION);
  const auto over = [&screen](wxWindow* w) { return w && w->GetScreenRect().Contains(screen); };
  if (combo && over(combo)) {
    combo->SetValue(wxString::FromUTF8(question.GetShortcut()));
    m_questionText = question.GetShortcut();
    FillResponses();
    return true;
  }
  if (!over(m_view)) return false;
  // The mirror dialog has no combo, yet a drop on its view still inserts. ChangeValue sends no
  // text event, so the copy and the list are updated by hand.
  if (combo) {
    combo->ChangeValue(wxString::FromUTF8(question.GetShortcut()));
    m_questionText = question.GetShortcut();
    FillResponses();
  }
  m_view->InsertAtPoint(InsertTextFor(question.GetShortcut()), screen);
  m_view->SetFocus();
  return true;
}

// ---- CScriptDlg ----

CScriptDlg::CScriptDlg(const std::string& script, CQuestionnaire* questionnaire,
                       bool numberRequired, bool setsAllowed, wxWindow* parent)
    : CScriptDialogBase(ComboTemplate(195, "Conditions", false), questionnaire, script, -1, false,
                        numberRequired, setsAllowed, parent) {}

void CScriptDlg::OnOK() {
  std::string text = m_view ? m_view->GetScriptText() : std::string();
  // An empty text means no script and is accepted without Check, even when a number is required. A
  // text of blanks does go through Check.
  if (text.empty()) {
    m_script.clear();
    EndDialog(IDOK);
    return;
  }
  // Check needs the text as shown, so it runs before StoredForm rewrites `text`. If either
  // refuses, the dialog stays open and m_script is unchanged.
  if (!Check(false) || !StoredForm(text)) return;
  m_script = text;
  EndDialog(IDOK);
}

// Controls hang from the bottom and right edges and the view takes the rest. With h = 400 the view
// ends at 245 and the combo's bottom is at 276.
void CScriptDlg::OnSize(int w, int h) {
  StretchRight(GetDlgItem(IDC_RESPONSES), w - 100);
  PlaceBottom(GetDlgItem(IDC_RESPONSES), h - 10);
  StretchRight(GetDlgItem(IDC_QUESTION), w - 100);
  PlaceBottom(GetDlgItem(IDC_QUESTION), h - 124);
  PlaceBottom(GetDlgItem(IDC_QUESTION_LABEL), h - 124);
  PlaceBottomRight(GetDlgItem(IDC_FUNCTIONS), w - 10, h - 124);
  PlaceBottomRight(GetDlgItem(IDC_COMPILE), w - 10, h - 76);
  PlaceBottomRight(GetDlgItem(IDOK), w - 10, h - 38);
  PlaceBottomRight(GetDlgItem(IDCANCEL), w - 10, h - 10);
  if (m_view) m_view->SetSize(10, 10, std::max(10, w - 20), std::max(10, h - 165));
}

// ---- the routing dialogs ----

ui::CDialog* OpenScriptEditor() { return g_openEditor; }

// Walks a copy because DestroyWindow leads to Forget, which erases from the global list. The
// search before each call skips a dialog that went together with an earlier one; its pointer is
// compared but never followed.
void CloseRoutingScriptEditors() {
  // Each closes as "Annuler" would; closing takes it off the list.
  const std::vector<CRoutingScriptDialog*> open = g_routingDialogs;
  for (CRoutingScriptDialog* dialog : open)
    if (std::find(g_routingDialogs.begin(), g_routingDialogs.end(), dialog) !=
        g_routingDialogs.end())
      dialog->DestroyWindow();
}

// The base is built before m_target, so `target` can still be read for its arguments and is moved
// only afterwards. The base starts with no script and context -1; the body fills both in when the
// routing index is valid.
CRoutingScriptDialog::CRoutingScriptDialog(ui::CDialogTemplate dialogTemplate,
                                           SRoutingScriptTarget target, wxWindow* parent)
    : CScriptDialogBase(std::move(dialogTemplate), target.questionnaire, std::string(), -1,
                        target.kind == 3, false, true, parent),
      m_target(std::move(target)) {
  if (CQuestionnaire* q = m_target.questionnaire;
      q && m_target.routing >= 0 && m_target.routing < q->GetNbreFiltre()) {
    CFiltre& f = *q->GetAdrFiltre(m_target.routing);
    m_script = ScriptOfKind(f, m_target.kind);
    m_contextCode = f.m_codeQuestionDepart;
    const bool* flag = DebugFlagOfKind(f, m_target.kind);
    m_debug = flag && *flag ? 1 : 0;
  }
  g_openEditor = this;
}

CRoutingScriptDialog::~CRoutingScriptDialog() { Forget(); }

// May run twice for one dialog, from PostNcDestroy and then from the destructor; the second run
// finds nothing to do. The destructor's call matters when Create failed, as g_openEditor was
// already set.
void CRoutingScriptDialog::Forget() {
  g_routingDialogs.erase(std::remove(g_routingDialogs.begin(), g_routingDialogs.end(), this),
                         g_routingDialogs.end());
  // Only this dialog's own mark goes; another editor still open takes it.
  if (g_openEditor == this)
    g_openEditor = g_routingDialogs.empty() ? nullptr : g_routingDialogs.back();
}

// The object must come from new. After a false return it has been deleted and must not be touched.
bool CRoutingScriptDialog::Open(wxWindow* parent) {
  if (Create(parent)) {
    g_routingDialogs.push_back(this);
    // The new editor comes to the front with the keyboard.
    GetSafeHwnd()->Raise();
    return true;
  }
  delete this;
  return false;
}

bool CRoutingScriptDialog::OnInitDialog() { return CScriptDialogBase::OnInitDialog(); }

void CRoutingScriptDialog::DoDataExchange(ui::CDataExchange& dx) {
  CScriptDialogBase::DoDataExchange(dx);
  ui::DDX_Check(dx, IDC_DEBUG, m_debug);
}

// Any refusal returns early with the window open and the routing unchanged.
void CRoutingScriptDialog::OnOK() {
  if (!UpdateData(true) || !m_view) return;
  std::string text = m_view->GetScriptText();
  if (!text.empty()) {
    if (!Check(false) || !StoredForm(text)) return;
  }
  CQuestionnaire* q = m_target.questionnaire;
  // The index is tested again because the dialog is modeless and the questionnaire may have
  // changed since it opened.
  if (q && m_target.routing >= 0 && m_target.routing < q->GetNbreFiltre()) {
    CFiltre& f = *q->GetAdrFiltre(m_target.routing);
    if (bool* flag = DebugFlagOfKind(f, m_target.kind)) *flag = m_debug != 0;
    // Both sides are in stored form, so pressing OK without an edit that matters does not call
    // `changed`.
    if (text != ScriptOfKind(f, m_target.kind)) {
      // The copy must be taken before the new script is set, or the old one would be lost. Its
      // ownership passes to the callback.
      auto before = std::make_unique<CFiltre>(f);
      SetScriptOfKind(f, m_target.kind, text);
      if (m_target.changed) m_target.changed(m_target.routing, std::move(before));
    }
  }
  // This ends in `delete this`, so no member may be used after it.
  DestroyWindow();
}

void CRoutingScriptDialog::OnCancel() { DestroyWindow(); }

void CRoutingScriptDialog::PostNcDestroy() {
  Forget();
  delete this;
}

CScriptModelessDlg::CScriptModelessDlg(SRoutingScriptTarget target, wxWindow* parent)
    : CRoutingScriptDialog(ComboTemplate(346, "Condition", true), std::move(target), parent) {}

// The right-hand column is stacked from the bottom: with h = 400 the lower edges are at 390, 362,
// 334 and 306 for the buttons and at 272 for the debug box.
void CScriptModelessDlg::OnSize(int w, int h) {
  StretchRight(GetDlgItem(IDC_RESPONSES), w - 110);
  PlaceBottom(GetDlgItem(IDC_RESPONSES), h - 10);
  StretchRight(GetDlgItem(IDC_QUESTION), w - 110);
  PlaceBottom(GetDlgItem(IDC_QUESTION), h - 124);
  PlaceBottom(GetDlgItem(IDC_QUESTION_LABEL), h - 124);
  PlaceBottomRight(GetDlgItem(IDC_DEBUG), w - 10, h - 128);
  PlaceBottomRight(GetDlgItem(IDC_FUNCTIONS), w - 10, h - 94);
  PlaceBottomRight(GetDlgItem(IDC_COMPILE), w - 10, h - 66);
  PlaceBottomRight(GetDlgItem(IDOK), w - 10, h - 38);
  PlaceBottomRight(GetDlgItem(IDCANCEL), w - 10, h - 10);
  if (m_view) m_view->SetSize(10, 10, std::max(10, w - 20), std::max(10, h - 165));
  if (wxWindow* window = GetSafeHwnd()) window->Refresh();
}

CScriptMirrorDlg::CScriptMirrorDlg(SRoutingScriptTarget target, wxWindow* parent)
    : CRoutingScriptDialog(MirrorTemplate(), std::move(target), parent) {}

// One rectangle is shared by all mirror dialogs for the life of the program. It starts empty,
// which OnInitDialog takes as nothing remembered.
wxRect& CScriptMirrorDlg::RememberedPosition() {
  static wxRect rect;
  return rect;
}

bool CScriptMirrorDlg::OnInitDialog() {
  const bool result = CRoutingScriptDialog::OnInitDialog();
  const wxRect& r = RememberedPosition();
  // Also turns down a rectangle too small to work in, leaving the template's size.
  if (r.width >= 100 && r.height >= 50) GetSafeHwnd()->SetSize(r);
  return result;
}

// The rectangle is read first because the base OnOK may destroy the window and this object. It is
// remembered even when the script is refused and the dialog stays open.
void CScriptMirrorDlg::OnOK() {
  if (wxWindow* window = GetSafeHwnd()) RememberedPosition() = window->GetRect();
  CRoutingScriptDialog::OnOK();
}

void CScriptMirrorDlg::OnSize(int w, int h) {
  // `top` becomes the upper edge of the tallest control in the bottom row, so the view clears them
  // all even if their heights differ.
  int top = h - 10;
  for (int id : {int(IDCANCEL), int(IDOK), int(IDC_COMPILE), int(IDC_DEBUG)})
    if (wxWindow* c = GetDlgItem(id)) top = std::min(top, h - 10 - c->GetSize().y);
  int right = w - 10;
  // Goes from right to left with gaps of 10. For w = 500 and controls 50 wide, the right edges
  // fall at 490, 430, 370 and 310.
  for (int id : {int(IDCANCEL), int(IDOK), int(IDC_COMPILE), int(IDC_DEBUG)}) {
    wxWindow* c = GetDlgItem(id);
    if (!c) continue;
    PlaceBottomRight(c, right, h - 10);
    right -= c->GetSize().x + 10;
  }
  if (m_view) m_view->SetSize(10, 10, std::max(10, w - 20), std::max(10, top - 20));
  if (wxWindow* window = GetSafeHwnd()) window->Refresh();
}

CRoutingScriptDialog* OpenRoutingScriptDialog(int setting, SRoutingScriptTarget target,
                                              wxWindow* parent) {
  CRoutingScriptDialog* dialog = nullptr;
  if (setting == 0)
    dialog = new CScriptModelessDlg(std::move(target), parent);
  else if (setting == 1 || setting == 2)
    dialog = new CScriptMirrorDlg(std::move(target), parent);
  else
    return nullptr;
  // A failed Open has already deleted the dialog, so the pointer must not be returned. On success
  // the dialog owns itself, and the caller's pointer is good only until the window closes.
  return dialog->Open(parent) ? dialog : nullptr;
}

}  // namespace duvodi::scripts
