// Mail documents: the hidden header written and read back, older versions,
// the separators inside values, the encodings, and saves killed mid-way.
#include "mailer/sending/MailBody.h"
#include "mailer/sending/MailDocument.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

using namespace postrel;

namespace {

void ExpectSameHeader(const SMailHeader& a, const SMailHeader& b, unsigned seed = 0) {
  SCOPED_TRACE(seed);
  EXPECT_EQ(a.fromName, b.fromName);
  EXPECT_EQ(a.fromMail, b.fromMail);
  EXPECT_EQ(a.subject, b.subject);
  EXPECT_EQ(a.priority, b.priority);
  EXPECT_EQ(a.formatText, b.formatText);
  EXPECT_EQ(a.receipt, b.receipt);
  ASSERT_EQ(a.attachments.size(), b.attachments.size());
  for (size_t i = 0; i < a.attachments.size(); ++i) {
    EXPECT_EQ(a.attachments[i].path, b.attachments[i].path);
    EXPECT_EQ(a.attachments[i].dynamic, b.attachments[i].dynamic);
    EXPECT_EQ(a.attachments[i].merged, b.attachments[i].merged);
  }
  EXPECT_EQ(a.dbPath, b.dbPath);
  EXPECT_EQ(a.dbTable, b.dbTable);
  EXPECT_EQ(a.dbField, b.dbField);
  EXPECT_EQ(a.cryptedCondition, b.cryptedCondition);
}

class MailDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = platform::files::CreateTempFolder("postrel-doc"); }
  void TearDown() override { platform::files::RemoveFolder(m_dir); }
  std::string Make(const std::string& name) {
    std::string p = m_dir + "/" + name;
    platform::files::WriteFileAtomic(p, "data");
    return p;
  }
  // Through the file, as the editor saves and opens.
  SReadMail SaveAndOpen(const SMailHeader& h, const std::string& body, bool isHtml = true) {
    std::string path = m_dir + "/mail.htm", error, text;
    EXPECT_TRUE(WriteMailDocument(path, BuildMailDocument(h, body), isHtml, &error)) << error;
    EXPECT_TRUE(ReadMailDocument(path, text, &error)) << error;
    return SearchHeader(text, true);
  }
  std::string m_dir;
};

}  // namespace

TEST_F(MailDocumentTest, EveryFieldWithSeparatorsInsideReopensEqual) {
  SMailHeader h;
  h.fromName = "Ann | \"Sales\"";
  h.fromMail = "ann@example.org";
  h.subject = "Offer | 50% off, today; only &#124; here";
  h.priority = 0;
  h.formatText = 0;
  h.receipt = 1;
  h.attachments = {{Make("offer, final; v2.pdf"), false, false},
                   {Make("dyn|file.txt"), true, false},
                   {"[Contract]", false, true}};
  h.dbPath = Make("clients, 2026.mdb");
  h.dbTable = "Clients; all";
  h.dbField = "E,mail";
  h.cryptedCondition = "Ville\xC2\xA7" "10\xC2\xA7" "0\xC2\xA7Paris, France";
  const std::string body = "\r\n\r\n<html>\r\n<body>Hello, [Nom] | x</body>\r\n</html>";
  SReadMail r = SaveAndOpen(h, body);
  EXPECT_TRUE(r.hasHeader);
  EXPECT_EQ(r.version, "5.0.0");
  ExpectSameHeader(r.header, h);
  EXPECT_EQ(r.body, body);
  EXPECT_TRUE(r.missingAttachments.empty());
  EXPECT_TRUE(r.hasDatabase);
}

// The version marker's own text typed in a field is not the version line.
TEST_F(MailDocumentTest, AFieldHoldingTheVersionMarkerReopensEqual) {
  SMailHeader h;
  h.fromName = "<!--Postrel V3.0.0-->";
  h.subject = "see </HEAD> <!--Postrel V4.0";
  h.attachments = {{"[Contract]", false, true}};
  h.dbTable = "T";
  SReadMail r = SaveAndOpen(h, "b");
  EXPECT_TRUE(r.hasHeader);
  EXPECT_EQ(r.version, "5.0.0");
  ExpectSameHeader(r.header, h);
  EXPECT_EQ(r.body, "b");
}

TEST_F(MailDocumentTest, SeededValuesWithEverySpecialCharacterRoundTrip) {
  const char alphabet[] = "ab |,;\"&#12;4\r\n\xC3\xA9";
  unsigned seeds = std::getenv("NUV_SEEDS") ? std::strtoul(std::getenv("NUV_SEEDS"), nullptr, 10) : 40;
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(seed);
    auto value = [&] {
      std::string s = "x";
      for (int n = static_cast<int>(rng() % 12); n > 0; --n) {
        size_t k = rng() % (sizeof alphabet - 1);
        if (static_cast<unsigned char>(alphabet[k]) >= 0x80) s += "\xC3\xA9";
        else s += alphabet[k];
      }
      return s + "y";
    };
    SMailHeader h;
    h.fromName = value();
    h.fromMail = value();
    h.subject = value();
    h.priority = static_cast<int>(rng() % 4) - 1;
    h.formatText = static_cast<int>(rng() % 2);
    h.receipt = static_cast<int>(rng() % 2);
    h.attachments = {{"[" + value() + "]", false, true}};
    h.dbPath = value();
    h.dbTable = value();
    h.dbField = value();
    h.cryptedCondition = value();
    SReadMail r = SearchHeader(BuildMailDocument(h, "body") .substr(0), true);
    r.body.clear();
    ExpectSameHeader(r.header, h, seed);
  }
}

TEST_F(MailDocumentTest, AMissingAttachmentIsReportedNotDroppedSilently) {
  SMailHeader h;
  h.attachments = {{m_dir + "/gone.pdf", false, false}, {Make("empty.txt"), false, false},
                   {Make("here.pdf"), false, false}};
  platform::files::WriteFileAtomic(m_dir + "/empty.txt", "");
  SReadMail r = SaveAndOpen(h, "b");
  ASSERT_EQ(r.header.attachments.size(), 1u);
  EXPECT_EQ(r.header.attachments[0].path, m_dir + "/here.pdf");
  ASSERT_EQ(r.missingAttachments.size(), 2u);
  EXPECT_EQ(r.missingAttachments[0], m_dir + "/gone.pdf");
}

TEST_F(MailDocumentTest, OlderAndUnknownVersionsReadAsTheyWereWritten) {
  const std::string att = Make("a.pdf");
  const std::string head = "<HEAD><INPUT TYPE=HIDDEN VALUE=\"FROMNAME: Bob |FROMMAIL: bob@x.fr |SUBJECT: Hi "
                           "|PRIORITY:2|FORMATTEXT:1|RECEIPT:1|ATTACHMENT= " + att +
                           ",1,0;[F],0,1;tail,0,0 |DATABASE= c:\\db.mdb , T , Mail , \"ENDVALUE></HEAD>\r\n";
  struct {
    std::string text;
    const char* version;
    bool header;
    size_t attachments;
    bool database;
    std::string body;
  } cases[] = {
      {head + "<!--Postrel V5.0.0-->\r\nBody", "5.0.0", true, 2, true, "Body"},
      {head + "<!--Postrel V4.1-->\r\nBody", "4.1", true, 2, true, "Body"},
      {head + "<!--Postrel V4.9.0-->\r\nBody", "4.9.0", true, 2, true, "Body"},
      {head + "Body", "4.0", true, 0, false, "Body"},
      {head + "<!--Postrel V5.1-->\r\nBody", "5.1", false, 0, false, head + "Body"},
      {"Just a body\r\n<!-- no header -->", "4.0", false, 0, false, "Just a body\r\n<!-- no header -->"},
      {"<INPUT TYPE=HIDDEN VALUE=\"FROMNAME:x without end", "4.0", false, 0, false,
       "<INPUT TYPE=HIDDEN VALUE=\"FROMNAME:x without end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    SReadMail r = SearchHeader(c.text, true);
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.hasHeader, c.header);
    EXPECT_EQ(r.header.attachments.size(), c.attachments);
    EXPECT_EQ(r.hasDatabase, c.database);
    EXPECT_EQ(r.body, c.body);
    if (c.header) {
      EXPECT_EQ(r.header.fromName, "Bob");
      EXPECT_EQ(r.header.fromMail, "bob@x.fr");
      EXPECT_EQ(r.header.priority, 2);
      EXPECT_EQ(r.header.formatText, 1);
      EXPECT_EQ(r.header.receipt, 1);
    }
    if (c.attachments) {
      EXPECT_TRUE(r.header.attachments[0].dynamic);
      EXPECT_TRUE(r.header.attachments[1].merged);  // "tail" follows the last ";": not read
      EXPECT_EQ(r.header.dbTable, "T");
      EXPECT_EQ(r.header.cryptedCondition, "");
    }
  }
  // The dynamic flag is off when the setting is.
  SReadMail off = SearchHeader(head + "<!--Postrel V5.0.0-->\r\nBody", false);
  EXPECT_FALSE(off.header.attachments[0].dynamic);
  // An old document with a "|" typed into its subject shifts the fields.
  SReadMail shifted = SearchHeader("<HEAD><INPUT TYPE=HIDDEN VALUE=\"FROMNAME:a|FROMMAIL:b|SUBJECT:x|y|PRIORITY:0"
                                   "|FORMATTEXT:1|RECEIPT:1\"ENDVALUE></HEAD>\r\nB", true);
  EXPECT_EQ(shifted.header.subject, "x");
  EXPECT_EQ(shifted.header.priority, 0);
  EXPECT_EQ(shifted.header.formatText, 0);
}

TEST_F(MailDocumentTest, CharactersOutsideWindows1252SurviveTheSave) {
  SMailHeader h;
  const std::string html = "<p>Euro \xE2\x82\xAC, \xC3\xA9t\xC3\xA9, Pol\xC5\x91 \xE2\x9C\x93</p>";
  std::string bytes = EncodeMailDocument(html, true);
  EXPECT_NE(bytes.find("&#337;"), std::string::npos);
  EXPECT_NE(bytes.find("&#10003;"), std::string::npos);
  EXPECT_NE(bytes.find('\x80'), std::string::npos);
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), std::string::npos);

  const std::string plain = "Pol\xC5\x91 and \xC3\xA9t\xC3\xA9\r\nline 2";
  SReadMail r = SaveAndOpen(h, plain, false);
  EXPECT_EQ(r.body, plain);
  std::string raw;
  ASSERT_TRUE(platform::files::ReadFile(m_dir + "/mail.htm", raw));
  EXPECT_EQ(raw.rfind("\xEF\xBB\xBF", 0), 0u);
  // Text that fits stays Windows-1252.
  SReadMail fits = SaveAndOpen(h, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", false);
  EXPECT_EQ(fits.body, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
  ASSERT_TRUE(platform::files::ReadFile(m_dir + "/mail.htm", raw));
  EXPECT_NE(raw.find("\xE9t\xE9 \x80"), std::string::npos);
}

TEST_F(MailDocumentTest, AFailedSaveSaysWhyAndAKilledSaveLeavesAWholeDocument) {
  std::string error;
  EXPECT_FALSE(WriteMailDocument(m_dir + "/none/m.htm", "x", true, &error));
  EXPECT_FALSE(error.empty());

  std::string path = m_dir + "/k.htm";
  SMailHeader h;
  h.subject = "old";
  const std::string oldDoc = BuildMailDocument(h, "old");
  h.subject = "new";
  const std::string newDoc = BuildMailDocument(h, std::string(1 << 20, 'n'));
  for (unsigned seed = 1; seed <= 6; ++seed) {
    ASSERT_TRUE(WriteMailDocument(path, oldDoc, true, &error));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      std::string e;
      for (;;) {
        WriteMailDocument(path, newDoc, true, &e);
        WriteMailDocument(path, oldDoc, true, &e);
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
    std::string text;
    ASSERT_TRUE(ReadMailDocument(path, text, &error));
    SReadMail r = SearchHeader(text, true);
    EXPECT_TRUE(r.header.subject == "old" || r.header.subject == "new") << seed;
    EXPECT_TRUE(r.body == "old" || r.body.size() == (1u << 20)) << seed;
  }
}
