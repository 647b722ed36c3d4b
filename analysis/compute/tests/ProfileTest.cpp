/*
 * Runs requests built from profiles, which are lists of questions that blank items can divide, and
 * checks the cells, spans, titles and bases of the resulting tables. The fixture extends the
 * loader tests' small study and pins a shared setting so that totals come last. Its helpers turn
 * questions into a profile and a profile into a definition. A test then sets totals, merge options
 * or a weighting and moves the definition into the engine, so those changes must come before Run.
 * Figures are worked by hand, except in one test that compares seeded answers with a direct count.
 */
#include <gtest/gtest.h>

#include <random>

#include "analysis/compute/tests/LoaderFixture.h"
#include "analysis/study/Profil.h"
#include "analysis/study/Settings.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

// Copies just the codes into new response objects, in the question's order, so the caller owns the
// list and can hand it to a profile without touching the question's own responses.
Responses AllResponsesOf(CEtude& study, const CQuestionAna& q) {
  Responses out;
  for (std::size_t p = 0; p < q.GetModalites().size(); ++p) {
    auto r = std::make_unique<CModaliteAna>(&study);
    r->SetCode(q.GetModalites()[p]->GetCode());
    out.push_back(std::move(r));
  }
  return out;
}

// The total-before setting lives outside the fixture, so SetUp saves it and TearDown puts it back;
// otherwise it would leak into later tests. The row and column numbers in these tests rely on it
// being false.
class ProfileTables : public LoaderReading {
 protected:
  void SetUp() override {
    LoaderReading::SetUp();
    m_totalBefore = GetIsTotalBefore();
    SetIsTotalBefore(false);
    m_sex.SetShortCaption("Sex");
    m_brand.SetShortCaption("Brand");
    m_age.SetShortCaption("Age");
  }
  void TearDown() override {
    SetIsTotalBefore(m_totalBefore);
    LoaderReading::TearDown();
  }
  // A null pointer in the list stands for a blank item, the point where tables are cut.
  CProfil Profile(std::initializer_list<CQuestionAna*> questions) {
    CProfil p;
    for (CQuestionAna* q : questions)
      q ? p.AddItem(q, AllResponsesOf(m_loaderStudy, *q)) : p.AddEmptyItem();
    return p;
  }
  // The lines come from the profile, so Definition gets no question and no response codes. Merge
  // type 0 is a start value a test may replace. Under it crossed profiles give one table per
  // calculation, while profile counts keep their calculations as columns of one table.
  std::unique_ptr<CTraitement> ProfileDefinition(std::int16_t lineKind, std::int16_t columnKind,
                                                 std::int16_t kind,
                                                 std::initializer_list<CQuestionAna*> lines,
                                                 std::initializer_list<std::int32_t> calculations) {
    auto d = Definition(m_loaderStudy, nullptr, lineKind, columnKind, kind, {}, calculations);
    d->SetProfile(Profile(lines), 0);
    d->m_mergeOptions.m_mergeType = 0;
    return d;
  }
  bool m_totalBefore = false;
};

TEST_F(ProfileTables, ProfileCountsWithTotalRow) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = ProfileDefinition(2, 4, 4, {&m_sex, &m_brand}, {0, 1, 2});
  d->SetWithTotal(1, 0);
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  // Two sex lines, three brand lines and the total. The first header level names the question, the
  // second the response.
  ASSERT_EQ(t.m_rows, 6);
  ASSERT_EQ(t.m_lineHeaderLevels, 2);
  // Sex: 2 and 2 of 4; brand: 1, 2 and 2 of 5 (rows 1; 2, 3; 0, 4).
  const double counts[5] = {2, 2, 1, 2, 2}, percents[5] = {50, 50, 20, 40, 40};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(t.GetValue(r, 0), counts[r]);
    EXPECT_DOUBLE_EQ(t.GetValue(r, 1), percents[r]);
  }
  // The total row: the largest base, 100 under percentages, no value under code 2.
  EXPECT_EQ(t.GetValue(5, 0), 5);
  EXPECT_EQ(t.GetValue(5, 1), 100);
  EXPECT_EQ(t.GetValue(5, 2), kDontKnowValue);
  EXPECT_EQ(t.GetLineHeader(0, 0)->m_caption, m_sex.GetDisplayCaption());
  EXPECT_EQ(t.GetLineHeader(0, 0)->m_useAltFont, 1);
  // Spans count extra cells, and positions include the header row. The brand caption starts at
  // data row 2 and covers two more rows; the total's caption in row 5 covers both header columns.
  EXPECT_EQ(t.m_rowSpans->Get(1 + 2, 0), 2);
  EXPECT_EQ(t.GetLineHeader(1, 3)->m_code, 2);
  EXPECT_EQ(t.m_columnSpans->Get(1 + 5, 0), 1);
  EXPECT_EQ(t.GetCode(0, 1), 1);
  EXPECT_EQ(t.m_baseTotal, 5);
}

TEST_F(ProfileTables, ProfileCountsCutAtBlankItemsOrPerQuestion) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  // Two blank items: three tables, each computed on its own.
  ASSERT_EQ(
      engine.Run(ProfileDefinition(2, 4, 4, {&m_sex, nullptr, &m_brand, nullptr, &m_sex}, {0})), 1);
  // A question listed twice gets a table each time, and the base of a table comes from its own
  // questions: 5 for the brand table, whatever the sex tables hold.
  ASSERT_EQ(engine.GetResultCount(), 3);
  EXPECT_EQ(engine.GetResult(0)->m_rows, 2);
  EXPECT_EQ(engine.GetResult(1)->m_rows, 3);
  EXPECT_EQ(engine.GetResult(1)->m_baseTotal, 5);
  // One tab per question: single counts tables titled with each question.
  CMoteurTraitement perQuestion(m_loaderStudy, &loader);
  auto d = ProfileDefinition(2, 4, 4, {&m_sex, nullptr, &m_brand}, {0, 1});
  d->m_mergeOptions.m_tabPerLineQuestion = 1;
  d->SetWithTotal(1, 0);
  ASSERT_EQ(perQuestion.Run(std::move(d)), 1);
  // With a tab per question the blank item yields no table of its own: two results from three
  // items. The tables produced are of kind 1, no longer the requested kind 4.
  ASSERT_EQ(perQuestion.GetResultCount(), 2);
  const CTableau& brand = *perQuestion.GetResult(1);
  EXPECT_EQ(brand.m_title, m_brand.GetDisplayCaption());
  ASSERT_EQ(brand.m_rows, 4);  // the study's total line comes last
  EXPECT_EQ(brand.GetValue(3, 0), 5);
  EXPECT_EQ(brand.GetDefinition()->m_tableKind, 1);
}

TEST_F(ProfileTables, ProfileCountsWithCaptionRows) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = ProfileDefinition(2, 4, 4, {&m_sex, &m_brand}, {0, 1});
  d->m_mergeOptions.m_emptyLinePerQuestion = 1;
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  const CTableau& t = *engine.GetResult(0);
  // Caption rows replace the second header level: 1 + 2 rows for sex and 1 + 3 for brand make
  // seven. Captions fall on rows 0 and 3, hold no value and span both calculation columns, so the
  // first brand is on row 4.
  ASSERT_EQ(t.m_rows, 7);
  ASSERT_EQ(t.m_lineHeaderLevels, 1);
  EXPECT_EQ(t.GetValue(0, 0), kDontKnowValue);
  EXPECT_EQ(t.m_columnSpans->Get(1 + 0, 1), 1);
  EXPECT_EQ(t.GetLineHeader(0, 3)->m_caption, m_brand.GetDisplayCaption());
  EXPECT_EQ(t.GetValue(4, 0), 1);
}

TEST_F(ProfileTables, ProfileStatistics) {
  m_loaderStudy.answers.numeric["BRAND"] = {3, 1, 2, 2, 3};
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  ASSERT_EQ(engine.Run(ProfileDefinition(3, 4, 5, {&m_age, &m_brand}, {0, 2})), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 2);
  EXPECT_DOUBLE_EQ(t.GetValue(0, 0), 40);
  EXPECT_EQ(t.GetValue(0, 1), 4);
  // Brand is read through its numeric values here, 11 / 5 = 2.2, not through its response codes.
  EXPECT_DOUBLE_EQ(t.GetValue(1, 0), 2.2);
  EXPECT_EQ(t.GetCode(0, 0), 2);
  EXPECT_EQ(t.GetCode(0, 1), 0);
  EXPECT_EQ(t.GetLineHeader(0, 1)->m_caption, m_brand.GetDisplayCaption());
  EXPECT_EQ(t.m_baseTotal, 5);
}

TEST_F(ProfileTables, ResponseComparison) {
  // A second brand question on the same list, with no numeric reading.
  CQuestionAna other(&m_loaderStudy);
  Closed(other, "OTHER", 3);
  CMatriceReponses answers(1);
  // Positions 0, 0, 2, none, 1 give counts of 2, 1 and 1 on a base of 4, hence 50, 25 and 25
  // percent in the second row.
  for (std::int16_t p : std::initializer_list<std::int16_t>{0, 0, 2, kEmptyCell, 1})
    answers.SetAt(answers.AddRow(), 0, p);
  m_loaderStudy.answers.closed["OTHER"] = answers;
  m_loaderStudy.answers.numeric["BRAND"] = {3, 1, 2, 2, 3};
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = ProfileDefinition(2, 4, 10, {&m_brand, &other}, {0, 1});
  // Second calculations are not repeated under each response but follow them as columns of their
  // own: 3 responses x 2 calculations + 1 average = 7 columns.
  d->m_secondCalculations.push_back(std::make_unique<CCalcul>("Average", 0, true));
  d->m_mergeOptions.m_mergeType = 1;
  d->m_mergeOptions.m_showLegend = 1;
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 2);
  ASSERT_EQ(t.m_columns, 7);
  ASSERT_EQ(t.m_columnHeaderLevels, 2);
  const double brand[3][2] = {{1, 20}, {2, 40}, {2, 40}},
               second[3][2] = {{2, 50}, {1, 25}, {1, 25}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 2; ++i) {
      EXPECT_DOUBLE_EQ(t.GetValue(0, 2 * k + i), brand[k][i]);
      EXPECT_DOUBLE_EQ(t.GetValue(1, 2 * k + i), second[k][i]);
      EXPECT_EQ(t.GetCode(0, 2 * k + i), i);
    }
  EXPECT_DOUBLE_EQ(t.GetValue(0, 6), 2.2);
  EXPECT_EQ(t.GetCode(0, 6), 2);
  // A question without numeric values leaves its average cell without a value; the rest of its row
  // is still filled.
  EXPECT_EQ(t.GetValue(1, 6), kDontKnowValue);
  EXPECT_EQ(t.m_columnSpans->Get(0, 1 + 2), 1);
  // The average has no sub-columns, so its caption covers both header rows.
  EXPECT_EQ(t.m_rowSpans->Get(0, 1 + 6), 1);
  EXPECT_EQ(t.GetColumnHeader(1, 3)->m_caption, "calculation 1");
  EXPECT_EQ(t.m_marks->GetColumnMark(2, 1 + 3), 1);
  EXPECT_EQ(t.m_baseTotal, 5);
}

TEST_F(ProfileTables, CrossedProfilesWithTotals) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = ProfileDefinition(2, 2, 8, {&m_sex}, {0, 2});
  d->SetProfile(Profile({&m_brand, &m_sex}), 1);
  // The second argument picks the side: 0 adds a total line, 1 a total column.
  d->SetWithTotal(1, 0);
  d->SetWithTotal(1, 1);
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 2);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 3);
  // Three brands, two sexes and the total column. Sex crossed with itself fills columns 3 and 4
  // with a diagonal: 2 and 0 for the men, 0 and 2 for the women.
  ASSERT_EQ(t.m_columns, 6);
  ASSERT_EQ(t.m_columnHeaderLevels, 2);
  // Men: brands 3, 2; women: brands 1, 2. Row 4 has no sex and counts in no cross.
  const double grid[3][6] = {{0, 1, 1, 2, 0, 2}, {1, 1, 0, 0, 2, 2}, {1, 2, 1, 2, 2, 4}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(t.GetValue(r, c), grid[r][c]) << r << " " << c;
  const CTableau& down = *engine.GetResult(1);
  EXPECT_DOUBLE_EQ(down.GetValue(0, 1), 50);
  EXPECT_DOUBLE_EQ(down.GetValue(2, 1), 100);  // the Total line's percentage down
  EXPECT_EQ(t.GetColumnHeader(0, 0)->m_caption, m_brand.GetDisplayCaption());
  // Two header levels on each side shift positions by 2. The brand caption covers its three
  // columns, the total column's caption both header rows, and the total line's caption both header
  // columns.
  EXPECT_EQ(t.m_columnSpans->Get(0, 2 + 0), 2);
  EXPECT_EQ(t.GetColumnHeader(0, 5)->m_code, -4);
  EXPECT_EQ(t.m_rowSpans->Get(0, 2 + 5), 1);
  EXPECT_EQ(t.GetLineHeader(0, 2)->m_code, -4);
  EXPECT_EQ(t.m_columnSpans->Get(2 + 2, 0), 1);
  EXPECT_EQ(t.m_baseTotal, 4);
}

TEST_F(ProfileTables, CrossedProfilesCutPerQuestionGiveCrossTables) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  const bool columnsFirst = GetIsBreakColumnsFirst();
  SetIsBreakColumnsFirst(true);  // line item major
  auto d = ProfileDefinition(2, 2, 8, {&m_sex, &m_brand}, {0});
  d->SetProfile(Profile({&m_brand, nullptr, &m_sex, &m_brand}), 1);
  d->m_mergeOptions.m_tabPerLineQuestion = 1;
  d->m_mergeOptions.m_tabPerColumnQuestion = 1;
  d->SetWithTotal(1, 1);
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  SetIsBreakColumnsFirst(columnsFirst);
  // Two line questions by three column questions make six tables. The blank item adds none, and
  // brand, listed twice among the columns, is crossed twice. The column question changes fastest,
  // as the titles show.
  ASSERT_EQ(engine.GetResultCount(), 6);
  const std::string sex = m_sex.GetDisplayCaption(), brand = m_brand.GetDisplayCaption();
  const std::string titles[6] = {sex + " x " + brand,   sex + " x " + sex,   sex + " x " + brand,
                                 brand + " x " + brand, brand + " x " + sex, brand + " x " + brand};
  for (int i = 0; i < 6; ++i) {
    const CTableau& t = *engine.GetResult(i);
    EXPECT_EQ(t.m_title, titles[i]) << i;
    EXPECT_EQ(t.GetDefinition()->m_tableKind, 2);
  }
  // Sex by brand, with the study's total column last: the men's row.
  const CTableau& first = *engine.GetResult(0);
  // Three brands plus the total column, which was asked for on side 1. The men's row reads 0, 1, 1
  // and 2.
  ASSERT_EQ(first.m_columns, 4);
  EXPECT_EQ(first.GetValue(0, 1), 1);
  EXPECT_EQ(first.GetValue(0, 3), 2);
  EXPECT_EQ(first.GetColumnHeader(0, 3)->m_code, -4);
}

// Seeded answers of two line and two column questions against direct counting.
TEST_F(ProfileTables, CrossedProfilesAgainstDirectCounting) {
  for (unsigned seed : {5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int n = 70;
    // Replacing the keys grows the study from five rows to 70. The answer matrices below get one
    // row per key, so a change of n has to reach both.
    m_loaderStudy.levelKeys[0].clear();
    for (int i = 0; i < n; ++i) m_loaderStudy.levelKeys[0].push_back({i + 1});
    std::vector<std::unique_ptr<CQuestionAna>> q;
    for (int k = 0; k < 4; ++k) q.push_back(std::make_unique<CQuestionAna>(&m_loaderStudy));
    const int sizes[4] = {3, 2, 4, 2};
    std::vector<int> given[4];
    for (int k = 0; k < 4; ++k) {
      const std::string name = "Q" + std::to_string(k);
      Closed(*q[k], name.c_str(), sizes[k]);
      CMatriceReponses m(1);
      for (int i = 0; i < n; ++i) {
        // For three responses the remainder modulo 4 runs from 0 to 3; less 1, it gives -1 for no
        // answer or a position from 0 to 2. The list keeps the -1 for the direct count, while the
        // matrix stores kEmptyCell.
        const int p = static_cast<int>(random() % static_cast<unsigned>(sizes[k] + 1)) - 1;
        given[k].push_back(p);
        m.SetAt(m.AddRow(), 0, p < 0 ? kEmptyCell : static_cast<std::int16_t>(p));
      }
      m_loaderStudy.answers.closed[name] = m;
    }
    // A new engine per seed keeps the result count at 1, and a new loader starts without anything
    // cached for the previous answers.
    CTestLoader loader(m_loaderStudy);
    CMoteurTraitement engine(m_loaderStudy, &loader);
    auto d = ProfileDefinition(2, 2, 8, {q[0].get(), q[1].get()}, {0});
    d->SetProfile(Profile({q[2].get(), q[3].get()}), 1);
    d->m_weightingId = 7;
    ASSERT_EQ(engine.Run(std::move(d)), 1);
    ASSERT_EQ(engine.GetResultCount(), 1);
    const CTableau& t = *engine.GetResult(0);
    ASSERT_EQ(t.m_rows, 5);
    ASSERT_EQ(t.m_columns, 6);
    // The row and column numbers run on across questions, 3 + 2 lines by 4 + 2 columns, in the
    // order in which the profiles list them.
    int row = 0;
    for (int a = 0; a < 2; ++a)
      for (int ra = 0; ra < sizes[a]; ++ra, ++row) {
        int column = 0;
        for (int b = 2; b < 4; ++b)
          for (int rb = 0; rb < sizes[b]; ++rb, ++column) {
            double expected = 0;
            // Weighting 7 gives odd rows 2 and even rows 1, which is repeated here by hand. An
            // unanswered -1 matches no response. The sums are small whole numbers, which doubles
            // hold exactly, so plain equality is enough.
            for (int i = 0; i < n; ++i)
              if (given[a][i] == ra && given[b][i] == rb) expected += i % 2 == 1 ? 2 : 1;
            EXPECT_EQ(t.GetValue(row, column), expected) << row << " " << column;
          }
      }
  }
}

TEST_F(ProfileTables, CrossedMeanProfiles) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = ProfileDefinition(2, 3, 13, {&m_sex}, {0, 10});
  CProfil numeric;
  // The numeric question goes in without responses, since it gives one column of means and not one
  // per response.
  numeric.AddQuestionItem(&m_age);
  d->SetProfile(numeric, 1);
  d->SetWithTotal(1, 0);
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 2);
  const CTableau& means = *engine.GetResult(0);
  ASSERT_EQ(means.m_rows, 3);
  ASSERT_EQ(means.m_columns, 1);
  EXPECT_DOUBLE_EQ(means.GetValue(0, 0), 35);
  EXPECT_DOUBLE_EQ(means.GetValue(1, 0), 30);
  // The total line takes in row 4, which has an age but no sex: (20 + 30 + 50 + 60) / 4 = 40.
  // Limited to the two sexes it would be 100 / 3.
  EXPECT_DOUBLE_EQ(means.GetValue(2, 0), 40);  // all interviews
  EXPECT_EQ(engine.GetResult(1)->GetValue(2, 0), kDontKnowValue);
  EXPECT_EQ(engine.GetResult(1)->GetCode(0, 0), 3);
  EXPECT_EQ(means.GetColumnHeader(0, 0)->m_caption, m_age.GetDisplayCaption());
  EXPECT_EQ(means.GetLineHeader(0, 2)->m_code, -4);
}

TEST_F(ProfileTables, OpenProfiles) {
  CQuestionAna first(&m_loaderStudy), second(&m_loaderStudy);
  first.SetShortcut("O1");
  second.SetShortcut("O2");
  m_loaderStudy.answers.open["O1"] = {"a", "", "", "", "e"};
  m_loaderStudy.answers.open["O2"] = {"", "b", "", "", "f"};
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  CProfil profile;
  profile.AddQuestionItem(&first);
  profile.AddQuestionItem(&second);
  // Lines are interviews and columns are questions, so no response codes or calculations are
  // passed.
  auto d = Definition(m_loaderStudy, nullptr, 7, -1, 21, {}, {});
  d->SetProfile(profile, 0);
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 3);  // interviews 1, 2 and 5 answered
  ASSERT_EQ(t.m_columns, 2);
  EXPECT_EQ(t.GetLineHeader(0, 2)->m_caption, "Intvw 5");
  // A cell holds an index into the notes, not the text itself. Note 0 is the empty one, used where
  // an interview left a question blank, and the four answers take the other places, which makes
  // five.
  ASSERT_EQ(t.m_notes.size(), 5u);
  EXPECT_EQ(t.m_notes[0], "");
  EXPECT_EQ(t.m_notes[static_cast<std::size_t>(t.GetValue(0, 0))], "a");
  EXPECT_EQ(t.GetValue(0, 1), 0);
  EXPECT_EQ(t.m_notes[static_cast<std::size_t>(t.GetValue(2, 1))], "f");
  EXPECT_EQ(t.GetCode(0, 0), 4);
  EXPECT_EQ(t.m_baseTotal, 3);
  // Outside the sub-population (rows 1 and 2 kept) and with no answer at all: no rows.
  m_loaderStudy.answers.open["O1"] = {"", "", "", "", "e"};
  m_loaderStudy.answers.open["O2"] = {"", "", "", "", ""};
  d = Definition(m_loaderStudy, nullptr, 7, -1, 21, {}, {});
  d->SetProfile(profile, 0);
  // Interview 5 still answers O1 but lies outside this sub-population. The table is made all the
  // same, with no rows and a base of 0.
  d->m_subPopulationId = 3;
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 2);
  EXPECT_EQ(engine.GetResult(1)->m_rows, 0);
  EXPECT_EQ(engine.GetResult(1)->m_baseTotal, 0);
  // One tab per question, titled with the question.
  d = Definition(m_loaderStudy, nullptr, 7, -1, 21, {}, {});
  d->SetProfile(profile, 0);
  d->m_mergeOptions.m_tabPerLineQuestion = 1;
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  // The two tables made here follow the two earlier ones, at indexes 2 and 3. O2 has no answers
  // left and still gets its tab.
  ASSERT_EQ(engine.GetResultCount(), 4);
  EXPECT_EQ(engine.GetResult(3)->m_title, "Table - " + second.GetDisplayCaption());
}

}  // namespace
