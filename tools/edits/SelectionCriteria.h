// The selection controls that deleting, marking and the SQL run share:
// complete (1062) and incomplete (1058) interviews, a lower start day
// (1061 / 1056, included) and an upper one (1059 / 1060, excluded), each
// day enabled only while its box is ticked, and the additional filter
// (1049) in the questionnaire's script language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace nuvratools {

class CToolsData;

class CSelectionCriteria {
 public:
  enum : int {
    kIncompletes = 1058,
    kCompletes = 1062,
    kUseFrom = 1061,
    kFrom = 1056,
    kUseTo = 1059,
    kTo = 1060,
    kFilter = 1049,
    kFilterButton = 1048,
  };
  static constexpr int kHeight = 62;
  // The controls at (x, y), `cx` wide.
  static void AddControls(std::vector<platform::ui::CDialogControl>& controls, int x, int y, int cx);

  void Attach(platform::ui::CDialog& dialog);
  void EnableDates(platform::ui::CDialog& dialog) const;
  // A day that does not read stops the exchange with a message.
  void Exchange(platform::ui::CDataExchange& dx);
  // The selection, the days cut to whole days; `left` the interviews not
  // taken. False with the engine's reason in `error`.
  bool Select(const CToolsData& data, std::vector<std::int32_t>& ids, std::int32_t& left,
              std::string& error) const;

  int m_completes = 0, m_incompletes = 1;
  int m_useFrom = 0, m_useTo = 0;
  double m_from = 0, m_to = 0;  // OLE dates; set by the dialog
  std::string m_filter;
};

}  // namespace nuvratools
