/*
 * Shows a window in which a verification script is edited, compiled and run over a data source's
 * interviews, with its tokens, failures and assert totals listed below. The editor is a web page
 * when a web view backend exists and a plain text control otherwise; EditorText and LoadScript
 * hide the difference, and a null m_page marks the second case. Run, step, restart, reset and move
 * commands first pass EnsureCompiled, then ask m_session to act, then redraw through ShowResults.
 * m_changed ties editing to compiling: -1 after a load, 0 after a compile, above 0 when the next
 * action must compile again. A run pumps messages, so handlers can be entered while OnRunContinue
 * is still on the stack; m_running guards that.
 */
#include "tools/edits/VerificationScriptDlg.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "authoring/fastentry/MasqueGotoDlg.h"
#include "nuvcmn/Questionnaire.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PageScript.h"
#include "platform/ui/Prompter.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/VerificationEditor.h"
#include "tools/edits/VerificationSession.h"
#include "tools/lists/ListCtrlEx.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/IniFile.h"
#include "tools/shell/Choosers.h"

// The bytes and sizes arrays are parallel, and PageTemplate takes entry 0 of both once the count
// shows that there is one.
extern const int kNuvraToolsEditorPage_ids[];
extern const unsigned char* const kNuvraToolsEditorPage_bytes[];
extern const std::size_t kNuvraToolsEditorPage_sizes[];
extern const std::size_t kNuvraToolsEditorPage_count;

namespace nuvratools {

namespace ui = platform::ui;
namespace enc = platform::encoding;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

using Dlg = CVerificationScriptDlg;

std::string Text(unsigned id) { return platform::strings::LoadString(id); }

// Controls of kind Custom get their windows from CreateCustomControl. The places of the editor,
// the lists, the console and OK and Cancel given here are only the starting ones, since OnSize
// lays them out again; the two toolbar rows stay as placed.
CDialogTemplate VerificationTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Exécution des scripts de vérification";
  t.cx = 640;
  t.cy = 346;
  // The first toolbar row shares one top (5) and one height (14), so only the left edge and the
  // width vary: "Nouveau" covers 7 to 51 and the next button starts at 53.
  auto button = [](int id, const char* text, int x, int cx, unsigned style = 0) {
    return CDialogControl{id, CtrlKind::Button, text, x, 5, cx, 14, style};
  };
  // The bitmaps of the toolbar buttons are words here.
  t.controls = {
      button(Dlg::IDC_NEW, "Nouveau", 7, 44),
      button(Dlg::IDC_OPEN, "Ouvrir...", 53, 44),
      button(Dlg::IDC_SAVE, "Sauver...", 99, 44),
      button(Dlg::IDC_COMPILE, "Compiler", 145, 44),
      button(Dlg::IDC_GENERATE, "Générer", 191, 44),
      button(Dlg::IDC_RUN, "Exécuter / continuer", 243, 78),
      button(Dlg::IDC_RESET, "Réinitialiser", 323, 54),
      button(Dlg::IDC_RESTART, "Redémarrer", 379, 50),
      button(Dlg::IDC_STEP, "Pas à pas", 431, 46),
      button(Dlg::IDC_VIEW, "Données", 485, 44),
      button(Dlg::IDC_EXPORT, "Exporter Asserts", 531, 68),
      {Dlg::IDC_STOP_ON_FAILURE, CtrlKind::CheckBox, "Arrêt sur un assert négatif", 7, 24, 110, 12,
       0},
      {Dlg::IDC_REDUCED, CtrlKind::CheckBox, "Exécution sur donnée réduite", 121, 24, 112, 12, 0},
      {Dlg::IDC_FIRST, CtrlKind::Button, "|<", 243, 23, 18, 14, 0},
      {Dlg::IDC_PREVIOUS, CtrlKind::Button, "<", 263, 23, 18, 14, 0},
      {Dlg::IDC_POSITION, CtrlKind::Static, "", 283, 26, 60, 10, ui::kCtrlCenter},
      {Dlg::IDC_NEXT, CtrlKind::Button, ">", 345, 23, 18, 14, 0},
      {Dlg::IDC_LAST, CtrlKind::Button, ">|", 365, 23, 18, 14, 0},
      {Dlg::IDC_COMPLETES, CtrlKind::CheckBox, "Complets uniquement", 391, 24, 84, 12, 0},
      {Dlg::IDC_SELECTION, CtrlKind::Button, "Sélection...", 477, 23, 50, 14, 0},
      {Dlg::IDC_SPEED, CtrlKind::CheckBox, "Speed test", 531, 24, 60, 12, 0},
      {Dlg::IDC_EDITOR, CtrlKind::Custom, "", 7, 42, 626, 90, 0},
      {Dlg::IDC_TOKENS, CtrlKind::Custom, "", 7, 136, 626, 38, 0},
      {Dlg::IDC_FAILURES, CtrlKind::Custom, "", 7, 178, 390, 140, 0},
      {Dlg::IDC_SUMMARY, CtrlKind::Custom, "", 403, 178, 110, 140, 0},
      {Dlg::IDC_CONSOLE, CtrlKind::Custom, "", 517, 178, 116, 140, 0},
      {IDOK, CtrlKind::Button, "OK", 525, 325, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 583, 325, 50, 14, 0}};
  return t;
}

// The editor page's template: the scripts folder's copy when there is one,
// else the one built in.
std::string PageTemplate() {
  std::string text;
  const std::string own = EditorTemplatePath(CIniFile().GetScriptPath(), {});
  // A copy that exists but can't be read falls through to the built-in page, whose assign replaces
  // whatever the failed read left in text.
  if (platform::files::FileExists(own) && platform::files::ReadFile(own, text)) return text;
  if (kNuvraToolsEditorPage_count > 0)
    text.assign(reinterpret_cast<const char*>(kNuvraToolsEditorPage_bytes[0]),
                kNuvraToolsEditorPage_sizes[0]);
  return text;
}

std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  // The bytes are taken as unsigned because isalnum needs a non-negative value and %02X must print
  // two digits: a UTF-8 "é" gives %C3%A9.
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      // Holds the percent sign, two hex digits and the closing zero.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

}  // namespace

CVerificationScriptDlg::CVerificationScriptDlg(CToolsData& source, wxWindow* parent)
    : CDialog(VerificationTemplate(), parent),
      m_source(source),
      m_session(std::make_unique<CVerificationSession>(source)) {}

CVerificationScriptDlg::~CVerificationScriptDlg() {
  // The path is empty until WriteEditorPage has made the file, and later loads rewrite that same
  // file, so there is at most one to delete.
  if (!m_pagePath.empty()) std::remove(m_pagePath.c_str());
}

wxWindow* CVerificationScriptDlg::CreateCustomControl(const CDialogControl& control,
                                                      wxWindow* parent) {
  if (control.id == IDC_EDITOR) {
    if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
      m_page = wxWebView::New(parent, wxID_ANY, "about:blank");
      // The page talks to the dialog by navigating: a command arrives as an address, is vetoed so
      // that the page stays where it is, and is read by OnPageNavigation.
      m_page->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& e) {
        const std::string url = e.GetURL().utf8_string();
        // The page's own file loads; its commands are handled here; it goes
        // nowhere else.
        if (url == "about:blank" || (!m_pagePath.empty() && url == FileUrl(m_pagePath))) return;
        e.Veto();
        if (!OnPageNavigation(url)) return;
      });
      m_page->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& e) {
        // The initial about:blank also raises this event; it must not set m_pageLoaded, since it
        // has no text area for EditorText to read.
        if (m_pagePath.empty() || e.GetURL().utf8_string() != FileUrl(m_pagePath)) return;
        // The page file is rewritten at each load under one name, and the
        // engine may give the text area back what was typed in the last
        // page of that name: the text loaded is the one shown.
        platform::ui::RunPageScript(*m_page,
                                    "var c = document.getElementById('Code'); var t = '" +
                                        JsString(m_loadedText) +
                                        "'; if (c && c.value !== t) c.value = t; 1");
        // From here on EditorText asks the page for its text instead of answering with
        // m_loadedText.
        m_pageLoaded = true;
      });
      return m_page;
    }
    auto* text =
        new wxTextCtrl(parent, wxID_ANY, {}, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      // The max lifts -1 (just loaded) to 0 first, so that one edit always gives at least 1; a
      // plain increment would turn -1 into 0, which means compiled.
      if (!m_loading) m_changed = std::max(m_changed, 0) + 1;
    });
    return text;
  }
  if (control.id == IDC_CONSOLE) {
    m_console =
        new wxTextCtrl(parent, wxID_ANY, {}, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    // Enter evaluates the line; neither the dialog nor the edit sees it.
    // Ctrl+Enter starts a new line, as in a dialog's multi-line edit.
    m_console->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() != WXK_RETURN && e.GetKeyCode() != WXK_NUMPAD_ENTER)
        e.Skip();
      else if (e.ControlDown())
        m_console->WriteText("\n");
      else
        EvaluateConsoleLine();
    });
    return m_console;
  }
  // Only the three result lists go on from here; the other custom controls are left to the base
  // class.
  if (control.id != IDC_TOKENS && control.id != IDC_FAILURES && control.id != IDC_SUMMARY)
    return CDialog::CreateCustomControl(control, parent);
  auto* list = new CListCtrlEx(parent, wxID_ANY);
  list->SetExtendedStyle(kExFullRowSelect | kExLabelTip);
  if (control.id == IDC_TOKENS) {
    // The headings of kind, source text, value, nanoseconds and share of the total time, in the
    // order in which ShowTokens fills columns 0 to 4.
    const unsigned columns[] = {61579, 61493, 64143, 64201, 64202};
    for (int c = 0; c < 5; ++c)
      list->InsertColumn(c, wxString::FromUTF8(Text(columns[c])), wxLIST_FORMAT_LEFT, 100);
    m_tokens = list;
  } else if (control.id == IDC_FAILURES) {
    // Position, interview, line and message take columns 0 to 3. ShowResults adds the context
    // columns from 4 on, and the activation handlers read the line back from column 2, so the
    // order can't change here alone.
    list->InsertColumn(0, wxString::FromUTF8(Text(64154)), wxLIST_FORMAT_LEFT, 80);
    list->InsertColumn(1, wxString::FromUTF8(Text(64169)), wxLIST_FORMAT_LEFT, 70);
    list->InsertColumn(2, wxString::FromUTF8(Text(64172)), wxLIST_FORMAT_LEFT, 70);
    list->InsertColumn(3, wxString::FromUTF8(Text(64155)), wxLIST_FORMAT_LEFT, 150);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
               [this](wxListEvent& e) { OnFailureActivated(e.GetIndex()); });
    m_failures = list;
  } else {
    // Line, run count, failed count and message. SortSummary numbers these columns from 1.
    list->InsertColumn(0, wxString::FromUTF8(Text(64172)), wxLIST_FORMAT_LEFT, 100);
    list->InsertColumn(1, wxString::FromUTF8(Text(64173)), wxLIST_FORMAT_LEFT, 100);
    list->InsertColumn(2, wxString::FromUTF8(Text(64174)), wxLIST_FORMAT_LEFT, 100);
    list->InsertColumn(3, wxString::FromUTF8(Text(64155)), wxLIST_FORMAT_LEFT, 400);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
               [this](wxListEvent& e) { OnSummaryActivated(e.GetIndex()); });
    // The list keeps the clicked column as its sort state; the rows follow.
    list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
      e.Skip();
      // Sorting is put off until this event has been handled, because the list's own handler,
      // reached through Skip, must first record the clicked column that SortSummary reads.
      GetSafeHwnd()->CallAfter([this] { SortSummary(); });
    });
    m_summary = list;
  }
  return list;
}

// Each option is copied between its check box and its member here, so a handler calls
// UpdateData(true) before it reads a member the user may just have changed.
void CVerificationScriptDlg::DoDataExchange(ui::CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  ui::DDX_Check(dx, IDC_STOP_ON_FAILURE, m_stopOnFailure);
  ui::DDX_Check(dx, IDC_COMPLETES, m_completesOnly);
  ui::DDX_Check(dx, IDC_SPEED, m_speedTest);
  ui::DDX_Check(dx, IDC_REDUCED, m_reducedData);
}

bool CVerificationScriptDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  MapCommand(IDC_NEW, [this] {
    // A cancelled question or save leaves both the script and its file name as they were.
    if (!ConfirmSaveIfModified()) return;
    m_scriptPath.clear();
    LoadScript({});
  });
  MapCommand(IDC_OPEN, [this] { OnOpen(); });
  MapCommand(IDC_SAVE, [this] { SaveScriptAs(); });
  MapCommand(IDC_COMPILE, [this] { CompileNow(true); });
  MapCommand(IDC_GENERATE, [this] { OnGenerateChecks(); });
  MapCommand(IDC_RUN, [this] { OnRunContinue(); });
  MapCommand(IDC_STEP, [this] { OnStep(); });
  MapCommand(IDC_RESTART, [this] { OnRestart(); });
  MapCommand(IDC_RESET, [this] { OnReset(); });
  MapCommand(IDC_EXPORT, [this] { OnExport(); });
  MapCommand(IDC_VIEW, [this] {
    // The current interview's answers, read where the script reads them.
    std::string error;
    if (!m_session->EnsureInterviewList(error)) return Report(false, error);
    // Without a runtime no interview is loaded yet, so the current position is loaded first. With
    // an empty list there is still none afterwards, and the command ends without a message.
    if (!m_session->Runtime() && m_session->Count() > 0 &&
        !m_session->Goto(m_session->Position(), error))
      return Report(false, error);
    if (!m_session->Runtime()) return;
    duvodi::CMasqueGotoDlg dlg(m_session->Runtime(), true, GetSafeHwnd());
    dlg.DoModal();
  });
  MapCommand(IDC_FIRST, [this] { GotoPosition(0); });
  // These four may ask for a position outside the list, such as -1 from the first interview or
  // from an empty list; GotoPosition drops those.
  MapCommand(IDC_PREVIOUS, [this] { GotoPosition(m_session->Position() - 1); });
  MapCommand(IDC_NEXT, [this] { GotoPosition(m_session->Position() + 1); });
  MapCommand(IDC_LAST, [this] { GotoPosition(m_session->Count() - 1); });
  MapCommand(IDC_COMPLETES, [this] { OnCompletesChanged(); });
  MapCommand(IDC_SELECTION, [this] { OnSelection(); });
  MapCommand(IDC_SPEED, [this] {
    UpdateData(true);
    m_session->SetSpeedTest(m_speedTest != 0);
  });
  MapCommand(IDC_REDUCED, [this] {
    // The run starts over on the next action, which compiles again.
    UpdateData(true);
    m_session->SetReducedData(m_reducedData != 0);
    m_changed = std::max(m_changed, 0) + 1;
  });
  // The session gets the check box's state and no condition before the first load, so that its
  // interview list is never built from other settings.
  m_session->SetSelection(m_completesOnly != 0, {});
  LoadScript({});
  return true;
}

void CVerificationScriptDlg::OnSize(int width, int height) {
  CDialog::OnSize(width, height);
  auto* editor = GetDlgItem(IDC_EDITOR);
  auto* ok = GetDlgItem(IDOK);
  auto* cancel = GetDlgItem(IDCANCEL);
  // A resize can come before the panes have been created; there is nothing to lay out then.
  if (!editor || !ok || !cancel || !m_tokens || !m_failures || !m_summary || !m_console) return;
  // The buttons keep their size in the bottom right corner; the editor, the
  // token list and the lower panes share the height above them, 35, 20 and
  // 45; the failures, the summary and the console share the width 45, 30
  // and 25.
  const wxSize button = ok->GetSize();
  const int buttonsTop = height - 10 - button.y;
  cancel->SetPosition({width - 10 - button.x, buttonsTop});
  ok->SetPosition({width - 20 - 2 * button.x, buttonsTop});
  const wxPoint top = editor->GetPosition();
  // With a height of 600, buttons 23 high and the editor at 70, buttonsTop is 567 and room is 567
  // - 13 - 70 - 8 = 476. The editor gets 166, the tokens 95 and the lists the remaining 215, so
  // what the integer divisions drop goes to the lists. The minimum of 40 keeps the sizes positive
  // in a very small window.
  const int room = std::max(40, buttonsTop - 13 - top.y - 8);
  const int editorHeight = room * 35 / 100;
  const int tokensHeight = room * 20 / 100;
  editor->SetSize(top.x, top.y, std::max(40, width - 10 - top.x), editorHeight);
  m_tokens->SetSize(top.x, top.y + editorHeight + 4, std::max(40, width - 10 - top.x),
                    tokensHeight - 4);
  const int listsTop = top.y + editorHeight + tokensHeight + 8;
  // The 16 is the two gaps of 8 between the three panes. With a width of 1000 and a left edge of
  // 10, 964 is shared out: 433 for the failures, 289 for the summary and the remaining 242 for the
  // console.
  const int listsWidth = std::max(60, width - 10 - top.x - 16);
  const int listsHeight = room - editorHeight - tokensHeight;
  const int failuresWidth = listsWidth * 45 / 100;
  const int summaryWidth = listsWidth * 30 / 100;
  m_failures->SetSize(top.x, listsTop, failuresWidth, listsHeight);
  m_summary->SetSize(top.x + failuresWidth + 8, listsTop, summaryWidth, listsHeight);
  m_console->SetSize(top.x + failuresWidth + summaryWidth + 16, listsTop,
                     listsWidth - failuresWidth - summaryWidth, listsHeight);
}

std::string CVerificationScriptDlg::EditorText() const {
  if (m_page) {
    // While the page is loading, its text is the one just written to its file.
    if (!m_pageLoaded) return m_loadedText;
    // Each page script waits for its own result: a page command handled
    // inside another script's wait reads the editor too.
    std::string value;
    // If the page gives no result, the answer is the text last loaded.
    if (!platform::ui::RunPageScript(*m_page, "document.getElementById('Code').value", &value))
      return m_loadedText;
    return value;
  }
  auto* editor = Item<wxTextCtrl>(IDC_EDITOR);
  return editor ? editor->GetValue().utf8_string() : std::string();
}

// Replaces the editor's text, compiles it and clears the last results. False means only that the
// page file couldn't be written, and then nothing else has changed; a script that doesn't compile
// is still loaded, its error is shown and the result is true.
bool CVerificationScriptDlg::LoadScript(const std::string& text) {
  if (m_page) {
    CQuestionnaire* q = m_source.GetQuestionnaire();
    const std::string page = EditorPage(PageTemplate(), CIniFile().GetScriptPath(),
                                        q ? QuestionsAsJson(*q) : std::string(), text);
    std::string error;
    // m_pagePath is empty at the first load and is filled in by the call; later loads rewrite the
    // same file.
    if (!WriteEditorPage(ToolsTempDirectory(), page, m_pagePath, error)) {
      AfxMessageBox(Text(64117), MB_OK);
      return false;
    }
    // Both are set before LoadURL, because EditorText answers from m_loadedText until the page is
    // there and the loaded handler writes that text into the page.
    m_loadedText = text;
    m_pageLoaded = false;
    m_page->LoadURL(wxString::FromUTF8(FileUrl(m_pagePath)));
  } else if (auto* editor = Item<wxTextCtrl>(IDC_EDITOR)) {
    m_loading = true;
    editor->ChangeValue(wxString::FromUTF8(text));
    m_loading = false;
  }
  // Loaded and untouched: ConfirmSaveIfModified doesn't ask, and the next action doesn't compile
  // because of an edit.
  m_changed = -1;
  std::string error;
  if (!text.empty() && !m_session->SetScript(text, error)) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    // A script that failed to compile counts as changed, so the next action compiles it again and
    // shows the error instead of running.
    m_changed = 1;
  } else {
    // Token positions refer to the text that was compiled, so ShowTokens cuts its slices from this
    // copy and not from the editor, which may have moved on.
    m_compiledText = text;
  }
  // A new script forgets the results of the last one.
  if (m_session->Count() > 0) m_session->Reset(error);
  ShowResults();
  return true;
}

// True means that the address carried a command, whether or not anything was done with it.
bool CVerificationScriptDlg::OnPageNavigation(const std::string& url) {
  std::string command;
  if (!PageCommand(url, command)) return false;
  if (command == "compile") {
    // The page asks for this after an edit. The check only marks errors, so the counter is raised
    // as well to make the next action compile for the session.
    LiveCompile();
    m_changed = std::max(m_changed, 0) + 1;
  } else if (command.rfind("selectquestion_", 0) == 0) {
    std::string description;
    CQuestionnaire* q = m_source.GetQuestionnaire();
    // 15 is the length of "selectquestion_", so "selectquestion_Q1" looks up "Q1". An unknown
    // shortcut leaves the page as it is.
    if (q && m_page && QuestionDescription(*q, command.substr(15), description))
      platform::ui::RunPageScript(*m_page, DisplayQuestionCall(description));
  }
  // Any other command does nothing.
  return true;
}

// Compiles into a scratch script, so the session's script, position and results aren't touched
// while the user types.
void CVerificationScriptDlg::LiveCompile() {
  CQuestionnaire* q = m_source.GetQuestionnaire();
  if (!q || !m_page) return;
  CPrecompiledScript scratch;
  const SEditorCompile result = CompileForEditor(*q, EditorText(), scratch);
  // The old mark is cleared first, so that it also goes away when the script now compiles. Code 0
  // without ok is an empty script, which gets no mark.
  platform::ui::RunPageScript(*m_page, ClearCompilationErrorCall());
  if (!result.ok && result.code != 0)
    platform::ui::RunPageScript(
        *m_page, ShowCompilationErrorCall(result.message, result.from, result.to, true));
}

// Gives the editor's text to the session and returns whether there is something to run: a script
// that compiles to no tokens reports success but returns false.
bool CVerificationScriptDlg::CompileNow(bool showSuccess) {
  std::string text = EditorText();
  if (text.empty()) {
    AfxMessageBox(Text(63622), MB_OK);
    return false;
  }
  std::string error;
  // Cleared before the compile and set back to 1 when it fails. An edit that comes in after this
  // line raises it again and so isn't lost.
  m_changed = 0;
  if (m_page) platform::ui::RunPageScript(*m_page, ClearCompilationErrorCall());
  if (!m_session->SetScript(text, error)) {
    // The compiler's message, marked in the page at its line and column.
    CQuestionnaire* q = m_source.GetQuestionnaire();
    CPrecompiledScript scratch;
    if (m_page && q) {
      // SetScript gives only a message, so the text is compiled a second time, into a scratch
      // script, to learn the line and column to mark.
      const SEditorCompile result = CompileForEditor(*q, text, scratch);
      if (!result.ok && result.code != 0)
        platform::ui::RunPageScript(
            *m_page, ShowCompilationErrorCall(result.message, result.from, result.to, false));
    }
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    m_changed = 1;
    return false;
  }
  m_compiledText = text;
  if (showSuccess) AfxMessageBox(Text(63623), MB_OK);
  ShowResults();
  return m_session->TokenCount() > 0;
}

bool CVerificationScriptDlg::EnsureCompiled() {
  // The second test covers text that was never compiled although no change was counted. The editor
  // is asked only when m_compiledText is empty, which spares the wait for a page script at most
  // actions.
  if (m_changed > 0 || (m_compiledText.empty() && !EditorText().empty())) return CompileNow(false);
  return m_session->TokenCount() > 0;
}

// Returns whether the caller may go on. No goes on without saving, Cancel stops, and Yes goes on
// only if the file was written, so cancelling the file chooser stops the caller too.
bool CVerificationScriptDlg::ConfirmSaveIfModified() {
  if (m_changed <= 0) return true;
  const int answer = AfxMessageBox(Text(64153), MB_YESNOCANCEL);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) return SaveScriptAs();
  return true;
}

// Asks for a name each time, with the current path as the suggestion. False means that the chooser
// was cancelled or the write failed.
bool CVerificationScriptDlg::SaveScriptAs() {
  ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "txt";
  request.fileName = m_scriptPath;
  request.filter = Text(61246);
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(request, paths) || paths.empty()) return false;
  m_scriptPath = paths.front();
  // CR LF, as the batch run and other editors read a script file.
  std::string text;
  // Relies on the editor's lines ending in a bare LF: "a\nb" becomes "a\r\nb", while a CR already
  // in the text would end up doubled.
  for (char c : EditorText()) {
    if (c == '\n') text += '\r';
    text += c;
  }
  std::string error;
  if (!platform::files::WriteFileAtomic(m_scriptPath, ScriptFileBytes(text), &error)) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

void CVerificationScriptDlg::OnOpen() {
  ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "txt";
  request.filter = Text(61246);
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(request, paths) || paths.empty()) return;
  std::string bytes, error;
  if (!platform::files::ReadFile(paths.front(), bytes, &error)) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The name changes only once the file has been read, so a failed read leaves the current script
  // and its path in place.
  m_scriptPath = paths.front();
  LoadScript(ScriptFromFile(bytes));
}

void CVerificationScriptDlg::OnGenerateChecks() {
  CQuestionnaire* q = m_source.GetQuestionnaire();
  if (!q) return;
  std::string text = EditorText();
  // The questions the script uses keep their own checks.
  CPrecompiledScript compiled;
  // Compiled only to learn which questions the script uses. An empty script (code 0) passes, as
  // there is then nothing to keep; a real error stops here, because the questions in use wouldn't
  // be known.
  const SEditorCompile result = CompileForEditor(*q, text, compiled);
  if (!result.ok && result.code != 0) {
    AfxMessageBox(result.message, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::map<std::string, std::string> templates;
  const CIniFile ini;
  // These names are the keys by which AppendDefaultChecks finds its templates. Unless all ten are
  // empty the generation goes on with those that are filled.
  for (const char* kind : {"Single", "Multiple", "Open", "Numeric", "Date", "LoopSingle",
                           "LoopMultiple", "LoopOpen", "LoopNumeric", "LoopDate"})
    templates[kind] = ini.GetScriptGeneration(kind);
  if (std::all_of(templates.begin(), templates.end(), [](const auto& t) { return t.second.empty(); })) {
    AfxMessageBox(
        "Aucune vérification ne peut être générée : tous les modèles sont vides. Renseignez-les dans "
        "Options > \"Options...\".",
        MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Only a script that already has text is asked about, since the checks are appended to it.
  if (!text.empty() && AfxMessageBox(Text(64203), MB_YESNO) != IDYES) return;
  // The checks are added to the local copy of the text; the editor is reloaded only when there are
  // any.
  const int added = AppendDefaultChecks(*q, compiled, templates, text);
  if (added > 0) {
    LoadScript(text);
    AfxMessageBox(std::to_string(added) + " vérification(s) ajoutée(s).", MB_OK | MB_ICONINFORMATION);
  } else {
    AfxMessageBox(
        "Aucune vérification n'a été ajoutée : le script utilise déjà chaque question qu'un modèle d'Options > "
        "\"Options...\" couvre.",
        MB_OK | MB_ICONINFORMATION);
  }
}

void CVerificationScriptDlg::EvaluateConsoleLine() {
  // The line ends at the caret and starts after the line feed before it.
  const long caret = m_console->GetInsertionPoint();
  const std::string before = m_console->GetRange(0, caret).utf8_string();
  const std::size_t feed = before.rfind('\n');
  const std::string line = feed == std::string::npos ? before : before.substr(feed + 1);
  std::string out;
  switch (m_session->EvaluateLine(line, out)) {
    case CVerificationSession::EConsole::kNoInterview:
      return;
    case CVerificationSession::EConsole::kCompileError:
    case CVerificationSession::EConsole::kRunError:
      AfxMessageBox(out, MB_OK | MB_ICONEXCLAMATION);
      return;
    case CVerificationSession::EConsole::kDone:
      // The result is written at the caret, on a line of its own, and the token list is redrawn to
      // show the values as they are after the evaluation.
      m_console->WriteText(wxString::FromUTF8("\n" + out));
      ShowTokens();
      return;
  }
}

// Ends a command: shows the error if there is one and redraws the results in either case, as a
// failed action may still have moved the session. A failure with an empty message shows no box.
void CVerificationScriptDlg::Report(bool ok, const std::string& error) {
  if (!ok && !error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
  ShowResults();
}

void CVerificationScriptDlg::SetRunning(bool running) {
  // Set before the controls change, so that a click delivered during the run finds the flag
  // already up. Controls that the template disables stay disabled when the run ends.
  m_running = running;
  // While it runs, only Run / continue (which stops it) takes a command.
  for (const auto& control : GetTemplate().controls)
    if (control.id != IDC_RUN && control.id > 0)
      if (wxWindow* window = GetDlgItem(control.id))
        window->Enable(!running && !(control.style & ui::kCtrlDisabled));
}

void CVerificationScriptDlg::OnRunContinue() {
  // The run pumps messages, so a second click on the button arrives here while the first call is
  // still inside RunContinue. It only asks for a stop; the first call then returns and tidies up.
  if (m_running) {
    m_session->RequestStop();
    return;
  }
  UpdateData(true);
  if (!EnsureCompiled()) return;
  std::string error;
  if (!m_session->EnsureInterviewList(error)) return Report(false, error);
  const auto started = std::chrono::steady_clock::now();
  SetRunning(true);
  // The pump keeps the window alive during the run and is taken away right after it, so that no
  // later session call handles window messages through it.
  m_session->SetPump([] { PumpMessages(); });
  const auto stop = m_session->RunContinue(m_stopOnFailure != 0, error);
  m_session->SetPump({});
  SetRunning(false);
  ShowResults();
  if (stop == CVerificationSession::EStop::kError) return Report(false, error);
  // Only a run that reached the end shows the totals; after any other stop the refreshed lists are
  // the whole report.
  if (stop == CVerificationSession::EStop::kFinished) {
    char text[512];
    // The text from the string table is the format, so it must hold four long conversions and one
    // int in this order: asserts run, interviews, failed asserts, failing interviews and seconds.
    // The seconds are rounded, so 2.6 shows as 3.
    std::snprintf(
        text, sizeof text, Text(64171).c_str(), static_cast<long>(m_session->AssertsRun()),
        static_cast<long>(m_session->Count()), static_cast<long>(m_session->AssertsFailed()),
        static_cast<long>(m_session->FailingInterviews()),
        static_cast<int>(std::lround(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count())));
    AfxMessageBox(text, MB_OK);
  }
}

void CVerificationScriptDlg::OnStep() {
  if (!EnsureCompiled()) return;
  std::string error;
  if (!m_session->EnsureInterviewList(error)) return Report(false, error);
  Report(m_session->Step(error), error);
}

void CVerificationScriptDlg::OnRestart() {
  if (!EnsureCompiled()) return;
  std::string error;
  if (!m_session->EnsureInterviewList(error)) return Report(false, error);
  Report(m_session->RestartInterview(error), error);
}

void CVerificationScriptDlg::OnReset() {
  if (!EnsureCompiled()) return;
  std::string error;
  Report(m_session->Reset(error), error);
}

void CVerificationScriptDlg::GotoPosition(int position) {
  if (!EnsureCompiled()) return;
  std::string error;
  // The list must exist before the range check, because Count is taken from it.
  if (!m_session->EnsureInterviewList(error)) return Report(false, error);
  if (position < 0 || position >= m_session->Count()) return;
  Report(m_session->Goto(position, error), error);
}

void CVerificationScriptDlg::OnCompletesChanged() {
  UpdateData(true);
  MapCommand(IDC_REDUCED, [this] {
    // The run starts over on the next action, which compiles again.
    UpdateData(true);
    m_session->SetReducedData(m_reducedData != 0);
    m_changed = std::max(m_changed, 0) + 1;
  });
  // The condition chosen in OnSelection is passed along, so switching the check box doesn't drop
  // it.
  m_session->SetSelection(m_completesOnly != 0, m_condition);
  std::string error;
  if (!m_session->EnsureInterviewList(error)) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
  ShowResults();
}

void CVerificationScriptDlg::OnSelection() {
  duvodi::scripts::CScriptDlg editor(m_condition, m_source.GetQuestionnaire(), false, false, GetSafeHwnd());
  if (editor.DoModal() != IDOK) return;
  m_condition = editor.GetScript();
  // The check box is read again so that its state and the new condition reach the session
  // together. The list is then built at once, which shows an error now instead of at the next run.
  UpdateData(true);
  m_session->SetSelection(m_completesOnly != 0, m_condition);
  std::string error;
  if (!m_session->EnsureInterviewList(error)) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
  ShowResults();
}

void CVerificationScriptDlg::OnExport() {
  ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "txt";
  request.filter = Text(61246);
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(request, paths) || paths.empty()) return;
  std::string error;
  // Exports what the session holds at this moment; nothing is compiled or run first.
  if (!m_session->Export(paths.front(), error)) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}

void CVerificationScriptDlg::OnFailureActivated(long row) {
  if (row < 0 || !m_failures) return;
  // The item data is the 0-based position that Goto takes; the first column shows it plus one.
  const int position = static_cast<int>(m_failures->GetItemData(row));
  // The line is copied now because compiling and running both redraw the list, after which the row
  // number may stand for another failure.
  const wxString line = m_failures->GetItemText(row, 2);
  if (!EnsureCompiled()) return;
  std::string error;
  if (!m_session->Goto(position, error)) return Report(false, error);
  // The interview again, up to its first failed assert.
  m_stopOnFailure = 1;
  // The box has to be ticked as well as the member set: OnRunContinue calls UpdateData(true),
  // which would otherwise overwrite the member with the old state of the box.
  if (auto* box = Item<wxCheckBox>(IDC_STOP_ON_FAILURE)) box->SetValue(true);
  OnRunContinue();
  // The row's assert is selected in the editor, so its line is the one read.
  for (const auto& [start, record] : m_session->Asserts())
    if (wxString::Format("%d", record.line) == line) {
      // Starts count from 1 and the editor from 0, with the end exclusive: start 11 and length 6
      // select 10 to 16. The first assert found on the line is the one taken.
      SelectInEditor(record.start - 1, record.start - 1 + record.length);
      break;
    }
}

void CVerificationScriptDlg::OnSummaryActivated(long row) {
  if (row < 0 || !m_summary || !m_failures) return;
  // The item data is the assert's key in Asserts, so the lookup doesn't depend on how the list is
  // sorted.
  const auto found = m_session->Asserts().find(static_cast<int>(m_summary->GetItemData(row)));
  if (found == m_session->Asserts().end()) return;
  const SAssertRecord& record = found->second;
  SelectInEditor(record.start - 1, record.start - 1 + record.length);
  const wxString line = wxString::Format("%d", record.line);
  bool first = true;
  for (long i = 0; i < m_failures->GetItemCount(); ++i) {
    // Lines are compared as the text ShowResults wrote, so asserts that share a line select the
    // same rows. Rows that don't match are deselected, and only the first match gets the focus and
    // is scrolled into view.
    const bool same = m_failures->GetItemText(i, 2) == line;
    m_failures->SetItemState(i, same ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    if (same && first) {
      m_failures->SetItemState(i, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
      m_failures->EnsureVisible(i);
      first = false;
    }
  }
}

void CVerificationScriptDlg::SelectInEditor(int from, int to) {
  // The range is 0-based with an exclusive end; from equal to to is allowed and only places the
  // caret.
  if (from < 0 || to < from) return;
  if (m_page) {
    const std::string text = EditorText();
    platform::ui::RunPageScript(
        *m_page, SetSelectionCall(PositionToLineCh(text, from), PositionToLineCh(text, to)));
    return;
  }
  auto* editor = Item<wxTextCtrl>(IDC_EDITOR);
  if (!editor) return;
  editor->SetSelection(from, to);
  editor->ShowPosition(from);
}

void CVerificationScriptDlg::SortSummary() {
  if (!m_summary) return;
  // The column counts from 1 and its sign gives the direction, which leaves 0 for a list not
  // sorted yet; that one keeps the order of Asserts.
  const int sort = m_summary->Base().GetSortColumn();
  if (sort == 0) return;
  const AssertMap& asserts = m_session->Asserts();
  m_summary->SortItems(
      [&asserts](std::intptr_t a, std::intptr_t b, std::intptr_t state) {
        const auto ra = asserts.find(static_cast<int>(a));
        const auto rb = asserts.find(static_cast<int>(b));
        // A row whose key is no longer in the map compares equal, so the lookup result is never
        // used past the end.
        if (ra == asserts.end() || rb == asserts.end()) return 0;
        long long x = 0, y = 0;
        switch (std::abs(static_cast<int>(state))) {
          case 1:
            // The line column sorts by where the assert starts, which also puts several asserts on
            // one line in order.
            x = ra->second.start, y = rb->second.start;
            break;
          case 2:
            x = ra->second.runCount, y = rb->second.runCount;
            break;
          case 3:
            x = ra->second.failedCount, y = rb->second.failedCount;
            break;
          default:
            return 0;  // the message column: all rows compare equal
        }
        const int r = x < y ? -1 : x > y ? 1 : 0;
        // A negative state turns the order round: with -2, run counts 3 and 7 give r = -1, and 1
        // is returned, so the row with 7 comes first.
        return state < 0 ? -r : r;
      },
      sort);
}

namespace {

// `length` characters of `text` from character `from`.
std::string CharSlice(std::string_view text, int from, int length) {
  // Counts code points, not bytes, so the walk starts at the beginning of the text: in "é=1", from
  // 1 with length 1 gives "=", although "é" takes two bytes. A slice that runs past the end is cut
  // short.
  std::string out;
  std::size_t pos = 0;
  char32_t cp = 0;
  for (int i = 0; i < from + length && enc::NextCodePoint(text, pos, cp); ++i)
    if (i >= from) enc::AppendUtf8(out, cp);
  return out;
}

// The kind of a token as the token list names it.
unsigned TokenKindText(const CToken& token) {
  // Returns a string table id, or 0 for a kind without a name, whose cell ShowTokens leaves empty.
  switch (token.m_kind) {
    case 1:
    case 2:
    case 14:
      return 63848;
    case 3:
    case 8:
    case 9:
    case 12:
      return 61493;
    case 5:
    case 7:
    case 26:
    case 27:
    case 30:
      return 61866;
    case 10:
    case 13:
      return 63849;
    case 15:
    case 16:
    case 17:
      return 63850;
    case 19:
    case 20:
      return 64152;
    case 21:
      return 64150;
    case 22:
      return 63895;
    case 23: {
      // This kind is split further by the token's value: 2 gives 64145, and a value outside 0 to 4
      // gives no name.
      const unsigned jumps[] = {63896, 64144, 64145, 64146, 64147};
      const int jump = static_cast<int>(token.m_value);
      return jump >= 0 && jump < 5 ? jumps[jump] : 0;
    }
    case 31:
      return 64151;
    case 32:
      return 64149;
    case 33:
      return 64148;
    case 48:
      return 64155;
    case 58:
      return 64253;
    case 59:
      return 64254;
    default:
      return 0;
  }
}

}  // namespace

// One row per token and an empty last one; the current token's row is
// focused.
void CVerificationScriptDlg::ShowTokens() {
  if (!m_tokens) return;
  const CPrecompiledScript& script = m_session->Script();
  const int count = script.GetTokenCount();
  const std::int64_t total = m_session->TotalNanos();
  m_tokens->Freeze();
  m_tokens->DeleteAllItems();
  // The extra round adds the empty last row, so that a program counter equal to count, past the
  // last token, still has a row to focus.
  for (int i = 0; i <= count; ++i) {
    const long at = m_tokens->InsertItem(i, wxString());
    m_tokens->SetItemData(at, i);
    if (i == count) break;
    const CToken& token = script.GetToken(i);
    const unsigned kind = TokenKindText(token);
    if (kind) m_tokens->SetItemText(at, 0, wxString::FromUTF8(Text(kind)));
    std::string source;
    // For this kind the token's own text is shown instead of a slice of the script.
    if (token.m_kind == kTokDim) {
      source = token.m_text;
    } else {
      // Token starts count from 1 and CharSlice from 0.
      source = CharSlice(m_compiledText, token.m_start - 1, token.m_length);
    }
    m_tokens->SetItemText(at, 1, wxString::FromUTF8(source));
    m_tokens->SetItemText(at, 2, wxString::FromUTF8(m_session->TokenValue(i)));
    // Without measured time both columns stay empty, which also keeps the division away from zero.
    // 250 of 1000 nanoseconds shows as "25.00".
    if (total > 0) {
      const std::int64_t nanos = m_session->TokenNanos(i);
      m_tokens->SetItemText(at, 3, wxString::Format("%lld", static_cast<long long>(nanos)));
      m_tokens->SetItemText(
          at, 4,
          wxString::Format("%.2lf", static_cast<double>(nanos) / static_cast<double>(total) * 100));
    }
  }
  const int pc = m_session->ProgramCounter();
  // The focus is set only when the counter falls on a row, the empty last one included.
  if (pc >= 0 && pc <= count)
    m_tokens->SetItemState(pc, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  m_tokens->Thaw();
}

void CVerificationScriptDlg::ShowResults() {
  // The position "n / count" of the current interview.
  char position[64] = "";
  // Shown from 1, so position 0 of 12 reads "1 / 12"; without interviews the field is blank.
  if (m_session->Count() > 0)
    std::snprintf(position, sizeof position, "%ld / %ld",
                  static_cast<long>(m_session->Position() + 1),
                  static_cast<long>(m_session->Count()));
  SetDlgItemText(IDC_POSITION, position);
  ShowTokens();
  if (!m_failures || !m_summary) return;
  const auto& rows = m_session->Failures();
  std::size_t contexts = 0;
  // Rows can have different numbers of contexts; the longest one decides how many columns are
  // needed.
  for (const SFailureRow& row : rows) contexts = std::max(contexts, row.contexts.size());
  // One column per context; columns once added stay.
  while (m_contextColumns < static_cast<int>(contexts)) {
    // Raised before it is used: the first context column is headed with 1 and inserted at 3 + 1 =
    // 4, right after the message.
    ++m_contextColumns;
    char heading[64];
    // The heading text is a format that must hold exactly one int conversion.
    std::snprintf(heading, sizeof heading, Text(64188).c_str(), m_contextColumns);
    m_failures->InsertColumn(3 + m_contextColumns, wxString::FromUTF8(heading), wxLIST_FORMAT_LEFT,
                             150);
  }
  m_failures->Freeze();
  m_failures->DeleteAllItems();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SFailureRow& row = rows[i];
    const long at =
        m_failures->InsertItem(static_cast<long>(i), wxString::Format("%d", row.position + 1));
    m_failures->SetItemText(at, 1, wxString::Format("%ld", static_cast<long>(row.interview)));
    m_failures->SetItemText(at, 2, wxString::Format("%d", row.line));
    m_failures->SetItemText(at, 3, wxString::FromUTF8(row.message));
    for (std::size_t c = 0; c < row.contexts.size(); ++c)
      m_failures->SetItemText(at, 4 + static_cast<int>(c), wxString::FromUTF8(row.contexts[c]));
    // OnFailureActivated passes this position to Goto.
    m_failures->SetItemData(at, row.position);
  }
  m_failures->Thaw();
  m_summary->Freeze();
  m_summary->DeleteAllItems();
  long i = 0;
  for (const auto& [start, record] : m_session->Asserts()) {
    const long at = m_summary->InsertItem(i++, wxString::Format("%d", record.line));
    m_summary->SetItemText(at, 1, wxString::Format("%d", record.runCount));
    m_summary->SetItemText(at, 2, wxString::Format("%d", record.failedCount));
    m_summary->SetItemText(at, 3, wxString::FromUTF8(record.message));
    // The key in Asserts, which OnSummaryActivated and SortSummary use to find the record again.
    m_summary->SetItemData(at, start);
  }
  // The rows have just been rebuilt in the order of Asserts, so the user's sort is applied again
  // before the list is shown.
  SortSummary();
  m_summary->Thaw();
}

void CVerificationScriptDlg::OnOK() {
  // Closing now would end the dialog under the RunContinue call that is still pumping messages.
  if (m_running) return;
  if (!ConfirmSaveIfModified()) return;
  EndDialog(IDOK);
}

void CVerificationScriptDlg::OnCancel() {
  // During a run, cancelling only asks the session to stop and the window stays open; a second
  // cancel, once the run has ended, closes it.
  if (m_running) return m_session->RequestStop();
  if (!ConfirmSaveIfModified()) return;
  EndDialog(IDCANCEL);
}

}  // namespace nuvratools
