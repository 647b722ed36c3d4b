/*
 * Loads the survey, unless told that it is already in memory, and shows its path and question
 * count in a label. Charger then asks the CreerFenetreOutils hook for the tools window, which the
 * panel holds by weak reference and destroys with itself.
 */
#include "oldtools/shell/Analyse.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/MainWindow.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Ouverture.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

CAnalyse::CAnalyse(wxWindow* parent, CMdiMain& frame) : wxPanel(parent, wxID_ANY), m_frame(frame) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_resume = new wxStaticText(this, wxID_ANY, wxString());
  sizer->Add(m_resume, 0, wxALL, 8);
  SetSizer(sizer);
}

CAnalyse::~CAnalyse() {
  // The weak reference empties itself when the window is destroyed elsewhere, which rules out a
  // second Destroy.
  if (m_outils) m_outils->Destroy();
}

namespace {

// The questions alone: headings and loops are elements, not questions.
int NombreQuestions() {
  int n = 0;
  // Bounded by the declared count and by the table's real size, whichever ends first.
  for (std::int16_t i = 0; i < NbQuestions && static_cast<std::size_t>(i) < TabQuestions.size(); ++i)
    n += TabQuestions[static_cast<std::size_t>(i)].PictureType == 1;
  return n;
}

}  // namespace

bool CAnalyse::Charger(bool dejaLu) {
  std::string message;
  m_charge = dejaLu || OuvrirEnquete(m_frame.CMDialog1, message);
  if (!m_charge) {
    if (!message.empty())
      platform::ui::Prompter().MessageBox(message, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    m_resume->SetLabel(wxString());
    return false;
  }
  m_resume->SetLabel(wxString::FromUTF8(
      FormaterTexteRessource(5005, {{"|1", CheminBaseEnquete}, {"|2", static_cast<double>(NombreQuestions())}})));
  Layout();
  // The hook may be unset, and a second load keeps the window already made.
  if (CreerFenetreOutils && !m_outils) m_outils = CreerFenetreOutils(m_frame);
  return true;
}

std::string CAnalyse::Resume() const { return m_resume->GetLabel().utf8_string(); }

}  // namespace zuzevi
