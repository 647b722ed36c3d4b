/*
 * Checks the files of a survey's data folder: their names, the stamp that holds the interview
 * count, and the closed, numeric and level files written by one set of functions and read back by
 * another. Tests work in a temporary folder and compare exact bytes or cells, so a change in file
 * layout shows up here. Later tests go one step up, to the code that fills such files: regrouping
 * of answers, loop combinations and loop positions taken from a numeric question. Closed cells
 * hold response positions counted from 0, not response codes, and kEmptyCell marks a cell with no
 * answer.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

#include "analysis/data/DataFolder.h"
#include "analysis/data/Inversion.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/data/Regroupement.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/Recodages.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;
using namespace zizuzoz::test;
namespace df = zizuzoz::datafolder;
namespace files = platform::files;

namespace {

class DataFolderTest : public SmallStudyTest {
 protected:
  nuvtest::CTempFolder m_temp;
  // Only builds the path; a test that writes into the folder has to call CreateFolders on it
  // first.
  std::string Folder() { return m_temp.Path() + "Survey.dat"; }
};

// Appends one char at a time so that zero bytes are kept; a string built from a plain literal
// would stop at the first zero, and most of the contents used here contain some.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

// Number of random rounds: 10 when the variable is unset. Text that is not a number gives 0 from
// atoi and is raised to 1, so the seeded test runs at least once.
int DataSeeds() {
  const char* s = std::getenv("NUV_SEEDS");
  return s ? std::max(1, std::atoi(s)) : 10;
}

}  // namespace

TEST_F(DataFolderTest, FolderNamesAndFileNames) {
  // The last three characters are replaced by "dat". A name shorter than that, such as "a", must
  // give plain "dat" instead of cutting before the start of the string.
  EXPECT_EQ(df::GetDataFolder("/d/Survey.qes"), "/d/Survey.dat");
  EXPECT_EQ(df::GetDataFolder("ab"), "dat");
  EXPECT_EQ(df::GetDataFolder("a"), "dat");
  EXPECT_EQ(df::StampPath("/d/Survey.dat"), "/d/Survey.dat/Nuvra.dat");
  m_q1->m_maxResponses = 2;
  // The number after the dot follows m_maxResponses, here 2, so changing the allowed number of
  // responses changes the file a question is looked up under.
  EXPECT_EQ(df::GetDataFileName("F", *m_q1), "F/Mod12.2");
  m_q3->AddValue(3);
  m_q3->AddValue(1);
  // Values added to the question join the name in the order they were added, 3 then 1; they are
  // not sorted.
  EXPECT_EQ(df::GetDataFileName("F", *m_q3), "F/Mod14;3;1.1");
  EXPECT_EQ(df::GetDataFileNameForKeys("F", *m_n1, {2}), "F/Num20;2.1");
  EXPECT_EQ(df::GetDataFileName("F", *m_o1), "F/30.1");
  m_q2->m_typeQuestion = 8;
  EXPECT_EQ(df::GetDataFileName("F", *m_q2), "F/Pro13.1");
  // A level with code -1 is named with 0, while 50 is used as it is; the second argument becomes
  // the extension.
  EXPECT_EQ(df::GetLevelFileName("F", -1, 0), "F/Lvl0.0");
  EXPECT_EQ(df::GetLevelFileName("F", 50, 1), "F/Lvl50.1");
}

TEST_F(DataFolderTest, StampCheckAndShortStamp) {
  ASSERT_TRUE(files::CreateFolders(Folder()));
  std::int32_t count = 1201;
  EXPECT_FALSE(df::CheckStamp(Folder(), true, count));  // missing
  SMessage error;
  ASSERT_TRUE(df::WriteStamp(Folder(), 1200, error)) << error;
  EXPECT_FALSE(df::CheckStamp(Folder(), true, count));
  // With the flag off the count is not compared but filled in from the stamp: it goes in as 1201
  // and comes out as 1200. With the flag on, a differing count is refused.
  EXPECT_TRUE(df::CheckStamp(Folder(), false, count));
  EXPECT_EQ(count, 1200);
  count = 1200;
  EXPECT_TRUE(df::CheckStamp(Folder(), true, count));
  ASSERT_TRUE(files::WriteFileAtomic(df::StampPath(Folder()), Bytes({1, 2})));
  // Two bytes are too short to hold the four-byte count, so the stamp is refused even when no
  // comparison is asked for.
  EXPECT_FALSE(df::CheckStamp(Folder(), false, count));
}

TEST_F(DataFolderTest, StampKeepsTheToolsStorageMode) {
  ASSERT_TRUE(files::CreateFolders(Folder()));
  // The tools program's store: its count, then its storage mode 2.
  ASSERT_TRUE(files::WriteFileAtomic(df::StampPath(Folder()), Bytes({10, 0, 0, 0, 2, 0, 0, 0})));
  SMessage error;
  ASSERT_TRUE(df::WriteStamp(Folder(), 300, error)) << error;
  std::string content;
  ASSERT_TRUE(files::ReadFile(df::StampPath(Folder()), content));
  // 300 is 0x012c, stored low byte first as 2c 01 00 00. The second four bytes must still hold the
  // 2 that was there before, so WriteStamp has to read the old stamp before replacing it.
  EXPECT_EQ(content, Bytes({0x2c, 1, 0, 0, 2, 0, 0, 0}));
  std::int32_t count = 300;
  EXPECT_TRUE(df::CheckStamp(Folder(), true, count));
}

TEST_F(DataFolderTest, SeededFilesReadBackEqual) {
  ASSERT_TRUE(files::CreateFolders(Folder()));
  for (int seed = 1; seed <= DataSeeds(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Seeding with the round number makes a failure repeatable from the seed printed in the trace.
    std::mt19937 rng(static_cast<unsigned>(seed));
    // Rows run from 0 to 299, so an empty table is a legal case for the writers and readers;
    // columns run from 1 to 6.
    const int rows = static_cast<int>(rng() % 300), columns = 1 + static_cast<int>(rng() % 6);
    CMatriceReponses m(static_cast<std::int16_t>(columns));
    m.SetRowCount(rows);
    CVecteur v(rows);
    std::map<CCleReponse, std::int32_t> keys;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) m.SetAt(r, c, static_cast<std::int16_t>(rng() % 2 ? -5 : rng() % 40));
      v.SetAt(r, rng() % 5 ? (static_cast<double>(rng()) / 7.0) : -888888.88);
      // The first part of the key is r + 1, so keys never collide whatever the random second part
      // is, and the map ends up with exactly one entry per row.
      keys[CCleReponse{static_cast<std::int32_t>(r + 1), static_cast<std::int32_t>(rng() % 9)}] = r;
    }
    SMessage error;
    ASSERT_TRUE(df::WriteClosedDataFile(Folder() + "/c", m, error)) << error;
    ASSERT_TRUE(df::WriteNumericDataFile(Folder() + "/n", v, error)) << error;
    ASSERT_TRUE(df::WriteLevelFile(Folder() + "/l", keys, 2, error)) << error;
    CMatriceReponses m2;
    CVecteur v2;
    std::map<CCleReponse, std::int32_t> keys2;
    ASSERT_TRUE(df::ReadClosedDataFile(Folder() + "/c", m2));
    ASSERT_TRUE(df::ReadNumericDataFile(Folder() + "/n", v2));
    ASSERT_TRUE(df::ReadLevelFile(Folder() + "/l", keys2));
    ASSERT_EQ(m2.GetRowCount(), rows);
    ASSERT_EQ(m2.GetColumnCount(), columns);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) ASSERT_EQ(m2.GetAt(r, c), m.GetAt(r, c));
      // Doubles are compared exactly, with no tolerance: the file must keep the full value, even
      // for quotients such as x / 7.0 that have no short decimal form.
      ASSERT_EQ(v2.GetAt(r), v.GetAt(r));
    }
    // Equal sizes are asserted first because the loop below moves both iterators but tests only
    // the first one against its end.
    ASSERT_EQ(keys2.size(), keys.size());
    for (auto a = keys.begin(), b = keys2.begin(); a != keys.end(); ++a, ++b) {
      EXPECT_EQ(a->first.Values(), b->first.Values());
      EXPECT_EQ(a->second, b->second);
    }
  }
}

TEST_F(DataFolderTest, LyingOrDamagedFilesAreRefused) {
  ASSERT_TRUE(files::CreateFolders(Folder()));
  const std::string p = Folder() + "/x";
  CMatriceReponses m;
  CVecteur v;
  std::map<CCleReponse, std::int32_t> keys;
  // Contents whose header promises something the bytes don't deliver. In the third case 2147483647
  // rows by 32767 columns gives a cell count far beyond 32 bits, so the size check must not wrap
  // or allocate before it compares with the file length. In the fourth, two rows of one column
  // need four bytes of cells and only two follow.
  const std::string cases[] = {
      Bytes({}),
      Bytes({1, 0}),
      Bytes({0xff, 0xff, 0xff, 0x7f, 0xff, 0x7f, 0, 0}),  // two billion rows, no cells
      Bytes({2, 0, 0, 0, 1, 0, 0, 0, 5, 0}),              // one cell short
      Bytes({0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0}),        // negative count
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(files::WriteFileAtomic(p, c));
    EXPECT_FALSE(df::ReadClosedDataFile(p, m));
    EXPECT_FALSE(df::ReadNumericDataFile(p, v));
    EXPECT_FALSE(df::ReadLevelFile(p, keys));
  }
  EXPECT_FALSE(df::ReadClosedDataFile(Folder() + "/missing", m));
}

// The file layer's reason comes quoted after a sentence of the running
// language naming the file; an inversion without a folder says so too.
TEST_F(DataFolderTest, FailedWritesAndRunsSpeakTheRunningLanguage) {
  RegisterStudyStrings();
  // The folder "missing" is not created, which is what makes the write fail.
  const std::string path = m_temp.Path() + "missing/Q1.10";
  CVecteur values(1);
  values.SetAt(0, 1);
  InvertPlan plan;
  plan.levels.push_back({});
  for (const auto& [language, head, none] :
       {std::tuple{platform::strings::kLangFrench, "Le fichier de données " + path + " n'a pas été écrit : « ",
                   "L'étude n'a pas de dossier de données"},
        std::tuple{platform::strings::kLangEnglish, "The data file " + path + " was not written: '",
                   "The study has no data folder"}}) {
    platform::strings::SetLanguage(language);
    SMessage error;
    EXPECT_FALSE(df::WriteNumericDataFile(path, values, error));
    EXPECT_EQ(error.id, 64424u);
    const std::string text = Tx(error);  // as the window words it
    // The + 3 covers the French closing quote with its space, three bytes in UTF-8, so the text
    // must also hold some reason between the quotes.
    EXPECT_TRUE(text.starts_with(head) && text.size() > head.size() + 3) << text;
    EXPECT_TRUE(text.ends_with(language == platform::strings::kLangFrench ? " »" : "'")) << text;
    // The language number is part of the file name, so the second pass does not create its
    // database over the first one.
    platform::jet::Database db = platform::jet::Database::Create(m_temp.Path() + "s" + std::to_string(language) + ".qes");
    CTablesReponses tables(db);
    error = {};
    EXPECT_FALSE(InvertDatabase(tables, "", plan, error));
    EXPECT_EQ(Tx(error), none);
  }
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
}

TEST_F(DataFolderTest, WriterKilledMidWayLeavesAWholeFile) {
  ASSERT_TRUE(files::CreateFolders(Folder()));
  const std::string p = Folder() + "/Mod12.1";
  // The two tables differ both in row count and in cell value, so a file mixing parts of both
  // could not pass the checks at the end.
  CMatriceReponses a(1), b(1);
  a.SetRowCount(400000);
  b.SetRowCount(300000);
  a.FillFirstColumn(1);
  b.FillFirstColumn(2);
  SMessage error;
  ASSERT_TRUE(df::WriteClosedDataFile(p, a, error));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    // The child writes b, a, b and so on without end and never leaves this loop, so it cannot fall
    // through into the parent's checks. The byte sent after the third write tells the parent that
    // rewriting is under way; the kill then lands at some arbitrary moment of a later write.
    for (int i = 0;; ++i) {
      SMessage e;
      df::WriteClosedDataFile(p, i % 2 ? a : b, e);
      if (i == 2) (void)!write(fds[1], "x", 1);
    }
  }
  // With the parent's copy of the write end closed, read returns 0 if the child dies early,
  // instead of waiting for ever.
  close(fds[1]);
  char c;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  // Waiting for the child's end guarantees that nothing is still writing when the file is read.
  waitpid(child, &status, 0);
  close(fds[0]);
  CMatriceReponses got;
  ASSERT_TRUE(df::ReadClosedDataFile(p, got));
  ASSERT_TRUE(got.GetRowCount() == 400000 || got.GetRowCount() == 300000);
  const std::int16_t expected = got.GetRowCount() == 400000 ? 1 : 2;
  // Checks every 997th row, about 400 samples over the larger table, which is enough to notice a
  // stretch taken from the other one.
  for (int r = 0; r < got.GetRowCount(); r += 997) ASSERT_EQ(got.GetAt(r, 0), expected);
}

TEST_F(DataFolderTest, RegroupedRowWidensInsteadOfDropping) {
  // Q2 (Tea, Coffee, Water, Milk) into three overlapping groups.
  CRecodageModalite g;
  // Groups are a flat list: an item of depth 0 opens a group, and the items of depth 1 after it
  // give the codes of the responses it takes in. Codes start at 1, so Coffee is code 2 but
  // position 1 in the answers.
  auto add = [&](std::int32_t code, std::int16_t depth) {
    g.m_items.push_back(std::make_unique<CModaliteGroupe>(nullptr, code, "g", depth));
  };
  add(0, 0);  // group 0: Tea, Coffee
  add(1, 1);
  add(2, 1);
  add(0, 0);  // group 1: Coffee, Water
  add(2, 1);
  add(3, 1);
  add(0, 0);  // group 2: Milk
  add(4, 1);
  CQuestionAna regrouped(&m_study);
  // The regrouped question starts with room for one response, yet the first row falls into three
  // groups; RegroupAnswers must raise the limit on the question and widen the table.
  regrouped.m_maxResponses = 1;
  CMatriceReponses answers(4);
  answers.SetRowCount(3);
  for (int c = 0; c < 4; ++c) answers.SetAt(0, c, static_cast<std::int16_t>(c));  // all four
  answers.SetAt(1, 0, 1);                                                          // Coffee only
  for (int c = 0; c < 4; ++c) answers.SetAt(2, c, kEmptyCell);
  CMatriceReponses out;
  RegroupAnswers(g, *m_q2, answers, 0, false, regrouped, out);
  ASSERT_EQ(out.GetRowCount(), 3);
  ASSERT_GE(out.GetColumnCount(), 3);
  EXPECT_EQ(regrouped.GetNbMaxReponse(), 3);
  EXPECT_EQ(out.GetAt(0, 0), 0);
  EXPECT_EQ(out.GetAt(0, 1), 1);
  EXPECT_EQ(out.GetAt(0, 2), 2);
  EXPECT_EQ(out.GetAt(1, 0), 0);
  EXPECT_EQ(out.GetAt(1, 1), 1);
  EXPECT_EQ(out.GetAt(1, 2), kEmptyCell);
  EXPECT_EQ(out.GetAt(2, 0), kEmptyCell);
  // Kept repeats: Coffee and Water both in group 1 store it twice.
  CQuestionAna repeated(&m_study);
  RegroupAnswers(g, *m_q2, answers, 0, true, repeated, out);
  // Tea gives group 0, Coffee groups 0 and 1, Water group 1 and Milk group 2: five cells when
  // repeats are kept, three when they are not.
  EXPECT_EQ(repeated.GetNbMaxReponse(), 5);
}

TEST_F(DataFolderTest, LoopCombinationFilesPerResponseOfTheLoop) {
  ASSERT_TRUE(files::CreateFolders(Folder()));
  // Q3 (A, B, then "not asked" at position 2) inside a loop of responses 1, 2, 3, -1, -2.
  auto notAsked = std::make_unique<CModaliteAna>(&m_study);
  notAsked->SetCode(-2);
  m_q3->AddResponse(std::move(notAsked));
  LoopAxis loop;
  loop.codes = {1, 2, 3, -1, -2};
  // Interview 0: records of loop responses 0 and 2; interview 1: response 1; interview 2: none.
  loop.positions = {0, 2, 1};
  // Records are laid end to end and counts tells how many belong to each interview: records 0 and
  // 1 go to interview 0, record 2 to interview 1, none to interview 2. The sum of counts must
  // therefore match the rows of m and v.
  const std::vector<std::int32_t> counts = {2, 1, 0};
  CMatriceReponses m(1);
  m.SetRowCount(3);
  m.SetAt(0, 0, 0);
  m.SetAt(1, 0, 1);
  m.SetAt(2, 0, 1);
  CVecteur v(3);
  v.SetAt(0, 10);
  v.SetAt(1, 20);
  v.SetAt(2, 30);
  SMessage error;
  ASSERT_TRUE(WriteLoopCombinationFiles(Folder(), *m_q3, &m, nullptr, {loop}, counts, error)) << error;
  ASSERT_TRUE(WriteLoopCombinationFiles(Folder(), *m_n1, nullptr, &v, {loop}, counts, error)) << error;
  // For loop response 2, interview 0 has record 1, whose answer is 1, hence {1, 2, 2}. The 2
  // stands for an interview with no record for that response: it is the position of "not asked",
  // not an empty cell.
  const std::int16_t expected[3][3] = {{0, 2, 2}, {2, 1, 2}, {1, 2, 2}};  // by loop response, per interview
  const double values[3][3] = {{10, kMissingValue, kMissingValue},
                               {kMissingValue, 30, kMissingValue},
                               {20, kMissingValue, kMissingValue}};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    CMatriceReponses got;
    ASSERT_TRUE(df::ReadClosedDataFile(df::GetDataFileNameForKeys(Folder(), *m_q3, {r + 1}), got));
    ASSERT_EQ(got.GetRowCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got.GetAt(i, 0), expected[r][i]) << "interview " << i;
    CVecteur n;
    ASSERT_TRUE(df::ReadNumericDataFile(df::GetDataFileNameForKeys(Folder(), *m_n1, {r + 1}), n));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(n.GetAt(i), values[r][i]);
  }
  // The special codes -1 and -2 are part of the axis but get no file of their own.
  EXPECT_FALSE(files::FileExists(df::GetDataFileNameForKeys(Folder(), *m_q3, {-1})));
  EXPECT_FALSE(files::FileExists(df::GetDataFileNameForKeys(Folder(), *m_q3, {-2})));
}

TEST_F(DataFolderTest, NumericLoopPositions) {
  CVecteur v(6);
  const double in[] = {2.7, 0, kMissingValue, 5, -3, kDontKnowValue};
  for (int i = 0; i < 6; ++i) v.SetAt(i, in[i]);
  const LoopAxis axis = NumericLoopAxis(v, 4);
  EXPECT_EQ(axis.codes, (std::vector<std::int32_t>{1, 2, 3, 4, -1, -2}));
  // A value becomes a position by dropping its decimals and subtracting 1: 2.7 gives 2, position
  // 1. Zero and a missing value go to code -2 at position 5, "don't know" to code -1 at position
  // 4, while 5 (above the limit of 4) and -3 have no position.
  EXPECT_EQ(axis.positions, (std::vector<std::int16_t>{1, 5, 5, kEmptyCell, kEmptyCell, 4}));
}
