// The command line and the saveas: conversion.
#include <gtest/gtest.h>

#include "DocumentTestUtil.h"
#include "authoring/document/CommandLine.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

// Each case gives the arguments, then the expected file and target. Slash, dash or no prefix at
// all is accepted, and an option without a colon or with nothing after it leaves the target empty.
TEST(CommandLine, FindsTheSaveAsTargetAfterEitherPrefixInAnyCase) {
  const struct {
    std::vector<std::string> args;
    const char* file;
    const char* target;
  } cases[] = {
      {{"old.qes", "/saveas:new.qex"}, "old.qes", "new.qex"},
      {{"old.qes", "-SAVEAS:x.xml"}, "old.qes", "x.xml"},
      {{"old.qes", "SaveAs:c:/x.vad"}, "old.qes", "c:/x.vad"},  // split at the first colon
      {{"old.qes", "/saveas:a.qex", "/saveas:b.qex"}, "old.qes", "b.qex"},  // a later one wins
      {{"old.qes", "/saveas:"}, "old.qes", ""},
      {{"old.qes", "/saveas"}, "old.qes", ""},
      {{"old.qes", "/other:x"}, "old.qes", ""},
      {{"old.qes"}, "old.qes", ""},
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    const CCommandLine line = CCommandLine::Parse(c.args);
    EXPECT_EQ(line.m_file, c.file);
    // The option is printed on failure only if there is one; some cases have fewer than two
    // arguments, and indexing them would be out of bounds.
    EXPECT_EQ(line.m_saveAs, c.target) << (c.args.size() > 1 ? c.args[1] : "");
  }
}

TEST(CommandLine, ConvertsSilentlyIntoTheTargetsFormat) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string source = folder.File("x.qes");
  ASSERT_TRUE(test::WriteSample(source));
  // The last target has the source's own format, which must still produce a new file.
  for (const char* target : {"y.qex", "y.xml", "y.vad", "y.qes"}) {
    CQuestionnaireDocument document;
    const auto result = ConvertFromCommandLine(document, CCommandLine::Parse({source, std::string("/saveas:") +
                                                                                          folder.File(target)}));
    EXPECT_EQ(result, ConversionResult::Converted) << target;
    // A second document reads the target back from disk, so the question count is compared with
    // what was written and not with what is in memory.
    CQuestionnaireDocument reopened;
    ASSERT_TRUE(reopened.OpenQuestionnaire(folder.File(target), true)) << target;
    EXPECT_EQ(reopened.GetMainQuestionnaire()->GetNbreQuestion(), document.GetMainQuestionnaire()->GetNbreQuestion());
  }
  // Checked after all the targets, so neither a conversion nor a reopening may have shown a
  // message.
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
}

TEST(CommandLine, AConversionThatCannotWriteFails) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string source = folder.File("x.qes");
  ASSERT_TRUE(test::WriteSample(source));
  // The first case fails on reading, since its source does not exist. The others have a good
  // source but a target below "file", which is a regular file by the time the loop runs, so no
  // writer can create anything there.
  const struct {
    std::string file;
    std::string target;
  } cases[] = {{folder.File("missing.qes"), folder.File("y.qex")},
               {source, folder.File("file/y.qex")},
               {source, folder.File("file/y.xml")},
               {source, folder.File("file/y.vad")},
               {source, folder.File("file/y.qes")}};
  // A file where the target's folder should be.
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("file"), "not a folder"));
  for (const auto& c : cases) {
    CQuestionnaireDocument document;
    EXPECT_EQ(ConvertFromCommandLine(document, CCommandLine::Parse({c.file, "-saveas:" + c.target})),
              ConversionResult::Failed)
        << c.target;
  }
  CQuestionnaireDocument document;
  // Without a target the result is NotAsked and the document stays closed, even though the source
  // exists and could be opened.
  EXPECT_EQ(ConvertFromCommandLine(document, CCommandLine::Parse({source})), ConversionResult::NotAsked);
  EXPECT_FALSE(document.IsOpen());
}
