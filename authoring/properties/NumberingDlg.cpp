/*
 * Shows the numbering options and runs the numbering when the user confirms. The constructor loads
 * the options last saved in the settings, DoDataExchange moves them between m_options and the
 * controls, and OnOK reads them back, saves them, runs NumberQuestions and keeps its result in
 * m_changes. The caller collects that result with TakeChanges once the dialog has closed.
 */
#include "authoring/properties/NumberingDlg.h"

#include "authoring/settings/IniFile.h"
#include "nuvcmn/Question.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

// The ids tie each control to its line in DoDataExchange. The labels share id 0 because nothing
// reads them back.
CDialogTemplate NumberingTemplate() {
  return {CNumberingDlg::IDD,
          "Question numbering",
          260,
          150,
          true,
          false,
          {{0, CtrlKind::Static, "Préfixer libellés longs:", 7, 9, 90, 8},
           {CNumberingDlg::IDC_LONG, CtrlKind::Edit, "", 100, 7, 90, 12},
           {0, CtrlKind::Static, "Préfixer libellés courts:", 7, 25, 90, 8},
           {CNumberingDlg::IDC_SHORT, CtrlKind::Edit, "", 100, 23, 90, 12},
           {0, CtrlKind::Static, "Préfixer items boucle:", 7, 41, 90, 8},
           {CNumberingDlg::IDC_LOOP_ITEM, CtrlKind::Edit, "", 100, 39, 90, 12},
           {CNumberingDlg::IDC_HIDDEN, CtrlKind::CheckBox, "Numéroter les questions cachées", 7, 60, 183, 10},
           {CNumberingDlg::IDC_INDENTED, CtrlKind::CheckBox, "Numéroter les questions indentées", 7, 74, 183, 10},
           {CNumberingDlg::IDC_CHAPTER, CtrlKind::CheckBox, "Numéroter les chapitres", 7, 88, 183, 10},
           {CNumberingDlg::IDC_HIERARCHY, CtrlKind::CheckBox, "Indenter en utilisant une hiérarchie (1.1)", 7, 102,
            183, 10},
           {CNumberingDlg::IDC_ITEMS, CtrlKind::CheckBox, "Traiter les items de boucle comme des questions", 7, 116,
            183, 10},
           {IDOK, CtrlKind::Button, "OK", 203, 7, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 203, 24, 50, 14}}};
}

// DDX_Check works on an int, so the bool goes through one. When dx fills the controls, ticked
// comes back as it went in and value is unchanged; when it reads them, ticked holds the new state.
void Check(CDataExchange& dx, int id, bool& value) {
  int ticked = value ? 1 : 0;
  DDX_Check(dx, id, ticked);
  value = ticked != 0;
}

}  // namespace

// The main questionnaire and the tree order are kept as references and must outlive the dialog;
// the map is moved in and belongs to it.
CNumberingDlg::CNumberingDlg(CQuestionnaire& main, const CQuestionnaire& treeOrder, std::vector<int> map,
                             wxWindow* parent)
    : CDialog(NumberingTemplate(), parent), m_main(main), m_tree(treeOrder), m_map(std::move(map)) {
  CIniFile settings;
  m_options = CNumberingOptions::FromSettings(settings.GetNumbering());
}

void CNumberingDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_LONG, m_options.longCaption);
  DDX_Text(dx, IDC_SHORT, m_options.shortCaption);
  DDX_Text(dx, IDC_LOOP_ITEM, m_options.loopItem);
  Check(dx, IDC_HIDDEN, m_options.hidden);
  Check(dx, IDC_INDENTED, m_options.indented);
  Check(dx, IDC_CHAPTER, m_options.chapter);
  Check(dx, IDC_HIERARCHY, m_options.hierarchy);
  Check(dx, IDC_ITEMS, m_options.itemsAsQuestion);
}

void CNumberingDlg::OnOK() {
  // A failed read keeps the dialog open, with no settings written and no question numbered.
  if (!UpdateData(true)) return;
  CIniFile settings;
  settings.SetNumbering(m_options.ToSettings());
  // Works directly on m_main, so from here on the saved nodes in m_changes are what an undo step
  // needs.
  m_changes = NumberQuestions(m_options, m_tree, m_map, m_main);
  EndDialog(IDOK);
}

}  // namespace duvodi
