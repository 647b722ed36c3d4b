/*
 * A panel that shows one captioned value as a label, edit box, list, check box, date picker or
 * other kind, and can change kind in place. The value travels as UTF-8 text: a change of kind
 * reads it from the old child, destroys children that no longer fit, creates the missing ones and
 * writes it back. A null child pointer means that child does not exist, and the methods choose
 * their behaviour by testing these pointers. Events from the value children are sent on to the
 * parent under the panel's own id. Sizes are worked out from the font in dialog units.
 */
#include "campaign/dialogs/MultiCtrl.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>

#include "platform/strings/StringTable.h"

namespace tide {

namespace {

constexpr unsigned IDS_IDLE_PROMPT = 57345;  // "Ready"
// Applies to tooltips alone; ShowPrompt puts the whole tip into the status bar.
constexpr std::size_t kTipLimit = 80;

// Compares as wxString, so upper and lower case also match for letters outside ASCII.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return wxString::FromUTF8(a).IsSameAs(wxString::FromUTF8(b), false);
}

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return EqualNoCase(t, text); });
}

// Destroys a child and clears the caller's pointer, which is passed by reference. CreateMissing
// makes a child only where the pointer is null, so the clearing is what allows a new one. A null
// pointer is accepted.
template <class T>
void Drop(T*& child) {
  if (child) child->Destroy();
  child = nullptr;
}

// Removes the marks that underline a shortcut letter: "&Name" gives "Name" and "A && B" gives "A &
// B". A single "&" at the very end has nothing after it and is kept.
wxString WithoutMnemonics(const wxString& text) {
  wxString out;
  for (std::size_t i = 0; i < text.length(); ++i) {
    if (text[i] == '&' && i + 1 < text.length()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace

CMultiCtrl::CMultiCtrl(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                       const wxSize& size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER), m_caption(caption) {
  // The font comes first, because the dialog units used in the layout are measured with it.
  SetFont(parent->GetFont());
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    Layout2();
    event.Skip();
  });
  SetType(MCT_EDIT);
}

int CMultiCtrl::DluX(int units) const {
  // The dialog unit of this font: a quarter of the average letter's width.
  static const wxString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Adding 26, half of 52, rounds to the nearest pixel. A width of 364 gives an average of 7, and
  // DluX(51) is then 51 * 7 / 4 = 89.
  const int average = (GetTextExtent(alphabet).x + 26) / 52;
  return units * average / 4;
}

// A vertical unit is an eighth of the character height: with a height of 16, DluY(13) is 26.
int CMultiCtrl::DluY(int units) const { return units * GetCharHeight() / 8; }

// Gives the width of the caption column in pixels. Without a caption it is 0 and the value starts
// at the left edge. Two special settings mean a fixed 51 units or the measured caption with its
// colon; other settings are taken as pixels.
int CMultiCtrl::LabelWidth() const {
  if (m_caption.empty()) return 0;
  if (m_labelWidth == kLabelDefault) return DluX(51);
  if (m_labelWidth == kLabelFitCaption)
    return GetTextExtent(WithoutMnemonics(m_caption) + ":").x + DluX(3);
  return m_labelWidth;
}

// A kind outside the range is ignored, and repeating the present kind and styles does nothing, so
// the children are not rebuilt needlessly.
void CMultiCtrl::SetType(int kind, unsigned addStyles, unsigned removeStyles) {
  if (kind < MCT_NONE || kind > MCT_RICHEDIT) return;
  if (kind == m_kind && addStyles == m_add && removeStyles == m_remove) return;
  m_kind = kind;
  m_add = addStyles;
  m_remove = removeStyles;
  // CreateMissing sets a label's text only when it makes the label. One carried over from another
  // kind still has its shortcut marks, so they are taken out here.
  if (kind == MCT_STATIC && m_label && !m_caption.empty())
    m_label->SetLabel(WithoutMnemonics(m_caption) + ":");
  Rebuild();
}

// A style named in both sets is off, since the removed ones are masked out of the added ones. The
// rich edit is multi-line whatever the styles say.
long CMultiCtrl::EditStyle() const {
  unsigned styles = (m_add & ~m_remove);
  long style = 0;
  if (styles & kMultiLine) style |= wxTE_MULTILINE;
  if (styles & kReadOnly) style |= wxTE_READONLY;
  if (m_kind == MCT_RICHEDIT) style |= wxTE_MULTILINE | wxTE_RICH2;
  return style;
}

// The order is fixed: read the value, destroy, create, write the value back. The value lives in
// the child, so reading it later would lose what the user typed. SetType has already stored the
// new kind, while the children are still those of the old one.
void CMultiCtrl::Rebuild() {
  const std::string kept = m_kind == -1 ? m_value : ReadValue();
  Freeze();
  DestroyUnused();
  CreateMissing();
  ApplyValue(kept);
  // A new child knows nothing of the limit, the tip or the enabled state, so all three are applied
  // again. A negative limit means that none is set.
  if (m_textLimit >= 0) {
    if (wxTextCtrl* edit = GetEdit()) edit->SetMaxLength(static_cast<unsigned long>(m_textLimit));
    if (m_list && m_kind == MCT_COMBO)
      m_list->SetMaxLength(static_cast<unsigned long>(m_textLimit));
  }
  const bool tips = !m_tip.empty() && m_kind != MCT_NONE;
  const wxString tip = wxString::FromUTF8(m_tip.substr(0, kTipLimit));
  for (wxWindow* child : GetChildren()) {
    if (tips)
      child->SetToolTip(tip);
    else
      child->UnsetToolTip();
    child->Enable(IsThisEnabled());
  }
  Layout2();
  Thaw();
  Refresh();
}

// Drops each child that the present kind cannot use and keeps the rest, so the label survives most
// changes of kind. It reads m_kind, m_boxOnly and the styles, which must be up to date before the
// call.
void CMultiCtrl::DestroyUnused() {
  const int k = m_kind;
  // The kind with a button shows its caption on the button, and a check box shows its own unless
  // only the box is wanted. Neither needs a separate label.
  const bool labelled = k == MCT_STATIC || k == MCT_EDIT || k == MCT_UPDOWNEDIT ||
                        k == MCT_DROPLIST || k == MCT_COMBO || k == MCT_DATETIME ||
                        k == MCT_RICHEDIT || (k == MCT_CHECKBOX && m_boxOnly);
  if (!labelled) Drop(m_label);
  if (k != MCT_STATIC && k != MCT_STATICBTN) Drop(m_text);
  if (k != MCT_STATICBTN) Drop(m_button);
  // A child whose style no longer fits is made again.
  const unsigned styles = m_add & ~m_remove;
  if ((k != MCT_EDIT && k != MCT_UPDOWNEDIT) || (m_edit && styles != m_builtStyles)) Drop(m_edit);
  if (k != MCT_RICHEDIT) Drop(m_rich);
  if (k != MCT_UPDOWNEDIT) Drop(m_spin);
  // The drop list and the combo share m_list but differ in the read-only style, which is fixed at
  // creation. Changing between them therefore replaces the control.
  if (m_list && ((k != MCT_DROPLIST && k != MCT_COMBO) ||
                 m_list->HasFlag(wxCB_READONLY) != (k == MCT_DROPLIST)))
    Drop(m_list);
  if (k != MCT_CHECKBOX) Drop(m_check);
  if (k != MCT_DATETIME) Drop(m_date);
}

// Fills only null pointers, so it can be called again after a single child was dropped, as
// ApplyValue does for the check box.
void CMultiCtrl::CreateMissing() {
  const int k = m_kind;
  if (k == MCT_NONE) return;
  auto forward = [this](wxWindow* child) {
    child->Bind(wxEVT_TEXT, &CMultiCtrl::Forward, this);
    child->Bind(wxEVT_COMBOBOX, &CMultiCtrl::Forward, this);
    child->Bind(wxEVT_BUTTON, &CMultiCtrl::Forward, this);
    // The focus events are skipped after the prompt is set, so the child's own focus handling
    // still runs.
    child->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
      ShowPrompt(true);
      e.Skip();
    });
    child->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      ShowPrompt(false);
      e.Skip();
    });
  };
  const bool labelled = k != MCT_STATICBTN && (k != MCT_CHECKBOX || m_boxOnly);
  if (labelled && !m_label) {
    const wxString text = k == MCT_STATIC ? WithoutMnemonics(m_caption) : m_caption;
    m_label = new wxStaticText(this, wxID_ANY, m_caption.empty() ? wxString() : text + ":");
  }
  if (k == MCT_STATICBTN && !m_button) {
    m_button = new wxButton(this, wxID_ANY, m_caption + "...", wxDefaultPosition, wxDefaultSize,
                            wxBU_EXACTFIT);
    forward(m_button);
  }
  // Layout2 decides the size of this text, so it must not resize itself to its content. A value
  // too long for the space ends in an ellipsis.
  if ((k == MCT_STATIC || k == MCT_STATICBTN) && !m_text)
    m_text = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  if ((k == MCT_EDIT || k == MCT_UPDOWNEDIT) && !m_edit) {
    // Remembered so that DestroyUnused can tell when the styles have changed and the box must be
    // made anew.
    m_builtStyles = m_add & ~m_remove;
    m_edit = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, EditStyle());
    if ((m_add & ~m_remove) & kNumber)
      m_edit->Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
        const int c = e.GetUnicodeKey();
        // Returning without Skip swallows the character, so a typed letter does not arrive. Codes
        // below 32, such as backspace, and keys without a character pass through.
        if (c != WXK_NONE && c >= 32 && (c < '0' || c > '9')) return;  // digits only
        e.Skip();
      });
    forward(m_edit);
  }
  if (k == MCT_UPDOWNEDIT && !m_spin) {
    m_spin = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxSP_VERTICAL | wxSP_ARROW_KEYS);
    // The buddy's number steps by one; the box keeps its own text otherwise.
    auto step = [this](int by) {
      // An empty box counts as 0, so the first step up gives 1. SetValue sends a text event,
      // unlike ChangeValue, so the parent hears of the step as it does of typing.
      long value = 0;
      m_edit->GetValue().ToLong(&value);
      m_edit->SetValue(wxString::Format("%ld", value + by));
    };
    m_spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step(1); });
    m_spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step(-1); });
  }
  if (k == MCT_RICHEDIT && !m_rich) {
    m_rich = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, EditStyle());
    forward(m_rich);
  }
  if ((k == MCT_DROPLIST || k == MCT_COMBO) && !m_list) {
    m_list = new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                            k == MCT_DROPLIST ? wxCB_READONLY : 0);
    // A new list starts empty. The entries are kept in m_history, which outlasts the control, and
    // are filled in again here.
    for (const std::string& entry : m_history.Entries()) m_list->Append(wxString::FromUTF8(entry));
    forward(m_list);
  }
  if (k == MCT_CHECKBOX && !m_check) {
    // The three-state style is chosen when the box is made, from m_twoState. A later change of
    // that flag needs a new box.
    m_check = new wxCheckBox(this, wxID_ANY, m_boxOnly ? wxString() : m_caption, wxDefaultPosition,
                             wxDefaultSize, m_twoState ? 0 : wxCHK_3STATE);
    // A box made three-state for a value only alternates, for the user,
    // between ticked and clear.
    m_check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
      if (!m_twoState && m_check->Get3StateValue() == wxCHK_UNDETERMINED)
        m_check->Set3StateValue(wxCHK_UNCHECKED);
      Forward(e);
    });
    m_check->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
      ShowPrompt(true);
      e.Skip();
    });
  }
  if (k == MCT_DATETIME && !m_date) {
    // The picker must be able to hold no date, because ApplyValue clears it for an empty or
    // unreadable text.
    m_date = new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                  wxDefaultSize, wxDP_DROPDOWN | wxDP_ALLOWNONE | wxDP_SHOWCENTURY);
    // Does for the date event what Forward does for the other children's events.
    m_date->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& e) {
      std::unique_ptr<wxEvent> copy(e.Clone());
      copy->SetId(GetId());
      copy->SetEventObject(this);
      GetParent()->ProcessWindowEvent(*copy);
    });
  }
}

// Sends a copy that carries the panel's id and object, leaving the child's event as it was. The
// original is not skipped, so it does not climb to the parent by itself and the parent hears one
// event, not two.
void CMultiCtrl::Forward(wxCommandEvent& event) {
  // The parent hears its control, not the child inside it.
  std::unique_ptr<wxEvent> copy(event.Clone());
  copy->SetId(GetId());
  copy->SetEventObject(this);
  GetParent()->ProcessWindowEvent(*copy);
}

// Gives the value as text from the child that holds it. With no such child, as for a kind without
// a value control, it gives the text last applied.
std::string CMultiCtrl::ReadValue() const {
  if (m_list) {
    const int selected = m_list->GetSelection();
    if (selected != wxNOT_FOUND)
      return m_list->GetString(static_cast<unsigned>(selected)).utf8_string();
    // A list without the value keeps it, so a change of kind gives it back.
    return m_kind == MCT_COMBO ? m_list->GetValue().utf8_string() : m_value;
  }
  if (m_text) return m_text->GetLabel().utf8_string();
  if (m_edit) return m_edit->GetValue().utf8_string();
  if (m_rich) return m_rich->GetValue().utf8_string();
  if (m_check && m_kind == MCT_CHECKBOX) {
    const wxCheckBoxState state = m_check->Is3State()
                                      ? m_check->Get3StateValue()
                                      : (m_check->GetValue() ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    // A state reads back as the first text of its list. With ticked texts "Yes" and "1", applying
    // "1" ticks the box, and reading it gives "Yes".
    const std::vector<std::string>& texts = state == wxCHK_CHECKED        ? m_ticked
                                            : state == wxCHK_UNDETERMINED ? m_indeterminate
                                                                          : m_clear;
    return texts.empty() ? std::string() : texts.front();
  }
  if (m_date) {
    const wxDateTime date = m_date->GetValue();
    // Uses the locale's date format, the same "%x" that ApplyValue parses. The two must stay alike
    // for a date to survive a change of kind.
    return date.IsValid() ? date.Format("%x").utf8_string() : std::string();
  }
  return m_value;
}

std::string CMultiCtrl::GetValueText() const { return ReadValue(); }

void CMultiCtrl::SetValueText(const std::string& text) { ApplyValue(text); }

void CMultiCtrl::ApplyValue(const std::string& text) {
  // Stored before the children are set, so a text that a drop list cannot show is still there for
  // ReadValue.
  m_value = text;
  if (m_list) {
    const int found =
        text.empty() ? wxNOT_FOUND : m_list->FindString(wxString::FromUTF8(text), true);
    m_list->SetSelection(found);
    if (found == wxNOT_FOUND)
      m_list->ChangeValue(m_kind == MCT_COMBO ? wxString::FromUTF8(text) : wxString());
    return;
  }
  if (m_text) m_text->SetLabel(wxString::FromUTF8(text));
  if (m_edit) m_edit->ChangeValue(wxString::FromUTF8(text));
  if (m_rich) m_rich->ChangeValue(wxString::FromUTF8(text));
  if (m_check && m_kind == MCT_CHECKBOX) {
    wxCheckBoxState state = wxCHK_UNCHECKED;
    // The lists are tried in this order, so a text found in two of them takes the first. One found
    // in none leaves the box clear.
    if (Holds(m_clear, text))
      state = wxCHK_UNCHECKED;
    else if (Holds(m_ticked, text))
      state = wxCHK_CHECKED;
    else if (Holds(m_indeterminate, text))
      state = wxCHK_UNDETERMINED;
    // A two-state box cannot show the third state, so it is replaced by a three-state one. The
    // flag must change before CreateMissing, which reads it, and the new box still needs a place
    // in the layout.
    if (state == wxCHK_UNDETERMINED && !m_check->Is3State()) {
      m_twoState = false;
      Drop(m_check);
      CreateMissing();
      Layout2();
    }
    if (m_check->Is3State())
      m_check->Set3StateValue(state);
    else
      m_check->SetValue(state == wxCHK_CHECKED);
  }
  if (m_date) {
    wxDateTime date;
    wxString::const_iterator end;
    const wxString value = wxString::FromUTF8(text);
    // The whole text must be a date. One with characters left over after it is treated as no date.
    if (!value.empty() && date.ParseFormat(value, "%x", &end) && end == value.end())
      m_date->SetValue(date);
    else
      m_date->SetValue(wxInvalidDateTime);
  }
}

// Adds an entry to the history, refills the list from it and selects the first row. The result is
// 0, or -1 when there is no list in use or the history refuses the text.
int CMultiCtrl::AddString(const std::string& text) {
  if ((m_kind != MCT_DROPLIST && m_kind != MCT_COMBO) || !m_list) return -1;
  if (m_history.Add(text) < 0) return -1;
  m_list->Clear();
  for (const std::string& entry : m_history.Entries()) m_list->Append(wxString::FromUTF8(entry));
  m_list->SetSelection(0);
  return 0;
}

void CMultiCtrl::SetToolTipText(const std::string& text) {
  // The tip is kept even without children to show it: Rebuild gives it to new ones, and ShowPrompt
  // reads it when a child gets the focus.
  m_tip = text;
  const bool tips = !m_tip.empty() && m_kind != MCT_NONE;
  for (wxWindow* child : GetChildren()) {
    if (tips)
      child->SetToolTip(wxString::FromUTF8(m_tip.substr(0, kTipLimit)));
    else
      child->UnsetToolTip();
  }
}

// Takes pixels or one of the two special settings that LabelWidth resolves. The new width takes
// effect at once.
void CMultiCtrl::SetLabelWidth(int width) {
  m_labelWidth = width;
  Layout2();
}

void CMultiCtrl::SetTextLimit(int limit) {
  // Kept for edit boxes made later, which get it in Rebuild. A negative limit is stored and not
  // passed to the control.
  m_textLimit = limit;
  if (limit < 0) return;
  if (wxTextCtrl* edit = GetEdit()) edit->SetMaxLength(static_cast<unsigned long>(limit));
}

void CMultiCtrl::SetCheckBoxAlignment(bool alignWithValues, bool boxOnly) {
  // The caption is given to a check box when it is made, so changing whether it shows needs a new
  // box. The comparison must come before m_boxOnly is overwritten.
  const bool rebuild = boxOnly != m_boxOnly && m_kind == MCT_CHECKBOX;
  m_alignBox = alignWithValues;
  m_boxOnly = boxOnly;
  if (rebuild) {
    // The value is read before the box goes and applied to the new one. DestroyUnused then removes
    // a separate label that is no longer wanted, and CreateMissing adds one that is.
    const std::string kept = ReadValue();
    Drop(m_check);
    DestroyUnused();
    CreateMissing();
    ApplyValue(kept);
  }
  Layout2();
}

// Stores the texts without touching the box. Its state stays until the next value is applied, but
// reading it uses the new texts at once.
void CMultiCtrl::SetCheckTexts(std::vector<std::string> ticked, std::vector<std::string> clear,
                               std::vector<std::string> indeterminate) {
  m_ticked = std::move(ticked);
  m_clear = std::move(clear);
  m_indeterminate = std::move(indeterminate);
}

// Returns the child that stands for the value, never the caption label. Where a button and a text
// exist together, the button is returned. The result is null when there is none.
wxWindow* CMultiCtrl::GetValueChild() const {
  if (m_list) return m_list;
  if (m_edit) return m_edit;
  if (m_rich) return m_rich;
  if (m_check) return m_check;
  if (m_button) return m_button;
  if (m_text) return m_text;
  return m_date;
}

bool CMultiCtrl::Enable(bool enable) {
  const bool changed = wxPanel::Enable(enable);
  // The children get the state themselves. Those made later take it from the panel in Rebuild.
  for (wxWindow* child : GetChildren()) child->Enable(enable);
  return changed;
}

// Gives the focus to the child that takes input. In edit boxes the whole text is selected, so
// typing replaces it. A kind without such a child lets the panel take the focus.
void CMultiCtrl::SetFocus() {
  if (m_edit) {
    m_edit->SetFocus();
    m_edit->SelectAll();
    m_edit->ShowPosition(m_edit->GetLastPosition());
  } else if (m_rich) {
    m_rich->SetFocus();
    m_rich->SelectAll();
  } else if (m_list) {
    m_list->SetFocus();
  } else if (m_date) {
    m_date->SetFocus();
  } else if (m_check && m_kind == MCT_CHECKBOX) {
    m_check->SetFocus();
  } else if (m_button) {
    m_button->SetFocus();
  } else {
    wxPanel::SetFocus();
  }
}

// Shows the tip in the first field of the main frame's status bar while a child has the focus, and
// the idle text otherwise. It does nothing when there is no application, no frame on top or no
// status bar.
void CMultiCtrl::ShowPrompt(bool focused) {
  auto* frame = dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  if (!frame || !frame->GetStatusBar()) return;
  const std::string text =
      focused && !m_tip.empty() ? m_tip : platform::strings::LoadString(IDS_IDLE_PROMPT);
  frame->GetStatusBar()->SetStatusText(wxString::FromUTF8(text), 0);
}

// Places the children from the client size: the caption column takes B pixels at the left and the
// value the rest. It can be called at any time, since each child is tested before it is placed.
void CMultiCtrl::Layout2() {
  const wxSize size = GetClientSize();
  const int W = size.x, H = size.y;
  const int B = LabelWidth();
  const int lineH = std::min(H, DluY(8));
  if (m_label) {
    m_label->Show(!m_caption.empty());
    // Centres one line of text: at a height of 24 and a line of 16 it starts at 4.
    m_label->SetSize(0, (H - DluY(8)) / 2, B, lineH);
  }
  if (m_list) m_list->SetSize(B, 0, W - B, -1);
  if (m_date) m_date->SetSize(B, -1, W - B, H + 1);
  int x = B;
  // The button takes the place of the caption column, and the text follows 3 units after it. With
  // an empty caption the button fills the whole width and the text is hidden below.
  if (m_button) {
    int width = 0;
    if (m_labelWidth == kLabelFitCaption)
      width = GetTextExtent(WithoutMnemonics(m_caption) + ":").x + DluX(11);
    else if (m_caption.empty())
      width = W;
    else if (m_labelWidth == kLabelDefault)
      width = DluX(40);
    else
      width = m_labelWidth;
    m_button->SetSize(0, 0, width, H);
    x = width + DluX(3);
  }
  if (m_text) {
    m_text->Show(!(m_button && m_caption.empty()));
    m_text->SetSize(x, (H - DluY(8)) / 2, std::max(W - x, 0), lineH);
  }
  for (wxTextCtrl* edit : {m_edit, m_rich}) {
    if (!edit) continue;
    // Space for the arrows is taken from the edit box, so both fit into the value area. A
    // multi-line box uses the full height, a single line at most 13 units.
    const int spin = m_spin ? m_spin->GetBestSize().x : 0;
    const int height = edit->IsMultiLine() ? H : std::min(H, DluY(13));
    edit->SetSize(x, 0, std::max(W - x - spin, 0), height);
    if (m_spin) m_spin->SetSize(W - spin, 0, spin, height);
  }
  if (m_check) {
    // The box starts at the value column when it is aligned with the values or stands alone beside
    // its label. Otherwise it begins at the left edge, with its own caption. Alone, it is as wide
    // as it is high.
    const int left = m_alignBox || m_boxOnly ? B : 0;
    const int width = m_boxOnly ? DluY(10) : W - left;
    m_check->SetSize(left, (H - DluY(10)) / 2, width, DluY(10));
  }
}

}  // namespace tide
