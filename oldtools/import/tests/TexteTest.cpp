/*
 * Checks the text import at three levels: the line reader and field splitter, the first pass that
 * gives each column a type, and the whole import into a survey database. Encoder turns one UTF-8
 * text into the other encodings, so that the same expectations run against each of them. CTexte
 * holds a source and a target in a folder of its own, and LireTexte and Colonnes turn results into
 * plain text to compare. The last tests run imports in forked children, to kill them, cap their
 * file size or measure their memory, then look at the target and at the temporaries left in the
 * folder.
 */
#include "oldtools/import/Texte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/time.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "oldtools/import/Commun.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/random/RandomSequence.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

// The same text in each encoding the reader takes.
std::string Encoder(const std::string& utf8, EncodageTexte e) {
  switch (e) {
    case EncodageTexte::Utf8: return utf8;
    case EncodageTexte::Utf8Bom: return "\xEF\xBB\xBF" + utf8;
    case EncodageTexte::Windows1252: return VersAnsi(utf8);
    case EncodageTexte::Utf16Le: case EncodageTexte::Utf16Be: {
      // The byte order mark comes first, and the units that follow must have the same byte order.
      std::string r = e == EncodageTexte::Utf16Le ? "\xFF\xFE" : "\xFE\xFF";
      for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t u = c;
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Keeps the payload bits of the lead byte: 5 for a two-byte character, 4 for three, 3 for
        // four. "é" is C3 A9: C3 gives 3, and the next step makes (3 << 6) | 0x29 = 0xE9.
        if (n > 1) u = c & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k) u = (u << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(n);
        // Appends one 16-bit unit, low byte first for Utf16Le and high byte first for Utf16Be.
        auto unite = [&](std::uint32_t x) {
          const char a = static_cast<char>(x & 0xFF), b = static_cast<char>(x >> 8);
          if (e == EncodageTexte::Utf16Le) r += a, r += b;
          else r += b, r += a;
        };
        // A character past U+FFFF takes two units. For U+1F600 the rest is 0xF600, which gives
        // D83D and then DE00.
        if (u >= 0x10000) unite(0xD800 + ((u - 0x10000) >> 10)), unite(0xDC00 + ((u - 0x10000) & 0x3FF));
        else unite(u);
      }
      return r;
    }
  }
  return utf8;
}

// The encodings the loops run through. Utf16Be is not among them; the first test checks it apart.
const EncodageTexte kEncodages[] = {EncodageTexte::Utf8, EncodageTexte::Utf8Bom, EncodageTexte::Utf16Le,
                                    EncodageTexte::Windows1252};
const char* Nom(EncodageTexte e) {
  switch (e) {
    case EncodageTexte::Utf8: return "UTF-8";
    case EncodageTexte::Utf8Bom: return "UTF-8 BOM";
    case EncodageTexte::Utf16Le: return "UTF-16 LE";
    case EncodageTexte::Utf16Be: return "UTF-16 BE";
    case EncodageTexte::Windows1252: return "Windows-1252";
  }
  return "";
}

// Gives the first column of the query, one entry per row, with Null as the word "Null" to tell it
// from an empty text.
std::vector<std::string> LireTexte(const std::string& chemin, const std::string& sql) {
  jet::Database b = jet::Database::Open(chemin, true);
  jet::Recordset rs = b.OpenRecordset(sql, jet::dbOpenSnapshot);
  std::vector<std::string> v;
  for (; !rs.IsEOF(); rs.MoveNext()) v.push_back(rs.GetField(0).IsNull() ? "Null" : rs.GetField(0).ToText());
  return v;
}

// Members are initialised in the order they are declared, so module must stay first: the two paths
// are made from its folder.
struct CTexte {
  zuzevitest::CModule module;
  std::string fichier = module.Dossier().File("donnees.txt"), cible = module.Dossier().File("texte.qes");
  void Ecrire(const std::string& utf8, EncodageTexte e) {
    // ASSERT returns from Ecrire alone; the calling test goes on after a failed write.
    ASSERT_TRUE(platform::files::WriteFileAtomic(fichier, Encoder(utf8, e)));
  }
};

// Writes each column as name=type/parts[values], for example "2=1/1[a,b,] ". The comma after each
// value makes an empty value visible: "[,]" is one empty value and "[]" is none.
std::string Colonnes(const std::vector<ColonneTexte>& cs) {
  std::string r;
  for (const auto& c : cs) {
    r += c.NomColonne + "=" + std::to_string(c.TypeColonne) + "/" + std::to_string(c.NbMaxParties) + "[";
    for (const auto& v : c.ValeursDistinctes) r += v + ",";
    r += "] ";
  }
  return r;
}

}  // namespace

TEST(Texte, LinesAreReadInEveryEncodingBlankOnesSkipped) {
  CTexte t;
  // Two lines have content, then a last one without a line end. Between them stand a line of
  // spaces, an empty one and one with a lone zero byte, none of which may come out.
  const std::string texte = "été;ça\r\n   \n\n" + std::string(1, '\0') + "\nœuvre;€\r\nfin sans saut";
  for (EncodageTexte e : kEncodages) {
    t.Ecrire(texte, e);
    CLecteurLignes f;
    std::string erreur, l;
    ASSERT_TRUE(f.Ouvrir(t.fichier, erreur)) << erreur;
    // Two of the encodings have no mark, so the reader must tell them apart by content: in
    // Windows-1252 "é" is the single byte E9, which is not valid UTF-8 before a "t".
    EXPECT_EQ(f.Encodage(), e) << Nom(e);
    std::vector<std::string> lignes;
    while (f.LireLigne(l)) lignes.push_back(l);
    // LireLigne returns false at the end and also on a fault; Erreur tells which it was.
    EXPECT_TRUE(f.Erreur().empty()) << f.Erreur();
    EXPECT_EQ(lignes, (std::vector<std::string>{"été;ça", "œuvre;€", "fin sans saut"})) << Nom(e);
  }
  t.Ecrire("a;b\n", EncodageTexte::Utf16Be);
  CLecteurLignes f;
  std::string erreur, l;
  ASSERT_TRUE(f.Ouvrir(t.fichier, erreur));
  EXPECT_EQ(f.Encodage(), EncodageTexte::Utf16Be);
  ASSERT_TRUE(f.LireLigne(l));
  EXPECT_EQ(l, "a;b");
}

TEST(Texte, FieldsAndMissingValues) {
  SeparateursTexte s;
  // An empty line has no field, but a separator at the end opens one more, so "a;" has two. A
  // separator of two characters must match whole, quotes don't protect a separator, and spaces
  // stay in the field.
  struct Cas {
    std::string ligne, sep;
    std::vector<std::string> champs;
  } cas[] = {
      {"a", ";", {"a"}},
      {"a;", ";", {"a", ""}},
      {"a;;b", ";", {"a", "", "b"}},
      {"", ";", {}},
      {"x||y|z", "||", {"x", "y|z"}},
      {" a ; \"b;c\"", ";", {" a ", " \"b", "c\""}},
  };
  for (const auto& c : cas) {
    s.SeparateurChamp = c.sep;
    EXPECT_EQ(DecouperChamps(c.ligne, s), c.champs) << c.ligne;
  }
  SeparateursTexte m;
  // With the default marks an empty field counts both as no answer and as not asked, so the order
  // in which a caller asks matters.
  EXPECT_TRUE(EstTexteNonReponse("", m));
  EXPECT_TRUE(EstTexteNonInterroge("", m));
  m.NonReponseModalite = "NR";
  m.NonReponseNumerique = "-999999,99";
  m.NonInterroge = "NI";
  EXPECT_TRUE(EstTexteNonReponse("NR", m));
  EXPECT_FALSE(EstTexteNonReponse("nr", m));
  // Marks are compared as exact text, not as numbers: a point in place of the comma is enough to
  // differ. Case and spaces count too.
  EXPECT_FALSE(EstTexteNonReponse("-999999.99", m));
  EXPECT_TRUE(EstTexteNonInterroge("NI", m));
  EXPECT_FALSE(EstTexteNonInterroge(" NI", m));
}

TEST(Texte, TheFirstPassTypesEachColumnInEveryEncoding) {
  std::string trente, trenteEtUn, numeriques31;
  // i / 26 and i % 26 give two letters, so the thirty values run from vaa to vaz, then from vba to
  // vbd.
  for (int i = 0; i < 30; ++i) trente += std::string("v") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26) + ";x\n";
  trenteEtUn = trente + "vab;x\n";
  for (int i = 0; i < 31; ++i) numeriques31 += std::to_string(i) + ";x\n";
  // An expectation that starts with "!" is the exact error message without that sign. Otherwise it
  // is the start of what Colonnes writes, so a case may leave out the end of a long list.
  struct Cas {
    const char* quoi;
    std::string texte;
    bool noms;
    std::string attendu;  // the columns, or the start of the error
  };
  // The types seen here are 1 for closed texts, 4 for open texts, 5 for numbers, 6 for closed
  // numbers, 7 for numbers with ranges, 8 for dates and -1 for a column without a value. Values
  // that differ in case, or as 2.0 does from 2, count once and keep their first spelling. An open
  // or numeric column keeps no list. "12:30" splits at the default ":" and so becomes two numbers,
  // and a column without a name gets its position as its name.
  const Cas cas[] = {
      {"blank lines only", "  \n\n" + std::string(1, '\0') + "\n", false, "!Le fichier ne contient aucune ligne."},
      {"one field", "a\n", false, "!La première ligne a moins de deux champs."},
      {"names without data", "a;b\n", true, "!Le fichier ne contient aucune ligne de données."},
      {"a; has two fields", "a;\n", false, "1=1/1[a,] 2=-1/1[] "},
      {"names with an empty one", "Age;;Sexe\n1;2;3\n", true, "Age=6/1[1,] 2=6/1[2,] Sexe=6/1[3,] "},
      {"numbers, 2.0 equals 2", "1;a\n2;b\n10;B\n2.0;A\n", false, "1=6/1[1,2,10,] 2=1/1[a,b,] "},
      {"number then range", "5;x\nentre 10 et 20;x\nzz;x\n", false, "1=7/1[5,entre 10 et 20,zz,] 2=1/1[x,] "},
      {"30 values stay closed", trente, false, "1=1/1["},
      {"a 31st value opens", trenteEtUn, false, "1=4/1[] 2=1/1[x,] "},
      {"31 numbers make a number", numeriques31, false, "1=5/1[] 2=1/1[x,] "},
      {"spaces are a value", "   ;x\n", false, "1=1/1[,] 2=1/1[x,] "},
      {"a multiple value", "a:b:c;x\nd;y\n", false, "1=1/3[a,b,c,d,] 2=1/1[x,y,] "},
      {"clock times", "12:30;x\n", false, "1=6/2[12,30,] 2=1/1[x,] "},
      {"dates", "01/02/2020;x\n03/04/2021;y\n", false, "1=8/1[01/02/2020,] 2=1/1[x,y,] "},
      {"all missing", ";x\n;y\n", false, "1=-1/1[] 2=1/1[x,y,] "},
      {"accents", "Thé;Café\nthé;café\n", false, "1=1/1[Thé,] 2=1/1[Café,] "},
      {"more columns than 16 bits count", std::string(40000, ';') + "\n", false,
       "!« donnees.txt » : plus de 32 767 colonnes."},
  };
  for (EncodageTexte e : kEncodages) {
    for (const Cas& c : cas) {
      CTexte t;
      t.Ecrire(c.texte, e);
      std::vector<ColonneTexte> cs;
      std::int32_t total = -1;
      std::string erreur;
      const bool ok = AnalyserTexte(t.fichier, SeparateursTexte{}, c.noms, nullptr, cs, total, erreur);
      if (c.attendu[0] == '!') {
        EXPECT_FALSE(ok) << c.quoi << " " << Nom(e);
        EXPECT_EQ(erreur, c.attendu.substr(1)) << c.quoi << " " << Nom(e);
      } else {
        ASSERT_TRUE(ok) << c.quoi << " " << Nom(e) << ": " << erreur;
        // Compares just as many characters as the expectation has.
        EXPECT_EQ(Colonnes(cs).substr(0, c.attendu.size()), c.attendu) << c.quoi << " " << Nom(e);
      }
    }
  }
}

// The progress of an import counts the file's lines, names line included,
// and ends on its total.
TEST(Texte, TheProgressTotalIsTheFilesLineCount) {
  for (const bool noms : {true, false}) {
    CTexte t;
    std::string texte = noms ? "Nom;Age\n" : "";
    // The names are distinct and the ages take 70 values.
    for (int i = 0; i < 1000; ++i) texte += "n" + std::to_string(i) + ";" + std::to_string(i % 70) + "\n";
    t.Ecrire(texte, EncodageTexte::Utf8);
    std::int32_t dernier = 0, totalVu = 0;
    // The callback is global and holds references to locals of this round. It keeps the last
    // positive total, since a call may come with a total of 0.
    AvancementImport = [&](std::int32_t lues, std::int32_t total) {
      dernier = lues;
      if (total > 0) totalVu = total;
      return true;
    };
    std::string erreur;
    const bool ok = ImporterTexteFichier(t.fichier, SeparateursTexte{}, noms, t.cible, nullptr, erreur);
    // Reset before the ASSERT, which may return from the test: a later import would otherwise call
    // into variables that no longer exist.
    AvancementImport = nullptr;
    ASSERT_TRUE(ok) << erreur;
    EXPECT_EQ(totalVu, noms ? 1001 : 1000) << noms;
    EXPECT_EQ(dernier, totalVu) << noms;
  }
}

TEST(Texte, AWrongLineIsPutToTheUserWhoSkipsItOrStops) {
  CTexte t;
  t.Ecrire("a;b\nc\nd;e;f\ng;h\n", EncodageTexte::Utf8);
  std::vector<std::tuple<int, int, int>> demandes;
  auto demander = [&](bool suite) {
    // The returned function holds demandes by reference, as the test reads it afterwards, but
    // suite by value, as that parameter is gone once demander returns.
    return [&demandes, suite](std::int32_t l, std::int16_t c, std::int16_t n) {
      demandes.emplace_back(l, c, n);
      return suite;
    };
  };
  std::vector<ColonneTexte> cs;
  std::int32_t total = 0;
  std::string erreur;
  ASSERT_TRUE(AnalyserTexte(t.fichier, SeparateursTexte{}, false, demander(true), cs, total, erreur));
  // The arguments are the line, the fields expected and the fields found. Both wrong lines are put
  // to the user, and neither adds a value to the columns below.
  EXPECT_EQ(demandes, (std::vector<std::tuple<int, int, int>>{{2, 2, 1}, {3, 2, 3}}));
  EXPECT_EQ(total, 4);  // the file's lines, the wrong ones too
  EXPECT_EQ(Colonnes(cs), "1=1/1[a,g,] 2=1/1[b,h,] ");
  ASSERT_TRUE(platform::files::WriteFileAtomic(t.cible, "ancienne"));
  EXPECT_FALSE(ImporterTexteFichier(t.fichier, SeparateursTexte{}, false, t.cible, demander(false), erreur));
  // A stop asked by the user gives false with an empty message, which tells it from a fault. The
  // old target stays as it was.
  EXPECT_EQ(erreur, "");
  std::string contenu;
  ASSERT_TRUE(platform::files::ReadFile(t.cible, contenu));
  EXPECT_TRUE(contenu == "ancienne");
  // The source file itself is refused as target.
  EXPECT_FALSE(ImporterTexteFichier(t.fichier, SeparateursTexte{}, false, t.fichier, nullptr, erreur));
}

TEST(Texte, InterviewsStoreEachKindOfAnswerInEveryEncoding) {
  // Columns: closed, open, numeric (31 values), multiple, date, closed of numbers.
  SeparateursTexte s;
  s.NonReponseModalite = "NR";
  s.NonInterroge = "NI";
  std::string texte = "Marque;Avis;Age;Connues;Quand;Note\n";
  // In order: plain answers, the no-answer mark, the not-asked mark, empty fields, and answers
  // that match less well. With NI set as the not-asked mark, an empty field is stored as no
  // answer.
  const char* lignes[] = {
      "Thé;  très bien ;42;a:NR:b;01/02/2020;1",
      "NR;NR;NR;NR:a;NR;NR",
      "NI;NI;NI;NI;NI;NI",
      ";;;;;",
      "café;x;abc;b:c;03/04/2021;1.0",
  };
  for (int i = 0; i < 31; ++i)
    texte += std::string("Thé;avis ") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26) + ";" +
             std::to_string(i) + ";a;01/02/2020;2\n";
  for (const char* l : lignes) texte += std::string(l) + "\n";
  for (EncodageTexte e : kEncodages) {
    CTexte t;
    t.Ecrire(texte, e);
    std::string erreur;
    ASSERT_TRUE(ImporterTexteFichier(t.fichier, s, true, t.cible, nullptr, erreur)) << Nom(e) << ": " << erreur;
    const std::string c = t.cible;
    EXPECT_EQ(LireTexte(c, "SELECT [TypeQuestion] FROM [Questionnaire] ORDER BY [CodeQuestion]"),
              (std::vector<std::string>{"1", "4", "5", "1", "8", "6"})) << Nom(e);
    EXPECT_EQ(LireTexte(c, "SELECT [EstMultiple] FROM [Questionnaire] WHERE [CodeQuestion]=4"), (std::vector<std::string>{"True"}));
    // The responses come in alphabetical order, not in that of the file, where "Thé" is first.
    EXPECT_EQ(LireTexte(c, "SELECT [LibelleModalite] FROM [Modalite] WHERE [CodeQuestion]=1 ORDER BY [OrdreModalite]"),
              (std::vector<std::string>{"café", "Thé"}));
    // Looks up the code of a response by its label, so the checks don't rest on how codes are
    // numbered. An unknown label gives "?", which makes the comparison fail without reading an
    // empty list.
    auto code = [&](int q, const std::string& l) {
      auto v = LireTexte(c, "SELECT [CodeModalite] FROM [Modalite] WHERE [CodeQuestion]=" + std::to_string(q) +
                           " AND [LibelleModalite]=" + jet::SqlQuote(l));
      return v.empty() ? std::string("?") : v[0];
    };
    auto colonne = [&](const char* champ) {
      auto v = LireTexte(c, std::string("SELECT [") + champ + "] FROM [NUV Reponse1] ORDER BY [Cle1]");
      v.erase(v.begin(), v.end() - 5);  // the five lines after the 31 that type the columns
      return v;
    };
    const std::string nr = "-1", vide = "", absent = "-999999.99";
    EXPECT_EQ(colonne("1;1"), (std::vector<std::string>{code(1, "Thé"), nr, "Null", nr, code(1, "café")})) << Nom(e);
    // Spaces around an open answer are removed, and no answer is an empty text where a closed
    // question has -1.
    EXPECT_EQ(colonne("2;1"), (std::vector<std::string>{"très bien", vide, "Null", vide, "x"})) << Nom(e);
    // No answer in a numeric column is -999999.99. "abc" is not a number and gives Null, the same
    // as not asked.
    EXPECT_EQ(colonne("3;1"), (std::vector<std::string>{"42", absent, "Null", absent, "Null"})) << Nom(e);
    EXPECT_EQ(colonne("4;1"), (std::vector<std::string>{code(4, "a"), nr, "Null", nr, code(4, "b")})) << Nom(e);
    // "a:NR:b" leaves Null here after the a of the first column, while "b:c" fills both columns.
    EXPECT_EQ(colonne("4;2"), (std::vector<std::string>{"Null", "Null", "Null", "Null", code(4, "c")})) << Nom(e);
    // "1.0" has no response of its own, since the first pass counts it equal to 1, and it is
    // stored as Null.
    EXPECT_EQ(colonne("6;1"), (std::vector<std::string>{code(6, "1"), nr, "Null", nr, "Null"})) << Nom(e);
    EXPECT_EQ(LireTexte(c, "SELECT [Cle1] FROM [NUV Reponse1]").size(), 36u);
    // The common library reads it back.
    CQuestionnaire q;
    CDBStructure magasin(c);
    ASSERT_TRUE(magasin.Open(true));
    ASSERT_TRUE(magasin.LireQuestions(q));
    ASSERT_TRUE(magasin.LireModalites(q));
    EXPECT_EQ(q.GetNbreQuestion(), 6);
    CMasqueSaisie m(&q);
    // Interview 32 is the first of the five special lines, after the 31 that give the columns
    // their types.
    ASSERT_TRUE(magasin.ReadMasque(m, 32, false)) << magasin.GetLastError();
    EXPECT_EQ(m.GetReponse(m.FindResponse(2, {})).GetReponse(), "très bien");
    EXPECT_EQ(m.GetReponse(m.FindResponse(3, {})).GetReponse(), "42");
  }
}

TEST(Texte, AFaultOnceTheFileIsOpenStopsTheImportNamingTheLine) {
  CTexte t;
  // A lone UTF-16 half on the third line.
  std::string f = Encoder("a;b\nc;d\n", EncodageTexte::Utf16Le);
  // The bytes 00 DC are the unit DC00, the second half of a pair without its first. The explicit
  // length keeps the zero byte, and substr(2) drops the mark that Encoder puts at the head of the
  // added text.
  f += std::string("\x00\xDC", 2) + Encoder("e;f\n", EncodageTexte::Utf16Le).substr(2);
  ASSERT_TRUE(platform::files::WriteFileAtomic(t.fichier, f));
  ASSERT_TRUE(platform::files::WriteFileAtomic(t.cible, "ancienne"));
  std::string erreur, contenu;
  EXPECT_FALSE(ImporterTexteFichier(t.fichier, SeparateursTexte{}, false, t.cible, nullptr, erreur));
  EXPECT_NE(erreur.find("ligne 3"), std::string::npos) << erreur;
  ASSERT_TRUE(platform::files::ReadFile(t.cible, contenu));
  EXPECT_TRUE(contenu == "ancienne");
  // Cut inside a character.
  ASSERT_TRUE(platform::files::WriteFileAtomic(t.fichier, Encoder("a;b\nc;d", EncodageTexte::Utf16Le) + "x"));
  // The extra "x" gives the file an odd number of bytes, so its last unit is half there.
  EXPECT_FALSE(ImporterTexteFichier(t.fichier, SeparateursTexte{}, false, t.cible, nullptr, erreur));
  EXPECT_NE(erreur.find("UTF-16"), std::string::npos) << erreur;
  // A database write that fails mid-way, the file size capped in a child.
  std::string gros = "Nom;Sexe\n";
  for (int i = 0; i < 5000; ++i) gros += "nom " + std::to_string(i) + ";" + (i % 2 ? "F" : "H") + "\n";
  ASSERT_TRUE(platform::files::WriteFileAtomic(t.fichier, gros));
  pid_t enfant = fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    // By default SIGXFSZ would end the child. Ignored, it lets the write past the limit fail with
    // an error, which the import has to report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{150 * 1024, 150 * 1024};
    setrlimit(RLIMIT_FSIZE, &r);
    std::string e;
    // Exit code 0 is a success, 2 a failure without a message and 1 a failure with one, which is
    // the expected end.
    _exit(ImporterTexteFichier(t.fichier, SeparateursTexte{}, true, t.cible, nullptr, e) ? 0 : e.empty() ? 2 : 1);
  }
  int etat = 0;
  waitpid(enfant, &etat, 0);
  ASSERT_TRUE(WIFEXITED(etat));
  EXPECT_EQ(WEXITSTATUS(etat), 1);
  ASSERT_TRUE(platform::files::ReadFile(t.cible, contenu));
  EXPECT_TRUE(contenu == "ancienne");
}

TEST(Texte, AnImportKilledAtAnyMomentLeavesTheOldTargetOrTheWholeNewOne) {
  CTexte t;
  const int lignes = 4000;
  std::string gros = "Nom;Sexe\n";
  for (int i = 0; i < lignes; ++i) gros += "nom " + std::to_string(i) + ";" + (i % 2 ? "F" : "H") + "\n";
  ASSERT_TRUE(platform::files::WriteFileAtomic(t.fichier, gros));
  int anciennes = 0, nouvelles = 0;
  for (int tour = 0; tour < 10; ++tour) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(t.cible, "ancienne"));
    pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      std::string e;
      _exit(ImporterTexteFichier(t.fichier, SeparateursTexte{}, true, t.cible, nullptr, e) ? 0 : 1);
    }
    const auto debut = std::chrono::steady_clock::now();
    int etat = 0;
    bool fini = false;
    // Rounds 0 to 8 are cut off after 0 to 200 ms, in steps of 25; round 9 runs to its end, with
    // 60 seconds as the limit.
    while (!fini && (tour == 9 || std::chrono::steady_clock::now() - debut < std::chrono::milliseconds(tour * 25))) {
      fini = waitpid(enfant, &etat, WNOHANG) == enfant;
      if (std::chrono::steady_clock::now() - debut > std::chrono::seconds(60)) break;
    }
    if (!fini) {
      kill(enfant, SIGKILL);
      waitpid(enfant, &etat, 0);
    }
    std::string contenu;
    ASSERT_TRUE(platform::files::ReadFile(t.cible, contenu));
    if (contenu == "ancienne") {
      ++anciennes;
      continue;
    }
    ++nouvelles;
    // A replaced target must hold the whole file, one row for each data line.
    EXPECT_EQ(LireTexte(t.cible, "SELECT [Cle1] FROM [NUV Reponse1]").size(), static_cast<std::size_t>(lignes)) << tour;
  }
  std::printf("killed runs: %d left the old target, %d the new one\n", anciennes, nouvelles);
  EXPECT_GE(nouvelles, 1);
}

namespace {

// The hidden temporaries of imports in a folder, by name.
std::vector<std::string> Temporaires(const std::string& dossier) {
  std::vector<std::string> r;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dossier, ec))
    if (e.path().filename().string().rfind(".import-", 0) == 0) r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

// An import killed while it writes its temporary survey leaves it (and its
// journal) in the folder; the next import to that folder removes it, and
// leaves alone the temporary of an import whose process still runs.
TEST(Texte, AKilledImportsTemporaryGoesWithTheNextImportToItsFolder) {
  CTexte t;
  // File names are appended to this path directly, so it must end with a separator.
  const std::string dossier = t.module.Dossier().File("");
  std::string gros = "Nom;Sexe;Age\n";
  // Many lines, so that the import lasts long enough to be caught while it writes.
  for (int i = 0; i < 200000; ++i) gros += "nom " + std::to_string(i) + ";" + (i % 2 ? "F" : "H") + ";" + std::to_string(i % 90) + "\n";
  ASSERT_TRUE(platform::files::WriteFileAtomic(t.fichier, gros));
  ASSERT_TRUE(platform::files::WriteFileAtomic(t.cible, "ancienne"));
  const pid_t enfant = fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    std::string e;
    _exit(ImporterTexteFichier(t.fichier, SeparateursTexte{}, true, t.cible, nullptr, e) ? 0 : 1);
  }
  // Killed once its temporary survey holds pages.
  bool vu = false;
  int etat = 0;
  // waitpid gives 0 while the child runs. If the import ends first, the loop stops with vu false
  // and the test fails with its message.
  while (!vu && waitpid(enfant, &etat, WNOHANG) == 0) {
    // Looks for the survey by its ".qes" ending, as the journal beside it has another name, and
    // waits until it is larger than 64 KiB.
    for (const std::string& n : Temporaires(dossier))
      vu = vu || (n.size() > 4 && n.compare(n.size() - 4, 4, ".qes") == 0 &&
                  platform::files::FileSize(dossier + n) > 65536);
  }
  ASSERT_TRUE(vu) << "the import ended before its temporary was seen";
  kill(enfant, SIGKILL);
  waitpid(enfant, &etat, 0);
  ASSERT_FALSE(Temporaires(dossier).empty());
  std::string contenu;
  ASSERT_TRUE(platform::files::ReadFile(t.cible, contenu));
  EXPECT_EQ(contenu, "ancienne");

  // A running import's temporary, named with its process id.
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  const pid_t vivant = fork();
  ASSERT_GE(vivant, 0);
  if (vivant == 0) {
    // The child must close its copy of the write end. With that copy open, its read would never
    // see the end of the pipe, and the wait further down would hang.
    close(tube[1]);
    char c;
    _exit(read(tube[0], &c, 1) < 0 ? 1 : 0);
  }
  close(tube[0]);
  const std::string sien = ".import-" + std::to_string(vivant) + "-abc123.qes";
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + sien, "en cours"));

  std::string erreur;
  ASSERT_TRUE(ImporterTexteFichier(t.fichier, SeparateursTexte{}, true, t.cible, nullptr, erreur)) << erreur;
  // The killed import's files are gone, the new import has left none of its own, and the file
  // named after the live process stays.
  EXPECT_EQ(Temporaires(dossier), std::vector<std::string>{sien});
  close(tube[1]);
  // Closing the pipe ended the read, and this wait reaps the child. Until then its process id is
  // still in use, and the sweep could take the file's owner for a running one.
  waitpid(vivant, &etat, 0);
  BalayerImportsMorts(dossier);
  EXPECT_TRUE(Temporaires(dossier).empty());
}

// Hostile files: each ends with a message (or a whole import) in a child
// whose peak memory is read back, the old target kept on a failure. A
// value too long to keep names its line and column.
TEST(Texte, HostileFilesEndWithAMessageInBoundedMemory) {
  CTexte t;
  CRandomSequence hasard(20261229);
  std::string aleatoire(1 << 20, '\0');
  for (char& c : aleatoire) c = static_cast<char>(hasard.NextBelow(256));
  // One "a" and 39,999 more fields make 40,000 columns, past the limit of 32,767.
  std::string colonnes = "a";
  for (int i = 1; i < 40000; ++i) colonnes += ";c";
  struct Cas {
    const char* nom;
    std::string contenu;
    bool noms;
    const char* attendu;  // in the error; null when a whole import may come
  };
  const Cas cas[] = {
      {"30 MB field", "Nom;Texte\nA;" + std::string(30 << 20, 'x') + "\nB;court\n", true,
       "ligne 2, colonne 2 : une valeur de plus de 32 000 octets"},
      {"40 KB field", "Nom;Texte;Ville\n\nA;b;c\nB;c;" + std::string(40000, 'y') + "\n", true,
       "ligne 4, colonne 3 : une valeur de plus de 32 000 octets"},
      {"40 KB name", std::string(40000, 'n') + ";Texte\nA;b\n", true, "ligne 1, colonne 1"},
      {"40,000 columns", colonnes + "\n" + colonnes + "\n", false, "plus de 32 767 colonnes"},
      {"random bytes", aleatoire, false, nullptr},
      {"UTF-16 mark over UTF-8", "\xFF\xFE" "Nom;Ville\nA;Lyon\n", true, nullptr},
      {"UTF-8 mark over Windows-1252", "\xEF\xBB\xBF" "Nom;Ville\nA;Li\xE8ge\n", true, "ligne 2 : caractère UTF-8"},
      {"UTF-16 mark, odd length", "\xFF\xFE" "a\0;\0b\0\n\0c", true, "UTF-16"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ASSERT_TRUE(platform::files::WriteFileAtomic(t.fichier, c.contenu));
    ASSERT_TRUE(platform::files::WriteFileAtomic(t.cible, "ancienne"));
    // One child per case: a crash stays inside it, and the peak memory read back belongs to that
    // case alone.
    const pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      std::string e, contenu;
      const bool ok = ImporterTexteFichier(t.fichier, SeparateursTexte{}, c.noms, t.cible, nullptr, e);
      // The import must report through its message and put nothing to the user. The exit codes
      // then name what went wrong: 4 for an unexpected success, 2 for an empty message, 3 for the
      // wrong one, 6 for a changed target. Code 1 is the proper failure.
      if (!nuvtest::Prompter().History().empty()) _exit(5);
      if (ok) _exit(c.attendu ? 4 : 0);
      if (e.empty()) _exit(2);
      if (c.attendu && e.find(c.attendu) == std::string::npos) {
        std::fprintf(stderr, "error: %s\n", e.substr(0, 300).c_str());
        _exit(3);
      }
      _exit(platform::files::ReadFile(t.cible, contenu) && contenu == "ancienne" ? 1 : 6);
    }
    int etat = 0;
    rusage r{};
    // wait4 gives the resource usage of this very child along with its status.
    ASSERT_EQ(wait4(enfant, &etat, 0, &r), enfant);
    ASSERT_TRUE(WIFEXITED(etat));
    EXPECT_TRUE(WEXITSTATUS(etat) == 1 || (WEXITSTATUS(etat) == 0 && !c.attendu)) << WEXITSTATUS(etat);
    // The file's size and a few copies of a line, not a copy per character.
    EXPECT_LT(r.ru_maxrss, 600L * 1024) << "KiB";
  }
}
