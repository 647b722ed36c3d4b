// CLocalInterviewRun: the test run without the local survey web server. The
// interview runs in process; every page is written to a file of the
// temporary folder, and what a page sends back (its form, as a page
// message, or a page message of its scripts) moves the interview on.
// The caller shows the files and runs the scripts this hands back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "authoring/testrun/engine/WebRender.h"

class CEcran;
class CQuestionnaire;
class CMasqueSaisieZelphi;
class IMasqueDebugWindow;

namespace duvodi::testrun {

struct SLocalAnswer {
  enum class Kind {
    Nothing,     // the page stays
    Navigate,    // show the page file m_text
    Script,      // run m_text in the page
    Completed,   // the interview is over: show the final page file m_page, then ask m_text
    SelectFile,  // ask for a file (m_mode), then StoreSelectedFile at m_position
    FileError    // a page file could not be written
  };
  Kind m_kind = Kind::Nothing;
  std::string m_text;
  int m_mode = -1;
  int m_position = -1;
  std::string m_page;  // Completed: the final page file, empty when it could not be written
};

struct SLocalRunSettings {
  std::string m_tempFolder;       // with a trailing separator
  std::string m_detectionFolder;  // where detection.js lies, with a separator
  bool m_enforceMandatory = true;
  IMasqueDebugWindow* m_debugWindow = nullptr;
  std::string m_resourcePath;  // of the questionnaire's resources
  // The version each new interview is walked in, read as it starts; none
  // without it.
  std::function<std::int32_t()> m_version;
};

class CLocalInterviewRun {
 public:
  CLocalInterviewRun(std::function<std::unique_ptr<CQuestionnaire>()> makeQuestionnaire,
                     std::function<int()> nextNumber, SLocalRunSettings settings);
  ~CLocalInterviewRun();
  CLocalInterviewRun(const CLocalInterviewRun&) = delete;
  CLocalInterviewRun& operator=(const CLocalInterviewRun&) = delete;

  // Ends the interview and writes the identity page; its path, "" on failure.
  std::string WriteIdentityPage();
  // A page message or a posted form, as one text.
  SLocalAnswer OnPageMessage(const std::string& text);
  // The user's file for a "SelectFile" message, stored as the open answer.
  bool StoreSelectedFile(int position, const std::string& path);
  // Back to the screen before the page's first position (a page without a
  // Previous button).
  SLocalAnswer StepBack();
  // Forward or back to `position` (the go-to dialog's choice), then its screen.
  SLocalAnswer MoveTo(int position);

  CMasqueSaisie* GetInterview() const;
  const std::string& GetPagePath() const { return m_pagePath; }
  void SetDetectedCapabilities(std::string capabilities) {
    m_detectedCapabilities = std::move(capabilities);
  }

 private:
  SLocalAnswer Identity(const std::string& identity, const std::string& resolution,
                        const std::string& capabilities);
  SLocalAnswer Step(const std::string& action, int position, const CIsapiParameter& parameters);
  SLocalAnswer ShowCurrentScreen(const EntryErrors& messages);
  SLocalAnswer WritePage(const std::string& html);
  SLocalAnswer Completed();

  std::function<std::unique_ptr<CQuestionnaire>()> m_makeQuestionnaire;
  std::function<int()> m_nextNumber;
  SLocalRunSettings m_settings;
  std::unique_ptr<CQuestionnaire> m_questionnaire;
  std::unique_ptr<CMasqueSaisieZelphi> m_interview;
  std::string m_pagePath;
  std::string m_detectedCapabilities;
  unsigned m_pageCounter = 0;
};

// The script a page file carries so that its form, which would post to a
// file address, is sent as a page message ("kvmsg_", or chunked).
std::string PageFilePostScript();

}  // namespace duvodi::testrun
