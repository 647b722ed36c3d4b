// The salvage of a damaged survey file's rows into a new file: each table
// read by SQLite's walk past its damaged pages, then off its leaves.
#pragma once

#include "platform/jet/Internal.h"
#include "platform/jet/PageScan.h"
#include "platform/jet/RepairWatch.h"

#include <sqlite3.h>

#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::jet::repair {

// A column's text (empty for Null).
std::string ColumnText(sqlite3_stmt* s, int i);
// Whether bytes are UTF-8 as every client reads it (no overlong forms, no
// surrogates, nothing past U+10FFFF).
bool ValidUtf8(std::string_view s);

// Bytes that are not UTF-8 read as the Windows code page the suite's older
// files were written in.
std::string FromWindows1252(std::string_view s);

// The page numbers a line of SQLite's check names ("page 12", "Page 12").
void PagesNamed(const std::string& line, std::set<std::uint32_t>& pages);

// The first table holding a text that is not UTF-8, as a finding of the
// check; "" when every text reads. (SQLite's check does not read texts;
// other clients fail on them.)
std::string InvalidTextFinding(sqlite3* db);

// Row numbers kept as runs of consecutive numbers: a table's rows, numbered
// in order with few gaps, take a few runs rather than a node each, so a
// repair's memory does not grow with its rows.
class RowSet {
 public:
  bool Contains(std::int64_t r) const {
    auto it = runs_.upper_bound(r);
    return it != runs_.begin() && std::prev(it)->second >= r;
  }
  // False when r was there.
  bool Insert(std::int64_t r) {
    auto next = runs_.upper_bound(r);
    if (next != runs_.begin()) {
      auto prev = std::prev(next);
      if (prev->second >= r) return false;
      if (prev->second == r - 1) {
        prev->second = r;
        if (next != runs_.end() && next->first == r + 1) {
          prev->second = next->second;
          runs_.erase(next);
        }
        ++size_;
        return true;
      }
    }
    if (next != runs_.end() && r < INT64_MAX && next->first == r + 1) {
      const std::int64_t last = next->second;
      runs_.erase(next);
      runs_.emplace(r, last);
    } else {
      runs_.emplace(r, r);
    }
    ++size_;
    return true;
  }
  void Erase(std::int64_t r) {
    auto it = runs_.upper_bound(r);
    if (it == runs_.begin()) return;
    --it;
    if (it->second < r) return;
    const std::int64_t first = it->first, last = it->second;
    runs_.erase(it);
    if (first < r) runs_.emplace(first, r - 1);
    if (r < last) runs_.emplace(r + 1, last);
    --size_;
  }
  std::int64_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  std::size_t Runs() const { return runs_.size(); }

 private:
  std::map<std::int64_t, std::int64_t> runs_;  // first -> last
  std::int64_t size_ = 0;
};

// The rows the damaged file's indexes of `table` still name (into `rows`,
// when given), read from the indexes alone; for those `want` asks about,
// their value of `keyField` where an index holds it ("" where none does).
void RowsNamedByIndexes(sqlite3* src, const std::string& table, const std::vector<std::string>& indexes,
                        std::string_view keyField, RowSet* rows,
                        const std::function<bool(std::int64_t)>& want, std::map<std::int64_t, std::string>& keys);

// Reads one table of a damaged file into the new one. A walk in rowid
// order goes on through cells whose row numbers are out of order (one
// damaged cell, not the end of the table); at an error the next readable
// rowid is found by probing further on, and the rowids between the last
// row read and it are read one by one, so only what a damaged page holds is
// left behind. A row number is taken only by a record the new file
// accepted: a refused record leaves it to another cell of that number, and
// a whole record whose number another record holds goes in under the
// table's next free number (moved).
class TableSalvage {
 public:
  // `byPosition`: the damaged file's statement of the table is not to be
  // trusted; its rows are read off its pages alone, in the new file's columns.
  TableSalvage(sqlite3* src, sqlite3* out, const std::string& table, bool byPosition = false)
      : src_(src), out_(out), table_(table), byPosition_(byPosition) {
    q_ = QuoteId(table);
    if (byPosition_) {
      damaged_ = true;
      ok_ = out_ && Prep(out_, "SELECT rowid,* FROM " + q_, range_);
      if (!ok_) return;
      columns_ = sqlite3_column_count(range_);
      PrepWrite();
      return;
    }
    ok_ = Prep(src_, "SELECT rowid,* FROM " + q_ + " WHERE rowid>=?1 ORDER BY rowid", range_) &&
          Prep(src_, "SELECT rowid,* FROM " + q_ + " WHERE rowid>=?1 ORDER BY rowid LIMIT 1", probe_) &&
          Prep(src_, "SELECT rowid,* FROM " + q_ + " WHERE rowid=?1", point_);
    if (!ok_) return;
    columns_ = sqlite3_column_count(range_);
    // The table's last row number, where the rightmost leaf can be read: a
    // cell numbered above it is damage and says nothing of where a walk stood.
    sqlite3_stmt* last = nullptr;
    if (Prep(src_, "SELECT max(rowid) FROM " + q_, last) && sqlite3_step(last) == SQLITE_ROW &&
        sqlite3_column_type(last, 0) == SQLITE_INTEGER)
      bound_ = sqlite3_column_int64(last, 0);
    sqlite3_finalize(last);
    if (!out_) return;  // the rows' texts are kept here (the schema)
    PrepWrite();
  }
  ~TableSalvage() {
    for (sqlite3_stmt* s : {range_, probe_, point_, write_, held_}) sqlite3_finalize(s);
  }
  TableSalvage(const TableSalvage&) = delete;
  TableSalvage& operator=(const TableSalvage&) = delete;
  bool Usable() const { return ok_; }
  bool Damaged() const { return damaged_; }
  const std::string& Table() const { return table_; }
  // The columns of a record, rowid aside.
  int Columns() const { return columns_ - 1; }
  // The row numbers the new file holds from this table.
  const RowSet& Kept() const { return kept_; }
  std::int64_t KeptCount() const { return kept_.Size(); }
  const std::vector<std::vector<std::string>>& Texts() const { return texts_; }
  // Records read that the new file refused (damaged values that break a
  // rule), each counted once however often it was read.
  std::int64_t Refused() const { return static_cast<std::int64_t>(refused_.size()); }
  // The new row numbers of the records moved off a number another held.
  const std::set<std::int64_t>& Moved() const { return moved_; }
  void Unmove(std::int64_t rowid) { moved_.erase(rowid); }
  // Records whose number another record already held, not yet placed.
  bool AnyPending() const { return !pending_.empty(); }
  std::int64_t Recoded() const { return recoded_; }

  void Run() {
    if (byPosition_) return;
    std::int64_t next = INT64_MIN;
    // (A stop the caller asked for ends the walk; the repair then stops.)
    while (!StopAsked()) {
      sqlite3_bind_int64(range_, 1, next);
      int rc;
      bool any = false, read = false;
      std::int64_t pos = 0, last = 0, prev = 0, first = 0;
      while ((rc = sqlite3_step(range_)) == SQLITE_ROW) {
        const std::int64_t r = sqlite3_column_int64(range_, 0);
        if (read && r <= prev) damaged_ = true;  // out of order: one damaged cell
        if (!read) first = r;
        Take(range_, r);
        prev = r;
        read = true;
        // Where the walk stands: the furthest row number it read that can
        // be a real one (not before its start nor past the table's last).
        if (r >= next && r <= bound_) {
          if (!any || r > pos) pos = r;
          last = r;
          any = true;
        }
      }
      sqlite3_reset(range_);
      if (rc == SQLITE_DONE) break;
      damaged_ = true;
      std::int64_t gap = next;
      if (any) {
        if (pos == INT64_MAX) break;
        gap = pos + 1;
      }
      // A walk from anywhere up to the row this one started at starts there
      // again, and fails again: the next start lies past it, even when that
      // row's number is damage (past the table's last).
      if (read && first >= next) {
        if (first == INT64_MAX) break;
        gap = std::max(gap, first + 1);
      }
      // Rows after the last one read in order may sit before `pos` (a cell
      // numbered too high): they are read one by one too.
      const std::int64_t reach = gap > INT64_MIN + (std::int64_t{1} << 16) ? gap - (std::int64_t{1} << 16) : INT64_MIN;
      std::int64_t low = any ? std::max(last + 1, reach) : gap;
      if (low > gap) low = gap;
      std::int64_t resume = 0;
      const bool found = FindResume(gap, resume);
      ReadEach(low, found ? resume : INT64_MAX, (found ? 1 << 16 : 1 << 12) + (gap - low));
      if (!found) break;
      next = resume;
    }
  }

  // The row numbered r as SQLite reads it now: 1 when the new file holds
  // it, 0 when the file has no such row, -1 when it does not read or the
  // new file refuses it.
  int TakeRow(std::int64_t r) {
    if (byPosition_ || !point_ || !out_) return -1;
    sqlite3_bind_int64(point_, 1, r);
    const int rc = sqlite3_step(point_);
    int got = rc == SQLITE_DONE ? 0 : -1;
    if (rc == SQLITE_ROW) {
      if (sqlite3_column_int64(point_, 0) == r) {
        Take(point_, r);
        got = kept_.Contains(r) ? 1 : -1;
      } else {
        got = 0;
      }
    }
    sqlite3_reset(point_);
    return got;
  }

  // A record read off the file's pages.
  void TakeRecord(std::int64_t rowid, std::vector<SalvageValue> values) {
    if (!out_) return;
    Offer(rowid, std::move(values));
  }

  // The record the new file holds under `rowid`, when it reads as `values`,
  // taken out again (a cell the file's cut runs through, read with zeros
  // for the bytes cut off): its row is lost, its number free.
  void DropIfHeld(std::int64_t rowid, const std::vector<SalvageValue>& values) {
    if (!out_ || !kept_.Contains(rowid) || !SameAsHeld(rowid, values)) return;
    sqlite3_stmt* s = nullptr;
    const bool done = Prep(out_, "DELETE FROM " + q_ + " WHERE rowid=?1", s) &&
                      sqlite3_bind_int64(s, 1, rowid) == SQLITE_OK && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    if (!done) return;
    kept_.Erase(rowid);
    moved_.erase(rowid);
    damaged_ = true;
  }

  // The records whose row number another held, under the table's next free
  // numbers; once every cell is read, so that no number a cell holds is given.
  void PlaceMoved() {
    if (!out_ || pending_.empty()) return;
    std::int64_t next = 1;
    sqlite3_stmt* s = nullptr;
    if (Prep(out_, "SELECT max(rowid) FROM " + q_, s) && sqlite3_step(s) == SQLITE_ROW &&
        sqlite3_column_type(s, 0) == SQLITE_INTEGER)
      next = sqlite3_column_int64(s, 0) + 1;
    sqlite3_finalize(s);
    for (auto& [rowid, values] : pending_) {
      if (next == INT64_MAX) break;
      if (Write(next, values)) {
        moved_.insert(next);
        ++next;
      }
    }
    pending_.clear();
  }

 private:
  static bool Prep(sqlite3* db, const std::string& sql, sqlite3_stmt*& s) {
    return sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK;
  }
  void PrepWrite() {
    std::string cols = "rowid", marks = "?";
    for (int c = 1; c < columns_; ++c) {
      cols += "," + QuoteId(sqlite3_column_name(range_, c));
      marks += ",?";
    }
    ok_ = Prep(out_, "INSERT INTO " + q_ + "(" + cols + ") VALUES(" + marks + ")", write_) &&
          Prep(out_, "SELECT * FROM " + q_ + " WHERE rowid=?1", held_);
  }
  static std::string Serial(std::int64_t rowid, const std::vector<SalvageValue>& values) {
    std::string s(reinterpret_cast<const char*>(&rowid), sizeof rowid);
    for (const auto& v : values) {
      s += static_cast<char>(v.type);
      if (v.type == SQLITE_INTEGER) s.append(reinterpret_cast<const char*>(&v.i), sizeof v.i);
      else if (v.type == SQLITE_FLOAT) s.append(reinterpret_cast<const char*>(&v.d), sizeof v.d);
      else s += std::to_string(v.bytes.size()) + ":" + v.bytes;
    }
    return s;
  }
  // Whether the record the new file holds under rowid has these values.
  bool SameAsHeld(std::int64_t rowid, const std::vector<SalvageValue>& values) {
    sqlite3_bind_int64(held_, 1, rowid);
    bool same = sqlite3_step(held_) == SQLITE_ROW && sqlite3_column_count(held_) == static_cast<int>(values.size());
    for (int c = 0; same && c < static_cast<int>(values.size()); ++c) {
      const auto& v = values[c];
      const int t = sqlite3_column_type(held_, c);
      if (v.type == SQLITE_NULL || t == SQLITE_NULL) same = v.type == t;
      else if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT)
        same = (t == SQLITE_INTEGER || t == SQLITE_FLOAT) &&
               (v.type == SQLITE_INTEGER && t == SQLITE_INTEGER ? v.i == sqlite3_column_int64(held_, c)
                                                               : (v.type == SQLITE_FLOAT ? v.d : static_cast<double>(v.i)) ==
                                                                     sqlite3_column_double(held_, c));
      else {
        const void* b = t == SQLITE_BLOB ? sqlite3_column_blob(held_, c) : sqlite3_column_text(held_, c);
        const auto n = static_cast<std::size_t>(sqlite3_column_bytes(held_, c));
        same = n == v.bytes.size() && (n == 0 || std::memcmp(b, v.bytes.data(), n) == 0);
      }
    }
    sqlite3_reset(held_);
    return same;
  }
  bool Write(std::int64_t rowid, const std::vector<SalvageValue>& values) {
    sqlite3_bind_int64(write_, 1, rowid);
    for (std::size_t c = 0; c < values.size(); ++c) {
      const auto& v = values[c];
      const int at = static_cast<int>(c) + 2;
      switch (v.type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(write_, at, v.i); break;
        case SQLITE_FLOAT: sqlite3_bind_double(write_, at, v.d); break;
        case SQLITE_TEXT:
          sqlite3_bind_text(write_, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
          break;
        case SQLITE_BLOB:
          sqlite3_bind_blob(write_, at, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
          break;
        default: sqlite3_bind_null(write_, at); break;
      }
    }
    const bool ok = sqlite3_step(write_) == SQLITE_DONE;
    sqlite3_reset(write_);
    sqlite3_clear_bindings(write_);
    if (ok) {
      kept_.Insert(rowid);
    } else {
      refused_.insert(std::hash<std::string>{}(Serial(rowid, values)));
    }
    return ok;
  }
  // A record read: under its own number where that is free, else moved
  // unless the record there is this one read again.
  void Offer(std::int64_t rowid, std::vector<SalvageValue> values) {
    if (static_cast<int>(values.size()) != Columns()) return;
    // Nothing but Nulls is no record (a pointer into the wrong page).
    if (std::all_of(values.begin(), values.end(), [](const SalvageValue& v) { return v.type == SQLITE_NULL; }))
      return;
    bool recoded = false;
    for (auto& v : values)
      if (v.type == SQLITE_TEXT && !ValidUtf8(v.bytes)) {
        v.bytes = FromWindows1252(v.bytes);
        recoded = true;
      }
    if (kept_.Contains(rowid)) {
      if (SameAsHeld(rowid, values)) return;
      if (pendingSeen_.insert(std::hash<std::string>{}(Serial(0, values))).second)
        pending_.emplace_back(rowid, std::move(values));
      if (recoded) ++recoded_;
      return;
    }
    if (Write(rowid, values) && recoded) ++recoded_;
  }
  // One row read by SQLite's walk.
  void Take(sqlite3_stmt* from, std::int64_t r) {
    if (!out_) {
      if (!kept_.Insert(r)) return;
      std::vector<std::string> row;
      for (int c = 1; c < columns_; ++c) row.push_back(ColumnText(from, c));
      texts_.push_back(std::move(row));
      return;
    }
    std::vector<SalvageValue> values(static_cast<std::size_t>(Columns()));
    for (int c = 1; c < columns_; ++c) {
      auto& v = values[static_cast<std::size_t>(c - 1)];
      v.type = sqlite3_column_type(from, c);
      if (v.type == SQLITE_INTEGER) v.i = sqlite3_column_int64(from, c);
      else if (v.type == SQLITE_FLOAT) v.d = sqlite3_column_double(from, c);
      else if (v.type != SQLITE_NULL) {
        const void* b = v.type == SQLITE_BLOB ? sqlite3_column_blob(from, c) : sqlite3_column_text(from, c);
        v.bytes.assign(static_cast<const char*>(b), static_cast<std::size_t>(sqlite3_column_bytes(from, c)));
      }
    }
    Offer(r, std::move(values));
  }
  // Whether a walk from x can start (it reads a row or finds none left).
  bool Probe(std::int64_t x) {
    sqlite3_bind_int64(probe_, 1, x);
    const int rc = sqlite3_step(probe_);
    sqlite3_reset(probe_);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  // The first start after `from` a walk can go on from: by doubling steps,
  // then halving back.
  bool FindResume(std::int64_t from, std::int64_t& resume) {
    std::int64_t bad = from, good = 0;
    bool found = false;
    for (int k = 0; k < 64 && !found; ++k) {
      const std::int64_t step = k >= 63 ? INT64_MAX : (std::int64_t{1} << k);
      const std::int64_t x = from > INT64_MAX - step ? INT64_MAX : from + step;
      if (Probe(x)) {
        good = x;
        found = true;
      } else {
        bad = x;
      }
      if (x == INT64_MAX) break;
    }
    if (!found) return false;
    while (good - bad > 1) {
      const std::int64_t mid = bad + (good - bad) / 2;
      (Probe(mid) ? good : bad) = mid;
    }
    resume = good;
    return true;
  }
  // Rowids [from, to) one by one (at most `span` of them), as far as rows
  // can sit in a damaged page.
  void ReadEach(std::int64_t from, std::int64_t to, std::int64_t span) {
    if (from < 0) from = 0;  // the layer's rowids are counters from 1
    if (to <= from) return;
    const std::int64_t end = to - from <= span ? to : from + span;
    for (std::int64_t r = from; r < end && !StopAsked(); ++r) {
      if (kept_.Contains(r)) continue;
      sqlite3_bind_int64(point_, 1, r);
      if (sqlite3_step(point_) == SQLITE_ROW && sqlite3_column_int64(point_, 0) == r) Take(point_, r);
      sqlite3_reset(point_);
    }
  }

  sqlite3* src_;
  sqlite3* out_;
  std::string table_;
  std::string q_;
  sqlite3_stmt* range_ = nullptr;
  sqlite3_stmt* probe_ = nullptr;
  sqlite3_stmt* point_ = nullptr;
  sqlite3_stmt* write_ = nullptr;
  sqlite3_stmt* held_ = nullptr;
  int columns_ = 0;
  std::int64_t bound_ = INT64_MAX;
  bool byPosition_ = false;
  bool ok_ = false, damaged_ = false;
  RowSet kept_;  // the row numbers taken: only by records the new file accepted
  std::set<std::int64_t> moved_;
  std::set<std::size_t> refused_, pendingSeen_;
  std::vector<std::pair<std::int64_t, std::vector<SalvageValue>>> pending_;
  std::vector<std::vector<std::string>> texts_;
  std::int64_t recoded_ = 0;
};

}  // namespace platform::jet::repair
