// The document's messages as the user meets them: each kind of message
// shows as the message box of its buttons and icon, with its text, and the
// button chosen comes back to the document; without the designer's
// messenger (a conversion from the command line) the text goes to standard
// error and the first button answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/document/DocumentMessages.h"
#include "authoring/document/DuvodiStrings.h"
#include "authoring/views/DocumentPrompts.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {

constexpr unsigned kInUse = 64961;

struct SKindCase {
  DocumentMessageKind kind;
  unsigned boxType;
  int button;
  DocumentAnswer answer;
};

class DocumentPromptsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDuvodiStrings(); }
};

TEST_F(DocumentPromptsTest, EachKindShowsItsBoxAndReturnsTheButtonChosen) {
  const std::vector<SKindCase> cases = {
      {DocumentMessageKind::Note, MB_OK, IDOK, DocumentAnswer::Ok},
      {DocumentMessageKind::Warning, MB_OK | MB_ICONEXCLAMATION, IDOK, DocumentAnswer::Ok},
      {DocumentMessageKind::Question, MB_YESNO | MB_ICONQUESTION, IDYES, DocumentAnswer::Yes},
      {DocumentMessageKind::Question, MB_YESNO | MB_ICONQUESTION, IDNO, DocumentAnswer::No},
      {DocumentMessageKind::WarningYesNo, MB_YESNO | MB_ICONWARNING, IDNO, DocumentAnswer::No},
      {DocumentMessageKind::WarningYesNoCancel, MB_YESNOCANCEL | MB_ICONWARNING, IDYES,
       DocumentAnswer::Yes},
      {DocumentMessageKind::WarningYesNoCancel, MB_YESNOCANCEL | MB_ICONWARNING, IDNO,
       DocumentAnswer::No},
      {DocumentMessageKind::WarningYesNoCancel, MB_YESNOCANCEL | MB_ICONWARNING, IDCANCEL,
       DocumentAnswer::Cancel},
  };
  CDocumentPrompts prompts;
  for (const SKindCase& c : cases) {
    nuvtest::Prompter().AnswerMessage(c.button, "/tmp/a.qes");
    EXPECT_EQ(TellUser(kInUse, c.kind, "/tmp/a.qes"), c.answer) << static_cast<int>(c.kind);
    ASSERT_FALSE(nuvtest::Prompter().History().empty());
    EXPECT_EQ(nuvtest::Prompter().History().back().type, c.boxType) << static_cast<int>(c.kind);
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(DocumentPromptsTest, TheTextIsTheTableTextWithItsArgumentOrTheTextGiven) {
  CDocumentPrompts prompts;
  std::string table = platform::strings::LoadString(kInUse);
  const auto at = table.find("%s");
  ASSERT_NE(at, std::string::npos);
  const std::string expected = table.substr(0, at) + "/tmp/a b.qes" + table.substr(at + 2);
  nuvtest::Prompter().AnswerMessage(IDNO);
  TellUser(kInUse, DocumentMessageKind::Question, "/tmp/a b.qes");
  nuvtest::Prompter().AnswerMessage(IDOK);
  TellUserText("La base 100% %s est abîmée", DocumentMessageKind::Warning);
  // Without an argument the table's text stands as it is.
  nuvtest::Prompter().AnswerMessage(IDNO);
  TellUser(kInUse, DocumentMessageKind::Question);
  const auto& shown = nuvtest::Prompter().History();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, expected);
  EXPECT_EQ(shown[0].caption, platform::ui::AppTitle());
  EXPECT_EQ(shown[1].text, "La base 100% %s est abîmée");
  EXPECT_EQ(shown[2].text, table);
}

TEST_F(DocumentPromptsTest, WithoutTheDesignerTheTextGoesToStandardErrorAndTheFirstButtonAnswers) {
  {
    CDocumentPrompts prompts;  // gone again: the messenger before it is back
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(TellUser(kInUse, DocumentMessageKind::WarningYesNoCancel, "x.qes"),
            DocumentAnswer::Yes);
  EXPECT_EQ(TellUserText("perdu", DocumentMessageKind::Warning), DocumentAnswer::Ok);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("x.qes"), std::string::npos) << said;
  EXPECT_NE(said.find("Duvodi: perdu\n"), std::string::npos) << said;
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
}

}  // namespace
