/*
 * Moves interviews between a survey and fixed-position files, text lines or card images, by a map
 * that gives positions to questions or to their single answers, per loop occurrence. The map lives
 * in m_entries, is loaded from and saved to the Positions table, and can be laid out by Generate,
 * shifted by AdjustFrom and checked by Verify. The exports pass one interview at a time to
 * FillRecord; the imports assemble a record and pass it to its mirror, ReadRecord. Both rely on
 * GetOccurrences and ResponseCodes keeping one order. Errors met in a record go through
 * ReportError, whose false result ends the run.
 */
#include "tools/datamap/DetailedDataMap.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <stdexcept>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "tools/datamap/TextFile.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

namespace jet = platform::jet;

namespace {

const char* const kTable = "Positions";

// Keeps one 16-bit unit per character by turning characters above 0xFFFF into a question mark.
// Field widths are counted in these units, so a surrogate pair would take two columns for one
// character and shift what follows.
std::u16string U16(const std::string& utf8) {
  std::u16string out;
  for (char32_t c : Utf8ToChars(utf8)) out += c > 0xFFFF ? u'?' : static_cast<char16_t>(c);
  return out;
}

// Counterpart of U16: each unit becomes one character, without joining surrogate pairs, which U16
// does not produce.
std::string U8(std::u16string_view s) {
  std::u32string chars;
  for (char16_t c : s) chars += static_cast<char32_t>(c);
  return CharsToUtf8(chars);
}

std::string Printf(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// The buffer holds 1023 characters and the terminator; a longer message is cut, not overrun. The
// attribute on the declaration lets the compiler check the arguments against the pattern.
std::string Printf(const char* pattern, ...) {
  char buf[1024];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buf, sizeof buf, pattern, args);
  va_end(args);
  return buf;
}

// A date as the exports write it (the same conversion gives the width).
std::string DateText(double value, int kind) {
  // An unset date gives an empty text, which WriteField then pads to a blank field.
  if (value == nuv::kNotSet) return {};
  const std::string iso = nuvdate::FormatIso(value);  // yyyy-mm-dd hh:mm:ss
  // The minutes end at offset 16, so a shorter text could not supply the pieces cut out below. The
  // results are 16 characters for kind 0 (day and time), 10 for kind 1 (day) and 5 for kind 2
  // (time); another kind gives an empty text.
  if (iso.size() < 16) return {};
  const std::string day = iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
  const std::string time = iso.substr(11, 5);
  switch (kind) {
    case 0: return day + " " + time;
    case 1: return day;
    case 2: return time;
    default: return {};
  }
}

std::string TrimRight(std::string t) {
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  return t;
}

// Removes trailing spaces and zero characters through TrimRight, but at the front only spaces. A
// text of spaces comes back empty.
std::string Trim(std::string t) {
  t = TrimRight(std::move(t));
  const std::size_t b = t.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : t.substr(b);
}

}  // namespace

bool PositionTableExists(jet::Database& db) {
  try {
    // A database error while looking counts as an absent table, so ReadColumnsDefinition returns
    // false without a message and SaveColumnDefinition goes on to create the table.
    return db.TableExists(kTable);
  } catch (const std::exception&) {
    return false;
  }
}

bool CreatePositionTable(jet::Database& db, std::string& error) {
  try {
    // One row holds one occurrence of one question, or of one of its answers. CodeModalite is 0
    // for a row about the whole question. Length and Type are two-byte fields, which sets the
    // limit that SaveColumnDefinition checks before writing a width.
    jet::TableDef def;
    def.name = kTable;
    def.AddField("PositionId", jet::FieldType::Long, 4);
    def.AddField("CodeQuestion", jet::FieldType::Long, 4);
    def.AddField("CodeModalite", jet::FieldType::Long, 4);
    def.AddField("Column", jet::FieldType::Long, 4);
    def.AddField("Position", jet::FieldType::Long, 4);
    def.AddField("Variable", jet::FieldType::Text, 50);
    def.AddField("Length", jet::FieldType::Integer, 2);
    def.AddField("Type", jet::FieldType::Integer, 2);
    // SaveColumnDefinition selects this index by its name and walks the rows in PositionId order,
    // so renaming it here means renaming it there.
    jet::IndexDef key("PrimaryKey", {{"PositionId", false}}, true, true);
    def.indexes.push_back(key);
    db.CreateTable(def);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

CDetailedDataMap::CDetailedDataMap(CQuestionnaire* questionnaire, std::string surveyPath)
    : m_questionnaire(questionnaire), m_surveyPath(std::move(surveyPath)) {}

void CDetailedDataMap::Message(const std::string& text) {
  // The text is kept even without a prompter, so a caller that shows nothing can still fetch the
  // reason.
  m_lastError = text;
  if (m_prompter) m_prompter->Show(text);
}

// ---- Entries ----

const CDetailedDataMapCol* CDetailedDataMap::Find(int question, std::int32_t code) const {
  // Entries are keyed by the question's index in the questionnaire, not by its stored code, and by
  // an answer code. Code 0 stands for the question as a whole and carries its width and export
  // flag. The result is null when nothing was set.
  auto it = m_entries.find({question, code});
  return it == m_entries.end() ? nullptr : &it->second;
}

// Returns the entry for the key and, when `create` is true, makes it if absent. A new entry has
// one position and one keyword per occurrence of the question, with the positions at -1, which
// means not placed. Without `create` an absent key gives null.
CDetailedDataMapCol* CDetailedDataMap::Entry(int question, std::int32_t code, bool create) {
  auto it = m_entries.find({question, code});
  if (it != m_entries.end()) return &it->second;
  if (!create) return nullptr;
  CDetailedDataMapCol& e = m_entries[{question, code}];
  e.occurrences = GetOccurrenceCount(question);
  e.positions.assign(static_cast<std::size_t>(e.occurrences), -1);
  e.keywords.assign(static_cast<std::size_t>(e.occurrences), {});
  return &e;
}

std::int32_t CDetailedDataMap::GetPosition(int q, std::int32_t code, int k) const {
  const CDetailedDataMapCol* e = Find(q, code);
  // An absent entry and an occurrence out of range both read as -1, so callers can loop over
  // occurrences without checking first.
  if (!e || k < 0 || static_cast<std::size_t>(k) >= e->positions.size()) return -1;
  return e->positions[static_cast<std::size_t>(k)];
}
std::int32_t CDetailedDataMap::GetWidth(int q, std::int32_t code) const {
  const CDetailedDataMapCol* e = Find(q, code);
  return e ? e->width : 0;
}
std::int16_t CDetailedDataMap::GetExportFlag(int q, std::int32_t code) const {
  const CDetailedDataMapCol* e = Find(q, code);
  // A question without an entry reads as flag 0. For a closed question this means one position per
  // answer code; flag 1 means one field holding the codes, described by the entry of code 0.
  return e ? e->exportFlag : 0;
}
std::string CDetailedDataMap::GetKeyword(int q, std::int32_t code, int k) const {
  const CDetailedDataMapCol* e = Find(q, code);
  if (!e || k < 0 || static_cast<std::size_t>(k) >= e->keywords.size()) return {};
  return e->keywords[static_cast<std::size_t>(k)];
}
std::int32_t CDetailedDataMap::GetStoredOccurrenceCount(int q) const {
  const CDetailedDataMapCol* e = Find(q, 0);
  return e ? e->occurrences : 0;
}
void CDetailedDataMap::SetPosition(int q, std::int32_t code, int k, std::int32_t position) {
  // The entry is created even if k turns out to be out of range; in that case the position itself
  // is dropped.
  CDetailedDataMapCol* e = Entry(q, code, true);
  if (k >= 0 && static_cast<std::size_t>(k) < e->positions.size()) e->positions[static_cast<std::size_t>(k)] = position;
}
void CDetailedDataMap::SetWidth(int q, std::int32_t code, std::int32_t width) { Entry(q, code, true)->width = width; }
void CDetailedDataMap::SetExportFlag(int q, std::int32_t code, std::int16_t flag) {
  Entry(q, code, true)->exportFlag = flag;
}
void CDetailedDataMap::SetKeyword(int q, std::int32_t code, int k, const std::string& text) {
  CDetailedDataMapCol* e = Entry(q, code, true);
  if (k >= 0 && static_cast<std::size_t>(k) < e->keywords.size()) e->keywords[static_cast<std::size_t>(k)] = text;
}
void CDetailedDataMap::SetOccurrenceCount(int q, std::int32_t code, std::int32_t count) {
  // Works on an existing entry and makes none. The count is clamped to 0 to kMaxOccurrences, and
  // positions and keywords are resized together because both are indexed by occurrence.
  CDetailedDataMapCol* e = Entry(q, code, false);
  if (!e) return;
  count = std::clamp(count, 0, kMaxOccurrences);
  e->positions.resize(static_cast<std::size_t>(count), 0);
  e->keywords.resize(static_cast<std::size_t>(count));
  e->occurrences = count;
}

// ---- Questions and occurrences ----

bool CDetailedDataMap::IsMappedQuestion(int index) const {
  // An index out of range is refused here, before the questionnaire is asked. A question also
  // needs its storage flag; a loop is judged by its type alone. The loops over the questionnaire
  // that lay out, verify, save, export and import all filter through this test, so changing it
  // changes the record layout.
  if (index < 0 || index >= m_questionnaire->GetNbreQuestion()) return false;
  const CQuestion& q = m_questionnaire->GetQuestion(index);
  const std::int16_t t = q.GetTypeQuestion();
  if (q.EstQuestion()) return q.m_storageFlag && (t == 1 || (t >= 3 && t <= 7));
  if (q.EstBoucle()) return t >= 2 && t <= 4;
  return false;
}

bool CDetailedDataMap::IsClosedItem(int index) const {
  // Tells the items answered by codes from those holding a number, a text or a date. A loop of
  // type 4 is mapped but not closed: it is placed as a number. The index is not checked here.
  const CQuestion& q = m_questionnaire->GetQuestion(index);
  const std::int16_t t = q.GetTypeQuestion();
  if (q.EstQuestion()) return t == 1 || t == 6 || t == 7;
  return q.EstBoucle() && (t == 2 || t == 3);
}

std::vector<std::int32_t> CDetailedDataMap::ResponseCodes(int index) const {
  // The codes come in the questionnaire's order, with -3 added last for the free answer of a
  // semi-open question. FillRecord and ReadRecord use an index in this list to pick the text from
  // GetExportCodes, so the order must not change.
  const CQuestion& q = m_questionnaire->GetQuestion(index);
  std::vector<std::int32_t> codes;
  q.DonnerCodeModalites(codes);
  if (q.EstQuestion() && q.m_semiOpen) codes.push_back(-3);
  return codes;
}

void CDetailedDataMap::GetOccurrences(int index, std::vector<std::string>& codes,
                                      std::vector<std::string>& captions) const {
  codes.assign(1, "");
  captions.assign(1, "");
  CListe loops;
  // Outside a loop there is one occurrence with the code "0"; FindAnswerSlot recognises that text
  // and looks the question up directly.
  if (!m_questionnaire->IsQuestionInLoop(index, loops)) {
    codes.assign(1, "0");
    captions.assign(1, "Valeur");
    return;
  }
  bool first = true;
  // Builds the combinations loop by loop, the innermost varying fastest. With outer items 1 and 2
  // and inner items 5 and 6, the first pass gives "1" and "2", the second "1;5", "1;6", "2;5" and
  // "2;6". Captions are joined by "x" in the same order. A loop that would take the list past
  // kMaxOccurrences is left out, together with the loops inside it.
  for (auto l = loops.rbegin(); l != loops.rend(); ++l) {  // outermost first
    const auto items = CDataMap::LoopItems(m_questionnaire->GetQuestion(*l), m_questionnaire->GetCurrentLanguage());
    std::vector<std::string> c2, t2;
    if (codes.size() * items.size() > static_cast<std::size_t>(kMaxOccurrences)) break;
    for (std::size_t o = 0; o < codes.size(); ++o)
      for (const auto& item : items) {
        c2.push_back(first ? std::to_string(item.code) : codes[o] + ";" + std::to_string(item.code));
        t2.push_back(first ? item.caption : captions[o] + "x" + item.caption);
      }
    codes.swap(c2);
    captions.swap(t2);
    first = false;
  }
}

std::int32_t CDetailedDataMap::GetOccurrenceCount(int index) const {
  CListe loops;
  if (!m_questionnaire->IsQuestionInLoop(index, loops)) return 1;
  // The product is kept in 64 bits and limited after each factor, so deep nesting cannot overflow
  // it. A question outside loops counts 1; a loop without items makes the count 0.
  std::int64_t n = 1;
  for (int l : loops) {
    n *= static_cast<std::int64_t>(
        CDataMap::LoopItems(m_questionnaire->GetQuestion(l), m_questionnaire->GetCurrentLanguage()).size());
    n = std::min<std::int64_t>(n, kMaxOccurrences);
  }
  return static_cast<std::int32_t>(n);
}

std::int64_t CDetailedDataMap::GetRecordLength(const CDataMapOption& o) const {
  // Positions start at 0, so position plus width is the length needed: a field of 3 at position 10
  // ends in cell 12 and asks for 13. The starting value leaves room for the identifier column when
  // there is one, and the length is at least 1.
  std::int64_t length = o.isId ? o.idSize + 1 : 1;
  for (const auto& [key, e] : m_entries)
    for (std::int32_t p : e.positions) length = std::max<std::int64_t>(length, static_cast<std::int64_t>(p) + e.width);
  return length;
}

// ---- Stored definition ----

bool CDetailedDataMap::ReadColumnsDefinition() {
  // The old map is dropped first, so a failed or impossible reading leaves an empty map or the
  // rows read up to the failure, not a mix with the previous one.
  m_entries.clear();
  try {
    jet::Database db = jet::Database::Open(m_surveyPath, true);
    if (!PositionTableExists(db)) return false;
    jet::Recordset rs = db.OpenRecordset("[Positions]");
    std::int32_t lastId = 0;
    int index = -1;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      const std::int32_t id = rs.GetLong("CodeQuestion", 0);
      // Neighbouring rows usually concern the same question, so the lookup is skipped while the
      // code stays the same. A code that the questionnaire does not know sets index to -1, and its
      // rows are passed over.
      if (id != lastId || index < 0) {
        lastId = id;
        if (!m_questionnaire->FindQuestionById(id, index)) index = -1;
      }
      if (index < 0) continue;
      const std::int32_t occurrence = rs.GetLong("Column", -1);
      // Rows for occurrences beyond the present loops are ignored, as when a loop has fewer items
      // than at the time of saving. The setters would otherwise create an entry for a value they
      // cannot store.
      if (occurrence < 0 || occurrence >= GetOccurrenceCount(index)) continue;
      const std::int32_t code = rs.GetLong("CodeModalite", 0);
      const std::int32_t position = rs.GetLong("Position", -1);
      // Values that say nothing are not set: a negative position leaves the entry at -1, and an
      // empty keyword or a width of 1 or less leaves what the entry already has.
      if (position >= 0) SetPosition(index, code, occurrence, position);
      const std::string keyword = rs.GetText("Variable");
      if (!keyword.empty()) SetKeyword(index, code, occurrence, keyword);
      const std::int32_t width = rs.GetLong("Length", 1);
      if (width > 1) SetWidth(index, code, width);
      if (!rs.IsNull("Type")) SetExportFlag(index, code, static_cast<std::int16_t>(rs.GetLong("Type", 0)));
    }
  } catch (const std::exception& e) {
    Message(std::string("Erreur de base de données dans ") + std::string(e.what()).substr(0, 255));
    return false;
  }
  return true;
}

bool CDetailedDataMap::SaveColumnDefinition() {
  try {
    jet::Database db = jet::Database::Open(m_surveyPath, false);
    if (!PositionTableExists(db)) {
      std::string why;
      if (!CreatePositionTable(db, why)) {
        Message(why);
        return false;
      }
    }
    // The rewriting is one transaction: the old rows are overwritten in place, missing ones added
    // and surplus ones deleted. An exception on the way rolls the whole back, so the stored map is
    // either the old one or the new one.
    db.BeginTrans();
    try {
      jet::Recordset rs = db.OpenRecordset("[Positions]");
      rs.SetIndex("PrimaryKey");
      if (!rs.IsEOF()) rs.MoveFirst();
      // Rows that are reused keep their PositionId, and the next free number follows the last one
      // met. With stored ids 1, 2 and 5 and four rows to write, the fourth is added under 6.
      std::int32_t nextId = 1;
      auto write = [&](int index, std::int32_t code) {
        const CDetailedDataMapCol* e = Find(index, code);
        if (!e) return;
        // The 2-byte "Length" and "Type" hold no more; refusing here keeps the old rows.
        if (e->width < -32768 || e->width > 32767)
          throw std::runtime_error("la longueur " + std::to_string(e->width) + " de la question '" +
                                   m_questionnaire->GetQuestion(index).GetShortcut() + "' dépasse 32767");
        for (int k = 0; k < GetOccurrenceCount(index); ++k) {
          if (rs.IsEOF()) {
            rs.AddNew();
            rs.SetField("PositionId", jet::Value::Long(nextId));
          } else {
            rs.Edit();
            nextId = rs.GetLong("PositionId", nextId);
          }
          ++nextId;
          rs.SetField("CodeQuestion", jet::Value::Long(m_questionnaire->GetQuestion(index).GetCodeQuestion()));
          rs.SetField("CodeModalite", jet::Value::Long(code));
          rs.SetField("Column", jet::Value::Long(k));
          rs.SetField("Position", jet::Value::Long(GetPosition(index, code, k)));
          const std::string keyword = GetKeyword(index, code, k);
          rs.SetField("Variable", keyword.empty() ? jet::Value::Null() : jet::Value::Text(keyword));
          rs.SetField("Length", jet::Value::Int16(static_cast<std::int16_t>(e->width)));
          rs.SetField("Type", jet::Value::Int16(e->exportFlag));
          // Read before Update, which ends the edit. After an edit the cursor must move on to the
          // next old row; after an addition it is already at the end and has to stay there.
          const bool editing = !rs.IsEOF() && rs.GetEditMode() == jet::EditMode::Edit;
          rs.Update();
          if (editing) rs.MoveNext();
        }
      };
      for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
        if (!IsMappedQuestion(i)) continue;
        // An open, numeric or date item, or a closed one kept in one field, is stored under code
        // 0. Otherwise there are rows for each answer code and none for code 0: on reading, the
        // missing entry gives flag 0, which is the right one.
        if (!IsClosedItem(i) || GetExportFlag(i, 0) == 1) {
          write(i, 0);
        } else {
          for (std::int32_t code : ResponseCodes(i)) write(i, code);
        }
      }
      // Old rows left over belong to a longer map. If they stayed, the next reading would place
      // questions that are no longer mapped there.
      while (!rs.IsEOF()) {
        rs.Delete();
        rs.MoveNext();
      }
      rs.Close();
      db.CommitTrans();
    } catch (...) {
      // Undo, then let the outer handler turn the exception into a message and a false result.
      db.Rollback();
      throw;
    }
  } catch (const std::exception& e) {
    Message(std::string("Erreur de base de données dans ") + std::string(e.what()).substr(0, 255));
    return false;
  }
  return true;
}

// ---- Placement ----

void CDetailedDataMap::AllocateBlock(std::int32_t& start, std::int32_t& next, std::int32_t width, bool ccp,
                                     const CDataMapOption& o) const {
  // In text mode a position is a character cell, so the block simply follows the previous one. For
  // cards a position counts punches, 12 to a column and 960 to a card, while the width is still in
  // columns.
  if (!ccp) {
    start = next;
    next += width;
    return;
  }
  const int reserved = o.emptyColumn;
  aCCP c;
  c.SetIndex(next);
  // The first columns of a card are kept for its number and identifier. With 8 reserved, a block
  // falling in column 3 moves to column 9. Elsewhere the block is moved to punch 1, since a code
  // or number fills whole columns.
  if (reserved > 0 && c.m_column <= reserved) {
    c = aCCP(c.m_card, static_cast<std::int16_t>(reserved + 1), u'1');
  } else if (c.m_punch != u'1') {
    c.MoveToPunch(u'1');
  }
  start = c.GetIndex();
  next = start + 12 * width;
  if (reserved > 0) {
    aCCP last;
    last.SetIndex(next - 1);
    // A block that runs onto the next card runs over that card's reserved
    // columns, wherever it ends: it moves to the next card as a whole.
    if (last.m_card != c.m_card && 80 - reserved >= width) {
      start = aCCP(last.m_card, static_cast<std::int16_t>(reserved + 1), u'1').GetIndex();
      next = start + 12 * width;
    }
  }
}

void CDetailedDataMap::AllocatePunch(std::int32_t& position, std::int32_t& next, bool ccp,
                                     const CDataMapOption& o) const {
  // A single answer needs one punch and no alignment, so answers follow each other within a
  // column. Reserved columns are still skipped. In text mode this takes one character.
  if (ccp && o.emptyColumn > 0) {
    aCCP c;
    c.SetIndex(next);
    if (c.m_column <= o.emptyColumn) next = aCCP(c.m_card, static_cast<std::int16_t>(o.emptyColumn + 1), u'1').GetIndex();
  }
  position = next;
  ++next;
}

// Lays out the record in questionnaire order, after the identifier if there is one. `next` runs
// through the whole method as the first free position, so a change to one question's size moves
// those after it. Entries are overwritten, not cleared beforehand: a question passed over because
// of an option keeps what it had.
void CDetailedDataMap::Generate(bool ccp, const CDataMapOption& o) {
  std::int32_t next = 0, start = 0;
  if (o.isId) AllocateBlock(start, next, o.idSize, ccp, o);
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
    if (!IsMappedQuestion(i)) continue;
    const CQuestion& q = m_questionnaire->GetQuestion(i);
    const int occurrences = GetOccurrenceCount(i);
    if (IsClosedItem(i) || q.EstAModalite()) {
      const std::vector<std::int32_t> codes = ResponseCodes(i);
      // Questions with several answers and those with one follow separate options. The binary form
      // spends one position per code; the other writes the codes side by side in one field.
      const bool binary = q.EstCommeUneMultiple() ? o.isBinaryForMultiple : o.isBinary;
      if (binary) {
        SetExportFlag(i, 0, 0);
        for (int k = 0; k < occurrences; ++k)
          for (std::int32_t code : codes) {
            std::int32_t p = 0;
            AllocatePunch(p, next, ccp, o);
            SetPosition(i, code, k, p);
          }
      } else {
        SetExportFlag(i, 0, 1);
        // Digits needed to number the codes: 9 codes need 1, 10 need 2 and 12 need 2. With 12
        // codes and up to 3 answers the field is 6 wide. An empty list is handled apart because
        // the logarithm of 0 has no use here.
        const int digits = codes.empty() ? 1 : static_cast<int>(std::floor(std::log10(static_cast<double>(codes.size())))) + 1;
        const std::int32_t width = std::max<std::int32_t>(1, q.GetNbMaxReponse()) * digits;
        SetWidth(i, 0, width);
        for (int k = 0; k < occurrences; ++k) {
          AllocateBlock(start, next, width, ccp, o);
          SetPosition(i, 0, k, start);
        }
      }
    } else if (q.EstNumeriqueLibre() || (q.EstBoucle() && q.GetTypeQuestion() == nuv::kLoopCounter)) {
      if (!o.isNumeric) continue;
      SetWidth(i, 0, o.numericSize);
      for (int k = 0; k < occurrences; ++k) {
        AllocateBlock(start, next, o.numericSize, ccp, o);
        SetPosition(i, 0, k, start);
      }
    } else if (q.EstDate()) {
      // A sample date is formatted with the question's own kind, so the width follows what the
      // exports write: 16, 10 or 5. An unknown kind gives an empty text, raised to a width of 1.
      const std::int32_t width = static_cast<std::int32_t>(DateText(46000.5, q.m_dateKind).size());
      SetWidth(i, 0, std::max(1, width));
      for (int k = 0; k < occurrences; ++k) {
        AllocateBlock(start, next, std::max(1, width), ccp, o);
        SetPosition(i, 0, k, start);
      }
    } else if (q.EstOuverte()) {
      // Free text is given no place on cards, and in a text record only when the options ask for
      // it.
      if (ccp || !o.isOpen) continue;
      SetWidth(i, 0, o.openSize);
      for (int k = 0; k < occurrences; ++k) {
        SetPosition(i, 0, k, next);
        next += o.openSize;
      }
    }
  }
}

std::vector<std::int64_t> CDetailedDataMap::GetUsedPositions(int i) const {
  std::vector<std::int64_t> cells;
  const int occurrences = GetOccurrenceCount(i);
  // One answer per cell: the cells are the placed codes themselves, over the occurrences. Codes at
  // -1 take no room.
  if (IsClosedItem(i) && GetExportFlag(i, 0) == 0) {
    for (int k = 0; k < occurrences; ++k)
      for (std::int32_t code : ResponseCodes(i))
        if (const std::int32_t p = GetPosition(i, code, k); p != -1) cells.push_back(p);
    return cells;
  }
  const std::int32_t w = GetWidth(i, 0);
  // For a closed field the span is what the answer slots cover, not the stated width. A width of 7
  // for 3 answers makes slots of 2 and a span of 6; a width of 2 for 3 answers makes slots of 1
  // and a span of 3.
  std::int64_t span = w;
  if (IsClosedItem(i)) {
    const std::int32_t m = std::max<std::int16_t>(1, m_questionnaire->GetQuestion(i).GetNbMaxReponse());
    std::int32_t u = w / m;
    if (u == 0 && w % m != 0) u = 1;
    span = static_cast<std::int64_t>(m) * u;
  }
  for (int k = 0; k < occurrences; ++k) {
    const std::int32_t p = GetPosition(i, 0, k);
    if (p < 0) continue;
    for (std::int64_t c = 0; c < span; ++c) cells.push_back(p + c);
  }
  return cells;
}

// Moves the questions after `question` so that they follow it closely, in their present order and
// with their present widths. What was not placed stays unplaced, and the questions up to
// `question` are untouched.
void CDetailedDataMap::AdjustFrom(bool ccp, const CDataMapOption& o, int question) {
  std::int64_t last = 0;
  // Goes back to the nearest earlier question that has cells, since the given one may have none.
  // The largest cell is taken, as the occurrences or codes need not be in ascending order.
  for (int i = question; i >= 0 && last == 0; --i) {
    const auto cells = GetUsedPositions(i);
    if (!cells.empty()) last = *std::max_element(cells.begin(), cells.end());
  }
  std::int32_t next = static_cast<std::int32_t>(last + 1), start = 0;
  for (int i = question + 1; i < m_questionnaire->GetNbreQuestion(); ++i) {
    if (GetUsedPositions(i).empty()) continue;
    const int occurrences = GetOccurrenceCount(i);
    if (IsClosedItem(i) && GetExportFlag(i, 0) == 0) {
      for (int k = 0; k < occurrences; ++k)
        for (std::int32_t code : ResponseCodes(i)) {
          if (GetPosition(i, code, k) == -1) continue;
          std::int32_t p = 0;
          AllocatePunch(p, next, ccp, o);
          SetPosition(i, code, k, p);
        }
    } else {
      for (int k = 0; k < occurrences; ++k) {
        if (GetPosition(i, 0, k) < 0) continue;
        AllocateBlock(start, next, GetWidth(i, 0), ccp, o);
        SetPosition(i, 0, k, start);
      }
    }
  }
}

bool CDetailedDataMap::Verify(int& question) {
  // The identifier is left out because only the question fields are compared with each other.
  CDataMapOption plain;
  plain.isId = false;
  const std::int64_t length = std::min<std::int64_t>(GetRecordLength(plain), std::int64_t{1} << 28);
  // Holds, for each cell, the index of the question that first claimed it, or -1. The length is
  // capped at 2 to the power 28 so that a huge stored position cannot demand an enormous table;
  // cells beyond it are not compared.
  std::vector<int> owner(static_cast<std::size_t>(length), -1);
  auto ask = [&](const std::string& message) {
    // Without a prompter there is nobody to accept a problem, so the first one makes the
    // verification fail. With one, an answer other than Yes does the same, and `question` then
    // holds the index to show.
    return m_prompter && m_prompter->AskYesNoCancel(message + " Voulez-vous continuer?") == IDataMapPrompter::kYes;
  };
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
    if (!IsMappedQuestion(i)) continue;
    const CQuestion& q = m_questionnaire->GetQuestion(i);
    if (IsClosedItem(i) && GetExportFlag(i, 0) == 1) {
      const std::int32_t w = GetWidth(i, 0), m = std::max<std::int16_t>(1, q.GetNbMaxReponse());
      if (w % m != 0 &&
          !ask(Printf("À la question '%s', la longueur (%d) n'est pas divisible par le nombre maximum de réponses (%d)",
                      q.GetShortcut().c_str(), w, m))) {
        question = i;
        return false;
      }
    }
    for (std::int64_t cell : GetUsedPositions(i)) {
      if (cell < 0 || cell >= length) continue;
      int& o = owner[static_cast<std::size_t>(cell)];
      if (o < 0) {
        o = i;
        continue;
      }
      // The position is shown counted from 1. Two occurrences of one question that overlap are
      // found as well, and the message then gives the same name twice. On Yes the rest of this
      // question's cells is skipped, which avoids one message per shared cell.
      if (ask(Printf("Position %lld utilisée par les questions '%s' et '%s'", static_cast<long long>(cell + 1),
                     m_questionnaire->GetQuestion(o).GetShortcut().c_str(), q.GetShortcut().c_str())))
        break;
      question = i;
      return false;
    }
  }
  return true;
}

void CDetailedDataMap::StartProgress(const std::string& text, int lower, int upper) {
  if (!m_progress) return;
  m_progress->SetText(text);
  m_progress->SetRange(lower, upper);
  m_progress->SetPos(lower);
}

bool CDetailedDataMap::ReportError(const std::string& message, SDetailedRun& run, std::int32_t questionId, int level) {
  // False means that the user cancelled, and callers pass it up to stop the run. The error is
  // counted and recorded in the messages whether it is shown or not.
  ++run.errors;
  run.messages.push_back(message);
  if (!run.show || !m_prompter) return true;
  auto it = run.levels.find(questionId);
  // Yes silences the same question up to the level just shown. After a Yes at level 1, another
  // error of level 1 is merely counted, while one of level 2 is asked again. No silences the whole
  // run. Codes such as 0, -1 and -2 keep errors unrelated to a question apart in the same table.
  if (it != run.levels.end() && it->second >= level) return true;
  switch (m_prompter->AskYesNoCancel(message + ".\n Montrer les erreurs suivantes ?")) {
    case IDataMapPrompter::kYes: run.levels[questionId] = level; return true;
    case IDataMapPrompter::kNo: run.show = false; return true;
    default: run.cancelled = true; return false;
  }
}

// ---- Exports ----

bool CDetailedDataMap::WriteField(std::u16string value, std::int32_t p, std::int32_t w, bool pad, int question,
                                  std::vector<char16_t>* text, std::vector<SCardCell>* cards,
                                  const CColBinaryType& type, SDetailedRun& run) {
  // A field without a position is not an error; it is just not exported.
  if (p < 0) return true;
  const CQuestion& q = m_questionnaire->GetQuestion(question);
  if (static_cast<std::int64_t>(value.size()) > w) {
    // Cut to its field: nothing is written over the following fields.
    if (!ReportError(Printf("A l'interview %d : la question '%s' prend la valeur '%s' (longueur:%d) alors que l'espace "
                            "alloué est %d ",
                            m_sequence, q.GetShortcut().c_str(), U8(value).c_str(), static_cast<int>(value.size()), w),
                     run, q.GetCodeQuestion(), 1))
      return false;
    value.resize(static_cast<std::size_t>(std::max(w, 0)));
  } else if (pad) {
    // Right-aligns the value: "42" in a field of 5 gets three leading spaces. Without `pad` the
    // value stands at the left and the rest of the field keeps the blanks of the record.
    value.insert(0, static_cast<std::size_t>(w) - value.size(), u' ');
  }
  if (cards) {
    aCCP at;
    at.SetIndex(p);
    // Never past the field's cards: the columns left on the record are the limit.
    type.SetCells(value, at, *cards);
  } else if (text) {
    for (std::size_t k = 0; k < value.size(); ++k) {
      const std::size_t at = static_cast<std::size_t>(p) + k;
      // The record was sized for the whole map, but writing past its end would corrupt memory, so
      // the bound is checked for each character.
      if (at >= text->size()) break;
      (*text)[at] = value[k];
    }
  }
  return true;
}

bool CDetailedDataMap::FillRecord(const CMasqueSaisie& m, const CDataMapOption& o, std::vector<char16_t>* text,
                                  std::vector<SCardCell>* cards, const CColBinaryType& type, SDetailedRun& run) {
  // Fills one record from one interview; the caller passes either `text` or `cards` and leaves the
  // other null. The record must come in blank, because an unanswered or unplaced field is skipped,
  // not erased. False means that the user cancelled at an error.
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
    if (!IsMappedQuestion(i)) continue;
    const CQuestion& q = m_questionnaire->GetQuestion(i);
    std::vector<std::string> occurrenceCodes, captions;
    GetOccurrences(i, occurrenceCodes, captions);
    for (int k = 0; k < static_cast<int>(occurrenceCodes.size()); ++k) {
      std::vector<std::int32_t> loopCodes;
      // "0" is the code outside loops, but a loop item coded 0 gives the same text; the level then
      // still leads to the lookup, and IsQuestionInLoop decides. The codes go to FindResponse
      // outermost first, the reverse of what FindAnswerSlot prepares.
      if (occurrenceCodes[k] != "0" || q.GetLevel() > 1) {
        CListe loops;
        if (m_questionnaire->IsQuestionInLoop(i, loops)) {
          std::vector<std::string> parts;
          CStaticTools::LireChaineSeparateurString(occurrenceCodes[k], ';', parts);
          for (const std::string& s : parts) loopCodes.push_back(static_cast<std::int32_t>(std::atol(s.c_str())));
        }
      }
      const int slot = m.FindResponse(q.GetCodeQuestion(), loopCodes);
      if (slot < 0) continue;
      const CReponse& r = m.GetReponse(slot);
      if (!r.EstTypeReponseLisible()) continue;
      const std::int32_t w = GetWidth(i, 0);
      const std::int32_t p = GetPosition(i, 0, k);
      if (IsClosedItem(i)) {
        std::vector<std::int32_t> answer;
        if (q.EstBoucle()) m.DonnerTouteReponseBoucle(slot, answer);
        else r.GetReponseAModalite(answer);
        // A leading -1, the don't-know answer, is removed, so that such an answer goes on as an
        // empty list. The binary form then shows zeros alone and the coded form its don't-know
        // text.
        if (!answer.empty() && answer.front() == -1) answer.erase(answer.begin());
        const std::vector<std::int32_t> codes = ResponseCodes(i);
        // In text, the positions of the codes are first set to 0 and the chosen ones then to 1.
        // This separates an answer without a chosen code (zeros) from a question that was skipped
        // (blanks), a difference ReadRecord relies on. Cards have no zeros: a missing punch says
        // the same.
        if (GetExportFlag(i, 0) == 0) {
          if (!cards)
            for (std::int32_t c : codes)
              if (const std::int32_t at = GetPosition(i, c, k); at >= 0 && text && static_cast<std::size_t>(at) < text->size())
                (*text)[static_cast<std::size_t>(at)] = u'0';
          for (std::int32_t a : answer) {
            // Codes below -3 are gathered under -3, the position ResponseCodes adds for free
            // answers.
            if (a < -3) a = -3;
            const std::int32_t at = GetPosition(i, a, k);
            if (at < 0) continue;
            if (cards) {
              aCCP pos;
              pos.SetIndex(at);
              type.PunchAt(pos.m_punch, pos, *cards);
            } else if (text && static_cast<std::size_t>(at) < text->size()) {
              (*text)[static_cast<std::size_t>(at)] = u'1';
            }
          }
          continue;
        }
        if (p < 0) continue;
        std::int32_t start = p;
        if (cards) {
          aCCP pos;
          pos.SetIndex(p);
          // A coded field starts at punch 1 of its column whatever punch the map holds; ReadRecord
          // makes the same correction.
          pos.m_punch = u'1';
          start = pos.GetIndex();
        }
        const std::int32_t mr = std::max<std::int16_t>(1, q.GetNbMaxReponse());
        // The field is divided into equal slots, one per possible answer: 6 columns for 3 answers
        // give slots of 2. A remainder is reported, and if the user goes on a slot is at least 1
        // wide.
        std::int32_t u = w / mr;
        if (w % mr != 0) {
          if (!ReportError(Printf("À la question '%s', la longueur (%d) n'est pas divisible par le nombre maximum de "
                                  "réponses (%d)",
                                  q.GetShortcut().c_str(), w, mr),
                           run, q.GetCodeQuestion(), 1))
            return false;
          u = std::max(1, u);
        }
        std::vector<std::string> texts;
        int width = u;
        const bool numeric = GetExportCodes(q, texts, o.closedDKAsZero, o.closedNoReplyText, o.useEntryCode, width);
        if (cards && !numeric) GetExportCodes(q, texts, o.closedDKAsZero, o.closedNoReplyText, false, width);
        std::u16string field;
        if (answer.empty()) {
          // No answer is written as one slot of zeros or of spaces, depending on the option.
          // ReadRecord turns a zero that matches no code back into -1.
          field = U16(o.closedDKAsZero ? Printf("%0*d", u, 0) : std::string(static_cast<std::size_t>(u), ' '));
        } else {
          for (std::int32_t a : answer) {
            if (a < -2) a = -3;
            const auto it = std::find(codes.begin(), codes.end(), a);
            if (it == codes.end()) continue;
            const std::size_t index = static_cast<std::size_t>(it - codes.begin());
            const std::u16string code = index < texts.size() ? U16(texts[index]) : std::u16string();
            // A code has to fill its slot exactly, since the reader cuts the field at fixed
            // distances; one of another length would shift the following answers. It is reported
            // and left out, and the remaining answers are still written.
            if (static_cast<std::int32_t>(code.size()) != u) {
              if (!ReportError(Printf("A l'interview %d : la question '%s' prend la valeur '%d' alors que sa longueur "
                                      "allouée est %d",
                                      m_sequence, q.GetShortcut().c_str(), static_cast<int>(index), u),
                               run, q.GetCodeQuestion(), 1))
                return false;
              continue;
            }
            // With a field of 6 and slots of 2, a fourth answer would need 8. The answers that fit
            // are kept and the error has level 2, so it is asked even after a level 1 error on the
            // same question was dismissed.
            if (static_cast<std::int32_t>(field.size()) + u > w) {
              if (!ReportError(Printf("Pour l'interview %d : la question '%s' prend  %d réponses alors qu'il n'y a de "
                                      "l'espace que pour %d ",
                                      m_sequence, q.GetShortcut().c_str(), static_cast<int>(answer.size()),
                                      u ? w / u : 0),
                               run, q.GetCodeQuestion(), 2))
                return false;
              break;
            }
            field += code;
          }
        }
        if (!WriteField(field, start, w, false, i, text, cards, type, run)) return false;
        continue;
      }
      if (p < 0) continue;
      double value = 0;
      if (q.EstDate()) {
        if (!CStaticTools::EstDouble(r.GetReponse(), value, true)) value = nuv::kNotSet;
        if (!WriteField(U16(DateText(value, q.m_dateKind)), p, w, true, i, text, cards, type, run)) return false;
      } else if (q.EstOuverte()) {
        std::string t = r.GetReponse();
        // A line break inside an answer would split the record, which is one line. Each character
        // is replaced by a space, so the length stays the same.
        std::replace(t.begin(), t.end(), '\r', ' ');
        std::replace(t.begin(), t.end(), '\n', ' ');
        if (!WriteField(U16(t), p, w, false, i, text, cards, type, run)) return false;
      } else {
        std::string t;
        if (q.EstBoucle()) {
          std::vector<std::int32_t> items;
          m.DonnerTouteReponseBoucle(slot, items);
          // A counting loop exports the number of its iterations, and an empty text when there are
          // none.
          t = items.empty() ? std::string() : std::to_string(items.size());
        } else if (CStaticTools::EstDouble(r.GetReponse(), value, true)) {
          // The format is built from the width: a field of 5 gives "%.5g", so 12345.678 becomes
          // 12346. The limit is on significant digits, so a sign or a decimal point can still make
          // the text too long: 3.14159 in a field of 4 becomes 3.142, which WriteField reports and
          // cuts.
          t = CStaticTools::FormatDoubleAsEnglish(Printf("%%.%dg", std::max(1, w)).c_str(), value);
        } else {
          t = r.GetReponse();
        }
        if (!WriteField(U16(t), p, w, !t.empty(), i, text, cards, type, run)) return false;
      }
    }
  }
  return true;
}

bool CDetailedDataMap::ExportFixedLength(const CToolsData& source, const std::string& path,
                                         const CDataMapOption& o, SDetailedRun& run) {
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  std::vector<std::int32_t> ids;
  if (!store || !store->Open(true) || !store->GetInterviewIds(ids)) {
    Message(store ? store->GetLastError() : why);
    return false;
  }
  ReadEachInterviewOnce(*store);
  // Numbers wider than their column would run over the first question.
  if (o.isId && !CDataMap::IdColumnHolds(o, static_cast<std::int64_t>(ids.size()))) {
    Message(CDataMap::IdColumnTooNarrow(o, static_cast<std::int64_t>(ids.size())));
    return false;
  }
  CTextFileWriter out;
  if (!out.Open(path, CTextFileWriter::kUtf16NoBom)) {
    Message(out.GetLastError());
    return false;
  }
  // One length for the whole file, so that lines have equal size whatever the interviews hold.
  const std::int64_t length = GetRecordLength(o);
  CMasqueSaisie m(m_questionnaire);
  m_sequence = 0;
  const CColBinaryType unused{SColBinaryType{}};
  StartProgress("Exportation des données", 1, static_cast<int>(ids.size()));
  for (std::int32_t id : ids) {
    ++m_sequence;
    if (m_progress) m_progress->SetPos(m_sequence);
    if (!store->ReadMasque(m, id, false)) {
      Message(store->GetLastError());
      out.Commit();
      return false;
    }
    std::vector<char16_t> line(static_cast<std::size_t>(length), u' ');
    if (o.isId) {
      // The number written is the rank in this export, not the stored identifier: the seventh
      // interview gives 007 in a column of 3.
      std::u16string number = U16(Printf("%0*d", o.idSize, m_sequence));
      if (static_cast<int>(number.size()) > o.idSize &&
          !ReportError(Printf("A l'interview %d : la longuer allouée pour les identifiants est seulement de %d",
                              m_sequence, o.idSize),
                       run, 0, 1)) {
        out.Commit();
        return false;
      }
      const std::size_t room = static_cast<std::size_t>(std::max(o.idSize, 0));
      // A number wider than its column is left out as a whole; a part of it would read as another
      // interview's number.
      for (std::size_t k = 0; number.size() <= room && k < number.size() && k < line.size(); ++k) line[k] = number[k];
    }
    if (!FillRecord(m, o, &line, nullptr, unused, run)) {
      out.Commit();
      return false;
    }
    out.Write(U8(std::u16string_view(line.data(), line.size())) + "\r\n");
    ++run.records;
  }
  if (!out.Commit()) {
    Message(out.GetLastError());
    return false;
  }
  m_lastError = Printf("Exportation terminée : %d erreur(s) - %d interview(s)", run.errors, static_cast<int>(ids.size()));
  if (m_prompter) m_prompter->Show(m_lastError);
  return true;
}

bool CDetailedDataMap::ExportCards(const CToolsData& source, const std::string& path, const CDataMapOption& o,
                                   const CColBinaryType& type, SDetailedRun& run) {
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  std::vector<std::int32_t> ids;
  if (!store || !store->Open(true) || !store->GetInterviewIds(ids)) {
    Message(store ? store->GetLastError() : why);
    return false;
  }
  ReadEachInterviewOnce(*store);
  // The cards cover every column a block writes: positions are punches, widths columns.
  std::int64_t lastCell = 0;
  for (const auto& [key, e] : m_entries)
    for (std::int32_t p : e.positions)
      if (p >= 0) lastCell = std::max<std::int64_t>(lastCell, p / 12 + std::max(1, e.width));
  // Two estimates are needed because positions count punches and widths count columns. A block of
  // 5 columns at punch 1900 starts in column 158 (from 0) and ends in 162, on the third card;
  // position plus width, 1905 / 960 + 1, would give 2. The larger result is used, up to 30000
  // cards.
  const int cardCount = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(GetRecordLength(o) / 960 + 1, lastCell / 80 + 1), 30000));
  const bool textCards = !type.IsPunchFormat();
  CTextFileWriter textOut;
  std::FILE* binary = nullptr;
  // Punch cards are written beside the target and renamed over it at the end, so the target's name
  // does not show a file still being written.
  const std::string temp = path + ".nuvpart";
  if (textCards) {
    if (!textOut.Open(path, o.unicode ? CTextFileWriter::kUtf16 : CTextFileWriter::kAnsi)) {
      Message(textOut.GetLastError());
      return false;
    }
  } else if (!(binary = std::fopen(temp.c_str(), "wb"))) {
    Message("Impossible d'ouvrir le fichier '" + path + "'");
    return false;
  }
  // Ends whichever output is in use. The result is false whenever `keep` is false, so an error
  // path can return it directly. The buffer is flushed and checked because a full disk may show up
  // only then.
  auto closeAll = [&](bool keep) {
    if (textCards) return keep ? textOut.Commit() : (textOut.Commit(), false);
    const bool ok = std::fflush(binary) == 0 && std::fclose(binary) == 0;
    binary = nullptr;
    if (!ok) std::remove(temp.c_str());
    return ok && std::rename(temp.c_str(), path.c_str()) == 0 && keep;
  };
  CMasqueSaisie m(m_questionnaire);
  m_sequence = 0;
  // First and last column both belong to the field, so columns 1 to 3 are 3 wide. The minimum of 1
  // keeps the formats below valid.
  const int numberWidth = std::max(1, type.m_colEnd - type.m_colStart + 1);
  const int idWidth = std::max(1, type.m_idEnd - type.m_idStart + 1);
  StartProgress("Exportation des données", 1, static_cast<int>(ids.size()));
  for (std::int32_t id : ids) {
    ++m_sequence;
    if (m_progress) m_progress->SetPos(m_sequence);
    if (!store->ReadMasque(m, id, false)) {
      Message(store->GetLastError());
      return closeAll(false);
    }
    // The record is a flat row of 80 cells per card, starting empty for each interview; card n
    // occupies the cells from (n - 1) * 80.
    std::vector<SCardCell> cells(static_cast<std::size_t>(cardCount) * 80);
    if (!FillRecord(m, o, nullptr, &cells, type, run)) return closeAll(false);
    for (int card = 1; card <= cardCount; ++card) {
      const std::u16string number = U16(Printf("%*u", numberWidth, static_cast<unsigned>(card)));
      const std::u16string idText =
          U16(textCards ? Printf("%*.*g", idWidth, 16, static_cast<double>(id)) : Printf("%.*g", idWidth, static_cast<double>(id)));
      std::vector<SCardCell> one(cells.begin() + (card - 1) * 80, cells.begin() + card * 80);
      // The card number and identifier are written after the data and win over anything mapped to
      // the same columns. Generate avoids the clash through the reserved columns. Both texts are
      // cut to their field so they do not spill into the answers.
      type.SetCells(number.substr(0, static_cast<std::size_t>(numberWidth)), aCCP(1, type.m_colStart, u'1'), one);
      if (type.m_isId) type.SetCells(idText.substr(0, static_cast<std::size_t>(idWidth)), aCCP(1, type.m_idStart, u'1'), one);
      if (textCards) {
        std::u16string line;
        for (const SCardCell& c : one) {
          // In a text card the two bytes of a cell hold one character, low byte first. An unused
          // cell is zero and must become a space to keep the line at 80 columns.
          const char16_t ch = static_cast<char16_t>(c.bytes[0] | c.bytes[1] << 8);
          line += ch == 0 ? u' ' : ch;
        }
        textOut.Write(U8(line) + "\r\n");
      } else {
        // Two bytes per column make 160 bytes per card, without a separator; ImportCards reads
        // blocks of that size.
        for (const SCardCell& c : one) std::fwrite(c.bytes, 1, 2, binary);
      }
    }
    ++run.records;
  }
  if (!closeAll(true)) {
    Message("Impossible d'écrire le fichier '" + path + "'");
    return false;
  }
  m_lastError = Printf("Exportation terminée : %d erreur(s) - %d interview(s)", run.errors, static_cast<int>(ids.size()));
  if (m_prompter) m_prompter->Show(m_lastError);
  return true;
}

bool CDetailedDataMap::ExportMapListing(int mode, const std::string& path, std::uint32_t language) {
  CTextFileWriter out;
  if (!out.Open(path, CTextFileWriter::kUtf16NoBom)) {
    Message(out.GetLastError());
    return false;
  }
  out.Write("Raccourci\tDémarrer\tLongueur\tType export\tOccurrences\tType question\tLibellé\r\n");
  // Gives the position in the form the mode asks for: mode 0 a cell counted from 1, mode 1 a card
  // position, another mode the keyword. An empty result means that there is nothing to list, and
  // the row is left out.
  auto startText = [&](int i, std::int32_t code, int k) -> std::string {
    const std::int32_t p = GetPosition(i, code, k);
    if (mode == 0) return p == -1 ? std::string() : std::to_string(p + 1);
    if (mode == 1) {
      aCCP c;
      c.SetIndex(p);
      return p >= 0 && c.IsValid() ? c.Format() : std::string();
    }
    return GetKeyword(i, code, k);
  };
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
    if (!IsMappedQuestion(i)) continue;
    const CQuestion& q = m_questionnaire->GetQuestion(i);
    std::vector<std::string> codes, captions;
    GetOccurrences(i, codes, captions);
    // With one occurrence its caption tells nothing, so the last column stays empty.
    if (captions.size() == 1) captions[0].clear();
    if (!IsClosedItem(i) || GetExportFlag(i, 0) == 1) {
      for (std::size_t k = 0; k < codes.size(); ++k) {
        const std::string s = startText(i, 0, static_cast<int>(k));
        if (s.empty()) continue;
        out.Write("'" + q.GetShortcut() + "'\t" + s + "\t" + std::to_string(GetWidth(i, 0)) + "\t \t1\t" + captions[k] + "\r\n");
      }
      continue;
    }
    for (std::int32_t code : ResponseCodes(i)) {
      // The caption kept for a code that is not among the listed answers, which is the case of the
      // -3 added for semi-open questions.
      std::string caption = "Autre (Spécifier)";
      for (int r = 0; r < q.GetNbreModalite(); ++r)
        if (q.GetModalite(r).GetCode() == code) caption = q.GetModalite(r).GetShortCaption(language);
      for (std::size_t k = 0; k < codes.size(); ++k) {
        const std::string s = startText(i, code, static_cast<int>(k));
        if (s.empty()) continue;
        out.Write("'" + q.GetShortcut() + ":" + caption + "'\t" + s + "\t1\tb\t1\t" + captions[k] + "\r\n");
      }
    }
  }
  if (!out.Commit()) {
    Message(out.GetLastError());
    return false;
  }
  return true;
}

// ---- Imports ----

int CDetailedDataMap::FindAnswerSlot(int question, const std::string& occurrenceCode, CMasqueSaisie& m) const {
  // Finds the place of the answer in the interview being built, or a negative number when there is
  // none. An occurrence "1;5" is turned into the list 5, 1, because here the codes go from the
  // innermost loop outwards.
  const CQuestion& q = m_questionnaire->GetQuestion(question);
  CListe loops;
  if (occurrenceCode == "0" || !m_questionnaire->IsQuestionInLoop(question, loops))
    return m.TrouverCodeQuestion(q.GetCodeQuestion(), 2, -1);
  std::vector<std::string> parts;
  CStaticTools::LireChaineSeparateurString(occurrenceCode, ';', parts);
  CListe codes;  // innermost first, as the engine takes them
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) codes.push_back(static_cast<int>(std::atol(it->c_str())));
  // GetOccurrences can stop before the last loop when the combinations become too many; such a
  // code has too few parts to name one answer.
  if (codes.size() != loops.size()) return -1;
  return m.FindAndPrepareResponse(question, codes, loops);
}

bool CDetailedDataMap::ReadRecord(const std::u16string* text, const std::vector<SCardCell>* cards, CMasqueSaisie& m,
                                  const CDataMapOption& o, const CColBinaryType& type, SDetailedRun& run) {
  // Reads w cells from p as text. An unplaced or empty field gives an empty string.
  auto field = [&](std::int32_t p, std::int32_t w) -> std::string {
    if (p < 0 || w <= 0) return {};
    if (cards) return U8(type.GetCellsText(p, w, *cards));
    std::u16string f;
    for (std::int32_t k = 0; k < w; ++k) {
      const std::size_t at = static_cast<std::size_t>(p) + static_cast<std::size_t>(k);
      f += at < text->size() ? (*text)[at] : u' ';  // a short line reads as spaces
    }
    return U8(f);
  };
  // Reports an answer the interview would not take, with the engine's own message when there is
  // one. Like ReportError it returns false when the user cancels.
  auto refused = [&](const CQuestion& q, const CMasqueSaisie::ErrorPtr& error, int level) {
    char head[32];
    std::snprintf(head, sizeof head, "Ligne % d : ", m_sequence);
    return ReportError(head + (error ? error->m_message : std::string("réponse refusée")), run, q.GetCodeQuestion(), level);
  };
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
    if (!IsMappedQuestion(i)) continue;
    const CQuestion& q = m_questionnaire->GetQuestion(i);
    std::vector<std::string> occurrences, captions;
    GetOccurrences(i, occurrences, captions);
    const std::int32_t w = GetWidth(i, 0);
    auto placed = [&] {
      for (int k = 0; k < static_cast<int>(occurrences.size()); ++k)
        if (GetPosition(i, 0, k) >= 0) return true;
      return false;
    };
    // Stated once per record instead of once per occurrence, and not at all for an open question
    // that has no place in the map.
    if (q.EstOuverte() && cards && type.IsPunchFormat() && placed()) {
      if (!ReportError(Printf("Les questions ouvertes (%s) ne sont pas supportées en mode binaire.", q.GetShortcut().c_str()),
                       run, q.GetCodeQuestion(), 1))
        return false;
      continue;
    }
    for (int k = 0; k < static_cast<int>(occurrences.size()); ++k) {
      CMasqueSaisie::ErrorPtr error;
      if (IsClosedItem(i)) {
        std::vector<std::int32_t> codes = ResponseCodes(i), chosen;
        // -1 is added last, so the earlier codes keep the indexes that the texts of GetExportCodes
        // follow.
        if (q.EstQuestion() && q.m_allowDK) codes.push_back(-1);
        if (GetExportFlag(i, 0) == 1) {
          const std::int32_t p = GetPosition(i, 0, k);
          if (p < 0) continue;
          const std::int32_t mr = std::max<std::int16_t>(1, q.GetNbMaxReponse());
          std::int32_t u = w / mr;
          if (w % mr != 0) {
            if (!ReportError(Printf("À la question '%s', la longueur (%d) n'est pas divisible par le nombre maximum de "
                                    "réponses (%d)",
                                    q.GetShortcut().c_str(), w, mr),
                             run, q.GetCodeQuestion(), 1))
              return false;
            u = std::max(1, u);
          }
          std::vector<std::string> texts;
          int width = u;
          const bool numeric = GetExportCodes(q, texts, o.closedDKAsZero, o.closedNoReplyText, o.useEntryCode, width);
          std::int32_t start = p;
          if (cards) {
            aCCP pos;
            pos.SetIndex(p);
            pos.m_punch = u'1';
            start = pos.GetIndex();
          }
          // Cards hold one character a column: a slot of u columns from the field's start.
          const std::u32string all = Utf8ToChars(cards ? U8(type.GetCellsText(start, mr * u, *cards)) : field(start, mr * u));
          for (std::int32_t s = 0; s < mr; ++s) {
            // The cutting is done on whole characters, not on UTF-8 bytes, so an accented letter
            // counts for one column. In a field of 6 with slots of 2, "0112" followed by blanks
            // gives "01", "12" and an empty slot, which is skipped.
            const std::size_t from = static_cast<std::size_t>(s) * static_cast<std::size_t>(u);
            if (from >= all.size()) break;
            const std::string slot = TrimRight(CharsToUtf8(all.substr(from, static_cast<std::size_t>(u))));
            if (slot.empty()) continue;
            bool found = false;
            long v = 0;
            // Numbers are compared by value, so "01", " 1" and "1" mean the same code. A slot that
            // is no number when the codes are numeric matches nothing and is reported below.
            if (numeric && CStaticTools::EstLong(Trim(slot), v)) {
              for (std::size_t c = 0; c < texts.size() && c < codes.size() && !found; ++c) {
                long cv = 0;
                if (CStaticTools::EstLong(Trim(texts[c]), cv) && cv == v) chosen.push_back(codes[c]), found = true;
              }
              // Zero is tried as a code first; if no code has that value it stands for don't know,
              // as the export writes it with closedDKAsZero.
              if (!found && v == 0) chosen.push_back(-1), found = true;
            } else if (!numeric) {
              for (std::size_t c = 0; c < texts.size() && c < codes.size() && !found; ++c)
                if (slot == texts[c] || slot == TrimRight(texts[c])) chosen.push_back(codes[c]), found = true;
            }
            if (!found) {
              char head[32];
              std::snprintf(head, sizeof head, "Ligne % d : ", m_sequence);
              if (!ReportError(head + Printf("Réponse (%s) non valide pour la question '%s'", slot.c_str(),
                                             q.GetShortcut().c_str()),
                               run, q.GetCodeQuestion(), 2))
                return false;
            }
          }
        } else {
          // `seen` records that the question was asked: a 0 in the text, or some punch in its
          // columns. Without it a blank field and a field of zeros could not be told apart.
          bool seen = false;
          for (std::int32_t c : codes) {
            const std::int32_t p = GetPosition(i, c, k);
            if (p < 0) continue;
            if (!cards) {
              const std::string cell = field(p, 1);
              if (cell == "1") chosen.push_back(c);
              else if (cell == "0") seen = true;
            } else {
              aCCP pos;
              pos.SetIndex(p);
              // The call returns the punches of one column, which several answers may share. In
              // punch format an answer is chosen when its own punch is among them; another punch
              // there still proves that the column was used.
              const std::u16string punches = type.GetCellsText(p, 1, *cards);
              if (!type.IsPunchFormat()) {
                // A text card holds one punch character a column.
                if (punches == u"1" || punches == std::u16string(1, pos.m_punch)) chosen.push_back(c);
                else if (punches == u"0") seen = true;
              } else {
                if (punches.find(pos.m_punch) != std::u16string::npos) chosen.push_back(c);
                if (!punches.empty()) seen = true;
              }
            }
          }
          // Asked but nothing chosen is stored as don't know. A field left blank adds nothing and
          // is skipped just below.
          if (chosen.empty() && seen) chosen.push_back(-1);
        }
        // Nothing is stored for an empty field, so the answer stays as the new interview had it.
        // The slot is looked up after this test because finding it may prepare loop iterations.
        if (chosen.empty()) continue;
        const int slot = FindAnswerSlot(i, occurrences[k], m);
        if (slot < 0) {
          // No answer slot for the value: reported, not dropped in silence.
          if (!ReportError(Printf("Ligne % d : la question '%s' n'a pas de réponse pour l'occurrence %s", m_sequence,
                                  q.GetShortcut().c_str(), occurrences[k].c_str()),
                           run, q.GetCodeQuestion(), 3))
            return false;
          continue;
        }
        // Cancelling is the sole reason to stop: a refused answer is reported, and the rest of the
        // record is still read.
        if (!m.StockerReponseModalite(slot, true, chosen, error) && !refused(q, error, 3)) return false;
        continue;
      }
      const std::int32_t p = GetPosition(i, 0, k);
      if (p < 0) continue;
      std::string value = field(p, w);
      // Leading spaces belong to a free text and are kept; those at the end are the filling of the
      // field. A date was padded at the left, so both sides are trimmed.
      if (q.EstOuverte()) value = TrimRight(value);
      else if (q.EstDate()) value = Trim(value);
      if (q.EstNumeriqueLibre() || (q.EstBoucle() && q.GetTypeQuestion() == nuv::kLoopCounter)) {
        double v = 0;
        // A field that is no number, blank ones included, is passed over without a report. The
        // option decides whether the decimal mark is read the English way.
        if (!CStaticTools::EstDouble(Trim(value), v, o.numericInEnglish) || v == nuv::kNotSet) continue;
        value = Trim(value);
      } else if (Trim(value).empty()) {
        continue;
      }
      const int slot = FindAnswerSlot(i, occurrences[k], m);
      if (slot < 0) {
        if (!ReportError(Printf("Ligne % d : la question '%s' n'a pas de réponse pour l'occurrence %s", m_sequence,
                                q.GetShortcut().c_str(), occurrences[k].c_str()),
                         run, q.GetCodeQuestion(), 3))
          return false;
        continue;
      }
      bool ok = true;
      if (q.EstDate()) ok = m.StockerReponseDate(slot, value, true, error);
      else if (q.EstOuverte()) ok = m.StockerReponseOuverte(slot, value, true, error);
      else ok = m.StockerReponseNumerique(slot, value, true, error);
      if (!ok && !refused(q, error, 1)) return false;
    }
  }
  return true;
}

bool CDetailedDataMap::ImportRecord(const std::u16string* text, const std::vector<SCardCell>* cards,
                                    CDBStructureVirtual& store, const CDataMapOption& o, const CColBinaryType& type,
                                    SDetailedRun& run) {
  CMasqueSaisie m(m_questionnaire);
  // Counts from the interviews stored so far, so a record refused by the store leaves its number
  // to the next one.
  m_sequence = run.records + 1;
  if (!m.Creer(m_sequence, 0, false)) return true;
  // False comes from a cancelled error message, and the record is then not written at all.
  if (!ReadRecord(text, cards, m, o, type, run)) return false;
  std::int32_t id = 0;
  if (store.WriteMasque(*m_questionnaire, m, id, 0, 1, true, false)) {
    ++run.records;
    return true;
  }
  // An interview the store refuses is reported and counted.
  char head[32];
  std::snprintf(head, sizeof head, "Ligne % d : ", m_sequence);
  // The code -1 stands for the record as a whole. Returning true after the report lets the import
  // go on with the next record.
  return ReportError(head + store.GetLastError(), run, -1, 1);
}

bool CDetailedDataMap::ImportFixedLength(const CToolsData& source, const std::string& path, const CDataMapOption& o,
                                         SDetailedRun& run) {
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  // The store is opened for writing and its answer tables are checked against the questionnaire
  // before the file is read, so a survey that cannot take the data is refused at once.
  if (!store || !store->Open(false) || !store->VerifyResponseStructure(*m_questionnaire)) {
    Message(store ? store->GetLastError() : why);
    return false;
  }
  CTextFileReader in;
  // The export writes UTF-16LE without a signature: read it back as such.
  if (!in.Open(path, true)) {
    Message("Impossible d'ouvrir le fichier '" + path + "'");
    return false;
  }
  const CColBinaryType unused{SColBinaryType{}};
  std::string line;
  std::int64_t done = 0, got = 0;
  // Progress is counted in the file's own units and limited to 2 to the power 30, because the
  // gauge takes an int while the length has 64 bits.
  StartProgress("Importation des données", 1, static_cast<int>(std::min<std::int64_t>(in.Length(), 1 << 30)));
  while (in.ReadLine(line, &got)) {
    done += got;
    if (m_progress) m_progress->SetPos(static_cast<int>(std::min<std::int64_t>(done, 1 << 30)));
    const std::u16string record = U16(line);
    // The identifier column is not read: ReadRecord visits mapped questions alone, and interviews
    // receive new numbers. False means that the user cancelled.
    if (!ImportRecord(&record, nullptr, *store, o, unused, run)) return false;
  }
  // Releases the store before the closing message, so the survey is not held open while the user
  // reads it.
  store.reset();
  m_lastError = Printf("Importation terminée. %d interview(s) - %d erreur(s)", run.records, run.errors);
  if (m_prompter) m_prompter->Show(m_lastError);
  return true;
}

bool CDetailedDataMap::ImportCards(const CToolsData& source, const std::string& path, const CDataMapOption& o,
                                   const CColBinaryType& type, SDetailedRun& run) {
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  if (!store || !store->Open(false) || !store->VerifyResponseStructure(*m_questionnaire)) {
    Message(store ? store->GetLastError() : why);
    return false;
  }
  std::int64_t lastCell = 0;
  for (const auto& [key, e] : m_entries)
    for (std::int32_t p : e.positions)
      if (p >= 0) lastCell = std::max<std::int64_t>(lastCell, p / 12 + std::max(1, e.width));
  // The same computation as in ExportCards, so one map and one set of options give the same number
  // of cards in both directions.
  const int cardCount =
      static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(GetRecordLength(o) / 960 + 1, lastCell / 80 + 1), 30000));
  // Collects the cards of one interview until the next begins. `pending` tells whether a card has
  // been placed in it, so that an empty record is not imported.
  std::vector<SCardCell> record(static_cast<std::size_t>(cardCount) * 80);
  bool pending = false;
  long previousCard = 0;
  double previousId = -987654321;
  // Adds one card to the record, first storing the finished interview when this card begins
  // another. False means that the import was cancelled.
  auto place = [&](const std::vector<SCardCell>& card, long number, double id) {
    // With identifiers, a change of identifier starts an interview. Without them, a break in the
    // numbering does: in 1, 2, 1, 2 the second 1 is not 3 and starts one, and in 1, 3 the 3 does
    // as well, since 2 was expected.
    const bool starts = type.m_isId ? static_cast<long long>(id) != static_cast<long long>(previousId)
                                    : number != previousCard + 1;
    if (starts && pending) {
      if (!ImportRecord(nullptr, &record, *store, o, type, run)) return false;
      // Cleared so that a card missing from the next interview does not keep the answers of the
      // previous one.
      std::fill(record.begin(), record.end(), SCardCell{});
      pending = false;
    }
    previousCard = number;
    previousId = id;
    // A card number outside the record's cards has no place in it.
    if (number < 1 || number > cardCount) {
      // The code -2 keeps these messages apart from those about questions and records. The card is
      // passed over and reading goes on, unless the user cancels.
      return ReportError(Printf("Carte %ld hors de l'enregistrement (1 à %d)", number, cardCount), run, -2, 1);
    }
    std::copy(card.begin(), card.end(), record.begin() + (number - 1) * 80);
    pending = true;
    return true;
  };
  if (!type.IsPunchFormat()) {
    CTextFileReader in;
    if (!in.Open(path)) {
      Message("Impossible d'ouvrir le fichier '" + path + "'");
      return false;
    }
    std::string line;
    std::int64_t done = 0, got = 0;
    StartProgress("Importation des données", 1, static_cast<int>(std::min<std::int64_t>(in.Length(), 1 << 30)));
    while (in.ReadLine(line, &got)) {
      done += got;
      if (m_progress) m_progress->SetPos(static_cast<int>(std::min<std::int64_t>(done, 1 << 30)));
      std::u16string chars = U16(line);
      // A short line is filled with spaces and a long one cut, so that a card has exactly 80
      // columns.
      chars.resize(80, u' ');
      std::vector<SCardCell> card(80);
      type.SetCells(chars, aCCP(1, 1, u'1'), card);
      // Reads a number between two columns counted from 1, both included. A blank or unreadable
      // field gives 0, which as a card number is outside the record and is reported by `place`.
      auto number = [&](int from, int to) {
        long v = 0;
        const std::string t = Trim(U8(chars.substr(static_cast<std::size_t>(std::max(1, from) - 1),
                                                    static_cast<std::size_t>(std::max(0, to - from + 1)))));
        return CStaticTools::EstLong(t, v) ? v : 0L;
      };
      const long cardNumber = number(type.m_colStart, type.m_colEnd);
      const double id = type.m_isId ? static_cast<double>(number(type.m_idStart, type.m_idEnd)) : 0;
      if (!place(card, cardNumber, id)) return false;
    }
  } else {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      Message("Impossible d'ouvrir le fichier '" + path + "'");
      return false;
    }
    std::vector<SCardCell> card(80);
    bool ok = true;
    std::error_code ec;
    // The size serves the gauge alone; failing to get it does not stop the import.
    const std::int64_t length = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
    StartProgress("Importation des données", 1, ec ? 0 : static_cast<int>(std::min<std::int64_t>(length, 1 << 30)));
    std::int64_t done = 0;
    // Reads straight into 80 cells of 2 bytes, which holds as long as SCardCell is just those two
    // bytes. An incomplete block at the end of the file ends the loop and is not used.
    while (ok && std::fread(card.data(), 1, 160, f) == 160) {
      done += 160;
      if (m_progress) m_progress->SetPos(static_cast<int>(std::min<std::int64_t>(done, 1 << 30)));
      ok = place(card, type.ReadCardNumber(card.data()), type.m_isId ? type.ReadId(card.data()) : 0);
    }
    // Closed before the result is examined, so a cancelled import releases the file too.
    std::fclose(f);
    if (!ok) return false;
  }
  // `place` stores an interview when the following one begins, so the last one has to be stored
  // here.
  if (pending && !ImportRecord(nullptr, &record, *store, o, type, run)) return false;
  store.reset();
  m_lastError = Printf("Importation terminée. %d interview(s) - %d erreur(s)", run.records, run.errors);
  if (m_prompter) m_prompter->Show(m_lastError);
  return true;
}

}  // namespace nuvratools
