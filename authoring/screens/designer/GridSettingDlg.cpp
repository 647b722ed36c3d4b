#include "authoring/screens/designer/GridSettingDlg.h"

#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate GridTemplate() {
  return {
      CGridSettingDlg::IDD,
      "Propri\xC3\xA9t\xC3\xA9s du quadrillage",
      186,
      96,
      true,
      false,
      {{CGridSettingDlg::IDC_SHOW, CtrlKind::CheckBox, "Afficher quadrillage", 7, 7, 110, 10,
        kCtrlGroup},
       {CGridSettingDlg::IDC_SNAP, CtrlKind::CheckBox, "&Ajuster au quadrillage", 7, 21, 110, 10},
       {0, CtrlKind::GroupBox, "Espacement", 7, 36, 110, 52},
       {0, CtrlKind::Static, "&Largeur :", 14, 52, 44, 8},
       {CGridSettingDlg::IDC_WIDTH, CtrlKind::Edit, "", 62, 50, 40, 12, kCtrlNumber},
       {0, CtrlKind::Static, "&Hauteur :", 14, 70, 44, 8},
       {CGridSettingDlg::IDC_HEIGHT, CtrlKind::Edit, "", 62, 68, 40, 12, kCtrlNumber},
       {IDOK, CtrlKind::Button, "OK", 129, 7, 50, 14, kCtrlDefault},
       {IDCANCEL, CtrlKind::Button, "Annuler", 129, 24, 50, 14}}};
}

}  // namespace

CGridSettingDlg::CGridSettingDlg(const SDesignerGrid& grid, wxWindow* parent)
    : CDialog(GridTemplate(), parent),
      m_snap(grid.m_snap ? 1 : 0),
      m_show(grid.m_show ? 1 : 0),
      m_width(grid.m_width),
      m_height(grid.m_height) {}

void CGridSettingDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, IDC_SHOW, m_show);
  DDX_Check(dx, IDC_SNAP, m_snap);
  DDX_Text(dx, IDC_WIDTH, m_width);
  DDV_MinMaxInt(dx, m_width, 1, 50);
  DDX_Text(dx, IDC_HEIGHT, m_height);
  DDV_MinMaxInt(dx, m_height, 1, 50);
}

}  // namespace duvodi
