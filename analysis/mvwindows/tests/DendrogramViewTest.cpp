// A classification's dendrogram in its window, in both modes.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/multivariate/MoteurClassification.h"
#include "analysis/mvresults/Dendrogramme.h"
#include "analysis/mvwindows/DendrogrammeView.h"
#include "analysis/mvwindows/MvPrinting.h"
#include "analysis/output/tests/TableFixture.h"
#include "platform/random/RandomSequence.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

// Starts the application with no study open: the trees shown here are built from generated merge
// records, so no survey file is needed.
class DendrogramWindow : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is tested
    // here before the application is started.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({}));
  }
};

// The merges of a numeric classification of n random points in the plane.
bool ClassifyRandomPoints(unsigned seed, std::int32_t n, SMergeRecords& records) {
  CRandomSequence random(seed);
  const std::int32_t p = 2;
  std::vector<double> data(static_cast<std::size_t>(n * p));
  for (auto& v : data) v = random.NextUnit() * 10;
  CMoteurClassificationNumerique engine(n, p, 0, data.data());
  // ADD_FAILURE records the engine's message and lets this function return false; a fatal ASSERT
  // would not compile in a function returning bool. Callers wrap the call in ASSERT_TRUE, so no
  // tree is built from unfilled records.
  if (!engine.Run(false, 0, 0)) {
    ADD_FAILURE() << engine.GetError();
    return false;
  }
  records.elements = engine.GetElementCount();
  records.merges = engine.GetMerges();
  records.shares = engine.GetShares();
  return true;
}

}  // namespace

// Follows one tree of 8 leaves through its window: geometry in both modes, the printed page, the
// print and preview commands, then closing by owner.
TEST_F(DendrogramWindow, BothModesAndClosedWithItsClassification) {
  SMergeRecords records;
  ASSERT_TRUE(ClassifyRandomPoints(5, 30, records));
  CDendogramme tree(8, nullptr);
  tree.m_title = "Dendrogram";
  // Only the address of this variable matters: it marks the tree as belonging to an owner, and
  // CloseResultWindowsOf is given the same address at the end.
  int owner = 0;
  tree.m_owner = &owner;
  BuildTree(records, 3, 8, tree);

  auto* view = dynamic_cast<CDendogrammeView*>(m_app->ShowDendrogramme(&tree));
  ASSERT_TRUE(view);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return view->IsShownOnScreen(); }));
  nuvtest::PumpRounds(20);
  EXPECT_FALSE(view->IsDetailed());
  // The reduced mode takes 20 pixels a level and 10 a leaf, with two spare leaf rows: 10 * (8 + 2)
  // = 100 pixels of height before the scale is added.
  EXPECT_EQ(view->ScrollSize(), wxSize(20 * tree.GetLevelCount() + 50, 10 * (8 + 2) + CDendogrammeView::kScaleHeight));
  // The root is on the right, at its level; leaves at their positions.
  const CClassificationGroupe& root = *tree.Root();
  // Levels run to the right from a margin of 8, so a root at level 7 would lie at x = 8 + 140 =
  // 148.
  EXPECT_EQ(view->NodePoint(root).x, 8 + 20 * root.m_level);
  // The cast drops the fraction before the offset is added: a position of 3.46 gives 34, then y =
  // 44.
  EXPECT_EQ(view->NodePoint(root).y, 10 + static_cast<int>(root.m_position * 10));
  Screenshot(*view, "dendrogram-reduced.png", 3);

  EXPECT_TRUE(FromPopup(*view, CDendogrammeView::kDetailed));
  EXPECT_TRUE(view->IsDetailed());
  // The detailed mode widens the steps to 55 and 34, so the same 8 leaves need 340 pixels before
  // the scale.
  EXPECT_EQ(view->ScrollSize(), wxSize(55 * tree.GetLevelCount() + 50, 34 * (8 + 2) + CDendogrammeView::kScaleHeight));
  Screenshot(*view, "dendrogram-detailed.png", 3);
  EXPECT_TRUE(FromPopup(*view, CDendogrammeView::kReduced));
  EXPECT_EQ(view->LeafStep(), 10);

  // The printed page: one page, the whole drawing inside the page.
  {
    auto printout = view->MakePrintout();
    wxBitmap bitmap(600, 800, 24);
    wxMemoryDC dc(bitmap);
    // The page is painted white first, because the search for a dark pixel further down means
    // nothing on a bitmap with undefined contents.
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printout->SetDC(&dc);
    printout->SetPageSizePixels(600, 800);
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout->GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 1);
    ASSERT_TRUE(printout->OnPrintPage(1));
    // The root's circle, scaled and moved by the margin, is drawn where the page says.
    const double scale = std::min(600.0 / (view->ScrollSize().x + 100), 800.0 / (view->ScrollSize().y + 100));
    // The 100 added to each dimension is a margin of 50 on both sides. At a scale of 1.5, a root
    // at x = 148 lands on (148 + 50) * 1.5 = 297.
    const wxPoint root = view->NodePoint(*tree.Root());
    // This relies on the scale and origin that OnPrintPage left on the DC, so it has to come after
    // the page is drawn.
    const wxPoint device = dc.LogicalToDevice(root);
    EXPECT_NEAR(device.x, (root.x + 50) * scale, 2);
    EXPECT_NEAR(device.y, (root.y + 50) * scale, 2);
    // The bitmap is released from the DC before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    bool drawn = false;
    for (int y = 0; y < image.GetHeight() && !drawn; ++y)
      for (int x = 0; x < image.GetWidth() && !drawn; ++x) drawn = image.GetRed(x, y) < 128;
    EXPECT_TRUE(drawn);
  }
  // Print and the preview from the frame's tool bar.
  int jobs = 0;
  // The real job is kept so that it can be put back; meanwhile printing only adds up page counts,
  // one per run of this single-page drawing.
  const PrintJob realJob = MvPrintJob();
  MvPrintJob() = [&jobs](wxWindow*, wxPrintout& printout) {
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    jobs += maxPage;
    return true;
  };
  EXPECT_TRUE(test::ShownOnToolBar(Frame(), CDendogrammeView::kPrint, view));
  EXPECT_TRUE(FromToolBar(CDendogrammeView::kPrint, view));
  EXPECT_EQ(jobs, 1);
  EXPECT_TRUE(FromToolBar(CDendogrammeView::kPrintPreview, view));
  CMvPreviewFrame* preview = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* f = dynamic_cast<CMvPreviewFrame*>(w); f && f->IsShown()) preview = f;
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->GetTitle(), "Dendrogram");
  EXPECT_EQ(preview->Preview()->GetMaxPage(), 1);
  // The weak reference turns null when the frame is destroyed, which lets the wait below detect
  // the closing without touching a dangling pointer.
  wxWeakRef<wxFrame> open(preview);
  auto* bar = wxWindow::FindWindowByName("PreviewBar", preview);
  ASSERT_TRUE(bar);
  EXPECT_TRUE(test::ClickPreviewTool(*preview, CMvPreviewFrame::kPrint));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return !open; }));
  // One page came from the tool bar and one from the preview, so both commands go through the
  // replaced job.
  EXPECT_EQ(jobs, 2);
  MvPrintJob() = realJob;

  m_app->CloseResultWindowsOf(&owner);
  // Closing may finish only in later events, so they are pumped before the template's documents
  // are counted.
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kDendrogramTemplate)->GetOpenDocuments().empty());
}

// Fifty columns of nodes: the scale's labels never run into one another on
// screen in both modes nor on a printed page, and the first and last
// columns keep theirs.
TEST_F(DendrogramWindow, ScaleLabelsNeverOverlap) {
  SMergeRecords records;
  ASSERT_TRUE(ClassifyRandomPoints(11, 400, records));
  CDendogramme tree(50, nullptr);
  tree.m_title = "Fifty";
  int owner = 0;
  tree.m_owner = &owner;
  BuildTree(records, 3, 50, tree);
  // Guards the test itself: with few levels the labels would have room to spare and the checks
  // below would prove little.
  ASSERT_GE(tree.GetLevelCount(), 40);
  auto* view = dynamic_cast<CDendogrammeView*>(m_app->ShowDendrogramme(&tree));
  ASSERT_TRUE(view);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return view->IsShownOnScreen(); }));
  // Takes the DC as a parameter because text widths depend on it. A failed ASSERT in here leaves
  // only the lambda, and the trace names the case.
  auto check = [&](wxDC& dc, const char* where) {
    SCOPED_TRACE(where);
    const auto labels = view->ScaleLabels(dc);
    ASSERT_GE(labels.size(), 2u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      // Each as wide as the text really is on that DC.
      EXPECT_EQ(labels[i].right - labels[i].left, dc.GetTextExtent(labels[i].text).x);
      // The comparison is strict, so labels that merely touch fail too.
      if (i) EXPECT_LT(labels[i - 1].right, labels[i].left) << labels[i - 1].text << " " << labels[i].text;
    }
    // Columns are counted from zero, hence the minus one: 50 levels at a step of 20 put the last
    // tick 980 pixels after the margin.
    const int first = view->Margin(), last = view->Margin() + view->LevelStep() * (tree.GetLevelCount() - 1);
    // The first inside the drawing, over its tick.
    EXPECT_GE(labels.front().left, 0);
    // The first label need only cover its tick, not be centred on it: 30 pixels centred on x = 8
    // would start at -7, outside the drawing.
    EXPECT_LE(labels.front().left, first);
    EXPECT_GE(labels.front().right, first);
    EXPECT_NEAR((labels.back().left + labels.back().right) / 2.0, last, 1);
  };
  for (bool detailed : {false, true}) {
    EXPECT_TRUE(FromPopup(*view, detailed ? CDendogrammeView::kDetailed : CDendogrammeView::kReduced));
    wxClientDC dc(view);
    check(dc, detailed ? "detailed" : "reduced");
  }
  EXPECT_TRUE(FromPopup(*view, CDendogrammeView::kReduced));
  nuvtest::PumpRounds(5);
  nuvtest::KeepPicture(*view, "zizuzoz-dendrogram-scale");
  {
    auto printout = view->MakePrintout();
    wxBitmap bitmap(600, 800, 24);
    wxMemoryDC dc(bitmap);
    printout->SetDC(&dc);
    printout->SetPageSizePixels(600, 800);
    ASSERT_TRUE(printout->OnPrintPage(1));
    // Runs after OnPrintPage so that the labels are measured on the DC as the page left it.
    check(dc, "printed");
  }
  m_app->CloseResultWindowsOf(&owner);
  nuvtest::PumpRounds();
}

// The classification of 10,000 interviews cut into 30 dendrogram groups:
// the scale's labels still never overlap, the first and last kept.
TEST_F(DendrogramWindow, TenThousandInterviewsKeepAReadableScale) {
  SMergeRecords records;
  ASSERT_TRUE(ClassifyRandomPoints(17, 10000, records));
  CDendogramme tree(30, nullptr);
  tree.m_title = "10,000 interviews";
  int owner = 0;
  tree.m_owner = &owner;
  BuildTree(records, 5, 30, tree);
  auto* view = dynamic_cast<CDendogrammeView*>(m_app->ShowDendrogramme(&tree));
  ASSERT_TRUE(view);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return view->IsShownOnScreen(); }));
  // Detailed comes first so that the view ends in reduced mode, which is what the picture kept
  // after the loop shows.
  for (bool detailed : {true, false}) {
    SCOPED_TRACE(detailed ? "detailed" : "reduced");
    EXPECT_TRUE(FromPopup(*view, detailed ? CDendogrammeView::kDetailed : CDendogrammeView::kReduced));
    nuvtest::PumpRounds(5);
    wxClientDC dc(view);
    const auto labels = view->ScaleLabels(dc);
    ASSERT_GE(labels.size(), 2u);
    for (std::size_t i = 1; i < labels.size(); ++i)
      EXPECT_LT(labels[i - 1].right, labels[i].left) << labels[i - 1].text << " " << labels[i].text;
    EXPECT_NEAR((labels.back().left + labels.back().right) / 2.0,
                view->Margin() + view->LevelStep() * (tree.GetLevelCount() - 1), 1);
  }
  nuvtest::KeepPicture(*wxGetTopLevelParent(view), "zizuzoz-dendrogram-10000");
  m_app->CloseResultWindowsOf(&owner);
  nuvtest::PumpRounds();
}
