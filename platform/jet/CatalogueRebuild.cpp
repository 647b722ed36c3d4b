#include "platform/jet/CatalogueRebuild.h"

#include "platform/jet/Salvage.h"

#include <algorithm>
#include <set>

namespace platform::jet::repair {

// The layer's catalogue made whole again from the tables' and indexes' own
// statements in the new file: a field, index or table the damage took from
// it is described again as its statement makes it (the rows that were read
// keep what they say). Types come from the column types and the rules the
// layer writes: a REAL with the type rule is a Double, without it a Date; an
// INTEGER is a Byte, Integer or Long by its range, a Boolean without one; a
// TEXT with a length rule is a Text of that size, else a Memo.
void RebuildCatalogue(sqlite3* db) {
  auto rows = [&](const std::string& sql, const std::vector<std::string>& args, int columns) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      return out;
    }
    for (std::size_t k = 0; k < args.size(); ++k)
      sqlite3_bind_text(s, static_cast<int>(k) + 1, args[k].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < columns; ++c) row.push_back(ColumnText(s, c));
      out.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return out;
  };
  auto run = [&](const std::string& sql, const std::vector<std::string>& args) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
      for (std::size_t k = 0; k < args.size(); ++k)
        sqlite3_bind_text(s, static_cast<int>(k) + 1, args[k].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(s);
    }
    sqlite3_finalize(s);
  };
  const auto tables = rows(
      "SELECT name, sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' AND name NOT LIKE "
      "'\\_\\_jet%' ESCAPE '\\'",
      {}, 2);
  for (const auto& t : tables) {
    const std::string& name = t[0];
    const std::string& sql = t[1];
    run("INSERT OR IGNORE INTO __jet_table(name,nextauto) VALUES(?,0)", {name});
    // What the catalogue says of each field: type, size, required, zls.
    std::map<std::string, std::vector<std::string>> described;
    for (const auto& f : rows("SELECT name, type, size, required, zls FROM __jet_field WHERE tbl=?", {name}, 5))
      described[FoldName(f[0])] = {f[1], f[2], f[3], f[4]};
    // The columns of the primary key, NOT NULL by being in it.
    std::set<std::string> inKey;
    for (const auto& k : rows("SELECT x.name FROM pragma_index_xinfo(?1) AS x WHERE x.key AND (SELECT sql FROM "
                              "sqlite_master WHERE name=?1) LIKE 'CREATE UNIQUE%' AND NOT EXISTS (SELECT 1 FROM "
                              "pragma_index_xinfo(?1) AS y JOIN pragma_table_info(?2) AS c ON c.name = y.name "
                              "WHERE y.key AND NOT c.\"notnull\")",
                              {name + ".PrimaryKey", name}, 1))
      inKey.insert(FoldName(k[0]));
    std::set<std::string> columns;
    for (const auto& c : rows("SELECT cid, name, upper(type), \"notnull\" FROM pragma_table_info(?)", {name}, 4)) {
      columns.insert(FoldName(c[1]));
      const auto said = described.find(FoldName(c[1]));
      auto rule = [&](int number) {
        const std::string id = QuoteId("jet:" + std::to_string(number) + ":" + c[1]) + " CHECK(";
        const std::size_t at = sql.find(id);
        if (at == std::string::npos) return std::string();
        // Up to the parenthesis that closes CHECK( (quoted names and texts
        // hold none that count).
        const std::size_t from = at + id.size();
        int depth = 1;
        char quote = 0;
        std::size_t to = from;
        for (; to < sql.size() && depth > 0; ++to) {
          const char ch = sql[to];
          if (quote) quote = ch == quote ? 0 : quote;
          else if (ch == '"' || ch == '\'') quote = ch;
          else depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
        }
        return depth == 0 ? sql.substr(from, to - 1 - from) : std::string();
      };
      FieldType type = FieldType::Memo;
      int size = 0;
      if (c[2] == "INTEGER") {
        const std::string range = rule(err::NumericOverflow);
        type = range.find("0 AND 255") != std::string::npos      ? FieldType::Byte
               : range.find("-32768 AND 32767") != std::string::npos ? FieldType::Integer
               : range.empty()                                    ? FieldType::Boolean
                                                                  : FieldType::Long;
      } else if (c[2] == "REAL") {
        type = rule(err::ConversionError).empty() ? FieldType::Date : FieldType::Double;
      } else if (c[2] == "BLOB") {
        type = FieldType::LongBinary;
      } else {
        const std::string length = rule(err::TooSmallField);
        const std::size_t le = length.rfind("<=");
        if (le != std::string::npos) {
          type = FieldType::Text;
          size = std::atoi(length.c_str() + le + 2);
        }
      }
      static const int kSizes[] = {0, 1, 1, 2, 4, 8, 4, 8, 8, 0, 0, 0, 0};
      if (type != FieldType::Text) size = static_cast<int>(type) < 13 ? kSizes[static_cast<int>(type)] : 0;
      // Types the statement cannot tell apart keep the catalogue's word.
      if (said != described.end()) {
        const int was = std::atoi(said->second[0].c_str()), wasSize = std::atoi(said->second[1].c_str());
        const auto t = static_cast<FieldType>(was);
        if ((type == FieldType::Double &&
             (t == FieldType::Currency || t == FieldType::Single || t == FieldType::Decimal)) ||
            (type == FieldType::Memo && t == FieldType::Guid) || (type == FieldType::LongBinary && t == FieldType::Binary)) {
          type = t;
          size = was < 13 && kSizes[was] ? kSizes[was] : wasSize;
        }
      }
      const bool zls = (type == FieldType::Text || type == FieldType::Memo) && rule(err::ZeroLength).empty();
      const bool required = c[3] == "1" && !inKey.count(FoldName(c[1]));
      if (said != described.end()) {
        // A row the damage changed says what the statement does.
        const std::vector<std::string> now = {std::to_string(static_cast<int>(type)), std::to_string(size),
                                              required ? "1" : "0", zls ? "1" : "0"};
        if (said->second != now)
          run("UPDATE __jet_field SET type=?, size=?, required=?, zls=? WHERE tbl=? AND name=?",
              {now[0], now[1], now[2], now[3], name, c[1]});
        continue;
      }
      run("INSERT INTO __jet_field(tbl,name,ord,type,size,attrs,required,zls,defval) VALUES(?,?,?,?,?,0,?,?,'')",
          {name, c[1], c[0], std::to_string(static_cast<int>(type)), std::to_string(size),
           required ? "1" : "0", zls ? "1" : "0"});
    }
    // Fields whose names the damage changed describe no column.
    for (const auto& f : rows("SELECT name FROM __jet_field WHERE tbl=?", {name}, 1))
      if (!columns.count(FoldName(f[0]))) run("DELETE FROM __jet_field WHERE tbl=? AND name=?", {name, f[0]});
    // The indexes, named "<table>.<index>" in the file.
    std::set<std::string> indexed;
    for (const auto& x : rows("SELECT name FROM __jet_index WHERE tbl=?", {name}, 1)) indexed.insert(FoldName(x[0]));
    int ord = static_cast<int>(indexed.size());
    for (const auto& x : rows("SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL",
                              {name}, 2)) {
      if (x[0].size() <= name.size() + 1 || FoldName(x[0].substr(0, name.size() + 1)) != FoldName(name + ".")) continue;
      const std::string index = x[0].substr(name.size() + 1);
      if (indexed.count(FoldName(index))) continue;
      std::vector<IndexField> fields;
      bool required = true;  // every key column NOT NULL: the layer's mark of a primary key
      for (const auto& k : rows("SELECT x.name, x.\"desc\", c.\"notnull\" FROM pragma_index_xinfo(?1) AS x "
                                "LEFT JOIN pragma_table_info(?2) AS c ON c.name = x.name WHERE x.key",
                                {x[0], name}, 3)) {
        fields.push_back({k[0], k[1] == "1"});
        required = required && k[2] == "1";
      }
      const bool unique = x[1].rfind("CREATE UNIQUE", 0) == 0;
      const bool primary = unique && required && SameName(index, "PrimaryKey");
      run("INSERT INTO __jet_index(tbl,name,ord,fields,prim,uniq,req,ignnull,clus,frgn) VALUES(?,?,?,?,?,?,?,0,0,0)",
          {name, index, std::to_string(ord++), IndexFieldsText(fields), primary ? "1" : "0", unique ? "1" : "0",
           primary ? "1" : "0"});
    }
  }
  run("INSERT OR IGNORE INTO __jet_db(key,value) VALUES('format','nuvjet1')", {});
  run("INSERT OR IGNORE INTO __jet_db(key,value) VALUES('locale',?)", {dbLangGeneral});
  run("INSERT OR IGNORE INTO __jet_db(key,value) VALUES('options','0')", {});
}

// The tables as the damaged file's catalogue describes them (what of it
// reads), by folded name.
std::map<std::string, TableDef> CatalogueDefs(sqlite3* src) {
  std::map<std::string, TableDef> defs;
  // Fields of tables the table catalogue names (a table name the damage
  // changed in a field's row is no table); where that cannot be read, of
  // names that read as UTF-8.
  for (const char* where : {" WHERE tbl IN (SELECT name FROM __jet_table)", ""}) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(src,
                           (std::string("SELECT tbl,name,type,size,attrs,required,zls,defval FROM __jet_field") +
                            where + " ORDER BY tbl,ord")
                               .c_str(),
                           -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) {
        if (!ValidUtf8(ColumnText(s, 0))) continue;
        TableDef& def = defs[FoldName(ColumnText(s, 0))];
        def.name = ColumnText(s, 0);
        FieldDef f(ColumnText(s, 1), static_cast<FieldType>(sqlite3_column_int(s, 2)), sqlite3_column_int(s, 3),
                   sqlite3_column_int(s, 4));
        f.required = sqlite3_column_int(s, 5) != 0;
        f.allowZeroLength = sqlite3_column_int(s, 6) != 0;
        f.defaultValue = ColumnText(s, 7);
        f.ordinal = static_cast<int>(def.fields.size());
        def.fields.push_back(std::move(f));
      }
    sqlite3_finalize(s);
    if (!defs.empty()) break;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(src, "SELECT tbl,name,fields,prim,uniq,req FROM __jet_index ORDER BY tbl,ord", -1, &s,
                         nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW) {
      auto it = defs.find(FoldName(ColumnText(s, 0)));
      if (it == defs.end()) continue;
      IndexDef x;
      x.name = ColumnText(s, 1);
      x.fields = ParseIndexFields(ColumnText(s, 2));
      x.primary = sqlite3_column_int(s, 3) != 0;
      x.unique = sqlite3_column_int(s, 4) != 0;
      x.required = sqlite3_column_int(s, 5) != 0;
      it->second.indexes.push_back(std::move(x));
    }
  sqlite3_finalize(s);
  return defs;
}

// The columns a CREATE TABLE statement makes of the table `name`, in
// order (none when it does not run or makes another table).
std::vector<std::string> ColumnsMade(const std::string& sql, const std::string& name) {
  std::vector<std::string> columns;
  sqlite3* scratch = nullptr;
  if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(scratch, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(scratch, "SELECT name FROM pragma_table_info(?)", -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(s) == SQLITE_ROW) columns.push_back(ColumnText(s, 0));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(scratch);
  return columns;
}

// A spoilt statement's table as the catalogue describes it, its fields in
// the order of the file's records: the order the statement still gives
// (one column whose name the damage changed takes the one field left), or
// where it no longer runs, the order its text names the fields in, or the
// catalogue's where the names it still holds are in that order (a
// field named by no readable column keeps its place only where its name
// reads in UTF-8 in the catalogue). Empty
// when the order cannot be told, or the statement is sound.
std::vector<FieldDef> FieldsInFileOrder(const std::string& sql, const std::string& name, const TableDef& def) {
  const auto columns = ColumnsMade(sql, name);
  auto index = [&](const std::string& column) {
    for (std::size_t k = 0; k < def.fields.size(); ++k)
      if (SameName(def.fields[k].name, column)) return static_cast<int>(k);
    return -1;
  };
  std::vector<FieldDef> out;
  if (!columns.empty()) {
    if (columns.size() != def.fields.size()) return {};
    std::vector<bool> used(def.fields.size());
    int unknown = -1;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // A name that reads is the statement's word against the catalogue's
      // (whose damage the catalogue's rebuild mends).
      if (ValidUtf8(columns[c]) && index(columns[c]) < 0) return {};
      const int k = ValidUtf8(columns[c]) ? index(columns[c]) : -1;
      if (k < 0 || used[static_cast<std::size_t>(k)]) {
        if (unknown >= 0) return {};
        unknown = static_cast<int>(c);
        out.emplace_back();
        continue;
      }
      used[static_cast<std::size_t>(k)] = true;
      out.push_back(def.fields[static_cast<std::size_t>(k)]);
    }
    if (unknown < 0) return {};  // the statement makes the catalogue's table
    for (std::size_t k = 0; k < used.size(); ++k)
      if (!used[k]) out[static_cast<std::size_t>(unknown)] = def.fields[k];
    if (!ValidUtf8(out[static_cast<std::size_t>(unknown)].name)) return {};
    return out;
  }
  std::vector<std::pair<std::size_t, std::size_t>> at;  // where the text names each field
  for (std::size_t k = 0; k < def.fields.size(); ++k) {
    const std::size_t p = sql.find(QuoteId(def.fields[k].name));
    if (p != std::string::npos) at.emplace_back(p, k);
  }
  std::sort(at.begin(), at.end());
  if (at.size() < def.fields.size()) {
    // Some names are gone (a spoilt overflow page holds the statement's
    // end): the catalogue's order stands where the names left agree with it.
    for (std::size_t i = 1; i < at.size(); ++i)
      if (at[i].second < at[i - 1].second) return {};
    return at.empty() ? std::vector<FieldDef>{} : def.fields;
  }
  for (const auto& [p, k] : at) out.push_back(def.fields[k]);
  return out;
}

}  // namespace platform::jet::repair
