/*
 * Gathers two connection strings and a survey number, offering the surveys read from the first
 * database and trying out the second on request. LoadSurveys fills m_surveys, keyed by survey ID,
 * and the drop-down, whose entries carry the same ID as client data; the storage label and the
 * test query look surveys up there. Opening the drop-down copies the controls into the members and
 * reloads the list if m_edited says the first string has changed since the last successful load.
 * Picking a survey writes its number into the ID field, which can also be typed by hand.
 */
#include "campaign/dialogs/DBConnectionDlg.h"

#include <wx/combobox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "platform/odbc/Odbc.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

// OK starts disabled; UpdateOk enables it once the three edit fields have text.
ui::CDialogTemplate DBConnectionTemplate() {
  using ui::CtrlKind;
  using D = CDBConnectionDlg;
  return {D::IDD,
          "Connect to Database...",
          460,
          127,
          false,
          false,
          {{ui::IDC_STATIC, CtrlKind::Static, "NuvraField DB connection string:", 7, 9, 120, 8},
           {D::IDC_FIELD_CONNECTION, CtrlKind::Edit, "", 130, 7, 323, 14},
           {ui::IDC_STATIC, CtrlKind::Static, "Surveys:", 7, 27, 120, 8},
           {D::IDC_SURVEYS, CtrlKind::Custom, "", 130, 25, 323, 14},
           {ui::IDC_STATIC, CtrlKind::Static, "Surveys DB connection string:", 7, 45, 120, 8},
           {D::IDC_SURVEYS_CONNECTION, CtrlKind::Edit, "", 130, 43, 323, 14},
           {ui::IDC_STATIC, CtrlKind::Static, "Survey ID:", 7, 63, 120, 8},
           {D::IDC_SURVEY_ID, CtrlKind::Edit, "", 130, 61, 60, 14, ui::kCtrlNumber},
           {D::IDC_STORAGE, CtrlKind::Static, "", 200, 63, 253, 8},
           {D::IDC_BEVEL, CtrlKind::Custom, "", 7, 84, 446, 2},
           {D::IDC_TEST, CtrlKind::Button, "Test...", 7, 106, 50, 14},
           {IDOK, CtrlKind::Button, "OK", 349, 106, 50, 14, ui::kCtrlDefault | ui::kCtrlDisabled},
           {IDCANCEL, CtrlKind::Button, "Cancel", 403, 106, 50, 14}}};
}

std::string Printf(const char* pattern, std::int32_t n) {
  // The result is cut at 63 characters, so this suits only short patterns that take a single int.
  char text[64];
  std::snprintf(text, sizeof text, pattern, static_cast<int>(n));
  return text;
}

void ShowConnectionError(const platform::odbc::Error& e) {
  AfxMessageBox(
      "An error occurred attempting to connect to the database using the specified connection "
      "string. Further "
      "error information: \n\tSource: " +
          e.source + "\n\tDescription: " + e.description,
      MB_OK | MB_ICONWARNING);
}

void ShowUnknownError() {
  AfxMessageBox(
      "An unknown error occurred attempting to connect to the database using the specified "
      "connection string.",
      MB_OK | MB_ICONWARNING);
}

// The survey number of a text, as the dialog reads it (0 when none).
std::int32_t NumberOf(const std::string& text) {
  // atol skips leading blanks and stops at the first character that is no digit: "12a" gives 12,
  // and an empty text gives 0.
  return static_cast<std::int32_t>(std::atol(text.c_str()));
}

}  // namespace

CDBConnectionDlg::CDBConnectionDlg(wxWindow* parent) : CDialog(DBConnectionTemplate(), parent) {
  // Only this string decides which surveys are listed, so it alone marks the list as stale; the
  // other two fields matter to the OK button only.
  MapChange(IDC_FIELD_CONNECTION, [this] {
    m_edited = true;
    UpdateOk();
  });
  MapChange(IDC_SURVEYS_CONNECTION, [this] { UpdateOk(); });
  MapChange(IDC_SURVEY_ID, [this] { UpdateOk(); });
  MapCommand(IDC_TEST, [this] { OnTest(); });
}

wxWindow* CDBConnectionDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                wxWindow* parent) {
  if (control.id == IDC_BEVEL)
    return new wxStaticLine(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                            wxLI_HORIZONTAL);
  if (control.id == IDC_SURVEYS) {
    // The box sorts its entries by title while m_surveys is ordered by ID, so a position in one
    // means nothing in the other. Entries are therefore always identified by their client data.
    auto* combo = new wxComboBox(parent, WxIdOf(control.id), "", wxDefaultPosition, wxDefaultSize,
                                 0, nullptr, wxCB_READONLY | wxCB_SORT | wxCB_DROPDOWN);
    combo->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
      e.Skip();
      OnDropDown();
    });
    // An empty list does not open here: the focus coming to it, by a click or
    // a key, lists again as the drop-down would.
    combo->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
      // Skipping passes the event on to the control's own handling, which focus events need to
      // work properly.
      e.Skip();
      if (m_edited) CallAfterDropDown();
    });
    combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelect(); });
    return combo;
  }
  return CDialog::CreateCustomControl(control, parent);
}

wxComboBox* CDBConnectionDlg::Combo() const { return Item<wxComboBox>(IDC_SURVEYS); }

// The survey ID is exchanged as text, so an empty field stays distinct from a typed 0.
void CDBConnectionDlg::DoDataExchange(ui::CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  ui::DDX_Text(dx, IDC_FIELD_CONNECTION, m_fieldConnection);
  ui::DDX_Text(dx, IDC_SURVEYS_CONNECTION, m_surveysConnection);
  ui::DDX_Text(dx, IDC_SURVEY_ID, m_surveyIdText);
}

bool CDBConnectionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* label = Item<wxStaticText>(IDC_STORAGE)) {
    wxFont italic = label->GetFont();
    italic.SetStyle(wxFONTSTYLE_ITALIC);
    label->SetFont(italic);
  }
  // A field-work string given by the caller counts as typed: the first
  // drop-down lists again, with its messages.
  m_edited = !m_fieldConnection.empty();
  // Loads without messages, so a bad string does not greet the user with an error box. m_edited is
  // left as it is even when this succeeds.
  LoadSurveys(false);
  wxComboBox* combo = Combo();
  if (combo) {
    combo->SetSelection(wxNOT_FOUND);
    // Looks for the survey the caller preset in m_surveyId by comparing IDs held as client data.
    for (unsigned i = 0; i < combo->GetCount(); ++i)
      if (static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(combo->GetClientData(i))) ==
          m_surveyId) {
        combo->SetSelection(static_cast<int>(i));
        break;
      }
    const int selected = combo->GetSelection();
    // The ID field follows the selection, not m_surveyId: a preset 42 that is not in the list, or
    // a list that failed to load, leaves the field empty and OK disabled.
    m_surveyIdText = selected == wxNOT_FOUND
                         ? std::string()
                         : Printf("%d", static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(
                                            combo->GetClientData(selected))));
    SetDlgItemText(IDC_SURVEY_ID, m_surveyIdText);
  }
  UpdateStorageLabel();
  UpdateOk();
  return true;
}

// Answers true only when the query was read to its end. The old list is dropped first, so after
// any failure both m_surveys and the drop-down are empty. It reads m_fieldConnection, so callers
// must have brought that member up to date from the control.
bool CDBConnectionDlg::LoadSurveys(bool withMessages) {
  m_surveys.clear();
  wxComboBox* combo = Combo();
  if (combo) combo->Clear();
  // An empty string is not reported as an error, even when messages are wanted.
  if (m_fieldConnection.empty()) return false;
  try {
    platform::odbc::Connection db;
    platform::odbc::Error e;
    platform::odbc::Cursor rows;
    // COALESCE where SQL Server's own text has ISNULL: the same on every server.
    if (!db.Open(m_fieldConnection, true, e) ||
        !db.Execute(
            "SELECT SurveyID, SurveyTitle, IsUsingSQLServer, COALESCE(InterviewStorage, CASE WHEN "
            "IsUsingSQLServer = 0 THEN 0 ELSE 1 END) AS InterviewStorage, Description FROM SURVEYS "
            "WHERE "
            "Deleted = 0",
            {}, rows, e)) {
      if (withMessages) ShowConnectionError(e);
      m_surveys.clear();
      return false;
    }
    std::vector<platform::jet::Value> row;
    while (rows.Next(row, e)) {
      SSurvey s;
      s.id = row[0].ToLong(0);
      s.title = row[1].ToText();
      // A null flag counts as not using SQL Server.
      s.usesSqlServer = !row[2].IsNull() && row[2].ToLong(0) != 0;
      // The query has already replaced a null storage: with 0 if IsUsingSQLServer is 0, otherwise
      // with 1. Values outside 0 to 2 become unknown, so 2 is kept while 7 is not.
      const std::int32_t storage = row[3].ToLong(0);
      s.storage = storage >= 0 && storage <= 2 ? storage : kStorageUnknown;
      s.description = row[4].ToText();
      // If an ID came twice, emplace would keep the first survey.
      m_surveys.emplace(s.id, s);
    }
    // Next answers false both at the end of the rows and on an error; only the error number tells
    // them apart. Rows read before an error are discarded, so a partial list is never offered.
    if (e.number != 0) {
      if (withMessages) ShowConnectionError(e);
      m_surveys.clear();
      return false;
    }
    db.Close();
  } catch (const std::exception&) {
    if (withMessages) ShowUnknownError();
    m_surveys.clear();
    return false;
  }
  // The drop-down is filled only after the whole read has succeeded. The ID itself is stored in
  // the pointer value, so there is no memory behind it to free, and it must never be dereferenced.
  if (combo)
    for (const auto& [id, s] : m_surveys)
      combo->Append(wxString::FromUTF8(s.title),
                    reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
  return true;
}

void CDBConnectionDlg::UpdateStorageLabel() {
  wxComboBox* combo = Combo();
  // The label goes by the entry selected in the drop-down, so typing another number into the ID
  // field does not change it.
  const int selected = combo ? combo->GetSelection() : wxNOT_FOUND;
  std::string text;
  if (selected == wxNOT_FOUND) {
    text = "No survey selected";
  } else {
    const auto id =
        static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(combo->GetClientData(selected)));
    const auto it = m_surveys.find(id);
    // The SQL Server flag is tested before the storage kind: a survey without it reads as file
    // format even if its storage is 2.
    if (it == m_surveys.end())
      text = "Error finding survey details";
    else if (!it->second.usesSqlServer)
      text = "Interviews in file format";
    else
      switch (it->second.storage) {
        case kStorageFile:
          text = "Interviews in file format";
          break;
        case kStorageLegacySql:
          text = "Interviews in legacy SQL format";
          break;
        case kStorageSingleTable:
          text = "Interviews in single table SQL format";
          break;
        default:
          text = "Interviews in an unknown format";
          break;
      }
  }
  SetDlgItemText(IDC_STORAGE, text);
}

void CDBConnectionDlg::UpdateOk() {
  // Reads the controls rather than the members, so it works on each keystroke without UpdateData.
  // Only emptiness is checked, not whether the strings connect or the survey exists.
  EnableItem(IDOK, !GetDlgItemText(IDC_FIELD_CONNECTION).empty() &&
                       !GetDlgItemText(IDC_SURVEYS_CONNECTION).empty() &&
                       !GetDlgItemText(IDC_SURVEY_ID).empty());
}

void CDBConnectionDlg::CallAfterDropDown() {
  // Puts the reload off until the focus event has been dealt with, because it rebuilds the list
  // and may open a message box.
  if (wxWindow* w = GetSafeHwnd()) w->CallAfter([this] { OnDropDown(); });
}

void CDBConnectionDlg::OnDropDown() {
  // Has to come first, since LoadSurveys connects with the member and not with the control's text.
  UpdateData(true);
  // The mark is cleared only after a successful load, so a failed one is tried again at the next
  // drop-down. An unchanged string costs no query.
  if (m_edited && LoadSurveys(true)) m_edited = false;
  UpdateOk();
}

void CDBConnectionDlg::OnSelect() {
  wxComboBox* combo = Combo();
  const int selected = combo ? combo->GetSelection() : wxNOT_FOUND;
  if (selected != wxNOT_FOUND) {
    m_surveyIdText = Printf(
        "%d",
        static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(combo->GetClientData(selected))));
    // Member and control are set together, so GetSelectedStorageKind sees the pick without another
    // UpdateData.
    SetDlgItemText(IDC_SURVEY_ID, m_surveyIdText);
  }
  UpdateStorageLabel();
  UpdateOk();
}

int CDBConnectionDlg::GetSelectedStorageKind() const {
  // Goes by the number in the ID text, not by the drop-down's selection; a number that is not in
  // the loaded list has unknown storage.
  const auto it = m_surveys.find(NumberOf(m_surveyIdText));
  return it == m_surveys.end() ? kStorageUnknown : it->second.storage;
}

void CDBConnectionDlg::OnTest() {
  UpdateData(true);
  // The busy cursor lasts until this object leaves scope, so the early returns restore it too.
  wxBusyCursor wait;
  try {
    platform::odbc::Connection db;
    platform::odbc::Error e;
    if (!db.Open(m_surveysConnection, true, e)) {
      ShowConnectionError(e);
      return;
    }
    m_surveyId = NumberOf(m_surveyIdText);
    const int kind = GetSelectedStorageKind();
    // The table probed depends on the storage kind: for survey 42, legacy SQL gives
    // NUVDataStructure42 and every other kind, unknown included, gives Nuvra0042Interview. The
    // padding is a minimum, so 12345 keeps its five digits.
    const std::string sql = kind == kStorageLegacySql
                                ? Printf("SELECT 1 FROM NUVDataStructure%d", m_surveyId)
                                : Printf("SELECT 1 FROM Nuvra%04dInterview", m_surveyId);
    platform::odbc::Cursor rows;
    // Running the query is the whole test: it fails if the table cannot be read, and no row is
    // fetched, so an empty table passes as well.
    if (!db.Execute(sql, {}, rows, e)) {
      ShowConnectionError(e);
      return;
    }
    if (rows.IsOpen())
      AfxMessageBox("The test connection to the survey database was successful.",
                    MB_OK | MB_ICONINFORMATION);
    db.Close();
  } catch (const std::exception&) {
    ShowUnknownError();
  }
}

}  // namespace tide
