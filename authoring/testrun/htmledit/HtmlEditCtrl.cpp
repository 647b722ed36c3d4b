#include "authoring/testrun/htmledit/HtmlEditCtrl.h"

#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <cstdio>

#include "authoring/testrun/htmledit/HtmlDocument.h"
#include "authoring/testrun/htmledit/HtmlText.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi::htmledit {

namespace {

// The page announces each change by a navigation the control cancels.
constexpr const char* kChangedAddress = "http://nuvedit.invalid/changed";
constexpr const char* kPastedAddress = "http://nuvedit.invalid/pasted";

constexpr const char* kEditorPage =
    "<!DOCTYPE html><html><head><meta "
    "charset=\"utf-8\"><style>body{font-family:sans-serif;font-size:13px;"
    "margin:4px}</style></head><body data-nuvedit=\"1\" contenteditable=\"true\"></body></html>";

// Run once the page is there: the body editable, FONT elements for colours
// (as the caption form expects), and each change announced.
constexpr const char* kEditorSetup =
    "(function() {"
    "  if (!document.body || !document.body.hasAttribute('data-nuvedit')) return false;"
    "  document.body.contentEditable = 'true';"
    "  document.execCommand('styleWithCSS', false, false);"
    "  if (!window.nuvSetup) {"
    "    window.nuvSetup = 1; var pending = 0;"
    "    document.body.addEventListener('input', function() {"
    "      if (pending) return; pending = 1;"
    "      setTimeout(function() { pending = 0; window.location.href = "
    "'http://nuvedit.invalid/changed'; }, 0);"
    "    });"
    "    document.body.addEventListener('paste', function() {"
    "      setTimeout(function() { window.location.href = 'http://nuvedit.invalid/pasted'; }, 0);"
    "    });"
    "  }"
    "  return document.body.isContentEditable;"
    "})()";

// A JavaScript string literal of a UTF-8 text.
std::string JsString(const std::string& text) {
  std::string out = "'";
  for (unsigned char c : text) {
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == '<') {
      // "<" too, so "</script>" in a caption never ends a script.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

}  // namespace

CHTMLEditCtrl::CHTMLEditCtrl(wxWindow* parent, wxWindowID id, bool openOnPreview,
                             wxWindowID sourceId)
    : wxPanel(parent, id) {
  m_tabs = new wxNotebook(this, 100, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
  m_source = new wxTextCtrl(m_tabs, sourceId, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE);
  if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    m_view = wxWebView::New(m_tabs, wxID_ANY);
    m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &CHTMLEditCtrl::OnNavigating, this);
    m_view->Bind(wxEVT_WEBVIEW_LOADED, &CHTMLEditCtrl::OnLoaded, this);
    m_view->SetPage(kEditorPage, "about:blank");
    m_tabs->AddPage(m_view, "Preview");
  }
  m_tabs->AddPage(m_source, "Source");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_tabs, 1, wxEXPAND);
  SetSizer(sizer);
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
    if (event.GetEventObject() != m_tabs) return;
    // Without a browser the only tab is the source.
    SetMode(m_view ? event.GetSelection() : kSource);
  });
  m_source->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (m_mode != kSource || m_settingSource) return;
    m_text = m_source->GetValue().utf8_string();
    NotifyParent();
  });
  BindFormattingCommands();
  SetMode(m_view && openOnPreview ? kPreview : kSource);
}

void CHTMLEditCtrl::BindFormattingCommands() {
  namespace ui = platform::ui;
  auto inPreview = [this](ui::CCmdUI& cmd) { cmd.Enable(m_mode == kPreview && m_loaded); };
  const std::pair<unsigned, const char*> toggles[] = {
      {kBold, "bold"}, {kItalic, "italic"}, {kUnderline, "underline"}};
  for (const auto& [id, command] : toggles) {
    ui::BindCommand(*this, id, [this, command = std::string(command)] { ExecCommand(command); });
    ui::BindUpdate(*this, id, inPreview);
  }
  ui::BindCommand(*this, kTextColour, [this] { ApplyTextColour(); });
  ui::BindUpdate(*this, kTextColour, inPreview);
  ui::BindCommand(*this, kMoreColours, [this] {
    std::uint32_t colour = m_textColour;
    if (!ui::Prompter().ColourDialog(colour)) return;
    m_textColour = colour;
    ApplyTextColour();
  });
  ui::BindUpdate(*this, kMoreColours, inPreview);
  // The automatic colour changes no text.
  ui::BindCommand(*this, kAutomaticColour, [] {});
  ui::BindUpdate(*this, kAutomaticColour, inPreview);
}

void CHTMLEditCtrl::SetValue(const std::string& text) {
  m_text = text;
  if (m_mode == kSource) {
    // Replaced rather than set: setting a GTK text view's whole text moves
    // its cursor, which crashes a view the toolkit has not laid out yet.
    const wxString shown = wxString::FromUTF8(text);
    if (m_source->GetValue() != shown) {
      m_settingSource = true;
      m_source->Replace(0, m_source->GetLastPosition(), shown);
      m_settingSource = false;
    }
  } else if (m_mode == kPreview) {
    if (!m_loaded) {
      m_textPending = true;
    } else {
      SetBodyHtml(text);
    }
  }
}

bool CHTMLEditCtrl::SetMode(int mode) {
  if (mode == m_mode) return false;
  if (m_mode == kSource) m_text = m_source->GetValue().utf8_string();
  if (mode != kPreview && mode != kSource) {
    m_mode = mode;
    return false;
  }
  const int page = m_view ? mode : 0;
  if (m_tabs->GetSelection() != page) m_tabs->ChangeSelection(static_cast<std::size_t>(page));
  const int previous = m_mode;
  m_mode = mode;
  if (mode == kPreview) {
    if (previous != kNone && m_loaded) SetBodyHtml(m_text);
  } else {
    m_source->ChangeValue(wxString::FromUTF8(m_text));
    m_source->SetInsertionPointEnd();
    m_source->ShowPosition(m_source->GetLastPosition());
    if (previous != kNone) m_source->SetFocus();
  }
  return true;
}

bool CHTMLEditCtrl::ExecCommand(const std::string& command, const std::string& value) {
  if (!m_view || !m_loaded) return false;
  wxString result;
  const std::string script = "document.execCommand(" + JsString(command) + ", false, " +
                             (value.empty() ? std::string("null") : JsString(value)) + ")";
  const bool ran = m_view->RunScript(wxString::FromUTF8(script), &result);
  // Script edits fire no input event: the change is read at once.
  OnContentChanged();
  return ran && result != "false";
}

void CHTMLEditCtrl::ApplyTextColour() {
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", m_textColour & 0xFF,
                (m_textColour >> 8) & 0xFF, (m_textColour >> 16) & 0xFF);
  ExecCommand("foreColor", colour);
}

void CHTMLEditCtrl::SetBodyHtml(const std::string& html) {
  if (m_view)
    m_view->RunScript(wxString::FromUTF8("document.body.innerHTML = " + JsString(html) + "; true"));
}

void CHTMLEditCtrl::OnLoaded(wxWebViewEvent&) {
  // Every load is a new document (the first blank one, then the editor's).
  wxString editable;
  if (!m_view->RunScript(kEditorSetup, &editable) || editable != "true") return;
  m_loaded = true;
  m_textPending = false;
  if (!m_text.empty()) SetBodyHtml(m_text);
}

void CHTMLEditCtrl::OnNavigating(wxWebViewEvent& event) {
  const std::string address(event.GetURL().utf8_str());
  if (address.rfind(kChangedAddress, 0) == 0) {
    event.Veto();
    OnContentChanged();
    return;
  }
  if (address.rfind(kPastedAddress, 0) == 0) {
    event.Veto();
    CleanPastedContent();
    return;
  }
  // The caption page never leaves itself (a link clicked while editing).
  if (m_loaded && address != "about:blank") event.Veto();
}

void CHTMLEditCtrl::CleanPastedContent() {
  if (!m_view || !m_loaded) return;
  wxString body;
  if (!m_view->RunScript("document.body.innerHTML", &body)) return;
  cHtmlDocument document;
  document.SetMessageSink([](const std::string& text, const std::string& caption, bool) {
    platform::ui::Prompter().MessageBox(text, caption, MB_ICONEXCLAMATION);
  });
  document.GetBody(true)->SetInnerHTML(body.utf8_string());
  document.CleanDocument();
  const std::string cleaned = document.GetBody(false)->GetInnerHTML();
  if (cleaned != body.utf8_string()) SetBodyHtml(cleaned);
  OnContentChanged();
}

void CHTMLEditCtrl::OnContentChanged() {
  if (!m_view || !m_loaded || m_mode == kSource) return;
  wxString body;
  if (!m_view->RunScript("document.body.innerHTML", &body)) return;
  const std::string form = CaptionForm(body.utf8_string());
  if (!AcceptsEditedBody(m_text, form) || m_textPending) return;
  m_text = form;
  NotifyParent();
}

void CHTMLEditCtrl::NotifyParent() {
  wxCommandEvent changed(wxEVT_TEXT, GetId());
  changed.SetEventObject(this);
  changed.SetString(wxString::FromUTF8(m_text));
  ProcessWindowEvent(changed);
}

bool CHTMLEditCtrl::InsertQuestionShortcut(const std::string& shortcut) {
  const std::string text = "??" + shortcut + "??";
  if (m_mode == kSource) {
    m_source->WriteText(wxString::FromUTF8(text));
    return true;
  }
  if (m_mode != kPreview) return false;
  // Inserted as text, whatever characters the shortcut holds.
  std::string html;
  for (char c : text)
    html += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  return ExecCommand("insertHTML", html);
}

}  // namespace duvodi::htmledit
