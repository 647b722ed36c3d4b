// Matchings made by hand in one wave, carried into the next inheriting wave
// as the new-volume wizard sets it up (the ancestor's own source texts), and
// through the campaign file between the waves.
#include <gtest/gtest.h>

#include "campaign/commands/MetaCmd.h"
#include "campaign/reconcile/DeepCommands.h"
#include "campaign/reconcile/MatchCreationCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "nuvcmn/Modalite.h"

namespace {

constexpr std::int32_t kSugar = 10, kMilk = 11, kGrinder = 12, kCups = 13;
constexpr std::int32_t kWhole = 110;  // milk's first response

// The waves' sources: wave 2 renames SUCRE, a response of LAIT and TASSES;
// wave 3 drops MOULIN; wave 4 has it back.
std::vector<rtest::SSrcQuestion> WaveSource(int wave) {
  std::vector<rtest::SSrcQuestion> q = {rtest::Closed(kSugar, "SUCRE", 2, 100),
                                        rtest::Closed(kMilk, "LAIT", 3, kWhole),
                                        rtest::Closed(kGrinder, "MOULIN", 2, 120),
                                        rtest::Closed(kCups, "TASSES", 2, 130)};
  if (wave >= 2) {
    q[0].shortcut = "SUCRAGE";
    q[1].responses[0].captions = {{1033, "Entier"}};
    q[3].shortcut = "NBTASSES";
  }
  if (wave == 3) q.erase(q.begin() + 2);
  return q;
}

struct SChain {
  nuvtest::CTempFolder folder;
  std::unique_ptr<nuvra_wave::CCampaign> c = std::make_unique<nuvra_wave::CCampaign>();
  std::unique_ptr<tide::CCommandHistory> history = std::make_unique<tide::CCommandHistory>();
  std::vector<nuvra_wave::CVolume*> volumes;
  std::string report;  // the last reconciliation's

  // The next wave, its volume inheriting from the last one with the values
  // the wizard gives an inheriting volume, reconciled.
  void AddWave(int wave) {
    const std::string path = rtest::WriteSource(folder.Path(), "w" + std::to_string(wave) + ".qes",
                                                *rtest::MakeSource({1033}, WaveSource(wave)));
    auto newWave = std::make_unique<tide::CCmdNewWave>(c.get(), -1, "wave " + std::to_string(wave), "",
                                                       nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{},
                                                       nuvra_wave::SOleDate{});
    tide::CCmdNewWave* rawWave = newWave.get();
    ASSERT_TRUE(rtest::Run(*history, std::move(newWave)));
    tide::SNewVolumeValues values;
    values.name = "V" + std::to_string(wave);
    values.ancestorId = volumes.empty() ? -1 : volumes.back()->VolumeID;
    values.ancestorValues = volumes.empty() ? 0 : 1;
    // The wizard's methods for a campaign's first volume, kept by the later ones.
    values.questionMethods = {1};  // shortcut
    values.responseMethods = {2};  // short caption
    values.questionSource.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathAbsolute;
    values.questionSource.SourceString = path;
    auto newVolume = std::make_unique<tide::CCmdNewVolume>(c.get(), rawWave->GetNewWave(), values);
    tide::CCmdNewVolume* rawVolume = newVolume.get();
    ASSERT_TRUE(rtest::Run(*history, std::move(newVolume)));
    ASSERT_TRUE(rtest::Run(*history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(
                                         c.get(), rawVolume->GetNewVolume(), 1033)));
    auto reconcile = std::make_unique<tide::CCmdReconcileWave>(
        rtest::Context(*c), rawWave->GetNewWave(), false, false, nullptr, nullptr, false, false);
    tide::CCmdReconcileWave* rawReconcile = reconcile.get();
    ASSERT_TRUE(rtest::Run(*history, std::move(reconcile)));
    report = rawReconcile->ReportText();
    volumes.push_back(rawVolume->GetNewVolume());
  }

  // Saved and read back: the campaign and its volumes are those of the file.
  void SaveAndReopen() {
    const std::string path = folder.File("campaign" + std::to_string(volumes.size()) + ".tde");
    vadtest::CreateCampaignFile(path, *c);
    std::vector<std::int32_t> ids;
    for (const nuvra_wave::CVolume* v : volumes) ids.push_back(v->VolumeID);
    history = std::make_unique<tide::CCommandHistory>();
    c = vadtest::ReadCampaignFile(path);
    ASSERT_TRUE(c);
    volumes.clear();
    for (std::int32_t id : ids) volumes.push_back(c->FindVolume(id));
  }

  nuvra_wave::CQuestion& Question(const std::string& shortcut) const {
    nuvra_wave::CQuestion* q = c->FindQuestionByShortcut(shortcut);
    EXPECT_NE(q, nullptr) << shortcut;
    return *q;
  }
  ::CQuestion* Source(nuvra_wave::CVolume& v, std::int32_t id) const {
    EXPECT_TRUE(tide::ReadVolumeSourceIfEmpty(v, 1, 1033));
    CQuestion* q = nullptr;
    return v.SourceQuestionnaire && v.SourceQuestionnaire->FindQuestionById(id, q) ? q : nullptr;
  }
  // The source id the question is matched to in the wave's volume ("" for none).
  std::string SourceOf(int wave, const std::string& shortcut) const {
    const nuvra_wave::CVolume& v = *volumes[static_cast<std::size_t>(wave - 1)];
    std::string id;
    return v.GetQuestionSourceIDAt(v.VolumeID, Question(shortcut).QuestionID, id) ? id : "";
  }
  std::string ResponseSourceOf(int wave, const nuvra_wave::CModality& r) const {
    const nuvra_wave::CVolume& v = *volumes[static_cast<std::size_t>(wave - 1)];
    const nuvra_wave::CModalityMatching* m = v.FindModalityMatchingAt(r.ModalityID, v.VolumeID);
    return m ? m->ModalitySourceID : "";
  }

  // The campaign questions matched to that source question in the wave's volume.
  std::string MatchedTo(int wave, std::int32_t sourceID) const {
    const nuvra_wave::CVolume& v = *volumes[static_cast<std::size_t>(wave - 1)];
    std::multimap<std::string, std::int32_t> bySource;
    v.GetQuestionIDsBySourceID(v.VolumeID, bySource);
    std::string shortcuts;
    const auto [from, to] = bySource.equal_range(std::to_string(sourceID));
    for (auto it = from; it != to; ++it)
      shortcuts += (shortcuts.empty() ? "" : " ") + c->FindQuestion(it->second)->Shortcut;
    return shortcuts;
  }

  // As the page's drag of a source question onto a campaign question does it.
  void DragQuestion(int wave, std::int32_t sourceID, const std::string& onto) {
    nuvra_wave::CVolume& v = *volumes[static_cast<std::size_t>(wave - 1)];
    ::CQuestion* dragged = Source(v, sourceID);
    ASSERT_NE(dragged, nullptr);
    auto composite = std::make_unique<tide::CMetaCmd>(tide::IDS_REMATCH_QUESTION_DESCRIPTION);
    if (nuvra_wave::CQuestion* previous = c->FindQuestionByShortcut(dragged->GetShortcut()))
      composite->AddCommand(std::make_unique<tide::CCmdBreakQuesMatching>(c.get(), &v, previous,
                                                                          std::to_string(sourceID)));
    composite->AddCommand(
        std::make_unique<tide::CCmdCreateQuesMatching>(rtest::Context(*c), &v, &Question(onto), dragged));
    nuvra_wave::CQuestion* previous = c->FindQuestionByShortcut(dragged->GetShortcut());
    ASSERT_TRUE(rtest::Run(*history, std::move(composite)));
    // The page then offers to remove the question the source had made: Yes.
    if (previous) {
      auto removal = std::make_unique<tide::CMetaCmd>(tide::IDS_REMATCH_QUESTION_DESCRIPTION);
      removal->AddCommand(std::make_unique<tide::CCmdChangeQuestion>(c.get(), previous, 0, tide::CValue("True")));
      removal->AddCommand(std::make_unique<tide::CCmdChangeQuestion>(c.get(), previous, 29, tide::CValue(v.WaveID)));
      ASSERT_TRUE(rtest::Run(*history, std::move(removal)));
    }
  }
};

std::string Broken(const std::string& report, const std::string& sourceShortcut) {
  const std::size_t from = report.find("Broken inherited question matchings");
  if (from == std::string::npos) return "";
  const std::size_t to = report.find("</table>", from);
  const std::string table = report.substr(from, to - from);
  return table.find("<td>" + sourceShortcut + "</td>") != std::string::npos ? sourceShortcut : "";
}

}  // namespace

TEST(CarriedMatchings, HandMatchingsLiveOnInTheNextWaveAndInTheFile) {
  SChain s;
  s.AddWave(1);
  s.AddWave(2);
  ASSERT_FALSE(HasFailure());
  // The renamed items did not pass the shortcut and caption checks.
  EXPECT_EQ(s.SourceOf(2, "SUCRE"), "");
  EXPECT_EQ(s.SourceOf(2, "TASSES"), "");
  nuvra_wave::CModality* whole = s.Question("LAIT").Modalities.front();
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(s.ResponseSourceOf(2, *whole), "");

  // The researcher's fixes in wave 2.
  s.DragQuestion(2, kSugar, "SUCRE");
  s.DragQuestion(2, kCups, "TASSES");
  {
    nuvra_wave::CVolume& v2 = *s.volumes[1];
    ::CQuestion* milk = s.Source(v2, kMilk);
    ASSERT_NE(milk, nullptr);
    CModalite* entier = nullptr;
    ASSERT_TRUE(milk->FindModaliteById(kWhole, entier));
    auto composite = std::make_unique<tide::CMetaCmd>(tide::IDS_REMATCH_RESPONSE_DESCRIPTION);
    nuvra_wave::CQuestion& lait = s.Question("LAIT");
    if (nuvra_wave::CModality* previous = lait.FindModalityByCaption("Entier", 1033))
      composite->AddCommand(std::make_unique<tide::CCmdBreakModMatching>(s.c.get(), &v2, previous,
                                                                         std::to_string(kWhole)));
    composite->AddCommand(
        std::make_unique<tide::CCmdCreateModMatching>(rtest::Context(*s.c), &v2, whole, entier));
    ASSERT_TRUE(rtest::Run(*s.history, std::move(composite)));
  }
  ASSERT_EQ(s.SourceOf(2, "SUCRE"), std::to_string(kSugar));
  ASSERT_EQ(s.ResponseSourceOf(2, *whole), std::to_string(kWhole));
  const std::int32_t wholeID = whole->ModalityID;

  s.SaveAndReopen();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(s.volumes[1]->MatchUsingAncestorValues, 1);
  s.AddWave(3);
  ASSERT_FALSE(HasFailure());
  // Wave 3: the user breaks the carried TASSES matching by hand.
  {
    nuvra_wave::CVolume& v3 = *s.volumes[2];
    ASSERT_EQ(s.SourceOf(3, "TASSES"), std::to_string(kCups)) << s.report;
    ASSERT_TRUE(rtest::Run(*s.history, std::make_unique<tide::CCmdBreakQuesMatching>(
                                           s.c.get(), &v3, &s.Question("TASSES"), std::to_string(kCups))));
  }
  const std::string report3 = s.report;
  s.SaveAndReopen();
  ASSERT_FALSE(HasFailure());
  s.AddWave(4);
  ASSERT_FALSE(HasFailure());
  const std::string report4 = s.report;
  s.SaveAndReopen();
  ASSERT_FALSE(HasFailure());

  struct SCase {
    const char* name;
    int wave;
    std::int32_t source;
    const char* matchedTo;       // the campaign questions matched to it in that wave
    const char* sourceShortcut;  // not listed as broken in that wave's report
  };
  const SCase cases[] = {
      {"renamed question, the wave after", 3, kSugar, "SUCRE", "SUCRAGE"},
      {"renamed question, two waves after", 4, kSugar, "SUCRE", "SUCRAGE"},
      {"dropped question, while away", 3, kGrinder, "", nullptr},
      {"dropped question, back", 4, kGrinder, "MOULIN", nullptr},
      {"hand match broken by hand, in that wave", 3, kCups, "", nullptr},
      {"hand match broken by hand, the wave after", 4, kCups, "NBTASSES", nullptr},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(s.MatchedTo(test.wave, test.source), test.matchedTo);
    if (test.sourceShortcut)
      EXPECT_EQ(Broken(test.wave == 3 ? report3 : report4, test.sourceShortcut), "");
  }
  EXPECT_NE(report3.find("source question with that ID (12) doesn't exist"), std::string::npos);
  EXPECT_EQ(s.SourceOf(4, "TASSES"), "");
  // The renamed response, in both later waves, and no campaign response of its own.
  whole = s.c->FindModality(wholeID);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(s.ResponseSourceOf(3, *whole), std::to_string(kWhole));
  EXPECT_EQ(s.ResponseSourceOf(4, *whole), std::to_string(kWhole));
}
