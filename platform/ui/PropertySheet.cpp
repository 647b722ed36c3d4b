#include "platform/ui/PropertySheet.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/simplebook.h>
#include <wx/textctrl.h>
#include <wx/treebook.h>

#include <algorithm>

#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace platform::ui {

namespace {

std::string Text(const char* french, const char* english) {
  return platform::strings::GetLanguage() == platform::strings::kLangEnglish ? english : french;
}

CDialogTemplate AsChild(CDialogTemplate t) {
  t.child = true;
  return t;
}

}  // namespace

// ---- page ----

CPropertyPage::CPropertyPage(CDialogTemplate pageTemplate, std::string caption)
    : CDialog(AsChild(std::move(pageTemplate))), m_tab(std::move(caption)) {
  if (m_tab.empty()) m_tab = GetTemplate().caption;
}

void CPropertyPage::SetModified(bool changed) {
  m_modified = changed;
  if (m_sheet) m_sheet->UpdateApplyButton();
}

bool CPropertyPage::OnSetActive() {
  // The first time the initialisation has just filled the controls.
  if (m_firstSetActive) {
    m_firstSetActive = false;
  } else {
    UpdateData(false);
  }
  return true;
}

bool CPropertyPage::OnKillActive() { return UpdateData(true); }

bool CPropertyPage::OnApply() {
  OnOK();
  return true;
}

void CPropertyPage::OnReset() { OnCancel(); }

// ---- sheet ----

CPropertySheet::CPropertySheet(std::string caption, wxWindow* parent, int selectPage)
    : CDialog(CDialogTemplate{0, std::move(caption), 0, 0, false, false, {}}, parent),
      m_start(selectPage) {
  MapCommand(ID_APPLY_NOW, [this] { OnApplyNow(); });
  MapCommand(ID_WIZBACK, [this] { WizardStep(false); });
  MapCommand(ID_WIZNEXT, [this] { WizardStep(true); });
  MapCommand(ID_WIZFINISH, [this] { OnFinish(); });
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page || GetPageIndex(page) >= 0) return;
  page->m_sheet = this;
  m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const {
  if (GetSafeHwnd() || m_pages.empty()) return GetSafeHwnd() ? m_active : -1;
  return std::clamp(m_start, 0, GetPageCount() - 1);
}

bool CPropertySheet::WasShown(int index) const {
  const CPropertyPage* page = GetPage(index);
  return page && page->GetSafeHwnd();
}

bool CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  if (!GetSafeHwnd()) {
    m_start = index;
    return true;
  }
  if (index == m_active) return true;
  if (m_active >= 0 && !m_pages[static_cast<size_t>(m_active)]->OnKillActive()) return false;
  Activate(index);
  return true;
}

bool CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  BuildWindow();
  if (!m_pages.empty()) Activate(std::clamp(m_start, 0, GetPageCount() - 1));
  // The first control of the page takes the focus.
  if (CPropertyPage* page = GetActivePage(); page && page->GetSafeHwnd()) {
    for (wxWindow* child : page->GetSafeHwnd()->GetChildren())
      if (child->IsShown() && child->IsEnabled() && child->CanAcceptFocus()) {
        SetInitialFocus(child);
        break;
      }
  }
  return false;
}

void CPropertySheet::BuildWindow() {
  wxWindow* window = GetSafeHwnd();
  // Every page fits: the largest template decides the page area.
  int cx = 0, cy = 0;
  for (CPropertyPage* page : m_pages) {
    cx = std::max(cx, page->GetTemplate().cx);
    cy = std::max(cy, page->GetTemplate().cy);
  }
  const wxSize pageSize = DialogToPixels(*window, std::max(cx, 100), std::max(cy, 30));
  const wxSize margin = DialogToPixels(*window, 7, 7);
  const wxSize button = DialogToPixels(*window, 50, 14);
  const wxSize gap = DialogToPixels(*window, 4, 7);

  if (m_wizard) {
    m_book = new wxSimplebook(window, wxID_ANY);
  } else if (m_tree) {
    auto* tree = new wxTreebook(window, wxID_ANY);
    tree->Bind(wxEVT_TREEBOOK_PAGE_CHANGING, &CPropertySheet::OnPageChanging, this);
    tree->Bind(wxEVT_TREEBOOK_PAGE_CHANGED, &CPropertySheet::OnPageChanged, this);
    m_book = tree;
  } else {
    auto* notebook = new wxNotebook(window, wxID_ANY);
    notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CPropertySheet::OnPageChanging, this);
    notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CPropertySheet::OnPageChanged, this);
    m_book = notebook;
  }
  m_holders.clear();
  m_bookIndex.clear();
  std::string group;
  for (CPropertyPage* page : m_pages) {
    auto* holder = new wxPanel(m_book, wxID_ANY, wxDefaultPosition, pageSize);
    holder->Bind(wxEVT_SIZE, [holder](wxSizeEvent& e) {
      e.Skip();
      for (wxWindow* child : holder->GetChildren()) child->SetSize(holder->GetClientSize());
    });
    const std::string& caption = page->GetCaption();
    const std::size_t split = caption.find("::");
    if (auto* tree = dynamic_cast<wxTreebook*>(m_book); tree && split != std::string::npos) {
      if (caption.substr(0, split) != group) {
        group = caption.substr(0, split);
        tree->AddPage(nullptr, wxString::FromUTF8(group));
      }
      tree->AddSubPage(holder, wxString::FromUTF8(caption.substr(split + 2)));
    } else {
      group.clear();
      m_book->AddPage(holder, wxString::FromUTF8(caption));
    }
    m_bookIndex.push_back(static_cast<int>(m_book->GetPageCount()) - 1);
    m_holders.push_back(holder);
  }
  if (auto* tree = dynamic_cast<wxTreebook*>(m_book))
    for (size_t i = 0; i < tree->GetPageCount(); ++i) tree->ExpandNode(i);
  const wxSize bookSize = m_book->CalcSizeFromPage(pageSize);
  m_book->SetSize(margin.x, margin.y, bookSize.x, bookSize.y);

  // The buttons, right-aligned under the pages, in tab order.
  struct Button {
    int id;
    std::string label;
  };
  std::vector<Button> buttons;
  if (m_wizard) {
    buttons = {{ID_WIZBACK, Text("< &Précédent", "< &Back")},
               {ID_WIZNEXT, Text("&Suivant >", "&Next >")},
               {ID_WIZFINISH, Text("Terminer", "Finish")},
               {IDCANCEL, Text("Annuler", "Cancel")}};
  } else {
    buttons = {{IDOK, "OK"}, {IDCANCEL, Text("Annuler", "Cancel")}};
    if (m_applyButton) buttons.push_back({ID_APPLY_NOW, Text("&Appliquer", "&Apply")});
  }
  // Next and Finish share their place; one of them is shown.
  const int slots = static_cast<int>(buttons.size()) - (m_wizard ? 1 : 0);
  const int top = margin.y + bookSize.y + gap.y;
  int x = margin.x + bookSize.x - slots * button.x - (slots - 1) * gap.x;
  for (const Button& b : buttons) {
    // Made under a plain id, as the dialogs' buttons are: GTK would draw its
    // own stock text for OK and Cancel in place of the program's language.
    const int id = WxIdOf(b.id);
    auto* control = new wxButton(window, wxIsStockID(id) ? wxID_HIGHEST : id, wxString::FromUTF8(b.label),
                                 wxPoint(x, top), button);
    control->SetId(id);
    RegisterControl(b.id, control);
    if (b.id != ID_WIZNEXT) x += button.x + gap.x;
  }
  window->SetClientSize(margin.x * 2 + bookSize.x, top + button.y + margin.y);
  if (m_wizard) {
    SetWizardButtons(m_wizardButtons);
  } else {
    if (auto* ok = Item<wxButton>(IDOK)) ok->SetDefault();
    UpdateApplyButton();
  }
  window->CentreOnParent();
}

bool CPropertySheet::EnsurePage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return false;
  if (page->GetSafeHwnd()) return true;
  wxWindow* holder = m_holders[static_cast<size_t>(index)];
  if (!page->Create(holder)) return false;
  page->GetSafeHwnd()->SetSize(holder->GetClientSize());
  return true;
}

void CPropertySheet::Activate(int index) {
  if (!EnsurePage(index)) return;
  m_active = index;
  m_switching = true;
  m_book->ChangeSelection(static_cast<size_t>(m_bookIndex[static_cast<size_t>(index)]));
  m_switching = false;
  m_pages[static_cast<size_t>(index)]->OnSetActive();
  FocusPage(index);
}

// As the user reaches a page, its first control takes the focus (the one
// that had it went with the page left). After the toolkit's own moves.
void CPropertySheet::FocusPage(int index) {
  wxWindow* window = GetSafeHwnd();
  if (!window || !window->IsShown()) return;
  window->CallAfter([this, index] {
    CPropertyPage* page = GetPage(index);
    if (index != m_active || !page || !page->GetSafeHwnd()) return;
    for (wxWindow* child : page->GetSafeHwnd()->GetChildren())
      if (child->IsShown() && child->IsEnabled() && child->CanAcceptFocus() &&
          child->AcceptsFocusFromKeyboard()) {
        child->SetFocus();
        if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) edit->SelectAll();
        return;
      }
  });
}

void CPropertySheet::OnPageChanging(wxBookCtrlEvent& event) {
  if (m_switching || event.GetEventObject() != m_book) return event.Skip();
  CPropertyPage* page = GetPage(m_active);
  if (page && !page->OnKillActive()) {
    event.Veto();
    return;
  }
  event.Skip();
}

void CPropertySheet::OnPageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  if (m_switching || event.GetEventObject() != m_book) return;
  // A tree node without a page of its own shows the first page under it.
  const auto place = std::lower_bound(m_bookIndex.begin(), m_bookIndex.end(), event.GetSelection());
  if (place == m_bookIndex.end()) return;
  const int index = static_cast<int>(place - m_bookIndex.begin());
  if (*place != event.GetSelection()) {
    m_switching = true;
    m_book->ChangeSelection(static_cast<size_t>(*place));
    m_switching = false;
  }
  if (index < 0 || index == m_active || !EnsurePage(index)) return;
  m_active = index;
  m_pages[static_cast<size_t>(index)]->OnSetActive();
  FocusPage(index);
}

bool CPropertySheet::ApplyAll() {
  if (CPropertyPage* active = GetPage(m_active); active && !active->OnKillActive()) return false;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = m_pages[static_cast<size_t>(i)];
    if (!page->GetSafeHwnd()) continue;
    if (!page->OnApply()) {
      if (i != m_active) Activate(i);
      return false;
    }
  }
  for (CPropertyPage* page : m_pages) page->m_modified = false;
  UpdateApplyButton();
  if (m_applied) m_applied();
  return true;
}

void CPropertySheet::OnOK() {
  if (ApplyAll()) EndDialog(IDOK);
}

void CPropertySheet::OnApplyNow() {
  wxWindow* apply = GetDlgItem(ID_APPLY_NOW);
  if (!apply || !apply->IsEnabled()) return;
  ApplyAll();
}

void CPropertySheet::OnCancel() {
  if (CPropertyPage* active = GetPage(m_active); active && !active->OnQueryCancel()) return;
  for (CPropertyPage* page : m_pages)
    if (page->GetSafeHwnd()) page->OnReset();
  EndDialog(IDCANCEL);
}

void CPropertySheet::UpdateApplyButton() {
  wxWindow* apply = GetDlgItem(ID_APPLY_NOW);
  if (!apply) return;
  const bool enable = std::any_of(m_pages.begin(), m_pages.end(),
                                  [](const CPropertyPage* p) { return p->m_modified; });
  // A button greyed under the focus would leave the keys nowhere: OK takes them.
  if (!enable && wxWindow::FindFocus() == apply)
    if (wxWindow* ok = GetDlgItem(IDOK)) ok->SetFocus();
  apply->Enable(enable);
}

void CPropertySheet::SetWizardButtons(unsigned flags) {
  m_wizardButtons = flags;
  if (!m_wizard || !GetSafeHwnd()) return;
  const bool finish = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
  EnableItem(ID_WIZBACK, flags & PSWIZB_BACK);
  if (wxWindow* next = GetDlgItem(ID_WIZNEXT)) {
    next->Show(!finish);
    next->Enable(flags & PSWIZB_NEXT);
  }
  if (wxWindow* done = GetDlgItem(ID_WIZFINISH)) {
    done->Show(finish);
    done->Enable(flags & PSWIZB_FINISH);
  }
  if (auto* def = Item<wxButton>(finish ? ID_WIZFINISH : ID_WIZNEXT)) def->SetDefault();
}

int CPropertySheet::DefaultButtonId() const {
  if (!m_wizard) return IDOK;
  return (m_wizardButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) ? ID_WIZFINISH : ID_WIZNEXT;
}

void CPropertySheet::WizardStep(bool forward) {
  CPropertyPage* page = GetPage(m_active);
  if (!page) return;
  wxWindow* button = GetDlgItem(forward ? ID_WIZNEXT : ID_WIZBACK);
  if (!button || !button->IsShown() || !button->IsEnabled()) return;
  const int answer = forward ? page->OnWizardNext() : page->OnWizardBack();
  if (answer == -1) return;
  int target = m_active + (forward ? 1 : -1);
  if (answer != 0) {
    target = -1;
    for (int i = 0; i < GetPageCount(); ++i)
      if (m_pages[static_cast<size_t>(i)]->TemplateId() == answer) target = i;
  }
  if (target < 0 || target >= GetPageCount()) return;
  if (!page->OnKillActive()) return;
  Activate(target);
}

void CPropertySheet::OnFinish() {
  CPropertyPage* page = GetPage(m_active);
  wxWindow* button = GetDlgItem(ID_WIZFINISH);
  if (!page || !button || !button->IsShown() || !button->IsEnabled()) return;
  if (page->OnWizardFinish()) EndDialog(ID_WIZFINISH);
}

}  // namespace platform::ui
