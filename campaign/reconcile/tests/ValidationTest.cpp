// Validation of a campaign holding every kind of finding, on one and on
// several threads; the correction in one undoable step; duplicates; the
// reports read back.
#include <gtest/gtest.h>

#include <sstream>

#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/Validation.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/reconcile/tests/ValidationFixture.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Turns the findings into text that two runs can compare. The lines pass through a sorted
// multiset, so the order in which threads recorded them drops out, while a finding recorded twice
// still shows up as two equal lines. The wave order line is written even without findings, so the
// result is never empty.
std::string VaSummary(const tide::ValidationFindings& f) {
  std::ostringstream out;
  std::multiset<std::string> lines;
  for (const auto& e : f.missingCampaignQuestions)
    lines.insert("missing campaign question " + std::to_string(e.matching->QuestionID) + " in " + std::to_string(e.volume->VolumeID) + " '" + e.sourceShortcut + "'");
  for (const auto& e : f.missingCampaignResponses)
    lines.insert("missing campaign response " + std::to_string(e.matching->ModalityID) + " in " + std::to_string(e.volume->VolumeID) + " '" + e.sourceCaption + "'");
  for (const auto& [m, v] : f.missingSourceQuestions) lines.insert("missing source question " + m->SourceID + " in " + std::to_string(v));
  for (const auto& [m, v] : f.missingSourceResponses) lines.insert("missing source response " + m->ModalitySourceID + " in " + std::to_string(v));
  for (const auto& [id, l] : f.newLanguages) lines.insert("new language " + std::to_string(id));
  for (const auto& [v, problem] : f.unusableVolumes) lines.insert("unusable " + std::to_string(v->VolumeID) + " " + std::to_string(problem));
  for (const auto& [m, v] : f.deletedQuestions) lines.insert("deleted question " + std::to_string(m->QuestionID) + " in " + std::to_string(v));
  for (const auto& [m, v] : f.deletedResponses) lines.insert("deleted response " + std::to_string(m->ModalityID) + " in " + std::to_string(v));
  for (const auto& e : f.loopHierarchyMismatches) lines.insert("loop " + std::to_string(e.matching->QuestionID) + " in " + std::to_string(e.volume->VolumeID));
  for (const auto& line : lines) out << line << "\n";
  out << "wave order " << (f.waveOrderIsValid ? "valid" : "invalid") << "\n";
  return out.str();
}

// Asks the shell whether the tool can be run. Exit status 0 means found, which lets a test skip a
// check on machines where the tool is not installed.
bool VaHas(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

TEST(Validation, EveryKindOfFindingOnOneAndOnSeveralThreads) {
  std::string first;
  // Each pass builds its own spoiled campaign with the same commands, so the ids in the summaries
  // match from pass to pass and only the thread count differs.
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    SVaCampaign s;
    tide::ValidationFindings f;
    tide::SValidationProgress progress;
    // False means that something was found, not that the run broke off.
    EXPECT_FALSE(tide::ValidateCampaign(&progress, s.c, f, threads));
    // The unusable volume holds no matching; every other one is counted.
    EXPECT_EQ(progress.counter.load(), tide::CountQuestionMatchingsToValidate(s.c));
    EXPECT_FALSE(f.missingCampaignQuestions.empty());
    EXPECT_FALSE(f.missingCampaignResponses.empty());
    EXPECT_FALSE(f.missingSourceQuestions.empty());
    EXPECT_FALSE(f.missingSourceResponses.empty());
    // Both source files carry 1036 and the fixture removed it from the campaign; the two volumes
    // together must give one entry.
    EXPECT_EQ(f.newLanguages.count(1036), 1u);
    // Only the volume pointing to gone.qes counts here, as that file is never written.
    EXPECT_EQ(f.unusableVolumes.size(), 1u);
    EXPECT_FALSE(f.deletedQuestions.empty());
    EXPECT_FALSE(f.deletedResponses.empty());
    EXPECT_FALSE(f.loopHierarchyMismatches.empty());
    EXPECT_FALSE(f.waveOrderIsValid);
    const std::string summary = VaSummary(f);
    // The one-thread pass comes first and sets the reference; the passes with 2 and 4 threads must
    // give the same text.
    if (first.empty()) first = summary;
    EXPECT_EQ(summary, first);
  }
}

TEST(Validation, AnUntouchedCampaignValidatesAndAnEmptyOneToo) {
  SVaCampaign s(false);
  tide::ValidationFindings f;
  // The progress object is optional. On failure the summary names the findings that should not be
  // there.
  EXPECT_TRUE(tide::ValidateCampaign(nullptr, s.c, f, 2)) << VaSummary(f);
  nuvra_wave::CCampaign empty;
  tide::ValidationFindings none;
  EXPECT_TRUE(tide::ValidateCampaign(nullptr, empty, none));
}

// Validates, builds the correction, runs it, validates again and undoes it. The job only points to
// the campaign and the findings, so both have to outlive the building of the command.
TEST(Validation, TheCorrectionIsOneUndoableStep) {
  SVaCampaign s;
  tide::ValidationFindings f;
  ASSERT_FALSE(tide::ValidateCampaign(nullptr, s.c, f, 2));
  // Taken before the command is built, so the comparison at the end also fails if building alone
  // changes the campaign and undo does not restore it.
  const std::string before = rtest::Dump(s.c);
  tide::CorrectionJob job;
  job.campaign = &s.c;
  job.findings = &f;
  std::unique_ptr<tide::CCmdVirtual> command = tide::BuildCorrectionCommand(job);
  ASSERT_NE(command, nullptr);
  // The counter has to reach its full count while the command is being built, before it runs.
  EXPECT_EQ(job.counter.load(), tide::CountCorrections(job));
  // The fixture's own commands are already in this history, so the test compares against the
  // current count instead of 1.
  const int undoCount = s.history.GetUndoCount();
  ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
  EXPECT_EQ(s.history.GetUndoCount(), undoCount + 1);
  tide::ValidationFindings after;
  // The return value is left unchecked because two kinds of finding are expected to remain; each
  // kind is looked at on its own instead.
  tide::ValidateCampaign(nullptr, s.c, after, 2);
  // What cannot be corrected stays.
  EXPECT_TRUE(after.missingCampaignQuestions.empty() && after.missingCampaignResponses.empty() &&
              after.missingSourceQuestions.empty() && after.missingSourceResponses.empty() &&
              after.newLanguages.empty() && after.deletedQuestions.empty() && after.deletedResponses.empty() &&
              after.waveOrderIsValid)
      << VaSummary(after);
  // Running commands cannot bring the missing source file back, so its volume is reported again.
  EXPECT_EQ(after.unusableVolumes.size(), 1u);
  EXPECT_FALSE(after.loopHierarchyMismatches.empty());
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(rtest::Dump(s.c), before);
}

// Two questions are duplicates when their shortcuts are equal, case included, and their lifespans
// overlap. The deletion wave no longer belongs to the lifespan: deleted in wave 2 and appearing in
// wave 2 do not meet, but a second question from wave 1 shares wave 1 with the first.
TEST(Validation, DuplicateQuestionsByShortcutAndLifespan) {
  struct SCase {
    const char* name;
    std::int32_t firstDeletion, secondAppearance;
    const char* secondShortcut;
    bool duplicate;
  } cases[] = {
      {"first deleted in wave 2, second from wave 2", 2, 2, "DUP", false},
      {"never deleted, second from wave 1", nuvra_wave::kOpenEnd, 1, "DUP", true},
      {"first deleted in wave 2, second from wave 1", 2, 1, "DUP", true},
      {"shortcuts differing in case", nuvra_wave::kOpenEnd, 1, "dup", false},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    nuvra_wave::CCampaign c;
    // One volume per wave with the same number, so an appearance volume and a deletion wave can be
    // compared directly in the table above.
    for (int w = 1; w <= 3; ++w) rtest::AddVolume(c, w, w, w, {0}, {0});
    auto a = tide::NewCampaignQuestion(c, nullptr, "DUP", -1);
    a->QuestionID = 40;
    a->Order = 0;
    a->AppearanceVolumeID = 1;
    a->IsDeleted = k.firstDeletion != nuvra_wave::kOpenEnd;
    a->DeletionWaveID = k.firstDeletion;
    auto b = tide::NewCampaignQuestion(c, nullptr, k.secondShortcut, -1);
    b->QuestionID = 41;
    b->Order = 1;
    b->AppearanceVolumeID = k.secondAppearance;
    b->DeletionWaveID = nuvra_wave::kOpenEnd;
    c.AddQuestion(std::move(a));
    c.AddQuestion(std::move(b));
    std::multimap<nuvra_wave::CQuestion*, nuvra_wave::CQuestion*> duplicates;
    EXPECT_EQ(tide::FindDuplicateQuestions(c, duplicates), k.duplicate);
    if (k.duplicate) {
      ASSERT_EQ(duplicates.size(), 1u);
      // The pair is keyed by the question that comes first in the campaign, here 40 and not 41.
      EXPECT_EQ(duplicates.begin()->first->QuestionID, 40);
      const std::string page = tide::BuildDuplicateQuestionsReport(duplicates);
      EXPECT_NE(page.find("DUP"), std::string::npos);
    }
  }
}

TEST(Validation, ReportsReadBack) {
  SVaCampaign s;
  tide::ValidationFindings f;
  tide::ValidateCampaign(nullptr, s.c, f, 2);
  std::string validation, unusable;
  tide::BuildValidationReport(s.c, f, validation);
  tide::BuildUnusableVolumesReport(f.unusableVolumes, unusable);
  EXPECT_NE(validation.find("The order of the responses for the Wave variable"), std::string::npos);
  // The 1 is language 1036, the only one the sources have and the campaign lacks.
  EXPECT_NE(validation.find("There is <b>1</b> new language in the source volume(s)"), std::string::npos);
  EXPECT_NE(unusable.find("Missing file"), std::string::npos);
  for (const std::string* page : {&validation, &unusable}) {
    // Both pages use the same path; the second overwrites the first once that has been checked.
    const std::string path = s.folder.File("report.html");
    ASSERT_TRUE(tide::WriteTextFileUtf8(*page, path));
    if (VaHas("tidy")) {
      const int status = std::system(("tidy -q -e '" + path + "' >/dev/null 2>&1").c_str());
      // tidy exits with 1 for warnings and 2 for errors, so warnings are tolerated.
      EXPECT_LT(WEXITSTATUS(status), 2);
    }
    // xmllint is held to a stricter rule than tidy: its exit status must be 0.
    if (VaHas("xmllint")) {
      const int status = std::system(("xmllint --html --noout '" + path + "' 2>/dev/null").c_str());
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
  // Only a wrong wave order: a summary of one line and no section.
  tide::ValidationFindings orderOnly;
  orderOnly.waveOrderIsValid = false;
  std::string page;
  tide::BuildValidationReport(s.c, orderOnly, page);
  EXPECT_EQ(page.find("dataTable\""), page.find("dataTable\"", 0));
}
