/*
 * Lays the questions of a questionnaire out as columns of a fixed-width record and stores, checks
 * and lists that layout. Loading reads start, length, binary flag and spacing from the survey
 * database or an XML file into a map keyed by question code, and BuildFromStored joins that map to
 * the questionnaire to rebuild the columns. Generate instead assigns new consecutive positions to
 * the columns already built, so it has to follow a load. Positions count from 1, and occurrence
 * numbers are zero-based with the innermost loop varying fastest; the caption, suffix and key
 * methods depend on that same order.
 */
#include "tools/datamap/DataMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuvcmn/Markup.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/XMLTool.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "tools/datamap/TextFile.h"
#include "tools/datastore/ToolsData.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

namespace {

namespace jet = platform::jet;

// Loop size: a counter loop's maximum, else its number of codes (1 without).
std::int32_t LoopSize(const CQuestion& loop) {
  if (loop.GetTypeQuestion() == nuv::kLoopCounter) return loop.GetNbMaxReponse();
  std::vector<std::int32_t> codes;
  loop.DonnerCodeModalites(codes, true);
  return codes.empty() ? 1 : static_cast<std::int32_t>(codes.size());
}

bool IsClosedItem(const CQuestion& q) { return q.EstAModalite(); }

}  // namespace

CDataMapOption CDataMapOption::FromSettings() {
  CDataMapOption o;
  // Assigns just the SDataMapOption part; anything CDataMapOption adds keeps its default.
  static_cast<SDataMapOption&>(o) = CIniFile().GetDataMapOption();
  return o;
}

// The order is the question's own codes, then "other", then "no answer". BuildFromStored counts
// the same entries in responseCount and ExportListing appends its captions in the same order, so
// the three have to change together.
std::vector<std::int32_t> ClosedCodeList(const CQuestion& question) {
  std::vector<std::int32_t> codes;
  question.DonnerCodeModalites(codes, true);
  if (question.EstQuestion() && question.m_semiOpen) codes.push_back(nuv::kCodeOtherSpecify);
  if (question.EstQuestion() && question.m_allowDK) codes.push_back(nuv::kCodeNoAnswer);
  return codes;
}

// Iteration and preliminary loops can take as many answers as they have items: a maximum of 1 with
// five codes gives 5. The result is at least 1, so callers may divide by it.
std::int32_t MaxAnswersOf(const CQuestion& question) {
  const std::int32_t most = std::max<std::int32_t>(1, question.GetNbMaxReponse());
  if (!question.EstBoucle() ||
      (question.GetTypeQuestion() != nuv::kLoopIteration && question.GetTypeQuestion() != nuv::kLoopPreliminary))
    return most;
  std::vector<std::int32_t> codes;
  question.DonnerCodeModalites(codes, true);
  return std::max<std::int32_t>(most, static_cast<std::int32_t>(codes.size()));
}

// Returns questionnaire order without duplicates: {7, 3, 7} with question 7 inside loop 5 gives
// {3, 5, 7}. Positions outside the questionnaire are dropped.
std::vector<int> WithEnclosingLoops(const CQuestionnaire& questionnaire, const std::vector<int>& positions) {
  std::vector<bool> keep(static_cast<std::size_t>(questionnaire.GetNbreQuestion()), false);
  for (int p : positions) {
    if (p < 0 || p >= questionnaire.GetNbreQuestion()) continue;
    keep[static_cast<std::size_t>(p)] = true;
    CListe loops;
    if (questionnaire.IsQuestionInLoop(p, loops))
      for (int l : loops)
        if (l >= 0 && l < questionnaire.GetNbreQuestion()) keep[static_cast<std::size_t>(l)] = true;
  }
  std::vector<int> out;
  for (std::size_t i = 0; i < keep.size(); ++i)
    if (keep[i]) out.push_back(static_cast<int>(i));
  return out;
}

// Compares values rather than texts, so two codes written differently but equal as numbers count
// as duplicates. A question without codes gives true.
bool HasUniqueNumericEntryCodes(const CQuestion& question) {
  std::vector<std::string> codes;
  question.GetStandardEntryCodes(codes);
  std::vector<long> values;
  for (const std::string& c : codes) {
    long v = 0;
    if (!CStaticTools::EstLong(c, v)) return false;
    if (std::find(values.begin(), values.end(), v) != values.end()) return false;
    values.push_back(v);
  }
  return true;
}

// Maps an entry code to its position in the code list. A later code replaces an earlier one that
// has the same key.
void BuildEntryCodeTable(const CQuestion& question, std::map<std::string, int>& table) {
  table.clear();
  std::vector<std::string> codes;
  int width = 0;
  const bool numeric = question.GetExportEntryCodes(codes, width, "0", "", true);
  // The common width is the texts' own ("01" is two wide).
  for (const std::string& c : codes) width = std::max(width, static_cast<int>(c.size()));
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (numeric) {
      long v = 0;
      CStaticTools::EstLong(codes[i], v);
      char buf[48];
      std::snprintf(buf, sizeof buf, "%0*ld", width, v);
      table[buf] = static_cast<int>(i);
      // Numeric codes are entered both padded and plain: with width 2, the value 1 is found as
      // "01" and as "1".
      table[std::to_string(v)] = static_cast<int>(i);
    } else {
      table[codes[i]] = static_cast<int>(i);
    }
  }
}

CDataMap::CDataMap(CQuestionnaire* questionnaire, std::string surveyPath, std::int32_t exchangeFile)
    : m_questionnaire(questionnaire), m_surveyPath(std::move(surveyPath)), m_exchangeFile(exchangeFile) {}

CDataMap::~CDataMap() = default;

// The text is recorded even when it is not shown, so a silent caller can still get the reason from
// m_lastError.
void CDataMap::Message(const std::string& text, bool show) {
  m_lastError = text;
  if (show && m_prompter) m_prompter->Show(text);
}

CDataMapCol& CDataMap::GetColumn(int index) {
  if (index < 0 || index >= GetColumnCount()) throw std::out_of_range("CDataMap::GetColumn");
  return *m_columns[static_cast<std::size_t>(index)];
}

const CDataMapCol& CDataMap::GetColumn(int index) const {
  if (index < 0 || index >= GetColumnCount()) throw std::out_of_range("CDataMap::GetColumn");
  return *m_columns[static_cast<std::size_t>(index)];
}

void CDataMap::AddColumn(std::unique_ptr<CDataMapCol> column) {
  // The index is taken before the push, when the count equals the new column's place. emplace
  // keeps the first column when two questions share a code.
  if (column->question) m_byId.emplace(column->question->GetCodeQuestion(), GetColumnCount());
  m_columns.push_back(std::move(column));
}

bool CDataMap::HasFlaggedColumn() const {
  for (const auto& c : m_columns)
    if (c->exported) return true;
  return false;
}

// Returns whether the column is exported, not whether it exists: an unexported column gives false
// but still sets the pointer, and an unknown question leaves it null.
bool CDataMap::FindColumn(const CQuestion& question, const CDataMapCol*& column) const {
  column = nullptr;
  auto it = m_byId.find(question.GetCodeQuestion());
  if (it == m_byId.end()) return false;
  column = m_columns[static_cast<std::size_t>(it->second)].get();
  return column->exported;
}

// The last position used, not the sum of the lengths, so gaps count: a column starting at 11 with
// a span of 4 ends at 14. Without exported columns it is 0.
std::int64_t CDataMap::GetRecordLength() const {
  std::int64_t length = 0;
  for (const auto& c : m_columns)
    if (c->exported) length = std::max(length, c->start + c->Span() - 1);
  return length;
}

// owners is indexed by position, with slot 0 unused, and holds the column index plus 1, or 0 for a
// free position. Where columns overlap, the first one keeps the position; Validate is the method
// that reports the overlap.
void CDataMap::GetPositionOwners(std::int64_t& length, std::vector<int>& owners) const {
  length = GetRecordLength();
  owners.clear();
  if (length <= 0) return;
  owners.assign(static_cast<std::size_t>(length) + 1, 0);
  for (int i = 0; i < GetColumnCount(); ++i) {
    const CDataMapCol& c = *m_columns[static_cast<std::size_t>(i)];
    if (!c.exported || c.start < 1) continue;
    for (std::int64_t p = c.start; p < c.start + c.Span() && p <= length; ++p)
      if (owners[static_cast<std::size_t>(p)] == 0) owners[static_cast<std::size_t>(p)] = i + 1;
  }
}

// Returns 0 when the question is not numeric or lacks a bound, which callers take as no
// requirement. Both bounds are measured because the minimum can be the wider one: -100 to 5
// without decimals needs 4.
std::int32_t CDataMap::NumericWidthNeeded(const CQuestion& q) {
  if (!q.EstNumeriqueLibre() || q.m_minimum == nuv::kNotSet || q.m_maximum == nuv::kNotSet)
    return 0;
  const int decimals = std::clamp<int>(q.m_length, 0, 15);
  auto width = [&](double v) {
    // The bound's own digits (a bound may carry more decimals than the
    // question) and the bound written with the question's decimals.
    const std::size_t full = NumberText(v, false, decimals, 0, true).size();
    // Large enough for the longest double: a sign, 309 digits, the point and 15 decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return std::max(full, std::string(buf).size());
  };
  return static_cast<std::int32_t>(std::max(width(q.m_minimum), width(q.m_maximum)));
}

// Stops at the first problem and puts the column concerned in index, or -1 when there is none. For
// an overlap that is the later of the two columns; the message names both.
bool CDataMap::Validate(int& index, bool silent) {
  index = -1;
  const std::int64_t length = GetRecordLength();
  // Sized from the furthest end of the exported columns, so the positions visited below stay
  // inside it once the start is known to be at least 1.
  std::vector<int> owners(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)) + 1, 0);
  for (int i = 0; i < GetColumnCount(); ++i) {
    const CDataMapCol& c = *m_columns[static_cast<std::size_t>(i)];
    if (!c.exported) continue;
    // Has to come before the position loop, where a start below 1 would index in front of owners.
    if (c.start < 1) {
      index = i;
      Message("Position de démarrage doit être positive", !silent);
      return false;
    }
    for (std::int64_t p = c.start; p < c.start + c.Span(); ++p) {
      int& owner = owners[static_cast<std::size_t>(p)];
      if (owner != 0) {
        index = i;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(p));
        Message("Position " + std::string(buf) + " utilisée par les questions '" +
                    m_columns[static_cast<std::size_t>(owner - 1)]->question->GetShortcut() + "' et '" +
                    c.question->GetShortcut() + "'",
                !silent);
        return false;
      }
      owner = i + 1;
    }
    // A numeric column too narrow for the values its question allows.
    if (c.question && !c.binary && c.question->EstNumeriqueLibre() && !c.question->EstAModalite()) {
      const std::int32_t needed = NumericWidthNeeded(*c.question);
      if (needed > c.length) {
        index = i;
        Message("La question '" + c.question->GetShortcut() + "' a " + std::to_string(c.length) +
                    " position(s) alors que ses valeurs en demandent " + std::to_string(needed),
                !silent);
        return false;
      }
    }
  }
  return true;
}

// ---- Building the columns ----

bool CDataMap::LoadDefinition() {
  std::map<std::int32_t, CDataMapCol> stored;
  if (IsDatabaseStored()) {
    // Reading can fail halfway, so the partial map is dropped. The columns are still built, and
    // the reason stays in m_lastError if one was recorded.
    if (!ReadColumnsDefinition(stored, true)) stored.clear();
  } else if (!ReadXmlDefinition(XmlPath(), stored, true)) {
    stored.clear();
  }
  return BuildFromStored(stored);
}

// Takes its entries out of stored as they are matched, so what remains afterwards has no column.
// The new columns point at the questionnaire's own question objects, which must stay in place as
// long as the columns are used.
bool CDataMap::BuildFromStored(std::map<std::int32_t, CDataMapCol>& stored) {
  m_columns.clear();
  m_byId.clear();
  if (!m_questionnaire) return true;
  // Question indexes of the loops open around the current question, outermost first. A loop is
  // popped when a question arrives whose level is not deeper than the loop's.
  std::vector<int> stack;
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
    const CQuestion& q = m_questionnaire->GetQuestion(i);
    if (q.EstChapitre()) continue;
    while (!stack.empty() && m_questionnaire->GetQuestion(stack.back()).GetLevel() >= q.GetLevel()) stack.pop_back();
    // A table loop gets no column of its own but still multiplies the occurrences of the questions
    // inside it.
    if (q.EstBoucle() && q.GetTypeQuestion() == nuv::kLoopTable) {
      stack.push_back(i);
      continue;
    }
    auto col = std::make_unique<CDataMapCol>();
    auto it = stored.find(q.GetCodeQuestion());
    if (it != stored.end()) {
      *col = it->second;
      // Being present in the stored map is what marks a column as exported.
      col->exported = true;
      stored.erase(it);
    }
    // Filled in after the copy above, which overwrites the whole column; what depends on the
    // questionnaire is worked out again rather than taken from storage.
    col->question = &q;
    col->questionIndex = i;
    col->loops = stack;
    col->loopSizes.clear();
    std::int64_t occurrences = 1;
    for (int l : stack) {
      const std::int32_t size = LoopSize(m_questionnaire->GetQuestion(l));
      col->loopSizes.push_back(size);
      occurrences *= std::max<std::int32_t>(size, 0);
      // Capped after each factor, so the next 32-bit size still multiplies within 64 bits. Loops
      // of 3 and 4 items give 12; an empty counter loop gives 0.
      occurrences = std::min<std::int64_t>(occurrences, 1 << 30);
    }
    col->occurrences = static_cast<std::int32_t>(occurrences);
    col->maxResponses = MaxAnswersOf(q);
    col->responseCount = 0;
    if (IsClosedItem(q)) {
      std::vector<std::int32_t> codes;
      q.DonnerCodeModalites(codes, true);
      col->responseCount = static_cast<std::int32_t>(codes.size());
      if (q.EstQuestion()) col->responseCount += (q.m_semiOpen ? 1 : 0) + (q.m_allowDK ? 1 : 0);
    }
    AddColumn(std::move(col));
    // Pushed after its own column is added, so a loop's column repeats with the outer loops but
    // not with itself.
    if (q.EstBoucle()) stack.push_back(i);
  }
  return true;
}

// ---- Database storage ----

bool CDataMap::ReadColumnsDefinition(std::map<std::int32_t, CDataMapCol>& stored, bool silent) {
  stored.clear();
  if (!m_questionnaire) return false;
  try {
    jet::Database db = jet::Database::Open(m_surveyPath, true);
    jet::Recordset rs = db.OpenRecordset("SELECT [CodeQuestion], [ExpDebut], [ExpLongueur], [ExpEspacement] "
                                         "FROM [Questionnaire] ORDER BY [CodeQuestion]");
    while (!rs.IsEOF()) {
      const std::int32_t id = rs.GetLong("CodeQuestion", 0);
      const CQuestion* q = nullptr;
      // A null ExpDebut means the question is not exported. Chapters and table loops are passed
      // over because BuildFromStored makes no column for them.
      if (!rs.IsNull("ExpDebut") && m_questionnaire->FindQuestionById(id, q) && !q->EstChapitre() &&
          !(q->EstBoucle() && q->GetTypeQuestion() == nuv::kLoopTable)) {
        CDataMapCol c;
        c.start = rs.GetLong("ExpDebut", -1);
        c.length = rs.GetLong("ExpLongueur", 0);
        const std::int32_t spacing = rs.GetLong("ExpEspacement", -1);
        // The spacing field doubles as the binary flag: -1 stands for binary, and
        // SaveColumnDefinition writes the same convention.
        c.binary = spacing == -1;
        c.spacing = c.binary ? 0 : spacing;
        stored[id] = c;
      }
      rs.MoveNext();
    }
  } catch (const std::exception& e) {
    Message("Erreur de base de données dans " + m_surveyPath + " : " + e.what(), !silent);
    return false;
  }
  return true;
}

bool CDataMap::SaveColumnDefinition(bool silent) {
  try {
    jet::Database db = jet::Database::Open(m_surveyPath, false);
    db.BeginTrans();
    try {
      // Unexported columns are written too, with a null start, so that positions saved earlier do
      // not come back at the next load.
      for (const auto& c : m_columns) {
        if (!c->question) continue;
        const std::vector<jet::Value> values{
            c->exported ? jet::Value::Long(c->start) : jet::Value::Null(),
            jet::Value::Long(c->exported ? c->length : 0),
            jet::Value::Long(!c->exported ? 0 : c->binary ? -1 : c->spacing),
            jet::Value::Long(c->question->GetCodeQuestion())};
        db.Execute("UPDATE [Questionnaire] SET [ExpDebut]=?, [ExpLongueur]=?, [ExpEspacement]=? "
                   "WHERE [CodeQuestion]=?",
                   jet::dbFailOnError, values);
      }
      db.CommitTrans();
    } catch (...) {
      // Undoes the updates already made and rethrows, leaving the outer handler to report the
      // error. The definition is thus stored whole or not at all.
      db.Rollback();
      throw;
    }
  } catch (const std::exception& e) {
    Message("Erreur de base de données dans " + m_surveyPath + " : " + e.what(), !silent);
    return false;
  }
  return true;
}

bool CDataMap::SaveDefinition(bool silent) {
  return IsDatabaseStored() ? SaveColumnDefinition(silent) : WriteXmlDefinition(XmlPath(), silent);
}

// ---- XML storage ----

std::string CDataMap::XmlDefinitionBytes() const {
  CMarkup xml;
  xml.AddElem("Questions");
  xml.IntoElem();
  for (const auto& c : m_columns) {
    // Questions are identified by shortcut here, not by code as in the database, so a question
    // whose shortcut changes no longer finds its entry on reading.
    if (!c->exported || !c->question) continue;
    xml.AddElem("Question");
    CXMLTool::XMLWriteAttrib(xml, "Shortcut", c->question->GetShortcut());
    CXMLTool::XMLWriteAttrib(xml, "Start", static_cast<long>(c->start));
    CXMLTool::XMLWriteAttrib(xml, "Length", static_cast<long>(c->length));
    CXMLTool::XMLWriteAttrib(xml, "Binary", c->binary);
    CXMLTool::XMLWriteAttrib(xml, "Spacing", static_cast<long>(c->binary ? 0 : c->spacing));
  }
  xml.OutOfElem();
  const std::string text = std::string(CQuestionnaire::kXmlDeclaration) + xml.GetDoc();
  // ParseXmlDefinition recognises UTF-16 by these two bytes; without them it would take the file
  // for ANSI text.
  return std::string("\xFF\xFE", 2) + platform::encoding::Utf8ToUtf16le(text);
}

bool CDataMap::WriteXmlDefinition(const std::string& path, bool silent) {
  std::string why;
  if (!platform::files::WriteFileAtomic(path, XmlDefinitionBytes(), &why)) {
    Message("Impossible d'écrire le fichier '" + path + "' : " + why, !silent);
    return false;
  }
  return true;
}

// Entries are matched by shortcut against the current questionnaire, and unknown shortcuts are
// skipped without an error. If a question appears twice, the last entry stands. Failures are just
// recorded in m_lastError; showing them is left to the caller.
bool CDataMap::ParseXmlDefinition(const std::string& bytes, std::map<std::int32_t, CDataMapCol>& stored) {
  stored.clear();
  std::string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text = platform::encoding::Utf16leToUtf8(std::string_view(bytes).substr(2));
  } else {
    text = platform::encoding::AnsiToUtf8(bytes);
  }
  // Characters, not bytes: a UTF-16 file read as ANSI is far too short.
  std::size_t characters = 0;
  // Counts the UTF-8 bytes that are not continuation bytes, which is one for each character.
  for (unsigned char ch : text)
    if ((ch & 0xC0) != 0x80) ++characters;
  // Two bytes a character is the densest the UTF-16 case allows, less a margin of 20: a 2000-byte
  // file must yield at least 980 characters. For files under 40 bytes the limit is negative and
  // has no effect.
  const std::int64_t minimum = static_cast<std::int64_t>(bytes.size() / 2) - 20;
  CMarkup xml;
  if (static_cast<std::int64_t>(characters) < minimum || text.find('\0') != std::string::npos || !xml.SetDoc(text) ||
      !xml.IsWellFormed()) {
    m_lastError = "Fichier XML invalide";
    return false;
  }
  if (!xml.FindElem("Questions")) {
    m_lastError = "Fichier invalide: token 'Questions' attendu";
    return false;
  }
  xml.IntoElem();
  while (xml.FindElem("Question")) {
    std::string shortcut;
    CXMLTool::XMLReadAttrib(xml, "Shortcut", shortcut);
    long start = 0, length = 0, spacing = 0;
    bool binary = false;
    CXMLTool::XMLReadAttrib(xml, "Start", start);
    CXMLTool::XMLReadAttrib(xml, "Length", length);
    CXMLTool::XMLReadAttrib(xml, "Spacing", spacing);
    CXMLTool::XMLReadAttrib(xml, "Binary", binary);
    int index = -1;
    if (!m_questionnaire || !m_questionnaire->FindQuestionByShortcut(shortcut, index)) continue;
    CDataMapCol c;
    // Keeps values within 2^30 either way, so they fit 32 bits. A start below 1 passes here and is
    // refused by Validate.
    auto clamp = [](long v) { return static_cast<std::int32_t>(std::clamp<long>(v, -(1L << 30), 1L << 30)); };
    c.start = clamp(start);
    c.length = std::max<std::int32_t>(0, clamp(length));
    c.binary = binary;
    c.spacing = binary ? 0 : clamp(spacing);
    stored[m_questionnaire->GetQuestion(index).GetCodeQuestion()] = c;
  }
  return true;
}

bool CDataMap::ReadXmlDefinition(const std::string& path, std::map<std::int32_t, CDataMapCol>& stored,
                                 bool silent) {
  std::string bytes, why;
  if (!platform::files::ReadFile(path, bytes, &why)) {
    Message("Impossible d'ouvrir le fichier '" + path + "'", !silent);
    return false;
  }
  if (!ParseXmlDefinition(bytes, stored)) {
    // Displays the text ParseXmlDefinition has just recorded, unless silent.
    Message(m_lastError, !silent);
    return false;
  }
  return true;
}

// A file that cannot be read leaves the present columns untouched; a good one replaces them all,
// and questions it does not name are not taken from the old layout.
bool CDataMap::ImportXmlDefinition(const std::string& path, bool silent) {
  std::map<std::int32_t, CDataMapCol> stored;
  if (!ReadXmlDefinition(path, stored, silent)) return false;
  return BuildFromStored(stored);
}

// ---- Generation ----

int CDataMap::IdWidthNeeded(const CToolsData& source) {
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  std::vector<std::int32_t> ids;
  // When the interviews cannot be read the answer is 1, so the configured id size is normally left
  // as it is.
  if (!store || !store->Open(true) || !store->GetInterviewIds(ids)) return 1;
  // The larger of the number of interviews and the highest id decides: 12 interviews with a
  // highest id of 1500 need 4 positions.
  std::int64_t largest = static_cast<std::int64_t>(ids.size());
  for (const std::int32_t id : ids) largest = std::max<std::int64_t>(largest, id);
  return static_cast<int>(std::to_string(std::max<std::int64_t>(largest, 1)).size());
}

void CDataMap::Generate(const CToolsData& source) {
  CDataMapOption o = CDataMapOption::FromSettings();
  if (o.isId) {
    const int needed = IdWidthNeeded(source);
    // The id size is widened but never narrowed, and the new size is saved to the settings so that
    // later reads of them agree with this layout.
    if (needed > o.idSize) {
      o.idSize = needed;
      CIniFile().SetDataMapOption(o);
    }
  }
  Generate(o);
}

void CDataMap::Generate(const CDataMapOption& options) {
  // The id takes the first positions: with an idSize of 4 the first column starts at 5. Columns
  // then follow one another in questionnaire order through next.
  std::int32_t next = options.isId ? options.idSize + 1 : 1;
  for (int i = 0; i < GetColumnCount(); ++i) AllocateColumn(i, next, options);
}

// Places one column at next and advances it. A column that the options exclude is marked
// unexported and leaves next alone, so no gap appears.
void CDataMap::AllocateColumn(int index, std::int32_t& next, const CDataMapOption& o) {
  CDataMapCol& c = GetColumn(index);
  const CQuestion& q = *c.question;
  auto place = [&](std::int32_t length, bool binary) {
    c.exported = true;
    c.binary = binary;
    c.spacing = 0;
    c.length = length;
    c.start = next;
    // Span is read after the column's length, binary flag and spacing are set, since it describes
    // the column as just placed. The cap keeps next within 32 bits on huge loops.
    next = static_cast<std::int32_t>(std::min<std::int64_t>(next + c.Span(), 1 << 30));
  };
  auto codeColumn = [&]() {
    std::vector<std::string> texts;
    int width = 0;
    GetExportCodes(q, texts, o.closedDKAsZero, o.closedNoReplyText, o.useEntryCode, width);
    // The widest text: entry codes of unequal lengths are not padded.
    std::int32_t w = texts.empty() ? 1 : 0;
    for (const std::string& t : texts) w = std::max<std::int32_t>(w, static_cast<std::int32_t>(t.size()));
    // Room for the maximum number of answers side by side: 3 answers with codes up to 2 wide take
    // 6 positions.
    place(c.maxResponses * w, false);
  };
  // Tested before the numeric case, so a question that is both closed and numeric is laid out by
  // its codes. In binary form its length is the number of responses, with "other" and "no answer"
  // included.
  if (q.EstAModalite()) {
    const bool binary = q.EstCommeUneMultiple() ? o.isBinaryForMultiple : o.isBinary;
    if (binary) place(c.responseCount, true);
    else codeColumn();
  } else if (q.EstBoucle() && q.GetTypeQuestion() == nuv::kLoopCounter) {
    // A counter loop's answer is its number of iterations: a numeric column,
    // so the import can give the loop its iterations back.
    if (!o.isNumeric) {
      c.exported = false;
      return;
    }
    // Wide enough for the largest count: a maximum of 12 iterations takes 2 positions.
    place(std::max<std::int32_t>(1, static_cast<std::int32_t>(std::to_string(q.GetNbMaxReponse()).size())), false);
  } else if (q.EstNumeriqueLibre()) {
    if (!o.isNumeric) {
      c.exported = false;
      return;
    }
    // Bounded: as wide as its widest value with its decimals and sign (the
    // bounds' own digits alone gave 17.2 two columns); else the default width.
    std::int32_t length = o.numericSize;
    const std::int32_t needed = NumericWidthNeeded(q);
    if (needed > 0) {
      length = needed;
      // The no-reply text has to fit as well. With bounds 0 to 99 the values need 2, but a
      // no-reply entry of 3 characters makes the column 3 wide. Without such an entry, allowing
      // "don't know" brings the width up to at least the default size and the length of numericDK.
      if (!q.GetNREntry().empty())
        length = std::max<std::int32_t>(length, static_cast<std::int32_t>(q.GetNREntry().size()));
      else if (q.m_allowDK)
        length = std::max<std::int32_t>(
            length,
            std::max<std::int32_t>(o.numericSize, static_cast<std::int32_t>(o.numericDK.size())));
    }
    place(length, false);
  } else if (q.EstOuverte()) {
    if (!o.isOpen) {
      c.exported = false;
      return;
    }
    // For an open question m_length is the column width; in NumericWidthNeeded the same field
    // gives the decimals.
    place(q.m_length >= 1 ? q.m_length : o.openSize, false);
  } else if (q.EstDate()) {
    if (!o.isOpen) {
      c.exported = false;
      return;
    }
    place(q.m_dateKind == 0 ? 16 : q.m_dateKind == 1 ? 10 : q.m_dateKind == 2 ? 5 : 0, false);
  }
}

// ---- Occurrences ----

std::vector<CDataMap::SLoopItem> CDataMap::LoopItems(const CQuestion& loop, std::uint32_t language) {
  std::vector<SLoopItem> items;
  if (loop.GetTypeQuestion() == nuv::kLoopCounter) {
    for (int k = 1; k <= loop.GetNbMaxReponse(); ++k) items.push_back({k, std::to_string(k)});
  } else if (loop.GetTypeQuestion() >= nuv::kLoopTable && loop.GetTypeQuestion() <= nuv::kLoopPreliminary) {
    ObArray<CModalite> responses;
    loop.DonnerModalites(responses, true);
    for (const auto& m : responses) items.push_back({m->GetCode(), m->GetShortCaption(language)});
  }
  return items;
}

// Splits the occurrence number like digits, starting with the innermost loop. With loops of 2 and
// 3 items, occurrence 4 gives 4 % 3 = 1, the second inner item, then 4 / 3 = 1, the second outer
// item.
bool CDataMap::OccurrenceCodes(const CDataMapCol& column, int occurrence, std::vector<std::int32_t>& codes) const {
  codes.assign(column.loops.size(), 0);
  for (std::size_t k = column.loops.size(); k-- > 0;) {
    const auto items = LoopItems(m_questionnaire->GetQuestion(column.loops[k]), m_questionnaire->GetCurrentLanguage());
    if (items.empty()) return false;
    codes[k] = items[static_cast<std::size_t>(occurrence) % items.size()].code;
    occurrence /= static_cast<int>(items.size());
  }
  return true;
}

// Builds every combination of loop items, outermost first. Codes {1, 2} and {1, 2, 3} give "1;1",
// "1;2", "1;3", "2;1", "2;2", "2;3", so entry 4 is the combination OccurrenceCodes finds for
// occurrence 4. Without loops there is a single entry with key "0".
void CDataMap::GetLoopItemKeys(const CDataMapCol& column, std::vector<std::string>& keys,
                               std::vector<std::string>& captions) const {
  keys.clear();
  captions.clear();
  if (column.loops.empty()) {
    keys.push_back("0");
    captions.push_back("Valeur");
    return;
  }
  // One empty entry to start from: with an empty list the product would stay empty. A loop without
  // items empties both lists.
  keys.push_back("");
  captions.push_back("");
  bool first = true;
  for (int l : column.loops) {
    const auto items = LoopItems(m_questionnaire->GetQuestion(l), m_questionnaire->GetCurrentLanguage());
    std::vector<std::string> k2, c2;
    for (std::size_t i = 0; i < keys.size(); ++i)
      for (const auto& item : items) {
        k2.push_back(first ? std::to_string(item.code) : keys[i] + ";" + std::to_string(item.code));
        c2.push_back(first ? item.caption : captions[i] + "x" + item.caption);
      }
    keys.swap(k2);
    captions.swap(c2);
    first = false;
  }
}

std::string CDataMap::GetOccurrenceCaption(const CDataMapCol& column, int occurrence, std::uint32_t language) const {
  std::string out;
  for (std::size_t k = column.loops.size(); k-- > 0;) {
    const auto items = LoopItems(m_questionnaire->GetQuestion(column.loops[k]), language);
    if (items.empty()) return out;  // a loop without items names nothing
    // Put in front because the walk goes from the innermost loop outwards; the captions are joined
    // without a separator.
    out = items[static_cast<std::size_t>(occurrence) % items.size()].caption + out;
    occurrence /= static_cast<int>(items.size());
  }
  return out;
}

// Gives one "_code" part for each loop, outermost first, such as "_2_3". With numericCodes a
// numeric code is written as a plain number, so "01" becomes "_1" rather than "_01".
std::string CDataMap::GetOccurrenceSuffix(const CDataMapCol& column, int occurrence, bool numericCodes) const {
  std::string out;
  for (std::size_t k = column.loops.size(); k-- > 0;) {
    const CQuestion& loop = m_questionnaire->GetQuestion(column.loops[k]);
    const auto items = LoopItems(loop, m_questionnaire->GetCurrentLanguage());
    if (items.empty()) return out;
    const std::size_t item = static_cast<std::size_t>(occurrence) % items.size();
    occurrence /= static_cast<int>(items.size());
    std::string part;
    if (loop.GetTypeQuestion() == nuv::kLoopCounter) {
      part = "_" + std::to_string(item + 1);
    } else {
      std::vector<std::string> texts;
      int width = 0;
      const bool numeric = GetExportCodes(loop, texts, true, "", true, width);
      // Falls back to the item's number when there are fewer export texts than items.
      if (item >= texts.size()) part = "_" + std::to_string(item + 1);
      else if (numericCodes && numeric) part = "_" + std::to_string(CStaticTools::ToLong(texts[item]));
      else part = "_" + texts[item];
    }
    out = part + out;
  }
  return out;
}

// ---- Listing ----

bool CDataMap::ExportListing(bool detailed, const std::string& path, std::uint32_t language,
                             const CDataMapOption& o) {
  CTextFileWriter out;
  // Returning before Commit, as on this failure, leaves the listing unfinished; success is
  // reported after Commit has succeeded.
  if (!out.Open(path, CTextFileWriter::kUtf16NoBom)) {
    m_lastError = out.GetLastError();
    return false;
  }
  out.Write("Raccourci\tDémarrer\tLongueur\tType export\tOccurrences\tType question\tLibellé\r\n");
  for (const auto& cp : m_columns) {
    const CDataMapCol& c = *cp;
    if (!c.exported) continue;
    const CQuestion& q = *c.question;
    const char* word = q.EstNumeriqueLibre() ? "numeric"
                       : q.EstDate()         ? "date"
                       : q.EstOuverte()      ? "open"
                       : q.EstAModalite()    ? (q.EstCommeUneMultiple() ? "multiple" : "single")
                                             : "";
    out.Write("'" + q.GetShortcut() + "'\t" + std::to_string(c.start) + "\t" + std::to_string(c.length) + "\t" +
              (c.binary ? "b" : " ") + "\t" + std::to_string(c.occurrences) + "\t" + word + "\t" +
              q.GetLongCaption(language) + "\r\n");
    if (!detailed) continue;
    if (c.occurrences > 1)
      for (int k = 1; k <= c.occurrences; ++k)
        out.Write("\t" + std::to_string(k) + "\t'" + GetOccurrenceCaption(c, k - 1, language) + "'\r\n");
    if (!q.EstAModalite()) continue;
    ObArray<CModalite> responses;
    q.DonnerModalites(responses, true);
    std::vector<std::string> captions;
    for (const auto& m : responses) captions.push_back(m->GetShortCaption(language));
    // The captions are paired by index with the texts from GetExportCodes below, so "other" and
    // then "no answer" must follow the question's own responses.
    if (q.EstQuestion() && q.m_semiOpen) captions.push_back(m_questionnaire->GetOtherSpecifyCaption(language));
    if (q.EstQuestion() && q.m_allowDK) captions.push_back(m_questionnaire->GetDKCaption(language));
    // A binary multiple question has one position for each response, so the number listed is the
    // position within the column, not a code.
    if (c.binary && q.EstCommeUneMultiple()) {
      for (std::size_t i = 0; i < captions.size(); ++i)
        out.Write("\t" + std::to_string(i + 1) + "\t'" + captions[i] + "'\r\n");
    } else {
      int width = c.spacing;
      // The width of a single answer: a length of 6 for at most 3 answers gives 2. When the
      // division gives 0, as with a length of 2 for 3 answers, 1 is used.
      if (width == 0) width = c.length / MaxAnswersOf(q);
      if (width == 0 && c.length > 0) width = 1;
      std::vector<std::string> texts;
      GetExportCodes(q, texts, o.closedDKAsZero, o.closedNoReplyText, o.useEntryCode, width);
      for (std::size_t i = 0; i < captions.size(); ++i)
        out.Write("\t" + (i < texts.size() ? texts[i] : std::string()) + "\t'" + captions[i] + "'\r\n");
    }
  }
  if (!out.Commit()) {
    m_lastError = out.GetLastError();
    return false;
  }
  return true;
}

// Returns false when the user cancels, which tells the caller to stop. Errors go on being counted
// after that, but at most 1000 messages are kept, so count can exceed the size of the list.
bool CDataMap::ReportError(const std::string& message, SDataMapErrors& errors, std::int32_t questionId,
                           int severity) {
  ++errors.count;
  if (errors.messages.size() < 1000) errors.messages.push_back(message);
  if (!errors.showErrors || !m_prompter) return true;
  auto it = errors.accepted.find(questionId);
  // After a Yes at severity 2 for a question, its later errors of severity 2 or less pass without
  // asking, while severity 3 asks again. A No turns the prompts off for all questions.
  if (it != errors.accepted.end() && it->second >= severity) return true;
  switch (m_prompter->AskYesNoCancel(message + ".\n Montrer les erreurs suivantes ?")) {
    case IDataMapPrompter::kCancel: return false;
    case IDataMapPrompter::kYes: errors.accepted[questionId] = severity; return true;
    case IDataMapPrompter::kNo: errors.showErrors = false; return true;
  }
  return true;
}

}  // namespace nuvratools
