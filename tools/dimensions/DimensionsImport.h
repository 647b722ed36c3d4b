// The Dimensions import interview by interview: the questionnaire from the
// metadata document, sizes measured in the source, then one interview per
// case written into a new survey file, built beside the target and moved
// over it only when complete.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/dimensions/DimensionsNames.h"

class CQuestionnaire;
class CMasqueSaisie;

namespace nuvratools {
class IProgress;
}

namespace nuvratools::dimensions {

class CDimensionsProvider;

struct SDimensionsImportArgs {
  std::string connection;
  std::string target;         // the .qes to make
  std::string systemDkNames;  // ";"-separated no-answer captions
  bool groupDk = false;
  std::string idVariable;
  int expandLevel = 0;
  bool prefixSubQuestions = false;
  std::string numericDk;          // ";"-separated values read as don't know (column-wise import)
  IProgress* progress = nullptr;  // the bar; its Cancel stops the import with the target as it was
};

struct SDimensionsImportResult {
  int imported = 0;
  int writeErrors = 0;
  std::int32_t code = 0;              // the log code of the failure (-2 a component, -5 a save)
  std::vector<std::string> messages;  // every report, in order (a batch caller logs them)
  std::vector<std::int32_t> codes;    // the log code of each report
  std::vector<std::string> queries;   // every statement sent to the provider, in order
  bool rowReader = false;  // the interview import read a row per case (else column slices)
  bool cancelled = false;  // stopped by the user or the program's end
  void Report(std::string text, std::int32_t logCode) {
    messages.push_back(std::move(text));
    codes.push_back(logCode);
  }
};

// True when every case was written and the survey is in place. Only the
// questions read from the flat case view are imported (loops whose answers
// live only in level tables are left empty).
bool ImportDimensionsInterviews(const SDimensionsImportArgs& args, SDimensionsImportResult& result);

// 460 bytes, 52 per slot and two per character of every answer (and four more per slot).
std::uint32_t EstimateInterviewMemory(const CMasqueSaisie& interview);

// Shared by both imports. Opens the provider and builds the questionnaire
// from the metadata, with the sizes measured in the source; false with the
// report in `result` (no report when the connection names no catalog).
bool BuildImportQuestionnaire(const SDimensionsImportArgs& args, CDimensionsProvider& provider,
                              CQuestionnaire& q, CDimensionsCategoryTable& categories,
                              SDimensionsImportResult& result);
// The vdata column name of an interview slot.
std::string SlotName(const CQuestionnaire& q, const CMasqueSaisie& run, int slot,
                     const CDimensionsCategoryTable& categories);
// A name in the target's folder that no other run uses.
std::string TemporaryBeside(const std::string& target);

// The bar of an import or export between its steps: moved at each, the
// window served a few times a second (more would slow the work).
class CProgressSteps {
 public:
  CProgressSteps(IProgress* progress, int count,
                 const std::string& text = "Importation des données");
  // False once the user cancelled or the program is quitting.
  bool At(int step);

 private:
  IProgress* m_progress;
  std::chrono::steady_clock::time_point m_pumpedAt{};
};

}  // namespace nuvratools::dimensions
