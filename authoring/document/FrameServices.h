// What the pages, editors and document windows ask of the main window, and
// how they find it. The shell's main frame implements CDesignerFrame; the
// lower folders never see its class, so a change of the frame rebuilds none
// of them.
#pragma once

#include <functional>

namespace duvodi {

class CQuestionnaireDocument;

class CDesignerFrame {
 public:
  virtual ~CDesignerFrame() = default;
  // The questionnaire the main window shows; null without one.
  virtual CQuestionnaireDocument* GetQuestionnaireDocument() const = 0;
  // The property pane shows the selection again, shortly after.
  virtual void RequestPropertyRefresh() = 0;
};

// The running program's main window, or null (window tests without one).
CDesignerFrame* GetDesignerFrame();

// The questionnaire a screen or resource document shows.
using QuestionnaireSource = std::function<CQuestionnaireDocument*()>;
// `source`, or the main window's questionnaire when not given.
QuestionnaireSource OrDesignerFrames(QuestionnaireSource source);

// The kinds of argument the screen and resource documents open on.
inline constexpr int kArgumentScreen = 0;
inline constexpr int kArgumentResource = 1;

}  // namespace duvodi
