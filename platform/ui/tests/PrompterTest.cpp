#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

using platform::ui::CTestPrompter;

TEST(Prompter, MessageBoxesGoThroughTheScriptedPrompter) {
  auto& p = nuvtest::Prompter();
  p.AnswerMessage(IDNO, "Enregistrer");
  platform::ui::SetAppTitle("Duvodi");
  EXPECT_EQ(AfxMessageBox("Enregistrer les modifications ?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(p.History().size(), 1u);
  EXPECT_EQ(p.History()[0].caption, "Duvodi");
  EXPECT_EQ(p.History()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(p.Pending(), 0u);
}

TEST(Prompter, MessageBoxByStringIdShowsTheTableText) {
  platform::strings::RegisterTable(platform::strings::kLangFrench, "63131\tImpossible d'ouvrir\n");
  nuvtest::Prompter().AnswerMessage(IDOK);
  AfxMessageBox(63131u, MB_OK);
  EXPECT_EQ(nuvtest::Prompter().History().back().text, "Impossible d'ouvrir");
  platform::strings::ClearTables();
}

TEST(Prompter, AnUnansweredDialogFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(AfxMessageBox("Surprise", MB_YESNO), "no test answered");
  nuvtest::Prompter().AnswerMessage(IDOK, "expected text");
  EXPECT_NONFATAL_FAILURE(AfxMessageBox("other text"), "no test answered");
}

TEST(Prompter, FileFolderAndColourDialogsAnswerOrCancel) {
  auto& p = nuvtest::Prompter();
  p.AnswerFile({"/tmp/a.qes"});
  p.AnswerFile({});
  p.AnswerFolder("/tmp");
  p.AnswerColour(0x00FF00);
  p.AnswerColour(std::nullopt);
  auto& prompter = platform::ui::Prompter();
  std::vector<std::string> paths;
  EXPECT_TRUE(prompter.FileDialog({}, paths));
  EXPECT_EQ(paths, std::vector<std::string>{"/tmp/a.qes"});
  EXPECT_FALSE(prompter.FileDialog({}, paths));
  std::string folder;
  EXPECT_TRUE(prompter.FolderDialog({}, folder));
  EXPECT_EQ(folder, "/tmp");
  std::uint32_t colour = 0;
  EXPECT_TRUE(prompter.ColourDialog(colour));
  EXPECT_EQ(colour, 0x00FF00u);
  EXPECT_FALSE(prompter.ColourDialog(colour));
}

TEST(Prompter, DefaultButtonFollowsTheTypeAndDefaultFlag) {
  struct Case { unsigned type; int button; } cases[] = {
      {MB_OK, IDOK}, {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}};
  for (const auto& c : cases) EXPECT_EQ(platform::ui::DefaultButton(c.type), c.button) << c.type;
}

TEST(Prompter, WithoutAPrompterQuestionsGetTheirDefaultAnswer) {
  auto scripted = platform::ui::SetPrompter(nullptr);
  EXPECT_EQ(AfxMessageBox("Continuer ?", MB_YESNO | MB_DEFBUTTON2), IDNO);
  std::vector<std::string> paths;
  EXPECT_FALSE(platform::ui::Prompter().FileDialog({}, paths));
  platform::ui::SetPrompter(std::move(scripted));
}

namespace {
struct CFixedPrompter : platform::ui::CTestPrompter {
  int MessageBox(const std::string&, const std::string&, unsigned) override { return IDRETRY; }
};
}  // namespace

TEST(Prompter, TheDefaultFactoryMakesThePrompterOnFirstUse) {
  auto scripted = platform::ui::SetPrompter(nullptr);
  platform::ui::SetDefaultPrompterFactory(
      []() -> std::unique_ptr<platform::ui::CPrompter> { return std::make_unique<CFixedPrompter>(); });
  EXPECT_EQ(AfxMessageBox("x", MB_RETRYCANCEL), IDRETRY);
  platform::ui::SetDefaultPrompterFactory(nullptr);
  platform::ui::SetPrompter(std::move(scripted));
}
