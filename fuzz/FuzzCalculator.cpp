// Stx32's calculator on hostile bytes: the first bytes make the question
// list and its answers, the rest is the expression. Lexing, the check and
// the evaluation end, agree with each other and leak no block.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/memory/GlobalMemory.h"
#include "stats/Calculator.h"

namespace {

using namespace platform::memory;
using namespace stx;

// An answer byte picks one of these by remainder, so 13 gives 2.5. The extremes matter: 1e300
// squared overflows to infinity and 1e-300 squared underflows to zero.
const double kValues[] = {0, 1, -1, 2.5, 10, -999999.99, -888888.88, 1e300, -0.0, 1e-300};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Taken before the first allocation, because the closing check compares against it; each block
  // made in between must be freed by then.
  std::size_t live = LiveBlocks();
  // At most five questions and seven persons, and either may be zero: bytes 7 and 8 give one
  // question and no persons.
  std::size_t nq = data[0] % 6, persons = data[1] % 8;
  std::size_t at = 2;
  std::vector<QuestionCalcul> questions;
  std::vector<HGLOBAL> answers;
  for (std::size_t k = 0; k < nq && at < size; ++k) {
    // One byte describes a question: bit 0 sets estQuestion, bits 1 to 3 the type, bit 4 multiple,
    // bit 5 the full row count. 0x32 gives type 1, multiple, all persons.
    std::uint8_t b = data[at++];
    QuestionCalcul q;
    q.estQuestion = b & 1;
    q.type = static_cast<std::int16_t>((b >> 1) % 8);
    q.multiple = (b >> 4) & 1;
    q.nom = std::u16string(1, static_cast<char16_t>('A' + k));
    questions.push_back(q);
    // A block that may hold fewer persons than asked for.
    std::size_t rows = (b >> 5) % 2 ? persons : persons / 2;
    std::size_t width = q.type == 1 ? 2 : 8;
    HGLOBAL h = GlobalAlloc(GHND, rows * width);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    for (std::size_t i = 0; i < rows && p != nullptr; ++i) {
      // Once the input runs out, the remaining answers are built from zero bytes, so short inputs
      // still fill the block.
      std::uint8_t v = at < size ? data[at++] : 0;
      if (width == 8) {
        double d = kValues[v % std::size(kValues)];
        std::memcpy(p + i * 8, &d, 8);
      } else {
        // Codes run from -1 to 4: byte 0 gives -1, byte 11 gives 4.
        std::int16_t s = static_cast<std::int16_t>(static_cast<int>(v % 6) - 1);
        std::memcpy(p + i * 2, &s, 2);
      }
    }
    GlobalUnlock(h);
    answers.push_back(h);
  }
  std::string expression(reinterpret_cast<const char*>(data) + std::min(at, size),
                         size - std::min(at, size));

  std::string message;
  std::int16_t position = 0, length = 0, count = 0, type = 0;
  std::vector<std::int16_t> types, positions, lengths;
  std::vector<std::string> texts;
  std::int16_t lexed =
      CALEstVocabulaireExpression(&expression, message, position, length, count, types, texts,
                                  positions, lengths, static_cast<std::int16_t>(nq), questions);
  // Here -1 is acceptance and 0 refusal, so a message is demanded only on 0.
  NUV_FUZZ_CHECK(lexed == -1 || lexed == 0);
  NUV_FUZZ_CHECK(count >= 0 && static_cast<std::size_t>(count) <= types.size());
  if (lexed == 0) NUV_FUZZ_CHECK(!message.empty());
  std::int16_t checked = CALEstGrammaireExpression(0, count, message, position, length, types,
                                                   texts, positions, lengths, type, 0, 0);
  NUV_FUZZ_CHECK(checked == -1 || checked == 0);
  if (checked == -1) NUV_FUZZ_CHECK(type == 6);
  // The evaluation runs on what the lexer stored, checked or not.
  HGLOBAL result =
      CALCalculerExpression(count, types, texts, answers, static_cast<std::int32_t>(persons));
  NUV_FUZZ_CHECK(result != 0);
  NUV_FUZZ_CHECK(GlobalSize(result) == persons * sizeof(double));
  if (checked == 0) {
    auto* v = static_cast<const double*>(GlobalLock(result));
    // A refused expression must yield kNonRepondu for each person, never a partly computed value.
    for (std::size_t i = 0; i < persons; ++i) NUV_FUZZ_CHECK(v[i] == kNonRepondu);
    GlobalUnlock(result);
  }
  GlobalFree(result);
  for (HGLOBAL h : answers) GlobalFree(h);
  NUV_FUZZ_CHECK(LiveBlocks() == live);
  return 0;
}
