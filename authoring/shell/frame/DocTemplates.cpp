#include "authoring/shell/frame/DocTemplates.h"

#include "authoring/shell/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/DesignDoc.h"
#include "authoring/shell/frame/DesignView.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"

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
