// The summary pane as a user meets it in Tide's main frame: the tree's
// selection shows the campaign, a wave or a volume; values are edited in
// the grid with the mouse and the keyboard, each edit one undo step; a
// wave renamed there is in the saved file read back; refused names and
// out-of-order dates leave the model alone; database passwords stay
// masked and kept.
#include <wx/listctrl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <filesystem>

#include "campaign/dialogs/LanguageDlg.h"
#include "campaign/dialogs/MatchingMethodDlg.h"
#include "campaign/dialogs/ValidateCampaignDlg.h"
#include "campaign/dialogs/SummaryTexts.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/shell/BottomView.h"
#include <wx/button.h>
#include <wx/webview.h>

#include <functional>
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "campaign/shell/tests/RecPageRig.h"
#include "platform/jet/Value.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

namespace {

using recrig::SRecRig;

struct SPaneRig : SRecRig {
  SPaneRig() { BuildReconciledCampaign(); }
  tide::CBottomView& Pane() { return *frame->GetSummaryPane(); }
  wxPropertyGrid& Grid() { return Pane().Grid(); }

  // A click on the tree's item, as the user selects it.
  void Select(const wxTreeItemId& item) {
    Tree().Tree().SelectItem(item);
    nuvtest::PumpRounds(3);
  }
  void SelectWave(std::int32_t waveID) {
    Select(WaveItem(waveID));
    nuvtest::PumpUntil([&] { return Pane().GetKind() == 1 && Pane().GetShownID() == waveID; });
  }
  void SelectVolume(std::int32_t volumeID) {
    Tree().SelectVolume(volumeID, false);
    nuvtest::PumpUntil([&] { return Pane().GetKind() == 2 && Pane().GetShownID() == volumeID; });
  }
  std::string Value(const char* label) {
    wxPGProperty* p = Grid().GetPropertyByName(label);
    return p ? p->GetValueAsString().utf8_string() : "<missing>";
  }
  bool ReadOnly(const char* label) {
    wxPGProperty* p = Grid().GetPropertyByName(label);
    return p && p->HasFlag(wxPG_PROP_READONLY);
  }
  // Clicks the row's "..." button, which opens the row's dialog.
  void OpenDialogOf(const char* label) {
    wxPGProperty* p = Grid().GetPropertyByName(label);
    ASSERT_TRUE(p) << label;
    Grid().EnsureVisible(p);
    Grid().SelectProperty(p, true);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Grid().GetEditorControlSecondary() != nullptr; }));
    wxWindow* button = Grid().GetEditorControlSecondary();
    nuvtest::PumpRounds(3);
    wxUIActionSimulator mouse;
    mouse.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
    nuvtest::PumpRounds(3);
    mouse.MouseClick();
    nuvtest::PumpRounds(10);
  }
  // Clicks the value cell, types over it and presses Enter.
  void TypeInto(const char* label, const std::string& text) {
    wxPGProperty* p = Grid().GetPropertyByName(label);
    ASSERT_TRUE(p) << label;
    Grid().EnsureVisible(p);
    nuvtest::PumpRounds(3);
    const wxRect r = Grid().GetPropertyRect(p, p);
    const wxPoint cell(Grid().GetSplitterPosition() + 30, r.y + r.height / 2);
    wxUIActionSimulator mouse;
    mouse.MouseMove(Grid().ClientToScreen(Grid().CalcScrolledPosition(cell)));
    nuvtest::PumpRounds(3);
    mouse.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Grid().GetEditorControl() != nullptr; })) << label;
    auto* editor = dynamic_cast<wxTextCtrl*>(Grid().GetEditorControl());
    ASSERT_TRUE(editor);
    editor->SetFocus();
    editor->SelectAll();
    nuvtest::PumpRounds(3);
    if (!text.empty())
      mouse.Text(text.c_str());
    else
      mouse.Char(WXK_DELETE);
    nuvtest::PumpRounds(3);
    mouse.Char(WXK_RETURN);
    nuvtest::PumpRounds(10);
  }
};

class SummaryPaneTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST_F(SummaryPaneTest, TheTreeSelectionShowsItsSection) {
  SPaneRig rig;
  rig.Select(rig.Tree().Tree().GetRootItem());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.Pane().GetKind() == 0; }));
  EXPECT_TRUE(rig.Grid().GetPropertyByName("Campaign Properties"));
  EXPECT_EQ(rig.Value("Name"), "Coffee campaign");
  EXPECT_EQ(rig.Value("Description"), "No description");
  EXPECT_EQ(rig.Value("Wave count"), "2");
  EXPECT_EQ(rig.Value("First wave date"), "No date set") << "no wave has a start date";
  EXPECT_EQ(rig.Value("Last wave date"), "No date set");
  EXPECT_TRUE(rig.ReadOnly("Wave count"));

  rig.SelectWave(2);
  EXPECT_TRUE(rig.Grid().GetPropertyByName("Wave Properties"));
  EXPECT_EQ(rig.Value("Name"), "Spring");
  EXPECT_EQ(rig.Value("ID"), "2");
  EXPECT_EQ(rig.Value("Volume count"), "3");
  EXPECT_TRUE(rig.ReadOnly("Order"));
  EXPECT_FALSE(rig.ReadOnly("Start date"));

  struct SCase {
    std::int32_t volume;
    const char* inherits;
    bool parentValuesReadOnly;
  };
  for (const SCase& test : {SCase{1, "None", true}, SCase{3, "", false}}) {
    SCOPED_TRACE(test.volume);
    rig.SelectVolume(test.volume);
    const nuvra_wave::CVolume* volume = rig.C().FindVolume(test.volume);
    ASSERT_TRUE(volume);
    EXPECT_TRUE(rig.Grid().GetPropertyByName("Volume Properties"));
    EXPECT_EQ(rig.Value("Status"), "Reconciled");
    const std::string ancestor =
        volume->IsRoot() ? "None" : rig.C().FindVolume(volume->InheritsFromVolumeID)->Name;
    EXPECT_EQ(rig.Value("Inherits from"), ancestor);
    if (*test.inherits) EXPECT_EQ(ancestor, test.inherits);
    EXPECT_EQ(rig.ReadOnly("Match using parent values"), test.parentValuesReadOnly);
    EXPECT_EQ(
        rig.Value("Question matching methods"),
        tide::MatchingMethodsText(tide::MatchingKind::Questions, volume->QuestionMatchingMethods));
    EXPECT_EQ(rig.Value("Selected questions"), "(None)");
    EXPECT_TRUE(rig.Grid().GetPropertyByName("Interview source file"));
    EXPECT_FALSE(rig.Grid().GetPropertyByName("Surveys DB connection string:"));
  }
  nuvtest::KeepPicture(*rig.frame, "tide-summary-pane");
}

TEST_F(SummaryPaneTest, AWaveRenamedInThePaneIsSavedAndReadBack) {
  SPaneRig rig;
  rig.SelectWave(2);
  const int before = rig.core.History().GetUndoCount();
  rig.TypeInto("Name", "Summer");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.C().FindWave(2)->Name == "Summer"; }));
  EXPECT_EQ(rig.core.History().GetUndoCount(), before + 1) << "one undo step";
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.Value("Name") == "Summer"; }));
  EXPECT_EQ(rig.Tree().Tree().GetItemText(rig.WaveItem(2)), "Summer");
  ASSERT_TRUE(rig.core.Undo());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.Value("Name") == "Spring"; }));
  EXPECT_EQ(rig.C().FindWave(2)->Name, "Spring");
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(5);

  nuvtest::CTempFolder folder;
  const std::string path = folder.File("renamed.vad");
  std::string error;
  ASSERT_TRUE(rig.core.SaveCampaignTo(path, error)) << error;
  // Read back by the campaign model, apart from the window.
  tidecore::CTideProfile profile;
  tide::CWaveAppCore reader;
  ASSERT_TRUE(reader.OpenCampaign(path));
  ASSERT_EQ(reader.GetCampaign()->Waves.size(), 2u);
  EXPECT_EQ(reader.GetCampaign()->Waves[0]->Name, "Autumn");
  EXPECT_EQ(reader.GetCampaign()->Waves[1]->Name, "Summer");
  // And reopened in the window, the pane shows it.
  ASSERT_TRUE(rig.core.OpenCampaign(path));
  nuvtest::PumpRounds(5);
  rig.SelectWave(2);
  EXPECT_EQ(rig.Value("Name"), "Summer");
}

TEST_F(SummaryPaneTest, RefusedAndUnchangedEditsLeaveTheModelAlone) {
  SPaneRig rig;
  rig.C().FindWave(1)->Name.clear();
  rig.Tree().RepaintTree();
  struct SCase {
    std::int32_t wave;
    std::string typed;
    const char* message;  // the refusal's message, or none
    std::string kept;
  };
  const SCase cases[] = {
      {2, "", "The current length is 0 characters.", "Spring"},
      {2, std::string(51, 'w'), "The current length is 51 characters.", "Spring"},
      {1, "unnamed WAVE", nullptr, ""},
      {2, "Spring", nullptr, "Spring"},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.typed);
    rig.SelectWave(test.wave);
    const int before = rig.core.History().GetUndoCount();
    if (test.message) nuvtest::Prompter().AnswerMessage(IDOK, test.message);
    rig.TypeInto("Name", test.typed);
    nuvtest::PumpRounds(10);
    EXPECT_EQ(rig.C().FindWave(test.wave)->Name, test.kept);
    EXPECT_EQ(rig.core.History().GetUndoCount(), before);
  }
}

TEST_F(SummaryPaneTest, WaveDatesKeepTheirOrder) {
  SPaneRig rig;
  nuvra_wave::CWave& wave = *rig.C().FindWave(2);
  const double march = platform::jet::MakeDate(2026, 3, 1).days;
  wave.WaveStart = {march, 0};
  wave.WaveMidpoint = {platform::jet::MakeDate(2026, 4, 1).days, 0};
  wave.WaveEnd = {platform::jet::MakeDate(2026, 6, 30).days, 0};
  rig.C().FindWave(1)->WaveStart = {platform::jet::MakeDate(2026, 6, 1).days, 0};
  rig.Select(rig.Tree().Tree().GetRootItem());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.Pane().GetKind() == 0; }));
  const wxDateTime june(1, wxDateTime::Jun, 2026);
  EXPECT_TRUE(rig.Grid().GetPropertyValue("Last wave date").GetDateTime().IsSameDate(june))
      << "start dates, not end dates";
  rig.SelectWave(2);
  EXPECT_EQ(rig.Value("Start date"), "Sunday, 01 March 2026");
  struct SCase {
    const char* item;
    wxDateTime date;
    bool taken;
  };
  const SCase cases[] = {
      {"Start date", wxDateTime(2, wxDateTime::Apr, 2026), false},
      {"Start date", wxDateTime(15, wxDateTime::Mar, 2026), true},
      {"Mid-point", wxDateTime(10, wxDateTime::Mar, 2026), false},
      {"End date", wxDateTime(31, wxDateTime::Mar, 2026), false},
      {"End date", wxDateTime(1, wxDateTime::Jul, 2026), true},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(std::string(test.item) + " " + test.date.FormatISODate().utf8_string());
    const int before = rig.core.History().GetUndoCount();
    wxPGProperty* item = rig.Grid().GetPropertyByName(test.item);
    ASSERT_TRUE(item);
    // What the date item's picker hands the grid.
    rig.Grid().ChangePropertyValue(item, wxVariant(test.date));
    nuvtest::PumpRounds(10);
    EXPECT_EQ(rig.core.History().GetUndoCount(), before + (test.taken ? 1 : 0));
  }
  EXPECT_EQ(wave.WaveStart.Date, platform::jet::MakeDate(2026, 3, 15).days);
  EXPECT_EQ(wave.WaveEnd.Date, platform::jet::MakeDate(2026, 7, 1).days);
}

TEST_F(SummaryPaneTest, AConnectionPasswordIsMaskedAndKept) {
  SPaneRig rig;
  nuvra_wave::CVolume& volume = *rig.C().FindVolume(3);
  volume.CaseData.SourceStorageType = 1;
  volume.CaseData.SourceString = "DSN=Fieldwork;UID=ana;PWD=s3cret;";
  rig.SelectVolume(3);
  EXPECT_EQ(rig.Value("Surveys DB connection string:"), "DSN=Fieldwork;UID=ana;PWD=********;");
  EXPECT_FALSE(rig.Grid().GetPropertyByName("Interview source file"));
  EXPECT_TRUE(rig.Grid().GetPropertyByName("Use legacy SQL format"));
  rig.TypeInto("Surveys DB connection string:", "DSN=Fieldwork2;UID=ana;PWD=********;");
  ASSERT_TRUE(nuvtest::PumpUntil([&] {
    return volume.CaseData.SourceString == "DSN=Fieldwork2;UID=ana;PWD=s3cret;";
  })) << volume.CaseData.SourceString;
  EXPECT_EQ(rig.Value("Surveys DB connection string:"), "DSN=Fieldwork2;UID=ana;PWD=********;");
  rig.TypeInto("Surveys DB connection string:", "DSN=Fieldwork2;UID=ana;PWD=new;");
  EXPECT_TRUE(nuvtest::PumpUntil(
      [&] { return volume.CaseData.SourceString == "DSN=Fieldwork2;UID=ana;PWD=new;"; }));
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(5);
  EXPECT_EQ(volume.CaseData.SourceString, "DSN=Fieldwork2;UID=ana;PWD=s3cret;");
}

TEST_F(SummaryPaneTest, ASourceFileIsCheckedBeforeItReplacesTheVolumesOwn) {
  SPaneRig rig;
  nuvtest::CTempFolder folder;
  // The volumes' own source, and another with one question less.
  const std::string same = rtest::WriteSource(
      folder.Path(), "same.qes",
      *rtest::MakeSource({1033},
                         {rtest::Closed(10, "AGE", 3, 100), rtest::Closed(11, "SEX", 2, 110)}));
  const std::string other = rtest::WriteSource(
      folder.Path(), "other.qes", *rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 3, 100)}));
  nuvra_wave::CVolume& reconciled = *rig.C().FindVolume(3);
  nuvra_wave::CVolume& fresh = *rig.C().FindVolume(2);
  fresh.Status = nuvra_wave::CVolume::kStatusUnreconciled;
  struct SCase {
    const char* what;
    nuvra_wave::CVolume* volume;
    const char* item;
    std::string typed;
    std::vector<std::pair<int, std::string>> answers;  // the questions asked, in order
    bool changed;
  };
  const SCase cases[] = {
      {"no such file",
       &fresh,
       "Question source file",
       folder.File("none.qes"),
       {{IDOK, "does not exist."}},
       false},
      {"earlier changes kept",
       &fresh,
       "Question source file",
       same,
       {{IDNO, "You have made earlier changes"}},
       false},
      {"unlike, refused",
       &reconciled,
       "Question source file",
       other,
       {{IDYES, "You have made earlier changes"}, {IDNO, "may not be exactly the same"}},
       false},
      {"interview file: no history question",
       &reconciled,
       "Interview source file",
       same,
       {{IDYES, "may not be exactly the same"}},
       true},
      {"unreconciled: no likeness question",
       &fresh,
       "Question source file",
       other,
       {{IDYES, "You have made earlier changes"}},
       true},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.what);
    rig.SelectVolume(test.volume->VolumeID);
    const std::string before = test.item == std::string("Question source file")
                                   ? test.volume->MetaData.SourceString
                                   : test.volume->CaseData.SourceString;
    for (const auto& [answer, text] : test.answers) nuvtest::Prompter().AnswerMessage(answer, text);
    rig.TypeInto(test.item, test.typed);
    nuvtest::PumpRounds(10);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    const std::string after = test.item == std::string("Question source file")
                                  ? test.volume->MetaData.SourceString
                                  : test.volume->CaseData.SourceString;
    EXPECT_EQ(after, test.changed ? test.typed : before);
  }
  // The question source's change is a barrier: nothing before it can be
  // undone; its undo clears the differences again and shows the old path.
  auto* cache = dynamic_cast<tide::CWaveDiffsCache*>(rig.core.GetDiffsCache());
  ASSERT_TRUE(cache);
  // A wave's differences as a full pass left them.
  cache->GetWaveEntry(2, true)->needsFullPass = false;
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(5);
  EXPECT_EQ(fresh.MetaData.SourceString, "");
  EXPECT_TRUE(cache->GetWaveEntry(2, true)->needsFullPass) << "the differences are found again";
  EXPECT_EQ(rig.Value("Question source file"), "");
  EXPECT_FALSE(rig.core.CanUndo());
}

TEST_F(SummaryPaneTest, DialogRowsChangeTheirValuesAsOneCommandEach) {
  SPaneRig rig;
  rig.C().FindVolume(3)->QuestionMatchingMethods = {2, 0};
  rig.SelectVolume(3);
  EXPECT_EQ(rig.Value("Question matching methods"), "Short caption; Internal code");
  // The methods' dialog: "Internal code" cleared, OK.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_EQ(window.Title(), "Matching Methods");
        auto& dialog = static_cast<tide::CMatchingMethodDlg&>(user.Dialog());
        platform::ui::CCheckListCtrl& list = *dialog.List();
        const wxRect box = list.GetCheckRect(1);
        wxUIActionSimulator mouse;
        mouse.MouseMove(
            list.ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2)));
        nuvtest::PumpRounds(3);
        mouse.MouseClick();
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return !list.IsChecked(1); }));
        ASSERT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CMatchingMethodDlg::IDD);
  const int before = rig.core.History().GetUndoCount();
  rig.OpenDialogOf("Question matching methods");
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return rig.C().FindVolume(3)->QuestionMatchingMethods == nuvra_wave::IdArray{2}; }));
  EXPECT_EQ(rig.core.History().GetUndoCount(), before + 1);
  EXPECT_TRUE(nuvtest::PumpUntil(
      [&] { return rig.Value("Question matching methods") == "Short caption"; }));

  // The languages' dialog from the campaign's row: French becomes current.
  rtest::AddCampaignLanguage(rig.C(), 1036, false);
  rig.Select(rig.Tree().Tree().GetRootItem());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.Pane().GetKind() == 0; }));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<tide::CLanguageDlg&>(user.Dialog());
        wxListCtrl& list = *dialog.List();
        wxRect r;
        list.GetItemRect(1, r);
        wxUIActionSimulator mouse;
        mouse.MouseMove(list.ClientToScreen(r.GetPosition() + wxPoint(r.width / 4, r.height / 2)));
        nuvtest::PumpRounds(3);
        mouse.MouseClick();
        EXPECT_TRUE(
            nuvtest::PumpUntil([&] { return list.GetItemState(1, wxLIST_STATE_SELECTED) != 0; }));
        ASSERT_TRUE(user.Click(tide::CLanguageDlg::IDC_SET_CURRENT));
        ASSERT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(user.WaitClosed());
      },
      tide::CLanguageDlg::IDD);
  rig.OpenDialogOf("Language");
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return rig.C().CurrentLanguageID == 1036; }));
  EXPECT_TRUE(nuvtest::PumpUntil([&] {
    return rig.Value("Language").find("[current]") != std::string::npos;
  })) << rig.Value("Language");
}

}  // namespace

// A file written by the save that stored relative texts as absolute paths is
// not mended behind the user's back: the opening's report names the path it
// looked for, and the volume is pointed at its source again from the pane.
// Saved, that volume's sources are stored relative to the campaign's folder;
// the others stay as they were.
TEST_F(SummaryPaneTest, ABrokenStoredSourceIsNamedAndPointedAgainFromThePane) {
  SPaneRig rig;
  nuvtest::CTempFolder folder;
  const std::string base = std::filesystem::canonical(folder.Path()).string();
  std::filesystem::create_directories(base + "/camp");
  std::filesystem::create_directories(base + "/waves");
  const std::string source = rtest::WriteSource(
      base + "/waves/", "w1.qes",
      *rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 3, 100), rtest::Closed(11, "SEX", 2, 110),
                                  rtest::Closed(12, "SOLO", 2, 120)}));
  const std::string path = base + "/camp/tracking.vad";
  std::string error;
  ASSERT_TRUE(rig.core.SaveCampaignTo(path, error)) << error;
  {
    platform::jet::Database db = platform::jet::Database::Open(path);
    for (int v = 1; v <= 4; ++v) {
      const std::string text = "SourceStorageType=0;SourceFilePathFormat=0;SurveyID=0;SourceString=waves/w" +
                               std::to_string(v) + ".qes;";
      db.Execute("UPDATE Volumes SET MetaData = '" + text + "', CaseData = '" + text +
                 "IsUseLegacySQLFormat=1;' WHERE VolumeID = " + std::to_string(v));
    }
  }
  ASSERT_TRUE(rig.core.OpenCampaign(path));
  nuvtest::PumpRounds(10);
  // The report as its window shows it; then its Close button.
  wxWindow* shown = nullptr;
  for (wxWindow* top : wxTopLevelWindows)
    if (top->GetLabel() == "Source File Problems" && top->IsShown()) shown = top;
  ASSERT_TRUE(shown) << "the source problems are reported";
  const std::function<wxWebView*(wxWindow*)> browserIn = [&](wxWindow* window) -> wxWebView* {
    if (auto* view = dynamic_cast<wxWebView*>(window)) return view;
    for (wxWindow* child : window->GetChildren())
      if (wxWebView* view = browserIn(child)) return view;
    return nullptr;
  };
  wxWebView* browser = browserIn(shown);
  ASSERT_TRUE(browser);
  const std::string lookedFor = base + "/camp/waves/w1.qes";
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return browser->GetPageSource().utf8_string().find(lookedFor) != std::string::npos; },
                                 20000))
      << browser->GetPageSource().utf8_string();
  EXPECT_NE(browser->GetPageSource().utf8_string().find("Missing file"), std::string::npos);
  for (wxWindow* child : shown->GetChildren())
    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "Close") {
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(click);
    }
  nuvtest::PumpRounds(5);
  EXPECT_FALSE(rig.core.IsModified()) << "nothing mended on opening";

  rig.SelectVolume(1);
  EXPECT_EQ(rig.Value("Question source file"), lookedFor);
  // The volume's source met again: its likeness is asked about as for any new file.
  nuvtest::Prompter().AnswerMessage(IDYES, "may not be exactly the same");
  rig.TypeInto("Question source file", source);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.C().FindVolume(1)->MetaData.SourceString == source; }));
  nuvtest::Prompter().AnswerMessage(IDYES, "may not be exactly the same");
  rig.TypeInto("Interview source file", source);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.C().FindVolume(1)->CaseData.SourceString == source; }));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(rig.core.SaveCampaign(error)) << error;

  // Python's sqlite3 reads what was stored.
  const std::string script = nuvtest::SourceDir() + "campaign/shell/tests/scripts/vad-read.py";
  FILE* pipe = popen(("python3 '" + script + "' sources '" + path + "'").c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string read;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) read += buffer;
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(read,
            "ok 1 ../waves/w1.qes\nok 1 ../waves/w1.qes\n"
            "bad 2 1 waves/w2.qes\nbad 2 1 waves/w2.qes\n"
            "bad 3 1 waves/w3.qes\nbad 3 1 waves/w3.qes\n"
            "bad 4 1 waves/w4.qes\nbad 4 1 waves/w4.qes\n");
}

// The campaign opened by a relative name, as "Tide camp/tracking.vad" opens
// it from a terminal, a wave renamed in the pane and saved; then "Save
// Campaign As" under a relative name typed in the dialog. Opened by its full
// name from another folder, every volume reads its source, and Python's
// sqlite3 finds each stored path beside the campaign's folder.
TEST_F(SummaryPaneTest, ACampaignOpenedOrSavedByARelativeNameKeepsItsSources) {
  SPaneRig rig;
  nuvtest::CTempFolder folder;
  const std::string base = std::filesystem::canonical(folder.Path()).string();
  for (const char* sub : {"/camp", "/waves", "/elsewhere", "/copies"}) std::filesystem::create_directories(base + sub);
  for (const auto& wave : rig.C().Waves)
    for (const auto& volume : wave->Volumes) {
      // Each volume's own questions, as the rig's sources hold them.
      std::vector<rtest::SSrcQuestion> questions{rtest::Closed(10, "AGE", 3, 100), rtest::Closed(11, "SEX", 2, 110)};
      if (volume->VolumeID == 1) questions.push_back(rtest::Closed(12, "SOLO", 2, 120));
      if (volume->VolumeID == 4) {
        questions[0].captions[1033].second = "How old are you, last volume?";
        questions.push_back(rtest::Closed(13, "EXTRA", 2, 130));
      }
      const std::string source = rtest::WriteSource(base + "/waves/", "w" + std::to_string(volume->VolumeID) + ".qes",
                                                    *rtest::MakeSource({1033}, questions));
      for (auto* info : {&volume->MetaData, &volume->CaseData}) {
        info->SourceStorageType = 0;
        info->SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathRelative;
        info->SourceString = source;
      }
    }
  std::string error;
  ASSERT_TRUE(rig.core.SaveCampaignTo(base + "/camp/tracking.vad", error)) << error;
  const std::filesystem::path here = std::filesystem::current_path();
  struct SBack {
    std::filesystem::path to;
    ~SBack() { std::filesystem::current_path(to); }
  } back{here};
  const auto sources = [&](const std::string& vad) {
    const std::string script = nuvtest::SourceDir() + "campaign/shell/tests/scripts/vad-read.py";
    FILE* pipe = popen(("python3 '" + script + "' sources '" + vad + "'").c_str(), "r");
    std::string read;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) read += buffer;
    if (pipe) pclose(pipe);
    return read;
  };
  std::string expected;
  for (int v = 1; v <= 4; ++v)
    for (int twice = 0; twice < 2; ++twice)
      expected += "ok " + std::to_string(v) + " ../waves/w" + std::to_string(v) + ".qes\n";
  const auto readsFromElsewhere = [&](const std::string& vad) {
    SCOPED_TRACE(vad);
    std::filesystem::current_path(base + "/elsewhere");
    tide::CWaveAppCore reader;
    ASSERT_TRUE(reader.OpenCampaign(vad));
    for (const auto& wave : reader.GetCampaign()->Waves)
      for (const auto& volume : wave->Volumes)
        EXPECT_TRUE(platform::files::FileExists(volume->MetaData.SourceString)) << volume->MetaData.SourceString;
    EXPECT_EQ(reader.GetCampaign()->FindWave(2)->Name, "Summer");
    for (wxWindow* top : wxTopLevelWindows)
      EXPECT_FALSE(top->IsShown() && top->GetLabel() == "Source File Problems") << "no source problem";
    EXPECT_EQ(sources(vad), expected);
  };

  std::filesystem::current_path(base);
  // The sources found and read: the rig's own findings are shown, and closed.
  bool validated = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        user.Ready();
        // Validate, as the dialog asks, then Close.
        validated = user.Click(tide::CValidateCampaignDlg::IDC_VALIDATE) &&
                    nuvtest::PumpUntil([&] { return user.Dialog().GetDlgItem(IDOK)->IsEnabled(); }, 20000) &&
                    user.Click(IDOK) && user.WaitClosed();
      },
      149);
  ASSERT_TRUE(rig.core.OpenCampaign("camp/tracking.vad"));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return validated; }));
  nuvtest::PumpRounds(10);
  EXPECT_EQ(rig.core.GetCampaignPath(), base + "/camp/tracking.vad");
  rig.SelectWave(2);
  rig.TypeInto("Name", "Summer");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return rig.C().FindWave(2)->Name == "Summer"; }));
  ASSERT_TRUE(rig.core.SaveCampaign(error)) << error;
  readsFromElsewhere(base + "/camp/tracking.vad");

  std::filesystem::current_path(base + "/camp");
  nuvtest::Prompter().AnswerFile({"../copies/copy.vad"});
  ASSERT_TRUE(rig.core.SaveCampaignAs(error)) << error;
  EXPECT_EQ(rig.core.GetCampaignPath(), base + "/copies/copy.vad");
  readsFromElsewhere(base + "/copies/copy.vad");
}
