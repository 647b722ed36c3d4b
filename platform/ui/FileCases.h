// What the programs tell the user of a file they could not open, read or
// write: one sentence for the case, in the program's language, from the
// shared string table (resources/files), naming the file and what to do;
// then the layer's own text, on one line after "Détail :" / "Detail:".
// Headless.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/value/Error.h"

namespace platform::ui {

using platform::jet::FailCase;

// String-table ids of the shared texts.
namespace filetexts {
inline constexpr unsigned kOther = 64800;
inline constexpr unsigned kHeld = 64801;
inline constexpr unsigned kReadOnly = 64802;
inline constexpr unsigned kDamaged = 64803;
inline constexpr unsigned kNotSurvey = 64804;
inline constexpr unsigned kNewer = 64805;
inline constexpr unsigned kDiskFull = 64806;
inline constexpr unsigned kMissing = 64807;
inline constexpr unsigned kCancelled = 64808;
inline constexpr unsigned kDetail = 64810;
inline constexpr unsigned kAnotherProgram = 64811;
inline constexpr unsigned kDuvodi = 64812;
inline constexpr unsigned kTide = 64813;
inline constexpr unsigned kWaitTitle = 64820;
inline constexpr unsigned kWaitHeld = 64821;
inline constexpr unsigned kWaitSeconds = 64822;
inline constexpr unsigned kWaitCancel = 64823;
inline constexpr unsigned kOpenedReadOnly = 64824;
}  // namespace filetexts

// The sentence of each case.
unsigned CaseTextId(FailCase c);
// A shared text with %1, %2 ... filled; empty when the table lacks it.
std::string FileText(bool french, unsigned id, std::initializer_list<std::string_view> args = {});
// Who holds a file, as users name it: the program the suite's lock file
// names, else "another program".
std::string HolderName(bool french, std::string_view holder);
// The case's sentence about `file`, then the detail on its own line (line
// breaks in it made spaces); no detail line when it is empty.
std::string FileFailureMessage(bool french, FailCase c, std::string_view file, std::string_view holder,
                               std::string_view detail);
// Whether the program's string tables speak French (platform/strings).
bool ProgramSpeaksFrench();
// The layer's failure on `file` in the program's language, by its case.
std::string FileFailureMessage(const platform::jet::JetError& e, std::string_view file);

}  // namespace platform::ui
