// The caption editor's document: the tree under HTML with HEAD and BODY,
// the clean that keeps it in the editor's small vocabulary (DIV lines, FONT
// and a few inline tags, tables, lists, images, rules and breaks), and the
// table operations that keep every table a rectangular grid whose cells
// span columns but never rows.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/testrun/htmledit/HtmlTree.h"

namespace duvodi::htmledit {

// A message box of the editor: text, caption, and whether it is an error
// (else a warning).
using MessageSink =
    std::function<void(const std::string& text, const std::string& caption, bool error)>;

class cHtmlTable;

class cHtmlDocument {
 public:
  cHtmlDocument();

  void SetMessageSink(MessageSink sink) { m_sink = std::move(sink); }
  // The document's address; "about:blank" for a loaded text.
  void SetUrl(std::string url) { m_url = std::move(url); }

  // The body's content becomes `html`, then the document is cleaned.
  void LoadBody(std::string_view html);
  CHtmlNode& GetHtmlElement() { return *m_html; }
  CHtmlNode* GetHead();
  // An empty body holds "<DIV></DIV>" as soon as it is asked for.
  CHtmlNode* GetBody(bool create);

  // Cleans the whole document; the removed tags (" <TAG>" each once) are
  // returned and shown as "Unsupported Tags".
  std::string CleanDocument();
  void CleanElement(const HtmlNodePtr& element, std::string& removed);
  bool ConvertHeading(const std::string& tag, CHtmlNode& element);
  bool ConvertParagraph(CHtmlNode& element);
  // After a key release: Enter turns new paragraphs into DIV lines; the next
  // other key removes the empty FONT elements that left behind.
  void OnEditorKeyUp(int key);
  // Relative image sources become absolute against the document's address.
  void FixImagePaths();

  // The caret's element (the editor tells it; null for none).
  void SetSelectionElement(CHtmlNode* element) { m_selection = element; }
  CHtmlNode* GetSelectionElement() const { return m_selection; }
  // Inserts at the caret, at the end of its element (the body without one).
  bool InsertHTML(std::string_view html);

  // Table editing at the caret.
  bool InsertTable(int rows, int columns);
  CHtmlNode* GetSelectedCell();
  void InsertTableColumn(bool after);
  void InsertTableRow(bool after);
  cHtmlTable Table(CHtmlNode* table);

  void Message(const std::string& text, const std::string& caption, bool error) const {
    if (m_sink) m_sink(text, caption, error);
  }

 private:
  HtmlNodePtr m_html;
  std::string m_url = "about:blank";
  CHtmlNode* m_selection = nullptr;
  bool m_paragraphsConverted = false;
  MessageSink m_sink;
};

// One table of the document; operations on a null table do nothing and
// report false.
class cHtmlTable {
 public:
  cHtmlTable(CHtmlNode* table, const cHtmlDocument& document)
      : m_table(table), m_document(&document) {}
  bool Valid() const { return m_table && m_table->GetTagName() == "TABLE"; }
  std::vector<CHtmlNode*> GetRows() const;
  int GetRowCount() const { return static_cast<int>(GetRows().size()); }
  int GetColumnCount() const;
  CHtmlNode* InsertRow(int index, int cells);
  bool InsertColumn(int column);
  bool DeleteRow(int index);
  bool DeleteColumn(int column);
  void RemoveEmptyColumns();
  // Rows × columns, row by row: each cell's span at its start column, 0 elsewhere.
  bool GetCellMatrix(int& rows, int& columns, std::vector<int>& matrix) const;

 private:
  CHtmlNode* m_table;
  const cHtmlDocument* m_document;
};

// Rows and cells.
std::vector<CHtmlNode*> GetCells(const CHtmlNode& row);
int GetColSpan(const CHtmlNode& cell);
int GetRowSpan(const CHtmlNode& cell);
void SetColSpan(CHtmlNode& cell, int span);
int GetColumnIndex(const CHtmlNode& cell);
CHtmlNode* InsertCell(CHtmlNode& row, int index);
CHtmlNode* GetCellAtColumn(CHtmlNode& row, int column, bool nearest);
CHtmlNode* InsertCellAtColumn(CHtmlNode& row, int column);
bool DeleteCellAtColumn(CHtmlNode& row, int column);
bool MergeWithNext(CHtmlNode& cell, const cHtmlDocument& document);
void Split(CHtmlNode& cell, const cHtmlDocument& document);

}  // namespace duvodi::htmledit
