// Shared by the overwrite tests of the engine and of the batch verbs: the
// loop survey with seeded interviews and a numeric id above 100,000, in a
// survey file and an inverted folder, and its interviews read back.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InvertedFixture.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"

namespace overwritetest {

using nuvratools::CDBStructureInverted;
using nuvratools::CToolsData;

// The loop survey with four extra questions (X16 numeric is the id, set to
// 100001, 100002, ...; X17 open), in a survey file and an inverted folder.
// With `tableLoop` the loop C is a table loop.
struct SOverwriteSurvey {
  std::string path, invertedPath;
  std::unique_ptr<CQuestionnaire> q;
  std::vector<std::int32_t> ids;
};

inline SOverwriteSurvey MakeOverwriteSurvey(const std::string& path, int interviews, unsigned seed, bool semiOpen = false,
                                            bool tableLoop = false) {
  SOverwriteSurvey s;
  s.path = path;
  auto built = invtest::MakeLoopSurvey(4, semiOpen);
  if (tableLoop) {
    CQuestion& loop = *built->GetAdrQuestion(built->FindQuestionByShortcut("C"));
    loop.SetTypeQuestion(nuv::kLoopTable);
    loop.m_tableLoop = true;
  }
  {
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
  }
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(path));
  s.q->PreparerSaisie();
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  s.invertedPath = path.substr(0, path.size() - 4) + "-inv.qes";
  {
    CDBStructure invQes(s.invertedPath);
    EXPECT_TRUE(invQes.CreateDatabase(s.q->GetFileVersion()) && invQes.DoSaveQuestionnaire(*s.q));
  }
  CDBStructureInverted inv(s.invertedPath, 2);
  EXPECT_TRUE(inv.Open(false));
  std::mt19937 rng(seed);
  const std::int32_t idQuestion = s.q->GetQuestion(s.q->FindQuestionByShortcut("X16")).GetCodeQuestion();
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    CReponse& id = *m.GetAdrReponse(m.TrouverCodeQuestion(idQuestion, 2, -1));
    // Every seventh interview has no id: it pairs with nothing.
    id.SetReponse(i % 7 == 6 ? "" : std::to_string(100001 + i));
    id.SetState(i % 7 == 6 ? CReponse::kNotReached : CReponse::kStored);
    CMasqueSaisie copy(m);
    std::int32_t written = 0, invId = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, written, i + 1, m.GetAgentId(), m.IsCompleted(), false));
    EXPECT_TRUE(inv.WriteMasque(*s.q, copy, invId, i + 1, copy.GetAgentId(), copy.IsCompleted(), false));
    s.ids.push_back(written);
  }
  EXPECT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  return s;
}

inline std::unique_ptr<CToolsData> DataOf(const SOverwriteSurvey& s, bool inverted) {
  auto data = std::make_unique<CToolsData>(s.q.get(), inverted ? s.invertedPath : s.path, 0);
  if (inverted) {
    EXPECT_TRUE(data->SetSourceType(CToolsData::inverted));
  }
  return data;
}

inline std::vector<CMasqueSaisie> ReadAllOf(const CToolsData& data, const SOverwriteSurvey& s) {
  auto store = data.CreateStructure();
  EXPECT_TRUE(store && store->Open(true));
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(store->GetInterviewIds(ids));
  std::vector<CMasqueSaisie> all;
  for (const std::int32_t id : ids) {
    all.emplace_back(s.q.get());
    EXPECT_TRUE(store->ReadMasque(all.back(), id, false)) << id;
  }
  return all;
}

inline std::vector<std::string> ViewsOf(const std::vector<CMasqueSaisie>& all) {
  std::vector<std::string> out;
  for (const auto& m : all) out.push_back(invtest::View(m));
  return out;
}

}  // namespace overwritetest
