/*
 * Lists the questionnaire's routings flagged as edits and runs the ticked ones over the data. Fill
 * and SortByColumn build the rows from ColumnTexts and store each routing's index as item data,
 * which is how ChosenRoutings gets from a row back to its routing. OnOK narrows the m_edits flags
 * of the shared questionnaire to the chosen routings, lets CMergeSurvey::RunEdits work, then puts
 * the flags back and shows a summary. The dialog stays open after a run.
 */
#include "tools/edits/FastEditsDlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <utility>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "tools/app/ToolsDocument.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/EditTexts.h"
#include "tools/shell/GaugeDlg.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogTemplate;
using ui::CtrlKind;
using Dlg = CFastEditsDlg;

namespace {

CDialogTemplate EditsTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Fast Edits";
  t.cx = 441;
  t.cy = 186;
  t.controls = {{Dlg::IDC_LIST, CtrlKind::ListView, "", 7, 7, 427, 152, 0},
                {Dlg::IDC_SELECT_ALL, CtrlKind::Button, "Sélectionenr tous", 7, 165, 80, 14, 0},
                {IDOK, CtrlKind::Button, "Lancer", 326, 165, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 384, 165, 50, 14, 0}};
  return t;
}

// The routing type is the position in the table, so the order of the entries matters. Type 23
// holds 0 and yields an empty name, as do types below 0 or above 24.
std::string TypeName(int type) {
  static const unsigned names[] = {61602, 61603, 61604, 61605, 61606, 61607, 61608, 61609, 61610,
                                   61715, 61782, 61796, 61806, 61812, 61814, 61838, 63907, 63985,
                                   63986, 64012, 64013, 64070, 64071, 0,     64264};
  if (type < 0 || type >= static_cast<int>(std::size(names)) || names[type] == 0) return {};
  return EditText(names[type]);
}

// A text of the table with one "%g"-style number format per value.
std::string Numbers(unsigned id, double a, double b) {
  // The loaded text is itself the printf format, so a text used here may ask for at most two
  // values, both floating point. Output beyond 255 bytes is cut.
  RegisterToolsStrings();
  const std::string pattern = platform::strings::LoadString(id);
  char text[256];
  std::snprintf(text, sizeof text, pattern.c_str(), a, b);
  return text;
}

std::string Number(const char* pattern, double a) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a);
  return text;
}

// Returns null both for a negative id and for an id the questionnaire does not have; ColumnTexts
// tells the two apart by testing the sign itself.
const CQuestion* QuestionById(const CQuestionnaire& q, std::int32_t id, int* index = nullptr) {
  int at = -1;
  if (id < 0 || !q.FindQuestionById(id, at)) return nullptr;
  if (index) *index = at;
  return &q.GetQuestion(at);
}

// `codes` is a list separated by semicolons. TransformCodeIntoOrder rewrites the parsed list in
// place, and the result is joined with commas: orders 1 and 4 give "1, 4".
std::string ResponseOrders(const CQuestion& q, const std::string& codes) {
  std::vector<std::int32_t> list;
  for (const long c : CStaticTools::FindTokensLong(codes, ';')) list.push_back(static_cast<std::int32_t>(c));
  q.TransformCodeIntoOrder(list);
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + std::to_string(list[i]);
  return out;
}

// The same kind number means different things by source: kind 0 is "<" for a free numeric question
// and "=" for the others. Numeric kinds 17 to 25 read like 0 to 8, and the others' 12 to 16 like 0
// to 4. So numeric kind 19 with a bound of 10 gives "> 10", just as kind 2 does. An unlisted kind
// gives an empty text.
std::string Condition(const CQuestion& source, const CFiltre& f) {
  const int kind = f.m_conditionKind;
  if (source.EstNumeriqueLibre()) {
    switch (kind) {
      case 0: case 17: return Number("< %.16g", f.m_borne1);
      case 1: case 18: return Number("<= %.16g", f.m_borne1);
      case 2: case 19: return Number("> %.16g", f.m_borne1);
      case 3: case 20: return Number(">= %.16g", f.m_borne1);
      case 4: case 21: return Number("= %.16g", f.m_borne1);
      case 5: case 22: return Number("<> %.16g", f.m_borne1);
      case 6: case 23: return Numbers(61670, f.m_borne1, f.m_borne2);
      case 7: case 24: return Numbers(61671, f.m_borne1, f.m_borne2);
      case 8: case 25: return EditText(61672);
      case 9: case 11: return f.m_condition;
      case 10: return EditText(64219);
      case 26: return EditText(64094);
      default: return {};
    }
  }
  switch (kind) {
    case 0: case 12: return "= " + ResponseOrders(source, f.m_modalites);
    case 1: case 13: return "<> " + ResponseOrders(source, f.m_modalites);
    case 2: case 14: return EditText(61653) + ResponseOrders(source, f.m_modalites);
    case 3: case 15: return EditText(61654) + ResponseOrders(source, f.m_modalites);
    case 4: case 16: return EditText(61655) + ResponseOrders(source, f.m_modalites);
    case 5: case 11: return f.m_condition;
    case 10: return EditText(64219);
    case 26: return EditText(64094);
    default: return {};
  }
}

bool HasNoTarget(int type) {
  for (int t : {2, 6, 7, 8, 9, 10, 12, 14, 20, 21, 23, 24})
    if (t == type) return true;
  return false;
}

}  // namespace

CFastEditsDlg::CFastEditsDlg(CToolsData& data, int kind, wxWindow* parent)
    : CDialog(EditsTemplate(), parent), m_data(data), m_questionnaire(data.GetQuestionnaire()), m_kind(kind) {
  // Ticks every row, including types that cannot run; ChosenRoutings sorts those out when the run
  // starts.
  MapCommand(IDC_SELECT_ALL, [this] {
    for (long i = 0; i < m_list->GetItemCount(); ++i) m_list->CheckItem(i, true);
  });
}

// Other types may still appear in the list, but ChosenRoutings unticks them instead of running
// them.
bool CFastEditsDlg::IsRunnable(int type) {
  for (int t : {0, 1, 2, 3, 5, 17, 18, 22, 24})
    if (t == type) return true;
  return false;
}

// The six texts follow the order of the columns inserted in OnInitDialog, so a change to one needs
// the same change to the other.
std::vector<std::string> CFastEditsDlg::ColumnTexts(const CQuestionnaire& q, const CFiltre& f) {
  std::vector<std::string> texts(6);
  const CQuestion* source = QuestionById(q, f.m_codeQuestionDepart);
  // Three cases: a negative id gets text 61462, an id found in the questionnaire gets the
  // question's shortcut, and an id not found gets text 61845. Without a source question the
  // condition column stays empty.
  texts[0] = f.m_codeQuestionDepart < 0 ? EditText(61462) : source ? source->GetShortcut() : EditText(61845);
  if (source) texts[1] = Condition(*source, f);
  const int type = f.GetTypeFiltre();
  texts[2] = TypeName(type);
  if (!HasNoTarget(type)) {
    const CQuestion* target = QuestionById(q, f.m_codeQuestionArrivee);
    texts[3] = f.m_codeQuestionArrivee < 0 ? EditText(61618) : target ? target->GetShortcut() : EditText(61845);
  }
  if (type == 4 || type == 5 || type == 11 || type == 18 || type == 24) texts[4] = f.m_valueIfTrue;
  if (type == 5 || type == 18) texts[5] = f.m_valueIfFalse;
  return texts;
}

bool CFastEditsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list = Item<wxListCtrl>(IDC_LIST);
  if (!m_list) return true;
  m_list->SetWindowStyleFlag(wxLC_REPORT | wxBORDER_SUNKEN);
  m_list->EnableCheckBoxes(true);
  unsigned column = 0;
  for (unsigned id : {61847u, 61619u, 61579u, 61561u, 61848u, 61849u})
    m_list->InsertColumn(column++, wxString::FromUTF8(EditText(id)), wxLIST_FORMAT_LEFT, 100);
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByColumn(e.GetColumn()); });
  m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_SPACE) {
      // Lets the list handle the other keys itself, such as the arrows.
      e.Skip();
      return;
    }
    // Every selected row flips; the list's own toggle of one row is not wanted.
    for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      m_list->CheckItem(i, !m_list->IsItemChecked(i));
  });
  Fill();
  return true;
}

void CFastEditsDlg::Fill() {
  m_list->DeleteAllItems();
  m_rows.clear();
  if (!m_questionnaire) return;
  for (int r = 0; r < m_questionnaire->GetNbreFiltre(); ++r) {
    const CFiltre& f = m_questionnaire->GetFiltre(r);
    // Kind 1 narrows the list to message routings; any other kind shows every edit that is not
    // deleted.
    if (!f.m_edits || f.m_deleted || (m_kind == 1 && f.GetTypeFiltre() != CFiltre::kMessage)) continue;
    const std::vector<std::string> texts = ColumnTexts(*m_questionnaire, f);
    const long row = m_list->InsertItem(m_list->GetItemCount(), wxString::FromUTF8(texts[0]));
    for (int c = 1; c < 6; ++c) m_list->SetItem(row, c, wxString::FromUTF8(texts[static_cast<std::size_t>(c)]));
    // Row numbers change when the list is sorted, so the routing index travels with the row as
    // item data.
    m_list->SetItemData(row, r);
    m_rows.push_back(r);
  }
}

// Columns 0, 2 and 3 can be sorted; a click on another header does nothing. Source and target are
// ordered by the question's position in the questionnaire, not by the shortcut shown.
void CFastEditsDlg::SortByColumn(int column) {
  if (!m_questionnaire || (column != 0 && column != 2 && column != 3)) return;
  const CQuestionnaire& q = *m_questionnaire;
  const auto position = [&](std::int32_t id) {
    int at = -1;
    return id >= 0 && q.FindQuestionById(id, at) ? at : -1;
  };
  const auto key = [&](int routing) -> long long {
    const CFiltre& f = q.GetFiltre(routing);
    // A routing without a source question comes first, then one whose question is not found (-1),
    // then the rest by position 0, 1, 2 and so on.
    if (column == 0) return f.m_codeQuestionDepart < 0 ? LLONG_MIN : position(f.m_codeQuestionDepart);
    if (column == 2) return f.GetTypeFiltre();
    // The types listed here sort by their target. Those without one get 2147483646, which puts
    // them after every real position and just before the remaining types at 2147483647.
    for (int t : {0, 1, 3, 4, 5, 11})
      if (t == f.GetTypeFiltre())
        return f.m_codeQuestionArrivee < 0 ? 2147483646LL : position(f.m_codeQuestionArrivee);
    return 2147483647LL;
  };
  // The ticks exist in the control alone, so they are saved here before DeleteAllItems and set
  // again on the rebuilt rows.
  std::vector<std::pair<int, bool>> rows;  // routing, ticked
  for (long i = 0; i < m_list->GetItemCount(); ++i)
    rows.emplace_back(static_cast<int>(m_list->GetItemData(i)), m_list->IsItemChecked(i));
  // The stable sort keeps the current order among equal keys: sorting by type and then by source
  // leaves each source's routings ordered by type.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return key(a.first) < key(b.first); });
  m_list->DeleteAllItems();
  m_rows.clear();
  for (const auto& [routing, ticked] : rows) {
    const std::vector<std::string> texts = ColumnTexts(q, q.GetFiltre(routing));
    const long row = m_list->InsertItem(m_list->GetItemCount(), wxString::FromUTF8(texts[0]));
    for (int c = 1; c < 6; ++c) m_list->SetItem(row, c, wxString::FromUTF8(texts[static_cast<std::size_t>(c)]));
    m_list->SetItemData(row, routing);
    m_list->CheckItem(row, ticked);
    m_rows.push_back(routing);
  }
}

std::vector<int> CFastEditsDlg::ChosenRoutings() {
  std::vector<int> chosen;
  for (long i = 0; i < m_list->GetItemCount(); ++i) {
    if (!m_list->IsItemChecked(i)) continue;
    const int routing = static_cast<int>(m_list->GetItemData(i));
    const CFiltre& f = m_questionnaire->GetFiltre(routing);
    if (!IsRunnable(f.GetTypeFiltre())) {
      // The tick is removed so that the user can see which rows were left out.
      m_list->CheckItem(i, false);
      continue;
    }
    // A routing from a question the questionnaire no longer has is not run.
    if (f.m_codeQuestionDepart >= 0 && !QuestionById(*m_questionnaire, f.m_codeQuestionDepart)) continue;
    chosen.push_back(routing);
  }
  return chosen;
}

void CFastEditsDlg::OnOK() {
  if (!m_questionnaire) return;
  const std::vector<int> chosen = ChosenRoutings();
  if (chosen.empty()) {
    AfxMessageBox(EditText(61840), MB_OK);
    return;
  }
  // The engine runs the routings flagged as edits: only the chosen ones
  // keep the flag while it runs.
  std::vector<std::pair<int, bool>> flags;
  // Saves the flag of every routing, not just the listed ones. If 1, 3 and 4 are flagged and 3 is
  // chosen, only 3 is flagged during the run, and all three are again afterwards.
  for (int r = 0; r < m_questionnaire->GetNbreFiltre(); ++r) {
    CFiltre& f = *m_questionnaire->GetAdrFiltre(r);
    flags.emplace_back(r, f.m_edits);
    f.m_edits = std::find(chosen.begin(), chosen.end(), r) != chosen.end();
  }
  CMergeSurvey engine;
  CMergeSurvey::SEditRun run;
  bool ok = false;
  const auto started = std::chrono::steady_clock::now();
  {
    CGaugeDlg gauge(GetSafeHwnd());
    gauge.SetText(EditText(61546));
    engine.SetProgress(&gauge);
    ok = engine.RunEdits(m_data, -1, run);
  }
  // Has to come before the returns below: after a failed or cancelled run the narrowed flags would
  // otherwise remain, and Fill would no longer list the routings that were not chosen.
  for (const auto& [r, was] : flags) m_questionnaire->GetAdrFiltre(r)->m_edits = was;
  if (!ok) {
    AfxMessageBox(engine.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A cancelled run ends without a summary, and the list keeps its ticks.
  if (run.cancelled) return;
  std::string summary = m_kind == 1 ? EditText(64091, {std::to_string(run.read), std::to_string(run.errors)})
                                    : EditText(61550, {std::to_string(run.read), std::to_string(run.rewritten),
                                                       std::to_string(run.errors)});
  if (run.read > 0) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Adds the total time and the time per record read: 12 seconds for 48 records gives 12 and
    // 0.25. The test above avoids dividing by zero.
    summary += Numbers(61846, seconds, seconds / run.read);
  }
  for (const std::string& m : engine.Messages()) summary += "\n" + m;
  // The report is opened for kind 1 when it was written and there are errors. If opening it fails,
  // the reason joins the summary and the run still counts as done.
  if (m_kind == 1 && run.reportWritten && run.errors > 0) {
    std::string error;
    if (!platform::files::OpenWithAssociatedProgram(run.reportPath, &error)) summary += "\n" + error;
  }
  AfxMessageBox(summary, MB_OK);
}

}  // namespace nuvratools
