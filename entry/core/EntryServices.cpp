#include "entry/core/EntryServices.h"

#include <cstdio>

#include "entry/core/IniFile.h"
#include "entry/core/StdioFileEx.h"
#include "platform/files/Files.h"

namespace nuvraentry {

bool WriteParameterLines(const std::string& path, const std::vector<std::string>& lines) {
  const std::string temporary = path + ".part";
  CStdioFileEx file;
  if (!file.Open(temporary, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::typeBinary)) return false;
  file.m_writeBOM = false;
  bool ok = true;
  for (const std::string& line : lines) ok = ok && file.WriteString(line + "\r\n");
  file.Close();
  if (ok) ok = platform::files::ReplaceFile(temporary, path);
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

duvodi::CVorcallServices EntryVorcallServices(duvodi::CVorcallServices base) {
  base.vorcallDir = [] { return CIniFile().GetVorcallDir(); };
  base.vorcallExe = [] { return CIniFile().GetVorcallExe(); };
  base.writeLines = WriteParameterLines;
  return base;
}

}  // namespace nuvraentry
