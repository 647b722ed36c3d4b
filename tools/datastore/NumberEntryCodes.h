// Responses made from numbers (a closed question whose responses are the
// numbers a source held) keep that number as their entry code, so that every
// export with entry codes writes the source's number and not the response id.
#pragma once

#include <string>
#include <vector>

class CQuestion;
class CQuestionnaire;
class CModalite;

namespace nuvratools {

// Gives each response of `question` its value as entry code when the
// question takes numbers as responses, every value is a whole number that
// fits an entry code and none has an entry code yet. The responses it
// changed are added to `changed` when given; true when any changed.
bool KeepNumbersAsEntryCodes(CQuestion& question, std::vector<const CModalite*>* changed = nullptr);

// The same for every question; with `path`, the responses changed are also
// written to that survey file when it opens for writing (a file that does
// not keeps the mend in memory only).
bool MendNumberEntryCodes(CQuestionnaire& q, const std::string& path = {});

}  // namespace nuvratools
