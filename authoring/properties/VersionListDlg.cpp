/*
 * Lists a questionnaire's versions and lets the user edit them in place or, in check mode, tick
 * some of them. OnInitDialog copies each version into m_copies and all edits go to these copies,
 * so the questionnaire stays as it was. One hidden edit field serves all cells: StartEdit lays it
 * over a cell and EndEdit writes it back. OnOK collects the results from the rows. m_checkMode
 * must be set before the dialog is initialised, since check boxes and initial ticks depend on it.
 */
#include "authoring/properties/VersionListDlg.h"

#include <algorithm>

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr unsigned kScenario = 63803, kLongCaption = 63804, kNeedCaption = 63454;

CDialogTemplate VersionListTemplate() {
  return {CVersionListDlg::IDD,
          "Scénarios",
          300,
          160,
          false,
          false,
          {{CVersionListDlg::IDC_LIST, CtrlKind::Custom, "", 7, 7, 286, 124},
           {CVersionListDlg::IDC_EDIT, CtrlKind::Edit, "", 7, 7, 60, 12, kCtrlHidden},
           {IDOK, CtrlKind::Button, "OK", 186, 139, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 243, 139, 50, 14}}};
}

}  // namespace

CVersionListDlg::CVersionListDlg(const CQuestionnaire& questionnaire, wxWindow* parent)
    : CDialog(VersionListTemplate(), parent), m_questionnaire(questionnaire) {
  MapCommand(ID_INSERT, [this] { InsertVersion(); });
  MapCommand(ID_DELETE, [this] { DeleteVersion(); });
}

// Defined here because destroying m_copies needs the full CVersion, which the header only
// declares.
CVersionListDlg::~CVersionListDlg() = default;

wxWindow* CVersionListDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  m_list = new wxListView(parent, WxIdOf(IDC_LIST), wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_SINGLE_SEL);
  return m_list;
}

void CVersionListDlg::AddRow(int copy) {
  const CVersion& v = *m_copies[static_cast<std::size_t>(copy)];
  const long row = m_list->InsertItem(m_list->GetItemCount(), wxString::FromUTF8(v.GetShortCaption()));
  m_list->SetItem(row, 1, wxString::FromUTF8(v.GetLongCaption()));
  // The row remembers its copy's index, not its position: after a deletion rows move up while
  // m_copies stays as it is.
  m_list->SetItemData(row, copy);
}

bool CVersionListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_edit = Item<wxTextCtrl>(IDC_EDIT);
  if (!m_list) return true;
  if (m_checkMode) m_list->EnableCheckBoxes(true);
  m_list->AppendColumn(wxString::FromUTF8(platform::strings::LoadString(kScenario)), wxLIST_FORMAT_LEFT, 140);
  m_list->AppendColumn(wxString::FromUTF8(platform::strings::LoadString(kLongCaption)), wxLIST_FORMAT_LEFT, 140);
  for (int i = 0; i < m_questionnaire.GetVersionCount(); ++i) {
    m_copies.push_back(std::make_unique<CVersion>(m_questionnaire.GetVersion(i)));
    AddRow(i);
    // Check mode opens with every version ticked; the user unticks those not wanted.
    if (m_checkMode) m_list->CheckItem(i, true);
  }
  m_list->Bind(wxEVT_LEFT_DOWN, &CVersionListDlg::OnListClick, this);
  m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
    if (m_checkMode) return;
    wxMenu menu;
    menu.Append(WxId(ID_INSERT), wxString::FromUTF8("&Insertion\tIns"));
    menu.Append(WxId(ID_DELETE), wxString::FromUTF8("&Supprimer\tDel"));
    const int chosen = m_list->GetPopupMenuSelectionFromUser(menu);
    if (chosen == WxId(ID_INSERT)) InsertVersion();
    if (chosen == WxId(ID_DELETE)) DeleteVersion();
  });
  m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_INSERT) {
      InsertVersion();
    } else if (e.GetKeyCode() == WXK_DELETE && !m_editing) {
      DeleteVersion();
    } else if (e.GetKeyCode() == WXK_F2) {
      // Without a selection GetFirstSelected gives -1, which StartEdit ignores.
      StartEdit(static_cast<int>(m_list->GetFirstSelected()), 0);
    } else {
      e.Skip();
    }
  });
  if (m_edit) {
    // Caught in the hook so that Enter and Escape end the cell edit and do not reach the dialog's
    // OK and Cancel.
    m_edit->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER)
        EndEdit(true);
      else if (e.GetKeyCode() == WXK_ESCAPE)
        EndEdit(false);
      else
        e.Skip();
    });
    m_edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      // Leaving the field keeps the text. The test matters because EndEdit hides the field, which
      // can take the focus away once more.
      if (m_editing) EndEdit(true);
    });
  }
  return true;
}

void CVersionListDlg::OnListClick(wxMouseEvent& event) {
  // Skipped first so that the list still does its own selection and check box handling.
  event.Skip();
  int flags = 0;
  long column = 0;
  const long row = m_list->HitTest(event.GetPosition(), flags, &column);
  if (row == wxNOT_FOUND) return;
  ClickCell(static_cast<int>(row), static_cast<int>(column));
}

void CVersionListDlg::ClickCell(int row, int column) {
  if (row < 0 || row >= m_list->GetItemCount()) return;
  // The first click on a row selects it, a further click on the same row edits the cell under the
  // mouse: clicks on rows 2, 3, 3 open row 3 at the third.
  if (row == m_lastClicked) {
    StartEdit(row, column);
    return;
  }
  m_lastClicked = row;
  m_list->Select(row);
}

void CVersionListDlg::StartEdit(int row, int column) {
  if (m_checkMode || !m_edit || row < 0 || row >= m_list->GetItemCount()) return;
  wxRect cell;
  m_list->GetSubItemRect(row, column, cell);
  // The cell's rectangle is relative to the list, so the list's position is added to place the
  // field in the dialog.
  m_edit->SetSize(m_list->GetPosition().x + cell.x, m_list->GetPosition().y + cell.y, cell.width, cell.height);
  m_edit->SetMaxLength(column == 0 ? 30 : 255);
  // ChangeValue sets the text without sending a text event.
  m_edit->ChangeValue(m_list->GetItemText(row, column));
  m_edit->Show();
  m_edit->Raise();
  m_edit->SelectAll();
  m_edit->SetFocus();
  m_editing = true;
  m_editRow = row;
  m_editColumn = column;
}

void CVersionListDlg::EndEdit(bool accept) {
  if (!m_editing) return;
  // Cleared before anything else: hiding the field below can fire its focus handler, which would
  // otherwise end the edit twice.
  m_editing = false;
  if (accept) {
    // Goes through the item data because the row number no longer equals the copy's index after a
    // deletion.
    CVersion& v = *m_copies[static_cast<std::size_t>(m_list->GetItemData(m_editRow))];
    const std::string text = m_edit->GetValue().utf8_string();
    if (m_editColumn == 0)
      v.SetShortCaption(text);
    else
      v.SetLongCaption(text);
    m_list->SetItem(m_editRow, m_editColumn, m_edit->GetValue());
    // Set by any accepted edit, even one that left the text as it was.
    m_modified = true;
  }
  m_edit->Hide();
  m_list->SetFocus();
  m_list->Refresh();
}

void CVersionListDlg::InsertVersion() {
  if (m_checkMode || !m_list) return;
  // A fresh id above every other, and no caption yet: the user types it.
  std::int32_t id = 0;
  // Copies of deleted rows are counted too, so their ids are not given out again: with 1, 2 and 4
  // the new one is 5.
  for (const auto& copy : m_copies) id = std::max(id, copy->GetId());
  auto version = std::make_unique<CVersion>();
  version->m_id = id + 1;
  version->SetShortCaption({});
  m_copies.push_back(std::move(version));
  AddRow(static_cast<int>(m_copies.size()) - 1);
  const int row = m_list->GetItemCount() - 1;
  for (int i = 0; i < m_list->GetItemCount(); ++i) m_list->Select(i, false);
  m_list->Select(row);
  m_list->Focus(row);
  m_list->EnsureVisible(row);
  m_modified = true;
  StartEdit(row, 0);
}

void CVersionListDlg::DeleteVersion() {
  if (m_checkMode || !m_list) return;
  const long row = m_list->GetFirstSelected();
  if (row < 0) return;
  // Its copy stays in the dialog and is not returned.
  m_list->DeleteItem(row);
  // The rows below have moved up; with the old number kept, a first click on the row now in that
  // place would open the edit.
  m_lastClicked = -1;
  m_modified = true;
}

void CVersionListDlg::OnOK() {
  // OK during a cell edit only accepts the text; a second OK closes the dialog.
  if (m_editing) {
    EndEdit(true);
    return;
  }
  // Emptied at each attempt, as an earlier one may have stopped halfway at a missing caption.
  m_result.clear();
  m_resultIds.clear();
  for (int row = 0; row < m_list->GetItemCount(); ++row) {
    CVersion* v = m_copies[static_cast<std::size_t>(m_list->GetItemData(row))].get();
    if (v->GetShortCaption().empty()) {
      // Selects only the row without a short caption, so the user sees which one the message
      // means; the dialog stays open.
      for (int i = 0; i < m_list->GetItemCount(); ++i) m_list->Select(i, i == row);
      AfxMessageBox(kNeedCaption, MB_OK);
      m_list->SetFocus();
      return;
    }
    // These pointers belong to m_copies and are valid only as long as the dialog exists.
    m_result.push_back(v);
    if (m_checkMode && m_list->IsItemChecked(row)) m_resultIds.push_back(static_cast<std::uint32_t>(v->GetId()));
  }
  EndDialog(IDOK);
}

void CVersionListDlg::OnCancel() {
  // Cancel during a cell edit drops the typed text and leaves the dialog open.
  if (m_editing) {
    EndEdit(false);
    return;
  }
  CDialog::OnCancel();
}

}  // namespace duvodi
