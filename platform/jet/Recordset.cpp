#include "platform/jet/Recordset.h"

#include <deque>
#include <exception>

#include "platform/jet/Internal.h"

namespace platform::jet {

namespace {
struct Row {
  std::int64_t rowid = 0;
  std::vector<Value> vals;
  std::vector<Value> keys;  // the index columns as stored, for going on from them
  bool keysInVals = false;  // the fields hold the key as stored; `keys` is unused
  bool deleted = false;
  std::uint64_t inexact = 0;  // Bit() of the fields whose value does not bind back to the stored form
};
// How a table field's usual stored form is read in place.
enum class Read : std::uint8_t { Long, Integer, Double, Text, Other };
Read ReadFor(FieldType t) {
  switch (t) {
    case FieldType::Long:
      return Read::Long;
    case FieldType::Integer:
      return Read::Integer;
    case FieldType::Double:
      return Read::Double;
    case FieldType::Text:
    case FieldType::Memo:
      return Read::Text;
    default:
      return Read::Other;
  }
}
// A column's bit in a mask of 64; the columns from 63 on share the last.
inline std::uint64_t Bit(std::size_t i) { return std::uint64_t(1) << (i < 63 ? i : 63); }
enum class State { Bof, Eof, Row, NoCurrent };

// The rows read ahead of a table-type cursor; slots are reused, so a walk
// does not allocate a row at each step.
struct RowQueue {
  std::vector<Row> slots;
  std::size_t head = 0, count = 0;
  void clear() { head = count = 0; }
  bool empty() const { return head == count; }
  Row& push() {
    if (count == slots.size()) slots.emplace_back();
    return slots[count++];
  }
  Row& front() { return slots[head]; }
  void pop_front() {
    if (++head == count) clear();
  }
};
enum Rel { Eq, Gt, Ge, Lt, Le };
}  // namespace

struct RsImpl {
  std::shared_ptr<DbImpl> db;
  int type = dbOpenTable;
  std::string name;
  bool updatable = false;

  std::vector<std::string> names;
  std::vector<FieldType> types;
  std::vector<int> sizes;
  std::vector<const FieldDef*> defs;    // the table field behind each column (or null)
  std::vector<Read> reads;              // table-type: per field
  std::unordered_map<std::string, int> byName;

  State state = State::Bof;
  bool bothEnds = false;  // table-type: no row at all
  bool deleted = false;
  bool noMatch = false;
  std::vector<Value> cur;
  std::int64_t curRowid = 0;
  std::vector<Value> curKeys;  // the current row's index columns as stored
  bool curKeysInVals = false;  // ... or, when set, its fields
  EditMode mode = EditMode::None;
  std::vector<Value> buf;
  std::vector<bool> dirty;
  Bookmark lastModified = -1;

  // Table-type.
  std::shared_ptr<TableInfo> table;
  std::string indexName;
  bool uniqueKeys = false;  // a unique index: a key without Nulls names one row
  std::vector<int> keyCols;
  std::uint64_t keyMask = 0;  // Bit() of each key column
  std::vector<bool> keyDesc;
  std::string orderAsc, orderDesc, baseWhere;
  RowQueue ahead;
  int aheadDir = 0;
  std::uint64_t aheadStamp = 0;
  std::uint64_t aheadEpoch = 0;  // the transaction the rows were read in
  bool aheadInTrans = false;
  int batch = 8;
  // Prepared statements by the shape of the query (operation, key count,
  // Null pattern); they live in the connection's cache.
  std::unordered_map<std::uint64_t, sqlite3_stmt*> stmts;

  detail::FieldView view;  // its `closed` is set once, with the recordset
  void SyncView() {
    const std::vector<Value>* f = nullptr;
    if (mode != EditMode::None)
      f = &buf;
    else if (state == State::Row && !deleted)
      f = IsTable()                                          ? &cur
          : pos >= 0 && pos < static_cast<long>(rows.size()) ? &rows[pos].vals
                                                             : nullptr;
    view.onRow = state == State::Row;
    view.fields = f ? f->data() : nullptr;
    view.count = f ? std::min(f->size(), names.size()) : 0;
  }

  // SQL recordsets.
  std::string jetSql, filter, sort;
  std::vector<Value> params;
  std::vector<Row> rows;
  long pos = -1;
  bool hasRowid = false;
  std::shared_ptr<TableInfo> origin;
  std::vector<int> originCol;
  std::int64_t pendingAuto = 0;

  bool IsTable() const { return type == dbOpenTable; }
  void CheckOpenRs() const {
    if (!db || db->closed) Throw(err::ObjectClosed);
  }

  void SetColumnsFromTable() {
    names.clear();
    types.clear();
    sizes.clear();
    defs.clear();
    byName.clear();
    reads.clear();
    for (const auto& f : table->def.fields) {
      byName.emplace(FoldName(f.name), static_cast<int>(names.size()));
      names.push_back(f.name);
      types.push_back(f.type);
      sizes.push_back(f.EffectiveSize());
      defs.push_back(&f);
      reads.push_back(ReadFor(f.type));
    }
    cur.assign(names.size(), Value());
  }

  // --- table-type -----------------------------------------------------------

  void ChooseIndex(std::string_view idx) {
    keyCols.clear();
    keyDesc.clear();
    baseWhere.clear();
    orderAsc = orderDesc = "";
    indexName.clear();
    uniqueKeys = false;
    keyMask = 0;
    if (!idx.empty()) {
      const IndexDef* x = table->def.FindIndex(std::string(idx));
      if (!x) Throw(err::ItemNotFound);
      indexName = x->name;
      uniqueKeys = x->unique || x->primary;
      for (const auto& f : x->fields) {
        int c = table->Find(f.name);
        if (c < 0) Throw(err::ItemNotFound);
        keyCols.push_back(c);
        keyMask |= Bit(static_cast<std::size_t>(c));
        keyDesc.push_back(f.descending);
        std::string q = QuoteId(table->def.fields[c].name);
        const std::string key = JetKeyExpr(table->def.fields[c]);
        orderAsc += key + (f.descending ? " DESC," : ",");
        orderDesc += key + (f.descending ? "," : " DESC,");
        if (x->ignoreNulls) baseWhere += (baseWhere.empty() ? "" : " AND ") + q + " IS NOT NULL";
      }
    }
    orderAsc += "rowid";
    orderDesc += "rowid DESC";
    if (baseWhere.empty()) baseWhere = "1";
    stmts.clear();
    ahead.clear();
  }

  // The condition "key columns [and rowid] rel (?p0, ?p0+1, ...)" in index order.
  // For Eq, spellings[i] is how many NOCASE ranges narrow text key i (0: none),
  // their bounds bound after the keys, a low and a high for each, key by key.
  std::string Cond(int n, bool withRowid, const std::vector<bool>& isNull, Rel rel, int p0,
                   const std::vector<int>& spellings = {}) const {
    std::vector<std::string> cols;
    std::vector<bool> desc;
    for (int i = 0; i < n; ++i) {
      cols.push_back(JetKeyExpr(table->def.fields[keyCols[i]]));
      desc.push_back(keyDesc[i]);
    }
    if (withRowid) { cols.push_back("rowid"); desc.push_back(false); }
    int m = static_cast<int>(cols.size());
    auto P = [&](int i) { return "?" + std::to_string(p0 + i); };
    auto eq = [&](int i) { return isNull[i] ? cols[i] + " IS NULL" : cols[i] + "=" + P(i); };
    if (rel == Eq) {
      // A text key also narrows by the NOCASE range of each spelling of its
      // leading letters, which the index serves.
      auto spelled = [&](int i) { return i < n && i < static_cast<int>(spellings.size()) ? spellings[i] : 0; };
      auto ranges = [&](int i) {
        const std::string q = QuoteId(table->def.fields[keyCols[i]].name) + " COLLATE NOCASE";
        int bound = n;
        for (int j = 0; j < i; ++j) bound += 2 * spelled(j);
        std::vector<std::string> out;
        for (int k = 0; k < spelled(i); ++k)
          out.push_back(q + ">=" + P(bound + 2 * k) + " AND " + q + "<" + P(bound + 2 * k + 1));
        return out;
      };
      // Several ranges are one search each only when each repeats the keys
      // before them; outside, those keys are kept from the index (unary +),
      // else SQLite reads their whole range instead.
      int multi = m;
      for (int i = 0; i < m; ++i)
        if (spelled(i) > 1) { multi = i; break; }
      std::string s, before;
      for (int i = 0; i < m; ++i) {
        std::string own = eq(i);
        for (const std::string& r : ranges(i)) if (spelled(i) == 1) own += " AND " + r;
        if (i == multi) {
          s += (i ? " AND " : "") + own + " AND (";
          const auto rs = ranges(i);
          for (std::size_t k = 0; k < rs.size(); ++k) s += (k ? " OR (" : "(") + before + rs[k] + ")";
          s += ")";
          continue;
        }
        if (i < multi) before += own + " AND ";
        s += (i ? " AND " : "") + std::string(i < multi && multi < m ? "+" : "") + own;
      }
      return s;
    }
    bool forward = rel == Gt || rel == Ge;
    bool strict = rel == Gt || rel == Lt;
    bool allPlain = forward;  // Nulls sort first: going back needs the general form
    for (int i = 0; i < m; ++i)
      if (desc[i] || isNull[i]) allPlain = false;
    if (allPlain) {
      std::string l = "(", r = "(";
      for (int i = 0; i < m; ++i) {
        l += (i ? "," : "") + cols[i];
        r += (i ? "," : "") + P(i);
      }
      const char* op = forward ? (strict ? ">" : ">=") : (strict ? "<" : "<=");
      return l + ")" + op + r + ")";
    }
    // "Beyond" in the direction of travel, per column (Nulls sort first).
    auto beyond = [&](int i) -> std::string {
      bool up = forward != desc[i];  // moving towards larger values
      if (up) return isNull[i] ? cols[i] + " IS NOT NULL" : cols[i] + ">" + P(i);
      return isNull[i] ? "0" : "(" + cols[i] + "<" + P(i) + " OR " + cols[i] + " IS NULL)";
    };
    std::string s = strict ? "0" : "1";
    for (int i = m - 1; i >= 0; --i) s = "(" + beyond(i) + " OR (" + eq(i) + " AND " + s + "))";
    // A leading range the planner can use.
    if (!isNull[0] && forward != desc[0]) s = cols[0] + ">=" + P(0) + " AND " + s;
    else if (!isNull[0]) s = "(" + cols[0] + "<=" + P(0) + " OR " + cols[0] + " IS NULL) AND " + s;
    return s;
  }

  // A row of a table-type query: in[0] the rowid, then every field. The
  // stored forms a cursor meets at nearly every field are set in place; the
  // rest go through StoredValue. Returns whether the key columns hold their
  // stored forms, so the walk can go on from the fields; if not, `keys` gets
  // them.
  bool Load(sqlite3_value* const* in, std::vector<Value>& vals, std::int64_t& rowid,
            std::vector<Value>& keys, std::uint64_t& inexact) {
    rowid = sqlite3_value_int64(in[0]);
    inexact = 0;
    const std::size_t n = reads.size();
    if (vals.size() != n) vals.resize(n);
    Value* out = vals.data();
    const Read* how = reads.data();
    std::uint64_t converted = 0;
    for (std::size_t i = 0; i < n; ++i) {
      sqlite3_value* v = in[i + 1];
      const int st = sqlite3_value_type(v);
      switch (how[i]) {
        case Read::Long:
          if (st == SQLITE_INTEGER) {
            const std::int64_t x = sqlite3_value_int64(v);
            if (x >= INT32_MIN && x <= INT32_MAX) {
              out[i].SetRawInt(VarType::I4, x);
              continue;
            }
          }
          break;
        case Read::Integer:
          if (st == SQLITE_INTEGER) {
            const std::int64_t x = sqlite3_value_int64(v);
            if (x >= INT16_MIN && x <= INT16_MAX) {
              out[i].SetRawInt(VarType::I2, x);
              continue;
            }
          }
          break;
        case Read::Double:
          if (st == SQLITE_FLOAT) {
            out[i].SetRawReal(VarType::R8, sqlite3_value_double(v));
            continue;
          }
          break;
        case Read::Text:
          if (st == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            out[i].SetRawText(t, static_cast<std::size_t>(sqlite3_value_bytes(v)));
            continue;
          }
          break;
        case Read::Other:
          break;
      }
      Convert(v, i, out[i]);
      converted |= Bit(i);
      // Null, a Boolean stored as -1 or 0 and a date stored as a real bind
      // back as they are stored; other conversions do not.
      const bool exact = st == SQLITE_NULL ||
                         (types[i] == FieldType::Boolean && st == SQLITE_INTEGER &&
                          (sqlite3_value_int64(v) == 0 || sqlite3_value_int64(v) == -1)) ||
                         (types[i] == FieldType::Date && st == SQLITE_FLOAT);
      if (!exact) inexact |= Bit(i);
    }
    if (!(converted & keyMask)) return true;
    // The walk goes on from the key as stored (Text reads it as SQLite keeps
    // it), never from a converted copy that could sort elsewhere.
    keys.resize(keyCols.size());
    for (std::size_t k = 0; k < keyCols.size(); ++k) {
      sqlite3_value* v = in[keyCols[k] + 1];
      switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
          keys[k] = Value();
          break;
        case SQLITE_FLOAT:
          keys[k].SetRawReal(VarType::R8, sqlite3_value_double(v));
          break;
        case SQLITE_INTEGER: {
          // Bound back as the same integer; wider ones go as SQLite's text of them.
          std::int64_t i = sqlite3_value_int64(v);
          if (i >= INT32_MIN && i <= INT32_MAX) {
            keys[k].SetRawInt(VarType::I4, i);
            break;
          }
          [[fallthrough]];
        }
        default:
          keys[k] = StoredValue(v, FieldType::Text);
          break;
      }
    }
    return false;
  }
  // The same from a statement's columns.
  bool Load(sqlite3_stmt* s, std::vector<Value>& vals, std::int64_t& rowid,
            std::vector<Value>& keys, std::uint64_t& inexact) {
    columns.resize(reads.size() + 1);
    for (std::size_t i = 0; i < columns.size(); ++i)
      columns[i] = sqlite3_column_value(s, static_cast<int>(i));
    return Load(columns.data(), vals, rowid, keys, inexact);
  }
  std::vector<sqlite3_value*> columns;
  void LoadCurrent(sqlite3_stmt* s) {
    curKeysInVals = Load(s, cur, curRowid, curKeys, curInexact);
    NoteRead(db->changes, db->transEpoch, db->transLevel > 0);
  }
  // When the current row was read: a row read inside the write transaction
  // still open, with nothing written through the connection since, is the
  // row as stored.
  std::uint64_t curInexact = ~std::uint64_t(0);
  std::uint64_t curStamp = 0, curEpoch = 0;
  bool curInTrans = false;
  void NoteRead(std::uint64_t stamp, std::uint64_t epoch, bool inTrans) {
    curStamp = stamp;
    curEpoch = epoch;
    curInTrans = inTrans;
  }
  // Edit's buffer holds the row as stored, value for value.
  bool EditHoldsStoredRow() const {
    if (!curInTrans || db->transLevel == 0 || db->readOnly || db->outside || db->odbc ||
        curEpoch != db->transEpoch || curStamp != db->changes || buf.size() != cur.size())
      return false;
    for (std::size_t i = 0; i < buf.size(); ++i) {
      if (curInexact & Bit(i)) return false;
      const Value& a = buf[i];
      const Value& b = cur[i];
      if (a.Type() != b.Type()) return false;
      switch (a.Type()) {
        case VarType::Null:
        case VarType::Empty:
          break;
        case VarType::Bool:
        case VarType::UI1:
        case VarType::I2:
        case VarType::I4:
          if (a.RawInt() != b.RawInt()) return false;
          break;
        case VarType::R8:
        case VarType::Date:
          if (!(a.RawReal() == b.RawReal())) return false;
          break;
        case VarType::Text:
          if (a.RawText() != b.RawText()) return false;
          break;
        default:
          return false;
      }
    }
    return true;
  }

  // A field whose stored form is not the usual one (Null, a conversion, a
  // value out of the field's range).
  [[gnu::noinline]] void Convert(sqlite3_value* v, std::size_t i, Value& out) {
    try {
      out = StoredValue(v, types[i]);
    } catch (const JetError& e) {
      if (e.Number() != err::NumericOverflow || !table) throw;
      throw JetError(err::NumericOverflow, OwnText(Own::kNumericOverflowIn, {table->def.name, names[i]}));
    }
  }
  // The current row's k-th index column as stored.
  const Value& CurKey(std::size_t k) const { return curKeysInVals ? cur[keyCols[k]] : curKeys[k]; }

  void SetRow() {
    state = State::Row;
    deleted = false;
    bothEnds = false;
  }

  void ResetCursor() {
    ahead.clear();
    batch = 8;
    if (mode != EditMode::None) mode = EditMode::None;
  }

  bool FetchEnd(bool last) {
    ResetCursor();
    std::string sql = "SELECT " + table->selectList + " FROM " + table->qname + " WHERE " + baseWhere +
                      " ORDER BY " + (last ? orderDesc : orderAsc) + " LIMIT 1";
    sqlite3_stmt* s = db->Prepare(sql);
    StmtGuard g{s};
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      LoadCurrent(s);
      SetRow();
      return true;
    }
    if (rc != SQLITE_DONE) db->Fail(rc);
    state = last ? State::Bof : State::Eof;
    bothEnds = true;
    return false;
  }

  void BindKeys(sqlite3_stmt* s, int p0) {
    for (std::size_t i = 0; i < keyCols.size(); ++i)
      BindValue(s, p0 + static_cast<int>(i), CurKey(i));
    sqlite3_bind_int64(s, p0 + static_cast<int>(keyCols.size()), curRowid);
  }

  // The next row in the walk's direction, from the rows read ahead while
  // nothing was written through this connection and the walk kept its way.
  void Step(bool forward) {
    const int dir = forward ? 1 : -1;
    if (ahead.empty() || aheadDir != dir || aheadStamp != db->changes) {
      ReadAhead(forward);
      if (ahead.empty()) {
        state = forward ? State::Eof : State::Bof;
        return;
      }
    }
    TakeAhead();
  }
  void TakeAhead() {
    Row& next = ahead.front();
    cur.swap(next.vals);
    if (!next.keysInVals) curKeys.swap(next.keys);
    curKeysInVals = next.keysInVals;
    curRowid = next.rowid;
    curInexact = next.inexact;
    NoteRead(aheadStamp, aheadEpoch, aheadInTrans);
    ahead.pop_front();
    SetRow();
  }
  // A table walk's usual step, from a row to the next one read ahead, with
  // the view set at once; false when the full step has to run.
  bool StepAhead(bool forward) {
    if (type != dbOpenTable || state != State::Row || ahead.empty() ||
        aheadDir != (forward ? 1 : -1) || aheadStamp != db->changes)
      return false;
    mode = EditMode::None;
    TakeAhead();
    view.fields = cur.data();
    view.count = cur.size();
    view.onRow = true;
    return true;
  }

  // Rows read ahead go through the row sink: one call of a function of the
  // statement a row, whose arguments are the row's values, instead of a
  // call into SQLite a field. Where a statement would not hand the rows
  // over one by one in its order (a sort before the limit), the walk reads
  // its fields as columns from then on.
  bool sinkOff = false;
  [[gnu::noinline]] void ReadAhead(bool forward) {
    ahead.clear();
    std::vector<bool> isNull;
    std::uint32_t key = forward ? 0x100000u : 0x200000u;
    bool anyNull = false;
    for (std::size_t k = 0; k < keyCols.size(); ++k) {
      isNull.push_back(CurKey(k).IsNull());
      if (isNull.back()) key |= 1u << k, anyNull = true;
    }
    isNull.push_back(false);
    // No other row shares a unique key without Nulls: the rowid need not break ties.
    const bool withRowid = !(uniqueKeys && !anyNull && !keyCols.empty());
    const bool sink = !sinkOff;
    if (sink) key |= 0x400000u;
    auto it = stmts.find(key);
    if (it == stmts.end()) {
      std::string sql =
          "SELECT " + (sink ? "nuv_jet_row(" + table->selectList + ")" : table->selectList) +
          " FROM " + table->qname + " WHERE " + baseWhere + " AND " +
          Cond(static_cast<int>(keyCols.size()), withRowid, isNull, forward ? Gt : Lt, 1) +
          " ORDER BY " + (forward ? orderAsc : orderDesc) + " LIMIT ?" +
          std::to_string(keyCols.size() + 2);
      sqlite3_stmt* prepared = nullptr;
      try {
        prepared = db->Prepare(sql);
      } catch (const JetError&) {
        if (!sink) throw;
        sinkOff = true;  // a connection without the function
        return ReadAhead(forward);
      }
      it = stmts.emplace(key, prepared).first;
    }
    sqlite3_stmt* s = it->second;
    RowSink into{this, db->db};
    StmtGuard g{s};
    // The sink takes the rows of this statement's steps only: nothing else
    // runs on the thread meanwhile.
    struct Active {
      RowSink* was;
      explicit Active(RowSink* now) : was(activeSink) { activeSink = now; }
      ~Active() { activeSink = was; }
    } active{sink ? &into : nullptr};
    BindKeys(s, 1);
    sqlite3_bind_int(s, static_cast<int>(keyCols.size()) + 2, batch);
    const int asked = batch;
    batch = std::min(batch * 4, 512);
    sqlite3_stmt_status(s, SQLITE_STMTSTATUS_SORT, 1);
    int rc;
    std::size_t stepped = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      ++stepped;
      if (sink) continue;
      Row& row = ahead.push();
      row.keysInVals = Load(s, row.vals, row.rowid, row.keys, row.inexact);
    }
    if (into.error) {
      ahead.clear();
      std::rethrow_exception(into.error);
    }
    if (rc != SQLITE_DONE) db->Fail(rc);
    if (sink && (sqlite3_stmt_status(s, SQLITE_STMTSTATUS_SORT, 1) != 0 || into.rows != stepped)) {
      sinkOff = true;
      batch = asked;
      sqlite3_reset(s);
      return ReadAhead(forward);
    }
    aheadDir = forward ? 1 : -1;
    aheadStamp = db->changes;
    aheadEpoch = db->transEpoch;
    aheadInTrans = db->transLevel > 0;
  }

  // What the row sink's calls fill: the rows read ahead by one statement.
  struct RowSink {
    RsImpl* r;
    sqlite3* db;
    std::size_t rows = 0;
    std::exception_ptr error;  // raised after the statement, never through SQLite
  };
  static thread_local RowSink* activeSink;
  static void SinkRow(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    RowSink* into = activeSink;
    // Not from a walk's steps: a Null and nothing else.
    if (!into || into->error || sqlite3_context_db_handle(ctx) != into->db) return;
    try {
      RsImpl& r = *into->r;
      if (static_cast<std::size_t>(argc) != r.reads.size() + 1)
        Throw(3219);
      Row& row = r.ahead.push();
      row.keysInVals = r.Load(argv, row.vals, row.rowid, row.keys, row.inexact);
      ++into->rows;
    } catch (...) {
      into->error = std::current_exception();
      sqlite3_result_error(ctx, "the row could not be read", -1);
    }
  }

  bool LoadRowid(std::int64_t rowid) {
    sqlite3_stmt* s = db->Prepare(table->rowSql);
    StmtGuard g{s};
    sqlite3_bind_int64(s, 1, rowid);
    if (sqlite3_step(s) != SQLITE_ROW) return false;
    LoadCurrent(s);
    SetRow();
    return true;
  }

  Value KeyValue(int col, const Value& v) {
    if (v.IsNull()) return Value();
    const FieldDef& f = table->def.fields[col];
    if (f.type == FieldType::Text || f.type == FieldType::Memo) return Value::Text(v.ToText(true));
    try {
      return ToStorage(f, v);
    } catch (const JetError&) {
      Throw(err::DataTypeMismatch);
    }
  }

  bool Seek(std::string_view op, const Value* keys, int n) {
    if (!IsTable()) Throw(err::NotSupported);
    if (keyCols.empty()) Throw(err::NoCurrentIndex);
    if (n < 1 || n > static_cast<int>(keyCols.size()) || n > 16)
      throw JetError(3251, OwnText(Own::kSeekKeys));
    Rel rel;
    if (op == "=") rel = Eq;
    else if (op == ">=") rel = Ge;
    else if (op == ">") rel = Gt;
    else if (op == "<=") rel = Le;
    else if (op == "<") rel = Lt;
    else throw JetError(3251, OwnText(Own::kSeekComparison, {op}));
    ResetCursor();
    Value kv[16];
    std::uint64_t key = static_cast<std::uint64_t>(rel) << 24 | static_cast<std::uint64_t>(n) << 16;
    // How many spellings each text key reads (the first eight text keys; the
    // rest are only compared), part of the statement's shape.
    std::vector<int> spellings(n, 0);
    std::vector<TextPrefixRange> bounds;  // each spelled key's ranges, in key order
    int shift = 32;
    for (int i = 0; i < n; ++i) {
      kv[i] = KeyValue(keyCols[i], keys[i]);
      if (kv[i].IsNull()) {
        key |= 1u << i;
        continue;
      }
      const FieldType t = table->def.fields[keyCols[i]].type;
      if (rel != Eq || shift >= 64 || !db->nocaseIndexes || db->odbc || (t != FieldType::Text && t != FieldType::Memo))
        continue;
      auto ranges = TextKeyRanges(kv[i].ToText(true), kKeyLetters);
      if (!(ranges.size() == 1 && ranges[0].hi.empty())) {  // else nothing to narrow by
        spellings[i] = static_cast<int>(ranges.size());
        for (auto& r : ranges) bounds.push_back(std::move(r));
      }
      key |= static_cast<std::uint64_t>(spellings[i]) << shift;
      shift += 4;
    }
    // Every key given and narrowed by its ranges: the rows equal to it sort
    // by their number alone, so the first is the lowest number the index
    // names, read from the index alone (no sort), then the row by its number.
    // Each combination of the keys' ranges is a search of its own (an OR of
    // them SQLite may read by a scan).
    int arms = 1;
    for (int i = 0; i < n; ++i) arms *= std::max(1, spellings[i]);
    const bool byNumber = rel == Eq && !bounds.empty() && n == static_cast<int>(keyCols.size()) && arms <= 8;
    if (byNumber) key |= 1u << 21;
    auto it = stmts.find(key);
    if (it == stmts.end()) {
      std::vector<bool> isNull(n);
      for (int i = 0; i < n; ++i) isNull[i] = kv[i].IsNull();
      bool back = rel == Lt || rel == Le;
      const std::string where = " FROM " + table->qname + " WHERE " + baseWhere + " AND " +
                                Cond(n, false, isNull, rel, 1, spellings);
      std::string sql = "SELECT " + table->selectList + where + " ORDER BY " + (back ? orderDesc : orderAsc) + " LIMIT 1";
      if (byNumber) {
        // The lowest number among the arms', then its row by that number, in
        // one statement: a scalar subquery runs once, before the row is read.
        std::string union_;
        for (int arm = 0; arm < arms; ++arm) {
          union_ += (arm ? " UNION ALL SELECT rowid AS r FROM " : "SELECT rowid AS r FROM ") + table->qname +
                    " WHERE " + baseWhere;
          int rest = arm, bound = n + 1;
          for (int i = 0; i < n; ++i) {
            const std::string col = JetKeyExpr(table->def.fields[keyCols[i]]);
            union_ += " AND " + (isNull[i] ? col + " IS NULL" : col + "=?" + std::to_string(i + 1));
            if (spellings[i] == 0) continue;
            const int k = rest % spellings[i];
            rest /= spellings[i];
            const std::string q = QuoteId(table->def.fields[keyCols[i]].name) + " COLLATE NOCASE";
            union_ += " AND " + q + ">=?" + std::to_string(bound + 2 * k) + " AND " + q + "<?" +
                      std::to_string(bound + 2 * k + 1);
            bound += 2 * spellings[i];
          }
        }
        sql = "SELECT " + table->selectList + " FROM " + table->qname + " WHERE rowid=(SELECT min(r) FROM (" +
              union_ + "))";
      }
      it = stmts.emplace(key, db->Prepare(sql)).first;
    }
    sqlite3_stmt* s = it->second;
    StmtGuard g{s};
    for (int i = 0; i < n; ++i) BindValue(s, i + 1, kv[i]);
    // An empty high bound is an empty blob, which every text sorts before.
    for (std::size_t k = 0; k < bounds.size(); ++k) {
      const int at = n + 1 + 2 * static_cast<int>(k);
      // The bounds outlive the statement's run (the guard resets it first).
      sqlite3_bind_text(s, at, bounds[k].lo.data(), static_cast<int>(bounds[k].lo.size()), SQLITE_STATIC);
      if (bounds[k].hi.empty()) sqlite3_bind_zeroblob(s, at + 1, 0);
      else sqlite3_bind_text(s, at + 1, bounds[k].hi.data(), static_cast<int>(bounds[k].hi.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      LoadCurrent(s);
      SetRow();
      noMatch = false;
    } else {
      if (rc != SQLITE_DONE) db->Fail(rc);
      noMatch = true;
      state = State::NoCurrent;
    }
    return !noMatch;
  }

  // --- SQL recordsets ---------------------------------------------------------

  void RunSql() {
    if (db->odbc) return RunOdbc();
    Translated tr = TranslateJetSql(jetSql, db.get());
    if (!tr.isSelect) Throw(3219);
    std::string q = tr.sql;
    if (db->outside) LoadOutsideRowsFor(*db, q);
    hasRowid = false;
    origin.reset();
    if (tr.singleTable && type == dbOpenDynaset && !db->outside && !db->readOnly) {
      origin = db->FindTable(tr.table);
      if (origin) {
        q.insert(tr.selectListPos, " " + origin->qname + ".rowid AS __jet_rowid,");
        hasRowid = true;
      }
    }
    if (!filter.empty() || !sort.empty()) {
      q = "SELECT * FROM (" + q + ")";
      if (!filter.empty()) q += " WHERE " + TranslateExpression(filter, db.get());
      if (!sort.empty()) q += " ORDER BY " + TranslateExpression(sort, db.get());
    }
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db->db, q.c_str(), -1, &s, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      db->Fail(rc, jetSql);
    }
    if (live) { sqlite3_finalize(live); live = nullptr; }
    struct Fin { sqlite3_stmt* s; ~Fin() { sqlite3_finalize(s); } } fin{s};
    int np = sqlite3_bind_parameter_count(s);
    if (np > static_cast<int>(params.size())) Throw(err::TooFewParameters, std::to_string(np - params.size()));
    for (int i = 0; i < np; ++i) BindValue(s, i + 1, params[i]);
    int first = hasRowid ? 1 : 0;
    int nc = sqlite3_column_count(s) - first;
    names.clear(); types.clear(); sizes.clear(); defs.clear(); byName.clear(); originCol.clear();
    std::vector<bool> typed(nc, false);
    for (int i = 0; i < nc; ++i) {
      names.push_back(sqlite3_column_name(s, i + first));
      byName.emplace(FoldName(names.back()), i);
      const char* tn = sqlite3_column_table_name(s, i + first);
      const char* cn = sqlite3_column_origin_name(s, i + first);
      const FieldDef* fd = nullptr;
      int oc = -1;
      if (tn && cn) {
        if (auto t = db->FindTable(tn)) {
          int c = t->Find(cn);
          if (c >= 0) {
            fd = &t->def.fields[c];
            if (origin && t == origin) oc = c;
          }
          if (!origin || t != origin) tablesKept.push_back(t);
        }
      }
      defs.push_back(fd);
      originCol.push_back(oc);
      types.push_back(fd ? fd->type : FieldType::Text);
      sizes.push_back(fd ? fd->EffectiveSize() : 0);
      typed[i] = fd != nullptr;
    }
    rows.clear();
    firstCol = first;
    typedCols = typed;
    streamed = 0;
    // Forward-only: the rows are read as the caller moves, one at a time.
    streaming = type == dbOpenForwardOnly;
    if (streaming) {
      live = s;
      fin.s = nullptr;
      updatable = false;
      cur.assign(nc, Value());
      pos = 0;
      StepLive();
      return;
    }
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      rows.emplace_back();
      ReadRow(s, rows.back());
    }
    if (rc != SQLITE_DONE) db->Fail(rc, jetSql);
    updatable = hasRowid;
    if (updatable) {
      bool any = false;
      for (int c : originCol) any |= c >= 0;
      updatable = any;
    }
    cur.assign(nc, Value());
    pos = -1;
    MoveSql(0, true);
  }
  std::vector<std::shared_ptr<TableInfo>> tablesKept;
  // Forward-only recordsets over SQL: the statement steps as the caller moves.
  sqlite3_stmt* live = nullptr;
  bool streaming = false;
  long streamed = 0;
  int firstCol = 0;
  std::vector<bool> typedCols;
  ~RsImpl() { if (live) sqlite3_finalize(live); }

  void ReadRow(sqlite3_stmt* s, Row& r) {
    int nc = static_cast<int>(names.size());
    r.rowid = hasRowid ? sqlite3_column_int64(s, 0) : static_cast<std::int64_t>(rows.size()) - 1;
    r.vals.resize(nc);
    for (int i = 0; i < nc; ++i) {
      if (!typedCols[i] && sqlite3_column_type(s, i + firstCol) != SQLITE_NULL) {
        types[i] = TypeOfColumn(s, i + firstCol);
        typedCols[i] = true;
      }
      // A computed column is as wide as its values; a table field keeps its
      // type and its range check.
      // A computed date (a function's result marked as one) reads as a Date.
      r.vals[i] = defs[i] || types[i] == FieldType::Date
                      ? ColumnValue(s, i + firstCol, types[i])
                      : ColumnValue(s, i + firstCol, FieldType::Text);
      if (!defs[i] && types[i] == FieldType::Long && r.vals[i].Type() == VarType::R8) types[i] = FieldType::Double;
    }
  }

  // ODBC: the statement passes as written (the server's SQL); a filter and
  // a sort wrap it.
  std::unique_ptr<platform::odbc::Cursor> odbcLive;
  void RunOdbc() {
    std::string q = jetSql;
    if (!filter.empty() || !sort.empty()) {
      q = "SELECT * FROM (" + q + ") nuv_rs";
      if (!filter.empty()) q += " WHERE " + filter;
      if (!sort.empty()) q += " ORDER BY " + sort;
    }
    auto c = std::make_unique<platform::odbc::Cursor>();
    platform::odbc::Error e;
    if (!db->odbc->Execute(q, params, *c, e)) OdbcFacade::Raise(e);
    AdoptCursor(std::move(c));
  }
  void AdoptCursor(std::unique_ptr<platform::odbc::Cursor> c) {
    names.clear(); types.clear(); sizes.clear(); defs.clear(); byName.clear(); originCol.clear();
    for (const auto& col : c->Columns()) {
      byName.emplace(FoldName(col.name), static_cast<int>(names.size()));
      names.push_back(col.name);
      types.push_back(FieldTypeOfKind(col.type, col.size));
      sizes.push_back(static_cast<int>(std::min<long>(col.size, 1L << 30)));
      defs.push_back(nullptr);
      originCol.push_back(-1);
    }
    int nc = static_cast<int>(names.size());
    typedCols.assign(nc, true);
    firstCol = 0;
    hasRowid = false;
    updatable = false;
    origin.reset();
    rows.clear();
    streamed = 0;
    cur.assign(nc, Value());
    streaming = type == dbOpenForwardOnly;
    if (streaming) {
      odbcLive = std::move(c);
      pos = 0;
      StepLive();
      return;
    }
    // Client cursors (dynaset, snapshot): every row now.
    platform::odbc::Error e;
    std::vector<Value> vals;
    while (c->Next(vals, e)) {
      rows.emplace_back();
      rows.back().rowid = static_cast<std::int64_t>(rows.size()) - 1;
      rows.back().vals = vals;
    }
    if (e.number != 0 || !e.description.empty()) OdbcFacade::Raise(e);
    pos = -1;
    MoveSql(0, true);
  }
  static FieldType FieldTypeOfKind(VarType k, long size) {
    switch (k) {
      case VarType::Bool: return FieldType::Boolean;
      case VarType::UI1: return FieldType::Byte;
      case VarType::I2: return FieldType::Integer;
      case VarType::I4: return FieldType::Long;
      case VarType::R4: return FieldType::Single;
      case VarType::R8: return FieldType::Double;
      case VarType::Currency: return FieldType::Currency;
      case VarType::Decimal: return FieldType::Decimal;
      case VarType::Date: return FieldType::Date;
      case VarType::Bytes: return FieldType::LongBinary;
      default: return size > 0 && size <= 255 ? FieldType::Text : FieldType::Memo;
    }
  }

  void StepLive() {
    mode = EditMode::None;
    if (odbcLive) {
      platform::odbc::Error e;
      if (rows.empty()) rows.emplace_back();
      if (odbcLive->Next(rows[0].vals, e)) {
        rows[0].rowid = streamed++;
        pos = 0;
        SetRow();
        return;
      }
      rows.clear();
      pos = 0;
      state = State::Eof;
      odbcLive.reset();
      if (e.number != 0 || !e.description.empty()) OdbcFacade::Raise(e);
      return;
    }
    int rc = sqlite3_step(live);
    if (rc == SQLITE_ROW) {
      if (rows.empty()) rows.emplace_back();
      ReadRow(live, rows[0]);
      rows[0].rowid = streamed++;
      pos = 0;
      SetRow();
      return;
    }
    rows.clear();
    pos = 0;
    state = State::Eof;
    // Done: the statement lets go of the file at once.
    sqlite3_reset(live);
    if (rc != SQLITE_DONE) db->Fail(rc, jetSql);
  }

  // Moves to the first (from=0, forward) or last live row from a position.
  void MoveSql(long from, bool forward) {
    mode = EditMode::None;
    long n = static_cast<long>(rows.size());
    long p = from;
    while (p >= 0 && p < n && rows[p].deleted) p += forward ? 1 : -1;
    if (p < 0) { pos = -1; state = State::Bof; return; }
    if (p >= n) { pos = n; state = State::Eof; return; }
    pos = p;
    SetRow();
  }

  const std::vector<Value>& Current() const {
    if (IsTable()) return cur;
    return rows[pos].vals;
  }
};

// ---------------------------------------------------------------------------

thread_local RsImpl::RowSink* RsImpl::activeSink = nullptr;

void RegisterRowSink(sqlite3* db) {
  sqlite3_create_function(db, "nuv_jet_row", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                          &RsImpl::SinkRow, nullptr, nullptr);
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&& o) noexcept : m(std::move(o.m)), v_(o.v_) { o.v_ = nullptr; }
Recordset& Recordset::operator=(Recordset&& o) noexcept {
  if (this != &o) {
    m = std::move(o.m);
    v_ = o.v_;
    o.v_ = nullptr;
  }
  return *this;
}
Recordset::Recordset(std::unique_ptr<RsImpl> impl) : m(std::move(impl)) {
  if (!m || !m->db) return;
  m->view.closed = &m->db->closed;
  m->SyncView();
  v_ = &m->view;
}

static RsImpl& R(const std::unique_ptr<RsImpl>& m) {
  if (!m) Throw(err::ObjectClosed);
  m->CheckOpenRs();
  return *m;
}

namespace {
// For the calls that move, edit or requery: the inline view is set again
// from the state on the way out, whether the call returns or throws.
struct Changing {
  RsImpl& r;
  explicit Changing(const std::unique_ptr<RsImpl>& m) : r(R(m)) {}
  ~Changing() { r.SyncView(); }
  Changing(const Changing&) = delete;
  Changing& operator=(const Changing&) = delete;
};
}  // namespace

bool Recordset::IsOpen() const { return m && m->db && !m->db->closed; }
void Recordset::Close() {
  m.reset();
  v_ = nullptr;
}
int Recordset::Type() const { return R(m).type; }
bool Recordset::Updatable() const { return R(m).updatable; }
const std::string& Recordset::Name() const { return R(m).name; }

void Recordset::SetIndex(std::string_view name) {
  Changing c(m);
  RsImpl& r = c.r;
  if (!r.IsTable()) Throw(err::NotSupported);
  r.ChooseIndex(name);
  r.FetchEnd(false);
  if (r.state != State::Row) r.state = State::Eof;
}

const std::string& Recordset::Index() const { return R(m).indexName; }

bool Recordset::Seek(std::string_view op, const Value* keys, int count) {
  Changing c(m);
  return c.r.Seek(op, keys, count);
}
bool Recordset::NoMatch() const { return R(m).noMatch; }

void Recordset::MoveFirst() {
  Changing c(m);
  RsImpl& r = c.r;
  if (r.IsTable()) {
    if (!r.FetchEnd(false)) r.state = State::Eof;
  } else if (r.streaming) {
    if (r.streamed > 1 || r.state == State::Eof) r.RunSql();  // back to the start: read again
  } else {
    r.MoveSql(0, true);
    if (r.state == State::Eof && r.rows.empty()) r.state = State::Eof;
  }
}

void Recordset::MoveLast() {
  Changing c(m);
  RsImpl& r = c.r;
  if (r.IsTable()) {
    if (!r.FetchEnd(true)) r.state = State::Eof;
  } else if (r.streaming) {
    // The last row: read up to it, keeping one row at a time.
    std::vector<Row> last;
    while (r.state == State::Row) {
      last.assign(r.rows.begin(), r.rows.end());
      r.StepLive();
    }
    if (!last.empty()) {
      r.rows = std::move(last);
      r.pos = 0;
      r.SetRow();
    }
  } else {
    r.MoveSql(static_cast<long>(r.rows.size()) - 1, false);
    if (r.state == State::Bof) r.state = State::Eof;
  }
}

void Recordset::MoveNext() {
  if (m && m->db && !m->db->closed && m->StepAhead(true)) return;
  Changing c(m);
  RsImpl& r = c.r;
  if (r.state == State::Eof || r.state == State::NoCurrent) Throw(err::NoCurrentRecord);
  r.mode = EditMode::None;
  if (r.IsTable()) {
    if (r.state == State::Bof) { if (!r.FetchEnd(false)) r.state = State::Eof; return; }
    r.Step(true);
  } else if (r.streaming) {
    r.StepLive();
  } else {
    r.MoveSql(r.pos + 1, true);
  }
}

void Recordset::MovePrevious() {
  if (m && m->db && !m->db->closed && m->StepAhead(false)) return;
  Changing c(m);
  RsImpl& r = c.r;
  if (r.type == dbOpenForwardOnly) Throw(err::NotSupported);
  if (r.state == State::Bof || r.state == State::NoCurrent) Throw(err::NoCurrentRecord);
  r.mode = EditMode::None;
  if (r.IsTable()) {
    if (r.state == State::Eof) { if (!r.FetchEnd(true)) r.state = State::Bof; return; }
    r.Step(false);
  } else {
    r.MoveSql(r.pos - 1, false);
  }
}

bool Recordset::IsBOF() const {
  const RsImpl& r = R(m);
  if (r.state == State::Bof) return true;
  if (r.IsTable()) return r.bothEnds;
  if (r.streaming) return r.streamed == 0;
  bool any = false;
  for (auto& row : r.rows) any |= !row.deleted;
  return !any;
}

bool Recordset::EofChecked() const {
  const RsImpl& r = R(m);
  if (r.state == State::Eof) return true;
  if (r.IsTable()) return r.bothEnds;
  if (r.streaming) return false;
  if (r.state == State::Bof) {
    for (auto& row : r.rows) if (!row.deleted) return false;
    return true;
  }
  return false;
}

long Recordset::RecordCount() {
  Changing c(m);
  RsImpl& r = c.r;
  if (r.IsTable()) {
    sqlite3_stmt* s = r.db->Prepare("SELECT count(*) FROM " + r.table->qname);
    StmtGuard g{s};
    if (sqlite3_step(s) != SQLITE_ROW) r.db->Fail(SQLITE_ERROR);
    return static_cast<long>(sqlite3_column_int64(s, 0));
  }
  if (r.streaming) return r.streamed;  // as Jet: the rows read so far
  long n = 0;
  for (auto& row : r.rows) n += !row.deleted;
  return n;
}

Bookmark Recordset::GetBookmark() const {
  const RsImpl& r = R(m);
  if (r.state != State::Row || r.deleted) Throw(err::NoCurrentRecord);
  return r.IsTable() ? r.curRowid : r.pos;
}

void Recordset::SetBookmark(Bookmark b) {
  Changing c(m);
  RsImpl& r = c.r;
  r.ResetCursor();
  if (r.IsTable()) {
    if (!r.LoadRowid(b)) Throw(err::RecordDeleted);
  } else {
    if (b < 0 || b >= static_cast<Bookmark>(r.rows.size()) || r.rows[b].deleted) Throw(err::RecordDeleted);
    r.pos = static_cast<long>(b);
    r.SetRow();
  }
}

Bookmark Recordset::LastModified() const {
  const RsImpl& r = R(m);
  if (r.lastModified < 0) Throw(err::NoCurrentRecord);
  return r.lastModified;
}

void Recordset::AddNew() {
  Changing c(m);
  RsImpl& r = c.r;
  r.db->CheckWritable();
  if (!r.IsTable() && !r.updatable) Throw(err::ReadOnly);
  r.pendingAuto = 0;
  if (r.IsTable()) {
    // In place: a Null keeps its storage for the next value.
    const std::vector<Value>& defaults = r.table->defaults;
    if (r.buf.size() != defaults.size())
      r.buf = defaults;
    else
      for (std::size_t i = 0; i < defaults.size(); ++i)
        if (defaults[i].IsNull())
          r.buf[i].SetRawNull();
        else
          r.buf[i] = defaults[i];
    if (r.table->defaultNow)
      for (std::size_t i = 0; i < r.buf.size(); ++i)
        if (r.table->def.fields[i].defaultValue == "Now()") r.buf[i] = Value::Date(Now());
    if (r.table->autoCol >= 0) {
      r.pendingAuto = r.db->NextAuto(*r.table);
      r.buf[r.table->autoCol] = Value::Long(static_cast<std::int32_t>(r.pendingAuto));
    }
  } else {
    r.buf.assign(r.names.size(), Value());
    for (std::size_t i = 0; i < r.names.size(); ++i)
      if (r.originCol[i] >= 0) r.buf[i] = r.origin->defaults[r.originCol[i]];
    if (r.origin->autoCol >= 0) {
      r.pendingAuto = r.db->NextAuto(*r.origin);
      for (std::size_t i = 0; i < r.names.size(); ++i)
        if (r.originCol[i] == r.origin->autoCol) r.buf[i] = Value::Long(static_cast<std::int32_t>(r.pendingAuto));
    }
  }
  r.dirty.assign(r.buf.size(), false);
  r.mode = EditMode::AddNew;
}

void Recordset::Edit() {
  Changing c(m);
  RsImpl& r = c.r;
  r.db->CheckWritable();
  if (!r.IsTable() && !r.updatable) Throw(err::ReadOnly);
  if (r.state != State::Row) Throw(err::NoCurrentRecord);
  if (r.deleted) Throw(err::RecordDeleted);
  r.buf = r.Current();
  r.dirty.assign(r.buf.size(), false);
  r.mode = EditMode::Edit;
}

void Recordset::CancelUpdate() {
  Changing c(m);
  RsImpl& r = c.r;
  if (r.mode == EditMode::None) Throw(err::UpdateWithoutAddNew);
  r.mode = EditMode::None;
}

EditMode Recordset::GetEditMode() const { return R(m).mode; }

// A new row outside a transaction: its counter number, proposed at AddNew,
// is checked under the write lock and stored in the same commit as the row.
struct OwnCommit {
  DbImpl& d;
  bool active = false;
  OwnCommit(DbImpl& db, bool needed) : d(db) {
    if (!needed || d.transLevel != 0) return;
    d.Exec("BEGIN IMMEDIATE");
    ++d.transLevel;
    active = true;
  }
  void Commit() {
    if (!active) return;
    --d.transLevel;
    active = false;
    d.Exec("COMMIT");
  }
  ~OwnCommit() {
    if (!active) return;
    --d.transLevel;
    if (!sqlite3_get_autocommit(d.db)) sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
};

namespace {

// A new row of a table-type recordset whose values SetField converted
// (type, range and size, as the table's CHECK constraints require) runs
// an INSERT compiled without those constraints, which saves SQLite their
// expressions on every row; NOT NULL and the indexes still apply. A row
// with a value that did not come through SetField and does not pass the
// same rules (a default of the schema) takes the checked INSERT, whose
// constraint then reports it.
sqlite3_stmt* InsertFor(DbImpl& d, TableInfo& t, const RsImpl& r) {
  for (std::size_t i = 0; i < r.buf.size(); ++i) {
    const Value& v = r.buf[i];
    if (v.IsNull()) continue;
    const FieldDef& f = t.def.fields[i];
    if ((f.type == FieldType::Text || f.type == FieldType::Memo) && !f.allowZeroLength &&
        v.Type() == VarType::Text && v.RawText().empty())
      Throw(err::ZeroLength, f.name);
    if (!r.dirty[i]) {
      try {
        if (!(ToStorage(f, v) == v)) return d.Prepare(t.insertSql);
      } catch (const JetError&) {
        return d.Prepare(t.insertSql);
      }
    }
  }
  if (t.uncheckedInsert) return t.uncheckedInsert;
  const std::string key = "/* values checked by SetField */ " + t.insertSql;
  if (auto it = d.cache.find(key); it != d.cache.end()) return t.uncheckedInsert = it->second;
  // Compiled and never run, the pragma sets the flag for what is compiled
  // meanwhile and expires no statement.
  auto flag = [&](bool on) {
    sqlite3_stmt* p = nullptr;
    sqlite3_prepare_v2(d.db, on ? "PRAGMA ignore_check_constraints=1" : "PRAGMA ignore_check_constraints=0", -1,
                       &p, nullptr);
    sqlite3_finalize(p);
  };
  auto ignoring = [&] {
    sqlite3_stmt* probe = nullptr;
    const bool on = sqlite3_prepare_v2(d.db, "PRAGMA ignore_check_constraints", -1, &probe, nullptr) == SQLITE_OK &&
                    sqlite3_step(probe) == SQLITE_ROW && sqlite3_column_int(probe, 0) != 0;
    sqlite3_finalize(probe);
    return on;
  };
  if (ignoring()) return d.Prepare(t.insertSql);
  flag(true);
  sqlite3_stmt* s = nullptr;
  const int rc = sqlite3_prepare_v3(d.db, t.insertSql.c_str(), static_cast<int>(t.insertSql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  flag(false);
  // Never leave the connection without its rules.
  if (ignoring()) sqlite3_exec(d.db, "PRAGMA ignore_check_constraints=0", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    return d.Prepare(t.insertSql);
  }
  d.cache.emplace(key, s);
  return t.uncheckedInsert = s;
}

}  // namespace

void Recordset::Update() {
  Changing c(m);
  RsImpl& r = c.r;
  if (r.mode == EditMode::None) Throw(err::UpdateWithoutAddNew);
  DbImpl& d = *r.db;
  d.CheckWritable();
  TableInfo& target = r.IsTable() ? *r.table : *r.origin;
  const bool numbered = r.mode == EditMode::AddNew && target.autoCol >= 0 && r.pendingAuto > 0;
  OwnCommit own(d, numbered);
  // The number shown since AddNew, unless the caller set another.
  auto confirm = [&](Value& v) {
    if (!own.active || v.IsNull() || v.RawInt() != r.pendingAuto) return;
    std::int64_t n = d.ConfirmAuto(target, r.pendingAuto);
    if (n != r.pendingAuto) v = Value::Long(static_cast<std::int32_t>(n));
  };
  if (r.IsTable()) {
    TableInfo& t = *r.table;
    if (numbered) confirm(r.buf[t.autoCol]);
    // An edited row already holding every value is not written again: no
    // trigger, index or page is touched for it.
    const bool edit = r.mode == EditMode::Edit;
    if (edit && r.EditHoldsStoredRow()) {
      r.lastModified = r.curRowid;
      r.mode = EditMode::None;
      return;
    }
    sqlite3_stmt* s = !edit ? InsertFor(d, t, r) : d.Prepare(t.updateChangedSql.empty() ? t.updateSql : t.updateChangedSql);
    StmtGuard g{s};
    int n = static_cast<int>(r.buf.size());
    for (int i = 0; i < n; ++i) BindValue(s, i + 1, r.buf[i]);
    if (edit) sqlite3_bind_int64(s, n + 1, r.curRowid);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
      ++d.changes;
      d.Fail(rc);
    }
    const bool written = !edit || sqlite3_changes(d.db) != 0;
    if (written) ++d.changes;
    if (!edit) {
      r.lastModified = sqlite3_last_insert_rowid(d.db);
      if (t.autoCol >= 0 && !r.buf[t.autoCol].IsNull()) d.NoteAuto(t, r.buf[t.autoCol].RawInt());
    } else {
      r.lastModified = r.curRowid;
      r.mode = EditMode::None;
      // The row as stored now (triggers may have changed it); unchanged, it
      // is the row read.
      if (written) r.LoadRowid(r.curRowid);
    }
    own.Commit();
    r.mode = EditMode::None;
    return;
  }
  // Dynaset over one table.
  TableInfo& t = *r.origin;
  std::string cols, marks, sets;
  std::vector<const Value*> vals;
  bool autoIncluded = false;
  for (std::size_t i = 0; i < r.buf.size(); ++i) {
    int oc = r.originCol[i];
    if (oc < 0) continue;
    if (r.mode == EditMode::Edit && !r.dirty[i]) continue;
    std::string q = QuoteId(t.def.fields[oc].name);
    cols += (cols.empty() ? "" : ",") + q;
    marks += marks.empty() ? "?" : ",?";
    sets += (sets.empty() ? "" : ",") + q + "=?";
    vals.push_back(&r.buf[i]);
    if (oc == t.autoCol) autoIncluded = true;
  }
  Value autoValue = Value::Long(static_cast<std::int32_t>(r.pendingAuto));
  if (numbered) {
    bool shown = false;
    for (std::size_t i = 0; i < r.buf.size(); ++i)
      if (r.originCol[i] == t.autoCol) {
        confirm(r.buf[i]);
        autoValue = r.buf[i];
        shown = true;
      }
    if (!shown) confirm(autoValue);
  }
  if (r.mode == EditMode::AddNew && t.autoCol >= 0 && !autoIncluded) {
    cols += (cols.empty() ? "" : ",") + QuoteId(t.def.fields[t.autoCol].name);
    marks += marks.empty() ? "?" : ",?";
    vals.push_back(&autoValue);
  }
  if (r.mode == EditMode::Edit && vals.empty()) {
    r.mode = EditMode::None;
    return;
  }
  std::string sql = r.mode == EditMode::AddNew
                        ? (cols.empty() ? "INSERT INTO " + t.qname + " DEFAULT VALUES"
                                        : "INSERT INTO " + t.qname + "(" + cols + ") VALUES(" + marks + ")")
                        : "UPDATE " + t.qname + " SET " + sets + " WHERE rowid=?";
  sqlite3_stmt* s = d.Prepare(sql);
  StmtGuard g{s};
  int k = 1;
  for (auto* v : vals) BindValue(s, k++, *v);
  if (r.mode == EditMode::Edit) sqlite3_bind_int64(s, k, r.rows[r.pos].rowid);
  int rc = sqlite3_step(s);
  ++d.changes;
  if (rc != SQLITE_DONE) d.Fail(rc);
  if (r.mode == EditMode::AddNew) {
    Row row;
    row.rowid = sqlite3_last_insert_rowid(d.db);
    row.vals = r.buf;
    r.rows.push_back(std::move(row));
    r.lastModified = static_cast<Bookmark>(r.rows.size()) - 1;
  } else {
    r.rows[r.pos].vals = r.buf;
    r.lastModified = r.pos;
  }
  own.Commit();
  r.mode = EditMode::None;
}

void Recordset::Delete() {
  Changing c(m);
  RsImpl& r = c.r;
  r.db->CheckWritable();
  if (!r.IsTable() && !r.updatable) Throw(err::ReadOnly);
  if (r.state != State::Row) Throw(err::NoCurrentRecord);
  if (r.deleted) Throw(err::RecordDeleted);
  r.mode = EditMode::None;
  TableInfo& t = r.IsTable() ? *r.table : *r.origin;
  sqlite3_stmt* s = r.db->Prepare("DELETE FROM " + t.qname + " WHERE rowid=?");
  StmtGuard g{s};
  sqlite3_bind_int64(s, 1, r.IsTable() ? r.curRowid : r.rows[r.pos].rowid);
  int rc = sqlite3_step(s);
  ++r.db->changes;
  if (rc != SQLITE_DONE) r.db->Fail(rc);
  if (t.autoCol >= 0) r.db->KeepAutoMark(t);  // a deleted number is not given again
  if (r.IsTable()) r.deleted = true;
  else r.rows[r.pos].deleted = true, r.deleted = true;
}

int Recordset::FieldCount() const { return static_cast<int>(R(m).names.size()); }

static void CheckIndex(const RsImpl& r, int i) {
  if (i < 0 || i >= static_cast<int>(r.names.size())) Throw(err::ItemNotFound);
}

const std::string& Recordset::FieldName(int i) const {
  const RsImpl& r = R(m);
  CheckIndex(r, i);
  return r.names[i];
}
FieldType Recordset::FieldTypeAt(int i) const {
  const RsImpl& r = R(m);
  CheckIndex(r, i);
  return r.types[i];
}
int Recordset::FieldSize(int i) const {
  const RsImpl& r = R(m);
  CheckIndex(r, i);
  return r.sizes[i];
}

int Recordset::FieldIndex(std::string_view name) const {
  const RsImpl& r = R(m);
  auto it = r.byName.find(FoldName(name));
  return it == r.byName.end() ? -1 : it->second;
}

const Value& Recordset::FieldChecked(int i) const {
  const RsImpl& r = R(m);
  CheckIndex(r, i);
  if (r.mode != EditMode::None) return r.buf[i];
  if (r.state != State::Row) Throw(err::NoCurrentRecord);
  if (r.deleted) Throw(err::RecordDeleted);
  return r.Current()[i];
}

const Value& Recordset::GetField(std::string_view name) const {
  int i = FieldIndex(name);
  if (i < 0) Throw(err::ItemNotFound);
  return GetField(i);
}

void Recordset::SetField(int i, Value v) {
  // In place: the view's fields stay where they are.
  RsImpl& r = R(m);
  CheckIndex(r, i);
  if (r.mode == EditMode::None) Throw(err::UpdateWithoutAddNew);
  const FieldDef* f = r.defs[i];
  if (!r.IsTable() && r.originCol[i] < 0) Throw(err::ReadOnly);
  // The usual matches are stored as they come (ToStorage gives them back unchanged).
  const VarType t = v.Type();
  const bool asIs = !f || (f->type == FieldType::Long && t == VarType::I4) ||
                    (f->type == FieldType::Integer && t == VarType::I2) ||
                    (f->type == FieldType::Double && t == VarType::R8) ||
                    (f->type == FieldType::Memo && t == VarType::Text) ||
                    (f->type == FieldType::Text && t == VarType::Text &&
                     CharCount(v.RawText()) <= static_cast<std::size_t>(f->EffectiveSize()));
  if (asIs)
    r.buf[i] = std::move(v);
  else
    r.buf[i] = ToStorage(*f, v);
  r.dirty[i] = true;
}

void Recordset::SetField(std::string_view name, Value v) {
  int i = FieldIndex(name);
  if (i < 0) Throw(err::ItemNotFound);
  SetField(i, std::move(v));
}

void Recordset::SetFilter(std::string_view filter) {
  Changing c(m);
  RsImpl& r = c.r;
  if (r.IsTable()) Throw(err::NotSupported);
  r.filter = filter;
  r.RunSql();
}

void Recordset::SetSort(std::string_view sort) {
  Changing c(m);
  RsImpl& r = c.r;
  if (r.IsTable()) Throw(err::NotSupported);
  r.sort = sort;
  r.RunSql();
}

void Recordset::Requery() {
  Changing c(m);
  RsImpl& r = c.r;
  if (r.IsTable()) {
    if (!r.FetchEnd(false)) r.state = State::Eof;
  } else {
    r.RunSql();
  }
}

// ---------------------------------------------------------------------------

static std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == ';' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

Recordset Database::OpenRecordset(std::string_view nameOrSql, int type, const std::vector<Value>& params) {
  if (!m) Throw(err::ObjectClosed);
  if (m->odbc && !m->closed) return OdbcFacade::OpenRecordset(m, nameOrSql, type, params);
  m->CheckOpen();
  auto r = std::make_unique<RsImpl>();
  r->db = m;
  r->name = std::string(nameOrSql);
  std::string text = Trim(nameOrSql);
  std::string tableName = text;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']' && text.find(']') == text.size() - 1)
    tableName = text.substr(1, text.size() - 2);
  std::shared_ptr<TableInfo> t;
  bool looksSql = false;
  {
    std::string first = FoldName(text.substr(0, 7));
    looksSql = first.rfind("select", 0) == 0 || first.rfind("(", 0) == 0 || first.rfind("transfo", 0) == 0;
  }
  if (!looksSql) {
    t = m->FindTable(tableName);
    if (!t) {
      // A saved query opens as a dynaset over it (31.130 EstTableExistante).
      for (auto& [n, sql] : m->querySql)
        if (SameName(n, tableName)) {
          if (type == dbOpenTable) Throw(3219);
          text = "SELECT * FROM [" + n + "]";
          looksSql = true;
        }
      if (!looksSql) Throw(err::InputTableNotFound, tableName);
    }
  }
  if (t && m->outside) LoadOutsideRows(*m, {t->def.name});
  if (type == 0) type = t ? dbOpenTable : dbOpenDynaset;
  r->type = type;
  if (type == dbOpenTable) {
    if (!t) Throw(3219);
    r->table = t;
    r->updatable = !m->readOnly && !m->outside;
    r->SetColumnsFromTable();
    r->ChooseIndex("");
    if (!r->FetchEnd(false)) r->state = State::Eof;
    return Recordset(std::move(r));
  }
  r->jetSql = t ? "SELECT * FROM " + QuoteId(t->def.name) : text;
  if (t) r->jetSql = "SELECT * FROM [" + t->def.name + "]";
  r->params = params;
  r->RunSql();
  return Recordset(std::move(r));
}

}  // namespace platform::jet

namespace platform::jet {

Recordset OdbcFacade::ExecuteConnection(const std::shared_ptr<DbImpl>& d, std::string_view sql, long* affected,
                                        const std::vector<Value>& params) {
  auto c = std::make_unique<platform::odbc::Cursor>();
  platform::odbc::Error e;
  if (!d->odbc->Execute(sql, params, *c, e)) Raise(e);
  if (!c->IsOpen()) {
    if (affected) *affected = c->Affected();
    return Recordset();
  }
  auto r = std::make_unique<RsImpl>();
  r->db = d;
  r->name = std::string(sql);
  r->jetSql = r->name;
  r->params = params;
  r->type = dbOpenForwardOnly;
  r->AdoptCursor(std::move(c));
  return Recordset(std::move(r));
}

Recordset OdbcFacade::OpenRecordset(const std::shared_ptr<DbImpl>& d, std::string_view nameOrSql, int type,
                                    const std::vector<Value>& params) {
  std::string text = Trim(nameOrSql);
  std::string first = FoldName(text.substr(0, 7));
  bool looksSql = first.rfind("select", 0) == 0 || first.rfind("(", 0) == 0 || first.rfind("with ", 0) == 0 ||
                  first.rfind("exec", 0) == 0;
  if (!looksSql) {
    std::string name = text;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    text = "SELECT * FROM " + platform::odbc::QuoteName(name);
  }
  auto r = std::make_unique<RsImpl>();
  r->db = d;
  r->name = std::string(nameOrSql);
  r->jetSql = text;
  r->params = params;
  // No table-type cursor over ODBC: a table opens as a client cursor.
  r->type = type == dbOpenForwardOnly ? dbOpenForwardOnly : type == dbOpenSnapshot ? dbOpenSnapshot : dbOpenDynaset;
  r->RunOdbc();
  return Recordset(std::move(r));
}

}  // namespace platform::jet
