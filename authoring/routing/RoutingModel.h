// The routing editor's rules without windows: which routings the list shows
// and how it orders and words them, the order-number moves, and the check of
// every routing before routing mode is left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "authoring/document/RoutingActions.h"

class CFiltre;
class CQuestionnaire;

namespace duvodi::routing {

// List columns.
enum Column { kColAfter = 0, kColIf, kColAction, kColTarget, kColValue, kColElse, kColumnCount };

// Filter modes of the list: all, after, targeting, involving the current question.
enum FilterMode { kFilterAll = 0, kFilterAfter, kFilterTargeting, kFilterInvolving, kFilterCount };

// The action texts of the list's "Action" column: ActionText (RoutingActions.h).
// The action combo's types in their order, and their texts.
const std::vector<int>& ActionComboTypes();
std::string ActionComboText(int type);
// Whether the target row shows for a type.
bool TypeShowsTarget(int type);

// The text of one cell of a routing's row.
std::string RowText(const CQuestionnaire& q, const CFiltre& routing, int column);

// Whether the list shows routing `index` (deleted, edits-only and filter
// mode tests); `current` is the tree's question index (-1 none).
bool IsRoutingListed(const CQuestionnaire& q, int index, int mode, int current, bool editsOnly);
// The indexes listed, in routing-array order.
std::vector<int> ListedRoutings(const CQuestionnaire& q, int mode, int current, bool editsOnly);
// A script of the routing refers to the question of index `current`.
bool ScriptRefersTo(const CQuestionnaire& q, const CFiltre& routing, int which, int current);

// Sorts the listed indexes by column (0, 2 and 3 sort; the others keep the order).
void SortRoutingRows(const CQuestionnaire& q, std::vector<int>& rows, int column);
// <0, 0, >0 as the list compares two routings by column.
int CompareRoutings(const CQuestionnaire& q, const CFiltre& a, const CFiltre& b, int column);

// The order number a new routing of that start question takes.
std::int32_t NextOrderNumber(const CQuestionnaire& q, std::int32_t startCode);
// Moves the routing of row `row` one place up (-1) or down (+1) among the
// rows of the same start question, renumbering as the list does. Gives the
// indexes changed with their states before the change; empty when nothing moved.
struct SRoutingChange {
  int index;
  std::int32_t previousOrder;
};
std::vector<SRoutingChange> MoveRouting(CQuestionnaire& q, const std::vector<int>& rows, int row, int direction);

// Each question's parent, the nearest question before it at a lower level
// (-1 at the top), in one pass: a check of thousands of routings asks it of
// the same questions again and again.
std::vector<int> ParentQuestions(const CQuestionnaire& q);
// -1 on either side counts as forward; a target before the start is
// backward; else forward unless the nearest element holding both is a
// chapter with a rotation. `parents`: ParentQuestions(q), when at hand.
bool IsForwardRouting(int start, int target, const CQuestionnaire& q, const std::vector<int>* parents = nullptr);
// Every loop that holds the target also holds the start.
bool IsSameLoopLevel(int start, int target, const CQuestionnaire& q, const std::vector<int>* parents = nullptr);
// Script checks of the routing check; `error` gets the reason.
bool VerifyScriptText(const std::string& script, bool mustBeNumber, bool setAllowed, std::string& error,
                      const CQuestionnaire& q, std::int32_t startCode);
bool VerifyRunScript(const std::string& script, std::string& error, const CQuestionnaire& q, std::int32_t startCode);

// How the check's messages name a routing: "Filtre « <description> » après
// <start shortcut>" ("Filtre n°<code>" without a description).
std::string RoutingName(const CQuestionnaire& q, const CFiltre& f);

// The check with its memory of accepted backward jumps; VerifyRoutings's
// message names the failing routing, VerifyRouting's is the reason alone.
class CRoutingCheck {
 public:
  // Asked "... Souhaitez-vous continuer ?" for a backward jump; true = Yes.
  std::function<bool(const std::string& question)> m_askBackward;
  // True when every routing passed; else the first failing one's index and message.
  bool VerifyRoutings(const CQuestionnaire& q, std::string& message, int& index);
  bool VerifyRouting(const CQuestionnaire& q, const CFiltre& routing, std::string& message);
  const std::vector<std::int32_t>& GetConfirmed() const { return m_confirmed; }

 private:
  bool BackwardAccepted(const CQuestionnaire& q, const CFiltre& routing, int start, int target);
  const std::vector<int>* Parents(const CQuestionnaire& q) const;
  std::vector<std::int32_t> m_confirmed;
  std::vector<int> m_parents;  // during VerifyRoutings only
};

}  // namespace duvodi::routing
