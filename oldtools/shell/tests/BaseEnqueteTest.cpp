/*
 * Checks how a survey database is created, which rules its tables enforce, how an older one is
 * upgraded and how its properties record is written. The tests pass their input through globals,
 * CheminBaseEnquete above all, and work on real files in the folder of a CModule, which each test
 * declares first. They then look at the result through the jet layer. The expected structure comes
 * from the catalogue behind nuv::qes::FindTable, not from a copy kept here.
 */
#include "oldtools/shell/BaseEnquete.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nuvcmn/store/QesSchema.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

// Directory iteration has no fixed order, so the names are sorted before they are compared.
// Comparing the whole listing also shows up any extra file a creation leaves behind.
std::vector<std::string> Fichiers(const std::string& dossier) {
  std::vector<std::string> noms;
  for (const auto& e : std::filesystem::directory_iterator(dossier)) noms.push_back(e.path().filename().string());
  std::sort(noms.begin(), noms.end());
  return noms;
}

// Tries one record with a single field set and turns an engine error at any step into true. When
// it returns false the record has been saved and stays in the table, so later counts on that table
// must allow for it.
bool Refuse(jet::Database& base, const char* table, const char* champ, jet::Value valeur) {
  try {
    jet::Recordset rs = base.OpenRecordset(table);
    rs.AddNew();
    rs.SetField(champ, std::move(valeur));
    rs.Update();
    return false;
  } catch (const jet::JetError&) {
    return true;
  }
}

}  // namespace

TEST(BaseEnquete, ANewDatabaseHoldsExactlyTheCataloguesFourTables) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("nouvelle.qes");
  std::string erreur;
  ASSERT_TRUE(CreerBaseEnquete(&erreur)) << erreur;
  // The global flags hold -1 for true, so a comparison with 1 would fail here.
  EXPECT_EQ(EstBaseUtilisee, -1);
  EXPECT_EQ(VersionMajeure, 3);
  EXPECT_EQ(VersionMineure, 11);
  // The listing is taken before this test opens the database itself, so it shows only what the
  // creation left.
  EXPECT_EQ(Fichiers(module.Dossier().Path()), std::vector<std::string>{"nouvelle.qes"});
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_EQ(base.Locale(), jet::dbLangGeneral);
  EXPECT_EQ(base.CreationOptions(), jet::dbVersion30);
  std::vector<std::string> noms = base.TableNames();
  std::sort(noms.begin(), noms.end());
  EXPECT_EQ(noms, (std::vector<std::string>{"ErrorMessages", "Filtre", "Modalite", "Questionnaire"}));
  for (const char* nom : {"Questionnaire", "Modalite", "Filtre", "ErrorMessages"}) {
    SCOPED_TRACE(nom);
    const jet::TableDef lu = base.GetTableDef(nom);
    const jet::TableDef& attendu = *nuv::qes::FindTable(nom);
    // The counts are asserted, not just expected, because the loop indexes both lists with the
    // same i.
    ASSERT_EQ(lu.fields.size(), attendu.fields.size());
    for (std::size_t i = 0; i < lu.fields.size(); ++i) {
      EXPECT_EQ(lu.fields[i].name, attendu.fields[i].name) << i;
      EXPECT_EQ(lu.fields[i].type, attendu.fields[i].type) << lu.fields[i].name;
      EXPECT_EQ(lu.fields[i].EffectiveSize(), attendu.fields[i].EffectiveSize()) << lu.fields[i].name;
      EXPECT_EQ(lu.fields[i].attributes, attendu.fields[i].attributes) << lu.fields[i].name;
      EXPECT_EQ(lu.fields[i].allowZeroLength, attendu.fields[i].allowZeroLength) << lu.fields[i].name;
    }
    ASSERT_EQ(lu.indexes.size(), attendu.indexes.size());
    for (std::size_t i = 0; i < lu.indexes.size(); ++i) {
      EXPECT_EQ(lu.indexes[i].name, attendu.indexes[i].name);
      EXPECT_FALSE(lu.indexes[i].primary);
      EXPECT_FALSE(lu.indexes[i].unique);
      ASSERT_EQ(lu.indexes[i].fields.size(), attendu.indexes[i].fields.size());
      for (std::size_t k = 0; k < lu.indexes[i].fields.size(); ++k) {
        EXPECT_EQ(lu.indexes[i].fields[k].name, attendu.indexes[i].fields[k].name);
        EXPECT_EQ(lu.indexes[i].fields[k].descending, attendu.indexes[i].fields[k].descending);
      }
    }
    jet::Recordset rs = base.OpenRecordset(nom);
    EXPECT_TRUE(rs.IsEOF());
  }
  for (const char* absente : {"Propriete", "NUV SemiOuverte", "Enqueteur", "NUV Reponse1"})
    EXPECT_FALSE(EstTableExistante(absente, base)) << absente;
  EXPECT_TRUE(EstTableExistante("Questionnaire", base));
  // One letter is missing from the name on purpose: a near match must not count as the table.
  EXPECT_FALSE(EstTableExistante("Questionaire", base));
}

TEST(BaseEnquete, AFileAlreadyThereIsRefusedAndLeftUnchanged) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("la.qes");
  ASSERT_TRUE(platform::files::WriteFileAtomic(CheminBaseEnquete, "pas une base"));
  // A successful creation sets the major version to 3, so finding 2 afterwards shows that the
  // refusal did not touch it.
  VersionMajeure = 2;
  std::string erreur;
  EXPECT_FALSE(CreerBaseEnquete(&erreur));
  // The fragment occurs in both "exists" and "existe", so either wording of the reason passes.
  EXPECT_NE(erreur.find("exist"), std::string::npos) << erreur;
  std::string contenu;
  ASSERT_TRUE(platform::files::ReadFile(CheminBaseEnquete, contenu));
  EXPECT_EQ(contenu, "pas une base");
  EXPECT_EQ(VersionMajeure, 2);
  EXPECT_EQ(EstBaseUtilisee, -1);
  EXPECT_EQ(Fichiers(module.Dossier().Path()), std::vector<std::string>{"la.qes"});
  // A folder that cannot hold it leaves nothing either.
  CheminBaseEnquete = module.Dossier().File("absent/la.qes");
  EXPECT_FALSE(CreerBaseEnquete(&erreur));
  EXPECT_FALSE(platform::files::PathExists(CheminBaseEnquete));
}

TEST(BaseEnquete, TheTablesKeepTheEnginesRules) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("regles.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  {
    jet::Recordset q = base.OpenRecordset("Questionnaire");
    // Two records with the same CodeQuestion and an empty label are both accepted: the index on
    // the table is not unique and zero length is allowed in this field.
    for (int i = 0; i < 2; ++i) {
      q.AddNew();
      q.SetField("CodeQuestion", 5);
      q.SetField("LibelleCourt", "");
      q.Update();
    }
    jet::Recordset m = base.OpenRecordset("Modalite");
    m.AddNew();
    // The counter already has its value while the record is pending, before Update, and the next
    // record gets exactly one more.
    const std::int32_t premier = m.GetField("CodeModalite").AsLong();
    m.Update();
    m.AddNew();
    EXPECT_EQ(m.GetField("CodeModalite").AsLong(), premier + 1);
    m.Update();
    jet::Recordset f = base.OpenRecordset("Filtre");
    // The rows go in out of order so that the order read back can only come from the index.
    const std::pair<int, int> lignes[] = {{7, 2}, {5, 1}, {5, 3}};
    for (auto [depart, type] : lignes) {
      f.AddNew();
      f.SetField("CodeQuestionDepart", depart);
      f.SetField("TypeFiltre", type);
      f.Update();
    }
    // The index must be chosen before MoveFirst. It sorts the departure code upwards and the type
    // downwards, so the two rows of question 5 come as 3 then 1, ahead of question 7.
    f.SetIndex("Index1");
    f.MoveFirst();
    std::vector<std::pair<int, int>> ordre;
    for (; !f.IsEOF(); f.MoveNext())
      ordre.emplace_back(f.GetField("CodeQuestionDepart").AsLong(), f.GetField("TypeFiltre").AsLong());
    EXPECT_EQ(ordre, (std::vector<std::pair<int, int>>{{5, 3}, {5, 1}, {7, 2}}));
  }
  // Null and zero length are different values: this field refuses "" and accepts Null. Texts of 51
  // and 11 characters in the fields below must be refused, not cut to fit.
  EXPECT_TRUE(Refuse(base, "ErrorMessages", "MessageText", ""));
  EXPECT_FALSE(Refuse(base, "ErrorMessages", "MessageText", jet::Value()));
  EXPECT_TRUE(Refuse(base, "Questionnaire", "LibelleCourt", std::string(51, 'x')));
  EXPECT_TRUE(Refuse(base, "Modalite", "CodeSaisie", std::string(11, 'x')));
  EXPECT_FALSE(Refuse(base, "Modalite", "CodeSaisie", ""));
  EXPECT_FALSE(Refuse(base, "Filtre", "ModalitesFiltres", ""));
}

TEST(ProprietesEtMiseAJour, ThePropertiesRecordAndTheMissingColumns) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("vieille.qes");
  // An older database: its tables without the later columns.
  {
    jet::Database base = jet::Database::Create(CheminBaseEnquete);
    for (const char* nom : {"Questionnaire", "Modalite", "Filtre"}) {
      // The definition is copied, because the fields are removed from it and the catalogue's own
      // entry must stay whole for the other tests.
      jet::TableDef t = *nuv::qes::FindTable(nom);
      std::erase_if(t.fields, [&](const jet::FieldDef& f) {
        for (const char* ajoutee : {"ExpDebut", "IsLevelLink", "EstTableau", "RotationBehaviour", "EstApres",
                                    "BaseImportation", "NuvDonnees", "AdditionalTables"})
          if (f.name == ajoutee) return true;
        return false;
      });
      base.CreateTable(t);
    }
    jet::Recordset q = base.OpenRecordset("Questionnaire");
    // One record exists before the upgrade, so the test can see what an old row holds in a new
    // column: Null, as checked further down.
    q.AddNew();
    q.SetField("CodeQuestion", 1);
    q.Update();
  }
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_FALSE(EstChampExistant("IsLevelLink", "Questionnaire", base));
  // Field names match without regard to case, and a table that does not exist gives false instead
  // of an error.
  EXPECT_TRUE(EstChampExistant("codequestion", "Questionnaire", base));
  EXPECT_FALSE(EstChampExistant("CodeQuestion", "Absente", base));
  std::string erreur;
  ASSERT_TRUE(CompleterStructureQuestionnaire(base, &erreur)) << erreur;
  struct Case { const char* table; const char* champ; jet::FieldType type; int taille; };
  const Case cases[] = {{"Questionnaire", "IsLevelLink", jet::FieldType::Boolean, 0},
                        {"Questionnaire", "ExpDebut", jet::FieldType::Long, 0},
                        {"Questionnaire", "BaseImportation", jet::FieldType::Text, 50},
                        {"Modalite", "RotationBehaviour", jet::FieldType::Integer, 0},
                        {"Filtre", "EstApres", jet::FieldType::Integer, 0}};
  for (const Case& c : cases) {
    const jet::TableDef t = base.GetTableDef(c.table);
    auto it = std::find_if(t.fields.begin(), t.fields.end(), [&](const jet::FieldDef& f) { return f.name == c.champ; });
    ASSERT_NE(it, t.fields.end()) << c.champ;
    EXPECT_EQ(it->type, c.type) << c.champ;
    // A size of 0 in the case list means that the size is not compared.
    if (c.taille) {
      EXPECT_EQ(it->size, c.taille) << c.champ;
    }
  }
  // The common library's own columns are not the older tools' to add.
  EXPECT_FALSE(EstChampExistant("NuvDonnees", "Questionnaire", base));
  jet::Recordset q = base.OpenRecordset("Questionnaire");
  EXPECT_TRUE(q.GetField("IsLevelLink").IsNull());
  // A second upgrade finds nothing missing, so the number of columns must stay the same.
  const std::size_t colonnes = base.GetTableDef("Questionnaire").fields.size();
  ASSERT_TRUE(CompleterStructureQuestionnaire(base));
  EXPECT_EQ(base.GetTableDef("Questionnaire").fields.size(), colonnes);

  struct CaseV { std::int16_t majeure, mineure; const char* texte; };
  const CaseV versions[] = {{3, 11, "3.11"}, {2, 0, "2.0"}, {0, 0, "0.0"}};
  for (const CaseV& v : versions) {
    // The table has to go between cases because creating it over an existing one fails, as the end
    // of the test checks.
    if (EstTableExistante("Propriete", base)) base.DeleteTable("Propriete");
    VersionMajeure = v.majeure;
    VersionMineure = v.mineure;
    ASSERT_TRUE(CreerTablePropriete(base, &erreur)) << erreur;
    jet::Recordset p = base.OpenRecordset("Propriete");
    p.SetIndex("PrimaryKey");
    // The single record has key 1. SeekKeys works on the current index, hence SetIndex just before
    // it.
    ASSERT_TRUE(p.SeekKeys("=", 1));
    EXPECT_EQ(p.GetField("Version").AsText(), v.texte);
    EXPECT_FALSE(p.GetField("DateCreation").IsNull());
    for (const char* vide : {"DateModifStructure", "DateModifSaisie", "Description", "EstReponseMaj", "EstTurboMaj",
                             "CheminTurbo"})
      EXPECT_TRUE(p.GetField(vide).IsNull()) << vide;
  }
  // The refused second creation must not add a record either, so the count stays at 1.
  EXPECT_FALSE(CreerTablePropriete(base, &erreur));
  EXPECT_EQ(base.OpenRecordset("Propriete").RecordCount(), 1);
}

TEST(ProprietesEtMiseAJour, AReadOnlyDatabaseRefusesTheUpgradeWithTheEnginesError) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("lecture.qes");
  {
    jet::Database base = jet::Database::Create(CheminBaseEnquete);
    jet::TableDef t = *nuv::qes::FindTable("Modalite");
    // Three columns are dropped to give the upgrade something to add; with a complete table it
    // would have no reason to write to the read-only file.
    t.fields.pop_back();
    t.fields.pop_back();
    t.fields.pop_back();
    base.CreateTable(t);
  }
  jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
  std::string erreur;
  EXPECT_FALSE(CompleterStructureQuestionnaire(base, &erreur));
  EXPECT_FALSE(erreur.empty());
}

// A child process creates surveys without pause until it is killed, and the parent then opens each
// file that bears a final name. The kill can fall anywhere in a creation, so a .qes file found
// there must already be complete.
TEST(BaseEnquete, ACreationKilledAtAnyMomentLeavesNoHalfMadeSurvey) {
  zuzevitest::CModule module;
  const std::string dossier = module.Dossier().Path();
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    ::close(tube[0]);
    // This loop has no exit: the child must never return into the test runner and ends only by the
    // signal. Paths are joined without a separator, so Path() has to end with one.
    for (int i = 0;; ++i) {
      CheminBaseEnquete = dossier + "base" + std::to_string(i) + ".qes";
      CreerBaseEnquete();
      // The byte is sent once three creations have returned, and the child carries on, which
      // leaves it busy with a later one when the signal comes.
      if (i == 2) (void)!::write(tube[1], "x", 1);
    }
  }
  ::close(tube[1]);
  char c;
  // The parent has closed its own writing end, so if the child died early this read would return 0
  // and fail instead of waiting for ever.
  ASSERT_EQ(::read(tube[0], &c, 1), 1);
  ::kill(enfant, SIGKILL);
  int status;
  ::waitpid(enfant, &status, 0);
  ::close(tube[0]);
  int vues = 0;
  for (const auto& e : std::filesystem::directory_iterator(dossier)) {
    const std::string nom = e.path().filename().string();
    // Only final names are judged; a file under another name may be unfinished work of the
    // interrupted creation.
    if (nom.rfind("base", 0) != 0 || e.path().extension() != ".qes") continue;
    ++vues;
    jet::Database base = jet::Database::Open(e.path().string(), true);
    std::vector<std::string> tables = base.TableNames();
    EXPECT_EQ(tables.size(), 4u) << nom;
  }
  // base0 to base2 were finished before the byte was sent, so at least three must be seen. Without
  // this check an empty folder would pass.
  EXPECT_GE(vues, 3);
}
