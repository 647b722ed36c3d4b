// The analysis program for window tests under Xvfb: its command tables in
// both languages, the application started (on a survey, or none) past its
// splash, the question tree, button clicks by id and screenshots.
#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/study/QuestionAna.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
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
  static void Click(wxWindow& parent, int id) {
    wxWindow* control = parent.FindWindow(id);
    ASSERT_TRUE(control) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(click);
  }
  void Screenshot(wxWindow& window, const std::string& name, int idleRounds = 5) {
    SaveScreenshot(window, m_dir.Path(), name, idleRounds);
  }

  std::unique_ptr<CAnalyseApp> m_app;
};

}  // namespace zizuzoz::test
