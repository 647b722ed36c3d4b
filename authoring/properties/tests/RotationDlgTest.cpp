// The rotation dialog: its enabling and what OK returns.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "authoring/properties/LinkTypeDlg.h"
#include "authoring/properties/NewSemiOpenDlg.h"
#include "nuvcmn/Questionnaire.h"
#include "authoring/properties/RotationDlg.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Types.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
namespace ui = platform::ui;

// A negative seed means that none is used: -5 comes back as -1. The seed box is available for
// types 1 to 3 and the edit only while the box is ticked too; the alphabetic order disables both.
// Disabling does not untick the box, so a seed of 42 survives the change to type 4.
TEST(RotationDlg, SeedControlsFollowTheTypeAndOkReturnsTheSeedOnlyWhenTicked) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct Case {
    CRotationDlg::Subject subject;
    std::int16_t type;
    std::int32_t seed;
    // Clicking a radio changes the type that OK returns: alphabetic gives 4, circular gives 2.
    int click;       // a radio to click first, or 0
    bool tickSeed;   // click the seed box
    bool boxEnabled, editEnabled, alphabeticShown;
    std::int16_t typeAfter;
    std::int32_t seedAfter;
  } cases[] = {
      {CRotationDlg::kResponses, 1, -1, 0, false, true, false, true, 1, -1},
      {CRotationDlg::kResponses, 1, -1, CRotationDlg::IDC_ALPHABETIC, false, false, false, true, 4, -1},
      {CRotationDlg::kResponses, 2, 42, CRotationDlg::IDC_ALPHABETIC, false, false, false, true, 4, 42},
      {CRotationDlg::kResponses, 1, -1, 0, true, true, true, true, 1, 0},
      {CRotationDlg::kQuestions, 3, 7, 0, false, true, true, false, 3, 7},
      {CRotationDlg::kItems, 0, -5, CRotationDlg::IDC_CIRCULAR, false, true, false, true, 2, -1},
  };
  for (const Case& c : cases) {
    CRotationDlg dialog(c.subject, c.type, c.seed);
    // The answer is set up before DoModal, which returns only once the dialog is closed. The
    // lambda may capture by reference, because it runs inside that call while the dialog and the
    // case still exist. A failing ASSERT in it leaves only the lambda, so the result of DoModal is
    // checked separately.
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          ui::CDialog& d = user.Dialog();
          // Without a seed the edit shows "0", and that is why merely ticking the box returns 0
          // and not -1.
          EXPECT_EQ(d.GetDlgItemText(CRotationDlg::IDC_SEED), c.seed >= 0 ? std::to_string(c.seed) : "0");
          if (c.click) ASSERT_TRUE(user.Click(c.click));
          if (c.tickSeed) ASSERT_TRUE(user.Click(CRotationDlg::IDC_USE_SEED));
          // Lets the events of the clicks be handled before the state of the controls is read.
          nuvtest::PumpRounds(5);
          EXPECT_EQ(d.GetDlgItem(CRotationDlg::IDC_USE_SEED)->IsEnabled(), c.boxEnabled) << c.type;
          EXPECT_EQ(d.GetDlgItem(CRotationDlg::IDC_SEED)->IsEnabled(), c.editEnabled) << c.type;
          EXPECT_EQ(d.GetDlgItem(CRotationDlg::IDC_ALPHABETIC)->IsShown(), c.alphabeticShown);
          ASSERT_TRUE(user.Click(IDOK));
        },
        CRotationDlg::IDD);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetType(), c.typeAfter);
    EXPECT_EQ(dialog.GetSeed(), c.seedAfter);
  }
}

// A text counts only if the whole of it is an integer that fits 32 bits: "12x", an empty text and
// "99999999999" are all refused. "0" is a real seed, distinct from -1.
TEST(RotationDlg, ATypedSeedIsReturnedAndOneThatIsNoIntegerKeepsTheDialogOpen) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct Case {
    const char* typed;
    bool refused;         // the integer message, the dialog stays open
    std::int32_t seedAfter;  // after "7" replaces a refused text
  } cases[] = {{"123", false, 123}, {"0", false, 0},          {"abc", true, 7},
               {"", true, 7},       {"99999999999", true, 7}, {"12x", true, 7}};
  for (const Case& c : cases) {
    CRotationDlg dialog(CRotationDlg::kResponses, 1, -1);
    // A refused text brings up a message box on top of the dialog, so its answer has to be ready
    // as well, and only in those cases.
    if (c.refused) nuvtest::Prompter().AnswerMessage(IDOK);
    bool stayedOpen = false;
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          ui::CDialog& d = user.Dialog();
          ASSERT_TRUE(user.Click(CRotationDlg::IDC_USE_SEED));
          nuvtest::PumpRounds(5);
          ASSERT_TRUE(d.GetDlgItem(CRotationDlg::IDC_SEED)->IsEnabled());
          d.SetDlgItemText(CRotationDlg::IDC_SEED, c.typed);
          ASSERT_TRUE(user.Click(IDOK));
          // An accepted text has already closed the dialog with this OK, so its controls must not
          // be touched again. `stayedOpen` then remains false, as the check after DoModal expects.
          if (!c.refused) return;
          nuvtest::PumpRounds(5);
          stayedOpen = d.GetSafeHwnd()->IsShown();
          // Replaces the refused text so that the second OK can succeed and DoModal can return.
          d.SetDlgItemText(CRotationDlg::IDC_SEED, "7");
          ASSERT_TRUE(user.Click(IDOK));
        },
        CRotationDlg::IDD);
    ASSERT_EQ(dialog.DoModal(), IDOK) << c.typed;
    EXPECT_EQ(stayedOpen, c.refused) << c.typed;
    EXPECT_EQ(dialog.GetType(), 1);
    EXPECT_EQ(dialog.GetSeed(), c.seedAfter) << c.typed;
  }
}

// The same dialog serves three subjects, and its wording changes with the subject while the
// reverse radio keeps the same label. The alphabetic order is offered for responses and items, not
// for questions.
TEST(RotationDlg, EachSubjectNamesItsGroupAndFirstThreeRadios) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct Case {
    CRotationDlg::Subject subject;
    const char* group;
    const char* never;
    bool alphabetic;
  } cases[] = {{CRotationDlg::kQuestions, "Chapitre", "Ne jamais changer l'ordre des sous-variables", false},
               {CRotationDlg::kResponses, "Question", "Ne jamais changer l'ordre des réponses", true},
               {CRotationDlg::kItems, "Boucle", "Ne jamais changer l'ordre des éléments", true}};
  for (const Case& c : cases) {
    // Type 0 is "never change the order"; the seed of 3 checks that a stored seed stays visible
    // although it has no effect on that type.
    CRotationDlg dialog(c.subject, 0, 3);
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          ui::CDialog& d = user.Dialog();
          EXPECT_EQ(d.GetDlgItemText(CRotationDlg::IDC_GROUP), c.group);
          EXPECT_EQ(d.GetDlgItemText(CRotationDlg::IDC_NEVER), c.never);
          EXPECT_EQ(d.GetDlgItemText(CRotationDlg::IDC_REVERSE), "Inverser l'ordre");
          EXPECT_EQ(d.GetDlgItem(CRotationDlg::IDC_ALPHABETIC)->IsShown(), c.alphabetic);
          // Never: both seed controls disabled, the seed still shown.
          EXPECT_FALSE(d.GetDlgItem(CRotationDlg::IDC_USE_SEED)->IsEnabled());
          EXPECT_EQ(d.GetDlgItemText(CRotationDlg::IDC_SEED), "3");
          ASSERT_TRUE(user.Click(IDCANCEL));
        },
        CRotationDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
}

TEST(NewSemiOpenDlg, EmptyAndDuplicateAnswersAreRefusedAndTheFirstLetterGoesUpperCase) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CQuestion question(nuv::kElementQuestion, nuv::kTypeClosed, "Q1");
  question.AddSemiOpen(std::make_unique<CSemiOpen>(1, "Thé vert"));
  auto recoded = std::make_unique<CSemiOpen>(2, "Chicorée");
  // The state decides the wording of the refusal: a repeat of an answer in state 1 is called
  // invalid, while a repeat of the other one is called already present.
  recoded->SetState(1);
  question.AddSemiOpen(std::move(recoded));
  struct Case {
    const char* typed;
    const char* refusal;
  } cases[] = {{"", "Vous devez spécifier une nouvelle réponse"},
               {"thé VERT", "La réponse est déjà présente"},
               {"CHICORÉE", "Réponse invalide !"}};
  // The comparison ignores case for accented letters too: "CHICORÉE" matches "Chicorée".
  for (const Case& c : cases) EXPECT_EQ(CNewSemiOpenDlg::Refusal(&question, c.typed), c.refusal) << c.typed;
  CNewSemiOpenDlg dialog(&question);
  // One message box is expected, for the first text typed below. The second text is new, so OK
  // closes the dialog.
  nuvtest::Prompter().AnswerMessage(IDOK, "La réponse est déjà présente");
  nuvtest::Prompter().AnswerDialog(
      [](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Dialog().SetDlgItemText(CNewSemiOpenDlg::IDC_TEXT, "thé vert");
        ASSERT_TRUE(user.Click(IDOK));
        nuvtest::PumpRounds(5);
        user.Dialog().SetDlgItemText(CNewSemiOpenDlg::IDC_TEXT, "éclair au café");
        ASSERT_TRUE(user.Click(IDOK));
      },
      CNewSemiOpenDlg::IDD);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // The first letter is a two-byte character in UTF-8, so raising only the first byte would not
  // turn "é" into "É".
  EXPECT_EQ(dialog.m_text, "Éclair au café");
}

// Choices 2 to 4 are stored as they are, or with 4 added when exclusive: 2 becomes 6 and 4 becomes
// 8. Choices 0 and 1 have no exclusive form and ignore the flag.
TEST(LinkTypeDlg, ChoicesMapToStoredTypesAndCirclesAreRefused) {
  struct Case {
    int choice;
    bool exclusive;
    std::int16_t type;
  } cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {3, false, 3}, {4, false, 4},
               {2, true, 6},  {3, true, 7},  {4, true, 8},  {1, true, 1},  {0, true, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(LinkTypeFromChoice(c.choice, c.exclusive), c.type);
    // Starts with the opposite of the expected value, so the check passes only if the function
    // really writes the flag.
    bool exclusive = !c.exclusive;
    if (c.type >= 2) {
      EXPECT_EQ(ChoiceFromLinkType(c.type, exclusive), c.choice);
      EXPECT_EQ(exclusive, c.exclusive);
    }
  }
  // No choice produces type 5. It reads back as choice 0, and the caller's flag is expected to
  // keep its value.
  bool untouched = true;
  EXPECT_EQ(ChoiceFromLinkType(5, untouched), 0);
  EXPECT_TRUE(untouched);
  // Q1 <- Q2 <- Q3: linking Q1 to Q3 would close the circle.
  CQuestionnaire q;
  for (int id = 1; id <= 3; ++id) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q" + std::to_string(id));
    question->SetCodeQuestion(id);
    if (id > 1) {
      question->m_linkType = 1;
      // Each question takes the previous one as its source: Q2 from Q1 and Q3 from Q2.
      question->m_linkSource = id - 1;
    }
    q.AddQuestion(std::move(question));
  }
  auto open = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "O");
  open->SetCodeQuestion(9);
  q.AddQuestion(std::move(open));
  auto chapter = std::make_unique<CQuestion>(nuv::kElementChapter, 0, "C");
  chapter->SetCodeQuestion(10);
  q.AddQuestion(std::move(chapter));
  const CQuestion& q1 = q.GetQuestion(0);
  // Searching backwards from position 0 can match only at the start, so this compares the
  // beginning of the message and leaves the rest open.
  EXPECT_EQ(LinkRefusal(q, q1, &q.GetQuestion(2)).rfind("Vous ne pouvez sélectionner cette question", 0), 0u);
  // The second argument is the question to be linked, the third its source. Q3 already depends on
  // Q1 through Q2, so a direct link closes no circle; an empty text means the link is allowed.
  EXPECT_EQ(LinkRefusal(q, q.GetQuestion(2), &q1), "");
  // A question linked to itself is the shortest circle, but it gets a message of its own.
  EXPECT_EQ(LinkRefusal(q, q1, &q1), "Vous ne pouvez lier une question sur elle-même");
  EXPECT_EQ(LinkRefusal(q, q1, &q.GetQuestion(3)), "Vous ne pouvez faire une liaison sur ce type de question");
  EXPECT_EQ(LinkRefusal(q, q1, &q.GetQuestion(4)), "Vous ne pouvez faire une liaison sur un chapitre");
  EXPECT_EQ(LinkRefusal(q, q1, nullptr), "Pas de question sélectionnée");
}
