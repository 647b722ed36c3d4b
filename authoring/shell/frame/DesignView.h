// CDesignView: the view of the design document. Its frame lays out the real
// panes itself, so the view draws and prints nothing; it owns the frame.
#pragma once

#include "platform/ui/DocTemplates.h"

namespace duvodi {

class CDesignView : public platform::ui::CFrameView {
 public:
  CDesignView() = default;

 private:
  wxDECLARE_DYNAMIC_CLASS(CDesignView);
};

}  // namespace duvodi
