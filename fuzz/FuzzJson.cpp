// JSON from a web service: CDataObject::FromJson, whose value writes and
// reads back equal; and the stream splitter, which gives the same objects
// whether the text comes whole or cut in two (the cut from the first byte).
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/JSONParser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(std::string_view text, std::size_t cut, bool& ok) {
  std::vector<std::string> objects;
  CJSONParser parser([&](const CDataObject& o) { objects.push_back(o.ToJson()); });
  ok = parser.Feed(text.substr(0, cut));
  ok = parser.Feed(text.substr(cut)) && ok;
  return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CDataObject value;
  std::string error;
  if (CDataObject::FromJson(text, value, &error)) {
    CDataObject back;
    NUV_FUZZ_CHECK(CDataObject::FromJson(value.ToJson(), back));
    NUV_FUZZ_CHECK(back == value);
  }
  bool wholeOk = false;
  std::vector<std::string> whole = Split(text, text.size(), wholeOk);
  if (wholeOk) {
    bool cutOk = false;
    std::vector<std::string> cut = Split(text, data[0] % (text.size() + 1), cutOk);
    NUV_FUZZ_CHECK(cut == whole);
  }
  return 0;
}
