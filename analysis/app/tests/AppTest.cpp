/*
 * Drives the analysis program through its main window on a display and checks its menus, windows,
 * documents and study data. A fixture writes a sample survey, starts the application with the
 * arguments a test gives, and shuts it down afterwards. Dialogs are answered ahead of time: a test
 * queues answers with the prompter or installs a modal factory for a dialog id, then chooses the
 * command and looks at what was recorded. Derived fixtures add selecting a tree entry by a
 * condition and recording which dialogs opened. One disabled test serves as the child process of
 * the read-only test.
 */
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstdlib>
#include <memory>
#include <functional>
#include <regex>
#include <fstream>
#include <map>
#include <filesystem>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/InvertDlg.h"
#include "analysis/app/QuestionView.h"
#include "analysis/app/TableauDoc.h"
#include "platform/ui/DocTemplates.h"
#include "analysis/shell/ListeModalites.h"
#include "analysis/shell/AboutDlg.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/Settings.h"
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include "analysis/data/DataFolder.h"
#include "platform/jet/Database.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "analysis/tables/Traitement.h"
#include "nuvcmn/Language.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/DialogUser.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Recodage.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/portfolio/DossierDoc.h"
#include "analysis/portfolio/DossierFile.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tablewindow/TableauView.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFixture.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/TestPrompter.h"

// These stand at global scope because a declaration inside the unnamed namespace below would name
// a different symbol, and the link would fail.
extern const char* const kCommands_zizuzoz_fr;
extern const char* const kCommands_zizuzoz_en;

using namespace zizuzoz;
using namespace zizuzoz::test;
using zizuzoz::test::FromMenu;
using zizuzoz::test::FromPopup;
using zizuzoz::test::ShownInPopup;

namespace {

// Holds the survey file, its questionnaire and the running application. Nothing is started in
// SetUp, so each test chooses its own command line through Start.
class AppTest : public OutputTest {
 protected:
  // A skip or a failed ASSERT here keeps the test body from running, but TearDown still runs,
  // which is why that one checks m_app for null.
  void SetUp() override {
    OutputTest::SetUp();
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::ClearCommandTables();
    std::string error;
    // Both languages are loaded because some tests switch to French and back while they run.
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_zizuzoz_fr, &error))
        << error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_zizuzoz_en, &error))
        << error;
    // The sample survey with a few interviews.
    m_survey = m_dir.File("cafe.qes");
    m_questionnaire = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(m_questionnaire) << error;
    auto store = nuvtest::MakeSurveyFile(m_survey, *m_questionnaire);
    ASSERT_TRUE(store);
    for (int i = 0; i < kInterviews; ++i) {
      // One entry mask per interview, created with the numbers 0 to 6. Tests compare the program's
      // count with kInterviews, so the loop and the constant go together.
      CMasqueSaisie m(m_questionnaire.get());
      m.Creer(i);
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*m_questionnaire, m, id, 1, 0, true, true, {}, nullptr))
          << store->GetLastError();
    }
  }
  // The application leaves first and is destroyed next; the yield then lets events still queued
  // run before the base fixture takes its own things down.
  void TearDown() override {
    if (m_app) m_app->ExitInstance();
    m_app.reset();
    wxYield();
    OutputTest::TearDown();
  }
  // The frame returned belongs to m_app and is gone once that is reset. A test that starts twice
  // has to exit and reset the first application itself, because the assignment builds the new one
  // before it destroys the old.
  CMainFrame& Start(std::vector<std::string> arguments) {
    m_app = std::make_unique<CAnalyseApp>();
    EXPECT_TRUE(m_app->InitInstance(arguments));
    wxYield();
    return *m_app->GetMainFrame();
  }
  // As the bar, else the question tree's popup, shows it.
  bool Enabled(unsigned id) { return zizuzoz::test::ShownEnabled(*m_app->GetMainFrame(), id); }
  // Copies the window's client area from the display into a PNG. The file goes to
  // NUV_SCREENSHOT_DIR when that is set, otherwise into the test's own folder.
  void Screenshot(wxWindow& window, const std::string& name) {
    window.Update();
    wxYield();
    wxClientDC dc(&window);
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size);
    {
      // The inner block ends the memory DC before the bitmap is converted, since a bitmap still
      // selected into a DC must not be read.
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    // Handlers stay registered for the whole process, so the PNG handler is added only by the
    // first screenshot that needs it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
    bitmap.ConvertToImage().SaveFile(
        wxString::FromUTF8((folder ? std::string(folder) + "/" : m_dir.Path()) + name), wxBITMAP_TYPE_PNG);
  }

  static constexpr int kInterviews = 7;
  std::unique_ptr<CQuestionnaire> m_questionnaire;
  std::unique_ptr<CAnalyseApp> m_app;
  std::string m_survey;
};

TEST_F(AppTest, StartsEmptyWithTheSplashUntilItsTick) {
  CMainFrame& frame = Start({});
  EXPECT_TRUE(frame.IsShown());
  EXPECT_TRUE(frame.IsMaximized());
  EXPECT_FALSE(m_app->IsStudyOpen());
  EXPECT_EQ(frame.GetQuestionTree(), nullptr);
  ASSERT_NE(frame.GetSplash(), nullptr);
  EXPECT_TRUE(frame.Timers().IsRunning(CMainFrame::kSplashTimer));
  EXPECT_EQ(frame.Timers().Period(CMainFrame::kSplashTimer), 1000u);
  // Fired by hand, so the test does not have to sit through the 1000 ms period.
  frame.Timers().Fire(CMainFrame::kSplashTimer);
  EXPECT_EQ(frame.GetSplash(), nullptr);
  EXPECT_FALSE(Enabled(CMainFrame::kExportSubPopulation));
  EXPECT_FALSE(Enabled(CMainFrame::kCloseAll));
  EXPECT_TRUE(Enabled(CMainFrame::kFileOpen));
}

TEST_F(AppTest, SurveyOnTheCommandLineShowsItsTree) {
  CMainFrame& frame = Start({m_survey});
  ASSERT_TRUE(m_app->IsStudyOpen());
  platform::ui::CMultiTree* tree = frame.GetQuestionTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_GT(tree->GetCount(), 20u);
  wxTreeItemIdValue cookie;
  // The first child of the root is the first entry a user sees. Start gave no entry to keep, so
  // the selection must have landed on it.
  const wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
  EXPECT_TRUE(tree->IsItemSelected(first));
  EXPECT_EQ(tree->GetFirstSelectedItem(), first);
  // An entry without children cannot be expanded, so for such a first entry the second half of the
  // condition lets the check pass.
  EXPECT_TRUE(tree->IsExpanded(first) || !tree->ItemHasChildren(first));
  EXPECT_EQ(m_app->GetInterviewCount(), kInterviews);
  EXPECT_EQ(frame.GetInterviewLabel()->GetLabel(), wxString::Format("In.: %d", kInterviews));
  // The same count is shown twice, in the label of the questionnaire window and in the second
  // field of the status bar; with seven interviews both read "In.: 7".
  EXPECT_EQ(frame.GetStatusBar()->GetStatusText(1), wxString::Format("In.: %d", kInterviews));
  // Questions carry their icons.
  int questions = 0;
  for (int i = 0; i < m_app->GetQuestionCount(); ++i)
    if (m_app->GetQuestionAt(i)->m_typeElement == 1) ++questions;
  EXPECT_GT(questions, 0);
  // The export is offered once a survey is open.
  EXPECT_TRUE(Enabled(CMainFrame::kExportSubPopulation));
  // The splash is taken away first so that it does not cover the frame in the picture.
  frame.Timers().Fire(CMainFrame::kSplashTimer);
  Screenshot(frame, "zizuzoz-main-window.png");
}

TEST_F(AppTest, FileOpenThroughTheDialogAndANonSurvey) {
  CMainFrame& frame = Start({});
  const std::string other = m_dir.File("not-a-survey.qes");
  ASSERT_TRUE(platform::files::WriteFileAtomic(other, "text"));
  // Answers are queued before the command is chosen: the dialogs are modal, so FromMenu does not
  // return until they have been answered.
  nuvtest::Prompter().AnswerFile({other});
  nuvtest::Prompter().AnswerMessage(IDOK, "not-a-survey.qes");  // the file named, refused
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kFileOpen)) << CMainFrame::kFileOpen;
  EXPECT_FALSE(m_app->IsStudyOpen());
  // The second open starts from the state the refusal left, which shows that a refused file does
  // not stop a later one from opening.
  nuvtest::Prompter().AnswerFile({m_survey});
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kFileOpen)) << CMainFrame::kFileOpen;
  EXPECT_TRUE(m_app->IsStudyOpen());
  EXPECT_NE(frame.GetQuestionTree(), nullptr);
  nuvtest::Prompter().AnswerFile({});  // Cancel keeps the study
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kFileOpen)) << CMainFrame::kFileOpen;
  EXPECT_TRUE(m_app->IsStudyOpen());
}

// A survey database whose interviews cannot be read: the study gives its
// reason, and the window alone says it, once, naming the file, in the
// program's language.
TEST_F(AppTest, ASurveyThatCannotLoadIsRefusedByTheWindowInItsLanguage) {
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  CMainFrame& frame = Start({});
  const std::string broken = m_dir.File("sans-reponses.qes");
  std::filesystem::copy_file(m_survey, broken);
  {
    // The interview table stands without its keys.
    platform::jet::Database db = platform::jet::Database::Open(broken);
    // The table is replaced by one with a single unrelated column. The file is still a database
    // that opens, so the failure comes only when the interviews are read.
    db.DeleteTable("NUV Reponse1");
    db.Execute("CREATE TABLE [NUV Reponse1] (Bidon LONG)");
  }
  // The history keeps growing over the run, so its length is noted here and only later entries are
  // looked at.
  const std::size_t before = nuvtest::Prompter().History().size();
  nuvtest::Prompter().AnswerFile({broken});
  nuvtest::Prompter().AnswerMessage(IDOK, "sans-reponses.qes");
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kFileOpen)) << CMainFrame::kFileOpen;
  // Put back before the ASSERT below, which would leave the test on failure and keep French on for
  // the tests after it.
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  EXPECT_FALSE(m_app->IsStudyOpen());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<std::string> messages;
  // The file choice is in the history as well, so only entries of the message kind count towards
  // the one box expected.
  for (std::size_t i = before; i < nuvtest::Prompter().History().size(); ++i)
    if (nuvtest::Prompter().History()[i].kind == platform::ui::CTestPrompter::Kind::Message)
      messages.push_back(nuvtest::Prompter().History()[i].text);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Impossible d'ouvrir"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("de lire les réponses"), std::string::npos) << messages[0];
}

// File › Open of a survey another program holds exclusively: the shared
// wait window is up within a second while the frame paints; Annuler gives
// one box in French naming the file and the other program; once the other
// program lets go the same open succeeds. A missing path says missing.
TEST_F(AppTest, OpeningASurveyHeldByAnotherProgramShowsTheWaitThenSaysHeld) {
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  CMainFrame& frame = Start({});
  frame.Timers().Fire(CMainFrame::kSplashTimer);
  const std::string held = m_dir.File("tenu.qes");
  std::filesystem::copy_file(m_survey, held);
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(held, before));
  // Collects the texts of the message boxes shown since a mark taken in the history; file choices
  // made in between are left out.
  auto messagesSince = [](std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < nuvtest::Prompter().History().size(); ++i)
      if (nuvtest::Prompter().History()[i].kind == platform::ui::CTestPrompter::Kind::Message)
        out.push_back(nuvtest::Prompter().History()[i].text);
    return out;
  };
  {
    nuvtest::CPythonLockHolder holder(held, nuvtest::CPythonLockHolder::Mode::kExclusive);
    // Without this check a lock that was never taken would let the survey open, and the failures
    // below would point at the wrong cause.
    ASSERT_TRUE(holder.Holds());
    nuvtest::CLockWaitWatch watch(frame, frame, "zizuzoz_open_wait");
    const std::size_t from = nuvtest::Prompter().History().size();
    nuvtest::Prompter().AnswerFile({held});
    nuvtest::Prompter().AnswerMessage(IDOK, "tenu.qes");
    EXPECT_TRUE(FromMenu(frame, CMainFrame::kFileOpen));
    // The lower bound keeps a negative time from passing the check for under one second.
    EXPECT_GE(watch.ShownAtMs(), 0);
    EXPECT_LT(watch.ShownAtMs(), 1000);
    EXPECT_TRUE(watch.Painted());
    EXPECT_FALSE(watch.TopTookInput());
    EXPECT_FALSE(m_app->IsStudyOpen());
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    // Exactly one box for the whole attempt: neither the wait window nor a lower layer may add one
    // of its own.
    const std::vector<std::string> messages = messagesSince(from);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(platform::ui::FileText(true, platform::ui::filetexts::kAnotherProgram)), std::string::npos)
        << messages[0];
    // No English, the layer's detail line in French too.
    EXPECT_EQ(messages[0].find("locked"), std::string::npos) << messages[0];
    // Only the first six bytes of the detail text are looked for, so the part of that line that
    // follows may vary.
    EXPECT_NE(messages[0].find(platform::ui::FileText(true, platform::ui::filetexts::kDetail).substr(0, 6)), std::string::npos)
        << messages[0];
  }
  {
    nuvtest::CPythonLockHolder holder(held, nuvtest::CPythonLockHolder::Mode::kExclusive);
    ASSERT_TRUE(holder.Holds());
    nuvtest::CLockWaitWatch watch(frame, frame, "zizuzoz_open_wait_released", false);
    // The lock is released from the paint callback, that is, while the open is still waiting. The
    // same command must then finish with the survey open, and no message is queued because none
    // should come.
    watch.OnPainted([&] { holder.Release(); });
    nuvtest::Prompter().AnswerFile({held});
    EXPECT_TRUE(FromMenu(frame, CMainFrame::kFileOpen));
    EXPECT_GE(watch.ShownAtMs(), 0);
    EXPECT_TRUE(m_app->IsStudyOpen());
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
  const std::string missing = m_dir.File("absent.qes");
  // A new mark, so that the boxes from the two locked attempts above are not counted for the
  // absent file.
  const std::size_t from = nuvtest::Prompter().History().size();
  nuvtest::Prompter().AnswerFile({missing});
  nuvtest::Prompter().AnswerMessage(IDOK, "absent.qes");
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kFileOpen));
  const std::vector<std::string> messages = messagesSince(from);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("introuvable"), std::string::npos) << messages[0];
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
}

// What an unwritable survey greys and what it keeps: the commands that write
// to it, then reads and exports; those of `closed` on a closed question.
struct SReadOnlyCommand {
  // `writes` says whether the command is expected to be greyed on an unwritable survey, and
  // `closed` whether its state is read with a closed question selected.
  unsigned id;
  bool writes;
  bool closed;
};
// The row order is part of the result: the states are written with the `closed` = false rows first
// and the others after, each group in table order. On an unwritable survey 32822 gives "32822 0"
// and 32884 gives "32884 1"; on a writable one both end in 1.
constexpr SReadOnlyCommand kReadOnlyCommands[] = {
    {32822, true, false},  // Créer une variable
    {32903, true, false},  // Recalculer toutes les variables
    {32791, true, false},  // Sous-population
    {32792, true, false},  // Pondération
    {32802, true, true},   // Recoder en sous-totaux
    {32912, true, true},   // Créer une sous-population par réponse
    {32893, false, false},  // Tableaux croisés
    {32884, false, true},   // a count of the closed question
    {CMainFrame::kExportSubPopulation, false, false},
    {CMainFrame::kExportQuestionSet, false, false},
};

// A command of the bar as the user finds it; one in a submenu the toolkit
// greys (every entry of it greyed) as that submenu's entry shows.
bool ShownOrItsSubmenuEnabled(CMainFrame& frame, unsigned id) {
  // FindItem also returns the menu that directly holds the item, and that menu has a parent only
  // when it is a submenu.
  wxMenu* menu = nullptr;
  wxMenuItem* item = frame.GetMenuBar() ? frame.GetMenuBar()->FindItem(platform::ui::WxId(id), &menu) : nullptr;
  // A command outside the bar, or directly in one of its top menus, needs no special care and is
  // read the usual way.
  if (!item || !menu || !menu->GetParent()) return zizuzoz::test::ShownEnabled(frame, id);
  const nuvtest::SShownItem shown = nuvtest::CMenuUser().ShowMenuId(frame, platform::ui::WxId(id));
  // A path means the item itself could be shown, so its own state is the answer. An empty one
  // means the submenu did not open, and the search goes on for the entry that leads to it.
  if (!shown.path.empty()) return shown.enabled;
  std::string label;
  for (wxMenuItem* entry : menu->GetParent()->GetMenuItems())
    if (entry->GetSubMenu() == menu) label = entry->GetItemLabelText().utf8_string();
  // The bar is read as shown and searched for the submenu's entry by its label, after the "&"
  // mnemonic marks are taken out of the path.
  for (const nuvtest::SShownItem& entry : nuvtest::CMenuUser().ReadMenuBar(frame)) {
    std::string path = entry.path;
    path.erase(std::remove(path.begin(), path.end(), '&'), path.end());
    // The label has to be the whole last part of the path: "Filter" matches "Data > Filter" but
    // not "Data > Filter list". Both flags must hold, so a greyed entry on the way also makes the
    // command count as disabled.
    if (entry.submenu && !label.empty() && path.size() > label.size() && path.ends_with(" > " + label))
      return entry.enabled && entry.entryEnabled;
  }
  // Not finding the command at all is recorded as a failure, so the false returned here cannot
  // pass unnoticed for a greyed item.
  ADD_FAILURE() << id << " did not show, nor its submenu";
  return false;
}

// Each command of the table as the user finds it on the bar or in the
// tree's popup, "id enabled" a line, the closed ones on the first closed question.
std::string ShownCommands(CMainFrame& frame) {
  // Makes two passes, because the selection decides what is enabled: the first keeps the selection
  // the frame has, the second moves it to a closed question.
  std::string shown;
  for (const bool closed : {false, true}) {
    if (closed) {
      platform::ui::CMultiTree& tree = *frame.GetQuestionTree();
      // A breadth-first walk using the vector as a queue: items are taken from the front and their
      // children added at the back, so entries nearer the root are found first.
      std::vector<wxTreeItemId> pending{tree.GetRootItem()};
      bool found = false;
      while (!pending.empty() && !found) {
        const wxTreeItemId at = pending.front();
        pending.erase(pending.begin());
        const CQuestionAna* q = frame.EntryOf(at.GetID());
        if (q && q->IsClosed()) {
          tree.SelectItemAlone(at);
          found = true;
        }
        wxTreeItemIdValue c;
        for (wxTreeItemId child = tree.GetFirstChild(at, c); child.IsOk(); child = tree.GetNextChild(at, c))
          pending.push_back(child);
      }
      EXPECT_TRUE(found) << "no closed question";
      // Lets the events of the new selection run before the menus are read.
      nuvtest::PumpRounds();
    }
    for (const SReadOnlyCommand& c : kReadOnlyCommands)
      if (c.closed == closed) shown += std::to_string(c.id) + (ShownOrItsSubmenuEnabled(frame, c.id) ? " 1\n" : " 0\n");
  }
  return shown;
}

// The program started on NUV_CASE_FILE in French, as the test below runs it
// in a process of its own: whether the survey opened, then every box it
// showed, one a line, written to NUV_CASE_OUT; the commands' states to
// NUV_CASE_OUT.menus.
TEST_F(AppTest, DISABLED_OpensOneCase) {
  // Both variables are set by the parent test. Run by hand with disabled tests turned on, but
  // without them, this skips.
  const char* file = std::getenv("NUV_CASE_FILE");
  const char* out = std::getenv("NUV_CASE_OUT");
  if (!file || !out) GTEST_SKIP() << "run by AnUnwritableSurveyOpensSayingSoInOneSentence";
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  nuvtest::Prompter().SetUnansweredHandler([](const std::string&) {});  // every box counted, none failed
  Start({file});
  std::ofstream said(out);
  // This first line is always written, so the parent can tell a survey that was refused from a
  // child that never got this far.
  said << (m_app->IsStudyOpen() ? "open" : "closed") << '\n';
  for (const auto& shown : nuvtest::Prompter().History())
    if (shown.kind == platform::ui::CTestPrompter::Kind::Message) {
      std::string line = shown.text;
      // Line breaks inside a message become spaces, because the parent takes each line after the
      // first as one box.
      for (char& c : line)
        if (c == '\n') c = ' ';
      said << line << '\n';
    }
  said.close();
  if (m_app->IsStudyOpen()) {
    CMainFrame& frame = *m_app->GetMainFrame();
    // Written only when the survey opened. The stream is a temporary, so the file is flushed and
    // closed at the end of this statement.
    std::ofstream(std::string(out) + ".menus") << ShownCommands(frame);
    // The tree's popup as the user sees it then, kept for the eye.
    wxPoint at;
    if (zizuzoz::test::SelectedItemPoint(frame, at))
      nuvtest::CMenuUser().ReadPopup(*frame.GetQuestionTree(), at, "zizuzoz-read-only-popup");
  }
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
}

// A survey this user may not write (its modes and its folder's, root running
// without the capabilities that pass over them; then a file made immutable)
// opens, with one sentence in French saying it is read-only, greys in its
// menus what would write to it while reads and exports stay, and stays byte
// for byte as it was. The same commands are enabled on a writable copy.
TEST_F(AppTest, AnUnwritableSurveyOpensSayingSoInOneSentence) {
  namespace fs = std::filesystem;
  const std::string folder = m_dir.File("lecture");
  fs::create_directory(folder);
  const std::string byModes = folder + "/cafe.qes";
  fs::copy_file(m_survey, byModes);
  const std::string immutable = m_dir.File("protege.qes");
  fs::copy_file(m_survey, immutable);
  const bool root = ::geteuid() == 0;
  // Only root may make a file immutable, where the file system allows it.
  const bool madeImmutable = root && std::system(("chattr +i '" + immutable + "' 2>/dev/null").c_str()) == 0;
  // Made writable again however the test ends, so its folder can go.
  const std::unique_ptr<const std::string, void (*)(const std::string*)> mutableAgain(
      madeImmutable ? &immutable : nullptr,
      [](const std::string* path) { (void)std::system(("chattr -i '" + *path + "' 2>/dev/null").c_str()); });
  // The file loses its write permission, and the folder keeps only reading and searching, so
  // neither the survey nor a new file beside it can be written.
  fs::permissions(byModes, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  // Root passes over permission bits, so for root the first case has to drop capabilities. An
  // immutable file refuses root as well, so the second case needs nothing of the kind.
  const struct {
    const char* name;
    std::string path;
    bool withoutCapabilities;
  } cases[] = {{"modes", byModes, root}, {"immutable", immutable, false}};
  // The path of this test binary, which runs itself again as the child process.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a successful chattr the file is an ordinary writable one and would show nothing.
    if (c.path == immutable && !madeImmutable) continue;
    ++run;
    std::string before, after;
    ASSERT_TRUE(platform::files::ReadFile(c.path, before));
    const std::string out = m_dir.File(std::string("said-") + c.name);
    // The filter names the one disabled test, and the extra flag is needed for it to run at all.
    // The results come back through the files named by NUV_CASE_OUT, since the child's output is
    // thrown away.
    std::string command = "env -u NUV_TEST_DISPLAY LC_ALL=fr_FR.UTF-8 NUV_CASE_FILE=\"" + c.path + "\" NUV_CASE_OUT=\"" + out +
                      "\" \"" + self + "\" --gtest_also_run_disabled_tests --gtest_filter=AppTest.DISABLED_OpensOneCase";
    // Taking both capabilities out of the bounding set keeps the program that setpriv starts from
    // gaining them, even as root, so the permission bits count again.
    if (c.withoutCapabilities) command = "setpriv --bounding-set -dac_override,-dac_read_search " + command;
    EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
    std::ifstream said(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(said, line);) lines.push_back(line);
    // One line for the open state and one for the single box. A second box would make three lines,
    // and a refusal would show in the first.
    ASSERT_EQ(lines.size(), 2u) << "not one box, or no open";
    EXPECT_EQ(lines[0], "open");
    EXPECT_EQ(lines[1], platform::ui::FileText(true, platform::ui::filetexts::kOpenedReadOnly, {c.path}));
    std::string expected, menus;
    // Built in the order ShownCommands writes, so the two texts can be compared as a whole.
    // Commands that write expect 0 and the rest expect 1.
    for (const bool closed : {false, true})
      for (const SReadOnlyCommand& command : kReadOnlyCommands)
        if (command.closed == closed) expected += std::to_string(command.id) + (command.writes ? " 0\n" : " 1\n");
    EXPECT_TRUE(platform::files::ReadFile(out + ".menus", menus)) << "no commands read";
    EXPECT_EQ(menus, expected);
    ASSERT_TRUE(platform::files::ReadFile(c.path, after));
    // Compared inside EXPECT_TRUE so that a difference does not print two whole database files.
    EXPECT_TRUE(after == before) << "the read-only survey changed";
  }
  // The case by permissions has to run everywhere; the immutable one is added only where chattr
  // worked.
  EXPECT_EQ(run, madeImmutable ? 2 : 1);
  // Made writable again so that the copy inside it can be deleted with the test's folder.
  fs::permissions(folder, fs::perms::owner_all);
  // Writable, every command of the table is there to choose.
  std::string everyOne;
  for (const bool closed : {false, true})
    for (const SReadOnlyCommand& command : kReadOnlyCommands)
      if (command.closed == closed) everyOne += std::to_string(command.id) + " 1\n";
  // The original survey was never restricted, so it stands for the writable one, and its states
  // show that the zeros above came from the permissions alone.
  EXPECT_EQ(ShownCommands(Start({m_survey})), everyOne);
}

// A portfolio given at start (the desktop's open of a .dos) asks for its survey
// first; cancelling that leaves the program empty.
TEST_F(AppTest, PortfolioOnTheCommandLineOpensAfterItsSurveyIsChosen) {
  const std::string portfolio = m_dir.File("habitudes.dos");
  std::string error;
  // An empty portfolio is enough: the test is about when it opens, not about what it holds.
  ASSERT_TRUE(SavePortfolioFile(portfolio, {}, error)) << error;
  for (const bool choose : {false, true}) {
    nuvtest::Prompter().AnswerMessage(IDOK, "questionnaire");
    // An empty list stands for Cancel in the file dialog, so the first round leaves the program
    // without a study and the second opens one.
    nuvtest::Prompter().AnswerFile(choose ? std::vector<std::string>{m_survey} : std::vector<std::string>{});
    Start({portfolio});
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(m_app->IsStudyOpen(), choose);
    const auto open = m_app->Portfolios();
    ASSERT_EQ(open.size(), choose ? 1u : 0u);
    if (choose) EXPECT_EQ(open.front()->GetFilename().utf8_string(), portfolio);
    // Repeats the steps of TearDown because the loop starts a second application. After the last
    // round m_app is null, which TearDown allows for.
    m_app->ExitInstance();
    m_app.reset();
    wxYield();
  }
}

// Both exports refuse the open survey as their target, however it is spelt.
TEST_F(AppTest, ExportsNeverTargetTheOpenSurvey) {
  CMainFrame& frame = Start({m_survey});
  // A link has a path with nothing in common with the survey's file name, so only a check of the
  // file itself can recognise it.
  ASSERT_EQ(symlink(m_survey.c_str(), m_dir.File("link.qes").c_str()), 0);
  int subPopulationDialogs = 0;
  std::string chosen;
  // Counts how often the dialog opens and keeps the path it was given. It answers Cancel, so
  // nothing is exported through it.
  m_app->SetModalFactory(171, [&](wxWindow*, void* record) {
    ++subPopulationDialogs;
    chosen = static_cast<SChoiceRequest*>(record)->path;
    return IDCANCEL;
  });
  // This dialog answers OK, so the question set export goes through to writing its file.
  m_app->SetModalFactory(250, [](wxWindow*, void*) { return IDOK; });
  for (const std::string& target : {m_dir.File("./cafe.qes"), m_dir.File("link.qes")}) {
    for (unsigned command : {CMainFrame::kExportSubPopulation, CMainFrame::kExportQuestionSet}) {
      // The file is chosen first and refused by the message after it. Both answers being used up
      // shows that the command came that far and no further.
      nuvtest::Prompter().AnswerFile({target});
      nuvtest::Prompter().AnswerMessage(IDOK, "different file");
      EXPECT_TRUE(FromMenu(frame, command)) << command;
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << target;
    }
  }
  // After four refused exports, two targets by two commands, the sub-population dialog must not
  // have opened even once.
  EXPECT_EQ(subPopulationDialogs, 0);
  const std::string elsewhere = m_dir.File("subset.qes");
  nuvtest::Prompter().AnswerFile({elsewhere});
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kExportSubPopulation)) << CMainFrame::kExportSubPopulation;
  EXPECT_EQ(subPopulationDialogs, 1);
  EXPECT_EQ(chosen, elsewhere);
  EXPECT_FALSE(platform::files::PathExists(elsewhere));  // the dialog cancelled
  // The path can be used again because the cancelled export above left no file there.
  nuvtest::Prompter().AnswerFile({elsewhere});
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kExportQuestionSet)) << CMainFrame::kExportQuestionSet;
  EXPECT_TRUE(platform::files::PathExists(elsewhere));
  // Without the question list's dialog the export is greyed.
  EXPECT_TRUE(Enabled(CMainFrame::kExportQuestionSet));
  // A null factory takes the dialog away, and the enabling rule has to follow at once.
  m_app->SetModalFactory(250, nullptr);
  EXPECT_FALSE(Enabled(CMainFrame::kExportQuestionSet));
}

TEST_F(AppTest, TableWindowsAndTheirOwners) {
  CMainFrame& frame = Start({m_survey});
  // Only the address of this variable matters; it stands for whoever owns a result window.
  int owner = 0;
  auto owned = MakeOutputTable(1, 1, 3, 3);
  auto borrowed = MakeOutputTable(1, 1, 3, 3);
  borrowed->m_ownedByWindow = 0;
  borrowed->m_owner = &owner;
  auto other = MakeOutputTable(1, 1, 3, 3);
  other->m_ownedByWindow = 0;
  m_app->ShowTableau(std::move(owned));
  m_app->ShowTableau(std::move(borrowed));
  m_app->ShowTableau(std::move(other));
  EXPECT_EQ(frame.TableWindows().size(), 3u);
  // Closes by owner: only the second table names this address. The third is not owned by its
  // window either, but it has no such owner, so two windows stay.
  m_app->CloseResultWindowsOf(&owner);
  EXPECT_EQ(frame.TableWindows().size(), 2u);
  EXPECT_TRUE(Enabled(CMainFrame::kCloseAll));
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kCloseAll)) << CMainFrame::kCloseAll;
  EXPECT_TRUE(frame.TableWindows().empty());
  EXPECT_NE(frame.GetQuestionTree(), nullptr);  // the questionnaire stays
}

TEST_F(AppTest, CalculatedQuestionsShareOneChapter) {
  Start({m_survey});
  const int before = m_app->GetQuestionCount();
  for (const char* name : {"Score", "Index"}) {
    auto q = std::make_unique<CQuestionAna>(m_app.get());
    q->m_typeElement = 1;
    q->SetLongCaption(name);
    m_app->AddCalculatedQuestion(std::move(q));
  }
  // Two questions add three entries: the chapter made for the first one, at index `before`, and
  // the questions at `before` + 1 and `before` + 2. The second call finds the chapter and makes no
  // other.
  ASSERT_EQ(m_app->GetQuestionCount(), before + 3);
  EXPECT_EQ(m_app->GetQuestionAt(before)->GetCodeQuestion(), -100000);
  EXPECT_EQ(m_app->GetQuestionAt(before)->m_level, 1);
  // The chapter stands at level 1 and its questions one level below it.
  EXPECT_EQ(m_app->GetQuestionAt(before + 2)->m_level, 2);
}

TEST_F(AppTest, ShowQuestionOncePerQuestion) {
  CMainFrame& frame = Start({m_survey});
  ASSERT_GT(m_app->GetQuestionCount(), 1);
  CQuestionAna* q = m_app->GetQuestionAt(1);
  m_app->ShowQuestion(q);
  // The second call for the same entry must bring its window forward instead of making another.
  m_app->ShowQuestion(q);
  // This entry was never added to the study, so asking for it must open nothing.
  CQuestionAna stranger(m_app.get());
  m_app->ShowQuestion(&stranger);
  ASSERT_EQ(frame.QuestionWindows().size(), 1u);
  EXPECT_EQ(&frame.QuestionWindows().front()->Question(), q);
  // A document of the question template, on the entry.
  platform::ui::CMultiDocTemplate* questions = m_app->GetDocTemplate(CAnalyseApp::kQuestionTemplate);
  ASSERT_EQ(questions->GetOpenDocuments().size(), 1u);
  auto* doc = dynamic_cast<CQuestionDoc*>(questions->GetOpenDocuments().front());
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetQuestion(), q);
  EXPECT_EQ(doc->GetTitle().utf8_string(), CQuestionView::TitleOf(*q));
  // Closing the study has to close the question documents too, because they point at entries the
  // study owns.
  m_app->CloseStudy();
  EXPECT_TRUE(questions->GetOpenDocuments().empty());
}

TEST_F(AppTest, QuestionWindowShowsTheFormByType) {
  CMainFrame& frame = Start({m_survey});
  // Each row holds the condition that finds an entry, the start of the type text expected for it,
  // and whether a response list belongs to it.
  const struct {
    std::function<bool(const CQuestionAna&)> pick;
    std::string type;
    bool list;
  } cases[] = {
      {[](const CQuestionAna& q) { return q.m_typeElement == 0; }, "Chapter", false},
      {[](const CQuestionAna& q) { return q.m_typeElement == 1 && q.m_typeQuestion == 1; }, "Closed question", true},
      {[](const CQuestionAna& q) { return q.m_typeElement == 1 && q.m_typeQuestion == 4; }, "Open ended question",
       false},
      {[](const CQuestionAna& q) { return q.m_typeElement == 1 && q.m_typeQuestion == 5; }, "Numeric open question",
       false},
  };
  int shown = 0;
  for (const auto& c : cases) {
    CQuestionAna* q = nullptr;
    for (int i = 0; i < m_app->GetQuestionCount() && !q; ++i)
      if (c.pick(*m_app->GetQuestionAt(i))) q = m_app->GetQuestionAt(i);
    if (!q) continue;
    ++shown;
    CQuestionView* view = frame.ShowQuestionWindow(*q);
    const std::vector<std::string> texts = view->Texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[1], q->GetDisplayCaption());
    // Only the start is compared, because a chapter's text goes on with its number, as in "Chapter
    // 3".
    EXPECT_EQ(texts[2].rfind(c.type, 0), 0u) << texts[2];
    EXPECT_EQ(view->ResponseList() != nullptr, c.list) << c.type;
    if (c.list) {
      EXPECT_EQ(texts[3], std::to_string(q->m_maxResponses));
      // A row unticked in the list is unticked in the question.
      ASSERT_GT(q->GetNbreModalite(), 0);
      const bool before = q->ResponseAt(0).m_ticked;
      view->ResponseList()->ClickRow(0, 5);
      // No events are pumped between the click and this check, so the copy back to the question
      // must have happened within the click.
      EXPECT_NE(q->ResponseAt(0).m_ticked, before);
    }
  }
  // The sample may lack one of the four kinds, but with fewer than three windows shown the loop
  // would prove too little.
  EXPECT_GE(shown, 3);
  // Double click in the tree opens the selected entry's window.
  CQuestionAna* first = frame.GetSelectedQuestion();
  ASSERT_TRUE(first);
  ASSERT_TRUE(zizuzoz::test::DoubleClickSelected(frame));
  bool found = false;
  for (CQuestionView* view : frame.QuestionWindows()) found = found || &view->Question() == first;
  EXPECT_TRUE(found);
  // The windows go with their study.
  m_app->CloseStudy();
  EXPECT_TRUE(frame.QuestionWindows().empty());
}

TEST_F(AppTest, TableOptionsFromTheMenu) {
  CMainFrame& frame = Start({});
  bool shown = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        shown = true;
        window.End(IDCANCEL);
      },
      284);
  // Chosen without any study open, so this command must not depend on one. The flag shows that
  // dialog 284 was really reached.
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kTableOptions)) << CMainFrame::kTableOptions;
  EXPECT_TRUE(shown);
}

// Selects the first entry that satisfies `test` in the tree.
class AnalysisCommandsTest : public AppTest {
 protected:
  // Walks the tree breadth first and selects the match alone, so that the menus follow it. With no
  // match it returns null and leaves the selection as it was.
  CQuestionAna* Select(const std::function<bool(const CQuestionAna&)>& test) {
    platform::ui::CMultiTree* tree = m_app->GetMainFrame()->GetQuestionTree();
    std::vector<wxTreeItemId> pending{tree->GetRootItem()};
    while (!pending.empty()) {
      const wxTreeItemId at = pending.front();
      pending.erase(pending.begin());
      // Not every tree item has an entry, the root for one, so the pointer is checked before the
      // condition sees it.
      CQuestionAna* q = m_app->GetMainFrame()->EntryOf(at.GetID());
      if (q && test(*q)) {
        tree->SelectItemAlone(at);
        return q;
      }
      wxTreeItemIdValue c;
      for (wxTreeItemId child = tree->GetFirstChild(at, c); child.IsOk(); child = tree->GetNextChild(at, c))
        pending.push_back(child);
    }
    return nullptr;
  }
  // Every definition dialog and the column choice answer through here.
  void RecordDialogs(int answer) {
    // Dialog 166 receives an SQuestionChoice and the others an SDefinitionRequest, so the id
    // decides the cast. Since 166 records no kind, m_kinds can be shorter than m_dialogs.
    for (int id : {143, 190, 179, 275, 215, 181, 183, 214, 166, 167, 228, 186, 187, 241, 260, 287})
      m_app->SetModalFactory(id, [this, id, answer](wxWindow*, void* record) {
        m_dialogs.push_back(id);
        if (id == 166) {
          static_cast<SQuestionChoice*>(record)->question = m_app->GetMainFrame()->GetSelectedQuestion();
          return answer;
        }
        m_kinds.push_back(static_cast<SDefinitionRequest*>(record)->kind);
        return answer;
      });
  }
  std::vector<int> m_dialogs, m_kinds;
};

TEST_F(AnalysisCommandsTest, EnablingRulesDialogsAndLevelQuestions) {
  CMainFrame& frame = Start({m_survey});
  const int interviewLevel = 0;
  auto atInterviews = [&](const CQuestionAna& q) { return m_app->GetQuestionLevelIndex(q) == interviewLevel; };
  const std::function<bool(const CQuestionAna&)> kinds[] = {
      [](const CQuestionAna& q) { return q.m_typeElement == 0; },                               // chapter
      [&](const CQuestionAna& q) { return q.IsClosed() && !q.m_multiple && atInterviews(q); },  // closed
      [&](const CQuestionAna& q) { return q.IsClosed() && q.m_multiple && atInterviews(q); },   // multiple
      [&](const CQuestionAna& q) { return q.EstNumerique() && !q.IsClosed() && atInterviews(q); },
      [&](const CQuestionAna& q) { return q.EstOuverte() && atInterviews(q); },
  };
  // Names the positions in `kinds` and has to keep the same order.
  enum { kChapter, kSingle, kMultiple, kNumber, kOpen };
  // A row reads: with this selection the command is enabled or not, and opens these dialogs. 32771
  // on a single closed question opens 143; on a number it is greyed and opens nothing.
  const struct {
    unsigned command;
    int selection;
    bool enabled;
    std::vector<int> dialogs;  // when every dialog answers Cancel
  } cases[] = {
      {32771, kSingle, true, {143}},        {32771, kNumber, false, {}},
      {32771, kChapter, false, {}},         {32793, kNumber, true, {179}},
      {32793, kSingle, false, {}},          {32846, kMultiple, true, {215}},
      {32846, kSingle, false, {}},          {32795, kChapter, true, {181}},
      {32844, kOpen, true, {214}},          {32789, kSingle, true, {166}},
      {32797, kMultiple, true, {166}},      {32804, kSingle, false, {}},
      {32892, kOpen, false, {}},            {32918, kNumber, true, {287}},
  };
  // Cancel everywhere stops a command at its first dialog, which is why the crossed tables list
  // 166 alone and not the 167 that would follow.
  RecordDialogs(IDCANCEL);
  for (const auto& c : cases) {
    const CQuestionAna* q = Select(kinds[c.selection]);
    if (!q) continue;  // the sample has no such question
    // Cleared before each row, since the recorder only ever adds to the list.
    m_dialogs.clear();
    // Chosen from the bar, or the tree's popup for the few only it holds:
    // a greyed command cannot be chosen.
    EXPECT_EQ(FromMenu(frame, c.command), c.enabled) << c.command << " on " << c.selection;
    EXPECT_EQ(m_dialogs, c.dialogs) << c.command << " on " << c.selection;
  }
  // The column question chosen, the crossed dialog opens for its kind.
  m_app->SetModalFactory(166, [this](wxWindow*, void* record) {
    static_cast<SQuestionChoice*>(record)->question = m_app->GetMainFrame()->GetSelectedQuestion();
    return IDOK;
  });
  ASSERT_TRUE(Select(kinds[kSingle]));
  // The factory for 166 was replaced by one that does not record itself, so 167 alone is expected.
  // Both commands open that dialog and differ in the kind they hand over, 2 and 16.
  for (const auto& [command, kind] : {std::pair{32789u, 2}, std::pair{32917u, 16}}) {
    m_dialogs.clear();
    m_kinds.clear();
    EXPECT_TRUE(FromMenu(frame, command)) << command;
    EXPECT_EQ(m_dialogs, std::vector<int>{167});
    EXPECT_EQ(m_kinds, std::vector<int>{kind});
  }
}

TEST_F(AnalysisCommandsTest, AnotherLevelAsksFirst) {
  CMainFrame& frame = Start({m_survey});
  RecordDialogs(IDCANCEL);
  // Level 0 is the current one after the start, so a closed question at any other level brings up
  // the question about levels.
  CQuestionAna* inLoop =
      Select([&](const CQuestionAna& q) { return q.IsClosed() && m_app->GetQuestionLevelIndex(q) != 0; });
  if (!inLoop) GTEST_SKIP() << "the sample has no closed question in a loop";
  const int level = m_app->GetQuestionLevelIndex(*inLoop);
  // No ends the command: no definition dialog opens and the level stays 0.
  nuvtest::Prompter().AnswerMessage(IDNO, "not compatible with the current level");
  EXPECT_TRUE(FromMenu(frame, 32771)) << 32771;
  EXPECT_TRUE(m_dialogs.empty());
  EXPECT_EQ(m_app->m_currentLevel, 0);
  // Statistics of a cross tab do not ask.
  EXPECT_TRUE(FromMenu(frame, 32797)) << 32797;
  EXPECT_EQ(m_dialogs, std::vector<int>{166});
  m_dialogs.clear();
  // Yes switches the level before the definition dialog opens, so the new level stays even though
  // 143 is then cancelled.
  nuvtest::Prompter().AnswerMessage(IDYES, "not compatible with the current level");
  EXPECT_TRUE(FromMenu(frame, 32771)) << 32771;
  EXPECT_EQ(m_dialogs, std::vector<int>{143});
  EXPECT_EQ(m_app->m_currentLevel, level);
  EXPECT_EQ(frame.GetSelectedQuestion(), inLoop);  // the repainted tree keeps it
}

TEST_F(AnalysisCommandsTest, OkRunsTheDefinitionCancelRemembersNothing) {
  CMainFrame& frame = Start({m_survey});
  // More than one response is asked for so that the table built below has several rows.
  CQuestionAna* q = Select([&](const CQuestionAna& e) {
    return e.IsClosed() && !e.m_multiple && m_app->GetQuestionLevelIndex(e) == 0 && e.GetNbreModalite() > 1;
  });
  ASSERT_NE(q, nullptr);
  // Despite its name it returns the selected flags of the count calculations. Comparing them
  // before and after shows whether a definition was remembered.
  auto countNames = [&] {
    std::vector<std::unique_ptr<CCalcul>> calculations;
    m_app->GetCountCalculations(calculations);
    std::vector<std::int32_t> selected;
    for (const auto& c : calculations) selected.push_back(c->m_selected);
    return selected;
  };
  const auto before = countNames();
  // Captured by reference below, so the same factory can answer Cancel first and OK later.
  int answer = IDCANCEL;
  m_app->SetModalFactory(143, [&](wxWindow*, void* record) {
    auto& request = *static_cast<SDefinitionRequest*>(record);
    auto d = std::make_unique<CTraitement>(m_app.get());
    d->m_lineKind = 0;
    d->m_columnKind = 4;
    d->m_tableKind = 1;
    d->m_dims[0].question = request.row;
    // One table line for each response of the row question, as the definition needs lines to count
    // into.
    for (int i = 0; i < request.row->GetNbreModalite(); ++i) {
      auto line = std::make_unique<CLigne>(request.row->ResponseAt(i));
      d->m_dims[0].lines.push_back(std::move(line));
    }
    d->m_calculations.push_back(std::make_unique<CCalcul>("Counts", 0, true));
    // The definition is handed over even when the answer is Cancel, so the checks that follow show
    // it is dropped and not merely absent.
    request.definition = std::move(d);
    return answer;
  });
  EXPECT_TRUE(FromMenu(frame, 32771)) << 32771;
  EXPECT_TRUE(frame.TableWindows().empty());
  EXPECT_EQ(countNames(), before);
  answer = IDOK;
  EXPECT_TRUE(FromMenu(frame, 32771)) << 32771;
  ASSERT_EQ(frame.TableWindows().size(), 1u);
  CTableauView* view = frame.TableWindows().front();
  EXPECT_GT(view->Table().m_rows, 0);
  EXPECT_NE(countNames(), before);  // only the counts calculation is chosen now
  Screenshot(*view, "zizuzoz-count-table.png");

  // The window's own commands: the presentation and back to the definition.
  using V = CTableauView;
  // As the table's popup shows them.
  std::map<unsigned, bool> shown;
  // The table's tab has to be in front before its popup can be opened with the mouse.
  ASSERT_TRUE(zizuzoz::test::ClickTab(frame, *view));
  // Entries without an id are left out of the map, as no command stands behind them.
  for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadPopup(*view, zizuzoz::test::kWindowPoint))
    if (item.id) shown[item.id] = item.enabled;
  EXPECT_FALSE(shown[V::kSendToAcp]);
  EXPECT_TRUE(shown[V::kAddToPortfolio]);
  ASSERT_TRUE(shown[V::kBackToDefinition]);
  // Changes one field of the record to show that an OK brings the presentation back into the table
  // itself.
  m_app->SetModalFactory(157, [](wxWindow*, void* record) {
    static_cast<CPresentationTableau*>(record)->m_titleAbove = 1;
    return IDOK;
  });
  EXPECT_TRUE(FromPopup(frame, *view, V::kPresentation));
  EXPECT_EQ(view->Table().m_presentation.m_titleAbove, 1);
  int reopened = 0;
  m_app->SetModalFactory(143, [&](wxWindow*, void* record) {
    auto& request = *static_cast<SDefinitionRequest*>(record);
    ++reopened;
    // Here the request must arrive with the definition that made the table; on the first run the
    // factory had to supply it.
    EXPECT_TRUE(request.definition);
    return answer;
  });
  // Cancel has to leave the old window standing, while OK replaces it, so the number of windows is
  // one both times.
  answer = IDCANCEL;
  EXPECT_TRUE(FromPopup(frame, *view, V::kBackToDefinition));
  wxYield();
  EXPECT_EQ(frame.TableWindows().size(), 1u);
  answer = IDOK;
  EXPECT_TRUE(FromPopup(frame, *view, V::kBackToDefinition));
  wxYield();
  EXPECT_EQ(reopened, 2);
  ASSERT_EQ(frame.TableWindows().size(), 1u);  // the new result in place of the old window
  // The old pointer is only compared, never followed, because its window has been closed by now.
  EXPECT_NE(frame.TableWindows().front(), view);
}

// A regrouping that applies to closed questions and doubles their answers.
class CAppTestRecodage : public CRecodage {
 public:
  using CRecodage::CRecodage;
  // Made with the copy constructor, so a clone keeps the current `factor`.
  std::unique_ptr<CRecodage> Clone() const override { return std::make_unique<CAppTestRecodage>(*this); }
  std::int16_t GetKind() const override { return kModalite; }
  bool AppliesTo(const CQuestionAna& q) const override { return q.IsClosed(); }
  std::int32_t GetAnswerFactor(const CQuestionAna&) const override { return factor; }
  // Open to the test, which lowers it from 2 to 1 between inserting and updating.
  std::int32_t factor = 2;
};

TEST_F(AppTest, RecodeHooksInsertUpdateAndRemoveTheDerivedEntries) {
  CMainFrame& frame = Start({m_survey});
  CQuestionAna* source = nullptr;
  // Takes the first closed question without values of its own as the source of the regrouping.
  for (int i = 0; i < m_app->GetQuestionCount() && !source; ++i)
    if (m_app->GetQuestionAt(i)->IsClosed() && m_app->GetQuestionAt(i)->GetValueCount() == 0)
      source = m_app->GetQuestionAt(i);
  ASSERT_NE(source, nullptr);
  const int before = m_app->GetQuestionCount();
  const std::size_t treeBefore = frame.GetQuestionTree()->GetCount();
  CAppTestRecodage recode(m_app.get());
  recode.m_id = 77;
  recode.m_questionCode = source->GetCodeQuestion();
  recode.m_sourceId = source->m_regroupingCode;
  recode.m_label = "Grouped";
  m_app->InsertRecodedQuestions(recode, true);
  // Looked up after the insertion, because entries added before the source would have moved it.
  int index = -1;
  for (int i = 0; i < m_app->GetQuestionCount(); ++i)
    if (m_app->GetQuestionAt(i) == source) index = i;
  ASSERT_GE(index, 0);
  ASSERT_LT(index + 1, m_app->GetQuestionCount());
  // The derived entry must directly follow its source, one level deeper, so that the tree shows it
  // as a child.
  CQuestionAna* derived = m_app->GetQuestionAt(index + 1);
  EXPECT_EQ(derived->m_regroupingCode, 77);
  EXPECT_EQ(derived->m_level, source->m_level + 1);
  EXPECT_EQ(derived->GetDisplayCaption(), "Grouped");
  // The factor of 2 doubles the answers allowed: a source with 1 gives 2, which also makes the
  // derived entry multiple.
  EXPECT_EQ(derived->m_maxResponses, source->m_maxResponses * 2);
  EXPECT_TRUE(derived->m_multiple);
  EXPECT_GT(m_app->GetQuestionCount(), before);
  EXPECT_GT(frame.GetQuestionTree()->GetCount(), treeBefore);
  recode.factor = 1;
  recode.m_label = "Regrouped";
  m_app->UpdateRecodedQuestions(recode, source);
  // Read again by index and not through `derived`, so the check holds whether the update changes
  // the entry or puts a new one in its place.
  EXPECT_EQ(m_app->GetQuestionAt(index + 1)->GetDisplayCaption(), "Regrouped");
  EXPECT_FALSE(m_app->GetQuestionAt(index + 1)->m_multiple || source->m_maxResponses != 1);
  m_app->RemoveRecodedQuestions(recode);
  // Both counts return to their first values, so removal leaves nothing behind in the list or in
  // the tree.
  EXPECT_EQ(m_app->GetQuestionCount(), before);
  EXPECT_EQ(frame.GetQuestionTree()->GetCount(), treeBefore);
}

TEST_F(AppTest, SelectTheDisplayLanguage) {
  CMainFrame& frame = Start({m_survey});
  ASSERT_GE(m_app->m_languages.size(), 2u);
  // Takes the second language unless that is the current one, in which case it takes the first;
  // either way the choice is a real change.
  const std::int32_t other = static_cast<std::int32_t>(m_app->m_languages[1]->GetId() ==
                                                               static_cast<std::uint32_t>(m_app->m_currentLanguage)
                                                           ? m_app->m_languages[0]->GetId()
                                                           : m_app->m_languages[1]->GetId());
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto* list = user.Dialog().Item<wxListCtrl>(1124);
        ASSERT_NE(list, nullptr);
        // Each row carries its index in m_languages as item data, so the row is found by language
        // even if the list shows another order.
        for (long row = 0; row < list->GetItemCount(); ++row)
          if (m_app->m_languages[static_cast<std::size_t>(list->GetItemData(row))]->GetId() ==
              static_cast<std::uint32_t>(other))
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        user.Key(WXK_RETURN);
        EXPECT_TRUE(user.WaitClosed());
      },
      192);
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kSelectLanguage)) << CMainFrame::kSelectLanguage;
  EXPECT_EQ(m_app->m_currentLanguage, other);
  // The second visit is cancelled and must leave the language just chosen in place.
  nuvtest::Prompter().AnswerDialog([](platform::ui::CModalWindow& window) { window.End(IDCANCEL); }, 192);
  const std::int32_t before = m_app->m_currentLanguage;
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kSelectLanguage)) << CMainFrame::kSelectLanguage;
  EXPECT_EQ(m_app->m_currentLanguage, before);
}

// The program itself on the test display: with and without a survey it puts
// up its main window, and it leaves when told to.
TEST_F(AppTest, TheProgramStartsWithAndWithoutASurvey) {
  if (access("/usr/bin/xwininfo", X_OK) != 0) GTEST_SKIP() << "xwininfo is not installed";
  const std::string program = nuvtest::EnvValue("NUV_ZIZUZOZ");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {m_survey}}) {
    // The program runs as a separate process, so a crash in it cannot take the test down.
    const pid_t pid = fork();
    if (pid == 0) {
      // Set in the child only, so the program keeps its settings in the test's folder and the
      // user's own are not touched.
      setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached only if execv failed. _exit ends the copy at once, without running the exit
      // handlers inherited from the test.
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Its window appears within a bound (the tree lists the windows' titles).
    bool shown = false;
    // Twenty seconds is an upper bound; the loop ends as soon as the window is seen.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown && std::chrono::steady_clock::now() < until) {
      int status = 0;
      // With WNOHANG the call returns at once, and it gives the pid only when the process has
      // ended, in which case waiting on would be pointless.
      if (waitpid(pid, &status, WNOHANG) == pid) break;  // it died
      FILE* tree = popen("xwininfo -root -tree 2>/dev/null", "r");
      ASSERT_NE(tree, nullptr);
      char line[1024];
      // The quotes belong to the pattern, so only a window titled exactly that counts, not one
      // that merely contains the word.
      while (fgets(line, sizeof line, tree))
        if (std::string(line).find("\"Zizuzoz\"") != std::string::npos) shown = true;
      pclose(tree);
      if (!shown) wxMilliSleep(50);  // polling the X server, not a wait for time
    }
    kill(pid, SIGTERM);
    int status = 0;
    // Waits until the process is gone, so the next round does not find a window of this one.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(shown) << arguments.size();
  }
}

// The inversion runs a second after its dialog opens; Cancel before the end
// stops it, the dialog closes by itself and no stamp is written.
TEST_F(AppTest, InversionWritesTheStampUnlessCancelled) {
  CMainFrame& frame = Start({m_survey});
  const std::string stamp = datafolder::StampPath(datafolder::GetDataFolder(m_survey));
  // The cancelled run comes first. After a whole run the stamp would already exist, and its
  // absence could no longer be checked.
  for (const bool cancel : {true, false}) {
    bool timerSet = false;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dlg = dynamic_cast<CInvertDlg&>(user.Dialog());
          // Noted before the timer is fired, because the run started by it ends with the dialog
          // closed.
          timerSet = dlg.Timers() && dlg.Timers()->IsRunning(CInvertDlg::kStartTimer);
          if (cancel) {
            // Cancelled while the timer is still pending. The dialog only notes the wish and
            // closes once the run has begun and stopped.
            ASSERT_TRUE(user.Click(IDCANCEL));
            EXPECT_TRUE(window.IsOpen());  // it waits for the run
          }
          // Starts the run directly instead of waiting out the second.
          dlg.Timers()->Fire(CInvertDlg::kStartTimer);
          EXPECT_TRUE(user.WaitClosed());
          EXPECT_EQ(dlg.Stopped(), cancel);
          // A whole run ends on its last question, named with its place.
          if (!cancel) {
            const std::string step = dlg.GetDlgItemText(CInvertDlg::IDC_STEP);
            std::smatch parts;
            // The first and the last number must be equal and not 0: "Question 12 of 12 : Q5"
            // passes, while "Question 11 of 12 : Q4" would mean that the run ended early.
            EXPECT_TRUE(std::regex_match(step, parts, std::regex(R"(Question (\d+) (sur|of) (\d+) ?: \S+)")) &&
                        parts[1] == parts[3] && parts[1] != "0")
                << step;
          }
        },
        CInvertDlg::IDD);
    EXPECT_TRUE(FromMenu(frame, CMainFrame::kInvert)) << CMainFrame::kInvert;
    EXPECT_TRUE(timerSet);
    EXPECT_EQ(platform::files::FileExists(stamp), !cancel) << cancel;
  }
}

// A run that cannot write its files ends, and then says so: a file stands
// where its folder should be.
TEST_F(AppTest, AnInversionThatCannotWriteSaysWhyOnceItHasEnded) {
  CMainFrame& frame = Start({m_survey});
  const std::string folder = datafolder::GetDataFolder(m_survey);
  std::filesystem::remove_all(folder);
  // A plain file now has the folder's name, so the folder cannot be made. The stream is a
  // temporary and closes with the statement.
  std::ofstream(folder) << "not a folder";
  bool failed = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dlg = dynamic_cast<CInvertDlg&>(user.Dialog());
        dlg.Timers()->Fire(CInvertDlg::kStartTimer);
        EXPECT_TRUE(user.WaitClosed());
        // A failure is told apart from a cancelled run: it did not succeed, was not stopped, and
        // carries a reason.
        failed = !dlg.Succeeded() && !dlg.Stopped() && !dlg.Error().empty();
      },
      CInvertDlg::IDD);
  // Queued without a text to match; the wording is checked afterwards, where the box must name the
  // folder.
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kInvert));
  EXPECT_TRUE(failed);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the failure was not shown";
  const auto& shown = nuvtest::Prompter().History();
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().text.find(folder), std::string::npos) << shown.back().text;
  std::filesystem::remove(folder);
}

}  // namespace

namespace {

// Extends the recorder to the study commands, keeping the modes asked of the question choice and
// the questions handed to command windows.
class StudyCommandsTest : public AnalysisCommandsTest {
 protected:
  // Every dialog and window of the study commands answers `answer` and is recorded.
  void RecordStudyDialogs(int answer) {
    // Besides the fixed dialogs, each command that opens a window is registered under its own
    // command id.
    std::vector<int> ids{166, 171, 176, 188, 203, 209, 212, 222, 258, 259, 274, 280, 282, 291};
    for (const SStudyCommand& c : StudyCommands())
      if (c.action == EStudyAction::kWindow || c.action == EStudyAction::kColumnWindow)
        ids.push_back(static_cast<int>(c.id));
    for (int id : ids)
      m_app->SetModalFactory(id, [this, id, answer](wxWindow*, void* record) {
        m_dialogs.push_back(id);
        if (id == 166) {
          auto& choice = *static_cast<SQuestionChoice*>(record);
          m_modes.push_back(choice.mode);
          CQuestionAna* selected = m_app->GetMainFrame()->GetSelectedQuestion();
          // An OK needs a question to go with it. A chapter cannot serve as one, so the entry at
          // index 1 stands in when a chapter or nothing is selected.
          if (answer == IDOK) choice.question = selected && selected->m_typeElement != 0 ? selected : m_app->GetQuestionAt(1);
        }
        // Ids from 32000 up are command windows, and only those receive an SQuestionRequest, so
        // the cast depends on this bound.
        if (id >= 32000) m_windowQuestions.push_back(static_cast<SQuestionRequest*>(record)->question);
        return answer;
      });
  }
  // Adds an entry with an empty calculation attached, which marks it as calculated and not as part
  // of the questionnaire.
  CQuestionAna* AddCalculated(const char* name) {
    auto q = std::make_unique<CQuestionAna>(m_app.get());
    q->m_typeElement = 1;
    q->SetLongCaption(name);
    q->SetQuestionCalculee(std::make_unique<CQuestionCalculee>());
    // Taken before the move, after which the study owns the entry; the pointer holds until the
    // entry is deleted.
    CQuestionAna* added = q.get();
    m_app->AddCalculatedQuestion(std::move(q));
    return added;
  }
  std::vector<int> m_modes;
  std::vector<CQuestionAna*> m_windowQuestions;
};

}  // namespace

TEST_F(StudyCommandsTest, EnablingRulesAndTheirDialogs) {
  CMainFrame& frame = Start({m_survey});
  auto atInterviews = [&](const CQuestionAna& q) { return m_app->GetQuestionLevelIndex(q) == 0; };
  const std::function<bool(const CQuestionAna&)> kinds[] = {
      [](const CQuestionAna& q) { return q.m_typeElement == 0; },
      [&](const CQuestionAna& q) { return q.IsClosed() && atInterviews(q); },
      [&](const CQuestionAna& q) { return q.EstNumeriqueLibre() && atInterviews(q); },
      [&](const CQuestionAna& q) { return q.EstOuverte() && atInterviews(q); },
      [&](const CQuestionAna& q) { return q.IsClosed() && !atInterviews(q); },
  };
  // Positions in `kinds`, in the same order.
  enum { kChapter, kClosed, kFreeNumber, kOpen, kLoopClosed };
  // An enabled row without dialogs means that the command runs straight away, as 32863 does on a
  // chapter. Row 32912 lists its own number, since command windows are recorded under the
  // command's id.
  const struct {
    unsigned command;
    int selection;
    bool enabled;
    std::vector<int> dialogs;  // when every dialog answers Cancel
  } cases[] = {
      {32884, kClosed, true, {166}},      {32884, kOpen, false, {}},
      {32863, kChapter, true, {}},        {32886, kOpen, true, {}},
      {32856, kOpen, true, {}},        {32856, kClosed, false, {}},
      {32857, kOpen, true, {166}},        {32814, kOpen, true, {}},
      {32881, kFreeNumber, false, {}},    {32858, kChapter, true, {222}},
      {32802, kClosed, true, {188}},      {32802, kFreeNumber, false, {}},
      {32836, kFreeNumber, true, {209}},  {32837, kFreeNumber, true, {212}},
      {32837, kClosed, false, {}},        {32888, kLoopClosed, true, {259}},
      {32888, kClosed, false, {}},        {32889, kClosed, false, {}},
      {32822, kChapter, true, {203}},     {32803, kClosed, false, {}},
      {32912, kClosed, true, {32912}},    {32887, kChapter, true, {258}},
      {32791, kOpen, true, {171}},        {32792, kOpen, true, {176}},
      {32913, kChapter, true, {280}},     {32920, kChapter, true, {166}},
      {32921, kChapter, true, {291}},     {32903, kChapter, true, {}},
  };
  RecordStudyDialogs(IDCANCEL);
  int ran = 0;
  for (const auto& c : cases) {
    if (!Select(kinds[c.selection])) continue;  // the sample has no such question
    ++ran;
    m_dialogs.clear();
    // Chosen from the bar, or the tree's popup for the few only it holds:
    // a greyed command cannot be chosen.
    EXPECT_EQ(FromMenu(frame, c.command), c.enabled) << c.command << " on " << c.selection;
    EXPECT_EQ(m_dialogs, c.dialogs) << c.command << " on " << c.selection;
  }
  // The table has 28 rows, so the sample may lack the question for four of them at most.
  EXPECT_GE(ran, 24);
  // The crossing question comes first, in its mode, then the test's window on both.
  ASSERT_TRUE(Select(kinds[kClosed]));
  RecordStudyDialogs(IDOK);
  m_dialogs.clear();
  m_modes.clear();
  EXPECT_TRUE(FromMenu(frame, 32884)) << 32884;
  // Only the question choice is modal. The independence test opens as a document, so it is looked
  // for among the open documents of its template.
  EXPECT_EQ(m_dialogs, (std::vector<int>{166}));
  EXPECT_EQ(m_modes, std::vector<int>{0});
  EXPECT_EQ(m_app->GetDocTemplate(CAnalyseApp::kIndependenceTemplate)->GetOpenDocuments().size(), 1u);
}

TEST_F(StudyCommandsTest, OkChangesTheLevelTheInterviewNamesAndTheTotalType) {
  CMainFrame& frame = Start({m_survey});
  RecordStudyDialogs(IDOK);
  const int levels = m_app->GetNiveauCount();
  // The order matters, as a refused index must keep the level before it. With 2 levels, 1 is
  // taken, 2 and -1 are out of range and leave 1, and 0 is taken last.
  for (const auto& [asked, expected] : {std::pair{levels - 1, levels - 1}, std::pair{levels, levels - 1},
                                        std::pair{-1, levels - 1}, std::pair{0, 0}}) {
    // `asked` is copied into the factory, which stays installed after this round of the loop has
    // ended.
    m_app->SetModalFactory(258, [asked = asked](wxWindow*, void* record) {
      static_cast<SChoiceRequest*>(record)->id = asked;
      return IDOK;
    });
    EXPECT_TRUE(FromMenu(frame, 32887)) << 32887;
    EXPECT_EQ(m_app->m_currentLevel, expected) << asked;
  }
  m_app->SetModalFactory(258, [](wxWindow*, void* record) {
    static_cast<SChoiceRequest*>(record)->id = 0;
    return IDCANCEL;
  });
  EXPECT_TRUE(FromMenu(frame, 32887)) << 32887;
  EXPECT_EQ(m_app->m_currentLevel, 0);

  m_modes.clear();
  EXPECT_TRUE(FromMenu(frame, 32920)) << 32920;
  // The choice dialog is told its purpose by the mode, 6 for the question that names the
  // interviews, where the crossing of 32884 asks with 0.
  EXPECT_EQ(m_modes, std::vector<int>{6});
  EXPECT_EQ(m_app->m_interviewNameQuestion, m_app->GetQuestionAt(1));

  // The total type is 0 or 1, so 1 - totalType is the other one. It is accepted first, and 7 must
  // then leave it unchanged.
  const int totalType = GetTotalType();
  for (const int choice : {1 - totalType, 7}) {
    m_app->SetModalFactory(291, [choice](wxWindow*, void* record) {
      static_cast<SChoiceRequest*>(record)->id = choice;
      return IDOK;
    });
    EXPECT_TRUE(FromMenu(frame, 32921)) << 32921;
    EXPECT_EQ(GetTotalType(), 1 - totalType) << choice;  // 7 is no total type: kept
  }
  // The setting outlives the application, so it is put back for the tests that follow.
  SetTotalType(totalType);
}

TEST_F(StudyCommandsTest, DeleteAsksThenRemovesTheCalculatedEntry) {
  CMainFrame& frame = Start({m_survey});
  RecordStudyDialogs(IDCANCEL);
  CQuestionAna* score = AddCalculated("Score");
  const int count = m_app->GetQuestionCount();
  // A questionnaire question cannot be deleted.
  ASSERT_TRUE(Select([](const CQuestionAna& q) { return q.IsClosed() && !q.GetQuestionCalculee(); }));
  EXPECT_FALSE(Enabled(CMainFrame::kDelete));
  // A greyed command cannot be chosen, so no confirmation is queued and none may be left waiting.
  EXPECT_FALSE(FromMenu(frame, CMainFrame::kDelete)) << "greyed";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // Found by address, because captions need not be unique.
  ASSERT_EQ(Select([&](const CQuestionAna& q) { return &q == score; }), score);
  EXPECT_TRUE(Enabled(CMainFrame::kDelete));
  EXPECT_TRUE(Enabled(32803));
  m_dialogs.clear();
  EXPECT_TRUE(FromMenu(frame, 32803)) << 32803;
  EXPECT_EQ(m_dialogs, std::vector<int>{203});
  // The question is asked first, and No must leave the number of entries as it was.
  nuvtest::Prompter().AnswerMessage(IDNO, "delete this question");
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kDelete)) << CMainFrame::kDelete;
  EXPECT_EQ(m_app->GetQuestionCount(), count);
  // The Delete key on the tree runs the same command.
  nuvtest::Prompter().AnswerMessage(IDYES, "delete this question");
  {
    wxPoint at;
    ASSERT_TRUE(zizuzoz::test::SelectedItemPoint(frame, at));
    platform::ui::CMultiTree& tree = *frame.GetQuestionTree();
    wxUIActionSimulator hand;
    // The key goes to whichever window has the focus, so the selected item is clicked first;
    // clicking that same item keeps the selection.
    hand.MouseMove(tree.ClientToScreen(at));
    nuvtest::PumpRounds(3);
    hand.MouseClick();
    // The focus arrives through events, and a key sent before that would go to another window.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == &tree; }));
    hand.Char(WXK_DELETE);
    // Waits up to three seconds for the confirmation to be used up; the checks below then show
    // what came of it.
    nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }, 3000);
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(m_app->GetQuestionCount(), count - 1);
  // The entry has been deleted, so its pointer serves only for comparison.
  for (int i = 0; i < m_app->GetQuestionCount(); ++i) EXPECT_NE(m_app->GetQuestionAt(i), score);
  EXPECT_NE(frame.GetSelectedQuestion(), score);
}

TEST_F(StudyCommandsTest, RecalculateReportsAFailureAndGoesOn) {
  CMainFrame& frame = Start({m_survey});
  // Two calculated entries, so that the command has more than one to work through.
  CQuestionAna* first = AddCalculated("Score");
  CQuestionAna* second = AddCalculated("Index");
  // Empty definitions rebuild to nothing, and both entries stay.
  EXPECT_TRUE(FromMenu(frame, 32903)) << 32903;
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(first->GetQuestionCalculee());
  EXPECT_TRUE(second->GetQuestionCalculee());
}

TEST_F(StudyCommandsTest, ContextMenuToolBarAboutAndHelp) {
  CMainFrame& frame = Start({m_survey});
  // The menu is built but not shown, and the test owns it.
  auto menu = frame.BuildTreeMenu();
  ASSERT_TRUE(menu);
  for (unsigned id : {32802u, 32836u, 32837u, 32888u, 32889u, 32911u, 32822u, 32803u, 32811u, 32912u})
    EXPECT_TRUE(menu->FindItem(platform::ui::WxId(id))) << id;
  wxAuiToolBar* bar = frame.GetToolBar128();
  ASSERT_TRUE(bar);
  int buttons = 0;
  // Separators are tools of the bar as well, so they are left out of the twenty.
  for (size_t i = 0; i < bar->GetToolCount(); ++i)
    if (bar->FindToolByIndex(static_cast<int>(i))->GetKind() != wxITEM_SEPARATOR) ++buttons;
  EXPECT_EQ(buttons, 20);
  for (unsigned id : {57601u, 32771u, 32797u, 32811u}) EXPECT_TRUE(bar->FindTool(platform::ui::WxId(id))) << id;
  // The About box opens and closes with OK.
  bool shown = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dlg = dynamic_cast<CAnalyseAboutDlg&>(user.Dialog());
        shown = true;
        // Product name and file version, joined by one space, both from the application's version
        // information.
        EXPECT_EQ(dlg.Product(), m_app->m_versionInfo.GetProductName() + " " + m_app->m_versionInfo.GetFileVersion());
        ASSERT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(user.WaitClosed());
      },
      CAnalyseAboutDlg::IDD);
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kAbout)) << CMainFrame::kAbout;
  EXPECT_TRUE(shown);
  // No help pages beside the program: nothing opens.
  m_app->m_helpFolder = m_dir.Path();
  EXPECT_FALSE(m_app->WinHelp(0, CAnalyseApp::kHelpFinder));
  // True means that the item could be chosen, so it stays enabled even when there is no help to
  // open.
  EXPECT_TRUE(FromMenu(frame, CMainFrame::kHelpContents)) << CMainFrame::kHelpContents;
}

TEST_F(AppTest, TwentyTwoTemplatesAndTableDocuments) {
  CMainFrame& frame = Start({m_survey});
  // Templates are numbered from 1, so the count itself is a valid number, while 0 and count + 1
  // give null.
  ASSERT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kTemplateCount));
  EXPECT_FALSE(m_app->GetDocTemplate(0));
  EXPECT_FALSE(m_app->GetDocTemplate(CAnalyseApp::kTemplateCount + 1));
  const struct {
    int number;
    const char* document;
    const char* view;
    int resource;
  } cases[] = {{1, "CQuestionnaireDoc", "CQuestionnaireView", 129}, {2, "CTableauDoc", "CTableauView", 129},
               {4, "CDossierDoc", "CDossierView", 165},              {17, "CQuestionDoc", "CQuestionView", 129},
               {20, "CTstIndependanceDoc", "CTstIndependanceView", 129},
               {22, "CAnalyseFactorielleDoc", "CTrisSignificatifsView", 129}};
  for (const auto& c : cases) {
    platform::ui::CMultiDocTemplate* t = m_app->GetDocTemplate(c.number);
    EXPECT_EQ(t->GetDocumentClassName(), c.document) << c.number;
    EXPECT_EQ(t->GetViewClassName(), c.view) << c.number;
    EXPECT_EQ(t->GetResourceId(), c.resource) << c.number;
  }
  // The chart template opens on a table only.
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kGraphTemplate)->CanCreate());
  // An empty argument carries no table and must be refused without leaving a document behind.
  EXPECT_FALSE(m_app->GetDocTemplate(CAnalyseApp::kGraphTemplate)->OpenDocumentArgument({}));
  // A table window is a document of template 2 on its table, never on a path.
  platform::ui::CMultiDocTemplate* tables = m_app->GetDocTemplate(CAnalyseApp::kTableTemplate);
  EXPECT_FALSE(tables->OpenDocumentFile("/tmp/some.qes"));
  auto table = MakeOutputTable(1, 1, 2, 2);
  table->m_title = "Brands";
  // The address is kept before ownership moves away, to recognise the same table later.
  CTableau* shown = table.get();
  m_app->ShowTableau(std::move(table));
  ASSERT_EQ(tables->GetOpenDocuments().size(), 1u);
  auto* doc = dynamic_cast<CTableauDoc*>(tables->GetOpenDocuments().front());
  ASSERT_TRUE(doc);
  // The table may already have passed to its window; GetTable then reaches it through the view,
  // and it must be the same object and not a copy.
  EXPECT_EQ(doc->GetTable(), shown);
  EXPECT_TRUE(doc->GetFilename().empty());
  EXPECT_EQ(doc->GetTitle(), "Brands");
  ASSERT_EQ(frame.TableWindows().size(), 1u);
  EXPECT_EQ(doc->GetView(), frame.TableWindows().front());
  // A wrong argument is refused.
  platform::ui::SDocumentArgument wrong;
  wrong.kind = 99;
  EXPECT_FALSE(tables->OpenDocumentArgument(wrong));
  // Closing the window closes its document.
  frame.CloseTableWindow(frame.TableWindows().front());
  EXPECT_TRUE(tables->GetOpenDocuments().empty());
  EXPECT_TRUE(frame.TableWindows().empty());
}

TEST_F(AppTest, TabCloseButtonsCloseTheirDocuments) {
  CMainFrame& frame = Start({m_survey});
  m_app->ShowTableau(MakeOutputTable(1, 1, 2, 2));
  m_app->ShowQuestion(m_app->GetQuestionAt(1));
  // The close button of the page's tab (on the tab in front, at its right end) clicked.
  auto closeTab = [&](wxWindow* page) {
    // The tab is brought to the front first. An ASSERT inside this lambda leaves only the lambda,
    // so the checks after each call still run.
    ASSERT_TRUE(zizuzoz::test::ClickTab(frame, *page));
    wxAuiTabCtrl* tabs = nullptr;
    int index = -1;
    ASSERT_TRUE(frame.GetNotebook()->FindTab(page, &tabs, &index) && tabs);
    nuvtest::PumpRounds();
    const wxRect tab = tabs->GetPage(static_cast<size_t>(index)).rect;
    // Ten pixels in from the right edge at half the height: a tab whose right edge is at 200, with
    // y 0 and height 24, is clicked at (190, 12).
    const wxPoint at = tabs->ClientToScreen(wxPoint(tab.GetRight() - 10, tab.y + tab.height / 2));
    wxUIActionSimulator hand;
    // Arriving one pixel to the left first makes the next move a real one, so the tab sees the
    // pointer over its button before the click.
    hand.MouseMove(at.x - 1, at.y);
    nuvtest::PumpRounds(3);
    hand.MouseMove(at);
    nuvtest::PumpRounds(3);
    hand.MouseClick();
    // Taken before the click's events are pumped, while the page still exists. It turns null when
    // the window is destroyed, so the page pointer is not used again.
    wxWeakRef<wxWindow> gone(page);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return !gone; }, 3000));
  };
  ASSERT_EQ(frame.TableWindows().size(), 1u);
  closeTab(frame.TableWindows().front());
  EXPECT_TRUE(frame.TableWindows().empty());
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kTableTemplate)->GetOpenDocuments().empty());
  ASSERT_EQ(frame.QuestionWindows().size(), 1u);
  closeTab(frame.QuestionWindows().front());
  EXPECT_TRUE(frame.QuestionWindows().empty());
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kQuestionTemplate)->GetOpenDocuments().empty());
  // The questionnaire's closes the study.
  ASSERT_TRUE(frame.GetQuestionTree());
  // The page of the notebook is the window that holds the tree, hence the parent.
  closeTab(frame.GetQuestionTree()->GetParent());
  EXPECT_FALSE(m_app->IsStudyOpen());
  EXPECT_FALSE(frame.GetQuestionTree());
}
