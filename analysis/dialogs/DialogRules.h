// The rules of the definition and selection dialogs, without windows: which
// questions a selection mode offers, where a question goes in the selection
// tree, whether a question can be used at the study's current level, and the
// significance levels shown as percentages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zizuzoz {

class CEtude;
class CQuestionAna;
struct CNoeudRedressement;

// The modes of the question selection dialog (166).
enum ESelectMode : int {
  kSelectClosed = 0,
  kSelectAll = 1,
  kSelectNumeric = 2,
  kSelectClosedSingle = 3,
  kSelectClosedSingleOrNumeric = 4,
  kSelectQuestion = 5,
  kSelectOpen = 6,
};

bool SelectableInMode(int mode, const CQuestionAna& question);

// The parent of each entry of a tree built from indents (1 for the top): the
// index of the last entry inserted at indent d - 1, or -1 for the root (an
// indent that jumps, or below 1, goes to the root).
std::vector<int> TreeParents(const std::vector<int>& indents);

// A question is usable at the study's current level when it belongs to that
// level or to the interviews' (level 0), which every level repeats.
bool UsableAtCurrentLevel(const CEtude& study, const CQuestionAna& question);

// The levels by their depths (level 0 the interviews): the parent of level n
// is the nearest level before it with a smaller depth, 0 when none.
int ParentLevel(const std::vector<int>& depths, int n);
// Whether `chosen` may be taken in the level selection: any level when
// `child` is -1, else only a proper ancestor of `child` (level 0 is the
// ancestor of every other level).
bool LevelChoiceAccepted(const std::vector<int>& depths, int chosen, int child);

// The bars of the axis-count chart: x = i + 1, y = the share in percent of
// eigenvalue i among all of them, as the eigenvalue table gives it.
std::vector<std::pair<double, double>> AxisSharePoints(const std::vector<double>& eigenvalues);
// Every how many bars of `slot` pixels a label `labelWidth` wide is written,
// so that no two labels touch (1: under every bar).
int BarLabelStep(int bars, double slot, int labelWidth);
// The bars of the group-count chart: x = i + 2, y = the aggregation level at
// which the tree has x groups (the final level for the last).
std::vector<std::pair<double, double>> GroupLevelPoints(const std::vector<double>& levels,
                                                        int elements, double finalLevel,
                                                        int dendrogramGroups);
// The defaults of the group-count dialog: 5 groups (n - 1 below that) and 30
// groups in the dendrogram (n below that).
std::pair<int, int> DefaultGroupCounts(int elements);
// On OK: a dendrogram of no more groups than the classes gets one more.
int AdjustedDendrogramGroups(int groups, int dendrogramGroups);

// z values and the two-sided significance levels in percent the thresholds
// dialog shows (1.645, 1.96, 2.576 <-> 10, 5, 1).
double ZToPercent(double z);
double PercentToZ(double percent);
// The high, medium and low levels (percent) must not increase.
bool ThresholdsDecrease(double high, double medium, double low);

// The lists of a transfer dialog: element indexes, each list in increasing order.
struct STransferLists {
  std::vector<int> left, middle, right;
};
// Elements 0 to count - 1 split by the caller's increasing arrays: an element that is the active
// array's next goes to the middle, else the illustrative array's next to the right, else left.
STransferLists SplitElements(int count, const std::vector<std::int32_t>& active,
                             const std::vector<std::int32_t>& illustrative);
// Moves the elements at `positions` of `from` into `to`, which stays in increasing order.
void MoveElements(std::vector<int>& from, std::vector<int> positions, std::vector<int>& to);
void MoveAllElements(std::vector<int>& from, std::vector<int>& to);
// Moves the elements whose member value is above 0 (a sub-population's weights).
void MoveMembers(std::vector<int>& from, const std::vector<double>& members, std::vector<int>& to);

// The library form of a weighting's tree: one record per node, depth first,
// "name|depth|mode|t1@t2@...#", a blank name for a population; the root is
// always a population.
std::string LibraryTreeText(const CNoeudRedressement& root);
// Reads that form into the children of `root`. `resolve` gives the question
// of a name (null drops the record). Records that do not read, whose depth
// jumps, or whose question is not closed with one answer are dropped; a
// question keeps at most one target per response.
void ParseLibraryTree(const std::string& text,
                      const std::function<CQuestionAna*(const std::string&)>& resolve,
                      CNoeudRedressement& root);

// An evolved table's operation as the operation dialog leaves it: the type
// (0 cross, 1 total, 2 statistics sub-total, 3 test line), the chosen
// operation's code (-1 none chosen) and position (-1 none chosen).
struct SOperationEntry {
  std::string caption, testLine;
  int type = 0;
  std::int32_t code = -1;
  int position = -1;
};
// The checks of OK: 0 when accepted, else the message's string id. An accepted
// test line gets code -1; another type loses its test line.
unsigned CheckOperation(SOperationEntry& entry);

// The calculation style of an evolved table: 0 no style, -1 not stored yet,
// above 0 a stored style's code; changed since loaded or saved.
struct SStyleState {
  std::int32_t code = 0;
  bool changed = false;
  bool operator==(const SStyleState&) const = default;
};
enum class EStyleEvent { kNew, kLoaded, kSaved, kEdited, kAnsweredNo, kDeleted, kFromLibrary };
// `code`: the style loaded or the code the save gave.
SStyleState NextStyleState(SStyleState state, EStyleEvent event, std::int32_t code = 0);
// Whether an action replacing the operations must first ask to save the style.
inline bool StyleNeedsSaveCheck(const SStyleState& s) { return s.code != 0 && s.changed; }

// The regroup pane's sorts: the order of items of the given depths (0 a
// total, 1 and 2 nested) where each total keeps its members under it and
// siblings are ranked by `less` (positions), ties by position.
std::vector<int> HierarchicalOrder(const std::vector<int>& depths,
                                   const std::function<bool(int, int)>& less);

}  // namespace zizuzoz
