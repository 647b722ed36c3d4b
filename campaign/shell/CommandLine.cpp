#include "campaign/shell/CommandLine.h"

#include <cctype>

namespace tide {

namespace {

std::string Key(const std::string& argument) {
  std::string key = argument.substr(
      1, argument.find(':') == std::string::npos ? std::string::npos : argument.find(':') - 1);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

bool IsCommandLineSwitch(const std::string& argument) {
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return false;
  const std::string key = Key(argument);
  for (const char* known :
       {"source", "target", "output", "linkq", "a", "x", "i", "m", "n", "c", "r", "?"})
    if (key == known) return true;
  return argument[0] == '-';
}

bool IsUnattendedCommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments)
    if (IsCommandLineSwitch(argument) && (Key(argument) == "source" || Key(argument) == "?"))
      return true;
  return false;
}

std::string CommandLineFile(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments)
    if (!argument.empty() && !IsCommandLineSwitch(argument)) return argument;
  return {};
}

}  // namespace tide
