// The stacked export's definition file: what is saved reads back, a loop
// written for context keeps its stacking and alignment, and hostile files
// end in their message in bounded time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "MapFixture.h"
#include "nuvcmn/Types.h"
#include "platform/encoding/TextEncoding.h"
#include "tools/datamap/StackedExport.h"

using namespace nuvratools;
using namespace maptest;

namespace {

// P(2 items) > T(counter) > B; S(3 items) beside P > C; A outside loops.
std::unique_ptr<CQuestionnaire> StackTree() {
  using namespace nuv;
  // Positions in the questionnaire count from 0 in the order of these calls: A 0, P 1, T 2, B 3, S
  // 4, C 5. The second argument counts from 1. The tests use both, so a node added in the middle
  // shifts their numbers.
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeOpen, 1, "A");
  Add(*q, 2, kElementLoop, kLoopIteration, 1, "P", 2);
  Add(*q, 3, kElementLoop, kLoopCounter, 2, "T")->m_maxResponses = 3;
  Add(*q, 4, kElementQuestion, kTypeNumeric, 3, "B");
  Add(*q, 5, kElementLoop, kLoopIteration, 1, "S", 3);
  Add(*q, 6, kElementQuestion, kTypeClosed, 2, "C", 2);
  q->PreparerSaisie();
  return q;
}

}  // namespace

TEST(StackedDefinition, TypesOfTheLoopsAroundTheLevel) {
  const auto q = StackTree();
  // The chain holds positions, innermost loop first. It is checked with ASSERT because the types
  // below mean nothing for another chain.
  const std::vector<int> chain = StackedLevelChain(*q, 2);  // T, then P
  ASSERT_EQ(chain, (std::vector<int>{2, 1}));
  EXPECT_EQ(ComputeStackingType(*q, 1, chain), 0);  // in the chain
  EXPECT_EQ(ComputeStackingType(*q, 4, chain), 3);  // S at depth 1: aligned with P, chain position 1
  EXPECT_EQ(ComputeStackingType(*q, 0, chain), 3);
  // The override is keyed by S's number in the Add calls, 5, while the argument before the chain
  // is its position, 4. With it the type turns from 3 into 1.
  EXPECT_EQ(GetStackingType(*q, 4, chain, {{5, 1}}), 1);
  // Key 2 is P, which is in the chain, so the entry has no effect and the type stays 0.
  EXPECT_EQ(GetStackingType(*q, 1, chain, {{2, 1}}), 0) << "a chain loop is never overridden";
}

TEST(StackedDefinition, SavedAndReadBackWithTheContextLoops) {
  const auto q = StackTree();
  SStackedDefinition def;
  def.level = 1;  // P
  def.alignment = 1;
  // These entries are positions, so 5 is C here, while the 5 that keys stacking and aligning below
  // is S.
  def.selected = {5, 0};  // C inside S (not selected), then A
  def.stacking[5] = 2;    // S aligned with P
  def.aligning[5] = 3;
  const std::string bytes = StackedExportDefinitionBytes(*q, def);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The two signature bytes are cut off first, as the next check expects the XML declaration at
  // offset 0.
  const std::string text = platform::encoding::Utf16leToUtf8(std::string_view(bytes).substr(2));
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"Unicode\" ?>\r\n", 0), 0u);
  // If the loop were missing, find would give npos, the largest value, and the check would fail as
  // well.
  EXPECT_LT(text.find("S=\"S\""), text.find("S=\"C\"")) << "the loop is written before its question";
  SStackedDefinition back;
  std::string error;
  ASSERT_TRUE(ParseStackedExportDefinition(bytes, *q, back, error)) << error;
  EXPECT_EQ(back.level, 1);
  EXPECT_EQ(back.alignment, 1);
  // S is in the file for context but must not come back as selected, and the order 5, 0 is kept
  // rather than sorted.
  EXPECT_EQ(back.selected, (std::vector<int>{5, 0}));
  // Asked through the lookup, so the entry must have come back under S's own key.
  EXPECT_EQ(GetStackingType(*q, 4, StackedLevelChain(*q, 1), back.stacking), 2);
  EXPECT_EQ(GetAlignmentType(*q, 4, back.alignment, back.aligning), 3);
  // A file on disk, read by its path.
  const std::string path = PathOf("stack.xml");
  ASSERT_TRUE(SaveStackedExportDefinition(path, *q, def, error)) << error;
  SStackedDefinition loaded;
  ASSERT_TRUE(LoadStackedExportDefinition(path, *q, loaded, error)) << error;
  EXPECT_EQ(loaded.selected, back.selected);
}

TEST(StackedDefinition, HostileFilesEndInTheirMessage) {
  const auto q = StackTree();
  // One question the tree has and one it lacks: the definition is still read, and GONE is reported
  // in the list of unknown names.
  const std::string plain = "<StackedExport><Output Level=\"P\"/><Questions><Question S=\"A\" E=\"true\"/>"
                            "<Question S=\"GONE\" E=\"true\"/></Questions></StackedExport>";
  struct SCase {
    const char* what;
    std::string bytes;
    std::string error;  // empty: read
  };
  const std::vector<SCase> cases = {
      {"16-bit without signature", platform::encoding::Utf8ToUtf16le(plain), "Fichier XML invalide"},
      {"no XML", "StackedExport", "Fichier XML invalide"},
      {"no Output", "<StackedExport><Questions/></StackedExport>", "Fichier XML invalide"},
      {"level no loop", "<StackedExport><Output Level=\"A\"/></StackedExport>", "Niveau \u2018A\u2019 pas trouvé dans la base!"},
      {"unknown level", "<StackedExport><Output Level=\"ZZ\"/></StackedExport>", "Niveau \u2018ZZ\u2019 pas trouvé dans la base!"},
      {"huge match", "<StackedExport><Output Level=\"P\" Match=\"99999999999999999999\"/></StackedExport>",
       "Fichier XML invalide"},
      {"huge type", "<StackedExport><Output Level=\"P\"/><Questions><Question S=\"S\" type=\"4000000000\"/></Questions>"
                    "</StackedExport>", "Fichier XML invalide"},
      {"no Output among 600,000 blanks", "<StackedExport>" + std::string(200000 * 3, ' ') + "</StackedExport>", "Fichier XML invalide"},
      {"plain", plain, ""},
  };
  std::string deep = "<StackedExport><Output Level=\"P\"/>";
  // A reader that recursed for each element would nest 100,000 calls here.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  deep += "</StackedExport>";
  std::vector<SCase> all = cases;
  all.push_back({"elements 100,000 deep", deep, ""});
  for (const SCase& c : all) {
    // The clock starts once the inputs are built, so making the long strings does not count.
    const auto start = std::chrono::steady_clock::now();
    SStackedDefinition def;
    std::string error;
    std::vector<std::string> unknown;
    const bool read = ParseStackedExportDefinition(c.bytes, *q, def, error, &unknown);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    if (std::string(c.what) == "elements 100,000 deep") {
      // Read or refused, never a crash.
      if (!read) {
        EXPECT_FALSE(error.empty());
      }
      continue;
    }
    EXPECT_EQ(read, c.error.empty()) << c.what << ": " << error;
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error) << c.what;
    }
    // "plain" is the one case expected to get here, as the deep one has already left the loop.
    // Another readable case would need GONE in it too.
    if (read) {
      EXPECT_EQ(unknown, std::vector<std::string>{"GONE"}) << "a question the survey lacks is named";
    }
  }
}
