// The sample survey's fieldwork: seeded respondents walked through the
// questionnaire by the interview engine under the age and sex quota, and the
// interviews written into a survey file through the store. The build writes
// build/samples/cafe.qes so; tests replay the same respondents.
#pragma once

#include <cstdint>
#include <string>

#include "platform/random/RandomSequence.h"

class CMasqueSaisie;

namespace nuvsample {

// The interviews the build writes into the sample's .qes.
inline constexpr int kSampleInterviews = 500;
// The fieldwork's quota target per age band (AddAgeSexQuota).
inline constexpr int kSampleQuotaPerBand = 100;

// The respondent of a seed. The C run-time sequence's first draws follow the
// seed closely, so neighbouring seeds are spread apart first.
CRandomSequence Respondent(int seed);

// The answer the respondent gives at the slot the walk stands on, stored in
// the engine with its checks: codes among those the question offers there
// (a linked question's brought by its link), now and then "no answer" or an
// other-specify text the question knows (its semi-open answers), numbers
// within bounds and decimals, open texts, dates. False with the engine's
// reason when the answer is refused.
bool AnswerAtSlot(CMasqueSaisie& e, int slot, CRandomSequence& rng, std::string& why);

// The version and language of a seed's interview: odd seeds the full
// version, even the short one; one in eight in English.
std::int32_t VersionOfSeed(int seed);
std::uint32_t LanguageOfSeed(int seed);

struct SFieldwork {
  int interviews = 0;  // written
  int completes = 0;
  int incompletes = 0;  // ended by a go-to-incomplete routing (the under-18s)
  int screenedOut = 0;  // contacts a full quota cell sent away, not written
  int otherTexts = 0;   // other-specify answers given with a text
  std::string error;
};

// Writes `count` interviews into the survey file at `path` (a questionnaire
// file without interviews, as SaveToQesFormat writes it): the response
// structure is made first; the file gets three interviewers and, for each
// semi-open question, the other-specify texts respondents give. Seeds run
// from 1; a seed whose contact the quota screens out writes nothing.
// Completes are marked complete, the others incomplete. With `firstId`
// the interviews are numbered from it (as a survey long in the field
// has them), else the store numbers them. False with `result.error` set
// when the store or a walk fails.
bool RunFieldwork(const std::string& path, int count, SFieldwork& result, std::int32_t firstId = 0);

}  // namespace nuvsample
