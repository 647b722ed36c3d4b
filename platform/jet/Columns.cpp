/*
 * Reads chosen fields of a table into typed vectors, one Column per request. ReadColumns picks the
 * way: an outside file or an ODBC connection goes through ThroughRecordset, which walks a
 * Recordset and converts its cells with Append; a file in the suite's own format gets one SELECT,
 * whose WHERE and ORDER BY repeat the index. There the common storage classes are pushed directly
 * and the rest pass through StoredValue and Append. Both ways give a present column one entry per
 * row, in null and in the vector of its type, and leave an absent column empty.
 */
#include "platform/jet/Columns.h"

#include <memory>

#include "platform/jet/Internal.h"
#include "platform/jet/Recordset.h"

namespace platform::jet {

namespace {

// The null flags grow with the rows whatever the type, while a typed vector is reserved just where
// the column's type uses it, so the other two stay unallocated.
void Reserve(Column& c, std::size_t n) {
  c.null.reserve(n);
  if (c.type == ColumnType::Long) c.longs.reserve(n);
  if (c.type == ColumnType::Double) c.doubles.reserve(n);
  if (c.type == ColumnType::Text) c.texts.reserve(n);
}

// A cell in its general form, converted as Value's lenient reads do.
void Append(Column& c, const ColumnRequest& r, const Value& v) {
  // The flag is pushed together with a value, even for a Null, so null[i] and the typed entry at i
  // belong to the same row.
  c.null.push_back(v.IsNull() ? 1 : 0);
  switch (c.type) {
    case ColumnType::Long:
      c.longs.push_back(v.ToLong(r.longDefault));
      break;
    case ColumnType::Double:
      c.doubles.push_back(v.ToDouble(r.doubleDefault));
      break;
    case ColumnType::Text:
      c.texts.push_back(v.ToText());
      break;
  }
}

ColumnSet ThroughRecordset(Database& db, std::string_view table, std::string_view index,
                           const std::vector<ColumnRequest>& fields) {
  ColumnSet out;
  Recordset rs = db.OpenRecordset(table);
  if (!index.empty()) rs.SetIndex(index);
  std::vector<int> at;
  for (const ColumnRequest& r : fields) {
    Column c;
    c.type = r.type;
    at.push_back(rs.FieldIndex(r.field));
    // A negative index marks a field the table lacks. Its Column stays in the result, which keeps
    // one per request, but gets no cells.
    c.present = at.back() >= 0;
    out.columns.push_back(std::move(c));
  }
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    ++out.rows;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (at[i] >= 0) Append(out.columns[i], fields[i], rs.GetField(at[i]));
  }
  return out;
}

struct Finalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

}  // namespace

ColumnSet ReadColumns(Database& db, std::string_view table, std::string_view index,
                      const std::vector<ColumnRequest>& fields) {
  DbImpl* d = db.Impl();
  if (!d) Throw(err::ObjectClosed);
  d->CheckOpen();
  if (d->outside || d->odbc) return ThroughRecordset(db, table, index, fields);

  std::shared_ptr<TableInfo> t = d->Table(table);
  // The order and the rows a table-type Recordset gives under this index.
  std::string order, where;
  if (!index.empty()) {
    const IndexDef* x = t->def.FindIndex(std::string(index));
    if (!x) Throw(err::ItemNotFound);
    for (const auto& f : x->fields) {
      const int c = t->Find(f.name);
      if (c < 0) Throw(err::ItemNotFound);
      const std::string q = QuoteId(t->def.fields[static_cast<std::size_t>(c)].name);
      order += JetKeyExpr(t->def.fields[static_cast<std::size_t>(c)]) + (f.descending ? " DESC," : ",");
      if (x->ignoreNulls) where += (where.empty() ? " WHERE " : " AND ") + q + " IS NOT NULL";
    }
  }
  // rowid comes last to settle ties between equal keys. With no index it is the whole ORDER BY,
  // which gives the table's own order.
  order += "rowid";

  ColumnSet out;
  std::vector<FieldType> types;
  std::vector<int> at;  // the statement's column of each request, -1 when absent
  std::string select;
  int selected = 0;
  for (const ColumnRequest& r : fields) {
    Column c;
    c.type = r.type;
    const int f = t->Find(r.field);
    c.present = f >= 0;
    // Maps a request to the statement's column: for A, a missing field and B it holds 0, -1 and 1,
    // and the SELECT lists A and B alone.
    at.push_back(f >= 0 ? selected++ : -1);
    types.push_back(f >= 0 ? t->def.fields[static_cast<std::size_t>(f)].type : FieldType::Text);
    if (f >= 0)
      select +=
          (select.empty() ? "" : ",") + QuoteId(t->def.fields[static_cast<std::size_t>(f)].name);
    out.columns.push_back(std::move(c));
  }
  // With every request absent the statement still needs a column, or the rows could not be
  // counted.
  if (select.empty()) select = "rowid";
  const std::string sql = "SELECT " + select + " FROM " + t->qname + where + " ORDER BY " + order;
  sqlite3_stmt* raw = nullptr;
  const int prepared =
      sqlite3_prepare_v2(d->db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, Finalizer> s(raw);
  if (prepared != SQLITE_OK) d->Fail(prepared, "ReadColumns");

  // A first guess of the size, so the vectors grow once.
  {
    // The count leaves out the WHERE, so it may be too high under an index that ignores Nulls. It
    // sizes the vectors and nothing else, so a failure here is passed over.
    const std::string count = "SELECT count(*) FROM " + t->qname;
    sqlite3_stmt* c = nullptr;
    if (sqlite3_prepare_v2(d->db, count.c_str(), -1, &c, nullptr) == SQLITE_OK &&
        sqlite3_step(c) == SQLITE_ROW) {
      const auto n = static_cast<std::size_t>(sqlite3_column_int64(c, 0));
      for (Column& col : out.columns)
        if (col.present) Reserve(col, n);
    }
    sqlite3_finalize(c);
  }

  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    ++out.rows;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (at[i] < 0) continue;
      Column& c = out.columns[i];
      sqlite3_value* v = sqlite3_column_value(s.get(), at[i]);
      const int st = sqlite3_value_type(v);
      // The usual stored forms go straight in; anything else as a Recordset reads it.
      if (st == SQLITE_NULL) {
        c.null.push_back(1);
        if (c.type == ColumnType::Long) c.longs.push_back(fields[i].longDefault);
        if (c.type == ColumnType::Double) c.doubles.push_back(fields[i].doubleDefault);
        if (c.type == ColumnType::Text) c.texts.emplace_back();
        continue;
      }
      if (c.type == ColumnType::Long && st == SQLITE_INTEGER && types[i] == FieldType::Long) {
        const std::int64_t x = sqlite3_value_int64(v);
        // An integer beyond 32 bits, say 3000000000, is not cut by the cast but goes on to
        // StoredValue below.
        if (x >= INT32_MIN && x <= INT32_MAX) {
          c.null.push_back(0);
          c.longs.push_back(static_cast<std::int32_t>(x));
          continue;
        }
      }
      if (c.type == ColumnType::Double && st == SQLITE_FLOAT && types[i] == FieldType::Double) {
        c.null.push_back(0);
        c.doubles.push_back(sqlite3_value_double(v));
        continue;
      }
      if (c.type == ColumnType::Text && st == SQLITE_TEXT &&
          (types[i] == FieldType::Text || types[i] == FieldType::Memo)) {
        c.null.push_back(0);
        c.texts.emplace_back(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             static_cast<std::size_t>(sqlite3_value_bytes(v)));
        continue;
      }
      Append(c, fields[i], StoredValue(v, types[i]));
    }
  }
  if (rc != SQLITE_DONE) d->Fail(rc, "ReadColumns");
  return out;
}

}  // namespace platform::jet
