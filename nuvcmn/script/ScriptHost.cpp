/*
 * Answers a script's requests when no interview overrides them: lookups come back empty, false, 0
 * or -1 and leave their out parameters untouched. The clock, the random numbers and Write do real
 * work, Write adding to m_written whatever its flag says.
 */
#include "nuvcmn/script/ScriptHost.h"

#include <ctime>

#include "platform/random/RandomSequence.h"

CTokenRunValue IScriptHost::GetQuestionValue(int, const LoopItems&, EForm) { return {}; }
bool IScriptHost::SetQuestionValue(int, const LoopItems&, const CTokenRunValue&) { return false; }
bool IScriptHost::GetQuestionProperty(int, std::string_view, CTokenRunValue&) { return false; }
CTokenRunValue IScriptHost::GetField(std::string_view) { return {}; }
bool IScriptHost::GetCurrentItem(int, long&) { return false; }
bool IScriptHost::GetParameter(std::string_view, std::string&) { return false; }
bool IScriptHost::ReadFile(const std::string&, bool, std::string&) { return false; }
double IScriptHost::AvailableQuota(std::string_view) { return 0; }
bool IScriptHost::IsQuotaFullFor(std::string_view) { return false; }
bool IScriptHost::IsQuotaReached() { return false; }
double IScriptHost::Now() {
  // Day number of the local time: days since 30/12/1899.
  std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  // Adding the local offset to the UTC seconds first makes the fraction the local time of day:
  // 01/01/1970 06:00 local gives 25569.25.
  return (static_cast<double>(t) + static_cast<double>(lt.tm_gmtoff)) / 86400.0 + 25569.0;
}
CRandomSequence& IScriptHost::Random() {
  // One sequence per thread, shared by the hosts that keep this default, so draws carry on from
  // one script to the next.
  static thread_local CRandomSequence sequence;
  return sequence;
}
void IScriptHost::Write(const std::string& text, bool) { m_written += text; }
void IScriptHost::RunAssert(int, bool, const std::string&) {}
int IScriptHost::FindQuestion(std::string_view) { return -1; }
std::string IScriptHost::ResponseCaption(int, double) { return {}; }
