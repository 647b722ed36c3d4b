// A database of the suite put through SQLite clients that know nothing of
// the suite: Python's sqlite3 module (and the sqlite3 shell where installed)
// filter, sort and update every text column of every table, then check the
// file's integrity.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace jettest {

// "" when every client did it all (or none is installed), else what failed.
inline std::string CheckedByOtherClients(const std::string& path) {
  if (std::system("python3 -c 'import sqlite3' >/dev/null 2>&1") != 0) return {};
  const std::string script = path + ".client.py", out = path + ".client.txt";
  std::ofstream(script) << R"PY(import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
tables = [r[0] for r in c.execute(
    "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")]
checked = 0
shell = open(sys.argv[2] + '.sql', 'w')
shell.write('.bail on\n')
for t in tables:
    for col in c.execute('PRAGMA table_info("%s")' % t).fetchall():
        if 'TEXT' not in (col[2] or '').upper():
            continue
        q, n = '"%s"' % t, '"%s"' % col[1]
        first = c.execute('SELECT %s FROM %s ORDER BY %s LIMIT 1' % (n, q, n)).fetchall()
        key = first[0][0] if first else 'x'
        c.execute('SELECT count(*) FROM %s WHERE %s = ? OR %s > ?' % (q, n, n), (key, key)).fetchall()
        c.execute('UPDATE %s SET %s = %s WHERE rowid = (SELECT min(rowid) FROM %s)' % (q, n, n, q))
        shell.write('SELECT %s FROM %s WHERE %s >= \'a\' ORDER BY %s LIMIT 3;\n' % (n, q, n, n))
        shell.write('UPDATE %s SET %s = %s WHERE rowid = (SELECT max(rowid) FROM %s);\n' % (q, n, n, q))
        checked += 1
shell.write('PRAGMA integrity_check;\n')
shell.close()
c.commit()
assert c.execute('PRAGMA integrity_check').fetchall() == [('ok',)]
assert checked > 0
open(sys.argv[2], 'w').write(str(checked))
)PY";
  if (std::system(
          ("python3 '" + script + "' '" + path + "' '" + out + "' 2>'" + out + ".err'").c_str()) !=
      0) {
    std::ifstream in(out + ".err");
    return "python: " + std::string(std::istreambuf_iterator<char>(in), {});
  }
  if (std::system("command -v sqlite3 >/dev/null 2>&1") == 0) {
    // The same text columns filtered, sorted and updated by the shell.
    const std::string sql = out + ".sql";
    if (std::system(
            ("sqlite3 '" + path + "' < '" + sql + "' >/dev/null 2>'" + out + ".err'").c_str()) !=
        0) {
      std::ifstream in(out + ".err");
      return "sqlite3: " + std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return {};
}

}  // namespace jettest
