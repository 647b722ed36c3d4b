/*
 * Runs ComparerBases on pairs of Jet databases written to disk and checks the two strings it
 * returns: `rapport` for the differences, `erreur` for a failure. Base turns a list of Table and
 * Champ values into a closed file and gives back its path, which is what the comparison takes. One
 * test pins the report's exact text and order; the other hands over empty, cut, corrupted and
 * absent files and looks at the bytes on disk afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "oldtools/shell/Comparaison.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

// Two databases built from table lists; each field: name, type, attributes,
// zero-length setting.
struct Champ {
  const char* nom;
  jet::FieldType type;
  int attributs;
  bool zero;
};
struct Table {
  const char* nom;
  std::vector<Champ> champs;
};

std::string Base(const zuzevitest::CModule& m, const char* nom, const std::vector<Table>& tables) {
  const std::string chemin = m.Dossier().File(nom);
  jet::Database db = jet::Database::Create(chemin);
  for (const Table& t : tables) {
    jet::TableDef def;
    def.name = t.nom;
    // The zero-length setting goes on the field AddField has just returned, while the definition
    // is still local; it has to be there before CreateTable is given `def`.
    for (const Champ& c : t.champs)
      def.AddField(c.nom, c.type, 0, c.attributs).allowZeroLength = c.zero;
    db.CreateTable(def);
  }
  // Closed before the path is returned, so that ComparerBases, and the test that reads the raw
  // bytes, work on a finished file.
  db.Close();
  return chemin;
}

}  // namespace

TEST(Comparaison, ReportsEachDifferenceOfTablesAndFieldsInOrder) {
  zuzevitest::CModule m;
  using enum jet::FieldType;
  // Commune is created before Clients, yet the report expected below starts with Clients: the
  // collection order is not the order of creation.
  const std::string a = Base(
      m, "a.qes",
      {{"Commune", {{"Id", Long, 0, false}, {"Nom", Text, 0, false}, {"Seul1", Long, 0, false}}},
       {"Clients", {{"Id", Long, 0, false}}},
       {"Types", {{"X", Long, 0, true}, {"Y", Text, 0, false}, {"Z", Text, 0, false}}}});
  // "clients" differs from "Clients" only in case and still counts as another table. Commune has
  // Id and Nom in another order, which must not matter, as fields are paired by name. X changes
  // both type and zero-length setting, Y attributes and setting, Z the setting alone.
  const std::string b = Base(
      m, "b.qes",
      {{"clients", {{"Id", Long, 0, false}}},
       {"Types",
        {{"X", Text, 0, false}, {"Y", Text, jet::dbVariableField, true}, {"Z", Text, 0, true}}},
       {"Commune", {{"Seul2", Text, 0, false}, {"Nom", Text, 0, false}, {"Id", Long, 0, false}}},
       {"Neuve", {{"Id", Long, 0, false}}}});
  const IssueComparaison r = ComparerBases(a, b);
  EXPECT_EQ(r.erreur, "");
  // The first database's tables in their collection order, then the second's left over.
  EXPECT_EQ(r.rapport,
            "Table Clients not present in DB2\r\n"
            "Table Commune field 'Seul1' not found in DB2\r\n"
            "Table Commune field 'Seul2' not found in DB1\r\n"
            "Table Types field 'X' do not have the same type\r\n"
            "Table Types field 'Y' do not have the same attributes\r\n"
            "Table Types field 'Y' do not have the same value for AllowZeroLength\r\n"
            "Table Types field 'Z' do not have the same value for AllowZeroLength\r\n"
            "Table clients not present in DB1\r\n"
            "Table Neuve not present in DB1\r\n");
  // The lines the differences above call for.
  const std::vector<std::string> champs = {
      "Table Commune field 'Seul1' not found in DB2",
      "Table Commune field 'Seul2' not found in DB1",
      "Table Types field 'X' do not have the same type",
      "Table Types field 'Y' do not have the same attributes",
      "Table Types field 'Y' do not have the same value for AllowZeroLength",
      "Table Types field 'Z' do not have the same value for AllowZeroLength"};
  for (const std::string& l : champs) EXPECT_NE(r.rapport.find(l + "\r\n"), std::string::npos) << l;
  EXPECT_NE(r.rapport.find("Table Clients not present in DB2\r\n"), std::string::npos);
  EXPECT_NE(r.rapport.find("Table clients not present in DB1\r\n"), std::string::npos);
  EXPECT_NE(r.rapport.find("Table Neuve not present in DB1\r\n"), std::string::npos);
  // Every line of the first walk comes before those of the second.
  EXPECT_LT(r.rapport.find("Table Clients not present in DB2"),
            r.rapport.find("Table clients not present in DB1"));
  EXPECT_LT(r.rapport.find("'Seul1' not found in DB2"), r.rapport.find("'Seul2' not found in DB1"));
  EXPECT_LT(r.rapport.find("same attributes"), r.rapport.find("'Y' do not have the same value"));
  // A changed type says nothing more of that field.
  EXPECT_EQ(r.rapport.find("'X' do not have the same value"), std::string::npos);
  // Id is the same on both sides of Commune, and the tables found on one side only get a single
  // line, without their fields.
  EXPECT_EQ(r.rapport.find("Id"), std::string::npos);
  std::size_t lignes = 0;
  for (std::size_t p = 0; (p = r.rapport.find("\r\n", p)) != std::string::npos; p += 2) ++lignes;
  // Six field lines and three table lines make nine, so a line beyond those looked for above fails
  // here.
  EXPECT_EQ(lignes, champs.size() + 3);
  // A database against itself, and two made alike, give nothing.
  EXPECT_EQ(ComparerBases(a, a).rapport, "");
  // The second file has its own name and its own creation, so neither may show up in the report.
  EXPECT_EQ(
      ComparerBases(
          a,
          Base(m, "a2.qes",
               {{"Commune",
                 {{"Id", Long, 0, false}, {"Nom", Text, 0, false}, {"Seul1", Long, 0, false}}},
                {"Clients", {{"Id", Long, 0, false}}},
                {"Types", {{"X", Long, 0, true}, {"Y", Text, 0, false}, {"Z", Text, 0, false}}}}))
          .rapport,
      "");
}

// Damaged or foreign files, and paths that name nothing, give the engine's
// message at once, in bounded time; nothing of the files changes.
TEST(Comparaison, HostileFilesGiveAClearErrorAndTouchNothing) {
  zuzevitest::CModule m;
  const std::string bonne = Base(m, "bonne.qes", {{"T", {{"Id", jet::FieldType::Long, 0, false}}}});
  std::string octets;
  ASSERT_TRUE(platform::files::ReadFile(bonne, octets));
  // A fixed seed damages the same places with the same bytes on each run, so a failure can be
  // repeated.
  std::mt19937 g(3);
  // The length 20 is given for jet.mdb because its text starts with a zero byte, where a plain C
  // string would end: 4 bytes, 15 letters and spaces, then a closing zero.
  std::vector<std::pair<std::string, std::string>> fichiers = {
      {"vide.mdb", ""},
      {"texte.mdb", "Ceci n'est pas une base.\r\n"},
      {"jet.mdb", std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(5000, '\xff')},
      {"coupee.qes", octets.substr(0, octets.size() / 3)},
  };
  std::string abimee = octets;
  // Offsets run from 100 to the last byte, so the first 100 bytes stay as written and the file
  // still begins like a real database.
  for (int i = 0; i < 200; ++i) abimee[100 + g() % (abimee.size() - 100)] = static_cast<char>(g());
  fichiers.push_back({"abimee.qes", abimee});
  for (const auto& [nom, contenu] : fichiers) {
    const std::string chemin = m.Dossier().File(nom);
    ASSERT_TRUE(platform::files::WriteFileAtomic(chemin, contenu));
    const auto avant = std::chrono::steady_clock::now();
    const IssueComparaison r = ComparerBases(bonne, chemin);
    EXPECT_LT(std::chrono::steady_clock::now() - avant, std::chrono::seconds(10)) << nom;
    std::string apres;
    ASSERT_TRUE(platform::files::ReadFile(chemin, apres));
    EXPECT_EQ(apres, contenu) << nom;
    // Only the error check is skipped; the time limit and the unchanged bytes have been checked by
    // then.
    if (nom == "abimee.qes" && r.erreur.empty()) continue;  // the damage may miss the catalogue
    EXPECT_FALSE(r.erreur.empty()) << nom;
  }
  // Here the bad path is the first argument, where the loop above passed the bad file second. The
  // last check makes sure that opening an absent file does not create it.
  for (const std::string& absent : {std::string(), m.Dossier().File("absente.mdb")}) {
    const IssueComparaison r = ComparerBases(absent, bonne);
    EXPECT_FALSE(r.erreur.empty()) << absent;
    EXPECT_NE(r.erreur.find("Could not find file"), std::string::npos) << r.erreur;
    EXPECT_EQ(r.rapport, "");
    EXPECT_FALSE(platform::files::PathExists(m.Dossier().File("absente.mdb")));
  }
}
