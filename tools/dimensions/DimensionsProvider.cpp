/*
 * Serves the Dimensions import and export statements from an SQLite file. Open reads the metadata
 * document, AddLevelFields turns its tree into m_levels, and Sync gives each level a table whose
 * rows point to their parent row. Execute parses a statement and hands it to Insert, SelectLevel
 * or SelectFlat, which look names up in m_levels and write their SQL with table and column
 * numbers. m_levels and m_db belong together: Open fills both, Close empties both, and the
 * position of a level or variable in m_levels is its number in the file.
 */
#include "tools/dimensions/DimensionsProvider.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "tools/spss/SPSSTools.h"

namespace nuvratools::dimensions {
namespace {

// The casts to unsigned char are needed because tolower is undefined for negative values, which
// bytes outside ASCII have where char is signed.
bool IEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Num(std::int64_t v) { return std::to_string(v); }

// Both names stand for the levelid of L0, so Insert and the selects test for them before they look
// for a variable.
bool IsSerialName(const std::string& name) {
  return IEquals(name, CDimensionsProvider::kSerialColumn) || IEquals(name, "Respondent.Serial");
}

// Days from 30 December 1899 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months 10 and 11 of the year before, with March as month 0,
  // which puts the leap day at the end of the year.
  y -= m <= 2;
  // Whole 400-year cycles of 146097 days, rounded down for negative years too. 1 January 1970 is
  // day 719468 of this count, so the result for it is 25569, and 30 December 1899 gives 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 25569;
}

}  // namespace

bool ParseExportDate(const std::string& text, double& days) {
  unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
  int y = 0;
  char tail = 0;
  // The month comes first, then the day. The trailing %c catches leftover text: it would make the
  // count 7, so exactly 6 means that nothing follows the seconds.
  if (std::sscanf(text.c_str(), "%2u/%2u/%4d %2u:%2u:%2u%c", &mo, &d, &y, &h, &mi, &s, &tail) != 6) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 100 || h > 23 || mi > 59 || s > 59) return false;
  // The time of day becomes the fraction: 01/01/1970 12:00:00 gives 25569.5.
  days = static_cast<double>(DaysFromCivil(y, mo, d)) + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
  return true;
}

std::string PkdConnectionString(const std::string& dataFile) {
  return "Provider=mrOleDB.Provider.2;Persist Security Info=False;Initial Catalog=" + dataFile +
         ";Mode=ReadWrite;MR Init MDSC=mrQvDsc;MR Init MDSC Access=2";
}

CDimensionsProvider::CDimensionsProvider() = default;
CDimensionsProvider::~CDimensionsProvider() { Close(); }

void CDimensionsProvider::Close() {
  // The case data are left in rollback-journal mode, without side files,
  // so other readers open them read-only. Another connection keeps them in
  // write-ahead mode until it closes.
  if (m_db && !sqlite3_db_readonly(m_db, "main")) sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
  m_levels.clear();
}

// Returns false so that a bool method can report and leave in one statement. The code field stays
// as it is, which keeps the -2 that Open sets beforehand.
bool CDimensionsProvider::Fail(SProviderError& error, std::string text) const {
  error.description = std::move(text);
  return false;
}

bool CDimensionsProvider::Sql(const std::string& sql, SProviderError& error) {
  char* message = nullptr;
  if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  std::string text = message ? message : "the case data cannot be written";
  sqlite3_free(message);
  return Fail(error, text);
}

// Walks the metadata tree depth first. A block or compound stays in the level and lengthens the
// prefix, as in "block.name"; a loop or grid opens a new level, where names start again without a
// prefix. The order of the walk matters: it fixes the level numbers used in table names and the
// variable numbers used in column names.
void CDimensionsProvider::AddLevelFields(int level, const std::vector<SMdmField>& fields, const std::string& prefix) {
  for (const SMdmField& f : fields) {
    if (f.kind == kMdmVariable) {
      if (f.dataType == kMdmNone || f.dataType == kMdmObject) continue;
      SVariable v;
      v.name = prefix + f.name;
      v.dataType = f.dataType;
      std::vector<const SMdmElement*> stack;
      for (const SMdmElement& e : f.elements) stack.push_back(&e);
      for (const SMdmElement& e : f.extraElements) stack.push_back(&e);
      std::vector<std::string> helpers;
      while (!stack.empty()) {
        const SMdmElement* e = stack.back();
        stack.pop_back();
        if (e->objectKind == kMdmObjectList) {
          for (const SMdmElement& s : e->elements) stack.push_back(&s);
        } else {
          v.categoryValues[e->name] = e->value;
          if (e->other && f.dataType == kMdmCategorical) helpers.push_back(OtherTextName(v.name, e->name));
        }
      }
      // The reference into m_levels holds only because nothing in this branch adds a level, which
      // could move the vector's contents.
      auto& variables = m_levels[static_cast<std::size_t>(level)].variables;
      variables.push_back(std::move(v));
      // Each other (specify) category's text: a text field of its own.
      for (std::string& name : helpers) {
        SVariable text;
        text.name = std::move(name);
        text.dataType = kMdmText;
        variables.push_back(std::move(text));
      }
    } else if (f.kind == kMdmLoop || f.kind == kMdmGrid) {
      SLevel child;
      child.name = f.name;
      child.parent = level;
      child.counter = f.kind == kMdmLoop && f.loopKind == 1;
      std::vector<const SMdmElement*> stack;
      for (const SMdmElement& e : f.elements) stack.push_back(&e);
      while (!stack.empty()) {
        const SMdmElement* e = stack.back();
        stack.pop_back();
        if (e->objectKind == kMdmObjectList)
          for (const SMdmElement& s : e->elements) stack.push_back(&s);
        else
          child.iterations[e->name] = e->value;
      }
      child.table = "L" + Num(static_cast<std::int64_t>(m_levels.size()));
      const int index = static_cast<int>(m_levels.size());
      // The parent is reached by index, before push_back can move the levels. The recursion has to
      // come after push_back, since it adds the loop's own variables to the new level.
      m_levels[static_cast<std::size_t>(level)].children[prefix + f.name] = index;
      m_levels.push_back(std::move(child));
      AddLevelFields(index, f.fields, "");
    } else if (f.kind == kMdmBlock || f.kind == kMdmCompound) {
      AddLevelFields(level, f.fields, prefix + f.name + ".");
    }
  }
}

bool CDimensionsProvider::Open(const std::string& connectionString, SProviderError& error) {
  Close();
  const std::string catalog = GetConnectionPropertyValue(connectionString, "Initial Catalog");
  std::string location = GetConnectionPropertyValue(connectionString, "Location");
  if (catalog.empty()) return Fail(error, "the connection names no metadata document (Initial Catalog)");
  std::string component = GetConnectionPropertyValue(connectionString, "MR Init MDSC");
  // The component may be named by either property, the first one winning; naming none is accepted.
  if (component.empty()) component = GetConnectionPropertyValue(connectionString, "Data Source");
  if (!component.empty() && !IEquals(component, kDataFileComponent)) {
    error.code = -2;
    return Fail(error, "the data-source component \"" + component + "\" cannot be created");
  }
  if (location.empty()) {
    const std::size_t dot = catalog.find_last_of('.');
    const std::size_t slash = catalog.find_last_of('/');
    // Replaces the catalog's extension by .ddf: /a/study.mdd gives /a/study.ddf. A dot before the
    // last slash belongs to a folder, so /a.b/study gives /a.b/study.ddf.
    location = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? catalog.substr(0, dot)
                                                                                        : catalog) + ".ddf";
  }
  std::string text;
  if (!ReadMdmDocument(catalog, m_doc, text)) return Fail(error, text);
  m_levels.assign(1, SLevel{});
  m_levels[0].table = "L0";
  AddLevelFields(0, m_doc.fields, "");
  if (sqlite3_open_v2(location.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, so the message has to be copied
    // from it before Close frees it.
    std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    Close();
    return Fail(error, "cannot open the case data " + location + ": " + why);
  }
  sqlite3_busy_timeout(m_db, 5000);
  // Each statement is its own transaction; a killed writer loses at most
  // the case it was writing.
  if (!Sql("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", error)) return false;
  return Sync(error);
}

bool CDimensionsProvider::Sync(SProviderError& error) {
  // One table per level; the columns of variables the metadata gained since are added.
  for (const SLevel& l : m_levels) {
    if (!Sql("CREATE TABLE IF NOT EXISTS " + l.table + " (row INTEGER PRIMARY KEY, parent INTEGER, levelid INTEGER)",
             error))
      return false;
    // The three fixed columns row, parent and levelid are taken off the count. A table of 6
    // columns thus holds v0 to v2, and with five variables in the metadata the loop below adds v3
    // and v4.
    int existing = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, ("SELECT * FROM " + l.table + " LIMIT 0").c_str(), -1, &st, nullptr) == SQLITE_OK)
      existing = sqlite3_column_count(st) - 3;
    sqlite3_finalize(st);
    // The columns are declared without a type, so SQLite stores each value in the form Insert
    // binds, and ReadCell can go by the storage class.
    for (std::size_t v = static_cast<std::size_t>(std::max(existing, 0)); v < l.variables.size(); ++v)
      if (!Sql("ALTER TABLE " + l.table + " ADD COLUMN v" + Num(static_cast<std::int64_t>(v)), error)) return false;
    // Serves the lookups by parent and levelid that SelectFlat nests in its columns.
    if (!Sql("CREATE INDEX IF NOT EXISTS " + l.table + "p ON " + l.table + " (parent, levelid)", error)) return false;
  }
  return true;
}

int CDimensionsProvider::FindVariable(int level, const std::string& name) const {
  const auto& vars = m_levels[static_cast<std::size_t>(level)].variables;
  for (std::size_t k = 0; k < vars.size(); ++k)
    if (IEquals(vars[k].name, name)) return static_cast<int>(k);
  return -1;
}

// Reads a flat name loop by loop. For Brands[{A}].Score it finds the child level Brands, takes the
// value of iteration A as the id, appends (level, id) to `path` and looks up Score in that level.
// `path` runs outermost first and stays empty for a variable of the top level.
bool CDimensionsProvider::ResolveFlat(const std::string& name, std::vector<std::pair<int, std::int32_t>>& path,
                                      int& level, int& variable, SProviderError& error) const {
  path.clear();
  level = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t open = name.find("[{", start);
    if (open == std::string::npos) break;
    const std::size_t close = name.find("}]", open);
    if (close == std::string::npos) return Fail(error, "unknown column \"" + name + "\" in vdata");
    const std::string loop = name.substr(start, open - start);
    const std::string category = name.substr(open + 2, close - open - 2);
    const SLevel& here = m_levels[static_cast<std::size_t>(level)];
    auto child = std::find_if(here.children.begin(), here.children.end(),
                              [&](const auto& c) { return IEquals(c.first, loop); });
    if (child == here.children.end()) return Fail(error, "unknown loop \"" + loop + "\" in the column \"" + name + "\"");
    const SLevel& l = m_levels[static_cast<std::size_t>(child->second)];
    std::int32_t id = 0;
    auto it = std::find_if(l.iterations.begin(), l.iterations.end(),
                           [&](const auto& c) { return IEquals(c.first, category); });
    // Named iterations come first; only a counter loop falls back to C and a number, where C3
    // means id 3. The digits must fill the rest of the text, so C3x is refused, and so is C0.
    if (it != l.iterations.end()) {
      id = it->second;
    } else if (l.counter && category.size() > 1 && (category[0] == 'C' || category[0] == 'c')) {
      auto [p, ec] = std::from_chars(category.data() + 1, category.data() + category.size(), id);
      if (ec != std::errc() || p != category.data() + category.size() || id < 1)
        return Fail(error, "unknown iteration \"" + category + "\" in the column \"" + name + "\"");
    } else {
      return Fail(error, "unknown iteration \"" + category + "\" in the column \"" + name + "\"");
    }
    level = child->second;
    path.emplace_back(level, id);
    start = close + 2;
    if (start < name.size() && name[start] == '.') ++start;
  }
  // The remaining text may still hold dots, because the blocks inside a level are part of its
  // variable names.
  variable = FindVariable(level, name.substr(start));
  if (variable < 0) return Fail(error, "unknown column \"" + name + "\" in vdata");
  return true;
}

bool CDimensionsProvider::Execute(const std::string& sql, SRecordset& out, SProviderError& error) {
  out = {};
  if (!m_db) return Fail(error, "the connection is not open");
  SSqlStatement st;
  if (!ParseStatement(sql, st, error.description)) return false;
  switch (st.kind) {
    case SSqlStatement::Kind::SyncDb: return Sync(error);
    case SSqlStatement::Kind::Insert: return Insert(st, error);
    case SSqlStatement::Kind::Select:
      return st.table == "vdata" ? SelectFlat(st, out, error) : SelectLevel(st, out, error);
    case SSqlStatement::Kind::MaxAnswerCount: {
      // The count is made here rather than in SQL: the same rows are read with a plain select of
      // the column, and the answers are counted in the stored text.
      SSqlStatement rows = st;
      rows.kind = SSqlStatement::Kind::Select;
      SRecordset values;
      if (!(st.table == "vdata" ? SelectFlat(rows, values, error) : SelectLevel(rows, values, error))) return false;
      std::int64_t best = 0;
      for (const auto& row : values.rows) {
        const std::string& t = row[0].text;
        if (row[0].kind != SProviderValue::Kind::Text || t.size() < 2) continue;
        // {1,4,7} has two commas and so three answers; {} needs its own case because it would
        // count as one.
        std::int64_t n = t == "{}" ? 0 : 1 + std::count(t.begin(), t.end(), ',');
        best = std::max(best, n);
      }
      out.names = {"Max"};
      SProviderValue v;
      v.kind = SProviderValue::Kind::Integer;
      v.integer = best;
      out.rows.push_back({v});
      return true;
    }
  }
  return Fail(error, "unsupported statement");
}

// Writes one case from flat columns in two stages. First each column is resolved and the values
// are gathered into one pending row per loop iteration; then the rows are inserted under a
// savepoint. An unknown name is thus reported before anything is written.
bool CDimensionsProvider::Insert(const SSqlStatement& st, SProviderError& error) {
  struct SPending {
    int level;
    int parent;  // index into rows
    std::int64_t levelId;
    std::vector<std::pair<int, const SSqlValue*>> values;
  };
  // Row 0 is the respondent, in level 0 with no parent. A row is appended only after its parent,
  // so the insert loop already has the parent's id when it reaches the child.
  std::vector<SPending> rows{{0, -1, 0, {}}};
  bool serialGiven = false;
  std::vector<std::string> cells;  // the stored form of each value
  for (std::size_t c = 0; c < st.columns.size(); ++c) {
    const std::string& name = st.columns[c].name;
    const SSqlValue& value = st.values[c];
    if (IsSerialName(name)) {
      if (value.kind != SSqlValue::Kind::Integer) return Fail(error, "the column \"" + name + "\" takes a whole number");
      rows[0].levelId = value.integer;
      serialGiven = true;
      continue;
    }
    std::vector<std::pair<int, std::int32_t>> path;
    int level = 0, variable = -1;
    if (!ResolveFlat(name, path, level, variable, error)) return false;
    int row = 0;
    for (const auto& step : path) {
      const int l = step.first;
      const std::int32_t id = step.second;
      // Columns of the same iteration share a row: Brands[{A}].Score and Brands[{A}].Price fill
      // one, and Brands[{B}].Score opens another.
      auto it = std::find_if(rows.begin(), rows.end(),
                             [&](const SPending& p) { return p.parent == row && p.level == l && p.levelId == id; });
      if (it == rows.end()) {
        rows.push_back({l, row, id, {}});
        row = static_cast<int>(rows.size()) - 1;
      } else {
        row = static_cast<int>(it - rows.begin());
      }
    }
    rows[static_cast<std::size_t>(row)].values.emplace_back(variable, &value);
  }
  if (!serialGiven) {
    sqlite3_stmt* q = nullptr;
    // Without a given serial the case takes the one after the highest present, or 1 in an empty
    // table.
    sqlite3_prepare_v2(m_db, "SELECT COALESCE(MAX(levelid), 0) + 1 FROM L0", -1, &q, nullptr);
    rows[0].levelId = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : 1;
    sqlite3_finalize(q);
  }
  // Makes the rows of one case go in together or not at all. Outside a transaction a savepoint
  // starts one, and its release commits.
  if (!Sql("SAVEPOINT ins", error)) return false;
  std::vector<std::int64_t> ids(rows.size(), 0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const SPending& p = rows[r];
    const SLevel& l = m_levels[static_cast<std::size_t>(p.level)];
    std::string cols = "parent,levelid", marks = "?,?";
    for (const auto& [v, value] : p.values) {
      cols += ",v" + Num(v);
      marks += ",?";
    }
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(m_db, ("INSERT INTO " + l.table + " (" + cols + ") VALUES (" + marks + ")").c_str(), -1, &q,
                           nullptr) != SQLITE_OK) {
      std::string why = sqlite3_errmsg(m_db);
      Sql("ROLLBACK TO ins; RELEASE ins", error);
      return Fail(error, why);
    }
    // A parameter left unbound is NULL, so the respondent's row has a NULL parent.
    if (p.parent >= 0) sqlite3_bind_int64(q, 1, ids[static_cast<std::size_t>(p.parent)]);
    sqlite3_bind_int64(q, 2, p.levelId);
    int slot = 3;
    std::string problem;
    for (const auto& [v, value] : p.values) {
      const SVariable& var = l.variables[static_cast<std::size_t>(v)];
      const bool number = value->kind == SSqlValue::Kind::Integer || value->kind == SSqlValue::Kind::Double;
      const double d = value->kind == SSqlValue::Kind::Integer ? static_cast<double>(value->integer) : value->number;
      if (value->kind == SSqlValue::Kind::Null) {
        sqlite3_bind_null(q, slot);
      } else if ((var.dataType == kMdmLong || var.dataType == kMdmBoolean) && number && d == static_cast<double>(static_cast<std::int64_t>(d))) {
        // A whole number written as 3.0 is taken as 3, while 3.5 falls through to the type error.
        sqlite3_bind_int64(q, slot, static_cast<std::int64_t>(d));
      } else if (var.dataType == kMdmDouble && number) {
        sqlite3_bind_double(q, slot, d);
      } else if (var.dataType == kMdmText && value->kind == SSqlValue::Kind::Text) {
        sqlite3_bind_text(q, slot, value->text.c_str(), static_cast<int>(value->text.size()), SQLITE_TRANSIENT);
      } else if (var.dataType == kMdmDate && value->kind == SSqlValue::Kind::Text) {
        double days = 0;
        if (!ParseExportDate(value->text, days)) problem = "the date \"" + value->text + "\" of \"" + var.name + "\" does not read";
        // Bound as a double even at midnight, because ReadCell looks for dates among the floating
        // values. After a failed parse the statement is not stepped, so the 0 bound here is never
        // written.
        sqlite3_bind_double(q, slot, days);
      } else if (var.dataType == kMdmCategorical && value->kind == SSqlValue::Kind::Categories) {
        std::string text = "{";
        for (std::size_t k = 0; k < value->categories.size(); ++k) {
          const std::int32_t c = value->categories[k];
          if (std::none_of(var.categoryValues.begin(), var.categoryValues.end(),
                           [&](const auto& e) { return e.second == c; }))
            problem = "the category value " + Num(c) + " is not one of \"" + var.name + "\"";
          text += (k ? "," : "") + Num(c);
        }
        text += "}";
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `text` is gone
        // before the statement is stepped.
        sqlite3_bind_text(q, slot, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      } else {
        problem = "the value given to \"" + var.name + "\" does not fit its type";
      }
      if (!problem.empty()) break;
      ++slot;
    }
    const bool ok = problem.empty() && sqlite3_step(q) == SQLITE_DONE;
    if (problem.empty() && !ok) problem = sqlite3_errmsg(m_db);
    sqlite3_finalize(q);
    if (!ok) {
      SProviderError ignored;
      Sql("ROLLBACK TO ins; RELEASE ins", ignored);
      return Fail(error, problem);
    }
    // The column row is the table's INTEGER PRIMARY KEY and therefore its rowid, the value that
    // child rows store as their parent.
    ids[r] = sqlite3_last_insert_rowid(m_db);
  }
  return Sql("RELEASE ins", error);
}

namespace {

// The storage class decides the kind; the declared type only tells a date from another floating
// value. A NULL cell leaves the value as constructed.
SProviderValue ReadCell(sqlite3_stmt* q, int column, std::int32_t dataType) {
  SProviderValue v;
  switch (sqlite3_column_type(q, column)) {
    case SQLITE_INTEGER:
      v.kind = SProviderValue::Kind::Integer;
      v.integer = sqlite3_column_int64(q, column);
      break;
    case SQLITE_FLOAT:
      v.kind = dataType == kMdmDate ? SProviderValue::Kind::Date : SProviderValue::Kind::Double;
      v.number = sqlite3_column_double(q, column);
      break;
    case SQLITE_TEXT:
      v.kind = SProviderValue::Kind::Text;
      v.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(q, column)),
                    static_cast<std::size_t>(sqlite3_column_bytes(q, column)));
      break;
    default: break;
  }
  return v;
}

}  // namespace

bool CDimensionsProvider::SelectLevel(const SSqlStatement& st, SRecordset& out, SProviderError& error) {
  // The level and its ancestors, as aliases t0 (the level) .. tn (the top).
  int level = 0;
  std::string path = "hdata";
  for (const std::string& name : st.levels) {
    path += "." + name;
    const SLevel& here = m_levels[static_cast<std::size_t>(level)];
    auto child = std::find_if(here.children.begin(), here.children.end(),
                              [&](const auto& c) { return IEquals(c.first, name); });
    if (child == here.children.end()) return Fail(error, "unknown table \"" + path + "\"");
    level = child->second;
  }
  // For hdata.A.B the chain is B, A, top, so t0 is B, t1 is A and t2 is L0. The parentSteps of a
  // column is then directly the number of its alias: two steps up means t2.
  std::vector<int> chain{level};
  while (m_levels[static_cast<std::size_t>(chain.back())].parent >= 0)
    chain.push_back(m_levels[static_cast<std::size_t>(chain.back())].parent);
  std::vector<std::int32_t> types;
  // Used for the columns, the bounds and the sort key, so that all three resolve names alike.
  // LevelId exists at every level; the serial names stand for it at level 0 only.
  auto expression = [&](const SSqlColumn& c, std::string& expr, std::int32_t& type) {
    if (c.parentSteps >= static_cast<int>(chain.size()))
      return Fail(error, "the column \"" + c.name + "\" reaches above the top level of " + path);
    const int at = chain[static_cast<std::size_t>(c.parentSteps)];
    const std::string alias = "t" + Num(c.parentSteps) + ".";
    type = kMdmLong;
    if (IEquals(c.name, "LevelId") || (at == 0 && IsSerialName(c.name))) {
      expr = alias + "levelid";
      return true;
    }
    const int v = FindVariable(at, c.name);
    if (v < 0) return Fail(error, "unknown column \"" + c.name + "\" in " + path);
    expr = alias + "v" + Num(v);
    type = m_levels[static_cast<std::size_t>(at)].variables[static_cast<std::size_t>(v)].dataType;
    return true;
  };
  std::string select;
  for (const SSqlColumn& c : st.columns) {
    std::string expr;
    std::int32_t type = 0;
    if (!expression(c, expr, type)) return false;
    select += (select.empty() ? "" : ",") + expr;
    types.push_back(type);
    out.names.push_back(c.name);
  }
  // Each join goes from a row to its single parent, so the ancestors add columns without
  // multiplying rows.
  std::string from = m_levels[static_cast<std::size_t>(chain[0])].table + " t0";
  for (std::size_t k = 1; k < chain.size(); ++k)
    from += " JOIN " + m_levels[static_cast<std::size_t>(chain[k])].table + " t" + Num(static_cast<std::int64_t>(k)) +
            " ON t" + Num(static_cast<std::int64_t>(k - 1)) + ".parent = t" + Num(static_cast<std::int64_t>(k)) + ".row";
  std::string where;
  for (const SSqlBound& b : st.bounds) {
    std::string expr;
    std::int32_t type = 0;
    if (!expression(b.column, expr, type)) return false;
    where += std::string(where.empty() ? " WHERE " : " AND ") + expr + (b.lower ? " >= " : " <= ") + Num(b.value);
  }
  // MeasureCounterLoops depends on this order: with two ancestors it ends in t2.row,t1.row,t0.row,
  // which keeps the iterations of one parent consecutive for LongestKeyRun. A requested sort key
  // goes before the row numbers.
  std::string order = " ORDER BY ";
  if (st.orderBy) {
    std::string expr;
    std::int32_t type = 0;
    if (!expression(*st.orderBy, expr, type)) return false;
    order += expr + ",";
  }
  // Rows of one parent stay together, in the order they were written.
  for (std::size_t k = chain.size(); k-- > 0;) order += "t" + Num(static_cast<std::int64_t>(k)) + ".row" + (k ? "," : "");
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(m_db, ("SELECT " + select + " FROM " + from + where + order).c_str(), -1, &q, nullptr) !=
      SQLITE_OK)
    return Fail(error, sqlite3_errmsg(m_db));
  int rc;
  // The loop also ends on an error, so rc is kept: only SQLITE_DONE means that all rows were read.
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    std::vector<SProviderValue> row;
    for (int c = 0; c < static_cast<int>(types.size()); ++c) row.push_back(ReadCell(q, c, types[static_cast<std::size_t>(c)]));
    out.rows.push_back(std::move(row));
  }
  sqlite3_finalize(q);
  if (rc != SQLITE_DONE) return Fail(error, sqlite3_errmsg(m_db));
  return true;
}

// Gives one row per respondent within the bounds, whatever loops the columns reach into. A loop
// column becomes a scalar subquery, so an iteration that was never stored gives NULL instead of
// dropping the case.
bool CDimensionsProvider::SelectFlat(const SSqlStatement& st, SRecordset& out, SProviderError& error) {
  std::vector<std::int32_t> types;
  auto expression = [&](const SSqlColumn& c, std::string& expr, std::int32_t& type) {
    type = kMdmLong;
    if (c.parentSteps) return Fail(error, "vdata has no parent columns: \"" + c.name + "\"");
    if (IEquals(c.name, "ID") || IsSerialName(c.name)) {
      expr = "t0.levelid";
      return true;
    }
    std::vector<std::pair<int, std::int32_t>> path;
    int level = 0, variable = -1;
    if (!ResolveFlat(c.name, path, level, variable, error)) return false;
    // Nests one lookup per loop, starting from the respondent's row. For level 1, id 2 and
    // variable 0 the column is (SELECT v0 FROM L1 WHERE row = (SELECT row FROM L1 WHERE parent =
    // t0.row AND levelid = 2)).
    std::string row = "t0.row";
    for (const auto& [l, id] : path)
      row = "(SELECT row FROM " + m_levels[static_cast<std::size_t>(l)].table + " WHERE parent = " + row +
            " AND levelid = " + Num(id) + ")";
    expr = path.empty() ? "t0.v" + Num(variable)
                        : "(SELECT v" + Num(variable) + " FROM " + m_levels[static_cast<std::size_t>(level)].table +
                              " WHERE row = " + row + ")";
    type = m_levels[static_cast<std::size_t>(level)].variables[static_cast<std::size_t>(variable)].dataType;
    return true;
  };
  std::string select;
  for (const SSqlColumn& c : st.columns) {
    std::string expr;
    std::int32_t type = 0;
    if (!expression(c, expr, type)) return false;
    select += (select.empty() ? "" : ",") + expr;
    types.push_back(type);
    out.names.push_back(c.name);
  }
  std::string where;
  for (const SSqlBound& b : st.bounds) {
    std::string expr;
    std::int32_t type = 0;
    if (!expression(b.column, expr, type)) return false;
    where += std::string(where.empty() ? " WHERE " : " AND ") + expr + (b.lower ? " >= " : " <= ") + Num(b.value);
  }
  std::string order = " ORDER BY ";
  if (st.orderBy) {
    std::string expr;
    std::int32_t type = 0;
    if (!expression(*st.orderBy, expr, type)) return false;
    order += expr + ",";
  }
  order += "t0.row";
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(m_db, ("SELECT " + select + " FROM L0 t0" + where + order).c_str(), -1, &q, nullptr) !=
      SQLITE_OK)
    return Fail(error, sqlite3_errmsg(m_db));
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    std::vector<SProviderValue> row;
    for (int c = 0; c < static_cast<int>(types.size()); ++c) row.push_back(ReadCell(q, c, types[static_cast<std::size_t>(c)]));
    out.rows.push_back(std::move(row));
  }
  sqlite3_finalize(q);
  if (rc != SQLITE_DONE) return Fail(error, sqlite3_errmsg(m_db));
  return true;
}

}  // namespace nuvratools::dimensions
