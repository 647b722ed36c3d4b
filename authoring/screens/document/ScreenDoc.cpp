/*
 * Serves one screen as a document of the designer and produces the HTML files its preview shows.
 * Opening checks the screen index against the edited questionnaire and builds the window title;
 * closing asks the main frame to refresh the properties. The preview first gets a detection page
 * whose script posts back what the browser is, SetPreviewIdentity stores such an answer, and later
 * calls to WritePreviewPage render the screen into a fresh temporary file. The questionnaire is
 * looked up again on each use, so no pointer to it is kept between calls.
 */
#include "authoring/screens/document/ScreenDoc.h"

#include <wx/utils.h>

#include <cstdio>

#include "authoring/document/QuestionnaireDocument.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

// Gives null when the source is empty, has no document, or the document has no edited
// questionnaire, so callers need a single test.
const CQuestionnaire* Edited(const QuestionnaireSource& source) {
  CQuestionnaireDocument* document = source ? source() : nullptr;
  return document ? document->GetEditedQuestionnaire() : nullptr;
}

}  // namespace

CScreenDoc::CScreenDoc(QuestionnaireSource questionnaire)
    : m_questionnaire(OrDesignerFrames(std::move(questionnaire))) {}

bool CScreenDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  const CQuestionnaire* q = Edited(m_questionnaire);
  if (!q || argument.kind != kArgumentScreen || argument.index < 0 ||
      argument.index >= q->GetNbreEcran())
    return false;
  const CEcran& screen = q->GetEcran(argument.index);
  const int group = screen.GetGroup();
  // A group index out of range leaves the name empty rather than refusing the screen, so one
  // captioned Q1 is then titled ::Q1.
  const std::string groupName = group >= 0 && group < q->GetScreenGroupCount()
                                    ? q->GetScreenGroup(group).GetName()
                                    : std::string();
  SetTitle(wxString::FromUTF8(groupName + "::" + screen.GetCaption(*q)));
  return CArgumentDocument::OnOpenArgument(argument);
}

bool CScreenDoc::OnCloseDocument() {
  const bool closed = CArgumentDocument::OnCloseDocument();
  if (CDesignerFrame* main = GetDesignerFrame()) main->RequestPropertyRefresh();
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
  // The folder is joined to the file name as it stands, so a setting that isn't empty has to end
  // with its own separator.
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
    // Returns false although path is set: the file is the detection page, not a page of the
    // screen. If writing it fails, the identity is already filled, so the call carries on and
    // renders the screen at once.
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
  // Registered before anything is written, so the file is on the list even when writing fails.
  if (m_preview.m_addTempFile) m_preview.m_addTempFile(page);
  wxBusyCursor wait;
  const std::string html =
      m_preview.m_renderScreen ? m_preview.m_renderScreen(*this) : std::string();
  // On failure path stays empty and m_lastPage still names the previous page, which is left on
  // disk.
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

}  // namespace duvodi
