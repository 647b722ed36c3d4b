#include "nuvcmn/HTMLText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "nuvcmn/StaticTools.h"

namespace {

// Attribute value of a tag body ("font size=3 color='#ff0000'"), "" when absent.
std::string Attribute(const std::string& tag, const char* name) {
  std::string lower = CStaticTools::ToLower(tag);
  std::string key(name);
  for (std::size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
    if (at > 0 && !std::isspace(static_cast<unsigned char>(lower[at - 1]))) continue;
    std::size_t i = at + key.size();
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      char q = tag[i];
      std::size_t end = tag.find(q, i + 1);
      return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    }
    std::size_t end = i;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) &&
           tag[end] != '/')
      ++end;
    return tag.substr(i, end - i);
  }
  return {};
}

bool ParseColour(std::string value, std::uint32_t& colour) {
  value = CStaticTools::ToLower(CStaticTools::Trim(value));
  static const std::pair<const char*, std::uint32_t> kNamed[] = {
      {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0x0000FF},  {"green", 0x008000},
      {"blue", 0xFF0000},  {"yellow", 0x00FFFF}, {"gray", 0x808080}, {"grey", 0x808080},
      {"navy", 0x800000},  {"maroon", 0x000080}};
  for (const auto& [name, c] : kNamed)
    if (value == name) {
      colour = c;
      return true;
    }
  if (value.size() == 7 && value[0] == '#') {
    char* end = nullptr;
    unsigned long rgb = std::strtoul(value.c_str() + 1, &end, 16);
    if (end && *end == '\0') {
      colour =
          static_cast<std::uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
      return true;
    }
  }
  return false;
}

// HTML font sizes 1..7 in points; "+n" / "-n" are relative to 3.
bool ParseSize(const std::string& value, double& points) {
  static const double kPoints[] = {8, 10, 12, 14, 18, 24, 36};
  long n;
  if (value.empty() || !CStaticTools::EstLong(value, n)) return false;
  if (value[0] == '+' || value[0] == '-') n += 3;
  n = std::clamp(n, 1L, 7L);
  points = kPoints[n - 1];
  return true;
}

void AddText(std::vector<CHTMLRun>& runs, const std::string& raw, const CHTMLFont& font) {
  if (raw.empty()) return;
  std::string text = CStaticTools::ReplaceSpecialHTMLCodes(raw);
  if (!runs.empty() && !runs.back().m_lineBreak && runs.back().m_font == font)
    runs.back().m_text += text;
  else
    runs.push_back({text, font, false});
}

}  // namespace

void ParseHTMLText(std::string_view text, const CHTMLFont& defaultFont,
                   std::vector<CHTMLRun>& runs) {
  runs.clear();
  std::vector<std::pair<std::string, CHTMLFont>> stack{{"", defaultFont}};
  std::string pending;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      pending += text[i++];
      continue;
    }
    std::size_t close = text.find('>', i);
    if (close == std::string_view::npos) {  // a lone "<" is text
      pending += text.substr(i);
      break;
    }
    AddText(runs, pending, stack.back().second);
    pending.clear();
    std::string body(text.substr(i + 1, close - i - 1));
    i = close + 1;
    bool closing = !body.empty() && body[0] == '/';
    std::string name = CStaticTools::ToLower(body.substr(
        closing ? 1 : 0, body.find_first_of(" \t\r\n/", closing ? 1 : 0) - (closing ? 1 : 0)));
    if (name == "br" || (closing && (name == "p" || name == "div"))) {
      runs.push_back({"", stack.back().second, true});
      continue;
    }
    if (name != "b" && name != "strong" && name != "i" && name != "em" && name != "u" &&
        name != "font")
      continue;
    if (closing) {
      // Back to the font before the matching open tag; a stray close tag is ignored.
      for (std::size_t k = stack.size(); k-- > 1;)
        if (stack[k].first == name) {
          stack.resize(k);
          break;
        }
      continue;
    }
    CHTMLFont f = stack.back().second;
    if (name == "b" || name == "strong")
      f.m_bold = true;
    else if (name == "i" || name == "em")
      f.m_italic = true;
    else if (name == "u")
      f.m_underline = true;
    else {
      std::string face = Attribute(body, "face");
      if (!face.empty()) f.m_face = face.substr(0, face.find(','));
      ParseSize(Attribute(body, "size"), f.m_size);
      ParseColour(Attribute(body, "color"), f.m_colour);
    }
    stack.emplace_back(name, f);
  }
  AddText(runs, pending, stack.back().second);
}
