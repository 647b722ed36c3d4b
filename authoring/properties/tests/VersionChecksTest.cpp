#include "authoring/properties/VersionChecks.h"

#include <gtest/gtest.h>

#include "authoring/document/DuvodiStrings.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"

using duvodi::CVersionChecks;

namespace {

// Versions get the identifiers 10, 11 and 12 in order. The name table has three entries, so count
// must not exceed 3.
std::unique_ptr<CQuestionnaire> WithVersions(int count) {
  auto q = std::make_unique<CQuestionnaire>();
  const char* names[] = {"Paris", "Lyon", "Lille"};
  for (int i = 0; i < count; ++i) q->AddVersion(std::make_unique<CVersion>(10 + i, names[i]));
  return q;
}

struct VersionChecksTest : ::testing::Test {
  void SetUp() override { duvodi::RegisterDuvodiStrings(); }
};

}  // namespace

TEST_F(VersionChecksTest, FillAndReadBackFollowTheAllVersionsRule) {
  struct Case {
    int versions;
    CDWordArray given;
    std::vector<bool> ticks;  // line 0 first
    CDWordArray read;
  } cases[] = {
      {0, {}, {true}, {}},
      {0, {10}, {true}, {}},
      {3, {}, {true, false, false, false}, {}},
      {3, {11}, {false, false, true, false}, {11}},
      {3, {12, 10}, {false, true, false, true}, {10, 12}},
      {3, {99}, {true, false, false, false}, {}},            // an unknown id is ignored
      {3, {99, 12}, {false, false, false, true}, {12}},
      {3, {10, 11, 12}, {false, true, true, true}, {}},      // every version = all versions
  };
  for (const Case& c : cases) {
    auto q = WithVersions(c.versions);
    CVersionChecks checks;
    checks.FillVersions(*q, c.given);
    ASSERT_EQ(checks.GetCount(), c.versions + 1);
    for (int line = 0; line < checks.GetCount(); ++line)
      EXPECT_EQ(checks.GetCheck(line), c.ticks[static_cast<std::size_t>(line)]) << c.versions << " line " << line;
    CDWordArray read;
    checks.GetSelectedVersions(*q, read);
    EXPECT_EQ(read, c.read) << c.versions;
  }
  auto q = WithVersions(0);
  CVersionChecks checks;
  checks.FillVersions(*q, {});
  EXPECT_EQ(checks.GetText(0), "Tous les scénarios");
}

TEST_F(VersionChecksTest, TickingOneByOneAndUntickingEverythingBothMeanAllVersions) {
  auto q = WithVersions(3);
  CVersionChecks checks;
  checks.FillVersions(*q, {});
  EXPECT_TRUE(checks.SetCheck(1, true));  // line 0 unticked
  EXPECT_FALSE(checks.GetCheck(0));
  EXPECT_FALSE(checks.SetCheck(2, true));
  EXPECT_FALSE(checks.SetCheck(3, true));
  EXPECT_FALSE(checks.GetCheck(0));
  // The array starts with a leftover 7 to show that reading the selection clears what it held.
  CDWordArray read{7};
  checks.GetSelectedVersions(*q, read);
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(checks.JoinedText(";  "), "Paris; Lyon; Lille");
  for (int line = 1; line <= 3; ++line) checks.SetCheck(line, false);
  checks.GetSelectedVersions(*q, read);
  EXPECT_TRUE(read.empty());
  EXPECT_FALSE(checks.SetCheck(2, true));
  EXPECT_FALSE(checks.SetCheck(3, true));
  EXPECT_TRUE(checks.SetCheck(0, true));  // the others go
  EXPECT_EQ(checks.JoinedText(), "Tous les scénarios");
}

// Unlike the tick list, this text keeps the given order. Unknown identifiers are dropped, and if
// none remain the text is the one for all versions.
TEST_F(VersionChecksTest, VersionListTextNamesTheKnownVersionsInTheGivenOrder) {
  auto q = WithVersions(3);
  struct Case {
    CDWordArray ids;
    const char* text;
  } cases[] = {{{}, "Tous les scénarios"}, {{99}, "Tous les scénarios"}, {{12, 10}, "Lille, Paris"},
               {{11, 99}, "Lyon"}};
  for (const Case& c : cases) EXPECT_EQ(duvodi::GetVersionListText(*q, c.ids), c.text);
}
