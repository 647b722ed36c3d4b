/*
 * Lends the caller's variables to the compiler through m_consoleVariables for the length of one
 * Compile call.
 */
#include "nuvcmn/script/ConsoleMasqueLanguage.h"

bool CConsoleMasqueLanguage::CompileWithVariables(const std::vector<SConsoleVariable>& variables,
                                                  const std::string& expression, CPrecompiledScript& out,
                                                  int& errorCode, int& errorStart, int& errorLength) {
  m_consoleVariables = variables;
  bool ok = Compile(expression, 1, out, false, errorCode, errorStart, errorLength);
  // Cleared after a failed compile too, so the list never outlasts the call.
  m_consoleVariables.clear();
  return ok;
}
