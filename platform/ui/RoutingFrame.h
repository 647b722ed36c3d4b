// A frame (or child frame) whose commands and updates go first through a
// command router: derive from CRoutingFrame<wxFrame> (or another frame kind)
// and tell the router the active view.
#pragma once

#include "platform/ui/Commands.h"

#include <wx/event.h>

namespace platform::ui {

template <class TBase>
class CRoutingFrame : public TBase {
 public:
  using TBase::TBase;
  CCommandRouter& Router() { return m_router; }

 protected:
  bool TryBefore(wxEvent& event) override { return m_router.Route(event, this) || TBase::TryBefore(event); }

 private:
  CCommandRouter m_router;
};

}  // namespace platform::ui
