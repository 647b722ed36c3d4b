// The driver's own steps: the unreadable source with a user, unmatched-only
// runs, the link question, the volume header, the languages of a first
// volume, and matching with the ancestor's source values.
#include <gtest/gtest.h>

#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CompareLanguages.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// The identifier is overwritten before AddQuestion, so the campaign receives the question under
// its final number. The reference is taken before the pointer is moved; the object itself does not
// move, so the reference stays good for as long as the campaign keeps the question.
nuvra_wave::CQuestion& DrQuestion(nuvra_wave::CCampaign& c, std::int32_t id, const std::string& shortcut) {
  auto q = tide::NewCampaignQuestion(c, nullptr, shortcut, -1);
  q->QuestionID = id;
  q->QuestionType = 4;  // open: no responses to match
  q->ElementType = 1;
  q->AppearanceVolumeID = 1;
  nuvra_wave::CQuestion& added = *q;
  c.AddQuestion(std::move(q));
  return added;
}

// The source-side counterpart of DrQuestion, with the same type 4. The shortcut also fills both
// captions in language 1033, so a campaign question with that shortcut can be found by shortcut.
rtest::SSrcQuestion DrOpen(std::int32_t id, const std::string& shortcut) {
  rtest::SSrcQuestion q;
  q.id = id;
  q.shortcut = shortcut;
  q.type = 4;
  q.captions[1033] = {shortcut, shortcut};
  return q;
}

// Used by the tests that keep the result of a run. A test that undoes its records calls
// DeleteAddedObjects on them instead, because after an undo it is the added objects that are left
// outside the campaign.
void DrFree(tide::ReconcileRecords& records) {
  for (auto& [id, record] : records) tide::DeleteRemovedMatchings(*record);
}

}  // namespace

// Three volumes of one wave run in order: the first is reconciled, the second has no readable
// source, and the third must not be reached. The status, the records and the report are each
// checked for that stopping point.
TEST(Driver, AnUnreadableSourceWithAUserIsAMessageAndEndsTheRun) {
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  nuvra_wave::CVolume& first = rtest::AddVolume(c, 1, 1, 1, {1}, {});
  first.SourceQuestionnaire = rtest::MakeSource({1033}, {DrOpen(10, "A")});
  nuvra_wave::CVolume& second = rtest::AddVolume(c, 1, 2, 2, {1}, {});
  // Nothing creates this file in the new temporary folder, so the volume has a path but no source
  // to load. The other two volumes get a questionnaire directly and need no file.
  second.MetaData.SourceString = folder.File("gone.qes");
  nuvra_wave::CVolume& third = rtest::AddVolume(c, 1, 3, 3, {1}, {});
  third.SourceQuestionnaire = rtest::MakeSource({1033}, {DrOpen(11, "B")});
  // The answer is queued before the run, because the message box asks for it in the middle of
  // ReconcileWave. Zero pending answers afterwards prove that the box really appeared.
  nuvtest::Prompter().AnswerMessage(IDOK, "could not be found or is not a valid source file");
  tide::ReconcileRecords records;
  std::string report;
  // The sixth argument is true in this run and false in the others of this file: it stands for a
  // user who can be asked. The last argument limits a run to unmatched questions, and the one
  // before it asks for source identifiers to be kept.
  EXPECT_FALSE(tide::ReconcileWave(rtest::Context(c), 1, records, report, false, true, nullptr, nullptr, false,
                                   false));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The engine itself takes nothing back; the command does.
  EXPECT_EQ(first.Status, 2);
  EXPECT_EQ(second.Status, 0);
  EXPECT_EQ(third.Status, 0);
  // The failed volume leaves a record as well as the reconciled one, so a caller that takes the
  // run back has to undo both.
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(report.find("<p class=\"error\">"), std::string::npos);  // told by the message box
  EXPECT_EQ(report.find("volume 3 of 3"), std::string::npos);
  // Undo goes from the highest volume number to the lowest, so each record is applied to the
  // campaign as its own step left it. The added objects are freed after the undo has taken them
  // out; the other order would leave the campaign pointing at freed objects.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    tide::VolumeReconciliationRecord redo;
    tide::UndoVolumeRecord(c, it->first, *it->second, redo);
    tide::DeleteAddedObjects(*it->second);
  }
}

// Volume 1 is already reconciled and has one question left over, while volume 2 has never been
// reconciled. The run must work on the first and pass over the second without failing.
TEST(Driver, UnmatchedOnlyWorksAgainOnReconciledVolumes) {
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  nuvra_wave::CVolume& first = rtest::AddVolume(c, 1, 1, 1, {1}, {});
  first.Status = 2;
  DrQuestion(c, 40, "OLD");
  DrQuestion(c, 41, "LATE");
  // Question 40 is taken by source question 10, which leaves 41 and source question 11. Both have
  // the shortcut LATE, so the run should add the pair 41 and "11".
  first.AddQuestionMatching(tide::NewQuestionMatching(40, "10", first));
  first.SourceQuestionnaire = rtest::MakeSource({1033}, {DrOpen(10, "OLD"), DrOpen(11, "LATE")});
  nuvra_wave::CVolume& second = rtest::AddVolume(c, 1, 2, 2, {1}, {});
  second.SourceQuestionnaire = rtest::MakeSource({1033}, {DrOpen(12, "X")});
  tide::ReconcileRecords records;
  std::string report;
  ASSERT_TRUE(tide::ReconcileWave(rtest::Context(c), 1, records, report, false, false, nullptr, nullptr, false,
                                  true));
  // A skipped volume gets a line in the report but no record, so there is nothing to undo for it.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.begin()->first, 1);
  EXPECT_EQ(first.Status, 2);
  EXPECT_EQ(second.Status, 0);
  ASSERT_NE(first.FindQuestionMatching(41), nullptr);
  EXPECT_EQ(first.FindQuestionMatching(41)->SourceID, "11");
  EXPECT_NE(report.find("Skipping reconciliation unmatched campaign questions in volume 2 of 2, &quot;V2&quot; as "
                        "it has not yet been reconciled"),
            std::string::npos);
  DrFree(records);
}

// Before the run the link is stored as a negated source question identifier of the first volume.
// For -12, source 12 is matched to question 40 there, so the link becomes 40. For -13 there is no
// such matching, and the link becomes -1.
TEST(Driver, TheLinkQuestionComesFromTheFirstVolume) {
  for (std::int32_t link : {-12, -13}) {
    SCOPED_TRACE(link);
    nuvra_wave::CCampaign c;
    rtest::AddCampaignLanguage(c, 1033, true);
    nuvra_wave::CVolume& first = rtest::AddVolume(c, 1, 1, 1, {1}, {});
    first.Status = 2;
    DrQuestion(c, 40, "LINK");
    first.AddQuestionMatching(tide::NewQuestionMatching(40, "12", first));
    nuvra_wave::CVolume& second = rtest::AddVolume(c, 1, 2, 2, {1}, {});
    second.MainVolumeLinkQuestionID = link;
    // The same question has number 30 in this source and 12 in the first volume's. Finding "30" in
    // the new matching therefore shows that it was made from this volume's source and not copied
    // from the first volume.
    second.SourceQuestionnaire = rtest::MakeSource({1033}, {DrOpen(30, "LINK")});
    tide::ReconcileRecords records;
    std::string report;
    ASSERT_TRUE(tide::ReconcileWave(rtest::Context(c), 1, records, report, false, false, nullptr, nullptr, false,
                                    false));
    EXPECT_EQ(second.MainVolumeLinkQuestionID, link == -12 ? 40 : -1);
    // The record keeps the negative value from before the run in both cases, including the one
    // where the link could not be resolved.
    EXPECT_EQ(records.at(2)->linkQuestionId, link);
    // The link question takes part although the first volume matched it.
    if (link == -12) {
      ASSERT_NE(second.FindQuestionMatching(40), nullptr);
      EXPECT_EQ(second.FindQuestionMatching(40)->SourceID, "30");
    }
    DrFree(records);
  }
}

TEST(Driver, TheVolumeHeaderListsTheOptions) {
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  // The numbers are matching methods. In the report, 1 and 2 for questions appear as shortcut and
  // short caption, and 3 for responses appears as order.
  nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {1, 2}, {3});
  v.Name = "North & South";
  // The identifiers are given as 12, 3, 7 and reported as 3, 7, 12, so the header lists them in
  // ascending order.
  v.ReconciliationSourceQuestionIDs = {12, 3, 7};
  v.AddNoNewQuestions = 1;
  v.SourceQuestionnaire = rtest::MakeSource({1033}, {DrOpen(3, "A")});
  tide::ReconcileRecords records;
  std::string report;
  ASSERT_TRUE(tide::ReconcileWave(rtest::Context(c), 1, records, report, true, false, nullptr, nullptr, false,
                                  false));
  // The name must arrive escaped, with the ampersand and quotes as entities, since the report is
  // HTML. The title is compared together with its time, which works only while the test context
  // supplies a fixed one.
  for (const char* expected :
       {"<h2>Reconciling volume 1 of 1, &quot;North &amp; South&quot;</h2>", "<li>Not matching strictly</li>",
        "<li>Case insensitive</li>", "<li>Not matching using parent volume source values</li>",
        "<li>Matching questions using methods: shortcut, short caption</li>",
        "<li>Matching responses using methods: order</li>", "<li>Do not add any new questions: true</li>",
        "<li>Selected source questions ID(s): 3, 7, 12</li>", "<li>Using caption libraries</li>",
        "<h1 class=\"title\">Reconciliation run 17/12/2026 10:00:00</h1>",
        "<!-- saved from url=(0014)about:internet -->", "h3.question { background: #F0F0F0; }",
        "<h3>End of the reconciliation report.</h3>"})
    EXPECT_NE(report.find(expected), std::string::npos) << expected;
  // With "add no new questions" the unmatched source question stays out.
  EXPECT_EQ(c.FindQuestionByShortcut("A"), nullptr);
  DrFree(records);
}

// Both passes use the same source and differ only in whether a second wave exists. Alone, the wave
// hands the source's language 1036 to the campaign; with another wave present, the campaign stays
// on 1033.
TEST(Driver, OnlyTheFirstVolumeOfAnOnlyWaveSetsTheLanguages) {
  for (int waves : {1, 2}) {
    SCOPED_TRACE(waves);
    nuvra_wave::CCampaign c;
    rtest::AddCampaignLanguage(c, 1033, true);
    nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {1}, {});
    if (waves == 2) rtest::AddVolume(c, 2, 2, 2, {1}, {}).Status = 2;
    rtest::SSrcQuestion q = DrOpen(10, "Q");
    q.captions[1036] = {"q", "q"};
    // Language 1036 comes first in this list, and it is the one that becomes the default. The
    // campaign's own 1033 is in the source too, so the change does not come from a missing
    // language.
    v.SourceQuestionnaire = rtest::MakeSource({1036, 1033}, {q});
    tide::ReconcileRecords records;
    std::string report;
    ASSERT_TRUE(tide::ReconcileWave(rtest::Context(c), 1, records, report, false, false, nullptr, nullptr, false,
                                    false));
    EXPECT_EQ(c.DefaultLanguageID, waves == 1 ? 1036 : 1033);
    EXPECT_EQ(c.CurrentLanguageID, waves == 1 ? 1036 : 1033);
    // Language 1033 remains in the campaign when 1036 takes over; it just loses its default flag.
    EXPECT_EQ(c.FindLanguage(1033)->IsDefault, waves == 1 ? 0 : 1);
    DrFree(records);
  }
}

// The campaign calls the question CAMPNAME, while both sources call it OLDNAME. Compared with the
// campaign's value, source question 20 finds nothing. Compared with the value of source question
// 10, which question 40 was matched to in the earlier volume, OLDNAME equals OLDNAME and a
// matching is made.
TEST(Driver, AncestorValuesStandForTheCampaignSide) {
  for (int ancestorValues : {0, 1}) {
    SCOPED_TRACE(ancestorValues);
    // The languages are written to state that lives outside the campaign, so they carry over from
    // one pass or test to the next. Setting them here keeps the result independent of what ran
    // before.
    tide::CompareLanguages() = {1033, 1033, 1033, 1033};
    nuvra_wave::CCampaign c;
    nuvra_wave::CVolume& a = rtest::AddVolume(c, 1, 1, 1, {1}, {});
    DrQuestion(c, 40, "CAMPNAME");
    auto m = tide::NewQuestionMatching(40, "10", a);
    m->EndVolumeID = 1;  // not inherited by the next volume
    a.AddQuestionMatching(std::move(m));
    a.SourceQuestionnaire = rtest::MakeSource({1033}, {DrOpen(10, "OLDNAME")});
    nuvra_wave::CVolume& v = rtest::AddVolume(c, 2, 2, 1, {1}, {});
    v.MatchUsingAncestorValues = ancestorValues;
    v.SourceQuestionnaire = rtest::MakeSource({1033}, {DrOpen(20, "OLDNAME")});
    // Called on its own, the matching step leaves its results in ReconcileData, so the check looks
    // there and not among the volume's own matchings.
    tide::MatchQuestions(rtest::Context(c), v, 2, false, false, {}, false);
    EXPECT_EQ(v.ReconcileData.newQuestionMatchings.count(40), ancestorValues ? 1u : 0u);
  }
}

TEST(Driver, SourceLikenessIsZeroWithoutADivisor) {
  nuvra_wave::CCampaign c;
  nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {}, {});
  std::vector<rtest::SSrcQuestion> ten;
  for (int i = 0; i < 10; ++i) {
    DrQuestion(c, 40 + i, "S" + std::to_string(i));
    ten.push_back(DrOpen(10 + i, "s" + std::to_string(i)));
  }
  auto source = rtest::MakeSource({1033}, ten);
  // The outputs start at -1, so the zeros below prove that the function wrote them even when it
  // had nothing to divide by.
  float size = -1, similarity = -1;
  tide::MeasureSourceLikeness(c, v, *source, size, similarity);
  EXPECT_EQ(size, 0.0f);  // no matching: no divisor
  EXPECT_EQ(similarity, 0.0f);
  // This matching has "-1" in place of a source question and must not count. Ten matchings against
  // ten source questions give a size of 1; counting this one as well would set eleven against ten.
  v.AddQuestionMatching(tide::NewQuestionMatching(1, "-1", v));
  for (int i = 0; i < 10; ++i) v.AddQuestionMatching(tide::NewQuestionMatching(40 + i, std::to_string(10 + i), v));
  tide::MeasureSourceLikeness(c, v, *source, size, similarity);
  EXPECT_FLOAT_EQ(size, 1.0f);
  EXPECT_FLOAT_EQ(similarity, 1.0f);
  // With matchings but no source questions, the similarity must again be a plain zero and not the
  // result of a division by zero.
  CQuestionnaire empty;
  tide::MeasureSourceLikeness(c, v, empty, size, similarity);
  EXPECT_EQ(similarity, 0.0f);
}

// Each setting gets a value before the context is built, and the context must show the same
// values. The first view option flag is the one that decides whether a report is created.
TEST(Driver, TheContextComesFromTheApplication) {
  tide::CWaveAppCore core;
  core.Settings().nGramThreshold = 80;
  core.Settings().nGramLength = 3;
  core.Settings().checkQuesTypeForMatches = 0;
  core.Settings().viewOptions.flags[0] = 0;
  core.SetProgramLanguage(1036);
  int opened = 0;
  // The hook counts its calls through a reference to a local variable, so it must not be called
  // after this test has ended.
  core.Hooks().makeProgress = [&](const std::string&, const std::string&, int) {
    ++opened;
    return std::make_unique<tide::CProgressSink>();
  };
  const tide::SReconcileContext context = tide::MakeReconcileContext(core);
  EXPECT_EQ(context.campaign, core.GetCampaign());
  EXPECT_EQ(context.settings.ngram.nGramThreshold, 80);
  EXPECT_EQ(context.settings.ngram.nGramLength, 3);
  EXPECT_EQ(context.settings.checkQuesTypeForMatches, 0);
  EXPECT_FALSE(context.settings.createReport);
  EXPECT_EQ(context.programLanguage, 1036);
  ASSERT_TRUE(context.openProgress);
  context.openProgress("t", "x", 10000);
  // One call to the context's opener reaches the core's hook once. A count of 1 also shows that
  // building the context did not open a progress display by itself.
  EXPECT_EQ(opened, 1);
}

// Volume 1 is reconciled after volume 2. Question 40, so far first seen in volume 2, turns up in
// volume 1 and its appearance moves back from 2 to 1. Question 41 is already at 1 and does not
// change, so the record holds one old appearance and not two.
TEST(Driver, AppearanceMovesEarlierOnlyAndSourceIdsAreKeptWhenAsked) {
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  nuvra_wave::CVolume& early = rtest::AddVolume(c, 1, 1, 1, {1}, {});
  rtest::AddVolume(c, 2, 2, 2, {1}, {}).Status = 2;
  nuvra_wave::CQuestion& later = DrQuestion(c, 40, "LATER");
  later.AppearanceVolumeID = 2;
  nuvra_wave::CQuestion& first = DrQuestion(c, 41, "FIRST");
  first.AppearanceVolumeID = 1;
  early.SourceQuestionnaire = rtest::MakeSource({1033}, {DrOpen(10, "LATER"), DrOpen(11, "FIRST"), DrOpen(77, "NEW")});
  tide::ReconcileRecords records;
  std::string report;
  ASSERT_TRUE(tide::ReconcileWave(rtest::Context(c), 1, records, report, false, false, nullptr, nullptr, true,
                                  false));
  EXPECT_EQ(later.AppearanceVolumeID, 1);
  EXPECT_EQ(first.AppearanceVolumeID, 1);
  EXPECT_EQ(records.at(1)->oldQuestionAppearance.size(), 1u);
  // Without responses a question gets no response matching.
  EXPECT_TRUE(early.ModalityMatchings.empty());
  ASSERT_NE(c.FindQuestionByShortcut("NEW"), nullptr);
  // With source identifiers kept, the new question takes number 77 from its source question
  // instead of a freshly assigned one.
  EXPECT_EQ(c.FindQuestionByShortcut("NEW")->QuestionID, 77);
  DrFree(records);
}
