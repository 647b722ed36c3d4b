/*
 * Shows a CErrorMessageTable in a wxGrid and keeps the two in step while the user edits. The table
 * holds the texts and the grid shows them: OnInitDialog fills the grid through ShowCell, opening
 * an editor asks the table for the text to start from, and closing it sends the typed text back
 * through EndEdit and redraws the cell. OnOK stores an edit still in progress, then lets the table
 * collect the customised texts into m_custom and ends with IDOK or IDCANCEL.
 */
#include "authoring/dialogs/ErrorMessageDlg.h"

#include <wx/button.h>
#include <wx/grid.h>

#include "nuvcmn/Language.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

const wxColour kStandardColour(200, 200, 200), kCustomColour(0, 0, 200);

CDialogTemplate ErrorTemplate() {
  return {CErrorMessageDlg::IDD,
          "Messages d'erreur",
          472,
          193,
          true,
          false,
          {{IDOK, CtrlKind::Button, "OK", 415, 156, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 415, 174, 50, 14}}};
}

}  // namespace

CErrorMessageDlg::CErrorMessageDlg(const CQuestionnaire& questionnaire, std::uint32_t uiLanguage, wxWindow* parent)
    : CDialog(ErrorTemplate(), parent), m_questionnaire(questionnaire), m_uiLanguage(uiLanguage),
      m_table(questionnaire) {}

CErrorMessageDlg::~CErrorMessageDlg() = default;

bool CErrorMessageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_grid = new wxGrid(GetSafeHwnd(), WxIdOf(IDC_GRID));
  RegisterControl(IDC_GRID, m_grid);
  const int columns = m_table.GetColumnCount(), rows = m_table.GetRowCount();
  m_grid->CreateGrid(rows, columns);
  m_grid->EnableEditing(true);
  m_grid->SetRowLabelSize(320);
  m_grid->SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_TOP);
  m_grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
  for (int c = 0; c < columns; ++c) {
    // The table knows its columns by language id, so the id is turned back into an index to reach
    // the name and abbreviation.
    const int index = m_questionnaire.FindLanguage(m_table.GetLanguage(c));
    const CLanguage& language = m_questionnaire.GetLanguage(index);
    m_grid->SetColLabelValue(c, wxString::FromUTF8(language.GetName() + ": " + language.GetAbbreviation()));
    m_grid->SetColSize(c, 200);
  }
  for (int r = 0; r < rows; ++r) {
    // Row labels are in the interface language, whatever the languages of the columns.
    m_grid->SetRowLabelValue(r, wxString::FromUTF8(CQuestionnaire::GetStandardErrorMessage(
                                    m_uiLanguage, CErrorMessageTable::KindOfRow(r))));
    for (int c = 0; c < columns; ++c) ShowCell(r, c);
  }
  // A standard text is not edited: the editor starts empty.
  m_grid->Bind(wxEVT_GRID_EDITOR_SHOWN, [this](wxGridEvent& event) {
    // wxGrid sends this event before the editor reads the cell, so the text set here is the one
    // the editor opens with.
    m_grid->SetCellValue(event.GetRow(), event.GetCol(),
                         wxString::FromUTF8(m_table.BeginEdit(event.GetRow(), event.GetCol())));
    event.Skip();
  });
  // The value is stored once the editor has gone.
  m_grid->Bind(wxEVT_GRID_EDITOR_HIDDEN, [this](wxGridEvent& event) {
    const int row = event.GetRow(), column = event.GetCol();
    // wxGrid sends the hidden event before it writes the typed text into the cell, so reading the
    // value at once would give the old one. Row and column are copied because the event is gone
    // when the call runs.
    m_grid->CallAfter([this, row, column] {
      m_table.EndEdit(row, column, m_grid->GetCellValue(row, column).utf8_string());
      ShowCell(row, column);
    });
    event.Skip();
  });
  Layout();
  return true;
}

void CErrorMessageDlg::ShowCell(int row, int column) {
  m_grid->SetCellValue(row, column, wxString::FromUTF8(m_table.GetText(row, column)));
  // The colour is worked out again at every display, since an edit can turn a standard text into a
  // custom one or back.
  m_grid->SetCellTextColour(row, column, m_table.IsStandard(row, column) ? kStandardColour : kCustomColour);
  m_grid->SetCellAlignment(row, column, wxALIGN_LEFT, wxALIGN_TOP);
}

void CErrorMessageDlg::OnSize(int width, int height) {
  CDialog::OnSize(width, height);
  // A size event can come before OnInitDialog has made the grid, which Layout uses without a test.
  if (m_grid) Layout();
}

void CErrorMessageDlg::Layout() {
  const wxSize client = GetSafeHwnd()->GetClientSize();
  for (auto [id, bottom] : {std::pair{IDOK, client.y - 38}, std::pair{IDCANCEL, client.y - 10}}) {
    wxWindow* button = GetDlgItem(id);
    if (!button) continue;
    const wxSize size = button->GetSize();
    button->Move(client.x - 10 - size.x, bottom - size.y);
  }
  m_grid->SetSize(10, 10, client.x - 10, client.y - 90);
  GetSafeHwnd()->Refresh();
}

void CErrorMessageDlg::OnOK() {
  // A cell being edited counts.
  if (m_grid && m_grid->IsCellEditControlShown()) {
    const int row = m_grid->GetGridCursorRow(), column = m_grid->GetGridCursorCol();
    m_grid->DisableCellEditControl();
    // The handler of the hidden event stores its value in a deferred call, too late for the
    // Collect below, so the text is stored here directly.
    m_table.EndEdit(row, column, m_grid->GetCellValue(row, column).utf8_string());
  }
  // Collect fills m_custom even when nothing differs from the questionnaire, so the result code is
  // what tells the caller of a change.
  const bool changed = m_table.GetRowCount() > 0 && m_table.Collect(m_custom);
  EndDialog(changed ? IDOK : IDCANCEL);
}

}  // namespace duvodi
