/*
 * Places a progress position on the bar's 0..32767 scale and holds the one AppServices object,
 * built on first use.
 */
#include "tools/shell/Progress.h"

#include "tools/shell/AppServices.h"

namespace nuvratools {

int GaugePosition(int lower, int upper, int position) {
  if (upper == lower) return -1;
  // Doubles keep the product from overflowing int; 2 in 1..3 gives 0.5 * 32767, cut to 16383.
  return static_cast<int>(static_cast<double>(position - lower) / static_cast<double>(upper - lower) * 32767.0);
}

CToolsAppServices& AppServices() {
  static CToolsAppServices services;
  return services;
}

}  // namespace nuvratools
