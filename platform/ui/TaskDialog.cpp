/*
 * Shows a task dialog described by a configuration and reports what the user does to a callback.
 * The page is measured and laid out first; the layout becomes a dialog template, and its items are
 * turned into controls, placed and initialised. Expanding the information computes a new layout
 * for the same page, while navigation replaces the configuration, layout and controls inside the
 * same window. Configuration and layout are the shared state, so the layout must match the
 * controls that exist. A button click stores the results before the dialog ends, and ShowIndirect
 * hands them out.
 */
#include "platform/ui/TaskDialog.h"

#include "platform/ui/TextMeasurer.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/toplevel.h>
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
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform::ui {

namespace {

constexpr int kMarqueeMs = 30;  // the system bar's step when none is given

// Gives the layout its font, character cell and monitor width. The cell is at least 1 by 1, so the
// base units are never zero. Without a parent, or when the parent is on no display, the width of
// the default display size is used instead.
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
  // An empty text is measured as a space: it reports zero width but keeps the height and descent
  // of a line, so an empty item still has a line's height to lay out with.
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

// Turns the measured items into the template that the CDialog base is built from. Positions go
// over in dialog units here; Place later sets the exact pixels. Link markup is stripped because
// the template holds plain text.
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
    // The dialog makes every control itself, as it does again on navigation.
    control.kind = CtrlKind::Custom;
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

constexpr int kAnimationMs = 25;

const wxColour kFooterColour(240, 240, 240);

// Draws on white and keeps white as the transparent colour.
template <class Draw>
wxBitmap DrawnBitmap(int size, Draw draw) {
  wxBitmap bitmap(size, size, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    draw(dc);
  }
  // The context above has gone out of scope by now, which releases the bitmap so that the mask can
  // be read from it. The bitmap takes ownership of the mask. Anything drawn in pure white turns
  // transparent too.
  bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
  return bitmap;
}


}  // namespace

wxBitmap TaskDialogArrow(bool hot) {
  return DrawnBitmap(16, [hot](wxDC& dc) {
    const wxColour colour = hot ? wxColour(40, 170, 70) : wxColour(20, 120, 50);
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(2, 6, 7, 4);
    const wxPoint head[] = {{8, 2}, {14, 8}, {8, 14}};
    dc.DrawPolygon(3, head);
  });
}

wxBitmap TaskDialogShield(int size) {
  return DrawnBitmap(size, [size](wxDC& dc) {
    // For size 16, w is 14 and h is 15, so the outline runs (1,1), (15,1), (15,7), (8,15), (1,7):
    // straight sides for the upper half, then a point at the bottom. The two yellow rectangles
    // fill the upper right and lower left quarters inside it.
    const int w = size - 2, h = size - 1;
    const wxPoint outline[] = {{1, 1}, {1 + w, 1}, {1 + w, h / 2}, {1 + w / 2, h}, {1, h / 2}};
    dc.SetPen(wxPen(wxColour(40, 60, 120)));
    dc.SetBrush(wxBrush(wxColour(30, 90, 200)));
    dc.DrawPolygon(5, outline);
    dc.SetBrush(wxBrush(wxColour(250, 200, 20)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(1 + w / 2, 2, w / 2 - 1, h / 2 - 2);
    dc.DrawRectangle(2, h / 2, w / 2 - 1, h / 4);
  });
}

// ---- link text

CXTaskDialogLinkText::CXTaskDialogLinkText(wxWindow* parent, int wxId, const std::string& markup,
                                           std::function<void(const std::string&)> onLink)
    : wxControl(parent, wxId, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_onLink(std::move(onLink)) {
  // wxAutoBufferedPaintDC needs this style, which also means that OnPaint must fill the whole area
  // itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetMarkup(markup);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { OnMotion(e.GetPosition()); });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { OnClick(e.GetPosition()); });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    Refresh();
  });
}

// As the measuring strips them: "<A HREF=" up to ">" opens a link (its
// address without quotes), "</A>" closes it; a "<A HREF=" without ">" and
// what follows stay text.
void CXTaskDialogLinkText::SetMarkup(const std::string& markup) {
  static constexpr std::string_view open = "<A HREF=", close = "</A>";
  auto plain = [](std::string text) {
    for (std::size_t at; (at = text.find(close)) != std::string::npos;) text.erase(at, close.size());
    return text;
  };
  m_runs.clear();
  std::size_t pos = 0;
  // Each pass adds the plain text before a link, then the link itself, and moves past its closing
  // tag; a link in mid-sentence thus makes three runs. A link that is never closed takes all the
  // rest as its text.
  while (pos < markup.size()) {
    const std::size_t start = markup.find(open, pos);
    const std::size_t end = start == std::string::npos ? start : markup.find('>', start + open.size());
    if (end == std::string::npos) {
      m_runs.push_back({plain(markup.substr(pos)), {}});
      break;
    }
    if (start > pos) m_runs.push_back({plain(markup.substr(pos, start - pos)), {}});
    std::string address = markup.substr(start + open.size(), end - start - open.size());
    if (address.size() >= 2 && (address.front() == '"' || address.front() == '\'') &&
        address.back() == address.front())
      address = address.substr(1, address.size() - 2);
    const std::size_t closing = markup.find(close, end + 1);
    const std::size_t textEnd = closing == std::string::npos ? markup.size() : closing;
    std::string text = markup.substr(end + 1, textEnd - end - 1);
    // OnPaint takes an empty address to mean plain text, so a link without an address is given a
    // single space. It stays clickable, and the handler receives that space.
    m_runs.push_back({plain(text), address.empty() ? std::string(" ") : address});
    pos = closing == std::string::npos ? markup.size() : closing + close.size();
  }
  SetLabel(wxString::FromUTF8(StripTaskDialogLinks(markup)));
  // The old rectangles belong to the old text. Until the next paint fills them again there is no
  // link to hit.
  m_places.clear();
  Refresh();
}

// Word by word within the width; "\n" breaks the line. Links blue and underlined.
void CXTaskDialogLinkText::OnPaint() {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  const int width = std::max(1, GetClientSize().x);
  const wxFont font = GetFont();
  wxFont underlined = font;
  underlined.SetUnderlined(true);
  const int lineHeight = dc.GetCharHeight();
  int x = 0, y = 0;
  // The places are rebuilt at each paint with the same coordinates as the drawn words, so LinkAt,
  // the hand cursor and clicks follow the wrapping. A link of several words leaves one rectangle
  // for each word, all with its address.
  m_places.clear();
  for (const CRun& run : m_runs) {
    const bool link = !run.address.empty();
    dc.SetFont(link ? underlined : font);
    dc.SetTextForeground(link ? wxColour(0, 102, 204) : GetForegroundColour());
    std::size_t at = 0;
    while (at < run.text.size()) {
      if (run.text[at] == '\n') {
        x = 0;
        y += lineHeight;
        ++at;
        continue;
      }
      // A word keeps its trailing space, so the space counts in the width and words of different
      // runs join up. A newline is left for the next pass. Splitting at these ASCII characters
      // cannot cut through a UTF-8 sequence.
      std::size_t end = run.text.find_first_of(" \n", at);
      if (end == std::string::npos) end = run.text.size();
      else if (run.text[end] == ' ') ++end;
      const wxString word = wxString::FromUTF8(run.text.substr(at, end - at));
      const wxSize extent = dc.GetTextExtent(word);
      // The x > 0 test lets a word wider than the control stand alone at the start of a line
      // instead of leaving an empty line before it. At width 100, a word of 30 at x 80 would reach
      // 110 and moves down.
      if (x > 0 && x + extent.x > width) {
        x = 0;
        y += lineHeight;
      }
      dc.DrawText(word, x, y);
      if (link) m_places.push_back({run.address, wxRect(x, y, extent.x, lineHeight)});
      x += extent.x;
      at = end;
    }
  }
}

const CXTaskDialogLinkText::CLinkPlace* CXTaskDialogLinkText::LinkAt(const wxPoint& point) const {
  for (const CLinkPlace& place : m_places)
    if (place.rect.Contains(point)) return &place;
  return nullptr;
}

void CXTaskDialogLinkText::OnMotion(const wxPoint& point) {
  SetCursor(LinkAt(point) ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
}

void CXTaskDialogLinkText::OnClick(const wxPoint& point) {
  if (const CLinkPlace* place = LinkAt(point); place && m_onLink) {
    const std::string address = place->address;  // the handler may replace the text
    m_onLink(address);
  }
}

// ---- command link

CXTaskDialogCommandLink::CXTaskDialogCommandLink(wxWindow* parent, int wxId, const std::string& text,
                                                 bool withIcon)
    : wxControl(parent, wxId, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_withIcon(withIcon) {
  // The first newline separates title and note; later ones stay in the note. Without one, cut is
  // npos and substr gives the whole text as the title.
  const std::size_t cut = text.find('\n');
  m_title = text.substr(0, cut);
  if (cut != std::string::npos) m_note = text.substr(cut + 1);
  SetLabel(wxString::FromUTF8(m_title));
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) {
    m_hot = true;
    Refresh();
  });
  // Leaving the link drops the press, so a mouse button released outside, or brought back in after
  // leaving, does nothing.
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
    m_hot = false;
    m_pressed = false;
    Refresh();
  });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    SetFocus();
    m_pressed = true;
    Refresh();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    // The state is cleared before Press, because Press runs the dialog's handler at once and that
    // may end the dialog.
    const bool was = m_pressed;
    m_pressed = false;
    Refresh();
    if (was && GetClientRect().Contains(e.GetPosition())) Press();
  });
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    Refresh();
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    Refresh();
  });
  // Enter and Space press the focused link, as they do a focused button
  // (before the dialog gives Enter to its default button).
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (!e.HasAnyModifiers() && (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER))
      Press();
    else
      e.Skip();
  });
}

void CXTaskDialogCommandLink::SetFonts(const wxFont& large, const wxFont& normal) {
  m_large = large;
  m_normal = normal;
  SetFont(large);
  Refresh();
}

void CXTaskDialogCommandLink::SetElevationRequired(bool required) {
  m_shield = required;
  Refresh();
}

// As a push button's click: the dialog hears it as the button's command.
void CXTaskDialogCommandLink::Press() {
  if (!IsEnabled()) return;
  wxCommandEvent event(wxEVT_BUTTON, GetId());
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

void CXTaskDialogCommandLink::OnPaint() {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const wxRect rect = GetClientRect();
  const bool focused = HasFocus();
  const wxColour outline = m_hot ? wxColour(198, 198, 198) : focused ? wxColour(178, 240, 255) : *wxWHITE;
  dc.SetPen(wxPen(outline));
  dc.SetBrush(m_pressed ? wxBrush(kFooterColour) : *wxWHITE_BRUSH);
  dc.DrawRoundedRectangle(rect, 6);
  if (focused) {
    dc.SetPen(wxPen(wxColour(160, 160, 160), 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect.Deflate(2, 3));
  }
  int left = 10;
  if (m_withIcon) {
    const wxBitmap icon = m_shield ? TaskDialogShield(16) : TaskDialogArrow(m_hot);
    dc.DrawBitmap(icon, 10, (rect.height - 16) / 2, true);
    left = 36;
  }
  const wxFont large = m_large.IsOk() ? m_large : GetFont();
  const wxFont normal = m_normal.IsOk() ? m_normal : GetFont();
  dc.SetFont(large);
  dc.SetTextForeground(m_hot && !m_pressed ? wxColour(7, 74, 229) : wxColour(0, 51, 153));
  const wxString title = wxControl::RemoveMnemonics(wxString::FromUTF8(m_title));
  const wxSize titleSize = dc.GetTextExtent(title);
  if (m_note.empty()) {
    dc.DrawText(title, left, (rect.height - titleSize.y) / 2);
    return;
  }
  dc.DrawText(title, left, 10);
  dc.SetFont(normal);
  dc.SetTextForeground(GetForegroundColour());
  // The note wraps word by word at the link's width.
  const int width = std::max(1, rect.width - left - 10);
  int y = 10 + titleSize.y + 10;  // leaves the outline under the note clear
  wxString line;
  // The '\0' turns off wxSplit's escape character, so backslashes in the note are kept. A line is
  // drawn only when the next word no longer fits, so the last one is left for after the loop.
  for (const wxString& word : wxSplit(wxString::FromUTF8(m_note), ' ', '\0')) {
    const wxString candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && dc.GetTextExtent(candidate).x > width) {
      dc.DrawText(line, left, y);
      y += dc.GetCharHeight();
      line = word;
    } else {
      line = candidate;
    }
  }
  if (!line.empty()) dc.DrawText(line, left, y);
}

// The layout is computed twice: the base class needs its template before any member exists, and
// m_layout keeps the same result for the later steps. Both calls must use the same arguments, or
// the template and the items would disagree about ids and places.
CXTaskDialog::CXTaskDialog(const CTaskDialogConfig& config, TaskDialogCallback callback, wxWindow* parent)
    : CDialog(TemplateOf(Lay(config, parent, config.flags & TDF_EXPANDED_BY_DEFAULT)), parent),
      m_config(config),
      m_callback(std::move(callback)),
      m_layout(Lay(config, parent, config.flags & TDF_EXPANDED_BY_DEFAULT)),
      m_expanded(config.flags & TDF_EXPANDED_BY_DEFAULT) {
  MapItems();
}

void CXTaskDialog::MapItems() {
  for (const CTaskItem& item : m_layout.items) {
    switch (item.element) {
      case ETaskElement::Button:
      case ETaskElement::CommandLink: {
        // The id is copied because the handler outlives the loop, and Navigate replaces the items
        // that item refers to.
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

// The timers' handlers use this dialog, so they are stopped and destroyed before the callback
// hears that the window is gone; no tick follows TDN_DESTROYED.
void CXTaskDialog::PostNcDestroy() {
  if (m_animation) m_animation->Stop();
  m_animation.reset();
  if (m_timer) m_timer->Stop();
  m_timer.reset();
  if (m_marqueeTimer) m_marqueeTimer->Stop();
  m_marqueeTimer.reset();
  Notify(TDN_DESTROYED);
}

// Blocks until the dialog ends. When DoModal gives -1, that is returned and the results are left
// untouched; otherwise each non-null pointer is filled from members that OnButton set before the
// window went away.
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

// Without a callback the answer is 0, which the callers take as consent: a button closes the
// dialog and the timer keeps counting from its old start.
long CXTaskDialog::Notify(int notification, std::intptr_t wParam, const std::string& lParam) {
  return m_callback ? m_callback(*this, notification, wParam, lParam) : 0;
}

// The template marks every item as custom, so its controls are made here, matched to their layout
// items by id. An id not in the layout goes to the base class.
wxWindow* CXTaskDialog::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  for (const CTaskItem& item : m_layout.items)
    if (item.id == control.id) return MakeItemControl(item, parent);
  return CDialog::CreateCustomControl(control, parent);
}

wxBitmap CXTaskDialog::IconBitmap(int icon, int size) const {
  if (icon == 0) return wxBitmap();
  if (icon == TD_SHIELD_ICON) return TaskDialogShield(size);
  return wxArtProvider::GetBitmap(ArtOf(icon), wxART_MESSAGE_BOX, wxSize(size, size));
}

// Makes the control for one item, for the first page and after navigation alike. The element is
// looked at first, as icons, the bar and command links have their own control; the rest follow
// from the kind. The parent owns the control.
wxWindow* CXTaskDialog::MakeItemControl(const CTaskItem& item, wxWindow* parent) {
  const int wxId = WxIdOf(item.id);
  const wxString label = wxString::FromUTF8(item.text);
  switch (item.element) {
    case ETaskElement::MainIcon:
    case ETaskElement::FooterIcon: {
      const bool main = item.element == ETaskElement::MainIcon;
      return new wxStaticBitmap(parent, wxId, IconBitmap(main ? m_config.mainIcon : m_config.footerIcon, main ? 32 : 16));
    }
    case ETaskElement::ProgressBar:
      return new wxGauge(parent, wxId, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    case ETaskElement::CommandLink:
      return new CXTaskDialogCommandLink(parent, wxId, item.text, !(m_config.flags & TDF_USE_COMMAND_LINKS_NO_ICON));
    default: break;
  }
  switch (item.kind) {
    case ETaskItemKind::PushButton: {
      // Made under a plain id: GTK draws its stock text for a stock id.
      const bool plain = wxIsStockID(wxId) && !label.empty();
      auto* button = new wxButton(parent, plain ? wxID_HIGHEST : wxId, label);
      button->SetId(wxId);
      if (item.id == m_layout.defaultButton) button->SetDefault();
      return button;
    }
    case ETaskItemKind::CheckBox: return new wxCheckBox(parent, wxId, label);
    case ETaskItemKind::RadioButton:
      return new wxRadioButton(parent, wxId, label, wxDefaultPosition, wxDefaultSize, item.group ? wxRB_GROUP : 0);
    case ETaskItemKind::LinkText:
      return new CXTaskDialogLinkText(parent, wxId, item.text,
                                      [this](const std::string& address) { Notify(TDN_HYPERLINK_CLICKED, 0, address); });
    default: return new wxStaticText(parent, wxId, label, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
  }
}

// The callback hears TDN_DIALOG_CONSTRUCTED before the controls are initialised and TDN_CREATED
// after, so changes it makes on TDN_CREATED are not overwritten by InitControls.
bool CXTaskDialog::OnInitDialog() {
  Notify(TDN_DIALOG_CONSTRUCTED);
  CDialog::OnInitDialog();
  wxWindow* window = GetSafeHwnd();
  window->SetBackgroundStyle(wxBG_STYLE_PAINT);
  window->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintBackground(); });
  // F1 asks the callback for help.
  window->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_F1 && !e.HasAnyModifiers())
      Notify(TDN_HELP);
    else
      e.Skip();
  });
  InitControls();
  Notify(TDN_CREATED);
  return false;
}

// What a new page needs as much as the first: places, fonts, colours, the
// checked boxes, the timers and the focus.
void CXTaskDialog::InitControls() {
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
    if (auto* link = dynamic_cast<CXTaskDialogCommandLink*>(control))
      link->SetFonts(large, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    if (item.element == ETaskElement::Verification) control->SetBackgroundColour(footerColour);
    // The background of a text must match what PaintBackground draws behind it: grey in the footer
    // area, white above. The expanded information can be in either, depending on the flag.
    const bool lower = item.element == ETaskElement::Footer ||
                       (item.element == ETaskElement::ExpandedInformation && (m_config.flags & TDF_EXPAND_FOOTER_AREA));
    if (item.element == ETaskElement::Footer || item.element == ETaskElement::Content ||
        item.element == ETaskElement::ExpandedInformation)
      control->SetBackgroundColour(lower ? footerColour : *wxWHITE);
    if (item.element == ETaskElement::RadioButton && firstRadio == 0) firstRadio = item.id;
  }
  if (const CTaskItem* box = m_layout.Find(ETaskElement::Verification))
    if (auto* check = Item<wxCheckBox>(box->id)) check->SetValue(m_config.flags & TDF_VERIFICATION_FLAG_CHECKED);
  // A default id that matches no radio button leaves the first one chosen. ClickRadioButton also
  // takes the focus, which is why the default button gets it only at the end of this function.
  if (!(m_config.flags & TDF_NO_DEFAULT_RADIO_BUTTON) && firstRadio != 0) {
    int chosen = firstRadio;
    for (const auto& radio : m_config.radioButtons)
      if (radio.id == m_config.defaultRadioButton) chosen = radio.id;
    ClickRadioButton(chosen);
  }
  if (m_config.flags & TDF_SHOW_MARQUEE_PROGRESS_BAR) SetMarqueeProgressBar(true, 0);
  if (m_config.flags & TDF_CALLBACK_TIMER) {
    // Ticks every 200 ms and passes the time since m_timerReference. An answer of 1 starts the
    // count anew: ticks report about 200, 400, 600, and after a 1 at 600 the next reports about
    // 200 again. The elapsed time is measured, not counted, so late ticks do not add up to an
    // error.
    m_timer = std::make_unique<wxTimer>();
    m_timerReference = std::chrono::steady_clock::now();
    m_timer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      const auto now = std::chrono::steady_clock::now();
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_timerReference).count();
      if (Notify(TDN_TIMER, static_cast<std::intptr_t>(elapsed)) == 1) m_timerReference = now;
    });
    m_timer->Start(200);
  }
  if (m_config.flags & TDF_CAN_BE_MINIMIZED) UpdateIcon(0, m_config.mainIcon);
  if (m_config.mainIcon == TD_WARNING_ICON || m_config.mainIcon == TD_ERROR_ICON ||
      m_config.mainIcon == TD_INFORMATION_ICON)
    wxBell();  // the shield and the caller's own icons are silent
  if (wxWindow* button = GetDlgItem(m_layout.defaultButton)) {
    SetInitialFocus(button);
    button->SetFocus();
  }
}

void CXTaskDialog::OnButton(int id) {
  // An answer of 1 keeps the dialog open, before any result is stored. Otherwise the results are
  // read now, while the controls still exist.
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
// through a character cell of another size). Drawn, the window grows or
// shrinks a tenth of the change every 25 ms while the information and the
// controls that move stay hidden; a click meanwhile is ignored.
void CXTaskDialog::ToggleExpanded() {
  if (m_animating) return;
  // A copy, because the next lines overwrite m_layout and the old places are needed to tell which
  // controls move.
  const CTaskDialogLayout before = m_layout;
  m_expanded = !m_expanded;
  m_layout = Lay(m_config, GetParentWindow(), m_expanded);
  const int change = m_layout.clientHeight - before.clientHeight;
  if (!m_animate || change == 0) {
    Place();
    if (const CTaskItem* expando = m_layout.Find(ETaskElement::ExpandoButton))
      if (wxWindow* button = GetDlgItem(expando->id)) button->SetFocus();
  } else {
    for (const CTaskItem& item : m_layout.items) {
      // Controls are matched by id between the two layouts; an item without an earlier place is
      // hidden like one that moves, and Place shows it again at the end if the new layout has it
      // visible.
      const CTaskItem* old = nullptr;
      for (const CTaskItem& candidate : before.items)
        if (candidate.id == item.id) old = &candidate;
      wxWindow* control = GetDlgItem(item.id);
      if (!control) continue;
      // What lies in the white area under the information moves at once; the rest waits hidden.
      const bool upper = item.element == ETaskElement::ProgressBar || item.element == ETaskElement::RadioButton ||
                         item.element == ETaskElement::CommandLink;
      if (upper && !(m_config.flags & TDF_EXPAND_FOOTER_AREA))
        control->SetSize(item.pixels.x, item.pixels.y, item.pixels.width, item.pixels.height);
      else if (item.element == ETaskElement::ExpandedInformation || !old || !(old->pixels == item.pixels))
        control->Hide();
    }
    m_animating = true;
    m_animationTarget = m_layout.clientHeight;
    // A change of 85 pixels gives steps of 8: ten full ones and a last one of 5. A change below 10
    // still moves by 1 a tick instead of standing still.
    m_animationStep = std::max(1, std::abs(change) / 10);
    if (!m_animation) {
      m_animation = std::make_unique<wxTimer>();
      m_animation->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { AnimationStep(); });
    }
    GetSafeHwnd()->Refresh();
    m_animation->Start(kAnimationMs);
  }
  Notify(TDN_EXPANDO_BUTTON_CLICKED, m_expanded ? 1 : 0);
}

void CXTaskDialog::AnimationStep() {
  wxWindow* window = GetSafeHwnd();
  if (!window || !m_animating) return;
  const wxSize size = window->GetClientSize();
  const int height = size.y < m_animationTarget ? std::min(m_animationTarget, size.y + m_animationStep)
                                                : std::max(m_animationTarget, size.y - m_animationStep);
  window->SetClientSize(size.x, height);
  // Carries on only while the target is ahead and the window really took the new height. If the
  // size did not change, for instance at a minimum height, waiting would never end, so Place
  // finishes the job at once.
  if (height != m_animationTarget && window->GetClientSize().y != size.y) return;
  m_animation->Stop();
  m_animating = false;
  Place();
  if (const CTaskItem* expando = m_layout.Find(ETaskElement::ExpandoButton))
    if (wxWindow* button = GetDlgItem(expando->id)) button->SetFocus();
}

void CXTaskDialog::NavigatePage(const CTaskDialogConfig& config) {
  // Runs later from the event loop, since the callback that asks for the new page may itself be
  // running inside an event of a control that Navigate destroys. The configuration is captured by
  // copy, so the caller's may go away meanwhile.
  if (wxWindow* window = GetSafeHwnd()) window->CallAfter([this, config] { Navigate(config); });
}

// The old page's controls go, the new page's are made at their places and
// initialised as the first page's were.
void CXTaskDialog::Navigate(const CTaskDialogConfig& config) {
  wxWindow* window = GetSafeHwnd();
  if (!window) return;
  // The callback timer is dropped, since InitControls makes one only if the new page asks for it.
  // The marquee and animation timers are just stopped and used again when needed.
  if (m_timer) m_timer->Stop();
  m_timer.reset();
  if (m_marqueeTimer) m_marqueeTimer->Stop();
  if (m_animation) m_animation->Stop();
  m_animating = m_marquee = false;
  // Must come before m_layout is replaced: the old layout is the list of controls to remove.
  // Clearing the registration keeps GetDlgItem from giving out a destroyed control, also for an id
  // the new page doesn't use.
  for (const CTaskItem& item : m_layout.items) {
    if (wxWindow* control = GetDlgItem(item.id)) control->Destroy();
    RegisterControl(item.id, nullptr);
  }
  m_config = config;
  m_expanded = config.flags & TDF_EXPANDED_BY_DEFAULT;
  m_layout = Lay(m_config, GetParentWindow(), m_expanded);
  m_progressMin = m_progressPos = 0;
  m_progressState = 1;
  MapItems();
  for (const CTaskItem& item : m_layout.items) {
    wxWindow* control = MakeItemControl(item, window);
    RegisterControl(item.id, control);
  }
  SetWindowText(m_layout.windowTitle);
  Notify(TDN_DIALOG_CONSTRUCTED);
  InitControls();
  Notify(TDN_CREATED);
  Notify(TDN_NAVIGATED);
}

void CXTaskDialog::SetButtonElevationRequiredState(int id, bool required) {
  wxWindow* control = GetDlgItem(id);
  // A command link shows the shield in place of its arrow, so a page without link icons is left
  // alone. A push button gets a bitmap, which is taken away only if there is one.
  if (auto* link = dynamic_cast<CXTaskDialogCommandLink*>(control)) {
    if (!(m_config.flags & TDF_USE_COMMAND_LINKS_NO_ICON)) link->SetElevationRequired(required);
  } else if (auto* button = dynamic_cast<wxButton*>(control)) {
    if (required)
      button->SetBitmap(TaskDialogShield(16));
    else if (button->GetBitmap().IsOk())
      button->SetBitmap(wxBitmapBundle());
  }
}

void CXTaskDialog::UpdateIcon(int which, int icon) {
  // 0 means the main icon, any other value the footer's. The configuration is updated even if the
  // page was laid out without such an icon; then there is no control to change.
  const bool main = which == 0;
  (main ? m_config.mainIcon : m_config.footerIcon) = icon;
  const int size = main ? 32 : 16;
  if (const CTaskItem* item = m_layout.Find(main ? ETaskElement::MainIcon : ETaskElement::FooterIcon))
    if (auto* bitmap = Item<wxStaticBitmap>(item->id)) {
      bitmap->SetBitmap(IconBitmap(icon, size));
      // Setting a bitmap may resize the control to fit it, so the place from the layout is set
      // again.
      bitmap->SetSize(item->pixels.x, item->pixels.y, item->pixels.width, item->pixels.height);
      bitmap->Refresh();
    }
  if (main && (m_config.flags & TDF_CAN_BE_MINIMIZED))
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(GetSafeHwnd())) {
      wxIcon windowIcon;
      if (icon != 0) windowIcon.CopyFromBitmap(IconBitmap(icon, 32));
      top->SetIcon(windowIcon);
    }
}

void CXTaskDialog::Place() {
  wxWindow* window = GetSafeHwnd();
  for (const CTaskItem& item : m_layout.items) {
    wxWindow* control = GetDlgItem(item.id);
    if (!control) continue;
    if (item.element == ETaskElement::ExpandoButton) control->SetLabel(wxString::FromUTF8(item.text));
    control->SetSize(item.pixels.x, item.pixels.y, item.pixels.width, item.pixels.height);
    // This also shows again what ToggleExpanded hid for the animation.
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
  const bool lines = !m_animating;  // the separators find their places once the window has its size
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(0, 0, size.x, first);
  dc.SetBrush(wxBrush(wxColour(240, 240, 240)));
  dc.DrawRectangle(0, first, size.x, size.y - first);
  for (std::size_t i = 0; lines && i < m_layout.separators.size(); ++i) {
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
  // The command waits for the event loop, so a callback can click a button and return before
  // OnButton runs. From there on it is an ordinary click that the callback may still refuse.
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
  // The new value isn't stored here: OnButton reads it from the box when the dialog ends.
  check->SetValue(checked);
  if (focus) check->SetFocus();
}

bool CXTaskDialog::SetElementText(int element, const std::string& text) {
  // The order fixes the meaning of element: 0 content, 1 expanded information, 2 footer, 3 main
  // instruction. The range test below has to grow with it.
  static const ETaskElement elements[] = {ETaskElement::Content, ETaskElement::ExpandedInformation,
                                          ETaskElement::Footer, ETaskElement::MainInstruction};
  if (element < 0 || element > 3) return false;
  const CTaskItem* item = m_layout.Find(elements[element]);
  if (!item) return false;
  if (auto* links = Item<CXTaskDialogLinkText>(item->id)) {
    links->SetMarkup(text);  // the control keeps its size
    return true;
  }
  auto* control = Item<wxStaticText>(item->id);
  if (!control) return false;
  const std::string shown = item->kind == ETaskItemKind::LinkText ? StripTaskDialogLinks(text) : text;
  control->SetLabel(wxString::FromUTF8(shown));  // the control keeps its size: a longer text is clipped
  return true;
}

// wxGauge counts from zero, so the minimum is kept aside and the gauge gets only the span: 20 to
// 120 becomes a range of 100. Equal or reversed bounds give a range of 1.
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
  // The result is in the caller's scale, so the minimum is added back. With a range of 20 to 120,
  // position 50 is kept as 30 and the next call returns 50; a position of 200 is held at 100, the
  // end of the bar.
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
    // SetValue ends the pulsing and shows the position last set, including one set during the
    // marquee.
    gauge->SetValue(m_progressPos);
    return;
  }
  if (!m_marqueeTimer) {
    m_marqueeTimer = std::make_unique<wxTimer>();
    // The bar is looked up at each tick because navigation can replace it, or leave the page
    // without one. The timer is made once; starting it again just changes its interval.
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
