// The find-and-replace engine on the sample survey: what each option box
// searches, the find text's escapes, replacements on code points, stale
// hits, bad and hostile expressions, and one undo step for a whole run.
#include "authoring/dialogs/FindReplace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "samples/CoffeeSurvey.h"

using namespace duvodi;

namespace {

// Cyrillic letters take two bytes each in UTF-8, so texts in this language tell code-point
// positions from byte positions.
constexpr std::uint32_t kRussian = 1049;

// The host that CScreenAction::Apply needs to undo a step. Both getters give the same
// questionnaire, held by reference, which must outlive the host.
class CHost : public CScreenActionHost {
 public:
  explicit CHost(CQuestionnaire& q) : m_q(q) {}
  CQuestionnaire* GetMainQuestionnaire() override { return &m_q; }
  CQuestionnaire* GetCurrentQuestionnaire() override { return &m_q; }

 private:
  CQuestionnaire& m_q;
};

class FindReplaceTest : public ::testing::Test {
 protected:
  // Each test gets a fresh survey, so captions changed in one do not reach another. The tests edit
  // the question FREQ through its index, first.
  void SetUp() override {
    survey = nuvsample::MakeCoffeeSurvey();
    first = survey->FindQuestionByShortcut("FREQ");
    ASSERT_GE(first, 0);
  }
  CQuestion& Question(int i) { return *survey->GetAdrQuestion(i); }
  // Returns a copy of the hits, while the engine keeps its own list, which Replace addresses by
  // index. A refused expression fails the test here with the engine's message.
  std::vector<CFound> Find(const std::string& text, CFindOptions options = {}) {
    std::string error;
    EXPECT_TRUE(engine.Search(*survey, text, options, error)) << error;
    return engine.Hits();
  }
  // Every text the engine can change, for "nothing else changed" checks.
  std::string AllTexts() {
    std::string out;
    for (int i = 0; i < survey->GetNbreQuestion(); ++i) {
      const CQuestion& q = survey->GetQuestion(i);
      CDWordArray languages;
      std::vector<std::string> longs, shorts;
      // The three arrays run in parallel: entry l of longs and shorts belongs to languages[l].
      q.GetAllLocalisedTexts(languages, longs, shorts);
      out += q.GetShortcut() + "\n";
      for (std::size_t l = 0; l < languages.size(); ++l) out += longs[l] + "|" + shorts[l] + "\n";
      for (int r = 0; r < q.GetNbreModalite(); ++r) {
        CDWordArray rl;
        std::vector<std::string> texts;
        q.GetModalite(r).GetAllLocalisedTexts(rl, texts);
        for (const std::string& t : texts) out += t + ";";
      }
    }
    return out;
  }
  std::unique_ptr<CQuestionnaire> survey;
  CFindReplace engine;
  int first = -1;
};

// The cases show the rules. A single question mark stays an operator, while a pair becomes two
// literal marks; of three, the first two are escaped and the third stays. Parentheses that do not
// pair up are escaped, as in "f(x", but "f(x)" stays a group.
TEST(FindTextTest, EscapesAsTheDialogTakesThem) {
  struct Case {
    const char* text;
    const char* expression;
  } cases[] = {
      {"a?b", "a?b"},          {"a??b", "a\\?\\?b"},   {"a???b", "a\\?\\??b"}, {"f(x", "f\\(x"},
      {"f)x", "f\\)x"},        {"f(x)", "f(x)"},       {"((a", "\\(\\(a"},     {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeFindText(c.text), c.expression) << c.text;
}

// The first four option flags choose shortcuts, long captions, short captions and responses; the
// fifth keeps the search to the current language.
TEST_F(FindReplaceTest, EachOptionSearchesItsTextsInEachLanguage) {
  Question(first).SetLongCaption(kRussian, "Как часто вы пьёте кофе? КОФЕ");
  struct Case {
    const char* text;
    CFindOptions options;
    int kind;
    std::uint32_t language;
    int minimum;
  } cases[] = {
      {"^FREQ$", {true, false, false, false, false, true}, CFound::kShortcut, 0, 1},
      {"fréquence", {false, true, false, false, false, false}, CFound::kLongCaption, nuvsample::kFrench, 1},
      {"how often", {false, true, false, false, false, false}, CFound::kLongCaption, nuvsample::kEnglish, 1},
      {"кофе", {false, true, false, false, false, false}, CFound::kLongCaption, kRussian, 2},
  };
  // Every hit must be of the expected kind, but only those in FREQ are counted, since other
  // questions may match too. Language 0 stands for a shortcut, which is not checked for a
  // language.
  for (const Case& c : cases) {
    const std::vector<CFound> hits = Find(c.text, c.options);
    int matching = 0;
    for (const CFound& hit : hits) {
      EXPECT_EQ(hit.kind, c.kind) << c.text;
      if (c.language && hit.language == c.language && hit.question == first) ++matching;
      if (!c.language && hit.question == first) ++matching;
    }
    EXPECT_GE(matching, c.minimum) << c.text;
  }
  // "КОФЕ" and "кофе" both, without case; only the capitals with it.
  CFindOptions longOnly{false, true, false, false, false, false};
  // The exact count also requires that no other long caption contains the word.
  EXPECT_EQ(Find("кофе", longOnly).size(), 2u);
  longOnly.matchCase = true;
  ASSERT_EQ(Find("КОФЕ", longOnly).size(), 1u);
  // Nineteen letters and six spaces or marks come before the capitals: 25 code points, but 44
  // bytes.
  EXPECT_EQ(engine.Hits()[0].position, 25);  // code points, not bytes
  EXPECT_EQ(engine.Hits()[0].length, 4);
  // The current language only: French is the sample's.
  CFindOptions current{false, true, false, false, true, false};
  for (const CFound& hit : Find("e", current)) EXPECT_EQ(hit.language, survey->GetCurrentLanguage());
  // No box ticked: nothing.
  EXPECT_TRUE(Find("e", {false, false, false, false, false, false}).empty());
}

TEST_F(FindReplaceTest, ResponsesAndShortCaptionsAreSearchedToo) {
  const CQuestion& q = survey->GetQuestion(first);
  ASSERT_GT(q.GetNbreModalite(), 0);
  // The response's own caption serves as the search text, so the test does not depend on the
  // sample's wording. Other places may match as well, hence the search for one particular hit.
  const std::string response = q.GetModalite(0).GetShortCaption(nuvsample::kFrench);
  ASSERT_FALSE(response.empty());
  bool seen = false;
  for (const CFound& hit : Find(response, {false, false, false, true, false, true}))
    if (hit.question == first && hit.response == 0 && hit.kind == CFound::kResponse) seen = true;
  EXPECT_TRUE(seen);
  Question(first).SetShortCaption(nuvsample::kEnglish, "often?");
  // The mark is escaped by hand because a single one stays an operator: "often?" would also match
  // "ofte".
  const std::vector<CFound> hits = Find("often\\?", {false, false, true, false, false, false});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].kind, CFound::kShortCaption);
}

TEST_F(FindReplaceTest, ReplaceWorksOnCodePointsAndLeavesTheRestAsItWas) {
  // The emoji is one code point but four UTF-8 bytes or two UTF-16 units, so an offset counted in
  // either would cut the caption in the wrong place.
  Question(first).SetLongCaption(kRussian, "Ёж 😀 кофе и КОФЕ, café");
  Find("кофе", {false, true, false, false, false, false});
  std::vector<std::unique_ptr<CScreenAction>> records;
  std::string error;
  int russian = -1;
  // Other languages may give hits too, so the first Russian one is looked up instead of being
  // taken as hit 0.
  for (std::size_t i = 0; i < engine.Hits().size(); ++i)
    if (engine.Hits()[i].language == kRussian && russian < 0) russian = static_cast<int>(i);
  ASSERT_GE(russian, 0);
  // "$&" stands for the matched text, so the brackets go around the word as it was written. The
  // second word was found at code point 12 and now starts at 14; the engine has to allow for that
  // in the next call.
  ASSERT_TRUE(engine.Replace(*survey, russian, "кофе", "[$&]", records, error)) << error;
  EXPECT_EQ(survey->GetQuestion(first).GetLongCaption(kRussian), "Ёж 😀 [кофе] и КОФЕ, café");
  // The next hit of the same text moved by two.
  ASSERT_TRUE(engine.Replace(*survey, russian + 1, "кофе", "чай", records, error)) << error;
  EXPECT_EQ(survey->GetQuestion(first).GetLongCaption(kRussian), "Ёж 😀 [кофе] и чай, café");
  EXPECT_EQ(records.size(), 1u);  // one copy of the question for the run
}

TEST_F(FindReplaceTest, ReplaceAllIsOneUndoStepThatRestoresEveryQuestion) {
  Question(first).SetLongCaption(kRussian, "Кофе, кофе!");
  // Taken after the Russian caption is set, so this is the state the undo must bring back, not the
  // untouched sample.
  const std::string before = AllTexts();
  const std::size_t count = Find("coffee|кофе", {true, true, true, true, false, false}).size();
  // More than the two Russian hits are needed, so that the run also changes texts of the sample
  // itself.
  ASSERT_GT(count, 4u);
  std::vector<std::unique_ptr<CScreenAction>> records;
  std::string error;
  // The hits are replaced in list order with one shared records vector, which gathers the undo
  // copies of the whole run.
  for (int i = 0; i < static_cast<int>(count); ++i)
    EXPECT_TRUE(engine.Replace(*survey, i, "coffee|кофе", "[$&]", records, error)) << i << error;
  EXPECT_EQ(survey->GetQuestion(first).GetLongCaption(kRussian), "[Кофе], [кофе]!");
  // This new search replaces the engine's hit list. An equal count shows that the brackets reached
  // as many places as were first found.
  EXPECT_EQ(Find("\\[(coffee|кофе)\\]").size(), count);
  ObArray<CObjet> group;
  // The records move into the group, which then owns them; the vector is left with null pointers.
  for (auto& record : records) group.push_back(std::move(record));
  CScreenAction step(CScreenAction::kGroup, std::move(group));
  CHost host(*survey);
  // Applying the single group must restore all the changed questions at once.
  ASSERT_TRUE(step.Apply(host, false));
  EXPECT_EQ(AllTexts(), before);
}

// A default-language caption that equals the old shortcut or is empty takes the new shortcut; a
// caption with its own wording stays.
TEST_F(FindReplaceTest, AShortcutReplaceCarriesTheCaptionThatRepeatsIt) {
  const std::uint32_t language = survey->GetDefaultLanguage();
  struct Case {
    const char* caption;
    const char* after;
  } cases[] = {{"FREQ", "FRQ"}, {"", "FRQ"}, {"Autre libellé", "Autre libellé"}};
  for (const Case& c : cases) {
    // The case before left the shortcut as "FRQ", so it is set back before each search.
    Question(first).SetShortcut("FREQ");
    Question(first).SetLocalisedLongCaption(language, c.caption);
    Find("^FREQ$", {true, false, false, false, false, true});
    ASSERT_FALSE(engine.Hits().empty());
    std::vector<std::unique_ptr<CScreenAction>> records;
    std::string error;
    ASSERT_TRUE(engine.Replace(*survey, 0, "^FREQ$", "FRQ", records, error));
    EXPECT_EQ(survey->GetQuestion(first).GetShortcut(), "FRQ");
    EXPECT_EQ(survey->GetQuestion(first).GetLocalisedLongCaption(language), c.after) << c.caption;
  }
}

// The second hit covers code points 4 to 6 of "abc abc". The new captions are too short for it,
// long enough but different, and empty.
TEST_F(FindReplaceTest, AHitWhoseTextChangedIsSkippedAndMarked) {
  Question(first).SetLongCaption(nuvsample::kEnglish, "abc abc");
  Find("abc", {false, true, false, false, false, false});
  ASSERT_EQ(engine.Hits().size(), 2u);
  struct Case {
    const char* now;
  } cases[] = {{"ab"}, {"xyz xyz"}, {""}};
  for (const Case& c : cases) {
    Question(first).SetLongCaption(nuvsample::kEnglish, c.now);
    std::vector<std::unique_ptr<CScreenAction>> records;
    std::string error;
    // A stale hit is not an error: Replace returns false with an empty message, adds no undo
    // record and marks the hit as skipped.
    EXPECT_FALSE(engine.Replace(*survey, 1, "abc", "Z", records, error)) << c.now;
    EXPECT_TRUE(engine.Hits()[1].skipped);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(survey->GetQuestion(first).GetLocalisedLongCaption(nuvsample::kEnglish), c.now);
  }
}

TEST_F(FindReplaceTest, BadExpressionsGiveAFrenchMessageAndChangeNothing) {
  // An open bracket, an operator with nothing before it, a reversed range, parentheses equal in
  // number but wrongly nested, and a lone backslash.
  const char* bad[] = {"[abc", "*a", "a{3,1}", "(a))(", "\\"};
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(engine.Search(*survey, text, {}, error)) << text;
    EXPECT_NE(error.find("Expression"), std::string::npos) << text << ": " << error;
    // A failed search must leave no hits that a later Replace could use.
    EXPECT_TRUE(engine.Hits().empty());
  }
  // A parenthesis replace uses the search's escapes, so it compiles too.
  Question(first).SetLongCaption(nuvsample::kEnglish, "f(x");
  Find("f(x", {false, true, false, false, false, false});
  ASSERT_EQ(engine.Hits().size(), 1u);
  std::vector<std::unique_ptr<CScreenAction>> records;
  std::string error;
  // The search text is escaped to "f\(x" before it is compiled, while the parenthesis in the
  // replacement goes in as typed.
  EXPECT_TRUE(engine.Replace(*survey, 0, "f(x", "g(y", records, error)) << error;
  EXPECT_EQ(survey->GetQuestion(first).GetLongCaption(nuvsample::kEnglish), "g(y");
}

TEST_F(FindReplaceTest, AHugeCaptionAndACatastrophicExpressionEndInBoundedTime) {
  Question(first).SetLongCaption(nuvsample::kEnglish, std::string(100000, 'a'));
  const std::string before = AllTexts();
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  // With no "b" in the caption, a backtracking matcher would try every way of splitting the run of
  // "a" between the two plus signs, a number that doubles with each letter. The engine must give
  // up and return an error.
  EXPECT_FALSE(engine.Search(*survey, "(a+)+b", {false, true, false, false, false, false}, error));
  EXPECT_NE(error.find("trop complexe"), std::string::npos) << error;
  // The message names the question whose text could not be searched.
  EXPECT_NE(error.find("FREQ"), std::string::npos) << error;
  // A wide limit that only tells a stopped search from an endless one, even on a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(AllTexts(), before);
  // A plain expression over the same caption finds its single long run.
  int runs = 0;
  // The run must come back as one hit of 100000 code points, not cut into pieces. The minimum of
  // 1000 keeps ordinary words out.
  for (const CFound& hit : Find("a{1000,}", {false, true, false, false, false, false}))
    if (hit.question == first && hit.length == 100000) ++runs;
  EXPECT_EQ(runs, 1);
}

}  // namespace
