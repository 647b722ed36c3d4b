// The Python that tests run as a server or an oracle, found as a full
// path. Header-only: the test programs of several subsystems use it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace nuvtest {

// The first python3 on PATH as a full path, or "" when there is none.
inline std::string Python3OnPath() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/python3";
    if (::access(candidate.c_str(), X_OK) == 0) return std::filesystem::absolute(candidate).string();
  }
  return "";
}

// The first Python that imports `module`, as a full path: PATH's, then the
// system one, where Debian's packages land. "" when neither does.
inline std::string PythonWith(const std::string& module) {
  for (const std::string& p : {Python3OnPath(), std::string("/usr/bin/python3")})
    if (!p.empty() &&
        std::system(("'" + p + "' -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0)
      return p;
  return "";
}

}  // namespace nuvtest
