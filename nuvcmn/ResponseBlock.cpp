#include "nuvcmn/ResponseBlock.h"

#include "nuvcmn/Element.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/TextForm.h"

using namespace nuv::detail;

void CRBStyle::VisitFields(CFieldVisitor& v) {
  v.Field("Font", m_font);
  v.Field("Size", m_size);
  v.Field("Bold", m_bold);
  v.Field("Italic", m_italic);
  v.Field("Underline", m_underline);
  v.Field("ForeColor", m_foreColor);
  v.Field("BackColor", m_backColor);
  v.Field("Alignment", m_alignment);
  v.Field("Style", m_style);
  v.Field("TD", m_td);
  v.Field("TR", m_tr);
  v.Field("InControl", m_inControl);
  v.Field("InputType", m_inputType);
  v.Field("ErrorControl", m_errorControl);
}

CResponseBlockPane::~CResponseBlockPane() = default;

// Member-wise (the panes are run state): building each member from the
// other's costs far less than default-constructing and assigning, and every
// screen element of a copied questionnaire goes through here.
CResponseBlock::CResponseBlock(const CResponseBlock& other)
    : m_responseBlockId(other.m_responseBlockId),
      m_rbName(other.m_rbName),
      m_rbDeleted(other.m_rbDeleted),
      m_rbRows(other.m_rbRows),
      m_rbColumns(other.m_rbColumns),
      m_rbHorizontalFirst(other.m_rbHorizontalFirst),
      m_rbShowCaptionInHeader(other.m_rbShowCaptionInHeader),
      m_rbWidthInPercent(other.m_rbWidthInPercent),
      m_rbVerticalLoop(other.m_rbVerticalLoop),
      m_rbHorizontalLoop(other.m_rbHorizontalLoop),
      m_rbMaxVertItems(other.m_rbMaxVertItems),
      m_rbMaxHorzItems(other.m_rbMaxHorzItems),
      m_rbControlType(other.m_rbControlType),
      m_rbHtmlType(other.m_rbHtmlType),
      m_rbTableTag(other.m_rbTableTag),
      m_rbTopLeft(other.m_rbTopLeft),
      m_rbStyles(other.m_rbStyles),
      m_rbRowHeights(other.m_rbRowHeights),
      m_rbColumnWidths(other.m_rbColumnWidths) {}

CResponseBlock& CResponseBlock::operator=(const CResponseBlock& other) {
  if (this == &other) return *this;
  m_responseBlockId = other.m_responseBlockId;
  m_rbName = other.m_rbName;
  m_rbDeleted = other.m_rbDeleted;
  m_rbRows = other.m_rbRows;
  m_rbColumns = other.m_rbColumns;
  m_rbHorizontalFirst = other.m_rbHorizontalFirst;
  m_rbShowCaptionInHeader = other.m_rbShowCaptionInHeader;
  m_rbWidthInPercent = other.m_rbWidthInPercent;
  m_rbVerticalLoop = other.m_rbVerticalLoop;
  m_rbHorizontalLoop = other.m_rbHorizontalLoop;
  m_rbMaxVertItems = other.m_rbMaxVertItems;
  m_rbMaxHorzItems = other.m_rbMaxHorzItems;
  m_rbControlType = other.m_rbControlType;
  m_rbHtmlType = other.m_rbHtmlType;
  m_rbTableTag = other.m_rbTableTag;
  m_rbTopLeft = other.m_rbTopLeft;
  m_rbStyles = other.m_rbStyles;
  m_rbRowHeights = other.m_rbRowHeights;
  m_rbColumnWidths = other.m_rbColumnWidths;
  m_rbPanes.clear();
  return *this;
}

CResponseBlock::~CResponseBlock() = default;

const CRBStyle* CResponseBlock::FindRBStyle(int kind, int index) const {
  auto it = m_rbStyles.find({kind, index});
  return it == m_rbStyles.end() ? nullptr : &it->second;
}

void CResponseBlock::SetRBRowHeight(int row, int height) {
  if (height < 0) m_rbRowHeights.erase(row); else m_rbRowHeights[row] = height;
}
int CResponseBlock::GetRBRowHeight(int row) const {
  auto it = m_rbRowHeights.find(row);
  return it == m_rbRowHeights.end() ? -1 : it->second;
}
void CResponseBlock::SetRBColumnWidth(int column, int width) {
  if (width < 0) m_rbColumnWidths.erase(column); else m_rbColumnWidths[column] = width;
}
int CResponseBlock::GetRBColumnWidth(int column) const {
  auto it = m_rbColumnWidths.find(column);
  return it == m_rbColumnWidths.end() ? -1 : it->second;
}

CResponseBlockPane* CResponseBlock::GetPane(int i) const {
  return i >= 0 && i < GetPaneCount() ? m_rbPanes[static_cast<std::size_t>(i)].get() : nullptr;
}

int CResponseBlock::AddPane(std::unique_ptr<CResponseBlockPane> pane) {
  m_rbPanes.push_back(std::move(pane));
  return GetPaneCount() - 1;
}

void CResponseBlock::VisitScalars(CFieldVisitor& v) {
  v.Field("Rows", m_rbRows);
  v.Field("Columns", m_rbColumns);
  v.Field("HorizontalFirst", m_rbHorizontalFirst);
  v.Field("CaptionInHeader", m_rbShowCaptionInHeader);
  v.Field("WidthInPercent", m_rbWidthInPercent);
  v.Field("VerticalLoop", m_rbVerticalLoop);
  v.Field("HorizontalLoop", m_rbHorizontalLoop);
  v.Field("MaxVertItems", m_rbMaxVertItems);
  v.Field("MaxHorzItems", m_rbMaxHorzItems);
  v.Field("ControlType", m_rbControlType);
  v.Field("HtmlType", m_rbHtmlType);
  v.Field("TableTag", m_rbTableTag);
  v.Field("TopLeft", m_rbTopLeft);
}

namespace {

constexpr int kStyleFormat = 1;

// "a.b" or "a" after `prefix` as whole numbers.
bool ParseIndexes(const std::string& key, const char* prefix, int count, int* out) {
  std::string p(prefix);
  if (key.compare(0, p.size(), p) != 0) return false;
  std::vector<std::string> parts;
  CStaticTools::LireChaineSeparateurString(std::string_view(key).substr(p.size()), '.', parts);
  if (static_cast<int>(parts.size()) != count) return false;
  for (int i = 0; i < count; ++i) {
    long v;
    if (!CStaticTools::EstLong(parts[static_cast<std::size_t>(i)], v)) return false;
    out[i] = static_cast<int>(v);
  }
  return true;
}

}  // namespace

std::string CResponseBlock::GetResponseBlockAsString() const {
  TextFieldWriter w;
  w.pairs.emplace_back("Format", std::to_string(kTextFormat));
  const_cast<CResponseBlock*>(this)->VisitScalars(w);
  for (const auto& [key, style] : m_rbStyles)
    w.pairs.emplace_back("Style." + std::to_string(key.first) + "." + std::to_string(key.second),
                         FieldsToText(const_cast<CRBStyle&>(style), kStyleFormat));
  for (const auto& [row, h] : m_rbRowHeights) w.pairs.emplace_back("RowHeight." + std::to_string(row), std::to_string(h));
  for (const auto& [col, wd] : m_rbColumnWidths)
    w.pairs.emplace_back("ColumnWidth." + std::to_string(col), std::to_string(wd));
  return MakePropertyText(w.pairs);
}

bool CResponseBlock::HasDefaultDefinition() const {
  static const CResponseBlock d;
  return m_rbStyles.empty() && m_rbRowHeights.empty() && m_rbColumnWidths.empty() && m_rbRows == d.m_rbRows &&
         m_rbColumns == d.m_rbColumns && m_rbHorizontalFirst == d.m_rbHorizontalFirst &&
         m_rbShowCaptionInHeader == d.m_rbShowCaptionInHeader && m_rbWidthInPercent == d.m_rbWidthInPercent &&
         m_rbVerticalLoop == d.m_rbVerticalLoop && m_rbHorizontalLoop == d.m_rbHorizontalLoop &&
         m_rbMaxVertItems == d.m_rbMaxVertItems && m_rbMaxHorzItems == d.m_rbMaxHorzItems &&
         m_rbControlType == d.m_rbControlType && m_rbHtmlType == d.m_rbHtmlType && m_rbTableTag == d.m_rbTableTag &&
         m_rbTopLeft == d.m_rbTopLeft;
}

bool CResponseBlock::SetResponseBlockFromString(std::string_view text, std::string* error) {
  const char* what = "response block";
  std::string e;
  TextPairs pairs;
  auto fail = [&](const std::string& why) {
    if (error) *error = std::string(what) + ": " + why;
    return false;
  };
  if (!ParsePropertyText(text, pairs, e)) return fail(e);
  if (!CheckTextFormat(pairs, kTextFormat, what, e)) {
    if (error) *error = e;
    return false;
  }
  CResponseBlock read;
  TextFieldReader r(pairs);
  r.used.assign(pairs.size(), false);
  r.used[0] = true;
  read.VisitScalars(r);
  if (!r.error.empty()) return fail(r.error);
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    if (r.used[i]) continue;
    const auto& [key, value] = pairs[i];
    int idx[2];
    long number;
    if (ParseIndexes(key, "Style.", 2, idx)) {
      CRBStyle style;
      if (!FieldsFromText(value, style, kStyleFormat, key.c_str(), e)) return fail(e);
      read.m_rbStyles[{idx[0], idx[1]}] = style;
    } else if (ParseIndexes(key, "RowHeight.", 1, idx) && CStaticTools::EstLong(value, number) && number >= 0) {
      read.m_rbRowHeights[idx[0]] = static_cast<int>(number);
    } else if (ParseIndexes(key, "ColumnWidth.", 1, idx) && CStaticTools::EstLong(value, number) && number >= 0) {
      read.m_rbColumnWidths[idx[0]] = static_cast<int>(number);
    } else {
      return fail("unknown or unreadable property \"" + key + "\"");
    }
  }
  if (read.m_rbRows < 0 || read.m_rbColumns < 0) return fail("rows and columns must be 0 or more");
  // The identity is not part of the definition.
  read.m_responseBlockId = m_responseBlockId;
  read.m_rbName = m_rbName;
  read.m_rbDeleted = m_rbDeleted;
  *this = read;
  return true;
}

CResponseBlock CResponseBlock::VerticalTable() {
  CResponseBlock b;
  b.m_rbName = "Tableau vertical";
  b.m_rbShowCaptionInHeader = true;
  b.m_rbRows = 1;
  b.m_rbColumns = 0;
  b.m_rbVerticalLoop = 1;
  b.SetRBStyleAlignment(kStyles, kDefault, 1);
  b.SetRBStyleAlignment(kColumns, kDefault, 0);
  return b;
}

bool CResponseBlock::SameDefinition(const CResponseBlock& other) const {
  return GetResponseBlockAsString() == other.GetResponseBlockAsString();
}
