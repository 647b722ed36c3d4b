// The interview-selection group every export dialog shares: completed only
// (1057), started after (1055) a day typed in the program's language order
// (1056, "17/12/2026" in French; enabled only while 1055 is ticked), and an
// additional filter (1049, with 1048 for the filter script editor, disabled
// until that editor exists).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace nuvratools {

class CToolsData;

// The day `oleDate` (days since 30 December 1899) as the program's language
// writes it, and back: false for anything but a whole valid day.
std::string FormatSelectionDay(double oleDate);
bool ParseSelectionDay(const std::string& text, double& oleDate);
// Today as an OLE day.
double SelectionToday();

class CInterviewSelectionGroup {
 public:
  enum : int {
    kCompleted = 1057,
    kStartedAfter = 1055,
    kStartDate = 1056,
    kFilter = 1049,
    kFilterButton = 1048
  };
  static constexpr int kHeight = 66;
  // The group box and its controls at (x, y), `cx` wide.
  static void AddControls(std::vector<platform::ui::CDialogControl>& controls, int x, int y,
                          int cx);

  // Ticking 1055 enables the day at once.
  void Attach(platform::ui::CDialog& dialog);
  void EnableDate(platform::ui::CDialog& dialog) const;
  // A day that does not read stops the exchange with a message.
  void Exchange(platform::ui::CDataExchange& dx);
  // The chosen interviews; false after a message when the selection fails.
  bool Select(const CToolsData& data, std::vector<std::int32_t>& ids) const;

  int m_completedOnly = 0, m_startedAfter = 0;
  double m_startDate = SelectionToday();  // a whole day
  std::string m_filter;
};

}  // namespace nuvratools
