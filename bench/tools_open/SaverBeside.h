// What the benchmarks of this folder share: the sample survey enlarged to
// a size, and another program saving interviews into it (saver.py) with
// the waits it met.
#pragma once

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace toolsopen {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// What the stock shell prints for `sql` on `path`, the last newline dropped.
inline std::string Shell(const std::string& path, const std::string& sql) {
  std::string out;
  if (FILE* p = popen(("sqlite3 '" + path + "' \"" + sql + "\" 2>&1").c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

inline bool Exec(sqlite3* db, const std::string& sql) {
  char* why = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &why) == SQLITE_OK) return true;
  std::fprintf(stderr, "%s: %s\n", sql.substr(0, 80).c_str(), why ? why : "?");
  sqlite3_free(why);
  return false;
}

// The sample's fieldwork (500 seeded interviews), each interview then
// copied under new keys until the file holds `interviews`, as the tests
// enlarge it (every response table, the first key shifted by the count).
inline bool Build(const std::string& path, long interviews, long& written) {
  auto survey = nuvsample::MakeCoffeeSurvey();
  nuvsample::SFieldwork fieldwork;
  if (!survey->SaveToQesFormat(path) || !nuvsample::RunFieldwork(path, nuvsample::kSampleInterviews, fieldwork)) {
    std::fprintf(stderr, "sample: %s\n", fieldwork.error.c_str());
    return false;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  std::vector<std::string> tables;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'NUV Reponse%'", -1, &s,
                     nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_prepare_v2(db, "SELECT count(*), max(Cle1) FROM \"NUV Reponse1\"", -1, &s, nullptr);
  sqlite3_step(s);
  const long count = sqlite3_column_int64(s, 0), step = sqlite3_column_int64(s, 1);
  sqlite3_finalize(s);
  const long copies = count > 0 ? (interviews + count - 1) / count : 0;
  written = count * copies;
  bool ok = count > 0 && Exec(db, "PRAGMA cache_size = -200000; BEGIN");
  for (const std::string& t : tables) {
    ok = ok && Exec(db, "CREATE TEMP TABLE x AS SELECT * FROM \"" + t + "\"");
    sqlite3_stmt* shift = nullptr;
    sqlite3_stmt* copy = nullptr;
    sqlite3_prepare_v2(db, ("UPDATE x SET Cle1 = Cle1 + " + std::to_string(step)).c_str(), -1, &shift, nullptr);
    sqlite3_prepare_v2(db, ("INSERT INTO \"" + t + "\" SELECT * FROM x").c_str(), -1, &copy, nullptr);
    for (long k = 1; ok && k < copies; ++k) {
      ok = sqlite3_step(shift) == SQLITE_DONE && sqlite3_step(copy) == SQLITE_DONE;
      sqlite3_reset(shift);
      sqlite3_reset(copy);
    }
    sqlite3_finalize(shift);
    sqlite3_finalize(copy);
    ok = ok && Exec(db, "DROP TABLE x");
  }
  ok = ok && Exec(db, "COMMIT");
  if (!ok) std::fprintf(stderr, "enlarging: %s\n", sqlite3_errmsg(db));
  sqlite3_close(db);
  return ok;
}

struct Saves {
  int told = 0, refused = 0;
  double longest = 0;
  std::string firstRefusal;
};

// The writer's process; its lines go to `out`.
// `saves` saves, `periodMs` milliseconds apart, under first keys from `firstKey`.
inline pid_t StartSaver(const std::string& survey, int saves, long firstKey, const std::string& out,
                        long periodMs = 1000) {
  std::fflush(stdout);  // else the child's reopening writes it again
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout)) _exit(126);
    execlp("python3", "python3", NUV_BENCH_SAVER, survey.c_str(), std::to_string(saves).c_str(),
           std::to_string(firstKey).c_str(), std::to_string(periodMs).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

inline Saves ReadSaves(const std::string& out) {
  Saves r;
  if (FILE* f = std::fopen(out.c_str(), "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
      std::string l(line);
      if (!l.empty() && l.back() == '\n') l.pop_back();
      if (l.rfind("E ", 0) == 0) {
        ++r.refused;
        r.longest = std::max(r.longest, std::atof(l.c_str() + 2));
        if (r.firstRefusal.empty()) r.firstRefusal = l.substr(2);
      } else if (!l.empty()) {
        ++r.told;
        r.longest = std::max(r.longest, std::atof(l.c_str()));
      }
    }
    std::fclose(f);
  }
  return r;
}

inline void PrintSaves(const char* what, const Saves& s) {
  std::printf("%-34s saves %3d told, %d refused, longest wait %7.3f s%s%s\n", what, s.told, s.refused, s.longest,
              s.firstRefusal.empty() ? "" : "  first refusal: ", s.firstRefusal.c_str());
}

// One leaf page of the loop answers spoilt in its middle, as a disk fault leaves it.
inline bool Spoil(const std::string& path) {
  const long page = std::atol(
      Shell(path, "SELECT pageno FROM dbstat WHERE name = 'NUV Reponse2' AND pagetype = 'leaf' ORDER BY pageno "
                  "LIMIT 1 OFFSET 40")
          .c_str());
  const long size = std::atol(Shell(path, "PRAGMA page_size").c_str());
  if (page <= 0 || size <= 0) return false;
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp((page - 1) * size + size / 4);
  const std::string junk(static_cast<std::size_t>(size / 2), '\xA5');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  return static_cast<bool>(f);
}

}  // namespace toolsopen
