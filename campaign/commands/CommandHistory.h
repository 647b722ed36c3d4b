// The undo and redo stacks of the open campaign. Commands that share a
// non-nil group identifier and lie next to each other on a stack are undone
// and redone as one step. Ownership: a recorded entry owns its command, its
// delegates, its pre-callbacks and its view selection; undo and redo move
// the very same objects between the stacks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/commands/PostExecuteDelegates.h"

namespace tide {

// Callbacks run just before the command is undone or redone.
struct SPreCommandCallbacks {
  DelegateFn preUndo;
  DelegateFn preRedo;
};

// What the main window showed when a command was recorded.
struct SViewSelection {
  int pageKind = 0;                    // 1: the reconciliation page
  CCmdVirtual* placeHolder = nullptr;  // the summary pane's pending placeholder (observed)
  std::int32_t questionID = -1;
  std::int32_t waveID = -1;
  std::int32_t volumeID = -1;
};

struct CCommandEntry {
  std::unique_ptr<CCmdVirtual> command;
  std::unique_ptr<CPostExecuteDelegatesBase> delegates;
  std::unique_ptr<SPreCommandCallbacks> preCallbacks;
  std::unique_ptr<SViewSelection> viewSelection;
};

class CCommandHistory {
 public:
  CCommandHistory() = default;
  CCommandHistory(const CCommandHistory&) = delete;
  CCommandHistory& operator=(const CCommandHistory&) = delete;
  ~CCommandHistory();

  // Runs the command and records it. On failure nothing is recorded and the
  // four arguments are handed back untouched.
  bool ExecuteAndRecordCommand(std::unique_ptr<CCmdVirtual>& command,
                               std::unique_ptr<CPostExecuteDelegatesBase>& delegates,
                               std::unique_ptr<SPreCommandCallbacks>& preCallbacks,
                               std::unique_ptr<SViewSelection>& viewSelection);
  bool UndoLastCommandGroup();
  bool RedoLastCommandGroup();
  bool CanUndoLastCommandGroup() const;
  bool CanRedoLastCommandGroup() const;

  CCmdVirtual* GetLastUndoCommand() const;
  CCmdVirtual* GetLastRedoCommand() const;
  SViewSelection* GetLastUndoViewSelection() const;
  SViewSelection* GetLastRedoViewSelection() const;
  // Destroys the top undo entry without undoing it; false on an empty stack.
  bool DiscardLastUndoEntry();
  // Walks the undo stack down from just below `position` (-1: from the top)
  // for a command of exactly this class; writes its position back.
  CCmdVirtual* FindCommandOfClass(const std::type_info& type, int& position) const;

  void ClearUndoStack();
  void ClearRedoStack();
  void Clear();

  int GetUndoCount() const { return static_cast<int>(m_undo.size()); }
  int GetRedoCount() const { return static_cast<int>(m_redo.size()); }

 private:
  using Stack = std::vector<std::unique_ptr<CCommandEntry>>;
  // Undoes (redoes) the top entry of `from` and moves it onto `to`.
  static bool UndoTop(Stack& from, Stack& to);
  static bool RedoTop(Stack& from, Stack& to);
  static bool SameGroup(const Stack& stack, const nuvra_wave::SGuid& group);

  Stack m_undo;
  Stack m_redo;
};

}  // namespace tide
