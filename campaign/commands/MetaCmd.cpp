/*
 * Runs the members in order for Execute and Redo and in reverse for Undo, notifying a member's
 * delegates right after its step. The first failure stores an error text naming the member, walks
 * back over the finished ones in the opposite direction and returns false with `info` untouched.
 * On success the virtual CreateCallBackInfo builds the single record the caller gets, so a derived
 * composite can change the record without touching the run logic.
 */
#include "campaign/commands/MetaCmd.h"

#include "platform/strings/StringTable.h"

namespace tide {

CMetaCmd::~CMetaCmd() {
  for (auto& member : m_members) {
    member->command.reset();
    member->delegates.reset();
    member->preCallbacks.reset();
    member->viewSelection.reset();
  }
}

void CMetaCmd::AddCommand(std::unique_ptr<CCmdVirtual> command,
                          std::unique_ptr<CPostExecuteDelegatesBase> delegates,
                          std::unique_ptr<SPreCommandCallbacks> preCallbacks,
                          std::unique_ptr<SViewSelection> viewSelection) {
  if (!command) return;
  // One member that cannot be undone makes the whole composite not undoable, and later members
  // cannot turn the flag back; redo works alike.
  m_undoable = m_undoable && command->CanUndo();
  m_redoable = m_redoable && command->CanRedo();
  auto entry = std::make_unique<CCommandEntry>();
  entry->command = std::move(command);
  entry->delegates = std::move(delegates);
  entry->preCallbacks = std::move(preCallbacks);
  entry->viewSelection = std::move(viewSelection);
  m_members.push_back(std::move(entry));
}

void CMetaCmd::SetFailure(const CCmdVirtual& member) {
  SetErrorText("'" + member.GetDescription() + "': \"" + member.GetErrorText() + "\"");
}

// `end` is left out because the member there is the one that failed: a failure at index 2 visits
// 1, then 0, and one at index 0 visits nothing.
void CMetaCmd::UndoDownFrom(int end) {
  for (int j = end - 1; j >= 0; --j) {
    CCommandEntry& member = *m_members[j];
    CallBackInfoPtr record;
    if (member.command->CanUndo() && member.command->Undo(record))
      NotifyUndone(member.delegates.get(), std::move(record));
  }
}

bool CMetaCmd::Execute(CallBackInfoPtr& info) {
  const int count = GetCommandCount();
  for (int i = 0; i < count; ++i) {
    CCommandEntry& member = *m_members[i];
    CallBackInfoPtr record;
    if (!member.command->Execute(record)) {
      SetFailure(*member.command);
      UndoDownFrom(i);
      return false;
    }
    NotifyExecuted(member.delegates.get(), std::move(record));
    Stepped(i + 1);
  }
  // Made after the members have run, so a derived record can report what they produced.
  CreateCallBackInfo(info);
  return true;
}

bool CMetaCmd::Undo(CallBackInfoPtr& info) {
  if (!m_undoable) return false;
  const int count = GetCommandCount();
  for (int i = count - 1; i >= 0; --i) {
    CCommandEntry& member = *m_members[i];
    CallBackInfoPtr record;
    if (!member.command->Undo(record)) {
      SetFailure(*member.command);
      // The members after i are already undone and are redone in ascending order, as they first
      // ran. With 4 members and a failure at 1, that is 2, then 3.
      for (int j = i + 1; j < count; ++j) {
        CCommandEntry& done = *m_members[j];
        CallBackInfoPtr again;
        if (done.command->CanRedo() && done.command->Redo(again))
          NotifyRedone(done.delegates.get(), std::move(again));
      }
      return false;
    }
    NotifyUndone(member.delegates.get(), std::move(record));
    // Counts up while i falls: of 3 members, i = 2 reports 1 and i = 0 reports 3.
    Stepped(count - i);
  }
  CreateCallBackInfo(info);
  return true;
}

bool CMetaCmd::Redo(CallBackInfoPtr& info) {
  if (!m_redoable) return false;
  const int count = GetCommandCount();
  for (int i = 0; i < count; ++i) {
    CCommandEntry& member = *m_members[i];
    CallBackInfoPtr record;
    if (!member.command->CanRedo() || !member.command->Redo(record)) {
      SetFailure(*member.command);
      UndoDownFrom(i);
      return false;
    }
    NotifyRedone(member.delegates.get(), std::move(record));
    Stepped(i + 1);
  }
  CreateCallBackInfo(info);
  return true;
}

std::string CMetaCmd::GetDescription() const {
  return platform::strings::LoadString(m_descriptionId);
}

void CMetaCmd::CreateCallBackInfo(CallBackInfoPtr& info) {
  info = std::make_unique<CCallBackInfoMetaCmd>();
}

}  // namespace tide
