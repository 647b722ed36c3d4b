// Every save of Zizuzoz into a file another program holds (Python's sqlite3),
// through the real menus in French and in English on the coffee sample: a
// recode into intervals, a regrouping, a weighting typed in percents, a
// sub-population, a created variable, a library save, an export of a
// sub-population and of a question set. Each shows the shared wait window
// within a second while the frame paints; Annuler gives one box naming the
// file and the other program in the program's language (in French, English
// only on the detail line); the dialog keeps what was typed and the file is
// byte for byte as it was. Once the other program lets go, the same OK
// saves, as Python's sqlite3 reads it back, and what it saved counts the
// interviews as Python counts them from the source questions' stored answers.
#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/CountDlgs.h"
#include "analysis/dialogs/CreateVariableDlg.h"
#include "analysis/dialogs/CrossingPage.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/dialogs/RecodeDlgs.h"
#include "analysis/dialogs/RegroupResponsesDlg.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/dialogs/SubPopulationPage.h"
#include "analysis/dialogs/TransferDlgs.h"
#include "analysis/dialogs/WeightingDlg.h"
#include "analysis/dialogs/tests/TreeHelpers.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/variables/Crossing.h"
#include "analysis/variables/Redressement.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zizuzoz;
using Mode = nuvtest::CPythonLockHolder::Mode;

namespace {

// Holds a survey or library file from another process while a dialog or an export tries to use it,
// then repeats the command once the file is free. A row of Cases gives the lock mode, the file,
// the language and a scenario, which the single test runs. A scenario queues its answers, opens
// the dialog from the menu and goes through HeldClick or HeldCommand; these call Hold, check the
// wait and call LetGo. The result is then read back, mostly by Python. The name is declared early
// because SHeldCase refers to the fixture and the fixture's base refers to SHeldCase.
class HeldSurvey;

struct SHeldCase {
  // It becomes part of the test's name and of the label given to the wait watch, so it must differ
  // from row to row and hold only letters, digits and underscores, as googletest requires.
  const char* name;
  // A write transaction for the saves; the exports read, so the other
  // program holds the file exclusively.
  Mode mode;
  // The library save writes into the library, the file held then.
  bool library;
  std::function<void(HeldSurvey&)> run;
  // The rows leave this at its default; Cases clears it on the copies that run in English.
  bool french = true;
};

// WithParamInterface is used because AppWindowTest already brings in the googletest base class.
// The helpers are public since the scenarios are free functions that receive the fixture.
class HeldSurvey : public test::AppWindowTest, public ::testing::WithParamInterface<SHeldCase> {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Both the process that holds the file and the independent counts need Python, so without it
    // the test is skipped rather than failed.
    if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
    m_survey = m_dir.File("cafe.qes");
    std::unique_ptr<CQuestionnaire> survey = nuvsample::MakeCoffeeSurvey();
    ASSERT_TRUE(survey->SaveToQesFormat(m_survey));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
    m_library = m_dir.File("bibliotheque.mdb");
    // The library is created and closed at once, so that the file exists but this process keeps no
    // hold on it.
    platform::jet::Database::Create(m_library).Close();
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("Bibliotheque", "Chemin", m_library, "Nuvra.ini"));
    // The language is chosen before StartApp, so that the application starts in it and its menus
    // and dialogs follow.
    platform::strings::SetLanguage(GetParam().french ? platform::strings::kLangFrench : platform::strings::kLangEnglish);
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
    m_held = GetParam().library ? m_library : m_survey;
  }
  void TearDown() override {
    // A scenario that stopped halfway can still have the other process holding the file; it is
    // released before the base class cleans up.
    m_holder.reset();
    test::AppWindowTest::TearDown();
    // The language is a setting of the whole process, so it is put back for the tests that follow.
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }

 public:
  CAnalyseApp& App() { return *m_app; }
  CQuestionAna& Named(const char* name) {
    CQuestionAna* q = m_app->FindQuestionByName(name);
    EXPECT_TRUE(q) << name;
    return *q;
  }
  void Hold() {
    m_holder = std::make_unique<nuvtest::CPythonLockHolder>(m_held, GetParam().mode);
    ASSERT_TRUE(m_holder->Holds());
    // The bytes are read after the lock is taken, so this is the state that the held file must
    // still have when LetGo reads it again.
    ASSERT_TRUE(platform::files::ReadFile(m_held, m_before));
    // The prompter's history covers the whole test; remembering its length lets the check count
    // only the boxes of this try.
    m_from = nuvtest::Prompter().History().size();
  }
  // The other program lets go: the file is as it was before the wait.
  void LetGo() {
    ASSERT_TRUE(m_holder);
    EXPECT_TRUE(m_holder->Release());
    m_holder.reset();
    std::string after;
    ASSERT_TRUE(platform::files::ReadFile(m_held, after));
    // A plain truth test is used so that a failure prints the message and not the two contents of
    // the file.
    EXPECT_TRUE(after == m_before) << "the cancelled save wrote into " << m_held;
  }
  // The wait as the user met it, then the one box Annuler left.
  void ExpectWaitThenOneBox(const nuvtest::CLockWaitWatch& watch) {
    // A negative time means that the wait window was never seen, so it has to be ruled out before
    // the upper limit says anything.
    EXPECT_GE(watch.ShownAtMs(), 0) << "no wait window";
    EXPECT_LT(watch.ShownAtMs(), 1000);
    EXPECT_TRUE(watch.Painted()) << "the frame did not paint during the wait";
    EXPECT_FALSE(watch.TopTookInput());
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::LockWaitWindowShown() == nullptr; }));
    std::vector<std::string> boxes;
    // The history also records dialogs and file choices; only message boxes since Hold are
    // counted. Exactly one is allowed, so a second report of the same failure would be caught.
    for (std::size_t i = m_from; i < nuvtest::Prompter().History().size(); ++i)
      if (nuvtest::Prompter().History()[i].kind == platform::ui::CTestPrompter::Kind::Message)
        boxes.push_back(nuvtest::Prompter().History()[i].text);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& box = boxes[0];
    // The file and its holder in the program's language; the layer's words
    // (English in French) and code names only on the detail line.
    const bool french = GetParam().french;
    // Formatting the detail text with an empty argument gives just its fixed wording, whose place
    // in the box separates the part meant for the user from the technical line. If it is absent,
    // head is the whole box and the check further down reports it.
    const std::string detail = platform::ui::FileText(french, platform::ui::filetexts::kDetail, {""});
    const std::string head = box.substr(0, box.find(detail));
    EXPECT_NE(head.find(m_held), std::string::npos) << box;
    EXPECT_NE(head.find(platform::ui::FileText(french, platform::ui::filetexts::kAnotherProgram)), std::string::npos)
        << box;
    EXPECT_NE(box.find(detail), std::string::npos) << box;
    for (const char* word : {"::", "STX ", "' in '", "' dans '", "Could not update", "currently locked"})
      EXPECT_EQ(head.find(word), std::string::npos) << box;
    // Words such as "error" and "Save" may rightly stand in the English box, so they are looked
    // for only in French.
    if (french)
      for (const char* word : {"locked", "Could not", "error", "Error", "Save"})
        EXPECT_EQ(head.find(word), std::string::npos) << box;
  }
  // The user's OK (or another button) in `user`'s dialog while the file is
  // held: the wait, Annuler, the box; the dialog stays up. The other program
  // then lets go; the caller clicks again.
  void HeldClick(nuvtest::CDialogUser& user, int button) {
    // A failed assertion inside Hold leaves only Hold; the wrapper stops this function as well, so
    // nothing is clicked when the file is not held.
    ASSERT_NO_FATAL_FAILURE(Hold());
    {
      // The watch must exist before the click to see the wait from its beginning, and the inner
      // block ends it once the box has been checked.
      nuvtest::CLockWaitWatch watch(*Frame().GetQuestionTree(), *user.Dialog().GetSafeHwnd(),
                                    std::string("zizuzoz_held_") + GetParam().name + (GetParam().french ? "" : "_en"));
      // No text is given here, as the wording is checked afterwards from the history.
      nuvtest::Prompter().AnswerMessage(IDOK);
      user.Click(button);
      ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }, 30000));
      ExpectWaitThenOneBox(watch);
    }
    EXPECT_TRUE(user.Dialog().GetSafeHwnd()->IsShown()) << "the dialog went with the failed save";
    LetGo();
  }
  // A menu command whose work starts once its dialogs closed (the exports):
  // `answers` queues the dialogs' answers before each try.
  void HeldCommand(unsigned command, const std::function<void()>& answers, const std::string& target) {
    ASSERT_NO_FATAL_FAILURE(Hold());
    {
      nuvtest::CLockWaitWatch watch(*Frame().GetQuestionTree(), Frame(),
                                    std::string("zizuzoz_held_") + GetParam().name + (GetParam().french ? "" : "_en"));
      // The answers for the dialogs are queued ahead of the one for the error box, in the order in
      // which the command asks for them.
      answers();
      nuvtest::Prompter().AnswerMessage(IDOK);
      EXPECT_TRUE(FromMenu(command)) << command;
      ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0u; }, 30000));
      ExpectWaitThenOneBox(watch);
    }
    // A cancelled export may leave neither the target nor the partial file beside it.
    EXPECT_FALSE(platform::files::PathExists(target)) << "an export left behind";
    EXPECT_FALSE(platform::files::PathExists(target + ".part"));
    LetGo();
    // The first try used up the queued answers, so they are queued again. Here the second try
    // belongs to the helper, because no dialog has stayed open for the caller to click in.
    answers();
    EXPECT_TRUE(FromMenu(command)) << command;
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_TRUE(platform::files::PathExists(target));
  }
  // Python's sqlite3 on `path`: how many rows of any table hold `text` in some column.
  int RowsHolding(const std::string& path, const std::string& text) {
    const std::string script =
        "import sqlite3, sys\n"
        "path, text = open(sys.argv[1]).read().strip().split('\\n')\n"
        "db = sqlite3.connect(path)\n"
        "n = 0\n"
        "for (t,) in db.execute(\"SELECT name FROM sqlite_master WHERE type='table'\"):\n"
        "    for c in db.execute('PRAGMA table_info([%s])' % t).fetchall():\n"
        "        n += db.execute('SELECT count(*) FROM [%s] WHERE [%s] = ?' % (t, c[1]), (text,)).fetchone()[0]\n"
        "print(n)\n"
        "print(1 if db.execute('PRAGMA integrity_check').fetchone()[0] == 'ok' else 0)\n";
    std::vector<double> out;
    std::string error;
    EXPECT_TRUE(nuvtest::RunOracle("python3", script, path + "\n" + text, out, error)) << error;
    if (out.size() != 2) return -1;
    // The second number is SQLite's own check of the file, so a save that left a damaged database
    // fails here even when the text is found.
    EXPECT_EQ(out[1], 1) << "integrity_check on " << path;
    return static_cast<int>(out[0]);
  }
  // Python's sqlite3: the interviews of the survey at `path`.
  int Interviews(const std::string& path) {
    std::vector<double> out;
    std::string error;
    EXPECT_TRUE(nuvtest::RunOracle("python3",
                                   "import sqlite3, sys\n"
                                   "db = sqlite3.connect(open(sys.argv[1]).read().strip())\n"
                                   "print(db.execute('SELECT count(*) FROM [NUV Reponse1]').fetchone()[0])\n",
                                   path, out, error))
        << error;
    return out.size() == 1 ? static_cast<int>(out[0]) : -1;
  }
  // Python's sqlite3 on the survey: `body` runs with `db` open and prints numbers.
  std::vector<double> Python(const std::string& body) {
    std::vector<double> out;
    std::string error;
    EXPECT_TRUE(nuvtest::RunOracle("python3",
                                   "import sqlite3, sys\n"
                                   "db = sqlite3.connect(open(sys.argv[1]).read().strip())\n" +
                                       body + "\n",
                                   m_survey, out, error))
        << error;
    return out;
  }
  // Dialog 166 chooses the question shown with `caption`.
  static void AnswerQuestion(const std::string& caption) {
    // The caption is captured by value since the answer runs later, when the dialog opens and this
    // function has already returned.
    nuvtest::Prompter().AnswerDialog(
        [caption](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          platform::ui::CMultiTree& tree = *static_cast<CSelectQuestionDlg&>(user.Dialog()).Tree();
          // The tree is walked with a stack of items still to visit, so a question is found at
          // whatever depth it stands. The root is only the starting point and its text is not
          // compared.
          std::vector<wxTreeItemId> pending{tree.GetRootItem()};
          while (!pending.empty()) {
            const wxTreeItemId at = pending.back();
            pending.pop_back();
            if (at != tree.GetRootItem() && tree.GetItemText(at).utf8_string() == caption) tree.SelectItemAlone(at);
            wxTreeItemIdValue c;
            for (wxTreeItemId child = tree.GetFirstChild(at, c); child.IsOk(); child = tree.GetNextChild(at, c))
              pending.push_back(child);
          }
          nuvtest::PumpRounds(3);
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CSelectQuestionDlg::IDD);
  }
  bool Select(const CQuestionAna& q) { return SelectInTree(&q); }
  bool Menu(unsigned id) { return FromMenu(id); }
  std::string File(const std::string& name) { return m_dir.File(name); }

  std::string m_survey, m_library, m_held, m_before;
  std::unique_ptr<nuvtest::CPythonLockHolder> m_holder;
  std::size_t m_from = 0;
};

// How many interviews hold each response of `q` (by position), as Zizuzoz
// reads the saved object back.
std::vector<double> PositionCounts(CAnalyseApp& app, const CQuestionAna& q) {
  std::vector<double> counts(static_cast<std::size_t>(q.GetNbreModalite()), 0);
  std::unique_ptr<CSourceReponses> reader = app.CreateResponseSource(true);
  CMatriceReponses m;
  EXPECT_TRUE(reader && reader->ReadClosedAtLevel(q, 0, m));
  for (std::int32_t r = 0; r < m.GetRowCount(); ++r)
    for (std::int32_t c = 0; c < m.GetColumnCount(); ++c)
      if (const std::int16_t p = m.GetAt(r, c); p >= 0 && p < q.GetNbreModalite())
        counts[static_cast<std::size_t>(p)] += 1;
  return counts;
}

// Gives the column of the question's stored answers, for example [12;1] for code 12, in the
// brackets that SQLite needs around the semicolon.
std::string Field(const CQuestionAna& q) { return "[" + std::to_string(q.GetCodeQuestion()) + ";1]"; }

// The recoded question captioned `label`.
CQuestionAna* Recoded(CAnalyseApp& app, const std::string& label) {
  for (int i = 0; i < app.GetQuestionCount(); ++i) {
    CQuestionAna* q = app.GetQuestionAt(i);
    if (q->GetRecodage() && q->GetRecodage()->m_label == label) return q;
  }
  return nullptr;
}

void IntervalsOfAge(HeldSurvey& t) {
  CQuestionAna& age = t.Named("AGE");
  std::vector<double> saved;
  ASSERT_TRUE(t.Select(age));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupIntervalsDlg&>(user.Dialog());
        // This inner answer is queued while the outer dialog is already open, just before the
        // button that raises the prompt for the number of classes.
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser prompt(inner);
              ASSERT_TRUE(prompt.Ready());
              prompt.Dialog().SetDlgItemText(CInputDlg::IDC_VALUE, "4");
              prompt.Click(IDOK);
              EXPECT_TRUE(prompt.WaitClosed());
            },
            CInputDlg::IDD);
        user.Click(CRegroupIntervalsDlg::IDC_FIND);
        const std::vector<double> bounds = dialog.Values();
        // Four classes are separated by three bounds.
        ASSERT_EQ(bounds.size(), 3u);
        // The bounds are copied out because the dialog is gone when the counts are compared.
        saved = bounds;
        dialog.SetDlgItemText(CRegroupIntervalsDlg::IDC_CAPTION, "Âge en quatre classes");
        ASSERT_NO_FATAL_FAILURE(t.HeldClick(user, IDOK));
        EXPECT_EQ(dialog.Values(), bounds);
        EXPECT_EQ(dialog.GetDlgItemText(CRegroupIntervalsDlg::IDC_CAPTION), "Âge en quatre classes");
        // The failed save must leave the study in memory without the recode, not only the file.
        EXPECT_FALSE(Recoded(t.App(), "Âge en quatre classes"));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupIntervalsDlg::IDD);
  // The command opens a modal dialog, so the answer queued above runs inside this call and the
  // checks below see its result.
  EXPECT_TRUE(t.Menu(32836));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(Recoded(t.App(), "Âge en quatre classes"));
  EXPECT_EQ(t.RowsHolding(t.m_survey, "Âge en quatre classes"), 1);
  // Each class holds the interviews Python puts in [b1, b2[ from AGE's stored answers.
  ASSERT_EQ(saved.size(), 3u);
  std::ostringstream bounds;
  // Seventeen significant digits let Python read back exactly the same doubles, so an age equal to
  // a bound falls on the same side in both programs.
  bounds << std::setprecision(17) << saved[0] << ", " << saved[1] << ", " << saved[2];
  const std::vector<double> classes =
      t.Python("counts = [0] * 4\n"
               "for (v,) in db.execute('SELECT " + Field(age) + " FROM [NUV Reponse1]'):\n"
               "    if v is not None and v not in (-999999.99, -888888.88):\n"
               "        counts[sum(1 for b in (" + bounds.str() + ") if v >= b)] += 1\n"
               "print(*counts)");
  ASSERT_EQ(classes.size(), 4u);
  CQuestionAna* recoded = Recoded(t.App(), "Âge en quatre classes");
  ASSERT_TRUE(recoded);
  std::vector<double> read = PositionCounts(t.App(), *recoded);
  ASSERT_GE(read.size(), 4u);
  // The recoded question may have responses beyond the four classes; only the classes are
  // compared.
  read.resize(4);
  EXPECT_EQ(read, classes);
}

// Positions count the direct children of the root from 0. Whatever was selected is cleared first,
// so that exactly the given lines feed the regrouping.
void SelectSources(CRegroupResponsesDlg& dialog, std::vector<int> positions) {
  wxTreeCtrl& tree = *dialog.Sources();
  tree.UnselectAll();
  wxTreeItemIdValue cookie;
  int at = 0;
  for (wxTreeItemId id = tree.GetFirstChild(tree.GetRootItem(), cookie); id.IsOk();
       id = tree.GetNextChild(tree.GetRootItem(), cookie), ++at)
    if (std::find(positions.begin(), positions.end(), at) != positions.end()) tree.SelectItem(id, true);
}

// FREQ's first two responses regrouped into a total; OK saves the recode in
// the survey, or "to the library" sends it to the library.
void RegroupFrequency(HeldSurvey& t, bool toLibrary) {
  ASSERT_TRUE(t.Select(t.Named("FREQ")));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CRegroupResponsesDlg&>(user.Dialog());
        user.Click(CRegroupResponsesDlg::IDC_NEW_TOTAL);
        SelectSources(dialog, {0, 1});
        user.Click(CRegroupResponsesDlg::IDC_ADD);
        dialog.SetDlgItemText(CRegroupResponsesDlg::IDC_CAPTION, "Souvent");
        // The lines are noted before the held click, so that the dialog can be shown to keep them
        // after the failure.
        const auto rows = dialog.Rows();
        const int button = toLibrary ? CRegroupResponsesDlg::IDC_TO_LIBRARY : IDOK;
        ASSERT_NO_FATAL_FAILURE(t.HeldClick(user, button));
        EXPECT_EQ(dialog.Rows(), rows);
        EXPECT_EQ(dialog.GetDlgItemText(CRegroupResponsesDlg::IDC_CAPTION), "Souvent");
        if (toLibrary) {
          // Sending to the library ends with a message of its own, which needs an answer in the
          // queue before the click.
          nuvtest::Prompter().AnswerMessage(IDOK);  // sent
          user.Click(button);
          EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
          // The library button leaves the dialog open. Closing it with Cancel keeps the recode out
          // of the study, which the check after the menu command relies on.
          user.Click(IDCANCEL);
        } else {
          user.Click(IDOK);
        }
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupResponsesDlg::IDD);
  EXPECT_TRUE(t.Menu(32802));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(static_cast<bool>(Recoded(t.App(), "Souvent")), !toLibrary);
  EXPECT_GE(t.RowsHolding(toLibrary ? t.m_library : t.m_survey, "Souvent"), 1);
  if (toLibrary) return;
  // The recode's one line, the total made above, holds the interviews of
  // FREQ's first two responses, as Python counts FREQ's stored answers; any
  // other line those of the response of its caption.
  const CQuestionAna& freq = t.Named("FREQ");
  CQuestionAna* recoded = Recoded(t.App(), "Souvent");
  ASSERT_TRUE(recoded);
  ASSERT_GE(recoded->GetNbreModalite(), 1);
  // Maps the caption of a response to its code, leaving out codes of zero or less. When a caption
  // occurs twice the first code is kept.
  std::map<std::string, std::string> codes;
  for (int k = 0; k < freq.GetNbreModalite(); ++k)
    if (freq.ResponseAt(k).GetCode() > 0)
      codes.emplace(freq.ResponseAt(k).GetCaption(), std::to_string(freq.ResponseAt(k).GetCode()));
  const std::vector<double> read = PositionCounts(t.App(), *recoded);
  // Builds the text of Python tuples: codes 1 and 2 give "(1,2),". The single codes added below
  // need their inner comma, since "(3)" would be a number and not something to search in.
  std::string groups = "(" + std::to_string(freq.ResponseAt(0).GetCode()) + "," +
                       std::to_string(freq.ResponseAt(1).GetCode()) + "),";
  std::vector<double> counted{read[0]};
  // The groups and the counts grow together, so the same index means the same line on both sides.
  // A line whose caption is not one of FREQ's is left out of both.
  for (int k = 1; k < recoded->GetNbreModalite(); ++k)
    if (const auto at = codes.find(recoded->ResponseAt(k).GetCaption()); at != codes.end()) {
      groups += "(" + at->second + ",),";
      counted.push_back(read[static_cast<std::size_t>(k)]);
    }
  const std::vector<double> oracle =
      t.Python("rows = [v for (v,) in db.execute('SELECT " + Field(freq) + " FROM [NUV Reponse1]')]\n"
               "print(*[sum(1 for v in rows if v in g) for g in [" + groups + "]])");
  ASSERT_FALSE(oracle.empty());
  EXPECT_GT(oracle[0], 0);
  EXPECT_EQ(counted, oracle);
}

// A weighting of SEXE, its targets typed in percents.
void WeightingInPercents(HeldSurvey& t) {
  CQuestionAna& sex = t.Named("SEXE");
  std::vector<int> lines, percents;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CWeightingDlg&>(user.Dialog());
        user.Click(CWeightingDlg::IDC_NEW);
        d.SetDlgItemText(CWeightingDlg::IDC_NAME, "Recensement");
        // The choice of the question is queued before the button that opens the question dialog.
        HeldSurvey::AnswerQuestion(sex.GetDisplayCaption());
        user.Click(CWeightingDlg::IDC_ADD_MARGIN);
        std::vector<int> shown;
        // The dialog has a fixed number of line windows, and only those shown belong to the
        // margin. Their indexes serve later as response positions of SEXE.
        for (int k = 0; k < CWeightingDlg::kLines; ++k)
          if (d.Line(k)->GetSafeHwnd()->IsShown()) shown.push_back(k);
        ASSERT_GE(shown.size(), 2u);
        const int each = 100 / static_cast<int>(shown.size());
        std::vector<int> typed;
        for (std::size_t i = 0; i < shown.size(); ++i) {
          CWeightingLineDlg& line = *d.Line(shown[i]);
          // The last line takes what the whole division leaves, so the percents add up to 100:
          // three lines get 33, 33 and 34.
          const int percent = i + 1 == shown.size() ? 100 - each * static_cast<int>(i) : each;
          user.Click(*line.GetDlgItem(CWeightingLineDlg::IDC_TARGET_PERCENT));
          // Selecting the whole field makes the typed number replace what it held instead of
          // adding to it.
          user.Key('A', wxMOD_CONTROL);
          user.Type(std::to_string(percent));
          typed.push_back(percent);
        }
        lines = shown;
        percents = typed;
        ASSERT_NO_FATAL_FAILURE(t.HeldClick(user, IDOK));
        EXPECT_EQ(d.GetDlgItemText(CWeightingDlg::IDC_NAME), "Recensement");
        // The percents are compared as numbers, so that the field may show them in another format
        // than the one typed.
        for (std::size_t i = 0; i < shown.size(); ++i)
          EXPECT_DOUBLE_EQ(std::stod(d.Line(shown[i])->GetDlgItemText(CWeightingLineDlg::IDC_TARGET_PERCENT)), typed[i])
              << i;
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CWeightingDlg::IDD);
  EXPECT_TRUE(t.Menu(32792));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(t.RowsHolding(t.m_survey, "Recensement"), 1);
  // The saved weighting's weights, summed over the interviews whose stored
  // SEXE is each response (Python), give the sample in the typed percents:
  // a line nobody answered ("Non interrogé") cannot reach its target, so the
  // answered lines share the sample in proportion to theirs.
  std::vector<std::unique_ptr<CIdName>> names;
  t.App().GetWeightingNames(names);
  // Zero stands for a name that was not found, and the assertion below stops the test in that
  // case.
  std::int32_t code = 0;
  for (const auto& w : names)
    if (w->m_name == "Recensement") code = w->m_code;
  ASSERT_NE(code, 0);
  CVecteur weights;
  SMessage message;
  ASSERT_TRUE(ComputeWeights(code, 0, weights, t.App(), message)) << message;
  // The order by Cle1 lines the rows up with the weights, which are taken by interview position. A
  // null is printed as -1, so that each interview still gives one number.
  const std::vector<double> stored =
      t.Python("for (v,) in db.execute('SELECT " + Field(sex) + " FROM [NUV Reponse1] ORDER BY Cle1'):\n"
               "    print(-1 if v is None else v)");
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(weights.GetSize()));
  std::vector<double> interviews(lines.size(), 0), weighted(lines.size(), 0);
  double reached = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double response = sex.ResponseAt(lines[i]).GetCode();
    for (std::size_t r = 0; r < stored.size(); ++r)
      if (stored[r] == response) {
        interviews[i] += 1;
        weighted[i] += weights.GetAt(static_cast<std::int32_t>(r));
      }
    // Only lines with at least one interview count towards the total that can be reached.
    if (interviews[i] > 0) reached += percents[i];
  }
  const double n = static_cast<double>(stored.size());
  int checked = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (interviews[i] == 0) continue;
    // With 33, 33 and 34 typed and the last line unanswered, 66 is reached, and over 500
    // interviews each of the other two must weigh 500 * 33 / 66 = 250.
    EXPECT_NEAR(weighted[i], n * percents[i] / reached, 1e-6 * n) << sex.ResponseAt(lines[i]).GetCaption();
    ++checked;
  }
  // With a single answered line the weighted total would be the whole sample whatever its percent,
  // so at least two lines are required.
  EXPECT_GE(checked, 2);
}

// The women: SEXE's second response.
void SubPopulationOfWomen(HeldSurvey& t) {
  CQuestionAna& sex = t.Named("SEXE");
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CSubPopulationDlg&>(user.Dialog());
        user.Click(CSubPopulationDlg::IDC_NEW);
        dialog.SetDlgItemText(CSubPopulationDlg::IDC_NAME, "Femmes");
        // The condition has its own dialog, so its answer is queued from inside the outer one,
        // before the button that defines the condition.
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser condition(inner);
              ASSERT_TRUE(condition.Ready());
              auto& d = static_cast<CConditionDlg&>(condition.Dialog());
              wxTreeCtrl& tree = *d.Tree();
              std::vector<wxTreeItemId> pending{tree.GetRootItem()};
              while (!pending.empty()) {
                const wxTreeItemId at = pending.back();
                pending.pop_back();
                // Items of this tree are compared with the question's shortcut, while dialog 166
                // is searched by the display caption.
                if (at != tree.GetRootItem() && tree.GetItemText(at).utf8_string() == sex.GetShortcut())
                  tree.SelectItem(at);
                wxTreeItemIdValue c;
                for (wxTreeItemId child = tree.GetFirstChild(at, c); child.IsOk(); child = tree.GetNextChild(at, c))
                  pending.push_back(child);
              }
              // The selection is handled through events, and the page with the list of responses
              // must follow it before the list is used.
              nuvtest::PumpRounds(3);
              auto* list = d.ClosedPage()->Item<wxListBox>(CClosedConditionPage::IDC_RESPONSES);
              ASSERT_TRUE(list);
              ASSERT_GE(list->GetCount(), 2u);
              // Rows count from 0, so row 1 is the second response, the same one that the count at
              // the end takes with ResponseAt(1).
              ASSERT_TRUE(nuvtest::ClickListRow(*list, 1));
              condition.Click(IDOK);
              EXPECT_TRUE(condition.WaitClosed());
            },
            CConditionDlg::IDD);
        user.Click(*dialog.Panel(0)->GetDlgItem(CConditionPanel::IDC_DEFINE));
        ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
        // The text that the program wrote for the condition is kept, to be compared with what the
        // panel shows after the failed save.
        const std::string condition = dialog.Panel(0)->GetDlgItemText(CConditionPanel::IDC_TEXT);
        EXPECT_NE(condition.find(sex.GetShortcut()), std::string::npos) << condition;
        ASSERT_NO_FATAL_FAILURE(t.HeldClick(user, IDOK));
        EXPECT_EQ(dialog.GetDlgItemText(CSubPopulationDlg::IDC_NAME), "Femmes");
        EXPECT_EQ(dialog.Panel(0)->GetDlgItemText(CConditionPanel::IDC_TEXT), condition);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CSubPopulationDlg::IDD);
  EXPECT_TRUE(t.Menu(32791));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(t.RowsHolding(t.m_survey, "Femmes"), 1);
  // The saved sub-population holds the interviews whose stored SEXE is the second response.
  std::vector<std::unique_ptr<CIdName>> populations;
  t.App().GetSubPopulationNames(populations);
  std::int32_t code = 0;
  for (const auto& p : populations)
    if (p->m_name == "Femmes") code = p->m_code;
  ASSERT_NE(code, 0);
  std::vector<double> members(static_cast<std::size_t>(t.App().GetInterviewCount()), 0);
  ASSERT_TRUE(StudySubPopulationMembers(t.App())(code, members));
  // The members come back as one number per interview, where 1 means that the interview belongs to
  // the sub-population.
  const double women = static_cast<double>(std::count(members.begin(), members.end(), 1.0));
  const std::vector<double> oracle = t.Python("print(db.execute('SELECT COUNT(*) FROM [NUV Reponse1] WHERE " +
                                              Field(sex) + " = " + std::to_string(sex.ResponseAt(1).GetCode()) +
                                              "').fetchone()[0])");
  ASSERT_EQ(oracle.size(), 1u);
  EXPECT_GT(oracle[0], 0);
  EXPECT_EQ(women, oracle[0]);
}

// SEXE crossed with REGION.
void CrossedVariable(HeldSurvey& t) {
  CQuestionAna& sex = t.Named("SEXE");
  CQuestionAna& region = t.Named("REGION");
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCreateVariableDlg&>(user.Dialog());
        dialog.SetDlgItemText(CCreateVariableDlg::IDC_CAPTION, "Sexe par région");
        user.Click(CCreateVariableDlg::WayButtons()[CCreateVariableDlg::kWayCrossing]);
        CCalCrossingPage& page = *dialog.CrossingPage();
        // One answer is queued for each of the two buttons, directly before its click, so that
        // SEXE becomes the first question and REGION the second.
        HeldSurvey::AnswerQuestion(sex.GetDisplayCaption());
        user.Click(*page.GetDlgItem(CCalCrossingPage::IDC_CHOOSE_FIRST));
        HeldSurvey::AnswerQuestion(region.GetDisplayCaption());
        nuvtest::Prompter().AnswerMessage(IDYES);  // the "don't know" answers grouped
        user.Click(*page.GetDlgItem(CCalCrossingPage::IDC_CHOOSE_SECOND));
        ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
        // The number of groups is noted before the held click; an empty crossing would make the
        // later comparison meaningless.
        const std::size_t groups = page.Groups().size();
        ASSERT_GT(groups, 0u);
        ASSERT_NO_FATAL_FAILURE(t.HeldClick(user, IDOK));
        EXPECT_EQ(dialog.GetDlgItemText(CCreateVariableDlg::IDC_CAPTION), "Sexe par région");
        EXPECT_EQ(page.Groups().size(), groups);
        EXPECT_FALSE(t.App().FindQuestionByName("Sexe par région"));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCreateVariableDlg::IDD);
  EXPECT_TRUE(t.Menu(32822));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(t.App().FindQuestionByName("Sexe par région"));
  EXPECT_EQ(t.RowsHolding(t.m_survey, "Sexe par région"), 1);
  // Each group of the crossing holds the interviews whose stored (SEXE, REGION) is one of its cells.
  CQuestionAna* crossed = t.App().FindQuestionByName("Sexe par région");
  ASSERT_TRUE(crossed && crossed->GetQuestionCalculee());
  const CQuestionCalculee& d = *crossed->GetQuestionCalculee();
  std::string groups;
  // The groups are rebuilt from the texts saved with the created variable, not from the page, so
  // the check covers what was stored. Cells are pairs of response positions and are turned into
  // codes, because the survey stores codes.
  for (const SCrossingGroup& g :
       ReadCrossingTexts(d.m_themes, d.m_expression, sex.GetNbreModalite(), region.GetNbreModalite())) {
    groups += "[";
    for (const auto& [i, j] : g.cells)
      groups += "(" + std::to_string(sex.ResponseAt(i).GetCode()) + "," +
                std::to_string(region.ResponseAt(j).GetCode()) + "),";
    groups += "],";
  }
  const std::vector<double> oracle =
      t.Python("rows = db.execute('SELECT " + Field(sex) + ", " + Field(region) + " FROM [NUV Reponse1]').fetchall()\n"
               "print(*[sum(1 for r in rows if tuple(r) in g) for g in [" + groups + "]])");
  ASSERT_GT(oracle.size(), 1u);
  std::vector<double> read = PositionCounts(t.App(), *crossed);
  ASSERT_GE(read.size(), oracle.size());
  // The crossed question may have more responses than there are groups, so only the leading ones
  // are compared.
  read.resize(oracle.size());
  EXPECT_EQ(read, oracle);
}

// Fichier > Exporter une sous-population, every interview (dialog 171's OK).
void ExportSubPopulation(HeldSurvey& t) {
  const std::string target = t.File("export.qes");
  t.HeldCommand(
      CMainFrame::kExportSubPopulation,
      [&] {
        nuvtest::Prompter().AnswerFile({target});
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& window) {
              nuvtest::CDialogUser user(window);
              ASSERT_TRUE(user.Ready());
              user.Click(IDOK);
              EXPECT_TRUE(user.WaitClosed());
            },
            CSubPopulationDlg::IDD);
      },
      target);
  // The dialog was accepted without choosing a sub-population, so the copy must hold the full
  // sample.
  EXPECT_EQ(t.Interviews(target), nuvsample::kSampleInterviews);
  EXPECT_EQ(t.RowsHolding(target, "SEXE"), t.RowsHolding(t.m_survey, "SEXE"));
}

// Fichier > Exporter des questions: SEXE and REGION.
void ExportQuestionSet(HeldSurvey& t) {
  // The list in the dialog identifies questions by their index in the study, so the two indexes
  // are looked up first.
  int sexIndex = -1, regionIndex = -1;
  for (int i = 0; i < t.App().GetQuestionCount(); ++i) {
    if (t.App().GetQuestionAt(i) == &t.Named("SEXE")) sexIndex = i;
    if (t.App().GetQuestionAt(i) == &t.Named("REGION")) regionIndex = i;
  }
  ASSERT_TRUE(sexIndex >= 0 && regionIndex >= 0);
  const std::string target = t.File("questions.qes");
  t.HeldCommand(
      CMainFrame::kExportQuestionSet,
      [&] {
        using D = CQuestionListDlg;
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& window) {
              nuvtest::CDialogUser user(window);
              ASSERT_TRUE(user.Ready());
              auto& dialog = static_cast<D&>(user.Dialog());
              for (int index : {sexIndex, regionIndex}) {
                const std::vector<int>& left = dialog.List(D::IDC_LEFT)->Elements();
                // The row is searched anew for each question, because moving one to the right can
                // shift the rows left behind.
                const auto at = std::find(left.begin(), left.end(), index);
                ASSERT_NE(at, left.end()) << index;
                test::ClickRow(*dialog.List(D::IDC_LEFT), static_cast<long>(at - left.begin()));
                user.Click(D::IDC_TO_RIGHT);
              }
              user.Click(IDOK);
              EXPECT_TRUE(user.WaitClosed());
            },
            D::IDD);
        nuvtest::Prompter().AnswerFile({target});
      },
      target);
  // The export is opened with the questionnaire class itself, which shows that it is a readable
  // survey and holds just the two chosen questions.
  CQuestionnaire back;
  ASSERT_TRUE(back.Read(target));
  EXPECT_EQ(back.GetNbreQuestion(), 2);
}

TEST_P(HeldSurvey, TheWaitIsShownAnnulerSaysHeldAndTheSameOkSavesOnceLetGo) { GetParam().run(*this); }

// Each case in French, then in English.
std::vector<SHeldCase> Cases() {
  const std::vector<SHeldCase> french = {
      {"intervals", Mode::kWrite, false, IntervalsOfAge},
      {"regrouping", Mode::kWrite, false, [](HeldSurvey& t) { RegroupFrequency(t, false); }},
      {"weighting", Mode::kWrite, false, WeightingInPercents},
      {"subpopulation", Mode::kWrite, false, SubPopulationOfWomen},
      {"created_variable", Mode::kWrite, false, CrossedVariable},
      {"library", Mode::kWrite, true, [](HeldSurvey& t) { RegroupFrequency(t, true); }},
      {"export_subpopulation", Mode::kExclusive, false, ExportSubPopulation},
      {"export_questions", Mode::kExclusive, false, ExportQuestionSet}};
  std::vector<SHeldCase> all = french;
  // The loop takes each row by value, so changing the language leaves the French row as it was.
  for (SHeldCase c : french) {
    c.french = false;
    all.push_back(c);
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Zizuzoz, HeldSurvey, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SHeldCase>& info) {
                           // The suffix keeps the two runs of a row apart, since googletest does
                           // not accept the same name twice.
                           return std::string(info.param.name) + (info.param.french ? "_fr" : "_en");
                         });

}  // namespace
