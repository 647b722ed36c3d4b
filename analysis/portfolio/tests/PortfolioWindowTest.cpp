// The portfolio in the real Zizuzoz on the walked coffee sample: a cross tab
// whose merge options say "Portfolio" opens one, a flat count joins by "Add
// to Portfolio", a chapter is inserted with its key, renamed with F2 and the
// tables moved under it; saved, closed and opened again through "Open a
// Portfolio..." it shows the same tree and the same cells; a new
// sub-population recomputes the branch.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "analysis/dialogs/CalculationCheckList.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/MergeOptionsDlg.h"
#include "analysis/dialogs/Panes.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/dialogs/tests/CoffeeFixture.h"
#include "analysis/portfolio/DossierDoc.h"
#include "analysis/portfolio/DossierView.h"
#include "analysis/output/TableauGrid.h"
#include "analysis/output/tests/XlsxReader.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "analysis/portfolio/tests/PortfolioText.h"
#include "platform/files/Files.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/HelperProcess.h"
#include "platform/ui/testing/TestPrompter.h"

namespace zizuzoz {
namespace {


class PortfolioWindow : public CoffeeSample {
 protected:
  CDossierDoc* Portfolio() {
    const std::vector<CDossierDoc*> open = m_app->Portfolios();
    return open.empty() ? nullptr : open.front();
  }
  // Keys as the keyboard gives them to the focused tree, the pointer over it.
  void TreeKeys(CDossierView& view, const std::vector<std::pair<int, int>>& keys) {
    wxTreeCtrl& tree = view.Tree();
    wxUIActionSimulator input;
    input.MouseMove(tree.GetScreenPosition() + wxPoint(tree.GetSize().x / 2, tree.GetSize().y - 10));
    tree.SetFocus();
    nuvtest::PumpRounds(5);
    EXPECT_EQ(wxWindow::FindFocus(), &tree);
    for (const auto& [key, modifiers] : keys) {
      input.Char(key, modifiers);
      nuvtest::PumpRounds(5);
    }
  }
  // The tree as "depth title" lines, top to bottom.
  static std::string Shape(CDossierView& view) {
    std::string out;
    DossierRefs refs;
    view.CollectElements(refs, wxTreeItemId(), 0);
    for (const CElementDossier* e : refs) out += std::to_string(e->m_level) + " " + e->GetTitle() + "\n";
    return out;
  }
  static wxTreeItemId ItemOf(CDossierView& view, const std::string& title) {
    std::vector<wxTreeItemId> pending{view.Tree().GetRootItem()};
    while (!pending.empty()) {
      const wxTreeItemId at = pending.back();
      pending.pop_back();
      if (const CElementDossier* e = view.ElementOf(at); e && e->GetTitle() == title) return at;
      wxTreeItemIdValue c;
      for (wxTreeItemId child = view.Tree().GetFirstChild(at, c); child.IsOk();
           child = view.Tree().GetNextChild(at, c))
        pending.push_back(child);
    }
    return {};
  }
  // A command of the portfolio's popup, a right click on its selected element.
  bool FromPortfolioPopup(CDossierView& view, unsigned id) {
    platform::ui::CMultiTree& tree = view.Tree();
    const wxTreeItemId selected = tree.GetFirstSelectedItem();
    if (!test::ClickTab(Frame(), view) || !selected.IsOk()) return false;
    tree.EnsureVisible(selected);
    nuvtest::PumpRounds(3);
    wxRect rect;
    if (!tree.GetBoundingRect(selected, rect, true)) return false;
    Frame().Raise();
    return nuvtest::CMenuUser().ChoosePopupId(tree, wxPoint(rect.x + std::min(rect.width / 2, 20), rect.y + rect.height / 2),
                                              platform::ui::WxId(id));
  }
  void Select(CDossierView& view, const std::string& title) {
    const wxTreeItemId item = ItemOf(view, title);
    ASSERT_TRUE(item.IsOk()) << title;
    view.Tree().SelectItemAlone(item);
  }
  // Counts of SEXE and REGION sent to a first portfolio and moved under a
  // chapter inserted with its key.
  void TwoTablesUnderAChapter(std::string& sexTitle, std::string& regionTitle) {
    for (const char* name : {"SEXE", "REGION"}) {
      CQuestionAna* q = m_app->FindQuestionByName(name);
      ASSERT_TRUE(q);
      auto d = std::make_unique<CTraitement>(&m_app->GetEtude());
      d->m_tableKind = 1;
      d->m_lineKind = 0;
      d->m_columnKind = 4;
      d->m_dims[0].question = q;
      for (int i = 0; i < q->GetNbreModalite(); ++i) d->m_dims[0].lines.push_back(std::make_unique<CLigne>(q->ResponseAt(i)));
      d->m_calculations.push_back(std::make_unique<CCalcul>("c", 0, true));
      d->m_title = name;
      d->SetToPortfolio(1);
      ASSERT_EQ(m_app->RunTraitement(std::move(d)), 1);
    }
    CDossierDoc* first = Portfolio();
    ASSERT_TRUE(first && first->GetView());
    CDossierView& a = *first->GetView();
    sexTitle = first->GetElement(0)->GetTitle();
    regionTitle = first->GetElement(1)->GetTitle();
    Select(a, sexTitle);
    TreeKeys(a, {{WXK_INSERT, 0}});
    ASSERT_TRUE(FromToolBar(CDossierView::kMoveUp));
    ASSERT_TRUE(FromToolBar(CDossierView::kMoveUp));
    Select(a, sexTitle);
    ASSERT_TRUE(FromPortfolioPopup(a, CDossierView::kMoveRight));
    Select(a, regionTitle);
    ASSERT_TRUE(FromPortfolioPopup(a, CDossierView::kMoveRight));
    ASSERT_EQ(Shape(a), "0 Chapitre 1\n1 " + sexTitle + "\n1 " + regionTitle + "\n");
  }
  static void ExpectSameCells(const CTableau& a, const CTableau& b) {
    ASSERT_EQ(a.m_rows, b.m_rows);
    ASSERT_EQ(a.m_columns, b.m_columns);
    for (int r = 0; r < a.m_rows; ++r)
      for (int c = 0; c < a.m_columns; ++c) EXPECT_EQ(a.GetValue(r, c), b.GetValue(r, c)) << r << "," << c;
  }
};

TEST_F(PortfolioWindow, FromTheCommandsToTheFileAndBack) {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  CQuestionAna* region = m_app->FindQuestionByName("REGION");
  ASSERT_TRUE(freq && sex && region);
  EXPECT_FALSE(Portfolio());

  // Tableaux > Tri croisé FREQ x SEXE, counts alone, its merge options on "Portfolio".
  ASSERT_TRUE(SelectInTree(freq));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ChooseByKeys(user, sex);
      },
      CSelectQuestionDlg::IDD);
  bool portfolioChosen = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCrossedTabDlg&>(user.Dialog());
        CCalculationCheckList& list = *dialog.CalculationPane()->CheckList();
        for (int r = 1; r < list.RowCount(); ++r)
          if (list.ItemAt(r).m_selected) list.ToggleRow(r);
        CTitlePane& pane = *dialog.TitlePane();
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& w) {
              nuvtest::CDialogUser inner(w);
              ASSERT_TRUE(inner.Ready());
              inner.Click(CMergeOptionsDlg::IDC_PORTFOLIO);
              portfolioChosen = static_cast<CMergeOptionsDlg&>(inner.Dialog()).Item<wxRadioButton>(
                                    CMergeOptionsDlg::IDC_PORTFOLIO)->GetValue();
              inner.Click(IDOK);
              EXPECT_TRUE(inner.WaitClosed());
            },
            CMergeOptionsDlg::IDD);
        user.Click(*pane.GetDlgItem(CTitlePane::IDC_MERGING));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedTabDlg::IDD);
  const std::size_t tables = Frame().TableWindows().size();
  ASSERT_TRUE(FromMenu(32789));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(portfolioChosen);
  // No table window: the result is in a new portfolio, in front.
  EXPECT_EQ(Frame().TableWindows().size(), tables);
  CDossierDoc* portfolio = Portfolio();
  ASSERT_TRUE(portfolio);
  CDossierView* view = portfolio->GetView();
  ASSERT_TRUE(view);
  EXPECT_EQ(Frame().GetNotebook()->GetCurrentPage(), view);
  // Its template's menu while it is in front.
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(Frame().GetMenuBar());
  EXPECT_TRUE(Frame().GetMenuBar()->FindItem(platform::ui::WxId(CDossierDoc::kSaveAs)));
  ASSERT_EQ(portfolio->GetElementCount(), 1);
  const CElementDossier& cross = *portfolio->GetElement(0);
  ASSERT_TRUE(cross.IsComputed());
  const std::string crossTitle = cross.GetTitle();
  // The cells are the sample's counts, as Python's sqlite3 reads them.
  const std::map<std::string, std::int32_t> freqCodes = CodesByCaption(*freq), sexCodes = CodesByCaption(*sex);
  std::map<std::pair<std::int32_t, std::int32_t>, double> counts;
  const std::vector<double> rows = Python("SELECT " + Field(*freq) + ", " + Field(*sex) +
                                          ", COUNT(*) FROM [NUV Reponse1] WHERE " + Field(*freq) + " > 0 AND " +
                                          Field(*sex) + " > 0 GROUP BY 1, 2");
  for (std::size_t i = 0; i + 2 < rows.size(); i += 3)
    counts[{static_cast<std::int32_t>(rows[i]), static_cast<std::int32_t>(rows[i + 1])}] = rows[i + 2];
  const CTableau& t = *cross.GetTable();
  int matched = 0;
  double men = 0;
  for (int r = 0; r < t.m_rows; ++r) {
    const CLigne* line = t.GetLineHeader(t.m_lineHeaderLevels - 1, r);
    if (!line || !freqCodes.count(line->m_caption)) continue;
    for (int c = 0; c < t.m_columns; ++c) {
      const CLigne* column = t.GetColumnHeader(t.m_columnHeaderLevels - 1, c);
      if (!column || !sexCodes.count(column->m_caption)) continue;
      const auto key = std::make_pair(freqCodes.at(line->m_caption), sexCodes.at(column->m_caption));
      EXPECT_EQ(t.GetValue(r, c), counts.count(key) ? counts.at(key) : 0.0);
      if (c == 0) men += t.GetValue(r, c);
      ++matched;
    }
  }
  EXPECT_EQ(matched, static_cast<int>(freqCodes.size() * sexCodes.size()));

  // A flat count of REGION joins through "Add to Portfolio" of its window.
  ASSERT_TRUE(SelectInTree(region));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCountDlg::IDD);
  ASSERT_TRUE(FromMenu(32771));
  CTableauView* count = Frame().TableWindows().back();
  ASSERT_TRUE(FromPopup(*count, CTableauView::kAddToPortfolio));
  ASSERT_EQ(portfolio->GetElementCount(), 2);
  const std::string countTitle = portfolio->GetElement(1)->GetTitle();
  EXPECT_EQ(countTitle, count->Table().m_title);

  // Insert adds a chapter after the selected table; F2 renames it.
  TreeKeys(*view, {{WXK_INSERT, 0}});
  ASSERT_EQ(portfolio->GetElementCount(), 3);
  EXPECT_EQ(Shape(*view), "0 " + crossTitle + "\n0 " + countTitle + "\n0 Chapitre 1\n");
  TreeKeys(*view, {{WXK_F2, 0}});
  wxTextCtrl* edit = view->Tree().GetEditControl();
  ASSERT_TRUE(edit);
  edit->SelectAll();
  wxUIActionSimulator input;
  input.Text("Habitudes");
  nuvtest::PumpRounds(5);
  input.Char(WXK_RETURN);
  nuvtest::PumpRounds(10);
  EXPECT_EQ(portfolio->GetElement(2)->GetTitle(), "Habitudes");
  // Up twice, then each table right under it.
  ASSERT_TRUE(FromToolBar(CDossierView::kMoveUp));
  ASSERT_TRUE(FromToolBar(CDossierView::kMoveUp));
  Select(*view, crossTitle);
  ASSERT_TRUE(FromToolBar(CDossierView::kMoveRight));
  Select(*view, countTitle);
  ASSERT_TRUE(FromToolBar(CDossierView::kMoveRight));
  const std::string shape = "0 Habitudes\n1 " + crossTitle + "\n1 " + countTitle + "\n";
  EXPECT_EQ(Shape(*view), shape);
  EXPECT_TRUE(portfolio->IsModified());
  Screenshot(*view, "zizuzoz-portfolio.png");

  // Save As, close, and "Open a Portfolio...": the same tree and cells.
  const std::string path = m_dir.File("habitudes.dos");
  nuvtest::Prompter().AnswerFile({path});
  ASSERT_TRUE(FromMenu(CDossierDoc::kSaveAs));
  EXPECT_FALSE(portfolio->IsModified());
  ASSERT_TRUE(platform::files::FileExists(path));
  const CTableau before = *portfolio->GetElement(0)->GetTable();
  ASSERT_TRUE(m_app->ClosePortfolio(*portfolio));
  nuvtest::PumpRounds(5);
  EXPECT_FALSE(Portfolio());
  nuvtest::Prompter().AnswerFile({path});
  ASSERT_TRUE(FromMenu(CMainFrame::kOpenPortfolio));
  portfolio = Portfolio();
  ASSERT_TRUE(portfolio && portfolio->GetView());
  view = portfolio->GetView();
  EXPECT_EQ(Shape(*view), shape);
  const CElementDossier* reopened = view->ElementOf(ItemOf(*view, crossTitle));
  ASSERT_TRUE(reopened && reopened->IsComputed());
  ExpectSameCells(*reopened->GetTable(), before);
  EXPECT_FALSE(portfolio->IsModified());

  // File > "Export to Ascii..." of menu 165 writes the tree's headings in order.
  const std::string text = m_dir.File("habitudes.txt");
  nuvtest::Prompter().AnswerFile({text});
  ASSERT_TRUE(FromMenu(CDossierDoc::kExportAscii));
  std::string exported;
  ASSERT_TRUE(platform::files::ReadFile(text, exported));
  EXPECT_EQ(exported.rfind("Habitudes\r\n" + crossTitle + "\r\n", 0), 0u) << exported.substr(0, 80);
  EXPECT_NE(exported.find("\r\n" + countTitle + "\r\n"), std::string::npos);

  // File > "Export to Excel..." writes the cross tab's counts and percentages
  // as numbers equal to the table's values at the presentation's decimals.
  const std::string book = m_dir.File("habitudes.xlsx");
  nuvtest::Prompter().AnswerFile({book});
  ASSERT_TRUE(FromMenu(CDossierDoc::kExportExcel));
  const std::string cells = test::ReadWorkbookCells(book, m_dir.File("read.py"));
  if (!cells.empty()) {
    std::map<std::pair<int, int>, std::pair<std::string, std::string>> at;  // (row, column) -> (kind, text)
    for (std::size_t p = 0, q; (q = cells.find('\n', p)) != std::string::npos; p = q + 1) {
      std::vector<std::string> f;
      for (std::size_t a = p, b; a <= q; a = b + 1) f.push_back(cells.substr(a, (b = std::min(cells.find('\t', a), q)) - a));
      ASSERT_EQ(f.size(), 5u) << cells.substr(p, q - p);
      if (f[0] == "0") at[{std::stoi(f[1]), std::stoi(f[2])}] = {f[3], f[4]};
    }
    const CTableau& cross = *view->ElementOf(ItemOf(*view, crossTitle))->GetTable();
    const int hr = GetHeaderRowCount(cross), hc = GetHeaderColumnCount(cross);
    const CPresentationTableau& p = cross.m_presentation;
    int numbers = 0;
    for (int r = 0; r < GetDataRowCount(cross); ++r)
      for (int c = 0; c < GetDataColumnCount(cross); ++c) {
        const double v = GetDisplayValue(cross, r, c);
        const int code = GetDisplayCode(cross, r, c);
        if (v == kEmptyValue || code > 2) continue;
        const auto cell = at.find({1 + hr + r, hc + c});
        ASSERT_NE(cell, at.end()) << r << "," << c;
        EXPECT_EQ(cell->second.first, "n") << cell->second.second;
        const int digits = code == 0 ? p.m_countDigits : code == 1 ? p.m_percentDigits : p.m_realDigits;
        EXPECT_NEAR(std::strtod(cell->second.second.c_str(), nullptr), v, 0.5 * std::pow(10.0, -digits) + 1e-9)
            << cell->second.second;
        EXPECT_EQ(code == 1 && p.m_showPercentSign, cell->second.second.back() == '%') << cell->second.second;
        ++numbers;
      }
    EXPECT_GT(numbers, 10);
    EXPECT_EQ(at[std::make_pair(0, 0)], std::make_pair(std::string("s"), crossTitle));
  }

  // A sub-population per response of SEXE; the men's one for the chapter's branch.
  nuvtest::Prompter().AnswerMessage(IDOK);
  m_app->CreateSubPopulationPerResponse(*sex);
  Select(*view, "Habitudes");
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& sub = static_cast<CSubPopulationDlg&>(user.Dialog());
        auto* combo = sub.Item<wxComboBox>(CSubPopulationDlg::IDC_NAME);
        ASSERT_GE(combo->GetCount(), 2u);
        ASSERT_TRUE(nuvtest::ChooseFromList(*combo, 1));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSubPopulationDlg::IDD);
  ASSERT_TRUE(FromPortfolioPopup(*view, CDossierView::kChangeSubPopulation));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(portfolio->IsModified());
  const CElementDossier* restricted = view->ElementOf(ItemOf(*view, crossTitle));
  ASSERT_TRUE(restricted && restricted->IsComputed());
  const CTableau& r = *restricted->GetTable();
  ASSERT_TRUE(r.GetDefinition());
  EXPECT_GE(r.GetDefinition()->m_subPopulationId, 0);
  // One sex's interviews only: its column keeps its counts, the other's is empty.
  double kept = 0, other = 0;
  for (int row = 0; row < r.m_rows; ++row) {
    const CLigne* line = r.GetLineHeader(r.m_lineHeaderLevels - 1, row);
    if (!line || !freqCodes.count(line->m_caption)) continue;
    kept += r.GetValue(row, 0);
    other += r.GetValue(row, 1);
  }
  EXPECT_EQ(kept + other, men);
  EXPECT_TRUE(kept == 0 || other == 0) << kept << " " << other;

  // Closing the modified portfolio asks; No leaves the file as it was.
  std::string saved;
  ASSERT_TRUE(platform::files::ReadFile(path, saved));
  nuvtest::Prompter().AnswerMessage(IDNO);
  ASSERT_TRUE(m_app->ClosePortfolio(*portfolio));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(path, after));
  EXPECT_EQ(after, saved);
}


// Copy and Paste between two portfolios, and Delete with its questions.
// "Fenêtre" lists the study, then every table and the portfolio, as their
// tabs read, ten windows in all, eight tables of one title numbered; choosing
// one, with the mouse or by its command, brings it to the front.
TEST_F(PortfolioWindow, WindowMenuListsAndActivatesTheOpenWindows) {
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  ASSERT_TRUE(sex);
  for (int toPortfolio : {0, 0, 0, 0, 0, 0, 0, 0, 1}) {
    auto d = std::make_unique<CTraitement>(&m_app->GetEtude());
    d->m_tableKind = 1;
    d->m_lineKind = 0;
    d->m_columnKind = 4;
    d->m_dims[0].question = sex;
    for (int i = 0; i < sex->GetNbreModalite(); ++i) d->m_dims[0].lines.push_back(std::make_unique<CLigne>(sex->ResponseAt(i)));
    d->m_calculations.push_back(std::make_unique<CCalcul>("c", 0, true));
    d->m_title = "SEXE";
    d->SetToPortfolio(toPortfolio);
    ASSERT_EQ(m_app->RunTraitement(std::move(d)), 1);
  }
  auto& tabs = dynamic_cast<wxAuiNotebook&>(*Frame().GetChildFrameParent());
  std::vector<std::string> titles;
  for (size_t i = 0; i < tabs.GetPageCount(); ++i) titles.push_back(tabs.GetPageText(i).utf8_string());
  ASSERT_EQ(titles.size(), 10u);
  const std::string table = titles[1];
  std::vector<std::string> numbered{table};
  for (int n = 2; n <= 8; ++n) numbered.push_back(table + " (" + std::to_string(n) + ")");
  EXPECT_EQ(std::vector<std::string>(titles.begin() + 1, titles.begin() + 9), numbered);
  // The menu as a user opens it.
  std::vector<std::string> listed;
  bool portfolioTicked = false;
  for (unsigned i = 0; i < 11; ++i) {
    const nuvtest::SShownItem item =
        nuvtest::CMenuUser().ShowMenuId(Frame(), platform::ui::WxId(CMainFrame::kFirstWindow + i));
    if (item.path.empty()) break;
    listed.push_back(item.path.substr(item.path.rfind(" > ") + 3));
    if (i == 9) portfolioTicked = item.checked;
  }
  // The first nine by their number, the tenth by its title alone.
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < titles.size(); ++i)
    expected.push_back(i < 9 ? std::to_string(i + 1) + " " + titles[i] : titles[i]);
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(portfolioTicked);  // the portfolio, in front
  // The menu opened with the mouse over the portfolio, whose bar is its own:
  // "2" brings the first table to the front.
  ASSERT_EQ(tabs.GetSelection(), 9);
  std::string title;
  wxMenuBar& shown = *Frame().GetMenuBar();
  for (size_t i = 0; i < shown.GetMenuCount(); ++i)
    if (shown.GetMenu(i)->FindItem(platform::ui::WxId(CMainFrame::kCloseAll)))
      title = shown.GetMenuLabelText(i).utf8_string();
  EXPECT_EQ(title, "Fenêtre");
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(Frame(), title + " > " + expected[1], [&] {
    if (!std::getenv("NUV_SCREENSHOT_DIR")) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (std::chrono::steady_clock::now() < until) {
      nuvtest::PumpRounds(1);
      wxMilliSleep(10);
    }
    nuvtest::KeepScreenArea(wxRect(Frame().GetScreenPosition(), Frame().GetSize()), "zizuzoz-window-menu");
  }));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(tabs.GetSelection(), 1);
  // With a table in front, "10" brings the portfolio back; its commands: "1"
  // the study, "4" the third table.
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(Frame(), title + " > " + expected[9]));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(tabs.GetSelection(), 9);
  for (const auto& [item, page] : {std::pair{0u, 0u}, std::pair{3u, 3u}}) {
    ASSERT_TRUE(FromMenu(CMainFrame::kFirstWindow + item));
    nuvtest::PumpRounds(3);
    EXPECT_EQ(tabs.GetSelection(), static_cast<int>(page)) << item;
  }
  EXPECT_FALSE(test::OnTheBar(Frame(), CMainFrame::kFirstWindow + 10));
  nuvtest::Prompter().AnswerMessage(IDNO);
  ASSERT_TRUE(Portfolio() && m_app->ClosePortfolio(*Portfolio()));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(PortfolioWindow, CopyPasteAndDelete) {
  std::string sexTitle, regionTitle;
  ASSERT_NO_FATAL_FAILURE(TwoTablesUnderAChapter(sexTitle, regionTitle));
  CDossierDoc* first = Portfolio();
  CDossierView& a = *first->GetView();
  const std::string branch = "0 Chapitre 1\n1 " + sexTitle + "\n1 " + regionTitle + "\n";
  // Right under its previous sibling; again, with none, nothing moves; left puts it back.
  Select(a, regionTitle);
  ASSERT_TRUE(FromPortfolioPopup(a, CDossierView::kMoveRight));
  const std::string deeper = "0 Chapitre 1\n1 " + sexTitle + "\n2 " + regionTitle + "\n";
  EXPECT_EQ(Shape(a), deeper);
  ASSERT_TRUE(FromPortfolioPopup(a, CDossierView::kMoveRight));
  EXPECT_EQ(Shape(a), deeper);
  ASSERT_TRUE(FromPortfolioPopup(a, CDossierView::kMoveLeft));
  EXPECT_EQ(Shape(a), branch);

  // The chapter and one of its tables selected: that table is copied once.
  Select(a, "Chapitre 1");
  a.Tree().SetItemState(ItemOf(a, sexTitle), platform::ui::CMultiTreeModel::kSelected,
                        platform::ui::CMultiTreeModel::kSelected);
  ASSERT_EQ(a.SelectedItems().size(), 2u);
  TreeKeys(a, {{'C', wxMOD_CONTROL}});

  // A second portfolio with nothing selected: the chapter at the end with its two tables.
  platform::ui::CMultiDocTemplate* t = m_app->GetDocTemplate(CAnalyseApp::kPortfolioTemplate);
  auto* second = dynamic_cast<CDossierDoc*>(t->OpenDocumentFile());
  ASSERT_TRUE(second && second->GetView());
  CDossierView& b = *second->GetView();
  TreeKeys(b, {{WXK_INSERT, 0}});
  b.Tree().SelectAll(false);
  ASSERT_TRUE(ShownEnabled(CDossierView::kPaste));
  TreeKeys(b, {{'V', wxMOD_CONTROL}});
  EXPECT_EQ(Shape(b), "0 Chapitre 1\n" + branch);
  const CElementDossier* pasted = b.ElementOf(ItemOf(b, regionTitle));
  ASSERT_TRUE(pasted && pasted->IsComputed());
  EXPECT_EQ(pasted->GetTable()->GetValue(0, 0), first->GetElement(1)->GetTable()->GetValue(0, 0));

  // Delete on the pasted chapter: Cancel stops, No lifts its tables one level.
  std::vector<wxTreeItemId> top;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId i = b.Tree().GetFirstChild(b.Tree().GetRootItem(), cookie); i.IsOk();
       i = b.Tree().GetNextChild(b.Tree().GetRootItem(), cookie))
    top.push_back(i);
  ASSERT_EQ(top.size(), 2u);
  b.Tree().SelectItemAlone(top[1]);
  nuvtest::Prompter().AnswerMessage(IDYES, "supprimer");
  nuvtest::Prompter().AnswerMessage(IDCANCEL);
  TreeKeys(b, {{WXK_DELETE, 0}});
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Shape(b), "0 Chapitre 1\n" + branch);
  b.Tree().SelectItemAlone(top[1]);
  nuvtest::Prompter().AnswerMessage(IDYES);
  nuvtest::Prompter().AnswerMessage(IDNO);
  TreeKeys(b, {{WXK_DELETE, 0}});
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Shape(b), "0 Chapitre 1\n0 " + sexTitle + "\n0 " + regionTitle + "\n");

  // Delete while a title is edited deletes characters, not elements.
  Select(b, sexTitle);
  TreeKeys(b, {{WXK_F2, 0}});
  wxTextCtrl* edit = b.Tree().GetEditControl();
  ASSERT_TRUE(edit);
  edit->SetInsertionPoint(0);
  nuvtest::PumpRounds(5);
  ASSERT_EQ(wxWindow::FindFocus(), edit);
  wxUIActionSimulator keys;
  keys.Char(WXK_DELETE);
  nuvtest::PumpRounds(5);
  keys.Char(WXK_RETURN);
  nuvtest::PumpRounds(10);
  ASSERT_TRUE(b.ElementOf(ItemOf(b, sexTitle.substr(1))));
  EXPECT_EQ(Shape(b), "0 Chapitre 1\n0 " + sexTitle.substr(1) + "\n0 " + regionTitle + "\n");
  first->Modify(false);
  second->Modify(false);
}

// Copied in one running Zizuzoz and pasted in another, both ways: the same
// tree, every table computed again by the program that pastes, equal cells.
TEST_F(PortfolioWindow, CopyInOneZizuzozPasteInAnother) {
  std::string sexTitle, regionTitle;
  ASSERT_NO_FATAL_FAILURE(TwoTablesUnderAChapter(sexTitle, regionTitle));
  CDossierDoc* first = Portfolio();
  CDossierView& a = *first->GetView();
  DossierRefs refs;
  a.CollectElements(refs, wxTreeItemId(), 0);
  const std::string copied = test::PortfolioText(refs);
  ASSERT_NE(copied.find("  "), std::string::npos) << copied;
  {
    // Copied here with Ctrl+C, the whole tree selected; pasted in the other program.
    Select(a, "Chapitre 1");
    TreeKeys(a, {{'C', wxMOD_CONTROL}});
    const std::string out = m_dir.File("pasted");
    nuvtest::CHangGuard guard(120);
    nuvtest::CHelperProcess helper("zizuzoz_portfolio_clipboard_helper", {"paste", m_dir.Path(), m_survey, out});
    ASSERT_TRUE(helper.Started());
    EXPECT_EQ(helper.ServeUntilExit(), 0);
    std::string pasted;
    ASSERT_TRUE(platform::files::ReadFile(out, pasted, nullptr));
    EXPECT_EQ(pasted, copied);
  }
  {
    // Saved, opened and copied in the other program, pasted here with Ctrl+V.
    const std::string path = m_dir.File("sent.dos");
    std::string error;
    ASSERT_TRUE(SavePortfolioFile(path, refs, error)) << error;
    nuvtest::CHangGuard guard(120);
    nuvtest::CHelperProcess helper("zizuzoz_portfolio_clipboard_helper", {"copy", m_dir.Path(), m_survey, path});
    ASSERT_TRUE(helper.Started());
    ASSERT_EQ(helper.ReadLine(), "ready");
    platform::ui::CMultiDocTemplate* t = m_app->GetDocTemplate(CAnalyseApp::kPortfolioTemplate);
    auto* second = dynamic_cast<CDossierDoc*>(t->OpenDocumentFile());
    ASSERT_TRUE(second && second->GetView());
    CDossierView& b = *second->GetView();
    b.Tree().SelectAll(false);
    // The other program's window holds the keyboard now: Edit > Paste from
    // the bar (its key is driven above).
    ASSERT_TRUE(FromMenu(CDossierView::kPaste));
    EXPECT_EQ(second->GetElementCount(), 3);
    DossierRefs pasted;
    b.CollectElements(pasted, wxTreeItemId(), 0);
    EXPECT_EQ(test::PortfolioText(pasted), copied);
    second->Modify(false);
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  first->Modify(false);
}

}  // namespace
}  // namespace zizuzoz
