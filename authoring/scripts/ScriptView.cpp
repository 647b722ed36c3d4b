/*
 * Turns script text into a coloured, checkable editor on top of the Scintilla control. An edit
 * reaches OnModified, which starts a one-shot timer, and when it fires Recolour hands the text to
 * the language, which calls ColourToken back for its tokens. The control counts UTF-8 bytes while
 * the script rules count characters, so offsets are converted wherever the two meet. m_colouring
 * marks the text and style changes the view makes itself, so that OnModified does not take them
 * for edits.
 */
#include "authoring/scripts/ScriptView.h"

#include <algorithm>
#include <memory>

#include "authoring/scripts/ScriptRules.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/Builtins.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/Token.h"

namespace duvodi::scripts {

namespace {

// Splits 0xRRGGBB into its three bytes: 0x7800C8 gives red 120, green 0, blue 200.
wxColour Colour(std::uint32_t rgb) {
  return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Styles 0..7 are the colour groups; 8 the error annotation.
constexpr int kAnnotationStyle = 8;

// What ColourToken needs, passed through the colouriser as an untyped pointer. The pointers are
// borrowed from Recolour and hold only during its call.
struct SColourRun {
  wxStyledTextCtrl* view;
  const std::string* text;
  std::vector<int> byteOfChar;
};

// Token positions come in characters. In "é=1" the map is 0, 2, 3, 4, so the token at character 1
// of length 1 is styled from byte 2 for one byte.
void ColourToken(void* context, int kind, int start, int length) {
  auto& run = *static_cast<SColourRun*>(context);
  // The map has one entry more than there are characters, for the end of the text.
  const int count = static_cast<int>(run.byteOfChar.size()) - 1;
  if (start < 0 || length <= 0 || start >= count) return;
  // A token reaching past the text is cut at its end, which keeps the index within the map.
  const int end = std::min(count, start + length);
  const int from = run.byteOfChar[static_cast<std::size_t>(start)];
  run.view->StartStyling(from);
  run.view->SetStyling(run.byteOfChar[static_cast<std::size_t>(end)] - from, StyleOfKind(kind));
}

}  // namespace

CScriptView::CScriptView(wxWindow* parent, int id)
    : wxStyledTextCtrl(parent, id, wxDefaultPosition, wxSize(10, 10),
                       wxBORDER_SUNKEN | wxVSCROLL | wxWANTS_CHARS),
      m_timer(this) {
  SetEOLMode(wxSTC_EOL_LF);
  SetWrapMode(wxSTC_WRAP_NONE);
  // With the container lexer the control colours nothing by itself; the styles come from Recolour.
  SetLexer(wxSTC_LEX_CONTAINER);
  SetMarginWidth(1, 0);
  SetUseTabs(false);
  const wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
  for (int style = 0; style < kStyleCount; ++style) {
    StyleSetFont(style, font);
    // One sample kind for each colour group, in the order of the style numbers: style 2 takes the
    // colour of kind 3. The order must agree with StyleOfKind, or tokens show another group's
    // colour.
    static constexpr int kinds[kStyleCount] = {0, 1, 3, 4, 5, 10, 18, 25};
    StyleSetForeground(style, Colour(ColourOfKind(kinds[style])));
  }
  StyleSetFont(wxSTC_STYLE_DEFAULT, font);
  StyleSetForeground(kAnnotationStyle, wxColour(200, 0, 0));
  StyleSetBackground(kAnnotationStyle, wxColour(255, 240, 240));
  StyleSetItalic(kAnnotationStyle, true);
  AnnotationSetVisible(wxSTC_ANNOTATION_BOXED);
  IndicatorSetStyle(kErrorIndicator, wxSTC_INDIC_SQUIGGLE);
  IndicatorSetForeground(kErrorIndicator, wxColour(255, 0, 0));
  AutoCompSetIgnoreCase(true);
  // ShowCompletion joins its names with this same character; the control's default, a space, would
  // split a name containing one.
  AutoCompSetSeparator('\n');
  // Only text changes raise the modified event, so styling and annotations do not restart the
  // colouring delay.
  SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT);
  Bind(wxEVT_STC_MODIFIED, &CScriptView::OnModified, this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Recolour(); });
  Bind(wxEVT_KEY_DOWN, &CScriptView::OnKey, this);
  // Enter starts a new line here, never the dialog's default button.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers()) {
      // With the completion list open, Enter takes the chosen name instead of breaking the line.
      // Returning without Skip ends the handling of the key here.
      if (AutoCompActive())
        AutoCompComplete();
      else
        NewLine();
      return;
    }
    event.Skip();
  });
  // Only plain text is ever inserted: the control keeps no formatting.
}

void CScriptView::SetScriptText(const std::string& text) {
  m_colouring = true;
  SetText(wxString::FromUTF8(ToLf(text)));
  // Undo cannot go back to the text shown before this one.
  EmptyUndoBuffer();
  m_colouring = false;
  m_timer.Stop();
  Recolour();
}

std::string CScriptView::GetScriptText() const { return GetText().utf8_string(); }

bool CScriptView::Recolour() {
  m_timer.Stop();
  m_colouring = true;
  ++m_recolours;
  const std::string text = GetScriptText();
  SColourRun run{this, &text, {}};
  run.byteOfChar.reserve(text.size() + 1);
  // Bytes of the form 10xxxxxx continue a character, so only the first byte of each character is
  // recorded.
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      run.byteOfChar.push_back(static_cast<int>(i));
  run.byteOfChar.push_back(static_cast<int>(text.size()));
  // Styles change, never the text: the selection and the top line stay.
  StartStyling(0);
  // Everything falls back to style 0 first, so text no token covers does not keep a colour from an
  // earlier pass.
  SetStyling(static_cast<int>(text.size()), 0);
  CMasqueRWLanguage language(m_questionnaire, -1);
  const bool ok = language.ColorizeScript(text, &ColourToken, &run);
  m_colouring = false;
  return ok;
}

void CScriptView::OnModified(wxStyledTextEvent& event) {
  event.Skip();
  if (m_colouring) return;
  // The marked offsets no longer fit the text once it is edited.
  if (m_errorFirst != m_errorLast) ClearError();
  // Each edit restarts the delay, so a burst of typing is coloured once, after its last change.
  m_timer.StartOnce(kColourDelayMs);
}

void CScriptView::SelectChars(int first, int last) {
  const std::string text = GetScriptText();
  SetSelection(ByteOfChar(text, first), ByteOfChar(text, last));
  EnsureCaretVisible();
}

void CScriptView::MarkError(int first, int last, const std::string& message) {
  ClearError();
  const std::string text = GetScriptText();
  const int from = ByteOfChar(text, first), to = ByteOfChar(text, last);
  m_errorFirst = first;
  m_errorLast = last;
  SetIndicatorCurrent(kErrorIndicator);
  // An empty part still asks for one byte of underline, while the selection below stays empty.
  IndicatorFillRange(from, std::max(1, to - from));
  const int line = LineFromPosition(from);
  AnnotationSetText(line, wxString::FromUTF8(message));
  AnnotationSetStyle(line, kAnnotationStyle);
  SetSelection(from, to);
  EnsureCaretVisible();
}

void CScriptView::ClearError() {
  // Clearing a range acts on the current indicator, so it has to be chosen first.
  SetIndicatorCurrent(kErrorIndicator);
  IndicatorClearRange(0, GetLength());
  AnnotationClearAll();
  m_errorFirst = m_errorLast = 0;
}

void CScriptView::InsertAtSelection(const std::string& text) {
  ReplaceSelection(wxString::FromUTF8(text));
}

void CScriptView::InsertAtPoint(const std::string& text, const wxPoint& screen) {
  const wxPoint client = ScreenToClient(screen);
  int position = PositionFromPoint(client);
  // A point that yields no position puts the text at the end.
  if (position < 0) position = GetLength();
  // Collapsing the selection makes the replacement a plain insertion; otherwise the selected text
  // would be lost.
  SetSelection(position, position);
  ReplaceSelection(wxString::FromUTF8(text));
}

// Reads the style last applied, which can be out of date while a colouring is pending.
int CScriptView::StyleOfChar(int index) {
  const std::string text = GetScriptText();
  return GetStyleAt(ByteOfChar(text, index));
}

void CScriptView::OnKey(wxKeyEvent& event) {
  // The modifiers must be exactly Ctrl; other combinations go on to the control. Without Skip, no
  // space is typed.
  if (event.GetKeyCode() == WXK_SPACE && event.GetModifiers() == wxMOD_CONTROL) {
    ShowCompletion();
    return;
  }
  event.Skip();
}

void CScriptView::ShowCompletion() {
  // The word before the caret, without a question marker.
  const int caret = GetCurrentPos();
  const int start = WordStartPosition(caret, true);
  std::vector<std::string> names;
  if (m_questionnaire)
    for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i)
      names.push_back(m_questionnaire->GetQuestion(i).GetShortcut());
  for (const SBuiltin& b : ScriptBuiltins())
    if (b.name) names.push_back(b.name);
  // The modules the script declares or uses, with their functions and variables.
  {
    CMasqueRWLanguage language(m_questionnaire, -1);
    CPrecompiledScript compiled;
    int code = 0, position = 0, length = 0;
    std::unique_ptr<CToken> result;
    // Run only for the modules it gathers in `compiled`; the verdict and the error position are
    // not used.
    language.VerifyScript(GetScriptText(), compiled, code, position, length, result);
    for (const CPrecompiledScript::SModule& module : compiled.m_modules) {
      names.push_back(module.name);
      for (const auto& f : module.functions) names.push_back(module.name + "." + f.name);
      for (const auto& v : module.variables) names.push_back(module.name + "." + v.name);
    }
  }
  // The control expects a sorted list, and its matching ignores case, so the order does too.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CNuvraLanguage::CStringCompareNoCaseLessThan()(a, b);
  });
  // Only identical spellings are merged; names differing in case both stay.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  wxString list;
  for (const std::string& n : names) {
    if (n.empty()) continue;
    if (!list.empty()) list += '\n';
    list += wxString::FromUTF8(n);
  }
  AutoCompShow(caret - start, list);
}

}  // namespace duvodi::scripts
