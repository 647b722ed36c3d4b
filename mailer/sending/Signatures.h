// The signature store: up to five slots in the registry (path "|" name), the
// first-use default signature, and a signature appended to a body.
#pragma once

#include <string>
#include <vector>

namespace postrel {

struct SSignEntry {
  std::string path, name;
};

struct SSignMenu {
  std::vector<SSignEntry> entries;  // the filled slots, compacted in slot order
  std::vector<std::string> texts;   // the menu items' texts, default marked
  int defaultSign = 0;              // g_nDefaultSign
  int lastSign = -1;                // g_nLastSign: the last position filled
};

// Writes DefaultSign.html in the program's "Sign" folder and the registry
// values that list it; every step goes on after a failure.
void CreateDefaultSign();
// Runs CreateDefaultSign on first use, then reads the five slots.
SSignMenu LoadSign();
// The whole file as lines joined by CR LF, an empty first line included.
bool ReadSignature(const std::string& path, std::string& text, std::string* error = nullptr);
// CR LF, "<br>", CR LF and the signature after the body; in an HTML body
// before its last "</body>" (else its last "</html>"), followed by CR LF.
std::string AppendSignature(const std::string& body, const std::string& sign, bool isHtml = false);

}  // namespace postrel
