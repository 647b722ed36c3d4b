// A saved column layout as the profile may hold it after another version or
// a hand edit: any bytes restore without a crash, and either change nothing
// (refused) or leave a list whose orders are a permutation with column 0
// shown, which saves back to bytes that restore to the same layout.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tools/lists/ListBase.h"
#include "tools/lists/tests/FakeListWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nuvtest::CFakeListWindow window;
  nuvratools::CListBase list;
  list.AttachWindow(&window);
  const int columns = size > 0 ? 1 + data[0] % 6 : 3;
  for (int c = 0; c < columns; ++c) {
    nuvratools::SListColumn column;
    column.text = std::string(1, static_cast<char>('A' + c));
    column.width = 40 + c;
    list.InsertColumn(c, column);
    if (c > 0) list.EnableColumnHiding(c, true);
  }
  std::vector<std::uint8_t> before;
  list.GetColumnState(before);
  const std::uint8_t* state = size > 0 ? data + 1 : data;
  const std::size_t stateSize = size > 0 ? size - 1 : 0;
  const bool ok = list.RestoreColumnState(state, stateSize);
  std::vector<std::uint8_t> after;
  list.GetColumnState(after);
  if (!ok) NUV_FUZZ_CHECK(after == before);
  std::vector<int> order = list.GetColumnOrderArray();
  std::sort(order.begin(), order.end());
  for (int k = 0; k < columns; ++k) NUV_FUZZ_CHECK(order[k] == k);
  NUV_FUZZ_CHECK(list.IsColumnShown(0));
  NUV_FUZZ_CHECK(static_cast<int>(window.columns.size()) <= columns);

  nuvtest::CFakeListWindow window2;
  nuvratools::CListBase again;
  again.AttachWindow(&window2);
  for (int c = 0; c < columns; ++c) {
    nuvratools::SListColumn column;
    column.text = std::string(1, static_cast<char>('A' + c));
    again.InsertColumn(c, column);
    if (c > 0) again.EnableColumnHiding(c, true);
  }
  NUV_FUZZ_CHECK(again.RestoreColumnState(after.data(), after.size()));
  std::vector<std::uint8_t> third;
  again.GetColumnState(third);
  NUV_FUZZ_CHECK(third == after);
  return 0;
}
