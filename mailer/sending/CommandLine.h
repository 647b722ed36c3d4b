// The mailer's command line, as a calling program writes it:
//   <mail document> /f:<field>;<field>;... /a:<sender name> <<reply address>>
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace postrel {

struct CommandLineRequest {
  std::string document;            // trimmed, quotes removed; empty: none
  bool integration = false;        // "/f:" was given
  std::vector<std::string> fields;
  bool hasSender = false;          // "/a:" gave a sender that was accepted
  std::string fromName;
  std::string fromMail;
  bool senderRefused = false;      // "/a:" gave something that is not one address
};

// The arguments joined by blanks, as the program receives its command line.
std::string JoinArguments(int argc, const char* const* argv);
CommandLineRequest ParseCommandLine(std::string_view line);
// One address: local part "@" domain, no blank, no line break, no list
// separator and no angle bracket.
bool IsSingleAddress(std::string_view address);

}  // namespace postrel
