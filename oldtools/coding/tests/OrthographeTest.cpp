// The spell check of a text control: each unknown word selected and put to
// the dialog, the answer written back, the check going on after it.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "oldtools/coding/DeZeza.h"
#include "oldtools/coding/Orthographe.h"
#include "oldtools/coding/tests/Dictionnaire.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace zuzevi;

struct CControle : IControleTexte {
  std::string texte;
  std::vector<std::pair<std::int32_t, std::int32_t>> selections;
  std::string Texte() const override { return texte; }
  void DefinirTexte(const std::string& t) override { texte = t; }
  void Selectionner(std::int32_t d, std::int32_t l) override { selections.emplace_back(d, l); }
};

// The user's answers in turn: a word, "" to cancel, or "*mot" for change
// all to mot.
struct CUtilisateur {
  std::deque<std::string> reponses;
  std::vector<std::string> mots;
  bool operator()(const std::string& mot, const std::string&, std::string& remplacement) {
    mots.push_back(mot);
    if (reponses.empty()) return false;
    std::string r = reponses.front();
    reponses.pop_front();
    if (r.empty()) return false;
    if (r[0] == '*') {
      r.erase(0, 1);
      dezeza::SPLChangerTous(mot, r);
    }
    remplacement = r == "=" ? mot : r;
    return true;
  }
};

struct CVerification : ::testing::Test {
  nuvtest::CTempFolder dossier;
  void SetUp() override {
    ZUZEVI_PASSER_SANS_DICTIONNAIRE();
    dezeza::SPLDefinirDossier(zuzevitest::DossierDictionnaire());
    dezeza::SPLDefinirListePersonnelle(dossier.File("perso.dic"));
    ASSERT_EQ(dezeza::SPLInitialiser(1036), -1);
    dezeza::SPLTerminer();
    OrthographeInitialisee = true;
  }
  void TearDown() override {
    OrthographeInitialisee = false;
    dezeza::SPLDefinirDossier("");
    dezeza::SPLDefinirListePersonnelle("");
  }
  bool Verifier(CControle& c, CUtilisateur& u) {
    return VerifierOrthographe(
        c, [&u](const std::string& m, const std::string& s, std::string& r) { return u(m, s, r); });
  }
};

TEST_F(CVerification, WordsAreReplacedOrPassedAndTheCheckGoesOn) {
  struct Cas {
    const char* texte;
    std::vector<std::string> reponses;
    const char* apres;
    bool resultat;
    std::vector<std::pair<std::int32_t, std::int32_t>> selections;
  } cas[] = {
      // Replaced: the rest is checked from just after the new word.
      {"Le chein noir", {"chat"}, "Le chat noir", true, {{3, 5}}},
      {"Le chein nior", {"chat", "noir"}, "Le chat noir", true, {{3, 5}, {8, 4}}},
      // Ignored: unchanged, and the next word is found after it.
      {"chein et chein", {"=", "="}, "chein et chein", true, {{0, 5}, {9, 5}}},
      // Cancelled on the second word: the first correction stays.
      {"chein et nior", {"chien", ""}, "chien et nior", false, {{0, 5}, {9, 4}}},
      // Nothing unknown.
      {"Le chat noir", {}, "Le chat noir", true, {}},
      // Offsets count characters: "très" and "café" hold two-byte letters.
      {"très bonn café chein", {"bon", "chien"}, "très bon café chien", true, {{5, 4}, {14, 5}}},
      // An empty answer deletes the word.
      {"le qzx chat", {""}, "le qzx chat", false, {{3, 3}}},
      {"le qzx chat", {" "}, "le   chat", true, {{3, 3}}},
      // Change all: the later occurrence is replaced without a question,
      // by its own replacement even after another answer.
      {"chein nior chein", {"*chien", "noir"}, "chien noir chien", true, {{0, 5}, {6, 4}}},
  };
  for (const Cas& c : cas) {
    CControle controle;
    controle.texte = c.texte;
    CUtilisateur u;
    u.reponses.assign(c.reponses.begin(), c.reponses.end());
    EXPECT_EQ(Verifier(controle, u), c.resultat) << c.texte;
    EXPECT_EQ(controle.texte, c.apres) << c.texte;
    EXPECT_EQ(controle.selections, c.selections) << c.texte;
    dezeza::SPLTerminer();
  }
}

TEST_F(CVerification, ACancelEndsTheCheckButNotTheLibrary) {
  CControle controle;
  controle.texte = "chein chein";
  CUtilisateur u;
  u.reponses = {"*chien", ""};
  // The second occurrence follows the change-all: the check ends true.
  EXPECT_TRUE(Verifier(controle, u));
  EXPECT_EQ(controle.texte, "chien chien");
  controle.texte = "chein nior";
  u.reponses = {""};
  u.mots.clear();
  EXPECT_FALSE(Verifier(controle, u));
  // The change-all lasts while no check was cancelled: only "nior" is asked.
  EXPECT_EQ(controle.texte, "chien nior");
  EXPECT_EQ(u.mots, std::vector<std::string>{"nior"});
  // The next check (another F7) still works, the change-all forgotten.
  controle.texte = "chein";
  u.reponses = {"chat"};
  u.mots.clear();
  EXPECT_TRUE(Verifier(controle, u));
  EXPECT_EQ(u.mots, std::vector<std::string>{"chein"});
  EXPECT_EQ(controle.texte, "chat");
}

TEST_F(CVerification, WithoutTheLibraryOrForAHugeTextNothingIsChecked) {
  CControle controle;
  controle.texte = "chein";
  CUtilisateur u;
  OrthographeInitialisee = false;
  EXPECT_TRUE(Verifier(controle, u));
  EXPECT_TRUE(u.mots.empty());
  OrthographeInitialisee = true;
  // 100 KB: refused with a message, at once.
  controle.texte = std::string(100000, 'a');
  nuvtest::Prompter().AnswerMessage(IDOK, "32767");
  EXPECT_FALSE(Verifier(controle, u));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(u.mots.empty());
}

// The dictionary folder of NUVRA.INI, else the system's French one.
TEST(Orthographe, TheSettingNamesTheDictionaryFolder) {
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  zuzevitest::CModule module;
  nuvtest::CTempFolder dossier;
  dezeza::SPLDefinirListePersonnelle(dossier.File("perso.dic"));
  std::string mot, s;
  std::int32_t p = 0, l = 0;
  struct Cas {
    std::string dossier;
    bool pret;
    std::int16_t matin;  // "matin" is not in the small dictionary
  } cas[] = {{nuvtest::TestDir() + "fixtures", true, 1}, {"", true, 0}, {dossier.Path(), false, 0}};
  for (const Cas& c : cas) {
    ASSERT_TRUE(EcrireIni("Orthographe", "Dictionnaires", c.dossier));
    EXPECT_EQ(InitialiserOrthographe(), c.pret) << c.dossier;
    EXPECT_EQ(OrthographeInitialisee, c.pret);
    if (c.pret) {
      EXPECT_EQ(dezeza::SPLVerifier("le matin", mot, p, l, s), c.matin) << c.dossier;
    }
  }
  OrthographeInitialisee = false;
  dezeza::SPLDefinirDossier("");
  dezeza::SPLDefinirListePersonnelle("");
}

TEST(Orthographe, WordReplacementCountsCharacters) {
  EXPECT_EQ(RemplacerMot("Le chien noir", "chat", 3, 5), "Le chat noir");
  EXPECT_EQ(RemplacerMot("éé chien", "x", 3, 5), "éé x");
  EXPECT_EQ(RemplacerMot("abc", "x", 5, 2), "abcx");
  EXPECT_EQ(CouperAuNul(std::string("mot\0reste", 9)), "mot");
  EXPECT_EQ(NombreCaracteres("très"), 4);
}

}  // namespace
