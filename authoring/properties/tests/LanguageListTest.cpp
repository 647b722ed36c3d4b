/*
 * Checks the rows that CLanguageList takes from a questionnaire, and FillMissingCaptions, which
 * edits the questionnaire itself. The tests share one questionnaire of three languages. The
 * default is read back as a string with one letter a row, so a single comparison shows both where
 * the default is and how many rows are left.
 */
#include "authoring/properties/LanguageList.h"

#include <gtest/gtest.h>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"

using namespace duvodi;

namespace {

constexpr std::uint32_t kFrenchId = 0x40C, kEnglishId = 0x409, kGerman = 0x407;

// French is added with true and comes up as the default row, while the current language is
// English, so a test can tell default and current apart.
CQuestionnaire ThreeLanguages() {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(kFrenchId, true));
  q.AddLanguage(std::make_unique<CLanguage>(kEnglishId));
  q.AddLanguage(std::make_unique<CLanguage>(kGerman));
  q.SetCurrentLanguage(kEnglishId);
  return q;
}

std::string Defaults(const CLanguageList& list) {
  std::string out;
  for (int row = 0; row < list.RowCount(); ++row) out += list.Row(row).IsDefault() ? "D" : "-";
  return out;
}

}  // namespace

TEST(LanguageList, ExactlyOneDefaultIsKept) {
  const CQuestionnaire q = ThreeLanguages();
  CLanguageList list(q);
  EXPECT_EQ(list.m_currentLanguage, kEnglishId);
  EXPECT_EQ(Defaults(list), "D--");
  list.SetDefault(2);
  EXPECT_EQ(Defaults(list), "--D");
  EXPECT_TRUE(list.IsModified());
  // Deleting the default moves it to the first remaining row.
  list.Delete(2);
  EXPECT_EQ(Defaults(list), "D-");
  list.Delete(0);
  // German went first, which moved the default to French at row 0. Deleting that row leaves
  // English alone, now at row 0.
  EXPECT_EQ(Defaults(list), "D");
  EXPECT_EQ(list.Row(0).GetId(), kEnglishId);
}

TEST(LanguageList, InsertingAListedLanguageChangesNothingAndOkNeedsARowAndASelection) {
  const CQuestionnaire q = ThreeLanguages();
  CLanguageList list(q);
  std::string message;
  EXPECT_FALSE(list.Insert(kGerman, message));
  EXPECT_EQ(message, "Cette langue est déjà présente");
  EXPECT_FALSE(list.IsModified());
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_TRUE(list.Insert(0x410, message));
  EXPECT_EQ(Defaults(list), "D---");
  EXPECT_FALSE(list.Validate(-1, message));
  EXPECT_EQ(message, "Sélectionnez une langue");
  // Row 3 is the language just inserted: it went to the end, and the default stayed on row 0.
  EXPECT_TRUE(list.Validate(3, message));
  while (list.RowCount()) list.Delete(0);
  // With no rows left, the missing language is reported, although a row number is passed.
  EXPECT_FALSE(list.Validate(0, message));
  EXPECT_EQ(message, "Vous devez spécifier au moins une langue");
}

TEST(LanguageList, MissingCaptionsTakeTheLastNonEmptyCaptionOfAnotherLanguage) {
  CQuestionnaire q = ThreeLanguages();
  // Captions are filled in for this language, so the cases below differ in what German lacks.
  q.m_referenceLanguage = kGerman;
  auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q1");
  question->SetLocalisedLongCaption(kFrenchId, "Âge");
  question->SetLocalisedLongCaption(kEnglishId, "Age");
  question->SetLocalisedShortCaption(kFrenchId, "age");
  question->SetLocalisedShortCaption(kGerman, "Alter");
  auto response = std::make_unique<CModalite>(1, "");
  response->SetLocalisedShortCaption(kFrenchId, "Oui");
  question->AddModalite(std::move(response));
  auto kept = std::make_unique<CModalite>(2, "");
  kept->SetLocalisedShortCaption(kGerman, "Nein");
  kept->SetLocalisedShortCaption(kFrenchId, "Non");
  question->AddModalite(std::move(kept));
  q.AddQuestion(std::move(question));
  FillMissingCaptions(q);
  const CQuestion& filled = q.GetQuestion(0);
  // The last of the list, which runs in language order (German, English, French).
  EXPECT_EQ(filled.GetLocalisedLongCaption(kGerman), "Âge");
  EXPECT_EQ(filled.GetLocalisedShortCaption(kGerman), "Alter");
  EXPECT_EQ(filled.GetModalite(0).GetLocalisedShortCaption(kGerman), "Oui");
  // The German caption that exists wins over the French "Non".
  EXPECT_EQ(filled.GetModalite(1).GetLocalisedShortCaption(kGerman), "Nein");
  EXPECT_EQ(filled.GetLocalisedLongCaption(kFrenchId), "Âge");
}
