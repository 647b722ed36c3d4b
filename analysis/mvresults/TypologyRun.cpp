/*
 * Partitions the study's interviews into groups and turns the outcome into captioned tables. A run
 * checks the group count and the active columns, builds the matrix, lets the engine chosen by
 * m_kind compute, then adds the groups table, the interviews table and one description per group.
 * Matrix rows stand for interviews through m_matrix.rows, and m_rowGroups keeps the groups in that
 * same row order, so Partition can map them back to interviews after a run. m_computed becomes
 * true only once all these tables are built.
 */
#include "analysis/mvresults/TypologyRun.h"

#include <cstdio>

#include "analysis/multivariate/DescriptionGroupe.h"
#include "analysis/multivariate/MoteurTypologie.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

std::string Str(unsigned id) { return platform::strings::LoadString(id); }

std::string GroupName(int g) {
  // A caption longer than 79 bytes is cut; the loaded text serves as the format, so it must take
  // exactly one int.
  char text[80];
  std::snprintf(text, sizeof text, Str(kStrGroupN).c_str(), g);
  return text;
}

}  // namespace

CTypologyRun::CTypologyRun(CEtude& study, int kind) : m_kind(kind), m_study(study) {
  for (std::int32_t i = 0; i < study.GetInterviewCount(); ++i) m_activeInterviews.push_back(i);
}

std::string CTypologyRun::Message(ETypologyRun status, const std::string& error) const {
  switch (status) {
    case ETypologyRun::kDone: return {};
    // The text is worked out again from the present m_groups, so ask for it before changing the
    // group count.
    case ETypologyRun::kGroupCount: return CheckGroupCount(m_groups);
    case ETypologyRun::kTooFewColumns: return Str(kStrTooFewActiveColumns);
    case ETypologyRun::kEmptyMatrix: return Str(63318);
    case ETypologyRun::kFailed: return error;
    case ETypologyRun::kCancelled: return {};
  }
  return error;
}

void CTypologyRun::AddTable(const std::string& title, std::int32_t rows, std::int32_t columns,
                            const std::vector<std::string>& lineCaptions,
                            const std::vector<std::string>& columnCaptions, const std::vector<int>& codes,
                            const std::vector<double>& values) {
  std::vector<std::string> lines(lineCaptions.begin(), lineCaptions.end()),
      heads(columnCaptions.begin(), columnCaptions.end());
  // A short caption list is padded with empty captions and a long one is cut, so the headers match
  // the grid's size.
  lines.resize(static_cast<std::size_t>(rows));
  heads.resize(static_cast<std::size_t>(columns));
  auto t = MakeCaptionedTable(&m_study, m_captions, title, std::move(lines), std::move(heads),
                              std::vector<std::int16_t>(codes.begin(), codes.end()));
  // The values lie row by row and must hold rows x columns entries: with 4 columns, row 2 column 1
  // is entry 9.
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c)
      t->SetValue(r, c, values[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + c]);
  m_tables.push_back(std::move(t));
}

ETypologyRun CTypologyRun::Run(std::string& error, IRunProgress* progress) {
  // Below two groups there is nothing to partition: refused before anything is dropped.
  if (!CheckGroupCount(m_groups).empty()) return ETypologyRun::kGroupCount;
  // A closed run counts the items' chosen responses, a numeric one the items themselves: one
  // question with 3 chosen responses is enough for a closed run, one numeric question is refused.
  const bool closed = m_kind == 0;
  const int activeCount = closed ? m_active.SumItemCounts() : m_active.GetCount();
  if (activeCount < 2) return ETypologyRun::kTooFewColumns;
  // Earlier results are dropped only from here on: the two refusals above keep them, while a later
  // failure or cancellation leaves no tables and an all-zero partition.
  m_tables.clear();
  m_captions.Clear();
  m_rowGroups.clear();
  m_computed = false;
  const bool built = closed ? BuildDisjunctiveTable(m_study, m_activeInterviews, m_illustrativeInterviews, m_active,
                                                    m_illustrative, m_mode == 1, 0, m_matrix, error)
                            : BuildNumericMatrix(m_study, m_activeInterviews, m_illustrativeInterviews, m_active,
                                                 m_illustrative, m_mode, 0, m_matrix, error);
  if (!built) return ETypologyRun::kFailed;
  if (!closed && m_matrix.active == 0) return ETypologyRun::kEmptyMatrix;
  const std::int32_t n = m_matrix.active, m = m_matrix.illustrative, p = m_matrix.activeColumns,
                     q = m_matrix.illustrativeColumns, k = m_groups;
  std::unique_ptr<CMoteurTypologie> engine;
  if (closed) engine = std::make_unique<CMoteurTypologieKhi2>(n, m, p, q, m_matrix.table.data());
  else engine = std::make_unique<CMoteurTypologieNumerique>(n, m, p, q, m_matrix.values.data());
  std::vector<CMoteurTypologie::SRowResult> rows;
  std::vector<CMoteurTypologie::SGroupResult> groups;
  engine->SetProgress(progress);
  if (!engine->Run(k, rows, groups, m_stability, m_number)) {
    // The engine's Run returns false for a cancellation too, so this is asked first; otherwise the
    // user's stop would be reported as a failure.
    if (engine->Cancelled()) return ETypologyRun::kCancelled;
    error = engine->GetError();
    return ETypologyRun::kFailed;
  }
  std::vector<std::string> groupLines, rowLines;
  for (int g = 1; g <= k; ++g) groupLines.push_back(GroupName(g));
  groupLines.push_back(Str(63238));
  std::vector<double> groupValues;
  for (const auto& g : groups) groupValues.insert(groupValues.end(), {g.size, g.percent, g.inertia, g.explained});
  // The table has one more line than there are groups. For k = 5 it needs 24 values; if the engine
  // gives 5 results, that is 20, and the last line gets the filler.
  groupValues.resize(static_cast<std::size_t>(k + 1) * 4, -999999.99);
  AddTable(Str(63308), k + 1, 4, groupLines, {Str(63101), Str(63309), Str(63310), Str(63311)}, {0, 1, 2, 1},
           groupValues);
  m_study.LoadInterviewNames();
  std::vector<double> rowValues;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Result r belongs to matrix row r, which rows[] translates to an interview index; an
    // interview beyond the loaded names is captioned by its 1-based number, so index 41 shows 42.
    const std::int32_t interview = m_matrix.rows[r];
    rowLines.push_back(interview < m_study.GetInterviewNameCount() ? m_study.GetInterviewName(interview)
                                                                    : std::to_string(interview + 1));
    rowValues.insert(rowValues.end(), {rows[r].group, rows[r].distance});
    m_rowGroups.push_back(rows[r].group);
  }
  AddTable(Str(63312), static_cast<std::int32_t>(rows.size()), 2, rowLines, {Str(63315), Str(63314)}, {0, 2},
           rowValues);
  std::vector<std::int32_t> all;
  for (std::int32_t r = 0; r < n + m; ++r) all.push_back(r);
  std::vector<std::string> columns(m_matrix.captions.begin(), m_matrix.captions.end());
  const std::vector<std::string> described =
      closed ? std::vector<std::string>{Str(63250), Str(63251), Str(63252), Str(63253)}
             : std::vector<std::string>{Str(63162), Str(63319), Str(63320), Str(63237), Str(63321)};
  const std::vector<int> codes = closed ? std::vector<int>(kClosedDescriptionCodes, kClosedDescriptionCodes + 4)
                                        : std::vector<int>(kNumericDescriptionCodes, kNumericDescriptionCodes + 5);
  for (int g = 1; g <= k; ++g) {
    std::vector<std::uint8_t> in(all.size(), 0);
    // Marks the members of group g among all active and illustrative rows; a row without a result
    // stays 0.
    for (std::size_t r = 0; r < rows.size() && r < in.size(); ++r) in[r] = rows[r].group == g ? 1 : 0;
    const std::int32_t width = p + q;
    const std::vector<double> d = closed ? DescribeClosedGroup(m_matrix.table.data(), width, all, in)
                                         : DescribeNumericGroup(m_matrix.values.data(), width, all, in);
    AddTable(GroupName(g), width, static_cast<std::int32_t>(described.size()), columns, described, codes, d);
  }
  m_computed = true;
  return ETypologyRun::kDone;
}

// Starts with every interview at 0, then fills in the rows of the last run. Rows 0 and 1 holding
// interviews 4 and 0, with groups 2 and 1, give 1, 0, 0, 0, 2 in a study of five.
std::vector<std::int32_t> CTypologyRun::Partition() const {
  std::vector<std::int32_t> groups(static_cast<std::size_t>(std::max(0, m_study.GetInterviewCount())), 0);
  for (std::size_t r = 0; r < m_rowGroups.size() && r < m_matrix.rows.size(); ++r) {
    const std::int32_t interview = m_matrix.rows[r];
    if (interview >= 0 && interview < static_cast<std::int32_t>(groups.size()))
      groups[static_cast<std::size_t>(interview)] = static_cast<std::int32_t>(m_rowGroups[r]);
  }
  return groups;
}

}  // namespace zizuzoz
