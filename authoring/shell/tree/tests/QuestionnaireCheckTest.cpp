// The questionnaire check on hand-made questionnaires: the first error with
// its question and response, and the tidying done on the way.
#include "authoring/shell/tree/QuestionnaireCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "samples/CoffeeSurvey.h"

using namespace duvodi;

namespace {

// These are Windows language ids. The check compares captions per language, so the tests must
// write and read a caption under the same id.
constexpr std::uint32_t kCheckFrench = 0x40C, kCheckEnglish = 0x409;

// A French questionnaire with English as second language.
struct CCheckBuilder {
  CQuestionnaire q;
  CCheckBuilder() {
    q.AddLanguage(std::make_unique<CLanguage>(kCheckFrench, true));
    q.AddLanguage(std::make_unique<CLanguage>(kCheckEnglish));
  }
  // The ids come from q before the question is moved into it, and the index from AddQuestion is
  // the way back to the stored object. Callers keep the returned reference while they add further
  // questions, so they count on AddQuestion leaving the stored questions where they are.
  CQuestion& Add(std::int16_t element, std::int16_t type, const std::string& shortcut, int level = 1,
                 std::vector<std::string> responses = {}) {
    auto question = std::make_unique<CQuestion>(element, type, shortcut);
    question->SetCodeQuestion(q.NewQuestionId());
    question->SetLevel(static_cast<std::int16_t>(level));
    // The suffix keeps the caption filled even for an empty shortcut, which gets " ?". The row
    // with an empty shortcut thus has that one defect and no missing caption beside it.
    question->SetLocalisedLongCaption(kCheckFrench, shortcut + " ?");
    for (const std::string& text : responses) {
      auto response = std::make_unique<CModalite>(q.NewResponseId(), text);
      // The caption is set in French alone. Rows that need a response without text clear
      // m_shortCaptions afterwards, because the text given to the constructor and this caption are
      // both filled here.
      response->SetLocalisedShortCaption(kCheckFrench, text);
      question->AddModalite(std::move(response));
    }
    const int index = q.AddQuestion(std::move(question));
    return *q.GetAdrQuestion(index);
  }
  // Two responses by default make the question pass as it stands. An explicit {} replaces the
  // default with an empty list, which is how one row gets a closed question without responses.
  CQuestion& Closed(const std::string& shortcut, int level = 1, std::vector<std::string> responses = {"Oui", "Non"}) {
    return Add(nuv::kElementQuestion, nuv::kTypeClosed, shortcut, level, responses);
  }
  CQuestion& Numeric(const std::string& shortcut, int level = 1) {
    return Add(nuv::kElementQuestion, nuv::kTypeNumeric, shortcut, level);
  }
};

// The part of a check result the rows compare. A message of 0 means the check passed; question and
// response are indexes from 0, and -1 means that none is named.
struct CheckOutcome {
  unsigned message;
  int question;
  int response;
};

// Runs the check on a copy of b.q as the ordered questionnaire and on b.q itself as the main one.
// Since the copy has the same order, the list of positions may stay empty. What the check tidies
// lands in b.q, so a caller can read it there afterwards.
CheckOutcome RunCheck(CCheckBuilder& b, CQuestionnaireCheckOptions options = {}) {
  CQuestionnaire ordered = b.q;
  CQuestionnaireCheckResult result;
  const bool ok = CheckQuestionnaire(ordered, {}, b.q, options, result);
  // Ties the two ways of reporting together: the check returns true exactly when the message is 0,
  // and a failure must also bring a text for the user.
  EXPECT_EQ(ok, result.message == 0);
  if (!ok) EXPECT_FALSE(result.text.empty()) << result.message;
  return {result.message, result.question, result.response};
}

}  // namespace

// Each row builds a questionnaire with one defect, or with a near miss that must pass. Rows that
// sit side by side differ in a single detail, so together they mark where a rule begins. When a
// row needs a structure around its defect, it is filled in far enough that no other error comes
// first.
TEST(QuestionnaireCheck, TheFirstErrorNamesItsQuestionAndResponse) {
  // With this option on, Q1 and q1 may stand together. Without it the pair fails with 63612, and
  // the second of the two, index 1, is named.
  CQuestionnaireCheckOptions caseMatters;
  caseMatters.duplicateMCShortcuts = true;
  // Lets a response caption occur twice. Without it "a", "b", "a" fails at response 2, the repeat
  // and not the first use.
  CQuestionnaireCheckOptions sameCaptions;
  sameCaptions.duplicateResponses = true;
  struct Case {
    const char* name;
    // A function and not a finished questionnaire, so that each row starts from an empty builder
    // and nothing carries over from the row before.
    std::function<void(CCheckBuilder&)> build;
    CQuestionnaireCheckOptions options;
    CheckOutcome expected;
  } cases[] = {
      {"no question", [](CCheckBuilder&) {}, {}, {63695, -1, -1}},
      {"a sound questionnaire", [](CCheckBuilder& b) { b.Closed("AGE"); b.Numeric("NB"); }, {}, {0, -1, -1}},
      {"an empty shortcut", [](CCheckBuilder& b) { b.Closed("AGE"); b.Closed(""); }, {}, {63611, 1, -1}},
      {"Q1 and q1", [](CCheckBuilder& b) { b.Closed("Q1"); b.Closed("q1"); }, {}, {63612, 1, -1}},
      {"Q1 and q1, case kept", [](CCheckBuilder& b) { b.Closed("Q1"); b.Closed("q1"); }, caseMatters, {0, -1, -1}},
      {"no long caption anywhere",
       [](CCheckBuilder& b) { b.Closed("AGE").SetLocalisedLongCaption(kCheckFrench, ""); }, {}, {63613, 0, -1}},
      {"a loop of chapters only",
       [](CCheckBuilder& b) {
         // The chapter at level 2 lies inside the loop but asks nothing, so the loop counts as
         // empty and is the one named, at index 0. The next row gets the same message when the
         // following question stands at level 1, outside the loop.
         b.Add(nuv::kElementLoop, nuv::kLoopTable, "L", 1, {"A", "B"});
         b.Add(nuv::kElementChapter, 0, "C", 2);
       },
       {}, {63630, 0, -1}},
      {"a loop with nothing below",
       [](CCheckBuilder& b) { b.Add(nuv::kElementLoop, nuv::kLoopTable, "L", 1, {"A"}); b.Closed("Q"); }, {}, {63630, 0, -1}},
      {"a visible loop of hidden questions",
       [](CCheckBuilder& b) {
         b.Add(nuv::kElementLoop, nuv::kLoopTable, "L", 1, {"A", "B"});
         // Hiding the one question below leaves a visible loop with nothing to show, and the error
         // names the loop. The next row hides the loop as well, and then the same question passes.
         b.Closed("Q", 2).m_visible = false;
       },
       {}, {63631, 0, -1}},
      {"a hidden loop of hidden questions",
       [](CCheckBuilder& b) {
         b.Add(nuv::kElementLoop, nuv::kLoopTable, "L", 1, {"A", "B"}).m_visible = false;
         b.Closed("Q", 2).m_visible = false;
       },
       {}, {0, -1, -1}},
      {"entry codes 1, empty, 3",
       [](CCheckBuilder& b) {
         // This row and the next show how an empty entry code between numbers is treated. 1,
         // empty, 3 passes, while 1, empty, 2 fails at response 2, which fits the empty code
         // standing for 2, its place counted from one.
         CQuestion& q = b.Closed("Q", 1, {"a", "b", "c"});
         q.GetAdrModalite(0)->SetEntryCode("1");
         q.GetAdrModalite(2)->SetEntryCode("3");
       },
       {}, {0, -1, -1}},
      {"entry codes 1, empty, 2",
       [](CCheckBuilder& b) {
         CQuestion& q = b.Closed("Q", 1, {"a", "b", "c"});
         q.GetAdrModalite(0)->SetEntryCode("1");
         q.GetAdrModalite(2)->SetEntryCode("2");
       },
       {}, {63789, 0, 2}},
      {"entry codes A, empty, B",
       [](CCheckBuilder& b) {
         // With letters as codes the empty one in the middle clashes with nothing.
         CQuestion& q = b.Closed("Q", 1, {"a", "b", "c"});
         q.GetAdrModalite(0)->SetEntryCode("A");
         q.GetAdrModalite(2)->SetEntryCode("B");
       },
       {}, {0, -1, -1}},
      {"entry codes A and a",
       [](CCheckBuilder& b) {
         // Entry codes that differ in case are different codes, unlike question shortcuts, where
         // Q1 and q1 clash by default.
         CQuestion& q = b.Closed("Q", 1, {"a", "b"});
         q.GetAdrModalite(0)->SetEntryCode("A");
         q.GetAdrModalite(1)->SetEntryCode("a");
       },
       {}, {0, -1, -1}},
      {"a question linked to itself",
       [](CCheckBuilder& b) {
         CQuestion& q = b.Closed("Q");
         q.m_linkType = 1;
         q.m_linkSource = q.GetCodeQuestion();
       },
       {}, {63577, 0, -1}},
      {"a question linked to a later one",
       [](CCheckBuilder& b) {
         CQuestion& q = b.Closed("Q");
         q.m_linkType = 1;
         // The right side runs first, so LATER is already in the questionnaire, at index 1, when
         // its id is stored. The link itself resolves; it is refused because it points forward,
         // and the error names the linking question, index 0.
         q.m_linkSource = b.Closed("LATER").GetCodeQuestion();
       },
       {}, {63634, 0, -1}},
      {"a link to a question gone",
       [](CCheckBuilder& b) {
         CQuestion& q = b.Closed("Q");
         q.m_linkType = 1;
         q.m_linkSource = 9999;
       },
       {}, {63632, 0, -1}},
      {"a question type left undefined",
       [](CCheckBuilder& b) { b.Add(nuv::kElementQuestion, nuv::kTypeNoData, "Q"); }, {}, {63638, 0, -1}},
      {"numeric bounds crossed",
       [](CCheckBuilder& b) {
         // Equal bounds are refused too: with 5 and 5 the minimum is not below the maximum.
         CQuestion& q = b.Numeric("N");
         q.m_minimum = 5;
         q.m_maximum = 5;
       },
       {}, {63640, 0, -1}},
      {"a closed question without responses", [](CCheckBuilder& b) { b.Closed("Q", 1, {}); }, {}, {63614, 0, -1}},
      {"a response without caption",
       [](CCheckBuilder& b) { b.Closed("Q", 1, {"a", "b"}).GetAdrModalite(1)->m_shortCaptions.clear(); }, {}, {63615, 0, 1}},
      {"a response twice", [](CCheckBuilder& b) { b.Closed("Q", 1, {"a", "b", "a"}); }, {}, {63616, 0, 2}},
      {"a response twice, allowed", [](CCheckBuilder& b) { b.Closed("Q", 1, {"a", "b", "a"}); }, sameCaptions, {0, -1, -1}},
      {"a multiple question without maximum",
       [](CCheckBuilder& b) {
         CQuestion& q = b.Closed("Q");
         q.m_multiple = true;
         q.m_maxResponses = 0;
       },
       {}, {63642, 0, -1}},
      {"a minimum above the maximum",
       [](CCheckBuilder& b) {
         // Three responses are enough for the minimum of 3, so the clash with the maximum of 2 is
         // the one thing wrong here.
         CQuestion& q = b.Closed("Q", 1, {"a", "b", "c"});
         q.m_multiple = true;
         q.m_minResponses = 3;
         q.m_maxResponses = 2;
       },
       {}, {64108, 0, -1}},
      {"a loop type left undefined",
       [](CCheckBuilder& b) {
         // 9 stands for a loop type the check does not know. The question at level 2 gives the
         // loop content, so the row does not end in the error for an empty loop.
         b.Add(nuv::kElementLoop, 9, "L", 1, {"A"});
         b.Closed("Q", 2);
       },
       {}, {63641, 0, -1}},
  };
  for (Case& c : cases) {
    CCheckBuilder b;
    c.build(b);
    const CheckOutcome got = RunCheck(b, c.options);
    EXPECT_EQ(got.message, c.expected.message) << c.name;
    EXPECT_EQ(got.question, c.expected.question) << c.name;
    EXPECT_EQ(got.response, c.expected.response) << c.name;
  }
}

// The check also writes to the main questionnaire. This model has four things to put right, none
// of them an error, so the check must pass and leave the corrected values in b.q.
TEST(QuestionnaireCheck, TheCheckTidiesTheModelOnItsWay) {
  CCheckBuilder b;
  // A long caption and a response caption only in English come to French.
  CQuestion& english = b.Closed("EN", 1, {"a", "b"});
  // French is emptied and English filled, so the check has to copy across languages to find a long
  // caption. The second response is set up the same way, the first keeps its French text.
  english.SetLocalisedLongCaption(kCheckFrench, "");
  english.SetLocalisedLongCaption(kCheckEnglish, "In English");
  english.GetAdrModalite(1)->m_shortCaptions.clear();
  english.GetAdrModalite(1)->SetLocalisedShortCaption(kCheckEnglish, "Only English");
  // Time bounds keep the time of day.
  CQuestion& time = b.Add(nuv::kElementQuestion, nuv::kTypeDate, "T");
  // This kind makes the date question one of times. The whole part of a bound is dropped and the
  // fraction kept: 1.25 becomes 0.25 and 3.75 becomes 0.75, which is 6:00 and 18:00 when read as
  // parts of a day.
  time.m_dateKind = 2;
  time.m_minimum = 1.25;
  time.m_maximum = 3.75;
  // A multiple question cannot ask for more than its responses.
  CQuestion& multiple = b.Closed("M", 1, {"a", "b", "c", "d"});
  multiple.m_multiple = true;
  // Four responses exist, so the 10 is cut down to 4 without an error.
  multiple.m_maxResponses = 10;
  // A chapter keeps no link.
  CQuestion& chapter = b.Add(nuv::kElementChapter, 0, "C");
  // The link points to an earlier question that exists, so it would be sound on a question. Both
  // fields must still come back as 0, because the rule is about chapters and not about a broken
  // link.
  chapter.m_linkType = 1;
  chapter.m_linkSource = english.GetCodeQuestion();
  b.Closed("INSIDE", 2);
  const CheckOutcome got = RunCheck(b);
  EXPECT_EQ(got.message, 0u);
  const CQuestionnaire& q = b.q;
  EXPECT_EQ(q.GetQuestion(0).GetLocalisedLongCaption(kCheckFrench), "In English");
  EXPECT_EQ(q.GetQuestion(0).GetModalite(1).GetLocalisedShortCaption(kCheckFrench), "Only English");
  EXPECT_DOUBLE_EQ(q.GetQuestion(1).m_minimum, 0.25);
  EXPECT_DOUBLE_EQ(q.GetQuestion(1).m_maximum, 0.75);
  EXPECT_EQ(q.GetQuestion(2).m_maxResponses, 4);
  EXPECT_EQ(q.GetQuestion(3).m_linkType, 0);
  EXPECT_EQ(q.GetQuestion(3).m_linkSource, 0);
}

TEST(QuestionnaireCheck, TheErrorsNameTheMainQuestionThroughTheTreeOrder) {
  CCheckBuilder b;
  b.Closed("A");
  b.Closed("");
  b.Closed("C");
  // The tree shows C, the unnamed question, then A.
  CQuestionnaire ordered;
  // The questions are copied, so those in ordered keep their ids and shortcuts while their places
  // change.
  for (int i : {2, 1, 0}) ordered.AddQuestion(std::make_unique<CQuestion>(b.q.GetQuestion(i)));
  CQuestionnaireCheckResult result;
  // Entry i of the list is the index in b.q of the question at place i of ordered, the same 2, 1,
  // 0 as in the loop above. It is what turns a place in the tree into a question of the main
  // questionnaire.
  EXPECT_FALSE(CheckQuestionnaire(ordered, {2, 1, 0}, b.q, {}, result));
  EXPECT_EQ(result.message, 63611u);
  EXPECT_EQ(result.question, 1);
  EXPECT_EQ(result.text, "Spécifier un raccourci");
}

TEST(QuestionnaireCheck, TheBundledSamplePasses) {
  std::unique_ptr<CQuestionnaire> sample = nuvsample::MakeCoffeeSurvey();
  CQuestionnaire ordered = *sample;
  // Runs on the copy alone; the sample handed over as main questionnaire stays as it was made.
  ordered.PreparerSaisie();
  // With the shortcut warnings on: nothing to ask about.
  CQuestionnaireCheckOptions options;
  options.verifyShortcut = true;
  // Being asked at all is the failure. The answer is returned just because the callback must give
  // one.
  options.askIgnoreSimilar = [](const std::string& text) {
    ADD_FAILURE() << text;
    return CQuestionnaireCheckOptions::Answer::kNo;
  };
  CQuestionnaireCheckResult result;
  EXPECT_TRUE(CheckQuestionnaire(ordered, {}, *sample, options, result))
      << result.text << " at " << (result.question >= 0 ? sample->GetQuestion(result.question).GetShortcut() : "-");
}

// Each row plays a whole dialogue: the shortcuts, the answers given, and then what was asked,
// whether the ignore flag is set and which question the result names. A warning alone lets the
// check succeed, and the result still names the question it was about.
TEST(QuestionnaireCheck, ShortcutWarningsAskAndMayBeIgnoredForTheSurvey) {
  using Answer = CQuestionnaireCheckOptions::Answer;
  struct Case {
    const char* name;
    std::vector<std::string> shortcuts;
    std::vector<Answer> answers;  // one per question asked, in order
    bool ignoredBefore;
    bool expectedOk;
    std::vector<std::string> expectedAsked;  // the questions' texts, in order
    bool expectedIgnored;
    // After several No answers this is the last question warned about; after Yes it stays on the
    // one where Yes was given. It is -1 when nothing was warned about, and an error found later
    // replaces the warning's question.
    int expectedQuestion;  // the question the result names
  } cases[] = {
      {"plain shortcuts", {"AGE", "Q_12"}, {}, false, true, {}, false, -1},
      {"a dot, No: the check goes on and keeps the warning",
       {"AGE", "Q.1"}, {Answer::kNo}, false, true,
       {"Il y a des caractères interdits (.*-[]) dans le raccourci. Souhaitez-vous ignorer les erreurs similaires "
        "pour cette enquête ?"},
       false, 1},
      {"No asks again for the next one", {"Q.1", "Q-2"}, {Answer::kNo, Answer::kNo}, false, true,
       {"Il y a des caractères interdits (.*-[]) dans le raccourci. Souhaitez-vous ignorer les erreurs similaires "
        "pour cette enquête ?",
        "Il y a des caractères interdits (.*-[]) dans le raccourci. Souhaitez-vous ignorer les erreurs similaires "
        "pour cette enquête ?"},
       false, 1},
      {"Yes ignores the rest", {"Q.1", "Q-2", "If"}, {Answer::kYes}, false, true,
       {"Il y a des caractères interdits (.*-[]) dans le raccourci. Souhaitez-vous ignorer les erreurs similaires "
        "pour cette enquête ?"},
       true, 0},
      {"a word of the script language", {"AGE", "If"}, {Answer::kNo}, false, true,
       {"Le mot-clé 'If' est utilisé par NuvraScript. Souhaitez-vous ignorer les erreurs similaires pour cette "
        "enquête ?"},
       false, 1},
      {"Cancel ends the check", {"Q*", "AGE"}, {Answer::kCancel}, false, false,
       {"Il y a des caractères interdits (.*-[]) dans le raccourci. Souhaitez-vous ignorer les erreurs similaires "
        "pour cette enquête ?"},
       false, 0},
      {"ignored earlier in the session", {"Q.1", "If"}, {}, true, true, {}, true, -1},
      {"an error after a warning wins", {"Q.1", ""}, {Answer::kNo},
       false, false,
       {"Il y a des caractères interdits (.*-[]) dans le raccourci. Souhaitez-vous ignorer les erreurs similaires "
        "pour cette enquête ?"},
       false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCheckBuilder b;
    for (const std::string& shortcut : c.shortcuts) b.Closed(shortcut);
    bool ignored = c.ignoredBefore;
    std::vector<std::string> asked;
    CQuestionnaireCheckOptions options;
    options.verifyShortcut = true;
    // The flag lives outside the options and is passed by address, so a Yes outlasts the call: the
    // check sets it, and a later check that gets the same flag asks nothing.
    options.ignoreSimilar = &ignored;
    options.askIgnoreSimilar = [&](const std::string& text) {
      asked.push_back(text);
      // The text is stored first, so at the first call the size is 1 and answers[0] is taken. Past
      // the end of the list the answer is No, so a surplus question shows up as a difference in
      // asked and not as a read out of range.
      return asked.size() <= c.answers.size() ? c.answers[asked.size() - 1] : Answer::kNo;
    };
    CQuestionnaire ordered = b.q;
    CQuestionnaireCheckResult result;
    EXPECT_EQ(CheckQuestionnaire(ordered, {}, b.q, options, result), c.expectedOk);
    EXPECT_EQ(asked, c.expectedAsked);
    EXPECT_EQ(ignored, c.expectedIgnored);
    EXPECT_EQ(result.question, c.expectedQuestion);
  }
  // With the setting off nothing is asked.
  CCheckBuilder b;
  // The same dot brings a question in the rows above, where verifyShortcut is on. Here the option
  // is left alone, and the callback would fail the test if it were called.
  b.Closed("Q.1");
  CQuestionnaireCheckOptions off;
  off.askIgnoreSimilar = [](const std::string&) {
    ADD_FAILURE() << "asked with the setting off";
    return Answer::kNo;
  };
  CQuestionnaire ordered = b.q;
  CQuestionnaireCheckResult result;
  EXPECT_TRUE(CheckQuestionnaire(ordered, {}, b.q, off, result));
}
