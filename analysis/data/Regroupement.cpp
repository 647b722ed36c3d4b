/*
 * Turns each answer of a source question into the groups its response belongs to, row by row, and
 * packs them to the left of the result. The result widens while rows are filled, and the
 * question's maximum number of answers is raised at the end if a row needed more.
 */
#include "analysis/data/Regroupement.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/variables/Recodages.h"

namespace zizuzoz {

void RegroupAnswers(const CRecodageModalite& recode, const CQuestionAna& source, const CMatriceReponses& answers,
                    std::int16_t depth, bool keepRepeated, CQuestionAna& question, CMatriceReponses& result) {
  std::int32_t width = std::max<std::int32_t>(1, question.GetNbMaxReponse());
  result.Reset(static_cast<std::int16_t>(width));
  result.SetRowCount(answers.GetRowCount());
  std::int32_t widest = 0;
  std::vector<std::int16_t> targets;
  for (std::int32_t row = 0; row < answers.GetRowCount(); ++row) {
    std::int32_t stored = 0;
    for (std::int32_t c = 0; c < answers.GetColumnCount(); ++c) {
      const std::int16_t cell = answers.GetAt(row, c);
      targets.clear();
      // One response may yield several groups, or none, in which case the answer leaves no cell.
      if (cell != kEmptyCell) recode.GetGroupIndexes(source.GetResponseCode(cell), depth, targets);
      for (std::size_t t = 0; t < targets.size(); ++t) {
        const std::int16_t target = targets[t];
        // Drops a group already given by this response or stored earlier in the row: 2, 5, 2
        // becomes 2, 5.
        if (!keepRepeated) {
          bool seen = std::find(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(t), target) !=
                      targets.begin() + static_cast<std::ptrdiff_t>(t);
          for (std::int32_t s = 0; s < stored && !seen; ++s) seen = result.GetAt(row, s) == target;
          if (seen) continue;
        }
        if (stored == width) {
          // Column counts are 16-bit; a row that would pass that keeps what fits.
          if (width == std::numeric_limits<std::int16_t>::max()) continue;
          // Doubling keeps widenings rare: 3 columns become 6, then 12.
          width = std::min<std::int32_t>(width * 2, std::numeric_limits<std::int16_t>::max());
          result.SetColumnCount(width);
        }
        result.SetAt(row, stored++, target);
      }
    }
    widest = std::max(widest, stored);
  }
  // Takes the widest row, not the column count, which may be larger.
  if (widest > question.GetNbMaxReponse()) question.m_maxResponses = static_cast<std::int16_t>(widest);
}

}  // namespace zizuzoz
