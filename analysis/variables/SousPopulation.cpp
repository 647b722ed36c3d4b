/*
 * Narrows a vector of weights to a sub-population by setting to 0 the weights of records that do
 * not belong. ApplySubPopulation finds the definition and either hands it to ApplyComplex, which
 * runs a script, or has ConditionFlags evaluate four conditions whose flags it then joins. Weights
 * change only once all reading has succeeded, so a false return leaves them as they were.
 * CreateSubPopulationPerResponse works the other way and builds definitions from a question's
 * responses.
 */
#include "analysis/variables/SousPopulation.h"

#include <algorithm>
#include <memory>

#include "analysis/study/ChampEtude.h"
#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "analysis/variables/ConditionScript.h"
#include "analysis/variables/EtudeScriptStudy.h"
#include "nuvcmn/StaticTools.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Marks a cell without an answer, which the closed tests skip.
constexpr std::int16_t kEmpty = -5;
constexpr double kDontKnow = -999999.99;
constexpr double kNotAsked = -888888.88;

bool InRow(std::int32_t value, const std::int16_t* cells, std::int32_t columns) {
  for (std::int32_t c = 0; c < columns; ++c)
    if (cells[c] != kEmpty && cells[c] == value) return true;
  return false;
}

bool Selected(std::int16_t cell, const std::vector<std::int32_t>& selection) {
  return std::find(selection.begin(), selection.end(), cell) != selection.end();
}

// The complex condition alone decides; results are one text per interview.
bool ApplyComplex(const CChampEtude& s, std::int32_t level, CVecteur& weights, CEtude& study,
                  SMessage& error) {
  CEtudeScriptStudy scripts(study);
  SScriptError e;
  std::vector<std::string> results;
  std::string readError;
  if (!CompileAndRunScript(s.m_complexText, e, scripts, results, &readError)) {
    if (e.code == kScriptErrorRead)
      error = {64304, {s.m_name, readError}};
    else
      error = {64305, {s.m_name, std::to_string(e.code), std::to_string(e.position)}};
    return false;
  }
  if (level != 0) {
    // A loop record takes the result of its interview.
    std::vector<std::string> records;
    if (!study.GetNiveau(level).ConvertOpen(results, records, 0, level)) {
      error = {64306, {study.GetNiveau(level).GetShortcut()}};
      return false;
    }
    results.swap(records);
  }
  // A result that is missing, not a number or 0 removes the record; another number keeps the
  // weight as it stands and does not multiply it.
  for (std::int32_t i = 0; i < weights.GetSize(); ++i) {
    double v = 0;
    const bool number = static_cast<std::size_t>(i) < results.size() &&
                        CStaticTools::EstDouble(results[static_cast<std::size_t>(i)], v, false);
    if (!number || v == 0) weights.SetAt(i, 0);
  }
  return true;
}

// One flag per record; false with the reader's text when the answers cannot be read.
bool ConditionFlags(const CChampCondition& c, std::int32_t level, std::int32_t n, CEtude& study,
                    std::vector<std::uint8_t>& flags, SMessage& error) {
  // A condition without a question, or on one neither closed nor free numeric, holds for every
  // record. That is neutral in an "and" but makes an "or" true.
  flags.assign(static_cast<std::size_t>(n), 1);
  const CQuestionAna* q = c.m_question;
  if (!q) return true;
  const bool closed = q->EstAModalite(), numeric = !closed && q->EstNumeriqueLibre();
  if (!closed && !numeric) return true;
  // From here a record must earn its flag, so those beyond the rows read stay at 0.
  std::fill(flags.begin(), flags.end(), 0);
  std::unique_ptr<CSourceReponses> source = study.CreateResponseSource(true);
  auto failed = [&] {
    // The reader's reason, when it gives one, follows.
    error = source && !source->GetError().Empty() ? SMessage{64462, {q->GetShortcut()}, {source->GetError()}}
                                                  : SMessage{64301, {q->GetShortcut()}};
    return false;
  };
  if (!source) return failed();
  if (closed) {
    CMatriceReponses answers;
    // A question of the vector's own level is read as it stands.
    const bool own = study.GetQuestionLevelIndex(*q) == level;
    if (!(own ? source->ReadClosed(*q, answers) : source->ReadClosedAtLevel(*q, level, answers)))
      return failed();
    const std::int32_t columns = answers.GetColumnCount();
    std::vector<std::int16_t> row(static_cast<std::size_t>(std::max(columns, 0)));
    for (std::int32_t i = 0; i < std::min(n, answers.GetRowCount()); ++i) {
      for (std::int32_t k = 0; k < columns; ++k)
        row[static_cast<std::size_t>(k)] = answers.GetAt(i, k);
      flags[static_cast<std::size_t>(i)] =
          ClosedConditionHolds(c.m_kind, row.data(), columns, c.m_responses);
    }
  } else {
    CVecteur values;
    if (!source->ReadNumericAtLevel(*q, level, values)) return failed();
    for (std::int32_t i = 0; i < std::min(n, values.GetSize()); ++i)
      flags[static_cast<std::size_t>(i)] =
          NumericConditionHolds(c.m_kind, values.GetAt(i), c.m_lower, c.m_upper);
  }
  return true;
}

}  // namespace

// With cells 2 and 5 and a selection of 2, kinds 0 and 2 hold, while 1, 3 and 4 do not, because 5
// is not selected.
bool ClosedConditionHolds(std::int16_t kind, const std::int16_t* cells, std::int32_t columns,
                          const std::vector<std::int32_t>& selection) {
  bool anyAnswer = false, allSelected = true, someSelected = false;
  for (std::int32_t k = 0; k < columns; ++k) {
    if (cells[k] == kEmpty) continue;
    anyAnswer = true;
    if (Selected(cells[k], selection))
      someSelected = true;
    else
      allSelected = false;
  }
  // True for an empty selection, as there is nothing to look for.
  auto everyOccurs = [&] {
    for (std::int32_t s : selection)
      if (!InRow(s, cells, columns)) return false;
    return true;
  };
  switch (kind) {
    case 0:
      return someSelected;
    // Also holds for a record with no answer at all.
    case 1:
      return !someSelected;
    case 2:
      return everyOccurs();
    // anyAnswer is needed because allSelected stays true on a row without answers.
    case 3:
      return anyAnswer && allSelected;
    // Answers and selection must be the same set, in whatever order.
    case 4:
      return allSelected && everyOccurs();
    default:
      return false;
  }
}

bool NumericConditionHolds(std::int16_t kind, double x, double a, double b) {
  if (kind == 0) return x == kDontKnow;
  if (kind == 1) return x == kNotAsked;
  // Without this, the code -999999.99 would pass for a number below a.
  if (x == kDontKnow || x == kNotAsked) return false;
  switch (kind) {
    case 2:
      return x == a;
    case 3:
      return x != a;
    case 4:
      return x < a;
    case 5:
      return x <= a;
    case 6:
      return x > a;
    case 7:
      return x >= a;
    // Both bounds belong to the range and kind 9 is its opposite: with 10 and 20, a value of 10
    // holds here and fails there.
    case 8:
      return a <= x && x <= b;
    case 9:
      return x < a || x > b;
    default:
      return false;
  }
}

bool ApplySubPopulation(std::int32_t code, std::int32_t level, CVecteur& weights, CEtude& study,
                        SMessage& error) {
  if (code == -1) return true;
  // A list that cannot be read must not pass for a code it does not hold.
  if (!study.LoadSubPopulations()) {
    error = {64307, {}, {study.GetError()}};
    return false;
  }
  CChampEtude s;
  // An unknown code keeps every weight and counts as success, just like -1.
  if (!study.FindSubPopulation(code, s)) return true;
  if (s.m_complex) return ApplyComplex(s, level, weights, study, error);
  const std::int32_t n = weights.GetSize();
  std::vector<std::uint8_t> flags[4];
  // All four conditions are evaluated before the first weight is touched.
  for (int c = 0; c < 4; ++c)
    if (!ConditionFlags(s.m_conditions[static_cast<std::size_t>(c)], level, n, study, flags[c],
                        error))
      return false;
  auto join = [](std::int16_t op, bool l, bool r) { return op != 0 ? l && r : l || r; };
  for (std::int32_t i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // The pairs are joined first, then their results: operators 0, 1, 1 mean (first or second) and
    // (third and fourth), so flags 0, 1, 1, 1 keep the record.
    const bool first = join(s.m_operators[0], flags[0][k] != 0, flags[1][k] != 0);
    const bool second = join(s.m_operators[1], flags[2][k] != 0, flags[3][k] != 0);
    if (!join(s.m_operators[2], first, second)) weights.SetAt(i, 0);
  }
  return true;
}

int CreateSubPopulationPerResponse(const CQuestionAna& question, CEtude& study,
                                   const std::function<bool(CChampEtude&, std::string&)>& save) {
  int created = 0;
  const auto language = static_cast<std::uint32_t>(study.GetCurrentLanguage());
  for (int r = 0; r < question.GetNbreModalite(); ++r) {
    const CModalite& response = question.GetModalite(r);
    if (response.GetCode() == -1 || response.GetCode() == -2) continue;
    CChampEtude s;
    s.m_name = response.GetShortCaption(language);
    // With "and" throughout, conditions that have no question change nothing and the first one
    // decides.
    s.m_operators = {1, 1, 1};
    CChampCondition& c = s.m_conditions[0];
    // The cast only fits the type of the field; ConditionFlags reads the question through a const
    // pointer.
    c.m_question = const_cast<CQuestionAna*>(&question);
    CEtude::EncodeQuestionKeys(&question, c.m_keys.m_code, c.m_keys.m_keys,
                               c.m_keys.m_regroupingCode);
    c.m_kind = 0;
    // The selection holds the response's position r, not the value of GetCode.
    c.m_responses = {r};
    std::string error;
    // A failed save is skipped; the count tells what was made.
    if (!save(s, error)) continue;
    // Stored only after save has succeeded, and with whatever save changed in s, which it receives
    // by reference.
    study.StoreSubPopulation(s);
    ++created;
  }
  return created;
}

}  // namespace zizuzoz
