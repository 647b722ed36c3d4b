/*
 * Turns a table definition into result tables. Compute checks the definition's line and column
 * kinds against a fixed list, then passes it to a builder chosen by those kinds and, for some
 * pairs, by the table kind. The builders here read the data through the loader, mapping responses
 * to lines first where the table lists responses, then fill a table and add it to the results.
 * Ownership of the definition moves along and ends in the table, and a loader failure is shown
 * through the study and leaves no table.
 */
#include "analysis/compute/MoteurTraitement.h"

#include <algorithm>
#include <cstdio>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

// Table kinds of the builders built so far.
constexpr std::int16_t kSingleCounts = 1;
constexpr std::int16_t kCrossCounts = 2;
constexpr std::int16_t kCrossMentionRates = 16;
constexpr std::int16_t kMentionOrder = 11;
constexpr std::int16_t kMixedCounts = 15;
constexpr std::int16_t kEvolved = 14;
constexpr std::int16_t kCrossedProfiles = 8;
constexpr std::int16_t kProfileCounts = 4;
constexpr std::int16_t kResponseComparison = 10;
constexpr unsigned kStrTotal = 63238;
constexpr unsigned kStrAverage = 63237;

}  // namespace

// Turns a calculation's code into the code the table keeps for its cells. Anything other than 0
// and 8, negative or unknown codes included, gives 1.
std::int16_t CountCode(std::int32_t code) { return code == 0 ? 0 : (code == 8 ? 2 : 1); }
// Code 5 and codes out of range fall in with 0 here, whereas CountCode sends unknown codes to 1.
std::int16_t CrossCode(std::int32_t code) {
  if (code >= 1 && code <= 3) return 1;
  if (code == 4) return 3;
  return code == 6 || code == 7 ? 2 : 0;
}

std::int16_t StatisticCode(std::int32_t code) { return code == 2 || code == 3 ? 0 : 2; }
// Differs from StatisticCode only for code 10, which gets 3 instead of 2.
std::int16_t StatisticCodeWithSignificance(std::int32_t code) {
  return code == 2 || code == 3 ? 0 : (code == 10 ? 3 : 2);
}

namespace {

// The search resumes after the inserted value, so a value that contains the token is not replaced
// again. The token must not be empty: an empty one matches at each position and the loop would
// never end.
void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

// The format must take an int precision through * and then a double, in that order. The largest
// double with 15 decimals needs under 330 characters, so it fits the buffer.
std::string Printf(const char* format, int precision, double value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, precision, value);
  return buf;
}

}  // namespace

std::string FormatTestLine(const std::string& text, double base, double chiSquare, std::int32_t degrees, double v,
                           int realDecimals, int percentDecimals) {
  // Decimals come from the presentation: keep them in a range printf takes.
  realDecimals = std::clamp(realDecimals, 0, 15);
  percentDecimals = std::clamp(percentDecimals, 0, 15);
  std::string out = text;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0lf", base);
  ReplaceAll(out, "??B??", buf);
  ReplaceAll(out, "??K??", Printf("%.*lf", realDecimals, chiSquare));
  ReplaceAll(out, "??D??", std::to_string(degrees));
  ReplaceAll(out, "??P??", Printf("%.*lf", percentDecimals, (1 - v) * 100));
  ReplaceAll(out, "??PE??", Printf("%.*e", realDecimals, 1 - v));
  return out;
}

// Gives each response, in the question's order, the index of the line that shows it, or -1 when no
// selected line does. With responses coded 1, 2, 3 and lines coded -4, 1, 3 and an unselected 2,
// map becomes {1, -1, 2} and totalLine 0.
void MapResponsesToLines(const CQuestionAna& question, const Lines& lines, std::vector<std::int16_t>& map,
                         std::int32_t& totalLine, std::int32_t& dontKnowLine) {
  const auto& responses = question.GetModalites();
  map.assign(responses.size(), -1);
  totalLine = -1;
  dontKnowLine = -1;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const CLigne* line = lines[l].get();
    if (!line || !line->m_selected) continue;
    // If several selected lines carry the code -4, or -1, the last one wins.
    if (line->m_code == -4) totalLine = static_cast<std::int32_t>(l);
    if (line->m_code == -1) dontKnowLine = static_cast<std::int32_t>(l);
  }
  for (std::size_t p = 0; p < responses.size(); ++p) {
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const CLigne* line = lines[l].get();
      // A statistic line carries a statistic code, not a response code.
      if (dynamic_cast<const CCalcul*>(line)) continue;
      // Here the first matching line wins. Two responses with the same code share a line, and the
      // line index must fit in 16 bits.
      if (line && line->m_selected && line->m_code == responses[p]->GetCode()) {
        map[p] = static_cast<std::int16_t>(l);
        break;
      }
    }
  }
}

namespace {

// One slot for the whole process, shared by all engines and empty until SetOpenEndedBuilder fills
// it. A function-local static is built on first use, so the slot can be filled during static
// initialisation elsewhere.
CMoteurTraitement::OpenEndedBuilder& OpenEndedBuilderSlot() {
  static CMoteurTraitement::OpenEndedBuilder builder;
  return builder;
}

}  // namespace

// A loader passed in is only borrowed and must outlive the engine. With none, the engine makes and
// owns one; m_loader points to whichever is in use, so the builders need not tell them apart.
CMoteurTraitement::CMoteurTraitement(CEtude& study, CLecteurDonnees* loader) : m_study(study), m_loader(loader) {
  if (!m_loader) {
    m_ownLoader = std::make_unique<CLecteurDonnees>(study);
    m_loader = m_ownLoader.get();
  }
}

CMoteurTraitement::~CMoteurTraitement() = default;

int CMoteurTraitement::Run(std::unique_ptr<CTraitement> definition) {
  // The wait cursor belongs to the windows; the engine itself has none to show.
  return Compute(std::move(definition));
}

// Returns 0 only when the definition is null or its pair of kinds is unknown. A return of 1 means
// the pair was recognised, not that a table was added: the table kind may match no builder, or the
// builder may have stopped on missing input or a failed count.
int CMoteurTraitement::Compute(std::unique_ptr<CTraitement> definition) {
  if (!definition) return 0;
  // The kinds are copied now because the definition is moved into the chosen builder.
  const std::int16_t line = definition->m_lineKind, column = definition->m_columnKind,
                     kind = definition->m_tableKind;
  struct SPair {
    std::int16_t line, column;
  };
  // The pairs the engine knows; -2 stands for any column kind.
  static constexpr SPair kKnown[] = {{0, 0}, {0, 4}, {0, 5}, {1, 0}, {1, 4}, {2, 2}, {2, 3},
                                     {2, 4}, {3, 4}, {5, -2}, {6, -1}, {6, 6}, {6, 4}, {7, -2}};
  bool known = false;
  for (const SPair& p : kKnown)
    if (p.line == line && (p.column == -2 || p.column == column)) known = true;
  if (!known) return 0;
  if (line == 0 && column == 5)
    BuildMeansByColumn(std::move(definition));
  else if (line == 0 && column == 0 && kind == kCrossCounts)
    BuildCrossCounts(std::move(definition));
  else if (line == 0 && column == 0 && kind == kCrossMentionRates)
    BuildCrossCounts(std::move(definition), true);
  else if (line == 0 && column == 4 && kind == kMixedCounts)
    BuildMixedCounts(std::move(definition));
  else if (line == 0 && column == 4 && kind == kMentionOrder)
    BuildMentionOrder(std::move(definition));
  else if (line == 0 && column == 4 && kind == kSingleCounts)
    BuildSingleCounts(std::move(definition));
  else if (line == 5)
    BuildSingleStatistics(std::move(definition));
  else if (line == 1 && column == 4)
    BuildRegroupedCounts(std::move(definition));
  else if (line == 1 && column == 0)
    BuildRegroupedCrossCounts(std::move(definition));
  else if (line == 2 && column == 2 && kind == kEvolved)
    BuildEvolved(std::move(definition));
  else if (line == 2 && column == 2 && kind == kCrossedProfiles)
    BuildCrossedProfiles(std::move(definition));
  else if (line == 2 && column == 3)
    BuildCrossedMeanProfiles(std::move(definition));
  else if (line == 2 && column == 4 && kind == kProfileCounts)
    BuildProfileCounts(std::move(definition));
  else if (line == 2 && column == 4 && kind == kResponseComparison)
    BuildResponseComparison(std::move(definition));
  else if (line == 3 && column == 4)
    BuildProfileStatistics(std::move(definition));
  else if (line == 7 && column == -1)
    BuildOpenProfiles(std::move(definition));
  else if (line == 6 && OpenEndedBuilderSlot())
    for (auto& table : OpenEndedBuilderSlot()(m_study, *definition)) AddResult(std::move(table));
  return 1;
}

void CMoteurTraitement::SetOpenEndedBuilder(OpenEndedBuilder builder) { OpenEndedBuilderSlot() = std::move(builder); }

void CMoteurTraitement::ShowFailure(const SMessage& error) const { m_study.ShowMessage(error); }

// Closing step of a builder. The move into the table comes last because the lines above it still
// read the definition; after the call the caller's pointer is empty.
void CMoteurTraitement::FillTableTexts(CTableau& table, std::unique_ptr<CTraitement> definition, double base) const {
  table.SetPresentation(definition->m_presentation);
  table.SetGraphPresentation(definition->m_graphPresentation);
  table.m_title = definition->m_title;
  table.m_baseTotal = base;
  table.m_subPopulationText = definition->m_subPopulationName;
  table.m_weightingText = definition->m_weightingName;
  const std::int32_t level = definition->m_levelIndex;
  // A level index outside the study's levels leaves the base text as the table had it.
  if (level >= 0 && level < m_study.GetNiveauCount()) table.m_baseText = m_study.GetNiveau(level).GetDisplayCaption();
  table.m_asChart = definition->m_asChart;
  table.SetDefinition(std::move(definition));
}

// The loader counts by response, and ComputeCountFigures uses map to turn that into one record per
// line. Each column then picks one figure of those records by its calculation's code.
void CMoteurTraitement::BuildSingleCounts(std::unique_ptr<CTraitement> definition) {
  CQuestionAna* question = definition->GetQuestion(0);
  Lines* lines = definition->GetLines(0);
  if (!question || !lines) return;
  std::vector<std::int16_t> map;
  std::int32_t totalLine = -1, dontKnowLine = -1;
  MapResponsesToLines(*question, *lines, map, totalLine, dontKnowLine);
  std::vector<double> counts;
  double base = 0, total = 0;
  SMessage error;
  if (!m_loader->CountResponses(*question, counts, base, total, map.data(), definition->m_levelIndex,
                                definition->m_subPopulationId, definition->m_weightingId, error)) {
    ShowFailure(error);
    return;
  }
  const auto rows = static_cast<std::int32_t>(lines->size());
  const auto columns = static_cast<std::int32_t>(definition->m_calculations.size());
  std::vector<CountRecord> records;
  m_loader->ComputeCountFigures(records, counts, base, total, rows, static_cast<std::int32_t>(map.size()),
                                map.data(), totalLine, dontKnowLine);
  auto table = std::make_unique<CTableau>(&m_study, 1, 1, rows, columns, 1);
  for (std::int32_t c = 0; c < columns; ++c) {
    const CCalcul* calculation = definition->m_calculations[static_cast<std::size_t>(c)].get();
    const std::int32_t code = calculation ? calculation->m_code : 0;
    table->SetColumnHeader(0, c, calculation);
    table->SetCodeAt(c, CountCode(code));
    for (std::int32_t r = 0; r < rows; ++r)
      table->SetValue(r, c, code >= 0 && code < kCountFigures ? records[static_cast<std::size_t>(r)][code] : 0);
  }
  for (std::int32_t r = 0; r < rows; ++r) table->SetLineHeader(0, r, (*lines)[static_cast<std::size_t>(r)].get());
  FillTableTexts(*table, std::move(definition), base);
  AddResult(std::move(table));
}

// Calculations are the rows here, with a single value column, so codes are set by row. The table's
// last constructor argument goes with this: 0 here, 1 where codes go by column, 2 where they go by
// cell.
void CMoteurTraitement::BuildSingleStatistics(std::unique_ptr<CTraitement> definition) {
  CQuestionAna* question = definition->GetQuestion(0);
  if (!question) return;
  NumericRecord record;
  double totalWeight = 0;
  SMessage error;
  if (!m_loader->NumericStatistics(*question, definition->m_levelIndex, definition->m_subPopulationId,
                                   definition->m_weightingId, record, totalWeight, error)) {
    ShowFailure(error);
    return;
  }
  const auto rows = static_cast<std::int32_t>(definition->m_calculations.size());
  auto table = std::make_unique<CTableau>(&m_study, 1, 1, rows, 1, 0);
  for (std::int32_t r = 0; r < rows; ++r) {
    const CCalcul* calculation = definition->m_calculations[static_cast<std::size_t>(r)].get();
    const std::int32_t code = calculation ? calculation->m_code : 0;
    table->SetLineHeader(0, r, calculation);
    table->SetCodeAt(r, StatisticCode(code));
    // An unknown code shows kDontKnowValue, since a 0 would read as a real statistic.
    table->SetValue(r, 0, code >= 0 && code < kNumFigures ? record[static_cast<std::size_t>(code)] : kDontKnowValue);
  }
  CLigne space(" ");
  table->SetColumnHeader(0, 0, &space);
  FillTableTexts(*table, std::move(definition), record[kNumResponses]);
  AddResult(std::move(table));
}

// Gives each line one column per rank of mention, then the sum of its mentions, then their average
// rank, hence k + 2 columns.
void CMoteurTraitement::BuildMentionOrder(std::unique_ptr<CTraitement> definition) {
  CQuestionAna* question = definition->GetQuestion(0);
  Lines* lines = definition->GetLines(0);
  if (!question || !lines) return;
  std::vector<std::int16_t> map;
  std::int32_t totalLine = -1, dontKnowLine = -1;
  MapResponsesToLines(*question, *lines, map, totalLine, dontKnowLine);
  std::vector<double> cells;
  std::int32_t positions = 0;
  double base = 0;
  SMessage error;
  if (!m_loader->CountByPosition(*question, cells, positions, map.data(), base, definition->m_levelIndex,
                                 definition->m_subPopulationId, definition->m_weightingId, error)) {
    ShowFailure(error);
    return;
  }
  // k fixes the columns, while positions is how many ranks the loader returned. They may differ:
  // ranks beyond positions show 0 and ranks beyond k are left out.
  const std::int32_t k = std::max<std::int32_t>(question->GetNbMaxReponse(), 0);
  const auto rows = static_cast<std::int32_t>(lines->size());
  auto table = std::make_unique<CTableau>(&m_study, 1, 1, rows, k + 2, 1);
  for (std::size_t p = 0; p < map.size(); ++p) {
    const std::int32_t r = map[p];
    // The total line is worked out below from the other lines, so no response may write to it.
    if (r < 0 || r >= rows || r == totalLine) continue;
    double sum = 0, ranks = 0;
    for (std::int32_t j = 0; j < k; ++j) {
      // The ranks of one response lie side by side, so response p starts at positions * p.
      double count = j < positions ? cells[static_cast<std::size_t>(j) + static_cast<std::size_t>(positions) * p] : 0;
      table->SetValue(r, j, count);
      sum += count;
      // Ranks start at 1 while j starts at 0. Counts of 10 and 5 average (10 + 2 * 5) / 15 = 1.33;
      // a line with no mentions gets 0, which avoids dividing by zero.
      ranks += (j + 1) * count;
    }
    table->SetValue(r, k, sum);
    table->SetValue(r, k + 1, sum > 0 ? ranks / sum : 0);
  }
  if (totalLine >= 0 && totalLine < rows) {
    // Has to follow the loop above, because it reads the other lines back from the table. Only the
    // rank columns go into overall, so the sum column is not counted twice.
    double overall = 0;
    for (std::int32_t j = 0; j <= k; ++j) {
      double sum = 0;
      for (std::int32_t r = 0; r < rows; ++r)
        if (r != totalLine) sum += table->GetValue(r, j);
      table->SetValue(totalLine, j, sum);
      if (j < k) overall += sum;
    }
    table->SetValue(totalLine, k, overall);
    table->SetValue(totalLine, k + 1, kDontKnowValue);
  }
  for (std::int32_t j = 0; j < k; ++j) {
    CLigne rank(std::to_string(j + 1));
    table->SetColumnHeader(0, j, &rank);
    table->SetCodeAt(j, 0);
  }
  CLigne totalHeader(platform::strings::LoadString(kStrTotal)), average(platform::strings::LoadString(kStrAverage));
  table->SetColumnHeader(0, k, &totalHeader);
  table->SetCodeAt(k, 0);
  table->SetColumnHeader(0, k + 1, &average);
  table->SetCodeAt(k + 1, 2);
  for (std::int32_t r = 0; r < rows; ++r) table->SetLineHeader(0, r, (*lines)[static_cast<std::size_t>(r)].get());
  FillTableTexts(*table, std::move(definition), base);
  AddResult(std::move(table));
}

// The lines may mix responses and statistics, so two loader calls are needed, and both must
// succeed before a table is built.
void CMoteurTraitement::BuildMixedCounts(std::unique_ptr<CTraitement> definition) {
  CQuestionAna* question = definition->GetQuestion(0);
  Lines* lines = definition->GetLines(0);
  if (!question || !lines) return;
  std::vector<std::int16_t> map;
  std::int32_t totalLine = -1, dontKnowLine = -1;
  MapResponsesToLines(*question, *lines, map, totalLine, dontKnowLine);
  std::vector<double> counts;
  double base = 0, total = 0;
  SMessage error;
  if (!m_loader->CountResponses(*question, counts, base, total, map.data(), definition->m_levelIndex,
                                definition->m_subPopulationId, definition->m_weightingId, error)) {
    ShowFailure(error);
    return;
  }
  NumericRecord statistics;
  double weight = 0;
  if (!m_loader->NumericStatistics(*question, definition->m_levelIndex, definition->m_subPopulationId,
                                   definition->m_weightingId, statistics, weight, error)) {
    ShowFailure(error);
    return;
  }
  const auto rows = static_cast<std::int32_t>(lines->size());
  const auto columns = static_cast<std::int32_t>(definition->m_calculations.size());
  std::vector<CountRecord> records;
  m_loader->ComputeCountFigures(records, counts, base, total, rows, static_cast<std::int32_t>(map.size()),
                                map.data(), totalLine, dontKnowLine);
  auto table = std::make_unique<CTableau>(&m_study, 1, 1, rows, columns, 2);
  auto rowSpans = std::make_unique<CFusion>(1, 1, rows, columns);
  auto columnSpans = std::make_unique<CFusion>(1, 1, rows, columns);
  for (std::int32_t c = 0; c < columns; ++c) {
    const CCalcul* calculation = definition->m_calculations[static_cast<std::size_t>(c)].get();
    const std::int32_t code = calculation ? calculation->m_code : 0;
    table->SetColumnHeader(0, c, calculation);
    // Statistic lines are filled like the others here and overwritten below, so the two passes
    // cannot be swapped.
    for (std::int32_t r = 0; r < rows; ++r) {
      table->SetValue(r, c, code >= 0 && code < kCountFigures ? records[static_cast<std::size_t>(r)][code] : 0);
      // Codes go by cell because a statistic line needs another code than the counts in the same
      // column.
      table->SetCellCode(r, c, CountCode(code));
    }
  }
  // A statistic line reads across the whole row.
  for (std::int32_t r = 0; r < rows; ++r) {
    const auto* statistic = dynamic_cast<const CCalcul*>((*lines)[static_cast<std::size_t>(r)].get());
    // With no columns there is no cell to hold the statistic.
    if (!statistic || columns == 0) continue;
    const std::int32_t s = statistic->m_code;
    for (std::int32_t c = 0; c < columns; ++c) table->SetValue(r, c, 0);
    table->SetValue(r, 0, s >= 0 && s < kNumFigures ? statistics[static_cast<std::size_t>(s)] : kDontKnowValue);
    table->SetCellCode(r, 0, StatisticCode(s));
    // Grid positions include the header row and column, so value row r is grid row r + 1 and the
    // first value column is 1. With 4 columns the statistic spreads over 3 more.
    columnSpans->Set(1 + r, 1, static_cast<std::int16_t>(columns - 1));
  }
  for (std::int32_t r = 0; r < rows; ++r) table->SetLineHeader(0, r, (*lines)[static_cast<std::size_t>(r)].get());
  // No row span was set above; this table merges cells along rows only.
  table->SetRowSpans(std::move(rowSpans));
  table->SetColumnSpans(std::move(columnSpans));
  FillTableTexts(*table, std::move(definition), base);
  AddResult(std::move(table));
}

}  // namespace zizuzoz
