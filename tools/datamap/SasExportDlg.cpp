/*
 * Shows the dialog for the three paths of the SAS export and runs the export on OK. The template's
 * edit fields and the path members are kept in step by DoDataExchange, which UpdateData drives in
 * both directions. The browse buttons share one handler, and picking a data file also fills in the
 * two companions. OK loads the column map and hands it to ExportSasFixed, with message boxes for
 * questions and a gauge for progress.
 */
#include "tools/datamap/SasExportDlg.h"

#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/SasExport.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

constexpr const char* kAsciiFilter = "Fichier Ascii (*.txt)|*.txt|Tous les fichiers (*.*)|*.*|";
constexpr const char* kCsvFilter = "Fichiers CSV (*.csv)|*.csv|Tous les fichiers (*.*)|*.*||";

CDialogTemplate SasTemplate() {
  CDialogTemplate t;
  t.id = CExportSASFixedDlg::IDD;
  t.caption = "Export ASCII fixe pour SAS";
  t.cx = 330;
  t.cy = 92;
  using D = CExportSASFixedDlg;
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Fichier de données ASCII:", 7, 9, 90, 10, 0},
      {D::kData, CtrlKind::Edit, "", 100, 7, 198, 12, 0},
      {D::kDataBrowse, CtrlKind::Button, "...", 303, 7, 20, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Fichier guide:", 7, 27, 90, 10, 0},
      {D::kGuide, CtrlKind::Edit, "", 100, 25, 198, 12, 0},
      {D::kGuideBrowse, CtrlKind::Button, "...", 303, 25, 20, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Fichier de libellés:", 7, 45, 90, 10, 0},
      {D::kLabels, CtrlKind::Edit, "", 100, 43, 198, 12, 0},
      {D::kLabelsBrowse, CtrlKind::Button, "...", 303, 43, 20, 12, 0},
      {IDOK, CtrlKind::Button, "OK", 215, 70, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 273, 70, 50, 14, 0},
  };
  return t;
}

class CBoxPrompter : public IDataMapPrompter {
 public:
  void Show(const std::string& m) override { AfxMessageBox(m, MB_OK); }
  // A box closed by anything but Yes or No counts as kCancel.
  Answer AskYesNoCancel(const std::string& m) override {
    switch (AfxMessageBox(m, MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES: return kYes;
      case IDNO: return kNo;
      default: return kCancel;
    }
  }
};

}  // namespace

CExportSASFixedDlg::CExportSASFixedDlg(CToolsData& data, std::string surveyPath, wxWindow* parent)
    : CDialog(SasTemplate(), parent), m_data(data), m_surveyPath(std::move(surveyPath)) {
  MapCommand(kDataBrowse, [this] { OnBrowse(kDataBrowse); });
  MapCommand(kGuideBrowse, [this] { OnBrowse(kGuideBrowse); });
  MapCommand(kLabelsBrowse, [this] { OnBrowse(kLabelsBrowse); });
}

void CExportSASFixedDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kData, m_dataPath);
  ui::DDX_Text(dx, kGuide, m_guidePath);
  ui::DDX_Text(dx, kLabels, m_labelsPath);
}

// The typed text is read into the members first, because the closing UpdateData(false) rewrites
// all three fields and would otherwise bring back older values. Choosing a data file replaces both
// companion paths, typed ones included; choosing a companion changes only its own.
void CExportSASFixedDlg::OnBrowse(int which) {
  UpdateData(true);
  ui::FileDialogRequest r;
  r.open = false;
  r.overwritePrompt = true;
  r.defaultExtension = which == kDataBrowse ? "txt" : "csv";
  r.filter = which == kDataBrowse ? kAsciiFilter : kCsvFilter;
  std::string& path = which == kDataBrowse ? m_dataPath : which == kGuideBrowse ? m_guidePath : m_labelsPath;
  r.fileName = path;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return;
  path = paths.front();
  if (which == kDataBrowse) {
    const SSasPaths beside = SSasPaths::Beside(path);
    m_guidePath = beside.guide;
    m_labelsPath = beside.labels;
  }
  UpdateData(false);
}

// A map that fails to load leaves the dialog open with its paths. After the export the dialog
// closes whatever the run returned, since its messages were already shown through the prompter.
// The prompter is declared before the map, which keeps a pointer to it, and so outlives it.
void CExportSASFixedDlg::OnOK() {
  if (!UpdateData(true)) return;
  CBoxPrompter prompter;
  CDataMap map(m_data.GetQuestionnaire(), m_surveyPath, m_data.GetExchangeFile());
  map.SetPrompter(&prompter);
  if (!map.LoadDefinition()) return;
  CGaugeDlg gauge(GetSafeHwnd());
  map.SetProgress(&gauge);
  ExportSasFixed(map, m_data, {m_dataPath, m_guidePath, m_labelsPath}, CDataMapOption::FromSettings(), &prompter);
  EndDialog(IDOK);
}

}  // namespace nuvratools
