// The long operations of the menu as the shipped program meets them: the
// command picked while the program's own loop runs, the toolkit's real file
// dialogs shown and answered (a path typed in, then their accept response),
// so the modal loops they run end as a user's do before the work starts.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/app/DataLinkDlg.h"
#include "tools/app/ToolsDocument.h"
#include "tools/app/ToolsFrame.h"
#include "tools/dimensions/DimensionsExport.h"
#include "tools/dimensions/DimensionsProvider.h"
#include "tools/shell/AppServices.h"

extern const char* const kCommands_nuvratools_fr;
extern const char* const kCommands_nuvratools_en;

using namespace nuvratools;

namespace {

// The slot of the program's main loop, as the application's own run fills it.
struct CMainLoopSlot : wxApp {
  static wxEventLoopBase* wxAppConsoleBase::*Member() { return &CMainLoopSlot::m_mainLoop; }
};

// `work` run from inside a running main loop, as a menu command is.
void RunInMainLoop(const std::function<void()>& work) {
  wxGUIEventLoop loop;
  wxEventLoopBase* wxAppConsoleBase::*slot = CMainLoopSlot::Member();
  wxEventLoopBase* before = wxTheApp->*slot;
  wxTheApp->*slot = &loop;
  wxTheApp->CallAfter([&] {
    work();
    loop.Exit();
  });
  loop.Run();
  wxTheApp->*slot = before;
}

// The toolkit's own file dialogs, each answered with the next path: typed
// into the dialog, then its accept response. Every other question goes on
// to the scripted prompter.
class CToolkitFileDialogs : public platform::ui::CPrompter {
 public:
  static CToolkitFileDialogs& Install() {
    auto mine = std::make_unique<CToolkitFileDialogs>();
    CToolkitFileDialogs& self = *mine;
    self.m_scripted = platform::ui::SetPrompter(std::move(mine));
    return self;
  }
  // Puts the scripted prompter back; `this` is gone afterwards.
  void Uninstall() { platform::ui::SetPrompter(std::move(m_scripted)); }

  std::deque<std::string> paths;
  int shown = 0;

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    return m_scripted->MessageBox(text, caption, type);
  }
  bool FileDialog(const platform::ui::FileDialogRequest& request, std::vector<std::string>& out) override {
    ++shown;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Answer(); });
    timer.Start(50);
    const bool ok = platform::ui::CWxPrompter().FileDialog(request, out);
    timer.Stop();
    return ok;
  }
  bool FolderDialog(const platform::ui::FolderDialogRequest& request, std::string& folder) override {
    return m_scripted->FolderDialog(request, folder);
  }
  bool ColourDialog(std::uint32_t& colour) override { return m_scripted->ColourDialog(colour); }
  int ModalDialog(platform::ui::CModalWindow& window) override { return m_scripted->ModalDialog(window); }

 private:
  // The toolkit's calls, looked up in the running program (no GTK headers here).
  template <class F>
  static F Gtk(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }
  struct GList {
    void* data;
    GList* next;
    GList* prev;
  };
  // The shown file chooser window, or null.
  static void* Shown() {
    static const auto toplevels = Gtk<GList* (*)()>("gtk_window_list_toplevels");
    static const auto freeList = Gtk<void (*)(GList*)>("g_list_free");
    static const auto chooserType = Gtk<unsigned long (*)()>("gtk_file_chooser_get_type");
    static const auto isA = Gtk<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    static const auto visible = Gtk<int (*)(void*)>("gtk_widget_get_mapped");
    void* found = nullptr;
    GList* all = toplevels();
    for (GList* w = all; w; w = w->next)
      if (isA(w->data, chooserType()) && visible(w->data)) found = w->data;
    freeList(all);
    return found;
  }
  void Answer() {
    void* dialog = Shown();
    if (!dialog || paths.empty()) return;
    static const auto setName = Gtk<int (*)(void*, const char*)>("gtk_file_chooser_set_filename");
    static const auto setFolder = Gtk<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder");
    static const auto setNewName = Gtk<void (*)(void*, const char*)>("gtk_file_chooser_set_current_name");
    static const auto getName = Gtk<char* (*)(void*)>("gtk_file_chooser_get_filename");
    static const auto release = Gtk<void (*)(void*)>("g_free");
    static const auto respond = Gtk<void (*)(void*, int)>("gtk_dialog_response");
    char* now = getName(dialog);
    const bool typed = now && paths.front() == now;
    release(now);
    // The chooser takes a path a moment after it is given: given until it shows.
    if (!typed) {
      // A new file's name is typed into the folder it goes to.
      const std::filesystem::path path(paths.front());
      if (std::filesystem::exists(path)) {
        setName(dialog, path.c_str());
      } else {
        setFolder(dialog, path.parent_path().c_str());
        setNewName(dialog, path.filename().c_str());
      }
      return;
    }
    paths.pop_front();
    constexpr int kAccept = -3;  // GTK_RESPONSE_ACCEPT
    respond(dialog, kAccept);
  }

  std::unique_ptr<platform::ui::CPrompter> m_scripted;
};

// A .sav of `cases` cases written by PSPP; empty when PSPP is missing.
std::string PsppSav(const nuvtest::CTempFolder& dir, int cases) {
  const std::string sav = dir.File("pspp.sav"), sps = dir.File("pspp.sps");
  std::ofstream(sps) << "INPUT PROGRAM.\nLOOP #i = 1 TO " << cases
                     << ".\nCOMPUTE A = MOD(#i, 5) + 1.\nCOMPUTE B = #i * 3.\nEND CASE.\nEND LOOP.\n"
                        "END FILE.\nEND INPUT PROGRAM.\nVALUE LABELS A 1 'un' 2 'deux' 3 'trois' 4 'quatre' 5 'cinq'.\n"
                        "SAVE OUTFILE='"
                     << sav << "'.\n";
  return std::system(("pspp '" + sps + "' >/dev/null 2>&1").c_str()) == 0 ? sav : std::string();
}

class RunningLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    if (!dlsym(RTLD_DEFAULT, "gtk_dialog_response")) GTEST_SKIP() << "not the GTK toolkit";
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_nuvratools_fr, &error))
        << error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_nuvratools_en, &error))
        << error;
    AppServices().SetClosing(false);
  }
  void TearDown() override {
    m_app.ExitInstance();
    wxYield();
    AppServices().SetClosing(false);
  }
  // `hovered` runs with the pointer on the item, just before the click.
  void FromMenu(unsigned id, const std::function<void()>& hovered = {}) {
    CMainFrame& frame = *m_app.GetMainFrame();
    // Chosen from the bar with the pointer; a greyed item is refused.
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(id), hovered)) << id;
  }
  static int Interviews(const std::string& survey) {
    CDBStructure db(survey);
    std::vector<std::int32_t> ids;
    return db.Open(true) && db.GetInterviewIds(ids) ? static_cast<int>(ids.size()) : -1;
  }

  nuvtest::CTempFolder m_dir;
  CNuvraToolsApp m_app;
};

// Importer > "SPSS (.sav)..." then Exporter > "SPSS dimensions..." of the
// survey it made: each modal loop's end (the file dialogs, the data-link
// editor) asks the toolkit's enclosing loop to return, which once read as
// the program's end and threw the work away.
TEST_F(RunningLoopTest, SavImportAndDimensionsExportKeepWhatTheyWrite) {
  if (access("/usr/bin/pspp", X_OK) != 0) GTEST_SKIP() << "pspp is not installed";
  const std::string sav = PsppSav(m_dir, 3000);
  ASSERT_FALSE(sav.empty());
  ASSERT_TRUE(m_app.InitInstance({}));
  wxYield();
  CToolkitFileDialogs& dialogs = CToolkitFileDialogs::Install();
  const std::string target = m_dir.File("from-pspp.qes");
  dialogs.paths = {sav, target};
  RunInMainLoop([&] { FromMenu(CMainFrame::kImportSav); });
  EXPECT_EQ(dialogs.shown, 2);
  EXPECT_TRUE(dialogs.paths.empty());
  EXPECT_EQ(Interviews(target), 3000);
  CMainFrame& frame = *m_app.GetMainFrame();
  ASSERT_NE(frame.ActiveChild(), nullptr);
  EXPECT_EQ(frame.ActiveChild()->Document().GetPath(), target);

  const std::string mdd = m_dir.File("out.mdd"), ddf = m_dir.File("out.ddf");
  dialogs.paths = {mdd};
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(user.WaitClosed());
      },
      CDataLinkDlg::IDD);
  nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61485, {"0", "3000"}));
  RunInMainLoop([&] { FromMenu(CMainFrame::kExportDimensions); });
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(platform::files::FileExists(mdd));
  ASSERT_TRUE(platform::files::FileExists(ddf));
  dimensions::CDimensionsProvider provider;
  dimensions::SProviderError e;
  dimensions::SRecordset rows;
  ASSERT_TRUE(provider.Open(dimensions::ExportConnectionString(mdd), e)) << e.description;
  ASSERT_TRUE(provider.Execute("SELECT RespondentSerial FROM hdata", rows, e)) << e.description;
  EXPECT_EQ(rows.rows.size(), 3000u);
  dialogs.Uninstall();
}

// A close of the main window under a running import stops it at its next
// pump, says why, and leaves no survey under the name.
TEST_F(RunningLoopTest, AStopNobodyAskedForIsSaidWithItsCause) {
  if (access("/usr/bin/pspp", X_OK) != 0) GTEST_SKIP() << "pspp is not installed";
  const std::string sav = PsppSav(m_dir, 200000);
  ASSERT_FALSE(sav.empty());
  ASSERT_TRUE(m_app.InitInstance({}));
  wxYield();
  const std::string target = m_dir.File("never.qes");
  nuvtest::Prompter().AnswerFile({sav});
  nuvtest::Prompter().AnswerFile({target});
  nuvtest::Prompter().AnswerMessage(IDOK, kStoppedByClosing);
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { AppServices().SetClosing(true); });
  // The close comes once the import is under way, not while the menu opens.
  RunInMainLoop([&] { FromMenu(CMainFrame::kImportSav, [&] { timer.StartOnce(300); }); });
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
