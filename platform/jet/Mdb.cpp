// Outside Jet files (Jet 3, Jet 4, ACE) read through mdbtools: the tables,
// fields, indexes and rows are copied into the in-memory database behind a
// read-only Database, so the same recordsets and SQL serve them.
#include <fcntl.h>
#include <mdbtools.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/jet/Internal.h"

namespace platform::jet {

static FieldType MapType(int t) {
  switch (t) {
    case MDB_BOOL: return FieldType::Boolean;
    case MDB_BYTE: return FieldType::Byte;
    case MDB_INT: return FieldType::Integer;
    case MDB_LONGINT: return FieldType::Long;
    case MDB_MONEY: return FieldType::Currency;
    case MDB_FLOAT: return FieldType::Single;
    case MDB_DOUBLE: return FieldType::Double;
    case MDB_DATETIME: return FieldType::Date;
    case MDB_BINARY: return FieldType::Binary;
    case MDB_TEXT: return FieldType::Text;
    case MDB_OLE: return FieldType::LongBinary;
    case MDB_MEMO: return FieldType::Memo;
    case MDB_REPID: return FieldType::Guid;
    case MDB_NUMERIC: return FieldType::Decimal;
    default: return FieldType::Memo;  // complex columns: their text, if any
  }
}

static bool PropYes(const MdbColumn* col, const char* key) {
  const char* v = mdb_col_get_prop(col, key);
  if (!v) return false;
  std::string s = FoldName(v);
  return s == "yes" || s == "true" || s == "1" || s == "-1";
}

namespace {
struct TableCloser {
  MdbTableDef* t;
  ~TableCloser() { if (t) mdb_free_tabledef(t); }
};
}  // namespace

// libmdb prints numbers with printf, so in the locale's decimal point.
static double CNumber(std::string text) {
  for (auto& c : text)
    if (c == ',') c = '.';
  double d = 0;
  return ParseNumberText(text, d) ? d : 0;
}

// A table that cannot be read whole fails the open: a part of it would pass
// for all of it.
[[noreturn]] static void Damaged(const std::string& path, const std::string& table, Own what,
                                 std::initializer_list<std::string_view> args = {}) {
  throw JetError(err::CannotOpenDatabase, OwnText(Own::kMdbDamaged, {path, table, OwnText(what, args)}));
}

// libmdb stops reading column definitions that run off their pages, leaving
// fewer than the table's count claims.
static bool ReadColumns(MdbTableDef* t) {
  if (t->num_cols == 0 || t->num_cols > 255) return false;
  mdb_read_columns(t);
  return t->columns && t->columns->len == t->num_cols;
}

// What a damaged file can make libmdb claim is capped by the file itself:
// a long value cannot hold more bytes than the file, nor its chain more
// links than the file has pages (a chain through a page past the end reads
// the last page again and again).
struct FileBounds {
  std::size_t bytes = 0, pages = 0;
};

static FileBounds BoundsOf(MdbHandle* mdb, const std::string& path) {
  FileBounds b;
  std::error_code ec;
  b.bytes = static_cast<std::size_t>(std::filesystem::file_size(path, ec));
  if (ec) b.bytes = 0;
  std::size_t page = mdb->fmt && mdb->fmt->pg_size ? mdb->fmt->pg_size : 4096;
  b.pages = b.bytes / page + 1;
  return b;
}

// A long value's bytes (OLE, or the property list of a catalogue row); the
// column's bound buffer holds its header after a fetch. False when its chain
// goes past what the file can hold.
static bool ReadLongValue(MdbHandle* mdb, MdbColumn* col, const FileBounds& bounds,
                          std::vector<std::uint8_t>& out) {
  out.clear();
  char header[MDB_MEMO_OVERHEAD];
  std::memcpy(header, col->bind_ptr, MDB_MEMO_OVERHEAD);
  std::size_t len = mdb_ole_read(mdb, col, header, mdb->bind_size);
  auto* data = static_cast<const std::uint8_t*>(col->bind_ptr);
  out.insert(out.end(), data, data + std::min<std::size_t>(len, mdb->bind_size));
  for (std::size_t links = 0; (len = mdb_ole_read_next(mdb, col, header)) != 0; ++links) {
    if (links > bounds.pages || out.size() + len > bounds.bytes) return false;
    out.insert(out.end(), data, data + std::min<std::size_t>(len, mdb->bind_size));
  }
  return true;
}

static std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// The property list of a catalogue row ("KKD" or "MR2", then blocks of
// names and of properties). libmdb walks the blocks by their stored lengths
// without checking them, so a damaged list can make it loop for ever: each
// length is checked against the list before libmdb reads it.
static bool ValidPropertyList(const std::vector<std::uint8_t>& b) {
  if (b.empty()) return true;
  if (b.size() < 4 || b[3] != 0 ||
      !((b[0] == 'K' && b[1] == 'K' && b[2] == 'D') || (b[0] == 'M' && b[1] == 'R' && b[2] == '2')))
    return false;
  std::size_t names = 0;
  bool haveNames = false;
  for (std::size_t pos = 4; pos < b.size();) {
    if (pos + 6 > b.size()) return false;
    std::size_t len = Le(b, pos, 4);
    unsigned type = Le(b, pos + 4, 2);
    if (len < 6 || len > b.size() - pos) return false;
    std::size_t end = pos + len;
    if (type == 0x80) {
      names = 0;
      for (std::size_t at = pos + 6; at < end; ++names) {
        if (at + 2 > end) return false;
        at += 2 + Le(b, at, 2);
        if (at > end) return false;
      }
      haveNames = true;
    } else if (type == 0x00 || type == 0x01 || type == 0x02) {
      if (!haveNames) return false;
      std::size_t at = pos + 6;
      if (at + 6 > end) return false;
      std::size_t nameLen = Le(b, at + 4, 2);
      at += 6 + nameLen;
      if (at > end) return false;
      while (at < end) {
        if (at + 8 > end) return false;
        std::size_t entry = Le(b, at, 2), element = Le(b, at + 4, 2), size = Le(b, at + 6, 2);
        if (entry < 8 || at + entry > end || 8 + size > entry || element >= names) return false;
        at += entry;
      }
    }
    pos = end;
  }
  return true;
}

// MSysObjects is read once on our own terms before libmdb reads it as the
// catalogue: every row it claims must come, with a property list libmdb can
// walk, or the file is refused before libmdb could lose itself in it.
static void CheckCatalogue(MdbHandle* mdb, const std::string& path, const FileBounds& bounds) {
  MdbCatalogEntry entry{};
  entry.mdb = mdb;
  std::snprintf(entry.object_name, sizeof entry.object_name, "%s", "MSysObjects");
  entry.object_type = MDB_TABLE;
  entry.table_pg = 2;
  MdbTableDef* t = mdb_read_table(&entry);
  if (!t) Damaged(path, "MSysObjects", Own::kMdbCannotRead);
  TableCloser closer{t};
  if (t->num_cols == 0 || t->num_cols > 255 || t->num_rows > bounds.bytes / 8)
    Damaged(path, "MSysObjects", Own::kMdbDefinition);
  if (!ReadColumns(t)) Damaged(path, "MSysObjects", Own::kMdbDefinition);
  std::vector<std::vector<char>> bufs(t->num_cols, std::vector<char>(mdb->bind_size + 1));
  std::vector<int> lens(t->num_cols, 0);
  MdbColumn* props = nullptr;
  std::size_t propsAt = 0;
  std::vector<std::size_t> needed;  // every object has these
  for (unsigned i = 0; i < t->num_cols; ++i) {
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    mdb_bind_column(t, static_cast<int>(i) + 1, bufs[i].data(), &lens[i]);
    if (SameName(col->name, "LvProp")) {
      props = col;
      propsAt = i;
    }
    if (SameName(col->name, "Id") || SameName(col->name, "Name") || SameName(col->name, "Type"))
      needed.push_back(i);
  }
  if (needed.size() != 3) Damaged(path, "MSysObjects", Own::kMdbDefinition);
  mdb_rewind_table(t);
  std::vector<std::uint8_t> list;
  unsigned long fetched = 0;
  while (fetched <= t->num_rows && mdb_fetch_row(t)) {
    ++fetched;
    // A row whose name or type reads as Null would drop its object silently.
    for (std::size_t i : needed)
      if (lens[i] <= 0)
        Damaged(path, "MSysObjects", Own::kMdbObjectUnnamed);
    if (!props || lens[propsAt] <= 0) continue;
    if (!ReadLongValue(mdb, props, bounds, list) || !ValidPropertyList(list))
      Damaged(path, "MSysObjects", Own::kMdbPropertyList);
  }
  if (fetched != t->num_rows)
    Damaged(path, "MSysObjects",
            Own::kMdbGaveRows, {std::to_string(fetched), std::to_string(t->num_rows)});
}

// A long value whose chain is damaged clears `whole`.
static Value Convert(MdbHandle* mdb, MdbColumn* col, FieldType type, const char* buf, int len,
                     const FileBounds& bounds, bool& whole) {
  if (len <= 0 && type != FieldType::Boolean && type != FieldType::LongBinary) return Value();
  std::string text(buf, static_cast<std::size_t>(len > 0 ? len : 0));
  switch (type) {
    case FieldType::Boolean: return Value::Bool(len > 0 && std::atoi(text.c_str()) != 0);
    case FieldType::Byte: return Value::Byte(static_cast<std::uint8_t>(std::atoi(text.c_str())));
    case FieldType::Integer: return Value::Int16(static_cast<std::int16_t>(std::atoi(text.c_str())));
    case FieldType::Long: return Value::Long(static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10)));
    case FieldType::Currency: return Value::Money(Currency::FromDouble(CNumber(text)));
    case FieldType::Single: return Value::Single(static_cast<float>(CNumber(text)));
    case FieldType::Double: return Value::Double(CNumber(text));
    case FieldType::Decimal: return Value::Decimal(CNumber(text));
    case FieldType::Date: {
      OleDate d;
      if (ParseDate(text, d)) return Value::Date(d);
      return Value();
    }
    case FieldType::LongBinary: {
      if (len <= 0) return Value();
      std::vector<std::uint8_t> bytes;
      if (!ReadLongValue(mdb, col, bounds, bytes)) whole = false;
      return Value::Bytes(std::move(bytes));
    }
    case FieldType::Binary:
      return Value::Bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    default: return Value::Text(std::move(text));
  }
}

static void DefineTable(DbImpl& d, MdbHandle* mdb, MdbCatalogEntry* entry) {
  MdbTableDef* t = mdb_read_table(entry);
  if (!t) Damaged(d.path, entry->object_name, Own::kMdbCannotRead);
  TableCloser closer{t};
  if (!ReadColumns(t)) Damaged(d.path, entry->object_name, Own::kMdbDefinition);
  mdb_read_indices(t);
  TableDef def;
  def.name = entry->object_name;
  std::vector<MdbColumn*> cols;
  for (unsigned i = 0; i < t->num_cols; ++i) {
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    cols.push_back(col);
    FieldDef f;
    f.name = col->name;
    f.type = MapType(col->col_type);
    if (f.type == FieldType::Text) {
      f.size = col->col_size;
      if (!IS_JET3(mdb)) f.size /= 2;  // Jet 4 and ACE store UCS-2
      if (f.size <= 0 || f.size > 255) f.size = 255;
    } else if (f.type == FieldType::Binary) {
      f.size = col->col_size > 0 ? col->col_size : 255;
    }
    if (col->is_long_auto) f.attributes |= dbAutoIncrField;
    f.attributes |= col->is_fixed ? dbFixedField : dbVariableField;
    f.required = PropYes(col, "Required");
    f.allowZeroLength = PropYes(col, "AllowZeroLength");
    if (const char* dv = mdb_col_get_prop(col, "DefaultValue")) f.defaultValue = dv;
    def.fields.push_back(f);
  }
  for (unsigned i = 0; t->indices && i < t->num_idxs; ++i) {
    auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, i));
    if (idx->index_type == 2) continue;  // the hidden index of a relation
    IndexDef x;
    x.name = idx->name;
    x.primary = idx->index_type == 1;
    x.unique = x.primary || (idx->flags & MDB_IDX_UNIQUE);
    x.ignoreNulls = (idx->flags & MDB_IDX_IGNORENULLS) != 0;
    x.required = x.primary || (idx->flags & MDB_IDX_REQUIRED);
    bool ok = idx->num_keys > 0;
    for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
      int c = idx->key_col_num[k] - 1;
      if (c < 0 || c >= static_cast<int>(cols.size())) { ok = false; break; }
      x.fields.push_back({cols[c]->name, idx->key_col_order[k] == MDB_DESC});
    }
    if (ok && !def.FindIndex(x.name)) def.indexes.push_back(x);
  }
  if (def.fields.empty()) Damaged(d.path, def.name, Own::kMdbNoFields);
  // Outside data is taken as it is: constraints serve our own writes.
  for (auto& f : def.fields) {
    f.allowZeroLength = true;
    f.required = false;
  }
  try {
    CreateTableImpl(d, def, false);
  } catch (const JetError&) {
    // A definition we cannot mirror (odd names, clashing indexes): keep the rows without the indexes.
    def.indexes.clear();
    try {
      CreateTableImpl(d, def, false);
    } catch (const JetError& e) {
      Damaged(d.path, def.name, Own::kMdbMirror, {e.Description()});
    }
  }
}

struct OutsideFile {
  MdbHandle* mdb = nullptr;
  bool tablesListed = false;  // mdb->catalog holds the tables' entries
  ~OutsideFile() {
    if (mdb) mdb_close(mdb);
  }
};

// The table as libmdb's lookup by name finds it (the first table of that
// name, any case). That lookup reads the whole catalogue again for each table
// it opens; the list of tables is read once, and nothing reads another list
// while the file is open.
static MdbTableDef* ReadTableNamed(OutsideFile& file, const char* name) {
  MdbHandle* mdb = file.mdb;
  if (!file.tablesListed) {
    mdb_read_catalog(mdb, MDB_TABLE);
    file.tablesListed = true;
  }
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (!g_ascii_strcasecmp(entry->object_name, name)) return mdb_read_table(entry);
  }
  return nullptr;
}

// Reads a table's rows into the table made by DefineTable.
static void ReadRows(DbImpl& d, OutsideFile& file, const std::string& name, bool system) {
  MdbHandle* mdb = file.mdb;
  MdbTableDef* t = ReadTableNamed(file, name.c_str());
  if (!t) Damaged(d.path, name, Own::kMdbCannotRead);
  TableCloser closer{t};
  if (!ReadColumns(t)) Damaged(d.path, name, Own::kMdbDefinition);
  auto info = d.Table(name);
  const TableDef& def = info->def;
  std::vector<MdbColumn*> cols;
  for (unsigned i = 0; i < t->num_cols; ++i) cols.push_back(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i)));
  if (cols.size() != def.fields.size()) Damaged(d.path, def.name, Own::kMdbFieldsChanged);
  std::vector<std::vector<char>> bufs(cols.size(), std::vector<char>(mdb->bind_size + 1));
  std::vector<int> lens(cols.size(), 0);
  for (std::size_t i = 0; i < cols.size(); ++i) mdb_bind_column(t, static_cast<int>(i) + 1, bufs[i].data(), &lens[i]);
  mdb_rewind_table(t);
  sqlite3_stmt* s = d.Prepare(info->insertSql);
  std::vector<Value> vals(cols.size());
  FileBounds bounds = BoundsOf(mdb, d.path);
  unsigned long fetched = 0;
  while (mdb_fetch_row(t)) {
    StmtGuard g{s};
    bool whole = true;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      vals[i] = Convert(mdb, cols[i], def.fields[i].type, bufs[i].data(), lens[i], bounds, whole);
      BindValue(s, static_cast<int>(i) + 1, vals[i]);
    }
    if (!whole) Damaged(d.path, def.name, Own::kMdbLongValue);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && !system) {
      try {
        d.Fail(rc);
      } catch (const JetError& e) {
        Damaged(d.path, def.name, Own::kMdbRow, {e.Description()});
      }
    }
    if (++fetched > t->num_rows) break;
  }
  // libmdb stops quietly at a page it cannot read: the table's own count
  // tells whether every row came.
  if (fetched != t->num_rows)
    Damaged(d.path, def.name,
            Own::kMdbGaveRows, {std::to_string(fetched), std::to_string(t->num_rows)});
}

// Reads a small system table as text rows (column name -> text, "" for Null).
static std::vector<std::map<std::string, std::string>> ReadTextRows(OutsideFile& file, const char* name,
                                                                   const std::string& path) {
  std::vector<std::map<std::string, std::string>> out;
  MdbHandle* mdb = file.mdb;
  MdbTableDef* t = ReadTableNamed(file, name);
  if (!t) return out;
  TableCloser closer{t};
  if (!ReadColumns(t)) Damaged(path, name, Own::kMdbDefinition);
  std::vector<std::vector<char>> bufs(t->num_cols, std::vector<char>(mdb->bind_size + 1));
  std::vector<int> lens(t->num_cols, 0);
  std::vector<std::string> names;
  for (unsigned i = 0; i < t->num_cols; ++i) {
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    names.push_back(col->name);
    if (col->col_type != MDB_OLE) mdb_bind_column(t, static_cast<int>(i) + 1, bufs[i].data(), &lens[i]);
  }
  mdb_rewind_table(t);
  while (mdb_fetch_row(t)) {
    std::map<std::string, std::string> row;
    for (unsigned i = 0; i < t->num_cols; ++i)
      row[names[i]] = lens[i] > 0 ? std::string(bufs[i].data(), static_cast<std::size_t>(lens[i])) : std::string();
    out.push_back(std::move(row));
    if (out.size() > t->num_rows) break;
  }
  if (out.size() != t->num_rows)
    Damaged(path, name,
            Own::kMdbGaveRows, {std::to_string(out.size()), std::to_string(t->num_rows)});
  return out;
}

// Rebuilds the Jet SQL of the saved select queries from MSysQueries (the
// rows Access stores per query: 5 tables, 6 columns, 7 joins, 8 where,
// 9 group by, 10 having, 11 order by; 3 holds DISTINCT).
static std::map<std::string, std::string> SavedQueries(OutsideFile& file, const std::string& path) {
  std::map<std::string, std::string> names;  // object id -> name
  for (auto& o : ReadTextRows(file, "MSysObjects", path))
    if (o["Type"] == "5" && !o["Name"].empty() && o["Name"][0] != '~') names[o["Id"]] = o["Name"];
  struct Parts {
    int type = 0, flags = 0, params = 0;
    std::string top;
    std::vector<std::pair<std::string, std::string>> tables;  // name, alias
    std::vector<std::string> columns, where, group, having, order;
    struct Join { std::string left, right, on; int kind; };
    std::vector<Join> joins;
  };
  std::map<std::string, Parts> parts;
  for (auto& r : ReadTextRows(file, "MSysQueries", path)) {
    auto it = names.find(r["ObjectId"]);
    if (it == names.end()) continue;
    Parts& p = parts[it->second];
    int attr = std::atoi(r["Attribute"].c_str());
    const std::string &e = r["Expression"], &n1 = r["Name1"], &n2 = r["Name2"];
    int flag = std::atoi(r["Flag"].c_str());
    switch (attr) {
      case 1: p.type = flag; break;
      case 2: ++p.params; break;
      case 3: p.flags = flag; p.top = n1; break;
      case 5: p.tables.emplace_back(n1, n2); break;
      case 6: p.columns.push_back(n1.empty() ? e : e + " AS [" + n1 + "]"); break;
      case 7: p.joins.push_back({n1, n2, e, flag}); break;
      case 8: p.where.push_back(e); break;
      case 9: p.group.push_back(e); break;
      case 10: p.having.push_back(e); break;
      case 11: p.order.push_back(e + (n1 == "D" ? " DESC" : "")); break;
      default: break;
    }
  }
  std::map<std::string, std::string> out;
  for (auto& entry : parts) {
    // Named, not a structured binding: clang 14 (the fuzz build) cannot
    // capture bindings in the lambdas below.
    const std::string& name = entry.first;
    auto& p = entry.second;
    static const char* const kinds[] = {"", "select", "make-table", "append", "update", "delete",
                                        "crosstab", "data-definition", "pass-through", "union"};
    if (p.type != 1 || p.tables.empty() || p.params > 0) {
      // Kept as the error Jet's engine would give here.
      if (p.params > 0)
        out[name] = "!3061:" + JetText(3061, std::to_string(p.params));
      else
        out[name] = "!3251:Query '" + name + "' is a " +
                    (p.type >= 1 && p.type <= 9 ? std::string(kinds[p.type]) : "query of kind " + std::to_string(p.type)) +
                    " query; only select queries can be read from an outside file.";
      continue;
    }
    auto source = [&](const std::string& n) {
      for (auto& [t, a] : p.tables)
        if (a == n || (a.empty() && t == n)) return "[" + t + "]" + (a.empty() ? "" : " AS [" + a + "]");
      return "[" + n + "]";
    };
    std::string from;
    std::vector<std::string> used;
    auto isUsed = [&](const std::string& n) { return std::find(used.begin(), used.end(), n) != used.end(); };
    for (auto& j : p.joins) {
      const char* kind = j.kind == 2 ? " LEFT JOIN " : j.kind == 3 ? " RIGHT JOIN " : " INNER JOIN ";
      if (from.empty()) {
        from = source(j.left) + kind + source(j.right) + " ON " + j.on;
        used.push_back(j.left);
        used.push_back(j.right);
      } else if (isUsed(j.left) && !isUsed(j.right)) {
        from += kind + source(j.right) + " ON " + j.on;
        used.push_back(j.right);
      } else if (isUsed(j.right) && !isUsed(j.left)) {
        from += std::string(j.kind == 2 ? " RIGHT JOIN " : j.kind == 3 ? " LEFT JOIN " : " INNER JOIN ") +
                source(j.left) + " ON " + j.on;
        used.push_back(j.left);
      } else {
        from += " AND " + j.on;  // both sides known: one more condition on the last join
      }
    }
    for (auto& [t, a] : p.tables) {
      std::string key = a.empty() ? t : a;
      if (isUsed(key)) continue;
      from += (from.empty() ? "" : ", ") + source(key);
      used.push_back(key);
    }
    auto join = [](const std::vector<std::string>& v, const char* sep) {
      std::string s;
      for (auto& x : v) s += (s.empty() ? "" : sep) + x;
      return s;
    };
    std::string sql = "SELECT ";
    if (p.flags & 8) sql += "DISTINCTROW ";
    else if (p.flags & 2) sql += "DISTINCT ";
    if ((p.flags & 16) && !p.top.empty()) sql += "TOP " + p.top + ((p.flags & 32) ? " PERCENT " : " ");
    std::string cols = join(p.columns, ", ");
    sql += (p.flags & 1) ? (cols.empty() ? "*" : "*, " + cols) : cols;
    sql += " FROM " + from;
    if (!p.where.empty()) sql += " WHERE " + join(p.where, " AND ");
    if (!p.group.empty()) sql += " GROUP BY " + join(p.group, ", ");
    if (!p.having.empty()) sql += " HAVING " + join(p.having, " AND ");
    if (!p.order.empty()) sql += " ORDER BY " + join(p.order, ", ");
    out[name] = sql;
  }
  return out;
}

// Saved select queries become views, so "SELECT ... FROM [query]" and
// recordsets on a query name read their rows. Queries using what SQLite
// lacks (Format, DatePart, parameters ...) stay listed without rows.
static void CreateQueryViews(DbImpl& d, std::map<std::string, std::string>& queries) {
  std::map<std::string, std::string> pending;
  std::map<std::string, std::string> failing;  // name -> "!number:text"
  for (auto& [name, sql] : queries) (sql.rfind("!", 0) == 0 ? failing : pending)[name] = sql;
  for (bool progress = true; progress && !pending.empty();) {
    progress = false;
    for (auto it = pending.begin(); it != pending.end();) {
      bool ok = false;
      try {
        Translated tr = TranslateJetSql(it->second, &d);
        ok = sqlite3_exec(d.db, ("CREATE VIEW " + QuoteId(it->first) + " AS " + tr.sql).c_str(), nullptr, nullptr,
                          nullptr) == SQLITE_OK;
      } catch (const JetError&) {
      }
      if (ok) {
        it = pending.erase(it);
        progress = true;
      } else {
        ++it;
      }
    }
  }
  // What is left names things that are neither fields nor queries: Jet
  // reads those as parameters.
  for (auto& [name, sql] : pending) failing[name] = "!3061:" + JetText(3061, "1");
  for (auto& [name, why] : failing) {
    auto colon = why.find(':');
    std::string number = why.substr(1, colon - 1), text = why.substr(colon + 1);
    sqlite3_exec(d.db, ("CREATE VIEW " + QuoteId(name) + " AS SELECT jet_raise(" + number + ", " + SqlQuote(text) + ")").c_str(),
                 nullptr, nullptr, nullptr);
    queries[name].clear();  // no Jet SQL to show for it
  }
}

// libmdb prints hex dumps and warnings of damaged pages on the standard
// streams; they are errors of ours to report, not text for the user.
namespace {
std::mutex g_quietMutex;
struct Quiet {
  int out = -1, err = -1;
  std::lock_guard<std::mutex> lock{g_quietMutex};
  Quiet() {
    std::fflush(stdout);
    std::fflush(stderr);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    out = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    err = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::close(null);
  }
  ~Quiet() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (out >= 0) { ::dup2(out, 1); ::close(out); }
    if (err >= 0) { ::dup2(err, 2); ::close(err); }
  }
};
}  // namespace

static void LoadOutsideJetQuiet(DbImpl& d, const std::string& path);

void LoadOutsideJet(DbImpl& d, const std::string& path) {
  Quiet quiet;
  LoadOutsideJetQuiet(d, path);
}

static void LoadOutsideJetQuiet(DbImpl& d, const std::string& path) {
  auto file = std::make_shared<OutsideFile>();
  file->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  MdbHandle* mdb = file->mdb;
  if (!mdb) Throw(err::UnrecognizedFormat, path);
  d.outsideFile = file;
  mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  mdb_set_shortdate_fmt(mdb, "%Y-%m-%d %H:%M:%S");
  mdb_set_boolean_fmt_numbers(mdb);
  mdb_set_bind_size(mdb, 65536);
  CheckCatalogue(mdb, path, BoundsOf(mdb, path));
  if (!mdb_read_catalog(mdb, MDB_ANY)) Throw(err::UnrecognizedFormat, path);
  char locale[64];
  std::snprintf(locale, sizeof locale, ";LANGID=0x%04X;CP=%u;COUNTRY=0", mdb->f->lang_id, mdb->f->code_page);
  d.locale = locale;
  d.options = IS_JET3(mdb) ? dbVersion30 : dbVersion40;
  d.Exec("PRAGMA ignore_check_constraints=1; BEGIN");
  try {
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
      if (entry->object_type == MDB_QUERY) {
        d.queryNames.push_back(entry->object_name);
        continue;
      }
      if (entry->object_type != MDB_TABLE) continue;
      bool system = mdb_is_system_table(entry);
      // The engine's own tables, complex-field tables and temporary ones are
      // the only system tables: a user table marked so has damaged flags.
      std::string name = entry->object_name;
      if (system && name.rfind("MSys", 0) != 0 && name.rfind("f_", 0) != 0 &&
          name.rfind("~", 0) != 0)
        Damaged(path, name, Own::kMdbSystem);
      if (system) {
        d.systemTables.push_back(entry->object_name);
        continue;  // listed; their rows are the engine's own
      }
      DefineTable(d, mdb, entry);
      d.rowsPending.push_back(entry->object_name);
    }
    // The catalogue itself must be whole (SavedQueries reads it too).
    d.querySql = SavedQueries(*file, path);
    CreateQueryViews(d, d.querySql);
    d.Exec("COMMIT; PRAGMA ignore_check_constraints=0");
  } catch (...) {
    sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void LoadOutsideRows(DbImpl& d, const std::vector<std::string>& tables, bool all) {
  if (!d.outsideFile || d.rowsPending.empty()) return;
  std::vector<std::string> todo;
  for (auto& p : d.rowsPending)
    if (all || std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return SameName(t, p); }))
      todo.push_back(p);
  if (todo.empty()) return;
  Quiet quiet;
  d.Exec("PRAGMA query_only=0; PRAGMA ignore_check_constraints=1");
  struct Restore {
    DbImpl& d;
    ~Restore() { sqlite3_exec(d.db, "PRAGMA ignore_check_constraints=0; PRAGMA query_only=1", nullptr, nullptr, nullptr); }
  } restore{d};
  for (auto& name : todo) {
    d.Exec("SAVEPOINT jet_rows");
    try {
      ReadRows(d, *d.outsideFile, name, false);
      d.Exec("RELEASE jet_rows");
    } catch (...) {
      // The table stays unread: every use names it again.
      sqlite3_exec(d.db, "ROLLBACK TO jet_rows; RELEASE jet_rows", nullptr, nullptr, nullptr);
      throw;
    }
    d.rowsPending.erase(std::find(d.rowsPending.begin(), d.rowsPending.end(), name));
  }
}

namespace {
struct ReadTables {
  std::vector<std::string> names;
  static int Note(void* self, int action, const char* a, const char*, const char*, const char*) {
    if (action == SQLITE_READ && a) static_cast<ReadTables*>(self)->names.push_back(a);
    return SQLITE_OK;
  }
};
}  // namespace

void LoadOutsideRowsFor(DbImpl& d, const std::string& sql) {
  if (!d.outsideFile || d.rowsPending.empty()) return;
  // Preparing the statement names every table it reads, through views too.
  ReadTables seen;
  sqlite3_set_authorizer(d.db, &ReadTables::Note, &seen);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(d.db, sql.c_str(), -1, &s, nullptr);
  sqlite3_finalize(s);
  sqlite3_set_authorizer(d.db, nullptr, nullptr);
  LoadOutsideRows(d, seen.names);
}

}  // namespace platform::jet
