/*
 * Creates the designer's three document templates and gives each the functions that make its
 * document, view and window. The questionnaire source is copied into those functions, so the
 * questionnaire is looked up when a document or window needs it and not when the templates are
 * made. Resource windows depend in the same way on a maker shared through MediaFrameFactory.
 */
#include "authoring/shell/frame/DocTemplates.h"

#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/DesignDoc.h"
#include "authoring/shell/frame/DesignView.h"

namespace duvodi {

MediaFrameMaker& MediaFrameFactory() {
  // One maker for the whole program, handed out by reference so that the application can assign
  // it; it stays empty until then.
  static MediaFrameMaker maker;
  return maker;
}

std::array<CMultiDocTemplate*, 3> CreateDocTemplates(wxDocManager& manager,
                                                     QuestionnaireSource questionnaire) {
  // Must come before the factories below, since each lambda copies the source as it stands at that
  // point.
  questionnaire = OrDesignerFrames(std::move(questionnaire));
  // Plain document windows; the application gives a screen's window its
  // editor, and resource windows come from the media window maker.
  auto* screen = new CMultiDocTemplate(&manager, kScreenTemplateId, kScreenTemplateId,
                                       "\nScreen\nScreen\n\n\nScreen.Document\nScreen Document",
                                       "CScreenDoc", "CChildFrame", "CCustomTabCtrlView");
  // Captures nothing and ignores the document, so the screen template and the resource fallback
  // can both use it.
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
                        // The maker is tested each time a window opens, so one set after the
                        // templates were created still takes effect. Without it, or for another
                        // kind of document, the plain window is used.
                        if (media && MediaFrameFactory())
                          return MediaFrameFactory()(parent, *media);
                        return plainFrame(parent, document);
                      });
  auto* design = new CMultiDocTemplate(&manager, kDesignTemplateId, kDesignTemplateId, "",
                                       "CDesignDoc", "CChildFrameSDI", "CDesignView");
  design->SetFactories([] { return new CDesignDoc; }, [] { return new CDesignView; },
                       [questionnaire](wxWindow& parent, wxDocument&) -> wxWindow* {
                         CQuestionnaireDocument* document = questionnaire();
                         // Without a questionnaire there is nothing to lay out, and a null window
                         // is returned; CChildFrameSDI takes a reference and could not be built.
                         if (!document) return nullptr;
                         return new CChildFrameSDI(&parent, *document);
                       });
  // Callers find the templates by position, so this order must be kept.
  return {screen, media, design};
}

}  // namespace duvodi
