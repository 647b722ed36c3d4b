#include "authoring/properties/RotationDlg.h"

#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate RotationTemplate() {
  return {CRotationDlg::IDD,
          "Rotation",
          250,
          132,
          true,
          false,
          {{CRotationDlg::IDC_GROUP, CtrlKind::GroupBox, "Question", 7, 7, 180, 86},
           {CRotationDlg::IDC_NEVER, CtrlKind::RadioButton, "Jamais", 14, 20, 168, 10, kCtrlGroup},
           {CRotationDlg::IDC_RANDOM, CtrlKind::RadioButton, "Tirer aléatoirement", 14, 34, 168, 10},
           {CRotationDlg::IDC_CIRCULAR, CtrlKind::RadioButton, "Permuter circulairement", 14, 48, 168, 10},
           {CRotationDlg::IDC_REVERSE, CtrlKind::RadioButton, "Inverser l'ordre", 14, 62, 168, 10},
           {CRotationDlg::IDC_ALPHABETIC, CtrlKind::RadioButton, "Alphabetique", 14, 76, 168, 10},
           {CRotationDlg::IDC_USE_SEED, CtrlKind::CheckBox, "Utiliser seed:", 14, 102, 70, 10},
           {CRotationDlg::IDC_SEED, CtrlKind::Edit, "", 88, 100, 60, 12, kCtrlNumber},
           {IDOK, CtrlKind::Button, "OK", 193, 7, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 193, 24, 50, 14}}};
}

struct SubjectTexts {
  const char* group;
  const char* never;
  const char* random;
  const char* circular;
};
constexpr SubjectTexts kTexts[3] = {
    {"Chapitre", "Ne jamais changer l'ordre des sous-variables", "Tirer au hasard l'ordre des  sous-variables",
     "Permuter circulairement l'ordre des  sous-variables"},
    {"Question", "Ne jamais changer l'ordre des réponses", "Tirer au hasard l'ordre des réponses",
     "Permuter circulairement l'ordre des réponses"},
    {"Boucle", "Ne jamais changer l'ordre des éléments", "Tirer au hasard l'ordre des éléments",
     "Permuter circulairement l'ordre des éléments"}};

}  // namespace

CRotationDlg::CRotationDlg(Subject subject, std::int16_t type, std::int32_t seed, wxWindow* parent)
    : CDialog(RotationTemplate(), parent), m_subject(subject), m_type(type >= 0 && type <= 4 ? type : 0) {
  // A negative seed is shown as no seed.
  m_useSeed = seed >= 0 ? 1 : 0;
  m_seedValue = seed >= 0 ? seed : 0;
  m_seed = seed;
  MapCommand(IDC_USE_SEED, [this] {
    UpdateData(true);
    UpdateEnabling();
  });
  for (int id : {IDC_NEVER, IDC_RANDOM, IDC_CIRCULAR, IDC_REVERSE, IDC_ALPHABETIC})
    MapCommand(id, [this] {
      UpdateData(true);
      UpdateEnabling();
    });
}

void CRotationDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Radio(dx, IDC_NEVER, m_type);
  DDX_Check(dx, IDC_USE_SEED, m_useSeed);
  DDX_Text(dx, IDC_SEED, m_seedValue);
}

bool CRotationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const SubjectTexts& texts = kTexts[m_subject];
  SetDlgItemText(IDC_GROUP, texts.group);
  SetDlgItemText(IDC_NEVER, texts.never);
  SetDlgItemText(IDC_RANDOM, texts.random);
  SetDlgItemText(IDC_CIRCULAR, texts.circular);
  if (m_subject == kQuestions)
    if (wxWindow* alphabetic = GetDlgItem(IDC_ALPHABETIC)) alphabetic->Hide();
  UpdateEnabling();
  return true;
}

void CRotationDlg::UpdateEnabling() {
  const bool box = SeedBoxEnabled(m_type);
  EnableItem(IDC_USE_SEED, box);
  EnableItem(IDC_SEED, box && m_useSeed != 0);
}

void CRotationDlg::OnOK() {
  if (!UpdateData(true)) return;
  m_seed = m_useSeed ? m_seedValue : -1;
  EndDialog(IDOK);
}

}  // namespace duvodi
