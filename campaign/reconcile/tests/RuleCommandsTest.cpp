// The maximise, freeze and upgrade commands, run as the application and the
// tree view run them: through the command history, with undo and redo.
#include <gtest/gtest.h>

#include <filesystem>

#include "campaign/commands/CommandHistory.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/database/tests/CampaignFixture.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignTypes.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"

namespace fs = std::filesystem;

namespace {

using nuvra_wave::kOpenEnd;

// The reference is taken before the pointer is moved and stays valid afterwards, because the
// campaign takes over the same object.
nuvra_wave::CWave& RuleWave(nuvra_wave::CCampaign& campaign, std::int32_t id) {
  auto wave = std::make_unique<nuvra_wave::CWave>();
  wave->WaveID = id;
  wave->WaveOrder = id;
  nuvra_wave::CWave& added = *wave;
  campaign.AddWave(std::move(wave));
  return added;
}

// A root volume whose source is already in memory.
nuvra_wave::CVolume& RuleVolume(nuvra_wave::CWave& wave, std::int32_t id, std::int32_t status) {
  // The volume takes its wave's number here, so the wave's own number must be set before, as
  // RuleWave does.
  auto volume = std::make_unique<nuvra_wave::CVolume>();
  volume->VolumeID = id;
  volume->InheritsFromVolumeID = id;
  volume->WaveID = wave.WaveID;
  volume->Name = "v" + std::to_string(id);
  volume->Status = status;
  volume->SourceQuestionnaire = std::make_unique<CQuestionnaire>();
  nuvra_wave::CVolume& added = *volume;
  wave.AddVolume(std::move(volume));
  return added;
}

// A question that appears in volume 1 and is never deleted, so the campaign needs a volume 1 for
// it to be placed in a wave. Decimals and the maximum response count keep their defaults until a
// caller sets them.
nuvra_wave::CQuestion& RuleQuestion(nuvra_wave::CCampaign& campaign, std::int32_t id,
                                    std::int32_t type) {
  auto question = std::make_unique<nuvra_wave::CQuestion>();
  question->QuestionID = id;
  question->Order = id;
  question->ElementType = 1;
  question->QuestionType = type;
  question->AppearanceVolumeID = 1;
  question->DeletionWaveID = kOpenEnd;
  nuvra_wave::CQuestion& added = *question;
  campaign.AddQuestion(std::move(question));
  return added;
}

// A response is held twice: the question gets a plain pointer and the campaign takes ownership.
// The question must therefore be served first, while the local pointer is still filled.
nuvra_wave::CModality& RuleResponse(nuvra_wave::CCampaign& campaign,
                                    nuvra_wave::CQuestion& question, std::int32_t id,
                                    std::int32_t appearanceVolume) {
  auto response = std::make_unique<nuvra_wave::CModality>();
  response->ModalityID = id;
  response->QuestionID = question.QuestionID;
  // Orders count from 1 and the size is read before the response is added, so the first response
  // gets 0 + 1 = 1.
  response->ModalityOrder = static_cast<std::int32_t>(question.Modalities.size()) + 1;
  response->AppearanceVolumeID = appearanceVolume;
  response->DeletionWaveID = kOpenEnd;
  nuvra_wave::CModality& added = *response;
  question.AddModality(response.get());
  campaign.AddModality(std::move(response));
  return added;
}

// Source question `sourceID` in the volume's source, matched to `questionID`.
::CQuestion& MatchToSource(nuvra_wave::CVolume& volume, std::int32_t questionID,
                           std::int32_t sourceID) {
  // The matching and the source question are tied by number only: the matching stores it as text,
  // "70" for source question 70, and the source question carries it as its code. The range runs
  // from the volume itself to the open end. The returned source question lets the caller set the
  // limit that the test is about.
  auto matching = std::make_unique<nuvra_wave::CQuestionMatching>();
  matching->QuestionID = questionID;
  matching->VolumeID = volume.VolumeID;
  matching->SourceID = std::to_string(sourceID);
  matching->StartVolumeID = volume.VolumeID;
  matching->EndVolumeID = kOpenEnd;
  volume.AddQuestionMatching(std::move(matching));
  auto source = std::make_unique<::CQuestion>();
  source->SetCodeQuestion(sourceID);
  ::CQuestion& added = *source;
  volume.SourceQuestionnaire->AddQuestion(std::move(source));
  return added;
}

// Numeric question 5 (3 decimals) matched to sources with 1 and 2 decimals
// in reconciled volumes; closed question 6 (maximum 4) to sources allowing
// 2 and 3 responses.
void FillMaximiseCampaign(nuvra_wave::CCampaign& campaign) {
  nuvra_wave::CWave& wave = RuleWave(campaign, 1);
  nuvra_wave::CVolume& a = RuleVolume(wave, 1, nuvra_wave::CVolume::kStatusReconciled);
  nuvra_wave::CVolume& b = RuleVolume(wave, 2, nuvra_wave::CVolume::kStatusReconciled);
  RuleQuestion(campaign, 5, 5).Decimals = 3;
  RuleQuestion(campaign, 6, 1).MaxResponseCount = 4;
  MatchToSource(a, 5, 70).m_length = 1;
  MatchToSource(b, 5, 80).m_length = 2;
  MatchToSource(a, 6, 71).m_maxResponses = 2;
  MatchToSource(b, 6, 81).m_maxResponses = 3;
}

// Ties the rule commands to an application as the running program does. The profile is declared
// first, so it exists before the application and outlives it. The hook captures this rig's
// address, so a rig must stay where it was built.
struct CRuleRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore app;
  CRuleRig() {
    tide::InstallRuleCommands(app.Hooks());
    app.Hooks().postCommandExecuted = [this] { app.SetModified(true, true); };
  }
  // The question must exist, as the result of the lookup is dereferenced at once. Looking it up on
  // each call shows the value the campaign holds now.
  nuvra_wave::CQuestion& Question(std::int32_t id) { return *app.GetCampaign()->FindQuestion(id); }
};

// Runs a command without delegates, callbacks or a view selection, so the result is the command's
// own success as the history reports it. The history is the caller's and can be asked for undo and
// redo afterwards.
bool RunInHistory(tide::CCommandHistory& history, std::unique_ptr<tide::CCmdVirtual> command) {
  std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
  std::unique_ptr<tide::SPreCommandCallbacks> pre;
  std::unique_ptr<tide::SViewSelection> view;
  return history.ExecuteAndRecordCommand(command, delegates, pre, view);
}

}  // namespace

TEST(RuleCommands, MaximiseDecimalsKeepsOrLowersAndUndoes) {
  CRuleRig rig;
  ASSERT_TRUE(rig.app.NewCampaign());
  FillMaximiseCampaign(*rig.app.GetCampaign());
  ASSERT_TRUE(rig.app.CanMaximise());

  // Answers are queued before the command asks. With Yes the existing 3 decimals stand against a
  // source maximum of 2, so the value stays 3 and the message counts no update.
  nuvtest::Prompter().AnswerMessage(IDYES, "Keep existing 'numeric decimals'");
  nuvtest::Prompter().AnswerMessage(IDOK, "0 question(s) updated.");
  rig.app.OnMaximiseNumericDecimals();
  EXPECT_EQ(rig.Question(5).Decimals, 3);

  // With No the source maximum alone decides: the larger of 1 and 2 is 2, so question 5 drops from
  // 3 to 2 and counts as one update.
  nuvtest::Prompter().AnswerMessage(IDNO, "Keep existing 'numeric decimals'");
  nuvtest::Prompter().AnswerMessage(IDOK, "1 question(s) updated.");
  rig.app.OnMaximiseNumericDecimals();
  EXPECT_EQ(rig.Question(5).Decimals, 2);
  EXPECT_EQ(rig.Question(6).Decimals, 0) << "only numeric questions";
  EXPECT_EQ(rig.app.GetUndoMenuText(), "Undo maximise numeric decimal counts");
  ASSERT_TRUE(rig.app.Undo());
  EXPECT_EQ(rig.Question(5).Decimals, 3);
  ASSERT_TRUE(rig.app.Redo());
  EXPECT_EQ(rig.Question(5).Decimals, 2);

  // Cancel runs nothing.
  nuvtest::Prompter().AnswerMessage(IDCANCEL, "Keep existing 'numeric decimals'");
  // No result message is queued for this run, and the empty queue afterwards shows that the
  // question itself was asked.
  rig.app.OnMaximiseNumericDecimals();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(RuleCommands, SourceMaximaSkipUnreconciledVolumesAndFailOnMissingItems) {
  nuvra_wave::CCampaign campaign;
  FillMaximiseCampaign(campaign);
  // This volume's 6 decimals would beat the 2 of volume b if its status were not looked at.
  nuvra_wave::CVolume& draft =
      RuleVolume(*campaign.Waves.front(), 3, nuvra_wave::CVolume::kStatusIncomplete);
  MatchToSource(draft, 5, 90).m_length = 6;
  tide::QuestionValues maxima;
  ASSERT_TRUE(tide::CollectSourceDecimals(campaign, maxima));
  // Only numeric question 5 has an entry; the matched closed question 6 gets none.
  ASSERT_EQ(maxima.size(), 1u);
  EXPECT_EQ(maxima.begin()->second, 2);

  // A matched source question gone from its questionnaire: nothing changes.
  nuvra_wave::CVolume& lost = RuleVolume(*campaign.Waves.front(), 4,
                                         nuvra_wave::CVolume::kStatusReconciled);
  MatchToSource(lost, 5, 95).m_length = 9;
  // The new questionnaire holds one question with another code, so it is not empty and yet the
  // search for source question 95 finds nothing.
  lost.SourceQuestionnaire = std::make_unique<CQuestionnaire>();
  lost.SourceQuestionnaire->AddQuestion(std::make_unique<::CQuestion>());
  tide::CCommandHistory history;
  // The failing command must leave no trace: the 3 decimals stay although other volumes could be
  // read, and the history gets nothing to undo.
  EXPECT_FALSE(RunInHistory(history, std::make_unique<tide::CCmdMaximiseNumericDecimals>(&campaign, false)));
  EXPECT_EQ(campaign.FindQuestion(5)->Decimals, 3);
  EXPECT_EQ(history.GetUndoCount(), 0);
  // A reconciled volume whose source cannot be read fails too.
  lost.SourceQuestionnaire = std::make_unique<CQuestionnaire>();
  // With an empty questionnaire the source has to come from this path, which does not exist.
  // Unlike the case above, the failure is in the reading and not in the search.
  lost.MetaData.SourceString = "/nowhere/at/all.qes";
  EXPECT_FALSE(RunInHistory(history, std::make_unique<tide::CCmdMaximiseResponseCnt>(&campaign, 1)));
  EXPECT_EQ(campaign.FindQuestion(6)->MaxResponseCount, 4);
}

TEST(RuleCommands, ResponseCountModes) {
  CRuleRig rig;
  ASSERT_TRUE(rig.app.NewCampaign());
  nuvra_wave::CCampaign& campaign = *rig.app.GetCampaign();
  FillMaximiseCampaign(campaign);
  // a, b from wave 1, c from wave 2 where b is deleted: 2 at most in one wave.
  nuvra_wave::CWave& summer = RuleWave(campaign, 2);
  // The one question keeps this source from being empty, since the volume names no file to read it
  // from.
  RuleVolume(summer, 10, nuvra_wave::CVolume::kStatusReconciled)
      .SourceQuestionnaire->AddQuestion(std::make_unique<::CQuestion>());
  nuvra_wave::CQuestion& q6 = rig.Question(6);
  RuleResponse(campaign, q6, 61, 1);
  nuvra_wave::CModality& b = RuleResponse(campaign, q6, 62, 2);
  RuleResponse(campaign, q6, 63, 10);
  // The flag and the wave go together. Wave 1 then shows responses 61 and 62, wave 2 shows 61 and
  // 63, so the count is 2 although the question holds three responses.
  b.IsDeleted = 1;
  b.DeletionWaveID = 2;

  tide::QuestionValues counts;
  ASSERT_TRUE(tide::CollectCampaignResponseCounts(campaign, counts));
  EXPECT_EQ(counts.at(&q6), 2);

  // Mode 0 takes the campaign's own count, 2. Mode 1 takes the source maximum, the larger of 2 and
  // 3. Mode 2 takes the source maximum only where it is higher: 4 stays 4 against 3, but 1 is
  // raised to 3.
  struct Case {
    int mode;
    std::int32_t before, after;
  } cases[] = {{0, 4, 2}, {1, 4, 3}, {2, 4, 4}, {2, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Set directly and not through the history, so undo must return to the value the command met
    // when it ran, whatever earlier cases left behind.
    q6.MaxResponseCount = c.before;
    const bool changes = c.before != c.after;
    nuvtest::Prompter().AnswerMessage(IDOK, changes ? "1 question(s)" : "0 question(s)");
    rig.app.OnMaximiseResponseCounts(c.mode);
    EXPECT_EQ(q6.MaxResponseCount, c.after);
    // A case without a change has nothing of its own to check by undo; undoing here could reach
    // back into an earlier case.
    if (!changes) continue;
    ASSERT_TRUE(rig.app.Undo());
    EXPECT_EQ(q6.MaxResponseCount, c.before);
    ASSERT_TRUE(rig.app.Redo());
    EXPECT_EQ(q6.MaxResponseCount, c.after);
  }
  tide::CCommandHistory history;
  // Modes run from 0 to 2; the command refuses 3.
  EXPECT_FALSE(RunInHistory(history, std::make_unique<tide::CCmdMaximiseResponseCnt>(&campaign, 3)));
  // A response whose appearance volume is in no wave.
  RuleResponse(campaign, q6, 64, 99);
  EXPECT_FALSE(RunInHistory(history, std::make_unique<tide::CCmdMaximiseResponseCnt>(&campaign, 0)));
}

TEST(RuleCommands, FreezingGivesPositionCodesAndUndoRestoresThemAll) {
  nuvra_wave::CCampaign campaign;
  nuvra_wave::CWave& wave = RuleWave(campaign, 1);
  RuleVolume(wave, 1, nuvra_wave::CVolume::kStatusReconciled);
  nuvra_wave::CQuestion& twelve = RuleQuestion(campaign, 5, 1);
  for (std::int32_t i = 0; i < 12; ++i) RuleResponse(campaign, twelve, 500 + i, 1);
  // A code given beforehand survives the freezing and still takes up its position: the response
  // after it gets 05, not 04.
  twelve.Modalities[3]->EntryCode = "X";
  nuvra_wave::CQuestion& nine = RuleQuestion(campaign, 6, 1);
  // Nine responses and a don't-know answer; the codes expected below have two digits, 01 to 09.
  nine.IsDontKnow = 1;
  for (std::int32_t i = 0; i < 9; ++i) RuleResponse(campaign, nine, 600 + i, 1);
  nuvra_wave::CQuestion& numeric = RuleQuestion(campaign, 7, 5);
  RuleResponse(campaign, numeric, 700, 1);
  nuvra_wave::CWave& empty = RuleWave(campaign, 2);

  tide::CCommandHistory history;
  // Freezing a wave without volumes succeeds, but the codes stay empty.
  ASSERT_TRUE(RunInHistory(history, std::make_unique<tide::CCmdWaveFreezeEntryCodes>(&campaign, &empty)));
  EXPECT_EQ(twelve.Modalities[0]->EntryCode, "") << "a wave without volumes changes nothing";

  ASSERT_TRUE(RunInHistory(history, std::make_unique<tide::CCmdWaveFreezeEntryCodes>(&campaign, &wave)));
  std::vector<std::string> codes;
  for (const nuvra_wave::CModality* m : twelve.Modalities) codes.push_back(m->EntryCode);
  EXPECT_EQ(codes, (std::vector<std::string>{"01", "02", "03", "X", "05", "06", "07", "08", "09",
                                             "10", "11", "12"}));
  EXPECT_EQ(nine.Modalities.front()->EntryCode, "01");
  EXPECT_EQ(nine.Modalities.back()->EntryCode, "09");
  EXPECT_EQ(numeric.Modalities.front()->EntryCode, "") << "closed questions only";

  // This edit bypasses the history. Undo restores the codes recorded when the command ran, so it
  // overwrites the edit with "X".
  twelve.Modalities[3]->EntryCode = "changed meanwhile";
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(twelve.Modalities[0]->EntryCode, "");
  EXPECT_EQ(twelve.Modalities[3]->EntryCode, "X") << "undo writes back unchanged codes too";
  // After redo the last of the twelve responses has its position code again, 12.
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(twelve.Modalities[11]->EntryCode, "12");
}

// The command gets no database, so running it fails. Undo and redo are also called directly, past
// the two checks that forbid them, and must then return false and change neither the version nor
// the callback information.
TEST(RuleCommands, TheUpgradeCannotBeUndone) {
  nuvra_wave::CCampaign campaign;
  tide::CCmdMoveToMostRecentVersion upgrade(&campaign, nullptr);
  EXPECT_FALSE(upgrade.CanUndo());
  EXPECT_FALSE(upgrade.CanRedo());
  tide::CallBackInfoPtr info;
  EXPECT_FALSE(upgrade.Execute(info)) << "no database";
  campaign.SetVersionNumber("5.3.0.0");
  EXPECT_FALSE(upgrade.Undo(info));
  EXPECT_FALSE(upgrade.Redo(info));
  EXPECT_EQ(campaign.VersionNumber, "5.3.0.0");
  EXPECT_EQ(info, nullptr);
}

TEST(RuleCommands, OpeningAnOlderFileOffersTheUpgrade) {
  // Each answer gets a new rig and a new file, so the refused upgrade cannot affect the accepted
  // one.
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    CRuleRig rig;
    const std::string path = rig.profile.Folder().File("old.vad");
    auto campaign = tidecore::MakeCampaignWithSources(path);
    // The old version is set before the file is created, so the file itself carries it when the
    // application opens it.
    campaign->SetVersionNumber("5.3.0.0");
    vadtest::CreateCampaignFile(path, *campaign);
    std::string before;
    ASSERT_TRUE(platform::files::ReadFile(path, before));
    nuvtest::Prompter().AnswerMessage(answer, "Do you want to upgrade");
    ASSERT_TRUE(rig.app.OpenCampaign(path));
    const bool upgraded = answer == IDYES;
    // The Backups folder appears beside the campaign file only if the upgrade was accepted.
    // Declining still opens the campaign.
    EXPECT_EQ(fs::exists(rig.profile.Folder().File("Backups")), upgraded);
    // The campaign is closed before the file is read again, so the comparison also covers whatever
    // closing writes.
    rig.app.CloseCampaign();
    std::string after;
    ASSERT_TRUE(platform::files::ReadFile(path, after));
    if (!upgraded) {
      EXPECT_TRUE(before == after) << "the file is left byte for byte";
      continue;
    }
    auto reread = vadtest::ReadCampaignFile(path);
    ASSERT_TRUE(reread);
    EXPECT_FALSE(tide::CompareVersionStrings(reread->VersionNumber, tide::kCurrentDatabaseVersion))
        << reread->VersionNumber;
    // The campaign built in memory is the yardstick: the upgrade must keep its waves.
    EXPECT_EQ(reread->Waves.size(), campaign->Waves.size());
  }
}
