#include "authoring/testrun/htmledit/HtmlDocument.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "authoring/testrun/htmledit/HtmlText.h"

namespace duvodi::htmledit {

namespace {

// Each list names its tags as "<TAG>"; membership is a case-sensitive search.
constexpr std::string_view kRemovedWithContent =
    "<COLGROUP><SCRIPT><NOSCRIPT><FRAMESET><IFRAME><LAYER><SELECT><OBJECT><APPLET><CAPTION><MAP>";
constexpr std::string_view kInlineFormatting =
    "<A><SPAN><FONT><EM><I><STRONG><B><U><NOBR><THEAD><TFOOT><TR><TITLE>";
constexpr std::string_view kStructure =
    "<HTML><BODY><HEAD><DIV><BR><TABLE><TBODY><TR><TD><OL><UL><LI><HR><IMG><WBR><CENTER><NOSCRIPT>";
constexpr std::string_view kHeadings = "<H1><H2><H3><H4><H5><H6>";
constexpr std::string_view kRemovedAttributes[] = {"className",  "onMousedown", "onMouseover",
                                                   "onMouseout", "onClick",     "onLoad"};

bool InList(std::string_view list, const std::string& tag) {
  return list.find(tag) != std::string_view::npos;
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

int HeadingSize(const std::string& tag) {
  if (tag.size() == 4 && tag[1] == 'H' && tag[2] >= '1' && tag[2] <= '6') return 7 - (tag[2] - '0');
  return 2;
}

void Record(std::string& removed, const std::string& tag) {
  if (removed.find(tag) == std::string::npos && !(tag.size() > 1 && tag[1] == '/'))
    removed += " " + tag;
}

bool IsCell(const CHtmlNode& n) {
  return n.IsElement() && (n.GetTagName() == "TD" || n.GetTagName() == "TH");
}

const char* const kNewCell = "<DIV>&nbsp;</DIV>";

}  // namespace

cHtmlDocument::cHtmlDocument() : m_html(CHtmlNode::MakeElement("HTML")) {
  m_html->AppendChild(CHtmlNode::MakeElement("HEAD"));
  m_html->AppendChild(CHtmlNode::MakeElement("BODY"));
}

void cHtmlDocument::LoadBody(std::string_view html) {
  m_selection = nullptr;
  GetBody(true)->SetInnerHTML(html);
  CleanDocument();
}

CHtmlNode* cHtmlDocument::GetHead() {
  for (const auto& c : m_html->GetChildElements())
    if (c->GetTagName() == "HEAD") return c.get();
  return nullptr;
}

CHtmlNode* cHtmlDocument::GetBody(bool create) {
  auto bodies = m_html->FindAll("BODY");
  CHtmlNode* body = bodies.empty() ? nullptr : bodies.front().get();
  if (!body && create) {
    m_html->AppendChild(CHtmlNode::MakeElement("BODY"));
    body = m_html->GetChildren().back().get();
  }
  if (body && body->IsEmpty()) body->SetInnerHTML("<DIV></DIV>");
  return body;
}

std::string cHtmlDocument::CleanDocument() {
  GetBody(true);
  std::string removed;
  CleanElement(m_html, removed);
  if (!removed.empty())
    Message("The following tags have been removed as the Editor does not support them:\n" + removed,
            "Unsupported Tags", false);
  return removed;
}

void cHtmlDocument::CleanElement(const HtmlNodePtr& element, std::string& removed) {
  if (!element || !element->IsElement() || element->GetTagName().empty()) return;
  const std::string tag = "<" + element->GetTagName() + ">";
  if (InList(kRemovedWithContent, tag)) {
    element->Remove();
    Record(removed, tag);
    return;
  }
  if (tag == "<STYLE>") return;
  if (tag == "<META>") {
    if (Upper(element->GetOuterHTML()).find("REFRESH", 1) != std::string::npos) element->Remove();
    return;
  }
  if (tag == "<TH>") {
    CHtmlNode* row = element->GetParent();
    if (row && row->GetTagName() == "TR") row->Remove();
    Record(removed, tag);
    return;
  }
  for (std::string_view attribute : kRemovedAttributes) element->RemoveAttribute(attribute);
  // Counted once: cleaning a child only changes the children at or after it.
  const std::size_t count = element->GetChildElements().size();
  for (std::size_t i = count; i-- > 0;) {
    const auto children = element->GetChildElements();
    if (i < children.size()) CleanElement(children[i], removed);
  }
  if (InList(kHeadings, tag)) {
    ConvertHeading(tag, *element);
  } else if (Upper(tag) == "<P>") {
    ConvertParagraph(*element);
  } else if (InList(kInlineFormatting, tag)) {
    if (element->IsEmpty()) element->Remove();
  } else if (InList(kStructure, tag)) {
    // stays
  } else {
    element->RemoveTag();
    Record(removed, tag);
  }
}

bool cHtmlDocument::ConvertHeading(const std::string& tag, CHtmlNode& element) {
  const std::string html = "<DIV><FONT size=" + std::to_string(HeadingSize(tag)) + "><B>" +
                           element.GetInnerHTML() + "</B></FONT></DIV>";
  return element.InsertAdjacentHTML("afterEnd", html) && element.Remove();
}

bool cHtmlDocument::ConvertParagraph(CHtmlNode& element) {
  std::string html = "<DIV>&nbsp;</DIV><DIV>" + element.GetInnerHTML() + "</DIV>";
  if (Upper(element.GetOuterHTML()).find("</P>", 1) != std::string::npos)
    html += "<DIV>&nbsp;</DIV>";
  return element.InsertAdjacentHTML("afterEnd", html) && element.Remove();
}

void cHtmlDocument::OnEditorKeyUp(int key) {
  if (key == 13) {
    auto paragraphs = m_html->FindAll("P");
    if (!paragraphs.empty()) {
      for (auto it = paragraphs.rbegin(); it != paragraphs.rend(); ++it) {
        std::string content = (*it)->GetInnerHTML();
        if (content.empty()) content = "&nbsp;";
        if ((*it)->InsertAdjacentHTML("beforeBegin", "<DIV>" + content + "</DIV>")) (*it)->Remove();
      }
      m_paragraphsConverted = true;
      return;
    }
  }
  if (!m_paragraphsConverted) return;
  m_paragraphsConverted = false;
  auto fonts = m_html->FindAll("FONT");
  for (auto it = fonts.rbegin(); it != fonts.rend(); ++it)
    if ((*it)->IsEmpty()) (*it)->Remove();
}

void cHtmlDocument::FixImagePaths() {
  if (Upper(m_url) == "ABOUT:BLANK") return;
  const auto slash = m_url.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : m_url.substr(0, slash + 1);
  for (const auto& image : m_html->FindAll("IMG")) {
    const std::string src = image->GetAttribute("src");
    const auto colon = src.find(':');
    const bool absolute = colon != std::string::npos && src.find('/') > colon;
    if (!absolute) image->SetAttribute("src", folder + src);
  }
}

bool cHtmlDocument::InsertHTML(std::string_view html) {
  CHtmlNode* at = m_selection ? m_selection : GetBody(true);
  return at && at->InsertAdjacentHTML("beforeEnd", html);
}

// ---- Tables ----

bool cHtmlDocument::InsertTable(int rows, int columns) {
  if (rows <= 0 || columns <= 0) return false;
  std::string html = "<TABLE border=1 cellpadding=3>";
  for (int r = 0; r < rows; ++r) {
    html += "<TR>";
    for (int c = 0; c < columns; ++c) html += std::string("<TD>") + kNewCell + "</TD>";
    html += "</TR>";
  }
  html += "</TABLE>";
  return InsertHTML(html);
}

CHtmlNode* cHtmlDocument::GetSelectedCell() {
  CHtmlNode* element = m_selection;
  const std::string tag = element ? element->GetTagName() : std::string();
  if (tag == "TR" || tag == "TBODY" || tag == "TABLE") {
    Message("A selection spanning over multiple cells is not allowed.", "Error", true);
    return nullptr;
  }
  CHtmlNode* cell = element ? element->FindParent("TD") : nullptr;
  if (!cell) Message("Please set the cursor into a table cell!", "Error", true);
  return cell;
}

cHtmlTable cHtmlDocument::Table(CHtmlNode* table) { return cHtmlTable(table, *this); }

void cHtmlDocument::InsertTableColumn(bool after) {
  CHtmlNode* cell = GetSelectedCell();
  if (!cell) return;
  Table(cell->FindParent("TABLE"))
      .InsertColumn(GetColumnIndex(*cell) + (after ? GetColSpan(*cell) : 0));
}

void cHtmlDocument::InsertTableRow(bool after) {
  CHtmlNode* cell = GetSelectedCell();
  if (!cell) return;
  cHtmlTable table = Table(cell->FindParent("TABLE"));
  const auto rows = table.GetRows();
  const auto it = std::find(rows.begin(), rows.end(), cell->FindParent("TR"));
  if (it == rows.end()) return;
  table.InsertRow(static_cast<int>(it - rows.begin()) + (after ? 1 : 0), -1);
}

std::vector<CHtmlNode*> cHtmlTable::GetRows() const {
  std::vector<CHtmlNode*> rows;
  if (!Valid()) return rows;
  for (const auto& c : m_table->GetChildElements()) {
    const std::string& t = c->GetTagName();
    if (t == "TR") {
      rows.push_back(c.get());
    } else if (t == "TBODY" || t == "THEAD" || t == "TFOOT") {
      for (const auto& r : c->GetChildElements())
        if (r->GetTagName() == "TR") rows.push_back(r.get());
    }
  }
  return rows;
}

int cHtmlTable::GetColumnCount() const {
  const auto rows = GetRows();
  if (rows.empty()) return 0;
  int count = 0;
  for (CHtmlNode* cell : GetCells(*rows.front())) count += GetColSpan(*cell);
  return count;
}

CHtmlNode* cHtmlTable::InsertRow(int index, int cells) {
  if (!Valid()) return nullptr;
  if (cells < 0) cells = GetColumnCount();
  const auto rows = GetRows();
  HtmlNodePtr row = CHtmlNode::MakeElement("TR");
  CHtmlNode* raw = row.get();
  if (index >= 0 && index < static_cast<int>(rows.size())) {
    CHtmlNode* before = rows[static_cast<std::size_t>(index)];
    before->GetParent()->InsertChild(static_cast<std::size_t>(before->IndexInParent()),
                                     std::move(row));
  } else if (!rows.empty()) {
    rows.back()->GetParent()->AppendChild(std::move(row));
  } else {
    m_table->AppendChild(std::move(row));
  }
  for (int i = 0; i < cells; ++i) InsertCell(*raw, 0);
  return raw;
}

bool cHtmlTable::InsertColumn(int column) {
  bool all = Valid();
  for (CHtmlNode* row : GetRows()) all = InsertCellAtColumn(*row, column) != nullptr && all;
  return all;
}

bool cHtmlTable::DeleteRow(int index) {
  if (!Valid()) return false;
  const HtmlNodePtr keep = m_table->shared_from_this();  // removing the last row removes the table
  const auto rows = GetRows();
  if (index < 0 || index >= static_cast<int>(rows.size())) return false;
  rows[static_cast<std::size_t>(index)]->Remove();
  if (GetRowCount() > 0) {
    RemoveEmptyColumns();
  } else {
    m_table->Remove();
  }
  return true;
}

bool cHtmlTable::DeleteColumn(int column) {
  if (!Valid()) return false;
  // A row losing its last cell removes the table; its rows stay alive to the end.
  const HtmlNodePtr keep = m_table->shared_from_this();
  bool all = true;
  for (CHtmlNode* row : GetRows()) {
    if (!m_table->GetParent()) break;
    all = DeleteCellAtColumn(*row, column) && all;
  }
  return all;
}

bool cHtmlTable::GetCellMatrix(int& rows, int& columns, std::vector<int>& matrix) const {
  const auto rowList = GetRows();
  rows = static_cast<int>(rowList.size());
  columns = GetColumnCount();
  matrix.clear();
  if (rows == 0 || columns == 0) return false;
  matrix.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0);
  for (int r = 0; r < rows; ++r) {
    long start = 0;
    for (CHtmlNode* cell : GetCells(*rowList[static_cast<std::size_t>(r)])) {
      if (GetRowSpan(*cell) >= 2) {
        m_document->Message("Cells which span over multiple rows are NOT supported !", "Error",
                            true);
        return false;
      }
      const int span = GetColSpan(*cell);
      if (start < columns) matrix[static_cast<std::size_t>(r * columns + start)] = span;
      start += span;
    }
    if (start != columns) {
      m_document->Message("All rows must contain the same amount of columns!", "Error", true);
      return false;
    }
  }
  return true;
}

void cHtmlTable::RemoveEmptyColumns() {
  int rows = 0, columns = 0;
  std::vector<int> matrix;
  if (!GetCellMatrix(rows, columns, matrix)) return;
  for (int c = columns; c-- > 0;) {
    bool starts = false;
    for (int r = 0; r < rows && !starts; ++r)
      starts = matrix[static_cast<std::size_t>(r * columns + c)] != 0;
    if (!starts) DeleteColumn(c);
  }
}

std::vector<CHtmlNode*> GetCells(const CHtmlNode& row) {
  std::vector<CHtmlNode*> cells;
  for (const auto& c : row.GetChildren())
    if (IsCell(*c)) cells.push_back(c.get());
  return cells;
}

namespace {

int SpanAttribute(const CHtmlNode& cell, std::string_view name) {
  const std::string text = cell.GetAttribute(name);
  int value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A span the browser would not take counts as 1; a huge one is capped as the browser caps it.
  if (ec != std::errc() || value < 1) return 1;
  return std::min(value, 1000);
}

}  // namespace

int GetColSpan(const CHtmlNode& cell) { return SpanAttribute(cell, "colspan"); }
int GetRowSpan(const CHtmlNode& cell) { return SpanAttribute(cell, "rowspan"); }

void SetColSpan(CHtmlNode& cell, int span) {
  if (span <= 1) {
    cell.RemoveAttribute("colspan");
  } else {
    cell.SetAttribute("colspan", std::to_string(span));
  }
}

int GetColumnIndex(const CHtmlNode& cell) {
  int column = 0;
  if (!cell.GetParent()) return 0;
  for (const auto& sibling : cell.GetParent()->GetChildren()) {
    if (sibling.get() == &cell) break;
    if (sibling->IsElement()) column += GetColSpan(*sibling);
  }
  return column;
}

CHtmlNode* InsertCell(CHtmlNode& row, int index) {
  const auto cells = GetCells(row);
  HtmlNodePtr cell = CHtmlNode::MakeElement("TD");
  cell->SetInnerHTML(kNewCell);
  CHtmlNode* raw = cell.get();
  if (index >= 0 && index < static_cast<int>(cells.size())) {
    row.InsertChild(
        static_cast<std::size_t>(cells[static_cast<std::size_t>(index)]->IndexInParent()),
        std::move(cell));
  } else {
    row.AppendChild(std::move(cell));
  }
  return raw;
}

CHtmlNode* GetCellAtColumn(CHtmlNode& row, int column, bool nearest) {
  CHtmlNode* previous = nullptr;
  for (CHtmlNode* cell : GetCells(row)) {
    const int start = GetColumnIndex(*cell);
    if (start == column) return cell;
    if (start > column) break;
    previous = cell;
  }
  return nearest ? previous : nullptr;
}

CHtmlNode* InsertCellAtColumn(CHtmlNode& row, int column) {
  const auto cells = GetCells(row);
  if (cells.empty()) return InsertCell(row, 0);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int start = GetColumnIndex(*cells[i]);
    const int span = GetColSpan(*cells[i]);
    if (start == column) return InsertCell(row, static_cast<int>(i));
    if (start < column && start + span > column) {
      SetColSpan(*cells[i], span + 1);
      return cells[i];
    }
  }
  return InsertCell(row, -1);
}

bool DeleteCellAtColumn(CHtmlNode& row, int column) {
  for (CHtmlNode* cell : GetCells(row)) {
    const int start = GetColumnIndex(*cell);
    const int span = GetColSpan(*cell);
    if (start == column && span == 1) {
      const bool removed = cell->Remove();
      if (GetCells(row).empty())
        if (CHtmlNode* table = row.FindParent("TABLE")) table->Remove();
      return removed;
    }
    if (start <= column && column < start + span) {
      SetColSpan(*cell, span - 1);
      return true;
    }
  }
  return false;
}

bool MergeWithNext(CHtmlNode& cell, const cHtmlDocument& document) {
  CHtmlNode* row = cell.GetParent();
  if (!row) return false;
  const auto& siblings = row->GetChildren();
  CHtmlNode* next = nullptr;
  for (std::size_t i = static_cast<std::size_t>(cell.IndexInParent()) + 1;
       i < siblings.size() && !next; ++i)
    if (siblings[i]->IsElement()) next = siblings[i].get();
  if (!next) return false;
  const std::string mine = StripAffix(StripOuterTag(cell.GetInnerHTML(), "DIV"), "&nbsp;", true);
  const std::string theirs =
      StripAffix(StripOuterTag(next->GetInnerHTML(), "DIV"), "&nbsp;", false);
  cell.SetInnerHTML("<DIV>" + mine + "&nbsp;" + theirs + "</DIV>");
  SetColSpan(cell, GetColSpan(cell) + GetColSpan(*next));
  next->Remove();
  cHtmlTable(cell.FindParent("TABLE"), document).RemoveEmptyColumns();
  return true;
}

void Split(CHtmlNode& cell, const cHtmlDocument& document) {
  CHtmlNode* row = cell.FindParent("TR");
  CHtmlNode* table = cell.FindParent("TABLE");
  if (!row) return;
  const int start = GetColumnIndex(cell);
  const int span = GetColSpan(cell);
  CHtmlNode* added = InsertCellAtColumn(*row, start + span);
  if (span == 1) {
    for (CHtmlNode* other : cHtmlTable(table, document).GetRows()) {
      if (other == row) continue;
      if (CHtmlNode* widened = GetCellAtColumn(*other, start, true))
        SetColSpan(*widened, GetColSpan(*widened) + 1);
    }
  } else {
    SetColSpan(cell, span / 2);
    if (added) SetColSpan(*added, span - span / 2);
  }
}

}  // namespace duvodi::htmledit
