#include "mailer/sending/ConditionBuilder.h"

#include "platform/jet/Value.h"

namespace postrel {

namespace {

std::string Replaced(std::string s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
  return s;
}

// A number in the user's form: the separator given, no thousands groups.
bool ReadUserNumber(const std::string& text, char decimalSeparator, double& out) {
  if (decimalSeparator != '.' && text.find('.') != std::string::npos) return false;
  return platform::jet::ParseNumberText(Replaced(text, decimalSeparator, '.'), out);
}

SConditionRow BondRow(int bond) {
  SConditionRow r;
  r.isBond = true;
  r.op = std::to_string(bond);
  r.text = std::string("      ") + kLogicalOperators[bond];
  return r;
}

}  // namespace

EValueCheck CheckValue(int typeCode, int op, const std::string& value, char decimalSeparator,
                       std::string& shown, std::string& stored) {
  shown = stored = value;
  const std::string k = GetKeyWordValue(value);
  if (typeCode == 1) {
    if ((!k.empty() && k != "Null") || value == "0" || value == "-1") return EValueCheck::ok;
    return EValueCheck::incorrectValue;
  }
  const bool number = typeCode >= 2 && typeCode <= 7;
  if ((number || typeCode == 8) && !k.empty()) return op > 1 ? EValueCheck::incorrectOperator : EValueCheck::ok;
  if (number) {
    const char other = decimalSeparator == ',' ? '.' : ',';
    double d = 0;
    if (!ReadUserNumber(value, decimalSeparator, d) &&
        !ReadUserNumber(Replaced(value, other, decimalSeparator), decimalSeparator, d))
      return EValueCheck::incorrectValue;
    stored = platform::jet::NumberText(d);
    shown = Replaced(stored, '.', decimalSeparator);
    return EValueCheck::ok;
  }
  if (typeCode == 8) {
    platform::jet::OleDate date;
    return platform::jet::ParseDate(value, date) ? EValueCheck::ok : EValueCheck::incorrectValue;
  }
  return EValueCheck::ok;
}

bool CConditionBuilder::IsLogicalInsertion(int kind) const {
  if (rows.empty()) return kind == 0;
  return kind == 0 ? rows.back().isBond : !rows.back().isBond;
}

bool CConditionBuilder::MakeCondition(const std::string& field, int typeCode, int op, const std::string& value,
                                      char decimalSeparator, EValueCheck& check, SConditionRow& row) const {
  check = EValueCheck::ok;
  if (value.empty() || op < 0 || op > 3 || field.empty()) return false;
  std::string shown, stored;
  check = CheckValue(typeCode, op, value, decimalSeparator, shown, stored);
  if (check != EValueCheck::ok) return false;
  row = {};
  row.field = field;
  row.op = std::to_string(op);
  row.type = std::to_string(typeCode);
  row.value = stored;
  row.text = field + " " + kOperators[op] + " " + shown;
  return true;
}

bool CConditionBuilder::Insert(const std::string& field, int typeCode, int op, const std::string& value, int bond,
                               char decimalSeparator, EValueCheck& check) {
  check = EValueCheck::ok;
  if (IsLogicalInsertion(0)) {
    SConditionRow row;
    if (!MakeCondition(field, typeCode, op, value, decimalSeparator, check, row)) return false;
    rows.push_back(std::move(row));
  } else {
    if (bond < 0 || bond > 1) return false;
    rows.push_back(BondRow(bond));
  }
  selected = static_cast<int>(rows.size()) - 1;
  return true;
}

bool CConditionBuilder::Edit(const std::string& field, int typeCode, int op, const std::string& value, int bond,
                             char decimalSeparator, EValueCheck& check) {
  check = EValueCheck::ok;
  if (selected < 0 || selected >= static_cast<int>(rows.size())) return false;
  if (rows[selected].isBond) {
    if (bond < 0 || bond > 1) return false;
    rows[selected] = BondRow(bond);
    return true;
  }
  SConditionRow row;
  if (!MakeCondition(field, typeCode, op, value, decimalSeparator, check, row)) return false;
  rows[selected] = std::move(row);
  return true;
}

void CConditionBuilder::Remove() {
  const int n = static_cast<int>(rows.size());
  if (selected < 0 || selected >= n) return;
  // A condition takes the bond after it along, a bond the condition after it.
  if (selected + 1 < n) rows.erase(rows.begin() + selected + 1);
  rows.erase(rows.begin() + selected);
  selected = -1;
}

std::string KeywordTail(const std::string& text, int language) {
  if (text.size() != 1) return {};
  switch (text[0] | 0x20) {
    case 'v': return "rai";
    case 't': return "rue";
    case 'f': return language == 0 ? "aux" : "alse";
    case 'y': return "es";
    case 'o': return "ui";
    case 'n': return language == 0 ? "on" : "o";
    default: return {};
  }
}

std::string KeywordOfItem(int index) {
  switch (index) {
    case 0: return "Null";
    case 1: return "True";
    case 3: return "False";
    case 5: return "Yes";
    case 7: return "No";
    default: return {};
  }
}

}  // namespace postrel
