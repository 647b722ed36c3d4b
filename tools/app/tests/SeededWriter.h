// Another SQLite client beside a compaction: Python's sqlite3 committing one
// row of its own table at each of the moments given, waiting for locks as
// any client does, and telling each commit it was told of. Also the stock
// shell's word on a file, and a survey enlarged by the shell. Header-only:
// the batch and the window tests use it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace toolstest {

// Python's sqlite3 holding a write transaction with one change on a survey
// (the first interview's agent set to 77) until `Commit`: `Held` once the
// transaction is open, `Commit` true once its COMMIT landed.
class CHeldWrite {
 public:
  explicit CHeldWrite(const std::string& path) {
    if (pipe(m_in) != 0 || pipe(m_out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(m_in[0], 0);
      dup2(m_out[1], 1);
      execlp("python3", "python3", "-c",
             "import sqlite3, sys\n"
             "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=60)\n"
             "c.execute('BEGIN IMMEDIATE')\n"
             "c.execute('UPDATE [NUV Reponse1] SET CodeEnqueteur = 77 WHERE Cle1 = (SELECT min(Cle1) FROM [NUV Reponse1])')\n"
             "print('held', flush=True)\n"
             "sys.stdin.readline()\n"
             "c.execute('COMMIT')\n"
             "print('committed', flush=True)\n",
             path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(m_in[0]);
    close(m_out[1]);
    m_held = m_pid > 0 && ReadLine() == "held";
  }
  ~CHeldWrite() {
    if (m_pid <= 0) return;
    close(m_in[1]);
    close(m_out[0]);
    waitpid(m_pid, nullptr, 0);
  }
  CHeldWrite(const CHeldWrite&) = delete;
  CHeldWrite& operator=(const CHeldWrite&) = delete;

  bool Held() const { return m_held; }
  bool Commit() { return m_held && write(m_in[1], "\n", 1) == 1 && ReadLine() == "committed"; }

 private:
  std::string ReadLine() {
    std::string line;
    char c = 0;
    while (read(m_out[0], &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  int m_in[2] = {-1, -1}, m_out[2] = {-1, -1};
  pid_t m_pid = -1;
  bool m_held = false;
};

// What the stock shell says of `what` on a file, trailing newline dropped.
inline std::string Shell(const std::string& path, const std::string& what) {
  std::string out, quoted;
  for (const char c : what) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  if (FILE* p = popen(("sqlite3 '" + path + "' '" + quoted + "' 2>&1").c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Each interview copied `copies` - 1 more times under new first keys, by the
// shell: empty, or what the shell said.
inline std::string Enlarge(const std::string& path, int copies) {
  std::istringstream tables(Shell(path, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'NUV Reponse%'"));
  std::string sql;
  for (std::string table; std::getline(tables, table);) {
    sql += "CREATE TEMP TABLE x AS SELECT * FROM [" + table + "];";
    for (int copy = 1; copy < copies; ++copy)
      sql += "UPDATE x SET Cle1 = Cle1 + 100000; INSERT INTO [" + table + "] SELECT * FROM x;";
    sql += "DROP TABLE x;";
  }
  return sql.empty() ? "no response table" : Shell(path, "BEGIN;" + sql + "COMMIT");
}

// One leaf page of `table` spoilt in its middle, as a disk fault leaves it:
// false when the table has no such page.
inline bool SpoilLeafPage(const std::string& path, const std::string& table, int nth) {
  const long page = std::atol(Shell(path, "SELECT pageno FROM dbstat WHERE name = '" + table +
                                              "' AND pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET " +
                                              std::to_string(nth)).c_str());
  const long size = std::atol(Shell(path, "PRAGMA page_size").c_str());
  if (page <= 0 || size <= 0) return false;
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp((page - 1) * size + size / 4);
  const std::string junk(static_cast<std::size_t>(size / 2), '\xA5');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  return static_cast<bool>(f);
}

class CSeededWriter {
 public:
  // Commits row k (into table W, made here) at `moments[k]` ms after the start.
  CSeededWriter(const std::string& path, const std::vector<long>& moments) : m_out(path + ".writes") {
    Shell(path, "CREATE TABLE IF NOT EXISTS W (n INTEGER)");
    std::string list;
    for (long m : moments) list += (list.empty() ? "" : ",") + std::to_string(m);
    static const char* kScript =
        "import sqlite3, sys, time\n"
        "path, out = sys.argv[1], open(sys.argv[2], 'w', buffering=1)\n"
        "moments = [int(m) for m in sys.argv[3].split(',') if m]\n"
        "start = time.monotonic()\n"
        "c = sqlite3.connect(path, timeout=30, isolation_level=None)\n"
        "for k, m in enumerate(moments):\n"
        "    time.sleep(max(0, start + m / 1000.0 - time.monotonic()))\n"
        "    try:\n"
        "        c.execute('INSERT INTO W(n) VALUES(?)', (k,))\n"
        "        out.write('%d\\n' % k)\n"
        "    except Exception as e:\n"
        "        out.write('E %s\\n' % e)\n";
    m_pid = fork();
    if (m_pid == 0) {
      execlp("python3", "python3", "-c", kScript, path.c_str(), m_out.c_str(), list.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~CSeededWriter() { Finish(); }
  CSeededWriter(const CSeededWriter&) = delete;
  CSeededWriter& operator=(const CSeededWriter&) = delete;

  // Waits for the last commit; the commits told, and the refusals.
  void Finish() {
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    std::ifstream in(m_out);
    committed.clear();
    refused.clear();
    for (std::string line; std::getline(in, line);)
      if (line.rfind("E ", 0) == 0) refused.push_back(line);
      else if (!line.empty()) committed.insert(std::atol(line.c_str()));
    in.close();
    std::remove(m_out.c_str());
  }
  std::set<long> committed;
  std::vector<std::string> refused;

 private:
  std::string m_out;
  pid_t m_pid = -1;
};

// The rows of W the file holds, read by the shell.
inline std::set<long> WrittenRows(const std::string& path) {
  std::istringstream rows(Shell(path, "SELECT n FROM W"));
  std::set<long> out;
  for (std::string line; std::getline(rows, line);) out.insert(std::atol(line.c_str()));
  return out;
}

}  // namespace toolstest
