// CMasqueSaisieZelphi: one test interview of the local survey web server.
// Its resources are addressed below the resource path the server gives it.
#pragma once

#include "nuvcmn/interview/MasqueSaisie.h"

class CMasqueSaisieZelphi : public CMasqueSaisie {
 public:
  using CMasqueSaisie::CMasqueSaisie;
  bool RetrieveResourcePath(const CInternetOptions* options, std::string& path) override;
};
