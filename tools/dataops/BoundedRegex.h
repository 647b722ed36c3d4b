// Regular expressions matched with a bounded number of steps, for patterns
// that come from users and batch files: a pattern that would backtrack
// without end over a text is refused instead of holding the run. The
// ECMAScript subset: literals, ".", classes ("[a-z]", "[^0-9]", "\d", "\w",
// "\s" and their capitals), groups "(...)" and "(?:...)", "|", "*", "+",
// "?", "{n}", "{n,}", "{n,m}" (each also lazy with "?"), "^" and "$".
#pragma once

#include <string>
#include <vector>

namespace nuvratools {

enum class RegexMatch { matched, notMatched, badPattern, tooComplex };

// Whether the whole `text` matches `pattern`; `groups` gets the capture
// groups (empty for a group that took no part); `error` says why for
// badPattern and tooComplex.
RegexMatch BoundedRegexMatch(const std::string& pattern, const std::string& text, std::vector<std::string>& groups,
                             std::string& error, long maxSteps = 200000);

}  // namespace nuvratools
