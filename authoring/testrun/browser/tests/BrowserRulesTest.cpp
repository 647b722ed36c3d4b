// The browser windows' rules without a window.
#include <gtest/gtest.h>

#include "authoring/testrun/browser/BrowserRules.h"

using namespace duvodi::testrun;

TEST(PageMessages, PrefixesInAnyCaseAndBothSpellings) {
  CPageMessageAssembler a;
  std::optional<std::string> m;
  struct Case {
    const char* address;
    bool handled;
    const char* message;  // null: none
  } cases[] = {
      {"file:///tmp/KVMSG_hello", true, "hello"},
      {"file:///tmp/admsg_findidentity?nuvraidentity=false", true,
       "findidentity?nuvraidentity=false"},
      {"C:\\x\\kvmsg_a=1", true, "a=1"},
      {"http://localhost/NuvraExt.dll?Action=x", false, nullptr},
      {"file:///tmp/page.htm", false, nullptr},
  };
  for (const auto& c : cases) {
    // OnAddress sees what follows the last slash or backslash: "C:\x\kvmsg_a=1" arrives as
    // "kvmsg_a=1" and gives "a=1". A query after "?" stays part of the message.
    EXPECT_EQ(a.OnAddress(AddressFileName(c.address), m) == CPageMessageAssembler::Kind::Handled,
              c.handled)
        << c.address;
    // `m` is shared by the cases, so the fourth one also proves that OnAddress clears a message
    // left by the previous call.
    EXPECT_EQ(m.has_value(), c.message != nullptr) << c.address;
    if (m && c.message) {
      EXPECT_EQ(*m, c.message);
    }
  }
}

TEST(PageMessages, ChunksAreJoinedInSlotOrderAndOlderMessagesIgnored) {
  CPageMessageAssembler a;
  std::optional<std::string> m;
  // A chunk carries the message id, then its slot; a start carries the id, then the slot count,
  // and its text fills slot 1. Here "c" lands in slot 3 before the count is known.
  a.OnAddress("kvchnk_6_3_c", m);
  EXPECT_FALSE(m);
  a.OnAddress("kvstart_6_3_a", m);
  EXPECT_FALSE(m);
  a.OnAddress("kvchnk_5_2_old", m);  // a lower id: ignored
  EXPECT_FALSE(m);
  // Slot 2 was the last gap, so this call completes message 6: a, b, c.
  a.OnAddress("kvchnk_6_2_b", m);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, "abc");
  a.OnAddress("kvstart_7_x_a", m);  // not numbers: dropped
  EXPECT_FALSE(m);
  // The malformed start did not advance the id to 7, so message 6 is still the newest.
  EXPECT_EQ(a.GetMessageId(), 6);
}

TEST(PageMessages, ACountOrIndexOutsideOneTo4096IsDroppedWithoutAllocating) {
  CPageMessageAssembler a;
  std::optional<std::string> m;
  for (const char* address :
       {"kvstart_1_0_a", "kvstart_1_-5_a", "kvstart_1_4097_a", "kvstart_1_2000000000_a",
        "kvchnk_1_0_a", "kvchnk_1_4097_a", "kvchnk_1_99999999999_a", "kvchnk_1_-1_a"}) {
    // A dropped message is still Handled: it is recognised as the page's own, but it reserves no
    // slots, whatever count it claims.
    EXPECT_EQ(a.OnAddress(address, m), CPageMessageAssembler::Kind::Handled) << address;
    EXPECT_FALSE(m) << address;
    EXPECT_EQ(a.GetSlotCount(), 0u) << address;
  }
  // The upper limit itself is accepted, and the slots are made at the start message, before the
  // other chunks come.
  a.OnAddress("kvstart_1_4096_a", m);
  EXPECT_EQ(a.GetSlotCount(), 4096u);
}

TEST(SelectionReader, ChunksInAnyOrderAreImportedOnceAfterTheLast) {
  using K = CSelectionReader::Kind;
  CSelectionReader r;
  std::string text;
  // The text is handed over still percent-escaped; decoding is left to the importer.
  EXPECT_EQ(r.OnMessage("KVMSG_%3Cq%3E", text), K::Complete);
  EXPECT_EQ(text, "%3Cq%3E");
  // The order of the numbers differs from CPageMessageAssembler: here the start gives the count
  // (3) first and then the id (9), while the chunks give the id and then the index.
  EXPECT_EQ(r.OnMessage("kvstart_3_9_a", text), K::Pending);
  EXPECT_EQ(r.OnMessage("kvchnk_9_3_c", text), K::Pending);
  EXPECT_EQ(r.OnMessage("kvchnk_9_2_b", text), K::Complete);
  EXPECT_EQ(text, "abc");
  // Before any start: chunk 1 imports at once; chunk 2 waits for chunk 1.
  CSelectionReader early;
  // With no start there is no known count, so the reader holds "y" until the run from chunk 1 has
  // no gap.
  EXPECT_EQ(early.OnMessage("kvchnk_0_2_y", text), K::Pending);
  EXPECT_EQ(early.OnMessage("kvchnk_0_1_x", text), K::Complete);
  EXPECT_EQ(text, "xy");
  EXPECT_EQ(early.OnMessage("other.htm", text), K::NotAMessage);
}

TEST(SelectionReader, HostileMessagesEndWithinBoundsOrWithAClearMessage) {
  using K = CSelectionReader::Kind;
  CSelectionReader r;
  std::string text;
  // Huge or broken counts size nothing.
  for (const char* m : {"kvstart_2000000000_1_a", "kvstart_-1_1_a", "kvstart_0_1_a",
                        "kvstart_x_1_a", "kvchnk_1_99999999999_a", "kvchnk_1_2000000000_a",
                        "kvchnk_1_0_a", "kvstart_", "kvchnk_1"}) {
    // Pending means the message is swallowed without a result. At most one chunk may be kept,
    // however large the number it names.
    EXPECT_EQ(r.OnMessage(m, text), K::Pending) << m;
    EXPECT_LE(r.GetChunkCount(), 1u) << m;
  }
  // Chunks adding up past the cap: dropped, with the message, and the reader starts afresh.
  const std::string big(CSelectionReader::kMaxTotalBytes / 4 + 1, 'z');
  EXPECT_EQ(r.OnMessage("kvstart_4096_1_" + big, text), K::Pending);
  K last = K::Pending;
  // Each chunk is just over a quarter of the cap, so the start and chunks 2 to 4 together exceed
  // it. The loop stops at the first answer other than Pending and has one chunk to spare.
  for (int k = 2; k <= 5 && last == K::Pending; ++k)
    last = r.OnMessage("kvchnk_1_" + std::to_string(k) + "_" + big, text);
  EXPECT_EQ(last, K::TooLarge);
  EXPECT_NE(text.find("n'est pas importée"), std::string::npos) << text;
  EXPECT_EQ(r.GetChunkCount(), 0u);
  // Re-sending one chunk replaces it instead of adding up.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r.OnMessage("kvstart_2_1_" + big, text), K::Pending);
  // Twenty copies would come to more than five times the cap if they added up. One copy counts, so
  // chunk 2 of 2 completes the text with a single extra byte.
  EXPECT_EQ(r.OnMessage("kvchnk_1_2_b", text), K::Complete);
  EXPECT_EQ(text.size(), big.size() + 1);
  // The cap holds for an unchunked message too: one byte over is refused.
  EXPECT_EQ(r.OnMessage("kvmsg_" + std::string(CSelectionReader::kMaxTotalBytes + 1, 'q'), text),
            K::TooLarge);
}

TEST(LetThrough, FileAddressesPassOnceRefreshIsCancelledNavigateLetsThroughAgain) {
  CLetThroughList list;
  using D = CLetThroughList::Decision;
  EXPECT_EQ(list.Decide("HTTP://localhost/x", false), D::Proceed);
  // The second argument, true here, turns the answer for a file address into SendPost.
  EXPECT_EQ(list.Decide("file:///tmp/p.htm", true), D::SendPost);
  EXPECT_EQ(list.Decide("res://ieframe.dll/dnserrordiagoff.htm#x", false), D::Cancel);
  // Deciding alone records nothing: the same address was decided just above and is still put to
  // the parent. Allowed is what marks it as passed, and Navigating takes that mark away.
  EXPECT_EQ(list.Decide("file:///tmp/p.htm", false), D::AskParent);
  list.Allowed("file:///tmp/p.htm");
  EXPECT_EQ(list.Decide("file:///tmp/p.htm", false), D::Cancel) << "the browser's own return";
  list.Navigating("file:///tmp/p.htm");
  EXPECT_EQ(list.Decide("file:///tmp/p.htm", false), D::AskParent);
}

TEST(DevicePlacement, CentredInTheHostOrScrolledWhenLarger) {
  struct Case {
    int w, h, cw, ch;
    SDevicePlacement expected;
  } cases[] = {
      {320, 480, 800, 600, {240, 60, 320, 480, 800, 600, false}},
      {320, 480, 300, 600, {0, 60, 320, 480, 320, 600, false}},
      {0, 0, 800, 600, {0, 0, 800, 600, 0, 0, true}},
      {1024, 768, 800, 600, {0, 0, 1024, 768, 1024, 768, false}},
      {321, 481, 800, 600, {239, 59, 321, 481, 800, 600, false}},
  };
  for (const auto& c : cases) {
    // Centring halves the spare room and rounds down: (800 - 320) / 2 = 240, and (800 - 321) / 2
    // gives 239. A side larger than the host starts at 0 and sets the scroll size, as 320 does in
    // a host 300 wide. A size of 0 x 0 fills the host.
    SDevicePlacement p = PlaceDevice(c.w, c.h, c.cw, c.ch);
    EXPECT_EQ(p.m_left, c.expected.m_left);
    EXPECT_EQ(p.m_top, c.expected.m_top);
    EXPECT_EQ(p.m_width, c.expected.m_width);
    EXPECT_EQ(p.m_height, c.expected.m_height);
    EXPECT_EQ(p.m_scrollWidth, c.expected.m_scrollWidth);
    EXPECT_EQ(p.m_scrollHeight, c.expected.m_scrollHeight);
    EXPECT_EQ(p.m_fill, c.expected.m_fill);
  }
}

// A lower-case x is looked for before an upper-case one: "BOX - 800 X 600" has only capitals and
// parses, while "Box" stops the search at its own x. Capabilities are what follows the first
// colon, even when no size is found.
TEST(Resolutions, EntriesParseFromTheLastX) {
  struct Case {
    const char* entry;
    bool sized;
    int w, h;
    const char* caps;
  } cases[] = {
      {"Galaxy Nexus - 720 x 1280", true, 720, 1280, ""},
      {"800 x 600", true, 800, 600, ""},
      {"BOX - 800 X 600", true, 800, 600, ""},
      {"Box - 800 X 600", false, 0, 0, ""},  // the last x is the one of "Box"
      {"Plein \xC3\xA9"
       "cran",
       false, 0, 0, ""},
      {"Simuler HTML pur:Javascript:\"\",Flash:\"\"", false, 0, 0, "Javascript:\"\",Flash:\"\""},
      {"Tab - 800 x 600:Flash:\"1\"", true, 800, 600, "Flash:\"1\""},
      {"x 600", false, 0, 0, ""},
      {"Odd - 8 0 x 600", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows that a failed parse writes 0 to both sizes instead of leaving them
    // alone.
    int w = -1, h = -1;
    std::string caps;
    EXPECT_EQ(ParseResolutionEntry(c.entry, w, h, caps), c.sized) << c.entry;
    EXPECT_EQ(w, c.w) << c.entry;
    EXPECT_EQ(h, c.h) << c.entry;
    EXPECT_EQ(caps, c.caps) << c.entry;
  }
  EXPECT_EQ(ResolutionText(320, 480),
            "screen-availWidth:320,screen-availHeight:480,screen-width:320,screen-height:480,"
            "screen-colorDepth:24,"
            "window-width:320,window-height:480");
}

TEST(Resolutions, FileLinesJoinTheBuiltInOnesOnceInOrdinalOrder) {
  auto entries =
      ResolutionEntries({"  Zed - 1 x 2 ", "iPad - 1024 x 768", "Zed - 1 x 2", "A - 3 x 4"}, "P:x");
  // The spaces around the first "Zed" line are trimmed, which makes it equal to the third line, so
  // the pair counts once.
  EXPECT_EQ(entries.size(), 14u);
  // Ordinal means byte order: capitals come before small letters, so "Zed" sorts ahead of "iPad".
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Zed - 1 x 2"), 1);
  EXPECT_EQ(entries.front(), "A - 3 x 4");
  EXPECT_EQ(ResolutionDisplay("P:x"), "P");
}

TEST(MediaWindow, AVideoIsCentredWithRoomForItsControls) {
  // The window is 50 taller than the video, 290 for 240, and that full height is centred: (768 -
  // 290) / 2 = 239 and (1024 - 320) / 2 = 352.
  SRect r = PlayerWindowRect(320, 240, 1024, 768);
  EXPECT_EQ(r.m_left, 352);
  EXPECT_EQ(r.m_top, 239);
  EXPECT_EQ(r.m_width, 320);
  EXPECT_EQ(r.m_height, 290);
}

TEST(InterviewAddress, ThePageSaysWhichInterviewItBelongsTo) {
  EXPECT_EQ(
      InterviewOfAddress(
          "http://localhost:3500/design/cgi-bin/NuvraExt.dll?Action=DoInterview&Survey=S&Intvw=12"),
      12);
  EXPECT_EQ(InterviewOfAddress("NuvraExt.dll?Intvw=3&JsonFormat=x"), 3);
  EXPECT_EQ(InterviewOfAddress("NuvraExt.dll?Action=StartSurvey&Survey=S"), -1);
  // The number must end at "&" or at the end of the address; digits followed by a letter give -1,
  // the same as no number.
  EXPECT_EQ(InterviewOfAddress("NuvraExt.dll?Intvw=3x"), -1);
  // The program ends after ".exe" in any case, which drops the arguments; a path without it is
  // kept whole.
  EXPECT_EQ(ExternalBrowserProgram("C:\\Prog\\Firefox.EXE -new"), "C:\\Prog\\Firefox.EXE");
  EXPECT_EQ(ExternalBrowserProgram("/usr/bin/firefox"), "/usr/bin/firefox");
}
