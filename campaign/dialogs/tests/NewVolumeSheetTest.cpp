// The new-volume wizard as a user meets it: the campaign tree's wave menu,
// the sample survey chosen through the file dialog, the pages driven with
// real clicks, Finish adding the volume as one undoable step; then a second
// wave inheriting from the first, a second volume aligned to the wave's main
// volume, and the source page's refusals (a long name, duplicated shortcuts).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/renderer.h>
#include <wx/dcscreen.h>
#include <wx/dcmemory.h>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "OdbcTestSupport.h"
#include "campaign/dialogs/DBConnectionDlg.h"
#include "campaign/dialogs/DuplicateQuestionsReportDlg.h"
#include "campaign/dialogs/FixAllDlg.h"
#include "campaign/dialogs/NewVolumeSheet.h"
#include "campaign/dialogs/NewWaveDlg.h"
#include "campaign/dialogs/RemoveWaveDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/shell/BottomView.h"
#include "campaign/shell/LeftView.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "campaign/shell/tests/PointerDrag.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/RightView.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/dialogs/DiffsDlg.h"
#include "campaign/dialogs/MultiCtrl.h"
#include "campaign/database/DBAccessDAO.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/odbc/Odbc.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"

namespace {

namespace ui = platform::ui;
using platform::ui::CCheckListCtrl;
using tide::CNewVolumeMatchingPage;
using tide::CNewVolumeSheet;
using tide::CNewVolumeSourcePage;

std::vector<std::string> Rows(const CCheckListCtrl& list) {
  std::vector<std::string> rows;
  for (long row = 0; row < list.GetRowCount(); ++row)
    rows.push_back(list.GetItemText(row, 1).utf8_string() + (list.IsChecked(row) ? " [x]" : ""));
  return rows;
}

void ClickBox(CCheckListCtrl& list, long row) {
  const bool was = list.IsChecked(row);
  const wxRect box = list.GetCheckRect(row);
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return list.IsChecked(row) != was; })) << "row " << row;
}

wxPoint CellOf(wxListView& list, long row, int column) {
  wxRect r;
  list.GetSubItemRect(row, column, r);
  return list.ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
}

// Drags a row by its name onto another row.
void DragOnto(CCheckListCtrl& list, long row, long target) {
  wxUIActionSimulator mouse;
  const wxPoint from = CellOf(list, row, 1), to = CellOf(list, target, 1);
  mouse.MouseMove(from);
  nuvtest::PumpRounds(3);
  mouse.MouseDown();
  nuvtest::PumpRounds(3);
  for (int step = 1; step <= 8; ++step) {
    mouse.MouseMove(from + (to - from) * step / 8);
    nuvtest::PumpRounds(2);
  }
  mouse.MouseUp();
  nuvtest::PumpRounds();
}

void ClickRow(wxListView& list, long row) {
  wxRect r;
  list.GetItemRect(row, r);
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.ClientToScreen(r.GetPosition() + wxPoint(r.width * 3 / 4, r.height / 2)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  nuvtest::PumpUntil([&] { return list.IsSelected(row); });
}

void ClickFirst(wxListBox& list) {
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.ClientToScreen(wxPoint(list.GetClientSize().x / 2, 10)));
  nuvtest::PumpRounds(3);
  mouse.MouseClick();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return list.GetSelection() == 0; }));
}

bool Enabled(CNewVolumeSheet& sheet, int id) {
  wxWindow* button = sheet.GetDlgItem(id);
  return button && button->IsShown() && button->IsEnabled();
}

// The ink of each pixel column of `image` from x0 to x1 (pixels darker than
// `threshold`, the sum of the three channels), the empty columns on either
// side left out.
std::vector<int> InkColumns(const wxImage& image, int x0, int x1, int threshold) {
  std::vector<int> counts;
  for (int x = std::max(0, x0); x < std::min(x1, image.GetWidth()); ++x) {
    int dark = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
      dark += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < threshold;
    counts.push_back(dark);
  }
  while (!counts.empty() && counts.back() == 0) counts.pop_back();
  const auto first = std::find_if(counts.begin(), counts.end(), [](int n) { return n != 0; });
  return std::vector<int>(first, counts.end());
}

// Whether the list's header shows `text` whole in `column` as the screen
// shows it: the header's pixels read back and the text's ink in the column
// compared with the same text drawn alone in the header's font and colours.
// A text cut at the column's edge, or ended by an ellipsis, is narrower.
bool HeaderDrawnWhole(wxListCtrl& list, int column, const wxString& text, const std::string& picture = {}) {
  // The generic list's header: its child window along the top.
  wxWindow* header = nullptr;
  for (wxWindow* child : list.GetChildren())
    if (child->GetPosition().y == 0 && child->GetSize().y < list.GetSize().y / 2) header = child;
  if (!header) return false;
  int from = 0;
  for (int c = 0; c < column; ++c) from += list.GetColumnWidth(c);
  const int to = std::min(from + list.GetColumnWidth(column), header->GetClientSize().x);
  const wxRect rect(header->GetScreenPosition(), header->GetClientSize());
  const auto shown = [&rect] {
    wxBitmap shot(rect.width, rect.height, 24);
    {
      wxScreenDC screen;
      nuvtest::ForgetScreenCopy(screen);
      wxMemoryDC memory(shot);
      memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    return shot.ConvertToImage();
  };
  header->Refresh();
  wxImage image;
  // Read once the header shows some ink in the column.
  nuvtest::PumpUntil([&] {
    image = shown();
    return !InkColumns(image, from, to, 3 * 128).empty();
  });
  if (!picture.empty()) nuvtest::KeepScreenArea(rect, picture);
  // The header's background at the column's end, its darkest pixel the text.
  const wxColour back(image.GetRed(to - 3, rect.height / 2), image.GetGreen(to - 3, rect.height / 2),
                      image.GetBlue(to - 3, rect.height / 2));
  wxColour fore = back;
  const auto sum = [](const wxColour& c) { return c.Red() + c.Green() + c.Blue(); };
  for (int x = from; x < to; ++x)
    for (int y = 0; y < image.GetHeight(); ++y) {
      const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
      if (sum(c) < sum(fore)) fore = c;
    }
  const int threshold = (sum(back) + sum(fore)) / 2;
  const std::vector<int> drawn = InkColumns(image, from, to, threshold);
  wxBitmap alone(header->GetTextExtent(text).GetWidth() + 8, rect.height, 24);
  {
    wxMemoryDC dc(alone);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    dc.SetFont(header->GetFont());
    dc.SetTextForeground(fore);
    dc.DrawText(text, 4, 0);
  }
  const wxImage reference = alone.ConvertToImage();
  const std::vector<int> whole = InkColumns(reference, 0, reference.GetWidth(), threshold);
  return !whole.empty() && drawn.size() + 1 >= whole.size();
}

struct SRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;
  nuvtest::CTempFolder folder;
  std::string source;

  SRig() {
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    frame = new tide::CMainFrame(core, recent);
    EXPECT_TRUE(core.NewCampaign());
    source = folder.File("cafe.qes");
    auto survey = nuvsample::MakeCoffeeSurvey();
    EXPECT_TRUE(survey->SaveToQesFormat(source)) << survey->GetLastError();
    frame->Show();
    nuvtest::PumpRounds();
  }
  ~SRig() {
    frame->Destroy();
    nuvtest::PumpRounds();
  }
  nuvra_wave::CCampaign& C() { return *core.GetCampaign(); }
  std::int32_t AddWave(const char* name) {
    std::unique_ptr<tide::CCmdVirtual> command = std::make_unique<tide::CCmdNewWave>(
        &C(), -1, name, "", nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
    auto* raw = static_cast<tide::CCmdNewWave*>(command.get());
    std::unique_ptr<tide::CPostExecuteDelegatesBase> none;
    EXPECT_TRUE(core.ExecuteCommand(command, none));
    frame->GetCampaignTree()->RebuildTree();
    return raw->GetNewWave()->WaveID;
  }
  // The command of id `id` chosen from the popup a right click on the
  // tree's selected item opens: false when it is not there or greyed.
  bool FromTreePopup(unsigned id) {
    wxPoint at;
    if (!TreePoint(at)) return false;
    // Chosen by its id: reading the whole popup first would hover every
    // submenu open.
    const bool chosen = nuvtest::CMenuUser().ChoosePopupId(frame->GetCampaignTree()->Tree(), at, ui::WxId(id));
    nuvtest::PumpRounds();
    return chosen;
  }
  // The entry of id `id` as the popup on the tree's selected item shows it
  // (an empty path when it is not there); the popup is closed unchosen.
  nuvtest::SShownItem TreePopupShows(unsigned id) {
    wxPoint at;
    if (!TreePoint(at)) return {};
    for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadPopup(frame->GetCampaignTree()->Tree(), at))
      if (item.id == id) return item;
    return {};
  }
  // Where a right click on the tree's selected item goes, the item scrolled
  // into view: false without a selection.
  bool TreePoint(wxPoint& at) {
    wxTreeCtrl& tree = frame->GetCampaignTree()->Tree();
    if (!tree.GetSelection().IsOk()) return false;
    // Without a window manager a report window opens over the frame's
    // corner: the frame is brought up first, as a user clicks it.
    frame->Raise();
    tree.EnsureVisible(tree.GetSelection());
    nuvtest::PumpRounds();
    wxRect r;
    if (!tree.GetBoundingRect(tree.GetSelection(), r, true)) return false;
    at = wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    return true;
  }
  // The wave's popup: its Add New Volume.
  bool AddVolumeFromMenu(std::int32_t waveID) {
    frame->GetCampaignTree()->SelectWave(waveID, true);
    nuvtest::PumpRounds();
    return FromTreePopup(tide::ID_ADD_NEW_VOLUME);
  }
};

// The source page: Browse fills path and name; Next reads the file.
void ChooseSource(nuvtest::CDialogUser& user, CNewVolumeSheet& sheet, const std::string& path,
                  const std::string& name = {}) {
  CNewVolumeSourcePage& page = sheet.Source();
  if (!name.empty()) {
    ASSERT_TRUE(user.Click(CNewVolumeSourcePage::IDC_NAME));
    user.Type(name);
  }
  nuvtest::Prompter().AnswerFile({path});
  ASSERT_TRUE(user.Click(CNewVolumeSourcePage::IDC_QUESTION_BROWSE));
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return page.GetDlgItemText(CNewVolumeSourcePage::IDC_QUESTION_PATH) == path; }));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Enabled(sheet, ui::ID_WIZNEXT); }));
}

TEST(NewVolumeWizard, TheFirstVolumeOfACampaignFromTheWaveMenu) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRig rig;
  const std::int32_t january = rig.AddWave("January");
  std::vector<std::string> questionRows, responseRows, afterUncheck, dragged;
  bool nextAtStart = true, finishWithoutMethod = true, finishAgain = false, closed = false;
  bool finishSelectiveEmpty = true, finishSelectiveOne = false, legacyWhole = false, headerWhole = false;
  std::string name;
  int pages = 0;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<CNewVolumeSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    pages = sheet.GetPageCount();
    nextAtStart = Enabled(sheet, ui::ID_WIZNEXT);
    ChooseSource(user, sheet, rig.source);
    name = sheet.Source().GetDlgItemText(CNewVolumeSourcePage::IDC_NAME);
    // The legacy-format box shows its whole caption inside the page.
    if (auto* legacy = sheet.Source().Item<wxCheckBox>(CNewVolumeSourcePage::IDC_LEGACY)) {
      legacyWhole = legacy->GetBestSize().x <= legacy->GetSize().x &&
                    wxRect(legacy->GetParent()->GetClientSize()).Contains(legacy->GetRect());
    }
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    CNewVolumeMatchingPage& matching = sheet.Matching();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &matching; }));
    CCheckListCtrl& questions = *matching.QuestionList();
    // Both headers whole inside each list, with no scrolling: "Matching
    // method" as the screen shows it.
    headerWhole = true;
    for (CCheckListCtrl* list : {matching.QuestionList(), matching.ResponseList()}) {
      wxWindow* header = list;
      for (wxWindow* child : list->GetChildren())
        if (child->GetPosition().y == 0 && child->GetSize().y < list->GetSize().y / 2) header = child;
      headerWhole = headerWhole && list->GetColumnWidth(0) >= header->GetTextExtent("Enable").GetWidth() + 20 &&
                    HeaderDrawnWhole(*list, 1, "Matching method") &&
                    list->GetColumnWidth(0) + list->GetColumnWidth(1) <= list->GetClientSize().x &&
                    wxRect(list->GetParent()->GetClientSize()).Contains(list->GetRect());
    }
    questionRows = Rows(questions);
    responseRows = Rows(*matching.ResponseList());
    ClickBox(questions, 1);  // Shortcut off: no question method left
    finishWithoutMethod = Enabled(sheet, ui::ID_WIZFINISH);
    ClickBox(questions, 2);  // Short caption on
    finishAgain = Enabled(sheet, ui::ID_WIZFINISH);
    afterUncheck = Rows(questions);
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "tide-new-volume-matching");
    // Shortcut back on, then Short caption dragged to the top.
    ClickBox(questions, 1);
    DragOnto(questions, 2, 0);
    dragged = Rows(questions);
    // Selective matching wants a source question ticked.
    ASSERT_TRUE(user.Click(CNewVolumeMatchingPage::IDC_SELECTIVE));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !Enabled(sheet, ui::ID_WIZFINISH); }));
    finishSelectiveEmpty = Enabled(sheet, ui::ID_WIZFINISH);
    ClickBox(*matching.SelectedList(), 1);  // SEXE
    finishSelectiveOne = Enabled(sheet, ui::ID_WIZFINISH);
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    closed = user.WaitClosed();
  });
  ASSERT_TRUE(rig.AddVolumeFromMenu(january));
  EXPECT_TRUE(closed);
  EXPECT_EQ(pages, 2) << "source and matching pages only";
  EXPECT_FALSE(nextAtStart);
  EXPECT_EQ(name, "cafe");
  EXPECT_TRUE(legacyWhole) << "\"Interviews are stored using the Legacy Format\" is cut";
  EXPECT_TRUE(headerWhole) << "the \"Enable\" or \"Matching method\" header is cut";
  EXPECT_EQ(questionRows,
            (std::vector<std::string>{"Internal code", "Shortcut [x]", "Short caption",
                                      "Long caption", "Manual", "User data", "Order"}));
  EXPECT_EQ(responseRows,
            (std::vector<std::string>{"Internal code", "Entry code", "Short caption [x]", "Order",
                                      "Manual", "User data"}));
  EXPECT_FALSE(finishWithoutMethod);
  EXPECT_TRUE(finishAgain);
  EXPECT_EQ(afterUncheck,
            (std::vector<std::string>{"Internal code", "Shortcut", "Short caption [x]",
                                      "Long caption", "Manual", "User data", "Order"}));
  EXPECT_EQ(dragged, (std::vector<std::string>{"Short caption [x]", "Internal code", "Shortcut [x]",
                                               "Long caption", "Manual", "User data", "Order"}));
  EXPECT_FALSE(finishSelectiveEmpty);
  EXPECT_TRUE(finishSelectiveOne);

  nuvra_wave::CWave& wave = *rig.C().FindWave(january);
  ASSERT_EQ(wave.Volumes.size(), 1u);
  const nuvra_wave::CVolume& volume = *wave.Volumes.front();
  EXPECT_EQ(volume.Name, "cafe");
  EXPECT_EQ(volume.QuestionMatchingMethods, (nuvra_wave::IdArray{2, 1}));
  EXPECT_EQ(volume.ReconciliationSourceQuestionIDs, (std::set<std::int32_t>{nuvsample::Ids::kSex}));
  EXPECT_EQ(volume.ResponseMatchingMethods, (nuvra_wave::IdArray{2}));
  EXPECT_EQ(volume.MetaData.SourceString, rig.source);
  EXPECT_EQ(volume.CaseData.SourceString, rig.source);
  EXPECT_EQ(volume.InterviewMergeMethod, 1);
  EXPECT_NE(rig.C().FindQuestion(1), nullptr) << "the Wave question came with the first volume";
  EXPECT_EQ(rig.frame->GetCampaignTree()->GetSelectedVolumeID(), volume.VolumeID);

  // One step back and forth.
  EXPECT_TRUE(rig.core.Undo());
  EXPECT_TRUE(wave.Volumes.empty());
  EXPECT_EQ(rig.C().FindQuestion(1), nullptr);
  EXPECT_TRUE(rig.core.Redo());
  ASSERT_EQ(wave.Volumes.size(), 1u);
  EXPECT_EQ(wave.Volumes.front()->Name, "cafe");
}

// The matching page's headers as the screen shows them, in the default
// font and (the _large_text run) in a second one at one and a half times
// the size; a column made too narrow is seen cut.
TEST(NewVolumeWizard, TheMatchingHeadersReadWholeAsDrawn) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const char* large = std::getenv("NUV_TEST_LARGE_TEXT");
  const bool scaled = large && std::string(large) == "1";
  SRig rig;
  const std::int32_t january = rig.AddWave("January");
  const std::string name = scaled ? "tide-new-volume-matching-large-text" : "tide-new-volume-matching-default";
  bool whole = false, narrowCut = false;
  int textHeight = 0;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<CNewVolumeSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    ChooseSource(user, sheet, rig.source);
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    CNewVolumeMatchingPage& matching = sheet.Matching();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &matching; }));
    textHeight = matching.QuestionList()->GetTextExtent("Matching method").GetHeight();
    whole = true;
    for (CCheckListCtrl* list : {matching.QuestionList(), matching.ResponseList()})
      whole = HeaderDrawnWhole(*list, 1, "Matching method", name + "-header") && whole;
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), name);
    CCheckListCtrl& questions = *matching.QuestionList();
    const int width = questions.GetColumnWidth(1);
    questions.SetColumnWidth(1, questions.GetTextExtent("Matching metho").GetWidth());
    narrowCut = !HeaderDrawnWhole(questions, 1, "Matching method");
    questions.SetColumnWidth(1, width);
    ASSERT_TRUE(user.Click(IDCANCEL));
    user.WaitClosed();
  });
  ASSERT_TRUE(rig.AddVolumeFromMenu(january));
  // The toolkit's resolution as it holds it, and the text as tall as it gives.
  using Default = void* (*)();
  using Get = void (*)(void*, const char*, ...);
  auto settings = reinterpret_cast<Default>(::dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
  auto get = reinterpret_cast<Get>(::dlsym(RTLD_DEFAULT, "g_object_get"));
  int dpi = 0;
  if (settings && get && settings()) get(settings(), "gtk-xft-dpi", &dpi, static_cast<char*>(nullptr));
  EXPECT_EQ(dpi, (scaled ? 144 : 96) * 1024);
  if (scaled)
    EXPECT_GE(textHeight, 23) << textHeight;
  else
    EXPECT_LE(textHeight, 18) << textHeight;
  EXPECT_TRUE(whole) << "\"Matching method\" is cut";
  EXPECT_TRUE(narrowCut) << "the check did not see a column too narrow for its header";
}

TEST(NewVolumeWizard, InheritanceAlignmentAndTheSourcePagesRefusals) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRig rig;
  const std::int32_t january = rig.AddWave("January");
  // The first volume: stored methods 2, 1 for the later ones to start from.
  {
    tide::SNewVolumeValues values;
    values.name = "Paris";
    values.questionMethods = {2, 1};
    values.responseMethods = {2};
    values.questionSource.SourceString = rig.source;
    values.interviewSource.SourceString = rig.source;
    std::unique_ptr<tide::CCmdVirtual> command =
        std::make_unique<tide::CCmdNewVolume>(&rig.C(), rig.C().FindWave(january), values);
    auto* raw = static_cast<tide::CCmdNewVolume*>(command.get());
    std::unique_ptr<tide::CPostExecuteDelegatesBase> none;
    ASSERT_TRUE(rig.core.ExecuteCommand(command, none));
    nuvra_wave::CVolume* volume = raw->GetNewVolume();
    std::unique_ptr<tide::CCmdVirtual> analysis =
        std::make_unique<tide::CCmdAddVolAnalyseMatching>(&rig.C(), volume, 1033);
    ASSERT_TRUE(rig.core.ExecuteCommand(analysis, none));
    std::unique_ptr<tide::CCmdVirtual> reconcile = std::make_unique<tide::CCmdReconcileWave>(
        rtest::Context(rig.C()), rig.C().FindWave(january), false, false, nullptr, nullptr, false,
        false);
    ASSERT_TRUE(rig.core.ExecuteCommand(reconcile, none));
  }
  const std::int32_t paris = rig.C().FindWave(january)->Volumes.front()->VolumeID;
  const std::int32_t february = rig.AddWave("February");

  // A source whose shortcuts repeat, differing in case only.
  const std::string twice = rig.folder.File("twice.qes");
  {
    auto survey = nuvsample::MakeCoffeeSurvey();
    survey->GetAdrQuestion(0)->SetShortcut("Q1");
    survey->GetAdrQuestion(1)->SetShortcut("q1");
    ASSERT_TRUE(survey->SaveToQesFormat(twice)) << survey->GetLastError();
  }

  // A source whose second question carries the first one's code.
  const std::string sameCode = rig.folder.File("samecode.qes");
  std::string sameCodeFirst, sameCodeSecond;
  std::int32_t sharedCode = 0;
  {
    auto survey = nuvsample::MakeCoffeeSurvey();
    sharedCode = survey->GetAdrQuestion(0)->GetCodeQuestion();
    sameCodeFirst = survey->GetAdrQuestion(0)->GetShortcut();
    sameCodeSecond = survey->GetAdrQuestion(1)->GetShortcut();
    survey->GetAdrQuestion(1)->SetCodeQuestion(sharedCode);
    ASSERT_TRUE(survey->SaveToQesFormat(sameCode)) << survey->GetLastError();
  }

  const std::string garbage = rig.folder.File("garbage.qes");
  std::ofstream(garbage) << "not a questionnaire\n";
  std::vector<std::string> ancestors, questionRows;
  bool nextBeforeRow = true, nextWithRow = false, refusedStays = false, closed = false;
  bool readAgain = false, parentTicked = false, parentKept = false;
  int reads = 0;
  std::string longNameWarning, sameCodeRefused;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<CNewVolumeSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    // A file that is no questionnaire: refused with its name; the page stays.
    ChooseSource(user, sheet, garbage, std::string(51, 'n'));
    nuvtest::Prompter().AnswerMessage(IDOK, "Unable to open the source file '" + garbage + "'.\n\nError:\n");
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    nuvtest::PumpRounds();
    ASSERT_EQ(sheet.GetActiveIndex(), 0);
    // Duplicated shortcuts: the warning names q1; No keeps the page.
    ChooseSource(user, sheet, twice);
    nuvtest::Prompter().AnswerMessage(IDNO, "These duplicate shortcuts include:\n\u2022 'q1'");
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    nuvtest::PumpRounds();
    refusedStays = sheet.GetActiveIndex() == 0 && sheet.SourceQuestionnaire() == nullptr;
    // Two questions under one code: refused outright, the file and both
    // questions named; the page stays.
    ChooseSource(user, sheet, sameCode);
    nuvtest::Prompter().AnswerMessage(IDOK, sameCode);
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    nuvtest::PumpRounds();
    sameCodeRefused = nuvtest::Prompter().History().back().text;
    refusedStays = refusedStays && sheet.GetActiveIndex() == 0 && sheet.SourceQuestionnaire() == nullptr;
    // The right file, but 51 characters of name: refused on leaving.
    ChooseSource(user, sheet, rig.source);
    nuvtest::Prompter().AnswerMessage(IDOK, "The current length is 51 characters.");
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    nuvtest::PumpRounds();
    ASSERT_EQ(sheet.GetActiveIndex(), 0);
    // Fifty characters pass.
    ASSERT_TRUE(user.Click(CNewVolumeSourcePage::IDC_NAME));
    user.Key(WXK_END);
    user.Key(WXK_BACK);
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      return sheet.Source().GetDlgItemText(CNewVolumeSourcePage::IDC_NAME).size() == 50;
    }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    tide::CNewVolumeInheritsFromPage& inheritance = *sheet.Inheritance();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &inheritance; }));
    // Back and Next read the source again, into a new questionnaire.
    const CQuestionnaire* firstRead = sheet.SourceQuestionnaire();
    ASSERT_TRUE(user.Click(ui::ID_WIZBACK));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActiveIndex() == 0; }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &inheritance; }));
    readAgain = sheet.SourceQuestionnaire() != nullptr && sheet.SourceQuestionnaire() != firstRead;
    reads = sheet.SourceReads();
    wxListView& list = *inheritance.List();
    for (long row = 0; row < list.GetItemCount(); ++row)
      ancestors.push_back(list.GetItemText(row, 0).utf8_string() + "|" +
                          list.GetItemText(row, 1).utf8_string() + "|" +
                          list.GetItemText(row, 2).utf8_string());
    nextBeforeRow = Enabled(sheet, ui::ID_WIZNEXT);
    ClickRow(list, 0);
    nextWithRow = Enabled(sheet, ui::ID_WIZNEXT);
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    CNewVolumeMatchingPage& matching = sheet.Matching();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &matching; }));
    questionRows = Rows(*matching.QuestionList());
    // Inheriting: matching with the parent's values is ticked already; a
    // click takes it off, Back and Next keep the user's choice.
    auto* parentValues = matching.Item<wxCheckBox>(CNewVolumeMatchingPage::IDC_PARENT_VALUES);
    parentTicked = parentValues->IsEnabled() && parentValues->GetValue();
    ASSERT_TRUE(user.Click(CNewVolumeMatchingPage::IDC_PARENT_VALUES));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !parentValues->GetValue(); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZBACK));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &inheritance; }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &matching; }));
    parentKept = !parentValues->GetValue();
    ASSERT_TRUE(user.Click(CNewVolumeMatchingPage::IDC_PARENT_VALUES));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return parentValues->GetValue(); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    closed = user.WaitClosed();
  });
  ASSERT_TRUE(rig.AddVolumeFromMenu(february));
  EXPECT_TRUE(closed);
  EXPECT_TRUE(refusedStays);
  for (const std::string& named : {sameCodeFirst, sameCodeSecond, std::to_string(sharedCode)})
    EXPECT_NE(sameCodeRefused.find(named), std::string::npos) << named << " in: " << sameCodeRefused;
  EXPECT_EQ(reads, 6) << "the unreadable and the two refused sources, the chosen one under a long "
                         "name, again, and after Back";
  EXPECT_TRUE(readAgain);
  ASSERT_EQ(ancestors.size(), 1u);
  // The same file as the reconciled ancestor's: every shortcut alike.
  EXPECT_TRUE(std::regex_match(
      ancestors[0], std::regex(R"(January - Paris\|\d+\.\d\d%\|100\.00% \(excellent\))")))
      << ancestors[0];
  EXPECT_TRUE(nextBeforeRow) << "inherits is chosen with its only row";
  EXPECT_TRUE(nextWithRow);
  EXPECT_EQ(questionRows,
            (std::vector<std::string>{"Short caption [x]", "Shortcut [x]", "Internal code",
                                      "Long caption", "Manual", "User data", "Order"}));
  nuvra_wave::CWave& wave = *rig.C().FindWave(february);
  ASSERT_EQ(wave.Volumes.size(), 1u);
  const nuvra_wave::CVolume& added = *wave.Volumes.front();
  EXPECT_EQ(added.Name, std::string(50, 'n'));
  EXPECT_EQ(added.InheritsFromVolumeID, paris);
  EXPECT_TRUE(parentTicked);
  EXPECT_TRUE(parentKept);
  EXPECT_EQ(added.MatchUsingAncestorValues, 1);
  EXPECT_EQ(added.QuestionMatchingMethods, (nuvra_wave::IdArray{2, 1}));

  // The inheriting volume's ancestor is no longer offered.
  bool disabledRowRefused = false;
  std::vector<std::string> mainList;
  int alignmentPages = 0;
  std::string mainData;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<CNewVolumeSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    alignmentPages = sheet.GetPageCount();
    ChooseSource(user, sheet, rig.source, "Lyon");
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    tide::CNewVolumeInheritsFromPage& inheritance = *sheet.Inheritance();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &inheritance; }));
    ClickRow(*inheritance.List(), 0);
    nuvtest::PumpRounds();
    disabledRowRefused = !Enabled(sheet, ui::ID_WIZNEXT);
    ASSERT_TRUE(user.Click(tide::CNewVolumeInheritsFromPage::IDC_NONE));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Enabled(sheet, ui::ID_WIZNEXT); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &sheet.Matching(); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    tide::CNewVolumeAlignmentPage& alignment = *sheet.Alignment();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &alignment; }));
    auto* main = alignment.Item<wxListBox>(tide::CNewVolumeAlignmentPage::IDC_MAIN_LIST);
    for (unsigned i = 0; i < main->GetCount(); ++i)
      mainList.push_back(main->GetString(i).utf8_string());
    ASSERT_TRUE(user.Click(tide::CNewVolumeAlignmentPage::IDC_BY_QUESTION));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !Enabled(sheet, ui::ID_WIZFINISH); }));
    ASSERT_FALSE(mainList.empty());
    auto* own = alignment.Item<wxListBox>(tide::CNewVolumeAlignmentPage::IDC_THIS_LIST);
    ClickFirst(*main);
    EXPECT_FALSE(Enabled(sheet, ui::ID_WIZFINISH)) << "one list chosen";
    ClickFirst(*own);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Enabled(sheet, ui::ID_WIZFINISH); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    user.WaitClosed();
  });
  ASSERT_TRUE(rig.AddVolumeFromMenu(february));
  EXPECT_EQ(alignmentPages, 4);
  EXPECT_TRUE(disabledRowRefused);
  ASSERT_EQ(wave.Volumes.size(), 2u);
  const nuvra_wave::CVolume& lyon = *wave.Volumes.back();
  EXPECT_EQ(lyon.Name, "Lyon");
  EXPECT_EQ(lyon.InterviewMergeMethod, 2);
  EXPECT_EQ(lyon.MatchUsingAncestorValues, 0) << "no inheritance, no parent values";
  // AGE, the sources' first question of a type that links interviews: the
  // main volume is not reconciled, so its source question's id, negated.
  EXPECT_EQ(mainList.front(), "AGE");
  EXPECT_EQ(lyon.MainVolumeLinkQuestionID, -nuvsample::Ids::kAge);
  EXPECT_EQ(lyon.ThisVolumeLinkQuestionID, std::to_string(nuvsample::Ids::kAge));
  EXPECT_TRUE(lyon.IsRoot() || lyon.InheritsFromVolumeID == -1 ||
              lyon.InheritsFromVolumeID == lyon.VolumeID);
}

// A source path typed relative on the source page, in a campaign saved by
// its full name: taken from the current folder, and stored relative to the
// campaign's file, as Python's sqlite3 reads it.
TEST(NewVolumeWizard, ATypedRelativeSourcePathIsTakenFromTheCurrentFolder) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRig rig;
  const std::string base = std::filesystem::canonical(rig.folder.Path()).string();
  std::filesystem::create_directories(base + "/camp");
  const std::string vad = base + "/camp/tracking.vad";
  std::string error;
  ASSERT_TRUE(rig.core.SaveCampaignTo(vad, error)) << error;
  const std::int32_t january = rig.AddWave("January");
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(base);
  bool closed = false;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<CNewVolumeSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    ASSERT_TRUE(user.Click(CNewVolumeSourcePage::IDC_NAME));
    user.Type("Paris");
    ASSERT_TRUE(user.Click(CNewVolumeSourcePage::IDC_QUESTION_PATH));
    user.Type("cafe.qes");
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Enabled(sheet, ui::ID_WIZNEXT); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &sheet.Matching(); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    closed = user.WaitClosed();
  });
  const bool added = rig.AddVolumeFromMenu(january);
  std::filesystem::current_path(here);
  ASSERT_TRUE(added);
  EXPECT_TRUE(closed);
  nuvra_wave::CWave& wave = *rig.C().FindWave(january);
  ASSERT_EQ(wave.Volumes.size(), 1u);
  EXPECT_EQ(wave.Volumes.front()->MetaData.SourceString, base + "/cafe.qes");
  EXPECT_EQ(wave.Volumes.front()->CaseData.SourceString, base + "/cafe.qes");
  ASSERT_TRUE(rig.core.SaveCampaign(error)) << error;
  const std::string script = nuvtest::SourceDir() + "campaign/shell/tests/scripts/vad-read.py";
  FILE* pipe = popen(("python3 '" + script + "' sources '" + vad + "'").c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string read;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) read += buffer;
  EXPECT_EQ(pclose(pipe), 0);
  const std::string id = std::to_string(wave.Volumes.front()->VolumeID);
  EXPECT_EQ(read, "ok " + id + " ../cafe.qes\nok " + id + " ../cafe.qes\n");
}

// Hostile sources on the source page: each refused with the file named,
// the page kept, and on Cancel the campaign as it was with no file left.
TEST(NewVolumeWizard, TheSourcePageRefusesEveryHostileSource) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRig rig;
  const std::int32_t january = rig.AddWave("January");
  const auto made = [&](const char* name, const std::function<void(CQuestionnaire&)>& change) {
    auto survey = nuvsample::MakeCoffeeSurvey();
    change(*survey);
    const std::string path = rig.folder.File(name);
    EXPECT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();
    return path;
  };
  std::string good;
  platform::files::ReadFile(rig.source, good);
  const auto written = [&](const char* name, const std::string& bytes) {
    const std::string path = rig.folder.File(name);
    EXPECT_TRUE(platform::files::WriteFileAtomic(path, bytes));
    return path;
  };
  struct SCase {
    std::string path;
    std::string says;
  };
  std::string random(40000, '\0');
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
  const std::string noResponses = written("noresponses.qes", good);
  platform::jet::Database::Open(noResponses).Execute("DROP TABLE Modalite");
  const std::vector<SCase> cases = {
      {made("twocodes.qes", [](CQuestionnaire& q) { q.GetAdrQuestion(1)->SetCodeQuestion(q.GetAdrQuestion(0)->GetCodeQuestion()); }),
       "share the code"},
      {made("negative.qes", [](CQuestionnaire& q) { q.GetAdrQuestion(1)->SetCodeQuestion(-9); }), "the negative code -9"},
      {made("wavecode.qes", [](CQuestionnaire& q) { q.GetAdrQuestion(2)->SetCodeQuestion(-1); }), "the negative code -1"},
      {made("negativeresponse.qes",
            [](CQuestionnaire& q) {
              for (int i = 0; i < q.GetNbreQuestion(); ++i)
                if (q.GetQuestion(i).GetNbreModalite() > 0) return q.GetAdrQuestion(i)->GetAdrModalite(0)->SetCode(-4);
            }),
       "a response of its question"},
      {made("noshortcut.qes", [](CQuestionnaire& q) { q.GetAdrQuestion(3)->SetShortcut(""); }), "has no shortcut"},
      {made("largest.qes", [](CQuestionnaire& q) { q.GetAdrQuestion(1)->SetCodeQuestion(2147483647); }),
       "the code 2147483647, above 1147483647"},
      {made("aboveshift.qes",
            [](CQuestionnaire& q) {
              for (int i = 0; i < q.GetNbreQuestion(); ++i)
                if (q.GetQuestion(i).GetNbreModalite() > 0)
                  return q.GetAdrQuestion(i)->GetAdrModalite(0)->SetCode(1147483648);
            }),
       "a response of its question"},
      {written("truncated.qes", good.substr(0, good.size() / 3)), "Unable to open the source file"},
      {written("random.qes", random), "Unable to open the source file"},
      {written("empty.qes", ""), "Unable to open the source file"},
      {noResponses, "Unable to open the source file"},
  };
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(rig.folder.Path())) files.insert(entry.path().string());
  const int undoable = rig.core.GetUndoCount();
  std::vector<std::string> refusals;
  std::vector<bool> kept;
  bool closed = false;
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<CNewVolumeSheet&>(user.Dialog());
    ASSERT_TRUE(user.Ready());
    for (const SCase& c : cases) {
      ChooseSource(user, sheet, c.path, "Paris");
      nuvtest::Prompter().AnswerMessage(IDOK, c.says);
      ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
      nuvtest::PumpRounds();
      refusals.push_back(nuvtest::Prompter().History().back().text);
      kept.push_back(sheet.GetActiveIndex() == 0 && sheet.SourceQuestionnaire() == nullptr);
    }
    ASSERT_TRUE(user.Click(IDCANCEL));
    closed = user.WaitClosed();
  });
  ASSERT_TRUE(rig.AddVolumeFromMenu(january));
  EXPECT_TRUE(closed);
  ASSERT_EQ(refusals.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_NE(refusals[i].find(cases[i].says), std::string::npos) << refusals[i];
    EXPECT_NE(refusals[i].find(cases[i].path), std::string::npos) << refusals[i];
    EXPECT_TRUE(kept[i]);
  }
  EXPECT_TRUE(rig.C().FindWave(january)->Volumes.empty());
  EXPECT_EQ(rig.core.GetUndoCount(), undoable);
  std::set<std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(rig.folder.Path())) after.insert(entry.path().string());
  EXPECT_EQ(after, files) << "no file is left behind";
}

// "Connect..." on the source page: the connection dialog starts from the
// application's remembered texts, its survey fills the page, the legacy box
// follows the survey's storage (unchecked for a survey it does not list),
// and the texts it ends with are remembered for the next use.
TEST(NewVolumeWizard, ConnectFillsTheDatabaseSourceFromTheConnectionDialog) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ODBC_READY_OR_SKIP();
  const std::string field = odbctest::DriverText(odbctest::NewFile("fieldwork.db"));
  const std::string surveys = odbctest::DriverText(odbctest::NewFile("surveys.db"));
  {
    platform::odbc::Connection db;
    platform::odbc::Error e;
    ASSERT_TRUE(db.Open(field, false, e)) << e.Text();
    for (const char* sql :
         {"CREATE TABLE SURVEYS (SurveyID INTEGER, SurveyTitle TEXT, IsUsingSQLServer INTEGER, "
          "InterviewStorage INTEGER, Description TEXT, Deleted INTEGER)",
          "INSERT INTO SURVEYS VALUES (21, 'Baromètre café', 1, 1, '', 0)",
          "INSERT INTO SURVEYS VALUES (22, 'Panel web', 1, 2, '', 0)"})
      ASSERT_TRUE(db.Run(sql, {}, e)) << sql << ": " << e.Text();
  }
  SRig rig;
  rig.core.Settings().rwtDBConnectionString = field;
  rig.core.Settings().surveysDBConnectionString = surveys;
  const std::int32_t january = rig.AddWave("January");
  bool connectAtStart = true, connectOnDatabase = false, nextWithoutSurvey = true;
  std::string prefilledField, prefilledSurveys, connection, survey, unlistedSurvey;
  bool legacyForListed = false, legacyForUnlisted = true, closed = false;
  const auto connect = [&](nuvtest::CDialogUser& user, const std::string& id) {
    nuvtest::Prompter().AnswerDialog(
        [&, id](ui::CModalWindow& window) {
          nuvtest::CDialogUser db(window);
          ASSERT_TRUE(db.Ready());
          prefilledField = db.Dialog().GetDlgItemText(tide::CDBConnectionDlg::IDC_FIELD_CONNECTION);
          prefilledSurveys =
              db.Dialog().GetDlgItemText(tide::CDBConnectionDlg::IDC_SURVEYS_CONNECTION);
          ASSERT_TRUE(db.Click(tide::CDBConnectionDlg::IDC_SURVEY_ID));
          db.Key('A', wxMOD_CONTROL);
          db.Type(id);
          ASSERT_TRUE(
              nuvtest::PumpUntil([&] { return db.Dialog().GetDlgItem(IDOK)->IsEnabled(); }));
          ASSERT_TRUE(db.Click(IDOK));
          EXPECT_TRUE(db.WaitClosed());
        },
        tide::CDBConnectionDlg::IDD);
    ASSERT_TRUE(user.Click(CNewVolumeSourcePage::IDC_CONNECT));
    nuvtest::PumpRounds();
  };
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    auto& sheet = static_cast<CNewVolumeSheet&>(user.Dialog());
    CNewVolumeSourcePage& page = sheet.Source();
    ASSERT_TRUE(user.Ready());
    connectAtStart = Enabled(sheet, CNewVolumeSourcePage::IDC_CONNECT);
    ChooseSource(user, sheet, rig.source);
    ASSERT_TRUE(user.Click(CNewVolumeSourcePage::IDC_DATABASE));
    ASSERT_TRUE(
        nuvtest::PumpUntil([&] { return Enabled(sheet, CNewVolumeSourcePage::IDC_CONNECT); }));
    connectOnDatabase = true;
    nextWithoutSurvey = Enabled(sheet, ui::ID_WIZNEXT);
    connect(user, "21");
    connection = page.GetDlgItemText(CNewVolumeSourcePage::IDC_CONNECTION);
    survey = page.GetDlgItemText(CNewVolumeSourcePage::IDC_SURVEY);
    legacyForListed = page.Item<wxCheckBox>(CNewVolumeSourcePage::IDC_LEGACY)->GetValue();
    connect(user, "99");
    unlistedSurvey = page.GetDlgItemText(CNewVolumeSourcePage::IDC_SURVEY);
    legacyForUnlisted = page.Item<wxCheckBox>(CNewVolumeSourcePage::IDC_LEGACY)->GetValue();
    connect(user, "21");
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Enabled(sheet, ui::ID_WIZNEXT); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &sheet.Matching(); }));
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    closed = user.WaitClosed();
  });
  ASSERT_TRUE(rig.AddVolumeFromMenu(january));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(connectAtStart) << "the same-file choice disables Connect...";
  EXPECT_TRUE(connectOnDatabase);
  EXPECT_FALSE(nextWithoutSurvey);
  EXPECT_EQ(prefilledField, field);
  EXPECT_EQ(prefilledSurveys, surveys);
  EXPECT_EQ(connection, surveys);
  EXPECT_EQ(survey, "21");
  EXPECT_TRUE(legacyForListed);
  EXPECT_EQ(unlistedSurvey, "99");
  EXPECT_FALSE(legacyForUnlisted);
  EXPECT_EQ(rig.core.Settings().rwtDBConnectionString, field);
  EXPECT_EQ(rig.core.Settings().surveysDBConnectionString, surveys) << "remembered for next use";

  const nuvra_wave::CWave& wave = *rig.C().FindWave(january);
  ASSERT_EQ(wave.Volumes.size(), 1u);
  const nuvra_wave::CVolume& volume = *wave.Volumes.front();
  EXPECT_EQ(volume.MetaData.SourceString, rig.source);
  EXPECT_EQ(volume.CaseData.SourceStorageType, 1);
  EXPECT_EQ(volume.CaseData.SourceString, surveys);
  EXPECT_EQ(volume.CaseData.SurveyID, 21);
  EXPECT_EQ(volume.CaseData.IsUseLegacySQLFormat, 1);
}

// The campaign's Add New Wave... and a wave's Add New Wave Above This...:
// the new-wave dialog, one undo step each, the tree following.
TEST(NewWaveFromTree, TheCampaignAndWaveMenusAddWaves) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRig rig;
  tide::CLeftView& tree = *rig.frame->GetCampaignTree();
  const auto menuEntry = [&](std::string& label) {
    const nuvtest::SShownItem item = rig.TreePopupShows(tide::ID_ADD_NEW_WAVE);
    label = item.path;
    return item.enabled;
  };
  // Answers the dialog: a name, then OK or Escape.
  const auto answer = [&](const std::string& name, bool ok, bool picture = false) {
    nuvtest::Prompter().AnswerDialog(
        [name, ok, picture](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Type(name);
          ASSERT_TRUE(nuvtest::PumpUntil(
              [&] { return user.Dialog().GetDlgItemText(tide::CNewWaveDlg::IDC_NAME) == name; }));
          if (picture) nuvtest::KeepPicture(*user.Dialog().GetSafeHwnd(), "tide-new-wave-from-tree");
          if (ok)
            ASSERT_TRUE(user.Click(tide::CNewWaveDlg::IDC_OK));
          else
            user.Key(WXK_ESCAPE);
          EXPECT_TRUE(user.WaitClosed());
        },
        tide::CNewWaveDlg::IDD);
  };
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& w : rig.C().Waves) out.push_back(w->Name);
    return out;
  };
  const auto rows = [&] { return tree.Tree().GetChildrenCount(tree.Tree().GetRootItem(), false); };

  tree.SelectCampaign(true);
  std::string label;
  ASSERT_TRUE(menuEntry(label));
  EXPECT_EQ(label, "Add New Wave...");
  answer("January", true, true);
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_ADD_NEW_WAVE));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(names(), std::vector<std::string>{"January"});
  const std::int32_t january = rig.C().Waves[0]->WaveID;
  EXPECT_EQ(tree.GetSelectedWaveID(), january);
  EXPECT_EQ(rows(), 1u);

  ASSERT_TRUE(menuEntry(label));
  EXPECT_EQ(label, "Add New Wave Above This...");
  // 1 to 10 March, mid-point the 5th: the dialog starts 9 to 18 March, the 13th.
  nuvra_wave::CWave& reference = *rig.C().FindWave(january);
  const double march1 = 46082.0;
  reference.WaveStart = {march1, tide::kDateStatusValid};
  reference.WaveMidpoint = {march1 + 4, tide::kDateStatusValid};
  reference.WaveEnd = {march1 + 9, tide::kDateStatusValid};
  std::vector<double> preset;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<tide::CNewWaveDlg&>(user.Dialog());
        preset = {dialog.m_start.Date, dialog.m_mid.Date, dialog.m_end.Date};
        user.Type("December");
        ASSERT_TRUE(nuvtest::PumpUntil(
            [&] { return dialog.GetDlgItemText(tide::CNewWaveDlg::IDC_NAME) == "December"; }));
        ASSERT_TRUE(user.Click(tide::CNewWaveDlg::IDC_OK));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CNewWaveDlg::IDD);
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_ADD_NEW_WAVE));
  EXPECT_EQ(preset, (std::vector<double>{march1 + 8, march1 + 12, march1 + 17}));
  const auto ordered = [&] {
    std::vector<std::pair<std::int32_t, std::string>> byOrder;
    for (const auto& w : rig.C().Waves) byOrder.emplace_back(w->WaveOrder, w->Name);
    std::sort(byOrder.begin(), byOrder.end());
    std::vector<std::string> out;
    for (const auto& [order, name] : byOrder) out.push_back(name);
    return out;
  };
  EXPECT_EQ(ordered(), (std::vector<std::string>{"December", "January"}));
  EXPECT_EQ(rows(), 2u);
  EXPECT_NE(tree.GetSelectedWaveID(), january);

  // One undo step: the tree loses the wave and January's place comes back.
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds();
  EXPECT_EQ(ordered(), std::vector<std::string>{"January"});
  EXPECT_EQ(rig.C().Waves[0]->WaveOrder, 1);
  EXPECT_EQ(rows(), 1u);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds();
  EXPECT_EQ(ordered(), (std::vector<std::string>{"December", "January"}));
  EXPECT_EQ(rows(), 2u);

  // Cancelled: nothing is added and nothing goes on the history.
  const int undoable = rig.core.GetUndoCount();
  tree.SelectCampaign(true);
  answer("Never", false);
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_ADD_NEW_WAVE));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rig.C().Waves.size(), 2u);
  EXPECT_EQ(rig.core.GetUndoCount(), undoable);

  // Renaming January in place: typed in the label, Return; one undo step.
  const auto renameTo = [&](const std::string& text) {
    tree.SelectWave(january, true);
    tree.Tree().SetFocus();
    tree.Tree().EditLabel(tree.Tree().GetSelection());
    // The label's editor comes once the tree has idled.
    nuvtest::PumpUntil([&] { return tree.Tree().GetEditControl() != nullptr; });
    wxTextCtrl* edit = tree.Tree().GetEditControl();
    if (!edit) return false;
    // Keys go where the focus is: typed before the editor has it, they are lost.
    edit->SetFocus();
    nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == edit; });
    wxUIActionSimulator user;
    // A display under load can drop a key: the text is typed again until the
    // editor shows it whole, as a user would see and retype.
    for (int attempt = 0; attempt < 3; ++attempt) {
      edit->SelectAll();
      user.Text(text.c_str());
      nuvtest::PumpUntil([&] { return edit->GetValue().utf8_string() == text; }, 2000);
      if (edit->GetValue().utf8_string() == text) break;
    }
    user.Char(WXK_RETURN);
    return nuvtest::PumpUntil([&] { return tree.Tree().GetEditControl() == nullptr; });
  };
  ASSERT_TRUE(renameTo("Winter"));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return rig.C().FindWave(january)->Name == "Winter"; }));
  EXPECT_EQ(rig.core.GetUndoCount(), undoable + 1);
  tree.SelectWave(january, true);
  EXPECT_EQ(tree.Tree().GetItemText(tree.Tree().GetSelection()).utf8_string(), "Winter");
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds();
  EXPECT_EQ(rig.C().FindWave(january)->Name, "January");
  tree.SelectWave(january, true);
  EXPECT_EQ(tree.Tree().GetItemText(tree.Tree().GetSelection()).utf8_string(), "January");

  // 51 characters: the length message, and the name stays.
  nuvtest::Prompter().AnswerMessage(IDOK, "The length of the wave name must be between 1 and 50 characters.");
  ASSERT_TRUE(renameTo(std::string(51, 'w')));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
  EXPECT_EQ(rig.C().FindWave(january)->Name, "January");
  EXPECT_EQ(rig.core.GetUndoCount(), undoable);
}

// Volume and wave commands of the tree: their states, their questions and
// one undo step each that gives the tree and the campaign back.
TEST(TreeCommands, VolumeAndWaveCommandsWithTheirStatesAndUndo) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRig rig;
  tide::CLeftView& tree = *rig.frame->GetCampaignTree();
  const std::int32_t january = rig.AddWave("January");
  std::unique_ptr<tide::CPostExecuteDelegatesBase> none;
  const auto addVolume = [&](const char* name) {
    tide::SNewVolumeValues values;
    values.name = name;
    values.questionMethods = {2, 1};
    values.responseMethods = {2};
    values.questionSource.SourceString = rig.source;
    values.interviewSource.SourceString = rig.source;
    std::unique_ptr<tide::CCmdVirtual> command =
        std::make_unique<tide::CCmdNewVolume>(&rig.C(), rig.C().FindWave(january), values);
    auto* raw = static_cast<tide::CCmdNewVolume*>(command.get());
    EXPECT_TRUE(rig.core.ExecuteCommand(command, none));
    std::unique_ptr<tide::CCmdVirtual> analysis =
        std::make_unique<tide::CCmdAddVolAnalyseMatching>(&rig.C(), raw->GetNewVolume(), 1033);
    EXPECT_TRUE(rig.core.ExecuteCommand(analysis, none));
    return raw->GetNewVolume()->VolumeID;
  };
  const std::int32_t paris = addVolume("Paris");
  const std::int32_t lyon = addVolume("Lyon");
  tree.RebuildTree();
  const auto enabled = [&](unsigned id) { return rig.TreePopupShows(id).enabled; };
  // Not reconciled yet: no new wave from the campaign, no unreconcile.
  tree.SelectCampaign(true);
  EXPECT_FALSE(enabled(tide::ID_ADD_NEW_WAVE));
  tree.SelectVolume(paris, true);
  EXPECT_FALSE(enabled(tide::ID_UNRECONCILE_VOLUME));
  EXPECT_FALSE(enabled(tide::ID_REMOVE_VOLUME)) << "only the last volume of a wave goes";
  // Reconcile Questions on the wave: one undo step, then off.
  tree.SelectWave(january, true);
  ASSERT_TRUE(enabled(tide::ID_RECONCILE_QUESTIONS));
  const std::string unreconciled = rtest::Dump(rig.C());
  const int beforeReconcile = rig.core.GetUndoCount();
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_RECONCILE_QUESTIONS));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rig.core.GetUndoCount(), beforeReconcile + 1);
  for (const auto& volume : rig.C().FindWave(january)->Volumes)
    EXPECT_EQ(volume->Status, nuvra_wave::CVolume::kStatusReconciled);
  tree.SelectWave(january, true);
  EXPECT_FALSE(enabled(tide::ID_RECONCILE_QUESTIONS)) << "every volume is reconciled";
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), unreconciled);
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  tree.RebuildTree();
  tree.SelectCampaign(true);
  EXPECT_TRUE(enabled(tide::ID_ADD_NEW_WAVE));
  const std::string reconciled = rtest::Dump(rig.C());

  // Renaming the wave renames its response of the Wave question too, all
  // in one undo step.
  {
    tree.SelectWave(january, true);
    tree.Tree().SetFocus();
    tree.Tree().EditLabel(tree.Tree().GetSelection());
    nuvtest::PumpRounds(3);
    wxTextCtrl* edit = tree.Tree().GetEditControl();
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == edit; });
    edit->SelectAll();
    wxUIActionSimulator user;
    user.Text("Winter");
    nuvtest::PumpRounds(3);
    user.Char(WXK_RETURN);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.C().FindWave(january)->Name == "Winter"; }));
    const nuvra_wave::CQuestion* waveQuestion = rig.C().FindQuestion(nuvra_wave::kWaveQuestionID);
    ASSERT_NE(waveQuestion, nullptr);
    ASSERT_EQ(waveQuestion->Modalities.size(), 1u);
    // Each language the response has a caption in.
    ASSERT_FALSE(waveQuestion->Modalities[0]->Captions.empty());
    for (const auto& caption : waveQuestion->Modalities[0]->Captions)
      EXPECT_EQ(caption->ShortCaption, "Winter") << caption->LanguageID;
    ASSERT_TRUE(rig.core.Undo());
    nuvtest::PumpRounds();
    EXPECT_EQ(rtest::Dump(rig.C()), reconciled);
  }

  // Unreconcile Volume asks first; No changes nothing.
  tree.SelectVolume(lyon, true);
  ASSERT_TRUE(enabled(tide::ID_UNRECONCILE_VOLUME));
  ASSERT_TRUE(enabled(tide::ID_REMOVE_VOLUME));
  const int start = rig.core.GetUndoCount();
  nuvtest::Prompter().AnswerMessage(IDNO, "any manual matching you have done for this volume will be lost");
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_UNRECONCILE_VOLUME));
  EXPECT_EQ(rig.core.GetUndoCount(), start);
  nuvtest::Prompter().AnswerMessage(IDYES, "Are you sure you wish to unreconcile this volume?");
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_UNRECONCILE_VOLUME));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rig.C().FindVolume(lyon)->Status, nuvra_wave::CVolume::kStatusUnreconciled);
  EXPECT_EQ(rig.core.GetUndoCount(), start + 1);
  EXPECT_FALSE(enabled(tide::ID_UNRECONCILE_VOLUME)) << "the tree kept the volume selected";
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds();
  EXPECT_EQ(rtest::Dump(rig.C()), reconciled);

  // Remove Volume: the question, then the volume gone from campaign and tree.
  tree.SelectVolume(lyon, true);
  nuvtest::Prompter().AnswerMessage(IDYES, "Are you sure you want to remove this volume from the campaign?");
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_REMOVE_VOLUME));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rig.C().FindVolume(lyon), nullptr);
  const wxTreeItemId waveItem = [&] {
    tree.SelectWave(january, true);
    return tree.Tree().GetSelection();
  }();
  EXPECT_EQ(tree.Tree().GetChildrenCount(waveItem, false), 1u);
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds();
  EXPECT_EQ(rtest::Dump(rig.C()), reconciled);
  tree.SelectWave(january, true);
  EXPECT_EQ(tree.Tree().GetChildrenCount(tree.Tree().GetSelection(), false), 2u);

  // The Delete key on the last volume asks the same question; on another
  // volume it does nothing.
  tree.SelectVolume(lyon, true);
  tree.Tree().SetFocus();
  nuvtest::PumpRounds();
  nuvtest::Prompter().AnswerMessage(IDNO, "Are you sure you want to remove this volume from the campaign?");
  wxUIActionSimulator().Char(WXK_DELETE);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }))
      << "Delete did not ask";
  tree.SelectVolume(paris, true);
  wxUIActionSimulator().Char(WXK_DELETE);
  nuvtest::PumpRounds();
  EXPECT_EQ(rtest::Dump(rig.C()), reconciled);

  // Apply Wave Question Order: one undo step.
  tree.SelectWave(january, true);
  ASSERT_TRUE(enabled(tide::ID_APPLY_WAVE_QUESTION_ORDER));
  const int unordered = rig.core.GetUndoCount();
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_APPLY_WAVE_QUESTION_ORDER));
  EXPECT_EQ(rig.core.GetUndoCount(), unordered + 1);
  ASSERT_TRUE(rig.core.Undo());
  EXPECT_EQ(rtest::Dump(rig.C()), reconciled);

  // Freeze Entry Codes on the wave: one undo step.
  tree.SelectWave(january, true);
  ASSERT_TRUE(enabled(tide::ID_FREEZE_ENTRY_CODES));
  const int before = rig.core.GetUndoCount();
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_FREEZE_ENTRY_CODES));
  EXPECT_EQ(rig.core.GetUndoCount(), before + 1);
  ASSERT_TRUE(rig.core.Undo());
  EXPECT_EQ(rtest::Dump(rig.C()), reconciled);
  ASSERT_TRUE(rig.core.Redo());
  EXPECT_EQ(rig.core.GetUndoCount(), before + 1);

  // A wave without volumes cannot freeze.
  const std::int32_t empty = rig.AddWave("Empty");
  tree.SelectWave(empty, true);
  EXPECT_FALSE(enabled(tide::ID_FREEZE_ENTRY_CODES));
  EXPECT_FALSE(enabled(tide::ID_APPLY_WAVE_QUESTION_ORDER));

  // Remove Wave: its dialog, the box offered only beside another wave.
  struct SSeen {
    bool boxEnabled = false;
    std::string boxTip;
  };
  const auto answerRemoval = [&](bool ok, bool keep, SSeen& seen, const char* picture) {
    nuvtest::Prompter().AnswerDialog(
        [&seen, ok, keep, picture](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<tide::CRemoveWaveDlg&>(user.Dialog());
          EXPECT_EQ(window.Title(), "Remove Wave");
          wxWindow* box = dialog.GetDlgItem(tide::CRemoveWaveDlg::IDC_KEEP_CHAPTERS);
          seen.boxEnabled = box && box->IsEnabled();
          seen.boxTip = box ? box->GetToolTipText().ToStdString() : "";
          if (picture) nuvtest::KeepPicture(*dialog.GetSafeHwnd(), picture);
          if (keep) ASSERT_TRUE(user.Click(tide::CRemoveWaveDlg::IDC_KEEP_CHAPTERS));
          if (ok)
            ASSERT_TRUE(user.Click(IDOK));
          else
            user.Key(WXK_ESCAPE);
          EXPECT_TRUE(user.WaitClosed());
        },
        tide::CRemoveWaveDlg::IDD);
  };
  const std::string twoWaves = rtest::Dump(rig.C());
  const int beforeRemoval = rig.core.GetUndoCount();
  SSeen seen;
  answerRemoval(false, false, seen, "tide-remove-wave-dialog");
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_REMOVE_WAVE));
  EXPECT_TRUE(seen.boxEnabled);
  EXPECT_NE(seen.boxTip.find("usually been added manually"), std::string::npos) << seen.boxTip;
  EXPECT_EQ(rig.core.GetUndoCount(), beforeRemoval) << "a cancelled removal";
  EXPECT_EQ(rtest::Dump(rig.C()), twoWaves);

  // January with its two volumes, as one undo step.
  tree.SelectWave(january, true);
  ASSERT_TRUE(enabled(tide::ID_REMOVE_WAVE));
  answerRemoval(true, true, seen, nullptr);
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_REMOVE_WAVE));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rig.C().FindWave(january), nullptr);
  EXPECT_EQ(rig.C().FindVolume(paris), nullptr);
  EXPECT_EQ(rig.core.GetUndoCount(), beforeRemoval + 1);
  EXPECT_EQ(tree.Tree().GetChildrenCount(tree.Tree().GetRootItem(), false), 1u);

  // The only wave left: the box is disabled and says why.
  tree.SelectWave(empty, true);
  answerRemoval(false, false, seen, nullptr);
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_REMOVE_WAVE));
  EXPECT_FALSE(seen.boxEnabled);
  EXPECT_NE(seen.boxTip.find("the only wave in the campaign"), std::string::npos) << seen.boxTip;

  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds();
  EXPECT_EQ(rtest::Dump(rig.C()), twoWaves);
  EXPECT_EQ(tree.Tree().GetChildrenCount(tree.Tree().GetRootItem(), false), 2u);

  // Open Containing Folder: only for a campaign with a file, on its folder.
  tree.SelectCampaign(true);
  EXPECT_FALSE(enabled(tide::ID_OPEN_CONTAINING_FOLDER));
  const std::string file = rig.folder.File("Tracking.vad");
  // Its questions share shortcuts: Save Anyway in the report first.
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ASSERT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CDuplicateQuestionsReportDlg::IDD);
  nuvtest::Prompter().AnswerFile({file});
  std::string error;
  ASSERT_TRUE(rig.core.SaveCampaignAs(error)) << error;
  tree.SelectCampaign(true);
  ASSERT_TRUE(enabled(tide::ID_OPEN_CONTAINING_FOLDER));
  std::vector<std::string> opened;
  auto previous = platform::files::SetAssociatedProgramOpener([&](const std::string& path, std::string*) {
    opened.push_back(path);
    return true;
  });
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_OPEN_CONTAINING_FOLDER));
  platform::files::SetAssociatedProgramOpener(previous);
  EXPECT_EQ(opened, std::vector<std::string>{platform::files::FolderOf(file)});
}

// The sample survey's three waves made into a campaign in Tide's windows:
// waves added from the tree's menu and its dialog, volumes through the
// wizard (the later ones inheriting), each wave reconciled from the menu.
// In the second wave SUCRE, renamed SUCRAGE, is matched again by a real
// pointer drag and its shortcut taken through the difference dialog, and
// the new wording of AGE brought in by Fix All; the third wave, inheriting,
// carries the matching. The second wave renamed in the summary pane. Saved
// and read back with the campaign model.
TEST(CampaignJourney, ThreeSampleWavesBuiltReconciledFixedAndReadBack) {
  static constexpr char kNewAgeWording[] = "How old were you on your last birthday?";
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRig rig;
  tide::CLeftView& tree = *rig.frame->GetCampaignTree();
  std::vector<std::string> sources;
  for (int w = 1; w <= nuvsample::kCampaignWaves; ++w) {
    sources.push_back(rig.folder.File("wave" + std::to_string(w) + ".qes"));
    auto survey = nuvsample::MakeCoffeeWave(w);
    // From the second wave on the age question is worded anew: Fix All's work.
    CQuestion* age = nullptr;
    ASSERT_TRUE(survey->FindQuestionById(nuvsample::Ids::kAge, age) && age);
    if (w >= 2)
      for (std::uint32_t language : {nuvsample::kFrench, nuvsample::kEnglish})
        age->SetLongCaption(language, kNewAgeWording);
    ASSERT_TRUE(survey->SaveToQesFormat(sources.back())) << survey->GetLastError();
  }
  const auto addWave = [&](const std::string& name) {
    tree.SelectCampaign(true);
    nuvtest::Prompter().AnswerDialog(
        [name](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Type(name);
          ASSERT_TRUE(nuvtest::PumpUntil(
              [&] { return user.Dialog().GetDlgItemText(tide::CNewWaveDlg::IDC_NAME) == name; }));
          ASSERT_TRUE(user.Click(tide::CNewWaveDlg::IDC_OK));
          EXPECT_TRUE(user.WaitClosed());
        },
        tide::CNewWaveDlg::IDD);
    EXPECT_TRUE(rig.FromTreePopup(tide::ID_ADD_NEW_WAVE));
    return rig.C().Waves.empty() ? -1 : rig.C().Waves.back()->WaveID;
  };
  const auto addVolume = [&](std::int32_t waveID, const std::string& source, const std::string& name,
                             bool inherits) {
    bool closed = false;
    nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
      nuvtest::CDialogUser user(window);
      auto& sheet = static_cast<CNewVolumeSheet&>(user.Dialog());
      ASSERT_TRUE(user.Ready());
      ChooseSource(user, sheet, source, name);
      ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
      if (inherits) {
        tide::CNewVolumeInheritsFromPage& inheritance = *sheet.Inheritance();
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &inheritance; }));
        ClickRow(*inheritance.List(), 0);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return Enabled(sheet, ui::ID_WIZNEXT); }));
        ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
      }
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return sheet.GetActivePage() == &sheet.Matching(); }));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return Enabled(sheet, ui::ID_WIZFINISH); }));
      ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
      closed = user.WaitClosed();
    });
    ASSERT_TRUE(rig.AddVolumeFromMenu(waveID));
    ASSERT_TRUE(closed);
  };
  const auto reconcile = [&](std::int32_t waveID) {
    tree.SelectWave(waveID, true);
    // Once the campaign holds questions, no caption library for this run.
    if (rig.C().Questions.size() > 1)
      nuvtest::Prompter().AnswerMessage(IDNO, "Do you want to apply a caption library during reconciliation?");
    EXPECT_TRUE(rig.FromTreePopup(tide::ID_RECONCILE_QUESTIONS));
    nuvtest::PumpRounds(3);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    for (const auto& volume : rig.C().FindWave(waveID)->Volumes)
      ASSERT_EQ(volume->Status, nuvra_wave::CVolume::kStatusReconciled) << volume->Name;
  };

  // 1. Two waves, their volumes, both reconciled.
  const std::int32_t first = addWave("Wave 1");
  ASSERT_GE(first, 0);
  addVolume(first, sources[0], "V1", false);
  reconcile(first);
  const std::int32_t second = addWave("Wave 2");
  ASSERT_NE(second, first);
  addVolume(second, sources[1], "V2", true);
  reconcile(second);
  nuvra_wave::CCampaign& c = rig.C();
  nuvra_wave::CVolume& v1 = *c.FindWave(first)->Volumes.front();
  nuvra_wave::CVolume& v2 = *c.FindWave(second)->Volumes.front();
  EXPECT_EQ(v2.InheritsFromVolumeID, v1.VolumeID);
  nuvra_wave::CQuestion* sucre = c.FindQuestionByShortcut("SUCRE");
  ASSERT_TRUE(sucre);
  const std::int32_t sucreID = sucre->QuestionID;
  std::string sourceID;
  ASSERT_TRUE(v1.GetQuestionSourceIDAt(v1.VolumeID, sucreID, sourceID));
  const std::string sucreSource = sourceID;
  // The renamed question did not pass the shortcut check: a question of its own.
  EXPECT_FALSE(v2.GetQuestionSourceIDAt(v2.VolumeID, sucreID, sourceID));

  // 2. In the second wave, SUCRAGE's source dragged onto SUCRE with the pointer.
  tree.SelectWave(second, true);
  EXPECT_TRUE(rig.FromTreePopup(tide::ID_SHOW_RECONCILIATION));
  nuvtest::PumpRounds(3);
  auto* right = dynamic_cast<tide::CRightView*>(rig.frame->GetRightView());
  ASSERT_TRUE(right && right->GetReconciliationPage());
  tide::CRightReconciliationPage& page = *right->GetReconciliationPage();
  tide::CWaveGridCtrl& grid = page.QuestionGrid();
  const auto rowOf = [&](const std::string& campaignShortcut, const std::string& sourceShortcut) {
    for (int row = tide::CWaveGridCtrl::kFixedRows; row < grid.GetRowCount(); ++row)
      if (grid.GetItemText(row, 4) == campaignShortcut && grid.GetItemText(row, 10) == sourceShortcut)
        return row;
    return -1;
  };
  const int sourceRow = rowOf("SUCRAGE", "SUCRAGE");
  const int targetRow = rowOf("SUCRE", "Not matched");
  std::string shown;
  for (int row = tide::CWaveGridCtrl::kFixedRows; row < grid.GetRowCount(); ++row)
    shown += grid.GetItemText(row, 4) + "|" + grid.GetItemText(row, 10) + "|" + grid.GetItemText(row, 13) + "\n";
  ASSERT_GE(sourceRow, tide::CWaveGridCtrl::kFixedRows) << shown;
  ASSERT_GE(targetRow, tide::CWaveGridCtrl::kFixedRows) << shown;
  const int beforeDrag = rig.core.GetUndoCount();
  {
    grid.MakeCellVisible(targetRow, 4);
    grid.MakeCellVisible(sourceRow, 10);
    nuvtest::PumpRounds(3);
    auto screenPoint = [&](int row, int column) {
      const wxRect rect = grid.CellToRect(row, column);
      int x = 0, y = 0;
      grid.CalcScrolledPosition(rect.x + rect.width / 2, rect.y + rect.height / 2, &x, &y);
      return grid.GetGridWindow()->ClientToScreen(wxPoint(x, y));
    };
    nuvtest::Prompter().AnswerMessage(
        IDYES, "Add question matching between campaign question \"SUCRE\" and source question \"SUCRAGE\"");
    nuvtest::Prompter().AnswerMessage(IDYES, "Do you want to remove the campaign question 'SUCRAGE'");
    const wxPoint from = screenPoint(sourceRow, 10), to = screenPoint(targetRow, 4);
    wxUIActionSimulator pointer;
    pointer.MouseMove(from);
    nuvtest::PumpRounds(3);
    ASSERT_TRUE(rtest::PointerDrag(*grid.GetGridWindow(), from, to, rtest::DragNudge(grid)));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the drop asked both questions";
  }
  // The question the second wave had made of SUCRAGE is matched no more.
  for (const auto& q : c.Questions) {
    if (q->Shortcut == "SUCRAGE") {
      EXPECT_FALSE(v2.GetQuestionSourceIDAt(v2.VolumeID, q->QuestionID, sourceID)) << q->QuestionID;
    }
  }
  EXPECT_GT(rig.core.GetUndoCount(), beforeDrag);
  ASSERT_TRUE(v2.GetQuestionSourceIDAt(v2.VolumeID, sucreID, sourceID)) << "the drag matched SUCRE";
  EXPECT_EQ(sourceID, sucreSource) << "to SUCRAGE, which kept SUCRE's identifier";

  // The shortcut taken from the source through the difference dialog.
  page.LoadWave(second);
  const int fixedRow = rowOf("SUCRE", "SUCRAGE");
  ASSERT_GE(fixedRow, tide::CWaveGridCtrl::kFixedRows);
  grid.GoToCell(fixedRow, 4);
  nuvtest::PumpRounds(3);
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<tide::CQuestionDiffsDlg&>(user.Dialog());
        for (int r = 0; r < dialog.GetRowCount(); ++r)
          if (dialog.GetRowProperty(r) == 2) dialog.SelectRow(r);
        wxTextCtrl* edit = dialog.CampaignEditor()->GetEdit();
        ASSERT_TRUE(edit && user.Click(*edit));
        edit->SelectAll();
        user.Type("SUCRAGE");
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return edit->GetValue() == "SUCRAGE"; }));
        ASSERT_TRUE(user.Click(tide::CDiffsDlgBase::IDC_OK));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CQuestionDiffsDlg::IDD);
  {
    // A right click on the row's campaign cell, the entry chosen from its menu.
    grid.MakeCellVisible(fixedRow, 4);
    nuvtest::PumpRounds(2);
    const wxRect cell = grid.CellToRect(fixedRow, 4);
    wxPoint at;
    grid.CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &at.x, &at.y);
    ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(*grid.GetGridWindow(), at,
                                                   ui::WxId(tide::ID_VIEW_QUESTION_DIFFERENCES)));
    nuvtest::PumpRounds(3);
  }
  EXPECT_EQ(c.FindQuestion(sucreID)->Shortcut, "SUCRAGE");

  // Fix All on the second wave, from the reconciliation toolbar's command:
  // every part ticked, one Update, Close; one undo step.
  page.LoadWave(second);
  nuvtest::PumpRounds(3);
  const tide::CampaignDiffsWaveEntry* diffs = page.GetWaveDiffs();
  ASSERT_TRUE(diffs);
  std::set<std::int32_t> fixable;  // the questions differing in a part the dialog offers
  for (const auto& [key, diff] : diffs->questionDiffs)
    if (std::count(tide::CFixAllDlg::QuestionParts().begin(), tide::CFixAllDlg::QuestionParts().end(),
                   diff.first))
      fixable.insert(key.first);
  ASSERT_FALSE(fixable.empty()) << "the second wave differs from the first";
  // The reconciliation tool bar's button, as drawn and clicked.
  wxAuiToolBar& bar = *rig.frame->GetToolBar(283);
  bool fixAllShown = false;
  for (const nuvtest::SShownItem& tool : nuvtest::CMenuUser().ReadToolBar(bar, ""))
    if (tool.id == tide::ID_FIX_ALL_DIFFERENCES) fixAllShown = tool.enabled;
  ASSERT_TRUE(fixAllShown);
  const int beforeFixAll = rig.core.GetUndoCount();
  std::string fixReport;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<tide::CFixAllDlg&>(user.Dialog());
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_UPDATE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return !dialog.GetReportPage().empty(); }));
        fixReport = dialog.GetReportPage();
        ASSERT_TRUE(user.Click(tide::CFixAllDlg::IDC_CLOSE));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CFixAllDlg::IDD);
  rig.frame->Raise();
  ASSERT_TRUE(nuvtest::CMenuUser().ClickToolId(bar, ui::WxId(tide::ID_FIX_ALL_DIFFERENCES)));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_NE(fixReport.find("Updating differences for wave &quot;Wave 2&quot;"), std::string::npos);
  EXPECT_GT(rig.core.GetUndoCount(), beforeFixAll);
  // Reloaded, the page finds none of those parts differing any more.
  diffs = page.GetWaveDiffs();
  ASSERT_TRUE(diffs);
  std::string left;
  for (const auto& [key, diff] : diffs->questionDiffs)
    if (std::count(tide::CFixAllDlg::QuestionParts().begin(), tide::CFixAllDlg::QuestionParts().end(),
                   diff.first))
      left += std::to_string(key.first) + ":" + std::to_string(diff.first) + " ";
  EXPECT_EQ(left, "");
  const nuvra_wave::CQuestion* age = c.FindQuestionByShortcut("AGE");
  ASSERT_TRUE(age);
  EXPECT_EQ(age->GetLongCaption(c.CurrentLanguageID), kNewAgeWording);

  // 3. A third wave inheriting from the second carries both fixes.
  const std::int32_t third = addWave("Wave 3");
  addVolume(third, sources[2], "V3", true);
  reconcile(third);
  nuvra_wave::CVolume& v3 = *c.FindWave(third)->Volumes.front();
  EXPECT_EQ(v3.InheritsFromVolumeID, v2.VolumeID);
  EXPECT_EQ(v3.MatchUsingAncestorValues, 1) << "the wizard's default for an inheriting volume";
  ASSERT_TRUE(v3.GetQuestionSourceIDAt(v3.VolumeID, sucreID, sourceID));
  EXPECT_EQ(sourceID, sucreSource);


  // 4. The second wave renamed in the summary pane: its Name cell clicked,
  // typed over, Enter.
  rig.frame->SetSize(1200, 900);
  nuvtest::PumpRounds(5);
  tree.SelectWave(second, true);
  tide::CBottomView& pane = *rig.frame->GetSummaryPane();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return pane.GetKind() == 1 && pane.GetShownID() == second; }));
  {
    wxPropertyGrid& grid = pane.Grid();
    wxPGProperty* name = grid.GetPropertyByName("Name");
    ASSERT_TRUE(name);
    grid.EnsureVisible(name);
    nuvtest::PumpRounds(3);
    const wxRect r = grid.GetPropertyRect(name, name);
    wxUIActionSimulator mouse;
    mouse.MouseMove(grid.ClientToScreen(grid.CalcScrolledPosition(wxPoint(grid.GetSplitterPosition() + 30,
                                                                          r.y + r.height / 2))));
    nuvtest::PumpRounds(3);
    mouse.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return grid.GetEditorControl() != nullptr; }));
    auto* editor = dynamic_cast<wxTextCtrl*>(grid.GetEditorControl());
    ASSERT_TRUE(editor);
    editor->SetFocus();
    editor->SelectAll();
    nuvtest::PumpRounds(3);
    mouse.Text("Summer");
    nuvtest::PumpRounds(3);
    mouse.Char(WXK_RETURN);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return c.FindWave(second)->Name == "Summer"; }));
  }
  // Saved, then read back with the campaign model.
  const std::string saved = rig.folder.File("journey.vad");
  // The question the drop removed is still in the campaign under that
  // shortcut, so the save shows the duplicate-questions report first:
  // Cancel stops the save, Save Anyway goes on.
  for (int button : {IDCANCEL, IDOK}) {
    std::string report;
    if (button == IDOK) nuvtest::Prompter().AnswerFile({saved});  // asked after the report
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          report = dynamic_cast<tide::CDuplicateQuestionsReportDlg&>(user.Dialog()).GetReportHtml();
          ASSERT_TRUE(user.Click(button));
          EXPECT_TRUE(user.WaitClosed());
        },
        tide::CDuplicateQuestionsReportDlg::IDD);
    ASSERT_EQ(nuvtest::MenuPath(*rig.frame, ui::WxId(ui::ID_FILE_SAVE_AS)), "File > Save As...");
    ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*rig.frame, ui::WxId(ui::ID_FILE_SAVE_AS)));
    nuvtest::PumpRounds(3);
    EXPECT_NE(report.find("SUCRAGE"), std::string::npos) << report;
    EXPECT_EQ(std::filesystem::exists(saved), button == IDOK);
  }
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(saved);
  nuvra_wave::CCampaign read;
  ASSERT_TRUE(dao.Open() && dao.ReadAll(read)) << dao.GetLastErrorText();
  ASSERT_EQ(read.Waves.size(), 3u);
  EXPECT_EQ(read.FindQuestion(sucreID)->Shortcut, "SUCRAGE");
  EXPECT_EQ(read.FindWave(second)->Name, "Summer");
  // What Fix All brought in from the source is in the file too.
  for (std::int32_t id : fixable) {
    const nuvra_wave::CQuestion* mine = c.FindQuestion(id);
    const nuvra_wave::CQuestion* theirs = read.FindQuestion(id);
    ASSERT_TRUE(mine && theirs) << id;
    EXPECT_EQ(theirs->Shortcut, mine->Shortcut) << id;
    EXPECT_EQ(theirs->GetShortCaption(c.CurrentLanguageID), mine->GetShortCaption(c.CurrentLanguageID)) << id;
    EXPECT_EQ(theirs->GetLongCaption(c.CurrentLanguageID), mine->GetLongCaption(c.CurrentLanguageID)) << id;
    EXPECT_EQ(theirs->QuestionType, mine->QuestionType) << id;
  }
  for (const auto& wave : read.Waves) {
    ASSERT_EQ(wave->Volumes.size(), 1u);
    const nuvra_wave::CVolume& volume = *wave->Volumes.front();
    ASSERT_TRUE(volume.GetQuestionSourceIDAt(volume.VolumeID, sucreID, sourceID)) << wave->Name;
    EXPECT_EQ(sourceID, sucreSource) << wave->Name;
  }
}

}  // namespace
