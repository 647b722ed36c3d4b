// What the fuzz targets share: an oracle failure is a crash libFuzzer keeps.
#pragma once

#include <cstdio>
#include <cstdlib>

#define NUV_FUZZ_CHECK(cond)                                                   \
  do {                                                                         \
    if (!(cond)) {                                                             \
      std::fprintf(stderr, "oracle failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                            \
    }                                                                          \
  } while (0)
