#include "mailer/editor/ColorHexaWindow.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/font.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/webview.h>

#include "mailer/editor/HexaColor.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/forms/Twips.h"

namespace postrel {

using namespace platform::ui;
using forms::TwipsToPixels;

namespace {
// The picker window's state from its load to its unload.
struct SPickerForm {
  bool loaded = false;
  bool expanded = false;
  bool isCancel = false;  // kept after the unload, so callers can still ask
  std::string caption;
  std::string status;
};
SPickerForm& Form() {
  static SPickerForm form;
  return form;
}

CDialogTemplate Template() {
  using C = CColorHexaWindow;
  CDialogTemplate t;
  t.id = C::IDD;
  t.caption = C::kCaption;
  t.cx = 270;
  t.cy = 130;
  // placed in twips by Arrange
  t.controls = {
      {C::kFirstColor, CtrlKind::Custom, "", 0, 0, 10, 10},
      {C::kSecondColor, CtrlKind::Custom, "", 0, 0, 10, 10, kCtrlHidden},
      {C::kStatusFirst, CtrlKind::Static, "", 0, 0, 10, 10},
      {IDCANCEL, CtrlKind::Button, "&Cancel", 0, 0, 10, 10},
      {C::kMore, CtrlKind::Button, "More >>", 0, 0, 10, 10},
  };
  return t;
}

wxRect Twips(int left, int top, int width, int height) {
  return wxRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                TwipsToPixels(height));
}
}  // namespace

CColorHexaWindow::CColorHexaWindow(wxWindow* parent) : CDialog(Template(), parent) {
  MapCommand(IDCANCEL, [this] { OnCancelPressed(); });
  MapCommand(kMore, [this] { OnMore(); });
}

bool CColorHexaWindow::IsLoaded() { return Form().loaded; }
bool CColorHexaWindow::IsExpanded() { return Form().expanded; }
bool CColorHexaWindow::IsCancel() { return Form().isCancel; }

void CColorHexaWindow::Load() {
  SPickerForm& f = Form();
  f.loaded = true;
  f.expanded = false;
  f.isCancel = false;
  f.caption = kCaption;
  f.status.clear();
}

void CColorHexaWindow::Unload() {
  DeleteColorPages();
  Form().loaded = false;
}

wxWebView* CColorHexaWindow::Pane(int which) const {
  return dynamic_cast<wxWebView*>(GetDlgItem(which == 1 ? kFirstColor : kSecondColor));
}

wxWindow* CColorHexaWindow::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if ((control.id == kFirstColor || control.id == kSecondColor) &&
      wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    wxWebView* view = wxWebView::New(parent, WxIdOf(control.id));
    view->EnableContextMenu(false);
    // the pages speak through navigations to their own scheme, which go nowhere
    view->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& e) {
      const std::string address(e.GetURL().utf8_str());
      if (address.rfind(kColorSignalScheme, 0) != 0) return;
      e.Veto();
      const std::string text = ColorStatusOfAddress(address);
      // handled after the page's event is over: a pick ends the modal loop
      if (GetSafeHwnd()) GetSafeHwnd()->CallAfter([this, text] { OnStatusText(text); });
    });
    view->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& e) { e.Veto(); });
    return view;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CColorHexaWindow::OnInitDialog() {
  CDialog::OnInitDialog();
  const SPickerForm& f = Form();
  SetWindowText(f.caption);
  // the one text of this window the string table has
  SetDlgItemText(IDCANCEL, LoadResString(186));
  if (wxWindow* label = GetDlgItem(kStatusFirst))
    label->SetFont(
        wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial"));
  SetDlgItemText(kStatusFirst, f.status);
  const SHexaColorState& s = HexaColorState();
  for (int which : {1, 2})
    if (wxWebView* view = Pane(which))
      view->LoadURL(wxFileSystem::FileNameToURL(
          wxFileName(wxString::FromUTF8(which == 1 ? s.firstPage : s.secondPage))));
  Arrange();
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(GetSafeHwnd())) top->CentreOnScreen();
  return true;
}

void CColorHexaWindow::Arrange() {
  wxWindow* window = GetSafeHwnd();
  if (!window) return;
  const bool expanded = Form().expanded;
  SetDlgItemText(kMore, LoadResString(expanded ? 1088 : 1087));
  if (wxWindow* first = GetDlgItem(kFirstColor)) first->SetSize(Twips(120, 120, 5775, 2295));
  if (wxWindow* second = GetDlgItem(kSecondColor)) {
    second->SetSize(Twips(6000, 120, 4455, 3495));
    second->Show(expanded);
  }
  // the buttons grow to what this toolkit's buttons need, the window below them
  int buttonHeight = TwipsToPixels(375);
  for (int id : {static_cast<int>(IDCANCEL), static_cast<int>(kMore)})
    if (wxWindow* b = GetDlgItem(id)) buttonHeight = std::max(buttonHeight, b->GetBestSize().y);
  const int buttonTop = TwipsToPixels(3000);
  if (wxWindow* label = GetDlgItem(kStatusFirst))
    label->SetSize(wxRect(TwipsToPixels(120), TwipsToPixels(2520), TwipsToPixels(3600),
                          buttonTop + buttonHeight - TwipsToPixels(2520)));
  if (wxWindow* b = GetDlgItem(IDCANCEL))
    b->SetSize(TwipsToPixels(3840), buttonTop, TwipsToPixels(975), buttonHeight);
  if (wxWindow* b = GetDlgItem(kMore))
    b->SetSize(TwipsToPixels(4920), buttonTop, TwipsToPixels(975), buttonHeight);
  const int height =
      std::max(buttonTop + buttonHeight, TwipsToPixels(120 + 3495)) + TwipsToPixels(120);
  window->SetClientSize(TwipsToPixels(expanded ? kExpandedTwips : kCollapsedTwips), height);
}

void CColorHexaWindow::OnMore() {
  Form().expanded = !Form().expanded;
  Arrange();
}

void CColorHexaWindow::OnCancelPressed() {
  Form().isCancel = true;
  Unload();
  EndDialog(IDCANCEL);
}

void CColorHexaWindow::OnStatusText(const std::string& text) {
  if (!IsOpen()) return;
  const SColorSignal signal = ReadColorStatus(text);
  SHexaColorState& s = HexaColorState();
  switch (signal.kind) {
    case SColorSignal::Kind::None:
      return;
    case SColorSignal::Kind::Choose:
      GetColorEntry(signal.entry, s.code, s.name);
      // hidden, still loaded: the next showing finds it as it is
      EndDialog(IDOK);
      return;
    case SColorSignal::Kind::Point: {
      std::string code, name;
      GetColorEntry(signal.entry, code, name);
      Form().status = "Color Code : " + code + "\nColor Name : " + name;
      SetDlgItemText(kStatusFirst, Form().status);
      return;
    }
  }
}

void CHexaColor::ShowColor(const std::string& title, wxWindow* parent) {
  Form().isCancel = false;
  SHexaColorState& s = HexaColorState();
  const std::string folder = ProgramFile("TempHtmFile");
  s.firstPage = folder + "/ColorCode1.htm";
  s.secondPage = folder + "/ColorCode2.htm";
  CreateColorPages();
  if (!Form().loaded) CColorHexaWindow::Load();
  if (!title.empty()) Form().caption = title;
  CColorHexaWindow window(parent);
  window.DoModal();
}

std::string CHexaColor::GetColorCode() const { return HexaColorState().code; }
std::string CHexaColor::GetColorName() const { return HexaColorState().name; }
bool CHexaColor::isCancel() const { return Form().isCancel; }

void CHexaColor::HexaClose() {
  if (Form().loaded) CColorHexaWindow::Unload();
}

}  // namespace postrel
