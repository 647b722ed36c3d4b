// The condition builder's rules without its window: which row kind may be
// added, how a typed value is checked and stored, and how rows are added,
// changed and removed.
#pragma once

#include "mailer/sending/Condition.h"

#include <string>

namespace postrel {

enum class EValueCheck { ok, incorrectValue, incorrectOperator };

// Checks `value` for a field of `typeCode` with operator position `op`.
// A number is read in the user's form (`decimalSeparator`), else with the
// other separator; `shown` receives it as the user writes numbers and
// `stored` in C form. Other values are stored as typed, commas included.
EValueCheck CheckValue(int typeCode, int op, const std::string& value, char decimalSeparator,
                       std::string& shown, std::string& stored);

// Typing help of the value box: the tail that completes a single typed
// letter into a keyword (t: "rue"), "" for any other text. The tails of f
// and n follow the language flag (0: faux, non; else false, no).
std::string KeywordTail(const std::string& text, int language);
// The words the keyword menu inserts, by item index: 1 True, 3 False,
// 5 Yes, 7 No, 0 Null (whatever language the captions show).
std::string KeywordOfItem(int index);

class CConditionBuilder {
 public:
  ConditionList rows;
  int selected = -1;  // row index, -1 none

  // kind 0 condition, 1 bond.
  bool IsLogicalInsertion(int kind) const;
  // Adds a condition (when the list is empty or ends with a bond) or a bond.
  // False when nothing was added; `check` says why a value was refused.
  bool Insert(const std::string& field, int typeCode, int op, const std::string& value, int bond,
              char decimalSeparator, EValueCheck& check);
  // Rewrites the selected row in its own kind.
  bool Edit(const std::string& field, int typeCode, int op, const std::string& value, int bond,
            char decimalSeparator, EValueCheck& check);
  // Removes the selected row with the bond that goes with it.
  void Remove();

 private:
  bool MakeCondition(const std::string& field, int typeCode, int op, const std::string& value,
                     char decimalSeparator, EValueCheck& check, SConditionRow& row) const;
};

}  // namespace postrel
