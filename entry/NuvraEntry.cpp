// NuvraEntry: the data-entry program. `NuvraEntry [survey.qes]` opens the
// file named, or else the last survey, in the main dialog; the program
// ends when the dialog closes.
#include "entry/app/EntryApp.h"

wxIMPLEMENT_APP_NO_MAIN(nuvraentry::CNuvraEntryApp);

int main(int argc, char** argv) {
  nuvraentry::NameProgramProfile();
  return wxEntry(argc, argv);
}
