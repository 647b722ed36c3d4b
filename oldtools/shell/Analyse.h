// Stand-in of the tools window fAnalyse: it opens the survey named by
// CheminBaseEnquete and loads its questionnaire, and tells of a failure
// without ending the program.
#pragma once

#include <wx/panel.h>
#include <wx/weakref.h>

#include <functional>

#include <string>

class wxStaticText;

namespace zuzevi {

class CMdiMain;

// Makes, loads and shows the tools window over the survey just loaded; the
// program sets it at start (the shell alone shows only the summary).
inline std::function<wxWindow*(CMdiMain&)> CreerFenetreOutils;

class CAnalyse : public wxPanel {
 public:
  CAnalyse(wxWindow* parent, CMdiMain& frame);
  ~CAnalyse() override;
  // Loads the current survey (`dejaLu`: its questionnaire is in memory
  // already); on failure the message is shown and the window unloads
  // itself once the command has ended.
  bool Charger(bool dejaLu = false);
  bool Charge() const { return m_charge; }
  std::string Resume() const;
  wxWindow* Outils() const { return m_outils.get(); }

 private:
  CMdiMain& m_frame;
  wxStaticText* m_resume = nullptr;
  bool m_charge = false;
  wxWeakRef<wxWindow> m_outils;
};

}  // namespace zuzevi
