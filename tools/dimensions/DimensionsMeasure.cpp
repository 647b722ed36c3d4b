/*
 * Asks the provider how much room the data really needs and writes the figures into
 * m_maxResponses. Both passes build their SQL with the helpers of DimensionsNames, run it through
 * Execute and turn cells into numbers with ProviderValueToLong. They differ on failure: the loop
 * pass stops and reports, while the answer pass goes on with the next question.
 */
#include "tools/dimensions/DimensionsMeasure.h"

#include <charconv>
#include <cmath>

#include "nuvcmn/Types.h"
#include "tools/dimensions/DimensionsNames.h"

namespace nuvratools::dimensions {

std::string DatabaseErrorText(const SProviderError& error) {
  return "Erreur de base de données " + error.source + " : " + error.description;
}

std::int32_t ProviderValueToLong(const SProviderValue& v) {
  // Cuts toward zero and saturates, since casting an out-of-range double to an integer is
  // undefined: 3e9 gives INT32_MAX, -2.7 gives -2 and NaN gives 0.
  auto clamp = [](double d) {
    if (!(d == d)) return std::int32_t{0};
    d = std::trunc(d);
    return d >= 2147483647.0 ? INT32_MAX : d <= -2147483648.0 ? INT32_MIN : static_cast<std::int32_t>(d);
  };
  switch (v.kind) {
    case SProviderValue::Kind::Integer: return clamp(static_cast<double>(v.integer));
    case SProviderValue::Kind::Double:
    case SProviderValue::Kind::Date: return clamp(v.number);
    case SProviderValue::Kind::Text: {
      double d = 0;
      auto [p, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
      return ec == std::errc() ? clamp(d) : 0;
    }
    case SProviderValue::Kind::Null: break;
  }
  return 0;
}

void MeasureCounterLoops(CQuestionnaire& q, CDimensionsProvider& provider, const std::string& idVariable,
                         std::vector<std::string>& messages) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    CQuestion* loop = q.GetAdrQuestion(i);
    if (!loop->EstBoucle() || loop->GetTypeQuestion() != nuv::kLoopCounter) continue;
    CListe loops;
    q.IsQuestionInLoop(i, loops);
    // The loop itself goes in front, the list being innermost first, so the SELECT returns n + 1
    // columns: the respondent, the outer LevelIds, then this loop's own LevelId. The key leaves
    // that last one out: rows (1,1), (1,2), (1,3), (2,1) have the keys 1, 1, 1, 2 and the loop
    // gets 3.
    loops.insert(loops.begin(), i);
    const std::size_t n = static_cast<std::size_t>(loops.GetSize());
    SRecordset rows;
    SProviderError error;
    if (!provider.Execute(BuildLoopLevelIdSelect(idVariable, loops, q), rows, error)) {
      messages.push_back(DatabaseErrorText(error));
      return;
    }
    std::vector<std::vector<std::int32_t>> keys;
    keys.reserve(rows.rows.size());
    for (const auto& row : rows.rows) {
      std::vector<std::int32_t> key;
      for (std::size_t c = 0; c < n && c < row.size(); ++c) key.push_back(ProviderValueToLong(row[c]));
      keys.push_back(std::move(key));
    }
    loop->m_maxResponses = static_cast<std::int16_t>(std::min<std::int32_t>(LongestKeyRun(keys, n), INT16_MAX));
  }
}

void MeasureAnswerCounts(CQuestionnaire& q, CDimensionsProvider& provider, bool depthLimit) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    CQuestion* question = q.GetAdrQuestion(i);
    if (question->GetTypeElement() != nuv::kElementQuestion || !question->m_multiple) continue;
    CListe loops;
    q.IsQuestionInLoop(i, loops);
    std::string sql;
    if (!IsFlatVariable(i, q, depthLimit, 99, 0))
      sql = BuildLevelAnswerCountSelect(q, i, loops);
    else if (loops.empty())
      sql = "SELECT Max([" + BuildBlockPrefix(q, i, -1) + question->GetShortcut() + "].AnswerCount()) From vData";
    else
      continue;  // a flat column of a loop keeps its maximum
    SRecordset rows;
    SProviderError error;
    if (!provider.Execute(sql, rows, error) || rows.rows.empty() || rows.rows[0].empty()) continue;
    const std::int32_t m = ProviderValueToLong(rows.rows[0][0]);
    // Only lowers the maximum: a measured 3 turns 10 into 3, while a measured 12 leaves 10.
    if (m < question->GetNbMaxReponse()) question->m_maxResponses = static_cast<std::int16_t>(std::max(m, 0));
  }
}

}  // namespace nuvratools::dimensions
