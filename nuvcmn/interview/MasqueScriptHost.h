#pragma once

#include "nuvcmn/script/ScriptHost.h"

class CMasqueSaisie;

// Script values read from (and, for read-write scripts, written to) one
// interview, seen from one slot: loop items left out are those of that slot.
class CMasqueScriptHost : public IScriptHost {
 public:
  CMasqueScriptHost(CMasqueSaisie& interview, int position) : m_interview(interview), m_position(position) {}

  CTokenRunValue GetQuestionValue(int questionIndex, const LoopItems& items, EForm form) override;
  void GetQuestionValueInto(int questionIndex, const LoopItems& items, EForm form, CTokenRunValue& out) override;
  bool SetQuestionValue(int questionIndex, const LoopItems& items, const CTokenRunValue& value) override;
  bool GetQuestionProperty(int questionIndex, std::string_view property, CTokenRunValue& out) override;
  CTokenRunValue GetField(std::string_view name) override;
  bool GetCurrentItem(int level, long& code) override;
  CRandomSequence& Random() override;
  void Write(const std::string& text, bool encoded) override;
  int FindQuestion(std::string_view shortcut) override;
  std::string ResponseCaption(int questionIndex, double code) override;
  // Page parameters and files go through the engine (GetParameter, ReadResourceFile).
  bool GetParameter(std::string_view name, std::string& value) override;
  bool ReadFile(const std::string& path, bool binary, std::string& content) override;
  // Quota functions, over the interview's quota (none: no limit, never full).
  double AvailableQuota(std::string_view cell) override;
  bool IsQuotaFullFor(std::string_view cell) override;
  bool IsQuotaReached() override;
  // An Assert of an interview script goes to the engine (CMasqueSaisie::RunAssert).
  void RunAssert(int assertIndex, bool passed, const std::string& message) override;

  // The slot of a question seen from the context position; -1 when none.
  int SlotOf(int questionIndex, const LoopItems& items) const;
  // A slot's answer as a script value (invalid when not answered).
  CTokenRunValue SlotValue(int slot, EForm form) const;
  bool StoreValue(int slot, const CTokenRunValue& value);

 private:
  CMasqueSaisie& m_interview;
  int m_position;
};
