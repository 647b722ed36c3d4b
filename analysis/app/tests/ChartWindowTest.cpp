// The chart window as a user meets it in Zizuzoz on the sample survey: a
// flat count sent to a chart from its table window, copied, printed on one
// page with the print job replaced, previewed and closed; chart-flagged
// tables shown and closed with their owner; table printing and its preview.
#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/image.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/portfolio/DossierDoc.h"
#include "analysis/portfolio/ElementDossier.h"
#include "analysis/study/Ligne.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tablewindow/GraphPresentationDlg.h"
#include "analysis/tablewindow/GraphView.h"
#include "analysis/tablewindow/PrintPreview.h"
#include "analysis/tablewindow/TablePresentationDlg.h"
#include "analysis/tablewindow/TableauView.h"
#include "analysis/tablewindow/tests/BitmapPrintJob.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartSvg.h"
#include "platform/ui/Clipboard.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zizuzoz;

namespace {

class ChartWindowTest : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("cafe.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(m_survey));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
  }
  // The flat count of a question through Tables > Flat count, its dialog answered with OK.
  CTableauView* FlatCount(const char* name) {
    CQuestionAna* q = m_app->FindQuestionByName(name);
    EXPECT_TRUE(q && SelectInTree(q));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CCountDlg::IDD);
    EXPECT_TRUE(FromMenu(32771));
    auto windows = Frame().TableWindows();
    return windows.empty() ? nullptr : windows.back();
  }
  static CPreviewFrame* OpenPreview() {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* frame = dynamic_cast<CPreviewFrame*>(w); frame && frame->IsShown()) return frame;
    return nullptr;
  }
  static std::vector<unsigned> PreviewTools(CPreviewFrame& frame) {
    std::vector<unsigned> ids;
    auto* bar = dynamic_cast<wxAuiToolBar*>(wxWindow::FindWindowByName("PreviewToolBar", &frame));
    if (!bar) return ids;
    for (size_t i = 0; i < bar->GetToolCount(); ++i) {
      wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
      if (item->GetKind() != wxITEM_SEPARATOR) ids.push_back(platform::ui::CommandId(item->GetId()));
    }
    return ids;
  }
  static void ClosePreview(CPreviewFrame* frame) {
    wxWeakRef<wxFrame> gone(frame);
    frame->Close();
    nuvtest::PumpUntil([&] { return !gone; });
  }
  std::string m_survey;
};

std::string Caption(const CTableau& t, int r) {
  const CLigne* line = t.GetLineHeader(t.m_lineHeaderLevels - 1, r);
  return line ? line->m_caption : std::string();
}

TEST_F(ChartWindowTest, FlatCountSentToGraphIsDrawnCopiedPrintedAndClosed) {
  CTableauView* table = FlatCount("REGION");
  ASSERT_TRUE(table);
  const CTableau& counted = table->Table();
  ASSERT_TRUE(ShownInPopup(*table, CTableauView::kSendToGraph));
  EXPECT_TRUE(ShownInPopup(*table, CTableauView::kAddToPortfolio));
  EXPECT_TRUE(test::ShownOnToolBar(Frame(), CTableauView::kSendToGraph, table));  // the main tool bar's button
  // The count has several calculations: Cancel in "Select a calculation" shows nothing ...
  ASSERT_GT(counted.GetDefinition()->m_calculations.size(), 1u);
  auto choose = [&](bool ok) {
    nuvtest::Prompter().AnswerDialog(
        [ok](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto* list = user.Dialog().Item<wxListBox>(CSelectCalculationDlg::IDC_LIST);
          ASSERT_GT(list->GetCount(), 1u);
          ASSERT_TRUE(nuvtest::ClickListRow(*list, 0));
          user.Click(ok ? IDOK : IDCANCEL);
          EXPECT_TRUE(user.WaitClosed());
        },
        CSelectCalculationDlg::IDD);
  };
  choose(false);
  EXPECT_TRUE(FromPopup(*table, CTableauView::kSendToGraph));
  EXPECT_TRUE(Frame().ChartWindows().empty());
  // ... the first one charts it.
  choose(true);
  EXPECT_TRUE(FromPopup(*table, CTableauView::kSendToGraph));
  auto charts = Frame().ChartWindows();
  ASSERT_EQ(charts.size(), 1u);
  CGraphView& chart = *charts.front();
  EXPECT_EQ(Frame().TableWindows().size(), 1u);  // the table window stays

  // The definition computed again as a chart: the same cells without the total line.
  const CTableau& shown = chart.Table();
  EXPECT_EQ(shown.m_asChart, 1);
  std::map<std::string, double> cells;
  int totals = 0;
  for (int r = 0; r < counted.m_rows; ++r) {
    const CLigne* line = counted.GetLineHeader(counted.m_lineHeaderLevels - 1, r);
    if (line && line->m_code == -4) ++totals;
    else cells[Caption(counted, r)] = counted.GetValue(r, 0);
  }
  ASSERT_EQ(shown.m_rows, counted.m_rows - totals);
  std::vector<std::string> captions;
  for (int r = 0; r < shown.m_rows; ++r) {
    captions.push_back(Caption(shown, r));
    ASSERT_TRUE(cells.count(captions.back())) << captions.back();
    EXPECT_EQ(shown.GetValue(r, 0), cells[captions.back()]) << captions.back();
  }
  // One column: a bar per line under the line's caption, no legend.
  platform::ui::CFixedTextMeasurer measurer;
  platform::chart::CPicture picture = chart.Chart().Layout(800, 500, measurer);
  std::vector<std::string> labels;
  int bars = 0;
  for (const auto& item : picture.items) {
    if (item.role == "label") labels.push_back(item.text);
    bars += item.role == "bar";
    EXPECT_NE(item.role, "legendlabel");
  }
  EXPECT_EQ(labels, captions);
  EXPECT_EQ(bars, shown.m_rows);
  Screenshot(chart, "zizuzoz-chart-window.png");

  // Ctrl+C in the chart: PNG and SVG of the chart on the clipboard.
  {
    ASSERT_TRUE(test::ClickTab(Frame(), chart));
    Frame().Raise();
    wxUIActionSimulator hand;
    const wxPoint inside = chart.ClientToScreen(wxPoint(chart.GetClientSize().x / 2, chart.GetClientSize().y / 2));
    hand.MouseMove(inside);
    nuvtest::PumpRounds(3);
    hand.MouseClick();
    nuvtest::PumpRounds(3);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == &chart; }));
    hand.Char('c', wxMOD_CONTROL);
    nuvtest::PumpRounds();
  }
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(platform::ui::GetClipboardData(platform::ui::RegisterClipboardFormat("image/png"), bytes));
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  ASSERT_TRUE(platform::ui::GetClipboardData(platform::ui::RegisterClipboardFormat("image/svg+xml"), bytes));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(captions.front()), std::string::npos);
  platform::ui::EmptyClipboard();

  // Print: one page, the chart scaled to the page's width or height and centred.
  {
    test::CBitmapPrintJob job(480, 660);
    // The main tool bar's Print reaches the window in front.
    EXPECT_TRUE(FromToolBar(CGraphView::kPrint, &chart));
    ASSERT_EQ(job.jobs, 1);
    EXPECT_EQ(job.minPage, 1);
    EXPECT_EQ(job.maxPage, 1);
    const wxSize size = chart.GetClientSize();
    const platform::chart::CPrintPlacement place = platform::chart::PlaceOnPage(size.x, size.y, 480, 660);
    ASSERT_GT(place.width, 0);
    // The whole chart's background (170, 187, 204) inside, the page's white outside.
    auto colour = [&](int x, int y) {
      return std::vector<int>{job.page.GetRed(x, y), job.page.GetGreen(x, y), job.page.GetBlue(x, y)};
    };
    EXPECT_EQ(colour(place.x + 2, place.y + 2), (std::vector<int>{170, 187, 204}));
    EXPECT_EQ(colour(place.x + place.width - 3, place.y + place.height - 3), (std::vector<int>{170, 187, 204}));
    if (place.y > 3) {
      EXPECT_EQ(colour(240, place.y - 3), (std::vector<int>{255, 255, 255}));
    }
    if (place.x > 3) {
      EXPECT_EQ(colour(place.x - 3, 330), (std::vector<int>{255, 255, 255}));
    }
  }

  // The tool bar's Print Preview offers the one page.
  EXPECT_TRUE(FromToolBar(CGraphView::kPrintPreview, &chart));
  CPreviewFrame* preview = OpenPreview();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->Preview()->GetMaxPage(), 1);
  ClosePreview(preview);

  // The main tool bar's Presentation: dialog 201, a pie and a colour from the
  // prompter; the table and its definition take it, the chart follows, the
  // observers hear of it.
  int told = 0;
  chart.AddPresentationObserver([&](CGraphView&) { ++told; });
  ASSERT_TRUE(test::ShownOnToolBar(Frame(), CGraphView::kPresentation, &chart));
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dlg = static_cast<CGraphPresentationDlg&>(user.Dialog());
        auto* kinds = dlg.GeneralPage()->Item<wxListBox>(CGraphGeneralPage::IDC_TYPE);
        ASSERT_TRUE(nuvtest::ClickListRow(*kinds, 3));
        dlg.Tabs()->SetSelection(1);
        nuvtest::Prompter().AnswerColour(0x0080FF);
        ASSERT_TRUE(user.Click(*dlg.SeriesPage()->GetDlgItem(CGraphSeriesPage::IDC_CHOOSE_COLOUR)));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CGraphPresentationDlg::IDD);
  EXPECT_TRUE(FromToolBar(CGraphView::kPresentation, &chart));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(shown.m_graphPresentation.m_chartType, 3);
  ASSERT_TRUE(shown.GetDefinition());
  EXPECT_EQ(shown.GetDefinition()->m_graphPresentation.m_chartType, 3);
  EXPECT_EQ(chart.Chart().GetValue(platform::chart::kPropType), platform::chart::kTypePie);
  ASSERT_FALSE(chart.Chart().GetStyles().empty());
  EXPECT_EQ(chart.Chart().GetStyles()[0].fillColour, 0x0080FF);
  Screenshot(chart, "zizuzoz-chart-pie.png");
  // The chart joins a portfolio as a chart, whose Word export gets its picture.
  EXPECT_TRUE(FromToolBar(CGraphView::kAddToPortfolio, &chart));
  const std::vector<CDossierDoc*> portfolios = m_app->Portfolios();
  ASSERT_EQ(portfolios.size(), 1u);
  CDossierDoc& portfolio = *portfolios.front();
  ASSERT_EQ(portfolio.GetElementCount(), 1);
  const CElementDossier* element = portfolio.GetElement(0);
  ASSERT_TRUE(element && element->GetTable());
  EXPECT_EQ(element->m_kind, CElementDossier::kChart);
  ASSERT_TRUE(portfolio.Services().chartPicture);
  const std::string png = portfolio.Services().chartPicture(*element->GetTable());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  portfolio.Modify(false);
  EXPECT_TRUE(m_app->ClosePortfolio(portfolio));
  Frame().ActivateChildFrame(&chart);

  Frame().CloseChartWindow(&chart);
  wxYield();
  EXPECT_TRUE(Frame().ChartWindows().empty());
}

TEST_F(ChartWindowTest, ChartFlaggedTablesOpenChartWindowsThatCloseWithTheirOwner) {
  int owner = 0;
  auto borrowed = test::MakeOutputTable(1, 1, 3, 2);
  borrowed->m_asChart = 1;
  borrowed->m_ownedByWindow = 0;
  borrowed->m_owner = &owner;
  CTableau* kept = borrowed.get();
  auto owned = test::MakeOutputTable(1, 1, 3, 2);
  owned->m_asChart = 1;
  m_app->ShowTableau(std::move(borrowed));
  m_app->ShowTableau(std::move(owned));
  EXPECT_TRUE(Frame().TableWindows().empty());
  ASSERT_EQ(Frame().ChartWindows().size(), 2u);
  m_app->CloseResultWindowsOf(&owner);
  wxYield();
  ASSERT_EQ(Frame().ChartWindows().size(), 1u);
  // The owner's table outlives its window.
  EXPECT_EQ(kept->GetValue(2, 1), 201);
  std::unique_ptr<CTableau> ownersCopy(kept);
  // Window > Close All closes the charts too.
  EXPECT_TRUE(FromMenu(CMainFrame::kCloseAll));
  wxYield();
  EXPECT_TRUE(Frame().ChartWindows().empty());
}

TEST_F(ChartWindowTest, SendToGraphCopiesATableWithoutDefinitionAndRefusesCrossedProfiles) {
  auto plain = test::MakeOutputTable(1, 1, 4, 3);
  m_app->ShowTableau(std::move(plain));
  ASSERT_EQ(Frame().TableWindows().size(), 1u);
  CTableauView* view = Frame().TableWindows().front();
  EXPECT_TRUE(FromPopup(*view, CTableauView::kSendToGraph));
  ASSERT_EQ(Frame().ChartWindows().size(), 1u);
  const CTableau& copy = Frame().ChartWindows().front()->Table();
  EXPECT_NE(&copy, &view->Table());
  EXPECT_EQ(copy.m_asChart, 1);
  EXPECT_EQ(view->Table().m_asChart, 0);
  EXPECT_EQ(copy.GetValue(3, 2), view->Table().GetValue(3, 2));

  auto crossed = test::MakeOutputTable(1, 1, 4, 3);
  auto definition = std::make_unique<CTraitement>();
  definition->m_tableKind = 14;
  crossed->SetDefinition(std::move(definition));
  m_app->ShowTableau(std::move(crossed));
  ASSERT_EQ(Frame().TableWindows().size(), 2u);
  nuvtest::Prompter().AnswerMessage(IDOK, "Not available");
  EXPECT_TRUE(FromPopup(*Frame().TableWindows().back(), CTableauView::kSendToGraph));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Frame().ChartWindows().size(), 1u);
}

TEST_F(ChartWindowTest, TablePrintsItsPagesAndPreviewsWithWordAndExcelButtons) {
  CTableauView* table = FlatCount("REGION");
  ASSERT_TRUE(table);
  {
    test::CBitmapPrintJob job(800, 1100);
    EXPECT_TRUE(FromToolBar(CTableauView::kPrint, table));
    EXPECT_EQ(job.jobs, 1);
    EXPECT_EQ(job.maxPage, 1);
    // The first line's caption is printed: something dark on the page.
    bool ink = false;
    for (int y = 0; y < 1100 && !ink; y += 2)
      for (int x = 0; x < 800 && !ink; x += 2) ink = job.page.GetRed(x, y) < 100;
    EXPECT_TRUE(ink);
  }
  // The main tool bar's Print Preview reaches the window in front.
  EXPECT_TRUE(FromToolBar(CTableauView::kPrintPreview, table));
  CPreviewFrame* preview = OpenPreview();
  ASSERT_TRUE(preview);
  std::vector<unsigned> tools = PreviewTools(*preview);
  EXPECT_NE(std::find(tools.begin(), tools.end(), CPreviewFrame::kWordExport), tools.end());
  EXPECT_NE(std::find(tools.begin(), tools.end(), CPreviewFrame::kExcelExport), tools.end());
  // Its Word button runs the table's Word export, which asks where to write.
  auto* bar = dynamic_cast<wxAuiToolBar*>(wxWindow::FindWindowByName("PreviewToolBar", preview));
  ASSERT_TRUE(bar);
  const std::string rtf = m_dir.File("region.rtf");
  nuvtest::Prompter().AnswerFile({rtf});
  EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*bar, platform::ui::WxId(CPreviewFrame::kWordExport)));
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(rtf)));
  ClosePreview(preview);

  // The main tool bar's Presentation: dialog 157 on the table; the table and
  // its definition take it and the window's observers hear of it.
  int told = 0;
  table->AddPresentationObserver([&](CTableauView&) { ++told; });
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto* digits = user.Dialog().Item<wxChoice>(CTablePresentationDlg::IDC_COUNT_DIGITS);
        ASSERT_TRUE(nuvtest::ChooseFromList(*digits, 2));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CTablePresentationDlg::IDD);
  EXPECT_TRUE(FromToolBar(CTableauView::kPresentation, table));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(table->Table().m_presentation.m_countDigits, 2);
  ASSERT_TRUE(table->Table().GetDefinition());
  EXPECT_EQ(table->Table().GetDefinition()->m_presentation.m_countDigits, 2);
}

}  // namespace
