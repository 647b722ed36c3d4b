// Duvodi's writer of the parameter file, kept headless so tests check its bytes.
#include "authoring/screens/run/VorcallDuvodi.h"
#include "authoring/settings/StdioFileEx.h"

namespace duvodi {

bool WriteVorcallLines(const std::string& path, const std::vector<std::string>& lines) {
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::typeBinary)) return false;
  for (const std::string& line : lines)
    if (!file.WriteString(line + "\r\n")) return false;
  file.Close();
  return true;
}

}  // namespace duvodi
