#include "mailer/editor/RecipientsWindows.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <clocale>

#include "mailer/editor/MailWindow.h"
#include "mailer/sending/Recipients.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace postrel {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }
auto& Ask() { return platform::ui::Prompter(); }

// The prompter puts its boxes over the program's top window: the picker,
// which stays on top, is that window while it asks, so its box opens above
// it and modal to it.
int AskFrom(wxWindow* asking, const std::string& text, const std::string& caption, unsigned type) {
  wxWeakRef<wxWindow> was = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (wxTheApp) wxTheApp->SetTopWindow(asking);
  const int answer = Ask().MessageBox(text, caption, type);
  if (wxTheApp) wxTheApp->SetTopWindow(was.get());
  return answer;
}

// A refused recipients file: the table's sentence, Jet's own words after it.
std::string RefusalOf(const platform::jet::JetError& e) {
  return LoadResString(e.Number() == 3343 ? 1021 : 1022) + " (" + e.Description() + ")";
}

char DecimalSeparator() {
  const std::lconv* l = std::localeconv();
  return l && l->decimal_point && *l->decimal_point ? *l->decimal_point : '.';
}

}  // namespace

int TestRecipientsSource(bool showSuccess, const std::string& path, const std::string& table,
                         const std::string& emailColumn, const ConditionList& condition) {
  SRecipientCount r = CountRecipients(path, table, emailColumn, condition);
  if (r.code != ECountResult::ok) {
    // the whole text: an engine's message may hold ";"
    if (r.code == ECountResult::queryRefused)
      Ask().MessageBox(r.error + "\r\n\r\n" + r.statement, LoadResString(389),
                       MB_OK | MB_ICONEXCLAMATION);
    else
      Ask().MessageBox(r.error, LoadResString(390), MB_OK | MB_ICONSTOP);
    return -2;
  }
  if (r.count > 0) {
    if (showSuccess)
      Ask().MessageBox(LoadResString(386) + "\r\n" + std::to_string(r.count) + LoadResString(387),
                       platform::ui::AppTitle(), MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  Ask().MessageBox(LoadResString(386) + "\r\n" + LoadResString(388), platform::ui::AppTitle(),
                   MB_OK | MB_ICONEXCLAMATION);
  return -1;
}

// ---------------------------------------------------------------- builder

std::function<int(CSQLQueryDialog&)> CSQLQueryDialog::Runner = [](CSQLQueryDialog& d) {
  return d.ShowModal();
};

CSQLQueryDialog::CSQLQueryDialog(wxWindow* parent, SConditionTarget target, std::string dbPath,
                                 std::string table, std::string emailField)
    : wxDialog(parent, wxID_ANY, W(LoadResString(409)), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_target(target),
      m_dbPath(std::move(dbPath)),
      m_table(std::move(table)),
      m_email(std::move(emailField)) {
  SetName("frmSQLQuery");
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  lvwField = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(220, 180),
                            wxLC_REPORT | wxLC_SINGLE_SEL);
  lvwField->AppendColumn("FieldName", wxLIST_FORMAT_LEFT, 120);
  lvwField->AppendColumn("Type", wxLIST_FORMAT_LEFT, 90);
  lvwField->AppendColumn("FieldType", wxLIST_FORMAT_LEFT, 0);
  lvwCondition = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(360, 180),
                                wxLC_REPORT | wxLC_SINGLE_SEL);
  lvwCondition->AppendColumn("Condition", wxLIST_FORMAT_LEFT, 340);
  lists->Add(lvwField, 0, wxEXPAND | wxALL, 4);
  lists->Add(lvwCondition, 1, wxEXPAND | wxALL, 4);
  top->Add(lists, 1, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, W(LoadResString(412))), 0,
           wxALIGN_CENTER_VERTICAL | wxALL, 4);
  cmbMathOperator = new wxChoice(this, wxID_ANY);
  row->Add(cmbMathOperator, 0, wxALL, 4);
  row->Add(new wxStaticText(this, wxID_ANY, W(LoadResString(413))), 0,
           wxALIGN_CENTER_VERTICAL | wxALL, 4);
  txtValue = new wxTextCtrl(this, wxID_ANY);
  // room for a value of 30 characters, plus the box's own margins
  txtValue->SetMinSize(
      wxSize(txtValue->GetSizeFromTextSize(txtValue->GetTextExtent(wxString('W', 30)).x).x, -1));
  row->Add(txtValue, 1, wxALL, 4);
  cmdStdValue = new wxButton(this, wxID_ANY, "v", wxDefaultPosition, wxSize(28, -1));
  row->Add(cmdStdValue, 0, wxALL, 4);
  row->Add(new wxStaticText(this, wxID_ANY, W(LoadResString(414))), 0,
           wxALIGN_CENTER_VERTICAL | wxALL, 4);
  cmbLogicalOperator = new wxChoice(this, wxID_ANY);
  row->Add(cmbLogicalOperator, 0, wxALL, 4);
  top->Add(row, 0, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto button = [&](wxButton*& b, const std::string& text) {
    b = new wxButton(this, wxID_ANY, W(text));
    buttons->Add(b, 0, wxALL, 4);
  };
  button(cmdIns, StripAccessKeys(LoadResString(236)));
  button(cmdEdit, LoadResString(417));
  button(cmdRemove, LoadResString(418));
  button(cmdClear, LoadResString(419));
  button(cmdTestQuery, LoadResString(416));
  button(cmdApply, LoadResString(185));
  button(cmdClose, LoadResString(415));
  top->Add(buttons, 0, wxALIGN_RIGHT);
  // the sizer sizes the window: nothing is cut off at its own or its minimum size
  SetSizerAndFit(top);
  SetMinSize(GetSize());
  lvwField->Bind(wxEVT_LIST_ITEM_SELECTED,
                 [this](wxListEvent& e) { ChooseField(static_cast<int>(e.GetIndex())); });
  lvwCondition->Bind(wxEVT_LIST_ITEM_SELECTED,
                     [this](wxListEvent& e) { ChooseCondition(static_cast<int>(e.GetIndex())); });
  lvwCondition->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_DELETE || e.GetKeyCode() == WXK_BACK) Remove();
    e.Skip();
  });
  cmdStdValue->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::unique_ptr<wxMenu> menu = KeywordMenu();
    PopupMenu(menu.get(), cmdStdValue->GetPosition() + wxPoint(cmdStdValue->GetSize().x, 0));
  });
  txtValue->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
    ValueKeyUp(e.GetKeyCode());
    e.Skip();
  });
  cmdIns->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Insert(); });
  cmdEdit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Edit(); });
  cmdRemove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Remove(); });
  cmdClear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Clear(); });
  cmdTestQuery->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TestFilter(); });
  cmdApply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); });
  cmdClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
}

bool CSQLQueryDialog::Load(const std::string& crypted) {
  platform::jet::TableDef def;
  std::string error;
  try {
    platform::jet::Database db = platform::jet::Database::Open(m_dbPath, true);
    if (!ReadSourceColumns(db, m_table, def, error)) {
      Ask().MessageBox(error, LoadResString(390), MB_OK | MB_ICONSTOP);
      return false;
    }
  } catch (const platform::jet::JetError& e) {
    Ask().MessageBox(RefusalOf(e), LoadResString(390), MB_OK | MB_ICONSTOP);
    return false;
  }
  for (const auto& f : def.fields) {
    long i = lvwField->InsertItem(lvwField->GetItemCount(), W(f.name));
    lvwField->SetItem(i, 1, platform::jet::FieldTypeName(f.type));
    lvwField->SetItem(i, 2, std::to_string(static_cast<int>(f.type)));
  }
  if (!def.fields.empty()) {
    m_fieldType = static_cast<int>(def.fields[0].type);
    lvwField->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  FillOperatorLists();
  if (!crypted.empty()) {
    ConditionList rows;
    if (GetDecryptedCondition(crypted, rows, error))
      builder.rows = rows;
    else
      Ask().MessageBox(error, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
  }
  ShowRows();
  return true;
}

std::unique_ptr<wxMenu> CSQLQueryDialog::KeywordMenu() {
  auto menu = std::make_unique<wxMenu>();
  auto add = [&](int index, unsigned text) {
    const int id = wxWindow::NewControlId();
    menu->Append(id, W(LoadResString(text)));
    menu->Bind(
        wxEVT_MENU, [this, index](wxCommandEvent&) { txtValue->SetValue(W(KeywordOfItem(index))); },
        id);
  };
  if (m_fieldType == 1) {
    add(1, 436);
    add(3, 437);
    menu->AppendSeparator();
    add(5, 438);
    add(7, 439);
  } else {
    const int id = wxWindow::NewControlId();
    menu->Append(id, "Null");
    menu->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { txtValue->SetValue(W(KeywordOfItem(0))); }, id);
  }
  return menu;
}

void CSQLQueryDialog::ValueKeyUp(int keyCode) {
  if (keyCode == WXK_DELETE || keyCode == WXK_BACK) return;
  const std::string text = U(txtValue->GetValue());
  const std::string tail = KeywordTail(text, g_nLanguage);
  if (tail.empty()) return;
  txtValue->ChangeValue(W(text + tail));
  txtValue->SetSelection(1, static_cast<long>(1 + tail.size()));
}

void CSQLQueryDialog::FillOperatorLists() {
  cmbMathOperator->Clear();
  cmbMathOperator->Append(W(LoadResString(430)));
  cmbMathOperator->Append(W(LoadResString(431)));
  if (m_fieldType == 4 || m_fieldType == 8) {
    cmbMathOperator->Append(W(LoadResString(432)));
    cmbMathOperator->Append(W(LoadResString(433)));
  }
  cmbLogicalOperator->Clear();
  cmbLogicalOperator->Append(W(LoadResString(434)));
  cmbLogicalOperator->Append(W(LoadResString(435)));
}

std::string CSQLQueryDialog::SelectedField() const {
  long i = lvwField->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  return i < 0 ? "" : U(lvwField->GetItemText(i, 0));
}

void CSQLQueryDialog::ChooseField(int row) {
  if (row < 0 || row >= lvwField->GetItemCount()) return;
  long type = 10;
  lvwField->GetItemText(row, 2).ToLong(&type);
  m_fieldType = static_cast<int>(type);
  FillOperatorLists();
  txtValue->Clear();
}

void CSQLQueryDialog::ChooseCondition(int row) {
  if (row < 0 || row >= static_cast<int>(builder.rows.size())) return;
  builder.selected = row;
  const SConditionRow& r = builder.rows[row];
  if (r.isBond) {
    txtValue->Clear();
    cmbMathOperator->SetSelection(wxNOT_FOUND);
    cmbLogicalOperator->SetSelection(std::atoi(r.op.c_str()));
    return;
  }
  txtValue->SetValue(W(r.value));
  for (int i = 0; i < lvwField->GetItemCount(); ++i)
    if (U(lvwField->GetItemText(i, 0)) == r.field)
      lvwField->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  const int op = std::atoi(r.op.c_str());
  cmbMathOperator->SetSelection(op < static_cast<int>(cmbMathOperator->GetCount()) ? op
                                                                                   : wxNOT_FOUND);
  cmbLogicalOperator->SetSelection(wxNOT_FOUND);
}

bool CSQLQueryDialog::Refused(EValueCheck check) {
  if (check == EValueCheck::incorrectValue) {
    Ask().MessageBox(LoadResString(1025), LoadResString(1026), MB_OK | MB_ICONINFORMATION);
    txtValue->Clear();
    return true;
  }
  if (check == EValueCheck::incorrectOperator) {
    Ask().MessageBox(LoadResString(1027), LoadResString(1028),
                     MB_OK | MB_ICONINFORMATION);
    cmbMathOperator->SetSelection(wxNOT_FOUND);
    return true;
  }
  return false;
}

void CSQLQueryDialog::Insert() {
  EValueCheck check = EValueCheck::ok;
  if (builder.Insert(SelectedField(), m_fieldType, cmbMathOperator->GetSelection(),
                     U(txtValue->GetValue()), cmbLogicalOperator->GetSelection(),
                     DecimalSeparator(), check))
    ShowRows();
  else
    Refused(check);
}

void CSQLQueryDialog::Edit() {
  EValueCheck check = EValueCheck::ok;
  if (builder.Edit(SelectedField(), m_fieldType, cmbMathOperator->GetSelection(),
                   U(txtValue->GetValue()), cmbLogicalOperator->GetSelection(), DecimalSeparator(),
                   check))
    ShowRows();
  else
    Refused(check);
}

void CSQLQueryDialog::Remove() {
  builder.Remove();
  ShowRows();
}

void CSQLQueryDialog::Clear() {
  builder.rows.clear();
  builder.selected = -1;
  ShowRows();
}

void CSQLQueryDialog::ShowRows() {
  lvwCondition->DeleteAllItems();
  for (size_t i = 0; i < builder.rows.size(); ++i) {
    long at = lvwCondition->InsertItem(static_cast<long>(i), W(builder.rows[i].text));
    if (builder.rows[i].isBond) lvwCondition->SetItemTextColour(at, *wxBLUE);
  }
  if (builder.selected >= 0 && builder.selected < lvwCondition->GetItemCount())
    lvwCondition->SetItemState(builder.selected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CSQLQueryDialog::TestFilter() {
  TestRecipientsSource(true, m_dbPath, m_table, m_email, builder.rows);
}

bool CSQLQueryDialog::Apply() {
  const std::string s = GetCondition(builder.rows);
  if (!s.empty()) {
    if (TestRecipientsSource(false, m_dbPath, m_table, m_email, builder.rows) != 0) return false;
    if (m_target.condition) *m_target.condition = s;
    if (m_target.crypted) *m_target.crypted = GetCryptedCondition(builder.rows);
    if (m_target.isConditionLabel) {
      m_target.isConditionLabel->SetToolTip(W(s));
      m_target.isConditionLabel->Show();
    }
  } else {
    if (m_target.condition) m_target.condition->clear();
    if (m_target.crypted) m_target.crypted->clear();
    if (m_target.isConditionLabel) m_target.isConditionLabel->Hide();
  }
  if (IsModal()) EndModal(wxID_OK);
  return true;
}

// ---------------------------------------------------------------- picker

CSelDatabaseWindow::CSelDatabaseWindow(CMailWindow* mail)
    : wxFrame(mail ? mail->GetMDIParent() : nullptr, wxID_ANY, W(LoadResString(187)),
              wxDefaultPosition, wxSize(620, 520),
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP | wxFRAME_FLOAT_ON_PARENT),
      m_mail(mail) {
  SetName("frmSelDatabase");
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  objDir = new wxGenericDirCtrl(this, wxID_ANY, wxDirDialogDefaultFolderStr, wxDefaultPosition,
                                wxSize(260, 300), wxDIRCTRL_3D_INTERNAL,
                                "Jet (*.mdb;*.qes;*.lst)|*.mdb;*.qes;*.lst");
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, W(LoadResString(183))), 0, wxALL, 2);
  lstTable = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(160, 130));
  column->Add(lstTable, 1, wxEXPAND | wxALL, 2);
  column->Add(new wxStaticText(this, wxID_ANY, W(LoadResString(184))), 0, wxALL, 2);
  lstFields = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(160, 130));
  column->Add(lstFields, 1, wxEXPAND | wxALL, 2);
  lists->Add(objDir, 1, wxEXPAND | wxALL, 4);
  lists->Add(column, 1, wxEXPAND);
  top->Add(lists, 1, wxEXPAND);
  lblSelDataBase = new wxStaticText(this, wxID_ANY, "");
  lblIsCondition = new wxStaticText(this, wxID_ANY, W(LoadResString(384)));
  lblIsCondition->Hide();
  top->Add(lblSelDataBase, 0, wxALL, 4);
  top->Add(lblIsCondition, 0, wxALL, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  cmdSetCondition = new wxButton(this, wxID_ANY, W(LoadResString(385)));
  cmdApply = new wxButton(this, wxID_ANY, W(LoadResString(185)));
  cmdCancel = new wxButton(this, wxID_ANY, W(LoadResString(186)));
  for (wxButton* b : {cmdSetCondition, cmdApply, cmdCancel}) buttons->Add(b, 0, wxALL, 4);
  top->Add(buttons, 0, wxALIGN_RIGHT);
  SetSizer(top);
  cmdApply->Disable();
  cmdSetCondition->Disable();
  objDir->Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, [this](wxTreeEvent&) {
    if (m_loading) return;
    const std::string path = U(objDir->GetPath());
    if (platform::files::FileExists(path))
      FileClicked(path);
    else
      FolderChanged(path);
  });
  lstTable->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { TableClicked(U(e.GetString())); });
  lstFields->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { ColumnClicked(U(e.GetString())); });
  lstFields->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { ApplyChoice(); });
  cmdSetCondition->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetCondition(); });
  cmdApply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplyChoice(); });
  cmdCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
}

std::string CSelDatabaseWindow::Folder() const {
  const std::string path = U(objDir->GetPath());
  if (platform::files::FileExists(path)) return U(wxFileName(W(path)).GetPath());
  return path;
}

void CSelDatabaseWindow::ClearCondition() {
  m_strCondition.clear();
  m_strCryptedCondition.clear();
  lblIsCondition->Hide();
}

void CSelDatabaseWindow::Load() {
  CMailWindow* mail = m_mail.get();
  m_loading = true;
  if (mail && !mail->m_strDatabasePath.empty() &&
      platform::files::FileExists(mail->m_strDatabasePath)) {
    objDir->SetPath(W(mail->m_strDatabasePath));
    m_loading = false;
    FileClicked(mail->m_strDatabasePath);
    if (lstTable->SetStringSelection(W(mail->m_strDatabaseTable))) {
      TableClicked(mail->m_strDatabaseTable);
      if (lstFields->SetStringSelection(W(mail->m_strDatabaseFields))) {
        ColumnClicked(mail->m_strDatabaseFields);
        if (!mail->m_strCryptedCondition.empty()) {
          m_strCryptedCondition = mail->m_strCryptedCondition;
          m_strCondition = mail->m_strCondition;
          lblIsCondition->Show();
        }
      }
    }
  } else {
    std::string last = ReadSetting("Recent Db Path", "LastDir");
    if (last.empty() || !platform::files::FolderExists(last)) last = ProgramFolder();
    objDir->SetPath(W(last));
    m_loading = false;
  }
  Layout();
}

void CSelDatabaseWindow::FolderChanged(const std::string&) {
  lstTable->Clear();
  lstFields->Clear();
  cmdApply->Disable();
  cmdSetCondition->Disable();
  ClearCondition();
}

void CSelDatabaseWindow::FileClicked(const std::string& path) {
  ClearCondition();
  cmdApply->Disable();
  cmdSetCondition->Disable();
  lblSelDataBase->SetLabel("");
  lstTable->Clear();
  lstFields->Clear();
  m_strSourcePath = path;
  try {
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    for (const std::string& t : OfferedTables(db)) lstTable->Append(W(t));
  } catch (const platform::jet::JetError& e) {
    AskFrom(this, RefusalOf(e), LoadResString(390), MB_OK | MB_ICONSTOP);
  }
}

void CSelDatabaseWindow::TableClicked(const std::string& table) {
  ClearCondition();
  cmdApply->Disable();
  cmdSetCondition->Disable();
  lblSelDataBase->SetLabel("");
  lstFields->Clear();
  CMailWindow* mail = m_mail.get();
  if (mail) mail->lstFields->Clear();
  platform::jet::TableDef def;
  std::string error;
  try {
    platform::jet::Database db = platform::jet::Database::Open(m_strSourcePath, true);
    if (!ReadSourceColumns(db, table, def, error)) {
      AskFrom(this, error, LoadResString(390), MB_OK | MB_ICONSTOP);
      return;
    }
  } catch (const platform::jet::JetError& e) {
    AskFrom(this, RefusalOf(e), LoadResString(390), MB_OK | MB_ICONSTOP);
    return;
  }
  for (const auto& f : def.fields) {
    if (f.name.empty()) continue;
    lstFields->Append(W(f.name));
    if (mail) mail->lstFields->Append(W(f.name));
  }
}

void CSelDatabaseWindow::ColumnClicked(const std::string& column) {
  lblSelDataBase->SetLabel(W(LoadResString(190) + " " + column));
  ClearCondition();
  cmdApply->Enable();
  cmdSetCondition->Enable();
}

void CSelDatabaseWindow::SetCondition() {
  if (lstTable->GetSelection() == wxNOT_FOUND || lstFields->GetSelection() == wxNOT_FOUND) return;
  SetWindowStyleFlag(GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
  CSQLQueryDialog dialog(this, {&m_strCondition, &m_strCryptedCondition, lblIsCondition},
                         m_strSourcePath, U(lstTable->GetStringSelection()),
                         U(lstFields->GetStringSelection()));
  if (dialog.Load(m_strCryptedCondition)) CSQLQueryDialog::Runner(dialog);
  SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
  Layout();
}

void CSelDatabaseWindow::ApplyChoice() {
  CMailWindow* mail = m_mail.get();
  if (!mail || lstTable->GetSelection() == wxNOT_FOUND || lstFields->GetSelection() == wxNOT_FOUND)
    return;
  const std::string table = U(lstTable->GetStringSelection()),
                    column = U(lstFields->GetStringSelection());
  mail->m_strDatabasePath = m_strSourcePath;
  mail->m_strDatabaseTable = table;
  mail->m_strDatabaseFields = column;
  mail->m_strCondition = m_strCondition;
  mail->m_strCryptedCondition = m_strCryptedCondition;
  mail->lblDataSource->SetLabel(
      W(LoadResString(188) + U(wxFileName(W(m_strSourcePath)).GetFullName()) + "\r\n" +
        LoadResString(189) + table + "\r\n" + LoadResString(190) + " " + column));
  mail->lblDataSource->SetForegroundColour(*wxBLUE);
  mail->lblDataSource->Show();
  if (!m_strCondition.empty()) {
    mail->lblIsCondition->SetToolTip(W(m_strCondition));
    mail->lblIsCondition->Show();
  } else {
    mail->lblIsCondition->Hide();
  }
  mail->lblFieldsSel->Show();
  mail->lstFields->Show();
  mail->ApplyLayout();
  WriteSetting("Recent Db Path", "LastDir", Folder());
  // A list this user cannot write serves its addresses; the mailing's
  // tracking cannot go there, and the mailing is greyed while it is asked for.
  if (!platform::jet::CanWriteFile(m_strSourcePath))
    AskFrom(this, LoadResString(1090, {m_strSourcePath}), platform::ui::AppTitle(), MB_OK | MB_ICONINFORMATION);
  Destroy();
}

}  // namespace postrel
