#include "mailer/sending/CommandLine.h"

#include "mailer/sending/Helpers.h"
#include "mailer/sending/Texts.h"

namespace postrel {

namespace {

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

std::string WithoutQuotes(std::string s) {
  std::string r;
  for (char c : s)
    if (c != '"') r += c;
  return r;
}

bool HasLineBreakOrControl(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

bool IsSingleAddress(std::string_view a) {
  if (a.empty() || a.size() > 254 || HasLineBreakOrControl(a)) return false;
  size_t at = a.find('@');
  if (at == 0 || at == std::string_view::npos || at + 1 >= a.size()) return false;
  if (a.find('@', at + 1) != std::string_view::npos) return false;
  for (char c : a)
    if (c == ' ' || c == ',' || c == ';' || c == '<' || c == '>' || c == '"') return false;
  return true;
}

CommandLineRequest ParseCommandLine(std::string_view line) {
  CommandLineRequest r;
  if (line.empty()) return r;
  size_t f = FindNoCase(line, "/f:");
  if (f == std::string_view::npos) {
    r.document = WithoutQuotes(Trim(line));
    return r;
  }
  size_t a = FindNoCase(line, "/a:", f + 3);
  r.integration = true;
  std::string fields = Trim(line.substr(f + 3, a == std::string_view::npos ? std::string_view::npos
                                                                             : a - (f + 3)));
  size_t from = 0;
  for (;;) {
    size_t semi = fields.find(';', from);
    r.fields.push_back(fields.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  r.document = WithoutQuotes(Trim(line.substr(0, f)));
  if (a == std::string_view::npos) return r;

  std::string_view rest = line.substr(a + 3);
  std::string name, mail;
  bool trailing = false;  // something after the closing ">"
  size_t lt = rest.find('<');
  if (lt != std::string_view::npos) {
    name = Trim(rest.substr(0, lt));
    size_t gt = rest.find('>', lt + 1);
    mail = Trim(rest.substr(lt + 1, gt == std::string_view::npos ? std::string_view::npos : gt - lt - 1));
    trailing = gt != std::string_view::npos && !Trim(rest.substr(gt + 1)).empty();
  } else {
    name = LoadResString(454);
    mail = Trim(rest);
  }
  // The sender goes into every mail's headers: one address and a name on one
  // line, or the settings' sender stays.
  if (IsSingleAddress(mail) && !HasLineBreakOrControl(rest) && !trailing) {
    r.hasSender = true;
    r.fromName = name;
    r.fromMail = mail;
  } else {
    r.senderRefused = true;
  }
  return r;
}

}  // namespace postrel
