// A variable from the interviews' entry information: the agent, the start
// and end times, the interview's number and code, its language or whether it
// was completed. The agent, the language and the completion are closed (one
// category per interview, in order of first appearance), the others numeric.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zizuzoz {

enum EEntryInfo : int {
  kEntryAgent = 0,
  kEntryStart = 1,
  kEntryEnd = 2,
  kEntryNumber = 3,
  kEntryCode = 4,
  kEntryLanguage = 6,
  kEntryCompleted = 7,
};

// The codes in the order the page offers them.
const std::vector<int>& EntryInfoCodes();
bool EntryInfoIsClosed(int code);
bool IsEntryInfoCode(long code);

struct SEntryInfoData {
  bool closed = false;
  std::vector<std::int16_t> block;  // closed: one category index per interview, -2 none
  std::vector<double> values;       // numeric: -888888.88 where the field is empty
  std::string captions;             // closed: "A|B", no bar at the end
};

// `fields`: per interview (in interview order) the field's value, empty when
// the field is; times are days since 30 December 1899, the completion 0 or
// not. `captionOf` names an agent or a language code, nothing for an agent
// the survey does not know (the interview then has no category).
SEntryInfoData ComputeEntryInfo(int code, const std::vector<std::optional<double>>& fields,
                                const std::function<std::optional<std::string>(std::int32_t)>& captionOf,
                                const std::string& yes, const std::string& no);

}  // namespace zizuzoz
