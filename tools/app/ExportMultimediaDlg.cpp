/*
 * Asks for a folder, a file name pattern, questions and an interview selection, then has
 * CMergeSurvey write the multimedia files of those answers. The folder and pattern travel through
 * the data exchange, while the chosen questions live in m_chosen and the tree merely displays
 * them. OnOK reads the fields, checks the questions, resolves the selection to ids and runs the
 * export, in that order.
 */
#include "tools/app/ExportMultimediaDlg.h"

#include <wx/treectrl.h>
#include <wx/utils.h>

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/QuestionPickers.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

enum : int { kPattern = 1015, kQuestions = 1016, kChoose = 1082, kFolder = 1083, kBrowse = 1084 };

CDialogTemplate MultimediaTemplate() {
  CDialogTemplate t;
  t.id = CExportMultimediaDlg::IDD;
  t.caption = "Export multimedia files";
  t.cx = 300;
  t.cy = 250;
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Répertoire :", 7, 9, 60, 10, 0},
      {kFolder, CtrlKind::Edit, "", 70, 7, 198, 12, 0},
      {kBrowse, CtrlKind::Button, "...", 273, 7, 20, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Format fichier :", 7, 25, 60, 10, 0},
      {kPattern, CtrlKind::Edit, "", 70, 23, 223, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Questions :", 7, 41, 60, 10, 0},
      {kQuestions, CtrlKind::TreeView, "", 70, 40, 198, 84, 0},
      {kChoose, CtrlKind::Button, "...", 273, 40, 20, 12, 0},
  };
  // The selection group adds its own controls from y 132 down; the buttons are placed at y 230, so
  // a taller group needs them moved and cy raised.
  CInterviewSelectionGroup::AddControls(t.controls, 7, 132, 286);
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 185, 230, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 243, 230, 50, 14, 0});
  return t;
}

}  // namespace

CExportMultimediaDlg::CExportMultimediaDlg(CToolsData& data, wxWindow* parent)
    : CDialog(MultimediaTemplate(), parent), m_data(data), m_icons(std::make_unique<duvodi::CUtilArbre>()) {
  m_folder = platform::files::FolderOf(data.GetSurveyPath());
  // The trailing slash is dropped, "/data/survey/" becoming "/data/survey", but the root "/" is
  // kept, as removing it would leave no folder.
  if (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
  MapCommand(kBrowse, [this] { OnBrowse(); });
  MapCommand(kChoose, [this] { OnChooseQuestions(); });
  m_selection.Attach(*this, m_data.GetQuestionnaire());
}

CExportMultimediaDlg::~CExportMultimediaDlg() = default;

bool CExportMultimediaDlg::OnInitDialog() {
  m_tree = Item<wxTreeCtrl>(kQuestions);
  if (m_tree) {
    m_tree->SetWindowStyleFlag(wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_NO_LINES | wxBORDER_SUNKEN);
    m_icons->SetTreeImageList(*m_tree);
    // The root is hidden and serves only as the parent of the question items, which therefore look
    // like top-level entries.
    m_tree->AddRoot("");
  }
  const bool ok = CDialog::OnInitDialog();
  // Done after the base class has initialised the dialog, so it acts on the controls in their
  // starting state.
  m_selection.EnableDate(*this);
  return ok;
}

// The picker opens on the current choice; its choice replaces it.
void CExportMultimediaDlg::OnChooseQuestions() {
  CSelQuestionsDlg picker(m_data, GetSafeHwnd());
  picker.m_filter = 0;
  picker.m_chosen = m_chosen;
  if (picker.DoModal() != IDOK) return;
  m_chosen = picker.m_chosen;
  if (!m_tree) return;
  // Only the children go: the root must survive, since the new items are appended under it.
  m_tree->DeleteChildren(m_tree->GetRootItem());
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  for (const int index : m_chosen) {
    const CQuestion& question = q.GetQuestion(index);
    const int image = duvodi::GetQuestionImageIndex(question);
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(question.GetShortcut()), image, image);
  }
}

void CExportMultimediaDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kFolder, m_folder);
  ui::DDX_Text(dx, kPattern, m_pattern);
  m_selection.Exchange(dx);
}

void CExportMultimediaDlg::OnBrowse() {
  // The fields are read first because UpdateData(false) below writes all of them back; without
  // this, a pattern just typed would be lost.
  UpdateData(true);
  ui::FolderDialogRequest r;
  r.title = m_folder;
  r.initialFolder = m_folder;
  std::string folder;
  if (!nuvratools::ChooseFolder(r, folder) || folder.empty()) return;
  m_folder = folder;
  UpdateData(false);
}

void CExportMultimediaDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_chosen.empty()) {
    AfxMessageBox("Veuillez sélectionner au moins une question!", MB_OK);
    return;
  }
  std::vector<std::int32_t> ids;
  // A selection that fails leaves the dialog open with its entries, as does an empty choice of
  // questions above.
  if (!m_selection.Select(m_data, ids)) return;
  CMergeSurvey engine;
  int files = 0;
  {
    // The block closes the gauge before the result is shown. The engine was given its address, so
    // no further run may be started with it after the block.
    CGaugeDlg gauge(GetSafeHwnd());
    engine.SetProgress(&gauge);
    files = engine.ExportMultimedia(m_data, ids, m_folder, m_pattern, m_chosen);
  }
  // The files written, then why the run stopped and the answers passed over.
  std::string text = std::to_string(files) + " fichier(s) ont été crées !";
  if (!engine.GetLastError().empty()) text += "\n" + engine.GetLastError();
  const std::vector<std::string>& skipped = engine.Messages();
  // At most ten skipped answers are listed: 12 messages give ten lines and then "...", while
  // exactly 10 give no dots.
  for (std::size_t k = 0; k < skipped.size() && k < 10; ++k) text += "\n" + skipped[k];
  if (skipped.size() > 10) text += "\n...";
  AfxMessageBox(text, MB_OK);
  // The dialog closes even when the engine stopped early; the message box has already given the
  // reason.
  EndDialog(IDOK);
}

}  // namespace nuvratools
