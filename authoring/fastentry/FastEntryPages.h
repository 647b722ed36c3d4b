// The question pages of the fast-entry form's bottom page: chapter, date,
// numeric, open and closed. Each shows its question's caption, takes the
// answer's keys, counts key strokes and sends its navigation keys to the
// bottom page as messages; only the bottom page stores answers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/vlbox.h>

#include "authoring/fastentry/FastEntryRules.h"

class CMasqueSaisie;
class CQuestion;
class wxChoice;
class wxTextCtrl;

namespace duvodi {

class CFastEntryBottomPage;
class CFastFinder;

// A caption in the interview captions' HTML markup; focusable for the
// chapter page's caption button.
class CFastEntryLabel : public wxWindow {
 public:
  CFastEntryLabel(wxWindow* parent, int id, bool focusable);
  void SetHtml(const std::string& text);
  const std::string& GetHtml() const { return m_text; }
  bool AcceptsFocus() const override { return m_focusable; }

 private:
  void OnPaint(wxPaintEvent&);
  std::string m_text;
  bool m_focusable;
};

class CFastEntryPage : public wxPanel {
 public:
  CFastEntryPage(CFastEntryBottomPage* bottom, int templateId);
  virtual void Fill(CMasqueSaisie* engine, int slot) = 0;
  virtual void FocusInput() = 0;
  void ResetIndex() { m_index = -1; }
  int GetIndex() const { return m_index; }

 protected:
  const CQuestion* Question() const;
  std::string Caption() const;
  void CountKey();
  long Send(unsigned message, long lParam = 0);
  // The navigation keys every page shares: F7, F8, F10, Ctrl+Break.
  bool CommonKey(wxKeyEvent& event);
  // Work a box's typing starts (a complete code moves on) runs once the
  // toolkit is done with the box, yet before the next key: keys typed ahead of
  // the program meet the form as keys typed one at a time do.
  void Defer(std::function<void()> work);
  // First thing in a page's key handler: runs the deferred work; when that
  // moved the focus off the key's window, hands the key to the window that
  // now has it and returns true (the key is done).
  bool TypedAhead(wxKeyEvent& event);
  // The whole text is selected once the focus is in, unless typing came first.
  static void SelectAllOnFocus(wxTextCtrl* edit);

  CFastEntryBottomPage* m_bottom;
  CMasqueSaisie* m_engine = nullptr;
  int m_index = -1;
  CFastEntryLabel* m_caption = nullptr;

 private:
  void RunDeferred();
  std::vector<std::function<void()>> m_deferred;
};

class CFastEntryChapterPage : public CFastEntryPage {
 public:
  enum : int { IDD = 199, IDC_CAPTION = 1059 };
  explicit CFastEntryChapterPage(CFastEntryBottomPage* bottom);
  void Fill(CMasqueSaisie* engine, int slot) override;
  void FocusInput() override;

 private:
  void OnKey(wxKeyEvent& event);
};

class CFastEntryDatePage : public CFastEntryPage {
 public:
  enum : int { IDD = 271, IDC_CAPTION = 1059, IDC_DATE = 1103, IDC_TIME = 1104 };
  explicit CFastEntryDatePage(CFastEntryBottomPage* bottom);
  void Fill(CMasqueSaisie* engine, int slot) override;
  void FocusInput() override;
  // The typed value in the engine's stored form ("" when nothing is typed).
  bool ReadValue(bool report, std::string& text);
  wxTextCtrl* DateEdit() const { return m_date; }
  wxTextCtrl* TimeEdit() const { return m_time; }
  // The locale's texts of a date-time (the edits' forms) and back.
  static std::string FormatDatePart(double oleDate);
  static std::string FormatTimePart(double oleDate);
  static bool ParseDatePart(const std::string& text, double& oleDate);
  static bool ParseTimePart(const std::string& text, double& oleDate);

 private:
  void OnKey(wxKeyEvent& event);
  void Forward();
  std::int16_t DateKind() const;
  wxTextCtrl* m_date;
  wxTextCtrl* m_time;
  bool m_loading = false;
};

class CFastEntryNumericPage : public CFastEntryPage {
 public:
  enum : int { IDD = 265, IDC_CAPTION = 1059, IDC_EDIT = 1162 };
  explicit CFastEntryNumericPage(CFastEntryBottomPage* bottom);
  void Fill(CMasqueSaisie* engine, int slot) override;
  void FocusInput() override;
  std::string GetEditText() const;
  wxTextCtrl* Edit() const { return m_edit; }
  int GetAdvanceLength() const { return m_advance; }

 private:
  void OnKey(wxKeyEvent& event);
  wxTextCtrl* m_edit;
  int m_advance = -1;
  bool m_loading = false;
};

class CFastEntryOpenPage : public CFastEntryPage {
 public:
  enum : int { IDD = 197, IDC_CAPTION = 1059, IDC_EDIT = 1103 };
  explicit CFastEntryOpenPage(CFastEntryBottomPage* bottom);
  ~CFastEntryOpenPage() override;
  void Fill(CMasqueSaisie* engine, int slot) override;
  void FocusInput() override;
  std::string GetEditText() const;
  wxTextCtrl* Edit() const { return m_edit; }
  CFastFinder* GetFinder() const { return m_finder.get(); }

 private:
  void OnKey(wxKeyEvent& event);
  wxTextCtrl* m_edit;
  std::unique_ptr<CFastFinder> m_finder;
  bool m_loading = false;
};

// The closed page's response list: a check image and "code - caption" per
// row, ticked when a box holds the code, greyed and red when the link
// excludes the response.
class CFastEntryClosedList : public wxVListBox {
 public:
  CFastEntryClosedList(wxWindow* parent, int id);
  void LoadResponses(const SEntryCodes* codes, std::vector<std::uint8_t> excluded);
  std::vector<std::uint8_t> m_ticked;
  std::vector<std::uint8_t> m_excluded;
  // "..." shortening of a row's text to a width.
  static wxString FitText(wxDC& dc, const wxString& text, int width, int offset);

 private:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t) const override { return 18; }
  const SEntryCodes* m_codes = nullptr;
};

class CFastEntryClosedPage : public CFastEntryPage {
 public:
  enum : int { IDD = 198, IDC_CAPTION = 1059, IDC_LIST = 1142, IDC_SEMIOPEN = 1158 };
  explicit CFastEntryClosedPage(CFastEntryBottomPage* bottom);
  void Fill(CMasqueSaisie* engine, int slot) override;
  void FocusInput() override;
  bool CollectCodes(std::vector<std::int32_t>& codes, bool report);
  int GetBoxCount() const { return m_boxCount; }
  wxTextCtrl* Box(int i) const { return m_boxes.at(static_cast<std::size_t>(i)); }
  wxChoice* SemiOpenCombo() const { return m_combo; }
  CFastEntryClosedList* List() const { return m_list; }
  const SEntryCodes& Codes() const { return m_codes; }
  const std::vector<std::int32_t>& Slots() const { return m_slots; }

 private:
  void OnKey(wxKeyEvent& event);
  void OnCodeComplete(int box);
  void OnBoxFocused(int box);
  void OnListClick(wxMouseEvent& event);
  void OnSemiOpenChoice();
  void RefreshChecks();
  void FillSemiOpenChoices();
  void ShowSemiOpenChoices(bool show, int box);
  void Layout(int width, int height);
  void TypedInto(int box, const std::string& code);

  int m_currentBox = 0;
  int m_boxCount = 0;
  std::vector<wxTextCtrl*> m_boxes;
  std::vector<std::int32_t> m_slots;
  SEntryCodes m_codes;
  CFastEntryClosedList* m_list;
  wxChoice* m_combo;
  bool m_loading = false;
};

}  // namespace duvodi
