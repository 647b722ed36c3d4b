/*
 * Registers CDesignView with wxWidgets' run-time class information under its base CFrameView.
 */
#include "authoring/shell/frame/DesignView.h"

namespace duvodi {

wxIMPLEMENT_DYNAMIC_CLASS(CDesignView, platform::ui::CFrameView);

}  // namespace duvodi
