// The bundled sample keyed as its clerks key it, with its two versions and
// its favourite brand linked to the brands drunk: a full-version stored
// interview changed in one answer through fast entry and through its screens
// keeps every other answer (read back with Python's sqlite3 against a copy
// of the file taken before), and a coffee drinker keyed in the full version
// through either mode answers "Quelle est votre marque préférée ?" with a
// brand chosen at BUES, stored as a fresh walk of the answers gives it.
#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EntryGuiFixture.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntryRules.h"
#include "authoring/fastentry/MasqueGotoDlg.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/run/ScreenRunWnd.h"
#include "entry/app/EntryDialogs.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/app/ScreenEditRunWnd.h"
#include "entry/core/IniFile.h"
#include "authoring/fastentry/FastEntryPages.h"
#include "authoring/screens/run/ScreenScrollWnd.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

// A namespace of its own: the tests are built as one unit with the others.
namespace sampleversions {

using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CNuvraEntryDlg;
using nuvtest::CDialogUser;

// Gives every text the same height, 16, whatever its content, font or rectangle, so the screens
// generated in SetUp do not vary with the fonts installed on the machine that runs the tests.
class FixedHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels&) const override { return 16; }
};

// Scans the slots in order and returns the first one that holds the question itself, or -1 when
// none does. Most callers hand the result straight to GetReponse, so the shortcut must exist in
// the questionnaire.
int SlotOf(const CMasqueSaisie& e, const std::string& shortcut) {
  for (int s = 0; s < e.GetNbreReponse(); ++s) {
    const int index = e.GetReponse(s).GetQuestionIndex();
    // The index is tested first because GetQuestion is then called with it: a slot may carry no
    // question, which shows as a negative index. Iteration slots are passed over, so a shortcut
    // inside a loop does not match one of its repeats.
    if (index >= 0 && !e.GetReponse(s).IsIteration() &&
        e.GetQuestionnaire()->GetQuestion(index).GetShortcut() == shortcut)
      return s;
  }
  return -1;
}

// The user on a screen's response: the pointer on its middle, then a click.
void ClickControl(wxWindow& control) {
  // A fatal assertion leaves only the function it stands in: after a failure here the caller
  // carries on, without the click having been made.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return control.IsShownOnScreen(); })) << "the response is not on screen";
  wxUIActionSimulator user;
  const wxSize size = control.GetSize();
  const wxPoint middle = control.ClientToScreen(wxPoint(size.x / 2, size.y / 2));
  // The pointer is first put one pixel to the left, so the second call is a real movement even
  // when the pointer already stood on the middle from an earlier click.
  user.MouseMove(middle - wxPoint(1, 0));
  user.MouseMove(middle);
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds();
}

// Returns null both for a slot out of range and for a slot without a question, so loops over all
// slots can test the result alone. The pointer refers into the engine's questionnaire and is good
// only as long as that is.
const CQuestion* QuestionAt(const CMasqueSaisie& e, int slot) {
  if (slot < 0 || slot >= e.GetNbreReponse()) return nullptr;
  const int index = e.GetReponse(slot).GetQuestionIndex();
  return index < 0 ? nullptr : &e.GetQuestionnaire()->GetQuestion(index);
}

// Collects what the command writes on its standard output; error output comes along only if the
// command redirects it. When the pipe cannot be opened, status is left as the caller set it, so
// callers must start it at a value that means failure.
std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  // A line longer than the buffer comes in several pieces; as each piece is appended as it is, the
  // output is still whole.
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  status = pclose(pipe);
  return out;
}

// A whole answer of a walk, as a respondent gives it at a slot.
struct SGiven {
  // Closed questions use the codes; dates, numbers and open questions use the text. All three
  // fields stay empty when the respondent's answer could not be given.
  std::vector<std::int32_t> codes;
  std::string text;
  std::string message;  // the check message the answer raises (the interviewer goes on)
};

// The sample with its fieldwork and the screens the designer generates.
struct SampleVersions : ::testing::Test {
  // The steps build on one another in the same file: the survey is saved, interviews are added to
  // it, screens are generated and stored, and only then is the fixture's questionnaire read.
  // Without a display the skip is raised here and the test body does not run.
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    entrygui::PrepareProfile();
    path = folder.File("cafe.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(path));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(path, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
    {
      // This q hides the fixture's member on purpose of scope: the questionnaire used for
      // generation and the open store both end with the block, before the file is read again
      // below.
      CQuestionnaire q;
      ASSERT_TRUE(q.Read(path));
      FixedHeights heights;
      const int group = q.AddScreenGroupFromSettings(CGenerationSettings());
      duvodi::CScreenGeneration generation(&q, heights);
      generation.GenerateGroup(*q.GetAdrScreenGroup(group));
      CDBStructure store(path);
      ASSERT_TRUE(store.Open(false));
      ASSERT_TRUE(store.SauverEcrans(q)) << store.GetLastError();
    }
    nuvraentry::InstallEntryScreenServices();
    // The interviews the tests work on come from the current agent's list, so the name has to be
    // set before RunMain opens the application.
    nuvraentry::CIniFile ini;
    ini.SetSurname("Martin");
    ini.SetFirstname("Claire");
    // Read last, so the questionnaire used by Stored and by the checks is the one the file holds
    // once the screens are in it.
    ASSERT_TRUE(q.Read(path));
    q.PreparerSaisie();
  }
  // Opens the file anew at each call, so a test compares what is really stored and not what a form
  // still holds in memory. Null means the store did not open or the interview could not be read.
  // The result is built over the fixture's q and must not outlive it.
  std::unique_ptr<CMasqueSaisie> Stored(std::int32_t id) {
    auto m = std::make_unique<CMasqueSaisie>(&q);
    CDBStructure store(path);
    if (!store.Open(true) || !store.ReadMasque(*m, id, false)) return nullptr;
    return m;
  }
  // The position (1-based) in Martin's list of her first full-version
  // interview holding image answers (with `version` short, her first
  // short-version one), and its id.
  int FullVersionInterview(const std::vector<std::int32_t>& ids, std::int32_t& id, int skip = 0,
                           std::int32_t version = nuvsample::kVersionFull) {
    // The list is walked in its own order because the position returned is used to click through
    // it: an interview found at i = 2 gives 3, which the callers reach with First and two clicks
    // on Next.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      auto m = Stored(ids[i]);
      if (!m || m->GetVersion() != version) continue;
      const int img = SlotOf(*m, "IMG1");
      // Only the full version has to hold an answer at IMG1; this is also what lets the callers
      // expect a large number of answered fields for it.
      if (version == nuvsample::kVersionFull && (img < 0 || !m->GetReponse(img).EstTypeReponseLisible())) continue;
      // Only interviews that passed the tests above use up skip. With skip = 1 the first match
      // finds 1 > 0 and is passed, leaving 0; the second finds 0 > 0 false and is returned.
      if (skip-- > 0) continue;
      id = ids[i];
      return static_cast<int>(i) + 1;
    }
    // Zero means no match, and id is then left as the caller set it.
    return 0;
  }
  // Python's sqlite3 over the copy taken before and the file: the lines it
  // prints, every row of the interview the same but the fields of `changed`.
  void ExpectOnlyChanged(const std::string& copy, std::int32_t id, const std::string& changed, int fewest = 60) {
    // The caller names the question by its shortcut, while the script is given the question's
    // code, followed by a semicolon.
    const CQuestion& question = q.GetQuestion(q.FindQuestionByShortcut(changed));
    // Starts as a failure, since RunCommand does not touch it when the command cannot be started.
    int status = -1;
    const std::string out = RunCommand("python3 " + nuvtest::SourceDir() + "entry/app/tests/fixtures/same_interview.py '" + copy +
                                    "' '" + path + "' " + std::to_string(id) + " '" +
                                    std::to_string(question.GetCodeQuestion()) + ";' 2>&1",
                                status);
    ASSERT_EQ(status, 0) << out;
    // The script reports each unexpected difference with the word DIFF, so the whole output is
    // kept as the failure text.
    EXPECT_EQ(out.find("DIFF"), std::string::npos) << out;
    int rows = 0, answered = 0;
    // The output has to begin with both counts: sscanf returns 2 only when the two numbers were
    // read, which also catches a script that printed something else and still ended with 0.
    ASSERT_EQ(std::sscanf(out.c_str(), "ROWS %d ANSWERED %d", &rows, &answered), 2) << out;
    // Keeps the comparison from passing on a nearly empty interview. The bound is strict: with
    // fewest at 60, 60 answered fields fail and 61 pass.
    EXPECT_GT(answered, fewest) << "a whole interview (a full one with its images)";
  }
  void ChangeSexInFastEntry(std::int32_t version);
  // Declared before q and path, so it is destroyed after them; path names a file inside it.
  nuvtest::CTempFolder folder;
  std::string path;
  CQuestionnaire q;
};

// SEXE changed in fast entry on Martin's first interview of `version`: the
// file holds every other answer as the copy taken before does.
void SampleVersions::ChangeSexInFastEntry(std::int32_t version) {
  const std::string copy = folder.File("before.qes");
  // Both are filled inside the handler below. A fatal assertion there leaves only the lambda, so
  // id still at -1 afterwards tells that the interview was never found.
  std::int32_t id = -1, sexBefore = -1;
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    const auto* ids = d.Session().GetCurrentAgentInterviews();
    ASSERT_NE(ids, nullptr);
    const int position = FullVersionInterview(*ids, id, 0, version);
    ASSERT_GT(position, 0) << "Martin has no interview of version " << version;
    auto stored = Stored(id);
    sexBefore = stored->GetReponse(SlotOf(*stored, "SEXE")).GetCodes().at(0);
    // Copied once the application is open and just before the form is, so the copy differs from
    // the file only by what is done from here on.
    std::filesystem::copy_file(path, copy);
    ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FASTENTRY)));
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FIRST));
    // Queued before the click on IDC_MODIFY that opens the form, because the form is modal: the
    // lambda has to be ready to act as its user while that click is still being handled.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          // Finds a button of the bottom page by its resource number turned into the wxWidgets id.
          // The result is dereferenced at once, so the button must exist on that page.
          auto bar = [&](int button) -> wxWindow& {
            return *form.GetBottomPage()->FindWindow(platform::ui::CDialog::WxIdOf(button));
          };
          // The form is walked from the first interview, so position - 1 clicks are needed. The
          // check that follows makes sure the form shows the interview read earlier before any key
          // can change it; GetPosition counts from 1, hence the - 1 in the index.
          for (int k = 1; k < position; ++k) u.Click(bar(CFastEntryEntryDlg::IDC_NEXT));
          ASSERT_EQ(form.GetInterviewList()[static_cast<std::size_t>(form.GetPosition() - 1)], id);
          // The form stands on SEXE: the other code typed moves on.
          const int sex = SlotOf(*form.GetEngine(), "SEXE");
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetBottomPage()->GetCurrentResponse() == sex; }));
          // What is typed is the entry code, not the stored one: if the answer held is the first
          // response's code, "2" picks the other sex, otherwise "1" does. Typing the code already
          // stored would change nothing and the save question would not come.
          u.Type(sexBefore == q.GetQuestion(q.FindQuestionByShortcut("SEXE")).GetModalite(0).GetCode() ? "2" : "1");
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != sex; }, 3000));
          // Escape is what raises this question, so its answer must be waiting before the key is
          // sent.
          nuvtest::Prompter().AnswerMessage(IDYES, "modified. Do you want to save it?");
          u.Key(WXK_ESCAPE);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    // Nothing may be left in the queue: a form that did not open, or closed without asking to
    // save, would leave its prepared answer behind.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  ASSERT_GE(id, 0);
  auto after = Stored(id);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->GetReponse(SlotOf(*after, "SEXE")).GetCodes().at(0), sexBefore);
  EXPECT_EQ(after->GetVersion(), version);
  // The short version asks fewer questions, so fewer answered fields are expected: more than 20
  // against more than 60.
  ExpectOnlyChanged(copy, id, "SEXE", version == nuvsample::kVersionFull ? 60 : 20);
}

TEST_F(SampleVersions, AFullVersionInterviewChangedInFastEntryKeepsEveryOtherAnswer) {
  ChangeSexInFastEntry(nuvsample::kVersionFull);
}

TEST_F(SampleVersions, AShortVersionInterviewChangedInFastEntryKeepsEveryOtherAnswer) {
  ChangeSexInFastEntry(nuvsample::kVersionShort);
}

TEST_F(SampleVersions, AFullVersionInterviewChangedThroughItsScreensKeepsEveryOtherAnswer) {
  const std::string copy = folder.File("before.qes");
  std::int32_t id = -1, sexBefore = -1;
  const CQuestion& sexQuestion = q.GetQuestion(q.FindQuestionByShortcut("SEXE"));
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    const auto* ids = d.Session().GetCurrentAgentInterviews();
    ASSERT_NE(ids, nullptr);
    // With skip at 1 the second matching interview is taken, so its position is at least 2 and the
    // Next button is used on the way to it.
    const int position = FullVersionInterview(*ids, id, 1);
    ASSERT_GT(position, 0);
    auto stored = Stored(id);
    sexBefore = stored->GetReponse(SlotOf(*stored, "SEXE")).GetCodes().at(0);
    // The code of the sex not stored, taken from the first two responses of the question. Unlike
    // in fast entry, the screen's control is found by this stored code.
    const std::int32_t other = sexBefore == sexQuestion.GetModalite(0).GetCode() ? sexQuestion.GetModalite(1).GetCode()
                                                                                 : sexQuestion.GetModalite(0).GetCode();
    std::filesystem::copy_file(path, copy);
    int shown = 0;
    // The callback is run for each screen window that is made; it sets the window up and queues a
    // handler for it, so each screen shown finds its own simulated user.
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      // A fixed rectangle keeps the layout the same whatever the size of the display, so the
      // responses to be clicked stand where they are expected.
      w.m_forcedRect = wxRect(0, 0, 1000, 700);
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow&) {
            ++shown;
            const int slot = SlotOf(*w.GetEngine(), "SEXE");
            // A screen holds one control for each response of a closed question. The slot and kind
            // narrow the controls to the choices of SEXE, and the response code of the matching
            // screen element picks the one to click.
            for (const auto& [element, c] : w.Controls())
              if (c.m_position == slot && (c.m_kind == kElemSingle || c.m_kind == kElemMultiple) &&
                  w.GetScreen().GetAdrElement(element)->GetCodeModalite() == other)
                ClickControl(*c.m_window);
            nuvtest::Prompter().AnswerMessage(IDYES, "save this interview");
            wxUIActionSimulator keyboard;
            keyboard.MouseMove(w.GetDialog()->ClientToScreen(wxPoint(2, 2)));
            nuvtest::PumpRounds(5);
            keyboard.Char(WXK_ESCAPE);
            EXPECT_TRUE(nuvtest::PumpUntil([&] { return !w.IsOpen(); }, 3000));
          },
          duvodi::CScreenWnd::kTemplate);
    });
    ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_SCREENS)));
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FIRST));
    for (int k = 1; k < position; ++k) user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEXT));
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    // Escape on the first screen must end the interview: a second screen would raise the count to
    // 2.
    EXPECT_EQ(shown, 1);
  });
  ASSERT_GE(id, 0);
  auto after = Stored(id);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->GetReponse(SlotOf(*after, "SEXE")).GetCodes().at(0), sexBefore) << "the screen's change is stored";
  EXPECT_EQ(after->GetVersion(), nuvsample::kVersionFull);
  ExpectOnlyChanged(copy, id, "SEXE");
}

// Modify through the screens, then Stop: passing screens unchanged (Next,
// a go-to back to the first question) is no change, so Stop asks nothing
// and the file stays byte for byte as it was; one answer changed asks, and
// Yes stores that answer alone (with its time on screen), every other field
// as the copy taken before holds it.
TEST_F(SampleVersions, StopAfterScreensPassedUnchangedAsksNothingAndWritesNothing) {
  // The first three values are action numbers handed as they are to DoAction. The last is the
  // test's own: it clicks the other sex and then acts as kNext, and is never passed to DoAction.
  enum Step { kNext = 1, kStop = 2, kGoToFirst = 4, kChangeSex = 10 };
  struct SCase {
    const char* name;
    std::vector<int> steps;  // one a screen shown
    bool asks;
  };
  // The cases share one file and run in this order. The first three must leave it untouched, and
  // the only one that writes comes last, so each starts from the state the fieldwork left.
  const SCase cases[] = {{"Next, Next, Stop", {kNext, kNext, kStop}, false},
                         {"Next, go-to SEXE, Stop", {kNext, kGoToFirst, kStop}, false},
                         {"Next, go-to SEXE, Next, Stop", {kNext, kGoToFirst, kNext, kStop}, false},
                         {"SEXE changed, Next, Next, Stop", {kChangeSex, kNext, kNext, kStop}, true}};
  // Reads the whole file in binary mode, so the comparison is made on the bytes themselves without
  // any translation of line ends.
  auto bytes = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const CQuestion& sexQuestion = q.GetQuestion(q.FindQuestionByShortcut("SEXE"));
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is built from the case's place in the array, which works because c is a reference
    // into it: the third case gives "before-2.qes".
    const std::string copy = folder.File(std::string("before-") + std::to_string(&c - cases) + ".qes");
    std::int32_t id = -1, sexBefore = -1;
    int shown = 0;
    entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
      ASSERT_TRUE(d.SelectTab(1));
      nuvraentry::CInterviewPage& page = d.InterviewPage();
      const auto* ids = d.Session().GetCurrentAgentInterviews();
      ASSERT_NE(ids, nullptr);
      const int position = FullVersionInterview(*ids, id);
      ASSERT_GT(position, 0);
      auto stored = Stored(id);
      sexBefore = stored->GetReponse(SlotOf(*stored, "SEXE")).GetCodes().at(0);
      const std::int32_t other = sexBefore == sexQuestion.GetModalite(0).GetCode() ? sexQuestion.GetModalite(1).GetCode()
                                                                                   : sexQuestion.GetModalite(0).GetCode();
      // Overwriting is allowed here, unlike in the other tests, which take a single copy each.
      std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
      page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
        w.m_forcedRect = wxRect(0, 0, 1000, 700);
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow&) {
              // With three steps, the screens shown find 0, 1 and 2 in the counter and take their
              // step; a fourth finds 3 and is past the end, so it stops the interview instead of
              // reading beyond the vector.
              const bool past = shown >= static_cast<int>(c.steps.size());
              const int step = past ? kStop : c.steps[static_cast<std::size_t>(shown)];
              // Counted before the action is done, because the action may bring up the next
              // screen, whose handler uses this counter to choose its step.
              ++shown;
              // A screen more than the case has: a question came where none
              // should; No ends the interview (the count of screens fails).
              if (past) nuvtest::Prompter().AnswerMessage(IDNO, "save this interview");
              if (step == kChangeSex) {
                const int slot = SlotOf(*w.GetEngine(), "SEXE");
                for (const auto& [element, control] : w.Controls())
                  if (control.m_position == slot && (control.m_kind == kElemSingle || control.m_kind == kElemMultiple) &&
                      w.GetScreen().GetAdrElement(element)->GetCodeModalite() == other)
                    ClickControl(*control.m_window);
                // The change and the move on are done on one screen, so kChangeSex counts as a
                // single step: the last case has four steps and must show four screens.
                w.DoAction(kNext);
              } else if (step == kGoToFirst) {
                // The go-to list is itself a modal dialog opened by DoAction, so its handler has
                // to be queued before the action is called.
                nuvtest::Prompter().AnswerDialog(
                    [&](platform::ui::CModalWindow& dialog) {
                      CDialogUser u(dialog);
                      ASSERT_TRUE(u.Ready());
                      auto& go = static_cast<duvodi::CMasqueGotoDlg&>(u.Dialog());
                      auto* list = go.GetList();
                      ASSERT_NE(list, nullptr);
                      // The row is looked up from the slot, as the list need not have one row for
                      // each slot; a negative row means SEXE is not offered.
                      const long row = list->RowOfSlot(SlotOf(*w.GetEngine(), "SEXE"));
                      ASSERT_GE(row, 0);
                      list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                      u.Click(*go.GetDlgItem(IDOK));
                    },
                    duvodi::CMasqueGotoDlg::IDD);
                w.DoAction(kGoToFirst);
              } else {
                if (step == kStop && c.asks) nuvtest::Prompter().AnswerMessage(IDYES, "save this interview");
                w.DoAction(step);
              }
              // If the action was refused and the screen is still up, it is stopped, so the run
              // ends and the checks below report the failure instead of waiting on an open window.
              if (w.IsOpen()) w.DoAction(kStop);
            },
            duvodi::CScreenWnd::kTemplate);
      });
      ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_SCREENS)));
      user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FIRST));
      for (int k = 1; k < position; ++k) user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEXT));
      user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    });
    // A fatal failure inside the handlers left only the lambda it was in. Checking for it here
    // ends the test before the next case is run on a file in an unknown state.
    ASSERT_FALSE(HasFatalFailure());
    // Both too few and too many screens fail, so a go-to that did not move, or a save question
    // that brought the interview back, shows up here.
    EXPECT_EQ(shown, static_cast<int>(c.steps.size()));
    if (!c.asks) {
      // Compared inside EXPECT_TRUE so that a failure prints the short message and not the content
      // of two binary files.
      EXPECT_TRUE(bytes(path) == bytes(copy)) << "the file changed";
      continue;
    }
    auto after = Stored(id);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->GetReponse(SlotOf(*after, "SEXE")).GetCodes().at(0), sexBefore);
    ExpectOnlyChanged(copy, id, "SEXE");
  }
}

// What the respondent of `respondent` answers at the slot the engine stands
// on, drawn on a copy so the engine keyed is left to the user's keys.
SGiven Answer(const CMasqueSaisie& e, CRandomSequence& rng) {
  // The probe takes the answer and is then dropped, but rng is the caller's and moves on. Answer
  // must therefore be called once for each question, in the order of the walk, or the following
  // answers would no longer be this respondent's.
  CMasqueSaisie probe(e);
  std::string why;
  SGiven given;
  if (!nuvsample::AnswerAtSlot(probe, e.m_currentPosition, rng, why)) return given;
  given.codes = probe.GetReponse(e.m_currentPosition).GetCodes();
  given.text = probe.GetReponse(e.m_currentPosition).GetReponse();
  CMasqueSaisie::ErrorPtr message;
  // Only a filter that fails and also gives a message counts; its text is what the caller then
  // prepares an answer for.
  if (!probe.IsValidityFilterOK(e.m_currentPosition, message) && message) given.message = message->m_message;
  return given;
}

// A respondent fit for the keyboard: a coffee drinker who reaches the
// favourite brand in the full version, gives no other-specify text and
// meets no blocking check (walked on seed `seed`).
bool KeyableDrinker(CQuestionnaire& q, int respondent, std::int32_t seed, std::map<std::string, int>& why) {
  // Rehearses the whole interview without any window, on the version and seed the application is
  // expected to use. Each reason for turning a respondent down is counted in why, so a search that
  // finds nobody can say what stood in the way.
  CMasqueSaisie e(&q);
  e.SetVersion(nuvsample::kVersionFull);
  if (!e.Creer(seed)) return false;
  // The tests start the sequence of the same respondent again once one is found, so what they key
  // follows the answers tried here.
  CRandomSequence rng = nuvsample::Respondent(respondent);
  bool favourite = false;
  // The limit of 1000 steps only stops a walk that would not come to an end.
  for (int steps = 0; steps < 1000 && e.Avancer(); ++steps) {
    const int slot = e.m_currentPosition;
    std::string refused;
    // The comma expression counts the reason and then gives false as the value returned.
    if (!nuvsample::AnswerAtSlot(e, slot, rng, refused)) return ++why["refused"], false;
    for (std::int32_t c : e.GetReponse(slot).GetCodes())
      if (c <= nuv::kCodeOtherSpecify) return ++why["other text"], false;  // typed in its own box
    CMasqueSaisie::ErrorPtr message;
    // Messages that do not block are accepted, because the tests can answer Yes to them and go on;
    // a blocking one would hold the form on the question.
    if (!e.IsValidityFilterOK(slot, message) && message && message->IsBlocking()) return ++why["blocking message"], false;
    favourite = favourite || QuestionAt(e, slot)->GetShortcut() == "PREFEREE";
  }
  if (!favourite) return ++why["no favourite"], false;
  if (e.IsIncomplete()) return ++why["incomplete"], false;
  if (!e.GetRoutingMessages().empty()) return ++why["routing message"], false;
  return true;
}

// Gives the reasons in alphabetical order, each with a space in front so that the text follows on
// from a message: three incomplete and forty without favourite give " incomplete: 3 no favourite:
// 40".
std::string Why(const std::map<std::string, int>& why) {
  std::string text;
  for (const auto& [k, n] : why) text += " " + k + ": " + std::to_string(n);
  return text;
}

// The stored interview equals a fresh walk of its own answers, in its
// version, and its favourite brand is one of those drunk.
void ExpectFreshWalkWithFavourite(CQuestionnaire& q, const CMasqueSaisie& stored) {
  EXPECT_EQ(stored.GetVersion(), nuvsample::kVersionFull);
  const int bues = SlotOf(stored, "BUES"), favourite = SlotOf(stored, "PREFEREE");
  ASSERT_TRUE(stored.GetReponse(favourite).EstTypeReponseLisible()) << "PREFEREE is stored";
  ASSERT_EQ(stored.GetReponse(favourite).GetCodes().size(), 1u);
  const auto& drunk = stored.GetReponse(bues).GetCodes();
  // The favourite's code is looked for among the codes of BUES directly, so the two questions must
  // use the same codes for the same brand.
  EXPECT_NE(std::find(drunk.begin(), drunk.end(), stored.GetReponse(favourite).GetCodes()[0]), drunk.end());
  // The second engine gets the stored version and seed before it walks, so that it starts on the
  // same terms as the interview that was keyed.
  CMasqueSaisie fresh(&q);
  fresh.SetVersion(stored.GetVersion());
  ASSERT_TRUE(fresh.Creer(stored.GetSeed()));
  // The fresh engine decides the route and the stored interview only supplies the answers. A
  // question on the route whose stored answer is missing or not allowed is refused, which ends in
  // the failure below.
  for (int steps = 0; steps < 1000 && fresh.Avancer(); ++steps) {
    const int s = fresh.m_currentPosition;
    const CReponse& r = stored.GetReponse(s);
    CMasqueSaisie::ErrorPtr err;
    const CQuestion& question = *QuestionAt(fresh, s);
    // Each kind of question has its own way in: closed ones take the codes, the others the stored
    // text, with open questions as the remaining case.
    bool ok = question.EstFermee() ? fresh.StockerReponseModalite(s, true, r.GetCodes(), err)
              : question.EstDate() ? fresh.StockerReponseDate(s, r.GetReponse(), true, err)
              : question.EstNumerique() ? fresh.StockerReponseNumerique(s, r.GetReponse(), true, err)
                                        : fresh.StockerReponseOuverte(s, r.GetReponse(), true, err);
    if (!ok) {
      // Lists every slot that holds the same question with its state and text, because an answer
      // stored at another repeat of a loop explains the refusal better than the message alone.
      std::string held;
      for (int k = 0; k < stored.GetNbreReponse(); ++k)
        if (QuestionAt(stored, k) && QuestionAt(stored, k)->GetShortcut() == question.GetShortcut())
          held += " [" + std::to_string(k) + " state " + std::to_string(stored.GetReponse(k).GetState()) + " '" +
                  stored.GetReponse(k).GetReponse() + "']";
      FAIL() << question.GetShortcut() << " at " << s << ": " << (err ? err->m_message : "") << "; stored" << held;
    }
  }
  for (int s = 0; s < fresh.GetNbreReponse(); ++s) {
    if (fresh.GetReponse(s).IsIteration()) continue;
    // A table loop chooses nothing; the store keeps the items it went through.
    if (QuestionAt(fresh, s) && QuestionAt(fresh, s)->EstBoucle() && QuestionAt(fresh, s)->GetTypeQuestion() == nuv::kLoopTable)
      continue;
    const std::string name = QuestionAt(fresh, s) ? QuestionAt(fresh, s)->GetShortcut() : "?";
    // Tested in both directions: an answer the fresh walk has and the store lacks fails, and so
    // does one the store kept on a route the fresh walk does not take. The contents are compared
    // only where the fresh walk has an answer.
    EXPECT_EQ(stored.GetReponse(s).EstTypeReponseLisible(), fresh.GetReponse(s).EstTypeReponseLisible()) << name;
    if (!fresh.GetReponse(s).EstTypeReponseLisible()) continue;
    EXPECT_EQ(stored.GetReponse(s).GetCodes(), fresh.GetReponse(s).GetCodes()) << name;
    EXPECT_EQ(stored.GetReponse(s).GetReponse(), fresh.GetReponse(s).GetReponse()) << name;
  }
}

// The seed the next new interview takes: above every stored one.
std::int32_t NextSeedOf(const std::string& path) {
  // Takes the highest of the seed in the settings and the seeds stored, plus one: 12 in the
  // settings with 5, 40 and 17 stored gives 41. The tests check this against the seed really used.
  CDBStructure store(path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  // These are not fatal assertions because those cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(store.Open(true));
  EXPECT_TRUE(store.GetInterviewIds(ids, seeds, agents, done));
  std::int32_t highest = nuvraentry::CIniFile().GetSeed();
  for (std::int32_t s : seeds) highest = std::max(highest, s);
  return highest + 1;
}

TEST_F(SampleVersions, ADrinkerKeyedInFastEntryAnswersTheFavouriteBrandAmongThoseDrunk) {
  // The seed has to be known before the search, as a respondent is judged on the interview that
  // this seed creates.
  const std::int32_t seed = NextSeedOf(path);
  int respondent = 1;
  std::map<std::string, int> why;
  while (respondent < 400 && !KeyableDrinker(q, respondent, seed, why)) ++respondent;
  // The search tries 1 to 399; reaching 400 means nobody fitted, and the counted reasons are
  // printed.
  ASSERT_LT(respondent, 400) << "no drinker to key:" << Why(why);
  // A new sequence for the respondent chosen, starting from the first draw; the one used in the
  // search has been used up.
  CRandomSequence rng = nuvsample::Respondent(respondent);
  std::vector<std::int32_t> written;
  std::vector<std::string> listed;  // PREFEREE's enabled entries as the form lists them
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FASTENTRY)));
    entrygui::AnswerVersion(0);  // "Complète", asked before the form opens
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          ASSERT_EQ(form.GetEngine()->GetVersion(), nuvsample::kVersionFull) << "the version chosen";
          // The respondent was chosen on this seed, so with another one the form could ask other
          // questions than those tried beforehand.
          ASSERT_EQ(form.GetEngine()->GetSeed(), seed);
          // The limit makes a form that goes round in circles end the loop instead of keeping the
          // test running.
          for (int guard = 0; guard < 400; ++guard) {
            // Asked from the form again at each turn, so the loop does not depend on the form
            // keeping one and the same engine.
            CMasqueSaisie& e = *form.GetEngine();
            const int slot = e.m_currentPosition;
            const CQuestion* question = QuestionAt(e, slot);
            ASSERT_NE(question, nullptr);
            if (!question->EstQuestion()) {
              // A chapter: Enter goes on; a loop showing the items it goes
              // through (one box each): Page Down goes on with them.
              u.Key(question->EstBoucle() ? WXK_PAGEDOWN : WXK_RETURN);
              ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 3000))
                  << "the form stays on " << question->GetShortcut();
              continue;
            }
            const SGiven given = Answer(e, rng);
            const bool last = question->GetShortcut() == "MERCI";
            // The message comes up while the keys below are being handled, so its answer is queued
            // before anything is typed.
            if (!given.message.empty()) nuvtest::Prompter().AnswerMessage(IDYES, given.message);
            if (last) {
              // Two prompts follow the last question: Yes starts another interview, then giving up
              // its choice of version leaves the form with just the one that was keyed.
              nuvtest::Prompter().AnswerMessage(IDYES, "Question completed. Do you want to start a new one?");
              entrygui::AnswerVersion(-1);  // the next interview begun: none chosen
            }
            if (question->EstFermee()) {
              // Maps between the codes stored and the codes a clerk types, for this question in
              // the current language.
              const duvodi::SEntryCodes codes = duvodi::BuildEntryCodes(*question, q.GetCurrentLanguage(), "", "");
              if (question->GetShortcut() == "PREFEREE") {
                // What the page's list offers: its entries not excluded.
                const duvodi::CFastEntryClosedList& list = *form.GetBottomPage()->GetClosedPage()->List();
                // The list's entries and the responses are read with the same index k below, which
                // only makes sense if there are as many of one as of the other.
                ASSERT_EQ(list.GetItemCount(), codes.responses.size());
                for (std::size_t k = 0; k < codes.responses.size(); ++k)
                  if (!list.m_excluded[k] && codes.responses[k].id > 0) listed.push_back(codes.responses[k].code);
              }
              for (std::int32_t c : given.codes) {
                // The respondent's answer is a stored code; its place in the table gives the text
                // to type. A negative place would mean the clerk has no way to key that answer.
                const int at = codes.IndexOfId(c);
                ASSERT_GE(at, 0) << question->GetShortcut() << " has no entry code for " << c;
                u.Type(codes.CodeText(at));
                // Lets the form deal with each code before the next is typed, as a question may
                // take several.
                nuvtest::PumpRounds(3);
              }
            } else if (question->EstDate()) {
              // The ISO form, which the form reads in any locale.
              int year = 0, month = 0, day = 0;
              // The parts are read and written again at full width, so an answer such as
              // "2024-3-5" is typed as "2024-03-05".
              ASSERT_EQ(std::sscanf(given.text.c_str(), "%d-%d-%d", &year, &month, &day), 3) << given.text;
              char iso[16];
              std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
              u.Type(iso);
            } else if (std::any_of(given.text.begin(), given.text.end(), [](unsigned char c) { return c >= 0x80; })) {
              // The key simulator types no accented letter: the text goes into the field.
              auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
              ASSERT_NE(field, nullptr) << question->GetShortcut() << ": no field has the focus";
              // ChangeValue sets the text without sending a text event, so the form does not move
              // on by itself; the Enter keys sent below do that.
              field->ChangeValue(wxString::FromUTF8(given.text));
            } else {
              u.Type(given.text);
            }
            // A code or a number that fills its box moves on by itself; Enter ends the others.
            for (int k = 0; k < 8 && !nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 60); ++k)
              u.Key(WXK_RETURN);
            // Leaves before the check on the position, which has no meaning once the interview is
            // finished.
            if (last) break;
            ASSERT_NE(form.GetEngine()->m_currentPosition, slot) << "the form stays on " << question->GetShortcut();
          }
          // The prompts after the last question must have been answered before the list of
          // interviews is read, or the one just keyed might not be in it.
          ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
          written = form.GetFullList();
          u.Key(WXK_ESCAPE);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  ASSERT_FALSE(written.empty());
  EXPECT_FALSE(listed.empty()) << "the form lists the brands drunk at PREFEREE";
  auto stored = Stored(written.back());
  ASSERT_NE(stored, nullptr);
  // Compares the number of entries offered with the number of brands drunk; that the one chosen is
  // among them is checked by the walk that follows.
  EXPECT_EQ(listed.size(), stored->GetReponse(SlotOf(*stored, "BUES")).GetCodes().size());
  ExpectFreshWalkWithFavourite(q, *stored);
}

TEST_F(SampleVersions, ADrinkerKeyedThroughTheScreensAnswersTheFavouriteBrandAmongThoseDrunk) {
  const std::int32_t seed = NextSeedOf(path);
  int respondent = 1;
  std::map<std::string, int> why;
  while (respondent < 400 && !KeyableDrinker(q, respondent, seed, why)) ++respondent;
  ASSERT_LT(respondent, 400) << "no drinker to key:" << Why(why);
  CRandomSequence rng = nuvsample::Respondent(respondent);
  // Declared outside the window callback, like rng and favouriteShown, because each screen has its
  // own handler and all of them add to the same interview.
  int screens = 0;
  std::vector<std::int32_t> favouriteShown;  // the brands PREFEREE's screen offers
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = wxRect(0, 0, 1000, 700);
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow&) {
            ++screens;
            CMasqueSaisie& e = *w.GetEngine();
            // The screen's questions in walk order, each answered as the respondent does.
            CMasqueSaisie walk(e);
            // A screen can hold several questions, and no more are answered than it has positions.
            // The loop ends earlier when the walk reaches a slot that is not on the screen, which
            // belongs to a later one.
            for (int i = 0; i < w.GetPositions().GetSize(); ++i) {
              const int slot = walk.m_currentPosition;
              const CQuestion* question = QuestionAt(walk, slot);
              if (!question || !question->EstQuestion()) break;
              bool onScreen = false;
              for (int k = 0; k < w.GetPositions().GetSize(); ++k) onScreen = onScreen || w.GetPositions()[k] == slot;
              if (!onScreen) break;
              const SGiven given = Answer(walk, rng);
              if (!given.message.empty()) nuvtest::Prompter().AnswerMessage(IDYES, given.message);
              // Only the controls that are visible count as offered: the screen has an element for
              // the other brands too, and what matters is what the respondent can see.
              if (question->GetShortcut() == "PREFEREE")
                for (const auto& [element, c] : w.Controls())
                  if (c.m_position == slot && (c.m_kind == kElemSingle || c.m_kind == kElemMultiple) &&
                      c.m_window->IsShown())
                    favouriteShown.push_back(w.GetScreen().GetAdrElement(element)->GetCodeModalite());
              if (question->EstFermee()) {
                // One click for each code, so a question with several answers has each of its
                // choices marked in turn.
                for (std::int32_t code : given.codes)
                  for (const auto& [element, c] : w.Controls())
                    if (c.m_position == slot && (c.m_kind == kElemSingle || c.m_kind == kElemMultiple) &&
                        w.GetScreen().GetAdrElement(element)->GetCodeModalite() == code)
                      ClickControl(*c.m_window);
              } else if (question->EstDate()) {
                int year = 0, month = 0, day = 0;
                ASSERT_EQ(std::sscanf(given.text.c_str(), "%d-%d-%d", &year, &month, &day), 3) << given.text;
                const auto* c = w.FindControl(kElemDate, slot);
                ASSERT_NE(c, nullptr) << question->GetShortcut() << " has no date control";
                // The months of wxDateTime start at 0 for January, hence the - 1: a 3 in the text
                // becomes 2, which is March.
                static_cast<duvodi::CControlDateTime*>(c->m_window)
                    ->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                                          static_cast<wxDateTime::Month>(month - 1), year));
              } else {
                // A text answer stands in either a numeric or an open control; the first kind
                // found at this slot that is a CControlOpen gets the text.
                for (std::int16_t kind : {kElemNumeric, kElemOpen})
                  if (const auto* c = w.FindControl(kind, slot))
                    if (auto* entry = dynamic_cast<duvodi::CControlOpen*>(c->m_window)) {
                      entry->SetFocus();
                      entry->ChangeValue(given.text);
                      break;
                    }
              }
              CMasqueSaisie::ErrorPtr err;
              // The same answer goes into the copy, so that its next step follows the routing this
              // answer leads to.
              if (question->EstFermee()) walk.StockerReponseModalite(slot, true, given.codes, err);
              else if (question->EstDate()) walk.StockerReponseDate(slot, given.text, true, err);
              else if (question->EstNumerique()) walk.StockerReponseNumerique(slot, given.text, true, err);
              else walk.StockerReponseOuverte(slot, given.text, true, err);
              if (!walk.Avancer()) break;
            }
            // The numbers are those of Next and Stop. The messages prepared above are used up by
            // the first; if the screen is still open after it, the second closes it, so the run
            // ends and the checks below fail instead of waiting.
            w.DoAction(1);
            if (w.IsOpen()) w.DoAction(2);
          },
          duvodi::CScreenWnd::kTemplate);
    });
    ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_SCREENS)));
    entrygui::AnswerVersion(0);  // "Complète"
    const int before = page.GetCount();
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    // Exactly one interview has to be added, whatever the number of screens it took.
    ASSERT_EQ(page.GetCount(), before + 1);
  });
  // Makes sure the answers really went through a long series of screens and that the interview did
  // not stop early.
  EXPECT_GT(screens, 20);
  CDBStructure store(path);
  std::vector<std::int32_t> all;
  ASSERT_TRUE(store.Open(true));
  ASSERT_TRUE(store.GetInterviewIds(all));
  // The last id is taken for the new interview, and the check on the seed confirms that it is.
  auto stored = Stored(all.back());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetSeed(), seed);
  const auto& drunk = stored->GetReponse(SlotOf(*stored, "BUES")).GetCodes();
  // Compared as sets, because the screen may show the brands in another order than the one they
  // were answered in.
  EXPECT_EQ(std::set<std::int32_t>(favouriteShown.begin(), favouriteShown.end()),
            std::set<std::int32_t>(drunk.begin(), drunk.end()))
      << "PREFEREE's screen offers the brands drunk";
  ExpectFreshWalkWithFavourite(q, *stored);
}

// AGE takes whole numbers (no decimals): a number with decimals put in its
// field is refused with the engine's message 13 and the form stays there;
// a whole number, however written, is taken and stored.
TEST_F(SampleVersions, ANumberWithMoreDecimalsThanTheQuestionAllowsIsRefusedInFastEntry) {
  // The number taken has to stay last, since it moves the form off AGE. "30,0" passes because its
  // decimal is zero and is kept as 30, while "3e-1" is 0.3 and so has a decimal although it is
  // written without a separator.
  struct SCase {
    const char* text;
    bool refused;
  } cases[] = {{"30.5", true}, {"1.23456789", true}, {"30,25", true}, {"3e-1", true}, {"30,0", false}};
  std::vector<std::int32_t> written;
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& page = d.InterviewPage();
    ASSERT_TRUE(user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_FASTENTRY)));
    entrygui::AnswerVersion(0);
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          CMasqueSaisie* e = form.GetEngine();
          const int sex = SlotOf(*e, "SEXE"), age = SlotOf(*e, "AGE");
          // SEXE may come after one or more captions; each Enter passes one, and five turns at
          // most keep the loop from going on if the form does not move.
          for (int guard = 0; guard < 5 && e->m_currentPosition != sex; ++guard) {
            const int at = e->m_currentPosition;
            u.Key(WXK_RETURN);  // the chapter's caption
            nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != at; }, 2000);
            e = form.GetEngine();
          }
          ASSERT_EQ(e->m_currentPosition, sex);
          u.Type("1");
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition == age; }, 3000));
          // The engine moves first and the page follows, so both have to stand on AGE before the
          // field with the focus is looked for.
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetBottomPage()->GetCurrentResponse() == age; }));
          for (const SCase& c : cases) {
            SCOPED_TRACE(c.text);
            // Looked up again for each case, since after a refusal the focus has to be back in the
            // field for the clerk to correct it.
            auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
            ASSERT_NE(field, nullptr) << "AGE's field has no focus";
            field->ChangeValue(c.text);  // as pasted: the typed keys move on after two characters
            if (c.refused) nuvtest::Prompter().AnswerMessage(IDOK, "Le nombre de décimales est trop grand.");
            u.Key(WXK_RETURN);
            if (c.refused) {
              // The queue is empty only once the message has been shown and answered, which proves
              // that the number was refused with this text.
              EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
              // A few more rounds give a wrongly accepted number the time to move the form, so the
              // check on the position means something.
              nuvtest::PumpRounds(5);
              EXPECT_EQ(form.GetEngine()->m_currentPosition, age);
              // A refused number must leave nothing behind in the engine, not even a rounded one.
              EXPECT_FALSE(form.GetEngine()->GetReponse(age).EstTypeReponseLisible());
            } else {
              EXPECT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != age; }, 3000));
            }
          }
          EXPECT_EQ(form.GetEngine()->GetReponse(age).GetReponse(), "30");
          // The interview is left after two answers, so closing asks whether to keep it; Yes is
          // needed for the store to be read afterwards.
          nuvtest::Prompter().AnswerMessage(IDYES, "modified. Do you want to save it?");
          u.Key(WXK_ESCAPE);
          ASSERT_TRUE(u.WaitClosed());
          // Read after the form has closed, since the interview is saved only on closing, but
          // still inside the handler, where the form can be used.
          written = form.GetFullList();
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*page.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  ASSERT_FALSE(written.empty());
  auto stored = Stored(written.back());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetReponse(SlotOf(*stored, "AGE")).GetReponse(), "30");
}

}  // namespace sampleversions
