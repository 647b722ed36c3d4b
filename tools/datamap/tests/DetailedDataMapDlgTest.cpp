// The detailed data map dialog on the test display: the tree and the grid
// of the selected question, typing positions, card positions and keywords,
// the popup as the question's form allows, generation, verification, OK
// saving; and the column-binary layout dialog writing the settings.
// NUV_SCREENSHOT_DIR keeps a picture of the dialog.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>

#include "GridUser.h"
#include "MapFixture.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "tools/datamap/DetailedDataMapDlg.h"

using namespace nuvratools;
using namespace maptest;
using nuvtest::CDialogUser;
using gridtest::TypeInCell;

namespace detaildlg {

Survey DetailSurvey(const std::string& name) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3)->m_semiOpen = true;
  Add(*q, 2, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 3, kElementQuestion, kTypeNoData, 1, "X");
  CQuestion* t = Add(*q, 4, kElementLoop, kLoopTable, 1, "T", 4);
  t->m_maxResponses = 4;
  for (int i = 0; i < 4; ++i) t->GetAdrModalite(i)->SetShortCaption(1036, "it" + std::to_string(i + 1));
  Add(*q, 5, kElementQuestion, kTypeNumeric, 2, "TN");
  return WriteSurvey(name, std::move(q));
}

// The tree's item so labelled.
wxTreeItemId TreeItem(wxTreeCtrl& tree, const std::string& label) {
  std::vector<wxTreeItemId> stack{tree.GetRootItem()};
  while (!stack.empty()) {
    const wxTreeItemId item = stack.back();
    stack.pop_back();
    if (item != tree.GetRootItem() && tree.GetItemText(item).utf8_string() == label) return item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
      stack.push_back(c);
  }
  return {};
}

wxPoint ItemMiddle(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect r;
  EXPECT_TRUE(tree.GetBoundingRect(item, r, true));
  return r.GetPosition() + wxPoint(r.width / 2, r.height / 2);
}

// A click on the question's item of the tree.
void SelectQuestion(CDetailedDataMapDlg& d, const std::string& shortcut) {
  wxTreeCtrl& tree = *d.Tree();
  const wxTreeItemId item = TreeItem(tree, shortcut);
  ASSERT_TRUE(item.IsOk()) << shortcut;
  tree.EnsureVisible(item);
  nuvtest::PumpRounds();
  gridtest::ClickAt(tree.ClientToScreen(ItemMiddle(tree, item)));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return tree.GetSelection() == item; })) << shortcut;
  nuvtest::PumpRounds();
}

// A right click on the selected question's item, then `label` from its popup.
void PickDetail(CDetailedDataMapDlg& d, const std::string& label) {
  wxTreeCtrl& tree = *d.Tree();
  ASSERT_TRUE(tree.GetSelection().IsOk());
  EXPECT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(tree, ItemMiddle(tree, tree.GetSelection()), label)) << label;
  nuvtest::PumpRounds();
}

// Whether that popup offers `label`.
bool Offers(CDetailedDataMapDlg& d, const std::string& label) {
  wxTreeCtrl& tree = *d.Tree();
  if (!tree.GetSelection().IsOk()) return false;
  const auto items = nuvtest::CMenuUser().ReadPopup(tree, ItemMiddle(tree, tree.GetSelection()));
  EXPECT_FALSE(items.empty());
  return std::any_of(items.begin(), items.end(), [&](const nuvtest::SShownItem& i) { return i.path == label; });
}

int RunDetailDialog(CToolsData& data, const std::function<void(CDialogUser&, CDetailedDataMapDlg&)>& hands) {
  CDetailedDataMapDlg* shown = nullptr;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        hands(u, *shown);
        u.WaitClosed();
      },
      133);
  CDetailedDataMapDlg dialog(data);
  shown = &dialog;
  return dialog.DoModal();
}

}  // namespace detaildlg

using namespace detaildlg;

TEST(DetailedDataMapDlg, TreeGridEditsPopupAndSave) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  Survey s = DetailSurvey("detail_dlg.qes");
  auto& p = nuvtest::Prompter();
  CIniFile ini;
  SDataMapOption o;
  o.isId = true, o.idSize = 3, o.isNumeric = true, o.numericSize = 2;
  o.isBinary = true;
  ini.SetDataMapOption(o);
  const int result = RunDetailDialog(*s.data, [&](CDialogUser& u, CDetailedDataMapDlg& d) {
    // The first question is selected: a closed question in binary form.
    EXPECT_EQ(d.CurrentQuestion(), 0);
    EXPECT_TRUE(d.Grid()->IsShown());
    EXPECT_EQ(d.Grid()->GetNumberRows(), 4);  // 3 responses and other specify
    EXPECT_EQ(d.Grid()->GetNumberCols(), 1);
    EXPECT_EQ(d.Grid()->GetRowLabelValue(3).utf8_string(), "Autre (Spécifier)");
    EXPECT_EQ(d.Grid()->GetColLabelValue(0).utf8_string(), "Valeur");
    EXPECT_TRUE(Offers(d, "Exporter en valeurs"));
    EXPECT_FALSE(Offers(d, "Exporter en binaire"));
    // Generation asks first.
    p.AnswerMessage(IDYES, "écraser le colonnage existant");
    PickDetail(d, "Générer");
    EXPECT_EQ(d.CellText(0, 0), "4");  // after the id's 3 characters
    EXPECT_EQ(d.CellText(3, 0), "7");
    // A question without data hides the grid; a numeric one shows its field and width.
    SelectQuestion(d, "X");
    EXPECT_FALSE(d.Grid()->IsShown());
    SelectQuestion(d, "N");
    EXPECT_TRUE(d.Grid()->IsShown());
    EXPECT_EQ(d.Grid()->GetNumberCols(), 2);
    EXPECT_EQ(d.Grid()->GetColLabelValue(1).utf8_string(), "Largeur");
    EXPECT_EQ(d.CellText(0, 0), "8");
    EXPECT_EQ(d.CellText(0, 1), "2");
    EXPECT_FALSE(Offers(d, "Exporter en valeurs"));
    EXPECT_FALSE(Offers(d, "Exporter en binaire"));
    // Typing: 12 stores 11; 0 removes the occurrence; the width column.
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "12"));
    EXPECT_EQ(d.Map().GetPosition(1, 0, 0), 11);
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "0"));
    EXPECT_EQ(d.Map().GetPosition(1, 0, 0), -1);
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "12"));
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 1, "3"));
    EXPECT_EQ(d.Map().GetWidth(1, 0), 3);
    // Card positions: a valid text stores its punch index, an invalid one nothing.
    u.Click(CDetailedDataMapDlg::kCcp);
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "001.05.X"));
    EXPECT_EQ(d.Map().GetPosition(1, 0, 0), aCCP(1, 5, u'X').GetIndex());
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "1.5"));
    EXPECT_EQ(d.Map().GetPosition(1, 0, 0), aCCP(1, 5, u'X').GetIndex());
    d.Refresh();
    EXPECT_EQ(d.CellText(0, 0), "001.05.X");
    u.Click(CDetailedDataMapDlg::kKeywords);
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "AGE"));
    EXPECT_EQ(d.Map().GetKeyword(1, 0, 0), "AGE");
    u.Click(CDetailedDataMapDlg::kAscii);
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "30"));  // N at 30..32, clear of TN
    // A question in a loop of 4 items: 4 columns headed by the items.
    SelectQuestion(d, "TN");
    EXPECT_EQ(d.Grid()->GetNumberCols(), 5);
    EXPECT_EQ(d.Grid()->GetColLabelValue(2).utf8_string(), "it3");
    // S in values form, then an overlap that Verify reports and selects.
    SelectQuestion(d, "S");
    PickDetail(d, "Exporter en valeurs");
    EXPECT_EQ(d.Grid()->GetNumberRows(), 1);
    EXPECT_EQ(d.Grid()->GetNumberCols(), 2);
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 1, "1"));
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "30"));
    p.AnswerMessage(IDNO, "Position 30 utilisée par les questions 'S' et 'N'");
    PickDetail(d, "Vérifier");
    EXPECT_EQ(d.CurrentQuestion(), 1);
    SelectQuestion(d, "S");
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "4"));
    p.AnswerMessage(IDOK, "Pas de problème");
    PickDetail(d, "Vérifier");
    if (const char* dir = std::getenv("NUV_SCREENSHOT_DIR")) {
      SelectQuestion(d, "TN");
      wxWindow* w = d.GetSafeHwnd();
      w->Update();
      nuvtest::PumpRounds();
      wxClientDC dc(w);
      const wxSize size = w->GetClientSize();
      wxBitmap bitmap(size);
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
      memory.SelectObject(wxNullBitmap);
      EXPECT_TRUE(bitmap.SaveFile(std::string(dir) + "/nuvratools-detailed-data-map.png", wxBITMAP_TYPE_PNG));
    }
    u.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // Reopened: what OK saved; Cancel keeps nothing.
  const int again = RunDetailDialog(*s.data, [&](CDialogUser& u, CDetailedDataMapDlg& d) {
    EXPECT_EQ(d.Map().GetPosition(0, 0, 0), 3);
    EXPECT_EQ(d.Map().GetExportFlag(0, 0), 1);
    EXPECT_EQ(d.Map().GetPosition(1, 0, 0), 29);
    EXPECT_EQ(d.Map().GetKeyword(1, 0, 0), "AGE");
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 0, 0, "40"));
    u.Click(IDCANCEL);
  });
  EXPECT_EQ(again, IDCANCEL);
  CDetailedDataMap map(s.q.get(), s.path);
  ASSERT_TRUE(map.ReadColumnsDefinition());
  EXPECT_EQ(map.GetPosition(0, 0, 0), 3);
}

TEST(DetailedDataMapDlg, ColumnBinaryLayoutGoesToTheSettings) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  Dir();  // the settings of the tests' own profile, whichever test runs first
  CIniFile ini;
  ini.SetColBinaryType(SColBinaryType{});
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        u.Click(CColBinaryTypeDlg::kPdp11);
        u.Click(CColBinaryTypeDlg::kSwapped);
        for (auto [box, text] : {std::pair<int, const char*>{CColBinaryTypeDlg::kColStart, "70"},
                                 {CColBinaryTypeDlg::kColEnd, "99"}}) {  // past the card: 80
          u.Click(box);
          ASSERT_TRUE(nuvtest::PumpUntil([&, box = box] { return u.FocusId() == box; }));
          u.Key('A', wxMOD_CONTROL);
          u.Type(text);
          ASSERT_TRUE(nuvtest::PumpUntil([&, box = box, text = text] { return u.Dialog().GetDlgItemText(box) == text; }));
        }
        u.Click(IDOK);
      },
      135);
  CColBinaryTypeDlg dlg{CColBinaryType()};
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_type.m_format, CColBinaryType::kPdp11);
  EXPECT_FALSE(dlg.m_type.m_swapped);
  const SColBinaryType stored = ini.GetColBinaryType();
  EXPECT_EQ(stored.type, 2);
  EXPECT_FALSE(stored.swapped);
  EXPECT_EQ(stored.colStart, 70);
  EXPECT_EQ(stored.colEnd, 80);
  EXPECT_EQ(CColBinaryType().m_colStart, 70);
}

// The detailed export and import commands show the progress window while
// they run: at their summary it holds its text and a full bar.
TEST(DetailedDataMapDlg, CommandsShowTheProgressWindow) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using namespace nuv;
  auto q = NewQuestionnaire();
  SetEntryCodes(*Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3));
  q->PreparerSaisie();
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < 4; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    owned.back()->Creer(i + 1, 0, false);
    CMasqueSaisie::ErrorPtr error;
    std::vector<std::int32_t> codes;
    q->GetQuestion(0).DonnerCodeModalites(codes);
    owned.back()->StockerReponseModalite(owned.back()->TrouverCodeQuestion(1, 2, -1), false, {codes[i % 3]}, error);
    raw.push_back(owned.back().get());
  }
  Survey s = WriteSurvey("detail_gauge.qes", std::move(q), raw);
  {
    CDetailedDataMap map(s.q.get(), s.path);
    map.Generate(false, CDataMapOption::FromSettings());
    ASSERT_TRUE(map.SaveColumnDefinition());
  }
  // What the progress window shows when the summary comes up.
  auto gaugeShows = [](const std::string& text) {
    for (wxWindow* top : wxTopLevelWindows) {
      if (!top->IsShown()) continue;
      bool labelled = false;
      int bar = -1;
      std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
        if (auto* label = dynamic_cast<wxStaticText*>(w); label && label->GetLabel().ToStdString(wxConvUTF8) == text)
          labelled = true;
        if (auto* gauge = dynamic_cast<wxGauge*>(w)) bar = gauge->GetValue();
        for (wxWindow* child : w->GetChildren()) walk(child);
      };
      walk(top);
      if (labelled) return bar;
    }
    return -2;
  };
  const std::string path = PathOf("detail_gauge.txt");
  struct Case {
    unsigned command;
    std::string text, summary;
  };
  const Case cases[] = {{32808, "Exportation des données", "Exportation terminée"},
                        {32800, "Importation des données", "Importation terminée"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    int seen = -3;
    nuvtest::Prompter().SetUnansweredHandler([&](const std::string& what) {
      if (what.find(c.summary) != std::string::npos) seen = gaugeShows(c.text);
      else ADD_FAILURE() << what;
    });
    nuvtest::Prompter().AnswerFile({path});
    EXPECT_TRUE(RunDetailedMapCommand(c.command, s.data.get(), nullptr));
    nuvtest::Prompter().SetUnansweredHandler([](const std::string& what) {
      ADD_FAILURE() << "A dialog was raised that no test answered: " << what;
    });
    EXPECT_EQ(seen, 32767);
  }
  EXPECT_EQ(ReadAll(s.path, *s.q).size(), 8u);
  // Once the run is over the window is gone.
  EXPECT_EQ(gaugeShows("Importation des données"), -2);
}

// The detailed export checks its columns before it asks for a file: an
// overlap asks whether to go on; No writes nothing, Yes exports.
TEST(DetailedDataMapDlg, TheDetailedExportChecksItsColumnsFirst) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using namespace nuv;
  auto q = NewQuestionnaire();
  SetEntryCodes(*Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3));
  Add(*q, 2, kElementQuestion, kTypeNumeric, 1, "N");
  q->PreparerSaisie();
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < 2; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    owned.back()->Creer(i + 1, 0, false);
    raw.push_back(owned.back().get());
  }
  Survey s = WriteSurvey("detail_check.qes", std::move(q), raw);
  {
    CDetailedDataMap map(s.q.get(), s.path);
    map.Generate(false, CDataMapOption::FromSettings());
    // N over S's first column, in whichever form the settings give S.
    const auto used = map.GetUsedPositions(0);
    ASSERT_FALSE(used.empty());
    map.SetPosition(1, 0, 0, static_cast<std::int32_t>(used.front()));
    ASSERT_TRUE(map.SaveColumnDefinition());
  }
  const std::string path = PathOf("detail_check.txt");
  std::filesystem::remove(path);
  nuvtest::Prompter().AnswerMessage(IDNO, "utilisée par les questions 'S' et 'N'");
  EXPECT_TRUE(RunDetailedMapCommand(32808, s.data.get(), nullptr));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(std::filesystem::exists(path)) << "the export ran past its column check";
  nuvtest::Prompter().AnswerMessage(IDYES, "utilisée par les questions 'S' et 'N'");
  nuvtest::Prompter().AnswerFile({path});
  nuvtest::Prompter().AnswerMessage(IDOK, "Exportation terminée");
  EXPECT_TRUE(RunDetailedMapCommand(32808, s.data.get(), nullptr));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(std::filesystem::exists(path));
  nuvtest::Prompter().Reset();
}
