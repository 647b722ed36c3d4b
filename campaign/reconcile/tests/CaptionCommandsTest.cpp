// Caption changes in one language and new campaign languages through the
// history: wrong codes refused, created records kept empty on undo, the
// default language given back.
#include <gtest/gtest.h>

#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"

namespace {

// One question (40) with one response (400), captioned in 1033 only, so that 1036 stands for a
// language without caption records. The history is declared after the campaign and is therefore
// destroyed first, which matters because its commands point into the campaign.
struct SCcCampaign {
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  nuvra_wave::CQuestion* q = nullptr;
  nuvra_wave::CModality* r = nullptr;
  SCcCampaign() {
    rtest::Context(c);
    rtest::AddCampaignLanguage(c, 1033, true);
    auto question = tide::NewCampaignQuestion(c, nullptr, "Q", -1);
    question->QuestionID = 40;
    question->SetShortCaption(1033, "short");
    question->SetLongCaption(1033, "long");
    q = question.get();
    c.AddQuestion(std::move(question));
    auto response = std::make_unique<nuvra_wave::CModality>();
    response->ModalityID = 400;
    response->QuestionID = 40;
    response->ModalityOrder = 0;
    tide::SetModalityShortCaption(*response, 1033, "yes");
    r = response.get();
    // The response is entered twice: the question lists it by raw pointer, and the campaign takes
    // ownership in the next line.
    q->AddModality(r);
    c.AddModality(std::move(response));
  }
};

}  // namespace

TEST(CaptionCommands, EachCaptionKindInEachLanguage) {
  struct SCase {
    const char* name;
    int kind;  // 0 short, 1 long, 2 response
    // The codes that go with the kinds are 24 for short, 25 for long and 9 for a response. Any
    // other pairing in the table has to be refused.
    int code;
    std::int32_t language;
    bool ok;
  } cases[] = {
      {"short, existing language", 0, 24, 1033, true},
      {"short, new language", 0, 24, 1036, true},
      {"long, existing language", 1, 25, 1033, true},
      {"long, new language", 1, 25, 1036, true},
      {"response, existing language", 2, 9, 1033, true},
      {"response, new language", 2, 9, 1036, true},
      {"short under the long code", 0, 25, 1033, false},
      {"long under the response code", 1, 9, 1033, false},
      {"response under the short code", 2, 24, 1033, false},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    SCcCampaign s;
    const tide::CCaptionValue value("new text", k.language);
    std::unique_ptr<tide::CCmdVirtual> command;
    if (k.kind == 0) command = std::make_unique<tide::CCmdChangeQuestionShortCaption>(&s.c, s.q, k.code, value);
    if (k.kind == 1) command = std::make_unique<tide::CCmdChangeQuestionLongCaption>(&s.c, s.q, k.code, value);
    if (k.kind == 2) command = std::make_unique<tide::CCmdChangeModalityShortCaption>(&s.c, s.r, k.code, value);
    // A wrong code is not refused at construction: the command is built and describes itself as
    // usual, and only running it fails.
    EXPECT_EQ(command->GetDescription(), k.kind == 2 ? "change response" : "change question");
    auto read = [&] {
      if (k.kind == 0) return s.q->GetShortCaption(k.language);
      if (k.kind == 1) return s.q->GetLongCaption(k.language);
      return s.r->GetShortCaption(k.language);
    };
    const std::string before = rtest::Dump(s.c);
    const std::string oldText = read();
    // Counted before the run, since a caption in 1036 adds a record that undo does not remove.
    const int records = k.kind == 2 ? s.r->GetCaptionCount() : s.q->GetCaptionCount();
    ASSERT_EQ(rtest::Run(s.history, std::move(command)), k.ok);
    if (!k.ok) {
      // A refused command must leave the campaign exactly as it was, not half changed.
      EXPECT_EQ(rtest::Dump(s.c), before);
      continue;
    }
    EXPECT_EQ(read(), "new text");
    const std::string after = rtest::Dump(s.c);
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(read(), oldText);
    // A record made by the run stays, empty; one that was there is as before.
    EXPECT_EQ(k.kind == 2 ? s.r->GetCaptionCount() : s.q->GetCaptionCount(),
              records + (k.language == 1036 ? 1 : 0));
    // In 1036 the record left behind may show in the dump, so the full comparison with the state
    // before is made for 1033 only.
    if (k.language == 1033) EXPECT_EQ(rtest::Dump(s.c), before);
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    // Redo starts from a campaign that already has the emptied record, yet must arrive at the same
    // state as the first run.
    EXPECT_EQ(rtest::Dump(s.c), after);
  }
}

TEST(CaptionCommands, UndoingANewDefaultLanguageGivesTheDefaultBack) {
  // Only a new default language moves DefaultLanguageID, but undo has to end at 1033 in both
  // cases.
  for (bool isDefault : {true, false}) {
    SCOPED_TRACE(isDefault ? "default" : "not default");
    SCcCampaign s;
    const std::string before = rtest::Dump(s.c);
    auto command = std::make_unique<tide::CCmdAddLanguage>(&s.c, 1036, isDefault, "French", "FRA");
    EXPECT_EQ(command->GetDescription(), "create new language");
    ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
    EXPECT_EQ(s.c.DefaultLanguageID, isDefault ? 1036 : 1033);
    ASSERT_NE(s.c.FindLanguage(1036), nullptr);
    // The address is kept to show that redo puts back the very same object. The language therefore
    // has to stay alive while it is undone and out of the campaign.
    const nuvra_wave::CLanguage* added = s.c.FindLanguage(1036);
    const std::string after = rtest::Dump(s.c);
    // The second round shows that taking the language out and putting it back can be repeated,
    // with nothing used up by the first undo or redo.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(s.history.UndoLastCommandGroup());
      EXPECT_EQ(s.c.DefaultLanguageID, 1033);
      EXPECT_EQ(s.c.FindLanguage(1036), nullptr);
      EXPECT_EQ(rtest::Dump(s.c), before);
      ASSERT_TRUE(s.history.RedoLastCommandGroup());
      EXPECT_EQ(s.c.FindLanguage(1036), added);
      EXPECT_EQ(rtest::Dump(s.c), after);
    }
  }
}

TEST(CaptionCommands, UndoRefusesALanguageThatIsNotItsOwn) {
  SCcCampaign s;
  // Executed and undone directly, without a history, so the language can be swapped in between.
  tide::CCmdAddLanguage command(&s.c, 1036, false, "French", "FRA");
  tide::CallBackInfoPtr info;
  ASSERT_TRUE(command.Execute(info));
  // The command's language replaced behind its back by another of the same identifier.
  auto own = s.c.RemoveLanguage(1036);
  // Both languages carry identifier 1036, so finding one by identifier is not enough: undo must
  // notice that it is a different object.
  s.c.AddLanguage(tide::NewCampaignLanguage(1036, false, "Other", "OTH"));
  // Undo fails and leaves the other language in place, as the checks below confirm.
  EXPECT_FALSE(command.Undo(info));
  ASSERT_NE(s.c.FindLanguage(1036), nullptr);
  EXPECT_EQ(s.c.FindLanguage(1036)->LanguageName, "Other");
}
