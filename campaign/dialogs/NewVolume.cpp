/*
 * Turns plain page state into verdicts, message texts and command values, and keeps nothing
 * between calls. The sheet asks for the page mask before it is built, checks the source page while
 * the user types, and fetches the warning texts once the source has been read. Texts are returned
 * and not shown, so the caller picks the message box. MakeNewVolumeValues comes last, after the
 * wizard has finished.
 */
#include "campaign/dialogs/NewVolume.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace tide {

namespace fs = std::filesystem;

namespace {

// The error_code overload reports a path that cannot be queried as false instead of throwing. A
// folder is not a regular file and also gives false.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// Folds A to Z only, so the locale plays no part and the bytes of multi-byte characters pass
// unchanged.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// The first two bits are unconditional: 5 with neither condition, 7 with a preceding wave, 15 with
// both.
unsigned NewVolumePageMask(bool hasPrecedingWave, bool waveHoldsVolume) {
  return kNewVolumeSourcePage | kNewVolumeMatchingPage |
         (hasPrecedingWave ? kNewVolumeInheritancePage : 0u) |
         (waveHoldsVolume ? kNewVolumeAlignmentPage : 0u);
}

// The connection and survey ID are tested for being filled in, not tried against a server.
bool IsSourcePageValid(const SSourcePageState& state) {
  if (state.name.empty() || !FileExists(state.questionPath)) return false;
  switch (state.interviews) {
    case InterviewSource::SameFile:
      return true;
    case InterviewSource::OtherFile:
      return FileExists(state.interviewPath);
    case InterviewSource::Database:
      return !state.connection.empty() && !state.surveyId.empty();
    case InterviewSource::None:
      break;
  }
  return false;
}

// Both bounds are inclusive: 1 and 50 pass, 0 and 51 give the message.
std::string VolumeNameLengthError(const std::string& name) {
  const std::size_t length = name.size();
  if (length >= kMinVolumeName && length <= kMaxVolumeName) return {};
  char text[200];
  std::snprintf(text, sizeof text,
                "The length of the volume name must be between %d and %d characters.\n\nThe "
                "current length is %d characters.",
                int(kMinVolumeName), int(kMaxVolumeName), int(length));
  return text;
}

// Only the last extension goes: "data/wave.2.qes" gives "wave.2".
std::string VolumeNameFromPath(const std::string& path) {
  std::string name = fs::path(path).stem().string();
  if (name.size() > 260) name.resize(260);
  return name;
}

// "Q1" and "q1" count as one shortcut. The map sorts its keys, so the result is in key order, not
// questionnaire order.
std::vector<std::string> DuplicatedShortcuts(const CQuestionnaire& source) {
  std::map<std::string, int> counts;
  for (int i = 0; i < source.GetNbreQuestion(); ++i)
    ++counts[Lower(source.GetQuestion(i).GetShortcut())];
  std::vector<std::string> duplicates;
  for (const auto& [key, count] : counts)
    if (count > 1) duplicates.push_back(key);
  return duplicates;
}

std::string SourceWarningText(bool readFailed, const std::string& readError,
                              const std::vector<std::string>& duplicates) {
  std::string text;
  if (readFailed) {
    text = "Unable to open the source file.\n\nError:\n" + readError;
  } else {
    text = "There are questions with duplicate shortcuts.\n\nThese duplicate shortcuts include:";
    for (std::size_t i = 0; i < duplicates.size() && i < 10; ++i)
      text += "\n\u2022 '" + duplicates[i] + "'";
  }
  return text +
         "\n\nThis source file should not be used unless the problems are fixed. Do you want to "
         "ignore this warning and use this file anyway?";
}

std::string SourceUnreadableText(const std::string& path, const std::string& readError) {
  return "Unable to open the source file '" + path + "'.\n\nError:\n" + readError +
         "\n\nChoose a questionnaire that can be read.";
}

// The bounds are strict: exactly 90 is "good", 70 is "fair" and 30 is "poor".
std::string SimilarityWord(double percent) {
  if (percent > 90) return "excellent";
  if (percent > 70) return "good";
  if (percent > 30) return "fair";
  return "poor";
}

std::string RelativeSizeText(float relativeSize) {
  char text[64];
  std::snprintf(text, sizeof text, "%#02.2f%%", relativeSize * 100.0);
  return text;
}

std::string CompatibilityText(float similarity) {
  // The word follows the unrounded value, so 90.004 reads "90.00% (excellent)".
  const double percent = similarity * 100.0;
  char text[96];
  std::snprintf(text, sizeof text, "%#02.2f%% (%s)", percent, SimilarityWord(percent).c_str());
  return text;
}

SNewVolumeValues MakeNewVolumeValues(const SNewVolumeResults& r) {
  SNewVolumeValues v;
  v.name = r.name;
  v.ancestorId = r.ancestorId;
  v.sourceType = r.sourceType;
  v.strict = r.matchingMode != 0 ? 1 : 0;
  v.questionMethods = r.questionMethods;
  v.responseMethods = r.responseMethods;
  v.questionSource.SourceStorageType = 0;  // questions always come from a file
  v.questionSource.SourceFilePathFormat = r.pathFormat;
  v.questionSource.SurveyID = r.questionSurveyId;
  v.questionSource.SourceString = r.questionPath;
  v.interviewSource.SourceStorageType = r.interviews == InterviewSource::Database ? 1 : 0;
  v.interviewSource.SourceFilePathFormat = r.pathFormat;
  v.interviewSource.SurveyID = r.interviewSurveyId;
  v.interviewSource.IsUseLegacySQLFormat = r.legacySql;
  v.interviewSource.SourceString = r.interviewSource;
  // The link questions are passed on only when both conditions hold; otherwise they keep their
  // defaults, whatever the page collected.
  if (r.waveHeldVolume && r.alignByQuestion) {
    v.interviewMergeMethod = 2;
    v.mainVolumeLinkQuestionId = r.mainLinkQuestion;
    v.thisVolumeLinkQuestionId = r.thisLinkQuestion;
  } else {
    v.interviewMergeMethod = 1;
  }
  v.caseSensitive = r.caseSensitive;
  v.ancestorValues = r.parentValues;
  v.noNewQuestions = r.noNewQuestions;
  v.selective = r.selective != 0;
  v.selectedSourceIds = r.selectedSourceIds;
  return v;
}

}  // namespace tide
