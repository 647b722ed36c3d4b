// The draws of the random interview generator: which answer a question or a
// loop gets, and the answer itself, from one seeded sequence so that a seed
// gives the same interviews everywhere. No engine here; the generator stores
// what these return.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random/RandomSequence.h"

namespace nuvratools {

// The answer a slot gets, by element kind and type.
enum class EAnswerKind { None, Closed, Date, Open, Numeric, LoopOne, LoopSeveral, LoopNumeric };

// Element kind 0 chapter, 1 question, 2 loop; question types 1, 6, 7 closed,
// 3 date, 4 open, 5 numeric; loop types 2 one response, 3 several, 4 numeric.
EAnswerKind AnswerKindOf(int elementKind, int type);

// A response a closed answer may take once the links have spoken.
struct SCandidate {
  std::int32_t code = 0;
  bool exclusive = false;
};

// Date kinds of a date question.
enum EDateKind { kDateAndTime = 0, kDateOnly = 1, kTimeOnly = 2 };

class CRandomAnswers {
 public:
  // A don't-know draw below this (about one in ten) gives the empty answer.
  static constexpr int kDontKnowBelow = 3276;

  explicit CRandomAnswers(CRandomSequence& sequence) : m_sequence(sequence) {}

  // 0 .. n-1 from one draw; 0 when n <= 0.
  int RandomBelow(int n) { return m_sequence.NextBelow(n); }
  // Every integer of lo..hi equally likely, over ranges wider than one draw
  // too (several draws, the uneven top rejected).
  std::int64_t UniformInteger(std::int64_t lo, std::int64_t hi);

  // How many responses a multiple closed question draws: 1..maximum, raised
  // to the minimum.
  int MultipleCount(int minimum, int maximum);
  // How many iterations a several-response loop draws (a first draw is
  // thrown away before the one used).
  int LoopSeveralCount(int maximum);

  // Each operation makes its don't-know draw first, when allowed.
  // The codes of a closed answer of up to n picks among the candidates: the
  // last exclusive pick alone, or the non-exclusive picks after it.
  std::vector<std::int32_t> Closed(const std::vector<SCandidate>& candidates, int n,
                                   bool dontKnowAllowed);
  // A numeric text: 0..9 without both bounds, else within them; integers are
  // written whole, reals rounded to `decimals` places when that is above 0
  // (the engine refuses more decimals than the question has).
  std::string Numeric(bool dontKnowAllowed, double minimum, double maximum, bool integer,
                      int decimals = -1);
  // A date text "yyyy-mm-dd[ hh:mm:ss]": within 10 days after `now` without
  // both bounds (day numbers), else within them.
  std::string Date(bool dontKnowAllowed, int dateKind, double minimum, double maximum, double now);
  // The first 1..L-1 characters (not bytes) of `text`, L its length lowered
  // to maxLength when that is not 0.
  std::string Open(bool dontKnowAllowed, std::string_view text, int maxLength);

 private:
  bool DrawDontKnow(bool allowed) { return allowed && m_sequence.Next() < kDontKnowBelow; }

  CRandomSequence& m_sequence;
};

}  // namespace nuvratools
