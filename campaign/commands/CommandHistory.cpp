/*
 * Runs commands and keeps them on two stacks whose backs are the newest entries. A fresh command
 * lands on the undo stack and empties the redo stack; undo and redo shift entries one at a time
 * between the two, with pre-callbacks before the change and delegates after the move. A group step
 * repeats this while the next entry carries the same group, and a failure midway walks the moved
 * entries back. One helper destroys entries, so their parts go in a fixed order.
 */
#include "campaign/commands/CommandHistory.h"

namespace tide {

// Clearing by hand keeps the teardown order of DestroyStack, which the members' own destructors
// would not follow.
CCommandHistory::~CCommandHistory() { Clear(); }

bool CCommandHistory::ExecuteAndRecordCommand(std::unique_ptr<CCmdVirtual>& command,
                                              std::unique_ptr<CPostExecuteDelegatesBase>& delegates,
                                              std::unique_ptr<SPreCommandCallbacks>& preCallbacks,
                                              std::unique_ptr<SViewSelection>& viewSelection) {
  if (!command) return false;
  CallBackInfoPtr info;
  if (!command->Execute(info)) return false;
  auto entry = std::make_unique<CCommandEntry>();
  entry->command = std::move(command);
  entry->delegates = std::move(delegates);
  entry->preCallbacks =
      preCallbacks ? std::move(preCallbacks) : std::make_unique<SPreCommandCallbacks>();
  entry->viewSelection = std::move(viewSelection);
  // This pointer outlives the move below: the delegates stay where they are on the heap and only
  // the entry's owner changes.
  CPostExecuteDelegatesBase* notify = entry->delegates.get();
  m_undo.push_back(std::move(entry));
  NotifyExecuted(notify, std::move(info));
  ClearRedoStack();
  return true;
}

// A nil group matches nothing, so an ungrouped command is a step of its own.
bool CCommandHistory::SameGroup(const Stack& stack, const nuvra_wave::SGuid& group) {
  return !stack.empty() && !group.IsNil() && stack.back()->command->groupGuid == group;
}

bool CCommandHistory::UndoTop(Stack& from, Stack& to) {
  CCommandEntry& entry = *from.back();
  if (entry.preCallbacks && entry.preCallbacks->preUndo) {
    CallBackInfoPtr pre;
    entry.command->CreatePreUndoInfo(pre);
    if (pre) entry.preCallbacks->preUndo(std::move(pre));
  }
  CallBackInfoPtr info;
  if (!entry.command->Undo(info)) return false;
  to.push_back(std::move(from.back()));
  from.pop_back();
  // The entry has changed stacks by now, so its delegates are reached through `to` and run with
  // the move already done.
  NotifyUndone(to.back()->delegates.get(), std::move(info));
  return true;
}

bool CCommandHistory::RedoTop(Stack& from, Stack& to) {
  CCommandEntry& entry = *from.back();
  if (entry.preCallbacks && entry.preCallbacks->preRedo) {
    CallBackInfoPtr pre;
    entry.command->CreatePreRedoInfo(pre);
    if (pre) entry.preCallbacks->preRedo(std::move(pre));
  }
  CallBackInfoPtr info;
  if (!entry.command->Redo(info)) return false;
  to.push_back(std::move(from.back()));
  from.pop_back();
  NotifyRedone(to.back()->delegates.get(), std::move(info));
  return true;
}

bool CCommandHistory::UndoLastCommandGroup() {
  if (m_undo.empty()) return false;
  // Copied before the loop, since the top entry leaves this stack on the first pass. With groups
  // A, B, B (top last), two passes run and A stays.
  const nuvra_wave::SGuid group = m_undo.back()->command->groupGuid;
  for (;;) {
    if (!UndoTop(m_undo, m_redo)) {
      // Put back what this call already undid of the group, newest first.
      while (SameGroup(m_redo, group))
        if (!RedoTop(m_redo, m_undo)) break;
      return false;
    }
    if (!SameGroup(m_undo, group)) return true;
  }
}

bool CCommandHistory::RedoLastCommandGroup() {
  if (m_redo.empty()) return false;
  const nuvra_wave::SGuid group = m_redo.back()->command->groupGuid;
  for (;;) {
    if (!RedoTop(m_redo, m_undo)) {
      while (SameGroup(m_undo, group))
        if (!UndoTop(m_undo, m_redo)) break;
      return false;
    }
    if (!SameGroup(m_redo, group)) return true;
  }
}

bool CCommandHistory::CanUndoLastCommandGroup() const {
  if (m_undo.empty() || !m_undo.back()->command->CanUndo()) return false;
  // A barrier command that was undone last sits on top of the redo stack and blocks older undos
  // until it is redone or cleared.
  return m_redo.empty() || !m_redo.back()->command->IsHistoryBarrier();
}

bool CCommandHistory::CanRedoLastCommandGroup() const {
  if (m_redo.empty() || !m_redo.back()->command->CanRedo()) return false;
  return m_undo.empty() || !m_undo.back()->command->IsHistoryBarrier();
}

CCmdVirtual* CCommandHistory::GetLastUndoCommand() const {
  return m_undo.empty() ? nullptr : m_undo.back()->command.get();
}

CCmdVirtual* CCommandHistory::GetLastRedoCommand() const {
  return m_redo.empty() ? nullptr : m_redo.back()->command.get();
}

SViewSelection* CCommandHistory::GetLastUndoViewSelection() const {
  return m_undo.empty() ? nullptr : m_undo.back()->viewSelection.get();
}

SViewSelection* CCommandHistory::GetLastRedoViewSelection() const {
  return m_redo.empty() ? nullptr : m_redo.back()->viewSelection.get();
}

CCmdVirtual* CCommandHistory::FindCommandOfClass(const std::type_info& type, int& position) const {
  // Passing the returned position back continues the search: with 5 entries, -1 starts at index 4,
  // and after a hit at 3 the next call starts at 2. A miss leaves `position` unchanged.
  int start = position < 0 ? static_cast<int>(m_undo.size()) - 1 : position - 1;
  for (int i = start; i >= 0; --i) {
    CCmdVirtual* command = m_undo[i]->command.get();
    if (typeid(*command) == type) {
      position = i;
      return command;
    }
  }
  return nullptr;
}

// An entry's parts go in the order command, delegates, pre-callbacks, view
// selection: the view selection may name a command's placeholder.
static void DestroyStack(std::vector<std::unique_ptr<CCommandEntry>>& stack) {
  while (!stack.empty()) {
    // Taken off the stack first, so a destructor that looks at the stack does not meet a
    // half-destroyed entry. Left to itself, the struct would release its view selection first,
    // hence the explicit resets.
    std::unique_ptr<CCommandEntry> entry = std::move(stack.back());
    stack.pop_back();
    entry->command.reset();
    entry->delegates.reset();
    entry->preCallbacks.reset();
    entry->viewSelection.reset();
  }
}

bool CCommandHistory::DiscardLastUndoEntry() {
  if (m_undo.empty()) return false;
  std::vector<std::unique_ptr<CCommandEntry>> top;
  top.push_back(std::move(m_undo.back()));
  m_undo.pop_back();
  DestroyStack(top);
  return true;
}

void CCommandHistory::ClearUndoStack() { DestroyStack(m_undo); }
void CCommandHistory::ClearRedoStack() { DestroyStack(m_redo); }

void CCommandHistory::Clear() {
  ClearUndoStack();
  ClearRedoStack();
}

}  // namespace tide
