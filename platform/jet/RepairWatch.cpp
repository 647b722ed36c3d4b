/*
 * Gathers page counts from SQLite's progress callbacks and from direct reports, and passes them to
 * the caller's hook. Both paths end in Tell, where a false answer from the hook records a stop.
 * Tick then returns nonzero, which makes SQLite interrupt the running statement.
 */
#include "platform/jet/RepairWatch.h"

#include "platform/jet/Internal.h"

namespace platform::jet::repair {

namespace {
thread_local RepairWatch* t_watch = nullptr;
}  // namespace

// Only a reference to the hook is kept, so it must outlive the watch.
RepairWatch::RepairWatch(const Database::RepairProgressHook& hook, std::int64_t pages) : hook_(hook) {
  step_.pages = pages;
  step_.expected = pages;
  outer_ = t_watch;
  t_watch = this;
}

RepairWatch::~RepairWatch() { t_watch = outer_; }

RepairWatch* RepairWatch::Current() { return t_watch; }

void RepairWatch::Watch(sqlite3* db, bool counted) {
  if (!db) return;
  // A list never moves its elements as it grows, so the pointer handed to SQLite stays valid.
  connections_.push_back({this, db, counted});
  // Every thousand steps of the engine: a clock read, and the caller told
  // when its time has come.
  sqlite3_progress_handler(db, 1000, &RepairWatch::Tick, &connections_.back());
}

void RepairWatch::Reading(std::string table, bool compacting) {
  step_.table = std::move(table);
  step_.compacting = compacting;
  Tell(true);
}

void RepairWatch::PastReturn() {
  if (pastReturn_) return;
  // Set before Tell, which would otherwise return early if a stop had already been asked.
  pastReturn_ = true;
  step_.stoppable = false;
  Tell(true);
}

void RepairWatch::PagesRead(std::int64_t n) {
  outside_ += n;
  Tell(false);
}

void RepairWatch::ThrowIfStopped(const std::string& path) const {
  // Jet's "Operation canceled by user".
  if (Stopped()) throw JetError(3059, OwnText(Own::kRepairStopped, {path}), FailCase::kCancelled, path);
}

int RepairWatch::Tick(void* connection) {
  auto* c = static_cast<Connection*>(connection);
  if (c->counted) {
    // The pages it read from the file: its cache misses.
    int cur = 0, high = 0;
    if (sqlite3_db_status(c->db, SQLITE_DBSTATUS_CACHE_MISS, &cur, &high, 0) == SQLITE_OK) c->reads = cur;
  }
  c->watch->Tell(false);
  return c->watch->Stopped() ? 1 : 0;
}

void RepairWatch::Tell(bool now) {
  if (!hook_ || Stopped()) return;
  const auto at = std::chrono::steady_clock::now();
  if (!now && at - told_ < std::chrono::milliseconds(40)) return;
  told_ = at;
  std::int64_t read = outside_;
  for (const Connection& c : connections_) read += c.reads;
  // The reported figure never falls: after 120, a sum of 90 still reports 120.
  step_.pagesRead = std::max(step_.pagesRead, read);
  if (!hook_(step_)) stopped_ = true;
}

}  // namespace platform::jet::repair
