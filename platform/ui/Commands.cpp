#include "platform/ui/Commands.h"
#include "platform/ui/CommandState.h"

#include "platform/strings/StringTable.h"

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>

namespace platform::ui {

namespace {

// Asks whether anyone has a command handler for an id: BindCommand answers
// it beside the command itself, so the answer follows the handler's life.
wxDEFINE_EVENT(EVT_NUV_COMMAND_PROBE, wxCommandEvent);

wxString Wx(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

bool IsRouted(const wxEvent& event) {
  wxEventType type = event.GetEventType();
  return type == wxEVT_MENU || type == wxEVT_UPDATE_UI || type == EVT_NUV_COMMAND_PROBE;
}

// Every window asks at idle time about its own id: that is no command, and
// the rule for commands without handler would disable every control.
bool IsOwnUpdate(const wxEvent& event) {
  auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  return window && window->GetId() == event.GetId();
}

void BindProbe(wxEvtHandler& handler, int first, int last) {
  handler.Bind(EVT_NUV_COMMAND_PROBE, [](wxCommandEvent& e) { e.SetInt(1); }, first, last);
}

// The submenu whose own entry an update asks about, else null. That entry
// has a generated id and is no command.
wxMenu* SubmenuAsked(const wxEvent& event) {
  if (event.GetEventType() != wxEVT_UPDATE_UI) return nullptr;
  auto* menu = dynamic_cast<wxMenu*>(event.GetEventObject());
  wxMenuItem* item = menu ? menu->FindChildItem(event.GetId()) : nullptr;
  return item ? item->GetSubMenu() : nullptr;
}

// Whether `id` of `menu` shows enabled once `source` has been asked, as the
// menu's own update would leave it: an answer without a word on enabling
// leaves the item as it is, enabled.
bool AskedEnabled(wxEvtHandler& source, wxMenu& menu, int id) {
  wxUpdateUIEvent update(id);
  update.SetEventObject(&menu);
  if (!source.ProcessEvent(update)) return true;
  return !update.GetSetEnabled() || update.GetEnabled();
}

// A submenu is worth opening when one of its entries is enabled.
bool AnyEnabled(wxEvtHandler& source, wxMenu& menu) {
  for (wxMenuItem* item : menu.GetMenuItems())
    if (!item->IsSeparator() && AskedEnabled(source, menu, item->GetId())) return true;
  return false;
}

}  // namespace

// Ids above both ranges (string ids used as popup commands, 0x9000 and up)
// get a place from 0x5000 on, in the order they first appear.
std::vector<unsigned>& OtherIds() {
  static std::vector<unsigned> ids;
  return ids;
}

int WxId(unsigned id) {
  if (id >= 0x8000 && id <= 0x8FFF) return static_cast<int>(id - 0x2000);
  if (id >= 0xE000 && id <= 0xEFFE) return static_cast<int>(id - 0x7000);
  if (id < 0x7FFF) return static_cast<int>(id);
  auto& others = OtherIds();
  auto it = std::find(others.begin(), others.end(), id);
  if (it == others.end()) {
    if (others.size() >= 0x1000) return static_cast<int>(id);
    others.push_back(id);
    it = others.end() - 1;
  }
  return 0x5000 + static_cast<int>(it - others.begin());
}

unsigned CommandId(int wxId) {
  if (wxId >= 0x6000 && wxId <= 0x6FFF) return static_cast<unsigned>(wxId) + 0x2000;
  if (wxId >= 0x7000 && wxId <= 0x7FFE) return static_cast<unsigned>(wxId) + 0x7000;
  const auto& others = OtherIds();
  if (wxId >= 0x5000 && static_cast<size_t>(wxId - 0x5000) < others.size()) return others[static_cast<size_t>(wxId - 0x5000)];
  return static_cast<unsigned>(wxId);
}

CCmdUI::CCmdUI(wxUpdateUIEvent& event) : m_nID(CommandId(event.GetId())), m_event(&event) {}

void CCmdUI::Enable(bool on) {
  m_enableSet = true;
  m_enabled = on;
  if (m_event) m_event->Enable(on);
}

void CCmdUI::SetCheck(int check) {
  m_checkSet = true;
  m_check = check;
  if (m_event) m_event->Check(check == 1);
}

void CCmdUI::SetRadio(bool on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(const std::string& text) {
  m_textSet = true;
  m_text = text;
  if (m_event) m_event->SetText(Wx(text));
}

void BindCommand(wxEvtHandler& handler, unsigned id, CommandHandler command) {
  int i = WxId(id);
  handler.Bind(wxEVT_MENU, [command = std::move(command)](wxCommandEvent&) { command(); }, i);
  BindProbe(handler, i, i);
}

void BindCommandRange(wxEvtHandler& handler, unsigned first, unsigned last, RangeCommandHandler command) {
  handler.Bind(
      wxEVT_MENU, [command = std::move(command)](wxCommandEvent& e) { command(CommandId(e.GetId())); },
      WxId(first), WxId(last));
  BindProbe(handler, WxId(first), WxId(last));
}

void BindUpdate(wxEvtHandler& handler, unsigned id, UpdateHandler update) {
  BindUpdateRange(handler, id, id, std::move(update));
}

void BindUpdateRange(wxEvtHandler& handler, unsigned first, unsigned last, UpdateHandler update) {
  handler.Bind(
      wxEVT_UPDATE_UI,
      [update = std::move(update)](wxUpdateUIEvent& e) {
        CCmdUI ui(e);
        update(ui);
      },
      WxId(first), WxId(last));
}

struct CCommandRouter::Impl {
  wxWeakRef<wxWindow> view, child;
  std::vector<wxWeakRef<wxEvtHandler>> document;
};

CCommandRouter::CCommandRouter() : m_impl(std::make_unique<Impl>()) {}
CCommandRouter::~CCommandRouter() = default;

void CCommandRouter::SetActiveView(wxWindow* view) { m_impl->view = view; }
wxWindow* CCommandRouter::GetActiveView() const { return m_impl->view.get(); }

void CCommandRouter::SetDocumentHandlers(std::vector<wxEvtHandler*> handlers) {
  m_impl->document.clear();
  for (auto* h : handlers) m_impl->document.emplace_back(h);
}

void CCommandRouter::SetActiveChildFrame(wxWindow* child) { m_impl->child = child; }
wxWindow* CCommandRouter::GetActiveChildFrame() const { return m_impl->child.get(); }

namespace {

// Where a command or update comes from: a popup's owner, else the focused
// window when it lies inside the frame; null for neither.
wxWindow* Origin(const wxEvent& event, wxWindow* frame) {
  for (auto* menu = dynamic_cast<wxMenu*>(event.GetEventObject()); menu; menu = menu->GetParent())
    if (wxWindow* owner = menu->GetInvokingWindow()) return owner;
  wxWindow* focus = wxWindow::FindFocus();
  for (wxWindow* w = focus; w && frame; w = w->GetParent())
    if (w == frame) return focus;
  return nullptr;
}

}  // namespace

bool CCommandRouter::TryTargets(wxEvent& event, wxEvtHandler* frame) {
  std::vector<wxEvtHandler*> targets;
  auto add = [&](wxEvtHandler* target) {
    if (target && std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
  };
  // The window that raised it and its parents up to the frame, then the
  // view, its document and the child frame.
  auto* frameWindow = dynamic_cast<wxWindow*>(frame);
  auto addChain = [&](wxWindow* from) {
    for (wxWindow* w = from; w && w != frameWindow; w = w->GetParent()) {
      if (w->IsTopLevel()) break;
      add(w->GetEventHandler());
    }
  };
  // A window asking for itself (a tool bar, a window handing commands on)
  // is the first place its question is answered.
  if (auto* asking = dynamic_cast<wxWindow*>(event.GetEventObject()); asking && frameWindow && asking != frameWindow &&
                                                                      frameWindow->IsDescendant(asking))
    addChain(asking);
  addChain(Origin(event, frameWindow));
  if (wxWindow* view = m_impl->view.get()) add(view->GetEventHandler());
  for (auto& d : m_impl->document)
    if (d) add(d.get());
  if (wxWindow* child = m_impl->child.get()) add(child->GetEventHandler());
  for (wxEvtHandler* target : targets) {
    // Locally: a target's parents are not asked, the frame comes after all
    // targets anyway.
    event.Skip(false);
    if (target->ProcessEventLocally(event) && !event.GetSkipped()) return true;
  }
  event.Skip(false);
  return false;
}

bool CCommandRouter::Route(wxEvent& event, wxEvtHandler* frame) {
  // The frame's own processing of an event being routed comes back here.
  if (!IsRouted(event) || m_routing == &event) return false;
  if (wxMenu* submenu = SubmenuAsked(event); submenu && frame) {
    static_cast<wxUpdateUIEvent&>(event).Enable(AnyEnabled(*frame, *submenu));
    return true;
  }
  wxEvent* outer = m_routing;
  // A key, a tool or a sent command carries out only what the menus would
  // show enabled; a menu's own choice was shown so a moment ago.
  if (event.GetEventType() == wxEVT_MENU && frame && !dynamic_cast<wxMenu*>(event.GetEventObject())) {
    wxUpdateUIEvent update(event.GetId());
    update.SetEventObject(event.GetEventObject());
    // A command nobody carries out is left to go unhandled.
    if (frame->ProcessEvent(update) && update.GetSetEnabled() && !update.GetEnabled()) {
      wxCommandEvent probe(EVT_NUV_COMMAND_PROBE, event.GetId());
      probe.SetInt(0);
      probe.SetEventObject(event.GetEventObject());
      Route(probe, frame);
      if (!probe.GetInt()) frame->ProcessEvent(probe);
      if (probe.GetInt()) return true;
    }
  }
  m_routing = &event;
  bool handled = TryTargets(event, frame);
  if (!handled && frame && event.GetEventType() == wxEVT_UPDATE_UI && !IsOwnUpdate(event)) {
    // Nobody said how the command looks: the frame and the application may;
    // else it is enabled exactly when something would carry it out.
    handled = frame->ProcessEvent(event);
    if (!handled) {
      wxCommandEvent probe(EVT_NUV_COMMAND_PROBE, event.GetId());
      probe.SetInt(0);
      probe.SetEventObject(event.GetEventObject());
      m_routing = outer;
      Route(probe, frame);
      if (!probe.GetInt()) frame->ProcessEvent(probe);
      m_routing = &event;
      static_cast<wxUpdateUIEvent&>(event).Enable(probe.GetInt() != 0);
      handled = true;
    }
  }
  m_routing = outer;
  return handled;
}

bool SendCommand(wxWindow& window, unsigned id) {
  wxCommandEvent event(wxEVT_MENU, WxId(id));
  event.SetEventObject(&window);
  return window.GetEventHandler()->ProcessEvent(event);
}

CCmdUI QueryUpdate(wxWindow& window, unsigned id) {
  wxUpdateUIEvent event(WxId(id));
  event.SetEventObject(&window);
  CCmdUI result(id);
  if (!window.GetEventHandler()->ProcessEvent(event)) return result;
  if (event.GetSetEnabled()) {
    result.m_enableSet = true;
    result.m_enabled = event.GetEnabled();
  }
  if (event.GetSetChecked()) {
    result.m_checkSet = true;
    result.m_check = event.GetChecked() ? 1 : 0;
  }
  if (event.GetSetText()) {
    result.m_textSet = true;
    result.m_text = std::string(event.GetText().utf8_str());
  }
  return result;
}

CCmdUI CommandState(wxWindow& window, unsigned id) {
  CCmdUI result = QueryUpdate(window, id);
  if (!result.m_enableSet) {
    wxCommandEvent probe(EVT_NUV_COMMAND_PROBE, WxId(id));
    probe.SetInt(0);
    probe.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(probe);
    result.m_enableSet = true;
    result.m_enabled = probe.GetInt() != 0;
  }
  return result;
}

void BindSubmenuUpdates(wxEvtHandler& frame) {
  frame.Bind(wxEVT_UPDATE_UI, [&frame](wxUpdateUIEvent& event) {
    wxMenu* submenu = SubmenuAsked(event);
    if (!submenu) {
      event.Skip();
      return;
    }
    // A popup's entries are answered from the window that opened it.
    wxEvtHandler* source = &frame;
    for (wxMenu* menu = submenu; menu; menu = menu->GetParent())
      if (wxWindow* owner = menu->GetInvokingWindow()) source = owner->GetEventHandler();
    event.Enable(AnyEnabled(*source, *submenu));
  });
}

namespace {
wxItemKind WxKind(ItemKind kind) {
  switch (kind) {
    case ItemKind::Check: return wxITEM_CHECK;
    case ItemKind::Radio: return wxITEM_RADIO;
    default: return wxITEM_NORMAL;
  }
}
}  // namespace

wxMenuItem* AppendCommand(wxMenu& menu, unsigned id, const std::string& text, ItemKind kind) {
  return menu.Append(WxId(id), Wx(text), Wx(strings::StatusPrompt(id)), WxKind(kind));
}

void AddCommandTool(wxAuiToolBar& bar, unsigned id, const wxBitmapBundle& bitmap, ItemKind kind) {
  bar.AddTool(WxId(id), wxString(), bitmap, wxBitmapBundle(), WxKind(kind),
              Wx(strings::Tooltip(id)), Wx(strings::StatusPrompt(id)), nullptr);
}

}  // namespace platform::ui
