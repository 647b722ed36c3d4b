/*
 * Locates the bundled survey under the source folder and reads it into a new questionnaire,
 * turning an unknown folder or a failed read into null and a message.
 */
#include "samples/SampleFixture.h"

#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvtest {

std::string BundledSamplePath() {
  const std::string root = SourceDir();
  // The name is appended directly, so the root must end with a slash.
  return root.empty() ? std::string() : root + "samples/cafe.qex";
}

std::unique_ptr<CQuestionnaire> LoadBundledSample(std::string& error) {
  const std::string path = BundledSamplePath();
  if (path.empty()) {
    error = "the checkout is not known (NUV_SOURCE_DIR is not set)";
    return nullptr;
  }
  auto survey = std::make_unique<CQuestionnaire>();
  // No resources travel with the sample: nothing is unpacked.
  if (!survey->ReadFromExchangeFormat(path, path + ".none/")) {
    error = path + ": " + survey->GetLastError();
    return nullptr;
  }
  return survey;
}

}  // namespace nuvtest
