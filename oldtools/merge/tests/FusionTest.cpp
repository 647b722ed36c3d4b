// The merges over two survey databases written here: interviews, masks by
// position and by identifier; every refusal, failure and cancel leaves both
// files as they were.
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "oldtools/merge/Fusion.h"
#include "oldtools/merge/tests/DeuxEnquetes.h"
#include "oldtools/shell/Textes.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"

using namespace zuzevi;
using namespace zuzevitest;

namespace {

// One stored answer, found by interview and loop path. A missing row or field comes back as a
// marker text, not as Null, so a check with IsNull also proves that the row and the field are
// there.
V Lire(const std::string& chemin, std::int16_t table, std::vector<std::int32_t> cles, const std::string& champ) {
  jet::Database base = jet::Database::Open(chemin, true);
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(table), jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  std::vector<std::int32_t> boucle(cles.begin() + 1, cles.end());
  // True means not found.
  if (ChercherCleReponse(rs, cles[0], boucle, static_cast<std::int16_t>(boucle.size()))) return V::Text("<no row>");
  return rs.FieldIndex(champ) < 0 ? V::Text("<no field>") : rs.GetField(champ);
}

// Interview keys in primary key order. The open survey's own interviews come first and the merged
// ones follow in the order they were copied, which the tests rely on when they index this list.
std::vector<std::int32_t> Cles(const std::string& chemin) {
  jet::Database base = jet::Database::Open(chemin, true);
  std::vector<std::int32_t> c;
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) c.push_back(rs.GetField("Cle1").AsLong());
  return c;
}

// Text of the last message shown, or an empty string when there was none.
std::string Dernier() {
  const auto& h = nuvtest::Prompter().History();
  return h.empty() ? std::string() : h.back().text;
}

// The two surveys the merges work on: `la`, the source at base 2000 with two interviews, and
// `ici`, the open survey at base 1000 with one. The same response therefore has different codes on
// each side, and a code copied without translation is noticed.
struct CFusion {
  CModule module;
  std::string ici, la;
  std::int32_t cleIci = 0;
  CFusion(bool recentes = true) {
    ici = module.Dossier().File("ici.qes");
    la = module.Dossier().File("la.qes");
    // `la` is built first because writing and loading a survey moves the global path and the
    // questionnaire in memory. `ici` comes last and so is the open survey when a test starts.
    CEnquete::Ecrire(la, 2000);
    {
      CEnqueteEcrite e(la);
      e.Ligne("Enqueteur", {{"CodeEnqueteur", 2}, {"Nom", "Martin"}, {"Prenom", "Paul"}});
    }
    CEnquete::Creer(la);
    {
      CEnqueteEcrite e(la);
      // A semi-open answer is stored as the negative of CodeReponseSO, -11 for this row. `ici`
      // gets the same label with the same date further down; "Neuf" exists in `la` alone.
      e.Ligne("NUV SemiOuverte", {{"CodeReponseSO", 11}, {"CodeQuestion", 10}, {"LibelleSO", "Autre"},
                                  {"DateCreation", V::Date(jet::OleDate{40000})}});
      e.Ligne("NUV SemiOuverte", {{"CodeReponseSO", 12}, {"CodeQuestion", 10}, {"LibelleSO", "Neuf"},
                                  {"DateCreation", V::Date(jet::OleDate{40001})}});
    }
    Interview a;
    a.enqueteur = 1;
    a.sexe = V::Long(2001);
    a.age = V::Double(30);
    a.avis = V::Text("bien");
    a.produits = {{0, V::Long(2021)}, {1, V::Long(2022)}};
    a.visites = {V::Double(5), V::Double(7)};
    a.seed = 11;
    // The half day is a time of noon, so a copy that kept just the day would be noticed.
    a.naissance = V::Date(jet::OleDate{29000.5});
    CEnquete::Ajouter(la, 2000, a);
    Interview b;
    b.enqueteur = 2;
    // The second interview holds the awkward values: a semi-open code in Sexe and, below, a Note
    // of 2099 where the responses are 2021 and 2022.
    b.sexe = V::Long(-11);
    b.produits = {{1, V::Long(2099)}};
    b.seed = 12;
    const std::int32_t cleB = CEnquete::Ajouter(la, 2000, b);
    {
      // A row of Note for an item Produit no longer has.
      jet::Database base = jet::Database::Open(la);
      // Produit has 2011 and 2012, so no response matches the key 2013.
      CEnquete::Ligne(base, CEnquete::Table(50), {cleB, 2013}, V::Int16(2), {{"50;1", V::Long(2021)}});
    }

    CEnquete::Ecrire(ici, 1000, recentes);
    CEnquete::Creer(ici);
    {
      CEnqueteEcrite e(ici);
      e.Ligne("NUV SemiOuverte", {{"CodeReponseSO", 11}, {"CodeQuestion", 10}, {"LibelleSO", "Autre"},
                                  {"DateCreation", V::Date(jet::OleDate{40000})}});
    }
    Interview c;
    c.sexe = V::Long(1002);
    cleIci = CEnquete::Ajouter(ici, 1000, c);
    std::string erreur;
    // Reads the open survey again after the direct writes, so that memory and file agree before
    // the test begins.
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    // Clears the history and any queued answer, so Dernier and Pending speak of the test alone.
    nuvtest::Prompter().Reset();
  }
};

}  // namespace

TEST(FusionInterviews, CopiesEveryInterviewTranslated) {
  CFusion f;
  // The answer is queued before the call, because the merge shows its closing message before it
  // returns.
  nuvtest::Prompter().AnswerMessage(IDOK);
  const ResultatFusion r = FusionnerInterviews(f.la);
  ASSERT_EQ(r.issue, IssueFusion::Fini) << r.erreur;
  EXPECT_EQ(r.interviews, 2);
  EXPECT_EQ(r.nonTraduits, 1);  // Note 2099 has no response
  EXPECT_EQ(Dernier(), FormaterTexteRessource(1804, {{"|1", "2"}, {"|2", "1"}}));
  const auto cles = Cles(f.ici);
  ASSERT_EQ(cles.size(), 3u);
  // cles[0] is the open survey's own interview; the two from `la` follow in their order there.
  const std::int32_t a = cles[1], b = cles[2];
  const std::int16_t t1 = CEnquete::Table(10), tNote = CEnquete::Table(50), tDuree = CEnquete::Table(70),
                     tPrix = CEnquete::Table(110), tProduit = CEnquete::Table(40), tVisite = CEnquete::Table(60);
  // 2001 is the first response of Sexe in `la` and 1001 the first one here: codes are matched by
  // position.
  EXPECT_EQ(Lire(f.ici, t1, {a}, "10;1").ToLong(), 1001);
  EXPECT_EQ(Lire(f.ici, t1, {a}, "80;1").ToLong(), 1001);  // linked to Sexe
  EXPECT_EQ(Lire(f.ici, t1, {a}, "20;1").ToDouble(), 30);
  EXPECT_EQ(Lire(f.ici, t1, {a}, "30;1").ToText(), "bien");
  // A date answer comes across as it was.
  EXPECT_EQ(Lire(f.ici, t1, {a}, "120;1"), V::Date(jet::OleDate{29000.5}));
  EXPECT_TRUE(Lire(f.ici, t1, {b}, "120;1").IsNull());
  EXPECT_EQ(Lire(f.ici, 1, {a}, "Seed").ToLong(), 11);
  EXPECT_EQ(Lire(f.ici, 1, {a}, "Completed").ToLong(), 1);
  EXPECT_EQ(Lire(f.ici, 1, {a}, "CodeEnqueteur").ToLong(), 1);  // Durand Anne reused
  EXPECT_EQ(Lire(f.ici, 1, {b}, "CodeEnqueteur").ToLong(), 2);  // Martin Paul added
  EXPECT_EQ(Lire(f.ici, tProduit, {a}, "40;1").ToLong(), 1011);
  EXPECT_EQ(Lire(f.ici, tProduit, {a}, "40;2").ToLong(), 1012);
  EXPECT_EQ(Lire(f.ici, tNote, {a, 1011}, "50;1").ToLong(), 1021);
  // Both the loop key and the answer are translated: item 2012 becomes 1012 and answer 2022
  // becomes 1022.
  EXPECT_EQ(Lire(f.ici, tNote, {a, 1012}, "50;1").ToLong(), 1022);
  EXPECT_EQ(Lire(f.ici, tNote, {a, 1012}, "Ordre").ToLong(), 2);
  // The row for Pain was created but its answer is Null, since 2099 could not be translated.
  EXPECT_TRUE(Lire(f.ici, tNote, {b, 1012}, "50;1").IsNull());
  EXPECT_EQ(Lire(f.ici, tProduit, {b}, "40;1").ToLong(), 1012);
  // The numbered loop's slot 1: how many iterations came.
  EXPECT_EQ(Lire(f.ici, tVisite, {a}, "60;1").ToLong(), 2);
  // The second interview has no Visite iteration and gets 0, not Null.
  EXPECT_EQ(Lire(f.ici, tVisite, {b}, "60;1").ToLong(), 0);
  EXPECT_EQ(Lire(f.ici, tDuree, {a, 2}, "70;1").ToDouble(), 7);
  // Both levels of the loop path are translated, 2031 to 1031 and 2041 to 1041.
  EXPECT_EQ(Lire(f.ici, tPrix, {a, 1031, 1041}, "110;1").ToLong(), 1051);
  // Semi-open: "Autre" of the same date reused (11), nothing else added.
  EXPECT_EQ(Lire(f.ici, t1, {b}, "10;1").ToLong(), -11);
  {
    jet::Database base = jet::Database::Open(f.ici, true);
    jet::Recordset rs = base.OpenRecordset("SELECT * FROM [NUV SemiOuverte] WHERE CodeQuestion = 10", jet::dbOpenSnapshot);
    int n = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) ++n;
    EXPECT_EQ(n, 2);  // Autre (reused) and Neuf (added)
  }
  // The open survey's own interview is untouched.
  EXPECT_EQ(Lire(f.ici, t1, {f.cleIci}, "10;1").ToLong(), 1002);
  // The common library reads the merged interview as it was meant.
  CQuestionnaire q;
  // Reads the file through the other library's store, on its own questionnaire object, so the
  // check does not lean on the globals the merge used.
  CDBStructure magasin(f.ici);
  ASSERT_TRUE(magasin.Open(true));
  ASSERT_TRUE(magasin.LireQuestions(q));
  ASSERT_TRUE(magasin.LireModalites(q));
  CMasqueSaisie m(&q);
  ASSERT_TRUE(magasin.ReadMasque(m, a, false)) << magasin.GetLastError();
  auto codes = [&m](std::int32_t question, const std::vector<std::int32_t>& boucles) {
    const int i = m.FindResponse(question, boucles);
    // -99 stands for an answer that was not found, so the comparison fails with a readable value
    // and GetReponse is not called with a negative index.
    return i < 0 ? std::vector<std::int32_t>{-99} : m.GetReponse(i).GetCodes();
  };
  EXPECT_EQ(codes(10, {}), (std::vector<std::int32_t>{1001}));
  EXPECT_EQ(m.GetReponse(m.FindResponse(30, {})).GetReponse(), "bien");
  EXPECT_EQ(codes(50, {1011}), (std::vector<std::int32_t>{1021}));
  EXPECT_EQ(codes(50, {1012}), (std::vector<std::int32_t>{1022}));
  EXPECT_EQ(codes(110, {1031, 1041}), (std::vector<std::int32_t>{1051}));
}

// Sexe has a semi-open answer to bring over while the open survey lacks the table for it, and Age
// is marked as not saved here.
TEST(FusionInterviews, NoSemiOpenTableHereAndAnUnsavedQuestion) {
  CFusion f;
  {
    jet::Database base = jet::Database::Open(f.ici);
    base.DeleteTable("NUV SemiOuverte");
    base.Execute("UPDATE Questionnaire SET EstSauvegarde = 0 WHERE CodeQuestion = 20", jet::dbFailOnError);
  }
  // The file was changed directly, so the questionnaire in memory has to be read again for the
  // merge to see EstSauvegarde = 0.
  LireQuestionnaire();
  nuvtest::Prompter().AnswerMessage(IDOK);
  ASSERT_EQ(FusionnerInterviews(f.la).issue, IssueFusion::Fini);
  const auto cles = Cles(f.ici);
  ASSERT_EQ(cles.size(), 3u);
  // The second merged interview had -11. Here it arrives as -3, the "other" code, and the table
  // exists again after the merge.
  EXPECT_EQ(Lire(f.ici, CEnquete::Table(10), {cles[2]}, "10;1").ToLong(), -3);
  // This interview has Age 30 in `la`; Null here shows that the answer to the unsaved question was
  // left out.
  EXPECT_TRUE(Lire(f.ici, CEnquete::Table(20), {cles[1]}, "20;1").IsNull());
  jet::Database base = jet::Database::Open(f.ici, true);
  EXPECT_TRUE(base.TableExists("NUV SemiOuverte"));
}

// The open survey must be recognised as the file it is, whatever path leads to it: its own path, a
// detour through a folder, a symbolic link or a hard link. The hard link resolves to a different
// path, so comparing names would not be enough.
TEST(FusionInterviews, TheOpenSurveyIsRefusedUnderAnyName) {
  CFusion f;
  const std::filesystem::path p(f.ici);
  const std::string lien = f.module.Dossier().File("lien.qes");
  std::filesystem::create_symlink(p, lien);
  const std::string dur = f.module.Dossier().File("dur.qes");
  std::filesystem::create_hard_link(p, dur);
  const std::string avant = Contenu(f.ici);
  for (const std::string& nom : {f.ici, (p.parent_path() / "x" / ".." / p.filename()).string(), lien, dur}) {
    // The folder has to exist for "x/.." to resolve. Creating it again on later turns does
    // nothing.
    std::filesystem::create_directories(p.parent_path() / "x");
    nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1800));
    EXPECT_EQ(FusionnerInterviews(nom).issue, IssueFusion::Refus) << nom;
    nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1800));
    // Both merges must refuse, each with its own message, so two answers are queued per name and
    // none may be left over.
    EXPECT_EQ(FusionnerMasque(nom).issue, IssueFusion::Refus) << nom;
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Contenu(f.ici), avant);
}

TEST(FusionInterviews, DifferentQuestionnairesStopAtTheFirstDifference) {
  // One difference to plant in the source: the column, its new value and the question code, then
  // the message expected with its second and first replacements. A null `question` means the
  // message takes no replacement at all.
  struct Cas {
    const char* colonne;
    V valeur;
    std::int32_t code;
    std::int32_t texte;
    const char* second;
    const char* question;
  };
  // In the first row Age becomes a PictureType 2 question, and text 1781 must come up with "Age"
  // for |1 and "1" for |2. The question types changed in the third row give the same text with
  // "2".
  const std::vector<Cas> cas = {
      {"PictureType", V::Int16(2), 20, 1781, "1", "Age"},
      {"Indent", V::Int16(2), 30, 1782, nullptr, "Avis"},
      {"TypeQuestion", V::Int16(4), 20, 1781, "2", "Age"},
      {"NbMaxReponse", V::Int16(3), 10, 1789, nullptr, "Sexe"},
      {"TypeQuestion", V::Int16(2), 40, 1783, nullptr, "Produit"},
      {"NbMaxReponse", V::Int16(1), 40, 1786, nullptr, "Produit"},
      {"EstSupprime", V::Int16(-1), 30, 1779, nullptr, nullptr},
  };
  CFusion f;
  const std::string avantIci = Contenu(f.ici);
  int k = 0;
  for (const Cas& c : cas) {
    const std::string la = f.module.Dossier().File("la" + std::to_string(++k) + ".qes");
    // Each case starts from a new copy of `la`, so the differences do not add up and the message
    // can only come from the one planted.
    jet::Database::CopyFile(f.la, la);
    {
      jet::Database base = jet::Database::Open(la);
      base.Execute("UPDATE Questionnaire SET [" + std::string(c.colonne) + "] = ? WHERE CodeQuestion = ?",
                   jet::dbFailOnError, {c.valeur, V::Long(c.code)});
    }
    const std::string avantLa = Contenu(la);
    std::vector<Remplacement> r;
    if (c.question) r.push_back({"|1", c.question});
    if (c.second) r.push_back({"|2", c.second});
    nuvtest::Prompter().AnswerMessage(IDOK);
    EXPECT_EQ(FusionnerInterviews(la).issue, IssueFusion::Refus) << c.colonne;
    EXPECT_EQ(Dernier(), c.question ? FormaterTexteRessource(static_cast<std::int16_t>(c.texte), r) : LireTexteRessource(c.texte));
    EXPECT_EQ(Contenu(f.ici), avantIci);
    // The source is compared after the damage was done to it: a refusal must not repair or prepare
    // anything in it either.
    EXPECT_EQ(Contenu(la), avantLa);
  }
  // The same count of responses with other codes passes (translated by position).
}

TEST(FusionInterviews, AnUnreadableQuestionnaireFailsTheReadWithItsReason) {
  CFusion f;
  {
    jet::Database base = jet::Database::Open(f.la);
    // Note loses its depth, a value the reading cannot do without.
    base.Execute("UPDATE Questionnaire SET Indent = Null WHERE CodeQuestion = 50", jet::dbFailOnError);
  }
  const std::string avantIci = Contenu(f.ici), avantLa = Contenu(f.la);
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_EQ(FusionnerInterviews(f.la).issue, IssueFusion::Refus);
  EXPECT_FALSE(Dernier().empty());
  nuvtest::Prompter().AnswerMessage(IDOK);
  // The mask merge reads the source in the same way and must refuse it too.
  EXPECT_EQ(FusionnerMasque(f.la).issue, IssueFusion::Refus);
  EXPECT_EQ(Contenu(f.ici), avantIci);
  EXPECT_EQ(Contenu(f.la), avantLa);
  QuestionnaireAutre autre;
  std::string erreur;
  // The read called directly: it reports its reason and leaves no half-filled questionnaire
  // behind.
  EXPECT_FALSE(IMPLireQuestionnaire(f.la, autre, &erreur));
  EXPECT_FALSE(erreur.empty());
  EXPECT_EQ(autre.nombre, 0);
}

// Every write of the merge failed in turn, and the cancels: both files stay
// as they were and memory holds what the open file holds.
TEST(FusionInterviews, AFailureAtAnyWriteLeavesBothDatabasesAsTheyWere) {
  int total = 0;
  {
    CFusion f;
    // Installed after the fixture is built, so the count covers the writes of the merge and not
    // those of the setup.
    CCrochet compte(0);
    nuvtest::Prompter().AnswerMessage(IDOK);
    ASSERT_EQ(FusionnerInterviews(f.la).issue, IssueFusion::Fini);
    total = compte.Nombre();
  }
  // Guards the loop below: with a total of 0 it would run no turn and the test would pass without
  // checking anything.
  ASSERT_GT(total, 10);
  // One fixture serves for all the turns. This works because each failed merge must leave the
  // files as they were, and a turn that did not would also break the ones after it.
  CFusion f;
  const std::string avantIci = Contenu(f.ici), avantLa = Contenu(f.la), memoire = Memoire();
  // n goes from 1 to 8 one at a time, then by threes: 11, 14 and so on up to the total.
  for (int n = 1; n <= total; n += (n < 8 ? 1 : 3)) {
    CCrochet echec(n);
    nuvtest::Prompter().AnswerMessage(IDOK, "écriture refusée");
    EXPECT_EQ(FusionnerInterviews(f.la).issue, IssueFusion::Echec) << n;
    EXPECT_EQ(Contenu(f.ici), avantIci) << n;
    EXPECT_EQ(Contenu(f.la), avantLa) << n;
    // Memory counts as well: after a rollback the global questionnaire must not keep table numbers
    // or codes that the file does not have.
    EXPECT_EQ(Memoire(), memoire) << n;
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Another program writing into the open survey: after the wait, the merge
// names that survey in French, the lock's own words in parentheses, and
// leaves both files as they were.
TEST(FusionInterviews, AnotherProgramWritingTheOpenSurveyIsNamedAndNothingChanges) {
  CFusion f;
  const std::string avantIci = Contenu(f.ici), avantLa = Contenu(f.la);
  const std::string fin = f.ici + ".fin";
  // A second process takes the SQLite write lock with BEGIN IMMEDIATE, which still lets others
  // read. It prints one line once it holds the lock, then keeps it until the file `fin` appears.
  FILE* gardien = popen(("python3 -c \"import os,sqlite3,sys,time\n"
                         "c=sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                         "c.execute('BEGIN IMMEDIATE')\n"
                         "print('pret', flush=True)\n"
                         "while not os.path.exists(sys.argv[2]): time.sleep(0.02)\n"
                         "c.execute('ROLLBACK')\" '" + f.ici + "' '" + fin + "'").c_str(), "r");
  ASSERT_NE(gardien, nullptr);
  char pret[16] = {};
  // Blocks until the line arrives, so the merge cannot start before the lock is held.
  ASSERT_NE(fgets(pret, sizeof pret, gardien), nullptr);
  // With |2 empty the text ends in an empty pair of parentheses. Cutting two characters leaves
  // what comes before them, the part expected whatever the lock's own words are.
  const std::string modele = FormaterTexteRessource(5007, {{"|1", f.ici}, {"|2", ""}});
  nuvtest::Prompter().AnswerMessage(IDOK, modele.substr(0, modele.size() - 2));
  const ResultatFusion r = FusionnerInterviews(f.la);
  // Tells the other process to roll back and end. Without this file pclose would wait for ever.
  ASSERT_TRUE(platform::files::WriteFileAtomic(fin, ""));
  EXPECT_EQ(pclose(gardien), 0);
  EXPECT_NE(r.issue, IssueFusion::Fini);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  const std::string dit = nuvtest::Prompter().History().back().text;
  // One character less is cut this time, so the opening parenthesis must be there too; the words
  // after it are left free.
  EXPECT_EQ(dit.rfind(modele.substr(0, modele.size() - 1), 0), 0u) << dit;
  EXPECT_EQ(dit.back(), ')') << dit;
  EXPECT_EQ(Contenu(f.ici), avantIci);
  EXPECT_EQ(Contenu(f.la), avantLa);
}

TEST(FusionInterviews, SourceTablesArePreparedInTheSameTransaction) {
  CFusion f;
  {
    jet::Database base = jet::Database::Open(f.la);
    // Marks the response tables of the source as out of date, so the merge has to write into `la`
    // before it can copy from it.
    base.Execute("UPDATE Propriete SET EstReponseMaj = 0", jet::dbFailOnError);
  }
  const std::string avantLa = Contenu(f.la);
  {
    // The failure comes at the third write. The block ends the hook, so the second merge below
    // runs without it.
    CCrochet echec(3);
    nuvtest::Prompter().AnswerMessage(IDOK);
    EXPECT_EQ(FusionnerInterviews(f.la).issue, IssueFusion::Echec);
  }
  EXPECT_EQ(Contenu(f.la), avantLa);
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_EQ(FusionnerInterviews(f.la).issue, IssueFusion::Fini);
  jet::Database base = jet::Database::Open(f.la, true);
  jet::Recordset rs = base.OpenRecordset("Propriete", jet::dbOpenTable);
  rs.MoveFirst();
  // After a merge that succeeds, the preparation of the source is kept.
  EXPECT_NE(rs.GetLong("EstReponseMaj", 0), 0);
}

// With no picker given, the first interview of the mask goes to the first one here, the second to
// the second. The mask's questions are added after the existing ones with new codes, and its
// answers are translated to those codes.
TEST(FusionMasque, ByPositionAppendsTheQuestionsAndTheirAnswers) {
  CFusion f;
  // Same number of interviews on both sides.
  Interview d;
  d.sexe = V::Long(1001);
  // The fixture has one interview here and two in `la`; pairing by position needs equal counts.
  CEnquete::Ajouter(f.ici, 1000, d);
  LireQuestionnaire();
  const std::int16_t avant = NbQuestions;
  nuvtest::Prompter().AnswerMessage(IDOK);
  const ResultatFusion r = FusionnerMasque(f.la);
  ASSERT_EQ(r.issue, IssueFusion::Fini) << r.erreur;
  EXPECT_EQ(r.interviews, 2);
  // The interview merge counts 1 on the same data. Here the semi-open code counts twice, because
  // Marque repeats the answer of Sexe.
  EXPECT_EQ(r.nonTraduits, 4);  // 2099, -11 in Sexe and in Marque, the row of item 2013
  EXPECT_EQ(Dernier(), FormaterTexteRessource(1804, {{"|1", "2"}, {"|2", "4"}}));
  LireQuestionnaire();
  ASSERT_EQ(NbQuestions, 2 * avant);
  // The copies: new codes above every code, the link follows its source.
  const QuestionQuestionnaire& sexe = TabQuestions[static_cast<std::size_t>(avant)];
  const QuestionQuestionnaire& marque = TabQuestions[static_cast<std::size_t>(avant + 7)];
  EXPECT_GT(sexe.CodeQuestion, 110);
  EXPECT_EQ(marque.CodeQuestionSource, sexe.CodeQuestion);
  const auto cles = Cles(f.ici);
  const std::string champ = std::to_string(sexe.CodeQuestion) + ";1";
  EXPECT_EQ(Lire(f.ici, sexe.NroTableReponse, {cles[0]}, champ).ToLong(), CodeReponse(sexe, 0));
  // -11, a semi-open code of the mask, becomes "other".
  EXPECT_EQ(Lire(f.ici, sexe.NroTableReponse, {cles[1]}, champ).ToLong(), -3);
  const QuestionQuestionnaire& note = TabQuestions[static_cast<std::size_t>(avant + 4)];
  const QuestionQuestionnaire& produit = TabQuestions[static_cast<std::size_t>(avant + 3)];
  const std::string champNote = std::to_string(note.CodeQuestion) + ";1";
  // The first interview's Pain (2012) with Note 2022: the loop key and the answer both take the
  // new codes at position 1 of their copied questions.
  EXPECT_EQ(Lire(f.ici, note.NroTableReponse, {cles[0], CodeReponse(produit, 1)}, champNote).ToLong(),
            CodeReponse(note, 1));
  // 2099 is no response of the mask: not kept.
  EXPECT_TRUE(Lire(f.ici, note.NroTableReponse, {cles[1], CodeReponse(produit, 1)}, champNote).IsNull());
  const QuestionQuestionnaire& age = TabQuestions[static_cast<std::size_t>(avant + 1)];
  EXPECT_EQ(Lire(f.ici, age.NroTableReponse, {cles[0]}, std::to_string(age.CodeQuestion) + ";1").ToDouble(), 30);
  // The loops' own answers, the numbered loop's iterations and the loop in a loop.
  EXPECT_EQ(Lire(f.ici, produit.NroTableReponse, {cles[0]}, std::to_string(produit.CodeQuestion) + ";2").ToLong(),
            CodeReponse(produit, 1));
  const QuestionQuestionnaire& duree = TabQuestions[static_cast<std::size_t>(avant + 6)];
  EXPECT_EQ(Lire(f.ici, duree.NroTableReponse, {cles[0], 2}, std::to_string(duree.CodeQuestion) + ";1").ToDouble(), 7);
  const QuestionQuestionnaire& rayon = TabQuestions[static_cast<std::size_t>(avant + 8)];
  const QuestionQuestionnaire& etage = TabQuestions[static_cast<std::size_t>(avant + 9)];
  const QuestionQuestionnaire& prix = TabQuestions[static_cast<std::size_t>(avant + 10)];
  // Rayon and Etage were copied as well, so the loop path uses the codes of the copies and not
  // 1031 and 1041.
  EXPECT_EQ(Lire(f.ici, prix.NroTableReponse, {cles[1], CodeReponse(rayon, 0), CodeReponse(etage, 0)},
                 std::to_string(prix.CodeQuestion) + ";1").ToLong(),
            CodeReponse(prix, 0));
}

TEST(FusionMasque, ByPositionDifferentCountsChangeNothing) {
  CFusion f;
  {
    jet::Database base = jet::Database::Open(f.la);
    // Makes upkeep of the source due, so there is something to undo when the counts, 1 here and 2
    // in `la`, turn out to differ.
    base.Execute("UPDATE Propriete SET EstReponseMaj = 0", jet::dbFailOnError);
  }
  const std::string avantIci = Contenu(f.ici), avantLa = Contenu(f.la);
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(2139));
  EXPECT_EQ(FusionnerMasque(f.la).issue, IssueFusion::Refus);
  EXPECT_EQ(Contenu(f.ici), avantIci);
  EXPECT_EQ(Contenu(f.la), avantLa);  // its table upkeep went back too
}

TEST(FusionMasque, ByIdentifierPairsTheFirstOfDuplicates) {
  CFusion f;
  // Open survey: three interviews with Age 5 (the first one and two more).
  {
    jet::Database base = jet::Database::Open(f.ici);
    // At this point the survey has a single interview; the two added below bring the value 5 with
    // them.
    base.Execute("UPDATE [" + NomTableReponse(CEnquete::Table(20)) + "] SET [20;1] = 5", jet::dbFailOnError);
  }
  Interview d;
  d.age = V::Double(5);
  CEnquete::Ajouter(f.ici, 1000, d);
  CEnquete::Ajouter(f.ici, 1000, d);
  LireQuestionnaire();
  {
    jet::Database base = jet::Database::Open(f.la);
    base.Execute("UPDATE [" + NomTableReponse(1) + "] SET [20;1] = 5", jet::dbFailOnError);
  }
  const std::int16_t avant = NbQuestions;
  nuvtest::Prompter().AnswerMessage(IDOK);
  const ResultatFusion r = FusionnerMasque(f.la, [](const QuestionnaireAutre&) {
    // The picker returns the position of the identifying question on each side. Position 1 is Age
    // in both.
    return std::make_optional(std::make_pair<std::int16_t, std::int16_t>(1, 1));
  });
  ASSERT_EQ(r.issue, IssueFusion::Fini) << r.erreur;
  // Three interviews here share the value 5: the first is used and the other two are the
  // duplicates.
  EXPECT_EQ(r.doublons, 2);
  EXPECT_EQ(r.interviews, 2);  // both interviews of the mask have 5
  const std::string ligne = "\r\n" + FormaterTexteRessource(2168, {{"|1", "5"}});
  // The message carries one line per duplicate, so the same line must appear twice in a row.
  EXPECT_NE(Dernier().find(ligne + ligne), std::string::npos);
  LireQuestionnaire();
  const QuestionQuestionnaire& sexe = TabQuestions[static_cast<std::size_t>(avant)];
  const auto cles = Cles(f.ici);
  // Both mask interviews went to the first; the one copied last stays.
  const std::string champ = std::to_string(sexe.CodeQuestion) + ";1";
  // The first mask interview had a translatable Sexe and the second had -11. The second was
  // written over it, hence -3.
  EXPECT_EQ(Lire(f.ici, sexe.NroTableReponse, {cles[0]}, champ).ToLong(), -3);
  // The duplicate has the row and the new field, but received no answer.
  EXPECT_TRUE(Lire(f.ici, sexe.NroTableReponse, {cles[1]}, champ).IsNull());
}

TEST(FusionMasque, ACancelledPickerAndAWrongLoopDepthChangeNothing) {
  CFusion f;
  const std::string avantIci = Contenu(f.ici), avantLa = Contenu(f.la), memoire = Memoire();
  // An empty result from the picker is a cancel: the issue is Abandon, and no message is queued
  // because none is expected.
  EXPECT_EQ(FusionnerMasque(f.la, [](const QuestionnaireAutre&) { return std::nullopt; }).issue, IssueFusion::Abandon);
  EXPECT_EQ(Contenu(f.ici), avantIci);
  EXPECT_EQ(Contenu(f.la), avantLa);
  EXPECT_EQ(Memoire(), memoire);
  // Note's table in the mask claims a top-level question: its keys do not match.
  {
    jet::Database base = jet::Database::Open(f.la);
    // Table 1 is keyed by the interview alone, while Note, at depth 2, needs a loop key as well.
    base.Execute("UPDATE Questionnaire SET NroTableReponse = 1 WHERE CodeQuestion = 50", jet::dbFailOnError);
  }
  const std::string avantLa2 = Contenu(f.la);
  Interview d;
  // An empty interview is enough to make the counts equal, so the merge gets past that check and
  // reaches the table of Note.
  CEnquete::Ajouter(f.ici, 1000, d);
  LireQuestionnaire();
  const std::string avantIci2 = Contenu(f.ici);
  // The message has to name the question at fault.
  nuvtest::Prompter().AnswerMessage(IDOK, "Note");
  EXPECT_EQ(FusionnerMasque(f.la).issue, IssueFusion::Echec);
  EXPECT_EQ(Contenu(f.ici), avantIci2);
  EXPECT_EQ(Contenu(f.la), avantLa2);
}

TEST(FusionMasque, AFailureAtAnyWriteLeavesBothDatabasesAsTheyWere) {
  // Brings the open survey to two interviews, as many as the mask has. Without it the merge would
  // be refused for its counts before the writes under test.
  auto preparer = [](CFusion& f) {
    Interview d;
    CEnquete::Ajouter(f.ici, 1000, d);
    LireQuestionnaire();
  };
  int total = 0;
  {
    CFusion f;
    preparer(f);
    CCrochet compte(0);
    nuvtest::Prompter().AnswerMessage(IDOK);
    ASSERT_EQ(FusionnerMasque(f.la).issue, IssueFusion::Fini);
    total = compte.Nombre();
  }
  CFusion f;
  preparer(f);
  const std::string avantIci = Contenu(f.ici), avantLa = Contenu(f.la), memoire = Memoire();
  // n runs from 1 to 8 one at a time, then by fives: 13, 18 and so on.
  for (int n = 1; n <= total; n += (n < 8 ? 1 : 5)) {
    CCrochet echec(n);
    nuvtest::Prompter().AnswerMessage(IDOK, "écriture refusée");
    EXPECT_EQ(FusionnerMasque(f.la).issue, IssueFusion::Echec) << n;
    EXPECT_EQ(Contenu(f.ici), avantIci) << n;
    EXPECT_EQ(Contenu(f.la), avantLa) << n;
    EXPECT_EQ(Memoire(), memoire) << n;
  }
}

TEST(FusionMasque, CodeBaseAndBinarySearch) {
  struct Cas {
    std::vector<std::int32_t> codes;
    std::int32_t premier;
  };
  // The code given to the first added question, for an empty questionnaire and for two filled
  // ones. Codes 1 to 3 lead to 4, but 1 to 10 lead to 12 and not 11, and an empty questionnaire
  // starts at 2.
  for (const Cas& c : std::vector<Cas>{{{}, 2}, {{1, 2, 3}, 4}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 12}}) {
    CModule module;
    CheminBaseEnquete = module.Dossier().File("m.qes");
    ASSERT_TRUE(CreerBaseEnquete());
    {
      CEnqueteEcrite e(CheminBaseEnquete);
      for (std::size_t i = 0; i < c.codes.size(); ++i)
        e.Question(static_cast<std::int32_t>(i), c.codes[i], "Q", 1, 5, 1);
    }
    ASSERT_TRUE(LireQuestionnaire());
    QuestionnaireAutre m;
    // One slot more than `nombre`, the same shape a questionnaire has when it is read from a file.
    m.questions.resize(2);
    m.nombre = 1;
    m.questions[0].CodeQuestion = 77;
    m.questions[0].LibelleCourt = "M";
    m.questions[0].PictureType = 1;
    m.questions[0].Indent = 1;
    m.questions[0].TypeQuestion = 5;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    AjouterQuestionsMasque(base, m);
    // The added question goes last and is already in memory after the call, without a new read
    // here.
    EXPECT_EQ(TabQuestions[static_cast<std::size_t>(NbQuestions - 1)].CodeQuestion, c.premier);
  }
  std::int32_t p = -1;
  EXPECT_FALSE(IMPTrouverCodeInterview(3, {}, 0, p));
  // The list must be in ascending order, as the search is binary. The position found is counted
  // from 0, so 12 gives 2.
  EXPECT_TRUE(IMPTrouverCodeInterview(12, {3, 8, 12}, 3, p));
  EXPECT_EQ(p, 2);
  // 9 falls between 8 and 12, a miss inside the list and not past one of its ends.
  EXPECT_FALSE(IMPTrouverCodeInterview(9, {3, 8, 12}, 3, p));
}

TEST(QuestionnaireAutre, EdgeCasesOfTheReading) {
  CModule module;
  const std::string chemin = module.Dossier().File("autre.qes");
  CheminBaseEnquete = chemin;
  ASSERT_TRUE(CreerBaseEnquete());
  {
    CEnqueteEcrite e(chemin);
    e.Question(0, 10, "A", 1, 1, 1, {{"NbMaxReponse", 0}, {"BorneMin", V()}, {"BorneMax", V()}});
    // Written out of order on purpose: the reading must go by the response order, so "Un" comes
    // before "Deux". The third response is deleted and must not be counted.
    e.Reponse(10, 1, "Deux", 12);
    e.Reponse(10, 0, "Un", 11);
    e.Reponse(10, 2, "Effacee", 13, V::Bool(true));
    e.Question(1, 20, "B", 1, 1, 1, {{"EstSupprime", -1}});
    e.Question(2, 30, "C", 1, 1, 1);
    e.Reponse(30, 0, "X", 31, V::Bool(true));
    e.Question(3, 40, "D", 1, 5, 1, {{"EstTableau", 1}});
    // With no row in Propriete the reading has nothing to put in reponsesMaj.
    if (e.Base().TableExists("Propriete")) e.Base().Execute("DELETE FROM Propriete", jet::dbFailOnError);
    e.Base().DeleteField("Questionnaire", "EstSauvegarde");
  }
  QuestionnaireAutre a;
  // A value set beforehand, to show below that the reading leaves the field alone when the
  // property row is missing.
  a.reponsesMaj = 7;
  std::string erreur;
  ASSERT_TRUE(IMPLireQuestionnaire(chemin, a, &erreur)) << erreur;
  // Four questions were written and B is deleted, which leaves A, C and D and moves C to index 1.
  // The vector keeps one slot more than the count.
  ASSERT_EQ(a.nombre, 3);
  EXPECT_EQ(a.questions.size(), 4u);
  EXPECT_EQ(a.questions[1].CodeQuestion, 30);
  EXPECT_EQ(a.questions[0].NbMaxReponse, 0);
  // A Null bound becomes the marker for an absent value, whereas a stored 0, as in NbMaxReponse,
  // stays 0.
  EXPECT_EQ(a.questions[0].BorneMin, kValeurAbsente);
  EXPECT_EQ(a.questions[0].BorneMax, kValeurAbsente);
  ASSERT_EQ(a.questions[0].NbModalites, 2);
  EXPECT_EQ(LibelleReponse(a.questions[0], 0), "Un");
  EXPECT_EQ(CodeReponse(a.questions[0], 1), 12);
  EXPECT_EQ(a.questions[1].NbModalites, 0);
  EXPECT_NE(a.questions[1].LibellesModalites.hIndex, 0u);  // all deleted: an empty list
  EXPECT_EQ(a.questions[2].LibellesModalites.hIndex, 0u);  // no rows: none
  // The file holds 1, which is read as -1, the form in which the yes/no columns here store true.
  EXPECT_EQ(a.questions[2].EstTableau, -1);
  // The column was dropped from the file, and its default is true.
  EXPECT_EQ(a.questions[2].EstSauvegarde, kVrai);
  EXPECT_EQ(a.reponsesMaj, 7);
  QuestionnaireAutre b;
  // A file that does not exist is a failed read with a count of 0.
  EXPECT_FALSE(IMPLireQuestionnaire(module.Dossier().File("absente.qes"), b, &erreur));
  EXPECT_EQ(b.nombre, 0);
}

TEST(QuestionnaireAutre, HostileDatabasesEndInAClearError) {
  // `abimer` damages a survey that is valid until then; `nom` labels the failures and picks out
  // the one case that may still be readable.
  struct Cas {
    const char* nom;
    std::function<void(jet::Database&)> abimer;
  };
  const std::vector<Cas> cas = {
      {"no Modalite", [](jet::Database& b) { b.DeleteTable("Modalite"); }},
      {"no LibelleCourt", [](jet::Database& b) { b.DeleteField("Questionnaire", "LibelleCourt"); }},
      {"Null link", [](jet::Database& b) { b.Execute("UPDATE Questionnaire SET CodeQuestionSource = Null", jet::dbFailOnError); }},
      {"Null response code", [](jet::Database& b) {
         // The row is added without a code first. The update that sets the code to Null runs
         // without dbFailOnError, so a refusal there does not have to end the test.
         b.Execute("INSERT INTO Modalite (CodeQuestion, OrdreModalite, LibelleModalite, EstSupprime) VALUES (10, 9, 'x', 0)",
                   jet::dbFailOnError);
         b.Execute("UPDATE Modalite SET CodeModalite = Null WHERE OrdreModalite = 9", 0);
       }},
  };
  for (const Cas& c : cas) {
    CModule module;
    const std::string chemin = module.Dossier().File("h.qes");
    CheminBaseEnquete = chemin;
    ASSERT_TRUE(CreerBaseEnquete());
    {
      CEnqueteEcrite e(chemin);
      e.Question(0, 10, "A", 1, 1, 1);
      e.Reponse(10, 0, "Un", 11);
    }
    {
      // The block closes the database before the reading opens the same file.
      jet::Database base = jet::Database::Open(chemin);
      c.abimer(base);
    }
    QuestionnaireAutre a;
    std::string erreur;
    const bool lu = IMPLireQuestionnaire(chemin, a, &erreur);
    // A Null code the layer refused to store leaves a readable file.
    if (lu) {
      // The other three cases must fail: a missing table, a missing column or a Null link cannot
      // be read around.
      EXPECT_STREQ(c.nom, "Null response code");
      continue;
    }
    EXPECT_FALSE(erreur.empty()) << c.nom;
    EXPECT_EQ(a.nombre, 0) << c.nom;
  }
}

// The columns go from the source alone; the open survey keeps them, so the copied questions need a
// value for each.
TEST(FusionMasque, AMaskWithoutTheLaterColumnsTakesTheirDefaults) {
  CFusion f;
  {
    jet::Database base = jet::Database::Open(f.la);
    for (const char* c : {"EstArret", "EstQuota", "EstSauvegarde", "EstVisibleDansAnalyse", "NroTableReponseBoucle"})
      base.DeleteField("Questionnaire", c);
  }
  Interview d;
  CEnquete::Ajouter(f.ici, 1000, d);
  LireQuestionnaire();
  const std::int16_t avant = NbQuestions;
  nuvtest::Prompter().AnswerMessage(IDOK);
  const ResultatFusion r = FusionnerMasque(f.la);
  ASSERT_EQ(r.issue, IssueFusion::Fini) << r.erreur;
  LireQuestionnaire();
  ASSERT_EQ(NbQuestions, 2 * avant);
  for (std::int16_t i = avant; i < NbQuestions; ++i) {
    EXPECT_EQ(TabQuestions[static_cast<std::size_t>(i)].EstSauvegarde, kVrai);
    EXPECT_EQ(TabQuestions[static_cast<std::size_t>(i)].EstArret, kFaux);
  }
  const QuestionQuestionnaire& sexe = TabQuestions[static_cast<std::size_t>(avant)];
  // The answers still arrive: the first interview has the first response of Sexe, under the code
  // of the copied question.
  EXPECT_EQ(Lire(f.ici, sexe.NroTableReponse, {Cles(f.ici)[0]}, std::to_string(sexe.CodeQuestion) + ";1").ToLong(),
            CodeReponse(sexe, 0));
}
