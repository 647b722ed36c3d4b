// A principal component map of a 6 x 3 fixture (its figures against R) in
// the map window: zoom, brushing through dialog 239, the hover bubble under
// real pointer moves with its timers ticked, the Word export read by
// LibreOffice, and the window closed with its analysis's results.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/aui/auibar.h>
#include <wx/weakref.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/multivariate/MoteursFactoriels.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/mvresults/SourceAnalyse.h"
#include "analysis/mvwindows/MappingView.h"
#include "analysis/mvwindows/MvPrinting.h"
#include "analysis/mvwindows/AnalysisDialogs.h"
#include "analysis/mvwindows/tests/MvDialogDrivers.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/tablewindow/MappingPresentationDlg.h"
#include "analysis/output/tests/TableFixture.h"
#include "platform/files/Files.h"
#include "platform/random/RandomSequence.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

constexpr int kRows = 6, kColumns = 3, kAxes = 2;
const double kData[kRows * kColumns] = {2.0, 1.0, 3.5, 4.0, 2.5, 1.0, 3.0, 4.0, 2.0,
                                        5.0, 3.5, 4.5, 1.0, 0.5, 2.5, 6.0, 5.0, 0.5};

// The analysis as the map asks it: interview captions and per-axis values.
class CPcaSource : public CSourceAnalyse {
 public:
  explicit CPcaSource(const SResultatsFactoriels& r) : m_r(r) {}
  std::string GetLineCaption(int index) override { return "I" + std::to_string(index + 1); }
  std::string GetColumnCaption(int index) override { return "V" + std::to_string(index + 1); }
  Values GetCoordinates(int series, int axis) override {
    const std::vector<double>& c = series == 0 ? m_r.rowCoordinates : m_r.columnCoordinates;
    std::vector<double> v;
    for (std::size_t i = static_cast<std::size_t>(axis); i < c.size(); i += kAxes) v.push_back(c[i]);
    return v;
  }

 private:
  const SResultatsFactoriels& m_r;
};

class MappingWindow : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({}));
  }
};

}  // namespace

TEST_F(MappingWindow, PcaMapZoomBrushingHoverAndWord) {
  CAcp acp(kRows, 0, kColumns, 0, kData);
  ASSERT_TRUE(acp.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(acp.ComputeResults(kAxes, r));

  // R: the eigenvalues of prcomp(scale. = TRUE), and FactoMineR's coordinates
  // (weights 1/n): prcomp's scores times sqrt(n / (n - 1)).
  const std::string rscript = nuvtest::FindRscript();
  if (!rscript.empty()) {
    std::string input;
    for (double v : kData) input += nuvtest::ExactText(v) + "\n";
    std::vector<double> out;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle(rscript,
                                   "x <- matrix(scan(commandArgs(TRUE)[1], quiet = TRUE), nrow = 6, byrow = TRUE)\n"
                                   "p <- prcomp(x, scale. = TRUE)\n"
                                   "f <- p$x[, 1:2] * sqrt(6 / 5)\n"
                                   "cat(format(c(p$sdev^2, t(f)), digits = 17), sep = '\\n')\n",
                                   input, out, error))
        << error;
    ASSERT_EQ(out.size(), 3u + kRows * kAxes);
    for (int j = 0; j < kColumns; ++j) EXPECT_NEAR(r.eigenvalues[j].value, out[j], 1e-6) << j;
    for (int a = 0; a < kAxes; ++a) {
      // Up to the axis's sign.
      const double sign = r.rowCoordinates[a] * out[3 + a] < 0 ? -1 : 1;
      for (int i = 0; i < kRows; ++i)
        EXPECT_NEAR(r.rowCoordinates[i * kAxes + a], sign * out[3 + i * kAxes + a], 1e-4) << i << "," << a;
    }
  } else {
    NUV_REQUIRE_ORACLE(rscript, "Rscript");
  }

  CPcaSource source(r);
  CMapping map(kAxes, 0, 1, &source);
  map.m_title = "Mapping Axe 1 x 2";
  map.m_lineCoordinates = r.rowCoordinates.data();
  map.m_lineCount = kRows;
  map.m_columnCoordinates = r.columnCoordinates.data();
  map.m_columnCount = kColumns;
  map.m_centred = 1;
  int owner = 0;
  map.m_owner = &owner;
  auto* view = dynamic_cast<CMappingView*>(m_app->ShowMapping(&map));
  ASSERT_TRUE(view);
  nuvtest::PumpRounds();

  // Zoom through the commands.
  EXPECT_TRUE(FromPopup(*view, CMappingView::kZoom200));
  EXPECT_EQ(view->Geometry().Area().right, 1050);
  EXPECT_TRUE(FromPopup(*view, CMappingView::kZoom100));
  EXPECT_EQ(view->Geometry().Area().right, 550);

  // Brushing the lines by their first coordinate through dialog 239: no
  // question for a map without a survey, an axis past the last refused.
  using B = CBrushingDlg;
  test::Answer(B::IDD, [](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    EXPECT_FALSE(d.GetDlgItem(B::IDC_QUESTION)->IsEnabled());
    EXPECT_TRUE(d.GetDlgItem(B::IDC_QUALITIES)->IsEnabled());
    user.Click(B::IDC_COORDINATES);
    test::Retype(user, B::IDC_AXIS, std::to_string(kAxes + 1));
    EXPECT_EQ(d.GetDlgItemText(B::IDC_AXIS), std::to_string(kAxes));  // held at the last axis
    test::Retype(user, B::IDC_AXIS, "1");
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  EXPECT_TRUE(FromPopup(*view, CMappingView::kBrushLines));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(map.m_colouring[0].m_axis, 1);
  EXPECT_EQ(map.m_colouring[0].m_kind, kMapCoordinates);
  EXPECT_EQ(view->Colours(0), map.ComputeColours(0));
  EXPECT_NE(view->Colours(0).front(), map.m_presentation.m_linePoints.m_symbolColour);
  // The columns of a centred map are offered neither quality nor contributions.
  test::Answer(B::IDD, [](nuvtest::CDialogUser& user) {
    platform::ui::CDialog& d = user.Dialog();
    for (int id : {B::IDC_QUESTION, B::IDC_QUALITIES, B::IDC_CONTRIBUTIONS})
      EXPECT_FALSE(d.GetDlgItem(id)->IsEnabled()) << id;
    user.Key(WXK_ESCAPE);
    EXPECT_TRUE(user.WaitClosed());
  });
  EXPECT_TRUE(FromPopup(*view, CMappingView::kBrushColumns));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Sizing the lines by their second coordinate through dialog 240.
  test::Answer(CSizingDlg::IDD, [](nuvtest::CDialogUser& user) {
    EXPECT_TRUE(user.Dialog().GetDlgItem(CSizingDlg::IDC_QUALITIES)->IsEnabled());
    user.Click(CSizingDlg::IDC_COORDINATES);
    test::Retype(user, CSizingDlg::IDC_AXIS, "2");
    test::Retype(user, CSizingDlg::IDC_LOW, "3");
    test::Retype(user, CSizingDlg::IDC_HIGH, "12");
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  EXPECT_TRUE(FromPopup(*view, CMappingView::kSizeLines));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(map.m_sizing[0].m_axis, 2);
  EXPECT_EQ(map.m_sizing[0].m_kind, kMapCoordinates);
  EXPECT_EQ(view->Sizes(0), map.ComputeSizes(0));
  const auto [low, high] = std::minmax_element(view->Sizes(0).begin(), view->Sizes(0).end());
  // Graded between the two sizes.
  EXPECT_GE(*low, 3);
  EXPECT_LE(*high, 12);
  EXPECT_LT(*low, *high);
  // The presentation: a new column colour, chosen on the "Columns" page of
  // dialog 234, shows at once on the columns, which keep no brushing.
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dlg = static_cast<CMappingPresentationDlg&>(user.Dialog());
        dlg.Tabs()->SetSelection(2);
        nuvtest::Prompter().AnswerColour(0x00FF00);
        ASSERT_TRUE(user.Click(*dlg.PointPage(1)->GetDlgItem(CMappingPointPage::IDC_CHOOSE_COLOUR)));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CMappingPresentationDlg::IDD);
  EXPECT_TRUE(FromPopup(*view, CMappingView::kPresentation));
  EXPECT_EQ(map.m_presentation.m_columnPoints.m_symbolColour, 0x00FF00u);
  EXPECT_EQ(view->Colours(1), std::vector<std::uint32_t>(kColumns, 0x00FF00));
  EXPECT_EQ(view->Colours(0), map.ComputeColours(0));
  Screenshot(*view, "pca-map-brushed.png", 3);

  // Hover: the pointer rests on interview 1; the 200 ms timer ticks.
  double px = 0, py = 0;
  view->Geometry().Place(0, 0, px, py);
  const wxPoint at(static_cast<int>(px), static_cast<int>(py));
  wxUIActionSimulator user;
  user.MouseMove(view->ClientToScreen(at));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return view->Timers().IsRunning(CMappingView::kHoverTimer); }));
  nuvtest::PumpRounds(3);
  if (view->ScreenToClient(wxGetMousePosition()) == at) {
    view->Timers().Fire(CMappingView::kHoverTimer);
    EXPECT_TRUE(view->Bubble().IsShown());
    EXPECT_EQ(view->Bubble().Text(), view->Geometry().HoverText(at.x, at.y));
    EXPECT_NE(view->Bubble().Text().find("I1"), std::string::npos);
    EXPECT_TRUE(view->Bubble().Timers().IsRunning(CMappingView::kBubbleTimer));
    // Four seconds later the bubble goes.
    view->Bubble().Timers().Fire(CMappingView::kBubbleTimer);
    EXPECT_FALSE(view->Bubble().IsShown());
  } else {
    ADD_FAILURE() << "the pointer did not reach the point";
  }
  // A pointer that moved before the tick hides the bubble.
  view->Bubble().ShowAt(view->ClientToScreen(at), "x");
  user.MouseMove(view->ClientToScreen(wxPoint(at.x + 40, at.y + 40)));
  nuvtest::PumpRounds(3);
  wxMouseEvent stale(wxEVT_MOTION);
  stale.SetPosition(at);
  view->GetEventHandler()->ProcessEvent(stale);
  view->Timers().Fire(CMappingView::kHoverTimer);
  EXPECT_FALSE(view->Bubble().IsShown());

  // Word: the map as a picture that LibreOffice reads.
  const std::string path = m_dir.File("map.rtf");
  nuvtest::Prompter().AnswerFile({path});
  EXPECT_TRUE(FromPopup(*view, CMappingView::kPopupWordExport));
  std::string rtf;
  ASSERT_TRUE(platform::files::ReadFile(path, rtf));
  EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
  EXPECT_NE(rtf.find("Mapping Axe 1 x 2"), std::string::npos);
  if (access("/usr/lib/libreoffice/program/libswlo.so", R_OK) == 0 ||
      access("/usr/lib/libreoffice/program/swriter", X_OK) == 0) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int nul = open("/dev/null", O_WRONLY);
      dup2(nul, 1);
      dup2(nul, 2);
      const std::string profile = "-env:UserInstallation=file://" + m_dir.Path() + "lo";
      execlp("soffice", "soffice", profile.c_str(), "--headless", "--convert-to", "odt", "--outdir",
             m_dir.Path().c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string odt;
    ASSERT_TRUE(platform::files::ReadFile(m_dir.File("map.odt"), odt)) << status;
    // The package names its pictures in the clear.
    EXPECT_NE(odt.find("Pictures/"), std::string::npos);
  }

  // The analysis's reset closes the map's window.
  ASSERT_EQ(m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments().size(), 1u);
  m_app->CloseResultWindowsOf(&owner);
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments().empty());
}

namespace {

// A print job that prints into a bitmap the size of a landscape page.
struct CBitmapPrinter {
  int jobs = 0;
  int minPage = 0, maxPage = 0;
  SPlotArea area;
  wxImage page;
  void Install() {
    m_real = MvPrintJob();
    MvPrintJob() = [this](wxWindow*, wxPrintout& printout) {
      ++jobs;
      wxBitmap bitmap(800, 600, 24);
      {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout.SetDC(&dc);
        printout.SetPageSizePixels(800, 600);
        printout.OnPreparePrinting();
        printout.OnBeginPrinting();
        int from = 0, to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        printout.OnPrintPage(1);
        if (auto* map = dynamic_cast<CMappingPrintout*>(&printout)) area = map->Geometry().Area();
        printout.OnEndPrinting();
      }
      page = bitmap.ConvertToImage();
      return true;
    };
  }
  ~CBitmapPrinter() {
    if (m_real) MvPrintJob() = m_real;
  }
  PrintJob m_real;
};

CMvPreviewFrame* OpenPreview() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* frame = dynamic_cast<CMvPreviewFrame*>(w); frame && frame->IsShown()) return frame;
  return nullptr;
}

// Tool bar 178 of an open preview, in order (0 for a separator).
std::vector<unsigned> PreviewTools(CMvPreviewFrame& frame) {
  std::vector<unsigned> ids;
  auto* bar = dynamic_cast<wxAuiToolBar*>(wxWindow::FindWindowByName("PreviewToolBar", &frame));
  if (!bar) return ids;
  for (size_t i = 0; i < bar->GetToolCount(); ++i) {
    wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
    ids.push_back(item->GetKind() == wxITEM_SEPARATOR ? 0 : platform::ui::CommandId(item->GetId()));
  }
  return ids;
}

// The preview's tool `id` clicked: the preview goes.
bool ClosedAfter(CMvPreviewFrame* frame, unsigned id) {
  wxWeakRef<wxFrame> gone(frame);
  if (!test::ClickPreviewTool(*frame, id)) return false;
  return nuvtest::PumpUntil([&] { return !gone; });
}

}  // namespace

TEST_F(MappingWindow, PrintedPageAndPreviewFromTheToolBar) {
  CAcp acp(kRows, 0, kColumns, 0, kData);
  ASSERT_TRUE(acp.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(acp.ComputeResults(kAxes, r));
  CPcaSource source(r);
  CMapping map(kAxes, 0, 1, &source);
  map.m_title = "Mapping Axe 1 x 2";
  map.m_lineCoordinates = r.rowCoordinates.data();
  map.m_lineCount = kRows;
  map.m_columnCoordinates = r.columnCoordinates.data();
  map.m_columnCount = kColumns;
  map.m_centred = 1;
  map.m_presentation.m_backgroundColour = 0xC0FFC0;  // a pale green plane, told from the white page
  int owner = 0;
  map.m_owner = &owner;
  auto* view = dynamic_cast<CMappingView*>(m_app->ShowMapping(&map));
  ASSERT_TRUE(view);
  nuvtest::PumpRounds();
  EXPECT_TRUE(FromPopup(*view, CMappingView::kZoom200));
  wxWindow& frame = *m_app->GetMainFrame();

  // The printed page as the printer gets it, for both shapes of page.
  const struct {
    int w, h;
    SPlotArea area;
  } pages[] = {{800, 600, {100, 50, 700, 500}}, {600, 800, {50, 100, 500, 700}}};
  for (const auto& p : pages) {
    auto printout = view->MakePrintout();
    wxBitmap bitmap(p.w, p.h, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printout->SetDC(&dc);
    printout->SetPageSizePixels(p.w, p.h);
    printout->OnBeginPrinting();
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout->GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 1);
    EXPECT_FALSE(printout->HasPage(2));
    ASSERT_TRUE(printout->OnPrintPage(1));
    printout->OnEndPrinting();
    const SPlotArea& a = printout->Geometry().Area();
    EXPECT_EQ(a.left, p.area.left);
    EXPECT_EQ(a.top, p.area.top);
    EXPECT_EQ(a.right, p.area.right);
    EXPECT_EQ(a.bottom, p.area.bottom);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // Inside the plane its colour, outside it the page.
    const int inX = static_cast<int>(a.left) + 3, inY = static_cast<int>(a.top) + 3;
    EXPECT_EQ(image.GetRed(inX, inY), 0xC0) << p.w;
    EXPECT_EQ(image.GetGreen(inX, inY), 0xFF) << p.w;
    EXPECT_EQ(image.GetRed(static_cast<int>(a.left) - 20, inY), 0xFF) << p.w;
    // The window keeps its own plane and zoom.
    EXPECT_EQ(view->Geometry().Area().right, 1050);
    EXPECT_EQ(view->Geometry().Zoom(), 200);
  }

  // Print from the frame's tool bar: the print dialog's job, one page.
  EXPECT_TRUE(test::ShownOnToolBar(Frame(), CMappingView::kPrint, view));
  EXPECT_TRUE(test::ShownOnToolBar(Frame(), CMappingView::kPrintPreview, view));
  CBitmapPrinter printer;
  printer.Install();
  EXPECT_TRUE(FromToolBar(CMappingView::kPrint, view));
  EXPECT_EQ(printer.jobs, 1);
  EXPECT_EQ(printer.minPage, 1);
  EXPECT_EQ(printer.maxPage, 1);
  EXPECT_EQ(printer.area.left, 100);
  EXPECT_EQ(printer.area.bottom, 500);

  // The preview from the tool bar, with tool bar 178.
  EXPECT_TRUE(FromToolBar(CMappingView::kPrintPreview, view));
  CMvPreviewFrame* preview = OpenPreview();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->GetTitle(), "Mapping Axe 1 x 2");
  EXPECT_EQ(PreviewTools(*preview), (std::vector<unsigned>{1087, 32800, 32801, 0, 1089, 1088, 0, 32853, 32849, 0,
                                                           32857, 32850, 0, 32852}));
  EXPECT_EQ(preview->Preview()->GetMaxPage(), 1);
  auto* bar = wxWindow::FindWindowByName("PreviewBar", preview);
  ASSERT_TRUE(bar);
  EXPECT_FALSE(test::PreviewTool(*preview, CMvPreviewFrame::kNext).enabled);
  EXPECT_FALSE(test::PreviewTool(*preview, CMvPreviewFrame::kPrevious).enabled);
  // Two pages at a time, kept for the next preview.
  PreviewPageCount() = 1;
  EXPECT_TRUE(test::ClickPreviewTool(*preview, CMvPreviewFrame::kTwoPages));
  EXPECT_EQ(PreviewPageCount(), 2);
  EXPECT_TRUE(test::PreviewTool(*preview, CMvPreviewFrame::kTwoPages).checked);
  EXPECT_FALSE(test::PreviewTool(*preview, CMvPreviewFrame::kOnePage).checked);
  EXPECT_TRUE(test::ClickPreviewTool(*preview, CMvPreviewFrame::kOnePage));
  EXPECT_EQ(PreviewPageCount(), 1);
  const int zoom = preview->Preview()->GetZoom();
  EXPECT_TRUE(test::ClickPreviewTool(*preview, CMvPreviewFrame::kZoomIn));
  EXPECT_GT(preview->Preview()->GetZoom(), zoom);
  EXPECT_TRUE(test::ClickPreviewTool(*preview, CMvPreviewFrame::kZoomOut));
  EXPECT_EQ(preview->Preview()->GetZoom(), zoom);
  // The preview's print button prints through the window and ends the preview.
  EXPECT_TRUE(ClosedAfter(preview, CMvPreviewFrame::kPrint));
  EXPECT_EQ(printer.jobs, 2);
  EXPECT_FALSE(OpenPreview());
  // Opened again from the tool bar and closed with its close button.
  EXPECT_TRUE(FromToolBar(CMappingView::kPrintPreview, view));
  preview = OpenPreview();
  ASSERT_TRUE(preview);
  EXPECT_TRUE(ClosedAfter(preview, CMvPreviewFrame::kClose));
  EXPECT_EQ(printer.jobs, 2);
  EXPECT_TRUE(frame.IsEnabled());
  EXPECT_EQ(view->Geometry().Area().right, 1050);
  m_app->CloseResultWindowsOf(&owner);
  nuvtest::PumpRounds();
}

// A correspondence analysis of a thousand lines crowds its map: the window
// draws it with the labels placed apart (the placement's own test measures
// them), at every zoom, and its picture shows the crowd legible.
TEST_F(MappingWindow, AThousandLinePointsOfACorrespondenceMap) {
  constexpr int lines = 1000, columns = 12;
  CRandomSequence random(1088);
  std::vector<double> counts;
  for (int i = 0; i < lines * columns; ++i) counts.push_back(static_cast<double>(1 + random.NextBelow(20)));
  CAfc afc(lines, 0, columns, 0, counts.data());
  ASSERT_TRUE(afc.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(afc.ComputeResults(kAxes, r));
  CPcaSource source(r);
  CMapping map(kAxes, 0, 1, &source);
  map.m_title = "Mapping Axe 1 x 2";
  map.m_lineCoordinates = r.rowCoordinates.data();
  map.m_lineCount = lines;
  map.m_columnCoordinates = r.columnCoordinates.data();
  map.m_columnCount = columns;
  map.m_centred = 1;
  map.m_presentation.m_linePoints.m_labelVisible = 1;  // as a correspondence map shows them
  int owner = 0;
  map.m_owner = &owner;
  auto* view = dynamic_cast<CMappingView*>(m_app->ShowMapping(&map));
  ASSERT_TRUE(view);
  nuvtest::PumpRounds();
  for (const unsigned zoom : {CMappingView::kZoom50, CMappingView::kZoom200, CMappingView::kZoom100}) {
    EXPECT_TRUE(FromPopup(*view, zoom));
    EXPECT_FALSE(view->RenderPng().empty());
  }
  Screenshot(*view, "zizuzoz-crowded-ca-map.png", 3);
  m_app->CloseResultWindowsOf(&owner);
  nuvtest::PumpRounds();
}
