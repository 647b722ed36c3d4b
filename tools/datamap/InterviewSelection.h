// The interview-selection group every export dialog shares: completed only
// (1057), started after (1055) a day typed in the program's language order
// (1056, "17/12/2026" in French; enabled only while 1055 is ticked), and an
// additional filter (1049, read-only, edited in the script dialog that 1048
// "..." opens over the survey's questionnaire).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CQuestionnaire;
class wxWindow;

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
  // The group box and its controls at (x, y), `cx` wide; `completedText`
  // names 1057 for a dialog that does something else than export.
  static void AddControls(std::vector<platform::ui::CDialogControl>& controls, int x, int y,
                          int cx, const char* completedText = "Exporter les terminés seulement");

  // Ticking 1055 enables the day at once; 1048 edits the filter over
  // `questionnaire` (disabled without one).
  void Attach(platform::ui::CDialog& dialog, CQuestionnaire* questionnaire = nullptr);
  void EnableDate(platform::ui::CDialog& dialog) const;
  // A day that does not read stops the exchange with a message.
  void Exchange(platform::ui::CDataExchange& dx);
  // The chosen interviews; false after a message when the selection fails.
  bool Select(const CToolsData& data, std::vector<std::int32_t>& ids) const;

  int m_completedOnly = 0, m_startedAfter = 0;
  double m_startDate = SelectionToday();  // a whole day
  std::string m_filter;  // stored form
  // The filter as the read-only view shows it: with the questions' shortcuts.
  std::string ShownFilter() const;

 private:
  CQuestionnaire* m_questionnaire = nullptr;
};

// The question choice of an export dialog: its radios (`radios`, in value
// order), one of which, `selection`, opens the multi-question picker of the
// editing dialogs. OK there keeps the chosen questions; Cancel, or no
// question chosen, puts back the radio checked before, the other values of
// the dialog as they were. Without a picker that radio stays disabled.
class CQuestionChoice {
 public:
  // The picker: `chosen` given in as the first choice, the new one after OK.
  using Picker = std::function<bool(wxWindow* parent, std::vector<int>& chosen)>;
  // The picker over a survey that the program installs for the dialogs
  // that cannot reach the editing dialogs themselves; `Over` is it bound to
  // `data`, empty while none is installed.
  using SurveyPicker = std::function<bool(CToolsData& data, wxWindow* parent, std::vector<int>& chosen)>;
  static SurveyPicker& Installed();
  static Picker Over(CToolsData& data);

  void Attach(platform::ui::CDialog& dialog, std::vector<int> radios, int selection, Picker pick);
  // After OnInitDialog: the selection radio enabled when there is a picker.
  void Enable(platform::ui::CDialog& dialog);
  // The chosen question indexes, in questionnaire order.
  std::vector<int> Chosen() const;

  std::vector<int> m_chosen;

 private:
  std::vector<int> m_radios;
  int m_selection = -1;
  int m_checked = 0;  // the radio value checked before the last click
  Picker m_pick;
};

}  // namespace nuvratools
