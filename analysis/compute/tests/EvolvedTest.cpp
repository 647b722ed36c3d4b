#include <gtest/gtest.h>

#include <random>

#include "analysis/compute/tests/LoaderFixture.h"
#include "analysis/study/Profil.h"
#include "analysis/study/Settings.h"
#include "analysis/tables/CalculEvolue.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

Responses ResponsesOf(CEtude& study, const CQuestionAna& q) {
  Responses out;
  for (std::size_t p = 0; p < q.GetModalites().size(); ++p) {
    auto r = std::make_unique<CModaliteAna>(&study);
    r->SetCode(q.GetModalites()[p]->GetCode());
    out.push_back(std::move(r));
  }
  return out;
}

std::unique_ptr<CCalculEvolue> Operation(std::int16_t type, std::int32_t code,
                                         std::int16_t position = 2, std::int32_t subPopulation = -1,
                                         std::int32_t weighting = -1) {
  auto o = std::make_unique<CCalculEvolue>();
  o->m_type = type;
  o->m_code = code;
  o->m_position = position;
  o->m_subPopulationId = subPopulation;
  o->m_weightingId = weighting;
  o->m_caption = "op " + std::to_string(type) + "/" + std::to_string(code);
  return o;
}

class EvolvedTables : public LoaderReading {
 protected:
  std::unique_ptr<CTraitement> Evolved(std::initializer_list<CQuestionAna*> lines,
                                       std::initializer_list<CQuestionAna*> columns,
                                       std::int32_t mode) {
    auto d = std::make_unique<CTraitement>(&m_loaderStudy);
    d->m_lineKind = 2;
    d->m_columnKind = 2;
    d->m_tableKind = 14;
    d->m_title = "Evolved";
    CProfil lp, cp;
    for (CQuestionAna* q : lines)
      q ? lp.AddItem(q, ResponsesOf(m_loaderStudy, *q)) : lp.AddEmptyItem();
    for (CQuestionAna* q : columns)
      q ? cp.AddItem(q, ResponsesOf(m_loaderStudy, *q)) : cp.AddEmptyItem();
    d->SetProfile(lp, 0);
    d->SetProfile(cp, 1);
    d->m_mergeOptions.m_mergeType = mode;
    d->m_mergeOptions.m_showLegend = 1;
    d->SetEvolvedCalculations(std::make_unique<CListeCalculsEvolues>(&m_loaderStudy));
    return d;
  }
};

TEST_F(EvolvedTables, GridWithTotalsCrossCalculationsAndTestLine) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = Evolved({&m_sex}, {&m_brand}, 1);
  CListeCalculsEvolues& ops = *d->GetEvolvedCalculations();
  ops.Add(Operation(1, 0, 2));  // before the cross block: a first total row and column
  ops.Add(Operation(0, 0));
  ops.Add(Operation(0, 2));
  auto test = Operation(3, 0);
  test->m_testLine = "K=??K?? D=??D?? n=??B??";
  d->m_presentation.m_realDigits = 2;
  ops.Add(std::move(test));
  ops.Add(Operation(3, 0));  // a template without tokens is kept as it is
  ops.GetAt(4)->m_testLine = "plain";
  m_loaderStudy.answers.reads = 0;
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  // Total row, men, women, two test rows; total column then three brands of two sub-columns.
  ASSERT_EQ(t.m_rows, 5);
  ASSERT_EQ(t.m_columns, 7);
  EXPECT_EQ(t.m_columnHeaderLevels, 3);
  EXPECT_EQ(t.m_lineHeaderLevels, 2);
  EXPECT_EQ(t.m_codeMode, 2);
  // Men are rows 0 and 3 (brands 3 and 2), women rows 1 and 2 (brands 1 and 2).
  const double counts[2][3] = {{0, 1, 1}, {1, 1, 0}};
  const double down[2][3] = {{0, 50, 100}, {100, 50, 0}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(t.GetValue(1 + r, 1 + 2 * c), counts[r][c]) << r << " " << c;
      EXPECT_DOUBLE_EQ(t.GetValue(1 + r, 2 + 2 * c), down[r][c]) << r << " " << c;
      EXPECT_EQ(t.GetCode(1 + r, 1 + 2 * c), 0);
      EXPECT_EQ(t.GetCode(1 + r, 2 + 2 * c), 1);
    }
  EXPECT_EQ(t.GetValue(0, 0), kDontKnowValue);  // total row meets total column
  const double brandTotals[3] = {1, 2, 2};
  for (int c = 0; c < 3; ++c) EXPECT_EQ(t.GetValue(0, 1 + 2 * c), brandTotals[c]);
  EXPECT_EQ(t.m_columnSpans->Get(3 + 0, 2 + 1), 1);  // a total row cell spans the sub-columns
  EXPECT_EQ(t.GetValue(1, 0), 2);
  EXPECT_EQ(t.GetValue(2, 0), 2);
  // Observed [[0 1 1] [1 1 0]], expected 0.5 1 0.5 on both lines: chi-square 2 with 2 degrees.
  ASSERT_EQ(t.m_notes.size(), 3u);
  EXPECT_EQ(t.m_notes[0], "");
  EXPECT_EQ(t.m_notes[1], "K=2.00 D=2 n=4");
  EXPECT_EQ(t.m_notes[2], "plain");
  EXPECT_EQ(t.GetValue(3, 1), 1);
  EXPECT_EQ(t.GetCode(3, 1), 4);
  EXPECT_EQ(t.m_columnSpans->Get(3 + 3, 2 + 1), 5);
  EXPECT_EQ(t.GetValue(3, 0), kDontKnowValue);  // no test under a total column
  EXPECT_EQ(t.GetValue(4, 1), 2);
  // Headers: question over its six columns, response over its sub-columns, legend.
  EXPECT_EQ(t.m_columnSpans->Get(0, 2 + 1), 5);
  EXPECT_EQ(t.m_columnSpans->Get(1, 2 + 1), 1);
  EXPECT_EQ(t.GetColumnHeader(2, 2)->m_caption, "op 0/2");
  EXPECT_EQ(t.GetColumnHeader(0, 0)->m_caption, "op 1/0");
  EXPECT_EQ(t.m_rowSpans->Get(0, 2 + 0), 2);  // a total column header spans the header rows
  EXPECT_EQ(t.GetLineHeader(0, 0)->m_caption, "op 1/0");
  EXPECT_EQ(t.m_columnSpans->Get(3 + 0, 0), 1);
  EXPECT_EQ(t.GetLineHeader(0, 1)->m_useAltFont, 1);
  EXPECT_EQ(t.m_rowSpans->Get(3 + 1, 0), 1);
  EXPECT_EQ(t.GetLineHeader(1, 2)->m_code, 2);
  // Marks between the sub-columns of every response.
  EXPECT_EQ(t.m_marks->GetColumnMark(3 + 1, 2 + 2), 1);
  EXPECT_EQ(t.m_marks->GetColumnMark(3 + 1, 2 + 1), CBorduresTableau::kNoMark);
  EXPECT_EQ(t.m_baseTotal, 4);
  // The two cross operations share one loading (two questions read); the
  // totals read one question each and the two tests two each.
  EXPECT_EQ(m_loaderStudy.answers.reads, 2 + 1 + 1 + 4);
}

TEST_F(EvolvedTables, ContextThatCannotBeLoadedSaysSoOnceAndHoldsNoValue) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = Evolved({&m_sex}, {&m_brand}, 2);
  CListeCalculsEvolues& ops = *d->GetEvolvedCalculations();
  ops.Add(Operation(0, 0));
  ops.Add(Operation(0, 0, 2, 9));  // sub-population 9 is unknown to the loader
  ops.Add(Operation(0, 1, 2, 9));
  m_loaderStudy.messages.clear();
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  // Said to the window, once.
  EXPECT_EQ(m_loaderStudy.messages, std::vector<std::string>{"unknown sub-population"});
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 6);  // two responses of three sub-rows
  ASSERT_EQ(t.m_columns, 3);
  const double counts[2][3] = {{0, 1, 1}, {1, 1, 0}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(t.GetValue(3 * r, c), counts[r][c]);
      EXPECT_EQ(t.GetValue(3 * r + 1, c), kDontKnowValue);
      EXPECT_EQ(t.GetValue(3 * r + 2, c), kDontKnowValue);
      EXPECT_EQ(t.GetCode(3 * r + 2, c), 1);
    }
  EXPECT_EQ(t.m_lineHeaderLevels, 3);  // question, response, legend
  EXPECT_EQ(t.m_marks->GetLineMark(3 + 1, 3 + 0), 1);
  EXPECT_EQ(t.m_rowSpans->Get(2 + 0, 1), 2);
}

// Seeded answers against direct counting: two line questions, two column
// questions, a caption row per line question, sub-rows per operation, one
// operation under weighting 7, a total column after the cross block.
TEST_F(EvolvedTables, SeededCountsAgainstDirectCounting) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int n = 60;
    m_loaderStudy.levelKeys[0].clear();
    for (int i = 0; i < n; ++i) m_loaderStudy.levelKeys[0].push_back({i + 1});
    m_loaderStudy.m_weightCache = std::make_unique<CCacheNiveau>(6);
    CQuestionAna qa(&m_loaderStudy), qb(&m_loaderStudy), qc(&m_loaderStudy), qd(&m_loaderStudy);
    Closed(qa, "QA", 3);
    Closed(qb, "QB", 2);
    Closed(qc, "QC", 4);
    Closed(qd, "QD", 2);
    std::map<std::string, std::vector<int>> given;
    for (auto [name, count] : {std::pair{"QA", 3}, {"QB", 2}, {"QC", 4}, {"QD", 2}}) {
      CMatriceReponses m(1);
      auto& g = given[name];
      for (int i = 0; i < n; ++i) {
        const int p =
            static_cast<int>(random() % static_cast<unsigned>(count + 1)) - 1;  // -1: no answer
        g.push_back(p);
        m.SetAt(m.AddRow(), 0, p < 0 ? kEmptyCell : static_cast<std::int16_t>(p));
      }
      m_loaderStudy.answers.closed[name] = m;
    }
    CTestLoader loader(m_loaderStudy);
    CMoteurTraitement engine(m_loaderStudy, &loader);
    auto d = Evolved({&qa, &qb}, {&qc, &qd}, 2);
    d->m_mergeOptions.m_emptyLinePerQuestion = 1;
    d->m_mergeOptions.m_showLegend = 0;
    CListeCalculsEvolues& ops = *d->GetEvolvedCalculations();
    ops.Add(Operation(0, 0));
    ops.Add(Operation(0, 0, 2, -1, 7));
    ops.Add(Operation(1, 0, 0, -1, 7));
    ASSERT_EQ(engine.Run(std::move(d)), 1);
    ASSERT_EQ(engine.GetResultCount(), 1);
    const CTableau& t = *engine.GetResult(0);
    ASSERT_EQ(t.m_rows, 1 + 3 * 2 + 1 + 2 * 2);
    ASSERT_EQ(t.m_columns, 4 + 2 + 1);
    auto weight = [](int i, bool weighted) { return weighted && i % 2 == 1 ? 2.0 : 1.0; };
    const struct {
      const char* name;
      int responses, firstRow;
    } lineQuestions[] = {{"QA", 3, 1}, {"QB", 2, 1 + 6 + 1}};
    const struct {
      const char* name;
      int responses, firstColumn;
    } columnQuestions[] = {{"QC", 4, 0}, {"QD", 2, 4}};
    for (const auto& lq : lineQuestions) {
      EXPECT_EQ(t.GetValue(lq.firstRow - 1, 0), kDontKnowValue);  // the caption row
      for (int a = 0; a < lq.responses; ++a) {
        for (int sub = 0; sub < 2; ++sub) {
          for (const auto& cq : columnQuestions)
            for (int b = 0; b < cq.responses; ++b) {
              double expected = 0;
              for (int i = 0; i < n; ++i)
                if (given[lq.name][i] == a && given[cq.name][i] == b)
                  expected += weight(i, sub == 1);
              EXPECT_EQ(t.GetValue(lq.firstRow + 2 * a + sub, cq.firstColumn + b), expected)
                  << lq.name << " " << a << " " << cq.name << " " << b << " sub " << sub;
            }
        }
        double total = 0;
        for (int i = 0; i < n; ++i)
          if (given[lq.name][i] == a) total += weight(i, true);
        EXPECT_EQ(t.GetValue(lq.firstRow + 2 * a, 6), total) << lq.name << " " << a;
      }
    }
  }
}

TEST_F(EvolvedTables, StatisticsRowsByColumnResponse) {
  // The brands read as numbers: 3, 1, 2, 2, 3.
  m_loaderStudy.answers.numeric["BRAND"] = {3, 1, 2, 2, 3};
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = Evolved({&m_brand}, {&m_sex}, 1);
  CListeCalculsEvolues& ops = *d->GetEvolvedCalculations();
  ops.Add(Operation(1, 0, 0));  // a total column before the cross block
  ops.Add(Operation(0, 0));
  ops.Add(Operation(2, 0, 1));   // the mean
  ops.Add(Operation(2, 10, 2));  // the significance
  ops.Add(Operation(2, 0, 0));   // position 0 is not a statistics row
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 3 + 2);
  ASSERT_EQ(t.m_columns, 1 + 2);
  // Men (rows 0 and 3) gave 3 and 2, women (rows 1 and 2) 1 and 2; all five average 2.2.
  EXPECT_DOUBLE_EQ(t.GetValue(3, 1), 2.5);
  EXPECT_DOUBLE_EQ(t.GetValue(3, 2), 1.5);
  EXPECT_DOUBLE_EQ(t.GetValue(3, 0), 2.2);
  EXPECT_EQ(t.GetCode(3, 1), 2);
  EXPECT_EQ(t.GetCode(4, 1), 3);
  EXPECT_EQ(t.GetValue(4, 0), kDontKnowValue);  // no significance over all interviews
  EXPECT_EQ(t.GetLineHeader(0, 3)->m_caption, "op 2/0");
  EXPECT_EQ(t.m_columnSpans->Get(3 + 3, 0), 1);
  // The question's caption spans its responses and its statistics rows.
  EXPECT_EQ(t.m_rowSpans->Get(3 + 0, 0), 4);
}

TEST_F(EvolvedTables, ProfilesAreCutIntoSeveralTables) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  // A blank item cuts the line profile: one table per run of items.
  auto d = Evolved({&m_sex, nullptr, &m_brand}, {&m_brand}, 1);
  d->GetEvolvedCalculations()->Add(Operation(0, 0));
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 2);
  EXPECT_EQ(engine.GetResult(0)->m_rows, 2);
  EXPECT_EQ(engine.GetResult(1)->m_rows, 3);
  // Both per-question options with 2 x 3 items: six tables, "line x column".
  m_sex.SetShortCaption("Sex");
  m_brand.SetShortCaption("Brand");
  const bool columnsFirst = GetIsBreakColumnsFirst();
  SetIsBreakColumnsFirst(false);  // column item major
  CMoteurTraitement both(m_loaderStudy, &loader);
  d = Evolved({&m_sex, &m_brand}, {&m_sex, &m_brand, &m_sex}, 1);
  d->m_mergeOptions.m_tabPerLineQuestion = 1;
  d->m_mergeOptions.m_tabPerColumnQuestion = 1;
  d->GetEvolvedCalculations()->Add(Operation(0, 0));
  ASSERT_EQ(both.Run(std::move(d)), 1);
  ASSERT_EQ(both.GetResultCount(), 6);
  EXPECT_EQ(both.GetResult(0)->m_title,
            m_sex.GetDisplayCaption() + " x " + m_sex.GetDisplayCaption());
  EXPECT_EQ(both.GetResult(1)->m_title,
            m_brand.GetDisplayCaption() + " x " + m_sex.GetDisplayCaption());
  EXPECT_EQ(both.GetResult(2)->m_title,
            m_sex.GetDisplayCaption() + " x " + m_brand.GetDisplayCaption());
  SetIsBreakColumnsFirst(columnsFirst);
}

}  // namespace
