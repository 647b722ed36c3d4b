/*
 * Builds the window that collects the five texts of a fixed-column replacement and passes them to
 * RemplacerColonnesFixes. Montrer keeps one instance through g_fenetre, which the destructor
 * clears, and OnDo copies the boxes into a new ChampsRemplacement at each click.
 */
#include "oldtools/shell/FenetreRemplacement.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "oldtools/shell/Remplacement.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace {

CFenetreRemplacement* g_fenetre = nullptr;

// 15 twips a pixel at 96 dots per inch: 5400 by 3195 twips give 360 by 213 pixels.
int Pixels(int twips) { return twips / 15; }

}  // namespace

CFenetreRemplacement& CFenetreRemplacement::Montrer() {
  if (!g_fenetre) g_fenetre = new CFenetreRemplacement;
  g_fenetre->Show();
  g_fenetre->Raise();
  return *g_fenetre;
}

CFenetreRemplacement* CFenetreRemplacement::Ouverte() { return g_fenetre; }

CFenetreRemplacement::CFenetreRemplacement()
    : wxFrame(nullptr, wxID_ANY, "Fixed Column Replace", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE) {
  auto* panel = new wxPanel(this);
  // A default-built ChampsRemplacement supplies the starting texts, so the initial contents are
  // defined in that type, not here.
  const ChampsRemplacement initial;
  auto* grille = new wxFlexGridSizer(2, wxSize(8, 6));
  grille->AddGrowableCol(1);
  // Adds a label and a box, the two cells of one grid row, and returns the box for its member.
  auto ajouter = [&](const char* libelle, const std::string& texte) {
    grille->Add(new wxStaticText(panel, wxID_ANY, libelle), 0, wxALIGN_CENTER_VERTICAL);
    auto* t = new wxTextCtrl(panel, wxID_ANY, wxString::FromUTF8(texte));
    grille->Add(t, 1, wxEXPAND);
    return t;
  };
  m_txtFile = ajouter("File name:", initial.fichier);
  m_txtStart = ajouter("Start column:", initial.debut);
  m_txtEnd = ajouter("End column:", initial.fin);
  m_txtReplace = ajouter("Replace :", initial.remplacer);
  m_txtBy = ajouter("By :", initial.par);
  m_cmdDo = new wxButton(panel, wxID_ANY, "Do the thing !");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grille, 1, wxEXPAND | wxALL, 8);
  sizer->Add(m_cmdDo, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  panel->SetSizer(sizer);
  SetClientSize(Pixels(5400), Pixels(3195));
  SetMinClientSize(sizer->GetMinSize());
  m_cmdDo->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDo(); });
}

CFenetreRemplacement::~CFenetreRemplacement() {
  // Montrer would otherwise raise a destroyed window instead of making a new one.
  if (g_fenetre == this) g_fenetre = nullptr;
}

void CFenetreRemplacement::OnDo() {
  ChampsRemplacement c;
  c.fichier = m_txtFile->GetValue().utf8_string();
  c.debut = m_txtStart->GetValue().utf8_string();
  c.fin = m_txtEnd->GetValue().utf8_string();
  c.remplacer = m_txtReplace->GetValue().utf8_string();
  c.par = m_txtBy->GetValue().utf8_string();
  const IssueRemplacement issue = RemplacerColonnesFixes(c);
  // Success shows nothing; on failure the issue supplies both the text and the icon.
  if (!issue.reussi)
    platform::ui::Prompter().MessageBox(issue.message, platform::ui::AppTitle(),
                                        MB_OK | issue.icone);
}

}  // namespace zuzevi
