// The main window's own commands that need no window: the recent-file list
// kept in the profile, and the clean-up of old preview files.
#pragma once

#include <string>
#include <vector>

namespace postrel {

// Entries 0 to 3 ("File1" to "File4" of "Recent File List"), "" where empty.
std::vector<std::string> RecentMailFiles();
// `path` at the head unless it is already there; the others move down one
// and the fourth goes. A path further down stays, so it can appear twice.
void AddRecentMailFile(const std::string& path);

// Deletes the files of `folder` whose names start with "temp~" and whose
// characters 6 to 9 are not `monthDay` ("MMdd"), read-only ones too, so the
// previews of the mails opened today stay; failures are ignored.
void DeleteOldTempFiles(const std::string& folder, const std::string& monthDay);

// A notice turned off for good: "0" in the Settings value `registryKey`, and
// its flag cleared for this run (1 isMsgForFormat, 0 isMsgForPic, else none).
void TurnNoticeOff(const std::string& registryKey, int variableBoolean);

}  // namespace postrel
