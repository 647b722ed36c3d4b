#include "mailer/sending/EmlWriter.h"

#include <charconv>
#include <string_view>

#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/net/SmtpClient.h"

namespace postrel {

namespace {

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

// A display name as a quoted string (a quote or backslash in it escaped so it
// cannot close the string early and bring in an address of its own), or as
// encoded words when it is long, not plain ASCII or could pass for them.
std::string QuotedName(std::string_view name) {
  std::string q = platform::net::HeaderDisplayName(std::string(name));
  return q.empty() ? "\"\"" : q;
}

bool IsPlainAddress(std::string_view a) {
  if (!IsAscii(a)) return false;
  return a.find_first_of("<>\",;() \t\r\n") == std::string_view::npos;
}

// Lines over 998 octets are not allowed as they stand, and a line starting
// with "--" could pass for a boundary.
bool NeedsQuotedPrintable(std::string_view body) {
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    size_t len = end - start;
    if (len > 0 && body[end - 1] == '\r') --len;
    if (len > 998 || body.substr(start, 2) == "--") return true;
    start = end + 1;
  }
  return false;
}

// Quoted-printable, lines kept as CRLF, at most 76 characters per encoded line;
// a leading '-' is encoded so no line begins with "--".
std::string QuotedPrintable(std::string_view body) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = body.size();
    std::string_view l = body.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    size_t width = 0;
    for (size_t i = 0; i < l.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(l[i]);
      const bool atEnd = i + 1 == l.size();
      std::string piece;
      if ((c >= 33 && c <= 126 && c != '=' && !(c == '-' && width == 0)) ||
          ((c == ' ' || c == '\t') && !atEnd))
        piece = static_cast<char>(c);
      else
        piece = {'=', hex[c >> 4], hex[c & 15]};
      if (width + piece.size() > 75) {
        out += "=\r\n";
        width = 0;
        if (piece == "-") piece = "=2D";
      }
      out += piece;
      width += piece.size();
    }
    if (last) break;
    out += "\r\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

bool BuildEml(const SEmlMail& mail, std::string& out, std::string& error) {
  if (HasLineBreak(mail.senderName) || HasLineBreak(mail.subject)) {
    error = LoadResString(1050);
    return false;
  }
  if (!IsPlainAddress(mail.senderAddress) || !IsPlainAddress(mail.recipient)) {
    error = LoadResString(1051);
    return false;
  }
  if (mail.priorityIndex < -32768 || mail.priorityIndex > 32765) {
    error = LoadResString(1052);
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

  std::string encoding = IsAscii(body) ? "7bit" : "8bit";
  if (body.find('\0') != std::string::npos) {
    // a NUL has no place in a text line
    body = platform::net::Base64Text(body);
    if (!body.empty()) body.pop_back(), body.pop_back();  // the part's own line end follows
    encoding = "base64";
  } else if (NeedsQuotedPrintable(body)) {
    body = QuotedPrintable(body);
    encoding = "quoted-printable";
  }
  std::string boundary = platform::net::NewBoundary();
  while (body.find(boundary) != std::string::npos) boundary = platform::net::NewBoundary();
  const std::string_view kBoundary = boundary;

  out.clear();
  auto line = [&](std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    out.append(a).append(b).append(c).append(kEol);
  };
  line("Date: ", platform::net::DateHeader());
  line("Message-ID: ", platform::net::NewMessageId(mail.senderAddress));
  line(platform::net::FoldHeader("From: " + QuotedName(mail.senderName) + " <" + mail.senderAddress + ">"));
  line(platform::net::FoldHeader("To: " + QuotedName(mail.recipient) + " <" + mail.recipient + ">"));
  line(platform::net::FoldHeader("Subject: " + platform::net::HeaderText(mail.subject)));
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
  line("Content-Transfer-Encoding: ", encoding);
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
