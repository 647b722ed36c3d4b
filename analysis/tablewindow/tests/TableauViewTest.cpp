/*
 * Shows a small table in a real frame and checks what the view draws, exports, previews and
 * prints, by looking at pixels, written files and page counts. The fixture builds the frame and
 * the view before each test and destroys them after it, so a test changes widths or adds child
 * windows freely. Export tests go through the popup menu, with the file dialog's answer queued
 * beforehand. Without a display the tests are skipped.
 */
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/print.h>

#include <cstdlib>

#include "analysis/output/tests/TableFixture.h"
#include "analysis/tablewindow/TableauView.h"
#include "analysis/tablewindow/GaugeDlg.h"
#include "analysis/tables/Presentations.h"
#include "platform/files/Files.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"

extern const char* const kCommands_zizuzoz_en;

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class TableauViewTest : public OutputTest {
 protected:
  // When the display is absent the skip leaves before any window exists, and TearDown still runs;
  // that is why the two pointers start as null and TearDown tests m_frame.
  void SetUp() override {
    OutputTest::SetUp();
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_frame = new wxFrame(nullptr, wxID_ANY, "Table", wxDefaultPosition, wxSize(900, 600));
    auto t = MakeOutputTable(2, 1, 6, 4);
    t->m_title = "Brands by age";
    // c takes the values 0 and 2, so each group header covers its own column and the next one. In
    // the text export the covered column comes out as an empty field.
    for (int c = 0; c < 4; c += 2) {
      CLigne group(c ? "Over 35" : "Under 35");
      t->SetColumnHeader(0, c, &group);
      t->m_columnSpans->Set(0, 1 + c, 1);
    }
    // The accent and the braces are there for the Word export, which has to write them as escapes.
    CLigne bold("Café {noir}");
    bold.m_bold = 1;
    t->SetLineHeader(0, 2, &bold);
    t->m_presentation.m_cellFont.m_shaded = 0;
    t->m_presentation.m_titleAbove = 1;
    m_view = new CTableauView(m_frame, std::move(t));
    m_frame->Show();
    // The size event and the yield let the window settle at its real size before a test reads the
    // layout.
    m_frame->SendSizeEvent();
    wxYield();
  }
  void TearDown() override {
    // Destroy only schedules a frame for deletion, so the events are run once more before the base
    // class cleans up. The view goes with the frame, its parent.
    if (m_frame) m_frame->Destroy();
    wxYield();
    OutputTest::TearDown();
  }
  wxFrame* m_frame = nullptr;
  CTableauView* m_view = nullptr;
};

TEST_F(TableauViewTest, DrawsAndKeepsAScreenshot) {
  const CTableLayout& layout = m_view->GetLayout();
  // One top for each of the two header rows and six lines, and a last one for the bottom edge.
  EXPECT_EQ(layout.rowTops.size(), 2u + 6u + 1u);
  wxBitmap bitmap(m_view->GetClientSize());
  {
    // The inner block ends the memory DC's life, which releases the bitmap before it is converted
    // to an image.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    m_view->DrawCells(dc, layout, 0, 2000, 0);
  }
  wxImage image = bitmap.ConvertToImage();
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  const std::string out = (folder ? std::string(folder) + "/" : m_dir.Path()) + "table-window.png";
  EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(out), wxBITMAP_TYPE_PNG));
  // Something black was drawn inside the table's frame.
  int dark = 0;
  // Counts along the top edge of the first row: 800 pixels are looked at and more than 700 must be
  // dark, which text alone would not give but a drawn line does.
  for (int x = 40; x < 840; ++x)
    if (image.GetRed(x, layout.rowTops[0]) < 64) ++dark;
  EXPECT_GT(dark, 700);
}

TEST_F(TableauViewTest, FixedWidthsIgnoreTheWindowWidth) {
  m_view->SetFixed(true);
  // Taken as a copy, since the view's own layout may be rebuilt when the frame changes size.
  const auto fixedEdges = m_view->GetLayout().columnEdges;
  m_frame->SetSize(wxSize(500, 600));
  wxYield();
  EXPECT_EQ(m_view->GetLayout().columnEdges, fixedEdges);
  m_view->SetFixed(false);
  const auto narrow = m_view->GetLayout().columnEdges.back().second;
  m_frame->SetSize(wxSize(1000, 600));
  wxYield();
  EXPECT_GT(m_view->GetLayout().columnEdges.back().second, narrow);
}

// The window's popup (menu 164), opened by a right click in the table.
bool FromPopup(CTableauView& view, unsigned id) {
  view.GetParent()->Raise();
  nuvtest::PumpRounds();
  return nuvtest::CMenuUser().ChoosePopupId(view, wxPoint(60, 60), platform::ui::WxId(id));
}

TEST_F(TableauViewTest, ExportsThroughTheSaveDialog) {
  // The command tables outlive a test, so they are emptied before the English one is parsed and
  // again at the end.
  platform::strings::ClearCommandTables();
  std::string error;
  ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangEnglish).Parse(kCommands_zizuzoz_en, &error))
      << error;
  const std::string text = m_dir.File("t.txt"), rtf = m_dir.File("t.rtf");
  nuvtest::Prompter().AnswerFile({text});
  ASSERT_TRUE(FromPopup(*m_view, CTableauView::kTextExport));
  std::string content;
  ASSERT_TRUE(platform::files::ReadFile(text, content));
  EXPECT_TRUE(content.starts_with("Brands by age\nBase : 120\n")) << content;
  EXPECT_NE(content.find("\n\tUnder 35\t\tOver 35\t\n"), std::string::npos) << content;
  EXPECT_NE(content.find("Café {noir}\t200\t201\t202\t203\n"), std::string::npos) << content;
  nuvtest::Prompter().AnswerFile({rtf});
  ASSERT_TRUE(FromPopup(*m_view, CTableauView::kWordExport));
  ASSERT_TRUE(platform::files::ReadFile(rtf, content));
  EXPECT_NE(content.find("Caf\\u233? \\{noir\\}\\cell"), std::string::npos);
  EXPECT_NE(content.find("\\paperw11907"), std::string::npos);
  // Cancelled: nothing written.
  ASSERT_TRUE(platform::files::RemoveFile(text));
  // An empty answer stands for Cancel. The check that no answer is pending proves the dialog was
  // really asked, so the absent file is due to the cancelling and not to a menu that did nothing.
  nuvtest::Prompter().AnswerFile({});
  ASSERT_TRUE(FromPopup(*m_view, CTableauView::kTextExport));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(platform::files::PathExists(text));
  // The spreadsheet export from the window's command.
  const std::string workbook = m_dir.File("t.xlsx");
  nuvtest::Prompter().AnswerFile({workbook});
  // The progress window is up while the cells are written, its bar rising;
  // the user cannot close it; it is gone once the export ends.
  int steps = 0, lastPosition = -1;
  bool stayed = true;
  wxWindow* shown = nullptr;
  // The callback holds references to this test's local variables, so it is taken off the view as
  // soon as the export has returned.
  m_view->m_onExportProgress = [&](CGaugeDlg& gauge) {
    ++steps;
    shown = &gauge;
    // Close returns false when the window refuses it; the window must be visible both before and
    // after the attempt.
    stayed = stayed && gauge.IsShown() && !gauge.Close() && gauge.IsShown();
    EXPECT_GE(gauge.GetBarPosition(), lastPosition);
    lastPosition = gauge.GetBarPosition();
  };
  EXPECT_TRUE(FromPopup(*m_view, CTableauView::kExcelExport));
  m_view->m_onExportProgress = nullptr;
  EXPECT_GT(steps, 0);
  EXPECT_TRUE(stayed);
  for (int i = 0; i < 5; ++i) wxYield();
  // The pointer is compared and not followed, because the window it named may already be deleted.
  for (wxWindow* top : wxTopLevelWindows) EXPECT_NE(top, shown);
  ASSERT_TRUE(platform::files::ReadFile(workbook, content));
  // A workbook is a ZIP archive, and those begin with these two letters.
  EXPECT_TRUE(content.starts_with("PK"));
  platform::strings::ClearCommandTables();
}

// CGaugeDlg: the bar between the bounds, nothing when they are equal.
TEST_F(TableauViewTest, GaugeBarBetweenItsBounds) {
  auto* gauge = new CGaugeDlg(m_view);
  EXPECT_EQ(gauge->GetId(), CGaugeDlg::IDD);
  EXPECT_TRUE(gauge->FindWindow(CGaugeDlg::IDC_TEXT) && gauge->FindWindow(CGaugeDlg::IDC_GAUGE));
  // Equal bounds would make the position a division by zero; the bar has to stay at 0 instead.
  // With 10 to 20, position 15 is (15 - 10) / (20 - 10), half of the range.
  gauge->SetRange(10, 10);
  gauge->SetPos(5);
  EXPECT_EQ(gauge->GetBarPosition(), 0);
  gauge->SetRange(10, 20);
  gauge->SetPos(15);
  EXPECT_EQ(gauge->GetBarPosition(), CGaugeDlg::kRange / 2);
  gauge->SetPos(20);
  EXPECT_EQ(gauge->GetBarPosition(), CGaugeDlg::kRange);
  EXPECT_FALSE(gauge->Close());
  EXPECT_TRUE(gauge->IsShown());
  // Close is refused by this window, so it has to be removed with Destroy.
  gauge->Destroy();
}

TEST_F(TableauViewTest, PreviewPaginates) {
  auto printout = m_view->MakePrintout();
  auto second = m_view->MakePrintout();
  // The preview takes ownership of both printouts, hence the release calls: one draws the pages on
  // screen, the other is for printing from the preview.
  wxPrintPreview preview(printout.release(), second.release());
  ASSERT_TRUE(preview.IsOk());
  EXPECT_GE(preview.GetMaxPage(), 1);
  // A page printed on a bitmap the size of a short page: several pages.
  auto page = m_view->MakePrintout();
  wxBitmap bitmap(600, 200);
  wxMemoryDC dc(bitmap);
  page->SetDC(&dc);
  page->SetPageSizePixels(600, 200);
  page->OnPreparePrinting();
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  page->GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_GT(maxPage, 1);
  EXPECT_TRUE(page->HasPage(maxPage));
  EXPECT_TRUE(page->OnPrintPage(maxPage));
}

// A table printed or previewed takes on the page the size its fonts give:
// five lines of 10-point text are about 2 cm high on A4, not a strip. The
// printout is set up as the preview sets it, on a page at 96 pixels an inch
// for a 300-dpi printer, at the zoom of 100 % and then of 50 %.
TEST_F(TableauViewTest, PrintedTableTakesTheSizeOfItsFonts) {
  auto t = MakeOutputTable(1, 1, 4, 3);
  // Without the title, the dark rows measured below belong to the header row and the four lines
  // alone.
  t->m_presentation.m_titleAbove = 0;
  auto* view = new CTableauView(m_frame, std::move(t));
  for (const double zoom : {1.0, 0.5}) {
    SCOPED_TRACE(zoom);
    // A4 at 96 pixels an inch is 794 by 1123, and at 300 it is 2480 by 3508. The printout has to
    // work out the zoom from the bitmap's size against the printer's page.
    const int width = static_cast<int>(794 * zoom), height = static_cast<int>(1123 * zoom);
    wxBitmap bitmap(width, height);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    auto printout = view->MakePrintout();
    printout->SetDC(&dc);
    printout->SetPPIScreen(96, 96);
    printout->SetPPIPrinter(300, 300);
    printout->SetPageSizePixels(2480, 3508);
    printout->SetPaperRectPixels(wxRect(0, 0, 2480, 3508));
    printout->SetPageSizeMM(210, 297);
    printout->OnPreparePrinting();
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout->GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(maxPage, 1);
    ASSERT_TRUE(printout->OnPrintPage(1));
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // Finds the first and the last row holding a dark pixel; one such pixel settles a row, so the
    // rest of it is passed over.
    int highest = -1, lowest = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        if (image.GetRed(x, y) < 128) {
          if (highest < 0) highest = y;
          lowest = y;
          break;
        }
    ASSERT_GE(lowest, 0) << "nothing printed";
    // At least five lines of 10 points (1.76 cm), and no more than twice that.
    const double centimetres = (lowest - highest + 1) / (96.0 * zoom) * 2.54;
    EXPECT_GT(centimetres, 0.95 * 5 * 10 / 72.0 * 2.54);
    EXPECT_LT(centimetres, 3.5);
    if (const char* folder = std::getenv("NUV_SCREENSHOT_DIR"); folder && zoom == 1.0) {
      if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
      image.SaveFile(wxString::FromUTF8(std::string(folder) + "/table-print-a4.png"), wxBITMAP_TYPE_PNG);
    }
  }
  view->Destroy();
}

}  // namespace

TEST(PoliceFontTest, CreateFontTakesTheHeightAndTheStyle) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CPoliceAna police;
  police.m_face = "DejaVu Sans";
  police.m_bold = 1;
  police.m_italic = 1;
  std::unique_ptr<wxFont> font = police.CreateFont(nullptr);
  ASSERT_TRUE(font && font->IsOk());
  EXPECT_EQ(font->GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(font->GetStyle(), wxFONTSTYLE_ITALIC);
  EXPECT_FALSE(font->GetUnderlined());
  EXPECT_EQ(font->GetFaceName(), "DejaVu Sans");
  wxBitmap bitmap(10, 10);
  wxMemoryDC dc(bitmap);
  police.m_bold = 0;
  font = police.CreateFont(&dc);
  ASSERT_TRUE(font && font->IsOk());
  EXPECT_EQ(font->GetWeight(), wxFONTWEIGHT_NORMAL);
  // The height is negative and cut to a whole number: at 96 pixels an inch, 96 * 10 / 72 = 13.33
  // gives -13.
  EXPECT_EQ(police.GetFontHeight(dc.GetPPI().y), -static_cast<int>(dc.GetPPI().y * 10 / 72.0));
}
