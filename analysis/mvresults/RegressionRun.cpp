/*
 * Reads the target's answers, sorts the interviews by whether they have one, builds the matrix of
 * the active questions and hands both to the solver, then lays its figures out as two tables. The
 * target, the active profile and the interviews are set on the object before Run. The tables ask
 * their captions of this object's own store, so they depend on it and are replaced together with
 * it by a later run.
 */
#include "analysis/mvresults/RegressionRun.h"

#include "analysis/compute/RegressionSolver.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

std::string Str(unsigned id) { return platform::strings::LoadString(id); }
bool IsMissing(double v) { return v == kMissingValue || v == kDontKnowValue; }

}  // namespace

// Every interview of the study starts active and none illustrative, until the caller changes the
// lists.
CRegressionRun::CRegressionRun(CEtude& study) : m_study(study) {
  for (std::int32_t i = 0; i < study.GetInterviewCount(); ++i) m_activeInterviews.push_back(i);
}

// A read failure gives an empty text here, since its wording comes back through Run's `error`. An
// engine failure is worded from the code that the latest Solve left, so ask before running again.
std::string CRegressionRun::Message(ERegressionRun status) const {
  switch (status) {
    case ERegressionRun::kNoTarget: return Str(63984);
    case ERegressionRun::kTooFewColumns: return Str(kStrTooFewActiveColumns);
    case ERegressionRun::kEngineFailed:
      return Str(m_engineError == CRegressionSolver::kNoMemory   ? 63212u
                 : m_engineError == CRegressionSolver::kSingular ? 63406u
                                                                 : 63405u);
    default: return {};
  }
}

ERegressionRun CRegressionRun::Run(std::string& error) {
  if (!m_target) return ERegressionRun::kNoTarget;
  if (m_active.GetCount() < 2) return ERegressionRun::kTooFewColumns;
  // The two refusals above leave the former tables in place. From here they go together with their
  // captions, whose kinds are numbered from the start again.
  m_tables.clear();
  m_captions.Clear();
  std::unique_ptr<CSourceReponses> reader = m_study.CreateResponseSource(false);
  CVecteur target;
  if (!reader || !reader->ReadNumericAtLevel(*m_target, 0, target)) {
    error = reader ? reader->GetErrorText() : std::string();
    return ERegressionRun::kNotRead;
  }
  // An interview beyond the values read counts as "don't know", and so as missing.
  auto valueOf = [&](std::int32_t interview) {
    return interview >= 0 && interview < target.GetSize() ? target.GetAt(interview) : kDontKnowValue;
  };
  // An interview without a target value leaves the fit, not the results.
  std::vector<std::int32_t> active, illustrative = m_illustrativeInterviews, moved;
  // With interviews 0 to 3 active and no target value for 2, the fit keeps 0, 1, 3, and 2 joins
  // the end of the illustrative ones. Only local copies change, so the next run starts from the
  // caller's choice.
  for (std::int32_t i : m_activeInterviews) (IsMissing(valueOf(i)) ? moved : active).push_back(i);
  illustrative.insert(illustrative.end(), moved.begin(), moved.end());
  SDataMatrix x;
  if (!BuildNumericMatrix(m_study, active, illustrative, m_active, CProfil(), m_mode, 0, x, error))
    return ERegressionRun::kNotRead;
  std::vector<double> y;
  // The target follows x.rows rather than the lists above, which keeps each value beside its own
  // matrix row.
  for (std::int32_t interview : x.rows) y.push_back(valueOf(interview));
  const std::int32_t n = x.active, m = x.illustrative, p = x.activeColumns;
  CRegressionSolver solver(n, m, p, x.values.data(), y.data());
  std::vector<CRegressionSolver::SInterview> rows;
  std::vector<CRegressionSolver::SCoefficient> coefficients;
  if (!solver.Solve(rows, coefficients, m_engineError)) return ERegressionRun::kEngineFailed;

  auto table = [&](unsigned title, std::int32_t lines, const std::vector<std::string>& lineCaptions,
                   const std::vector<std::string>& columnCaptions) {
    std::vector<std::string> heads(lineCaptions.begin(), lineCaptions.end());
    heads.resize(static_cast<std::size_t>(lines));
    auto t = MakeCaptionedTable(&m_study, m_captions, Str(title), std::move(heads), columnCaptions, {2, 2, 2});
    t->m_baseTotal = n + m;
    return t;
  };
  // The solver gives one coefficient more than there are columns: 3 columns make 4 rows, the first
  // under this caption and the others under the columns' captions.
  std::vector<std::string> lines{Str(63985)};
  for (const std::string& c : x.captions) lines.push_back(c);
  auto coefficientTable = table(63986, p + 1, lines, {Str(63986), Str(63321), Str(63998)});
  for (std::int32_t k = 0; k <= p; ++k) {
    const auto& c = coefficients[static_cast<std::size_t>(k)];
    coefficientTable->SetValue(k, 0, c.coefficient);
    coefficientTable->SetValue(k, 1, c.deviation);
    coefficientTable->SetValue(k, 2, c.probability);
  }
  m_study.LoadInterviewNames();
  std::vector<std::string> names;
  // Interview indexes are 0-based, so index 7 without a name shows as "8".
  for (std::int32_t interview : x.rows)
    names.push_back(interview < m_study.GetInterviewNameCount() ? m_study.GetInterviewName(interview)
                                                                : std::to_string(interview + 1));
  auto resultTable = table(63969, n + m, names, {Str(63987), Str(63988), Str(63989)});
  for (std::int32_t r = 0; r < n + m; ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    resultTable->SetValue(r, 0, row.observed);
    resultTable->SetValue(r, 1, row.fitted);
    resultTable->SetValue(r, 2, row.deviation);
  }
  m_tables.push_back(std::move(coefficientTable));
  m_tables.push_back(std::move(resultTable));
  return ERegressionRun::kDone;
}

}  // namespace zizuzoz
