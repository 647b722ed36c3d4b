// A failure of the survey database worded in the user's terms: what happened
// to the file (not a database, damaged, locked, disk full, no access), told
// by the layer's error number, with the layer's own text kept as a detail
// line after the program's sentence.
#pragma once

#include <exception>
#include <string>

#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

inline constexpr unsigned kStrFailureWithDetail = 64494;  // "%2.\nDétail : %1"
inline constexpr unsigned kStrCannotOpenSurvey = 64495;   // "Impossible d'ouvrir l'enquête %1 : %2"
// "L'enquête %1 a été écrite par une version plus récente du programme..."
inline constexpr unsigned kStrNewerSurvey = 64498;
inline constexpr unsigned kStrExportProgress = 64499;  // "Export des interviews vers %1..."
inline constexpr unsigned kStrStepFailed = 64500;         // "Impossible %3 dans %2.\nDétail : %1"

// What happened, with the detail line.
SMessage LayerFailure(const std::exception& e);
// "The survey `path` cannot be opened: what happened", with the detail.
SMessage OpenFailure(const std::string& path, const std::exception& e);
// A step on the survey file `file` that failed (`what`: the phrase naming
// the step): a failure of the file itself (held, read-only, damaged ...) in
// the words every program uses, else the step named; the layer's text as
// the detail either way.
SMessage StepFailure(const std::exception& e, const std::string& file, unsigned what);

}  // namespace zizuzoz
