/*
 * Builds a message box as a dialog template and lays it out again once its real controls exist and
 * can be measured. Boutons is the one source for the buttons: the template, the command map, the
 * layout, the default button and the Escape rule all read the same list, so its order matters.
 * FenetreDemandeuse picks the parent, and the id of the button pressed comes back as the answer.
 */
#include "oldtools/shell/BoiteMessage.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/stattext.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

struct Bouton {
  int id;
  std::string texte;
};

std::vector<Bouton> Boutons(unsigned type) {
  const std::vector<std::string> l = ui::MessageBoxButtonLabels();  // yes, no, cancel, OK
  // The mask removes the icon and default-button flags; an unlisted type gets OK alone.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, l[3]}, {IDCANCEL, l[2]}};
    case MB_YESNOCANCEL: return {{IDYES, l[0]}, {IDNO, l[1]}, {IDCANCEL, l[2]}};
    case MB_YESNO: return {{IDYES, l[0]}, {IDNO, l[1]}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, l[2]}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    default: return {{IDOK, l[3]}};
  }
}

// The text broken into lines no wider than `largeur` pixels: at spaces
// where it can, inside a word (a path) where it must.
wxString Couper(const wxString& texte, wxWindow& w, int largeur) {
  wxString sortie;
  // The '\0' escape character turns off wxSplit's backslash handling, which would otherwise damage
  // Windows paths.
  for (const wxString& paragraphe : wxSplit(texte, '\n', '\0')) {
    wxString ligne;
    for (const wxString& mot : wxSplit(paragraphe, ' ', '\0')) {
      wxString essai = ligne.empty() ? mot : ligne + " " + mot;
      if (w.GetTextExtent(essai).x <= largeur) {
        ligne = essai;
        continue;
      }
      if (!ligne.empty()) sortie += ligne + "\n";
      ligne.clear();
      // A word too wide to join the line starts a new one and is cut only where it overflows. With
      // room for five equal letters, "ab cdefghi" gives "ab", "cdefg" and "hi". The empty test
      // keeps at least one character on a line, however narrow the width.
      for (const wxUniChar c : mot) {
        if (!ligne.empty() && w.GetTextExtent(ligne + c).x > largeur) {
          sortie += ligne + "\n";
          ligne.clear();
        }
        ligne += c;
      }
    }
    sortie += ligne + "\n";
  }
  if (!sortie.empty()) sortie.RemoveLast();
  return sortie;
}

// The button Enter presses: the first, or the one MB_DEFBUTTON2/3 names.
int Defaut(unsigned type) {
  const int n = static_cast<int>(Boutons(type).size());
  const int d = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : 0;
  // A default beyond the last button falls back to the first: MB_YESNO with MB_DEFBUTTON3 gives 2,
  // which is not below 2, so 0.
  return d < n ? d : 0;
}

class CBoiteMessage : public ui::CDialog {
 public:
  CBoiteMessage(const std::string& texte, const std::string& titre, unsigned type, wxWindow* parent)
      : CDialog(Modele(titre, type), parent), m_texte(texte), m_type(type) {
    // The id is captured by value because the lambda outlives the loop variable.
    for (const Bouton& b : Boutons(type)) MapCommand(b.id, [this, id = b.id] { EndDialog(id); });
  }

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    wxWindow* fenetre = GetSafeHwnd();
    auto* etiquette = Item<wxStaticText>(kLblBoiteMessage);
    if (!fenetre || !etiquette) return true;
    wxWindow* reference = GetParentWindow() ? GetParentWindow() : fenetre;
    const int affichage = wxDisplay::GetFromWindow(reference);
    const wxRect ecran = wxDisplay(affichage == wxNOT_FOUND ? 0u : static_cast<unsigned>(affichage)).GetClientArea();
    const int marge = fenetre->FromDIP(12);
    // Three quarters of the screen less the margins, but at least 200 units: 1920 pixels with a
    // margin of 12 leave 1416.
    const int largeurMax = std::max(fenetre->FromDIP(200), ecran.width * 3 / 4 - 2 * marge);
    etiquette->SetLabel(Couper(wxString::FromUTF8(m_texte), *etiquette, largeurMax));
    const wxSize texte = etiquette->GetBestSize();
    std::vector<wxWindow*> boutons;
    int largeurBoutons = 0, hauteurBouton = 0;
    for (const Bouton& b : Boutons(m_type))
      if (wxWindow* w = GetDlgItem(b.id)) {
        const wxSize s = w->GetBestSize();
        boutons.push_back(w);
        // Half a margin separates neighbours, none precedes the first: two buttons of 80 with a
        // margin of 12 take 166. The placing loop below must use the same minimum width and gap.
        largeurBoutons += std::max(s.x, fenetre->FromDIP(80)) + (largeurBoutons ? marge / 2 : 0);
        hauteurBouton = std::max(hauteurBouton, s.y);
      }
    const int largeur = std::max(texte.x, largeurBoutons);
    etiquette->SetSize(marge, marge, texte.x, texte.y);
    // Aligns the row with the right edge of the content. A text 300 wide over a row of 166 starts
    // it at 146 and ends it at 312, one margin short of the client width of 324.
    int x = marge + largeur - largeurBoutons;
    const int y = marge + texte.y + marge;
    for (wxWindow* w : boutons) {
      const int l = std::max(w->GetBestSize().x, fenetre->FromDIP(80));
      w->SetSize(x, y, l, hauteurBouton);
      x += l + marge / 2;
    }
    fenetre->SetClientSize(largeur + 2 * marge, y + hauteurBouton + marge);
    // Over the asking window, and wholly on its screen.
    fenetre->CentreOnParent();
    wxRect r = fenetre->GetRect();
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires;
    // a box larger than the screen then starts at its left or top edge.
    r.x = std::clamp(r.x, ecran.x, std::max(ecran.x, ecran.GetRight() - r.width));
    r.y = std::clamp(r.y, ecran.y, std::max(ecran.y, ecran.GetBottom() - r.height));
    fenetre->Move(r.GetPosition());
    const int defaut = Defaut(m_type);
    if (static_cast<std::size_t>(defaut) < boutons.size()) SetInitialFocus(boutons[static_cast<std::size_t>(defaut)]);
    return false;
  }
  // Does nothing, as the buttons end the box through the command map and no OK may be answered
  // where none is offered.
  void OnOK() override {}
  // With several buttons and no Cancel, as in yes/no, the request is ignored and the box stays
  // until a button is chosen.
  void OnCancel() override {
    const std::vector<Bouton> b = Boutons(m_type);
    const bool annuler = std::any_of(b.begin(), b.end(), [](const Bouton& x) { return x.id == IDCANCEL; });
    if (annuler) EndDialog(IDCANCEL);
    else if (b.size() == 1) EndDialog(b.front().id);
  }

 private:
  // Static because it runs for the base class constructor, before the members exist. The positions
  // are provisional, as OnInitDialog replaces them.
  static ui::CDialogTemplate Modele(const std::string& titre, unsigned type) {
    ui::CDialogTemplate t{kBoiteMessageDialogue, titre, 200, 60, false, false, {}};
    t.controls.push_back({kLblBoiteMessage, ui::CtrlKind::Static, "", 7, 7, 186, 10});
    const std::vector<Bouton> b = Boutons(type);
    for (std::size_t i = 0; i < b.size(); ++i)
      t.controls.push_back({b[i].id, ui::CtrlKind::Button, b[i].texte, 0, 40, 50, 14,
                            static_cast<int>(i) == Defaut(type) ? ui::kCtrlDefault : 0u});
    return t;
  }

  std::string m_texte;
  unsigned m_type;
};

}  // namespace

wxWindow* FenetreDemandeuse() {
  // Walked from the end because wxWidgets appends windows as they are created, so the innermost
  // modal dialog comes first.
  for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
    if (auto* d = dynamic_cast<wxDialog*>(*it); d && d->IsModal()) return d;
  if (wxWindow* focus = wxWindow::FindFocus())
    if (wxWindow* haut = wxGetTopLevelParent(focus); haut && haut->IsShown()) return haut;
  for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
    if ((*it)->IsShown() && (*it)->IsEnabled() && !dynamic_cast<wxDialog*>(*it)) return *it;
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

int AfficherBoiteMessage(const std::string& texte, const std::string& titre, unsigned type) {
  CBoiteMessage boite(texte, titre, type, FenetreDemandeuse());
  const int r = boite.DoModal();
  // -1 is no button's id and is answered as Cancel, even for a type without that button.
  return r == -1 ? IDCANCEL : r;
}

}  // namespace zuzevi
