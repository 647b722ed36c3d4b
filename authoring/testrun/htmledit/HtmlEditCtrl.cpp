#include "authoring/testrun/htmledit/HtmlEditCtrl.h"

#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "authoring/testrun/htmledit/HtmlDocument.h"
#include "authoring/testrun/htmledit/HtmlText.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PageScript.h"
#include "platform/ui/Prompter.h"

namespace duvodi::htmledit {

namespace {

// The page tells each change through the browser's message channel. A
// navigation the control cancels is the way left where the channel is
// missing: two told one after the other there keep only the second.
constexpr const char* kMessageChannel = "nuvedit";
constexpr const char* kMessageAddress = "http://nuvedit.invalid/";
constexpr std::string_view kChangedMessage = "changed";
constexpr std::string_view kPastedMessage = "pasted";
constexpr std::string_view kKeyMessage = "key/";
constexpr std::string_view kStateMessage = "state/";
constexpr const char* kCaretMark = "data-nuvcaret";

// "rgb(r, g, b)" (or with alpha) as 0x00BBGGRR; false for anything else.
bool ParseRgb(const std::string& text, std::uint32_t& colour) {
  unsigned r = 0, g = 0, b = 0;
  if (std::sscanf(text.c_str(), "rgb(%u, %u, %u)", &r, &g, &b) != 3 &&
      std::sscanf(text.c_str(), "rgba(%u, %u, %u", &r, &g, &b) != 3)
    return false;
  if (r > 255 || g > 255 || b > 255) return false;
  colour = r | (g << 8) | (b << 16);
  return true;
}

// The element the page marked as the caret's, its mark removed.
CHtmlNode* TakeCaretMark(CHtmlNode& node) {
  CHtmlNode* found = nullptr;
  if (node.IsElement() && node.RemoveAttribute(kCaretMark)) found = &node;
  for (const HtmlNodePtr& child : node.GetChildren())
    if (CHtmlNode* inner = TakeCaretMark(*child); inner && !found) found = inner;
  return found;
}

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
    "    var post = function(message) {"
    "      var h = window.webkit && window.webkit.messageHandlers &&"
    "        window.webkit.messageHandlers.nuvedit;"
    "      if (h) h.postMessage(message);"
    "      else window.location.href = 'http://nuvedit.invalid/' + message;"
    "    };"
    "    document.body.addEventListener('input', function() {"
    "      if (pending) return; pending = 1;"
    "      setTimeout(function() { pending = 0; post('changed'); }, 0);"
    "    });"
    "    document.body.addEventListener('paste', function() {"
    "      setTimeout(function() { post('pasted'); }, 0);"
    "    });"
    // The editing keys: Tab goes to the control (and to the page as well);
    // Ctrl with H, N, O, P, R, S or T is the control's alone, the caret's
    // element marked for the table commands. No context menu while editing.
    "    var tell = function(what) {"
    "      setTimeout(function() { post('key/' + what); }, 0);"
    "    };"
    "    document.body.addEventListener('keydown', function(e) {"
    "      if (e.key == 'Tab') { tell(e.shiftKey ? 'back' : 'tab'); return; }"
    "      if (!e.ctrlKey || e.shiftKey || e.altKey || e.metaKey || e.key.length != 1) return;"
    "      var key = e.key.toUpperCase();"
    "      if ('HNOPRST'.indexOf(key) < 0) return;"
    "      e.preventDefault();"
    "      if (key == 'N') return;"
    "      var s = window.getSelection();"
    "      var n = s.rangeCount ? s.getRangeAt(0).startContainer : null;"
    "      if (n && n.nodeType != 1) n = n.parentNode;"
    "      if (n && n != document.body && document.body.contains(n))"
    "        n.setAttribute('data-nuvcaret', '1');"
    "      tell(key);"
    "    });"
    // Key releases the paragraph rules act on: Enter while the page holds a
    // paragraph, and the key after that; the caret's place told as the count
    // of text characters before it, for putting it back after the rewrite.
    "    var converted = 0;"
    "    document.body.addEventListener('keyup', function(e) {"
    "      var enter = e.key == 'Enter' || e.keyCode == 13;"
    "      if (enter && document.body.querySelector('p')) converted = 2;"
    "      else if (converted) converted = 0;"
    "      else return;"
    "      if (converted) converted = 1;"
    "      var s = window.getSelection(), at = -1;"
    "      if (s.rangeCount && document.body.contains(s.focusNode)) {"
    "        var r = document.createRange(); r.setStart(document.body, 0);"
    "        r.setEnd(s.focusNode, s.focusOffset); at = r.toString().length;"
    "      }"
    "      window.nuvCaretAt = at;"
    "      tell('up/' + (enter ? 13 : (e.keyCode || 0)));"
    "    });"
    "    document.addEventListener('contextmenu', function(e) { e.preventDefault(); });"
    // The selection's format, told when it changes: bold, italic and
    // underline flags, the text colour, the font and its size in pixels.
    "    var told = '', telling = 0;"
    "    var caretSize = function() {"
    "      var s = window.getSelection();"
    "      var n = s.rangeCount ? s.getRangeAt(0).startContainer : null;"
    "      if (n && n.nodeType != 1) n = n.parentNode;"
    "      return n ? Math.round(parseFloat(window.getComputedStyle(n).fontSize) || 0) : 0;"
    "    };"
    "    document.addEventListener('selectionchange', function() {"
    "      if (telling) return; telling = 1;"
    "      setTimeout(function() {"
    "        telling = 0;"
    "        var state = ['bold', 'italic', 'underline'].map(function(c) {"
    "          return document.queryCommandState(c) ? '1' : '0'; }).join('') + '/' +"
    "          encodeURIComponent(document.queryCommandValue('foreColor')) + '/' +"
    "          encodeURIComponent(document.queryCommandValue('fontName')) + '/' + caretSize();"
    "        if (state == told) return; told = state;"
    "        post('state/' + state);"
    "      }, 0);"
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

CHTMLEditCtrl::~CHTMLEditCtrl() = default;

CHTMLEditCtrl::CHTMLEditCtrl(wxWindow* parent, wxWindowID id, bool openOnPreview,
                             wxWindowID sourceId)
    : wxPanel(parent, id), m_keyRules(std::make_unique<cHtmlDocument>()) {
  m_tabs = new wxNotebook(this, 100, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
  m_source = new wxTextCtrl(m_tabs, sourceId, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE);
  if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    m_view = wxWebView::New(m_tabs, wxID_ANY);
    m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &CHTMLEditCtrl::OnNavigating, this);
    m_view->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, [this](wxWebViewEvent& event) {
      OnPageMessage(event.GetString().utf8_string());
    });
    platform::ui::ListenToPage(*m_view, kMessageChannel);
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
  // Ctrl+P in the source shows the page again; Ctrl+S (the source) and
  // Ctrl+T end here.
  m_source->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    if (event.GetModifiers() == wxMOD_CONTROL) {
      switch (event.GetKeyCode()) {
        case 'P':
          if (m_view) SetMode(kPreview);
          return;
        case 'S':
          SetMode(kSource);
          return;
        case 'T':
          return;
        default:
          break;
      }
    }
    event.Skip();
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
    // Ticked while the selection has that format.
    ui::BindUpdate(*this, id, [this, index = id - kBold](ui::CCmdUI& cmd) {
      cmd.Enable(m_mode == kPreview && m_loaded);
      cmd.SetCheck(m_mode == kPreview && m_loaded && m_latched[index] ? 1 : 0);
    });
  }
  ui::BindCommand(*this, kTextColour, [this] { ApplyTextColour(); });
  // The button takes the selection's colour, which the command then applies.
  ui::BindUpdate(*this, kTextColour, [this](ui::CCmdUI& cmd) {
    cmd.Enable(m_mode == kPreview && m_loaded);
    if (m_selectionColour) m_textColour = *m_selectionColour;
  });
  ui::BindCommand(*this, kMoreColours, [this] {
    std::uint32_t colour = m_textColour;
    if (!ui::Prompter().ColourDialog(colour)) return;
    m_textColour = colour;
    ApplyTextColour();
  });
  ui::BindUpdate(*this, kMoreColours, inPreview);
  // The automatic colour changes no text.
  ui::BindCommand(*this, kAutomaticColour, [] {});
  // The format the controls read never holds the automatic colour, so the
  // automatic items are never ticked.
  auto automatic = [this](ui::CCmdUI& cmd) {
    cmd.Enable(m_mode == kPreview && m_loaded);
    cmd.SetCheck(0);
  };
  ui::BindUpdate(*this, kAutomaticColour, automatic);
  // The highlight colour is remembered; no text takes it.
  ui::BindCommand(*this, kMoreHighlights, [this] {
    std::uint32_t colour = m_highlightColour;
    if (ui::Prompter().ColourDialog(colour)) m_highlightColour = colour;
  });
  ui::BindUpdate(*this, kMoreHighlights, inPreview);
  for (unsigned id : {kHighlightColour, kAutomaticHighlight}) ui::BindCommand(*this, id, [] {});
  ui::BindUpdate(*this, kHighlightColour, inPreview);
  ui::BindUpdate(*this, kAutomaticHighlight, automatic);
  for (unsigned box : {kFontName, kFontSize}) {
    auto chosen = [this, box](wxCommandEvent& event) {
      // Taken only while the page is shown; otherwise it goes on.
      if (m_mode != kPreview || !m_loaded) {
        event.Skip();
        return;
      }
      OnFontBox(box, event.GetString().utf8_string());
    };
    Bind(wxEVT_COMBOBOX, chosen, ui::WxId(box));
    Bind(wxEVT_TEXT_ENTER, chosen, ui::WxId(box));
  }
}

void CHTMLEditCtrl::OnFontBox(unsigned box, const std::string& value) {
  if (box == kFontName) {
    ApplyFontName(value);
    return;
  }
  // A whole number of points, nothing else.
  int points = 0;
  for (char c : value) {
    if (c < '0' || c > '9' || points > 1000) return;
    points = points * 10 + (c - '0');
  }
  if (!value.empty()) ApplyFontSize(points);
}

bool CHTMLEditCtrl::ApplyFontName(const std::string& face) {
  if (face.empty()) return false;
  return ExecCommand("fontName", face);
}

bool CHTMLEditCtrl::ApplyFontSize(int points) {
  if (points < 4 || points > 99 || !m_view || !m_loaded) return false;
  // The browser's own sizes run 1 to 7: the largest marks the selection,
  // whose marks then take the size in points.
  const std::string script =
      "(function(points) {"
      "  if (!document.execCommand('fontSize', false, '7')) return false;"
      "  var marked = document.body.querySelectorAll('font[size=\"7\"]');"
      "  for (var i = 0; i < marked.length; i++) {"
      "    marked[i].removeAttribute('size'); marked[i].style.fontSize = points + 'pt';"
      "  }"
      "  return marked.length > 0;"
      "})(" +
      std::to_string(points) + ")";
  std::string result;
  if (!RunScript(script, &result)) return false;
  OnContentChanged();
  return result == "true";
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

namespace {

constexpr unsigned kIdsNoBrowseMode = 67103;

void RefuseBrowseMode() {
  std::string text = platform::strings::LoadString(kIdsNoBrowseMode);
  if (text.empty()) text = "Le mode navigation de l'éditeur HTML n'est pas disponible : la légende reste modifiable.";
  platform::ui::Prompter().MessageBox(text, std::string(), MB_ICONINFORMATION);
}

}  // namespace

bool CHTMLEditCtrl::SetViewMode(bool source, bool design) {
  if (!source && !design) {
    RefuseBrowseMode();
    return false;
  }
  SetMode(source ? kSource : kPreview);
  return true;
}

bool CHTMLEditCtrl::Navigate(const std::string&) {
  RefuseBrowseMode();
  return false;
}

bool CHTMLEditCtrl::ExecCommand(const std::string& command, const std::string& value) {
  if (!m_view || !m_loaded) return false;
  std::string result;
  const std::string script = "document.execCommand(" + JsString(command) + ", false, " +
                             (value.empty() ? std::string("null") : JsString(value)) + ")";
  if (!RunScript(script, &result)) return false;
  // Script edits fire no input event: the change is read at once.
  OnContentChanged();
  return result != "false";
}

bool CHTMLEditCtrl::InsertAtCaret(const std::string& text) {
  if (m_mode == kSource) {
    m_source->WriteText(wxString::FromUTF8(text));
    return true;
  }
  return m_mode == kPreview && ExecCommand("insertText", text);
}

void CHTMLEditCtrl::ApplyTextColour() {
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", m_textColour & 0xFF,
                (m_textColour >> 8) & 0xFF, (m_textColour >> 16) & 0xFF);
  ExecCommand("foreColor", colour);
}

bool CHTMLEditCtrl::RunScript(const std::string& script, std::string* result) {
  return m_view && platform::ui::RunPageScript(*m_view, script, result);
}

bool CHTMLEditCtrl::SetBodyHtml(const std::string& html) {
  return RunScript("document.body.innerHTML = " + JsString(html) + "; true");
}

void CHTMLEditCtrl::OnLoaded(wxWebViewEvent&) {
  // Every load is a new document (the first blank one, then the editor's).
  std::string editable;
  if (!RunScript(kEditorSetup, &editable) || editable != "true") return;
  m_loaded = true;
  m_textPending = false;
  if (!m_text.empty()) SetBodyHtml(m_text);
}

void CHTMLEditCtrl::OnNavigating(wxWebViewEvent& event) {
  const std::string address(event.GetURL().utf8_str());
  if (address.rfind(kMessageAddress, 0) == 0) {
    event.Veto();
    OnPageMessage(std::string_view(address).substr(std::string_view(kMessageAddress).size()));
    return;
  }
  // The caption page never leaves itself (a link clicked while editing).
  if (m_loaded && address != "about:blank") event.Veto();
}

void CHTMLEditCtrl::OnPageMessage(std::string_view message) {
  if (message == kChangedMessage) {
    OnContentChanged();
  } else if (message == kPastedMessage) {
    CleanPastedContent();
  } else if (message.substr(0, kStateMessage.size()) == kStateMessage) {
    OnSelectionFormat(std::string(message.substr(kStateMessage.size())));
  } else if (message.substr(0, kKeyMessage.size()) == kKeyMessage) {
    OnEditingKey(std::string(message.substr(kKeyMessage.size())));
  }
}

void CHTMLEditCtrl::OnSelectionFormat(const std::string& state) {
  // "BIU/colour/font/pixels", each flag 0 or 1, the texts encoded.
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t slash = state.find('/', from);
    parts.push_back(UrlDecode(state.substr(from, slash - from)));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  if (parts.size() != 4 || parts[0].size() != 3) return;
  for (std::size_t i = 0; i < 3; ++i) m_latched[i] = parts[0][i] == '1';
  m_selectionColour.reset();
  std::uint32_t colour = 0;
  if (ParseRgb(parts[1], colour)) m_selectionColour = colour;
  // A family as the style writes it: the first name, unquoted.
  std::string face = parts[2].substr(0, parts[2].find(','));
  if (face.size() >= 2 && (face.front() == '"' || face.front() == '\'') &&
      face.back() == face.front())
    face = face.substr(1, face.size() - 2);
  m_selectionFace = face;
  int pixels = 0;
  for (char c : parts[3])
    pixels = c >= '0' && c <= '9' && pixels < 10000 ? pixels * 10 + (c - '0') : pixels;
  m_selectionPoints = (pixels * 3 + 2) / 4;
}

void CHTMLEditCtrl::OnEditingKey(const std::string& key) {
  if (!m_view || !m_loaded || m_mode != kPreview) return;
  if (key.rfind("up/", 0) == 0) {
    int code = 0;
    for (char c : key.substr(3))
      code = c >= '0' && c <= '9' && code < 100000 ? code * 10 + (c - '0') : code;
    OnPageKeyUp(code);
  } else if (key == "tab" || key == "back") {
    MoveFocusOut(key == "tab");
  } else if (key == "P" || key == "S") {
    SetMode(kSource);
  } else if (key == "H") {
    ExecCommand("insertHorizontalRule");
  } else if (key == "T" || key == "R" || key == "O") {
    EditTableAtCaret(key[0]);
  }
}

void CHTMLEditCtrl::OnPageKeyUp(int key) {
  if (!m_view || !m_loaded || m_mode != kPreview) return;
  std::string body;
  if (!RunScript("document.body.innerHTML", &body)) return;
  // The rules' document lives with the control: a conversion on Enter is
  // followed by the removal of empty FONT elements at the next release.
  CHtmlNode* page = m_keyRules->GetBody(true);
  page->SetInnerHTML(body);
  const std::string before = page->GetInnerHTML();
  m_keyRules->OnEditorKeyUp(key);
  const std::string after = page->GetInnerHTML();
  if (after == before || !SetBodyHtml(after)) return;
  // The caret back after as many text characters as before, at the start of
  // the next text where two meet (the new line after Enter).
  RunScript(
      "(function(at) {"
      "  var s = window.getSelection(), r = document.createRange();"
      "  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n, seen = 0;"
      "  r.selectNodeContents(document.body); r.collapse(false);"
      "  while (at >= 0 && (n = w.nextNode())) {"
      "    if (seen + n.data.length > at) { r.setStart(n, at - seen); r.collapse(true); break; }"
      "    seen += n.data.length;"
      "  }"
      "  s.removeAllRanges(); s.addRange(r); return true;"
      "})(window.nuvCaretAt)");
  OnContentChanged();
}

void CHTMLEditCtrl::MoveFocusOut(bool forward) {
  // The parent's next (or previous) tab stop after this control, as a
  // dialog's tab order goes; none leaves the focus where it is.
  wxWindow* parent = GetParent();
  if (!parent) return;
  const wxWindowList& siblings = parent->GetChildren();
  std::vector<wxWindow*> order(siblings.begin(), siblings.end());
  if (!forward) std::reverse(order.begin(), order.end());
  const auto self = std::find(order.begin(), order.end(), this);
  if (self == order.end()) return;
  for (auto it = self + 1; it != self; ++it) {
    if (it == order.end()) it = order.begin();
    if (*it == this) break;
    if ((*it)->IsShown() && (*it)->IsEnabled() && (*it)->CanAcceptFocus() && !(*it)->IsTopLevel()) {
      (*it)->SetFocus();
      return;
    }
  }
}

bool CHTMLEditCtrl::EditTableAtCaret(char command) {
  if (!m_view || !m_loaded) return false;
  std::string body;
  if (!RunScript("document.body.innerHTML", &body)) return false;
  cHtmlDocument document;
  document.SetMessageSink([](const std::string& text, const std::string& caption, bool error) {
    platform::ui::Prompter().MessageBox(text, caption, error ? MB_ICONERROR : MB_ICONEXCLAMATION);
  });
  CHtmlNode* page = document.GetBody(true);
  page->SetInnerHTML(body);
  document.SetSelectionElement(TakeCaretMark(*page));
  if (command == 'T')
    document.InsertTable(2, 2);
  else if (command == 'R')
    document.InsertTableRow(true);
  else
    document.InsertTableColumn(true);
  // Written back even when nothing changed: the caret's mark goes.
  if (!SetBodyHtml(page->GetInnerHTML())) return false;
  OnContentChanged();
  return true;
}

void CHTMLEditCtrl::CleanPastedContent() {
  if (!m_view || !m_loaded) return;
  std::string body;
  if (!RunScript("document.body.innerHTML", &body)) return;
  cHtmlDocument document;
  document.SetMessageSink([](const std::string& text, const std::string& caption, bool) {
    platform::ui::Prompter().MessageBox(text, caption, MB_ICONEXCLAMATION);
  });
  document.GetBody(true)->SetInnerHTML(body);
  document.CleanDocument();
  const std::string cleaned = document.GetBody(false)->GetInnerHTML();
  if (cleaned != body && !SetBodyHtml(cleaned)) return;
  OnContentChanged();
}

void CHTMLEditCtrl::OnContentChanged() {
  if (!m_view || !m_loaded || m_mode == kSource) return;
  std::string body;
  if (!RunScript("document.body.innerHTML", &body)) return;
  const std::string form = CaptionForm(body);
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
  return InsertAtCaret("??" + shortcut + "??");
}

}  // namespace duvodi::htmledit
