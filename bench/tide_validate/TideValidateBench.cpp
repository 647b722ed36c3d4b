// ValidateCampaign of a campaign of 10 waves of 3 volumes, each volume with
// --size=N (default 1000) question matchings of 3 responses each to its own
// source file of N questions. Each run reads every source again (a fresh
// campaign each time), as validation after an open does. Prints the median
// of the runs on 1 and on 2 threads.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/Validation.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"

namespace {

// This makes 30 volumes; at 1000 questions they hold 30,000 question matchings and 90,000 response
// matchings. Response identifiers advance by 10 per question, so more than 10 responses would make
// those of neighbouring questions collide.
constexpr int kWaves = 10, kVolumes = 3, kResponses = 3;

// Writes the one master file that Build copies for each volume. The codes given here must stay in
// step with the source identifiers that Build writes into its matchings, or validation would look
// for items the file does not have.
std::string WriteSourceFile(const std::string& folder, long n) {
  CQuestionnaire source;
  source.AddLanguage(std::make_unique<CLanguage>(1033, true));
  source.SetCurrentLanguage(1033);
  for (long i = 0; i < n; ++i) {
    auto q = std::make_unique<CQuestion>(1, 1, "Q" + std::to_string(i));
    q->SetCodeQuestion(static_cast<std::int32_t>(5000 + i));
    q->SetShortCaption(1033, "question " + std::to_string(i));
    for (int r = 0; r < kResponses; ++r) {
      auto m = std::make_unique<CModalite>(static_cast<std::int32_t>(500000 + 10 * i + r), "");
      m->SetShortCaption(1033, "response " + std::to_string(r));
      q->AddModalite(std::move(m));
    }
    source.AddQuestion(std::move(q));
  }
  const std::string path = folder + "/source.qes";
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  // The caller gets only a path and no sign of failure, so a failed save ends the process here.
  if (!source.SaveToQesFormat(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

// Builds the campaign in memory and its source files on disk. main calls it before starting the
// clock, so neither the copying nor the matchings count in the measured time.
std::unique_ptr<nuvra_wave::CCampaign> Build(long n, const std::string& folder, const std::string& master) {
  auto c = std::make_unique<nuvra_wave::CCampaign>();
  auto language = std::make_unique<nuvra_wave::CLanguage>(1033);
  language->IsDefault = 1;
  c->AddLanguage(std::move(language));
  for (long i = 0; i < n; ++i) {
    auto q = tide::NewCampaignQuestion(*c, nullptr, "Q" + std::to_string(i), -1);
    // Sets the identifier by position, because the matchings below find their question again as
    // 100 + i.
    q->QuestionID = static_cast<std::int32_t>(100 + i);
    q->Order = static_cast<std::int32_t>(i);
    q->QuestionType = 1;
    // Volume 1 is the first one numbered below, so each question appears from the start, and its
    // open end keeps it present through the last wave.
    q->AppearanceVolumeID = 1;
    q->DeletionWaveID = nuvra_wave::kOpenEnd;
    // Taken before the move: the campaign then owns the question, and this pointer still serves to
    // attach the responses.
    nuvra_wave::CQuestion* question = q.get();
    c->AddQuestion(std::move(q));
    for (int r = 0; r < kResponses; ++r) {
      auto m = std::make_unique<nuvra_wave::CModality>();
      m->ModalityID = static_cast<std::int32_t>(100000 + 10 * i + r);
      m->QuestionID = question->QuestionID;
      m->ModalityOrder = r;
      m->AppearanceVolumeID = 1;
      m->DeletionWaveID = nuvra_wave::kOpenEnd;
      // The question gets a plain pointer while the campaign takes ownership on the next line, so
      // the pointer has to be handed over before the move empties m.
      question->AddModality(m.get());
      c->AddModality(std::move(m));
    }
  }
  // Counts on across the waves, so volume identifiers and file names stay unique: wave 1 has
  // volumes 1 to 3, wave 2 has 4 to 6, and the last is 30.
  std::int32_t id = 0;
  for (int w = 1; w <= kWaves; ++w) {
    auto wave = std::make_unique<nuvra_wave::CWave>();
    wave->WaveID = wave->WaveOrder = w;
    nuvra_wave::CWave* raw = wave.get();
    c->AddWave(std::move(wave));
    for (int k = 0; k < kVolumes; ++k) {
      auto volume = std::make_unique<nuvra_wave::CVolume>();
      volume->VolumeID = volume->InheritsFromVolumeID = ++id;
      volume->WaveID = w;
      volume->Status = nuvra_wave::CVolume::kStatusReconciled;
      // Each volume its own file, as each wave has its own source.
      const std::string path = folder + "/v" + std::to_string(id) + ".qes";
      // Each run builds the same file names in the same folder, so without overwriting, the copy
      // would throw from the second run on.
      std::filesystem::copy_file(master, path, std::filesystem::copy_options::overwrite_existing);
      // Only the path is stored; Build itself loads no questionnaire into the volume.
      volume->MetaData.SourceString = path;
      nuvra_wave::CVolume* v = volume.get();
      raw->AddVolume(std::move(volume));
      for (long i = 0; i < n; ++i) {
        // The result is dereferenced unchecked, which relies on the first loop having added
        // identifiers 100 to 99 + n.
        const nuvra_wave::CQuestion& q = *c->FindQuestion(static_cast<std::int32_t>(100 + i));
        // Source identifiers are the file's codes as text. For i = 7, question 107 is matched to
        // "5007", and its response 2, identifier 100072, to "500072".
        v->AddQuestionMatching(tide::NewQuestionMatching(q.QuestionID, std::to_string(5000 + i), *v));
        for (int r = 0; r < kResponses; ++r)
          v->AddModalityMatching(tide::NewModalityMatching(q.Modalities[r]->ModalityID,
                                                           std::to_string(500000 + 10 * i + r), *v, q));
      }
    }
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 1000);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  tide::RegisterTideStrings();
  CDBStructure::InstallQuestionnaireReader();
  // The process identifier keeps two benches running at once out of each other's files.
  const std::string folder = (std::filesystem::temp_directory_path() / ("tide-validate-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(folder);
  const std::string master = WriteSourceFile(folder, n);
  for (int threads : {1, 2}) {
    std::vector<double> times;
    bool valid = false;
    for (int run = 0; run < runs; ++run) {
      // Built inside the loop, so no run can reuse sources that an earlier run loaded into its
      // campaign.
      auto campaign = Build(n, folder, master);
      tide::ValidationFindings findings;
      const auto start = std::chrono::steady_clock::now();
      tide::ValidateCampaign(nullptr, *campaign, findings, threads);
      // The generated campaign has no Wave question, so only the matchings count.
      findings.waveOrderIsValid = true;
      // Overwritten by each run, so the note printed at the end speaks for the last run of this
      // thread count.
      valid = findings.missingSourceQuestions.empty() && findings.missingSourceResponses.empty() &&
              findings.unusableVolumes.empty() && findings.missingCampaignQuestions.empty() &&
              findings.missingCampaignResponses.empty() && findings.loopHierarchyMismatches.empty();
      // The clock is read after the checks above, so their few emptiness tests are part of the
      // time.
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("validate %d waves x %d volumes x %ld questions, %d thread(s): median %.1f ms (best %.1f, worst %.1f)%s\n",
                kWaves, kVolumes, n, threads, times[times.size() / 2], times.front(), times.back(),
                valid ? "" : " (findings in the matchings)");
  }
  std::error_code ec;
  // The overload with an error code does not throw on a failed removal, so leftover files do not
  // turn a finished measurement into a failure.
  std::filesystem::remove_all(folder, ec);
  return 0;
}
