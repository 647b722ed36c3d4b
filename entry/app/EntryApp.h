// NuvraEntry's start: the program's profile, then the application that
// opens the survey named on the command line (or else the last one) in the
// main dialog and ends when the dialog closes.
#pragma once

#include <wx/app.h>

#include <string>

namespace nuvraentry {

// Where the program keeps its settings; before the toolkit starts.
void NameProgramProfile();

class CNuvraEntryApp : public wxApp {
 public:
  bool OnInit() override;
  int OnRun() override;

 private:
  std::string m_survey;
};

}  // namespace nuvraentry
