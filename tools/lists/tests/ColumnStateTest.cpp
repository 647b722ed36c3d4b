// The saved column layout: bytes out and back, through the profile and a
// restart of it, and hostile states that must leave the list as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/lists/ListBase.h"
#include "tools/lists/tests/FakeListWindow.h"

using nuvratools::CListBase;
using nuvratools::SListColumn;

namespace {

// A list on a recording window with columns A, B, C, D, 50, 60, 70 and 80 wide by default; every
// column but the first may be hidden. The window is declared before the list so that it is
// destroyed after it, as the list holds a pointer to it.
struct SStateList {
  nuvtest::CFakeListWindow window;
  CListBase list;
  explicit SStateList(int columns = 4) {
    list.AttachWindow(&window);
    for (int c = 0; c < columns; ++c) {
      SListColumn column;
      column.text = std::string(1, static_cast<char>('A' + c));
      column.width = 50 + 10 * c;
      list.InsertColumn(c, column);
      if (c > 0) list.EnableColumnHiding(c, true);
    }
  }
  // Everything a user sees of the layout.
  std::string Layout() {
    std::string s;
    for (const auto& c : window.columns) s += c.text + ":" + std::to_string(c.width) + " ";
    s += "sort " + std::to_string(list.GetSortColumn()) + " order";
    for (int o : list.GetColumnOrderArray()) s += " " + std::to_string(o);
    // The window has only the shown columns, so the widths of hidden ones are read from the list
    // itself.
    for (int c = 0; c < list.GetColumnCount(); ++c) {
      SListColumn column;
      list.GetColumn(c, column);
      s += " w" + std::to_string(column.width);
    }
    return s;
  }
};

// Writes four bytes, lowest first, at offset `at`; the buffer must already reach that far. Going
// through unsigned keeps the shift well defined for negative numbers: -4 becomes FC FF FF FF.
void Put(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
  for (int k = 0; k < 4; ++k)
    b[at + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
}

TEST(ColumnState, BytesRoundTripIntoAFreshList) {
  SStateList a;
  a.list.ShowColumn(2, false);
  a.list.SetColumnWidth(2, 123);
  a.list.SetColumnWidth(3, 99);
  a.list.SetColumnOrderArray({3, 0, 2, 1});
  a.list.SetSortColumn(-4);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(a.list.GetColumnState(bytes));
  // The state starts with two 4-byte numbers, the column count and the sort column. Nine bytes
  // follow for each column: a shown flag, the width at +1 and the order at +5. Four columns make
  // 44 bytes.
  ASSERT_EQ(bytes.size(), 8u + 9u * 4u);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[4], 0xFC);  // -4, little-endian
  EXPECT_EQ(bytes[8], 1);     // column 0 is not hideable: always 1
  EXPECT_EQ(bytes[8 + 9 * 2], 0);
  EXPECT_EQ(bytes[9 + 9 * 2], 123);

  SStateList b;
  ASSERT_TRUE(b.list.RestoreColumnState(bytes.data(), bytes.size()));
  EXPECT_EQ(b.Layout(), a.Layout());
  // The literal pins the values themselves, since two equal layouts could both be wrong. C is
  // hidden and so missing from the window part, yet its width of 123 survives as w123.
  EXPECT_EQ(b.Layout(), "D:99 A:50 B:60 sort -4 order 3 0 2 1 w50 w60 w123 w99");

  CListBase empty;
  EXPECT_FALSE(empty.GetColumnState(bytes));
}

TEST(ColumnState, ProfileKeepsTheLayoutAcrossARestart) {
  nuvtest::CTempFolder folder;
  // The store has to point at the temporary folder before the list writes its state.
  platform::profile::CProfileStore::Instance().SetFolder(folder.Path());
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraTools");
  {
    // The inner block destroys the writing list before anything is read back, so the second one
    // can get its layout only from the profile.
    SStateList a;
    a.list.ShowColumn(1, false);
    a.list.SetSortColumn(3);
    ASSERT_TRUE(a.list.WriteColumnState("Lists", "Asserts"));
  }
  // A new store object reads the file again, as the next start does.
  platform::profile::CProfileStore restarted;
  restarted.SetFolder(folder.Path());
  platform::profile::ProfileValue value;
  ASSERT_TRUE(restarted.GetValue(platform::profile::ProfileRoot() + "\\Lists", "Asserts", value));
  EXPECT_EQ(value.type, platform::profile::ValueType::Binary);
  EXPECT_EQ(value.binary.size(), 8u + 36u);

  SStateList b;
  ASSERT_TRUE(b.list.ReadColumnState("Lists", "Asserts"));
  // Hidden column B is gone from the window part but keeps its place in the order and its width of
  // 60.
  EXPECT_EQ(b.Layout(), "A:50 C:70 D:80 sort 3 order 0 1 2 3 w50 w60 w70 w80");
  EXPECT_FALSE(b.list.ReadColumnState("Lists", "Missing"));
  CListBase empty;
  EXPECT_FALSE(empty.ReadColumnState("Lists", "Asserts"));
  EXPECT_FALSE(empty.WriteColumnState("Lists", "Empty"));
}

// Two outcomes are told apart here: a state whose size or count does not fit this list is passed
// over and returns true, while one with bad numbers inside returns false. Neither may change the
// layout.
TEST(ColumnState, HostileStatesLeaveTheListAsItWas) {
  SStateList source;
  std::vector<std::uint8_t> good;
  source.list.GetColumnState(good);
  struct SCase {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    bool result;
  };
  const SCase cases[] = {
      {"short by one", [](auto& b) { b.pop_back(); }, true},
      {"another count", [](auto& b) { Put(b, 0, 3); }, true},
      {"saved with five columns",
       [](auto& b) {
         // Size and count agree with each other at 53 bytes for five columns, so only the
         // comparison with the list's own four can rule this state out.
         b.resize(8 + 45);
         Put(b, 0, 5);
       },
       true},
      {"sort column beyond n", [](auto& b) { Put(b, 4, 5); }, false},
      {"sort column below -n", [](auto& b) { Put(b, 4, -5); }, false},
      {"order out of range late", [](auto& b) { Put(b, 13 + 27, 4); }, false},
      {"negative order", [](auto& b) { Put(b, 13 + 9, -1); }, false},
      {"repeated order", [](auto& b) { Put(b, 13 + 27, 0); }, false},
  };
  for (const auto& c : cases) {
    SStateList target;
    // The target starts with C hidden and sorted by B, unlike the good state, so even a partly
    // applied restore would show.
    target.list.ShowColumn(2, false);
    target.list.SetSortColumn(2);
    const std::string before = target.Layout();
    std::vector<std::uint8_t> bytes = good;
    // Offset 36 is the width of column D, and the next line sets the shown flag of C. Both come
    // before the last order number at offset 40, so a restore that applied fields while still
    // checking them would be caught.
    Put(bytes, 8 + 9 * 3 + 1, 300);  // a change that would show if applied
    bytes[8 + 9 * 2] = 1;
    c.spoil(bytes);
    EXPECT_EQ(target.list.RestoreColumnState(bytes.data(), bytes.size()), c.result) << c.what;
    EXPECT_EQ(target.Layout(), before) << c.what;
  }
  SStateList two(2);
  std::vector<std::uint8_t> state;
  two.list.GetColumnState(state);
  // Two columns allow sort values from -2 to 2, so -3 is just outside.
  Put(state, 4, -3);
  EXPECT_FALSE(two.list.RestoreColumnState(state.data(), state.size()));
  // No bytes at all count as nothing to restore, not as an error.
  EXPECT_TRUE(two.list.RestoreColumnState(nullptr, 0));
}

TEST(ColumnState, RandomBytesChangeNothingOrGiveAValidLayout) {
  std::mt19937 random(91);
  for (int round = 0; round < 3000; ++round) {
    SStateList target;
    // Every fifth round takes a random length from 0 to 59; the others take 44, the exact size for
    // four columns, so that the size check does not end most rounds at once.
    std::vector<std::uint8_t> bytes(round % 5 == 0 ? random() % 60 : 44);
    for (auto& b : bytes)
      b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 5);
    // Half the rounds get the right count, which lets the random flags, widths and orders behind
    // it be examined.
    if (bytes.size() >= 4 && round % 2 == 0) Put(bytes, 0, 4);
    const std::string before = target.Layout();
    const bool ok = target.list.RestoreColumnState(bytes.data(), bytes.size());
    if (!ok) {
      ASSERT_EQ(target.Layout(), before);
    }
    // Whether or not the bytes were accepted, the order must still hold each column once and
    // column 0 must stay shown, even if its flag byte was 0.
    std::vector<int> order = target.list.GetColumnOrderArray();
    std::sort(order.begin(), order.end());
    ASSERT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_TRUE(target.list.IsColumnShown(0));
  }
}

}  // namespace
