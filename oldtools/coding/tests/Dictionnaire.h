// The small French dictionary of the fixtures, found through the test
// folder (NUV_TEST_DIR, set by ctest). A test that needs it skips with the
// reason when it is not there, rather than failing.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace zuzevitest {

inline std::string DossierDictionnaire() { return nuvtest::TestDir() + "fixtures/"; }

// Empty when the dictionary is found; else why it is not.
inline std::string DictionnaireAbsent() {
  const std::string d = DossierDictionnaire();
  if (platform::files::PathExists(d + "fr_FR.dic") && platform::files::PathExists(d + "fr_FR.aff")) return {};
  return "the test dictionary " + d + "fr_FR.dic is not found (NUV_TEST_DIR names the test folder; run through ctest)";
}

}  // namespace zuzevitest

#define ZUZEVI_PASSER_SANS_DICTIONNAIRE()                                                         \
  if (const std::string raisonDictionnaire = zuzevitest::DictionnaireAbsent(); !raisonDictionnaire.empty()) \
  GTEST_SKIP() << raisonDictionnaire
