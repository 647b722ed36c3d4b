/*
 * Runs ExportSubPopulation against a real survey file in three situations: a normal copy, an
 * exception raised part way, and a process killed in the middle. The fixture writes twelve
 * interviews, then builds a key map of the completed ones and a filter vector with one value per
 * row of that map; the tests hand both to the export. A good copy is judged by opening it as a
 * store and comparing ids and answers with the source, a broken one by the absence of the target
 * path.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "analysis/data/DataErrors.h"
#include "analysis/data/AnalysisTables.h"
#include "analysis/data/Export.h"
#include "analysis/study/Vecteur.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_dir.File("s.qes");
    m_q = nuvtest::MakeWideSurvey(5);
    auto store = nuvtest::MakeSurveyFile(m_path, *m_q);
    // The sixth argument of WriteMasque is the completed flag, so interviews 0, 5 and 10 are
    // stored as not completed and the key map built below has 9 rows.
    for (int i = 0; i < 12; ++i) {
      CMasqueSaisie m(m_q.get());
      m.Creer(i);
      CMasqueSaisie::ErrorPtr e;
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(m_q->GetQuestion(0).GetCodeQuestion(), {}), false,
                                           {m_q->GetQuestion(0).GetModalite(i % 4).GetCode()}, e));
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*m_q, m, id, 1, 0, i % 5 != 0, true, {}, nullptr)) << store->GetLastError();
      m_ids.push_back(id);
    }
    platform::jet::Database db = platform::jet::Database::Open(m_path, true);
    CTablesReponses reader(db);
    ASSERT_TRUE(reader.BuildKeyMap(1, 0, /*completedOnly*/ true, m_level0));
    m_filter.SetSize(static_cast<std::int32_t>(m_level0.size()));
    // The filter is indexed by key map row, not by interview id: of rows 0 to 8, the five even
    // ones get 1 and are kept.
    for (std::int32_t r = 0; r < m_filter.GetSize(); ++r) m_filter.SetAt(r, r % 2 ? 0.0 : 1.0);
  }
  // Applies the filter's parity rule to the map again, giving ids in key order; the tests compare
  // that order too.
  std::vector<std::int32_t> Expected() const {
    std::vector<std::int32_t> ids;
    for (const auto& [key, row] : m_level0)
      if (row % 2 == 0) ids.push_back(key.GetAt(0));
    return ids;
  }

  nuvtest::CTempFolder m_dir;
  std::string m_path;
  std::unique_ptr<CQuestionnaire> m_q;
  std::vector<std::int32_t> m_ids;
  KeyMap m_level0;
  CVecteur m_filter;
};

}  // namespace

TEST_F(ExportTest, SubPopulationCopyKeepsTheChosenInterviewsAndTheStoreOpensIt) {
  const std::string target = m_dir.File("sub.qes");
  SMessage error;
  ASSERT_TRUE(ExportSubPopulation(m_path, target, m_level0, m_filter, error)) << error;
  CDBStructure store(target);
  ASSERT_TRUE(store.Open(true)) << store.GetLastError();
  EXPECT_TRUE(stx::CheckSurveyDatabase(target));

  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store.GetInterviewIds(ids)) << store.GetLastError();
  EXPECT_EQ(ids, Expected());
  CQuestionnaire back;
  ASSERT_TRUE(back.Read(target)) << "the exported file reads as a questionnaire";
  EXPECT_EQ(back.GetNbreQuestion(), m_q->GetNbreQuestion());
  // The answers of the kept interviews are those of the original.
  platform::jet::Database a = platform::jet::Database::Open(m_path, true);
  platform::jet::Database b = platform::jet::Database::Open(target, true);
  auto ra = a.OpenRecordset(CTablesReponses::ResponseTableName(1));
  auto rb = b.OpenRecordset(CTablesReponses::ResponseTableName(1));
  ra.SetIndex("PrimaryKey");
  rb.SetIndex("PrimaryKey");
  const std::string field = CTablesReponses::FieldName(m_q->GetQuestion(0).GetCodeQuestion(), 1);
  for (std::int32_t id : Expected()) {
    ASSERT_TRUE(ra.SeekKeys("=", id));
    ASSERT_TRUE(rb.SeekKeys("=", id));
    EXPECT_EQ(rb.GetField(field).ToLong(0), ra.GetField(field).ToLong(0));
  }
}

TEST_F(ExportTest, FailurePartWayIsReportedAndLeavesNothingUnderTheTarget) {
  const std::string target = m_dir.File("sub.qes");
  SMessage error;
  // The callback throws from inside the export, which must turn the exception into a false result
  // and carry its text in the message.
  EXPECT_FALSE(ExportSubPopulation(m_path, target, m_level0, m_filter, error,
                                   [](int) { throw std::runtime_error("disk full"); }));
  EXPECT_EQ(error.id, kStrStepFailed);
  EXPECT_NE(Tx(error).find("disk full"), std::string::npos) << error;
  EXPECT_FALSE(platform::files::PathExists(target));
  EXPECT_FALSE(platform::files::PathExists(target + ".part"));
  // A copy that cannot be made at all.
  EXPECT_FALSE(ExportSubPopulation(m_dir.File("missing.qes"), target, m_level0, m_filter, error));
  EXPECT_FALSE(platform::files::PathExists(target));
}

TEST_F(ExportTest, KilledExportLeavesNothingUnderTheTarget) {
  const std::string target = m_dir.File("sub.qes");
  // The child writes to ready once the export has begun; nothing is written to hold, so the
  // child's read on it blocks until the signal.
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SMessage e;
    ExportSubPopulation(m_path, target, m_level0, m_filter, e, [&](int) {
      (void)!write(ready[1], "x", 1);
      char c;
      (void)!read(hold[0], &c, 1);  // held here until killed
    });
    // _exit leaves without running the exit handlers and static destructors the child inherited
    // from the test program.
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Proves the child died by the signal while held in the callback; a normal end through _exit
  // would not count.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(platform::files::PathExists(target));
  // The next export starts afresh over the left-over partial copy.
  SMessage error;
  ASSERT_TRUE(ExportSubPopulation(m_path, target, m_level0, m_filter, error)) << error;
  CDBStructure store(target);
  ASSERT_TRUE(store.Open(true));
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store.GetInterviewIds(ids));
  EXPECT_EQ(ids, Expected());
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);
}
