// The texts every program shows for a file it could not open, read or
// write, read from the shared tables as the programs read them.
#include "platform/ui/FileCases.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using platform::ui::FailCase;
using platform::ui::FileFailureMessage;

const FailCase kCases[] = {FailCase::kOther,    FailCase::kHeld,     FailCase::kReadOnly,
                           FailCase::kDamaged,  FailCase::kNotSurvey, FailCase::kNewer,
                           FailCase::kDiskFull, FailCase::kMissing,  FailCase::kCancelled};

// Each case has a sentence of its own in both languages, naming the file
// (and the holder where it has one), the detail after it on one line.
TEST(FileCases, EveryCaseHasItsOwnSentenceInBothLanguages) {
  const std::string file = "/data/café.qes";
  for (bool french : {true, false}) {
    SCOPED_TRACE(french ? "fr" : "en");
    std::set<std::string> seen;
    for (FailCase c : kCases) {
      SCOPED_TRACE(static_cast<int>(c));
      const std::string text = FileFailureMessage(french, c, file, "", "");
      ASSERT_FALSE(text.empty());
      EXPECT_TRUE(seen.insert(text).second) << text;
      EXPECT_NE(text.find(file), std::string::npos) << text;
      EXPECT_EQ(text.find('\n'), std::string::npos) << text;
      EXPECT_EQ(text.find("%"), std::string::npos) << text;
    }
  }
}

TEST(FileCases, TheHolderIsNamedAsUsersKnowIt) {
  struct Row {
    const char* holder;
    const char* french;
    const char* english;
  } rows[] = {{"duvodi", "utilisé par Duvodi", "in use by Duvodi"},
              {"window", "utilisé par Tide", "in use by Tide"},
              {"unattended", "utilisé par Tide", "in use by Tide"},
              {"", "utilisé par un autre programme", "in use by another program"},
              {"python", "utilisé par un autre programme", "in use by another program"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.holder);
    EXPECT_NE(FileFailureMessage(true, FailCase::kHeld, "a.qes", r.holder, "").find(r.french), std::string::npos);
    EXPECT_NE(FileFailureMessage(false, FailCase::kHeld, "a.qes", r.holder, "").find(r.english), std::string::npos);
  }
}

TEST(FileCases, TheLayersWordsFollowOnOneDetailLine) {
  const std::string text =
      FileFailureMessage(true, FailCase::kDamaged, "a.qes", "", "database disk image\nis malformed\n");
  EXPECT_EQ(text, "Le fichier a.qes est endommagé. Réparez-le avec NuvraTools ou reprenez une copie de "
                  "sauvegarde.\nDétail : database disk image is malformed");
  EXPECT_NE(FileFailureMessage(false, FailCase::kDiskFull, "a.qes", "", "x").find("\nDetail: x"),
            std::string::npos);
}

// No sentence names code: no C++ names of the suite's classes and
// functions, no "Class::Function", no operation in quotes.
TEST(FileCases, NoSentenceNamesCode) {
  const std::regex code(R"(::|\b[A-Z][a-z]+[A-Z][A-Za-z]*\b|\b(WriteMasque|DeleteInterview|SetInterviewCompleted|ReadOtherParts|VerifyResponseStructure|SaveAll)\b|'Open'|' in '|' dans ')");
  for (bool french : {true, false})
    for (FailCase c : kCases) {
      const std::string text = FileFailureMessage(french, c, "a.qes", "", "");
      // Program names are words users know.
      std::string scrubbed = std::regex_replace(text, std::regex("NuvraTools|Nuvra|Duvodi"), "");
      EXPECT_FALSE(std::regex_search(scrubbed, code)) << text;
    }
  for (unsigned id = platform::ui::filetexts::kWaitTitle; id <= platform::ui::filetexts::kOpenedReadOnly; ++id)
    for (bool french : {true, false}) EXPECT_FALSE(platform::ui::FileText(french, id).empty()) << id;
}

}  // namespace
