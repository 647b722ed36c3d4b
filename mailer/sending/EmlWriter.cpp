#include "mailer/sending/EmlWriter.h"

#include <charconv>
#include <string_view>

#include "platform/files/Files.h"
#include "platform/net/SmtpClient.h"

namespace postrel {

namespace {

constexpr std::string_view kBoundary = "----_=_NextPart_000_00000000.00000000";
constexpr std::string_view kEol = "\r\n";

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c > 127) return false;
  return true;
}

// Latin-1 bytes of a UTF-8 text; false when a character lies beyond U+00FF or
// the text is not valid UTF-8 (it then stays as written, declared utf-8).
bool ToLatin1(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size() &&
               (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// Encoded words of platform/net: at most 75 characters each, folded.
std::string EncodedWord(std::string_view s) { return platform::net::HeaderText(std::string(s)); }

// A display name as a quoted string: a quote or backslash in it is escaped so
// it cannot close the string early and bring in an address of its own.
std::string QuotedName(std::string_view name) {
  if (!IsAscii(name)) return EncodedWord(name);
  std::string q = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

bool IsPlainAddress(std::string_view a) {
  if (!IsAscii(a)) return false;
  return a.find_first_of("<>\",;() \t\r\n") == std::string_view::npos;
}

}  // namespace

bool BuildEml(const SEmlMail& mail, std::string& out, std::string& error) {
  if (HasLineBreak(mail.senderName) || HasLineBreak(mail.subject)) {
    error = "A sender name or subject holds a line break.";
    return false;
  }
  if (!IsPlainAddress(mail.senderAddress) || !IsPlainAddress(mail.recipient)) {
    error = "An address holds characters an address cannot hold.";
    return false;
  }
  if (mail.priorityIndex < -32768 || mail.priorityIndex > 32765) {
    error = "The priority is out of range.";
    return false;
  }
  std::string body;
  const char* charset = "iso-8859-1";
  if (!ToLatin1(mail.body, body)) {
    body = mail.body;
    charset = "utf-8";
  }
  char prio[8];
  auto end = std::to_chars(prio, prio + sizeof prio, mail.priorityIndex + 2).ptr;

  out.clear();
  auto line = [&](std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    out.append(a).append(b).append(c).append(kEol);
  };
  line("Date: ", platform::net::DateHeader());
  line("Message-ID: ", platform::net::NewMessageId(mail.senderAddress));
  line("From: ", QuotedName(mail.senderName), " <" + mail.senderAddress + ">");
  line("To: ", QuotedName(mail.recipient), " <" + mail.recipient + ">");
  line("Subject: ", EncodedWord(mail.subject));
  line("Reply-to: <", mail.senderAddress, ">");
  line("MIME-Version: 1.0");
  line("X-Priority: ", std::string_view(prio, end - prio));
  line("Content-Type: multipart/mixed;");
  line("    boundary = \"", kBoundary, "\"");
  line("");
  line("This is a multi-part message in MIME format.");
  line("");
  line("--", kBoundary);
  line("Content-Type: ", mail.isHtml ? "text/html" : "text/plain", ";");
  line("    Charset = \"", charset, "\"");
  line("Content-Transfer-Encoding: ", IsAscii(body) ? "7bit" : "8bit");
  line("");
  line(body);
  line("--", kBoundary, "--");
  return true;
}

bool WriteEmlFile(const std::string& path, const SEmlMail& mail, std::string& error) {
  std::string content;
  if (!BuildEml(mail, content, error)) return false;
  return platform::files::WriteFileAtomic(path, content, &error);
}

}  // namespace postrel
