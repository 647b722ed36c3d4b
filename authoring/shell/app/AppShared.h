#pragma once
// What the application's files share: the messages and commands more than
// one of them names, and a comparison of names.
#include <strings.h>

#include <string>

namespace duvodi {

// Names of files and packages compare without regard to case.
inline bool SameText(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace duvodi
