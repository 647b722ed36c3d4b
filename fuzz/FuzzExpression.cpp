// The computed variables' expression language on hostile bytes over a
// small study: colouring covers the text in order, the check agrees with
// the evaluation, and every stored value is finite.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/variables/ConditionScript.h"
#include "analysis/variables/Expression.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScriptStudyInput.h"

// Runs one text through the tokenizer, the compiler and the evaluator, against a study built from
// the same bytes, and compares their verdicts. Compiling and computing must both accept the text
// or both refuse it. Positions are bounded by the character count taken at the start, not by the
// byte size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zizuzoz;
  auto study = nuvfuzz::MakeScriptStudy(data, size);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::int32_t chars = CountCharacters(text);

  std::vector<CElementCompile> none;
  std::vector<SExpressionColour> colours;
  SExpressionError colourError;
  bool colourOk = TokenizeExpression(text, study, none, colourError, &colours);
  NUV_FUZZ_CHECK(none.empty());
  std::int32_t at = 0;
  for (const SExpressionColour& c : colours) {
    // Spans may leave gaps but not overlap: after one with start 2 and length 3, at is 5 and the
    // next must start there or later.
    NUV_FUZZ_CHECK(c.start >= at && c.length >= 0 && c.start + c.length <= chars);
    at = c.start + c.length;
  }

  std::vector<CElementCompile> tokens;
  SExpressionError error;
  bool compiles = CompileExpressionText(text, study, tokens, error);
  if (!compiles) {
    // The extra one lets an error sit just past the end: position 3, length 1 passes in a
    // 3-character text.
    NUV_FUZZ_CHECK(error.position >= 0 && error.position + error.length <= chars + 1);
  }
  if (colourOk && !text.empty()) NUV_FUZZ_CHECK(TokenizeExpression(text, study, tokens, error));

  std::vector<double> values;
  SExpressionError computeError;
  bool computed = ComputeExpressionValues(text, study, values, computeError);
  NUV_FUZZ_CHECK(computed == compiles);
  if (computed) {
    NUV_FUZZ_CHECK(values.size() == static_cast<std::size_t>(study.GetInterviewCount()));
    for (double v : values) NUV_FUZZ_CHECK(std::isfinite(v));
  } else {
    NUV_FUZZ_CHECK(values.empty());
  }
  return 0;
}
