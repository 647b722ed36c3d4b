// A survey file walked by the engine, its three text-keyed indexes (other-
// specify texts, interviewers, parameters) written by the suite and read by
// Python's sqlite3 and the sqlite3 shell, and the other way round. Python is
// the oracle: SQLite's NOCASE for its own lookups, Unicode lower case for
// the suite's (Jet's rule: case ignored, accents kept).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace platform::jet;
namespace fs = std::filesystem;

namespace {

// The keys both sides write: accents, ligatures, case pairs, leading
// accented capitals, an empty text, and a text the fieldwork gives.
const std::vector<std::string> kKeys = {
    "Église", "église", "eglise", "EGLISE", "Œuvre", "œuvre", "oeuvre", "Æther", "æther",
    "Àvion",  "àvion",  "avion",  "Zoo",    "zoo",   "ébène", "Ébène",  "É",      "",
    "Ça va",  "ça va",  "Chez des amis"};

// The keys a unique index takes: one of each case pair.
const std::vector<std::string> kUniqueKeys = {"Église", "eglise", "Œuvre", "oeuvre", "Æther",
                                              "Àvion",  "avion",  "Zoo",   "ébène",  "É",
                                              "",       "Ça va",  "Chez des amis"};

// One text-keyed index of the survey: its table, the text, the row's id,
// the key fields before the text, and the index.
struct Keyed {
  const char* table;
  const char* text;
  const char* id;
  const char* index;
  bool question;  // keyed by CodeQuestion (13) before the text
};
const Keyed kIndexes[] = {
    {nuv::qes::kSemiOuverte, "LibelleSO", "CodeReponseSO", nuv::qes::kIndex1, true},
    {nuv::qes::kEnqueteur, "Nom", "CodeEnqueteur", nuv::qes::kIndex1, false},
    {nuv::qes::kParametre, "Cle", "Cle", nuv::qes::kPrimaryKey, false},
};

const char* const kPython = R"PY(
import sqlite3, sys
mode, path, keysfile, oracle = sys.argv[1:5]
keys = open(keysfile, encoding='utf-8').read().split('\x1e')
c = sqlite3.connect(path)
T = [('NUV SemiOuverte', 'LibelleSO', 'CodeReponseSO', 'CodeQuestion=13 AND '),
     ('Enqueteur', 'Nom', 'CodeEnqueteur', ''),
     ('NUV Parametre', 'Cle', 'Cle', '')]
def q(n): return '"' + n.replace('"', '""') + '"'
def nocase(s): return ''.join(ch.lower() if ch < '\x80' else ch for ch in s)
def rows(t, col, ident, cond):
    where = ' WHERE ' + cond[:-5] if cond else ''
    return c.execute('SELECT %s, %s FROM %s NOT INDEXED%s' % (q(ident), q(col), q(t), where)).fetchall()
def check():
    assert c.execute('PRAGMA integrity_check').fetchall() == [('ok',)], c.execute('PRAGMA integrity_check').fetchall()
    out = []
    for t, col, ident, cond in T:
        scan = rows(t, col, ident, cond)
        sql = 'SELECT %s FROM %s WHERE %s%s = ?' % (q(ident), q(t), cond, q(col))
        plan = ' '.join(str(r) for r in c.execute('EXPLAIN QUERY PLAN ' + sql, ('x',)))
        assert 'INDEX' in plan, plan
        values = set(v for _, v in scan if v is not None) | set(keys)
        for v in sorted(values):
            want = sorted(str(i) for i, x in scan if x is not None and nocase(x) == nocase(v))
            got = sorted(str(i) for (i,) in c.execute(sql, (v,)))
            assert got == want, (t, v, got, want)
            jet = sorted(str(i) for i, x in scan if x is not None and x.lower() == v.lower())
            out.append('\x1f'.join([t, v] + jet))
    open(oracle, 'w', encoding='utf-8').write('\x1e'.join(out))
prefix = {'write': 'py:', 'change': 'py2:'}.get(mode)
if prefix:
    for i, k in enumerate(keys):
        n = (900000 if mode == 'write' else 950000) + i
        c.execute('INSERT INTO "NUV SemiOuverte"(CodeReponseSO, CodeQuestion, LibelleSO) VALUES(?,13,?)', (n, k))
        c.execute('INSERT INTO Enqueteur(CodeEnqueteur, Nom, Prenom) VALUES(?,?,?)', (n, k, k))
    seen = set()
    for k in keys:
        if k.lower() not in seen:
            seen.add(k.lower())
            c.execute('INSERT INTO "NUV Parametre"(Cle, Valeur) VALUES(?,?)', (prefix + k, k))
if mode == 'change':
    # Renames through the index, and deletes a case pair's one side.
    for t, col, ident, cond in T:
        for k in keys:
            c.execute('UPDATE %s SET %s = %s || \'~\' WHERE %s%s = ?' % (q(t), q(col), q(col), cond, q(col)), (k,))
        c.execute('UPDATE %s SET %s = substr(%s, 1, length(%s) - 1) WHERE %s LIKE \'%%~\'' % (q(t), q(col), q(col), q(col), q(col)))
        c.execute('DELETE FROM %s WHERE %s%s = ?' % (q(t), cond, q(col)), ('zoo',))
c.commit()
check()
)PY";

struct Tools {
  nuvtest::CTempFolder& dir;
  std::string script, keys;
  explicit Tools(nuvtest::CTempFolder& d) : dir(d) {
    script = dir.File("client.py");
    keys = dir.File("keys.txt");
    std::ofstream(script) << kPython;
    std::string joined;
    for (std::size_t i = 0; i < kKeys.size(); ++i) joined += (i ? "\x1e" : "") + kKeys[i];
    std::ofstream(keys, std::ios::binary) << joined;
  }
  // Python's run over the file; the oracle it wrote, per table and value.
  std::map<std::string, std::map<std::string, std::set<std::string>>> Python(
      const std::string& mode, const std::string& path) {
    const std::string oracle = dir.File("oracle.txt");
    const std::string cmd = "python3 " + script + " " + mode + " '" + path + "' " + keys + " " +
                            oracle + " 2>" + dir.File("py.err");
    const int rc = std::system(cmd.c_str());
    std::ifstream err(dir.File("py.err"));
    std::stringstream why;
    why << err.rdbuf();
    EXPECT_EQ(rc, 0) << mode << ": " << why.str();
    std::map<std::string, std::map<std::string, std::set<std::string>>> out;
    std::ifstream in(oracle, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\x1e', start);
      if (end == std::string::npos) end = text.size();
      std::vector<std::string> parts;
      std::size_t p = start;
      for (;;) {
        std::size_t e = text.find('\x1f', p);
        if (e == std::string::npos || e > end) e = end;
        parts.push_back(text.substr(p, e - p));
        if (e == end) break;
        p = e + 1;
      }
      if (parts.size() >= 2)
        out[parts[0]][parts[1]] = std::set<std::string>(parts.begin() + 2, parts.end());
      start = end + 1;
    }
    return out;
  }
  static std::string Shell(const std::string& path, const std::string& sql) {
    const std::string cmd = "sqlite3 '" + path + "' \"" + sql + "\" 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[512];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

// The suite's SQL, its table-type Seek and its check find exactly the rows
// the oracle finds by a full scan.
void ExpectSuiteFinds(const std::string& path, bool readOnly,
                      const std::map<std::string, std::map<std::string, std::set<std::string>>>& oracle) {
  if (!readOnly) EXPECT_EQ(Database::CheckIntegrity(path), "");
  Database db = Database::Open(path, readOnly);
  for (const Keyed& k : kIndexes) {
    auto found = oracle.find(k.table);
    ASSERT_NE(found, oracle.end()) << k.table;
    ASSERT_GT(found->second.size(), kKeys.size() / 2) << k.table;
    for (const auto& [value, want] : found->second) {
      std::string sql = std::string("SELECT [") + k.id + "] FROM [" + k.table + "] WHERE " +
                        (k.question ? "CodeQuestion = 13 AND " : "") + "[" + k.text + "] = ?";
      std::set<std::string> got;
      for (Recordset rs = db.OpenRecordset(sql, dbOpenSnapshot, {Value(value)}); !rs.IsEOF();
           rs.MoveNext())
        got.insert(rs.GetField(0).ToText());
      EXPECT_EQ(got, want) << k.table << " SQL '" << value << "'";
      Recordset t = db.OpenRecordset(k.table);
      t.SetIndex(k.index);
      const bool hit = k.question ? t.SeekKeys("=", 13, value) : t.SeekKeys("=", value);
      EXPECT_EQ(hit, !want.empty()) << k.table << " Seek '" << value << "'";
      std::set<std::string> walked;
      if (hit)
        for (; !t.IsEOF() && want.count(t.GetField(k.id).ToText()); t.MoveNext())
          walked.insert(t.GetField(k.id).ToText());
      EXPECT_EQ(walked, want) << k.table << " Seek '" << value << "'";
    }
  }
}

// The suite's own writes: the keys through table-type AddNew, then a rename
// and a delete through its SQL.
void SuiteWrites(const std::string& path, const std::string& prefix) {
  Database db = Database::Open(path);
  Recordset so = db.OpenRecordset(nuv::qes::kSemiOuverte);
  Recordset who = db.OpenRecordset(nuv::qes::kEnqueteur);
  Recordset par = db.OpenRecordset(nuv::qes::kParametre);
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    so.AddNew();
    so.SetField("CodeQuestion", Value(13));
    so.SetField("LibelleSO", Value(kKeys[i]));
    so.Update();
    who.AddNew();
    who.SetField("Nom", Value(kKeys[i]));
    who.SetField("Prenom", Value(kKeys[i]));
    who.Update();
  }
  for (const std::string& k : kUniqueKeys) {
    par.AddNew();
    par.SetField("Cle", Value(prefix + k));
    par.SetField("Valeur", Value(k));
    par.Update();
  }
  db.Execute("UPDATE [NUV SemiOuverte] SET LibelleSO = 'Œuvre d''art' WHERE LibelleSO = 'œuvre'",
             dbFailOnError);
  db.Execute("DELETE FROM Enqueteur WHERE Nom = 'ébène'", dbFailOnError);
  db.Execute("UPDATE [NUV Parametre] SET Valeur = 'x' WHERE Cle = ?", dbFailOnError,
             {Value(prefix + "ÉGLISE")});
}

// The file as the suite wrote it before: its text indexes in Jet's order
// under the name NOCASE, without the marker.
void WriteAsBefore(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // SQLite's order for ASCII texts (as Jet's agrees with it there), any
  // other for the rest: the bytes backwards.
  sqlite3_create_collation(
      db, "NOCASE", SQLITE_UTF8, nullptr, [](void*, int n1, const void* a, int n2, const void* b) {
        const auto* x = static_cast<const unsigned char*>(a);
        const auto* y = static_cast<const unsigned char*>(b);
        bool ascii = true;
        for (int i = 0; i < n1; ++i) ascii = ascii && x[i] < 0x80;
        for (int i = 0; i < n2; ++i) ascii = ascii && y[i] < 0x80;
        if (ascii) {
          const int n = std::min(n1, n2);
          for (int i = 0; i < n; ++i) {
            const int cx = std::tolower(x[i]), cy = std::tolower(y[i]);
            if (cx != cy) return cx < cy ? -1 : 1;
          }
          return n1 - n2;
        }
        for (int i = 0; i < n1 && i < n2; ++i)
          if (x[n1 - 1 - i] != y[n2 - 1 - i]) return x[n1 - 1 - i] < y[n2 - 1 - i] ? -1 : 1;
        return n1 - n2;
      });
  EXPECT_EQ(sqlite3_exec(db, "REINDEX NOCASE; DELETE FROM __jet_db WHERE key='collation'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

}  // namespace

TEST(SurveyOtherClients, TextKeyedIndexesReadAlikeWhoeverWroteThem) {
  if (std::system("python3 -c 'import sqlite3' >/dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 and the sqlite3 shell are needed";
  nuvtest::CTempFolder dir;
  const std::string base = dir.File("cafe.qes");
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(base));
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(base, 60, work)) << work.error;
  EXPECT_EQ(Tools::Shell(base, "PRAGMA integrity_check"), "ok");
  Tools tools(dir);

  // The campaign's wave files as the build writes them.
  for (int wave = 1; wave <= nuvsample::kCampaignWaves; ++wave) {
    const std::string w = dir.File("wave" + std::to_string(wave) + ".qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeWave(wave)->SaveToQesFormat(w));
    nuvsample::SFieldwork walked;
    ASSERT_TRUE(nuvsample::RunFieldwork(w, 30, walked)) << walked.error;
    EXPECT_EQ(Tools::Shell(w, "PRAGMA integrity_check"), "ok") << wave;
    ExpectSuiteFinds(w, true, tools.Python("check", w));
  }

  // The suite writes, the others read and change, the suite reads back.
  const std::string a = dir.File("suite-first.qes");
  fs::copy_file(base, a);
  SuiteWrites(a, "jet:");
  EXPECT_EQ(Tools::Shell(a, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Tools::Shell(a, "SELECT count(*) FROM Enqueteur WHERE Nom = 'Àvion'"), "1");
  tools.Python("check", a);
  auto oracle = tools.Python("change", a);
  ExpectSuiteFinds(a, false, oracle);
  ExpectSuiteFinds(a, true, oracle);

  // The others write first, the suite reads, changes, and the others read.
  const std::string b = dir.File("outside-first.qes");
  fs::copy_file(base, b);
  oracle = tools.Python("write", b);
  ExpectSuiteFinds(b, false, oracle);
  SuiteWrites(b, "jet:");
  oracle = tools.Python("check", b);
  ExpectSuiteFinds(b, true, oracle);
  EXPECT_EQ(Tools::Shell(b, "PRAGMA integrity_check"), "ok");

  // A file the suite wrote before: a read-only open finds the rows without
  // trusting its indexes, the first writable open builds them again.
  WriteAsBefore(b);
  EXPECT_NE(Tools::Shell(b, "PRAGMA integrity_check"), "ok");
  ExpectSuiteFinds(b, true, oracle);
  EXPECT_NE(Tools::Shell(b, "PRAGMA integrity_check"), "ok");  // read-only: untouched
  Database::Open(b).Close();
  EXPECT_EQ(Tools::Shell(b, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Tools::Shell(b, "SELECT value FROM __jet_db WHERE key='collation'"), "nocase");
  ExpectSuiteFinds(b, false, tools.Python("check", b));
}

// Three regenerations of every screen, as "Générer tout" leaves them (the
// old screens flagged deleted, held by the undo list, the new ones added),
// then a save of the screens: the file holds the live screens alone, for
// Python's sqlite3 and the sqlite3 shell, every other row as it was, and the
// file reads back with the same screens.
TEST(SurveyOtherClients, ASaveAfterRegenerationsWritesTheLiveScreensAlone) {
  if (std::system("python3 -c 'import sqlite3' >/dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 and the sqlite3 shell are needed";
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("cafe.qes");
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(path));
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(path, 20, work)) << work.error;
  // Every table's rows but the screens' and the parameters a save of them rewrites.
  auto otherRows = [&] {
    std::string all;
    std::istringstream tables(Tools::Shell(path, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    for (std::string t; std::getline(tables, t);)
      if (t != "NUV Ecran" && t != "NUV GroupeEcran" && t != "NUV Parametre")
        all += t + "\n" + Tools::Shell(path, "SELECT * FROM [" + t + "] ORDER BY 1") + "\n";
    return all;
  };
  const std::string before = otherRows();
  ASSERT_NE(before.find("NUV Reponse1\n1|"), std::string::npos) << "the interviews";

  CQuestionnaire q;
  ASSERT_TRUE(q.ReadFromQesFormat(path)) << q.GetLastError();
  if (q.GetScreenGroupCount() == 0) q.AddScreenGroupFromSettings(CGenerationSettings(), true);
  constexpr int kScreens = 20;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < q.GetNbreEcran(); ++i) q.GetAdrEcran(i)->SetDeleted();
    q.GetAdrScreenGroup(0)->m_screens.clear();
    for (int s = 0; s < kScreens; ++s) {
      auto screen = std::make_unique<CEcran>(&q);
      screen->SetGroup(0);
      screen->SetCaption("Ecran " + std::to_string(round) + "." + std::to_string(s), false);
      q.GetAdrScreenGroup(0)->AddScreen(q.AddEcran(std::move(screen)));
    }
  }
  ASSERT_GE(q.GetNbreEcran(), 3 * kScreens);
  std::vector<std::int32_t> live;
  for (int i = 0; i < q.GetNbreEcran(); ++i)
    if (!q.GetEcran(i).IsDeleted()) live.push_back(q.GetEcran(i).GetCodeEcran());
  ASSERT_TRUE(q.SauverEcrans(path, false)) << q.GetLastError();

  EXPECT_EQ(Tools::Shell(path, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Tools::Shell(path, "SELECT count(*) FROM [NUV Ecran]"), std::to_string(kScreens));
  const std::string python = "python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                             "print(c.execute('SELECT count(*), min(Ordre), max(Ordre) FROM [NUV Ecran]').fetchone())\" '" +
                             path + "'";
  std::string out;
  if (FILE* p = ::popen(python.c_str(), "r")) {
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  EXPECT_EQ(out, "(" + std::to_string(kScreens) + ", 0, " + std::to_string(kScreens - 1) + ")\n");
  EXPECT_EQ(otherRows(), before) << "a save of the screens touches no other row";

  CQuestionnaire back;
  ASSERT_TRUE(back.ReadFromQesFormat(path)) << back.GetLastError();
  ASSERT_EQ(back.GetNbreEcran(), kScreens);
  for (int s = 0; s < kScreens; ++s) {
    EXPECT_EQ(back.GetEcran(s).GetCodeEcran(), live[static_cast<std::size_t>(s)]);
    EXPECT_EQ(back.GetScreenGroup(0).GetScreenIndex(s), s);
  }
}
