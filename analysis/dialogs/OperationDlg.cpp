/*
 * Edits one operation on a private copy, with sub-dialogs run through the service object for the
 * sub-population, weighting and level. Those choices go into the copy at once, while caption,
 * type, position, calculation and test line wait in members until OnOK() has checked them; the
 * result is therefore to be read after IDOK only. TypeChanged() ties the controls together: the
 * type decides which calculations are listed and which fields are enabled, and m_codes runs
 * parallel to the list to turn a row into a calculation code.
 */
#include "analysis/dialogs/OperationDlg.h"

#include <wx/choice.h>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/Niveau.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

platform::ui::CDialogTemplate OperationTemplate() {
  using D = COperationDlg;
  return {D::IDD,
          DlgStr(kStrOperationCaption),
          250,
          160,
          false,
          false,
          {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrCaptionLabel), 7, 9, 70, 9},
           {D::IDC_CAPTION, CtrlKind::Edit, "", 80, 7, 163, 12},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrSubPopulationColon), 7, 27, 70, 9},
           {D::IDC_SUBPOPULATION, CtrlKind::Static, "", 80, 27, 133, 9},
           {D::IDC_CHOOSE_SUBPOPULATION, CtrlKind::Button, "...", 219, 25, 24, 13},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrWeightingColon), 7, 43, 70, 9},
           {D::IDC_WEIGHTING, CtrlKind::Static, "", 80, 43, 133, 9},
           {D::IDC_CHOOSE_WEIGHTING, CtrlKind::Button, "...", 219, 41, 24, 13},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrLevelColon), 7, 59, 70, 9},
           {D::IDC_LEVEL, CtrlKind::Static, "", 80, 59, 133, 9},
           {D::IDC_CHOOSE_LEVEL, CtrlKind::Button, "...", 219, 57, 24, 13},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrTypeColon), 7, 77, 70, 9},
           {D::IDC_TYPE, CtrlKind::DropList, "", 80, 75, 163, 60},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrPositionColon), 7, 93, 70, 9},
           {D::IDC_POSITION, CtrlKind::DropList, "", 80, 91, 163, 60},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrOperationColon), 7, 109, 70, 9},
           {D::IDC_OPERATION, CtrlKind::DropList, "", 80, 107, 163, 80},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrTestLineColon), 7, 125, 70, 9},
           {D::IDC_TEST_LINE, CtrlKind::Edit, "", 80, 123, 163, 12},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 137, 141, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 193, 141, 50, 14}}};
}

}  // namespace

// A type outside 0 to 3 is replaced by 0, so the type list has an entry to select.
COperationDlg::COperationDlg(CEtude& study, const CCalculEvolue& operation,
                             SDialogServices services, wxWindow* parent)
    : CDialog(OperationTemplate(), parent),
      m_study(study),
      m_operation(operation),
      m_services(std::move(services)),
      m_type(operation.m_type < 0 || operation.m_type > 3 ? 0 : operation.m_type),
      m_position(operation.m_position),
      m_caption(operation.m_caption),
      m_testLine(operation.m_testLine) {
  for (const auto& [button, population] :
       {std::pair{IDC_CHOOSE_SUBPOPULATION, true}, std::pair{IDC_CHOOSE_WEIGHTING, false}}) {
    const int dialog = population ? CTitlePane::kSubPopulationDialog : CTitlePane::kWeightingDialog;
    // The structured bindings are copied into the lambda, which runs long after the loop has
    // ended; references to them would dangle.
    MapCommand(button, [this, population = population, dialog = dialog] {
      if (!m_services.Has(dialog)) return;
      UpdateData(true);
      SChoiceRequest choice;
      // Only the id goes in; id and name come back together on IDOK and are stored as a pair,
      // which ShowNames() relies on.
      choice.id = population ? m_operation.m_subPopulationId : m_operation.m_weightingId;
      if (m_services.runModal(dialog, GetSafeHwnd(), &choice) != IDOK) return;
      (population ? m_operation.m_subPopulationId : m_operation.m_weightingId) = choice.id;
      (population ? m_operation.m_subPopulationName : m_operation.m_weightingName) = choice.name;
      ShowNames();
    });
  }
  MapCommand(IDC_CHOOSE_LEVEL, [this] {
    if (!m_services.Has(kLevelDialog)) return;
    UpdateData(true);
    SChoiceRequest choice;
    choice.id = m_operation.m_levelIndex;
    if (m_services.runModal(kLevelDialog, GetSafeHwnd(), &choice) != IDOK) return;
    // The id is an index into the study's levels; one out of range, such as -1, leaves the old
    // level in place.
    if (choice.id < 0 || choice.id >= m_study.GetNiveauCount()) return;
    m_operation.m_levelIndex = choice.id;
    m_operation.m_levelName = m_study.GetNiveau(choice.id).GetDisplayCaption();
    ShowNames();
  });
  MapCommand(IDC_TYPE, [this] { TypeChanged(); });
}

COperationDlg::~COperationDlg() = default;

// The lists are filled first, the base call comes next and TypeChanged() last, because that method
// reads the type back from the control and needs it loaded.
bool COperationDlg::OnInitDialog() {
  // Texts are taken by consecutive string ids and their position is the value: type 0 shows
  // kStrTypeCross, type 3 the id three higher. A string inserted between them would mislabel the
  // entries after it.
  for (auto [id, first, count] : {std::tuple{IDC_TYPE, unsigned(kStrTypeCross), 4u},
                                  std::tuple{IDC_POSITION, unsigned(kStrPositionLines), 3u}})
    if (auto* list = Item<wxChoice>(id))
      for (unsigned k = 0; k < count; ++k) list->Append(wxString::FromUTF8(DlgStr(first + k)));
  if (m_operation.m_levelName.empty() && m_operation.m_levelIndex >= 0 &&
      m_operation.m_levelIndex < m_study.GetNiveauCount())
    m_operation.m_levelName = m_study.GetNiveau(m_operation.m_levelIndex).GetDisplayCaption();
  const bool result = CDialog::OnInitDialog();
  EnableItem(IDC_CHOOSE_SUBPOPULATION, m_services.Has(CTitlePane::kSubPopulationDialog));
  EnableItem(IDC_CHOOSE_WEIGHTING, m_services.Has(CTitlePane::kWeightingDialog));
  EnableItem(IDC_CHOOSE_LEVEL, m_services.Has(kLevelDialog));
  ShowNames();
  TypeChanged();
  return result;
}

void COperationDlg::ShowNames() {
  // A negative id means no choice, whatever name is still stored; a missing name is shown the same
  // way.
  const CCalculEvolue& o = m_operation;
  SetDlgItemText(IDC_SUBPOPULATION, o.m_subPopulationId < 0 || o.m_subPopulationName.empty()
                                        ? DlgStr(kStrAllInterviews)
                                        : o.m_subPopulationName);
  SetDlgItemText(IDC_WEIGHTING, o.m_weightingId < 0 || o.m_weightingName.empty()
                                    ? DlgStr(kStrNoWeighting)
                                    : o.m_weightingName);
  SetDlgItemText(IDC_LEVEL, o.m_levelName);
}

void COperationDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_CAPTION, m_caption);
  platform::ui::DDX_CBIndex(dx, IDC_TYPE, m_type);
  platform::ui::DDX_CBIndex(dx, IDC_POSITION, m_position);
  // m_choice is a row of the list, not a code; m_codes translates it.
  platform::ui::DDX_CBIndex(dx, IDC_OPERATION, m_choice);
  platform::ui::DDX_Text(dx, IDC_TEST_LINE, m_testLine);
}

// Refills the operation list for the type shown. With a stored code 12 and a catalogue of 10, 12
// and 15, m_choice becomes 1; if the code is not offered, nothing is selected. The comparison uses
// the operation's stored code, so switching the type back and forth returns to that one, not to a
// row picked meanwhile. Type 3 has no catalogue: the list stays empty and the test line opens
// instead.
void COperationDlg::TypeChanged() {
  UpdateData(true);
  auto* list = Item<wxChoice>(IDC_OPERATION);
  if (!list) return;
  list->Clear();
  m_codes.clear();
  std::vector<std::unique_ptr<CCalcul>> catalogue;
  switch (m_type) {
    case 0: m_study.GetDefaultCalculations(catalogue); break;
    case 1: m_study.GetEvolvedTotalCalculations(catalogue); break;
    case 2: m_study.GetCrossStatisticsCalculations(catalogue); break;
    default: break;
  }
  m_choice = -1;
  for (const auto& c : catalogue) {
    // Tested before the push, while the size still equals this row's index.
    if (c->m_code == m_operation.m_code) m_choice = static_cast<int>(m_codes.size());
    list->Append(wxString::FromUTF8(c->m_caption));
    m_codes.push_back(c->m_code);
  }
  list->SetSelection(m_choice);
  EnableItem(IDC_POSITION, m_type == 1);
  EnableItem(IDC_OPERATION, m_type != 3);
  EnableItem(IDC_TEST_LINE, m_type == 3);
}

void COperationDlg::OnOK() {
  if (!UpdateData(true)) return;
  SOperationEntry entry;
  entry.caption = m_caption;
  entry.testLine = m_testLine;
  entry.type = m_type;
  // No selection gives -1, which is also what type 3 yields with its empty list.
  entry.code = m_choice >= 0 && m_choice < static_cast<int>(m_codes.size())
                   ? m_codes[static_cast<std::size_t>(m_choice)]
                   : -1;
  entry.position = m_position;
  if (const unsigned message = CheckOperation(entry)) {
    AfxMessageBox(DlgStr(message), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Another type without a position shows the first and stores none.
  if (entry.position < 0)
    if (auto* list = Item<wxChoice>(IDC_POSITION)) list->SetSelection(0);
  // The members reach the copy only past the check, so a refused entry keeps the dialog open and
  // these fields as they were.
  m_operation.m_caption = entry.caption;
  m_operation.m_type = static_cast<std::int16_t>(entry.type);
  m_operation.m_position = static_cast<std::int16_t>(entry.position);
  m_operation.m_code = entry.code;
  m_operation.m_testLine = entry.testLine;
  EndDialog(IDOK);
}

}  // namespace zizuzoz
