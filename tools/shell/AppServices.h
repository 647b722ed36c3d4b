// What the tools' engines and dialogs ask of the application: the current
// language, the version text, the opening of a new survey as the document
// and the message pump of a long operation. The application sets the hooks at start-up; a batch run
// and the tests leave them as they are (no document is opened).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace nuvratools {

class CToolsAppServices {
 public:
  std::uint32_t GetCurrentLanguage() const { return m_language; }
  void SetCurrentLanguage(std::uint32_t id) { m_language = id; }
  const std::string& GetVersionText() const { return m_version; }
  void SetVersionText(std::string text) { m_version = std::move(text); }
  // Opens `path` as the document; false when there is no application or it failed.
  bool OpenSurvey(const std::string& path) const { return m_openSurvey && m_openSurvey(path); }
  void SetOpenSurvey(std::function<bool(const std::string&)> hook) {
    m_openSurvey = std::move(hook);
  }
  // Runs the waiting window messages: 0 when the program is quitting, else
  // 1 (always 1 without a window library: batch runs, tests).
  int Pump() const { return m_pump ? m_pump() : 1; }
  void SetPump(std::function<int()> hook) { m_pump = std::move(hook); }
  // Set by the main window's close once nothing vetoed it: the only thing
  // that makes the pump say the program ends.
  bool IsClosing() const { return m_closing; }
  void SetClosing(bool closing) { m_closing = closing; }

 private:
  std::uint32_t m_language = 1036;
  std::string m_version = "NuvraTools";
  std::function<bool(const std::string&)> m_openSurvey;
  std::function<int()> m_pump;
  bool m_closing = false;
};

CToolsAppServices& AppServices();

// The one message a long operation of the windows ends with: its file, how
// many interviews it took (left out when negative) and its errors.
inline std::string ClosingMessage(const std::string& file, int count, int errors) {
  std::string text = "Opération terminée : '" + file + "'.";
  if (count >= 0) text += "\n" + std::to_string(count) + " interview(s)";
  text += std::string(count >= 0 ? ", " : "\n") + std::to_string(errors) + " erreur(s).";
  return text;
}

// What a long operation says when it stops because the program closes.
inline constexpr const char* kStoppedByClosing = "Opération interrompue : le programme se ferme.";

}  // namespace nuvratools
