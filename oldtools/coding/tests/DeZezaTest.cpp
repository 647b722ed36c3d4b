// The spell checker over Hunspell: words found by character offsets, the
// change-all and ignore-all lists, the personal word list and the French
// dictionary that scripts/install-deps installs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "oldtools/coding/DeZeza.h"
#include "platform/files/Files.h"
#include "oldtools/coding/tests/Dictionnaire.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace dezeza;

std::string Fixtures() { return zuzevitest::DossierDictionnaire(); }

// The small dictionary of the fixtures, a personal list of the test's own.
struct CPetitDictionnaire {
  nuvtest::CTempFolder dossier;
  CPetitDictionnaire() {
    SPLDefinirDossier(Fixtures());
    SPLDefinirListePersonnelle(dossier.File("perso.dic"));
    EXPECT_EQ(SPLInitialiser(1036), -1) << SPLErreur();
    SPLTerminer();
  }
  ~CPetitDictionnaire() {
    SPLDefinirDossier("");
    SPLDefinirListePersonnelle("");
  }
};

struct Trouve {
  std::int16_t resultat;
  std::int32_t position, longueur;
  std::string mot, suggestions;
};

Trouve Verifier(const std::string& texte) {
  Trouve t{};
  t.resultat = SPLVerifier(texte, t.mot, t.position, t.longueur, t.suggestions);
  return t;
}

TEST(DeZeza, FindsTheFirstUnknownWordByCharacters) {
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  CPetitDictionnaire d;
  struct Cas {
    const char* texte;
    std::int16_t resultat;
    std::int32_t position, longueur;
    const char* mot;
  } cas[] = {
      {"Le chien noir", 0, 0, 0, ""},
      {"Le chein noir", 1, 3, 5, "chein"},
      {"Très bon café", 0, 0, 0, ""},
      {"très bonn café", 1, 5, 4, "bonn"},  // "très" is 4 characters, 5 bytes
      {"Le café 42 est bon, le A4 aussi", 1, 26, 5, "aussi"},
      {"J'aime le goût", 0, 0, 0, ""},
      {"l’chat l'maison", 0, 0, 0, ""},
      {"", 0, 0, 0, ""},
      {"   ...  !? ", 0, 0, 0, ""},
      {"chat-noir est-ce", 1, 10, 6, "est-ce"},
      {"noir Été", 1, 5, 3, "Été"},
  };
  for (const Cas& c : cas) {
    const Trouve t = Verifier(c.texte);
    EXPECT_EQ(t.resultat, c.resultat) << c.texte;
    if (c.resultat == 0) continue;
    EXPECT_EQ(t.position, c.position) << c.texte;
    EXPECT_EQ(t.longueur, c.longueur) << c.texte;
    EXPECT_EQ(t.mot, c.mot) << c.texte;
  }
  // Suggestions end with a zero character each.
  const Trouve t = Verifier("chein");
  EXPECT_EQ(t.suggestions.substr(0, 6), std::string("chien\0", 6));
}

TEST(DeZeza, ChangeAllAndIgnoreAllLastUntilTheCheckEnds) {
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  CPetitDictionnaire d;
  SPLChangerTous("chein", "chien");
  SPLIgnorerTous("mauvais");
  Trouve t = Verifier("mauvais chein");
  EXPECT_EQ(t.resultat, 2);
  EXPECT_EQ(t.position, 8);
  EXPECT_EQ(t.longueur, 5);
  EXPECT_EQ(t.suggestions, std::string("chien\0", 6));
  SPLTerminer();
  // The lists are gone, the dictionary stays for the next check.
  t = Verifier("mauvais chein");
  EXPECT_EQ(t.resultat, 1);
  EXPECT_EQ(t.mot, "mauvais");
  EXPECT_EQ(Verifier("le chat").resultat, 0);
}

TEST(DeZeza, AddedWordsAreKeptInThePersonalList) {
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  CPetitDictionnaire d;
  EXPECT_EQ(SPLAjouterDictionnaire("zuzevi"), -1);
  EXPECT_EQ(SPLAjouterDictionnaire("Capucino"), -1);
  std::string contenu;
  ASSERT_TRUE(platform::files::ReadFile(d.dossier.File("perso.dic"), contenu));
  EXPECT_EQ(contenu, "zuzevi\nCapucino\n");
  EXPECT_EQ(Verifier("le zuzevi").resultat, 0);
  // Another list: the words are not known there; back to the first, they are.
  SPLDefinirListePersonnelle(d.dossier.File("autre.dic"));
  ASSERT_EQ(SPLInitialiser(1036), -1);
  EXPECT_EQ(Verifier("le zuzevi").resultat, 1);
  SPLDefinirListePersonnelle(d.dossier.File("perso.dic"));
  ASSERT_EQ(SPLInitialiser(1036), -1);
  EXPECT_EQ(Verifier("le zuzevi Capucino").resultat, 0);
  // A list in a folder that cannot be made: the word is still accepted here.
  SPLDefinirListePersonnelle("/proc/nulle-part/perso.dic");
  ASSERT_EQ(SPLInitialiser(1036), -1);
  EXPECT_EQ(SPLAjouterDictionnaire("ristretto"), 0);
  EXPECT_EQ(Verifier("ristretto").resultat, 0);
}

TEST(DeZeza, ADictionaryThatIsMissingIsAFailure) {
  nuvtest::CTempFolder vide;
  SPLDefinirDossier(vide.Path());
  EXPECT_EQ(SPLInitialiser(1036), 0);
  EXPECT_NE(SPLErreur().find("fr_FR"), std::string::npos);
  Trouve t = Verifier("qzx");
  EXPECT_EQ(t.resultat, 0);  // no dictionary left loaded
  EXPECT_EQ(SPLInitialiser(12345), 0);
  SPLDefinirDossier("");
}

TEST(DeZeza, HostileTextsEndInBoundedTime) {
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  CPetitDictionnaire d;
  const auto debut = std::chrono::steady_clock::now();
  // One 100 KB word, invalid UTF-8, and 100 KB of short unknown words.
  Trouve t = Verifier(std::string(100000, 'z'));
  EXPECT_EQ(t.resultat, 1);
  EXPECT_EQ(t.longueur, 100000);
  EXPECT_TRUE(t.suggestions.empty());
  t = Verifier("chat \xff\xfe chien");
  EXPECT_EQ(t.resultat, 0);
  std::string mots;
  while (mots.size() < 100000) mots += "le chat ";
  mots += "qzx";
  t = Verifier(mots);
  EXPECT_EQ(t.resultat, 1);
  EXPECT_EQ(t.mot, "qzx");
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(20));
}

// The system's French dictionary, installed with the program's dependencies.
TEST(DeZeza, TheSystemFrenchDictionaryLoadsAndSuggests) {
  nuvtest::CTempFolder dossier;
  SPLDefinirDossier("");
  SPLDefinirListePersonnelle(dossier.File("perso.dic"));
  ASSERT_EQ(SPLInitialiser(1036), -1) << SPLErreur();
  EXPECT_EQ(Verifier("Ça m’aide à tenir l’après-midi, c'est très bon.").resultat, 0);
  const Trouve t = Verifier("Je bois un cafée le matin.");
  EXPECT_EQ(t.resultat, 1);
  EXPECT_EQ(t.mot, "cafée");
  EXPECT_EQ(t.position, 11);
  EXPECT_NE(t.suggestions.find(std::string("café\0", 6)), std::string::npos);
  SPLTerminer();
  SPLDefinirListePersonnelle("");
}

}  // namespace
