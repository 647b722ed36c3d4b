// Zuzevi, the older tools program.
#include <wx/app.h>

#include "oldtools/shell/Analyse.h"
#include "oldtools/shell/ZuzeviApp.h"
#include "oldtools/toolswindow/FenetreOutils.h"

wxIMPLEMENT_APP_NO_MAIN(zuzevi::CZuzeviApp);

int main(int argc, char** argv) {
  // Set before wxEntry, which runs the whole program and returns only when it has ended.
  zuzevi::CreerFenetreOutils = zuzevi::OuvrirFenetreOutils;
  return wxEntry(argc, argv);
}
