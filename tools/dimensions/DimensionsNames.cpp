/*
 * Turns positions in the questionnaire tree into provider names and SELECT texts, and turns what
 * comes back into codes and sizes. Questions about enclosing elements are answered by walking
 * GetParentQuestion until it goes negative. Loop lists run innermost first, while table paths are
 * written outermost first. Nothing is kept between calls: results go to the return value or into
 * the objects passed in.
 */
#include "tools/dimensions/DimensionsNames.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"

namespace nuvratools::dimensions {
namespace {

constexpr std::int16_t kEmptyCell = -5;

const CQuestion& At(const CQuestionnaire& q, int i) { return q.GetQuestion(i); }

// The identifier columns of a level table: each level adds "^." before the
// columns so far and its own LevelId.
std::string LevelIdColumns(std::string_view idVariable, std::size_t levels) {
  // For the variable id and two levels the list grows from id to ^.id,LevelId and then to
  // ^.^.id,^.LevelId,LevelId: the columns already there move one level further up each time.
  std::vector<std::string> cols{std::string(idVariable)};
  for (std::size_t l = 0; l < levels; ++l) {
    for (std::string& c : cols) c.insert(0, "^.");
    cols.emplace_back("LevelId");
  }
  std::string out;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    if (k) out += ',';
    out += cols[k];
  }
  return out;
}

// "." and each loop's shortcut, outermost first (the list is innermost first).
std::string LevelTablePath(const CListe& loops, const CQuestionnaire& q) {
  std::string out;
  for (int k = loops.GetSize() - 1; k >= 0; --k) out += "." + At(q, loops.GetAt(k)).GetShortcut();
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The walk ends at `stop`, so a column of a level table carries only the chapters between its loop
// and itself. Comparing indexes this way relies on a parent having a lower index than its
// children.
std::string BuildBlockPrefix(const CQuestionnaire& q, int i, int stop) {
  std::string out;
  // Walk up, putting each chapter in front, so deep trees need no recursion.
  for (int p = i; p > stop && p >= 0; p = q.GetParentQuestion(p))
    if (At(q, p).GetTypeElement() == nuv::kElementChapter) out.insert(0, At(q, p).GetShortcut() + ".");
  return out;
}

std::string BuildLevelSelect(std::string_view idVariable, const std::vector<int>& columns, const CListe& levelPath,
                             const CQuestionnaire& q, std::int32_t first, std::int32_t last) {
  const std::size_t levels = static_cast<std::size_t>(levelPath.GetSize());
  std::string sql = "SELECT " + LevelIdColumns(idVariable, levels);
  // The innermost loop is the table being read, so the prefixes start below it; for the top table
  // -1 keeps the whole chapter path.
  const int stop = levels ? levelPath.GetAt(0) : -1;
  for (int c : columns) sql += ",[" + BuildBlockPrefix(q, c, stop) + At(q, c).GetShortcut() + "]";
  sql += " FROM [hdata" + LevelTablePath(levelPath, q) + "]";
  if (first != -1 && last != -1) {
    std::string idCol(idVariable);
    // The bounds apply to the respondent, which sits `levels` steps above the rows of the table.
    for (std::size_t l = 0; l < levels; ++l) idCol.insert(0, "^.");
    sql += " WHERE ((" + idCol + " >= " + std::to_string(first) + ") and (" + idCol + " <= " +
           std::to_string(last) + "))";
  }
  return sql;
}

std::string BuildLoopLevelIdSelect(std::string_view idVariable, const CListe& loops, const CQuestionnaire& q) {
  return "SELECT " + LevelIdColumns(idVariable, static_cast<std::size_t>(loops.GetSize())) + " FROM hdata" +
         LevelTablePath(loops, q);
}

std::string BuildLevelAnswerCountSelect(const CQuestionnaire& q, int question, const CListe& loops) {
  return "SELECT Max([" + At(q, question).GetShortcut() + "].AnswerCount()) FROM hdata" + LevelTablePath(loops, q);
}

std::string GetDefaultIdExpression(const CQuestionnaire& q) {
  CListe loops;
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (At(q, i).GetTypeElement() != nuv::kElementChapter && !q.IsQuestionInLoop(i, loops))
      return "[" + BuildBlockPrefix(q, i, -1) + At(q, i).GetShortcut() + "]";
  return {};
}

bool IsFlatVariable(int i, const CQuestionnaire& q, bool limit, int maxDepth, int depth) {
  for (int p = i; p >= 0; p = q.GetParentQuestion(p)) {
    const CQuestion& e = At(q, p);
    if (e.GetTypeElement() != nuv::kElementLoop) continue;
    if (e.GetTypeQuestion() == nuv::kLoopCounter || e.GetTypeQuestion() == nuv::kLoopPreliminary) return false;
    // `depth` counts the loops already passed, so with maxDepth 4 two enclosing loops are accepted
    // and a third makes the question non-flat. Element i counts too when it is itself a loop.
    if (limit && depth >= maxDepth - 2) return false;
    ++depth;
  }
  return true;
}

// Works in two passes because a flat question met early may share its outermost loop with a
// non-flat one found later: `trees` has to be complete before the flat questions are added.
std::set<int> LevelQuestions(const CQuestionnaire& q, bool limit, int maxDepth, bool wholeLoops) {
  std::set<int> out, trees;
  auto outermost = [&](int i) {
    int top = -1;
    for (int p = i; p >= 0; p = q.GetParentQuestion(p))
      if (At(q, p).EstBoucle()) top = p;
    return top;
  };
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    if (At(q, i).GetTypeElement() != nuv::kElementQuestion || IsFlatVariable(i, q, limit, maxDepth, 0)) continue;
    out.insert(i);
    trees.insert(outermost(i));
  }
  if (wholeLoops)
    for (int i = 0; i < q.GetNbreQuestion(); ++i)
      if (At(q, i).GetTypeElement() == nuv::kElementQuestion && trees.count(outermost(i))) out.insert(i);
  out.erase(-1);
  return out;
}

int FindEnclosingLoop(int i, const CQuestionnaire& q) {
  for (int p = i; p >= 0; p = q.GetParentQuestion(p))
    if (At(q, p).EstBoucle()) return p;
  return -1;
}

bool ParseCategoryList(std::string_view text, std::vector<std::int32_t>& codes, const CQuestion& question,
                       const CDimensionsCategoryTable& categories) {
  codes.clear();
  text = Trim(text);
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
  text = text.substr(1, text.size() - 2);
  std::vector<std::int32_t> values;
  if (!text.empty()) CStaticTools::LireChaineSeparateurLong(text, ',', values);
  // Looked up once for the whole list; end() stands both for a question that is not semi-open and
  // for a category missing from the table.
  const auto other = question.m_semiOpen ? categories.find(OtherSpecifyKey(question.GetCodeQuestion()))
                                         : categories.end();
  for (std::int32_t v : values) {
    // The responses are searched first and the other category only after them. With responses 11
    // and 12 of values 3 and 5, {5,9,3} gives the codes 12, 11 and drops 9: the order of the text
    // is kept.
    bool found = false;
    for (int r = 0; r < question.GetNbreModalite() && !found; ++r) {
      const std::int32_t code = question.GetModalite(r).GetCode();
      auto it = categories.find(code == nuv::kCodeNoAnswer ? GroupedDkKey(question.GetCodeQuestion()) : code);
      if (it != categories.end() && it->second.value == v) {
        codes.push_back(question.GetModalite(r).GetCode());
        found = true;
      }
    }
    if (!found && other != categories.end() && other->second.value == v) codes.push_back(nuv::kCodeOtherSpecify);
  }
  return true;
}

bool MakeQuestionShortcutsUnique(CQuestionnaire& q, bool prefix) {
  CShortcutSet used;
  bool changed = false;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    std::string wanted = At(q, i).GetShortcut();
    if (prefix)
      for (int p = q.GetParentQuestion(i); p >= 0; p = q.GetParentQuestion(p))
        wanted = At(q, p).GetShortcut() + "_" + wanted;
    std::string result;
    CQuestionnaire::MakeShortcutUnique(wanted, result, used, 50);
    if (result != At(q, i).GetShortcut()) {
      q.GetAdrQuestion(i)->SetShortcut(result);
      changed = true;
    }
  }
  return changed;
}

std::int32_t MaxAnsweredCells(CVectorResponse& vector, const CQuestion& question) {
  std::int32_t best = 1;
  const auto noAnswer = static_cast<std::int16_t>(question.GetNbreModalite() + 1);
  for (std::int32_t row = 0; row < vector.GetRows(); ++row) {
    std::int32_t n = 0;
    while (n < vector.GetWidth() && vector.GetAt(row, n) != kEmptyCell) ++n;
    // Marks an unanswered row with a value past the number of responses, 4 for a question with
    // three. `n` stays 0, so the mark does not change the width found.
    if (n == 0 && vector.GetWidth() > 0) vector.SetAt(row, 0, noAnswer);
    best = std::max(best, n);
  }
  return best;
}

void FitResponseWidth(CVectorResponse& vector, CQuestion& question) {
  // This call also fills the first cell of unanswered rows, so it has to run even when the width
  // is already right and the method returns early.
  const std::int32_t n = MaxAnsweredCells(vector, question);
  if (n == question.GetNbMaxReponse()) return;
  question.m_maxResponses = static_cast<std::int16_t>(std::min<std::int32_t>(n, INT16_MAX));
  vector.SetWidth(n);
  if (n == 1) question.m_multiple = false;
}

std::int32_t LongestKeyRun(const std::vector<std::vector<std::int32_t>>& rows, std::size_t keyColumns) {
  // The first row always starts a run: a respondent whose key is all zeros
  // must not count one iteration more.
  std::vector<std::int32_t> previous(keyColumns, 0);
  std::int32_t run = 1, longest = 1;
  bool first = true;
  for (const auto& row : rows) {
    // A row shorter than the key never continues a run, and its missing values are stored as 0.
    // With no key columns every row continues the first, so the result is the number of rows.
    bool same = !first && row.size() >= keyColumns && std::equal(previous.begin(), previous.end(), row.begin());
    first = false;
    if (same) {
      longest = std::max(longest, ++run);
    } else {
      run = 1;
      for (std::size_t k = 0; k < keyColumns; ++k) previous[k] = k < row.size() ? row[k] : 0;
    }
  }
  return longest;
}

std::uint32_t GetAvailablePhysicalMemory() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    // Drops the 13 characters of the label and the padding; from_chars then stops at the unit
    // after the digits. The figure is in kB, hence the factor 1024 below, and anything from 4 GiB
    // up is returned as UINT32_MAX.
    std::string_view v = Trim(std::string_view(line).substr(13));
    std::uint64_t kb = 0;
    std::from_chars(v.data(), v.data() + v.size(), kb);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(kb * 1024, UINT32_MAX));
  }
  return 0;
}

std::int32_t NextBlockSize(std::uint64_t freeBytes, std::uint32_t largestEstimate, std::int32_t current) {
  if (largestEstimate == 0) return current;
  const std::uint64_t m = std::min<std::uint64_t>(freeBytes, std::uint64_t{1} << 31);
  // With 1 GiB free and an estimate of 1,000,000 bytes, 0.7 of the memory is 751,619,276 bytes,
  // which gives a block of 751.
  const std::uint64_t b = static_cast<std::uint64_t>(static_cast<double>(m) * 0.7) / largestEstimate;
  return static_cast<std::int32_t>(std::clamp<std::uint64_t>(b, 10, 5000));
}

}  // namespace nuvratools::dimensions
