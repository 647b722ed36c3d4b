// CFastEntryList: the response slots of a running interview as a two-column
// list (the question's shortcut indented by its depth, with its icon, and
// the answer so far); each row's item value is its slot. The fast-entry
// form's upper pane and the go-to dialog's list.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/listctrl.h>

class CMasqueSaisie;

namespace duvodi {
class CUtilArbre;
}

namespace duvodi {

class CFastEntryList : public wxListCtrl {
 public:
  CFastEntryList(wxWindow* parent, int id);
  ~CFastEntryList() override;

  void SetupColumns();
  // All slots (the answers only rewritten when the row count already fits),
  // or the slots of the visible questions only.
  void FillAll(CMasqueSaisie* engine, bool allSlots, bool expand = true);
  // The slots of the questions of `stopList` (question indexes).
  void FillSelected(CMasqueSaisie* engine, const std::vector<int>& stopList, bool expand = true);
  void RefreshAnswer(int slot);
  void RefreshAnswers(const std::set<int>& slots);
  std::string GetAnswerText(int slot) const;
  int SlotOfRow(long row) const { return row < 0 || row >= GetItemCount() ? -1 : static_cast<int>(GetItemData(row)); }
  long RowOfSlot(int slot) const;
  long SelectedRow() const { return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }
  void SetContextMenu(bool on) { m_contextMenu = on; }
  bool GetContextMenu() const { return m_contextMenu; }
  // Off: the keys take the default path (the go-to dialog's OK on Enter).
  void SetSendsKeys(bool on) { m_sendsKeys = on; }

 private:
  long AddResponseRow(int slot);
  void Style(long row, int slot);
  void OnKey(wxKeyEvent& event);
  void OnRightClick(wxMouseEvent& event);

  CMasqueSaisie* m_engine = nullptr;
  std::unique_ptr<CUtilArbre> m_icons;
  bool m_contextMenu = true;
  bool m_sendsKeys = true;
};

}  // namespace duvodi
