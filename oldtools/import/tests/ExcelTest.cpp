/*
 * Writes Excel workbooks byte by byte with CClasseurXls and checks how they are read and imported.
 * Classeur starts a workbook and leaves its sheet open, a test adds cells and an end record, and
 * CXls puts the bytes on disk. Lignes then shows the reader's cells as text, while LireXls queries
 * the database that an import produced. Beyond correct values, the tests require that damaged
 * files fail quickly with a precise error, and that a failed or interrupted import never leaves a
 * half-written target.
 */
#include "oldtools/import/Excel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "oldtools/import/LectureExcel.h"
#include "oldtools/import/tests/ClasseurXls.h"
#include "oldtools/import/tests/Interruption.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

using namespace zuzevi;
using zuzevitest::CClasseurXls;
namespace jet = platform::jet;

namespace {

std::vector<std::string> LireXls(const std::string& chemin, const std::string& sql) {
  jet::Database b = jet::Database::Open(chemin, true);
  jet::Recordset rs = b.OpenRecordset(sql, jet::dbOpenSnapshot);
  std::vector<std::string> v;
  // A Null field becomes the word Null, which keeps it apart from an empty text.
  for (; !rs.IsEOF(); rs.MoveNext()) v.push_back(rs.GetField(0).IsNull() ? "Null" : rs.GetField(0).ToText());
  return v;
}

struct CXls {
  // Must stay the first member: the two paths below are built from its folder, and members are
  // initialised in the order of their declaration.
  zuzevitest::CModule module;
  std::string fichier = module.Dossier().File("classeur.xls"), cible = module.Dossier().File("excel.qes");
  // A failed ASSERT here returns from Ecrire alone; the calling test goes on, with the failure
  // recorded.
  void Ecrire(const std::string& octets) { ASSERT_TRUE(platform::files::WriteFileAtomic(fichier, octets)); }
};

// Every row of the first sheet, cells joined with "|".
std::vector<std::string> Lignes(const std::string& chemin, std::string& erreur) {
  CLecteurExcel f;
  std::vector<std::string> r;
  // When the file cannot be opened, the message left by Ouvrir is kept. Otherwise the reader's own
  // error replaces it after the last row, and it is empty if the sheet was read to its end.
  if (!f.Ouvrir(chemin, erreur)) return r;
  std::vector<std::string> cellules;
  std::uint32_t ligne = 0;
  while (f.LireLigne(cellules, ligne)) {
    // The row's own index goes in front, so a skipped or misnumbered row shows up in the
    // comparison.
    std::string t = std::to_string(ligne) + ":";
    for (std::size_t i = 0; i < cellules.size(); ++i) t += (i ? "|" : "") + cellules[i];
    r.push_back(t);
  }
  erreur = f.Erreur();
  return r;
}

// A sheet of the given cells after globals holding the shared strings.
CClasseurXls Classeur(const std::vector<std::string>& sst, std::uint32_t nombre) {
  // Each element of sst is the content of one record, the ones after the first being
  // continuations, so nombre has to be given apart: the number of strings is not the number of
  // elements. The sheet is returned open, and the caller adds its cells and then Eof.
  CClasseurXls x;
  x.Bof(0x0005);
  if (!sst.empty()) x.Sst(nombre, sst);
  x.Eof();
  x.Bof(0x0010);
  return x;
}

}  // namespace

TEST(Excel, EachKindOfCellReadsAsItsText) {
  CXls t;
  // Shared strings: a line feed and a C1 byte kept; a rich-text string and
  // a phonetic one whose blocks are skipped; one split over a CONTINUE that
  // turns to 16-bit characters.
  std::string a = CClasseurXls::Chaine8(u"un\ndeux\x85", false);
  std::string b = CClasseurXls::Chaine8(u"riche", false, 2);
  std::string c = CClasseurXls::Chaine8(u"phon", false, 0, 6);
  // Keeps the 3 header bytes, which still announce six characters, and the first three letters.
  std::string d = CClasseurXls::Chaine8(u"coupé€", false).substr(0, 3 + 3);  // "cou" in 8 bits
  // A continuation starts with its own flag byte. Here 1 switches the rest of the same string to
  // two bytes per character, so the reader must change width in the middle of the string.
  std::string suite = std::string(1, '\x01') + CClasseurXls::U16(u'p') + CClasseurXls::U16(u'é') + CClasseurXls::U16(u'€');
  CClasseurXls x = Classeur({a + b + c + d, suite}, 4);
  x.LabelSst(0, 0, 0);
  x.LabelSst(0, 1, 1);
  x.LabelSst(0, 2, 2);
  x.LabelSst(0, 3, 3);
  x.Label(1, 0, "texte");
  x.Label(1, 1, std::string("\xAC\x20", 2), true);  // U+20AC in 16 bits
  x.Booleen(1, 2, 1);
  x.Booleen(1, 3, 0);
  x.Booleen(1, 4, 7, true);  // an error: no value
  x.Nombre(2, 0, 1.5);
  x.Rk(2, 1, 42);
  // One record for three neighbouring cells, columns 2 to 4.
  x.MulRk(2, 2, {7, 8, 9});
  x.FormuleTexte(3, 0, "calc\xE9");
  x.FormuleBooleen(3, 1, true);
  x.FormuleBooleen(3, 2, false);
  double v = 2.25;
  // A numeric formula stores its result as the 8 bytes of a double, copied here as they are in
  // memory.
  std::string r8(8, '\0');
  std::memcpy(r8.data(), &v, 8);
  x.Formule(3, 3, r8);
  x.Eof();
  const std::string un5 = TexteNombre(1.5), deux25 = TexteNombre(2.25);
  // In the mini stream and, padded, in the FAT; named Workbook or Book.
  for (int variante = 0; variante < 3; ++variante) {
    // A fresh copy each time, so the filler of one variant is not added to the next.
    CClasseurXls y = x;
    if (variante > 0)
      for (int i = 0; i < 400; ++i) y.Enregistrement(0x0000, "remplissage");  // after the EOF: not read
    t.Ecrire(y.Fichier(variante == 2 ? "Book" : "Workbook"));
    std::string erreur;
    // Row 3 has four cells but reads with a fifth, empty one, after rows of five cells; row 0,
    // read before them, keeps its four. The error value in row 1 also reads as an empty cell.
    EXPECT_EQ(Lignes(t.fichier, erreur),
              (std::vector<std::string>{"0:un\ndeux\xC2\x85|riche|phon|coupé€", "1:texte|€|Oui|Non|",
                                        "2:" + un5 + "|42|7|8|9", "3:calcé|Oui|Non|" + deux25 + "|"}))
        << variante;
    EXPECT_EQ(erreur, "");
  }
}

TEST(Excel, Biff5TextFollowsTheCodePage) {
  struct Cas {
    std::uint16_t page;
    std::string octets, texte;
  };
  // Some literals are split in two because a hexadecimal escape takes in every hexadecimal digit
  // that follows: without the split, the b and e of "ber" would become part of the escape.
  const std::vector<Cas> cas = {
      {1252, "caf\xE9 \x80", "café €"},
      {32769, "\x80\xE9", "€é"},
      {850, "caf\x82 \x9C", "café £"},
      {437, "\x81" "ber \xE1", "über ß"},
      {1250, "\x8A\xE8", "Šč"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {10000, "caf\x8E", "café"},
      {932, "\x82\xA0" "a", "あa"},
      {932, "a\x82", "a\xEF\xBF\xBD"},  // a double-byte character cut at the end
  };
  for (const Cas& c : cas) {
    CXls t;
    CClasseurXls x(5);
    x.Bof(0x0005);
    x.PageCode(c.page);
    x.Eof();
    x.Bof(0x0010);
    x.Label(0, 0, c.octets);
    x.Rk(0, 1, 3);
    x.Eof();
    t.Ecrire(x.Fichier("Book"));
    std::string erreur;
    EXPECT_EQ(Lignes(t.fichier, erreur), (std::vector<std::string>{"0:" + c.texte + "|3"})) << "page " << c.page << " " << erreur;
  }
}

// Hundredths of RK cells and sums that a double cannot hold read as the
// sheet shows them: 3.8, never 3.8000000000000003.
TEST(Excel, NumbersReadAsTheSheetShowsThem) {
  CXls t;
  CClasseurXls x = Classeur({}, 0);
  // RK values 380 and 280 with the hundredth flag, alone and in a MULRK.
  x.Enregistrement(0x027E, x.Tete(0, 0) + CClasseurXls::U32((380u << 2) | 3));
  // The record holds the row, the first column, a format and a value for each cell, then the last
  // column. The negative value checks that the sign survives the shift by two bits.
  x.Enregistrement(0x00BD, CClasseurXls::U16(0) + CClasseurXls::U16(1) + CClasseurXls::U16(15) +
                               CClasseurXls::U32((280u << 2) | 3) + CClasseurXls::U16(15) +
                               CClasseurXls::U32((static_cast<std::uint32_t>(-1234) << 2) | 3) + CClasseurXls::U16(2));
  // This sum is 0.30000000000000004 when written with 17 digits. Fifteen significant digits give
  // 0.3, and they also explain the rounded forms of the two numbers after it.
  x.Nombre(0, 3, 0.1 + 0.2);
  x.Nombre(0, 4, 1.0 / 3);
  x.Nombre(0, 5, 123456789012345678.0);
  x.Eof();
  t.Ecrire(x.Fichier("Workbook"));
  std::string erreur;
  EXPECT_EQ(Lignes(t.fichier, erreur),
            (std::vector<std::string>{"0:3.8|2.8|-12.34|0.3|0.333333333333333|1.23456789012346e+17"}));
  EXPECT_EQ(erreur, "");
  // In the user's regional form.
  SeparateurDecimal = ",";
  // The same file is read again: the separator applies when a number is turned into text, and the
  // exponent form follows it too.
  EXPECT_EQ(Lignes(t.fichier, erreur), (std::vector<std::string>{"0:3,8|2,8|-12,34|0,3|0,333333333333333|1,23456789012346e+17"}));
}

TEST(Excel, SixtyFiveThousandFiveHundredThirtySixRowsReadWhole) {
  CXls t;
  CClasseurXls x = Classeur({CClasseurXls::Chaine8(u"Valeur", false)}, 1);
  x.LabelSst(0, 0, 0);
  // The counter is wider than the 16-bit row number on purpose, since a 16-bit counter would wrap
  // to 0 and never reach 65536. The remainder by 7 gives the seven distinct values expected below.
  for (std::uint32_t l = 1; l < 65536; ++l) x.Rk(static_cast<std::uint16_t>(l), 0, static_cast<std::int32_t>(l % 7));
  x.Eof();
  t.Ecrire(x.Fichier());
  std::string erreur;
  std::vector<ColonneTexte> colonnes;
  std::int32_t total = 0;
  ASSERT_TRUE(AnalyserExcel(t.fichier, SeparateursTexte{}, true, colonnes, total, erreur)) << erreur;
  // Row 0 is the header, so 65535 interviews remain out of 65536 rows.
  EXPECT_EQ(total, 65535);
  ASSERT_EQ(colonnes.size(), 1u);
  EXPECT_EQ(colonnes[0].NomColonne, "Valeur");
  EXPECT_EQ(colonnes[0].TypeColonne, 6);
  EXPECT_EQ(colonnes[0].ValeursDistinctes.size(), 7u);
  ASSERT_TRUE(ImporterExcelFichier(t.fichier, SeparateursTexte{}, true, t.cible, erreur)) << erreur;
  EXPECT_EQ(LireXls(t.cible, "SELECT COUNT(*) FROM [NUV Reponse1]"), (std::vector<std::string>{"65535"}));
}

TEST(Excel, HostileWorkbooksEndInAClearError) {
  CXls t;
  CClasseurXls bon = Classeur({}, 0);
  bon.Rk(0, 0, 1);
  bon.Eof();
  // Makes the stream long enough to have its own chain in the FAT, which the cases below corrupt.
  for (int i = 0; i < 400; ++i) bon.Enregistrement(0x0000, "remplissage");
  const std::string fichier = bon.Fichier();
  // Takes the file by value and returns the altered copy, so each case starts from the same good
  // workbook.
  auto poser32 = [](std::string f, std::size_t o, std::uint32_t v) {
    f.replace(o, 4, CClasseurXls::U32(v));
    return f;
  };
  // The directory is sector 1 (after one FAT sector): its second entry is the stream.
  const std::size_t rep = 512 + 512, flux = rep + 128;
  CClasseurXls sansFeuille;
  sansFeuille.Bof(0x0005);
  sansFeuille.Eof();
  CClasseurXls vieux(8);
  // A workbook whose first record announces version 0x0400, older than the 0x0500 of Excel 95.
  vieux.Enregistrement(0x0809, CClasseurXls::U16(0x0400) + CClasseurXls::U16(0x0010));
  // Announces two thousand million strings and holds one. The reader must not trust the count,
  // neither to reserve memory nor to loop.
  CClasseurXls sstMent = Classeur({CClasseurXls::Chaine8(u"a", false)}, 0x7FFFFFFF);
  sstMent.Eof();
  CClasseurXls colonne = Classeur({}, 0);
  colonne.Rk(0, 300, 1);
  colonne.Eof();
  CClasseurXls coupe = Classeur({}, 0);
  // Far fewer bytes than the 10 that an RK cell takes for its row, column, format and value.
  coupe.Enregistrement(0x027E, "\x01\x00");
  CClasseurXls sstAbsente = Classeur({}, 0);
  // The workbook has no shared strings at all, so index 5 points at nothing.
  sstAbsente.LabelSst(0, 0, 5);
  struct Cas {
    const char* nom;
    std::string octets;
    // Each corrupted field belongs to the compound file format. The loop makes FAT entry 2 point
    // to sector 2 itself. In the stream's entry, 0x74 is the first sector and 0x78 the size. The
    // number of FAT sectors is at 0x2C in the header. The write at 0x40 clears the name's length
    // together with the entry's type, so the stream is no longer found.
    const char* attendu;
  } cas[] = {
      {"not a compound file", "bonjour, ceci n'est pas un classeur", "Excel 95"},
      {"header only", fichier.substr(0, 512), "allocation"},
      {"cut after the directory", fichier.substr(0, 512 * 3), "taille plus grande"},
      {"FAT in a loop", poser32(fichier, 512 + 4 * 2, 2), "plus court"},
      {"stream larger than the file", poser32(fichier, flux + 0x78, 0x7FFFFFF0), "taille plus grande"},
      {"stream start outside the file", poser32(fichier, flux + 0x74, 0x00FFFFFF), "plus court"},
      {"FAT count lying", poser32(fichier, 0x2C, 0x7FFFFFFF), "allocation"},
      {"no stream", poser32(fichier, flux + 0x42 - 2, 0), "aucun flux"},
      {"no worksheet", sansFeuille.Fichier(), "aucune feuille"},
      {"before Excel 95", vieux.Fichier(), "antérieure"},
      {"shared string count lying", sstMent.Fichier(), "chaînes partagées"},
      {"column past 256", colonne.Fichier(), "256"},
      {"cell record cut", coupe.Fichier(), "coupé"},
      {"missing shared string", sstAbsente.Fichier(), "absente"},
  };
  for (const Cas& c : cas) {
    t.Ecrire(c.octets);
    const auto debut = std::chrono::steady_clock::now();
    std::string erreur;
    Lignes(t.fichier, erreur);
    EXPECT_NE(erreur.find(c.attendu), std::string::npos) << c.nom << ": " << erreur;
    // The time limit catches a reader that follows a looping chain or a false count for a long
    // time before it gives up.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(2)) << c.nom;
    // An older file stands at the target, and it must be found unchanged after the refused import.
    ASSERT_TRUE(platform::files::WriteFileAtomic(t.cible, "ancienne"));
    EXPECT_FALSE(ImporterExcelFichier(t.fichier, SeparateursTexte{}, false, t.cible, erreur)) << c.nom;
    std::string contenu;
    ASSERT_TRUE(platform::files::ReadFile(t.cible, contenu));
    EXPECT_TRUE(contenu == "ancienne") << c.nom;
  }
}

TEST(Excel, ASheetImportsOneQuestionPerColumnAndOneInterviewPerRow) {
  CXls t;
  SeparateursTexte s;
  s.NonReponseModalite = "NR";
  s.NonInterroge = "NI";
  const std::string longue(60, 'L');
  // Cells refer to these texts by rank, from 0, so inserting one in the middle would change the
  // meaning of the numbers used below.
  std::vector<std::u16string> textes = {u"Age", u"Sexe", u"Connues", u"H", u"F", u"a:b", u"NR", u"NI", u"ligne 1\nligne 2",
                                        std::u16string(longue.begin(), longue.end())};
  std::string sst;
  for (const auto& x : textes) sst += CClasseurXls::Chaine8(x, false);
  CClasseurXls x = Classeur({sst}, static_cast<std::uint32_t>(textes.size()));
  // Header: Age, (empty), Sexe, Connues, a 60-character name.
  x.LabelSst(0, 0, 0);
  x.LabelSst(0, 2, 1);
  x.LabelSst(0, 3, 2);
  x.LabelSst(0, 4, 9);
  // Rows: age numbers, an open column (31 texts), sex, a multiple column.
  for (int i = 0; i < 31; ++i) {
    const auto l = static_cast<std::uint16_t>(i + 1);
    // Ages are 10, 2 and 1 in turn. The modalities are expected as 1, 2, 10, which neither the
    // order of appearance nor a sort by text would give.
    x.Rk(l, 0, i % 3 == 0 ? 10 : i % 3 == 1 ? 2 : 1);
    x.Label(l, 1, "v" + std::to_string(i));
    x.LabelSst(l, 2, i % 2 ? 3 : 4);
    // The text "a:b" holds two answers, which makes the question multiple and fills the columns
    // 4;1 and 4;2.
    x.LabelSst(l, 3, 5);
  }
  x.LabelSst(32, 0, 6);  // NR
  x.LabelSst(32, 2, 7);  // NI
  x.LabelSst(32, 1, 8);  // a multi-line cell in the open column
  // Row 33 has no other cell, so every other question sees an empty answer there.
  x.Rk(33, 5, 3);        // a column past the header
  x.Eof();
  t.Ecrire(x.Fichier());
  std::string erreur;
  ASSERT_TRUE(ImporterExcelFichier(t.fichier, s, true, t.cible, erreur)) << erreur;
  const std::string c = t.cible;
  // A column without a header text takes its own number as a name: 2 for the empty header and 6
  // for the column beyond the header.
  EXPECT_EQ(LireXls(c, "SELECT [LibelleLong] FROM [Questionnaire] ORDER BY [CodeQuestion]"),
            (std::vector<std::string>{"Age", "2", "Sexe", "Connues", longue, "6"}));
  EXPECT_EQ(LireXls(c, "SELECT [LibelleCourt] FROM [Questionnaire] WHERE [CodeQuestion]=5"),
            (std::vector<std::string>{longue.substr(0, 50)}));
  // 4 is untyped: a header only.
  EXPECT_EQ(LireXls(c, "SELECT [TypeQuestion] FROM [Questionnaire] ORDER BY [CodeQuestion]"),
            (std::vector<std::string>{"6", "4", "1", "1", "0", "6"}));
  EXPECT_EQ(LireXls(c, "SELECT [EstMultiple] FROM [Questionnaire] WHERE [CodeQuestion]=4"), (std::vector<std::string>{"True"}));
  EXPECT_EQ(LireXls(c, "SELECT [LibelleModalite] FROM [Modalite] WHERE [CodeQuestion]=1 ORDER BY [OrdreModalite]"),
            (std::vector<std::string>{"1", "2", "10"}));
  EXPECT_EQ(LireXls(c, "SELECT [LibelleModalite] FROM [Modalite] WHERE [CodeQuestion]=3 ORDER BY [OrdreModalite]"),
            (std::vector<std::string>{"F", "H"}));
  // Keeps the last three interviews, 31 to 33. The column must hold at least three rows, or the
  // erased range would be invalid.
  auto colonne = [&](const char* champ) {
    auto v = LireXls(c, std::string("SELECT [") + champ + "] FROM [NUV Reponse1] ORDER BY [Cle1]");
    v.erase(v.begin(), v.end() - 3);
    return v;
  };
  auto code = [&](int q, const std::string& l) {
    auto v = LireXls(c, "SELECT [CodeModalite] FROM [Modalite] WHERE [CodeQuestion]=" + std::to_string(q) +
                            " AND [LibelleModalite]=" + jet::SqlQuote(l));
    // A modality that is not found gives "?", which fails the comparison instead of reading past
    // the end of an empty list.
    return v.empty() ? std::string("?") : v[0];
  };
  EXPECT_EQ(LireXls(c, "SELECT COUNT(*) FROM [NUV Reponse1]"), (std::vector<std::string>{"33"}));
  // The last three rows: row 31, the NR/NI row, the extra-column row.
  EXPECT_EQ(colonne("1;1"), (std::vector<std::string>{code(1, "10"), "-1", "-1"}));
  EXPECT_EQ(colonne("2;1"), (std::vector<std::string>{"v30", "ligne 1\nligne 2", ""}));
  // The two markers differ in the result: NR is stored as -1, like an empty cell, while NI is
  // stored as Null.
  EXPECT_EQ(colonne("3;1"), (std::vector<std::string>{code(3, "F"), "Null", "-1"}));
  EXPECT_EQ(colonne("4;1"), (std::vector<std::string>{code(4, "a"), "-1", "-1"}));
  EXPECT_EQ(colonne("4;2"), (std::vector<std::string>{code(4, "b"), "Null", "Null"}));
  EXPECT_EQ(colonne("6;1"), (std::vector<std::string>{"-1", "-1", code(6, "3")}));
  CQuestionnaire q;
  CDBStructure magasin(c);
  ASSERT_TRUE(magasin.Open(true));
  ASSERT_TRUE(magasin.LireQuestions(q));
  ASSERT_TRUE(magasin.LireModalites(q));
  EXPECT_EQ(q.GetNbreQuestion(), 6);
  CMasqueSaisie m(&q);
  // Interview 32 is the row with the markers, whose open answer spans two lines. The line feed
  // must survive the import and the store's own reading.
  ASSERT_TRUE(magasin.ReadMasque(m, 32, false)) << magasin.GetLastError();
  EXPECT_EQ(m.GetReponse(m.FindResponse(2, {})).GetReponse(), "ligne 1\nligne 2");
}

TEST(Excel, AMissingSheetOrHeaderFailsEitherPass) {
  CXls t;
  CClasseurXls vide = Classeur({}, 0);
  vide.Eof();
  CClasseurXls entete = Classeur({}, 0);
  entete.Rk(0, 0, 1);
  entete.Eof();
  CClasseurXls sansFeuille;
  sansFeuille.Bof(0x0005);
  sansFeuille.Eof();
  struct Cas {
    const char* nom;
    std::string octets;
    std::int32_t texte;
  } cas[] = {{"empty sheet", vide.Fichier(), 1384}, {"header only", entete.Fichier(), 1384},
             {"no worksheet", sansFeuille.Fichier(), 1385}};
  for (const Cas& c : cas) {
    t.Ecrire(c.octets);
    std::string erreur;
    std::vector<ColonneTexte> colonnes;
    std::int32_t total = 0;
    EXPECT_FALSE(AnalyserExcel(t.fichier, SeparateursTexte{}, true, colonnes, total, erreur)) << c.nom;
    EXPECT_NE(erreur.find(LireTexteRessource(c.texte)), std::string::npos) << c.nom << ": " << erreur;
    // The second pass stops the same way before it writes anything.
    erreur.clear();
    if (c.texte == 1384 && std::string(c.nom) == "header only") continue;  // its header reads: no rows, no fault
    // No questionnaire has been created at this point, so the call has to fail on the workbook
    // itself.
    EXPECT_FALSE(EcrireInterviewsExcel(t.fichier, SeparateursTexte{}, true, 1, 0, erreur)) << c.nom;
    EXPECT_NE(erreur.find(LireTexteRessource(c.texte)), std::string::npos) << c.nom << ": " << erreur;
  }
}

TEST(Excel, AFailingWriteOrAKillLeavesTheTargetWhole) {
  CXls t;
  CClasseurXls x = Classeur({CClasseurXls::Chaine8(u"Nom", false), CClasseurXls::Chaine8(u"H", false),
                             CClasseurXls::Chaine8(u"F", false)},
                            3);
  x.LabelSst(0, 0, 0);
  const int lignes = 4000;
  for (int i = 1; i <= lignes; ++i) {
    x.Rk(static_cast<std::uint16_t>(i), 0, i);
    x.LabelSst(static_cast<std::uint16_t>(i), 1, 1 + static_cast<std::uint32_t>(i % 2));
  }
  x.Eof();
  t.Ecrire(x.Fichier());
  // The size limit below applies to the whole process, so the import that has to fail runs in a
  // child.
  pid_t enfant = fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    // Going over the limit would otherwise kill the child by a signal. Once it is ignored, the
    // write returns an error that the importer can report.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_TRUE(platform::files::WriteFileAtomic(t.cible, "ancienne"));
    // 150 KB, too little for the database of 4000 interviews. The limit is set after the old
    // target has been written.
    rlimit r{150 * 1024, 150 * 1024};
    setrlimit(RLIMIT_FSIZE, &r);
    std::string e;
    // The exit code tells three outcomes apart: 0 when the import went through, 2 when it failed
    // without a message and 1, the expected one, when it failed with a message. _exit runs no
    // destructor, so the child does not clean up its copy of the objects the parent still uses.
    _exit(ImporterExcelFichier(t.fichier, SeparateursTexte{}, true, t.cible, e) ? 0 : e.empty() ? 2 : 1);
  }
  int etat = 0;
  waitpid(enfant, &etat, 0);
  // A child ended by a signal has no exit code to compare, so this is checked first.
  ASSERT_TRUE(WIFEXITED(etat));
  EXPECT_EQ(WEXITSTATUS(etat), 1);
  std::string contenu;
  ASSERT_TRUE(platform::files::ReadFile(t.cible, contenu));
  EXPECT_TRUE(contenu == "ancienne");
  zuzevitest::TuerPendantImport(
      t.cible, 8, 30,
      [&] {
        std::string e;
        return ImporterExcelFichier(t.fichier, SeparateursTexte{}, true, t.cible, e);
      },
      [&](int tour) {
        // The target must open as a database and hold all 4000 interviews; a partly filled one
        // would fail here.
        EXPECT_EQ(LireXls(t.cible, "SELECT [Cle1] FROM [NUV Reponse1]").size(), static_cast<std::size_t>(lignes)) << tour;
      });
}
