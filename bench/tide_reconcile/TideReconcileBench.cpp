// ReconcileWave of one volume of --size=N source questions (without it, 2000
// and then 8000, with the growth between them), 10 responses each, against a
// campaign of N questions with 10 responses,
// question methods shortcut, short and long caption, response methods entry
// code and short caption, report on. Most source items resemble their
// campaign items as waves of one study do. Prints the median of the runs and
// a digest of the reconciled campaign, to compare two builds' results.
// Beside it, on the reconciled campaign: Redo Reconciliation (unreconcile the
// volume, then reconcile it again, the unreconcile step also alone) and
// Remove Wave (its volume, then the wave), each with its growth.
//
// --write=DIR (with --size=N) writes the same two questionnaires as files
// instead, DIR/campaign.qes (the campaign's questions) and DIR/wave.qes (the
// wave's source), for whole runs of Tide's unattended add beside the plain
// matcher (plain_matcher.py); README.md shows the commands.
// --merge=CAMPAIGN.vad --output=FILE runs Merge Waves' export alone of the
// campaign's last two waves into FILE, for whole runs beside a plain SQL
// union of the same tables (plain_union.py); with --command, then the rest
// of the Merge Waves command on the campaign (the merged wave added and
// reconciled, the merged waves removed), timed apart.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "campaign/dialogs/MergeExport.h"
#include "campaign/dialogs/MergeWaves.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CompareLanguages.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/shell/WaveAppCore.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"

namespace {

// The waves' and their one volume's identifiers.
constexpr std::int32_t kEarlierWave = 1, kMeasuredWave = 2;

unsigned g_state = 12345;
unsigned NextRandom() {
  g_state = g_state * 214013u + 2531011u;
  return (g_state >> 16) & 0x7fff;
}

std::string Words(int count) {
  static const char* words[] = {"how",   "often", "do",     "you",    "drink", "coffee", "at",
                                "home",  "work",  "brand",  "which",  "prefer", "morning",
                                "evening", "price", "quality", "taste", "tea", "milk"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += words[NextRandom() % std::size(words)];
  }
  return text;
}

struct SItem {
  std::string shortcut, shortCaption, longCaption;
  std::vector<std::string> responses;
};

// The campaign's side as a questionnaire of its own, for --write.
void AddCampaignSideQuestion(CQuestionnaire& side, const SItem& item, long i) {
  auto q = std::make_unique<CQuestion>(1, 1, item.shortcut);
  q->SetCodeQuestion(static_cast<std::int32_t>(100 + i));
  q->SetShortCaption(1033, item.shortCaption);
  q->SetLongCaption(1033, item.longCaption);
  for (int r = 0; r < 10; ++r) {
    auto m = std::make_unique<CModalite>(static_cast<std::int32_t>(100000 + 10 * i + r), "");
    m->SetShortCaption(1033, item.responses[r]);
    q->AddModalite(std::move(m));
  }
  side.AddQuestion(std::move(q));
}

void Build(long n, bool strict, nuvra_wave::CCampaign& c, std::unique_ptr<CQuestionnaire>& source,
           CQuestionnaire* campaignSide = nullptr) {
  g_state = 12345;
  auto language = std::make_unique<nuvra_wave::CLanguage>(1033);
  language->IsDefault = 1;
  c.AddLanguage(std::move(language));
  c.CurrentLanguageID = 1033;
  // The campaign's questions come from an earlier wave, as in a study's
  // second wave: unreconciling the measured one takes out only its own.
  for (std::int32_t id : {kEarlierWave, kMeasuredWave}) {
    auto wave = std::make_unique<nuvra_wave::CWave>();
    wave->WaveID = wave->WaveOrder = id;
    c.AddWave(std::move(wave));
  }
  {
    auto earlier = std::make_unique<nuvra_wave::CVolume>();
    earlier->VolumeID = earlier->InheritsFromVolumeID = kEarlierWave;
    earlier->WaveID = kEarlierWave;
    earlier->Status = nuvra_wave::CVolume::kStatusReconciled;
    c.Waves[0]->AddVolume(std::move(earlier));
  }
  nuvra_wave::CWave* w = c.Waves[1].get();
  auto volume = std::make_unique<nuvra_wave::CVolume>();
  volume->VolumeID = volume->InheritsFromVolumeID = kMeasuredWave;
  volume->WaveID = kMeasuredWave;
  volume->QuestionMatchingMethods = {1, 2, 3};
  volume->ResponseMatchingMethods = {1, 2};
  volume->IsMatchingStrict = strict ? 1 : 0;
  nuvra_wave::CVolume* v = volume.get();
  w->AddVolume(std::move(volume));
  source = std::make_unique<CQuestionnaire>();
  source->AddLanguage(std::make_unique<CLanguage>(1033, true));
  source->SetCurrentLanguage(1033);
  std::vector<SItem> items;
  for (long i = 0; i < n; ++i) {
    SItem item{"Q" + std::to_string(i) + (i % 3 ? "a" : ""), Words(4), Words(18), {}};
    for (int r = 0; r < 10; ++r) item.responses.push_back(Words(3));
    if (campaignSide) AddCampaignSideQuestion(*campaignSide, item, i);
    auto q = tide::NewCampaignQuestion(c, nullptr, item.shortcut, -1);
    q->QuestionID = static_cast<std::int32_t>(100 + i);
    q->QuestionType = 1;
    q->ElementType = 1;
    q->AppearanceVolumeID = kEarlierWave;
    q->AddCaption(tide::NewQuestionCaption(q->QuestionID, 1033, item.shortCaption, item.longCaption));
    nuvra_wave::CQuestion* question = q.get();
    c.AddQuestion(std::move(q));
    for (int r = 0; r < 10; ++r) {
      auto m = std::make_unique<nuvra_wave::CModality>();
      m->ModalityID = static_cast<std::int32_t>(100000 + 10 * i + r);
      m->QuestionID = question->QuestionID;
      m->ModalityOrder = r;
      m->AppearanceVolumeID = kEarlierWave;
      m->DeletionWaveID = nuvra_wave::kOpenEnd;
      m->AddCaption(tide::NewModalityCaption(question->QuestionID, m->ModalityID, 1033, item.responses[r]));
      question->AddModality(m.get());
      c.AddModality(std::move(m));
    }
    // Most source items are the campaign's with a small change.
    if (NextRandom() % 4) item.shortcut += "b";
    if (NextRandom() % 3) item.shortCaption += " now";
    if (NextRandom() % 2) item.longCaption = Words(2) + " " + item.longCaption;
    items.push_back(item);
  }
  std::reverse(items.begin(), items.end());
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto q = std::make_unique<CQuestion>(1, 1, items[i].shortcut);
    q->SetCodeQuestion(static_cast<std::int32_t>(5000 + i));
    q->SetShortCaption(1033, items[i].shortCaption);
    q->SetLongCaption(1033, items[i].longCaption);
    for (int r = 0; r < 10; ++r) {
      auto m = std::make_unique<CModalite>(static_cast<std::int32_t>(500000 + 10 * i + r), "");
      m->SetShortCaption(1033, items[i].responses[(r + 3) % 10]);
      q->AddModalite(std::move(m));
    }
    source->AddQuestion(std::move(q));
  }
  v->SourceQuestionnaire = std::move(source);
}

// A digest of what the run left in the campaign, so that two builds can be
// checked for the same result.
unsigned long long Digest(const nuvra_wave::CCampaign& c) {
  unsigned long long h = 1469598103934665603ull;
  auto mix = [&](const std::string& text) {
    for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  };
  for (const auto& q : c.Questions)
    mix(std::to_string(q->QuestionID) + ' ' + std::to_string(q->Order) + ' ' + std::to_string(q->Indent) + ' ' +
        q->Shortcut + ' ' + std::to_string(q->AppearanceVolumeID));
  for (const auto& m : c.Modalities)
    mix(std::to_string(m->ModalityID) + ' ' + std::to_string(m->QuestionID) + ' ' + std::to_string(m->ModalityOrder));
  for (const auto& w : c.Waves)
    for (const auto& v : w->Volumes) {
      for (const auto& m : v->QuestionMatchings) mix(std::to_string(m->QuestionID) + ' ' + m->SourceID);
      for (const auto& m : v->ModalityMatchings)
        mix(std::to_string(m->ModalityID) + ' ' + std::to_string(m->QuestionID) + ' ' + m->ModalitySourceID);
    }
  return h;
}

double Milliseconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

bool Reconcile(nuvra_wave::CCampaign& campaign) {
  tide::SReconcileContext context;
  context.campaign = &campaign;
  tide::ReconcileRecords records;
  std::string text;
  const bool ok = tide::ReconcileWave(context, kMeasuredWave, records, text, false, false, nullptr, nullptr, false, false);
  for (auto& [id, record] : records) tide::DeleteRemovedMatchings(*record);
  return ok;
}

struct SRemovalTimes {
  std::vector<double> unreconcile, redo, removeWave;
};

// The removals on a reconciled campaign of n questions, one run.
bool TimeRemovals(long n, SRemovalTimes& times) {
  {
    nuvra_wave::CCampaign campaign;
    std::unique_ptr<CQuestionnaire> source;
    Build(n, false, campaign, source);
    if (!Reconcile(campaign)) return false;
    tide::CallBackInfoPtr info;
    const auto t0 = std::chrono::steady_clock::now();
    tide::CCmdUnreconcileVolume unreconcile(&campaign, kMeasuredWave, false);
    if (!unreconcile.Execute(info)) return false;
    times.unreconcile.push_back(Milliseconds(t0));
    if (!Reconcile(campaign)) return false;
    times.redo.push_back(Milliseconds(t0));
  }
  nuvra_wave::CCampaign campaign;
  std::unique_ptr<CQuestionnaire> source;
  Build(n, false, campaign, source);
  if (!Reconcile(campaign)) return false;
  tide::CallBackInfoPtr info;
  const auto t0 = std::chrono::steady_clock::now();
  tide::CCmdRemoveVolume volume(&campaign, kMeasuredWave, false);
  tide::CCmdRemoveWave wave(&campaign, kMeasuredWave);
  if (!volume.Execute(info) || !wave.Execute(info)) return false;
  times.removeWave.push_back(Milliseconds(t0));
  return true;
}

bool WriteQuestionnaire(CQuestionnaire& q, const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  q.PreparerSaisie();
  CDBStructure store(path);
  if (store.CreateDatabase(q.GetFileVersion()) && store.DoSaveQuestionnaire(q)) return true;
  std::fprintf(stderr, "%s: %s\n", path.c_str(), store.GetLastError().c_str());
  return false;
}

int WriteFiles(long n, const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  nuvra_wave::CCampaign campaign;
  std::unique_ptr<CQuestionnaire> source;
  CQuestionnaire side;
  side.AddLanguage(std::make_unique<CLanguage>(1033, true));
  side.SetCurrentLanguage(1033);
  Build(n, false, campaign, source, &side);
  CQuestionnaire& wave = *campaign.Waves[1]->Volumes[0]->SourceQuestionnaire;
  if (!WriteQuestionnaire(side, folder + "/campaign.qes") || !WriteQuestionnaire(wave, folder + "/wave.qes"))
    return 1;
  std::printf("%s/campaign.qes and %s/wave.qes: %ld questions of 10 responses each\n", folder.c_str(),
              folder.c_str(), n);
  return 0;
}

int ExportLastTwoWaves(const std::string& campaignPath, const std::string& output, bool command) {
  CDBStructure::InstallQuestionnaireReader();
  tide::CWaveAppCore core;
  std::string error;
  if (!core.OpenCampaignForCommandLine(campaignPath, error) || !core.GetCampaign()) {
    std::fprintf(stderr, "%s: %s\n", campaignPath.c_str(), error.c_str());
    return 1;
  }
  const auto& waves = core.GetCampaign()->Waves;
  if (waves.size() < 2) {
    std::fprintf(stderr, "%s: two waves are needed\n", campaignPath.c_str());
    return 1;
  }
  const std::vector<std::int32_t> ids{waves[waves.size() - 2]->WaveID, waves.back()->WaveID};
  tide::SMergeExport merge = tide::MakeMergeExport(*core.GetCampaign(), ids);
  merge.language = 1033;
  std::error_code ec;
  std::filesystem::remove(output, ec);
  std::atomic<bool> cancel{false};
  std::atomic<int> progress{0};
  const auto t0 = std::chrono::steady_clock::now();
  if (!tide::ExportMergedWaves(merge, output, cancel, progress, error)) {
    std::fprintf(stderr, "the export failed: %s\n", error.c_str());
    return 1;
  }
  const double exported = Milliseconds(t0);
  std::printf("merge export of waves %d and %d: %.1f ms\n", ids[0], ids[1], exported);
  if (!command) return 0;
  const auto t1 = std::chrono::steady_clock::now();
  auto merging = tide::MakeMergeWavesCommand(*core.GetCampaign(), tide::MakeReconcileContext(core), ids, "",
                                             output);
  tide::CallBackInfoPtr info;
  if (!merging || !merging->Execute(info)) {
    std::fprintf(stderr, "the merge command failed: %s\n", merging ? merging->GetErrorText().c_str() : "");
    return 1;
  }
  const double rest = Milliseconds(t1);
  std::printf("the rest of the merge command: %.1f ms; the whole merge %.2f times its export\n", rest,
              (exported + rest) / exported);
  return 0;
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long given = nuvbench::TakeSize(argc, argv, 0);
  std::string merge, output;
  bool command = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write=", 8) == 0) return WriteFiles(given ? given : 2000, argv[i] + 8);
    if (std::strncmp(argv[i], "--merge=", 8) == 0) merge = argv[i] + 8;
    if (std::strncmp(argv[i], "--output=", 9) == 0) output = argv[i] + 9;
    if (std::strcmp(argv[i], "--command") == 0) command = true;
  }
  if (!merge.empty()) {
    if (output.empty()) {
      std::fprintf(stderr, "--merge needs --output=FILE\n");
      return 2;
    }
    return ExportLastTwoWaves(merge, output, command);
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  tide::RegisterTideStrings();
  const std::vector<long> sizes = given ? std::vector<long>{given} : std::vector<long>{2000, 8000};
  std::vector<std::vector<double>> medians(2);
  for (long n : sizes) {
    for (bool strict : {false, true}) {
      std::vector<double> ms;
      std::size_t matched = 0, added = 0, report = 0;
      unsigned long long digest = 0;
      for (int run = 0; run < runs; ++run) {
        nuvra_wave::CCampaign campaign;
        std::unique_ptr<CQuestionnaire> source;
        Build(n, strict, campaign, source);
        tide::SReconcileContext context;
        context.campaign = &campaign;
        tide::ReconcileRecords records;
        std::string text;
        auto t0 = std::chrono::steady_clock::now();
        const bool ok = tide::ReconcileWave(context, kMeasuredWave, records, text, false, false, nullptr, nullptr, false, false);
        auto t1 = std::chrono::steady_clock::now();
        if (!ok) {
          std::fprintf(stderr, "the run failed\n");
          return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        const auto& data = campaign.Waves[1]->Volumes[0]->ReconcileData;
        matched = data.newQuestionMatchings.size();
        added = data.unmatchedSourceQuestions.size();
        report = text.size();
        digest = Digest(campaign);
        for (auto& [id, record] : records) tide::DeleteRemovedMatchings(*record);
      }
      std::sort(ms.begin(), ms.end());
      medians[strict ? 1 : 0].push_back(ms[ms.size() / 2]);
      std::printf("ReconcileWave %ld x %ld questions, 10 responses each, %s: %zu matched, %zu added, report %zu "
                  "bytes, result %016llx; median %.1f ms (best %.1f, worst %.1f, %d runs)\n",
                  n, n, strict ? "strict" : "in turn", matched, added, report, digest, ms[ms.size() / 2],
                  ms.front(), ms.back(), runs);
    }
  }
  // Four times the questions: 16 would be quadratic, 4 linear.
  if (sizes.size() == 2)
    for (int strict = 0; strict < 2; ++strict)
      std::printf("growth from %ld to %ld questions, %s: %.1f times\n", sizes[0], sizes[1],
                  strict ? "strict" : "in turn", medians[strict][1] / medians[strict][0]);
  std::vector<double> redo, removeWave;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const long n = sizes[k];
    SRemovalTimes times;
    for (int run = 0; run < runs; ++run)
      if (!TimeRemovals(n, times)) {
        std::fprintf(stderr, "a removal failed\n");
        return 1;
      }
    redo.push_back(Median(times.redo));
    removeWave.push_back(Median(times.removeWave));
    std::printf("Redo Reconciliation %ld questions, in turn: median %.1f ms (unreconcile alone %.1f ms), "
                "%.2f times the reconciliation alone\n",
                n, redo.back(), Median(times.unreconcile), redo.back() / medians[0][k]);
    std::printf("Remove Wave %ld questions (its volume, then the wave): median %.1f ms\n", n,
                removeWave.back());
  }
  if (sizes.size() == 2) {
    std::printf("growth from %ld to %ld questions, Redo Reconciliation: %.1f times\n", sizes[0], sizes[1],
                redo[1] / redo[0]);
    std::printf("growth from %ld to %ld questions, Remove Wave: %.1f times\n", sizes[0], sizes[1],
                removeWave[1] / removeWave[0]);
  }
  return 0;
}
