/*
 * Decides which stored interviews match a condition on one question. A CFilterCondition is built
 * by one of its three factories and tested against an answer by Matches. RunFilter makes a working
 * questionnaire around the question and takes the fastest way the store allows: the code fields
 * read as columns, then one pass over the file, then one read per interview. All three ways end in
 * the same Matches, so they must present an answer to it in the same form. KeepMatching then
 * narrows an existing list by a result, and CountUnreadable tells how many interviews a filter
 * would have to leave out.
 */
#include "entry/core/InterviewFilter.h"

#include <algorithm>
#include <unordered_set>

#include "entry/core/Survey.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/jet/Columns.h"
#include "platform/jet/Database.h"
#include "platform/jet/Schema.h"

namespace nuvraentry {

// Each factory sets the fields of its own kind and leaves the others at their defaults; Matches
// reads no field of another kind.
CFilterCondition CFilterCondition::Closed(int mode, std::vector<std::int32_t> codes) {
  CFilterCondition c;
  c.kind = Kind::Closed;
  c.mode = mode;
  c.codes = std::move(codes);
  return c;
}

// `a` and `b` play no part for operators 0 and 1, and `b` counts for 8 and 9 only.
CFilterCondition CFilterCondition::Numeric(int op, double a, double b) {
  CFilterCondition c;
  c.kind = Kind::Numeric;
  c.op = op;
  c.a = a;
  c.b = b;
  return c;
}

CFilterCondition CFilterCondition::Open(const std::string& text, bool wholeField, bool caseSensitive) {
  CFilterCondition c;
  c.kind = Kind::Open;
  // Lowered once here, so Matches lowers the answer alone. A condition filled in by hand without
  // case sensitivity must hold lower-case text already.
  c.text = caseSensitive ? text : ToLowerUtf8(text);
  c.wholeField = wholeField;
  c.caseSensitive = caseSensitive;
  return c;
}

namespace {

// Maps one capital to its small letter by code point ranges, without the C locale. The points
// excluded by name have no partner at the regular distance: 0xD7, for one, is the multiplication
// sign.
char32_t Lower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // Capitals and small letters alternate here. In most of the range the capital is even (0x100
  // gives 0x101); in the two inner ranges it is odd (0x139 gives 0x13A). 0x178 is left out because
  // its small letter lies back at 0xFF.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x178)
    return ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) ? (c % 2 ? c + 1 : c) : (c % 2 ? c : c + 1);
  if (c == 0x178) return 0xFF;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// A closed question outside loops whose answer fields all lie in the
// interview table as whole numbers: each interview's codes read straight from
// the fields, as an interview read would take them (Null and the empty slot
// skipped), without building the interview. False when the question is not
// of that kind or the table does not hold its fields so.
bool ReadClosedCodes(CDBStructure& file, const CQuestionnaire& questionnaire, int index,
                     std::vector<std::int32_t>& ids, std::vector<std::vector<std::int32_t>>& codes) {
  const CQuestion& q = questionnaire.GetQuestion(index);
  CListe loops;
  // The columns hold no loop iteration to tell answers apart, so a loop, or a question inside one,
  // is left to the pass over the interviews.
  if (!q.EstAModalite() || q.EstBoucle() || q.m_responseTable != 1 || questionnaire.IsQuestionInLoop(index, loops))
    return false;
  std::vector<std::int32_t> tables;
  bool perPosition = false;
  q.GetTablePerResponse(tables, perPosition);
  if (perPosition && std::any_of(tables.begin(), tables.end(), [](std::int32_t t) { return t != 1; })) return false;
  try {
    platform::jet::Database& db = file.GetDatabase();
    const std::string table = nuv::qes::ResponseTableName(1);
    if (!db.TableExists(table)) return false;
    const platform::jet::TableDef def = db.GetTableDef(table);
    // The key comes first, so column 0 of the result holds the identifiers and column p the answer
    // at position p.
    std::vector<platform::jet::ColumnRequest> fields{{nuv::qes::KeyName(1), platform::jet::ColumnType::Long, 0, 0}};
    for (int p = 1; p <= q.GetNbMaxReponse(); ++p) fields.push_back({nuv::qes::FieldName(q.GetCodeQuestion(), p),
                                                                     platform::jet::ColumnType::Long, 0, 0});
    // Each field must exist and be stored as Long before anything is read; one field of another
    // type sends the whole question to the slower pass.
    for (const auto& f : fields) {
      const auto it = std::find_if(def.fields.begin(), def.fields.end(), [&](const auto& d) { return d.name == f.field; });
      if (it == def.fields.end() || it->type != platform::jet::FieldType::Long) return false;
    }
    // The table's own order: no interview is built, so none is needed in key order.
    const platform::jet::ColumnSet read = platform::jet::ReadColumns(db, table, "", fields);
    ids.assign(read.columns[0].longs.begin(), read.columns[0].longs.end());
    // `ids` and `codes` run in parallel, one entry per row. A row holding 3, Null, 7 gives {3, 7};
    // a row without an answer gives an empty list, which Matches handles.
    codes.assign(read.rows, {});
    for (std::size_t c = 1; c < read.columns.size(); ++c) {
      const platform::jet::Column& column = read.columns[c];
      for (std::size_t r = 0; r < read.rows; ++r)
        if (!column.null[r] && column.longs[r] != nuv::qes::kCodeEmptySlot) codes[r].push_back(column.longs[r]);
    }
    return true;
  } catch (const std::exception&) {
    return false;  // the pass over the interviews tells what is wrong
  }
}

}  // namespace

// Latin, Greek and Cyrillic capitals; other scripts and malformed bytes are
// kept as they are.
std::string ToLowerUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // NextCodePoint moves `i` on, and the loop has no step of its own, so the start is kept here
    // to copy a malformed byte unchanged.
    const std::size_t at = i;
    char32_t c = 0;
    if (platform::encoding::NextCodePoint(text, i, c)) platform::encoding::AppendUtf8(out, Lower(c));
    else out += text[at];
  }
  return out;
}

// Tests one answer, already picked for its question and iteration. An unknown mode or operator
// matches nothing.
bool CFilterCondition::Matches(const CReponse& response) const {
  switch (kind) {
    case Kind::Closed: {
      std::vector<std::int32_t> have = response.GetCodes();
      // An answer without codes stands as -2, so it fails "at least one" and passes "none" unless
      // -2 itself was chosen. It also keeps the all_of over `have` from being true of an empty
      // list.
      if (have.empty()) have.push_back(-2);
      auto in = [](const std::vector<std::int32_t>& set, std::int32_t v) {
        return std::find(set.begin(), set.end(), v) != set.end();
      };
      // With 1 and 3 held: choosing {1} satisfies modes 0 and 2, choosing {1, 3, 4} modes 0 and 3,
      // and choosing {1, 3} modes 0, 2, 3 and 4. With nothing chosen, modes 1 and 2 match every
      // answer and the others none.
      const bool someChosen = std::any_of(have.begin(), have.end(), [&](std::int32_t v) { return in(codes, v); });
      const bool allChosenHeld = std::all_of(codes.begin(), codes.end(), [&](std::int32_t v) { return in(have, v); });
      const bool allHeldChosen = !codes.empty() && std::all_of(have.begin(), have.end(), [&](std::int32_t v) { return in(codes, v); });
      switch (mode) {
        case 0: return someChosen;
        case 1: return !someChosen;
        case 2: return allChosenHeld;
        case 3: return allHeldChosen;
        case 4: return allChosenHeld && allHeldChosen;
        default: return false;
      }
    }
    case Kind::Numeric: {
      double x = kNotAskedValue;
      // Text that does not read as a number counts as not asked; `x` is set again because the
      // failed call may have changed it.
      if (!CStaticTools::EstDouble(response.GetReponse(), x, true)) x = kNotAskedValue;
      // Both special values leave before the comparisons. Otherwise, being large negatives, they
      // would satisfy "< 10" or "<> 5" and keep interviews that hold no number.
      if (x == kNotAskedValue) return op == 1;
      if (x == kNoResponseValue) return op == 0;
      switch (op) {
        case 2: return x == a;
        case 3: return x != a;
        case 4: return x < a;
        case 5: return x <= a;
        case 6: return x > a;
        case 7: return x >= a;
        // Both bounds belong to the range, and operator 9 is its exact opposite: with 18 and 30,
        // the value 30 matches 8 and 31 matches 9. Bounds given in reverse make 8 match no number
        // and 9 every number.
        case 8: return a <= x && x <= b;
        case 9: return x < a || x > b;
        default: return false;
      }
    }
    case Kind::Open: {
      const std::string value = caseSensitive ? response.GetReponse() : ToLowerUtf8(response.GetReponse());
      // An empty text is found in any answer, but as a whole field it equals only an empty one.
      return wholeField ? value == text : value.find(text) != std::string::npos;
    }
  }
  return false;
}

std::vector<std::int32_t> LoopCodesOf(const CMasqueSaisie& engine, int slot) {
  std::vector<std::int32_t> codes;
  CListe iterations;
  // A slot out of range or outside loops gives an empty list, which is what RunFilter compares
  // with for a question outside loops.
  if (slot < 0 || slot >= engine.GetNbreReponse() || !engine.EstReponseDansBoucles(slot, iterations)) return codes;
  // Walked from the end because the engine lists the innermost loop first.
  for (int i = iterations.GetSize() - 1; i >= 0; --i) codes.push_back(engine.GetReponse(iterations.GetAt(i)).GetReponseAModalite());
  return codes;
}

bool RunFilter(CDBStructureVirtual& store, const CQuestionnaire& questionnaire, std::int32_t questionId,
               const std::vector<std::int32_t>& loopCodes, const CFilterCondition& condition,
               const std::vector<std::int32_t>& ids, std::vector<std::int32_t>& matching, std::string& error,
               const std::function<bool(std::size_t)>& progress, std::size_t* unreadable) {
  matching.clear();
  // Only the one-by-one reads at the end count here; a pass that reads through leaves it at 0.
  if (unreadable) *unreadable = 0;
  int index = -1;
  if (!questionnaire.FindQuestionById(questionId, index)) {
    error = "The question " + std::to_string(questionId) + " is not in the questionnaire";
    return false;
  }
  CQuestionnaire sub;
  std::vector<int> targetToSource;
  if (!questionnaire.CreateWorkingSubQuestionnaire(std::vector<int>{index}, sub, targetToSource)) {
    error = sub.GetLastError();
    return false;
  }
  sub.PreparerSaisie();
  // The list may change while the pass lets the windows run: it works on its own copy.
  const std::vector<std::int32_t> list = ids;
  CMasqueSaisie engine(&sub);
  // The working questionnaire can hold more than the question asked for, so slots are picked by
  // question code, then by iteration. One matching slot is enough.
  auto matches = [&](const CMasqueSaisie& m) {
    for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
      const CReponse& r = m.GetReponse(slot);
      if (r.IsIteration() || r.GetQuestionIndex() < 0 || r.GetQuestionIndex() >= sub.GetNbreQuestion()) continue;
      if (sub.GetQuestion(r.GetQuestionIndex()).GetCodeQuestion() != questionId) continue;
      if (LoopCodesOf(m, slot) == loopCodes && condition.Matches(r)) return true;
    }
    return false;
  };
  // A questionnaire file is read in one pass over its tables, far faster
  // than one read per interview.
  if (auto* file = dynamic_cast<CDBStructure*>(&store)) {
    // The list's places by identifier; the pass meets the interviews in key
    // order, so the search mostly starts where the last one ended.
    std::vector<std::pair<std::int32_t, std::size_t>> where(list.size());
    // Sorting pairs puts equal identifiers side by side. The list {7, 3, 7} becomes (3,1), (7,0),
    // (7,2), so interview 7 marks places 0 and 2.
    for (std::size_t i = 0; i < list.size(); ++i) where[i] = {list[i], i};
    std::sort(where.begin(), where.end());
    std::size_t from = 0;
    // Marks go by place in the list, so the result keeps the caller's order whatever order the
    // store is read in.
    std::vector<char> matched(list.size(), 0);
    std::size_t seen = 0;
    // Marks the list's places of interview `id`; false when the pass is to stop.
    auto take = [&](std::int32_t id, const std::function<bool()>& yes) {
      auto byId = [](const std::pair<std::int32_t, std::size_t>& e, std::int32_t v) { return e.first < v; };
      auto it = from < where.size() && where[from].first == id
                    ? where.begin() + static_cast<std::ptrdiff_t>(from)
                    : std::lower_bound(where.begin(), where.end(), id, byId);
      // The store may hold interviews outside the list: they are passed over without being tested
      // or counted for `progress`.
      if (it == where.end() || it->first != id) return true;
      // Tested once, however many times the identifier stands in the list.
      const bool match = yes();
      for (; it != where.end() && it->first == id; ++it) {
        matched[it->second] = match;
        if (progress && !progress(seen++)) return false;
      }
      from = static_cast<std::size_t>(it - where.begin());
      return true;
    };
    bool read = false;
    std::vector<std::int32_t> stored;
    std::vector<std::vector<std::int32_t>> codes;
    // The columns give codes and no iteration, so this way serves closed conditions outside loops;
    // numeric and open conditions need the answer's text.
    if (condition.kind == CFilterCondition::Kind::Closed && loopCodes.empty() &&
        ReadClosedCodes(*file, questionnaire, index, stored, codes)) {
      read = true;
      CReponse answer;
      for (std::size_t r = 0; r < stored.size() && read; ++r)
        read = take(stored[r], [&] {
          answer.SetReponseAModalite(codes[r]);
          return condition.Matches(answer);
        });
      read = true;  // a pass stopped by `progress` ends as the interviews' pass does
    } else {
      read = file->ReadMasques(engine, [&](CMasqueSaisie& m) {
        return take(m.GetInterviewId(), [&] { return matches(m); });
      });
    }
    if (read) {
      // Interviews the store does not hold (they never match) end the count.
      while (progress && seen < list.size() && progress(seen)) ++seen;
      // Filled only once the pass has ended well, so a pass that failed midway leaves nothing in
      // `matching`. After a stop by `progress`, the matches found so far are kept.
      for (std::size_t i = 0; i < list.size(); ++i)
        if (matched[i]) matching.push_back(list[i]);
      return true;
    }
    // The failed pass may have left part of an interview in the engine. Its marks are dropped, and
    // the reads below start over from the first identifier, with `progress` again from 0.
    engine = CMasqueSaisie(&sub);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (store.ReadMasque(engine, list[i], true)) {
      if (matches(engine)) matching.push_back(list[i]);
    } else if (unreadable && store.GetLastCase() != platform::jet::FailCase::kOther) {
      ++*unreadable;  // not a missing interview: one the file holds and could not give
    }
    if (progress && !progress(i)) break;
  }
  return true;
}

// A file that reads through to its end gives 0 at once, without a look at `ids`. Otherwise each
// identifier is read by itself, and one listed twice counts twice.
std::size_t CountUnreadable(CDBStructureVirtual& store, CQuestionnaire& questionnaire,
                            const std::vector<std::int32_t>& ids) {
  ReadWithoutMapping(store);
  CMasqueSaisie engine(&questionnaire);
  if (auto* file = dynamic_cast<CDBStructure*>(&store))
    if (file->ReadMasques(engine, [](CMasqueSaisie&) { return true; })) return 0;
  std::size_t unreadable = 0;
  for (const std::int32_t id : ids)
    if (!store.ReadMasque(engine, id, true) && store.GetLastCase() != platform::jet::FailCase::kOther) ++unreadable;
  return unreadable;
}

// Narrows a list already filtered: {5, 2, 9} with {9, 5} matching gives {5, 9}. Repeats in
// `current` stay, and an empty `matching` empties the list.
std::vector<std::int32_t> KeepMatching(const std::vector<std::int32_t>& current, const std::vector<std::int32_t>& matching) {
  const std::unordered_set<std::int32_t> set(matching.begin(), matching.end());
  std::vector<std::int32_t> kept;
  for (std::int32_t id : current)
    if (set.count(id)) kept.push_back(id);
  return kept;
}

}  // namespace nuvraentry
