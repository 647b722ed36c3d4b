// The stacked export: one record per iteration of a chosen loop (the
// level) into a new survey file or an SPSS file. Each record holds the
// iteration codes of the level and of the loops around it, the answers of
// that iteration, the interview's answers outside loops, and other loops'
// answers, expanded (one copy per item) or aligned onto a loop of the
// level's chain. And its XML definition file, which the dialog and the
// batch verb read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CQuestionnaire;

namespace nuvratools {

class CToolsData;
class IProgress;

struct SStackedDefinition {
  int level = -1;      // a loop's question index
  int alignment = 0;   // default: 0 entry codes, 1 captions, 2 links
  std::vector<int> selected;                     // question indexes, in the user's order
  std::map<std::int32_t, std::int16_t> stacking;  // question id -> stacking type
  std::map<std::int32_t, std::int16_t> aligning;  // question id -> alignment (3 add new, -1 none)
};

// Results of a run.
enum : int {
  kStackedOk = 0,
  kStackedSourceNotOpened = -1,
  kStackedInterviewNotRead = -2,
  kStackedRecordNotWritten = -3,
  kStackedTargetNotCreated = -7,
  kStackedIdsNotRead = -8,
};

// The level, then the loops around it, innermost first.
std::vector<int> StackedLevelChain(const CQuestionnaire& q, int level);
// 0 in the chain; else, s being 1 + the loops around the question and d the
// chain's length: 1 (expand) when d < s, else d - s + 2 (align with chain
// position type - 2).
std::int16_t ComputeStackingType(const CQuestionnaire& q, int question, const std::vector<int>& chain);
std::int16_t GetStackingType(const CQuestionnaire& q, int question, const std::vector<int>& chain,
                             const std::map<std::int32_t, std::int16_t>& overrides);
std::int16_t GetAlignmentType(const CQuestionnaire& q, int question, int defaultAlignment,
                              const std::map<std::int32_t, std::int16_t>& overrides);

// The export to `target` (an SPSS file when it ends in "sav", any case; else
// a survey file), built beside it and renamed over it once whole, so a
// failure or a kill leaves a previous file as it was. `error` gets the
// message of a failure, shown by the caller unless the run is silent.
int RunStackedExport(const CToolsData& source, const std::string& target, const SStackedDefinition& definition,
                     std::string& error, IProgress* progress = nullptr);

// The definition file: FF FE and UTF-16LE (8-bit text in Windows-1252
// without the signature). False with the message: no XML, no
// "StackedExport" or "Output", a level that is no loop. A Question whose
// shortcut names no question is left out and named in `unknown`.
bool LoadStackedExportDefinition(const std::string& path, const CQuestionnaire& q, SStackedDefinition& definition,
                                 std::string& error, std::vector<std::string>* unknown = nullptr);
bool ParseStackedExportDefinition(const std::string& bytes, const CQuestionnaire& q, SStackedDefinition& definition,
                                  std::string& error, std::vector<std::string>* unknown = nullptr);
// Written beside `path` and renamed once whole.
bool SaveStackedExportDefinition(const std::string& path, const CQuestionnaire& q,
                                 const SStackedDefinition& definition, std::string& error);
std::string StackedExportDefinitionBytes(const CQuestionnaire& q, const SStackedDefinition& definition);

}  // namespace nuvratools
