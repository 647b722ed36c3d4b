// Creating question and response matchings on a campaign built and
// reconciled by commands, alone and inside the page's composites, with the
// repair of the volumes that inherit the new matching.
#include <gtest/gtest.h>

#include "campaign/commands/MetaCmd.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/MatchCreationCommands.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "nuvcmn/Modalite.h"

namespace {

// The source is read on first use, and the result points into the questionnaire held by the
// volume, so it must not be used once the volume drops that source. A missing question gives null.
// A failed EXPECT does not stop the test, which is why callers assert on the pointer before using
// it.
const CQuestion* MatchSourceQuestion(nuvra_wave::CVolume& v, std::int32_t id) {
  EXPECT_TRUE(tide::ReadVolumeSourceIfEmpty(v, 1, 1033));
  const CQuestion* q = nullptr;
  return v.SourceQuestionnaire && v.SourceQuestionnaire->FindQuestionById(id, q) ? q : nullptr;
}

// The same contract as for questions: the result belongs to the question passed in, and it is null
// when there is no such response.
const CModalite* MatchSourceResponse(const CQuestion& q, std::int32_t id) {
  const CModalite* r = nullptr;
  return q.FindModaliteById(id, r) ? r : nullptr;
}

}  // namespace

TEST(MatchCreationCommands, AQuestionMatchingMakesTheResponsesTheSourceHasLeft) {
  // With false, volume 2 stands alone; the test of inheritors passes true to get a second volume
  // that inherits from the first.
  rtest::SCommandCampaign s(false);
  const CQuestion* income = MatchSourceQuestion(*s.v2, 13);
  ASSERT_NE(income, nullptr);
  // The question is created by a command of its own, so it forms a separate group in the history.
  // The single undo further down therefore takes back the matching and its responses but leaves
  // the question.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdNewQuestion>(&s.c, s.v2, income)));
  nuvra_wave::CQuestion* q = s.c.FindQuestionByShortcut("INCOME");
  ASSERT_NE(q, nullptr);
  // Cuts the text between the headings of wave 1 and wave 2 out of the dump, which relies on the
  // dump listing the waves in that order. Comparing this part shows whether the command touched
  // the first volume.
  auto firstWave = [&] {
    const std::string dump = rtest::Dump(s.c);
    const std::size_t from = dump.find("wave 1");
    return dump.substr(from, dump.find("wave 2") - from);
  };
  const std::string v1Matchings = firstWave();
  auto command = std::make_unique<tide::CCmdCreateQuesMatching>(rtest::Context(s.c), s.v2, q, income);
  // The history takes ownership of the command, so a plain pointer is kept for the checks. It
  // stays valid as long as the history keeps the command.
  tide::CCmdCreateQuesMatching* raw = command.get();
  EXPECT_EQ(command->GetDescription(), "create question matching");
  rtest::CommandRoundTrip(s, std::move(command));
  ASSERT_NE(raw->GetMatching(), nullptr);
  EXPECT_EQ(s.v2->FindQuestionMatching(q->QuestionID), raw->GetMatching());
  EXPECT_EQ(raw->GetMatching()->SourceID, "13");
  ASSERT_EQ(raw->GetCreatedResponses().size(), 2u);
  ASSERT_EQ(q->Modalities.size(), 2u);
  // The new responses must follow the source in order. For i = 0 the caption is INCOME-r1 and the
  // source identifier 130; for i = 1 they are INCOME-r2 and 131.
  for (std::size_t i = 0; i < 2; ++i) {
    nuvra_wave::CModality* r = raw->GetCreatedResponses()[i];
    EXPECT_EQ(q->Modalities[i], r);
    EXPECT_EQ(r->GetShortCaption(1033), "INCOME-r" + std::to_string(i + 1));
    const nuvra_wave::CModalityMatching* m = s.v2->FindModalityMatching(r->ModalityID);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ModalitySourceID, std::to_string(130 + i));
  }
  // The volume has no inheritor: nothing of the first volume moved.
  EXPECT_EQ(firstWave(), v1Matchings);
  // Undo takes the responses out of the campaign and the question; redo
  // gives the same objects with the same identifiers.
  const std::vector<nuvra_wave::CModality*> made = raw->GetCreatedResponses();
  // The identifier and the list are copied while the command is applied, so the checks after the
  // undo and the redo do not depend on what the command reports by then.
  const std::int32_t firstID = made[0]->ModalityID;
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_TRUE(q->Modalities.empty());
  EXPECT_EQ(s.c.FindModality(firstID), nullptr);
  ASSERT_TRUE(s.history.RedoLastCommandGroup());
  // Comparing the pointer as well as the number matters: later commands in the history may hold
  // the address of a response, and a redo that built new objects would leave them pointing at the
  // old ones.
  EXPECT_EQ(s.c.FindModality(firstID), made[0]);
  EXPECT_EQ(q->Modalities, made);
}

TEST(MatchCreationCommands, TheNewQuestionCompositeOfThePage) {
  rtest::SCommandCampaign s(false);
  const CQuestion* income = MatchSourceQuestion(*s.v2, 13);
  ASSERT_NE(income, nullptr);
  // Both a text dump and the set of objects are saved, because a campaign could read the same
  // after an undo and yet consist of different objects.
  const std::string before = rtest::Dump(s.c);
  const auto objects = rtest::CampaignObjects(s.c);
  auto meta = std::make_unique<tide::CMetaCmd>(tide::IDS_NEW_QUESTION_DESCRIPTION);
  auto newQuestion = std::make_unique<tide::CCmdNewQuestion>(&s.c, s.v2, income);
  tide::CCmdNewQuestion* made = newQuestion.get();
  meta->AddCommand(std::move(newQuestion));
  // The matching is built once the question exists, as the page does it.
  struct SLater : tide::CCmdVirtual {
    SLater(nuvra_wave::CCampaign* c, nuvra_wave::CVolume* v, tide::CCmdNewQuestion* n, const CQuestion* src)
        : CCmdVirtual(c), volume(v), newQuestion(n), source(src) {}
    // The inner command takes the question as a constructor argument, and GetQuestion has one to
    // give only after the first command has run. Building it here, during execution, is what lets
    // both commands sit in one composite that is put together beforehand.
    bool Execute(tide::CallBackInfoPtr& info) override {
      inner = std::make_unique<tide::CCmdCreateQuesMatching>(rtest::Context(*m_campaign), volume,
                                                             newQuestion->GetQuestion(), source);
      return inner->Execute(info);
    }
    // Undo, redo and the callback go to the command that Execute built, so Execute must have run
    // first. Redo does not build a new one, and so it works on the same matching and responses as
    // the first run.
    bool Undo(tide::CallBackInfoPtr& info) override { return inner->Undo(info); }
    bool Redo(tide::CallBackInfoPtr& info) override { return inner->Redo(info); }
    void CreateCallBackInfo(tide::CallBackInfoPtr& info) override { inner->CreateCallBackInfo(info); }
    nuvra_wave::CVolume* volume;
    // A plain pointer to the command that comes earlier in the same composite. The composite owns
    // both, so they live equally long.
    tide::CCmdNewQuestion* newQuestion;
    const CQuestion* source;
    std::unique_ptr<tide::CCmdCreateQuesMatching> inner;
  };
  // The order of the two commands is essential: the matching step reads the question that the
  // first one makes.
  meta->AddCommand(std::make_unique<SLater>(&s.c, s.v2, made, income));
  ASSERT_TRUE(rtest::Run(s.history, std::move(meta)));
  nuvra_wave::CQuestion* q = made->GetQuestion();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Modalities.size(), 2u);
  const std::string after = rtest::Dump(s.c);
  // A second round catches a redo that restores the right content but leaves the command in a
  // state from which the next undo fails. One undo call must cover both commands, since they ran
  // as one group.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), before);
    EXPECT_EQ(rtest::CampaignObjects(s.c), objects);
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), after);
  }
}

TEST(MatchCreationCommands, AQuestionWithoutResponsesGetsOnlyItsMatching) {
  rtest::SCommandCampaign s(false);
  const CQuestion* income = MatchSourceQuestion(*s.v2, 13);
  ASSERT_NE(income, nullptr);
  // A chapter serves here as a question with no responses. The source question is the same INCOME
  // that yields two responses in the first test, so the difference comes from the campaign side.
  auto chapter = std::make_unique<tide::CCmdCreateChapter>(&s.c, s.v2, "part two", -1);
  tide::CCmdCreateChapter* raw = chapter.get();
  ASSERT_TRUE(rtest::Run(s.history, std::move(chapter)));
  nuvra_wave::CQuestion* q = raw->GetChapter();
  // The text is a marker in the working data of the question. Finding it unchanged shows that the
  // step which pairs and creates responses did not run.
  q->ReconcileData.Texts = {"left alone"};
  const std::size_t responses = s.c.Modalities.size();
  rtest::CommandRoundTrip(s, std::make_unique<tide::CCmdCreateQuesMatching>(rtest::Context(s.c), s.v2, q, income));
  EXPECT_NE(s.v2->FindQuestionMatching(q->QuestionID), nullptr);
  EXPECT_EQ(s.c.Modalities.size(), responses);
  EXPECT_EQ(q->ReconcileData.Texts, std::vector<std::string>{"left alone"});
}

TEST(MatchCreationCommands, TheNewResponseCompositeOfThePage) {
  rtest::SCommandCampaign s(false);
  const CQuestion* age = MatchSourceQuestion(*s.v2, 10);
  ASSERT_NE(age, nullptr);
  const CModalite* fourth = MatchSourceResponse(*age, 103);
  ASSERT_NE(fourth, nullptr);
  nuvra_wave::CQuestion* q = s.c.FindQuestionByShortcut("AGE");
  auto newResponse = std::make_unique<tide::CCmdNewModality>(&s.c, s.v2, q, fourth, -1);
  tide::CCmdNewModality* made = newResponse.get();
  // The response has to exist before its matching can be built, because the next command takes the
  // pointer from GetResponse.
  ASSERT_TRUE(rtest::Run(s.history, std::move(newResponse)));
  auto command = std::make_unique<tide::CCmdCreateModMatching>(rtest::Context(s.c), s.v2, made->GetResponse(), fourth);
  tide::CCmdCreateModMatching* raw = command.get();
  EXPECT_EQ(command->GetDescription(), "create response matching");
  rtest::CommandRoundTrip(s, std::move(command));
  ASSERT_NE(raw->GetMatching(), nullptr);
  EXPECT_EQ(raw->GetMatching()->ModalitySourceID, "103");
  EXPECT_EQ(raw->GetMatching()->EndVolumeID, tide::kOpenEnd);
  // This lookup asks what is in force at a given volume, and it must find the very object that the
  // command reports.
  EXPECT_EQ(s.v2->FindModalityMatchingAt(made->GetResponse()->ModalityID, s.v2->VolumeID), raw->GetMatching());
}

TEST(MatchCreationCommands, AResponseMatchingMissingItsQuestionFails) {
  rtest::SCommandCampaign s(false);
  const CQuestion* age = MatchSourceQuestion(*s.v2, 10);
  // This response is never added to the campaign, and it names a question 4242 that the campaign
  // does not have. The command needs that question, so it must report failure and leave the dump
  // as it was.
  nuvra_wave::CModality stray;
  stray.ModalityID = 999;
  stray.QuestionID = 4242;
  const std::string before = rtest::Dump(s.c);
  EXPECT_FALSE(rtest::Run(s.history, std::make_unique<tide::CCmdCreateModMatching>(
                                         rtest::Context(s.c), s.v2, &stray, &age->GetModalite(0))));
  EXPECT_EQ(rtest::Dump(s.c), before);
}

// The inheriting volume holds its own matching of the response: the same
// source folds into the new matching, another source ends it at the volume.
TEST(MatchCreationCommands, TheInheritorsOwnMatchingOfTheResponse) {
  // Volume 1 gets a new matching with source response 100. An inheritor's own matching with source
  // 100 says the same and is removed, and the new one stays open and covers it. An own matching
  // with 101 contradicts it, so it stays and the new one ends at volume 1.
  struct SCase {
    const char* name;
    const char* ownSource;
    bool ownStays;
    bool endsAtFirst;  // else the new matching takes the own one's end
    int inheritors;    // volumes of later waves holding their own matching
  } cases[] = {
      {"same source", "100", false, false, 1},
      {"other source", "101", true, true, 1},
      {"two inheritors, other sources", "101", true, true, 2},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case starts from a fresh campaign, so the removals and ends of one cannot influence the
    // next.
    rtest::SCommandCampaign s(true);
    std::vector<nuvra_wave::CVolume*> inheritors = {s.v2};
    if (k.inheritors == 2) {
      nuvra_wave::CWave* third = s.NewWave("three");
      // The third volume reads the same source as volume 2 and has volume 1 as its root, so it
      // inherits from volume 1 directly.
      inheritors.push_back(s.NewVolume(third, s.v2->MetaData.SourceString, s.v1->VolumeID));
    }
    nuvra_wave::CQuestion* age = s.c.FindQuestionByShortcut("AGE");
    nuvra_wave::CModality* first = age->Modalities[0];
    // The first volume's matching of the response is gone; each inheritor
    // holds one of its own.
    s.v1->RemoveModalityMatchings({s.v1->FindModalityMatching(first->ModalityID)});
    for (nuvra_wave::CVolume* i : inheritors) {
      // The matching is created for the inheriting volume and stored there, so it is the volume's
      // own and not one seen through volume 1.
      auto own = tide::NewModalityMatching(first->ModalityID, k.ownSource, *i, *age);
      i->AddModalityMatching(std::move(own));
    }
    const CQuestion* sourceAge = MatchSourceQuestion(*s.v1, 10);
    ASSERT_NE(sourceAge, nullptr);
    auto command = std::make_unique<tide::CCmdCreateModMatching>(rtest::Context(s.c), s.v1, first,
                                                                 MatchSourceResponse(*sourceAge, 100));
    tide::CCmdCreateModMatching* raw = command.get();
    rtest::CommandRoundTrip(s, std::move(command));
    nuvra_wave::CModalityMatching* made = raw->GetMatching();
    ASSERT_NE(made, nullptr);
    // This lookup covers a volume's own matchings. In the case of the same source it gives null,
    // although the response is still matched there through volume 1.
    for (nuvra_wave::CVolume* i : inheritors) EXPECT_EQ(i->FindModalityMatching(first->ModalityID) != nullptr, k.ownStays);
    EXPECT_EQ(made->EndVolumeID, k.endsAtFirst ? s.v1->VolumeID : tide::kOpenEnd);
    // Undo gives each inheritor its matching back and the new one is gone.
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    // Undo must restore the inheritors as well as remove the new matching; otherwise folding the
    // own matching away would lose it for good.
    for (nuvra_wave::CVolume* i : inheritors) EXPECT_NE(i->FindModalityMatching(first->ModalityID), nullptr);
    EXPECT_EQ(s.v1->FindModalityMatching(first->ModalityID), nullptr);
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    // The redo has to work out or restore the same end as the first run: volume 1 where the
    // sources differ, open where they agree.
    EXPECT_EQ(made->EndVolumeID, k.endsAtFirst ? s.v1->VolumeID : tide::kOpenEnd);
  }
}
