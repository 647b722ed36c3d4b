// CPropertySheet and CPropertyPage: a dialog of tabbed pages (or a wizard)
// over the dialog base. A page's window is made when it is first shown; OK
// and Apply validate the active page and apply every page shown; Apply is
// enabled while a page is modified.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class wxBookCtrlBase;
class wxBookCtrlEvent;
class wxButton;

namespace platform::ui {

inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;

// SetWizardButtons flags.
inline constexpr unsigned PSWIZB_BACK = 0x1;
inline constexpr unsigned PSWIZB_NEXT = 0x2;
inline constexpr unsigned PSWIZB_FINISH = 0x4;
inline constexpr unsigned PSWIZB_DISABLEDFINISH = 0x8;

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  // The tab shows `caption`, or the template's caption when it is empty.
  explicit CPropertyPage(CDialogTemplate pageTemplate, std::string caption = {});

  CPropertySheet* GetSheet() const { return m_sheet; }
  const std::string& GetCaption() const { return m_tab; }
  // A changed page enables the sheet's Apply button until the sheet applies.
  void SetModified(bool changed = true);
  bool IsModified() const { return m_modified; }

  // The page becomes the active one: after its first time its controls are
  // filled again from the members. The sheet does not use the result.
  virtual bool OnSetActive();
  // The page is left (another page, OK, Apply, Next): the members are taken
  // from the controls; false keeps the page.
  virtual bool OnKillActive();
  // OK or Apply, on every page shown: false keeps the sheet open on it.
  virtual bool OnApply();
  // Cancel, on every page shown.
  virtual void OnReset();
  virtual bool OnQueryCancel() { return true; }
  // Wizard buttons: 0 goes to the next (previous) page, -1 stays, any other
  // value is the template id of the page to go to.
  virtual int OnWizardBack() { return 0; }
  virtual int OnWizardNext() { return 0; }
  // False keeps the wizard open.
  virtual bool OnWizardFinish() { return true; }

 protected:
  // A page's OK and Cancel end nothing (the sheet's do).
  void OnOK() override {}
  void OnCancel() override {}

 private:
  friend class CPropertySheet;
  std::string m_tab;
  CPropertySheet* m_sheet = nullptr;
  bool m_modified = false;
  bool m_firstSetActive = true;
};

class CPropertySheet : public CDialog {
 public:
  explicit CPropertySheet(std::string caption, wxWindow* parent = nullptr, int selectPage = 0);

  // The pages stay the caller's; add them before DoModal.
  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  int GetActiveIndex() const;
  CPropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
  // Before DoModal: the page it opens on. While open: leaves the active page
  // (which may refuse) and shows this one.
  bool SetActivePage(int index);
  bool SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  void SetTitle(const std::string& title) { SetWindowText(title); }
  // Without the Apply button (before DoModal).
  void SetApplyButton(bool shown) { m_applyButton = shown; }
  // Back, Next or Finish and Cancel instead of tabs, OK, Cancel and Apply;
  // DoModal gives ID_WIZFINISH after Finish.
  void SetWizardMode() { m_wizard = true; }
  // A tree of the pages instead of tabs (before DoModal): a caption
  // "Group::Page" puts the page under a node "Group" (pages of a group come
  // one after the other); a click on the node shows its first page.
  void SetTreeMode() { m_tree = true; }
  bool IsWizard() const { return m_wizard; }
  void SetWizardButtons(unsigned flags);
  // Whether the page's window was made (the page was shown once).
  bool WasShown(int index) const;
  // Called after every page shown has applied (OK or Apply), before the
  // sheet closes: pages that edit one shared object hand it on once there.
  void SetAppliedHandler(std::function<void()> applied) { m_applied = std::move(applied); }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  int DefaultButtonId() const override;

 private:
  friend class CPropertyPage;
  void BuildWindow();
  bool EnsurePage(int index);
  void Activate(int index);
  void FocusPage(int index);
  bool ApplyAll();
  void OnApplyNow();
  void WizardStep(bool forward);
  void OnFinish();
  void UpdateApplyButton();
  void OnPageChanging(wxBookCtrlEvent& event);
  void OnPageChanged(wxBookCtrlEvent& event);

  std::vector<CPropertyPage*> m_pages;
  std::vector<wxWindow*> m_holders;
  std::vector<int> m_bookIndex;  // each page's place in the book (tree nodes too)
  wxBookCtrlBase* m_book = nullptr;
  bool m_tree = false;
  int m_start;
  int m_active = -1;
  bool m_applyButton = true;
  bool m_wizard = false;
  unsigned m_wizardButtons = PSWIZB_NEXT;
  bool m_switching = false;
  std::function<void()> m_applied;
};

}  // namespace platform::ui
