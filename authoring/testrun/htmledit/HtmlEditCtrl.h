// CHTMLEditCtrl: the long caption of a question, chapter or loop edited as
// formatted text. "Preview" is the caption in an editable browser page,
// "Source" the HTML as plain text; the control keeps the caption as one HTML
// string and tells its parent of every accepted change with wxEVT_TEXT, as
// an edit box would. Formatting commands (bold, italic, underline, text
// colour) reach it through the command route while its page has the focus.
#pragma once

#include <wx/panel.h>

#include <cstdint>
#include <string>

class wxNotebook;
class wxTextCtrl;
class wxWebView;
class wxWebViewEvent;

namespace duvodi::htmledit {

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
    kMoreColours = 63950
  };

  // `openOnPreview`: the designer's setting UseHTMLControl; the source view
  // otherwise (and always without a browser engine). `sourceId`: the id of
  // the source edit, which callers address as the caption's edit box.
  CHTMLEditCtrl(wxWindow* parent, wxWindowID id, bool openOnPreview = true,
                wxWindowID sourceId = 102);

  // The caption; a text set this way is shown as it is, not rewritten.
  void SetValue(const std::string& text);
  const std::string& GetValue() const { return m_text; }
  bool SetMode(int mode);
  int GetMode() const { return m_mode; }
  // The page has loaded and shows the caption.
  bool IsDocumentValid() const { return m_loaded; }
  wxWebView* GetWebView() const { return m_view; }
  wxTextCtrl* GetSourceEdit() const { return m_source; }
  // A browser editing command on the selection ("bold", "foreColor"...).
  bool ExecCommand(const std::string& command, const std::string& value = {});
  // The text colour command: the remembered colour (0x00BBGGRR) on the selection.
  void ApplyTextColour();
  // Reads the page's body back and accepts it when it changed (the page
  // announces each change itself; tests and commands call it directly).
  void OnContentChanged();
  // After a paste: the page cleaned to the editor's vocabulary, the removed
  // tags reported ("Unsupported Tags"), then read back as a change.
  void CleanPastedContent();
  // A question dropped from the questionnaire tree: "??shortcut??" in place
  // of the selection of the mode shown; false without a mode.
  bool InsertQuestionShortcut(const std::string& shortcut);

 private:
  void OnNavigating(wxWebViewEvent& event);
  void OnLoaded(wxWebViewEvent& event);
  void SetBodyHtml(const std::string& html);
  void NotifyParent();
  void BindFormattingCommands();

  wxNotebook* m_tabs = nullptr;
  wxWebView* m_view = nullptr;
  wxTextCtrl* m_source = nullptr;
  int m_mode = kNone;
  bool m_loaded = false;
  bool m_textPending = false;
  bool m_settingSource = false;
  std::string m_text;
  std::uint32_t m_textColour = 0;
};

}  // namespace duvodi::htmledit
