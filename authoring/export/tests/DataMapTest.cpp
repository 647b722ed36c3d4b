// The data map read from a questionnaire file: columns, repetitions inside
// loops, and a damaged file.
#include <gtest/gtest.h>

#include "authoring/export/DataMap.h"
#include "authoring/export/tests/ExportFixture.h"
#include "platform/jet/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
using namespace exporttest;

namespace {

// A questionnaire whose order and levels define the nesting. L holds Q3 and L2, and L2 holds Q4;
// Q5 returns to level 1 and so closes both loops. T then holds Q6, and Q7 is outside again.
// Inserting or reordering an Add call changes which loops enclose the later questions, and with
// them the expected repetitions.
struct CLoopSurvey {
  CLoopSurvey() {
    closed = Add(q, 1, 1, "Q1", "Closed");
    AddResponses(q, *closed, {"a", "b", "c"});
    // Each of these two flags adds one code to the three responses, which makes the five expected
    // for Q1.
    closed->m_semiOpen = true;
    closed->m_allowDK = true;
    unpositioned = Add(q, 1, 5, "Q2", "Numeric");
    counter = Add(q, 2, 4, "L", "Counter");
    // A counter loop has no responses, so this maximum is what multiplies the questions inside it.
    counter->m_maxResponses = 5;
    inCounter = Add(q, 1, 4, "Q3", "Open", 2);
    iteration = Add(q, 2, 2, "L2", "Iteration", 2);
    AddResponses(q, *iteration, {"x", "y", "z"});
    inBoth = Add(q, 1, 5, "Q4", "Numeric", 3);
    after = Add(q, 1, 3, "Q5", "Date");
    table = Add(q, 2, 1, "T", "Table");
    AddResponses(q, *table, {"t1", "t2"});
    inTable = Add(q, 1, 1, "Q6", "Closed", 2);
    AddResponses(q, *inTable, {"oui", "non"});
    kind2 = Add(q, 1, 2, "Q7", "Type 2");
  }
  // Writes the column straight into the saved file, so the questionnaire must have been saved to
  // path first; the questions in memory keep their values. A negative spacing leaves the stored
  // [ExpEspacement] alone, which is how the default spacing of a loop gets tested.
  void Position(const CQuestion* question, int start, int width, int spacing = -1) {
    platform::jet::Database db = platform::jet::Database::Open(path, false);
    if (spacing < 0)
      db.Execute("UPDATE [Questionnaire] SET [ExpDebut]=?, [ExpLongueur]=? WHERE [CodeQuestion]=?",
                 0, {start, width, question->GetCodeQuestion()});
    else
      db.Execute(
          "UPDATE [Questionnaire] SET [ExpDebut]=?, [ExpLongueur]=?, [ExpEspacement]=? WHERE "
          "[CodeQuestion]=?",
          0, {start, width, spacing, question->GetCodeQuestion()});
    db.Close();
  }
  // Declared before path, whose initializer uses it: members are initialized in the order of
  // declaration.
  nuvtest::CTempFolder dir;
  std::string path = dir.File("loops.qes");
  CQuestionnaire q;
  CQuestion *closed, *unpositioned, *counter, *inCounter, *iteration, *inBoth, *after, *table,
      *inTable, *kind2;
};

TEST(DataMap, ColumnsAndRepetitionsFollowTheLoops) {
  CLoopSurvey s;
  ASSERT_TRUE(s.q.SaveToQesFormat(s.path));
  s.Position(s.closed, 10, 1);
  s.Position(s.inCounter, 20, 30, 2);
  s.Position(s.iteration, 200, 1);
  s.Position(s.inBoth, 300, 4);
  s.Position(s.after, 400, 8);
  s.Position(s.inTable, 500, 1);
  // Created after the save and all the updates, so that the read sees the final positions.
  CDataMap map(s.q, s.path);
  ASSERT_TRUE(map.ReadColumnsDefinition());

  // A column can exist without a position: FindColumn then returns false but still sets the
  // pointer, as for Q2. Repetitions are the product of the enclosing loops, so Q4 gets 5 x 3 = 15.
  // A loop does not count itself: L2 has 5 from L, and its three responses appear as its code
  // count.
  struct Case {
    const CQuestion* question;
    bool column, positioned;
    int start, width, spacing, repetitions, codeCount;
  } cases[] = {
      {s.closed, true, true, 10, 1, 0, 1, 5},  // 3 codes, other-specify, don't know
      {s.unpositioned, true, false, 0, 0, 0, 1, 0},
      {s.counter, true, false, 0, 0, 0, 1, 0},
      {s.inCounter, true, true, 20, 30, 2, 5, 0},
      {s.iteration, true, true, 200, 1, 1, 5, 3},  // a loop without spacing gets 1
      {s.inBoth, true, true, 300, 4, 0, 15, 0},
      {s.after, true, true, 400, 8, 0, 1, 0},    // leaving the loops: back to 1
      {s.table, false, false, 0, 0, 0, 0, 0},    // a table loop has no column ...
      {s.inTable, true, true, 500, 1, 0, 2, 2},  // ... but multiplies its questions
      {s.kind2, false, false, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Reset for each case, so a pointer left from the previous question cannot pass for a column.
    const CDataMapCol* col = nullptr;
    EXPECT_EQ(map.FindColumn(*c.question, col), c.positioned) << c.question->GetShortcut();
    // An assertion rather than an expectation, because the checks below dereference the pointer.
    ASSERT_EQ(col != nullptr, c.column) << c.question->GetShortcut();
    if (!col) continue;
    EXPECT_EQ(col->m_start, c.start) << c.question->GetShortcut();
    EXPECT_EQ(col->m_width, c.width) << c.question->GetShortcut();
    EXPECT_EQ(col->m_spacing, c.spacing) << c.question->GetShortcut();
    EXPECT_EQ(col->m_repetitions, c.repetitions) << c.question->GetShortcut();
    EXPECT_EQ(col->m_codeCount, c.codeCount) << c.question->GetShortcut();
  }
  const CDataMapCol* col = nullptr;
  map.FindColumn(*s.inBoth, col);
  // The size is asserted before indexing. The loops are listed from the outermost inward.
  ASSERT_EQ(col->m_loops.size(), 2u);
  EXPECT_EQ(col->m_loops[0], s.counter);
  EXPECT_EQ(col->m_loops[1], s.iteration);
}

TEST(DataMap, ADamagedOrMissingFileIsAMessageAndNoMap) {
  CLoopSurvey s;
  // The file is written directly and never saved from the questionnaire, so the contents are all
  // the reader has to go on.
  for (const char* content : {"", "not a database at all", "SQLite format 3\0\0garbage"}) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.path, content));
    // The answer is queued before the read, which shows its message while it runs. No pending
    // answer afterwards proves that the message really appeared.
    nuvtest::Prompter().AnswerMessage(IDOK, "CDataMap::ReadColumnsDefinition");
    CDataMap map(s.q, s.path);
    EXPECT_FALSE(map.ReadColumnsDefinition()) << content;
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
  // A file that does not exist is expected to show a database error, matched here by the start of
  // its text.
  nuvtest::Prompter().AnswerMessage(IDOK, "Erreur de base de données :'");
  CDataMap missing(s.q, s.dir.File("missing.qes"));
  EXPECT_FALSE(missing.ReadColumnsDefinition());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace
