// The colour table, its two pages and what a page's status text says.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mailer/editor/HexaColor.h"
#include "mailer/editor/TagInsertion.h"
#include "platform/files/Files.h"

using namespace postrel;

namespace {
struct Cell {
  int over = 0, choose = 0;
  std::string colour;
};
// The cells of a page row by row, read back from its markup.
std::vector<std::vector<Cell>> Rows(const std::string& page) {
  std::vector<std::vector<Cell>> rows(1);
  const std::regex cell(
      "<td style=\"cursor:hand\" onmouseover=\"window.status='([0-9]+)';return true;\" "
      "onclick=\"window.status='Choose=([0-9]+)';return true;\" bgcolor=([^ ]+) width=\"10%\" "
      "height=\"5%\">&nbsp;&nbsp;&nbsp;&nbsp;</td>");
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;  // CR LF lines
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    if (line == "</tr><tr>") rows.emplace_back();
    if (std::regex_match(line, m, cell))
      rows.back().push_back({std::stoi(m[1]), std::stoi(m[2]), m[3]});
  }
  return rows;
}
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(HexaColorTest, TellingEntriesAndNumbersOutsideTheTableLeaveTheStringsAsTheyWere) {
  struct Case {
    int number;
    const char *code, *name;
  };
  const Case cases[] = {
      {1, "aqua", "aqua"},
      {3, "Gray", "Gray"},
      {8, "teal", "teal"},
      {9, "#fffafa", "snow"},
      {34, "#ffffff", "White"},
      {35, "#000000", "Black"},
      {40, "#bebebe", "Grey"},
      {43, "#000080", "NavyBlue"},
      {78, "#00ff00", "Green"},
      {80, "#00fa9a", "MedSpringGreen"},
      {88, "#fafad2", "LtGoldenrodYello"},
      {123, "#b03060", "Maroon"},
      {134, "#a020f0", "Purple"},
      {140, "#8b8989", "Snow4"},
      {141, "#fff5ee", "Seashell1"},
      {173, "#f0fff0", "Honeydew1"},
      {385, "#ff0000", "Red1"},
      {446, "#1c1c1c", "grey11"},
      {460, "#90ee90", "LightGreen"},
      // no entry: both strings stay
      {0, "kept", "kept"},
      {461, "kept", "kept"},
      {-1, "kept", "kept"},
      {32767, "kept", "kept"},
  };
  for (const Case& c : cases) {
    std::string code = "kept", name = "kept";
    GetColorEntry(c.number, code, name);
    EXPECT_EQ(code, c.code) << c.number;
    EXPECT_EQ(name, c.name) << c.number;
  }
  // every other code is # and six lower-case hexadecimal digits
  const std::regex hex("#[0-9a-f]{6}");
  for (int n = 9; n <= kColorCount; ++n) {
    std::string code, name;
    GetColorEntry(n, code, name);
    EXPECT_TRUE(std::regex_match(code, hex)) << n << " " << code;
    EXPECT_FALSE(name.empty());
  }
}

TEST(HexaColorTest, EachPageHoldsItsEntriesInFullRowsWithTheirOwnCodesAndStatusTexts) {
  struct Case {
    int page, first, rows, perRow;
    const char* secondRowName;
  };
  for (const Case& c : {Case{1, 1, 7, 20, "NavajoWhite"}, Case{2, 141, 10, 32, "Honeydew1"}}) {
    const std::string text = ColorPageText(c.page);
    EXPECT_NE(text.find("function BlockRightClick()"), std::string::npos);
    EXPECT_NE(text.find("<body oncontextmenu=\"return BlockRightClick();\" topmargin=\"0\"  "
                        "bottommargin=\"0\" leftmargin=\"0\" rightmargin=\"0\">\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("<table border=\"1\" width=\"10\" height=\"20\" cellspacing=\"0\" "
                        "cellpadding=\"0\"><tr>\r\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 31), "</tr></table>\r\n</body></html>\r\n");
    const auto rows = Rows(text);
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.rows)) << c.page;
    int n = c.first;
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), static_cast<size_t>(c.perRow));
      for (const Cell& cell : row) {
        std::string code, name;
        GetColorEntry(n, code, name);
        EXPECT_EQ(cell.over, n);
        EXPECT_EQ(cell.choose, n);
        EXPECT_EQ(cell.colour, code);
        ++n;
      }
    }
    std::string code, name;
    GetColorEntry(rows[1][0].over, code, name);
    EXPECT_EQ(name, c.secondRowName);
  }
  EXPECT_EQ(Rows(ColorPageText(1))[0][0].colour, "aqua");  // a name, not a hexadecimal code
}

TEST(HexaColorTest, WritingThePagesAgainReplacesBothAndAMissingFolderIsAnError) {
  const std::string dir = platform::files::CreateTempFolder("hexacolor");
  SHexaColorState& s = HexaColorState();
  s.firstPage = dir + "/ColorCode1.htm";
  s.secondPage = dir + "/ColorCode2.htm";
  CreateColorPages();
  CreateColorPages();
  EXPECT_EQ(Slurp(s.firstPage), ColorPageText(1));
  EXPECT_EQ(Slurp(s.secondPage), ColorPageText(2));
  DeleteColorPages();
  DeleteColorPages();  // already gone: no failure
  EXPECT_FALSE(platform::files::FileExists(s.firstPage));
  s.firstPage = dir + "/TempHtmFile/ColorCode1.htm";
  s.secondPage = dir + "/TempHtmFile/ColorCode2.htm";
  EXPECT_THROW(CreateColorPages(), std::runtime_error);
  platform::files::RemoveFolder(dir);
  s = {};
}

TEST(HexaColorTest, AStatusTextIsAPointAPickOrNothing) {
  using K = SColorSignal::Kind;
  struct Case {
    const char* text;
    K kind;
    int entry;
  };
  const Case cases[] = {
      {"57", K::Point, 57},
      {"Choose=57", K::Choose, 57},
      {"Choose=1", K::Choose, 1},
      {"Choose=460", K::Choose, 460},
      {"9", K::Point, 9},
      {"", K::None, 0},
      {"0", K::None, 0},
      {"Done", K::None, 0},       // the browser's own messages
      {"choose=57", K::None, 0},  // letter case counts
      {"Choose=", K::None, 0},
      {"12abc", K::Point, 12},            // the leading number
      {"Choose=Choose=7", K::Choose, 7},  // every occurrence removed
      {"2.5", K::Point, 2},               // the nearest whole number, halves to even
      {"3.5", K::Point, 4},
      {"461", K::None, 0},  // names no entry: neither a point nor a pick
      {"Choose=99999999999", K::None, 0},
      {"-3", K::None, 0},
  };
  for (const Case& c : cases) {
    const SColorSignal s = ReadColorStatus(c.text);
    EXPECT_EQ(s.kind, c.kind) << c.text;
    EXPECT_EQ(s.entry, c.entry) << c.text;
  }
  struct Address {
    const char *address, *status;
  };
  for (const Address& a : {Address{"nuvcolor:Choose%3D57", "Choose=57"}, Address{"nuvcolor:9", "9"},
                           Address{"nuvcolor:%zz", "%zz"}, Address{"file:///x/ColorCode1.htm", ""}})
    EXPECT_EQ(ColorStatusOfAddress(a.address), a.status) << a.address;
}

TEST(HexaColorTest, ThePickedColourGoesOnTheBodyOrAroundTheSelection) {
  struct Case {
    const char *before, *after;
    bool found;
  };
  const Case body[] = {
      {"<html><body><p>x</p></body>", "<html><body bgcolor=\"#fffafa\"><p>x</p></body>", true},
      {"<BODY bgcolor=\"#000000\" text=red>", "<BODY bgcolor=\"#fffafa\" text=red>", true},
      {"<body BGCOLOR=white>", "<body bgcolor=\"#fffafa\">", true},
      {"<body class=x mybgcolor=1>", "<body bgcolor=\"#fffafa\" class=x mybgcolor=1>", true},
      {"<bodyx><body>", "<bodyx><body bgcolor=\"#fffafa\">", true},
      {"<p>no body</p>", "<p>no body</p>", false},
  };
  for (const Case& c : body) {
    std::string html = c.before;
    EXPECT_EQ(SetBodyColour(html, "#fffafa"), c.found) << c.before;
    EXPECT_EQ(html, c.after) << c.before;
  }
  SourceEdit edit{"un été rouge", 3, 3};  // "été", counted in characters
  WrapSelection(edit, "<font color=\"Red\">", "</font>");
  EXPECT_EQ(edit.text, "un <font color=\"Red\">été</font> rouge");
  EXPECT_EQ(edit.selStart, 21);
  EXPECT_EQ(edit.selLength, 3);
  SourceEdit caret{"ab", 1, 0};
  WrapSelection(caret, "<font color=\"aqua\">", "</font>");
  EXPECT_EQ(caret.text, "a<font color=\"aqua\"></font>b");
  EXPECT_EQ(caret.selStart, 20);
}
