// The interchange's small helpers by tables of their edge cases.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/files/Files.h"
#include "tools/spss/SPSSTools.h"

using nuvratools::CSPSSTools;

// Rows depend on their order, because each call records the name it returns in the set it was
// given. The second "Q1" therefore gives "Q4": Q, Q2 and Q3 were already taken by candidates with
// no usable character, and the counter replaces the trailing digit instead of following it.
TEST(SavVariableName, EdgeCases) {
  struct Step {
    std::string candidate;
    bool keepUnderscores, preserveCase;
    // Upper bound on the result, counter included: with 4, "ABCDEFGH" is cut to "ABCD", and its
    // repeat gives up the D to become "ABC2".
    int max;
    std::string expected;
  };
  // One used-name set through the whole table: each row sees the names before it.
  const Step steps[] = {
      {"12-!", false, false, 64, "Q"},     {"%%", false, false, 64, "Q2"},   {"..", false, false, 64, "Q3"},
      {"AGE", false, false, 64, "AGE"},    {"AGE", false, false, 64, "AGE2"}, {"Q1", false, false, 64, "Q1"},
      {"Q1", false, false, 64, "Q4"},      {"age", false, false, 64, "AGE3"}, {"É-1", false, false, 64, "Q5"},
      {"a_b", false, false, 64, "AB"},     {"a_b", true, false, 64, "A_B"},   {"x_y", true, true, 64, "x_y"},
      {"ABCDEFGH", false, false, 4, "ABCD"}, {"ABCDEFGH", false, false, 4, "ABC2"},
  };
  std::set<std::string> used;
  for (const Step& s : steps)
    EXPECT_EQ(CSPSSTools::MakeSavVariableName(s.candidate, used, s.keepUnderscores, s.preserveCase, s.max), s.expected)
        << s.candidate;
  // A fresh set, so names from the table cannot force a counter. With case preserved, "age" and
  // "AGE" count as two different names and neither gets one.
  std::set<std::string> cased;
  EXPECT_EQ(CSPSSTools::MakeSavVariableName("age", cased, false, true, 64), "age");
  EXPECT_EQ(CSPSSTools::MakeSavVariableName("AGE", cased, false, true, 64), "AGE");
  // A name that fills the maximum loses characters for its counter; when no
  // character is left the next letter starts again at 1.
  std::set<std::string> full = {"AB", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"};
  // A2 to A9 are taken and A10 would need three characters, so no counter fits behind the A any
  // more.
  EXPECT_EQ(CSPSSTools::MakeSavVariableName("AB", full, false, false, 2), "R1");
}

// Three outcomes are told apart: a named variable, an empty string for components without one, and
// "RespondentSerial" when the component is absent or is not one of the special ones. Property
// names and values match whatever their case, surrounding spaces are ignored, and the first of two
// duplicate properties wins.
TEST(DimensionsIdVariable, ByDataSourceComponent) {
  struct Case {
    std::string connection, expected;
  } cases[] = {
      {"Provider=mrOleDB.Provider.2;MR Init MDSC=MRQVDSC;Location=x.qvw", "LevelId"},
      {"Provider=mrOleDB.Provider.2; mr init mdsc = mrSavDsc ;Location=a.sav", ""},
      {"MR Init MDSC=mrTripleSDsc", ""},
      {"Provider=mrOleDB.Provider.2;Initial Catalog=a.mdd", "RespondentSerial"},
      {"MR Init MDSC=mrDataFileDsc", "RespondentSerial"},
      {"MR Init MDSC=\"mrQvDsc\";MR Init MDSC=mrSavDsc", "LevelId"},
      {"", "RespondentSerial"},
  };
  for (const Case& c : cases) EXPECT_EQ(nuvratools::GetDimensionsIdVariable(c.connection), c.expected) << c.connection;
  // Quotes of either kind protect a semicolon inside the value and are removed from the result; a
  // doubled quote inside stands for one.
  EXPECT_EQ(nuvratools::GetConnectionPropertyValue("Location='C:\\a;b.ddf';Data Source=x", "location"), "C:\\a;b.ddf");
  EXPECT_EQ(nuvratools::GetConnectionPropertyValue("Initial Catalog=\"say \"\"hi\"\"\"", "Initial Catalog"),
            "say \"hi\"");
  EXPECT_EQ(nuvratools::GetConnectionPropertyValue("A=1;B=2", "C"), "");
}

// Fractions are cut toward zero, so -2.9 gives -2, and true is -1, as in COM's VARIANT_BOOL. A
// value beyond the 32-bit range stops at the limit: 1e30 gives 2147483647.
TEST(VariantToLong, ByKind) {
  using nuvratools::SVariant;
  SVariant inner{std::string("42")};
  SVariant ref{&inner};
  SVariant loop;
  // A reference that leads back to itself must end with 0 rather than be followed forever. The
  // table's copy still points at this local, which has to outlive the loop below.
  loop.value = &loop;
  struct Case {
    SVariant v;
    std::int32_t expected;
  } cases[] = {{{std::string("42")}, 42}, {{2.9}, 2},      {{-2.9}, -2},          {{true}, -1},
               {{false}, 0},              {{std::int16_t(-7)}, -7}, {{std::int32_t(123456)}, 123456},
               {{2.5f}, 2},               {{ref}, 42},     {{std::monostate{}}, 0}, {{1e30}, 2147483647},
               {{loop}, 0}};
  for (const Case& c : cases) EXPECT_EQ(nuvratools::VariantToLong(c.v), c.expected);
}

TEST(ImportLog, LineAndRunKinds) {
  EXPECT_EQ(nuvratools::FormatImportLogLine("20261217 10:22:45", -3, "p7", "échec"),
            "20261217 10:22:45\t-3\tp7\téchec\r\n");
  const std::string folder = platform::files::CreateTempFolder("importlog");
  const std::string log = folder + "/run.log";
  struct Prompt : nuvratools::ISpssPrompter {
    // Counts messages across the whole test, so each later check includes the earlier calls.
    int shown = 0;
    void Show(const std::string&) override { ++shown; }
    Answer AskYesNoCancel(const std::string&) override { return kYes; }
  } prompt;
  // Batch with no log: nothing written, nothing shown.
  EXPECT_EQ(nuvratools::WriteImportLog("m", 1, true, "", "p", &prompt), "");
  EXPECT_EQ(prompt.shown, 0);
  // Interactive: shown, no line even with a log path.
  EXPECT_EQ(nuvratools::WriteImportLog("m", 1, false, log, "p", &prompt), "");
  EXPECT_EQ(prompt.shown, 1);
  EXPECT_FALSE(platform::files::FileExists(log));
  // Batch: lines appended.
  const std::string first = nuvratools::WriteImportLog("one", -3, true, log, "p9", &prompt);
  nuvratools::WriteImportLog("two", 2, true, log, "p9", &prompt);
  // The time stamp changes with every run, so only the length is compared. Stopping here on a
  // mismatch also keeps the substr below within the string.
  ASSERT_EQ(first.size(), std::string("20261217 10:22:45\t-3\tp9\tone\r\n").size());
  EXPECT_EQ(first.substr(8, 1), " ");
  std::string content;
  platform::files::ReadFile(log, content);
  // The last 11 characters are exactly the second line without its time stamp, CRLF included.
  EXPECT_EQ(content.substr(content.size() - 11), "\t2\tp9\ttwo\r\n");
  // A log that cannot be opened: shown instead.
  nuvratools::WriteImportLog("three", 1, true, folder + "/no/such/x.log", "", &prompt);
  // One message from the interactive call and one from this failure; the two lines that reached
  // the log showed nothing.
  EXPECT_EQ(prompt.shown, 2);
}

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

TEST(LoopOccurrences, OuterItemsVarySlowest) {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  // Builds an element whose captions are shortcut plus code, such as "A8", hands it over to the
  // questionnaire and returns the number used to refer to it in the loop lists.
  auto add = [&](std::int16_t kind, std::int16_t type, const char* shortcut, std::vector<int> codes, int max) {
    auto e = std::make_unique<CQuestion>(kind, type, shortcut);
    for (int c : codes) e->AddModalite(std::make_unique<CModalite>(c, std::string(shortcut) + std::to_string(c)));
    e->m_maxResponses = static_cast<std::int16_t>(max);
    return q.AddQuestion(std::move(e));
  };
  const int outer = add(nuv::kElementLoop, nuv::kLoopIteration, "A", {7, 8, 9}, 3);
  // A counter loop has no responses of its own; its items are the numbers 1 to the maximum, here 1
  // and 2.
  const int inner = add(nuv::kElementLoop, nuv::kLoopCounter, "B", {}, 2);
  const int empty = add(nuv::kElementLoop, nuv::kLoopIteration, "E", {}, 0);
  struct Case {
    CListe loops;  // innermost first
    // Index in loops where the expansion starts, working down to 0. Starting at 1 with {inner,
    // outer} gives 3 x 2 = 6 occurrences, each listing the outer item first, the reverse of the
    // loop list.
    int position;
    std::vector<CSPSSTools::Occurrence> expected;
  } cases[] = {
      {{inner, outer}, 1, {{7, 1}, {7, 2}, {8, 1}, {8, 2}, {9, 1}, {9, 2}}},
      {{outer}, 0, {{7}, {8}, {9}}},
      {{inner}, 0, {{1}, {2}}},
      {{inner, outer}, 5, {}},   // an invalid position adds nothing
      {{inner, outer}, -1, {}},
      {{empty}, 0, {}},          // a loop without items
  };
  for (const Case& c : cases) {
    std::vector<CSPSSTools::Occurrence> out;
    CSPSSTools::ExpandLoopOccurrences(out, c.loops, q, c.position, {}, 1036);
    EXPECT_EQ(out, c.expected) << c.position;
  }
  // Labels: the loop's tag is replaced by the item's caption; with the prefix
  // the innermost item comes first. Names: the items' entry codes.
  std::string label = std::string("Note de ??A?? (??B??") + ")";
  CSPSSTools::ApplyLoopItemsToLabel(label, {8, 2}, {inner, outer}, q, true, 1036);
  EXPECT_EQ(label, "2 A8 Note de A8 (2)");
  std::string name = "Q5";
  CSPSSTools::AppendLoopItemCodes(name, {8, 2}, {inner, outer}, q);
  // Codes are appended outermost first, unlike the label's prefix.
  EXPECT_EQ(name, "Q5_8_2");
}

TEST(ExportCodes, PositionsOrEntryCodes) {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q");
  // Entry codes 101 to 112 differ from positions 1 to 12, so the checks show which of the two was
  // exported.
  for (int c = 1; c <= 12; ++c) e->AddModalite(std::make_unique<CModalite>(100 + c, "r"));
  e->m_allowDK = true;
  // Taken before the move: ownership passes to the questionnaire, but the object stays at the same
  // address.
  CQuestion& question = *e;
  q.AddQuestion(std::move(e));
  std::vector<std::string> codes;
  int width = 0;
  EXPECT_TRUE(nuvratools::GetExportCodes(question, codes, true, "", false, width));
  // Width goes in as a minimum and comes back as the width needed: 12 positions take two digits,
  // hence "01" and "00".
  EXPECT_EQ(width, 2);
  ASSERT_EQ(codes.size(), 13u);
  EXPECT_EQ(codes.front(), "01");
  EXPECT_EQ(codes[11], "12");
  EXPECT_EQ(codes.back(), "00");
  // Reset because the previous call left 2 in it. With the flag off, the no-reply code is the next
  // position, 13, instead of zero.
  width = 0;
  nuvratools::GetExportCodes(question, codes, false, "", false, width);
  EXPECT_EQ(codes.back(), "13");
  width = 3;
  // A replacement text that is not a number makes the result false. It is left unpadded, while the
  // positions fill the requested three digits.
  EXPECT_FALSE(nuvratools::GetExportCodes(question, codes, false, "NR", false, width));
  EXPECT_EQ(codes.back(), "NR");
  EXPECT_EQ(codes.front(), "001");
  // Entry codes: each response's own, the no-reply one replaced.
  question.GetAdrModalite(0)->SetEntryCode("7");
  width = 0;
  EXPECT_TRUE(nuvratools::GetExportCodes(question, codes, true, "", true, width));
  ASSERT_EQ(codes.size(), 13u);
  EXPECT_EQ(codes.front(), "7");
  // Entry codes are not padded, so the no-reply code is a single "0" here and not "00".
  EXPECT_EQ(codes.back(), "0");
}
