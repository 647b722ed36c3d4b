// The files the designer writes, read by SQLite clients that know nothing of
// the suite: the plain shell's integrity check, and Python's sqlite3 finding
// every row of every table through each of its indexes (so an index built
// with another collation than the reader's, as a redefined NOCASE did,
// shows as rows the index misses).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "authoring/library/DBLibrary.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace {

bool Installed(const char* probe) { return std::system(probe) == 0; }

// "" when both clients agree with the file, else what they said.
std::string CheckedThroughIndexes(const std::string& path, const std::string& mustFind) {
  const std::string script = path + ".indexes.py", out = path + ".indexes.txt";
  std::ofstream(script) << R"PY(import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
problems, rows, found = [], 0, set()
for (table,) in c.execute("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'").fetchall():
    q = '"%s"' % table
    for index in c.execute('PRAGMA index_list(%s)' % q).fetchall():
        name = index[1]
        keys = [k for k in c.execute('PRAGMA index_xinfo("%s")' % name).fetchall() if k[5] == 1]
        if not keys or any(k[2] is None for k in keys):
            continue
        cols = ['"%s"' % k[2] for k in keys]
        where = ' AND '.join('%s COLLATE %s IS ?' % (col, k[4]) for col, k in zip(cols, keys))
        lookup = 'SELECT count(*) FROM %s INDEXED BY "%s" WHERE %s' % (q, name, where)
        for row in c.execute('SELECT rowid, %s FROM %s' % (', '.join(cols), q)).fetchall():
            rows += 1
            for v in row[1:]:
                if isinstance(v, str):
                    found.add(v)
            if c.execute(lookup, row[1:]).fetchone()[0] == 0:
                problems.append('%s: row %d not found through %s' % (table, row[0], name))
if sys.argv[2] and sys.argv[2] not in found:
    problems.append('no indexed row holds %r' % sys.argv[2])
if problems:
    sys.stderr.write('\n'.join(problems[:10]))
    sys.exit(1)
open(sys.argv[3], 'w').write(str(rows))
)PY";
  if (std::system(("python3 '" + script + "' '" + path + "' '" + mustFind + "' '" + out + "' 2>'" + out +
                   ".err'")
                      .c_str()) != 0) {
    std::string text;
    platform::files::ReadFile(out + ".err", text);
    return "python: " + text;
  }
  const std::string shell = out + ".shell";
  if (std::system(("sqlite3 '" + path + "' 'PRAGMA integrity_check;' >'" + shell + "' 2>&1").c_str()) != 0)
    return "sqlite3 did not run";
  std::string answer;
  platform::files::ReadFile(shell, answer);
  return answer == "ok\n" ? "" : "sqlite3: " + answer;
}

}  // namespace

TEST(OutsideReaders, SavedSurveysAndNewLibrariesPassTheShellAndEveryIndexFindsItsRows) {
  if (!Installed("python3 -c 'import sqlite3' >/dev/null 2>&1") || !Installed("command -v sqlite3 >/dev/null 2>&1"))
    GTEST_SKIP() << "python3's sqlite3 or the sqlite3 shell is missing";
  nuvtest::CTempFolder folder;
  // The questionnaire as the designer saves it, then interviews with their
  // other-specify texts, capitals with accents among them ("À la salle de sport").
  const std::string survey = folder.File("café.qes");
  {
    auto q = nuvsample::MakeCoffeeSurvey();
    ASSERT_TRUE(q->SaveToQesFormat(survey)) << q->GetLastError();
  }
  EXPECT_EQ(CheckedThroughIndexes(survey, ""), "") << "as saved";
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(survey, 60, work)) << work.error;
  ASSERT_GT(work.otherTexts, 0);
  EXPECT_EQ(CheckedThroughIndexes(survey, "À la salle de sport"), "") << "with interviews";

  // A library made where the user asked, with its default response blocks,
  // and categories whose names only differ by case and accents.
  const std::string library = folder.File("nouvelle/Bibliothèque.bib");
  nuvtest::Prompter().AnswerMessage(IDYES, "Voulez-vous le créer");
  ASSERT_TRUE(OfferLibraryCreation(library));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  {
    CDBLibrary db(library);
    ASSERT_TRUE(db.Open(false)) << db.GetLastError();
    for (const char* name : {"Église", "église", "Élevage", "zoo", "Zoo"}) {
      CLibCategory category;
      category.m_name = name;
      ASSERT_TRUE(db.SaveCategory(category)) << db.GetLastError();
    }
  }
  EXPECT_EQ(CheckedThroughIndexes(library, ""), "");
}

TEST(OutsideReaders, AMissingLibraryIsMadeOnlyWhenTheUserSaysYesAndItsErrorsAreFrench) {
  nuvtest::CTempFolder folder;
  const std::string library = folder.File("lib.bib");
  nuvtest::Prompter().AnswerMessage(IDNO, library);
  EXPECT_FALSE(OfferLibraryCreation(library));
  EXPECT_FALSE(std::filesystem::exists(library));
  nuvtest::Prompter().AnswerMessage(IDYES, library);
  ASSERT_TRUE(OfferLibraryCreation(library));
  // An existing file is not asked about again.
  EXPECT_TRUE(OfferLibraryCreation(library));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CDBLibrary db(library);
  ASSERT_TRUE(db.Open(true)) << db.GetLastError();
  std::vector<CResponseBlock> blocks;
  ASSERT_TRUE(db.GetResponseBlockList(blocks)) << db.GetLastError();
  std::vector<std::string> names;
  for (const CResponseBlock& block : blocks) names.push_back(block.GetRBName());
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Tableau vertical", "Tableau horizontal"}));

  // A place where no file can be made: the French sentence names the file
  // and what failed, the database's text follows; nothing is left behind.
  const std::string blocked = folder.File("plain.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(blocked, "x"));
  const std::string impossible = blocked + "/lib.bib";
  nuvtest::Prompter().AnswerMessage(IDYES, impossible);
  nuvtest::Prompter().AnswerMessage(IDOK, "Le fichier de bibliothèque \"" + impossible + "\" n'a pas pu être créé.");
  EXPECT_FALSE(OfferLibraryCreation(impossible));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // Ctrl+B's words: the missing one named, with where to set it.
  EXPECT_EQ(MissingLibraryText(library, ""), "");
  EXPECT_NE(MissingLibraryText("", "").find("Options › Paramètres"), std::string::npos);
  EXPECT_NE(MissingLibraryText(folder.File("absent.bib"), "").find(folder.File("absent.bib")), std::string::npos);
  EXPECT_EQ(MissingLibraryText("", library), "") << "the global library alone is browsed";
}
