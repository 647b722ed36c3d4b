/*
 * Builds survey files byte by byte (a dictionary, a label file and numbered data files) and checks
 * what the importer makes of them. CDestin writes a complete set into a folder, and the
 * whole-import tests start from it, as it stands or with something replaced. The dictionary
 * decides how the data files are laid out, so kVariables, Interview and Donnees have to change
 * together. Results are read back with SQL through ColonneDestin and, in the first test, through
 * the common store as well. Two further tests call the real-number decoder and the size check
 * directly, without a database.
 */
#include "oldtools/import/Destin.h"

#include <gtest/gtest.h>

#include <map>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "oldtools/import/Commun.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

// Writes the low byte first, whatever the byte order of the host. The string must already hold pos
// + 2 bytes, since indexing does not make it grow.
void Poser16(std::string& s, std::size_t pos, std::int16_t v) {
  s[pos] = static_cast<char>(v & 0xFF);
  s[pos + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The defaults describe a used variable with one repetition and no labels, so a test spells out
// just the leading fields it cares about. The order of the fields matters, because the tables
// below fill them by position.
struct Var {
  std::string libelle;  // code page 850 bytes
  std::int16_t type = 2, largeur = 0, decimales = 0, nonReponse = 0, premier = 1, dernier = 0, premierLibelle = 0,
               repetitions = 1, premierLibelleRep = 0, utilisee = 1;
};

std::string Dictionnaire(const std::vector<Var>& vs) {
  std::string f;
  for (const Var& v : vs) {
    // Each record is 95 bytes. Bytes that no field covers, 62 to 66 and 85 to 94, stay zero.
    std::string r(95, '\0');
    Poser16(r, 0, v.utilisee);
    // The replaced length equals the inserted one, so the record keeps its 95 bytes and the fields
    // that follow do not shift. A label under 60 bytes is followed by zeros.
    r.replace(2, std::min<std::size_t>(60, v.libelle.size()), v.libelle.substr(0, 60));
    Poser16(r, 67, v.type);
    Poser16(r, 69, v.largeur);
    Poser16(r, 71, v.decimales);
    Poser16(r, 73, v.nonReponse);
    Poser16(r, 75, v.premier);
    Poser16(r, 77, v.dernier);
    Poser16(r, 79, v.premierLibelle);
    Poser16(r, 81, v.repetitions);
    Poser16(r, 83, v.premierLibelleRep);
    f += r;
  }
  return f;
}

// Labels are found by rank, so every one takes a full 39-byte record. A longer label would
// lengthen its record and shift all those after it.
std::string Libelles(const std::vector<std::string>& ls) {
  std::string f;
  for (const auto& l : ls) {
    std::string r(39, '\0');
    r.replace(0, l.size(), l);
    f += r;
  }
  return f;
}

// One section: the values packed by the block rule.
std::string Section(const std::vector<std::string>& valeurs, std::size_t parBloc) {
  std::string s;
  std::size_t n = 0;
  for (const auto& v : valeurs) {
    s += v;
    if (++n == parBloc) {
      // A value never straddles two blocks: 166 values of 6 bytes fill 996 bytes, and 4 zero bytes
      // complete the block before the next value starts.
      s.resize((s.size() + 999) / 1000 * 1000, '\0');
      n = 0;
    }
  }
  // A section has one block more than its count of full blocks. With 500 to a block, 2 values give
  // 2 / 500 + 1 = 1 block, while exactly 500 give 2, the second one empty.
  s.resize((valeurs.size() / parBloc + 1) * 1000, '\0');
  return s;
}

std::string P(std::int16_t v) {
  std::string s(2, '\0');
  Poser16(s, 0, v);
  return s;
}
std::string Reel(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += static_cast<char>(x);
  return s;
}

// A data file opens with a 1000-byte header that holds the number of interviews at byte 61, an odd
// offset.
std::string Entete(std::int16_t n) {
  std::string h(1000, '\0');
  Poser16(h, 61, n);
  return h;
}

// These seven slots become seven questions: the unused second slot gives none, and the last one,
// repeated twice, gives two. Satisfaction takes its answers' labels from label 1 on, and Boisson
// takes those of its repetitions from label 4 on. Marques connues has no first label, so its
// answers are named by their numbers.
const std::vector<Var> kVariables = {
    {"Introduction", 0},
    {"Oublie", 2, 0, 0, 0, 1, 2, 0, 1, 0, 0},  // an empty slot
    {"Satisfaction", 2, 0, 0, 1, 1, 3, 1},
    {"Marques connues", 1, 3, 0, 0, 1, 3, 0},
    {"Age", 3, 0, 1},
    {"Commentaire", 4, 300},
    {"Boisson \x82t\x82", 2, 0, 0, 0, 1, 2, 0, 2, 4},
};

// Interview k of a data file: the values of every section.
struct Interview {
  std::int16_t satisfaction;
  std::int16_t marques[3];
  std::string age;
  std::string commentaire;
  std::int16_t boisson[2];
};

// Data is stored by variable and not by interview: all the answers to one question, then all the
// answers to the next. The introduction and the unused slot have no section, and each repetition
// of Boisson has its own.
std::string Donnees(const std::vector<Interview>& is) {
  std::vector<std::string> s1, s2, s3, s4, s5a, s5b;
  for (const auto& i : is) {
    s1.push_back(P(i.satisfaction));
    s2.push_back(P(i.marques[0]) + P(i.marques[1]) + P(i.marques[2]));
    s3.push_back(i.age);
    std::string c = i.commentaire;
    // The text fills its declared width of 300, so the importer has to remove the trailing spaces.
    c.resize(300, ' ');
    s4.push_back(c);
    s5a.push_back(P(i.boisson[0]));
    s5b.push_back(P(i.boisson[1]));
  }
  // The values per block follow from their size: 1000 / 2 = 500, 1000 / 6 = 166 and 1000 / 300 =
  // 3. The order of the sections must be that of kVariables.
  return Entete(static_cast<std::int16_t>(is.size())) + Section(s1, 500) + Section(s2, 166) + Section(s3, 166) +
         Section(s4, 3) + Section(s5a, 500) + Section(s5b, 500);
}

// 284 characters, under the declared width of 300 but over 256.
const std::string kLong = std::string(280, 'x') + " fin";

struct CDestin {
  zuzevitest::CModule module;
  std::string choisi, cible;
  // The checks are EXPECT and not ASSERT because ASSERT returns from the function, which a
  // constructor does not allow.
  CDestin() {
    const auto& d = module.Dossier();
    choisi = d.File("ENQUETEwst-dic.DAT");
    cible = d.File("enquete.qes");
    EXPECT_TRUE(platform::files::WriteFileAtomic(choisi, Dictionnaire(kVariables)));
    EXPECT_TRUE(platform::files::WriteFileAtomic(d.File("ENQUETEwst-lib.DAT"),
                                                 Libelles({"Oui", "   ", "Non", "Caf\x82", "Th\x82"})));
    // Interviews a, b, c and e mix valid answers with -1, 0, -2 and numbers past the last answer,
    // so that each way of storing a missing answer shows up in the results. They are numbered 1 to
    // 4 across the files.
    const Interview a{2, {1, 3, -2}, Reel({0x81, 0, 0, 0, 0, 0}), "  bon  ", {1, -1}};
    const Interview b{-1, {-1, 4, 2}, Reel({0xE4, 0x04, 0xCD, 0xC9, 0xF2, 0x49}), kLong, {-2, 3}};
    const Interview c{0, {3, 0, 1}, Reel({0x84, 0, 0, 0, 0, 0x20}), "      ", {2, 2}};
    const Interview e{4, {2, -1, 1}, Reel({0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D}), "\x82t\x82", {1, 1}};
    EXPECT_TRUE(platform::files::WriteFileAtomic(d.File("ENQUETEwst-p01.DAT"), Donnees({a, b})));
    EXPECT_TRUE(platform::files::WriteFileAtomic(d.File("ENQUETEwst-p02.DAT"), Donnees({c})));
    // Numbers 03 and 04 are left out on purpose: a gap must not end the search for data files.
    EXPECT_TRUE(platform::files::WriteFileAtomic(d.File("ENQUETEwst-p05.DAT"), Donnees({e})));
  }
};

std::vector<std::string> ColonneDestin(const std::string& chemin, const std::string& sql) {
  jet::Database b = jet::Database::Open(chemin, true);
  jet::Recordset rs = b.OpenRecordset(sql, jet::dbOpenSnapshot);
  std::vector<std::string> v;
  // Null is spelled out so that a test can tell it from an empty text.
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) v.push_back(rs.GetField(0).IsNull() ? "Null" : rs.GetField(0).ToText());
  return v;
}
using V = std::vector<std::string>;

}  // namespace

TEST(Destin, ASurveyOfThreeDataFilesImports) {
  CDestin d;
  std::string erreur;
  ASSERT_TRUE(ImporterDestinFichiers(d.choisi, d.cible, erreur)) << erreur;
  const auto& c = d.cible;
  // The unused slot is gone, and the repeated variable appears twice: as the loop, with picture
  // type 2, then as the question inside it, with indent 2.
  EXPECT_EQ(ColonneDestin(c, "SELECT [LibelleLong] FROM [Questionnaire] ORDER BY [OrdreQuestion]"),
            (V{"Introduction", "Satisfaction", "Marques connues", "Age", "Commentaire", "Boisson été", "Boisson été"}));
  EXPECT_EQ(ColonneDestin(c, "SELECT [PictureType] FROM [Questionnaire] ORDER BY [OrdreQuestion]"),
            (V{"0", "1", "1", "1", "1", "2", "1"}));
  EXPECT_EQ(ColonneDestin(c, "SELECT [Indent] FROM [Questionnaire] ORDER BY [OrdreQuestion]"), (V{"1", "1", "1", "1", "1", "1", "2"}));
  // The second label holds spaces alone, so the answer falls back to its number, 2.
  EXPECT_EQ(ColonneDestin(c, "SELECT [LibelleModalite] FROM [Modalite] WHERE [CodeQuestion]=2 ORDER BY [OrdreModalite]"),
            (V{"Oui", "2", "Non"}));
  EXPECT_EQ(ColonneDestin(c, "SELECT [LibelleModalite] FROM [Modalite] WHERE [CodeQuestion]=6 ORDER BY [OrdreModalite]"),
            (V{"Café", "Thé"}));
  EXPECT_EQ(ColonneDestin(c, "SELECT [LibelleModalite] FROM [Modalite] WHERE [CodeQuestion]=3 ORDER BY [OrdreModalite]"),
            (V{"1", "2", "3"}));
  // Modality codes are read from the database instead of being assumed equal to the answer
  // numbers. codes[q][0] is the code of the first answer of question q.
  std::map<std::int32_t, V> codes;
  for (int q : {2, 3, 6, 7})
    codes[q] = ColonneDestin(c, "SELECT [CodeModalite] FROM [Modalite] WHERE [CodeQuestion]=" + std::to_string(q) +
                              " ORDER BY [OrdreModalite]");
  const std::string t1 = " FROM [NUV Reponse1] ORDER BY [Cle1]";
  EXPECT_EQ(ColonneDestin(c, "SELECT [Cle1]" + t1), (V{"1", "2", "3", "4"}));
  // Stored answers 2, -1, 0 and 4: the first gives its modality, -1 stays -1, and both 0 and 4,
  // outside 1 to 3, give Null.
  EXPECT_EQ(ColonneDestin(c, "SELECT [2;1]" + t1), (V{codes[2][1], "-1", "Null", "Null"}));
  // For a multiple question, -1 ends the list: {-1, 4, 2} keeps -1 alone and {2, -1, 1} loses its
  // last 1. A 0 just leaves its own place empty, so {3, 0, 1} still has an answer in the third
  // column.
  EXPECT_EQ(ColonneDestin(c, "SELECT [3;1]" + t1), (V{codes[3][0], "-1", codes[3][2], codes[3][1]}));
  EXPECT_EQ(ColonneDestin(c, "SELECT [3;2]" + t1), (V{codes[3][2], "Null", "Null", "Null"}));
  EXPECT_EQ(ColonneDestin(c, "SELECT [3;3]" + t1), (V{"Null", "Null", codes[3][0], "Null"}));
  // The fourth interview's bytes have no value for DecoderReelDestin, which gives Null here.
  EXPECT_EQ(ColonneDestin(c, "SELECT [4;1]" + t1), (V{"1", "-999999.99", "10", "Null"}));
  // An open text wider than 256 bytes is imported whole.
  EXPECT_EQ(ColonneDestin(c, "SELECT [5;1]" + t1), (V{"bon", kLong, "", "été"}));
  // The repeated variable: one record per interview and item, keyed by the item's code.
  const std::string t2 = " FROM [NUV Reponse2] ORDER BY [Cle1], [Cle2]";
  // Both items get a record for each of the four interviews, even for the second interview, which
  // has no valid answer to either.
  EXPECT_EQ(ColonneDestin(c, "SELECT [Cle2]" + t2), (V{codes[6][0], codes[6][1], codes[6][0], codes[6][1], codes[6][0],
                                                 codes[6][1], codes[6][0], codes[6][1]}));
  EXPECT_EQ(ColonneDestin(c, "SELECT [7;1]" + t2),
            (V{codes[7][0], "-1", "Null", "Null", codes[7][1], codes[7][1], codes[7][0], codes[7][0]}));
  // The common library's store reads the questionnaire and the interviews.
  CQuestionnaire q;
  CDBStructure magasin(c);
  ASSERT_TRUE(magasin.Open(true));
  ASSERT_TRUE(magasin.LireQuestions(q));
  ASSERT_TRUE(magasin.LireModalites(q));
  EXPECT_EQ(q.GetNbreQuestion(), 7);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> faits;
  ASSERT_TRUE(magasin.GetInterviewIds(ids, seeds, agents, faits));
  EXPECT_EQ(ids.size(), 4u);
  CMasqueSaisie m(&q);
  ASSERT_TRUE(magasin.ReadMasque(m, 2, false)) << magasin.GetLastError();
  // The key list is empty for a question outside a loop. Inside one it holds the item's modality
  // code.
  auto reponse = [&](std::int32_t code, std::vector<std::int32_t> cles = {}) {
    return m.GetReponse(m.FindResponse(code, cles));
  };
  EXPECT_EQ(reponse(2).GetCodes(), (std::vector<std::int32_t>{-1}));
  EXPECT_EQ(reponse(5).GetReponse(), kLong);
  // The loop question itself answers with both items, although the second interview's answers
  // inside the loop are Null.
  EXPECT_EQ(reponse(6).GetCodes(), (std::vector<std::int32_t>{std::stoi(codes[6][0]), std::stoi(codes[6][1])}));
  CMasqueSaisie m1(&q);
  ASSERT_TRUE(magasin.ReadMasque(m1, 1, false)) << magasin.GetLastError();
  EXPECT_EQ(m1.GetReponse(m1.FindResponse(7, {std::stoi(codes[6][0])})).GetCodes(),
            (std::vector<std::int32_t>{std::stoi(codes[7][0])}));
  EXPECT_EQ(m1.GetReponse(m1.FindResponse(7, {std::stoi(codes[6][1])})).GetCodes(), (std::vector<std::int32_t>{-1}));
  EXPECT_EQ(m1.GetReponse(m1.FindResponse(4, {})).GetReponse(), "1");
}

TEST(Destin, SixByteReals) {
  struct Cas {
    std::vector<int> octets;
    std::optional<double> attendu;
  };
  // The first byte is the exponent, with 0x81 for 1, and the top bit of the last byte is the sign.
  // So 0x84 with 0x20 is 8 times 1.25, or 10. A zero exponent means 0 whatever the other bytes
  // are. The two rows expecting -999999.99 differ only in their last byte, which must not change
  // the result.
  const Cas cas[] = {{{0, 1, 2, 3, 4, 5}, 0.0},
                     {{0x81, 0, 0, 0, 0, 0}, 1.0},
                     {{0x82, 0, 0, 0, 0, 0x80}, -2.0},
                     {{0x84, 0, 0, 0, 0, 0x20}, 10.0},
                     {{0x80, 0, 0, 0, 0, 0}, 0.5},
                     {{0xE4, 0x04, 0xCD, 0xC9, 0xF2, 0x49}, -999999.99},
                     {{0xE4, 0x04, 0xCD, 0xC9, 0xF2, 0x00}, -999999.99},
                     {{0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D}, std::nullopt},
                     {{0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0xFF}, std::nullopt}};
  for (const Cas& c : cas) {
    unsigned char b[6];
    for (int i = 0; i < 6; ++i) b[i] = static_cast<unsigned char>(c.octets[static_cast<std::size_t>(i)]);
    EXPECT_EQ(DecoderReelDestin(b), c.attendu) << c.octets[0];
  }
}

TEST(Destin, TheBlockRuleSizesSections) {
  struct Cas {
    Var v;
    std::int16_t n;
    std::size_t octets;  // the section's bytes
  };
  // The counts sit on each side of a block boundary. A text of width 30 fits 33 times in 1000
  // bytes, so 32 interviews need one block and 33 need two. The largest count, 32767, needs 32767
  // / 166 + 1 = 198 blocks.
  const Cas cas[] = {{{"u", 2, 0, 0, 0, 1, 2}, 0, 1000},    {{"u", 2, 0, 0, 0, 1, 2}, 499, 1000},
                     {{"u", 2, 0, 0, 0, 1, 2}, 500, 2000},  {{"n", 3}, 165, 1000},
                     {{"n", 3}, 166, 2000},                  {{"t", 4, 30}, 32, 1000},
                     {{"t", 4, 30}, 33, 2000},               {{"m", 1, 3, 0, 0, 1, 2}, 166, 2000},
                     {{"n", 3}, 32767, 198000}};
  for (const Cas& c : cas) {
    std::vector<VariableDestin> vs(1);
    vs[0].TypeVariable = c.v.type;
    vs[0].Largeur = c.v.largeur;
    vs[0].NbRepetitions = 1;
    CLecteurOctets f;
    f.Donnees(Entete(c.n) + std::string(c.octets, '\0'), "p01");
    std::string erreur;
    EXPECT_TRUE(VerifierDonneesDestin(f, vs, erreur)) << c.n << ": " << erreur;
    // One byte less than the rule demands must be refused, and the error must name the file.
    f.Donnees(Entete(c.n) + std::string(c.octets - 1, '\0'), "p01");
    EXPECT_FALSE(VerifierDonneesDestin(f, vs, erreur)) << c.n;
    EXPECT_NE(erreur.find("p01"), std::string::npos);
  }
}

TEST(Destin, BadSourcesStopWithTheirErrorAndLeaveNoDatabase) {
  CDestin d;
  const auto& dos = d.module.Dossier();
  std::string dic, p01, lib;
  ASSERT_TRUE(platform::files::ReadFile(d.choisi, dic));
  ASSERT_TRUE(platform::files::ReadFile(dos.File("ENQUETEwst-p01.DAT"), p01));
  ASSERT_TRUE(platform::files::ReadFile(dos.File("ENQUETEwst-lib.DAT"), lib));
  // Takes the variables by value, so changing one leaves kVariables intact for the next case.
  auto avec = [&](std::vector<Var> vs, std::size_t i, auto f) {
    f(vs[i]);
    return Dictionnaire(vs);
  };
  struct Cas {
    const char* nom;
    std::string dic, lib, p01;
    const char* attendu;
  };
  // The expected text points at the faulty place. Cutting 5 bytes from 7 records of 95 leaves six
  // whole ones, so record 7 is named. Starting at label 4, three answers need labels 4 to 6 while
  // the file has five, so label 6 is named.
  const Cas cas[] = {
      {"partial dictionary record", dic.substr(0, dic.size() - 5), lib, p01, "enregistrement 7"},
      {"partial label record", dic, lib.substr(0, lib.size() - 1), p01, "wst-lib"},
      {"truncated data file", dic, lib, p01.substr(0, p01.size() - 1000), "wst-p01"},
      {"data header cut", dic, lib, p01.substr(0, 999), "wst-p01"},
      {"kind 5", avec(kVariables, 2, [](Var& v) { v.type = 5; }), lib, p01, "type 5"},
      {"width 0", avec(kVariables, 5, [](Var& v) { v.largeur = 0; }), lib, p01, "largeur 0"},
      {"width 1000", avec(kVariables, 5, [](Var& v) { v.largeur = 1000; }), lib, p01, "largeur 1000"},
      {"label outside", avec(kVariables, 2, [](Var& v) { v.premierLibelle = 4; }), lib, p01, "libellé 6"},
      {"negative count", dic, lib, Entete(-5), "wst-p01"},
  };
  for (const Cas& c : cas) {
    // All three files are rewritten for each case, otherwise the damage of one case would carry
    // over into the next.
    ASSERT_TRUE(platform::files::WriteFileAtomic(d.choisi, c.dic));
    ASSERT_TRUE(platform::files::WriteFileAtomic(dos.File("ENQUETEwst-lib.DAT"), c.lib));
    ASSERT_TRUE(platform::files::WriteFileAtomic(dos.File("ENQUETEwst-p01.DAT"), c.p01));
    std::string erreur;
    EXPECT_FALSE(ImporterDestinFichiers(d.choisi, d.cible, erreur)) << c.nom;
    EXPECT_NE(erreur.find(c.attendu), std::string::npos) << c.nom << ": " << erreur;
    EXPECT_FALSE(platform::files::PathExists(d.cible)) << c.nom;
  }
  std::string erreur;
  // Only the dictionary's path is passed in, so the names of the other files must be derived from
  // it. This one lacks the usual ending, and the error has to quote it.
  EXPECT_FALSE(ImporterDestinFichiers("court.DAT", d.cible, erreur));
  EXPECT_NE(erreur.find("court"), std::string::npos);
}

TEST(Destin, ATargetThatIsASourceIsRefusedBeforeAnythingIsDeleted) {
  CDestin d;
  const auto& dos = d.module.Dossier();
  // The target is compared with the dictionary, the labels and the data files, up to the last one.
  // Reading the file before and after shows that the refusal left its bytes alone.
  for (const char* nom : {"ENQUETEwst-dic.DAT", "ENQUETEwst-lib.DAT", "ENQUETEwst-p05.DAT"}) {
    std::string avant, apres, erreur;
    ASSERT_TRUE(platform::files::ReadFile(dos.File(nom), avant));
    EXPECT_FALSE(ImporterDestinFichiers(d.choisi, dos.File(nom), erreur)) << nom;
    ASSERT_TRUE(platform::files::ReadFile(dos.File(nom), apres));
    EXPECT_EQ(avant, apres) << nom;
  }
}

TEST(Destin, EdgeCasesOfRecordsLabelsAndFileNumbers) {
  CDestin d;
  const auto& dos = d.module.Dossier();
  // The second label has a zero byte after its ninth character. The explicit length of 15 keeps
  // what follows it in the record, and the import must stop at the zero.
  std::vector<Var> vs = {{std::string(60, 'L'), 2, 0, 0, 0, 1, 2, 0, 0},
                         {std::string("123456789\0suite", 15), 2, 0, 0, 0, 1, 2, 0, 1}};
  ASSERT_TRUE(platform::files::WriteFileAtomic(d.choisi, Dictionnaire(vs)));
  // Even with no interview, each of the two variables has one block of 1000 bytes.
  const std::string vide = Entete(0) + std::string(2000, '\0');
  ASSERT_TRUE(platform::files::WriteFileAtomic(dos.File("ENQUETEwst-p01.DAT"), vide));
  ASSERT_TRUE(platform::files::WriteFileAtomic(dos.File("ENQUETEwst-p02.DAT"),
                                               Entete(1) + P(1) + std::string(998, '\0') + P(2) + std::string(998, '\0')));
  // This file was written for the seven-slot dictionary, and its interview would be counted with
  // the others if it stayed.
  ASSERT_TRUE(platform::files::RemoveFile(dos.File("ENQUETEwst-p05.DAT")));
  // Numbers 00 and 100 are never looked for.
  ASSERT_TRUE(platform::files::WriteFileAtomic(dos.File("ENQUETEwst-p00.DAT"), "x"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(dos.File("ENQUETEwst-p100.DAT"), "x"));
  std::string erreur;
  ASSERT_TRUE(ImporterDestinFichiers(d.choisi, d.cible, erreur)) << erreur;
  // Repetitions 0 and 1 give no loop row; a 60-character label is cut to 50 in the short one.
  EXPECT_EQ(ColonneDestin(d.cible, "SELECT [PictureType] FROM [Questionnaire] ORDER BY [OrdreQuestion]"), (V{"1", "1"}));
  EXPECT_EQ(ColonneDestin(d.cible, "SELECT [LibelleCourt] FROM [Questionnaire] ORDER BY [OrdreQuestion]"),
            (V{std::string(50, 'L'), "123456789"}));
  EXPECT_EQ(ColonneDestin(d.cible, "SELECT [LibelleLong] FROM [Questionnaire] WHERE [CodeQuestion]=1"), (V{std::string(60, 'L')}));
  // The empty file adds no interview; the second adds one.
  EXPECT_EQ(ColonneDestin(d.cible, "SELECT [Cle1] FROM [NUV Reponse1]"), (V{"1"}));
}
