// The rules of the new-volume wizard (campaign tree > wave > Add New Volume...):
// which pages it holds, when its source page may go on, the warnings it
// gives, how it rates an ancestor candidate, and its results turned into the
// new-volume command's values.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "campaign/reconcile/ReconcileCommands.h"

class CQuestionnaire;

namespace tide {

inline constexpr unsigned kNewVolumeSourcePage = 1;
inline constexpr unsigned kNewVolumeInheritancePage = 2;
inline constexpr unsigned kNewVolumeMatchingPage = 4;
inline constexpr unsigned kNewVolumeAlignmentPage = 8;

unsigned NewVolumePageMask(bool hasPrecedingWave, bool waveHoldsVolume);

// Interview sources of the source page.
enum class InterviewSource { SameFile = 0, OtherFile = 1, Database = 2, None = -1 };

struct SSourcePageState {
  std::string name, questionPath;
  InterviewSource interviews = InterviewSource::SameFile;
  std::string interviewPath, connection, surveyId;
};
// Next is offered when the name is given, the question file exists and the
// interview source is complete.
bool IsSourcePageValid(const SSourcePageState& state);

inline constexpr std::size_t kMinVolumeName = 1, kMaxVolumeName = 50;
// Empty when the name's length is allowed, else the warning.
std::string VolumeNameLengthError(const std::string& name);
// The name a chosen question file gives an unnamed volume.
std::string VolumeNameFromPath(const std::string& path);

// Each lower-cased shortcut held by more than one question, once, in order.
std::vector<std::string> DuplicatedShortcuts(const CQuestionnaire& source);
// The Yes/No question after a faulty read (`readFailed`) or duplicated
// shortcuts, listing at most the first ten.
std::string SourceWarningText(bool readFailed, const std::string& readError,
                              const std::vector<std::string>& duplicates);
// The message that refuses a source file that could not be read, naming it.
std::string SourceUnreadableText(const std::string& path, const std::string& readError);

// The word for a similarity in percent: above 90 "excellent", above 70
// "good", above 30 "fair", else "poor".
std::string SimilarityWord(double percent);
// The inheritance list's cells for a relative size and similarity (1 ideal).
std::string RelativeSizeText(float relativeSize);
std::string CompatibilityText(float similarity);

// Everything the pages collected.
struct SNewVolumeResults {
  // Source page.
  std::string name, questionPath;
  int sourceType = 0;
  int pathFormat = nuvra_wave::VolumeSourceInfo::kPathRelative;
  int questionSurveyId = 0;
  InterviewSource interviews = InterviewSource::SameFile;
  std::string interviewSource;
  int interviewSurveyId = 0;
  int legacySql = 1;
  // Inheritance page.
  std::int32_t ancestorId = -1;
  // Matching page.
  int matchingMode = 0;
  nuvra_wave::IdArray questionMethods, responseMethods;
  int caseSensitive = 0, parentValues = 0, noNewQuestions = 0, selective = 0;
  std::set<std::int32_t> selectedSourceIds;
  // Alignment page (read only when the wave held a volume).
  bool waveHeldVolume = false;
  int alignByQuestion = 0;
  std::int32_t mainLinkQuestion = 0;
  std::string thisLinkQuestion;
};

// Aligning by a common question is merge method 2 with the two link
// questions; otherwise method 1 (interview order) without them.
SNewVolumeValues MakeNewVolumeValues(const SNewVolumeResults& results);

}  // namespace tide
