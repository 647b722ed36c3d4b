// The bundled sample's interviews, walked by the engine, written through the
// inverted store and read back: every answer as the survey file holds it,
// other-specify texts (codes -id) included, whole and streamed.
#include <gtest/gtest.h>

#include "InvertedFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"
#include "tools/datastore/DBStructureInverted.h"

using nuvratools::CDBStructureInverted;

// Runs 150 generated interviews through a full round trip: fieldwork writes them to the survey
// file, the ordinary store reads each back, and the inverted store writes and rereads it. A text
// view taken before the inverted write serves as the expected value for both the whole and the
// streamed read. The two id lists are matched by position, so the inverted store must list
// interviews in the order they were written.
TEST(InvertedStoreSample, WalkedInterviewsWithOtherSpecifyTextsReadBackAsWritten) {
  const std::string folder = platform::files::CreateTempFolder("invsample", "");
  const std::string source = folder + "/cafe.qes", target = folder + "/cafe_inv.qes";
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(source));
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(source, 150, work)) << work.error;
  ASSERT_GT(work.otherTexts, 0);
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(source)) << q.GetLastError();
  q.PreparerSaisie();
  ASSERT_TRUE(q.SaveToQesFormat(target));

  CDBStructure db(source);
  ASSERT_TRUE(db.Open(false)) << db.GetLastError();
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.GetInterviewIds(ids));
  std::vector<std::string> written;
  // Codes of -11 and below count as other-specify answers, so -12 counts and -3 does not. The
  // total must end above zero, or the comparison would pass without having tried such a text.
  int otherAnswers = 0;
  {
    CDBStructureInverted inv(target, 2);
    ASSERT_TRUE(inv.Open(false));
    for (std::int32_t id : ids) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(db.ReadMasque(m, id, false)) << db.GetLastError();
      for (int s = 0; s < m.GetNbreReponse(); ++s)
        for (std::int32_t c : m.GetReponse(s).m_codes) otherAnswers += c <= -11;
      written.push_back(invtest::View(m));
      // The view is taken before the id is cleared, so it keeps the source id. The read loops put
      // ids[i] back before they compare, because the inverted store may have numbered the
      // interview differently.
      m.SetInterviewId(0);
      std::int32_t out = 0;
      ASSERT_TRUE(inv.WriteMasque(q, m, out, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), false));
    }
    ASSERT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  }
  ASSERT_GT(otherAnswers, 0) << "the walk gave no other-specify text";

  CDBStructureInverted inv(target, 2);
  ASSERT_TRUE(inv.Open(true));
  std::vector<std::int32_t> back;
  ASSERT_TRUE(inv.GetInterviewIds(back));
  ASSERT_EQ(back.size(), written.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    CMasqueSaisie m(&q);
    ASSERT_TRUE(inv.ReadMasque(m, back[i], false)) << inv.GetLastError();
    m.SetInterviewId(ids[i]);
    EXPECT_EQ(invtest::View(m), written[i]) << "interview " << ids[i];
  }
  // Streamed, as the exports read it.
  CDBStructureInverted streamed(target, 2);
  ASSERT_TRUE(streamed.Open(true));
  streamed.StreamReads();
  for (std::size_t i = 0; i < back.size(); ++i) {
    CMasqueSaisie m(&q);
    ASSERT_TRUE(streamed.ReadMasque(m, back[i], false)) << streamed.GetLastError();
    m.SetInterviewId(ids[i]);
    EXPECT_EQ(invtest::View(m), written[i]) << "interview " << ids[i] << ", streamed";
  }
  platform::files::RemoveFolder(folder);
}
