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
  explicit CFastEntryBottomPage(CFastEntryDlg* form);

  void ResetPages();
  void ShowKeyStrokes();
  void ShowResponse(int slot);
  bool StoreAnswer(bool report);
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
};

}  // namespace duvodi
