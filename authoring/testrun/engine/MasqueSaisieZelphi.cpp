#include "authoring/testrun/engine/MasqueSaisieZelphi.h"

// The pages are served by the engine, whose resource folder is the
// interview's resource path whatever the web settings name.
bool CMasqueSaisieZelphi::RetrieveResourcePath(const CInternetOptions*, std::string& path) {
  path = GetResourcePath();
  return true;
}
