/*
 * Lets the user edit significance and confidence levels as percentages, while the study keeps them
 * as z values. The constructor converts the study's values to percent, the data exchange carries
 * them to and from the controls, and OnOK checks them, converts them back and stores them. The
 * study is written only after the checks pass, so a refused OK or a cancel leaves it as it was.
 */
#include "analysis/dialogs/ThresholdsDlg.h"

#include <wx/choice.h>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Settings.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

platform::ui::CDialogTemplate ThresholdsTemplate() {
  using D = CSignificanceThresholdsDlg;
  return {D::IDD,
          DlgStr(kStrThresholdsCaption),
          220,
          130,
          false,
          false,
          {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrThresholdType), 7, 9, 90, 9},
           {D::IDC_TYPE, CtrlKind::DropList, "", 100, 7, 113, 60},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrHighThreshold), 7, 27, 90, 9},
           {D::IDC_HIGH, CtrlKind::Edit, "", 100, 25, 40, 12},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrMediumThreshold), 7, 43, 90, 9},
           {D::IDC_MEDIUM, CtrlKind::Edit, "", 100, 41, 40, 12},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrLowThreshold), 7, 59, 90, 9},
           {D::IDC_LOW, CtrlKind::Edit, "", 100, 57, 40, 12},
           {IDC_STATIC, CtrlKind::GroupBox, DlgStr(kStrConfidenceGroup), 7, 74, 206, 28},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrIntervalLabel), 14, 86, 83, 9},
           {D::IDC_INTERVAL, CtrlKind::Edit, "", 100, 84, 40, 12},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 107, 109, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 163, 109, 50, 14}}};
}

}  // namespace

CSignificanceThresholdsDlg::CSignificanceThresholdsDlg(CEtude& study, wxWindow* parent)
    : CDialog(ThresholdsTemplate(), parent), m_study(study) {
  // The three levels follow the study's numbering: threshold1 is the high one, threshold2 the
  // medium and threshold3 the low. OnOK writes them back in the same order.
  m_type = study.m_significanceType;
  m_high = ZToPercent(study.m_threshold1);
  m_medium = ZToPercent(study.m_threshold2);
  m_low = ZToPercent(study.m_threshold3);
  m_interval = ZToPercent(study.m_confidenceThreshold);
}

bool CSignificanceThresholdsDlg::OnInitDialog() {
  // The exchange works by position, so this order fixes the meaning of m_type: 0 compares cells, 1
  // columns and 2 lines.
  if (auto* list = Item<wxChoice>(IDC_TYPE))
    for (unsigned id : {kStrCompareCells, kStrCompareColumns, kStrCompareLines})
      list->Append(wxString::FromUTF8(DlgStr(id)));
  return CDialog::OnInitDialog();
}

void CSignificanceThresholdsDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_CBIndex(dx, IDC_TYPE, m_type);
  platform::ui::DDX_Text(dx, IDC_HIGH, m_high);
  // Each range check comes right after the exchange of its own field, as it tests the value just
  // read.
  platform::ui::DDV_MinMaxDouble(dx, m_high, 0, 100);
  platform::ui::DDX_Text(dx, IDC_MEDIUM, m_medium);
  platform::ui::DDV_MinMaxDouble(dx, m_medium, 0, 100);
  platform::ui::DDX_Text(dx, IDC_LOW, m_low);
  platform::ui::DDV_MinMaxDouble(dx, m_low, 0, 100);
  platform::ui::DDX_Text(dx, IDC_INTERVAL, m_interval);
}

void CSignificanceThresholdsDlg::OnOK() {
  if (!UpdateData(true)) return;
  // The range checks look at each level alone; this one compares the three with each other.
  if (!ThresholdsDecrease(m_high, m_medium, m_low)) {
    AfxMessageBox(DlgStr(kStrThresholdsDecrease), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A list without a selection gives -1, which is stored as 0, the first type.
  m_study.m_significanceType = static_cast<std::int16_t>(m_type < 0 ? 0 : m_type);
  m_study.m_threshold1 = PercentToZ(m_high);
  m_study.m_threshold2 = PercentToZ(m_medium);
  m_study.m_threshold3 = PercentToZ(m_low);
  m_study.m_confidenceThreshold = PercentToZ(m_interval);
  // The settings receive the values just stored in the study, so both hold exactly the same z
  // values.
  SetSignificanceType(m_study.m_significanceType);
  SetSignificanceThreshold1(m_study.m_threshold1);
  SetSignificanceThreshold2(m_study.m_threshold2);
  SetSignificanceThreshold3(m_study.m_threshold3);
  SetConfidenceIntervalThreshold(m_study.m_confidenceThreshold);
  EndDialog(IDOK);
}

}  // namespace zizuzoz
