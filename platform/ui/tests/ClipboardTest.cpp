/*
 * Checks that clipboard data survives byte for byte, both inside this program and across two
 * processes. The in-process tests put several formats at once and read them back, then try
 * replacement, emptying and refusal of a bad format. The others start the helper program, which
 * reads what this one put or serves data for it to read, with files carrying the expected bytes
 * between them. Tests of the fixture need a display and leave the clipboard empty, so none depends
 * on what an earlier one put.
 */
#include "platform/ui/Clipboard.h"
#include "platform/ui/testing/HelperProcess.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace platform::ui;

namespace {

// The product alone would repeat after 256 bytes; mixing in i >> 8 makes the blocks differ, so a
// lost or swapped block shows. With seed 1, byte 0 is 1, while byte 256 is (7936 + 1) ^ 1 = 7936,
// cut to 0.
std::vector<std::uint8_t> Pattern(size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + seed) ^ (i >> 8));
  return bytes;
}

// Takes the string's full length, embedded zero bytes included, and adds no terminator.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// helper is started on it.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// expected bytes.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Clipboard : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  // TearDown also runs after a skipped SetUp, so the display is checked again before the clipboard
  // is touched.
  void TearDown() override {
    if (nuvtest::HasDisplay()) EmptyClipboard();
  }
  unsigned m_question = RegisterClipboardFormat("NuvraQuestion");
  unsigned m_response = RegisterClipboardFormat("NuvraResponse");
  unsigned m_routing = RegisterClipboardFormat("NuvraRouting");
  unsigned m_control = RegisterClipboardFormat("NuvraControl");
};

// Registration needs no display, so this test stands outside the fixture. Asking again for a name
// must return the same id; an empty name gives 0, and an id nobody registered has an empty name.
TEST(ClipboardFormats, ANameGivesOneIdForTheLifeOfTheProgram) {
  unsigned a = RegisterClipboardFormat("NuvraQuestion");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("NuvraQuestion"), a);
  unsigned b = RegisterClipboardFormat("NuvraRouting");
  EXPECT_NE(a, b);
  EXPECT_EQ(ClipboardFormatName(a), "NuvraQuestion");
  EXPECT_EQ(ClipboardFormatName(b), "NuvraRouting");
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  EXPECT_EQ(ClipboardFormatName(0xBFFF), "");
  EXPECT_EQ(ClipboardFormatName(0xFFFF), "");
}

TEST_F(Clipboard, SeveralFormatsPutAtOnceReadBackByteForByte) {
  const std::vector<CClipboardItem> items = {
      {m_question, Pattern(300000, 1)},  // larger than one X transfer
      {m_response, {0, 0, 0, 255, 13, 10, 0}},
      {m_routing, Pattern(4097, 3)},
      {CF_UNICODETEXT, Bytes("Très satisfait\r\nPlutôt satisfait\r\n")},
  };
  std::string error;
  ASSERT_TRUE(SetClipboardData(items, &error)) << error;
  for (const auto& item : items) {
    EXPECT_TRUE(IsClipboardFormatAvailable(item.format));
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(GetClipboardData(item.format, got)) << ClipboardFormatName(item.format);
    EXPECT_EQ(got, item.bytes) << ClipboardFormatName(item.format);
  }
  EXPECT_FALSE(IsClipboardFormatAvailable(m_control));
  // The 42 is a marker: a failed read must leave the caller's vector as it was, not clear it.
  std::vector<std::uint8_t> none{42};
  EXPECT_FALSE(GetClipboardData(m_control, none));
  EXPECT_EQ(none, (std::vector<std::uint8_t>{42}));
}

TEST_F(Clipboard, PuttingReplacesEverythingThatWasThere) {
  ASSERT_TRUE(SetClipboardData({{m_question, {1}}, {m_routing, {2}}}));
  ASSERT_TRUE(SetClipboardData({{m_control, {3}}}));
  EXPECT_FALSE(IsClipboardFormatAvailable(m_question));
  EXPECT_FALSE(IsClipboardFormatAvailable(m_routing));
  EXPECT_TRUE(IsClipboardFormatAvailable(m_control));
  EmptyClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(m_control));
}

TEST_F(Clipboard, AnUnregisteredFormatIsRefusedAndNothingChanges) {
  ASSERT_TRUE(SetClipboardData({{m_question, {7}}}));
  std::string error;
  // The first item is valid, yet one bad id refuses the whole set, and the earlier contents stay
  // available.
  EXPECT_FALSE(SetClipboardData({{m_routing, {1}}, {0xC7FF, {2}}}, &error));
  EXPECT_NE(error.find("unregistered"), std::string::npos);
  EXPECT_TRUE(IsClipboardFormatAvailable(m_question));
  EXPECT_FALSE(IsClipboardFormatAvailable(0xC7FF));
}

TEST_F(Clipboard, AnotherProgramReadsWhatThisOnePut) {
  nuvtest::CTempFolder folder;
  const auto question = Pattern(70000, 5), control = Pattern(3, 9);
  ASSERT_TRUE(SetClipboardData({{m_question, question}, {m_control, control}}));
  struct Case {
    std::string format;
    std::vector<std::uint8_t> expected;
    int exitCode;
  };
  const Case cases[] = {{"NuvraQuestion", question, 0}, {"NuvraControl", control, 0}, {"NuvraRouting", {}, 2}};
  for (const auto& c : cases) {
    std::string out = folder.File(c.format + ".bin");
    nuvtest::CHelperProcess helper("platform_ui_clipboard_helper", {"get", c.format, out});
    ASSERT_TRUE(helper.Started());
    // The data belongs to this process, which has to answer the helper's requests while it waits
    // for the exit code.
    EXPECT_EQ(helper.ServeUntilExit(), c.exitCode) << c.format;
    // With exit code 2 the helper leaves before it opens the output file, so there is nothing to
    // compare.
    if (c.exitCode == 0) {
      EXPECT_EQ(ReadFile(out), c.expected) << c.format;
    }
  }
}

TEST_F(Clipboard, ThisProgramReadsWhatAnotherOnePut) {
  nuvtest::CTempFolder folder;
  // The length is given because a plain literal would stop at the zero byte: 11 characters, the
  // zero and "tail" make 16.
  const auto question = Pattern(200000, 11), routing = Bytes(std::string("<Routings/>\0tail", 16));
  WriteFile(folder.File("q"), question);
  WriteFile(folder.File("r"), routing);
  WriteFile(folder.File("t"), Bytes("Réponse 1\r\n"));
  nuvtest::CHelperProcess helper("platform_ui_clipboard_helper", {"put", "NuvraQuestion", folder.File("q"), "NuvraRouting", folder.File("r"), "text",
                         folder.File("t")});
  ASSERT_TRUE(helper.Started());
  // The helper prints this line after its put has succeeded; reading the clipboard earlier could
  // find the old contents.
  ASSERT_EQ(helper.ReadLine(), "ready");
  std::vector<std::uint8_t> got;
  ASSERT_TRUE(GetClipboardData(m_question, got));
  EXPECT_EQ(got, question);
  ASSERT_TRUE(GetClipboardData(m_routing, got));
  EXPECT_EQ(got, routing);
  ASSERT_TRUE(GetClipboardData(CF_UNICODETEXT, got));
  EXPECT_EQ(got, Bytes("Réponse 1\r\n"));
  EXPECT_FALSE(IsClipboardFormatAvailable(m_control));
}

// This program copies, another one copies after it, and this one pastes: it
// gets the other program's bytes, whatever loss notice is still unread here.
TEST_F(Clipboard, WhatAnotherProgramPutAfterThisOneIsWhatThisOneReads) {
  nuvtest::CTempFolder folder;
  for (int round = 0; round < 3; ++round) {
    // Seeds change with the round (20 and 40, then 21 and 41), so bytes left from this program or
    // from an earlier round cannot pass for the right ones.
    ASSERT_TRUE(SetClipboardData({{m_routing, Pattern(100, 20 + round)}, {m_question, {1, 2}}}));
    const auto theirs = Pattern(5000, 40 + round);
    WriteFile(folder.File("r"), theirs);
    nuvtest::CHelperProcess helper("platform_ui_clipboard_helper", {"put", "NuvraRouting", folder.File("r")});
    ASSERT_TRUE(helper.Started());
    ASSERT_EQ(helper.ReadLine(), "ready") << "round " << round;
    std::vector<std::uint8_t> got;
    nuvtest::CHangGuard guard(30);
    ASSERT_TRUE(GetClipboardData(m_routing, got)) << "round " << round;
    EXPECT_EQ(got, theirs) << "round " << round;
    // Only this program put the question format, so it must be gone once the other has taken the
    // clipboard.
    EXPECT_FALSE(IsClipboardFormatAvailable(m_question)) << "round " << round;
  }
}

}  // namespace
