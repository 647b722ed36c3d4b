/*
 * Asks the program's questions through wxWidgets dialogs: message boxes and file, folder and
 * colour choosers. Each method turns its request into wx styles and strings, runs the dialog
 * modally over the window Owner() picks, and translates the answer back. The choosers return false
 * and leave the caller's result untouched unless the user confirms. Strings are UTF-8 outside and
 * wxString inside, converted by Wx and Utf8.
 */
#include "platform/ui/WxPrompter.h"

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace platform::ui {

namespace {

// A question belongs over the innermost modal dialog open, as it did with
// the active window; else over the main window.
wxWindow* Owner() {
  // New top-level windows are appended to this list, so walking it backwards meets the most
  // recently created modal dialog first.
  for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
    if (auto* dialog = dynamic_cast<wxDialog*>(*it); dialog && dialog->IsModal()) return dialog;
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxString Wx(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// The width a box needs for a window manager to show its whole title: the
// title in the bold face title bars use, and room for the bar's buttons.
int TitleWidth(const std::string& caption) {
  // A title measuring 240 pixels asks for 240 + 160 = 400.
  wxScreenDC dc;
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
  return dc.GetTextExtent(Wx(caption)).x + 160;
}

// The toolkit sizes its box to the text alone, so a short text cuts the
// title ("Nu… ry"): once the box exists (it is made inside ShowModal), it
// is asked to be at least as wide as its title needs.
class CTitleWidth {
 public:
  CTitleWidth(wxDialog& box, int width) : m_box(box), m_width(width) {
    using SetSize = void (*)(void*, int, int);
    // The function is looked up among the libraries already loaded, so no GTK header is needed.
    // Without it no timer starts and the box keeps the toolkit's width.
    auto setSize = reinterpret_cast<SetSize>(::dlsym(RTLD_DEFAULT, "gtk_widget_set_size_request"));
    if (!setSize) return;
    m_timer.Bind(wxEVT_TIMER, [this, setSize](wxTimerEvent&) {
      // The timer ticks every millisecond in ShowModal's event loop. Ticks before the widget
      // exists do nothing; the first one after sets the width, leaves the height natural with -1,
      // and ends the ticking.
      void* widget = static_cast<void*>(m_box.GetHandle());
      if (!widget) return;
      setSize(widget, m_width, -1);
      m_timer.Stop();
    });
    m_timer.Start(1);
  }
  ~CTitleWidth() { m_timer.Stop(); }

 private:
  wxDialog& m_box;
  int m_width;
  wxTimer m_timer;
};

}  // namespace

int MessageBoxTitleWidth(const std::string& caption) { return TitleWidth(caption); }

void UseWxPrompterByDefault() {
  SetDefaultPrompterFactory([]() -> std::unique_ptr<CPrompter> { return std::make_unique<CWxPrompter>(); });
}

std::string WxFilter(const std::string& filter) {
  // wx wants description and pattern pairs with no closing bar. "Text|*.txt||" loses one bar in
  // the loop, which stops at "Text|*.txt|", and the last one below, giving "Text|*.txt".
  std::string r = filter;
  while (r.size() >= 2 && r.compare(r.size() - 2, 2, "||") == 0) r.pop_back();
  if (!r.empty() && r.back() == '|') r.pop_back();
  return r;
}

std::vector<std::string> MessageBoxButtonLabels() {
  // The order yes, no, cancel, OK is fixed: MessageBox picks the labels by index.
  if (platform::strings::GetLanguage() == platform::strings::kLangFrench)
    return {"&Oui", "&Non", "Annuler", "OK"};
  return {"&Yes", "&No", "Cancel", "OK"};
}

int CWxPrompter::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
  long style = 0;
  // Retry/Cancel borrows the OK/Cancel box and Abort/Retry/Ignore the Yes/No/Cancel one. The
  // labels set below and the answers translated at the end depend on this pairing, so the three
  // must change together.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    case MB_YESNO: style = wxYES_NO; break;
    case MB_RETRYCANCEL: style = wxOK | wxCANCEL; break;
    case MB_ABORTRETRYIGNORE: style = wxYES_NO | wxCANCEL; break;
    default: style = wxOK;
  }
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONWARNING: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
  }
  // The second button is No in a box with Yes and No, otherwise Cancel.
  if ((type & MB_DEFMASK) == MB_DEFBUTTON2) style |= (style & wxYES_NO) ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
  wxMessageDialog dialog(Owner(), Wx(text), Wx(caption), style);
  // The toolkit would take its own words from the locale.
  const std::vector<std::string> labels = MessageBoxButtonLabels();
  dialog.SetYesNoCancelLabels(Wx(labels[0]), Wx(labels[1]), Wx(labels[2]));
  dialog.SetOKCancelLabels(Wx(labels[3]), Wx(labels[2]));
  if ((type & MB_TYPEMASK) == MB_RETRYCANCEL) dialog.SetOKCancelLabels("&Retry", Wx(labels[2]));
  if ((type & MB_TYPEMASK) == MB_ABORTRETRYIGNORE)
    dialog.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
  int answer = 0;
  {
    // Declared after the dialog and in its own block, so the timer that refers to the dialog is
    // stopped before the dialog is destroyed.
    CTitleWidth wide(dialog, TitleWidth(caption));
    answer = dialog.ShowModal();
  }
  unsigned kind = type & MB_TYPEMASK;
  // The wx id names the borrowed button, so the box type decides its meaning: wxID_NO is IDRETRY
  // for Abort/Retry/Ignore and IDNO elsewhere.
  switch (answer) {
    case wxID_OK: return kind == MB_RETRYCANCEL ? IDRETRY : IDOK;
    case wxID_YES: return kind == MB_ABORTRETRYIGNORE ? IDABORT : IDYES;
    case wxID_NO: return kind == MB_ABORTRETRYIGNORE ? IDRETRY : IDNO;
    case wxID_CANCEL: return kind == MB_ABORTRETRYIGNORE ? IDIGNORE : IDCANCEL;
    default: return IDCANCEL;
  }
}

bool CWxPrompter::FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) {
  long style = request.open ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE;
  if (!request.open && request.overwritePrompt) style |= wxFD_OVERWRITE_PROMPT;
  if (request.open && request.multiple) style |= wxFD_MULTIPLE;
  wxFileDialog dialog(Owner(), Wx(request.title),
                      Wx(request.initialFolder), Wx(request.fileName),
                      Wx(WxFilter(request.filter.empty() ? "All files (*.*)|*.*" : request.filter)),
                      style);
  // chosenFilter works both ways: a zero-based index preselects a filter here, a negative one
  // leaves the dialog's own, and the user's choice is written back after OK.
  if (request.chosenFilter && *request.chosenFilter >= 0) dialog.SetFilterIndex(*request.chosenFilter);
  if (dialog.ShowModal() != wxID_OK) return false;
  if (request.chosenFilter) *request.chosenFilter = dialog.GetFilterIndex();
  paths.clear();
  if (request.multiple) {
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    for (const auto& p : chosen) paths.push_back(Utf8(p));
  } else {
    std::string path = Utf8(dialog.GetPath());
    // Only the last path component is searched for a dot: "/a.b/report" with "txt" becomes
    // "/a.b/report.txt", while "/a.b/report.csv" stays. With no slash, npos + 1 wraps to 0 and the
    // whole name is searched.
    if (!request.open && !request.defaultExtension.empty() && path.find('.', path.find_last_of('/') + 1) == std::string::npos)
      path += "." + request.defaultExtension;
    paths.push_back(path);
  }
  return true;
}

bool CWxPrompter::FolderDialog(const FolderDialogRequest& request, std::string& folder) {
  wxDirDialog dialog(Owner(), Wx(request.title),
                     Wx(request.initialFolder));
  if (dialog.ShowModal() != wxID_OK) return false;
  folder = Utf8(dialog.GetPath());
  return true;
}

bool CWxPrompter::ColourDialog(std::uint32_t& colour) {
  wxColourData data;
  // Red sits in the lowest byte: 0x00FF8000 is red 0, green 128, blue 255. The result is packed
  // the same way, with the top byte zero.
  data.SetColour(wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  wxColourDialog dialog(Owner(), &data);
  if (dialog.ShowModal() != wxID_OK) return false;
  wxColour c = dialog.GetColourData().GetColour();
  colour = static_cast<std::uint32_t>(c.Red()) | (static_cast<std::uint32_t>(c.Green()) << 8) |
           (static_cast<std::uint32_t>(c.Blue()) << 16);
  return true;
}

}  // namespace platform::ui
