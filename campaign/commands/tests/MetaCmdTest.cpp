// Composite commands: members in order, roll-back of a failure, the undo
// and redo flags gathered at AddCommand, the failing member named.
#include <gtest/gtest.h>

#include "campaign/commands/MetaCmd.h"
#include "campaign/commands/MetaCommands.h"
#include "campaign/commands/tests/TestCommands.h"

using namespace tidetest;

namespace {

struct CMetaRig {
  CLog log;
  int records = 0;
  tide::CMetaCmd meta{63593};
  std::vector<CTestCmd*> members;

  CTestCmd* Add(const std::string& name, bool canUndo = true) {
    auto cmd = std::make_unique<CTestCmd>(name, log, &records);
    cmd->canUndo = canUndo;
    CTestCmd* raw = cmd.get();
    meta.AddCommand(std::move(cmd), LoggingDelegates(log));
    members.push_back(raw);
    return raw;
  }
  std::string TakeLog() {
    std::string text = log.Joined();
    log.lines.clear();
    return text;
  }
};

}  // namespace

TEST(MetaCmd, EmptyCompositeSucceedsAndChangesNothing) {
  RegisterKernelStrings();
  CMetaRig rig;
  tide::CallBackInfoPtr info;
  EXPECT_TRUE(rig.meta.Execute(info));
  EXPECT_TRUE(dynamic_cast<tide::CCallBackInfoMetaCmd*>(info.get()));
  EXPECT_TRUE(rig.meta.Undo(info));
  EXPECT_TRUE(rig.meta.Redo(info));
  EXPECT_EQ(rig.meta.GetDescription(), "merge waves");
}

TEST(MetaCmd, FailuresRollBackTheMembersAlreadyDone) {
  RegisterKernelStrings();
  struct Case {
    const char* name;
    int failing;  // member index
    char step;    // x, u or r
    const char* expected;
  } cases[] = {
      {"third fails to execute", 2, 'x', "xa Xa xb Xb xc! ub Ub ua Ua"},
      {"first fails to undo", 0, 'u', "uc Uc ub Ub ua! rb Rb rc Rc"},
      {"second fails to redo", 1, 'r', "ra Ra rb! ua Ua"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMetaRig rig;
    rig.Add("a");
    rig.Add("b");
    rig.Add("c");
    tide::CallBackInfoPtr info;
    if (c.step != 'x') {
      ASSERT_TRUE(rig.meta.Execute(info));
      if (c.step == 'r') {
        ASSERT_TRUE(rig.meta.Undo(info));
      }
      rig.TakeLog();
    }
    CTestCmd& bad = *rig.members[c.failing];
    (c.step == 'x' ? bad.failExecute : c.step == 'u' ? bad.failUndo : bad.failRedo) = true;
    info.reset();
    const bool ok = c.step == 'x'   ? rig.meta.Execute(info)
                    : c.step == 'u' ? rig.meta.Undo(info)
                                    : rig.meta.Redo(info);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(info) << "no record for a failure";
    EXPECT_EQ(rig.TakeLog(), c.expected);
    const std::string name(1, static_cast<char>('a' + c.failing));
    EXPECT_EQ(rig.meta.GetErrorText(), "'" + name + "': \"no error information available\"");
    EXPECT_EQ(rig.records, 0);
  }
}

TEST(MetaCmd, OneMemberThatCannotUndoLocksTheComposite) {
  CMetaRig rig;
  rig.Add("a", false);
  rig.members[0]->canUndo = true;  // answers are taken once, when added
  rig.Add("b");
  EXPECT_FALSE(rig.meta.CanUndo());
  EXPECT_TRUE(rig.meta.CanRedo());
  tide::CallBackInfoPtr info;
  ASSERT_TRUE(rig.meta.Execute(info));
  rig.TakeLog();
  EXPECT_FALSE(rig.meta.Undo(info));
  EXPECT_EQ(rig.TakeLog(), "") << "refused at once";
}

TEST(MetaCmd, RedoAsksEachMemberFirst) {
  CMetaRig rig;
  rig.Add("a");
  rig.Add("b");
  tide::CallBackInfoPtr info;
  ASSERT_TRUE(rig.meta.Execute(info));
  ASSERT_TRUE(rig.meta.Undo(info));
  rig.members[1]->canRedo = false;
  rig.TakeLog();
  EXPECT_FALSE(rig.meta.Redo(info));
  EXPECT_EQ(rig.TakeLog(), "ra Ra ua Ua");
}

TEST(MetaCmd, NestedCompositeRunsAsOneMember) {
  CLog log;
  int records = 0;
  auto inner = std::make_unique<tide::CMetaCmd>(63593);
  inner->AddCommand(std::make_unique<CTestCmd>("i1", log, &records), LoggingDelegates(log));
  inner->AddCommand(std::make_unique<CTestCmd>("i2", log, &records), LoggingDelegates(log));
  tide::CMetaCmd outer(63593);
  outer.AddCommand(std::make_unique<CTestCmd>("o", log, &records), LoggingDelegates(log));
  outer.AddCommand(std::move(inner), nullptr);
  tide::CallBackInfoPtr info;
  ASSERT_TRUE(outer.Execute(info));
  ASSERT_TRUE(outer.Undo(info));
  EXPECT_EQ(log.Joined(), "xo Xo xi1 Xi1 xi2 Xi2 ui2 Ui2 ui1 Ui1 uo Uo");
  info.reset();
  EXPECT_EQ(records, 0);
}

TEST(MetaCmd, TheSubclassesRecordWhatTheirViewsNeed) {
  RegisterKernelStrings();
  auto* wave = reinterpret_cast<nuvra_wave::CWave*>(0x10);
  auto* question = reinterpret_cast<nuvra_wave::CQuestion*>(0x20);
  auto* modality = reinterpret_cast<nuvra_wave::CModality*>(0x30);
  auto* volume = reinterpret_cast<nuvra_wave::CVolume*>(0x40);
  tide::CallBackInfoPtr info;
  tide::CMetaRemoveWaveCmd remove(63351, wave);
  ASSERT_TRUE(remove.Execute(info));
  auto* removed = dynamic_cast<tide::CCallBackInfoMetaRemoveWaveCmd*>(info.get());
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->wave, wave);
  tide::CMetaReconcileWaveCmd reconcile(63349, wave);
  ASSERT_TRUE(reconcile.Undo(info));
  EXPECT_TRUE(dynamic_cast<tide::CCallBackInfoMetaReconcileWaveCmd*>(info.get()));
  EXPECT_FALSE(dynamic_cast<tide::CCallBackInfoMetaRemoveWaveCmd*>(info.get()));
  tide::CMetaChangeQuesAppVolIDCmd join(63315, volume, question, question);
  ASSERT_TRUE(join.Redo(info));
  auto* joined = dynamic_cast<tide::CCallBackInfoMetaChangeQuesAppVolIDCmd*>(info.get());
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->volume, volume);
  tide::CMetaChangeModAppVolIDCmd joinResponse(63319, volume, modality, modality);
  ASSERT_TRUE(joinResponse.Execute(info));
  EXPECT_EQ(dynamic_cast<tide::CCallBackInfoMetaChangeModAppVolIDCmd&>(*info).modality, modality);
  tide::CMetaChangeModalityCmd change(63336, modality);
  ASSERT_TRUE(change.Execute(info));
  EXPECT_EQ(dynamic_cast<tide::CCallBackInfoMetaChangeModalityCmd&>(*info).modality, modality);
  tide::CMetaMoveQuestionsCmd move(63499, {question}, {{question, 3}}, {{question, 1}});
  ASSERT_TRUE(move.Execute(info));
  EXPECT_EQ(dynamic_cast<tide::CCallBackInfoMetaMoveQuestionsCmd&>(*info).first.at(question), 3);
}

namespace {
// A member that changes one question property.
class CPropertyCmd : public CTestCmd, public tide::IQuestionPropertyChange {
 public:
  CPropertyCmd(int code, CLog& log, int* records) : CTestCmd("p" + std::to_string(code), log, records), m_code(code) {}
  int ChangedQuestionProperty() const override { return m_code; }

 private:
  int m_code;
};
// A member that makes a wave.
class CNewWaveTestCmd : public CTestCmd, public tide::INewWaveCommand {
 public:
  CNewWaveTestCmd(nuvra_wave::CWave* wave, CLog& log, int* records) : CTestCmd("w", log, records), m_wave(wave) {}
  nuvra_wave::CWave* GetNewWave() const override { return m_wave; }

 private:
  nuvra_wave::CWave* m_wave;
};
}  // namespace

TEST(MetaCmd, AQuestionsCompositeListsThePropertiesItsMembersChange) {
  RegisterKernelStrings();
  CLog log;
  int records = 0;
  auto* question = reinterpret_cast<nuvra_wave::CQuestion*>(0x20);
  tide::CMetaChangeQuestionCmd change(63337, question);
  // Codes in any order and repeated; a member of another kind adds nothing.
  for (int code : {25, 3, 24, 3})
    change.AddCommand(std::make_unique<CPropertyCmd>(code, log, &records), LoggingDelegates(log));
  change.AddCommand(std::make_unique<CTestCmd>("other", log, &records), LoggingDelegates(log));
  tide::CallBackInfoPtr info;
  for (int pass = 0; pass < 3; ++pass) {
    const bool ran = pass == 0 ? change.Execute(info) : pass == 1 ? change.Undo(info) : change.Redo(info);
    ASSERT_TRUE(ran) << pass;
    auto* record = dynamic_cast<tide::CCallBackInfoMetaChangeQuestionCmd*>(info.get());
    ASSERT_TRUE(record) << pass;
    EXPECT_EQ(record->question, question);
    EXPECT_EQ(record->properties, (std::set<int>{3, 24, 25}));
  }
  info.reset();
  EXPECT_EQ(records, 0) << "every member's record was handed on and freed";
}

TEST(MetaCmd, AMergeRecordGivesTheWaveOfItsFirstNewWaveMember) {
  RegisterKernelStrings();
  auto* first = reinterpret_cast<nuvra_wave::CWave*>(0x10);
  auto* second = reinterpret_cast<nuvra_wave::CWave*>(0x18);
  struct SCase {
    std::vector<nuvra_wave::CWave*> members;  // null: a member of another kind
    nuvra_wave::CWave* expected;
  };
  const SCase cases[] = {
      {{}, nullptr},
      {{nullptr, nullptr}, nullptr},
      {{first}, first},
      {{nullptr, first, second}, first},
      {{second, first}, second},
  };
  for (const SCase& c : cases) {
    CLog log;
    int records = 0;
    tide::CMetaMergeWavesCmd merge(63593);
    for (nuvra_wave::CWave* wave : c.members) {
      std::unique_ptr<tide::CCmdVirtual> member;
      if (wave)
        member = std::make_unique<CNewWaveTestCmd>(wave, log, &records);
      else
        member = std::make_unique<CTestCmd>("other", log, &records);
      merge.AddCommand(std::move(member), LoggingDelegates(log));
    }
    tide::CallBackInfoPtr info;
    ASSERT_TRUE(merge.Execute(info));
    auto* record = dynamic_cast<tide::CCallBackInfoMetaMergeWavesCmd*>(info.get());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->wave, c.expected) << c.members.size();
  }
}
