/*
 * Finds codes in the stored answers that their closed question does not know, lists them and lets
 * the user deal with them. OnAnalyse gathers the unknown codes question by question into m_results
 * and adds a row for each, with its index in m_results as item data. The ticked rows then decide
 * what is possible: restoring a deleted response in the questionnaire, or replacing the code in
 * the data by one picked from a popup menu. Handled rows leave the list, but m_results stays as it
 * is until the next analysis, so stored indices and m_menuResult remain valid.
 */
#include "tools/app/AnalyseClosedDlg.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/QuestionPickers.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace fs = std::filesystem;
using platform::jet::Database;
using platform::jet::JetError;
using platform::jet::Recordset;
using platform::jet::Value;

namespace {

// Only the first radio button carries the group flag, so the two buttons form one group and
// m_choice becomes 0 for all questions and 1 for a selection, the value OnAnalyse tests.
platform::ui::CDialogTemplate AnalyseClosedTemplate() {
  using platform::ui::CtrlKind;
  using D = CAnalyseClosedDlg;
  return {D::IDD,
          "Zizuzoz closed responses",
          435,
          303,
          false,
          false,
          {{platform::ui::IDC_STATIC, CtrlKind::GroupBox, "Analyser questions", 7, 7, 200, 40},
           {D::IDC_ALL, CtrlKind::RadioButton, "Toutes", 15, 19, 180, 10, platform::ui::kCtrlGroup},
           {D::IDC_SELECTION, CtrlKind::RadioButton, "Une sélection de questions", 15, 32, 180, 10},
           {D::IDC_ANALYSE, CtrlKind::Button, "Analyser...", 378, 7, 50, 14},
           {D::IDC_LIST, CtrlKind::ListView, "", 7, 54, 421, 220},
           {D::IDC_RESTORE, CtrlKind::Button, "Restorer reponse", 7, 282, 80, 14},
           {D::IDC_ASSIGN, CtrlKind::Button, "Assigne a exisitant", 92, 282, 80, 14},
           {D::IDC_QEX, CtrlKind::Button, "Generer QEX", 177, 282, 60, 14},
           {IDCANCEL, CtrlKind::Button, "Annuler", 378, 282, 50, 14}}};
}

// The pattern has to take exactly one long, as %ld does. The buffer is ample for such a number,
// and snprintf would cut a longer text instead of writing past the end.
std::string Format(const char* pattern, long value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// A database failure as the tools show it.
void ShowDatabaseError(const JetError& e) {
  AfxMessageBox(ToolsText(61545, {e.Source(), e.Description()}), MB_OK);
}

// The question takes an other-specify answer: the engine keys it on the
// semi-open flag, files of other tools on the other-response flag.
bool OffersOther(const CQuestion& q) { return q.m_otherResponseFlag != 0 || q.EstSemiOuverte(); }

// The code an interview stores for a semi-open answer: its id, negative.
std::int32_t SemiOpenAnswerCode(const CSemiOpen& so) {
  // An id of 57 gives -57; an id that is negative already, or 0, stays as it is. KnownCodes and
  // the assign menu both go through here, so a code written by the menu is one the next analysis
  // accepts.
  return so.GetId() > 0 ? -so.GetId() : so.GetId();
}

// The codes a question's data may hold without being unknown.
std::set<std::int32_t> KnownCodes(const CQuestion& q) {
  std::vector<std::int32_t> codes;
  q.DonnerCodeModalites(codes, true);
  std::set<std::int32_t> known(codes.begin(), codes.end());
  // The analyses read a null cell as -2, so without this entry unanswered positions would be
  // reported as unknown codes.
  known.insert(-2);
  // -1 and -3 are known only where the question permits them. OnAssignToExisting offers the same
  // codes under the same conditions, and the two must stay in step.
  if (q.m_allowDK) known.insert(-1);
  if (OffersOther(q)) {
    if (!q.m_suppressGenericOther) known.insert(-3);
    for (int i = 0; i < q.GetSemiOpenCount(); ++i)
      known.insert(SemiOpenAnswerCode(q.GetSemiOpen(i)));
  }
  return known;
}

// The answer positions of a question's fields ("<id>;<k>" / "Q<id>_<k>",
// k from 1) that the table holds, in order.
std::vector<int> Positions(Database& db, const std::string& table, const CQuestion& q,
                           bool server) {
  // Position 0 only serves to build a name: without its last character the common prefix remains,
  // as Q12_0 gives Q12_. The separator stays in the prefix, so the columns of question 123 do not
  // match question 12.
  std::string prefix = server ? CDBStructureVirtual::GetSQLFieldName(q.GetCodeQuestion(), 0)
                              : CDBStructureVirtual::GetQESFieldName(q.GetCodeQuestion(), 0);
  prefix.pop_back();
  std::vector<int> out;
  try {
    // The columns as the connection gives them (a server has no Jet catalogue).
    Recordset rs = db.OpenRecordset("SELECT * FROM " + platform::jet::Bracket(table) + " WHERE 1=0",
                                    platform::jet::dbOpenSnapshot);
    for (int c = 0; c < rs.FieldCount(); ++c) {
      const std::string& name = rs.FieldName(c);
      // Requiring a name longer than the prefix also guarantees that the remainder is not empty
      // when it reaches stoi.
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string rest = name.substr(prefix.size());
      // With digits only, and at most six of them, stoi can neither throw nor overflow: Q12_3
      // gives 3. The cast is needed because isdigit is undefined for negative char values, which
      // accented letters can have.
      if (rest.size() > 6 || !std::all_of(rest.begin(), rest.end(), [](char ch) {
            return std::isdigit(static_cast<unsigned char>(ch));
          }))
        continue;
      if (const int k = std::stoi(rest); k >= 1) out.push_back(k);
    }
  } catch (const JetError&) {
    // A table that cannot be read yields no positions, and AnalyseQuestionTables then skips the
    // question instead of ending the whole analysis.
    out.clear();
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

CAnalyseClosedDlg::CAnalyseClosedDlg(CToolsData& data, wxWindow* parent)
    : CDialog(AnalyseClosedTemplate(), parent), m_data(data) {
  MapCommand(IDC_ANALYSE, [this] { OnAnalyse(); });
  MapCommand(IDC_RESTORE, [this] { OnRestoreResponse(); });
  MapCommand(IDC_ASSIGN, [this] { OnAssignToExisting(); });
  MapCommand(IDC_QEX, [this] { OnGenerateQex(); });
}

// Defined here, where wx/menu.h is included, because destroying m_menu needs wxMenu as a complete
// type.
CAnalyseClosedDlg::~CAnalyseClosedDlg() = default;

void CAnalyseClosedDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  platform::ui::DDX_Radio(dx, IDC_ALL, m_choice);
}

bool CAnalyseClosedDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list = Item<wxListCtrl>(IDC_LIST);
  if (m_list) {
    // The check box shares the first column: it is widened by its width.
    m_list->InsertColumn(0, wxString::FromUTF8(ToolsText(64169)), wxLIST_FORMAT_LEFT, 50 + 24);
    m_list->InsertColumn(1, wxString::FromUTF8(ToolsText(61866)), wxLIST_FORMAT_LEFT, 140);
    m_list->InsertColumn(2, wxString::FromUTF8(ToolsText(64044)), wxLIST_FORMAT_LEFT, 250);
    m_list->InsertColumn(3, wxString::FromUTF8(ToolsText(61466)), wxLIST_FORMAT_LEFT, 85);
    m_list->EnableCheckBoxes(true);
    m_list->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent&) { OnItemChanged(); });
    m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent&) { OnItemChanged(); });
    // A right click on the list does nothing.
    m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [](wxListEvent&) {});
  }
  // Nothing can be ticked before an analysis, so both actions start disabled; OnItemChanged turns
  // them on.
  EnableItem(IDC_RESTORE, false);
  EnableItem(IDC_ASSIGN, false);
  // Choices from the assign menu arrive here as menu events. Ids from kFirstAssignCommand up to
  // 65535 are taken as such choices, and others are skipped so that further handlers can see them.
  if (wxWindow* w = GetSafeHwnd())
    w->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
      if (e.GetId() >= kFirstAssignCommand && e.GetId() <= 65535)
        OnAssignCode(e.GetId());
      else
        e.Skip();
    });
  return true;
}

// Turns a cell into a whole number. Null and the types not listed give dflt, and reals are cut
// toward zero, so 12.9 becomes 12 and -12.9 becomes -12.
std::int32_t CAnalyseClosedDlg::VariantToLong(const Value& value, std::int32_t dflt) {
  using platform::jet::VarType;
  switch (value.Type()) {
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1:
    case VarType::Bool:
      return static_cast<std::int32_t>(value.RawInt());
    case VarType::R4:
    case VarType::R8: {
      const double d = std::trunc(value.RawReal());
      // The range test is negated so that a NaN, for which both comparisons are false, takes the
      // default as well. It has to precede the cast, because converting a double outside the
      // integer's range is undefined.
      if (!(d >= -2147483648.0 && d <= 2147483647.0)) return dflt;
      return static_cast<std::int32_t>(d);
    }
    case VarType::Text:
      return static_cast<std::int32_t>(CStaticTools::ToLong(value.RawText()));
    default:
      return dflt;
  }
}

// A question that is no longer found gives an empty cell in column 1, so the row can still be
// shown.
std::string CAnalyseClosedDlg::CellText(const CUnknownCode& r, int column) const {
  switch (column) {
    case 0:
      return Format("%ld", static_cast<long>(r.m_code));
    case 1: {
      const CQuestion* q = nullptr;
      const CQuestionnaire* questionnaire = m_data.GetQuestionnaire();
      return questionnaire && questionnaire->FindQuestionById(r.m_questionId, q) ? q->GetShortcut()
                                                                                 : std::string();
    }
    case 2:
      return r.m_caption;
    default:
      return Format("%ld", static_cast<long>(r.m_occurrences));
  }
}

// m_menuResult points at an entry owned by m_results, so it has to be dropped together with them;
// a later menu command would otherwise use a destroyed object.
void CAnalyseClosedDlg::ClearResults() {
  if (m_list) m_list->DeleteAllItems();
  m_results.clear();
  m_menuResult = nullptr;
  m_menuRow = -1;
}

// Fills m_deleted, keyed by response id, for ClassifyCode to look up. If the store does not open,
// m_deletedLoaded stays unset and the next analysis tries again.
bool CAnalyseClosedDlg::LoadDeletedResponses() {
  CDBStructureAdo store(CDBStructureAdo::GetQesConnectionString(m_data.GetSurveyPath()));
  if (!store.Open(true)) {
    AfxMessageBox(store.GetLastError(), MB_OK);
    return false;
  }
  try {
    Database* db = store.GetConnection();
    if (!db) {
      AfxMessageBox(store.GetLastError(), MB_OK);
      return false;
    }
    Recordset rs = db->OpenRecordset(
        "SELECT [CodeModalite],[CodeQuestion],[LibelleModalite] FROM [Modalite] WHERE "
        "[EstSupprime]=True",
        platform::jet::dbOpenSnapshot);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      CDeletedResponse d;
      d.m_responseId = CDBStructureAdo::GetFieldValueAsLong(rs.GetField("CodeModalite"));
      d.m_questionId = CDBStructureAdo::GetFieldValueAsLong(rs.GetField("CodeQuestion"));
      d.m_caption = rs.GetText("LibelleModalite");
      m_deleted[d.m_responseId] = d;
    }
  } catch (const JetError& e) {
    ShowDatabaseError(e);
  }
  // A reading that broke off is not tried again.
  m_deletedLoaded = true;
  return true;
}

// Sets m_kind and m_caption from the code and question id already in r. Kind 1 is a deleted
// response of the question or of one of its parents, 2 a deleted response of some other question,
// 0 a response that a question still has, and 3 a code found nowhere. Deleted responses are looked
// up first, and only kind 1 can be restored.
void CAnalyseClosedDlg::ClassifyCode(CUnknownCode& r) const {
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  if (const auto d = m_deleted.find(r.m_code); d != m_deleted.end()) {
    std::int32_t id = r.m_questionId;
    // A sub-question's data may hold its parent's responses.
    std::set<std::int32_t> seen;
    // Climbs from the question to its parents until it reaches the owner of the deleted response.
    // If the code stood in question 30, whose parent 20 lost the response, id goes from 30 to 20,
    // the loop ends and kind 1 follows.
    while (id != d->second.m_questionId) {
      const CQuestion* question = nullptr;
      // insert reports false for an id visited before, which ends the climb if the parent links
      // form a circle.
      if (seen.insert(id).second && q.FindQuestionById(id, question) &&
          question->m_parentFlag != 0) {
        id = question->m_parentQuestionId;
        continue;
      }
      const CQuestion* holder = nullptr;
      const std::string shortcut = q.FindQuestionById(d->second.m_questionId, holder)
                                       ? holder->GetShortcut()
                                       : ToolsText(61845);
      r.m_kind = 2;
      r.m_caption = ToolsText(64209, {shortcut, d->second.m_caption});
      return;
    }
    r.m_kind = 1;
    r.m_caption = ToolsText(64207, {d->second.m_caption});
    return;
  }
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& other = q.GetQuestion(i);
    if (!other.EstAModalite()) continue;
    const CModalite* response = nullptr;
    if (other.FindModaliteById(r.m_code, response)) {
      r.m_kind = 0;
      r.m_caption = ToolsText(
          64208, {other.GetShortcut(), response->GetShortCaption(m_data.GetCurrentLanguage())});
      return;
    }
  }
  r.m_kind = 3;
  r.m_caption = ToolsText(61845);
}

// Scans a question whose answers stand in one column per position. New entries go to m_results,
// which owns them, and to found as plain pointers for the caller to show.
void CAnalyseClosedDlg::AnalyseQuestionTables(const CQuestion& question, Database& db,
                                              std::vector<CUnknownCode*>& found) {
  const bool server = m_data.GetSourceType() == CToolsData::database;
  if (question.m_responseTable <= 0) return;
  const std::string table =
      server ? CDBStructureAdo::GetTableName(m_data.GetSurveyId(), question.m_responseTable)
             : CDBStructureVirtual::GetQESResponseTableName(question.m_responseTable);
  const std::vector<int> positions = Positions(db, table, question, server);
  if (positions.empty()) return;
  std::vector<std::string> names;
  std::string fields;
  for (int k : positions) {
    // names and fields grow together, so column i of the recordset is names[i] in the loop below.
    names.push_back(server ? CDBStructureVirtual::GetSQLFieldName(question.GetCodeQuestion(), k)
                           : CDBStructureVirtual::GetQESFieldName(question.GetCodeQuestion(), k));
    fields += (fields.empty() ? "" : ",") + platform::jet::Bracket(names.back());
  }
  const std::set<std::int32_t> known = KnownCodes(question);
  std::map<std::int32_t, std::unique_ptr<CUnknownCode>> met;
  Recordset rs = db.OpenRecordset("SELECT " + fields + " FROM " + platform::jet::Bracket(table),
                                  platform::jet::dbOpenForwardOnly);
  for (; !rs.IsEOF(); rs.MoveNext()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::int32_t code = VariantToLong(rs.GetField(static_cast<int>(i)), -2);
      if (known.count(code)) continue;
      // operator[] creates an empty pointer for a code not met before, so the costly
      // classification runs once per distinct code of the question and not once per cell.
      auto& r = met[code];
      if (!r) {
        r = std::make_unique<CUnknownCode>();
        r->m_code = code;
        r->m_questionId = question.GetCodeQuestion();
        ClassifyCode(*r);
      } else {
        ++r->m_occurrences;
      }
      // Notes where the code stood; OnAssignCode later updates just these tables and columns.
      r->m_locations.emplace(table, names[i]);
    }
  }
  // The map hands the codes over in ascending order. Moving a unique_ptr leaves its object in
  // place, so the pointer put into found stays valid even when m_results grows.
  for (auto& [code, r] : met) {
    found.push_back(r.get());
    m_results.push_back(std::move(r));
  }
}

// Counterpart of AnalyseQuestionTables for the single data table, where a condition on the
// question field replaces the choice of columns. It notes no locations, because OnAssignCode finds
// the rows again by code and question.
void CAnalyseClosedDlg::AnalyseQuestionSingle(const CQuestion& question, Database& db,
                                              std::vector<CUnknownCode*>& found) {
  const std::string sql =
      "SELECT " + platform::jet::Bracket(CDBStructureSingle::GetClosedDataFieldName()) + " FROM " +
      platform::jet::Bracket(CDBStructureSingle::GetDataTableName(m_data.GetSurveyId())) +
      " Where (" + platform::jet::Bracket(CDBStructureSingle::GetQuestionFieldName()) + " = " +
      std::to_string(question.GetCodeQuestion()) + ")";
  const std::set<std::int32_t> known = KnownCodes(question);
  std::map<std::int32_t, std::unique_ptr<CUnknownCode>> met;
  Recordset rs = db.OpenRecordset(sql, platform::jet::dbOpenForwardOnly);
  for (; !rs.IsEOF(); rs.MoveNext()) {
    const std::int32_t code = VariantToLong(rs.GetField(0), -2);
    if (known.count(code)) continue;
    auto& r = met[code];
    if (!r) {
      r = std::make_unique<CUnknownCode>();
      r->m_code = code;
      r->m_questionId = question.GetCodeQuestion();
      ClassifyCode(*r);
    } else {
      ++r->m_occurrences;
    }
  }
  for (auto& [code, r] : met) {
    found.push_back(r.get());
    m_results.push_back(std::move(r));
  }
}

// Opens the store that matches the survey's source and points db at the connection for the
// statements. That connection belongs either to the returned store or to own, so the caller must
// keep both alive while using db. Null means that the user has already been told why. A JetError
// is not caught here, so callers run this inside their own try block.
std::unique_ptr<CDBStructureVirtual> CAnalyseClosedDlg::OpenStructure(
    bool readOnly, Database*& db, std::unique_ptr<Database>& own) {
  db = nullptr;
  const int kind = m_data.GetSourceType();
  std::unique_ptr<CDBStructureVirtual> store;
  if (kind == CToolsData::questionnaireFile) {
    store = std::make_unique<CDBStructureAdo>(
        CDBStructureAdo::GetQesConnectionString(m_data.GetSurveyPath()));
  } else if (kind == CToolsData::database || kind == CToolsData::single) {
    std::string why;
    store = m_data.CreateStructure(&why);
    if (!store) {
      AfxMessageBox(why, MB_OK);
      return nullptr;
    }
  } else {
    // An inverted folder and web interviews have no tables to read codes from.
    AfxMessageBox(ToolsText(61860), MB_OK);
    return nullptr;
  }
  if (!store->Open(readOnly)) {
    AfxMessageBox(store->GetLastError(), MB_OK);
    return nullptr;
  }
  if (auto* ado = dynamic_cast<CDBStructureAdo*>(store.get())) {
    db = ado->GetConnection();
    if (!db) {
      AfxMessageBox(store->GetLastError(), MB_OK);
      return nullptr;
    }
  } else {
    // The single-table store keeps its connection: the statements get their own.
    own = std::make_unique<Database>(Database::OpenConnection(m_data.GetConnection(), readOnly));
    db = own.get();
  }
  return store;
}

void CAnalyseClosedDlg::OnAnalyse() {
  UpdateData(true);
  ClearResults();
  if (!m_deletedLoaded) LoadDeletedResponses();
  CQuestionnaire& q = *m_data.GetQuestionnaire();
  std::vector<int> questions;
  if (m_choice == 1) {
    CSelQuestionsDlg picker(m_data, GetSafeHwnd());
    if (picker.DoModal() != IDOK) {
      // ClearResults has already emptied the list by now, so cancelling the picker must still
      // disable the buttons.
      OnItemChanged();
      return;
    }
    for (int i : picker.m_chosen)
      if (i >= 0 && i < q.GetNbreQuestion() && q.GetQuestion(i).EstAModalite()) questions.push_back(i);
  } else {
    for (int i = 0; i < q.GetNbreQuestion(); ++i)
      if (q.GetQuestion(i).EstAModalite()) questions.push_back(i);
  }
  Database* db = nullptr;
  std::unique_ptr<Database> own;
  std::unique_ptr<CDBStructureVirtual> store;
  try {
    store = OpenStructure(true, db, own);
    if (!store) return;
    const bool single = m_data.GetSourceType() == CToolsData::single;
    for (int index : questions) {
      std::vector<CUnknownCode*> found;
      if (single)
        AnalyseQuestionSingle(q.GetQuestion(index), *db, found);
      else
        AnalyseQuestionTables(q.GetQuestion(index), *db, found);
      for (CUnknownCode* r : found) {
        // The row keeps its position in m_results, not its row number: deleting a row shifts the
        // numbers of those below it, while m_results keeps its order.
        const auto at =
            std::find_if(m_results.begin(), m_results.end(), [r](auto& p) { return p.get() == r; });
        const long row = m_list ? m_list->GetItemCount() : 0;
        if (!m_list) continue;
        m_list->InsertItem(row, wxString::FromUTF8(CellText(*r, 0)));
        for (int c = 1; c < 4; ++c) m_list->SetItem(row, c, wxString::FromUTF8(CellText(*r, c)));
        m_list->SetItemData(row, static_cast<long>(at - m_results.begin()));
      }
    }
  } catch (const JetError& e) {
    ShowDatabaseError(e);
    return;
  }
  if (m_results.empty()) AfxMessageBox(ToolsText(61471), MB_OK);
  OnItemChanged();
}

std::vector<long> CAnalyseClosedDlg::TickedRows() const {
  std::vector<long> rows;
  if (!m_list) return rows;
  for (long i = 0; i < m_list->GetItemCount(); ++i)
    if (m_list->IsItemChecked(i)) rows.push_back(i);
  return rows;
}

// Needs m_list to exist. It goes through the item data, so it finds the right entry after rows
// above have been deleted; an index past the end gives null.
CUnknownCode* CAnalyseClosedDlg::ResultOfRow(long row) const {
  const auto index = static_cast<std::size_t>(m_list->GetItemData(row));
  return index < m_results.size() ? m_results[index].get() : nullptr;
}

// Restoring needs at least one ticked row and kind 1 on all of them. Assigning needs exactly one,
// because the menu offers the codes of a single question.
void CAnalyseClosedDlg::OnItemChanged() {
  if (!m_list) return;
  const std::vector<long> ticked = TickedRows();
  bool allDeleted = !ticked.empty();
  for (long row : ticked) {
    const CUnknownCode* r = ResultOfRow(row);
    if (!r || r->m_kind != 1) allDeleted = false;
  }
  EnableItem(IDC_RESTORE, allDeleted);
  EnableItem(IDC_ASSIGN, ticked.size() == 1);
}

void CAnalyseClosedDlg::OnRestoreResponse() {
  const std::vector<long> rows = TickedRows();
  // The whole selection is tested before the store is opened, so a mixed one changes nothing.
  for (long row : rows) {
    const CUnknownCode* r = ResultOfRow(row);
    if (!r || r->m_kind != 1) return;
  }
  if (rows.empty()) return;
  // The responses live in the questionnaire file whatever holds the interviews.
  CDBStructureAdo store(CDBStructureAdo::GetQesConnectionString(m_data.GetSurveyPath()));
  if (!store.Open(false)) {
    AfxMessageBox(store.GetLastError(), MB_OK);
    return;
  }
  try {
    Database* db = store.GetConnection();
    if (!db) {
      AfxMessageBox(store.GetLastError(), MB_OK);
      return;
    }
    // Goes from the bottom up because DeleteItem moves the rows below it up by one. With rows 1
    // and 3 ticked, removing 1 first would turn 3 into 2, and the next step would remove the wrong
    // row.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      const CUnknownCode* r = ResultOfRow(*it);
      Recordset rs = db->OpenRecordset(
          "SELECT Count(CodeModalite) FROM [Modalite] WHERE ([EstSupprime]=False And "
          "CodeQuestion=" +
              std::to_string(r->m_questionId) + ")",
          platform::jet::dbOpenSnapshot);
      if (rs.IsEOF()) {
        OnItemChanged();
        return;
      }
      // With 4 undeleted responses counted, the order becomes 5. The count is read afresh for each
      // row, so a second response restored to the same question gets 6 and not 5 again.
      const long order = VariantToLong(rs.GetField(0), 0) + 1;
      db->Execute("UPDATE [Modalite] SET EstSupprime=False,OrdreModalite=" + std::to_string(order) +
                  " WHERE CodeModalite=" + std::to_string(r->m_code));
      m_list->DeleteItem(*it);
    }
  } catch (const JetError& e) {
    ShowDatabaseError(e);
    OnItemChanged();  // rows may have left the list before the failure
    return;
  }
  CQuestionnaire& q = *m_data.GetQuestionnaire();
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  // Loads the questionnaire again so that the copy in memory follows the change just written. A
  // read that fails with an error code above 8 is accepted like a success, the rule OnGenerateQex
  // applies too.
  if (q.Read(m_data.GetSurveyPath(), true, true, true, true, false, 1, kToolsLanguage, true) ||
      q.GetLastErrorCode() > 8) {
    q.PreparerSaisie();
    m_menuResult = nullptr;
    const int kind = m_data.GetSourceType();
    if (kind == CToolsData::questionnaireFile)
      AfxMessageBox(ToolsText(64042), MB_OK);
    else if (kind == CToolsData::database || kind == CToolsData::single)
      AfxMessageBox(ToolsText(64211), MB_OK);
  } else {
    AfxMessageBox(q.GetLastError(), MB_OK);
  }
  OnItemChanged();
}

void CAnalyseClosedDlg::OnAssignToExisting() {
  m_menuRow = -1;
  const std::vector<long> rows = TickedRows();
  if (rows.empty()) return;
  CUnknownCode* r = ResultOfRow(rows.front());
  CQuestion* question = nullptr;
  if (!r || !m_data.GetQuestionnaire()->FindQuestionById(r->m_questionId, question)) return;
  m_menu = std::make_unique<wxMenu>();
  m_menuCodes.clear();
  const std::uint32_t language = m_data.GetCurrentLanguage();
  // The command id encodes the position: the third entry gets kFirstAssignCommand + 2, and its
  // code is m_menuCodes[2]. Menu and vector must therefore grow in step, which adding entries only
  // through this lambda ensures.
  auto add = [&](const std::string& caption, std::int32_t code) {
    m_menu->Append(kFirstAssignCommand + static_cast<int>(m_menuCodes.size()),
                   wxString::FromUTF8(caption));
    m_menuCodes.push_back(code);
  };
  std::vector<CModalite*> responses;
  question->GetAdrModalities(responses, true);
  for (const CModalite* m : responses) add(m->GetShortCaption(language), m->GetCode());
  if (OffersOther(*question) && !question->m_suppressGenericOther) add(ToolsText(61487), -3);
  if (OffersOther(*question))
    for (int i = 0; i < question->GetSemiOpenCount(); ++i)
      add(question->GetSemiOpen(i).GetShortCaption(language),
          SemiOpenAnswerCode(question->GetSemiOpen(i)));
  if (question->m_allowDK) add(ToolsText(61488), -1);
  // Set before the menu opens, because the chosen command can be handled before PopupMenu returns.
  m_menuResult = r;
  m_menuRow = rows.front();
  if (wxWindow* w = GetSafeHwnd()) w->PopupMenu(m_menu.get());
}

// Replaces the unknown code in the stored interviews by the chosen one. Without a remembered
// result there is nothing to replace, and an id past the last menu entry is ignored, since the
// event handler lets the whole range up to 65535 through.
void CAnalyseClosedDlg::OnAssignCode(int command) {
  if (!m_menuResult) return;
  const auto at = static_cast<std::size_t>(command - kFirstAssignCommand);
  if (at >= m_menuCodes.size()) return;
  const std::int32_t code = m_menuCodes[at];
  Database* db = nullptr;
  std::unique_ptr<Database> own;
  std::unique_ptr<CDBStructureVirtual> store;
  try {
    store = OpenStructure(false, db, own);
    if (!store) return;
    const CUnknownCode& r = *m_menuResult;
    if (m_data.GetSourceType() == CToolsData::single) {
      const std::string column =
          platform::jet::Bracket(CDBStructureSingle::GetClosedDataFieldName());
      // The condition on the question is essential: all questions share this table, and the same
      // number may be a valid code in another one.
      db->Execute(
          "UPDATE " +
          platform::jet::Bracket(CDBStructureSingle::GetDataTableName(m_data.GetSurveyId())) +
          " Set " + column + "=" + std::to_string(code) + " WHERE (" + column + "=" +
          std::to_string(r.m_code) + " AND " +
          platform::jet::Bracket(CDBStructureSingle::GetQuestionFieldName()) + "=" +
          std::to_string(r.m_questionId) + ")");
    } else {
      // One transaction: every field of the code changes, or none.
      db->BeginTrans();
      try {
        // One code can stand in several columns, for instance at positions 1 and 3 of the same
        // question. Cells that hold other codes are left alone by the condition on the old value.
        for (const auto& [table, field] : r.m_locations)
          db->Execute("UPDATE " + platform::jet::Bracket(table) + " Set " +
                      platform::jet::Bracket(field) + "=" + std::to_string(code) + " WHERE " +
                      platform::jet::Bracket(field) + "=" + std::to_string(r.m_code));
        db->CommitTrans();
      } catch (...) {
        db->Rollback();
        // Passed on after the rollback so that the outer handler can report a database error; the
        // row then stays in the list and can be tried again.
        throw;
      }
    }
  } catch (const JetError& e) {
    ShowDatabaseError(e);
    OnItemChanged();  // rows may have left the list before the failure
    return;
  }
  // The row goes only once the data has been changed, and its number is checked against the list
  // as it is now.
  if (m_list && m_menuRow >= 0 && m_menuRow < m_list->GetItemCount()) m_list->DeleteItem(m_menuRow);
  m_menuResult = nullptr;
  m_menuRow = -1;
  AfxMessageBox(ToolsText(64042), MB_OK);
  OnItemChanged();
}

void CAnalyseClosedDlg::OnGenerateQex() {
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.filter = ToolsText(64212);
  request.defaultExtension = "txt";
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(request, paths) || paths.empty()) return;
  const std::string path = paths.front();
  // A questionnaire of its own is read for the export, because the media paths are rewritten below
  // and the one open in the tools must keep its full paths.
  CQuestionnaire q;
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  if (!q.Read(m_data.GetSurveyPath(), true, true, true, true, true, 1, kToolsLanguage, true) &&
      q.GetLastErrorCode() <= 8) {
    AfxMessageBox(q.GetLastError(), MB_OK);
    return;
  }
  const fs::path target = fs::path(path).parent_path();
  // The media files go beside the exchange file, which then names them bare.
  for (int i = 0; i < q.GetResourceCount(); ++i) {
    CMediaResource* resource = q.GetAdrResource(i);
    if (!resource || resource->m_hidden || resource->GetPath().empty()) continue;
    const fs::path own(resource->GetPath());
    // A medium already in the target folder needs no copy; source and destination would be the
    // same.
    if (own.parent_path() == target) continue;
    std::error_code ec;
    fs::copy_file(own, target / own.filename(), fs::copy_options::overwrite_existing, ec);
    resource->SetPath(own.filename().string());
  }
  if (!q.SaveToExchangeFormat(path, "")) AfxMessageBox(q.GetLastError(), MB_OK);
}

}  // namespace nuvratools
