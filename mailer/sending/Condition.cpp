#include "mailer/sending/Condition.h"

#include "mailer/sending/Texts.h"

#include "platform/jet/Database.h"
#include "platform/jet/Schema.h"

#include <charconv>

namespace postrel {

namespace jet = platform::jet;

const char* const kOperators[6] = {"=", "<>", ">", "<", "Is", "Is Not"};
const char* const kLogicalOperators[2] = {"AND", "OR"};

namespace {

constexpr std::string_view kSection = "\xC2\xA7";  // §
constexpr std::string_view kPound = "\xC2\xA3";    // £

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool ToIndex(std::string_view s, int& out) {
  // Written without sign or leading zeros, so each number has one spelling.
  if (s.empty() || s.size() > 4 || (s[0] == '0' && s.size() > 1)) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

std::vector<std::string_view> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    size_t p = s.find(sep);
    parts.push_back(s.substr(0, p));
    if (p == std::string_view::npos) return parts;
    s.remove_prefix(p + sep.size());
  }
}

std::string Doubled(std::string_view s) {
  std::string r;
  for (char c : s) {
    r += c;
    if (c == '\'') r += '\'';
  }
  return r;
}

bool IsNumericType(int t) { return (t >= 2 && t <= 7) || t == 20; }

}  // namespace

std::string GetKeyWordValue(std::string_view text) {
  static const char* const kWords[9] = {"null", "true", "vrai", "false", "faux", "yes", "oui", "no", "non"};
  static const char* const kValues[9] = {"Null", "-1", "-1", "0", "0", "-1", "-1", "0", "0"};
  std::string low = Lower(text);
  for (int i = 0; i < 9; ++i)
    if (low == kWords[i]) return kValues[i];
  return {};
}

std::string GetDelimiter(int typeCode) {
  if (typeCode == 8) return "#";
  if (typeCode == 10 || typeCode == 12) return "'";
  return {};
}

std::string GetCondition(const ConditionList& rows) {
  if (rows.empty()) return {};
  std::string acc;
  for (const SConditionRow& r : rows) {
    int op = 0;
    if (r.isBond) {
      ToIndex(r.op, op);
      acc += " ";
      acc += kLogicalOperators[op == 1 ? 1 : 0];
      continue;
    }
    ToIndex(r.op, op);
    if (op > 3) op = 0;
    std::string k = GetKeyWordValue(r.value);
    std::string d, v;
    if (!k.empty()) {
      d = " ";
      v = k;
      if (k == "Null" && op < 2) op += 4;
    } else {
      int type = 0;
      ToIndex(r.type, type);
      d = GetDelimiter(type);
      v = Doubled(r.value);
    }
    acc += " [" + r.field + "]" + kOperators[op] + d + v + d;
  }
  return " WHERE " + acc;
}

std::string GetCryptedCondition(const ConditionList& rows) {
  std::string out;
  for (const SConditionRow& r : rows) {
    if (r.isBond) {
      out.append(kPound).append(r.op).append(kPound);
      continue;
    }
    int type = 0, op = 0;
    ToIndex(r.type, type);
    ToIndex(r.op, op);
    std::string k = GetKeyWordValue(r.value);
    out.append(r.field).append(kSection).append(std::to_string(type)).append(kSection);
    out.append(std::to_string(op)).append(kSection).append(k.empty() ? r.value : k);
  }
  return out;
}

bool GetDecryptedCondition(std::string_view text, ConditionList& rows, std::string& error) {
  if (text.size() > 65536) {
    error = LoadResString(1033);
    return false;
  }
  std::vector<std::string_view> pieces = Split(text, kPound);
  ConditionList read;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string_view piece = pieces[i];
    bool expectBond = !read.empty() && !read.back().isBond;
    if (piece.empty() && i + 1 == pieces.size() && !read.empty() && read.back().isBond) break;
    if (expectBond) {
      if (piece != "0" && piece != "1") {
        error = LoadResString(1034);
        return false;
      }
      SConditionRow b;
      b.isBond = true;
      b.op = std::string(piece);
      b.text = std::string("      ") + kLogicalOperators[piece == "1" ? 1 : 0];
      read.push_back(std::move(b));
      continue;
    }
    std::vector<std::string_view> parts = Split(piece, kSection);
    int type = 0, op = 0;
    if (parts.size() != 4 || parts[0].empty() || !ToIndex(parts[1], type) || type < 1 || type > 20 ||
        !ToIndex(parts[2], op) || op > 3) {
      error = LoadResString(1035, {piece.substr(0, 80)});
      return false;
    }
    SConditionRow c;
    c.field = std::string(parts[0]);
    c.type = std::string(parts[1]);
    c.op = std::string(parts[2]);
    c.value = std::string(parts[3]);
    c.text = c.field + " " + kOperators[op] + " " + c.value;
    read.push_back(std::move(c));
  }
  if (read.empty()) {
    error = LoadResString(1036);
    return false;
  }
  rows.insert(rows.end(), read.begin(), read.end());
  return true;
}

bool BindCondition(const ConditionList& rows, const jet::TableDef& table, SBoundCondition& out,
                   std::string& error) {
  out = {};
  if (rows.empty()) return true;
  std::string acc;
  bool expectBond = false;
  for (const SConditionRow& r : rows) {
    int op = 0;
    if (!ToIndex(r.op, op) || r.isBond != expectBond) {
      error = LoadResString(1037);
      return false;
    }
    expectBond = !expectBond;
    if (r.isBond) {
      if (op > 1) {
        error = LoadResString(1038);
        return false;
      }
      acc += std::string(" ") + kLogicalOperators[op];
      continue;
    }
    const jet::FieldDef* f = table.FindField(r.field);
    if (!f) {
      error = LoadResString(1039, {r.field, table.name});
      return false;
    }
    if (op > 3) {
      error = LoadResString(1040);
      return false;
    }
    std::string name;
    try {
      name = jet::Bracket(f->name);
    } catch (...) {
      error = LoadResString(1041, {f->name});
      return false;
    }
    int type = static_cast<int>(f->type);
    std::string k = GetKeyWordValue(r.value);
    if (k == "Null") {
      if (op > 1) {
        error = LoadResString(1027);
        return false;
      }
      acc += " " + name + (op == 0 ? " Is Null" : " Is Not Null");
      continue;
    }
    jet::Value v;
    if (!k.empty()) {
      v = type == 1 ? jet::Value::Bool(k == "-1") : jet::Value::Long(k == "-1" ? -1 : 0);
    } else if (type == 1) {
      if (r.value != "0" && r.value != "-1") {
        error = LoadResString(1042, {r.value, f->name});
        return false;
      }
      v = jet::Value::Bool(r.value == "-1");
    } else if (IsNumericType(type)) {
      double d = 0;
      if (!jet::ParseNumberText(r.value, d)) {
        error = LoadResString(1043, {r.value, f->name});
        return false;
      }
      v = jet::Value::Double(d);
    } else if (type == 8) {
      jet::OleDate d;
      if (!jet::ParseDate(r.value, d)) {
        error = LoadResString(1044, {r.value, f->name});
        return false;
      }
      v = jet::Value::Date(d);
    } else {
      v = jet::Value::Text(r.value);
    }
    acc += " " + name + kOperators[op] + "?";
    out.params.push_back(std::move(v));
  }
  if (!expectBond) {
    error = LoadResString(1045);
    return false;
  }
  out.where = " WHERE" + acc;
  return true;
}

}  // namespace postrel
