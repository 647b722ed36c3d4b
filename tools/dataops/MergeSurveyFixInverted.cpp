// The loop level ids of a column-wise store recomputed from the loops'
// stored answers, every loop checked before anything is written, and the
// folder replaced whole.
#include <algorithm>
#include <map>

#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {
namespace {

// Brings the item codes in an inverted store's loop rows back into line with the loops' stored
// answers. FixInverted reads the level ids of the loops into memory, works out the code each row
// should hold, changes the rows there and carries each change into the loops nested inside. Loops
// are taken in questionnaire order, so an inner loop is matched against parent ids that are
// already repaired. Writing starts only after every changed loop has passed the order check, and
// the swap is committed last.
const char* const kTooComplex = "Fichier trop complexe - veuillez contacter le support!";

// One loop's rows in memory. Column 0 of ids is the interview id, then comes one item code per
// enclosing loop, and column depth + 1 is the loop's own item code. A loop inside one other has
// depth 1 and three columns.
struct SLoop {
  int index = 0, depth = 0;
  std::int32_t id = 0;
  CVectorLevelID ids;
  bool changed = false;
};

// With depth + 1 columns this is the key of the enclosing record, as wide as a row of the parent
// loop's ids.
CRecordId Prefix(const CVectorLevelID& v, std::int32_t row, int columns) {
  CRecordId id;
  for (int c = 0; c < columns; ++c) id.Add(v.GetAt(row, c));
  return id;
}

// Rows equal in their first depth + 1 columns lie under the same enclosing record.
bool SamePrefix(const CVectorLevelID& v, std::int32_t a, std::int32_t b, int columns) {
  for (int c = 0; c < columns; ++c)
    if (v.GetAt(a, c) != v.GetAt(b, c)) return false;
  return true;
}

}  // namespace

// repaired counts changed loops, not rows, and includes a loop whose only change came from a loop
// around it.
bool CMergeSurvey::FixInverted(const CToolsData& source, int& repaired) {
  repaired = 0;
  if (source.GetSourceType() != CToolsData::inverted)
    return Fail("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.");
  std::string error;
  dataops::CInvertedSwap swap;
  if (!swap.Begin(source, error)) return Fail(error);
  CDBStructureInverted& store = swap.Store();
  const CQuestionnaire& q = *source.GetQuestionnaire();
  CVectorLevelID interviews(1);
  if (!store.ReadLevelIdVector(0, 1, interviews)) interviews.Reset(1);

  // Every loop's level ids, read before any is changed.
  std::vector<SLoop> loops;
  std::map<int, std::size_t> byIndex;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    if (!question.EstBoucle()) continue;
    CListe outer;
    q.IsQuestionInLoop(i, outer);
    SLoop loop;
    loop.index = i;
    loop.depth = static_cast<int>(outer.size());
    loop.id = question.GetCodeQuestion();
    loop.ids = CVectorLevelID(loop.depth + 2);
    // A loop left out here is also missing from byIndex, so a loop directly inside it cannot look
    // up its parent rows later.
    if (!store.ReadLevelIdVector(loop.id, loop.depth + 2, loop.ids) ||
        loop.ids.GetWidth() != loop.depth + 2)
      continue;
    byIndex.emplace(i, loops.size());
    loops.push_back(std::move(loop));
  }

  for (SLoop& loop : loops) {
    const CQuestion& question = q.GetQuestion(loop.index);
    if (question.GetTypeQuestion() == nuv::kLoopCounter) continue;
    const int d = loop.depth;
    CVectorResponse answers;
    if (!store.ReadLoopResponseVector(question, answers)) continue;
    std::vector<std::int32_t> codes;
    // Answer cells are positions in this list, so the order of the appends matters. With responses
    // 10, 20, 30 and both extras, cell 1 gives 20, cell 3 the other-specify code, cell 4 the
    // no-answer code, and cell 5 gives -1.
    question.DonnerCodeModalites(codes, true);
    if (question.EstSemiOuverte()) codes.push_back(nuv::kCodeOtherSpecify);
    if (question.m_allowDK) codes.push_back(nuv::kCodeNoAnswer);
    auto codeAt = [&](std::int32_t cell) {
      return cell >= 0 && cell < static_cast<std::int32_t>(codes.size())
                 ? codes[static_cast<std::size_t>(cell)]
                 : std::int32_t{-1};
    };
    // What each row's item code should be.
    std::vector<std::int32_t> wanted(static_cast<std::size_t>(loop.ids.GetRows()), -1);
    if (answers.GetWidth() == 1) {
      // One cell per item row.
      for (std::int32_t r = 0; r < loop.ids.GetRows() && r < answers.GetRows(); ++r)
        wanted[static_cast<std::size_t>(r)] = codeAt(answers.GetAt(r, 0));
    } else {
      // One row per enclosing record listing its items: the item rows under
      // that record hold those codes in order.
      const CVectorLevelID* parent = &interviews;
      if (d > 0) {
        CListe outer;
        q.IsQuestionInLoop(loop.index, outer);
        const auto found = byIndex.find(outer.front());
        if (found == byIndex.end()) continue;
        parent = &loops[found->second].ids;
      }
      for (std::int32_t r = 0; r < loop.ids.GetRows();) {
        // Rows r to end - 1 form one run under the same enclosing record; the scan relies on such
        // rows being adjacent.
        std::int32_t end = r + 1;
        while (end < loop.ids.GetRows() && SamePrefix(loop.ids, r, end, d + 1)) ++end;
        std::int32_t prow = -1;
        // The row found in the parent's ids is also the row of that record in answers. A top loop
        // looks up the interview id, a nested one the whole prefix.
        if (d == 0 ? !parent->FindFirstById(loop.ids.GetAt(r, 0), prow)
                   : !parent->FindRecord(Prefix(loop.ids, r, d + 1), prow))
          prow = -1;
        if (prow >= 0 && prow < answers.GetRows()) {
          std::vector<std::int32_t> items;
          for (std::int32_t k = 0; k < answers.GetWidth(); ++k) {
            const std::int32_t c = codeAt(answers.GetAt(prow, k));
            if (c != -1 && std::find(items.begin(), items.end(), c) == items.end())
              items.push_back(c);
          }
          // Item rows are kept in ascending code order, so cells giving 30, 10, 30 become 10, 30
          // and fill a run of exactly two rows.
          std::sort(items.begin(), items.end());
          // Only a record with as many item rows as items can be repaired.
          if (static_cast<std::int32_t>(items.size()) == end - r)
            for (std::int32_t k = r; k < end; ++k)
              wanted[static_cast<std::size_t>(k)] = items[static_cast<std::size_t>(k - r)];
        }
        r = end;
      }
    }
    // Old code to new one per enclosing record, for the loops inside.
    std::map<std::vector<std::int32_t>, std::int32_t> moved;
    for (std::int32_t r = 0; r < loop.ids.GetRows(); ++r) {
      const std::int32_t want = wanted[static_cast<std::size_t>(r)];
      if (want == -1 || want == loop.ids.GetAt(r, d + 1)) continue;
      std::vector<std::int32_t> key;
      // The key is taken before SetAt, so it holds the old code, which the nested loops still
      // carry.
      for (int c = 0; c <= d + 1; ++c) key.push_back(loop.ids.GetAt(r, c));
      // Two rows with the same old key cannot be told apart by the loops inside, so the repair
      // stops.
      if (!moved.emplace(key, want).second) return Fail(kTooComplex);
      loop.ids.SetAt(r, d + 1, want);
      loop.changed = true;
    }
    if (!loop.changed) continue;
    ++repaired;
    const int inside = q.DonnerNbreSousQuestion(loop.index);
    for (int j = loop.index + 1; j <= loop.index + inside; ++j) {
      const auto found = byIndex.find(j);
      if (found == byIndex.end()) continue;
      SLoop& nested = loops[found->second];
      for (std::int32_t r = 0; r < nested.ids.GetRows(); ++r) {
        std::vector<std::int32_t> key;
        for (int c = 0; c <= d + 1; ++c) key.push_back(nested.ids.GetAt(r, c));
        const auto to = moved.find(key);
        if (to == moved.end()) continue;
        // Each nested row is looked up once per pass, so an exchange of 10 and 20 does not turn a
        // row back.
        nested.ids.SetAt(r, d + 1, to->second);
        nested.changed = true;
      }
    }
  }
  // The readers search the ids in order: a repair that would leave them out
  // of order, or twice the same, is refused before anything is written.
  for (const SLoop& loop : loops) {
    if (!loop.changed) continue;
    bool sorted = false, duplicates = false;
    loop.ids.CheckOrder(sorted, duplicates);
    if (!sorted || duplicates) return Fail(kTooComplex);
  }
  // Nothing changed, so the swap is not committed.
  if (repaired == 0) return true;
  for (const SLoop& loop : loops)
    if (loop.changed && !store.WriteLevelIdVector(loop.id, loop.ids.GetWidth(), loop.ids))
      return Fail(store.CInvertedDB::GetLastError());
  if (!swap.Commit(error)) return Fail(error);
  return true;
}

}  // namespace nuvratools
