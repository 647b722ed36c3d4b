/*
 * Runs a database import with no window, checking the two limits and the target name before it
 * opens the source. Each refusal returns false with its reason in `error`, which is the caller's
 * only report because no IImportUi is passed.
 */
#include "tools/interchange/ImportAdo.h"

#include <charconv>

#include "tools/interchange/DataImporter.h"

namespace nuvratools {

namespace {

// A missing or empty parameter gives the fallback. Otherwise from_chars must use up the whole
// text: "20" passes, while "20x", " 20" and "40000" are refused.
bool Number(const std::map<std::string, std::string>& p, const char* name, int fallback, int& out, std::string& error) {
  auto it = p.find(name);
  out = fallback;
  if (it == p.end() || it->second.empty()) return true;
  const char* end = it->second.data() + it->second.size();
  auto [at, ec] = std::from_chars(it->second.data(), end, out);
  if (ec != std::errc() || at != end || out < 0 || out > 32767) {
    error = std::string("le paramètre ") + name + " doit être un nombre entier de 0 à 32767";
    return false;
  }
  return true;
}

}  // namespace

bool RunImportAdo(const std::string& survey, const std::map<std::string, std::string>& parameters,
                  std::string& error) {
  auto get = [&](const char* name) {
    auto it = parameters.find(name);
    return it == parameters.end() ? std::string() : it->second;
  };
  int maxResponses = 20, maxNumeric = 10;
  if (!Number(parameters, "maxresponse", 20, maxResponses, error) ||
      !Number(parameters, "maxdiscrete", 10, maxNumeric, error))
    return false;
  if (survey.empty()) {
    error = "aucun fichier d'enquête n'est donné";
    return false;
  }
  // The match is exact and case-sensitive: any other text, like an absent parameter, means an
  // ordinary survey.
  const std::string inverted = get("inverted");
  CDatabaseImporter importer(get("datafile"), get("query"));
  if (!importer.ImportIntoNewSurvey(survey, inverted == "1" || inverted == "true", maxResponses, maxNumeric,
                                    nullptr)) {
    error = importer.GetLastError();
    return false;
  }
  return true;
}

}  // namespace nuvratools
