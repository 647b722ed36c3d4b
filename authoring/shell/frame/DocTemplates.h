// The three document templates of the designer, in the order the
// application keeps them: screen documents (129), resource documents (137)
// and the design document (140), over platform/ui's templates. Screen and
// resource documents open on the index of their screen or resource.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "authoring/document/FrameServices.h"
#include "authoring/media/MediaDoc.h"
#include "authoring/screens/document/ScreenDoc.h"
#include "platform/ui/DocTemplates.h"

namespace duvodi {

class CQuestionnaireDocument;

using platform::ui::CMultiDocTemplate;

inline constexpr int kScreenTemplateId = 129;
inline constexpr int kMediaTemplateId = 137;
inline constexpr int kDesignTemplateId = 140;

// The window of a resource document, set by the application once the media
// windows exist; a plain document window without it.
using MediaFrameMaker = std::function<wxWindow*(wxWindow& parent, CMediaDoc& document)>;
MediaFrameMaker& MediaFrameFactory();

// Creates the three templates on the manager (which owns them) in order 129,
// 137, 140; the design template makes CDesignDoc, CDesignView and
// CChildFrameSDI over the questionnaire.
std::array<CMultiDocTemplate*, 3> CreateDocTemplates(wxDocManager& manager,
                                                     QuestionnaireSource questionnaire = {});

using platform::ui::GetTemplate;

}  // namespace duvodi
