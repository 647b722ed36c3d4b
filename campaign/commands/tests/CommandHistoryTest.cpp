// The history: group undo and redo, roll-back of a failed group, barriers,
// ownership handed back on a failed execute, and every change record
// received exactly once.
#include <gtest/gtest.h>

#include "campaign/commands/CommandHistory.h"
#include "campaign/commands/tests/TestCommands.h"

using namespace tidetest;

namespace {

struct CHistoryRig {
  CLog log;
  int records = 0;  // change records alive
  tide::CCommandHistory history;
  std::vector<CTestCmd*> cmds;

  CTestCmd* Run(const std::string& name, const nuvra_wave::SGuid& group = {},
                const std::string& slots = "xur") {
    auto cmd = std::make_unique<CTestCmd>(name, log, &records);
    cmd->groupGuid = group;
    CTestCmd* raw = cmd.get();
    std::unique_ptr<tide::CCmdVirtual> command = std::move(cmd);
    auto delegates = LoggingDelegates(log, slots);
    std::unique_ptr<tide::SPreCommandCallbacks> pre;
    std::unique_ptr<tide::SViewSelection> selection;
    if (!history.ExecuteAndRecordCommand(command, delegates, pre, selection)) return nullptr;
    cmds.push_back(raw);
    return raw;
  }
  std::string TakeLog() {
    std::string text = log.Joined();
    log.lines.clear();
    return text;
  }
};

nuvra_wave::SGuid Group() { return nuvra_wave::SGuid::Create(); }

}  // namespace

TEST(CommandHistory, GroupsUndoAndRedoAsOneStep) {
  struct Case {
    const char* name;
    bool grouped;
    int undoCalls;  // calls to take everything back
  } cases[] = {{"three of one group", true, 1}, {"three ungrouped", false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHistoryRig rig;
    const nuvra_wave::SGuid g = c.grouped ? Group() : nuvra_wave::SGuid{};
    rig.Run("a", g);
    rig.Run("b", g);
    rig.Run("c", g);
    EXPECT_EQ(rig.TakeLog(), "xa Xa xb Xb xc Xc");
    for (int i = 0; i < c.undoCalls; ++i) EXPECT_TRUE(rig.history.UndoLastCommandGroup());
    EXPECT_EQ(rig.history.GetUndoCount(), 0);
    EXPECT_EQ(rig.history.GetRedoCount(), 3);
    EXPECT_EQ(rig.TakeLog(), "uc Uc ub Ub ua Ua");
    for (int i = 0; i < c.undoCalls; ++i) EXPECT_TRUE(rig.history.RedoLastCommandGroup());
    EXPECT_EQ(rig.TakeLog(), "ra Ra rb Rb rc Rc");
    EXPECT_EQ(rig.history.GetUndoCount(), 3);
    EXPECT_EQ(rig.records, 0) << "every record was received and freed";
  }
}

TEST(CommandHistory, AdjacentGroupsStaySeparate) {
  CHistoryRig rig;
  const auto g1 = Group(), g2 = Group();
  rig.Run("a", g1);
  rig.Run("b", g2);
  rig.Run("c", g2);
  rig.TakeLog();
  EXPECT_TRUE(rig.history.UndoLastCommandGroup());
  EXPECT_EQ(rig.TakeLog(), "uc Uc ub Ub");
  EXPECT_EQ(rig.history.GetUndoCount(), 1);
}

TEST(CommandHistory, FailedGroupUndoIsRolledBackAndReportedAsRedone) {
  CHistoryRig rig;
  const auto g = Group();
  rig.Run("a", g);
  rig.Run("b", g);
  rig.Run("c", g);
  rig.cmds[1]->failUndo = true;  // second in undo order
  rig.TakeLog();
  EXPECT_FALSE(rig.history.UndoLastCommandGroup());
  EXPECT_EQ(rig.TakeLog(), "uc Uc ub! rc Rc");
  EXPECT_EQ(rig.history.GetUndoCount(), 3);
  EXPECT_EQ(rig.history.GetLastUndoCommand(), rig.cmds[2]);
  EXPECT_EQ(rig.history.GetRedoCount(), 0) << "the redo stack is as before the call";
  EXPECT_EQ(rig.records, 0);
}

TEST(CommandHistory, FailedGroupRedoIsRolledBackAndReportedAsUndone) {
  CHistoryRig rig;
  const auto g = Group();
  rig.Run("a", g);
  rig.Run("b", g);
  rig.Run("c", g);
  ASSERT_TRUE(rig.history.UndoLastCommandGroup());
  rig.cmds[2]->failRedo = true;
  rig.TakeLog();
  EXPECT_FALSE(rig.history.RedoLastCommandGroup());
  EXPECT_EQ(rig.TakeLog(), "ra Ra rb Rb rc! ub Ub ua Ua");
  EXPECT_EQ(rig.history.GetRedoCount(), 3);
  EXPECT_EQ(rig.history.GetUndoCount(), 0);
}

TEST(CommandHistory, SingleFailingUndoLeavesBothStacks) {
  CHistoryRig rig;
  rig.Run("a");
  rig.Run("b");
  ASSERT_TRUE(rig.history.UndoLastCommandGroup());
  rig.cmds[0]->failUndo = true;
  EXPECT_FALSE(rig.history.UndoLastCommandGroup());
  EXPECT_EQ(rig.history.GetUndoCount(), 1);
  EXPECT_EQ(rig.history.GetRedoCount(), 1);
  EXPECT_EQ(rig.history.GetLastRedoCommand(), rig.cmds[1]);
}

TEST(CommandHistory, FailedExecuteRecordsNothingAndHandsEverythingBack) {
  CHistoryRig rig;
  rig.Run("a");
  ASSERT_TRUE(rig.history.UndoLastCommandGroup());
  auto cmd = std::make_unique<CTestCmd>("bad", rig.log, &rig.records);
  cmd->failExecute = true;
  cmd->SetErrorText("no wave");
  std::unique_ptr<tide::CCmdVirtual> command = std::move(cmd);
  auto delegates = LoggingDelegates(rig.log);
  auto pre = std::make_unique<tide::SPreCommandCallbacks>();
  auto selection = std::make_unique<tide::SViewSelection>();
  EXPECT_FALSE(rig.history.ExecuteAndRecordCommand(command, delegates, pre, selection));
  EXPECT_TRUE(command && delegates && pre && selection) << "the caller keeps all four";
  EXPECT_EQ(command->GetErrorText(), "no wave");
  EXPECT_EQ(rig.history.GetUndoCount(), 0);
  EXPECT_EQ(rig.history.GetRedoCount(), 1) << "a failed execute does not empty the redo stack";
}

TEST(CommandHistory, DelegateSlotsReceiveOnlyTheirRecords) {
  // A record without its handler is deleted by the history.
  struct Case {
    const char* slots;
    const char* expected;
  } cases[] = {{"", "xa ua ra"}, {"u", "xa ua Ua ra"}, {"xr", "xa Xa ua ra Ra"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    CHistoryRig rig;
    rig.Run("a", {}, c.slots);
    rig.history.UndoLastCommandGroup();
    rig.history.RedoLastCommandGroup();
    EXPECT_EQ(rig.TakeLog(), c.expected);
    EXPECT_EQ(rig.records, 0);
  }
}

TEST(CommandHistory, BarrierBlocksTheOtherStack) {
  CHistoryRig rig;
  rig.Run("a");
  CTestCmd* barrier = rig.Run("b");
  barrier->SetHistoryBarrier(1);
  rig.Run("c");
  ASSERT_TRUE(rig.history.UndoLastCommandGroup());  // c
  ASSERT_TRUE(rig.history.UndoLastCommandGroup());  // the barrier b
  EXPECT_FALSE(rig.history.CanUndoLastCommandGroup()) << "a below the undone barrier";
  EXPECT_TRUE(rig.history.CanRedoLastCommandGroup());
  ASSERT_TRUE(rig.history.RedoLastCommandGroup());  // b again
  EXPECT_FALSE(rig.history.CanRedoLastCommandGroup()) << "c above the redone barrier";
  EXPECT_TRUE(rig.history.CanUndoLastCommandGroup());
  rig.Run("d");  // empties the redo stack
  EXPECT_FALSE(rig.history.CanRedoLastCommandGroup());
  EXPECT_TRUE(rig.history.CanUndoLastCommandGroup());
}

TEST(CommandHistory, CanUndoFollowsTheTopCommand) {
  CHistoryRig rig;
  EXPECT_FALSE(rig.history.CanUndoLastCommandGroup());
  EXPECT_FALSE(rig.history.CanRedoLastCommandGroup());
  rig.Run("a")->canUndo = false;
  EXPECT_FALSE(rig.history.CanUndoLastCommandGroup());
}

namespace {
class COtherCmd : public CTestCmd {
 public:
  using CTestCmd::CTestCmd;
};
}  // namespace

TEST(CommandHistory, FindsCommandsOfExactlyOneClassDownTheUndoStack) {
  CHistoryRig rig;
  int pos = -1;
  EXPECT_EQ(rig.history.FindCommandOfClass(typeid(COtherCmd), pos), nullptr);
  rig.Run("a");
  auto other = std::make_unique<COtherCmd>("o1", rig.log, &rig.records);
  tide::CCmdVirtual* o1 = other.get();
  std::unique_ptr<tide::CCmdVirtual> cmd = std::move(other);
  std::unique_ptr<tide::CPostExecuteDelegatesBase> d;
  std::unique_ptr<tide::SPreCommandCallbacks> p;
  std::unique_ptr<tide::SViewSelection> s;
  ASSERT_TRUE(rig.history.ExecuteAndRecordCommand(cmd, d, p, s));
  rig.Run("b");
  pos = -1;
  EXPECT_EQ(rig.history.FindCommandOfClass(typeid(COtherCmd), pos), o1);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(rig.history.FindCommandOfClass(typeid(COtherCmd), pos), nullptr);
  pos = -1;
  EXPECT_EQ(rig.history.FindCommandOfClass(typeid(CTestCmd), pos), rig.cmds.back());
  EXPECT_EQ(pos, 2);
}

TEST(CommandHistory, PreCallbacksSeeTheirRecordBeforeTheStep) {
  CHistoryRig rig;
  auto cmd = std::make_unique<CTestCmd>("a", rig.log, &rig.records);
  std::unique_ptr<tide::CCmdVirtual> command = std::move(cmd);
  std::unique_ptr<tide::CPostExecuteDelegatesBase> d;
  auto pre = std::make_unique<tide::SPreCommandCallbacks>();
  pre->preUndo = [&rig](tide::CallBackInfoPtr) { rig.log.lines.push_back("pre-undo"); };
  pre->preRedo = [&rig](tide::CallBackInfoPtr) { rig.log.lines.push_back("pre-redo"); };
  std::unique_ptr<tide::SViewSelection> s;
  ASSERT_TRUE(rig.history.ExecuteAndRecordCommand(command, d, pre, s));
  rig.history.UndoLastCommandGroup();
  rig.history.RedoLastCommandGroup();
  EXPECT_EQ(rig.TakeLog(), "xa pre-undo ua pre-redo ra");
  EXPECT_EQ(rig.records, 0);
}

TEST(CommandHistory, DiscardAndClearDestroyEntries) {
  CHistoryRig rig;
  EXPECT_FALSE(rig.history.DiscardLastUndoEntry());
  rig.Run("a");
  rig.Run("b");
  EXPECT_TRUE(rig.history.DiscardLastUndoEntry());
  EXPECT_EQ(rig.history.GetUndoCount(), 1);
  EXPECT_EQ(rig.TakeLog(), "xa Xa xb Xb") << "nothing was undone";
  rig.history.UndoLastCommandGroup();
  rig.history.Clear();
  EXPECT_EQ(rig.history.GetUndoCount() + rig.history.GetRedoCount(), 0);
}
