// The verification dialog through NuvraTools' menu under Xvfb, on a copy of
// the bundled sample with planted faults (ages out of range, a favourite
// brand not drunk): a script opened from its file runs over every interview
// and lists the batch run's rows; stopping on a failed assert, a step,
// restart, reset and navigation follow the interview list; the export's two
// tab files read back with Python's csv; in the editor page a picked question
// is described and a compile error marked, and a hostile script saved and opened
// again comes back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "authoring/fastentry/MasqueGotoDlg.h"
#include "authoring/scripts/ScriptView.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PageScript.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "tools/app/ToolsFrame.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/Verification.h"
#include "tools/edits/VerificationEditor.h"
#include "tools/edits/VerificationScriptDlg.h"
#include "tools/edits/VerificationSession.h"
#include "tools/lists/ListCtrlEx.h"
#include "tools/shell/IniFile.h"

extern const char* const kCommands_nuvratools_fr;

using namespace nuvratools;

// Named, for the unity build beside the generation window test.
namespace verification_window {

using Dlg = CVerificationScriptDlg;

const char kScript[] =
    "' The answers a survey can hold\r\n"
    "Assert $$AGE$$ >= 15 And $$AGE$$ <= 99, \"age\"\r\n"
    "Assert ??PREFEREE?? IsIncludedIn ??BUES??, \"brand not drunk\"\r\n";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int SlotOf(const CMasqueSaisie& e, int question) {
  for (int s = 0; s < e.GetNbreReponse(); ++s)
    if (e.GetReponse(s).GetQuestionIndex() == question) return s;
  return -1;
}

// Ages of 150 and favourite brands not drunk, stored unchecked as a faulty
// import would; true when both kinds were planted.
bool PlantFaults(const std::string& survey) {
  CQuestionnaire q;
  if (!q.Read(survey)) return false;
  q.PreparerSaisie();
  const int age = q.FindQuestionByShortcut("AGE"), drunk = q.FindQuestionByShortcut("BUES"),
            favourite = q.FindQuestionByShortcut("PREFEREE");
  if (age < 0 || drunk < 0 || favourite < 0) return false;
  CDBStructure store(survey);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store.Open(false) || !store.GetInterviewIds(ids, seeds, agents, completed)) return false;
  int ages = 0, brands = 0;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    CMasqueSaisie e(&q);
    if (!store.ReadMasque(e, ids[k], false)) return false;
    const int ageAt = SlotOf(e, age), favouriteAt = SlotOf(e, favourite);
    const CReponse& drunkSlot = e.GetReponse(SlotOf(e, drunk));
    CMasqueSaisie::ErrorPtr refused;
    bool changed = false;
    if (k % 7 == 3 && !e.GetReponse(ageAt).m_text.empty()) {
      changed = e.StockerReponseNumerique(ageAt, "150", false, refused);
      ages += changed;
    }
    if (k % 5 == 1 && !e.GetReponse(favouriteAt).m_codes.empty()) {
      const CQuestion& offered = q.GetQuestion(drunk);
      for (int m = 0; m < offered.GetNbreModalite(); ++m) {
        const std::int32_t code = offered.GetModalite(m).GetCode();
        if (std::find(drunkSlot.m_codes.begin(), drunkSlot.m_codes.end(), code) ==
                drunkSlot.m_codes.end() &&
            e.StockerReponseModalite(favouriteAt, false, {code}, refused)) {
          changed = true;
          ++brands;
          break;
        }
      }
    }
    if (changed && !store.WriteMasque(q, e, ids[k], seeds[k], agents[k], completed[k] != 0, false))
      return false;
  }
  return ages > 0 && brands > 0;
}

// The rows of a list as the user reads them.
std::vector<std::vector<std::string>> Rows(CListCtrlEx& list, int columns) {
  std::vector<std::vector<std::string>> rows;
  for (long i = 0; i < list.GetItemCount(); ++i) {
    rows.emplace_back();
    for (int c = 0; c < columns; ++c) rows.back().push_back(list.GetItemText(i, c).utf8_string());
  }
  return rows;
}

// A real double click on a row of a list, the click before let age.
void DoubleClickRow(wxListCtrl& list, long row) {
  nuvtest::PumpUntil([] { return false; }, 500);
  wxRect box;
  ASSERT_TRUE(list.GetItemRect(row, box));
  wxUIActionSimulator hand;
  hand.MouseMove(list.ClientToScreen(box.GetPosition() + wxPoint(10, box.height / 2)));
  nuvtest::PumpRounds(5);
  hand.MouseDblClick();
  nuvtest::PumpRounds(10);
}

class VerificationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    if (nuvtest::BundledSamplePath().empty()) GTEST_SKIP() << "the checkout is not known";
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench)
                    .Parse(kCommands_nuvratools_fr, &error))
        << error;
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(m_survey));
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 60, work)) << work.error;
    ASSERT_TRUE(PlantFaults(m_survey));
    std::ofstream(m_script, std::ios::binary) << kScript;
    // The batch run over every interview: the oracle of the dialog's rows.
    ASSERT_TRUE(m_questionnaire.Read(m_survey));
    m_questionnaire.PreparerSaisie();
    CDBStructure store(m_survey);
    ASSERT_TRUE(store.Open(true) && store.GetInterviewIds(m_ids));
    CToolsData source(&m_questionnaire, m_survey, 0);
    ASSERT_GE(RunVerificationScript(source, m_script, m_ids, m_dir.File("report.txt"), m_batch), 1);
  }
  void TearDown() override {
    if (m_app) {
      m_app->ExitInstance();
      wxYield();
    }
  }
  // Opens the survey, then 32893 from the menu; `hands` work the dialog.
  void FromMenu(const std::function<void(nuvtest::CDialogUser&)>& hands) {
    m_app = std::make_unique<CNuvraToolsApp>();
    ASSERT_TRUE(m_app->InitInstance({m_survey}));
    wxYield();
    CMainFrame& frame = *m_app->GetMainFrame();
    ASSERT_NE(frame.GetMenuBar()->FindItem(platform::ui::WxId(CMainFrame::kVerificationScripts)),
              nullptr);
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          hands(user);
          EXPECT_TRUE(user.WaitClosed());
        },
        Dlg::IDD);
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(CMainFrame::kVerificationScripts)));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    nuvtest::Prompter().Reset();
  }
  static Dlg& Of(nuvtest::CDialogUser& u) { return dynamic_cast<Dlg&>(u.Dialog()); }
  static CListCtrlEx& List(nuvtest::CDialogUser& u, int id) {
    return *u.Dialog().Item<CListCtrlEx>(id);
  }
  static std::string Position(nuvtest::CDialogUser& u) {
    return u.Dialog().GetDlgItemText(Dlg::IDC_POSITION);
  }
  // The script file picked in the open dialog.
  void OpenScript(nuvtest::CDialogUser& u, const std::string& path) {
    nuvtest::Prompter().AnswerFile({path});
    EXPECT_TRUE(u.Click(Dlg::IDC_OPEN));
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return Of(u).PageReady(); }, 15000));
  }
  // JavaScript run in the editor's page, its result as text.
  static std::string InPage(nuvtest::CDialogUser& u, const std::string& script) {
    auto* page = u.Dialog().Item<wxWebView>(Dlg::IDC_EDITOR);
    std::string result;
    if (!page || !platform::ui::RunPageScript(*page, script, &result)) return "<failed>";
    return result;
  }
  // The user's text typed into the page's text area.
  static void TypeInPage(nuvtest::CDialogUser& u, const std::string& text) {
    InPage(u, "var c = document.getElementById('Code'); c.value = '" + JsString(text) +
                  "'; c.dispatchEvent(new Event('input')); 1");
    // The page tells the dialog once typing has paused.
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return Of(u).Modified(); }, 5000));
  }
  // The batch's rows in the dialog's columns: position, id, line, message.
  std::vector<std::vector<std::string>> BatchRows() const {
    std::vector<std::pair<std::size_t, std::vector<std::string>>> rows;
    for (const auto& [start, record] : m_batch.asserts) {
      for (const std::int32_t id : record.failingInterviews) {
        const std::size_t at =
            static_cast<std::size_t>(std::find(m_ids.begin(), m_ids.end(), id) - m_ids.begin());
        rows.push_back({at * 1000 + static_cast<std::size_t>(record.line),
                        {std::to_string(at + 1), std::to_string(id), std::to_string(record.line),
                         record.message}});
      }
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::vector<std::string>> out;
    for (auto& r : rows) out.push_back(r.second);
    return out;
  }

  nuvtest::CTempFolder m_dir;
  std::string m_survey = m_dir.File("cafe.qes");
  std::string m_script = m_dir.File("checks.txt");
  CQuestionnaire m_questionnaire;
  std::vector<std::int32_t> m_ids;
  SVerificationRun m_batch;
  std::unique_ptr<CNuvraToolsApp> m_app;
};

TEST_F(VerificationWindowTest, ARunListsTheBatchRowsAndTheExportReadsBack) {
  FromMenu([&](nuvtest::CDialogUser& u) {
    OpenScript(u, m_script);
    const std::string script =
        "' The answers a survey can hold\n"
        "Assert $$AGE$$ >= 15 And $$AGE$$ <= 99, \"age\"\n"
        "Assert ??PREFEREE?? IsIncludedIn ??BUES??, \"brand not drunk\"\n";
    // The page fills its text area after it says it is ready.
    nuvtest::PumpUntil([&] { return InPage(u, "document.getElementById('Code').value") == script; }, 15000);
    EXPECT_EQ(InPage(u, "document.getElementById('Code').value"), script);
    // Every interview, completes or not, as the batch ran them.
    EXPECT_TRUE(u.Click(Dlg::IDC_COMPLETES));
    nuvtest::Prompter().AnswerMessage(IDOK);
    EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(Rows(List(u, Dlg::IDC_FAILURES), 4), BatchRows());
    // The summary: one row per assert with the batch's counts.
    std::vector<std::vector<std::string>> summary;
    for (const auto& [start, record] : m_batch.asserts)
      summary.push_back({std::to_string(record.line), std::to_string(record.runCount),
                         std::to_string(record.failedCount), record.message});
    EXPECT_EQ(Rows(List(u, Dlg::IDC_SUMMARY), 4), summary);
    nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-verification-dialog");
    // Header clicks: the line twice (descending), then the message column,
    // whose rows all compare equal.
    CListCtrlEx& summaryList = List(u, Dlg::IDC_SUMMARY);
    // Each header clicked with the pointer: the header lies above the first
    // row, its columns side by side.
    const auto clickHeader = [&](int column) {
      int x = 0;
      for (int c = 0; c < column; ++c) x += summaryList.GetColumnWidth(c);
      wxRect first;
      ASSERT_TRUE(summaryList.GetItemRect(0, first));
      const int headerHeight = first.y;
      ASSERT_GT(headerHeight, 4);
      nuvtest::PumpUntil([] { return false; }, 500);  // not a double click with the one before
      wxUIActionSimulator hand;
      hand.MouseMove(summaryList.ClientToScreen(wxPoint(x + summaryList.GetColumnWidth(column) / 2, headerHeight / 2)));
      nuvtest::PumpRounds(5);
      hand.MouseClick();
      nuvtest::PumpRounds(10);
    };
    const auto reversed = std::vector<std::vector<std::string>>(summary.rbegin(), summary.rend());
    const std::pair<int, std::vector<std::vector<std::string>>> sorts[] = {
        {0, summary}, {0, reversed}, {3, reversed}};
    for (const auto& [column, rows] : sorts) {
      clickHeader(column);
      EXPECT_EQ(Rows(summaryList, 4), rows) << column;
    }
    clickHeader(0);

    // A double click on the summary's second assert selects its failures.
    CListCtrlEx& failures = List(u, Dlg::IDC_FAILURES);
    DoubleClickRow(List(u, Dlg::IDC_SUMMARY), 1);
    long selected = 0;
    for (long i = 0; i < failures.GetItemCount(); ++i) {
      const bool on = failures.GetItemState(i, wxLIST_STATE_SELECTED) != 0;
      EXPECT_EQ(on, failures.GetItemText(i, 2) == "3") << i;
      selected += on;
    }
    EXPECT_EQ(selected, summary[1][2] == "0" ? 0 : std::stol(summary[1][2]));

    // The export: the rows, and the summary beside them.
    const std::string exported = m_dir.File("asserts.txt");
    nuvtest::Prompter().AnswerFile({exported});
    EXPECT_TRUE(u.Click(Dlg::IDC_EXPORT));
    const std::string check = m_dir.File("read.py");
    std::ofstream(check)
        << "import csv, sys\n"
           "for name in sys.argv[1:3]:\n"
           "    with open(name, newline='', encoding='cp1252') as f:\n"
           "        rows = list(csv.reader(f, delimiter='\\t'))\n"
           "    print(len(rows), '|'.join(r[0] + ',' + r[2] + ',' + r[3] for r in rows))\n";
    const std::string out = m_dir.File("read.txt");
    ASSERT_EQ(std::system(("python3 '" + check + "' '" + exported + "' '" +
                           m_dir.File("asserts-Summary.txt") + "' > '" + out + "'")
                              .c_str()),
              0);
    std::string expected = std::to_string(BatchRows().size()) + " ";
    std::string cells;
    for (const auto& r : BatchRows())
      cells += (cells.empty() ? "" : "|") + r[0] + "," + r[2] + "," + r[3];
    expected += cells + "\n" + std::to_string(summary.size()) + " ";
    cells.clear();
    for (const auto& r : summary)
      cells += (cells.empty() ? "" : "|") + r[0] + "," + r[2] + "," + r[3];
    expected += cells + "\n";
    EXPECT_EQ(Read(out), expected);
    EXPECT_TRUE(u.Click(IDOK));
  });
}

TEST_F(VerificationWindowTest, StopStepRestartResetAndNavigationFollowTheList) {
  FromMenu([&](nuvtest::CDialogUser& u) {
    OpenScript(u, m_script);
    EXPECT_TRUE(u.Click(Dlg::IDC_COMPLETES));
    const auto batch = BatchRows();
    ASSERT_GE(batch.size(), 2u);
    const CVerificationSession& s = Of(u).Session();
    // Stopping on a failed assert: one row at a time, the batch's first two.
    EXPECT_TRUE(u.Click(Dlg::IDC_STOP_ON_FAILURE));
    EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
    ASSERT_EQ(Rows(List(u, Dlg::IDC_FAILURES), 4),
              std::vector<std::vector<std::string>>(batch.begin(), batch.begin() + 1));
    EXPECT_EQ(Position(u), batch[0][0] + " / " + std::to_string(m_ids.size()));
    EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
    EXPECT_EQ(Rows(List(u, Dlg::IDC_FAILURES), 4),
              std::vector<std::vector<std::string>>(batch.begin(), batch.begin() + 2));
    // A double click on a failure row runs its interview again to its first
    // failed assert, which joins the list.
    CListCtrlEx& failures = List(u, Dlg::IDC_FAILURES);
    u.Dialog().Item<wxCheckBox>(Dlg::IDC_STOP_ON_FAILURE)->SetValue(false);
    DoubleClickRow(failures, 0);
    EXPECT_TRUE(u.Dialog().Item<wxCheckBox>(Dlg::IDC_STOP_ON_FAILURE)->GetValue());
    ASSERT_EQ(failures.GetItemCount(), 3);
    EXPECT_EQ(Rows(failures, 4)[2], batch[0]);
    EXPECT_EQ(Position(u), batch[0][0] + " / " + std::to_string(m_ids.size()));
    // Steps, a token each, walk the interview from its restart to its end
    // and never leave it.
    const int at = s.Position();
    EXPECT_TRUE(u.Click(Dlg::IDC_RESTART));
    EXPECT_EQ(s.ProgramCounter(), 0);
    int steps = 0;
    while (s.ProgramCounter() < s.TokenCount() && steps < 10000) {
      const int pc = s.ProgramCounter();
      EXPECT_TRUE(u.Click(Dlg::IDC_STEP));
      EXPECT_NE(s.ProgramCounter(), pc);
      EXPECT_EQ(s.Position(), at);
      ++steps;
    }
    EXPECT_GT(steps, 0);
    EXPECT_TRUE(u.Click(Dlg::IDC_STEP));
    EXPECT_EQ(s.Position(), at);
    EXPECT_EQ(s.ProgramCounter(), s.TokenCount());
    // Restart: the same interview from its first token.
    EXPECT_TRUE(u.Click(Dlg::IDC_RESTART));
    EXPECT_EQ(s.Position(), at);
    EXPECT_EQ(s.ProgramCounter(), 0);
    // Navigation: last, previous, first, next.
    const std::string count = " / " + std::to_string(m_ids.size());
    const std::pair<int, std::string> moves[] = {
        {Dlg::IDC_LAST, std::to_string(m_ids.size())},
        {Dlg::IDC_PREVIOUS, std::to_string(m_ids.size() - 1)},
        {Dlg::IDC_NEXT, std::to_string(m_ids.size())},
        {Dlg::IDC_NEXT, std::to_string(m_ids.size())},
        {Dlg::IDC_FIRST, "1"},
        {Dlg::IDC_PREVIOUS, "1"},
        {Dlg::IDC_NEXT, "2"}};
    for (const auto& [button, shown] : moves) {
      EXPECT_TRUE(u.Click(button));
      EXPECT_EQ(Position(u), shown + count) << button;
      EXPECT_EQ(s.ProgramCounter(), 0);
    }
    // Reset: no result left, back on the first interview.
    EXPECT_TRUE(u.Click(Dlg::IDC_RESET));
    EXPECT_EQ(List(u, Dlg::IDC_FAILURES).GetItemCount(), 0);
    EXPECT_EQ(List(u, Dlg::IDC_SUMMARY).GetItemCount(), 0);
    EXPECT_EQ(Position(u), "1" + count);
    // A whole run, then another: a finished run starts over with a reset.
    EXPECT_TRUE(u.Click(Dlg::IDC_STOP_ON_FAILURE));
    for (int run = 0; run < 2; ++run) {
      nuvtest::Prompter().AnswerMessage(IDOK);
      EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      EXPECT_EQ(Rows(failures, 4), batch) << run;
    }
    // The data of an interview with a planted age, reached by the arrows.
    const auto aged = std::find_if(batch.begin(), batch.end(),
                                   [](const std::vector<std::string>& r) { return r[2] == "2"; });
    ASSERT_NE(aged, batch.end());
    EXPECT_TRUE(u.Click(Dlg::IDC_FIRST));
    for (int k = 1; k < std::stoi((*aged)[0]); ++k) EXPECT_TRUE(u.Click(Dlg::IDC_NEXT));
    EXPECT_EQ(Position(u), (*aged)[0] + count);
    bool seen = false;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser data(window);
          ASSERT_TRUE(data.Ready());
          auto* list = data.Dialog().Item<wxListCtrl>(duvodi::CMasqueGotoDlg::IDC_LIST);
          ASSERT_NE(list, nullptr);
          for (long i = 0; i < list->GetItemCount(); ++i)
            for (int c = 0; c < list->GetColumnCount(); ++c)
              seen = seen || list->GetItemText(i, c) == "150";
          EXPECT_TRUE(data.Click(IDCANCEL));
          EXPECT_TRUE(data.WaitClosed());
        },
        duvodi::CMasqueGotoDlg::IDD);
    EXPECT_TRUE(u.Click(Dlg::IDC_VIEW));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(u.Click(IDOK));
  });
}

TEST_F(VerificationWindowTest, TheEditorPageDescribesQuestionsMarksErrorsAndKeepsHostileScripts) {
  const std::string hostile =
      "' </textarea><script>location='admsg_compile'</script> \"quoted\" back\\slash\n"
      "Assert $$AGE$$ >= 15, \"</textarea> it's <b>\"\n";
  const std::string wide = "' Ωmega\nAssert 1 = 1, \"ok\"\n";
  const std::pair<std::string, bool> cases[] = {{hostile, false}, {wide, true}};
  FromMenu([&](nuvtest::CDialogUser& u) {
    ASSERT_NE(u.Dialog().Item<wxWebView>(Dlg::IDC_EDITOR), nullptr) << "no browser";
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Of(u).PageReady(); }, 15000));
    const std::string scripts = InPage(u, "document.scripts.length");
    // A question picked in the page's list is described in the page.
    InPage(u,
           "var l = document.getElementById('questions'); l.value = 'BUES';"
           " l.dispatchEvent(new Event('change')); 1");
    EXPECT_TRUE(nuvtest::PumpUntil(
        [&] {
          return InPage(u, "document.getElementById('message').textContent").rfind(" BUES (", 0) ==
                 0;
        },
        5000))
        << InPage(u, "document.getElementById('message').textContent");
    // A script error is marked in the page at its line.
    TypeInPage(u, "' one\nAssert (1 = , \"broken\"\n");
    nuvtest::Prompter().AnswerMessage(IDOK);
    EXPECT_TRUE(u.Click(Dlg::IDC_COMPILE));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(InPage(u, "document.getElementById('message').textContent").rfind(" 2:", 0), 0u)
        << InPage(u, "document.getElementById('message').textContent");
    nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-verification-editor");
    int n = 0;
    for (const auto& [text, utf16] : cases) {
      TypeInPage(u, text);
      EXPECT_EQ(Of(u).EditorText(), text);
      const std::string saved = m_dir.File("saved" + std::to_string(++n) + ".txt");
      nuvtest::Prompter().AnswerFile({saved});
      EXPECT_TRUE(u.Click(Dlg::IDC_SAVE));
      const std::string bytes = Read(saved);
      // UTF-16 with its mark only for a letter above 255.
      EXPECT_EQ(bytes.rfind("\xFF\xFE", 0) == 0, utf16) << n;
      nuvtest::Prompter().AnswerMessage(IDNO);
      EXPECT_TRUE(u.Click(Dlg::IDC_NEW));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return Of(u).PageReady(); }, 15000));
      EXPECT_EQ(InPage(u, "document.getElementById('Code').value"), "");
      OpenScript(u, saved);
      // The page shows the text as typed, and the text runs nothing in it.
      EXPECT_EQ(InPage(u, "document.getElementById('Code').value"), text) << n;
      EXPECT_EQ(InPage(u, "document.scripts.length"), scripts) << n;
      nuvtest::PumpRounds(5);
      wxMilliSleep(600);
      nuvtest::PumpRounds(5);
      EXPECT_FALSE(Of(u).Modified()) << n;
      EXPECT_EQ(Of(u).ScriptPath(), saved);
    }
    // The page file is the dialog's own.
    EXPECT_FALSE(Of(u).PagePath().empty());
    EXPECT_EQ(Of(u).PagePath().find("nuv"), Of(u).PagePath().rfind('/') + 1);
    // A changed script asks before closing; Annuler keeps the dialog.
    TypeInPage(u, "' more\n");
    nuvtest::Prompter().AnswerMessage(IDCANCEL);
    EXPECT_TRUE(u.Click(IDCANCEL));
    EXPECT_TRUE(u.Dialog().GetSafeHwnd()->IsShown());
    nuvtest::Prompter().AnswerMessage(IDNO);
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
}

namespace verification_window {

// Générer: the template's check for every plain free numeric question the
// script does not use, asked first since the editor is not empty.
// Each line number of the editor's gutter stands beside its text line, at
// the top, the middle and the end of an 80- and a 600-line script: the
// number's box is compared with where the text area lays out that line
// (its content height over its line count). A failure's line, as the list
// and the batch report give it, is the one a double click selects.
TEST_F(VerificationWindowTest, EachLineNumberStandsBesideItsLine) {
  FromMenu([&](nuvtest::CDialogUser& u) {
    ASSERT_NE(u.Dialog().Item<wxWebView>(Dlg::IDC_EDITOR), nullptr) << "no browser";
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Of(u).PageReady(); }, 15000));
    for (const int count : {80, 600}) {
      std::string script;
      for (int n = 1; n <= count; ++n)
        script += "' ligne " + std::to_string(n) + (n % 7 == 0 ? std::string(300, 'x') : std::string()) + "\n";
      script.pop_back();
      TypeInPage(u, script);
      for (const int line : {0, count / 2, count - 1}) {
        const std::string measured = InPage(
            u, "var c = document.getElementById('Code'), s = getComputedStyle(c);"
               " var padTop = parseFloat(s.paddingTop), padBottom = parseFloat(s.paddingBottom);"
               " var pitch = (c.scrollHeight - padTop - padBottom) / " + std::to_string(count) + ";"
               " c.scrollTop = Math.max(0, " + std::to_string(line) + " * pitch - c.clientHeight / 2);"
               " c.dispatchEvent(new Event('scroll'));"
               " var at = c.getBoundingClientRect().top + c.clientTop + padTop + " + std::to_string(line) +
               " * pitch - c.scrollTop;"
               " var number = document.getElementById('lines').children[" + std::to_string(line) + "];"
               " number.textContent + ' ' + Math.round(Math.abs(number.getBoundingClientRect().top - at))");
        EXPECT_EQ(measured, std::to_string(line + 1) + " 0") << count << " lines, line " << line + 1;
      }
      if (count == 600) nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-verification-gutter");
    }
    // Below 60 lines of comments, a double click on a failure selects the
    // line that the gutter numbers as the list and the batch report do.
    std::string longer;
    for (int n = 1; n <= 60; ++n) longer += "' commentaire " + std::to_string(n) + "\n";
    longer += kScript;
    const std::string path = m_dir.File("longer.txt");
    std::ofstream(path, std::ios::binary) << longer;
    CToolsData source(&m_questionnaire, m_survey, 0);
    SVerificationRun batch;
    ASSERT_GE(RunVerificationScript(source, path, m_ids, m_dir.File("longer-report.txt"), batch), 1);
    std::set<std::string> reported;
    for (const auto& [start, record] : batch.asserts)
      if (!record.failingInterviews.empty()) reported.insert(std::to_string(record.line));
    OpenScript(u, path);
    EXPECT_TRUE(u.Click(Dlg::IDC_COMPLETES));
    nuvtest::Prompter().AnswerMessage(IDOK);
    EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
    CListCtrlEx& failures = List(u, Dlg::IDC_FAILURES);
    ASSERT_GT(failures.GetItemCount(), 0);
    const std::string listed = Rows(failures, 4)[0][2];
    EXPECT_EQ(reported.count(listed), 1u) << listed;
    DoubleClickRow(failures, 0);
    EXPECT_TRUE(nuvtest::PumpUntil(
        [&] { return InPage(u, "document.getElementById('Code').selectionStart") != "0"; }, 5000));
    const std::string numbered = InPage(
        u, "var c = document.getElementById('Code');"
           " var line = c.value.substring(0, c.selectionStart).split('\\n').length - 1;"
           " var number = document.getElementById('lines').children[line];"
           " var box = c.getBoundingClientRect(), s = getComputedStyle(c);"
           " var pitch = (c.scrollHeight - parseFloat(s.paddingTop) - parseFloat(s.paddingBottom)) /"
           " c.value.split('\\n').length;"
           " var at = box.top + c.clientTop + parseFloat(s.paddingTop) + line * pitch - c.scrollTop;"
           " number.textContent + ' ' + Math.round(Math.abs(number.getBoundingClientRect().top - at))");
    EXPECT_EQ(numbered, listed + " 0");
    EXPECT_TRUE(u.Click(IDOK));
  });
}

TEST_F(VerificationWindowTest, GeneratedChecksCoverTheQuestionsTheScriptDoesNotUse) {
  std::vector<std::string> numeric;
  for (int i = 0; i < m_questionnaire.GetNbreQuestion(); ++i) {
    const CQuestion& question = m_questionnaire.GetQuestion(i);
    CListe loops;
    if (question.EstQuestion() && question.EstNumeriqueLibre() &&
        !m_questionnaire.IsQuestionInLoop(i, loops))
      numeric.push_back(question.GetShortcut());
  }
  ASSERT_GE(numeric.size(), 2u);
  const std::string used = numeric.front();
  FromMenu([&](nuvtest::CDialogUser& u) {
    // The program's settings, as its main names them (the test's own profile folder).
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("NuvraTools");
    CIniFile().SetScriptGeneration("Numeric", "Assert $$%s$$ >= 0, \"%s\"");
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Of(u).PageReady(); }, 15000));
    const std::string typed = "Assert $$" + used + "$$ > 0, \"mine\"\n";
    TypeInPage(u, typed);
    nuvtest::Prompter().AnswerMessage(IDYES, "regenerer");
    nuvtest::Prompter().AnswerMessage(IDOK, "ajoutée");
    EXPECT_TRUE(u.Click(Dlg::IDC_GENERATE));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Of(u).PageReady(); }, 15000));
    const std::string text = InPage(u, "document.getElementById('Code').value");
    EXPECT_EQ(text.rfind(typed, 0), 0u) << text;
    EXPECT_EQ(text.find("$$" + used + "$$ >= 0"), std::string::npos) << text;
    for (std::size_t k = 1; k < numeric.size(); ++k)
      EXPECT_NE(text.find("Assert $$" + numeric[k] + "$$ >= 0, \"" + numeric[k] + "\"\n"),
                std::string::npos)
          << numeric[k] << "\n"
          << text;
    // No answer: nothing is added.
    nuvtest::Prompter().AnswerMessage(IDNO);
    EXPECT_TRUE(u.Click(Dlg::IDC_GENERATE));
    EXPECT_EQ(InPage(u, "document.getElementById('Code').value"), text);
    EXPECT_TRUE(u.Click(IDOK));
    CIniFile().SetScriptGeneration("Numeric", "");
  });
}

// Blanks, in every few interviews, the answer of one question of each kind
// where it was given (the first occurrence of a loop's question): the faults
// the generated checks must find.
bool BlankAnswers(const std::string& survey, const std::vector<std::string>& shortcuts) {
  CQuestionnaire q;
  if (!q.Read(survey)) return false;
  q.PreparerSaisie();
  CDBStructure store(survey);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store.Open(false) || !store.GetInterviewIds(ids, seeds, agents, completed)) return false;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    CMasqueSaisie e(&q);
    if (!store.ReadMasque(e, ids[k], false)) return false;
    bool changed = false;
    for (std::size_t c = 0; c < shortcuts.size(); ++c) {
      if ((k + c) % 6 != 0) continue;
      const int index = q.FindQuestionByShortcut(shortcuts[c]);
      const int slot = index < 0 ? -1 : SlotOf(e, index);
      if (slot < 0 || !e.GetReponse(slot).EstTypeReponseAvecInformation()) continue;
      const CQuestion& question = q.GetQuestion(index);
      CMasqueSaisie::ErrorPtr refused;
      if (question.EstFermee())
        changed |= e.StockerReponseModalite(slot, false, {}, refused);
      else if (question.EstDate())
        changed |= e.StockerReponseDate(slot, "", false, refused);
      else if (question.EstNumeriqueLibre())
        changed |= e.StockerReponseNumerique(slot, "", false, refused);
      else
        changed |= e.StockerReponseOuverte(slot, "", false, refused);
    }
    if (changed && !store.WriteMasque(q, e, ids[k], seeds[k], agents[k], completed[k] != 0, false)) return false;
  }
  return true;
}

// Générer with every template emptied says so and names Options; with the
// shipped templates it adds one check per question, and a run fails, for
// one question of each kind (loops too), exactly the interviews that Python's
// sqlite3 finds asked by their routing and without a valid answer, and no
// other interview; the saved script run by the batch gives the same; a
// second Générer adds nothing and says so.
TEST_F(VerificationWindowTest, GenererWithTheShippedTemplatesAndWithNone) {
  static constexpr const char* kKinds[] = {"Single", "Multiple", "Open", "Numeric", "Date",
                                           "LoopSingle", "LoopMultiple", "LoopOpen", "LoopNumeric", "LoopDate"};
  // One question per kind the sample has (its loops hold no multiple-response question).
  const std::vector<std::string> questions = {"SEXE", "TYPES", "POURQUOI", "AGE", "ACHAT",
                                              "AVECQUI", "TASMOM", "AIME", "DEPUIS"};
  ASSERT_TRUE(BlankAnswers(m_survey, questions));
  std::map<std::string, std::set<std::int32_t>> expected;
  std::set<std::int32_t> faulty;
  ASSERT_FALSE(nuvtest::SourceDir().empty());
  {
    const std::string listed = m_dir.File("unanswered.txt");
    std::string command = "python3 '" + nuvtest::SourceDir() + "tools/edits/tests/unanswered.py' '" + m_survey + "'";
    for (const std::string& shortcut : questions) command += " " + shortcut;
    ASSERT_EQ(std::system((command + " > '" + listed + "'").c_str()), 0);
    std::ifstream in(listed);
    std::string shortcut;
    for (std::int32_t id = 0; in >> shortcut >> id;) {
      expected[shortcut].insert(id);
      faulty.insert(id);
    }
  }
  for (const std::string& shortcut : questions) EXPECT_FALSE(expected[shortcut].empty()) << shortcut;
  int templated = 0;
  for (int i = 0; i < m_questionnaire.GetNbreQuestion(); ++i) {
    const CQuestion& q = m_questionnaire.GetQuestion(i);
    templated += q.EstQuestion() && (q.EstFermee() || q.EstNumeriqueLibre() || q.EstOuverte() || q.EstDate());
  }
  FromMenu([&](nuvtest::CDialogUser& u) {
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("NuvraTools");
    const CIniFile ini;
    for (const char* kind : kKinds) ini.SetScriptGeneration(kind, "");
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Of(u).PageReady(); }, 15000));
    nuvtest::Prompter().AnswerMessage(IDOK, "Options > \"Options...\"");
    EXPECT_TRUE(u.Click(Dlg::IDC_GENERATE));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(InPage(u, "document.getElementById('Code').value"), "");
    for (const char* kind : kKinds) ini.SetScriptGeneration(kind, CIniFile::DefaultScriptGeneration(kind));
    nuvtest::Prompter().AnswerMessage(IDOK, std::to_string(templated) + " vérification(s) ajoutée(s)");
    EXPECT_TRUE(u.Click(Dlg::IDC_GENERATE));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Of(u).PageReady(); }, 15000));
    const std::string text = InPage(u, "document.getElementById('Code').value");
    nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-verification-generated");
    // The lines of each question's checks (a loop's question has one an occurrence).
    std::map<int, std::string> lineOf;
    {
      std::istringstream lines(text);
      std::string line;
      for (int n = 1; std::getline(lines, line); ++n)
        for (const std::string& shortcut : questions)
          if (line.find(", \"" + shortcut + " ") != std::string::npos) lineOf[n] = shortcut;
    }
    // The whole run in the window, then the saved script in the batch.
    EXPECT_TRUE(u.Click(Dlg::IDC_COMPLETES));
    nuvtest::Prompter().AnswerMessage(IDOK);
    EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    const std::string saved = m_dir.File("generated.txt"), report = m_dir.File("generated-report.txt");
    std::ofstream(saved, std::ios::binary) << ScriptFileBytes(text);
    CToolsData source(&m_questionnaire, m_survey, 0);
    SVerificationRun run;
    EXPECT_EQ(RunVerificationScript(source, saved, m_ids, report, run), static_cast<int>(faulty.size()))
        << run.error;
    std::map<std::string, std::set<std::int32_t>> failed;
    std::set<std::int32_t> anyFailed;
    for (const auto& [start, record] : run.asserts) {
      anyFailed.insert(record.failingInterviews.begin(), record.failingInterviews.end());
      if (const auto at = lineOf.find(record.line); at != lineOf.end())
        failed[at->second].insert(record.failingInterviews.begin(), record.failingInterviews.end());
    }
    for (const std::string& shortcut : questions) EXPECT_EQ(failed[shortcut], expected[shortcut]) << shortcut;
    EXPECT_EQ(anyFailed, faulty);
    EXPECT_EQ(Of(u).Session().FailingInterviews(), static_cast<long>(faulty.size()));
    // Again: every question has its check; nothing is added and that is said.
    nuvtest::Prompter().AnswerMessage(IDYES, "regenerer");
    nuvtest::Prompter().AnswerMessage(IDOK, "Aucune vérification n'a été ajoutée");
    EXPECT_TRUE(u.Click(Dlg::IDC_GENERATE));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(InPage(u, "document.getElementById('Code').value"), text);
    EXPECT_TRUE(u.Click(IDOK));
  });
}

}  // namespace verification_window

TEST_F(VerificationWindowTest, TheListsAndTheEndMessageSpeakTheUsersLanguage) {
  struct Case {
    int language;
    std::vector<std::string> failures, summary;
    std::string end;
  };
  const Case cases[] = {{platform::strings::kLangFrench,
                         {"Interview", "ID", "Ligne", "Assert"},
                         {"Ligne", "Vérifié", "Echoué", "Assert"},
                         "vérifications ont été faites sur"},
                        {platform::strings::kLangEnglish,
                         {"Interview", "ID", "Line", "Assert"},
                         {"Line", "Checked", "Failed", "Assert"},
                         "checks were run on"}};
  const int saved = platform::strings::GetLanguage();
  const auto headers = [](CListCtrlEx& list) {
    std::vector<std::string> texts;
    for (int c = 0; c < 4; ++c) {
      wxListItem item;
      item.SetMask(wxLIST_MASK_TEXT);
      list.GetColumn(c, item);
      texts.push_back(item.GetText().utf8_string());
    }
    return texts;
  };
  for (const Case& c : cases) {
    platform::strings::SetLanguage(c.language);
    FromMenu([&](nuvtest::CDialogUser& u) {
      EXPECT_EQ(headers(List(u, Dlg::IDC_FAILURES)), c.failures) << c.language;
      EXPECT_EQ(headers(List(u, Dlg::IDC_SUMMARY)), c.summary) << c.language;
      OpenScript(u, m_script);
      nuvtest::Prompter().AnswerMessage(IDOK, c.end);
      EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.language;
      EXPECT_TRUE(u.Click(IDOK));
    });
    m_app->ExitInstance();
    wxYield();
    m_app.reset();
  }
  platform::strings::SetLanguage(saved);
}

TEST_F(VerificationWindowTest, TheTokenListNamesEachTokenAndTheSpeedTestTimesIt) {
  for (const bool speed : {false, true}) {
    FromMenu([&](nuvtest::CDialogUser& u) {
      OpenScript(u, m_script);
      if (speed) EXPECT_TRUE(u.Click(Dlg::IDC_SPEED));
      EXPECT_TRUE(u.Click(Dlg::IDC_COMPLETES));
      nuvtest::Prompter().AnswerMessage(IDOK);
      EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
      CListCtrlEx& tokens = List(u, Dlg::IDC_TOKENS);
      const auto rows = Rows(tokens, 5);
      ASSERT_FALSE(rows.empty());
      // One row per token and an empty last one.
      EXPECT_EQ(rows.back(), std::vector<std::string>(5));
      std::vector<std::string> asserts, ages;
      double share = 0;
      long long nanos = 0;
      for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const auto& r = rows[i];
        if (r[0] == "Assert") asserts.push_back(r[1]);
        if (r[0] == "Question" && r[1] == "$$AGE$$") ages.push_back(r[1]);
        EXPECT_EQ(r[3].empty(), !speed) << i;
        if (!speed) continue;
        nanos += std::stoll(r[3]);
        share += std::stod(r[4]);
        // Both asserts ran on every interview: each took some time.
        if (r[0] == "Assert") EXPECT_GT(std::stoll(r[3]), 0) << i;
      }
      EXPECT_EQ(asserts.size(), 2u);
      EXPECT_EQ(ages.size(), 2u);
      if (speed) {
        EXPECT_GT(nanos, 0);
        EXPECT_NEAR(share, 100, 0.05 * static_cast<double>(rows.size()));
        nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-verification-speed-test");
      }
      EXPECT_TRUE(u.Click(IDOK));
    });
    m_app->ExitInstance();
    wxYield();
    m_app.reset();
  }
}

TEST_F(VerificationWindowTest, TheConsoleEvaluatesTheCaretsLineOverTheStoppedScript) {
  const std::string script = m_dir.File("console.txt");
  std::ofstream(script, std::ios::binary) << "Dim age = $$AGE$$\r\nAssert age <= 99, \"age\"\r\n";
  FromMenu([&](nuvtest::CDialogUser& u) {
    OpenScript(u, script);
    EXPECT_TRUE(u.Click(Dlg::IDC_STOP_ON_FAILURE));
    EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
    ASSERT_EQ(List(u, Dlg::IDC_FAILURES).GetItemCount(), 1);
    auto* console = u.Dialog().Item<wxTextCtrl>(Dlg::IDC_CONSOLE);
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(u.Click(Dlg::IDC_CONSOLE));
    ASSERT_EQ(u.Focus(), console);
    // The stopped interview holds a planted age of 150; a line may set it,
    // a statement that shows no value.
    struct Case {
      const char* typed;
      const char* shown;
    } cases[] = {{"age * 2", "age * 2\n300"},
                 {"age = age - 100", "\nage = age - 100\n"},
                 {"age + 1", "\nage + 1\n51"}};
    std::string expected;
    for (const Case& c : cases) {
      // Ctrl+Enter after a result starts the next line.
      if (!expected.empty()) u.Key(WXK_RETURN, wxMOD_CONTROL);
      u.Type(c.typed);
      u.Key(WXK_RETURN);
      nuvtest::PumpRounds();
      expected += c.shown;
      EXPECT_EQ(console->GetValue().utf8_string(), expected) << c.typed;
    }
    // Only the caret's line counts: the earlier lines are not compiled.
    console->SetInsertionPoint(static_cast<long>(std::string("age * 2").size()));
    u.Key(WXK_RETURN);
    nuvtest::PumpRounds();
    EXPECT_EQ(console->GetValue().utf8_string().substr(0, 11), "age * 2\n100");
    // A bad line: its message in a box, the console as it was.
    console->SetInsertionPoint(console->GetLastPosition());
    const std::string before = console->GetValue().utf8_string();
    nuvtest::Prompter().AnswerMessage(IDOK);
    u.Key(WXK_RETURN, wxMOD_CONTROL);
    u.Type("age *");
    u.Key(WXK_RETURN);
    nuvtest::PumpRounds();
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(console->GetValue().utf8_string(), before + "\nage *");
    nuvtest::Prompter().Reset();
    nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "verification-console");
    EXPECT_TRUE(u.Click(IDOK));
  });
}

TEST_F(VerificationWindowTest, ReducedDataFindsTheSameFailuresOverTheScriptsQuestionsOnly) {
  FromMenu([&](nuvtest::CDialogUser& u) {
    OpenScript(u, m_script);
    EXPECT_TRUE(u.Click(Dlg::IDC_COMPLETES));
    const CVerificationSession& s = Of(u).Session();
    const auto batch = BatchRows();
    ASSERT_GE(batch.size(), 2u);
    // Off, on, then off again: the same rows each time; on, the interviews
    // are read with the three questions the script names.
    struct Case {
      bool reduced;
      int questions;
    } cases[] = {{false, 0}, {true, 3}, {false, 0}};
    for (const Case& c : cases) {
      if (u.Dialog().Item<wxCheckBox>(Dlg::IDC_REDUCED)->GetValue() != c.reduced)
        EXPECT_TRUE(u.Click(Dlg::IDC_REDUCED));
      nuvtest::Prompter().AnswerMessage(IDOK);
      EXPECT_TRUE(u.Click(Dlg::IDC_RUN));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.reduced;
      EXPECT_EQ(Rows(List(u, Dlg::IDC_FAILURES), 4), batch) << c.reduced;
      EXPECT_EQ(s.Working()->GetNbreQuestion(),
                c.questions ? c.questions : m_questionnaire.GetNbreQuestion())
          << c.reduced;
    }
    EXPECT_TRUE(u.Click(IDOK));
  });
}

// "Sélection..." edits the selection condition in the script dialog: the
// interviews run are those it keeps, Annuler there keeps the list.
TEST_F(VerificationWindowTest, SelectionOpensTheScriptDialogAndNarrowsTheList) {
  FromMenu([&](nuvtest::CDialogUser& u) {
    OpenScript(u, m_script);
    EXPECT_TRUE(u.Click(Dlg::IDC_COMPLETES));
    const CVerificationSession& s = Of(u).Session();
    const int all = s.Count();
    ASSERT_GT(all, 1);
    ASSERT_TRUE(u.Dialog().GetDlgItem(Dlg::IDC_SELECTION)->IsEnabled());
    for (const bool ok : {false, true}) {
      nuvtest::Prompter().AnswerDialog(
          [ok](platform::ui::CModalWindow& window) {
            nuvtest::CDialogUser editor(window);
            ASSERT_TRUE(editor.Ready());
            auto* view = editor.Dialog().Item<duvodi::scripts::CScriptView>(100);
            ASSERT_NE(view, nullptr);
            view->SetScriptText("SEXE = 1");
            EXPECT_TRUE(editor.Click(ok ? IDOK : IDCANCEL));
            EXPECT_TRUE(editor.WaitClosed());
          },
          195);
      EXPECT_TRUE(u.Click(Dlg::IDC_SELECTION));
      if (!ok) EXPECT_EQ(s.Count(), all);
    }
    EXPECT_GT(s.Count(), 0);
    EXPECT_LT(s.Count(), all);
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
}

}  // namespace verification_window
