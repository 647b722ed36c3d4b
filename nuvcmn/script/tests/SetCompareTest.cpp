// Comparisons with a set literal run without copying the literal: seeded
// cases give what the token-by-token run (the debugger's) gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "nuvcmn/script/tests/ScriptTestUtil.h"

namespace {

std::string SetText(std::mt19937& rng, int size) {
  std::string out = "{";
  for (int i = 0; i < size; ++i) out += (i ? " ; " : "") + std::to_string(rng() % 30);
  return out + "}";
}

// The result and error of a run token by token, as the debugger steps.
std::string Stepped(CTestLanguage& lang, const CPrecompiledScript& script) {
  CPrecompiledScript::CGlobalValues values;
  std::string why;
  if (!lang.AllocateValuesAndModules(script, values, why)) return "refused";
  int index = 0, code = 0;
  while (lang.RunToken(script, values, index, code)) {
  }
  if (code != -1) return "error " + std::to_string(code);
  return values.m_hasResult ? values.m_result.GetValueAsString() : "none";
}

TEST(SetCompare, ALiteralOnTheRightGivesWhatTheTokenRunGives) {
  const char* env = std::getenv("NUV_SEEDS");
  const int seeds = env ? std::max(1, std::atoi(env)) : 400;
  static const char* const ops[] = {"=", "<>", "Has", "HasNone", "HasAll", "HasAllAndNoOther", "HasAndNoOther", "In",
                                    "IsIncludedIn", "<", ">="};
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    // Left: a set (sizes across the in-place limit), a number, a text, an
    // answer, or a set with repeats given through Union.
    std::string left;
    switch (rng() % 5) {
      case 0: left = SetText(rng, static_cast<int>(rng() % 22)); break;
      case 1: left = std::to_string(rng() % 30); break;
      case 2: left = "\"a\""; break;
      case 3: left = "??Q1??"; break;
      default: left = SetText(rng, 3) + " Union " + SetText(rng, static_cast<int>(rng() % 20)); break;
    }
    const std::string text =
        "Dim a = " + left + "\n(a " + ops[rng() % 11] + " " + SetText(rng, static_cast<int>(rng() % 22)) + ")";
    CTestLanguage lang;
    CTestHost host;
    lang.SetHost(&host);
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    if (!lang.Compile(text, 1, script, false, code, start, length)) continue;
    CTokenRunValue value;
    const bool ran = lang.Run(script, value, code, start, length);
    const std::string fused = ran ? value.GetValueAsString() : "error " + std::to_string(code);
    EXPECT_EQ(fused, Stepped(lang, script)) << "seed " << seed << ": " << text;
  }
}

}  // namespace
