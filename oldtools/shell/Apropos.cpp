/*
 * Shows a modal picture box with the version line drawn over it. MontrerApropos creates the
 * dialog, wraps it in an adapter for the prompter to run, and destroys it once the prompter
 * returns. Clicks, keys and close requests meet in Fermer, which ends the modal loop, while
 * painting happens on a child surface that covers the dialog.
 */
#include "oldtools/shell/Apropos.h"

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/settings.h>

#include <variant>

#include "oldtools/shell/Fenetres.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "stats/qrnuv32/QrNuv32.h"

namespace zuzevi {

namespace {

constexpr const char* kProduit = "Nuvra Zuzevi";
constexpr int kMajeure = 4, kMineure = 9, kRevision = 0;

// Twips to pixels at the 96 dots per inch the layout was drawn for.
int Pixels(int twips) { return twips / 15; }

// Reads the variant as a condition: a nonzero integer or a string other than empty, "0" and
// "False" counts as true, and a type not tested here as false.
bool Vrai(const decltype(ParametreDialogue)& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (const std::int32_t* n = std::get_if<std::int32_t>(&v)) return *n != 0;
  if (const std::string* s = std::get_if<std::string>(&v))
    return !s->empty() && *s != "0" && *s != "False";
  return false;
}

class CFenetreApropos : public wxDialog {
 public:
  CFenetreApropos()
      : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8(LireTexteRessource(487)), wxDefaultPosition,
                 wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS) {
    SetBackgroundColour(*wxWHITE);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxFont(wxFontInfo(8.25).Family(wxFONTFAMILY_ROMAN).FaceName("MS Serif")));
    // 6165 by 5895 twips give 411 by 393 pixels.
    SetClientSize(Pixels(6165), Pixels(5895));
    CentrerFeuille(*this);
    // The picture is drawn on a surface that fills the window and takes
    // the focus, so keys reach it on every toolkit.
    m_surface =
        new wxWindow(this, wxID_ANY, wxPoint(0, 0), GetClientSize(), wxBORDER_NONE | wxWANTS_CHARS);
    // With this style the toolkit does not erase the background, so OnPaint has to clear the whole
    // surface itself.
    m_surface->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_surface->SetFont(GetFont());
    m_surface->Bind(wxEVT_PAINT, &CFenetreApropos::OnPaint, this);
    m_surface->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { Fermer(); });
    m_surface->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent&) { Fermer(); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent&) { Fermer(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Fermer(); });
    if (Vrai(ParametreDialogue)) SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
  }

  wxWindow& Surface() const { return *m_surface; }
  void Fermer() {
    // Several events can ask for the closing, and EndModal is valid only while ShowModal runs; a
    // request outside that time does nothing.
    if (!IsModal()) return;
    MettreAuPremierPlan(*this, 0);
    EndModal(wxID_CANCEL);
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(m_surface);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    stx::QRApropos(dc);
    const wxString ligne = wxString::FromUTF8(LigneVersion());
    // Font, colour and background mode are set after the picture, so the line does not depend on
    // what the drawing left selected.
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize texte = dc.GetTextExtent(ligne);
    const wxSize client = m_surface->GetClientSize();
    // Centred across, with the bottom of the text 300 / 15 = 20 pixels above the edge.
    dc.DrawText(ligne, (client.x - texte.x) / 2, client.y - texte.y - Pixels(300));
  }

  wxWindow* m_surface = nullptr;
};

class CModalApropos : public platform::ui::CModalWindow {
 public:
  explicit CModalApropos(CFenetreApropos& fenetre) : m_fenetre(fenetre) {}
  int TemplateId() const override { return kAproposDialogue; }
  std::string Title() const override { return m_fenetre.GetTitle().utf8_string(); }
  int RunModalLoop(const std::function<void()>& shown) override {
    // Without controls the window itself takes the keys.
    m_fenetre.CallAfter([this, shown] {
      // ShowModal blocks, so this is queued beforehand and runs from inside its event loop;
      // `shown` is copied into the lambda for that reason.
      m_fenetre.Surface().SetFocus();
      if (shown) shown();
    });
    m_fenetre.ShowModal();
    return IDCANCEL;
  }
  bool IsOpen() const override { return m_fenetre.IsModal(); }
  void End(int) override { m_fenetre.Fermer(); }

 private:
  CFenetreApropos& m_fenetre;
};

}  // namespace

std::string LigneVersion() {
  return std::string(kProduit) + " (32 bits) " + std::to_string(kMajeure) + "." +
         std::to_string(kMineure) + "." + std::to_string(kRevision) + LireTexteRessource(492);
}

void MontrerApropos() {
  // Made on each show, as the next about command makes it again.
  auto* fenetre = new CFenetreApropos;
  CModalApropos modal(*fenetre);
  platform::ui::Prompter().ModalDialog(modal);
  // The adapter refers to the dialog, so the dialog goes only after the modal run is over.
  fenetre->Destroy();
}

}  // namespace zuzevi
