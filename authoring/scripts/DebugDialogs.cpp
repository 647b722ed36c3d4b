/*
 * Runs two dialogs around a script: one compiles it and steps through its tokens, the other shows
 * an error met at run time. In the debugger, compiling takes the text from the view, fills the
 * compiled tokens and starts a run; stepping and running then move one shared position through
 * those tokens, while the script's writes collect in the output text. Restarting begins a new run
 * of the same compiled tokens. The error dialog shows a message, with the script and its faulty
 * part marked when it has them, and hands the caller's report flag back on OK.
 */
#include "authoring/scripts/DebugDialogs.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/scripts/ScriptRules.h"
#include "authoring/scripts/ScriptView.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/Token.h"
#include "platform/ui/MessageBox.h"

namespace ui = platform::ui;

namespace duvodi::scripts {

namespace {

// What the debugged script writes stays in the dialog, out of the interview's page.
class CDebugHost : public CMasqueScriptHost {
 public:
  // `out` is held by reference and written to during the run, so it must outlive this host.
  CDebugHost(CMasqueSaisie& interview, int position, std::string& out)
      : CMasqueScriptHost(interview, position), m_out(out) {}
  // An endless loop of writes stops at the runner's cap; the text shown stops
  // at a size the output box can hold.
  static constexpr std::size_t kMaxOutput = 1u << 20;
  // The limit counts the text after encoding. A write that crosses it is added whole and then cut
  // back; later writes are dropped once the size has reached the limit.
  void Write(const std::string& text, bool encoded) override {
    if (m_out.size() >= kMaxOutput) return;
    m_out += encoded ? CStaticTools::MakeHtmlProof(text) : text;
    if (m_out.size() <= kMaxOutput) return;
    std::size_t end = kMaxOutput;  // cut before a character, never inside one
    while (end > 0 && (static_cast<unsigned char>(m_out[end]) & 0xC0) == 0x80) --end;
    m_out.resize(end);
  }

 private:
  std::string& m_out;
};

// The places given here are a starting point: Layout moves and stretches the controls but keeps
// the size of the buttons. Step, run and restart begin disabled, because they need the values that
// a successful compile sets up.
ui::CDialogTemplate DebugTemplate() {
  using ui::CtrlKind;
  using D = CMasqueDebugDlg;
  return {325,
          "Debugger un script",
          418,
          273,
          true,
          false,
          {{D::IDC_SCRIPT_GROUP, CtrlKind::GroupBox, "Script", 7, 7, 404, 124, 0},
           {D::IDC_VIEW, CtrlKind::Custom, "", 14, 18, 390, 85, 0},
           {D::IDC_QUESTION_LABEL, CtrlKind::Static, "Question:", 21, 109, 32, 11, 0},
           {D::IDC_QUESTION, CtrlKind::ComboBox, "", 59, 108, 206, 13, 0},
           {D::IDC_FUNCTIONS, CtrlKind::Button, "Fonctions", 296, 108, 50, 14, 0},
           {D::IDC_COMPILE, CtrlKind::Button, "Compiler", 354, 108, 50, 14, 0},
           {D::IDC_RUN_GROUP, CtrlKind::GroupBox, "Run", 7, 135, 404, 113, 0},
           {D::IDC_TOKENS, CtrlKind::ListView, "", 16, 145, 277, 63, 0},
           {D::IDC_STEP, CtrlKind::Button, "Pas-à-pas", 353, 145, 50, 14, ui::kCtrlDisabled},
           {D::IDC_RUN, CtrlKind::Button, "Lancer", 354, 162, 50, 14, ui::kCtrlDisabled},
           {D::IDC_RESTART, CtrlKind::Button, "Redémarrer", 353, 179, 50, 14, ui::kCtrlDisabled},
           {D::IDC_OUTPUT, CtrlKind::Edit, "", 15, 215, 281, 28,
            ui::kCtrlMultiLine | ui::kCtrlReadOnly},
           {IDCANCEL, CtrlKind::Button, "Fermer", 361, 252, 50, 14, 0},
           {D::IDC_CONTINUE, CtrlKind::CheckBox, "Continuer à debugger ce filtre", 176, 255, 181,
            11, 0},
           {D::IDC_INLINE, CtrlKind::CheckBox, "Debug script en ligne", 7, 255, 142, 11, 0}}};
}

// The recursion message has a gap for a name, which is filled with this dialog's title. The memory
// error gets a text of its own only when the common table has none.
std::string RunErrorText(int code) {
  if (code == nuvscript::kErrRecursion) {
    std::string text = ScriptErrorText(code);
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, "Debugger un script");
    return text;
  }
  if (code == nuvscript::kErrAllocate && ScriptErrorText(code).empty())
    return "Le script dépasse la mémoire qu'un script peut prendre";
  return ScriptErrorText(code);
}

// Moves the control so that its right edge lands on `right`, with its size and height on the page
// unchanged. A missing control is skipped.
void PlaceRight(wxWindow* w, int right) {
  if (w) w->Move(right - w->GetSize().x, w->GetPosition().y);
}
// Keeps the left edge and moves the right one. The width never drops under 10: from x 200 to a
// right edge of 150 it would be -50, and becomes 10.
void StretchTo(wxWindow* w, int right) {
  if (w)
    w->SetSize(w->GetPosition().x, w->GetPosition().y, std::max(10, right - w->GetPosition().x),
               w->GetSize().y);
}

}  // namespace

// For a text with script in line: the in-line box starts ticked, and with no routing there is no
// flag to keep, so the continue box is hidden later.
CMasqueDebugDlg::CMasqueDebugDlg(CMasqueSaisie& interview, const std::string& script, int position,
                                 wxWindow* parent)
    : CDialog(DebugTemplate(), parent),
      m_interview(interview),
      m_position(position),
      m_script(script),
      m_inLine(1) {}

// `kind` picks the part of the routing to debug: 0 the condition, 1 the value if true, 2 the value
// if false; another kind gives an empty script. Without a routing the script is empty too, and
// `position` serves to find the question.
CMasqueDebugDlg::CMasqueDebugDlg(CMasqueSaisie& interview, CFiltre* routing, int kind, int position,
                                 wxWindow* parent)
    : CDialog(DebugTemplate(), parent),
      m_interview(interview),
      m_routing(routing),
      m_kind(kind),
      m_position(position) {
  if (routing) {
    m_script = kind == 0   ? routing->GetCondition()
               : kind == 1 ? routing->GetValueIfTrue()
               : kind == 2 ? routing->GetValueIfFalse()
                           : std::string();
    m_questionCode = routing->m_codeQuestionDepart;
    // Ticked at the start; the routing's own flag is written only when the user clicks the box.
    m_continue = 1;
  } else if (position >= 0 && position < interview.GetNbreReponse()) {
    // The answer's question index is checked against the questionnaire before use; if it does not
    // fit, the question code is left as it was.
    const int question = interview.GetReponse(position).GetQuestionIndex();
    const CQuestionnaire* q = interview.GetQuestionnaire();
    if (q && question >= 0 && question < q->GetNbreQuestion())
      m_questionCode = q->GetQuestion(question).GetCodeQuestion();
  }
}

CMasqueDebugDlg::~CMasqueDebugDlg() = default;

// Builds the script view and keeps a pointer to it; the parent window owns it. Until this has run
// `m_view` is null, which is why Layout and others test it.
wxWindow* CMasqueDebugDlg::CreateCustomControl(const ui::CDialogControl& control,
                                               wxWindow* parent) {
  if (control.id != IDC_VIEW) return CDialog::CreateCustomControl(control, parent);
  m_view = new CScriptView(parent, WxIdOf(IDC_VIEW));
  return m_view;
}

bool CMasqueDebugDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  wxWindow* window = GetSafeHwnd();
  const CQuestionnaire* q = m_interview.GetQuestionnaire();
  auto* combo = Item<wxComboBox>(IDC_QUESTION);
  if (combo && q)
    for (int i = 0; i < q->GetNbreQuestion(); ++i)
      combo->Append(wxString::FromUTF8(q->GetQuestion(i).GetShortcut()));
  if (!m_view) return true;
  m_view->SetQuestionnaire(q);
  if (auto* list = Item<wxListCtrl>(IDC_TOKENS)) {
    list->InsertColumn(0, "Type", wxLIST_FORMAT_LEFT, 100);
    list->InsertColumn(1, "Valeur", wxLIST_FORMAT_LEFT, 100);
    list->InsertColumn(2, wxString::FromUTF8("Résultat"), wxLIST_FORMAT_LEFT, 100);
  }
  MapCommand(IDC_COMPILE, [this] { OnCompile(); });
  MapCommand(IDC_STEP, [this] { OnStep(); });
  MapCommand(IDC_RUN, [this] { OnRun(); });
  MapCommand(IDC_RESTART, [this] { OnRestart(); });
  // The tick is read into `m_inLine` first, since Layout decides from it whether the output box is
  // shown.
  MapCommand(IDC_INLINE, [this] {
    UpdateData(true);
    Layout();
  });
  MapCommand(IDC_CONTINUE, [this] {
    UpdateData(true);
    // The routing changes at once; no undo step.
    if (!m_routing) return;
    // The same numbering of `kind` as in the constructor; a kind outside 0 to 2 has no flag to
    // write.
    bool* flag = m_kind == 0   ? &m_routing->m_debugCondition
                 : m_kind == 1 ? &m_routing->m_debugValueIfTrue
                 : m_kind == 2 ? &m_routing->m_debugValueIfFalse
                               : nullptr;
    if (flag) *flag = m_continue != 0;
  });
  MapCommand(IDC_FUNCTIONS, [this, window] {
    wxMenu menu;
    BuildFunctionsMenu(menu);
    // The mouse position is in screen coordinates and the menu wants the window's own.
    window->PopupMenu(&menu, window->ScreenToClient(wxGetMousePosition()));
  });
  // The popup menu sends its choice to this window. An id with no text behind it is dropped in
  // InsertFunction.
  window->Bind(
      wxEVT_MENU, [this](wxCommandEvent& e) { InsertFunction(e.GetId()); }, 3000, 3200);
  if (combo) {
    const auto insert = [this, combo](wxMouseEvent&) {
      const std::string shortcut = combo->GetValue().utf8_string();
      if (!shortcut.empty()) m_view->InsertAtSelection("??" + shortcut + "??");
    };
    combo->Bind(wxEVT_LEFT_DCLICK, insert);
    // A combo box can be made of child windows that receive the mouse themselves, so they get the
    // same handler.
    for (wxWindow* child : combo->GetChildren()) child->Bind(wxEVT_LEFT_DCLICK, insert);
  }
  if (wxWindow* box = GetDlgItem(IDC_CONTINUE)) box->Show(m_routing != nullptr);
  Layout();
  if (!m_script.empty()) {
    // The view gets line feeds only, and a routing's script is translated before it is shown. From
    // here on the view's text is what gets compiled; `m_script` is not read again.
    std::string shown = ToLf(m_script);
    if (m_routing) CMasqueLanguage(q, m_questionCode).TranslateScript(shown, 0);
    m_view->SetScriptText(shown);
    // Compiled once the dialog shows.
    window->CallAfter([this] { OnCompile(); });
  }
  SetInitialFocus(m_view);
  return false;
}

void CMasqueDebugDlg::DoDataExchange(ui::CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  ui::DDX_Check(dx, IDC_INLINE, m_inLine);
  ui::DDX_Check(dx, IDC_CONTINUE, m_continue);
  // The output goes to the box and is not read back. The handlers start with UpdateData(true),
  // which would otherwise replace the text the host has gathered with the older text on screen.
  if (!dx.Saving()) ui::DDX_Text(dx, IDC_OUTPUT, m_output);
}

void CMasqueDebugDlg::InsertFunction(int command) {
  const std::string text = FunctionInsertText(command);
  if (!text.empty() && m_view) m_view->InsertAtSelection(text);
}

// Compiles what the view holds now and leaves the tokens in `m_compiled`. On failure it marks the
// faulty part, shows the message and returns false, so the caller must not start a run.
bool CMasqueDebugDlg::CompileScript() {
  // Kept because the token positions refer to this exact text: RefreshRows cuts from it even after
  // the user has edited the view.
  m_compiledText = m_view->GetScriptText();
  m_compiled.Clean();
  CMasqueLanguage language(m_interview.GetQuestionnaire(), m_questionCode);
  int code = 0, start = 0, length = 0;
  bool ok = false;
  // In-line text is first turned into a plain script. Positions from the compiler then belong to
  // that script, and the recorded list leads them back to the text the user sees.
  if (m_inLine) {
    m_inLinePositions.clear();
    const std::string plain =
        CMasqueSaisie::AddInLineScriptWriteEncodedRaw(m_compiledText, m_inLinePositions);
    ok = language.Compile(plain, 1, m_compiled, true, code, start, length);
    if (ok) {
      for (CToken& t : m_compiled.m_tokens) {
        t.m_start = CMasqueSaisie::AdjustInLineScriptStart(m_inLinePositions, t.m_start);
        // With a length of 0, RefreshRows shows no source text for a write token.
        if (t.m_kind == kTokWrite) t.m_length = 0;
      }
    } else {
      // The error's start comes from the plain script too, so it needs the same way back before it
      // is marked.
      start = CMasqueSaisie::AdjustInLineScriptStart(m_inLinePositions, start);
    }
  } else {
    ok = language.Compile(m_compiledText, 1, m_compiled, false, code, start, length);
  }
  if (ok) return true;
  // Turns a start and a length into the first and last character that the view works with.
  const SCharRange part = FaultyPart(start, length);
  const std::string message = ScriptErrorText(code);
  // Marked before the message box opens, so the faulty part can be seen behind it.
  m_view->MarkError(part.first, part.last, message);
  m_view->SetFocus();
  AfxMessageBox(message, MB_OK);
  return false;
}

// Puts the run back to the first token with fresh values, no remembered results and no output. The
// compiled tokens are left alone, which lets restart use this without compiling. Returns false,
// after a message, when the values and modules cannot be set up.
bool CMasqueDebugDlg::NewRun() {
  m_current = 0;
  m_tokenValues.clear();
  m_output.clear();
  m_values = std::make_unique<CPrecompiledScript::CGlobalValues>();
  // The language is replaced before the host: the old one holds a pointer to the old host and has
  // to go first.
  m_language = std::make_unique<CMasqueLanguage>(m_interview.GetQuestionnaire(), m_questionCode);
  // The host writes straight into `m_output`, so the text is there for the next UpdateData(false).
  m_host = std::make_unique<CDebugHost>(m_interview, m_position, m_output);
  m_language->SetHost(m_host.get());
  std::string error;
  if (m_language->AllocateValuesAndModules(m_compiled, *m_values, error)) return true;
  AfxMessageBox("Impossible de charger les modules!", MB_OK);
  return false;
}

void CMasqueDebugDlg::OnCompile() {
  UpdateData(true);
  auto* list = Item<wxListCtrl>(IDC_TOKENS);
  if (list) list->DeleteAllItems();
  // Disabled before anything can fail, so after a failed compile the buttons stay off.
  for (int id : {int(IDC_STEP), int(IDC_RUN), int(IDC_RESTART)}) EnableItem(id, false);
  // A run is set up only for a script that compiled.
  if (!CompileScript() || !NewRun()) return;
  // One row more than there are tokens: with 5 tokens there are 6 rows, and the last, empty one
  // carries the marker when the position reaches 5, the end.
  if (list)
    for (int i = 0; i <= m_compiled.GetTokenCount(); ++i) {
      list->InsertItem(i, "");
      list->SetItemData(i, i);
    }
  for (int id : {int(IDC_STEP), int(IDC_RUN), int(IDC_RESTART)}) EnableItem(id, true);
  RefreshRows();
  UpdateData(false);
}

void CMasqueDebugDlg::ShowRunError(int code) {
  // A negative code stops the run without a message.
  if (code < 0) return;
  AfxMessageBox(RunErrorText(code), MB_OK);
}

// Runs one token, then selects in the view the one that comes next. After an error the message is
// shown and the rows are refreshed all the same.
void CMasqueDebugDlg::OnStep() {
  UpdateData(true);
  if (!m_values || m_current >= m_compiled.GetTokenCount()) return;
  // RunToken changes `m_current`, so the row that gets the value has to be noted beforehand.
  const int ran = m_current;
  int code = 0;
  if (m_language->RunToken(m_compiled, *m_values, m_current, code)) {
    RememberValue(ran);
  } else {
    ShowRunError(code);
  }
  // At the end of the script there is no next token, and the last selection stays.
  if (m_current < m_compiled.GetTokenCount()) {
    const CToken& t = m_compiled.GetToken(m_current);
    const SCharRange part = FaultyPart(t.m_start, t.m_length);
    m_view->SelectChars(part.first, part.last);
    if (auto* list = Item<wxListCtrl>(IDC_TOKENS)) list->EnsureVisible(m_current);
  }
  RefreshRows();
  UpdateData(false);
}

// The value a token left: the top of the stack, or the result it stored.
void CMasqueDebugDlg::RememberValue(int token) {
  if (!m_values->m_stack.empty())
    m_tokenValues[token] = m_values->m_stack.back().GetValueAsString(0);
  else if (m_values->m_hasResult)
    m_tokenValues[token] = m_values->m_result.GetValueAsString(0);
}

// Goes on from the current position, so it finishes a script that was partly stepped. Values are
// not recorded on the way: rows stepped earlier keep theirs, and only the last token gets one
// here.
void CMasqueDebugDlg::OnRun() {
  UpdateData(true);
  if (!m_values) return;
  // The runner's caps end an endless script: its steps and memory are counted in the values.
  while (m_current < m_compiled.GetTokenCount()) {
    int code = 0;
    if (!m_language->RunToken(m_compiled, *m_values, m_current, code)) {
      ShowRunError(code);
      // Shows the marker where the failed call left the position.
      RefreshRows();
      return;
    }
  }
  // The stack or result left at the end is shown in the last token's row.
  RememberValue(m_compiled.GetTokenCount() - 1);
  RefreshRows();
  UpdateData(false);
}

// Starts again with the tokens of the last compile; changes made in the view since then need a new
// compile to count.
void CMasqueDebugDlg::OnRestart() {
  UpdateData(true);
  NewRun();
  RefreshRows();
  UpdateData(false);
}

// Writes every row again from the compiled tokens and the remembered values. It does not add or
// remove rows; their number is set in OnCompile.
void CMasqueDebugDlg::RefreshRows() {
  auto* list = Item<wxListCtrl>(IDC_TOKENS);
  if (!list) return;
  const int count = m_compiled.GetTokenCount();
  for (int row = 0; row < list->GetItemCount(); ++row) {
    std::string type, value, result;
    // The extra row at the end has no token, so its texts stay empty.
    if (row < count) {
      const CToken& t = m_compiled.GetToken(row);
      type = DebuggerTypeText(TokenKindForDisplay(t.m_kind), t.m_value);
      // A Dim token shows its own text; the others show the piece of source they cover.
      if (t.m_kind == kTokDim) {
        value = t.m_text;
      } else if (t.m_length > 0) {
        const SCharRange part = FaultyPart(t.m_start, t.m_length);
        // Positions count characters while substr counts bytes, and an accented letter takes two
        // bytes in UTF-8. In "é = 1" the digit is character 4 but byte 5.
        const int from = ByteOfChar(m_compiledText, part.first),
                  to = ByteOfChar(m_compiledText, part.last);
        if (from < to)
          value = m_compiledText.substr(static_cast<std::size_t>(from),
                                        static_cast<std::size_t>(to - from));
      }
      // Looked up with find, so that a token with no value yet does not gain an empty entry.
      if (auto it = m_tokenValues.find(row); it != m_tokenValues.end()) result = it->second;
    }
    // The marker shows the token that runs next, not the one that has just run.
    const wxString marker = row == m_current ? wxString::FromUTF8("\xE2\x96\xB6 ") : wxString();
    list->SetItem(row, 0, marker + wxString::FromUTF8(type));
    list->SetItem(row, 1, wxString::FromUTF8(value));
    list->SetItem(row, 2, wxString::FromUTF8(result));
  }
}

void CMasqueDebugDlg::OnSize(int, int) { Layout(); }

// Each step reads places set by the one before, so the order matters: Compile goes to the right
// edge, Functions to its left, the question box stretches up to Functions, and the view fills the
// height above that box. The lower half is then worked out upwards from the Close button.
void CMasqueDebugDlg::Layout() {
  wxWindow* window = GetSafeHwnd();
  // A size change may come before the controls exist.
  if (!window || !m_view) return;
  const wxSize client = window->GetClientSize();
  const int W = client.x, H = client.y;
  StretchTo(GetDlgItem(IDC_SCRIPT_GROUP), W - 10);
  PlaceRight(GetDlgItem(IDC_COMPILE), W - 20);
  if (wxWindow* compile = GetDlgItem(IDC_COMPILE))
    PlaceRight(GetDlgItem(IDC_FUNCTIONS), compile->GetPosition().x - 10);
  if (wxWindow* functions = GetDlgItem(IDC_FUNCTIONS))
    StretchTo(GetDlgItem(IDC_QUESTION), functions->GetPosition().x - 10);
  // The view starts at 35 and ends 10 above the question box: with the box at 200 the height is
  // 155, so it ends at 190.
  if (wxWindow* combo = GetDlgItem(IDC_QUESTION))
    m_view->SetSize(20, 35, std::max(10, W - 40), std::max(10, combo->GetPosition().y - 45));
  StretchTo(GetDlgItem(IDC_RUN_GROUP), W - 10);
  StretchTo(GetDlgItem(IDC_OUTPUT), W - 10);
  wxWindow* close = GetDlgItem(IDCANCEL);
  if (close) close->Move(W - 10 - close->GetSize().x, H - 10 - close->GetSize().y);
  wxWindow* group = GetDlgItem(IDC_RUN_GROUP);
  // The group can be given its height only now, as it ends 10 above Close, which has just moved.
  if (group && close)
    group->SetSize(group->GetPosition().x, group->GetPosition().y, group->GetSize().x,
                   std::max(20, close->GetPosition().y - 10 - group->GetPosition().y));
  for (int id : {int(IDC_CONTINUE), int(IDC_INLINE)})
    if (wxWindow* box = GetDlgItem(id)) box->Move(box->GetPosition().x, H - 10 - box->GetSize().y);
  wxWindow* list = GetDlgItem(IDC_TOKENS);
  wxWindow* output = GetDlgItem(IDC_OUTPUT);
  wxWindow* step = GetDlgItem(IDC_STEP);
  // Must come before the width below is computed, since that is measured from the step button's
  // left edge.
  for (int id : {int(IDC_STEP), int(IDC_RUN), int(IDC_RESTART)}) PlaceRight(GetDlgItem(id), W - 20);
  if (group && list && output && step) {
    const wxRect g = group->GetRect();
    const int gl = g.x, gt = g.y, gb = g.GetBottom();
    // Half the group's height. With the group from 300 to 500, M is 100: the list starts at 315
    // and is 98 high, the output starts at 418 and is 72 high.
    const int M = (gb - gt) / 2;
    const int width = std::max(10, step->GetPosition().x - 10 - (gl + 10));
    if (m_inLine) {
      list->SetSize(gl + 10, gt + 15, width, std::max(10, M - 2));
      output->SetSize(gl + 10, gt + M + 18, width, std::max(10, gb - 10 - (gt + M + 18)));
      output->Show();
    } else {
      // Without in-line script the list takes the whole group: from 300 to 500 it starts at 315
      // and is 180 high.
      list->SetSize(gl + 10, gt + 15, width, std::max(10, gb - 5 - (gt + 15)));
      output->Hide();
    }
  }
  window->Refresh();
}

// ---- run-time error dialog ----

namespace {

// The script view is added only when there is a script to show. OK and the check box keep their
// places either way, so without the view the height between is free for a long message.
ui::CDialogTemplate RuntimeTemplate(bool withView) {
  using ui::CtrlKind;
  using D = CMasqueRuntimeErrorDlg;
  ui::CDialogTemplate t{333,
                        "Erreur d'execution",
                        343,
                        166,
                        false,
                        false,
                        {{D::IDC_MESSAGE, CtrlKind::Static, "", 7, 7, 329, 15, 0}}};
  if (withView) t.controls.push_back({D::IDC_VIEW, CtrlKind::Custom, "", 7, 27, 329, 110, 0});
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 286, 145, 50, 14, ui::kCtrlDefault});
  t.controls.push_back(
      {D::IDC_REPORT, CtrlKind::CheckBox, "Indiquer les erreurs suivantes", 7, 147, 142, 12, 0});
  return t;
}

// Replaces the first %s by plain text search; percent signs inside `text` are not read as a
// format.
std::string Fill(const char* format, const std::string& text) {
  std::string out = format;
  const auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, text);
  return out;
}

}  // namespace

// Mode 0, an error with a place in a script. `report` is kept as a pointer and written on OK, so
// it must stay valid while the dialog is open; it may be null.
CMasqueRuntimeErrorDlg::CMasqueRuntimeErrorDlg(bool* report, const std::string& script, int code,
                                               int position, int length,
                                               const CQuestionnaire* questionnaire,
                                               wxWindow* parent)
    : CDialog(RuntimeTemplate(true), parent),
      m_report(report),
      m_mode(0),
      m_script(script),
      m_code(code),
      m_position(position),
      m_length(length),
      m_questionnaire(questionnaire),
      m_message(ScriptErrorText(code)) {}

// An error without a script. In modes 1 and 2 `text` is a question shortcut set into a sentence;
// in other modes it is the message itself. Mode 1 with Q5 gives "Raccourci de question 'Q5'
// inconnu dans une fonction de script!".
CMasqueRuntimeErrorDlg::CMasqueRuntimeErrorDlg(bool* report, int mode, const std::string& text,
                                               wxWindow* parent)
    : CDialog(RuntimeTemplate(false), parent), m_report(report), m_mode(mode) {
  if (mode == 1)
    m_message = Fill("Raccourci de question '%s' inconnu dans une fonction de script!", text);
  else if (mode == 2)
    m_message = Fill("Raccourci de question '%s' inconnu dans un libellé!", text);
  else
    m_message = text;
}

wxWindow* CMasqueRuntimeErrorDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                      wxWindow* parent) {
  if (control.id != IDC_VIEW) return CDialog::CreateCustomControl(control, parent);
  m_view = new CScriptView(parent, WxIdOf(IDC_VIEW));
  return m_view;
}

bool CMasqueRuntimeErrorDlg::OnInitDialog() {
  // Set before the base call, so the box's value is ready for an exchange made there. A null flag
  // counts as not ticked.
  m_check = m_report && *m_report ? 1 : 0;
  CDialog::OnInitDialog();
  wxWindow* window = GetSafeHwnd();
  auto* message = Item<wxStaticText>(IDC_MESSAGE);
  if (message) {
    message->SetForegroundColour(wxColour(200, 0, 0));
    message->SetLabel(wxString::FromUTF8(m_message));
  }
  wxWindow* ok = GetDlgItem(IDOK);
  if (m_mode != 0) {
    // A long text wraps over the free height above OK.
    if (message && ok) {
      message->SetSize(message->GetPosition().x, message->GetPosition().y, message->GetSize().x,
                       ok->GetPosition().y - 10 - message->GetPosition().y);
      message->Wrap(message->GetSize().x);
    }
    return true;
  }
  if (!m_view) return true;
  if (message && ok) {
    // The view fills the space between the message and OK, with a gap of 10 on both sides.
    const int top = message->GetRect().GetBottom() + 10;
    m_view->SetSize(10, top, window->GetClientSize().x - 20, ok->GetPosition().y - top - 10);
  }
  // The error's position counts the script as it was run, while the view gets it with line feeds
  // only. The position is adjusted to the shown text, or the mark would land too far on.
  const int position = PositionWithoutReturns(m_script, m_position);
  m_view->SetQuestionnaire(m_questionnaire);
  m_view->SetScriptText(ToLf(m_script));
  const SCharRange part = FaultyPart(position, m_length);
  m_view->MarkError(part.first, part.last, m_message);
  SetInitialFocus(m_view);
  return false;
}

void CMasqueRuntimeErrorDlg::DoDataExchange(ui::CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  ui::DDX_Check(dx, IDC_REPORT, m_check);
}

void CMasqueRuntimeErrorDlg::OnOK() {
  // If the exchange fails the dialog stays open and the caller's flag is not touched.
  if (!UpdateData(true)) return;
  // The one place where the caller's flag is written; leaving the dialog without OK keeps its old
  // value.
  if (m_report) *m_report = m_check != 0;
  EndDialog(IDOK);
}

}  // namespace duvodi::scripts
