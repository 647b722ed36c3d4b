#include "mailer/editor/LinkStyle.h"

#include <cctype>
#include <vector>

#include "mailer/sending/Texts.h"

namespace postrel {

namespace {
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(';', start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}
size_t FindNoCase(const std::string& text, const std::string& what, size_t from = 0) {
  if (what.empty() || text.size() < what.size()) return std::string::npos;
  for (size_t i = from; i + what.size() <= text.size(); ++i) {
    bool same = true;
    for (size_t j = 0; same && j < what.size(); ++j)
      same = std::tolower(static_cast<unsigned char>(text[i + j])) ==
             std::tolower(static_cast<unsigned char>(what[j]));
    if (same) return i;
  }
  return std::string::npos;
}
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
void Fill(std::array<std::string, 3>& list, const std::string& member) {
  if (member.empty()) return;
  const std::vector<std::string> parts = Split(member);
  for (size_t i = 0; i < 3; ++i) list[i] = i < parts.size() ? parts[i] : "";
}
}  // namespace

std::string GetArrayTranscription(bool isDeco, const std::string& index) {
  static const char* const kDeco[] = {"none", "underline", "overline", "line-through"};
  static const char* const kTransform[] = {"none", "capitalize", "uppercase", "lowercase"};
  if (index.size() != 1 || index[0] < '0' || index[0] > '3') return "";
  return (isDeco ? kDeco : kTransform)[index[0] - '0'];
}

SLinkStyles StylesFromMembers(const std::string& colour, const std::string& deco,
                              const std::string& transform) {
  SLinkStyles s;
  Fill(s.colour, colour);
  Fill(s.deco, deco);
  Fill(s.transform, transform);
  return s;
}

std::string JoinStates(const std::array<std::string, 3>& parts) {
  return parts[0] + ";" + parts[1] + ";" + parts[2];
}

std::string LinkStyleBlock(const SLinkStyles& s) {
  auto rule = [&](const char* selector, int n) {
    const size_t i = static_cast<size_t>(n);
    return std::string("        ") + selector +
           "{text-decoration:" + GetArrayTranscription(true, s.deco[i]) +
           ";text-transform:" + GetArrayTranscription(false, s.transform[i]) +
           ";color:" + s.colour[i] + "}\r\n";
  };
  return "  <style info=\"ForLink\">\r\n" + rule("a:link", 0) + rule("a:visited", 1) +
         rule("a:active", 0) + rule("a:hover", 2) + "  </style>";
}

std::string ApplyLinkStyle(const std::string& source, const std::string& block) {
  const size_t headStart = FindNoCase(source, " <head>");
  const size_t headEnd =
      headStart == std::string::npos ? std::string::npos : FindNoCase(source, "</head>", headStart);
  if (headEnd == std::string::npos)
    return "<html>\r\n" + LoadResString(319) +
           " <head>\r\n     <META NAME=\"GENERATOR\" CONTENT=\"Nuvra - Postrel\">\r\n " +
           LoadResString(323) + "\r\n" + block + "\r\n  " + LoadResString(324) +
           "\r\n </head>\r\n" + LoadResString(320) + "\r\n" + source;
  const std::string head = source.substr(headStart, headEnd - headStart + 1);
  std::string newHead;
  const size_t styleStart = FindNoCase(head, "<style info=\"ForLink\">");
  const size_t styleEnd = styleStart == std::string::npos
                              ? std::string::npos
                              : FindNoCase(head, "</style>", styleStart);
  if (styleEnd != std::string::npos) {
    const std::string found = head.substr(styleStart, styleEnd - styleStart + 1);
    newHead = ReplaceAll(head, found + "/style>", block);
  } else {
    newHead = ReplaceAll(head, "<head>",
                         "<head>\r\n  " + LoadResString(323) + "\r\n" + block + "\r\n  " +
                             LoadResString(324) + "\r\n");
  }
  return ReplaceAll(source, head, newHead);
}

}  // namespace postrel
