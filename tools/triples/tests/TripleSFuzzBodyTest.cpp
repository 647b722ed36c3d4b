// The fuzz target's body over its seeds, seeded random bytes and hostile
// documents, so the reader's bounds also hold in the ordinary test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "fuzz/FuzzTripleS.cpp"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

// The fuzz target's .cpp is included, so its entry point is called here as a plain function. Its
// result is not looked at: what is tested is that it returns on these inputs.
TEST(TripleSFuzzBody, SeedsAndRandomBytes) {
  const std::string folder = nuvtest::SourceDir() + "fuzz/corpus/triples";
  int seeds = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(e.path().string(), bytes));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds;
  }
  EXPECT_GE(seeds, 3);
  // The fixed seed gives the same 400 inputs in each run, so a failure can be repeated.
  std::mt19937 rng(32);
  const char alphabet[] = "<>/=\"' &#;x0123456789sssurveyrecordvariablevaluepositionstartfinish,\r\n\xFF\xFE";
  for (int i = 0; i < 400; ++i) {
    std::string bytes(1 + rng() % 300, ' ');
    // sizeof counts the literal's closing NUL, hence the minus one. Lengths run from 1 to 300.
    for (char& c : bytes) c = alphabet[rng() % (sizeof alphabet - 1)];
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

TEST(TripleSFuzzBody, HostileDocumentsAreRefused) {
  using nuvratools::CTripleSTools;
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string many = "<sss><survey><record>";
  // The <= writes kMaxValues + 1 values, one more than the limit.
  for (std::size_t i = 0; i <= CTripleSTools::kMaxValues; ++i) many += "<variable><values><value code=\"1\"/></values></variable>";
  many += "</record></survey></sss>";
  const Case cases[] = {
      {"deep nesting", "<sss>" + deep},
      {"too many values", many},
      {"lying position", "<sss><survey><record><variable><position start=\"99999999999999\" finish=\"1\"/>"
                         "</variable></record></survey></sss>"},
      {"finish before start", "<sss><survey><record><variable><position start=\"5\" finish=\"2\"/>"
                              "</variable></record></survey></sss>"},
      {"unknown entity", "<sss>&foo;</sss>"},
      {"unclosed", "<sss><survey>"},
      {"other root", "<xyz/>"},
      {"huge", std::string(CTripleSTools::kMaxMetadataBytes + 1, ' ')},
  };
  for (const Case& c : cases) {
    // New objects per case, so an error text left by the case before cannot satisfy the check.
    nuvratools::STripleSMetadata meta;
    std::string error;
    EXPECT_FALSE(CTripleSTools::ParseMetadataXml(c.bytes, meta, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// A doubled quote inside quotes gives one quote, and blanks after the closing quote go: the fourth
// case yields a "b"x. An unquoted line break ends the record, so the 4 after it is dropped, while
// a quoted one stays in its field. An empty line gives one empty field, not none.
TEST(TripleSCsv, SplitsAsTheRuleSays) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  } const cases[] = {
      {"1,2,3", {"1", "2", "3"}},
      {" 1 , 2 , 3 ", {"1", "2", " 3 "}},  // the last field is not trimmed
      {"ab\"c,d\",e", {"c,d", "e"}},       // a quote throws away what came before
      {"\"a \"\"b\"\"\"  x,y", {"a \"b\"x", "y"}},
      {"1,,3\r\n4", {"1", "", "3"}},
      {"\"x\r\ny\",z", {"x\r\ny", "z"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    nuvratools::CTripleSTools::SplitCsvLine(c.line, fields);
    EXPECT_EQ(fields, c.fields) << c.line;
  }
}
