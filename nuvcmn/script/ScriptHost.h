#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvcmn/script/RunValue.h"

class CRandomSequence;

// What a running script asks of the interview around it. Defaults answer
// "nothing there", so scripts run without an interview (verification, tests).
class IScriptHost {
 public:
  using LoopItems = std::vector<std::pair<int, long>>;
  enum EForm { kAnswer = 0, kValue = 1, kEntryCode = 2 };

  virtual ~IScriptHost() = default;
  virtual CTokenRunValue GetQuestionValue(int questionIndex, const LoopItems& items, EForm form);
  // The same value put in `out`, whose room a host may reuse (a set's codes).
  virtual void GetQuestionValueInto(int questionIndex, const LoopItems& items, EForm form, CTokenRunValue& out) {
    out = GetQuestionValue(questionIndex, items, form);
  }
  virtual bool SetQuestionValue(int questionIndex, const LoopItems& items, const CTokenRunValue& value);
  virtual bool GetQuestionProperty(int questionIndex, std::string_view property, CTokenRunValue& out);
  // Header values read by the field keywords (AgentName, Seed, ...).
  virtual CTokenRunValue GetField(std::string_view name);
  // Code of the current item of the n-th enclosing loop (1 = innermost).
  virtual bool GetCurrentItem(int level, long& code);
  virtual bool GetParameter(std::string_view name, std::string& value);
  virtual bool ReadFile(const std::string& path, bool binary, std::string& content);
  virtual double AvailableQuota(std::string_view cell);
  virtual bool IsQuotaFullFor(std::string_view cell);
  virtual bool IsQuotaReached();
  virtual double Now();
  virtual CRandomSequence& Random();
  virtual void Write(const std::string& text, bool encoded);
  virtual void RunAssert(int assertIndex, bool passed, const std::string& message);
  // The shortcut of a question named at run time; -1 when unknown.
  virtual int FindQuestion(std::string_view shortcut);
  virtual std::string ResponseCaption(int questionIndex, double code);

  std::string m_written;
};
