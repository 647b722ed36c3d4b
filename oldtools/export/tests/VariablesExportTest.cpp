/*
 * Pins down how export variables are built from a selection of questions and how answers become
 * text. The first three tests cover layout: which column each question gets in every loop
 * iteration, what the column is called, and what happens when there are too many. The last two
 * cover content: separators inside a text are blanked, and closed, open and numeric answers are
 * rendered so that a row keeps its columns. Expected names and column numbers are written out in
 * full, so a change in ordering or naming shows up directly.
 */
#include "oldtools/export/VariablesExport.h"

#include <gtest/gtest.h>

#include "oldtools/export/tests/Questions.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"

using namespace zuzevi;
using zuzevitest::AjouterElement;
using zuzevitest::Iterations;

// Each row gives the questions to create, the expected column names in order, and for each
// question the columns it occupies. Questions in the same loop alternate within an iteration: B
// takes columns 1, 3 and 5 and C takes 2, 4 and 6, so B(x) and C(x) sit side by side.
TEST(VariablesExport, LoopedQuestionsInterleaveIterationByIteration) {
  struct Cas {
    const char* nom;
    std::vector<std::int16_t> (*construire)();
    std::vector<std::string> noms;
    std::vector<std::vector<std::int16_t>> colonnes;
  } cas[] = {
      {"A, B and C in a loop of 3, D",
       [] {
         const auto a = AjouterElement("A", 1, 1);
         AjouterElement("L", 2, 1, Iterations({"x", "y", "z"}));
         const auto b = AjouterElement("B", 1, 2);
         const auto c = AjouterElement("C", 1, 2);
         const auto d = AjouterElement("D", 1, 1);
         return std::vector<std::int16_t>{a, b, c, d};
       },
       {"A", "B(x)", "C(x)", "B(y)", "C(y)", "B(z)", "C(z)", "D"},
       {{0}, {1, 3, 5}, {2, 4, 6}, {7}}},
      {"a loop of 2 in a loop of 3",
       [] {
         AjouterElement("EXT", 2, 1, Iterations({"x", "y", "z"}));
         AjouterElement("IN", 2, 2, Iterations({"a", "b"}));
         return std::vector<std::int16_t>{AjouterElement("Q", 1, 3)};
       },
       {"Q(x, a)", "Q(x, b)", "Q(y, a)", "Q(y, b)", "Q(z, a)", "Q(z, b)"},
       {{0, 1, 2, 3, 4, 5}}},
      {"a multiple question",
       [] { return std::vector<std::int16_t>{AjouterElement("M", 1, 1, {}, 1, 3)}; },
       {"M/2/3"},
       {{0}}},
  };
  for (const Cas& c : cas) {
    zuzevitest::CModule module;
    const std::vector<std::int16_t> selection = c.construire();
    SeparateursExport sep;
    sep.DelimiteurMultiple = "/";
    VariablesExport v;
    std::string erreur;
    ASSERT_TRUE(ConstruireVariablesExport(selection, DonnerBouclesSelection(selection), sep, v, &erreur))
        << c.nom << ": " << erreur;
    ASSERT_EQ(v.nbVariables, static_cast<std::int16_t>(c.noms.size())) << c.nom;
    // noms may be longer than nbVariables, so only a lower bound is required here; it also keeps
    // the iterator range of the next check inside the vector.
    ASSERT_GE(v.noms.size(), c.noms.size()) << c.nom;
    EXPECT_EQ(std::vector<std::string>(v.noms.begin(), v.noms.begin() + v.nbVariables), c.noms) << c.nom;
    for (std::size_t i = 0; i < selection.size(); ++i) {
      const auto& col = v.premieresColonnes[i];
      EXPECT_EQ(std::vector<std::int16_t>(col.begin(), col.begin() + static_cast<long>(c.colonnes[i].size())),
                c.colonnes[i])
          << c.nom << " question " << i;
      // The reverse mapping must agree: every column listed for a question has to lead back to
      // that question.
      for (std::int16_t k : c.colonnes[i]) EXPECT_EQ(v.questionsVariables[static_cast<std::size_t>(k)], selection[i]);
    }
  }
}

TEST(VariablesExport, TheLoopGeneratorWalksFromTheOutermostLevel) {
  zuzevitest::CModule module;
  const auto ext = AjouterElement("EXT", 2, 1, Iterations({"x", "\xc3\xa9t\xc3\xa9"}));
  const auto in = AjouterElement("IN", 2, 2, Iterations({"a", "b"}));
  const auto q = AjouterElement("Q", 1, 3);
  VariablesExport v;
  v.premieresColonnes.assign(1, {});
  // Steps of 1 inside and 5 outside, from column 3: gaps stay for others.
  std::int64_t colonne = 3, combinaison = 0;
  // The steps and the element list run from the innermost level to the outermost, while the names
  // put the outermost first. Columns 3 and 4 hold the inner pair, the second inner step brings the
  // counter to 5, and the outer step of 5 moves it to 10 for the next pair.
  GenererVariablesBoucle(0, q, 1, {1, 5}, colonne, combinaison, {in, ext}, "", v);
  EXPECT_EQ(combinaison, 4);
  EXPECT_EQ(v.premieresColonnes[0], (std::vector<std::int16_t>{3, 4, 10, 11}));
  ASSERT_EQ(v.noms.size(), 12u);
  EXPECT_EQ(v.noms[3], "Q(x, a)");
  EXPECT_EQ(v.noms[4], "Q(x, b)");
  EXPECT_EQ(v.noms[10], "Q(\xc3\xa9t\xc3\xa9, a)");
  EXPECT_EQ(v.noms[11], "Q(\xc3\xa9t\xc3\xa9, b)");
  EXPECT_EQ(v.questionsVariables[11], q);
  EXPECT_EQ(v.noms[5], "");
}

// Two nested loops of 200 iterations ask for 40000 columns, more than the 32767 that a 16-bit
// column number can hold. The build must return false and give a message.
TEST(VariablesExport, TooManyCombinationsIsAnError) {
  zuzevitest::CModule module;
  std::vector<std::string> deuxCents;
  for (int i = 0; i < 200; ++i) deuxCents.push_back("i" + std::to_string(i));
  AjouterElement("L1", 2, 1, Iterations(deuxCents));
  AjouterElement("L2", 2, 2, Iterations(deuxCents));
  const std::vector<std::int16_t> selection{AjouterElement("Q", 1, 3)};
  VariablesExport v;
  std::string erreur;
  EXPECT_FALSE(ConstruireVariablesExport(selection, DonnerBouclesSelection(selection), {}, v, &erreur));
  EXPECT_FALSE(erreur.empty());
}

// Only the first character of each separator found becomes a space, so the text keeps its length:
// "x||y" with "||" gives "x |y". An empty separator changes nothing, and a space as separator must
// not loop for ever.
TEST(VariablesExport, SeparatorsBecomeSpaces) {
  const struct {
    const char* texte;
    const char* sep;
    const char* attendu;
  } cas[] = {{"a;b;;c", ";", "a b  c"}, {"ab", "", "ab"}, {"x||y", "||", "x |y"}, {"xaby", "ab", "x by"}, {"a b", " ", "a b"}, {"l1\r\nl2", "\r", "l1 \nl2"}};
  for (const auto& c : cas) {
    std::string t = c.texte;
    BlanchirSeparateur(t, c.sep);
    EXPECT_EQ(t, c.attendu);
  }
}

TEST(VariablesExport, AnswerTextsStayOnTheirColumn) {
  SeparateursExport sep;
  sep.DelimiteurChamp = ";";
  sep.DelimiteurMultiple = ":";
  sep.NonReponseModalite = "NR";
  sep.NonReponseNumerique = "NRN";
  sep.NonInterroge = "NI";
  const std::vector<std::string> libelles{"a", "b;\r\nc", "d"};
  const std::vector<std::int32_t> codes{5, 7, 2};
  using S = std::vector<std::optional<std::int32_t>>;
  // With numeros set, a code is written as its 1-based position in codes: 5 gives 1 and 2 gives 3.
  // Outside a loop an empty slot keeps its delimiter ("1::3"), inside one it is dropped ("1:3").
  // Code -3 is numbered just after the last label, here 4, or replaced by the extra text with its
  // separators and line breaks blanked.
  const struct {
    S slots;
    bool numeros, boucle;
    const char* attendu;
  } cas[] = {
      {{5, std::nullopt, 2}, true, false, "1::3"},
      {{5, std::nullopt, 2}, true, true, "1:3"},
      {{5, 7, std::nullopt}, false, false, "a:b   c:"},
      {{-1, 5}, false, true, "NR"},
      {{-1, 5}, false, false, "NR:a"},
      {{-3}, true, false, "4"},
      {{-3}, false, false, "Autre  x"},
      {{-3, 99}, false, true, ""},
      {{-2}, true, false, ""},
  };
  for (const auto& c : cas) EXPECT_EQ(TexteReponseFermee(c.slots, libelles, codes, sep, c.numeros, c.boucle, "Autre;\nx"), c.attendu);
  // CR, LF and both delimiters each become one space, which is why two spaces follow "l1".
  EXPECT_EQ(TexteReponseOuverte(std::string("l1\r\nl2;x:y"), sep), "l1  l2 x y");
  EXPECT_EQ(TexteReponseOuverte(std::nullopt, sep), "");
  zuzevitest::CModule module;
  SeparateurDecimal = ",";
  EXPECT_EQ(TexteReponseNumerique(2.5, sep), "2,5");
  EXPECT_EQ(TexteReponseNumerique(std::nullopt, sep), "NI");
  EXPECT_EQ(TexteReponseNumerique(-999999.99, sep), "NRN");
}
