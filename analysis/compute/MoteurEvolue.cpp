// Evolved tables: a line profile crossed with a column profile, with totals,
// statistics rows and chi-square test lines in one grid, each operation on
// its own level, sub-population and weighting; and the cutting of crossed
// profiles into several definitions.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "analysis/compute/Distributions.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/compute/ProfileItems.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Settings.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

using detail::ProfileItems;
using detail::SItem;

// Builds a new line that the caller owns, from the study's total response for this dimension or,
// if there is none, from a caption in the string table. Code and selection are then set the same
// way in both cases.
std::unique_ptr<CLigne> TotalLine(const CEtude& study, int dimension) {
  const CModaliteAna* total = study.GetTotalModalite(dimension);
  auto line = total ? std::make_unique<CLigne>(*total)
                    : std::make_unique<CLigne>(platform::strings::LoadString(63238));
  line->m_code = -4;
  line->m_selected = 1;
  return line;
}

// Cuts a profile at its empty items. Fewer than two parts means there is nothing to cut: the list
// is then cleared and false returned, so a caller may also just test whether it is empty.
bool SplitProfile(const CProfil& profile, std::vector<std::unique_ptr<CProfil>>& parts) {
  parts.clear();
  int first = 0;
  // Runs one step past the last item so that the end closes the last part like a separator. For A,
  // B, empty, C it extracts 0 to 1 at i = 2, then 3 to 3 at i = 4.
  for (int i = 0; i <= profile.GetCount(); ++i) {
    if (i < profile.GetCount() && !profile.IsEmptyItem(i)) continue;
    // The test skips empty parts, which separators at the start, at the end or side by side would
    // otherwise give.
    if (i > first) parts.push_back(profile.Extract(first, i - 1));
    first = i + 1;
  }
  if (parts.size() >= 2) return true;
  parts.clear();
  return false;
}

// Narrows one dimension to a single item with its chosen responses, still as a profile, so a
// definition cut this way can come back to the profile builders. The title becomes the question's
// caption.
void CMoteurTraitement::MakeItemProfile(CTraitement& definition, const CProfil& profile, int item,
                                        int dimension) const {
  CProfil one;
  Responses responses;
  CQuestionAna* question = profile.GetItem(item, responses);
  one.AddItem(question, responses);
  definition.SetProfile(one, dimension);
  if (question) definition.m_title = question->GetDisplayCaption();
}

// Unlike MakeItemProfile, this turns the item into plain lines and drops the profile from the
// dimension, leaving a definition of the simple cross kind.
void CMoteurTraitement::MakeItemLines(CTraitement& definition, const CProfil& profile, int item,
                                      int dimension, bool withTotal) const {
  Responses responses;
  CQuestionAna* question = profile.GetItem(item, responses);
  definition.SetLines(question, responses, dimension);
  definition.m_dims[dimension].profile.reset();
  if (!withTotal) return;
  auto line = TotalLine(m_study, dimension);
  line->m_selected = 1;
  Lines& lines = definition.m_dims[dimension].lines;
  // Whether the total goes first or last is an engine setting, and it fixes the line's position in
  // the finished list.
  if (GetIsTotalBefore())
    lines.insert(lines.begin(), std::move(line));
  else
    lines.push_back(std::move(line));
}

// True means that the definition was consumed and its pieces computed, so the caller must stop.
// False leaves the definition untouched for the caller to build whole.
bool CMoteurTraitement::SplitCrossedProfiles(std::unique_ptr<CTraitement>& definition,
                                             std::int16_t kind) {
  const CProfil* lines = definition->GetProfile(0);
  const CProfil* columns = definition->GetProfile(1);
  if (!lines || !columns) return false;
  const bool perLine = definition->m_mergeOptions.m_tabPerLineQuestion != 0;
  const bool perColumn = definition->m_mergeOptions.m_tabPerColumnQuestion != 0;
  std::vector<std::unique_ptr<CTraitement>> copies;
  // Makes one copy per question of the given profile, the other dimension staying whole. A
  // single-item profile gives no copy, which ends the cutting when Compute brings such a copy back
  // here.
  auto perItem = [&](const CProfil& profile, int dimension) {
    if (profile.GetCount() <= 1) return;
    for (int i = 0; i < profile.GetCount(); ++i) {
      if (profile.IsEmptyItem(i)) continue;
      auto copy = std::make_unique<CTraitement>(*definition);
      MakeItemProfile(*copy, profile, i, dimension);
      copies.push_back(std::move(copy));
    }
  };
  if (perColumn && !perLine) {
    perItem(*columns, 1);
  } else if (perLine && !perColumn) {
    perItem(*lines, 0);
  } else if (!perLine && !perColumn) {
    // With neither tab option set, the empty items decide. One dimension is cut per call: with two
    // column parts and two line parts, the first call gives two copies, and each of these is cut
    // along the other dimension if it returns here.
    std::vector<std::unique_ptr<CProfil>> parts;
    const bool columnsFirst = GetIsBreakColumnsFirst();
    int dimension = columnsFirst ? 1 : 0;
    if (!SplitProfile(dimension == 1 ? *columns : *lines, parts)) {
      // The preferred dimension has no separator, so the other one is tried. If that fails too,
      // the parts are empty and the function returns false.
      dimension = 1 - dimension;
      SplitProfile(dimension == 1 ? *columns : *lines, parts);
    }
    for (const auto& part : parts) {
      auto copy = std::make_unique<CTraitement>(*definition);
      copy->SetProfile(*part, dimension);
      copies.push_back(std::move(copy));
    }
  } else {
    // One line question by one column question is already a single table. Without this test a copy
    // that returned here would be cut into itself again and again.
    if (columns->GetCount() <= 1 && lines->GetCount() < 2) return false;
    const bool lineMajor = GetIsBreakColumnsFirst();
    // The order of the pairs is the order of the tables. For two by two, columns first gives
    // (0,0), (0,1), (1,0), (1,1) as line and column; otherwise (0,0), (1,0), (0,1), (1,1).
    std::vector<std::pair<int, int>> pairs;
    const int outer = lineMajor ? lines->GetCount() : columns->GetCount();
    const int inner = lineMajor ? columns->GetCount() : lines->GetCount();
    for (int o = 0; o < outer; ++o)
      for (int n = 0; n < inner; ++n) pairs.emplace_back(lineMajor ? o : n, lineMajor ? n : o);
    for (const auto& [l, c] : pairs) {
      if (lines->IsEmptyItem(l) || columns->IsEmptyItem(c)) continue;
      auto copy = std::make_unique<CTraitement>(*definition);
      const CQuestionAna* lq = lines->GetItemQuestionAt(l);
      const CQuestionAna* cq = columns->GetItemQuestionAt(c);
      // The kind decides what a copy becomes: 14 keeps a one-item profile on both sides, 8 turns
      // both into lines, and any other makes lines against a bare column question. The table, line
      // and column kinds are reset to match the new form.
      if (kind == 14) {
        MakeItemProfile(*copy, *lines, l, 0);
        MakeItemProfile(*copy, *columns, c, 1);
      } else {
        MakeItemLines(*copy, *lines, l, 0, definition->GetWithTotal(0) != 0);
        if (kind == 8) {
          MakeItemLines(*copy, *columns, c, 1, definition->GetWithTotal(1) != 0);
          copy->m_columnKind = 0;
          copy->m_tableKind = 2;
        } else {
          copy->SetQuestion(columns->GetItemQuestionAt(c), 1);
          copy->m_dims[1].profile.reset();
          copy->m_columnKind = 5;
          copy->m_tableKind = 7;
        }
        copy->m_lineKind = 0;
      }
      // Set last, because MakeItemProfile has put a single question's caption in the title.
      copy->m_title = lq->GetDisplayCaption() + " x " + cq->GetDisplayCaption();
      copies.push_back(std::move(copy));
    }
  }
  if (copies.empty()) return false;
  // The lines and columns pointers lead into this definition, so nothing below may use them.
  // Compute then takes the copies in the order they were made.
  definition.reset();
  for (auto& copy : copies) Compute(std::move(copy));
  return true;
}

namespace {

// Key for grouping operations by what they must load: those with equal level, sub-population and
// weighting can share one set of counts.
struct SContext {
  std::int32_t level, subPopulation, weighting;
  bool operator<(const SContext& o) const {
    return std::tie(level, subPopulation, weighting) <
           std::tie(o.level, o.subPopulation, o.weighting);
  }
};

// Where a grid row or column comes from.
enum class EPlace { kTotal, kCaption, kResponse, kStatistic, kTest };
// The item and response are indexes into the line or column items, -1 where they have no meaning.
// The sub is the rank of the cross operation when several share a response. The calculation is set
// for totals, statistics and tests.
struct SPlace {
  EPlace kind;
  std::int32_t item = -1, response = -1, sub = 0;
  const CCalculEvolue* calculation = nullptr;
};

}  // namespace

// Works in passes: lay out the places of rows and columns, fill the cells kind by kind, then set
// headers, spans and marks. The place lists are the link, as every pass looks up there what a row
// or column stands for.
void CMoteurTraitement::BuildEvolved(std::unique_ptr<CTraitement> definition) {
  // After a true result the definition is null, so returning at once is required.
  if (SplitCrossedProfiles(definition, 14)) return;
  const CProfil* lineProfile = definition->GetProfile(0);
  const CProfil* columnProfile = definition->GetProfile(1);
  if (!lineProfile || !columnProfile) return;
  const std::vector<SItem> lineItems = ProfileItems(*lineProfile);
  const std::vector<SItem> columnItems = ProfileItems(*columnProfile);
  std::int32_t X = 0, Y = 0;
  for (const SItem& i : lineItems) X += static_cast<std::int32_t>(i.lines.size());
  for (const SItem& i : columnItems) Y += static_cast<std::int32_t>(i.lines.size());
  // No column question shows a response. The grid is then reduced to the total columns beside the
  // line questions.
  const bool noColumns = Y == 0;

  // The operations, sorted, their blank context taken from the definition.
  std::vector<CCalculEvolue> operations;
  // The operations are copied by value, so filling in their blanks does not change the
  // definition's own list.
  if (const CListeCalculsEvolues* list = definition->GetEvolvedCalculations())
    for (int i = 0; i < list->GetCount(); ++i)
      if (list->GetAt(i)) operations.push_back(*list->GetAt(i));
  for (CCalculEvolue& o : operations) {
    // Blank is -1 for sub-population and weighting but 0 for the level.
    if (o.m_subPopulationId == -1) o.m_subPopulationId = definition->m_subPopulationId;
    if (o.m_weightingId == -1) o.m_weightingId = definition->m_weightingId;
    if (o.m_levelIndex == 0) o.m_levelIndex = definition->m_levelIndex;
  }
  // These lists point into the operations vector, which must not be resized from here on. They
  // also serve as identity: crossIndex finds an operation by its address.
  std::vector<const CCalculEvolue*> cross, columnsBefore, columnsAfter, rowsBefore, rowsAfter,
      statistics, tests;
  // A total's side depends on where it stands in the list: before the first cross operation it
  // goes left or on top, after it right or below. The list total, cross, total gives one on each
  // side.
  bool crossMet = false;
  for (const CCalculEvolue& o : operations) {
    if (o.m_type == 0) {
      crossMet = true;
      cross.push_back(&o);
    } else if (o.m_type == 1) {
      // Position 0 asks for a column, 1 for a row and 2 for both, so one operation may enter two
      // lists.
      if (o.m_position == 0 || o.m_position == 2)
        (crossMet ? columnsAfter : columnsBefore).push_back(&o);
      if (o.m_position == 1 || o.m_position == 2) (crossMet ? rowsAfter : rowsBefore).push_back(&o);
    } else if (o.m_type == 2) {
      // Statistics exist only as rows here, so one with another position is ignored. Tests are
      // taken whatever their position.
      if (o.m_position == 1 || o.m_position == 2) statistics.push_back(&o);
    } else if (o.m_type == 3) {
      tests.push_back(&o);
    }
  }
  if (noColumns) {
    cross.clear();
    rowsBefore.clear();
    rowsAfter.clear();
    statistics.clear();
    tests.clear();
  }
  const bool byRows = definition->m_mergeOptions.m_mergeType == 2;
  const bool emptyLine = definition->m_mergeOptions.m_emptyLinePerQuestion != 0;
  const bool showLegend = definition->m_mergeOptions.m_showLegend != 0 && !cross.empty();
  // At least 1, so that responses keep their rows and columns when there is no cross operation.
  const auto k = static_cast<std::int32_t>(std::max<std::size_t>(cross.size(), 1));
  // The cross operations multiply either the rows or the columns. With 3 of them by rows, a
  // question of 4 responses takes 12 rows and each column response stays one column.
  const std::int32_t rowSubs = byRows ? k : 1, columnSubs = byRows ? 1 : k;

  // Rows and columns, in order.
  std::vector<SPlace> rowPlaces, columnPlaces;
  // The order of these pushes is the order on the page. For each line question: its caption row if
  // wanted, its responses, its statistics, then its tests.
  for (const CCalculEvolue* o : rowsBefore) rowPlaces.push_back({EPlace::kTotal, -1, -1, 0, o});
  for (std::size_t i = 0; i < lineItems.size(); ++i) {
    const auto item = static_cast<std::int32_t>(i);
    if (emptyLine) rowPlaces.push_back({EPlace::kCaption, item});
    for (std::size_t r = 0; r < lineItems[i].lines.size(); ++r)
      for (std::int32_t s = 0; s < rowSubs; ++s)
        rowPlaces.push_back({EPlace::kResponse, item, static_cast<std::int32_t>(r), s});
    for (const CCalculEvolue* o : statistics)
      rowPlaces.push_back({EPlace::kStatistic, item, -1, 0, o});
    for (const CCalculEvolue* o : tests) rowPlaces.push_back({EPlace::kTest, item, -1, 0, o});
  }
  for (const CCalculEvolue* o : rowsAfter) rowPlaces.push_back({EPlace::kTotal, -1, -1, 0, o});
  for (const CCalculEvolue* o : columnsBefore)
    columnPlaces.push_back({EPlace::kTotal, -1, -1, 0, o});
  for (std::size_t j = 0; j < columnItems.size(); ++j)
    for (std::size_t r = 0; r < columnItems[j].lines.size(); ++r)
      for (std::int32_t s = 0; s < columnSubs; ++s)
        columnPlaces.push_back(
            {EPlace::kResponse, static_cast<std::int32_t>(j), static_cast<std::int32_t>(r), s});
  for (const CCalculEvolue* o : columnsAfter)
    columnPlaces.push_back({EPlace::kTotal, -1, -1, 0, o});

  const auto rows = static_cast<std::int32_t>(rowPlaces.size());
  const auto columns = static_cast<std::int32_t>(columnPlaces.size());
  // Question and response take a header row each, and the legend a third. On the line side a
  // question with its own caption row needs no header column, so one is enough there.
  const std::int32_t hr = 2 + (showLegend && !noColumns && !byRows ? 1 : 0);
  const std::int32_t hc = (emptyLine ? 1 : 2) + (showLegend && byRows ? 1 : 0);
  // With a last argument of 2 the codes go by cell, since one row or column can mix counts,
  // statistics and tests.
  auto table = std::make_unique<CTableau>(&m_study, hr, hc, rows, columns, 2);
  auto rowSpans = std::make_unique<CFusion>(hr, hc, rows, columns);
  auto columnSpans = std::make_unique<CFusion>(hr, hc, rows, columns);
  auto marks = std::make_unique<CBorduresTableau>(hr + rows, hc + columns);
  table->m_notes.assign(1, std::string());
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c) table->SetCellCode(r, c, 0);

  // Grid positions of an item's responses.
  auto rowOf = [&](std::int32_t item, std::int32_t response, std::int32_t sub) {
    // Searches the places, because caption, statistic and test rows stand between the responses.
    // Returns -1 when there is no such row.
    for (std::int32_t r = 0; r < rows; ++r) {
      const SPlace& p = rowPlaces[static_cast<std::size_t>(r)];
      if (p.kind == EPlace::kResponse && p.item == item && p.response == response && p.sub == sub)
        return r;
    }
    return -1;
  };
  std::vector<std::int32_t> firstColumnOfItem(columnItems.size(), -1),
      widthOfItem(columnItems.size(), 0);
  for (std::int32_t c = 0; c < columns; ++c) {
    const SPlace& p = columnPlaces[static_cast<std::size_t>(c)];
    if (p.kind != EPlace::kResponse) continue;
    // The columns of one question are contiguous, so its first column and its width are enough to
    // find any of them.
    auto& first = firstColumnOfItem[static_cast<std::size_t>(p.item)];
    if (first < 0) first = c;
    ++widthOfItem[static_cast<std::size_t>(p.item)];
  }
  auto columnOf = [&](std::int32_t item, std::int32_t response, std::int32_t sub) {
    // With first column 1 and 2 sub-columns, response 3 and sub 1 give 1 + 6 + 1 = 8. The question
    // must show at least one response, or its first column is -1.
    return firstColumnOfItem[static_cast<std::size_t>(item)] + response * columnSubs + sub;
  };
  const auto crossIndex = [&](const CCalculEvolue* o) {
    return static_cast<std::int32_t>(std::find(cross.begin(), cross.end(), o) - cross.begin());
  };

  // A context that cannot be loaded says why once; its cells hold no value.
  std::set<std::string> shown;
  auto fail = [&](const SMessage& error) {
    // The set is keyed by the message text: insert reports true the first time only, so a failure
    // met again for other questions is not shown twice.
    if (shown.insert(Tx(error)).second) ShowFailure(error);
  };
  double base = 0;

  // Cross cells, one loading per line question, column question and context.
  for (std::size_t i = 0; i < lineItems.size(); ++i) {
    const SItem& a = lineItems[i];
    for (std::size_t j = 0; j < columnItems.size(); ++j) {
      const SItem& b = columnItems[j];
      // Operations with the same context go under one key, so a count and a percentage on the same
      // weighting cost one loading.
      std::map<SContext, std::vector<const CCalculEvolue*>> contexts;
      for (const CCalculEvolue* o : cross)
        contexts[{o->m_levelIndex, o->m_subPopulationId, o->m_weightingId}].push_back(o);
      for (const auto& [context, calculations] : contexts) {
        std::vector<double> cells, figures;
        double grand = 0;
        SMessage error;
        const bool loaded = m_loader->CrossCounts(*a.question, *b.question, cells, grand,
                                                  a.map.data(), b.map.data(), context.level,
                                                  context.subPopulation, context.weighting, error);
        const auto L = static_cast<std::int32_t>(a.lines.size()),
                   C = static_cast<std::int32_t>(b.lines.size());
        if (loaded) {
          // The base of the whole table is the largest grand total among the crossings loaded.
          base = std::max(base, grand);
          m_loader->ComputeCrossCells(
              figures, cells, L, static_cast<std::int32_t>(a.map.size()), a.map.data(), a.totalLine,
              C, static_cast<std::int32_t>(b.map.size()), b.map.data(), b.totalLine);
        } else {
          fail(error);
        }
        for (const CCalculEvolue* o : calculations) {
          const std::int32_t m = crossIndex(o), code = o->m_code;
          for (std::int32_t l = 0; l < L; ++l)
            for (std::int32_t c = 0; c < C; ++c) {
              // The operation's rank goes to the sub-row or to the sub-column, depending on the
              // merge direction; the other index is 0.
              const std::int32_t row = rowOf(static_cast<std::int32_t>(i), l, byRows ? m : 0);
              const std::int32_t column = columnOf(static_cast<std::int32_t>(j), c, byRows ? 0 : m);
              double value = kDontKnowValue;
              if (loaded)
                value = code >= 0 && code < kCrossFigures
                            ? figures[static_cast<std::size_t>(c + C * (l + L * code))]
                            : 0;
              table->SetValue(row, column, value);
              table->SetCellCode(row, column, CrossCode(code));
            }
        }
      }
    }
  }

  // Single counts of a question in a context: its flat figures per line.
  auto countFigures = [&](const SItem& item, const SContext& context,
                          std::vector<CountRecord>& records) {
    std::vector<double> counts;
    double answering = 0, total = 0;
    SMessage error;
    // On failure the records stay empty, so the caller must pass the result on to countValue,
    // which then does not index them.
    if (!m_loader->CountResponses(*item.question, counts, answering, total, item.map.data(),
                                  context.level, context.subPopulation, context.weighting, error)) {
      fail(error);
      return false;
    }
    m_loader->ComputeCountFigures(records, counts, answering, total,
                                  static_cast<std::int32_t>(item.lines.size()),
                                  static_cast<std::int32_t>(item.map.size()), item.map.data(),
                                  item.totalLine, item.dontKnowLine);
    return true;
  };
  // Follows the rule of the cross cells: no value when the loading failed, 0 for a code outside
  // the range.
  auto countValue = [](const std::vector<CountRecord>& records, bool loaded, std::size_t line,
                       std::int32_t code) {
    if (!loaded) return kDontKnowValue;
    return code >= 0 && code < kCountFigures ? records[line][static_cast<std::size_t>(code)] : 0.0;
  };

  // Total columns: the line questions' counts; a cell spans its response's sub-rows.
  for (std::int32_t c = 0; c < columns; ++c) {
    const SPlace& p = columnPlaces[static_cast<std::size_t>(c)];
    if (p.kind != EPlace::kTotal) continue;
    const CCalculEvolue* o = p.calculation;
    for (std::size_t i = 0; i < lineItems.size(); ++i) {
      std::vector<CountRecord> records;
      const bool loaded = countFigures(
          lineItems[i], {o->m_levelIndex, o->m_subPopulationId, o->m_weightingId}, records);
      for (std::size_t l = 0; l < lineItems[i].lines.size(); ++l) {
        // The value goes in the first sub-row only. The span set below stretches it over the
        // others, by 2 when there are 3 sub-rows.
        const std::int32_t row =
            rowOf(static_cast<std::int32_t>(i), static_cast<std::int32_t>(l), 0);
        table->SetValue(row, c, countValue(records, loaded, l, o->m_code));
        table->SetCellCode(row, c, CountCode(o->m_code));
        if (rowSubs > 1) rowSpans->Set(hr + row, hc + c, static_cast<std::int16_t>(rowSubs - 1));
      }
    }
  }
  // Total rows: the column questions' counts; a cell spans its response's sub-columns.
  for (std::int32_t r = 0; r < rows; ++r) {
    const SPlace& p = rowPlaces[static_cast<std::size_t>(r)];
    if (p.kind != EPlace::kTotal) continue;
    const CCalculEvolue* o = p.calculation;
    for (std::size_t j = 0; j < columnItems.size(); ++j) {
      std::vector<CountRecord> records;
      // The column question is counted alone, in the total's own context, which may differ from
      // that of the cross cells.
      const bool loaded = countFigures(
          columnItems[j], {o->m_levelIndex, o->m_subPopulationId, o->m_weightingId}, records);
      for (std::size_t l = 0; l < columnItems[j].lines.size(); ++l) {
        const std::int32_t column =
            columnOf(static_cast<std::int32_t>(j), static_cast<std::int32_t>(l), 0);
        table->SetValue(r, column, countValue(records, loaded, l, o->m_code));
        table->SetCellCode(r, column, CountCode(o->m_code));
        if (columnSubs > 1)
          columnSpans->Set(hr + r, hc + column, static_cast<std::int16_t>(columnSubs - 1));
      }
    }
    // Where a total row meets a total column there is no value.
    for (std::int32_t c = 0; c < columns; ++c)
      if (columnPlaces[static_cast<std::size_t>(c)].kind == EPlace::kTotal) {
        // Neither pass for totals fills this crossing: total columns write to response rows, and
        // total rows to response columns.
        table->SetValue(r, c, kDontKnowValue);
        table->SetCellCode(r, c, 0);
      }
  }

  // The runs of adjacent total columns, for the cells that span a total block.
  std::vector<std::pair<std::int32_t, std::int32_t>> totalBlocks;
  for (std::int32_t c = 0; c < columns; ++c)
    if (columnPlaces[static_cast<std::size_t>(c)].kind == EPlace::kTotal) {
      // A block is a first column and a width, and it grows while the next total column touches
      // it. Totals at 0, 1 and 8 give (0, 2) and (8, 1).
      if (!totalBlocks.empty() && totalBlocks.back().first + totalBlocks.back().second == c)
        ++totalBlocks.back().second;
      else
        totalBlocks.emplace_back(c, 1);
    }

  const int realDecimals = definition->m_presentation.m_realDigits;
  const int percentDecimals = definition->m_presentation.m_percentDigits;
  for (std::int32_t r = 0; r < rows; ++r) {
    const SPlace& p = rowPlaces[static_cast<std::size_t>(r)];
    if (p.kind != EPlace::kStatistic && p.kind != EPlace::kTest) continue;
    const CCalculEvolue* o = p.calculation;
    const SContext context{o->m_levelIndex, o->m_subPopulationId, o->m_weightingId};
    const SItem& a = lineItems[static_cast<std::size_t>(p.item)];
    // Clears the row first, so that the cells not written below, such as hidden sub-columns or the
    // totals beside a test, hold no value.
    for (std::int32_t c = 0; c < columns; ++c) {
      table->SetValue(r, c, kDontKnowValue);
      table->SetCellCode(r, c, 0);
    }
    for (std::size_t j = 0; j < columnItems.size(); ++j) {
      const SItem& b = columnItems[j];
      const std::int32_t first = firstColumnOfItem[j];
      if (p.kind == EPlace::kStatistic) {
        // The line question's statistics by the column question's responses.
        std::vector<MeanRecord> means;
        double total = 0;
        SMessage error;
        // The roles are swapped here: the column question supplies the groups and the line
        // question the numbers, which is why b comes before a.
        const bool loaded =
            m_loader->MeanTable(*b.question, *a.question, means, total, b.map.data(), context.level,
                                context.subPopulation, context.weighting, error);
        if (!loaded) fail(error);
        const std::int32_t code = o->m_code;
        const bool inRange = code >= 0 && code < kMeanFigures;
        for (std::size_t q = 0; q < b.map.size(); ++q) {
          // The means are indexed by response and the grid by line, so the map translates; a
          // response that is not shown is skipped.
          const std::int32_t line = b.map[q];
          if (line < 0) continue;
          const std::int32_t column = columnOf(static_cast<std::int32_t>(j), line, 0);
          table->SetValue(
              r, column,
              loaded && inRange ? means[q][static_cast<std::size_t>(code)] : kDontKnowValue);
          table->SetCellCode(r, column, StatisticCodeWithSignificance(code));
          if (columnSubs > 1)
            columnSpans->Set(hr + r, hc + column, static_cast<std::int16_t>(columnSubs - 1));
        }
        // Figures over all interviews do not depend on the column question, so they are read once,
        // with the first one, and copied into each block of totals.
        if (j == 0 && !totalBlocks.empty()) {
          // Under the totals: the statistics over all interviews; no significance there.
          NumericRecord all;
          double weight = 0;
          SMessage allError;
          const bool read =
              code != kMeanSignificance && inRange &&
              m_loader->NumericStatistics(*a.question, context.level, context.subPopulation,
                                          context.weighting, all, weight, allError);
          // The conditions above stop before the loader for a significance or an unknown code. The
          // error is then empty and there is nothing to report.
          if (!read && !allError.Empty()) fail(allError);
          for (const auto& [at, width] : totalBlocks) {
            table->SetValue(r, at, read ? all[static_cast<std::size_t>(code)] : kDontKnowValue);
            table->SetCellCode(r, at, StatisticCodeWithSignificance(code));
            if (width > 1) columnSpans->Set(hr + r, hc + at, static_cast<std::int16_t>(width - 1));
          }
        }
        continue;
      }
      // A test line: the chi-square of the two questions in the test's context.
      std::vector<double> cells, figures;
      double grand = 0;
      SMessage error;
      // Loads the crossing again rather than reusing the cross cells, because a test has its own
      // context and may stand in a table without cross operations.
      if (!m_loader->CrossCounts(*a.question, *b.question, cells, grand, a.map.data(), b.map.data(),
                                 context.level, context.subPopulation, context.weighting, error)) {
        fail(error);
        continue;
      }
      const auto L = static_cast<std::int32_t>(a.lines.size()),
                 C = static_cast<std::int32_t>(b.lines.size());
      m_loader->ComputeCrossCells(
          figures, cells, L, static_cast<std::int32_t>(a.map.size()), a.map.data(), a.totalLine, C,
          static_cast<std::int32_t>(b.map.size()), b.map.data(), b.totalLine);
      double chiSquare = 0, upper = 1;
      std::int32_t degrees = 0;
      ComputeChiSquare(figures, L, C, a.totalLine, b.totalLine, chiSquare, degrees, upper);
      const double v = ChiSquareProbability(chiSquare, degrees);
      const int note = table->AddNote(FormatTestLine(o->m_testLine, grand, chiSquare, degrees, v,
                                                     realDecimals, percentDecimals));
      // A question without a shown column has no cell to carry its note.
      if (first < 0) continue;
      // The cell holds the number of the note, not a figure; the text itself is in the table's
      // notes. The cell spans the question's full width, so 8 columns give a span of 7.
      table->SetValue(r, first, note);
      table->SetCellCode(r, first, 4);
      if (widthOfItem[j] > 1)
        columnSpans->Set(hr + r, hc + first, static_cast<std::int16_t>(widthOfItem[j] - 1));
    }
  }

  // Column headers: question, response, legend; total columns span the header rows.
  CLigne empty;
  // Each header starts blank, so the cells covered by a span have a header too.
  for (std::int32_t l = 0; l < hr; ++l)
    for (std::int32_t c = 0; c < columns; ++c) table->SetColumnHeader(l, c, &empty);
  for (std::int32_t c = 0; c < columns; ++c) {
    const SPlace& p = columnPlaces[static_cast<std::size_t>(c)];
    if (p.kind == EPlace::kTotal) {
      table->SetColumnHeader(0, c, p.calculation);
      if (hr > 1) rowSpans->Set(0, hc + c, static_cast<std::int16_t>(hr - 1));
      continue;
    }
    const SItem& b = columnItems[static_cast<std::size_t>(p.item)];
    // The question's caption is set once, on its first column, and spans the rest. A question one
    // column wide gets a span of 0.
    if (c == firstColumnOfItem[static_cast<std::size_t>(p.item)]) {
      CLigne caption(b.question->GetDisplayCaption());
      table->SetColumnHeader(0, c, &caption);
      columnSpans->Set(
          0, hc + c, static_cast<std::int16_t>(widthOfItem[static_cast<std::size_t>(p.item)] - 1));
    }
    if (p.sub == 0) {
      table->SetColumnHeader(1, c, b.lines[static_cast<std::size_t>(p.response)].get());
      if (columnSubs > 1) columnSpans->Set(1, hc + c, static_cast<std::int16_t>(columnSubs - 1));
    }
    // A third header row exists only when the legend goes by columns. That needs a cross
    // operation, so the sub is a valid index here.
    if (hr == 3) table->SetColumnHeader(2, c, cross[static_cast<std::size_t>(p.sub)]);
    // Marks separate the operations within one response, on response rows only. In total,
    // statistic and test rows a single cell covers these sub-columns, and a mark would cut through
    // it.
    if (!byRows && p.sub > 0) {
      for (std::int32_t r = 0; r < rows; ++r)
        if (rowPlaces[static_cast<std::size_t>(r)].kind == EPlace::kResponse)
          marks->SetColumnMark(hr + r, hc + c, 1);
      if (hr == 3) marks->SetColumnMark(2, hc + c, 1);
    }
  }

  // Line headers: question (alternative font), response, legend.
  for (std::int32_t l = 0; l < hc; ++l)
    for (std::int32_t r = 0; r < rows; ++r) table->SetLineHeader(l, r, &empty);
  // When the question has a caption row of its own, the responses move into the first header
  // column.
  const std::int32_t responseColumn = emptyLine ? 0 : 1;
  for (std::int32_t r = 0; r < rows; ++r) {
    const SPlace& p = rowPlaces[static_cast<std::size_t>(r)];
    switch (p.kind) {
      case EPlace::kTotal:
      case EPlace::kStatistic:
      case EPlace::kTest:
        table->SetLineHeader(0, r, p.calculation);
        // These rows belong to no response, so their caption runs across all the header columns.
        if (hc > 1) columnSpans->Set(hr + r, 0, static_cast<std::int16_t>(hc - 1));
        break;
      case EPlace::kCaption: {
        CLigne caption(lineItems[static_cast<std::size_t>(p.item)].question->GetDisplayCaption());
        caption.m_useAltFont = 1;
        table->SetLineHeader(0, r, &caption);
        // The caption row has no figures: its first body cell covers the full width and the cells
        // hold no value.
        if (columns > 1) columnSpans->Set(hr + r, hc, static_cast<std::int16_t>(columns - 1));
        for (std::int32_t c = 0; c < columns; ++c) table->SetValue(r, c, kDontKnowValue);
        break;
      }
      case EPlace::kResponse: {
        const SItem& a = lineItems[static_cast<std::size_t>(p.item)];
        if (!emptyLine && p.response == 0 && p.sub == 0) {
          CLigne caption(a.question->GetDisplayCaption());
          caption.m_useAltFont = 1;
          table->SetLineHeader(0, r, &caption);
          const auto spanned = static_cast<std::int32_t>(a.lines.size()) * rowSubs +
                               static_cast<std::int32_t>(statistics.size());
          if (spanned > 1) rowSpans->Set(hr + r, 0, static_cast<std::int16_t>(spanned - 1));
        }
        // The response's name is written on its first sub-row and spans the others; the legend
        // below is set on every sub-row.
        if (p.sub == 0) {
          table->SetLineHeader(responseColumn, r,
                               a.lines[static_cast<std::size_t>(p.response)].get());
          if (rowSubs > 1)
            rowSpans->Set(hr + r, responseColumn, static_cast<std::int16_t>(rowSubs - 1));
        }
        if (showLegend && byRows)
          table->SetLineHeader(hc - 1, r, cross[static_cast<std::size_t>(p.sub)]);
        // The counterpart of the column marks: total columns are left out because their cells span
        // the sub-rows.
        if (byRows && p.sub > 0) {
          for (std::int32_t c = 0; c < columns; ++c)
            if (columnPlaces[static_cast<std::size_t>(c)].kind == EPlace::kResponse)
              marks->SetLineMark(hr + r, hc + c, 1);
          if (showLegend) marks->SetLineMark(hr + r, hc - 1, 1);
        }
        break;
      }
    }
  }
  CFusion::MergeCorner(*rowSpans, *columnSpans, hr, hc);
  // The definition is given up only now, when the passes that read its options are done. The
  // operations and items used above are local and do not depend on this move.
  FillTableTexts(*table, std::move(definition), base);
  table->SetRowSpans(std::move(rowSpans));
  table->SetColumnSpans(std::move(columnSpans));
  table->SetMarks(std::move(marks));
  AddResult(std::move(table));
}

}  // namespace zizuzoz
