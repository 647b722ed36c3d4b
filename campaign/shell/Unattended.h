// Tide's unattended run: the command-line switches, the list files of
// sources, and the job that adds the sources as a new wave, reconciles it,
// writes the report and saves the campaign, answering one result line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "campaign/model/CampaignTypes.h"

namespace tide {

class CWaveCmdLineInfo {
 public:
  // Every argument in order; a switch is one IsCommandLineSwitch accepts.
  void Parse(const std::vector<std::string>& arguments);
  void ParseParam(const std::string& parameter, bool flag, bool last);
  bool IsUnattended() const { return !sources.empty() || help; }
  bool Validate(std::string& message) const {
    message.clear();
    return true;
  }
  // List files ("...txt") among the sources become their lines, read as
  // UTF-8 (else Windows-1252) without a trailing carriage return; a list
  // that cannot be read gives nothing; lines are not expanded again.
  void ExpandSourceLists();
  // The defaults are filled in the first time an empty list is read.
  const nuvra_wave::IdArray& GetQuestionMatchingMethods();
  const nuvra_wave::IdArray& GetResponseMatchingMethods();

  std::string fileToOpen;
  std::string linkQuestion;
  std::vector<std::string> sources;
  std::string target, output;
  bool allowNewQuestions = false, allowNewResponses = false;
  bool ignoreUnmatchedQuestions = false, ignoreUnmatchedResponses = false;
  bool breakQuestionMatchings = false, breakResponseMatchings = false;
  bool help = false, cFlag = false, reportOnly = false;
  nuvra_wave::IdArray questionMethods, responseMethods;
};

std::string UnattendedUsageText();

// The whole run; the result line and any message go to `out`. Answers 0
// only when the result line reports success (the report-only line
// included), 1 after any failure.
int RunUnattendedJob(const std::vector<std::string>& arguments, std::FILE* out);

}  // namespace tide
