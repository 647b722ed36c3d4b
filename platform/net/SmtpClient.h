// A small SMTP client: one standard MIME message per call, sent over libcurl.
// The log-in exchange is never traced; errors come back as text.
#pragma once

#include <string>
#include <vector>

namespace platform::net {

struct SmtpServer {
  std::string host;
  int port = 25;
  std::string user;  // log-in only when user and password are both set
  std::string password;
  bool verifyPeer = true;   // certificate and host name checked when TLS is used
  bool requireTls = false;  // else STARTTLS is used only when the server offers it
  // With a log-in, TLS is required unless the host is this one and its address
  // is loopback or private (see PlainLoginAllowed).
  std::string plainLoginHost;
  std::string caFile;  // extra trusted certificates (PEM), empty for the system's
  long timeoutSeconds = 60;
};

// Why a send failed, so a caller can stop a run on a refused session.
enum class SmtpFailure { None, Message, Connection, Tls, Login, Recipient, Server };

struct SmtpAttachment {
  std::string name;     // file name shown to the reader
  std::string content;  // raw bytes
  std::string mediaType = "application/octet-stream";
};

struct SmtpMessage {
  std::string fromName, fromAddress;
  std::string replyTo;
  std::vector<std::string> to;
  std::string subject;
  std::string body;  // UTF-8
  bool html = false;
  int priority = 3;          // X-Priority 1..5
  bool readReceipt = false;  // Disposition-Notification-To the sender
  std::vector<SmtpAttachment> attachments;
};

struct SmtpResult {
  bool ok = false;
  long serverCode = 0;  // last SMTP reply code, 0 when none
  std::string error;
  long newConnections = 0;  // connections this send had to open
  SmtpFailure failure = SmtpFailure::None;
};

// Builds the message text (CRLF lines). False with the reason when a header
// value would break the message (a line break, an address that is not one address).
// The multipart boundary is `boundary` unless a part holds it, else a new random one.
bool BuildMimeMessage(const SmtpMessage& m, std::string& out, std::string& error,
                      const std::string& boundary = "");

// A random multipart boundary.
std::string NewBoundary();

// One address on one line, no blanks or list separators.
bool IsPlainAddress(const std::string& address);

// A literal IPv4 or IPv6 address in a loopback, private or link-local range.
// Names are not resolved: a name never earns a log-in in clear.
bool IsPrivateAddress(const std::string& host);

// True when the log-in may go without TLS: the server's host is the allowed
// host and a private address.
bool PlainLoginAllowed(const SmtpServer& server);

// A text header's value: as is when printable ASCII that no reader could take
// for an encoded word, else UTF-8 encoded words of at most 75 characters,
// separated by spaces; unfolded (see FoldHeader).
std::string HeaderText(const std::string& value);

// A display name: a short printable ASCII one as a quoted string, else as
// HeaderText's encoded words; empty for none.
std::string HeaderDisplayName(const std::string& name);

// A whole header line "Name: value" (no CRLF) folded before spaces, so each
// line holds at most 78 characters where a space allows, the text unchanged
// once unfolded.
std::string FoldHeader(const std::string& line);

// Bytes as base64 lines of 76 characters, each ending in CRLF.
std::string Base64Text(const std::string& bytes);

// A new unique message identifier "<...@domain>" in the sender's domain.
std::string NewMessageId(const std::string& fromAddress);

// The Date header value for now, in UTC.
std::string DateHeader();

SmtpResult SendMail(const SmtpServer& server, const SmtpMessage& m);

// Mails sent one after another over one connection, opened at the first
// send and kept until Close (a connection the server drops is opened again).
class CSmtpSession {
 public:
  explicit CSmtpSession(SmtpServer server) : m_server(std::move(server)) {}
  ~CSmtpSession();
  CSmtpSession(const CSmtpSession&) = delete;
  CSmtpSession& operator=(const CSmtpSession&) = delete;
  SmtpResult Send(const SmtpMessage& m);
  void Close();

 private:
  SmtpServer m_server;
  void* m_handle = nullptr;
};

}  // namespace platform::net
