// Tide, the campaign manager.
#include <wx/app.h>

#include "campaign/shell/WaveApp.h"

wxIMPLEMENT_APP_NO_MAIN(tide::CWaveApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
