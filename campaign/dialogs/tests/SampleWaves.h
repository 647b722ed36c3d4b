// What the merge tests build their campaigns of: the bundled sample's waves
// reconciled one after the other, and what a volume holds at itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/MatchCreationCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"

namespace mergetest {

// Runs a command as the test's campaign does (its history, or the core's).
using RunCommand = std::function<bool(std::unique_ptr<tide::CCmdVirtual>)>;

// A new wave `wave` with one volume `volume` reading its questions and its
// interviews from `source`, inheriting from `ancestor` (-1: none), its
// matchings analysed and the wave reconciled, by shortcut and captions.
// The new volume; null on a step that failed (the failure is reported).
inline nuvra_wave::CVolume* AddReconciledWave(nuvra_wave::CCampaign& c, const RunCommand& run,
                                              const std::string& wave, const std::string& description,
                                              const std::string& volume, const std::string& source,
                                              std::int32_t ancestor) {
  auto newWave = std::make_unique<tide::CCmdNewWave>(&c, -1, wave, description, nuvra_wave::SOleDate{},
                                                     nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
  tide::CCmdNewWave* waveCommand = newWave.get();
  if (!run(std::move(newWave))) return ADD_FAILURE() << "the wave " << wave, nullptr;
  tide::SNewVolumeValues values;
  values.name = volume;
  values.ancestorId = ancestor;
  values.ancestorValues = ancestor >= 0 ? 1 : 0;
  values.questionMethods = {0, 1, 2};
  values.responseMethods = {0, 1, 2};
  values.questionSource.SourceString = source;
  values.interviewSource.SourceString = source;
  auto newVolume = std::make_unique<tide::CCmdNewVolume>(&c, waveCommand->GetNewWave(), values);
  tide::CCmdNewVolume* volumeCommand = newVolume.get();
  if (!run(std::move(newVolume))) return ADD_FAILURE() << "the volume " << volume, nullptr;
  nuvra_wave::CVolume* made = volumeCommand->GetNewVolume();
  if (!run(std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, made, 1033)))
    return ADD_FAILURE() << "the matchings' analysis of " << volume, nullptr;
  if (!run(std::make_unique<tide::CCmdReconcileWave>(rtest::Context(c), waveCommand->GetNewWave(), false, false,
                                                     nullptr, nullptr, false, false)))
    return ADD_FAILURE() << "the reconciliation of " << wave, nullptr;
  return made;
}

// What a volume holds at itself: each question's source id and, under it,
// its responses' source ids.
inline std::map<std::string, std::string> HeldMatchings(const nuvra_wave::CVolume& volume) {
  std::map<std::string, std::string> held;
  std::multimap<std::int32_t, std::string> questions;
  volume.GetQuestionSourceIDs(volume.VolumeID, questions);
  for (const auto& [questionID, sourceID] : questions) {
    if (sourceID == "-1") continue;
    held["Q" + std::to_string(questionID)] = sourceID;
    std::map<std::int32_t, std::string> responses;
    volume.GetModalitySourceIDs(volume.VolumeID, questionID, responses, true);
    for (const auto& [modalityID, responseID] : responses)
      held["Q" + std::to_string(questionID) + " R" + std::to_string(modalityID)] = responseID;
  }
  return held;
}

}  // namespace mergetest
