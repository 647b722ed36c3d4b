// Zuzevi, the older tools program.
#include <wx/app.h>

#include "oldtools/shell/ZuzeviApp.h"

wxIMPLEMENT_APP_NO_MAIN(zuzevi::CZuzeviApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
