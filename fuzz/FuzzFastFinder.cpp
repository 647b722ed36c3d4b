// The answer finder over candidates as a data source may give them (any
// bytes, one per line; the last line is what the user types): the list is
// sorted without case, every candidate is found, a completion keeps the
// typed prefix, and stepping stays inside the list.
#include "authoring/fastentry/FastFinder.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct SEdit : duvodi::IFinderEdit {
  std::string text;
  long sel = 0;
  std::string GetText() const override { return text; }
  long GetSelectionStart() const override { return sel; }
  void SetTextSelectFrom(const std::string& t, long from) override {
    text = t;
    sel = from;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[i]);
  }
  const std::string typed = lines.back();
  lines.pop_back();
  duvodi::CFastFinder finder(lines, "");
  const std::vector<std::string>& sorted = finder.Candidates();
  NUV_FUZZ_CHECK(sorted.size() == lines.size());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    NUV_FUZZ_CHECK(duvodi::FoldForFinder(sorted[i - 1]) <= duvodi::FoldForFinder(sorted[i]));
  for (const std::string& c : lines) NUV_FUZZ_CHECK(finder.FindExact(c));
  const std::u32string typedChars = duvodi::FoldForFinder(typed);
  SEdit edit;
  for (std::size_t k = 1; k <= typedChars.size() && k <= 16; ++k) {
    edit.text = typed;
    edit.sel = static_cast<long>(k);
    finder.Complete(edit);
    NUV_FUZZ_CHECK(duvodi::FoldForFinder(edit.text).substr(0, k) == typedChars.substr(0, k));
  }
  for (int k = 0; k < 4; ++k) finder.NextMatch(edit);
  for (int k = 0; k < 8; ++k) finder.PreviousMatch(edit);
  NUV_FUZZ_CHECK(finder.GetCurrentIndex() >= 0 && finder.GetCurrentIndex() <= static_cast<int>(sorted.size()));
  return 0;
}
