// CResponseBlock: the layout of a grid of responses (element kind 18, and
// the library's response-block templates), with its definition text.
// CResponseBlockPane: one cell of a prepared block (run state, rebuilt by the
// engine's preparation, never stored).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvcmn/Police.h"
#include "nuvcmn/RectDouble.h"

class CElement;

// The style of one pane group (style kind, index).
struct CRBStyle {
  std::string m_font;          // face name, "" unset
  double m_size = 0;           // points, 0 unset
  bool m_bold = false, m_italic = false, m_underline = false;
  std::int32_t m_foreColor = -1, m_backColor = -1;  // RGB, -1 unset
  std::int16_t m_alignment = -1;                    // 0 left, 1 centre, 2 right, -1 none
  std::string m_style, m_td, m_tr, m_inControl, m_inputType;
  bool m_errorControl = false;
  void VisitFields(CFieldVisitor& v);
  bool operator==(const CRBStyle&) const = default;
};

class CResponseBlockPane {
 public:
  CResponseBlockPane() = default;
  virtual ~CResponseBlockPane();
  CResponseBlockPane(const CResponseBlockPane&) = delete;
  CResponseBlockPane& operator=(const CResponseBlockPane&) = delete;

  int m_row = 0, m_column = 0;
  CRectPixels m_rect;  // written by the layout
  bool m_hasControl = false, m_hasText = false;
  std::string m_html;
  std::int16_t m_textFormat = 0;
  std::unique_ptr<CElement> m_element;  // the pane's own control, when it has one

  const CRectPixels& GetTextRect() const { return m_rect; }
  const CRectPixels& GetControlRect() const { return m_rect; }
  // The presentation of the pane from the block's styles: column headers
  // (row 0), row headers (column 0), alternate rows, then the response's own
  // style; a background 0xFF000000 is none. Defined with the interview engine.
  void ApplyPaneSettings(const CElement& block, bool lastRow, bool lastColumn, CPolice& font,
                         std::uint32_t& background, std::uint32_t& text, std::int16_t& format) const;
};

// What a response block's text form holds (its layout and styles).
struct CRBDefinition {
  int m_rbRows = 1, m_rbColumns = 0;
  bool m_rbHorizontalFirst = false, m_rbShowCaptionInHeader = false, m_rbWidthInPercent = false;
  std::int16_t m_rbVerticalLoop = 0, m_rbHorizontalLoop = 0;
  std::string m_rbMaxVertItems, m_rbMaxHorzItems;
  std::int16_t m_rbControlType = 0, m_rbHtmlType = 0;
  std::string m_rbTableTag, m_rbTopLeft;
  std::map<std::pair<int, int>, CRBStyle> m_rbStyles;
  std::map<int, int> m_rbRowHeights, m_rbColumnWidths;
  void VisitScalars(CFieldVisitor& v);
  bool operator==(const CRBDefinition&) const = default;
};

class CResponseBlock {
 public:
  static constexpr int kTextFormat = 1;
  // Style kinds and the kind-0 indexes.
  enum StyleKind { kStyles = 0, kRows = 1, kColumns = 2, kResponses = 3 };
  enum StyleIndex { kDefault = 0, kAltRow, kAltColumn, kColumnHeader, kAltColumnHeader, kRowHeader, kAltRowHeader };
  static constexpr int kLast = -1;  // "Dernier"

  CResponseBlock() = default;
  CResponseBlock(const CResponseBlock& other);  // the panes are run state and are not copied
  CResponseBlock& operator=(const CResponseBlock& other);
  virtual ~CResponseBlock();

  // Library template identity.
  std::int32_t m_responseBlockId = 0;
  std::string m_rbName;
  bool m_rbDeleted = false;
  std::int32_t ResponseBlockId() const { return m_responseBlockId; }
  void SetName(std::string_view n) { m_rbName = n; }
  const std::string& GetRBName() const { return m_rbName; }

  void SetRBRows(int v) { EditDef().m_rbRows = v < 0 ? 0 : v; }
  int GetRBRows() const { return Def().m_rbRows; }
  void SetRBColumns(int v) { EditDef().m_rbColumns = v < 0 ? 0 : v; }
  int GetRBColumns() const { return Def().m_rbColumns; }
  void SetRBHorizontalFirst(bool v) { EditDef().m_rbHorizontalFirst = v; }
  bool GetRBHorizontalFirst() const { return Def().m_rbHorizontalFirst; }
  void SetRBShowResponseCaptionInHeader(bool v) { EditDef().m_rbShowCaptionInHeader = v; }
  bool GetRBShowResponseCaptionInHeader() const { return Def().m_rbShowCaptionInHeader; }
  void SetRBWidthInPercent(bool v) { EditDef().m_rbWidthInPercent = v; }
  bool GetRBWidthInPercent() const { return Def().m_rbWidthInPercent; }
  // 0 = none, else a 1-based position in the enclosing loops (innermost first).
  void SetRBVerticalLoop(std::int16_t v) { EditDef().m_rbVerticalLoop = v; }
  std::int16_t GetRBVerticalLoop() const { return Def().m_rbVerticalLoop; }
  void SetRBHorizontalLoop(std::int16_t v) { EditDef().m_rbHorizontalLoop = v; }
  std::int16_t GetRBHorizontalLoop() const { return Def().m_rbHorizontalLoop; }
  void SetRBMaxVertItems(std::string_view v) { EditDef().m_rbMaxVertItems = v; }
  const std::string& GetRBMaxVertItems() const { return Def().m_rbMaxVertItems; }
  void SetRBMaxHorzItems(std::string_view v) { EditDef().m_rbMaxHorzItems = v; }
  const std::string& GetRBMaxHorzItems() const { return Def().m_rbMaxHorzItems; }
  void SetRBControlType(std::int16_t v) { EditDef().m_rbControlType = v; }  // 0 default, 1 combo
  std::int16_t GetRBControlType() const { return Def().m_rbControlType; }
  void SetRBHtmlType(std::int16_t v) { EditDef().m_rbHtmlType = v; }  // 0 <Table>, 1 <Div>/<Li>
  std::int16_t GetRBHtmlType() const { return Def().m_rbHtmlType; }
  void SetRBTableTag(std::string_view v) { EditDef().m_rbTableTag = v; }
  const std::string& GetRBTableTag() const { return Def().m_rbTableTag; }
  void SetRBTopLeft(std::string_view v) { EditDef().m_rbTopLeft = v; }
  const std::string& GetRBTopLeft() const { return Def().m_rbTopLeft; }

  // Styles by (kind, index); for kind 3 the index is the response id. RBStyle
  // unshares the definition; its reference holds until the block is next copied.
  CRBStyle& RBStyle(int kind, int index) { return EditDef().m_rbStyles[{kind, index}]; }
  const CRBStyle* FindRBStyle(int kind, int index) const;
  void SetRBStyleFont(int k, int i, std::string_view v) { RBStyle(k, i).m_font = v; }
  void SetRBStyleSize(int k, int i, double v) { RBStyle(k, i).m_size = v; }
  void SetRBStyleBold(int k, int i, bool v) { RBStyle(k, i).m_bold = v; }
  void SetRBStyleItalic(int k, int i, bool v) { RBStyle(k, i).m_italic = v; }
  void SetRBStyleUnderline(int k, int i, bool v) { RBStyle(k, i).m_underline = v; }
  void SetRBStyleForeColor(int k, int i, std::int32_t v) { RBStyle(k, i).m_foreColor = v; }
  void SetRBStyleBackColor(int k, int i, std::int32_t v) { RBStyle(k, i).m_backColor = v; }
  void SetRBStyleAlignment(int k, int i, std::int16_t v) { RBStyle(k, i).m_alignment = v; }
  void SetRBStyleStyle(int k, int i, std::string_view v) { RBStyle(k, i).m_style = v; }
  void SetRBStyleTD(int k, int i, std::string_view v) { RBStyle(k, i).m_td = v; }
  void SetRBStyleTR(int k, int i, std::string_view v) { RBStyle(k, i).m_tr = v; }
  void SetRBStyleInControl(int k, int i, std::string_view v) { RBStyle(k, i).m_inControl = v; }
  void SetRBStyleInputType(int k, int i, std::string_view v) { RBStyle(k, i).m_inputType = v; }
  void SetRBStyleErrorControl(int k, int i, bool v) { RBStyle(k, i).m_errorControl = v; }
  // -1 = unset (removes the value).
  void SetRBRowHeight(int row, int height);
  int GetRBRowHeight(int row) const;
  void SetRBColumnWidth(int column, int width);
  int GetRBColumnWidth(int column) const;

  // Definition text: "Format=1;Rows=..;...;Style.<kind>.<index>=<style text>;
  // RowHeight.<row>=..;ColumnWidth.<col>=..". The setter replaces the block's
  // settings only when the whole text reads (false with `error` otherwise).
  std::string GetResponseBlockAsString() const;
  // True when the text above is that of a default-constructed block (cheap).
  bool HasDefaultDefinition() const;
  bool SetResponseBlockFromString(std::string_view text, std::string* error = nullptr);
  // The library's default "Tableau vertical" block.
  static CResponseBlock VerticalTable();

  // Panes of the prepared block.
  int GetPaneCount() const { return static_cast<int>(m_rbPanes.size()); }
  CResponseBlockPane* GetPane(int i) const;
  int AddPane(std::unique_ptr<CResponseBlockPane> pane);
  void ClearPanes() { m_rbPanes.clear(); }

  // Equal definitions (identity and panes not compared).
  bool SameDefinition(const CResponseBlock& other) const;

 protected:
  // Visits the scalar fields of the definition (the visitor may change them).
  void VisitScalars(CFieldVisitor& v);
  const CRBDefinition& Def() const { return m_rbDef ? *m_rbDef : DefaultDefinition(); }
  CRBDefinition& EditDef();  // unshares the definition
  void SetDefinition(CRBDefinition&& d);
  static const CRBDefinition& DefaultDefinition();

 private:
  // Copies share the definition until one changes it; null is the default one.
  std::shared_ptr<CRBDefinition> m_rbDef;
  std::vector<std::unique_ptr<CResponseBlockPane>> m_rbPanes;
};
