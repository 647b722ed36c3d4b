// A campaign of two reconciled waves spoiled once for every kind of
// validation finding, shared by the validation and correction worker tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "platform/ui/testing/TestSupport.h"

// Two reconciled waves built by commands, then spoiled once for every kind
// of finding.
struct SVaCampaign {
  nuvtest::CTempFolder folder;
  // On the heap, so a test may hand it to an application core.
  std::unique_ptr<nuvra_wave::CCampaign> owned = std::make_unique<nuvra_wave::CCampaign>();
  nuvra_wave::CCampaign& c = *owned;
  tide::CCommandHistory history;
  nuvra_wave::CVolume *v1 = nullptr, *v2 = nullptr, *broken = nullptr;

  nuvra_wave::CVolume* NewVolume(nuvra_wave::CWave* wave, const std::string& path, std::int32_t ancestor) {
    tide::SNewVolumeValues values;
    values.name = "Volume of " + wave->Name;
    values.ancestorId = ancestor;
    values.questionMethods = {1};
    values.responseMethods = {1};
    values.questionSource.SourceString = path;
    auto command = std::make_unique<tide::CCmdNewVolume>(&c, wave, values);
    tide::CCmdNewVolume* raw = command.get();
    EXPECT_TRUE(rtest::Run(history, std::move(command)));
    return raw->GetNewVolume();
  }
  nuvra_wave::CWave* NewWave(const std::string& name) {
    auto command = std::make_unique<tide::CCmdNewWave>(&c, -1, name, "", nuvra_wave::SOleDate{},
                                                       nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
    tide::CCmdNewWave* raw = command.get();
    EXPECT_TRUE(rtest::Run(history, std::move(command)));
    return raw->GetNewWave();
  }
  void Reconcile(nuvra_wave::CWave* wave) {
    EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdReconcileWave>(rtest::Context(c), wave, false, false,
                                                                              nullptr, nullptr, false, false)));
  }

  explicit SVaCampaign(bool spoil = true) {
    rtest::Context(c);
    std::vector<rtest::SSrcQuestion> w1 = {rtest::Closed(10, "AGE", 3, 100), rtest::Closed(11, "REGION", 2, 110),
                                           rtest::Closed(12, "COMMENT", 0, 0)};
    w1[2].type = 4;
    w1[0].captions[1036] = {"age", "Quel âge ?"};
    std::vector<rtest::SSrcQuestion> w2 = w1;
    const std::string p1 = rtest::WriteSource(folder.Path(), "w1.qes", *rtest::MakeSource({1033, 1036}, w1));
    const std::string p2 = rtest::WriteSource(folder.Path(), "w2.qes", *rtest::MakeSource({1033, 1036}, w2));
    nuvra_wave::CWave* wave1 = NewWave("one");
    v1 = NewVolume(wave1, p1, -1);
    EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, v1, 1033)));
    Reconcile(wave1);
    nuvra_wave::CWave* wave2 = NewWave("two");
    v2 = NewVolume(wave2, p2, v1->VolumeID);
    EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, v2, 1033)));
    Reconcile(wave2);
    if (!spoil) return;
    nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");
    nuvra_wave::CQuestion* region = c.FindQuestionByShortcut("REGION");
    nuvra_wave::CQuestion* comment = c.FindQuestionByShortcut("COMMENT");
    // A matching of a campaign question and of a response that do not exist.
    v1->AddQuestionMatching(tide::NewQuestionMatching(999, "10", *v1));
    auto stray = tide::NewModalityMatching(9999, "100", *v1, *age);
    v1->AddModalityMatching(std::move(stray));
    // A source response and a source question that are gone.
    v2->AddModalityMatching(tide::NewModalityMatching(age->Modalities[2]->ModalityID, "555", *v2, *age));
    v1->FindModalityMatchingAt(age->Modalities[2]->ModalityID, v1->VolumeID)->EndVolumeID = v1->VolumeID;
    v2->AddQuestionMatching(tide::NewQuestionMatching(region->QuestionID, "77", *v2));
    v1->FindQuestionMatching(region->QuestionID)->EndVolumeID = v1->VolumeID;
    // Deleted in the first wave, matched on; a loop on one side only.
    age->Modalities[0]->IsDeleted = 1;
    age->Modalities[0]->DeletionWaveID = wave1->WaveID;
    comment->IsDeleted = 1;
    comment->DeletionWaveID = wave2->WaveID;
    age->ElementType = 2;
    // A language of the sources the campaign lacks, a reconciled volume without its file, the Wave responses swapped.
    c.RemoveLanguage(1036);
    broken = NewVolume(wave2, folder.File("gone.qes"), -1);
    broken->Status = nuvra_wave::CVolume::kStatusReconciled;
    nuvra_wave::CQuestion* waveQuestion = c.FindQuestion(nuvra_wave::kWaveQuestionID);
    std::swap(waveQuestion->Modalities[0]->ModalityOrder, waveQuestion->Modalities[1]->ModalityOrder);
  }
};

