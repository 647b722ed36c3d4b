/*
 * Runs the modal options window on a working copy of the options, m_options. OnInitDialog loads
 * the copy, shows it and only then binds the handlers, which change the copy at each click or
 * edit. Nothing is written before OK, when OnOK hands the whole copy to EcrireOptionsColonnage, so
 * Cancel just drops it. The controls come in threes whose ids are a base plus 0, 1 or 2, and that
 * same index selects the matching flag and width or is itself the stored fill choice.
 */
#include "oldtools/export/FenetreOptions.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <charconv>
#include <cmath>

#include "oldtools/export/Colonnage.h"
#include "oldtools/shell/Fenetres.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

// The index i of a row is also the argument of Drapeau and Largeur, so the order of the captions
// must stay that of those two methods. Rows are 16 units apart: i = 2 puts the box at 20 + 32 =
// 52.
ui::CDialogTemplate ModeleOptions() {
  using K = ui::CtrlKind;
  std::vector<ui::CDialogControl> c = {{ui::IDC_STATIC, K::Static, LireTexteRessource(13), 120, 7, 40, 8}};
  const std::int32_t captions[] = {1873, 1871, 1870};
  for (int i = 0; i < 3; ++i) {
    c.push_back({kChkExporter + i, K::CheckBox, LireTexteRessource(captions[i]), 7, 20 + 16 * i, 105, 10});
    c.push_back({kTxtTaille + i, K::Edit, "", 120, 18 + 16 * i, 30, 13});
  }
  const std::string remplis[] = {LireTexteRessource(1868), LireTexteRessource(1869), "9"};
  c.push_back({ui::IDC_STATIC, K::GroupBox, LireTexteRessource(1872), 7, 70, 95, 56});
  // Button k stands for the stored value k. Only the first carries kCtrlGroup, which starts a new
  // radio group; without it the two sets of three would exclude each other.
  for (int k = 0; k < 3; ++k)
    c.push_back({kOptNR + k, K::RadioButton, remplis[k], 13, 82 + 14 * k, 85, 10, k == 0 ? ui::kCtrlGroup : 0u});
  c.push_back({ui::IDC_STATIC, K::GroupBox, LireTexteRessource(1867), 108, 70, 95, 56});
  for (int k = 0; k < 3; ++k)
    c.push_back({kOptNC + k, K::RadioButton, remplis[k], 114, 82 + 14 * k, 85, 10, k == 0 ? ui::kCtrlGroup : 0u});
  c.push_back({ui::IDC_STATIC, K::GroupBox, LireTexteRessource(1866), 7, 130, 95, 30});
  c.push_back({ui::IDC_STATIC, K::Static, LireTexteRessource(1865), 13, 143, 30, 8});
  c.push_back({kTxtNonReponse, K::Edit, "", 50, 141, 20, 13});
  c.push_back({ui::IDC_STATIC, K::GroupBox, LireTexteRessource(1864), 108, 130, 95, 30});
  c.push_back({ui::IDC_STATIC, K::Static, LireTexteRessource(1865), 114, 143, 30, 8});
  c.push_back({kTxtNonConcerne, K::Edit, "", 151, 141, 20, 13});
  c.push_back({IDOK, K::Button, LireTexteRessource(505), 96, 168, 50, 14, ui::kCtrlDefault});
  c.push_back({IDCANCEL, K::Button, LireTexteRessource(504), 153, 168, 50, 14});
  return {kOptColonnageDialogue, LireTexteRessource(1863), 210, 190, false, false, std::move(c)};
}

// A number in the user's form, rounded half to even; false when the text
// is not one or does not fit 16 bits.
bool LireLargeur(std::string texte, std::int16_t& largeur) {
  while (!texte.empty() && texte.front() == ' ') texte.erase(0, 1);
  while (!texte.empty() && texte.back() == ' ') texte.pop_back();
  // from_chars reads only "." as the decimal point, so with a separator "," the text "12,5"
  // becomes "12.5". A separator that is already "." must skip the loop, which would find its own
  // replacement again and never end.
  if (!SeparateurDecimal.empty() && SeparateurDecimal != ".")
    for (std::size_t p = texte.find(SeparateurDecimal); p != std::string::npos; p = texte.find(SeparateurDecimal))
      texte.replace(p, SeparateurDecimal.size(), ".");
  double v = 0;
  const char* fin = texte.data() + texte.size();
  const auto [ptr, ec] = std::from_chars(texte.data(), fin, v);
  // ptr != fin refuses trailing text such as "12a", and isfinite refuses "inf" and "nan", which
  // from_chars accepts. `largeur` is left untouched on each false return.
  if (texte.empty() || ec != std::errc() || ptr != fin || !std::isfinite(v)) return false;
  // So 2.5 gives 2 and 3.5 gives 4.
  const double arrondi = std::nearbyint(v);  // the default rounding is half to even
  // The range is tested before the cast, because converting a double that does not fit the integer
  // type is undefined.
  if (arrondi < -32768 || arrondi > 32767) return false;
  largeur = static_cast<std::int16_t>(arrondi);
  return true;
}

// The dialog object outlives its modal loop, so the caller can still read m_ecrit after DoModal
// returns.
class COptionsColonnage : public ui::CDialog {
 public:
  COptionsColonnage() : CDialog(ModeleOptions()) {}
  OptionsColonnage m_options;
  // Stays false on Cancel and when the write fails.
  bool m_ecrit = false;

 protected:
  // Index 0 is the identifier, 1 the open questions, 2 the numeric ones; another index would fall
  // on the numeric flag.
  bool* Drapeau(int i) { return i == 0 ? &m_options.EstId : i == 1 ? &m_options.EstOuv : &m_options.EstNum; }
  std::int16_t* Largeur(int i) { return i == 0 ? &m_options.SizId : i == 1 ? &m_options.SizOuv : &m_options.SizNum; }

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    if (auto* f = dynamic_cast<wxTopLevelWindow*>(GetSafeHwnd())) CentrerFeuille(*f);
    m_options = LireOptionsColonnage();
    for (int i = 0; i < 3; ++i) Item<wxTextCtrl>(kTxtTaille + i)->SetMaxLength(3);
    Item<wxTextCtrl>(kTxtNonReponse)->SetMaxLength(1);
    Item<wxTextCtrl>(kTxtNonConcerne)->SetMaxLength(1);
    // The first fill comes before the handlers are bound, so that setting the controls does not
    // feed back into m_options.
    AfficherOptions();
    for (int i = 0; i < 3; ++i) {
      MapCommand(kChkExporter + i, [this, i] {
        const bool coche = Item<wxCheckBox>(kChkExporter + i)->GetValue();
        // Hiding a width leaves both its text and its stored value, so ticking the box again
        // brings the same width back.
        GetDlgItem(kTxtTaille + i)->Show(coche);
        *Drapeau(i) = coche;
      });
      // The result is ignored on purpose of the flow: while the text is empty or no number, the
      // option keeps the last width that could be read.
      MapChange(kTxtTaille + i, [this, i] { LireLargeur(GetDlgItemText(kTxtTaille + i), *Largeur(i)); });
      MapCommand(kOptNR + i, [this, i] { m_options.NonReponse = static_cast<std::int16_t>(i); });
      MapCommand(kOptNC + i, [this, i] { m_options.NonConcerne = static_cast<std::int16_t>(i); });
    }
    MapChange(kTxtNonReponse, [this] { m_options.NonReponseNum = GetDlgItemText(kTxtNonReponse); });
    MapChange(kTxtNonConcerne, [this] { m_options.NonConcerneNum = GetDlgItemText(kTxtNonConcerne); });
    return true;
  }

  void AfficherOptions() {
    for (int i = 0; i < 3; ++i) {
      Item<wxCheckBox>(kChkExporter + i)->SetValue(*Drapeau(i));
      // A width is shown only for what is exported.
      GetDlgItem(kTxtTaille + i)->Show(*Drapeau(i));
      SetDlgItemText(kTxtTaille + i, std::to_string(*Largeur(i)));
    }
    // A stored choice outside 0 to 2 is shown as the first button. Only the display is adjusted;
    // m_options keeps the value read until a button of that group is clicked.
    const auto choix = [](std::int16_t v) { return v >= 0 && v <= 2 ? v : 0; };
    Item<wxRadioButton>(kOptNR + choix(m_options.NonReponse))->SetValue(true);
    Item<wxRadioButton>(kOptNC + choix(m_options.NonConcerne))->SetValue(true);
    SetDlgItemText(kTxtNonReponse, m_options.NonReponseNum);
    SetDlgItemText(kTxtNonConcerne, m_options.NonConcerneNum);
  }

  void OnOK() override {
    // The window closes whether or not the write succeeded, so the outcome travels in m_ecrit.
    m_ecrit = EcrireOptionsColonnage(m_options);
    EndDialog(IDOK);
  }
};

}  // namespace

bool AfficherOptionsColonnage() {
  COptionsColonnage dlg;
  // IDOK alone does not prove that the options were written, hence both conditions.
  return dlg.DoModal() == IDOK && dlg.m_ecrit;
}

}  // namespace zuzevi
