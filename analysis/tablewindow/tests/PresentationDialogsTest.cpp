// The presentation dialogs driven as a user does: lists picked, boxes
// clicked, swatches double-clicked with the colour answered by the prompter,
// the preview following, OK and Cancel.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textentry.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "analysis/output/tests/TableFixture.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tablewindow/GraphPresentationDlg.h"
#include "analysis/tablewindow/MappingPresentationDlg.h"
#include "analysis/tablewindow/TablePresentationDlg.h"
#include "analysis/tablewindow/TableauView.h"
#include "analysis/tables/Tableau.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartSvg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;
using namespace zizuzoz::test;
using namespace platform::chart;

namespace {

class PresentationDialogsTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    // Skipping in SetUp keeps the test body from running, so no dialog is created without a
    // display.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  // Runs dialog 201 on `presentation` with `drive` working it; the result code.
  int RunChartDialog(CPresentationGraphique& presentation, const std::function<void(CGraphPresentationDlg&, nuvtest::CDialogUser&)>& drive) {
    // DoModal blocks until the dialog closes, so the work to do inside it is queued with the
    // prompter first, under the dialog's IDD. The caller's presentation is replaced on IDOK alone;
    // after Cancel it keeps its old value.
    CGraphPresentationDlg dlg(nullptr);
    dlg.SetPresentation(presentation);
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          // A failed ASSERT in this callback leaves the callback, not the test that called it.
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          drive(dlg, user);
        },
        CGraphPresentationDlg::IDD);
    const int answer = dlg.DoModal();
    if (answer == IDOK) presentation = dlg.GetPresentation();
    return answer;
  }
  // A fixed size and one measurer let a test take the text before a click and compare it with the
  // text after.
  std::string PreviewSvg(const CGraphPresentationDlg& dlg) { return WriteSvg(dlg.Preview().Layout(400, 300, m_measurer)); }
  platform::ui::CFixedTextMeasurer m_measurer;
};

// Picks entry `n` of a list or drop-down as a click on it would.
void Pick(wxControlWithItems& list, int n) {
  // Setting the selection from code sends no event in wxWidgets, so the page would not notice the
  // change; the event is built and sent by hand below. Entries count from 0.
  list.SetSelection(n);
  // A list box and a drop-down announce a selection with different events. Any control that is not
  // a wxListBox is treated as a wxChoice here, so other kinds of list would need a case of their
  // own.
  wxCommandEvent e(dynamic_cast<wxListBox*>(&list) ? wxEVT_LISTBOX : wxEVT_CHOICE, list.GetId());
  e.SetEventObject(&list);
  e.SetInt(n);
  list.GetEventHandler()->ProcessEvent(e);
}

// A picture of the dialog in NUV_SCREENSHOT_DIR when set.
void KeepPicture(wxWindow& window, const std::string& name) {
  // Without the variable nothing is drawn or saved, so ordinary runs leave no pictures behind.
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder) return;
  // The window is repainted and pending events are handled before the copy, since the pixels are
  // taken from what the window shows at that moment.
  window.Refresh();
  window.Update();
  wxYield();
  wxClientDC dc(&window);
  const wxSize size = window.GetClientSize();
  wxBitmap bitmap(size);
  {
    // The inner scope ends the memory DC, which releases the bitmap before it is converted to an
    // image.
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
  }
  // The handler is added once and then belongs to wxImage, so it is not deleted here.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name), wxBITMAP_TYPE_PNG);
}

// The event is handled before this returns. When the double click opens the colour prompt, its
// answer therefore has to be queued beforehand.
void DoubleClick(wxWindow& window) {
  wxMouseEvent e(wxEVT_LEFT_DCLICK);
  e.SetEventObject(&window);
  e.SetPosition(wxPoint(window.GetClientSize().x / 2, window.GetClientSize().y / 2));
  window.GetEventHandler()->ProcessEvent(e);
}

// One session goes through both pages, and the steps build on each other: the pie, the hidden
// areas and the colours set early are still there when OK is clicked. Effects are checked twice,
// in the preview at once and in the presentation after closing.
TEST_F(PresentationDialogsTest, ChartDialogPreviewFollowsKindAreasAndSeries) {
  using G = CGraphGeneralPage;
  using S = CGraphSeriesPage;
  CPresentationGraphique p;
  ASSERT_EQ(RunChartDialog(p, [&](CGraphPresentationDlg& dlg, nuvtest::CDialogUser& user) {
              const CChart2D& preview = dlg.Preview();
              // The preview shows sample data of its own, three columns under the title "Title";
              // no table is passed to the dialog.
              ASSERT_TRUE(preview.GetData());
              EXPECT_EQ(preview.GetData()->Sets(), 3);
              EXPECT_EQ(*preview.GetStrings(kPropHeaderStrings), std::vector<std::string>{"Title"});
              EXPECT_EQ(*preview.GetStrings(kPropFooterStrings), std::vector<std::string>{"Base : 150"});
              EXPECT_EQ(*preview.GetStrings(kPropSetLabels), (std::vector<std::string>{"Column 1", "Column 2", "Column 3"}));
              G& general = *dlg.GeneralPage();

              // A pie changes the kind only: still three sets of three points.
              Pick(*general.Item<wxListBox>(G::IDC_TYPE), 3);
              // Unlike a table with a single column, the three-column sample is not regrouped for
              // a pie: each set keeps three points, so its last index stays 2.
              EXPECT_EQ(preview.GetValue(kPropType), kTypePie);
              EXPECT_EQ(preview.GetData()->Sets(), 3);
              EXPECT_EQ(preview.GetData()->Set(0).last, 2);

              // The graph area's box changes nothing; the title's removes "Title".
              const std::string before = PreviewSvg(dlg);
              // Boxes count from 0 and areas from 1, so FIRST + 1 is area 2 and FIRST is area 1.
              // Both end up stored as hidden, although the first click leaves the picture
              // unchanged.
              ASSERT_TRUE(user.Click(*general.Item<wxCheckBox>(G::IDC_VISIBLE_FIRST + 1)));
              EXPECT_EQ(PreviewSvg(dlg), before);
              ASSERT_TRUE(user.Click(*general.Item<wxCheckBox>(G::IDC_VISIBLE_FIRST)));
              EXPECT_EQ(preview.GetStrings(kPropHeaderStrings), nullptr);
              EXPECT_EQ(PreviewSvg(dlg).find(">Title<"), std::string::npos);

              // A border, and the legend's back colour from the prompter by a double click on its swatch.
              Pick(*general.Item<wxChoice>(G::kBorderLists[2]), 9);
              // The third border list belongs to area 3, the legend, and the border is stored as
              // the entry's number: entry 9 gives border 9.
              EXPECT_EQ(preview.GetValue(kPropLegendBorder), 9);
              // The answer must be waiting before the double click, because the prompt is opened
              // and answered inside it.
              nuvtest::Prompter().AnswerColour(0x00FF00);
              DoubleClick(*general.GetDlgItem(G::IDC_BACK_FIRST + 2));
              EXPECT_EQ(preview.GetValue(kPropLegendBackColour), 0x00FF00);
              nuvtest::Prompter().AnswerColour(std::nullopt);  // cancelled: nothing changes
              DoubleClick(*general.GetDlgItem(G::IDC_FORE_FIRST + 2));
              EXPECT_EQ(preview.GetValue(kPropLegendForeColour), 0);

              // Series 5: out of the preview's three sets, kept in the presentation.
              dlg.Tabs()->SetSelection(1);
              // The series list counts from 0, so entry 4 is m_series[4]. Pattern, symbol and line
              // pattern are stored one higher than their entry: 6 becomes 7, 10 becomes 11 and 3
              // becomes 4.
              S& series = *dlg.SeriesPage();
              Pick(*series.Item<wxListBox>(S::IDC_SERIES), 4);
              Pick(*series.Item<wxChoice>(S::IDC_PATTERN), 6);       // "Vertical stripes"
              Pick(*series.Item<wxChoice>(S::IDC_SYMBOL), 10);       // "Square"
              Pick(*series.Item<wxChoice>(S::IDC_LINE_PATTERN), 3);  // "Dotted"
              nuvtest::Prompter().AnswerColour(0x112233);
              ASSERT_TRUE(user.Click(*series.GetDlgItem(S::IDC_CHOOSE_COLOUR)));
              // Editing a series beyond the sample's three columns must not add a style to the
              // preview.
              EXPECT_EQ(preview.GetStyles().size(), 3u);
              // Series 2 shows at once in the preview's second set.
              Pick(*series.Item<wxListBox>(S::IDC_SERIES), 1);
              // Changing series loads that series' values into the controls. If entry 6, picked
              // for series 5, were still shown, the next edit could carry it over to series 2.
              EXPECT_EQ(series.Item<wxChoice>(S::IDC_PATTERN)->GetSelection(), 1);  // its own "Solid"
              KeepPicture(*dlg.GetSafeHwnd(), "zizuzoz-chart-presentation.png");
              nuvtest::Prompter().AnswerColour(0x445566);
              ASSERT_TRUE(user.Click(*series.GetDlgItem(S::IDC_CHOOSE_SYMBOL_COLOUR)));
              EXPECT_EQ(preview.GetStyles()[1].symbolColour, 0x445566);
              user.Click(IDOK);
              EXPECT_TRUE(user.WaitClosed());
            }),
            IDOK);
  EXPECT_EQ(p.m_chartType, 3);
  EXPECT_EQ(p.GetAreaVisible(1), 0);
  EXPECT_EQ(p.GetAreaVisible(2), 0);
  EXPECT_EQ(p.GetAreaBorder(3), 9);
  EXPECT_EQ(p.GetAreaBackColour(3), 0x00FF00u);
  // These values were out of the preview's reach, so the presentation returned by OK is where they
  // can be checked.
  EXPECT_EQ(p.m_series[4].m_fillPattern, 7);
  EXPECT_EQ(p.m_series[4].m_symbol, 11);
  EXPECT_EQ(p.m_series[4].m_linePattern, 4);
  EXPECT_EQ(p.m_series[4].m_fillColour, 0x112233);
  EXPECT_EQ(p.m_series[1].m_symbolColour, 0x445566);
  // Not ticked: the stored defaults are as they were.
  EXPECT_EQ(CPresentationGraphique().m_chartType, 0);
}

// The cancelled case has to come first: OK stores type 5 as the default, after which a new
// presentation would no longer start at 0. In both cases the default box is ticked, so the button
// makes the difference.
TEST_F(PresentationDialogsTest, ChartDialogStoresDefaultsOnOkOnly) {
  using G = CGraphGeneralPage;
  struct Case {
    int button;
    int wantType;
  } cases[] = {{IDCANCEL, 0}, {IDOK, 5}};
  for (const auto& c : cases) {
    CPresentationGraphique p;
    const int answer = RunChartDialog(p, [&](CGraphPresentationDlg& dlg, nuvtest::CDialogUser& user) {
      Pick(*dlg.GeneralPage()->Item<wxListBox>(G::IDC_TYPE), 5);
      ASSERT_TRUE(user.Click(CGraphPresentationDlg::IDC_SET_DEFAULT));
      user.Click(c.button);
      EXPECT_TRUE(user.WaitClosed());
    });
    EXPECT_EQ(answer, c.button);
    EXPECT_EQ(CPresentationGraphique().m_chartType, c.wantType) << c.button;
  }
}

}  // namespace

namespace {

TEST(FontSize, TypedTextsReadWithTheUsersSeparator) {
  // The whole text has to be a number of at least 1 with the given separator: 0.5 is refused and 1
  // accepted. Blanks around the number are allowed, while a sign, an exponent, trailing letters or
  // the other separator make the read fail.
  struct Case {
    const char* text;
    char decimal;
    bool read;
    double size;
  } cases[] = {
      {"12.5", '.', true, 12.5},  {"12,5", '.', false, 0}, {"12,5", ',', true, 12.5}, {"12.5", ',', false, 0},
      {" \t14", '.', true, 14},   {"14 ", '.', true, 14},  {"14x", '.', false, 0},    {"", '.', false, 0},
      {"   ", '.', false, 0},     {"-4", '.', false, 0},   {"0.5", '.', false, 0},    {"1", '.', true, 1},
      {".", '.', false, 0},       {"1e3", '.', false, 0},
  };
  for (const auto& c : cases) {
    double size = 0;
    EXPECT_EQ(ReadFontSize(c.text, c.decimal, size), c.read) << '"' << c.text << "\" with " << c.decimal;
    if (c.read) {
      EXPECT_EQ(size, c.size) << c.text;
    }
  }
  // Writing uses the same separator, and a whole size gets no decimals: 12 gives "12".
  EXPECT_EQ(FontSizeText(12.5, '.'), "12.5");
  EXPECT_EQ(FontSizeText(12.5, ','), "12,5");
  EXPECT_EQ(FontSizeText(12, ','), "12");
}

class TablePresentationDlgTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  // Dialog 157 worked by `drive`; the presentation after OK.
  int Run(CPresentationTableau* start, CPresentationTableau& out,
          const std::function<void(CTablePresentationDlg&, nuvtest::CDialogUser&)>& drive) {
    // A null start leaves the dialog with the presentation it was constructed with, which the
    // defaults test relies on. As in the chart fixture, the work is queued before DoModal and the
    // result is copied after IDOK alone.
    CTablePresentationDlg dlg(nullptr);
    if (start) dlg.SetPresentation(*start);
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          drive(dlg, user);
        },
        CTablePresentationDlg::IDD);
    const int answer = dlg.DoModal();
    if (answer == IDOK) out = dlg.GetPresentation();
    return answer;
  }
};

void Type(platform::ui::CDialog& page, int id, const std::string& text) {
  // The page hands back a general window. wxTextEntry is the text interface shared by text boxes
  // and combo boxes, so one cast serves both; another kind of control fails the assertion.
  auto* box = dynamic_cast<wxTextEntry*>(page.GetDlgItem(id));
  ASSERT_TRUE(box);
  // SetValue sends the text event a keystroke would.
  if (auto* combo = dynamic_cast<wxComboBox*>(page.GetDlgItem(id))) combo->SetSelection(wxNOT_FOUND);
  // The entry is replaced in one step instead of key by key, so the page meets "12.5" as a whole
  // and not first "1" and then "12".
  box->SetValue(wxString::FromUTF8(text));
}

TEST_F(TablePresentationDlgTest, SizesFormatsAndBordersAsTyped) {
  CPresentationTableau start;
  // The starting size differs from the 12.5 expected later, so the final check cannot pass on an
  // untouched font.
  start.m_cellFont.m_size = 10;
  CPresentationTableau out;
  ASSERT_EQ(Run(&start, out,
                [&](CTablePresentationDlg& dlg, nuvtest::CDialogUser& user) {
                  ASSERT_TRUE(dlg.Preview());
                  KeepPicture(*dlg.GetSafeHwnd(), "zizuzoz-table-presentation.png");
                  auto& cells = *dlg.Page(3);
                  dlg.Tabs()->SetSelection(3);
                  // Three entries follow each other in the same box, and the last one decides. The
                  // size is then read from the preview's own table, which shows that edits reach
                  // it before OK.
                  Type(cells, CFontPage::IDC_SIZE, "-4");  // below 1: ignored
                  Type(cells, CFontPage::IDC_SIZE, "12,5");  // the comma ends the number
                  Type(cells, CFontPage::IDC_SIZE, "12.5");
                  ASSERT_TRUE(user.Click(*cells.GetDlgItem(CFontPage::IDC_BOLD)));
                  EXPECT_EQ(dlg.Preview()->Table().m_presentation.m_cellFont.m_size, 12.5);
                  // "Landscape" leaves the preview; 3 decimals for percentages refresh it.
                  int refreshes = dlg.PreviewRefreshes();
                  // The refresh counter tells apart a setting that affects the preview from one
                  // that does not: the page type leaves the count alone and the percentage digits
                  // raise it by exactly one.
                  Pick(*user.Dialog().Item<wxChoice>(CTablePresentationDlg::IDC_PAGE), 1);
                  EXPECT_EQ(dlg.PreviewRefreshes(), refreshes);
                  Pick(*user.Dialog().Item<wxChoice>(CTablePresentationDlg::IDC_PERCENT_DIGITS), 3);
                  EXPECT_EQ(dlg.PreviewRefreshes(), refreshes + 1);
                  EXPECT_EQ(dlg.Preview()->Table().m_presentation.m_percentDigits, 3);
                  // Borders: 9 is stored though the spin stops at 4; a word is refused.
                  auto& borders = *dlg.Page(5);
                  dlg.Tabs()->SetSelection(5);
                  Type(borders, CBordersPage::kSizes[2], "9");
                  // The expected message is queued before the word is typed, and Pending being 0
                  // afterwards proves that it really appeared.
                  nuvtest::Prompter().AnswerMessage(IDOK, "integer");
                  Type(borders, CBordersPage::kSizes[0], "x");
                  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
                  auto& title = *dlg.Page(4);
                  dlg.Tabs()->SetSelection(4);
                  ASSERT_TRUE(user.Click(*title.GetDlgItem(CTitlePage::IDC_LEVEL)));
                  user.Click(IDOK);
                  EXPECT_TRUE(user.WaitClosed());
                }),
            IDOK);
  EXPECT_EQ(out.m_cellFont.m_size, 12.5);
  EXPECT_EQ(out.m_cellFont.m_bold, 1);
  EXPECT_EQ(out.m_pageType, 1);
  EXPECT_EQ(out.m_percentDigits, 3);
  EXPECT_EQ(out.m_thickBorderSize, 9);
  // The refused word in the first size box must leave the thin border at its starting value, while
  // the 9 typed in the third box is kept as the thick border.
  EXPECT_EQ(out.m_thinBorderSize, start.m_thinBorderSize);
  EXPECT_EQ(out.m_showLevel, 1);

  // Opened again on it, the size box shows 12.5.
  CPresentationTableau again;
  // The result of the first run is the start of the second. Since the size is shown as text,
  // comparing the whole font after a plain OK shows that 12.5 survives the way to the box and
  // back.
  ASSERT_EQ(Run(&out, again,
                [&](CTablePresentationDlg& dlg, nuvtest::CDialogUser& user) {
                  EXPECT_EQ(dlg.Page(3)->GetDlgItemText(CFontPage::IDC_SIZE), "12.5");
                  user.Click(IDOK);
                  EXPECT_TRUE(user.WaitClosed());
                }),
            IDOK);
  EXPECT_EQ(again.m_cellFont, out.m_cellFont);
}

TEST_F(TablePresentationDlgTest, DefaultsShownUnchangedAndStoredOnOkOnly) {
  // The defaults are read before any dialog runs, because the OK case changes them. Cancel comes
  // first for the same reason, and its expected digits are those read here.
  const CPresentationTableau defaults;
  struct Case {
    int button;
    int wantDigits;
  } cases[] = {{IDCANCEL, defaults.m_countDigits}, {IDOK, 4}};
  for (const auto& c : cases) {
    CPresentationTableau out;
    const int answer = Run(nullptr, out, [&](CTablePresentationDlg&, nuvtest::CDialogUser& user) {
      // The entry's position is the number of digits, so entry 4 gives 4 decimals.
      Pick(*user.Dialog().Item<wxChoice>(CTablePresentationDlg::IDC_COUNT_DIGITS), 4);
      ASSERT_TRUE(user.Click(CTablePresentationDlg::IDC_SET_DEFAULT));
      user.Click(c.button);
      EXPECT_TRUE(user.WaitClosed());
    });
    EXPECT_EQ(answer, c.button);
    EXPECT_EQ(CPresentationTableau().m_countDigits, c.wantDigits) << c.button;
  }
  // Without changes, OK gives the stored defaults back.
  CPresentationTableau out(CPresentationTableau::NoDefaults{});
  ASSERT_EQ(Run(nullptr, out,
                [&](CTablePresentationDlg&, nuvtest::CDialogUser& user) {
                  user.Click(IDOK);
                  EXPECT_TRUE(user.WaitClosed());
                }),
            IDOK);
  const CPresentationTableau stored;
  EXPECT_EQ(out.m_cellFont, stored.m_cellFont);
  EXPECT_EQ(out.m_questionFont, stored.m_questionFont);
  EXPECT_EQ(out.m_countDigits, stored.m_countDigits);
  EXPECT_EQ(out.m_thickBorderType, stored.m_thickBorderType);
  EXPECT_EQ(out.m_orientation, stored.m_orientation);
}

}  // namespace

namespace {

class MappingPresentationDlgTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  // The presentation goes to the dialog's constructor and is assigned again after IDOK alone.
  // While the dialog is open, the caller's object still holds the starting values, which the test
  // below uses for comparison.
  int Run(CPresentationMapping& p, const std::function<void(CMappingPresentationDlg&, nuvtest::CDialogUser&)>& drive) {
    CMappingPresentationDlg dlg(p, nullptr);
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          drive(dlg, user);
        },
        CMappingPresentationDlg::IDD);
    const int answer = dlg.DoModal();
    if (answer == IDOK) p = dlg.GetPresentation();
    return answer;
  }
};

// The first tab is the general page, so point page 0 is on tab 1 and point page 1 on tab 2. The
// test edits lines, then columns, then the general page in a single session and checks afterwards
// that no page wrote into another's style.
TEST_F(MappingPresentationDlgTest, PointPagesEditTheirOwnStyleAndSizesAreChecked) {
  using P = CMappingPointPage;
  CPresentationMapping p;
  p.m_linePoints.m_symbolSize = 4;
  ASSERT_EQ(Run(p,
                [&](CMappingPresentationDlg& dlg, nuvtest::CDialogUser& user) {
                  dlg.Tabs()->SetSelection(1);
                  P& lines = *dlg.PointPage(0);
                  // The size is one spin control: typed out of 2 to 30 it is held at
                  // the edge; typing 12 passes through 1 without a word.
                  wxWindow* size = lines.GetDlgItem(P::IDC_SYMBOL_SIZE);
                  ASSERT_TRUE(dynamic_cast<wxSpinCtrl*>(size));
                  EXPECT_EQ(lines.GetDlgItemText(P::IDC_SYMBOL_SIZE), "4");
                  // 1 is raised to 2 and 31 lowered to 30, while 12 stays. The last case matters
                  // because its first key gives 1, which must not be corrected to 2 before the
                  // second key arrives.
                  const struct {
                    const char* text;
                    const char* held;
                  } entries[] = {{"1", "2"}, {"31", "30"}, {"12", "12"}};
                  for (const auto& e : entries) {
                    lines.GotoDlgCtrl(P::IDC_SYMBOL_SIZE);
                    // Key presses go to the window with the focus, so events are pumped until the
                    // spin control really has it. The old number is then selected and deleted so
                    // that the typed digits do not join it.
                    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == size; }));
                    user.Key('A', wxMOD_CONTROL);
                    user.Key(WXK_DELETE);
                    user.Type(e.text);
                    EXPECT_EQ(lines.GetDlgItemText(P::IDC_SYMBOL_SIZE), e.held) << e.text;
                  }
                  // The arrows move it, the sample drawn again each time.
                  const int drawn = lines.SampleDrawings();
                  user.Key(WXK_UP);
                  // Up and down cancel out, 12 to 13 and back to 12, so the size stored at the end
                  // is still the typed 12.
                  EXPECT_EQ(lines.GetDlgItemText(P::IDC_SYMBOL_SIZE), "13");
                  user.Key(WXK_DOWN);
                  EXPECT_EQ(lines.GetDlgItemText(P::IDC_SYMBOL_SIZE), "12");
                  EXPECT_TRUE(nuvtest::PumpUntil([&] { return lines.SampleDrawings() > drawn; }));
                  // Here the entry's position is stored as it is: entry 3 gives symbol 3, without
                  // the shift by one used for the chart's series.
                  Pick(*lines.Item<wxChoice>(P::IDC_SYMBOL), 3);  // "Inverted triangle"
                  ASSERT_TRUE(user.Click(*lines.GetDlgItem(P::IDC_VISIBLE)));
                  Type(lines, CFontPage::IDC_SIZE, "9.5");
                  KeepPicture(*dlg.GetSafeHwnd(), "zizuzoz-map-presentation.png");
                  // The columns' page keeps its own style.
                  dlg.Tabs()->SetSelection(2);
                  P& columns = *dlg.PointPage(1);
                  // The lines' size is now 12, so seeing the columns' starting size here shows
                  // that the two pages do not share a style.
                  EXPECT_EQ(columns.GetDlgItemText(P::IDC_SYMBOL_SIZE), std::to_string(p.m_columnPoints.m_symbolSize));
                  nuvtest::Prompter().AnswerColour(0x0000FF);
                  ASSERT_TRUE(user.Click(*columns.GetDlgItem(P::IDC_CHOOSE_COLOUR)));
                  dlg.Tabs()->SetSelection(0);
                  auto& general = *dlg.GeneralPage();
                  ASSERT_TRUE(user.Click(*general.GetDlgItem(CMappingGeneralPage::IDC_GRID)));
                  nuvtest::Prompter().AnswerColour(0xEEEEEE);
                  ASSERT_TRUE(user.Click(*general.GetDlgItem(CMappingGeneralPage::IDC_CHOOSE_BACK)));
                  user.Click(IDOK);
                  EXPECT_TRUE(user.WaitClosed());
                }),
            IDOK);
  // The edited presentation also started from the defaults, so a new one serves as reference: a
  // clicked box must hold the opposite of its value, and a field that was not touched must hold
  // the same.
  const CPresentationMapping untouched;
  EXPECT_EQ(p.m_linePoints.m_symbolSize, 12);
  EXPECT_EQ(p.m_linePoints.m_symbol, 3);
  EXPECT_EQ(p.m_linePoints.m_labelVisible, untouched.m_linePoints.m_labelVisible ? 0 : 1);
  EXPECT_EQ(p.m_linePoints.m_labelFont.m_size, 9.5);
  // The colour was chosen on the columns' page, so the lines must keep theirs.
  EXPECT_EQ(p.m_linePoints.m_symbolColour, untouched.m_linePoints.m_symbolColour);
  EXPECT_EQ(p.m_columnPoints.m_symbolColour, 0x0000FFu);
  EXPECT_EQ(p.m_columnPoints.m_symbol, untouched.m_columnPoints.m_symbol);
  EXPECT_EQ(p.m_showGrid, untouched.m_showGrid ? 0 : 1);
  EXPECT_EQ(p.m_backgroundColour, 0xEEEEEEu);
}

TEST_F(MappingPresentationDlgTest, CancelKeepsThePresentationAndWritesNoDefaults) {
  // Cancel runs before OK because OK rewrites the stored defaults; each case reads its own
  // starting point from them.
  struct Case {
    int button;
    bool stored;
  } cases[] = {{IDCANCEL, false}, {IDOK, true}};
  for (const auto& c : cases) {
    const CPresentationMapping before;
    CPresentationMapping p = before;
    const int answer = Run(p, [&](CMappingPresentationDlg& dlg, nuvtest::CDialogUser& user) {
      ASSERT_TRUE(user.Click(*dlg.GeneralPage()->GetDlgItem(CMappingGeneralPage::IDC_FRAME)));
      ASSERT_TRUE(user.Click(CMappingPresentationDlg::IDC_SET_DEFAULT));
      user.Click(c.button);
      EXPECT_TRUE(user.WaitClosed());
    });
    EXPECT_EQ(answer, c.button);
    // The frame box was clicked once, so OK gives 1 minus the old value and Cancel the old value.
    EXPECT_EQ(p.m_showFrame, c.stored ? 1 - before.m_showFrame : before.m_showFrame);
    // One comparison covers both cases: after Cancel neither the presentation nor the default has
    // changed, and after OK both hold the flipped value.
    EXPECT_EQ(CPresentationMapping().m_showFrame, p.m_showFrame) << c.button;
  }
}

}  // namespace
