/*
 * Turns pairs of responses into numbered groups, and two answer matrices into the groups each
 * interview falls into. A cell is a pair of response positions, and a group's place in the vector
 * is the category number written to the data, so reordering groups renumbers categories.
 * CrossingTexts and ReadCrossingTexts carry the groups to and from the two stored texts.
 * RecomputeCrossing starts from those texts, checks them against the questions, reads both answers
 * and leaves the matching to CrossingData.
 */
#include "analysis/variables/Crossing.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/SourceReponses.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

enum : unsigned { kStrDontKnow = 63540, kStrNotAsked = 63541 };

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  CStaticTools::LireChaineSeparateurString(text, separator, parts);
  return parts;
}

}  // namespace

std::vector<SCrossingGroup> CrossingGroups(const CQuestionAna& first, const CQuestionAna& second, bool groupSpecial) {
  const int n = first.GetNbreModalite(), m = second.GetNbreModalite();
  auto code1 = [&](int i) { return first.ResponseAt(i).GetCode(); };
  auto code2 = [&](int j) { return second.ResponseAt(j).GetCode(); };
  std::vector<SCrossingGroup> groups;
  // The second question varies fastest: two by two responses give (0,0), (0,1), (1,0), (1,1), in
  // that group order.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      // Pairs with a special code on either side are held back here and gathered by the second
      // pass, so none of them also gets a group of its own.
      if (groupSpecial && (code1(i) == -1 || code1(i) == -2 || code2(j) == -1 || code2(j) == -2)) continue;
      groups.push_back({first.ResponseAt(i).GetCaption() + " x " + second.ResponseAt(j).GetCaption(), {{i, j}}});
    }
  if (!groupSpecial) return groups;
  SCrossingGroup dontKnow{platform::strings::LoadString(kStrDontKnow), {}};
  SCrossingGroup notAsked{platform::strings::LoadString(kStrNotAsked), {}};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      // The first question's code decides: a pair (-2, -1) is kept out of this group and lands
      // only in the not-asked one, while (-1, -2) passes both tests.
      if (code1(i) != -2 && (code1(i) == -1 || code2(j) == -1)) dontKnow.cells.emplace_back(i, j);
      if (code1(i) == -2 || code2(j) == -2) notAsked.cells.emplace_back(i, j);
    }
  // The special groups go last, so the ordinary groups keep the numbers 0 and up whether or not
  // these exist.
  if (!dontKnow.cells.empty()) groups.push_back(std::move(dontKnow));
  // An empty group could not be stored: it is left out.
  if ((first.CanBeRecoded() || second.CanBeRecoded()) && !notAsked.cells.empty()) groups.push_back(std::move(notAsked));
  return groups;
}

void CrossingTexts(const std::vector<SCrossingGroup>& groups, std::string& captions, std::string& cells) {
  captions.clear();
  cells.clear();
  char cell[48];
  for (const SCrossingGroup& group : groups) {
    captions += group.caption + "|";
    for (const auto& [i, j] : group.cells) {
      // Two ints of at most 11 characters each, two separators and the terminator need 25 bytes,
      // well inside the buffer.
      std::snprintf(cell, sizeof cell, "%d;%d@", i, j);
      cells += cell;
    }
    // The bar is written even for a group without cells, so the nth list always belongs to the nth
    // caption.
    cells += "|";
  }
}

std::vector<SCrossingGroup> ReadCrossingTexts(const std::string& captions, const std::string& cells, int n, int m) {
  const std::vector<std::string> names = Split(captions, '|'), lists = Split(cells, '|');
  std::vector<SCrossingGroup> groups;
  // Captions and lists are paired by position alone, so different counts leave nothing to pair;
  // RecomputeCrossing takes the empty result as a failure.
  if (names.size() != lists.size()) return groups;
  for (std::size_t g = 0; g < names.size(); ++g) {
    SCrossingGroup group{names[g], {}};
    for (const std::string& item : Split(lists[g], '@')) {
      const std::vector<std::string> parts = Split(item, ';');
      long i = 0, j = 0;
      // The size test comes first because parts[0] and parts[1] may be read only when both exist;
      // an item that is not two whole numbers is skipped.
      if (parts.size() != 2 || !CStaticTools::EstLong(parts[0], i) || !CStaticTools::EstLong(parts[1], j)) continue;
      if (i >= 0 && i < n && j >= 0 && j < m) group.cells.emplace_back(static_cast<int>(i), static_cast<int>(j));
    }
    // The group is kept even when all its cells were dropped, so the groups after it keep their
    // numbers.
    groups.push_back(std::move(group));
  }
  return groups;
}

// With groups {a, b} and {c}, moving b down gives {a} and {b, c} and returns {1, 0}; moving it up
// instead only swaps it with a and returns {0, 0}.
SCrossingItem MoveCrossingItem(std::vector<SCrossingGroup>& groups, SCrossingItem item, bool up) {
  const int count = static_cast<int>(groups.size());
  if (item.group < 0 || item.group >= count) return item;
  if (item.cell < 0) {
    const int to = item.group + (up ? -1 : 1);
    if (to < 0 || to >= count) return item;
    std::swap(groups[static_cast<std::size_t>(item.group)], groups[static_cast<std::size_t>(to)]);
    return {to, -1};
  }
  auto& cells = groups[static_cast<std::size_t>(item.group)].cells;
  const int size = static_cast<int>(cells.size());
  if (item.cell >= size) return item;
  const int to = item.cell + (up ? -1 : 1);
  if (to >= 0 && to < size) {
    std::swap(cells[static_cast<std::size_t>(item.cell)], cells[static_cast<std::size_t>(to)]);
    return {item.group, to};
  }
  const int next = item.group + (up ? -1 : 1);
  if (next < 0 || next >= count) return item;
  // The pair is copied before the erase, which would invalidate a reference to it. The source
  // group stays in place even when this was its last cell.
  const std::pair<int, int> moved = cells[static_cast<std::size_t>(item.cell)];
  cells.erase(cells.begin() + item.cell);
  auto& into = groups[static_cast<std::size_t>(next)].cells;
  if (up) {
    into.push_back(moved);
    return {next, static_cast<int>(into.size()) - 1};
  }
  into.insert(into.begin(), moved);
  return {next, 0};
}

std::vector<std::int16_t> CrossingData(const CMatriceReponses& first, const CMatriceReponses& second,
                                       const std::vector<SCrossingGroup>& groups, int& width) {
  // Only rows present in both matrices are compared, so neither is read past its end.
  const std::int32_t rows = std::min(first.GetRowCount(), second.GetRowCount());
  std::vector<std::vector<std::int16_t>> categories(static_cast<std::size_t>(std::max(rows, 0)));
  auto holds = [](const CMatriceReponses& matrix, std::int32_t row, int position) {
    for (std::int32_t c = 0; c < matrix.GetColumnCount(); ++c)
      if (matrix.GetAt(row, c) == position) return true;
    return false;
  };
  // Groups form the outer loop so that each row's list comes out in ascending group order; the
  // break adds a group once even when several of its cells match.
  for (std::size_t d = 0; d < groups.size(); ++d)
    for (std::int32_t row = 0; row < rows; ++row)
      for (const auto& [i, j] : groups[d].cells)
        if (holds(first, row, i) && holds(second, row, j)) {
          categories[static_cast<std::size_t>(row)].push_back(static_cast<std::int16_t>(d));
          break;
        }
  width = 1;
  for (const auto& list : categories) width = std::max(width, static_cast<int>(list.size()));
  // Short rows keep the -2 filling: lists {0, 2}, {} and {1} give width 2 and the block 0 2, -2
  // -2, 1 -2.
  std::vector<std::int16_t> block(static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(width), -2);
  for (std::size_t row = 0; row < categories.size(); ++row)
    std::copy(categories[row].begin(), categories[row].end(), block.begin() + static_cast<std::ptrdiff_t>(row * width));
  return block;
}

bool RecomputeCrossing(CEtude& study, const CQuestionCalculee& definition, std::vector<std::int16_t>& block,
                       int& width) {
  const CQuestionAna *a = definition.m_question1, *b = definition.m_question2;
  if (!a || !b || !a->IsClosed() || !b->IsClosed()) return false;
  // The definition keeps the captions in m_themes and the cells in m_expression; cells are checked
  // against the present response counts.
  const std::vector<SCrossingGroup> groups =
      ReadCrossingTexts(definition.m_themes, definition.m_expression, a->GetNbreModalite(), b->GetNbreModalite());
  if (groups.empty()) return false;
  for (const SCrossingGroup& group : groups)
    if (group.cells.empty()) return false;
  std::unique_ptr<CSourceReponses> reader = study.CreateResponseSource(true);
  CMatriceReponses first, second;
  // Both answers are read at level 0 so that row r is the same interview in each. The outputs are
  // written only after both reads succeed, so a failure leaves them as they were.
  if (!reader || !reader->ReadClosedAtLevel(*a, 0, first) || !reader->ReadClosedAtLevel(*b, 0, second)) return false;
  block = CrossingData(first, second, groups, width);
  return true;
}

}  // namespace zizuzoz
