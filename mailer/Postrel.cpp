// Postrel_FR, the mailer.
#include <wx/app.h>

#include "mailer/editor/PostrelApp.h"

// Defines the application factory but no main, so wxEntry below can create the object.
wxIMPLEMENT_APP_NO_MAIN(postrel::CPostrelApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
