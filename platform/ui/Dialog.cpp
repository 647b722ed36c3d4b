/*
 * Turns a dialog template into a wx window with its controls, runs it modally or modeless, and
 * moves values between the controls and the program's variables. CreateWindow makes the window,
 * then the controls, then binds the events, and only then calls OnInitDialog, which loads the
 * variables through UpdateData and DoDataExchange. Button and selection events arrive in
 * OnWindowCommand and keys in OnCharHook; both lead to SendCommand, which runs a mapped handler or
 * falls back to OnOK or OnCancel. EndDialog records the result and ends the loop or hides the
 * window, while destruction is a separate step. A null m_window means there is no window, and the
 * methods test it for that reason.
 */
#include "platform/ui/Dialog.h"

#include <wx/spinctrl.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <charconv>
#include <cstdio>
#include <system_error>

#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace platform::ui {

namespace {

// The framework's own messages, in the program's language.
std::string Text(const char* french, const char* english) {
  // Any language other than kLangEnglish gets the French text.
  return platform::strings::GetLanguage() == platform::strings::kLangEnglish ? english : french;
}

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }
wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so "é", stored as C3
// A9, counts as one.
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  // Text of blanks only must end here, since both searches below rely on finding a character. For
  // "  12 " first is 2 and the last is 3, which gives a length of 2.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A whole number as a user types it: blanks around, an optional sign.
bool ParseInt(const std::string& text, int& value) {
  std::string t = Trimmed(text);
  // from_chars takes a leading minus but refuses a plus, so the plus is dropped first.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text has to be consumed: "12a" stops at the "a" and is refused, and a number too
  // large for an int comes back with an error code.
  return ec == std::errc() && end == t.data() + t.size();
}

// A decimal number in the C form; a comma is taken as the decimal point, as
// a French user types it.
bool ParseDouble(const std::string& text, double& value) {
  std::string t = Trimmed(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  // The comma is replaced only when there is no point: "3,5" becomes 3.5, while "1,234.5" keeps
  // its comma and fails the end check below.
  if (t.find('.') == std::string::npos)
    if (size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
  if (t.empty()) return false;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size();
}

// Without a precision, to_chars writes the shortest text that reads back as the same value, such
// as "0.1", and ignores the locale. ParseDouble can therefore read the result again unchanged.
std::string FormatDouble(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

wxWindow* MakeControl(const CDialogControl& c, wxWindow* parent, int wxId, const wxRect& rect) {
  const wxString label = Wx(c.text);
  const wxPoint pos = rect.GetPosition();
  const wxSize size = rect.GetSize();
  switch (c.kind) {
    case CtrlKind::Static: {
      // Keeps the template's size when the label changes later; otherwise the control would shrink
      // or grow to fit its text.
      long style = wxST_NO_AUTORESIZE;
      if (c.style & kCtrlRight) style |= wxALIGN_RIGHT;
      if (c.style & kCtrlCenter) style |= wxALIGN_CENTRE_HORIZONTAL;
      return new wxStaticText(parent, wxId, label, pos, size, style);
    }
    case CtrlKind::Edit: {
      long style = 0;
      if (c.style & kCtrlMultiLine) style |= wxTE_MULTILINE;
      if (c.style & kCtrlReadOnly) style |= wxTE_READONLY;
      if (c.style & kCtrlPassword) style |= wxTE_PASSWORD;
      auto* edit = new wxTextCtrl(parent, wxId, label, pos, size, style);
      // The validator filters what is typed, so a minus sign or a decimal separator cannot be
      // entered in such an edit.
      if (c.style & kCtrlNumber) edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
      return edit;
    }
    case CtrlKind::Button: {
      // Made under a plain id: GTK draws its own stock text for a stock id whose label is the
      // stock one, in place of the template's.
      const bool plain = wxIsStockID(wxId) && !label.empty();
      auto* button = new wxButton(parent, plain ? wxID_HIGHEST : wxId, label, pos, size);
      // The real id goes on after creation, so click events and FindWindow see it as usual. A
      // stock button with an empty label is made under its stock id from the start and so gets the
      // toolkit's text.
      button->SetId(wxId);
      if (c.style & kCtrlDefault) button->SetDefault();
      return button;
    }
    case CtrlKind::CheckBox:
      return new wxCheckBox(parent, wxId, label, pos, size,
                            (c.style & kCtrlThreeState) ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : 0);
    case CtrlKind::RadioButton:
      // wx puts the radio buttons that follow into the same group until the next one made with
      // wxRB_GROUP, so the creation order matters.
      return new wxRadioButton(parent, wxId, label, pos, size, (c.style & kCtrlGroup) ? wxRB_GROUP : 0);
    case CtrlKind::GroupBox:
      return new wxStaticBox(parent, wxId, label, pos, size);
    case CtrlKind::ComboBox:
      return new wxComboBox(parent, wxId, label, pos, size, 0, nullptr, (c.style & kCtrlSort) ? wxCB_SORT : 0);
    case CtrlKind::DropList:
      // The drop-down's own height is the toolkit's; the template's is the open list's.
      return new wxChoice(parent, wxId, pos, wxSize(size.x, -1), 0, nullptr, (c.style & kCtrlSort) ? wxCB_SORT : 0);
    case CtrlKind::ListBox:
      return new wxListBox(parent, wxId, pos, size, 0, nullptr, (c.style & kCtrlSort) ? wxLB_SORT : 0);
    case CtrlKind::ListView:
      return new wxListCtrl(parent, wxId, pos, size, wxLC_REPORT | wxLC_SINGLE_SEL);
    case CtrlKind::TreeView:
      return new wxTreeCtrl(parent, wxId, pos, size, wxTR_DEFAULT_STYLE);
    // CreateControls makes custom controls through CreateCustomControl and does not come here for
    // them.
    case CtrlKind::Custom:
      break;
  }
  return nullptr;
}

// Static texts and group boxes are ruled out by type, whatever they answer to CanAcceptFocus. A
// null window is allowed and gives false.
bool TakesFocus(wxWindow* w) {
  return w && w->IsShown() && w->IsEnabled() && w->CanAcceptFocus() && !dynamic_cast<wxStaticText*>(w) &&
         !dynamic_cast<wxStaticBox*>(w);
}

}  // namespace

// ---- data exchange ----

wxWindow* CDataExchange::PrepareCtrl(int id) {
  // The control is remembered, even when null, for the DDV check or Fail that follows. A DDV call
  // therefore belongs directly after the DDX call for the same control.
  m_lastControl = m_dialog.GetDlgItem(id);
  return m_lastControl;
}

void CDataExchange::Fail(const std::string& message) {
  // Only the first failure is reported; the DDX and DDV functions also return at once when
  // Failed() is set, so one pass shows one message.
  if (m_failed) return;
  m_failed = true;
  AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  if (m_lastControl && m_lastControl->IsEnabled()) {
    // The focus moves after the message box has closed, and the text is selected so that typing
    // replaces the refused entry.
    m_lastControl->SetFocus();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(m_lastControl)) edit->SelectAll();
  }
}

// The specific types are tried before wxTextEntry, because text controls and combo boxes are text
// entries too. A control that is none of these exchanges its label.
void DDX_Text(CDataExchange& dx, int id, std::string& value) {
  if (dx.Failed()) return;
  wxWindow* w = dx.PrepareCtrl(id);
  if (!w) return;
  auto* edit = dynamic_cast<wxTextCtrl*>(w);
  auto* combo = dynamic_cast<wxComboBox*>(w);
  auto* spin = dynamic_cast<wxSpinCtrl*>(w);  // its value is kept within its range
  auto* entry = dynamic_cast<wxTextEntry*>(w);
  if (dx.Saving()) {
    value = edit    ? Utf8(edit->GetValue())
            : combo ? Utf8(combo->GetValue())
            : spin  ? std::to_string(spin->GetValue())
            : entry ? Utf8(entry->GetValue())
                    : Utf8(w->GetLabel());
  } else if (edit) {
    // ChangeValue sends no text event, so loading an edit does not run its MapChange handler.
    // SetDlgItemText uses SetValue, which does.
    edit->ChangeValue(Wx(value));
  } else if (combo) {
    combo->ChangeValue(Wx(value));
  } else if (spin) {
    spin->SetValue(Wx(value));
  } else if (entry) {
    entry->ChangeValue(Wx(value));
  } else {
    w->SetLabel(Wx(value));
  }
}

void DDX_Text(CDataExchange& dx, int id, int& value) {
  if (dx.Failed()) return;
  // When loading, this is the text the string overload writes to the control; when saving, that
  // overload replaces it with what the control holds.
  std::string text = std::to_string(value);
  DDX_Text(dx, id, text);
  // Loading is finished here, and when saving, a missing control leaves the variable as it was.
  if (!dx.Saving() || !dx.PrepareCtrl(id)) return;
  // Parsed into a local because a refused entry can still write a number: for "12a" ParseInt
  // stores 12 before it returns false. The caller's value changes only on success.
  int parsed = 0;
  if (!ParseInt(text, parsed)) return dx.Fail(Text("Veuillez entrer un nombre entier.", "Please enter an integer."));
  value = parsed;
}

void DDX_Text(CDataExchange& dx, int id, double& value) {
  if (dx.Failed()) return;
  std::string text = FormatDouble(value);
  DDX_Text(dx, id, text);
  // As in the integer overload, only a save from an existing control goes on to parse, and a
  // refused entry leaves the variable alone.
  if (!dx.Saving() || !dx.PrepareCtrl(id)) return;
  double parsed = 0;
  if (!ParseDouble(text, parsed)) return dx.Fail(Text("Veuillez entrer un nombre.", "Please enter a number."));
  value = parsed;
}

// The values are 0 unchecked, 1 checked and 2 undetermined, which are also the numbers of
// wxCheckBoxState, so the saved state is simply cast. A two-state box shows 2 as checked and saves
// it back as 1.
void DDX_Check(CDataExchange& dx, int id, int& value) {
  if (dx.Failed()) return;
  auto* box = dynamic_cast<wxCheckBox*>(dx.PrepareCtrl(id));
  if (!box) return;
  if (dx.Saving()) {
    value = box->Is3State() ? static_cast<int>(box->Get3StateValue()) : box->GetValue() ? 1 : 0;
  } else if (box->Is3State()) {
    box->Set3StateValue(value == 2 ? wxCHK_UNDETERMINED : value ? wxCHK_CHECKED : wxCHK_UNCHECKED);
  } else {
    box->SetValue(value != 0);
  }
}

// The value is the position of the chosen button within its group, counted from 0, or -1 when none
// is chosen.
void DDX_Radio(CDataExchange& dx, int firstId, int& value) {
  if (dx.Failed()) return;
  // The group runs in template order from its first button to the next
  // control that is not a radio button or starts a group of its own.
  std::vector<wxRadioButton*> group;
  const auto& controls = dx.Dialog().GetTemplate().controls;
  bool in = false;
  for (const CDialogControl& c : controls) {
    // The group flag is tested only after the first button has been found, so that button may
    // carry the flag itself. With buttons A (group), B and C (group), starting at A collects A and
    // B and stops at C.
    if (!in) {
      in = c.id == firstId && c.kind == CtrlKind::RadioButton;
    } else if (c.kind != CtrlKind::RadioButton || (c.style & kCtrlGroup)) {
      break;
    }
    if (in)
      if (auto* b = dynamic_cast<wxRadioButton*>(dx.Dialog().GetDlgItem(c.id))) group.push_back(b);
  }
  // Called only to make the first button the last control, so that a later Fail puts the focus
  // there.
  dx.PrepareCtrl(firstId);
  if (dx.Saving()) {
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (group[i]->GetValue()) value = static_cast<int>(i);
  } else {
    for (size_t i = 0; i < group.size(); ++i) group[i]->SetValue(static_cast<int>(i) == value);
  }
}

void DDX_CBIndex(CDataExchange& dx, int id, int& value) {
  if (dx.Failed()) return;
  // Combo boxes, choices and list boxes share wxItemContainer, which is why DDX_LBIndex can
  // forward here.
  auto* items = dynamic_cast<wxItemContainer*>(dx.PrepareCtrl(id));
  if (!items) return;
  if (dx.Saving()) {
    // Without a selection this is wxNOT_FOUND, that is -1.
    value = items->GetSelection();
  } else {
    // An index outside the list clears the selection instead of reaching the control: with three
    // items, 3 and -1 both become wxNOT_FOUND.
    items->SetSelection(value >= 0 && static_cast<unsigned>(value) < items->GetCount() ? value : wxNOT_FOUND);
  }
}

void DDX_CBString(CDataExchange& dx, int id, std::string& value) {
  if (dx.Failed()) return;
  wxWindow* w = dx.PrepareCtrl(id);
  if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
    if (dx.Saving()) {
      value = Utf8(combo->GetValue());
    } else {
      // FindString ignores case by default, and selecting an item puts that item's text in the
      // entry. ChangeValue comes last so that the entry shows the caller's exact text, whether it
      // differs in case or is not in the list at all.
      const int found = combo->FindString(Wx(value));
      if (found != wxNOT_FOUND) combo->SetSelection(found);
      combo->ChangeValue(Wx(value));
    }
  } else if (auto* choice = dynamic_cast<wxChoice*>(w)) {
    if (dx.Saving()) {
      value = Utf8(choice->GetStringSelection());
    } else {
      // A choice has no free text; a string that is not among its items leaves the selection as it
      // was.
      choice->SetStringSelection(Wx(value));
    }
  }
}

void DDX_LBIndex(CDataExchange& dx, int id, int& value) { DDX_CBIndex(dx, id, value); }

// On loading, this limits what can be typed into the control of the preceding DDX call; on saving,
// it checks the value itself. The count is in characters, not bytes: "été" passes a limit of 3
// although it takes 5 bytes.
void DDV_MaxChars(CDataExchange& dx, const std::string& value, int count) {
  if (dx.Failed()) return;
  if (!dx.Saving()) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(dx.LastControl())) edit->SetMaxLength(static_cast<unsigned long>(count));
    return;
  }
  if (CodePoints(value) > static_cast<size_t>(count)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  Text("Veuillez ne pas entrer plus de %d caractères.", "Please enter no more than %d characters.").c_str(),
                  count);
    dx.Fail(text);
  }
}

void DDV_MinMaxInt(CDataExchange& dx, int value, int minimum, int maximum) {
  // Both bounds are allowed values, and nothing is checked while loading.
  if (dx.Failed() || !dx.Saving() || (value >= minimum && value <= maximum)) return;
  char text[160];
  std::snprintf(text, sizeof text,
                Text("Veuillez entrer un nombre entier compris entre %d et %d.",
                     "Please enter an integer between %d and %d.")
                    .c_str(),
                minimum, maximum);
  dx.Fail(text);
}

void DDV_MinMaxDouble(CDataExchange& dx, double value, double minimum, double maximum) {
  // The test asks whether the value is inside the range rather than outside it. from_chars also
  // reads "nan", and since every comparison with it is false, that entry is refused here.
  if (dx.Failed() || !dx.Saving() || (value >= minimum && value <= maximum)) return;
  dx.Fail(Text("Veuillez entrer un nombre compris entre ", "Please enter a number between ") + FormatDouble(minimum) +
          Text(" et ", " and ") + FormatDouble(maximum) + ".");
}

// ---- the dialog ----

CDialog::CDialog(CDialogTemplate dialogTemplate, wxWindow* parent)
    : m_template(std::move(dialogTemplate)), m_parent(parent), m_caption(m_template.caption) {}

CDialog::~CDialog() {
  if (m_window) {
    // Keeps OnWindowDestroyed from calling PostNcDestroy while this object is itself being
    // destroyed. m_window is cleared before the delete as well, so the bound size and destroy
    // handlers find nothing to act on.
    m_destroying = true;
    wxWindow* window = m_window;
    m_window = nullptr;
    m_controls.clear();
    delete window;
  }
}

int CDialog::WxIdOf(int templateId) {
  switch (templateId) {
    case IDOK: return wxID_OK;
    case IDCANCEL: return wxID_CANCEL;
    case IDHELP: return wxID_HELP;
    // Statics share one template id, so wx gives each a fresh id of its own.
    case IDC_STATIC: return wxID_ANY;
    default: return templateId;
  }
}

// Undoes WxIdOf for OK, Cancel and Help; an id generated for a static has no way back and is
// returned as it is.
int CDialog::TemplateIdOf(int wxId) {
  switch (wxId) {
    case wxID_OK: return IDOK;
    case wxID_CANCEL: return IDCANCEL;
    case wxID_HELP: return IDHELP;
    default: return wxId;
  }
}

std::string CDialog::Title() const { return m_window ? Utf8(m_window->GetLabel()) : m_caption; }

bool CDialog::CreateWindow(wxWindow* parent, bool modal) {
  // One window at a time: a second call while the window exists fails and changes nothing.
  if (m_window) return false;
  m_modeless = !modal;
  // Reset before OnInitDialog runs, because that may already call EndDialog, and RunModalLoop
  // looks at the flag.
  m_ended = false;
  m_result = 0;
  const int windowId = m_template.id > 0 ? m_template.id : wxID_ANY;  // a sheet has no template of its own
  if (m_template.child) {
    // A child dialog is a panel inside another window and cannot exist without a parent.
    if (!parent) return false;
    m_window = new wxPanel(parent, windowId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  } else {
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    if (m_template.resizable) style |= wxRESIZE_BORDER;
    m_window = new wxDialog(parent, windowId, Wx(m_caption), wxDefaultPosition, wxDefaultSize, style);
  }
  // The conversion from dialog units takes the window itself, so the size can only be set once it
  // exists.
  m_window->SetClientSize(DialogToPixels(*m_window, m_template.cx, m_template.cy));
  CreateControls();
  // Command events travel up from the controls, so one binding on the window serves them all.
  // Binding after CreateControls means that events sent while the controls are made reach no
  // handler.
  m_window->Bind(wxEVT_BUTTON, &CDialog::OnWindowCommand, this);
  m_window->Bind(wxEVT_CHECKBOX, &CDialog::OnWindowCommand, this);
  m_window->Bind(wxEVT_RADIOBUTTON, &CDialog::OnWindowCommand, this);
  m_window->Bind(wxEVT_CHOICE, &CDialog::OnWindowCommand, this);
  m_window->Bind(wxEVT_COMBOBOX, &CDialog::OnWindowCommand, this);
  m_window->Bind(wxEVT_LISTBOX, &CDialog::OnWindowCommand, this);
  m_window->Bind(wxEVT_TEXT, &CDialog::OnWindowChange, this);
  m_window->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    if (m_window) OnSize(m_window->GetClientSize().x, m_window->GetClientSize().y);
  });
  m_window->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
    e.Skip();
    // Destroy events of child windows travel up here too; only the window's own may clear the
    // dialog's state.
    if (e.GetEventObject() == m_window) OnWindowDestroyed();
  });
  if (TakesDialogKeys()) m_window->Bind(wxEVT_CHAR_HOOK, &CDialog::OnCharHook, this);
  if (auto* dialog = dynamic_cast<wxDialog*>(m_window)) {
    // The close box is Cancel; only EndDialog closes.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      // A close that cannot be refused is left to wx.
      if (!e.CanVeto()) {
        e.Skip();
        return;
      }
      // The close is refused first, so the window goes only if the IDCANCEL handling ends the
      // dialog; a mapped handler can keep it open.
      e.Veto();
      SendCommand(IDCANCEL);
    });
    dialog->CentreOnParent();
  }
  // Cleared before OnInitDialog, so that a GotoDlgCtrl call made there can be told from an old
  // choice. When OnInitDialog returns true, the first control in template order that can take the
  // focus is chosen instead; when it returns false, the GotoDlgCtrl choice stands, or else the
  // control that now has the focus.
  m_initialFocus = nullptr;
  if (OnInitDialog()) {
    for (const CDialogControl& c : m_template.controls) {
      wxWindow* w = GetDlgItem(c.id);
      if (c.id != IDC_STATIC && !(c.style & kCtrlNoTabStop) && TakesFocus(w)) {
        m_initialFocus = w;
        break;
      }
    }
  } else {
    wxWindow* focus = wxWindow::FindFocus();
    if (!m_initialFocus && focus && m_window->IsDescendant(focus)) m_initialFocus = focus;
  }
  if (m_initialFocus) m_initialFocus->SetFocus();
  return true;
}

void CDialog::CreateControls() {
  m_controls.clear();
  for (const CDialogControl& c : m_template.controls) {
    const wxRect rect = DialogToPixels(*m_window, CDlgRect::FromXYWH(c.x, c.y, c.cx, c.cy));
    wxWindow* w = c.kind == CtrlKind::Custom ? CreateCustomControl(c, m_window)
                                             : MakeControl(c, m_window, WxIdOf(c.id), rect);
    if (!w) continue;
    // CreateCustomControl is not given the rectangle in pixels, so the size and position are
    // applied here.
    if (c.kind == CtrlKind::Custom) w->SetSize(rect);
    if (c.style & kCtrlDisabled) w->Disable();
    if (c.style & kCtrlHidden) w->Hide();
    // With a repeated id the first control in the template keeps it. Statics are left out because
    // their id names no single control.
    if (c.id != IDC_STATIC && !m_controls.count(c.id)) m_controls[c.id] = w;
  }
}

wxWindow* CDialog::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  return new wxPanel(parent, WxIdOf(control.id));
}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::DoDataExchange(CDataExchange&) {}

// False means that there is no window or that an entry was refused. When saving, the variables
// exchanged before the refused one have already been updated.
bool CDialog::UpdateData(bool saveAndValidate) {
  if (!m_window) return false;
  CDataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.Failed();
}

void CDialog::OnOK() {
  // A refused entry leaves the dialog open, with the focus set by Fail.
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnSize(int, int) {}

int CDialog::DoModal() {
  // -1 stands for a window that could not be made, for instance because one is already open.
  if (!CreateWindow(m_parent, true)) return -1;
  const int result = Prompter().ModalDialog(*this);
  // The window may already have been destroyed while the dialog ran, so it is tested again. The
  // result is held in a local because PostNcDestroy runs inside the delete, and no member is read
  // after it.
  if (m_window) {
    wxWindow* window = m_window;
    delete window;  // OnWindowDestroyed clears m_window and calls PostNcDestroy
  }
  return result;
}

int CDialog::RunModalLoop(const std::function<void()>& shown) {
  auto* dialog = dynamic_cast<wxDialog*>(m_window);
  if (!dialog || m_modeless) return -1;
  // EndDialog found no modal loop to end in that case, so ShowModal would wait for an end that had
  // already come.
  if (m_ended) return m_result;  // ended during its initialisation
  m_inLoop = true;
  // Queued before ShowModal because that call returns only when the dialog closes; the function
  // runs once the loop handles events. The dialog may have closed by then, hence the IsOpen test.
  dialog->CallAfter([this, shown] {
    if (!IsOpen()) return;
    ApplyInitialFocus();
    if (shown) shown();
  });
  dialog->ShowModal();
  m_inLoop = false;
  // The value given to EndDialog, not the one ShowModal returns.
  return m_result;
}

void CDialog::ApplyInitialFocus() {
  // CreateWindow has already set this focus, but before the window was shown; it is set again here
  // if the control can still take it.
  if (m_initialFocus && m_window && m_window->IsDescendant(m_initialFocus) && TakesFocus(m_initialFocus))
    m_initialFocus->SetFocus();
}

bool CDialog::Create(wxWindow* parent) {
  // A null parent keeps the one given to the constructor.
  if (parent) m_parent = parent;
  if (!CreateWindow(m_parent, false)) return false;
  m_window->Show();
  ApplyInitialFocus();
  return true;
}

// Three cases follow from the window's state. A running modal loop is ended, a modeless window is
// hidden but still exists until DestroyWindow or the destructor, and a modal dialog not yet in its
// loop only records the result, which RunModalLoop then returns at once.
void CDialog::EndDialog(int result) {
  m_result = result;
  m_ended = true;
  if (!m_window) return;
  auto* dialog = dynamic_cast<wxDialog*>(m_window);
  if (dialog && dialog->IsModal()) {
    dialog->EndModal(result);
  } else if (m_modeless) {
    m_window->Hide();
  }
}

bool CDialog::DestroyWindow() {
  if (!m_window) return false;
  // Held in a local because m_window is cleared by OnWindowDestroyed while the delete is running.
  wxWindow* window = m_window;
  if (dynamic_cast<wxDialog*>(window) && window->IsShown()) window->Hide();
  delete window;
  return true;
}

// Reached from the window's destroy event, so it also covers a window deleted by its parent. The
// members are cleared first, so PostNcDestroy already sees a dialog without a window.
void CDialog::OnWindowDestroyed() {
  if (m_destroying) return;
  m_window = nullptr;
  m_controls.clear();
  m_initialFocus = nullptr;
  PostNcDestroy();
}

wxWindow* CDialog::GetDlgItem(int id) const {
  if (!m_window) return nullptr;
  auto it = m_controls.find(id);
  if (it != m_controls.end()) return it->second;
  // Finds controls that are not in the template, such as those added by code, by searching the
  // window's children.
  return m_window->FindWindow(WxIdOf(id));
}

std::string CDialog::GetDlgItemText(int id) const {
  wxWindow* w = GetDlgItem(id);
  if (!w) return {};
  if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) return Utf8(edit->GetValue());
  if (auto* combo = dynamic_cast<wxComboBox*>(w)) return Utf8(combo->GetValue());
  if (auto* spin = dynamic_cast<wxSpinCtrl*>(w)) return std::to_string(spin->GetValue());
  if (auto* entry = dynamic_cast<wxTextEntry*>(w)) return Utf8(entry->GetValue());
  return Utf8(w->GetLabel());
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
  wxWindow* w = GetDlgItem(id);
  if (!w) return;
  if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) {
    // SetValue sends a text event, so a MapChange handler for this control runs as if the user had
    // typed.
    edit->SetValue(Wx(text));
  } else if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
    combo->SetValue(Wx(text));
  } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(w)) {
    spin->SetValue(Wx(text));  // its value too, not only the entry's text
  } else if (auto* entry = dynamic_cast<wxTextEntry*>(w)) {
    entry->SetValue(Wx(text));
  } else {
    w->SetLabel(Wx(text));
  }
}

void CDialog::EnableItem(int id, bool enable) {
  if (wxWindow* w = GetDlgItem(id)) w->Enable(enable);
}

void CDialog::GotoDlgCtrl(int id) {
  wxWindow* w = GetDlgItem(id);
  if (!w) return;
  // Remembered as well as set, so that a choice made in OnInitDialog can be applied again once the
  // window is shown.
  m_initialFocus = w;
  w->SetFocus();
  if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) edit->SelectAll();
}

void CDialog::SetWindowText(const std::string& caption) {
  // Kept even without a window; the next CreateWindow uses it for the title.
  m_caption = caption;
  if (m_window) m_window->SetLabel(Wx(caption));
}

std::string CDialog::GetWindowText() const { return Title(); }

wxRect CDialog::MapDialogRect(const CDlgRect& rect) const {
  return m_window ? DialogToPixels(*m_window, rect) : wxRect();
}

// A second mapping for the same id replaces the first.
void CDialog::MapCommand(int id, std::function<void()> handler) { m_commands[id] = std::move(handler); }
void CDialog::MapChange(int id, std::function<void()> handler) { m_changes[id] = std::move(handler); }

// A mapped handler takes the place of OnOK or OnCancel, so it must call EndDialog itself if the
// dialog is to close. Other ids without a handler do nothing.
void CDialog::SendCommand(int id) {
  if (auto it = m_commands.find(id); it != m_commands.end()) {
    auto handler = it->second;  // the handler may map again
    handler();
  } else if (id == IDOK) {
    OnOK();
  } else if (id == IDCANCEL) {
    OnCancel();
  }
}

void CDialog::OnWindowCommand(wxCommandEvent& event) {
  auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
  const int id = TemplateIdOf(event.GetId());
  // A control of an inner dialog (a page) is that dialog's business.
  if (!source || source->GetParent() != m_window) {
    // Events from controls deeper down arrive here as they travel up; those OnForeignCommand does
    // not take continue to the parent.
    if (!OnForeignCommand(id)) event.Skip();
    return;
  }
  // OK and Cancel are handled here even when unmapped, because a skipped event would reach
  // wxDialog's own button handling, which can close the window without OnOK. Other unmapped ids
  // are passed on.
  if (m_commands.count(id) || id == IDOK || id == IDCANCEL) {
    SendCommand(id);
  } else {
    event.Skip();
  }
}

void CDialog::OnWindowChange(wxCommandEvent& event) {
  auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
  const int id = TemplateIdOf(event.GetId());
  auto it = m_changes.find(id);
  if (!source || source->GetParent() != m_window || it == m_changes.end()) {
    event.Skip();
    return;
  }
  // Copied for the same reason as in SendCommand: mapping the id again would replace the function
  // while it runs.
  auto handler = it->second;
  handler();
}

// The first button in template order with the default flag wins; without one, Enter stands for
// IDOK.
int CDialog::DefaultButtonId() const {
  for (const CDialogControl& c : m_template.controls)
    if (c.kind == CtrlKind::Button && (c.style & kCtrlDefault)) return c.id;
  return IDOK;
}

// Skip lets a key go on to the focused control, while returning without it uses the key up. Keys
// with a modifier are passed on.
void CDialog::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (event.HasAnyModifiers() || !m_window) {
    event.Skip();
    return;
  }
  // A grid's cell editor takes Enter and Escape itself (they end the edit).
  for (wxWindow* w = wxWindow::FindFocus(); w && w != m_window; w = w->GetParent())
    if (auto* grid = dynamic_cast<wxGrid*>(w); grid && grid->IsCellEditControlShown()) {
      event.Skip();
      return;
    }
  if (key == WXK_ESCAPE) {
    // Escape works as Cancel even when the template has no such button.
    SendCommand(IDCANCEL);
    return;
  }
  if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
    event.Skip();
    return;
  }
  // Enter presses the focused button, goes into a multi-line edit, and
  // elsewhere presses the default button (when it can be pressed).
  wxWindow* focus = wxWindow::FindFocus();
  if (dynamic_cast<wxButton*>(focus)) {
    event.Skip();
    return;
  }
  if (auto* edit = dynamic_cast<wxTextCtrl*>(focus); edit && edit->IsMultiLine()) {
    event.Skip();
    return;
  }
  const int id = DefaultButtonId();
  wxWindow* button = GetDlgItem(id);
  // A disabled default button uses up Enter with no effect. With no button at all the command is
  // still sent: a template without buttons gives IDOK, and SendCommand runs its handler or OnOK.
  if (button && !button->IsEnabled()) return;
  SendCommand(id);
}

}  // namespace platform::ui
