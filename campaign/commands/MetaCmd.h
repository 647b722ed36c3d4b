// A list of commands run as one: one history entry, one undo, one redo.
// When a member fails, the members already done are taken back, so the
// campaign is left as it was before the composite started.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "campaign/commands/CommandHistory.h"

namespace tide {

class CCallBackInfoMetaCmd : public CCallBackInfo {};

class CMetaCmd : public CCmdVirtual {
 public:
  explicit CMetaCmd(unsigned descriptionId) : m_descriptionId(descriptionId) {}
  ~CMetaCmd() override;

  // The composite owns everything handed to it. A member's CanUndo and
  // CanRedo are taken once, here.
  void AddCommand(std::unique_ptr<CCmdVirtual> command,
                  std::unique_ptr<CPostExecuteDelegatesBase> delegates = nullptr,
                  std::unique_ptr<SPreCommandCallbacks> preCallbacks = nullptr,
                  std::unique_ptr<SViewSelection> viewSelection = nullptr);
  int GetCommandCount() const { return static_cast<int>(m_members.size()); }
  // Told after each member of an Execute, Undo or Redo: how many are done of
  // how many (a progress window follows a long composite with it).
  using MemberSteps = std::function<void(int done, int total)>;
  void SetMemberSteps(MemberSteps steps) { m_steps = std::move(steps); }
  CCmdVirtual* GetCommand(int index) const { return m_members[index]->command.get(); }

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  bool CanUndo() const override { return m_undoable; }
  bool CanRedo() const override { return m_redoable; }
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  void SetFailure(const CCmdVirtual& member);
  // Walks back over members [0, end) from the last, undoing what can be.
  void UndoDownFrom(int end);

  void Stepped(int done) const {
    if (m_steps) m_steps(done, GetCommandCount());
  }

  MemberSteps m_steps;
  bool m_undoable = true;
  bool m_redoable = true;
  unsigned m_descriptionId;
  std::vector<std::unique_ptr<CCommandEntry>> m_members;
};

}  // namespace tide
