#include "mailer/sending/Helpers.h"

#include <sys/stat.h>

#include <optional>

namespace postrel {

namespace {

size_t LastSeparator(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash != std::string_view::npos ? slash : path.rfind('\\');
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The piece between the marks, or nothing; kept apart from the "-1" text so a
// body holding "-1" is never taken for "not found".
std::optional<std::string_view> Between(std::string_view text, std::string_view start,
                                        std::string_view end) {
  size_t a = FindNoCase(text, start);
  if (a == std::string_view::npos) return std::nullopt;
  size_t b = FindNoCase(text, end, a);
  if (b == std::string_view::npos) return std::nullopt;
  return text.substr(a, b - a + 1);
}

}  // namespace

std::string FileNamePart(std::string_view path) {
  size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string FolderPart(std::string_view path) {
  size_t sep = LastSeparator(path);
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep));
}

std::string FileExtension(std::string_view path) {
  size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

bool FileHasData(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size != 0;
}

size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  if (needle.size() > hay.size()) return std::string_view::npos;
  const char first = Lower(needle[0]);
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    if (Lower(hay[i]) != first) continue;
    size_t k = 1;
    while (k < needle.size() && Lower(hay[i + k]) == Lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

void RemoveAllNoCase(std::string& text, std::string_view piece) {
  if (piece.empty()) return;
  size_t hit = FindNoCase(text, piece);
  if (hit == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  while (hit != std::string::npos) {
    out.append(text, from, hit - from);
    from = hit + piece.size();
    hit = FindNoCase(text, piece, from);
  }
  out.append(text, from, std::string::npos);
  text.swap(out);
}

std::string GetTagAttribute(std::string_view html, std::string& tag, std::string_view attribute) {
  size_t a = FindNoCase(html, "<" + tag);
  if (a == std::string_view::npos) return "-2";
  size_t b = html.find('>', a);
  if (b == std::string_view::npos) return "-2";
  tag.assign(html.substr(a, b - a + 1));
  const std::string key = std::string(attribute) + "=";
  size_t c = FindNoCase(tag, key);
  if (c == std::string::npos) return "-1";
  std::string value = tag.substr(c, tag.size() - 1 - c);
  RemoveAllNoCase(value, key);
  std::string unquoted;
  for (char ch : value)
    if (ch != '"') unquoted += ch;
  return unquoted;
}

std::string GetTextBetween(std::string_view text, std::string_view start, std::string_view end) {
  auto piece = Between(text, start, end);
  return piece ? std::string(*piece) : std::string("-1");
}

std::string RemoveAllTags(std::string& text, const std::vector<std::string>& libraryTags) {
  static const char* const kListA[] = {"<br>", "<html>", "</html>", "<head>", "</head>",
                                       "<style>", "</style>", "<b>", "</b>", "<u>", "</u>",
                                       "<i>", "</i>", "<ul>", "</ul>", "</div>", "</li>",
                                       "</font>", "</a>", "</body>"};
  static const char* const kListB[] = {"font", "body", "a", "img", "div", "li", "h",
                                       "/h", "p", "meta", "!--", "span", "/span", "table",
                                       "tr", "td", "/td", "", "/tr", "/table", ""};
  for (const std::string& t : libraryTags) RemoveAllNoCase(text, t);
  for (const char* t : kListA) RemoveAllNoCase(text, t);
  for (const char* name : kListB) {
    const std::string start = std::string("<") + name;
    for (;;) {
      auto piece = Between(text, start, ">");
      if (!piece) break;
      std::string p(*piece);  // the text changes under the view
      RemoveAllNoCase(text, p);
    }
  }
  return text;
}

}  // namespace postrel
