/*
 * Builds the dialog from an in-memory template and carries the merge options through three stages.
 * The constructor turns a private copy of the options into int members that radio buttons and
 * check boxes can hold, DoDataExchange() moves those between members and controls, and OnOK()
 * writes them back into the copy. The copy changes only in OnOK(), so after a cancel it still
 * equals what the caller passed in.
 */
#include "analysis/dialogs/MergeOptionsDlg.h"

#include <algorithm>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/tables/PresentationDefaults.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;
using platform::ui::kCtrlGroup;

// The group flag starts a new radio group, which keeps the destination pair and the three modes
// independent. DDX_Radio works with the position inside the group, so m_mode is 0 for one tab, 1
// for columns and 2 for lines; reordering these rows changes the stored merge type.
platform::ui::CDialogTemplate MergeTemplate() {
  using D = CMergeOptionsDlg;
  return {D::IDD,
          DlgStr(kStrMergeCaption),
          230,
          176,
          false,
          false,
          {{IDC_STATIC, CtrlKind::GroupBox, DlgStr(kStrMergeDestination), 7, 7, 216, 28},
           {D::IDC_NEW_WINDOW, CtrlKind::RadioButton, DlgStr(kStrMergeNewWindow), 14, 19, 95, 10,
            kCtrlGroup},
           {D::IDC_PORTFOLIO, CtrlKind::RadioButton, DlgStr(kStrMergePortfolio), 115, 19, 95, 10},
           {IDC_STATIC, CtrlKind::GroupBox, DlgStr(kStrMergeMode), 7, 40, 216, 50},
           {D::IDC_ONE_TAB, CtrlKind::RadioButton, DlgStr(kStrMergeOneTab), 14, 52, 200, 10,
            kCtrlGroup},
           {D::IDC_COLUMNS_FUSION, CtrlKind::RadioButton, DlgStr(kStrMergeColumns), 14, 64, 200, 10},
           {D::IDC_LINES_FUSION, CtrlKind::RadioButton, DlgStr(kStrMergeLines), 14, 76, 200, 10},
           {D::IDC_LEGEND, CtrlKind::CheckBox, DlgStr(kStrMergeLegend), 14, 96, 200, 10},
           {D::IDC_TAB_PER_LINE, CtrlKind::CheckBox, DlgStr(kStrMergeTabPerLine), 14, 108, 200, 10},
           {D::IDC_TAB_PER_COLUMN, CtrlKind::CheckBox, DlgStr(kStrMergeTabPerColumn), 14, 120, 200,
            10},
           {D::IDC_EMPTY_LINE, CtrlKind::CheckBox, DlgStr(kStrMergeEmptyLine), 14, 132, 200, 10},
           {D::IDC_AS_DEFAULT, CtrlKind::CheckBox, DlgStr(kStrMergeAsDefault), 14, 144, 200, 10},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 117, 158, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 173, 158, 50, 14}}};
}

}  // namespace

CMergeOptionsDlg::CMergeOptionsDlg(const CTypeFusion& options, wxWindow* parent)
    : CDialog(MergeTemplate(), parent), m_options(options) {
  m_destination = options.m_toPortfolio != 0 ? 1 : 0;
  // A type outside the three modes still selects a button: 7 becomes 2 and -1 becomes 0.
  m_mode = std::clamp(static_cast<int>(options.m_mergeType), 0, 2);
  m_legend = options.m_showLegend != 0;
  m_tabPerLine = options.m_tabPerLineQuestion != 0;
  m_tabPerColumn = options.m_tabPerColumnQuestion != 0;
  m_emptyLine = options.m_emptyLinePerQuestion != 0;
}

void CMergeOptionsDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Radio(dx, IDC_NEW_WINDOW, m_destination);
  platform::ui::DDX_Radio(dx, IDC_ONE_TAB, m_mode);
  platform::ui::DDX_Check(dx, IDC_LEGEND, m_legend);
  platform::ui::DDX_Check(dx, IDC_TAB_PER_LINE, m_tabPerLine);
  platform::ui::DDX_Check(dx, IDC_TAB_PER_COLUMN, m_tabPerColumn);
  platform::ui::DDX_Check(dx, IDC_EMPTY_LINE, m_emptyLine);
  platform::ui::DDX_Check(dx, IDC_AS_DEFAULT, m_asDefault);
}

void CMergeOptionsDlg::OnOK() {
  // A failed exchange leaves the dialog open and m_options untouched.
  if (!UpdateData(true)) return;
  m_options.m_mergeType = std::clamp(m_mode, 0, 2);
  m_options.m_tabPerLineQuestion = m_tabPerLine != 0;
  m_options.m_tabPerColumnQuestion = m_tabPerColumn != 0;
  m_options.m_showLegend = m_legend != 0;
  m_options.m_emptyLinePerQuestion = m_emptyLine != 0;
  m_options.m_toPortfolio = m_destination == 1;
  // Runs after the last field is written, because the whole option set becomes the default.
  if (m_asDefault) SaveMergeDefaults(m_options);
  EndDialog(IDOK);
}

}  // namespace zizuzoz
