// The tree pane's questions come from the program's string table, which the
// whole test program registers once.
#include <gtest/gtest.h>

#include "authoring/document/DuvodiStrings.h"

namespace {
class CTreeStringsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { duvodi::RegisterDuvodiStrings(); }
};
const auto* const kTreeStrings = ::testing::AddGlobalTestEnvironment(new CTreeStringsEnvironment);
}  // namespace
