// The checks around opening and saving: validation after an interactive
// open, the shared-shortcut question before a save, the language composite
// with the real commands, and the open and numeric question pairs.
#include <gtest/gtest.h>

#include <filesystem>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/model/Matching.h"
#include "campaign/model/VolumeSourceInfo.h"
#include "campaign/reconcile/CampaignChecks.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

namespace {

// The application core with the engine's hooks, its report windows noted.
struct SCheckRig {
  // The constructor installs the rule commands and then two hooks that capture `this`, so a rig
  // has to stay at the address where it was built: copied or moved, its core would still write
  // into the old object.
  tidecore::CTideProfile profile;
  tide::CWaveAppCore app;
  std::vector<std::pair<std::string, std::string>> reports;  // title, page
  SCheckRig() {
    app.SetProductVersion("99.0.0.0");
    tide::InstallRuleCommands(app.Hooks());
    // Report pages land in `reports` in the order they are shown, which lets a test check the
    // count, the title and the page text.
    app.Hooks().showReport = [this](const std::string& title, const std::string& html) {
      reports.emplace_back(title, html);
    };
    // A command that runs through the core marks the campaign modified here. The IsModified check
    // after an open relies on this: an open that executed a command would show up as a change.
    app.Hooks().postCommandExecuted = [this] { app.SetModified(true, true); };
  }
};

// The two-wave campaign written as an archive beside its sources.
std::string CheckCampaignFile(rtest::SCommandCampaign& s, const std::string& name) {
  s.c.VersionNumber = tide::kCurrentDatabaseVersion;
  // A path of no stated form is not written to the archive.
  for (nuvra_wave::CVolume* v : {s.v1, s.v2}) v->MetaData.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathAbsolute;
  // The archive lies in the folder of the SCommandCampaign, so that object has to outlive every
  // open and save of the returned path.
  const std::string path = s.folder.Path() + "/" + name;
  EXPECT_TRUE(s.c.SaveArchive(path));
  return path;
}

}  // namespace

TEST(CampaignChecks, AnOpenedCampaignIsValidatedAndItsFindingsShown) {
  struct SCase {
    const char* name;
    int spoil;  // 0 none, 1 a matching of a missing question, 2 a missing source file
    const char* title;
    const char* text;
  } cases[] = {
      {"valid", 0, nullptr, nullptr},
      {"matching of a missing question", 1, "Campaign Validation", "question matchings for campaign questions that"},
      {"missing source file", 2, "Source File Problems", "Missing file"},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    rtest::SCommandCampaign s;
    // No campaign question has identifier 4242. The matching goes in before the archive is written
    // because validation works on the campaign read back from the file, not on `s`.
    if (k.spoil == 1) s.v1->AddQuestionMatching(tide::NewQuestionMatching(4242, "77", *s.v1));
    const std::string path = CheckCampaignFile(s, "checked.qewx");
    // Removed only after the save: the archive still names the absolute path of volume 2's source,
    // and the open then finds nothing there.
    if (k.spoil == 2) std::filesystem::remove(s.v2->MetaData.SourceString);
    SCheckRig rig;
    // Findings do not make an open fail. It returns true in all three cases, and the findings come
    // out through showReport.
    ASSERT_TRUE(rig.app.OpenCampaign(path));
    if (!k.title) {
      // The message indexes reports[0] only when the expectation fails, that is when the list is
      // not empty.
      EXPECT_TRUE(rig.reports.empty()) << rig.reports[0].second;
      continue;
    }
    // ASSERT rather than EXPECT, since the lines below index the first report.
    ASSERT_EQ(rig.reports.size(), 1u);
    EXPECT_EQ(rig.reports[0].first, k.title);
    EXPECT_NE(rig.reports[0].second.find(k.text), std::string::npos);
    // The open itself changed nothing.
    EXPECT_FALSE(rig.app.IsModified());
  }
}

TEST(CampaignChecks, QuestionsSharingAShortcutAskBeforeASave) {
  struct SCase {
    const char* name;
    bool duplicate;
    int answer;
    bool saved;
  } cases[] = {
      {"no duplicates", false, 0, true},
      {"duplicates, save anyway", true, IDYES, true},
      {"duplicates, do not save", true, IDNO, false},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    rtest::SCommandCampaign s;
    const std::string path = CheckCampaignFile(s, "saved.qewx");
    SCheckRig rig;
    ASSERT_TRUE(rig.app.OpenCampaign(path));
    nuvra_wave::CCampaign& c = *rig.app.GetCampaign();
    // The campaign already has a question with shortcut AGE, so the extra one makes a duplicate
    // pair. It is added after the open, directly and not through a command, so only the save can
    // come across it.
    auto extra = tide::NewCampaignQuestion(c, c.FindVolume(1), k.duplicate ? "AGE" : "SEPARATE", -1);
    extra->QuestionType = 1;
    c.AddQuestion(std::move(extra));
    // Size and write time are taken before the save, to show later that a refused save never
    // touched the file.
    const auto bytes = std::filesystem::file_size(path);
    const auto written = std::filesystem::last_write_time(path);
    // The answer is prepared only for the duplicate cases. The clean case has none waiting, as no
    // question is expected there.
    if (k.duplicate) nuvtest::Prompter().AnswerMessage(k.answer, "share a shortcut");
    std::string error;
    EXPECT_EQ(rig.app.SaveCampaign(error), k.saved);
    // Declining is not an error: SaveCampaign then returns false with the error text still empty.
    EXPECT_EQ(error, "");
    // The report comes with the question whatever the answer is, so both duplicate cases count
    // one.
    EXPECT_EQ(rig.reports.size(), k.duplicate ? 1u : 0u);
    if (k.duplicate) {
      EXPECT_EQ(rig.reports[0].first, "Duplicate Campaign Questions");
      EXPECT_NE(rig.reports[0].second.find("AGE"), std::string::npos);
    }
    if (!k.saved) {
      EXPECT_EQ(std::filesystem::file_size(path), bytes);
      EXPECT_EQ(std::filesystem::last_write_time(path), written);
    }
    // The unattended run asks nothing.
    rig.reports.clear();
    rig.app.SetUnattended(true);
    // The duplicate is still in the campaign. In the "do not save" case this is the first save
    // that goes through: unattended, duplicates neither stop the save nor produce a report.
    EXPECT_TRUE(rig.app.SaveCampaign(error)) << error;
    EXPECT_TRUE(rig.reports.empty());
  }
}

TEST(CampaignChecks, TheLanguageCompositeWithTheRealCommands) {
  rtest::SCommandCampaign s;
  rtest::AddCampaignLanguage(s.c, 1036, false);
  const std::string path = CheckCampaignFile(s, "languages.qewx");
  SCheckRig rig;
  ASSERT_TRUE(rig.app.OpenCampaign(path));
  nuvra_wave::CCampaign& c = *rig.app.GetCampaign();
  ASSERT_EQ(c.DefaultLanguageID, 1033);
  // The choice holds positions in Languages, not language identifiers. The language added last,
  // 1036, is picked for both values; with two languages that is position 1.
  rig.app.Hooks().chooseLanguages = [](const nuvra_wave::CCampaign& campaign, tide::SLanguageChoice& choice) {
    choice = {static_cast<int>(campaign.Languages.size()) - 1, static_cast<int>(campaign.Languages.size()) - 1};
    return true;
  };
  const std::string before = rtest::Dump(c);
  rig.app.OnLanguages();
  // Changing the default, the current language, the flags and the captions has to count as one
  // step, so that a single Undo takes it all back.
  ASSERT_EQ(rig.app.GetUndoCount(), 1);
  EXPECT_EQ(c.DefaultLanguageID, 1036);
  EXPECT_EQ(c.CurrentLanguageID, 1036);
  // The default is kept twice, as DefaultLanguageID on the campaign and as a flag on each
  // language. Both have to move together.
  EXPECT_FALSE(c.FindLanguage(1033)->IsDefault);
  EXPECT_TRUE(c.FindLanguage(1036)->IsDefault);
  // The default language's captions were filled from the others.
  EXPECT_EQ(c.FindQuestionByShortcut("AGE")->GetShortCaption(1036), "AGE short");
  const std::string after = rtest::Dump(c);
  ASSERT_TRUE(rig.app.Undo());
  EXPECT_EQ(rtest::Dump(c), before);
  ASSERT_TRUE(rig.app.Redo());
  EXPECT_EQ(rtest::Dump(c), after);
}

TEST(CampaignChecks, OpenAndNumericQuestionPairsOfAWave) {
  struct SCase {
    const char* name;
    int variant;  // 0 plain, 1 numeric matched at the volume, 2 not open, 3 deleted in the wave, 4 deleted later
    bool paired;
  } cases[] = {
      {"a pair", 0, true},
      {"numeric still matched", 1, false},
      {"not an open question", 2, false},
      {"numeric deleted in the wave", 3, false},
      {"numeric deleted in a later wave", 4, true},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    nuvra_wave::CCampaign c;
    rtest::AddVolume(c, 1, 1, 1, {0}, {0});
    nuvra_wave::CVolume& v2 = rtest::AddVolume(c, 2, 2, 1, {0}, {0});
    rtest::AddVolume(c, 3, 3, 1, {0}, {0});
    // The names hold characters that have a meaning in HTML, and the page checks below expect them
    // escaped.
    c.FindWave(2)->Name = "Spring <2>";
    v2.Name = "Second & last";
    // INCOME here and income below differ only in case, and still have to pair.
    auto numeric = tide::NewCampaignQuestion(c, c.FindVolume(1), "INCOME", -1);
    numeric->QuestionType = 5;
    if (k.variant == 3 || k.variant == 4) {
      numeric->IsDeleted = 1;
      // The pairs are asked for wave 2. A deletion in wave 2 already takes the question out, while
      // one in wave 3 leaves it present in wave 2.
      numeric->DeletionWaveID = k.variant == 3 ? 2 : 3;
    }
    nuvra_wave::CQuestion* q = numeric.get();
    c.AddQuestion(std::move(numeric));
    auto matching = tide::NewQuestionMatching(q->QuestionID, "5", *c.FindVolume(1));
    // Ended at volume 1, the matching no longer covers volume 2, which frees the numeric question
    // for a pair. Variant 1 leaves the end unset, so the question still counts as matched there.
    if (k.variant != 1) matching->EndVolumeID = 1;
    c.FindVolume(1)->AddQuestionMatching(std::move(matching));
    auto open = tide::NewCampaignQuestion(c, &v2, "income", -1);
    open->QuestionType = k.variant == 2 ? 1 : 4;
    // Raw pointers are taken before the move; from then on the campaign owns the questions.
    nuvra_wave::CQuestion* r = open.get();
    c.AddQuestion(std::move(open));
    tide::OpenNumericPairs pairs = {{nullptr, nullptr}};  // emptied first
    tide::FindOpenNumericPairs(c, *c.FindWave(2), pairs);
    if (!k.paired) {
      EXPECT_TRUE(pairs.empty());
      continue;
    }
    ASSERT_EQ(pairs.size(), 1u);
    // The numeric question comes first in a pair and the open one second.
    EXPECT_EQ(pairs[0].first, q);
    EXPECT_EQ(pairs[0].second, r);
    const std::string page = tide::BuildOpenNumericPairsReport(c, *c.FindWave(2), pairs);
    EXPECT_NE(page.find("Open numeric question pairs for wave &quot;Spring &lt;2&gt;&quot;"), std::string::npos);
    EXPECT_NE(page.find("Second &amp; last"), std::string::npos);
    EXPECT_NE(page.find("INCOME"), std::string::npos);
    // A pair whose volume is gone is left out of the page.
    r->AppearanceVolumeID = 99;
    EXPECT_EQ(tide::BuildOpenNumericPairsReport(c, *c.FindWave(2), pairs).find("INCOME"), std::string::npos);
  }
}
