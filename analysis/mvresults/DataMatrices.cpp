/*
 * Turns the study's answers into the row-major matrices that the engines read: 0/1 columns per
 * chosen item for closed questions, one column of values per numeric question. Active interviews
 * come first, then illustrative ones, and the columns follow the same order, so an engine can take
 * the leading part by its counts. Both builders fix the layout first, then read question by
 * question and use a map from interview to row to place the answers. On false, `error` is set and
 * the output may be partly filled.
 */
#include "analysis/mvresults/DataMatrices.h"

#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Profil.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Two distinct marker values stand for an absent answer, and both are treated alike.
bool IsMissing(double v) { return v == kMissingValue || v == kDontKnowValue; }

// Interview -> row: the active interviews, then the illustrative ones.
std::vector<std::int32_t> RowMap(const CEtude& study, const std::vector<std::int32_t>& active,
                                 const std::vector<std::int32_t>& illustrative, std::vector<std::int32_t>& rows) {
  // Interviews in neither list keep -1 and are skipped when answers are placed. With active {4, 7}
  // and illustrative {2}, the map sends 4 to 0, 7 to 1 and 2 to 2, and `rows` is {4, 7, 2}.
  std::vector<std::int32_t> map(static_cast<std::size_t>(std::max(0, study.GetInterviewCount())), -1);
  rows.clear();
  for (const auto* list : {&active, &illustrative})
    for (std::int32_t interview : *list) {
      if (interview >= 0 && interview < static_cast<std::int32_t>(map.size()))
        map[static_cast<std::size_t>(interview)] = static_cast<std::int32_t>(rows.size());
      rows.push_back(interview);
    }
  return map;
}

// The reader's own explanation is preferred; the general message naming the question is used when
// it has none.
std::string ReadFailure(const CSourceReponses& reader, const CQuestionAna& q) {
  return reader.GetErrorText().empty() ? FormatText(Tx(64285), {q.GetShortcut()}) : reader.GetErrorText();
}

}  // namespace

bool BuildDisjunctiveTable(CEtude& study, const std::vector<std::int32_t>& active,
                           const std::vector<std::int32_t>& illustrative, const CProfil& activeProfile,
                           const CProfil& illustrativeProfile, bool prefixed, std::int32_t level, SDataMatrix& out,
                           std::string& error) {
  out = SDataMatrix();
  out.active = static_cast<std::int32_t>(active.size());
  out.illustrative = static_cast<std::int32_t>(illustrative.size());
  // These totals size the table, while the loop below moves `offset` by the number of chosen
  // items. The two must agree, or columns would be written outside their place.
  out.activeColumns = activeProfile.SumItemCounts();
  out.illustrativeColumns = illustrativeProfile.SumItemCounts();
  const std::size_t columns = static_cast<std::size_t>(out.activeColumns + out.illustrativeColumns);
  const std::vector<std::int32_t> map = RowMap(study, active, illustrative, out.rows);
  out.table.assign(out.rows.size() * columns, 0);
  out.captions.assign(columns, {});
  std::unique_ptr<CSourceReponses> reader = study.CreateResponseSource(false);
  if (!reader) {
    error = Tx(64263);
    return false;
  }
  std::size_t offset = 0;
  for (const CProfil* profile : {&activeProfile, &illustrativeProfile})
    for (int item = 0; item < profile->GetCount(); ++item) {
      Responses chosen;
      CQuestionAna* q = profile->GetItem(item, chosen);
      if (!q) continue;
      // Maps an item's index in the question to its column among the chosen ones, or -1 if not
      // chosen. For four items of which the second and fourth are chosen, in that order, it is
      // {-1, 0, -1, 1}.
      std::vector<int> position(static_cast<std::size_t>(q->GetNbreModalite()), -1);
      for (std::size_t c = 0; c < chosen.size(); ++c) {
        for (int r = 0; r < q->GetNbreModalite(); ++r)
          if (q->GetModalite(r).GetCode() == chosen[c]->GetCode()) position[static_cast<std::size_t>(r)] = static_cast<int>(c);
        out.captions[offset + c] =
            prefixed ? q->GetDisplayCaption() + ":" + chosen[c]->GetCaption() : chosen[c]->GetCaption();
      }
      CMatriceReponses codes;
      if (!reader->ReadClosedAtLevel(*q, level, codes)) {
        error = ReadFailure(*reader, *q);
        return false;
      }
      for (std::int32_t i = 0; i < codes.GetRowCount() && i < static_cast<std::int32_t>(map.size()); ++i) {
        const std::int32_t row = map[static_cast<std::size_t>(i)];
        if (row < 0) continue;
        // An interview can have several codes for a question, and each chosen one sets its own
        // cell to 1.
        for (std::int32_t k = 0; k < codes.GetColumnCount(); ++k) {
          // The code is used as an item index, not compared with GetCode. Negative or too large
          // codes set nothing, so an interview without an answer keeps zeros for the question.
          const std::int16_t code = codes.GetAt(i, k);
          if (code < 0 || code >= static_cast<std::int16_t>(position.size())) continue;
          // With 5 columns, row 2, offset 3 and position 1, the cell written is 2 * 5 + 3 + 1 =
          // 14.
          const int p = position[static_cast<std::size_t>(code)];
          if (p >= 0) out.table[static_cast<std::size_t>(row) * columns + offset + static_cast<std::size_t>(p)] = 1;
        }
      }
      offset += chosen.size();
    }
  return true;
}

bool BuildNumericMatrix(CEtude& study, const std::vector<std::int32_t>& active,
                        const std::vector<std::int32_t>& illustrative, const CProfil& activeProfile,
                        const CProfil& illustrativeProfile, std::int16_t missingMode, std::int32_t level,
                        SDataMatrix& out, std::string& error) {
  out = SDataMatrix();
  out.active = static_cast<std::int32_t>(active.size());
  out.illustrative = static_cast<std::int32_t>(illustrative.size());
  // The questions are collected before any reading because their number is the row stride. Profile
  // entries without a question take no column.
  std::vector<CQuestionAna*> questions;
  for (const CProfil* profile : {&activeProfile, &illustrativeProfile})
    for (int item = 0; item < profile->GetCount(); ++item)
      if (CQuestionAna* q = profile->GetItemQuestionAt(item)) {
        questions.push_back(q);
        (profile == &activeProfile ? out.activeColumns : out.illustrativeColumns) += 1;
      }
  const std::size_t columns = questions.size();
  const std::vector<std::int32_t> map = RowMap(study, active, illustrative, out.rows);
  // Cells for which the reader supplies no value stay 0 and are not seen as missing by the
  // treatment below.
  out.values.assign(out.rows.size() * columns, 0.0);
  out.captions.assign(columns, {});
  std::unique_ptr<CSourceReponses> reader = study.CreateResponseSource(false);
  if (!reader) {
    error = Tx(64263);
    return false;
  }
  for (std::size_t j = 0; j < columns; ++j) {
    out.captions[j] = questions[j]->GetDisplayCaption();
    CVecteur values;
    if (!reader->ReadNumericAtLevel(*questions[j], level, values)) {
      error = ReadFailure(*reader, *questions[j]);
      return false;
    }
    for (std::int32_t i = 0; i < values.GetSize() && i < static_cast<std::int32_t>(map.size()); ++i)
      if (const std::int32_t row = map[static_cast<std::size_t>(i)]; row >= 0)
        out.values[static_cast<std::size_t>(row) * columns + j] = values.GetAt(i);
  }
  auto at = [&](std::size_t row, std::size_t j) -> double& { return out.values[row * columns + j]; };
  // A mode other than the three handled here leaves the missing markers in the matrix.
  if (missingMode == kMissingZero) {
    for (double& v : out.values)
      if (IsMissing(v)) v = 0;
  } else if (missingMode == kMissingMean) {
    // The mean comes from the active rows but also fills the illustrative ones, so these do not
    // influence it. Active values 2, missing and 4 give 3, for a missing illustrative value too. A
    // column without any active value is filled with 0.
    for (std::size_t j = 0; j < columns; ++j) {
      double sum = 0, count = 0;
      for (std::size_t r = 0; r < static_cast<std::size_t>(out.active); ++r)
        if (!IsMissing(at(r, j))) sum += at(r, j), count += 1;
      const double mean = count > 0 ? sum / count : 0;
      for (std::size_t r = 0; r < out.rows.size(); ++r)
        if (IsMissing(at(r, j))) at(r, j) = mean;
    }
  } else if (missingMode == kMissingDelete) {
    std::vector<double> kept;
    std::vector<std::int32_t> keptRows;
    std::int32_t active = 0, illustrative = 0;
    for (std::size_t r = 0; r < out.rows.size(); ++r) {
      bool missing = false;
      // A gap in an illustrative column is enough to drop the row.
      for (std::size_t j = 0; j < columns; ++j) missing |= IsMissing(at(r, j));
      if (missing) continue;
      kept.insert(kept.end(), out.values.begin() + static_cast<long>(r * columns),
                  out.values.begin() + static_cast<long>((r + 1) * columns));
      // `rows` is filtered along with the values so that a row still leads back to its interview.
      // The test that follows compares r with the old active count, since r numbers the rows
      // before deletion.
      keptRows.push_back(out.rows[r]);
      (static_cast<std::int32_t>(r) < out.active ? active : illustrative) += 1;
    }
    // Replaced after the loop, because `at` and the active test still read the old contents during
    // it. The active count may now be 0, which the caller has to check.
    out.values = std::move(kept);
    out.rows = std::move(keptRows);
    out.active = active;
    out.illustrative = illustrative;
  }
  return true;
}

}  // namespace zizuzoz
