/*
 * Checks that message boxes, file, folder and colour dialogs and modal windows all go through one
 * replaceable prompter. A test queues answers on the scripted prompter, the code under test then
 * asks, and each request is matched with a waiting answer and recorded in the history. A request
 * that no answer fits fails the test instead of blocking it. Other tests take the scripted
 * prompter away to see the default answers and the factory, and must put it back because the
 * prompter is shared by the whole program.
 */
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <functional>
#include <string>
#include <vector>

using platform::ui::CTestPrompter;

TEST(Prompter, MessageBoxesGoThroughTheScriptedPrompter) {
  auto& p = nuvtest::Prompter();
  // The second argument is text that the message must contain: "Enregistrer" is found in the
  // question asked below, so this answer fits it.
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
  // An answer is waiting this time, but its expected text does not occur in "other text", so the
  // box still counts as unanswered.
  nuvtest::Prompter().AnswerMessage(IDOK, "expected text");
  EXPECT_NONFATAL_FAILURE(AfxMessageBox("other text"), "no test answered");
}

TEST(Prompter, FileFolderAndColourDialogsAnswerOrCancel) {
  auto& p = nuvtest::Prompter();
  p.AnswerFile({"/tmp/a.qes"});
  // An empty list of paths stands for Cancel, as nullopt does for the colour; the matching calls
  // below return false.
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
  // The default flag picks a button by its place in the box: the second of Abort, Retry and Ignore
  // is Retry, and the third of Yes, No and Cancel is Cancel. Without a flag it is the first.
  struct Case { unsigned type; int button; } cases[] = {
      {MB_OK, IDOK}, {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}};
  for (const auto& c : cases) EXPECT_EQ(platform::ui::DefaultButton(c.type), c.button) << c.type;
}

TEST(Prompter, WithoutAPrompterQuestionsGetTheirDefaultAnswer) {
  // SetPrompter hands back the prompter it replaces, and this variable then owns it. It has to be
  // set again at the end, or later tests would lose their scripted answers.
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
  // The factory is only asked when no prompter is set, so the scripted one is taken out first.
  auto scripted = platform::ui::SetPrompter(nullptr);
  platform::ui::SetDefaultPrompterFactory(
      []() -> std::unique_ptr<platform::ui::CPrompter> { return std::make_unique<CFixedPrompter>(); });
  EXPECT_EQ(AfxMessageBox("x", MB_RETRYCANCEL), IDRETRY);
  // The factory is cleared as well as the prompter put back, so that no later test without a
  // prompter gets a CFixedPrompter.
  platform::ui::SetDefaultPrompterFactory(nullptr);
  platform::ui::SetPrompter(std::move(scripted));
}

namespace {

// A modal window without a toolkit: its loop runs the shown callback and
// ends with what the driver chose, or -1 when nobody ended it.
class CFakeModal : public platform::ui::CModalWindow {
 public:
  int TemplateId() const override { return 212; }
  std::string Title() const override { return "Duvodi"; }
  // There is no waiting: the driver runs inside the shown callback, and the open flag tells
  // afterwards whether it called End. With End(7) the flag is cleared and 7 is returned; if the
  // driver just returns, the flag is still set and the result is -1.
  int RunModalLoop(const std::function<void()>& shown) override {
    open = true;
    ++runs;
    if (shown) shown();
    const int r = open ? -1 : result;
    open = false;
    return r;
  }
  bool IsOpen() const override { return open; }
  void End(int r) override {
    result = r;
    open = false;
  }
  bool open = false;
  int result = 0;
  int runs = 0;
};

}  // namespace

TEST(Prompter, ADialogGoesToTheDriverWaitingForItsTemplate) {
  auto& p = nuvtest::Prompter();
  CFakeModal window;
  std::vector<std::string> seen;
  // This driver waits for template 212, the id CFakeModal reports, while the next one names no
  // template and takes any dialog. The first call therefore ends with IDOK and the second with 7.
  p.AnswerDialog([&](platform::ui::CModalWindow& w) {
    seen.push_back(w.Title());
    EXPECT_TRUE(w.IsOpen());
    w.End(IDOK);
  }, 212);
  p.AnswerDialog([&](platform::ui::CModalWindow& w) { w.End(7); });
  EXPECT_EQ(p.ModalDialog(window), IDOK);
  EXPECT_EQ(p.ModalDialog(window), 7);
  EXPECT_EQ(seen, std::vector<std::string>{"Duvodi"});
  EXPECT_EQ(window.runs, 2);
  EXPECT_EQ(p.Pending(), 0u);
  ASSERT_EQ(p.History().size(), 2u);
  EXPECT_EQ(p.History()[0].kind, platform::ui::CTestPrompter::Kind::Dialog);
  EXPECT_EQ(p.History()[0].type, 212u);
}

TEST(Prompter, ADialogNobodyEndsOrWaitsForIsCancelledAndFailsTheTest) {
  auto& p = nuvtest::Prompter();
  CFakeModal window;
  // The macro wants exactly one failure, the prompter's own. If the inner comparison failed too
  // there would be two, so this line also checks that IDCANCEL is returned.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(p.ModalDialog(window), IDCANCEL), "dialog \"Duvodi\" (template 212)");
  p.AnswerDialog([](platform::ui::CModalWindow&) {});
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(p.ModalDialog(window), IDCANCEL), "left open by the test");
  p.AnswerDialog([](platform::ui::CModalWindow& w) { w.End(IDOK); }, 100);
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(p.ModalDialog(window), IDCANCEL), "waiting was for template 100");
  p.AnswerDialog([](platform::ui::CModalWindow&) {}, 345);
  // Only the answer for 345 is listed: the one for template 100 was removed when the dialog above
  // failed to match it.
  EXPECT_EQ(p.PendingAnswers(), std::vector<std::string>{"dialog answer for template 345"});
  // Drops the answer for 345, which no dialog will ever take, so that it is not left waiting when
  // the test ends.
  p.Reset();
}

TEST(Prompter, TheChosenFilterGivesASavedPathItsExtension) {
  // The chosen index counts the pairs of label and patterns from 0: 0 is the filter with three
  // patterns, 1 is qes, 2 is qex and 3 is xml. The cases with -1 and 9 fall outside these four and
  // get the default extension, "qex".
  const std::string filter = "Tous|*.qes;*.qex;*.xml|QES (*.qes)|*.qes|Echange (*.qex)|*.qex|XML (*.xml)|*.xml||";
  struct Case {
    const char* path;
    int chosen;
    const char* expected;
  } cases[] = {
      {"/d/cafe.qex", 1, "/d/cafe.qes"},      // a known extension is replaced
      {"/d/cafe.QEX", 3, "/d/cafe.xml"},
      {"/d/cafe.qes", 1, "/d/cafe.qes"},
      {"/d/cafe.QES", 1, "/d/cafe.QES"},      // the same in another case stays
      {"/d/cafe", 1, "/d/cafe.qes"},
      {"/d/cafe.v2", 2, "/d/cafe.v2.qex"},    // an unknown one is kept
      {"/d.x/cafe", 3, "/d.x/cafe.xml"},      // a dot in a folder is no extension
      {"/d/cafe.xml", 0, "/d/cafe.xml"},      // a filter of several keeps the path
      {"/d/cafe", 0, "/d/cafe.qex"},          // ... or adds the default
      {"/d/cafe", -1, "/d/cafe.qex"},
      {"/d/cafe", 9, "/d/cafe.qex"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ui::PathForChosenFilter(c.path, filter, c.chosen, "qex"), c.expected) << c.path << " " << c.chosen;
  // The scripted prompter reports the filter a test chose.
  int chosen = 0;
  platform::ui::FileDialogRequest request;
  // The request only points at the test's variable; FileDialog writes the index given to
  // AnswerFile through it.
  request.chosenFilter = &chosen;
  nuvtest::Prompter().AnswerFile({"/d/cafe.qex"}, 1);
  std::vector<std::string> paths;
  EXPECT_TRUE(platform::ui::Prompter().FileDialog(request, paths));
  EXPECT_EQ(chosen, 1);
}
