/*
 * Checks a question's ordered responses, its captions by language, its copying, and its conversion
 * to and from the questionnaire's own question class. Responses are held as plain pointers and
 * owned outside the question, so the tests keep an owning vector next to it, while captions are
 * handed over to the question or response. Two classes share the name CQuestion: with leading
 * colons it is the questionnaire's, without them the one of this namespace.
 */
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"

namespace nuvra_wave {
namespace {

using fixture::kEnglish;
using fixture::kFrench;

// Gives the responses identifiers from 1 upwards, so owned[i] has ModalityID i + 1. The caller
// must keep the returned vector for as long as it uses the question, which holds only pointers
// into it. The orders passed in may be changed by AddModality when they collide.
std::vector<std::unique_ptr<CModality>> Responses(CQuestion& question,
                                                  std::vector<std::int32_t> orders) {
  std::vector<std::unique_ptr<CModality>> owned;
  std::int32_t id = 1;
  for (std::int32_t order : orders) {
    auto m = std::make_unique<CModality>();
    m->ModalityID = id++;
    m->ModalityOrder = order;
    question.AddModality(m.get());
    owned.push_back(std::move(m));
  }
  return owned;
}

// Reads the orders in list position, so a comparison checks both the sequence and the numbering.
std::vector<std::int32_t> Orders(const CQuestion& question) {
  std::vector<std::int32_t> out;
  for (const CModality* m : question.Modalities) out.push_back(m->ModalityOrder);
  return out;
}

TEST(Question, AddModalityTakesThePlaceOfItsOrderOrAppends) {
  // In the first case, order 1 is taken: the new response gets position 1 and the old 1 and 2
  // become 2 and 3. An order not in use, such as 7, is appended as it is and leaves a gap.
  // maxOrder follows the orders handed in, not the shifted ones, so it stays 2 in the first case
  // although the last response ends at 3.
  struct Case {
    std::vector<std::int32_t> existing;
    std::int32_t order;
    int position;
    std::vector<std::int32_t> after;
    std::int32_t maxOrder;
  } cases[] = {
      {{0, 1, 2}, 1, 1, {0, 1, 2, 3}, 2},
      {{0, 1, 2}, 7, 3, {0, 1, 2, 7}, 7},
      {{}, 4, 0, {4}, 4},
      {{0, 1}, 0, 0, {0, 1, 2}, 1},
  };
  for (const auto& c : cases) {
    CQuestion question;
    auto owned = Responses(question, c.existing);
    CModality added;
    // Outside the identifiers Responses hands out, so the added response cannot be confused with
    // an existing one.
    added.ModalityID = 99;
    added.ModalityOrder = c.order;
    EXPECT_EQ(question.AddModality(&added), c.position);
    EXPECT_EQ(question.Modalities[c.position], &added);
    EXPECT_EQ(Orders(question), c.after);
    EXPECT_EQ(question.MaxModalityOrder, c.maxOrder);
  }
}

TEST(Question, FindsRemovesAndSortsResponses) {
  CQuestion question;
  auto owned = Responses(question, {0, 1, 2});
  owned[2]->ModalityOrder = 1;  // two responses now share order 1
  // With a shared order, the first in the list wins.
  EXPECT_EQ(question.FindModalityByOrder(1), owned[1].get());
  EXPECT_EQ(question.FindModalityByOrder(5), nullptr);

  auto caption = std::make_unique<CModalityCaption>();
  caption->LanguageID = kFrench;
  caption->ShortCaption = "Oui";
  owned[0]->AddCaption(std::move(caption));
  // The search ignores letter case: the stored text is "Oui".
  EXPECT_EQ(question.FindModalityByCaption("OUI", kFrench), owned[0].get());
  EXPECT_EQ(question.FindModalityByCaption("", kEnglish), owned[0].get());  // no caption = ""
  EXPECT_EQ(question.FindModalityByCaption("Non", kFrench), nullptr);

  // Orders are now 9, 1, 1. Sorting moves this response to the end and then numbers the list anew
  // from 0, so its 9 becomes 2 and the shared order disappears.
  owned[0]->ModalityOrder = 9;
  question.SortModalitiesByOrder();
  EXPECT_EQ(question.Modalities.back(), owned[0].get());
  EXPECT_EQ(Orders(question), (std::vector<std::int32_t>{0, 1, 2}));

  // The argument is the ModalityID, not the order or position: 2 belongs to owned[1].
  EXPECT_EQ(question.RemoveModality(2), owned[1].get());
  EXPECT_EQ(question.RemoveModality(2), nullptr);
  // Pushed straight into the list to get the same response in twice, which leaves two entries for
  // DetachModality to take out.
  question.Modalities.push_back(owned[2].get());
  question.DetachModality(3);  // every entry with that identifier
  EXPECT_EQ(question.Modalities, (std::vector<CModality*>{owned[0].get()}));
}

TEST(Question, OneCaptionPerLanguage) {
  CQuestion question;
  question.QuestionID = 8;
  auto first = std::make_unique<CQuestionCaption>();
  first->LanguageID = kFrench;
  first->LongCaption = "Âge ?";
  EXPECT_EQ(question.AddCaption(std::move(first)), 0);
  auto second = std::make_unique<CQuestionCaption>();
  second->LanguageID = kFrench;
  second->LongCaption = "autre";
  // A second caption in the same language is refused with -1 and the first text stays; it does not
  // overwrite.
  EXPECT_EQ(question.AddCaption(std::move(second)), -1);
  EXPECT_EQ(question.GetCaptionCount(), 1);
  EXPECT_EQ(question.GetLongCaption(kFrench), "Âge ?");
  EXPECT_EQ(question.GetLongCaption(kEnglish), "");

  // Setting a text in a language without a caption creates the caption, with the other text empty
  // and the question's identifier filled in. Setting the long text later reuses it and leaves the
  // short one alone.
  question.SetShortCaption(kEnglish, "Age");
  CQuestionCaption* english = question.FindCaption(kEnglish);
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(english->LongCaption, "");
  EXPECT_EQ(english->QuestionID, 8);
  question.SetLongCaption(kEnglish, "How old are you?");
  EXPECT_EQ(question.GetShortCaption(kEnglish), "Age");
  EXPECT_EQ(question.GetCaptionCount(), 2);

  EXPECT_NE(question.RemoveCaption(kFrench), nullptr);
  EXPECT_EQ(question.RemoveCaption(kFrench), nullptr);
  // The caption removed stood before this one, so a language index left as it was would now point
  // to the wrong place. The caption object itself does not move.
  EXPECT_EQ(question.FindCaption(kEnglish), english);  // index rebuilt

  CModality modality;
  auto a = std::make_unique<CModalityCaption>();
  a->LanguageID = kEnglish;
  a->ShortCaption = "Yes";
  // Responses follow the same rule of one caption per language.
  EXPECT_EQ(modality.AddCaption(std::move(a)), 0);
  auto b = std::make_unique<CModalityCaption>();
  b->LanguageID = kEnglish;
  EXPECT_EQ(modality.AddCaption(std::move(b)), -1);
  EXPECT_EQ(modality.GetShortCaption(kEnglish), "Yes");
  EXPECT_EQ(modality.GetShortCaption(kFrench), "");
  modality.ClearCaptions();
  EXPECT_EQ(modality.FindCaption(kEnglish), nullptr);
}

TEST(Question, CopyHasCaptionsAndWorkingDataButNoResponses) {
  CQuestion question;
  question.QuestionID = 4;
  question.IsDevelopLevels = 5;
  question.SetLongCaption(kFrench, "Marque");
  question.ReconcileData.Texts = {"x"};
  question.ReconcileData.IDsByText["x"] = 3;
  // The source needs responses of its own, or the empty list in the copy would prove nothing.
  auto owned = Responses(question, {0, 1});
  CQuestion copy(question);
  EXPECT_EQ(copy.GetLongCaption(kFrench), "Marque");
  // Captions are duplicated, not shared, so changing or removing one in the copy leaves the source
  // alone.
  EXPECT_NE(copy.FindCaption(kFrench), question.FindCaption(kFrench));
  EXPECT_EQ(copy.ReconcileData.IDsByText.at("x"), 3);
  EXPECT_TRUE(copy.Modalities.empty());
  EXPECT_EQ(copy.MaxModalityOrder, 0);
  // This value is not carried over: the source has 5, the copy starts at 1.
  EXPECT_EQ(copy.IsDevelopLevels, 1);
  copy.ReconcileData.Clear();
  EXPECT_TRUE(copy.ReconcileData.Texts.empty());
}

TEST(Question, LanguageNamesComeFromTheLocaleIdentifier) {
  struct Case {
    std::int32_t id;
    const char* name;
    const char* abbreviation;
  } cases[] = {{1036, "French (France)", "FRA"},
               {2057, "English (United Kingdom)", "ENG"},
               {1031, "German (Germany)", "DEU"},
               {12345, "", ""}};
  // An identifier that is not known is kept as given, with both names left empty instead of an
  // error.
  for (const auto& c : cases) {
    CLanguage language(c.id);
    EXPECT_EQ(language.LanguageID, c.id);
    EXPECT_EQ(language.IsDefault, 0);
    EXPECT_EQ(language.LanguageName, c.name);
    EXPECT_EQ(language.Abbreviation, c.abbreviation);
  }
}

// ---- Conversions with the questionnaire model ----

TEST(QuestionConversion, FillsFromAQuestionnaireQuestion) {
  ::CQuestion source(nuv::kElementQuestion, nuv::kTypeClosed, "Q7");
  source.SetCodeQuestion(70);
  source.SetLevel(2);
  source.m_multiple = true;
  source.m_maxResponses = 3;
  source.m_levelLink = true;
  source.m_linkSource = 12;
  source.SetUserData("ud");
  source.SetLocalisedLongCaption(kFrench, "Quelle marque ?");
  source.SetLocalisedShortCaption(kFrench, "Marque");
  source.SetLocalisedLongCaption(kEnglish, "Which brand?");
  // Only the second response is exclusive, and its code, texts and entry code differ from the
  // first's, so mixing up the two would show.
  for (std::int32_t code : {1, 2}) {
    auto response = std::make_unique<CModalite>(code, "");
    response->SetLocalisedShortCaption(kFrench, "R" + std::to_string(code));
    response->SetEntryCode("E" + std::to_string(code));
    response->SetExclusive(code == 2);
    source.AddModalite(std::move(response));
  }

  CQuestion question;
  std::vector<std::unique_ptr<CModality>> created;
  // The new responses are owned by the vector passed in; the question only points to them, in the
  // same sequence. The vector must therefore outlive any use of question.Modalities.
  question.FillFromQuestionnaireQuestion(source, created);
  EXPECT_EQ(question.QuestionID, 70);
  EXPECT_EQ(question.Shortcut, "Q7");
  EXPECT_EQ(question.Indent, 2);
  EXPECT_EQ(question.ElementType, 1);
  EXPECT_EQ(question.QuestionType, 1);
  // The questionnaire's booleans arrive as the numbers 0 and 1.
  EXPECT_EQ(question.IsMultiple, 1);
  EXPECT_EQ(question.MaxResponseCount, 3);
  EXPECT_EQ(question.IsLevelLink, 1);
  EXPECT_EQ(question.LinkQuestionID, 12);
  EXPECT_EQ(question.UserData, "ud");
  EXPECT_EQ(question.DeletionWaveID, 0);
  EXPECT_EQ(question.GetLongCaption(kFrench), "Quelle marque ?");
  EXPECT_EQ(question.GetShortCaption(kFrench), "Marque");
  EXPECT_EQ(question.GetLongCaption(kEnglish), "Which brand?");
  ASSERT_EQ(created.size(), 2u);
  ASSERT_EQ(question.Modalities.size(), 2u);
  EXPECT_EQ(question.Modalities[1], created[1].get());
  EXPECT_EQ(created[1]->ModalityID, 2);
  EXPECT_EQ(created[1]->QuestionID, 70);
  // The identifier comes from the response's code, 2, but the order is its place counted from 0,
  // hence 1.
  EXPECT_EQ(created[1]->ModalityOrder, 1);
  EXPECT_EQ(created[1]->EntryCode, "E2");
  EXPECT_EQ(created[1]->IsExclusive, 1);
  EXPECT_EQ(created[1]->GetShortCaption(kFrench), "R2");
}

TEST(QuestionConversion, FillsAQuestionnaireQuestionLeavingDeletedResponsesOut) {
  auto campaign = fixture::MakeCampaign();
  CQuestion& age = *campaign->FindQuestion(3);
  campaign->FindModality(12)->IsDeleted = 1;

  ::CQuestion plain;
  // Null for the list is allowed: deleted responses are then just left out.
  EXPECT_EQ(age.FillQuestionnaireQuestion(plain, nullptr), 3);
  EXPECT_EQ(plain.GetNbreModalite(), 2);

  ::CQuestion target;
  std::vector<std::unique_ptr<CModality>> deleted;
  EXPECT_EQ(age.FillQuestionnaireQuestion(target, &deleted), 3);
  EXPECT_EQ(target.GetCodeQuestion(), 3);
  EXPECT_EQ(target.GetShortcut(), "AGE");
  EXPECT_EQ(target.GetLevel(), 2);
  EXPECT_EQ(target.m_closedMarker1, 1);
  EXPECT_EQ(target.GetLocalisedLongCaption(kEnglish), "AGE (en)");
  EXPECT_EQ(target.GetLocalisedShortCaption(kEnglish), "");
  ASSERT_EQ(target.GetNbreModalite(), 2);
  // Response 13 moves up to index 1, since the deleted 12 leaves no gap in the target.
  EXPECT_EQ(target.GetModalite(1).GetCode(), 13);
  EXPECT_EQ(target.GetModalite(1).GetLocalisedShortCaption(kEnglish), "Refused");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0]->ModalityID, 12);
  // The list receives a copy it owns, so freeing it does not touch the campaign's response.
  EXPECT_NE(deleted[0].get(), campaign->FindModality(12));
}

}  // namespace
}  // namespace nuvra_wave
