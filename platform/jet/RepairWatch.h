// The watch over a repair or a compaction a caller follows: its connections
// tell how many pages they read, a few tens of times a second, and a stop
// the caller asks for ends their statements at once. A thread has at most
// one watch, the one RepairAndCompactReporting sets while it runs.
#pragma once

#include "platform/jet/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <string>

namespace platform::jet::repair {

class RepairWatch {
 public:
  // Set for this thread while it lives.
  RepairWatch(const Database::RepairProgressHook& hook, std::int64_t pages);
  ~RepairWatch();
  RepairWatch(const RepairWatch&) = delete;
  RepairWatch& operator=(const RepairWatch&) = delete;

  // The watch of this thread, or null.
  static RepairWatch* Current();

  // `db`'s statements tell the watch (its reads counted when `counted`) and
  // end once a stop is asked.
  void Watch(sqlite3* db, bool counted = true);
  // What is being read now.
  void Reading(std::string table, bool compacting = false);
  // The reads the work is expected to take, in pages.
  void Expect(std::int64_t pages) { step_.expected = pages; }
  // Pages read outside SQLite (the page scan); tells the caller when due.
  void PagesRead(std::int64_t n);
  // Whether the caller asked to stop, and the work can still stop.
  bool Stopped() const { return stopped_ && !pastReturn_; }
  // From here the work runs to its end (the repaired file goes in place,
  // or the compaction commits); the caller is told at once.
  void PastReturn();
  // Throws the stopped repair's error when Stopped().
  void ThrowIfStopped(const std::string& path) const;

 private:
  // A watched connection: its reads are asked of it only while it runs a
  // statement (its handler), never once it may be closed.
  struct Connection {
    RepairWatch* watch;
    sqlite3* db;
    bool counted;
    std::int64_t reads = 0;
  };
  static int Tick(void* connection);
  void Tell(bool now);

  const Database::RepairProgressHook& hook_;
  Database::RepairProgress step_;
  std::int64_t outside_ = 0;  // pages read by the page scan
  std::list<Connection> connections_;
  bool stopped_ = false, pastReturn_ = false;
  std::chrono::steady_clock::time_point told_{};
  RepairWatch* outer_ = nullptr;
};

// Whether this thread's watch asks the work to stop.
inline bool StopAsked() {
  RepairWatch* w = RepairWatch::Current();
  return w && w->Stopped();
}

// For the connections the work opens: watched when a watch is set.
inline void WatchIfFollowed(sqlite3* db, bool counted = true) {
  if (RepairWatch* w = RepairWatch::Current()) w->Watch(db, counted);
}

}  // namespace platform::jet::repair
