/*
 * Edits the start and full-screen flags and the repeat count, either in the element copies or
 * through the pointers of SMediaDefaults, as m_elementMode tells. The spin button only sets the
 * text of the count, so typing and spinning both go through RepeatChanged to WriteRepeat. m_repeat
 * keeps the last accepted count, and m_ready keeps RepeatChanged from acting on texts that the
 * initialisation or the restoring of a count puts in.
 */
#include "authoring/properties/elements/OtherMMPropertyPage.h"

#include <wx/checkbox.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

#include "nuvcmn/Element.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr int kWidth = 250;

// As the picture sub-page, without the HTML settings in a defaults page.
CDialogTemplate OtherTemplate(bool html) {
  using P = COtherMMPropertyPage;
  CDialogTemplate t{
      P::IDD,
      "",
      html ? kWidth : CMediaSubPage::kDefaultsWidth,
      html ? 150 : CMediaSubPage::kDefaultsHeight,
      false,
      true,
      {{P::IDC_START, CtrlKind::CheckBox, "D\xC3\xA9marrer lors du chargement", 7, 7, 150, 10},
       {P::IDC_FULL_SCREEN, CtrlKind::CheckBox,
        "Plein \xC3\xA9"
        "cran",
        7, 20, 150, 10},
       {IDC_STATIC, CtrlKind::Static, "R\xC3\xA9p\xC3\xA8ter :", 7, 37, 60, 8},
       {P::IDC_REPEAT, CtrlKind::Edit, "", 70, 35, 40, 12, kCtrlNumber},
       {P::IDC_REPEAT_SPIN, CtrlKind::Custom, "", 111, 35, 10, 12}}};
  // The group starts at 52, just below the repeat line, which ends at 47 (35 + 12).
  if (html)
    for (CDialogControl& c : CMediaSubPage::HtmlGroup(52, kWidth)) t.controls.push_back(std::move(c));
  return t;
}

// A whole number of 0 to the maximum, or -1.
int ParseRepeat(const std::string& text) {
  // Six digits at most keep the sum far inside an int: 999999 is the largest value reached.
  // "32767" is accepted, while "32768", "-1" and "1 2" give -1.
  if (text.empty() || text.size() > 6) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= COtherMMPropertyPage::kMaxRepeat ? value : -1;
}

}  // namespace

COtherMMPropertyPage::COtherMMPropertyPage(std::vector<CElement*> copies, wxWindow* parent)
    : CMediaSubPage(OtherTemplate(true), std::move(copies), parent) {
  // Called in this constructor's body, when the overrides of this class are in force; a virtual
  // call made in the base constructor would not reach them.
  Create(parent);
}

COtherMMPropertyPage::COtherMMPropertyPage(SMediaDefaults defaults, wxWindow* parent)
    : CMediaSubPage(OtherTemplate(false), std::move(defaults), parent) {
  Create(parent);
}

wxWindow* COtherMMPropertyPage::CreateCustomControl(const CDialogControl& control,
                                                    wxWindow* parent) {
  if (control.id != IDC_REPEAT_SPIN) return CMediaSubPage::CreateCustomControl(control, parent);
  auto* spin =
      new wxSpinButton(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  // The same limit as in ParseRepeat, so the arrows cannot produce a count that it refuses.
  spin->SetRange(0, kMaxRepeat);
  return spin;
}

bool COtherMMPropertyPage::OnInitDialog() {
  m_ready = false;
  CMediaSubPage::OnInitDialog();
  auto* start = Item<wxCheckBox>(IDC_START);
  auto* full = Item<wxCheckBox>(IDC_FULL_SCREEN);
  if (m_elementMode) {
    // Differing flags show cleared.
    if (start)
      start->SetValue(FlagState([](const CElement& e) { return e.m_startWhenLoaded; }) == 1);
    if (full) full->SetValue(FlagState([](const CElement& e) { return e.m_fullScreen; }) == 1);
    // Shows the first copy's count even when the counts differ; the others keep theirs until the
    // count is edited.
    m_repeat = m_copies.empty() ? 0 : m_copies.front()->m_repeatCount;
  } else {
    // A default without a pointer leaves its box as it was created.
    if (start && m_defaults.startWhenLoaded) start->SetValue(*m_defaults.startWhenLoaded);
    if (full && m_defaults.fullScreen) full->SetValue(*m_defaults.fullScreen);
    m_repeat = m_defaults.repeatCount ? *m_defaults.repeatCount : 0;
  }
  if (auto* edit = Item<wxTextCtrl>(IDC_REPEAT)) edit->ChangeValue(std::to_string(m_repeat));
  if (auto* spin = Item<wxSpinButton>(IDC_REPEAT_SPIN)) {
    // Only the arrows are held to the range: a stored 40000 still shows as 40000 in the text, with
    // the arrows at 32767.
    spin->SetValue(std::max(0, std::min(m_repeat, kMaxRepeat)));
    spin->Bind(wxEVT_SPIN, [this, spin](wxSpinEvent&) {
      // The edit's change writes the count.
      SetDlgItemText(IDC_REPEAT, std::to_string(spin->GetValue()));
    });
  }
  MapCommand(IDC_START, [this] { Clicked(IDC_START); });
  MapCommand(IDC_FULL_SCREEN, [this] { Clicked(IDC_FULL_SCREEN); });
  MapChange(IDC_REPEAT, [this] { RepeatChanged(); });
  m_ready = true;
  return false;
}

void COtherMMPropertyPage::Clicked(int id) {
  auto* box = Item<wxCheckBox>(id);
  if (!box) return;
  const bool on = box->GetValue();
  if (m_elementMode) {
    // The conditional yields a reference to one of the two members, so the assignment writes the
    // flag that belongs to the pressed box.
    EditCopies([&](CElement& e) { (id == IDC_START ? e.m_startWhenLoaded : e.m_fullScreen) = on; });
  } else if (bool* value = id == IDC_START ? m_defaults.startWhenLoaded : m_defaults.fullScreen) {
    *value = on;
    DefaultChanged();
  }
}

void COtherMMPropertyPage::RepeatChanged() {
  if (!m_ready) return;
  const std::string text = GetDlgItemText(IDC_REPEAT);
  // An edit emptied to type a new count waits for the count.
  if (text.empty()) return;
  const int count = ParseRepeat(text);
  if (count < 0) {
    AfxMessageBox(std::string("Veuillez entrer un nombre entier entre 0 et ") +
                      std::to_string(kMaxRepeat) + ".",
                  MB_OK | MB_ICONEXCLAMATION);
    // Putting the last accepted count back changes the text again; with m_ready lowered that is
    // not taken for a new edit.
    m_ready = false;
    SetDlgItemText(IDC_REPEAT, std::to_string(m_repeat));
    m_ready = true;
    return;
  }
  WriteRepeat(count);
}

void COtherMMPropertyPage::WriteRepeat(std::int32_t count) {
  m_repeat = count;
  // Keeps the arrows in step with a typed count, so the next press goes on from it.
  if (auto* spin = Item<wxSpinButton>(IDC_REPEAT_SPIN)) spin->SetValue(count);
  if (m_elementMode) {
    EditCopies([&](CElement& e) { e.m_repeatCount = count; });
  } else if (m_defaults.repeatCount) {
    *m_defaults.repeatCount = count;
    DefaultChanged();
  }
}

}  // namespace duvodi
