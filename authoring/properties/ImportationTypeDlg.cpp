/*
 * Shows one question's import settings and swaps its labels, fields and grid as the import type
 * changes. LoadImportFields fills m_fields when the dialog opens, DoDataExchange moves them to and
 * from the controls, and TakeImportFields turns them into m_result on OK. UpdateControlsForType
 * does the swapping and ends by writing the members to the controls, so anything typed has to be
 * read into m_fields before it runs. With a loop, a grid created at run time lies over the labels
 * and both fields and takes their place for the types that use it.
 */
#include "authoring/properties/ImportationTypeDlg.h"

#include <wx/combobox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

// Same order as the radio table in ImportSettings.cpp, and the template below must keep it too:
// the index of the checked button is what ImportTypeFromRadio gets. IDC_ODBC at index 3 gives type
// 2.
constexpr int kRadioIds[kImportRadioCount] = {
    CImportationTypeDlg::IDC_NONE,    CImportationTypeDlg::IDC_PANEL,   CImportationTypeDlg::IDC_WEB,
    CImportationTypeDlg::IDC_ODBC,    CImportationTypeDlg::IDC_VORCALL, CImportationTypeDlg::IDC_KELVAR,
    CImportationTypeDlg::IDC_VODEZAVAV, CImportationTypeDlg::IDC_LISTER};

CDialogTemplate ImportTemplate() {
  using D = CImportationTypeDlg;
  return {D::IDD,
          "Importation",
          340,
          200,
          false,
          false,
          {{D::IDC_NONE, CtrlKind::RadioButton, "Aucune", 7, 7, 140, 10, kCtrlGroup},
           {D::IDC_PANEL, CtrlKind::RadioButton, "Nuvra Panel", 7, 19, 140, 10},
           {D::IDC_WEB, CtrlKind::RadioButton, "Paramètre internet", 7, 31, 140, 10},
           {D::IDC_ODBC, CtrlKind::RadioButton, "Requête ODBC", 7, 43, 140, 10},
           {D::IDC_VORCALL, CtrlKind::RadioButton, "Champ Vorcall", 150, 7, 150, 10},
           {D::IDC_KELVAR, CtrlKind::RadioButton, "Kelvar four data", 150, 19, 150, 10},
           {D::IDC_VODEZAVAV, CtrlKind::RadioButton, "Vodezavav Ovidoz data", 150, 31, 150, 10},
           {D::IDC_LISTER, CtrlKind::RadioButton, "Champ Lister ou paramètre internet (obsolète)", 150, 43, 185, 10},
           {D::IDC_GROUP, CtrlKind::GroupBox, "Liste de saisie", 7, 58, 306, 90},
           {D::IDC_LABEL1, CtrlKind::Static, "Nom du champ :", 14, 70, 70, 8},
           {D::IDC_FIELD1, CtrlKind::Edit, "", 90, 68, 216, 12},
           {D::IDC_LABEL2, CtrlKind::Static, "Requête SQL :", 14, 86, 70, 8},
           {D::IDC_FIELD2, CtrlKind::Edit, "", 90, 84, 216, 56, kCtrlMultiLine},
           {D::IDC_CLOSED_LABEL, CtrlKind::Static, "Questions fermées avec:", 7, 156, 90, 8},
           {D::IDC_CLOSED, CtrlKind::DropList, "", 100, 154, 120, 60},
           {D::IDC_PANEL_LABEL, CtrlKind::Static, "Type mise à jour panel:", 7, 170, 90, 8},
           {D::IDC_PANEL_ACCESS, CtrlKind::DropList, "", 100, 168, 120, 60},
           {D::IDC_HIDE, CtrlKind::CheckBox, "Rendre la question invisible si importée", 7, 184, 180, 10},
           {IDOK, CtrlKind::Button, "OK", 206, 180, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 263, 180, 50, 14}}};
}

std::string Text(unsigned id) { return platform::strings::LoadString(id); }

}  // namespace

CImportationTypeDlg::CImportationTypeDlg(const CQuestion& question, const CQuestion* loop, wxWindow* parent)
    : CDialog(ImportTemplate(), parent), m_question(question), m_loop(loop) {}

void CImportationTypeDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_LABEL1, m_label1);
  DDX_Text(dx, IDC_LABEL2, m_label2);
  DDX_Text(dx, IDC_FIELD1, m_fields.field1);
  DDX_Text(dx, IDC_FIELD2, m_fields.field2);
  DDX_Radio(dx, IDC_NONE, m_fields.radio);
  DDX_CBIndex(dx, IDC_CLOSED, m_fields.closedChoice);
  DDX_Check(dx, IDC_HIDE, m_hide);
  DDX_CBIndex(dx, IDC_PANEL_ACCESS, m_fields.panelAccess);
  if (dx.Saving()) {
    m_fields.hide = m_hide != 0;
    // A negative index, which means no button checked, counts as the first one.
    if (m_fields.radio < 0) m_fields.radio = 0;
    // Row and cell numbers match one to one. m_grid is null until OnInitDialog creates it, and
    // stays null without a loop.
    if (m_grid)
      for (int row = 0; row < static_cast<int>(m_fields.cells.size()); ++row)
        m_fields.cells[static_cast<std::size_t>(row)] = m_grid->GetCellValue(row, 0).utf8_string();
  }
}

bool CImportationTypeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The lists are filled before UpdateControlsForType writes the indexes, since an index cannot be
  // selected in an empty list.
  for (unsigned id : {63979u, 63980u, 63981u})
    if (auto* combo = Item<wxChoice>(IDC_CLOSED)) combo->Append(wxString::FromUTF8(Text(id)));
  for (unsigned id : {64123u, 64124u, 64125u})
    if (auto* combo = Item<wxChoice>(IDC_PANEL_ACCESS)) combo->Append(wxString::FromUTF8(Text(id)));
  m_fields = LoadImportFields(m_question, m_loop);
  m_hide = m_fields.hide ? 1 : 0;
  // LoadImportFields has already changed type 4 to 0 for such a question, so the disabled button
  // is not the checked one here.
  EnableItem(IDC_VORCALL, m_fields.vorcallAllowed);
  for (int id : kRadioIds) GetDlgItem(id)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnImportTypeClicked(); });
  if (m_loop) {
    // Over the area from the first label to the second field, one row per loop item.
    const wxRect from = GetDlgItem(IDC_LABEL1)->GetRect();
    const wxRect to = GetDlgItem(IDC_FIELD2)->GetRect();
    const wxRect area(from.GetTopLeft(), to.GetBottomRight());
    m_grid = new wxGrid(GetDlgItem(IDC_LABEL1)->GetParent(), WxIdOf(IDC_GRID), area.GetPosition(), area.GetSize(),
                        wxBORDER_SIMPLE | wxTAB_TRAVERSAL);
    // LoadImportFields made items and cells from this same loop, so both have one entry per row.
    m_grid->CreateGrid(static_cast<int>(m_fields.items.size()), 1);
    m_grid->SetRowLabelSize(area.width / 2 - 3);
    m_grid->SetColSize(0, area.width / 2 - 3);
    m_grid->SetColLabelValue(0, wxString());
    for (int row = 0; row < m_loop->GetNbreModalite(); ++row) {
      m_grid->SetRowLabelValue(row, wxString::FromUTF8(m_loop->GetModalite(row).GetShortCaption()));
      m_grid->SetCellValue(row, 0, wxString::FromUTF8(m_fields.cells[static_cast<std::size_t>(row)]));
    }
    RegisterControl(IDC_GRID, m_grid);
  }
  UpdateControlsForType();
  return true;
}

void CImportationTypeDlg::UpdateControlsForType() {
  const std::int16_t type = ImportTypeFromRadio(m_fields.radio);
  struct Look {
    unsigned group, label1, label2;
  };
  // Types 1, 5, 6 and 7 keep these defaults, as does 0, for which the controls are hidden; a
  // label2 of 0 means no second label.
  Look look{63580, 63583, 0};
  if (type == 3) look = {63582, 63583, 0};
  if (type == 2) look = {63581, 63584, 63585};
  if (type == 4) look = {63791, 63792, 0};
  m_label1 = Text(look.label1);
  m_label2 = look.label2 ? Text(look.label2) : std::string();
  SetDlgItemText(IDC_GROUP, Text(look.group));
  const bool some = type != 0;
  const bool grid = m_grid && ImportTypeUsesGrid(type);
  auto show = [this](int id, bool on) {
    if (wxWindow* w = GetDlgItem(id)) w->Show(on);
  };
  show(IDC_GROUP, some);
  show(IDC_LABEL1, some && !grid);
  show(IDC_FIELD1, some && !grid);
  show(IDC_LABEL2, type == 2);
  show(IDC_FIELD2, type == 2);
  const bool closed = some && type != 4 && m_question.GetNbreModalite() > 0;
  show(IDC_CLOSED_LABEL, closed);
  show(IDC_CLOSED, closed);
  show(IDC_HIDE, some);
  show(IDC_PANEL_LABEL, type == 6);
  show(IDC_PANEL_ACCESS, type == 6);
  if (m_grid) m_grid->Show(grid);
  // Type 2 keeps this field as the import base, which TakeImportFields cuts at 255, so the control
  // stops typing there.
  if (auto* field = Item<wxTextCtrl>(IDC_FIELD1)) field->SetMaxLength(type == 2 ? 255 : 65535);
  UpdateData(false);
}

void CImportationTypeDlg::OnImportTypeClicked() {
  // Reads the controls first: UpdateData(false) at the end of UpdateControlsForType would
  // otherwise put back the old text and the old radio button.
  UpdateData(true);
  UpdateControlsForType();
}

void CImportationTypeDlg::OnOK() {
  if (!UpdateData(true)) return;
  m_result = TakeImportFields(m_fields);
  if (m_result.message) {
    // The refused cell is selected and focused before the message appears, so the user can see
    // which item the message is about.
    if (m_grid && m_result.cell >= 0) {
      m_grid->SelectBlock(m_result.cell, 0, m_result.cell, 0);
      m_grid->SetGridCursor(m_result.cell, 0);
      m_grid->SetFocus();
    }
    AfxMessageBox(m_result.message, MB_OK);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace duvodi
