// The main tool bar and the print preview's, as the analyst sees them on the
// coffee sample, in each language: every tool a picture of its own (two tools
// share one only when they run the same command) and a tip, the tip and the
// status-bar prompt shown when the real pointer rests on the tool; every item
// of the bar's menus, in each state, with its prompt, shown in the status bar
// when the pointer highlights it.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/tablewindow/TableauView.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zizuzoz;

namespace {

// A tool's picture at the bar's size, as RGBA bytes with its size in front.
std::string Pixels(const wxAuiToolBarItem& tool) {
  const wxBitmap bitmap = tool.GetBitmapBundle().GetBitmap(wxSize(16, 15));
  if (!bitmap.IsOk()) return {};
  const wxImage image = bitmap.ConvertToImage();
  std::string out = std::to_string(image.GetWidth()) + "x" + std::to_string(image.GetHeight()) + ":";
  out.append(reinterpret_cast<const char*>(image.GetData()), static_cast<std::size_t>(image.GetWidth() * image.GetHeight() * 3));
  if (image.HasAlpha())
    out.append(reinterpret_cast<const char*>(image.GetAlpha()), static_cast<std::size_t>(image.GetWidth() * image.GetHeight()));
  return out;
}

std::string StatusText(wxFrame& frame) {
  return frame.GetStatusBar() ? frame.GetStatusBar()->GetStatusText(0).utf8_string() : std::string();
}

class ToolBars : public test::AppWindowTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    platform::strings::SetLanguage(GetParam());
    const std::string survey = m_dir.File("cafe.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(survey));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(survey, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
    ASSERT_TRUE(StartApp({survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
    Frame().SetSize(1200, 900);
    nuvtest::PumpRounds();
  }
  void TearDown() override {
    test::AppWindowTest::TearDown();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }

  // Every tool of `bar`: a tip and a prompt from the running language's
  // table, and a picture no tool of another command has.
  void CheckTools(wxAuiToolBar& bar, const std::string& where) {
    for (std::size_t i = 0; i < bar.GetToolCount(); ++i) {
      const wxAuiToolBarItem& tool = *bar.FindToolByIndex(static_cast<int>(i));
      if (tool.GetKind() == wxITEM_SEPARATOR) continue;
      const unsigned id = platform::ui::CommandId(tool.GetId());
      const std::string tip = tool.GetShortHelp().utf8_string();
      EXPECT_FALSE(tip.empty()) << where << ": tool " << id << " has no tip";
      EXPECT_EQ(tip, platform::strings::Tooltip(id)) << where << ": tool " << id;
      EXPECT_EQ(tool.GetLongHelp().utf8_string(), platform::strings::StatusPrompt(id)) << where << ": tool " << id;
      EXPECT_FALSE(tool.GetLongHelp().empty()) << where << ": tool " << id << " has no prompt";
      const std::string pixels = Pixels(tool);
      ASSERT_FALSE(pixels.empty()) << where << ": tool " << id << " has no picture";
      auto [at, added] = m_pictures.emplace(pixels, id);
      if (!added)
        EXPECT_EQ(at->second, id) << where << ": tools " << at->second << " and " << id << " show the same picture";
    }
  }

  // The pointer rests on each shown tool: the bar's tip is the tool's, and
  // the status bar of `frame` shows its prompt.
  void HoverTools(wxAuiToolBar& bar, wxFrame& frame, const std::string& where) {
    wxUIActionSimulator hand;
    for (std::size_t i = 0; i < bar.GetToolCount(); ++i) {
      const wxAuiToolBarItem& tool = *bar.FindToolByIndex(static_cast<int>(i));
      if (tool.GetKind() == wxITEM_SEPARATOR) continue;
      const wxRect rect = bar.GetToolRect(tool.GetId());
      if (rect.IsEmpty()) continue;  // in the overflow
      const unsigned id = platform::ui::CommandId(tool.GetId());
      hand.MouseMove(bar.ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
      const std::string tip = platform::strings::Tooltip(id), prompt = platform::strings::StatusPrompt(id);
      EXPECT_TRUE(nuvtest::PumpUntil(
          [&] { return bar.GetToolTipText().utf8_string() == tip && StatusText(frame) == prompt; }, 5000))
          << where << ": tool " << id << " shows tip \"" << bar.GetToolTipText().utf8_string() << "\" and status \""
          << StatusText(frame) << "\"";
    }
    // Off the bar, the status bar gives its prompt back.
    hand.MouseMove(frame.ClientToScreen(wxPoint(frame.GetClientSize().x / 2, frame.GetClientSize().y / 2)));
    nuvtest::PumpRounds(3);
  }

  // Every command item of the frame's bar in its present state holds the
  // running language's prompt, which the frame shows for a highlighted item.
  void CheckMenuBar(const std::string& where) {
    wxMenuBar* bar = Frame().GetMenuBar();
    ASSERT_TRUE(bar) << where;
    int items = 0;
    std::function<void(wxMenu&)> walk = [&](wxMenu& menu) {
      for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        if (item->IsSubMenu()) {
          walk(*item->GetSubMenu());
          continue;
        }
        const unsigned id = platform::ui::CommandId(item->GetId());
        // The recent files are the frame's own entries, not commands.
        if (platform::strings::CommandTable().Info(id).text.empty()) continue;
        if (item->GetHelp().empty()) {
          ADD_FAILURE() << where << ": \"" << item->GetItemLabelText().utf8_string() << "\" (" << id
                        << ") has no prompt";
          continue;
        }
        EXPECT_EQ(item->GetHelp().utf8_string(), platform::strings::StatusPrompt(id)) << where << ": " << id;
        ++items;
      }
    };
    for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) walk(*bar->GetMenu(m));
    EXPECT_GT(items, 3) << where;
  }

  std::map<std::string, unsigned> m_pictures;
};

TEST_P(ToolBars, EveryToolHasItsOwnPictureATipAndAPrompt) {
  wxAuiToolBar& bar = *Frame().GetToolBar128();
  CheckTools(bar, "tool bar 128");
  CheckMenuBar("questionnaire in front");
  HoverTools(bar, Frame(), "tool bar 128");

  // A flat count of FREQ: the table's menu bar, then its print preview's tool bar.
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(freq && SelectInTree(freq));
  nuvtest::PumpRounds(5);
  Screenshot(bar, std::string(GetParam() == platform::strings::kLangFrench ? "fr" : "en") + "-toolbar-128.png");
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCountDlg::IDD);
  ASSERT_TRUE(test::FromMenu(Frame(), 32771));
  ASSERT_FALSE(Frame().TableWindows().empty());
  CTableauView& table = *Frame().TableWindows().back();
  Frame().ActivateChildFrame(&table);
  nuvtest::PumpRounds();
  CheckMenuBar("table in front");
  ASSERT_TRUE(test::FromToolBar(Frame(), CMainFrame::kPrintPreview));
  wxWindow* previewBar = nullptr;
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return (previewBar = wxWindow::FindWindowByName("PreviewToolBar")) != nullptr; }, 5000));
  auto* preview = dynamic_cast<wxFrame*>(wxGetTopLevelParent(previewBar));
  ASSERT_TRUE(preview);
  auto* previewTools = dynamic_cast<wxAuiToolBar*>(previewBar);
  ASSERT_TRUE(previewTools);
  nuvtest::PumpRounds(5);
  CheckTools(*previewTools, "preview's tool bar 178");
  preview->Raise();
  nuvtest::PumpRounds(3);
  HoverTools(*previewTools, *preview, "preview's tool bar 178");
  preview->Close(true);
  nuvtest::PumpUntil([] { return wxWindow::FindWindowByName("PreviewToolBar") == nullptr; }, 3000);

  // A highlighted item's prompt in the status bar: Fenêtre > Tout fermer,
  // hovered with the pointer before its click closes the table.
  std::string shown;
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(Frame(), platform::ui::WxId(32894), [&] {
    nuvtest::PumpUntil([&] { return StatusText(Frame()) == platform::strings::StatusPrompt(32894); }, 3000);
    shown = StatusText(Frame());
  }));
  EXPECT_EQ(shown, platform::strings::StatusPrompt(32894));
}

// The prompts of every command of the frame's menus and popups, in both
// languages' tables: a status-bar text and a tip, each in its language.
class CommandPrompts : public test::AppWindowTest {};

TEST_F(CommandPrompts, EveryMenuAndToolCommandHasAPromptAndATipInEachLanguage) {
  RegisterStudyStrings();
  for (int language : {platform::strings::kLangFrench, platform::strings::kLangEnglish}) {
    platform::strings::SetLanguage(language);
    std::vector<unsigned> ids;
    std::function<void(const std::vector<platform::strings::CMenuEntry>&)> walk =
        [&](const std::vector<platform::strings::CMenuEntry>& entries) {
          for (const auto& e : entries) {
            if (e.type == platform::strings::CMenuEntry::Type::Popup) walk(e.entries);
            if (e.type == platform::strings::CMenuEntry::Type::Item) ids.push_back(e.id);
          }
        };
    const auto& table = platform::strings::CommandTable(language);
    for (unsigned menu : {128u, 129u, 164u, 165u, 275u})
      if (const auto* entries = table.Menu(menu)) walk(*entries);
    for (unsigned bar : {128u, 178u})
      if (const auto* tools = table.Toolbar(bar))
        for (unsigned id : *tools)
          if (id) ids.push_back(id);
    ASSERT_GT(ids.size(), 90u);
    for (unsigned id : ids) {
      EXPECT_FALSE(platform::strings::StatusPrompt(id).empty()) << language << ": " << id;
      EXPECT_FALSE(platform::strings::Tooltip(id).empty()) << language << ": " << id;
    }
  }
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolBars,
                         testing::Values(platform::strings::kLangFrench, platform::strings::kLangEnglish),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == platform::strings::kLangFrench ? "French" : "English";
                         });

}  // namespace
