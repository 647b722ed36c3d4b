/*
 * Switches the wxWidgets catalogue, LANGUAGE and the messages locale to the program's language,
 * and can put the last two back. The first call saves the caller's values in one static record;
 * later calls leave it alone until RestoreCallerLanguage writes the values back and clears it.
 */
#include "platform/ui/ToolkitLanguage.h"

#include <wx/intl.h>
#include <wx/translation.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/strings/StringTable.h"

namespace platform::ui {

namespace {

struct SCallerLanguage {
  bool saved = false;
  // Empty when LANGUAGE was not set at all, so that restoring removes the variable instead of
  // leaving it blank.
  std::optional<std::string> language;
  std::string messages;
};

SCallerLanguage& CallerLanguage() {
  static SCallerLanguage caller;
  return caller;
}

}  // namespace

void UseToolkitLanguage() {
  const bool english = platform::strings::GetLanguage() == platform::strings::kLangEnglish;
  auto* translations = new wxTranslations;
  translations->SetLanguage(english ? wxLANGUAGE_ENGLISH : wxLANGUAGE_FRENCH);
  translations->AddStdCatalog();
  // Set takes ownership and deletes the translations installed before.
  wxTranslations::Set(translations);
  const char* now = std::setlocale(LC_MESSAGES, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string it returned.
  const std::string messages = now ? now : "C";
  if (SCallerLanguage& caller = CallerLanguage(); !caller.saved) {
    const char* language = std::getenv("LANGUAGE");
    caller = {true, language ? std::optional<std::string>(language) : std::nullopt, messages};
  }
  setenv("LANGUAGE", english ? "en" : "fr", 1);
  // Setting the category again also drops what gettext had cached.
  if (messages == "C" || messages == "POSIX") {
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) std::setlocale(LC_MESSAGES, messages.c_str());
  } else {
    std::setlocale(LC_MESSAGES, messages.c_str());
  }
}

void RestoreCallerLanguage() {
  SCallerLanguage& caller = CallerLanguage();
  if (!caller.saved) return;
  if (caller.language) setenv("LANGUAGE", caller.language->c_str(), 1);
  else unsetenv("LANGUAGE");
  std::setlocale(LC_MESSAGES, caller.messages.c_str());
  caller = {};
}

}  // namespace platform::ui
