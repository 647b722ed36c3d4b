// The tree pane's questions come from the program's string table, which the
// whole test program registers once, and the document's questions show as
// message boxes, as the designer shows them.
#include <gtest/gtest.h>

#include <memory>

#include "authoring/document/DuvodiStrings.h"
#include "authoring/views/DocumentPrompts.h"

namespace {
class CTreeStringsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    duvodi::RegisterDuvodiStrings();
    m_prompts = std::make_unique<duvodi::CDocumentPrompts>();
  }
  void TearDown() override { m_prompts.reset(); }

 private:
  std::unique_ptr<duvodi::CDocumentPrompts> m_prompts;
};
const auto* const kTreeStrings = ::testing::AddGlobalTestEnvironment(new CTreeStringsEnvironment);
}  // namespace
