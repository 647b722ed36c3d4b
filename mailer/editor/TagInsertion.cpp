#include "mailer/editor/TagInsertion.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <string_view>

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

void WrapSelection(SourceEdit& edit, const std::string& openTag, const std::string& closeTag) {
  const size_t from = ByteOf(edit.text, std::max(0L, edit.selStart));
  const size_t to = ByteOf(edit.text, std::max(0L, edit.selStart) + std::max(0L, edit.selLength));
  const std::string selected = edit.text.substr(from, to - from);
  const long start = CharsOf(edit.text.substr(0, from));
  edit.text.replace(from, to - from, openTag + selected + closeTag);
  edit.selStart = start + CharsOf(openTag);
  edit.selLength = CharsOf(selected);
}

namespace {
size_t FindNoCase(std::string_view text, std::string_view word, size_t from = 0) {
  for (size_t i = from; i + word.size() <= text.size(); ++i) {
    bool same = true;
    for (size_t k = 0; same && k < word.size(); ++k)
      same = std::tolower(static_cast<unsigned char>(text[i + k])) ==
             std::tolower(static_cast<unsigned char>(word[k]));
    if (same) return i;
  }
  return std::string_view::npos;
}
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
size_t FindTagNoCase(std::wstring_view text, std::wstring_view name, size_t from = 0) {
  for (size_t i = from; i + name.size() <= text.size(); ++i) {
    bool same = true;
    for (size_t k = 0; same && k < name.size(); ++k)
      same = std::towlower(text[i + k]) == std::towlower(name[k]);
    if (!same) continue;
    const size_t next = i + name.size();
    if (next >= text.size() || std::iswspace(text[next]) || text[next] == L'>' || text[next] == L'/') return i;
  }
  return std::wstring_view::npos;
}
}  // namespace

long BodyInsertionPoint(const std::wstring& html, long pos) {
  const size_t open = FindTagNoCase(html, L"<body");
  if (open == std::wstring::npos) return pos;
  const size_t openEnd = html.find(L'>', open);
  if (openEnd == std::wstring::npos) return pos;
  const size_t start = openEnd + 1;
  size_t end = FindTagNoCase(html, L"</body", start);
  if (end == std::wstring::npos) end = html.size();
  if (pos >= static_cast<long>(start) && pos <= static_cast<long>(end)) return pos;
  return static_cast<long>(end);
}

bool SetBodyColour(std::string& html, const std::string& colour) {
  size_t at = 0;
  for (;; ++at) {
    at = FindNoCase(html, "<body", at);
    if (at == std::string::npos) return false;
    const size_t next = at + 5;
    if (next >= html.size() || IsSpace(html[next]) || html[next] == '>' || html[next] == '/') break;
  }
  const size_t end = html.find('>', at);
  if (end == std::string::npos) return false;
  const std::string_view tag(html.data() + at, end - at);
  size_t key = std::string_view::npos;
  for (size_t k = FindNoCase(tag, "bgcolor"); k != std::string_view::npos;
       k = FindNoCase(tag, "bgcolor", k + 1)) {
    size_t eq = k + 7;
    while (eq < tag.size() && IsSpace(tag[eq])) ++eq;
    if (IsSpace(tag[k - 1]) && eq < tag.size() && tag[eq] == '=') {
      key = k;
      break;
    }
  }
  const std::string attribute = "bgcolor=\"" + colour + "\"";
  if (key == std::string_view::npos) {
    html.insert(at + 5, " " + attribute);
    return true;
  }
  size_t v = tag.find('=', key) + 1;
  while (v < tag.size() && IsSpace(tag[v])) ++v;
  size_t vEnd = v;
  if (v < tag.size() && (tag[v] == '"' || tag[v] == '\'')) {
    const size_t close = tag.find(tag[v], v + 1);
    vEnd = close == std::string_view::npos ? tag.size() : close + 1;
  } else {
    while (vEnd < tag.size() && !IsSpace(tag[vEnd]) && tag[vEnd] != '/') ++vEnd;
  }
  html.replace(at + key, vEnd - key, attribute);
  return true;
}

}  // namespace postrel
