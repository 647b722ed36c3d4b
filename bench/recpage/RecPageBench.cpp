// Tide's reconciliation page loading a generated wave: three volumes of one
// wave, --size=N campaign questions of 10 responses matched in each (2,000
// by default), N / 10 campaign questions no volume matches and N / 10
// source questions per volume no campaign question matches; one question in
// ten differs from its source in its long caption. Prints the first load
// (the differences computed) and the median of the cached loads, then 500
// cycles on the page: a matching broken by its command, made again by the
// undo, broken by the redo and made by a second undo, each refresh a patch
// of the question's rows. Needs a display (xvfb-run).
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/views/MatchingRules.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace {

// Builds one source question with ten responses, their codes running on from firstResponse and
// their entry codes "1" to "10". Build relies on that run when it recomputes a response's code for
// a matching instead of reading it back.
std::unique_ptr<CQuestion> SourceQuestion(std::int32_t id, const std::string& shortcut,
                                          const std::string& longCaption,
                                          std::int32_t firstResponse) {
  auto q = std::make_unique<CQuestion>(1, 1, shortcut);
  q->SetCodeQuestion(id);
  q->SetShortCaption(1033, shortcut + " short");
  q->SetLongCaption(1033, longCaption);
  for (int r = 0; r < 10; ++r) {
    auto m = std::make_unique<CModalite>(firstResponse + r, std::to_string(r + 1));
    m->SetShortCaption(1033, shortcut + " answer " + std::to_string(r + 1));
    q->AddModalite(std::move(m));
  }
  return q;
}

// Fills the campaign by numbering alone, so main and the matchings can work out an ID from the
// index i. For i = 7: campaign question 107, its modalities 100070 to 100079, source question 8
// and source responses 500080 to 500089.
void Build(nuvra_wave::CCampaign& c, long n) {
  auto wave = std::make_unique<nuvra_wave::CWave>();
  wave->WaveID = wave->WaveOrder = 1;
  wave->Name = "Wave";
  // Taken before the move, because the campaign owns the wave from the next line on and the
  // volumes are added to it later. The volumes and questions below are handled the same way.
  nuvra_wave::CWave* w = wave.get();
  c.AddWave(std::move(wave));
  std::vector<nuvra_wave::CVolume*> volumes;
  for (int v = 1; v <= 3; ++v) {
    auto volume = std::make_unique<nuvra_wave::CVolume>();
    volume->VolumeID = volume->InheritsFromVolumeID = v;
    volume->WaveID = 1;
    volume->Name = "Volume " + std::to_string(v);
    volume->Status = 2;
    volume->SourceQuestionnaire = std::make_unique<CQuestionnaire>();
    volume->SourceQuestionnaire->AddLanguage(std::make_unique<CLanguage>(1033, true));
    volume->SourceQuestionnaire->SetCurrentLanguage(1033);
    volumes.push_back(volume.get());
    w->AddVolume(std::move(volume));
  }
  // At least one question stays unmatched even when n is below 10. The default 2,000 gives 200, so
  // the loop makes 2,200 campaign questions and the last 200 get no matching.
  const long unmatched = std::max(1L, n / 10);
  for (long i = 0; i < n + unmatched; ++i) {
    const std::string shortcut = "Q" + std::to_string(i);
    auto q = tide::NewCampaignQuestion(c, nullptr, shortcut, -1);
    q->QuestionID = static_cast<std::int32_t>(100 + i);
    q->Order = static_cast<std::int32_t>(i + 1);
    q->QuestionType = 1;
    q->ElementType = 1;
    q->AppearanceVolumeID = 1;
    q->AddCaption(tide::NewQuestionCaption(q->QuestionID, 1033, shortcut + " short",
                                           shortcut + " long caption"));
    nuvra_wave::CQuestion* question = q.get();
    c.AddQuestion(std::move(q));
    for (int r = 0; r < 10; ++r) {
      auto m = std::make_unique<nuvra_wave::CModality>();
      m->ModalityID = static_cast<std::int32_t>(100000 + 10 * i + r);
      m->QuestionID = question->QuestionID;
      m->ModalityOrder = r + 1;
      m->EntryCode = std::to_string(r + 1);
      m->AppearanceVolumeID = 1;
      m->DeletionWaveID = nuvra_wave::kOpenEnd;
      m->AddCaption(tide::NewModalityCaption(question->QuestionID, m->ModalityID, 1033,
                                             shortcut + " answer " + std::to_string(r + 1)));
      // The question is given the bare pointer first, since m is empty once the next line hands
      // the modality to the campaign.
      question->AddModality(m.get());
      c.AddModality(std::move(m));
    }
    if (i >= n) continue;  // matched nowhere
    for (nuvra_wave::CVolume* v : volumes) {
      const std::int32_t sourceID = static_cast<std::int32_t>(1 + i);
      // Only the third volume differs, and only for i = 0, 10, 20 and so on: with n = 2,000 that
      // is 200 changed captions, while the other two volumes repeat the campaign's text.
      const std::string caption =
          i % 10 == 0 && v->VolumeID == 3 ? "changed caption" : shortcut + " long caption";
      v->SourceQuestionnaire->AddQuestion(
          SourceQuestion(sourceID, shortcut, caption, 500000 + 10 * sourceID));
      v->AddQuestionMatching(
          tide::NewQuestionMatching(question->QuestionID, std::to_string(sourceID), *v));
      // Pairs responses by position: the modality at index r, added in that order above, goes with
      // the source response numbered r places after the question's first. For i = 10 the source
      // question is 11 and its responses are 500110 to 500119.
      for (int r = 0; r < 10; ++r)
        v->AddModalityMatching(
            tide::NewModalityMatching(question->Modalities[static_cast<std::size_t>(r)]->ModalityID,
                                      std::to_string(500000 + 10 * sourceID + r), *v, *question));
    }
  }
  // The volumes can share these IDs because each has a questionnaire of its own. They start at
  // 900000, apart from the matched source questions numbered from 1; question 900003 gets
  // responses 11000030 to 11000039.
  for (nuvra_wave::CVolume* v : volumes)
    for (long i = 0; i < unmatched; ++i) {
      const std::int32_t id = static_cast<std::int32_t>(900000 + i);
      v->SourceQuestionnaire->AddQuestion(
          SourceQuestion(id, "S" + std::to_string(i), "left over", 2000000 + 10 * id));
    }
}

double Milliseconds(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 2000);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  tide::RegisterTideStrings();
  int rows = 0;
  double first = 0;
  std::vector<double> cached;
  double patchTime = 0, stepTime = 0;
  {
    // The core lives in this inner block so that it is destroyed before wxEntryCleanup takes the
    // toolkit down; only the plain figures outlive it for printing.
    tide::CWaveAppCore core;
    tide::InstallRuleCommands(core.Hooks());
    core.NewCampaign();
    Build(*core.GetCampaign(), n);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "recpage", wxDefaultPosition, wxSize(1200, 900));
    auto* page = new tide::CRightReconciliationPage(frame, core, -1);
    frame->Show();
    // The clock starts after the campaign is built and the frame shown, so the figure covers
    // LoadWave alone. This has to be the page's first load, as the later ones find the differences
    // already computed.
    auto t0 = std::chrono::steady_clock::now();
    if (!page->LoadWave(1)) {
      std::fprintf(stderr, "the load failed\n");
      return 1;
    }
    first = Milliseconds(t0);
    rows = page->QuestionGrid().GetRowCount() - tide::CWaveGridCtrl::kFixedRows;
    for (int run = 0; run < 3; ++run) {
      t0 = std::chrono::steady_clock::now();
      page->LoadWave(1);
      cached.push_back(Milliseconds(t0));
    }
    // 500 cycles on the page itself: a question's matching in the second
    // volume broken by its command, the matching made again by the undo,
    // broken again by the redo, made again by a second undo. Each is one
    // refresh of the rows the command touched, never a load.
    tide::CWaveGridCtrl& grid = page->QuestionGrid();
    // The page's counters run on from its creation, so the cycles are measured as differences from
    // these values.
    const int loadsBefore = page->GetLoadCount();
    const int refreshesBefore = page->GetRefreshCount();
    const double refreshBefore = page->GetRefreshMilliseconds();
    double commandTime = 0;
    for (int cycle = 0; cycle < 500; ++cycle) {
      // The stride spreads the cycles over the matched questions, and the remainder keeps i below
      // n, where every question has a matching. With n = 2,000, cycle 54 takes question 1998 and
      // cycle 55 wraps to 35. A smaller n may return to a question, which works because each cycle
      // ends with its matching made again.
      const long i = (cycle * 37) % n;
      int row = -1;
      // The key is the QuestionID that Build gave, 100 + i. Among that question's rows, the one
      // wanted holds 2 in column 9, the second volume. The row is looked up in every cycle,
      // because the refreshes patch the rows in between.
      for (int r = page->QuestionRows().GetFirstRowOfKey(100 + i); r != tide::kInvalidRow;
           r = page->QuestionRows().GetNextRowOfKey(100 + i))
        if (grid.GetItemData(r, 9) == 2) row = r;
      if (row < 0) {
        std::fprintf(stderr, "no row of Q%ld in the second volume\n", i);
        return 1;
      }
      // The break command takes no argument, so the focused cell tells it which row to act on.
      // Setting the focus and finding the row stay outside the timed part.
      grid.SetFocusCell(row, 4);
      t0 = std::chrono::steady_clock::now();
      page->OnBreakQuestionMatching();
      core.Undo();
      core.Redo();
      core.Undo();
      commandTime += Milliseconds(t0);
    }
    const int refreshes = page->GetRefreshCount() - refreshesBefore;
    // 500 cycles of four steps must give exactly 2,000 refreshes and no load; otherwise the
    // averages would describe something else and the run fails. Changing the number of cycles or
    // steps means changing this figure too.
    if (page->GetLoadCount() != loadsBefore || refreshes != 2000) {
      std::fprintf(stderr, "%d loads and %d refreshes during the cycles\n",
                   page->GetLoadCount() - loadsBefore, refreshes);
      return 1;
    }
    // Two averages over the same 2,000 steps: the first uses the time the page itself recorded for
    // its refreshes, the second the time measured around the commands, so it also includes the
    // command and history work.
    patchTime = (page->GetRefreshMilliseconds() - refreshBefore) / refreshes;
    stepTime = commandTime / refreshes;
    // The page was built on the core, so the frame is destroyed and its scheduled deletion carried
    // out here, before the block ends and the core goes.
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  // Sorting puts the median of the three cached loads at index 1, with the best and worst at the
  // ends; another number of runs would need another index.
  std::sort(cached.begin(), cached.end());
  std::printf(
      "LoadWave 3 volumes x %ld questions of 10 responses, %ld unmatched a side: %d rows; first "
      "load "
      "(differences computed) %.1f ms, cached load median %.1f ms (best %.1f, worst %.1f)\n",
      n, std::max(1L, n / 10), rows, first, cached[1], cached.front(), cached.back());
  std::printf(
      "refresh after a command, its undo or its redo (500 cycles of break, undo, redo, undo): "
      "%.3f ms a refresh, %.4f of a cached load; with the command and the history %.3f ms a step\n",
      patchTime, patchTime / cached[1], stepTime);
  wxEntryCleanup();
  return 0;
}
