/*
 * Checks how recodes put values into classes, collect responses into groups, go to text and stored
 * rows and back, and build the responses of a derived question. Most recodes are filled in
 * directly or through SetText, and then asked for a class, a text or a derived question. The study
 * and its questions come from SmallStudyTest, while recodes built without a study serve where only
 * the calculation matters. Class indexes count from 0, and -5 stands for a value that has no
 * class.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <random>

#include "analysis/study/CleReponse.h"
#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/Recodages.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class RecodeTest : public SmallStudyTest {};

// The bounds are taken as given, so the caller must pass them in ascending order. A date type of
// -1 leaves values whole, without cutting them to the day or the time.
CRecodageIntervalle Intervals(std::vector<double> bounds, bool lower, bool upper, std::int16_t side,
                              std::int16_t dateType = -1) {
  CRecodageIntervalle r;
  r.m_bounds = std::move(bounds);
  r.m_lower = lower;
  r.m_upper = upper;
  r.m_side = side;
  r.m_dateType = dateType;
  return r;
}

// The order of the calls builds the tree: an item at depth 1 belongs to the last item at depth 0
// before it.
void AddItem(CRecodageModalite& r, std::int32_t code, std::int16_t depth,
             const std::string& caption) {
  r.m_items.push_back(std::make_unique<CModaliteGroupe>(nullptr, code, caption, depth));
  r.m_items.back()->m_shortCaptions = CCaptionMap{{kEnglish, caption}};
}

// NUV_SEEDS sets the number of rounds; a text that is not a number reads as 0 and is raised to 1,
// so the seeded test cannot run empty.
int Seeds() {
  const char* s = std::getenv("NUV_SEEDS");
  return s ? std::max(1, std::atoi(s)) : 20;
}

}  // namespace

// Each result is reduced to an int beforehand, so that one table can hold classes, counts, indexes
// and comparisons, and a failure names its case.
TEST_F(RecodeTest, ClassificationGroupingAnswerColumnsAndKeysAsOneTable) {
  struct Case {
    const char* what;
    int got, expected;
  };
  // With both outer classes the indexes are 0 below 0, 1 for [0,10), 2 for [10,20) and 3 from 20
  // on.
  const auto i = Intervals({0, 10, 20}, true, true, 0);
  // Side 1 moves a value equal to a bound one class down: 10 falls in class 1 instead of 2, and 0
  // in the lower class.
  const auto iSide = Intervals({0, 10, 20}, true, true, 1);
  // Without a lower class the numbering starts at the first interval, and values outside the
  // bounds get -5.
  const auto closed = Intervals({0, 10, 20}, false, false, 0);
  // Type 1 cuts 2.75 to the day 2, which lies in [2,3).
  const auto date1 = Intervals({2, 3}, false, false, 0, 1);
  // Type 2 cuts 2.75 to the time 0.75, which lies in [0.5,0.8); the lower class before it makes
  // that index 1.
  const auto date2 = Intervals({0.5, 0.8}, true, true, 0, 2);
  // The outer classes are asked for here, yet without a bound there is nothing they could lie
  // outside of, so no class exists.
  const auto none = Intervals({}, true, true, 0);
  CRecodageDiscrete d;
  d.m_values = {1, 2, 5};
  // Copied before nearest is switched on, so both recodes share the values 1, 2, 5 and differ in
  // that alone. The value 3.5 is equally far from 2 and 5 and goes to the lower one.
  CRecodageDiscrete dn = d;
  dn.m_nearest = true;
  CRecodageDiscrete empty;
  empty.m_nearest = true;

  // Drinks, Hot and Water alone are groups 0, 1 and 2 at depth 0. Coffee, code 2, stands under the
  // first two, so one answer can fall in two groups and needs two answer columns.
  CRecodageModalite g;
  AddItem(g, 0, 0, "Drinks");
  AddItem(g, 1, 1, "Tea");
  AddItem(g, 2, 1, "Coffee");
  AddItem(g, 0, 0, "Hot");
  AddItem(g, 2, 1, "Coffee again");
  AddItem(g, 3, 0, "Water alone");
  std::vector<std::int16_t> g2, g1, g3, g5;
  g.GetGroupIndexes(2, 0, g2);
  // At depth 1 the items themselves are numbered: Tea is 0, Coffee 1 and Coffee again 2.
  g.GetGroupIndexes(1, 1, g1);
  g.GetGroupIndexes(3, 0, g3);
  // The mark for no class must not be taken for a response code.
  g.GetGroupIndexes(-5, 0, g5);
  CRecodageModalite single;
  AddItem(single, 1, 0, "One");

  // Method 0 needs a column for each of the four responses of Q2, method 2 a single one.
  CRecodageLevelModalite lm0, lm2;
  lm2.m_method = 2;
  // The first two keys differ only in their last part. The third is a prefix of the first, and
  // with the shorter key on the left only its own parts are compared, which gives equality.
  CCleReponse a, b, shortKey;
  for (int v : {1, 2, 3}) a.Add(v);
  for (int v : {1, 2, 4}) b.Add(v);
  for (int v : {1, 2}) shortKey.Add(v);

  const Case cases[] = {
      {"[0,10) holds 5", i.Classify(5), 1},
      {"10 opens [10,20)", i.Classify(10), 2},
      {"20 is the upper class", i.Classify(20), 3},
      {"-1 is the lower class", i.Classify(-1), 0},
      {"side: 10 closes (0,10]", iSide.Classify(10), 1},
      {"side: 20 closes (10,20]", iSide.Classify(20), 2},
      {"side: 0 is the lower class", iSide.Classify(0), 0},
      {"no lower class", closed.Classify(-1), -5},
      {"no upper class", closed.Classify(25), -5},
      {"class count without outer classes", closed.GetClassCount(), 2},
      {"class count with both", i.GetClassCount(), 4},
      {"date type 1 keeps the day", date1.Classify(2.75), 0},
      {"date type 2 keeps the time", date2.Classify(2.75), 1},
      {"no bounds: no class", none.Classify(5), -5},
      {"no bounds: no class count", none.GetClassCount(), 0},
      {"discrete exact", d.Classify(2.0000000001), 1},
      {"discrete not listed", d.Classify(3), -5},
      {"nearest 3 is 2", dn.Classify(3), 1},
      {"nearest tie goes low", dn.Classify(3.5), 1},
      {"nearest far is last", dn.Classify(100), 2},
      {"nearest of none", empty.Classify(1), -5},
      {"code 2 in depth-0 groups", static_cast<int>(g2.size()), 2},
      {"code 2 first group", g2.size() > 0 ? g2[0] : -9, 0},
      {"code 2 second group", g2.size() > 1 ? g2[1] : -9, 1},
      {"code 1 at depth 1", g1.size() == 1 ? g1[0] : -9, 0},
      {"a depth-0 response is its own group", g3.size() == 1 ? g3[0] : -9, 2},
      {"-5 is in no group", static_cast<int>(g5.size()), 0},
      {"depth count", g.GetDepthCount(), 2},
      {"items at depth 1", g.CountItemsAtDepth(1), 3},
      {"second item at depth 0", g.GetItemAtDepth(1, 0), 3},
      {"no such item", g.GetItemAtDepth(9, 0), 0},
      {"subtree of the first group", g.GetSubtreeSize(0), 2},
      {"answer columns: a code in two groups", g.GetAnswerFactor(*m_q2), 2},
      {"answer columns: at least 1", single.GetAnswerFactor(*m_q2), 1},
      {"level closed, method 0", lm0.GetAnswerFactor(*m_q2), 4},
      {"level closed, method 2", lm2.GetAnswerFactor(*m_q2), 1},
      {"key smaller", CCleReponse::Compare(a, b, SIZE_MAX), -1},
      {"key greater", CCleReponse::Compare(b, a, SIZE_MAX), 1},
      {"key equal", CCleReponse::Compare(a, a, SIZE_MAX), 0},
      {"shorter key on the left compares its length", CCleReponse::Compare(shortKey, a, SIZE_MAX),
       0},
      {"operator<", a < b ? 1 : 0, 1},
  };
  // The text of the case is printed on failure, since the numbers alone would not tell which rule
  // broke.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(RecodeTest, IntervalBoundsReadBackExactly) {
  // Six digits would turn 1234567 into 1.23457e+06 and move the classes.
  auto r = Intervals({0.1, 1234567, 1e-7, 98765.4321}, false, false, 0);
  // Each bound ends with @, the last one too, and is written with as many digits as it needs to
  // read back the same.
  EXPECT_EQ(r.GetText(), "0.1@1234567@1e-07@98765.4321@");
  CRecodageIntervalle back;
  back.SetText(r.GetText());
  EXPECT_EQ(back.m_bounds, r.m_bounds);
  // Older texts still read, with a comma accepted.
  back.SetText("1.23457e+06@2,5@abc@");
  // The part that is not a number is left out without stopping the read.
  EXPECT_EQ(back.m_bounds, (std::vector<double>{1234570, 2.5}));
  // Two bounds that differ only in the seventh digit: cut to six digits both would read 1234570,
  // and 1234567.5 would lie below them in no class.
  auto cut = Intervals({1234567, 1234568}, false, true, 0);
  CRecodageIntervalle reread;
  reread.SetText(cut.GetText());
  // The text carries the bounds alone, so the outer classes have to be set again after reading.
  reread.m_upper = true;
  EXPECT_EQ(reread.Classify(1234567.5), 0);
}

// Both outer classes are on, so a single bound wrongly read from these texts would give 3 a class.
// The last text overflows a double and must not become an infinite bound.
TEST_F(RecodeTest, EmptyOrDamagedIntervalTextGivesNoClass) {
  for (const char* text : {"", "@", "x@y@", "1e999@"}) {
    CRecodageIntervalle r;
    r.m_lower = r.m_upper = true;
    r.SetText(text);
    EXPECT_EQ(r.Classify(3), -5) << text;
  }
}

TEST_F(RecodeTest, NumbersAreWrittenInTheCFormWhateverTheLocale) {
  // A null locale only asks for the current one. The answer is copied because a later setlocale
  // call may overwrite the string it points to.
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  // French writes a decimal comma, which would show up in the text if the writer followed the
  // locale. A failed call changes nothing, so the skip needs no restoring.
  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "no fr_FR locale";
  CRecodageDiscrete d;
  d.m_values = {0.1, 2};
  EXPECT_EQ(d.GetText(), "0.1@2@");
  // Comma and point are both read, whatever the locale says.
  d.SetText("0,25@3.5@");
  EXPECT_EQ(d.m_values, (std::vector<double>{0.25, 3.5}));
  // The locale belongs to the whole process and would otherwise leak into the tests that run
  // afterwards.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(RecodeTest, SeededNumberTextsRoundTrip) {
  for (int seed = 1; seed <= Seeds(); ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::uniform_real_distribution<double> value(-1e9, 1e9);
    auto r = Intervals({}, true, false, 0);
    CRecodageDiscrete d;
    for (int k = 0; k < 12; ++k) {
      // The growing divisor spreads the sizes: the first bound reaches up to 1e9, the last only
      // about 9e4.
      r.m_bounds.push_back(value(rng) / (1 + k * 1000));
      // Sixty-fourths are exact in binary, so these values also have long but finite decimal
      // texts.
      d.m_values.push_back(std::round(value(rng)) / 64);
    }
    // Classify needs ascending bounds; the discrete values stay unsorted, which shows that reading
    // keeps their order.
    std::sort(r.m_bounds.begin(), r.m_bounds.end());
    CRecodageIntervalle r2;
    // Set by hand because the text does not hold it; the upper class stays off.
    r2.m_lower = true;
    r2.SetText(r.GetText());
    CRecodageDiscrete d2;
    d2.SetText(d.GetText());
    EXPECT_EQ(r2.m_bounds, r.m_bounds) << "seed " << seed;
    EXPECT_EQ(d2.m_values, d.m_values) << "seed " << seed;
    // Against an obviously right oracle: count the bounds at or below x.
    for (int k = 0; k < 50; ++k) {
      double x = value(rng) / 1000;
      // With a lower class the count of bounds at or below x is the class index itself. For the
      // bounds 0, 10, 20 the value 5 gives 1, while 25 passes all three and, without an upper
      // class, has no class.
      int at = 0;
      while (at < static_cast<int>(r.m_bounds.size()) &&
             r.m_bounds[static_cast<std::size_t>(at)] <= x)
        ++at;
      int expected = at == static_cast<int>(r.m_bounds.size()) ? -5 : at;
      // Asked of the recode that was read back, so a bound lost in the text would show here too.
      EXPECT_EQ(r2.Classify(x), expected) << "seed " << seed << " x " << x;
    }
  }
}

TEST_F(RecodeTest, RegroupingTextsRoundTripAlsoByPosition) {
  CRecodageModalite r(&m_study);
  // The semicolon is also the separator between code, depth and caption, so the reader must not
  // cut the caption there.
  AddItem(r, 0, 0, "Hot; or warm");
  AddItem(r, 1, 1, "Tea");
  AddItem(r, 2, 1, "Coffee");
  AddItem(r, 4, 0, "Milk");
  // A second language on one item checks that the text carries the captions of both.
  r.m_items.back()->m_shortCaptions = CCaptionMap{{kEnglish, "Milk"}, {kFrench, "Lait"}};
  const std::string text = r.GetText();
  EXPECT_EQ(text.substr(0, 21), "0;0;Hot; or warm|1;1;");
  CRecodageModalite back(&m_study);
  back.SetText(text);
  ASSERT_EQ(back.m_items.size(), 4u);
  EXPECT_EQ(back.m_items[0]->GetLocalisedShortCaption(kEnglish), "Hot; or warm");
  EXPECT_EQ(back.m_items[3]->GetLocalisedShortCaption(kFrench), "Lait");
  // Writing again what was read must give the same text, which also covers codes and depths.
  EXPECT_EQ(back.GetText(), text);

  // By position: codes 1, 2, 4 are positions 1, 2, 4 of Q2; Q1 has three responses.
  const std::string byPosition = r.GetTextByPosition(*m_q2);
  CRecodageModalite onQ1(&m_study);
  onQ1.SetTextByPosition(*m_q1, byPosition);
  ASSERT_EQ(onQ1.m_items.size(), 4u);
  EXPECT_EQ(onQ1.m_items[1]->GetCode(), 1);
  EXPECT_EQ(onQ1.m_items[2]->GetCode(), 2);
  // The item stays in the list with code 0 rather than being dropped, so the count of four holds.
  EXPECT_EQ(onQ1.m_items[3]->GetCode(), 0);  // position 4 is past Q1's last response

  // An item whose code or depth is not a number is skipped, and the reading goes on with the next
  // one.
  CRecodageModalite skipped(&m_study);
  skipped.SetText("x;0;Bad|1;y;Bad|2;0;;;Good|");
  ASSERT_EQ(skipped.m_items.size(), 1u);
  EXPECT_EQ(skipped.m_items[0]->GetLocalisedShortCaption(kEnglish), "Good");
}

TEST_F(RecodeTest, EveryKindKeepsItsFieldsThroughItsSettersAndCopies) {
  // Runs past both ends of the range: -1, 4 and 7 have no recode and must give null.
  for (std::int16_t kind = -1; kind <= 7; ++kind) {
    std::unique_ptr<CRecodage> r = CreateRecodage(kind, &m_study);
    if (kind < 0 || kind == 4 || kind == 7) {
      EXPECT_EQ(r, nullptr) << kind;
      continue;
    }
    ASSERT_NE(r, nullptr) << kind;
    EXPECT_EQ(r->GetKind(), kind);
    r->m_id = 8;
    r->m_questionCode = 12;
    r->m_sourceId = 3;
    r->m_label = "regrouped";
    // Every setter is called on every kind; a kind without the field ignores the call, and its
    // getter reports the default.
    r->SetSubType(-1);
    r->SetCumulative(true);
    r->SetUnit("kg");
    r->SetLowerClass(true);
    r->SetUpperClass(true);
    r->SetInteger(true);
    r->SetDateType(2);
    r->SetSourceLevel(1);
    r->SetTargetLevel(0);
    // Kind 0 reads items with code, depth and caption, the other kinds that keep a text read
    // numbers ended by @.
    r->SetText(kind == 0 ? "1;0;One|" : "1@2@");
    std::unique_ptr<CRecodage> copy = CloneRecodage(r.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), kind);
    EXPECT_EQ(copy->m_id, 8);
    EXPECT_EQ(copy->m_questionCode, 12);
    EXPECT_EQ(copy->m_sourceId, 3);
    EXPECT_EQ(copy->m_label, "regrouped");
    EXPECT_EQ(copy->GetText(), r->GetText());
    // Kinds 1, 5 and 6 move data between levels and hold no list. As an example of the others,
    // kind 3 keeps the unit and the integer flag but reports no lower class and a date type of -1.
    const bool level = kind == 1 || kind == 5 || kind == 6;
    // A level recode saved without a chosen method keeps -1.
    EXPECT_EQ(copy->GetSubType(), level || kind == 2 ? -1 : 0);
    EXPECT_EQ(copy->IsCumulative(), kind == 0);
    EXPECT_EQ(copy->GetUnit(), kind == 2 || kind == 3 ? "kg" : "");
    EXPECT_EQ(copy->HasLowerClass(), kind == 2);
    EXPECT_EQ(copy->IsInteger(), kind == 2 || kind == 3);
    EXPECT_EQ(copy->GetDateType(), kind == 2 ? 2 : -1);
    EXPECT_EQ(copy->GetSourceLevel(), level ? 1 : 0);
    // The level kinds were given a text above as well and must still return an empty one.
    EXPECT_EQ(copy->GetText().empty(), level);
  }
  EXPECT_EQ(CloneRecodage(nullptr), nullptr);
}

TEST_F(RecodeTest, ApplyBuildsTheDerivedResponses) {
  CRecodageIntervalle r(&m_study);
  r.m_bounds = {0, 10, 20};
  r.m_integer = true;
  r.m_lower = r.m_upper = true;
  CQuestionAna derived(*m_n1);
  r.PrepareDerived(derived, 1);
  ASSERT_EQ(derived.GetNbreModalite(), 6);  // 4 classes, don't know, not asked
  // The value of [0,10) is 5, halfway between its bounds.
  EXPECT_EQ(derived.GetModalite(1).GetValue(), 5);
  // With integers the captions end at 9 and 19, the last whole numbers inside each class.
  EXPECT_NE(derived.GetModalite(1).GetLocalisedShortCaption(kEnglish).find("9"), std::string::npos);
  EXPECT_NE(derived.GetModalite(2).GetLocalisedShortCaption(kEnglish).find("19"),
            std::string::npos);
  // The two special responses follow the classes and keep negative codes, apart from the class
  // codes.
  EXPECT_EQ(derived.GetModalite(4).GetCode(), -1);
  EXPECT_EQ(derived.GetModalite(5).GetCode(), -2);
  EXPECT_EQ(derived.m_typeQuestion, 7);
  // Classes by interval fit numeric and date questions, not a closed one.
  EXPECT_TRUE(r.AppliesTo(*m_n1));
  EXPECT_TRUE(r.AppliesTo(*m_d1));
  EXPECT_FALSE(r.AppliesTo(*m_q1));

  CRecodageModalite g(&m_study);
  AddItem(g, 0, 0, "Hot");
  AddItem(g, 1, 1, "Tea");
  AddItem(g, 3, 0, "Water");
  // Must run after the items are in place, since it marks the item that has others below it in
  // bold.
  g.CompleteAfterLoad();
  EXPECT_TRUE(g.m_items[0]->m_bold);
  EXPECT_FALSE(g.m_items[1]->m_bold);
  CQuestionAna regrouped(*m_q2);
  g.PrepareDerived(regrouped, 1);
  // Only the items at depth 0 become responses. They are coded anew from 1, so Water gets 2 and
  // not its item code 3, and the bold mark of Hot is not carried over.
  ASSERT_EQ(regrouped.GetNbreModalite(), 2);
  EXPECT_EQ(regrouped.GetModalite(1).GetCode(), 2);
  EXPECT_FALSE(regrouped.ResponseAt(0).m_bold);
  EXPECT_EQ(regrouped.m_typeQuestion, 1);

  CRecodageLevelNumerique ln(&m_study);
  ln.m_sourceLevel = 0;
  ln.m_targetLevel = 1;
  EXPECT_TRUE(ln.AppliesTo(*m_n1));
  EXPECT_FALSE(ln.AppliesTo(*m_q1));
  CQuestionAna moved(*m_n1);
  ln.PrepareDerived(moved, 0);
  // The recode holds the target level as index 1; the derived question gets the code of that
  // level, 50.
  EXPECT_EQ(moved.m_levelCode, 50);
  EXPECT_TRUE(moved.m_allowDK);
  CRecodageLevelModalite lm(&m_study);
  // Whether a level recode fits depends on its source level: from level 1 it takes Q3 but refuses
  // Q1.
  lm.m_sourceLevel = 1;
  EXPECT_TRUE(lm.AppliesTo(*m_q3));
  EXPECT_FALSE(lm.AppliesTo(*m_q1));
  CRecodageLevelOpen lo(&m_study);
  EXPECT_TRUE(lo.AppliesTo(*m_o1));
}

TEST_F(RecodeTest, DeletingTheStoredRecordGoesThroughTheStudy) {
  CRecodageDiscrete r(&m_study);
  r.m_id = 42;
  EXPECT_TRUE(r.DeleteStored());
  EXPECT_EQ(m_study.deletedRecodes, (std::vector<std::int32_t>{42}));
  // Without a study there is nowhere to delete from, so the call reports false.
  CRecodageDiscrete detached;
  EXPECT_FALSE(detached.DeleteStored());
}

TEST_F(RecodeTest, StoredRowsRoundTripThroughTheSetters) {
  CRecodageIntervalle r(&m_study);
  r.m_id = 4;
  r.m_questionCode = 20;
  r.m_label = "classes";
  r.m_bounds = {0, 18, 65};
  r.m_side = 1;
  r.m_lower = r.m_upper = true;
  r.m_unit = "years";
  const CStoredRecode row = ToStoredRecode(r);
  EXPECT_EQ(row.type, 2);
  EXPECT_EQ(row.text, "0@18@65@");
  // The date type was not set and must be stored as -1, since 0 is a date type of its own.
  EXPECT_EQ(row.dateType, -1);
  std::unique_ptr<CRecodage> back = FromStoredRecode(row, &m_study);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ToStoredRecode(*back).text, row.text);
  // The cast holds because type 2 builds an interval recode. Class 1 for 18 needs both the lower
  // class and side 1 to have survived: with side 0 the value would open class 2.
  EXPECT_EQ(static_cast<CRecodageIntervalle&>(*back).Classify(18), 1);

  CRecodageLevelModalite level(&m_study);
  level.m_sourceLevel = 1;
  level.m_method = 3;
  CStoredRecode levelRow = ToStoredRecode(level);
  // The row stores the code of the level, the recode its index; reading turns 50 back into 1.
  EXPECT_EQ(levelRow.sourceLevelCode, 50);
  EXPECT_EQ(FromStoredRecode(levelRow, &m_study)->GetSourceLevel(), 1);
  levelRow.sourceLevelCode = 77;  // no such level
  // An unknown level code falls back to index 0 instead of failing the row.
  EXPECT_EQ(FromStoredRecode(levelRow, &m_study)->GetSourceLevel(), 0);
  levelRow.type = 4;
  // An unknown type gives null, so a caller must check the result before use.
  EXPECT_EQ(FromStoredRecode(levelRow, &m_study), nullptr);

  // The type is left at its default, which has to mean a regrouping for the cast below to hold.
  CStoredRecode groups;
  groups.text = "0;0;Hot|1;1;Tea|";
  auto g = FromStoredRecode(groups, &m_study);
  EXPECT_TRUE(static_cast<CRecodageModalite&>(*g).m_items[0]->m_bold);  // prepared
}

TEST_F(RecodeTest, DateClassesAreCaptionedByTheirDateType) {
  CRecodageIntervalle r(&m_study);
  r.m_bounds = {45000.25, 45001.5};
  r.m_dateType = 2;
  r.m_upper = true;
  CQuestionAna derived(*m_d1);
  r.PrepareDerived(derived, 0);
  ASSERT_EQ(derived.GetNbreModalite(), 3);
  // Only the fractions of the bounds are shown: 0.25 of a day is six o'clock and 0.5 is noon.
  EXPECT_EQ(derived.GetModalite(0).GetLocalisedShortCaption(kEnglish), "From 06:00:00 to 12:00:00");
  EXPECT_EQ(derived.m_typeQuestion, 1);
  r.m_dateType = 1;
  // Preparing the same question again replaces its responses, so index 1 is still the upper class,
  // now captioned by day.
  r.PrepareDerived(derived, 0);
  const std::string upper = derived.GetModalite(1).GetLocalisedShortCaption(kEnglish);
  EXPECT_NE(upper.find("or after"), std::string::npos) << upper;
  EXPECT_EQ(upper.find(':'), std::string::npos) << upper;  // the date alone
  // Type 0 keeps the time in the caption, so the noon of 45001.5 shows again.
  r.m_dateType = 0;
  r.PrepareDerived(derived, 0);
  EXPECT_NE(derived.GetModalite(1).GetLocalisedShortCaption(kEnglish).find("12:00:00"),
            std::string::npos);
}
