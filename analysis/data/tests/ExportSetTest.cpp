/*
 * Runs the question set export and the inversion, which writes the data folder, on a real survey
 * file of ten interviews, and compares the results with what the survey's own tables give. The
 * fixture fills the file through the store, then opens it again with a reader whose key map ties
 * interviews to rows. Export tests open the produced file and read its answers back; inversion
 * tests build a CLecteurReponses over the folder and check whether it takes answers from there or
 * from the tables. That choice rests on the stamp, its interview count and the mark of the
 * answers, so the tests damage these one at a time.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "analysis/data/DataFolder.h"
#include "analysis/data/AnalysisTables.h"
#include "analysis/data/Export.h"
#include "analysis/data/Inversion.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/tests/SmallStudy.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

class ExportSetTest : public zizuzoz::test::SmallStudyTest {
 protected:
  // The order matters: the interviews are written first, and only then is the file opened for
  // reading and the key map built, so the map covers all ten. A failed ASSERT here also keeps the
  // test body from running.
  void SetUp() override {
    SmallStudyTest::SetUp();
    m_path = m_dir.File("s.qes");
    m_q = nuvtest::MakeWideSurvey(4);  // closed, multiple, numeric, open
    m_store = nuvtest::MakeSurveyFile(m_path, *m_q);
    auto& store = m_store;
    // A fixed seed gives the same answers on each run; only the first and third questions depend
    // on it.
    std::mt19937 rng(5);
    for (int i = 0; i < 10; ++i) {
      CMasqueSaisie m(m_q.get());
      m.Creer(i);
      CMasqueSaisie::ErrorPtr e;
      const CQuestion& q1 = m_q->GetQuestion(0);
      const CQuestion& q2 = m_q->GetQuestion(1);
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(q1.GetCodeQuestion(), {}), false,
                                           {q1.GetModalite(static_cast<int>(rng() % 4)).GetCode()}, e));
      // Positions 1 and 4 are chosen for each interview, so the multiple question always has two
      // cells to compare. The store takes codes, while the tables read later hold positions.
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(q2.GetCodeQuestion(), {}), false,
                                           {q2.GetModalite(1).GetCode(), q2.GetModalite(4).GetCode()}, e));
      const int n = m.FindResponse(m_q->GetQuestion(2).GetCodeQuestion(), {});
      ASSERT_TRUE(m.StockerReponseNumerique(n, std::to_string(rng() % 100), true, e));
      m.GetAdrReponse(n)->SetState(CReponse::kStored);
      const int o = m.FindResponse(m_q->GetQuestion(3).GetCodeQuestion(), {});
      ASSERT_TRUE(m.StockerReponseOuverte(o, "texte " + std::to_string(i), true, e));
      m.GetAdrReponse(o)->SetState(CReponse::kStored);
      // An id of 0 adds a new interview; passing the key of an existing one, as the last test
      // does, rewrites that interview instead.
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*m_q, m, id, 1, 0, true, true, {}, nullptr)) << store->GetLastError();
    }
    for (int k = 0; k < m_q->GetNbreQuestion(); ++k)
      m_ana.push_back(std::make_unique<CQuestionAna>(&m_study, m_q->GetQuestion(k)));
    m_db = platform::jet::Database::Open(m_path, true);
    m_reader = std::make_unique<CTablesReponses>(m_db);
    ASSERT_TRUE(m_reader->BuildKeyMap(1, 0, false, m_what.keys));
    // The export holds plain pointers to the questions owned by m_ana, so a test can alter a
    // question after SetUp and the export sees the change.
    for (const auto& q : m_ana) m_what.questions.push_back(q.get());
    m_what.languages = {1036};
    // Puts a question holding the value 3 in front of the others, which shifts the exported
    // questions by one against m_ana.
    m_what.addVersion = true;
    m_what.version = 3;
  }

  // Members are destroyed in reverse order: the reader goes before the database it was built on,
  // and the folder goes last, after whatever has files open in it.
  nuvtest::CTempFolder m_dir;
  std::string m_path;
  std::unique_ptr<CQuestionnaire> m_q;
  std::unique_ptr<CDBStructure> m_store;
  std::vector<std::unique_ptr<CQuestionAna>> m_ana;
  platform::jet::Database m_db;
  std::unique_ptr<CTablesReponses> m_reader;
  QuestionSetExport m_what;
};

}  // namespace

TEST_F(ExportSetTest, ExportedFileOpensInTheStoreAndReadsBackEqual) {
  const std::string target = m_dir.File("set.qes");
  std::vector<SMessage> problems;
  SMessage error;
  ASSERT_TRUE(ExportQuestionSet(*m_reader, m_what, target, problems, error)) << error;
  EXPECT_TRUE(problems.empty());

  EXPECT_TRUE(stx::CheckSurveyDatabase(target));
  CQuestionnaire back;
  ASSERT_TRUE(back.Read(target));
  // The four questions of the survey plus the added version question.
  ASSERT_EQ(back.GetNbreQuestion(), 5);
  EXPECT_EQ(back.GetQuestion(0).GetShortcut(), "Version");
  // Codes renumbered across the questionnaire: 4 responses, then 6.
  EXPECT_EQ(back.GetQuestion(1).GetModalite(0).GetCode(), 1);
  EXPECT_EQ(back.GetQuestion(2).GetModalite(0).GetCode(), 5);
  platform::jet::Database db = platform::jet::Database::Open(target, true);
  CTablesReponses out(db);
  KeyMap keys;
  ASSERT_TRUE(out.BuildKeyMap(1, 0, true, keys));  // every exported interview is completed
  ASSERT_EQ(keys.size(), m_what.keys.size());
  // Interviews in the exported file are numbered from 1.
  EXPECT_EQ(keys.begin()->first.GetAt(0), 1);
  CQuestionAna version(&m_study, back.GetQuestion(0));
  CVecteur v;
  ASSERT_TRUE(out.ReadNumeric(version, 0, keys, v));
  for (std::int32_t r = 0; r < v.GetSize(); ++r) EXPECT_EQ(v.GetAt(r), 3);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // The exported question for k is at k + 1 because the version question comes first.
    CQuestionAna copy(&m_study, back.GetQuestion(k + 1));
    if (copy.IsClosed()) {
      CMatriceReponses a, b;
      ASSERT_TRUE(m_reader->ReadClosed(*m_ana[static_cast<std::size_t>(k)], 0, m_what.keys, a));
      ASSERT_TRUE(out.ReadClosed(copy, 0, keys, b)) << out.GetErrorText();
      // The closed tables can be compared cell by cell although the codes were renumbered, because
      // the cells hold positions within the question.
      ASSERT_EQ(a.GetRowCount(), b.GetRowCount());
      for (std::int32_t r = 0; r < a.GetRowCount(); ++r)
        for (int c = 0; c < a.GetColumnCount(); ++c) EXPECT_EQ(a.GetAt(r, c), b.GetAt(r, c));
    } else if (k == 2) {
      CVecteur a, b;
      ASSERT_TRUE(m_reader->ReadNumeric(*m_ana[2], 0, m_what.keys, a));
      ASSERT_TRUE(out.ReadNumeric(copy, 0, keys, b));
      for (std::int32_t r = 0; r < a.GetSize(); ++r) EXPECT_EQ(a.GetAt(r), b.GetAt(r));
    } else {
      std::vector<std::string> a, b;
      ASSERT_TRUE(m_reader->ReadOpen(*m_ana[3], 0, m_what.keys, a));
      ASSERT_TRUE(out.ReadOpen(copy, 0, keys, b));
      EXPECT_EQ(a, b);
    }
  }
}

TEST_F(ExportSetTest, AnUnreadableQuestionIsNamedAndTheExportGoesOn) {
  // Two failures of different kinds in one run: question 1 cannot be read from its table, and the
  // callback throws while question 2 is being handled. Both must end up in problems, in question
  // order, while the call still returns true.
  m_ana[1]->m_responseTable = 42;  // no such table
  const std::string target = m_dir.File("set.qes");
  std::vector<SMessage> problems;
  SMessage error;
  ASSERT_TRUE(ExportQuestionSet(*m_reader, m_what, target, problems, error,
                                [](int i) { if (i == 2) throw std::runtime_error("write refused"); }));
  ASSERT_EQ(problems.size(), 2u);
  for (const SMessage& p : problems) EXPECT_EQ(p.id, 64364u) << p;
  const std::string first = Tx(problems[0]), second = Tx(problems[1]);
  EXPECT_NE(first.find("'" + m_ana[1]->GetShortcut() + "'"), std::string::npos) << first;
  EXPECT_NE(second.find("'" + m_ana[2]->GetShortcut() + "'"), std::string::npos) << second;
  // The text of the exception has to reach the user's message, not just the name of the question.
  EXPECT_NE(second.find("write refused"), std::string::npos) << second;
  // The others are there.
  platform::jet::Database db = platform::jet::Database::Open(target, true);
  CTablesReponses out(db);
  KeyMap keys;
  ASSERT_TRUE(out.BuildKeyMap(1, 0, false, keys));
  CQuestionnaire back;
  ASSERT_TRUE(back.Read(target));
  std::vector<std::string> texts;
  // Index 4 is the open question, number 3 in m_ana, which comes after both failures and so shows
  // that the export carried on.
  CQuestionAna open(&m_study, back.GetQuestion(4));
  ASSERT_TRUE(out.ReadOpen(open, 0, keys, texts));
  EXPECT_EQ(texts.front(), "texte 0");
}

TEST_F(ExportSetTest, FailedOrKilledExportLeavesNothingUnderTheTarget) {
  std::vector<SMessage> problems;
  SMessage error;
  EXPECT_FALSE(ExportQuestionSet(*m_reader, m_what, m_dir.File("no/such/folder/set.qes"), problems, error));
  EXPECT_FALSE(error.Empty());
  const std::string target = m_dir.File("set.qes");
  // The child reports through ready that the export has begun, then blocks on hold. Nobody writes
  // to hold, so the export stays stopped in its first callback until the kill.
  int ready[2], hold[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<SMessage> p;
    SMessage e;
    ExportQuestionSet(*m_reader, m_what, target, p, e, [&](int) {
      (void)!write(ready[1], "x", 1);
      char c;
      (void)!read(hold[0], &c, 1);
    });
    // Leaves without running the fixture's destructors or the rest of the test run in the child,
    // which is a copy of the parent process.
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Confirms that the child died from the signal; had it reached _exit, the export would have been
  // finished and the next check would prove nothing.
  EXPECT_TRUE(WIFSIGNALED(status));
  // The target name must not exist while an export is unfinished, so the work has to be done under
  // another name until the end.
  EXPECT_FALSE(platform::files::PathExists(target));
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) close(fd);
}

namespace {

// The plan stores plain pointers, so the questions must outlive it, and a later change to one is
// seen by the next run with the same plan. The computed variable test depends on that.
InvertPlan PlanOf(const std::vector<std::unique_ptr<CQuestionAna>>& questions) {
  InvertPlan plan;
  plan.levels.push_back(LevelInfo{0, 1, 0});
  for (const auto& q : questions) plan.questions.push_back({q.get(), 0, {}, {}});
  return plan;
}

}  // namespace

TEST_F(ExportSetTest, InvertRunWritesTheFilesAndTheStampThenReadsFromThem) {
  // For s.qes this gives s.dat beside the survey. The test does not create that folder; the run
  // has to.
  const std::string folder = datafolder::GetDataFolder(m_path);
  const InvertPlan plan = PlanOf(m_ana);
  SMessage error;
  ASSERT_TRUE(InvertDatabase(*m_reader, folder, plan, error)) << error;
  EXPECT_TRUE(platform::files::FileExists(folder + "/Lvl0.0"));
  EXPECT_TRUE(platform::files::FileExists(datafolder::GetDataFileName(folder, *m_ana[0])));
  EXPECT_TRUE(platform::files::FileExists(datafolder::GetDataFileName(folder, *m_ana[2])));
  EXPECT_FALSE(platform::files::FileExists(datafolder::GetDataFileName(folder, *m_ana[3])));  // open: none
  // The last argument asks for the check of the stamp against the survey, and UsesDataFolder tells
  // which source was chosen.
  CLecteurReponses fromFolder(*m_reader, folder, plan, true);
  ASSERT_TRUE(fromFolder.UsesDataFolder());
  EXPECT_EQ(fromFolder.GetInterviewCount(), 10);
  for (int k : {0, 1}) {
    CMatriceReponses a, b;
    ASSERT_TRUE(m_reader->ReadClosed(*m_ana[static_cast<std::size_t>(k)], 0, m_what.keys, a));
    ASSERT_TRUE(fromFolder.ReadClosed(*m_ana[static_cast<std::size_t>(k)], 0, b));
    ASSERT_EQ(a.GetRowCount(), b.GetRowCount());
    for (std::int32_t r = 0; r < a.GetRowCount(); ++r)
      for (int c = 0; c < a.GetColumnCount(); ++c) EXPECT_EQ(a.GetAt(r, c), b.GetAt(r, c));
  }
  CVecteur a, b;
  ASSERT_TRUE(m_reader->ReadNumeric(*m_ana[2], 0, m_what.keys, a));
  ASSERT_TRUE(fromFolder.ReadNumeric(*m_ana[2], 0, b));
  for (std::int32_t r = 0; r < a.GetSize(); ++r) EXPECT_EQ(a.GetAt(r), b.GetAt(r));
  KeyMap keys;
  // The key map built from the folder must list as many interviews as the one built from the
  // tables.
  ASSERT_TRUE(fromFolder.BuildKeyMap(0, keys));
  EXPECT_EQ(keys.size(), m_what.keys.size());
}

TEST_F(ExportSetTest, StaleShortOrMissingStampSendsTheReadersToTheTables) {
  const std::string folder = datafolder::GetDataFolder(m_path);
  const InvertPlan plan = PlanOf(m_ana);
  SMessage error;
  ASSERT_TRUE(InvertDatabase(*m_reader, folder, plan, error)) << error;
  // A marked file: whoever reads it gets position 3 in every row.
  CMatriceReponses marked(1);
  marked.SetRowCount(10);
  marked.FillFirstColumn(3);
  // Only the question's file is replaced; the stamp stays valid, so a reader that trusts the
  // folder returns the planted 3s and thereby shows where it read.
  ASSERT_TRUE(datafolder::WriteClosedDataFile(datafolder::GetDataFileName(folder, *m_ana[0]), marked, error));
  CMatriceReponses tables;
  ASSERT_TRUE(m_reader->ReadClosed(*m_ana[0], 0, m_what.keys, tables));
  bool differs = false;
  for (std::int32_t r = 0; r < 10; ++r) differs |= tables.GetAt(r, 0) != 3;
  // If the tables also held 3 in all ten rows, the two sources could not be told apart and the
  // checks below would be empty.
  ASSERT_TRUE(differs);
  // Builds a new reader for the current state of the stamp, then checks both what it says about
  // its source and what it returns.
  auto firstColumn = [&](bool checkInversion, bool expectFolder) {
    CLecteurReponses reader(*m_reader, folder, plan, checkInversion);
    EXPECT_EQ(reader.UsesDataFolder(), expectFolder);
    CMatriceReponses got;
    EXPECT_TRUE(reader.ReadClosed(*m_ana[0], 0, got));
    for (std::int32_t r = 0; r < 10; ++r) EXPECT_EQ(got.GetAt(r, 0), expectFolder ? 3 : tables.GetAt(r, 0));
  };
  firstColumn(true, true);
  // Nine against the ten interviews of the survey: refused when the check is on, accepted when it
  // is off.
  ASSERT_TRUE(datafolder::WriteStamp(folder, 9, error));  // stale
  firstColumn(true, false);
  firstColumn(false, true);  // without the check any readable stamp holds
  // The explicit length keeps the zero byte. Two bytes cannot hold the count, so this stamp is
  // refused even without the check.
  ASSERT_TRUE(platform::files::WriteFileAtomic(datafolder::StampPath(folder), std::string("\x0a\x00", 2)));
  firstColumn(false, false);
  ASSERT_TRUE(platform::files::RemoveFile(datafolder::StampPath(folder)));
  firstColumn(true, false);
  // A stopped run writes no stamp.
  ASSERT_FALSE(InvertDatabase(*m_reader, folder, plan, error, [](std::size_t i) { return i < 2; }));
  EXPECT_FALSE(platform::files::FileExists(datafolder::StampPath(folder)));
  // Nor does a run whose question file cannot be written, and it says why.
  const std::string blocked = datafolder::GetDataFileName(folder, *m_ana[2]);
  ASSERT_TRUE(platform::files::RemoveFile(blocked));
  // A non-empty folder under the file's own name: no file can be put in its place, so the write
  // fails whatever rights the user has.
  ASSERT_TRUE(platform::files::CreateFolders(blocked + "/inside"));
  error = {};
  EXPECT_FALSE(InvertDatabase(*m_reader, folder, plan, error));
  EXPECT_NE(Tx(error).find(blocked), std::string::npos) << error;
  EXPECT_FALSE(platform::files::FileExists(datafolder::StampPath(folder)));
}

// A computed variable whose file cannot be written does not stop the run: the
// run says variables must be recalculated, the stamp is written, and the
// variable's answers are read from the survey's tables; the same failure on
// any other question stops the run with its reason.
TEST_F(ExportSetTest, AComputedVariableWhoseFileFailsAsksForARecalculation) {
  const std::string folder = datafolder::GetDataFolder(m_path);
  const InvertPlan plan = PlanOf(m_ana);
  SMessage error;
  ASSERT_TRUE(InvertDatabase(*m_reader, folder, plan, error)) << error;
  const std::string file = datafolder::GetDataFileName(folder, *m_ana[0]);
  bool recompute = false;
  // Only the variable's file refused (a folder stands in its place).
  ASSERT_TRUE(platform::files::RemoveFile(file));
  ASSERT_TRUE(platform::files::CreateFolders(file + "/inside"));
  // The plan points at this same object, so the next run treats question 0 as a computed variable
  // without a new plan.
  m_ana[0]->SetQuestionCalculee(std::make_unique<CQuestionCalculee>());
  recompute = false;
  error = {};
  EXPECT_TRUE(InvertDatabase(*m_reader, folder, plan, error, {}, {}, &recompute)) << error;
  EXPECT_TRUE(recompute);
  EXPECT_TRUE(platform::files::FileExists(datafolder::StampPath(folder)));
  CLecteurReponses reader(*m_reader, folder, plan, true);
  // The folder as a whole is still in use; falling back to the tables concerns only the question
  // that has no file.
  ASSERT_TRUE(reader.UsesDataFolder());
  CMatriceReponses fromTables, got;
  ASSERT_TRUE(m_reader->ReadClosed(*m_ana[0], 0, m_what.keys, fromTables));
  ASSERT_TRUE(reader.ReadClosed(*m_ana[0], 0, got));
  ASSERT_EQ(got.GetRowCount(), fromTables.GetRowCount());
  for (std::int32_t r = 0; r < got.GetRowCount(); ++r) EXPECT_EQ(got.GetAt(r, 0), fromTables.GetAt(r, 0));
  // The same failure on a plain question stops the run with its reason.
  m_ana[0]->SetQuestionCalculee(nullptr);
  // Reset so that the check below shows that the failing run left the flag alone.
  recompute = false;
  EXPECT_FALSE(InvertDatabase(*m_reader, folder, plan, error, {}, {}, &recompute));
  EXPECT_FALSE(recompute);
  EXPECT_NE(Tx(error).find(file), std::string::npos) << error;
}

// 25.105: the folder serves only the answers it was made from. An answer
// changed through the store after the run (the interview count unchanged)
// moves the survey's DateModifSaisie, so the next reader goes to the tables
// and sees it; a folder without its mark is not used either.
TEST_F(ExportSetTest, AnswersChangedThroughTheStoreAfterTheRunSendTheReadersToTheTables) {
  const std::string folder = datafolder::GetDataFolder(m_path);
  const InvertPlan plan = PlanOf(m_ana);
  SMessage error;
  ASSERT_TRUE(InvertDatabase(*m_reader, folder, plan, error)) << error;
  std::string stamp;
  ASSERT_TRUE(platform::files::ReadFile(datafolder::StampPath(folder), stamp));
  double before = 0;
  ASSERT_TRUE(m_reader->ReadAnswersMark(before));
  {
    CLecteurReponses reader(*m_reader, folder, plan, true);
    EXPECT_TRUE(reader.UsesDataFolder());
  }
  // The first interview's closed answer set to a response it does not hold.
  CMatriceReponses old;
  ASSERT_TRUE(m_reader->ReadClosed(*m_ana[0], 0, m_what.keys, old));
  const CQuestion& q1 = m_q->GetQuestion(0);
  // The key map gives the row of the interview, which is the same row in the tables and in the
  // reader's result.
  const std::int32_t row = m_what.keys.begin()->second;
  int changed = -1;
  // Takes the first position that differs from the stored one: 1 if the answer was 0, otherwise 0.
  // Writing the same answer again would leave nothing to tell old from new.
  for (int k = 0; k < 4 && changed < 0; ++k)
    if (old.GetAt(row, 0) != k) changed = k;
  CMasqueSaisie m(m_q.get());
  m.Creer(0);
  CMasqueSaisie::ErrorPtr e;
  ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(q1.GetCodeQuestion(), {}), false,
                                       {q1.GetModalite(changed).GetCode()}, e));
  // The existing key makes WriteMasque replace this interview, so the count stays at ten and the
  // stamp alone could not reveal the change.
  std::int32_t id = m_what.keys.begin()->first.GetAt(0);
  ASSERT_TRUE(m_store->WriteMasque(*m_q, m, id, 1, 0, true, true, {}, nullptr))
      << m_store->GetLastError();
  KeyMap keys;
  ASSERT_TRUE(m_reader->BuildKeyMap(1, 0, false, keys));
  ASSERT_EQ(keys.size(), m_what.keys.size());  // the same count
  double after = 0;
  // The mark is read through the reader opened in SetUp, which therefore has to see what the store
  // wrote after it was opened.
  ASSERT_TRUE(m_reader->ReadAnswersMark(after));
  EXPECT_GT(after, before);
  {
    CLecteurReponses reader(*m_reader, folder, plan, true);
    EXPECT_FALSE(reader.UsesDataFolder());
    CMatriceReponses got;
    ASSERT_TRUE(reader.ReadClosed(*m_ana[0], 0, got));
    EXPECT_EQ(got.GetAt(row, 0), changed);
  }
  // The stamp's bytes are as the run wrote them.
  std::string now;
  ASSERT_TRUE(platform::files::ReadFile(datafolder::StampPath(folder), now));
  // The stamp still carries the right count, so it was the moved mark that sent the reader to the
  // tables.
  EXPECT_EQ(now, stamp);
  // A new run serves the new answers; without its mark the folder is not used.
  ASSERT_TRUE(InvertDatabase(*m_reader, folder, plan, error)) << error;
  EXPECT_TRUE(CLecteurReponses(*m_reader, folder, plan, true).UsesDataFolder());
  ASSERT_TRUE(platform::files::RemoveFile(datafolder::AnswersMarkPath(folder)));
  EXPECT_FALSE(CLecteurReponses(*m_reader, folder, plan, true).UsesDataFolder());
}
