#pragma once

#include <string>
#include <vector>

#include "nuvcmn/script/MasqueLanguage.h"

// The language of the verification debugger's console: a line typed while a
// script is stopped, compiled so that it reads and sets the stopped script's
// variables where they are (run it with that script's CGlobalValues).
class CConsoleMasqueLanguage : public CMasqueLanguage {
 public:
  using CMasqueLanguage::CMasqueLanguage;
  ~CConsoleMasqueLanguage() override = default;

  // Names match without regard to case; of two variables of one name the
  // later counts. On false the script is empty and the error values say why.
  bool CompileWithVariables(const std::vector<SConsoleVariable>& variables, const std::string& expression,
                            CPrecompiledScript& out, int& errorCode, int& errorStart, int& errorLength);
};
