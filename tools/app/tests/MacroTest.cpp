// Macro files: the byte layout of a recording, reading back in each
// encoding, and RunMacroFile's flag combinations through a recording fake
// of the engine's transformations.
#include <gtest/gtest.h>

#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/app/MacroActions.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datastore/ToolsData.h"
#include "tools/datastore/tests/InvertedFixture.h"

using namespace nuvratools;

namespace {

struct SCall {
  int kind;
  std::vector<std::int32_t> indexes;
  bool yesNo;
};

// Q1..Q3 numeric, "Éte" numeric (a name outside ASCII).
std::unique_ptr<CQuestionnaire> MacroSurvey() {
  auto q = std::make_unique<CQuestionnaire>();
  for (int i = 0; i < 3; ++i)
    invtest::Add(*q, i + 1, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "Q" + std::to_string(i + 1));
  invtest::Add(*q, 4, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "\xC3\x89te");
  return q;
}

class MacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    q = MacroSurvey();
    data = std::make_unique<CToolsData>(q.get(), "unused.qes", 0);
    MacroEngine().makeLoop = [this](CToolsData&, const std::vector<std::int32_t>& idx, bool, const std::string&,
                                    const std::string&, const std::string&, bool quiet) {
      EXPECT_TRUE(quiet);
      calls.push_back({1, idx, false});
      return !failLoop;
    };
    MacroEngine().makeMultiple = [this](CToolsData&, const std::vector<std::int32_t>& idx, bool, const std::string&,
                                        const std::string&, const std::string&, bool quiet, bool yesNo) {
      EXPECT_TRUE(quiet);
      calls.push_back({0, idx, yesNo});
      return true;
    };
  }
  void TearDown() override { MacroEngine() = {}; }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(platform::files::WriteFileAtomic(path, bytes));
    return path;
  }

  nuvtest::CTempFolder dir;
  std::unique_ptr<CQuestionnaire> q;
  std::unique_ptr<CToolsData> data;
  std::vector<SCall> calls;
  bool failLoop = false;
};

std::string MacroXml(const std::string& loopQuestion, const char* type = "MakeLoop") {
  return std::string("<Actions><Action Type=\"") + type + "\" DeleteSource=\"0\" Shortcut=\"\"><Questions>" +
         "<Question>Q1</Question><Question>" + loopQuestion +
         "</Question></Questions><Caption/><Responses/></Action>"
         "<Action Type=\"MakeMultiple\" DeleteSource=\"0\" YesNo=\"1\" Shortcut=\"\"><Questions>"
         "<Question>Q3</Question></Questions><Caption/><Responses/></Action></Actions>";
}

}  // namespace

TEST_F(MacroTest, ARecordingSavesInItsByteLayoutAndReadsBack) {
  MacroActionList actions;
  actions.push_back(std::make_unique<CToolsMacroAction>(CToolsMacroAction::kMakeLoop, std::vector<std::int32_t>{0, 3, 9},
                                                        "", "", "", false, false, *q));
  actions.push_back(std::make_unique<CToolsMacroAction>(CToolsMacroAction::kMakeMultiple,
                                                        std::vector<std::int32_t>{2}, "M", "Cap", "R", true, true, *q));
  const std::string bytes = MacroFileBytes(actions);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  const std::string text = platform::encoding::Utf16leToUtf8(bytes.substr(2));
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<Actions>", 0), 0u) << text;
  CMarkup xml;
  ASSERT_TRUE(xml.SetDoc(MacroFileText(bytes))) << xml.GetError();
  ASSERT_TRUE(xml.FindElem("Actions"));
  xml.IntoElem();
  ASSERT_TRUE(xml.FindElem("Action"));
  EXPECT_EQ(xml.GetAttrib("Type"), "MakeLoop");
  EXPECT_EQ(xml.GetAttrib("Shortcut"), "");
  EXPECT_FALSE(xml.HasAttrib("YesNo"));
  EXPECT_TRUE(xml.HasAttrib("DeleteSource"));
  ASSERT_TRUE(xml.FindChildElem("Questions"));
  xml.IntoElem();
  std::vector<std::string> listed;
  while (xml.FindChildElem("Question")) listed.push_back(xml.GetChildData());
  EXPECT_EQ(listed, (std::vector<std::string>{"Q1", "\xC3\x89te"}));
  xml.OutOfElem();
  ASSERT_TRUE(xml.FindElem("Action"));
  EXPECT_EQ(xml.GetAttrib("Type"), "MakeMultiple");
  EXPECT_TRUE(xml.HasAttrib("YesNo"));

  MacroActionList back;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ReadMacroActions(xml, back, warnings, *q));
  EXPECT_TRUE(warnings.empty());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->m_questions, (std::vector<std::string>{"Q1", "\xC3\x89te"}));
  EXPECT_EQ(back[1]->m_kind, CToolsMacroAction::kMakeMultiple);
  EXPECT_TRUE(back[1]->m_yesNo && back[1]->m_deleteSource);
  EXPECT_EQ(back[1]->m_shortcut, "M");
  EXPECT_EQ(back[1]->m_caption, "Cap");
  EXPECT_EQ(back[1]->m_responses, "R");
}

TEST_F(MacroTest, EncodingsOfAFileWithoutByteOrderMark) {
  const std::string utf8 = MacroXml("\xC3\x89te");
  const std::string ansi = MacroXml("\xC9te");  // Windows-1252 É
  for (const std::string& bytes : {utf8, ansi, "\xFF\xFE" + platform::encoding::Utf8ToUtf16le(utf8)}) {
    calls.clear();
    const auto run = RunMacroFile(*data, Write("m.xml", bytes), true, false);
    EXPECT_TRUE(run.ran && !run.failed) << (run.errors.empty() ? "" : run.errors[0]);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].indexes, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(calls[1].indexes, std::vector<std::int32_t>{2});
    EXPECT_TRUE(calls[1].yesNo);
  }
}

TEST_F(MacroTest, RunMacroFileFlagCombinations) {
  const std::string good = Write("good.xml", MacroXml("Q2"));
  const std::string unknown = Write("unknown.xml", MacroXml("NOPE"));
  const std::string caseType = Write("case.xml", MacroXml("Q2", "makeloop"));
  const std::string broken = Write("broken.xml", "<Actions><Action");
  const std::string noActions = Write("none.xml", "<Other/>");
  const std::string missing = dir.File("missing.xml");
  struct {
    const char* name;
    std::string path;
    bool exitOnError, force;
    const char* answer;  // the 64059 question's answer, "" when not asked
    bool ran, failed;
    std::size_t calls;
  } cases[] = {
      {"good, unattended: runs", good, true, false, "", true, false, 2},
      {"good, interactive", good, false, false, "", true, false, 2},
      {"good, forced", good, false, true, "", true, false, 2},
      {"warnings, unattended: nothing runs", unknown, true, false, "", false, true, 0},
      {"warnings, forced even unattended", unknown, true, true, "", true, false, 2},
      {"warnings, asked, Yes", unknown, false, false, "yes", true, false, 2},
      {"warnings, asked, No", unknown, false, false, "no", false, false, 0},
      {"type in other case is dropped", caseType, true, false, "", true, false, 1},
      {"invalid XML, unattended", broken, true, false, "", false, true, 0},
      {"no Actions element", noActions, true, false, "", false, true, 0},
      {"missing file, unattended", missing, true, false, "", false, true, 0},
      {"missing file, interactive shows it", missing, false, false, "ok", false, true, 0},
  };
  for (const auto& c : cases) {
    calls.clear();
    if (std::string(c.answer) == "yes") nuvtest::Prompter().AnswerMessage(IDYES);
    if (std::string(c.answer) == "no") nuvtest::Prompter().AnswerMessage(IDNO);
    if (std::string(c.answer) == "ok") nuvtest::Prompter().AnswerMessage(IDOK);
    const auto run = RunMacroFile(*data, c.path, c.exitOnError, c.force);
    EXPECT_EQ(run.ran, c.ran) << c.name;
    EXPECT_EQ(run.failed, c.failed) << c.name;
    EXPECT_EQ(calls.size(), c.calls) << c.name;
  }
  // A failing action is reported, and the next still runs.
  failLoop = true;
  calls.clear();
  const auto run = RunMacroFile(*data, good, true, false);
  EXPECT_TRUE(run.ran);
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(calls.size(), 2u);
  // Without an engine an action says it is not available.
  MacroEngine() = {};
  const auto bare = RunMacroFile(*data, good, true, false);
  EXPECT_TRUE(bare.failed);
  ASSERT_FALSE(bare.errors.empty());
  EXPECT_NE(bare.errors[0].find("not available"), std::string::npos);
}
