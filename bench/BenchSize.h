// The size of a benchmark's input from its command line: --size=N (taken
// out of argv before Google Benchmark reads its own flags).
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nuvbench {

inline long TakeSize(int& argc, char** argv, long defaultSize) {
  long size = defaultSize;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--size=", 7) == 0) {
      const char* end = a + std::strlen(a);
      auto [p, ec] = std::from_chars(a + 7, end, size);
      if (ec != std::errc() || p != end || size <= 0) {
        std::fprintf(stderr, "bad %s: a positive whole number is needed\n", a);
        std::exit(2);
      }
      continue;
    }
    argv[out++] = argv[i];
  }
  argc = out;
  argv[argc] = nullptr;
  return size;
}

}  // namespace nuvbench
