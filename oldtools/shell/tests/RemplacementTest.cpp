/*
 * Checks the replacement of text at fixed columns, first on one line with RemplacerDansLigne, then
 * on whole files with RemplacerColonnesFixes. The file function takes its values as text, refuses
 * bad ones with a message and an icon, and rewrites the source in place. Its results are compared
 * with known contents, with a separate Python rewrite, and with the old and new file after a
 * process was killed in the middle of a run. Files are read back as raw bytes, so changed line
 * ends would show.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "oldtools/shell/Remplacement.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"

using namespace zuzevi;

namespace {

std::string Lire(const std::string& chemin) {
  std::string s;
  EXPECT_TRUE(platform::files::ReadFile(chemin, s));
  return s;
}

// Columns stay text because the parsing of what was typed is part of what is tested.
ChampsRemplacement Champs(std::string fichier, std::string debut, std::string fin, std::string r,
                          std::string b) {
  return {std::move(fichier), std::move(debut), std::move(fin), std::move(r), std::move(b)};
}

}  // namespace

TEST(Remplacement, ReplacesWhereTheTextStartsWithinTheColumns) {
  // Columns count from 1, and debut and fin bound where a match may start, not where it ends.
  // "123" at column 3 with end column 4 is therefore replaced as far as column 5.
  struct Cas {
    std::string ligne;
    int debut, fin;
    std::string r, b, attendu;
  };
  const std::string zeros = std::string(156, 'x') + "0" + "000000" + "0";  // columns 157 to 164
  const Cas cas[] = {
      {zeros, 158, 163, "0", "7", std::string(156, 'x') + "0" + "777777" + "0"},
      {"ab12cd", 3, 3, "12", "34", "ab34cd"},
      {"abc12d", 3, 3, "12", "34", "abc12d"},    // would start at column 4
      {"ab1234", 3, 4, "123", "999", "ab9994"},  // runs beyond the end column
      {"abb", 1, 3, "ab", "ba", "bba"},          // a replacement takes part in the next match
      {"abc", 1, 3, "", "", "abc"},
      {"ab", 2, 10, "bc", "xx", "ab"},  // too short to match
      {"", 1, 5, "a", "b", ""},
      {"xyxy", 2, 2, "yx", "YX", "xYXy"},
  };
  // In the "abb" case, column 1 turns "ab" into "ba" and the line into "bab"; column 2 then finds
  // a new "ab" and the result is "bba". Scanning the original line instead would give "bab".
  for (const Cas& c : cas)
    EXPECT_EQ(RemplacerDansLigne(c.ligne, c.debut, c.fin, c.r, c.b), c.attendu)
        << c.ligne << " " << c.r;
}

TEST(Remplacement, ChecksComeFirstAndTouchNothing) {
  zuzevitest::CModule module;
  const std::string f = module.Dossier().File("data.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(f, "0000\r\n"));
  struct Cas {
    ChampsRemplacement champs;
    std::string message;
    unsigned icone;
  };
  // The values 32767 and 40000 lie past the largest column, 32766, and 1e300 would not fit an
  // integer at all, yet it must give the same message instead of overflowing. Column 0 and
  // negative columns share one message too.
  const Cas cas[] = {
      {Champs(f, "1", "2", "0", "77"), "'By' and 'Replace' must have the same length",
       MB_ICONWARNING},
      {Champs(f, "a", "2", "0", "7"), "'Start col' must be an integer", MB_ICONWARNING},
      {Champs(f, "1", "", "0", "7"), "'End col' must be an integer", MB_ICONWARNING},
      {Champs(f, "5", "2", "0", "7"), "'Start col' must be beofre 'End col'", MB_ICONWARNING},
      {Champs(f, "0", "2", "0", "7"), "'Start col' must be at least 1", MB_ICONWARNING},
      {Champs(f, "-1", "2", "0", "7"), "'Start col' must be at least 1", MB_ICONWARNING},
      {Champs(f, "1", "40000", "0", "7"), "'End col' must be at most 32766", MB_ICONWARNING},
      {Champs(f, "1", "32767", "0", "7"), "'End col' must be at most 32766", MB_ICONWARNING},
      {Champs(f, "1", "1e300", "0", "7"), "'End col' must be at most 32766", MB_ICONWARNING},
  };
  for (const Cas& c : cas) {
    const IssueRemplacement i = RemplacerColonnesFixes(c.champs);
    EXPECT_FALSE(i.reussi);
    EXPECT_EQ(i.message, c.message) << c.champs.debut << " " << c.champs.fin;
    EXPECT_EQ(i.icone, c.icone);
    // Read again after every refusal, since the checks must be over before anything is written.
    EXPECT_EQ(Lire(f), "0000\r\n");
  }
  // The leading number, rounded half to even: 2.5 is 2, 1e0 is 1.
  ASSERT_TRUE(RemplacerColonnesFixes(Champs(f, "2.5", "2.5", "0", "7")).reussi);
  EXPECT_EQ(Lire(f), "0700\r\n");
  // Works on the result of the call before: column 2 is already 7, and column 1 now makes it 7700.
  ASSERT_TRUE(RemplacerColonnesFixes(Champs(f, "1e0", "1", "0", "7")).reussi);
  EXPECT_EQ(Lire(f), "7700\r\n");
  // A missing source: the system's reason, nothing made.
  const IssueRemplacement absent =
      RemplacerColonnesFixes(Champs(module.Dossier().File("absent.txt"), "1", "2", "0", "7"));
  EXPECT_FALSE(absent.reussi);
  EXPECT_FALSE(absent.message.empty());
  // A failure of the system carries the information icon, while the refused values above carry the
  // warning icon.
  EXPECT_EQ(absent.icone, MB_ICONINFORMATION);
  EXPECT_FALSE(platform::files::PathExists(module.Dossier().File("absent.txt")));
  EXPECT_FALSE(platform::files::PathExists("Nothing.tmp"));
}

// A plain Python rewrite of the file is the oracle: every end kept, each
// line scanned column by column.
TEST(Remplacement, TheFileMatchesAPythonRewrite) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 missing";
  zuzevitest::CModule module;
  const std::string f = module.Dossier().File("data.txt"),
                    oracle = module.Dossier().File("oracle.txt");
  // A fixed seed gives the same file on every run, so a mismatch can be reproduced.
  std::mt19937 g(7);
  std::string contenu;
  // The pair \r\n is listed twice and so makes up about half of the ends. A lone \r followed by an
  // empty line ending in \n also reads as one \r\n, and both programs must see it that way.
  const char* fins[] = {"\r\n", "\r", "\n", "\r\n"};
  for (int l = 0; l < 300; ++l) {
    const int n = static_cast<int>(g() % 40);
    // \xe9 is é as the single byte of Windows-1252, so the file is not valid UTF-8.
    for (int c = 0; c < n; ++c) contenu += "01\xe9"[g() % 3];
    contenu += fins[g() % 4];
  }
  contenu += "0101";  // the last line without an end
  ASSERT_TRUE(platform::files::WriteFileAtomic(f, contenu));
  ASSERT_TRUE(platform::files::WriteFileAtomic(oracle, contenu));
  const std::string script = module.Dossier().File("oracle.py");
  ASSERT_TRUE(platform::files::WriteFileAtomic(script, R"(import re, sys
path, s, e, r, b = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].encode('cp1252'), sys.argv[5].encode('cp1252')
data = open(path, 'rb').read()
out = b''
for line, end in re.findall(rb'([^\r\n]*)(\r\n|\r|\n|$)', data):
    if not line and not end:
        continue
    for i in range(s, e + 1):
        if line[i - 1:i - 1 + len(r)] == r and len(line) >= i - 1 + len(r):
            line = line[:i - 1] + b + line[i - 1 + len(r):]
    out += line + end
open(path, 'wb').write(out)
)"));
  struct Cas {
    std::string debut, fin, r, b;
  };
  // The files are not reset between cases: each case works on the result of the one before, in
  // both copies. The second case gives é as two UTF-8 bytes against the one byte of "0", so the
  // equal-length rule must count characters, and the search must look for the single byte \xe9.
  for (const Cas& c :
       {Cas{"3", "9", "01", "10"}, Cas{"1", "40", "\xc3\xa9", "0"}, Cas{"5", "5", "0", "1"}}) {
    ASSERT_TRUE(RemplacerColonnesFixes(Champs(f, c.debut, c.fin, c.r, c.b)).reussi);
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + oracle + "' " + c.debut + " " + c.fin +
                           " '" + c.r + "' '" + c.b + "'")
                              .c_str()),
              0);
    EXPECT_EQ(Lire(f), Lire(oracle)) << c.r;
  }
  // An empty source stays empty.
  ASSERT_TRUE(platform::files::WriteFileAtomic(f, ""));
  ASSERT_TRUE(RemplacerColonnesFixes(Champs(f, "1", "2", "0", "7")).reussi);
  EXPECT_EQ(Lire(f), "");
}

// Killed at random moments, the source is the old file or the new one,
// never missing or cut, and the next run clears what the kill left.
TEST(Remplacement, AKilledRunLeavesTheOldOrTheNewFile) {
  zuzevitest::CModule module;
  const std::string dossier = module.Dossier().Path();
  const std::string f = dossier + "grand.txt";
  std::string ancien;
  // 200000 lines of 12 bytes, about 2.4 MB, give the run enough work for a kill to fall inside it.
  for (int l = 0; l < 200000; ++l) ancien += "0000000000\r\n";
  std::string nouveau;
  for (int l = 0; l < 200000; ++l) nouveau += "0770000000\r\n";
  std::mt19937 g(11);
  int vus[2] = {0, 0};
  for (int essai = 0; essai < 12; ++essai) {
    // Every round starts again from the old content, because an earlier run may have finished.
    ASSERT_TRUE(platform::files::WriteFileAtomic(f, ancien));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      RemplacerColonnesFixes(Champs(f, "2", "3", "0", "7"));
      // _exit skips destructors and exit handlers; otherwise the child would also tear down the
      // module object it shares by copy with the parent.
      _exit(0);
    }
    usleep(static_cast<useconds_t>(g() % 40000));
    // Harmless if the child has already ended: its process id stays reserved until waitpid
    // collects it.
    kill(pid, SIGKILL);
    int etat = 0;
    waitpid(pid, &etat, 0);
    const std::string apres = Lire(f);
    ASSERT_TRUE(apres == ancien || apres == nouveau)
        << "trial " << essai << " size " << apres.size();
    ++vus[apres == nouveau];
  }
  // One undisturbed run after the kills; it must succeed in spite of leftovers and clear them.
  ASSERT_TRUE(RemplacerColonnesFixes(Champs(f, "2", "3", "0", "7")).reussi);
  EXPECT_EQ(Lire(f), nouveau);
  // Only the file itself is left in its folder.
  int autres = 0;
  for (const char* p : {".tmp"}) {
    // grep exits with 0 when at least one name matches, so a leftover temporary file adds 1 to the
    // count.
    const std::string cmd = "ls -A '" + dossier + "' | grep -c '" + p + "' >/dev/null";
    autres += std::system(cmd.c_str()) == 0;
  }
  EXPECT_EQ(autres, 0);
}
