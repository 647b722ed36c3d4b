/*
 * Collects the source, the target and the options of a Triple-S import and runs it: mode 1 goes to
 * the XML importer, another mode to the text importer. The browse buttons and OK exchange the
 * edits with the members. OK checks that both paths are given, asks about replacing the target,
 * then imports under a progress window while a busy flag blocks a second OK and Cancel. A good run
 * opens the new survey and closes the window.
 */
#include "tools/app/ImportTripleSDlg.h"

#include <wx/utils.h>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datamap/DataMapDlg.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/ImportTarget.h"
#include "tools/shell/IniFile.h"
#include "tools/triples/TripleS.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

enum : int {
  kSource = 1000,
  kSourceBrowse = 1001,
  kTarget = 1002,
  kTargetBrowse = 1003,
  kSystemDk = 1004,
  kInverted = 1060,
  kGroupDk = 1061,
  kDetectTags = 1070,
};

CDialogTemplate ImportTemplate(int mode) {
  CDialogTemplate t;
  t.id = CImportTripleSDlg::IDD;
  t.caption = "Import Triple S";
  t.cx = 330;
  t.cy = 124;
  auto label = [](const char* text, int y) {
    return CDialogControl{IDC_STATIC, CtrlKind::Static, text, 7, y + 2, 110, 10, 0};
  };
  auto check = [](int id, const char* text, int y, unsigned style = 0) {
    return CDialogControl{id, CtrlKind::CheckBox, text, 7, y, 316, 10, style};
  };
  t.controls = {
      label("Fichier source Triple-S:", 7),
      {kSource, CtrlKind::Edit, "", 120, 7, 178, 12, 0},
      {kSourceBrowse, CtrlKind::Button, "...", 303, 7, 20, 12, 0},
      label("Fichier cible Nuvra:", 23),
      {kTarget, CtrlKind::Edit, "", 120, 23, 178, 12, 0},
      {kTargetBrowse, CtrlKind::Button, "...", 303, 23, 20, 12, 0},
      label("Libellé non-réponse par défaut:", 39),
      {kSystemDk, CtrlKind::Edit, "", 120, 39, 203, 12, 0},
      check(kGroupDk, "Grouper les NR dans la modalité système", 56),
      check(kInverted, "Importer en données inversées", 69),
      // The tags are read from XML metadata only.
      check(kDetectTags, "Détecter les tags ConfirmIt", 82, mode == 1 ? 0u : ui::kCtrlDisabled),
      {IDOK, CtrlKind::Button, "OK", 215, 104, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 273, 104, 50, 14, 0}};
  return t;
}

// The path seeds the file dialog and is replaced only by a choice. False means it is untouched, so
// callers can skip the write-back.
bool Browse(bool open, const std::string& extension, const std::string& filter, std::string& path) {
  ui::FileDialogRequest r;
  r.open = open;
  r.defaultExtension = extension;
  r.filter = filter;
  r.fileName = path;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}

}  // namespace

CImportTripleSDlg::CImportTripleSDlg(int mode, std::uint32_t language, wxWindow* parent)
    : CDialog(ImportTemplate(mode), parent), m_mode(mode), m_language(language) {
  MapCommand(kSourceBrowse, [this] {
    // Reading the edits first keeps the typed target and options when the members are written
    // back.
    UpdateData(true);
    if (Browse(true, "sss", ToolsText(m_mode == 1 ? 61565 : 61486), m_source)) UpdateData(false);
  });
  MapCommand(kTargetBrowse, [this] {
    UpdateData(true);
    if (!Browse(false, "qes", ToolsText(61232), m_target)) return;
    // Keeps the path the dialog returned, so that OK can pass it along with the edit's text, which
    // may have been retyped since.
    m_browsedTarget = m_target;
    UpdateData(false);
  });
}

bool CImportTripleSDlg::OnInitDialog() { return CDialog::OnInitDialog(); }

void CImportTripleSDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kSource, m_source);
  ui::DDX_Text(dx, kTarget, m_target);
  ui::DDX_Text(dx, kSystemDk, m_systemDk);
  ui::DDX_Check(dx, kGroupDk, m_groupDk);
  ui::DDX_Check(dx, kInverted, m_inverted);
  ui::DDX_Check(dx, kDetectTags, m_detectTags);
}

// Cancel does nothing while an import runs, since closing would end the dialog with OnOK still at
// work on its members.
void CImportTripleSDlg::OnCancel() {
  if (!m_busy) CDialog::OnCancel();
}

void CImportTripleSDlg::OnOK() {
  // The busy test comes first, so an OK during a run neither reads the edits into the members nor
  // starts a second import.
  if (m_busy || !UpdateData(true)) return;
  if (m_source.empty()) {
    AfxMessageBox(ToolsText(61566), MB_OK);
    return;
  }
  if (m_target.empty()) {
    AfxMessageBox(ToolsText(64057), MB_OK);
    return;
  }
  if (!ConfirmReplaceSurvey(m_target, m_browsedTarget)) return;
  STripleSImport how;
  how.language = m_language;
  how.systemDkCaptions = m_systemDk;
  how.groupDk = m_groupDk != 0;
  how.inverted = m_inverted != 0;
  how.silent = false;
  // This option has no control in the window; it is taken from the settings at each run.
  how.allowDK = CIniFile().IsTripleSAllowDK();
  // A set m_detectTags counts only in mode 1; elsewhere its box is disabled and the value is
  // ignored.
  how.importGrids = m_mode == 1 && m_detectTags != 0;
  // Set after the last early return, so a refused check can't leave the window blocked.
  m_busy = true;
  CTripleSTools tools;
  const auto prompter = MakeMessageBoxPrompter();
  SDataMapRun run;
  {
    CGaugeDlg gauge(GetSafeHwnd());
    // tools outlives the gauge, so it must not import again after this block. Leaving the block
    // removes the progress window before the closing message or the new survey appears.
    tools.SetProgress(&gauge);
    run = m_mode == 1 ? tools.ImportXml(m_source, m_target, how, prompter.get())
                      : tools.ImportText(m_source, m_target, how, prompter.get());
  }
  m_busy = false;
  // The importer has shown its own errors; the dialog stays.
  if (!run.ok) {
    SayImportCancelled(m_target);
    return;
  }
  AppServices().OpenSurvey(m_target);
  EndDialog(IDOK);
}

}  // namespace nuvratools
