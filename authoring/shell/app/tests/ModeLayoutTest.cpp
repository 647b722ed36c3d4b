// Start-up with the main window, opening into the mode layouts, and the
// window finders.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/debug.h>
#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "platform/ui/RecentFiles.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/SplitterWndEx2.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Filtre.h"
#include "authoring/routing/RoutingViews.h"
#include "platform/files/Files.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;

namespace {

// A failed check inside the windows is told, not shown as a box that would
// wait for a click.
void TellAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                const wxString& message) {
  // Each utf8_str() temporary lives until the end of the whole fprintf call, so the pointers taken
  // from data() are still valid while it prints. The handler then returns, so the test goes on
  // after the failed check and fails only through its own expectations.
  std::fprintf(stderr, "wx check failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
               function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
}

}  // namespace

// Gives each test a running program with its main window and a questionnaire file already on disk.
// The file is not opened here: a test that needs it calls OpenQuestionnaire(sample, false), so
// others can look at the state just after start-up.
class ModeLayoutTest : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, but the framework still calls TearDown, which
  // therefore repeats the display check. A failed ASSERT also skips the body, and TearDown then
  // runs on whatever was set up so far.
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // Installed before InitInstance so that checks failing while the windows are being built are
    // also printed. The old handler is kept for TearDown to put back.
    previousAssert = wxSetAssertHandler(TellAssert);
    sample = folder.File("cafe.qex");
    ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->GetMainFrame(), nullptr);
  }
  // Undoes SetUp in reverse. The frame's pointer is read before ExitInstance and the window
  // destroyed after it; a null frame, as after a failed start, is passed over. The assert handler
  // goes back last, so checks that fail during the closing are still printed.
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    wxWindow* frame = app->GetMainFrame();
    app->ExitInstance();
    if (frame) frame->Destroy();
    wxSetAssertHandler(previousAssert);
  }

  // Declared before the application object: members are destroyed in reverse order, so the folder
  // outlives the application that may have files open in it.
  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  wxAssertHandler_t previousAssert = nullptr;
};

// Nothing is opened here: what is checked is the result of SetUp's InitInstance alone. The
// document counts as open even though no file was named.
TEST_F(ModeLayoutTest, StartUpWithoutAFileShowsANewQuestionnaireInQuestionMode) {
  EXPECT_TRUE(app->GetDocument().IsOpen());
  EXPECT_EQ(app->GetMode(), 0);
  ASSERT_NE(app->GetDesignFrame(), nullptr);
  EXPECT_NE(app->GetLeftView(false), nullptr);
  EXPECT_NE(app->GetRightView(), nullptr);
  EXPECT_FALSE(app->GetMainFrame()->IsPaneBarShown());
}

TEST_F(ModeLayoutTest, OpeningShowsTheQuestionnaireAndAddsItToTheRecentFiles) {
  // Put there first so that the null pointer found after the opening shows that the opening
  // dropped it, not that there was none to begin with.
  app->SetKeptInterview(std::make_unique<std::string>("kept"));
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  EXPECT_EQ(app->GetKeptInterview(), nullptr);
  ASSERT_NE(app->GetAppImageContainer(), nullptr);
  // In question mode the image container works on the main questionnaire; the screen mode test
  // below expects it on the working copy instead.
  EXPECT_EQ(app->GetAppImageContainer()->GetQuestionnaire(), app->GetMainQuestionnaire());
  EXPECT_EQ(app->GetRecentFiles().GetPath(0), sample);
  EXPECT_EQ(app->GetCurrentQuestionnaire(), app->GetMainQuestionnaire());
  ASSERT_NE(app->GetDesignFrame(), nullptr);
  EXPECT_NE(app->GetLeftView(false), nullptr);

  // A file that cannot be read: the open fails and says why.
  nuvtest::Prompter().AnswerMessage(IDOK);
  // The answer to the error box is queued before the call, since the box comes up inside it. No
  // answer left pending afterwards shows that the message was really asked.
  EXPECT_FALSE(app->OpenQuestionnaire(folder.File("missing.qex"), false));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(ModeLayoutTest, ScreenModeReplacesTheQuestionnaireWindowByThePanes) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  // Entering a mode takes two steps in this order: SwitchMode changes the document's mode, then
  // the Show call lays out the windows for it.
  app->GetDocument().SwitchMode(2);
  app->ShowScreenMode(-1, {});
  EXPECT_EQ(app->GetDesignFrame(), nullptr);
  EXPECT_EQ(app->GetLeftView(false), nullptr);
  EXPECT_EQ(app->GetRightView(), nullptr);
  EXPECT_TRUE(app->GetMainFrame()->IsPaneBarShown());
  // Both the image container and the current questionnaire have moved from the main questionnaire
  // to the working copy; edits made in the panes would otherwise land in the wrong one.
  EXPECT_EQ(app->GetAppImageContainer()->GetQuestionnaire(), app->GetWorkingCopy());
  EXPECT_EQ(app->GetCurrentQuestionnaire(), app->GetWorkingCopy());

  // Asked for the tree with create, the questionnaire window comes back.
  app->GetDocument().SwitchMode(0);
  // Must come before the two checks after it: this call, with true, is what brings the
  // questionnaire window back. With false, as above, it just reports null when there is no tree.
  EXPECT_NE(app->GetLeftView(true), nullptr);
  EXPECT_NE(app->GetDesignFrame(), nullptr);
  EXPECT_FALSE(app->GetMainFrame()->IsPaneBarShown());
}

TEST_F(ModeLayoutTest, RecentFileCommandsOpenTheirFile) {
  // The list is emptied first, as it may hold entries from earlier runs. With the sample as its
  // one entry, the first recent-file command can only mean that file.
  duvodi::CRecentFiles& recent = app->GetRecentFiles();
  while (recent.GetFileCount() > 0) recent.RemoveFileFromHistory(0);
  recent.Add(sample);
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*app->GetMainFrame(), platform::ui::WxId(platform::ui::ID_FILE_MRU_FILE1)));
  EXPECT_EQ(app->GetDocument().GetFilePath(), sample);

  // An entry whose file is gone leaves the list.
  const std::string gone = folder.File("gone.qex");
  // A new entry goes to the front: the list is then gone.qex at 0 and cafe.qex at 1. Opening entry
  // 0 fails and removes it, so cafe.qex moves back to 0 and the count is 1.
  app->GetRecentFiles().Add(gone);
  nuvtest::Prompter().AnswerMessage(IDOK);
  app->OnOpenRecentFile(0);
  EXPECT_EQ(app->GetRecentFiles().GetPath(0), sample);
  EXPECT_EQ(app->GetRecentFiles().GetFileCount(), 1);
}

TEST_F(ModeLayoutTest, TheWorkingCopyFollowsTheCurrentLanguage) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  // One call has to reach both questionnaires: a working copy left in the old language would show
  // other captions than the main one.
  app->SetCurrentLanguage(0x0409);
  EXPECT_EQ(app->GetMainQuestionnaire()->GetCurrentLanguage(), 0x0409u);
  EXPECT_EQ(app->GetWorkingCopy()->GetCurrentLanguage(), 0x0409u);
}

// The program started with a file on its command line shows it at once in
// the question-mode layout: the tree holds its questions, the right pane is
// beside it and the routing panes are hidden.
TEST_F(ModeLayoutTest, StartingWithAFileShowsItsTreeAndTheRightPane) {
  // SetUp has already started the program without a file, so that run is ended and its window
  // destroyed, as in TearDown. The second InitInstance makes a new frame, which TearDown then
  // closes.
  wxWindow* first = app->GetMainFrame();
  app->ExitInstance();
  first->Destroy();
  std::string program = "Duvodi";
  // The argument array points into the two strings, which both outlive the InitInstance call. The
  // count of 2 covers the program's name and the one file, as the array has no closing null.
  char* args[] = {program.data(), sample.data()};
  app->argc = 2;
  app->argv.Init(2, args);
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(app->GetDocument().GetFilePath(), sample);
  duvodi::CChildFrameSDI* frame = app->GetDesignFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetOuterSplitter()->GetHiddenColumn(), 2);
  duvodi::CLeftView* tree = frame->GetLeftView();
  ASSERT_NE(tree, nullptr);
  const CQuestionnaire& main = *app->GetMainQuestionnaire();
  ASSERT_GT(main.GetNbreQuestion(), 0);
  // A question's key in the tree is its index in the main questionnaire, so looking up 0 to count
  // - 1 proves that none is missing. The end placeholder has a key of its own and is looked up
  // apart.
  for (int i = 0; i < main.GetNbreQuestion(); ++i)
    EXPECT_TRUE(duvodi::FindTreeItemByData(*tree->GetTree(), i).IsOk()) << main.GetQuestion(i).GetShortcut();
  EXPECT_TRUE(duvodi::FindTreeItemByData(*tree->GetTree(), duvodi::CLeftView::kEndPlaceholder).IsOk());
}

// A file named on the command line that is not there: one message in the
// program's language names it and says why; the window then names no file.
TEST_F(ModeLayoutTest, AMissingFileOnTheCommandLineIsNamedOnceAndLeavesNoName) {
  wxWindow* first = app->GetMainFrame();
  app->ExitInstance();
  first->Destroy();
  // A folder local to this test, hiding the fixture's member of the same name. Nothing is written
  // in it, so the file named below cannot exist.
  nuvtest::CTempFolder folder;
  std::string program = "Duvodi", missing = folder.File("absent-caf\xC3\xA9.qes");
  char* args[] = {program.data(), missing.data()};
  app->argc = 2;
  app->argv.Init(2, args);
  // Queued before the start, because the message comes up during InitInstance.
  nuvtest::Prompter().AnswerMessage(IDOK, "Le fichier " + missing + " est introuvable");
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // An empty queue shows that the expected message came, not that it came once. The history is
  // therefore counted as well: exactly one message may name the file, and no message may carry the
  // English "Cannot".
  std::size_t told = 0;
  for (const auto& asked : nuvtest::Prompter().History()) {
    if (asked.text.find("absent-caf") != std::string::npos) ++told;
    EXPECT_EQ(asked.text.find("Cannot"), std::string::npos) << asked.text;
  }
  EXPECT_EQ(told, 1u);
  EXPECT_TRUE(app->GetDocument().GetFilePath().empty());
  const std::string title = app->GetMainFrame()->GetTitle().utf8_string();
  EXPECT_EQ(title.find("absent-caf"), std::string::npos) << title;
  // The name could also linger in the status bar, so each of its fields is searched; a window
  // without a status bar passes.
  if (auto* frame = dynamic_cast<wxFrame*>(app->GetMainFrame()); frame && frame->GetStatusBar())
    for (int i = 0; i < frame->GetStatusBar()->GetFieldsCount(); ++i)
      EXPECT_EQ(frame->GetStatusBar()->GetStatusText(i).utf8_string().find("absent-caf"), std::string::npos);
}

// A question moved in the tree before leaving question mode keeps its place
// when the tree is filled again in routing mode, and selecting it names the
// working copy's question.
TEST_F(ModeLayoutTest, RoutingModeShowsAMovedQuestionAtItsPlaceAndSelectsItsWorkingCopy) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CLeftView* tree = app->GetLeftView(false);
  ASSERT_NE(tree, nullptr);
  const CQuestionnaire& main = *app->GetMainQuestionnaire();
  duvodi::CMultiTree& items = *tree->GetTree();
  // The first question that has a sibling after it moves down one place.
  wxTreeItemId moved;
  // The next sibling must have a key of 0 or more, that is, be a question: entries such as the end
  // placeholder have negative keys, and moving past one would not change the order of the
  // questions.
  for (int i = 0; i < main.GetNbreQuestion() && !moved.IsOk(); ++i) {
    const wxTreeItemId item = duvodi::FindTreeItemByData(items, i);
    const wxTreeItemId next = item.IsOk() ? items.GetNextSibling(item) : wxTreeItemId();
    if (next.IsOk() && tree->GetKey(next) >= 0) moved = item;
  }
  ASSERT_TRUE(moved.IsOk());
  // The key is kept because item ids belong to one filling of the tree; after the refill the
  // question is found again by its key.
  const int key = tree->GetKey(moved);
  const wxTreeItemId parent = items.GetItemParent(moved);
  items.SelectOnly(moved);
  tree->OnMoveDown();
  // Reads the keys of an item's direct children in the order shown, which is what the move
  // changes. ChildrenOf takes an empty id for the top level, so the root item is turned into one.
  auto keysUnder = [&](const wxTreeItemId& at) {
    std::vector<int> keys;
    for (const wxTreeItemId& child : items.ChildrenOf(at == items.GetRootItem() ? wxTreeItemId() : at))
      keys.push_back(tree->GetKey(child));
    return keys;
  };
  const std::vector<int> afterMove = keysUnder(parent);

  // The document switches before the layout is asked for, so that the tree is filled for the new
  // mode. The view is fetched again afterwards, since the layout may have replaced it.
  app->GetDocument().SwitchMode(1);
  app->ShowRoutingMode(key, {});
  tree = app->GetLeftView(false);
  ASSERT_NE(tree, nullptr);
  tree->OnUpdate();
  const wxTreeItemId refilled = duvodi::FindTreeItemByData(*tree->GetTree(), key);
  ASSERT_TRUE(refilled.IsOk());
  const wxTreeItemId refilledParent = tree->GetTree()->GetItemParent(refilled);
  EXPECT_EQ(keysUnder(refilledParent), afterMove);

  tree->SelectTreeItem(key);
  // This index counts in the working copy, whose questions follow the tree's order, while the key
  // counts in the main questionnaire. With three plain questions 0, 1, 2 and the first moved down,
  // the order is 1, 0, 2: key 0 is then at working index 1, so the two must differ.
  const int working = tree->GetSelectedQuestionIndex();
  ASSERT_GE(working, 0);
  EXPECT_NE(working, key);
  EXPECT_EQ(app->GetWorkingCopy()->GetQuestion(working).GetShortcut(), main.GetQuestion(key).GetShortcut());
  ASSERT_EQ(app->GetDocument().GetQuestionOrder().size(),
            static_cast<std::size_t>(app->GetWorkingCopy()->GetNbreQuestion()));
  // The question order maps a working index to a main index. In the example above it is {1, 0, 2},
  // and entry 1 gives back key 0.
  EXPECT_EQ(app->GetDocument().GetQuestionOrder()[static_cast<std::size_t>(working)], key);
}

// Laying out question mode again (another routing display, a language
// change) refills the tree: what was deleted or moved there stays so.
TEST_F(ModeLayoutTest, QuestionModeKeepsTheTreesDeletionsAndMovesWhenItIsLaidOutAgain) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CLeftView* tree = app->GetLeftView(false);
  ASSERT_NE(tree, nullptr);
  duvodi::CMultiTree& items = *tree->GetTree();
  const CQuestionnaire& main = *app->GetMainQuestionnaire();
  wxTreeItemId leaf;
  // Searched from the end for an item without children, so that the deletion takes away one
  // question and no others with it. That lets the last loop expect each remaining question in the
  // tree.
  for (int i = main.GetNbreQuestion() - 1; i >= 0 && !leaf.IsOk(); --i) {
    const wxTreeItemId item = duvodi::FindTreeItemByData(items, i);
    if (item.IsOk() && !items.ItemHasChildren(item)) leaf = item;
  }
  ASSERT_TRUE(leaf.IsOk());
  // Read before the deletion, as the item no longer exists after it.
  const int deleted = tree->GetKey(leaf);
  items.SelectOnly(leaf);
  nuvtest::Prompter().AnswerMessage(IDYES);
  tree->OnDeleteItems();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_FALSE(duvodi::FindTreeItemByData(items, deleted).IsOk());
  const int questions = main.GetNbreQuestion();

  // No SwitchMode comes first, as the mode is already the question mode: this is the same layout
  // made a second time, which refills the tree.
  app->ShowQuestionnaireMode(-1, {});
  tree = app->GetLeftView(false);
  ASSERT_NE(tree, nullptr);
  EXPECT_FALSE(duvodi::FindTreeItemByData(*tree->GetTree(), deleted).IsOk());
  EXPECT_EQ(app->GetMainQuestionnaire()->GetNbreQuestion(), questions);
  for (int i = 0; i < questions; ++i) {
    // The loop runs over main indexes, so the deleted question's own index is passed over; any
    // other missing key means that the refill lost a question.
    if (i == deleted) continue;
    EXPECT_TRUE(duvodi::FindTreeItemByData(*tree->GetTree(), i).IsOk()) << i;
  }
}

TEST_F(ModeLayoutTest, ChoosingARecentFileInTheFileMenuOpensIt) {
  duvodi::CRecentFiles& recent = app->GetRecentFiles();
  while (recent.GetFileCount() > 0) recent.RemoveFileFromHistory(0);
  recent.Add(sample);
  wxMenu* file = app->GetMainFrame()->GetMenuBar()->GetMenu(0);
  wxMenuItem* entry = nullptr;
  // The label is compared without its mnemonic marks and by content, as a recent entry may carry a
  // number before the file's name. The list was emptied above, so one entry at most can match.
  for (wxMenuItem* item : file->GetMenuItems())
    if (item->GetItemLabelText().Contains("cafe.qex")) entry = item;
  ASSERT_NE(entry, nullptr);
  // The menu item holds the toolkit's id, so it is turned back into the program's command number
  // before the comparison.
  EXPECT_EQ(platform::ui::CommandId(entry->GetId()), platform::ui::ID_FILE_MRU_FILE1);
  // Chosen from Fichier with the pointer.
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*app->GetMainFrame(), entry->GetId()));
  EXPECT_EQ(app->GetDocument().GetFilePath(), sample);
}

TEST_F(ModeLayoutTest, SaveAsRenamesTheQuestionnairesTab) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  wxAuiNotebook* tabs = app->GetMainFrame()->GetMDIClient();
  const std::string target = folder.File("renamed.qex");
  // Two answers are queued in the order the save asks for them: the file's name, then the
  // revision.
  nuvtest::Prompter().AnswerFile({target});
  duvodi::testing::AnswerRevision("renamed");
  app->OnSaveAs();
  ASSERT_EQ(app->GetDocument().GetFilePath(), target);
  // The page is found by its window and not by its text, since the text is what the save changes:
  // "renamed" is the new file's name without folder or extension.
  const int page = tabs->GetPageIndex(app->GetDesignFrame());
  ASSERT_NE(page, wxNOT_FOUND);
  EXPECT_EQ(tabs->GetPageText(static_cast<size_t>(page)), "renamed");
  EXPECT_EQ(app->GetRecentFiles().GetPath(0), target);
}

// Save As keeps the name typed: the chosen filter adds its extension only to
// a name without one, the format follows the final extension, and a file the
// completed name would replace, which the dialog never saw, is asked about.
TEST_F(ModeLayoutTest, SaveAsWritesTheNameTypedAndAsksBeforeReplacingAnotherFile) {
  using namespace duvodi;
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  // Returns the whole content of the file, so comparing it with the bytes kept earlier finds a
  // change anywhere, not only at the start.
  auto head = [](const std::string& path) {
    std::string bytes;
    platform::files::ReadFile(path, bytes, nullptr);
    return bytes;
  };
  // rfind with position 0 can match only at the very start, so this is a prefix test. It tells the
  // .qes files, which are SQLite databases, from the text formats.
  auto isSqlite = [&](const std::string& path) { return head(path).rfind("SQLite format 3", 0) == 0; };
  // Another questionnaire's exchange file, which must stay as it is unless the user agrees.
  const std::string taken = folder.File("taken.qex");
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(sample, before, nullptr));
  // Positions in the dialog's list of filters, counted from 0. Position 3 has no case here.
  constexpr int kAll = 0, kQes = 1, kQex = 2, kXml = 4;
  // One save as the user would make it. "e.txt" under the .qes filter becomes "e.txt.qes", since
  // .txt is not an extension the program saves to. "d.QEX" under the XML filter stays as typed and
  // is written as an exchange file, since case does not matter and the name wins over the filter.
  struct Case {
    int filter;
    const char* typed;
    bool takenExists;  // taken.qex is put there, as the other file, before the save
    int answer;        // to the French question; 0: none is asked
    const char* written;  // the path written; nullptr: nothing
    FileFormat format;
  } cases[] = {
      {kQex, "a.qes", false, 0, "a.qes", kFormatQes},
      {kQex, "taken.qes", true, 0, "taken.qes", kFormatQes},
      {kQex, "taken", true, IDNO, nullptr, kFormatQex},
      {kQex, "taken", true, IDYES, "taken.qex", kFormatQex},
      {kQes, "b", false, 0, "b.qes", kFormatQes},
      {kQes, "renamed.qex", false, 0, "renamed.qex", kFormatQex},
      {kQes, "e.txt", false, 0, "e.txt.qes", kFormatQes},
      {kAll, "c", false, 0, "c.qex", kFormatQex},
      {kXml, "d.QEX", false, 0, "d.QEX", kFormatQex},
      {kXml, "f", false, 0, "f.xml", kFormatXml},
  };
  // The cases run in order on one open questionnaire, so each starts from the path the last save
  // left. The second saves taken.qes; the third types "taken", is answered No and must leave the
  // document at taken.qes; the fourth answers Yes and moves it to taken.qex.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " with filter " + std::to_string(c.filter));
    // Written anew before each case that needs it, so that the comparison with these bytes does
    // not depend on what an earlier case did to the file.
    if (c.takenExists) ASSERT_TRUE(platform::files::WriteFileAtomic(taken, before, nullptr));
    const std::string was = app->GetDocument().GetFilePath();
    nuvtest::Prompter().AnswerFile({folder.File(c.typed)}, c.filter);
    // Queued just for names the program completes into an existing file. Typing "taken.qes" needs
    // no completion, so no question is expected although taken.qex is there.
    if (c.answer) nuvtest::Prompter().AnswerMessage(c.answer, "existe déjà. Voulez-vous le remplacer");
    // The revision is asked for only once the save goes ahead, so a refused save gets no answer
    // for it.
    if (c.written) duvodi::testing::AnswerRevision(c.written);
    EXPECT_EQ(app->DoSaveAs(), c.written != nullptr);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    if (!c.written) {
      EXPECT_EQ(app->GetDocument().GetFilePath(), was);
      EXPECT_EQ(head(taken), before) << "overwritten after No";
      continue;
    }
    const std::string path = folder.File(c.written);
    EXPECT_EQ(app->GetDocument().GetFilePath(), path);
    EXPECT_EQ(app->GetDocument().GetFormat(), c.format);
    ASSERT_TRUE(platform::files::FileExists(path));
    EXPECT_EQ(isSqlite(path), c.format == kFormatQes);
    // Covers a save under a neighbouring name: writing taken.qes must not touch taken.qex. Where
    // the user agreed to replace it, path equals taken and the check does not apply.
    if (c.takenExists && path != taken) EXPECT_EQ(head(taken), before) << "another file was overwritten";
  }
  // Opened again, each file written holds the questionnaire saved.
  const std::unique_ptr<CQuestionnaire> sampleQ = duvodi::MakeSampleQuestionnaire();
  // Done after all the saves, so a later save that damaged an earlier file would be seen here too.
  // Shortcuts and captions are compared one by one, against a sample built afresh in memory.
  for (const Case& c : cases) {
    if (!c.written) continue;
    ASSERT_TRUE(app->OpenQuestionnaire(folder.File(c.written), false)) << c.written;
    const CQuestionnaire& back = *app->GetMainQuestionnaire();
    ASSERT_EQ(back.GetNbreQuestion(), sampleQ->GetNbreQuestion()) << c.written;
    for (int i = 0; i < back.GetNbreQuestion(); ++i) {
      EXPECT_EQ(back.GetQuestion(i).GetShortcut(), sampleQ->GetQuestion(i).GetShortcut()) << c.written;
      EXPECT_EQ(back.GetQuestion(i).m_longCaptions, sampleQ->GetQuestion(i).m_longCaptions) << c.written;
    }
  }
  // The dialog's own title.
  nuvtest::Prompter().AnswerFile({});
  // An empty list of files stands for a cancelled dialog: nothing is saved and the call returns
  // false, but the request is still recorded and its title can be read.
  EXPECT_FALSE(app->DoSaveAs());
  EXPECT_EQ(nuvtest::Prompter().LastFileAsked().request.title, "Enregistrer sous");
}

TEST_F(ModeLayoutTest, XmlExportTellsAFailedWriteAndXmlImportReadsUtf8) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  // A folder that does not exist: the failure is told, nothing is left.
  const std::string nowhere = folder.File("missing/out.xml");
  // The file is asked for first and the failure told after it, so the answers are queued in that
  // order.
  nuvtest::Prompter().AnswerFile({nowhere});
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible d'écrire le fichier " + nowhere);
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*app->GetMainFrame(), platform::ui::WxId(33093)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // A written export reads back through the import, with its accents.
  const std::string out = folder.File("out.xml");
  nuvtest::Prompter().AnswerFile({out});
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*app->GetMainFrame(), platform::ui::WxId(33093)));
  // The dialog has its title and starts beside the questionnaire, under its name.
  const auto& asked = nuvtest::Prompter().LastFileAsked().request;
  EXPECT_EQ(asked.title, "Exporter en XML");
  EXPECT_EQ(std::filesystem::path(asked.initialFolder), std::filesystem::path(sample).parent_path());
  EXPECT_EQ(asked.fileName, "cafe.xml");
  // Read directly with the questionnaire's own reader, apart from the menu command. It also serves
  // below as the reference for what the import must bring in.
  CQuestionnaire exported;
  ASSERT_TRUE(exported.ReadXMLFile(out)) << exported.GetLastError();
  // Standard parsers take the file as it is (UTF-16 with its mark).
  if (std::system("command -v python3 >/dev/null && command -v xmllint >/dev/null") == 0) {
    // Run only where both tools are found on the path. xmllint checks that the file is well
    // formed; the Python parser also checks the name of the root element. Exit code 0 means
    // success for both.
    EXPECT_EQ(std::system(("xmllint --noout '" + out + "'").c_str()), 0);
    EXPECT_EQ(std::system(("python3 -c \"import sys, xml.etree.ElementTree as E; "
                           "sys.exit(0 if E.parse(sys.argv[1]).getroot().tag == 'Questionnaire' else 1)\" '" +
                           out + "'")
                              .c_str()),
              0);
  }
  // The same document as UTF-8 without a mark, as other tools write it.
  std::string doc;
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(out, bytes));
  ASSERT_TRUE(CQuestionnaire::DecodeXMLFile(bytes, doc));
  // The decoded text still declares UTF-16 while its bytes are now UTF-8, so the first mention,
  // six characters long, is replaced. Left as it was, the declaration would contradict the bytes
  // written below.
  doc.replace(doc.find("UTF-16"), 6, "UTF-8");
  const std::string utf8 = folder.File("utf8.xml");
  ASSERT_TRUE(platform::files::WriteFileAtomic(utf8, doc));
  nuvtest::Prompter().AnswerFile({utf8});
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*app->GetMainFrame(), platform::ui::WxId(33090)));
  const CQuestionnaire& imported = *app->GetMainQuestionnaire();
  ASSERT_EQ(imported.GetNbreQuestion(), exported.GetNbreQuestion());
  for (int i = 0; i < imported.GetNbreQuestion(); ++i)
    EXPECT_EQ(imported.GetQuestion(i).m_longCaptions, exported.GetQuestion(i).m_longCaptions) << i;
  // An imported questionnaire has no file of its own yet. It counts as unsaved, which is why the
  // next import first asks whether to save it.
  EXPECT_EQ(app->GetDocument().GetFilePath(), "");
  // A file that is no questionnaire leaves the open one.
  const std::string junk = folder.File("junk.xml");
  ASSERT_TRUE(platform::files::WriteFileAtomic(junk, "<nothing"));
  nuvtest::Prompter().AnswerFile({junk});
  // The question about saving comes before the file is read. Even after No, the failed import must
  // leave the questionnaire in place: its question count is checked against the export's.
  nuvtest::Prompter().AnswerMessage(IDNO, "Enregistrer les modifications");
  nuvtest::Prompter().AnswerMessage(IDOK, "Fichier XML invalide!");
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*app->GetMainFrame(), platform::ui::WxId(33090)));
  EXPECT_EQ(app->GetMainQuestionnaire()->GetNbreQuestion(), exported.GetNbreQuestion());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// A key of the main window's table, pressed on the keyboard.
void PressFrameKeys(duvodi::CMainFrame& frame, const wxString& text) {
  // The full qualification matters: an unqualified call would find this function again, as a
  // std::string converts to wxString, and recurse without end.
  duvodi::testing::PressFrameKeys(frame, std::string(text.utf8_str()));
}

TEST_F(ModeLayoutTest, ABrokenQuestionnaireIsNamedAtSaveAndAtEachModeSwitch) {
  // One fault and what the program must say about it. In faulty, -2 stands for the last question,
  // for a fault that appends one: its index is known only once breakIt has run, as the count less
  // one.
  struct Case {
    const char* name;
    std::function<void(CQuestionnaire&)> breakIt;
    const char* message;  // empty: the routing check's own
    int faulty;           // the main index selected; -1 for the routing case
  } cases[] = {
      {"empty shortcut", [](CQuestionnaire& q) { q.GetAdrQuestion(2)->SetShortcut(""); }, "Spécifier un raccourci", 2},
      {"taken shortcut",
       [](CQuestionnaire& q) {
         // The two shortcuts differ only in case and still count as the same. The later question,
         // 3, is the one named and selected, not 2.
         q.GetAdrQuestion(2)->SetShortcut("DOUBLE");
         q.GetAdrQuestion(3)->SetShortcut("double");
       },
       "Ce raccourci est déjà utilisé pour une autre question", 3},
      {"empty loop",
       [](CQuestionnaire& q) {
         // The loop gets its own code, shortcut and caption, so that having no question in it is
         // its only fault and no other check speaks first.
         auto loop = std::make_unique<CQuestion>(nuv::kElementLoop, nuv::kLoopTable, "VIDE");
         loop->SetCodeQuestion(q.NewQuestionId());
         loop->SetLocalisedLongCaption(q.GetDefaultLanguage(), "Boucle vide");
         q.AddQuestion(std::move(loop));
       },
       "La boucle n'a pas de question", -2},
      {"routing without target",
       [](CQuestionnaire& q) {
         auto routing = std::make_unique<CFiltre>();
         routing->SetCodeQuestionDepart(-1);
         routing->SetTypeFiltre(CFiltre::kAllerA);
         // No target at all: a target the file lacks is sent to the end at open.
         routing->SetCodeQuestionArrivee(0);
         q.AddFiltre(std::move(routing));
       },
       "", -1},
  };
  // Numbers the files, broken-0.qex to broken-3.qex, so that no case opens or compares the file of
  // another.
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CQuestionnaire> broken = duvodi::MakeSampleQuestionnaire();
    c.breakIt(*broken);
    const int faulty = c.faulty == -2 ? broken->GetNbreQuestion() - 1 : c.faulty;
    const std::string path = folder.File("broken-" + std::to_string(round++) + ".qex");
    ASSERT_TRUE(broken->SaveToExchangeFormat(path, folder.File("none/")));
    std::string before;
    ASSERT_TRUE(platform::files::ReadFile(path, before));
    ASSERT_TRUE(app->OpenQuestionnaire(path, false));
    duvodi::CLeftView* tree = app->GetLeftView(false);
    ASSERT_NE(tree, nullptr);
    // Save: the check asks 63617 with its message; No writes nothing.
    nuvtest::Prompter().AnswerMessage(IDNO, std::string(c.message) + (*c.message ? ". " : "") +
                                                "Souhaitez vous enregistrer le questionnaire quand même ?");
    // One box carries the fault and the question together, as in "Spécifier un raccourci.
    // Souhaitez vous enregistrer...". For the routing case the message is empty, and just the
    // closing question is looked for.
    PressFrameKeys(*app->GetMainFrame(), "Ctrl+S");
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    std::string after;
    ASSERT_TRUE(platform::files::ReadFile(path, after));
    // Compared as a plain truth value, so a failure prints the short message and not two whole
    // files.
    EXPECT_TRUE(after == before) << "written after No";
    if (faulty == -1) {
      // The routing is shown where it can be mended.
      EXPECT_EQ(app->GetMode(), 1);
      auto* list = dynamic_cast<duvodi::routing::CRightTopRoutingView*>(app->GetRoutingListView());
      ASSERT_NE(list, nullptr);
      // The faulty routing was added last, so it must be the single one selected, at the working
      // copy's count less one. The case ends here: the check itself has already left question
      // mode.
      EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{app->GetWorkingCopy()->GetNbreFiltre() - 1});
      continue;
    }
    EXPECT_EQ(app->GetMode(), 0);
    EXPECT_EQ(tree->GetSelectedQuestion(), faulty);
    // Ctrl+R and Ctrl+E: the message, the faulty question selected, no switch.
    for (const char* keys : {"Ctrl+R", "Ctrl+E"}) {
      // The selection is put back on question 0 before each key. Without this the faulty question
      // would still be selected from the step before, and the check after the key would prove
      // nothing.
      tree->GetTree()->SelectOnly(duvodi::FindTreeItemByData(*tree->GetTree(), 0));
      nuvtest::Prompter().AnswerMessage(IDOK, c.message);
      PressFrameKeys(*app->GetMainFrame(), keys);
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << keys;
      EXPECT_EQ(app->GetMode(), 0) << keys;
      EXPECT_EQ(tree->GetSelectedQuestion(), faulty) << keys;
    }
  }
}

TEST_F(ModeLayoutTest, UndoAndRedoKeepTheTreesSelectionAndCollapsedChapters) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CMainFrame& frame = *app->GetMainFrame();
  // Shown first because the popup is opened by a right click at a point on an item in the tree.
  frame.Show();
  duvodi::CLeftView* view = app->GetLeftView(false);
  ASSERT_NE(view, nullptr);
  duvodi::CMultiTree& tree = *view->GetTree();
  nuvtest::CMenuUser user;
  // "Autoriser Non Réponse" from the popup a right click on the item opens,
  // Annuler and Rétablir from Edition.
  auto allowDK = [&](int question) {
    // Looked up by index at each use, since undo and redo may fill the tree again and an item id
    // kept from before could then be stale.
    const wxTreeItemId item = FindTreeItemByData(tree, question);
    EXPECT_TRUE(user.ChoosePopupId(tree, nuvtest::ItemPoint(tree, item), platform::ui::WxId(duvodi::CLeftView::ID_ALLOW_DK)));
  };
  auto undo = [&] { duvodi::testing::ChooseFromBar(frame, platform::ui::ID_EDIT_UNDO); };
  auto redo = [&] { duvodi::testing::ChooseFromBar(frame, platform::ui::ID_EDIT_REDO); };
  // A question selected: it stays selected.
  tree.SelectOnly(FindTreeItemByData(tree, 2));
  allowDK(2);
  undo();
  EXPECT_EQ(view->GetSelectedQuestion(), 2);
  redo();
  EXPECT_EQ(view->GetSelectedQuestion(), 2);
  // A collapsed chapter stays collapsed.
  const wxTreeItemId chapter = FindTreeItemByData(tree, 0);
  // Collapsed before it is selected and changed, so the undo has both a closed chapter and its
  // selection to restore. The item is looked up again after each step for the same reason as in
  // allowDK.
  tree.Collapse(chapter);
  tree.SelectOnly(chapter);
  allowDK(0);
  undo();
  EXPECT_FALSE(tree.IsExpanded(FindTreeItemByData(tree, 0)));
  EXPECT_EQ(view->GetSelectedQuestion(), 0);
  redo();
  EXPECT_FALSE(tree.IsExpanded(FindTreeItemByData(tree, 0)));
}

TEST_F(ModeLayoutTest, TheKeysOfTable128ReachTheirCommands) {
  duvodi::CMainFrame& frame = *app->GetMainFrame();
  const wxAcceleratorTable* keys = frame.GetAcceleratorTable();
  ASSERT_TRUE(keys && keys->IsOk());
  namespace ui = platform::ui;
  // Pairs a key with the command it must give. Some commands have two keys, each checked on its
  // own: undo answers to Ctrl+Z and to Alt+Backspace, and 32773 to F4 and to Alt+Enter.
  const std::vector<std::pair<wxAcceleratorEntry, unsigned>> table = {
      {{wxACCEL_CTRL, 'S'}, ui::ID_FILE_SAVE},           {{wxACCEL_CTRL, 'Z'}, ui::ID_EDIT_UNDO},
      {{wxACCEL_ALT, WXK_BACK}, ui::ID_EDIT_UNDO},       {{wxACCEL_SHIFT, WXK_DELETE}, ui::ID_EDIT_CUT},
      {{wxACCEL_CTRL, WXK_INSERT}, ui::ID_EDIT_COPY},    {{wxACCEL_SHIFT, WXK_INSERT}, ui::ID_EDIT_PASTE},
      {{wxACCEL_CTRL | wxACCEL_SHIFT, 'V'}, 33063},     {{wxACCEL_CTRL, 'Q'}, 32837},
      {{wxACCEL_NORMAL, WXK_F4}, 32773},                 {{wxACCEL_ALT, WXK_RETURN}, 32773},
  };
  for (const auto& [entry, id] : table) {
    // The event is built by hand and only shown to the table, never sent to a window, so no
    // command runs. Each modifier is taken from its bit in the flags: the Ctrl+Shift+V entry sets
    // both the control and the shift state.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = entry.GetKeyCode();
    key.m_controlDown = (entry.GetFlags() & wxACCEL_CTRL) != 0;
    key.m_altDown = (entry.GetFlags() & wxACCEL_ALT) != 0;
    key.m_shiftDown = (entry.GetFlags() & wxACCEL_SHIFT) != 0;
    // The frame's table answers the key with the command's id.
    EXPECT_EQ(keys->GetCommand(key), ui::WxId(id)) << "key " << entry.GetKeyCode() << " flags " << entry.GetFlags();
  }
}

TEST_F(ModeLayoutTest, NewAsksToSaveAChangedQuestionnaireAndCancelKeepsIt) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  // Marks the questionnaire as changed without editing it, which is enough for New to ask. Cancel
  // must keep both the file's path and this mark, or the change would no longer be asked about
  // later.
  app->GetDocument().Flags().m_questionnaire = true;
  nuvtest::Prompter().AnswerMessage(IDCANCEL, sample);
  app->OnFileNew();
  EXPECT_EQ(app->GetDocument().GetFilePath(), sample);
  EXPECT_TRUE(app->GetDocument().Flags().m_questionnaire);

  // No drops the change: the new questionnaire has no path, no questions and no part marked as
  // changed, so the next New has nothing to ask about.
  nuvtest::Prompter().AnswerMessage(IDNO, sample);
  app->OnFileNew();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(app->GetDocument().GetFilePath(), "");
  EXPECT_EQ(app->GetMainQuestionnaire()->GetNbreQuestion(), 0);
  EXPECT_FALSE(app->GetDocument().Flags().AnyPart());
  EXPECT_NE(app->GetDesignFrame(), nullptr);
  // Nothing changed since: a second New asks nothing.
  app->OnFileNew();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
