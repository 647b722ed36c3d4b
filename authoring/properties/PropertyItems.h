// The rows of the property grid: one item class per kind of value (each
// draws its value, makes its in-place editor and takes the edited value
// back), the categories that group them, and the manager that owns them
// and moves values between the edited object and the items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

class CInternetTheme;
class wxDC;
class wxWindow;

namespace duvodi {

class CPropertyListCtrl;
class CInPlaceComboBoxImp;
class CInPlaceThemeComboBoxImp;

// Styles of an item's value.
enum : int { kStyleInherited = 1, kStyleOwn = 2, kStyleNoCommonValue = 3 };

// The grid's editor slot: the one editor over the current row.
using EditorSlot = wxWindow*;

// Base of the grid's rows. It holds what they share: caption, visibility, identifier and style;
// derived kinds add the value and override the three virtuals as a set, since ReadFromControl has
// to recognise the editor that CreateInPlaceControl made. Items cannot be copied and are handled
// by pointer.
class CPropertyItem {
 public:
  explicit CPropertyItem(std::string caption) : m_caption(std::move(caption)) {}
  virtual ~CPropertyItem();
  CPropertyItem(const CPropertyItem&) = delete;
  CPropertyItem& operator=(const CPropertyItem&) = delete;

  // True when the value is taken.
  virtual bool ReadFromControl(wxWindow* editor);
  // Called with the cell's rectangle; the base draws m_valueText, or nothing when there is no
  // common value.
  virtual void DrawValue(wxDC& dc, const wxRect& cell);
  // Deletes the editor in the slot (or reuses it) and leaves its own there.
  virtual void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot);

  const std::string& GetCaption() const { return m_caption; }
  bool IsVisible() const { return m_visible; }
  // True when it changed.
  bool SetVisible(bool visible);
  std::int16_t GetIdentifier() const { return m_identifier; }
  void SetIdentifier(std::int16_t id) { m_identifier = id; }
  const std::string& GetValueText() const { return m_valueText; }
  // Sets text and style together; leaving out the style marks the text as an own value.
  void SetValueText(std::string text, int style = kStyleOwn) { m_valueText = std::move(text), m_style = style; }
  int GetStyle() const { return m_style; }
  void SetStyle(int style) { m_style = style; }

 protected:
  // Takes the slot by reference because it sets it to null.
  static void DeleteEditor(EditorSlot& slot);
  static void DrawText(wxDC& dc, const wxRect& cell, const std::string& text);

  std::string m_caption;
  bool m_visible = true;
  // Key for FindItem and FindPropertyItem; nothing here enforces that it is unique.
  std::int16_t m_identifier = 0;
  // Used by the base and the string kinds. Number, list and colour items keep their value in
  // members of their own and do not update this text.
  std::string m_valueText;
  // One of the kStyle values; it decides which value counts and whether one is drawn.
  int m_style = kStyleOwn;
};

// A group of items that is itself an item, so the grid can hold it as a row among the others. It
// owns its items and draws no value.
class CPropertyItemCategory : public CPropertyItem {
 public:
  using CPropertyItem::CPropertyItem;
  // The category owns it from then on.
  CPropertyItem* AddItem(std::unique_ptr<CPropertyItem> item);
  // Builds the item in place and returns it with its real type, so the caller can go on setting it
  // up. The pointer does not own the item and is valid while the category lives.
  template <class T, class... A>
  T* Add(A&&... args) {
    return static_cast<T*>(AddItem(std::make_unique<T>(std::forward<A>(args)...)));
  }
  // Counts by each item's own flag, whether or not the category is expanded.
  int GetVisibleItemCount() const;
  CPropertyItem* FindItem(std::int16_t identifier) const;
  const std::vector<std::unique_ptr<CPropertyItem>>& GetItems() const { return m_items; }
  bool IsExpanded() const { return m_expanded; }
  void SetExpanded(bool expanded) { m_expanded = expanded; }
  void DrawValue(wxDC&, const wxRect&) override {}

 private:
  std::vector<std::unique_ptr<CPropertyItem>> m_items;
  // Records the state only; setting it adds or removes no rows.
  bool m_expanded = false;
};

// A line of text edited in place, kept in m_valueText.
class CPropertyItemString : public CPropertyItem {
 public:
  using CPropertyItem::CPropertyItem;
  bool ReadFromControl(wxWindow* editor) override;
  void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) override;
};

// Differs from the plain string only in the icon given to its editor; reading back is inherited
// unchanged.
class CPropertyItemStringMultiLine : public CPropertyItemString {
 public:
  using CPropertyItemString::CPropertyItemString;
  void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) override;
};

// A text that is either its own or taken over from elsewhere. Both texts are held, so the
// inherited one is at hand when the user gives up the own value.
class CPropertyItemStringInherited : public CPropertyItemString {
 public:
  using CPropertyItemString::CPropertyItemString;
  bool ReadFromControl(wxWindow* editor) override;
  void DrawValue(wxDC& dc, const wxRect& cell) override;
  void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) override;
  // state takes one of the kStyle values; inherited is stored whatever the state.
  void SetValue(const std::string& own, int state, const std::string& inherited);
  std::string GetValue(bool& inherited) const;
  const std::string& GetInheritedText() const { return m_inherited; }

 private:
  std::string m_inherited;
};

// A whole number. Its text is made from m_value for each drawing or editing, so there is no second
// copy to keep in step.
class CPropertyItemInt : public CPropertyItem {
 public:
  using CPropertyItem::CPropertyItem;
  bool ReadFromControl(wxWindow* editor) override;
  void DrawValue(wxDC& dc, const wxRect& cell) override;
  void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) override;
  int GetValue() const { return m_value; }
  // Leaves the style alone: an item marked kStyleNoCommonValue stays blank until SetStyle is
  // called.
  void SetValue(int value) { m_value = value; }

 private:
  int m_value = 0;
};

// A floating-point number; only text the user has touched is parsed back, and it then becomes an
// own value.
class CPropertyItemDouble : public CPropertyItem {
 public:
  using CPropertyItem::CPropertyItem;
  bool ReadFromControl(wxWindow* editor) override;
  void DrawValue(wxDC& dc, const wxRect& cell) override;
  void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) override;
  double GetValue() const { return m_value; }
  void SetValue(double value) { m_value = value; }
  static std::string Format(double value);

 private:
  double m_value = 0;
};

// A choice from a list, stored as an index. A derived kind supplies GetChoiceText, and the rows of
// the combo box must keep the same order because the chosen row is stored as the index.
class CPropertyItemList : public CPropertyItem {
 public:
  using CPropertyItem::CPropertyItem;
  bool ReadFromControl(wxWindow* editor) override;
  void DrawValue(wxDC& dc, const wxRect& cell) override;
  void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) override;
  // Empty past the last choice.
  virtual std::string GetChoiceText(int index) const;
  // Appends to the combo box; the caller hands over an empty one.
  virtual void FillList(CInPlaceComboBoxImp& combo);
  int GetSelectedIndex() const { return m_selected; }
  void SetSelectedIndex(int index) { m_selected = index; }

 protected:
  int m_selected = 0;
};

// Its texts are fixed in the code rather than loaded from the string table. Index 0 is no and 1 is
// yes, so the index can be read as a bool.
class CPropertyItemListYesNoKvc : public CPropertyItemList {
 public:
  using CPropertyItemList::CPropertyItemList;
  std::string GetChoiceText(int index) const override;
};

// A yes/no row whose texts follow the program's language: "Non", "Oui".
class CPropertyItemListYesNoProp : public CPropertyItemList {
 public:
  using CPropertyItemList::CPropertyItemList;
  std::string GetChoiceText(int index) const override;
};

// A list whose choices come from another window, requested at the first drawing or filling and
// then kept in m_choices.
class CPropertyItemDynamicList : public CPropertyItemList {
 public:
  CPropertyItemDynamicList(std::string caption, wxWindow* source)
      : CPropertyItemList(std::move(caption)), m_source(source) {}
  void DrawValue(wxDC& dc, const wxRect& cell) override;
  std::string GetChoiceText(int index) const override;
  void FillList(CInPlaceComboBoxImp& combo) override;
  // Asks the source window (1324) while the choices are empty.
  virtual void RequestChoices();
  std::string GetSelectedText() const;
  const std::vector<std::string>& GetChoices() const { return m_choices; }
  // Has an effect only while m_choices is empty, since a filled list is not requested again.
  void SetSource(wxWindow* source) { m_source = source; }

 protected:
  // Not owned. With null no request is sent and the list stays as it is.
  wxWindow* m_source;
  std::vector<std::string> m_choices;
};

// Adds one entry for the inherited value after the real choices. The last index of m_choices is
// therefore never a real choice, which code using GetChoices has to allow for.
class CPropertyItemDynamicListInherited : public CPropertyItemDynamicList {
 public:
  using CPropertyItemDynamicList::CPropertyItemDynamicList;
  bool ReadFromControl(wxWindow* editor) override;
  void RequestChoices() override;
  // Stores the three values unchecked; the indexes refer to the real choices, not to the added
  // entry.
  void SetValue(int index, int style, int inheritedIndex);
  std::int16_t GetValue(bool& inherited) const;

 private:
  // The choice that applies while the style is kStyleInherited.
  int m_inheritedIndex = 0;
};

// A plain colour drawn as a swatch; it is painted whatever the style.
class CPropertyItemColor : public CPropertyItem {
 public:
  using CPropertyItem::CPropertyItem;
  bool ReadFromControl(wxWindow* editor) override;
  void DrawValue(wxDC& dc, const wxRect& cell) override;
  void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) override;
  std::uint32_t GetColour() const { return m_colour; }
  void SetColour(std::uint32_t colour) { m_colour = colour; }

 protected:
  // Red in the low byte, then green, then blue.
  std::uint32_t m_colour = 0;
};

// Holds own and inherited colour side by side and lets the style pick one, so switching to
// inherited in the editor does not erase the own colour.
class CPropertyItemColorInherited : public CPropertyItemColor {
 public:
  using CPropertyItemColor::CPropertyItemColor;
  bool ReadFromControl(wxWindow* editor) override;
  void DrawValue(wxDC& dc, const wxRect& cell) override;
  void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) override;
  void SetValue(std::uint32_t own, int state, std::uint32_t inherited);
  std::uint32_t GetValue(bool& inherited) const;

 private:
  std::uint32_t m_inheritedColour = 0;
};

// A colour given as text: a theme placeholder, a custom "r,g,b" or a script. m_text is the actual
// value; m_colour is only what the swatch shows.
class CPropertyItemThemeColor : public CPropertyItem {
 public:
  using CPropertyItem::CPropertyItem;
  // Defined in the source file, where CInternetTheme is complete; unique_ptr cannot delete a type
  // that is only declared.
  ~CPropertyItemThemeColor() override;
  bool ReadFromControl(wxWindow* editor) override;
  void DrawValue(wxDC& dc, const wxRect& cell) override;
  void CreateInPlaceControl(CPropertyListCtrl& grid, const wxRect& cell, EditorSlot& slot) override;
  // Not an override: this class does not derive from the list kind, and its rows carry a colour as
  // well as a caption.
  void FillList(CInPlaceThemeComboBoxImp& combo);
  // Returns true for any text, so the result does not tell whether the text was understood.
  bool SetValue(const std::string& text, const CInternetTheme& theme);
  const std::string& GetText() const { return m_text; }
  std::uint32_t GetColour() const { return m_colour; }

 private:
  // Null until the first SetValue; the methods that use it allow for that.
  std::unique_ptr<CInternetTheme> m_theme;
  std::uint32_t m_colour = 0;
  std::string m_text;
};

// Owns the categories and, through them, all their items. Pointers handed out by AddCategory and
// FindPropertyItem stay valid while the manager lives, as there is no way to remove a category or
// an item.
class CPropertyItemManager {
 public:
  virtual ~CPropertyItemManager();
  // Does nothing by default; a derived manager overrides it to react to an edited item.
  virtual void OnItemChanged(CPropertyItem* /*item*/, CPropertyListCtrl& /*grid*/, int /*row*/) {}

  CPropertyItemCategory* AddCategory(const std::string& caption);
  // The first item with that identifier, categories in order.
  CPropertyItem* FindPropertyItem(std::int16_t identifier) const;
  // Each visible category in order followed by its visible items, expanded.
  void BuildRows(CPropertyListCtrl& grid);
  const std::vector<std::unique_ptr<CPropertyItemCategory>>& GetCategories() const { return m_categories; }

 private:
  std::vector<std::unique_ptr<CPropertyItemCategory>> m_categories;
};

}  // namespace duvodi
