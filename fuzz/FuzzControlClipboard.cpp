// The screen designer's copied elements, as any program may leave them on the
// clipboard: a damaged block is refused with an error and nothing read; what
// is read stores and reads back equal.
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/screens/designer/ControlClipboard.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Element.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> block(data, data + size);
  ObArray<CElement> elements;
  std::string error;
  if (!duvodi::ReadControlBlock(block, elements, error)) {
    NUV_FUZZ_CHECK(!error.empty());
    NUV_FUZZ_CHECK(elements.empty());
    return 0;
  }
  std::vector<const CElement*> pointers;
  for (const auto& element : elements) pointers.push_back(element.get());
  ObArray<CElement> again;
  NUV_FUZZ_CHECK(duvodi::ReadControlBlock(duvodi::StoreControlBlock(pointers), again, error));
  NUV_FUZZ_CHECK(again.size() == elements.size());
  for (std::size_t i = 0; i < again.size(); ++i) NUV_FUZZ_CHECK(*again[i] == *elements[i]);
  return 0;
}
