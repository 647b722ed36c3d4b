// Stx32's analyses on hostile tables: counts that need not fit the blocks,
// values among 0, markers, huge, tiny, infinite and not-a-number. Each
// export ends, gives all its outputs or none, and leaks nothing.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/memory/GlobalMemory.h"
#include "stats/Acp.h"
#include "stats/Afc.h"
#include "stats/Afd.h"
#include "stats/Regression.h"
#include "stats/Sorts.h"
#include "stats/Typologie.h"

namespace {

using namespace platform::memory;
using namespace stx;

// Bytes 0 to 12 pick a special value; the others spread evenly from about -16.4 (byte 13) through
// 0 (byte 128) to about 18.1 (byte 255).
double Value(std::uint8_t b) {
  static const double special[] = {
      0,         1,         2,    -1,    0.5,    std::numeric_limits<double>::quiet_NaN(),
      HUGE_VAL,  -HUGE_VAL, -0.0, 1e300, 1e-300, -999999.99,
      -888888.88};
  constexpr std::size_t n = sizeof special / sizeof special[0];
  return b < n ? special[b] : (b - 128) / 7.0;
}

template <class T>
HGLOBAL Block(const std::vector<T>& v) {
  // The extra byte keeps the size above zero for an empty vector, so there is still a block to
  // pass on. GHND makes it zeroed and movable, hence the lock before the copy.
  HGLOBAL h = GlobalAlloc(GHND, v.size() * sizeof(T) + 1);
  if (!v.empty()) std::memcpy(GlobalLock(h), v.data(), v.size() * sizeof(T));
  GlobalUnlock(h);
  return h;
}

// All outputs or none; frees them.
void Outputs(std::int16_t result, std::initializer_list<HGLOBAL*> outs) {
  for (HGLOBAL* h : outs) {
    NUV_FUZZ_CHECK(result == -1 || result == 0);
    // A result of -1 must come with every handle set, 0 with none set.
    NUV_FUZZ_CHECK((result == -1) == (*h != 0));
    if (*h) GlobalFree(*h);
    *h = 0;
  }
}

}  // namespace

// The first six bytes choose the export and its sizes, and up to 512 more fill the table. Each
// case frees its outputs, and the block count at the end shows whether anything was left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  // Taken before the first allocation, so the last check covers the blocks made here as well as
  // those of the exports.
  const std::size_t live = LiveBlocks();
  const int op = data[0] % 9;
  // nA is 0 to 8, nS 0 to 3, pA 0 to 6, pS 0 to 2 and k -1 to 6. None is fitted to the table: six
  // bytes of input leave it empty while nA may still be 8.
  const std::int32_t nA = data[1] % 9, nS = data[2] % 4;
  const std::int16_t pA = data[3] % 7, pS = data[4] % 3,
                     k = static_cast<std::int16_t>(data[5] % 8) - 1;
  std::vector<double> reals;
  std::vector<std::int16_t> counts;
  for (std::size_t i = 6; i < size && i < 6 + 512; ++i) {
    reals.push_back(Value(data[i]));
    // The signed remainder gives -3 to 3, so negative counts occur: byte 255 is -1 and stays -1.
    counts.push_back(static_cast<std::int8_t>(data[i]) % 4);
  }
  // Exports 2, 4 and 5 read 16-bit counts, the others doubles. The block stays owned here and is
  // freed after the switch.
  HGLOBAL x = op == 2 || op == 4 || op == 5 ? Block(counts) : Block(reals);
  HGLOBAL a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0;
  switch (op) {
    case 0: {
      std::int16_t r = ACPTrouverValeurPropre(pA, pS, nA, nS, x, &a, &b, &c, &d);
      if (r) {
        // The second step reads b and c from the first, so the first step's outputs are checked
        // and freed only afterwards.
        std::int16_t r2 = ACPCalculerCoordonnees(pA, pS, nA, nS, k, x, 0, b, c, &e, &f, &g, &h);
        Outputs(r2, {&e, &f, &g, &h});
      }
      Outputs(r, {&a, &b, &c, &d});
      break;
    }
    case 1: {
      std::int16_t r = AFCTrouverValeurPropre(static_cast<std::int16_t>(nA),
                                              static_cast<std::int16_t>(nS), pA, pS, x, &a, &b, &c);
      if (r) {
        std::int16_t r2 =
            AFCCalculerCoordonnees(static_cast<std::int16_t>(nA), static_cast<std::int16_t>(nS), pA,
                                   pS, k, x, 0, b, c, &d, &e, &f, &g, &h, &i);
        Outputs(r2, {&d, &e, &f, &g, &h, &i});
      }
      Outputs(r, {&a, &b, &c});
      break;
    }
    case 2: {
      std::int16_t r = AFCDTrouverValeurPropre(nA, nS, pA, pS, x, &a, &b, &c);
      if (r) {
        std::int16_t r2 =
            AFCDCalculerCoordonnees(nA, nS, pA, pS, k, x, b, c, &d, &e, &f, &g, &h, &i);
        Outputs(r2, {&d, &e, &f, &g, &h, &i});
      }
      Outputs(r, {&a, &b, &c});
      break;
    }
    case 3: {
      std::vector<std::int16_t> codes(counts.begin(), counts.end());
      HGLOBAL groups = Block(codes), w = 0, t = 0, bb = 0, ti = 0, vals = 0, u = 0;
      std::int16_t r = AFDTrouverValeurPropre(pA, nA, nS, static_cast<std::int16_t>(pS + 1), groups,
                                              x, &a, &b, &c, &w, &t, &bb, &ti, &vals, &u);
      if (r) {
        std::int16_t r2 =
            AFDCalculerCoordonnees(pA, nA, nS, 0, k, x, a, w, t, bb, ti, vals, u, &d, &e, &f, &g);
        Outputs(r2, {&d, &e, &f, &g});
        // a, w and ti are not freed here once the second step has run, so the block count at the
        // end only holds if that step released them.
        Outputs(r, {&b, &c, &t, &bb, &vals, &u});
      } else {
        Outputs(r, {&a, &b, &c, &w, &t, &bb, &ti, &vals, &u});
      }
      GlobalFree(groups);
      break;
    }
    case 4: {
      std::int16_t r = TYPFaireGroupe(x, nA, nS, pA, pS, k, &a, &b);
      if (r) {
        HGLOBAL specificity =
            TYPCalculerSpecificite(static_cast<std::int16_t>(k - 1), x, nA, 0, pA, pS, 0, a);
        // With k at -1 or 0 the value passed is negative and no block is required; from k = 1 on
        // there must be one.
        NUV_FUZZ_CHECK(k - 1 < 0 || specificity != 0);
        if (specificity) GlobalFree(specificity);
      }
      Outputs(r, {&a, &b});
      break;
    }
    case 5: {
      // Arbitrary reals take the place of the assignment that TYPFaireGroupe would give, so here a
      // null result is accepted.
      HGLOBAL assigned = Block(reals);
      HGLOBAL specificity =
          TYPCalculerSpecificite(static_cast<std::int16_t>(k), x, nA, 0, pA, pS, 0, assigned);
      if (specificity) GlobalFree(specificity);
      GlobalFree(assigned);
      break;
    }
    case 6:
      // Outputs gets the addresses of the handles, so it sees the values the call has stored
      // whatever the order of evaluation.
      Outputs(TYPNFaireGroupe(nA, nS, pA, pS, k, x, &a, &b, &c), {&a, &b, &c});
      break;
    case 7:
      Outputs(RLMCalculer(pA, nA, nS, x, &a, &b), {&a, &b});
      break;
    default: {
      HGLOBAL w = Block(reals);
      // The count may be short or even negative: 3 values with nA at 8 gives -5.
      VBQuickSortPoids(x, w, static_cast<std::int32_t>(reals.size()) - nA);
      VBQuickSortVecteur(w, static_cast<std::int32_t>(reals.size()));
      GlobalFree(w);
      break;
    }
  }
  GlobalFree(x);
  NUV_FUZZ_CHECK(LiveBlocks() == live);
  return 0;
}
