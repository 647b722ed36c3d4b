/*
 * Builds and runs one settings page from a table of rules. PageTemplate turns the rules into a
 * dialog layout, and OnInitDialog fills the lists and connects the controls. Each value is
 * exchanged as text under its control id: a user's change goes through ControlValue and Changed
 * into m_state, while LoadFromOptions brings the values from m_state back to the controls.
 * m_loading blocks the first path while the second runs. After either one, UpdateControlStates
 * enables and shows the controls as m_state decides.
 */
#include "authoring/websettings/ui/WebPageWnd.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/screens/images/ProgramIcons.h"
#include "platform/ui/DialogUnits.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace ui = platform::ui;
using websettings::EControl;
using websettings::SControl;
using websettings::SPageRules;

namespace {

wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string Utf8(const wxString& text) { return text.utf8_string(); }

constexpr int kPageWidth = 380;
constexpr int kEnlargeIcon = 327;  // the enlarge icon of every enlarge button

std::string PageTitle(const SPageRules& rules) {
  std::string text;
  return platform::strings::LoadString(rules.titleId, text) ? text : rules.title;
}

// Gives the dialog id for a page key, or 0 for a key that is not listed.
int PageTemplateId(const std::string& key) {
  static const std::pair<const char*, int> ids[] = {
      {"Header", 272},     {"Content", 355}, {"PageLayout", 326},
      {"Button", 274},     {"Error", 275},   {"Javascript", 334},
      {"FinalPages", 337}, {"Other", 338},   {"Css", 369}};
  for (const auto& [k, id] : ids)
    if (key == k) return id;
  return 0;
}

// A page laid out at fixed places: its group boxes and captions, then each
// control with its label; a multi-line edit's enlarge button at its right.
// "Utiliser défaut" boxes are hidden where no default level exists.
ui::CDialogTemplate PlacedTemplate(const SPageRules& rules, bool inherit) {
  ui::CDialogTemplate t;
  t.id = PageTemplateId(rules.key);
  t.child = true;
  t.cx = kPageWidth;
  t.cy = 271;
  for (const websettings::SFrame& f : rules.frames) {
    const bool heading = f.id != -1;  // the heading over the default boxes
    // Frames with id -1 are plain captions or groups that the code need not find again, so they
    // share the static id.
    t.controls.push_back({f.id == -1 ? ui::IDC_STATIC : f.id,
                          f.group ? ui::CtrlKind::GroupBox : ui::CtrlKind::Static, f.caption, f.place.x,
                          f.place.y, f.place.cx, f.place.cy,
                          heading ? (ui::kCtrlCenter | (inherit ? 0u : ui::kCtrlHidden)) : 0u});
  }
  // A label reaches up to the next control on its row: fonts here are wider
  // than the ones the places were drawn for.
  auto labelWidth = [&rules](const websettings::SPlace& label) {
    // A label at x 10, 50 wide, with the next control at x 100 gets 100 - 10 - 2 = 88 units. With
    // nothing to its right it may reach to 374, which gives 362.
    int right = kPageWidth - 6;
    for (const SControl& other : rules.controls) {
      const websettings::SPlace& q = other.place;
      if (q.x > label.x && q.y < label.y + std::max(label.cy, 10) && label.y < q.y + q.cy)
        right = std::min(right, q.x);
    }
    // Never narrower than the width given in the rules.
    return std::max(label.cx, right - label.x - 2);
  };
  for (const SControl& c : rules.controls) {
    const websettings::SPlace& p = c.place;
    // A check box carries its own caption, so no separate label is made. One narrower than 20
    // units has no room for text and gets an empty caption.
    if (c.kind == EControl::Check) {
      // The box is created even when hidden, so its id can still be looked up.
      const unsigned hidden = c.defaultBox && !inherit ? ui::kCtrlHidden : 0u;
      t.controls.push_back({c.id, ui::CtrlKind::CheckBox, p.cx < 20 ? "" : c.label, p.x, p.y, p.cx, p.cy, hidden});
      continue;
    }
    if (!c.labelPlace.Empty())
      t.controls.push_back({ui::IDC_STATIC, ui::CtrlKind::Static, c.label, c.labelPlace.x, c.labelPlace.y,
                            labelWidth(c.labelPlace), c.labelPlace.cy, 0});
    const ui::CtrlKind kind = c.kind == EControl::List    ? ui::CtrlKind::DropList
                              : c.kind == EControl::Combo ? ui::CtrlKind::ComboBox
                                                          : ui::CtrlKind::Edit;
    t.controls.push_back(
        {c.id, kind, "", p.x, p.y, p.cx, p.cy, c.kind == EControl::Multi ? ui::kCtrlMultiLine : 0u});
    // Only a first position, just right of the field; FitEnlargeButton corrects it once the real
    // windows exist.
    if (c.enlarge) t.controls.push_back({c.enlarge, ui::CtrlKind::Custom, "", p.x + p.cx + 1, p.y, 10, 9, 0});
  }
  return t;
}

// A page's label column: as wide as its longest label (a dialog unit is a
// quarter of an average character), so that no label is cut.
int LabelWidth(const SPageRules& rules) {
  std::size_t longest = 0;
  // Counts characters rather than UTF-8 bytes, so accented letters do not widen the column. Check
  // boxes are left out as their caption is not in it.
  for (const SControl& c : rules.controls)
    if (c.kind != EControl::Check) longest = std::max(longest, wxString::FromUTF8(c.label).length());
  // A longest label of 30 characters gives 30 * 4 + 8 = 128 units; one of 19 would give 84 and is
  // raised to 86.
  return std::max(86, static_cast<int>(longest) * 4 + 8);
}

// A page's controls one under the other: its "Utiliser défaut" box at the
// left of the first control it governs, the label, the control and, for a
// multi-line edit, its enlarge button.
ui::CDialogTemplate PageTemplate(const SPageRules& rules, bool inherit) {
  // Rules with frames have fixed places; the others are stacked in rows below.
  if (!rules.frames.empty()) return PlacedTemplate(rules, inherit);
  ui::CDialogTemplate t;
  t.id = PageTemplateId(rules.key);
  t.child = true;
  t.cx = kPageWidth;
  const int labelWidth = LabelWidth(rules);
  // With a label column of 86 the controls start at 118, and a full-width field of 380 - 24 - 118
  // = 238 units ends at 356, exactly where the enlarge button begins.
  const int controlX = 28 + labelWidth + 4;
  int y = 6;
  // The comma joins the push_back and the step of y into one statement, so both depend on inherit:
  // the first row starts at 24 with the heading and at 6 without it.
  if (inherit)
    t.controls.push_back({1300, ui::CtrlKind::Static,
                          "Utiliser d\xC3\xA9"
                          "faut",
                          0, y, 40, 16, ui::kCtrlCenter}),
        y += 18;  // the heading on two lines over its boxes
  // Holds a default box until the next ordinary control is reached, which fixes the row it is
  // drawn on. In the rules, a default box must therefore stand just before the first control it
  // governs.
  const SControl* box = nullptr;
  for (const SControl& c : rules.controls) {
    if (c.defaultBox) {
      box = &c;
      continue;
    }
    const int h = c.kind == EControl::Multi ? 24 : c.kind == EControl::Check ? 10 : 12;
    if (box) {
      t.controls.push_back(
          {box->id, ui::CtrlKind::CheckBox, "", 14, y, 10, 10, inherit ? 0u : ui::kCtrlHidden});
      box = nullptr;
    }
    if (c.kind == EControl::Check) {
      t.controls.push_back({c.id, ui::CtrlKind::CheckBox, c.label, 28, y, 330, h, 0});
    } else {
      t.controls.push_back({ui::IDC_STATIC, ui::CtrlKind::Static, c.label, 28, y + 1, labelWidth, 10, 0});
      ui::CtrlKind kind = c.kind == EControl::List    ? ui::CtrlKind::DropList
                          : c.kind == EControl::Combo ? ui::CtrlKind::ComboBox
                                                      : ui::CtrlKind::Edit;
      const int width = c.kind == EControl::Number ? 60 : kPageWidth - 24 - controlX;
      t.controls.push_back(
          {c.id, kind, "", controlX, y, width, h, c.kind == EControl::Multi ? ui::kCtrlMultiLine : 0u});
      if (c.enlarge) t.controls.push_back({c.enlarge, ui::CtrlKind::Custom, "", 356, y, 20, 12, 0});
    }
    // Three units between rows: a multi-line edit advances y by 27, a check box by 13.
    y += h + 3;
  }
  t.cy = std::max(y + 4, 243);
  return t;
}

}  // namespace

// ---- CWebPageWnd ------------------------------------------------------------------------

wxWindow* CWebPageWnd::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  for (const SControl& c : m_state.Rules().controls) {
    if (c.enlarge != control.id) continue;
    // The enlarge icon; "..." where the icon cannot be read.
    const wxBitmap icon = LoadPngBitmap(kEnlargeIcon);
    if (icon.IsOk())
      return new wxBitmapButton(parent, WxIdOf(control.id), icon, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    return new wxButton(parent, WxIdOf(control.id), "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  }
  // Ids that are no control's enlarge button are left to the base class.
  return CPropertyPage::CreateCustomControl(control, parent);
}

// An enlarge button at least as big as its icon needs, inside the page and
// the group box of its field: a button that would pass their right edge
// moves left, and its field gives up the room.
void CWebPageWnd::FitEnlargeButton(const SControl& c) {
  // Works in pixels on the created windows, because the size the icon needs is known only from the
  // button itself.
  wxWindow* button = GetDlgItem(c.enlarge);
  wxWindow* field = GetDlgItem(c.id);
  if (!button || !field) return;
  wxRect rect = button->GetRect();
  const wxSize best = button->GetBestSize();
  rect.width = std::max(rect.width, best.x);
  rect.height = std::max(rect.height, best.y);
  // The limit starts at the page's width and shrinks to the right edge, less one unit, of the
  // narrowest-reaching group box that fully contains the field.
  int rightUnits = kPageWidth;
  const websettings::SPlace& p = c.place;
  for (const websettings::SFrame& f : m_state.Rules().frames)
    if (f.group && !p.Empty() && p.x >= f.place.x && p.y >= f.place.y && p.x + p.cx <= f.place.x + f.place.cx &&
        p.y + p.cy <= f.place.y + f.place.cy)
      rightUnits = std::min(rightUnits, f.place.x + f.place.cx - 1);
  const int right = ui::DialogToPixels(*GetSafeHwnd(), rightUnits, 0).x - 2;
  // GetRight is the last pixel inside the rectangle, hence the + 1: with right at 500 and a width
  // of 24, x becomes 477 and the last pixel is 500.
  if (rect.GetRight() > right) rect.x = right - rect.width + 1;
  button->SetSize(rect);
  wxRect edit = field->GetRect();
  // Shortened only if the field touches or runs under the button. A field at 100 with the button
  // at 477 becomes 375 wide and ends at 474, leaving two pixels free.
  if (edit.GetRight() >= rect.x - 1 && edit.x < rect.x) field->SetSize(edit.x, edit.y, rect.x - 2 - edit.x, edit.height);
}

CWebPageWnd::CWebPageWnd(const SPageRules& rules, CInternetOptions& target, bool inherit)
    : CWebPageWnd(rules, std::vector<CInternetOptions*>{&target}, inherit) {}

// The targets are held as pointers, so the options must outlive the page. The base class is built
// first, from the rules alone, before m_state exists.
CWebPageWnd::CWebPageWnd(const SPageRules& rules, std::vector<CInternetOptions*> targets,
                         bool inherit)
    : CPropertyPage(PageTemplate(rules, inherit), PageTitle(rules)),
      m_state(rules, std::move(targets), inherit) {}

bool CWebPageWnd::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  for (const SControl& c : m_state.Rules().controls) {
    // Item is asked for a given class and its result tested, so each control only meets the branch
    // that fits it.
    if (auto* list = Item<wxChoice>(c.id))
      for (const auto& e : c.entries) list->Append(Wx(e));
    if (auto* combo = Item<wxComboBox>(c.id)) {
      for (const auto& e : c.entries) combo->Append(Wx(e));
      // Called once, when the page is created; later changes in that source do not reach the list.
      if (c.entriesFrom)
        for (const auto& e : c.entriesFrom()) combo->Append(Wx(e));
    }
    if (c.reshowOnLeave)
      if (auto* edit = Item<wxTextCtrl>(c.id))
        edit->Bind(wxEVT_KILL_FOCUS, [this, edit, id = c.id](wxFocusEvent& e) {
          // True means the state now holds another text than the one typed, which is then shown in
          // its place.
          if (m_state.Leave(id)) {
            m_loading = true;
            edit->ChangeValue(Wx(m_state.Value(id)));
            m_loading = false;
          }
          // The control needs the focus event too; without Skip its own handling of losing focus
          // would not run.
          e.Skip();
        });
    // The handlers keep this pointer, so the rules' control list must stay in place and unchanged
    // as long as the page lives.
    const SControl* control = &c;
    // A combo is connected here for typing and again below for picking from its list; both lead to
    // Changed.
    if (c.kind == EControl::Line || c.kind == EControl::Multi || c.kind == EControl::Number ||
        c.kind == EControl::Combo)
      MapChange(c.id, [this, control] { Changed(*control); });
    if (c.kind == EControl::Check || c.kind == EControl::List || c.kind == EControl::Combo)
      MapCommand(c.id, [this, control] { Changed(*control); });
    if (c.enlarge) {
      MapCommand(c.enlarge, [this, id = c.id, multiLine = c.enlargeMultiLine] {
        if (auto* edit = Item<wxTextCtrl>(id)) {
          CMaximizedEditDlg editor(edit, multiLine, GetSafeHwnd(), false, WxIdOf(id));
          editor.DoModal();
        }
      });
      // Done here because the button and its field now exist with real sizes.
      FitEnlargeButton(c);
    }
  }
  // Enter runs the focused control's change; some keep the key, the others
  // leave it to the dialog.
  GetSafeHwnd()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    wxWindow* focus = wxWindow::FindFocus();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && focus) {
      for (const SControl& c : m_state.Rules().controls) {
        // The focus may be on a child of the control, such as the text field inside a combo, so
        // the parent is compared too.
        if (GetDlgItem(c.id) != focus &&
            (!focus->GetParent() || GetDlgItem(c.id) != focus->GetParent()))
          continue;
        if (c.kind == EControl::Check) break;
        // True means the key is used up: returning without Skip keeps it from the dialog's default
        // button.
        if (m_state.Enter(c.id, ControlValue(c))) {
          UpdateControlStates();
          return;
        }
        break;
      }
    }
    e.Skip();
  });
  return true;
}

// The text form must match what LoadFromOptions reads: "1" or "0" for a check box, the selected
// index for a list with -1 for none, and the text itself for the others.
std::string CWebPageWnd::ControlValue(const SControl& c) const {
  switch (c.kind) {
    case EControl::Check: {
      auto* box = Item<wxCheckBox>(c.id);
      return box && box->GetValue() ? "1" : "0";
    }
    case EControl::List: {
      auto* list = Item<wxChoice>(c.id);
      return std::to_string(list ? list->GetSelection() : -1);
    }
    case EControl::Combo: {
      auto* combo = Item<wxComboBox>(c.id);
      return combo ? Utf8(combo->GetValue()) : std::string();
    }
    default:
      return GetDlgItemText(c.id);
  }
}

void CWebPageWnd::Changed(const SControl& c) {
  // Without this test, filling the page would write half-loaded values back into the settings.
  if (m_loading) return;
  m_state.Change(c.id, ControlValue(c));
  UpdateControlStates();
}

void CWebPageWnd::LoadFromOptions() {
  m_loading = true;
  m_state.Load();
  for (const SControl& c : m_state.Rules().controls) {
    const std::string& v = m_state.Value(c.id);
    if (auto* box = Item<wxCheckBox>(c.id)) {
      box->SetValue(v == "1");
    } else if (auto* list = Item<wxChoice>(c.id)) {
      // The text is the entry's index: "2" selects the third entry, "-1" none, and an empty text
      // gives 0, the first.
      list->SetSelection(std::atoi(v.c_str()));
    } else if (auto* combo = Item<wxComboBox>(c.id)) {
      combo->ChangeValue(Wx(v));
    } else if (auto* edit = Item<wxTextCtrl>(c.id)) {
      edit->ChangeValue(Wx(v));
    }
  }
  m_loading = false;
  // Needed after a load as well, because the new values can change which controls are enabled or
  // visible.
  UpdateControlStates();
}

void CWebPageWnd::UpdateControlStates() {
  // All controls are gone through, not just the changed one, as one value may govern others.
  for (const SControl& c : m_state.Rules().controls) {
    const bool enabled = m_state.Enabled(c.id);
    EnableItem(c.id, enabled);
    // The enlarge button follows its field, so a disabled or hidden field cannot be edited through
    // it.
    if (c.enlarge) EnableItem(c.enlarge, enabled);
    if (wxWindow* w = GetDlgItem(c.id)) w->Show(m_state.Visible(c.id));
    if (wxWindow* b = c.enlarge ? GetDlgItem(c.enlarge) : nullptr) b->Show(m_state.Visible(c.id));
  }
}

}  // namespace duvodi
