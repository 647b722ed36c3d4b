// Reading a .qes through CQuestionnaire::Read (the store's reader installed):
// the id counters after the read, and the data-entry structure check.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Fixture.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/jet/Database.h"
#include "platform/jet/Value.h"
#include "platform/ui/testing/TestSupport.h"

using platform::jet::Database;
using platform::jet::Value;

namespace {

// Both tests save the fixture questionnaire as a .qes in a temporary folder and then work from
// that file. One rewrites the header row through the database layer between the save and the read,
// then asks the questionnaire just read for fresh ids. The other holds a changed questionnaire
// against the saved file in the two modes of the structure check. File bytes and a copy of the
// questionnaire, taken before the check, show that it writes to neither side.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Highest {
  std::int32_t question = 0, response = 0;
};

// Scans the questions and their responses with both maxima starting at 0, so an empty
// questionnaire gives 0 and 0. The caller asserts values above 0 first, since a read that lost the
// ids would otherwise pass.
Highest HighestIds(const CQuestionnaire& q) {
  Highest h;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    h.question = std::max(h.question, question.GetCodeQuestion());
    for (int r = 0; r < question.GetNbreModalite(); ++r) h.response = std::max(h.response, question.GetModalite(r).GetCode());
  }
  return h;
}

class QesRead : public ::testing::Test {
 protected:
  // The reader is installed by a static call, so it must be in place before the test body calls
  // Read.
  void SetUp() override { CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat); }
};

}  // namespace

TEST_F(QesRead, CountersRiseToTheFilesIdsWhateverItsHeaderSays) {
  // The header row as it stands, without the counters, with low ones and with unreadable ones.
  const char* headers[] = {nullptr, "<Data Name=\"S\"/>", "<Data Name=\"S\" LastQuestionId=\"1\" LastResponseId=\"1\"/>",
                           "<Data Name=\"S\" LastQuestionId=\"x9\" LastResponseId=\"\"/>"};
  for (const char* header : headers) {
    SCOPED_TRACE(header ? header : "(as saved)");
    nuvtest::CTempFolder folder;
    std::string path = folder.File("survey.qes");
    CQuestionnaire source = MakeFixture();
    ASSERT_TRUE(source.SaveToQesFormat(path, 1)) << source.GetLastError();
    // A null header leaves the saved row alone. The old row is deleted first so that one Header
    // row remains, and the database object ends with this block, before Read opens the same path.
    if (header) {
      Database db = Database::Open(path, false);
      db.Execute("DELETE FROM [NUV Parametre] WHERE [Cle]=?", 0, {Value::Text("Header")});
      db.Execute("INSERT INTO [NUV Parametre] ([Cle],[Valeur]) VALUES (?,?)", 0,
                 {Value::Text("Header"), Value::Text(header)});
    }
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(path)) << q.GetLastError();
    ASSERT_EQ(q.GetNbreQuestion(), source.GetNbreQuestion());
    Highest h = HighestIds(q);
    ASSERT_GT(h.question, 0);
    ASSERT_GT(h.response, 0);
    std::int32_t question = q.NewQuestionId(), response = q.NewResponseId();
    EXPECT_GT(question, h.question);
    EXPECT_GT(response, h.response);
    const CQuestion* clash = nullptr;
    EXPECT_FALSE(q.FindQuestionById(question, clash));
  }
}

TEST_F(QesRead, DataEntryStructureOfARealQesFile) {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("entry.qes");
  CQuestionnaire file = MakeFixture();
  ASSERT_TRUE(file.SaveToQesFormat(path, 1)) << file.GetLastError();
  const std::string bytes = FileBytes(path);

  CQuestionnaire q = MakeFixture();
  EXPECT_TRUE(q.VerifyDataEntryStructure(path, false)) << q.GetLastError();
  EXPECT_TRUE(q.VerifyDataEntryStructure(path, true)) << q.GetLastError();

  // Two differences from the file: a new question, and a new response on a question the file
  // already has. With false the check reports the question but not the response; with true it
  // names the response too.
  auto extra = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "NEWQ");
  extra->SetCodeQuestion(q.NewQuestionId());
  q.AddQuestion(std::move(extra));
  q.GetAdrQuestion(1)->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), "extra"));
  const CQuestionnaire before = q;
  EXPECT_FALSE(q.VerifyDataEntryStructure(path, false));
  EXPECT_EQ(q.GetLastErrorCode(), 10);
  EXPECT_NE(q.GetLastError().find("NEWQ"), std::string::npos) << q.GetLastError();
  EXPECT_EQ(q.GetLastError().find("Q1 réponse"), std::string::npos) << q.GetLastError();
  EXPECT_FALSE(q.VerifyDataEntryStructure(path, true));
  EXPECT_NE(q.GetLastError().find("Q1 réponse"), std::string::npos) << q.GetLastError();
  EXPECT_TRUE(q == before) << "the questionnaire is unchanged";
  EXPECT_EQ(FileBytes(path), bytes) << "the file is unchanged";
}
