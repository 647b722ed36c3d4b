// Degenerate tables through every analysis: one individual, one variable,
// empty groups. Each export gives all its outputs or none (and, under the
// sanitizers, reads nothing past a block).
#include <gtest/gtest.h>

#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/Acp.h"
#include "stats/Afc.h"
#include "stats/Afd.h"
#include "stats/Regression.h"
#include "stats/Typologie.h"
#include "stats/tests/StatsTestData.h"

namespace stx {
namespace {

using namespace stx::testing;

void ExpectAllOrNone(std::int16_t result, std::initializer_list<HGLOBAL*> outputs,
                     const char* what) {
  EXPECT_TRUE(result == -1 || result == 0) << what;
  for (HGLOBAL* h : outputs) {
    EXPECT_EQ(result == -1, *h != 0) << what;
    if (*h) platform::memory::GlobalFree(*h);
    *h = 0;
  }
}

TEST(Hostile, OneIndividualOneVariableAndEmptyGroups) {
  HGLOBAL a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0;
  {
    // One individual, one variable: everything standardises to 0.
    HGLOBAL t = Block(std::vector<double>{3});
    const std::int16_t r = ACPTrouverValeurPropre(1, 0, 1, 0, t, &a, &b, &c, &d);
    ASSERT_EQ(r, -1);
    ExpectAllOrNone(ACPCalculerCoordonnees(1, 0, 1, 0, 1, t, 0, b, c, &e, &f, &g, &h),
                    {&e, &f, &g, &h}, "ACP");
    ExpectAllOrNone(r, {&a, &b, &c, &d}, "ACP");
    Take(t);
  }
  {
    HGLOBAL t = Block(std::vector<double>{4});
    const std::int16_t r = AFCTrouverValeurPropre(1, 0, 1, 0, t, &a, &b, &c);
    ASSERT_EQ(r, -1);
    ExpectAllOrNone(AFCCalculerCoordonnees(1, 0, 1, 0, 1, t, 0, b, c, &d, &e, &f, &g, &h, &i),
                    {&d, &e, &f, &g, &h, &i}, "AFC");
    ExpectAllOrNone(r, {&a, &b, &c}, "AFC");
    Take(t);
  }
  {
    // One response column: only the trivial axis, so no axis to ask for.
    HGLOBAL t = Block(std::vector<std::int16_t>{1});
    const std::int16_t r = AFCDTrouverValeurPropre(1, 0, 1, 0, t, &a, &b, &c);
    ASSERT_EQ(r, -1);
    EXPECT_EQ(AFCDCalculerCoordonnees(1, 0, 1, 0, 1, t, b, c, &d, &e, &f, &g, &h, &i), 0);
    ExpectAllOrNone(r, {&a, &b, &c}, "AFCD");
    Take(t);
  }
  {
    HGLOBAL t = Block(std::vector<std::int16_t>{2, 1}), u = 0;
    ExpectAllOrNone(TYPFaireGroupe(t, 1, 0, 2, 0, 1, &a, &b), {&a, &b}, "TYP");
    ExpectAllOrNone(TYPFaireGroupe(t, 1, 0, 2, 0, 2, &a, &b), {&a, &b}, "TYP k = 2");
    Take(t);
    HGLOBAL n = Block(std::vector<double>{7});
    ExpectAllOrNone(TYPNFaireGroupe(1, 0, 1, 0, 1, n, &a, &b, &u), {&a, &b, &u}, "TYPN");
    Take(n);
  }
  {
    // Three groups, two of them empty, and a code out of range.
    HGLOBAL t = Block(std::vector<double>{1, 4, 2, 3, 3, 9, 4, 1}),
            codes = Block(std::vector<std::int16_t>{0, 0, 0, -4});
    HGLOBAL w = 0, tt = 0, bb = 0, ti = 0, vals = 0, u = 0;
    const std::int16_t r =
        AFDTrouverValeurPropre(2, 4, 0, 3, codes, t, &a, &b, &c, &w, &tt, &bb, &ti, &vals, &u);
    ASSERT_EQ(r, -1);
    std::vector<double> groups = Peek(b);
    EXPECT_EQ(groups[6 + 1], 0);
    EXPECT_EQ(groups[6 + 2], 0);
    ExpectAllOrNone(
        AFDCalculerCoordonnees(2, 4, 0, 0, 2, t, a, w, tt, bb, ti, vals, u, &d, &e, &f, &g),
        {&d, &e, &f, &g}, "AFD");
    ExpectAllOrNone(r, {&b, &c, &tt, &bb, &vals, &u}, "AFD");
    Take(t), Take(codes);
  }
  {
    HGLOBAL t = Block(std::vector<double>{5});
    ExpectAllOrNone(RLMCalculer(1, 1, 0, t, &a, &b), {&a, &b}, "RLM");
    Take(t);
  }
  EXPECT_EQ(platform::memory::LiveBlocks(), 0u);
}

}  // namespace
}  // namespace stx
