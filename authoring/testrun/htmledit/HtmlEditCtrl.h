// CHTMLEditCtrl: the long caption of a question, chapter or loop edited as
// formatted text. "Preview" is the caption in an editable browser page,
// "Source" the HTML as plain text; the control keeps the caption as one HTML
// string and tells its parent of every accepted change with wxEVT_TEXT, as
// an edit box would. Formatting commands (bold, italic, underline, text
// colour) reach it through the command route while its page has the focus.
#pragma once

#include <wx/panel.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class wxNotebook;
class wxTextCtrl;
class wxWebView;
class wxWebViewEvent;

namespace duvodi::htmledit {

class cHtmlDocument;

class CHTMLEditCtrl : public wxPanel {
 public:
  enum Mode { kNone = -1, kPreview = 0, kSource = 1 };
  // The designer's formatting commands and the colour popup's items.
  enum : unsigned {
    kBold = 33050,
    kItalic = 33051,
    kUnderline = 33052,
    kTextColour = 33053,
    kAutomaticColour = 63949,
    kMoreColours = 63950,
    kHighlightColour = 33054,
    kAutomaticHighlight = 63952,
    kMoreHighlights = 63953,
    // The formatting bar's boxes, whose choice reaches the control as
    // wxEVT_COMBOBOX or wxEVT_TEXT_ENTER with the box's id and text.
    kFontName = 305,
    kFontSize = 4446
  };

  // `openOnPreview`: the designer's setting UseHTMLControl; the source view
  // otherwise (and always without a browser engine). `sourceId`: the id of
  // the source edit, which callers address as the caption's edit box.
  CHTMLEditCtrl(wxWindow* parent, wxWindowID id, bool openOnPreview = true,
                wxWindowID sourceId = 102);
  ~CHTMLEditCtrl() override;

  // The caption; a text set this way is shown as it is, not rewritten.
  void SetValue(const std::string& text);
  const std::string& GetValue() const { return m_text; }
  bool SetMode(int mode);
  int GetMode() const { return m_mode; }
  // The editor's three views: the source, the editable page, and a browse
  // mode (the page shown read-only, its links followed). Browse mode is not
  // built, for no window of the designer asks for it: design off, and a
  // navigation (which would enter it), are refused with a message and
  // change nothing; the other two switch as SetMode does.
  bool SetViewMode(bool source, bool design);
  bool Navigate(const std::string& address);
  // The page has loaded and shows the caption.
  bool IsDocumentValid() const { return m_loaded; }
  wxWebView* GetWebView() const { return m_view; }
  wxTextCtrl* GetSourceEdit() const { return m_source; }
  // A browser editing command on the selection ("bold", "foreColor"...).
  bool ExecCommand(const std::string& command, const std::string& value = {});
  // The text colour command: the remembered colour (0x00BBGGRR) on the selection.
  void ApplyTextColour();
  // A text in place of the selection: the page's in the preview, the source
  // edit's in the source (a question dropped on the control).
  bool InsertAtCaret(const std::string& text);
  // The face on the selection; false for an empty name.
  bool ApplyFontName(const std::string& face);
  // The size in points on the selection; outside 4 to 99 nothing changes.
  bool ApplyFontSize(int points);
  // The highlight colour (0x00BBGGRR) is remembered only: no text takes it.
  std::uint32_t GetHighlightColour() const { return m_highlightColour; }
  // The caret's font and its size in points (0 unknown), which the
  // formatting bar's boxes show while the page is edited.
  const std::string& GetCaretFace() const { return m_selectionFace; }
  int GetCaretPoints() const { return m_selectionPoints; }
  // The colour the text-colour command applies (0x00BBGGRR).
  std::uint32_t GetTextColour() const { return m_textColour; }
  // Reads the page's body back and accepts it when it changed (the page
  // announces each change itself; tests and commands call it directly).
  void OnContentChanged();
  // After a paste: the page cleaned to the editor's vocabulary, the removed
  // tags reported ("Unsupported Tags"), then read back as a change.
  void CleanPastedContent();
  // The page's editing keys ("tab", "back", or Ctrl with "H", "P", "S", "O",
  // "R", "T"): the next or previous tab stop, the source, a rule, a 2 x 2
  // table at the caret, a row or a column after the caret's cell.
  void OnEditingKey(const std::string& key);
  // A key released in the page (its key code): Enter turns the page's
  // paragraphs into DIV lines, the release after that removes empty FONT
  // elements; the page tells only those releases.
  void OnPageKeyUp(int key);
  // 'T', 'R' or 'O' at the caret's element, which the page marked.
  bool EditTableAtCaret(char command);
  // Tab out of the page: the parent's next or previous tab stop.
  void MoveFocusOut(bool forward);
  // A script in the page, waiting for its own result (see PageScript.h);
  // false when it failed or the page went away meanwhile.
  bool RunScript(const std::string& script, std::string* result = nullptr);
  // A question dropped from the questionnaire tree: "??shortcut??" in place
  // of the selection of the mode shown; false without a mode.
  bool InsertQuestionShortcut(const std::string& shortcut);

 private:
  void OnNavigating(wxWebViewEvent& event);
  // "changed", "pasted", "key/…" or "state/…", as the page tells them.
  void OnPageMessage(std::string_view message);
  void OnLoaded(wxWebViewEvent& event);
  bool SetBodyHtml(const std::string& html);
  void NotifyParent();
  void BindFormattingCommands();
  void OnFontBox(unsigned box, const std::string& value);
  void OnSelectionFormat(const std::string& state);

  wxNotebook* m_tabs = nullptr;
  wxWebView* m_view = nullptr;
  wxTextCtrl* m_source = nullptr;
  int m_mode = kNone;
  bool m_loaded = false;
  bool m_textPending = false;
  bool m_settingSource = false;
  std::string m_text;
  std::uint32_t m_textColour = 0;
  std::uint32_t m_highlightColour = 0;
  // The selection's format as the page last told it.
  bool m_latched[3] = {false, false, false};
  std::optional<std::uint32_t> m_selectionColour;
  std::string m_selectionFace;
  int m_selectionPoints = 0;
  std::unique_ptr<cHtmlDocument> m_keyRules;
};

}  // namespace duvodi::htmledit
