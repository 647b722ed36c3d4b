// CResponseList: the editable list of a question's responses, one row per
// response and one column per response property, drawn by the list itself.
// It edits working copies (CResponseRows) and tells its parent through
// message 1128 after every change; the host writes the rows back.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/timer.h>
#include <wx/vlbox.h>

#include "authoring/properties/ResponseRows.h"

class wxChoice;
class wxDC;
class wxMenu;
class wxGenericDragImage;
class wxHeaderCtrlSimple;
class wxImageList;
class wxTextCtrl;

namespace duvodi {

class CResponseBody;
class CVersionComboBox;

class CResponseList : public wxWindow {
 public:
  // Messages to the parent: the rows changed; an editor opened (1, kind) or closed (0, 0).
  static constexpr unsigned kListChanged = 1128, kEditingState = 1129;
  // From the editors: end of edit (0 take, else abandon).
  static constexpr unsigned kEndEdit = 1125;
  enum : unsigned {
    ID_INSERT = 32859, ID_DELETE = 32797, ID_CUT = 57635, ID_COPY = 57634, ID_PASTE = 57637,
    ID_PASTE_VALUES = 33081, ID_PASTE_CODES = 32990, ID_FREEZE = 32989, ID_FREEZE_SAME = 33133,
    ID_HISTORY = 32929
  };
  enum : int { IDC_EDIT = 101, IDC_DROP = 102, IDC_VERSIONS = 103 };
  static constexpr const char* kClipboardFormat = "NuvraResponse";

  CResponseList(wxWindow* parent, int id);
  ~CResponseList() override;

  void InitList();
  void ShowColumn(int kind, bool show);
  bool IsColumnShown(int kind) const { return m_shown[static_cast<std::size_t>(kind)]; }
  void LoadResponses(CQuestionnaire* questionnaire, int question);
  void SaveResponses(CQuestion& question) const { m_rows.Save(question); }
  void InsertResponse(const std::string& caption, bool before);
  void AppendResponse(const std::string& caption);
  void SetResponseCaption(int row, const std::string& text);
  std::int32_t GetResponseId(int row) const { return m_rows.GetResponseId(row); }
  std::string GetResponseCaption(int row) const { return m_rows.GetResponseCaption(row); }
  bool IsInherited(int row) const { return m_rows.IsInherited(row); }
  std::vector<int> GetSelectedRows() const { return m_rows.GetSelectedRows(); }
  void SelectRow(int row);
  int GetItemCount() const { return m_rows.RowCount(); }
  void DeleteSelected();
  void MoveSelectedBefore(int target);
  void SortByCaption();
  void SetMultiple(bool multiple);
  void BeginEdit(int row, int column);
  bool IsEditing() const { return m_editor != Editor::kNone; }

  // The commands of the list's popup menu.
  void OnCommand(unsigned id);
  bool IsCommandEnabled(unsigned id) const;
  // The popup menu of the list's commands, enabled by the list's rules.
  void BuildPopup(wxMenu& menu);
  void Copy();
  void Cut();
  void Paste();
  // The revision history of the selected response (Ctrl+H); -1 when none can be shown.
  int HistoryRow() const;
  void ShowHistory();

  // Drag and drop of the selected rows: what the mouse starts and ends.
  bool BeginDrag(int row);
  void EndDrag(const wxPoint& screenPoint);
  bool IsDragging() const { return m_dragging; }

  void SetReadOnly(bool readOnly) { m_rows.m_readOnly = readOnly; }
  bool IsReadOnly() const { return m_rows.m_readOnly; }
  CResponseRows& Rows() { return m_rows; }
  const CResponseRows& Rows() const { return m_rows; }
  wxWindow* Body() const;
  wxTextCtrl* EditBox() const { return m_edit; }
  wxChoice* DropDown() const { return m_drop; }
  CVersionComboBox* VersionsEditor() const { return m_versions; }
  // The shown column of a kind (-1 when hidden), its kind, and the cell rectangle in the body.
  int ColumnOfKind(int kind) const;
  int KindOfColumn(int column) const;
  wxRect CellRect(int row, int column) const;
  // The row and column under a point of the body, or -1.
  void HitTest(const wxPoint& point, int& row, int& column) const;
  // Where the rows were drawn last: the texts as fitted.
  std::string DrawnText(int row, int kind) const;

  // Keys the list takes before the control; false for the control's own handling.
  bool HandleKey(const wxKeyEvent& event);
  void MoveDrag(const wxPoint& bodyPoint);

  // Called after the selection changed (by the user or an edit).
  std::function<void()> m_selectionChanged;
  // A double click in the edit box of a picture file (Rows().m_mediaPaths):
  // the file chosen from the path given; false when none was.
  std::function<bool(std::string& path)> m_chooseMediaFile;

 private:
  friend class CResponseBody;
  enum class Editor { kNone, kEdit, kDrop, kVersions };
  void Changed();
  void SyncSelection();
  void SyncFromBody();
  void SetTextColours();
  int RowHeight() const;
  int ColumnWidth(int column) const;
 public:
  void SetColumnWidth(int column, int width);
 private:
  std::string FitFor(wxDC& dc, const std::string& text, int width, int margin, bool* shortened) const;
  void DrawRow(wxDC& dc, const wxRect& rect, int row) const;
  void OnEndEdit(bool abandon);
  void ShowPopup(const wxPoint& screen);
  void OnDragTimer();
  void LayoutList();

  CResponseRows m_rows;
  wxColour m_text, m_back;
  std::array<bool, CResponseRows::kKindCount> m_shown{};
  wxHeaderCtrlSimple* m_header = nullptr;
  CResponseBody* m_body = nullptr;
  wxTextCtrl* m_edit = nullptr;
  wxChoice* m_drop = nullptr;
  CVersionComboBox* m_versions = nullptr;
  std::unique_ptr<wxImageList> m_images;
  Editor m_editor = Editor::kNone;
  int m_editRow = -1;
  int m_editKind = 0;
  std::vector<int> m_dropData;
  int m_clickRow = -1;
  bool m_dragging = false;
  int m_dragRow = -1;
  int m_dragTicks = 0;
  wxTimer m_dragTimer;
  std::unique_ptr<wxGenericDragImage> m_dragImage;
  std::vector<int> m_widths;  // of the shown columns
};

}  // namespace duvodi
