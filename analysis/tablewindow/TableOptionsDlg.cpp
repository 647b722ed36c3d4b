/*
 * Edits the Word and spreadsheet export settings of tables in a modal dialog. The constructor
 * copies the current settings into members, DoDataExchange moves them between members and
 * controls, and OnOK writes them back once the input has passed its checks. The settings stay
 * untouched until then, so leaving by Cancel needs no undoing.
 */
#include "analysis/tablewindow/TableOptionsDlg.h"

#include "analysis/study/Settings.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Portrait fields stand at x = 100 and landscape ones at x = 160, under the headings in the first
// two entries.
platform::ui::CDialogTemplate OptionsTemplate() {
  using platform::ui::CtrlKind;
  using D = CTableOptionsDlg;
  return {D::IDD,
          Tx(64230),
          250,
          150,
          false,
          false,
          {{platform::ui::IDC_STATIC, CtrlKind::Static, Tx(64134), 100, 7, 50, 9},
           {platform::ui::IDC_STATIC, CtrlKind::Static, Tx(64135), 160, 7, 50, 9},
           {platform::ui::IDC_STATIC, CtrlKind::Static, Tx(64231), 7, 22, 90, 9},
           {D::IDC_LINES_PORTRAIT, CtrlKind::Edit, "", 100, 20, 50, 12, platform::ui::kCtrlNumber},
           {D::IDC_LINES_LANDSCAPE, CtrlKind::Edit, "", 160, 20, 50, 12, platform::ui::kCtrlNumber},
           {platform::ui::IDC_STATIC, CtrlKind::Static, Tx(64232), 7, 40, 90, 9},
           {D::IDC_COLUMNS_PORTRAIT, CtrlKind::Edit, "", 100, 38, 50, 12, platform::ui::kCtrlNumber},
           {D::IDC_COLUMNS_LANDSCAPE, CtrlKind::Edit, "", 160, 38, 50, 12,
            platform::ui::kCtrlNumber},
           {D::IDC_TOTAL_BEFORE, CtrlKind::CheckBox, Tx(64233), 7, 58, 236, 10},
           {D::IDC_BREAK_COLUMNS_FIRST, CtrlKind::CheckBox, Tx(64234),
            7, 72, 236, 10},
           {D::IDC_ONE_SHEET_PER_TABLE, CtrlKind::CheckBox,
            Tx(64235), 7, 86, 236, 10},
           {D::IDC_FAST_EXPORT, CtrlKind::CheckBox, Tx(64236), 7, 100, 236, 10},
           {IDOK, CtrlKind::Button, Tx(63883), 136, 128, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, Tx(63884), 193, 128, 50, 14}}};
}

}  // namespace

// The flags are held as 0 or 1 because the check box exchange works on integers.
CTableOptionsDlg::CTableOptionsDlg(wxWindow* parent)
    : CDialog(OptionsTemplate(), parent),
      m_linesPortrait(GetLinesPerTableInWord(false)),
      m_linesLandscape(GetLinesPerTableInWord(true)),
      m_columnsPortrait(GetColumnsPerTableInWord(false)),
      m_columnsLandscape(GetColumnsPerTableInWord(true)),
      m_totalBefore(GetIsTotalBefore() ? 1 : 0),
      m_breakColumnsFirst(GetIsBreakColumnsFirst() ? 1 : 0),
      m_oneSheetPerTable(GetIsOneSheetPerTable() ? 1 : 0),
      m_fastExport(GetIsFastExport() ? 1 : 0) {}

void CTableOptionsDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  using namespace platform::ui;
  // The same calls serve both directions. Each range check directly follows the transfer of its
  // own field, so a refusal concerns the field just read. Lines per table go from 10 to 32768 and
  // columns from 4 to 32768: 9 lines are refused, 10 accepted.
  DDX_Text(dx, IDC_LINES_PORTRAIT, m_linesPortrait);
  DDV_MinMaxInt(dx, m_linesPortrait, 10, 32768);
  DDX_Text(dx, IDC_LINES_LANDSCAPE, m_linesLandscape);
  DDV_MinMaxInt(dx, m_linesLandscape, 10, 32768);
  DDX_Text(dx, IDC_COLUMNS_PORTRAIT, m_columnsPortrait);
  DDV_MinMaxInt(dx, m_columnsPortrait, 4, 32768);
  DDX_Text(dx, IDC_COLUMNS_LANDSCAPE, m_columnsLandscape);
  DDV_MinMaxInt(dx, m_columnsLandscape, 4, 32768);
  DDX_Check(dx, IDC_TOTAL_BEFORE, m_totalBefore);
  DDX_Check(dx, IDC_BREAK_COLUMNS_FIRST, m_breakColumnsFirst);
  DDX_Check(dx, IDC_ONE_SHEET_PER_TABLE, m_oneSheetPerTable);
  DDX_Check(dx, IDC_FAST_EXPORT, m_fastExport);
}

void CTableOptionsDlg::OnOK() {
  // A refused count leaves the dialog open with no setting written.
  if (!UpdateData(true)) return;
  // The flag selects the orientation: false is portrait, true is landscape.
  SetLinesPerTableInWord(false, m_linesPortrait);
  SetLinesPerTableInWord(true, m_linesLandscape);
  // A count left at its default stays unsaved, so the export keeps narrowing it by width.
  if (m_columnsPortrait != GetColumnsPerTableInWord(false) || IsColumnsPerTableInWordSaved(false))
    SetColumnsPerTableInWord(false, m_columnsPortrait);
  // The comparison has to read the setting before it is written. If 12 is in force without having
  // been saved and the field still says 12, nothing is stored; 13 would be stored, and a count
  // saved earlier is stored again even when unchanged.
  if (m_columnsLandscape != GetColumnsPerTableInWord(true) || IsColumnsPerTableInWordSaved(true))
    SetColumnsPerTableInWord(true, m_columnsLandscape);
  SetIsTotalBefore(m_totalBefore != 0);
  SetIsBreakColumnsFirst(m_breakColumnsFirst != 0);
  SetIsOneSheetPerTable(m_oneSheetPerTable != 0);
  SetIsFastExport(m_fastExport != 0);
  // The base class's OnOK is not called, so the dialog has to be ended here.
  EndDialog(IDOK);
}

}  // namespace zizuzoz
