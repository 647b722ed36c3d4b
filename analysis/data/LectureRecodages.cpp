/*
 * Turns answers already read into those of derived variables. One half places each number in a
 * class, giving a one-column matrix of response positions; the other folds the records under each
 * parent into one row. The folding functions walk the child records once, in order, with
 * childCounts telling how many belong to each parent, so answers and counts must follow the same
 * record order. Nothing is kept between calls, but folding closed answers can also raise the
 * maximum number of responses of the question passed in.
 */
#include "analysis/data/LectureRecodages.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/variables/Recodages.h"

namespace zizuzoz {

namespace {

// Positions past the classes hold the special answers. With 3 classes, don't know goes to 3 and no
// answer to 4 when sourceDontKnow is set; otherwise both share 3. A value for which classify
// returns a negative number counts as no answer.
template <typename Classify>
void Classes(int classCount, bool sourceDontKnow, const CVecteur& values, Classify classify,
             CMatriceReponses& result) {
  const auto dontKnow = static_cast<std::int16_t>(classCount);
  const auto noAnswer = static_cast<std::int16_t>(sourceDontKnow ? classCount + 1 : classCount);
  result.Reset(1);
  result.SetRowCount(values.GetSize());
  for (std::int32_t i = 0; i < values.GetSize(); ++i) {
    const double x = values.GetAt(i);
    std::int16_t cell = noAnswer;
    if (x == kDontKnowValue) {
      cell = dontKnow;
    } else if (x != kMissingValue) {
      const int c = classify(x);
      if (c >= 0) cell = static_cast<std::int16_t>(c);
    }
    result.SetAt(i, 0, cell);
  }
}

// Searches from the end, so when several responses carry the code the last one wins; -1 when none
// does.
int LastPositionOfCode(const CQuestionAna& q, std::int32_t code) {
  for (int i = q.GetNbreModalite() - 1; i >= 0; --i)
    if (q.GetResponseCode(static_cast<std::int16_t>(i)) == code) return i;
  return -1;
}

}  // namespace

void ReadIntervalClasses(const CRecodageIntervalle& recode, bool sourceDontKnow, const CVecteur& values,
                         CMatriceReponses& result) {
  Classes(recode.GetClassCount(), sourceDontKnow, values, [&](double x) { return recode.Classify(x); }, result);
}

void ReadDiscreteClasses(const CRecodageDiscrete& recode, bool sourceDontKnow, const CVecteur& values,
                         CMatriceReponses& result) {
  Classes(static_cast<int>(recode.m_values.size()), sourceDontKnow, values,
          [&](double x) { return recode.Classify(x); }, result);
}

// Cells are copied as positions, not translated through codes, so question must list its responses
// in the same order as source.
void AggregateClosed(CQuestionAna& question, const CQuestionAna& source, const CMatriceReponses& answers,
                     const std::vector<std::int32_t>& childCounts, std::int16_t subType, CMatriceReponses& result) {
  const int noAnswer = LastPositionOfCode(question, -2);
  const int dontKnow = question.FindResponseByCode(-1);
  std::int32_t width = question.GetNbMaxReponse() == -1 ? 4 : std::max<std::int32_t>(1, question.GetNbMaxReponse());
  // With no limit (-1) this starts at 1, so the question ends with a maximum of at least 1 even
  // when there are no rows.
  std::int32_t widest = question.GetNbMaxReponse() == -1 ? 1 : 0;
  result.Reset(static_cast<std::int16_t>(width));
  std::int32_t child = 0;
  for (std::int32_t count : childCounts) {
    const std::int32_t row = result.AddRow();
    for (std::int32_t c = 0; c < result.GetColumnCount(); ++c) result.SetAt(row, c, kEmptyCell);
    std::int32_t stored = 0;
    auto put = [&](std::int16_t v) {
      // A full row doubles the matrix's columns, for instance 4 to 8, up to the largest 16-bit
      // value; answers beyond that are dropped.
      if (stored == width) {
        if (width == std::numeric_limits<std::int16_t>::max()) return;
        width = std::min<std::int32_t>(width * 2, std::numeric_limits<std::int16_t>::max());
        result.SetColumnCount(width);
      }
      result.SetAt(row, stored++, v);
    };
    int best = -1;
    bool sawDontKnow = false;
    for (std::int32_t k = 0; k < count && child + k < answers.GetRowCount(); ++k) {
      for (std::int32_t c = 0; c < answers.GetColumnCount(); ++c) {
        const std::int16_t cell = answers.GetAt(child + k, c);
        if (cell == kEmptyCell) continue;
        switch (subType) {
          case 0:
            put(cell);
            break;
          case 1: {
            bool seen = false;
            for (std::int32_t s = 0; s < stored && !seen; ++s) seen = result.GetAt(row, s) == cell;
            if (!seen) put(cell);
            break;
          }
          case 2:
            // Keeps the lowest position, whatever its code, so special responses compete too.
            if (best < 0 || cell < best) best = cell;
            break;
          case 3: {
            const std::int32_t code = source.GetResponseCode(cell);
            if (code == -1) sawDontKnow = true;
            // Special codes never compete for the highest position; a don't know is only
            // remembered, and serves when no other answer was found.
            if (code != -1 && code != -2 && code != -5 && cell > best) best = cell;
            break;
          }
          default:
            break;
        }
      }
    }
    // Advances by the full count even if the answers ran out, so later parents keep their own
    // records.
    child += count;
    if (subType == 3 && best < 0 && sawDontKnow) best = dontKnow;
    if ((subType == 2 || subType == 3) && best >= 0) put(static_cast<std::int16_t>(best));
    if (stored == 0 && noAnswer >= 0 && subType >= 0 && subType <= 3) put(static_cast<std::int16_t>(noAnswer));
    widest = std::max(widest, stored);
  }
  if (widest > question.GetNbMaxReponse()) question.m_maxResponses = static_cast<std::int16_t>(widest);
}

void AggregateNumeric(const CVecteur& values, const std::vector<std::int32_t>& childCounts, std::int16_t subType,
                      CVecteur& result) {
  result.SetSize(static_cast<std::int32_t>(childCounts.size()));
  std::int32_t child = 0;
  std::vector<double> valid;
  for (std::size_t row = 0; row < childCounts.size(); ++row) {
    const std::int32_t count = childCounts[row];
    valid.clear();
    bool sawDontKnow = false;
    for (std::int32_t k = 0; k < count && child + k < values.GetSize(); ++k) {
      const double x = values.GetAt(child + k);
      if (x == kMissingValue) continue;
      if (x == kDontKnowValue) {
        sawDontKnow = true;
        continue;
      }
      valid.push_back(x);
    }
    child += count;
    double v = kMissingValue;
    if (valid.empty()) {
      // A parent without children gets missing, as does one with only missing values; one don't
      // know among these gives don't know.
      v = count > 0 && sawDontKnow ? kDontKnowValue : kMissingValue;
    } else {
      const double n = static_cast<double>(valid.size());
      double sum = 0, squares = 0;
      for (double x : valid) {
        sum += x;
        squares += x * x;
      }
      // Divides by n, not n - 1: 2, 4, 4, 10 give mean 5 and variance 34 - 25 = 9.
      const double mean = sum / n, variance = squares / n - mean * mean;
      switch (subType) {
        case 0: v = sum; break;
        case 1: v = *std::min_element(valid.begin(), valid.end()); break;
        case 2: v = *std::max_element(valid.begin(), valid.end()); break;
        case 3: v = n; break;
        case 4: v = mean; break;
        case 5:
          std::sort(valid.begin(), valid.end());
          // With an even count this takes the upper middle value, without averaging: 2, 4, 6, 8
          // give 6.
          v = valid[valid.size() / 2];
          break;
        // Rounding can leave a variance just below zero, whose root would be NaN.
        case 6: v = std::sqrt(std::max(0.0, variance)); break;
        case 7: v = variance; break;
        default: break;
      }
    }
    result.SetAt(static_cast<std::int32_t>(row), v);
  }
}

void AggregateOpen(const std::vector<std::string>& texts, const std::vector<std::int32_t>& childCounts,
                   std::vector<std::string>& result) {
  result.assign(childCounts.size(), std::string());
  std::size_t child = 0;
  for (std::size_t row = 0; row < childCounts.size(); ++row) {
    // Empty texts are skipped but still use up their record; each text kept is followed by a
    // space, the last included.
    for (std::int32_t k = 0; k < childCounts[row] && child < texts.size(); ++k, ++child)
      if (!texts[child].empty()) result[row] += texts[child] + " ";
  }
}

}  // namespace zizuzoz
