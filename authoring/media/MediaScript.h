// The extended-script resource's file: read in any of the forms it is met
// in, written as UTF-16 little-endian with its byte-order mark, beside the
// old file and renamed over it, so a failed or killed save leaves the old
// file whole. And the check a script passes before it is written.
#pragma once

#include <string>

class CQuestionnaire;

namespace duvodi::media {

// UTF-16 (either order, with its mark), UTF-8 with or without its mark, or
// Windows-1252 when the bytes are not UTF-8. False with the reason.
bool ReadScriptFile(const std::string& path, std::string& script, std::string& error);
// The script (UTF-8) as the file's bytes: 0xFF 0xFE, then UTF-16LE.
std::string ScriptFileBytes(const std::string& script);
// False with a message that names the file; the old file stays as it was.
bool WriteScriptFile(const std::string& path, const std::string& script, std::string& error);
// Equal once CR LF line ends are read as LF.
bool SameScript(const std::string& a, const std::string& b);
// Compiles with the read-write script language over the questionnaire; false
// with the message and the faulty part (start, length) of the script.
bool CheckResourceScript(const CQuestionnaire& questionnaire, const std::string& script,
                         std::string& error, int& start, int& length);

}  // namespace duvodi::media
