// The tips of "TipOfDay.txt" (one a line, Windows-1252, "|" a line break when
// shown), the built-in ones it is written from, and the circle they are
// stepped through.
#pragma once

#include <string>
#include <vector>

namespace postrel {

// Writes the 21 built-in tips of the language (0 French, 1 English); false
// with the reason when the file cannot be written.
bool WriteDefaultTips(const std::string& path, int language, std::string* error = nullptr);
// The 21 built-in tips of the language, as UTF-8.
std::vector<std::string> BuiltInTips(int language);
// Whether the file is to be written anew for the language: missing, empty,
// or holding exactly the other language's built-in tips (tips the user
// wrote or edited stay).
bool TipsFileNeedsWriting(const std::string& path, int language);
// The file's lines as UTF-8, at most kMaxTipBytes read; empty when missing.
std::vector<std::string> ReadTips(const std::string& path);
inline constexpr size_t kMaxTipBytes = 1 << 20;
// A tip as shown: every "|" a line break.
std::string TipText(const std::string& tip);
// The next and the previous index of a circle of `count` tips.
int NextTip(int current, int count);
int PreviousTip(int current, int count);

}  // namespace postrel
