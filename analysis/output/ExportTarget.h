// Whether an export may write to a chosen path: never onto the open survey
// database, however the two paths are spelled (links, "..", another case of
// the same name through a link), since the file system decides.
#pragma once

#include <string>

#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

// True when both paths name the same file; a path that does not exist yet is
// compared through its existing folder.
bool IsSameFile(const std::string& a, const std::string& b);
// False when `target` is the open database, with the message for the window
// (string 63305) in `refusal`.
bool CheckExportTarget(const std::string& target, const std::string& databasePath, SMessage* refusal = nullptr);

}  // namespace zizuzoz
