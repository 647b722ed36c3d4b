/*
 * Chooses the kind of answer for an element and draws the answer itself, as response codes or as
 * text. The drawing operations share one sequence, so the order and number of draws are part of
 * the result: adding, dropping or moving one changes what later calls get from the same seed.
 * Where a don't-know is allowed its draw comes first, even if there turns out to be nothing to
 * answer with, and it can end the operation with an empty answer.
 */
#include "tools/edits/RandomAnswers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Types.h"

namespace nuvratools {

// The type is read by element kind: 3 is a date for a question but several responses for a loop.
// Anything unlisted, chapters included, gets None.
EAnswerKind AnswerKindOf(int elementKind, int type) {
  if (elementKind == 1) {
    switch (type) {
      case 1:
      case 6:
      case 7:
        return EAnswerKind::Closed;
      case 3:
        return EAnswerKind::Date;
      case 4:
        return EAnswerKind::Open;
      case 5:
        return EAnswerKind::Numeric;
      default:
        return EAnswerKind::None;
    }
  }
  if (elementKind == 2) {
    switch (type) {
      case 2:
        return EAnswerKind::LoopOne;
      case 3:
        return EAnswerKind::LoopSeveral;
      case 4:
        return EAnswerKind::LoopNumeric;
      default:
        return EAnswerKind::None;
    }
  }
  return EAnswerKind::None;
}

std::int64_t CRandomAnswers::UniformInteger(std::int64_t lo, std::int64_t hi) {
  // Bounds come from doubles: beyond 2^53 they are not whole numbers anyway.
  constexpr std::int64_t kLimit = std::int64_t{1} << 53;
  // Clamping first keeps the range within 2^54 + 1, so the subtraction below cannot overflow and
  // four draws of 15 bits (2^60) cover it.
  lo = std::clamp(lo, -kLimit, kLimit);
  hi = std::clamp(hi, -kLimit, kLimit);
  if (hi <= lo) return lo;
  const std::uint64_t range = static_cast<std::uint64_t>(hi - lo) + 1;
  int draws = 1;
  while (draws < 4 && (std::uint64_t{1} << (15 * draws)) < range) ++draws;
  // For 100000 values two draws give 2^30 = 1073741824 combinations; the top 41824 are rejected,
  // leaving 1073700000, a multiple of 100000, so the modulo below favours no value.
  const std::uint64_t total = std::uint64_t{1} << (15 * draws);
  const std::uint64_t accepted = total - total % range;
  std::uint64_t value = 0;
  // A rejection is rarer than one in two; the cap only bounds the loop.
  for (int attempt = 0; attempt < 64; ++attempt) {
    value = 0;
    for (int d = 0; d < draws; ++d)
      value = (value << 15) | static_cast<std::uint64_t>(m_sequence.Next());
    if (value < accepted) break;
  }
  return lo + static_cast<std::int64_t>(value % range);
}

// The minimum is applied last and so wins over the maximum. With 3 and 5, the draws 0, 1 and 2 all
// give 3.
int CRandomAnswers::MultipleCount(int minimum, int maximum) {
  int n = RandomBelow(maximum) + 1;
  if (n > maximum) n = maximum;
  if (n < minimum) n = minimum;
  return n;
}

int CRandomAnswers::LoopSeveralCount(int maximum) {
  RandomBelow(maximum);
  return RandomBelow(maximum) + 1;
}

std::vector<std::int32_t> CRandomAnswers::Closed(const std::vector<SCandidate>& candidates, int n,
                                                 bool dontKnowAllowed) {
  std::vector<std::int32_t> answer;
  if (DrawDontKnow(dontKnowAllowed) || candidates.empty() || n <= 0) return answer;
  std::vector<SCandidate> left = candidates;
  bool lastExclusive = false;
  for (int i = 0; i < n && !left.empty(); ++i) {
    // An exclusive pick stands only if no pick follows it. With codes 1, 2 and an exclusive 9 and
    // n = 3, the picks 9, 1, 2 give {9}, then {1} from the restored full list, then {1, 2}.
    if (lastExclusive) {
      left = candidates;
      answer.clear();
    }
    const auto pick = static_cast<std::size_t>(RandomBelow(static_cast<int>(left.size())));
    lastExclusive = left[pick].exclusive;
    if (lastExclusive) answer.clear();
    answer.push_back(left[pick].code);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return answer;
}

namespace {

std::string IntegerText(std::int64_t value) {
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// "%g" as the C locale writes it, whatever the process's locale.
std::string RealText(double value, double minimum, double maximum) {
  char buffer[64];
  auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr;
  std::string text(buffer, end);
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  // Six digits may round past a bound; then the exact shortest text.
  if (back < minimum || back > maximum) {
    // With 1234567.5 as both value and maximum, six digits give 1.23457e+06, which is above it, so
    // the text becomes 1234567.5.
    end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text.assign(buffer, end);
  }
  return text;
}

bool IsSet(double bound) { return bound != nuv::kNotSet; }

}  // namespace

std::string CRandomAnswers::Numeric(bool dontKnowAllowed, double minimum, double maximum,
                                    bool integer, int decimals) {
  if (DrawDontKnow(dontKnowAllowed)) return {};
  // One missing bound is enough to ignore the other. A draw of 20000 gives 200000 / 32768, cut to
  // 6.
  if (!IsSet(minimum) || !IsSet(maximum)) return IntegerText(m_sequence.Next() * 10 / 32768);
  if (integer) {
    // Bounds are rounded inwards, so 1.2 to 4.8 draws from 2 to 4; the clamp keeps the conversion
    // to an integer in range.
    auto lo = static_cast<std::int64_t>(std::ceil(std::clamp(minimum, -9.0e15, 9.0e15)));
    auto hi = static_cast<std::int64_t>(std::floor(std::clamp(maximum, -9.0e15, 9.0e15)));
    if (hi < lo) hi = lo;
    return IntegerText(UniformInteger(lo, hi));
  }
  double value = m_sequence.Next() * (maximum - minimum) / 32768.0 + minimum;
  // With two decimals 2.347 becomes 2.35; the clamp is needed because rounding can carry a value
  // past a bound.
  if (decimals > 0 && decimals <= 15) {
    const double scale = std::pow(10.0, decimals);
    value = std::clamp(std::round(value * scale) / scale, std::min(minimum, maximum),
                       std::max(minimum, maximum));
  }
  return RealText(value, std::min(minimum, maximum), std::max(minimum, maximum));
}

std::string CRandomAnswers::Date(bool dontKnowAllowed, int dateKind, double minimum, double maximum,
                                 double now) {
  if (DrawDontKnow(dontKnowAllowed)) return {};
  // The divisor is a double, so the draw becomes a fraction of the span: 16384 without bounds
  // gives `now` plus 5 days.
  const double value = (!IsSet(minimum) || !IsSet(maximum))
                           ? now + m_sequence.Next() / 32768.0 * 10.0
                           : m_sequence.Next() * (maximum - minimum) / 32768.0 + minimum;
  switch (dateKind) {
    case kDateOnly:
      return nuvdate::FormatIso(std::floor(value)).substr(0, 10);
    // The engine reads no time without a date: a time keeps its day.
    case kDateAndTime:
    case kTimeOnly:
      return nuvdate::FormatIso(value);
    default:
      return {};
  }
}

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// The byte length of the first `count` characters.
std::size_t PrefixBytes(std::string_view text, std::size_t count) {
  // For a, é, b (4 bytes) a count of 2 returns 3, where b starts; a count past the end returns the
  // whole length.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsContinuation(text[i])) {
      if (seen == count) return i;
      ++seen;
    }
  }
  return text.size();
}

}  // namespace

std::string CRandomAnswers::Open(bool dontKnowAllowed, std::string_view text, int maxLength) {
  if (DrawDontKnow(dontKnowAllowed)) return {};
  std::size_t length = CharacterCount(text);
  if (maxLength > 0) length = std::min(length, static_cast<std::size_t>(maxLength));
  if (length == 0) return {};
  // Length 10 gives 1 to 9 characters, as the largest draw comes to just under 10 and is cut;
  // length 1 gives 1, so the text kept is never empty.
  const auto keep =
      static_cast<std::size_t>(m_sequence.Next() * static_cast<double>(length - 1) / 32768.0 + 1.0);
  return std::string(text.substr(0, PrefixBytes(text, keep)));
}

}  // namespace nuvratools
