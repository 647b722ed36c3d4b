// Config.ms, the mailer's settings database: its creation, the version rule
// of each start, and the SMTP log-in kept in it (the password itself lives
// in the protected store, never in the table).
#pragma once

#include <string>

namespace postrel {

std::string ConfigPath();
// Creates the file with its seven tables and the running version's row.
bool CreateConfigDatabase(std::string* error = nullptr);

struct ConfigStart {
  bool opened = false;       // the file could be opened (or made) and read
  bool created = false;      // it was made at this start
  bool newVersion = false;   // the running version had no row: tips from the first
  std::string error;         // why it could not be opened, when it could not
};
// The start-up's database part: deletes "configPop.ms", opens or creates
// Config.ms, applies the version rule (which may delete "TipOfDay.txt" and
// turn the tips on), and reads the SMTP log-in into the program-wide state.
// A password found in the clear moves into the protected store at once and
// its column is emptied.
ConfigStart OpenConfigAtStart();

// The log-in as the SMTP parameters window's OK stores it: the user name in
// the table (one row), the password in the protected store, the column empty.
bool SaveSmtpLogin(const std::string& userName, const std::string& password,
                   std::string* error = nullptr);

}  // namespace postrel
