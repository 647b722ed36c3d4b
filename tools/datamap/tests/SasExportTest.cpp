// The SAS export: guide lines and labels from hand-placed columns, names
// that clean to one kept apart, the companions' encoding and line ends, and
// an export killed at random moments leaving each previous file whole.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "MapFixture.h"
#include "nuvcmn/Types.h"
#include "tools/datamap/SasExport.h"

using namespace nuvratools;
using namespace maptest;

namespace {

// Changes the map's own column, as GetColumn gives a reference. Starts count as the guide prints
// them, so start 31 with length 5 is expected back as 31 to 35.
void SasPlace(CDataMap& map, int column, std::int32_t start, std::int32_t length, bool binary = false) {
  CDataMapCol& c = map.GetColumn(column);
  c.exported = true, c.start = start, c.length = length, c.binary = binary, c.spacing = 0;
}

std::vector<std::string> SasLines(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::files::ReadFile(path, bytes)) << path;
  std::vector<std::string> out;
  std::size_t at = 0;
  // A line counts only once its CR LF is found, so "a\r\nb" gives one line and leaves `at` at 3 of
  // 4 bytes, which the check below the loop reports. A lone LF stays inside its line.
  for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(bytes.substr(at, end - at));
  EXPECT_EQ(at, bytes.size()) << path << ": every line ends in CR LF";
  return out;
}

}  // namespace

TEST(SasExport, GuideAndLabelsOfEachQuestionKind) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* closed = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "Q1", 4);
  // The "don't know" takes a code after the four responses, hence 1 to 5 in the guide's Q1 line.
  closed->m_allowDK = true;
  // Holds both the field separator and a line break, either of which would split the row if
  // written as is.
  closed->SetLongCaption(1036, "Café; thé\r\nou eau");
  CQuestion* multiple = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M_A", 3);
  multiple->m_multiple = true, multiple->m_maxResponses = 3;
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N1");
  CQuestion* bounded = Add(*q, 4, kElementQuestion, kTypeNumeric, 1, "N 2");
  // Bounds reach minvar and maxvar; N1 sets none and both its fields stay empty.
  bounded->m_minimum = -1.5, bounded->m_maximum = 120;
  Add(*q, 5, kElementQuestion, kTypeOpen, 1, "O;1");
  Add(*q, 6, kElementQuestion, kTypeDate, 1, "D");
  // Two non-binary multiples: no line and one message for both.
  for (int id : {7, 8}) {
    CQuestion* m = Add(*q, id, kElementQuestion, kTypeClosed, 1, "X" + std::to_string(id), 3);
    m->m_multiple = true, m->m_maxResponses = 2;
  }
  // Q_1 cleans to the closed question's name.
  Add(*q, 9, kElementQuestion, kTypeClosed, 1, "Q_1", 2);
  Add(*q, 10, kElementLoop, kLoopIteration, 1, "L", 2)->m_maxResponses = 2;
  Add(*q, 11, kElementQuestion, kTypeNumeric, 2, "LN");
  q->PreparerSaisie();
  Survey s = WriteSurvey("sas_kinds.qes", std::move(q));
  CDataMap map(s.q.get(), s.path, 0);
  map.LoadDefinition();
  // The placements below go by column index, one less than the question's id, so a different count
  // must stop the test here.
  ASSERT_EQ(map.GetColumnCount(), 11);
  SasPlace(map, 0, 10, 1);
  SasPlace(map, 1, 20, 3, true);
  SasPlace(map, 2, 31, 5);
  SasPlace(map, 3, 36, 6);
  SasPlace(map, 4, 42, 10);
  SasPlace(map, 5, 52, 16);
  SasPlace(map, 6, 70, 2);
  SasPlace(map, 7, 72, 2);
  SasPlace(map, 8, 74, 1);
  // The length is that of one occurrence: LNL1 takes 80 to 82 and LNL2 follows at 83 to 85. Column
  // 9, the loop itself, is not placed.
  SasPlace(map, 10, 80, 3);  // LN, two occurrences

  const SSasPaths paths = SSasPaths::Beside(PathOf("sas_kinds.txt"));
  EXPECT_EQ(paths.guide, PathOf("guide_sas_kinds.csv"));
  EXPECT_EQ(paths.labels, PathOf("lib_sas_kinds.csv"));
  CDataMapOption o;
  o.isOpen = true;
  // The survey was written without interviews, yet all three parts must still report success.
  const SSasExportRun run = ExportSasFixed(map, *s.data, paths, o);
  EXPECT_TRUE(run.guideWritten && run.labelsWritten && run.data.ok) << run.data.error;
  ASSERT_EQ(run.messages.size(), 2u);
  EXPECT_EQ(run.messages[0], "Les questions multiples ne sont supportées qu'en binaire. Les autres seront ignorées!");
  EXPECT_NE(run.messages[1].find("Q_1"), std::string::npos) << run.messages[1];
  EXPECT_NE(run.messages[1].find("Q1D2"), std::string::npos) << run.messages[1];

  // pos2 is start + length - 1, except for the binary multiple, whose length 3 becomes three lines
  // of one position each. X7, X8 and the loop have no line.
  EXPECT_EQ(SasLines(paths.guide), (std::vector<std::string>{
                                    "question;pos1;pos2;minvar;maxvar;type",
                                    "Q1;10;10;1;5;s",
                                    "MA_1;20;20;0;1;m",
                                    "MA_2;21;21;0;1;m",
                                    "MA_3;22;22;0;1;m",
                                    "N1;31;35;;;c",
                                    "N2;36;41;-1.5;120;c",
                                    "O1;42;51;;;t",
                                    "D;52;67;;;t",
                                    "Q1D2;74;74;1;2;s",
                                    "LNL1;80;82;;;c",
                                    "LNL2;83;85;;;c",
                                }));
  // Windows-1252: the caption's "é" is one byte; ';' and line breaks became spaces.
  const std::vector<std::string> labels = SasLines(paths.labels);
  ASSERT_GE(labels.size(), 5u);
  EXPECT_EQ(labels[0], "Q1;Caf\xE9  th\xE9 ou eau;1;Q10");
  // The "don't know" of the closed question is coded "." for SAS.
  EXPECT_EQ(labels[4].rfind("Q1;Caf\xE9  th\xE9 ou eau;.;", 0), 0u) << labels[4];
  // A question without responses gets one row, its code empty and its caption given twice.
  EXPECT_NE(std::find(labels.begin(), labels.end(), "N1;Libell\xE9 N1;;Libell\xE9 N1"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "LNL2;Libell\xE9 LN;;Libell\xE9 LN"), labels.end());
  for (const std::string& l : labels) EXPECT_NE(l.rfind("X7", 0), 0u) << "a skipped multiple has no label";
}

TEST(SasExport, AKilledExportLeavesEachPreviousFileWhole) {
  auto q = invtest::MakeLoopSurvey(4);
  q->PreparerSaisie();
  std::mt19937 rng(118);
  // Owns the interviews while `raw` lends them to WriteSurvey. They keep pointing at the
  // questionnaire, whose address does not change when `q` is moved.
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < 400; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    invtest::FillRandom(*owned.back(), rng, i + 1);
    raw.push_back(owned.back().get());
  }
  Survey s = WriteSurvey("sas_kill.qes", std::move(q), raw);
  CDataMapOption o;
  o.isOpen = true, o.isBinaryForMultiple = true;
  CDataMap map(s.q.get(), s.path, 0);
  map.LoadDefinition();
  map.Generate(o);
  // An export left to finish, under another name, gives the bytes a complete file must have.
  const SSasPaths ref = SSasPaths::Beside(PathOf("sas_ref.txt"));
  ASSERT_TRUE(ExportSasFixed(map, *s.data, ref, o).data.ok);
  const SSasPaths paths = SSasPaths::Beside(PathOf("sas_kill.txt"));
  std::string whole[3];
  for (int f = 0; f < 3; ++f)
    ASSERT_TRUE(platform::files::ReadFile(f == 0 ? ref.data : f == 1 ? ref.guide : ref.labels, whole[f]));
  std::mt19937 delays(96);
  for (int attempt = 0; attempt < 6; ++attempt) {
    // Reset on each attempt, so a file the child never replaced is not mistaken for one left by
    // the attempt before.
    for (const std::string& p : {paths.data, paths.guide, paths.labels})
      ASSERT_TRUE(platform::files::WriteFileAtomic(p, "OLD\r\n"));
    const pid_t child = fork();
    // Must stop here on failure: kill with a pid of -1 would signal every process the user may
    // signal.
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Repeated so that the child is likely still exporting when the signal comes, at most 40 ms
      // later.
      for (int run = 0; run < 200; ++run) ExportSasFixed(map, *s.data, paths, o);
      // Leaves without returning into the test runner or running the parent's exit handlers a
      // second time.
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delays() % 40000));
    kill(child, SIGKILL);
    int status = 0;
    // The signal may take effect after kill returns; waiting ensures that nothing is still writing
    // when the files are read.
    waitpid(child, &status, 0);
    for (int f = 0; f < 3; ++f) {
      std::string bytes;
      ASSERT_TRUE(platform::files::ReadFile(f == 0 ? paths.data : f == 1 ? paths.guide : paths.labels, bytes));
      // Each file is judged alone, so a new guide beside old data passes, while a truncated or
      // mixed file fails.
      EXPECT_TRUE(bytes == "OLD\r\n" || bytes == whole[f]) << "file " << f << " attempt " << attempt;
    }
  }
}
