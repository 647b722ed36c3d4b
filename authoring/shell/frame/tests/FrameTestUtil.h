// What the frame tests share: a main frame over a questionnaire document
// that holds the sample questionnaire, and the document templates.
#pragma once

#include <memory>
#include <string>

class wxDocManager;

namespace platform::ui {
class CMultiDocTemplate;
}

namespace duvodi {
class CMainFrame;
class CQuestionnaireDocument;
using platform::ui::CMultiDocTemplate;
}  // namespace duvodi

namespace nuvtest {
class CTempFolder;
}

struct CFrameFixture {
  // `open`: the document opens the sample questionnaire.
  explicit CFrameFixture(bool open = true);
  ~CFrameFixture();
  CFrameFixture(const CFrameFixture&) = delete;
  CFrameFixture& operator=(const CFrameFixture&) = delete;

  // Opens a design document through template 140.
  void OpenDesignDocument();

  std::unique_ptr<nuvtest::CTempFolder> folder;
  std::string samplePath;
  std::unique_ptr<duvodi::CQuestionnaireDocument> document;
  std::unique_ptr<wxDocManager> manager;
  duvodi::CMultiDocTemplate* templates[3] = {};
  duvodi::CMainFrame* frame = nullptr;
};
