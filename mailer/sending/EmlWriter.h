// The unmerged mail written as a one-part MIME file, for a mail program to show.
#pragma once

#include <string>

namespace postrel {

struct SEmlMail {
  std::string senderName;
  std::string senderAddress;
  std::string recipient;  // display name and address at once
  std::string subject;
  std::string body;  // UTF-8, its own line breaks kept
  bool isHtml = false;
  int priorityIndex = 1;  // the editor's list entry: 0 high, 1 normal, 2 low
};

// The whole file's bytes; false (with the reason) for a header holding a line
// break, an address that cannot be one, or a priority that cannot be raised by 2.
bool BuildEml(const SEmlMail& mail, std::string& out, std::string& error);
// Builds and saves atomically, replacing an existing file.
bool WriteEmlFile(const std::string& path, const SEmlMail& mail, std::string& error);

}  // namespace postrel
