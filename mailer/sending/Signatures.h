// The signature store: up to five slots in the registry (path "|" name), the
// first-use default signature, and a signature appended to a body.
#pragma once

#include <string>
#include <vector>

namespace postrel {

struct SSignEntry {
  std::string path, name;
  int slot = 0;  // the registry slot (Sign0 to Sign4) it was read from
};

struct SSignMenu {
  std::vector<SSignEntry> entries;  // the filled slots, compacted in slot order
  std::vector<std::string> texts;   // the menu items' texts, default marked
  int defaultSign = 0;              // g_nDefaultSign: the default's list position
  int lastSign = -1;                // g_nLastSign: the last position filled
};

// Writes DefaultSign.html in the program's "Sign" folder and the registry
// values that list it; every step goes on after a failure.
void CreateDefaultSign();
// Runs CreateDefaultSign on first use, then reads the five slots.
SSignMenu LoadSign();
// The options dialog's edits, by list position; false with the reason.
// Rename keeps the path; a name holding "|" or a line break is refused.
bool RenameSign(const SSignMenu& menu, int position, const std::string& name,
                std::string* error = nullptr);
// The later slots move down one, Sign4 is emptied, the file goes (a failure
// there is ignored); the default follows its signature, and is slot 0 when
// the deleted one was the default.
bool DeleteSign(const SSignMenu& menu, int position, std::string* error = nullptr);
bool SetDefaultSign(const SSignMenu& menu, int position, std::string* error = nullptr);
// The slot a new signature is saved in: after the last filled one, or the
// first free one; -1 when all five are filled.
int NewSignSlot(const SSignMenu& menu);
// Files whose signature is listed: missing or empty files are not.
bool SignFileUsable(const std::string& path);

// The whole file as lines joined by CR LF, an empty first line included.
bool ReadSignature(const std::string& path, std::string& text, std::string* error = nullptr);
// CR LF, "<br>", CR LF and the signature after the body; in an HTML body
// before its last "</body>" (else its last "</html>"), followed by CR LF.
std::string AppendSignature(const std::string& body, const std::string& sign, bool isHtml = false);

}  // namespace postrel
