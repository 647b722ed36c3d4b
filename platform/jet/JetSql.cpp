// Jet SQL (DAO/Jet 4.0 dialect) to SQLite: tokens are rewritten one by one
// (brackets, DISTINCTROW, True/False, #date#, "text", &, DELETE *), and DDL
// is parsed into schema operations so the catalogue stays exact.
#include "platform/jet/Internal.h"

#include <cctype>
#include <cstdio>

namespace platform::jet {

namespace {

struct Tok {
  enum Kind { Word, Ident, Str, Num, Date, Param, Punct } kind;
  std::string text;   // Word/Num/Punct: as written; Ident: the name; Str: the value
  bool Is(const char* w) const { return kind == Word && SameName(text, w); }
  bool P(const char* p) const { return kind == Punct && text == p; }
};

[[noreturn]] void SyntaxError(std::string_view sql) {
  throw JetError(err::SyntaxErrorExpr, JetText(err::SyntaxErrorExpr, sql));
}

std::vector<Tok> Tokenize(std::string_view s) {
  std::vector<Tok> out;
  std::size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) { ++i; continue; }
    if (c == '[') {
      auto e = s.find(']', i + 1);
      if (e == std::string_view::npos) SyntaxError(s);
      out.push_back({Tok::Ident, std::string(s.substr(i + 1, e - i - 1))});
      i = e + 1;
    } else if (c == '`') {
      auto e = s.find('`', i + 1);
      if (e == std::string_view::npos) SyntaxError(s);
      out.push_back({Tok::Ident, std::string(s.substr(i + 1, e - i - 1))});
      i = e + 1;
    } else if (c == '\'' || c == '"') {
      std::string v;
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n) SyntaxError(s);
        if (s[j] == static_cast<char>(c)) {
          if (j + 1 < n && s[j + 1] == static_cast<char>(c)) { v += s[j]; j += 2; continue; }
          break;
        }
        v += s[j++];
      }
      out.push_back({Tok::Str, v});
      i = j + 1;
    } else if (c == '#') {
      auto e = s.find('#', i + 1);
      if (e == std::string_view::npos) SyntaxError(s);
      out.push_back({Tok::Date, std::string(s.substr(i + 1, e - i - 1))});
      i = e + 1;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      std::size_t j = i;
      while (j < n && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && std::isdigit(static_cast<unsigned char>(s[k]))) {
          j = k;
          while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
      }
      out.push_back({Tok::Num, std::string(s.substr(i, j - i))});
      i = j;
    } else if (std::isalpha(c) || c == '_' || c >= 0x80) {
      std::size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' ||
                       static_cast<unsigned char>(s[j]) >= 0x80))
        ++j;
      out.push_back({Tok::Word, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == '?') {
      out.push_back({Tok::Param, "?"});
      ++i;
    } else {
      std::string p(1, static_cast<char>(c));
      if (i + 1 < n) {
        std::string two(s.substr(i, 2));
        if (two == "<>" || two == "<=" || two == ">=" || two == "!=" || two == "||") p = two;
      }
      out.push_back({Tok::Punct, p});
      i += p.size();
    }
  }
  return out;
}

std::string DateLiteral(const std::string& text) {
  OleDate d;
  if (!ParseDate(text, d)) throw JetError(3075, "Syntax error in date in query expression '#" + text + "#'.");
  return NumberText(d.days, 17);
}

// Jet functions with a direct SQLite counterpart.
const char* MapFunction(const std::string& w) {
  static const std::pair<const char*, const char*> map[] = {
      {"Len", "length"}, {"UCase", "upper"}, {"LCase", "lower"}, {"Mid", "substr"},
      {"Nz", "ifnull"},  {"IIf", "iif"},     {"Now", "jet_now"}, {"Date", "jet_today"},
      {"Trim", "trim"},  {"LTrim", "ltrim"}, {"RTrim", "rtrim"}, {"CDate", "jet_cdate"},
      {"CCur", "jet_ccur"}, {"CDbl", "jet_cdbl"}, {"CSng", "jet_cdbl"}, {"CLng", "jet_clng"},
      {"CInt", "jet_clng"}, {"CStr", "jet_cstr"}, {"Int", "jet_int"}, {"Abs", "abs"}, {"Round", "round"},
  };
  for (auto& [j, s] : map)
    if (SameName(w, j)) return s;
  return nullptr;
}

// Words of Jet SQL kept as keywords; any other bare word is a name and is
// quoted, so names that happen to be SQLite keywords ("Nothing", "Action",
// "Key", "Order" ...) stay names.
bool IsKeyword(const std::string& w) {
  static const char* const words[] = {
      "ALL", "AND", "AS", "ASC", "BETWEEN", "BY", "CASE", "CROSS", "DELETE", "DESC", "DISTINCT", "ELSE",
      "END", "ESCAPE", "EXISTS", "FROM", "FULL", "GROUP", "HAVING", "IN", "INNER", "INSERT", "INTO", "IS",
      "JOIN", "LEFT", "LIKE", "NOT", "NULL", "ON", "OR", "ORDER", "OUTER", "RIGHT", "SELECT", "SET", "THEN",
      "UNION", "UPDATE", "VALUES", "WHEN", "WHERE", "XOR", "INTERSECT", "EXCEPT", "COLLATE", "CAST"};
  for (const char* k : words)
    if (SameName(w, k)) return true;
  return false;
}

void Append(std::string& out, const std::string& piece, bool& noSpace) {
  if (!out.empty() && !noSpace && piece != "," && piece != ")" && piece != "." && piece != ";") out += ' ';
  out += piece;
  noSpace = piece == "(" || piece == ".";
}

std::string Render(const std::vector<Tok>& t, std::size_t from, std::size_t to, Translated* info) {
  std::string out;
  bool noSpace = false;
  bool likeNext = false;
  int depth = 0;
  for (std::size_t i = from; i < to; ++i) {
    const Tok& k = t[i];
    switch (k.kind) {
      case Tok::Ident: Append(out, QuoteId(k.text), noSpace); break;
      case Tok::Str: {
        std::string v = k.text;
        if (likeNext)
          for (auto& c : v) c = c == '*' ? '%' : c == '?' ? '_' : c;
        Append(out, SqlQuote(v), noSpace);
        break;
      }
      case Tok::Num: Append(out, k.text, noSpace); break;
      case Tok::Date: Append(out, DateLiteral(k.text), noSpace); break;
      case Tok::Param: Append(out, "?", noSpace); break;
      case Tok::Punct:
        if (k.text == "(") ++depth;
        if (k.text == ")") --depth;
        if (k.text == "&") { Append(out, "||", noSpace); break; }
        if (k.text == ";") break;  // a trailing ";" (Jet accepts one)
        Append(out, k.text, noSpace);
        break;
      case Tok::Word: {
        bool dotBefore = i > from && t[i - 1].P(".");
        bool callAfter = i + 1 < to && t[i + 1].P("(");
        if (!dotBefore && k.Is("DISTINCTROW")) break;
        if (!dotBefore && !callAfter && k.Is("True")) { Append(out, "-1", noSpace); break; }
        if (!dotBefore && !callAfter && k.Is("False")) { Append(out, "0", noSpace); break; }
        if (!dotBefore && !callAfter && k.Is("Yes")) { Append(out, "-1", noSpace); break; }
        if (!dotBefore && !callAfter && k.Is("No")) { Append(out, "0", noSpace); break; }
        if (!dotBefore && k.Is("Mod")) { Append(out, "%", noSpace); break; }
        if (!dotBefore && callAfter) {
          if (const char* f = MapFunction(k.text)) { Append(out, f, noSpace); break; }
        }
        if (k.Is("SELECT") && info && depth == 0 && info->selectListPos == 0) {
          Append(out, k.text, noSpace);
          info->selectListPos = out.size();
          break;
        }
        bool nameBefore = i > from && (t[i - 1].Is("INTO") || t[i - 1].Is("FROM") || t[i - 1].Is("JOIN") ||
                                       t[i - 1].Is("UPDATE") || t[i - 1].Is("TABLE"));
        if ((callAfter && !nameBefore) || (!dotBefore && IsKeyword(k.text))) Append(out, k.text, noSpace);
        else Append(out, QuoteId(k.text), noSpace);
        break;
      }
    }
    likeNext = k.Is("LIKE");
  }
  return out;
}

}  // namespace

static void AddCounter(std::vector<Tok>& t, DbImpl& d) {
  // INSERT INTO name ( cols ) VALUES ( values )
  if (t.size() < 8 || !t[1].Is("INTO") || !t[3].P("(")) return;
  auto info = d.FindTable(t[2].text);
  if (!info || info->autoCol < 0) return;
  const std::string& counter = info->def.fields[info->autoCol].name;
  std::size_t i = 4;
  for (; i < t.size() && !t[i].P(")"); ++i)
    if ((t[i].kind == Tok::Ident || t[i].kind == Tok::Word) && SameName(t[i].text, counter)) return;
  if (i + 2 >= t.size() || !t[i + 1].Is("VALUES") || !t[i + 2].P("(")) return;
  std::size_t close = i;
  int depth = 0;
  std::size_t j = i + 2;
  for (; j < t.size(); ++j) {
    if (t[j].P("(")) ++depth;
    if (t[j].P(")") && --depth == 0) break;
  }
  if (j >= t.size()) return;
  std::string number = std::to_string(d.NextAuto(*info));
  t.insert(t.begin() + static_cast<long>(j), {{Tok::Punct, ","}, {Tok::Num, number}});
  t.insert(t.begin() + static_cast<long>(close), {{Tok::Punct, ","}, {Tok::Ident, counter}});
}

Translated TranslateJetSql(std::string_view jet, DbImpl* d) {
  auto t = Tokenize(jet);
  if (d && !t.empty() && t[0].Is("INSERT")) AddCounter(t, *d);
  Translated r;
  if (t.empty()) Throw(err::InvalidSql);
  std::size_t first = 0;
  while (first < t.size() && t[first].P("(")) ++first;
  if (first >= t.size()) Throw(err::InvalidSql);
  r.isSelect = t[first].Is("SELECT") || t[first].Is("TRANSFORM");
  // DELETE * FROM t / DELETE t.* FROM t: the star goes.
  if (t[0].Is("DELETE")) {
    if (t.size() > 1 && t[1].P("*")) t.erase(t.begin() + 1);
    else if (t.size() > 3 && (t[1].kind == Tok::Ident || t[1].kind == Tok::Word) && t[2].P(".") && t[3].P("*"))
      t.erase(t.begin() + 1, t.begin() + 4);
  } else if (!r.isSelect && !t[0].Is("INSERT") && !t[0].Is("UPDATE") && !t[0].Is("WITH")) {
    Throw(err::InvalidSql);
  }
  r.sql = Render(t, 0, t.size(), r.isSelect ? &r : nullptr);
  if (r.isSelect && first == 0) {
    // One table, no join, grouping, distinct or union: a dynaset can be updated.
    int depth = 0;
    bool simple = true;
    std::size_t from = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i].P("(")) ++depth;
      if (t[i].P(")")) --depth;
      if (depth > 0) continue;
      if (t[i].Is("JOIN") || t[i].Is("UNION") || t[i].Is("GROUP") || t[i].Is("DISTINCT") ||
          t[i].Is("HAVING") || t[i].Is("TOP") || t[i].Is("INTO"))
        simple = false;
      if (t[i].Is("FROM") && !from) from = i;
    }
    if (simple && from && from + 1 < t.size() &&
        (t[from + 1].kind == Tok::Ident || t[from + 1].kind == Tok::Word)) {
      std::size_t after = from + 2;
      bool end = after >= t.size() || t[after].Is("WHERE") || t[after].Is("ORDER") || t[after].P(";");
      // Aggregates in the select list make one row of many.
      for (std::size_t i = 1; i < from; ++i)
        if (t[i].kind == Tok::Word && i + 1 < from && t[i + 1].P("(") &&
            (t[i].Is("Count") || t[i].Is("Sum") || t[i].Is("Max") || t[i].Is("Min") || t[i].Is("Avg")))
          end = false;
      if (end) {
        r.singleTable = true;
        r.table = t[from + 1].text;
      }
    }
  }
  return r;
}

std::string TranslateExpression(std::string_view jet) {
  auto t = Tokenize(jet);
  return Render(t, 0, t.size(), nullptr);
}

// ---------------------------------------------------------------------------
// DDL

namespace {

struct DdlParser {
  std::vector<Tok> t;
  std::size_t i = 0;
  int errorNumber = 3290;

  [[noreturn]] void Fail() { Throw(errorNumber); }
  bool AtEnd() const { return i >= t.size() || t[i].P(";"); }
  const Tok& Peek() const {
    static const Tok none{Tok::Punct, ""};
    return i < t.size() ? t[i] : none;
  }
  bool Accept(const char* w) {
    if (Peek().Is(w)) { ++i; return true; }
    return false;
  }
  bool AcceptP(const char* p) {
    if (Peek().P(p)) { ++i; return true; }
    return false;
  }
  void Expect(const char* w) { if (!Accept(w)) Fail(); }
  void ExpectP(const char* p) { if (!AcceptP(p)) Fail(); }
  std::string Name() {
    const Tok& k = Peek();
    if (k.kind != Tok::Ident && k.kind != Tok::Word) Fail();
    ++i;
    return k.text;
  }
  int Int() {
    const Tok& k = Peek();
    if (k.kind != Tok::Num) Fail();
    ++i;
    return std::atoi(k.text.c_str());
  }
  std::vector<std::string> NameList() {
    std::vector<std::string> out;
    ExpectP("(");
    do out.push_back(Name()); while (AcceptP(","));
    ExpectP(")");
    return out;
  }

  // A Jet DDL type; sets auto for COUNTER/AUTOINCREMENT.
  void Type(FieldDef& f) {
    std::string w = Name();
    auto is = [&](std::initializer_list<const char*> names) {
      for (auto n : names) if (SameName(w, n)) return true;
      return false;
    };
    f.allowZeroLength = true;  // fields made by DDL accept zero-length text
    if (is({"TEXT", "VARCHAR", "CHAR", "CHARACTER", "STRING", "NVARCHAR", "NCHAR", "ALPHANUMERIC"})) {
      f.type = FieldType::Text;
      f.size = 255;
      if (AcceptP("(")) { f.size = Int(); ExpectP(")"); }
      if (f.size < 1 || f.size > 255) Fail();
    } else if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"})) {
      f.type = FieldType::Memo;
    } else if (is({"DATE", "DATETIME", "TIME", "TIMESTAMP"})) {
      f.type = FieldType::Date;
    } else if (is({"YESNO", "BIT", "LOGICAL", "LOGICAL1", "BOOLEAN"})) {
      f.type = FieldType::Boolean;
    } else if (is({"INTEGER", "INT", "LONG", "INTEGER4"})) {
      f.type = FieldType::Long;
    } else if (is({"SMALLINT", "SHORT", "INTEGER2"})) {
      f.type = FieldType::Integer;
    } else if (is({"BYTE", "TINYINT", "INTEGER1"})) {
      f.type = FieldType::Byte;
    } else if (is({"REAL", "SINGLE", "FLOAT4", "IEEESINGLE"})) {
      f.type = FieldType::Single;
    } else if (is({"FLOAT", "DOUBLE", "FLOAT8", "IEEEDOUBLE", "NUMBER", "NUMERIC"}) && !Peek().P("(")) {
      f.type = FieldType::Double;
    } else if (is({"DECIMAL", "NUMERIC", "DEC"})) {
      f.type = FieldType::Decimal;
      if (AcceptP("(")) { Int(); if (AcceptP(",")) Int(); ExpectP(")"); }
    } else if (is({"CURRENCY", "MONEY"})) {
      f.type = FieldType::Currency;
    } else if (is({"COUNTER", "AUTOINCREMENT", "IDENTITY"})) {
      f.type = FieldType::Long;
      f.attributes |= dbAutoIncrField;
      if (AcceptP("(")) { Int(); if (AcceptP(",")) Int(); ExpectP(")"); }
    } else if (is({"LONGBINARY", "OLEOBJECT", "GENERAL", "IMAGE"})) {
      f.type = FieldType::LongBinary;
    } else if (is({"BINARY", "VARBINARY"})) {
      f.type = FieldType::Binary;
      f.size = 255;
      if (AcceptP("(")) { f.size = Int(); ExpectP(")"); }
    } else if (is({"GUID", "UNIQUEIDENTIFIER"})) {
      f.type = FieldType::Guid;
    } else {
      Fail();
    }
    f.size = f.type == FieldType::Text || f.type == FieldType::Binary ? f.size : 0;
  }

  std::string DefaultText() {
    bool negative = AcceptP("-");
    const Tok& k = Peek();
    ++i;
    switch (k.kind) {
      case Tok::Num: return negative ? "-" + k.text : k.text;
      case Tok::Str: return SqlQuote(k.text);
      case Tok::Date: return "#" + k.text + "#";
      case Tok::Word:
        if (Peek().P("(")) { ++i; ExpectP(")"); return k.text + "()"; }
        return k.text;
      default: Fail();
    }
  }

  // Column constraints after the type.
  void ColumnConstraints(FieldDef& f, DdlOp& op, const std::string& table) {
    for (;;) {
      if (Accept("NOT")) { Expect("NULL"); f.required = true; continue; }
      if (Accept("NULL")) continue;
      if (Accept("DEFAULT")) { f.defaultValue = DefaultText(); continue; }
      if (Accept("WITH")) { if (!Accept("COMPRESSION")) Expect("COMP"); continue; }
      std::string cname;
      if (Accept("CONSTRAINT")) cname = Name();
      if (Accept("PRIMARY")) {
        Expect("KEY");
        IndexDef x(cname.empty() ? "PrimaryKey" : cname, {{f.name, false}}, true, true);
        op.indexes.push_back(x);
        continue;
      }
      if (Accept("UNIQUE")) {
        IndexDef x(cname.empty() ? f.name : cname, {{f.name, false}}, false, true);
        op.indexes.push_back(x);
        continue;
      }
      if (Accept("REFERENCES")) {
        RelationDef r;
        r.table = Name();
        r.name = cname.empty() ? r.table + table : cname;
        std::string pk = f.name;
        if (Peek().P("(")) pk = NameList().front();
        r.foreignTable = table;
        r.fields.emplace_back(pk, f.name);
        op.relations.push_back(r);
        continue;
      }
      if (!cname.empty()) Fail();
      break;
    }
  }

  FieldDef Column(DdlOp& op, const std::string& table) {
    FieldDef f;
    f.name = Name();
    Type(f);
    ColumnConstraints(f, op, table);
    return f;
  }

  // CONSTRAINT name PRIMARY KEY (...) | UNIQUE (...) | FOREIGN KEY (...) REFERENCES t (...)
  void TableConstraint(DdlOp& op, const std::string& table) {
    std::string cname;
    if (Accept("CONSTRAINT")) cname = Name();
    if (Accept("PRIMARY")) {
      Expect("KEY");
      IndexDef x;
      x.name = cname.empty() ? "PrimaryKey" : cname;
      for (auto& n : NameList()) x.fields.push_back({n, false});
      x.primary = x.unique = x.required = true;
      op.indexes.push_back(x);
    } else if (Accept("UNIQUE")) {
      IndexDef x;
      auto names = NameList();
      x.name = cname.empty() ? names.front() : cname;
      for (auto& n : names) x.fields.push_back({n, false});
      x.unique = true;
      op.indexes.push_back(x);
    } else if (Accept("FOREIGN")) {
      Expect("KEY");
      auto fk = NameList();
      Expect("REFERENCES");
      RelationDef r;
      r.table = Name();
      auto pk = Peek().P("(") ? NameList() : fk;
      if (pk.size() != fk.size()) Fail();
      r.name = cname.empty() ? r.table + table : cname;
      r.foreignTable = table;
      for (std::size_t k = 0; k < fk.size(); ++k) r.fields.emplace_back(pk[k], fk[k]);
      while (Accept("ON")) {
        bool del = Accept("DELETE");
        if (!del) Expect("UPDATE");
        Expect("CASCADE");
        r.attributes |= del ? dbRelationDeleteCascade : dbRelationUpdateCascade;
      }
      op.relations.push_back(r);
    } else {
      Fail();
    }
  }

  bool StartsConstraint() const {
    return Peek().Is("CONSTRAINT") || Peek().Is("PRIMARY") || Peek().Is("UNIQUE") || Peek().Is("FOREIGN");
  }
};

}  // namespace

bool ParseJetDdl(std::string_view jet, DdlOp& op) {
  DdlParser p;
  p.t = Tokenize(jet);
  if (p.t.empty()) return false;
  if (p.Accept("CREATE")) {
    if (p.Accept("TABLE")) {
      op.kind = DdlOp::CreateTable;
      op.def.name = op.table = p.Name();
      p.ExpectP("(");
      do {
        if (p.StartsConstraint()) p.TableConstraint(op, op.table);
        else op.def.fields.push_back(p.Column(op, op.table));
      } while (p.AcceptP(","));
      p.ExpectP(")");
      if (!p.AtEnd()) p.Fail();
      return true;
    }
    bool unique = p.Accept("UNIQUE");
    if (p.Accept("INDEX")) {
      op.kind = DdlOp::CreateIndex;
      IndexDef x;
      x.name = p.Name();
      x.unique = unique;
      p.Expect("ON");
      op.table = p.Name();
      p.ExpectP("(");
      do {
        IndexField f{p.Name(), false};
        if (p.Accept("DESC")) f.descending = true;
        else p.Accept("ASC");
        x.fields.push_back(f);
      } while (p.AcceptP(","));
      p.ExpectP(")");
      if (p.Accept("WITH")) {
        do {
          if (p.Accept("PRIMARY")) x.primary = x.unique = x.required = true;
          else if (p.Accept("DISALLOW")) { p.Expect("NULL"); x.required = true; }
          else if (p.Accept("IGNORE")) { p.Expect("NULL"); x.ignoreNulls = true; }
          else p.Fail();
        } while (!p.AtEnd());
      }
      op.indexes.push_back(x);
      return true;
    }
    p.Fail();
  }
  if (p.Accept("DROP")) {
    if (p.Accept("TABLE")) {
      op.kind = DdlOp::DropTable;
      op.table = p.Name();
      return true;
    }
    if (p.Accept("INDEX")) {
      op.kind = DdlOp::DropIndex;
      op.name = p.Name();
      p.Expect("ON");
      op.table = p.Name();
      return true;
    }
    p.Fail();
  }
  if (p.Accept("ALTER")) {
    p.errorNumber = 3293;
    p.Expect("TABLE");
    op.table = p.Name();
    if (p.Accept("ADD")) {
      if (p.StartsConstraint()) {
        op.kind = DdlOp::AddConstraint;
        p.TableConstraint(op, op.table);
      } else {
        p.Accept("COLUMN");
        op.kind = DdlOp::AddColumn;
        op.field = p.Column(op, op.table);
      }
    } else if (p.Accept("ALTER")) {
      p.Accept("COLUMN");
      op.kind = DdlOp::AlterColumn;
      op.field = p.Column(op, op.table);
    } else if (p.Accept("DROP")) {
      if (p.Accept("CONSTRAINT")) {
        op.kind = DdlOp::DropConstraint;
      } else {
        p.Accept("COLUMN");
        op.kind = DdlOp::DropColumn;
      }
      op.name = p.Name();
    } else {
      p.Fail();
    }
    if (!p.AtEnd()) p.Fail();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Database::Execute

static long RunDdl(Database& db, DbImpl& d, DdlOp& op) {
  switch (op.kind) {
    case DdlOp::CreateTable: {
      d.Exec("SAVEPOINT jet_ddlx");
      try {
        TableDef def = op.def;
        def.indexes = op.indexes;
        db.CreateTable(def);
        for (auto& r : op.relations) db.CreateRelation(r);
        d.Exec("RELEASE jet_ddlx");
      } catch (...) {
        sqlite3_exec(d.db, "ROLLBACK TO jet_ddlx; RELEASE jet_ddlx", nullptr, nullptr, nullptr);
        d.InvalidateSchema();
        throw;
      }
      return 0;
    }
    case DdlOp::AddColumn:
      db.AddField(op.table, op.field);
      for (auto& x : op.indexes) db.CreateIndex(op.table, x);
      for (auto& r : op.relations) db.CreateRelation(r);
      return 0;
    case DdlOp::AlterColumn: {
      auto def = db.GetTableDef(op.table);
      const FieldDef* old = def.FindField(op.field.name);
      if (!old) Throw(err::ItemNotFound);
      FieldDef f = op.field;
      f.attributes |= old->attributes & ~dbAutoIncrField;
      db.AlterField(op.table, f);
      return 0;
    }
    case DdlOp::DropColumn: db.DeleteField(op.table, op.name); return 0;
    case DdlOp::AddConstraint:
      for (auto& x : op.indexes) db.CreateIndex(op.table, x);
      for (auto& r : op.relations) db.CreateRelation(r);
      return 0;
    case DdlOp::DropConstraint: db.DeleteIndex(op.table, op.name); return 0;
    case DdlOp::CreateIndex: db.CreateIndex(op.table, op.indexes.front()); return 0;
    case DdlOp::DropIndex: db.DeleteIndex(op.table, op.name); return 0;
    case DdlOp::DropTable: db.DeleteTable(op.table); return 0;
    case DdlOp::None: break;
  }
  return 0;
}

long Database::Execute(std::string_view jetSql, int options, const std::vector<Value>& params) {
  (void)options;  // statements are always all-or-nothing (dbFailOnError)
  if (!m) Throw(err::ObjectClosed);
  DbImpl& d = *m;
  d.CheckOpen();
  DdlOp op;
  if (ParseJetDdl(jetSql, op)) {
    d.CheckWritable();
    return RunDdl(*this, d, op);
  }
  d.CheckWritable();
  Translated tr = TranslateJetSql(jetSql, &d);
  if (tr.isSelect) Throw(err::CannotExecuteSelect);
  sqlite3_stmt* s = nullptr;
  int prc = sqlite3_prepare_v2(d.db, tr.sql.c_str(), static_cast<int>(tr.sql.size()), &s, nullptr);
  if (prc != SQLITE_OK) {
    sqlite3_finalize(s);
    d.Fail(prc, jetSql);
  }
  struct Fin { sqlite3_stmt* s; ~Fin() { sqlite3_finalize(s); } } fin{s};
  int n = sqlite3_bind_parameter_count(s);
  if (n > static_cast<int>(params.size())) Throw(err::TooFewParameters, std::to_string(n - params.size()));
  for (int i = 0; i < n; ++i) BindValue(s, i + 1, params[i]);
  int rc = sqlite3_step(s);
  ++d.changes;
  for (auto& [k, a] : d.autos) a.dataVersion = ~0u;
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) d.Fail(rc, jetSql);
  return sqlite3_changes(d.db);
}

}  // namespace platform::jet
