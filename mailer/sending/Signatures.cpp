#include "mailer/sending/Signatures.h"

#include <cctype>
#include <string_view>

#include "mailer/sending/MailBody.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"

#include <charconv>

namespace postrel {

namespace {

int NumberOf(const std::string& s) {
  int n = 0;
  std::from_chars(s.data(), s.data() + s.size(), n);
  return n;
}

}  // namespace

void CreateDefaultSign() {
  const std::string folder = ProgramFolder() + "/Sign";
  platform::files::CreateFolders(folder);
  const bool french = g_nLanguage == 0;
  const char* lines[] = {"<br>",
                         french ? "Cordialement,<br>" : "Best regards,<br>",
                         "<br>",
                         french ? "Prenom NOM<br>" : "SURNAME NAME<br>",
                         french ? "SOCIETE<br>" : "SOCIETY<br>",
                         "TEL<br>",
                         "FAX<br>",
                         french ? "SITE WEB<br>" : "WEB SITE<br>",
                         french ? "ADRESSE EMAIL<br>" : "ADDRESS EMAIL<br>"};
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  platform::files::WriteFileAtomic(folder + "/DefaultSign.html", text);
  WriteSetting("Settings", "isFirstUse", "1");
  WriteSetting("Sign", "Sign0", folder + "/DefaultSign.html|Sign default");
  WriteSetting("Sign", "Default Sign", "0");
}

SSignMenu LoadSign() {
  if (NumberOf(ReadSetting("Settings", "isFirstUse")) == 0) CreateDefaultSign();
  SSignMenu m;
  for (int i = 0; i < 5; ++i) {
    std::string v = ReadSetting("Sign", "Sign" + std::to_string(i));
    if (v.empty()) continue;
    size_t bar = v.find('|');
    SSignEntry e{v.substr(0, bar), bar == std::string::npos ? std::string() : v.substr(bar + 1)};
    m.texts.push_back(e.name);
    m.entries.push_back(std::move(e));
    m.lastSign = static_cast<int>(m.entries.size()) - 1;
  }
  m.defaultSign = NumberOf(ReadSetting("Sign", "Default Sign"));
  if (m.defaultSign >= 0 && m.defaultSign < static_cast<int>(m.texts.size()))
    m.texts[m.defaultSign] += " (" + LoadResString(241) + ")";
  if (m.texts.empty()) m.texts.push_back("Default Sign (Default)");
  return m;
}

bool ReadSignature(const std::string& path, std::string& text, std::string* error) {
  return ReadMailDocument(path, text, error);
}

namespace {
// The last place of `tag` in `text`, case ignored; npos when absent.
size_t LastTagNoCase(const std::string& text, std::string_view tag) {
  for (size_t at = text.size() >= tag.size() ? text.size() - tag.size() + 1 : 0; at-- > 0;) {
    bool same = true;
    for (size_t i = 0; same && i < tag.size(); ++i)
      same = std::tolower(static_cast<unsigned char>(text[at + i])) == tag[i];
    if (same) return at;
  }
  return std::string::npos;
}
}  // namespace

std::string AppendSignature(const std::string& body, const std::string& sign, bool isHtml) {
  const std::string piece = "\r\n<br>\r\n" + sign;
  if (!isHtml) return body + piece;
  // Inside the page: after the closing tags the signature would not be shown
  // by every mail reader.
  size_t at = LastTagNoCase(body, "</body>");
  if (at == std::string::npos) at = LastTagNoCase(body, "</html>");
  if (at == std::string::npos) return body + piece;
  return body.substr(0, at) + piece + "\r\n" + body.substr(at);
}

}  // namespace postrel
