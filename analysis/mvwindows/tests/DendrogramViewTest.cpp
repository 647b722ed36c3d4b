// A classification's dendrogram in its window, in both modes.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdlib>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/multivariate/MoteurClassification.h"
#include "analysis/mvresults/Dendrogramme.h"
#include "analysis/mvwindows/DendrogrammeView.h"
#include "analysis/output/tests/TableFixture.h"
#include "platform/random/RandomSequence.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

extern const char* const kCommands_zizuzoz_fr;
extern const char* const kCommands_zizuzoz_en;

using namespace zizuzoz;

namespace {

class DendrogramWindow : public test::OutputTest {
 protected:
  void SetUp() override {
    test::OutputTest::SetUp();
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_zizuzoz_fr, &error));
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_zizuzoz_en, &error));
    m_app = std::make_unique<CAnalyseApp>();
    ASSERT_TRUE(m_app->InitInstance({}));
    wxYield();
    if (m_app->GetMainFrame()->Timers().IsRunning(CMainFrame::kSplashTimer))
      m_app->GetMainFrame()->Timers().Fire(CMainFrame::kSplashTimer);
  }
  void TearDown() override {
    if (m_app) m_app->ExitInstance();
    m_app.reset();
    wxYield();
    test::OutputTest::TearDown();
  }
  void Shot(wxWindow& window, const std::string& name) {
    window.Refresh();
    window.Update();
    for (int i = 0; i < 3; ++i) {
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
    const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
    bitmap.ConvertToImage().SaveFile(
        wxString::FromUTF8((folder ? std::string(folder) + "/" : m_dir.Path()) + name), wxBITMAP_TYPE_PNG);
  }
  std::unique_ptr<CAnalyseApp> m_app;
};

}  // namespace

TEST_F(DendrogramWindow, BothModesAndClosedWithItsClassification) {
  CRandomSequence random(5);
  const std::int32_t n = 30, p = 2;
  std::vector<double> data(static_cast<std::size_t>(n * p));
  for (auto& v : data) v = random.NextUnit() * 10;
  CMoteurClassificationNumerique engine(n, p, 0, data.data());
  ASSERT_TRUE(engine.Run(false, 0, 0)) << engine.GetError();
  SMergeRecords records;
  records.elements = engine.GetElementCount();
  records.merges = engine.GetMerges();
  records.shares = engine.GetShares();
  CDendogramme tree(8, nullptr);
  tree.m_title = "Dendrogram";
  int owner = 0;
  tree.m_owner = &owner;
  BuildTree(records, 3, 8, tree);

  auto* view = dynamic_cast<CDendogrammeView*>(m_app->ShowDendrogramme(&tree));
  ASSERT_TRUE(view);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return view->IsShownOnScreen(); }));
  nuvtest::PumpRounds(20);
  EXPECT_FALSE(view->IsDetailed());
  EXPECT_EQ(view->ScrollSize(), wxSize(20 * tree.GetLevelCount() + 50, 10 * (8 + 2)));
  // The root is on the right, at its level; leaves at their positions.
  const CClassificationGroupe& root = *tree.Root();
  EXPECT_EQ(view->NodePoint(root).x, 8 + 20 * root.m_level);
  EXPECT_EQ(view->NodePoint(root).y, 10 + static_cast<int>(root.m_position * 10));
  Shot(*view, "dendrogram-reduced.png");

  platform::ui::SendCommand(*view, CDendogrammeView::kDetailed);
  EXPECT_TRUE(view->IsDetailed());
  EXPECT_EQ(view->ScrollSize(), wxSize(55 * tree.GetLevelCount() + 50, 34 * (8 + 2)));
  Shot(*view, "dendrogram-detailed.png");
  platform::ui::SendCommand(*view, CDendogrammeView::kReduced);
  EXPECT_EQ(view->LeafStep(), 10);

  m_app->CloseResultWindowsOf(&owner);
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kDendrogramTemplate)->GetOpenDocuments().empty());
}
