// The .eml file as an outside mail reader (Python's email package) sees it.
#include "mailer/sending/EmlWriter.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>

using namespace postrel;

namespace {

// The fields Python's parser finds, one "key=value" per line, values as hex of UTF-8.
const char* kEmlReader = R"PY(
import sys, email
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)
parts = [p for p in m.walk() if not p.is_multipart()]
b = parts[0]
out = {
  'from_name': m['From'].addresses[0].display_name,
  'from_addr': m['From'].addresses[0].addr_spec,
  'to_addr': m['To'].addresses[0].addr_spec,
  'subject': str(m['Subject']),
  'priority': m['X-Priority'],
  'type': b.get_content_type(),
  'charset': b.get_content_charset(),
  'cte': b['Content-Transfer-Encoding'],
  'parts': str(len(parts)),
  'body': b.get_payload(decode=True).decode(b.get_content_charset()),
  'defects': str(len(m.defects) + len(b.defects)),
  'message_id': m['Message-ID'] or '',
  'date': str(m['Date'].datetime) if m['Date'] else '',
}
for k, v in out.items():
  print(k + '=' + v.encode('utf-8').hex())
)PY";

std::string FromHex(const std::string& h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2) s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return s;
}

bool HavePython() { return std::system("python3 -c 'import email' >/dev/null 2>&1") == 0; }

std::map<std::string, std::string> ReadWithPython(const std::string& dir, const std::string& eml) {
  std::string script = dir + "/read.py";
  platform::files::WriteFileAtomic(script, kEmlReader);
  std::map<std::string, std::string> fields;
  FILE* p = ::popen(("python3 '" + script + "' '" + eml + "'").c_str(), "r");
  if (!p) return fields;
  char* buf = nullptr;
  size_t cap = 0;
  while (::getline(&buf, &cap, p) > 0) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = FromHex(line.substr(eq + 1));
  }
  std::free(buf);
  ::pclose(p);
  return fields;
}

class EmlWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = platform::files::CreateTempFolder("postrel-eml"); }
  void TearDown() override { platform::files::RemoveFolder(m_dir); }
  std::string m_dir;
};

}  // namespace

TEST_F(EmlWriterTest, TheFileFollowsTheFixedLayout) {
  SEmlMail mail{"Ann", "ann@example.org", "ann@example.org", "Hello", "Body\n", true, 0};
  std::string out, error;
  ASSERT_TRUE(BuildEml(mail, out, error)) << error;
  // the date and the identifier change with each file: checked, then set aside
  ASSERT_EQ(out.rfind("Date: ", 0), 0u) << out;
  size_t idAt = out.find("\r\nMessage-ID: <");
  ASSERT_NE(idAt, std::string::npos);
  size_t idEnd = out.find("\r\n", idAt + 2);
  EXPECT_EQ(out.substr(idEnd - std::string("@example.org>").size(), 13), "@example.org>");
  out.erase(0, idEnd + 2);
  // the boundary is drawn for each file: read, then set to a fixed text
  size_t bAt = out.find("boundary = \"");
  ASSERT_NE(bAt, std::string::npos);
  bAt += 12;
  const std::string boundary = out.substr(bAt, out.find('"', bAt) - bAt);
  EXPECT_GE(boundary.size(), 30u);
  for (size_t p = out.find(boundary); p != std::string::npos; p = out.find(boundary, p))
    out.replace(p, boundary.size(), "----_=_NextPart_000_00000000.00000000");
  std::string again;
  ASSERT_TRUE(BuildEml(mail, again, error));
  EXPECT_EQ(again.find(boundary), std::string::npos);
  EXPECT_EQ(out,
            "From: \"Ann\" <ann@example.org>\r\n"
            "To: \"ann@example.org\" <ann@example.org>\r\n"
            "Subject: Hello\r\n"
            "Reply-to: <ann@example.org>\r\n"
            "MIME-Version: 1.0\r\n"
            "X-Priority: 2\r\n"
            "Content-Type: multipart/mixed;\r\n"
            "    boundary = \"----_=_NextPart_000_00000000.00000000\"\r\n"
            "\r\n"
            "This is a multi-part message in MIME format.\r\n"
            "\r\n"
            "------_=_NextPart_000_00000000.00000000\r\n"
            "Content-Type: text/html;\r\n"
            "    Charset = \"iso-8859-1\"\r\n"
            "Content-Transfer-Encoding: 7bit\r\n"
            "\r\n"
            "Body\n\r\n"
            "------_=_NextPart_000_00000000.00000000--\r\n");
}

TEST_F(EmlWriterTest, PythonsMailParserReadsWhatWasWritten) {
  if (!HavePython()) GTEST_SKIP() << "python3 is missing";
  struct Case {
    SEmlMail mail;
    const char* type;
    const char* charset;
    const char* cte;
    const char* priority;
  } cases[] = {
      {{"Ann", "ann@example.org", "bob@example.org", "Hi", "plain text", false, 0}, "text/plain", "iso-8859-1", "7bit", "2"},
      {{"Ann", "ann@example.org", "bob@example.org", "Hi", "<b>x</b>", true, 2}, "text/html", "iso-8859-1", "7bit", "4"},
      {{"", "a@b.c", "a@b.c", "Empty name", "x", false, 1}, "text/plain", "iso-8859-1", "7bit", "3"},
      {{"Say \"hi\" \\ now", "a@b.c", "a@b.c", "Quotes", "x", false, 1}, "text/plain", "iso-8859-1", "7bit", "3"},
      {{"Zoé", "z@b.c", "a@b.c", "Été à Paris", "Café crème", false, 1}, "text/plain", "iso-8859-1", "8bit", "3"},
      {{"Zoé", "z@b.c", "a@b.c", "Prix en €", "Prix: 5 € — net", true, 1}, "text/html", "utf-8", "8bit", "3"},
      {{"Ann", "a@b.c", "a@b.c", "Break", "ends with a break\r\n", false, 1}, "text/plain", "iso-8859-1", "7bit", "3"},
      {{"Zoé", "z@b.c", "a@b.c",
        "Votre avis compte : enquête de satisfaction été 2026, questionnaire n°12 à remplir avant vendredi",
        "x", false, 1},
       "text/plain", "iso-8859-1", "7bit", "3"},
      // a line over 998 octets, and lines that look like a boundary or its end
      {{"Ann", "a@b.c", "a@b.c", "Long", "start\n" + std::string(5000, 'x') + " end \nlast", false, 1},
       "text/plain", "iso-8859-1", "quoted-printable", "3"},
      {{"Ann", "a@b.c", "a@b.c", "Dashes",
        "a\r\n------_=_NextPart_000_00000000.00000000\r\nFake: part\r\n\r\n--=_nuv_x--\r\n- one = two\t\r\nb", true, 1},
       "text/html", "iso-8859-1", "quoted-printable", "3"},
      {{"Zoé", "z@b.c", "a@b.c", "Long €", std::string(3000, 'e') + "€\n--\n", false, 1},
       "text/plain", "utf-8", "quoted-printable", "3"},
  };
  std::set<std::string> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mail.subject);
    std::string path = m_dir + "/mail.eml", error;
    ASSERT_TRUE(WriteEmlFile(path, c.mail, error)) << error;
    auto f = ReadWithPython(m_dir, path);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f["from_name"], c.mail.senderName);
    EXPECT_EQ(f["from_addr"], c.mail.senderAddress);
    EXPECT_EQ(f["to_addr"], c.mail.recipient);
    EXPECT_EQ(f["subject"], c.mail.subject);
    EXPECT_EQ(f["priority"], c.priority);
    EXPECT_EQ(f["type"], c.type);
    EXPECT_EQ(f["charset"], c.charset);
    EXPECT_EQ(f["cte"], c.cte);
    EXPECT_EQ(f["parts"], "1");
    EXPECT_EQ(f["defects"], "0");
    EXPECT_FALSE(f["date"].empty());
    EXPECT_TRUE(ids.insert(f["message_id"]).second) << f["message_id"];
    std::string raw;
    platform::files::ReadFile(path, raw);
    for (size_t p = 0, e; (e = raw.find("\r\n", p)) != std::string::npos; p = e + 2)
      ASSERT_LE(e - p, 998u);
    for (size_t p = raw.find("=?utf-8?"); p != std::string::npos; p = raw.find("=?utf-8?", p + 2)) {
      size_t e = raw.find("?=", p + 10);
      ASSERT_NE(e, std::string::npos);
      EXPECT_LE(e + 2 - p, 75u) << raw.substr(p, e + 2 - p);
    }
    // The body comes back as written: the line end before the delimiter
    // belongs to the delimiter, and the parser hands lines back with LF.
    std::string body = f["body"];
    std::string want = c.mail.body;
    for (std::string* s : {&body, &want}) {
      std::string t;
      for (char ch : *s)
        if (ch != '\r') t += ch;
      *s = t;
    }
    EXPECT_EQ(body, want);
  }
}

TEST_F(EmlWriterTest, HeadersThatWouldInjectAndBadValuesAreRefused) {
  struct Case {
    SEmlMail mail;
    const char* why;
  } cases[] = {
      {{"Ann", "a@b.c", "a@b.c", "Hi\r\nBcc: all@x.y", "x", false, 1}, "line break in subject"},
      {{"Ann\nBcc: x@y.z", "a@b.c", "a@b.c", "Hi", "x", false, 1}, "line break in name"},
      {{"Ann", "a@b.c>\r\nBcc: x@y.z", "a@b.c", "Hi", "x", false, 1}, "line break in address"},
      {{"Ann", "a@b.c", "x@y.z, evil@x.y", "Hi", "x", false, 1}, "two recipients"},
      {{"Ann", "a@b.c", "<a@b.c>", "Hi", "x", false, 1}, "angle brackets"},
      {{"Ann", "a@b.c", "a@b.c", "Hi", "x", false, 32766}, "priority cannot be raised"},
  };
  for (const Case& c : cases) {
    std::string out, error;
    EXPECT_FALSE(BuildEml(c.mail, out, error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  SEmlMail top{"Ann", "a@b.c", "a@b.c", "Hi", "x", false, 32765};
  std::string out, error;
  EXPECT_TRUE(BuildEml(top, out, error));
  EXPECT_NE(out.find("X-Priority: 32767\r\n"), std::string::npos);
}

TEST_F(EmlWriterTest, AFailedWriteSaysWhyAndAnExistingFileIsReplaced) {
  SEmlMail mail{"Ann", "a@b.c", "a@b.c", "Hi", "x", false, 1};
  std::string error;
  EXPECT_FALSE(WriteEmlFile(m_dir + "/no/such/folder/m.eml", mail, error));
  EXPECT_FALSE(error.empty());
  std::string path = m_dir + "/m.eml";
  platform::files::WriteFileAtomic(path, std::string(10000, 'z'));
  ASSERT_TRUE(WriteEmlFile(path, mail, error)) << error;
  std::string back;
  ASSERT_TRUE(platform::files::ReadFile(path, back));
  EXPECT_EQ(back.rfind("Date: ", 0), 0u);
  EXPECT_EQ(back.find('z'), std::string::npos);
}

TEST_F(EmlWriterTest, AWriteKilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
  std::string path = m_dir + "/k.eml", error;
  SEmlMail small{"Ann", "a@b.c", "a@b.c", "old", "x", false, 1};
  SEmlMail big{"Ann", "a@b.c", "a@b.c", "new", std::string(1 << 20, 'y'), false, 1};
  std::string oldText, newText;
  ASSERT_TRUE(BuildEml(small, oldText, error));
  ASSERT_TRUE(BuildEml(big, newText, error));
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ASSERT_TRUE(WriteEmlFile(path, small, error));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      std::string e;
      for (;;) {
        WriteEmlFile(path, big, e);
        WriteEmlFile(path, small, e);
        char c = 'x';
        if (::write(fds[1], &c, 1) != 1) ::_exit(1);
      }
    }
    ::close(fds[1]);
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    volatile unsigned sink = 0;
    for (unsigned i = 0; i < seed * 300000u; ++i) sink = sink + i;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(fds[0]);
    std::string back;
    ASSERT_TRUE(platform::files::ReadFile(path, back)) << seed;
    // the date and identifier lines differ from file to file
    // so do the boundaries
    auto rest = [](const std::string& t) {
      size_t p = t.find("\r\nFrom: ");
      std::string r = p == std::string::npos ? t : t.substr(p);
      size_t b = r.find("boundary = \"");
      if (b == std::string::npos) return r;
      b += 12;
      const std::string boundary = r.substr(b, r.find('"', b) - b);
      for (size_t q = r.find(boundary); !boundary.empty() && q != std::string::npos; q = r.find(boundary, q))
        r.replace(q, boundary.size(), "B");
      return r;
    };
    EXPECT_TRUE(rest(back) == rest(oldText) || rest(back) == rest(newText))
        << "seed " << seed << " size " << back.size();
  }
}
