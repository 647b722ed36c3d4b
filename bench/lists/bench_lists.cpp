// The report list's engine under a big report: --size=N rows by 8 columns
// filled through the owner's calls, sorted by the natural order of a text
// column, a column hidden and shown, the last page read. Prints each step's
// time and how many texts the shadow and the window hold.
// --steps=fill stops after the fill (the yardstick for farm-bench --vs).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "tools/lists/CompareNatural.h"
#include "tools/lists/ListBase.h"

namespace {

// A window that keeps what a real one keeps: column widths and the row
// count, never a text.
class CCountingWindow : public nuvratools::CListWindow {
 public:
  std::vector<int> widths;
  long count = 0;
  long textsAsked = 0;
  bool InsertWindowColumn(int at, const std::string&, int, int width) override {
    widths.insert(widths.begin() + at, width);
    return true;
  }
  bool DeleteWindowColumn(int at) override {
    widths.erase(widths.begin() + at);
    return true;
  }
  int GetWindowColumnWidth(int at) const override { return widths[at]; }
  bool SetWindowColumnWidth(int at, int width) override {
    widths[at] = width;
    return true;
  }
  void SetWindowColumnHeader(int, const std::string&, int) override {}
  void ShowSortMark(int, bool) override {}
  void SetSelectedColumn(int) override {}
  void SetWindowItemCount(long n) override { count = n; }
  void RefreshItem(long) override {}
  void RefreshAll() override {}
  void SetCheckBoxes(bool) override {}
  int TextWidth(const std::string& text) const override {
    return 7 * static_cast<int>(text.size());
  }
  int ScreenDepth() const override { return 24; }
  nuvratools::SListColour BackgroundColour() const override { return {255, 255, 255}; }
  std::vector<long> SelectedItems() const override { return {}; }
  long FocusedItem() const override { return -1; }
  bool WindowCellBounds(long, int, nuvratools::SListRect&) const override { return false; }
  bool ItemBounds(long, nuvratools::SListRect&) const override { return false; }
  long ItemAt(int, int) const override { return -1; }
  int StateImageWidth() const override { return 0; }
};

std::string Join(const char* prefix, long n) {
  std::string text(prefix);
  text += std::to_string(n);
  return text;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = nuvbench::TakeSize(argc, argv, 100000);
  const bool fillOnly = argc > 1 && std::strcmp(argv[1], "--steps=fill") == 0;
  CCountingWindow window;
  nuvratools::CListBase list;
  list.AttachWindow(&window);
  const char* headers[] = {"Assert", "Question", "Interviews", "Message",
                           "Script", "Level",    "Code",       "Note"};
  for (int c = 0; c < 8; ++c) {
    nuvratools::SListColumn column;
    column.text = headers[c];
    column.width = 80;
    list.InsertColumn(c, column);
    if (c > 0) list.EnableColumnHiding(c, true);
  }

  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < rows; ++i) {
    // Names whose numbers sort differently as text and as numbers.
    const long n = (i * 7919) % rows;
    const long item = list.InsertItem(i, Join("assert", n), i);
    list.SetItemText(item, 1, Join("Q", n % 997));
    list.SetItemText(item, 2, std::to_string((n * 37) % 100000));
    list.SetItemText(item, 3, Join("Answer out of range for question number ", n % 500));
    list.SetItemText(item, 4, Join("script", n % 13));
    list.SetItemText(item, 5, std::to_string(n % 4));
    list.SetItemText(item, 6, Join("c", n % 50));
    list.SetItemText(item, 7, n % 3 ? "" : "checked by hand");
  }
  const double fill = Seconds(start);
  std::printf("rows %ld columns 8\nfill %.3f s\n", rows, fill);
  if (fillOnly) return 0;

  // The owner's comparison: natural order of column 0, found by item data.
  start = std::chrono::steady_clock::now();
  std::vector<const std::string*> key(rows);
  for (long i = 0; i < rows; ++i) key[list.GetItemData(i)] = list.CellText(i, 0);
  list.SortItems([&](std::intptr_t a, std::intptr_t b,
                     std::intptr_t) { return nuvratools::CompareNatural(*key[a], *key[b], true); },
                 0);
  list.SetSortColumn(1);
  const double sort = Seconds(start);
  std::printf("sort %.3f s (first %s, last %s)\n", sort, list.GetItemText(0, 0).c_str(),
              list.GetItemText(rows - 1, 0).c_str());

  start = std::chrono::steady_clock::now();
  list.ShowColumn(3, false);
  const double hide = Seconds(start);
  start = std::chrono::steady_clock::now();
  list.ShowColumn(3, true);
  const double show = Seconds(start);
  std::printf("hide %.6f s\nshow %.6f s\n", hide, show);

  // Scrolled to the end: the window asks for the texts of its last page.
  start = std::chrono::steady_clock::now();
  std::size_t drawn = 0;
  for (long i = std::max(0L, rows - 40); i < rows; ++i)
    for (int at = 0; at < static_cast<int>(window.widths.size()); ++at)
      if (const std::string* text = list.CellText(i, list.LogicalOfWindow(at)))
        drawn += text->size();
  std::printf("last page %.6f s (%zu characters)\n", Seconds(start), drawn);

  long texts = 0;
  for (long i = 0; i < rows; ++i)
    for (int c = 0; c < 8; ++c) texts += list.CellText(i, c) ? 1 : 0;
  std::printf("texts in the shadow %ld, in the window 0\n", texts);
  const bool ok = fill < 1 && sort < 1 && hide < 0.1 && show < 0.1;
  std::printf("%s\n", ok ? "within bounds" : "OUT OF BOUNDS");
  return ok ? 0 : 1;
}
