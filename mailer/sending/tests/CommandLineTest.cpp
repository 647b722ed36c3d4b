#include "mailer/sending/CommandLine.h"
#include "mailer/sending/tests/MailerTestEnv.h"

using namespace postrel;

using CommandLineTest = MailerTest;

TEST_F(CommandLineTest, TheCallersFormsAreRead) {
  CommandLineRequest r =
      ParseCommandLine("\"/tmp/my mail.htm\" /F: Nom;Prenom;Email /a: Jean Dupont < jean@example.fr > ");
  EXPECT_EQ(r.document, "/tmp/my mail.htm");
  EXPECT_TRUE(r.integration);
  EXPECT_EQ(r.fields, (std::vector<std::string>{"Nom", "Prenom", "Email"}));
  EXPECT_TRUE(r.hasSender);
  EXPECT_EQ(r.fromName, "Jean Dupont");
  EXPECT_EQ(r.fromMail, "jean@example.fr");

  r = ParseCommandLine("/tmp/a.htm /f:A /A: jean@example.fr");
  EXPECT_TRUE(r.hasSender);
  EXPECT_EQ(r.fromName, LoadResString(454));
  EXPECT_EQ(r.fromMail, "jean@example.fr");

  r = ParseCommandLine("  \"/tmp/only.txt\"  ");
  EXPECT_EQ(r.document, "/tmp/only.txt");
  EXPECT_FALSE(r.integration);
  EXPECT_FALSE(r.hasSender);

  r = ParseCommandLine("");
  EXPECT_TRUE(r.document.empty());
  r = ParseCommandLine("/tmp/a.htm /f:X;Y");
  EXPECT_TRUE(r.integration);
  EXPECT_EQ(r.document, "/tmp/a.htm");
  EXPECT_FALSE(r.hasSender);
  r = ParseCommandLine("/tmp/a.htm /f:X /a: Name <a@b.c");
  EXPECT_TRUE(r.hasSender);
  EXPECT_EQ(r.fromMail, "a@b.c");
}

TEST_F(CommandLineTest, OnlyOneAddressOnOneLineIsTakenAsTheSender) {
  const char* refused[] = {
      "/tmp/a.htm /f:X /a: Name <a@b.c, c@d.e>",
      "/tmp/a.htm /f:X /a: Name <a@b.c\r\nBcc: x@y.z>",
      "/tmp/a.htm /f:X /a: Na\nme <a@b.c>",
      "/tmp/a.htm /f:X /a: Name <a@b.c;c@d.e>",
      "/tmp/a.htm /f:X /a: Name <no-at-sign>",
      "/tmp/a.htm /f:X /a: Name <>",
      "/tmp/a.htm /f:X /a: a@b.c d@e.f",
      "/tmp/a.htm /f:X /a: Name <a@@b>",
      "/tmp/a.htm /f:X /a: Eve <eve@x.fr>\nBcc: all@x.fr",
      "/tmp/a.htm /f:X /a: Eve <eve@x.fr> , other@x.fr",
  };
  for (const char* line : refused) {
    CommandLineRequest r = ParseCommandLine(line);
    EXPECT_TRUE(r.senderRefused) << line;
    EXPECT_FALSE(r.hasSender) << line;
    EXPECT_TRUE(r.integration) << line;
  }
  EXPECT_TRUE(IsSingleAddress("x.y+z@example.co.uk"));
  EXPECT_FALSE(IsSingleAddress(std::string(300, 'a') + "@b.c"));
}

TEST_F(CommandLineTest, HostileLinesEndQuickly) {
  std::string huge(2'000'000, ';');
  CommandLineRequest r = ParseCommandLine("/f:" + huge + "/a:x@y.z");
  EXPECT_EQ(r.fields.size(), 2'000'001u);
  std::string slashes;
  for (int i = 0; i < 100000; ++i) slashes += "/f/a<";
  r = ParseCommandLine(slashes);
  EXPECT_FALSE(r.integration);
}

TEST(PostrelJoinArguments, ArgumentsAreJoinedByBlanks) {
  const char* argv[] = {"Postrel_FR", "/tmp/a b.htm", "/f:X", "/a:Me", "<m@x.y>"};
  EXPECT_EQ(JoinArguments(5, argv), "/tmp/a b.htm /f:X /a:Me <m@x.y>");
  EXPECT_EQ(JoinArguments(1, argv), "");
}
