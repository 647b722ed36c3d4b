// NuvraTools' windows under Xvfb: the sample survey opened from the command
// line and from the menu into trees, commands by id with their update
// rules, the deletions' questions, the comparison, the macro recorder and
// its pane, the language choice, the data map's commands picked from the
// menus, and the real program starting and ending.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/bmpcbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/timer.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>
#include <wx/translation.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <map>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Liste.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/InvertedDB.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Zip.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/WxPrompter.h"
#include "platform/ui/testing/DriveDialog.h"
#include "platform/ui/testing/FileChooser.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "tools/app/tests/SeededWriter.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "tools/app/DataLinkDlg.h"
#include "tools/app/SelectLanguageDlg.h"
#include "tools/app/ExportMultimediaDlg.h"
#include "tools/app/ImportInterviewsDlg.h"
#include "tools/app/ExportWordDlg.h"
#include "tools/app/InterviewRtf.h"
#include "tools/app/OverwriteDlgs.h"
#include "tools/app/StackedExportDlg.h"
#include "tools/app/ExportSpssSavDlg.h"
#include "tools/app/ExportTripleSDlg.h"
#include "tools/app/ImportTripleSDlg.h"
#include "tools/app/ImportDimensionsDlg.h"
#include "tools/app/OptionsDlg.h"
#include "tools/edits/EnterDialogs.h"
#include "tools/edits/QuestionPickers.h"
#include "authoring/properties/PropertyItems.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "tools/shell/IniFile.h"
#include "platform/profile/AppProfile.h"
#include "tools/spss/SPSSTools.h"
#include "tools/triples/TripleS.h"
#include "tools/datamap/InterviewSelection.h"
#include "authoring/scripts/ScriptView.h"
#include <wx/radiobut.h>
#include "tools/roundtrip/tests/AnswerCompare.h"
#include "tools/app/ToolsFrame.h"
#include "tools/datamap/DataMapDlg.h"
#include "tools/datamap/DetailedDataMapDlg.h"
#include "tools/datamap/SasExportDlg.h"
#include "tools/datamap/TextFile.h"
#include "tools/datastore/ToolsData.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dimensions/DimensionsExport.h"
#include "tools/dimensions/DimensionsProvider.h"
#include "platform/ui/testing/MenuUser.h"
#include "OdbcTestSupport.h"

extern const char* const kCommands_nuvratools_fr;
namespace platform::jet {
extern void (*g_checkStep)();
}
extern const char* const kCommands_nuvratools_en;

using namespace nuvratools;

namespace {

void CollectCommands(const wxMenu& menu, std::vector<unsigned>& ids) {
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSubMenu())
      CollectCommands(*item->GetSubMenu(), ids);
    else if (!item->IsSeparator())
      ids.push_back(platform::ui::CommandId(item->GetId()));
  }
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_nuvratools_fr, &error))
        << error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_nuvratools_en, &error))
        << error;
    // The sample survey with a few interviews, two of them incomplete.
    m_survey = m_dir.File("cafe.qes");
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(m_survey)) << sample->GetLastError();
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    m_q = std::make_unique<CQuestionnaire>();
    ASSERT_TRUE(m_q->Read(m_survey)) << m_q->GetLastError();
    m_q->PreparerSaisie();
    CDBStructure db(m_survey);
    ASSERT_TRUE(db.Open(false) && db.VerifyResponseStructure(*m_q)) << db.GetLastError();
    for (int i = 0; i < kInterviews; ++i) {
      CMasqueSaisie m(m_q.get());
      m.Creer(i + 1, 0, false);
      std::int32_t id = 0;
      ASSERT_TRUE(db.WriteMasque(*m_q, m, id, i + 1, 1, i >= 2, false)) << db.GetLastError();
    }
  }
  void TearDown() override {
    m_app.ExitInstance();
    wxYield();
  }
  CMainFrame& Start(std::vector<std::string> arguments) {
    EXPECT_TRUE(m_app.InitInstance(arguments));
    wxYield();
    return *m_app.GetMainFrame();
  }
  // Whether the item shows sensitive once its menu is opened from the bar;
  // one the bar does not hold (the menus without a survey) is out of reach.
  bool Enabled(unsigned id) {
    return nuvtest::CMenuUser().ShowMenuId(*m_app.GetMainFrame(), platform::ui::WxId(id)).enabled;
  }
  // A command chosen from the shown menu bar with the pointer: it must be
  // there and sensitive.
  void FromMenu(unsigned id) {
    CMainFrame& frame = *m_app.GetMainFrame();
    ASSERT_FALSE(nuvtest::MenuPath(frame, platform::ui::WxId(id)).empty())
        << id << " is not on menu " << frame.MenuShown();
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(id))) << id;
  }
  int Interviews() {
    CDBStructure db(m_survey);
    std::vector<std::int32_t> ids;
    return db.Open(true) && db.GetInterviewIds(ids) ? static_cast<int>(ids.size()) : -1;
  }
  // The window as the screen shows it, its menu bar included.
  void Screenshot(wxWindow& window, const std::string& name) {
    window.Raise();
    window.Refresh();
    // A window just shown is painted by the server a moment later.
    for (int i = 0; i < 20; ++i) {
      wxTheApp->Yield(true);
      if (i % 2 == 0) wxMilliSleep(20);
    }
    window.Update();
    wxScreenDC dc;
    const wxRect rect = window.GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, rect.width, rect.height, &dc, rect.x, rect.y);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
    bitmap.ConvertToImage().SaveFile(
        wxString::FromUTF8((folder ? std::string(folder) + "/" : m_dir.Path()) + name), wxBITMAP_TYPE_PNG);
  }

  // A dialog drawn from its own device context (the screen's copy of a
  // dialog can stay blank or covered without a window manager).
  void DialogPicture(wxWindow& window, const std::string& name) {
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    wxClientDC from(&window);
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size);
    {
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, size.x, size.y, &from, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
    bitmap.ConvertToImage().SaveFile(wxString::FromUTF8((folder ? std::string(folder) + "/" : m_dir.Path()) + name),
                                     wxBITMAP_TYPE_PNG);
  }

  static constexpr int kInterviews = 5;
  nuvtest::CTempFolder m_dir;
  std::string m_survey;
  std::unique_ptr<CQuestionnaire> m_q;
  CNuvraToolsApp m_app;
};

// The item of a tree whose text is `text`, anywhere under the root.
wxTreeItemId TreeItemOf(wxTreeCtrl& tree, const std::string& text);

// The number of items under `item`, all levels.
int CountItems(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  int n = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
    n += 1 + CountItems(tree, c);
  return n;
}

}  // namespace

TEST_F(WindowTest, TheCommandLineSurveyOpensAsATree) {
  CMainFrame& frame = Start({m_survey});
  ASSERT_EQ(frame.Children().size(), 1u);
  EXPECT_EQ(frame.MenuShown(), 129u);
  CNuvraToolsView& tree = frame.ActiveChild()->View();
  EXPECT_EQ(CountItems(tree, tree.GetRootItem()), m_q->GetNbreQuestion());
  // Every item sits under the parent its level gives, and shows its shortcut.
  const std::vector<int> parents = TreeParents(*m_q);
  std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& item, int parent) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie)) {
      const int index = tree.QuestionOf(c);
      ASSERT_GE(index, 0);
      EXPECT_EQ(parents[static_cast<std::size_t>(index)], parent);
      EXPECT_EQ(tree.GetItemText(c).utf8_string(), m_q->GetQuestion(index).GetShortcut());
      EXPECT_TRUE(!tree.ItemHasChildren(c) || tree.IsExpanded(c));
      walk(c, index);
    }
  };
  walk(tree.GetRootItem(), -1);
  // Keys to the focused tree move the selection.
  tree.SetFocus();
  const int first = tree.SelectedQuestion();
  wxUIActionSimulator keys;
  keys.Char(WXK_DOWN);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (tree.SelectedQuestion() == first && std::chrono::steady_clock::now() < until) wxYield();
  EXPECT_NE(tree.SelectedQuestion(), first);
  Screenshot(frame, "nuvratools-main-window.png");
}

TEST_F(WindowTest, FileOpenFromTheMenuAndItsRefusals) {
  CMainFrame& frame = Start({});
  EXPECT_EQ(frame.MenuShown(), 128u);
  EXPECT_TRUE(frame.Children().empty());
  std::ofstream(m_dir.File("notes.txt")) << "x";
  std::ofstream(m_dir.File("broken.qes")) << "not a survey";
  nuvtest::Prompter().AnswerFile({m_dir.File("notes.txt")});  // silently nothing
  FromMenu(CMainFrame::kFileOpen);
  nuvtest::Prompter().AnswerFile({m_dir.File("broken.qes")});
  nuvtest::Prompter().AnswerMessage(IDOK);  // its error
  FromMenu(CMainFrame::kFileOpen);
  EXPECT_TRUE(frame.Children().empty());
  nuvtest::Prompter().AnswerFile({m_survey});
  FromMenu(CMainFrame::kFileOpen);
  ASSERT_EQ(frame.Children().size(), 1u);
  EXPECT_EQ(frame.MenuShown(), 129u);
  nuvtest::Prompter().AnswerFile({});  // Cancel
  FromMenu(CMainFrame::kFileOpen);
  EXPECT_EQ(frame.Children().size(), 1u);
  FromMenu(CMainFrame::kFileClose);
  EXPECT_TRUE(frame.Children().empty());
  EXPECT_EQ(frame.MenuShown(), 128u);
}

TEST_F(WindowTest, UpdateRulesAndTheMacroPane) {
  CMainFrame& frame = Start({});
  for (unsigned id : {CMainFrame::kDeleteAll, CMainFrame::kCompact, CMainFrame::kMacroRecord, CMainFrame::kExportSav})
    EXPECT_FALSE(Enabled(id)) << id;
  nuvtest::Prompter().AnswerFile({m_survey});
  FromMenu(CMainFrame::kFileOpen);
  ASSERT_EQ(frame.Children().size(), 1u);
  struct {
    unsigned id;
    bool enabled;
  } cases[] = {{CMainFrame::kDeleteAll, true},      {CMainFrame::kCompact, true},
               {CMainFrame::kExportXml, true},      {CMainFrame::kMacroRecord, true},
               {CMainFrame::kMacroStop, false},     {CMainFrame::kMacroCancel, false},
               {CMainFrame::kQuestionInfo, true},   {CMainFrame::kMergeQuestionnaires, true},
               {CMainFrame::kMakeLoop, true},       {CMainFrame::kExportSav, true}};
  for (const auto& c : cases) EXPECT_EQ(Enabled(c.id), c.enabled) << c.id;
  FromMenu(CMainFrame::kMacroRecord);
  EXPECT_TRUE(Enabled(CMainFrame::kMacroStop));
  EXPECT_EQ(frame.GetStatusBar()->GetStatusText(CMainFrame::kMacroPane), "Enregistrement en cours - 0 action(s)");
  CToolsDocument& doc = frame.ActiveChild()->Document();
  doc.AddMacroAction(std::make_unique<CToolsMacroAction>(CToolsMacroAction::kMakeLoop,
                                                         std::vector<std::int32_t>{1, 2}, "", "", "", false, false,
                                                         *doc.GetQuestionnaire()));
  frame.UpdateMacroPane();
  EXPECT_EQ(frame.GetStatusBar()->GetStatusText(CMainFrame::kMacroPane), "Enregistrement en cours - 1 action(s)");
  // Stop asks for the file; Cancel keeps the recording.
  nuvtest::Prompter().AnswerFile({});
  FromMenu(CMainFrame::kMacroStop);
  EXPECT_TRUE(doc.IsRecording());
  const std::string macro = m_dir.File("m.xml");
  nuvtest::Prompter().AnswerFile({macro});
  FromMenu(CMainFrame::kMacroStop);
  EXPECT_FALSE(doc.IsRecording());
  EXPECT_EQ(frame.GetStatusBar()->GetStatusText(CMainFrame::kMacroPane), std::string(14, ' '));
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(macro, bytes));
  EXPECT_EQ(bytes, MacroFileBytes([&] {
              MacroActionList l;
              l.push_back(std::make_unique<CToolsMacroAction>(CToolsMacroAction::kMakeLoop,
                                                              std::vector<std::int32_t>{1, 2}, "", "", "", false,
                                                              false, *doc.GetQuestionnaire()));
              return l;
            }()));
  // Stop with nothing recorded leaves the recorder on; Cancel turns it off.
  FromMenu(CMainFrame::kMacroRecord);
  FromMenu(CMainFrame::kMacroStop);
  EXPECT_TRUE(doc.IsRecording());
  FromMenu(CMainFrame::kMacroCancel);
  EXPECT_FALSE(doc.IsRecording());
}

TEST_F(WindowTest, DeletionsAskFirstAndWebSourcesRefuse) {
  CMainFrame& frame = Start({m_survey});
  nuvtest::Prompter().AnswerMessage(IDNO, "IRREVERSIBLE");
  FromMenu(CMainFrame::kDeleteAll);
  EXPECT_EQ(Interviews(), kInterviews);
  nuvtest::Prompter().AnswerMessage(IDYES, "incomplètes");
  nuvtest::Prompter().AnswerMessage(IDOK, "2 interviews ont été supprimées. Il en reste 3.");
  FromMenu(CMainFrame::kDeleteIncompletes);
  EXPECT_EQ(Interviews(), 3);
  nuvtest::Prompter().AnswerMessage(IDYES, "IRREVERSIBLE");
  FromMenu(CMainFrame::kDeleteAll);
  EXPECT_EQ(Interviews(), 0);
  frame.ActiveChild()->Document().GetData()->SetWebInterviewSource("DSN=x", "T");
  nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61860));  // no question first
  FromMenu(CMainFrame::kDeleteAll);
}

TEST_F(WindowTest, CompactionXmlAndComparison) {
  Start({m_survey});
  nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61506));
  FromMenu(CMainFrame::kCompact);
  EXPECT_EQ(Interviews(), kInterviews);
  // The compacted sample passes the stock shell's check.
  if (std::system("command -v sqlite3 >/dev/null 2>&1") == 0)
    EXPECT_EQ(std::system(("test \"$(sqlite3 '" + m_survey + "' 'PRAGMA integrity_check')\" = ok")
                              .c_str()),
              0);
  // An XML file that cannot be written is reported.
  nuvtest::Prompter().AnswerFile({m_dir.File("no/such/q.xml")});
  nuvtest::Prompter().AnswerMessage(IDOK, "q.xml");
  FromMenu(CMainFrame::kExportXml);
  nuvtest::Prompter().AnswerFile({m_dir.File("q.xml")});
  FromMenu(CMainFrame::kExportXml);
  EXPECT_TRUE(platform::files::FileExists(m_dir.File("q.xml")));
  // Comparing with a copy of itself: superposable, no report asked.
  std::filesystem::copy_file(m_survey, m_dir.File("copy.qes"));
  nuvtest::Prompter().AnswerFile({m_dir.File("copy.qes")});
  nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61556));
  FromMenu(CMainFrame::kCompare);
}

TEST_F(WindowTest, CurrentLanguageChoice) {
  CMainFrame& frame = Start({m_survey});
  CToolsData& data = *frame.ActiveChild()->Document().GetData();
  ASSERT_GE(m_q->GetLanguageCount(), 2);
  const std::uint32_t second = m_q->GetLanguage(1).GetId();
  // Cancel keeps the language; choosing the second row and OK takes it.
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_TRUE(user.Click(IDCANCEL));
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectLanguageDlg::IDD);
  FromMenu(CMainFrame::kCurrentLanguage);
  EXPECT_EQ(data.GetCurrentLanguage(), kToolsLanguage);
  nuvtest::Prompter().AnswerDialog(
      [this](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto* list = user.Dialog().Item<wxListCtrl>(CSelectLanguageDlg::IDC_LANGUAGES);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), m_q->GetLanguageCount());
        EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
        list->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        if (wxWindow* w = user.Dialog().GetSafeHwnd()) Screenshot(*w, "nuvratools-language-dialog.png");
        EXPECT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectLanguageDlg::IDD);
  FromMenu(CMainFrame::kCurrentLanguage);
  EXPECT_EQ(data.GetCurrentLanguage(), second);
}

TEST_F(WindowTest, TheProgramStartsAndEnds) {
  if (access("/usr/bin/xwininfo", X_OK) != 0) GTEST_SKIP() << "xwininfo is not installed";
  const std::string program = nuvtest::EnvValue("NUV_NUVRATOOLS");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {m_survey}}) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    bool shown = false, died = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown && std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        died = true;
        break;
      }
      FILE* tree = popen("xwininfo -root -tree 2>/dev/null", "r");
      ASSERT_NE(tree, nullptr);
      char line[1024];
      while (fgets(line, sizeof line, tree))
        if (std::string(line).find("\"NuvraTools\"") != std::string::npos) shown = true;
      pclose(tree);
      if (!shown) wxMilliSleep(50);  // polling the X server, not a wait for time
    }
    EXPECT_TRUE(shown) << arguments.size();
    if (!died) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
  }
}

TEST_F(WindowTest, RecentFilesAndClosingWhileRecording) {
  CMainFrame& frame = Start({m_survey});
  ASSERT_GE(frame.RecentFiles().GetFileCount(), 1);
  EXPECT_EQ(frame.RecentFiles().GetPath(0), m_survey);
  // A recording with an action asks for its file before the survey closes.
  CToolsDocument& doc = frame.ActiveChild()->Document();
  FromMenu(CMainFrame::kMacroRecord);
  doc.AddMacroAction(std::make_unique<CToolsMacroAction>(CToolsMacroAction::kMakeMultiple,
                                                         std::vector<std::int32_t>{3}, "", "", "", false, true,
                                                         *doc.GetQuestionnaire()));
  nuvtest::Prompter().AnswerFile({});
  FromMenu(CMainFrame::kFileClose);
  EXPECT_EQ(frame.Children().size(), 1u);
  nuvtest::Prompter().AnswerFile({m_dir.File("kept.xml")});
  FromMenu(CMainFrame::kFileClose);
  EXPECT_TRUE(frame.Children().empty());
  EXPECT_TRUE(platform::files::FileExists(m_dir.File("kept.xml")));
  // The newest entry of the list opens it again.
  FromMenu(platform::ui::CRecentFiles::CommandOf(0));
  EXPECT_EQ(frame.Children().size(), 1u);
}

TEST_F(WindowTest, ImportsFromTheMenu) {
  CMainFrame& frame = Start({});
  // The questionnaire XML import makes a survey and opens it.
  ASSERT_TRUE(m_q->SaveXMLFile(m_dir.File("cafe.xml")));
  nuvtest::Prompter().AnswerFile({m_dir.File("cafe.xml")});
  nuvtest::Prompter().AnswerFile({m_dir.File("fromxml.qes")});
  FromMenu(CMainFrame::kImportXml);
  ASSERT_EQ(frame.Children().size(), 1u);
  EXPECT_EQ(frame.ActiveChild()->Document().GetQuestionnaire()->GetNbreQuestion(), m_q->GetNbreQuestion());
  // A file that is no questionnaire: 61551 and no second survey.
  std::ofstream(m_dir.File("bad.xml")) << "<a/>";
  nuvtest::Prompter().AnswerFile({m_dir.File("bad.xml")});
  nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61551));
  FromMenu(CMainFrame::kImportXml);
  EXPECT_EQ(frame.Children().size(), 1u);
  // The database import is its dialog; Cancel makes nothing.
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_TRUE(user.Click(IDCANCEL));
        EXPECT_TRUE(user.WaitClosed());
      },
      224);
  FromMenu(CMainFrame::kImportDatabase);
  EXPECT_EQ(frame.Children().size(), 1u);
  // The structure check passes on the survey it made.
  FromMenu(CMainFrame::kCheckStructure);
}

// Importer > "&RTF": a styled document becomes a new survey, opened; a
// broken document or a survey that cannot be made leaves no document.
TEST_F(WindowTest, RtfImportFromTheMenuMakesASurvey) {
  CMainFrame& frame = Start({});
  const std::string sheet =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}}"
      "{\\stylesheet{\\ql Normal;}{\\s1\\b Question;}{\\s2 R\\'e9ponse;}}\r\n";
  std::ofstream(m_dir.File("q.rtf")) << sheet
                                     << "\\pard\\s1 Aimez-vous le caf\\'e9 ?\\par\\pard\\s2 Oui\\par Non\\par"
                                        "\\pard Texte libre\\par\\pard\\s1 Pourquoi ?\\par}";
  std::ofstream(m_dir.File("broken.rtf")) << sheet << "\\pard\\s1 Q1\\par{{";
  struct Case {
    const char* source;
    std::string target;
    bool opens;  // else a message and no document
  };
  const Case cases[] = {
      {"q.rtf", m_dir.File("fromrtf.qes"), true},
      {"broken.rtf", m_dir.File("broken.qes"), false},
      {"q.rtf", m_dir.File("no/such/folder.qes"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + (" -> " + c.target));
    const size_t before = frame.Children().size();
    nuvtest::Prompter().AnswerFile({m_dir.File(c.source)});
    nuvtest::Prompter().AnswerFile({c.target});
    if (!c.opens) nuvtest::Prompter().AnswerMessage(IDOK);
    FromMenu(CMainFrame::kImportRtf);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    if (!c.opens) {
      EXPECT_EQ(frame.Children().size(), before);
      EXPECT_FALSE(std::filesystem::exists(c.target));
      continue;
    }
    ASSERT_EQ(frame.Children().size(), before + 1);
    // Read back from the file the import wrote, not from memory.
    CQuestionnaire back;
    ASSERT_TRUE(back.Read(c.target)) << back.GetLastError();
    ASSERT_EQ(back.GetNbreQuestion(), 2);
    EXPECT_EQ(back.GetQuestion(0).GetLongCaption(), "Aimez-vous le café ? ");
    EXPECT_EQ(back.GetQuestion(0).GetTypeQuestion(), 1);
    ASSERT_EQ(back.GetQuestion(0).GetNbreModalite(), 2);
    EXPECT_EQ(back.GetQuestion(0).GetModalite(1).GetShortCaption(), "Non");
    EXPECT_EQ(back.GetQuestion(1).GetTypeQuestion(), 4);
    EXPECT_EQ(back.GetLanguageCount(), 1);
  }
  // Cancel in the second file dialog makes nothing.
  nuvtest::Prompter().AnswerFile({m_dir.File("q.rtf")});
  nuvtest::Prompter().AnswerFile({});
  FromMenu(CMainFrame::kImportRtf);
  EXPECT_EQ(frame.Children().size(), 1u);
}

TEST_F(WindowTest, InterviewRecoveryFromTheMenu) {
  Start({m_survey});
  CMasqueSaisie m(m_q.get());
  m.Creer(3, 0, false);
  ASSERT_TRUE(m.Save(m_dir.File("in3.dat")));
  nuvtest::Prompter().AnswerFile({m_dir.File("in3.dat")});
  FromMenu(CMainFrame::kRecoverInterview);
  EXPECT_TRUE(platform::files::FileExists(m_dir.File("intvw0.dat")));
  std::ofstream(m_dir.File("in4.dat")) << "garbage";
  nuvtest::Prompter().AnswerFile({m_dir.File("in4.dat")});
  nuvtest::Prompter().AnswerMessage(IDOK);  // the engine's error
  FromMenu(CMainFrame::kRecoverInterview);
}

TEST_F(WindowTest, AboutShowsTheProgramsVersionAndHelpShowsNothing) {
  Start({});
  nuvtest::Prompter().AnswerMessage(IDOK, "NuvraTools");
  FromMenu(CMainFrame::kAbout);
  FromMenu(CMainFrame::kHelpContents);  // no box to answer
  EXPECT_NE(CNuvraToolsApp::HelpFilePath().find("NuvraTools.chm"), std::string::npos);
}

TEST_F(WindowTest, EveryMenuCommandIsEnabledOnlyWhenItIsBuilt) {
  CMainFrame& frame = Start({m_survey});
  const std::set<unsigned> built{57601, 32878, 57602, 57603, 57665, 32837, 32844, 32791, 32795, 32804, 32857,
                                 32824, 32846, 32873, 32875, 32819, 32907, 32859, 32817, 57667, 57664,
                                 32775, 32779, 32787, 32807, 32830, 32833, 32816, 32790, 32808, 32800, 32848, 32900,
                                 32818, 32788, 32776, 32823, 32822, 32894, 32778, 32805, 32893, 32901, 32811,
                                 32812, 32868, 32880, 32854, 32773, 32864, 32866, 32821, 32815, 32851, 32856,
                                 // the editing dialogs
                                 32905, 32852, 32884, 32887, 32904, 32889, 32813, 32909, 32828, 32836, 32888,
                                 32842, 32860, 32867, 32806,
                                 // the second data operations
                                 32789, 32858, 32882, 32834, 32839, 32810, 32814,
                                 // the remote surveys
                                 32908, 32898, 32918,
                                 // the further exports and imports
                                 32835, 32772, 32774, 32838, 32903, 32840, 32891, 32861};
  std::vector<unsigned> ids;
  for (size_t i = 0; i < frame.GetMenuBar()->GetMenuCount(); ++i) CollectCommands(*frame.GetMenuBar()->GetMenu(i), ids);
  EXPECT_GT(ids.size(), 80u);
  // An open question selected, for the commands that take one.
  const wxTreeItemId open = TreeItemOf(frame.ActiveChild()->View(), "POURQUOI");
  ASSERT_TRUE(open.IsOk());
  frame.ActiveChild()->View().SelectItem(open);
  nuvtest::PumpRounds();
  // Every menu opened from the bar once; an item of a greyed submenu is
  // out of the user's reach and reads as greyed.
  std::map<unsigned, bool> shown;
  for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadMenuBar(frame))
    if (!item.submenu) shown[item.id] = item.enabled;
  for (const unsigned id : ids) {
    if (platform::ui::CRecentFiles::CommandOf(0) <= id && id <= platform::ui::CRecentFiles::CommandOf(15)) continue;
    EXPECT_EQ(shown.count(id) > 0 && shown[id], built.count(id) > 0) << id;
  }
  // Stop and Cancel of the recorder follow its state.
  EXPECT_FALSE(Enabled(CMainFrame::kMacroStop));
  FromMenu(CMainFrame::kMacroRecord);
  EXPECT_TRUE(Enabled(CMainFrame::kMacroStop) && Enabled(CMainFrame::kMacroCancel));
}

// The sweep in one language: the bar's menus without a survey, then with the
// sample opened from its File menu, opened with the pointer and read as
// shown, each against its table in tests/menus/. One program start.
namespace {
class MenuSweep : public WindowTest {
 protected:
  void Sweep(int language, const std::string& suffix) {
    platform::strings::SetLanguage(language);
    CMainFrame& frame = Start({});
    frame.SetSize(1200, 900);
    nuvtest::PumpRounds();
    nuvtest::CMenuUser user;
    nuvtest::ExpectShownAsTable(user.ReadMenuBar(frame), "tools/app/tests/menus/no-survey." + suffix + ".txt");
    nuvtest::Prompter().AnswerFile({m_survey});
    const std::string open = suffix == "fr" ? "Fichier > Ouvrir..." : "File > Open...";
    ASSERT_TRUE(user.ChooseMenuItem(frame, open)) << open;
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame.ActiveChild() != nullptr; }));
    nuvtest::PumpRounds();
    nuvtest::ExpectShownAsTable(user.ReadMenuBar(frame), "tools/app/tests/menus/survey-open." + suffix + ".txt");
    // Post-coding follows the tree's selection: greyed on a chapter and on a
    // closed question, offered on the open POURQUOI.
    CNuvraToolsView& tree = frame.ActiveChild()->View();
    const CQuestionnaire& q = *frame.ActiveChild()->Document().GetQuestionnaire();
    std::string chapter;
    for (int i = 0; i < q.GetNbreQuestion() && chapter.empty(); ++i)
      if (q.GetQuestion(i).EstChapitre()) chapter = q.GetQuestion(i).GetShortcut();
    for (const auto& [shortcut, enabled] :
         std::vector<std::pair<std::string, bool>>{{chapter, false}, {"SEXE", false}, {"POURQUOI", true}}) {
      const wxTreeItemId item = TreeItemOf(tree, shortcut);
      ASSERT_TRUE(item.IsOk()) << shortcut;
      tree.SelectItem(item);
      nuvtest::PumpRounds();
      EXPECT_EQ(user.ShowMenuId(frame, platform::ui::WxId(CMainFrame::kPostCode)).enabled, enabled) << shortcut;
    }
    platform::strings::SetLanguage(platform::strings::kLangFrench);
  }
};
}  // namespace

TEST_F(MenuSweep, EveryMenuShownMatchesItsTableInFrench) { Sweep(platform::strings::kLangFrench, "fr"); }

TEST_F(MenuSweep, EveryMenuShownMatchesItsTableInEnglish) { Sweep(platform::strings::kLangEnglish, "en"); }

TEST_F(WindowTest, LanguageChoiceRefusesOkWithoutARow) {
  // A language no row has: nothing selected, OK refused with 61852.
  CSelectLanguageDlg dlg(*m_q, 9999, nullptr);
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto* list = user.Dialog().Item<wxListCtrl>(CSelectLanguageDlg::IDC_LANGUAGES);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
        nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61852));
        EXPECT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(window.IsOpen());
        EXPECT_TRUE(user.Click(IDCANCEL));
        EXPECT_TRUE(user.WaitClosed());
      },
      CSelectLanguageDlg::IDD);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetLanguage(), 9999u);
}

TEST_F(WindowTest, ARecordedMacroReplaysThroughTheEngine) {
  CMainFrame& frame = Start({m_survey});
  CToolsDocument& doc = frame.ActiveChild()->Document();
  MacroActionList actions;
  actions.push_back(std::make_unique<CToolsMacroAction>(CToolsMacroAction::kMakeLoop, std::vector<std::int32_t>{2, 3},
                                                        "", "", "", false, false, *doc.GetQuestionnaire()));
  ASSERT_TRUE(platform::files::WriteFileAtomic(m_dir.File("loop.xml"), MacroFileBytes(actions)));
  std::vector<std::vector<std::int32_t>> calls;
  MacroEngine().makeLoop = [&](CToolsData&, const std::vector<std::int32_t>& indexes, bool, const std::string&,
                               const std::string&, const std::string&, bool) {
    calls.push_back(indexes);
    return true;
  };
  nuvtest::Prompter().AnswerFile({m_dir.File("loop.xml")});
  FromMenu(CMainFrame::kMacroRun);
  MacroEngine() = {};
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::int32_t>{2, 3}));
  // Without the engine the failing action is reported.
  nuvtest::Prompter().AnswerFile({m_dir.File("loop.xml")});
  nuvtest::Prompter().AnswerMessage(IDOK, "not available");
  FromMenu(CMainFrame::kMacroRun);
}

TEST_F(WindowTest, AComparisonWithDifferencesWritesItsReport) {
  Start({m_survey});
  // The other file has two more questions at the end.
  CQuestionnaire longer;
  std::string error;
  ASSERT_TRUE(ReadToolsQuestionnaire(longer, m_survey, error)) << error;
  for (int k = 0; k < 2; ++k) {
    auto extra = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeNumeric, "EXTRA" + std::to_string(k));
    extra->SetCodeQuestion(90000 + k);
    extra->SetLevel(1);
    longer.AddQuestion(std::move(extra));
  }
  ASSERT_TRUE(longer.SaveToQesFormat(m_dir.File("longer.qes"))) << longer.GetLastError();
  const std::string report = m_dir.File("report.txt");
  nuvtest::Prompter().AnswerFile({m_dir.File("longer.qes")});
  nuvtest::Prompter().AnswerFile({report});
  FromMenu(CMainFrame::kCompare);
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(report, bytes));
  const std::string text = platform::encoding::Utf16leToUtf8(bytes);
  EXPECT_EQ(text, ToolsText(61502) + "\r\n" + ToolsText(61555, {"EXTRA0"}) + "\r\n" + ToolsText(61555, {"EXTRA1"}) +
                      "\r\n");
}

TEST_F(WindowTest, TreeLevelsFromAFileOpenedByTheMenu) {
  CMainFrame& frame = Start({});
  // Levels 3, 1, 2: the first question at the root, the third under the second.
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  int id = 1;
  for (const int level : {3, 1, 2}) {
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeNumeric, "L" + std::to_string(id));
    e->SetCodeQuestion(id++);
    e->SetLevel(static_cast<std::int16_t>(level));
    q.AddQuestion(std::move(e));
  }
  ASSERT_TRUE(q.SaveToQesFormat(m_dir.File("levels.QES"))) << q.GetLastError();
  nuvtest::Prompter().AnswerFile({m_dir.File("levels.QES")});
  FromMenu(CMainFrame::kFileOpen);
  ASSERT_EQ(frame.Children().size(), 1u);
  CNuvraToolsView& tree = frame.ActiveChild()->View();
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = tree.GetFirstChild(tree.GetRootItem(), cookie);
  const wxTreeItemId second = tree.GetNextChild(tree.GetRootItem(), cookie);
  ASSERT_TRUE(first.IsOk() && second.IsOk());
  EXPECT_EQ(tree.GetItemText(first), "L1");
  EXPECT_EQ(tree.GetItemText(second), "L2");
  EXPECT_EQ(tree.GetChildrenCount(first), 0u);
  ASSERT_EQ(tree.GetChildrenCount(second), 1u);
  EXPECT_EQ(tree.GetItemText(tree.GetFirstChild(second, cookie)), "L3");
}

namespace {

void TypeInto(nuvtest::CDialogUser& u, int id, const std::string& text) {
  if (auto* e = u.Dialog().Item<wxTextCtrl>(id)) e->SetValue(wxString::FromUTF8(text));
  if (auto* c = u.Dialog().Item<wxComboBox>(id)) c->SetValue(wxString::FromUTF8(text));
}

// The item of a tree whose text is `text`, anywhere under the root.
wxTreeItemId TreeItemOf(wxTreeCtrl& tree, const std::string& text) {
  std::function<wxTreeItemId(const wxTreeItemId&)> walk = [&](const wxTreeItemId& parent) -> wxTreeItemId {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie)) {
      if (tree.GetItemText(c).utf8_string() == text) return c;
      if (const wxTreeItemId below = walk(c); below.IsOk()) return below;
    }
    return {};
  };
  return walk(tree.GetRootItem());
}

using nuvtest::DriveDialog;

std::vector<std::string> TextLines(const std::string& path) {
  CTextFileReader in;
  std::vector<std::string> out;
  if (!in.Open(path)) return out;
  std::string line;
  while (in.ReadLine(line)) out.push_back(line);
  return out;
}

// The open survey's map generated and saved, as the editor's OK would.
std::unique_ptr<CDataMap> SaveGeneratedMap(CToolsData& data) {
  auto map = std::make_unique<CDataMap>(data.GetQuestionnaire(), data.GetSurveyPath(), data.GetExchangeFile());
  map->LoadDefinition();
  map->Generate(data);
  EXPECT_TRUE(map->SaveDefinition(true));
  return map;
}

}  // namespace

// Importer > "Fichier Excel...": a workbook LibreOffice wrote becomes a new
// survey, opened; its .sav gives PSPP and R the workbook's numbers, those of
// the closed questions made from numbers too.
TEST_F(WindowTest, ExcelImportFromTheMenuKeepsTheSourcesNumbers) {
  const std::string csv = m_dir.File("book.csv"), book = m_dir.File("book.xlsx"), target = m_dir.File("book.qes");
  std::ofstream(csv, std::ios::binary) << "ident,sexe,note\n100007,2,3\n100014,1,5\n100021,2,1\n";
  const std::string convert = "cd '" + m_dir.Path() + "' && soffice -env:UserInstallation=file://" + m_dir.Path() +
                              "lo --headless --infilter=CSV:44,34,76,1 --convert-to xlsx --outdir '" + m_dir.Path() +
                              "' '" + csv + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0) << "LibreOffice could not write the workbook";
  CMainFrame& frame = Start({});
  DriveDialog(351, [&](nuvtest::CDialogUser& u) {
    nuvtest::Prompter().AnswerFile({book});
    EXPECT_TRUE(u.Click(1031));
    TypeInto(u, 1030, target);
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kImportExcel);
  ASSERT_EQ(frame.Children().size(), 1u);
  EXPECT_EQ(frame.ActiveChild()->Document().GetPath(), target);
  const std::string sav = m_dir.File("book.sav"), back = m_dir.File("book-pspp.csv");
  const std::string run = std::string("'") + nuvtest::EnvValue("NUV_NUVRATOOLS") + "' '" + target +
                          "' exportsav completes incompletes datafile:'" + sav + "' >/dev/null 2>&1 && pspp-convert '" +
                          sav + "' '" + back + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  EXPECT_EQ(TextLines(back), (std::vector<std::string>{"IDENT,SEXE,NOTE", "100007,2,3", "100014,1,5", "100021,2,1"}));
  if (std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") == 0) {
    const std::string byR = m_dir.File("book-r.csv");
    const std::string r = "Rscript -e \"d <- haven::zap_labels(haven::read_sav('" + sav +
                          "')); write.csv(d, '" + byR + "', row.names = FALSE, quote = FALSE)\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(r.c_str()), 0);
    EXPECT_EQ(TextLines(byR), (std::vector<std::string>{"IDENT,SEXE,NOTE", "100007,2,3", "100014,1,5", "100021,2,1"}));
  }
}

TEST_F(WindowTest, TheDataMapEditorFromTheMenuOpensOnTheSurveysMap) {
  CMainFrame& frame = Start({m_survey});
  const auto map = SaveGeneratedMap(*frame.ActiveChild()->Document().GetData());
  ASSERT_GT(map->GetColumnCount(), 0);
  std::vector<std::string> expected, shown;
  for (int i = 0; i < map->GetColumnCount(); ++i) {
    const CDataMapCol& c = map->GetColumn(i);
    expected.push_back(c.question->GetShortcut() + "|" + (c.exported ? "1|" + std::to_string(c.start) : "|"));
  }
  DriveDialog(130, [&](nuvtest::CDialogUser& u) {
    auto& d = static_cast<CDataMapDlg&>(u.Dialog());
    for (int r = 0; r < d.Grid()->GetNumberRows(); ++r)
      shown.push_back(d.CellText(r, 0) + "|" + d.CellText(r, 1) + "|" + d.CellText(r, 2));
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  FromMenu(CMainFrame::kDataMapEditor);
  EXPECT_EQ(shown, expected);
}

TEST_F(WindowTest, FixedLengthExportAndImportFromTheMenu) {
  CMainFrame& frame = Start({m_survey});
  // Without a map the export says so and opens the editor; Cancel keeps no map.
  nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(64053));
  bool edited = false;
  DriveDialog(130, [&](nuvtest::CDialogUser& editor) {
    edited = true;
    EXPECT_TRUE(editor.Click(IDCANCEL));
  });
  FromMenu(CMainFrame::kExportFixedLength);
  EXPECT_TRUE(edited) << "the map editor did not open";
  const auto map = SaveGeneratedMap(*frame.ActiveChild()->Document().GetData());
  const std::string fixed = m_dir.File("fixed.txt");
  nuvtest::Prompter().AnswerFile({fixed});
  nuvtest::Prompter().AnswerMessage(IDOK, "Exportation terminée : 0 erreur(s) - 5 interview(s)");
  FromMenu(CMainFrame::kExportFixedLength);
  const auto lines = TextLines(fixed);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kInterviews));
  for (const std::string& line : lines) EXPECT_EQ(static_cast<std::int64_t>(line.size()), map->GetRecordLength());
  // Read back into the survey: five more interviews.
  nuvtest::Prompter().AnswerFile({fixed});
  nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 5 interview(s) - 0 erreur(s)");
  FromMenu(CMainFrame::kImportFixedLength);
  EXPECT_EQ(Interviews(), 2 * kInterviews);
}

TEST_F(WindowTest, DelimitedExportAndImportFromTheMenu) {
  Start({m_survey});
  const std::string target = m_dir.File("delimited.txt");
  DriveDialog(227, [&](nuvtest::CDialogUser& u) {
    // The closed answers' group of an export is titled for one.
    std::vector<std::string> groups;
    for (wxWindow* child : u.Dialog().GetSafeHwnd()->GetChildren())
      if (dynamic_cast<wxStaticBox*>(child)) groups.push_back(child->GetLabel().utf8_string());
    EXPECT_NE(std::find(groups.begin(), groups.end(), "Exportation des questions fermées"), groups.end());
    EXPECT_EQ(std::find(groups.begin(), groups.end(), "Importation des questions fermées"), groups.end());
    TypeInto(u, 1014, target);
    // No semi-open cells: the import into a survey reads one field per question.
    EXPECT_TRUE(u.Click(1036));
    nuvtest::Prompter().AnswerMessage(IDOK, "'" + target + "' :\n" + ToolsText(61485, {"0", std::to_string(kInterviews)}));
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kExportDelimited);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const auto lines = TextLines(target);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kInterviews + 1));  // the captions first
  for (const std::string& line : lines)
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), std::count(lines[0].begin(), lines[0].end(), '\t'));
  // The file read back into the open survey adds its interviews.
  DriveDialog(226, [&](nuvtest::CDialogUser& u) {
    TypeInto(u, 1014, target);
    nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 5 interview(s) - 0 erreur(s)");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kImportDelimitedInto);
  EXPECT_EQ(Interviews(), 2 * kInterviews);

}

TEST_F(WindowTest, DetailedMapCommandsFromTheMenu) {
  CMainFrame& frame = Start({m_survey});
  CToolsData& data = *frame.ActiveChild()->Document().GetData();
  // Without a map, the exports say so and open the dialog; the import asks
  // and opens it on Yes alone; 32790 opens it without a word.
  const struct {
    unsigned id;
    const char* said;
    int answer;
    bool opens;
  } cases[] = {
      {CMainFrame::kExportDetailed, "Aucun colonnage n'a été défini. Voulez-vous le faire maintenant ?", IDOK, true},
      {CMainFrame::kImportCards, "Aucun colonnage n'a été défini. Voulez-vous le faire maintenant ?", IDOK, true},
      {CMainFrame::kImportDetailed, "Le colonnage détaillé n'a pas été défini. Voulez-vous le faire maintenant ?",
       IDYES, true},
      {CMainFrame::kImportDetailed, "Le colonnage détaillé n'a pas été défini.", IDNO, false},
      {CMainFrame::kDetailedMap, nullptr, 0, true},
  };
  for (const auto& c : cases) {
    bool opened = false;
    if (c.said) nuvtest::Prompter().AnswerMessage(c.answer, c.said);
    if (c.opens)
      DriveDialog(133, [&](nuvtest::CDialogUser& u) {
        opened = true;
        // The message came first.
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_TRUE(u.Click(IDCANCEL));
      });
    FromMenu(c.id);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.id;
    EXPECT_EQ(opened, c.opens) << c.id;
    EXPECT_EQ(Interviews(), kInterviews) << c.id;
  }
  CDataMapOption o = CDataMapOption::FromSettings();
  CDetailedDataMap map(data.GetQuestionnaire(), data.GetSurveyPath());
  map.Generate(false, o);
  ASSERT_TRUE(map.SaveColumnDefinition());
  const std::string fixed = m_dir.File("detailed.txt");
  nuvtest::Prompter().AnswerFile({fixed});
  nuvtest::Prompter().AnswerMessage(IDOK, "Exportation terminée : 0 erreur(s) - 5 interview(s)");
  FromMenu(CMainFrame::kExportDetailed);
  // The chooser has a title in its bar.
  EXPECT_EQ(nuvtest::Prompter().LastFileAsked().request.title, "Enregistrer sous");
  // The sample's interviews are empty: one id and spaces per line, no byte-order mark.
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(fixed, bytes));
  EXPECT_EQ(platform::encoding::Utf16leToUtf8(bytes).substr(0, 5), "0001 ");
  nuvtest::Prompter().AnswerFile({fixed});
  nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 5 interview(s) - 0 erreur(s)");
  FromMenu(CMainFrame::kImportDetailed);
  EXPECT_EQ(nuvtest::Prompter().LastFileAsked().request.title, "Ouvrir");
  EXPECT_EQ(Interviews(), 2 * kInterviews);
  // Cards: text cards written through the map, read back by 32848 after the layout dialog.
  CDetailedDataMap cards(data.GetQuestionnaire(), data.GetSurveyPath());
  o.emptyColumn = 15, o.isId = false, o.isOpen = false;
  cards.Generate(true, o);
  ASSERT_TRUE(cards.SaveColumnDefinition());
  SColBinaryType layout;
  layout.type = CColBinaryType::kText;
  const std::string card = m_dir.File("cards.ibm");
  SDetailedRun run;
  ASSERT_TRUE(cards.ExportCards(data, card, o, CColBinaryType(layout), run));
  nuvtest::Prompter().AnswerFile({card});
  DriveDialog(135, [&](nuvtest::CDialogUser& u) {
    EXPECT_TRUE(u.Click(CColBinaryTypeDlg::kText));
    EXPECT_TRUE(u.Click(IDOK));
  });
  nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 10 interview(s) - 0 erreur(s)");
  FromMenu(CMainFrame::kImportCards);
  EXPECT_EQ(Interviews(), 4 * kInterviews);
}

TEST_F(WindowTest, DelimitedImportIntoANewSurveyFromTheMenu) {
  CMainFrame& frame = Start({});
  // Without a survey only the import into a new one is offered.
  for (unsigned id : {CMainFrame::kDataMapEditor, CMainFrame::kExportFixedLength, CMainFrame::kImportFixedLength,
                      CMainFrame::kImportDelimitedInto, CMainFrame::kExportDelimited, CMainFrame::kDetailedMap,
                      CMainFrame::kExportDetailed, CMainFrame::kImportDetailed, CMainFrame::kImportCards})
    EXPECT_FALSE(Enabled(id)) << id;
  const std::string source = m_dir.File("new.txt"), made = m_dir.File("made.qes");
  ASSERT_TRUE(platform::files::WriteFileAtomic(source, "S;O;N\r\n2;un;1\r\n3;deux;2\r\n"));
  DriveDialog(222, [&](nuvtest::CDialogUser& u) {
    TypeInto(u, 1014, source);
    TypeInto(u, 1030, made);
    TypeInto(u, 1032, ";");
    nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 2 interview(s)");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kImportDelimited);
  // The new survey opens as a document.
  ASSERT_EQ(frame.Children().size(), 1u);
  EXPECT_EQ(frame.ActiveChild()->Document().GetPath(), made);
  EXPECT_EQ(frame.ActiveChild()->Document().GetQuestionnaire()->GetNbreQuestion(), 3);
  CDBStructure db(made);
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  EXPECT_EQ(ids.size(), 2u);
}

TEST_F(WindowTest, DimensionsExportFromTheMenu) {
  Start({m_survey});
  const std::string mdd = m_dir.File("out.mdd"), ddf = m_dir.File("out.ddf");
  // Cancelling the file dialog or the data-link editor writes nothing.
  nuvtest::Prompter().AnswerFile({});
  FromMenu(CMainFrame::kExportDimensions);
  nuvtest::Prompter().AnswerFile({mdd});
  DriveDialog(CDataLinkDlg::IDD, [](nuvtest::CDialogUser& u) { EXPECT_TRUE(u.Click(IDCANCEL)); });
  FromMenu(CMainFrame::kExportDimensions);
  EXPECT_FALSE(platform::files::FileExists(mdd));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The editor shows the export's connection string; OK runs the export.
  const std::string finished = ToolsText(61485, {"0", std::to_string(kInterviews)});
  nuvtest::Prompter().AnswerFile({mdd});
  DriveDialog(CDataLinkDlg::IDD, [&](nuvtest::CDialogUser& u) {
    EXPECT_EQ(u.Dialog().GetDlgItemText(CDataLinkDlg::IDC_CONNECTION), dimensions::ExportConnectionString(mdd));
    if (wxWindow* w = u.Dialog().GetSafeHwnd()) {
      // A dialog is drawn from its own device context: the screen's copy of it stays blank here.
      for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
      wxClientDC from(w);
      const wxSize size = w->GetClientSize();
      wxBitmap bitmap(size);
      {
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &from, 0, 0);
      }
      if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
      const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
      bitmap.ConvertToImage().SaveFile(
          wxString::FromUTF8((folder ? std::string(folder) + "/" : m_dir.Path()) + "nuvratools-datalink-dialog.png"),
          wxBITMAP_TYPE_PNG);
    }
    EXPECT_TRUE(u.Click(IDOK));
  });
  nuvtest::Prompter().AnswerMessage(IDOK, finished);
  FromMenu(CMainFrame::kExportDimensions);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(platform::files::FileExists(mdd));
  ASSERT_TRUE(platform::files::FileExists(ddf));
  auto cases = [&] {
    dimensions::CDimensionsProvider provider;
    dimensions::SProviderError e;
    dimensions::SRecordset rows;
    EXPECT_TRUE(provider.Open(dimensions::ExportConnectionString(mdd), e)) << e.description;
    EXPECT_TRUE(provider.Execute("SELECT RespondentSerial FROM hdata", rows, e)) << e.description;
    return rows.rows.size();
  };
  EXPECT_EQ(cases(), static_cast<std::size_t>(kInterviews));
  // The case data are there already: Cancel stops, Yes starts them again.
  for (const int answer : {IDCANCEL, IDYES}) {
    nuvtest::Prompter().AnswerFile({mdd});
    DriveDialog(CDataLinkDlg::IDD, [](nuvtest::CDialogUser& u) { EXPECT_TRUE(u.Click(IDOK)); });
    nuvtest::Prompter().AnswerMessage(answer, ddf);
    if (answer == IDYES) nuvtest::Prompter().AnswerMessage(IDOK, finished);
    FromMenu(CMainFrame::kExportDimensions);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(cases(), static_cast<std::size_t>(kInterviews));
  }
  // Read back through Importer > "SPSS (dimensions)..." into new surveys, by
  // interview and into the inverted store.
  for (const int inverted : {0, 1}) {
    const std::string back = m_dir.File(inverted ? "back-inverted.qes" : "back.qes");
    DriveDialog(CImportDimensionsDlg::IDD, [&](nuvtest::CDialogUser& u) {
      nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(64057));
      EXPECT_TRUE(u.Click(IDOK));
      nuvtest::Prompter().AnswerFile({back});
      EXPECT_TRUE(u.Click(1003));
      nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61566));
      EXPECT_TRUE(u.Click(IDOK));
      // "..." edits the connection in the data-link editor, from the provider's own start.
      DriveDialog(CDataLinkDlg::IDD, [&](nuvtest::CDialogUser& link) {
        EXPECT_EQ(link.Dialog().GetDlgItemText(CDataLinkDlg::IDC_CONNECTION), "Provider=mrOleDB.Provider.2");
        TypeInto(link, CDataLinkDlg::IDC_CONNECTION, dimensions::ExportConnectionString(mdd));
        EXPECT_TRUE(link.Click(IDOK));
      });
      EXPECT_TRUE(u.Click(1031));
      EXPECT_EQ(u.Dialog().GetDlgItemText(1019), dimensions::ExportConnectionString(mdd));
      EXPECT_EQ(u.Dialog().GetDlgItemText(1020), GetDimensionsIdVariable(dimensions::ExportConnectionString(mdd)));
      if (inverted) {
        EXPECT_TRUE(u.Click(1060));
        DialogPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-dimensions-import.png");
      }
      EXPECT_TRUE(u.Click(IDOK));
    });
    FromMenu(CMainFrame::kImportDimensions);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_NE(m_app.GetMainFrame()->ActiveChild(), nullptr);
    EXPECT_EQ(m_app.GetMainFrame()->ActiveChild()->Document().GetPath(), back);
    if (!inverted) {
      CDBStructure db(back);
      std::vector<std::int32_t> ids;
      ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids)) << back;
      EXPECT_EQ(ids.size(), static_cast<size_t>(kInterviews));
    }
  }
}

// What PSPP reads of a .sav file: its cases as CSV lines, the header first.
std::vector<std::string> PsppCases(const std::string& sav, const std::string& csv) {
  const std::string command = "pspp-convert -O csv '" + sav + "' '" + csv + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  std::vector<std::string> lines;
  std::ifstream in(csv);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The survey the fieldwork walks: real answers, completes and incompletes.
std::string WalkedSurvey(const nuvtest::CTempFolder& dir, int interviews) {
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  const std::string path = dir.File("walked.qes");
  nuvsample::SFieldwork work;
  if (!sample || !sample->SaveToQesFormat(path) || !nuvsample::RunFieldwork(path, interviews, work)) return {};
  return path;
}

// A survey's questionnaire read from its file, ready for interviews.
std::unique_ptr<CQuestionnaire> ReadSurvey(const std::string& path) {
  CDBStructure::InstallQuestionnaireReader();
  auto q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(q->Read(path)) << path << ": " << q->GetLastError();
  q->PreparerSaisie();
  return q;
}

// Each interview of `walked`, in id order, walked afresh from its seed.
std::vector<std::map<std::string, std::string>> FreshWalks(const std::string& walked, const CQuestionnaire& q) {
  CDBStructure db(walked);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed)) << db.GetLastError();
  std::vector<std::pair<std::int32_t, std::int32_t>> bySeed;
  for (std::size_t i = 0; i < ids.size() && i < seeds.size(); ++i) bySeed.emplace_back(ids[i], seeds[i]);
  std::sort(bySeed.begin(), bySeed.end());
  std::vector<std::map<std::string, std::string>> out;
  for (const auto& [id, seed] : bySeed) {
    CMasqueSaisie fresh(const_cast<CQuestionnaire*>(&q));
    roundtrip::FreshWalk(fresh, seed);
    out.push_back(roundtrip::Answers(fresh));
  }
  return out;
}

// The walks as a flat survey built from a file gives them: the answers of
// the columns the map exports.
std::vector<std::map<std::string, std::string>> AsFlatFiles(std::vector<std::map<std::string, std::string>> walks,
                                                            const std::map<std::string, roundtrip::SFlatName>& names,
                                                            const CQuestionnaire& q) {
  std::set<std::string> exported;
  for (const auto& [name, flat] : names) exported.insert(flat.key);
  for (auto& answers : walks) {
    answers = roundtrip::AsFlatFilesKeepThem(std::move(answers), q);
    std::erase_if(answers, [&](const auto& answer) { return !exported.count(answer.first); });
  }
  return walks;
}

// The interviews of a survey a file built anew, in id order, equal to the
// walks answer by answer through the names its variables were given.
void ExpectTheWalksFlat(const std::string& back, const std::vector<std::map<std::string, std::string>>& walks,
                        const std::map<std::string, roundtrip::SFlatName>& names, const CQuestionnaire& sample) {
  auto q = ReadSurvey(back);
  CDBStructure db(back);
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids)) << back;
  ASSERT_EQ(ids.size(), walks.size()) << back;
  std::sort(ids.begin(), ids.end());
  std::size_t answers = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(q.get());
    ASSERT_TRUE(db.ReadMasque(m, ids[i], false)) << db.GetLastError();
    const auto got = roundtrip::Unflatten(roundtrip::Answers(m), names, sample);
    answers += got.size();
    const std::string diff = roundtrip::Diff(got, walks[i]);
    ASSERT_TRUE(diff.empty()) << back << " interview " << i + 1 << ":\n" << diff;
  }
  EXPECT_GT(answers, walks.size() * 10) << back;
}

TEST_F(WindowTest, SpssSavExportFromTheMenuForEachClosedCoding) {
  if (access("/usr/bin/pspp-convert", X_OK) != 0) GTEST_SKIP() << "pspp-convert is not installed";
  const std::string survey = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(survey.empty());
  Start({survey});
  std::vector<std::vector<std::string>> read;
  for (int coding = 0; coding < 3; ++coding) {
    const std::string target = m_dir.File("coding" + std::to_string(coding) + ".sav");
    DriveDialog(CExportSpssSavDlg::IDD, [&](nuvtest::CDialogUser& u) {
      auto* date = u.Dialog().GetSafeHwnd()->FindWindow(u.Dialog().WxIdOf(1056));
      ASSERT_NE(date, nullptr);
      EXPECT_FALSE(date->IsEnabled());  // until "started after" is ticked
      EXPECT_TRUE(u.Click(1055));
      EXPECT_TRUE(date->IsEnabled());
      if (coding == 0) DialogPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-sav-export.png");
      // A day in another order is refused while the box is ticked, never read as another day.
      TypeInto(u, 1014, m_dir.File("never.sav"));
      TypeInto(u, 1056, "12/31/2026");
      nuvtest::Prompter().AnswerMessage(IDOK, "n'est pas valide");
      EXPECT_TRUE(u.Click(IDOK));
      EXPECT_FALSE(std::filesystem::exists(m_dir.File("never.sav")));
      TypeInto(u, 1056, FormatSelectionDay(SelectionToday()));
      EXPECT_TRUE(u.Click(1055));
      EXPECT_FALSE(date->IsEnabled());
      TypeInto(u, 1014, "");
      // No target: the dialog says so and stays.
      nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61571));
      EXPECT_TRUE(u.Click(IDOK));
      TypeInto(u, 1014, target);
      auto* choice = u.Dialog().Item<wxChoice>(1085);
      ASSERT_NE(choice, nullptr);
      ASSERT_EQ(choice->GetCount(), 3u);
      EXPECT_EQ(choice->GetString(1).utf8_string(), "Utiliser valeur 0");
      choice->SetSelection(coding);
      // One closing message: the file, the count, the errors.
      nuvtest::Prompter().AnswerMessage(IDOK, "'" + target + "'.\n12 interview(s), 0 erreur(s).");
      EXPECT_TRUE(u.Click(IDOK));
    });
    FromMenu(CMainFrame::kExportSav);
    read.push_back(PsppCases(target, m_dir.File("coding" + std::to_string(coding) + ".csv")));
    ASSERT_EQ(read.back().size(), 13u) << target;
  }
  // The batch verb, a separate path to the same options, writes what PSPP reads alike:
  // don't-know as a normal response (its own columns) and coded 0.
  for (int coding = 0; coding < 2; ++coding) {
    const std::string sav = m_dir.File("batch" + std::to_string(coding) + ".sav");
    std::string command = std::string("'") + nuvtest::EnvValue("NUV_NUVRATOOLS") + "' '" + survey + "' exportsav completes incompletes 'datafile:" + sav + "'" +
                          (coding == 0 ? " exportdkasnormal" : "") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(PsppCases(sav, m_dir.File("batch" + std::to_string(coding) + ".csv")), read[coding]) << coding;
  }
  // "Not asked" drops the don't-know responses' own variables.
  EXPECT_EQ(read[0].front(), read[1].front());
  EXPECT_LT(read[2].front().size(), read[1].front().size());
  EXPECT_EQ(read[2].front().find("TYPES_8"), std::string::npos);
  // The file of the normal coding, read back through Importer > "SPSS
  // (.sav)..." and by PSPP, equals a fresh walk of every interview.
  const std::string sav = m_dir.File("coding0.sav"), back = m_dir.File("sav-back.qes");
  nuvtest::Prompter().AnswerFile({sav});
  nuvtest::Prompter().AnswerFile({back});
  FromMenu(CMainFrame::kImportSav);
  ASSERT_NE(m_app.GetMainFrame()->ActiveChild(), nullptr);
  ASSERT_EQ(m_app.GetMainFrame()->ActiveChild()->Document().GetPath(), back);
  const auto sample = ReadSurvey(survey);
  const auto walks = FreshWalks(survey, *sample);
  ASSERT_EQ(walks.size(), 12u);
  CDataMap map(sample.get(), survey, 0);
  map.LoadDefinition();
  const auto plan = roundtrip::SavPlan(*sample, map);
  const auto imported = ReadSurvey(back);
  // The variables in the file's order, as the import names its questions.
  std::vector<std::string> names;
  for (int i = 0; i < imported->GetNbreQuestion(); ++i) names.push_back(imported->GetQuestion(i).GetShortcut());
  ASSERT_EQ(names.size(), plan.size());
  auto compare = [&](const std::map<int, std::map<std::string, std::string>>& cases, const char* what) {
    ASSERT_EQ(cases.size(), walks.size()) << what;
    for (std::size_t i = 0; i < walks.size(); ++i) {
      const std::string diff =
          roundtrip::Diff(roundtrip::FromSav(cases.at(static_cast<int>(i) + 1), names, plan, *sample), walks[i]);
      ASSERT_TRUE(diff.empty()) << what << ", case " << i + 1 << ":\n" << diff;
    }
  };
  {
    CDBStructure db(back);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids)) << db.GetLastError();
    std::sort(ids.begin(), ids.end());
    std::map<int, std::map<std::string, std::string>> cases;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(imported.get());
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false)) << db.GetLastError();
      cases[static_cast<int>(i) + 1] = roundtrip::Answers(m);
    }
    compare(cases, "the menu's import");
  }
  if (!roundtrip::HavePython()) return;
  const std::string csv = m_dir.File("labels.csv"), out = m_dir.File("labels.txt");
  ASSERT_EQ(std::system(("LC_ALL=C.UTF-8 pspp-convert --labels '" + sav + "' '" + csv + "' >/dev/null 2>&1").c_str()),
            0);
  const std::string script = std::string(std::getenv("NUV_SOURCE_DIR")) + "/tools/roundtrip/tests/read_pspp_csv.py";
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + csv + "' '" + out + "'").c_str()), 0);
  compare(roundtrip::ReadScriptOutput(out), "PSPP");
}

// A .sav file of `cases` cases written by PSPP; empty when PSPP is missing.
std::string PsppSav(const nuvtest::CTempFolder& dir, int cases) {
  const std::string sav = dir.File("big.sav"), sps = dir.File("big.sps");
  std::ofstream(sps) << "INPUT PROGRAM.\nLOOP #i = 1 TO " << cases
                     << ".\nCOMPUTE A = MOD(#i, 5) + 1.\nCOMPUTE B = TRUNC(#i / 7).\nCOMPUTE C = MOD(#i, 3).\n"
                        "COMPUTE D = #i * 2.\nEND CASE.\nEND LOOP.\nEND FILE.\nEND INPUT PROGRAM.\n"
                        "VALUE LABELS A 1 'un' 2 'deux' 3 'trois' 4 'quatre' 5 'cinq' /C 0 'zéro' 1 'un' 2 'deux'.\n"
                        "SAVE OUTFILE='"
                     << sav << "'.\n";
  return std::system(("pspp '" + sps + "' >/dev/null 2>&1").c_str()) == 0 ? sav : std::string();
}

// The progress window on screen, if any.
wxDialog* ShownGauge() {
  for (wxWindow* top : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(top);
    if (!dialog || !dialog->IsShown()) continue;
    for (wxWindow* child : dialog->GetChildren())
      if (dynamic_cast<wxGauge*>(child)) return dialog;
  }
  return nullptr;
}

int BarOf(wxDialog& gauge) {
  for (wxWindow* child : gauge.GetChildren())
    if (auto* bar = dynamic_cast<wxGauge*>(child)) return bar->GetValue();
  return -1;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(WindowTest, SavImportFromTheMenuMovesItsBarAndCancelLeavesTheTarget) {
  if (access("/usr/bin/pspp", X_OK) != 0) GTEST_SKIP() << "pspp is not installed";
  // Enough interviews that the import outlasts the second cancel moment
  // (100,000 were imported before it, here).
  const std::string sav = PsppSav(m_dir, 400000);
  ASSERT_FALSE(sav.empty());
  CMainFrame& frame = Start({});
  // The target exists: a cancelled import leaves it byte for byte.
  const std::string target = m_dir.File("target.qes");
  std::filesystem::copy_file(m_survey, target);
  const std::string before = FileBytes(target);
  for (int cancelAfter : {6, 12}) {
    std::vector<int> seen;
    bool frameEnabled = true;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      wxDialog* gauge = ShownGauge();
      if (!gauge) return;
      frameEnabled = frameEnabled && frame.IsEnabled();
      seen.push_back(BarOf(*gauge));
      if (seen.size() == 4 && cancelAfter == 6) DialogPicture(*gauge, "nuvratools-progress.png");
      // Annuler pointed at, then clicked on the next round of the import's
      // own pump.
      const int step = static_cast<int>(seen.size()) - cancelAfter;
      if (step == 0 || step == 1) {
        wxWindow* button = gauge->FindWindow(wxID_CANCEL);
        for (wxWindow* child : gauge->GetChildren())
          if (child->GetLabel() == "Annuler") button = child;
        ASSERT_NE(button, nullptr);
        const wxRect r = button->GetScreenRect();
        wxUIActionSimulator hand;
        if (step == 0) hand.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        else hand.MouseClick();
      }
    });
    // Often enough that a fast import still meets both cancel moments.
    timer.Start(25);
    nuvtest::Prompter().AnswerFile({sav});
    nuvtest::Prompter().AnswerFile({target});
    nuvtest::Prompter().AnswerMessage(IDOK, "Importation annulée : '" + target + "' est inchangé");
    FromMenu(CMainFrame::kImportSav);
    timer.Stop();
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    nuvtest::Prompter().Reset();
    ASSERT_GE(static_cast<int>(seen.size()), cancelAfter) << "the window was not served while the import ran";
    EXPECT_FALSE(frameEnabled) << "the frame takes commands while the import runs";
    EXPECT_LT(seen.front(), seen.back()) << "the bar did not move";
    EXPECT_EQ(FileBytes(target), before);
    EXPECT_EQ(frame.ActiveChild(), nullptr);
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
      EXPECT_EQ(entry.path().filename().string().rfind(".nuvsav", 0), std::string::npos) << entry.path();
  }
  EXPECT_TRUE(frame.IsEnabled());
  // Left to run, the same import replaces the target and opens it.
  nuvtest::Prompter().AnswerFile({sav});
  nuvtest::Prompter().AnswerFile({target});
  FromMenu(CMainFrame::kImportSav);
  nuvtest::Prompter().Reset();
  ASSERT_NE(frame.ActiveChild(), nullptr);
  CDBStructure db(target);
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  EXPECT_EQ(ids.size(), 400000u);
}

std::vector<std::string> OverlappingControls(wxWindow& dialog);

// The last column a position of the Triple-S XML declares.
int LastDeclaredColumn(const std::string& xml) {
  int last = 0;
  const std::string key = "finish=\"";
  for (std::size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1))
    last = std::max(last, std::atoi(xml.c_str() + at + key.size()));
  return last;
}

// Answers keyed by loop captions: the metadata document numbers every
// category anew, so an item's code does not come back, its caption does.
std::map<std::string, std::string> ByLoopCaptions(const std::map<std::string, std::string>& answers,
                                                  const CQuestionnaire& q) {
  std::map<std::int32_t, std::string> items;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    if (!q.GetQuestion(i).EstBoucle()) continue;
    // A loop over another question's responses takes them as its items.
    ObArray<CModalite> responses;
    q.GetQuestion(i).DonnerModalites(responses, true);
    for (const auto& r : responses) items[r->GetCode()] = r->GetShortCaption(1036);
  }
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : answers) {
    std::string named = key.substr(0, key.find('/'));
    for (std::size_t at = key.find('/'); at != std::string::npos;) {
      const std::size_t next = key.find('/', at + 1);
      const std::string code = key.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      const auto it = items.find(std::atoi(code.c_str()));
      named += "/" + (it == items.end() ? "#" + code : it->second);
      at = next;
    }
    out[named] = value;
  }
  return out;
}

// Exporter > "S&PSS dimensions..." of walked interviews, read back through
// Importer > "SPSS (dimensions)..." by interview and into the inverted store:
// every answer equals what the fieldwork stored, other (specify) texts
// included.
TEST_F(WindowTest, DimensionsFilesFromTheMenuComeBackAsTheWalks) {
  const std::string survey = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(survey.empty());
  Start({survey});
  const auto sample = ReadSurvey(survey);
  std::vector<std::map<std::string, std::string>> walks;
  {
    CDBStructure db(survey);
    std::vector<std::int32_t> stored;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(stored)) << db.GetLastError();
    std::sort(stored.begin(), stored.end());
    for (const std::int32_t id : stored) {
      CMasqueSaisie m(sample.get());
      ASSERT_TRUE(db.ReadMasque(m, id, false)) << id;
      walks.push_back(roundtrip::Answers(m));
    }
  }
  ASSERT_EQ(walks.size(), 12u);
  std::size_t typed = 0;
  for (const auto& answers : walks)
    for (const auto& [key, value] : answers) typed += value.find("autre: ") != std::string::npos;
  ASSERT_GT(typed, 0u) << "the walks typed no other (specify) text";
  std::set<std::string> ranked;
  for (int i = 0; i < sample->GetNbreQuestion(); ++i)
    if (sample->GetQuestion(i).m_ranked) ranked.insert(sample->GetQuestion(i).GetShortcut());
  ASSERT_FALSE(ranked.empty());
  const std::string mdd = m_dir.File("walked.mdd");
  const std::string connection = dimensions::ExportConnectionString(mdd);
  nuvtest::Prompter().AnswerFile({mdd});
  DriveDialog(CDataLinkDlg::IDD, [](nuvtest::CDialogUser& u) { EXPECT_TRUE(u.Click(IDOK)); });
  nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61485, {"0", "12"}));
  FromMenu(CMainFrame::kExportDimensions);
  ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The case data alone beside the metadata, in rollback-journal mode: the
  // plain shell opens them read-only.
  const std::string ddf = m_dir.File("walked.ddf");
  EXPECT_FALSE(std::filesystem::exists(ddf + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(ddf + "-shm"));
  if (std::filesystem::exists("/usr/bin/sqlite3"))
    EXPECT_EQ(std::system(("/usr/bin/sqlite3 -readonly '" + ddf + "' 'SELECT count(*) FROM L0' >/dev/null 2>&1").c_str()), 0);
  // Annuler in the progress window as soon as it shows, clicked with the
  // pointer: no survey is made and the dialog stays for another try.
  {
    const std::string never = m_dir.File("never.qes");
    bool clicked = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      wxDialog* gauge = ShownGauge();
      if (!gauge || clicked) return;
      wxWindow* annuler = nullptr;
      for (wxWindow* child : gauge->GetChildren())
        if (child->GetLabel() == "Annuler") annuler = child;
      if (!annuler || !annuler->IsShownOnScreen()) return;
      timer.Stop();
      const wxRect r = annuler->GetScreenRect();
      wxUIActionSimulator hand;
      hand.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
      if (!nuvtest::PumpUntil([&] { return r.Contains(wxGetMousePosition()); }, 30000)) return;
      hand.MouseClick();
      // This runs in the import's own pump, which waits here until the
      // button takes the click (it greys): twelve interviews would be
      // imported before a click that comes late under load.
      clicked = nuvtest::PumpUntil([&] { return !annuler->IsEnabled(); }, 30000);
    });
    DriveDialog(CImportDimensionsDlg::IDD, [&](nuvtest::CDialogUser& u) {
      nuvtest::Prompter().AnswerFile({never});
      EXPECT_TRUE(u.Click(1003));
      TypeInto(u, 1019, connection);
      TypeInto(u, 1020, "RespondentSerial");
      timer.Start(1);
      nuvtest::Prompter().AnswerMessage(IDOK, "Importation annulée : '" + never + "' est inchangé");
      EXPECT_TRUE(u.Click(IDOK));
      timer.Stop();
      EXPECT_TRUE(clicked);
      EXPECT_TRUE(u.Dialog().IsOpen());
      EXPECT_TRUE(u.Click(IDCANCEL));
    });
    FromMenu(CMainFrame::kImportDimensions);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_FALSE(std::filesystem::exists(never));
    EXPECT_EQ(m_app.GetMainFrame()->Children().size(), 1u);
  }
  for (const int inverted : {0, 1}) {
    SCOPED_TRACE(inverted ? "into the inverted store" : "by interview");
    const std::string back = m_dir.File(inverted ? "dim-inverted.qes" : "dim.qes");
    DriveDialog(CImportDimensionsDlg::IDD, [&](nuvtest::CDialogUser& u) {
      nuvtest::Prompter().AnswerFile({back});
      EXPECT_TRUE(u.Click(1003));
      DriveDialog(CDataLinkDlg::IDD, [&](nuvtest::CDialogUser& link) {
        TypeInto(link, CDataLinkDlg::IDC_CONNECTION, connection);
        EXPECT_TRUE(link.Click(IDOK));
      });
      EXPECT_TRUE(u.Click(1031));
      // The document marks no category as don't-know: its caption names it,
      // and the import groups it into the system no-answer.
      TypeInto(u, 1004, sample->GetDKCaption(1036));
      EXPECT_TRUE(u.Click(1061));
      if (inverted) EXPECT_TRUE(u.Click(1060));
      EXPECT_TRUE(u.Click(IDOK));
    });
    FromMenu(CMainFrame::kImportDimensions);
    ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
    // The column-wise interviews are read as a user reads them: File >
    // "Ouvrir une enquête avec base inversée...".
    if (inverted) {
      nuvtest::Prompter().AnswerFile({back});
      FromMenu(CMainFrame::kOpenInverted);
    }
    ASSERT_NE(m_app.GetMainFrame()->ActiveChild(), nullptr);
    CToolsData& data = *m_app.GetMainFrame()->ActiveChild()->Document().GetData();
    ASSERT_EQ(data.GetSurveyPath(), back);
    auto store = data.CreateStructure();
    ASSERT_TRUE(store && store->Open(true));
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(store->GetInterviewIds(ids));
    ASSERT_EQ(ids.size(), walks.size());
    std::sort(ids.begin(), ids.end());
    std::size_t answers = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(data.GetQuestionnaire());
      ASSERT_TRUE(store->ReadMasque(m, ids[i], false));
      // A categorical value keeps its order: a ranking comes back in rank
      // order, though the document has no word for ranking.
      auto got = ByLoopCaptions(roundtrip::Answers(m, ranked), *data.GetQuestionnaire());
      // The case's serial comes back as a question of its own.
      EXPECT_EQ(got["RespondentSerial"], std::to_string(ids[i]));
      got.erase("RespondentSerial");
      answers += got.size();
      const std::string diff = roundtrip::Diff(got, ByLoopCaptions(walks[i], *sample));
      ASSERT_TRUE(diff.empty()) << back << " interview " << i + 1 << ":\n" << diff;
    }
    EXPECT_GT(answers, walks.size() * 20);
  }
}

TEST_F(WindowTest, TripleSExportFromTheMenuInBothForms) {
  const std::string survey = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(survey.empty());
  CMainFrame& frame = Start({survey});
  // Without a data map: said, then the simplified map's editor opens; its
  // popup's "Générer" and OK lay out and keep the map the export then uses.
  nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(64053));
  bool edited = false;
  DriveDialog(130, [&](nuvtest::CDialogUser& editor) {
    auto& d = static_cast<CDataMapDlg&>(editor.Dialog());
    // A right click on the first row's cell, then "Générer" from its popup.
    wxGrid& grid = *d.Grid();
    const wxRect cell = grid.CellToRect(0, 0);
    const wxPoint at = grid.CalcScrolledPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
    EXPECT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*grid.GetGridWindow(), at, "Générer"));
    edited = true;
    EXPECT_TRUE(editor.Click(IDOK));
  });
  FromMenu(CMainFrame::kExportTripleS);
  ASSERT_TRUE(edited) << "the map editor did not open";
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const auto sample = ReadSurvey(survey);
  CDataMap map(sample.get(), survey, 0);
  ASSERT_TRUE(map.LoadDefinition());
  std::vector<std::string> mapRows;
  for (int i = 0; i < map.GetColumnCount(); ++i) {
    const CDataMapCol& c = map.GetColumn(i);
    mapRows.push_back(c.question->GetShortcut() + "|" + (c.exported ? "1|" + std::to_string(c.start) : "|"));
  }
  // The names each variable of a survey built from the files stands for.
  const auto names = roundtrip::FlatNames(map);
  const auto walks = AsFlatFiles(FreshWalks(survey, *sample), names, *sample);
  ASSERT_EQ(walks.size(), 12u);
  for (int form = 0; form < 2; ++form) {
    const std::string target = m_dir.File(form == 0 ? "classic.sss" : "xml.sss");
    DriveDialog(CExportTripleSDlg::IDD, [&](nuvtest::CDialogUser& u) {
      if (form == 1) DialogPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-triples-export.png");
      EXPECT_TRUE(OverlappingControls(*u.Dialog().GetSafeHwnd()).empty());
      if (form == 0) {
        // "Voir datamap..." opens the map editor on the survey's map, over the dialog.
        std::vector<std::string> shown;
        DriveDialog(130, [&](nuvtest::CDialogUser& editor) {
          auto& d = static_cast<CDataMapDlg&>(editor.Dialog());
          for (int r = 0; r < d.Grid()->GetNumberRows(); ++r)
            shown.push_back(d.CellText(r, 0) + "|" + d.CellText(r, 1) + "|" + d.CellText(r, 2));
          EXPECT_TRUE(editor.Click(IDCANCEL));
        });
        EXPECT_TRUE(u.Click(1054));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_EQ(shown, mapRows);
        EXPECT_TRUE(u.Dialog().GetSafeHwnd()->IsShown());
      }
      nuvtest::Prompter().AnswerFile({target});
      EXPECT_TRUE(u.Click(1053));
      EXPECT_TRUE(u.Click(form == 0 ? 1050 : 1051));
      nuvtest::Prompter().AnswerMessage(IDOK, "'" + target + "'.\n12 interview(s), 0 erreur(s).");
      EXPECT_TRUE(u.Click(IDOK));
    });
    FromMenu(CMainFrame::kExportTripleS);
    ASSERT_TRUE(std::filesystem::exists(target)) << target;
    const auto lines = TextLines(m_dir.File(form == 0 ? "classic.asc" : "xml.asc"));
    ASSERT_EQ(lines.size(), 12u);
    if (form == 1) {
      EXPECT_EQ(std::system(("xmllint --noout '" + target + "'").c_str()), 0);
      // Every record reaches exactly the last column the metadata declares.
      const int width = LastDeclaredColumn(FileBytes(target));
      ASSERT_GT(width, 0);
      for (const std::string& line : lines) EXPECT_EQ(static_cast<int>(line.size()), width);
    }
  }
  // The batch export through the same map writes the same records.
  const std::string batch = std::string("'") + nuvtest::EnvValue("NUV_NUVRATOOLS") + "' '" + survey +
                            "' exporttriples completes incompletes datafile:'" + m_dir.File("batch.sss") +
                            "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(batch.c_str()), 0);
  EXPECT_EQ(TextLines(m_dir.File("batch.asc")), TextLines(m_dir.File("xml.asc")));
  // Each form read back through its Importer item into a new survey, which opens.
  for (int form = 0; form < 2; ++form) {
    const std::string source = m_dir.File(form == 0 ? "classic.sss" : "xml.sss");
    const std::string back = m_dir.File(form == 0 ? "back-classic.qes" : "back-xml.qes");
    DriveDialog(CImportTripleSDlg::IDD, [&](nuvtest::CDialogUser& u) {
      // Nothing chosen: said, and the dialog stays.
      nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61566));
      EXPECT_TRUE(u.Click(IDOK));
      TypeInto(u, 1000, source);
      nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(64057));
      EXPECT_TRUE(u.Click(IDOK));
      nuvtest::Prompter().AnswerFile({back});
      EXPECT_TRUE(u.Click(1003));
      if (form == 1) DialogPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-triples-import.png");
      EXPECT_TRUE(u.Click(IDOK));
    });
    FromMenu(form == 0 ? CMainFrame::kImportTripleS : CMainFrame::kImportTripleSXml);
    ASSERT_NE(frame.ActiveChild(), nullptr);
    EXPECT_EQ(frame.ActiveChild()->Document().GetPath(), back);
    CDBStructure db(back);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids)) << back;
    EXPECT_EQ(ids.size(), 12u) << back;
    ExpectTheWalksFlat(back, walks, names, *sample);
  }
}

// The pairs of controls of a dialog that cover each other (group boxes
// hold controls by design and are left out).
std::vector<std::string> OverlappingControls(wxWindow& dialog) {
  std::vector<wxWindow*> controls;
  std::function<void(wxWindow&)> collect = [&](wxWindow& w) {
    for (wxWindow* child : w.GetChildren()) {
      if (!child->IsShown() || dynamic_cast<wxStaticBox*>(child)) continue;
      if (dynamic_cast<wxPanel*>(child)) {
        collect(*child);
        continue;
      }
      controls.push_back(child);
    }
  };
  collect(dialog);
  std::vector<std::string> found;
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (controls[i]->GetScreenRect().Intersects(controls[j]->GetScreenRect()))
        found.push_back(controls[i]->GetLabel().utf8_string() + "#" + std::to_string(controls[i]->GetId()) + " / " +
                        controls[j]->GetLabel().utf8_string() + "#" + std::to_string(controls[j]->GetId()));
  return found;
}

TEST_F(WindowTest, NoToolsDialogHasOverlappingControls) {
  Start({m_survey});
  struct {
    unsigned command;
    int dialog;
  } dialogs[] = {{CMainFrame::kExportSav, CExportSpssSavDlg::IDD},
                 {CMainFrame::kExportDelimited, 227},
                 {CMainFrame::kImportDelimitedInto, 226},
                 {CMainFrame::kImportTripleS, CImportTripleSDlg::IDD},
                 {CMainFrame::kImportTripleSXml, CImportTripleSDlg::IDD},
                 {CMainFrame::kImportDimensions, CImportDimensionsDlg::IDD},
                 {CMainFrame::kImportDelimited, 222},
                 {CMainFrame::kImportDatabase, 224},
                 {CMainFrame::kImportExcel, 351},
                 {CMainFrame::kCurrentLanguage, CSelectLanguageDlg::IDD},
                 {CMainFrame::kOpenLiveSurvey, 6000},
                 {CMainFrame::kOpenWebInterview, 346},
                 {CMainFrame::kOpenFieldSurvey, 238}};
  for (const auto& d : dialogs) {
    std::vector<std::string> found;
    DriveDialog(d.dialog, [&](nuvtest::CDialogUser& u) {
      found = OverlappingControls(*u.Dialog().GetSafeHwnd());
      EXPECT_TRUE(u.Click(IDCANCEL));
    });
    FromMenu(d.command);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << d.dialog << " was not opened";
    nuvtest::Prompter().Reset();
    std::string all;
    for (const std::string& f : found) all += "\n  " + f;
    EXPECT_TRUE(found.empty()) << d.dialog << ":" << all;
  }
}

TEST_F(WindowTest, OptionsFromTheMenuKeepWhatOkWritesAndCancelWritesNothing) {
  using duvodi::CPropertyItemColor;
  using duvodi::CPropertyItemDouble;
  // The program's settings, in the tests' own profile folder.
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraToolsWindowTest");
  Start({});
  for (const char* section : kRTFStyleSections)
    for (const char* key : {"FontName", "FontSize", "IsExported"}) platform::profile::WriteProfileString(section, key, "");
  platform::profile::WriteProfileString("ScriptGeneration", "Single", "");
  auto item = [](nuvtest::CDialogUser& u, int id) {
    return static_cast<COptionsDlg&>(u.Dialog()).Manager().FindPropertyItem(static_cast<std::int16_t>(id));
  };
  // Absent keys: the styles' own defaults, shown in the grid.
  DriveDialog(COptionsDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& d = static_cast<COptionsDlg&>(u.Dialog());
    ASSERT_NE(d.Grid(), nullptr);
    EXPECT_GT(d.Grid()->GetRowCount(), 60);
    EXPECT_EQ(item(u, 22)->GetValueText(), "Times New Roman");
    EXPECT_EQ(static_cast<CPropertyItemDouble*>(item(u, 23))->GetValue(), 14);
    EXPECT_EQ(item(u, 24)->GetValueText(), "Oui");  // bold
    EXPECT_EQ(item(u, 29)->GetValueText(), "Oui");  // framed
    EXPECT_EQ(static_cast<CPropertyItemColor*>(item(u, 28))->GetColour(), 0x646464u);
    EXPECT_EQ(static_cast<CPropertyItemDouble*>(item(u, 73))->GetValue(), 12);  // entry box
    DialogPicture(*d.GetSafeHwnd(), "nuvratools-options.png");
    // A size and a template changed, then OK.
    static_cast<CPropertyItemDouble*>(item(u, 73))->SetValue(9);
    item(u, 0)->SetValueText("IF Q1 THEN\r\nERROR");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kOptions);
  EXPECT_EQ(CNuvraToolsOptions().m_styles[5].m_font.GetSize(), 9);
  EXPECT_EQ(CNuvraToolsOptions().m_templates[0], "IF Q1 THEN\r\nERROR");
  EXPECT_EQ(CIniFile().GetScriptGeneration("Single"), "IF Q1 THEN\r\nERROR");
  // Reopened: kept; changed and cancelled: nothing written.
  DriveDialog(COptionsDlg::IDD, [&](nuvtest::CDialogUser& u) {
    EXPECT_EQ(static_cast<CPropertyItemDouble*>(item(u, 73))->GetValue(), 9);
    EXPECT_EQ(item(u, 0)->GetValueText(), "IF Q1 THEN\r\nERROR");
    static_cast<CPropertyItemDouble*>(item(u, 73))->SetValue(20);
    item(u, 0)->SetValueText("other");
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  FromMenu(CMainFrame::kOptions);
  EXPECT_EQ(CNuvraToolsOptions().m_styles[5].m_font.GetSize(), 9);
  EXPECT_EQ(CIniFile().GetScriptGeneration("Single"), "IF Q1 THEN\r\nERROR");
}

// The answers of every stored interview by its seed.
std::map<std::int32_t, std::map<std::string, std::string>> StoredBySeed(const std::string& path, CQuestionnaire& q) {
  CDBStructure db(path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed)) << db.GetLastError();
  std::map<std::int32_t, std::map<std::string, std::string>> out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(&q);
    EXPECT_TRUE(db.ReadMasque(m, ids[i], false)) << db.GetLastError();
    auto answers = roundtrip::Answers(m);
    answers["(completed)"] = completed[i] ? "1" : "0";
    out[seeds[i]] = std::move(answers);
  }
  return out;
}

// Exporter > "Interviews XML vers un répertoire...", then into an emptied
// copy Importer données > "Interviews Nuvra XML ...": the same interviews,
// answer by answer, each also equal to a fresh walk of its seed.
TEST_F(WindowTest, InterviewXmlFolderRoundTrip) {
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string walked = m_dir.File("walked.qes"), empty = m_dir.File("empty.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(walked));
  nuvsample::SFieldwork work;
  // Ids above 100,000, as a survey long in the field has them.
  ASSERT_TRUE(nuvsample::RunFieldwork(walked, 40, work, 100001)) << work.error;
  ASSERT_GT(work.otherTexts, 0);
  auto q = ReadSurvey(walked);
  // The emptied copy keeps the survey's other-specify texts.
  std::filesystem::copy_file(walked, empty);
  {
    CDBStructure db(empty);
    ASSERT_TRUE(db.Open(false) && db.DeleteAllInterviews(*q)) << db.GetLastError();
  }
  const auto before = StoredBySeed(walked, *q);
  ASSERT_EQ(static_cast<int>(before.size()), work.interviews);
  for (const auto& [seed, answers] : before) {
    CMasqueSaisie fresh(q.get());
    roundtrip::FreshWalk(fresh, seed);
    auto expected = roundtrip::Answers(fresh);
    expected["(completed)"] = answers.at("(completed)");
    EXPECT_EQ(roundtrip::Diff(answers, expected), "") << "seed " << seed;
  }

  const std::string folder = m_dir.File("xml");
  std::filesystem::create_directory(folder);
  Start({walked});
  nuvtest::Prompter().AnswerFolder(folder);
  nuvtest::Prompter().AnswerMessage(IDOK, "Export terminé. " + std::to_string(work.interviews) + " interviews - 0 erreurs");
  FromMenu(CMainFrame::kExportXmlInterviews);
  // Seeds all differ: the files are named by seed, in UTF-16 with its signature.
  std::ifstream first(folder + "/intvw" + std::to_string(before.begin()->first) + ".xml", std::ios::binary);
  char head[4] = {};
  first.read(head, 4);
  EXPECT_EQ(std::string(head, 4), std::string("\xFF\xFE<\0", 4));
  m_app.GetMainFrame()->CloseActive();

  // Into the emptied copy, and into a survey of the sample that never had
  // interviews: the other-specify texts come with them.
  const std::string fresh = m_dir.File("fresh.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(fresh));
  for (const std::string& target : {empty, fresh}) {
    ASSERT_TRUE(m_app.GetMainFrame()->OpenSurvey(target));
    nuvtest::Prompter().AnswerFolder(folder);
    nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. " + std::to_string(work.interviews) +
                                                " interview(s) - 0 erreur(s)");
    FromMenu(CMainFrame::kImportXmlInterviews);
    m_app.GetMainFrame()->CloseActive();
    auto qBack = ReadSurvey(target);
    const auto after = StoredBySeed(target, *qBack);
    ASSERT_EQ(after.size(), before.size()) << target;
    for (const auto& [seed, answers] : before) {
      ASSERT_TRUE(after.count(seed)) << seed;
      EXPECT_EQ(roundtrip::Diff(after.at(seed), answers), "") << target << ", seed " << seed;
    }
  }
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
}

// Importer données > Interviews d'un répertoire: "Sans doublon..." replaces
// only the stored copies a file completes, "Tous..." adds every file; an
// XML file that does not parse is shown as well as reported.
TEST_F(WindowTest, InterviewDataFilesFromTheMenu) {
  const std::string folder = m_dir.File("dat");
  std::filesystem::create_directory(folder);
  {
    CDBStructure db(m_survey);
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(m_q.get());
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
      // Named as completed: it replaces the two incomplete copies only.
      ASSERT_TRUE(m.Save(folder + "/intvw" + std::to_string(seeds[i]) + ".dat"));
    }
  }
  Start({m_survey});
  nuvtest::Prompter().AnswerFolder(folder);
  nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 2 interview(s) - 0 erreur(s)");
  FromMenu(CMainFrame::kImportDatNewer);
  EXPECT_EQ(Interviews(), kInterviews);
  nuvtest::Prompter().AnswerFolder(folder);
  nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 5 interview(s) - 0 erreur(s)");
  FromMenu(CMainFrame::kImportDatAll);
  EXPECT_EQ(Interviews(), 2 * kInterviews);
  const std::string xml = m_dir.File("bad");
  std::filesystem::create_directory(xml);
  std::ofstream(xml + "/intvw1.xml", std::ios::binary) << "<Interview";
  nuvtest::Prompter().AnswerFolder(xml);
  nuvtest::Prompter().AnswerMessage(IDOK, "Fichier XML invalide");
  nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 0 interview(s) - 1 erreur(s)");
  FromMenu(CMainFrame::kImportXmlInterviews);
  EXPECT_EQ(Interviews(), 2 * kInterviews);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
}

// Fusion > Suppression des doublons avec seed, agent et début d'interview:
// a second copy of every interview goes, the counts are shown.
TEST_F(WindowTest, DuplicatesBySeedFromTheMenu) {
  {
    CDBStructure db(m_survey);
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(db.Open(false) && db.VerifyResponseStructure(*m_q) &&
                db.GetInterviewIds(ids, seeds, agents, completed));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(m_q.get());
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
      std::int32_t id = 0;
      ASSERT_TRUE(db.WriteMasque(*m_q, m, id, seeds[i], agents[i], completed[i] != 0, false)) << db.GetLastError();
    }
  }
  Start({m_survey});
  ASSERT_EQ(Interviews(), 2 * kInterviews);
  const std::string n = std::to_string(kInterviews);
  nuvtest::Prompter().AnswerMessage(IDOK, "Nombre d'interviews avant: " + std::to_string(2 * kInterviews) +
                                              "\nNombre d'interviews consolidés: " + n +
                                              "\nNombre d'interviews après:" + n + "\n");
  FromMenu(CMainFrame::kDeleteDuplicatesBySeed);
  EXPECT_EQ(Interviews(), kInterviews);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
}

// Zuzevi > Supprimer des questions avec un ficher match...: the loop the file
// names goes with its questions, from the file and the tree; a file that
// is no XML is shown and changes nothing.
// Fusion > Questionnaires...: the survey itself is refused; a copy of it
// is appended, every question twice in the tree and the file, with every
// interview kept.
TEST_F(WindowTest, MergeQuestionnairesFromTheMenu) {
  CMainFrame& frame = Start({m_survey});
  CNuvraToolsView& tree = frame.ActiveChild()->View();
  const std::string copy = m_dir.File("second.qes");
  std::filesystem::copy_file(m_survey, copy);
  nuvtest::Prompter().AnswerFile({m_survey});
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de fusionner le questionnaire avec lui même");
  FromMenu(CMainFrame::kMergeQuestionnaires);
  EXPECT_EQ(CountItems(tree, tree.GetRootItem()), m_q->GetNbreQuestion());
  nuvtest::Prompter().AnswerFile({copy});
  FromMenu(CMainFrame::kMergeQuestionnaires);
  EXPECT_EQ(CountItems(tree, tree.GetRootItem()), 2 * m_q->GetNbreQuestion());
  CQuestionnaire saved;
  ASSERT_TRUE(saved.Read(m_survey));
  EXPECT_EQ(saved.GetNbreQuestion(), 2 * m_q->GetNbreQuestion());
  EXPECT_EQ(Interviews(), kInterviews);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
}

TEST_F(WindowTest, DeleteVariablesFromTheMenu) {
  CMainFrame& frame = Start({m_survey});
  CNuvraToolsView& tree = frame.ActiveChild()->View();
  const int loop = m_q->FindQuestionByShortcut("BOUCLEMARQUE");
  ASSERT_GE(loop, 0);
  const int gone = m_q->DonnerNbreSousQuestion(loop) + 1;
  const std::string bad = m_dir.File("bad.xml"), list = m_dir.File("list.xml");
  std::ofstream(bad, std::ios::binary) << "<SuppressedVariables";
  std::ofstream(list, std::ios::binary)
      << "<SuppressedVariables><SuppressedVariable>BOUCLEMARQUE</SuppressedVariable></SuppressedVariables>";
  nuvtest::Prompter().AnswerFile({bad});
  nuvtest::Prompter().AnswerMessage(IDOK, "Fichier XML invalide");
  FromMenu(CMainFrame::kDeleteVariables);
  EXPECT_EQ(CountItems(tree, tree.GetRootItem()), m_q->GetNbreQuestion());
  nuvtest::Prompter().AnswerFile({list});
  FromMenu(CMainFrame::kDeleteVariables);
  EXPECT_EQ(CountItems(tree, tree.GetRootItem()), m_q->GetNbreQuestion() - gone);
  CQuestionnaire saved;
  ASSERT_TRUE(saved.Read(m_survey));
  EXPECT_EQ(saved.GetNbreQuestion(), m_q->GetNbreQuestion() - gone);
  EXPECT_LT(saved.FindQuestionByShortcut("BOUCLEMARQUE"), 0);
  EXPECT_EQ(Interviews(), kInterviews);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
}

// Walked interviews with "caf&#233; " before each open answer and a caption
// holding a reference: the two "Traduire" items give the accented texts,
// every other answer as the fresh walk has it.
TEST_F(WindowTest, CharacterReferencesTranslatedFromTheMenu) {
  const std::string survey = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(survey.empty());
  auto q = ReadSurvey(survey);
  const std::vector<std::map<std::string, std::string>> walks = FreshWalks(survey, *q);
  int planted = 0;
  {
    CDBStructure db(survey);
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(db.Open(false) && db.GetInterviewIds(ids, seeds, agents, completed));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(q.get());
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
      for (int k = 0; k < m.GetNbreReponse(); ++k) {
        CReponse& r = *m.GetAdrReponse(k);
        if (r.IsIteration() || r.GetQuestionIndex() < 0 || !r.EstTypeReponseLisible() || r.GetReponse().empty() ||
            !q->GetAdrQuestion(r.GetQuestionIndex())->EstOuverte())
          continue;
        r.SetReponse("caf&#233; " + r.GetReponse());
        ++planted;
      }
      std::int32_t id = ids[i];
      ASSERT_TRUE(db.WriteMasque(*q, m, id, seeds[i], agents[i], completed[i] != 0, true)) << db.GetLastError();
    }
    q->GetAdrQuestion(0)->SetLocalisedLongCaption(1036, "Le th&#233; ou le caf&#233;");
    ASSERT_TRUE(db.DoSaveQuestionnaire(*q)) << db.GetLastError();
  }
  ASSERT_GT(planted, 5);
  CMainFrame& frame = Start({survey});
  nuvtest::Prompter().AnswerMessage(IDOK, "Terminé");
  FromMenu(CMainFrame::kTranslateQuestionnaire);
  nuvtest::Prompter().AnswerMessage(IDOK, "Terminé");
  FromMenu(CMainFrame::kTranslateInterviews);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  EXPECT_EQ(frame.ActiveChild()->Document().GetQuestionnaire()->GetAdrQuestion(0)->GetLocalisedLongCaption(1036),
            "Le th\xC3\xA9 ou le caf\xC3\xA9");
  auto saved = ReadSurvey(survey);
  EXPECT_EQ(saved->GetAdrQuestion(0)->GetLocalisedLongCaption(1036), "Le th\xC3\xA9 ou le caf\xC3\xA9");
  CDBStructure db(survey);
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  std::sort(ids.begin(), ids.end());
  ASSERT_EQ(ids.size(), walks.size());
  int accented = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(saved.get());
    ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
    std::map<std::string, std::string> got = roundtrip::Answers(m);
    for (auto& [name, value] : got)
      if (value.rfind("caf\xC3\xA9 ", 0) == 0 && walks[i].count(name) && value == "caf\xC3\xA9 " + walks[i].at(name)) {
        value = walks[i].at(name);
        ++accented;
      }
    EXPECT_EQ(roundtrip::Diff(got, walks[i]), "") << "interview " << ids[i];
  }
  EXPECT_EQ(accented, planted);
}

// "Réparer les fichiers inversés" on the column-wise copy of walked
// interviews whose loop level ids were shifted: it says how many loops it
// repaired, then that it finds nothing more; the ids are back.
TEST_F(WindowTest, InvertedRepairFromTheMenu) {
  const std::string walked = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(walked.empty());
  const std::string inv = m_dir.File("inv.qes");
  auto q = ReadSurvey(walked);
  {
    CDBStructure copy(inv);
    ASSERT_TRUE(copy.CreateDatabase(q->GetFileVersion()) && copy.DoSaveQuestionnaire(*q));
    CDBStructure db(walked);
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed));
    nuvratools::CDBStructureInverted store(inv, 2);
    ASSERT_TRUE(store.Open(false));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(q.get());
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
      m.SetInterviewId(0);
      std::int32_t id = 0;
      ASSERT_TRUE(store.WriteMasque(*q, m, id, seeds[i], agents[i], completed[i] != 0, false));
    }
    ASSERT_TRUE(store.FlushPendingInterviews()) << store.GetLastError();
  }
  std::map<std::int32_t, nuvratools::CVectorLevelID> original;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    const CQuestion& loop = q->GetQuestion(i);
    CListe outer;
    q->IsQuestionInLoop(i, outer);
    if (!loop.EstBoucle() || loop.GetTypeQuestion() == nuv::kLoopCounter || !outer.empty()) continue;
    nuvratools::CInvertedDB db(inv, 2);
    nuvratools::CVectorLevelID v(2);
    if (!db.ReadLevelIdVector(loop.GetCodeQuestion(), 2, v) || v.GetRows() == 0) continue;
    original.emplace(loop.GetCodeQuestion(), v);
    for (std::int32_t r = 0; r < v.GetRows(); ++r)
      if (v.GetAt(r, 0) % 3 == 1) v.SetAt(r, 1, v.GetAt(r, 1) + 5000);
    ASSERT_TRUE(db.WriteLevelIdVector(loop.GetCodeQuestion(), 2, v));
  }
  ASSERT_FALSE(original.empty());
  CMainFrame& frame = Start({});
  nuvtest::Prompter().AnswerFile({inv});
  FromMenu(CMainFrame::kOpenInverted);
  ASSERT_NE(frame.ActiveChild(), nullptr);
  nuvtest::Prompter().AnswerMessage(IDOK, std::to_string(original.size()) + " fichiers ont été réparés");
  FromMenu(CMainFrame::kFixInverted);
  nuvtest::Prompter().AnswerMessage(IDOK, "Aucune erreur n\u2019a été trouvée !");
  FromMenu(CMainFrame::kFixInverted);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  for (const auto& [id, v] : original) {
    nuvratools::CInvertedDB db(inv, 2);
    nuvratools::CVectorLevelID back(2);
    ASSERT_TRUE(db.ReadLevelIdVector(id, 2, back));
    ASSERT_EQ(back.GetRows(), v.GetRows());
    for (std::int32_t r = 0; r < v.GetRows(); ++r) EXPECT_EQ(back.GetAt(r, 1), v.GetAt(r, 1)) << id << " row " << r;
  }
}

// "Lancer les edits > Sur tous les interviews" on walked interviews with an
// edit setting a numeric question: EditReport.txt's summary equals the
// counts of a fresh edit pass of the engine over each interview.
TEST_F(WindowTest, EditsOverEveryInterviewFromTheMenu) {
  const std::string walked = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(walked.empty());
  CMainFrame& frame = Start({walked});
  CQuestionnaire& q = *frame.ActiveChild()->Document().GetQuestionnaire();
  int from = -1, to = -1;
  for (int i = 0; i < q.GetNbreQuestion() && to < 0; ++i) {
    CListe loops;
    const CQuestion& question = q.GetQuestion(i);
    // The edit starts at the question it sets: it runs wherever that is reached.
    if (question.EstNumeriqueLibre() && !q.IsQuestionInLoop(i, loops)) from = to = question.GetCodeQuestion();
  }
  ASSERT_GE(to, 0);
  auto edit = std::make_unique<CFiltre>();
  edit->SetCodeQuestionDepart(from);
  edit->SetTypeFiltre(CFiltre::kSpecifierValeur);
  edit->SetCodeQuestionArrivee(to);
  edit->SetValueIfTrue("50");  // within the question's range
  edit->m_edits = true;
  edit->m_apres = false;
  q.AddFiltre(std::move(edit));
  q.PreparerSaisie();
  // The oracle, on the interviews before the run.
  int changed = 0, read = 0;
  {
    CQuestionnaire oracle(q);
    oracle.PreparerSaisie();
    CDBStructure db(walked);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
    for (const std::int32_t id : ids) {
      CMasqueSaisie m(&oracle);
      ASSERT_TRUE(db.ReadMasque(m, id, false));
      const CMasqueSaisie was(m);
      const int n = m.GetNbreReponse();
      m.IntegrerFiltre(-1, true, 3, false);
      for (int i = 0; i < n; ++i) m.IntegrerFiltre(i, true, 3, false);
      bool differs = false;
      for (int i = 0; i < n; ++i) differs = differs || m.GetReponse(i) != was.GetReponse(i);
      changed += m.IsModified() && differs ? 1 : 0;
      ++read;
    }
  }
  ASSERT_GT(changed, 0);
  const std::string summary = "Edits terminés\nInterview(s) lu(s) " + std::to_string(read) +
                              "\nInterview(s) modifié(s) " + std::to_string(changed) + "\nErreur(s) 0";
  nuvtest::Prompter().AnswerMessage(IDOK, summary);
  FromMenu(CMainFrame::kRunEditsAll);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  std::ifstream in(m_dir.File("EditReport.txt"), std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), {});
  std::string expected = summary;
  for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) expected.replace(at, 1, "\r\n");
  EXPECT_EQ(report, expected);
}

// Multiples reduced and the tree rearranged from both kinds of match
// file, through the menu, the file dialog and the boxes.
TEST_F(WindowTest, RestructuringFromTheMenu) {
  CMainFrame& frame = Start({m_survey});
  CQuestionnaire& q = *frame.ActiveChild()->Document().GetQuestionnaire();
  // The interviews hold no answer: every multiple keeps one field.
  int fields = 0;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    if (question.EstQuestion() && question.GetTypeQuestion() == nuv::kTypeClosed &&
        question.m_multiple && question.m_responseTable > 0)
      fields += question.GetNbMaxReponse() - 1;
  }
  ASSERT_GT(fields, 0);
  nuvtest::Prompter().AnswerMessage(
      IDOK, "Réduction réussie... " + std::to_string(fields) + " champs ont été supprimés!");
  FromMenu(CMainFrame::kReduceMultiples);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  {
    CQuestionnaire stored;
    ASSERT_TRUE(stored.Read(m_survey));
    for (int i = 0; i < stored.GetNbreQuestion(); ++i)
      if (stored.GetQuestion(i).EstQuestion() && stored.GetQuestion(i).m_multiple &&
          stored.GetQuestion(i).m_responseTable > 0)
        EXPECT_EQ(stored.GetQuestion(i).GetNbMaxReponse(), 1)
            << stored.GetQuestion(i).GetShortcut();
  }
  EXPECT_EQ(Interviews(), kInterviews);

  // IMG1 under IMG2; then a line naming no question, answered No.
  const auto levelOf = [&](const std::string& shortcut) {
    CQuestionnaire stored;
    EXPECT_TRUE(stored.Read(m_survey));
    const int at = stored.FindQuestionByShortcut(shortcut);
    return std::make_pair(at, at < 0 ? -1 : static_cast<int>(stored.GetQuestion(at).GetLevel()));
  };
  const auto [img2, level2] = levelOf("IMG2");
  ASSERT_TRUE(platform::files::WriteFileAtomic(m_dir.File("pairs.txt"), "IMG2\tIMG1\r\n"));
  nuvtest::Prompter().AnswerFile({m_dir.File("pairs.txt")});
  FromMenu(CMainFrame::kReorderFromMatch);
  EXPECT_EQ(levelOf("IMG1"), std::make_pair(img2, level2 + 1));
  EXPECT_EQ(q.GetQuestion(q.FindQuestionByShortcut("IMG1")).GetLevel(), level2 + 1);
  ASSERT_TRUE(platform::files::WriteFileAtomic(m_dir.File("bad.txt"), "NOPE\tIMG3\nIMG2\tIMG3\n"));
  nuvtest::Prompter().AnswerFile({m_dir.File("bad.txt")});
  nuvtest::Prompter().AnswerMessage(IDNO, "Raccourci inconnu 'NOPE'. Voulez-vous continuer?");
  const auto img3 = levelOf("IMG3");
  FromMenu(CMainFrame::kReorderFromMatch);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  EXPECT_EQ(levelOf("IMG3"), img3);

  // The questionnaire's own XML with a chapter more at its end.
  CQuestionnaire match(q);
  auto chapter = std::make_unique<CQuestion>(nuv::kElementChapter, 0, "FINAL");
  chapter->SetLevel(1);
  chapter->SetCodeQuestion(9999);
  match.AddQuestion(std::move(chapter));
  match.PreparerSaisie();
  ASSERT_TRUE(match.SaveXMLFile(m_dir.File("match.xml")));
  const int count = q.GetNbreQuestion();
  nuvtest::Prompter().AnswerFile({m_dir.File("match.xml")});
  FromMenu(CMainFrame::kRebuildFromMatch);
  EXPECT_EQ(levelOf("FINAL").first, count);
  EXPECT_EQ(q.GetNbreQuestion(), count + 1);
  EXPECT_TRUE(q.GetQuestion(count).EstChapitre());
  // A file that is no questionnaire is said so.
  ASSERT_TRUE(platform::files::WriteFileAtomic(m_dir.File("no.xml"), "<Other/>"));
  nuvtest::Prompter().AnswerFile({m_dir.File("no.xml")});
  nuvtest::Prompter().AnswerMessage(IDOK, "Fichier XML invalide");
  FromMenu(CMainFrame::kRebuildFromMatch);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  EXPECT_EQ(q.GetNbreQuestion(), count + 1);
}

// Zuzevi > "Exporter les temps d'interviews par question..." on walked
// interviews given seeded durations: the file, read by Python's csv module
// where it is installed (else by the suite's splitter), holds each
// question's stored durations per interview, and is then opened.
TEST_F(WindowTest, TimingExportFromTheMenuHoldsTheStoredDurations) {
  const std::string walked = WalkedSurvey(m_dir, 30);
  ASSERT_FALSE(walked.empty());
  auto q = ReadSurvey(walked);
  std::vector<std::vector<long>> expected;  // per interview: seed, total, per question
  {
    CDBStructure db(walked);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(false) && db.GetInterviewIds(ids));
    std::mt19937 rng(858);
    for (const std::int32_t id : ids) {
      CMasqueSaisie m(q.get());
      ASSERT_TRUE(db.ReadMasque(m, id, false));
      std::vector<long> row(static_cast<std::size_t>(q->GetNbreQuestion()) + 2);
      row[0] = m.GetSeed();
      for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
        CReponse& r = *m.GetAdrReponse(slot);
        if (r.GetQuestionIndex() < 0 || !r.EstTypeReponseLisible()) continue;
        const std::int32_t d = static_cast<std::int32_t>(rng() % 60) - 10;
        r.SetDuration(d);
      }
      std::int32_t w = id;
      ASSERT_TRUE(db.WriteMasque(*q, m, w, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true)) << db.GetLastError();
      CMasqueSaisie back(q.get());
      ASSERT_TRUE(db.ReadMasque(back, id, false));
      for (int slot = 0; slot < back.GetNbreReponse(); ++slot) {
        const CReponse& r = back.GetReponse(slot);
        if (r.GetQuestionIndex() < 0 || r.GetDuration() <= 0) continue;
        row[static_cast<std::size_t>(r.GetQuestionIndex()) + 2] += r.GetDuration();
        row[1] += r.GetDuration();
      }
      expected.push_back(row);
    }
  }
  Start({walked});
  std::string opened;
  const auto previous = platform::files::SetAssociatedProgramOpener([&](const std::string& path, std::string*) {
    opened = path;
    return true;
  });
  const std::string out = m_dir.File("timing.txt");
  nuvtest::Prompter().AnswerFile({out});
  FromMenu(CMainFrame::kExportTiming);
  platform::files::SetAssociatedProgramOpener(previous);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  EXPECT_EQ(opened, out);
  std::vector<std::vector<std::string>> rows;
  if (access("/usr/bin/python3", X_OK) == 0) {
    const std::string listing = m_dir.File("timing-rows.txt");
    const std::string command =
        "python3 -c \"import csv,sys\nw=open(sys.argv[2],'w',encoding='utf-8')\n"
        "for r in csv.reader(open(sys.argv[1],newline='',encoding='cp1252'),delimiter='\\t'):\n"
        " w.write(chr(31).join(r)+chr(10))\" '" + out + "' '" + listing + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(listing);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      SplitDelimitedFields(line, "\x1f", fields);
      rows.push_back(fields);
    }
  } else {
    std::ifstream in(out, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> fields;
      SplitDelimitedFields(line, "\t", fields);
      rows.push_back(fields);
    }
  }
  ASSERT_EQ(rows.size(), expected.size() + 1);
  ASSERT_EQ(rows[0].size(), static_cast<std::size_t>(q->GetNbreQuestion()) + 2);
  EXPECT_EQ(rows[0][0], "Seed");
  EXPECT_EQ(rows[0][2], q->GetQuestion(0).GetShortcut() + ".tim");
  long nonZero = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(rows[i + 1].size(), expected[i].size()) << i;
    for (std::size_t k = 0; k < expected[i].size(); ++k) {
      EXPECT_EQ(rows[i + 1][k], std::to_string(expected[i][k])) << i << " " << k;
      nonZero += k >= 2 && expected[i][k] > 0 ? 1 : 0;
    }
  }
  EXPECT_GT(nonZero, 100);
}

// Exporter > "Interviews vers un répertoire...": every walked interview as
// a data file named by its seed ("c" when completed), each read back equal
// to the interview in the survey.
TEST_F(WindowTest, InterviewFilesFromTheMenuReadBackAsTheirInterviews) {
  const std::string walked = WalkedSurvey(m_dir, 25);
  ASSERT_FALSE(walked.empty());
  auto q = ReadSurvey(walked);
  const std::string folder = m_dir.File("files");
  ASSERT_TRUE(platform::files::CreateFolders(folder));
  std::vector<CMasqueSaisie> stored;
  std::vector<std::uint8_t> completed;
  {
    CDBStructure db(walked);
    std::vector<std::int32_t> ids, seeds, agents;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed));
    for (const std::int32_t id : ids) {
      stored.emplace_back(q.get());
      ASSERT_TRUE(db.ReadMasque(stored.back(), id, true));
    }
  }
  Start({walked});
  nuvtest::Prompter().AnswerFolder(folder);
  nuvtest::Prompter().AnswerMessage(IDOK, "Export terminé. " + std::to_string(stored.size()) + " interviews - 0 erreurs");
  FromMenu(CMainFrame::kExportInterviewFiles);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const std::string name = CMasqueSaisie::DataFileName(stored[i].GetSeed(), completed[i] != 0);
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(folder + "/" + name, bytes)) << name;
    CMasqueSaisie back(q.get());
    ASSERT_TRUE(back.ReadFromFile(bytes, name)) << name;
    ASSERT_EQ(back.GetNbreReponse(), stored[i].GetNbreReponse());
    for (int slot = 0; slot < back.GetNbreReponse(); ++slot)
      EXPECT_EQ(back.GetReponse(slot), stored[i].GetReponse(slot)) << name << " slot " << slot;
    EXPECT_EQ(back.GetSeed(), stored[i].GetSeed());
    EXPECT_EQ(back.IsCompleted(), stored[i].IsCompleted());
  }
}

// Zuzevi > "Exporter des fichiers multimédias...": media answers put into an
// open question of walked interviews are written as files, each decoded
// equal byte for byte; OK without a question says so and stays.
TEST_F(WindowTest, MultimediaExportFromTheMenuWritesTheAnswersFiles) {
  const std::string walked = WalkedSurvey(m_dir, 20);
  ASSERT_FALSE(walked.empty());
  auto q = ReadSurvey(walked);
  int open = -1;
  for (int i = 0; i < q->GetNbreQuestion() && open < 0; ++i) {
    CListe loops;
    if (q->GetQuestion(i).EstOuverte() && !q->IsQuestionInLoop(i, loops)) open = i;
  }
  ASSERT_GE(open, 0);
  const std::string shortcut = q->GetQuestion(open).GetShortcut();
  std::map<std::string, std::string> expected;  // file name -> bytes
  {
    CDBStructure db(walked);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(false) && db.GetInterviewIds(ids));
    std::mt19937 rng(122);
    for (const std::int32_t id : ids) {
      CMasqueSaisie m(q.get());
      ASSERT_TRUE(db.ReadMasque(m, id, false));
      const int slot = m.TrouverCodeQuestion(q->GetQuestion(open).GetCodeQuestion(), 2, -1);
      ASSERT_GE(slot, 0);
      std::string bytes(1 + rng() % 5000, '\0');
      for (char& c : bytes) c = static_cast<char>(rng());
      CReponse& r = *m.GetAdrReponse(slot);
      r.SetReponse((id % 2 ? "jpg:" : "mp4:") + CStaticTools::EncodeFromBinary(bytes));
      r.SetState(CReponse::kStored);
      std::int32_t w = id;
      ASSERT_TRUE(db.WriteMasque(*q, m, w, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true));
      expected[shortcut + std::to_string(id) + (id % 2 ? ".jpg" : ".mp4")] = bytes;
    }
  }
  const std::string folder = m_dir.File("media");
  ASSERT_TRUE(platform::files::CreateFolders(folder));
  Start({walked});
  DriveDialog(CExportMultimediaDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& dlg = static_cast<CExportMultimediaDlg&>(u.Dialog());
    ASSERT_NE(dlg.Tree(), nullptr);
    EXPECT_EQ(dlg.Tree()->GetCount(), 0u);
    EXPECT_EQ(dlg.Item<wxTextCtrl>(1015)->GetValue().utf8_string(), "??shortcut????id??");
    EXPECT_EQ(dlg.Item<wxTextCtrl>(1083)->GetValue().utf8_string() + "/", platform::files::FolderOf(walked));
    nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez sélectionner au moins une question!");
    EXPECT_TRUE(u.Click(IDOK));
    // "..." opens the question picker twice: the second choice alone stays.
    for (const std::vector<int>& pick : {std::vector<int>{0, open}, std::vector<int>{open}}) {
      DriveDialog(CSelQuestionsDlg::IDD, [&](nuvtest::CDialogUser& p) {
        auto& picker = static_cast<CSelQuestionsDlg&>(p.Dialog());
        EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_REMOVE_ALL));
        wxTreeCtrl& tree = *picker.QuestionTree();
        for (const int index : pick) {
          const wxTreeItemId item = TreeItemOf(tree, q->GetQuestion(index).GetShortcut());
          ASSERT_TRUE(item.IsOk()) << index;
          picker.QuestionTree()->SelectItemAlone(item);
          EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_ADD));
        }
        EXPECT_EQ(picker.ChosenShown(), pick);
        EXPECT_TRUE(p.Click(IDOK));
      });
      EXPECT_TRUE(u.Click(1082));
      EXPECT_EQ(dlg.m_chosen, pick);
      EXPECT_EQ(dlg.Tree()->GetCount(), pick.size());
    }
    EXPECT_TRUE(TreeItemOf(*dlg.Tree(), shortcut).IsOk());
    EXPECT_FALSE(TreeItemOf(*dlg.Tree(), q->GetQuestion(0).GetShortcut()).IsOk());
    dlg.Tree()->Refresh();
    dlg.Tree()->Update();
    DialogPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-multimedia-export.png");
    TypeInto(u, 1083, folder);
    nuvtest::Prompter().AnswerMessage(IDOK, std::to_string(expected.size()) + " fichier(s) ont été crées !");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kExportMultimedia);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    ++files;
    const auto hit = expected.find(e.path().filename().string());
    ASSERT_NE(hit, expected.end()) << e.path();
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(e.path().string(), bytes));
    EXPECT_EQ(bytes, hit->second) << e.path();
  }
  EXPECT_EQ(files, expected.size());
}

namespace {

// The walked interviews of a survey file, in id order, read on `q`.
std::vector<CMasqueSaisie> StoredInterviews(const std::string& path, CQuestionnaire& q) {
  CDBStructure db(path);
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(ids)) << db.GetLastError();
  std::sort(ids.begin(), ids.end());
  std::vector<CMasqueSaisie> out;
  for (const std::int32_t id : ids) {
    out.emplace_back(&q);
    EXPECT_TRUE(db.ReadMasque(out.back(), id, false)) << id;
  }
  return out;
}

}  // namespace

// Fusion > "Fusionner N interviews en un seul...": 7 walked interviews by
// 3 give two interviews of a new survey, copy k of each question outside
// loops holding the answer of the group's k-th interview (codes through the
// response positions); 1 is refused by the prompt, which stays open.
TEST_F(WindowTest, MergeOfNConsecutiveInterviewsFromTheMenu) {
  const std::string walked = WalkedSurvey(m_dir, 7);
  ASSERT_FALSE(walked.empty());
  auto q = ReadSurvey(walked);
  const std::vector<CMasqueSaisie> src = StoredInterviews(walked, *q);
  ASSERT_EQ(src.size(), 7u);
  Start({walked});
  const std::string merged = m_dir.File("merged.qes");
  DriveDialog(CEnterNumberDlg::IDD, [&](nuvtest::CDialogUser& u) {
    EXPECT_EQ(u.Dialog().GetWindowText(), "Fusionner N interviews");
    EXPECT_EQ(u.Dialog().GetDlgItemText(CEnterNumberDlg::IDC_VALUE), "2");
    nuvtest::Prompter().AnswerMessage(IDOK);
    TypeInto(u, CEnterNumberDlg::IDC_VALUE, "1");
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_TRUE(u.Dialog().IsOpen());
    TypeInto(u, CEnterNumberDlg::IDC_VALUE, "3");
    nuvtest::Prompter().AnswerFile({merged});
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kMergeConsecutive);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  auto out = ReadSurvey(merged);
  std::vector<int> eligible;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    CListe loops;
    if (q->GetQuestion(i).EstQuestion() && !q->IsQuestionInLoop(i, loops)) eligible.push_back(i);
  }
  ASSERT_FALSE(eligible.empty());
  ASSERT_EQ(out->GetNbreQuestion(), static_cast<int>(eligible.size()) * 3);
  const std::vector<CMasqueSaisie> got = StoredInterviews(merged, *out);
  ASSERT_EQ(got.size(), 2u);
  int answered = 0;
  for (std::size_t g = 0; g < got.size(); ++g) {
    EXPECT_EQ(got[g].GetSeed(), static_cast<std::int32_t>(g) + 1);
    for (std::size_t e = 0; e < eligible.size(); ++e)
      for (int k = 0; k < 3; ++k) {
        const CQuestion& from = q->GetQuestion(eligible[e]);
        const CQuestion& to = out->GetQuestion(static_cast<int>(e) * 3 + k);
        const CMasqueSaisie& was = src[g * 3 + static_cast<std::size_t>(k)];
        const int at = was.TrouverCodeQuestion(from.GetCodeQuestion(), 2, -1);
        const int lands = got[g].TrouverCodeQuestion(to.GetCodeQuestion(), 2, -1);
        ASSERT_GE(lands, 0) << to.GetShortcut();
        if (at < 0 || !was.GetReponse(at).EstTypeReponseLisible()) continue;
        const CReponse& a = was.GetReponse(at);
        const CReponse& b = got[g].GetReponse(lands);
        std::vector<std::int32_t> fromCodes, toCodes, want;
        from.DonnerCodeModalites(fromCodes, true);
        to.DonnerCodeModalites(toCodes, true);
        for (const std::int32_t c : a.GetCodes()) {
          const auto p = std::find(fromCodes.begin(), fromCodes.end(), c);
          if (c == -1) want.push_back(-1);
          else if (p != fromCodes.end()) want.push_back(toCodes[static_cast<std::size_t>(p - fromCodes.begin())]);
        }
        const std::string where = to.GetShortcut() + " group " + std::to_string(g);
        EXPECT_EQ(b.GetCodes(), want) << where;
        if (!from.EstAModalite()) EXPECT_EQ(b.GetReponse(), a.GetReponse()) << where;
        ++answered;
      }
  }
  EXPECT_GT(answered, 10);
}

// Fusion > "Consolider avec identifiant..." and "Suppression des doublons
// avec identifiant...": the id question chosen in the picker, walked
// interviews sharing their ids two by two: each key keeps one interview,
// and the summary says so.
TEST_F(WindowTest, DuplicatesByIdFromThePicker) {
  const std::string walked = WalkedSurvey(m_dir, 8);
  ASSERT_FALSE(walked.empty());
  auto q = ReadSurvey(walked);
  int key = -1;
  for (int i = 0; i < q->GetNbreQuestion() && key < 0; ++i) {
    const CQuestion& c = q->GetQuestion(i);
    CListe loops;
    if (c.EstQuestion() && (c.EstOuverte() || c.EstNumeriqueLibre()) && !q->IsQuestionInLoop(i, loops)) key = i;
  }
  ASSERT_GE(key, 0);
  const std::string keyName = q->GetQuestion(key).GetShortcut();
  const std::int32_t keyCode = q->GetQuestion(key).GetCodeQuestion();
  {
    CDBStructure db(walked);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(false) && db.GetInterviewIds(ids));
    std::sort(ids.begin(), ids.end());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(q.get());
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
      const int slot = m.TrouverCodeQuestion(keyCode, 2, -1);
      ASSERT_GE(slot, 0);
      m.GetAdrReponse(slot)->SetReponse(std::to_string(700001 + i / 2));
      m.GetAdrReponse(slot)->SetState(CReponse::kStored);
      std::int32_t w = ids[i];
      ASSERT_TRUE(db.WriteMasque(*q, m, w, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true)) << db.GetLastError();
    }
  }
  const std::string copy = m_dir.File("copy.qes");
  std::filesystem::copy_file(walked, copy);
  const auto run = [&](const std::string& survey, unsigned command) {
    DriveDialog(CSelQuestionDlg::IDD, [&](nuvtest::CDialogUser& u) {
      auto* tree = u.Dialog().Item<wxTreeCtrl>(CSelQuestionDlg::IDC_TREE);
      ASSERT_NE(tree, nullptr);
      const wxTreeItemId item = TreeItemOf(*tree, keyName);
      ASSERT_TRUE(item.IsOk()) << keyName;
      tree->SelectItem(item);
      nuvtest::Prompter().AnswerMessage(IDOK, "Nombre d'interviews après:4");
      EXPECT_TRUE(u.Click(IDOK));
    });
    FromMenu(command);
    EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
    const std::vector<CMasqueSaisie> after = StoredInterviews(survey, *q);
    std::set<std::string> keys;
    for (const CMasqueSaisie& m : after) keys.insert(m.GetReponse(m.TrouverCodeQuestion(keyCode, 2, -1)).GetReponse());
    EXPECT_EQ(after.size(), 4u);
    EXPECT_EQ(keys.size(), 4u);
  };
  Start({walked});
  run(walked, CMainFrame::kConsolidateWithId);
  nuvtest::Prompter().AnswerFile({copy});
  FromMenu(CMainFrame::kFileOpen);
  run(copy, CMainFrame::kDeleteDuplicatesById);
}

// Fusion > "Ré-écriture des données..." > "D'un fichier QES Nuvra": a copy
// of the walked survey whose id answers run backwards rewrites each walked
// interview with the answers of its mirror (checked on the questions
// outside loops); the source interview without
// an id pairs with nothing, so its target keeps its answers. The open
// survey itself is refused.
TEST_F(WindowTest, OverwriteFromASecondSurveyFromTheMenu) {
  const std::string walked = WalkedSurvey(m_dir, 8);
  ASSERT_FALSE(walked.empty());
  auto q = ReadSurvey(walked);
  int key = -1;
  for (int i = 0; i < q->GetNbreQuestion() && key < 0; ++i) {
    const CQuestion& c = q->GetQuestion(i);
    CListe loops;
    if (c.EstQuestion() && (c.EstOuverte() || c.EstNumeriqueLibre()) && !q->IsQuestionInLoop(i, loops)) key = i;
  }
  ASSERT_GE(key, 0);
  const std::string keyName = q->GetQuestion(key).GetShortcut();
  const std::int32_t keyCode = q->GetQuestion(key).GetCodeQuestion();
  const std::string second = m_dir.File("second.qes");
  std::filesystem::copy_file(walked, second);
  // The id answers: 900001... in the target, backwards in the source, the
  // source's last interview without one.
  const auto setIds = [&](const std::string& path, bool backwards) {
    CDBStructure db(path);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(false) && db.GetInterviewIds(ids));
    std::sort(ids.begin(), ids.end());
    const int n = static_cast<int>(ids.size());
    for (int i = 0; i < n; ++i) {
      CMasqueSaisie m(q.get());
      ASSERT_TRUE(db.ReadMasque(m, ids[static_cast<std::size_t>(i)], false));
      const int slot = m.TrouverCodeQuestion(keyCode, 2, -1);
      ASSERT_GE(slot, 0);
      CReponse& r = *m.GetAdrReponse(slot);
      const bool none = backwards && i == n - 1;
      r.SetReponse(none ? "" : std::to_string(900001 + (backwards ? n - 1 - i : i)));
      r.SetState(none ? CReponse::kNotReached : CReponse::kStored);
      std::int32_t w = ids[static_cast<std::size_t>(i)];
      ASSERT_TRUE(db.WriteMasque(*q, m, w, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true)) << db.GetLastError();
    }
  };
  setIds(walked, false);
  setIds(second, true);
  const std::vector<CMasqueSaisie> before = StoredInterviews(walked, *q);
  ASSERT_EQ(before.size(), 8u);
  Start({walked});
  nuvtest::Prompter().AnswerFile({walked});
  nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61446));
  FromMenu(CMainFrame::kOverwriteFromSurvey);
  nuvtest::Prompter().AnswerFile({second});
  DriveDialog(CSelQuestionDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto* tree = u.Dialog().Item<wxTreeCtrl>(CSelQuestionDlg::IDC_TREE);
    ASSERT_NE(tree, nullptr);
    const wxTreeItemId item = TreeItemOf(*tree, keyName);
    ASSERT_TRUE(item.IsOk()) << keyName;
    tree->SelectItem(item);
    nuvtest::Prompter().AnswerMessage(IDOK, "Importation terminée. 7 interview(s) - 0 erreur(s)");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kOverwriteFromSurvey);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  const std::vector<CMasqueSaisie> after = StoredInterviews(walked, *q);
  ASSERT_EQ(after.size(), before.size());
  const std::size_t n = before.size();
  int differing = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const CMasqueSaisie& want = i == 0 ? before[0] : before[n - 1 - i];
    for (int question = 0; question < q->GetNbreQuestion(); ++question) {
      CListe loops;
      if (!q->GetQuestion(question).EstQuestion() || q->IsQuestionInLoop(question, loops)) continue;
      const std::int32_t code = q->GetQuestion(question).GetCodeQuestion();
      const int slot = want.TrouverCodeQuestion(code, 2, -1);
      ASSERT_GE(slot, 0);
      const CReponse& a = after[i].GetReponse(after[i].TrouverCodeQuestion(code, 2, -1));
      const CReponse& w = want.GetReponse(slot);
      const CReponse& was = before[i].GetReponse(before[i].TrouverCodeQuestion(code, 2, -1));
      if (question == key) {
        EXPECT_EQ(a.GetReponse(), was.GetReponse()) << i;
        continue;
      }
      const std::string where = "interview " + std::to_string(i) + " " + q->GetQuestion(question).GetShortcut();
      EXPECT_EQ(a.EstTypeReponseLisible(), w.EstTypeReponseLisible()) << where;
      if (!w.EstTypeReponseLisible()) continue;
      EXPECT_EQ(a.GetCodes(), w.GetCodes()) << where;
      EXPECT_EQ(a.GetReponse(), w.GetReponse()) << where;
      differing += i > 0 && !(w == was) ? 1 : 0;
    }
  }
  EXPECT_GT(differing, 10);
}

// Exporter > "SAS longueur fixe...": the data file's "..." proposes the
// guide and labels beside it; Python's csv reads both (Windows-1252, CR LF)
// and the data lines cut at the guide's columns, read through the labels,
// give each walked interview's answers.
TEST_F(WindowTest, SasExportFromTheMenuReadsBackAsTheWalks) {
  if (!roundtrip::HavePython()) GTEST_SKIP() << "no python3";
  const std::string survey = WalkedSurvey(m_dir, 20);
  ASSERT_FALSE(survey.empty());
  const std::string generate = std::string("'") + nuvtest::EnvValue("NUV_NUVRATOOLS") + "' '" + survey + "' generatedatamap >/dev/null 2>&1";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  Start({survey});
  const auto sample = ReadSurvey(survey);
  const auto walks = FreshWalks(survey, *sample);
  ASSERT_EQ(walks.size(), 20u);
  const std::string data = m_dir.File("sas.txt");
  std::string guideShown, labelsShown;
  DriveDialog(230, [&](nuvtest::CDialogUser& u) {
    EXPECT_TRUE(OverlappingControls(*u.Dialog().GetSafeHwnd()).empty());
    nuvtest::Prompter().AnswerFile({data});
    EXPECT_TRUE(u.Click(1044));
    guideShown = u.Dialog().GetDlgItemText(1041);
    labelsShown = u.Dialog().GetDlgItemText(1031);
    // The sample's multiples are not binary in the default map.
    nuvtest::Prompter().AnswerMessage(IDOK, "Les questions multiples ne sont supportées qu'en binaire");
    nuvtest::Prompter().AnswerMessage(IDOK, "Exportation terminée : 0 erreur(s) - 20 interview(s)");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kExportSas);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(guideShown, m_dir.File("guide_sas.csv"));
  EXPECT_EQ(labelsShown, m_dir.File("lib_sas.csv"));

  // Per interview, each variable as Python reads it: a closed code through
  // its label, a number by value, a text stripped; a blank field left out.
  const std::string script = m_dir.File("sas.py"), out = m_dir.File("sas-values.txt");
  {
    std::ofstream py(script);
    py << "import csv, sys\n"
          "guide_path, lib_path, data_path, out_path = sys.argv[1:5]\n"
          "for p in (guide_path, lib_path):\n"
          "    raw = open(p, 'rb').read()\n"
          "    assert raw.count(b'\\n') == raw.count(b'\\r\\n') > 0, p\n"
          "guide = list(csv.reader(open(guide_path, newline='', encoding='cp1252'), delimiter=';'))\n"
          "assert guide[0] == ['question', 'pos1', 'pos2', 'minvar', 'maxvar', 'type'], guide[0]\n"
          "labels = {}\n"
          "for row in csv.reader(open(lib_path, newline='', encoding='cp1252'), delimiter=';'):\n"
          "    assert len(row) == 4, row\n"
          "    labels[(row[0], row[2])] = row[3]\n"
          "w = open(out_path, 'w', encoding='utf-8')\n"
          "for n, line in enumerate(open(data_path, newline='', encoding='cp1252').read().split('\\r\\n')[:-1]):\n"
          "    for name, p1, p2, lo, hi, kind in guide[1:]:\n"
          "        cell = line[int(p1) - 1:int(p2)].strip()\n"
          "        if cell == '':\n"
          "            continue\n"
          "        if kind == 's':\n"
          "            value = labels[(name, cell)]\n"
          "        elif kind == 'c':\n"
          "            value = repr(float(cell))\n"
          "        else:\n"
          "            value = cell\n"
          "        w.write('%d\\x1f%s\\x1f%s\\n' % (n, name, value))\n";
  }
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + guideShown + "' '" + labelsShown + "' '" + data + "' '" +
                         out + "'").c_str()),
            0);
  // The walks' answers by SAS name, outside the loops (their names carry occurrences).
  std::map<std::string, std::string> byName;
  for (int i = 0; i < sample->GetNbreQuestion(); ++i) {
    const CQuestion& q = sample->GetQuestion(i);
    std::string name;
    for (char c : q.GetShortcut())
      if (c != ';' && c != ' ' && c != '_') name += c;
    byName[name] = q.GetShortcut();
  }
  std::ifstream in(out);
  int compared = 0, closed = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    SplitDelimitedFields(line, "\x1f", f);
    ASSERT_EQ(f.size(), 3u) << line;
    const auto walk = walks.at(static_cast<std::size_t>(std::stoi(f[0])));
    const auto shortcut = byName.find(f[1]);
    if (shortcut == byName.end()) continue;  // a loop occurrence
    const CQuestion& q = sample->GetQuestion(sample->FindQuestionByShortcut(shortcut->second));
    const auto answer = walk.find(shortcut->second);
    ASSERT_NE(answer, walk.end()) << line;
    if (q.EstFermee()) {
      // The labels name no reply and other (specify) by the survey's captions.
      std::string expected = answer->second;
      const std::uint32_t language = sample->GetCurrentLanguage();
      if (expected == "non-réponse|") expected = sample->GetDKCaption(language) + "|";
      if (expected.rfind("autre: ", 0) == 0) expected = sample->GetOtherSpecifyCaption(language) + "|";
      EXPECT_EQ(f[2] + "|", expected) << line;
      ++closed;
    } else {
      EXPECT_DOUBLE_EQ(std::stod(f[2]), std::stod(answer->second)) << line;
    }
    ++compared;
  }
  EXPECT_GT(closed, 100);
  EXPECT_GT(compared, closed);
}

namespace {

// The answers of each interview of a survey, in id order.
std::vector<std::map<std::string, std::string>> StoredAnswers(const std::string& path, CQuestionnaire& q) {
  std::vector<std::map<std::string, std::string>> out;
  for (const CMasqueSaisie& m : StoredInterviews(path, q)) out.push_back(roundtrip::Answers(m));
  return out;
}

}  // namespace

// Fusion > "Interviews...": a copy of the walked survey brought in. The
// checks come first (no source, ids already taken when preserved, listed ten
// at most); then each copied interview holds its source's answers.
TEST_F(WindowTest, InterviewsOfASecondSurveyFromTheMenu) {
  const std::string walked = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(walked.empty());
  const std::string second = m_dir.File("second.qes");
  std::filesystem::copy_file(walked, second);
  const auto q = ReadSurvey(walked);
  const auto before = StoredAnswers(walked, *q);
  ASSERT_EQ(before.size(), 12u);
  Start({walked});
  DriveDialog(CImportInterviewsDlg::IDD, [&](nuvtest::CDialogUser& u) {
    EXPECT_TRUE(OverlappingControls(*u.Dialog().GetSafeHwnd()).empty());
    nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(63954));
    EXPECT_TRUE(u.Click(IDOK));
    nuvtest::Prompter().AnswerFile({second});
    EXPECT_TRUE(u.Click(kImportBrowse));
    EXPECT_EQ(u.Dialog().GetDlgItemText(kImportSourcePath), second);
    // The twelve ids are the target's too: the first ten are named.
    EXPECT_TRUE(u.Click(1046));
    nuvtest::Prompter().AnswerMessage(IDOK, "(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ...)");
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_TRUE(u.Dialog().GetSafeHwnd()->IsShown());
    EXPECT_TRUE(u.Click(1045));
    nuvtest::Prompter().AnswerMessage(IDOK);  // the merge's summary
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kImportInterviews);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const auto after = StoredAnswers(walked, *q);
  ASSERT_EQ(after.size(), 24u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(roundtrip::Diff(after[i], before[i]), "") << i;
    EXPECT_EQ(roundtrip::Diff(after[12 + i], before[i]), "") << i;
  }
}

// Fusion > "Questionnaires par identifiant..." and "Questionnaire dans un
// niveau avec identifiant...": the id questions checked (a closed one, a
// number against a text), then the second survey's questions come in and
// the tree shows them.
TEST_F(WindowTest, SecondSurveyByIdAndAsALevelFromTheMenu) {
  const std::string walked = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(walked.empty());
  const std::string second = m_dir.File("second.qes");
  std::filesystem::copy_file(walked, second);
  CMainFrame& frame = Start({walked});
  CToolsData& data = *frame.ActiveChild()->Document().GetData();
  const CQuestionnaire& target = *data.GetQuestionnaire();
  int closed = -1;
  for (int i = 0; i < target.GetNbreQuestion() && closed < 0; ++i)
    if (target.GetQuestion(i).EstFermee()) closed = i;
  ASSERT_GE(closed, 0);
  const auto pick = [](wxBitmapComboBox& combo, const std::string& shortcut) {
    const int at = combo.FindString(wxString::FromUTF8(shortcut));
    ASSERT_NE(at, wxNOT_FOUND) << shortcut;
    combo.SetSelection(at);
  };
  const int secondQuestions = ReadSurvey(second)->GetNbreQuestion();
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    const int questions = target.GetNbreQuestion();
    const int items = CountItems(frame.ActiveChild()->View(), frame.ActiveChild()->View().GetRootItem());
    DriveDialog(CImportLevelDlg::IDD, [&](nuvtest::CDialogUser& u) {
      auto& d = static_cast<CImportLevelDlg&>(u.Dialog());
      EXPECT_TRUE(OverlappingControls(*d.GetSafeHwnd()).empty());
      EXPECT_EQ(d.Title(), mode == 0 ? ToolsText(64074) : "Importer interviews dans un sous-niveau");
      nuvtest::Prompter().AnswerFile({second});
      EXPECT_TRUE(u.Click(kImportBrowse));
      EXPECT_EQ(d.SourceKey()->GetCount(), static_cast<unsigned>(secondQuestions));
      pick(*d.TargetKey(), target.GetQuestion(closed).GetShortcut());
      pick(*d.SourceKey(), "AGE");
      nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(64072));
      EXPECT_TRUE(u.Click(IDOK));
      pick(*d.TargetKey(), "AGE");
      pick(*d.SourceKey(), "POURQUOI");
      nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61447));
      EXPECT_TRUE(u.Click(IDOK));
      pick(*d.SourceKey(), "AGE");
      d.SourceKey()->Refresh();
      d.SourceKey()->Update();
      if (mode == 1) DialogPicture(*d.GetSafeHwnd(), "nuvratools-level-import.png");
      // The closing word names both surveys and the questions that came in.
      nuvtest::Prompter().AnswerMessage(IDOK, "'" + walked + "' ← '" + second + "' :\n" +
                                                  std::to_string(secondQuestions) + " question(s) ajoutée(s)" +
                                                  (mode == 0 ? ", " : " dans un nouveau niveau, "));
      EXPECT_TRUE(u.Click(IDOK));
    });
    FromMenu(mode == 0 ? CMainFrame::kMergeById : CMainFrame::kImportLevel);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    {
      // The copy's interviews find their twins by age: some of the twelve, never more.
      const std::string& closing = nuvtest::Prompter().History().back().text;
      const std::string tail = mode == 0 ? " interview(s) fusionnée(s)." : " interview(s) ont reçu le nouveau niveau.";
      const std::size_t at = closing.find(tail);
      ASSERT_NE(at, std::string::npos) << closing;
      const std::size_t from = closing.find_last_of(' ', at - 1) + 1;
      const int count = std::stoi(closing.substr(from, at - from));
      EXPECT_GT(count, 0) << closing;
      EXPECT_LE(count, 12) << closing;
    }
    EXPECT_GT(target.GetNbreQuestion(), questions);
    EXPECT_GT(CountItems(frame.ActiveChild()->View(), frame.ActiveChild()->View().GetRootItem()), items);
    // The file holds what the window shows.
    EXPECT_EQ(ReadSurvey(walked)->GetNbreQuestion(), target.GetNbreQuestion());
  }
}

namespace {

// A question picked in the single-question picker by its tree item.
void AnswerPicker(const std::string& shortcut) {
  DriveDialog(CSelQuestionDlg::IDD, [shortcut](nuvtest::CDialogUser& u) {
    auto* tree = u.Dialog().Item<wxTreeCtrl>(CSelQuestionDlg::IDC_TREE);
    ASSERT_NE(tree, nullptr);
    const wxTreeItemId item = TreeItemOf(*tree, shortcut);
    ASSERT_TRUE(item.IsOk()) << shortcut;
    tree->SelectItem(item);
    EXPECT_TRUE(u.Click(IDOK));
  });
}

}  // namespace

// Fusion > "Ré-écriture des données avec table...": TASSES rewritten from
// AGE through a table file (the SQL side refused without its base), then
// "D'un fichier ASCII délimité" writes FOYER into the interviews whose AGE
// a line names. Each interview read back against the table and the file.
TEST_F(WindowTest, BothOverwriteWindowsFromTheMenu) {
  const std::string walked = WalkedSurvey(m_dir, 10);
  ASSERT_FALSE(walked.empty());
  const auto q = ReadSurvey(walked);
  const auto before = StoredAnswers(walked, *q);
  std::map<std::string, int> ages;
  for (const auto& a : before)
    if (a.count("AGE")) ++ages[a.at("AGE")];
  ASSERT_GT(ages.size(), 3u);
  const std::string table = m_dir.File("table.txt");
  {
    std::ofstream out(table);
    for (const auto& [age, n] : ages) out << age << ";" << (std::stoi(age) % 20) << "\n";
  }
  Start({walked});
  DriveDialog(COverwriteDataWithTableDlg::IDD, [&](nuvtest::CDialogUser& u) {
    for (const std::string& o : OverlappingControls(*u.Dialog().GetSafeHwnd())) ADD_FAILURE() << o;
    AnswerPicker("AGE");
    EXPECT_TRUE(u.Click(COverwriteDataWithTableDlg::kPickSource));
    AnswerPicker("TASSES");
    EXPECT_TRUE(u.Click(COverwriteDataWithTableDlg::kPickTarget));
    EXPECT_EQ(u.Dialog().GetDlgItemText(COverwriteDataWithTableDlg::kSourceShortcut), "AGE");
    EXPECT_EQ(u.Dialog().GetDlgItemText(COverwriteDataWithTableDlg::kTargetShortcut), "TASSES");
    nuvtest::Prompter().AnswerFile({table});
    EXPECT_TRUE(u.Click(COverwriteDataWithTableDlg::kBrowse));
    EXPECT_TRUE(u.Click(COverwriteDataWithTableDlg::kUseQuery));
    EXPECT_FALSE(u.Dialog().GetDlgItem(COverwriteDataWithTableDlg::kFile)->IsEnabled());
    EXPECT_EQ(u.Dialog().GetDlgItemText(COverwriteDataWithTableDlg::kFile), table);
    nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(64226));
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_TRUE(u.Click(COverwriteDataWithTableDlg::kUseFile));
    EXPECT_TRUE(u.Dialog().GetDlgItem(COverwriteDataWithTableDlg::kFile)->IsEnabled());
    u.Dialog().Item<wxComboBox>(COverwriteDataWithTableDlg::kSeparator)->SetValue(";");
    nuvtest::Prompter().AnswerMessage(IDOK, "interviews ont été modifiées");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kOverwriteWithTable);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const auto recoded = StoredAnswers(walked, *q);
  ASSERT_EQ(recoded.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!before[i].count("AGE")) continue;
    ASSERT_TRUE(recoded[i].count("TASSES")) << i;
    EXPECT_EQ(recoded[i].at("TASSES"), std::to_string(std::stoi(before[i].at("AGE")) % 20)) << i;
  }

  // The ages that name one interview each get a new household size.
  const std::string lines = m_dir.File("foyer.txt");
  std::map<std::string, std::string> written;
  {
    std::ofstream out(lines);
    out << "AGE\tFOYER\n";
    int k = 1;
    for (const auto& [age, n] : ages)
      if (n == 1) {
        written[age] = std::to_string(k % 9 + 1);
        out << age << "\t" << written[age] << "\n";
        ++k;
      }
  }
  ASSERT_FALSE(written.empty());
  DriveDialog(COverwriteFromDelimitedAsciiDlg::IDD, [&](nuvtest::CDialogUser& u) {
    for (const std::string& o : OverlappingControls(*u.Dialog().GetSafeHwnd())) ADD_FAILURE() << o;
    nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61566));
    EXPECT_TRUE(u.Click(IDOK));
    nuvtest::Prompter().AnswerFile({lines});
    EXPECT_TRUE(u.Click(COverwriteFromDelimitedAsciiDlg::kBrowse));
    nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61572));
    EXPECT_TRUE(u.Click(IDOK));
    AnswerPicker("AGE");
    EXPECT_TRUE(u.Click(COverwriteFromDelimitedAsciiDlg::kPickId));
    EXPECT_EQ(u.Dialog().GetDlgItemText(COverwriteFromDelimitedAsciiDlg::kIdShortcut), "AGE");
    EXPECT_TRUE(u.Click(COverwriteFromDelimitedAsciiDlg::kColumns));
    EXPECT_FALSE(u.Dialog().GetDlgItem(COverwriteFromDelimitedAsciiDlg::kResponseSeparator)->IsEnabled());
    nuvtest::Prompter().AnswerMessage(IDOK);  // the summary
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kOverwriteFromDelimited);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const auto after = StoredAnswers(walked, *q);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const auto age = before[i].find("AGE");
    const auto line = age == before[i].end() ? written.end() : written.find(age->second);
    const auto was = recoded[i].find("FOYER");
    const auto now = after[i].find("FOYER");
    if (line != written.end()) {
      ASSERT_NE(now, after[i].end()) << i;
      EXPECT_EQ(now->second, line->second) << i;
    } else {
      EXPECT_EQ(was == recoded[i].end(), now == after[i].end()) << i;
      if (was != recoded[i].end() && now != after[i].end()) EXPECT_EQ(now->second, was->second) << i;
    }
  }
}

TEST(OverwriteSeparators, OnlyTheFirstTabMarkIsATab) {
  EXPECT_EQ(SeparatorWithTab("a{TAB}{TAB}"), "a\t{TAB}");
  EXPECT_EQ(SeparatorWithTab(";"), ";");
  EXPECT_EQ(SeparatorWithTab("{TAB}"), "\t");
}

namespace {

// Each record of a stacked survey file: its answers, in id order.
std::vector<std::map<std::string, std::string>> StackedRows(const std::string& path) {
  auto q = ReadSurvey(path);
  return StoredAnswers(path, *q);
}

void CheckRows(wxListCtrl& list, const std::vector<int>& rows, const CQuestionnaire& q,
               const std::set<std::string>& names) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    list.CheckItem(static_cast<long>(r), names.count(q.GetQuestion(rows[r]).GetShortcut()) > 0);
}

}  // namespace

// Exporter > "Export empilée...": the brand loop as level, three questions
// ticked; the checks first (no target), then the definition saved, the
// export written, and the definition opened again in a new window ticks the
// same rows. The records equal those the verb makes from the saved file.
TEST_F(WindowTest, StackedExportFromTheMenuAndItsDefinition) {
  const std::string walked = WalkedSurvey(m_dir, 15);
  ASSERT_FALSE(walked.empty());
  CMainFrame& frame = Start({walked});
  const CQuestionnaire& q = *frame.ActiveChild()->Document().GetData()->GetQuestionnaire();
  const std::string target = m_dir.File("stacked.qes"), definition = m_dir.File("stacked.xml");
  const std::set<std::string> ticked{"AGE", "PRIXMARQUE", "AIME"};
  DriveDialog(CStackedExportDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& d = static_cast<CStackedExportDlg&>(u.Dialog());
    EXPECT_TRUE(OverlappingControls(*d.GetSafeHwnd()).empty());
    nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(64100));
    EXPECT_TRUE(u.Click(IDOK));
    const int at = d.Level()->FindString("BOUCLEMARQUE");
    ASSERT_NE(at, wxNOT_FOUND);
    EXPECT_TRUE(nuvtest::ChooseFromList(*d.Level(), at));
    CheckRows(*d.List(), d.Rows(), q, ticked);
    nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61571));
    EXPECT_TRUE(u.Click(IDOK));
    nuvtest::Prompter().AnswerFile({definition});
    EXPECT_TRUE(u.Click(CStackedExportDlg::kSave));
    nuvtest::Prompter().AnswerFile({target});
    EXPECT_TRUE(u.Click(CStackedExportDlg::kBrowse));
    DialogPicture(*d.GetSafeHwnd(), "nuvratools-stacked-export.png");
    nuvtest::Prompter().AnswerMessage(IDOK, "Opération terminée : '" + target + "'.");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kStackedExport);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(std::filesystem::exists(definition));
  const auto rows = StackedRows(target);
  EXPECT_GT(rows.size(), 15u);

  // The definition opened in a new window: the same level and rows.
  std::set<std::string> checked;
  DriveDialog(CStackedExportDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& d = static_cast<CStackedExportDlg&>(u.Dialog());
    nuvtest::Prompter().AnswerFile({definition});
    EXPECT_TRUE(u.Click(CStackedExportDlg::kOpen));
    EXPECT_EQ(d.Level()->GetStringSelection().utf8_string(), "BOUCLEMARQUE");
    for (std::size_t r = 0; r < d.Rows().size(); ++r)
      if (d.List()->IsItemChecked(static_cast<long>(r))) checked.insert(q.GetQuestion(d.Rows()[r]).GetShortcut());
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  FromMenu(CMainFrame::kStackedExport);
  EXPECT_EQ(checked, ticked);
  const std::string byVerb = m_dir.File("verb.qes");
  ASSERT_EQ(std::system(("'" + nuvtest::EnvValue("NUV_NUVRATOOLS") + "' '" + walked + "' stackedexport 'definitionfile:" +
                         definition + "' 'datafile:" + byVerb + "' >/dev/null 2>&1").c_str()),
            0);
  const auto again = StackedRows(byVerb);
  ASSERT_EQ(again.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(roundtrip::Diff(again[i], rows[i]), "") << i;
}

namespace {

// RTF files read by LibreOffice as text, each file's whole text.
std::map<std::string, std::string> RtfAsText(const std::vector<std::string>& files, const std::string& folder) {
  std::string command = "cd '" + folder + "' && soffice -env:UserInstallation=file://" + folder +
                        "/lo-profile --headless --convert-to txt:Text --outdir '" + folder + "/txt'";
  for (const std::string& f : files) command += " '" + f + "'";
  command += " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::map<std::string, std::string> out;
  for (const std::string& f : files) {
    const std::string txt = folder + "/txt/" + std::filesystem::path(f).stem().string() + ".txt";
    std::ifstream in(txt, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << txt;
    out[f] = text.str();
  }
  return out;
}

// Whether `parts` appear in `text` in that order.
std::string MissingInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& p : parts) {
    const std::size_t found = text.find(p, at);
    if (found == std::string::npos) return p;
    at = found + p.size();
  }
  return {};
}

}  // namespace

// Exporter > "Interviews vers Word...": both layouts, one document and one
// per interview; LibreOffice reads every document, which holds each
// interview's answers in order, braces and backslashes of an answer as
// typed, and the brand loop's iterations.
TEST_F(WindowTest, WordExportFromTheMenuInBothLayoutsAndModes) {
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string walked = WalkedSurvey(m_dir, 4);
  ASSERT_FALSE(walked.empty());
  auto q = ReadSurvey(walked);
  const std::string hostile = "Goût {fort} \\ amer \\par } ☕";
  {
    CDBStructure db(walked);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(false) && db.GetInterviewIds(ids));
    std::sort(ids.begin(), ids.end());
    CMasqueSaisie m(q.get());
    ASSERT_TRUE(db.ReadMasque(m, ids.front(), false));
    const int slot = m.TrouverCodeQuestion(q->GetQuestion(q->FindQuestionByShortcut("POURQUOI")).GetCodeQuestion(), 2, -1);
    ASSERT_GE(slot, 0);
    m.GetAdrReponse(slot)->SetReponse(hostile);
    m.GetAdrReponse(slot)->SetState(CReponse::kStored);
    std::int32_t w = ids.front();
    ASSERT_TRUE(db.WriteMasque(*q, m, w, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true)) << db.GetLastError();
  }
  const auto interviews = StoredInterviews(walked, *q);
  ASSERT_EQ(interviews.size(), 4u);
  std::vector<std::int32_t> ids;
  {
    CDBStructure db(walked);
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
    std::sort(ids.begin(), ids.end());
  }
  // Per interview, what a reader must find in order: its open answers and numbers outside loops.
  std::vector<std::vector<std::string>> expected;
  for (const CMasqueSaisie& m : interviews) {
    std::vector<std::string> parts;
    const auto answers = roundtrip::Answers(m);
    for (const char* name : {"AGE", "POURQUOI"})
      if (const auto a = answers.find(name); a != answers.end()) parts.push_back(a->second);
    expected.push_back(parts);
  }
  EXPECT_EQ(expected.front().back(), hostile);
  Start({walked});
  for (const bool table : {false, true})
    for (const bool perInterview : {false, true}) {
      SCOPED_TRACE(std::string(table ? "table" : "text") + (perInterview ? " per interview" : " one file"));
      const std::string target = m_dir.File(std::string(table ? "table" : "text") + (perInterview ? "-each" : "") + ".rtf");
      DriveDialog(CExportWordDlg::IDD, [&](nuvtest::CDialogUser& u) {
        auto& d = static_cast<CExportWordDlg&>(u.Dialog());
        EXPECT_TRUE(OverlappingControls(*d.GetSafeHwnd()).empty());
        nuvtest::Prompter().AnswerMessage(IDOK, ToolsText(61571));
        EXPECT_TRUE(u.Click(IDOK));
        nuvtest::Prompter().AnswerFile({target});
        EXPECT_TRUE(u.Click(CExportWordDlg::kBrowse));
        if (perInterview) EXPECT_TRUE(u.Click(CExportWordDlg::kFilePerInterview));
        EXPECT_FALSE(d.GetDlgItem(CExportWordDlg::kResponseMode)->IsEnabled());
        if (table) {
          EXPECT_TRUE(u.Click(CExportWordDlg::kAsTable));
          EXPECT_TRUE(d.GetDlgItem(CExportWordDlg::kResponseMode)->IsEnabled());
          // The seed printed first, moved to the top of the facts.
          d.SystemList()->CheckItem(3, true);
          d.SystemList()->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
          for (int k = 0; k < 4; ++k) d.MoveSelected(true);
          EXPECT_EQ(d.SystemList()->GetItemData(0), 3);
          EXPECT_TRUE(d.SystemList()->IsItemChecked(0));
        }
        if (table && perInterview) {
          for (wxWindow* w : d.GetSafeHwnd()->GetChildren()) w->Refresh();
          d.GetSafeHwnd()->Update();
          wxMilliSleep(200);
          DialogPicture(*d.GetSafeHwnd(), "nuvratools-word-export.png");
        }
        nuvtest::Prompter().AnswerMessage(IDOK, "'" + target + "'.\n4 interview(s), 0 erreur(s).");
        EXPECT_TRUE(u.Click(IDOK));
      });
      FromMenu(CMainFrame::kExportWord);
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      std::vector<std::string> files;
      if (perInterview)
        for (const std::int32_t id : ids) files.push_back(InterviewFileName(target, id));
      else
        files.push_back(target);
      const auto texts = RtfAsText(files, m_dir.Path());
      for (std::size_t i = 0; i < interviews.size(); ++i) {
        const std::string& text = texts.at(perInterview ? files[i] : files.front());
        std::vector<std::string> parts = expected[i];
        if (table) parts.insert(parts.begin(), std::to_string(interviews[i].GetSeed()));
        if (!perInterview) {
          // The interviews one after the other.
          std::vector<std::string> all;
          for (std::size_t k = 0; k <= i; ++k)
            for (const std::string& p : expected[k]) all.push_back(p);
          parts = all;
        }
        EXPECT_EQ(MissingInOrder(text, parts), "") << "interview " << i;
      }
      // Each brand drunk, with the liking said for it.
      for (std::size_t i = 0; i < interviews.size(); ++i) {
        const std::string& text = texts.at(perInterview ? files[i] : files.front());
        for (const auto& [key, value] : roundtrip::Answers(interviews[i]))
          if (key.rfind("AIME/", 0) == 0) EXPECT_NE(text.find(value), std::string::npos) << key;
      }
    }
}

// The brand loop in the text layout: as a grid, and as a list once the grid
// may hold fewer columns than the loop needs; in the list each brand's
// caption comes before its price and liking. LibreOffice reads both.
TEST_F(WindowTest, InterviewLoopsAsGridAndAsList) {
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string walked = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(walked.empty());
  auto q = ReadSurvey(walked);
  const auto interviews = StoredInterviews(walked, *q);
  const int loop = q->FindQuestionByShortcut("BOUCLEMARQUE");
  ASSERT_GE(loop, 0);
  std::map<std::int32_t, std::string> brands;
  for (const auto& item : CDataMap::LoopItems(q->GetQuestion(loop), q->GetCurrentLanguage())) brands[item.code] = item.caption;
  // The interview with the most brands.
  const CMasqueSaisie* chosen = nullptr;
  std::size_t most = 0;
  for (const CMasqueSaisie& m : interviews) {
    std::size_t n = 0;
    for (const auto& [key, value] : roundtrip::Answers(m)) n += key.rfind("AIME/", 0) == 0;
    if (n > most) most = n, chosen = &m;
  }
  ASSERT_NE(chosen, nullptr);
  ASSERT_GE(most, 2u);
  std::vector<std::string> files;
  for (const int columns : {20, 1}) {
    CNuvraToolsOptions options;
    options.m_maxColumns = columns;
    const std::string path = m_dir.File(columns == 1 ? "list.rtf" : "grid.rtf");
    CRTFExportInterview rtf(path);
    ASSERT_TRUE(rtf.OpenDocument(1036));
    rtf.WriteHeader(*q, options);
    ASSERT_TRUE(rtf.WriteInterviewText(*chosen, options, 1036));
    std::string error;
    ASSERT_TRUE(rtf.CloseDocument(&error)) << error;
    files.push_back(path);
  }
  const auto texts = RtfAsText(files, m_dir.Path());
  std::vector<std::string> inList;
  for (const auto& [key, value] : roundtrip::Answers(*chosen))
    if (key.rfind("AIME/", 0) == 0) {
      const std::int32_t code = std::stoi(key.substr(5));
      EXPECT_NE(texts.at(files[0]).find(value), std::string::npos) << "grid: " << key;
      EXPECT_NE(texts.at(files[0]).find(brands[code]), std::string::npos) << "grid: " << key;
      EXPECT_EQ(MissingInOrder(texts.at(files[1]), {brands[code], value}), "") << "list: " << key;
    }
  // The grid's table puts the brands in one column: the list repeats the
  // loop's questions under each brand, so it is the longer text.
  EXPECT_GT(texts.at(files[1]).size(), texts.at(files[0]).size());
}

// A Word export killed at random moments: the target is the previous file
// or the whole document, never a part of one.
TEST_F(WindowTest, AKilledWordExportLeavesThePreviousDocument) {
  const std::string walked = WalkedSurvey(m_dir, 40);
  ASSERT_FALSE(walked.empty());
  auto q = ReadSurvey(walked);
  CToolsData data(q.get(), walked, 0);
  std::vector<std::int32_t> ids;
  {
    CDBStructure db(walked);
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  }
  CNuvraToolsOptions options;
  SWordExport how;
  how.target = m_dir.File("reference.rtf");
  std::string error;
  ASSERT_TRUE(ExportInterviewsToRtf(*q, data, ids, how, options, 1036, error)) << error;
  std::string whole;
  ASSERT_TRUE(platform::files::ReadFile(how.target, whole));
  how.target = m_dir.File("killed.rtf");
  std::mt19937 rng(120);
  for (int attempt = 0; attempt < 5; ++attempt) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(how.target, "OLD"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string why;
      for (int run = 0; run < 50; ++run) ExportInterviewsToRtf(*q, data, ids, how, options, 1036, why);
      _exit(0);
    }
    usleep(static_cast<useconds_t>(5000 + rng() % 150000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string now;
    ASSERT_TRUE(platform::files::ReadFile(how.target, now));
    EXPECT_TRUE(now == "OLD" || now == whole) << attempt << ": " << now.size() << " bytes";
  }
}

namespace {

// A small questionnaire of every kind the writer prints, one interview of it.
struct SRtfSurvey {
  std::unique_ptr<CQuestionnaire> q = std::make_unique<CQuestionnaire>();
  std::unique_ptr<CMasqueSaisie> m;
  CQuestion& Add(std::int16_t kind, std::int16_t type, const char* shortcut, const std::string& caption,
                 int responses = 0) {
    auto e = std::make_unique<CQuestion>(kind, type, shortcut);
    e->SetCodeQuestion(q->GetNbreQuestion() + 1);
    e->SetLevel(1);
    e->SetLongCaption(1036, caption);
    for (int k = 1; k <= responses; ++k) {
      auto r = std::make_unique<CModalite>(100 * e->GetCodeQuestion() + k, caption + " r" + std::to_string(k));
      r->SetShortCaption(1036, "R" + std::to_string(k) + " é{}\\");
      r->SetEntryCode("E" + std::to_string(k));
      e->AddModalite(std::move(r));
    }
    CQuestion& out = *e;
    q->AddQuestion(std::move(e));
    return out;
  }
  CReponse& Slot(const char* shortcut) {
    return *m->GetAdrReponse(m->TrouverCodeQuestion(q->GetQuestion(q->FindQuestionByShortcut(shortcut)).GetCodeQuestion(), 2, -1));
  }
};

}  // namespace

// The writer's layouts as a word processor reads them: entry codes and
// captions of a multiple answer, the bound note of a numeric question,
// empty lines of an unanswered open question, circles and squares, and
// every text with braces, backslashes, accents and characters past U+00FF.
TEST(InterviewRtf, EveryKindInBothLayoutsReadByLibreOffice) {
  if (access("/usr/bin/soffice", X_OK) != 0) GTEST_SKIP() << "LibreOffice is not installed";
  nuvtest::CTempFolder dir;
  SRtfSurvey s;
  s.q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  s.q->SetCurrentLanguage(1036);
  s.Add(nuv::kElementQuestion, nuv::kTypeClosed, "S", "Seul {choix}", 4);
  CQuestion& multiple = s.Add(nuv::kElementQuestion, nuv::kTypeClosed, "M", "Plusieurs ☕", 3);
  multiple.m_multiple = true, multiple.m_maxResponses = 3;
  s.Add(nuv::kElementQuestion, nuv::kTypeNumeric, "N", "Combien \\ ?").m_maximum = 10;
  s.Add(nuv::kElementQuestion, nuv::kTypeOpen, "O", "Pourquoi ?");
  s.Add(nuv::kElementQuestion, nuv::kTypeOpen, "V", "Rien ?");
  s.q->PreparerSaisie();
  s.m = std::make_unique<CMasqueSaisie>(s.q.get());
  ASSERT_TRUE(s.m->Creer(7, 0, false));
  s.Slot("S").SetReponseAModalite(102);
  s.Slot("M").SetReponseAModalite(std::vector<std::int32_t>{201, 203, -5});
  s.Slot("N").SetReponse("7.5");
  s.Slot("O").SetReponse("Goût {fort}\r\n\\ 𝄞 ☕");
  for (const char* name : {"S", "M", "N", "O"}) s.Slot(name).m_state = CReponse::kStored;
  CNuvraToolsOptions options;
  options.m_questionCaption = "Shortcut LongCaption";
  const std::string text = dir.File("text.rtf"), table = dir.File("table.rtf");
  for (const std::string& path : {text, table}) {
    CRTFExportInterview rtf(path);
    ASSERT_TRUE(rtf.OpenDocument(1036));
    rtf.WriteHeader(*s.q, options);
    if (path == table)
      ASSERT_TRUE(rtf.WriteInterviewTable(*s.m, 1, options, 1036, ", ", {kSeed}, {"Seed"}));
    else
      ASSERT_TRUE(rtf.WriteInterviewText(*s.m, options, 1036));
    std::string error;
    ASSERT_TRUE(rtf.CloseDocument(&error)) << error;
  }
  std::string raw;
  ASSERT_TRUE(platform::files::ReadFile(text, raw));
  // Four circles for the single answer, one ticked; three squares for the multiple, two ticked.
  const auto count = [&](const char* glyph) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = raw.find(std::string("\\tab") + glyph + "\\tab", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(count("\\'A1"), 3u);
  EXPECT_EQ(count("\\'A4"), 1u);
  EXPECT_EQ(count("\\'A8"), 1u);
  EXPECT_EQ(count("\\'FE"), 2u);
  EXPECT_NE(raw.find("\\tab\\par\\tab\\par\\tab\\par"), std::string::npos) << "the unanswered open question";
  const auto read = RtfAsText({text, table}, dir.Path());
  EXPECT_EQ(MissingInOrder(read.at(text), {"S Seul {choix}", "R2 é{}\\", "M Plusieurs ☕", "(3 réponses maximum)",
                                           "N Combien \\ ?", "(doit être inférieur à 10)", "7.5", "O Pourquoi ?",
                                           "Goût {fort}", "\\ 𝄞 ☕", "V Rien ?"}),
            "");
  EXPECT_EQ(MissingInOrder(read.at(table), {"Seed", "7", "S Seul {choix}", "E2 R2 é{}\\", "M Plusieurs ☕",
                                            "E1 R1 é{}\\, E3 R3 é{}\\", "N Combien \\ ?", "7.5", "Goût {fort}", "\\ 𝄞 ☕"}),
            "");
}

namespace {

// The picker of the editing dialogs driven as a user does: `shortcuts`
// added one by one, then OK (Annuler when `cancel`).
void DrivePicker(const CQuestionnaire& q, const std::vector<std::string>& shortcuts, bool cancel = false) {
  DriveDialog(CSelQuestionsDlg::IDD, [&q, shortcuts, cancel](nuvtest::CDialogUser& p) {
    auto& picker = static_cast<CSelQuestionsDlg&>(p.Dialog());
    EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_REMOVE_ALL));
    for (const std::string& shortcut : shortcuts) {
      const wxTreeItemId item = TreeItemOf(*picker.QuestionTree(), shortcut);
      ASSERT_TRUE(item.IsOk()) << shortcut;
      picker.QuestionTree()->SelectItemAlone(item);
      EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_ADD));
    }
    (void)q;
    EXPECT_TRUE(p.Click(cancel ? IDCANCEL : IDOK));
  });
}

bool RadioChecked(platform::ui::CDialog& dialog, int id) {
  auto* radio = dialog.Item<wxRadioButton>(id);
  return radio && radio->GetValue();
}

}  // namespace

// "Une sélection de questions" in the SPSS, Triple-S and delimited export
// dialogs opens the editing dialogs' picker: Annuler there puts the dialog
// back as it was, OK exports the chosen questions alone (PSPP reads their
// variables, the Triple-S metadata declares them at positions that fit its
// data, the delimited header names them). The filter's "..." opens the
// script dialog, whose condition then selects the interviews.
TEST_F(WindowTest, AQuestionSelectionExportsOnlyTheChosenQuestions) {
  const std::string survey = WalkedSurvey(m_dir, 12);
  ASSERT_FALSE(survey.empty());
  const std::string generate =
      std::string("'") + nuvtest::EnvValue("NUV_NUVRATOOLS") + "' '" + survey + "' generatedatamap >/dev/null 2>&1";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  Start({survey});
  const auto q = ReadSurvey(survey);
  const std::vector<std::string> chosen{"SEXE", "SUCRE"};
  auto pick = [&](nuvtest::CDialogUser& u, int allId, int selectionId) {
    // Annuler in the picker: the radio and the typed target as they were.
    DrivePicker(*q, {"AGE"}, true);
    EXPECT_TRUE(u.Click(selectionId));
    EXPECT_TRUE(RadioChecked(u.Dialog(), allId));
    DrivePicker(*q, chosen);
    EXPECT_TRUE(u.Click(selectionId));
    EXPECT_TRUE(RadioChecked(u.Dialog(), selectionId));
  };
  const std::string sav = m_dir.File("chosen.sav");
  DriveDialog(CExportSpssSavDlg::IDD, [&](nuvtest::CDialogUser& u) {
    TypeInto(u, 1014, sav);
    pick(u, 1029, 1030);
    EXPECT_EQ(u.Dialog().GetDlgItemText(1014), sav);
    DialogPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-sav-export-selection.png");
    nuvtest::Prompter().AnswerMessage(IDOK, "'" + sav + "'.\n12 interview(s), 0 erreur(s).");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kExportSav);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  {
    const auto& closing = nuvtest::Prompter().History().back();
    nuvtest::KeepMessagePicture(closing.text, closing.caption, closing.type, "nuvratools-sav-export-done");
  }
  if (access("/usr/bin/pspp-convert", X_OK) == 0) {
    const auto cases = PsppCases(sav, m_dir.File("chosen.csv"));
    ASSERT_EQ(cases.size(), 13u);
    EXPECT_EQ(cases.front(), "SEXE,SUCRE");
  }
  if (std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") == 0) {
    const std::string names = m_dir.File("names.txt");
    const std::string r = "Rscript -e \"d <- haven::read_sav('" + sav + "'); writeLines(names(d), '" + names + "')\"";
    if (std::system((r + " >/dev/null 2>&1").c_str()) == 0) EXPECT_EQ(TextLines(names), chosen);
  }

  const std::string sss = m_dir.File("chosen.sss");
  DriveDialog(CExportTripleSDlg::IDD, [&](nuvtest::CDialogUser& u) {
    TypeInto(u, 1052, sss);
    EXPECT_TRUE(u.Click(1051));
    pick(u, 1029, 1031);
    nuvtest::Prompter().AnswerMessage(IDOK, "'" + sss + "'.\n12 interview(s), 0 erreur(s).");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kExportTripleS);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  {
    const auto& closing = nuvtest::Prompter().History().back();
    nuvtest::KeepMessagePicture(closing.text, closing.caption, closing.type, "nuvratools-triples-export-done");
  }
  std::string xml, error;
  ASSERT_TRUE(platform::files::ReadFile(sss, xml));
  EXPECT_EQ(std::system(("xmllint --noout '" + sss + "' 2>/dev/null").c_str()), 0);
  STripleSMetadata meta;
  ASSERT_TRUE(CTripleSTools::ParseMetadataXml(xml, meta, error)) << error;
  std::vector<std::string> declared;
  for (const STripleSVariable& v : meta.variables)
    if (v.use != "serial") declared.push_back(v.name);
  EXPECT_EQ(declared, chosen);
  const auto lines = TextLines(m_dir.File("chosen.asc"));
  ASSERT_EQ(lines.size(), 12u);
  for (const std::string& line : lines) {
    ASSERT_EQ(static_cast<std::int64_t>(line.size()), meta.variables.back().finish) << line;
    for (const STripleSVariable& v : meta.variables) {
      if (v.type != "single") continue;
      const std::string cell = line.substr(v.start - 1, v.finish - v.start + 1);
      const auto first = cell.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      const int code = std::stoi(cell);
      EXPECT_TRUE(std::any_of(v.values.begin(), v.values.end(),
                              [&](const STripleSValue& value) { return value.code == std::to_string(code); }))
          << v.name << " " << cell;
    }
  }

  // The delimited export, its filter written in the script dialog: only the
  // men, only the chosen questions.
  const std::string txt = m_dir.File("chosen.txt");
  DriveDialog(227, [&](nuvtest::CDialogUser& u) {
    TypeInto(u, 1014, txt);
    pick(u, 1029, 1031);
    DriveDialog(195, [&](nuvtest::CDialogUser& s) {
      auto* view = s.Dialog().Item<duvodi::scripts::CScriptView>(100);
      ASSERT_NE(view, nullptr);
      view->SetScriptText("SEXE = 1");
      EXPECT_TRUE(s.Click(IDOK));
    });
    ASSERT_TRUE(u.Dialog().GetDlgItem(CInterviewSelectionGroup::kFilterButton)->IsEnabled());
    EXPECT_TRUE(u.Click(CInterviewSelectionGroup::kFilterButton));
    // Shown as typed, with the shortcut, never as the stored @n form.
    EXPECT_EQ(u.Dialog().GetDlgItemText(CInterviewSelectionGroup::kFilter), "SEXE = 1");
    nuvtest::Prompter().AnswerMessage(IDOK, "'" + txt + "' :\nExportation terminée : 0 erreur(s) - ");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kExportDelimited);
  const auto rows = TextLines(txt);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), "SEXE\tSUCRE");
  int men = 0;
  {
    CDBStructure db(survey);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
    for (const std::int32_t id : ids) {
      CMasqueSaisie m(q.get());
      ASSERT_TRUE(db.ReadMasque(m, id, false));
      const CQuestion& sex = q->GetQuestion(q->FindQuestionByShortcut("SEXE"));
      const int slot = m.TrouverCodeQuestion(sex.GetCodeQuestion(), 2, 0);
      if (slot >= 0 && !m.GetReponse(slot).m_codes.empty() &&
          m.GetReponse(slot).m_codes.front() == sex.GetModalite(0).GetCode())
        ++men;
    }
  }
  EXPECT_EQ(static_cast<int>(rows.size()) - 1, men);
}

// The level import's source ids fill as its path is typed, letter by
// letter, without leaving the field; a path that names no survey empties
// them again. Its labels speak French.
TEST_F(WindowTest, TheLevelImportFillsItsIdsAsThePathIsTyped) {
  const std::string walked = WalkedSurvey(m_dir, 3);
  ASSERT_FALSE(walked.empty());
  const std::string second = m_dir.File("second.qes");
  std::filesystem::copy_file(walked, second);
  Start({walked});
  const unsigned questions = static_cast<unsigned>(ReadSurvey(second)->GetNbreQuestion());
  DriveDialog(CImportLevelDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& d = static_cast<CImportLevelDlg&>(u.Dialog());
    EXPECT_EQ(d.GetDlgItemText(kImportSurveyIdLabel), "ID de l'enquête :");
    auto* path = d.Item<wxTextCtrl>(kImportSourcePath);
    ASSERT_NE(path, nullptr);
    path->SetFocus();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == path; }));
    std::string typed;
    for (const char c : second) {
      typed += c;
      u.Type(std::string(1, c));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return path->GetValue().utf8_string() == typed; })) << typed;
      if (typed.size() + 1 < second.size()) EXPECT_EQ(d.SourceKey()->GetCount(), 0u) << typed;
    }
    EXPECT_EQ(d.SourceKey()->GetCount(), questions);
    path->SetValue(wxString::FromUTF8(second + "x"));
    EXPECT_EQ(d.SourceKey()->GetCount(), 0u);
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  FromMenu(CMainFrame::kImportLevel);
}

// A damaged copy of the sample (a leaf of its largest answer table spoilt):
// the open offers the repair once the window shows; declined there, the
// menu's compaction asks again, repairs, keeps the damaged file beside and
// names, in French, the questions and interviews that lost answers.
// The open-time check runs beside the window; closing the survey's tab from
// the menu stops it at its next step, and the program ends without waiting
// for the rest of it. (Its first step waits here until the tab is closed,
// and each one after is slow.)
TEST_F(WindowTest, ClosingTheSurveyStopsItsOpenTimeCheck) {
  static std::atomic<int> s_steps{0};
  static std::atomic<bool> s_closed{false};
  s_steps = 0;
  s_closed = false;
  platform::jet::g_checkStep = [] {
    if (++s_steps == 1)
      while (!s_closed) wxMilliSleep(5);
    else
      wxMilliSleep(20);
  };
  CMainFrame& frame = Start({m_survey});
  ASSERT_EQ(frame.Children().size(), 1u);
  for (int i = 0; i < 2000 && s_steps == 0; ++i) nuvtest::PumpRounds(1);
  ASSERT_GT(s_steps.load(), 0) << "the check did not start";
  FromMenu(CMainFrame::kFileClose);
  ASSERT_EQ(frame.Children().size(), 0u);
  s_closed = true;
  // Time for a check that went on to take more steps; one stopped takes none.
  for (int i = 0; i < 20; ++i) {
    nuvtest::PumpRounds(1);
    wxMilliSleep(20);
  }
  EXPECT_EQ(s_steps.load(), 1) << "the check went on after its survey closed";
  m_app.ExitInstance();  // joins the check
  platform::jet::g_checkStep = nullptr;
}

// A survey open in a tab is held: an import over it, by another run's
// batch verb or by the window's own Importer, is refused as in use and
// leaves it byte for byte; once the tab is closed the same verb replaces it.
TEST_F(WindowTest, AnImportOverTheSurveyOfATabIsRefusedUntilTheTabCloses) {
  const std::string program = nuvtest::EnvValue("NUV_NUVRATOOLS");
  const std::string meta = m_dir.File("exported.sss"), said = m_dir.File("said.txt");
  const auto batch = [&](const std::string& verb, const std::string& more, std::string& out) {
    const int status = std::system(("'" + program + "' '" + m_survey + "' " + verb + " " + more + " 'datafile:" + meta +
                                    "' > '" + said + "' 2>&1")
                                       .c_str());
    out = FileBytes(said);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out;
  ASSERT_EQ(batch("exporttriples", "generate completes incompletes", out), 0) << out;
  const std::string before = FileBytes(m_survey);
  CMainFrame& frame = Start({m_survey});
  ASSERT_EQ(frame.Children().size(), 1u);
  EXPECT_NE(batch("importtriples", "", out), 0) << out;
  EXPECT_NE(out.find("est utilisé par un autre programme"), std::string::npos) << out;
  EXPECT_TRUE(FileBytes(m_survey) == before) << "the batch import wrote over the tab's survey";
  // The window's own Importer onto the tab's survey: asked, then refused.
  DriveDialog(CImportTripleSDlg::IDD, [&](nuvtest::CDialogUser& u) {
    TypeInto(u, 1000, meta);
    TypeInto(u, 1002, m_survey);
    nuvtest::Prompter().AnswerMessage(IDYES, "existe déjà");
    nuvtest::Prompter().AnswerMessage(IDOK, "est utilisé par un autre programme");
    nuvtest::Prompter().AnswerMessage(IDOK, "est inchangé");
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_TRUE(u.Dialog().IsOpen());
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  FromMenu(CMainFrame::kImportTripleSXml);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(frame.Children().size(), 1u);
  EXPECT_TRUE(FileBytes(m_survey) == before) << "the window's import wrote over its tab's survey";
  // The tab's own compaction still has the file to itself.
  nuvtest::Prompter().AnswerMessage(IDOK);
  FromMenu(CMainFrame::kCompact);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_NE(batch("importtriples", "", out), 0) << "the tab let go of its survey after its compaction";
  FromMenu(CMainFrame::kFileClose);
  ASSERT_EQ(frame.Children().size(), 0u);
  EXPECT_EQ(batch("importtriples", "", out), 0) << out;
  EXPECT_FALSE(FileBytes(m_survey) == before) << "the import did not replace the survey";
  EXPECT_EQ(Interviews(), kInterviews);
}

// Python's sqlite3 holds a write transaction with a change: the menu's
// "Compacter et réparer" waits in the shared wait window, which the user
// leaves by its Cancel button; the compaction refuses by its case, the file
// byte for byte as it was. The client's commit then lands and is read back,
// and the menu's compaction keeps it.
TEST_F(WindowTest, CompactionFromTheMenuWaitsForAnOpenWriteTransactionThenRefuses) {
  if (std::system("command -v python3 >/dev/null 2>&1 && command -v sqlite3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 and the sqlite3 shell are needed";
  CMainFrame& frame = Start({m_survey});
  ASSERT_NE(frame.ActiveChild(), nullptr);
  toolstest::CHeldWrite client(m_survey);
  ASSERT_TRUE(client.Held());
  const std::string before = FileBytes(m_survey);
  {
    nuvtest::CLockWaitWatch watch(*frame.ActiveChild(), frame, "nuvratools-compact-wait");
    nuvtest::Prompter().AnswerMessage(IDOK, "rien n'a été écrit");
    FromMenu(CMainFrame::kCompact);
    ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }, 20000));
    EXPECT_GE(watch.ShownAtMs(), 0) << "no wait window";
    EXPECT_TRUE(watch.Painted()) << "the survey's window did not paint during the wait";
    EXPECT_FALSE(watch.TopTookInput());
  }
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  const std::string said = nuvtest::Prompter().History().back().text;
  EXPECT_EQ(said.find("non reconnu"), std::string::npos) << said;
  EXPECT_NE(said.find(m_survey), std::string::npos) << said;
  EXPECT_TRUE(FileBytes(m_survey) == before) << "the survey changed under the open transaction";
  EXPECT_TRUE(client.Commit()) << "the client's COMMIT did not land";
  const std::string agent = "test \"$(sqlite3 '" + m_survey +
                            "' 'SELECT CodeEnqueteur FROM [NUV Reponse1] ORDER BY Cle1 LIMIT 1')\" = 77";
  EXPECT_EQ(std::system(agent.c_str()), 0) << "the client's commit is not in the survey";
  nuvtest::Prompter().AnswerMessage(IDOK);
  FromMenu(CMainFrame::kCompact);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(std::system(agent.c_str()), 0) << "the compaction lost the client's commit";
  EXPECT_EQ(std::system(("test \"$(sqlite3 '" + m_survey + "' 'PRAGMA integrity_check')\" = ok").c_str()), 0);
}

// A survey this user cannot write, made immutable, and by its modes and its
// folder's (in a run of its own bound by them where the user is root), opens
// saying so in one sentence; every command of the bar that would write to
// it shows greyed once its menu is opened, while reads and exports to other
// files stay, and a greyed one chosen does nothing: the file stays byte for
// byte. A writable survey offers the same commands.
TEST_F(WindowTest, AnUnwritableSurveyOpensSayingItIsReadOnlyAndGreysWhatWouldWriteToIt) {
  namespace fs = std::filesystem;
  const bool byModes = nuvtest::EnvValue("NUV_UNWRITABLE_BY_MODES") == "1";
  const bool root = ::geteuid() == 0;
  if (root && !byModes) {
    std::string said;
    const bool passed = nuvtest::RerunBoundByModes("NUV_UNWRITABLE_BY_MODES", m_dir.File("modes.log"));
    (void)platform::files::ReadFile(m_dir.File("modes.log"), said);
    EXPECT_TRUE(passed) << said;
  }
  const std::string folder = m_dir.File("lecture");
  fs::create_directory(folder);
  const std::string locked = folder + "/protege.qes";
  fs::copy_file(m_survey, locked);
  const bool modes = byModes || !root;
  const nuvtest::CUnwritableFile unwritable(locked, modes);
  if (!unwritable.Made()) GTEST_SKIP() << "no immutable files here (the file system has none)";
  const std::string before = FileBytes(locked);
  const bool french = platform::ui::ProgramSpeaksFrench();
  const std::string opened = platform::ui::FileText(french, platform::ui::filetexts::kOpenedReadOnly, {locked});
  ASSERT_FALSE(opened.empty());
  const auto boxesSince = [](std::size_t from) {
    std::vector<std::string> boxes;
    for (std::size_t i = from; i < nuvtest::Prompter().History().size(); ++i)
      if (nuvtest::Prompter().History()[i].kind == platform::ui::CTestPrompter::Kind::Message)
        boxes.push_back(nuvtest::Prompter().History()[i].text);
    return boxes;
  };
  // Each command of the bar, "path enabled" a line, those of `reads` or
  // writing to the survey only.
  const std::vector<unsigned> reads = {CMainFrame::kExportXml, CMainFrame::kExportSav, CMainFrame::kCheckStructure,
                                       CMainFrame::kFileClose};
  const auto shownCommands = [&](CMainFrame& frame, int& writing) {
    std::string out;
    writing = 0;
    for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadMenuBar(frame)) {
      if (item.submenu || item.id == 0) continue;
      const unsigned id = platform::ui::CommandId(static_cast<int>(item.id));
      const bool writes = WritesToSurvey(id);
      if (!writes && std::find(reads.begin(), reads.end(), id) == reads.end()) continue;
      writing += writes;
      // A command of a submenu the toolkit greys whole shows so.
      out += std::to_string(id) + (writes ? " w " : " r ") + (item.enabled ? "1\n" : "0\n");
    }
    return out;
  };
  // Greyed by their own need whatever the file: the coding wants an open
  // question selected, the folder's repair a column-wise folder.
  const std::set<std::string> ownNeed = {std::to_string(CMainFrame::kPostCode),
                                         std::to_string(CMainFrame::kFixInverted)};
  const auto expected = [&](const std::string& shown, bool readOnly) {
    std::string out;
    std::istringstream lines(shown);
    for (std::string id, kind, state; lines >> id >> kind >> state;)
      out += id + " " + kind + " " + ((readOnly && kind == "w") || ownNeed.count(id) ? "0\n" : "1\n");
    return out;
  };
  std::size_t from = nuvtest::Prompter().History().size();
  nuvtest::Prompter().AnswerMessage(IDOK, opened);
  CMainFrame& frame = Start({locked});
  ASSERT_NE(frame.ActiveChild(), nullptr);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(boxesSince(from), std::vector<std::string>{opened});
  int writing = 0;
  const std::string shown = shownCommands(frame, writing);
  EXPECT_GE(writing, 20) << shown;
  EXPECT_EQ(shown, expected(shown, true));
  Screenshot(frame, "nuvratools-read-only.png");
  from = nuvtest::Prompter().History().size();
  EXPECT_FALSE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(CMainFrame::kCompact)));
  EXPECT_FALSE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(CMainFrame::kDeleteAll)));
  nuvtest::PumpRounds(5);
  EXPECT_TRUE(boxesSince(from).empty());
  EXPECT_TRUE(FileBytes(locked) == before) << "the read-only survey changed";
  // Writable, the same commands are there to choose.
  ASSERT_TRUE(frame.OpenSurvey(m_survey));
  nuvtest::PumpRounds(5);
  ASSERT_FALSE(frame.ActiveChild()->ReadOnly());
  const std::string offered = shownCommands(frame, writing);
  EXPECT_EQ(offered, expected(offered, false));
}

// Another client commits beside the menu's "Compacter et réparer" at the
// moments a table of seeds gives, or every 20 ms throughout, on the sound
// survey and on a damaged one: each commit it was told of is in the survey
// afterwards, none is refused, the shell finds
// the file whole; a compaction the client keeps from its lock says the
// file is in use, never that it is no survey.
TEST_F(WindowTest, AnotherClientsCommitsBesideTheMenusCompactionAreKept) {
  if (std::system("command -v python3 >/dev/null 2>&1 && command -v sqlite3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 and the sqlite3 shell are needed";
  const std::string survey = WalkedSurvey(m_dir, 300);
  ASSERT_FALSE(survey.empty());
  ASSERT_EQ(toolstest::Enlarge(survey, 16), "");
  const std::string interviews = toolstest::Shell(survey, "SELECT count(*) FROM [NUV Reponse1]");
  CMainFrame& frame = Start({survey});
  ASSERT_NE(frame.ActiveChild(), nullptr);
  const auto compact = [&](bool damaged = false) {
    nuvtest::Prompter().Reset();
    if (damaged) nuvtest::Prompter().AnswerMessage(IDYES, "endommag");  // the repair is asked for first
    nuvtest::Prompter().AnswerMessage(IDOK);
    FromMenu(CMainFrame::kCompact);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    return nuvtest::Prompter().History().empty() ? std::string() : nuvtest::Prompter().History().back().text;
  };
  const auto start = std::chrono::steady_clock::now();
  compact();
  const long whole =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // 0: a commit every 20 ms; the last two on a copy with a leaf page of the
  // answers spoilt, which the compaction repairs first.
  for (const std::uint32_t seed : {1681u, 1682u, 1683u, 0u, 1684u, 1685u}) {
    const bool damaged = seed >= 1684u;
    SCOPED_TRACE("seed " + std::to_string(seed) + (damaged ? " damaged" : ""));
    if (damaged) ASSERT_TRUE(toolstest::SpoilLeafPage(survey, "NUV Reponse2", 40));
    std::vector<long> moments;
    if (seed == 0) {
      for (long m = 0; m < whole * 3 / 2 + 200; m += 20) moments.push_back(m);
    } else {
      std::mt19937 rng(seed);
      for (int k = 0; k < 6; ++k) moments.push_back(std::uniform_int_distribution<long>(0, whole * 6 / 5)(rng));
      std::sort(moments.begin(), moments.end());
    }
    const std::string kept = DamagedCopyName(survey);
    toolstest::CSeededWriter writer(survey, moments);
    const std::string said = compact(damaged);
    writer.Finish();
    EXPECT_EQ(said.find("non reconnu"), std::string::npos) << said;
    // A client's commit in the repair's unlocked moment refuses it as held:
    // the next one repairs.
    if (damaged && said.find("utilisé par un autre programme") != std::string::npos) compact(true);
    EXPECT_EQ(writer.refused, std::vector<std::string>{});
    EXPECT_EQ(writer.committed.size(), moments.size());
    EXPECT_EQ(toolstest::WrittenRows(survey), writer.committed);
    EXPECT_EQ(toolstest::Shell(survey, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(toolstest::Shell(survey, "SELECT count(*) FROM [NUV Reponse1]"), interviews);
    if (damaged) EXPECT_TRUE(std::filesystem::exists(kept)) << said;
    std::filesystem::remove(kept);
    toolstest::Shell(survey, "DELETE FROM W");
  }
}

TEST_F(WindowTest, ADamagedSurveyIsOfferedItsRepairAndKeptBeside) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 shell is needed";
  const std::string path = m_dir.File("abime.qes");
  {
    std::string error;
    auto survey = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(survey) << error;
    ASSERT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(path, 150, work)) << work.error;
  }
  auto shell = [&](const std::string& sql) {
    std::string out;
    if (FILE* p = ::popen(("sqlite3 '" + path + "' \"" + sql + "\"").c_str(), "r")) {
      char buf[256];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  const std::string table = shell(
      "SELECT name FROM dbstat WHERE name LIKE 'NUV Reponse%' AND name<>'NUV Reponse1' AND pagetype='leaf' "
      "GROUP BY name ORDER BY count(*) DESC LIMIT 1");
  ASSERT_FALSE(table.empty());
  std::istringstream leaves(shell("SELECT pageno FROM dbstat WHERE name='" + table + "' AND pagetype='leaf' ORDER BY pageno"));
  std::vector<long> pages;
  for (long p; leaves >> p;) pages.push_back(p);
  ASSERT_GE(pages.size(), 3u);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((pages[pages.size() / 2] - 1) * 4096);
    const std::string junk(4096, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  std::string damaged;
  platform::files::ReadFile(path, damaged);
  const std::string kept = m_dir.File("abime.endommage.qes");
  nuvtest::Prompter().AnswerMessage(IDNO, "« " + kept + " »");
  Start({path});
  // The check runs beside the window: its question comes once it ends.
  for (int i = 0; i < 20000 && nuvtest::Prompter().Pending() > 0; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(1);
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the open offered no repair";
  // In French only: SQLite's lines stay out of the sentence.
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  const std::string offer = nuvtest::Prompter().History().back().text;
  EXPECT_NE(offer.find("des pages du fichier sont endommagées"), std::string::npos) << offer;
  EXPECT_EQ(offer.find("page "), std::string::npos) << offer;
  EXPECT_FALSE(std::filesystem::exists(kept));
  // "Non" to the menu's question leaves the file as it was, and says nothing more.
  nuvtest::Prompter().AnswerMessage(IDNO, "endommagé");
  const std::size_t shownBefore = nuvtest::Prompter().History().size();
  FromMenu(CMainFrame::kCompact);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(nuvtest::Prompter().History().size(), shownBefore + 1);
  EXPECT_TRUE(FileBytes(path) == damaged) << "the survey changed after Non";
  EXPECT_FALSE(std::filesystem::exists(kept));
  nuvtest::Prompter().AnswerMessage(IDYES, "endommagé");
  nuvtest::Prompter().AnswerMessage(IDOK, "lignes gardées");
  FromMenu(CMainFrame::kCompact);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::string shown = nuvtest::Prompter().History().back().text;
  EXPECT_NE(shown.find(table + ", "), std::string::npos) << shown;
  EXPECT_NE(shown.find("interviews "), std::string::npos) << shown;
  EXPECT_NE(shown.find("« " + kept + " »"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("rows"), std::string::npos) << shown;
  std::string keptBytes;
  platform::files::ReadFile(kept, keptBytes);
  EXPECT_TRUE(keptBytes == damaged) << "the damaged file is kept byte for byte";
  EXPECT_EQ(shell("PRAGMA integrity_check"), "ok");
}

namespace {

// The text a progress window shows above its bar.
std::string GaugeText(wxDialog& gauge) {
  for (wxWindow* child : gauge.GetChildren())
    if (auto* text = dynamic_cast<wxStaticText*>(child)) return text->GetLabel().utf8_string();
  return {};
}

}  // namespace

// A damaged copy of the sample enlarged to 200,000 interviews, repaired as a
// user reaches it: from the open's offer and from the menu, under the
// progress window. The bar moves and the window names what it reads; Annuler
// clicked with the pointer at a seeded moment (during the file's check, then
// while a table is read) leaves the survey byte for byte, with no work file
// and no kept copy beside it. Left to run, the repair ends: the damaged file
// is kept beside, the stock shell's check passes and the tree shows the survey.
TEST_F(WindowTest, TheRepairRunsUnderItsProgressWindowAndAnnulerLeavesTheSurvey) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 shell is needed";
  constexpr int kCopies = 1333;  // 150 interviews and their copies: 200,100
  const std::string path = m_dir.File("grande.qes");
  {
    std::string error;
    auto survey = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(survey) << error;
    ASSERT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(path, 150, work)) << work.error;
  }
  auto shell = [&](const std::string& sql) {
    std::string out;
    if (FILE* p = ::popen(("sqlite3 '" + path + "' \"" + sql + "\"").c_str(), "r")) {
      char buf[256];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  // Every table of interview rows copied under new interview numbers.
  {
    // (Names in double quotes made by char(34): the statement goes through the shell's command line.)
    const std::string copies = shell(
        "SELECT 'WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<" + std::to_string(kCopies) +
        ") INSERT INTO ' || char(34) || m.name || char(34) || ' (' || group_concat(char(34) || p.name || char(34), ',') "
        "|| ') SELECT ' || group_concat(CASE WHEN p.name='Cle1' THEN 'Cle1+k.i*1000' ELSE char(34) || p.name || "
        "char(34) END, ',') || ' FROM ' || char(34) || m.name || char(34) || ', k;' FROM sqlite_master m, "
        "pragma_table_info(m.name) p WHERE m.type='table' AND m.name NOT LIKE '__jet%' GROUP BY m.name "
        "HAVING sum(p.name='Cle1')>0");
    ASSERT_FALSE(copies.empty());
    const std::string sql = m_dir.File("copies.sql");
    std::ofstream(sql) << "BEGIN;\n" << copies << "\nCOMMIT;\n";
    ASSERT_EQ(std::system(("sqlite3 '" + path + "' < '" + sql + "'").c_str()), 0) << copies;
    std::filesystem::remove(sql);
  }
  const std::string interviews = shell("SELECT count(*) FROM \\\"NUV Reponse1\\\"");
  ASSERT_EQ(interviews, std::to_string(150 * (kCopies + 1)));
  const std::string table = shell(
      "SELECT name FROM dbstat WHERE name LIKE 'NUV Reponse%' AND name<>'NUV Reponse1' AND pagetype='leaf' "
      "GROUP BY name ORDER BY count(*) DESC LIMIT 1");
  ASSERT_FALSE(table.empty());
  std::istringstream leaves(shell("SELECT pageno FROM dbstat WHERE name='" + table + "' AND pagetype='leaf' ORDER BY pageno"));
  std::vector<long> pages;
  for (long p; leaves >> p;) pages.push_back(p);
  ASSERT_GE(pages.size(), 3u);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((pages[pages.size() / 2] - 1) * 4096);
    const std::string junk(4096, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  const std::string damaged = FileBytes(path);
  const std::string kept = m_dir.File("grande.endommage.qes");
  std::mt19937 seed(167);
  // The progress window watched every 25 ms: its bar and text, and Annuler
  // pointed at, then clicked, `moment` rounds after the window first names
  // `from` (when given).
  struct SWatch {
    std::vector<int> bars;
    std::vector<std::string> texts;
    bool clicked = false, frameEnabled = true, pictured = false;
    bool checkShownBeforeAsked = false;  // the file's check on screen while its question is still to come
  };
  auto run = [&](bool fromOpen, const std::string& from, int moment, SWatch& seen) {
    int served = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      wxDialog* gauge = ShownGauge();
      if (!gauge || seen.clicked) return;
      if (CMainFrame* frame = m_app.GetMainFrame()) seen.frameEnabled = seen.frameEnabled && frame->IsEnabled();
      seen.bars.push_back(BarOf(*gauge));
      seen.texts.push_back(GaugeText(*gauge));
      if (gauge->IsShownOnScreen() && seen.texts.back().find("Vérification du fichier") != std::string::npos &&
          nuvtest::Prompter().Pending() == 2u)
        seen.checkShownBeforeAsked = true;
      if (moment <= 0) {
        if (!seen.pictured && seen.texts.back().find("Réparation de «") != std::string::npos) {
          DialogPicture(*gauge, "nuvratools-repair-progress.png");
          seen.pictured = true;
        }
        return;
      }
      if (served == 0 && !from.empty() && seen.texts.back().find(from) == std::string::npos) return;
      wxWindow* button = nullptr;
      for (wxWindow* child : gauge->GetChildren())
        if (child->GetLabel() == "Annuler") button = child;
      if (!button || !button->IsEnabled()) return;
      const wxRect r = button->GetScreenRect();
      wxUIActionSimulator hand;
      if (++served == moment) hand.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
      if (served > moment && r.Contains(wxGetMousePosition())) {
        hand.MouseClick();
        seen.clicked = nuvtest::PumpUntil([&] { return !button->IsEnabled(); }, 30000);
      }
    });
    timer.Start(25);
    if (fromOpen) {
      Start({path});
      // The check beside the window offers the repair once it ends.
      nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }, 600000);
    } else {
      FromMenu(CMainFrame::kCompact);
    }
    timer.Stop();
  };
  for (const bool fromOpen : {true, false}) {
    SCOPED_TRACE(fromOpen ? "the open's offer" : "the menu");
    SWatch seen;
    nuvtest::Prompter().AnswerMessage(IDYES, "des pages du fichier sont endommagées");
    nuvtest::Prompter().AnswerMessage(IDOK, "Réparation annulée : « " + path + " » est tel qu'il était.");
    run(fromOpen, fromOpen ? "Vérification du fichier" : "Réparation de «",
        std::uniform_int_distribution<int>(2, 6)(seed), seen);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    nuvtest::Prompter().Reset();
    EXPECT_TRUE(seen.clicked) << "the repair ended before its moment";
    EXPECT_FALSE(seen.frameEnabled) << "the frame takes commands while the repair runs";
    // From the menu the damage is found by the compaction's own check, under
    // its window: the wait shows from the start, and the file is read once.
    if (!fromOpen) EXPECT_TRUE(seen.checkShownBeforeAsked) << "no progress window during the check";
    ASSERT_FALSE(seen.bars.empty());
    EXPECT_TRUE(FileBytes(path) == damaged) << "Annuler changed the survey";
    EXPECT_FALSE(std::filesystem::exists(path + ".repair"));
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_TRUE(m_app.GetMainFrame()->IsEnabled());
  }
  // Left to run from the menu, the repair ends.
  SWatch seen;
  nuvtest::Prompter().AnswerMessage(IDYES, "des pages du fichier sont endommagées");
  nuvtest::Prompter().AnswerMessage(IDOK, "« " + kept + " »");
  run(false, {}, 0, seen);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  for (const auto& shown : nuvtest::Prompter().History()) {
    EXPECT_EQ(shown.text.find("page "), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("rows"), std::string::npos) << shown.text;
  }
  nuvtest::Prompter().Reset();
  ASSERT_GE(seen.bars.size(), 2u);
  EXPECT_LT(seen.bars.front(), seen.bars.back()) << "the bar did not move";
  EXPECT_TRUE(seen.pictured) << "the window never named the table it read";
  EXPECT_TRUE(seen.checkShownBeforeAsked) << "no progress window during the check";
  EXPECT_TRUE(std::any_of(seen.texts.begin(), seen.texts.end(),
                          [&](const std::string& t) { return t.find("« " + table + " »") != std::string::npos; }));
  EXPECT_TRUE(FileBytes(kept) == damaged) << "the damaged file is kept byte for byte";
  EXPECT_FALSE(std::filesystem::exists(path + ".repair"));
  EXPECT_EQ(shell("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(shell("SELECT count(*) FROM \\\"NUV Reponse1\\\""), interviews);
  ASSERT_NE(m_app.GetMainFrame()->ActiveChild(), nullptr);
  CNuvraToolsView& tree = m_app.GetMainFrame()->ActiveChild()->View();
  wxTreeItemIdValue cookie;
  EXPECT_TRUE(tree.GetFirstChild(tree.GetRootItem(), cookie).IsOk());
}

// A copy of the sample whose table list has one byte changed in a table's
// statement does not open: the open offers the repair, in French, which
// makes the statement again from the catalogue; the tree then shows the
// survey with every interview, and the damaged file is kept beside.
TEST_F(WindowTest, ASurveyWhoseTableListIsDamagedIsOfferedItsRepairAtOpen) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 shell is needed";
  const std::string path = m_dir.File("liste.qes");
  {
    std::string error;
    auto survey = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(survey) << error;
    ASSERT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(path, 150, work)) << work.error;
  }
  std::string damaged;
  platform::files::ReadFile(path, damaged);
  const std::size_t at = damaged.find("CREATE TABLE \"NUV Reponse2\"");
  ASSERT_NE(at, std::string::npos);
  damaged[damaged.find("BETWEEN", at) + 6] = 'M';
  std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
  const std::string kept = m_dir.File("liste.endommage.qes");
  nuvtest::Prompter().AnswerMessage(IDYES, "la liste des tables est illisible");
  nuvtest::Prompter().AnswerMessage(IDOK, "« " + kept + " »");
  CMainFrame& frame = Start({path});
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the open offered no repair";
  for (const auto& shown : nuvtest::Prompter().History())
    EXPECT_EQ(shown.text.find("syntax"), std::string::npos) << shown.text;
  ASSERT_NE(frame.ActiveChild(), nullptr) << "the repaired survey did not open";
  CNuvraToolsView& tree = frame.ActiveChild()->View();
  wxTreeItemIdValue cookie;
  EXPECT_TRUE(tree.GetFirstChild(tree.GetRootItem(), cookie).IsOk());
  std::string keptBytes;
  platform::files::ReadFile(kept, keptBytes);
  EXPECT_TRUE(keptBytes == damaged) << "the damaged file is kept byte for byte";
  std::string check, count;
  if (FILE* p = ::popen(("sqlite3 '" + path + "' 'PRAGMA integrity_check' 'SELECT count(*) FROM \"NUV Reponse1\"'").c_str(), "r")) {
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) check.append(buf, n);
    ::pclose(p);
  }
  EXPECT_EQ(check, "ok\n150\n");
}

// The question tree opens on its first rows: the survey's first question is
// on screen and is the first row shown.
TEST_F(WindowTest, TheQuestionTreeOpensOnItsFirstRow) {
  CMainFrame& frame = Start({m_survey});
  ASSERT_NE(frame.ActiveChild(), nullptr);
  CNuvraToolsView& tree = frame.ActiveChild()->View();
  for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = tree.GetFirstChild(tree.GetRootItem(), cookie);
  ASSERT_TRUE(first.IsOk());
  EXPECT_EQ(tree.GetItemText(first).utf8_string(), m_q->GetQuestion(0).GetShortcut());
  EXPECT_TRUE(tree.IsVisible(first));
  EXPECT_TRUE(tree.GetFirstVisibleItem() == first);
}

namespace {

// A Triple-S survey of two variables: S (1 or 2) and N, the line's number.
constexpr const char* kCancelText =
    "SSS\r\nVERSION 1.1\r\nSURVEY\r\n  RECORD A\r\n"
    "    VARIABLE 1\r\n      NAME \"S\"\r\n      TYPE SINGLE\r\n      POSITION 1 TO 1\r\n"
    "      VALUES\r\n        1 \"Un\"\r\n        2 \"Deux\"\r\n      END VALUES\r\n    END VARIABLE\r\n"
    "    VARIABLE 2\r\n      NAME \"N\"\r\n      TYPE QUANTITY\r\n      POSITION 2 TO 7\r\n"
    "      VALUES\r\n        0 TO 999999\r\n      END VALUES\r\n    END VARIABLE\r\n"
    "  END RECORD\r\nEND SURVEY\r\nEND SSS\r\n";
constexpr const char* kCancelXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sss version=\"2.0\"><survey><record ident=\"A\">"
    "<variable ident=\"1\" type=\"single\"><name>S</name><label>S</label><position start=\"1\" finish=\"1\"/>"
    "<values><value code=\"1\">Un</value><value code=\"2\">Deux</value></values></variable>"
    "<variable ident=\"2\" type=\"quantity\"><name>N</name><label>N</label><position start=\"2\" finish=\"7\"/>"
    "<values><range from=\"0\" to=\"999999\"/></values></variable></record></survey></sss>\n";

// The names in `folder` an import or a merge leaves beside its target.
std::vector<std::string> LeftBeside(const std::string& folder) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".nuv", 0) == 0 || name.find(".tmp") != std::string::npos ||
        name.find(".import.") != std::string::npos)
      left.push_back(name);
  }
  return left;
}

// The survey's tables and rows as the sqlite3 shell dumps them, without the
// store's autonumber counters; empty without the shell.
std::string DumpBesideCounters(const std::string& path) {
  const std::string out = path + ".dump";
  const std::string command = "sqlite3 -readonly '" + path + "' .dump | grep -v '^INSERT INTO __jet_table' > '" + out + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::string text = FileBytes(out);
  std::filesystem::remove(out);
  return text;
}

}  // namespace

// Annuler clicked with the pointer in the progress window at a seeded
// moment of each import into a new survey (Triple-S text and XML, the
// delimited import, a workbook, a database table) and each merge into the
// open survey (by id, as a level), over an existing survey of 100,000
// interviews and into a new name. An existing target is asked about first,
// and "Non" runs nothing. The target stays byte for byte (the open survey a
// merge rolls back: every table and row), nothing is left beside it, the
// message says so; while the dialog stays open the frame's menus do not open
// and the survey's tab does not close.
TEST_F(WindowTest, AnnulerInEveryImportLeavesItsTargetByteForByte) {
  constexpr int kLines = 100000;
  const std::string meta = m_dir.File("big.sss"), xml = m_dir.File("bigx.xml"), delimited = m_dir.File("big.txt");
  const std::string book = m_dir.File("big.xlsx"), table = m_dir.File("big.mdb");
  {
    std::string rows = "<row><c t=\"inlineStr\"><is><t>S</t></is></c><c t=\"inlineStr\"><is><t>N</t></is></c></row>";
    for (int i = 1; i <= kLines; ++i)
      rows += "<row><c><v>" + std::to_string(1 + i % 2) + "</v></c><c><v>" + std::to_string(i) + "</v></c></row>";
    HZIP zip = CreateZipZ(book);
    ZipAdd(zip, "xl/workbook.xml",
           "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
    ZipAdd(zip, "xl/_rels/workbook.xml.rels",
           "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    ZipAdd(zip, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>");
    ASSERT_EQ(CloseZipZ(zip), ZR_OK);
    platform::jet::Database::Create(table).Execute("CREATE TABLE t (S LONG, N LONG)");
    const std::string fill = "sqlite3 '" + table + "' 'WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k "
                             "WHERE i < " + std::to_string(kLines) + ") INSERT INTO t SELECT 1 + i % 2, i FROM k'";
    ASSERT_EQ(std::system(fill.c_str()), 0);
  }
  {
    std::string data, text = "S;N\r\n";
    data.reserve(kLines * 9);
    for (int i = 1; i <= kLines; ++i) {
      char line[32];
      std::snprintf(line, sizeof line, "%d%6d\r\n", 1 + i % 2, i);
      data += line;
      text += std::to_string(1 + i % 2) + ";" + std::to_string(i) + "\r\n";
    }
    std::ofstream(meta, std::ios::binary) << kCancelText;
    std::ofstream(xml, std::ios::binary) << kCancelXml;
    std::ofstream(m_dir.File("big.asc"), std::ios::binary) << data;
    std::ofstream(m_dir.File("bigx.asc"), std::ios::binary) << data;
    std::ofstream(delimited, std::ios::binary) << text;
  }
  // The existing survey, made whole by the same import.
  const std::string whole = m_dir.File("whole.qes"), second = m_dir.File("second.qes");
  {
    CTripleSTools tools;
    const SDataMapRun run = tools.ImportText(meta, whole, STripleSImport{});
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.records, kLines);
  }
  std::filesystem::copy_file(whole, second);
  // The open survey is merged into; a new one is imported over `target` or into `fresh`.
  const std::string target = m_dir.File("target.qes"), fresh = m_dir.File("fresh.qes"), open = m_dir.File("open.qes");
  std::filesystem::copy_file(whole, target);
  std::filesystem::copy_file(whole, open);
  CMainFrame& frame = Start({open});
  ASSERT_NE(frame.ActiveChild(), nullptr);
  const std::string targetBefore = FileBytes(target), openDump = DumpBesideCounters(open);
  ASSERT_FALSE(openDump.empty());
  std::mt19937 seed(140);
  struct SCase {
    const char* name;
    unsigned command;
    int dialog;
    bool merge;
  };
  const SCase cases[] = {{"Triple-S text", CMainFrame::kImportTripleS, CImportTripleSDlg::IDD, false},
                         {"Triple-S XML", CMainFrame::kImportTripleSXml, CImportTripleSDlg::IDD, false},
                         {"delimited", CMainFrame::kImportDelimited, 222, false},
                         {"workbook", CMainFrame::kImportExcel, 351, false},
                         {"database", CMainFrame::kImportDatabase, 224, false},
                         {"merge by id", CMainFrame::kMergeById, CImportLevelDlg::IDD, true},
                         {"level", CMainFrame::kImportLevel, CImportLevelDlg::IDD, true}};
  for (const SCase& c : cases) {
    for (const bool overExisting : {true, false}) {
      if (c.merge && !overExisting) continue;  // a merge writes into the open survey
      SCOPED_TRACE(std::string(c.name) + (overExisting ? " over a survey" : " into a new name"));
      const std::string into = c.merge ? open : overExisting ? target : fresh;
      const std::size_t children = frame.Children().size();
      // The moment: the progress window served this many times, then Annuler.
      const int moment = std::uniform_int_distribution<int>(2, 5)(seed);
      int served = 0;
      bool clicked = false, frameEnabled = true;
      wxTimer timer;
      timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* gauge = ShownGauge();
        if (!gauge || clicked) return;
        frameEnabled = frameEnabled && frame.IsEnabled();
        wxWindow* button = nullptr;
        for (wxWindow* child : gauge->GetChildren())
          if (child->GetLabel() == "Annuler") button = child;
        if (!button) return;
        const wxRect r = button->GetScreenRect();
        wxUIActionSimulator hand;
        if (++served == moment) hand.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        if (served == moment + 1) {
          hand.MouseClick();
          clicked = true;
        }
      });
      DriveDialog(c.dialog, [&](nuvtest::CDialogUser& u) {
        if (c.merge) {
          auto& d = static_cast<CImportLevelDlg&>(u.Dialog());
          nuvtest::Prompter().AnswerFile({second});
          EXPECT_TRUE(u.Click(kImportBrowse));
          for (wxBitmapComboBox* combo : {d.TargetKey(), d.SourceKey()}) {
            const int at = combo->FindString("N");
            ASSERT_NE(at, wxNOT_FOUND);
            combo->SetSelection(at);
          }
        } else if (c.dialog == 222) {
          TypeInto(u, 1014, delimited);
          TypeInto(u, 1030, into);
          TypeInto(u, 1032, ";");
        } else if (c.dialog == 351) {
          TypeInto(u, 1101, book);
          TypeInto(u, 1030, into);
        } else if (c.dialog == 224) {
          TypeInto(u, 1019, table);
          TypeInto(u, 1020, "SELECT * FROM [t]");
          TypeInto(u, 1030, into);
        } else {
          TypeInto(u, 1000, c.command == CMainFrame::kImportTripleS ? meta : xml);
          TypeInto(u, 1002, into);
        }
        // A typed name of an existing survey is asked about first; "Non" runs nothing.
        if (overExisting && !c.merge) {
          nuvtest::Prompter().AnswerMessage(IDNO, "existe déjà");
          EXPECT_TRUE(u.Click(IDOK));
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          EXPECT_TRUE(u.Dialog().IsOpen());
          EXPECT_TRUE(FileBytes(into) == targetBefore) << "the target changed after Non";
          nuvtest::Prompter().AnswerMessage(IDYES, "existe déjà");
        }
        nuvtest::Prompter().AnswerMessage(IDOK, "Importation annulée : '" + into + "' est inchangé");
        timer.Start(25);
        EXPECT_TRUE(u.Click(IDOK));
        timer.Stop();
        EXPECT_TRUE(clicked) << "the run ended before its moment " << moment;
        EXPECT_FALSE(frameEnabled) << "the frame takes commands while the run goes";
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        if (c.command == CMainFrame::kImportTripleSXml && overExisting && !nuvtest::Prompter().History().empty()) {
          const auto& said = nuvtest::Prompter().History().back();
          nuvtest::KeepMessagePicture(said.text, said.caption, said.type, "nuvratools-import-cancelled");
        }
        // The dialog stays, and keeps the frame and the survey's tab from the user.
        ASSERT_TRUE(u.Dialog().IsOpen());
        EXPECT_FALSE(frame.IsEnabled());
        EXPECT_FALSE(nuvtest::CMenuUser().TitleOpensMenu(frame, platform::ui::WxId(CMainFrame::kFileClose)))
            << "the frame's menus open under the dialog";
        EXPECT_EQ(frame.Children().size(), children);
        // The menu's try brought the frame up: the dialog is raised again for its button.
        u.Dialog().GetSafeHwnd()->Raise();
        nuvtest::PumpRounds();
        EXPECT_TRUE(u.Click(IDCANCEL));
      });
      FromMenu(c.command);
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      nuvtest::Prompter().Reset();
      EXPECT_TRUE(frame.IsEnabled());
      EXPECT_EQ(frame.Children().size(), children);
      if (!overExisting)
        EXPECT_FALSE(std::filesystem::exists(into));
      else if (!c.merge)
        EXPECT_TRUE(FileBytes(into) == targetBefore) << "the target changed";
      else
        // A merge runs in the open survey's transaction: its rollback keeps
        // every row, and the store keeps the autonumbers it handed out.
        EXPECT_EQ(DumpBesideCounters(open), openDump) << "the merge left rows behind";
      EXPECT_EQ(LeftBeside(m_dir.Path()), std::vector<std::string>{});
    }
  }
  // The same click opens the menu once no dialog holds the frame.
  EXPECT_TRUE(nuvtest::CMenuUser().TitleOpensMenu(frame, platform::ui::WxId(CMainFrame::kFileClose)));
}

namespace {

// The English words a sentence of ours would hold, once the paths and the
// outside libraries' texts (in « ») are taken out.
std::vector<std::string> EnglishWords(std::string text, const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    for (std::size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), " ");
  for (std::size_t open; (open = text.find("«")) != std::string::npos;) {
    const std::size_t close = text.find("»", open);
    text.erase(open, close == std::string::npos ? std::string::npos : close + std::string("»").size() - open);
  }
  static const std::set<std::string> english = {
      "the",     "is",      "not",   "no",    "of",      "file",   "must",   "cannot",  "missing",
      "invalid", "workbook", "sheet", "error", "row",    "rows",   "cell",   "cells",   "does",
      "exist",   "found",   "failed", "open",  "bad",    "order",  "too",    "large",   "shared",
      "strings", "reference", "has",  "and",   "with",   "without", "to",    "from",    "in",
      "could",   "unexpected", "while", "read", "reading", "out",   "there",  "this",   "connection"};
  std::vector<std::string> found;
  std::istringstream tokens(text);
  for (std::string token; tokens >> token;) {
    if (token.find('/') != std::string::npos) continue;  // a workbook's part
    std::string word;
    for (const char c : token + " ") {
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        continue;
      }
      if (english.count(word)) found.push_back(word);
      word.clear();
    }
  }
  return found;
}

}  // namespace

// A workbook that is missing, that is no workbook, that is cut short, or
// whose cell reference is bad: the batch verb and both windows that read
// workbooks say so in French, with no English sentence of ours.
TEST_F(WindowTest, EveryWorkbookFailureReadsInFrench) {
  const std::string program = nuvtest::EnvValue("NUV_NUVRATOOLS");
  const auto book = [&](const std::string& name, const std::string& rows) {
    const std::string path = m_dir.File(name);
    HZIP zip = CreateZipZ(path);
    ZipAdd(zip, "xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
    ZipAdd(zip, "xl/_rels/workbook.xml.rels",
           "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    ZipAdd(zip, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>");
    EXPECT_EQ(CloseZipZ(zip), ZR_OK);
    return path;
  };
  const std::string head = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>S</t></is></c></row>";
  std::string many = head;
  for (int i = 2; i < 3000; ++i)
    many += "<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i % 7) +
            "</v></c></row>";
  const std::string whole = FileBytes(book("whole.xlsx", many));
  const std::string cut = m_dir.File("cut.xlsx"), text = m_dir.File("text.xlsx");
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
  std::ofstream(text, std::ios::binary) << "S\n1\n";
  const struct {
    const char* name;
    std::string path;
    bool opens;  // its parts read: the fault shows on import
  } cases[] = {{"missing", m_dir.File("missing.xlsx"), false},
               {"no workbook", text, false},
               {"cut short", cut, false},
               {"bad cell reference", book("badref.xlsx", head + "<row r=\"2\"><c r=\"1A\"><v>1</v></c></row>"), true}};
  CMainFrame& frame = Start({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = m_dir.File("from-book.qes"), said = m_dir.File("said.txt");
    const std::vector<std::string> paths = {c.path, target, program};
    const int status = std::system(("'" + program + "' '" + target + "' importado 'datafile:" + c.path + "' > '" +
                                    said + "' 2>&1").c_str());
    const std::string out = FileBytes(said);
    EXPECT_NE(status, 0) << out;
    EXPECT_EQ(EnglishWords(out, paths), std::vector<std::string>{}) << out;
    EXPECT_FALSE(std::filesystem::exists(target));
    // The two windows: the source chosen with "...", then OK.
    for (const int dialog : {351, 224}) {
      SCOPED_TRACE(dialog);
      nuvtest::Prompter().Reset();
      DriveDialog(dialog, [&](nuvtest::CDialogUser& u) {
        nuvtest::Prompter().AnswerFile({c.path});
        if (!c.opens) nuvtest::Prompter().AnswerMessage(IDOK);
        EXPECT_TRUE(u.Click(1031));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        if (dialog == 224) TypeInto(u, 1020, "SELECT * FROM [S]");
        TypeInto(u, 1030, target);
        nuvtest::Prompter().AnswerMessage(IDOK);
        EXPECT_TRUE(u.Click(IDOK));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_TRUE(u.Click(IDCANCEL));
      });
      FromMenu(dialog == 351 ? CMainFrame::kImportExcel : CMainFrame::kImportDatabase);
      EXPECT_EQ(frame.Children().size(), 0u);
      EXPECT_FALSE(std::filesystem::exists(target));
      bool told = false;
      for (const auto& shown : nuvtest::Prompter().History()) {
        if (shown.kind != platform::ui::CTestPrompter::Kind::Message) continue;
        told = true;
        EXPECT_EQ(EnglishWords(shown.text, paths), std::vector<std::string>{}) << shown.text;
      }
      EXPECT_TRUE(told);
    }
  }
}

namespace {

// The toolkit's own choosers as the program shows them: each file or folder
// dialog runs for real; once GTK has mapped it and filled its places, its
// labels and buttons are read and it is cancelled. Message boxes and the
// program's dialogs go on to the scripted prompter.
class CChooserReader : public platform::ui::CPrompter {
 public:
  static CChooserReader& Install() {
    auto mine = std::make_unique<CChooserReader>();
    CChooserReader& self = *mine;
    self.m_scripted = platform::ui::SetPrompter(std::move(mine));
    return self;
  }
  void Uninstall() { platform::ui::SetPrompter(std::move(m_scripted)); }

  std::vector<std::set<std::string>> seen;  // per chooser, its texts without their access marks
  std::size_t finished = 0;

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    return m_scripted->MessageBox(text, caption, type);
  }
  bool FileDialog(const platform::ui::FileDialogRequest& request, std::vector<std::string>& out) override {
    Watch();
    const bool ok = platform::ui::CWxPrompter().FileDialog(request, out);
    m_timer.Stop();
    ++finished;
    return ok;
  }
  bool FolderDialog(const platform::ui::FolderDialogRequest& request, std::string& folder) override {
    Watch();
    const bool ok = platform::ui::CWxPrompter().FolderDialog(request, folder);
    m_timer.Stop();
    ++finished;
    return ok;
  }
  bool ColourDialog(std::uint32_t& colour) override { return m_scripted->ColourDialog(colour); }
  int ModalDialog(platform::ui::CModalWindow& window) override { return m_scripted->ModalDialog(window); }

 private:
  // Reads the mapped chooser until what it shows stops changing (its
  // places and columns fill in after it maps), then cancels it.
  void Watch() {
    seen.emplace_back();
    m_rounds = m_still = 0;
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      void* chooser = nuvtest::MappedFileChooser();
      if (!chooser) return;
      std::set<std::string>& texts = seen.back();
      const std::size_t before = texts.size();
      nuvtest::ReadShownTexts(chooser, texts);
      m_still = texts.size() == before ? m_still + 1 : 0;
      if (m_still < 6 && ++m_rounds < 200) return;
      m_timer.Stop();
      nuvtest::AnswerChooser(chooser, nuvtest::kChooserCancel);
    });
    m_timer.Start(50);
  }
  std::unique_ptr<platform::ui::CPrompter> m_scripted;
  wxTimer m_timer;
  int m_rounds = 0, m_still = 0;
};

}  // namespace

// The toolkit's open, save and folder choosers speak French in the French
// program whatever its caller's locale: started from the plain C locale
// (where gettext would ignore a language list) and from an English desktop
// (C.UTF-8 with LANGUAGE=en_US:en), through Fichier > Ouvrir, Importer >
// SPSS (.sav)... and Exporter > Interviews XML vers un répertoire...
TEST_F(WindowTest, TheToolkitsChoosersSpeakFrenchWhateverTheCallersLocale) {
  if (!dlsym(RTLD_DEFAULT, "gtk_dialog_response")) GTEST_SKIP() << "not the GTK toolkit";
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  const std::vector<std::string> english{"Cancel", "Open", "Save", "Select", "Name", "Name:", "Other Locations"};
  struct {
    unsigned command;
    std::vector<std::string> french;
  } choosers[] = {{CMainFrame::kFileOpen, {"Annuler", "Ouvrir", "Autres emplacements", "Nom"}},
                  {CMainFrame::kImportSav, {"Annuler", "Ouvrir", "Autres emplacements"}},
                  {CMainFrame::kExportXml, {"Annuler", "Enregistrer"}},
                  {CMainFrame::kExportXmlInterviews, {"Annuler", "Autres emplacements"}}};
  for (const char* caller : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(caller);
    ASSERT_TRUE(std::setlocale(LC_ALL, caller));
    ::setenv("LANGUAGE", "en_US:en", 1);
    platform::strings::SetLanguage(platform::strings::kLangFrench);
    Start({m_survey});
    CChooserReader& reader = CChooserReader::Install();
    for (const auto& [command, french] : choosers) {
      const std::size_t before = reader.finished;
      FromMenu(command);
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return reader.finished > before; }, 20000)) << command << " showed no chooser";
      nuvtest::PumpRounds(5);
      std::string all;
      for (const std::string& t : reader.seen.back()) all += " [" + t + "]";
      for (const std::string& t : french) EXPECT_TRUE(reader.seen.back().count(t)) << command << ": " << t << " not in" << all;
      for (const std::string& t : english) EXPECT_FALSE(reader.seen.back().count(t)) << command << ": " << t << " in" << all;
    }
    reader.Uninstall();
    nuvtest::Prompter().Reset();
    m_app.ExitInstance();
    wxYield();
    // The caller's language is given back at exit.
    ASSERT_NE(std::getenv("LANGUAGE"), nullptr);
    EXPECT_STREQ(std::getenv("LANGUAGE"), "en_US:en");
    EXPECT_EQ(std::string(std::setlocale(LC_MESSAGES, nullptr)), caller);
  }
  std::setlocale(LC_ALL, locale.c_str());
  ::unsetenv("LANGUAGE");
  wxTranslations::Set(nullptr);
}

// The frame's command table as the user meets it through the shipped menus
// and tool bar, in four states: no survey, the sample open, the sample's
// recorder on, the sample opened as a column-wise folder. What each command
// needs is the test's own list; a command the table has no row for is
// greyed everywhere. Then every item enabled without a survey and with the
// sample open is chosen with the pointer and must show its real window (a
// chooser, a box or a dialog), each one cancelled.
namespace {

enum class EShownState { kNoSurvey, kSurvey, kRecording, kInverted };

bool ExpectedEnabled(unsigned id, EShownState state) {
  using F = CMainFrame;
  static const std::set<unsigned> noSurvey{
      F::kFileOpen,       F::kOpenInverted,      F::kExit,           F::kHelpContents,   F::kAbout,
      F::kImportXml,      F::kImportSav,         F::kImportRtf,      F::kImportDatabase, F::kImportExcel,
      F::kOptions,        F::kImportDimensions,  F::kImportTripleS,  F::kImportTripleSXml, F::kImportDelimited,
      F::kOpenLiveSurvey, F::kOpenWebInterview,  F::kOpenFieldSurvey};
  static const std::set<unsigned> surveyFileOnly{F::kMergeQuestionnaires, F::kTranslateQuestionnaire,
                                                 F::kReduceMultiples, F::kTranslateInterviews};
  if (noSurvey.count(id)) return true;
  if (state == EShownState::kNoSurvey) return false;
  if (id == F::kMacroStop || id == F::kMacroCancel) return state == EShownState::kRecording;
  if (id == F::kFixInverted) return state == EShownState::kInverted;
  if (surveyFileOnly.count(id)) return state != EShownState::kInverted;
  return true;
}

const char* StateName(EShownState state) {
  switch (state) {
    case EShownState::kNoSurvey: return "no survey";
    case EShownState::kSurvey: return "survey open";
    case EShownState::kRecording: return "recording";
    default: return "column-wise";
  }
}

// The prompter's questions nobody answers are cancelled and counted while it lives.
struct CCancelEveryWindow {
  CCancelEveryWindow() {
    nuvtest::Prompter().SetUnansweredHandler([](const std::string&) {});
  }
  ~CCancelEveryWindow() {
    nuvtest::Prompter().SetUnansweredHandler([](const std::string& what) {
      ADD_FAILURE() << "A dialog was raised that no test answered: " << what;
    });
  }
};

}  // namespace

TEST_F(WindowTest, EveryCommandOfTheTableFollowsItsRuleAndOpensItsWindow) {
  // The field-work dialog reads the ODBC set-up, which the driver manager
  // keeps for the process: the tests' own set-up goes first, so the tests
  // of that dialog after this one still find their driver.
  std::string why;
  (void)odbctest::Ready(why);
  CMainFrame& frame = Start({});
  frame.SetSize(1200, 900);
  nuvtest::PumpRounds();
  std::map<unsigned, bool> rows;  // id: whether it has a handler
  for (const SToolsCommand& row : frame.Commands()) rows[row.id] = static_cast<bool>(row.run);
  const auto recent = [](unsigned id) {
    return platform::ui::CRecentFiles::CommandOf(0) <= id &&
           id <= platform::ui::CRecentFiles::CommandOf(platform::ui::CRecentFiles::kMostFiles - 1);
  };
  auto* toolbar = [&]() -> wxAuiToolBar* {
    for (wxWindow* w : frame.GetChildren())
      if (auto* bar = dynamic_cast<wxAuiToolBar*>(w)) return bar;
    return nullptr;
  }();
  ASSERT_NE(toolbar, nullptr);
  // Each item of the bar's menus and each tool, as shown, against the list.
  const auto check = [&](EShownState state) {
    SCOPED_TRACE(StateName(state));
    int items = 0;
    for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadMenuBar(frame)) {
      if (item.submenu || recent(item.id)) continue;
      ++items;
      const bool built = rows.count(item.id) && rows[item.id];
      EXPECT_EQ(item.enabled, built && ExpectedEnabled(item.id, state)) << item.path << " (" << item.id << ")";
    }
    EXPECT_GT(items, state == EShownState::kNoSurvey ? 15 : 80);
    for (const nuvtest::SShownItem& tool : nuvtest::CMenuUser().ReadToolBar(*toolbar, "")) {
      const unsigned id = tool.id;
      const bool built = rows.count(id) && rows[id];
      EXPECT_EQ(tool.enabled, built && ExpectedEnabled(id, state)) << "tool " << tool.path << " (" << id << ")";
    }
  };
  // Every enabled item chosen with the pointer shows a window of its own.
  const auto chooseEach = [&](EShownState state, const std::set<unsigned>& quiet) {
    SCOPED_TRACE(StateName(state));
    std::vector<unsigned> enabled;
    for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadMenuBar(frame))
      if (!item.submenu && item.enabled && !recent(item.id) && !quiet.count(item.id) && item.id != CMainFrame::kExit &&
          item.id != CMainFrame::kFileClose && item.id != CMainFrame::kQuestionInfo &&
          item.id != CMainFrame::kMacroRecord)
        enabled.push_back(item.id);
    EXPECT_GT(enabled.size(), state == EShownState::kNoSurvey ? 15u : 75u);
    CCancelEveryWindow cancelling;
    for (const unsigned id : enabled) {
      nuvtest::Prompter().Reset();
      FromMenu(id);
      EXPECT_TRUE(nuvtest::PumpUntil([] { return !nuvtest::Prompter().History().empty(); }))
          << id << " showed nothing";
      // An import that made a survey opened it: the state stays the one read.
      while (frame.Children().size() > (state == EShownState::kNoSurvey ? 0u : 1u)) {
        frame.Notebook()->SetSelection(frame.Notebook()->GetPageCount() - 1);
        ASSERT_TRUE(frame.CloseActive());
      }
    }
    nuvtest::Prompter().Reset();
  };

  check(EShownState::kNoSurvey);
  // The tool bar's Open reaches the same command as the menu's.
  nuvtest::Prompter().AnswerFile({});
  EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*toolbar, platform::ui::WxId(CMainFrame::kFileOpen)));
  nuvtest::PumpRounds();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Help and About: no help window opens; About's box shows.
  chooseEach(EShownState::kNoSurvey, {CMainFrame::kHelpContents});

  nuvtest::Prompter().AnswerFile({m_survey});
  FromMenu(CMainFrame::kFileOpen);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame.ActiveChild() != nullptr; }));
  // The open POURQUOI selected: post-coding and the question's window take it.
  const wxTreeItemId open = TreeItemOf(frame.ActiveChild()->View(), "POURQUOI");
  ASSERT_TRUE(open.IsOk());
  frame.ActiveChild()->View().SelectItem(open);
  nuvtest::PumpRounds();
  check(EShownState::kSurvey);
  Screenshot(frame, "command-table-survey-open.png");
  FromMenu(CMainFrame::kMacroRecord);
  check(EShownState::kRecording);
  FromMenu(CMainFrame::kMacroCancel);
  EXPECT_FALSE(frame.ActiveChild()->Document().IsRecording());
  // Save writes nothing (every tool saves what it changes); the structure
  // check of a sound survey has nothing to say.
  chooseEach(EShownState::kSurvey, {CMainFrame::kHelpContents, CMainFrame::kFileSave, CMainFrame::kCheckStructure});
  // The question's window is modeless: it shows beside the frame.
  const size_t windows = wxTopLevelWindows.GetCount();
  FromMenu(CMainFrame::kQuestionInfo);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return wxTopLevelWindows.GetCount() > windows; }));
  ASSERT_NE(frame.ActiveChild(), nullptr);
  FromMenu(CMainFrame::kFileClose);
  EXPECT_TRUE(frame.Children().empty());

  nuvtest::Prompter().AnswerFile({m_survey});
  FromMenu(CMainFrame::kOpenInverted);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame.ActiveChild() != nullptr; }));
  ASSERT_EQ(frame.ActiveChild()->Document().GetSourceType(), CToolsData::inverted);
  const wxTreeItemId openInverted = TreeItemOf(frame.ActiveChild()->View(), "POURQUOI");
  ASSERT_TRUE(openInverted.IsOk());
  frame.ActiveChild()->View().SelectItem(openInverted);
  nuvtest::PumpRounds();
  check(EShownState::kInverted);
}
