// The postcode classification on hostile bytes: the input split at its
// first NUL into a label file and a postcode file, its lines also taken as
// answers. Keys are empty or eight characters and key themselves again;
// every class position is a label's or the one past the last.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/variables/Postcodes.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zizuzoz;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string labelText = input.substr(0, split);
  const std::string postcodeText = split == std::string::npos ? input : input.substr(split + 1);

  std::vector<std::string> answers;
  std::istringstream lines(postcodeText);
  for (std::string line; std::getline(lines, line) && answers.size() < 64;) {
    answers.push_back(line);
    const std::string key = NormalisePostcode(line);
    NUV_FUZZ_CHECK(key.empty() || key.size() == 8);
    if (!key.empty()) NUV_FUZZ_CHECK(NormalisePostcode(key) == key);
  }

  std::istringstream labelFile(labelText);
  SPostcodeLabels labels;
  SMessage error;
  const bool read = ReadPostcodeLabels(labelFile, labels, error);
  NUV_FUZZ_CHECK(labels.shorts.size() == labels.longs.size());
  NUV_FUZZ_CHECK(labels.shorts.size() <= kPostcodeLabelLimit);
  if (!read) NUV_FUZZ_CHECK(!error.Empty());
  for (int level = 1; level <= 3; ++level) {
    std::istringstream postcodes(postcodeText);
    const std::vector<std::int16_t> classes = ClassifyPostcodes(postcodes, level, labels, answers);
    NUV_FUZZ_CHECK(classes.size() == answers.size());
    for (std::int16_t c : classes)
      NUV_FUZZ_CHECK(c >= 0 && static_cast<std::size_t>(c) <= labels.shorts.size());
  }
  int levelOut = 0;
  bool longText = false;
  if (ReadPostcodeLevelNumber(labelText.substr(0, 8), levelOut, longText))
    NUV_FUZZ_CHECK(levelOut >= 0 && levelOut <= 2 && PostcodeLevelNumber(levelOut, longText) == std::stoi(labelText.substr(0, 8)));
  return 0;
}
