// The analysis program for window tests under Xvfb: its command tables in
// both languages, the application started (on a survey, or none) past its
// splash, the question tree, the commands as a user reaches them, button
// clicks with the pointer and screenshots.
#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/uiaction.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/study/QuestionAna.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

extern const char* const kCommands_zizuzoz_fr;
extern const char* const kCommands_zizuzoz_en;

namespace zizuzoz::test {

// A picture of the window's client area as `name`, in NUV_SCREENSHOT_DIR
// when set, else in `folder`; after `idleRounds` rounds of idle and events.
inline void SaveScreenshot(wxWindow& window, const std::string& folder, const std::string& name, int idleRounds) {
  window.Refresh();
  window.Update();
  for (int i = 0; i < idleRounds; ++i) {
    wxTheApp->ProcessIdle();
    nuvtest::PumpRounds(2);
  }
  wxClientDC dc(&window);
  const wxSize size = window.GetClientSize();
  wxBitmap bitmap(size);
  {
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const char* shots = std::getenv("NUV_SCREENSHOT_DIR");
  bitmap.ConvertToImage().SaveFile(wxString::FromUTF8((shots ? std::string(shots) + "/" : folder) + name),
                                   wxBITMAP_TYPE_PNG);
}


// Commands as a user reaches them in the running program: the frame's bar,
// the question tree's popup, a window's popup and the main tool bar, each
// with the real pointer; states read as the toolkit shows them.

// Whether menu `menu` of the command table holds `id`, at any depth.
inline bool MenuHolds(unsigned menu, unsigned id) {
  const auto* entries = platform::strings::CommandTable().Menu(menu);
  if (!entries) return false;
  std::function<bool(const std::vector<platform::strings::CMenuEntry>&)> walk =
      [&](const std::vector<platform::strings::CMenuEntry>& list) {
        for (const auto& e : list)
          if ((e.type == platform::strings::CMenuEntry::Type::Popup && walk(e.entries)) ||
              (e.type == platform::strings::CMenuEntry::Type::Item && e.id == id))
            return true;
        return false;
      };
  return walk(*entries);
}

inline bool OnTheBar(CMainFrame& frame, unsigned id) {
  return !nuvtest::MenuPath(frame, platform::ui::WxId(id)).empty();
}

// Brings the tab of the centre holding `window` to the front with a click on its tab.
inline bool ClickTab(CMainFrame& frame, wxWindow& window) {
  wxAuiNotebook& book = *frame.GetNotebook();
  wxWindow* tab = &window;
  while (tab && tab->GetParent() != &book) tab = tab->GetParent();
  if (!tab) return false;
  wxWindow& page = *tab;
  if (book.GetCurrentPage() == &page) return true;
  wxAuiTabCtrl* tabs = nullptr;
  int index = -1;
  if (!book.FindTab(&page, &tabs, &index) || !tabs) return false;
  nuvtest::PumpRounds();
  const wxRect rect = tabs->GetPage(static_cast<size_t>(index)).rect;
  if (rect.IsEmpty()) return false;
  // Left of the middle: the tab's close button is on its right.
  const wxPoint at = tabs->ClientToScreen(wxPoint(rect.x + rect.width / 3, rect.y + rect.height / 2));
  wxUIActionSimulator hand;
  hand.MouseMove(at.x - 1, at.y);
  nuvtest::PumpRounds(3);
  hand.MouseMove(at);
  nuvtest::PumpRounds(3);
  hand.MouseClick();
  return nuvtest::PumpUntil([&] { return book.GetCurrentPage() == &page; }, 3000);
}

// Where a right click on the selected question's item lands, the
// questionnaire brought to the front first; false without a selection.
inline bool SelectedItemPoint(CMainFrame& frame, wxPoint& at) {
  platform::ui::CMultiTree* tree = frame.GetQuestionTree();
  if (!tree || !tree->GetParent() || !ClickTab(frame, *tree->GetParent())) return false;
  const wxTreeItemId item = tree->GetFirstSelectedItem();
  if (!item.IsOk()) return false;
  tree->EnsureVisible(item);
  nuvtest::PumpRounds(3);
  wxRect rect;
  if (!tree->GetBoundingRect(item, rect, true)) return false;
  at = wxPoint(rect.x + std::min(rect.width / 2, 20), rect.y + rect.height / 2);
  return true;
}

// A double click on the selected question's item.
inline bool DoubleClickSelected(CMainFrame& frame) {
  wxPoint at;
  if (!SelectedItemPoint(frame, at)) return false;
  frame.Raise();
  wxUIActionSimulator hand;
  hand.MouseMove(frame.GetQuestionTree()->ClientToScreen(at));
  nuvtest::PumpRounds(3);
  hand.MouseDblClick();
  nuvtest::PumpRounds(5);
  return true;
}

// A command of the selected question's popup (menu 277), chosen with the pointer.
inline bool FromTreePopup(CMainFrame& frame, unsigned id) {
  wxPoint at;
  if (!SelectedItemPoint(frame, at)) return false;
  frame.Raise();
  return nuvtest::CMenuUser().ChoosePopupId(*frame.GetQuestionTree(), at, platform::ui::WxId(id));
}

// A frame command chosen as a user finds it: on the bar, else in the
// question tree's popup. False when it is greyed there or in neither (the
// bar without a study holds few commands).
inline bool FromMenu(CMainFrame& frame, unsigned id) {
  // A portfolio in front shows its own bar: the questionnaire's tab first.
  platform::ui::CMultiTree* tree = frame.GetQuestionTree();
  if (!OnTheBar(frame, id) && tree && tree->GetParent() && ClickTab(frame, *tree->GetParent())) nuvtest::PumpRounds();
  if (OnTheBar(frame, id)) return nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(id));
  return frame.GetQuestionTree() && MenuHolds(CMainFrame::kTreeMenu, id) && FromTreePopup(frame, id);
}

// Whether a frame command shows enabled where the user finds it (as
// FromMenu); false when the user meets it nowhere.
inline bool ShownEnabled(CMainFrame& frame, unsigned id) {
  if (OnTheBar(frame, id)) {
    const nuvtest::SShownItem shown = nuvtest::CMenuUser().ShowMenuId(frame, platform::ui::WxId(id));
    EXPECT_FALSE(shown.path.empty()) << id << " did not show";
    return shown.enabled;
  }
  wxPoint at;
  if (frame.GetQuestionTree() && MenuHolds(CMainFrame::kTreeMenu, id) && SelectedItemPoint(frame, at)) {
    frame.Raise();
    const nuvtest::SShownItem shown =
        nuvtest::CMenuUser().ShowPopupId(*frame.GetQuestionTree(), at, platform::ui::WxId(id));
    EXPECT_FALSE(shown.path.empty()) << id << " did not show in the tree's popup";
    return shown.enabled;
  }
  return false;
}

// Where a right click on a result window lands: inside, near its corner.
inline const wxPoint kWindowPoint(60, 60);

// A command of a result window's popup, the window's tab clicked first.
inline bool FromPopup(CMainFrame& frame, wxWindow& window, unsigned id) {
  if (!ClickTab(frame, window)) return false;
  frame.Raise();
  nuvtest::PumpRounds();
  return nuvtest::CMenuUser().ChoosePopupId(window, kWindowPoint, platform::ui::WxId(id));
}

inline bool ShownInPopup(CMainFrame& frame, wxWindow& window, unsigned id) {
  if (!ClickTab(frame, window)) return false;
  frame.Raise();
  nuvtest::PumpRounds();
  const nuvtest::SShownItem shown = nuvtest::CMenuUser().ShowPopupId(window, kWindowPoint, platform::ui::WxId(id));
  EXPECT_FALSE(shown.path.empty()) << id << " did not show in the popup";
  return shown.enabled;
}

// A button of the main tool bar clicked for `window` in front (its tab
// clicked first when given); false when it is greyed or missing.
inline bool FromToolBar(CMainFrame& frame, unsigned id, wxWindow* window = nullptr) {
  if (window && !ClickTab(frame, *window)) return false;
  frame.Raise();
  return nuvtest::CMenuUser().ClickToolId(*frame.GetToolBar128(), platform::ui::WxId(id));
}

// The tool bar of a print preview, its tools read and clicked as shown.
inline wxAuiToolBar* PreviewToolBar(wxWindow& preview) {
  return dynamic_cast<wxAuiToolBar*>(wxWindow::FindWindowByName("PreviewToolBar", &preview));
}

inline nuvtest::SShownItem PreviewTool(wxWindow& preview, unsigned id) {
  if (wxAuiToolBar* bar = PreviewToolBar(preview))
    for (const nuvtest::SShownItem& tool : nuvtest::CMenuUser().ReadToolBar(*bar, ""))
      if (tool.id == id) return tool;
  ADD_FAILURE() << id << " is not on the preview's tool bar";
  return {};
}

inline bool ClickPreviewTool(wxWindow& preview, unsigned id) {
  wxAuiToolBar* bar = PreviewToolBar(preview);
  return bar && nuvtest::CMenuUser().ClickToolId(*bar, platform::ui::WxId(id));
}

inline bool ShownOnToolBar(CMainFrame& frame, unsigned id, wxWindow* window = nullptr) {
  if (window && !ClickTab(frame, *window)) return false;
  for (const nuvtest::SShownItem& tool : nuvtest::CMenuUser().ReadToolBar(*frame.GetToolBar128(), ""))
    if (tool.id == id) return tool.enabled;
  ADD_FAILURE() << id << " is not on the tool bar";
  return false;
}

class AppWindowTest : public OutputTest {
 protected:
  // Skipped without a display: a derived SetUp returns when IsSkipped().
  void SetUp() override {
    OutputTest::SetUp();
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_zizuzoz_fr, &error));
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_zizuzoz_en, &error));
  }
  void TearDown() override {
    if (m_app) m_app->ExitInstance();
    m_app.reset();
    wxYield();
    OutputTest::TearDown();
  }
  // The program started on `arguments`; the splash goes at its tick.
  bool StartApp(const std::vector<std::string>& arguments) {
    m_app = std::make_unique<CAnalyseApp>();
    if (!m_app->InitInstance(arguments)) return false;
    wxYield();
    if (m_app->GetMainFrame()->Timers().IsRunning(CMainFrame::kSplashTimer))
      m_app->GetMainFrame()->Timers().Fire(CMainFrame::kSplashTimer);
    return true;
  }
  CMainFrame& Frame() { return *m_app->GetMainFrame(); }
  bool FromMenu(unsigned id) { return test::FromMenu(Frame(), id); }
  bool ShownEnabled(unsigned id) { return test::ShownEnabled(Frame(), id); }
  bool FromPopup(wxWindow& window, unsigned id) { return test::FromPopup(Frame(), window, id); }
  bool ShownInPopup(wxWindow& window, unsigned id) { return test::ShownInPopup(Frame(), window, id); }
  bool FromToolBar(unsigned id, wxWindow* window = nullptr) { return test::FromToolBar(Frame(), id, window); }
  // The question of `code` outside loops, at the first level.
  CQuestionAna* Question(std::int32_t code) {
    for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
      CQuestionAna* q = m_app->GetQuestionAt(i);
      if (q->GetCodeQuestion() == code && !q->m_loopFlag && m_app->GetQuestionLevelIndex(*q) == 0) return q;
    }
    return nullptr;
  }
  bool SelectInTree(const CQuestionAna* question) {
    platform::ui::CMultiTree* tree = Frame().GetQuestionTree();
    std::vector<wxTreeItemId> pending{tree->GetRootItem()};
    while (!pending.empty()) {
      const wxTreeItemId at = pending.front();
      pending.erase(pending.begin());
      if (Frame().EntryOf(at.GetID()) == question) {
        tree->SelectItemAlone(at);
        return true;
      }
      wxTreeItemIdValue c;
      for (wxTreeItemId child = tree->GetFirstChild(at, c); child.IsOk(); child = tree->GetNextChild(at, c))
        pending.push_back(child);
    }
    return false;
  }
  // A button of a window clicked with the pointer, the window's tab
  // brought to the front first; a greyed or hidden button fails.
  void Click(wxWindow& parent, int id) {
    wxWindow* control = parent.FindWindow(id);
    ASSERT_TRUE(control) << id;
    test::ClickTab(Frame(), parent);
    Frame().Raise();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return control->IsShownOnScreen(); }, 3000)) << id << " is not shown";
    ASSERT_TRUE(control->IsEnabled()) << id << " is greyed";
    nuvtest::PumpRounds(3);
    const wxPoint centre = control->ClientToScreen(wxPoint(control->GetSize().x / 2, control->GetSize().y / 2));
    wxUIActionSimulator hand;
    hand.MouseMove(centre.x - 1, centre.y);
    nuvtest::PumpRounds(3);
    hand.MouseMove(centre);
    nuvtest::PumpRounds(3);
    hand.MouseClick();
    nuvtest::PumpRounds(5);
  }
  void Screenshot(wxWindow& window, const std::string& name, int idleRounds = 5) {
    SaveScreenshot(window, m_dir.Path(), name, idleRounds);
  }

  std::unique_ptr<CAnalyseApp> m_app;
};

}  // namespace zizuzoz::test
