/*
 * Builds the Dimensions import window and turns its fields into one import run. The browse button
 * and the connection editor first pull the edits into the members, change them, then push them
 * back. OK pulls them again, checks target and connection, asks about replacing the target and
 * fills one argument block, which goes to either the interview importer or the column-wise one.
 * The survey opens and the window closes only after a run that succeeded without being cancelled.
 */
#include "tools/app/ImportDimensionsDlg.h"

#include <wx/utils.h>

#include <cctype>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/DataLinkDlg.h"
#include "tools/app/ToolsDocument.h"
#include "tools/dimensions/DimensionsColumnImport.h"
#include "tools/dimensions/DimensionsImport.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/ImportTarget.h"
#include "tools/spss/SPSSTools.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

enum : int {
  kConnection = 1019,
  kConnectionButton = 1031,
  kRespondentId = 1020,
  kNote = 1062,
  kTarget = 1002,
  kTargetBrowse = 1003,
  kNumericDk = 1005,
  kSystemDk = 1004,
  kInverted = 1060,
  kGroupDk = 1061,
  kExpandLevel = 1063,
  kPrefix = 1064,
};

CDialogTemplate DimensionsTemplate() {
  CDialogTemplate t;
  t.id = CImportDimensionsDlg::IDD;
  t.caption = "Import dimensions";
  t.cx = 330;
  t.cy = 176;
  // The text is set 2 units below the y passed in, so a label and its edit are given the same y: 7
  // puts the caption at 9 beside the edit at 7.
  auto label = [](const char* text, int y, int cy = 10) {
    return CDialogControl{IDC_STATIC, CtrlKind::Static, text, 7, y + 2, 110, cy, 0};
  };
  auto check = [](int id, const char* text, int y) {
    return CDialogControl{id, CtrlKind::CheckBox, text, 7, y, 316, 10, 0};
  };
  t.controls = {
      label("Connection Dimensions:", 7),
      {kConnection, CtrlKind::Edit, "", 120, 7, 178, 12, 0},
      {kConnectionButton, CtrlKind::Button, "...", 303, 7, 20, 12, 0},
      label("Respondent ID:", 23),
      {kRespondentId, CtrlKind::Edit, "", 120, 23, 80, 12, 0},
      {kNote, CtrlKind::Static, "", 205, 22, 118, 16, 0},
      label("Fichier cible Nuvra:", 39),
      {kTarget, CtrlKind::Edit, "", 120, 39, 178, 12, 0},
      {kTargetBrowse, CtrlKind::Button, "...", 303, 39, 20, 12, 0},
      label("Numeric DK values:", 55),
      {kNumericDk, CtrlKind::Edit, "", 120, 55, 203, 12, 0},
      label("Libellé non-réponse par défaut:", 71),
      {kSystemDk, CtrlKind::Edit, "", 120, 71, 203, 12, 0},
      check(kGroupDk, "Grouper les NR dans la modalité système", 88),
      check(kInverted, "Importer en données inversées", 101),
      check(kPrefix, "Préfixer les sous-questions avec le raccourci des parents", 114),
      label("Développer boucle si niveau <:\n(0 pour toujours,1 jamais, 2 grids)", 127, 20),
      {kExpandLevel, CtrlKind::Edit, "", 120, 130, 30, 12, 0},
      {IDOK, CtrlKind::Button, "OK", 215, 156, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 273, 156, 50, 14, 0}};
  return t;
}

}  // namespace

CImportDimensionsDlg::CImportDimensionsDlg(wxWindow* parent)
    : CDialog(DimensionsTemplate(), parent) {
  MapCommand(kConnectionButton, [this] { OnConnection(); });
  MapCommand(kTargetBrowse, [this] {
    // The edits are read first, otherwise the write-back below would replace text typed in the
    // other fields with older member values.
    UpdateData(true);
    ui::FileDialogRequest r;
    r.open = false;
    r.defaultExtension = "qes";
    r.filter = ToolsText(61232);
    r.fileName = m_target;
    std::vector<std::string> paths;
    if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return;
    // Both members take the path, so OK can hand over what the file dialog returned next to what
    // the edit holds by then.
    m_target = m_browsedTarget = paths.front();
    UpdateData(false);
  });
}

void CImportDimensionsDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kConnection, m_connection);
  ui::DDX_Text(dx, kRespondentId, m_respondentId);
  ui::DDX_Text(dx, kTarget, m_target);
  ui::DDX_Text(dx, kNumericDk, m_numericDk);
  ui::DDX_Text(dx, kSystemDk, m_systemDk);
  ui::DDX_Check(dx, kGroupDk, m_groupDk);
  ui::DDX_Check(dx, kInverted, m_inverted);
  ui::DDX_Check(dx, kPrefix, m_prefix);
  ui::DDX_Text(dx, kExpandLevel, m_expandLevel);
}

// The id is compared without regard to case, so "RespondentSerial" shows the note and another name
// clears it. The member is read, not the edit, so typed text counts only after an
// UpdateData(true).
void CImportDimensionsDlg::ShowNote() {
  std::string id = m_respondentId;
  // tolower needs a value that fits an unsigned char; without the cast an accented byte could
  // reach it as a negative number.
  for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool serial = id == "respondentserial";
  SetDlgItemText(kNote, serial ? ToolsText(63960) : std::string());
}

// The Dimensions data-link helper is an automation object of Windows; here
// the program's own data-link editor edits the connection string.
void CImportDimensionsDlg::OnConnection() {
  if (!UpdateData(true)) return;
  // An empty connection opens the editor with the provider already named. Cancel returns before
  // the write-back, so the edit stays empty and the next read of the edits empties the member
  // again.
  if (m_connection.empty()) m_connection = "Provider=mrOleDB.Provider.2";
  CDataLinkDlg link(m_connection, GetSafeHwnd());
  if (link.DoModal() != IDOK) return;
  m_connection = link.GetConnection();
  // The id variable found for the new connection replaces whatever id was typed before.
  m_respondentId = GetDimensionsIdVariable(m_connection);
  UpdateData(false);
  ShowNote();
}

void CImportDimensionsDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_target.empty()) {
    AfxMessageBox(ToolsText(64057), MB_OK);
    return;
  }
  if (m_connection.empty()) {
    AfxMessageBox(ToolsText(61566), MB_OK);
    return;
  }
  // Asked after the two checks, so nobody confirms a replacement for a run that an empty
  // connection would stop anyway.
  if (!ConfirmReplaceSurvey(m_target, m_browsedTarget)) return;
  dimensions::SDimensionsImportArgs args;
  args.connection = m_connection;
  args.target = m_target;
  args.systemDkNames = m_systemDk;
  args.groupDk = m_groupDk != 0;
  args.idVariable = m_respondentId;
  args.expandLevel = m_expandLevel;
  args.prefixSubQuestions = m_prefix != 0;
  args.numericDk = m_numericDk;
  dimensions::SDimensionsImportResult result;
  bool ok = false;
  {
    CGaugeDlg gauge(GetSafeHwnd());
    // args outlives the gauge, so this pointer is good only inside the block. The block also
    // removes the progress window before a message is shown or the survey opens.
    args.progress = &gauge;
    // Only the progress window answers while the import runs.
    ok = m_inverted ? dimensions::ImportDimensionsColumns(args, result)
                    : dimensions::ImportDimensionsInterviews(args, result);
  }
  // Cancelled or failed: the target is as it was and the dialog stays.
  if (!ok || result.cancelled) {
    // The last message serves as the reason, and a fixed sentence stands in when the importer left
    // none. After a cancel the reason is not shown at all.
    const std::string why = result.messages.empty() ? "La source Dimensions ne peut être importée" : result.messages.back();
    AfxMessageBox(result.cancelled ? ImportCancelledText(m_target) : why + "\n\n" + ImportCancelledText(m_target), MB_OK);
    return;
  }
  AppServices().OpenSurvey(m_target);
  EndDialog(IDOK);
}

}  // namespace nuvratools
