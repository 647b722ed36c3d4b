/*
 * Checks what a question derives from its own data and its responses: whether it is closed, which
 * number each response stands for, which caption is shown and what a copy keeps. The fixture's
 * questionnaire language is English and its current language French, so a caption set only in
 * English exercises the fallback. For the response values, a test builds a question with its
 * responses, appends those with negative codes, runs AssignResponseValues and reads the values
 * back in order.
 */
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/tests/StudyFixture.h"

#include <gtest/gtest.h>

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class QuestionAnaTest : public StudyTest {
 protected:
  void SetUp() override {
    // This override hides the base set-up, so it has to call it itself.
    StudyTest::SetUp();
    m_study.m_languages.push_back(std::make_unique<CLanguage>(kEnglish));
    m_study.m_languages.push_back(std::make_unique<CLanguage>(kFrench));
    m_study.m_questionnaireLanguage = kEnglish;
    m_study.m_currentLanguage = kFrench;
  }
  std::unique_ptr<CQuestionAna> Closed(std::int16_t type, std::vector<std::string> captions) {
    auto q = std::make_unique<CQuestionAna>(&m_study);
    q->m_typeQuestion = type;
    // Codes start at 1 in caption order, so the response at index i has code i + 1. The captions
    // are set in English only.
    std::int32_t code = 1;
    for (const auto& c : captions) {
      auto r = std::make_unique<CModaliteAna>(&m_study);
      r->SetCode(code++);
      r->SetLocalisedShortCaption(kEnglish, c);
      q->AddResponse(std::move(r));
    }
    return q;
  }
  void AddSpecial(CQuestionAna& q, std::int32_t code) {
    auto r = std::make_unique<CModaliteAna>(&m_study);
    r->SetCode(code);
    q.AddResponse(std::move(r));
  }
};

std::vector<double> Values(const CQuestionAna& q) {
  std::vector<double> v;
  for (int i = 0; i < q.GetNbreModalite(); ++i) v.push_back(q.GetModalite(i).GetValue());
  return v;
}

}  // namespace

TEST_F(QuestionAnaTest, ClosedRule) {
  // The first number goes to m_typeElement and the second to m_typeQuestion, and the answer
  // depends on both: type 2 is closed under kind 2 but not under kind 1, and type 1 is not closed
  // under kind 0.
  struct Case {
    std::int16_t kind, type;
    bool closed;
  } cases[] = {{1, 1, true}, {1, 6, true}, {1, 7, true}, {1, 2, false}, {1, 5, false}, {2, 1, true},
               {2, 2, true}, {2, 3, true}, {2, 4, false}, {0, 1, false}};
  for (const Case& c : cases) {
    CQuestionAna q(&m_study);
    q.m_typeElement = c.kind;
    q.m_typeQuestion = c.type;
    EXPECT_EQ(q.IsClosed(), c.closed) << c.kind << "/" << c.type;
  }
}

TEST_F(QuestionAnaTest, TypeOneResponsesAreNumberedFromTheTop) {
  auto q = Closed(1, {"a", "b", "c", "d", "e"});
  q->m_allowDK = true;
  AddSpecial(*q, -1);
  AddSpecial(*q, -2);
  q->AssignResponseValues();
  // The five ordinary responses count down from 5 to 1. Those with codes -1 and -2 get fixed
  // values and take no part in the count.
  EXPECT_EQ(Values(*q), (std::vector<double>{5, 4, 3, 2, 1, -999999.99, -888888.88}));

  auto valued = Closed(1, {"a", "b", "c", "d", "e"});
  valued->m_allowDK = true;
  AddSpecial(*valued, -1);
  AddSpecial(*valued, -2);
  // A single value set beforehand turns the numbering off: 42 stays, and the other ordinary
  // responses get -999999.99 instead of 5, 4, 2 and 1.
  valued->GetAdrModalite(2)->SetValue(42);
  valued->AssignResponseValues();
  EXPECT_EQ(Values(*valued),
            (std::vector<double>{-999999.99, -999999.99, 42, -999999.99, -999999.99, -999999.99, -888888.88}));
}

TEST_F(QuestionAnaTest, RangeCaptionsGiveTheMiddle) {
  auto q = Closed(7, {"10 - 20", "10-20", "20 to 10", "1 to 2 to 3", "Under 18", "From 10 to 20", ""});
  AddSpecial(*q, -2);
  q->AssignResponseValues();
  // "10 - 20" gives (10 + 20) / 2 = 15, but the same dash without spaces gives no range. A
  // descending pair, a second "to" and an empty caption give none either, and fall to -999999.99.
  // "Under 18" has one bound and takes it as its value.
  EXPECT_EQ(Values(*q), (std::vector<double>{15, -999999.99, -999999.99, -999999.99, 18, 15, -999999.99,
                                             -888888.88}));
  // For type 6 the caption itself has to be a number: "1.5" gives 1.5 and "x" gives -999999.99.
  auto numbers = Closed(6, {"1.5", "x", "7"});
  AddSpecial(*numbers, -1);
  numbers->AssignResponseValues();
  EXPECT_EQ(Values(*numbers), (std::vector<double>{1.5, -999999.99, 7, -999999.99}));
  double low = 0, high = 0;
  // A caption with one bound sets both ends to it, so the middle is the bound itself.
  EXPECT_TRUE(CQuestionAna::ParseRangeCaption("Less than 5", low, high));
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 5);
  EXPECT_TRUE(CQuestionAna::ParseRangeCaption("-5 to +5", low, high));
  EXPECT_EQ(low, -5);
  EXPECT_EQ(high, 5);
}

TEST_F(QuestionAnaTest, CaptionModesFallBack) {
  CQuestionAna q(&m_study);
  q.SetShortcut("Q1");
  // Each caption set below wins over the one before it: the shortcut, then English long, English
  // short and French short.
  m_study.m_captionType = 2;
  EXPECT_EQ(q.GetDisplayCaption(), "Q1");
  q.SetLocalisedLongCaption(kEnglish, "Long en");
  EXPECT_EQ(q.GetDisplayCaption(), "Long en");
  q.SetLocalisedShortCaption(kEnglish, "Short en");
  EXPECT_EQ(q.GetDisplayCaption(), "Short en");
  q.SetLocalisedShortCaption(kFrench, "Court fr");
  EXPECT_EQ(q.GetDisplayCaption(), "Court fr");
  EXPECT_EQ(q.GetCaptionForMode(1), "Long en");
  EXPECT_EQ(q.GetCaptionForMode(0), "Q1");
  EXPECT_EQ(q.GetCaptionForMode(5), "Court fr");
}

TEST_F(QuestionAnaTest, CopyKeepsKeysNotTheRecode) {
  CQuestionAna q(&m_study);
  q.AddValue(3);
  q.AddValue(12);
  q.m_levelCode = 40;
  q.m_regroupingCode = 2;
  q.m_countsLoaded = true;
  CTestRecodage recode(&m_study);
  recode.m_id = 2;
  q.SetRecodage(&recode);
  EXPECT_TRUE(q.IsRecodageModalite());
  EXPECT_FALSE(q.IsRecodageIntervalle());
  EXPECT_FALSE(q.CanBeRecoded());
  // The copy keeps the regrouping code 2 but not the pointer to the recode, so it can be recoded
  // again. The loaded flag is not carried over either.
  CQuestionAna copy(q);
  EXPECT_EQ(copy.GetRecodage(), nullptr);
  EXPECT_TRUE(copy.CanBeRecoded());
  EXPECT_EQ(copy.GetValues(), (std::vector<std::int32_t>{3, 12}));
  EXPECT_EQ(copy.m_levelCode, 40);
  EXPECT_EQ(copy.m_regroupingCode, 2);
  EXPECT_FALSE(copy.m_countsLoaded);
  auto computed = std::make_unique<CQuestionCalculee>();
  // A computed question of kind 8 is enough to forbid recoding, with no recode attached.
  computed->m_kind = 8;
  copy.SetQuestionCalculee(std::move(computed));
  EXPECT_FALSE(copy.CanBeRecoded());
}

TEST_F(QuestionAnaTest, LookupsAndResponseLists) {
  auto q = Closed(1, {"a", "b"});
  AddSpecial(*q, -2);
  EXPECT_EQ(q->FindResponseByCode(2), 1);
  EXPECT_EQ(q->FindResponseByCode(9), -1);
  EXPECT_EQ(q->FindNotAskedResponse(), 2);
  EXPECT_EQ(q->GetResponseCode(1), 2);
  // The argument is an index and the result a code. Indexes outside 0 to 2 give -5, so the first
  // -5 here is a bad index and the second is the answer to it.
  EXPECT_EQ(q->GetResponseCode(-5), -5);
  EXPECT_EQ(q->GetResponseCode(3), -5);
  std::vector<std::unique_ptr<CModaliteAna>> list;
  q->BuildResponseList(list, false);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1]->GetCaption(), "b");  // no French caption: the base language's
}

TEST_F(QuestionAnaTest, PlaceholdersTakeTheResponseCaptionPerLanguage) {
  CQuestionAna q(&m_study);
  q.SetLocalisedLongCaption(kEnglish, "How often ??L?? ??L??");
  q.SetLocalisedLongCaption(kFrench, "Combien ??L??");
  q.SetLocalisedShortCaption(kEnglish, "No mark");
  CModalite r(1, "Tea");
  r.SetLocalisedShortCaption(kEnglish, "Tea");
  q.ReplaceInCaptions("??L??", r, kEnglish);
  EXPECT_EQ(q.GetLocalisedLongCaption(kEnglish), "How often Tea ??L??");
  EXPECT_EQ(q.GetLocalisedLongCaption(kFrench), "Combien Tea");
  EXPECT_EQ(q.GetLocalisedShortCaption(kEnglish), "No mark");
}

TEST_F(QuestionAnaTest, AResponseCaptionFallsBackToTheBaseLanguage) {
  CModaliteAna r(&m_study);
  EXPECT_EQ(r.GetCaption(), "");
  r.SetBaseCaption("Base");
  EXPECT_EQ(r.GetCaption(), "Base");
  // SetCaption writes the current language, French, and SetBaseCaption the questionnaire language,
  // English, so neither overwrites the other.
  r.SetCaption("Affiché");
  EXPECT_EQ(r.GetCaption(), "Affiché");
  EXPECT_EQ(r.GetLocalisedShortCaption(kFrench), "Affiché");
  EXPECT_EQ(r.GetLocalisedShortCaption(kEnglish), "Base");
}
