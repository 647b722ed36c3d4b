/*
 * Keeps one wxTimer per id for a window and passes each expiry to that window's handler. A static
 * registry maps the window to its CWindowTimers object, so the free SetTimer and KillTimer find it
 * from the window pointer alone. Construction enters the object there and destruction takes it
 * out. An expiry runs from Notify through Expired to the handler, and Fire joins the same path.
 */
#include "platform/ui/Timers.h"

#include <wx/timer.h>
#include <wx/window.h>

#include <unordered_map>

namespace platform::ui {

namespace {

std::unordered_map<const wxWindow*, CWindowTimers*>& Registry() {
  static std::unordered_map<const wxWindow*, CWindowTimers*> registry;
  return registry;
}

}  // namespace

class CWindowTimers::CTimer : public wxTimer {
 public:
  CTimer(CWindowTimers& owner, unsigned id) : m_owner(owner), m_id(id) {}
  void Notify() override { m_owner.Expired(m_id); }

 private:
  CWindowTimers& m_owner;
  unsigned m_id;
};

CWindowTimers::CWindowTimers(wxWindow& window, TimerHandler onTimer)
    : m_window(window), m_onTimer(std::move(onTimer)) {
  Registry()[&m_window] = this;
}

CWindowTimers::~CWindowTimers() {
  for (auto& [id, timer] : m_timers) timer->Stop();
  auto it = Registry().find(&m_window);
  // A later CWindowTimers on the same window replaces the entry; the comparison with this keeps
  // that newer registration when the older object goes.
  if (it != Registry().end() && it->second == this) Registry().erase(it);
}

void CWindowTimers::SetTimer(unsigned id, unsigned milliseconds) {
  // The timer object is made at an id's first use and started again afterwards. SetTimer(3, 0)
  // leaves id 3 running with Period(3) equal to 1.
  auto& timer = m_timers[id];
  if (!timer) timer = std::make_unique<CTimer>(*this, id);
  // wx refuses a zero period; the system treated it as the shortest one.
  timer->Start(milliseconds ? static_cast<int>(milliseconds) : 1, wxTIMER_CONTINUOUS);
}

bool CWindowTimers::KillTimer(unsigned id) {
  auto it = m_timers.find(id);
  // Killed timers stay in the map, so finding the id is not enough: a second kill in a row returns
  // false.
  if (it == m_timers.end() || !it->second->IsRunning()) return false;
  it->second->Stop();
  return true;
}

bool CWindowTimers::IsRunning(unsigned id) const {
  auto it = m_timers.find(id);
  return it != m_timers.end() && it->second->IsRunning();
}

unsigned CWindowTimers::Period(unsigned id) const {
  auto it = m_timers.find(id);
  return it != m_timers.end() && it->second->IsRunning() ? static_cast<unsigned>(it->second->GetInterval()) : 0;
}

std::vector<unsigned> CWindowTimers::Running() const {
  std::vector<unsigned> ids;
  for (const auto& [id, timer] : m_timers)
    if (timer->IsRunning()) ids.push_back(id);
  return ids;
}

void CWindowTimers::Fire(unsigned id) {
  if (IsRunning(id)) Expired(id);
}

void CWindowTimers::Expired(unsigned id) {
  if (m_onTimer) m_onTimer(id);
}

CWindowTimers* CWindowTimers::Of(const wxWindow* window) {
  auto it = Registry().find(window);
  return it == Registry().end() ? nullptr : it->second;
}

bool SetTimer(wxWindow* window, unsigned id, unsigned milliseconds) {
  CWindowTimers* timers = CWindowTimers::Of(window);
  if (!timers) return false;
  timers->SetTimer(id, milliseconds);
  return true;
}

bool KillTimer(wxWindow* window, unsigned id) {
  CWindowTimers* timers = CWindowTimers::Of(window);
  return timers && timers->KillTimer(id);
}

}  // namespace platform::ui
