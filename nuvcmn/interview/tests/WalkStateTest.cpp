// The walk state in the interview's archive and data file: a walk read back
// goes on as the one that was saved; older files still read.
#include <gtest/gtest.h>

#include <filesystem>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/testing/TestSupport.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

// The tests share this survey and engine. The engine is built from the questionnaire's raw
// pointer, so q is declared before m and destroyed after it.
struct WalkStateTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CMasqueSaisie m{q.get()};
  nuvtest::CTempFolder dir;

  void SetUp() override {
    nuvtest::AddRotations(*q);
    // Read back, this routing must give the order 9, 8 for the loop, and the next one the ignored
    // codes 5 and 6 for the question it targets.
    AddRouting(SurveyIds::kSingle, CFiltre::kChangeOrdre, SurveyIds::kLoop).SetValueIfTrue("{9 ; 8}");
    AddRouting(SurveyIds::kSingle, CFiltre::kIgnorerReponses, SurveyIds::kAfter).SetIgnoredReponses("5;6");
    AddRouting(SurveyIds::kSingle, CFiltre::kMessage, 0).SetMessage("Attention");
    // The version has to exist before a walk meets the routing to it: an unknown id would leave
    // the current version in place.
    q->AddVersion(std::make_unique<CVersion>(3, "V3"));
    AddRouting(SurveyIds::kSingle, CFiltre::kScenarioCourant, 0).m_versionId = 3;
    ASSERT_TRUE(m.Creer(9));
  }
  // Kind 10 applies whatever the answer, so leaving the starting question is enough to trigger the
  // routing. The raw pointer is taken before the move, which empties f; the questionnaire then
  // owns the filter and the caller can still set it up through the reference.
  CFiltre& AddRouting(int from, std::int16_t type, int to) {
    auto f = std::make_unique<CFiltre>();
    f->SetCodeQuestionDepart(from);
    f->SetTypeFiltre(type);
    f->SetCodeQuestionArrivee(to);
    f->m_conditionKind = 10;
    CFiltre* raw = f.get();
    q->AddFiltre(std::move(f));
    return *raw;
  }
  // Walks `steps` questions, answering each with its first response or a number.
  std::vector<int> Walk(CMasqueSaisie& e, int steps = -1) {
    std::vector<int> path;
    // The step count is tested before Avancer, so Walk(m, 8) stops with the eighth question
    // answered and still current. The default of -1 walks on until Avancer returns false.
    while ((steps < 0 || static_cast<int>(path.size()) < steps) && e.Avancer()) {
      int s = e.m_currentPosition;
      path.push_back(s);
      const CQuestion& question = q->GetQuestion(e.GetReponse(s).GetQuestionIndex());
      Err err;
      // Having responses is tested first, so a closed question gets a code whatever its type; the
      // type decides only for questions without responses.
      if (question.GetNbreModalite() > 0) e.StockerReponseModalite(s, true, {question.GetModalite(0).GetCode()}, err);
      else if (question.GetTypeQuestion() == nuv::kTypeNumeric) e.StockerReponseNumerique(s, "60", true, err);
      else if (question.GetTypeQuestion() == nuv::kTypeDate) e.StockerReponseDate(s, "2024-03-01", true, err);
      else e.StockerReponseOuverte(s, "texte", true, err);
    }
    return path;
  }
};

TEST_F(WalkStateTest, AWalkReadBackGoesOnAsTheSavedOne) {
  Walk(m, 8);  // past S: its routings have set an order, ignored codes, a message, a version
  ASSERT_TRUE(m.Save(dir.File("intvw1.dat")));
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(back.Read(dir.File("intvw1.dat")));
  EXPECT_TRUE(back.EqualData(m));
  EXPECT_TRUE(back.IsWalkStarted());
  EXPECT_EQ(back.m_currentPosition, m.m_currentPosition);
  EXPECT_EQ(back.GetWalkOrder(), m.GetWalkOrder());
  EXPECT_EQ(back.GetRoutingOrder(back.TrouverCodeQuestion(SurveyIds::kLoop, 2, -1)), (std::vector<std::int32_t>{9, 8}));
  EXPECT_EQ(back.GetIgnoredResponses(back.TrouverCodeQuestion(SurveyIds::kAfter, 2, -1)), (std::vector<std::int32_t>{5, 6}));
  ASSERT_EQ(back.GetRoutingMessages().size(), 1u);
  EXPECT_EQ(back.GetRoutingMessages()[0].text, "Attention");
  EXPECT_EQ(back.GetVersion(), 3);
  // Both engines walk from the saved position to the end, and the slots they visit must match. The
  // loop below then compares the answers this left in each slot.
  EXPECT_EQ(Walk(back), Walk(m));
  for (int s = 0; s < m.GetNbreReponse(); ++s) EXPECT_EQ(back.GetReponse(s), m.GetReponse(s)) << s;
}

TEST_F(WalkStateTest, TheScreenOutIsKept) {
  CQuota quota;
  nuvtest::AddQuota(quota, *q, 0);
  m.SetQuota(&quota);
  Walk(m);
  ASSERT_EQ(m.GetScreenOut(), 100);
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    m.Serialize(ar);
    ar.Close();
  }
  stream.Rewind();
  CMasqueSaisie back(q.get());
  CArchiveVersion in(&stream, CArchiveVersion::load);
  // This engine is never given a quota, so the 100 it reports comes from the archive.
  back.Serialize(in);
  EXPECT_EQ(back.GetScreenOut(), 100);
  // Going back before the screening answer clears it.
  back.ReculerUpTo(back.TrouverCodeQuestion(SurveyIds::kSingle, 2, -1));
  EXPECT_EQ(back.GetScreenOut(), -1);
}

TEST_F(WalkStateTest, AnArchiveOfTheOlderVersionReadsAsAWalkNotStarted) {
  Walk(m, 8);
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    // The version decides which parts Serialize handles, so it is set before the call, and again
    // on the loading side. With 510 the slots are stored without the walk state.
    ar.SetVersion(510);
    m.Serialize(ar);
    ar.Close();
  }
  stream.Rewind();
  CMasqueSaisie back(q.get());
  {
    CArchiveVersion in(&stream, CArchiveVersion::load);
    in.SetVersion(510);
    back.Serialize(in);
  }
  // EqualData holds although no walk is started here, so it compares the answers and not the
  // progress of the walk.
  EXPECT_TRUE(back.EqualData(m));
  EXPECT_FALSE(back.IsWalkStarted());
  EXPECT_TRUE(back.GetRoutingMessages().empty());
  // The same bytes read as the current version end too early.
  stream.Rewind();
  CArchiveVersion current(&stream, CArchiveVersion::load);
  CMasqueSaisie other(q.get());
  EXPECT_THROW(other.Serialize(current), CArchiveException);
}

TEST_F(WalkStateTest, AResumedWalkDrawsTheNumbersOfOneThatNeverStopped) {
  Walk(m, 4);
  // These draws move the generator past the point the walk alone would leave it at, so reseeding
  // or replaying the four steps would not give the same numbers.
  for (int i = 0; i < 3; ++i) m.GetRandom().Next();  // a script drew numbers
  ASSERT_TRUE(m.Save(dir.File("intvw3.dat")));
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(back.Read(dir.File("intvw3.dat")));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(back.GetRandom().NextBelow(100000), m.GetRandom().NextBelow(100000)) << i;
}

TEST_F(WalkStateTest, AWalkStateWithoutTheGeneratorStillReads) {
  Walk(m, 8);
  m.GetRandom().Next();
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    ar.SetVersion(510);  // slots only, then the first walk state layout by hand
    m.Serialize(ar);
    // The order and widths must stay exactly as they are, since the load reads them one by one.
    // The 3 is the version checked below.
    ar << std::int32_t{1} << true << false << std::int32_t{3} << std::int32_t{-1} << std::int32_t{-1}
       << std::int32_t{-11};
    ar.WriteString("");
    for (int list = 0; list < 4; ++list) ar.WriteCount(0);
    ar.Close();
  }
  stream.Rewind();
  CMasqueSaisie back(q.get());
  // No SetVersion(510) here: the load has to go past the slots and read the walk state written by
  // hand.
  CArchiveVersion in(&stream, CArchiveVersion::load);
  back.Serialize(in);
  EXPECT_TRUE(back.IsWalkStarted());
  EXPECT_EQ(back.GetVersion(), 3);
  CRandomSequence fresh(static_cast<std::uint32_t>(m.GetSeed()));
  // The archive holds no generator state, so the loaded engine starts again from the seed. The
  // extra draw from m above makes sure its own generator has moved on.
  EXPECT_EQ(back.GetRandom().GetState(), fresh.GetState());
}

TEST_F(WalkStateTest, ACutFileIsRefusedAndTheEngineKeepsItsState) {
  Walk(m, 8);
  const std::string path = dir.File("intvw2.dat");
  ASSERT_TRUE(m.Save(path));
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
  CMasqueSaisie other(q.get());
  // A different seed and a shorter walk make this interview differ from the saved one, so anything
  // taken over from the cut file would show.
  ASSERT_TRUE(other.Creer(4));
  Walk(other, 2);
  // The copy is taken after the walk and before the read, as the state that the failed read must
  // leave in place.
  CMasqueSaisie before = other;
  EXPECT_FALSE(other.Read(path));
  EXPECT_FALSE(other.GetLastError().empty());
  EXPECT_TRUE(other.EqualData(before));
  EXPECT_EQ(other.m_currentPosition, before.m_currentPosition);
}

}  // namespace
