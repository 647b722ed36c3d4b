// CFastEntryBottomPage: the fast-entry form's lower pane. It holds the five
// question pages, shows the one that fits the current slot, stores the
// typed answer into the engine before the form moves, relays the pages'
// keys to the form, shows the key strokes and carries OK and Cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/panel.h>

class CMasqueSaisie;
class wxButton;
class wxStaticText;

class wxCheckBox;

namespace duvodi {

class CFastEntryDlg;
class CFastEntryPage;
class CFastEntryChapterPage;
class CFastEntryClosedPage;
class CFastEntryDatePage;
class CFastEntryNumericPage;
class CFastEntryOpenPage;

class CFastEntryBottomPage : public wxPanel {
 public:
  enum : int { IDD = 263, IDC_KEYSTROKES_LABEL = 1193, IDC_KEYSTROKES = 1192, IDC_POSITION = 1005 };
  // The browse controls, shown in browse mode; previous and next are
  // numbered 1011 and 1012 in NuvraEntry.
  enum : int {
    IDC_FIRST = 1006,
    IDC_PREVIOUS = 1030,
    IDC_ENTRY_PREVIOUS = 1011,
    IDC_NEXT = 1002,
    IDC_ENTRY_NEXT = 1012,
    IDC_LAST = 1013,
    IDC_DELETE = 1010,
    IDC_COMPLETED = 1036
  };
  explicit CFastEntryBottomPage(CFastEntryDlg* form);

  void ResetPages();
  void ShowKeyStrokes();
  void ShowResponse(int slot);
  // `leaving`: the interview is being left (OK, navigation, a filter), not
  // answered: an empty box gives no "no answer" and no refusal.
  bool StoreAnswer(bool report, bool leaving = false);
  bool CanLeaveInterview();
  void UpdateNavigation();
  void ShowBrowseControls();
  void FocusInput();
  void FlagInterviewModified();
  void RefreshPage();
  void OnOK();
  void OnCancel();
  // Double-click: the next stored interview of the questionnaire file.
  void LoadNextStoredInterview();
  // A browse control's command (its template id), as its click runs it.
  void RunBrowseCommand(int id);
  // "n / count", with " Filtered" in NuvraEntry when the list is filtered.
  std::string GetPositionText() const;

  CFastEntryDlg* GetForm() const { return m_form; }
  CMasqueSaisie* GetEngine() const;
  int GetCurrentResponse() const { return m_current; }
  // The page shown now (null when none).
  CFastEntryPage* GetShownPage() const;
  CFastEntryClosedPage* GetClosedPage() const { return m_closed; }
  CFastEntryChapterPage* GetChapterPage() const { return m_chapter; }
  CFastEntryOpenPage* GetOpenPage() const { return m_open; }
  CFastEntryNumericPage* GetNumericPage() const { return m_numeric; }
  CFastEntryDatePage* GetDatePage() const { return m_date; }
  std::string GetKeyStrokeText() const;

 private:
  CFastEntryPage* PageFor(int slot, bool& leaveAsIs) const;
  void DisplayPage(CFastEntryPage* page);
  void LayoutControls();
  void OnKey(wxKeyEvent& event);

  CFastEntryDlg* m_form;
  CFastEntryClosedPage* m_closed;
  CFastEntryChapterPage* m_chapter;
  CFastEntryOpenPage* m_open;
  CFastEntryNumericPage* m_numeric;
  CFastEntryDatePage* m_date;
  int m_current = -1;
  std::vector<std::int32_t> m_storedIds;
  int m_storedCursor = 0;
  wxButton* m_ok;
  wxButton* m_cancel;
  wxStaticText* m_keysLabel;
  wxStaticText* m_keys;
  wxStaticText* m_positionText;
  wxButton* m_first;
  wxButton* m_previous;
  wxButton* m_next;
  wxButton* m_last;
  wxButton* m_delete = nullptr;       // NuvraEntry
  wxCheckBox* m_completed = nullptr;  // NuvraEntry
};

}  // namespace duvodi
