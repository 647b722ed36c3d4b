// The tools' texts by number with their arguments in place: "%s", "%d" and
// "%ld" each take the next argument.
#pragma once

#include <string>
#include <vector>

namespace nuvratools {

std::string EditText(unsigned id, const std::vector<std::string>& args = {});

}  // namespace nuvratools
