// Captions and pasted HTML in the caption editor: the document tree, the
// clean, the caption form and the table commands on whatever the bytes
// build. Each line of the second half is one page message to the
// select-questions reader, whose kept chunks never pass its cap.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authoring/testrun/browser/BrowserRules.h"
#include "authoring/testrun/htmledit/HtmlDocument.h"
#include "authoring/testrun/htmledit/HtmlText.h"
#include "fuzz/FuzzCheck.h"

using namespace duvodi::htmledit;

namespace {

// Whether a tree stays within what the parser builds: a node deeper than
// that (an edit may nest text one level further) cannot read back as written.
bool WithinParsedDepth(const CHtmlNode& top) {
  std::vector<std::pair<const CHtmlNode*, std::size_t>> pending{{&top, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > kMaxParsedDepth + 1) return false;
    for (const auto& child : node->GetChildren()) pending.emplace_back(child.get(), depth + 1);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cHtmlDocument document;
  document.GetBody(true)->SetInnerHTML(text);
  document.CleanDocument();
  const std::string cleaned = document.GetBody(false)->GetInnerHTML();
  // What the document writes, it reads back the same, as deep as it parses.
  cHtmlDocument view;
  view.GetBody(true)->SetInnerHTML(cleaned);
  NUV_FUZZ_CHECK(WithinParsedDepth(*view.GetBody(false)));
  if (WithinParsedDepth(*document.GetBody(false)))
    NUV_FUZZ_CHECK(view.GetBody(false)->GetInnerHTML() == cleaned);
  (void)CaptionForm(text);
  (void)CaptionForm(cleaned);
  (void)ToAsciiEntities(text);
  (void)CssLengthToPixels(text);
  for (const auto& table : document.GetHtmlElement().FindAll("TABLE")) {
    cHtmlTable t = document.Table(table.get());
    int rows = 0, columns = 0;
    std::vector<int> matrix;
    if (!t.GetCellMatrix(rows, columns, matrix) || columns > 64) continue;
    t.InsertColumn(columns / 2);
    t.InsertRow(rows, -1);
    if (auto cells = GetCells(*t.GetRows().front()); !cells.empty()) {
      Split(*cells.front(), document);
      MergeWithNext(*cells.front(), document);
    }
    t.DeleteRow(0);
  }

  duvodi::testrun::CSelectionReader reader;
  std::string selection;
  for (std::size_t at = size / 2; at < size;) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = size;
    reader.OnMessage(text.substr(at, end - at), selection);
    NUV_FUZZ_CHECK(reader.GetChunkCount() <= duvodi::testrun::CSelectionReader::kMaxChunks);
    at = end + 1;
  }
  return 0;
}
