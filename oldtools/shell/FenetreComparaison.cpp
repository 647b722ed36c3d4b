/*
 * Builds the window that takes two database paths, typed or picked in a file dialog, and shows the
 * report of ComparerBases in a read-only box. Montrer creates the single instance, and g_fenetre
 * points to it until the destructor clears it; the buttons lead to Parcourir, OnCompare and Close.
 */
#include "oldtools/shell/FenetreComparaison.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "oldtools/shell/Comparaison.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace {

CFenetreComparaison* g_fenetre = nullptr;

// At 96 dots per inch a pixel is 15 twips, so the client area of 7515 by 5790 twips becomes 501 by
// 386 pixels.
int Pixels(int twips) { return twips / 15; }

}  // namespace

CFenetreComparaison& CFenetreComparaison::Montrer() {
  if (!g_fenetre) g_fenetre = new CFenetreComparaison;
  g_fenetre->Show();
  g_fenetre->Raise();
  return *g_fenetre;
}

CFenetreComparaison* CFenetreComparaison::Ouverte() { return g_fenetre; }

CFenetreComparaison::CFenetreComparaison()
    : wxFrame(nullptr, wxID_ANY, "Check database", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE) {
  m_dlgFile.Filter = "Database *.mdb|*.mdb";
  auto* panel = new wxPanel(this);
  auto* grille = new wxFlexGridSizer(3, wxSize(6, 6));
  grille->AddGrowableCol(1);
  // Fills one row of the three-column grid, so each call must add exactly three items. The
  // pointers come by reference because the members are set here.
  auto ligne = [&](const char* libelle, wxTextCtrl*& texte, wxButton*& bouton) {
    grille->Add(new wxStaticText(panel, wxID_ANY, libelle), 0, wxALIGN_CENTER_VERTICAL);
    texte = new wxTextCtrl(panel, wxID_ANY);
    grille->Add(texte, 1, wxEXPAND);
    bouton = new wxButton(panel, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    grille->Add(bouton);
  };
  ligne("Database 1", m_txtDB1, m_cmdDB1);
  ligne("Database 2", m_txtDB2, m_cmdDB2);
  m_cmdCompare = new wxButton(panel, wxID_ANY, "Compare");
  m_txtResult = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
  m_cmdClose = new wxButton(panel, wxID_ANY, "Close");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grille, 0, wxEXPAND | wxALL, 8);
  sizer->Add(m_cmdCompare, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 8);
  sizer->Add(m_txtResult, 1, wxEXPAND | wxALL, 8);
  sizer->Add(m_cmdClose, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  panel->SetSizer(sizer);
  SetClientSize(Pixels(7515), Pixels(5790));
  SetMinClientSize(sizer->GetMinSize());
  m_cmdDB1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Parcourir(*m_txtDB1); });
  m_cmdDB2->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Parcourir(*m_txtDB2); });
  m_cmdCompare->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCompare(); });
  // Closing a wxFrame destroys it by default, which leads to the destructor and lets Montrer build
  // a new window.
  m_cmdClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
}

CFenetreComparaison::~CFenetreComparaison() {
  if (g_fenetre == this) g_fenetre = nullptr;
}

void CFenetreComparaison::Parcourir(wxTextCtrl& chemin) {
  // One dialog object serves both buttons, so its FileName is replaced by the box's own path
  // before each showing; a cancelled dialog leaves the box unchanged.
  m_dlgFile.FileName = chemin.GetValue().utf8_string();
  if (m_dlgFile.ShowOpen()) chemin.SetValue(wxString::FromUTF8(m_dlgFile.FileName));
}

void CFenetreComparaison::OnCompare() {
  const IssueComparaison issue =
      ComparerBases(m_txtDB1->GetValue().utf8_string(), m_txtDB2->GetValue().utf8_string());
  // The report built so far shows even when the comparison stopped.
  m_txtResult->SetValue(wxString::FromUTF8(issue.rapport));
  if (!issue.erreur.empty())
    platform::ui::Prompter().MessageBox(issue.erreur, platform::ui::AppTitle(),
                                        MB_OK | MB_ICONWARNING);
}

}  // namespace zuzevi
