// Source-item captions, and the default language's empty captions filled
// by the prepare-default-language command through the history.
#include <gtest/gtest.h>

#include "campaign/commands/CommandHistory.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

// Checks which language a caption is taken from, first for items of a source questionnaire, then
// when a campaign's empty default-language captions are filled. The source test gives the campaign
// and the source different current languages so that each choice yields a different text. The fill
// test builds questions and responses with chosen gaps, flattens the campaign to one string, and
// compares that string across execute, undo and redo. It ends by running the fill without a
// record, which must give the same result as the command.
TEST(SourceItemCaptions, LocalisedOrInTheSourcesOwnLanguage) {
  CQuestionnaire source;
  source.AddLanguage(std::make_unique<CLanguage>(1033u));
  source.AddLanguage(std::make_unique<CLanguage>(1036u));
  // The source stays on 1033 while the campaign below uses 1036, so a lookup in the wrong language
  // shows at once.
  source.SetCurrentLanguage(1033);
  auto made = std::make_unique<::CQuestion>(1, 1, "Q1");
  made->SetLocalisedLongCaption(1033, "Brand used");
  made->SetLocalisedShortCaption(1033, "Brand");
  made->SetLocalisedLongCaption(1036, "Marque utilisee");
  auto response = std::make_unique<CModalite>();
  response->SetLocalisedShortCaption(1033, "Yes");
  response->SetLocalisedShortCaption(1036, "Oui");
  made->AddModalite(std::move(response));
  ::CQuestion& question = *made;
  // The reference taken above stays valid, because moving the pointer hands over ownership without
  // moving the question itself.
  source.AddQuestion(std::move(made));

  nuvra_wave::CCampaign campaign;
  campaign.CurrentLanguageID = 1036;
  struct Case {
    int sourceItems;
    const char *longCaption, *shortCaption;
  } cases[] = {{0, "Marque utilisee", ""}, {1, "Brand used", "Brand"}, {2, "", ""}};
  // With 0 the campaign's 1036 is used, and the missing short caption stays empty instead of
  // falling back to the English Brand. With 1 the source's own 1033 is used. With 2 both captions
  // are empty.
  for (const Case& c : cases) {
    EXPECT_EQ(tide::GetSourceQuestionDisplayLongCaption(campaign, c.sourceItems, question),
              c.longCaption)
        << c.sourceItems;
    EXPECT_EQ(tide::GetSourceQuestionDisplayShortCaption(campaign, c.sourceItems, question),
              c.shortCaption)
        << c.sourceItems;
  }
  EXPECT_EQ(tide::GetSourceResponseShortCaption(question.GetModalite(0)), "Yes");
  // The response caption follows the questionnaire's current language, so switching that alone
  // changes Yes to Oui.
  source.SetCurrentLanguage(1036);
  EXPECT_EQ(tide::GetSourceResponseShortCaption(question.GetModalite(0)), "Oui");
  // A response outside any questionnaire has no current language to follow, so the text under
  // language 0 is used even though a 1033 text exists.
  CModalite detached;
  detached.SetLocalisedShortCaption(0, "zero");
  detached.SetLocalisedShortCaption(1033, "Yes");
  EXPECT_EQ(tide::GetSourceResponseShortCaption(detached), "zero");

  ::CQuestion multiple(1, 1, "M");
  multiple.m_multiple = true;
  EXPECT_EQ(tide::GetSourceQuestionImage(multiple), 5);
  EXPECT_EQ(tide::GetSourceQuestionImage(::CQuestion(2, 4, "L")), 11);
  EXPECT_EQ(tide::GetSourceQuestionImage(::CQuestion(0, 0, "C")), 1);
}

namespace {

nuvra_wave::CQuestion& PdlQuestion(nuvra_wave::CCampaign& campaign, std::int32_t id) {
  auto question = tide::NewCampaignQuestion(campaign, nullptr, "Q" + std::to_string(id), -1);
  // The identifier is set before the question is handed over, so the campaign receives it with the
  // number the test refers to.
  question->QuestionID = id;
  nuvra_wave::CQuestion& added = *question;
  campaign.AddQuestion(std::move(question));
  return added;
}

void PdlCaption(nuvra_wave::CQuestion& question, std::int32_t language, const std::string& shortText,
                const std::string& longText) {
  question.AddCaption(tide::NewQuestionCaption(question.QuestionID, language, shortText, longText));
}

nuvra_wave::CModality& PdlResponse(nuvra_wave::CCampaign& campaign, nuvra_wave::CQuestion& question,
                                   std::int32_t id) {
  auto response = std::make_unique<nuvra_wave::CModality>();
  response->ModalityID = id;
  response->QuestionID = question.QuestionID;
  // Places the response after the question's current highest order, so callers need not number
  // their responses.
  response->ModalityOrder = question.MaxModalityOrder + 1;
  nuvra_wave::CModality& added = *response;
  // The question must get its pointer before the next line, since the move leaves this owner
  // empty.
  question.AddModality(response.get());
  campaign.AddModality(std::move(response));
  return added;
}

// Records are written in their stored order with language and texts, for example Q1[1033:Brand
// used|Brand]. Equal strings therefore mean the same records in the same sequence, and a leftover
// empty record would show as a difference.
std::string PdlText(const nuvra_wave::CCampaign& campaign) {
  std::string text;
  for (const auto& q : campaign.Questions) {
    text += "Q" + std::to_string(q->QuestionID);
    for (const auto& c : q->Captions)
      text += "[" + std::to_string(c->LanguageID) + ":" + c->LongCaption + "|" + c->ShortCaption + "]";
  }
  for (const auto& r : campaign.Modalities) {
    text += " R" + std::to_string(r->ModalityID);
    for (const auto& c : r->Captions) text += "[" + std::to_string(c->LanguageID) + ":" + c->ShortCaption + "]";
  }
  return text;
}

}  // namespace

TEST(PrepDefLang, FillsFromTheSamePrimaryLanguageThenAnyAndUndoes) {
  tidecore::CTideProfile profile;
  nuvra_wave::CCampaign campaign;
  // Windows language identifiers share a primary language when their low ten bits agree. 1036,
  // 3084 and 2060 all give 12, while 1033 gives 9 and 1031 gives 7, so only the first three count
  // as French here.
  campaign.DefaultLanguageID = 1036;
  // 1: French (Canada) beats English although English comes first; the
  //    short caption is only in English.
  nuvra_wave::CQuestion& q1 = PdlQuestion(campaign, 1);
  PdlCaption(q1, 1033, "Brand", "Brand used");
  PdlCaption(q1, 3084, "", "Marque (Qc)");
  // 2: a default-language record with an empty long caption is updated,
  //    not duplicated, and its empty text saved.
  nuvra_wave::CQuestion& q2 = PdlQuestion(campaign, 2);
  PdlCaption(q2, 1036, "Court", "");
  PdlCaption(q2, 1031, "Kurz", "Lang");
  // 3: nothing to take from.
  nuvra_wave::CQuestion& q3 = PdlQuestion(campaign, 3);
  PdlCaption(q3, 1033, "", "");
  nuvra_wave::CModality& r1 = PdlResponse(campaign, q1, 10);
  r1.AddCaption(tide::NewModalityCaption(1, 10, 1033, "Yes"));
  r1.AddCaption(tide::NewModalityCaption(1, 10, 2060, "Oui (Be)"));
  nuvra_wave::CModality& r2 = PdlResponse(campaign, q1, 11);
  r2.AddCaption(tide::NewModalityCaption(1, 11, 1036, ""));
  r2.AddCaption(tide::NewModalityCaption(1, 11, 1033, "No"));
  const std::string before = PdlText(campaign);

  tide::SWaveAppHooks hooks;
  tide::InstallRuleCommands(hooks);
  // The hook must be filled by the install call before it can be used to make the command.
  ASSERT_TRUE(hooks.makePrepDefLangCommand);
  std::unique_ptr<tide::CCmdVirtual> command = hooks.makePrepDefLangCommand(campaign);
  // This pointer is taken before the history takes over the command, and the record is read
  // through it after execution.
  auto* prep = dynamic_cast<tide::CCmdPrepDefLang*>(command.get());
  ASSERT_NE(prep, nullptr);
  EXPECT_EQ(prep->GetDescription(), "prepare default language");
  tide::CCommandHistory history;
  std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
  std::unique_ptr<tide::SPreCommandCallbacks> pre;
  std::unique_ptr<tide::SViewSelection> view;
  ASSERT_TRUE(history.ExecuteAndRecordCommand(command, delegates, pre, view));

  EXPECT_EQ(q1.GetLongCaption(1036), "Marque (Qc)");
  // The French (Canada) record has an empty short caption, so it is passed over and the English
  // one is used. The two texts of one question can thus come from different languages.
  EXPECT_EQ(q1.GetShortCaption(1036), "Brand");
  EXPECT_EQ(q1.GetCaptionCount(), 3);  // one record for both texts
  // No other French record exists for this question, so the German text is the first available
  // one. The short caption already had a text and stays Court.
  EXPECT_EQ(q2.GetLongCaption(1036), "Lang");
  EXPECT_EQ(q2.GetShortCaption(1036), "Court");
  EXPECT_EQ(q2.GetCaptionCount(), 2);
  // With no text to take, no empty default-language record is added.
  EXPECT_EQ(q3.GetCaptionCount(), 1);
  // The 2060 record wins over the 1033 one stored before it, as both 2060 and 1036 are French.
  EXPECT_EQ(r1.GetShortCaption(1036), "Oui (Be)");
  EXPECT_EQ(r2.GetShortCaption(1036), "No");
  // The record separates captions that were created, which undo has to remove, from captions that
  // were only filled, whose earlier text is kept under the caption's pointer so that undo can
  // write it back.
  const tide::SPrepDefLangRecord& record = prep->Record();
  EXPECT_EQ(record.createdQuestionCaptions.size(), 1u);
  ASSERT_EQ(record.previousLongCaptions.size(), 1u);
  EXPECT_EQ(record.previousLongCaptions.begin()->second, "");
  EXPECT_EQ(record.previousLongCaptions.begin()->first, q2.FindCaption(1036));
  // The record made for q1's long caption took its short one too.
  EXPECT_EQ(record.previousShortCaptions.size(), 1u);
  // The first response needed a new caption; the second already had an empty one, so its old text
  // was saved instead.
  EXPECT_EQ(record.createdModalityCaptions.size(), 1u);
  EXPECT_EQ(record.previousModalityCaptions.size(), 1u);
  const std::string after = PdlText(campaign);

  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(PdlText(campaign), before);
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(PdlText(campaign), after);
  // The second undo shows that a redone command can be reversed again, and it brings back the gaps
  // that the direct fill below needs.
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(PdlText(campaign), before);
  history.Clear();  // the undone command frees its captions (ASan checks)

  // Without a record nothing is listed, the fill is the same.
  tide::PrepareDefaultLanguageCaptions(campaign, nullptr);
  EXPECT_EQ(PdlText(campaign), after);

  std::string text;
  // The only caption of this question has empty texts, and an empty text does not count as found
  // in either search.
  EXPECT_FALSE(tide::FindSamePrimaryLongCaption(q3, 1036, text));
  EXPECT_FALSE(tide::FindFirstShortCaption(q3, text));
  // This search takes the first stored text without preferring a related language, so it gives Yes
  // where the command chose Oui (Be).
  EXPECT_TRUE(tide::FindFirstModalityCaption(r1, text));
  EXPECT_EQ(text, "Yes");
}
