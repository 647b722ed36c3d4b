/*
 * Builds the surroundings of a frame test in the order the parts need each other: a sample saved
 * to a temporary folder, the document that may open it, the manager with its templates, then the
 * frame over the document.
 */
#include "FrameTestUtil.h"

#include <wx/docview.h>

#include "authoring/document/Startup.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"

CFrameFixture::CFrameFixture(bool open) : folder(std::make_unique<nuvtest::CTempFolder>()) {
  duvodi::InitStartupCore();
  samplePath = folder->File("cafe.qex");
  duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(samplePath, folder->File("none/"));
  document = std::make_unique<duvodi::CQuestionnaireDocument>();
  if (open) document->OpenQuestionnaire(samplePath, true);
  manager = std::make_unique<wxDocManager>();
  // The lambda reads the document through `this` at each call, which holds because the fixture
  // cannot be copied.
  const auto made = duvodi::CreateDocTemplates(*manager, [this] { return document.get(); });
  for (int i = 0; i < 3; ++i) templates[i] = made[static_cast<size_t>(i)];
  frame = new duvodi::CMainFrame(document.get());
  frame->SetSize(1280, 800);
}

CFrameFixture::~CFrameFixture() {
  // Documents close while frame and manager still exist.
  manager->CloseDocuments(true);
  frame->Destroy();
  manager.reset();
}

void CFrameFixture::OpenDesignDocument() { templates[2]->OpenDocumentFile(document->GetFilePath()); }
