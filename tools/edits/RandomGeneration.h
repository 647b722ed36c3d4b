// Random interviews through the engine: each slot the walk reaches gets an
// answer drawn by CRandomAnswers, checked as data entry checks it, with a
// number of attempts per question.
#pragma once

#include <functional>

#include "nuvcmn/interview/MasqueSaisie.h"
#include "tools/edits/RandomAnswers.h"

namespace nuvratools {

class CRandomGeneration {
 public:
  // `now` gives the day number that dates without bounds count from.
  explicit CRandomGeneration(std::function<double()> now) : m_now(std::move(now)) {}

  // Seeds the draws of the next interview (seed, then three draws thrown away).
  void SeedInterview(std::uint32_t seed);
  // Answers one created interview; false when a question failed all its
  // attempts and keepGoing is false.
  bool AnswerInterview(CMasqueSaisie& engine, int tries, bool keepGoing);
  // Gives the slot the answer its question or loop gets; true when the
  // store succeeded or there was nothing to store.
  bool AnswerSlot(CMasqueSaisie& engine, int position);

  CRandomSequence& Sequence() { return m_sequence; }

 private:
  std::function<double()> m_now;
  CRandomSequence m_sequence;
  CRandomAnswers m_draws{m_sequence};
};

}  // namespace nuvratools
