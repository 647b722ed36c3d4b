/*
 * Checks the settings kept in an INI file: plain and typed reads, the list of three recent files
 * stored under MRU1 to MRU3, and the survival of the file when a writing process is killed. A
 * CModule supplies the file that LireIni and EcrireIni work on, so a new one is made wherever a
 * test needs blank settings. Some tests write the raw file or the keys directly, to reach states
 * that the list functions would not produce themselves. The last test covers only the arithmetic
 * that centres a window.
 */
#include "oldtools/shell/Reglages.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"

using namespace zuzevi;

namespace {

// A fatal assertion here leaves only this helper; the calling test records the failure and goes
// on.
void EcrireFichier(const std::string& chemin, const std::string& texte) {
  ASSERT_TRUE(platform::files::WriteFileAtomic(chemin, texte));
}

ListeRecents Recents() {
  ListeRecents l;
  LireFichiersRecents(l);
  return l;
}

// Writes the keys one by one, past AjouterFichierRecent, so that a list with a hole at its head
// can be set up.
void PoserRecents(const ListeRecents& l) {
  EcrireIni("MRU", "MRU1", l[0]);
  EcrireIni("MRU", "MRU2", l[1]);
  EcrireIni("MRU", "MRU3", l[2]);
}

}  // namespace

TEST(FichierIni, ValuesAreReadAsStoredWithDefaultsAndA254CharacterLimit) {
  zuzevitest::CModule module;
  EXPECT_EQ(LireIni("MRU", "MRU1", "défaut"), "défaut");
  // Section and key are written in lower case and the value has blanks around it: the lookup must
  // ignore case and trim. "Vide" is present without a value, which reads as an empty string and
  // not as the default.
  EcrireFichier(module.Ini(), "[mru]\r\nmru1 = c:\\Enquetes\\A.qes \r\nVide=\r\n[Autre]\r\nMRU1=non\r\n");
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), "c:\\Enquetes\\A.qes");
  EXPECT_EQ(LireIni("MRU", "Vide", "x"), "");
  EXPECT_EQ(LireIni("MRU", "MRU9", "x"), "x");
  EXPECT_EQ(LireIni("Absente", "MRU1", ""), "");
  // 300 characters go in and 254 come back.
  EcrireIni("Colonnage", "NonReponse", std::string(300, 'v'));
  EXPECT_EQ(LireIni("Colonnage", "NonReponse", ""), std::string(254, 'v'));
  // Other sections and keys are kept; accented text is stored in Windows-1252.
  EcrireIni("MRU", "MRU1", "/données/été.qes");
  std::string octets;
  ASSERT_TRUE(platform::files::ReadFile(module.Ini(), octets));
  // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
  // the "e" of "es" would become part of it.
  EXPECT_NE(octets.find("MRU1=/donn\xE9" "es/\xE9t\xE9.qes\r\n"), std::string::npos) << octets;
  EXPECT_NE(octets.find("[Autre]\r\nMRU1=non"), std::string::npos) << octets;
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), "/données/été.qes");
  EXPECT_EQ(LireIni("Autre", "MRU1", ""), "non");
}

TEST(FichierIni, TypedReadersGiveTheDefaultForEveryBadValue) {
  zuzevitest::CModule module;
  struct CaseB { const char* stocke; std::int16_t defaut, attendu; };
  // Only -1 and 0 count as stored booleans, blanks around them aside. "1" is not true: it falls
  // back to the default.
  const CaseB booleens[] = {{"1", 0, 0}, {"-1", 0, -1}, {"0", -1, 0}, {"oui", -1, -1}, {"", 0, 0}, {" -1 ", 0, -1}};
  for (const CaseB& c : booleens) {
    EcrireIni("Colonnage", "EstId", c.stocke);
    EXPECT_EQ(LireIniBooleen("Colonnage", "EstId", c.defaut), c.attendu) << c.stocke;
  }
  EXPECT_EQ(LireIniBooleen("Colonnage", "Absente", -1), -1);
  // Bounds 0 and 0 mean no range check, which lets -40 through. With 1 to 10 both ends are
  // accepted. Fractions round half to even, so 2.5 gives 2 and 3.5 gives 4, and a number too large
  // for 32 bits gives the default 7.
  struct CaseE { const char* stocke; std::int32_t bas, haut, attendu; };
  const CaseE entiers[] = {{"-40", 0, 0, -40}, {"0", 1, 10, 7},  {"11", 1, 10, 7}, {"10", 1, 10, 10},
                           {"2.5", 0, 0, 2},   {"3.5", 0, 0, 4}, {"abc", 0, 0, 7}, {"", 0, 0, 7},
                           {"99999999999", 0, 0, 7}};
  for (const CaseE& c : entiers) {
    EcrireIni("Colonnage", "SizId", c.stocke);
    EXPECT_EQ(LireIniEntier("Colonnage", "SizId", 7, c.bas, c.haut), c.attendu) << c.stocke;
  }
  EXPECT_EQ(LireIniEntier("Colonnage", "Absente", 5, 1, 10), 5);
}

TEST(FichiersRecents, TheListPacksAndMovesEntriesToTheHead) {
  struct Case { ListeRecents avant; const char* ajout; ListeRecents apres; };
  // Entries are compared without case. Adding "a" when "A" is already at the head keeps the stored
  // spelling, but "b" moving up from second place brings its new spelling along. A new fourth
  // entry pushes the last one out.
  const Case cases[] = {
      {{"", "", ""}, "A", {"A", "", ""}},
      {{"A", "B", "C"}, "D", {"D", "A", "B"}},
      {{"A", "B", "C"}, "C", {"C", "A", "B"}},
      {{"A", "B", "C"}, "B", {"B", "A", "C"}},
      {{"A", "B", "C"}, "a", {"A", "B", "C"}},
      {{"A", "B", "C"}, "b", {"b", "A", "C"}},
      {{"", "A", "B"}, "A", {"A", "B", ""}},
      {{"/x/Base.qes", "/x/autre.qes", ""}, "/X/AUTRE.QES", {"/X/AUTRE.QES", "/x/Base.qes", ""}},
  };
  for (const Case& c : cases) {
    zuzevitest::CModule module;
    PoserRecents(c.avant);
    AjouterFichierRecent(c.ajout);
    // The default "?" would show up if a key were missing, so an expected empty entry must really
    // be stored as empty.
    EXPECT_EQ(LireIni("MRU", "MRU1", "?"), c.apres[0]) << c.ajout;
    EXPECT_EQ(LireIni("MRU", "MRU2", "?"), c.apres[1]) << c.ajout;
    EXPECT_EQ(LireIni("MRU", "MRU3", "?"), c.apres[2]) << c.ajout;
  }
  zuzevitest::CModule module;
  // MRU1 is never written here: reading alone must close the hole at the head.
  EcrireIni("MRU", "MRU2", "A");
  EcrireIni("MRU", "MRU3", "B");
  EXPECT_EQ(Recents(), (ListeRecents{"A", "B", ""}));
}

TEST(FichiersRecents, TheFileNameIsTakenAfterEitherSeparatorInCapitals) {
  struct Case { const char* chemin; const char* nom; };
  // Whichever separator comes last counts, even when a path mixes both kinds, and a path that ends
  // in one has an empty name.
  const Case cases[] = {{"c:\\enquetes\\test.qes", "TEST.QES"}, {"/home/ana/enquêtes/été.qes", "ÉTÉ.QES"},
                        {"base.qes", "BASE.QES"},               {"", ""},
                        {"/home/ana/mixte\\fin.qes", "FIN.QES"}, {"dossier/", ""}};
  for (const Case& c : cases) EXPECT_EQ(DonnerNomFichier(c.chemin), c.nom) << c.chemin;
}

TEST(FichierIni, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  zuzevitest::CModule module;
  EcrireIni("MRU", "MRU1", "ancien");
  for (int essai = 0; essai < 5; ++essai) {
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      ::close(tube[0]);
      // The child writes without end and signals once, after its fourth write, so the kill can
      // land anywhere in a later one.
      for (int i = 0;; ++i) {
        EcrireIni("MRU", "MRU1", i % 2 ? "ancien" : "nouveau");
        if (i == 3) (void)!::write(tube[1], "x", 1);
      }
    }
    ::close(tube[1]);
    char c;
    ASSERT_EQ(::read(tube[0], &c, 1), 1);  // a few writes are done
    ::kill(enfant, SIGKILL);
    int status;
    ::waitpid(enfant, &status, 0);
    ::close(tube[0]);
    // The empty default matches neither value, so a lost or cut file fails the check below.
    const std::string v = LireIni("MRU", "MRU1", "");
    EXPECT_TRUE(v == "ancien" || v == "nouveau") << v;
  }
}

TEST(Fenetres, AWindowIsCentredAndOneLargerThanTheScreenGoesNegative) {
  // Half of what is left over on each side: (1000 - 400) / 2 = 300. For the larger window (1000 -
  // 1201) / 2 = -100.5, neither rounded nor held at 0.
  const PositionFeuille p = PositionCentree(1000, 800, 400, 200);
  EXPECT_FLOAT_EQ(p.gauche, 300);
  EXPECT_FLOAT_EQ(p.haut, 300);
  const PositionFeuille q = PositionCentree(1000, 800, 1201, 900);
  EXPECT_FLOAT_EQ(q.gauche, -100.5f);
  EXPECT_FLOAT_EQ(q.haut, -50);
}
