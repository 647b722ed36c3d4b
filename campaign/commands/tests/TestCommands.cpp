#include "campaign/commands/tests/TestCommands.h"

#include "platform/strings/StringTable.h"

namespace tidetest {

std::string CLog::Joined() const {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

std::unique_ptr<tide::CPostExecuteDelegatesBase> LoggingDelegates(CLog& log,
                                                                  const std::string& slots) {
  auto make = [&log](char tag, bool on) -> tide::DelegateFn {
    if (!on) return {};
    return [&log, tag](tide::CallBackInfoPtr info) {
      auto* test = dynamic_cast<CCallBackInfoTest*>(info.get());
      log.lines.push_back(std::string(1, tag) + (test ? test->name : "?"));
    };
  };
  return std::make_unique<tide::CPostExecuteDelegates>(
      make('X', slots.find('x') != std::string::npos),
      make('U', slots.find('u') != std::string::npos),
      make('R', slots.find('r') != std::string::npos));
}

void RegisterKernelStrings() {
  platform::strings::ClearTables();
  platform::strings::RegisterTable(platform::strings::kLangFrench,
                                   "63477\tno error information available\n63593\tmerge waves\n");
}

}  // namespace tidetest
