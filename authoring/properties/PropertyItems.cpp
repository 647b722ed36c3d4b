/*
 * Draws the values of the property grid's rows, edits them and takes them back. For the row being
 * edited, CreateInPlaceControl puts an editor filled from the item into the grid's slot;
 * ReadFromControl later copies the editor's content into the item, and DrawValue paints from the
 * item, not from the editor. The style tells own, inherited and no-common values apart, so the
 * inherited kinds change value and style together. Dynamic lists ask a source window for their
 * choices on first use, and the manager puts the visible categories into the grid.
 */
#include "authoring/properties/PropertyItems.h"

#include <charconv>
#include <cstdio>

#include <wx/dc.h>
#include <wx/textctrl.h>

#include "authoring/properties/EnterTextDlg.h"
#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/properties/ThemeColors.h"
#include "nuvcmn/InternetTheme.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

// String table id for the caption of the dialog that edits a theme colour as script.
constexpr unsigned kEnterScript = 64234;

// Colours keep red in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Leaves 3 pixels free left and right and 1 above and below: a cell of 100 by 20 gives a swatch of
// 94 by 18.
wxRect Swatch(const wxRect& cell) {
  wxRect r = cell;
  r.x += 3, r.width -= 6, r.y += 1, r.height -= 2;
  return r;
}

void FillSwatch(wxDC& dc, const wxRect& cell, std::uint32_t colour) {
  dc.SetBrush(wxBrush(FromRgb(colour)));
  // Without the transparent pen DrawRectangle would outline the swatch with whatever pen dc still
  // holds.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(Swatch(cell));
}

// Null for an empty slot as well as for another kind of editor, so callers need one test for both.
CInPlaceEditPropItemString* TextEditor(wxWindow* editor) { return dynamic_cast<CInPlaceEditPropItemString*>(editor); }

// A text editor over the cell with `text`, in place of what the slot held.
CInPlaceEditPropItemString* NewTextEditor(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot,
                                          const std::string& text, std::int32_t icon) {
  // The slot is overwritten without a look at its old editor, so callers run DeleteEditor first;
  // otherwise that window would stay a child of the grid with no slot pointing at it.
  auto* editor = CInPlaceEditPropItemString::Create(text, &grid, cell, 0, icon);
  editor->SetText(text);
  slot = editor;
  return editor;
}

}  // namespace

// --- base ----------------------------------------------------------------

CPropertyItem::~CPropertyItem() = default;

// Only the flag changes here; the grid is not told.
bool CPropertyItem::SetVisible(bool visible) {
  if (m_visible == visible) return false;
  m_visible = visible;
  return true;
}

// Leaves the slot null on every path, so a caller can put a new editor there at once.
void CPropertyItem::DeleteEditor(EditorSlot& slot) {
  if (!slot) return;
  if (auto* grid = dynamic_cast<CPropertyListCtrl*>(slot->GetParent())) {
    // The grid's current editor goes through the grid's own DeleteEditor. Destroying it directly
    // could leave m_editor pointing at a dead window when slot is another variable.
    if (grid->m_editor == slot) {
      grid->DeleteEditor();
      slot = nullptr;
      return;
    }
  }
  slot->Destroy();
  slot = nullptr;
}

void CPropertyItem::DrawText(wxDC& dc, const wxRect& cell, const std::string& text) {
  // The clipper keeps long text inside the cell and lifts the clipping again when it goes out of
  // scope.
  wxDCClipper clip(dc, cell);
  dc.DrawLabel(wxString::FromUTF8(text), cell, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

// A row without an editor has nothing to read, and true means that nothing was refused.
bool CPropertyItem::ReadFromControl(wxWindow*) { return true; }

void CPropertyItem::DrawValue(wxDC& dc, const wxRect& cell) {
  if (m_style != kStyleNoCommonValue) DrawText(dc, cell, m_valueText);
}

// A plain row cannot be edited: the editor left by another row is removed and the slot stays
// empty.
void CPropertyItem::CreateInPlaceControl(CPropertyListCtrl&, const wxRect&, EditorSlot& slot) { DeleteEditor(slot); }

// --- category ------------------------------------------------------------

CPropertyItem* CPropertyItemCategory::AddItem(std::unique_ptr<CPropertyItem> item) {
  // The vector holds pointers, so the returned address stays valid when later additions make the
  // vector grow.
  m_items.push_back(std::move(item));
  return m_items.back().get();
}

int CPropertyItemCategory::GetVisibleItemCount() const {
  int n = 0;
  for (const auto& item : m_items) n += item->IsVisible() ? 1 : 0;
  return n;
}

// With duplicate identifiers the item added first wins. Items start with identifier 0, so a search
// for 0 finds the first one that was never given another.
CPropertyItem* CPropertyItemCategory::FindItem(std::int16_t identifier) const {
  for (const auto& item : m_items)
    if (item->GetIdentifier() == identifier) return item.get();
  return nullptr;
}

// --- strings -------------------------------------------------------------

bool CPropertyItemString::ReadFromControl(wxWindow* editor) {
  // Another kind of editor leaves the text as it is, and the call still reports success.
  if (auto* text = TextEditor(editor)) m_valueText = text->GetText();
  return true;
}

void CPropertyItemString::CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) {
  DeleteEditor(slot);
  NewTextEditor(grid, cell, slot, m_valueText, 0);
}

void CPropertyItemStringMultiLine::CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell,
                                                         EditorSlot& slot) {
  DeleteEditor(slot);
  NewTextEditor(grid, cell, slot, m_valueText, kIconEnlarge);
}

// With kStyleNoCommonValue neither branch applies and the cell stays blank.
void CPropertyItemStringInherited::DrawValue(wxDC& dc, const wxRect& cell) {
  if (m_style == kStyleInherited)
    DrawText(dc, cell, m_inherited);
  else if (m_style == kStyleOwn)
    DrawText(dc, cell, m_valueText);
}

void CPropertyItemStringInherited::CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell,
                                                         EditorSlot& slot) {
  DeleteEditor(slot);
  if (m_style == kStyleInherited) {
    // The inherited text is shown but cannot be typed over while the editor is in the inherited
    // state; ReadFromControl asks IsOwnValue to learn which state it ended in.
    NewTextEditor(grid, cell, slot, m_inherited, kIconInherited)->GetEdit()->SetEditable(false);
  } else {
    NewTextEditor(grid, cell, slot, m_valueText, kIconOwnValue);
  }
}

bool CPropertyItemStringInherited::ReadFromControl(wxWindow* editor) {
  auto* text = TextEditor(editor);
  if (text && text->IsOwnValue()) {
    m_valueText = text->GetText();
    m_style = kStyleOwn;
  } else {
    // Falling back to the inherited value also replaces the own text, so what was typed before is
    // not kept.
    m_valueText = m_inherited;
    m_style = kStyleInherited;
  }
  return true;
}

// SetValue("A", kStyleInherited, "B") stores "B" in both texts; with kStyleOwn the value is "A"
// and "B" is only remembered for a later return to inheritance. Any state outside the three styles
// changes the inherited text alone.
void CPropertyItemStringInherited::SetValue(const std::string& own, int state, const std::string& inherited) {
  m_inherited = inherited;
  if (state == kStyleInherited)
    m_valueText = inherited, m_style = kStyleInherited;
  else if (state == kStyleOwn)
    m_valueText = own, m_style = kStyleOwn;
  else if (state == kStyleNoCommonValue)
    m_valueText = inherited, m_style = kStyleNoCommonValue;
}

// For kStyleNoCommonValue inherited comes back false, just as for an own value; only GetStyle
// tells these two apart.
std::string CPropertyItemStringInherited::GetValue(bool& inherited) const {
  inherited = m_style == kStyleInherited;
  return inherited ? m_inherited : m_valueText;
}

// --- numbers -------------------------------------------------------------

void CPropertyItemInt::DrawValue(wxDC& dc, const wxRect& cell) {
  if (m_style != kStyleNoCommonValue) DrawText(dc, cell, std::to_string(m_value));
}

void CPropertyItemInt::CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) {
  const std::string text = std::to_string(m_value);
  // Tested before DeleteEditor, which would destroy the editor that is to be reused.
  if (auto* editor = TextEditor(slot)) {
    // A text editor already there stays and moves over this cell.
    editor->MoveTo(cell);
    editor->SetText(text);
    return;
  }
  DeleteEditor(slot);
  NewTextEditor(grid, cell, slot, text, 0);
}

bool CPropertyItemInt::ReadFromControl(wxWindow* editor) {
  auto* text = TextEditor(editor);
  long value = 0;
  // Text that is no whole number is refused with false, and m_value keeps its last good value.
  if (!text || !CStaticTools::EstLong(text->GetText(), value)) return false;
  m_value = static_cast<int>(value);
  return true;
}

// Sixteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3" and 2.0 gives "2". The text
// can therefore differ slightly from the stored value.
std::string CPropertyItemDouble::Format(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.16g", value);
  return buffer;
}

void CPropertyItemDouble::DrawValue(wxDC& dc, const wxRect& cell) {
  if (m_style != kStyleNoCommonValue) DrawText(dc, cell, Format(m_value));
}

void CPropertyItemDouble::CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) {
  DeleteEditor(slot);
  NewTextEditor(grid, cell, slot, Format(m_value), 0);
}

bool CPropertyItemDouble::ReadFromControl(wxWindow* editor) {
  auto* text = TextEditor(editor);
  if (!text) return false;
  // Must come before the parsing: reading back untouched text would round the stored value to 16
  // digits and turn a no-common value into an own one.
  if (text->GetEndMode() != 1) return true;  // not touched: nothing changes
  double value = 0;
  if (!CStaticTools::EstDouble(text->GetText(), value, false)) return false;
  m_value = value;
  m_style = kStyleOwn;
  return true;
}

// --- lists ---------------------------------------------------------------

std::string CPropertyItemList::GetChoiceText(int) const { return {}; }

void CPropertyItemList::FillList(CInPlaceComboBoxImp& combo) {
  // The first empty text ends the loop, so an override of GetChoiceText has to return one after
  // its last choice or the loop never stops. Rows are added in index order, which makes the row
  // number equal to the choice index.
  for (int i = 0;; ++i) {
    const std::string text = GetChoiceText(i);
    if (text.empty()) break;
    combo.AddRow(text, 0);
  }
}

void CPropertyItemList::DrawValue(wxDC& dc, const wxRect& cell) {
  if (m_style != kStyleNoCommonValue) DrawText(dc, cell, GetChoiceText(m_selected));
}

void CPropertyItemList::CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) {
  CInPlaceComboBoxImp* combo = dynamic_cast<CInPlaceComboBoxImp*>(slot);
  // A theme combo box passes the first cast too, but its rows are built differently, so it is
  // replaced rather than reused.
  if (combo && !dynamic_cast<CInPlaceThemeComboBoxImp*>(combo)) {
    combo->MoveTo(cell);
    // FillList only appends; without this the previous row's choices would stay on top and shift
    // the indexes.
    combo->ClearRows();
  } else {
    DeleteEditor(slot);
    combo = new CInPlaceComboBoxImp(&grid, cell);
    slot = combo;
  }
  FillList(*combo);
  // An inherited value selects the last row, where the inherited dynamic list puts its default
  // entry: with 3 choices plus that entry, row 3.
  combo->SelectRow(m_style == kStyleInherited ? combo->GetRowCount() - 1 : m_selected, false);
  combo->AdjustDropHeight();
}

bool CPropertyItemList::ReadFromControl(wxWindow* editor) {
  if (auto* combo = dynamic_cast<CInPlaceComboBoxImp*>(editor)) m_selected = combo->GetCurrentRow();
  return true;
}

// Index 2 gives the empty text that ends FillList after two rows.
std::string CPropertyItemListYesNoProp::GetChoiceText(int index) const {
  if (index == 0) return platform::strings::LoadString(63539);
  if (index == 1) return platform::strings::LoadString(63555);
  return {};
}

std::string CPropertyItemListYesNoKvc::GetChoiceText(int index) const {
  if (index == 0) return "Non";
  if (index == 1) return "Oui";
  return {};
}

void CPropertyItemDynamicList::RequestChoices() {
  // Choices already received are kept, so the source is asked again only while the list is empty.
  if (!m_choices.empty() || !m_source) return;
  // The message carries the address of m_choices for the source to fill. The cast through uint16
  // keeps a negative identifier from being sign-extended: -1 is sent as 65535.
  ui::SendMessage(m_source, WM_PROPERTY_REQUEST_CHOICES, static_cast<ui::WPARAM>(static_cast<std::uint16_t>(m_identifier)),
                  ui::ToLParam(&m_choices));
}

std::string CPropertyItemDynamicList::GetChoiceText(int index) const {
  // The range check matters because m_selected can be set before the choices have arrived; the
  // cell is then drawn blank.
  return index >= 0 && index < static_cast<int>(m_choices.size()) ? m_choices[static_cast<std::size_t>(index)]
                                                                   : std::string();
}

std::string CPropertyItemDynamicList::GetSelectedText() const { return GetChoiceText(m_selected); }

void CPropertyItemDynamicList::DrawValue(wxDC& dc, const wxRect& cell) {
  RequestChoices();
  if (m_style != kStyleNoCommonValue) DrawText(dc, cell, GetSelectedText());
}

// Goes through the vector itself instead of stopping at an empty text, so a blank choice keeps its
// row and the indexes stay aligned.
void CPropertyItemDynamicList::FillList(CInPlaceComboBoxImp& combo) {
  RequestChoices();
  for (const std::string& choice : m_choices) combo.AddRow(choice, 0);
}

void CPropertyItemDynamicListInherited::RequestChoices() {
  // Repeats the base class's test because the default entry is appended below: DrawValue calls
  // this on each paint and would otherwise add another entry every time.
  if (!m_choices.empty() || !m_source) return;
  CPropertyItemDynamicList::RequestChoices();
  // Has to stay the last entry; ReadFromControl and the row selection for inherited values both
  // count on that place.
  m_choices.push_back(" D\xC3\xA9" "faut");
}

bool CPropertyItemDynamicListInherited::ReadFromControl(wxWindow* editor) {
  auto* combo = dynamic_cast<CInPlaceComboBoxImp*>(editor);
  if (!combo) return true;
  const int row = combo->GetCurrentRow();
  // With two real choices m_choices holds 3 entries, so row 2 means inherited while rows 0 and 1
  // are own values.
  if (row == static_cast<int>(m_choices.size()) - 1) {
    // Selecting the inherited choice makes the cell show its text rather than the default entry's.
    m_selected = m_inheritedIndex;
    m_style = kStyleInherited;
  } else {
    m_selected = row;
    m_style = kStyleOwn;
  }
  return true;
}

void CPropertyItemDynamicListInherited::SetValue(int index, int style, int inheritedIndex) {
  m_selected = index;
  m_style = style;
  m_inheritedIndex = inheritedIndex;
}

std::int16_t CPropertyItemDynamicListInherited::GetValue(bool& inherited) const {
  inherited = m_style == kStyleInherited;
  return static_cast<std::int16_t>(inherited ? m_inheritedIndex : m_selected);
}

// --- colours -------------------------------------------------------------

void CPropertyItemColor::DrawValue(wxDC& dc, const wxRect& cell) { FillSwatch(dc, cell, m_colour); }

void CPropertyItemColor::CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) {
  DeleteEditor(slot);
  // The last argument is false here and true in the inherited kind, whose editor is also given and
  // asked for an inherited state.
  auto* editor = new CInPlaceColorImp(&grid, cell, false);
  editor->SetColour(m_colour);
  slot = editor;
}

bool CPropertyItemColor::ReadFromControl(wxWindow* editor) {
  if (auto* colour = dynamic_cast<CInPlaceColorImp*>(editor)) m_colour = colour->GetColour();
  return true;
}

void CPropertyItemColorInherited::DrawValue(wxDC& dc, const wxRect& cell) {
  if (m_style == kStyleNoCommonValue) {
    DrawText(dc, cell, "{S\xC3\xA9lection diff\xC3\xA9rente}");
    return;
  }
  FillSwatch(dc, cell, m_style == kStyleInherited ? m_inheritedColour : m_colour);
}

void CPropertyItemColorInherited::CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell,
                                                        EditorSlot& slot) {
  DeleteEditor(slot);
  auto* editor = new CInPlaceColorImp(&grid, cell, true);
  editor->SetColour(m_colour);
  editor->SetInherited(m_style == kStyleInherited);
  slot = editor;
}

bool CPropertyItemColorInherited::ReadFromControl(wxWindow* editor) {
  auto* colour = dynamic_cast<CInPlaceColorImp*>(editor);
  if (!colour) return true;
  // The own colour is left alone here; drawing and GetValue switch to m_inheritedColour through
  // the style.
  if (colour->IsInherited()) {
    m_style = kStyleInherited;
  } else {
    m_style = kStyleOwn;
    m_colour = colour->GetColour();
  }
  return true;
}

// Follows the same rule as the inherited string: a no-common value takes the inherited colour as
// its stored one, and an unknown state changes only m_inheritedColour.
void CPropertyItemColorInherited::SetValue(std::uint32_t own, int state, std::uint32_t inherited) {
  m_inheritedColour = inherited;
  if (state == kStyleInherited)
    m_colour = inherited, m_style = kStyleInherited;
  else if (state == kStyleOwn)
    m_colour = own, m_style = kStyleOwn;
  else if (state == kStyleNoCommonValue)
    m_colour = inherited, m_style = kStyleNoCommonValue;
}

std::uint32_t CPropertyItemColorInherited::GetValue(bool& inherited) const {
  inherited = m_style == kStyleInherited;
  return inherited ? m_inheritedColour : m_colour;
}

// --- theme colours -------------------------------------------------------

CPropertyItemThemeColor::~CPropertyItemThemeColor() = default;

bool CPropertyItemThemeColor::SetValue(const std::string& text, const CInternetTheme& theme) {
  m_text = text;
  // The item keeps its own copy of the theme, so the caller's may change or go away afterwards.
  m_theme = std::make_unique<CInternetTheme>(theme);
  m_colour = ReadThemeColorText(text, *m_theme, false).colour;
  return true;
}

void CPropertyItemThemeColor::DrawValue(wxDC& dc, const wxRect& cell) {
  FillSwatch(dc, cell, m_colour);
  // Inverting the 24 colour bits sets the text off from the swatch: black 0x000000 gets white
  // 0xFFFFFF text.
  dc.SetTextForeground(FromRgb(~m_colour & 0xFFFFFFu));
  DrawText(dc, Swatch(cell), m_text);
}

void CPropertyItemThemeColor::FillList(CInPlaceThemeComboBoxImp& combo) {
  // Before the first SetValue there is no theme, and a default-built one supplies the colours.
  const CInternetTheme theme = m_theme ? *m_theme : CInternetTheme();
  const CThemeColorReading reading = ReadThemeColorText(m_text, theme, true);
  bool selected = false;
  // Rows are added in a fixed order: the theme entries at their own index, then custom, then
  // script. ReadFromControl uses the row number as entry index or as kThemeCustomRow and
  // kThemeScriptRow, so the order and those constants must change together.
  for (int i = 0; i < kThemeColorCount; ++i) {
    const CThemeColorEntry* entry = GetThemeColorEntry(i);
    const std::uint32_t colour = theme.GetPropertyColor(entry->themeProperty);
    combo.AddChoice(entry->caption, colour);
    // A text equal to an entry's placeholder selects that row and refreshes m_colour from the
    // theme.
    if (m_text == entry->placeholder) {
      m_colour = colour;
      combo.SelectRow(i, false);
      selected = true;
    }
  }
  if (reading.row == kThemeCustomRow) {
    m_colour = reading.colour;
    combo.AddChoice(ThemeRowCaption(kThemeCustomRow), m_colour);
    combo.SelectRow(kThemeCustomRow, false);
    selected = true;
  } else {
    combo.AddChoice(ThemeRowCaption(kThemeCustomRow), 0);
  }
  // Comes after the branches above because m_colour may have been updated there, and this row
  // shows the current colour.
  combo.AddChoice(ThemeRowCaption(kThemeScriptRow), m_colour);
  // Text that is neither a placeholder nor a custom colour counts as script.
  if (!selected) combo.SelectRow(kThemeScriptRow, false);
}

void CPropertyItemThemeColor::CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) {
  DeleteEditor(slot);
  auto* combo = new CInPlaceThemeComboBoxImp(&grid, cell);
  slot = combo;
  FillList(*combo);
  combo->AdjustDropHeight();
}

bool CPropertyItemThemeColor::ReadFromControl(wxWindow* editor) {
  auto* combo = dynamic_cast<CInPlaceThemeComboBoxImp*>(editor);
  if (!combo) return true;
  const int row = combo->GetCurrentRow();
  if (const CThemeColorEntry* entry = GetThemeColorEntry(row)) {
    m_text = entry->placeholder;
    m_colour = m_theme ? m_theme->GetPropertyColor(entry->themeProperty) : 0;
  } else if (row == kThemeCustomRow) {
    // The dialog works on a copy, so cancelling leaves both colour and text as they were.
    std::uint32_t colour = m_colour;
    if (ui::Prompter().ColourDialog(colour)) {
      m_colour = colour;
      char buffer[40];
      // Writes red, green, blue in decimal: 0x0080FF becomes "255,128,0".
      std::snprintf(buffer, sizeof buffer, "%d,%d,%d", int(colour & 0xFF), int((colour >> 8) & 0xFF),
                    int((colour >> 16) & 0xFF));
      m_text = buffer;
    }
  } else if (row == kThemeScriptRow) {
    CEnterTextDlg dialog(nullptr);
    dialog.m_caption = platform::strings::LoadString(kEnterScript);
    dialog.m_text = m_text;
    if (dialog.DoModal() == IDOK) {
      // The script is not evaluated here, so the swatch falls back to 0, black.
      m_colour = 0;
      m_text = dialog.m_text;
    }
  }
  return true;
}

// --- manager -------------------------------------------------------------

CPropertyItemManager::~CPropertyItemManager() = default;

CPropertyItemCategory* CPropertyItemManager::AddCategory(const std::string& caption) {
  m_categories.push_back(std::make_unique<CPropertyItemCategory>(caption));
  return m_categories.back().get();
}

CPropertyItem* CPropertyItemManager::FindPropertyItem(std::int16_t identifier) const {
  // Goes through hidden categories and items too; visibility plays no part in the search.
  for (const auto& category : m_categories)
    if (CPropertyItem* item = category->FindItem(identifier)) return item;
  return nullptr;
}

void CPropertyItemManager::BuildRows(CPropertyListCtrl& grid) {
  for (const auto& category : m_categories) {
    if (!category->IsVisible()) continue;
    // Read anew for each category because expanding the one before adds rows: in an empty grid, a
    // first category with 3 visible items takes rows 0 to 3 and the next starts at row 4.
    const int row = grid.GetRowCount();
    grid.InsertRow(row, category.get());
    grid.ExpandCategory(category.get(), row);
  }
}

}  // namespace duvodi
