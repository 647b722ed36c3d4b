/*
 * Checks the small value types of the analysis on their own, with no study behind them: a mapping
 * extent, table border marks, response keys, analysis responses and table lines. Each test builds
 * its objects in place and compares fields, so no fixture or order of tests is needed. The key
 * tests matter most to other code, since keys of different lengths may compare as equal.
 */
#include "analysis/study/BorduresTableau.h"
#include "analysis/study/CleReponse.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/MappingExtent.h"
#include "analysis/study/ModaliteAna.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zizuzoz;

TEST(MappingExtent, AlwaysHoldsTheOrigin) {
  CMappingExtent e;
  // The extent starts at the origin instead of at the first point, so the minimum stays 0 here and
  // doesn't become 2 or 3.
  e.Include(2, 3);
  EXPECT_EQ(e.m_minX, 0);
  EXPECT_EQ(e.m_maxX, 2);
  EXPECT_EQ(e.m_minY, 0);
  EXPECT_EQ(e.m_maxY, 3);
  // Both minima move while the maxima from the first point are kept.
  e.Include(-1, -4);
  e.Include(2, -4);  // equal to the bounds
  EXPECT_EQ(e.m_minX, -1);
  EXPECT_EQ(e.m_maxX, 2);
  EXPECT_EQ(e.m_minY, -4);
  EXPECT_EQ(e.m_maxY, 3);
}

TEST(BorduresTableau, MarkTwoIsNoMark) {
  CBorduresTableau b(4, 3);
  // An unset mark reads as 2. Setting 2 therefore removes a stored mark instead of storing one,
  // which is why LineMarks is empty again below.
  EXPECT_EQ(b.GetLineMark(1, 2), 2);
  b.SetLineMark(1, 2, 1);
  EXPECT_EQ(b.GetLineMark(1, 2), 1);
  EXPECT_EQ(b.GetColumnMark(1, 2), 2);
  b.SetLineMark(1, 2, 2);
  EXPECT_EQ(b.GetLineMark(1, 2), 2);
  EXPECT_TRUE(b.LineMarks().empty());
  b.SetColumnMark(0, 0, 1);
  b.SetLineMark(3, 3, 2);  // never set: nothing changes
  EXPECT_TRUE(b.LineMarks().empty());
  EXPECT_EQ(b.ColumnMarks().size(), 1u);
  EXPECT_EQ(b.Key(1, 0), 4);
  EXPECT_EQ(b.Key(0, 3), 3);
  CBorduresTableau copy(b);
  EXPECT_EQ(copy.GetColumnMark(0, 0), 1);
}

TEST(CleReponse, ComparesOverTheShorterKey) {
  // {7} equals both {7, 1} and {7, 2}, although those two differ from each other. Keys of mixed
  // lengths thus have no consistent sort order, and one sorted container should hold keys of one
  // length.
  CCleReponse a{7, 1}, b{7, 2}, interview{7};
  EXPECT_TRUE(a < b);
  EXPECT_EQ(CCleReponse::Compare(interview, a, 1), 0);
  EXPECT_FALSE(interview < a);
  EXPECT_FALSE(a < interview);
  CCleReponse built;
  built.Add(9);
  EXPECT_TRUE(interview < built);
}

// Keys held in place and keys longer than that: each compares, copies and
// moves as the list of its values does.
TEST(CleReponse, KeysOfEveryLengthBehaveAsTheirValues) {
  std::vector<std::vector<std::int32_t>> values;
  // Lengths 0 to 6, each ending in 1 or 2 after a run of 5s: {5, 5, 1} and {5, 5, 2} for n = 3.
  // Length 0 gives the empty list twice.
  for (std::size_t n = 0; n <= 6; ++n)
    for (std::int32_t last : {1, 2}) {
      std::vector<std::int32_t> v(n, 5);
      if (n) v.back() = last;
      values.push_back(v);
    }
  auto key = [](const std::vector<std::int32_t>& v) {
    CCleReponse k;
    for (std::int32_t x : v) k.Add(x);
    return k;
  };
  for (const auto& x : values) {
    const CCleReponse a = key(x);
    EXPECT_EQ(a.Values(), x);
    EXPECT_EQ(a.GetSize(), static_cast<int>(x.size()));
    CCleReponse copied(a), assigned;
    assigned = a;
    CCleReponse moved(std::move(copied));
    EXPECT_EQ(moved.Values(), x);
    EXPECT_EQ(assigned.Values(), x);
    for (const auto& y : values) {
      // Only the common length counts. {5, 1} against {5, 5, 1} compares {5, 1} with {5, 5} and
      // gives -1; an empty list gives 0 against everything.
      const std::size_t n = std::min(x.size(), y.size());
      const int expected = std::lexicographical_compare(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin(),
                                                        y.begin() + static_cast<std::ptrdiff_t>(n))
                               ? -1
                           : std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin()) ? 0
                                                                                                            : 1;
      // The third argument is larger than any key here, so the shorter key alone sets how many
      // values are compared.
      EXPECT_EQ(CCleReponse::Compare(a, key(y), SIZE_MAX), expected);
    }
  }
}

TEST(ModaliteAna, NewCopiedAndAssigned) {
  CModaliteAna r;
  EXPECT_TRUE(r.m_ticked);
  EXPECT_FALSE(r.m_bold || r.m_italic || r.m_underline || r.m_shaded || r.m_calculation);
  EXPECT_EQ(r.m_count, 0);
  EXPECT_TRUE(r.m_semiOpenCodes.empty());

  CModaliteAna calc;
  calc.m_calculation = true;
  calc.m_count = 4;
  calc.m_italic = true;
  calc.AddSemiOpenCode(-12);
  calc.SetCode(9);
  CModaliteAna target;
  target.SetCode(3);
  // The count, the italic flag and the semi-open codes are taken over; the target's own code 3 and
  // its calculation flag stay. Plain assignment further down copies those two as well.
  target.CopyAnalysisAttributes(calc);
  EXPECT_FALSE(target.m_calculation);
  EXPECT_EQ(target.GetCode(), 3);
  EXPECT_EQ(target.m_count, 4);
  EXPECT_TRUE(target.m_italic);
  EXPECT_EQ(target.m_semiOpenCodes, std::vector<std::int32_t>{-12});
  target = target;
  CModaliteAna assigned;
  assigned = calc;
  EXPECT_TRUE(assigned.m_calculation);
  EXPECT_EQ(assigned.GetCode(), 9);

  std::vector<std::unique_ptr<CModaliteAna>> source, destination;
  source.push_back(std::make_unique<CModaliteAna>(calc));
  destination.push_back(std::make_unique<CModaliteAna>());
  destination.push_back(std::make_unique<CModaliteAna>());
  // The destination is replaced, not extended: its two old responses give way to the single one of
  // the source.
  CopyResponseArray(destination, source);
  ASSERT_EQ(destination.size(), 1u);
  EXPECT_EQ(destination[0]->GetCode(), 9);
}

TEST(Ligne, FromAResponseAndByDefault) {
  CLigne plain;
  EXPECT_EQ(plain.m_selected, 1);
  // The flags are added up so that one check covers all five being 0.
  EXPECT_EQ(plain.m_bold + plain.m_italic + plain.m_underline + plain.m_shaded + plain.m_fromResponse, 0);
  CModaliteAna r;
  r.SetCode(5);
  r.SetLocalisedShortCaption(0, "Five");
  r.m_ticked = false;
  r.m_underline = true;
  // A line built from a response takes its selection from m_ticked, so an unticked response gives
  // 0 where a default line has 1.
  CLigne line(r);
  EXPECT_EQ(line.m_code, 5);
  EXPECT_EQ(line.m_caption, "Five");
  EXPECT_EQ(line.m_selected, 0);
  EXPECT_EQ(line.m_underline, 1);
  EXPECT_EQ(line.m_fromResponse, 1);
}
