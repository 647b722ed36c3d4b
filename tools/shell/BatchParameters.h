// The verb and switches of a NuvraTools batch command line, read into one
// parameter set. A value that does not read as its type refuses the whole
// line: an ignored date would widen a deletion to every interview.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace nuvratools {

enum EBatchVerb : int {
  kVerbNone = 0,
  kVerbImportXmlInterviews = 1,
  kVerbImportDat = 2,
  kVerbImportPkd = 3,
  kVerbDeleteVariable = 4,
  kVerbMergeInterviews = 5,
  kVerbImportDimensions = 6,
  kVerbDeleteInterviews = 7,
  kVerbExportFixedLength = 8,
  kVerbExportTiming = 9,
  kVerbRunEdits = 10,
  kVerbOverwrite = 11,
  kVerbCompact = 12,
  kVerbImportTriples = 13,
  kVerbCreateLoop = 14,
  kVerbCreateMultiple = 15,
  kVerbExportDataMap = 16,
  kVerbImportSav = 17,
  kVerbImportFixedLength = 18,
  kVerbExportDelimited = 19,
  kVerbCreateClosed = 20,
  kVerbExportSav = 21,
  kVerbExportTriples = 22,
  kVerbGenerateDataMap = 23,
  kVerbAnalyseIncompletes = 24,
  kVerbDeleteDuplicates = 25,
  kVerbImportDataDelimited = 26,
  kVerbMarkAsIncomplete = 27,
  kVerbExportMultimedia = 28,
  kVerbMarkAsComplete = 29,
  kVerbRunMacro = 30,
  kVerbImportInNewLevel = 31,
  kVerbMergeQuestionnaire = 32,
  kVerbMergeQuestionnaireUsingId = 33,
  kVerbFixInverted = 34,
  kVerbImportAdo = 35,
  kVerbOverwriteWithTable = 36,
  kVerbOverwriteWithSql = 37,
  kVerbExecuteQuery = 38,
  kVerbStackedExport = 39,
  kVerbRunVerification = 41,
};

// The verb word of a code ("" for none or an unknown code).
const char* BatchVerbWord(int verb);
// The verbs that build or rewrite the survey file themselves and run before
// the questionnaire is read.
bool IsFileVerb(int verb);

// A date switch: the moment as an OLE date (days since 30 Dec 1899) and
// whether it was given.
struct SBatchDate {
  double value = 0;
  bool given = false;
};

struct CBatchParameters {
  int verb = kVerbNone;

  // Flags.
  bool singletable = false, sourcesingletable = false, deleteFlag = false, preserveid = false;
  bool completesonly = false, completes = false, incompletes = false, inverted = false;
  bool detailed = false, generate = false, groupdk = false, noscaled = false, nohide = false;
  bool unicode = false, alwayspoint = false, loopPrefix = false, keepunderscores = false;
  bool exportdkasnormal = false, forceonerror = false, exitonerror = false;
  bool multipleasbinary = false, semiopen = false, repeatmultipleseparator = false;
  bool prefixsubquestions = false, reducedsurvey = false;
  bool yes = true;  // `noyes` clears it

  // Text switches, stored as written.
  std::string surveyconnection, webtable, sourcewebtable, sourcesurveyconnection, sourcepath;
  std::string datafile, additionalfilter, pid, logfile, idquestion;
  std::string sepquestion = "\t", sepresponse = ",";
  std::string systemdk, numericdk, questions, respondentid, questioncaption, shortcut, modalities;
  std::string directory, setquestion, setvalue, query, sourcequestion, targetquestion;
  std::string definitionfile, marker, regex, excludequestions, excluderegex;
  std::string questionCaptionSeparator = "_";

  // Converted switches.
  std::int16_t type = -1, sourcetype = -1;
  std::int32_t surveyid = 0, sourcesurveyid = 0;
  std::int16_t mergetype = 0;
  std::int32_t closedtype = 3;
  std::int16_t opensize = 1024;
  bool opensizeGiven = false;  // the switch was given: its size binds
  int maxresponse = 20, maxdiscrete = 10;
  std::int16_t questionCaption = 1, questionCaptionLoop = 1, questionCaptionResponse = 1;
  SBatchDate after, before;
};

// Reads the arguments after the survey path into `params`. Unknown words are
// reported on `messages` ("\nUnkwnown parameter:" and the word) and skipped.
// False, with `error` naming the switch, when a value does not read as its
// type or a regular expression does not compile.
bool ParseBatchArguments(const std::vector<std::string>& args, CBatchParameters& params,
                         std::ostream& messages, std::string& error);

// Reads a date and time: ISO (2026-03-01, 2026-03-01 14:30[:00], 'T' allowed)
// or the day-first form 01/03/2026 [14:30[:00]]. False on anything else.
bool ParseBatchDate(const std::string& text, double& oleDate);

// The status a process can carry: Linux keeps the low 8 bits, so a failure
// whose low byte is 0 would read as success; it becomes 255.
int ProcessExitStatus(std::int32_t code);

}  // namespace nuvratools
