// The fast-entry rules without windows: entry codes, the closed page's
// collection of codes, list answer texts, the numeric page's automatic
// advance, the first unanswered question, the go-to refusal rule and the
// date page's reading of typed dates and times.
#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cmath>
#include <cstdio>

#include "authoring/fastentry/FastEntryRules.h"
#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "samples/CoffeeSurvey.h"

namespace {

using namespace duvodi;

// Builds a closed question whose three kinds of identifier cannot be confused: the response at
// position i has the internal code 100 + i, the caption "r" followed by i + 1, and the entry code
// codes[i]. Position 2 is therefore internal code 102 and caption "r3". The question takes
// ownership of each response. An empty string in codes gives a response without an entry code.
std::unique_ptr<CQuestion> Closed(const std::vector<std::string>& codes, bool other, bool dk) {
  auto q = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q");
  for (std::size_t i = 0; i < codes.size(); ++i) {
    auto m = std::make_unique<CModalite>(static_cast<std::int32_t>(100 + i), "r" + std::to_string(i + 1));
    m->SetEntryCode(codes[i]);
    q->AddModalite(std::move(m));
  }
  q->m_semiOpen = other;
  q->m_allowDK = dk;
  return q;
}

// Both ends are included, and width is a minimum: Range(1, 12, 2) starts at "01", while Range(1,
// 12, 1) runs from "1" to "12" and so mixes lengths.
std::vector<std::string> Range(int from, int to, int width) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(ZeroPadded(i, width));
  return out;
}

// Keeps only the code strings, in response order, so one vector comparison checks the codes, their
// order and the place of the pseudo-responses.
std::vector<std::string> CodesOf(const SEntryCodes& c) {
  std::vector<std::string> out;
  for (const auto& r : c.responses) out.push_back(r.code);
  return out;
}

// A pseudo-response takes the next number while that fits the width: after 01-12 come 13 and 14.
// After 9 at width 1, the number 10 no longer fits, so letters are used, "O" for other and then
// "N". At widths 2 and 3 the letters become "OT" and "OTH". A missing code, unequal lengths, or a
// full range at width 4 gives up the typed codes, and every response is numbered from 1 at the
// smallest width that holds the total.
TEST(EntryCodes, PseudoResponsesFollowTheCodesOrEveryResponseIsRenumbered) {
  std::vector<std::string> mixed = Range(1, 12, 1);
  std::vector<std::string> oneMissing = Range(1, 10, 2);
  // Renumbering fills this gap with "05", so the expected list equals the full range 01-10.
  oneMissing[4] = "";
  std::vector<std::string> nineMissing = Range(1, 9, 1);
  nineMissing[0] = "";
  const struct {
    const char* name;
    std::vector<std::string> codes;
    bool other, dk;
    // Pseudo-responses count here too: twelve codes with other and dk both set give fourteen
    // entries.
    std::vector<std::string> expected;
    int width;
  } cases[] = {
      {"01-12 with both", Range(1, 12, 2), true, true, Range(1, 14, 2), 2},
      {"1-9 with both", Range(1, 9, 1), true, true, [] { auto v = Range(1, 9, 1); v.push_back("O"); v.push_back("N"); return v; }(), 1},
      {"10, one without code", oneMissing, false, false, Range(1, 10, 2), 2},
      {"9, one without code", nineMissing, false, false, Range(1, 9, 1), 1},
      {"1-12 of mixed length", mixed, true, true, Range(1, 14, 2), 2},
      {"letters kept", {"A1", "B2", "C3"}, false, false, {"A1", "B2", "C3"}, 2},
      {"width 3 up to 999", {"001", "999"}, true, false, {"001", "999", "OTH"}, 3},
      {"width 2 up to 99", {"01", "99"}, true, false, {"01", "99", "OT"}, 2},
      {"width 4 up to 9999", {"0001", "9999"}, true, false, {"1", "2", "3"}, 1},
      {"none", {}, false, false, {}, 0},
  };
  for (const auto& c : cases) {
    auto q = Closed(c.codes, c.other, c.dk);
    const SEntryCodes codes = BuildEntryCodes(*q, 1036, "Autre(s) (spécifier)", "Non-Réponse");
    EXPECT_EQ(CodesOf(codes), c.expected) << c.name;
    EXPECT_EQ(codes.width, c.width) << c.name;
  }
}

// The codes are "001" to "012", and FindCode returns a zero-based position, so "7" is padded to
// "007" and found at 6. Text longer than the width, such as "0007", is not shortened to fit, and
// an empty text matches nothing.
TEST(EntryCodes, ShortCodesArePaddedToTheWidth) {
  auto q = Closed(Range(1, 12, 3), false, false);
  const SEntryCodes codes = BuildEntryCodes(*q, 1036, "", "");
  const struct { const char* typed; int position; } cases[] = {{"7", 6}, {"007", 6}, {"07", 6}, {"13", -1}, {"", -1}, {"0007", -1}, {"x", -1}};
  for (const auto& c : cases) EXPECT_EQ(codes.FindCode(c.typed), c.position) << c.typed;
}

// Responses 1-4 are followed by the pseudo-responses 5 (other, stored as -3) and 6 (don't know,
// stored as -1). A refusal gives the index of the box at fault, and -1 goes with kOk. Blank boxes
// are skipped and surrounding spaces ignored. An exclusive response is refused beside another in
// either order, and the later box is the one reported.
TEST(ClosedCodes, InvalidExcludedRepeatedAndMixedExclusiveCodesAreRefused) {
  auto q = Closed(Range(1, 4, 1), true, true);
  q->GetAdrModalite(3)->SetExclusive(true);  // code 4
  const SEntryCodes codes = BuildEntryCodes(*q, 1036, "Autre", "NR");
  // One flag per position, pseudo-responses included, hence six entries for four real responses.
  const std::vector<std::uint8_t> excluded = {0, 1, 0, 0, 0, 0};  // code 2 excluded by a link
  using K = SCollectResult;
  const struct {
    std::vector<std::string> boxes;
    K::Kind kind;
    int box;
    std::vector<std::int32_t> codes;
  } cases[] = {
      {{"1", "3"}, K::kOk, -1, {100, 102}},
      {{" 1 ", "", "3"}, K::kOk, -1, {100, 102}},
      {{"9"}, K::kInvalid, 0, {}},
      {{"1", "2"}, K::kInvalid, 1, {}},
      {{"1", "1"}, K::kRepeated, 1, {}},
      {{"4", "1"}, K::kExclusive, 1, {}},
      {{"1", "4"}, K::kExclusive, 1, {}},
      {{"4"}, K::kOk, -1, {103}},
      {{"6"}, K::kOk, -1, {-1}},
      {{"5", "1"}, K::kOk, -1, {-3, 100}},
      {{"", ""}, K::kOk, -1, {}},
  };
  for (const auto& c : cases) {
    // One slot per box, holding the code stored there before. The -2 matches no code used in this
    // table, so no box starts with an earlier answer.
    std::vector<std::int32_t> slots(c.boxes.size(), -2), out;
    const SCollectResult r = CollectClosedCodes(codes, excluded, c.boxes, slots, out);
    EXPECT_EQ(r.kind, c.kind) << testing::PrintToString(c.boxes);
    EXPECT_EQ(r.box, c.box) << testing::PrintToString(c.boxes);
    // The collected codes are compared only on success; the empty lists in the refused rows are
    // placeholders.
    if (c.kind == K::kOk) EXPECT_EQ(out, c.codes) << testing::PrintToString(c.boxes);
    // The caption names the exclusive response, not the box reported: for "4" then "1" the box is
    // 1 but the caption is still "r4".
    if (c.kind == K::kExclusive) EXPECT_EQ(r.caption, "r4");
  }
  // A chosen semi-open answer stays in its box.
  std::vector<std::int32_t> slots = {-12}, out;
  // Code 5 would normally give -3, but the slot already holds -12, another code of the same
  // semi-open response, and that one is kept.
  EXPECT_EQ(CollectClosedCodes(codes, excluded, {"5"}, slots, out).kind, K::kOk);
  EXPECT_EQ(out, std::vector<std::int32_t>{-12});
}

TEST(ClosedCodes, StoredAnswersBecomePositionsAndSlots) {
  auto q = Closed(Range(1, 3, 1), true, true);
  const SEntryCodes codes = BuildEntryCodes(*q, 1036, "", "");
  std::vector<int> positions;
  std::vector<std::int32_t> slots;
  // Position 3 is other and position 4 is don't know. Both -12 and -3 map to 3, while the slots
  // keep the exact codes so the two remain distinct. The unknown code 999 is dropped from both
  // lists, which stay parallel.
  ConvertStoredAnswer(codes, {102, -12, 999, -1, -3}, positions, slots);
  EXPECT_EQ(positions, (std::vector<int>{2, 3, 4, 3}));
  EXPECT_EQ(slots, (std::vector<std::int32_t>{102, -12, -1, -3}));
}

// The length counts every character typed: -10..5 needs three because of the minus sign, and
// 0..9.5 with one decimal needs three for "9.5". If either bound is not set, the result is -1 and
// there is no length to advance on.
TEST(NumericAdvance, TheWidestBoundGivesTheLength) {
  const struct { double min, max; int decimals; int expected; } cases[] = {
      {0, 100, 0, 3}, {-10, 5, 0, 3}, {0, nuv::kNotSet, 0, -1}, {nuv::kNotSet, 10, 0, -1}, {0, 9.5, 1, 3}, {1, 12, 0, 2}};
  for (const auto& c : cases) {
    CQuestion q(nuv::kElementQuestion, nuv::kTypeNumeric, "N");
    q.m_minimum = c.min;
    q.m_maximum = c.max;
    // For a numeric question, m_length carries the number of decimals.
    q.m_length = static_cast<std::int16_t>(c.decimals);
    EXPECT_EQ(NumericAdvanceLength(q), c.expected) << c.min << ".." << c.max;
  }
  // A counter loop takes its upper bound from m_maxResponses, so 12 gives two digits.
  CQuestion counter(nuv::kElementLoop, nuv::kLoopCounter, "K");
  counter.m_maxResponses = 12;
  EXPECT_EQ(NumericAdvanceLength(counter), 2);
}

// A walked interview of the fixture survey: S, M answered, N current.
class WalkedInterview : public ::testing::Test {
 protected:
  // Each Avancer moves m_currentPosition to the next question to answer, so the position is saved
  // before storing and the answer is stored before advancing again. A failed ASSERT here keeps the
  // test body from running with positions still at -1.
  void SetUp() override {
    q = nuvtest::MakeSurvey();
    m = std::make_unique<CMasqueSaisie>(q.get());
    ASSERT_TRUE(m->Creer(1));
    ASSERT_TRUE(m->Avancer());
    s = m->m_currentPosition;
    CMasqueSaisie::ErrorPtr e;
    ASSERT_TRUE(m->StockerReponseModalite(s, true, {m->GetQuestionnaire()->GetQuestion(m->GetReponse(s).GetQuestionIndex()).GetModalite(0).GetCode()}, e));
    ASSERT_TRUE(m->Avancer());
    mm = m->m_currentPosition;
    const CQuestion& multi = q->GetQuestion(m->GetReponse(mm).GetQuestionIndex());
    // Responses at positions 1 and 3 are chosen, which the list shows as entry codes 2 and 4.
    ASSERT_TRUE(m->StockerReponseModalite(mm, true, {multi.GetModalite(1).GetCode(), multi.GetModalite(3).GetCode()}, e));
    ASSERT_TRUE(m->Avancer());
    n = m->m_currentPosition;
  }
  // Declared before the engine, which is built on its raw pointer: members are destroyed in
  // reverse order, so the questionnaire outlives the engine.
  std::unique_ptr<CQuestionnaire> q;
  std::unique_ptr<CMasqueSaisie> m;
  int s = -1, mm = -1, n = -1;
};

TEST_F(WalkedInterview, TheListShowsEntryCodesJoined) {
  EXPECT_EQ(AnswerText(*m, s, "Autre", "NR"), "1");
  EXPECT_EQ(AnswerText(*m, mm, "Autre", "NR"), "2; 4");
  EXPECT_EQ(AnswerText(*m, n, "Autre", "NR"), "");
}

TEST_F(WalkedInterview, GoToRefusesOnlyPastAnUnreachedSlotWithoutFreeJump) {
  const int chapter = s - 1;
  const int later = n + 2;
  // The refusal rows rely on this state; if the slot had been reached, they would test nothing.
  ASSERT_EQ(m->GetReponse(n + 1).GetState(), CReponse::kNotReached);
  // `blocking`: the question the refusal names, the earliest not reached.
  const struct { int position; bool freeJump; bool accepted; int blocking; } cases[] = {
      {s, false, true, -1},        {mm, false, true, -1},       {n, false, true, -1},    {n + 1, false, false, n},
      {later, false, false, n},    {later, true, true, -1},     {chapter, false, true, -1}, {n + 1, true, true, -1},
      {-1, true, false, -1},       {m->GetNbreReponse(), true, false, -1},
  };
  // A position outside the interview is refused even with a free jump, and no question is to
  // blame, so the blocking slot is -1 there as well. A blocking slot of -1 alone therefore does
  // not mean the move is accepted.
  for (const auto& c : cases) {
    EXPECT_EQ(GotoAccepts(*m, c.position, c.freeJump), c.accepted) << c.position << " " << c.freeJump;
    EXPECT_EQ(GotoBlockingSlot(*m, c.position, c.freeJump), c.blocking) << c.position << " " << c.freeJump;
  }
}

TEST_F(WalkedInterview, FirstUnansweredTargetsTheLastAnswerBeforeIt) {
  // From S the first unanswered slot lies after M: M becomes current.
  m->m_currentPosition = s;
  EXPECT_EQ(FirstUnansweredTarget(*m), mm);
  // N is itself the first unanswered slot, so there is nowhere further to go and the result is -1.
  m->m_currentPosition = n;
  EXPECT_EQ(FirstUnansweredTarget(*m), -1);
}

}  // namespace

// ---- typed dates and times ------------------------------------------------

namespace typed {

// The locales' own date formats (D_FMT), so the table needs none installed.
constexpr const char* kFr = "%d/%m/%Y";
constexpr const char* kUs = "%m/%d/%Y";
constexpr const char* kDe = "%d.%m.%Y";
constexpr const char* kC = "%m/%d/%y";

// Turns the parsed day number back into year-month-day text, so a table row can hold either a date
// or the refusal word. That word must stay equal to the one the table uses for refused input.
std::string Read(const std::string& text, const char* format) {
  double ole = -1;
  if (!ParseTypedDate(text, format, ole)) return "Invalid date";
  int y = 0, m = 0, d = 0;
  nuvdate::CivilFromDays(static_cast<long>(ole), y, m, d);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
  return buffer;
}

}  // namespace typed

// Year-first input is read the same way under every format; otherwise the format decides whether
// day or month comes first. The separators /, . and - are interchangeable. A year has two or four
// digits, with 99 read as 1999 and 29 as 2029. Swapped fields are not repaired: 15/03/2024 is
// refused month-first because there is no month 15.
TEST(TypedDate, EachFormGivesTheDateOrInvalidInEachLocale) {
  using namespace typed;
  const std::string bad = "Invalid date";
  struct Row {
    const char* typed;
    std::string fr, us, de, c;
  };
  const std::vector<Row> rows = {
      {"15/03/2024", "2024-03-15", bad, "2024-03-15", bad},
      {"15/03/24", "2024-03-15", bad, "2024-03-15", bad},
      {"2024-03-15", "2024-03-15", "2024-03-15", "2024-03-15", "2024-03-15"},
      {"2024/3/15", "2024-03-15", "2024-03-15", "2024-03-15", "2024-03-15"},
      {"3/15/24", bad, "2024-03-15", bad, "2024-03-15"},
      {"05/03/24", "2024-03-05", "2024-05-03", "2024-03-05", "2024-05-03"},
      {"15.03.2024", "2024-03-15", bad, "2024-03-15", bad},
      {"15-03-2024", "2024-03-15", bad, "2024-03-15", bad},
      {" 5/3/1925 ", "1925-03-05", "1925-05-03", "1925-03-05", "1925-05-03"},
      {"5/3/99", "1999-03-05", "1999-05-03", "1999-03-05", "1999-05-03"},
      {"5/3/29", "2029-03-05", "2029-05-03", "2029-03-05", "2029-05-03"},
      {"29/02/2024", "2024-02-29", bad, "2024-02-29", bad},
      {"29/02/2023", bad, bad, bad, bad},
      {"31/04/2024", bad, bad, bad, bad},
      {"0/03/2024", bad, bad, bad, bad},
      {"15/03/202", bad, bad, bad, bad},
      {"015/03/2024", bad, bad, bad, bad},
      {"15/03", bad, bad, bad, bad},
      {"15/03/2024/1", bad, bad, bad, bad},
      {"15//2024", bad, bad, bad, bad},
      {"15 mars 2024", bad, bad, bad, bad},
      {"15/03/2024 10:00", bad, bad, bad, bad},
      {"", bad, bad, bad, bad},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Read(row.typed, kFr), row.fr) << row.typed << " fr_FR";
    EXPECT_EQ(Read(row.typed, kUs), row.us) << row.typed << " en_US";
    EXPECT_EQ(Read(row.typed, kDe), row.de) << row.typed << " de_DE";
    EXPECT_EQ(Read(row.typed, kC), row.c) << row.typed << " C";
  }
}

// What the date box and the list show reads back as the same day, in the
// locale's order with a four-digit year.
TEST(TypedDate, AShownDateReadsBackInEachLocale) {
  using namespace typed;
  const double day = static_cast<double>(nuvdate::DaysFromCivil(2026, 12, 15));
  const struct {
    const char* format;
    const char* shown;
  } rows[] = {{kFr, "15/12/2026"}, {kUs, "12/15/2026"}, {kDe, "15.12.2026"}, {kC, "12/15/2026"}};
  for (const auto& row : rows) {
    // The added 0.75 is a time of 18:00. It must be dropped rather than rounded, or the 16th would
    // be shown.
    EXPECT_EQ(FormatTypedDate(day + 0.75, row.format), row.shown) << row.format;
    double back = -1;
    EXPECT_TRUE(ParseTypedDate(row.shown, row.format, back)) << row.format;
    // Exact comparison is sound because a whole number of days is represented exactly in a double.
    EXPECT_EQ(back, day) << row.format;
  }
}

TEST(TypedDate, TheInstalledFrenchLocaleReadsDayFirst) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string saved = std::setlocale(LC_TIME, nullptr);
  if (!std::setlocale(LC_TIME, "fr_FR.UTF-8"))
    GTEST_SKIP() << "fr_FR.UTF-8 is not installed (scripts/install-deps)";
  // Also copied before the locale is restored, since changing it may invalidate the nl_langinfo
  // text. LC_TIME applies to the whole process, so it is put back before the checks run.
  const std::string format = nl_langinfo(D_FMT);
  std::setlocale(LC_TIME, saved.c_str());
  // Both fields are valid months, so only the order decides: month first would give 2024-05-03.
  EXPECT_EQ(typed::Read("05/03/24", format.c_str()), "2024-03-05");
  EXPECT_EQ(typed::Read("15/03/2024", format.c_str()), "2024-03-15");
}

// The hour may have one digit, but minutes and seconds need two. 9:05 is 9 * 3600 + 5 * 60 = 32700
// seconds. 24:00 is refused, so the last time accepted is 23:59:59.
TEST(TypedTime, HoursAndMinutesWithOptionalSeconds) {
  const struct {
    const char* typed;
    int seconds;  // -1: refused
  } rows[] = {{"10:30", 37800}, {"9:05", 32700}, {"23:59:59", 86399},
              {"00:00", 0},     {"24:00", -1},   {"10:60", -1},
              {"10:5", -1},     {"10", -1},      {"10:30:5", -1},
              {"1030", -1},     {"", -1},        {"a:30", -1}};
  for (const auto& row : rows) {
    double fraction = -1;
    const bool ok = ParseTypedTime(row.typed, fraction);
    // The result is a fraction of a day. Most such fractions are inexact in binary, so the seconds
    // are rounded; truncation could lose one.
    EXPECT_EQ(ok ? static_cast<int>(std::lround(fraction * 86400)) : -1, row.seconds) << row.typed;
  }
}

// ---- loop iterations in the list ------------------------------------------

// Every iteration row of the sample's loops, a table loop over its own items
// and a preliminary loop over the brands of another question, reads as the
// short caption of its item, before and after the walk reaches it.
TEST(ListAnswers, LoopIterationsShowTheirItemsShortCaption) {
  auto q = nuvsample::MakeCoffeeSurvey();
  q->PreparerSaisie();
  CMasqueSaisie engine(q.get());
  ASSERT_TRUE(engine.Creer(7));
  const std::uint32_t language = q->GetCurrentLanguage();
  int iterations = 0;
  for (int i = 0; i < engine.GetNbreReponse(); ++i) {
    const CReponse& r = engine.GetReponse(i);
    if (!r.IsIteration()) continue;
    const CQuestion& loop = q->GetQuestion(r.GetQuestionIndex());
    // Counter loops are left out because the expected text here comes from an item's caption.
    if (loop.GetTypeQuestion() == nuv::kLoopCounter) continue;
    std::vector<CModalite*> items;
    // The filled vector belongs to this test, which releases it with DeleteArray below.
    loop.DonnerModalites(items, true);
    std::string caption;
    for (const CModalite* m : items)
      if (m->GetCode() == r.m_iterationCode) caption = m->GetShortCaption(language);
    // Freed before the assertion, because a failing ASSERT returns from the test at once. The
    // caption is a copied string and remains valid.
    CObjet::DeleteArray(items);
    // Without this check, an iteration code matching no item would leave the expected text empty,
    // and an empty answer text would pass.
    ASSERT_FALSE(caption.empty()) << loop.GetShortcut();
    EXPECT_EQ(AnswerText(engine, i, "Other", "No answer"), caption)
        << loop.GetShortcut() << " " << r.m_iterationCode;
    ++iterations;
  }
  // Guards against a loop that skipped every row and so compared nothing; at least five iterations
  // must have been checked.
  EXPECT_GT(iterations, 4);
}
