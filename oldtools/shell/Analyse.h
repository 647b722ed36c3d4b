// Stand-in of the tools window fAnalyse: it opens the survey named by
// CheminBaseEnquete and loads its questionnaire, and tells of a failure
// without ending the program.
#pragma once

#include <wx/panel.h>

#include <string>

class wxStaticText;

namespace zuzevi {

class CMdiMain;

class CAnalyse : public wxPanel {
 public:
  CAnalyse(wxWindow* parent, CMdiMain& frame);
  // Loads the current survey; on failure the message is shown and the
  // window unloads itself once the command has ended.
  bool Charger();
  bool Charge() const { return m_charge; }
  std::string Resume() const;

 private:
  CMdiMain& m_frame;
  wxStaticText* m_resume = nullptr;
  bool m_charge = false;
};

}  // namespace zuzevi
