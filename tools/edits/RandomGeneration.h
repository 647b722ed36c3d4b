// Random interviews through the engine: each slot the walk reaches gets an
// answer drawn by CRandomAnswers, checked as data entry checks it, with a
// number of attempts per question.
#pragma once

#include <functional>
#include <string>

#include "nuvcmn/interview/MasqueSaisie.h"
#include "tools/edits/RandomAnswers.h"

class CQuota;

namespace nuvratools {

class CToolsData;

struct SGenerationJob {
  int count = 0;              // interviews to attempt
  int tries = 10;             // attempts per question
  std::int32_t version = -1;  // questionnaire version of every interview; -1 the engine's own
  bool saveScreenOuts = false;
  bool saveAfterFailures = false;
  std::int32_t seed = 0;    // first seed of the run
  CQuota* quota = nullptr;  // attached to every interview, counts every written complete
};

struct SGenerationResult {
  int written = 0;
  bool cancelled = false;
  std::string error;  // the store's text when it could not be opened or written
};

class CRandomGeneration {
 public:
  // `now` gives the day number that dates without bounds count from.
  explicit CRandomGeneration(std::function<double()> now) : m_now(std::move(now)) {}

  // Seeds the draws of the next interview (seed, then three draws thrown away).
  void SeedInterview(std::uint32_t seed);
  // The seed of the 0-based `interview` of a run from `runSeed`: a strong
  // integer hash of both, so consecutive interviews are independent.
  static std::uint32_t InterviewSeed(std::int32_t runSeed, int interview);
  // Answers one created interview; false when a question failed all its
  // attempts and keepGoing is false.
  bool AnswerInterview(CMasqueSaisie& engine, int tries, bool keepGoing);
  // Gives the slot the answer its question or loop gets; true when the
  // store succeeded or there was nothing to store.
  bool AnswerSlot(CMasqueSaisie& engine, int position);

  // Generates and writes the job's interviews one by one into the source's
  // store. `progress` gets the written count after each interview that
  // reached the end and whether to let window messages through (every 20th);
  // it returns false to stop. Interviews already written stay.
  SGenerationResult GenerateInterviews(const CToolsData& source, const SGenerationJob& job,
                                       const std::function<bool(int written, bool pump)>& progress);

  CRandomSequence& Sequence() { return m_sequence; }

 private:
  std::function<double()> m_now;
  CRandomSequence m_sequence;
  CRandomAnswers m_draws{m_sequence};
};

// The clock of generations started from the window, as a day number in
// local time. A fixed clock (tests) makes a seed repeat byte for byte; an
// empty one is the wall clock again.
double GenerationNow();
void SetGenerationClock(std::function<double()> clock);

}  // namespace nuvratools
