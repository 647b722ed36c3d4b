// Connection texts from settings and dialogs: the ADO facade's mapping to
// ODBC and the hiding of passwords. Oracle: a password given as a plain
// "PWD=<value>" pair never survives in the shown text.
#include "FuzzCheck.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/odbc/Odbc.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    (void)platform::jet::Database::OdbcText(text);
  } catch (const platform::jet::JetError&) {
  }
  (void)platform::odbc::HidePasswords(text);
  const std::string secret = "Zq8secretXw";
  std::string withSecret = text + ";PWD=" + secret + ";";
  if (text.find(secret) == std::string::npos && text.find_first_of("{}\"'") == std::string::npos)
    NUV_FUZZ_CHECK(platform::odbc::HidePasswords(withSecret).find(secret) == std::string::npos);
  return 0;
}
