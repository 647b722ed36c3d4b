/*
 * Lays out the selection controls, moves their values to and from the members, and turns the
 * members into a list of interview ids. AddControls comes first, then Attach ties the two day
 * boxes to EnableDates. Exchange fills the members on saving, and Select reads them to drive a
 * CSurveySelection.
 */
#include "tools/edits/SelectionCriteria.h"

#include <wx/checkbox.h>

#include <cmath>

#include "tools/datamap/InterviewSelection.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CtrlKind;

void CSelectionCriteria::AddControls(std::vector<ui::CDialogControl>& c, int x, int y, int cx) {
  c.push_back({kIncompletes, CtrlKind::CheckBox, "Incomplets", x, y, 80, 10, 0});
  c.push_back({kCompletes, CtrlKind::CheckBox, "Terminés", x + 90, y, 80, 10, 0});
  c.push_back({kUseFrom, CtrlKind::CheckBox, "Interviews commencées après (inclus):", x, y + 16, 160, 10, 0});
  c.push_back({kFrom, CtrlKind::Edit, "", x + 165, y + 15, 60, 12, 0});
  c.push_back({kUseTo, CtrlKind::CheckBox, "Interviews commencées avant (exclus):", x, y + 32, 160, 10, 0});
  c.push_back({kTo, CtrlKind::Edit, "", x + 165, y + 31, 60, 12, 0});
  c.push_back({ui::IDC_STATIC, CtrlKind::Static, "Filtre supplémentaire", x, y + 50, 80, 10, 0});
  c.push_back({kFilter, CtrlKind::Edit, "", x + 85, y + 48, cx - 85, 12, 0});
}

// The handlers keep references to this object and to the dialog, so both must outlive the mapped
// commands. Nothing is enabled or disabled here until a box is clicked.
void CSelectionCriteria::Attach(ui::CDialog& dialog) {
  dialog.MapCommand(kUseFrom, [this, &dialog] { EnableDates(dialog); });
  dialog.MapCommand(kUseTo, [this, &dialog] { EnableDates(dialog); });
}

// A box that is not found counts as unticked, which leaves its day disabled.
void CSelectionCriteria::EnableDates(ui::CDialog& dialog) const {
  const auto* from = dialog.Item<wxCheckBox>(kUseFrom);
  const auto* to = dialog.Item<wxCheckBox>(kUseTo);
  dialog.EnableItem(kFrom, from && from->GetValue());
  dialog.EnableItem(kTo, to && to->GetValue());
}

void CSelectionCriteria::Exchange(ui::CDataExchange& dx) {
  ui::DDX_Check(dx, kIncompletes, m_incompletes);
  ui::DDX_Check(dx, kCompletes, m_completes);
  ui::DDX_Check(dx, kUseFrom, m_useFrom);
  ui::DDX_Check(dx, kUseTo, m_useTo);
  ui::DDX_Text(dx, kFilter, m_filter);
  const std::pair<int, double*> days[] = {{kFrom, &m_from}, {kTo, &m_to}};
  for (const auto& [id, value] : days) {
    // The time of day is dropped: 45000.75 is shown as day 45000.
    std::string day = FormatSelectionDay(std::floor(*value));
    ui::DDX_Text(dx, id, day);
    if (!dx.Saving() || dx.Failed()) continue;
    double read = 0;
    // The boxes were exchanged above, so these flags already hold the new ticks; moving the days
    // before them would test the old ones.
    const bool used = id == kFrom ? m_useFrom != 0 : m_useTo != 0;
    // An unreadable day whose box is unticked is ignored, and the member keeps its former value.
    if (ParseSelectionDay(day, read)) {
      *value = read;
    } else if (used) {
      // A day that does not read must not select other interviews.
      dx.PrepareCtrl(id);
      // Today's date is put in the message as a sample of the expected form.
      dx.Fail("La date '" + day + "' n'est pas valide (" + FormatSelectionDay(SelectionToday()) + ")");
    }
  }
}

bool CSelectionCriteria::Select(const CToolsData& data, std::vector<std::int32_t>& ids, std::int32_t& left,
                                std::string& error) const {
  CSurveySelection selection;
  selection.completes = m_completes != 0;
  selection.incompletes = m_incompletes != 0;
  selection.useFrom = m_useFrom != 0;
  selection.from = CInterviewTime::Valid(std::floor(m_from));
  selection.useTo = m_useTo != 0;
  selection.to = CInterviewTime::Valid(std::floor(m_to));
  selection.filter = m_filter;
  const bool ok = selection.Choose(data, ids);
  // Read before the result is tested, so `left` is set on failure too.
  left = selection.CountLeft();
  if (ok) return true;
  error = selection.GetLastError().empty() ? "La sélection des interviews a échoué" : selection.GetLastError();
  return false;
}

}  // namespace nuvratools
