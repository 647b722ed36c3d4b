/*
 * Walks a questionnaire page by page and checks what each step leaves in the answer slots, on the
 * page's elements and in the walk position. AvancerEcran hands out a copy of the screen to show,
 * PreparerEcran fills that copy, StockerEcran stores its answers and moves on, and ReculerEcran
 * goes back. Tests edit the fixture's questionnaire in place, and the engine sees the edits
 * because it works on the same object. Other tests call IntegrerFiltre directly for the changes a
 * routing pass records, or check single entries without storing them.
 */
#include <gtest/gtest.h>

#include "nuvcmn/DataObject.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/AjaxImpact.h"
#include "nuvcmn/interview/MasqueLanguageContext.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/OdbcImportSource.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;
using Answer = CMasqueSaisie::SScreenAnswer;
using Errors = std::vector<CMasqueSaisie::ErrorPtr>;

namespace {

// The fixture survey with screens. Group 0 ("Desktop"): {S, M, N} with a
// label, one element per response of S and a list for M; {O, D}; {LQ};
// {KN}; {LLQ}; {A}. Group 1 ("Mobile"): one screen with S to D.
struct ScreenWalkTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CMasqueSaisie m{q.get()};
  // Indexes of screens in the questionnaire, filled by SetUp. They are not slots, which number the
  // answers of the interview.
  int first = -1, dates = -1, inLoop = -1, counter = -1, linked = -1, last = -1, mobile = -1;

  // The id must exist in the survey, since the pointer found is followed without a test.
  const CQuestion& Question(int id) {
    const CQuestion* question = nullptr;
    q->FindQuestionById(id, question);
    return *question;
  }
  // k is the rank of the response, from 0; the code returned is what answers and routings carry.
  std::int32_t Code(int id, int k) { return Question(id).GetModalite(k).GetCode(); }
  int Slot(int id) { return m.TrouverCodeQuestion(id, 2, -1); }

  // The screen takes ownership of the element, so the pointer returned lasts only as long as the
  // screen keeps it. A response of 0 stands for an element that serves the whole question.
  CElement* AddElementTo(CEcran& screen, std::int16_t kind, int id, std::int32_t response = 0, double top = 0) {
    auto e = std::make_unique<CElement>(kind);
    e->SetCodeQuestion(id);
    e->SetCodeModalite(response);
    e->m_rect = CRectDouble(100, top, 2000, 250);
    CElement* raw = e.get();
    screen.AddElement(std::move(e));
    return raw;
  }
  // Each question gets a label followed by its entry elements, in the order of ids. Tests that
  // reach elements by index, such as the first one or the last but one, depend on this layout.
  int AddScreen(int group, std::vector<int> ids) {
    auto screen = std::make_unique<CEcran>(q.get());
    screen->SetGroup(group);
    for (int id : ids) {
      const CQuestion& question = Question(id);
      AddElementTo(*screen, kElemLabel, id);
      if (question.EstFermee() && id == SurveyIds::kSingle) {
        // Stacks the responses 300 apart, so the three responses of S have their tops at 300, 600
        // and 900. The test of reversed responses counts on these places.
        for (int k = 0; k < question.GetNbreModalite(); ++k)
          AddElementTo(*screen, kElemSingle, id, question.GetModalite(k).GetCode(), 300.0 * (k + 1));
      } else if (question.EstFermee()) {
        AddElementTo(*screen, kElemResponseList, id);
      } else {
        AddElementTo(*screen, question.EstNumerique() ? kElemNumeric : kElemOpen, id);
      }
    }
    // The link is kept on both sides: the screen knows its group, and the group lists the index of
    // the screen.
    int index = q->AddEcran(std::move(screen));
    q->GetAdrScreenGroup(group)->AddScreen(index);
    return index;
  }
  void SetUp() override {
    // The groups come first because AddScreen looks its group up by index; Desktop becomes 0 and
    // Mobile 1.
    for (const char* name : {"Desktop", "Mobile"}) {
      auto g = std::make_unique<CScreenGroup>();
      g->SetName(name);
      q->AddScreenGroup(std::move(g));
    }
    first = AddScreen(0, {SurveyIds::kSingle, SurveyIds::kMulti, SurveyIds::kNumber});
    dates = AddScreen(0, {SurveyIds::kOpen, SurveyIds::kDate});
    inLoop = AddScreen(0, {SurveyIds::kInLoop});
    counter = AddScreen(0, {SurveyIds::kInCounter});
    linked = AddScreen(0, {SurveyIds::kInLinked});
    last = AddScreen(0, {SurveyIds::kAfter});
    mobile = AddScreen(1, {SurveyIds::kSingle, SurveyIds::kMulti, SurveyIds::kNumber, SurveyIds::kOpen,
                           SurveyIds::kDate});
    ASSERT_TRUE(m.Creer(42));
  }
  // As used in these tests, kind 10 applies without looking at the condition, 11 applies when the
  // condition holds, and 12 when the source question holds a response listed in m_modalites.
  CFiltre& AddRouting(int from, std::int16_t type, int to, std::int16_t kind = 10) {
    return nuvtest::AddRouting(*q, from, type, to, kind);
  }
  // A valid answer for every slot of the screen.
  std::vector<Answer> AnswersFor(const CEcran& screen) {
    CListeTriee positions;
    screen.FindEntryPositions(positions, &m);
    std::vector<Answer> answers;
    for (int p : positions) {
      // Goes from the slot to its question, because a question inside a loop has one slot for each
      // iteration.
      const CQuestion& question = q->GetQuestion(m.GetReponse(p).GetQuestionIndex());
      Answer a;
      a.position = p;
      if (question.EstFermee()) a.codes = {question.GetModalite(0).GetCode()};
      else if (question.EstDate()) a.text = "2024-01-02";
      else if (question.EstNumerique()) a.text = "5";
      else a.text = "texte";
      answers.push_back(a);
    }
    // The answers follow the sorted list of positions, so on the first screen they stand in the
    // order S, M, N.
    return answers;
  }
  // The engine hands out copies, so a screen is recognised by its question ids and its group, not
  // by its address. Two screens of one group with the same questions could not be told apart; the
  // first would be returned.
  int ScreenIndexOf(const CEcran& screen) {
    for (int s = 0; s < q->GetNbreEcran(); ++s)
      if (q->GetEcran(s).GetUsedQuestionIDs() == screen.GetUsedQuestionIDs() &&
          q->GetEcran(s).GetGroup() == screen.GetGroup())
        return s;
    return -1;
  }
};

TEST_F(ScreenWalkTest, TheWalkGoesScreenByScreenWithAllTheQuestionsOfEachScreen) {
  std::unique_ptr<CEcran> screen;
  std::vector<int> shown;
  std::vector<int> firsts;
  // Ends when no screen is left. Each round must store its page, since asking again without
  // storing gives the same page.
  while (m.AvancerEcran(screen)) {
    ASSERT_TRUE(screen);
    shown.push_back(ScreenIndexOf(*screen));
    CListeTriee positions;
    screen->FindEntryPositions(positions, &m);
    ASSERT_FALSE(positions.empty());
    // The engine stands on the screen's first entry position, every element on its slot.
    EXPECT_EQ(m.m_currentPosition, screen->GetFirstPositionSaisie());
    firsts.push_back(screen->GetFirstPositionSaisie());
    for (const auto& e : screen->GetElements())
      EXPECT_EQ(q->GetQuestion(m.GetReponse(e->m_interviewPosition).GetQuestionIndex()).GetCodeQuestion(),
                e->GetCodeQuestion());
    Errors errors;
    // Stops the test at a refusal, as the walk would otherwise stay on this page and the loop
    // would not end.
    ASSERT_TRUE(m.StockerEcran(AnswersFor(*screen), true, errors)) << (errors.empty() ? "" : errors[0]->m_message);
    EXPECT_TRUE(errors.empty());
  }
  EXPECT_FALSE(screen);
  // Each of the two loop items gives its own screen and then three counter screens, so the second
  // item starts at index 6. The linked loop follows with two.
  const std::vector<int> expected = {first,   dates,   inLoop,  counter, counter, counter, inLoop,
                                     counter, counter, counter, linked,  linked,  last};
  EXPECT_EQ(shown, expected);
  // Each loop iteration's screen answers that iteration's slot.
  EXPECT_EQ(firsts[2], m.FindResponse(SurveyIds::kInLoop, {Code(SurveyIds::kLoop, 0)}));
  EXPECT_EQ(firsts[6], m.FindResponse(SurveyIds::kInLoop, {Code(SurveyIds::kLoop, 1)}));
  // The path names the outer item first and then the counter, which runs from 1: index 5 is the
  // third counter screen of the first item.
  EXPECT_EQ(firsts[5], m.FindResponse(SurveyIds::kInCounter, {Code(SurveyIds::kLoop, 0), 3}));
  // The first screen's three answers are in their slots.
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetCodes(), std::vector<std::int32_t>{Code(SurveyIds::kMulti, 0)});
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kNumber)).GetReponse(), "5");
}

TEST_F(ScreenWalkTest, AskingAgainGivesTheSameScreenAndGoingBackThePreviousOne) {
  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen));
  ASSERT_TRUE(screen);
  const int f = screen->GetFirstPositionSaisie();
  // Returns false and leaves the walk where it is, as there is no earlier page to go to.
  EXPECT_FALSE(m.ReculerEcran(f)) << "nothing before the first screen";
  Errors errors;
  ASSERT_TRUE(m.StockerEcran(AnswersFor(*screen), true, errors));
  ASSERT_TRUE(m.AvancerEcran(screen));
  EXPECT_EQ(ScreenIndexOf(*screen), dates);
  const int second = screen->GetFirstPositionSaisie();
  // Nothing was stored since the last call, so the walk has not moved.
  ASSERT_TRUE(m.AvancerEcran(screen));
  EXPECT_EQ(ScreenIndexOf(*screen), dates) << "a page asked again is the same page";
  EXPECT_EQ(screen->GetFirstPositionSaisie(), second);

  // Only moves the position back; the page itself comes from the next AvancerEcran.
  ASSERT_TRUE(m.ReculerEcran(second));
  ASSERT_TRUE(m.AvancerEcran(screen));
  EXPECT_EQ(ScreenIndexOf(*screen), first);
  EXPECT_EQ(m.m_currentPosition, f);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kNumber)).GetReponse(), "5") << "going back keeps the answers";
}

TEST_F(ScreenWalkTest, TheWalkStartsWhereTheCallerPutsItAndFollowsTheScreenGroup) {
  // Placing the walk at O is enough to get the screen holding O, even though the page before it
  // was not answered.
  m.m_currentPosition = Slot(SurveyIds::kOpen);
  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen));
  EXPECT_EQ(ScreenIndexOf(*screen), dates);

  ASSERT_TRUE(m.Creer(7));
  m.m_screenGroup = 1;
  ASSERT_TRUE(m.AvancerEcran(screen));
  EXPECT_EQ(ScreenIndexOf(*screen), mobile);
  CListeTriee positions;
  screen->FindEntryPositions(positions, &m);
  // S, M, N, O and D all lie on the one Mobile screen.
  EXPECT_EQ(positions.GetSize(), 5);
}

TEST_F(ScreenWalkTest, QuestionsNoScreenShowsArePassedOrGivenWithoutAScreen) {
  // O and D are shown only by these two screens, so with both deleted no screen is left for them.
  q->GetAdrEcran(dates)->SetDeleted(true);
  q->GetAdrEcran(mobile)->SetDeleted(true);
  std::unique_ptr<CEcran> screen;
  Errors errors;
  ASSERT_TRUE(m.AvancerEcran(screen));
  ASSERT_TRUE(m.StockerEcran(AnswersFor(*screen), true, errors));
  // With the last argument false the walk stops at a question without a screen: the call succeeds,
  // yet the screen pointer is empty. Callers that pass false must test the pointer as well as the
  // result.
  ASSERT_TRUE(m.AvancerEcran(screen, nullptr, nullptr, false));
  EXPECT_FALSE(screen);
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kOpen));
  // By default the walk passes over O and D and goes on to the next question that has a screen.
  ASSERT_TRUE(m.AvancerEcran(screen));
  EXPECT_EQ(ScreenIndexOf(*screen), inLoop);
}

TEST_F(ScreenWalkTest, RoutingsInsideAScreenDecideWhichOfItsQuestionsAreAsked) {
  // N is not asked when S is r1.
  AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kNumber, 12).m_modalites =
      std::to_string(Code(SurveyIds::kSingle, 0));
  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen));
  Errors errors;
  // N left empty: not a missing answer, since S = r1 skips it.
  std::vector<Answer> answers = {{Slot(SurveyIds::kSingle), {Code(SurveyIds::kSingle, 0)}, ""},
                                 {Slot(SurveyIds::kMulti), {Code(SurveyIds::kMulti, 1)}, ""},
                                 {Slot(SurveyIds::kNumber), {}, ""}};
  ASSERT_TRUE(m.StockerEcran(answers, true, errors)) << (errors.empty() ? "" : errors[0]->m_message);
  // The empty entry for N does not count against the page, because S is dealt with first and its
  // routing marks N as skipped before N is checked.
  EXPECT_TRUE(m.GetReponse(Slot(SurveyIds::kNumber)).EstTypeReponseSautee());
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kOpen));

  // Back on the first screen, its elements for N are hidden.
  ASSERT_TRUE(m.ReculerEcran(m.m_currentPosition));
  ASSERT_TRUE(m.AvancerEcran(screen));
  m.PreparerEcran(*screen, true, false);
  // The comparison runs both ways: elements of N must be hidden, and elements of S and M must not
  // be.
  for (const auto& e : screen->GetElements())
    EXPECT_EQ(e->m_hidden, e->GetCodeQuestion() == SurveyIds::kNumber) << e->GetCodeQuestion();

  // With S = r2 the screen asks N again, and an empty N is missing.
  answers[0].codes = {Code(SurveyIds::kSingle, 1)};
  // Cleared so that the count below covers this call alone.
  errors.clear();
  EXPECT_FALSE(m.StockerEcran(answers, true, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->m_kind, 2);
  EXPECT_EQ(errors[0]->m_position, Slot(SurveyIds::kNumber));
  // A refused page leaves the walk on the first question of the screen, not on the question at
  // fault.
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kSingle));
}

TEST_F(ScreenWalkTest, ARoutingSendingBackBeforeTheScreenLeavesTheWalkThere) {
  std::unique_ptr<CEcran> screen;
  Errors errors;
  ASSERT_TRUE(m.AvancerEcran(screen));
  ASSERT_TRUE(m.StockerEcran(AnswersFor(*screen), true, errors));
  // Added only once the first page is stored; it comes into play when the walk leaves O on the
  // second page.
  AddRouting(SurveyIds::kOpen, CFiltre::kRevenirA, SurveyIds::kMulti);
  ASSERT_TRUE(m.AvancerEcran(screen));
  ASSERT_EQ(ScreenIndexOf(*screen), dates);
  ASSERT_TRUE(m.StockerEcran(AnswersFor(*screen), true, errors));
  // The position is M, in the middle of the first screen. The store still succeeds: being sent
  // back is not an entry error.
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kMulti));
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kDate)).GetReponse(), "2024-01-02 00:00:00")
      << "the screen's later answers are stored without going on";
  // The whole first screen is given again although the walk stands on its second question.
  ASSERT_TRUE(m.AvancerEcran(screen));
  EXPECT_EQ(ScreenIndexOf(*screen), first);
}

// ---- Entry errors ------------------------------------------------------------------

TEST_F(ScreenWalkTest, RefusedAnswersGiveTheQuestionnairesTextForTheirKind) {
  // Replaces the text of kind 2 alone; the other kinds in the table keep the texts they had.
  q->SetCustomErrorMessage(1036, 2, "Réponse obligatoire !");
  const std::int32_t s1 = Code(SurveyIds::kSingle, 0), s2 = Code(SurveyIds::kSingle, 1);
  // All four responses of M, one more than the three it allows.
  std::vector<std::int32_t> fourOfM;
  for (int k = 0; k < 4; ++k) fourOfM.push_back(Code(SurveyIds::kMulti, k));
  struct Case {
    const char* what;
    int id;
    std::vector<std::int32_t> codes;
    std::string text;
    int kind;
  };
  const Case cases[] = {
      {"not a number", SurveyIds::kNumber, {}, "abc", 3},
      {"below the minimum", SurveyIds::kNumber, {}, "-1", 4},
      {"above the maximum", SurveyIds::kNumber, {}, "2000", 5},
      {"two answers to a single question", SurveyIds::kSingle, {s1, s2}, "", 6},
      {"four answers where three are allowed", SurveyIds::kMulti, fourOfM, "", 6},
      {"a code that is no response", SurveyIds::kSingle, {999}, "", 18},
      {"no answer", SurveyIds::kSingle, {}, "", 2},
  };
  // Each round starts a fresh interview, so an answer kept from a refused page cannot reach the
  // next case.
  for (const Case& c : cases) {
    ASSERT_TRUE(m.Creer(1));
    std::unique_ptr<CEcran> screen;
    ASSERT_TRUE(m.AvancerEcran(screen));
    // Starts from a page that would be accepted and spoils the answer of one question, so exactly
    // one error is expected.
    std::vector<Answer> answers = AnswersFor(*screen);
    for (Answer& a : answers)
      if (a.position == Slot(c.id)) {
        a.codes = c.codes;
        a.text = c.text;
      }
    Errors errors;
    EXPECT_FALSE(m.StockerEcran(answers, true, errors)) << c.what;
    // Must stop the round when it fails, since the following lines read the first error.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0]->m_kind, c.kind) << c.what;
    EXPECT_EQ(errors[0]->m_position, Slot(c.id)) << c.what;
    EXPECT_TRUE(errors[0]->IsBlocking()) << c.what;
    EXPECT_EQ(errors[0]->m_message, q->GetErrorMessage(1036, c.kind)) << c.what;
    EXPECT_TRUE(CMasqueSaisie::HasBlockingEntryError(errors));
    EXPECT_EQ(m.m_currentPosition, screen->GetFirstPositionSaisie()) << c.what << ": the screen stays";
    // Passing the errors back in writes the text on every element of the question at fault, its
    // label included, and leaves the other elements empty.
    ASSERT_TRUE(m.AvancerEcran(screen, nullptr, &errors));
    for (const auto& e : screen->GetElements())
      EXPECT_EQ(e->m_entryError, e->GetCodeQuestion() == c.id ? errors[0]->m_message : "") << c.what;
  }
  EXPECT_EQ(q->GetErrorMessage(1036, 2), "Réponse obligatoire !");
}

TEST_F(ScreenWalkTest, ARefusedAnswerIsKeptUncheckedForThePageShownAgain) {
  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen));
  std::vector<Answer> answers = AnswersFor(*screen);
  // Index 2 is N, as the answers follow the slots in order.
  answers[2].text = "2000";  // N above its maximum
  Errors errors;
  EXPECT_FALSE(m.StockerEcran(answers, true, errors));
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kNumber)).GetReponse(), "2000");
  // The state tells the two apart: a refused value is kept as kStored, an accepted one becomes
  // kAnswered. Code that counts valid answers cannot go by the value alone.
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kNumber)).GetState(), CReponse::kStored);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kSingle)).GetState(), CReponse::kAnswered);
  // Without checking the same page is stored and the walk goes on.
  errors.clear();
  // The second argument turns the checks off, so the same 2000 is taken and the walk leaves the
  // page.
  EXPECT_TRUE(m.StockerEcran(answers, false, errors));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kOpen));
}

TEST_F(ScreenWalkTest, WithoutTheMandatorySwitchAnEmptyPageGoesOn) {
  // Two settings are needed for an empty page to pass: this switch is off, and each question
  // allows having no answer.
  m.m_enforceMandatory = false;
  // Questions that allow "no answer" (an empty one is theirs to refuse otherwise).
  for (int i = 0; i < m.GetQuestionnaire()->GetNbreQuestion(); ++i) m.GetQuestionnaire()->GetAdrQuestion(i)->m_allowDK = true;
  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen));
  std::vector<Answer> answers = AnswersFor(*screen);
  // Codes and text are both cleared, because closed questions use the one and open, numeric and
  // date questions the other.
  for (Answer& a : answers) {
    a.codes.clear();
    a.text.clear();
  }
  Errors errors;
  EXPECT_TRUE(m.StockerEcran(answers, true, errors));
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kOpen));
}

TEST_F(ScreenWalkTest, ChecksWithoutStoringLeaveTheSlotAsItWas) {
  const int n = Slot(SurveyIds::kNumber), s = Slot(SurveyIds::kSingle), d = Slot(SurveyIds::kDate);
  CMasqueSaisie::ErrorPtr e;
  ASSERT_TRUE(m.StockerReponseNumerique(n, "12", true, e));
  m.SetCompleted(false);
  // A copy, not a reference: it must keep the state before the checks for the comparison further
  // down.
  const CReponse before = m.GetReponse(n);
  // The checking calls judge an entry as the storing calls do and report a fault through the last
  // argument, but write nothing to the slot.
  EXPECT_TRUE(m.EstReponseNumeriqueOk(n, "13", true, e));
  EXPECT_FALSE(m.EstReponseNumeriqueOk(n, "x", true, e));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->m_kind, 3);
  // Compares the whole slot after one accepted and one refused check, so a changed state or value
  // would show as well.
  EXPECT_EQ(m.GetReponse(n), before);
  EXPECT_TRUE(m.EstReponseModaliteOk(s, {Code(SurveyIds::kSingle, 2)}, true, e));
  EXPECT_FALSE(m.EstReponseModaliteOk(s, {12345}, true, e));
  EXPECT_TRUE(m.GetReponse(s).GetCodes().empty());
  EXPECT_FALSE(m.EstReponseDateOk(d, "pas une date", true, e));
  EXPECT_EQ(e->m_kind, 9);
  EXPECT_TRUE(m.EstReponseOuverteOk(Slot(SurveyIds::kOpen), "libre", true, e));
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kOpen)).GetReponse(), "");
}

TEST_F(ScreenWalkTest, EngineCaptionsAndErrorTextsFollowTheInterviewLanguage) {
  // Run before any language is chosen, so the texts are those of 1036, the language the interview
  // starts in.
  EXPECT_EQ(m.WriteErrorMessage(2, 0, nullptr), CQuestionnaire::GetStandardErrorMessage(1036, 2));
  EXPECT_EQ(m.WriteMessage(16), q->GetOtherSpecifyCaption(1036));
  EXPECT_EQ(m.WriteMessage(19), q->GetDKCaption(1036));
  // A number with no caption gives an empty string.
  EXPECT_EQ(m.WriteMessage(3), "");
  m.SetLanguage(2057);
  EXPECT_EQ(m.WriteErrorMessage(5, 0, nullptr), CQuestionnaire::GetStandardErrorMessage(2057, 5));
}

// ---- Preparing a screen --------------------------------------------------------------

TEST_F(ScreenWalkTest, PreparingAScreenShowsTheInterviewOnItsElements) {
  const std::int32_t r1 = Code(SurveyIds::kSingle, 0), r2 = Code(SurveyIds::kSingle, 1),
                     r3 = Code(SurveyIds::kSingle, 2);
  // r3 of S is ignored from the start; S is shown reversed, M reversed too.
  CFiltre& ignore = AddRouting(-1, CFiltre::kIgnorerReponses, SurveyIds::kSingle);
  // The list holds response codes as text, not ranks.
  ignore.m_ignoredReponses = std::to_string(r3);
  q->GetAdrQuestion(q->FindQuestionByShortcut("S"))->m_rotationType = CMasqueSaisie::kRotationReverse;
  q->GetAdrQuestion(q->FindQuestionByShortcut("M"))->m_rotationType = CMasqueSaisie::kRotationReverse;
  // Changes made here go into the questionnaire's own screen; the test then prepares the copy that
  // AvancerEcran returns.
  CEcran& design = *q->GetAdrEcran(first);
  CElement& label = *design.GetAdrElement(0);
  label.m_dynamicCaption = true;
  label.SetLibelle("Vous avez choisi ??S??");
  // The mark in the HTML is replaced by the number of the slot, which the check below compares
  // with s.
  label.SetHTMLControl("<div id=\"q??RESPONSENO??\">");
  // The first screen has eight elements: four for S, two for M and two for N. The last but one,
  // index 6, is therefore the label of N.
  CElement& numberLabel = *design.GetAdrElement(design.GetNbreElement() - 2);
  numberLabel.m_captionFromQuestionnaire = true;

  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen));
  CMasqueSaisie::ErrorPtr e;
  // Stored after the page was handed out. PreparerEcran reads the answers when it is called, so it
  // must come after this line to show r2 ticked.
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {r2}, e));
  m.PreparerEcran(*screen, true, true);

  const int s = Slot(SurveyIds::kSingle);
  // Keyed by code because the order on the page no longer follows the order of the responses.
  std::map<std::int32_t, const CElement*> byCode;
  for (const auto& element : screen->GetElements())
    if (element->GetType() == kElemSingle) byCode[element->GetCodeModalite()] = element.get();
  ASSERT_EQ(byCode.size(), 3u);
  // The designed tops are 300, 600 and 900. Reversed with r3 hidden, r2 takes 300 and r1 takes
  // 600; r3 is moved to 900, where it cannot leave a hole between the visible ones.
  struct Case { std::int32_t code; bool ticked, hidden; double top; };
  // Reversed (r3, r2, r1), the hidden r3 leaving no gap: r2 and r1 close up
  // into the first two places, r3 goes to the last.
  const Case cases[] = {{r1, false, false, 600.0}, {r2, true, false, 300.0}, {r3, false, true, 900.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(byCode[c.code]->m_ticked, c.ticked) << c.code;
    EXPECT_EQ(byCode[c.code]->m_hidden, c.hidden) << c.code;
    EXPECT_EQ(byCode[c.code]->m_rect.GetTop(), c.top) << c.code;
    EXPECT_EQ(byCode[c.code]->m_interviewPosition, s);
  }
  const CElement& shownLabel = *screen->GetAdrElement(0);
  EXPECT_EQ(shownLabel.GetLibelle(), "Vous avez choisi S r2");
  EXPECT_EQ(shownLabel.m_htmlControl, "<div id=\"q" + std::to_string(s) + "\">");
  EXPECT_EQ(screen->GetAdrElement(screen->GetNbreElement() - 2)->GetLibelle(), "Libellé N");
  // The list of M holds its responses in display order.
  const CElement* list = nullptr;
  for (const auto& element : screen->GetElements())
    if (element->GetType() == kElemResponseList) list = element.get();
  ASSERT_TRUE(list);
  // All four responses must be there before the first and the last are read by index.
  ASSERT_EQ(list->GetItemCount(), 4);
  // Reversed order again: the fourth response of M comes first and the first one last.
  EXPECT_EQ(list->GetItem(0).m_code, Code(SurveyIds::kMulti, 3));
  EXPECT_EQ(list->GetItem(0).m_shortCaption, "M r4");
  EXPECT_EQ(list->GetItem(3).m_code, Code(SurveyIds::kMulti, 0));
  // The screen in the questionnaire is untouched.
  EXPECT_EQ(q->GetEcran(first).GetAdrElement(0)->GetLibelle(), "Vous avez choisi ??S??");
}

TEST_F(ScreenWalkTest, LoopScreensShowTheirIterationsItem) {
  // The first mark gives the code of the current loop item, the second the number of the slot.
  q->GetAdrEcran(inLoop)->GetAdrElement(0)->SetHTMLLine("item ??ITEMNO?? slot ??RESPONSENO??");
  // Starts the walk at the second item, so a result that used the first item would be noticed.
  m.m_currentPosition = m.FindResponse(SurveyIds::kInLoop, {Code(SurveyIds::kLoop, 1)});
  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen));
  m.PreparerEcran(*screen, true, true);
  EXPECT_EQ(screen->GetAdrElement(0)->m_htmlLine, "item " + std::to_string(Code(SurveyIds::kLoop, 1)) + " slot " +
                                                  std::to_string(m.m_currentPosition));
  m.PreparerEcran(*screen, true, false);
}

TEST_F(ScreenWalkTest, LiveLabelsAreScriptCallsWithTheFilledCaptions) {
  // A reference to the questionnaire's own element. Its element code is expected in the call built
  // from the copy, so copying a screen must keep the codes.
  CElement& label = *q->GetAdrEcran(first)->GetAdrElement(0);
  label.m_dynamicCaption = true;
  label.SetLibelle("N vaut $$N$$");
  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen));
  CMasqueSaisie::ErrorPtr e;
  ASSERT_TRUE(m.StockerReponseNumerique(Slot(SurveyIds::kNumber), "12", true, e));
  std::vector<std::string> texts;
  m.RunLiveLabels(*screen, texts, m.m_currentPosition);
  // The screen has three labels, but only the one with a dynamic caption gives a call.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "NuvraScript.setLabel(" + std::to_string(label.GetCodeElement()) + ",\"N vaut 12\");");
}

// ---- Impacts of routing passes --------------------------------------------------------

TEST_F(ScreenWalkTest, ARoutingPassRecordsWhatItChangedOnThePage) {
  // Gives the survey the language that the last routing below switches to.
  auto language = std::make_unique<CLanguage>(2057, false);
  q->AddLanguage(std::move(language));
  const std::int32_t r1 = Code(SurveyIds::kSingle, 0);
  const std::string whenR1 = std::to_string(r1);
  AddRouting(SurveyIds::kSingle, CFiltre::kSpecifierValeur, SurveyIds::kNumber, 12).m_modalites = whenR1;
  // Fetches the routing just added by taking the last index; it must come before the next
  // AddRouting.
  q->GetAdrFiltre(q->GetNbreFiltre() - 1)->m_valueIfTrue = "7";
  AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kMulti, 12).m_modalites = whenR1;
  AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kOpen, 12).m_modalites = whenR1;
  CFiltre& message = AddRouting(SurveyIds::kSingle, CFiltre::kMessage, SurveyIds::kSingle, 12);
  message.m_modalites = whenR1;
  message.m_messages[1036] = "Attention";
  CFiltre& english = AddRouting(SurveyIds::kSingle, CFiltre::kSpecifierLangue, SurveyIds::kSingle, 12);
  english.m_modalites = whenR1;
  english.m_languageId = 2057;

  std::unique_ptr<CEcran> screen;
  ASSERT_TRUE(m.AvancerEcran(screen));
  CListeTriee positions;
  screen->FindEntryPositions(positions, &m);
  // Limits the record to the slots of this page, which is why the skip of O, two screens of
  // questions further in the routings, leaves no entry.
  CMasqueAjaxImpact impact(positions);
  CMasqueSaisie::ErrorPtr e;
  const int s = Slot(SurveyIds::kSingle), n = Slot(SurveyIds::kNumber), mm = Slot(SurveyIds::kMulti);
  ASSERT_TRUE(m.StockerReponseModalite(s, true, {r1}, e));
  m.IntegrerFiltre(s, true, 1, false, nullptr, &impact);

  using I = CMasqueAjaxImpact;
  // O is hidden too, but it is not on the page.
  const std::vector<I::SImpact> expected = {
      {I::kHidden, "", mm}, {I::kAnswerChanged, "7", n}, {I::kMessage, "Attention", s}, {I::kLanguageChanged, "2057", -1}};
  // The hiding of M is listed before the new value of N although N's routing was added first, so
  // the list does not follow the order of the routings. The change of language belongs to no slot
  // and carries -1.
  EXPECT_EQ(impact.GetImpacts(), expected);

  std::vector<std::string> calls;
  // Each recorded change becomes one call for the page. Message and language calls name no slot,
  // while hide and setAnswer do.
  impact.CreateAjaxCalls(m, calls);
  EXPECT_EQ(calls, (std::vector<std::string>{"NuvraScript.hide(" + std::to_string(mm) + ");",
                                             "NuvraScript.setAnswer(" + std::to_string(n) + ",\"7\");",
                                             "NuvraScript.showMessage(\"Attention\");",
                                             "NuvraScript.setLanguage(\"2057\");"}));
  CDataObject json = impact.GetJsonObject(m);
  ASSERT_EQ(json.GetCount(), 4);
  EXPECT_EQ(json.GetItem(1).GetString("action"), "setAnswer");
  EXPECT_EQ(json.GetItem(1).GetInteger("position"), n);
  EXPECT_EQ(json.GetItem(1).GetString("value"), "7");
  // A change without a value has no such member at all, rather than an empty one.
  EXPECT_EQ(json.GetItem(0).GetMember("value"), nullptr);

  std::vector<std::string> texts;
  std::vector<std::int32_t> at;
  // The two lists run in step: the text at an index belongs to the slot at the same index. The
  // result says whether there was a message.
  EXPECT_TRUE(CMasqueAjaxImpact::CollectMessageImpacts(impact, texts, at));
  EXPECT_EQ(texts, std::vector<std::string>{"Attention"});
  EXPECT_EQ(at, std::vector<std::int32_t>{s});

  // A pass that changes nothing records nothing.
  CMasqueAjaxImpact quiet = CMasqueAjaxImpact::ForAllPositions(m.GetNbreReponse());
  m.IntegrerFiltre(Slot(SurveyIds::kDate), true, 1, false, nullptr, &quiet);
  // Every slot is watched here, so an empty record means that nothing changed, not that a change
  // was left out.
  EXPECT_TRUE(quiet.IsEmpty());
  EXPECT_FALSE(CMasqueAjaxImpact::CollectMessageImpacts(quiet, texts, at));
}

TEST_F(ScreenWalkTest, AQuestionShownAgainIsRecordedAsShown) {
  const std::int32_t r1 = Code(SurveyIds::kSingle, 0);
  AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kMulti, 12).m_modalites = std::to_string(r1);
  CMasqueSaisie::ErrorPtr e;
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {r1}, e));
  std::unique_ptr<CEcran> screen;
  CMasqueAjaxImpact impact = CMasqueAjaxImpact::ForAllPositions(m.GetNbreReponse());
  // Getting the page already applies the routing of S, whose answer was stored beforehand, so M is
  // skipped when the page appears.
  ASSERT_TRUE(m.AvancerEcran(screen, &impact));
  EXPECT_TRUE(m.GetReponse(Slot(SurveyIds::kMulti)).EstTypeReponseSautee());
  // The person changes S: walking the page again shows M.
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Code(SurveyIds::kSingle, 1)}, e));
  // Each pass gets a record of its own, so what it lists comes from that pass alone.
  CMasqueAjaxImpact again(std::vector<std::int32_t>{Slot(SurveyIds::kMulti)});
  // S now holds its second response and the condition of the routing fails. M goes from skipped to
  // asked, and that change is what gets recorded.
  m.IntegrerFiltre(Slot(SurveyIds::kSingle), true, 1, false, nullptr, &again);
  EXPECT_EQ(again.GetImpacts(),
            (std::vector<CMasqueAjaxImpact::SImpact>{{CMasqueAjaxImpact::kShown, "", Slot(SurveyIds::kMulti)}}));
  EXPECT_FALSE(m.GetReponse(Slot(SurveyIds::kMulti)).EstTypeReponseSautee());
  // Back to r1, the same pass hides it again.
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {r1}, e));
  CMasqueAjaxImpact third(std::vector<std::int32_t>{Slot(SurveyIds::kMulti)});
  m.IntegrerFiltre(Slot(SurveyIds::kSingle), true, 1, false, nullptr, &third);
  EXPECT_EQ(third.GetImpacts(),
            (std::vector<CMasqueAjaxImpact::SImpact>{{CMasqueAjaxImpact::kHidden, "", Slot(SurveyIds::kMulti)}}));
}

// ---- Screen groups, durations, chapters -----------------------------------------------

TEST_F(ScreenWalkTest, ScreenGroupRoutingsChooseTheGroup) {
  struct Case { const char* value; std::int16_t kind; std::int32_t group; bool changed; };
  const Case cases[] = {
      {"1", 10, 1, true},             // by index
      {"\"Mobile\"", 10, 1, true},    // by name
      {"1", 11, 0, false},            // condition false: the default group
      {"7", 10, 0, false},            // no such group: the default
      {"\"Tablette\"", 10, 0, false},  // no such name
  };
  for (const Case& c : cases) {
    // Routings pile up in the survey from one case to the next, so the earlier ones are marked
    // deleted and only the new one decides.
    for (int i = 0; i < q->GetNbreFiltre(); ++i) q->GetAdrFiltre(i)->m_deleted = true;
    CFiltre& f = AddRouting(-1, CFiltre::kEvaluerGroupesEcran, 0, c.kind);
    // False in all the cases, but only kind 11 looks at it: the first row still reaches group 1,
    // while the third falls back to the default.
    f.m_condition = "1 = 0";
    // The value is an expression: a number is taken as the index of a group, a quoted text as its
    // name.
    f.m_valueIfTrue = c.value;
    m.m_screenGroup = 0;
    // The result tells whether the group changed, not whether the routing applied. Starting from
    // group 0, a fall back to the default of 0 therefore gives false.
    EXPECT_EQ(m.EvaluateScreenGroup(0), c.changed) << c.value;
    EXPECT_EQ(m.m_screenGroup, c.group) << c.value;
  }
  for (int i = 0; i < q->GetNbreFiltre(); ++i) q->GetAdrFiltre(i)->m_deleted = true;
  m.m_screenGroup = 1;
  EXPECT_TRUE(m.EvaluateScreenGroup(0)) << "no routing gives the default group";
  EXPECT_EQ(m.m_screenGroup, 0);
}

TEST_F(ScreenWalkTest, TheTimeOnAScreenIsSharedBetweenItsQuestions) {
  const int s = Slot(SurveyIds::kSingle), mm = Slot(SurveyIds::kMulti), n = Slot(SurveyIds::kNumber);
  const CListeTriee positions{s, mm, n};
  // Spans are given in days, so 10 / 86400 is ten seconds. Three questions get 3 each, and the
  // second left over goes to the first, which makes 4, 3 and 3.
  m.AllocateDuration(10.0 / 86400.0, positions);
  EXPECT_EQ(m.GetReponse(s).GetDuration(), 4);
  EXPECT_EQ(m.GetReponse(mm).GetDuration(), 3);
  EXPECT_EQ(m.GetReponse(n).GetDuration(), 3);
  // A negative span and one of four million days both leave the durations unchanged.
  m.AllocateDuration(-1.0, positions);
  m.AllocateDuration(4000000.0, positions);
  EXPECT_EQ(m.GetReponse(s).GetDuration(), 4) << "invalid spans are ignored";
  m.GetAdrReponse(mm)->SetState(CReponse::kSkipped);
  // Durations add up. The skipped M, the chapter and the two positions outside the interview take
  // no share, so S and N get one second each and rise to 5 and 4.
  m.AllocateDuration(2.0 / 86400.0, CListeTriee{s, mm, n, Slot(SurveyIds::kChapter), -1, 100000});
  EXPECT_EQ(m.GetReponse(s).GetDuration(), 5);
  EXPECT_EQ(m.GetReponse(mm).GetDuration(), 3) << "a skipped question gets none";
  EXPECT_EQ(m.GetReponse(n).GetDuration(), 4);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kChapter)).GetDuration(), 0);
}

TEST_F(ScreenWalkTest, ChaptersAreListedWithTheirState) {
  struct Case { int position; const char* state; };
  // N lies inside the chapter and A comes after it, which gives the two states checked here.
  const Case cases[] = {{Slot(SurveyIds::kNumber), "current"}, {Slot(SurveyIds::kAfter), "done"}};
  for (const Case& c : cases) {
    CDataObject json;
    ASSERT_TRUE(CDataObject::FromJson(m.GetChaptersToJson(c.position), json));
    ASSERT_EQ(json.GetCount(), 1);
    EXPECT_EQ(json.GetItem(0).GetString("shortcut"), "C1");
    EXPECT_EQ(json.GetItem(0).GetString("caption"), "C1");
    EXPECT_EQ(json.GetItem(0).GetInteger("position"), Slot(SurveyIds::kChapter));
    EXPECT_EQ(json.GetItem(0).GetString("state"), c.state) << c.position;
  }
  // A skipped chapter is left out of the list, so with the only one skipped the result is an empty
  // array.
  m.GetAdrReponse(Slot(SurveyIds::kChapter))->SetState(CReponse::kSkipped);
  EXPECT_EQ(m.GetChaptersToJson(0), "[]");
  m.SetPreviousEntries({{"Q_4", "abc"}});
  EXPECT_EQ(m.GetPreviousEntries().at("Q_4"), "abc");
}

// ---- Response blocks --------------------------------------------------------------

TEST_F(ScreenWalkTest, AResponseBlockOverALoopGivesEachItemItsRowAndSlot) {
  CElement block(kElemResponseBlock);
  block.SetCodeQuestion(SurveyIds::kInLoop);
  // Lays the items of the loop out as rows, with the responses as columns.
  block.SetRBVerticalLoop(1);
  // The rectangle uses 15 units to the pixel, so the block is 300 pixels wide and 60 high.
  block.m_rect = CRectDouble(0, 0, 15 * 300, 15 * 60);
  block.RBStyle(CResponseBlock::kStyles, CResponseBlock::kColumnHeader).m_backColor = 0x00FF00;
  block.RBStyle(CResponseBlock::kStyles, CResponseBlock::kRowHeader).m_foreColor = 0x0000FF;
  const std::int32_t item1 = Code(SurveyIds::kLoop, 0), item2 = Code(SurveyIds::kLoop, 1);
  m.m_currentPosition = m.FindResponse(SurveyIds::kInLoop, {item2});
  CMasqueSaisie::ErrorPtr e;
  // Only the second item gets an answer, its second response, so exactly one of the panes checked
  // below may be ticked.
  ASSERT_TRUE(m.StockerReponseModalite(m.m_currentPosition, true, {Code(SurveyIds::kInLoop, 1)}, e));

  ASSERT_TRUE(block.PrepareBlock(*q, &m, 0));
  // Panes are numbered row by row, with three to a row: pane 7 is row 2, column 1, and pane 8 is
  // row 2, column 2.
  ASSERT_EQ(block.GetPaneCount(), 3 + 2 * 3);  // header, then a caption and two responses per item
  struct Case { int pane; int row, column; int slot; bool ticked; };
  const Case cases[] = {
      {4, 1, 1, m.FindResponse(SurveyIds::kInLoop, {item1}), false},
      {7, 2, 1, m.FindResponse(SurveyIds::kInLoop, {item2}), false},
      {8, 2, 2, m.FindResponse(SurveyIds::kInLoop, {item2}), true},
  };
  for (const Case& c : cases) {
    const CResponseBlockPane& pane = *block.GetPane(c.pane);
    EXPECT_EQ(pane.m_row, c.row);
    EXPECT_EQ(pane.m_column, c.column);
    // The first row and first column hold captions; the panes checked here are response panes and
    // must have an element before it is read.
    ASSERT_TRUE(pane.m_element) << c.pane;
    EXPECT_EQ(pane.m_element->m_interviewPosition, c.slot) << c.pane;
    EXPECT_EQ(pane.m_element->m_ticked, c.ticked) << c.pane;
    EXPECT_EQ(pane.m_rect.left, 100 * c.column) << "300 pixels shared by three columns";
  }
  EXPECT_EQ(block.GetPane(3)->m_html, "L r1") << "a row captioned by its loop item";
  EXPECT_EQ(block.GetPane(1)->m_html, "LQ r1") << "a header captioned by its response";

  CPolice font;
  std::uint32_t back = 0, text = 0;
  std::int16_t format = 0;
  // The settings come back through the last four arguments. Here the background is that of the
  // column header style.
  block.GetPane(1)->ApplyPaneSettings(block, false, false, font, back, text, format);
  EXPECT_EQ(back, 0x00FF00u);
  // back still holds the green of the call before, so this call has to write it even when the
  // block has no colour to give.
  block.GetPane(3)->ApplyPaneSettings(block, false, false, font, back, text, format);
  EXPECT_EQ(text, 0x0000FFu);
  EXPECT_EQ(back, 0xFF000000u) << "a transparent block without a style has no background";

  // Three rows of 20 pixels, the header and the two items.
  EXPECT_EQ(block.GetRealHeight(*q, &m), 3 * 20);
  CElement label(kElemLabel);
  label.m_rect = CRectDouble(0, 0, 150, 15 * 42);
  // A plain label needs no engine: 15 * 42 units come back as 42 pixels.
  EXPECT_EQ(label.GetRealHeight(*q, nullptr), 42);
  EXPECT_FALSE(label.PrepareBlock(*q, nullptr, 0));
  // Preparing for an unknown question fails and also drops the nine panes built before, so no old
  // panes are left on the block.
  block.SetCodeQuestion(9999);
  EXPECT_FALSE(block.PrepareBlock(*q, &m, 0));
  EXPECT_EQ(block.GetPaneCount(), 0);
}

}  // namespace

namespace {

// A source that answers every query with one value and counts the queries.
struct OneValueSource : IOdbcImportSource {
  std::string value;
  int queries = 0;
  // Ignores the query and its parameters and replaces the row by a single column. The counter is
  // what lets a test see how often the engine asked.
  bool QueryFirstRow(const std::string&, const std::string&, const std::vector<SOdbcParameter>&,
                     std::vector<std::string>& row, std::string&) override {
    ++queries;
    row = {value};
    return true;
  }
};

}  // namespace

TEST_F(ScreenWalkTest, ARotatedChapterOnOneScreenIsAskedAndStoredInWalkOrder) {
  nuvtest::AddRotations(*q);
  // Creer in the loop below keeps this group, since each round still expects the Mobile screen.
  m.m_screenGroup = 1;
  const std::vector<int> chapter = {Slot(SurveyIds::kSingle), Slot(SurveyIds::kMulti), Slot(SurveyIds::kNumber),
                                    Slot(SurveyIds::kOpen), Slot(SurveyIds::kDate)};
  int checked = 0;
  // The order of the chapter depends on the seed, so several are tried.
  for (int seed = 1; seed <= 8; ++seed) {
    ASSERT_TRUE(m.Creer(seed));
    // Looks for the question with the lowest walk rank. Slots keep their numbers when a chapter is
    // rotated, and only the rank tells the order of asking.
    int firstInWalk = chapter.front();
    for (int p : chapter)
      if (m.GetWalkRank(p) < m.GetWalkRank(firstInWalk)) firstInWalk = p;
    // When S still comes first, the rotated order could not be told from the plain one at the
    // start of the page, so the seed is passed over.
    if (firstInWalk == chapter.front()) continue;
    ++checked;
    std::unique_ptr<CEcran> screen;
    ASSERT_TRUE(m.AvancerEcran(screen));
    ASSERT_TRUE(screen);
    EXPECT_EQ(ScreenIndexOf(*screen), mobile);
    // The page opens at the first question in walk order, which here is not the one with the
    // lowest slot.
    EXPECT_EQ(m.m_currentPosition, firstInWalk) << "seed " << seed;
    Errors errors;
    ASSERT_TRUE(m.StockerEcran(AnswersFor(*screen), true, errors)) << "seed " << seed;
    EXPECT_TRUE(errors.empty());
    for (int p : chapter) EXPECT_TRUE(m.GetReponse(p).EstTypeReponseLisible()) << "slot " << p;
    // Past the chapter, and "previous" comes back to its first question in walk order.
    for (int p : chapter) EXPECT_GT(m.GetWalkRank(m.m_currentPosition), m.GetWalkRank(p));
    // Kept because ReculerEcran takes the position to go back from.
    const int next = m.m_currentPosition;
    ASSERT_TRUE(m.ReculerEcran(next));
    ASSERT_TRUE(m.AvancerEcran(screen));
    EXPECT_EQ(m.m_currentPosition, firstInWalk);
    for (int p : chapter) EXPECT_TRUE(m.GetReponse(p).EstTypeReponseLisible()) << "kept, slot " << p;
  }
  // Without this the test would pass with nothing checked if every seed had been passed over.
  EXPECT_GT(checked, 0);
}

TEST_F(ScreenWalkTest, ResponsesALinkExcludesAreHiddenOnTheScreen) {
  CQuestion& multi = const_cast<CQuestion&>(Question(SurveyIds::kMulti));
  multi.m_linkSource = SurveyIds::kSingle;
  multi.m_linkType = 2;  // the responses chosen at S
  CEcran& screen = *q->GetAdrEcran(first);
  // The elements belong to M but carry the codes of S, because a linked question takes its
  // responses from the source.
  for (int k = 0; k < 3; ++k)
    AddElementTo(screen, kElemMultiple, SurveyIds::kMulti, Code(SurveyIds::kSingle, k), 400.0 * (k + 1));
  // S answered before its page is shown (asked again), on the same page as M.
  CMasqueSaisie::ErrorPtr error;
  // Stored before the page is asked for, so the link already has an answer at S to work from.
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), false, {Code(SurveyIds::kSingle, 1)}, error));
  std::unique_ptr<CEcran> page;
  ASSERT_TRUE(m.AvancerEcran(page));
  ASSERT_EQ(ScreenIndexOf(*page), first);
  m.PreparerEcran(*page, false, false);
  std::vector<bool> hidden;
  for (int i = 0; i < page->GetNbreElement(); ++i) {
    const CElement& e = *page->GetAdrElement(i);
    if (e.GetType() == kElemMultiple) hidden.push_back(e.m_hidden);
  }
  // The second response was chosen at S, so the elements for the first and the third are hidden.
  // The response list M already had on this screen is not counted.
  EXPECT_EQ(hidden, (std::vector<bool>{true, false, true}));
}

TEST_F(ScreenWalkTest, AScreenInterleavedWithAnotherIsAskedOneRunAtATimeAndKeepsTheOthersAnswers) {
  // Walk order S, M, N; the screen {S, N} is interleaved with the screen {M}.
  auto g = std::make_unique<CScreenGroup>();
  g->SetName("Interleaved");
  // The index of the new group is used both for its screens and as the engine's group.
  const int group = q->AddScreenGroup(std::move(g));
  const int outer = AddScreen(group, {SurveyIds::kSingle, SurveyIds::kNumber});
  const int inner = AddScreen(group, {SurveyIds::kMulti});
  m.m_screenGroup = group;
  auto pagePositions = [](const CEcran& page) {
    CListeTriee positions;
    page.FindEntryPositions(positions);
    return positions.Values();
  };
  std::unique_ptr<CEcran> page;
  Errors errors;
  ASSERT_TRUE(m.AvancerEcran(page));
  ASSERT_EQ(ScreenIndexOf(*page), outer);
  // A page covers one unbroken run of the walk. M belongs to another screen and stands between S
  // and N, so this page stops after S.
  EXPECT_EQ(pagePositions(*page), std::vector<std::int32_t>{Slot(SurveyIds::kSingle)}) << "N comes after M";
  ASSERT_TRUE(m.StockerEcran(AnswersFor(*page), true, errors));
  ASSERT_TRUE(m.AvancerEcran(page));
  ASSERT_EQ(ScreenIndexOf(*page), inner);
  ASSERT_TRUE(m.StockerEcran(AnswersFor(*page), true, errors));
  const std::vector<std::int32_t> multi = {Code(SurveyIds::kMulti, 0)};
  ASSERT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetCodes(), multi);

  ASSERT_TRUE(m.AvancerEcran(page));
  ASSERT_EQ(ScreenIndexOf(*page), outer);
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kNumber)) << "D is asked, not the page again from O";
  // The same screen comes up a second time, now with N alone; S was asked on its first page and is
  // not asked again.
  EXPECT_EQ(pagePositions(*page), std::vector<std::int32_t>{Slot(SurveyIds::kNumber)});
  // The page as the caller sends it, and a stale page holding S as well.
  for (bool stale : {false, true}) {
    std::vector<Answer> answers = AnswersFor(*page);
    // Brings a different response for S, a slot that is not part of this page. The checks below
    // expect the first response to stay, so such an answer must be left aside without an error.
    if (stale) answers.push_back({Slot(SurveyIds::kSingle), {Code(SurveyIds::kSingle, 2)}, {}});
    ASSERT_TRUE(m.StockerEcran(answers, true, errors)) << stale;
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetCodes(), multi) << "M's answer kept " << stale;
    EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kSingle)).GetCodes(), std::vector<std::int32_t>{Code(SurveyIds::kSingle, 0)});
    EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kNumber)).GetReponse(), "5");
    EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kOpen)) << "the walk passed the page";
    // The first round steps back so that the second one stores the same page again from N.
    if (!stale) {
      // "Previous" from the next page gives D's page, then M's.
      ASSERT_TRUE(m.ReculerEcran(m.m_currentPosition));
      ASSERT_TRUE(m.AvancerEcran(page));
      EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kNumber));
      EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetCodes(), multi);
    }
  }
  // Going back from N leads to the screen of M, not to the first half of the screen that holds N.
  ASSERT_TRUE(m.ReculerEcran(Slot(SurveyIds::kNumber)));
  ASSERT_TRUE(m.AvancerEcran(page));
  EXPECT_EQ(ScreenIndexOf(*page), inner);
}

TEST_F(ScreenWalkTest, APageAnswerALinkExcludesIsRefused) {
  CQuestion& multi = const_cast<CQuestion&>(Question(SurveyIds::kMulti));
  multi.m_linkSource = SurveyIds::kSingle;
  multi.m_linkType = 2;  // the responses chosen at S
  std::unique_ptr<CEcran> page;
  ASSERT_TRUE(m.AvancerEcran(page));
  // The order counts: the refused page of the first round leaves the walk in place, so the second
  // round can answer the same page.
  for (int given : {0, 1}) {
    std::vector<Answer> answers = AnswersFor(*page);
    for (Answer& a : answers) {
      // S and M are answered on one page, so M has to be judged by the S sent with it, not by what
      // was stored before.
      if (a.position == Slot(SurveyIds::kSingle)) a.codes = {Code(SurveyIds::kSingle, 1)};
      if (a.position == Slot(SurveyIds::kMulti)) a.codes = {Code(SurveyIds::kSingle, given)};
    }
    Errors errors;
    // With the second response chosen at S, the first is no response of M and gives kind 18, while
    // the second is accepted.
    EXPECT_EQ(m.StockerEcran(answers, true, errors), given == 1);
    if (given == 0) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0]->m_kind, 18);
      EXPECT_EQ(errors[0]->m_position, Slot(SurveyIds::kMulti));
    } else {
      EXPECT_TRUE(errors.empty());
      EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetCodes(), std::vector<std::int32_t>{Code(SurveyIds::kSingle, 1)});
    }
  }
}

TEST_F(ScreenWalkTest, RankEntriesGiveTheCodesInRankOrderOrTheKindOfTheirFault) {
  CQuestion& multi = const_cast<CQuestion&>(Question(SurveyIds::kMulti));
  const int slot = Slot(SurveyIds::kMulti);
  auto c = [&](int k) { return Code(SurveyIds::kMulti, k); };
  // texts holds one entry for each response, in the order of the responses, with the rank typed
  // beside it.
  struct Case {
    std::vector<std::string> texts;
    int maxResponses;
    std::vector<std::int32_t> codes;  // when accepted
    int kind;                         // 0: accepted
  };
  // In the first row the second response has rank 1 and the first has rank 2, so the codes come
  // out as c(1), c(0); the space is ignored. A single rank left empty is filled in when four are
  // allowed, but two empty ones are not. The faults include ranks outside 1 to 4, a gap and a rank
  // given twice.
  const std::vector<Case> cases = {
      {{"2", " 1", "", ""}, 4, {c(1), c(0)}, 0},
      {{"1", "3", "2", ""}, 4, {c(0), c(2), c(1), c(3)}, 0},  // the last one completed
      {{"1", "3", "2", ""}, 3, {c(0), c(2), c(1)}, 0},        // not when the question takes three
      {{"", "", "", ""}, 4, {}, 0},
      {{"1", "x", "", ""}, 4, {}, 3},
      {{"0", "", "", ""}, 4, {}, 4},
      {{"5", "", "", ""}, 4, {}, 5},
      {{"1", "3", "", ""}, 4, {}, 14},
      {{"1", "1", "", ""}, 4, {}, 15},
      {{"1", "2", "3", "4"}, 3, {}, 6},
  };
  for (const Case& k : cases) {
    // Set anew for each case, since the limit decides both the filling in of a last rank and the
    // refusal of too many.
    multi.m_maxResponses = k.maxResponses;
    std::vector<std::int32_t> codes;
    CMasqueSaisie::ErrorPtr error;
    const bool ok = m.EstReponseRangOk(slot, k.texts, codes, true, error);
    EXPECT_EQ(ok, k.kind == 0) << k.texts[0] << k.texts[1];
    if (ok) {
      EXPECT_EQ(codes, k.codes) << k.texts[0] << k.texts[1];
    } else {
      ASSERT_TRUE(error) << k.texts[0] << k.texts[1];
      EXPECT_EQ(error->m_kind, k.kind) << k.texts[0] << k.texts[1];
    }
    EXPECT_TRUE(m.GetReponse(slot).GetCodes().empty()) << "nothing stored";
  }
}

TEST_F(ScreenWalkTest, AFastFinderTextGivesTheResponseOfThatCaptionOrEntryCode) {
  const int single = Slot(SurveyIds::kSingle);
  struct Case {
    std::string text;
    std::vector<std::int32_t> before, codes;
    int kind;
  };
  // Case and outer spaces are ignored in a caption, and 3 is taken as an entry code. An empty text
  // is accepted and adds nothing; an unknown caption gives kind 17.
  const std::vector<Case> cases = {
      {"s R2 ", {}, {Code(SurveyIds::kSingle, 1)}, 0},
      {"3", {}, {Code(SurveyIds::kSingle, 2)}, 0},
      {"", {}, {}, 0},
      {"S r9", {}, {}, 17},
      {"S r2", {Code(SurveyIds::kSingle, 0)}, {}, 6},  // a single question takes one
  };
  for (const Case& k : cases) {
    // Goes in with the codes already chosen and comes back with the found one added, which is how
    // the last case exceeds the limit of a single question.
    std::vector<std::int32_t> codes = k.before;
    CMasqueSaisie::ErrorPtr error;
    const bool ok = m.IsResponseByNameOK(single, k.text, codes, error);
    EXPECT_EQ(ok, k.kind == 0) << k.text;
    if (ok) {
      EXPECT_EQ(codes, k.codes) << k.text;
    } else {
      ASSERT_TRUE(error) << k.text;
      EXPECT_EQ(error->m_kind, k.kind) << k.text;
    }
  }
  EXPECT_TRUE(m.GetReponse(single).GetCodes().empty()) << "nothing stored";
}

TEST_F(ScreenWalkTest, ValidityRoutingsJudgeTheStoredAnswerBeforeTheWalkLeavesIt) {
  struct Case {
    bool blocking;
    bool passes;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    q = nuvtest::MakeSurvey();
    // The engine has to be rebuilt on the new survey before anything uses it, as it still refers
    // to the one just replaced.
    m = CMasqueSaisie(q.get());
    // Called by hand because the new survey has no groups or screens yet; it also starts the
    // interview.
    SetUp();
    CFiltre& f = AddRouting(SurveyIds::kOpen, CFiltre::kMessage, SurveyIds::kOpen, 11);
    f.SetCondition("??O?? = \"non\"");
    f.SetMessage("Réponse impossible");
    // The one difference between the two rounds: a blocking message holds the page, the other lets
    // it pass.
    f.m_blockingMessage = c.blocking;
    std::unique_ptr<CEcran> page;
    ASSERT_TRUE(m.AvancerEcran(page));
    Errors errors;
    ASSERT_TRUE(m.StockerEcran(AnswersFor(*page), true, errors));
    ASSERT_TRUE(m.AvancerEcran(page));
    ASSERT_EQ(ScreenIndexOf(*page), dates);
    // A slot, and it hides the fixture's member of the same name, which is a screen index.
    const int first = m.m_currentPosition;
    std::vector<Answer> answers = AnswersFor(*page);
    // An accepted answer passes the routing's condition by.
    EXPECT_TRUE(m.StockerEcran(answers, true, errors));
    ASSERT_TRUE(errors.empty());
    // Goes back to the page so that it can be answered a second time, now with the text the
    // condition looks for.
    ASSERT_TRUE(m.ReculerEcran(m.m_currentPosition));
    ASSERT_TRUE(m.AvancerEcran(page));
    for (Answer& a : answers)
      if (a.position == Slot(SurveyIds::kOpen)) a.text = "non";
    EXPECT_EQ(m.StockerEcran(answers, true, errors), c.passes);
    // The message is reported in both rounds, even when the store succeeds. A filled error list is
    // therefore no proof of a refusal.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->m_message, "Réponse impossible");
    EXPECT_EQ(errors[0]->m_position, Slot(SurveyIds::kOpen));
    // The answer is kept in both rounds, as the routing judges what has been stored.
    EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kOpen)).GetReponse(), "non");
    if (c.passes) EXPECT_GT(m.GetWalkRank(m.m_currentPosition), m.GetWalkRank(Slot(SurveyIds::kDate)));
    else EXPECT_EQ(m.m_currentPosition, first);
  }
}

TEST_F(ScreenWalkTest, SlotsToFillWithinAndRightAfterAScreenAreImportedWhenItIsStored) {
  OneValueSource source;
  // One value serves both questions: by order it picks the second response of M, and for the open
  // question O it is simply the text 2.
  source.value = "2";
  m.SetOdbcSource(&source);
  for (int id : {SurveyIds::kMulti, SurveyIds::kOpen}) {
    CQuestion& question = const_cast<CQuestion&>(Question(id));
    question.m_importType = 2;
    question.m_importBase = "Panel";
    question.m_importString = "SELECT v FROM t WHERE k = ??S??";
    question.m_importMatching = 1;  // by order
  }
  // Restarts the interview once the source and the import settings are in place.
  ASSERT_TRUE(m.Creer(42));
  std::unique_ptr<CEcran> page;
  ASSERT_TRUE(m.AvancerEcran(page));
  // The page leaves M to the import.
  std::vector<Answer> answers;
  // Leaves M out of the page altogether instead of sending it empty.
  for (const Answer& a : AnswersFor(*page))
    if (a.position != Slot(SurveyIds::kMulti)) answers.push_back(a);
  Errors errors;
  ASSERT_TRUE(m.StockerEcran(answers, true, errors));
  EXPECT_TRUE(errors.empty());
  // One query for M, inside the screen, and one for O, the first question after it.
  EXPECT_EQ(source.queries, 2);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetCodes(), (std::vector<std::int32_t>{Code(SurveyIds::kMulti, 1)}));
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kOpen)).GetReponse(), "2");
  // The import fills O, but the walk still stops there and the question is shown.
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kOpen));
}

TEST_F(ScreenWalkTest, APassGivenTheInterviewsLanguageContextRunsItsScriptsThere) {
  CFiltre& f = AddRouting(SurveyIds::kSingle, CFiltre::kScriptNuvra, SurveyIds::kSingle);
  f.SetValueIfTrue("Write \"vu\"");
  // Created first and so destroyed last, because the interview's context is given a plain pointer
  // to it.
  std::unique_ptr<CMasqueLanguageContext> shared = CMasqueLanguageContext::GetQuestionnaireContext(q.get());
  std::unique_ptr<CMasqueLanguageContext> context = CMasqueLanguageContext::GetMasqueContext(m, shared.get());
  m.IntegrerFiltre(Slot(SurveyIds::kSingle), true, 1, false, context.get(), nullptr);
  m.IntegrerFiltre(Slot(SurveyIds::kSingle), true, 1, false, context.get(), nullptr);
  // The script ran twice but was compiled once: the compiled form is kept in the shared context.
  EXPECT_EQ(shared->GetCompiledCount(), 1);
  EXPECT_EQ(context->GetWrittenText(), "vuvu");
  // Without a context the routing's own compiled script runs.
  m.IntegrerFiltre(Slot(SurveyIds::kSingle), true, 1, false, nullptr, nullptr);
  // The engine's text also holds what the two runs in the context wrote, while the context's own
  // text does not gain the third run.
  EXPECT_EQ(m.GetWrittenText(), "vuvuvu");
  EXPECT_EQ(context->GetWrittenText(), "vuvu");
}
