// The data map editor on the test display: generation (asking before it
// overwrites), packing from the right-clicked row, the free-position search,
// edits refused as the grid's editor ends them, the options dialog, OK
// saving and a reopened editor showing the map. NUV_SCREENSHOT_DIR keeps a
// picture of the editor.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "GridUser.h"
#include "MapFixture.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "tools/datamap/DataMapDlg.h"

using namespace nuvratools;
using namespace maptest;
using nuvtest::CDialogUser;
using gridtest::CellMiddle;
using gridtest::ClickCell;
using gridtest::TypeInCell;

namespace {

Survey EditorSurvey(const std::string& name) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeNumeric, 1, "A");
  Add(*q, 2, kElementQuestion, kTypeNumeric, 1, "B");
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "C");
  Add(*q, 4, kElementQuestion, kTypeOpen, 1, "O")->m_length = 4;
  Add(*q, 5, kElementQuestion, kTypeClosed, 1, "S", 3);
  return WriteSurvey(name, std::move(q));
}

// A right click on the row's first cell, then `label` chosen from its popup.
void Pick(CDataMapDlg& d, int row, const std::string& label) {
  wxGrid& grid = *d.Grid();
  EXPECT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*grid.GetGridWindow(), CellMiddle(grid, row, 0), label))
      << label;
  nuvtest::PumpRounds();
}

void Place(CDataMap& map, int i, std::int32_t start, std::int32_t length, bool exported = true) {
  CDataMapCol& c = map.GetColumn(i);
  c.exported = exported, c.start = start, c.length = length;
}

int RunEditor(CToolsData& data, const std::function<void(CDialogUser&, CDataMapDlg&)>& hands) {
  CDataMapDlg* shown = nullptr;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        hands(u, *shown);
        u.WaitClosed();
      },
      130);
  CDataMapDlg dialog(data);
  shown = &dialog;
  return dialog.DoModal();
}

}  // namespace

TEST(DataMapEditor, GeneratePackFreePositionsEditAndSave) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  Survey s = EditorSurvey("editor.qes");
  auto& p = nuvtest::Prompter();
  CIniFile ini;
  SDataMapOption defaults;
  ini.SetDataMapOption(defaults);
  const int result = RunEditor(*s.data, [&](CDialogUser& u, CDataMapDlg& d) {
    EXPECT_EQ(d.Grid()->GetNumberRows(), 5);
    EXPECT_EQ(d.CellText(0, 0), "A");
    EXPECT_EQ(d.CellText(0, 2), "");
    // Generating an empty map asks nothing.
    Pick(d, 0, "Générer");
    EXPECT_EQ(d.CellText(0, 1), "1");
    EXPECT_EQ(d.CellText(0, 2), "5");
    EXPECT_EQ(d.CellText(1, 2), "15");
    EXPECT_EQ(d.CellText(3, 1), "");  // open texts off by default
    // A second generation asks; No leaves the map.
    Place(d.Map(), 0, 40, 10);
    p.AnswerMessage(IDNO, "écraser le colonnage existant");
    Pick(d, 0, "Générer");
    EXPECT_EQ(d.Map().GetColumn(0).start, 40);

    // Packing from an exported column at 10 of length 3, then 4 and 2: 13 and 17.
    Place(d.Map(), 0, 10, 3);
    Place(d.Map(), 1, 30, 4);
    Place(d.Map(), 2, 50, 2);
    Place(d.Map(), 3, 0, 0, false);
    Place(d.Map(), 4, 80, 1);
    Pick(d, 0, "Ajuster à partir d'ici");
    EXPECT_EQ(d.CellText(1, 2), "13");
    EXPECT_EQ(d.CellText(2, 2), "17");
    EXPECT_EQ(d.CellText(4, 2), "19");
    p.AnswerMessage(IDOK, "Vous devez démarrer d'une position exportée");
    Pick(d, 3, "Ajuster à partir d'ici");

    // Letters in a start cell are refused as they are typed; -1 is taken and
    // changes nothing.
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 1, 2, "ab7c", "7"));
    EXPECT_EQ(d.Map().GetColumn(1).start, 7);
    EXPECT_EQ(d.CellText(1, 2), "7");
    EXPECT_TRUE(TypeInCell(u, *d.Grid(), 1, 2, "-1"));
    EXPECT_EQ(d.Map().GetColumn(1).start, 7);
    EXPECT_EQ(d.CellText(1, 2), "7");
    const std::string answers = d.CellText(1, 6);
    EXPECT_FALSE(TypeInCell(u, *d.Grid(), 1, 6, "3"));  // read-only column
    EXPECT_EQ(d.CellText(1, 6), answers);
    // The binary box of an open question stays clear; a closed one toggles.
    ClickCell(*d.Grid(), 3, 4);
    ClickCell(*d.Grid(), 4, 4);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return d.Map().GetColumn(4).binary; }));
    EXPECT_FALSE(d.Map().GetColumn(3).binary);  // its click was taken before the next
    // At once on the same box: a second click, not a double click.
    ClickCell(*d.Grid(), 4, 4);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return !d.Map().GetColumn(4).binary; }));

    // Free positions: write id off, columns at 1-4 and 9-12, a selected
    // column of length 4 not exported: first 13, then moved to 5.
    SDataMapOption noId = defaults;
    noId.isId = false;
    ini.SetDataMapOption(noId);
    Place(d.Map(), 0, 1, 4);
    Place(d.Map(), 1, 9, 4);
    Place(d.Map(), 2, 0, 0, false);
    Place(d.Map(), 3, 0, 0, false);
    Place(d.Map(), 4, 0, 0, false);
    for (int r = 0; r < 5; ++r) d.RefreshRow(r);
    // Row 3 selected as a user does: a click on one cell, a shift click on the next.
    ClickCell(*d.Grid(), 3, 2);
    {
      const wxPoint next = d.Grid()->GetGridWindow()->ClientToScreen(CellMiddle(*d.Grid(), 3, 3));
      wxUIActionSimulator hand;
      hand.MouseMove(next);
      nuvtest::PumpRounds(3);
      hand.KeyDown(WXK_SHIFT);
      hand.MouseClick();
      hand.KeyUp(WXK_SHIFT);
    }
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return d.Grid()->IsInSelection(3, 2) && d.Grid()->IsInSelection(3, 3); }));
    Pick(d, 3, "Trouver position libre");
    EXPECT_EQ(d.Map().GetColumn(3).start, 5);
    EXPECT_EQ(d.CellText(3, 2), "5");
    EXPECT_EQ(d.CellText(3, 3), "4");

    // A clash: OK selects the offending row and stays open.
    Place(d.Map(), 2, 6, 2);
    p.AnswerMessage(IDOK, "Position 6 utilisée par les questions 'C' et 'O'");
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    EXPECT_TRUE(d.Grid()->IsInSelection(3, 0));
    Place(d.Map(), 2, 20, 2);
    if (const char* dir = std::getenv("NUV_SCREENSHOT_DIR")) {
      for (int r = 0; r < 5; ++r) d.RefreshRow(r);
      wxWindow* w = d.GetSafeHwnd();
      w->Update();
      nuvtest::PumpRounds();
      wxClientDC dc(w);
      const wxSize size = w->GetClientSize();
      wxBitmap bitmap(size);
      wxMemoryDC memory(bitmap);
      memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
      memory.SelectObject(wxNullBitmap);
      EXPECT_TRUE(bitmap.SaveFile(std::string(dir) + "/nuvratools-data-map-editor.png", wxBITMAP_TYPE_PNG));
    }
    u.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // Reopened, the editor shows what OK saved.
  const int again = RunEditor(*s.data, [&](CDialogUser& u, CDataMapDlg& d) {
    EXPECT_EQ(d.CellText(0, 2), "1");
    EXPECT_EQ(d.CellText(1, 2), "9");
    EXPECT_EQ(d.CellText(2, 2), "20");
    EXPECT_EQ(d.CellText(3, 2), "5");
    EXPECT_EQ(d.CellText(4, 1), "");
    // Cancel keeps nothing of what changes.
    Place(d.Map(), 0, 30, 4);
    u.Click(IDCANCEL);
  });
  EXPECT_EQ(again, IDCANCEL);
  CDataMap stored(s.q.get(), s.path, 0);
  stored.LoadDefinition();
  EXPECT_EQ(stored.GetColumn(0).start, 1);
  ini.SetDataMapOption(defaults);
}

TEST(DataMapEditor, OptionsDialogWritesTheSettings) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  Dir();
  CIniFile ini;
  ini.SetDataMapOption(SDataMapOption());
  auto& p = nuvtest::Prompter();
  auto run = [&](const std::function<void(CDialogUser&)>& hands) {
    p.AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          hands(u);
          u.WaitClosed();
        },
        132);
    CDataMapOptionDlg dialog;
    return dialog.DoModal();
  };
  // An empty-columns count out of range is refused and the dialog stays.
  int result = run([&](CDialogUser& u) {
    u.Dialog().Item<wxTextCtrl>(1011)->SetValue("31");
    p.AnswerMessage(IDOK);
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    u.Dialog().Item<wxTextCtrl>(1011)->SetValue("3");
    u.Dialog().Item<wxTextCtrl>(1008)->SetValue("32768");
    u.Click(1023);  // point decimals
    u.Click(1000);  // no id
    u.Click(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  SDataMapOption o = ini.GetDataMapOption();
  EXPECT_EQ(o.emptyColumn, 3);
  EXPECT_EQ(o.openSize, 32768);
  EXPECT_TRUE(o.numericInEnglish);
  EXPECT_FALSE(o.isId);
  EXPECT_EQ(platform::profile::GetProfileInt("DataMap", "NumericInEnglish", 0), 1);
  // Cancel writes nothing.
  result = run([&](CDialogUser& u) {
    u.Click(1023);
    u.Click(IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(ini.GetDataMapOption().numericInEnglish);
  ini.SetDataMapOption(SDataMapOption());
}
