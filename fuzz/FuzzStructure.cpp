// The tokens of a structure paste: any text splits into literals and
// tokens that give it back whole, and replacing keeps what is not a token.
#include "authoring/shell/tree/StructureTokens.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  duvodi::CStructureText split;
  duvodi::SplitStructureTokens(text, split);
  NUV_FUZZ_CHECK(split.literals.size() == split.tokens.size() + 1);
  NUV_FUZZ_CHECK(split.numbers.size() == split.tokens.size() && split.codes.size() == split.tokens.size());
  std::string whole = split.literals[0];
  duvodi::CTokenDictionary every;
  for (std::size_t t = 0; t < split.tokens.size(); ++t) {
    whole += "%" + split.tokens[t] + "%" + split.literals[t + 1];
    NUV_FUZZ_CHECK(split.numbers[t] >= 0);
    NUV_FUZZ_CHECK(split.codes[t] >= 1 || (split.codes[t] >= -6 && split.codes[t] <= -1));
    duvodi::CStructureText alone;
    duvodi::SplitStructureTokens("%" + split.tokens[t] + "%", alone);
    NUV_FUZZ_CHECK(alone.tokens.size() == 1);
    const std::string key = duvodi::LowerTokenText(std::string_view(split.tokens[t]).substr(0, split.tokens[t].find('#')));
    every[key] = "v";
  }
  NUV_FUZZ_CHECK(whole == text);

  std::string signsGone(text);
  std::erase(signsGone, '%');
  std::string replaced = duvodi::ReplaceTokens(text, {});
  std::erase(replaced, '%');
  NUV_FUZZ_CHECK(replaced == signsGone);
  // Every token's key known: each one is replaced by its value.
  NUV_FUZZ_CHECK(duvodi::ReplaceTokens(whole, every).size() <= text.size() + split.tokens.size());
  return 0;
}
