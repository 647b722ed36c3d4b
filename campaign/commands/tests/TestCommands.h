// Small commands for the kernel's tests: each writes what it does into a
// shared log and fails where it is told to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/commands/PostExecuteDelegates.h"

namespace tidetest {

struct CLog {
  std::vector<std::string> lines;
  std::string Joined() const;
};

class CCallBackInfoTest : public tide::CCallBackInfo {
 public:
  CCallBackInfoTest(std::string name, int* alive) : name(std::move(name)), m_alive(alive) {
    ++*m_alive;
  }
  ~CCallBackInfoTest() override { --*m_alive; }
  std::string name;

 private:
  int* m_alive;
};

class CTestCmd : public tide::CCmdVirtual {
 public:
  CTestCmd(std::string name, CLog& log, int* records)
      : m_name(std::move(name)), m_log(log), m_records(records) {}
  bool Execute(tide::CallBackInfoPtr& info) override { return Step("x", failExecute, info); }
  bool Undo(tide::CallBackInfoPtr& info) override { return Step("u", failUndo, info); }
  bool Redo(tide::CallBackInfoPtr& info) override { return Step("r", failRedo, info); }
  bool CanUndo() const override { return canUndo; }
  bool CanRedo() const override { return canRedo; }
  std::string GetDescription() const override { return m_name; }
  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override {
    info = std::make_unique<CCallBackInfoTest>(m_name, m_records);
  }

  bool failExecute = false, failUndo = false, failRedo = false;
  bool canUndo = true, canRedo = true;

 private:
  bool Step(const char* what, bool fail, tide::CallBackInfoPtr& info) {
    m_log.lines.push_back(std::string(what) + m_name + (fail ? "!" : ""));
    if (fail) return false;
    CreateCallBackInfo(info);
    return true;
  }
  std::string m_name;
  CLog& m_log;
  int* m_records;
};

// Delegates that log "X<name>", "U<name>", "R<name>" for the slots asked
// ("xur" all three) and delete the record.
std::unique_ptr<tide::CPostExecuteDelegatesBase> LoggingDelegates(CLog& log,
                                                                  const std::string& slots = "xur");

void RegisterKernelStrings();

}  // namespace tidetest
