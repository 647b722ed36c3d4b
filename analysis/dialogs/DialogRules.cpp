/*
 * Holds the decisions and calculations behind the analysis dialogs as free functions on plain
 * values, so that they run without a window. Nothing is remembered between calls: results are
 * returned or written into reference parameters. The Move functions work on ascending index lists
 * like the three that SplitElements returns, and sort the destination again after a move.
 * LibraryTreeText writes the record format that ParseLibraryTree reads, so the two must change
 * together. LevelChoiceAccepted climbs the level tree through ParentLevel.
 */
#include "analysis/dialogs/DialogRules.h"

#include <algorithm>
#include <cmath>

#include "analysis/compute/Distributions.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "nuvcmn/StaticTools.h"

namespace zizuzoz {

bool SelectableInMode(int mode, const CQuestionAna& q) {
  switch (mode) {
    case kSelectClosed:
      return q.IsClosed();
    case kSelectAll:
      return true;
    case kSelectNumeric:
      return q.EstNumerique();
    case kSelectClosedSingle:
      return q.IsClosed() && !q.m_multiple;
    case kSelectClosedSingleOrNumeric:
      return (q.IsClosed() && !q.m_multiple) || q.EstNumerique();
    case kSelectQuestion:
      return q.m_typeElement != 0;
    case kSelectOpen:
      return q.EstOuverte();
    // An unknown mode selects nothing.
    default:
      return false;
  }
}

// Links an entry to the latest one exactly one indent less, or to -1. Indents 1, 2, 3, 2 give -1,
// 0, 1, 0. After a jump such as 1, 3 the second entry has no parent, as nothing stands at indent
// 2. Indents below 1 count as 1.
std::vector<int> TreeParents(const std::vector<int>& indents) {
  std::vector<int> parents(indents.size(), -1);
  std::vector<int> lastAt;  // lastAt[d]: the last entry of indent d (-1 none)
  for (std::size_t i = 0; i < indents.size(); ++i) {
    const int d = indents[i] < 1 ? 1 : indents[i];
    if (d > 1 && static_cast<int>(lastAt.size()) > d - 1 &&
        lastAt[static_cast<std::size_t>(d - 1)] >= 0)
      parents[i] = lastAt[static_cast<std::size_t>(d - 1)];
    // The entry closes every deeper branch.
    if (static_cast<int>(lastAt.size()) <= d) lastAt.resize(static_cast<std::size_t>(d) + 1, -1);
    lastAt[static_cast<std::size_t>(d)] = static_cast<int>(i);
    for (std::size_t deeper = static_cast<std::size_t>(d) + 1; deeper < lastAt.size(); ++deeper)
      lastAt[deeper] = -1;
  }
  return parents;
}

bool UsableAtCurrentLevel(const CEtude& study, const CQuestionAna& question) {
  const int level = study.GetQuestionLevelIndex(question);
  // Level 0 passes whatever the current level is.
  return level == 0 || level == study.m_currentLevel;
}

// The nearest earlier entry with a smaller depth: depths 0, 1, 2, 1 give entry 2 the parent 1 and
// entry 3 the parent 0. An index out of range, or no such entry, gives 0.
int ParentLevel(const std::vector<int>& depths, int n) {
  if (n <= 0 || n >= static_cast<int>(depths.size())) return 0;
  for (int i = n - 1; i >= 0; --i)
    if (depths[static_cast<std::size_t>(i)] < depths[static_cast<std::size_t>(n)]) return i;
  return 0;
}

// Accepts only a true ancestor of child, or anything when child is -1. With depths 0, 1, 2, 1 and
// child 2, levels 1 and 0 pass and level 3, on another branch, is refused.
bool LevelChoiceAccepted(const std::vector<int>& depths, int chosen, int child) {
  if (child == -1) return true;
  if (chosen == child) return false;
  // Up from the child; each step strictly lowers the index, so the walk ends.
  for (int at = child; at > 0;) {
    at = ParentLevel(depths, at);
    if (at == chosen) return true;
  }
  return false;
}

// Pairs the axis number, from 1, with its percentage of the sum: 3 and 1 give (1, 75) and (2, 25).
// A zero sum gives shares of 0 instead of a division by zero.
std::vector<std::pair<double, double>> AxisSharePoints(const std::vector<double>& eigenvalues) {
  double sum = 0;
  for (double v : eigenvalues) sum += v;
  std::vector<std::pair<double, double>> points;
  for (std::size_t i = 0; i < eigenvalues.size(); ++i)
    points.emplace_back(static_cast<double>(i + 1), sum != 0 ? eigenvalues[i] / sum * 100 : 0);
  return points;
}

int BarLabelStep(int bars, double slot, int labelWidth) {
  constexpr int kGap = 4;
  // Guards the division below and keeps the upper bound of clamp from falling under its lower one.
  if (bars <= 1 || slot <= 0) return 1;
  // Rounded up so that a label and its gap fit: width 30 in slots of 10 gives 34 / 10, hence every
  // 4th bar.
  const int step = static_cast<int>(std::ceil((labelWidth + kGap) / slot));
  return std::clamp(step, 1, bars);
}

std::vector<std::pair<double, double>> GroupLevelPoints(const std::vector<double>& levels,
                                                        int elements, double finalLevel,
                                                        int dendrogramGroups) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < dendrogramGroups - 1; ++i) {
    // Levels are read backwards from elements - 3. With 5 elements, groups 2, 3 and 4 take levels
    // 2, 1 and 0, group 5 takes finalLevel at index -1, and the loop stops beyond that.
    const int at = elements - 3 - i;
    double y = finalLevel;
    if (at >= 0)
      y = static_cast<std::size_t>(at) < levels.size() ? levels[static_cast<std::size_t>(at)] : 0.0;
    else if (at < -1)
      break;
    points.emplace_back(i + 2, y);
  }
  return points;
}

// 4 elements give 3 and 4; 50 elements give 5 and 30.
std::pair<int, int> DefaultGroupCounts(int elements) {
  return {elements - 1 < 5 ? elements - 1 : 5, elements < 30 ? elements : 30};
}

// Keeps the second count above the first: 5 and 5 give 6, while 5 and 30 stay at 30.
int AdjustedDendrogramGroups(int groups, int dendrogramGroups) {
  return groups >= dendrogramGroups ? groups + 1 : dendrogramGroups;
}

double ZToPercent(double z) {
  // 2 x R(100 - 100 Phi(z)), R rounding to hundredths.
  const double x = 100 - 100 * NormalProbability(z);
  // Rounding comes before doubling, so results move in steps of 0.02. For z = 1.96, x is about
  // 2.4998, which rounds to 2.50 and gives 5.
  return 2 * std::trunc(100 * x + 0.5) / 100;
}

// Half the percentage lies in the upper tail: 5 becomes the probability 0.975, about 1.96. Because
// ZToPercent rounds, a round trip is not exact.
double PercentToZ(double percent) { return InverseNormalProbability((100 - percent * 0.5) * 0.01); }

// Equal neighbours are accepted.
bool ThresholdsDecrease(double high, double medium, double low) {
  return high >= medium && high >= low && medium >= low;
}

// Walks both lists in step with k, so they must be ascending and without duplicates; an entry out
// of order is never matched and blocks those after it. Count 5 with active 1, 3 and illustrative 4
// gives left 0, 2, middle 1, 3 and right 4.
STransferLists SplitElements(int count, const std::vector<std::int32_t>& active,
                             const std::vector<std::int32_t>& illustrative) {
  STransferLists lists;
  std::size_t a = 0, i = 0;
  for (int k = 0; k < count; ++k) {
    if (a < active.size() && active[a] == k) {
      lists.middle.push_back(k);
      ++a;
    } else if (i < illustrative.size() && illustrative[i] == k) {
      lists.right.push_back(k);
      ++i;
    } else {
      lists.left.push_back(k);
    }
  }
  return lists;
}

void MoveElements(std::vector<int>& from, std::vector<int> positions, std::vector<int>& to) {
  std::sort(positions.begin(), positions.end());
  // A position given twice would otherwise erase the element that slid into its place.
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  // From the last so that the earlier positions stay valid.
  for (auto p = positions.rbegin(); p != positions.rend(); ++p) {
    if (*p < 0 || *p >= static_cast<int>(from.size())) continue;
    to.push_back(from[static_cast<std::size_t>(*p)]);
    from.erase(from.begin() + *p);
  }
  std::sort(to.begin(), to.end());
}

void MoveAllElements(std::vector<int>& from, std::vector<int>& to) {
  to.insert(to.end(), from.begin(), from.end());
  from.clear();
  std::sort(to.begin(), to.end());
}

void MoveMembers(std::vector<int>& from, const std::vector<double>& members, std::vector<int>& to) {
  std::vector<int> positions;
  for (std::size_t p = 0; p < from.size(); ++p) {
    // members is indexed by the element, not by its position in the list. An element beyond its
    // end stays where it is.
    const int k = from[p];
    if (k >= 0 && static_cast<std::size_t>(k) < members.size() &&
        members[static_cast<std::size_t>(k)] > 0)
      positions.push_back(static_cast<int>(p));
  }
  MoveElements(from, std::move(positions), to);
}

namespace {

// Writes a node before its children, as question|depth|kind|targets#. A question Q1 of kind 2 at
// depth 1 with targets 40 and 60 gives Q1|1|2|40@60@#. A single space stands for no question, and
// the parser tests for just that.
void AppendLibraryRecords(const CNoeudRedressement& node, int depth, std::string& out) {
  // The root is always a population.
  out += (node.m_question ? node.m_question->GetShortcut() : std::string(" ")) + "|" +
         std::to_string(depth) + "|" + std::to_string(depth == 0 ? 1 : node.m_kind) + "|";
  if (node.m_question)
    for (double t : node.m_targets) out += CStaticTools::FormatDoubleAsEnglish("%g", t) + "@";
  out += "#";
  for (const CNoeudRedressement& child : node.m_children)
    AppendLibraryRecords(child, depth + 1, out);
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // The <= lets a trailing separator yield a last empty part, and an empty text one empty part.
  while (from <= text.size()) {
    const std::size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return parts;
}

}  // namespace

std::string LibraryTreeText(const CNoeudRedressement& root) {
  std::string out;
  AppendLibraryRecords(root, 0, out);
  return out;
}

void ParseLibraryTree(const std::string& text,
                      const std::function<CQuestionAna*(const std::string&)>& resolve,
                      CNoeudRedressement& root) {
  root.m_children.clear();
  // The last node read at each depth; adding one drops the deeper ones, whose
  // storage the new sibling may move.
  std::vector<CNoeudRedressement*> last{&root};
  const std::vector<std::string> records = SplitAt(text, '#');
  // Record 0 is the root, whose own question and kind are left alone; only its children are
  // replaced. The empty part after the last # fails the field count and is skipped.
  for (std::size_t i = 1; i < records.size(); ++i) {
    const std::vector<std::string> fields = SplitAt(records[i], '|');
    long depth = 0, mode = 0;
    if (fields.size() < 3 || !CStaticTools::EstLong(fields[1], depth) ||
        !CStaticTools::EstLong(fields[2], mode))
      continue;
    // last holds one pointer per depth from 0, so a depth up to its size has a parent. This
    // refuses a record that skips a generation.
    if (depth < 1 || depth > static_cast<long>(last.size()) || mode < 0 || mode > 2) continue;
    CQuestionAna* question = nullptr;
    if (fields[0] != " ") {
      question = resolve(fields[0]);
      if (!question) continue;
    }
    if (question && (!question->IsClosed() || question->m_multiple)) continue;
    CNoeudRedressement node;
    node.m_question = question;
    node.m_kind = static_cast<std::int16_t>(mode);
    if (question && fields.size() > 3)
      for (std::string value : SplitAt(fields[3], '@')) {
        if (value.empty() || static_cast<int>(node.m_targets.size()) >= question->GetNbreModalite())
          break;
        std::replace(value.begin(), value.end(), ',', '.');
        double v = 0;
        // An unreadable number is stored as 0 so that the later targets keep their places. Reading
        // stops at the first empty value or once there is one target per category.
        node.m_targets.push_back(CStaticTools::EstDouble(value, v, true) ? v : 0);
      }
    CNoeudRedressement& parent = *last[static_cast<std::size_t>(depth) - 1];
    parent.m_children.push_back(std::move(node));
    // Cuts the path back to the parent before the new node is added as its deepest entry.
    last.resize(static_cast<std::size_t>(depth));
    last.push_back(&parent.m_children.back());
  }
}

// Returns 0 when the entry is accepted, otherwise the code of the first failed check. It also
// normalises e: type 3 keeps testLine and gets code -1, other types keep the code and lose
// testLine. This happens before the position check, so e may change even when it is refused.
unsigned CheckOperation(SOperationEntry& e) {
  constexpr unsigned kNoSeparators = 63482, kSelectOperation = 63160, kSelectTotalType = 63431;
  auto hasSeparator = [](const std::string& text) {
    return text.find_first_of(";|") != std::string::npos;
  };
  if (hasSeparator(e.caption)) return kNoSeparators;
  if (e.type == 3) {
    if (hasSeparator(e.testLine)) return kNoSeparators;
    e.code = -1;
  } else {
    if (e.code < 0) return kSelectOperation;
    e.testLine.clear();
  }
  if (e.position < 0 && e.type == 1) return kSelectTotalType;
  return 0;
}

// Gives the next pair of code and changed flag; the code argument counts only for kLoaded and
// kSaved. Loading 7 gives 7 and false, an edit then gives 7 and true, and saving as 7 clears the
// flag again.
SStyleState NextStyleState(SStyleState s, EStyleEvent event, std::int32_t code) {
  switch (event) {
    case EStyleEvent::kNew: return {-1, true};
    case EStyleEvent::kLoaded: return {code, false};
    case EStyleEvent::kSaved: return {code, false};
    case EStyleEvent::kEdited: return {s.code, true};
    case EStyleEvent::kAnsweredNo: return {0, s.changed};
    case EStyleEvent::kDeleted: return {0, false};
    case EStyleEvent::kFromLibrary: return {-1, true};
  }
  return s;
}

// Sorts siblings by less and moves their descendants with them, returning original indices. With
// depths 0, 1, 0, 1 and item 2 before item 0, the result is 2, 3, 0, 1. less must be a consistent
// strict order.
std::vector<int> HierarchicalOrder(const std::vector<int>& depths,
                                   const std::function<bool(int, int)>& less) {
  const int n = static_cast<int>(depths.size());
  // The items of one parent from `first`, each with the end of its block.
  std::vector<int> out;
  std::function<void(int, int, int)> place = [&](int first, int end, int depth) {
    std::vector<std::pair<int, int>> blocks;  // start, end
    // A block runs up to the next item that is not deeper than its first.
    for (int i = first; i < end;) {
      int j = i + 1;
      while (j < end && depths[static_cast<std::size_t>(j)] > depths[static_cast<std::size_t>(i)]) ++j;
      blocks.emplace_back(i, j);
      i = j;
    }
    std::stable_sort(blocks.begin(), blocks.end(), [&](const auto& a, const auto& b) {
      if (less(a.first, b.first)) return true;
      if (less(b.first, a.first)) return false;
      return a.first < b.first;
    });
    for (const auto& [start, stop] : blocks) {
      out.push_back(start);
      // The head is already placed, so the range shrinks with each call and the recursion ends.
      place(start + 1, stop, depth + 1);
    }
  };
  place(0, n, 0);
  return out;
}

}  // namespace zizuzoz
