// CPropertyListCtrl: the two-column property editor: rows of categories
// and items, a 16-pixel margin for the expander boxes, the caption column
// and the value column (a third of the width right of the margin), and one
// in-place editor over the value cell of the current row. The grid knows no
// model: a manager builds its rows and reads its values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/vlbox.h>

namespace duvodi {

class CPropertyItem;
class CPropertyItemCategory;
class CPropertyItemManager;

class CPropertyListCtrl : public wxVListBox {
 public:
  static constexpr int kMargin = 16;
  static constexpr double kValueFraction = 0.3333333;

  CPropertyListCtrl(wxWindow* parent, int id = 1002, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
  ~CPropertyListCtrl() override;

  // Not owned; builds its rows.
  void SetPropertyItemManager(CPropertyItemManager* manager);
  CPropertyItemManager* GetPropertyItemManager() const { return m_manager; }
  // Deletes the editor, no current row, no rows; the manager stays.
  void ResetContent();
  CPropertyItem* GetPropertyItem(int row) const;
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int FindRow(const CPropertyItem* item) const;
  // The value cell of a row rectangle (client coordinates).
  static wxRect GetValueRect(const wxRect& row, double fraction = kValueFraction);
  // The x of the separator for a row rectangle.
  static int SeparatorX(const wxRect& row, double fraction = kValueFraction);
  wxRect GetRowRect(int row) const;
  void ToggleCategory(int row, CPropertyItem* item = nullptr);
  void ExpandCategory(CPropertyItemCategory* category, int row);
  void CollapseCategory(CPropertyItemCategory* category, int row);
  bool CommitEdit();
  void ShowInPlaceControl(bool show);
  bool SelectNextByLetter(int letter);
  // The list's selection became current (also after the grid moves it).
  void OnSelchange();

  // The share of the width right of the margin that the value column
  // takes (a third unless a dialog asks otherwise).
  void SetValueFraction(double fraction) { m_fraction = fraction; }
  // Whole captions: the caption column widens to the longest caption, as far
  // as the value column keeps kMinValueWidth; a row's tip is its caption.
  static constexpr int kMinValueWidth = 60;
  void SetWholeCaptions(bool whole);
  // The separator and the value cell of a row rectangle as this grid draws them.
  int SeparatorAt(const wxRect& row) const;
  wxRect ValueRectAt(const wxRect& row) const;
  double GetValueFraction() const { return m_fraction; }
  int GetCurrentRow() const { return m_current; }
  wxWindow* GetEditor() const { return m_editor; }
  // Focuses the grid itself; a text editor holding the focus ends first.
  void TakeFocus();
  // Rows inserted by the manager's BuildRows.
  void InsertRow(int at, CPropertyItem* item);
  // How many editors were made over rows, for tests of "no new editor".
  int GetEditorGeneration() const { return m_generation; }

 private:
  friend class CPropertyItem;
  wxCoord OnMeasureItem(size_t n) const override;
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
  void DeleteEditor();
  void CreateEditorForCurrent(int row);
  void OnKey(wxKeyEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDouble(wxMouseEvent& event);
  void SelectRow(int row);
  void OnMotion(wxMouseEvent& event);
  int CaptionsWidth() const;

  std::vector<CPropertyItem*> m_rows;
  int m_current = -1;
  wxWindow* m_editor = nullptr;
  CPropertyItemManager* m_manager = nullptr;
  int m_generation = 0;
  double m_fraction = kValueFraction;
  bool m_building = false;
  bool m_wholeCaptions = false;
  // The longest caption's width, for the row count it was measured at.
  mutable int m_captionsWidth = -1;
  mutable std::size_t m_captionsMeasuredAt = 0;
  int m_tipRow = -1;
};

// The pane under a grid that shows the current row's caption and description.
class CPropertyDescriptionWnd : public wxWindow {
 public:
  explicit CPropertyDescriptionWnd(wxWindow* parent, int id = wxID_ANY);
  void SetDescription(const std::string& caption, const std::string& description);
  const std::string& GetText() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace duvodi
