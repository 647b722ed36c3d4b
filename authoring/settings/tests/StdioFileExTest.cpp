/*
 * Exercises a text file class that hands out UTF-8 lines whatever the file's encoding, and writes
 * UTF-16, UTF-8 or Windows-1252 as the open flags ask. On reading, a byte order mark settles the
 * encoding at once; without one it stays undecided until a line with non-ASCII bytes settles it or
 * too many plain lines have passed. The helpers put raw bytes on disk and fetch them back outside
 * the class, so reading and writing can be checked separately as well as together.
 */
#include <gtest/gtest.h>

#include "authoring/settings/StdioFileEx.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CStdioFileEx;

namespace {

constexpr std::uint32_t kReadText = CStdioFileEx::modeRead | CStdioFileEx::typeText;
// Binary mode leaves line ends exactly as the caller writes them, which the byte comparisons
// depend on.
constexpr std::uint32_t kCreateBinary =
    CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::typeBinary;  // 0x9001

class StdioFileExTest : public testing::Test {
 protected:
  // With the default name, each call replaces the previous file, so its content has to be read
  // before the next call.
  std::string Write(const std::string& bytes, const std::string& name = "in.txt") {
    std::string path = m_dir.File(name);
    EXPECT_TRUE(platform::files::WriteFileAtomic(path, bytes));
    return path;
  }
  std::string Bytes(const std::string& path) {
    std::string content;
    EXPECT_TRUE(platform::files::ReadFile(path, content));
    return content;
  }
  // ReadString returns false both at the end of the file and on failure. The empty LastError after
  // the loop tells the two apart.
  std::vector<std::string> ReadLines(const std::string& path, std::uint32_t flags = kReadText) {
    CStdioFileEx file;
    EXPECT_TRUE(file.Open(path, flags)) << file.LastError();
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadString(line)) lines.push_back(line);
    EXPECT_EQ(file.LastError(), "");
    return lines;
  }
  // WriteString adds no line end, so it is appended here. The file is closed before the path is
  // returned, so that the reader finds all the bytes on disk.
  std::string WriteLines(const std::vector<std::string>& lines, std::uint32_t extraFlags) {
    std::string path = m_dir.File("out.txt");
    CStdioFileEx file;
    EXPECT_TRUE(file.Open(path, kCreateBinary | extraFlags)) << file.LastError();
    for (const std::string& line : lines) EXPECT_TRUE(file.WriteString(line + "\r\n"));
    file.Close();
    return path;
  }

  nuvtest::CTempFolder m_dir;
};

// Every character here exists in Windows-1252, including the euro sign, the dash and Œ, so the
// same lines fit all three encodings. The empty second line checks that blank lines survive.
const std::vector<std::string> kFrenchLines = {"Élève à l'école", "", "prix : 12 € — « oui »",
                                               "ÿ ç Œ"};

}  // namespace

TEST_F(StdioFileExTest, EachEncodingRoundTrips) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::string firstBytes;  // how the file starts
  };
  // The first letter É is C9 00 in UTF-16 after the mark, C3 89 in UTF-8 and C9 in Windows-1252.
  // The explicit length keeps the zero byte, at which a plain literal would be cut.
  const Case cases[] = {
      {"UTF-16", CStdioFileEx::modeWriteUtf16, std::string("\xFF\xFE\xC9\x00", 4)},
      {"UTF-8 without mark", CStdioFileEx::modeWriteUtf8, "\xC3\x89l"},
      {"Windows-1252", 0, "\xC9l"},
  };
  for (const Case& c : cases) {
    std::string path = WriteLines(kFrenchLines, c.flags);
    EXPECT_EQ(Bytes(path).substr(0, c.firstBytes.size()), c.firstBytes) << c.name;
    EXPECT_EQ(ReadLines(path), kFrenchLines) << c.name;
  }
}

TEST_F(StdioFileExTest, UnicodeEncodingsKeepCharactersTheCodePageLacks) {
  const std::vector<std::string> lines = {"日本語 😀", "Ωmega"};
  for (std::uint32_t flags :
       {std::uint32_t{CStdioFileEx::modeWriteUtf16}, std::uint32_t{CStdioFileEx::modeWriteUtf8}})
    EXPECT_EQ(ReadLines(WriteLines(lines, flags)), lines);
}

TEST_F(StdioFileExTest, WritingProducesTheExactBytes) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::vector<std::string> texts;
    std::string bytes;
  };
  // The emoji is U+1F600. Less 0x10000 that leaves 0xF600, which splits into D83D and DE00 and is
  // stored low byte first as 3D D8 00 DE. For Windows-1252, e followed by a combining accent
  // becomes the single byte E9, while q with an accent has no composed letter and the accent turns
  // into "#".
  const Case cases[] = {
      {"UTF-16: mark once, at position 0",
       CStdioFileEx::modeWriteUtf16,
       {"x", "x"},
       std::string("\xFF\xFE\x78\x00\x78\x00", 6)},
      {"UTF-16 surrogate pair",
       CStdioFileEx::modeWriteUtf16,
       {"😀"},
       std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)},
      {"UTF-8: never a mark", CStdioFileEx::modeWriteUtf8, {"é", "\n"}, "\xC3\xA9\n"},
      {"ANSI", 0, {"é€", "\r\n"}, "\xE9\x80\r\n"},
      {"ANSI: missing character", 0, {"a日b"}, "a#b"},
      {"ANSI: accent composed", 0, {"e\xCC\x81t\xC3\xA9"}, "\xE9t\xE9"},
      {"ANSI: accent without composed letter", 0, {"q\xCC\x81"}, "q#"},
  };
  for (const Case& c : cases) {
    std::string path = m_dir.File("bytes.txt");
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(path, kCreateBinary | c.flags));
    for (const std::string& t : c.texts) EXPECT_TRUE(file.WriteString(t));
    file.Close();
    EXPECT_EQ(Bytes(path), c.bytes) << c.name;
  }
}

// E9 opens a three-byte UTF-8 sequence, but "t" cannot continue it. The call fails as a whole: the
// file stays empty and does not hold part of the text.
TEST_F(StdioFileExTest, TextThatIsNotUtf8IsNotWrittenAsAnsi) {
  std::string path = m_dir.File("bad.txt");
  CStdioFileEx file;
  ASSERT_TRUE(file.Open(path, kCreateBinary));
  EXPECT_FALSE(file.WriteString("\xE9t\xE9"));
  EXPECT_NE(file.LastError(), "");
  file.Close();
  EXPECT_EQ(Bytes(path), "");
}

TEST_F(StdioFileExTest, ByteOrderMarksAreSkippedAndLineEndsRemoved) {
  std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0\r\0\n\0b\0", 8);
  EXPECT_EQ(ReadLines(Write(utf16)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ReadLines(Write("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\nx")),
            (std::vector<std::string>{"été", "x"}));
  // Just one carriage return goes with the line feed, so "c\r\r\n" keeps the other. A lone one
  // inside a line is no line end, but one at the very end of the file is dropped.
  EXPECT_EQ(ReadLines(Write("a\r\nb\nc\r\r\nd\re\r")),
            (std::vector<std::string>{"a", "b", "c\r", "d\re"}));
  // Two line ends make two empty lines; no third is reported after the last one.
  EXPECT_EQ(ReadLines(Write("\r\n\n")), (std::vector<std::string>{"", ""}));
  EXPECT_TRUE(ReadLines(Write("")).empty());
}

// UTF-16 units are two bytes wide, so handling line ends byte by byte in text mode could upset
// them. PrepareOpenFlags therefore swaps the text flag for the binary one and remembers the
// encoding for later reads.
TEST_F(StdioFileExTest, AUtf16FileOpenedAsTextIsReadInBinaryMode) {
  std::string path = Write(std::string("\xFF\xFEx\0", 4));
  CStdioFileEx file;
  std::uint32_t flags = kReadText;
  EXPECT_EQ(file.PrepareOpenFlags(path, flags), CStdioFileEx::modeRead | CStdioFileEx::typeBinary);
  EXPECT_EQ(file.GetEncoding(), CStdioFileEx::kUtf16);
}

TEST_F(StdioFileExTest, AFileOpenedForCreationOrWritingIsNeverExamined) {
  // The file does carry a UTF-16 mark, so kPlain proves that it was not looked at, even in the
  // mode that keeps the existing content.
  std::string path = Write(std::string("\xFF\xFEx\0", 4));
  const std::uint32_t modes[] = {CStdioFileEx::modeWrite, CStdioFileEx::modeCreate |
                                                              CStdioFileEx::modeNoTruncate |
                                                              CStdioFileEx::modeReadWrite};
  for (std::uint32_t mode : modes) {
    CStdioFileEx file;
    std::uint32_t flags = mode | CStdioFileEx::typeText;
    EXPECT_EQ(file.PrepareOpenFlags(path, flags), mode | CStdioFileEx::typeText);
    EXPECT_EQ(file.GetEncoding(), CStdioFileEx::kPlain);
  }
}

TEST_F(StdioFileExTest, AByteOrderMarkCountsOnlyWhenAllItsBytesAreThere) {
  struct Case {
    std::string bytes;
    std::int16_t encoding;
  };
  // A file with content but no complete known mark is undecided, and so is one starting with FE
  // FF, the big-endian mark. Only an empty file is plain.
  const Case cases[] = {
      {std::string("\xFF\xFE", 2), CStdioFileEx::kUtf16},
      {"\xEF\xBB\xBF", CStdioFileEx::kUtf8},
      {"\xEF\xBB\xBFx", CStdioFileEx::kUtf8},
      {"\xEF\xBB", CStdioFileEx::kUndecided},
      {"\xEF\xBBx", CStdioFileEx::kUndecided},
      {"\xFE\xFF", CStdioFileEx::kUndecided},
      {"\xFF", CStdioFileEx::kUndecided},
      {"", CStdioFileEx::kPlain},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CStdioFileEx::DetectEncoding(Write(c.bytes)), c.encoding)
        << testing::PrintToString(c.bytes);
  // A missing file gives the same answer as an empty one, so this result cannot be used to test
  // whether a file exists.
  EXPECT_EQ(CStdioFileEx::DetectEncoding(m_dir.File("missing")), CStdioFileEx::kPlain);

  // Two bytes that only start a mark are text, not a mark to skip.
  EXPECT_EQ(ReadLines(Write("\xEF\xBB")), (std::vector<std::string>{"ï»"}));
  EXPECT_EQ(ReadLines(Write("\xEF\xBBok\r\n")), (std::vector<std::string>{"ï»ok"}));
}

TEST_F(StdioFileExTest, Utf8WithoutMarkIsDecodedFromItsFirstNonAsciiLine) {
  std::string content;
  for (int i = 0; i < 20; ++i) content += "line " + std::to_string(i) + "\r\n";
  content += "\xC3\xA9t\xC3\xA9\r\n\xC3\xA0 bient\xC3\xB4t\r\n";
  std::vector<std::string> lines = ReadLines(Write(content));
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[19], "line 19");
  EXPECT_EQ(lines[20], "été");
  EXPECT_EQ(lines[21], "à bientôt");
}

TEST_F(StdioFileExTest, DecodingStopsAfterFiveHundredAndOnePlainLines) {
  // With 500 plain lines the accented one is number 501 and is still examined; with 501 it is
  // number 502 and comes too late.
  for (int plain : {500, 501}) {
    std::string content;
    for (int i = 0; i < plain; ++i) content += "x\r\n";
    content += "\xC3\xA9\r\n";
    std::vector<std::string> lines = ReadLines(Write(content));
    ASSERT_EQ(lines.size(), static_cast<size_t>(plain + 1));
    // The undecided file is ANSI from the 502nd line on: the bytes C3 A9 are two letters.
    EXPECT_EQ(lines.back(), plain == 500 ? "é" : "Ã©") << plain;
  }
}

// The first accented line is not valid UTF-8, which settles the whole file as Windows-1252. The
// last line stays two letters although its bytes alone would form é. The literal is split after
// \xE7 because the following "a" would otherwise be read as another hex digit.
TEST_F(StdioFileExTest, AccentedAnsiTextIsNotTakenForUtf8) {
  // Windows-1252: "Élève" then "ça coûte 5 €", then a line that would be valid UTF-8.
  std::string content =
      "\xC9l\xE8ve\r\n\xE7"
      "a co\xFBte 5 \x80\r\n\xC3\xA9\r\n";
  EXPECT_EQ(ReadLines(Write(content)), (std::vector<std::string>{"Élève", "ça coûte 5 €", "Ã©"}));
}

// Windows-1252 has no character for 81, so it is read as U+0081, which is C2 81 in UTF-8, and
// written back as 81. Such a file can be read and saved without losing bytes.
TEST_F(StdioFileExTest, UndefinedCodePageBytesKeepTheirNumber) {
  std::vector<std::string> lines = ReadLines(Write("a\x81z\xE9"));
  EXPECT_EQ(lines, (std::vector<std::string>{"a\xC2\x81z\xC3\xA9"}));
  EXPECT_EQ(Bytes(WriteLines(lines, 0)), "a\x81z\xE9\r\n");
}

TEST_F(StdioFileExTest, AnUnreadableFileIsReportedAsAnError) {
  CStdioFileEx file;
  std::string error;
  EXPECT_FALSE(file.Open(m_dir.File("missing.txt"), kReadText, &error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
  EXPECT_FALSE(file.IsOpen());
  std::string line;
  EXPECT_FALSE(file.ReadString(line));

  EXPECT_FALSE(file.Open(m_dir.Path(), kReadText, &error)) << "a folder is no text file";
  EXPECT_NE(error, "");

  // A constructor has no result to return, so a failed open shows only through IsOpen and
  // LastError.
  CStdioFileEx opened(m_dir.File("missing.txt"), kReadText);
  EXPECT_FALSE(opened.IsOpen());
  EXPECT_NE(opened.LastError(), "");
}

TEST_F(StdioFileExTest, PositionAndLengthFollowTheStream) {
  std::string path = Write("ab\r\ncd\r\n");
  CStdioFileEx file(path, kReadText);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.GetLength(), 8);
  std::string line;
  ASSERT_TRUE(file.ReadString(line));
  // The position counts bytes in the file, including the removed line end: two letters and "\r\n"
  // make 4.
  EXPECT_EQ(file.GetPosition(), 4);
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "ab");
}
