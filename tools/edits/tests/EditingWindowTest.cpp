// The editing dialogs through NuvraTools' menus under Xvfb, on a copy of the
// bundled sample with walked interviews: the number and text prompts'
// bounds, the question pickers' buttons, blanking two questions of the
// complete interviews (read back from the survey file), the SQL statement
// per interview into an SQLite table through the ODBC driver (read back by
// Python's sqlite3), the incomplete-interview analysis (read back by
// Python's csv, equal to the engine's own report) and the question
// information windows.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/odbc/tests/OdbcTestSupport.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DriveDialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "tools/app/ToolsFrame.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/BlankDataDlg.h"
#include "tools/edits/DeleteSelectionDlg.h"
#include "tools/edits/EnterDialogs.h"
#include "tools/edits/ExecuteQueryDlg.h"
#include "tools/edits/FastEditsDlg.h"
#include "tools/edits/IncompleteAnalysisDlg.h"
#include "tools/edits/InvertLoopDlg.h"
#include "tools/edits/PostCode.h"
#include "tools/edits/PostCodeDlg.h"
#include "tools/edits/QuestionPickers.h"

extern const char* const kCommands_nuvratools_fr;

using namespace nuvratools;

// Named: the unity build puts the other window tests' helpers beside these.
namespace editwin {

namespace {

using nuvtest::DriveDialog;

void SetText(nuvtest::CDialogUser& u, int id, const std::string& text) {
  auto* e = u.Dialog().Item<wxTextCtrl>(id);
  ASSERT_NE(e, nullptr) << id;
  e->SetValue(wxString::FromUTF8(text));
}

// The item of a tree whose text is `text`, anywhere under the root.
wxTreeItemId FindItem(wxTreeCtrl& tree, const std::string& text) {
  std::function<wxTreeItemId(const wxTreeItemId&)> walk = [&](const wxTreeItemId& parent) -> wxTreeItemId {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie)) {
      if (tree.GetItemText(c).utf8_string() == text) return c;
      const wxTreeItemId below = walk(c);
      if (below.IsOk()) return below;
    }
    return {};
  };
  return walk(tree.GetRootItem());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a Python script with arguments; its standard output.
std::string Python(const std::string& dir, const std::string& script, const std::vector<std::string>& args) {
  const std::string py = dir + "/check.py", out = dir + "/check.out";
  std::ofstream(py) << script;
  std::string command = "python3 '" + py + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " > '" + out + "'";
  if (std::system(command.c_str()) != 0) return "python failed";
  return ReadFile(out);
}

bool HasValue(const CReponse& r) { return !r.GetReponse().empty() || !r.GetCodes().empty(); }

class EditingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    platform::strings::ClearCommandTables();
    std::string error;
    ASSERT_TRUE(platform::strings::CommandTable(platform::strings::kLangFrench).Parse(kCommands_nuvratools_fr, &error))
        << error;
    m_survey = m_dir.File("cafe.qes");
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(m_survey)) << sample->GetLastError();
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, 60, fieldwork)) << fieldwork.error;
    ASSERT_GT(fieldwork.incompletes, 0);
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    m_q = std::make_unique<CQuestionnaire>();
    ASSERT_TRUE(m_q->Read(m_survey)) << m_q->GetLastError();
    m_q->PreparerSaisie();
    m_opened.clear();
    m_opener = platform::files::SetAssociatedProgramOpener([this](const std::string& path, std::string*) {
      m_opened.push_back(path);
      return true;
    });
  }
  void TearDown() override {
    platform::files::SetAssociatedProgramOpener(m_opener);
    m_app.ExitInstance();
    wxYield();
    nuvtest::Prompter().Reset();
  }
  CMainFrame& Start() {
    EXPECT_TRUE(m_app.InitInstance({m_survey}));
    wxYield();
    return *m_app.GetMainFrame();
  }
  void FromMenu(unsigned id) {
    CMainFrame& frame = *m_app.GetMainFrame();
    ASSERT_NE(frame.GetMenuBar()->FindItem(platform::ui::WxId(id)), nullptr) << id;
    // Chosen from the bar with the pointer; a greyed item is refused.
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(frame, platform::ui::WxId(id))) << id;
  }
  // Every interview of the survey file, in id order.
  std::vector<CMasqueSaisie> ReadInterviews(CQuestionnaire* with = nullptr) {
    CQuestionnaire* q = with ? with : m_q.get();
    CDBStructure db(m_survey);
    EXPECT_TRUE(db.Open(true)) << db.GetLastError();
    std::vector<std::int32_t> ids;
    EXPECT_TRUE(db.GetInterviewIds(ids));
    std::vector<CMasqueSaisie> all;
    for (const std::int32_t id : ids) {
      all.emplace_back(q);
      EXPECT_TRUE(db.ReadMasque(all.back(), id, false)) << id;
    }
    return all;
  }
  int Index(const char* shortcut) const { return m_q->FindQuestionByShortcut(shortcut); }

  nuvtest::CTempFolder m_dir;
  std::string m_survey;
  std::unique_ptr<CQuestionnaire> m_q;
  std::vector<std::string> m_opened;
  platform::files::AssociatedProgramOpener m_opener;
  CNuvraToolsApp m_app;
};

}  // namespace

// The bounds of the number prompt, both inclusive, -999 for none.
TEST(NumberPrompt, BoundsAreInclusiveAndMinus999IsNone) {
  struct Case {
    int value, minimum, maximum;
    bool accepted;
    const char* says;
  } cases[] = {
      {-5000, -999, -999, true, ""},  {0, 1, -999, false, "supérieure à 1"}, {1, 1, -999, true, ""},
      {11, -999, 10, false, "inférieure à  10"}, {10, -999, 10, true, ""},  {-1000, -999, 5, true, ""},
      {3, 3, 3, true, ""},            {4, 3, 3, false, "inférieure à  3"},  {2, 3, 3, false, "supérieure à 3"},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(CEnterNumberDlg::WithinBounds(c.value, c.minimum, c.maximum, message), c.accepted)
        << c.value << " in " << c.minimum << ".." << c.maximum;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

TEST(QuestionPickers, TreeParentsAndFilters) {
  std::string error;
  auto q = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(q) << error;
  const std::vector<int> parents = PickerParents(*q);
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    const int level = q->GetQuestion(i).GetLevel();
    const int p = parents[static_cast<std::size_t>(i)];
    if (level <= 1) {
      EXPECT_EQ(p, -1) << i;
    } else if (p >= 0) {
      EXPECT_EQ(q->GetQuestion(p).GetLevel(), level - 1) << i;
      EXPECT_LT(p, i);
    }
  }
  // A question two levels deeper than the one before it goes to the root.
  CQuestionnaire made;
  for (int level : {1, 2, 1, 3, 2, 3}) {
    auto question = std::make_unique<CQuestion>();
    question->m_level = static_cast<std::int16_t>(level);
    made.AddQuestion(std::move(question));
  }
  EXPECT_EQ(PickerParents(made), (std::vector<int>{-1, 0, -1, -1, 2, 4}));
  const CQuestion& open = q->GetQuestion(q->FindQuestionByShortcut("POURQUOI"));
  const CQuestion& single = q->GetQuestion(q->FindQuestionByShortcut("SUCRE"));
  const CQuestion& number = q->GetQuestion(q->FindQuestionByShortcut("AGE"));
  const CQuestion& multiple = q->GetQuestion(q->FindQuestionByShortcut("LIEUX"));
  struct Case {
    int kind;
    bool open, single, number, multiple;
  } cases[] = {{0, false, true, false, true},  {1, true, true, true, true},   {2, false, false, true, false},
               {3, false, true, false, false}, {4, false, true, true, false}, {7, true, false, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(PassesQuestionFilter(open, c.kind), c.open) << c.kind;
    EXPECT_EQ(PassesQuestionFilter(single, c.kind), c.single) << c.kind;
    EXPECT_EQ(PassesQuestionFilter(number, c.kind), c.number) << c.kind;
    EXPECT_EQ(PassesQuestionFilter(multiple, c.kind), c.multiple) << c.kind;
  }
  EXPECT_EQ(CQuestionInfoDlg::TypeText(open), "Ouverte");
  EXPECT_EQ(CQuestionInfoDlg::TypeText(single), "Simple");
  EXPECT_EQ(CQuestionInfoDlg::TypeText(number), "Numérique");
  EXPECT_EQ(CQuestionInfoDlg::TypeText(multiple), "Multiple");
}

// The prompts as a user meets them: the refusals keep the dialog open.
TEST_F(EditingWindowTest, ThePromptsRefuseOutOfBoundsNumbersAndLongTexts) {
  Start();
  DriveDialog(CEnterNumberDlg::IDD, [&](nuvtest::CDialogUser& u) {
    EXPECT_EQ(u.Dialog().GetWindowText(), "Sur les N premiers interviews");
    nuvtest::Prompter().AnswerMessage(IDOK, "supérieure à 1");
    SetText(u, CEnterNumberDlg::IDC_VALUE, "0");
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_TRUE(u.Dialog().IsOpen());
    nuvtest::Prompter().AnswerMessage(IDOK, "entier");
    SetText(u, CEnterNumberDlg::IDC_VALUE, "douze");
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_TRUE(u.Dialog().IsOpen());
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  FromMenu(CMainFrame::kRunEditsFirst);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  CEnterTextDlg text("Raccourci de question:", "Raccourci de question", m_app.GetMainFrame());
  text.m_limit = 5;
  text.m_text = "abc";
  DriveDialog(CEnterTextDlg::IDD, [&](nuvtest::CDialogUser& u) {
    EXPECT_EQ(u.Dialog().GetWindowText(), "Raccourci de question:");
    EXPECT_EQ(u.Dialog().GetDlgItemText(CEnterTextDlg::IDC_VALUE), "abc");
    // At most five characters can be typed.
    SetText(u, CEnterTextDlg::IDC_VALUE, "");
    EXPECT_TRUE(u.Click(CEnterTextDlg::IDC_VALUE));
    u.Type("abcdefg");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return u.Dialog().GetDlgItemText(CEnterTextDlg::IDC_VALUE).size() >= 5; }));
    nuvtest::PumpRounds(10);
    EXPECT_EQ(u.Dialog().GetDlgItemText(CEnterTextDlg::IDC_VALUE), "abcde");
    EXPECT_TRUE(u.Click(IDOK));
  });
  EXPECT_EQ(text.DoModal(), IDOK);
  EXPECT_EQ(text.m_text, "abcde");
}

// Edition > "Effacer les données d'une sélection de questions…": two
// questions picked with the picker's buttons, complete interviews only;
// exactly those answers are emptied, every other answer stays.
TEST_F(EditingWindowTest, BlankingTwoQuestionsOfTheCompleteInterviewsEmptiesExactlyThoseAnswers) {
  const std::vector<CMasqueSaisie> before = ReadInterviews();
  const std::set<int> chosen = {Index("SUCRE"), Index("POURQUOI")};
  int expected = 0;
  for (const CMasqueSaisie& m : before) {
    bool any = false;
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      const CReponse& r = m.GetReponse(k);
      any = any || (m.IsCompleted() && !r.IsIteration() && chosen.count(r.GetQuestionIndex()) &&
                    r.EstTypeReponseModifiable() && HasValue(r));
    }
    expected += any ? 1 : 0;
  }
  ASSERT_GT(expected, 10);
  std::size_t completes = 0;
  for (const CMasqueSaisie& m : before) completes += m.IsCompleted() ? 1 : 0;

  Start();
  DriveDialog(CBlankDataDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& dlg = static_cast<CBlankDataDlg&>(u.Dialog());
    // OK before any question: refused, the dialog stays.
    nuvtest::Prompter().AnswerMessage(IDOK, "au moins une question");
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_TRUE(dlg.IsOpen());
    DriveDialog(CSelQuestionsDlg::IDD, [&](nuvtest::CDialogUser& p) {
      auto& picker = static_cast<CSelQuestionsDlg&>(p.Dialog());
      platform::ui::CMultiTree& tree = *picker.QuestionTree();
      for (const char* name : {"SUCRE", "POURQUOI", "SUCRE"}) {
        const wxTreeItemId item = FindItem(tree, name);
        ASSERT_TRUE(item.IsOk()) << name;
        tree.SelectItemAlone(item);
        EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_ADD));
      }
      // Taking a question twice does nothing; the list keeps the order of adding.
      EXPECT_EQ(picker.ChosenShown(), (std::vector<int>{Index("SUCRE"), Index("POURQUOI")}));
      nuvtest::KeepPicture(*picker.GetSafeHwnd(), "nuvratools-select-questions");
      EXPECT_TRUE(p.Click(IDOK));
    });
    EXPECT_TRUE(u.Click(CBlankDataDlg::IDC_CHOOSE));
    EXPECT_EQ(dlg.Tree()->GetCount(), 2u);
    EXPECT_TRUE(u.Click(CInterviewSelectionGroup::kCompleted));
    nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvratools-blank-data");
    nuvtest::Prompter().AnswerMessage(IDOK, std::to_string(completes) + " interviews auront");
    nuvtest::Prompter().AnswerMessage(IDOK, std::to_string(expected) + " enregistrements ont été affectés");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kBlankQuestions);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  const std::vector<CMasqueSaisie> after = ReadInterviews();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    ASSERT_EQ(after[i].GetNbreReponse(), before[i].GetNbreReponse());
    for (int k = 0; k < before[i].GetNbreReponse(); ++k) {
      const CReponse& was = before[i].GetReponse(k);
      const CReponse& is = after[i].GetReponse(k);
      if (before[i].IsCompleted() && !was.IsIteration() && chosen.count(was.GetQuestionIndex()) &&
          was.EstTypeReponseModifiable()) {
        EXPECT_FALSE(HasValue(is)) << "interview " << i << " slot " << k;
      } else {
        EXPECT_EQ(is.GetReponse(), was.GetReponse()) << "interview " << i << " slot " << k;
        EXPECT_EQ(is.GetCodes(), was.GetCodes()) << "interview " << i << " slot " << k;
      }
    }
  }
}

// Fichier > Exporter > "Table SQL...": one row per complete interview in an
// SQLite table through the ODBC driver, read back by Python's sqlite3.
TEST_F(EditingWindowTest, TheSqlStatementFillsATableWithEachCompleteInterview) {
  ODBC_READY_OR_SKIP();
  const std::string outside = odbctest::NewFile("export.db");
  ASSERT_EQ(Python(m_dir.Path(),
                   "import sqlite3,sys\n"
                   "c=sqlite3.connect(sys.argv[1])\n"
                   "c.execute('CREATE TABLE t (pos INTEGER PRIMARY KEY AUTOINCREMENT, why TEXT, age REAL)')\n"
                   "c.commit()\nprint('ok')\n",
                   {outside}),
            "ok\n");
  // Two complete interviews answer with quotes and a statement of their own.
  {
    CDBStructure db(m_survey);
    ASSERT_TRUE(db.Open(false));
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> done;
    ASSERT_TRUE(db.GetInterviewIds(ids, seeds, agents, done));
    const char* hostile[] = {"O'Brien", "'); DELETE FROM t; --"};
    int planted = 0;
    for (std::size_t i = 0; i < ids.size() && planted < 2; ++i) {
      if (!done[i]) continue;
      CMasqueSaisie m(m_q.get());
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
      const int slot = m.TrouverCodeQuestion(m_q->GetQuestion(Index("POURQUOI")).GetCodeQuestion(), 2, 0);
      if (slot < 0 || !m.GetReponse(slot).EstTypeReponseLisible()) continue;
      m.GetAdrReponse(slot)->SetReponse(hostile[planted++]);
      std::int32_t id = ids[i];
      ASSERT_TRUE(db.WriteMasque(*m_q, m, id, seeds[i], agents[i], true, true)) << db.GetLastError();
    }
    ASSERT_EQ(planted, 2);
  }
  std::string expected;
  for (const CMasqueSaisie& m : ReadInterviews()) {
    if (!m.IsCompleted()) continue;
    const CReponse& why = m.GetReponse(m.TrouverCodeQuestion(m_q->GetQuestion(Index("POURQUOI")).GetCodeQuestion(), 2, 0));
    expected += (why.EstTypeReponseLisible() ? why.GetReponse() : std::string()) + "\n";
  }
  Start();
  DriveDialog(CExecuteQueryDlg::IDD, [&](nuvtest::CDialogUser& u) {
    // The defaults: complete interviews, no dates.
    EXPECT_TRUE(u.Dialog().Item<wxCheckBox>(CSelectionCriteria::kCompletes)->GetValue());
    EXPECT_FALSE(u.Dialog().Item<wxCheckBox>(CSelectionCriteria::kIncompletes)->GetValue());
    EXPECT_FALSE(u.Dialog().GetDlgItem(CSelectionCriteria::kFrom)->IsEnabled());
    SetText(u, CExecuteQueryDlg::IDC_CONNECTION, odbctest::DriverText(outside));
    SetText(u, CExecuteQueryDlg::IDC_STATEMENT, "INSERT INTO t (why, age) VALUES (??POURQUOI??, $$AGE$$)");
    nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "nuvratools-execute-query");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kExecuteQuery);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::string rows = Python(m_dir.Path(),
                                  "import sqlite3,sys\n"
                                  "c=sqlite3.connect(sys.argv[1])\n"
                                  "for (w,) in c.execute('SELECT why FROM t ORDER BY pos'):\n"
                                  "  sys.stdout.write((w or '')+'\\n')\n",
                                  {outside});
  EXPECT_EQ(rows, expected);
  EXPECT_NE(rows.find("O'Brien\n"), std::string::npos);
  EXPECT_NE(rows.find("'); DELETE FROM t; --\n"), std::string::npos);

  // A database error keeps the dialog open with the reason and the entries.
  DriveDialog(CExecuteQueryDlg::IDD, [&](nuvtest::CDialogUser& u) {
    SetText(u, CExecuteQueryDlg::IDC_CONNECTION, odbctest::DriverText(outside));
    SetText(u, CExecuteQueryDlg::IDC_STATEMENT, "INSERT INTO nowhere VALUES (1)");
    nuvtest::Prompter().AnswerMessage(IDOK, "nowhere");
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_TRUE(u.Dialog().IsOpen());
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  FromMenu(CMainFrame::kExecuteQuery);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// "Analyse des interviews incompletes...": the report chosen with "...",
// the log following it; the file opens in the desktop's program, reads in
// Python's csv and equals the engine's report of the same selection.
TEST_F(EditingWindowTest, TheIncompleteAnalysisWritesTheReportAndOpensIt) {
  const std::string report = m_dir.File("drop-outs.csv");
  Start();
  DriveDialog(CIncompleteAnalysisDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& dlg = static_cast<CIncompleteAnalysisDlg&>(u.Dialog());
    nuvtest::Prompter().AnswerMessage(IDOK, "fichier cible");
    EXPECT_TRUE(u.Click(IDOK));
    EXPECT_TRUE(dlg.IsOpen());
    EXPECT_FALSE(dlg.GetDlgItem(CIncompleteAnalysisDlg::IDC_LOG_PATH)->IsEnabled());
    nuvtest::Prompter().AnswerFile({report});
    EXPECT_TRUE(u.Click(CIncompleteAnalysisDlg::IDC_OUTPUT_BROWSE));
    EXPECT_EQ(dlg.GetDlgItemText(CIncompleteAnalysisDlg::IDC_OUTPUT), report);
    EXPECT_EQ(dlg.GetDlgItemText(CIncompleteAnalysisDlg::IDC_LOG_PATH), report);
    EXPECT_TRUE(u.Click(CIncompleteAnalysisDlg::IDC_SUMMARY));
    nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvratools-incomplete-analysis");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kIncompleteAnalysis);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(m_opened, std::vector<std::string>{report});

  CToolsData data(m_q.get(), m_survey, 0);
  CMergeSurvey engine;
  std::vector<std::int32_t> ids;
  std::vector<std::uint8_t> completed;
  ASSERT_TRUE(CSurveySelection().Choose(data, ids, &completed));
  const std::string oracle = m_dir.File("oracle.csv");
  ASSERT_TRUE(engine.AnalyseIncompletes(data, oracle, "", ids, completed, 0, true, false));
  EXPECT_EQ(ReadFile(report), ReadFile(oracle));
  const std::string rows = Python(m_dir.Path(),
                                  "import csv,sys\n"
                                  "rows=list(csv.reader(open(sys.argv[1],encoding='utf-16-le',newline='')))\n"
                                  "print(len(rows), max(len(r) for r in rows))\n",
                                  {report});
  EXPECT_NE(rows, "python failed");
  EXPECT_NE(rows.rfind("0 ", 0), 0u) << rows;
}

// Edition > "Supprimer une sélection d'interviews...": a random sample of
// 10 of every interview, confirmed; ten fewer, the others as they were.
TEST_F(EditingWindowTest, ARandomSampleOfTenIsDeleted) {
  const std::vector<CMasqueSaisie> before = ReadInterviews();
  Start();
  DriveDialog(CDeleteSelectionDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& d = u.Dialog();
    // The defaults: incomplete interviews, no dates, no value in this mode.
    EXPECT_TRUE(d.Item<wxCheckBox>(CSelectionCriteria::kIncompletes)->GetValue());
    EXPECT_FALSE(d.Item<wxCheckBox>(CSelectionCriteria::kCompletes)->GetValue());
    EXPECT_FALSE(d.GetDlgItem(CDeleteSelectionDlg::IDC_VALUE_CHECK)->IsEnabled());
    EXPECT_FALSE(d.GetDlgItem(CDeleteSelectionDlg::IDC_SAMPLE)->IsEnabled());
    EXPECT_TRUE(u.Click(CSelectionCriteria::kCompletes));
    EXPECT_TRUE(u.Click(CDeleteSelectionDlg::IDC_RANDOM));
    EXPECT_TRUE(d.GetDlgItem(CDeleteSelectionDlg::IDC_SAMPLE)->IsEnabled());
    SetText(u, CDeleteSelectionDlg::IDC_SAMPLE, "10");
    nuvtest::KeepPicture(*d.GetSafeHwnd(), "nuvratools-delete-selection");
    nuvtest::Prompter().AnswerMessage(IDYES, "supprimer 10 interviews");
    nuvtest::Prompter().AnswerMessage(IDOK, "10 interviews ont été supprimées. Il en reste " +
                                                std::to_string(before.size() - 10));
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kDeleteSelection);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(ReadInterviews().size(), before.size() - 10);
}

// Marquer une sélection d'interviews > "Comme complets...": the incomplete
// interviews marked complete with the household size computed from the age.
TEST_F(EditingWindowTest, MarkingCompleteWritesTheComputedValue) {
  const std::vector<CMasqueSaisie> before = ReadInterviews();
  const CQuestionnaire& q = *m_q;
  const auto slot = [&](const CMasqueSaisie& m, const char* name) -> const CReponse& {
    return m.GetReponse(m.TrouverCodeQuestion(q.GetQuestion(Index(name)).GetCodeQuestion(), 2, 0));
  };
  Start();
  DriveDialog(CDeleteSelectionDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& d = u.Dialog();
    EXPECT_EQ(d.GetWindowText(), "Marquer comme complets une sélection d’interviews");
    EXPECT_FALSE(d.GetDlgItem(CSelectionCriteria::kCompletes)->IsEnabled());
    EXPECT_TRUE(d.Item<wxCheckBox>(CSelectionCriteria::kIncompletes)->GetValue());
    EXPECT_TRUE(u.Click(CDeleteSelectionDlg::IDC_VALUE_CHECK));
    // No question chosen yet: refused.
    SetText(u, CDeleteSelectionDlg::IDC_VALUE, "AGE - 10");
    nuvtest::Prompter().AnswerMessage(IDOK, "au moins une question");
    EXPECT_TRUE(u.Click(IDOK));
    ASSERT_TRUE(d.IsOpen());
    auto* combo = d.Item<wxBitmapComboBox>(CDeleteSelectionDlg::IDC_QUESTION);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->IsEnabled());
    EXPECT_TRUE(nuvtest::ChooseFromList(*combo, Index("FOYER")));
    nuvtest::KeepPicture(*d.GetSafeHwnd(), "nuvratools-mark-complete");
    nuvtest::Prompter().AnswerMessage(IDYES, "marquer comme complets");
    nuvtest::Prompter().AnswerMessage(IDOK, "ont été marques comme complets");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kMarkComplete);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::vector<CMasqueSaisie> after = ReadInterviews();
  ASSERT_EQ(after.size(), before.size());
  int marked = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_TRUE(after[i].IsCompleted()) << i;
    if (before[i].IsCompleted()) {
      EXPECT_EQ(slot(after[i], "FOYER").GetReponse(), slot(before[i], "FOYER").GetReponse()) << i;
      continue;
    }
    ++marked;
    const std::string age = slot(before[i], "AGE").GetReponse();
    ASSERT_FALSE(age.empty()) << i;
    EXPECT_EQ(slot(after[i], "FOYER").GetReponse(), std::to_string(std::stoi(age) - 10)) << i;
  }
  EXPECT_GT(marked, 0);
}

// Picks a question in a combo: its list opened with a click, the entry
// taken with the keys.
void PickQuestion(wxBitmapComboBox& combo, const std::string& shortcut) {
  const int at = combo.FindString(wxString::FromUTF8(shortcut));
  ASSERT_NE(at, wxNOT_FOUND) << shortcut;
  EXPECT_TRUE(nuvtest::ChooseFromList(combo, at)) << shortcut;
}

// Outils > "Inverser boucle..." on the times-of-day loop around "who with":
// a loop over the "who with" responses whose multiple lists, per response,
// the times of day it was given at; the tree shows both. The oracle is the
// interviews read before: per interview, response -> times of day.
TEST_F(EditingWindowTest, InvertingALoopListsTheItemsPerResponse) {
  const CQuestion& with = m_q->GetQuestion(Index("AVECQUI"));
  const CQuestion& moments = m_q->GetQuestion(Index("MOMENTS"));
  const auto position = [](const CQuestion& q, std::int32_t code) {
    for (int p = 0; p < q.GetNbreModalite(); ++p)
      if (q.GetModalite(p).GetCode() == code) return p;
    return -1;
  };
  // Per interview: response position -> item positions.
  std::vector<std::map<int, std::set<int>>> expected;
  for (const CMasqueSaisie& m : ReadInterviews()) {
    auto& per = expected.emplace_back();
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      const CReponse& r = m.GetReponse(k);
      if (r.IsIteration() || r.GetQuestionIndex() != Index("AVECQUI") || !r.EstTypeReponseLisible()) continue;
      std::vector<std::int32_t> keys;
      m.GetLoopKeys(k, keys);
      for (const std::int32_t code : r.GetCodes())
        if (position(with, code) >= 0 && !keys.empty()) per[position(with, code)].insert(position(moments, keys.front()));
    }
  }
  CMainFrame& frame = Start();
  DriveDialog(CInvertLoopDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& dlg = static_cast<CInvertLoopDlg&>(u.Dialog());
    // A question outside every loop offers no loop, and OK says so.
    PickQuestion(*dlg.TargetCombo(), "SUCRE");
    EXPECT_EQ(dlg.LoopCombo()->GetCount(), 0u);
    nuvtest::Prompter().AnswerMessage(IDOK, "sélectionner une boucle");
    EXPECT_TRUE(u.Click(IDOK));
    ASSERT_TRUE(dlg.IsOpen());
    PickQuestion(*dlg.TargetCombo(), "AVECQUI");
    ASSERT_EQ(dlg.LoopCombo()->GetCount(), 1u);
    PickQuestion(*dlg.LoopCombo(), "MOMENTS");
    SetText(u, CInvertLoopDlg::IDC_TARGET_SHORTCUT, "AVECQUIINV");
    SetText(u, CInvertLoopDlg::IDC_LOOP_SHORTCUT, "MOMENTSINV");
    nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvratools-invert-loop");
    EXPECT_TRUE(u.Click(IDOK));
  });
  FromMenu(CMainFrame::kInvertLoop);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(FindItem(frame.ActiveChild()->View(), "AVECQUIINV").IsOk());
  ASSERT_TRUE(FindItem(frame.ActiveChild()->View(), "MOMENTSINV").IsOk());

  // Read back with the questionnaire as saved (the first one kept for the oracle).
  const std::unique_ptr<CQuestionnaire> first = std::move(m_q);
  m_q = std::make_unique<CQuestionnaire>();
  ASSERT_TRUE(m_q->Read(m_survey)) << m_q->GetLastError();
  m_q->PreparerSaisie();
  const int loop = Index("AVECQUIINV"), multiple = Index("MOMENTSINV");
  ASSERT_GE(loop, 0);
  ASSERT_GE(multiple, 0);
  const CQuestion& inv = m_q->GetQuestion(loop);
  const CQuestion& listedAt = m_q->GetQuestion(multiple);
  ASSERT_EQ(inv.GetNbreModalite(), with.GetNbreModalite());
  ASSERT_EQ(listedAt.GetNbreModalite(), moments.GetNbreModalite());
  const std::vector<CMasqueSaisie> after = ReadInterviews();
  ASSERT_EQ(after.size(), expected.size());
  int listed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    std::map<int, std::set<int>> got;
    const CMasqueSaisie& m = after[i];
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      const CReponse& r = m.GetReponse(k);
      if (r.IsIteration() || r.GetQuestionIndex() != multiple || !r.EstTypeReponseLisible()) continue;
      std::vector<std::int32_t> keys;
      m.GetLoopKeys(k, keys);
      ASSERT_FALSE(keys.empty());
      for (const std::int32_t code : r.GetCodes()) {
        got[position(inv, keys.front())].insert(position(listedAt, code));
        ++listed;
      }
    }
    EXPECT_EQ(got, expected[i]) << "interview " << i;
  }
  EXPECT_GT(listed, 20);
}

// An edit routing setting `value` into the question `shortcut`, from it.
void AddSetValueEdit(CQuestionnaire& q, const char* shortcut, const char* value) {
  const std::int32_t id = q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetCodeQuestion();
  auto edit = std::make_unique<CFiltre>();
  edit->SetCodeQuestionDepart(id);
  edit->SetTypeFiltre(CFiltre::kSpecifierValeur);
  edit->SetCodeQuestionArrivee(id);
  edit->SetValueIfTrue(value);
  edit->m_edits = true;
  edit->m_apres = false;
  q.AddFiltre(std::move(edit));
}

// Outils > Lancer les edits > "Sur une sélection d'edits...": three edit
// routings listed, two ticked and run; the interviews and EditReport.txt
// equal the engine's edit pass over a copy of the survey with only those
// two routings as edits.
TEST_F(EditingWindowTest, FastEditsRunTheTickedRoutingsOnly) {
  const std::string copyDir = m_dir.File("oracle");
  std::filesystem::create_directories(copyDir);
  const std::string copy = copyDir + "/cafe.qes";
  std::filesystem::copy_file(m_survey, copy);
  CMainFrame& frame = Start();
  CQuestionnaire& q = *frame.ActiveChild()->Document().GetQuestionnaire();
  const int before = q.GetNbreFiltre();
  AddSetValueEdit(q, "FOYER", "3");
  AddSetValueEdit(q, "TASSES", "2");
  AddSetValueEdit(q, "DEBUT", "18");
  q.PreparerSaisie();
  DriveDialog(CFastEditsDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& dlg = static_cast<CFastEditsDlg&>(u.Dialog());
    wxListCtrl& list = *dlg.List();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "FOYER");
    EXPECT_EQ(list.GetItemText(0, 2).utf8_string(), "Spécifier une valeur");
    EXPECT_EQ(list.GetItemText(0, 3), "FOYER");
    EXPECT_EQ(list.GetItemText(0, 4), "3");
    // Nothing ticked: refused.
    nuvtest::Prompter().AnswerMessage(IDOK, "Aucun edit");
    EXPECT_TRUE(u.Click(IDOK));
    // The first two rows selected and ticked with the space bar.
    EXPECT_TRUE(u.Click(list));  // the focus in the list
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return u.FocusId() == CFastEditsDlg::IDC_LIST || u.Focus() == &list; }));
    for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, i < 2 ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    for (long i = 0; i < list.GetItemCount(); ++i) list.CheckItem(i, false);
    nuvtest::PumpRounds(5);
    u.Key(WXK_SPACE);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return list.IsItemChecked(0) && list.IsItemChecked(1); }));
    EXPECT_FALSE(list.IsItemChecked(2));
    nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvratools-fast-edits");
    nuvtest::Prompter().AnswerMessage(IDOK, "Edits terminés");
    EXPECT_TRUE(u.Click(IDOK));
    // The run leaves the dialog open for another choice.
    EXPECT_TRUE(dlg.IsOpen());
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  FromMenu(CMainFrame::kFastEdits);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::string report = ReadFile(m_dir.File("EditReport.txt"));
  ASSERT_FALSE(report.empty());

  // The oracle: the engine's pass with the two routings alone as edits.
  CQuestionnaire oracle(q);
  oracle.GetAdrFiltre(before + 2)->m_edits = false;
  oracle.PreparerSaisie();
  CToolsData data(&oracle, copy, 0);
  CMergeSurvey engine;
  CMergeSurvey::SEditRun run;
  ASSERT_TRUE(engine.RunEdits(data, -1, run)) << engine.GetLastError();
  ASSERT_GT(run.rewritten, 0);
  EXPECT_EQ(report, ReadFile(copyDir + "/EditReport.txt"));
  const std::string shown = m_survey;
  const std::vector<CMasqueSaisie> got = ReadInterviews(&oracle);
  m_survey = copy;
  const std::vector<CMasqueSaisie> want = ReadInterviews(&oracle);
  m_survey = shown;
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    for (int k = 0; k < got[i].GetNbreReponse(); ++k) {
      EXPECT_EQ(got[i].GetReponse(k).GetReponse(), want[i].GetReponse(k).GetReponse()) << i << " " << k;
      EXPECT_EQ(got[i].GetReponse(k).GetCodes(), want[i].GetReponse(k).GetCodes()) << i << " " << k;
    }
  // Every routing keeps its edit flag after the run.
  for (int r = before; r < q.GetNbreFiltre(); ++r) EXPECT_TRUE(q.GetFiltre(r).m_edits) << r;
}

// Outils > "Transformer en boucle...": the picker titled for it, two
// numeric questions added with its buttons, then the new loop in the tree.
TEST_F(EditingWindowTest, MakingALoopStartsWithThePicker) {
  CMainFrame& frame = Start();
  const int before = frame.ActiveChild()->Document().GetQuestionnaire()->GetNbreQuestion();
  DriveDialog(CSelQuestionsDlg::IDD, [&](nuvtest::CDialogUser& p) {
    auto& picker = static_cast<CSelQuestionsDlg&>(p.Dialog());
    EXPECT_EQ(picker.GetWindowText(), "Transformer les questions en boucle");
    // OK with nothing chosen is refused.
    nuvtest::Prompter().AnswerMessage(IDOK, "au moins une question");
    EXPECT_TRUE(p.Click(IDOK));
    ASSERT_TRUE(picker.IsOpen());
    platform::ui::CMultiTree& tree = *picker.QuestionTree();
    tree.SelectItemAlone(FindItem(tree, "TASSES"));
    EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_ADD));
    tree.SelectItemAlone(FindItem(tree, "FOYER"));
    EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_ADD));
    // All, then none, then the two again.
    EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_ADD_ALL));
    EXPECT_EQ(picker.ChosenShown().size(), static_cast<std::size_t>(before));
    EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_REMOVE_ALL));
    EXPECT_TRUE(picker.ChosenShown().empty());
    for (const char* name : {"FOYER", "TASSES"}) {
      tree.SelectItemAlone(FindItem(tree, name));
      EXPECT_TRUE(p.Click(CSelQuestionsDlg::IDC_ADD));
    }
    EXPECT_EQ(picker.ChosenShown(), (std::vector<int>{Index("FOYER"), Index("TASSES")}));
    EXPECT_TRUE(p.Click(IDOK));
  });
  FromMenu(CMainFrame::kMakeLoop);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const CQuestionnaire& q = *frame.ActiveChild()->Document().GetQuestionnaire();
  EXPECT_EQ(q.GetNbreQuestion(), before + 2);
  EXPECT_EQ(static_cast<int>(frame.ActiveChild()->View().GetCount()), q.GetNbreQuestion());
}

// Edition > "Information sur la question": one window per question, each
// new one 40 pixels further; its responses with their entry codes.
TEST_F(EditingWindowTest, QuestionInformationOpensOneWindowPerQuestion) {
  CQuestionInfoDlg::ResetCascade();
  CMainFrame& frame = Start();
  CNuvraToolsView& view = frame.ActiveChild()->View();
  const auto select = [&](const char* name) {
    const wxTreeItemId item = FindItem(view, name);
    ASSERT_TRUE(item.IsOk()) << name;
    view.SelectItem(item);
  };
  select("SUCRE");
  FromMenu(CMainFrame::kQuestionInfo);
  nuvtest::PumpRounds(10);
  for (wxWindow* top : wxTopLevelWindows)
    if (top->IsShown() && top->GetLabel() == "SUCRE") nuvtest::KeepPicture(*top, "nuvratools-question-info");
  FromMenu(CMainFrame::kQuestionInfo);
  select("LIEUX");
  FromMenu(CMainFrame::kQuestionInfo);
  nuvtest::PumpRounds(10);
  std::vector<wxWindow*> windows;
  for (wxWindow* top : wxTopLevelWindows)
    if (top->IsShown() && (top->GetLabel() == "SUCRE" || top->GetLabel() == "LIEUX")) windows.push_back(top);
  ASSERT_EQ(windows.size(), 2u);
  wxWindow* sugar = windows[0]->GetLabel() == "SUCRE" ? windows[0] : windows[1];
  wxWindow* places = sugar == windows[0] ? windows[1] : windows[0];
  EXPECT_EQ(places->GetPosition() - sugar->GetPosition(), wxPoint(40, 40));
  wxListCtrl* list = nullptr;
  for (wxWindow* c : sugar->GetChildren())
    if (auto* l = dynamic_cast<wxListCtrl*>(c)) list = l;
  ASSERT_NE(list, nullptr);
  const CQuestion& q = m_q->GetQuestion(Index("SUCRE"));
  ASSERT_EQ(list->GetItemCount(), q.GetNbreModalite());
  EXPECT_EQ(list->GetItemText(0, 0), "1");
  EXPECT_EQ(list->GetItemText(0, 1).utf8_string(), q.GetModalite(0).GetShortCaption(kToolsLanguage));
  sugar->Close();
  places->Close();
  nuvtest::PumpRounds(10);
}

// Zuzevi > "Post-coder une question ouverte..." on POURQUOI: the coded
// question made under the shortcut asked, responses added with Insert (a
// duplicate refused), answers ticked by their numbers and Enter to the next;
// Python's sqlite3 reads the stored codes equal to the ticks. Opened again
// with the last answer's row gone, a typed correction cannot be written:
// the error is said and the dialog stays on the answer with its ticks.
TEST_F(EditingWindowTest, PostCodingStoresTheTickedCodes) {
  CMainFrame& frame = Start();
  CNuvraToolsView& view = frame.ActiveChild()->View();
  const wxTreeItemId item = FindItem(view, "POURQUOI");
  ASSERT_TRUE(item.IsOk());
  view.SelectItem(item);
  const int open = Index("POURQUOI");
  std::vector<std::vector<std::int32_t>> ticks;
  std::vector<CPostCodeValue> answers;
  const auto add = [](nuvtest::CDialogUser& u, const std::string& caption) {
    DriveDialog(CEnterTextDlg::IDD, [=](nuvtest::CDialogUser& p) {
      SetText(p, CEnterTextDlg::IDC_VALUE, caption);
      EXPECT_TRUE(p.Click(IDOK));
    });
    u.Key(WXK_INSERT);
  };
  DriveDialog(CEnterTextDlg::IDD, [&](nuvtest::CDialogUser& u) {
    EXPECT_EQ(u.Dialog().GetDlgItemText(CEnterTextDlg::IDC_VALUE), "POURQUOI (post-codées)");
    SetText(u, CEnterTextDlg::IDC_VALUE, "POURQUOI_C");
    EXPECT_TRUE(u.Click(IDOK));
  });
  DriveDialog(CPostCodeDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& dlg = static_cast<CPostCodeDlg&>(u.Dialog());
    ASSERT_GT(dlg.AnswerCount(), 3);
    EXPECT_EQ(dlg.Position(), 1);
    EXPECT_EQ(dlg.ResponseList()->GetItemCount(), 0);
    EXPECT_EQ(u.FocusId(), CPostCodeDlg::IDC_RESPONSES);
    // With no responses a digit ticks nothing.
    u.Key('1');
    EXPECT_TRUE(dlg.CurrentCodes().empty());
    for (const char* caption : {"Goût", "Prix", "Habitude"}) add(u, caption);
    nuvtest::Prompter().AnswerMessage(IDOK, "Réponse déjà définie");
    add(u, "GOÛT");
    ASSERT_EQ(dlg.ResponseList()->GetItemCount(), 3);
    EXPECT_EQ(dlg.ResponseList()->GetItemText(2, 1).utf8_string(), "Habitude");
    const auto id = [&](int row) { return static_cast<std::int32_t>(dlg.ResponseList()->GetItemData(row)); };
    // First answer: 3 then 1; Enter moves on and writes them.
    u.Key('3');
    u.Key('1');
    EXPECT_TRUE(dlg.IsTicked(0) && !dlg.IsTicked(1) && dlg.IsTicked(2));
    ticks.push_back({id(2), id(0)});
    u.Key(WXK_RETURN);
    EXPECT_EQ(dlg.Position(), 2);
    // Second: 2 ticked, untick and tick again; then a third answer with 2 and 3.
    u.Key('2');
    u.Key('2');
    u.Key('2');
    ticks.push_back({id(1)});
    u.Key(WXK_RETURN);
    EXPECT_EQ(dlg.Position(), 3);
    EXPECT_TRUE(dlg.CurrentCodes().empty());
    u.Key('2');
    u.Key('3');
    ticks.push_back({id(1), id(2)});
    // Back to the first: its ticks come back from the file.
    EXPECT_TRUE(u.Click(CPostCodeDlg::IDC_FIRST));
    EXPECT_EQ(dlg.Position(), 1);
    EXPECT_EQ(dlg.CurrentCodes(), ticks[0]);
    nuvtest::KeepPicture(*dlg.GetSafeHwnd(), "nuvratools-post-code");
    answers = dlg.Answers();
    EXPECT_TRUE(u.Click(IDOK));
  });

  FromMenu(CMainFrame::kPostCode);
  // Then the last answer's row goes behind the dialog's back: the corrected
  // text cannot be written, the error is said and the dialog keeps the
  // answer with its ticks.
  const auto lostRow = [&] {
  DriveDialog(CPostCodeDlg::IDD, [&](nuvtest::CDialogUser& u) {
    auto& dlg = static_cast<CPostCodeDlg&>(u.Dialog());
    EXPECT_TRUE(u.Click(CPostCodeDlg::IDC_LAST));
    const int last = dlg.Position();
    ASSERT_EQ(last, dlg.AnswerCount());
    {
      platform::jet::Database db = platform::jet::Database::Open(m_survey, false);
      db.Execute("DELETE FROM [" + CDBStructureVirtual::GetQESResponseTableName(m_q->GetQuestion(open).m_responseTable) +
                     "] WHERE [" + CDBStructureVirtual::GetQESKeyName(1) + "] = ?",
                 0, {dlg.Answers().back().keys[0]});
    }
    const std::string was = dlg.Answers().back().text;
    {
      std::vector<CPostCodeValue> left;
      std::string why;
      ASSERT_TRUE(LoadPostCodeAnswers(m_survey, *m_q, open, left, why)) << why;
      EXPECT_EQ(left.size() + 1, dlg.Answers().size());
    }
    dlg.Item<wxTextCtrl>(CPostCodeDlg::IDC_TEXT)->SetFocus();
    dlg.Item<wxTextCtrl>(CPostCodeDlg::IDC_TEXT)->SetInsertionPointEnd();
    u.Type(" ok");
    dlg.ResponseList()->SetFocus();
    nuvtest::PumpRounds();
    u.Key('1');
    nuvtest::Prompter().AnswerMessage(IDOK, "no longer");
    u.Key(WXK_RETURN);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(dlg.Position(), last);
    EXPECT_TRUE(dlg.IsTicked(0));
    EXPECT_EQ(dlg.Item<wxTextCtrl>(CPostCodeDlg::IDC_TEXT)->GetValue().utf8_string(), was + " ok");
    EXPECT_TRUE(u.Click(IDCANCEL));
  });
  };
  lostRow();
  // The tree was filled again with the coded question: POURQUOI chosen anew.
  view.SelectItem(FindItem(view, "POURQUOI"));
  FromMenu(CMainFrame::kPostCode);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << (nuvtest::Prompter().Pending() ? nuvtest::Prompter().PendingAnswers()[0] : "");
  ASSERT_GE(answers.size(), 3u);

  CQuestionnaire stored;
  ASSERT_TRUE(stored.Read(m_survey)) << stored.GetLastError();
  ASSERT_EQ(stored.GetQuestion(open + 1).GetShortcut(), "POURQUOI_C");
  const CQuestion& coded = stored.GetQuestion(open + 1);
  EXPECT_EQ(coded.GetNbreModalite(), 3);
  EXPECT_EQ(coded.GetNbMaxReponse(), 2);
  const std::string out = Python(m_dir.Path(), R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
table, qid = sys.argv[2], sys.argv[3]
cols = [r[1] for r in db.execute('PRAGMA table_info("%s")' % table) if r[1].startswith(qid + ';')]
for row in db.execute('SELECT Cle1, %s FROM "%s" ORDER BY Cle1' % (', '.join('"%s"' % c for c in cols), table)):
    codes = [c for c in row[1:] if c is not None and c != -2]
    if codes:
        print(row[0], *codes)
)", {m_survey, CDBStructureVirtual::GetQESResponseTableName(coded.m_responseTable),
     std::to_string(coded.GetCodeQuestion())});
  std::string expected;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    expected += std::to_string(answers[k].keys[0]);
    for (const std::int32_t code : ticks[k]) expected += " " + std::to_string(code);
    expected += "\n";
  }
  EXPECT_EQ(out, expected);
}

}  // namespace editwin
