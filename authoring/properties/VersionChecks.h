// The ticks of a questionnaire's version chooser, without a window: line 0
// stands for every version, line i for the questionnaire's version i - 1.
// The check combo and the response list's versions column share these rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/Types.h"

class CQuestionnaire;

namespace duvodi {

class CVersionChecks {
 public:
  // The all-versions line and one line per version, ticked from `ids`
  // (line 0 when none of them is a version of the questionnaire).
  void FillVersions(const CQuestionnaire& questionnaire, const CDWordArray& ids);
  // The ids of the ticked versions, appended in line order; emptied when
  // every version is ticked (empty = all versions).
  void GetSelectedVersions(const CQuestionnaire& questionnaire, CDWordArray& ids) const;
  // Ticking line 0 unticks the others; ticking another unticks line 0.
  // True when a line other than `line` changed.
  bool SetCheck(int line, bool ticked);
  void SetCheckAll(bool ticked);
  bool GetCheck(int line) const;
  int GetCount() const { return static_cast<int>(m_lines.size()); }
  const std::string& GetText(int line) const { return m_lines.at(static_cast<std::size_t>(line)).text; }
  // The ticked lines' texts joined with `separator` (right-trimmed) and one space.
  std::string JoinedText(std::string separator = ";") const;

 private:
  struct Line {
    std::string text;
    bool ticked = false;
  };
  std::vector<Line> m_lines;
};

// The short captions of the versions the questionnaire knows, in the order
// of `ids`, joined with ", "; "Tous les scénarios" when it knows none.
std::string GetVersionListText(const CQuestionnaire& questionnaire, const CDWordArray& ids);

}  // namespace duvodi
