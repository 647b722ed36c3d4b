/*
 * Keeps a response grid's layout and styles in a definition that copies share, and turns that
 * definition into property text and back. Reads go through Def(), which falls back on one static
 * default when the pointer is null. Changes go through EditDef() or SetDefinition(), so that an
 * edit to one block does not reach its copies. The visitor lists name the fields for both
 * directions of the text form. Panes belong to one block: they are not copied, and an assignment
 * or a successful text read empties them.
 */
#include "nuvcmn/ResponseBlock.h"

#include "nuvcmn/Element.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/TextForm.h"

using namespace nuv::detail;

// These names are the keys of the style text, used both to write it and to read it back, so
// renaming one changes which stored texts can be read.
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

// Defined here because m_element is a unique_ptr to CElement, which the header only declares;
// destroying it needs the complete type.
CResponseBlockPane::~CResponseBlockPane() = default;

// The definition is shared, not copied (the panes are run state): every
// screen element of a copied questionnaire goes through here.
CResponseBlock::CResponseBlock(const CResponseBlock& other)
    : m_responseBlockId(other.m_responseBlockId),
      m_rbName(other.m_rbName),
      m_rbDeleted(other.m_rbDeleted),
      m_rbDef(other.m_rbDef) {}

CResponseBlock& CResponseBlock::operator=(const CResponseBlock& other) {
  // Without this test, assigning a block to itself would drop its own panes.
  if (this == &other) return *this;
  m_responseBlockId = other.m_responseBlockId;
  m_rbName = other.m_rbName;
  m_rbDeleted = other.m_rbDeleted;
  m_rbDef = other.m_rbDef;
  // The panes were prepared from the old definition, so they cannot outlive it.
  m_rbPanes.clear();
  return *this;
}

// One object stands in for each null m_rbDef. It is const because an edit to it would show in
// every block that has no definition of its own.
const CRBDefinition& CResponseBlock::DefaultDefinition() {
  static const CRBDefinition d;
  return d;
}

// Makes the definition exclusive before an edit: null gets a fresh default, a shared one is
// cloned, an unshared one is edited in place. After B = A the use count is 2; B's first edit
// clones it and leaves A as sole owner of the original.
CRBDefinition& CResponseBlock::EditDef() {
  if (!m_rbDef) m_rbDef = std::make_shared<CRBDefinition>();
  else if (m_rbDef.use_count() > 1) m_rbDef = std::make_shared<CRBDefinition>(*m_rbDef);
  return *m_rbDef;
}

void CResponseBlock::SetDefinition(CRBDefinition&& d) {
  // An equal definition changes nothing, so the block goes on sharing the one it has.
  if (d == Def()) return;
  // A default value is stored as null, which spares the allocation and lets HasDefaultDefinition
  // answer without a comparison.
  if (d == DefaultDefinition()) m_rbDef.reset();
  else m_rbDef = std::make_shared<CRBDefinition>(std::move(d));
}

CResponseBlock::~CResponseBlock() = default;

// Unlike RBStyle, a lookup here neither inserts a missing style nor unshares the definition. The
// pointer goes into the definition's map and must not be kept across a change to the block.
const CRBStyle* CResponseBlock::FindRBStyle(int kind, int index) const {
  const auto& styles = Def().m_rbStyles;
  auto it = styles.find({kind, index});
  return it == styles.end() ? nullptr : &it->second;
}

void CResponseBlock::SetRBRowHeight(int row, int height) {
  if (height < 0) {
    // Looks before calling EditDef, so that removing a height that is not there does not clone a
    // shared definition.
    if (Def().m_rbRowHeights.count(row)) EditDef().m_rbRowHeights.erase(row);
  } else {
    // A height of 0 is stored as a real value; only negative heights mean unset.
    EditDef().m_rbRowHeights[row] = height;
  }
}
int CResponseBlock::GetRBRowHeight(int row) const {
  const auto& heights = Def().m_rbRowHeights;
  auto it = heights.find(row);
  return it == heights.end() ? -1 : it->second;
}
void CResponseBlock::SetRBColumnWidth(int column, int width) {
  if (width < 0) {
    // As for row heights, an absent width is left alone without unsharing.
    if (Def().m_rbColumnWidths.count(column)) EditDef().m_rbColumnWidths.erase(column);
  } else {
    EditDef().m_rbColumnWidths[column] = width;
  }
}
int CResponseBlock::GetRBColumnWidth(int column) const {
  const auto& widths = Def().m_rbColumnWidths;
  auto it = widths.find(column);
  return it == widths.end() ? -1 : it->second;
}

// The block keeps ownership of the pane, and the pointer lasts until the panes are cleared.
CResponseBlockPane* CResponseBlock::GetPane(int i) const {
  return i >= 0 && i < GetPaneCount() ? m_rbPanes[static_cast<std::size_t>(i)].get() : nullptr;
}

// Takes ownership and returns the new pane's index. Panes are held by pointer, so those handed out
// by GetPane stay valid when the vector grows.
int CResponseBlock::AddPane(std::unique_ptr<CResponseBlockPane> pane) {
  m_rbPanes.push_back(std::move(pane));
  return GetPaneCount() - 1;
}

void CResponseBlock::VisitScalars(CFieldVisitor& v) {
  // The visitor may write to the fields, so it works on a copy. SetDefinition then stores the copy
  // only if something changed, and a visitor that only reads leaves the sharing intact.
  CRBDefinition d = Def();
  d.VisitScalars(v);
  SetDefinition(std::move(d));
}

// Covers the single-valued fields only; styles, row heights and column widths have indexed keys,
// which the text writer and reader handle themselves.
void CRBDefinition::VisitScalars(CFieldVisitor& v) {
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

// Passed both when a style is written and when it is read, so the two calls agree on the format.
constexpr int kStyleFormat = 1;

// "a.b" or "a" after `prefix` as whole numbers.
bool ParseIndexes(const std::string& key, const char* prefix, int count, int* out) {
  // With prefix "Style." and count 2, "Style.0.3" leaves "0.3" and fills out with 0 and 3, while
  // "Style.2" fails for want of a second index. On false, out may be partly filled.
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
  // Format must be the first pair: the reader takes entry 0 for it.
  w.pairs.emplace_back("Format", std::to_string(kTextFormat));
  CRBDefinition d = Def();  // the visitor takes fields it could change
  d.VisitScalars(w);
  // Maps iterate in key order, so equal definitions give the same text whatever order their styles
  // were set in; SameDefinition relies on this.
  for (auto& [key, style] : d.m_rbStyles)
    w.pairs.emplace_back("Style." + std::to_string(key.first) + "." + std::to_string(key.second),
                         FieldsToText(style, kStyleFormat));
  for (const auto& [row, h] : d.m_rbRowHeights) w.pairs.emplace_back("RowHeight." + std::to_string(row), std::to_string(h));
  for (const auto& [col, wd] : d.m_rbColumnWidths)
    w.pairs.emplace_back("ColumnWidth." + std::to_string(col), std::to_string(wd));
  return MakePropertyText(w.pairs);
}

// The comparison is still needed after the null test: SetRBRows(1) on a new block creates a
// definition that equals the default.
bool CResponseBlock::HasDefaultDefinition() const { return !m_rbDef || *m_rbDef == DefaultDefinition(); }

// Everything is read into a local definition first, so each failure returns with the block's
// settings and panes untouched.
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
    // The check was given `what` itself, so its message is passed on without the prefix that
    // fail() adds.
    if (error) *error = e;
    return false;
  }
  CRBDefinition read;
  TextFieldReader r(pairs);
  r.used.assign(pairs.size(), false);
  // Entry 0 is the format, already checked, so it is marked as taken.
  r.used[0] = true;
  read.VisitScalars(r);
  if (!r.error.empty()) return fail(r.error);
  // What the scalar visitor did not take must be an indexed key; anything else fails the whole
  // read, so that a misspelt key is not silently lost.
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
  // The identity is not part of the definition; the panes are dropped as an assignment does.
  SetDefinition(std::move(read));
  m_rbPanes.clear();
  return true;
}

CResponseBlock CResponseBlock::VerticalTable() {
  CResponseBlock b;
  b.m_rbName = "Tableau vertical";
  CRBDefinition& d = b.EditDef();
  d.m_rbShowCaptionInHeader = true;
  // One row and no fixed number of columns, with the vertical direction tied to the innermost
  // enclosing loop.
  d.m_rbRows = 1;
  d.m_rbColumns = 0;
  d.m_rbVerticalLoop = 1;
  // Centres the general default style, then sets the default column style to the left.
  b.SetRBStyleAlignment(kStyles, kDefault, 1);
  b.SetRBStyleAlignment(kColumns, kDefault, 0);
  return b;
}

bool CResponseBlock::SameDefinition(const CResponseBlock& other) const {
  // Blocks sharing a definition, or both without one, are equal without building any text.
  if (m_rbDef == other.m_rbDef) return true;
  return GetResponseBlockAsString() == other.GetResponseBlockAsString();
}
