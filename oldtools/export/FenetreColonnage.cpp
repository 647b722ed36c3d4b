/*
 * Shows and edits the column layout of an export in a dialog with a fixed set of rows, which a
 * scroll bar moves over a longer list of questions. The rows hold no data of their own:
 * AfficherPage fills them from m_colonnage, and the change handlers write accepted input straight
 * back to the entry behind the row. Generating and adjusting work on the same list and then redraw
 * the page. Row edits stay in memory until OnOK has checked and saved them, so leaving by Cancel
 * drops them.
 */
#include "oldtools/export/FenetreColonnage.h"

#include <wx/checkbox.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Colonnage.h"
#include "oldtools/export/EditionColonnage.h"
#include "oldtools/export/FenetreOptions.h"
#include "oldtools/export/Outline.h"
#include "oldtools/shell/Fenetres.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/forms/CommonDialog.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

const wxColour kVert(0, 127, 0);
const wxColour kRouge(127, 0, 0);

// Control identifiers are a base plus the row number, so the bases must lie at least
// kNbLignesColonnage apart. Row controls start hidden, and AfficherPage shows the ones that have a
// question.
ui::CDialogTemplate ModeleColonnage() {
  using K = ui::CtrlKind;
  std::vector<ui::CDialogControl> c = {
      {ui::IDC_STATIC, K::Static, LireTexteRessource(357), 7, 7, 110, 8},
      {ui::IDC_STATIC, K::Static, LireTexteRessource(1856), 120, 7, 30, 8, ui::kCtrlCenter},
      {ui::IDC_STATIC, K::Static, LireTexteRessource(1855), 152, 7, 34, 8, ui::kCtrlCenter},
      {ui::IDC_STATIC, K::Static, LireTexteRessource(1854), 188, 7, 34, 8, ui::kCtrlCenter},
      {ui::IDC_STATIC, K::Static, "Binaire", 224, 7, 30, 8, ui::kCtrlCenter}};
  for (int r = 0; r < kNbLignesColonnage; ++r) {
    const int y = 19 + 15 * r;
    c.push_back({kLblQuestion + r, K::Static, "", 7, y + 2, 110, 8, ui::kCtrlHidden});
    c.push_back({kChkExporte + r, K::CheckBox, "", 130, y + 1, 12, 10, ui::kCtrlHidden});
    c.push_back({kTxtDebut + r, K::Edit, "", 152, y, 34, 13, ui::kCtrlHidden});
    c.push_back({kTxtLongueur + r, K::Edit, "", 188, y, 34, 13, ui::kCtrlHidden});
    c.push_back({kChkBinaire + r, K::CheckBox, "", 234, y + 1, 12, 10, ui::kCtrlHidden});
  }
  // The height runs from the top of the first row to the bottom of the last field: 12 rows would
  // give 15 * 12 - 2 = 178.
  c.push_back({kVscScroll, K::Custom, "", 258, 19, 10, 15 * kNbLignesColonnage - 2});
  const int y = 19 + 15 * kNbLignesColonnage + 6;
  c.push_back({kCmdAjuster, K::Button, LireTexteRessource(1852), 7, y, 63, 14});
  c.push_back({kCmdGenerer, K::Button, LireTexteRessource(863), 73, y, 63, 14});
  c.push_back({kCmdOption, K::Button, LireTexteRessource(1853), 139, y, 63, 14});
  c.push_back({kCmdMap, K::Button, "E&xporter le plan", 205, y, 63, 14});
  c.push_back({IDCANCEL, K::Button, LireTexteRessource(504), 166, y + 18, 50, 14});
  c.push_back({IDOK, K::Button, LireTexteRessource(505), 219, y + 18, 50, 14, ui::kCtrlDefault});
  return {kColonnageDialogue, LireTexteRessource(1355), 276, y + 38, false, false, std::move(c)};
}

class CColonnage : public ui::CDialog {
 public:
  CColonnage() : CDialog(ModeleColonnage()) {}
  bool m_sauve = false;

 protected:
  // The template has no scroll bar kind, so this one is built here. OnInitDialog and Haut use
  // m_scroll without a null test and rely on it having been created.
  wxWindow* CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) override {
    if (control.id != kVscScroll) return CDialog::CreateCustomControl(control, parent);
    m_scroll = new wxScrollBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    return m_scroll;
  }

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    if (auto* f = dynamic_cast<wxTopLevelWindow*>(GetSafeHwnd())) CentrerFeuille(*f);
    std::string erreur;
    // A failed load is reported, but the dialog still opens with whatever the list then holds;
    // with m_nombre at 0, every row stays hidden.
    if (!ChargerColonnage(m_colonnage, m_nombre, &erreur)) Dire(erreur);
    for (int r = 0; r < kNbLignesColonnage; ++r) {
      Item<wxTextCtrl>(kTxtDebut + r)->SetMaxLength(4);
      Item<wxTextCtrl>(kTxtLongueur + r)->SetMaxLength(4);
      MapCommand(kChkExporte + r, [this, r] { ExporteClique(r); });
      MapCommand(kChkBinaire + r, [this, r] {
        if (!m_rafraichit) Entree(r).EstBinaire = Item<wxCheckBox>(kChkBinaire + r)->GetValue();
      });
      MapChange(kTxtDebut + r, [this, r] { ZoneChangee(r, true); });
      MapChange(kTxtLongueur + r, [this, r] { ZoneChangee(r, false); });
      for (int id : {kTxtDebut + r, kTxtLongueur + r}) {
        wxTextCtrl* zone = Item<wxTextCtrl>(id);
        zone->Bind(wxEVT_SET_FOCUS, [zone](wxFocusEvent& e) {
          e.Skip();
          // After the toolkit's own handling, which would place the caret.
          zone->CallAfter([zone] { SelectionnerTexte(*zone); });
        });
      }
    }
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_CHANGED})
      m_scroll->Bind(type, [this](wxScrollEvent&) { AfficherPage(); });
    MapCommand(kCmdGenerer, [this] { Generer(); });
    MapCommand(kCmdAjuster, [this] { Ajuster(); });
    MapCommand(kCmdOption, [] { AfficherOptionsColonnage(); });
    MapCommand(kCmdMap, [this] { ExporterMap(); });
    // This order matters: AfficherPage asks Haut for the first question, and Haut depends on the
    // range and visibility set here.
    InitialiserEcran();
    AfficherPage();
    return true;
  }

  void OnOK() override {
    std::string message;
    // A refused check or a failed save leaves the dialog open with the edits intact.
    if (!VerifierColonnage(m_colonnage, m_nombre, message)) {
      Dire(message);
      return;
    }
    std::string erreur;
    if (!SauverColonnage(m_colonnage, m_nombre, &erreur)) {
      Dire(erreur);
      return;
    }
    m_sauve = true;
    EndDialog(IDOK);
  }

 private:
  static void Dire(const std::string& texte) {
    ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
  }

  // Index of the question in the top row, 0 when the list fits without scrolling.
  int Haut() const { return m_scroll->IsShown() ? m_scroll->GetThumbPosition() : 0; }
  // With the bar at 5, row 2 edits entry 7. Valid only for rows that show a question, as the index
  // is not checked.
  ColonnageQuestion& Entree(int r) { return m_colonnage[static_cast<std::size_t>(Haut() + r)]; }

  void InitialiserEcran() {
    if (m_nombre > kNbLignesColonnage) {
      // wx counts the range with the page: positions 0 .. count - 12.
      m_scroll->SetScrollbar(0, kNbLignesColonnage, m_nombre, kNbLignesColonnage);
      m_scroll->Show();
    } else {
      m_scroll->Hide();
    }
  }

  void MontrerZones(int r, bool montrer) {
    for (int id : {kTxtDebut + r, kTxtLongueur + r, kChkBinaire + r}) GetDlgItem(id)->Show(montrer);
  }

  void AfficherPage() {
    // Filling the controls can set off the same handlers as typing. While this flag is up they do
    // not write to m_colonnage.
    m_rafraichit = true;
    for (int r = 0; r < kNbLignesColonnage; ++r) {
      const int i = Haut() + r;
      if (i < m_nombre) {
        const ColonnageQuestion& e = m_colonnage[static_cast<std::size_t>(i)];
        SetDlgItemText(kLblQuestion + r, TabQuestions[static_cast<std::size_t>(e.IndexQuestion)].LibelleCourt);
        Item<wxCheckBox>(kChkExporte + r)->SetValue(e.EstExporte);
        SetDlgItemText(kTxtDebut + r, std::to_string(e.Debut));
        SetDlgItemText(kTxtLongueur + r, std::to_string(e.Longueur));
        Item<wxCheckBox>(kChkBinaire + r)->SetValue(e.EstBinaire);
        // The yes/no layout is offered for closed questions only; the box of any other question is
        // shown but disabled.
        EnableItem(kChkBinaire + r, EstQuestionFermee(e.IndexQuestion));
        GetDlgItem(kLblQuestion + r)->Show();
        GetDlgItem(kChkExporte + r)->Show();
        MontrerZones(r, e.EstExporte);
      } else {
        for (int id : {kLblQuestion + r, kChkExporte + r}) GetDlgItem(id)->Hide();
        MontrerZones(r, false);
      }
    }
    m_rafraichit = false;
  }

  // Unticking hides the row's fields but keeps their values in the entry, so ticking again brings
  // them back.
  void ExporteClique(int r) {
    const bool coche = Item<wxCheckBox>(kChkExporte + r)->GetValue();
    MontrerZones(r, coche);
    if (!m_rafraichit) Entree(r).EstExporte = coche;
  }

  // Green text has been accepted, red refused. A refused text leaves the entry at its last
  // accepted value: typing 0 over a length of 3 turns the field red, and the entry still holds 3.
  void ZoneChangee(int r, bool debut) {
    const int id = (debut ? kTxtDebut : kTxtLongueur) + r;
    wxTextCtrl* zone = Item<wxTextCtrl>(id);
    std::int64_t v = 0;
    bool bon = LireNombreColonne(GetDlgItemText(id), v);
    // Only a length has to be above 0 at this stage; the sign of a start position is not tested
    // here.
    if (bon && !debut && v <= 0) bon = false;
    // Values past the fields' widths are refused like texts.
    if (bon && (debut ? (v < INT32_MIN || v > INT32_MAX) : v > INT16_MAX)) bon = false;
    zone->SetForegroundColour(bon ? kVert : kRouge);
    zone->Refresh();
    // Tested after the colouring, so a page refresh still colours the fields.
    if (!bon || m_rafraichit) return;
    if (debut) Entree(r).Debut = static_cast<std::int32_t>(v);
    else Entree(r).Longueur = static_cast<std::int16_t>(v);
  }

  void Generer() {
    std::string erreur;
    // The options are read at each click, so a change made through the options button counts at
    // once. The page is redrawn even after a failure, to show the list as it now stands.
    if (!GenererColonnage(m_colonnage, m_nombre, LireOptionsColonnage(), &erreur)) Dire(erreur);
    AfficherPage();
  }

  void Ajuster() {
    std::string erreur;
    if (!AjusterColonnage(m_colonnage, m_nombre, &erreur)) Dire(erreur);
    AfficherPage();
  }

  void ExporterMap() {
    platform::ui::forms::CCommonDialog dialogue;
    dialogue.DefaultExt = "txt";
    dialogue.Flags = platform::ui::forms::cdlOFNOverwritePrompt;
    dialogue.Filter = LireTexteRessource(1796);
    dialogue.FileName.clear();
    if (!dialogue.ShowSave()) return;
    // Yes and No both write the plan and differ only in the flag passed on; Cancel writes nothing.
    // The plan comes from the list in memory, including edits not yet saved.
    const int reponse =
        ui::Prompter().MessageBox(LireTexteRessource(2207), ui::AppTitle(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (reponse == IDCANCEL) return;
    std::string erreur;
    if (!EcrireMapColonnage(dialogue.FileName, m_colonnage, m_nombre, reponse == IDYES, &erreur)) Dire(erreur);
  }

  std::vector<ColonnageQuestion> m_colonnage;
  std::int16_t m_nombre = 0;
  bool m_rafraichit = false;
  wxScrollBar* m_scroll = nullptr;
};

}  // namespace

// True only when the layout was really saved, so a caller can take false as nothing stored by this
// dialog's OK.
bool AfficherColonnage() {
  CColonnage dlg;
  return dlg.DoModal() == IDOK && dlg.m_sauve;
}

}  // namespace zuzevi
