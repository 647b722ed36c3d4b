// NuvraEntry's text file: the encodings it writes, byte for byte, and the
// parameter file of the geographic exchange.
#include <gtest/gtest.h>

#include "entry/core/EntryServices.h"
#include "entry/core/StdioFileEx.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using nuvraentry::CStdioFileEx;

// Writes and reads small files through CStdioFileEx and compares them byte for byte with what the
// encodings call for. Text is UTF-8 on the program's side and is converted on the way to and from
// the file, so Bytes goes round the class to fetch the raw content. The last test does the same
// for WriteParameterLines, whose output has to be ANSI.
std::string Bytes(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::files::ReadFile(path, bytes));
  return bytes;
}

TEST(TextFile, EncodingsTable) {
  nuvtest::CTempFolder dir;
  const std::uint32_t create = CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::typeText;
  // Texts containing zero bytes are built with an explicit length, as a plain literal would end at
  // the first zero. With two writes the byte order mark still appears once, at the start. A
  // character the code page lacks becomes "#": the euro sign is 0x80 in the ANSI page but "#" in
  // page 850.
  struct Case {
    std::uint32_t flags;
    int codePage;
    bool bom;
    std::vector<std::string> writes;
    std::string bytes;
  } cases[] = {
      {create | CStdioFileEx::modeUnicode, -1, true, {"Ab", "\xC3\xA9\r\n"}, std::string("\xFF\xFE" "A\0b\0\xE9\0\r\0\n\0", 12)},
      {create, 65001, true, {"caf\xC3\xA9", "!"}, "\xEF\xBB\xBF" "caf\xC3\xA9!"},
      {create, -1, true, {"caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD\r\n"}, "caf\xE9 \x80 #\r\n"},  // no BOM in the ANSI page
      {create, 1252, false, {"\xC5\x93"}, "\x9C"},
      {create, 850, true, {"\xC3\xA9\xE2\x82\xAC"}, "\x82#"},
      {create | CStdioFileEx::modeUnicode, -1, false, {"x"}, std::string("x\0", 2)},
  };
  // Raised when the path is made, so the case number in a failure message counts from 1.
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir.File("f" + std::to_string(n++));
    CStdioFileEx file;
    file.m_codePage = c.codePage;
    file.m_writeBOM = c.bom;
    ASSERT_TRUE(file.Open(path, c.flags)) << file.GetLastError();
    // Text mode is asked for but binary is what gets opened, so line ends reach the file exactly
    // as given, with no second carriage return added.
    EXPECT_EQ(file.GetOpenFlags() & CStdioFileEx::typeText, 0u);
    EXPECT_NE(file.GetOpenFlags() & CStdioFileEx::typeBinary, 0u);
    for (const std::string& w : c.writes) EXPECT_TRUE(file.WriteString(w));
    file.Close();
    EXPECT_EQ(Bytes(path), c.bytes) << "case " << n;
  }
}

TEST(TextFile, LongLinesAndTheReplacementCharacter) {
  nuvtest::CTempFolder dir;
  CStdioFileEx file;
  file.m_replacement = '?';
  ASSERT_TRUE(file.Open(dir.File("long"), CStdioFileEx::modeCreate | CStdioFileEx::modeWrite));
  std::string line;
  // Each round adds 5 bytes of UTF-8 and yields 2 in the file, one for the accented letter and one
  // for the replacement: 15000 bytes in, 6000 out.
  for (int i = 0; i < 3000; ++i) line += "\xC3\xA9\xE4\xB8\xAD";  // 6000 bytes once converted
  EXPECT_TRUE(file.WriteString(line));
  EXPECT_EQ(file.GetLength(), 6000);
  EXPECT_EQ(file.GetPosition(), 6000);
  file.Close();
  const std::string bytes = Bytes(dir.File("long"));
  ASSERT_EQ(bytes.size(), 6000u);
  EXPECT_EQ(bytes.substr(0, 4), "\xE9?\xE9?");
  EXPECT_EQ(file.GetPosition(), -1);  // no file: a clear failure
  EXPECT_FALSE(file.GetLastError().empty());
}

// The 16-bit file is recognised by its mark alone, with no setting made beforehand. Its last line
// has no line end and is still returned; only the read after it fails.
TEST(TextFile, ReadingSkipsTheByteOrderMarkAndCarriageReturns) {
  nuvtest::CTempFolder dir;
  ASSERT_TRUE(platform::files::WriteFileAtomic(dir.File("u16"), std::string("\xFF\xFE" "a\0\r\0\n\0\xE9\0", 10)));
  CStdioFileEx file;
  ASSERT_TRUE(file.Open(dir.File("u16"), CStdioFileEx::modeRead));
  EXPECT_TRUE(file.IsUnicode());
  std::string line;
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "a");
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "\xC3\xA9");
  EXPECT_FALSE(file.ReadString(line));
  ASSERT_TRUE(platform::files::WriteFileAtomic(dir.File("ansi"), "caf\xE9\r\nx"));
  // The same object is used again, so this also shows that the 16-bit state of the earlier file is
  // not carried over.
  ASSERT_TRUE(file.Open(dir.File("ansi"), CStdioFileEx::modeRead));
  EXPECT_FALSE(file.IsUnicode());
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "caf\xC3\xA9");
}

TEST(TextFile, TheParameterFileIsAnsiWithCrLfAndNoByteOrderMark) {
  nuvtest::CTempFolder dir;
  ASSERT_TRUE(nuvraentry::WriteParameterLines(dir.File("geoparam.dta"), {"Proc=i", "Ville=S\xC3\xA8te \xE2\x98\x95"}));
  // Each line gets its own CR LF, the last one included, and the character missing from the ANSI
  // page is written as "#".
  EXPECT_EQ(Bytes(dir.File("geoparam.dta")), "Proc=i\r\nVille=S\xE8te #\r\n");
  EXPECT_FALSE(platform::files::FileExists(dir.File("geoparam.dta.part")));
  // A folder that does not exist: false, nothing left behind.
  EXPECT_FALSE(nuvraentry::WriteParameterLines(dir.File("none/geoparam.dta"), {"x"}));
}

}  // namespace
