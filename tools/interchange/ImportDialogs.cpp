/*
 * Collects a source, a target survey and two limits, then runs the import under a progress window.
 * The base dialog holds the target, the limits and the whole of OK; each derived dialog adds its
 * source rows and supplies the importer through MakeImporter. Values pass between controls and
 * members in DoDataExchange, so a browse handler first calls UpdateData(true), changes a member,
 * then calls UpdateData(false). The source list is refilled after a browse or when the source edit
 * loses the focus with a new text. CGaugeImportUi carries progress to the window and the cancel
 * request back.
 */
#include "tools/interchange/ImportDialogs.h"

#include <wx/combobox.h>

#include <cctype>
#include <wx/window.h>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/ImportTarget.h"
#include "platform/files/Files.h"
#include "tools/interchange/XlsxSheet.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

using namespace platform::ui;

namespace {

// kBrowseSource stands in both templates; each derived dialog maps it to its own handler, while
// kBrowseTarget is mapped once in the base.
enum : int {
  kEditConnection = 1019, kComboTable = 1020, kEditTarget = 1030, kBrowseTarget = 1029, kBrowseSource = 1031,
  kCheckInverted = 1046, kEditMaxResponses = 1015, kEditMaxNumeric = 1017, kEditWorkbook = 1101, kComboSheet = 1102,
};

constexpr const char* kNoTarget = "Selectionner un fichier cible au format Nuvra (*.qes)";  // 20103
constexpr const char* kShowNext = "Montrer les erreurs suivantes ?";                         // 61251
constexpr const char* kDatabaseFilter =
    "Toutes les bases de données|*.xls;*.xlsx;*.mdb;*.accdb|Tous les fichiers Excel (*.xls)|*.xls;*.xlsx|"
    "Tous les fichiers access (*.mdb;*.accdb)|*.mdb;*.accdb|All files|*.*||";                  // 61544
constexpr const char* kSurveyFilter = "Fichier Nuvra (*.qes)|*.qes";                           // 61232
constexpr const char* kExcelFilter = "Fichier Excel (*.xls;*.xlsx)|*.xls;*xlsx|Tous les fichiers (*.*)|*.*||";  // 64265

// The rows both dialogs share, below their source rows.
void AddCommonControls(CDialogTemplate& t, const char* invertedText) {
  // The source rows of both templates end at y 39 (27 + 12), so these start at 48. One more source
  // row would mean moving every control here and raising cy, as the buttons already reach 134 of
  // 140.
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, "Fichier Nuvra:", 7, 50, 80, 10, 0});
  t.controls.push_back({kEditTarget, CtrlKind::Edit, "", 90, 48, 180, 12, 0});
  t.controls.push_back({kBrowseTarget, CtrlKind::Button, "...", 274, 48, 20, 12, 0});
  t.controls.push_back({kCheckInverted, CtrlKind::CheckBox, invertedText, 7, 66, 200, 10, 0});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, "Nombre de réponses max:", 7, 84, 140, 10, 0});
  t.controls.push_back({kEditMaxResponses, CtrlKind::Edit, "", 150, 82, 40, 12, kCtrlNumber});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, "Nombre de valeurs numériques max:", 7, 100, 140, 10, 0});
  t.controls.push_back({kEditMaxNumeric, CtrlKind::Edit, "", 150, 98, 40, 12, kCtrlNumber});
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 190, 120, 50, 14, kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 244, 120, 50, 14, 0});
}

CDialogTemplate DatabaseTemplate() {
  CDialogTemplate t;
  t.id = 224;
  t.caption = "Import de base de données";
  t.cx = 300;
  t.cy = 140;
  t.controls = {{IDC_STATIC, CtrlKind::Static, "Chaine de connection ADO:", 7, 9, 80, 10, 0},
                {kEditConnection, CtrlKind::Edit, "", 90, 7, 180, 12, 0},
                {kBrowseSource, CtrlKind::Button, "...", 274, 7, 20, 12, 0},
                {IDC_STATIC, CtrlKind::Static, "Table ou requète:", 7, 29, 80, 10, 0},
                {kComboTable, CtrlKind::ComboBox, "", 90, 27, 204, 12, 0}};
  // Must follow the assignment above, which replaces the whole control list; the common rows are
  // appended to it.
  AddCommonControls(t, "Importer en format inversé");
  return t;
}

CDialogTemplate ExcelTemplate() {
  CDialogTemplate t;
  t.id = 351;
  t.caption = "Excel Import";
  t.cx = 300;
  t.cy = 140;
  t.controls = {{IDC_STATIC, CtrlKind::Static, "Fichier Excel:", 7, 9, 80, 10, 0},
                {kEditWorkbook, CtrlKind::Edit, "", 90, 7, 180, 12, 0},
                {kBrowseSource, CtrlKind::Button, "...", 274, 7, 20, 12, 0},
                {IDC_STATIC, CtrlKind::Static, "Feuille:", 7, 29, 80, 10, 0},
                {kComboSheet, CtrlKind::ComboBox, "", 90, 27, 204, 12, 0}};
  AddCommonControls(t, "Importer en données inversées");
  return t;
}

}  // namespace

// A null gauge is accepted here and in SetPosition, and the call then does nothing.
void CGaugeImportUi::SetStage(int range, const std::string& text) {
  if (!m_gauge) return;
  m_gauge->SetText(text);
  m_gauge->SetRange(1, range);
}

void CGaugeImportUi::SetPosition(int position) {
  if (!m_gauge) return;
  m_gauge->SetPos(position);
  // Pumping lets a click on the progress window arrive while the import loop holds the thread. It
  // can also deliver input to the dialog beneath, which is why OnOK and OnCancel test m_busy.
  if (position % 10 == 0) PumpMessages();
}

void CGaugeImportUi::ShowError(const std::string& text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); }

// Closing the application counts as a cancel too, even without a gauge, so a running import
// doesn't hold up the exit.
bool CGaugeImportUi::IsCancelRequested() {
  return (m_gauge && m_gauge->IsCancelRequested()) || AppServices().IsClosing();
}

// Turns the box's answer into the codes of IImportUi: Yes gives 1, No gives 2, and Cancel or any
// other result gives 0, which stops the import.
int CGaugeImportUi::AskShowNextErrors() {
  switch (AfxMessageBox(kShowNext, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return 1;
    case IDNO: return 2;
    default: return 0;
  }
}

CImportTableDlg::CImportTableDlg(CDialogTemplate t, wxWindow* parent) : CDialog(std::move(t), parent) {
  MapCommand(kBrowseTarget, [this] { OnBrowseTarget(); });
}

// Each range check follows the exchange of its own field, because the member holds the typed
// number only from then on. The range is the one the batch verb accepts, 0 to 32767.
void CImportTableDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kEditTarget, m_target);
  DDX_Check(dx, kCheckInverted, m_inverted);
  DDX_Text(dx, kEditMaxResponses, m_maxResponses);
  DDV_MinMaxInt(dx, m_maxResponses, 0, 32767);
  DDX_Text(dx, kEditMaxNumeric, m_maxNumeric);
  DDV_MinMaxInt(dx, m_maxNumeric, 0, 32767);
}

void CImportTableDlg::OnBrowseTarget() {
  // Brings what was typed in the other fields into the members; without it the UpdateData(false)
  // at the end would overwrite that input with older values.
  UpdateData(true);
  FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "qes";
  request.filter = kSurveyFilter;
  request.fileName = m_target;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(request, paths) || paths.empty()) return;
  m_target = paths.front();
  // Kept apart from m_target, which the user may still edit: OnOK hands both to
  // ConfirmReplaceSurvey, and they differ once another path is typed.
  m_browsedTarget = m_target;
  UpdateData(false);
}

void CImportTableDlg::OnOK() {
  // m_busy turns away a second OK delivered by the message pumping of a running import. When the
  // exchange fails, the dialog stays open with nothing started.
  if (m_busy || !UpdateData(true)) return;
  if (m_target.empty()) {
    AfxMessageBox(kNoTarget);
    return;
  }
  if (!ConfirmReplaceSurvey(m_target, m_browsedTarget)) return;
  // The dialog stays under the progress window, which alone takes input.
  m_busy = true;
  // The window is created and painted before MakeImporter, since the importers' constructors
  // already open the source and may read all of it, which can take long.
  auto gauge = std::make_unique<CGaugeDlg>(GetSafeHwnd());
  PumpMessages();
  std::unique_ptr<CDataImporter> importer = MakeImporter();
  // Keeps a plain pointer to the gauge, so the gauge may be released only after the import has
  // returned.
  CGaugeImportUi ui(gauge.get());
  const bool ok = importer->ImportIntoNewSurvey(m_target, m_inverted != 0, m_maxResponses, m_maxNumeric, &ui);
  // The progress window goes first, so that neither the opened survey nor the message about a
  // cancelled import appears beneath it.
  gauge.reset();
  m_busy = false;
  if (ok) {
    AppServices().OpenSurvey(m_target);
    EndDialog(IDOK);
    return;
  }
  // The reason was shown; the user corrects the source or the target.
  if (importer->WasCancelled()) SayImportCancelled(m_target);
}

// Ignored during an import: OnOK is still on the stack and uses this dialog's members when the
// import returns.
void CImportTableDlg::OnCancel() {
  if (!m_busy) CDialog::OnCancel();
}

CImportDatabaseDlg::CImportDatabaseDlg(wxWindow* parent) : CImportTableDlg(DatabaseTemplate(), parent) {
  MapCommand(kBrowseSource, [this] { OnBrowseDatabase(); });
  MapCommand(kComboTable, [this] { OnTablePicked(); });
}

bool CImportDatabaseDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A connection typed by hand lists its tables when the edit is left.
  if (wxWindow* edit = GetDlgItem(kEditConnection))
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      // Passes the event on, as wxWidgets needs its own focus handling to run for the edit.
      e.Skip();
      OnConnectionLeft();
    });
  return true;
}

// Reads this one control instead of calling UpdateData, which would also check the limits while
// the user may still be filling them in. The comparison avoids listing the tables again when the
// focus merely passes through, or after a browse that has already set the same text.
void CImportDatabaseDlg::OnConnectionLeft() {
  std::string text = GetDlgItemText(kEditConnection);
  if (text == m_connection) return;
  // Stored before the refill, so if an error box there makes the edit lose the focus again, the
  // same text isn't tried twice.
  m_connection = text;
  RefillTables();
}

void CImportDatabaseDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kEditConnection, m_connection);
  DDX_CBString(dx, kComboTable, m_source);
  CImportTableDlg::DoDataExchange(dx);
}

void CImportDatabaseDlg::OnBrowseDatabase() {
  // Saves the typed table or query in m_source; UpdateData(false) below writes it back to the
  // combo, and RefillTables keeps it from there.
  UpdateData(true);
  FileDialogRequest request;
  request.fileName = m_databaseFile;
  request.filter = kDatabaseFilter;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(request, paths) || paths.empty()) return;
  m_databaseFile = paths.front();
  if (m_databaseFile.size() >= 3) {
    // The generated string embeds the path, and FileOfConnection later takes it out again to
    // choose the reader.
    CDatabaseImporter::ConnectionForFile(m_databaseFile, m_connection);
    UpdateData(false);
    RefillTables();
  }
}

void CImportDatabaseDlg::RefillTables() {
  auto* combo = Item<wxComboBox>(kComboTable);
  if (!combo) return;
  std::vector<std::string> tables;
  std::string error;
  const bool ok = CDatabaseImporter::ListTables(m_connection, tables, error);
  // The list changes; what the user typed in the edit stays.
  const wxString typed = combo->GetValue();
  combo->Clear();
  for (const std::string& t : tables) combo->Append(wxString::FromUTF8(t));
  combo->SetValue(typed);
  // Shown last, when the combo is already in its final state, since the box runs messages of its
  // own.
  if (!ok) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}

// Replaces a picked name by a statement: "Clients" becomes "SELECT * FROM [Clients]".
// CDatabaseImporter recognises exactly this form and takes the sheet name back out when the source
// is a workbook, so the two must change together.
void CImportDatabaseDlg::OnTablePicked() {
  auto* combo = Item<wxComboBox>(kComboTable);
  if (!combo || combo->GetSelection() == wxNOT_FOUND) return;
  std::string name = combo->GetString(static_cast<unsigned>(combo->GetSelection())).utf8_string();
  combo->SetValue(wxString::FromUTF8("SELECT * FROM [" + name + "]"));
}

// Relies on the UpdateData(true) in OnOK having filled both members.
std::unique_ptr<CDataImporter> CImportDatabaseDlg::MakeImporter() {
  return std::make_unique<CDatabaseImporter>(m_connection, m_source);
}

CImportExcelDlg::CImportExcelDlg(wxWindow* parent) : CImportTableDlg(ExcelTemplate(), parent) {
  MapCommand(kBrowseSource, [this] { OnBrowseWorkbook(); });
}

void CImportExcelDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kEditWorkbook, m_workbook);
  DDX_CBString(dx, kComboSheet, m_sheet);
  CImportTableDlg::DoDataExchange(dx);
}

void CImportExcelDlg::OnBrowseWorkbook() {
  UpdateData(true);
  FileDialogRequest request;
  request.fileName = m_workbook;
  request.filter = kExcelFilter;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(request, paths) || paths.empty()) return;
  m_workbook = paths.front();
  // Shows the path before the sheets are listed. The edit then equals m_workbook, so leaving it
  // doesn't list them a second time.
  UpdateData(false);
  RefillSheets();
}

bool CImportExcelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (wxWindow* edit = GetDlgItem(kEditWorkbook))
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      OnWorkbookLeft();
    });
  return true;
}

// As in the database dialog, an unchanged text is ignored, so a sheet already chosen isn't reset
// when the focus merely leaves the edit.
void CImportExcelDlg::OnWorkbookLeft() {
  std::string text = GetDlgItemText(kEditWorkbook);
  if (text == m_workbook) return;
  m_workbook = text;
  RefillSheets();
}

// The sheets of an .xlsx workbook; the older .xls reader knows only the
// first sheet, which an empty name stands for.
void CImportExcelDlg::RefillSheets() {
  auto* combo = Item<wxComboBox>(kComboSheet);
  if (!combo) return;
  // Unlike RefillTables, this drops the typed text too, because a sheet name belongs to the
  // previous workbook.
  combo->Clear();
  std::string lower = m_workbook;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The length is tested first because size() - 5 would wrap round for a shorter name. For
  // anything but .xlsx the combo stays empty, so m_sheet is empty on OK.
  if (lower.size() < 5 || lower.compare(lower.size() - 5, 5, ".xlsx") != 0) return;
  std::string error;
  std::vector<std::string> sheets;
  // The workbook's parts, not its cells: the sheets are read on import.
  CXlsxSheetStream workbook;
  if (!workbook.OpenFile(m_workbook, "", &sheets, error)) {
    AfxMessageBox(DatabaseErrorText("Excel", error), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  for (const std::string& name : sheets) combo->Append(wxString::FromUTF8(name));
  // With the first sheet preselected, OK works without a choice in the list.
  if (!sheets.empty()) combo->SetSelection(0);
}

std::unique_ptr<CDataImporter> CImportExcelDlg::MakeImporter() {
  return std::make_unique<CExcelImporter>(m_workbook, m_sheet);
}

}  // namespace nuvratools
