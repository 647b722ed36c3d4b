/*
 * Runs a modal two-list picker whose state lives in a CSelectionQuestions model, the list boxes
 * being views of it. A row number on the left goes to Deplacer, one on the right to Retirer, and
 * after a change the right list is rebuilt from the model. OK closes the dialog once the model's
 * Valider accepts; leaving any other way resets the shared Echange fields to a cancel.
 */
#include "oldtools/toolswindow/DialogueSelection.h"

#include <wx/listbox.h>

#include <string>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/SelectionQuestions.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

ui::CDialogTemplate ModeleSelection(std::int32_t legende) {
  return {kSelQuestionDialogue,
          LireTexteRessource(legende),
          330,
          200,
          false,
          false,
          {{kLstQuestions, ui::CtrlKind::ListBox, "", 7, 7, 140, 160},
           {kCmdDroite, ui::CtrlKind::Button, ">", 152, 30, 26, 14},
           {kCmdTTDroite, ui::CtrlKind::Button, ">>", 152, 50, 26, 14},
           {kCmdGauche, ui::CtrlKind::Button, "<", 152, 80, 26, 14},
           {kCmdTTGauche, ui::CtrlKind::Button, "<<", 152, 100, 26, 14},
           {ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1848), 183, 7, 140, 8},
           {kLstChoix, ui::CtrlKind::ListBox, "", 183, 17, 140, 150},
           {IDOK, ui::CtrlKind::Button, LireTexteRessource(505), 216, 178, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(504), 273, 178, 50, 14}}};
}

// Level 1 and anything below it get no margin; level 3 gets 4 * 2 = 8 spaces.
wxString TexteIndente(const std::string& texte, std::int16_t indent) {
  return wxString(' ', static_cast<std::size_t>(4 * (indent > 1 ? indent - 1 : 0))) + wxString::FromUTF8(texte);
}

class CSelQuestion : public ui::CDialog {
 public:
  explicit CSelQuestion(std::int32_t legende) : CDialog(ModeleSelection(legende)) {
    MapCommand(kCmdDroite, [this] { Droite(); });
    MapCommand(kCmdTTDroite, [this] {
      m_modele.ToutAjouter();
      RemplirChoix();
    });
    MapCommand(kCmdGauche, [this] { Gauche(); });
    MapCommand(kCmdTTGauche, [this] {
      m_modele.ToutRetirer();
      RemplirChoix();
    });
  }

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // Rows go in exactly in Outline order, because Droite passes the row number to the model as
    // the outline position.
    auto* liste = Item<wxListBox>(kLstQuestions);
    for (const ElementOutline& e : m_modele.Outline()) liste->Append(TexteIndente(e.texte, e.indent));
    if (liste->GetCount() > 0) liste->SetSelection(0);
    // A double-click moves an item as the buttons do.
    liste->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Droite(); });
    Item<wxListBox>(kLstChoix)->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Gauche(); });
    return true;
  }
  void OnOK() override {
    // After a refusal the dialog stays open; a selection still at -1 means there is no row to
    // point at.
    std::int32_t selection = -1;
    if (!m_modele.Valider(&selection)) {
      if (selection >= 0) Item<wxListBox>(kLstChoix)->SetSelection(selection);
      return;
    }
    EndDialog(IDOK);
  }
  void OnCancel() override {
    m_modele.Annuler();
    EndDialog(IDCANCEL);
  }

 private:
  // Repeated clicks walk down the outline.
  void Droite() {
    auto* liste = Item<wxListBox>(kLstQuestions);
    const int s = liste->GetSelection();
    if (s == wxNOT_FOUND) return;
    m_modele.Deplacer(static_cast<std::size_t>(s));
    // On the last row the selection stays put: with 5 rows and s = 4, s + 1 is not below 5.
    if (s + 1 < static_cast<int>(liste->GetCount())) liste->SetSelection(s + 1);
    RemplirChoix();
  }
  // The rebuild clears the selection, so a row has to be picked again before the next removal.
  void Gauche() {
    const int s = Item<wxListBox>(kLstChoix)->GetSelection();
    if (s == wxNOT_FOUND) return;
    m_modele.Retirer(static_cast<std::size_t>(s));
    RemplirChoix();
  }
  // Keeps the order of Choix(), whose entries index TabQuestions, so that a row number is also the
  // position Gauche hands to Retirer.
  void RemplirChoix() {
    auto* choix = Item<wxListBox>(kLstChoix);
    choix->Clear();
    for (std::int16_t q : m_modele.Choix())
      choix->Append(wxString::FromUTF8(TabQuestions[static_cast<std::size_t>(q)].LibelleCourt));
  }

  CSelectionQuestions m_modele;
};

}  // namespace

void AfficherSelectionQuestions(std::int32_t legende) {
  CSelQuestion dlg(legende);
  // Every way out other than OK (the frame included) leaves a cancel.
  if (dlg.DoModal() == IDOK) return;
  // The caller's flag in ValeurDialogue is overwritten here and must be set again before another
  // opening.
  Echange.RetourDialogue = kFaux;
  Echange.TabSelection.clear();
  Echange.ValeurDialogue = std::int32_t{0};
}

}  // namespace zuzevi
