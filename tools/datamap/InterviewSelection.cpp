/*
 * Carries the interview filter and the question choice of an export dialog from the controls to
 * the export. Dates are held as OLE day numbers and become text only at the edit field, through
 * two calendar conversions that undo each other. Exchange moves values between dialog and group,
 * and Select then builds a CSurveySelection from them. The question choice remembers the last
 * accepted radio, so that a cancelled picker can be undone. Both classes register click handlers
 * that refer to the object and the dialog, so both must outlive those handlers.
 */
#include "tools/datamap/InterviewSelection.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {

namespace ui = platform::ui;

namespace {

// Asked at each call, so formatting and parsing follow the current language: OLE day 46373 is
// 17/12/2026 in French and 12/17/2026 in English.
bool MonthFirst() { return platform::strings::GetLanguage() == platform::strings::kLangEnglish; }

// Days from the civil date (proleptic Gregorian), 1 January 1970 = 0.
long DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February go to the
  // year before. For 1 January 1970, y becomes 1969, era 4, yoe 369 and doy 306, so doe is 135080
  // and 584388 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  // Integer division truncates towards zero; the shift by 146096 makes it round down for negative
  // counts, which keeps doe within 0 to 146096.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March: 0 to 9 are March to December, 10 and 11 are January and February
  // of the next civil year, hence the 1 added to y.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr long kOleEpoch = 25569;  // 1 January 1970 as an OLE day

}  // namespace

double SelectionToday() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return static_cast<double>(DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
                             kOleEpoch);
}

std::string FormatSelectionDay(double oleDate) {
  int y = 0, m = 0, d = 0;
  // The floor drops any time of day before the epoch is shifted from 1899 to 1970.
  CivilFromDays(static_cast<long>(std::floor(oleDate)) - kOleEpoch, y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", MonthFirst() ? m : d, MonthFirst() ? d : m, y);
  return text;
}

bool ParseSelectionDay(const std::string& text, double& oleDate) {
  int a = 0, b = 0, y = 0;
  char tail = 0;
  // Exactly three conversions must succeed: %c catches whatever follows the year, so "17/12/2026x"
  // yields 4 and is refused, while trailing blanks pass. oleDate is left untouched on every
  // failure.
  if (std::sscanf(text.c_str(), " %2d/%2d/%4d %c", &a, &b, &y, &tail) != 3) return false;
  const int d = MonthFirst() ? b : a, m = MonthFirst() ? a : b;
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  const long days = DaysFromCivil(y, m, d);
  int yy = 0, mm = 0, dd = 0;
  // An impossible day rolls over in the conversion, 31/02/2026 coming back as 3 March, so the
  // round trip exposes it.
  CivilFromDays(days, yy, mm, dd);
  if (yy != y || mm != m || dd != d) return false;  // 31/02 and the like
  oleDate = static_cast<double>(days + kOleEpoch);
  return true;
}

void CInterviewSelectionGroup::AddControls(std::vector<ui::CDialogControl>& c, int x, int y, int cx,
                                           const char* completedText) {
  using ui::CtrlKind;
  c.push_back({ui::IDC_STATIC, CtrlKind::GroupBox, "Interviews", x, y, cx, kHeight, 0});
  c.push_back({kCompleted, CtrlKind::CheckBox, completedText, x + 7, y + 11,
               cx - 14, 10, 0});
  c.push_back({kStartedAfter, CtrlKind::CheckBox, "Interviews commencées après:", x + 7, y + 27,
               130, 10, 0});
  c.push_back({kStartDate, CtrlKind::Edit, "", x + 143, y + 26, 60, 12, 0});
  c.push_back({ui::IDC_STATIC, CtrlKind::Static, "Filtre:", x + 7, y + 48, 30, 10, 0});
  c.push_back({kFilter, CtrlKind::Edit, "", x + 41, y + 46, cx - 76, 12, ui::kCtrlReadOnly});
  c.push_back(
      {kFilterButton, CtrlKind::Button, "...", x + cx - 30, y + 46, 20, 12, ui::kCtrlDisabled});
}

void CInterviewSelectionGroup::Attach(ui::CDialog& dialog, CQuestionnaire* questionnaire) {
  m_questionnaire = questionnaire;
  // This reacts to clicks only; the state at opening needs its own call to EnableDate once the box
  // holds its value.
  dialog.MapCommand(kStartedAfter, [this, &dialog] { EnableDate(dialog); });
  dialog.MapCommand(kFilterButton, [this, &dialog] {
    if (!m_questionnaire) return;
    duvodi::scripts::CScriptDlg editor(m_filter, m_questionnaire, false, false, dialog.GetSafeHwnd());
    // Cancel leaves both the stored filter and the field as they were.
    if (editor.DoModal() != IDOK) return;
    m_filter = editor.GetScript();
    dialog.SetDlgItemText(kFilter, ShownFilter());
  });
}

std::string CInterviewSelectionGroup::ShownFilter() const {
  // The stored form names questions by their ids (@n); the user reads the
  // shortcuts they typed.
  std::string text = m_filter;
  if (!m_questionnaire || text.empty()) return text;
  CMasqueLanguage language(m_questionnaire, -1);
  // A filter that cannot be translated is shown in its stored form.
  return language.TranslateScript(text, 0) ? text : m_filter;
}

void CInterviewSelectionGroup::EnableDate(ui::CDialog& dialog) const {
  const auto* box = dialog.Item<wxCheckBox>(kStartedAfter);
  dialog.EnableItem(kStartDate, box && box->GetValue());
  dialog.EnableItem(kFilterButton, m_questionnaire != nullptr);
}

void CInterviewSelectionGroup::Exchange(ui::CDataExchange& dx) {
  ui::DDX_Check(dx, kCompleted, m_completedOnly);
  ui::DDX_Check(dx, kStartedAfter, m_startedAfter);
  // The field shows the filter with shortcuts; the text is kept in its
  // stored form unless the field now says something else.
  if (!dx.Saving()) {
    dx.Dialog().SetDlgItemText(kFilter, ShownFilter());
  } else if (const std::string shown = dx.Dialog().GetDlgItemText(kFilter); shown != ShownFilter()) {
    m_filter = shown;
  }
  std::string day = FormatSelectionDay(m_startDate);
  ui::DDX_Text(dx, kStartDate, day);
  // When loading, the field was just filled from m_startDate, so there is nothing to read back.
  if (!dx.Saving() || dx.Failed()) return;
  double read = 0;
  // With the box unticked, an unreadable day is ignored and the previous m_startDate stays.
  if (ParseSelectionDay(day, read)) {
    m_startDate = read;
  } else if (m_startedAfter) {
    // A date that does not read must not select other interviews.
    dx.PrepareCtrl(kStartDate);
    dx.Fail("La date '" + day + "' n'est pas valide (" + FormatSelectionDay(SelectionToday()) +
            ")");
  }
}

bool CInterviewSelectionGroup::Select(const CToolsData& data,
                                      std::vector<std::int32_t>& ids) const {
  CSurveySelection selection = CSurveySelection::ForExports(
      m_completedOnly != 0, m_startedAfter != 0, CInterviewTime::Valid(std::floor(m_startDate)), m_filter);
  if (selection.Choose(data, ids)) return true;
  AfxMessageBox(
      selection.GetLastError().empty() ? "La sélection des interviews a échoué" : selection.GetLastError(),
      MB_OK);
  return false;
}

// One slot for the whole program, created at first use; the caller assigns through the returned
// reference.
CQuestionChoice::SurveyPicker& CQuestionChoice::Installed() {
  static SurveyPicker picker;
  return picker;
}

CQuestionChoice::Picker CQuestionChoice::Over(CToolsData& data) {
  if (!Installed()) return {};
  // The survey is held by reference and must outlive the picker. The slot is read again at each
  // call, so it must still be filled then.
  return [&data](wxWindow* parent, std::vector<int>& chosen) { return Installed()(data, parent, chosen); };
}

void CQuestionChoice::Attach(ui::CDialog& dialog, std::vector<int> radios, int selection, Picker pick) {
  m_radios = std::move(radios);
  m_selection = selection;
  m_pick = std::move(pick);
  for (std::size_t k = 0; k < m_radios.size(); ++k) {
    const int value = static_cast<int>(k);
    dialog.MapCommand(m_radios[k], [this, &dialog, value] {
      // A plain radio only records itself as the one to return to. With three radios and selection
      // 2, clicking 1 sets m_checked to 1; clicking 2 then opens the picker, and Cancel ticks 1
      // again.
      if (value != m_selection) {
        m_checked = value;
        return;
      }
      // The picker works on a copy, so a cancelled or empty choice cannot alter m_chosen.
      std::vector<int> chosen = m_chosen;
      if (m_pick && m_pick(dialog.GetSafeHwnd(), chosen) && !chosen.empty()) {
        m_chosen = std::move(chosen);
        m_checked = value;
        return;
      }
      // SetValue on a wxRadioButton sends no event, so putting the radio back does not run this
      // handler again.
      if (auto* before = dialog.Item<wxRadioButton>(m_radios[static_cast<std::size_t>(m_checked)]))
        before->SetValue(true);
    });
  }
}

void CQuestionChoice::Enable(ui::CDialog& dialog) {
  if (m_selection < 0 || m_selection >= static_cast<int>(m_radios.size())) return;
  dialog.EnableItem(m_radios[static_cast<std::size_t>(m_selection)], static_cast<bool>(m_pick));
  // Takes the starting radio from the dialog, so the first Cancel returns to it; the radios must
  // already hold their loaded values.
  for (std::size_t k = 0; k < m_radios.size(); ++k)
    if (const auto* radio = dialog.Item<wxRadioButton>(m_radios[k]); radio && radio->GetValue())
      m_checked = static_cast<int>(k);
}

std::vector<int> CQuestionChoice::Chosen() const {
  // Works on a copy, leaving m_chosen in the order picked. Sorting comes first because unique
  // drops only adjacent repeats: {7, 3, 7} gives {3, 7}.
  std::vector<int> sorted = m_chosen;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

}  // namespace nuvratools
