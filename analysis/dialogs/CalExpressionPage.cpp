/*
 * Edits a script as UTF-8 text and colours it with the same tokenizer that checks it. A typed
 * change restarts a timer whose expiry runs Recolour, while SetScript colours at once. Compiling
 * and computing read the text afresh, so neither waits for the colouring. The tokenizer counts
 * characters and the control counts bytes, so offsets go through BytePosition on the way to the
 * control. The study pointer may be null: names are then unknown and no values are computed.
 */
#include "analysis/dialogs/CalExpressionPage.h"
#include "analysis/shell/PopupMenu.h"

#include <wx/menu.h>

#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/variables/EtudeScriptStudy.h"
#include "analysis/variables/Expression.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Timers.h"

namespace zizuzoz {

wxIMPLEMENT_DYNAMIC_CLASS(CCalExpressionPage, wxStyledTextCtrl);

namespace {

// The control's styles by colour.
enum : int {
  kStylePlain = 0,
  kStyleConstant = 1,
  kStyleKeyword = 2,
  kStyleQuestion = 3,
  kStyleError = 4
};

// Read in both directions: Recolour looks up a style by colour, ColourAt a colour by style. The
// colours must therefore differ from one another, and a colour without a row here is shown as
// plain.
const struct {
  int style;
  std::uint32_t rgb;
} kStyles[] = {{kStylePlain, kColourPlain},
               {kStyleConstant, kColourConstant},
               {kStyleKeyword, kColourKeyword},
               {kStyleQuestion, kColourQuestion},
               {kStyleError, kColourError}};

// 0x123456 gives red 0x12, green 0x34 and blue 0x56.
wxColour ToColour(std::uint32_t rgb) {
  return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// An empty study for a page that has none: every name is unknown.
class CNoStudy : public IScriptStudy {
 public:
  bool FindQuestion(std::string_view, int&) const override { return false; }
  bool IsClosed(int) const override { return false; }
  bool IsNumeric(int) const override { return false; }
  bool IsMultiple(int) const override { return false; }
  int GetResponseCount(int) const override { return 0; }
  SScriptType GetScriptType(int) const override { return {}; }
  std::int32_t GetInterviewCount() const override { return 0; }
  bool ReadClosed(int, CMatriceReponses&, std::string&) override { return false; }
  bool ReadNumeric(int, CVecteur&, std::string&) override { return false; }
};

}  // namespace

CCalExpressionPage::CCalExpressionPage() = default;

CCalExpressionPage::~CCalExpressionPage() = default;

bool CCalExpressionPage::Create(wxWindow* parent, wxWindowID id) {
  if (!wxStyledTextCtrl::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_SUNKEN | wxHSCROLL | wxVSCROLL))
    return false;
  // With the null lexer the control does no styling of its own that could overwrite what Recolour
  // sets.
  SetLexer(wxSTC_LEX_NULL);
  SetWrapMode(wxSTC_WRAP_NONE);
  SetMarginWidth(1, 0);
  // Makes the control's positions equal to byte offsets in the string GetScript returns, which
  // BytePosition relies on.
  SetCodePage(wxSTC_CP_UTF8);
  for (const auto& s : kStyles) StyleSetForeground(s.style, ToColour(s.rgb));
  // Leaves the right button to OnRightDown's menu alone.
  UsePopUp(wxSTC_POPUP_NEVER);
  m_timers = std::make_unique<platform::ui::CWindowTimers>(
      *this, [this](unsigned timer) { OnTimer(timer); });
  Bind(wxEVT_STC_CHANGE, &CCalExpressionPage::OnChange, this);
  Bind(wxEVT_RIGHT_DOWN, &CCalExpressionPage::OnRightDown, this);
  Bind(wxEVT_MENU, &CCalExpressionPage::OnMenu, this);
  return true;
}

void CCalExpressionPage::SetScript(const std::string& text) {
  // Keeps OnChange from starting the timer for text set by the program. It is a counter because
  // Recolour nests inside: 1, 2, 1, then 0.
  ++m_colouring;
  SetText(wxString::FromUTF8(text));
  // Undo must not bring back the script that was loaded before this one.
  EmptyUndoBuffer();
  Recolour();
  --m_colouring;
}

std::string CCalExpressionPage::GetScript() const { return GetText().utf8_string(); }

// Counts lead bytes and skips UTF-8 continuation bytes (10xxxxxx). In "é+1" the bytes are C3 A9 2B
// 31, so index 1 gives byte 2. An index past the end gives the text's size, and so does a negative
// one, since it never matches.
int CCalExpressionPage::BytePosition(const std::string& text, int index) const {
  int chars = 0;
  std::size_t b = 0;
  for (; b < text.size(); ++b) {
    if ((static_cast<unsigned char>(text[b]) & 0xC0) == 0x80) continue;
    if (chars == index) break;
    ++chars;
  }
  return static_cast<int>(b);
}

void CCalExpressionPage::Recolour() {
  ++m_colouring;
  const std::string text = GetScript();
  const int first = GetFirstVisibleLine();
  Freeze();
  std::vector<CElementCompile> none;
  std::vector<SExpressionColour> colours;
  SExpressionError error;
  CNoStudy noStudy;
  std::unique_ptr<CEtudeScriptStudy> study;
  if (m_study) study = std::make_unique<CEtudeScriptStudy>(*m_study);
  // The result is ignored on purpose: half-typed text often has mistakes, and the colours
  // collected are applied all the same.
  TokenizeExpression(text, study ? static_cast<const IScriptStudy&>(*study) : noStudy, none, error,
                     &colours);
  StartStyling(0);
  // Resets the whole text first, so characters outside every coloured range lose the style of an
  // earlier pass.
  SetStyling(static_cast<int>(text.size()), kStylePlain);
  for (const SExpressionColour& c : colours) {
    int style = kStylePlain;
    for (const auto& s : kStyles)
      if (s.rgb == c.rgb) style = s.style;
    const int from = BytePosition(text, c.start);
    StartStyling(from);
    // The length is a difference of two byte positions, because a range with accented letters has
    // more bytes than characters.
    SetStyling(BytePosition(text, c.start + c.length) - from, style);
  }
  if (GetFirstVisibleLine() != first) ScrollLines(first - GetFirstVisibleLine());
  Thaw();
  --m_colouring;
}

// Reads the style held by the control, so text typed since the last Recolour may not have its
// final colour yet.
std::uint32_t CCalExpressionPage::ColourAt(int index) {
  const int style = GetStyleAt(BytePosition(GetScript(), index));
  for (const auto& s : kStyles)
    if (s.style == style) return s.rgb;
  return kColourPlain;
}

void CCalExpressionPage::SelectCharacters(int start, int length) {
  const std::string text = GetScript();
  // Clamped because a negative index would make BytePosition return the end of the text, not its
  // start.
  const int from = BytePosition(text, std::max(start, 0));
  SetSelection(from, BytePosition(text, std::max(start, 0) + std::max(length, 0)));
}

bool CCalExpressionPage::CompileExpression(bool showTokenErrors) {
  const std::string text = GetScript();
  const long selStart = GetSelectionStart(), selEnd = GetSelectionEnd();
  const int first = GetFirstVisibleLine();
  CNoStudy noStudy;
  std::unique_ptr<CEtudeScriptStudy> study;
  if (m_study) study = std::make_unique<CEtudeScriptStudy>(*m_study);
  const IScriptStudy& s = study ? static_cast<const IScriptStudy&>(*study) : noStudy;
  std::vector<CElementCompile> tokens;
  SExpressionError error;
  if (!TokenizeExpression(text, s, tokens, error)) {
    if (showTokenErrors) {
      // Tokenizer positions count from 1, hence the minus one; the token's m_start below is passed
      // on unchanged.
      SelectCharacters(error.position - 1, error.length);
      AfxMessageBox(ExpressionMessageText(error));
    }
    return false;
  }
  if (!CheckExpression(tokens, error)) {
    // A negative token index means no single token is to blame; the selection then stays and only
    // the message appears.
    if (error.token >= 0) {
      const CElementCompile& t = tokens[static_cast<std::size_t>(error.token)];
      SelectCharacters(t.m_start, t.m_length);
    }
    AfxMessageBox(ExpressionMessageText(error));
    return false;
  }
  // Puts back the user's selection, then the scroll position, which setting a selection can move.
  SetSelection(selStart, selEnd);
  if (GetFirstVisibleLine() != first) ScrollLines(first - GetFirstVisibleLine());
  return true;
}

bool CCalExpressionPage::ComputeValues(std::vector<double>& values) {
  values.clear();
  if (!m_study) return false;
  CEtudeScriptStudy study(*m_study);
  SExpressionError error;
  std::string readError;
  if (ComputeExpressionValues(GetScript(), study, values, error, &readError)) return true;
  // Only a failure to read answers is reported here. A mistake in the text returns false silently;
  // CompileExpression is the call that shows it.
  if (!readError.empty()) AfxMessageBox(readError);
  return false;
}

void CCalExpressionPage::OnChange(wxStyledTextEvent& event) {
  event.Skip();
  if (m_colouring || !m_timers) return;
  // Restarting the delay colours once per burst: changes at 0 and 300 ms lead to one pass at about
  // 800 ms.
  m_timers->KillTimer(kColourTimer);
  m_timers->SetTimer(kColourTimer, kColourDelay);
}

void CCalExpressionPage::OnTimer(unsigned id) {
  if (id != kColourTimer) return;
  Recolour();
  m_timers->KillTimer(kColourTimer);
}

void CCalExpressionPage::OnRightDown(wxMouseEvent& event) {
  wxMenu menu;
  if (!platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(), kMenu, 0)) return;
  // Greyed without a study, as there is nothing to choose from. RunCommand tests again because it
  // can be called without the menu.
  menu.Enable(platform::ui::WxId(ID_INSERT_QUESTION), m_study != nullptr);
  RunPopupMenu(*this, menu, event.GetPosition());
}

void CCalExpressionPage::OnMenu(wxCommandEvent& event) {
  RunCommand(static_cast<int>(platform::ui::CommandId(event.GetId())));
}

void CCalExpressionPage::RunCommand(int id) {
  switch (id) {
    case 57635:
      Cut();
      break;
    case 57634:
      Copy();
      break;
    case 57637:
      Paste();
      break;
    case ID_INSERT_QUESTION: {
      if (!m_study) break;
      CSelectQuestionDlg dialog(*m_study, 5, nullptr, this);
      if (dialog.DoModal() == IDOK && dialog.GetQuestion())
        ReplaceSelection(wxString::FromUTF8("??" + dialog.GetQuestion()->GetShortcut() + "??"));
      break;
    }
    case ID_COMPILE:
      // CompileExpression reports mistakes itself, so only success needs a message here.
      if (CompileExpression(true)) AfxMessageBox(static_cast<unsigned>(kMsgNoMistake));
      break;
    default:
      break;
  }
}

}  // namespace zizuzoz
