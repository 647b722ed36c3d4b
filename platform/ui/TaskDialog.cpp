#include "platform/ui/TaskDialog.h"

#include "platform/ui/TextMeasurer.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/pen.h>
#include <wx/brush.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform::ui {

namespace {

constexpr int kMarqueeMs = 30;  // the system bar's step when none is given

CTaskDialogMetrics ScreenMetrics(wxWindow* parent) {
  CTaskDialogMetrics metrics;
  const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  metrics.normalFont.face = font.GetFaceName().utf8_string();
  metrics.normalFont.points = font.GetFractionalPointSize();
  wxScreenDC dc;
  dc.SetFont(font);
  metrics.baseUnitX = std::max(1, dc.GetCharWidth());
  metrics.baseUnitY = std::max(1, dc.GetCharHeight());
  const int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
  metrics.monitorWidth = display != wxNOT_FOUND ? wxDisplay(static_cast<unsigned>(display)).GetGeometry().width
                                                : wxGetDisplaySize().GetWidth();
  return metrics;
}

// Measures with the controls' own font at the asked size, as the controls
// will draw it (a font given by pixel height comes out smaller on GTK).
class CControlFontMeasurer : public CTextMeasurer {
 public:
  CTextExtent Measure(std::string_view text, const CTextFont& font) const override {
    wxFont wx = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wx.SetFractionalPointSize(font.points);
    wx.SetWeight(font.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    m_dc.SetFont(wx);
    wxCoord w = 0, h = 0, descent = 0;
    m_dc.GetTextExtent(text.empty() ? wxString(" ") : wxString::FromUTF8(text.data(), text.size()), &w, &h,
                       &descent);
    return {text.empty() ? 0 : static_cast<int>(w), static_cast<int>(h), static_cast<int>(descent)};
  }

 private:
  mutable wxScreenDC m_dc;
};

CTaskDialogLayout Lay(const CTaskDialogConfig& config, wxWindow* parent, bool expanded) {
  const CControlFontMeasurer measurer;
  const std::string program = wxTheApp ? wxTheApp->GetAppName().utf8_string() : std::string();
  return LayoutTaskDialog(config, ScreenMetrics(parent), measurer, expanded, program);
}

CDialogTemplate TemplateOf(const CTaskDialogLayout& layout) {
  CDialogTemplate result;
  result.caption = layout.windowTitle;
  result.cx = layout.dialogWidth;
  result.cy = layout.dialogHeight;
  for (const CTaskItem& item : layout.items) {
    CDialogControl control;
    control.id = item.id;
    control.text = item.kind == ETaskItemKind::LinkText ? StripTaskDialogLinks(item.text) : item.text;
    control.x = item.dialogUnits.x;
    control.y = item.dialogUnits.y;
    control.cx = item.dialogUnits.width;
    control.cy = item.dialogUnits.height;
    switch (item.kind) {
      case ETaskItemKind::PushButton: control.kind = CtrlKind::Button; break;
      case ETaskItemKind::CheckBox: control.kind = CtrlKind::CheckBox; break;
      case ETaskItemKind::RadioButton: control.kind = CtrlKind::RadioButton; break;
      case ETaskItemKind::ProgressBar: control.kind = CtrlKind::Custom; break;
      default:
        control.kind = item.element == ETaskElement::MainIcon || item.element == ETaskElement::FooterIcon
                           ? CtrlKind::Custom
                           : CtrlKind::Static;
    }
    if (item.group) control.style |= kCtrlGroup;
    if (!item.visible) control.style |= kCtrlHidden;
    if (item.id == layout.defaultButton && item.kind == ETaskItemKind::PushButton) control.style |= kCtrlDefault;
    result.controls.push_back(std::move(control));
  }
  return result;
}

wxArtID ArtOf(int icon) {
  switch (icon) {
    case TD_WARNING_ICON: return wxART_WARNING;
    case TD_ERROR_ICON: return wxART_ERROR;
    case TD_INFORMATION_ICON: return wxART_INFORMATION;
    default: return wxART_QUESTION;
  }
}

}  // namespace

CXTaskDialog::CXTaskDialog(const CTaskDialogConfig& config, TaskDialogCallback callback, wxWindow* parent)
    : CDialog(TemplateOf(Lay(config, parent, config.flags & TDF_EXPANDED_BY_DEFAULT)), parent),
      m_config(config),
      m_callback(std::move(callback)),
      m_layout(Lay(config, parent, config.flags & TDF_EXPANDED_BY_DEFAULT)),
      m_expanded(config.flags & TDF_EXPANDED_BY_DEFAULT) {
  for (const CTaskItem& item : m_layout.items) {
    switch (item.element) {
      case ETaskElement::Button:
      case ETaskElement::CommandLink: {
        const int id = item.id;
        MapCommand(id, [this, id] { OnButton(id); });
        break;
      }
      case ETaskElement::RadioButton: {
        const int id = item.id;
        MapCommand(id, [this, id] { Notify(TDN_RADIO_BUTTON_CLICKED, id); });
        break;
      }
      case ETaskElement::ExpandoButton: MapCommand(item.id, [this] { ToggleExpanded(); }); break;
      case ETaskElement::Verification: {
        const int id = item.id;
        MapCommand(id, [this, id] {
          auto* box = Item<wxCheckBox>(id);
          Notify(TDN_VERIFICATION_CLICKED, box && box->GetValue() ? 1 : 0);
        });
        break;
      }
      default: break;
    }
  }
  // Escape and the close box: a button only when cancelling is allowed.
  if (!(m_config.flags & TDF_ALLOW_DIALOG_CANCELLATION) && !(m_config.commonButtons & TDCBF_CANCEL_BUTTON))
    MapCommand(TD_IDCANCEL, [] {});
  else
    MapCommand(TD_IDCANCEL, [this] { OnButton(TD_IDCANCEL); });
}

CXTaskDialog::~CXTaskDialog() = default;

void CXTaskDialog::PostNcDestroy() {
  if (m_timer) m_timer->Stop();
  m_timer.reset();
  if (m_marqueeTimer) m_marqueeTimer->Stop();
  m_marqueeTimer.reset();
  Notify(TDN_DESTROYED);
}

long CXTaskDialog::ShowIndirect(const CTaskDialogConfig& config, TaskDialogCallback callback, wxWindow* parent,
                                int* button, int* radioButton, bool* verification) {
  CXTaskDialog dialog(config, std::move(callback), parent);
  const int result = dialog.DoModal();
  if (result == -1) return -1;
  if (button) *button = dialog.m_pressed;
  if (radioButton) *radioButton = dialog.m_radio;
  if (verification) *verification = dialog.m_verification;
  return 0;
}

long CXTaskDialog::Notify(int notification, std::intptr_t wParam, const std::string& lParam) {
  return m_callback ? m_callback(*this, notification, wParam, lParam) : 0;
}

wxWindow* CXTaskDialog::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  const CTaskItem* item = nullptr;
  for (const CTaskItem& candidate : m_layout.items)
    if (candidate.id == control.id) item = &candidate;
  if (item && item->element == ETaskElement::ProgressBar)
    return new wxGauge(parent, WxIdOf(control.id), 100, wxDefaultPosition, wxDefaultSize,
                       wxGA_HORIZONTAL | wxGA_SMOOTH);
  const bool main = item && item->element == ETaskElement::MainIcon;
  const int icon = main ? m_config.mainIcon : m_config.footerIcon;
  const int size = main ? 32 : 16;
  return new wxStaticBitmap(parent, WxIdOf(control.id),
                            wxArtProvider::GetBitmap(ArtOf(icon), wxART_MESSAGE_BOX, wxSize(size, size)));
}

bool CXTaskDialog::OnInitDialog() {
  Notify(TDN_DIALOG_CONSTRUCTED);
  CDialog::OnInitDialog();
  wxWindow* window = GetSafeHwnd();
  window->SetBackgroundStyle(wxBG_STYLE_PAINT);
  window->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintBackground(); });
  Place();
  wxFont large = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  large.SetFractionalPointSize(large.GetFractionalPointSize() * 1.5);
  const wxColour footerColour(240, 240, 240);
  int firstRadio = 0;
  for (const CTaskItem& item : m_layout.items) {
    wxWindow* control = GetDlgItem(item.id);
    if (!control) continue;
    if (item.element == ETaskElement::MainInstruction) {
      control->SetFont(large);
      control->SetForegroundColour(wxColour(0, 51, 153));
    }
    if (item.element == ETaskElement::CommandLink) control->SetFont(large);
    if (item.element == ETaskElement::Footer) control->SetBackgroundColour(footerColour);
    if (item.element == ETaskElement::RadioButton && firstRadio == 0) firstRadio = item.id;
  }
  if (const CTaskItem* box = m_layout.Find(ETaskElement::Verification))
    if (auto* check = Item<wxCheckBox>(box->id)) check->SetValue(m_config.flags & TDF_VERIFICATION_FLAG_CHECKED);
  if (!(m_config.flags & TDF_NO_DEFAULT_RADIO_BUTTON) && firstRadio != 0) {
    int chosen = firstRadio;
    for (const auto& radio : m_config.radioButtons)
      if (radio.id == m_config.defaultRadioButton) chosen = radio.id;
    ClickRadioButton(chosen);
  }
  if (m_config.flags & TDF_SHOW_MARQUEE_PROGRESS_BAR) SetMarqueeProgressBar(true, 0);
  if (m_config.flags & TDF_CALLBACK_TIMER) {
    m_timer = std::make_unique<wxTimer>();
    m_timerReference = std::chrono::steady_clock::now();
    m_timer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      const auto now = std::chrono::steady_clock::now();
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_timerReference).count();
      if (Notify(TDN_TIMER, static_cast<std::intptr_t>(elapsed)) == 1) m_timerReference = now;
    });
    m_timer->Start(200);
  }
  if (wxWindow* button = GetDlgItem(m_layout.defaultButton)) SetInitialFocus(button);
  Notify(TDN_CREATED);
  return false;
}

void CXTaskDialog::OnButton(int id) {
  if (Notify(TDN_BUTTON_CLICKED, id) == 1) return;
  if (const CTaskItem* box = m_layout.Find(ETaskElement::Verification))
    if (auto* check = Item<wxCheckBox>(box->id)) m_verification = check->GetValue();
  m_radio = -1;
  for (const auto& radio : m_config.radioButtons)
    if (auto* control = Item<wxRadioButton>(radio.id); control && control->GetValue()) {
      m_radio = radio.id;
      break;
    }
  m_pressed = id;
  if (m_timer) m_timer->Stop();
  if (m_marqueeTimer) m_marqueeTimer->Stop();
  EndDialog(id);
}

// Every control takes its place in the layout of the new state, and the
// window its size, in the measured pixels (dialog units would round them
// through a character cell of another size); the information shows only
// when expanded.
void CXTaskDialog::ToggleExpanded() {
  m_expanded = !m_expanded;
  m_layout = Lay(m_config, GetParentWindow(), m_expanded);
  Place();
  if (const CTaskItem* expando = m_layout.Find(ETaskElement::ExpandoButton))
    if (wxWindow* button = GetDlgItem(expando->id)) button->SetFocus();
  Notify(TDN_EXPANDO_BUTTON_CLICKED, m_expanded ? 1 : 0);
}

void CXTaskDialog::Place() {
  wxWindow* window = GetSafeHwnd();
  for (const CTaskItem& item : m_layout.items) {
    wxWindow* control = GetDlgItem(item.id);
    if (!control) continue;
    if (item.element == ETaskElement::ExpandoButton) control->SetLabel(wxString::FromUTF8(item.text));
    control->SetSize(item.pixels.x, item.pixels.y, item.pixels.width, item.pixels.height);
    control->Show(item.visible);
  }
  window->SetClientSize(m_layout.clientWidth, m_layout.clientHeight);
  window->Refresh();
}

// White down to the first separator, the button and footer grey below it;
// each separator a line, the later ones with a white line under it.
void CXTaskDialog::PaintBackground() {
  wxWindow* window = GetSafeHwnd();
  wxPaintDC dc(window);
  const wxSize size = window->GetClientSize();
  const int first = m_layout.separators.empty() ? size.y : m_layout.separators.front();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(0, 0, size.x, first);
  dc.SetBrush(wxBrush(wxColour(240, 240, 240)));
  dc.DrawRectangle(0, first, size.x, size.y - first);
  for (std::size_t i = 0; i < m_layout.separators.size(); ++i) {
    const int y = m_layout.separators[i];
    dc.SetPen(wxPen(wxColour(233, 233, 233)));
    dc.DrawLine(0, y, size.x, y);
    if (i > 0) {
      dc.SetPen(*wxWHITE_PEN);
      dc.DrawLine(0, y + 1, size.x, y + 1);
    }
  }
}

void CXTaskDialog::ClickButton(int id) {
  if (wxWindow* button = GetDlgItem(id)) button->SetFocus();
  wxWindow* window = GetSafeHwnd();
  window->CallAfter([this, id] { SendCommand(id); });
}

void CXTaskDialog::EnableButton(int id, bool enable) { EnableItem(id, enable); }

void CXTaskDialog::ClickRadioButton(int id) {
  for (const auto& radio : m_config.radioButtons)
    if (auto* control = Item<wxRadioButton>(radio.id)) control->SetValue(radio.id == id);
  if (wxWindow* control = GetDlgItem(id)) control->SetFocus();
}

void CXTaskDialog::ClickVerification(bool checked, bool focus) {
  const CTaskItem* box = m_layout.Find(ETaskElement::Verification);
  if (!box) return;
  auto* check = Item<wxCheckBox>(box->id);
  if (!check) return;
  check->SetValue(checked);
  if (focus) check->SetFocus();
}

bool CXTaskDialog::SetElementText(int element, const std::string& text) {
  static const ETaskElement elements[] = {ETaskElement::Content, ETaskElement::ExpandedInformation,
                                          ETaskElement::Footer, ETaskElement::MainInstruction};
  if (element < 0 || element > 3) return false;
  const CTaskItem* item = m_layout.Find(elements[element]);
  if (!item) return false;
  auto* control = Item<wxStaticText>(item->id);
  if (!control) return false;
  const std::string shown = item->kind == ETaskItemKind::LinkText ? StripTaskDialogLinks(text) : text;
  control->SetLabel(wxString::FromUTF8(shown));  // the control keeps its size: a longer text is clipped
  return true;
}

void CXTaskDialog::SetProgressBarRange(int minimum, int maximum) {
  const CTaskItem* item = m_layout.Find(ETaskElement::ProgressBar);
  if (auto* gauge = item ? Item<wxGauge>(item->id) : nullptr) {
    m_progressMin = minimum;
    gauge->SetRange(std::max(1, maximum - minimum));
  }
}

int CXTaskDialog::SetProgressBarPos(int position) {
  const CTaskItem* item = m_layout.Find(ETaskElement::ProgressBar);
  auto* gauge = item ? Item<wxGauge>(item->id) : nullptr;
  if (!gauge) return 0;
  const int previous = m_progressPos + m_progressMin;
  m_progressPos = std::clamp(position - m_progressMin, 0, gauge->GetRange());
  // A moving bar keeps its motion; the position shows once it stops.
  if (!m_marquee) gauge->SetValue(m_progressPos);
  return previous;
}

void CXTaskDialog::SetMarqueeProgressBar(bool on, int milliseconds) {
  const CTaskItem* item = m_layout.Find(ETaskElement::ProgressBar);
  auto* gauge = item ? Item<wxGauge>(item->id) : nullptr;
  if (!gauge) return;
  m_marquee = on;
  if (!on) {
    if (m_marqueeTimer) m_marqueeTimer->Stop();
    gauge->SetValue(m_progressPos);
    return;
  }
  if (!m_marqueeTimer) {
    m_marqueeTimer = std::make_unique<wxTimer>();
    m_marqueeTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      const CTaskItem* bar = m_layout.Find(ETaskElement::ProgressBar);
      if (auto* moving = bar ? Item<wxGauge>(bar->id) : nullptr; moving && m_marquee) moving->Pulse();
    });
  }
  gauge->Pulse();
  m_marqueeTimer->Start(milliseconds > 0 ? milliseconds : kMarqueeMs);
}

int CXTaskDialog::SetProgressBarState(int state) {
  m_progressState = state;
  return 1;
}

}  // namespace platform::ui
