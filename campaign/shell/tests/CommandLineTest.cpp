// The command line as start-up reads it: switches of the unattended run
// apart from paths, which on Linux start with "/" too.
#include <gtest/gtest.h>

#include "campaign/shell/CommandLine.h"

TEST(CommandLine, SwitchesPathsAndTheUnattendedRunAsOneTable) {
  struct Case {
    std::vector<std::string> arguments;
    bool unattended;
    const char* file;
  } cases[] = {
      {{}, false, ""},
      {{"/home/ana/Sales.vad"}, false, "/home/ana/Sales.vad"},
      {{"Sales.vad"}, false, "Sales.vad"},
      {{"/source:/data/w1.qes", "/target:/data/c.vad"}, true, ""},
      {{"-SOURCE:a.qes"}, true, ""},
      {{"/?"}, true, ""},
      {{"-?"}, true, ""},
      {{"/target:/data/c.vad"}, false, ""},
      {{"/R", "/C", "/home/ana/x.vad"}, false, "/home/ana/x.vad"},
      {{"/a/b.vad"}, false, "/a/b.vad"},
      {{"/A:QR"}, false, ""},
      {{"-verbose", "c.vad"}, false, "c.vad"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.arguments) shown += a + " ";
    EXPECT_EQ(tide::IsUnattendedCommandLine(c.arguments), c.unattended) << shown;
    EXPECT_EQ(tide::CommandLineFile(c.arguments), c.file) << shown;
  }
}
