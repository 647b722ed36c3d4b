// What the mail editor window holds without its controls: the body of a new
// HTML mail, the preview file's name, and a mail document read from disk.
#pragma once

#include <string>
#include <vector>

namespace postrel {

// The 14 lines of a new HTML mail, joined by CR LF, no line end after the last.
std::string NewHtmlBody();
// "temp~MMdd.htm" in `folder`, or "temp~MMdd_<n>.htm" (n 1 to 1000) when the
// name holds a file that is not empty; empty when all 1001 names are taken.
std::string PreviewFilePath(const std::string& folder, int month, int day);
// A mail document's text: Windows-1252 bytes made UTF-8, lines joined by
// CR LF. A first line that is empty is part of the text like any other.
bool ReadMailDocument(const std::string& path, std::string& text, std::string* error = nullptr);
// The same from the file's bytes.
std::string DecodeMailDocument(const std::string& raw);

}  // namespace postrel

namespace postrel {
// UTF-8 text as Windows-1252 bytes; a character the code page lacks is "?",
// or, when `missing` is given, a character reference "&#N;" noted there.
std::string ToCp1252(const std::string& utf8);
std::string ToCp1252(const std::string& utf8, std::vector<char32_t>* missing);
// A document's bytes: Windows-1252; a character the code page lacks is a
// character reference in HTML, and makes a plain-text document UTF-8 with a
// byte-order mark (which DecodeMailDocument reads).
std::string EncodeMailDocument(const std::string& text, bool isHtml);
// Writes a mail document in one atomic replacement.
bool WriteMailDocument(const std::string& path, const std::string& text, std::string* error = nullptr);
bool WriteMailDocument(const std::string& path, const std::string& text, bool isHtml, std::string* error);
}  // namespace postrel
