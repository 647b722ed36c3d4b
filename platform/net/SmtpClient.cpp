#include "platform/net/SmtpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

namespace platform::net {

namespace {

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

std::string Base64(const std::string& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v =
        (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += k[(v >> 6) & 63];
    out += k[v & 63];
  }
  if (i + 1 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += k[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string Base64Lines(const std::string& in) {
  std::string b = Base64(in), out;
  for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
  return out;
}

std::string EncodedWords(const std::string& s) {
  if (IsAscii(s)) return s;
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    // 39 bytes make 52 base64 characters: a 64-character word, and a folded
    // line under 78 even after "Subject: "
    size_t n = std::min<size_t>(39, s.size() - i);
    // never cut a UTF-8 sequence between two words
    while (i + n < s.size() && ((unsigned char)s[i + n] & 0xC0) == 0x80) --n;
    if (!out.empty()) out += "\r\n ";
    out += "=?utf-8?B?" + Base64(s.substr(i, n)) + "?=";
    i += n;
  }
  return out;
}

// Printable ASCII (tabs allowed) that no reader could take for encoded words,
// with no run between spaces too long for one header line: it may go as it stands.
bool PlainHeaderText(const std::string& s) {
  size_t run = 0;
  for (unsigned char c : s) {
    if ((c < 0x20 && c != '\t') || c >= 0x7F) return false;
    run = c == ' ' ? 0 : run + 1;
    if (run > 900) return false;
  }
  return s.find("=?") == std::string::npos;
}

// UTF-8 encoded words separated by spaces, for the header folding to break.
std::string SpacedEncodedWords(const std::string& s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    // 39 bytes make 52 base64 characters: a 64-character word, and a folded
    // line under 78 even after "Subject: "
    size_t n = std::min<size_t>(39, s.size() - i);
    // never cut a UTF-8 sequence between two words
    while (i + n < s.size() && n > 1 && ((unsigned char)s[i + n] & 0xC0) == 0x80) --n;
    if (!out.empty()) out += ' ';
    out += "=?utf-8?B?" + Base64(s.substr(i, n)) + "?=";
    i += n;
  }
  return out;
}

// A display name followed by a space: a quoted string when plain ASCII, else
// encoded words (which readers never take from a quoted string).
std::string DisplayName(const std::string& name) {
  if (name.empty()) return "";
  if (!PlainHeaderText(name)) return SpacedEncodedWords(name) + " ";
  std::string q = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\" ";
}

std::string NowDate() {
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t t = std::time(nullptr);
  std::tm u{};
  gmtime_r(&t, &u);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[u.tm_wday],
                u.tm_mday, months[u.tm_mon], u.tm_year + 1900, u.tm_hour, u.tm_min, u.tm_sec);
  return buf;
}

// A line over 998 octets is not allowed in 7bit, and a line starting with
// "--" could be taken for a boundary: both go encoded.
bool FitsSevenBit(const std::string& body) {
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    if (end - start > 998 || body.compare(start, 2, "--") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string BodyPart(const SmtpMessage& m) {
  std::string type = m.html ? "text/html" : "text/plain";
  // a NUL has no place in a text line: such a body goes base64
  if (IsAscii(m.body) && m.body.find_first_of(std::string("\r\0", 2)) == std::string::npos &&
      FitsSevenBit(m.body)) {
    std::string body;
    for (char c : m.body) {
      if (c == '\n')
        body += "\r\n";
      else
        body += c;
    }
    // a lone "." line is the end of data: libcurl escapes it, but keep lines short too
    return "Content-Type: " + type +
           "; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + body + "\r\n";
  }
  return "Content-Type: " + type + "; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         Base64Lines(m.body);
}

std::string FileNameParam(const std::string& name) {
  if (IsAscii(name) && name.find_first_of("\"\\") == std::string::npos) return "\"" + name + "\"";
  return "\"" + EncodedWords(name) + "\"";
}

size_t ReadBody(char* buffer, size_t size, size_t items, void* user) {
  auto* src = static_cast<std::pair<const std::string*, size_t>*>(user);
  size_t n = std::min(size * items, src->first->size() - src->second);
  std::memcpy(buffer, src->first->data() + src->second, n);
  src->second += n;
  return n;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool ParseV4(const std::string& s, unsigned char out[4]) {
  in_addr a{};
  if (inet_pton(AF_INET, s.c_str(), &a) != 1) return false;
  std::memcpy(out, &a, 4);
  return true;
}

}  // namespace

std::string HeaderText(const std::string& value) {
  return PlainHeaderText(value) ? value : SpacedEncodedWords(value);
}

std::string HeaderDisplayName(const std::string& name) {
  std::string n = DisplayName(name);
  if (!n.empty()) n.pop_back();
  return n;
}

std::string FoldHeader(const std::string& line) {
  constexpr size_t kWidth = 78;
  const size_t colon = line.find(':');
  const size_t first = colon == std::string::npos ? 0 : colon + 2;  // never right after the name
  std::string out;
  size_t start = 0;
  while (line.size() - start > kWidth) {
    // the last space that keeps this line within the width, else the first after it
    size_t cut = std::string::npos;
    for (size_t i = std::max(start + 1, first); i < line.size() && (i - start <= kWidth || cut == std::string::npos);
         ++i)
      if (line[i] == ' ' && line.find_first_not_of(' ', i) != std::string::npos) cut = i;
    if (cut == std::string::npos) break;
    out.append(line, start, cut - start).append("\r\n");
    start = cut;
  }
  return out.append(line, start, std::string::npos);
}

std::string Base64Text(const std::string& bytes) { return Base64Lines(bytes); }

std::string DateHeader() { return NowDate(); }

bool IsPrivateAddress(const std::string& host) {
  unsigned char b[16];
  if (ParseV4(host, b)) {
    return b[0] == 127 || b[0] == 10 || (b[0] == 172 && (b[1] & 0xF0) == 16) ||
           (b[0] == 192 && b[1] == 168) || (b[0] == 169 && b[1] == 254);
  }
  std::string h = host;
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  in6_addr a{};
  if (inet_pton(AF_INET6, h.c_str(), &a) != 1) return false;
  std::memcpy(b, &a, 16);
  static const unsigned char loop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (std::memcmp(b, loop, 16) == 0) return true;
  if ((b[0] & 0xFE) == 0xFC) return true;                  // fc00::/7
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return true;  // fe80::/10
  // an IPv4 address written as ::ffff:a.b.c.d follows the IPv4 rule
  static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(b, mapped, 12) == 0) {
    char v4[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, b + 12, v4, sizeof v4);
    return IsPrivateAddress(v4);
  }
  return false;
}

bool PlainLoginAllowed(const SmtpServer& server) {
  if (server.plainLoginHost.empty() || server.host.empty()) return false;
  if (strcasecmp(server.plainLoginHost.c_str(), server.host.c_str()) != 0) return false;
  return IsPrivateAddress(server.host);
}

std::string NewMessageId(const std::string& fromAddress) {
  static std::atomic<unsigned long> counter{0};
  static const unsigned long long seed = [] {
    std::random_device rd;
    return (static_cast<unsigned long long>(rd()) << 32) ^ rd();
  }();
  size_t at = fromAddress.rfind('@');
  std::string domain = at == std::string::npos ? "" : fromAddress.substr(at + 1);
  if (domain.empty() || domain.find_first_of(" \t\r\n<>\"()[]\\,;:") != std::string::npos)
    domain = "localhost";
  auto now = std::chrono::system_clock::now().time_since_epoch();
  char buf[96];
  std::snprintf(buf, sizeof buf, "%llx.%llx.%lx.%lx",
                static_cast<unsigned long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(now).count()),
                seed, static_cast<unsigned long>(::getpid()), counter.fetch_add(1) + 1);
  return "<" + std::string(buf) + "@" + domain + ">";
}

std::string NewBoundary() {
  static thread_local std::mt19937_64 gen{(static_cast<unsigned long long>(std::random_device{}()) << 32) ^
                                          std::random_device{}()};
  char buf[64];
  std::snprintf(buf, sizeof buf, "=_nuv_%016llx%016llx", static_cast<unsigned long long>(gen()),
                static_cast<unsigned long long>(gen()));
  return buf;
}

bool IsPlainAddress(const std::string& a) {
  if (a.empty() || a.size() > 254) return false;
  if (a.find_first_of(" \t\r\n<>\",;()[]\\") != std::string::npos) return false;
  size_t at = a.find('@');
  return at != std::string::npos && at > 0 && at + 1 < a.size() &&
         a.find('@', at + 1) == std::string::npos;
}

bool BuildMimeMessage(const SmtpMessage& m, std::string& out, std::string& error,
                      const std::string& boundary) {
  if (!IsPlainAddress(m.fromAddress)) {
    error = "The sender is not one address: " + m.fromAddress;
    return false;
  }
  if (!m.replyTo.empty() && !IsPlainAddress(m.replyTo)) {
    error = "The reply address is not one address: " + m.replyTo;
    return false;
  }
  if (m.to.empty()) {
    error = "The mail has no recipient";
    return false;
  }
  for (const auto& r : m.to)
    if (!IsPlainAddress(r)) {
      error = "A recipient is not one address: " + r;
      return false;
    }
  if (HasLineBreak(m.fromName) || HasLineBreak(m.subject)) {
    error = "The sender name or subject holds a line break";
    return false;
  }
  for (const auto& a : m.attachments)
    if (HasLineBreak(a.name) || HasLineBreak(a.mediaType) ||
        a.mediaType.find_first_of("\";") != std::string::npos) {
      error = "An attachment name holds a line break: " + a.name;
      return false;
    }
  int priority = m.priority < 1 ? 1 : (m.priority > 5 ? 5 : m.priority);
  std::string h;
  h += "Date: " + NowDate() + "\r\n";
  h += "Message-ID: " + NewMessageId(m.fromAddress) + "\r\n";
  h += FoldHeader("From: " + DisplayName(m.fromName) + "<" + m.fromAddress + ">") + "\r\n";
  h += "To: ";
  for (size_t i = 0; i < m.to.size(); ++i) h += (i ? ",\r\n <" : "<") + m.to[i] + ">";
  h += "\r\n";
  if (!m.replyTo.empty()) h += "Reply-To: <" + m.replyTo + ">\r\n";
  h += FoldHeader("Subject: " + HeaderText(m.subject)) + "\r\n";
  h += "X-Priority: " + std::to_string(priority) + "\r\n";
  if (m.readReceipt) h += "Disposition-Notification-To: <" + m.fromAddress + ">\r\n";
  h += "MIME-Version: 1.0\r\n";
  if (m.attachments.empty()) {
    out = h + BodyPart(m);
    return true;
  }
  std::string parts = BodyPart(m);
  std::vector<std::string> files;
  for (const auto& a : m.attachments) {
    std::string f = "Content-Type: " + a.mediaType + "; name=" + FileNameParam(a.name) + "\r\n";
    f += "Content-Transfer-Encoding: base64\r\n";
    f += "Content-Disposition: attachment; filename=" + FileNameParam(a.name) + "\r\n\r\n";
    f += Base64Lines(a.content);
    files.push_back(std::move(f));
  }
  // A boundary nobody can guess, and one that no part holds.
  auto inParts = [&](const std::string& b) {
    if (parts.find(b) != std::string::npos) return true;
    for (const auto& f : files)
      if (f.find(b) != std::string::npos) return true;
    return false;
  };
  std::string b = boundary;
  while (b.empty() || inParts(b)) b = NewBoundary();
  h += "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n";
  h += "--" + b + "\r\n" + parts;
  for (const auto& f : files) h += "--" + b + "\r\n" + f;
  h += "--" + b + "--\r\n";
  out = std::move(h);
  return true;
}

namespace {

SmtpFailure FailureOf(CURLcode rc, long code, const char* err) {
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
      return SmtpFailure::Connection;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return SmtpFailure::Tls;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
      return SmtpFailure::Login;
    default:
      break;
  }
  // libcurl names a refused recipient in its message only
  if (std::strstr(err, "RCPT")) return SmtpFailure::Recipient;
  if (code == 535 || code == 530 || code == 534) return SmtpFailure::Login;
  if (rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR)
    return code ? SmtpFailure::Server : SmtpFailure::Connection;
  return SmtpFailure::Server;
}

// One transfer on a handle; a handle used again keeps its connection open
// between transfers when the server allows it.
SmtpResult Perform(CURL* c, const SmtpServer& server, const SmtpMessage& m) {
  SmtpResult r;
  std::string text;
  if (!BuildMimeMessage(m, text, r.error)) {
    r.failure = SmtpFailure::Message;
    return r;
  }
  if (server.host.empty() || HasLineBreak(server.host) ||
      server.host.find_first_of("/?#@ ") != std::string::npos) {
    r.error = "The SMTP server name is not valid";
    r.failure = SmtpFailure::Connection;
    return r;
  }
  const bool login = !server.user.empty() && !server.password.empty();
  // a password never crosses the network in clear, except to the allowed private host
  const bool tls = server.requireTls || (login && !PlainLoginAllowed(server));
  std::string url = "smtp://" + server.host + ":" + std::to_string(server.port);
  std::string from = "<" + m.fromAddress + ">";
  curl_slist* rcpt = nullptr;
  for (const auto& t : m.to) rcpt = curl_slist_append(rcpt, ("<" + t + ">").c_str());
  std::pair<const std::string*, size_t> src{&text, 0};
  char err[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(c, CURLOPT_READDATA, &src);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);  // the log-in exchange is never traced
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, server.timeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, server.timeoutSeconds * 5);
  curl_easy_setopt(c, CURLOPT_USE_SSL, tls ? (long)CURLUSESSL_ALL : (long)CURLUSESSL_TRY);
  curl_easy_setopt(c, CURLOPT_CAINFO, server.caFile.empty() ? nullptr : server.caFile.c_str());
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, server.verifyPeer ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, server.verifyPeer ? 2L : 0L);
  if (login) {
    curl_easy_setopt(c, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
  }
  CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.serverCode);
  curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &r.newConnections);
  if (rc == CURLE_OK) {
    r.ok = true;
  } else {
    r.failure = FailureOf(rc, r.serverCode, err);
    std::string cause = err[0] ? err : curl_easy_strerror(rc);
    switch (r.failure) {
      case SmtpFailure::Connection:
        r.error = "Connection refused or lost: " + cause;
        break;
      case SmtpFailure::Tls:
        r.error = (rc == CURLE_USE_SSL_FAILED
                       ? "TLS refused: the server offers no STARTTLS, and the log-in "
                         "is not sent in clear: "
                       : "TLS refused: ") +
                  cause;
        break;
      case SmtpFailure::Login:
        r.error = "Log-in refused: " + cause;
        break;
      case SmtpFailure::Recipient:
        r.error = "Address refused by the server: " + cause;
        break;
      default:
        r.error = cause;
        break;
    }
    if (r.serverCode) r.error += " (server reply " + std::to_string(r.serverCode) + ")";
  }
  // nothing on the handle may point at this call's locals after it
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
  curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  curl_slist_free_all(rcpt);
  return r;
}

}  // namespace

SmtpResult SendMail(const SmtpServer& server, const SmtpMessage& m) {
  GlobalInit();
  CURL* c = curl_easy_init();
  if (!c) return {false, 0, "The SMTP session could not be created", 0, SmtpFailure::Connection};
  SmtpResult r = Perform(c, server, m);
  curl_easy_cleanup(c);
  return r;
}

CSmtpSession::~CSmtpSession() { Close(); }

SmtpResult CSmtpSession::Send(const SmtpMessage& m) {
  GlobalInit();
  if (!m_handle) m_handle = curl_easy_init();
  if (!m_handle)
    return {false, 0, "The SMTP session could not be created", 0, SmtpFailure::Connection};
  return Perform(static_cast<CURL*>(m_handle), m_server, m);
}

void CSmtpSession::Close() {
  if (m_handle) curl_easy_cleanup(static_cast<CURL*>(m_handle));
  m_handle = nullptr;
}

}  // namespace platform::net
