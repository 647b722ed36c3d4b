#include "authoring/shell/frame/DocTemplates.h"

#include <wx/utils.h>

#include <cstdio>

#include "authoring/shell/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/DesignDoc.h"
#include "authoring/shell/frame/DesignView.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

QuestionnaireSource OrMainWindows(QuestionnaireSource source) {
  if (source) return source;
  return []() -> CQuestionnaireDocument* {
    CMainFrame* main = GetMainWindow();
    return main ? main->GetQuestionnaireDocument() : nullptr;
  };
}

const CQuestionnaire* Edited(const QuestionnaireSource& source) {
  CQuestionnaireDocument* document = source ? source() : nullptr;
  return document ? document->GetEditedQuestionnaire() : nullptr;
}

}  // namespace

CScreenDoc::CScreenDoc(QuestionnaireSource questionnaire)
    : m_questionnaire(OrMainWindows(std::move(questionnaire))) {}

bool CScreenDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  const CQuestionnaire* q = Edited(m_questionnaire);
  if (!q || argument.kind != kArgumentScreen || argument.index < 0 ||
      argument.index >= q->GetNbreEcran())
    return false;
  const CEcran& screen = q->GetEcran(argument.index);
  const int group = screen.GetGroup();
  const std::string groupName = group >= 0 && group < q->GetScreenGroupCount()
                                    ? q->GetScreenGroup(group).GetName()
                                    : std::string();
  SetTitle(wxString::FromUTF8(groupName + "::" + screen.GetCaption(*q)));
  return CArgumentDocument::OnOpenArgument(argument);
}

bool CScreenDoc::OnCloseDocument() {
  const bool closed = CArgumentDocument::OnCloseDocument();
  if (CMainFrame* main = GetMainWindow()) main->RequestPropertyRefresh();
  return closed;
}

void CScreenDoc::SetPreviewIdentity(const std::string& identity, const std::string& resolution,
                                    const std::string& capabilities) {
  if (!identity.empty()) {
    m_webIdentity = identity;
    m_webResolution = resolution;
    m_webCapabilities = capabilities;
  }
}

namespace {

// Loads detection.js, which fills the three fields and posts the form; the
// refresh reports "false" when nothing was posted within a second.
std::string DetectionPage(const std::string& detectionFolder) {
  std::string page;
  for (const char* line :
       {"<!DOCTYPE HTML>", "<html>", "<head>",
        "<meta http-equiv=\"refresh\" content=\"1; url=admsg_findidentity?nuvraidentity=false\">",
        "</head>", "<body>", "<form method=\"post\" action=\"identity\">",
        "<input type=\"hidden\" name=\"Action\" value=\"findidentity\" />",
        "<input type=\"hidden\" name=\"nuvraidentity\" id=\"identity\" />",
        "<input type=\"hidden\" name=\"nuvraresolution\" id=\"resolution\" />",
        "<input type=\"hidden\" name=\"nuvracapabilities\" id=\"capabilities\" />", "</form>"})
    page += std::string(line) + "\r\n";
  // The folder is a setting: written as attribute text.
  std::string folder;
  for (char c : detectionFolder) {
    if (c == '&')
      folder += "&amp;";
    else if (c == '"')
      folder += "&quot;";
    else if (c == '<')
      folder += "&lt;";
    else
      folder += c;
  }
  page += "<script src=\"" + folder + "detection.js\">alert('here');</script>\r\n";
  page += "</body>\r\n</html>\r\n";
  return page;
}

}  // namespace

bool CScreenDoc::WritePreviewPage(std::string& path) {
  path.clear();
  CQuestionnaireDocument* document = GetQuestionnaireDocument();
  if (!document) return false;
  const std::string folder = platform::files::WithSeparator(document->GetTempFolder());
  if (m_webIdentity.empty()) {
    // Written once per document, even when nothing is posted back.
    m_webIdentity = "ie";
    const std::string detection = folder + "nuvFindRes.htm";
    if (platform::files::WriteFileAtomic(
            detection,
            DetectionPage(m_preview.m_detectionFolder ? m_preview.m_detectionFolder() : ""))) {
      path = detection;
      return false;
    }
  }
  // Each page file has a name of its own: two screens previewed together
  // never share one.
  const std::string page = platform::files::CreateTempFile("nuv", ".htm", folder);
  if (page.empty()) {
    AfxMessageBox(63488, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (m_preview.m_addTempFile) m_preview.m_addTempFile(page);
  wxBusyCursor wait;
  const std::string html =
      m_preview.m_renderScreen ? m_preview.m_renderScreen(*this) : std::string();
  if (!platform::files::WriteFileAtomic(page, html)) {
    AfxMessageBox(63488, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The page before is shown no more: only the newest stays.
  if (!m_lastPage.empty()) std::remove(m_lastPage.c_str());
  m_lastPage = page;
  path = page;
  return true;
}

CMediaDoc::CMediaDoc(QuestionnaireSource questionnaire)
    : m_questionnaire(OrMainWindows(std::move(questionnaire))) {}

bool CMediaDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  const CQuestionnaire* q = Edited(m_questionnaire);
  if (!q || argument.kind != kArgumentResource || argument.index < 0 ||
      argument.index >= q->GetResourceCount())
    return false;
  SetTitle(wxString::FromUTF8(q->GetResource(argument.index).GetName()));
  return CArgumentDocument::OnOpenArgument(argument);
}

MediaFrameMaker& MediaFrameFactory() {
  static MediaFrameMaker maker;
  return maker;
}

std::array<CMultiDocTemplate*, 3> CreateDocTemplates(wxDocManager& manager,
                                                     QuestionnaireSource questionnaire) {
  questionnaire = OrMainWindows(std::move(questionnaire));
  // Plain document windows; the application gives a screen's window its
  // editor, and resource windows come from the media window maker.
  auto* screen = new CMultiDocTemplate(&manager, kScreenTemplateId, kScreenTemplateId,
                                       "\nScreen\nScreen\n\n\nScreen.Document\nScreen Document",
                                       "CScreenDoc", "CChildFrame", "CCustomTabCtrlView");
  auto plainFrame = [](wxWindow& parent, wxDocument&) -> wxWindow* {
    return new platform::ui::CChildFrame(&parent);
  };
  screen->SetFactories([questionnaire] { return new CScreenDoc(questionnaire); },
                       [] { return new platform::ui::CFrameView; }, plainFrame);
  auto* media = new CMultiDocTemplate(&manager, kMediaTemplateId, 0, "", "CMediaDoc", "CChildFrame",
                                      "CMediaView");
  media->SetFactories([questionnaire] { return new CMediaDoc(questionnaire); },
                      [] { return new platform::ui::CFrameView; },
                      [plainFrame](wxWindow& parent, wxDocument& document) -> wxWindow* {
                        auto* media = dynamic_cast<CMediaDoc*>(&document);
                        if (media && MediaFrameFactory())
                          return MediaFrameFactory()(parent, *media);
                        return plainFrame(parent, document);
                      });
  auto* design = new CMultiDocTemplate(&manager, kDesignTemplateId, kDesignTemplateId, "",
                                       "CDesignDoc", "CChildFrameSDI", "CDesignView");
  design->SetFactories([] { return new CDesignDoc; }, [] { return new CDesignView; },
                       [questionnaire](wxWindow& parent, wxDocument&) -> wxWindow* {
                         CQuestionnaireDocument* document = questionnaire();
                         if (!document) return nullptr;
                         return new CChildFrameSDI(&parent, *document);
                       });
  return {screen, media, design};
}

}  // namespace duvodi
