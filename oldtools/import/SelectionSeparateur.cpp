/*
 * Runs the modal dialog that collects the two separators and the three missing-value texts.
 * ChoisirSeparateurs opens it, OnInitDialog fills the drop-down lists, and OnOK checks the entries
 * and turns tokens such as "{TAB}" into the characters they stand for. The results wait in the
 * dialog's own fields and reach the caller only after IDOK. RemplacerParEspace is independent of
 * the dialog and edits a text in place.
 */
#include "oldtools/import/SelectionSeparateur.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>

#include "oldtools/shell/Textes.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace zuzevi {

namespace ui = platform::ui;

// A one-space separator would match again at the position just written and an empty one matches
// everywhere, so both return before the loop. With ";;" as separator, "a;;b" becomes "a ;b": only
// the first character is overwritten and the length stays the same.
void RemplacerParEspace(std::string& texte, const std::string& separateur) {
  if (separateur.empty() || separateur == " ") return;
  for (std::size_t p = texte.find(separateur); p != std::string::npos; p = texte.find(separateur, p)) texte[p] = ' ';
}

namespace {

ui::CDialogTemplate Modele(bool avecChamp) {
  // The field separator pair is hidden rather than left out, so OnOK has a kCmbChamp to read in
  // both modes, holding its initial ";".
  const unsigned cache = avecChamp ? 0u : ui::kCtrlHidden;
  return {kSelSeparateurDialogue,
          LireTexteRessource(1828),
          240,
          150,
          false,
          false,
          {{ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1835), 7, 9, 120, 8, cache},
           {kCmbChamp, ui::CtrlKind::ComboBox, ";", 130, 7, 50, 14, cache},
           {ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1830), 7, 27, 120, 8},
           {kCmbMultiple, ui::CtrlKind::ComboBox, ":", 130, 25, 50, 14},
           {ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1833), 7, 45, 120, 8},
           {kCmbNRModalite, ui::CtrlKind::ComboBox, "{}", 130, 43, 100, 14},
           {ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1834), 7, 63, 120, 8},
           {kCmbNRNumerique, ui::CtrlKind::ComboBox, "{}", 130, 61, 100, 14},
           {ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1832), 7, 81, 120, 8},
           {kCmbNI, ui::CtrlKind::ComboBox, "{}", 130, 79, 100, 14},
           {kChkNom, ui::CtrlKind::CheckBox, LireTexteRessource(1831), 7, 99, 200, 10},
           {IDOK, ui::CtrlKind::Button, LireTexteRessource(505), 126, 129, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(504), 183, 129, 50, 14}}};
}

// Tokens make a tab or a space visible in the list; other text is used as typed, so a separator
// may have several characters.
std::string Separateur(const std::string& t) { return t == "{TAB}" ? "\t" : t == "{SPC}" ? " " : t; }
// Here "{}" stands for an empty text, a token that Separateur does not translate.
std::string Manquant(const std::string& t) { return t == "{SPC}" ? " " : t == "{}" ? "" : t; }

class CSelSeparateur : public ui::CDialog {
 public:
  explicit CSelSeparateur(bool avecChamp) : CDialog(Modele(avecChamp)) {}
  SeparateursTexte m_s;
  bool m_noms = false;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto remplir = [this](int id, std::initializer_list<std::string> items) {
      auto* c = Item<wxComboBox>(id);
      // The text set by the template is read before the items are added and put back afterwards,
      // so the initial choice survives the filling.
      const wxString texte = c->GetValue();
      for (const std::string& i : items) c->Append(wxString::FromUTF8(i));
      c->SetValue(texte);
    };
    for (int id : {kCmbChamp, kCmbMultiple}) remplir(id, {"{TAB}", "{SPC}", ";", ":", ".", ","});
    remplir(kCmbNRModalite, {LireTexteRessource(3), LireTexteRessource(11), "{SPC}", "{}"});
    remplir(kCmbNRNumerique, {LireTexteRessource(3), LireTexteRessource(11), "{SPC}", "{}", "-999999,99"});
    remplir(kCmbNI, {LireTexteRessource(1832), LireTexteRessource(1767), "{SPC}", "{}"});
    return true;
  }

  // The first check that fails shows its message, moves to the control concerned and returns
  // without EndDialog, so the dialog stays open and m_s unchanged. The two separators are compared
  // as displayed, before conversion: "{TAB}" in both is refused.
  void OnOK() override {
    const std::string champ = GetDlgItemText(kCmbChamp), multiple = GetDlgItemText(kCmbMultiple);
    auto refuser = [this](std::int32_t texte, int id) {
      ui::Prompter().MessageBox(LireTexteRessource(texte), ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
      GotoDlgCtrl(id);
    };
    if (champ.empty()) return refuser(1837, kCmbChamp);
    if (multiple.empty()) return refuser(1838, kCmbMultiple);
    if (champ == multiple) return refuser(1839, kCmbMultiple);
    m_noms = Item<wxCheckBox>(kChkNom)->GetValue();
    m_s.SeparateurChamp = Separateur(champ);
    m_s.NonReponseModalite = Manquant(GetDlgItemText(kCmbNRModalite));
    m_s.NonReponseNumerique = Manquant(GetDlgItemText(kCmbNRNumerique));
    m_s.NonInterroge = Manquant(GetDlgItemText(kCmbNI));
    m_s.SeparateurMultiple = Separateur(multiple);
    EndDialog(IDOK);
  }
};

}  // namespace

bool ChoisirSeparateurs(bool avecChamp, SeparateursTexte& separateurs, bool& noms) {
  CSelSeparateur dlg(avecChamp);
  if (dlg.DoModal() != IDOK) return false;
  separateurs = dlg.m_s;
  noms = dlg.m_noms;
  return true;
}

}  // namespace zuzevi
