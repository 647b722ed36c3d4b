/*
 * Writes survey files row by row, loads them with LireQuestionnaire and checks the globals it
 * fills: the question and filter tables, their counts, the highest codes and the version. Most
 * tests start from the one survey written by EcrireEnquete through CFichier; the others build a
 * small or older file of their own. The expected values are tied to single rows of that survey, so
 * a changed row there usually needs changes in several tests. Flags come out as -1 for true, and
 * response codes are read back with CodesDe.
 */
#include "oldtools/shell/Chargement.h"

#include <gtest/gtest.h>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Database.h"
#include "platform/jet/Statement.h"

using namespace zuzevi;
namespace jet = platform::jet;
namespace mem = platform::memory;
using zuzevitest::CEnqueteEcrite;

namespace {

// Converted lists end each item with a NUL character. It is built by count because the literal
// "\0" would give an empty string.
const std::string kNul(1, '\0');

// Headings, a loop with a question under it, linked questions, every kind,
// deleted rows, and four filters.
// `etatVide`: a response whose deleted flag is empty (the common library
// reads it as kept, the older tools as deleted).
void EcrireEnquete(CEnqueteEcrite& e, bool etatVide = true) {
  e.Question(1, 100, "Titre", 0, 0, 0);
  // The three flags are stored with odd values to show how each is read: EstVisible 5 and
  // EstVisibleDansAnalyse 1 both load as -1, while EstOrthographe keeps its 5.
  e.Question(2, 101, "Fume", 1, 1, 0, {{"EstVisible", 5}, {"EstOrthographe", 5}, {"EstVisibleDansAnalyse", 1}});
  // "Non" is written before "Oui" but has order 2, so the loaded list must follow the order field
  // and not the order of writing.
  e.Reponse(101, 2, "Non", 2);
  e.Reponse(101, 1, "Oui", 1);
  e.Reponse(101, 3, "Retirée", 3, jet::Value::Bool(true));
  if (etatVide) e.Reponse(101, 4, "Sans état", 4, jet::Value());
  e.Question(3, 102, "Avis", 1, 4, 0);
  // Null and 0 are replaced on loading: the missing BorneMin becomes kValeurAbsente and
  // NbMaxReponse 0 becomes 1.
  e.Question(4, 103, "Age", 1, 5, 0, {{"BorneMin", jet::Value()}, {"NbMaxReponse", 0}, {"NbreDecimal", 1}});
  e.Question(5, 104, "Marques", 2, 3, 0, {{"NroTableReponseBoucle", 3}, {"IsLevelLink", jet::Value()}});
  e.Reponse(104, 1, "Marque A", 10);
  e.Reponse(104, 2, "Marque B", 11);
  e.Question(6, 105, "Note", 1, 6, 1, {{"NroTableReponse", 2}});
  e.Reponse(105, 2, "2", 21);
  // This response has no order at all and is written second, yet it must load ahead of the one
  // with order 2.
  e.Reponse(105, jet::Value(), "1", 20);
  e.Question(7, 106, "Revenu", 1, 7, 0);
  e.Reponse(106, 1, "0 à 1000", 30);
  e.Reponse(106, 2, "1000 à 2000", 31);
  e.Question(8, 107, "Jour", 1, 8, 0);
  // This question is linked to 101 and has responses of its own. "Oui bis" reuses code 1 of the
  // source's "Oui", so the full list holds that code twice.
  e.Question(9, 108, "Fume2", 1, 1, 0, {{"TypeLiaison", 1}, {"CodeQuestionSource", 101}});
  e.Reponse(108, 1, "Parfois", 40);
  e.Reponse(108, 2, "Oui bis", 1);
  // A deleted question is not loaded, but its code still raises CodeQuestionMax to 900, so that
  // number is not given out again.
  e.Question(10, 900, "Effacée", 1, 1, 0, {{"EstSupprime", -1}});
  e.Reponse(900, 1, "x", 950);
  // An empty deleted flag counts as deleted here, so question 109 must not appear among the loaded
  // ones.
  e.Question(11, 109, "SansEtat", 1, 1, 0, {{"EstSupprime", jet::Value()}});
  e.Question(12, 110, "ToutRetiré", 1, 1, 0);
  // Both responses are deleted, which leaves an existing but empty list, and code 961 still sets
  // CodeModaliteMax.
  e.Reponse(110, 1, "r1", 960, jet::Value::Bool(true));
  e.Reponse(110, 2, "r2", 961, jet::Value::Bool(true));
  // The list "2;9;1" becomes the labels "Non" and "Oui": code 9 belongs to no response and is
  // dropped. "21;;20" is looked up in the arrival question 105, where the labels are "2" and "1",
  // and the empty item between them is skipped.
  e.Ligne("Filtre", {{"TypeFiltre", 1}, {"CodeQuestionDepart", 101}, {"CodeQuestionArrivee", 105},
                     {"TypeCondition", 1}, {"ModalitesFiltres", "2;9;1"}, {"EstBloquant", 1},
                     {"ModalitesNePasPoser", "21;;20"}, {"SpecifierValeur", "22"}, {"SpecifierValeurSinon", "5"},
                     {"EstAvant", -1}, {"EstPendant", 0}, {"EstApres", 0}, {"Message", "Attention"}});
  // Codes 1 and 40 belong to the linked question 108, while -1 and -3 stand for resource texts 278
  // and 280. Its three moment flags are all 0, which loads as during and after. 123456 is too
  // large for 16 bits and is checked in the long field.
  e.Ligne("Filtre", {{"TypeFiltre", 8}, {"CodeQuestionDepart", 108}, {"TypeCondition", 2},
                     {"ModalitesFiltres", "1;40;-1;-3"}, {"SpecifierValeur", "123456"},
                     {"EstAvant", 0}, {"EstPendant", 0}, {"EstApres", 0}});
  e.Ligne("Filtre", {{"TypeFiltre", 2}, {"CodeQuestionDepart", 102}, {"TypeCondition", 3},
                     {"ModalitesFiltres", "1;2"}, {"EstBloquant", -1}, {"SpecifierValeur", "abc"},
                     {"SpecifierValeurSinon", "x"}, {"Condition", "Q102 = 1"}});
  // Question 999 does not exist, so there are no labels to convert to and the list stays as
  // stored.
  e.Ligne("Filtre", {{"TypeFiltre", 3}, {"CodeQuestionDepart", 999}, {"TypeCondition", 1},
                     {"ModalitesFiltres", "3"}, {"SpecifierValeur", "21"}, {"SpecifierValeurSinon", "0"}});
}

// The count comes back apart from the vectors, so only the first n codes are taken. A failed read
// is reported against the running test.
std::vector<std::int32_t> CodesDe(std::int16_t q) {
  std::vector<std::string> l;
  std::vector<std::int32_t> c;
  std::int16_t n = 0;
  EXPECT_TRUE(DonnerModalites(q, l, c, n));
  return {c.begin(), c.begin() + n};
}

// Prepares the survey file for a test and makes it the current one. The module is a member so that
// its folder exists before the constructor body runs and lasts as long as the object. The writer
// is local to the constructor, so it is gone before the test loads anything. A null version writes
// no version text.
struct CFichier {
  zuzevitest::CModule module;
  explicit CFichier(const char* version, bool etatVide = true) {
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    CEnqueteEcrite e(CheminBaseEnquete);
    EcrireEnquete(e, etatVide);
    if (version) e.Version(version);
  }
};

}  // namespace

TEST(Chargement, AWrittenSurveyLoadsWithTheValuesOfEveryRule) {
  CFichier f("3.08");
  std::string erreur;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  EXPECT_EQ(EstBaseUtilisee, -1);
  EXPECT_EQ(VersionMajeure, 3);
  EXPECT_EQ(VersionMineure, 8);
  EXPECT_EQ(EstReponseMaj, -1);
  // Twelve questions are written; 900 is deleted and 109 has an empty flag, which leaves ten.
  ASSERT_EQ(NbQuestions, 10);
  EXPECT_EQ(TabQuestions.size(), 11u);  // one spare record
  EXPECT_EQ(CodeQuestionMax, 900);
  EXPECT_EQ(CodeModaliteMax, 961);
  std::vector<std::int32_t> codes;
  for (int i = 0; i < NbQuestions; ++i) codes.push_back(TabQuestions[i].CodeQuestion);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 110}));
  const QuestionQuestionnaire& fume = TabQuestions[1];
  EXPECT_EQ(fume.EstVisible, -1);
  EXPECT_EQ(fume.EstOrthographe, 5);
  EXPECT_EQ(fume.EstVisibleDansAnalyse, -1);
  EXPECT_EQ(fume.EstChargee, -1);
  EXPECT_EQ(fume.EstSauvegarde, -1);  // empty: the default
  EXPECT_EQ(fume.NbModalites, 2);
  EXPECT_EQ(fume.LibelleLong, "Texte de Fume");
  EXPECT_EQ(stx::STRRenvoyerChaine(&fume.LibellesModalites, 0), "Oui");
  EXPECT_EQ(CodesDe(1), (std::vector<std::int32_t>{1, 2}));
  const QuestionQuestionnaire& age = TabQuestions[3];
  EXPECT_EQ(age.BorneMin, kValeurAbsente);
  EXPECT_EQ(age.BorneMax, 100.0);
  EXPECT_EQ(age.NbMaxReponse, 1);
  // A question without any response row gets no memory blocks, so both handles are 0. Question 110
  // further down differs: its rows exist but are all deleted, so it has handles, the one for codes
  // with size 0.
  EXPECT_EQ(age.CodesModalites, 0u);
  EXPECT_EQ(age.LibellesModalites.hIndex, 0u);
  EXPECT_EQ(TabQuestions[4].NroTableReponseBoucle, 3);
  EXPECT_EQ(TabQuestions[4].IsLevelLink, 0);
  // An empty OrdreModalite comes first.
  EXPECT_EQ(CodesDe(5), (std::vector<std::int32_t>{20, 21}));
  EXPECT_EQ(TabQuestions[5].Indent, 1);
  // A linked question: its source's responses first.
  EXPECT_EQ(CodesDe(8), (std::vector<std::int32_t>{1, 2, 40, 1}));
  const QuestionQuestionnaire& retire = TabQuestions[9];
  EXPECT_EQ(retire.NbModalites, 0);
  EXPECT_NE(retire.LibellesModalites.hIndex, 0u);
  EXPECT_NE(retire.CodesModalites, 0u);
  EXPECT_EQ(mem::GlobalSize(retire.CodesModalites), 0u);

  ASSERT_EQ(NbFiltres, 4);
  EXPECT_EQ(TabFiltres.size(), 5u);
  const FiltreQuestionnaire& f1 = TabFiltres[0];
  EXPECT_EQ(f1.CodeQuestionDepart, 101);
  // Labels follow the order of the stored codes, 2 before 1, and not the order of the responses.
  EXPECT_EQ(f1.ModalitesFiltres, "Non" + kNul + "Oui" + kNul);
  EXPECT_EQ(f1.ModalitesNePasPoser, "2" + kNul + "1" + kNul);
  EXPECT_EQ(f1.EstBloquant, -1);
  // The stored "22" gives 10, as does "abc" in the next filter, while "21" in the last one is kept
  // as 21. For the other value "x" gives 0 and "5" stays 5.
  EXPECT_EQ(f1.ValeurSpecifiee, 10);
  EXPECT_EQ(f1.ValeurSpecifieeSinon, 5);
  EXPECT_EQ(f1.SpecifierValeurInitiale, "22");
  EXPECT_EQ(f1.Message, "Attention");
  EXPECT_EQ(f1.EstAvant, -1);
  EXPECT_EQ(f1.EstPendant, 0);
  EXPECT_EQ(f1.EstApres, 0);
  // The filters come back by rising departure code, 101, 102, 108, 999, although the one of 108
  // was written before that of 102.
  const FiltreQuestionnaire& f3 = TabFiltres[1];
  EXPECT_EQ(f3.CodeQuestionDepart, 102);
  EXPECT_EQ(f3.ModalitesFiltres, "1;2");  // an open question keeps its list
  EXPECT_EQ(f3.ValeurSpecifiee, 10);
  EXPECT_EQ(f3.ValeurSpecifieeSinon, 0);
  EXPECT_EQ(f3.EstAvant, 0);
  EXPECT_EQ(f3.EstPendant, -1);
  EXPECT_EQ(f3.EstApres, -1);
  EXPECT_EQ(f3.Condition, "Q102 = 1");
  // Code 1 is held by both "Oui" and "Oui bis"; the source's response comes first in the list and
  // gives the label.
  const FiltreQuestionnaire& f2 = TabFiltres[2];
  EXPECT_EQ(f2.ModalitesFiltres,
            "Oui" + kNul + "Parfois" + kNul + LireTexteRessource(278) + kNul + LireTexteRessource(280) + kNul);
  EXPECT_EQ(f2.ValeurSpecifieeLongue, 123456);
  EXPECT_EQ(f2.CodeQuestionArrivee, 0);
  EXPECT_EQ(f2.EstBloquant, 0);
  EXPECT_EQ(f2.EstPendant, -1);
  EXPECT_EQ(f2.EstApres, -1);
  const FiltreQuestionnaire& f4 = TabFiltres[3];
  EXPECT_EQ(f4.ModalitesFiltres, "3");
  EXPECT_EQ(f4.ValeurSpecifiee, 21);
}

TEST(Chargement, FiltersAreReadAsTheirVersionStoresThem) {
  struct Case { const char* version; bool converti, valeurs, moments; };
  // Each version switches on one more step. Version 2.5 keeps the codes as text, 3.01 turns them
  // into labels, 3.02 also reads the values and the not-to-ask list, and 3.08 also reads the
  // moments.
  const Case cases[] = {{"2.5", false, false, false}, {"3.01", true, false, false},
                        {"3.02", true, true, false},  {"3.08", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CFichier f(c.version);
    std::string erreur;
    ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    ASSERT_EQ(NbFiltres, 4);
    const FiltreQuestionnaire& f1 = TabFiltres[0];
    EXPECT_EQ(f1.ModalitesFiltres, c.converti ? "Non" + kNul + "Oui" + kNul : "2;9;1");
    EXPECT_EQ(f1.ModalitesNePasPoser, c.valeurs ? "2" + kNul + "1" + kNul : "");
    EXPECT_EQ(f1.SpecifierValeur, c.valeurs ? "22" : "");
    EXPECT_EQ(f1.ValeurSpecifiee, c.valeurs ? 10 : 0);
    EXPECT_EQ(f1.ValeurSpecifieeSinon, c.valeurs ? 5 : 0);
    EXPECT_EQ(TabFiltres[3].ValeurSpecifiee, c.valeurs ? 21 : 0);
    // Before 3.08 the stored moments are ignored: the file says before only, but the filter loads
    // as during and after.
    EXPECT_EQ(f1.EstAvant, c.moments ? -1 : 0);
    EXPECT_EQ(f1.EstPendant, c.moments ? 0 : -1);
    EXPECT_EQ(f1.EstApres, c.moments ? 0 : -1);
  }
}

TEST(Chargement, TheCommonLibraryReadsTheSameQuestionsAndResponses) {
  // The survey is written without the response whose deleted flag is empty, because the two
  // readers disagree on it by design and the counts for question 101 would differ.
  CFichier f("3.11", false);
  ASSERT_TRUE(LireQuestionnaire());
  // The reader has to be installed before Read is called on the questionnaire.
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(CheminBaseEnquete)) << q.GetLastError();
  int vus = 0;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& modele = q.GetQuestion(i);
    std::int16_t index = -1;
    // Questions are paired by code, so the comparison does not depend on both sides using the same
    // positions.
    for (std::int16_t k = 0; k < NbQuestions; ++k)
      if (TabQuestions[k].CodeQuestion == modele.GetCodeQuestion()) index = k;
    ASSERT_GE(index, 0) << modele.GetCodeQuestion();
    ++vus;
    const QuestionQuestionnaire& nous = TabQuestions[index];
    EXPECT_EQ(modele.GetShortcut(), nous.LibelleCourt);
    ASSERT_EQ(modele.GetNbreModalite(), nous.NbModalites) << nous.LibelleCourt;
    std::vector<std::string> l;
    std::vector<std::int32_t> c;
    ASSERT_TRUE(LireModalitesQuestion(index, l, c, false));
    for (int r = 0; r < nous.NbModalites; ++r) {
      EXPECT_EQ(modele.GetModalites()[r]->GetCode(), c[r]) << nous.LibelleCourt << " " << r;
      EXPECT_EQ(modele.GetModalites()[r]->GetShortCaption(), l[r]) << nous.LibelleCourt << " " << r;
    }
  }
  // Each question of the library was found here; equal counts then show that this side has no
  // extra one.
  EXPECT_EQ(vus, NbQuestions);
}

TEST(Chargement, AnOlderDatabaseIsUpgradedOnceThenReloadsUnchanged) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("ancienne.qes");
  {
    jet::Database base = jet::Database::Create(CheminBaseEnquete);
    const char* recentes[] = {"EstArret", "TypeImportation", "ChaineImportation", "BaseImportation",
                              "EstImportationParNumero", "EstQuota", "EstSauvegarde", "EstVisibleDansAnalyse",
                              "NroTableReponseBoucle", "EstTableau", "CodeBoucleSource", "EstDevelopperNiveau",
                              "NroTableReponseReference", "FastFinderBase", "FastFinderQuery",
                              "FastFinderMustMatch", "IsUppercase", "IsLevelLink", "IsExclusive",
                              "RotationBehaviour", "EstAvant", "EstPendant", "EstApres", "NuvDonnees",
                              "AdditionalTables"};
    for (const char* nom : {"Questionnaire", "Modalite", "Filtre"}) {
      jet::TableDef t = *nuv::qes::FindTable(nom);
      // Removing the later columns from a copy of the catalogue's definition gives an older file
      // without keeping one as a binary sample.
      std::erase_if(t.fields, [&](const jet::FieldDef& fd) {
        for (const char* r : recentes)
          if (fd.name == r) return true;
        return false;
      });
      base.CreateTable(t);
    }
  }
  {
    CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(1, 5, "Q5", 1, 1, 0);
    e.Reponse(5, 1, "Un", 1);
    e.Question(2, 3, "Q3", 1, 5, 0);
    e.Ligne("Filtre", {{"TypeFiltre", 1}, {"CodeQuestionDepart", 5}, {"TypeCondition", 1},
                       {"ModalitesFiltres", "1"}});
  }
  // The file has no properties table, so the version recorded during the load comes from these
  // globals and reads "3.11" afterwards.
  VersionMajeure = 3;
  VersionMineure = 11;
  std::string erreur;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  ASSERT_EQ(NbQuestions, 2);
  const QuestionQuestionnaire& q = TabQuestions[0];
  // Columns the file lacked must still give usable values: -1 for these two flags, 0 or an empty
  // text for the others checked.
  EXPECT_EQ(q.EstSauvegarde, -1);
  EXPECT_EQ(q.EstVisibleDansAnalyse, -1);
  EXPECT_EQ(q.EstArret, 0);
  EXPECT_EQ(q.TypeImportation, 0);
  EXPECT_EQ(q.FastFinderBase, "");
  EXPECT_EQ(q.IsLevelLink, 0);
  EXPECT_EQ(VersionMajeure, 3);
  EXPECT_EQ(VersionMineure, 11);
  EXPECT_EQ(NbFiltres, 1);
  EXPECT_EQ(TabFiltres[0].ModalitesFiltres, "Un" + kNul);
  jet::TableDef apres;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    apres = base.GetTableDef("Questionnaire");
    EXPECT_TRUE(base.TableExists("Propriete"));
    jet::Recordset p = base.OpenRecordset("Propriete");
    EXPECT_EQ(p.GetField("Version").AsText(), "3.11");
    EXPECT_EQ(p.RecordCount(), 1);
  }
  // Again: nothing more is added and the same questionnaire comes back.
  VersionMajeure = 1;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_EQ(base.GetTableDef("Questionnaire").fields.size(), apres.fields.size());
  EXPECT_EQ(base.OpenRecordset("Propriete").RecordCount(), 1);
  EXPECT_EQ(NbQuestions, 2);
  EXPECT_EQ(VersionMajeure, 3);
  EXPECT_EQ(TabQuestions[0].EstSauvegarde, -1);
}

TEST(Chargement, VersionTextsAndAMissingRecord) {
  CFichier f("3.05");
  struct Case { const char* texte; std::int16_t majeure, mineure; };
  // The part after the point is a whole number, so "3.11" is minor version 11. A text without a
  // point has minor version 0, an empty text counts as 2.0, letters give 0 and a third part is
  // ignored.
  const Case cases[] = {{"3.11", 3, 11}, {"2", 2, 0}, {"", 2, 0}, {".5", 0, 5}, {"x.y", 0, 0}, {"4.2.1", 4, 2}};
  for (const Case& c : cases) {
    // The writer is a temporary that is destroyed at the end of this statement, before the load
    // opens the file.
    CEnqueteEcrite(CheminBaseEnquete).Version(c.texte);
    ASSERT_TRUE(LireQuestionnaire());
    EXPECT_EQ(VersionMajeure, c.majeure) << c.texte;
    EXPECT_EQ(VersionMineure, c.mineure) << c.texte;
  }
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // The table stays but its record goes. The load then still succeeds, leaves the version
    // globals at 7 and 1, and sets EstReponseMaj to 0.
    base.Execute("DELETE FROM [Propriete]", jet::dbFailOnError);
  }
  VersionMajeure = 7;
  VersionMineure = 1;
  ASSERT_TRUE(LireQuestionnaire());
  EXPECT_EQ(EstReponseMaj, 0);
  EXPECT_EQ(VersionMajeure, 7);
  EXPECT_EQ(VersionMineure, 1);
}

TEST(Chargement, ASecondDatabaseLeavesNothingOfTheFirst) {
  CFichier a("3.11");
  ASSERT_TRUE(LireQuestionnaire());
  const std::string premiere = CheminBaseEnquete;
  CheminBaseEnquete = a.module.Dossier().File("b.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  {
    CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(1, 101, "Seule", 1, 1, 0);
  }
  // The blocks are counted with the first survey loaded. The second has no responses, so a lower
  // count afterwards shows that the first survey's lists were released.
  const std::size_t blocs = mem::LiveBlocks();
  ASSERT_TRUE(LireQuestionnaire());
  EXPECT_LT(mem::LiveBlocks(), blocs);
  ASSERT_EQ(NbQuestions, 1);
  EXPECT_EQ(TabQuestions[0].NbModalites, 0);
  EXPECT_EQ(TabQuestions[0].CodesModalites, 0u);
  EXPECT_EQ(CodesDe(0), std::vector<std::int32_t>{});
  // Readers must go by NbFiltres: the table keeps its five records, four filters and a spare, even
  // though none belongs to this survey.
  EXPECT_EQ(NbFiltres, 0);
  EXPECT_EQ(TabFiltres.size(), 5u);  // an empty Filtre leaves the table as it was
}

TEST(Chargement, FailuresStopTheLoadWithTheReason) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("absente.qes");
  std::string erreur;
  EXPECT_FALSE(LireQuestionnaire(&erreur));
  EXPECT_FALSE(erreur.empty());
  CheminBaseEnquete = module.Dossier().File("nulle.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  {
    CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(1, 1, "Bonne", 1, 1, 0);
    // The empty type makes this second record fail. The question before it stays counted, so
    // NbQuestions is 1, and the third question and the filters are never reached.
    e.Question(2, 2, "Mauvaise", 1, 1, 0, {{"TypeQuestion", jet::Value()}});
    e.Question(3, 3, "Après", 1, 1, 0);
  }
  // The text of the first failure would otherwise satisfy the check that follows.
  erreur.clear();
  EXPECT_FALSE(LireQuestionnaire(&erreur));
  EXPECT_FALSE(erreur.empty());
  EXPECT_EQ(NbQuestions, 1);
  EXPECT_EQ(NbFiltres, 0);
}

TEST(Chargement, A32768thQuestionIsAClearErrorNotAWrap) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("enorme.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // One transaction and one prepared statement spare a commit and a parse for each of the 32768
    // rows.
    base.BeginTrans();
    jet::Statement ajout(base,
                         "INSERT INTO [Questionnaire] ([OrdreQuestion], [CodeQuestion], [Indent], [PictureType], "
                         "[TypeQuestion], [EstNonReponse], [EstEchelle], [EstSemiOuverte], [NbreDecimal], "
                         "[EstMultiple], [NbMaxReponse], [NroTableReponse], [EstSupprime], [TypeLiaison], "
                         "[CodeQuestionSource], [EstVisible], [EstOrthographe], [EstClasse]) "
                         "VALUES (?, ?, 0, 1, 4, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, -1, 0, 0)");
    for (int q = 1; q <= 32768; ++q) {
      ajout.BindLong(1, q);
      ajout.BindLong(2, q);
      ajout.Step();
      // A statement must be reset before it can be bound and stepped again.
      ajout.Reset();
    }
    base.CommitTrans();
  }
  std::string erreur;
  EXPECT_FALSE(LireQuestionnaire(&erreur));
  EXPECT_FALSE(erreur.empty());
  // 32767 is the largest 16-bit count. The load stops at the next row, and since each code equals
  // its order the highest code is 32767 too: the refused row has not been counted.
  EXPECT_EQ(NbQuestions, 32767);
  EXPECT_EQ(CodeQuestionMax, 32767);
}
