/*
 * Shows a progress window while a long command runs in the same thread, and tells the command when
 * to stop. The command calls in regularly; each update that is not held back sets the text and
 * pumps the pending messages, which is when a press on the cancel button is noticed. That press
 * only raises a flag, and the window stays until its owner is destroyed. For imports, the global
 * AvancementImport callback leads to this window for as long as the import object lives.
 */
#include "oldtools/import/Progression.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "oldtools/import/Texte.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

// The window an import's progress shows over: the active top-level window,
// else the application's.
wxWindow* FenetreProgression() {
  if (wxWindow* w = wxGetActiveWindow()) return wxGetTopLevelParent(w);
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

}  // namespace

class CProgressionOutils::CFenetre : public ui::CDialog {
 public:
  CFenetre(wxWindow* parent, const std::string& titre)
      : CDialog({kProgressionDialogue,
                 titre,
                 180,
                 50,
                 false,
                 false,
                 {{kLblProgression, ui::CtrlKind::Static, "", 7, 9, 166, 10, ui::kCtrlCenter},
                  {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(504), 65, 29, 50, 14, ui::kCtrlDefault}}},
                parent) {}
  bool annule = false;

 protected:
  // Replaces the default closing: the window must outlive the press, as Avancer still uses it
  // before the command stops.
  void OnCancel() override { annule = true; }
};

CProgressionOutils::CProgressionOutils(wxWindow* parent, const std::string& titre)
    : m_fenetre(std::make_unique<CFenetre>(parent, titre)) {
  if (!m_fenetre->Create(parent)) return;
  m_fenetre->GetSafeHwnd()->CentreOnParent();
  m_fenetre->GetSafeHwnd()->Raise();
  m_seule = std::make_unique<wxWindowDisabler>(m_fenetre->GetSafeHwnd());
}

CProgressionOutils::~CProgressionOutils() {
  // The other windows are enabled again before this one goes, so that one of them can take the
  // focus.
  m_seule.reset();
  if (m_fenetre->GetSafeHwnd()) m_fenetre->DestroyWindow();
}

bool CProgressionOutils::Avancer(std::int32_t fait, std::int32_t total) {
  // Without a window the command runs on, with no way to cancel.
  if (!m_fenetre->GetSafeHwnd()) return true;
  m_fenetre->SetDlgItemText(kLblProgression,
                            total > 0 ? std::to_string(fait) + " / " + std::to_string(total) : std::to_string(fait));
  if (!ui::PumpPendingMessages()) m_fenetre->annule = true;
  return !m_fenetre->annule;
}

bool CProgressionOutils::AvancerParfois(std::int32_t fait, std::int32_t total) {
  const auto maintenant = std::chrono::steady_clock::now();
  // The last step always shows, and a held-back call still reports an earlier cancel.
  if (fait != total && maintenant - m_derniere < std::chrono::milliseconds(100)) return !m_fenetre->annule;
  m_derniere = maintenant;
  return Avancer(fait, total);
}

CProgressionImport::CProgressionImport(std::int32_t titre) {
  std::string t = LireTexteRessource(titre);
  std::erase(t, '&');
  m_fenetre = std::make_unique<CProgressionOutils>(FenetreProgression(), t);
  // The callback holds this object's address, so the destructor must clear it.
  AvancementImport = [this](std::int32_t lues, std::int32_t total) { return m_fenetre->AvancerParfois(lues, total); };
  // Draws the window at once, before the first line is read.
  m_fenetre->Avancer(0, 0);
}

CProgressionImport::~CProgressionImport() { AvancementImport = nullptr; }


}  // namespace zuzevi
