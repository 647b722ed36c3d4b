/*
 * Turns a debug message number into the French text to display, with the name, query or error it
 * concerns set between quotes.
 */
#include "nuvcmn/interview/DebugWindow.h"

std::string IMasqueDebugWindow::MessageText(int message, const std::string& first, const std::string& second) {
  auto quoted = [](const char* before, const std::string& s, const char* after) {
    return std::string(before) + s + after;
  };
  switch (message) {
    case kUnknownLanguageOrText: return quoted("Abréviation de langage non reconnue '", first, "'");
    case kInfiniteRecursion: return quoted("Récursion infinie dans '", first, "'");
    case kUnknownShortcutInCaption: return quoted("Raccourci de question '", first, "' inconnu dans un libellé!");
    case kUnknownShortcutInScript: return quoted("Raccourci de question '", first, "' inconnu dans une fonction de script!");
    case kOdbcImportError:
      // The helper wraps only the query, which comes first; the error and its closing quote are
      // appended after it. PostOdbcError receives them in the opposite order and swaps them.
      return quoted("Erreur ODBC pendant importation\nRequete: '", first, "'\nErreur: '") + second + "'";
    case kOdbcQueryError:
      return quoted("Erreur ODBC pendant execution requete\nRequete: '", first, "'\nErreur: '") + second + "'";
    default: return {};
  }
}
