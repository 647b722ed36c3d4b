/*
 * Brings the HTML read back from the editing page into the form a caption is kept in, and decides
 * whether it counts as an edit. CaptionForm runs the passes in order: NormalizeTags hands the
 * inside of each tag to RewriteTag, then about: prefixes go, plain divs become line breaks and the
 * end is trimmed. AcceptsEditedBody then compares that form with the stored caption. The passes
 * search text instead of building a tree, so a tag ends at the next '>' even inside a quoted
 * value. The functions share no state; the others are small helpers for entities, affixes, URL
 * escapes and CSS lengths.
 */
#include "authoring/testrun/htmledit/HtmlText.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace duvodi::htmledit {

namespace {

// Works byte by byte, so the result is as long as the input and a position found in it also holds
// in the original; StripAboutPrefixes and ConvertDivsToBreaks depend on that. The cast matters
// because toupper is undefined for negative char values.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Upper(a) == Upper(b);
}

// One code point from UTF-8; an invalid byte reads as itself (Latin-1).
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const std::size_t extra = b >= 0xF0 && b < 0xF8   ? 3
                            : b >= 0xE0 && b < 0xF0 ? 2
                            : b >= 0xC0 && b < 0xE0 ? 1
                                                    : 0;
  std::uint32_t cp = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : extra == 1 ? b & 0x1Fu : b;
  // Only one byte is consumed here and on a bad continuation byte, so the bytes after it are
  // decoded on their own and the caller's loop still advances.
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return b;
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return b;
    }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  i += 1 + extra;
  return cp;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Characters up to 126, including '<' and '&', pass unchanged; the rest become hexadecimal
// entities. "é" is C3 A9 in UTF-8, decodes to 0xE9 and is written "&#x00E9;". A NUL ends the text.
std::string ToAsciiEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t cp = NextCodePoint(text, i);
    if (cp == 0) break;
    if (cp <= 126) {
      out += static_cast<char>(cp);
      continue;
    }
    char buffer[16];
    auto unit = [&](std::uint32_t u) {
      std::snprintf(buffer, sizeof buffer, "&#x%04X;", static_cast<unsigned>(u));
      out += buffer;
    };
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// Gives the content between an outer opening tag, attributes allowed, and its closing tag at the
// very end, ignoring case. Without such a pair the text comes back with only its outer white space
// removed; blank input gives an empty string.
std::string StripOuterTag(std::string_view html, std::string_view tag) {
  const auto b = html.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = html.find_last_not_of(" \t\r\n");
  std::string_view t = html.substr(b, e - b + 1);
  const std::string open = "<" + Upper(tag);
  const std::string close = "</" + Upper(tag) + ">";
  if (t.size() >= open.size() + close.size() && EqualNoCase(t.substr(0, open.size()), open) &&
      EqualNoCase(t.substr(t.size() - close.size()), close)) {
    const auto gt = t.find('>', open.size());
    // The '>' must lie before the closing tag; otherwise it is the closing tag's own and the
    // opening tag never ended.
    if (gt != std::string_view::npos && gt + 1 <= t.size() - close.size())
      return std::string(t.substr(gt + 1, t.size() - close.size() - gt - 1));
  }
  return std::string(t);
}

// Removes the affix at most once, ignoring case; text without it is returned unchanged.
std::string StripAffix(std::string_view text, std::string_view affix, bool atEnd) {
  if (text.empty() || affix.empty() || text.size() < affix.size()) return std::string(text);
  if (atEnd && EqualNoCase(text.substr(text.size() - affix.size()), affix))
    return std::string(text.substr(0, text.size() - affix.size()));
  if (!atEnd && EqualNoCase(text.substr(0, affix.size()), affix))
    return std::string(text.substr(affix.size()));
  return std::string(text);
}

// A '%' without two hex digits after it stays as text, and '+' is not turned into a space. "%2F"
// gives 2 * 16 + 15 = 47, a '/', which is why OnSelectionFormat splits at slashes before decoding.
std::string UrlDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Reads the leading whole number and scales it by the first unit matched below, in integer
// arithmetic that drops fractions: "12pt" gives 12 * 4 / 3 = 16 and "10mm" gives 380 / 10 = 38.
// Other units, px among them, leave the number as it is; no number gives 0.
int CssLengthToPixels(std::string_view length) {
  std::size_t i = 0;
  bool negative = false;
  if (i < length.size() && (length[i] == '-' || length[i] == '+')) negative = length[i++] == '-';
  long long n = 0;
  while (i < length.size() && std::isdigit(static_cast<unsigned char>(length[i])) && n < 100000000)
    n = n * 10 + (length[i++] - '0');
  if (negative) n = -n;
  if (n == 0) return 0;
  const std::string lower = Lower(length);
  auto unitAfterFirst = [&](const char* unit) { return lower.find(unit, 1) != std::string::npos; };
  if (unitAfterFirst("pt")) return static_cast<int>(n * 4 / 3);
  if (unitAfterFirst("mm")) return static_cast<int>(n * 38 / 10);
  if (unitAfterFirst("cm")) return static_cast<int>(n * 38);
  if (unitAfterFirst("pc")) return static_cast<int>(n * 16);
  if (unitAfterFirst("in")) return static_cast<int>(n * 96);
  return static_cast<int>(n);
}

// ---- The caption form ----

namespace {

struct SAttribute {
  std::string name, value;
};

// Appends to the last "style" attribute, after a semicolon if it already has a value, or adds a
// new one at the end of the list.
void AddStyleProperty(std::vector<SAttribute>& attributes, const std::string& property) {
  for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
    if (it->name == "style") {
      if (!it->value.empty()) it->value += ";";
      it->value += property;
      return;
    }
  }
  attributes.push_back({"style", property});
}

}  // namespace

// Takes the text between '<' and '>' without the brackets. FONT becomes span, with its face and
// color moved into style, so color="red" turns into style="color:red"; its other attributes stay.
std::string RewriteTag(std::string_view input, bool& rewritten) {
  rewritten = false;
  std::string tag(input.substr(std::min(input.find_first_not_of(' '), input.size())));
  const auto space = tag.find(' ');
  if (space == std::string::npos) {
    std::string t = Lower(tag);
    if (t == "/font") t = "/span";
    if (t == "br") t = "br /";
    rewritten = true;
    return t;
  }
  std::string name = Lower(tag.substr(0, space));
  if (name == "font") name = "span";
  std::vector<SAttribute> attributes;
  std::size_t i = space;
  for (;;) {
    while (i < tag.size() && tag[i] == ' ') ++i;
    const auto stop = tag.find_first_of(" =", i);
    // With no further space or '=', the rest of the tag is a last attribute without a value, empty
    // if the previous value ended the tag. Only this one is lower-cased; a name before '=' keeps
    // its case.
    if (stop == std::string::npos || stop == i) {
      attributes.push_back({Lower(tag.substr(std::min(i, tag.size()))), {}});
      break;
    }
    SAttribute a{tag.substr(i, stop - i), {}};
    i = stop;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && tag[i] == ' ') ++i;
      if (i < tag.size() && tag[i] == '"') {
        const auto close = tag.find('"', i + 1);
        // Happens, for example, when NormalizeTags cut the tag at a '>' inside the quotes;
        // `rewritten` stays false.
        if (close == std::string::npos) return tag;  // unterminated: the tag stays
        a.value = tag.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        const auto end = std::min(tag.find(' ', i), tag.size());
        a.value = tag.substr(i, end - i);
        i = end;
      }
    }
    attributes.push_back(std::move(a));
  }
  if (name == "span") {
    // Runs backwards so that erasing an entry, or appending a style, leaves the indices still to
    // visit valid. Hence face="Arial" color="red" gives "color:red;font-family:Arial".
    for (std::size_t k = attributes.size(); k-- > 0;) {
      if (attributes[k].name == "face" || attributes[k].name == "color") {
        const std::string property =
            (attributes[k].name == "face" ? "font-family:" : "color:") + attributes[k].value;
        attributes.erase(attributes.begin() + static_cast<long>(k));
        AddStyleProperty(attributes, property);
      }
    }
  }
  std::string out = name;
  for (const auto& a : attributes) {
    out += ' ';
    out += a.name;
    // An empty value loses its equals sign and quotes, so alt="" is written as plain alt.
    if (!a.value.empty()) out += "=\"" + a.value + "\"";
  }
  rewritten = true;
  return out;
}

std::string NormalizeTags(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  std::size_t at = 0;
  for (;;) {
    const auto lt = html.find('<', at);
    const auto gt = lt == std::string_view::npos ? lt : html.find('>', lt + 1);
    if (gt == std::string_view::npos) {
      // A '<' without a later '>' is text like the rest.
      out += html.substr(at);
      return out;
    }
    out += html.substr(at, lt - at);
    bool rewritten = false;
    out += "<" + RewriteTag(html.substr(lt + 1, gt - lt - 1), rewritten) + ">";
    at = gt + 1;
  }
}

std::string StripAboutPrefixes(std::string_view html) {
  const std::string upper = Upper(html);
  std::string out;
  std::size_t at = 0;
  for (;;) {
    // The longer prefix is tried first because the shorter one also matches it and would leave
    // "blank" behind. The opening quote stays: "about:blank#top" becomes "#top".
    std::size_t found = upper.find("\"ABOUT:BLANK", at);
    std::size_t drop = 11;
    if (found == std::string::npos) {
      found = upper.find("\"ABOUT:", at);
      drop = 6;
    }
    if (found == std::string::npos) break;
    out += html.substr(at, found + 1 - at);
    at = found + 1 + drop;
  }
  out += html.substr(at);
  return out;
}

// Unwraps each DIV without attributes and ends its content with a break and CRLF; DIVs with
// attributes keep their tags.
std::string ConvertDivsToBreaks(std::string_view html) {
  const std::string upper = Upper(html);
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const auto open = upper.find("<DIV>", at);
    if (open == std::string::npos) break;
    auto close = upper.find("</DIV>", open + 5);
    // Each div with attributes inside closes one more.
    for (auto nested = upper.find("<DIV ", open + 5);
         close != std::string::npos && nested != std::string::npos && nested < close;
         nested = upper.find("<DIV ", nested + 5))
      close = upper.find("</DIV>", close + 6);
    // A DIV that is never closed stops the conversion, and the rest is copied as it stands.
    if (close == std::string::npos) break;
    if (open > at) out += html.substr(at, open - at - 1);
    const std::string_view content = html.substr(open + 5, close - open - 5);
    // A DIV holding just a non-breaking space adds nothing to the result, not even a break.
    if (content != "&nbsp;") {
      out += content;
      out += "<br/>\r\n";
    }
    at = close + 6;
  }
  out += html.substr(at);
  return out;
}

// The CRLF goes first because ConvertDivsToBreaks writes it after the break, which would otherwise
// not be at the end. Each check removes one occurrence at most.
std::string TrimEnds(std::string_view html) {
  std::string t(html);
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
  if (t.size() >= 4 && EqualNoCase(std::string_view(t).substr(t.size() - 4), "<BR>"))
    t.resize(t.size() - 4);
  if (t.size() >= 5 && EqualNoCase(std::string_view(t).substr(t.size() - 5), "<BR/>"))
    t.resize(t.size() - 5);
  return t;
}

// Trimming has to come last, since it removes the break added for the final DIV:
// "<div>a</div><div>b</div>" becomes "a<br/>\r\nb".
std::string CaptionForm(std::string_view bodyHtml) {
  return TrimEnds(ConvertDivsToBreaks(StripAboutPrefixes(NormalizeTags(bodyHtml))));
}

// False when the form differs from the caption only as a browser may respell its white space, so
// reading back an untouched page does not replace the stored text. The comparisons are otherwise
// exact: a caption "<B>x</B>" read back as "<b>x</b>" counts as changed.
bool AcceptsEditedBody(const std::string& caption, const std::string& captionForm) {
  if (captionForm == caption) return false;
  std::string flowed;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n') {
      flowed += ' ';
      ++i;
    } else {
      flowed += caption[i];
    }
  }
  // A space before a line break became two spaces above, and the pair is reduced to one here: "a
  // \r\nb" ends as "a b".
  std::string single;
  for (std::size_t i = 0; i < flowed.size(); ++i) {
    single += flowed[i];
    if (flowed[i] == ' ' && i + 1 < flowed.size() && flowed[i + 1] == ' ') ++i;
  }
  if (captionForm == single) return false;
  // The browser this control runs on keeps line breaks, as LF.
  std::string lineFeeds;
  for (std::size_t i = 0; i < caption.size(); ++i)
    if (!(caption[i] == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n'))
      lineFeeds += caption[i];
  return captionForm != lineFeeds;
}

}  // namespace duvodi::htmledit
