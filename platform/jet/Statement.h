// A prepared SQLite statement on a Database's connection, for hot paths that
// run one query shape many times (bulk inserts, keyed reads) without a
// recordset's per-row copies. Values are bound and read with the same
// conversions as recordsets, so rows written here read back identically.
#pragma once

#include "platform/jet/Schema.h"
#include "platform/jet/Value.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace platform::jet {

class Database;
struct DbImpl;

class Statement {
 public:
  // Who applies a table's field rules (type, range, size, zero length) to
  // the values written: SQLite's CHECK constraints on every row, or, for a
  // statement whose values all go through BindField (which applies the same
  // rules before binding) and whose keys are bound in range, BindField
  // alone. The second saves SQLite two expressions per column and row.
  enum class Rules { checkedBySqlite, checkedByBindField };

  Statement() = default;
  // `sql` is SQLite SQL; name tables with QuotedTable and fields with
  // QuotedField. Throws JetError when it does not prepare.
  Statement(Database& db, std::string_view sql, Rules rules = Rules::checkedBySqlite);
  ~Statement();
  Statement(Statement&& o) noexcept;
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool IsPrepared() const { return s_ != nullptr; }

  // Parameters from 1. Texts and bytes given as a Value are not copied: the
  // value must live until Step (BindText copies).
  void Bind(int i, const Value& v);
  void BindLong(int i, std::int64_t v);
  void BindDouble(int i, double v);
  void BindText(int i, std::string_view v);
  void BindNull(int i);
  // As a recordset stores it in the field (Jet's conversions and checks).
  void BindField(int i, const FieldDef& f, const Value& v);

  // True on a row, false when done; a write counts as a change of the
  // connection (recordsets reread what they hold ahead).
  bool Step();
  // Ready to run again; bindings are cleared.
  void Reset();

  // Columns from 0, read as a recordset reads a field of that type.
  Value Column(int i, FieldType type) const;
  // The usual case of a Long field without a Value: true with the number
  // when the column holds an integer in the field's range (what Column gives
  // as a Long), false for anything else (then use Column).
  bool ColumnLong(int i, std::int32_t& v) const;
  // The same for a Double or Date field holding a number (what Column gives
  // as a Double or a date), and for a text field holding text, assigned into
  // `out` (its buffer reused); false for anything else (then use Column).
  bool ColumnDouble(int i, double& v) const;
  bool ColumnText(int i, std::string& out) const;
  bool IsNull(int i) const;

  // The physical table name, quoted (3078 when missing), and a field's.
  static std::string QuotedTable(Database& db, std::string_view table);
  static std::string QuotedField(std::string_view field);
  // The table's fields in order and what AddNew starts a row with.
  static TableDef Definition(Database& db, std::string_view table);
  static std::vector<Value> Defaults(Database& db, std::string_view table);
  // What the connection knows of the table now (null when missing): the same
  // token as long as its definition was not read again. Holding it keeps it
  // distinct from any later one.
  static std::shared_ptr<const void> TableToken(Database& db, std::string_view table);
  // Changes whenever the connection drops what it knows of its tables (a
  // definition changed through it, a rollback, a reopening): while it is the
  // same, every TableToken is.
  static std::uint64_t SchemaGeneration(Database& db);
  // True when the table has a counter (numbers assigned by AddNew).
  static bool HasCounter(Database& db, std::string_view table);
  // Inside a transaction (the write lock held): the counter's next number,
  // as AddNew takes it, for a row a statement inserts; the number the row was
  // stored with is then told by NoteCounter, as Update does. 3034 outside a
  // transaction.
  static std::int32_t TakeCounter(Database& db, std::string_view table);
  static void NoteCounter(Database& db, std::string_view table, std::int32_t used);

 private:
  DbImpl* d_ = nullptr;
  sqlite3_stmt* s_ = nullptr;
  bool writes_ = false;
  std::deque<Value> kept_;  // converted values bound until Reset (they never move)
};

}  // namespace platform::jet
