#include "mailer/sending/Signatures.h"

#include <cctype>
#include <charconv>
#include <string_view>

#include "mailer/sending/MailBody.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"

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
    SSignEntry e{v.substr(0, bar), bar == std::string::npos ? std::string() : v.substr(bar + 1), i};
    m.texts.push_back(e.name);
    m.entries.push_back(std::move(e));
    m.lastSign = static_cast<int>(m.entries.size()) - 1;
  }
  // the stored default is a slot; the list may have skipped some
  const int defaultSlot = NumberOf(ReadSetting("Sign", "Default Sign"));
  m.defaultSign = defaultSlot;
  for (size_t j = 0; j < m.entries.size(); ++j)
    if (m.entries[j].slot == defaultSlot) m.defaultSign = static_cast<int>(j);
  if (m.defaultSign >= 0 && m.defaultSign < static_cast<int>(m.texts.size()))
    m.texts[m.defaultSign] += " (" + LoadResString(241) + ")";
  if (m.texts.empty()) m.texts.push_back(LoadResString(1089) + " (" + LoadResString(241) + ")");
  return m;
}

namespace {
bool Valid(const SSignMenu& menu, int position, std::string* error) {
  if (position >= 0 && position < static_cast<int>(menu.entries.size())) return true;
  if (error) *error = LoadResString(1074);
  return false;
}
bool Write(const std::string& name, const std::string& value, std::string* error) {
  if (WriteSetting("Sign", name, value)) return true;
  if (error) *error = LoadResString(1075, {name});
  return false;
}
int DefaultSlot(const SSignMenu& menu) {
  if (menu.defaultSign >= 0 && menu.defaultSign < static_cast<int>(menu.entries.size()))
    return menu.entries[static_cast<size_t>(menu.defaultSign)].slot;
  return 0;
}
}  // namespace

bool RenameSign(const SSignMenu& menu, int position, const std::string& name, std::string* error) {
  if (!Valid(menu, position, error)) return false;
  if (name.find_first_of("|\r\n") != std::string::npos) {
    if (error) *error = LoadResString(1076);
    return false;
  }
  if (name.empty()) return true;  // an empty answer changes nothing
  const SSignEntry& e = menu.entries[static_cast<size_t>(position)];
  return Write("Sign" + std::to_string(e.slot), e.path + "|" + name, error);
}

bool DeleteSign(const SSignMenu& menu, int position, std::string* error) {
  if (!Valid(menu, position, error)) return false;
  const SSignEntry& e = menu.entries[static_cast<size_t>(position)];
  const int k = e.slot;
  for (int i = k; i < 4; ++i)
    if (!Write("Sign" + std::to_string(i), ReadSetting("Sign", "Sign" + std::to_string(i + 1)),
               error))
      return false;
  if (!Write("Sign4", "", error)) return false;
  const int d = DefaultSlot(menu);
  const int next = d == k ? 0 : (d > k ? d - 1 : d);
  if (next != d && !Write("Default Sign", std::to_string(next), error)) return false;
  platform::files::RemoveFile(e.path);
  return true;
}

bool SetDefaultSign(const SSignMenu& menu, int position, std::string* error) {
  if (!Valid(menu, position, error)) return false;
  return Write("Default Sign", std::to_string(menu.entries[static_cast<size_t>(position)].slot),
               error);
}

int NewSignSlot(const SSignMenu& menu) {
  int last = -1;
  bool used[5] = {false, false, false, false, false};
  for (int i = 0; i < 5; ++i) used[i] = !ReadSetting("Sign", "Sign" + std::to_string(i)).empty();
  for (int i = 0; i < 5; ++i)
    if (used[i]) last = i;
  (void)menu;
  if (last + 1 < 5) return last + 1;
  for (int i = 0; i < 5; ++i)
    if (!used[i]) return i;
  return -1;
}

bool SignFileUsable(const std::string& path) {
  std::string text;
  return platform::files::ReadFile(path, text) && !text.empty();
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
