// Duvodi, the questionnaire authoring program.
#include "authoring/shell/DesignApp.h"

#include <wx/app.h>

wxIMPLEMENT_APP(duvodi::CDesignApp);
