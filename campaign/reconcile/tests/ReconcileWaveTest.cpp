// The wave reconciliation run as a command: undo and redo replay the
// records, failed runs leave the campaign as it was, the report page, the
// progress budget and a campaign built by commands from written sources.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "campaign/model/CampaignRecords.h"
#include "nuvcmn/Version.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/WaveAppCore.h"
#include "nuvcmn/Question.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using rtest::Closed;
using rtest::Dump;

// Captures standard output only, so a command whose error text matters must redirect it with 2>&1.
// A pipe that can't be opened gives status -1 and empty text.
std::string RtRun(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose waits for the command and gives a wait status, not an exit code, so the code has to be
  // unpacked. A command ended by a signal has none and reports -1.
  int rc = ::pclose(pipe);
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// Asks the shell whether it can find the tool, by exit status alone. The page checks use it to
// skip an external validator that isn't installed, so they don't fail on such a machine.
bool RtHas(const std::string& tool) {
  int status = 0;
  RtRun("command -v " + tool + " >/dev/null 2>&1", status);
  return status == 0;
}

// One wave with one root volume holding the source in memory.
struct SOneVolume {
  // The campaign owns the volume and `volume` merely points into it, for tests that read or preset
  // its status.
  nuvra_wave::CCampaign campaign;
  nuvra_wave::CVolume* volume = nullptr;
  explicit SOneVolume(std::vector<rtest::SSrcQuestion> questions,
                      std::vector<std::uint32_t> qm = {1}, std::vector<std::uint32_t> rm = {1, 2}) {
    rtest::AddCampaignLanguage(campaign, 1033, true);
    volume = &rtest::AddVolume(campaign, 1, 1, 1, qm, rm);
    // With the questionnaire already on the volume, these tests need no source file.
    volume->SourceQuestionnaire = rtest::MakeSource({1033}, questions);
  }
};

// The options go in as a pointer, so callers keep the struct alive until the run is over. A null
// pointer, the default, means that no unattended rules apply.
std::unique_ptr<tide::CCmdReconcileWave> Reconcile(nuvra_wave::CCampaign& campaign,
                                                   nuvra_wave::CWave* wave,
                                                   const tide::SUnattendedOptions* options = nullptr,
                                                   bool interactive = false) {
  return std::make_unique<tide::CCmdReconcileWave>(rtest::Context(campaign), wave, false, interactive,
                                                   options, nullptr, false, false);
}

}  // namespace

TEST(ReconcileWave, UndoAndRedoReplayTheRecordsWithTheSameObjects) {
  SOneVolume s({Closed(10, "AGE", 3, 100), Closed(11, "SEX", 2, 200)});
  auto& c = s.campaign;
  // A campaign question the source matches by shortcut, with one response.
  auto q = std::make_unique<nuvra_wave::CQuestion>();
  q->QuestionID = 50;
  // The lower case is deliberate: the source calls it "AGE", and the expected matching to source
  // question 10 shows that case doesn't count.
  q->Shortcut = "age";
  q->ElementType = 1;
  q->QuestionType = 1;
  q->AppearanceVolumeID = 1;
  q->DeletionWaveID = nuvra_wave::kOpenEnd;
  q->Order = 1;
  q->AddCaption(tide::NewQuestionCaption(50, 1033, "age short", ""));
  nuvra_wave::CQuestion* age = q.get();
  c.AddQuestion(std::move(q));
  auto r = std::make_unique<nuvra_wave::CModality>();
  r->ModalityID = 7;
  r->QuestionID = 50;
  r->ModalityOrder = 0;
  // Closed gives the first AGE response, identifier 100, the entry code "1" too. This response has
  // no caption, so the code is what ties 7 to 100.
  r->EntryCode = "1";
  r->AppearanceVolumeID = 1;
  r->DeletionWaveID = nuvra_wave::kOpenEnd;
  // The question lists the response by plain pointer and the campaign takes ownership on the next
  // line. Both steps are needed, and the pointer has to be taken before the move.
  age->AddModality(r.get());
  c.AddModality(std::move(r));
  const std::string before = Dump(c);

  tide::CCommandHistory history;
  auto command = Reconcile(c, c.Waves[0].get());
  tide::CCmdReconcileWave* run = command.get();
  ASSERT_TRUE(rtest::Run(history, std::move(command))) << run->GetErrorText();
  const std::string after = Dump(c);
  // Without a visible change the undo and redo comparisons below would pass even if neither did
  // anything.
  ASSERT_NE(before, after);
  EXPECT_EQ(s.volume->Status, 2);
  nuvra_wave::CQuestion* sex = c.FindQuestionByShortcut("SEX");
  ASSERT_NE(sex, nullptr);
  EXPECT_EQ(sex->Modalities.size(), 2u);
  EXPECT_EQ(age->Modalities.size(), 3u);  // 1 matched by entry code, 2 added
  ASSERT_NE(s.volume->FindQuestionMatching(50), nullptr);
  EXPECT_EQ(s.volume->FindQuestionMatching(50)->SourceID, "10");
  EXPECT_EQ(s.volume->FindModalityMatching(7)->ModalitySourceID, "100");
  // Kept as a number so that the redo check can look the question up afresh and compare the object
  // found with the first one.
  const std::int32_t sexID = sex->QuestionID;

  // The second round shows that undoing and redoing once leaves the records fit for use again.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(history.UndoLastCommandGroup());
    EXPECT_EQ(Dump(c), before) << "round " << round;
    EXPECT_EQ(s.volume->Status, 0);
    ASSERT_TRUE(history.RedoLastCommandGroup());
    EXPECT_EQ(Dump(c), after) << "round " << round;
    // Objects may hold plain pointers to one another, so redo has to put back the question it took
    // out and not an equal new one.
    EXPECT_EQ(c.FindQuestion(sexID), sex);  // the very same object
  }
  // With nothing left to redo, the call answers false and must not touch the campaign.
  EXPECT_FALSE(history.RedoLastCommandGroup());
  EXPECT_EQ(Dump(c), after);
  // The history is dropped while the run is in its done state, when the created questions and
  // responses belong to the campaign. The version caption test covers the undone state.
  history.Clear();
}

TEST(ReconcileWave, AFailedRunLeavesTheCampaignAsItWas) {
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  nuvra_wave::CVolume& first = rtest::AddVolume(c, 1, 1, 1, {1}, {1});
  // The first volume has a usable source, so the run has valid work in the same wave when the
  // second volume fails, and none of it may remain.
  first.SourceQuestionnaire = rtest::MakeSource({1033}, {Closed(10, "A", 2, 100)});
  nuvra_wave::CVolume& second = rtest::AddVolume(c, 1, 2, 2, {1}, {1});
  second.MetaData.SourceString = folder.File("missing.qes");
  // The ampersand checks that the volume's name is escaped in the error message.
  second.Name = "Second & last";
  const std::string before = Dump(c);
  tide::CCommandHistory history;
  tide::SUnattendedOptions all;
  // Everything that could be refused here is allowed, so the missing file is what ends the run.
  all.addQuestions = all.addResponses = all.ignoreQuestions = all.ignoreResponses = true;
  auto command = Reconcile(c, c.Waves[0].get(), &all);
  tide::CCmdReconcileWave* run = command.get();
  // The test keeps the owner itself, because the report is read from the command after the
  // failure. Through rtest::Run, a command the history did not take would be gone by then.
  std::unique_ptr<tide::CCmdVirtual> owned = std::move(command);
  std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
  std::unique_ptr<tide::SPreCommandCallbacks> pre;
  std::unique_ptr<tide::SViewSelection> view;
  EXPECT_FALSE(history.ExecuteAndRecordCommand(owned, delegates, pre, view));
  EXPECT_EQ(Dump(c), before);
  // A failed command is not recorded, so there is nothing to undo.
  EXPECT_EQ(history.GetUndoCount(), 0);
  const std::string& report = run->GetRawErrorText();
  const std::string message = "<p class=\"error\">The source file &quot;" + folder.File("missing.qes") +
                              "&quot; for the volume &quot;Second &amp; last&quot; could not be found "
                              "or is not a valid source file</p>";
  const auto at = report.find(message);
  ASSERT_NE(at, std::string::npos) << report;
  // If the page has no volume section, find gives npos, the largest value, and the comparison
  // holds as well.
  EXPECT_LT(at, report.find("<h2>"));  // at the top, before the volume sections
}

// Each case builds the same two-wave campaign, changes wave 2's source so that one kind of
// difference appears, and forbids just that kind. The run must fail with the matching message and
// change nothing, then succeed once the flag is allowed.
TEST(ReconcileWave, EachUnattendedFailureEndsTheRunWithItsMessage) {
  struct SCase {
    const char* name;
    // A pointer to member lets the table name the flag, which the loop clears and later sets
    // through `options.*(k.flag)`.
    bool tide::SUnattendedOptions::*flag;
    const char* message;
  };
  const SCase cases[] = {
      {"unmatched campaign question", &tide::SUnattendedOptions::ignoreQuestions, "unmatched campaign questions"},
      {"new question", &tide::SUnattendedOptions::addQuestions, "number of new questions"},
      {"new response", &tide::SUnattendedOptions::addResponses, "number of new responses"},
      {"unmatched campaign response", &tide::SUnattendedOptions::ignoreResponses, "unmatched campaign responses"},
      {"broken inherited question", &tide::SUnattendedOptions::breakQuestions, "inherited question matches"},
      {"broken inherited response", &tide::SUnattendedOptions::breakResponses, "inherited response matches"},
  };
  for (const SCase& k : cases) {
    // Puts the case name into failure messages. A failed ASSERT still leaves the whole test, so
    // the cases after it don't run.
    SCOPED_TRACE(k.name);
    const std::string name = k.name;
    nuvra_wave::CCampaign c;
    rtest::AddCampaignLanguage(c, 1033, true);
    // Wave 1 is reconciled by hand: campaign question Q (id 40) with two
    // responses, matched to source question 10 and responses 100, 101.
    nuvra_wave::CVolume& v1 = rtest::AddVolume(c, 1, 1, 1, {1}, {2});
    // Marks wave 1 as already reconciled, since its matchings are entered by hand below.
    v1.Status = 2;
    auto q = tide::NewCampaignQuestion(c, &v1, "QQQQ", -1);
    // The helper's identifier is replaced by a known one, so that responses and matchings can
    // refer to 40.
    q->QuestionID = 40;
    q->QuestionType = 1;
    q->ElementType = 1;
    nuvra_wave::CQuestion* cq = q.get();
    c.AddQuestion(std::move(q));
    for (int k2 = 0; k2 < 2; ++k2) {
      auto r = std::make_unique<nuvra_wave::CModality>();
      r->ModalityID = 400 + k2;
      r->QuestionID = 40;
      r->ModalityOrder = k2;
      r->AppearanceVolumeID = 1;
      r->DeletionWaveID = nuvra_wave::kOpenEnd;
      r->AddCaption(tide::NewModalityCaption(40, 400 + k2, 1033, k2 ? "second answer" : "first answer"));
      cq->AddModality(r.get());
      c.AddModality(std::move(r));
      // The source identifier is stored as text and runs in step with the response: 400 goes with
      // "100" and 401 with "101".
      v1.AddModalityMatching(tide::NewModalityMatching(400 + k2, std::to_string(100 + k2), v1, *cq));
    }
    v1.AddQuestionMatching(tide::NewQuestionMatching(40, "10", v1));
    // Wave 2 inherits; its source decides the failure.
    nuvra_wave::CVolume& v2 = rtest::AddVolume(c, 2, 2, 1, {1}, {2});
    rtest::SSrcQuestion sq;
    sq.id = 10;
    sq.shortcut = "QQQQ";
    // These start equal to what wave 1 was matched to, with empty entry codes, so the captions
    // carry the comparison. The branches below each disturb one part.
    sq.responses = {{100, "", {{1033, "first answer"}}, ""}, {101, "", {{1033, "second answer"}}, ""}};
    std::vector<rtest::SSrcQuestion> source;
    if (name == "unmatched campaign question") {
      // Source question 10 is gone, so campaign question 40 has nothing to match by identifier or
      // by shortcut and stays unmatched.
      sq.id = 11, sq.shortcut = "ZZZZ";  // the inherited one breaks too: allowed here
    } else if (name == "new question") {
      source.push_back(Closed(12, "NEWQ", 1, 120));
    } else if (name == "new response") {
      sq.responses.push_back({102, "", {{1033, "third answer"}}, ""});
    } else if (name == "unmatched campaign response") {
      // Drops source response 101, which leaves campaign response 401 without a partner.
      sq.responses.pop_back();
    } else if (name == "broken inherited question") {
      // The identifier is still 10, so the inherited matching finds its source question, but the
      // shortcut no longer agrees with "QQQQ".
      sq.shortcut = "QQQX";
    } else {
      sq.responses[1].captions[1033] = "something else entirely";
      sq.responses.push_back({109, "", {{1033, "second answer"}}, ""});  // rematched: no new response
      sq.responses[1].id = 101;
    }
    // The base question goes in last but at the front, after the branches have finished changing
    // it. For the new question case the source is then 10 followed by 12.
    source.insert(source.begin(), sq);
    v2.SourceQuestionnaire = rtest::MakeSource({1033}, source);
    const std::string before = Dump(c);

    tide::SUnattendedOptions options;
    // Six permissions are granted and one is taken away again, so a failure can be put down to the
    // flag under test and not to a side effect of the changed source.
    options.addQuestions = options.addResponses = options.ignoreQuestions = options.ignoreResponses = true;
    options.breakQuestions = options.breakResponses = true;
    options.*(k.flag) = false;
    if (name == "unmatched campaign question") options.addQuestions = true;
    tide::CCommandHistory history;
    // Waves sit in the order AddVolume created them, so index 1 is the wave with identifier 2.
    auto command = Reconcile(c, c.Waves[1].get(), &options);
    tide::CCmdReconcileWave* run = command.get();
    std::unique_ptr<tide::CCmdVirtual> owned = std::move(command);
    std::unique_ptr<tide::CPostExecuteDelegatesBase> d;
    std::unique_ptr<tide::SPreCommandCallbacks> p;
    std::unique_ptr<tide::SViewSelection> vs;
    ASSERT_FALSE(history.ExecuteAndRecordCommand(owned, d, p, vs));
    EXPECT_EQ(Dump(c), before);
    const std::string& report = run->GetRawErrorText();
    const auto error = report.find("<p class=\"error\">Due to ");
    ASSERT_NE(error, std::string::npos) << report;
    // The search starts at the error paragraph, so the same words in the summary above it can't
    // satisfy the check.
    EXPECT_NE(report.find(k.message, error), std::string::npos) << report.substr(error, 200);
    // The error must stand between the summary list and the first volume section. A page without
    // the list fails here, because find then gives npos and nothing is greater.
    EXPECT_GT(error, report.find("</ul>"));
    EXPECT_LT(error, report.find("<h2>"));

    // Allowed, the same run goes through.
    options.*(k.flag) = true;
    v2.Status = 0;
    auto again = Reconcile(c, c.Waves[1].get(), &options);
    // Same source, same campaign, one flag different: success here shows that the flag decided the
    // failure above.
    EXPECT_TRUE(rtest::Run(history, std::move(again)));
    EXPECT_EQ(v2.Status, 2);
    ASSERT_TRUE(history.UndoLastCommandGroup());
    EXPECT_EQ(Dump(c), before);
  }
}

TEST(ReconcileWave, UndoGivesBackTheLanguagesTheRunChanged) {
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {1}, {1});
  rtest::SSrcQuestion q = Closed(10, "Q", 1, 100);
  q.captions[1036] = {"q fr", "q fr long"};
  // French comes first and is therefore the source's own language, while the campaign starts with
  // English as its default. The run has to add 1036 and move the default to it.
  v.SourceQuestionnaire = rtest::MakeSource({1036, 1033}, {q});
  const std::string before = Dump(c);
  tide::CCommandHistory history;
  ASSERT_TRUE(rtest::Run(history, Reconcile(c, c.Waves[0].get())));
  EXPECT_EQ(c.DefaultLanguageID, 1036);
  EXPECT_EQ(c.CurrentLanguageID, 1036);
  ASSERT_NE(c.FindLanguage(1036), nullptr);
  EXPECT_EQ(c.FindLanguage(1036)->IsDefault, 1);
  EXPECT_EQ(c.FindLanguage(1033)->IsDefault, 0);
  const std::string after = Dump(c);
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(Dump(c), before);
  // The default is kept in two places, the campaign's identifier and the flag on each language,
  // and undo must bring both back.
  EXPECT_EQ(c.DefaultLanguageID, 1033);
  EXPECT_EQ(c.FindLanguage(1033)->IsDefault, 1);
  EXPECT_EQ(c.FindLanguage(1036), nullptr);
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(Dump(c), after);
}

// Calls the reconciliation directly, with a wave name, file name and command line full of markup
// characters, and checks that they reach the report as text.
TEST(ReconcileWave, NamesInTheSummaryAreEscaped) {
  SOneVolume s({Closed(10, "A", 1, 100)});
  s.campaign.Waves[0]->Name = "<script>alert(1)</script>";
  tide::SUnattendedOptions options;
  // The source brings one question and one response that the campaign lacks, and an unattended run
  // would end there if adding them were not allowed.
  options.addQuestions = options.addResponses = true;
  options.createdCampaignFile = true;
  // Both tags are opening ones because a slash would count as a folder separator, and the report
  // shows just the part after the last one: "<b>new<b>.vad".
  options.campaignPath = "/tmp/x/<b>new<b>.vad";
  options.commandLine = "Tide /source:\"a&b\"";
  tide::ReconcileRecords records;
  std::string report;
  ASSERT_TRUE(tide::ReconcileWave(rtest::Context(s.campaign), 1, records, report, false, false,
                                  &options, nullptr, false, false));
  // The two absence checks rule out raw markup anywhere in the page. The exact strings after them
  // show that the names were escaped and not simply left out.
  EXPECT_EQ(report.find("<script>alert"), std::string::npos);
  EXPECT_EQ(report.find("<b>new"), std::string::npos);
  EXPECT_NE(report.find("<li>New wave: &quot;&lt;script&gt;alert(1)&lt;/script&gt;&quot;</li>"), std::string::npos);
  EXPECT_NE(report.find("<li>&lt;b&gt;new&lt;b&gt;.vad</li>"), std::string::npos);
  EXPECT_NE(report.find("Command line: &quot;Tide /source:&quot;a&amp;b&quot;&quot;"), std::string::npos);
  // No command owns these records, so the test itself releases the matchings they removed, after
  // its last use of them.
  for (auto& [id, record] : records) tide::DeleteRemovedMatchings(*record);
}

TEST(ReconcileWave, WriteTextFileUtf8ReplacesOnlyWithAWholePage) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("report.html");
  // An existing page makes the first write a replacement and gives the failing writes something
  // they could damage.
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "old page"));
  std::string error;
  EXPECT_TRUE(tide::WriteTextFileUtf8("<!DOCTYPE html>\u00e9", path, &error)) << error;
  std::string content;
  ASSERT_TRUE(platform::files::ReadFile(path, content));
  EXPECT_EQ(content, "<!DOCTYPE html>\u00e9");  // no signature, no zero
  // Failures answer false with a reason and leave what was there.
  EXPECT_FALSE(tide::WriteTextFileUtf8("x", folder.File("missing/report.html"), &error));
  EXPECT_FALSE(error.empty());
  // Here a regular file stands where a folder is needed, so the write can't succeed, and the page
  // at `path` must survive the attempt.
  EXPECT_FALSE(tide::WriteTextFileUtf8("x", path + "/below", &error));
  ASSERT_TRUE(platform::files::ReadFile(path, content));
  EXPECT_EQ(content, "<!DOCTYPE html>\u00e9");
  // The third failure has a folder at the target itself, which must still be there afterwards.
  ASSERT_EQ(::mkdir(folder.File("dir").c_str(), 0700), 0);
  EXPECT_FALSE(tide::WriteTextFileUtf8("x", folder.File("dir"), &error));
  EXPECT_TRUE(platform::files::FolderExists(folder.File("dir")));
}

TEST(ReconcileWave, ProgressBudgetAndSkippingHeadings) {
  // Three volumes due, the second of four already reconciled.
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  std::vector<rtest::SSrcQuestion> seven;
  // Response identifiers are spaced by ten, 100, 110 and so on to 160, so they stay unique across
  // the seven questions.
  for (int k = 0; k < 7; ++k) seven.push_back(Closed(10 + k, "Q" + std::to_string(k), 1, 100 + 10 * k));
  for (int k = 0; k < 7; ++k) {
    // The shortcuts repeat those of the source, so the first volume finds a partner for each of
    // its seven questions. No volume is passed in, which is why the appearance volume is set by
    // hand below.
    auto q = tide::NewCampaignQuestion(c, nullptr, "Q" + std::to_string(k), -1);
    q->QuestionID = 20 + k;
    q->QuestionType = 1;
    q->ElementType = 1;
    q->AppearanceVolumeID = 1;
    c.AddQuestion(std::move(q));
  }
  for (int v = 1; v <= 4; ++v) {
    // Passing the volume's own identifier as ancestor makes four independent roots, so no
    // inherited matching enters the step counts.
    nuvra_wave::CVolume& volume = rtest::AddVolume(c, 1, v, v, {1}, {2});
    volume.SourceQuestionnaire = rtest::MakeSource({1033}, seven);
    if (v == 2) volume.Status = 2;
  }
  // Notes each position it is given. The list lives outside the sink because the run receives the
  // sink as its own, and the test reads the positions after the run has ended.
  class CRecordingSink : public tide::CProgressSink {
   public:
    explicit CRecordingSink(std::vector<int>& positions) : m_positions(positions) {}
    void SetPos(int p) override {
      m_pos = p;
      m_positions.push_back(p);
    }
    int GetPos() const override { return m_pos; }

   private:
    std::vector<int>& m_positions;
    int m_pos = 0;
  };
  std::vector<int> positions;
  tide::SReconcileContext context = rtest::Context(c);
  int upper = 0;
  context.openProgress = [&](const std::string&, const std::string&, int u) {
    upper = u;
    return std::make_unique<CRecordingSink>(positions);
  };
  tide::ReconcileRecords records;
  std::string report;
  std::atomic<int> counter{0};
  ASSERT_TRUE(tide::ReconcileWave(context, 1, records, report, false, true, nullptr, &counter, false, false));
  // The whole bar is 10000 steps, shared by the three volumes that are due and not by all four.
  EXPECT_EQ(upper, 10000);
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(positions[0], 500);   // source read
  EXPECT_EQ(positions[1], 1000);  // question matching
  // Integer division at each stage: 7000 / 3 is 2333 and 2333 / 7 is 333, so the first matching
  // moves the bar from 1000 to 1333.
  EXPECT_EQ(positions[2], 1333);  // 7000 / 3 / 7 per matching
  EXPECT_EQ(positions.back(), 9999);
  // The later volumes of the wave find every campaign question taken by the
  // first one: no matchings, so no matching steps.
  EXPECT_EQ(counter, 3 * (500 + 500) + 7 * 333);
  // One record for each volume that was due. The skipped volume 2 gets a heading in the report but
  // no record.
  EXPECT_EQ(records.size(), 3u);
  EXPECT_NE(report.find("<h2>Skipping reconciliation of volume 2 of 4, &quot;V2&quot; as it is not unreconciled</h2>"),
            std::string::npos);
  // Nothing due: no record, only headings.
  tide::ReconcileRecords none;
  std::string second;
  // The first call left the volumes reconciled, so repeating it on the same campaign finds no work
  // and still succeeds.
  ASSERT_TRUE(tide::ReconcileWave(rtest::Context(c), 1, none, second, false, false, nullptr, nullptr, false, false));
  EXPECT_TRUE(none.empty());
  std::size_t headings = 0;
  for (std::size_t at = second.find("Skipping reconciliation of volume"); at != std::string::npos;
       at = second.find("Skipping reconciliation of volume", at + 1))
    ++headings;
  // Searching on from one past the last hit counts each heading once, and now all four volumes
  // have one.
  EXPECT_EQ(headings, 4u);
  for (auto& [id, record] : records) tide::DeleteRemovedMatchings(*record);
}

// A campaign built by commands: wave 1 with one volume, wave 2 whose volume
// inherits from it, sources written as .qes files in English and French.
TEST(ReconcileWave, ACampaignBuiltByCommandsReconcilesToTheKeptDump) {
  nuvtest::CTempFolder folder;
  std::vector<rtest::SSrcQuestion> w1 = {Closed(10, "AGE", 3, 100), Closed(11, "REGION", 2, 110)};
  // The accented caption takes text outside ASCII through the .qes writer and reader and into the
  // dump.
  w1[0].captions[1036] = {"age fr", "Quel âge avez-vous ?"};
  w1[0].responses[0].captions[1036] = "moins de 20";
  rtest::SSrcQuestion open;
  open.id = 12;
  open.shortcut = "COMMENT";
  open.type = 4;
  open.captions[1033] = {"comment", "Any comment?"};
  w1.push_back(open);
  // The second source starts as a copy with the same identifiers, so the differences between the
  // waves are exactly the three edits below.
  std::vector<rtest::SSrcQuestion> w2 = w1;
  w2[0].responses.push_back({103, "4", {{1033, "AGE-r4"}}, ""});
  w2[1].shortcut = "AREA";  // broken: a new question comes for it
  w2.push_back(Closed(13, "INCOME", 2, 130));
  // The two sources are written and read back from disk, unlike the in-memory ones of the other
  // tests. WriteSource adds no separator between folder and name.
  const std::string p1 = rtest::WriteSource(folder.Path(), "w1.qes", *rtest::MakeSource({1033, 1036}, w1));
  const std::string p2 = rtest::WriteSource(folder.Path(), "w2.qes", *rtest::MakeSource({1033, 1036}, w2));
  ASSERT_FALSE(p1.empty());
  ASSERT_FALSE(p2.empty());

  nuvra_wave::CCampaign c;
  rtest::Context(c);  // the string table, for the Wave question's texts
  tide::CCommandHistory history;
  // Taken before the first command, as the state that undoing everything must reach.
  const std::string empty = Dump(c);
  auto newWave = [&](const std::string& name) {
    auto command = std::make_unique<tide::CCmdNewWave>(&c, -1, name, "", nuvra_wave::SOleDate{},
                                                       nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
    tide::CCmdNewWave* raw = command.get();
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a lambda
    // that gives back a pointer.
    EXPECT_TRUE(rtest::Run(history, std::move(command)));
    return raw->GetNewWave();
  };
  auto newVolume = [&](nuvra_wave::CWave* wave, const std::string& path, std::int32_t ancestor) {
    tide::SNewVolumeValues values;
    values.name = "Volume of " + wave->Name;
    values.ancestorId = ancestor;
    values.questionMethods = {0, 1, 2};
    values.responseMethods = {0, 1, 2};
    values.questionSource.SourceString = path;
    auto command = std::make_unique<tide::CCmdNewVolume>(&c, wave, values);
    tide::CCmdNewVolume* raw = command.get();
    EXPECT_TRUE(rtest::Run(history, std::move(command)));
    // A second command records the matching question for the volume just made, so it needs the new
    // volume and has to run after the first command.
    EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, raw->GetNewVolume(), 1033)));
    return raw->GetNewVolume();
  };
  nuvra_wave::CWave* wave1 = newWave("Spring & summer");
  // An ancestor of -1 stands for a volume that inherits from nothing. Its identifier is passed on
  // as the ancestor of the second wave's volume.
  nuvra_wave::CVolume* v1 = newVolume(wave1, p1, -1);
  std::string report1;
  {
    auto command = Reconcile(c, wave1);
    tide::CCmdReconcileWave* raw = command.get();
    ASSERT_TRUE(rtest::Run(history, std::move(command))) << raw->GetErrorText();
    report1 = raw->ReportText();
  }
  nuvra_wave::CWave* wave2 = newWave("Autumn");
  newVolume(wave2, p2, v1->VolumeID);
  const std::string beforeSecond = Dump(c);
  std::string report2;
  {
    auto command = Reconcile(c, wave2);
    tide::CCmdReconcileWave* raw = command.get();
    ASSERT_TRUE(rtest::Run(history, std::move(command))) << raw->GetErrorText();
    report2 = raw->ReportText();
  }
  const std::string dump = Dump(c);
  const std::string expectedPath = nuvtest::SourceDir() + "campaign/reconcile/tests/expected/two-waves.txt";
  // With the variable set, the kept file is rewritten from this run and the comparison below then
  // passes by construction, so the new file has to be read before it is kept.
  if (std::getenv("NUV_UPDATE_EXPECTED")) ASSERT_TRUE(platform::files::WriteFileAtomic(expectedPath, dump));
  std::string expected;
  ASSERT_TRUE(platform::files::ReadFile(expectedPath, expected)) << expectedPath;
  EXPECT_EQ(dump, expected);

  for (const std::string* page : {&report1, &report2}) {
    const std::string path = folder.File("report.html");
    ASSERT_TRUE(tide::WriteTextFileUtf8(*page, path));
    if (RtHas("tidy")) {
      int status = 0;
      std::string out = RtRun("tidy -q -e '" + path + "' 2>&1", status);
      // tidy exits with 1 for warnings and 2 for errors, so warnings are let through.
      EXPECT_LT(status, 2) << out;
    }
    if (RtHas("xmllint")) {
      // The new question matchings table of the second volume, read back.
      int status = 0;
      std::string rows = RtRun("xmllint --html --xpath 'count(//table/tbody/tr)' '" + path + "' 2>/dev/null", status);
      EXPECT_EQ(status, 0);
      // If xmllint prints nothing, atoi gives 0 and the check fails, so an unreadable page doesn't
      // pass unnoticed.
      EXPECT_GT(std::atoi(rows.c_str()), 0);
    }
  }
  if (RtHas("xmllint")) {
    // The second run's new question matchings, read back from the page.
    const std::string path = folder.File("second.html");
    ASSERT_TRUE(tide::WriteTextFileUtf8(report2, path));
    int status = 0;
    const std::string table =
        "//h4[text()=\"New question matchings for the volume\"]/following-sibling::div[1]//tbody/tr";
    // xmllint ends its answer with a line break, which would spoil the exact comparisons.
    auto trimmed = [](std::string text) {
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      return text;
    };
    EXPECT_EQ(trimmed(RtRun("xmllint --html --xpath 'count(" + table + ")' '" + path + "' 2>/dev/null", status)),
              "1");
    // The string value of a row runs its cells together with nothing between them. The row ties
    // the campaign's REGION to source question 11, which the second source calls AREA.
    EXPECT_EQ(trimmed(RtRun("xmllint --html --xpath 'string(" + table + "[1])' '" + path + "' 2>/dev/null", status)),
              "REGION3AREA11internal code");
  }
  EXPECT_NE(report1.find("Spring &amp; summer"), std::string::npos);
  // Undo the second run, then everything: the empty campaign again.
  ASSERT_TRUE(history.UndoLastCommandGroup());
  // One undo is enough, because the whole second run is a single command group, whatever number of
  // records it made.
  EXPECT_EQ(Dump(c), beforeSecond);
  while (history.CanUndoLastCommandGroup()) ASSERT_TRUE(history.UndoLastCommandGroup());
  // The undo loop goes back through the first run and the commands that created the waves and
  // volumes, so their effects must be fully reversible too.
  EXPECT_EQ(Dump(c), empty);
  while (history.CanRedoLastCommandGroup()) ASSERT_TRUE(history.RedoLastCommandGroup());
  // Redoing the whole chain has to give the kept text again, identifiers included, so redo may not
  // hand out fresh numbers.
  EXPECT_EQ(Dump(c), expected);
}

TEST(ReconcileWave, NothingDueRecordsNothing) {
  SOneVolume s({Closed(10, "A", 1, 100)});
  // The volume is marked as reconciled beforehand, so the wave holds nothing to do.
  s.volume->Status = 2;
  const std::string before = Dump(s.campaign);
  tide::CCommandHistory history;
  auto command = Reconcile(s.campaign, s.campaign.Waves[0].get());
  tide::CCmdReconcileWave* run = command.get();
  ASSERT_TRUE(rtest::Run(history, std::move(command)));
  EXPECT_TRUE(run->DoneRecords().empty());
  // The command succeeds without records and still enters the history, so undo and redo must both
  // work on an empty run.
  ASSERT_TRUE(history.UndoLastCommandGroup());
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(Dump(s.campaign), before);
}

TEST(ReconcileWave, AReplacedVersionCaptionComesBackOnUndo) {
  SOneVolume s({Closed(10, "A", 1, 100)});
  auto version = std::make_unique<nuvra_wave::CVersion>();
  version->VersionID = 3;
  version->ShortCaption = "short";
  version->LongCaption = "old long";
  s.campaign.AddVersion(std::move(version));
  // Version 3 is in the campaign already with another long caption, so the run replaces text.
  // Version 4 is new, so the run creates an object. Undo has to treat the two differently.
  s.volume->SourceQuestionnaire->AddVersion(std::make_unique<CVersion>(3, "short", "new long"));
  s.volume->SourceQuestionnaire->AddVersion(std::make_unique<CVersion>(4, "four", "added"));
  tide::CCommandHistory history;
  ASSERT_TRUE(rtest::Run(history, Reconcile(s.campaign, s.campaign.Waves[0].get())));
  EXPECT_EQ(s.campaign.FindVersion(3)->LongCaption, "new long");
  nuvra_wave::CVersion* added = s.campaign.FindVersion(4);
  ASSERT_NE(added, nullptr);
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(s.campaign.FindVersion(3)->LongCaption, "old long");
  EXPECT_EQ(s.campaign.FindVersion(4), nullptr);
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(s.campaign.FindVersion(3)->LongCaption, "new long");
  // Compared by address: redo puts back the version it created the first time.
  EXPECT_EQ(s.campaign.FindVersion(4), added);
  // Dropped while undone, the command frees what it created (ASan checks).
  ASSERT_TRUE(history.UndoLastCommandGroup());
  history.Clear();
}

// Covers an inherited response matching that fails its check but finds the same source response
// again. It must count as kept, neither broken nor new.
TEST(ReconcileWave, InheritedResponsesHoldOrComeBackToTheSameSource) {
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  nuvra_wave::CVolume& v1 = rtest::AddVolume(c, 1, 1, 1, {1}, {2});
  v1.Status = 2;
  auto q = tide::NewCampaignQuestion(c, &v1, "QQQQ", -1);
  q->QuestionID = 40;
  q->QuestionType = 1;
  q->ElementType = 1;
  nuvra_wave::CQuestion* cq = q.get();
  c.AddQuestion(std::move(q));
  const char* captions[] = {"first answer", "Second Answer"};
  for (int k = 0; k < 2; ++k) {
    auto r = std::make_unique<nuvra_wave::CModality>();
    r->ModalityID = 400 + k;
    r->QuestionID = 40;
    r->ModalityOrder = k;
    r->AppearanceVolumeID = 1;
    r->DeletionWaveID = nuvra_wave::kOpenEnd;
    r->AddCaption(tide::NewModalityCaption(40, 400 + k, 1033, captions[k]));
    cq->AddModality(r.get());
    c.AddModality(std::move(r));
    v1.AddModalityMatching(tide::NewModalityMatching(400 + k, std::to_string(100 + k), v1, *cq));
  }
  // The question's matching is inherited along with those of its responses: volume 2 has volume 1
  // as its ancestor and the same source question 10.
  v1.AddQuestionMatching(tide::NewQuestionMatching(40, "10", v1));
  nuvra_wave::CVolume& v2 = rtest::AddVolume(c, 2, 2, 1, {1}, {1});
  rtest::SSrcQuestion sq;
  sq.id = 10;
  sq.shortcut = "QQQQ";
  // 100 still fits; 101's caption changed: its inherited matching fails the
  // check, and the entry code matches it again to 101.
  sq.responses = {{100, "1", {{1033, "first answer"}}, ""}, {101, "2", {{1033, "something else"}}, ""}};
  v2.SourceQuestionnaire = rtest::MakeSource({1033}, {sq});
  tide::SReconcileContext context = rtest::Context(c);
  tide::ReconcileRecords records;
  std::string report;
  // The call goes straight to the function because the question's ReconcileData is examined below.
  // Identifier 2 selects the inheriting wave.
  ASSERT_TRUE(tide::ReconcileWave(context, 2, records, report, false, false, nullptr, nullptr, false, false));
  EXPECT_TRUE(cq->ReconcileData.FirstIDs.empty());  // neither broken
  EXPECT_TRUE(cq->ReconcileData.TextsByID.empty());  // nor new
  EXPECT_TRUE(cq->ReconcileData.Texts.empty());      // no source response left over
  // The inherited matching still runs to the open end and volume 2 has none of its own for 401, so
  // the first volume's matching goes on serving both.
  EXPECT_EQ(v1.FindModalityMatching(401)->EndVolumeID, nuvra_wave::kOpenEnd);
  EXPECT_EQ(v2.FindModalityMatching(401), nullptr);
  EXPECT_EQ(cq->Modalities.size(), 2u);
  for (auto& [id, record] : records) tide::DeleteRemovedMatchings(*record);
}

// The command can take a function in place of a wave, for a wave that isn't known when the command
// is made. A null answer must fail with a message and leave the campaign alone.
TEST(ReconcileWave, AGetterWithoutAWaveFails) {
  SOneVolume s({Closed(10, "A", 1, 100)});
  const std::string before = Dump(s.campaign);
  std::unique_ptr<tide::CCmdVirtual> command = std::make_unique<tide::CCmdReconcileWave>(
      rtest::Context(s.campaign), [](tide::CCmdVirtual&) -> nuvra_wave::CWave* { return nullptr; }, false, false,
      nullptr, nullptr, false, false);
  // `command` stays in scope to the end of the test, and the raw pointer reads the error text
  // after the failed run.
  tide::CCmdVirtual* raw = command.get();
  tide::CCommandHistory history;
  std::unique_ptr<tide::CPostExecuteDelegatesBase> d;
  std::unique_ptr<tide::SPreCommandCallbacks> p;
  std::unique_ptr<tide::SViewSelection> v;
  EXPECT_FALSE(history.ExecuteAndRecordCommand(command, d, p, v));
  EXPECT_EQ(raw->GetErrorText(), "Unable to retrieve the wave.");
  EXPECT_EQ(Dump(s.campaign), before);
  // A getter that gives the wave works as the wave itself.
  nuvra_wave::CWave* wave = s.campaign.Waves[0].get();
  auto got = std::make_unique<tide::CCmdReconcileWave>(
      rtest::Context(s.campaign), [wave](tide::CCmdVirtual&) { return wave; }, false, false, nullptr, nullptr,
      false, false);
  // The description is checked before the run, since the command is handed over on the next line.
  EXPECT_EQ(got->GetDescription(), "reconcile wave");
  EXPECT_TRUE(rtest::Run(history, std::move(got)));
  EXPECT_EQ(s.volume->Status, 2);
}
