#include "mailer/editor/TagInsertion.h"

#include <algorithm>

namespace postrel {

namespace {
// Byte offset of character `chars` of UTF-8 `text` (the text box counts characters).
size_t ByteOf(const std::string& text, long chars) {
  size_t i = 0;
  for (long n = 0; i < text.size() && n < chars; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}
long CharsOf(const std::string& s) {
  return static_cast<long>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
}  // namespace

void ReplaceSelection(SourceEdit& edit, const std::string& insert) {
  const size_t from = ByteOf(edit.text, std::max(0L, edit.selStart));
  const size_t to = ByteOf(edit.text, std::max(0L, edit.selStart) + std::max(0L, edit.selLength));
  edit.text.replace(from, to - from, insert);
  edit.selStart = CharsOf(edit.text.substr(0, from)) + CharsOf(insert);
  edit.selLength = 0;
}

void InsertTagPair(SourceEdit& edit, const std::string& openTag, const std::string& closeTag,
                   bool& open) {
  if (edit.selLength > 0) {
    const size_t from = ByteOf(edit.text, edit.selStart);
    const size_t to = ByteOf(edit.text, edit.selStart + edit.selLength);
    const std::string selected = edit.text.substr(from, to - from);
    const long start = edit.selStart, length = edit.selLength;
    ReplaceSelection(edit, openTag + selected + closeTag);
    edit.selStart = start + CharsOf(openTag);
    edit.selLength = length;
    return;
  }
  ReplaceSelection(edit, open ? closeTag : openTag);
  open = !open;
}

}  // namespace postrel
