// A small campaign of two waves built and reconciled by commands, and the
// round trip every command of the engine is checked by: undo gives the
// campaign before, redo the one after with the same objects.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/tests/CampaignFixture.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "platform/ui/testing/TestSupport.h"

namespace rtest {

// A new campaign file holding `c`: a copy of an empty file made once per
// run, then the campaign saved into it, as a new file's first save does.
inline void CreateCampaignFileFromTemplate(const std::string& path, const nuvra_wave::CCampaign& c) {
  static nuvtest::CTempFolder folder;
  static const std::string empty = [] {
    const std::string file = folder.File("empty.vad");
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(file);
    EXPECT_TRUE(dao.CreateDatabase()) << dao.GetLastErrorText();
    return file;
  }();
  std::filesystem::remove(path);
  std::filesystem::copy_file(empty, path);
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  ASSERT_TRUE(dao.Open() && dao.SaveAll(c)) << dao.GetLastErrorText();
}

// Two waves of one volume each, the second inheriting from the first, both
// reconciled: wave 2 drops REGION's second response, renames REGION (a new
// question comes for it) and adds INCOME.
struct SCommandCampaign {
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  nuvra_wave::CVolume* v1 = nullptr;
  nuvra_wave::CVolume* v2 = nullptr;

  nuvra_wave::CWave* NewWave(const std::string& name) {
    auto command = std::make_unique<tide::CCmdNewWave>(&c, -1, name, "", nuvra_wave::SOleDate{},
                                                       nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
    tide::CCmdNewWave* raw = command.get();
    EXPECT_TRUE(Run(history, std::move(command)));
    return raw->GetNewWave();
  }
  nuvra_wave::CVolume* NewVolume(nuvra_wave::CWave* wave, const std::string& path, std::int32_t ancestor) {
    tide::SNewVolumeValues values;
    values.name = "Volume of " + wave->Name;
    values.ancestorId = ancestor;
    values.questionMethods = {0, 1, 2};
    values.responseMethods = {0, 1, 2};
    values.questionSource.SourceString = path;
    auto command = std::make_unique<tide::CCmdNewVolume>(&c, wave, values);
    tide::CCmdNewVolume* raw = command.get();
    EXPECT_TRUE(Run(history, std::move(command)));
    EXPECT_TRUE(Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, raw->GetNewVolume(), 1033)));
    return raw->GetNewVolume();
  }
  bool ReconcileWave(nuvra_wave::CWave* wave) {
    return Run(history, std::make_unique<tide::CCmdReconcileWave>(Context(c), wave, false, false,
                                                                         nullptr, nullptr, false, false));
  }

  // The two sources, written into `into`.
  struct SSources {
    std::string p1, p2;
    explicit SSources(const std::string& into) {
      std::vector<SSrcQuestion> w1 = {Closed(10, "AGE", 3, 100), Closed(11, "REGION", 2, 110)};
      std::vector<SSrcQuestion> w2 = w1;
      w2[0].responses.push_back({103, "4", {{1033, "AGE-r4"}}, ""});
      w2[1].shortcut = "AREA";
      w2.push_back(Closed(13, "INCOME", 2, 130));
      p1 = WriteSource(into, "w1.qes", *MakeSource({1033}, w1));
      p2 = WriteSource(into, "w2.qes", *MakeSource({1033}, w2));
    }
  };

  static const SSources& Shared() {
    static nuvtest::CTempFolder shared;
    static const SSources sources(shared.Path());
    return sources;
  }

  // `sharedSources`: the sources written once per run, for tests that make
  // many of these campaigns and change no source; else in the campaign's folder.
  explicit SCommandCampaign(bool reconcileSecond = true, bool sharedSources = false) {
    std::unique_ptr<SSources> own;
    if (!sharedSources) own = std::make_unique<SSources>(folder.Path());
    const SSources& sources = sharedSources ? Shared() : *own;
    const std::string& p1 = sources.p1;
    const std::string& p2 = sources.p2;
    Context(c);
    nuvra_wave::CWave* wave1 = NewWave("one");
    v1 = NewVolume(wave1, p1, -1);
    EXPECT_TRUE(ReconcileWave(wave1));
    nuvra_wave::CWave* wave2 = NewWave("two");
    v2 = NewVolume(wave2, p2, v1->VolumeID);
    if (reconcileSecond) {
      EXPECT_TRUE(ReconcileWave(wave2));
    }
  }
};

// Saves the campaign into the file it was read from and checks that the file
// reads back as a fresh file written from the same campaign does (but for
// the languages the campaign took out); `reopened`, when given, takes the
// campaign read back (without those languages).
inline void ExpectSavedInPlace(const nuvra_wave::CCampaign& c, const std::string& path,
                               const std::string& fresh,
                               std::unique_ptr<nuvra_wave::CCampaign>* reopened = nullptr) {
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  ASSERT_TRUE(dao.Open() && dao.SaveAll(c)) << dao.GetLastErrorText();
  dao.Close();
  CreateCampaignFileFromTemplate(fresh, c);
  // A language taken out of the campaign stays in its file by design.
  auto saved = vadtest::ReadCampaignFile(path);
  std::vector<std::int32_t> kept;
  for (const auto& language : saved->Languages)
    if (language && !c.FindLanguage(language->LanguageID)) kept.push_back(language->LanguageID);
  for (std::int32_t id : kept) saved->RemoveLanguage(id);
  vadtest::ExpectSameCampaign(*vadtest::ReadCampaignFile(fresh), *saved);
  if (reopened) *reopened = std::move(saved);
}

inline std::set<const void*> CampaignObjects(const nuvra_wave::CCampaign& c) {
  std::set<const void*> objects;
  for (const auto& q : c.Questions) objects.insert(q.get());
  for (const auto& r : c.Modalities) objects.insert(r.get());
  for (const auto& w : c.Waves) {
    objects.insert(w.get());
    for (const auto& v : w->Volumes) {
      objects.insert(v.get());
      for (const auto& m : v->QuestionMatchings) objects.insert(m.get());
      for (const auto& m : v->ModalityMatchings) objects.insert(m.get());
    }
  }
  return objects;
}

// Runs the command, undoes and redoes it twice; answers the dump after.
inline std::string CommandRoundTrip(SCommandCampaign& s, std::unique_ptr<tide::CCmdVirtual> command) {
  const std::string before = Dump(s.c);
  EXPECT_TRUE(Run(s.history, std::move(command)));
  const std::string after = Dump(s.c);
  const std::set<const void*> objects = CampaignObjects(s.c);
  EXPECT_NE(before, after);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(Dump(s.c), before) << "round " << round;
    EXPECT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(Dump(s.c), after) << "round " << round;
    EXPECT_EQ(CampaignObjects(s.c), objects) << "round " << round;
  }
  return after;
}

}  // namespace rtest
