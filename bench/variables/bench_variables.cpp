// Times, on --size=N values (100,000 by default), what the regroup dialogs
// compute while the user edits: reading the values into sorted data, the
// four percentile boundaries and the interval preview, every distinct value
// with the discrete preview; and the postcode classification of N answers
// against a postcode file of N lines. Prints the milliseconds of each step
// (the median of five runs) and a digest of the counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "analysis/variables/Postcodes.h"
#include "analysis/variables/RecodePreview.h"
#include "analysis/variables/Recodages.h"

namespace {

template <class F>
double MedianMs(F f) {
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zizuzoz;
  const long n = nuvbench::TakeSize(argc, argv, 100000);
  std::mt19937 rng(86);
  std::normal_distribution<double> age(45, 15);
  std::vector<double> values(static_cast<std::size_t>(n));
  for (double& v : values) v = rng() % 50 == 0 ? -999999.99 : std::round(std::clamp(age(rng), 15.0, 99.0));

  long digest = 0;
  std::vector<double> sorted;
  const double prepare = MedianMs([&] { sorted = PrepareRecodeData(values, -1); });
  const double intervals = MedianMs([&] {
    CRecodageIntervalle r;
    r.m_bounds = PercentileBounds(sorted, 4);
    r.m_lower = r.m_upper = true;
    for (const SPreviewLine& l : IntervalPreview(r, sorted)) digest += l.count;
  });
  const double discrete = MedianMs([&] {
    CRecodageDiscrete r;
    r.m_values = DistinctValues(sorted);
    r.m_nearest = true;
    for (const SPreviewLine& l : DiscretePreview(r, sorted)) digest += l.count;
  });

  // Postcodes: N answers among N file lines of districts "AB1" to "ZZ99".
  std::vector<std::string> answers;
  std::string file;
  const char* letters = "ABCDEFGHJKLMNPRSTUWYZ";
  for (long i = 0; i < n; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%c%ld %ld%c%c", letters[i % 21], letters[(i / 21) % 21], 1 + (i / 441) % 99,
                  i % 10, letters[(i / 7) % 21], letters[(i / 3) % 21]);
    answers.push_back(code);
    file += NormalisePostcode(code) + "\tC" + std::to_string(i % 7) + "\n";
  }
  SPostcodeLabels labels;
  for (int c = 0; c < 7; ++c) {
    labels.shorts.push_back("C" + std::to_string(c));
    labels.longs.push_back("Class " + std::to_string(c));
  }
  const double postcodes = MedianMs([&] {
    std::istringstream in(file);
    for (std::int16_t c : ClassifyPostcodes(in, 1, labels, answers)) digest += c;
  });
  std::printf("values %ld\nprepare %.2f ms\ninterval preview (4 percentile classes) %.2f ms\n"
              "discrete preview (every value, nearest) %.2f ms\npostcode classification %.2f ms\ndigest %ld\n",
              n, prepare, intervals, discrete, postcodes, digest);
  return 0;
}
