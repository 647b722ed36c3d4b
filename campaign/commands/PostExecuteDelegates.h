// The callbacks that go with a command into the history: what its issuer
// wants done after the command was executed, undone and redone. Each
// callback receives the command's change record and owns it from then on.
#pragma once

#include <functional>

#include "campaign/commands/CmdVirtual.h"

namespace tide {

using DelegateFn = std::function<void(CallBackInfoPtr)>;

class CPostExecuteDelegatesBase {
 public:
  virtual ~CPostExecuteDelegatesBase() = default;
  virtual bool HasExecutedHandler() const = 0;
  virtual bool HasUndoneHandler() const = 0;
  virtual bool HasRedoneHandler() const = 0;
  virtual void OnExecuted(CallBackInfoPtr info) = 0;
  virtual void OnUndone(CallBackInfoPtr info) = 0;
  virtual void OnRedone(CallBackInfoPtr info) = 0;
};

// Callbacks bound to an object and its member functions (the views), or to
// free functions placed in a slot.
class CPostExecuteDelegates : public CPostExecuteDelegatesBase {
 public:
  CPostExecuteDelegates() = default;
  CPostExecuteDelegates(DelegateFn executed, DelegateFn undone, DelegateFn redone)
      : m_executed(std::move(executed)), m_undone(std::move(undone)), m_redone(std::move(redone)) {}

  // A (target, member function) pair; a null function counts as absent.
  template <class T, class R>
  static DelegateFn Member(T* target, R (T::*method)(CallBackInfoPtr)) {
    if (!target || !method) return {};
    return [target, method](CallBackInfoPtr info) { (target->*method)(std::move(info)); };
  }
  // A free function in a member slot.
  static DelegateFn Free(void (*function)(CallBackInfoPtr)) {
    if (!function) return {};
    return [function](CallBackInfoPtr info) { function(std::move(info)); };
  }

  bool HasExecutedHandler() const override { return static_cast<bool>(m_executed); }
  bool HasUndoneHandler() const override { return static_cast<bool>(m_undone); }
  bool HasRedoneHandler() const override { return static_cast<bool>(m_redone); }
  void OnExecuted(CallBackInfoPtr info) override { m_executed(std::move(info)); }
  void OnUndone(CallBackInfoPtr info) override { m_undone(std::move(info)); }
  void OnRedone(CallBackInfoPtr info) override { m_redone(std::move(info)); }

 private:
  DelegateFn m_executed, m_undone, m_redone;
};

// Plain function pointers, for issuers without a window object (a worker
// thread whose callbacks only post messages).
class CPostExecuteGlobalDelegates : public CPostExecuteDelegatesBase {
 public:
  using Function = void (*)(CallBackInfoPtr);
  CPostExecuteGlobalDelegates(Function executed = nullptr, Function undone = nullptr,
                              Function redone = nullptr)
      : m_executed(executed), m_undone(undone), m_redone(redone) {}

  bool HasExecutedHandler() const override { return m_executed != nullptr; }
  bool HasUndoneHandler() const override { return m_undone != nullptr; }
  bool HasRedoneHandler() const override { return m_redone != nullptr; }
  void OnExecuted(CallBackInfoPtr info) override { m_executed(std::move(info)); }
  void OnUndone(CallBackInfoPtr info) override { m_undone(std::move(info)); }
  void OnRedone(CallBackInfoPtr info) override { m_redone(std::move(info)); }

 private:
  Function m_executed, m_undone, m_redone;
};

// Hands a record to the matching handler, or drops it when there is none.
void NotifyExecuted(CPostExecuteDelegatesBase* delegates, CallBackInfoPtr info);
void NotifyUndone(CPostExecuteDelegatesBase* delegates, CallBackInfoPtr info);
void NotifyRedone(CPostExecuteDelegatesBase* delegates, CallBackInfoPtr info);

}  // namespace tide
