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
// Then the steps taken back, each through the command history as Tide runs
// them, on a campaign of two such waves read from their files: the first
// wave's reconciliation (every question new) and the second's, each with its
// Undo and Redo; Redo Reconciliation of the second wave and its Undo; Merge
// Waves of the two and its Undo; each with its growth. --steps runs these
// alone, for a profile of them. With --cold each of these steps starts from
// empty caches, as a user's Ctrl+Z comes after the window has painted and
// the report was read: 96 MB are written and read before each step, so that
// a small campaign's Undo no longer finds in the caches what the step before
// it just read, where a large one's cannot.
// --write-sample=DIR (with --size=N) writes the bundled sample's three waves
// with N generated questions more each (EnlargedWaves.h), DIR/cafe-waveW.qes,
// as the tests that take these steps back read them.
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchSize.h"
#include "bench/tide_reconcile/EnlargedWaves.h"
#include "campaign/commands/CommandHistory.h"
#include "campaign/commands/CommandStrings.h"
#include "campaign/commands/MetaCommands.h"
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
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/RuleCommands.h"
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

// ---- Steps taken back ----

bool Run(tide::CCommandHistory& history, std::unique_ptr<tide::CCmdVirtual> command) {
  std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
  std::unique_ptr<tide::SPreCommandCallbacks> pre;
  std::unique_ptr<tide::SViewSelection> view;
  return history.ExecuteAndRecordCommand(command, delegates, pre, view);
}

// A wave of one volume reading `source`, its Wave question matched; not reconciled.
nuvra_wave::CWave* AddWave(nuvra_wave::CCampaign& c, tide::CCommandHistory& history, const std::string& source,
                           std::int32_t ancestor) {
  auto wave = std::make_unique<tide::CCmdNewWave>(&c, -1, "W", "", nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{},
                                                  nuvra_wave::SOleDate{});
  tide::CCmdNewWave* made = wave.get();
  if (!Run(history, std::move(wave))) return nullptr;
  tide::SNewVolumeValues values;
  values.name = "V";
  values.ancestorId = ancestor;
  values.questionMethods = {1, 2, 3};
  values.responseMethods = {1, 2};
  values.questionSource.SourceString = source;
  values.interviewSource.SourceString = source;
  auto volume = std::make_unique<tide::CCmdNewVolume>(&c, made->GetNewWave(), values);
  tide::CCmdNewVolume* volumeCommand = volume.get();
  if (!Run(history, std::move(volume)) ||
      !Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, volumeCommand->GetNewVolume(), 1033)))
    return nullptr;
  return made->GetNewWave();
}

std::unique_ptr<tide::CCmdVirtual> ReconcileQuestions(nuvra_wave::CCampaign& c, nuvra_wave::CWave* wave) {
  tide::SReconcileContext context;
  context.campaign = &c;
  auto composite = std::make_unique<tide::CMetaReconcileWaveCmd>(tide::IDS_RECONCILE_WAVE_DESCRIPTION, wave);
  composite->AddCommand(
      std::make_unique<tide::CCmdReconcileWave>(context, wave, false, false, nullptr, nullptr, false, false));
  composite->AddCommand(std::make_unique<tide::CCmdPrepDefLang>(&c));
  return composite;
}

// Writes and reads a buffer larger than every cache level, leaving none of
// the campaign's objects in them.
void EmptyCaches() {
  static std::vector<unsigned char> buffer(96u << 20);
  static unsigned sum = 0;
  for (std::size_t i = 0; i < buffer.size(); i += 64) buffer[i] = static_cast<unsigned char>(i + sum);
  for (std::size_t i = 0; i < buffer.size(); i += 64) sum += buffer[i];
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (sum == 1) std::fputc(' ', stderr);  // keeps the reads
}

struct SUndoTimes {
  // Each step, then its Undo, then its Redo where it has one.
  std::vector<double> first[3], second[3], redo[2], merge[2];
  // The campaign's digest after each step, Undo and Redo of the last run,
  // mixed, to compare two builds' results.
  unsigned long long digest = 0;
};

// One run on the files of the folder; false when a step fails.
bool TimeUndos(const std::string& folder, SUndoTimes& times, bool cold) {
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  const std::string campaignSide = folder + "/campaign.qes", waveSide = folder + "/wave.qes";
  times.digest = 0;
  const auto timed = [&](std::vector<double>& into, const std::function<bool()>& step) {
    if (cold) EmptyCaches();
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = step();
    into.push_back(Milliseconds(t0));
    times.digest = times.digest * 1099511628211ull ^ Digest(c);
    return ok;
  };
  // The step, its Undo and, when asked, its Redo (the campaign then as after the step).
  const auto steps = [&](std::vector<double>* into, std::unique_ptr<tide::CCmdVirtual> command, bool redo) {
    if (!command || !timed(into[0], [&] { return Run(history, std::move(command)); }) ||
        !timed(into[1], [&] { return history.UndoLastCommandGroup(); }))
      return false;
    return !redo || timed(into[2], [&] { return history.RedoLastCommandGroup(); });
  };
  nuvra_wave::CWave* first = AddWave(c, history, campaignSide, -1);
  if (!first || !steps(times.first, ReconcileQuestions(c, first), true)) return false;
  nuvra_wave::CWave* second = AddWave(c, history, waveSide, first->Volumes.front()->VolumeID);
  if (!second || !steps(times.second, ReconcileQuestions(c, second), true)) return false;
  // Redo Reconciliation as the tree builds it.
  {
    tide::SReconcileContext context;
    context.campaign = &c;
    auto composite = std::make_unique<tide::CMetaReReconcileWaveCmd>(tide::IDS_RERECONCILE_WAVE, second);
    composite->AddCommand(std::make_unique<tide::CCmdUnreconcileVolume>(&c, second->Volumes.front()->VolumeID, false));
    composite->AddCommand(std::make_unique<tide::CCmdReopenWaveInheritance>(&c, second->WaveID));
    composite->AddCommand(
        std::make_unique<tide::CCmdReconcileWave>(context, second, false, false, nullptr, nullptr, false, false));
    if (!steps(times.redo, std::move(composite), false)) return false;
  }
  const std::vector<std::int32_t> ids{first->WaveID, second->WaveID};
  const std::string output = folder + "/merged.qes";
  std::error_code ec;
  std::filesystem::remove(output, ec);
  std::atomic<bool> cancel{false};
  std::atomic<int> progress{0};
  std::string error;
  tide::SMergeExport merge = tide::MakeMergeExport(c, ids);
  merge.language = 1033;
  if (!tide::ExportMergedWaves(merge, output, cancel, progress, error)) {
    std::fprintf(stderr, "the merge export failed: %s\n", error.c_str());
    return false;
  }
  tide::SReconcileContext context;
  context.campaign = &c;
  return steps(times.merge, tide::MakeMergeWavesCommand(c, context, ids, "", output), false);
}

int WriteSample(long n, const std::string& folder) {
  CDBStructure::InstallQuestionnaireReader();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const char* samples = std::getenv("NUV_SAMPLES");
  const std::string from = samples ? samples : "build/samples";
  for (int w = 1; w <= 3; ++w) {
    const std::string name = "/cafe-wave" + std::to_string(w) + ".qes";
    std::string error;
    if (!enlarged::WriteEnlargedWave(from + name, folder + name, w, n, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  std::printf("%s/cafe-wave1.qes to cafe-wave3.qes: the sample's waves with %ld questions more each\n",
              folder.c_str(), n);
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
  bool command = false, stepsOnly = false, cold = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--steps") == 0) stepsOnly = true;
    if (std::strcmp(argv[i], "--cold") == 0) cold = true;
    if (std::strncmp(argv[i], "--write=", 8) == 0) return WriteFiles(given ? given : 2000, argv[i] + 8);
    if (std::strncmp(argv[i], "--write-sample=", 15) == 0) return WriteSample(given ? given : 2000, argv[i] + 15);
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
  for (long n : stepsOnly ? std::vector<long>{} : sizes) {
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
  if (sizes.size() == 2 && !stepsOnly)
    for (int strict = 0; strict < 2; ++strict)
      std::printf("growth from %ld to %ld questions, %s: %.1f times\n", sizes[0], sizes[1],
                  strict ? "strict" : "in turn", medians[strict][1] / medians[strict][0]);
  std::vector<double> redo, removeWave;
  for (std::size_t k = 0; k < (stepsOnly ? 0 : sizes.size()); ++k) {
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
  if (sizes.size() == 2 && !stepsOnly) {
    std::printf("growth from %ld to %ld questions, Redo Reconciliation: %.1f times\n", sizes[0], sizes[1],
                redo[1] / redo[0]);
    std::printf("growth from %ld to %ld questions, Remove Wave: %.1f times\n", sizes[0], sizes[1],
                removeWave[1] / removeWave[0]);
  }
  // The steps taken back, on files.
  CDBStructure::InstallQuestionnaireReader();
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("tide_reconcile_bench_" + std::to_string(::getpid()))).string();
  std::vector<std::vector<double>> rows;
  const char* names[] = {"first wave's reconciliation (every question new)", "  its Undo", "  its Redo",
                         "second wave's reconciliation", "  its Undo", "  its Redo",
                         "Redo Reconciliation of the second wave", "  its Undo",
                         "Merge Waves of the two", "  its Undo"};
  for (long n : sizes) {
    if (WriteFiles(n, folder) != 0) return 1;
    SUndoTimes times;
    for (int run = 0; run < runs; ++run)
      if (!TimeUndos(folder, times, cold)) {
        std::fprintf(stderr, "a step taken back failed\n");
        return 1;
      }
    std::vector<double> medians;
    for (int k = 0; k < 3; ++k) medians.push_back(Median(times.first[k]));
    for (int k = 0; k < 3; ++k) medians.push_back(Median(times.second[k]));
    for (int k = 0; k < 2; ++k) medians.push_back(Median(times.redo[k]));
    for (int k = 0; k < 2; ++k) medians.push_back(Median(times.merge[k]));
    for (std::size_t k = 0; k < medians.size(); ++k)
      std::printf("%ld questions, %s%s: median %.2f ms\n", n, names[k], cold ? " (from empty caches)" : "",
                  medians[k]);
    std::printf("%ld questions, the steps taken back: result %016llx\n", n, times.digest);
    rows.push_back(medians);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (rows.size() == 2)
    for (std::size_t k = 0; k < rows[0].size(); ++k)
      std::printf("growth from %ld to %ld questions, %s%s: %.1f times\n", sizes[0], sizes[1], names[k],
                  cold ? " (from empty caches)" : "", rows[1][k] / rows[0][k]);
  return 0;
}
