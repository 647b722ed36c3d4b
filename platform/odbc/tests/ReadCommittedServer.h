// A database server of the tests' own, in memory, that a Connection reaches
// through the ODBC layer's Driver seam. Tables have primary keys, and
// transactions run at READ COMMITTED as a versioned server keeps it (SQL
// Server with READ_COMMITTED_SNAPSHOT, PostgreSQL):
// - a statement reads the last committed rows, and its own transaction's;
// - a row a transaction wrote (inserted, changed or deleted) stays locked
//   to the others until it commits or rolls back; a writer that meets it
//   waits, or fails once its lock timeout is past, as SQL Server does;
// - a key inserted but not committed holds back another insert of the
//   same key, which fails on the commit and goes in after a rollback.
// Locking READ COMMITTED (SQL Server's default) allows fewer orders: a
// read there waits for the writer's end, which is the order where the read
// comes after it.
//
// It knows the SQL the stores send: CREATE TABLE / INDEX, ALTER TABLE ADD /
// DROP COLUMN, DROP TABLE, INSERT ... VALUES, UPDATE ... SET ... WHERE,
// DELETE, and SELECT of columns, * or MAX / MIN / COUNT over one table with
// WHERE and ORDER BY. Anything else fails with its text, so a test never
// passes over a statement that did not run. Table definitions change at
// once, outside transactions. It names itself as no SQLite driver, so the
// stores write SQL Server's column types.
//
// Interleave runs writers on threads of their own, one call to the server
// at a time, in the order a chooser picks among the moves a server allows;
// Schedules walks every such order.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/Odbc.h"

namespace odbctest {

class ReadCommittedServer : public platform::odbc::Driver,
                            public std::enable_shared_from_this<ReadCommittedServer> {
 public:
  static std::shared_ptr<ReadCommittedServer> Make();
  ~ReadCommittedServer() override;

  // Any connection text; readOnly sessions run nothing but SELECT.
  std::unique_ptr<platform::odbc::Session> Connect(std::string_view connection, bool readOnly,
                                                   platform::odbc::Error& error) override;

  // The tables with their committed rows, to start each schedule afresh;
  // Load only while no transaction is open.
  struct Tables;
  std::shared_ptr<const Tables> Save() const;
  void Load(const std::shared_ptr<const Tables>& tables);

  // Outside Interleave, how long a statement waits for a locked row before
  // its lock timeout (by default until the row is freed).
  void SetLockTimeout(std::chrono::milliseconds wait);
  // Outside Interleave: returns once `count` statements wait for a lock.
  void WaitForWaiters(int count);

  // What Interleave may do next: let a writer make its next call to the
  // server, or run again the statement it waits with once the lock's owner
  // ended, or end that wait by a lock timeout; a deadlock's victim is the
  // one move offered when every writer left waits for another.
  struct Move {
    enum Kind { call, again, timeout, deadlock };
    int writer = 0;
    Kind kind = call;
    int number = 0;  // the writer's moves before this one
    // What it touches, for telling which moves of two writers commute:
    // tables whose committed rows it reads; tables it writes in its open
    // transaction (rows locked, unseen by others); tables whose committed
    // rows it changes (a commit, a rollback, a write outside a
    // transaction). `all`: definitions and the end of a wait, which no
    // move commutes with; `none`: a BEGIN, which commutes with every move.
    std::set<std::string> reads, writes, publishes;
    bool all = false, none = false;
  };
  // Whether two moves of different writers give the same server in either
  // order and leave each other as they were.
  static bool Commute(const Move& a, const Move& b);
  // Picks the index of one of the moves offered.
  using Chooser = std::function<std::size_t(const std::vector<Move>&)>;
  // Runs each writer on a thread of its own. Every call the writer's
  // connections make to the server waits for a move that lets it go; a
  // writer waiting for a lock may be timed out `timeoutsEach` times. Returns
  // the moves made, as "a1 b1 a2 b2 a3 b2~ ..." (writer, its call's number;
  // "~" the call again after its wait, "!" its lock timeout, "#" its
  // deadlock), with each call's statement in `statements`.
  std::string Interleave(const std::vector<std::function<void()>>& writers, const Chooser& choose,
                         int timeoutsEach = 0, std::vector<std::string>* statements = nullptr);

  struct Impl;

 private:
  ReadCommittedServer();
  std::unique_ptr<Impl> m;
};

// Every order of a run's moves, depth first: give Chooser() to Interleave,
// then call Next() until it says all were run. Orders that differ only in
// the order of moves that commute are run once (sleep sets: a move already
// tried at a point is not tried again after moves it commutes with), so
// each order of the moves that do not commute is run. A run must offer the
// same moves for the same choices (Repeats() tells).
class Schedules {
 public:
  // everyOrder: every order, commuting moves too (to check the reduction).
  explicit Schedules(bool everyOrder = false) : m_everyOrder(everyOrder) {}
  ReadCommittedServer::Chooser Chooser();
  bool Next();
  std::size_t Runs() const { return m_runs; }
  bool Repeats() const { return m_repeats; }

 private:
  using Move = ReadCommittedServer::Move;
  struct Node {
    std::vector<Move> offered;
    std::size_t chosen = 0;
    std::vector<Move> sleeping;      // not to try here: tried before, and commuting since
    std::vector<std::size_t> tried;  // offered moves whose orders were all run
    bool branches = true;            // false below a point where every move was sleeping
  };
  bool Sleeps(const Node& n, const Move& m) const;
  std::vector<Node> m_path;
  std::size_t m_depth = 0;
  std::size_t m_runs = 1;
  bool m_repeats = true;
  bool m_everyOrder = false;
};

}  // namespace odbctest
