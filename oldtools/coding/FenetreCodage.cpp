/*
 * Drives the coding of one open question, interview by interview, between a modal window and a
 * CCodage model. The model holds the text, the selection and the modified flag; the controls are
 * refreshed from it, and user actions change the model first or are copied into it. Moves pass
 * through EstDeplacementPossible, which settles unsaved changes, then Aller loads the interview
 * and Montrer displays it. While m_lecture is set, changes in the controls come from the program
 * and must not count as edits. The spell check works on the answer box through a small adapter.
 */
#include "oldtools/coding/FenetreCodage.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <map>

#include "oldtools/coding/Codage.h"
#include "oldtools/coding/DeZeza.h"
#include "oldtools/coding/DialoguesCodage.h"
#include "oldtools/coding/Orthographe.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

// One count for the whole process, not per window: it goes on growing when the coding window is
// opened again.
int g_bips = 0;

void Bip() {
  ++g_bips;
  wxBell();
}

void Avertir(const std::string& texte) {
  // An empty text shows no box, so a failure that gives no reason stays silent.
  if (!texte.empty()) ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

// The position label: its own window, so that it takes double clicks.
class CEtiquettePosition : public wxPanel {
 public:
  CEtiquettePosition(wxWindow* parent, int id) : wxPanel(parent, id) {
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      dc.SetFont(GetFont());
      const wxSize t = dc.GetTextExtent(m_texte);
      const wxSize s = GetClientSize();
      // Centred from the measured text: 40 pixels of text in a panel 100 wide start at x = 30.
      dc.DrawText(m_texte, (s.x - t.x) / 2, (s.y - t.y) / 2);
    });
  }
  // The panel paints its own text, so a new label must be stored here and a repaint asked for.
  void SetLabel(const wxString& texte) override {
    m_texte = texte;
    Refresh();
  }
  wxString GetLabel() const override { return m_texte; }

 private:
  wxString m_texte;
};

// The answer box as the spell check sees it.
class CControleOuverte : public IControleTexte {
 public:
  // The text control is borrowed, not owned, and must outlive this object.
  explicit CControleOuverte(wxTextCtrl& zone) : m_zone(zone) {}
  std::string Texte() const override { return m_zone.GetValue().utf8_string(); }
  void DefinirTexte(const std::string& texte) override {
    // SetValue sends a text event, which ChangeValue does not. The change handler needs it to copy
    // a correction into the model and mark the interview as modified.
    m_zone.SetValue(wxString::FromUTF8(texte));
  }
  void Selectionner(std::int32_t debut, std::int32_t longueur) override {
    // wxWidgets takes an end position, not a length: a word of 3 characters at 4 is selected from
    // 4 to 7.
    m_zone.SetSelection(debut, debut + longueur);
    m_zone.ShowPosition(debut);
  }

 private:
  wxTextCtrl& m_zone;
};

class CFenetreCodage : public ui::CDialog {
 public:
  CFenetreCodage(std::int16_t ouverte, std::int16_t codage, SaisirTexte saisir)
      : CDialog({kCodageDialogue,
                 LireTexteRessource(1884),
                 420,
                 210,
                 true,
                 false,
                 {{kTxtOuverte, ui::CtrlKind::Edit, "", 7, 7, 190, 120, ui::kCtrlMultiLine},
                  {kLstModalite, ui::CtrlKind::Custom, "", 204, 7, 209, 196},
                  {kFrmDataControl, ui::CtrlKind::GroupBox, "", 7, 130, 190, 26},
                  {kDtaFirst, ui::CtrlKind::Button, "|<", 12, 139, 22, 13},
                  {kDtaAvant, ui::CtrlKind::Button, "<", 35, 139, 22, 13},
                  {kLblPosition, ui::CtrlKind::Custom, "", 59, 139, 82, 13},
                  {kDtaApres, ui::CtrlKind::Button, ">", 143, 139, 22, 13},
                  {kDtaLast, ui::CtrlKind::Button, ">|", 166, 139, 22, 13},
                  {kCmdLibelle, ui::CtrlKind::Button, "Libellé...", 7, 162, 60, 14},
                  {kCmdInserer, ui::CtrlKind::Button, "Insérer...", 72, 162, 60, 14},
                  {kCmdVerifier, ui::CtrlKind::Button, LireTexteRessource(567) + " (F7)", 137, 162,
                   60, 14},
                  {kCmdQuitter, ui::CtrlKind::Button, LireTexteRessource(407), 7, 189, 60, 14},
                  {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(582), 72, 189, 60, 14},
                  {kCmdOk, ui::CtrlKind::Button, LireTexteRessource(402), 137, 189, 60, 14}}}),
        m_ouverte(ouverte),
        m_codage(codage),
        m_saisir(std::move(saisir)) {
    MapCommand(kDtaFirst, [this] { Aller(1); });
    MapCommand(kDtaAvant, [this] { Precedent(); });
    MapCommand(kDtaApres, [this] { Suivant(); });
    // With no interview this asks for number 0, which Aller turns down without a message.
    MapCommand(kDtaLast, [this] { Aller(m_modele.NombreInterviews); });
    MapCommand(kCmdOk, [this] {
      // Saves and keeps the window open; nothing is written when nothing changed.
      if (m_modele.EstModifie) Sauver();
    });
    MapCommand(kCmdQuitter, [this] {
      // Refusing the question, or a failed save, keeps the window open.
      if (EstDeplacementPossible()) EndDialog(IDOK);
    });
    MapCommand(kCmdVerifier, [this] { Verifier(); });
    MapCommand(kCmdInserer, [this] { Inserer(); });
    MapCommand(kCmdLibelle, [this] { Renommer(); });
    MapChange(kTxtOuverte, [this] {
      // Without this test, text set by the program while an interview is being shown would mark it
      // as modified.
      if (m_lecture) return;
      m_modele.Texte = Item<wxTextCtrl>(kTxtOuverte)->GetValue().utf8_string();
      m_modele.EstModifie = true;
    });
  }

 protected:
  // Enter belongs to the list (save and next) and the answer box (a new line).
  bool TakesDialogKeys() const override { return false; }

  wxWindow* CreateCustomControl(const ui::CDialogControl& c, wxWindow* parent) override {
    if (c.id == kLblPosition) {
      auto* etiquette = new CEtiquettePosition(parent, WxIdOf(c.id));
      etiquette->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { ChoisirInterview(); });
      return etiquette;
    }
    if (c.id != kLstModalite) return CDialog::CreateCustomControl(c, parent);
    auto* liste = new wxListBox(parent, WxIdOf(c.id), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxLB_MULTIPLE);
    // A click toggles the entry under the pointer. GTK's own click would
    // select that entry alone, so the list never sees the button.
    const auto clic = [this, liste](wxMouseEvent& e) {
      const wxSize client = liste->GetClientSize();
      const wxPoint ici = liste->ScreenToClient(wxGetMousePosition());
      // The size of the client area leaves out the scroll bars, so a point at or past its edge is
      // passed on for them to work.
      if (ici.x >= client.x || ici.y >= client.y) {
        e.Skip();  // the scroll bars
        return;
      }
      // The pointer where the list measures its rows.
      const int i = liste->HitTest(ici);
      // The click is not passed on, so the focus it would have given is set by hand.
      liste->SetFocus();
      if (i != wxNOT_FOUND) Clic(i);
    };
    liste->Bind(wxEVT_LEFT_DOWN, clic);
    // The second of two quick clicks arrives as a double click, not as a button press. Bound to
    // the same code, it toggles again instead of being lost.
    liste->Bind(wxEVT_LEFT_DCLICK, clic);
    liste->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { ToucheListe(e); });
    // GTK's list turns Enter on a row into an activation, given as a double click.
    liste->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Entree(); });
    liste->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) { CaractereListe(e); });
    return liste;
  }

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    m_lecture = true;
    Item<wxTextCtrl>(kTxtOuverte)->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_F7 && !e.HasAnyModifiers()) {
        Verifier();
        return;
      }
      e.Skip();
    });
    // GTK's list takes Enter for itself (row activation) before the list
    // sees the key: the window catches it first.
    GetSafeHwnd()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      const int touche = e.GetKeyCode();
      // Only a plain Enter with the focus in the list is taken; in the answer box it goes on and
      // makes a new line.
      if ((touche == WXK_RETURN || touche == WXK_NUMPAD_ENTER) && !e.HasAnyModifiers() &&
          wxWindow::FindFocus() == Liste()) {
        Entree();
        return;
      }
      e.Skip();
    });
    for (int id :
         {kDtaFirst, kDtaAvant, kDtaApres, kDtaLast, kCmdLibelle, kCmdInserer, kCmdVerifier}) {
      static const std::map<int, const char*> bulles = {
          {kDtaFirst, "Premier interview"},        {kDtaAvant, "Interview précédent"},
          {kDtaApres, "Interview suivant"},        {kDtaLast, "Dernier interview"},
          {kCmdLibelle, "Renommer la réponse"},    {kCmdInserer, "Ajouter une réponse"},
          {kCmdVerifier, "Vérifier l'orthographe"}};
      // `at` throws for an id that is not in the map, so a button added to the loop needs its text
      // there too.
      GetDlgItem(id)->SetToolTip(wxString::FromUTF8(bulles.at(id)));
    }
    // The window takes 98% of the screen's width, centred.
    wxWindow* fenetre = GetSafeHwnd();
    // A window on no known display falls back to the first one. On a client area 1920 wide the
    // window gets 1881 pixels, the fraction being cut.
    const int ecran = wxDisplay(wxDisplay::GetFromWindow(fenetre) == wxNOT_FOUND
                                    ? 0u
                                    : static_cast<unsigned>(wxDisplay::GetFromWindow(fenetre)))
                          .GetClientArea()
                          .width;
    fenetre->SetSize(static_cast<int>(ecran * 0.98), fenetre->GetSize().y);
    fenetre->Centre();
    // The library is made ready here; a failure leaves the check inert.
    InitialiserOrthographe();
    std::string erreur;
    // A failed opening is reported, yet the window still appears and shows whatever the model
    // holds.
    if (!m_modele.Ouvrir(m_ouverte, m_codage, &erreur)) Avertir(erreur);
    RemplirListe();
    Montrer();
    m_lecture = false;
    Liste()->SetFocus();
    return false;
  }

  void OnSize(int largeur, int hauteur) override {
    wxListBox* liste = Liste();
    // A resize can come before the controls exist.
    if (!liste) return;
    const wxRect r = liste->GetRect();
    const int marge = r.y;  // as far from the right and the bottom as from the top
    // With the list at x = 300, y = 10 in an area of 800 by 400, it becomes 490 wide and 380 high.
    // The floor of 40 keeps the size positive in a very small window.
    liste->SetSize(r.x, r.y, std::max(40, largeur - r.x - marge),
                   std::max(40, hauteur - 2 * marge));
  }

 private:
  wxListBox* Liste() const { return Item<wxListBox>(kLstModalite); }

  void RemplirListe() {
    wxListBox* liste = Liste();
    liste->Freeze();
    liste->Clear();
    // Row i must be entry i of the model: clicks, typed numbers and renaming all use the row
    // number as the model's index.
    for (const EntreeModalite& e : m_modele.Entrees()) liste->Append(wxString::FromUTF8(e.texte));
    liste->Thaw();
    MontrerSelection();
  }

  void MontrerSelection() {
    // The earlier value is put back at the end, so a call made while m_lecture is already set does
    // not clear it too soon.
    const bool lecture = m_lecture;
    m_lecture = true;
    wxListBox* liste = Liste();
    for (std::size_t i = 0; i < m_modele.Selection.size() && i < liste->GetCount(); ++i) {
      const bool choisie = m_modele.Selection[i];
      // Only rows that differ from the model are touched. In a multiple-selection list
      // SetSelection adds a row and leaves the others selected.
      if (liste->IsSelected(static_cast<int>(i)) != choisie) {
        if (choisie)
          liste->SetSelection(static_cast<int>(i));
        else
          liste->Deselect(static_cast<int>(i));
      }
    }
    m_lecture = lecture;
  }

  // The current interview into the controls; reading it is no change.
  void Montrer() {
    m_lecture = true;
    auto* zone = Item<wxTextCtrl>(kTxtOuverte);
    zone->ChangeValue(wxString::FromUTF8(m_modele.Texte));
    // The text can be typed only when the model can store it and an interview is current.
    zone->SetEditable(m_modele.TexteEnregistrable && m_modele.NumeroInterview > 0);
    MontrerSelection();
    m_lecture = false;
    GetDlgItem(kLblPosition)->SetLabel(wxString::FromUTF8(m_modele.Position()));
  }

  void Aller(std::int32_t n) {
    // The question about unsaved changes comes first, because loading another interview replaces
    // what the model holds.
    if (!EstDeplacementPossible() || n < 1) return;
    std::string erreur;
    if (!m_modele.AllerInterview(n, &erreur)) {
      Avertir(erreur);
      return;
    }
    Montrer();
    Liste()->SetFocus();
  }

  void Precedent() {
    // Aller asks again, but after No the flag is already clear and the second check passes without
    // a box.
    if (!EstDeplacementPossible()) return;
    if (m_modele.NumeroInterview > 1)
      Aller(m_modele.NumeroInterview - 1);
    else
      Bip();
  }

  void Suivant() {
    if (!EstDeplacementPossible()) return;
    if (m_modele.NumeroInterview < m_modele.NombreInterviews)
      Aller(m_modele.NumeroInterview + 1);
    else
      Bip();
  }

  void ChoisirInterview() {
    // Unsaved changes are settled before the number is asked for. The box then accepts only 1 to
    // NombreInterviews.
    if (m_modele.NombreInterviews < 1 || !EstDeplacementPossible()) return;
    if (auto n = DemanderNroInterview(m_modele.NumeroInterview, m_modele.NombreInterviews))
      Aller(*n);
  }

  bool Sauver() {
    std::string erreur;
    if (m_modele.SauverInterview(&erreur)) return true;
    Avertir(erreur);
    return false;
  }

  // True when the current interview may be left. Yes depends on the save succeeding, No clears the
  // flag without writing, and Cancel stays.
  bool EstDeplacementPossible() {
    if (!m_modele.EstModifie) return true;
    switch (ui::Prompter().MessageBox(LireTexteRessource(1888), ui::AppTitle(),
                                      MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES:
        return Sauver();
      case IDNO:
        m_modele.EstModifie = false;
        return true;
      default:
        return false;
    }
  }

  void Clic(int i) {
    // Ignored while m_lecture is set, and for a row the model has no entry for.
    if (m_lecture || i < 0 || static_cast<std::size_t>(i) >= m_modele.Selection.size()) return;
    m_focus = i;
    m_modele.Selection[static_cast<std::size_t>(i)] =
        !m_modele.Selection[static_cast<std::size_t>(i)];
    m_modele.EstModifie = true;
    // Called after the toggle, so the model sees the new state; the whole selection is then shown
    // again, not just row i.
    m_modele.VerifierNonReponse(i);
    MontrerSelection();
  }

  void ToucheListe(wxKeyEvent& e) {
    // Shift counts here as well, so a shifted arrow goes to the list without moving m_focus.
    if (e.HasAnyModifiers()) {
      e.Skip();
      return;
    }
    switch (e.GetKeyCode()) {
      case WXK_F7:
        Verifier();
        return;
      case WXK_INSERT:
      case WXK_NUMPAD_INSERT:
        Inserer();
        return;
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER:
        Entree();
        return;
      case WXK_UP:
      case WXK_DOWN:
      case WXK_HOME:
      case WXK_END:
        Deplacer(e.GetKeyCode());
        // Passed on so that the list moves its own cursor too; Deplacer has already arranged for
        // the selection to be restored.
        e.Skip();
        return;
      default:
        e.Skip();
    }
  }

  // The arrows move the focused response; GTK's list would also move its
  // selection there, so the coding is put back once it has.
  void Deplacer(int touche) {
    const int n = static_cast<int>(Liste()->GetCount());
    // An empty list would give std::clamp an upper bound of -1, below its lower bound, which is
    // undefined.
    if (n == 0) return;
    // With 5 rows, Down on row 4 gives 5, clamped back to 4. When no row has been focused yet,
    // either arrow starts at row 0.
    m_focus = touche == WXK_HOME  ? 0
              : touche == WXK_END ? n - 1
              : m_focus < 0       ? 0
                                  : std::clamp(m_focus + (touche == WXK_UP ? -1 : 1), 0, n - 1);
    m_lecture = true;
    // Runs once the current key event is finished, so after the list has moved its selection.
    // m_lecture stays set until then.
    Liste()->CallAfter([this] {
      m_lecture = false;
      MontrerSelection();
    });
  }

  // Enter in the list: saved even unchanged, then the next interview.
  void Entree() {
    // On the last interview the save is made and nothing more happens, with no beep.
    if (Sauver() && m_modele.NumeroInterview < m_modele.NombreInterviews) Suivant();
  }

  void CaractereListe(wxKeyEvent& e) {
    const wxChar c = e.GetUnicodeKey();
    // Enter has already been handled as a key; its character is dropped here so that it is not
    // taken for typing.
    if (c == WXK_RETURN) return;
    if (c == WXK_NONE || c < 32 || e.HasAnyModifiers()) {
      e.Skip();
      return;
    }
    int entree = -1;
    // The model gathers what is typed and decides: wait for more, refuse with a beep, or toggle
    // `entree`, which then becomes the focused row and is scrolled into view.
    switch (m_modele.TaperCaractere(wxString(c).utf8_string(), entree)) {
      case Frappe::Attente:
        return;
      case Frappe::Bip:
        Bip();
        return;
      case Frappe::Bascule:
        m_focus = entree;
        MontrerSelection();
        Liste()->EnsureVisible(entree);
        return;
    }
  }

  void Verifier() {
    CControleOuverte controle(*Item<wxTextCtrl>(kTxtOuverte));
    // The closing message appears only on true; a cancelled check or a text over the limit returns
    // false.
    if (VerifierOrthographe(controle, AfficherErreurOrthographe))
      ui::Prompter().MessageBox(LireTexteRessource(1892), ui::AppTitle(),
                                MB_OK | MB_ICONEXCLAMATION);
  }

  void Inserer() {
    std::string texte;
    // A missing input function or a cancelled entry leaves the model untouched.
    if (!m_saisir || !m_saisir(LireTexteRessource(1890), texte)) return;
    bool reconstruit = false;
    std::string erreur;
    switch (m_modele.Inserer(texte, reconstruit, &erreur)) {
      case IssueEdition::Doublon:
        Avertir(LireTexteRessource(1891));
        return;
      case IssueEdition::Echec:
        Avertir(erreur);
        return;
      case IssueEdition::Rien:
        return;
      case IssueEdition::Fait:
        break;
    }
    // Refilling the list is no edit, so the modified flag is carried across it unchanged.
    const bool modifie = m_modele.EstModifie;
    RemplirListe();
    m_modele.EstModifie = modifie;
    Liste()->SetFocus();
  }

  void Renommer() {
    const int i = m_focus;
    // Works on the row last clicked, typed or reached with the arrows, and does nothing when that
    // entry is not a response.
    if (!m_modele.EstReponse(i)) return;
    std::string texte = m_modele.Libelle(i);
    if (!m_saisir || !m_saisir("Libelle", texte)) return;
    std::string erreur;
    switch (m_modele.Renommer(i, texte, &erreur)) {
      case IssueEdition::Doublon:
        Avertir(LireTexteRessource(1891));
        return;
      case IssueEdition::Echec:
        Avertir(erreur);
        return;
      case IssueEdition::Rien:
        return;
      case IssueEdition::Fait:
        break;
    }
    // Renaming keeps the row in place, so only its text is rewritten, taken from the model's own
    // form of the entry. The selection is then shown again from the model.
    Liste()->SetString(static_cast<unsigned>(i),
                       wxString::FromUTF8(m_modele.Entrees()[static_cast<std::size_t>(i)].texte));
    MontrerSelection();
    Liste()->SetFocus();
  }

  std::int16_t m_ouverte, m_codage;
  SaisirTexte m_saisir;
  CCodage m_modele;
  // Set while the program itself changes the controls; the text handler and Clic then do nothing.
  bool m_lecture = false;
  int m_focus = -1;  // the entry last clicked or toggled
};

}  // namespace

void AfficherCodage(std::int16_t ouverte, std::int16_t codage, const SaisirTexte& saisir) {
  CFenetreCodage fenetre(ouverte, codage, saisir);
  fenetre.DoModal();
}

int NombreBipsCodage() { return g_bips; }

}  // namespace zuzevi
