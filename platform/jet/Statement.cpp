/*
 * Compiles one SQL text on a database's connection, binds its parameters, steps through its rows
 * and reads their columns. The constructor notes whether the statement writes, and Step uses that
 * to pick its check and to count changes. A run goes in this order: bind, Step until it returns
 * false, Reset. Reset also drops the converted values that BindField keeps alive for SQLite. The
 * static methods that take a Database go through Need, so a closed one throws before its tables
 * are looked up.
 */
#include "platform/jet/Statement.h"

#include "platform/jet/Internal.h"

#include <utility>

namespace platform::jet {

namespace {

DbImpl& Need(Database& db) {
  DbImpl* d = db.Impl();
  if (!d) Throw(err::ObjectClosed);
  d->CheckOpen();
  return *d;
}

}  // namespace

namespace {

bool IgnoringChecks(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  bool on = sqlite3_prepare_v2(db, "PRAGMA ignore_check_constraints", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) != 0;
  sqlite3_finalize(s);
  return on;
}

// SQLite sets the flag while compiling the pragma and expires every prepared
// statement when the pragma runs; compiled and never run, it changes the flag
// for the statements compiled meanwhile and expires none of them.
void SetIgnoreChecksForCompiling(sqlite3* db, bool on) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, on ? "PRAGMA ignore_check_constraints=1" : "PRAGMA ignore_check_constraints=0",
                     -1, &s, nullptr);
  sqlite3_finalize(s);
}

}  // namespace

Statement::Statement(Database& db, std::string_view sql, Rules rules) : d_(&Need(db)) {
  // When checks are already ignored on this connection the flag is left alone, so the restore
  // below cannot switch off a setting made elsewhere.
  const bool trusted = rules == Rules::checkedByBindField && !IgnoringChecks(d_->db);
  if (trusted) SetIgnoreChecksForCompiling(d_->db, true);
  int rc = sqlite3_prepare_v3(d_->db, sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
  if (trusted) {
    // The flag goes back before rc is looked at, so SQL that fails to prepare also leaves the
    // checks on.
    SetIgnoreChecksForCompiling(d_->db, false);
    // Never leave the connection without its rules, whatever SQLite does.
    if (IgnoringChecks(d_->db))
      sqlite3_exec(d_->db, "PRAGMA ignore_check_constraints=0", nullptr, nullptr, nullptr);
  }
  // The destructor does not run for a constructor that throws, so the handle is released here,
  // before Fail.
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s_);
    s_ = nullptr;
    d_->Fail(rc, sql);
  }
  writes_ = !sqlite3_stmt_readonly(s_);
}

Statement::~Statement() {
  if (s_) sqlite3_finalize(s_);
}

Statement::Statement(Statement&& o) noexcept
    : d_(std::exchange(o.d_, nullptr)), s_(std::exchange(o.s_, nullptr)), writes_(o.writes_) {}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    if (s_) sqlite3_finalize(s_);
    d_ = std::exchange(o.d_, nullptr);
    s_ = std::exchange(o.s_, nullptr);
    writes_ = o.writes_;
  }
  return *this;
}

void Statement::Bind(int i, const Value& v) { BindValue(s_, i, v); }
void Statement::BindLong(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
void Statement::BindDouble(int i, double v) { sqlite3_bind_double(s_, i, v); }
void Statement::BindText(int i, std::string_view v) {
  // The length is passed explicitly, so the view needs no terminating zero.
  sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}
void Statement::BindNull(int i) { sqlite3_bind_null(s_, i); }

// The zero-length rule is tested before anything is bound, and only for Text and Memo fields. Null
// is not an empty text and passes it.
void Statement::BindField(int i, const FieldDef& f, const Value& v) {
  if ((f.type == FieldType::Text || f.type == FieldType::Memo) && !f.allowZeroLength &&
      v.Type() == VarType::Text && v.RawText().empty())
    Throw(err::ZeroLength, f.name);
  // The usual matches need no conversion (and no copy).
  VarType t = v.Type();
  // Exact pairs only: an I2 in an Integer field is bound as it is, while an I4 holding the same
  // number goes through ToStorage. A text for a Text field, unlike one for a Memo, is converted
  // too.
  bool same = v.IsNull() || (f.type == FieldType::Long && t == VarType::I4) ||
              (f.type == FieldType::Double && t == VarType::R8) ||
              (f.type == FieldType::Memo && t == VarType::Text) ||
              (f.type == FieldType::Integer && t == VarType::I2);
  if (same) {
    BindValue(s_, i, v);
    return;
  }
  // Bound texts are not copied: the converted value lives until Reset.
  kept_.push_back(ToStorage(f, v));
  // Adding to the end of a deque leaves its earlier elements in place, so what SQLite was given
  // for previous parameters stays valid.
  BindValue(s_, i, kept_.back());
}

bool Statement::Step() {
  // SQL holding nothing but blanks or comments prepares without error to a null handle, so it ends
  // up here as well.
  if (!s_) Throw(err::ObjectClosed);
  if (writes_) d_->CheckWritable();
  else d_->CheckOpen();
  int rc = sqlite3_step(s_);
  // Counted before the result is examined: a write that fails counts too, and one that returns
  // rows counts once per row.
  if (writes_) ++d_->changes;
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Resetting ends the failed run, so the statement does not stay active on the connection.
  // Nothing is returned after Fail, so it must not come back.
  sqlite3_reset(s_);
  d_->Fail(rc);
}

void Statement::Reset() {
  if (!s_) return;
  // Bindings are cleared before kept_ is emptied, otherwise SQLite would still point at freed
  // texts. The result of the reset is ignored because Step has already reported a failed run.
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
  kept_.clear();
}

Value Statement::Column(int i, FieldType type) const { return ColumnValue(s_, i, type); }
bool Statement::IsNull(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }

bool Statement::ColumnLong(int i, std::int32_t& v) const {
  // Through the column's value: one call into SQLite instead of two.
  sqlite3_value* x = sqlite3_column_value(s_, i);
  // The stored type is tested before reading, because SQLite would otherwise convert: a stored
  // 12.75 would come out as 12. On false, v is left untouched.
  if (sqlite3_value_type(x) != SQLITE_INTEGER) return false;
  std::int64_t n = sqlite3_value_int64(x);
  if (n < INT32_MIN || n > INT32_MAX) return false;
  v = static_cast<std::int32_t>(n);
  return true;
}

bool Statement::ColumnDouble(int i, double& v) const {
  sqlite3_value* x = sqlite3_column_value(s_, i);
  int t = sqlite3_value_type(x);
  if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) return false;
  v = sqlite3_value_double(x);
  return true;
}

bool Statement::ColumnText(int i, std::string& out) const {
  sqlite3_value* x = sqlite3_column_value(s_, i);
  if (sqlite3_value_type(x) != SQLITE_TEXT) return false;
  // The text is fetched before its length: fetching may convert the encoding, and the byte count
  // must be that of the converted text.
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(x));
  out.assign(t, static_cast<std::size_t>(sqlite3_value_bytes(x)));
  return true;
}

std::uint64_t Statement::SchemaGeneration(Database& db) { return Need(db).schemaGeneration; }

std::string Statement::QuotedTable(Database& db, std::string_view table) {
  return Need(db).Table(table)->qname;
}

std::string Statement::QuotedField(std::string_view field) { return QuoteId(field); }

TableDef Statement::Definition(Database& db, std::string_view table) {
  return Need(db).Table(table)->def;
}

std::vector<Value> Statement::Defaults(Database& db, std::string_view table) {
  return Need(db).Table(table)->defaults;
}

std::shared_ptr<const void> Statement::TableToken(Database& db, std::string_view table) {
  // FindTable, where the neighbouring methods use Table, because a missing table is an answer here
  // and not an error.
  return Need(db).FindTable(table);
}

bool Statement::HasCounter(Database& db, std::string_view table) {
  return Need(db).Table(table)->autoCol >= 0;
}

std::int32_t Statement::TakeCounter(Database& db, std::string_view table) {
  DbImpl& d = Need(db);
  d.CheckWritable();
  // The checks run from the connection to the table: writable, then inside a transaction, then
  // having a counter. No number is taken unless all three pass.
  if (d.transLevel == 0) Throw(err::CommitWithoutBegin);
  auto t = d.Table(table);
  if (t->autoCol < 0) Throw(err::NotSupported, table);
  return static_cast<std::int32_t>(d.NextAuto(*t));
}

void Statement::NoteCounter(Database& db, std::string_view table, std::int32_t used) {
  DbImpl& d = Need(db);
  auto t = d.Table(table);
  // A table without a counter is passed over quietly here, while TakeCounter throws for it.
  if (t->autoCol >= 0) d.NoteAuto(*t, used);
}

}  // namespace platform::jet
