/*
 * Checks how survey answers are written into the fixed-width columns of a record and read back
 * from them. The writers change a line that already has its length, with columns counted from 1,
 * and return false when a value does not fit. The readers take the text of one field and tell a
 * value, a blank and unusable text apart. Both sides follow the layout options for special
 * answers, and the numeric ones also use the global decimal separator. The last test covers the
 * questions put to the user when a value cannot be written.
 */
#include "oldtools/export/Fixe.h"

#include <gtest/gtest.h>

#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

using namespace zuzevi;

namespace {

std::string Ligne(std::size_t n) { return std::string(n, ' '); }

}  // namespace

TEST(Fixe, IdentifierIsZeroFilledAndAKeyTooWideLeavesItsColumnsBlank) {
  const struct {
    std::int32_t cle;
    std::int16_t largeur;
    bool ecrit;
    // The XX after the five key columns shows that nothing is written past them, even when 123456
    // is one digit too wide.
    const char* attendu;
  } cas[] = {{42, 5, true, "00042XX"}, {12345, 5, true, "12345XX"}, {123456, 5, false, "     XX"}, {7, 1, true, "7    XX"}};
  for (const auto& c : cas) {
    std::string l = "     XX";
    EXPECT_EQ(EcrireIdentifiant(l, c.cle, c.largeur), c.ecrit) << c.cle;
    EXPECT_EQ(l, c.attendu) << c.cle;
  }
}

TEST(Fixe, ClosedAnswersByCodesFillTheirSlots) {
  const std::vector<std::int32_t> codes{10, 20, 30, 40};
  OptionsColonnage defaut;
  OptionsColonnage neuf;
  // With 2 an answer that does not apply is written as nines; the default leaves the field blank.
  neuf.NonConcerne = 2;
  // The position in `codes` is written, not the code: 30 is third and gives "03". Both -3 and -7
  // give "05", one past the four codes, and the unknown 77 leaves blanks without counting as a
  // failure.
  const struct {
    std::optional<std::int32_t> valeur;
    std::int64_t largeur;
    const OptionsColonnage* options;
    bool ok;
    const char* attendu;
  } cas[] = {
      {30, 2, &defaut, true, "03"},
      {std::nullopt, 2, &defaut, true, "  "},
      {std::nullopt, 2, &neuf, true, "99"},
      {-1, 2, &defaut, true, "99"},
      {-3, 2, &defaut, true, "05"},
      {-7, 2, &defaut, true, "05"},
      {77, 2, &defaut, true, "  "},
      {10, 1, &defaut, true, "1 "},
  };
  for (const auto& c : cas) {
    std::string l = Ligne(2);
    std::int64_t rapporte = 0;
    EXPECT_EQ(EcrireReponseCode(l, c.valeur, 1, c.largeur, codes, *c.options, rapporte), c.ok);
    EXPECT_EQ(l, c.attendu) << (c.valeur ? *c.valeur : 0);
  }
  // A position of three digits in a slot of two: nothing written, reported.
  std::vector<std::int32_t> cent(120);
  // Codes run from 1 to 120, so code 110 sits at position 110 and needs three digits.
  for (int i = 0; i < 120; ++i) cent[static_cast<std::size_t>(i)] = i + 1;
  std::string l = Ligne(4);
  std::int64_t rapporte = 0;
  EXPECT_FALSE(EcrireReponseCode(l, 110, 2, 2, cent, defaut, rapporte));
  EXPECT_EQ(l, Ligne(4));
  EXPECT_EQ(rapporte, 110);
  // A multiple question: three slots of 2 in width 6.
  std::string m = Ligne(6);
  const std::optional<std::int32_t> reponses[] = {10, 40, std::nullopt};
  // The slots start at columns 1, 3 and 5. Codes 10 and 40 are first and fourth, and the missing
  // third answer leaves its slot blank.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(EcrireReponseCode(m, reponses[k], 1 + k * 2, 2, codes, defaut, rapporte));
  EXPECT_EQ(m, "0104  ");
}

TEST(Fixe, BinaryOpenAndNumericFields) {
  // The field starts as zeros because each call only sets the column of its own answer, so several
  // answers add up.
  std::string b = "0000";
  std::int64_t rapporte = 0;
  const std::vector<std::int32_t> codes{1, 2, 3, 4};
  EXPECT_TRUE(EcrireReponseBinaire(b, 2, 1, 4, codes, rapporte));
  EXPECT_TRUE(EcrireReponseBinaire(b, 4, 1, 4, codes, rapporte));
  EXPECT_TRUE(EcrireReponseBinaire(b, std::nullopt, 1, 4, codes, rapporte));
  EXPECT_EQ(b, "0101");
  // Code 4 is fourth in the list and the field has only three columns.
  EXPECT_FALSE(EcrireReponseBinaire(b, 4, 1, 3, codes, rapporte));
  EXPECT_EQ(rapporte, 3);

  // A line break becomes one space and outer spaces are dropped. The result is false only where
  // text was cut, here after ten characters.
  const struct {
    const char* texte;
    bool entier;
    const char* attendu;
  } ouverts[] = {{"ab\r\ncd", true, "ab cd     "}, {"abcdefghijkl", false, "abcdefghij"}, {"  x  ", true, "x         "}};
  for (const auto& c : ouverts) {
    std::string l = Ligne(10);
    EXPECT_EQ(EcrireReponseOuverte(l, std::string(c.texte), 1, 10), c.entier);
    EXPECT_EQ(l, c.attendu);
  }

  zuzevitest::CModule module;
  SeparateurDecimal = ",";
  OptionsColonnage o;
  // Zeros fill from the left, even before a minus sign: -2 in three columns is "0-2". A number too
  // wide leaves blanks, and a non-response repeats its character over the whole width.
  const struct {
    std::optional<double> valeur;
    std::int64_t largeur;
    bool ok;
    const char* attendu;
  } nombres[] = {{3.5, 5, true, "003,5"}, {-2, 3, true, "0-2"}, {12.5, 6, true, "0012,5"},
                 {1234567, 5, false, "     "}, {std::nullopt, 5, true, "     "}, {kNonReponseNumerique, 5, true, "-----"}};
  for (const auto& c : nombres) {
    std::string l = Ligne(static_cast<std::size_t>(c.largeur));
    EXPECT_EQ(EcrireReponseNumerique(l, c.valeur, 1, c.largeur, o), c.ok);
    EXPECT_EQ(l, c.attendu);
  }
}

TEST(Fixe, FieldsReadBackAsTheImportStoresThem) {
  zuzevitest::CModule module;
  SeparateurDecimal = ",";
  OptionsColonnage o;
  const std::vector<std::int32_t> codes{10, 20, 30};
  // "04" lies past the three codes and "00" before the first, so both give nothing. Thirteen
  // digits are fine when they amount to 2. Spaces read as a null, while an empty field gives
  // nothing.
  const struct {
    const char* champ;
    ValeurLue::Genre genre;
    double nombre;
  } fermes[] = {{"03", ValeurLue::Genre::Valeur, 30}, {"99", ValeurLue::Genre::Valeur, -1},
                {"  ", ValeurLue::Genre::Nul, 0},     {"04", ValeurLue::Genre::Rien, 0},
                {"x1", ValeurLue::Genre::Rien, 0},    {"0000000000002", ValeurLue::Genre::Valeur, 20},
                {"00", ValeurLue::Genre::Rien, 0},    {"1234567890123", ValeurLue::Genre::Rien, 0},    {"", ValeurLue::Genre::Rien, 0}};
  for (const auto& c : fermes) {
    const ValeurLue v = LireReponseCode(c.champ, codes, o);
    EXPECT_EQ(v.genre, c.genre) << c.champ;
    if (v.genre == ValeurLue::Genre::Valeur) {
      EXPECT_EQ(v.nombre, c.nombre) << c.champ;
    }
  }
  // A semi-open question with a non-response, three responses, width 5.
  EXPECT_EQ(LireReponseBinaire("10011", {10, 20, 30, -3, -1}, 3), (std::vector<std::int32_t>{10, -3, -1}));
  // The last argument limits the number of responses, so reading stops after two although all five
  // columns are set.
  EXPECT_EQ(LireReponseBinaire("11111", {10, 20, 30, -3, -1}, 2), (std::vector<std::int32_t>{10, 20}));
  EXPECT_EQ(LireReponseNumerique("----", 4, o).nombre, kNonReponseNumerique);
  EXPECT_EQ(LireReponseNumerique("    ", 4, o).genre, ValeurLue::Genre::Nul);
  EXPECT_EQ(LireReponseNumerique("12,5", 4, o).nombre, 12.5);
  EXPECT_EQ(LireReponseNumerique("ab", 4, o).genre, ValeurLue::Genre::Rien);
  // Only two characters remain from column 5, so a short line gives a short field; one that ends
  // earlier gives an empty field.
  EXPECT_EQ(LireChamp("abcdef", 5, 4), "ef");
  EXPECT_EQ(LireChamp("abc", 5, 4), "");
}

TEST(Fixe, AskingToGoOnFollowsTheUsersAnswers) {
  zuzevitest::CModule module;
  bool continuer = true;
  nuvtest::Prompter().AnswerMessage(IDNO);
  EXPECT_FALSE(DemanderPoursuite(continuer, "Q1", "123", 2));
  EXPECT_NE(nuvtest::Prompter().History().back().text.find("Q1"), std::string::npos);
  nuvtest::Prompter().AnswerMessage(IDYES);
  // After Yes to going on, a second question asks whether to keep asking. No clears `continuer`,
  // and later calls return true without a message.
  nuvtest::Prompter().AnswerMessage(IDNO);
  EXPECT_TRUE(DemanderPoursuite(continuer, "Q1", "123", 2));
  EXPECT_FALSE(continuer);
  const std::size_t vus = nuvtest::Prompter().History().size();
  EXPECT_TRUE(DemanderPoursuite(continuer, "Q2", "x", 1));  // never asked again
  EXPECT_EQ(nuvtest::Prompter().History().size(), vus);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
