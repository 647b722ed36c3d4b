/*
 * Implements the input pages that the bottom page shows for a slot: chapter, date, number, open
 * text and closed codes. Fill receives the engine and slot and loads the stored answer with
 * m_loading set, so that loading is not taken for typing. Typing flags the interview as modified,
 * and a full box can move on by itself; keys become messages to the bottom page, which does the
 * moving. A move that starts in a text event is deferred until the event is over, and TypedAhead
 * carries a key that arrives before then to the box it was meant for.
 */
#include "authoring/fastentry/FastEntryPages.h"

#include <algorithm>
#include <cmath>

#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/datetime.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryDlg.h"
#include "authoring/fastentry/FastEntryMessages.h"
#include "authoring/fastentry/FastFinder.h"
#include "authoring/properties/NewSemiOpenDlg.h"
#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Police.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;
using ui::LPARAM;
using ui::LRESULT;
using ui::WPARAM;
using platform::strings::LoadString;

namespace {

// The engine's texts are UTF-8; these two convert at the border with the controls.
wxString W(const std::string& s) { return wxString::FromUTF8(s); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

// OLE dates (days since 30 December 1899) as the edits' local date-times.
wxDateTime FromOle(double ole) {
  const double whole = std::floor(ole);
  int y = 0, m = 0, d = 0;
  nuvdate::CivilFromDays(static_cast<long>(whole), y, m, d);
  // The fraction is the time of day: 0.75 of 86400 seconds is 64800, or 18:00.
  long secs = std::lround((ole - whole) * 86400.0);
  // Rounding can reach a full day, as 0.999999 does, and hour 24 is no valid time; it becomes
  // 23:59:59.
  if (secs >= 86400) secs = 86399;
  // The toolkit's months start at 0, hence m - 1.
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), static_cast<wxDateTime::Month>(m - 1), y,
                    static_cast<wxDateTime::wxDateTime_t>(secs / 3600), static_cast<wxDateTime::wxDateTime_t>(secs / 60 % 60),
                    static_cast<wxDateTime::wxDateTime_t>(secs % 60));
}

}  // namespace

// ---- caption ----

CFastEntryLabel::CFastEntryLabel(wxWindow* parent, int id, bool focusable)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, focusable ? wxWANTS_CHARS : 0), m_focusable(focusable) {
  // Needed for the buffered paint DC below. The toolkit then erases nothing, so OnPaint has to
  // fill the whole area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CFastEntryLabel::OnPaint, this);
  // A focusable caption is redrawn on both focus changes, so that the focus rectangle appears and
  // goes away.
  if (focusable) {
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
  }
}

void CFastEntryLabel::SetHtml(const std::string& text) {
  m_text = text;
  Refresh();
}

// Background first, then the text clipped to the window, and the focus rectangle last so that
// nothing covers it.
void CFastEntryLabel::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);
  wxDCClipper clip(dc, wxRect(0, 0, size.x, size.y));
  CHTMLDrawer::DrawHTMLText(dc, m_text, CPolice("Microsoft Sans Serif", 10), 0, CRectPixels{0, 0, size.x, size.y}, 0);
  if (m_focusable && HasFocus()) wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(1, 1, size.x - 2, size.y - 2));
}

// ---- page base ----

CFastEntryPage::CFastEntryPage(CFastEntryBottomPage* bottom, int templateId)
    : wxPanel(bottom, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), m_bottom(bottom) {
  (void)templateId;
  // Starts hidden, as the pages share the bottom page's space.
  Hide();
}

// Null without an engine, for a slot outside the interview, or for a slot whose question index is
// not in the questionnaire. Callers have to test for it.
const CQuestion* CFastEntryPage::Question() const {
  if (!m_engine || m_index < 0 || m_index >= m_engine->GetNbreReponse()) return nullptr;
  const int qi = m_engine->GetReponse(m_index).GetQuestionIndex();
  const CQuestionnaire* q = m_engine->GetQuestionnaire();
  return q && qi >= 0 && qi < q->GetNbreQuestion() ? &q->GetQuestion(qi) : nullptr;
}

// Uses m_engine and m_index, so Fill must set both before asking for the caption.
std::string CFastEntryPage::Caption() const {
  const CQuestion* q = Question();
  return q ? m_engine->TraduireLibelle(q->GetLongCaption(), m_index, 0, -1, nullptr, nullptr) : std::string();
}

// Counts the key twice over, in the interview's total and in the current session, then updates the
// display.
void CFastEntryPage::CountKey() {
  if (!m_engine) return;
  ++m_engine->m_keyStrokes;
  m_engine->m_keyInSession.AddKeyStrokeCount(1);
  m_bottom->ShowKeyStrokes();
}

// The message is handled before this returns, so the bottom page may already show another slot
// when the caller goes on.
long CFastEntryPage::Send(unsigned message, long lParam) { return ui::SendMessage(m_bottom, message, 0, lParam); }

// Returns true when the key has been used up. F10 is counted as a keystroke here, F7 and F8 are
// not; the chapter and closed pages treat F10 themselves.
bool CFastEntryPage::CommonKey(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_F7: Send(fastentry::kSetBookmark, m_engine ? m_engine->m_currentPosition : -1); return true;
    case WXK_F8: Send(fastentry::kGotoBookmark); return true;
    case WXK_F10: CountKey(); Send(fastentry::kFirstUnanswered); return true;
    case WXK_CANCEL: return true;
    default: return false;
  }
}

// Queues work to run after the current event. When several pieces are queued, the first
// RunDeferred does them all and later calls find nothing left.
void CFastEntryPage::Defer(std::function<void()> work) {
  m_deferred.push_back(std::move(work));
  CallAfter([this] { RunDeferred(); });
}

void CFastEntryPage::RunDeferred() {
  std::vector<std::function<void()>> work;
  // The queue is emptied before the work runs, so work that defers more adds to a fresh queue and
  // not to the vector being looped over.
  work.swap(m_deferred);
  for (auto& w : work) w();
}

// Handles a key that comes in while a move is still queued. The move is run at once, and if it
// changed the focus the key is given to the new control. For example, the tenth date character
// queues the step to the time box, and an eleventh key typed at once lands there. False means the
// key still belongs to the page that received it.
bool CFastEntryPage::TypedAhead(wxKeyEvent& event) {
  if (m_deferred.empty()) return false;
  wxWindow* const before = FindFocus();
  RunDeferred();
  wxWindow* focus = FindFocus();
  if (!focus || focus == before) return false;
  wxKeyEvent again(event);
  again.SetEventObject(focus);
  // Lets the copied event climb from the new control to its page, whose OnKey sees it as an
  // ordinary key.
  again.ResumePropagation(wxEVENT_PROPAGATE_MAX);
  if (focus->GetEventHandler()->ProcessEvent(again)) return true;
  // Left to the box itself: its typing, done as the toolkit does it (the text
  // changed, the caret after it, then one notice of the change).
  auto* edit = dynamic_cast<wxTextCtrl*>(focus);
  // A key no handler took has nothing to edit here, and is dropped.
  if (!edit) return true;
  long from = 0, to = 0;
  edit->GetSelection(&from, &to);
  wxString text = edit->GetValue();
  // The key's event gives a letter's capital; its case is the shift's.
  wxChar c = event.GetUnicodeKey();
  // Shift and Caps Lock cancel each other out: one of them alone gives a capital, both together a
  // small letter.
  if (wxIsalpha(c)) c = event.ShiftDown() != wxGetKeyState(WXK_CAPITAL) ? wxToupper(c) : wxTolower(c);
  if (event.GetKeyCode() == WXK_BACK) {
    // Backspace without a selection takes the character to the left of the caret; at the start of
    // the text there is none, and nothing happens.
    if (to == from && from > 0) --from;
    if (to == from) return true;
    text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  } else if (c >= 32 && !event.ControlDown() && !event.AltDown()) {
    // A selection is replaced by the character, as in normal typing, and the caret goes after it.
    text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), wxString(c));
    ++from;
  } else {
    return true;
  }
  // ChangeValue raises no text event, so one is sent by hand. It must come after the caret is
  // placed, because the pages' handlers read the insertion point to decide whether the box is
  // full.
  edit->ChangeValue(text);
  edit->SetInsertionPoint(from);
  wxCommandEvent changed(wxEVT_TEXT, edit->GetId());
  changed.SetEventObject(edit);
  changed.SetString(text);
  edit->HandleWindowEvent(changed);
  return true;
}

// The selection waits until the focus event is over. If the text has changed by then, a key was
// typed in between, and selecting it would let the next key overwrite it.
void CFastEntryPage::SelectAllOnFocus(wxTextCtrl* edit) {
  edit->CallAfter([edit, before = edit->GetValue()] {
    if (edit->GetValue() == before) edit->SelectAll();
  });
}

// ---- chapter ----

CFastEntryChapterPage::CFastEntryChapterPage(CFastEntryBottomPage* bottom) : CFastEntryPage(bottom, IDD) {
  // A chapter has no input box, so its caption takes the focus in order for the page to receive
  // keys.
  m_caption = new CFastEntryLabel(this, IDC_CAPTION, true);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize s = GetClientSize();
    m_caption->SetSize(10, 10, std::max(1, s.x - 20), std::max(1, s.y - 20));
    e.Skip();
  });
  Bind(wxEVT_CHAR_HOOK, &CFastEntryChapterPage::OnKey, this);
}

void CFastEntryChapterPage::Fill(CMasqueSaisie* engine, int slot) {
  // Engine and slot come first, as Caption reads them.
  m_engine = engine;
  m_index = slot;
  m_caption->SetHtml(Caption());
}

void CFastEntryChapterPage::FocusInput() { m_caption->SetFocus(); }

// Unlike the other pages, this one counts no keystrokes; F10 is sent directly because CommonKey
// would count it.
void CFastEntryChapterPage::OnKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_F7 || key == WXK_F8 || key == WXK_CANCEL) {
    CommonKey(event);
  } else if (key == WXK_F10) {
    Send(fastentry::kFirstUnanswered);
  } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_PAGEDOWN || (key == WXK_TAB && !event.ShiftDown())) {
    Send(fastentry::kNext);
  } else if (key == WXK_PAGEUP || key == WXK_TAB) {
    Send(fastentry::kBack);
  } else {
    event.Skip();
  }
}

// ---- date ----

CFastEntryDatePage::CFastEntryDatePage(CFastEntryBottomPage* bottom) : CFastEntryPage(bottom, IDD) {
  m_caption = new CFastEntryLabel(this, IDC_CAPTION, false);
  // The two style flags deliver Enter and Tab to the page instead of leaving them to dialog
  // navigation.
  m_date = new wxTextCtrl(this, IDC_DATE, wxString(), wxPoint(10, 90), wxSize(140, 25), wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
  m_time = new wxTextCtrl(this, IDC_TIME, wxString(), wxPoint(160, 90), wxSize(140, 25), wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    m_caption->SetSize(10, 10, std::max(1, GetClientSize().x - 20), 70);
    e.Skip();
  });
  Bind(wxEVT_CHAR_HOOK, &CFastEntryDatePage::OnKey, this);
  for (wxTextCtrl* edit : {m_date, m_time}) {
    edit->Bind(wxEVT_SET_FOCUS, [edit](wxFocusEvent& e) {
      e.Skip();
      SelectAllOnFocus(edit);
    });
    edit->Bind(wxEVT_TEXT, [this, edit](wxCommandEvent&) {
      if (m_loading) return;
      m_bottom->FlagInterviewModified();
      // Ten date characters or five time characters move on by themselves.
      const long limit = edit == m_date ? 9 : 4;
      // A caret past 9 means ten characters, as in 31/12/1999, and past 4 means five, as in 23:59.
      // The move is deferred because this text event is still being handled.
      if (edit->GetInsertionPoint() > limit && edit->HasFocus()) Defer([this] { Forward(); });
    });
  }
}

// Kind 1 shows the date box alone, 2 the time box alone, and 0 both; without a question it is 0.
std::int16_t CFastEntryDatePage::DateKind() const {
  const CQuestion* q = Question();
  return q ? q->m_dateKind : 0;
}

std::string CFastEntryDatePage::FormatDatePart(double ole) { return FormatTypedDate(ole, LocaleDateFormat()); }
// Shows hours and minutes only, so seconds of a stored time are not displayed.
std::string CFastEntryDatePage::FormatTimePart(double ole) { return U(FromOle(ole).Format("%H:%M")); }

bool CFastEntryDatePage::ParseDatePart(const std::string& text, double& ole) {
  return ParseTypedDate(text, LocaleDateFormat(), ole);
}

bool CFastEntryDatePage::ParseTimePart(const std::string& text, double& ole) {
  return ParseTypedTime(text, ole);
}

void CFastEntryDatePage::Fill(CMasqueSaisie* engine, int slot) {
  m_engine = engine;
  m_index = slot;
  m_caption->SetHtml(Caption());
  const std::int16_t kind = DateKind();
  // The box that is not asked for is hidden but still exists; ReadValue goes by the kind and
  // ignores what it contains.
  m_date->Show(kind != 2);
  m_time->Show(kind != 1);
  m_loading = true;
  m_date->ChangeValue(wxString());
  m_time->ChangeValue(wxString());
  double value = 0;
  const std::string& stored = engine->GetReponse(slot).GetReponse();
  // An empty, unreadable or unset answer leaves both boxes blank.
  if (!stored.empty() && CMasqueSaisie::ParseDate(stored, engine->GetLanguage(), value) && value != nuv::kNotSet) {
    m_date->ChangeValue(W(FormatDatePart(value)));
    m_time->ChangeValue(W(FormatTimePart(value)));
  }
  m_loading = false;
}

void CFastEntryDatePage::FocusInput() { (DateKind() == 2 ? m_time : m_date)->SetFocus(); }

// False means that a typed text could not be read as a date or time. Blank boxes are valid and
// give true with an empty text, so the caller can tell "nothing entered" from "wrong". With report
// set, the faulty box also gets a message and the focus.
bool CFastEntryDatePage::ReadValue(bool report, std::string& text) {
  text.clear();
  double date = nuv::kNotSet, time = nuv::kNotSet;
  const std::int16_t kind = DateKind();
  auto read = [&](wxTextCtrl* edit, bool isDate, double& part) {
    const std::string typed = U(edit->GetValue());
    // A box with nothing but blanks is accepted, and its part stays unset.
    if (wxString(W(typed)).Strip(wxString::both).empty()) return true;
    if (isDate ? ParseDatePart(typed, part) : ParseTimePart(typed, part)) return true;
    if (report) {
      AfxMessageBox(LoadString(isDate ? 64400 : 64401), MB_OK | MB_ICONEXCLAMATION);
      edit->SetFocus();
    }
    return false;
  };
  if (kind != 2 && !read(m_date, true, date)) return false;
  if (kind != 1 && !read(m_time, false, time)) return false;
  if (date == nuv::kNotSet && time == nuv::kNotSet) return true;
  // When one of the two parts is missing it counts as 0, so a date without a time is stored at
  // midnight.
  const double value = CQuestion::CombineDateTime(kind, date == nuv::kNotSet ? 0 : date, time == nuv::kNotSet ? 0 : time);
  // The engine's stored form, which it reads back whatever the language.
  text = CMasqueSaisie::FormatDate(value);
  return true;
}

// Goes from date to time when both are asked, and otherwise on to the next question.
void CFastEntryDatePage::Forward() {
  if (FindFocus() == m_date && DateKind() == 0) m_time->SetFocus();
  else Send(fastentry::kNext);
}

void CFastEntryDatePage::OnKey(wxKeyEvent& event) {
  // Has to come before any other test, as the key may belong to a box the queued move is about to
  // focus.
  if (TypedAhead(event)) return;
  const int key = event.GetKeyCode();
  if (CommonKey(event)) return;
  // Counts editing, moving and printable keys; characters typed with Ctrl held are left out.
  if (key == WXK_BACK || key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_PAGEUP ||
      key == WXK_PAGEDOWN || (event.GetUnicodeKey() >= 32 && !event.ControlDown()))
    CountKey();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || (key == WXK_TAB && !event.ShiftDown())) {
    Forward();
  } else if (key == WXK_TAB) {
    // Shift+Tab mirrors Forward: from time to date when both are asked, otherwise to the previous
    // question.
    if (FindFocus() == m_time && DateKind() == 0) m_date->SetFocus();
    else Send(fastentry::kBack);
  } else if (key == WXK_PAGEUP) {
    Send(fastentry::kBack);
  } else if (key == WXK_PAGEDOWN) {
    Send(fastentry::kNext);
  } else {
    event.Skip();
  }
}

// ---- numeric ----

CFastEntryNumericPage::CFastEntryNumericPage(CFastEntryBottomPage* bottom) : CFastEntryPage(bottom, IDD) {
  m_caption = new CFastEntryLabel(this, IDC_CAPTION, false);
  m_edit = new wxTextCtrl(this, IDC_EDIT, wxString(), wxPoint(10, 90), wxSize(200, 22), wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const int w = std::max(1, GetClientSize().x - 20);
    m_caption->SetSize(10, 10, w, 70);
    m_edit->SetSize(10, 90, w, 22);
    e.Skip();
  });
  Bind(wxEVT_CHAR_HOOK, &CFastEntryNumericPage::OnKey, this);
  m_edit->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    SelectAllOnFocus(m_edit);
  });
  m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (m_loading) return;
    m_bottom->FlagInterviewModified();
    long from = 0, to = 0;
    m_edit->GetSelection(&from, &to);
    // A negative m_advance turns the automatic step off. With a length of 2, typing 42 puts the
    // caret at 2 and queues the move. The focus test leaves out changes made while the user is
    // elsewhere.
    if (m_advance >= 0 && std::max(to, m_edit->GetInsertionPoint()) >= m_advance && m_edit->HasFocus())
      Defer([this] { Send(fastentry::kNext); });
  });
}

// A number not yet reached shows blank, and one reached without an answer shows the question's
// GetNREntry text. For a counting loop the box shows how many values the loop holds: three values
// give 3, and none gives 0 once the slot has been reached.
void CFastEntryNumericPage::Fill(CMasqueSaisie* engine, int slot) {
  m_engine = engine;
  m_index = slot;
  m_caption->SetHtml(Caption());
  std::string text;
  // The page is used again for other questions, so the former one's length must not remain.
  m_advance = -1;
  const CQuestion* q = Question();
  const CReponse& r = engine->GetReponse(slot);
  if (q && q->EstQuestion() && q->GetTypeQuestion() == nuv::kTypeNumeric) {
    if (r.GetState() != CReponse::kNotReached) text = r.GetReponse().empty() ? q->GetNREntry() : r.GetReponse();
    m_advance = NumericAdvanceLength(*q);
  } else if (q && q->EstBoucle() && q->GetTypeQuestion() == nuv::kLoopCounter) {
    std::vector<std::int32_t> values;
    engine->DonnerTouteReponseBoucle(slot, values);
    if (!values.empty() || r.GetState() != CReponse::kNotReached) text = std::to_string(values.size());
    m_advance = NumericAdvanceLength(*q);
  }
  m_loading = true;
  m_edit->ChangeValue(W(text));
  m_loading = false;
  // With the text selected, the first key typed replaces the old answer.
  m_edit->SelectAll();
}

void CFastEntryNumericPage::FocusInput() { m_edit->SetFocus(); }
std::string CFastEntryNumericPage::GetEditText() const { return U(m_edit->GetValue()); }

void CFastEntryNumericPage::OnKey(wxKeyEvent& event) {
  if (TypedAhead(event)) return;
  const int key = event.GetKeyCode();
  if (CommonKey(event)) return;
  if (key == WXK_BACK || key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_PAGEUP ||
      key == WXK_PAGEDOWN || (event.GetUnicodeKey() >= 32 && !event.ControlDown()))
    CountKey();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_PAGEDOWN || (key == WXK_TAB && !event.ShiftDown()))
    Send(fastentry::kNext);
  else if (key == WXK_TAB || key == WXK_PAGEUP)
    Send(fastentry::kBack);
  else
    event.Skip();
}

// ---- open ----

namespace {

// Gives the finder access to a text control through its own interface. It holds a reference only,
// and is made on the stack for the length of one call.
class CTextCtrlFinderEdit : public IFinderEdit {
 public:
  explicit CTextCtrlFinderEdit(wxTextCtrl& edit) : m_edit(edit) {}
  std::string GetText() const override { return U(m_edit.GetValue()); }
  long GetSelectionStart() const override {
    long from = 0, to = 0;
    m_edit.GetSelection(&from, &to);
    return from;
  }
  // The part from the given position on is left selected, so the next typed character replaces the
  // proposal. ChangeValue raises no text event, which keeps Complete from being started again by
  // its own result.
  void SetTextSelectFrom(const std::string& text, long from) override {
    m_edit.ChangeValue(W(text));
    m_edit.SetSelection(from, m_edit.GetLastPosition());
    m_edit.ShowPosition(from);
  }

 private:
  wxTextCtrl& m_edit;
};

}  // namespace

CFastEntryOpenPage::CFastEntryOpenPage(CFastEntryBottomPage* bottom) : CFastEntryPage(bottom, IDD) {
  m_caption = new CFastEntryLabel(this, IDC_CAPTION, false);
  m_edit = new wxTextCtrl(this, IDC_EDIT, wxString(), wxPoint(10, 90), wxSize(200, 60),
                          wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize s = GetClientSize();
    const int w = std::max(1, s.x - 20);
    m_caption->SetSize(10, 10, w, 70);
    m_edit->SetSize(10, 90, w, std::max(20, s.y - 100));
    e.Skip();
  });
  Bind(wxEVT_CHAR_HOOK, &CFastEntryOpenPage::OnKey, this);
  // A change made by the user flags the interview and then lets the finder, if the question has
  // one, complete the typed beginning.
  m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (m_loading) return;
    m_bottom->FlagInterviewModified();
    if (m_finder) {
      CTextCtrlFinderEdit edit(*m_edit);
      m_finder->Complete(edit);
    }
  });
}

CFastEntryOpenPage::~CFastEntryOpenPage() = default;

void CFastEntryOpenPage::Fill(CMasqueSaisie* engine, int slot) {
  m_engine = engine;
  m_index = slot;
  m_caption->SetHtml(Caption());
  const CQuestion* q = Question();
  const std::string& stored = engine->GetReponse(slot).GetReponse();
  // Dropped before the test below, so that an earlier question's finder does not serve one that
  // has none. A finder needs both a base and a query.
  m_finder.reset();
  if (q && !q->m_fastFinderBase.empty() && !q->m_fastFinderQuery.empty()) {
    // Answers enter the connection text as braced attribute values and the
    // query as bound parameters: neither can change what is opened or run.
    const std::string source =
        engine->TraduireLibelle(q->m_fastFinderBase, slot, CMasqueSaisie::kCaptionOdbcAttribute, -1, nullptr, nullptr);
    std::vector<SOdbcParameter> parameters;
    const std::string query = engine->TraduireRequete(q->m_fastFinderQuery, slot, parameters);
    m_finder = std::make_unique<CFastFinder>(source, query, std::move(parameters), stored);
  }
  m_loading = true;
  m_edit->ChangeValue(W(stored));
  m_loading = false;
  m_edit->SelectAll();
}

void CFastEntryOpenPage::FocusInput() { m_edit->SetFocus(); }
std::string CFastEntryOpenPage::GetEditText() const { return U(m_edit->GetValue()); }

// No TypedAhead here, because this page defers no moves: a text has no length at which it is
// complete.
void CFastEntryOpenPage::OnKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (CommonKey(event)) return;
  if (key == WXK_BACK || key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_PAGEUP ||
      key == WXK_PAGEDOWN || (event.GetUnicodeKey() >= 32 && !event.ControlDown()))
    CountKey();
  if (key == WXK_BACK) {
    // With "ris" proposed and selected after a typed "Pa", one Backspace leaves "Pa". With no
    // selection the edit deletes as usual.
    long from = 0, to = 0;
    m_edit->GetSelection(&from, &to);
    if (to > from) {
      // The proposed rest goes without deleting a typed character.
      m_edit->Remove(from, to);
      return;
    }
    event.Skip();
  } else if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.ControlDown()) {
    // Plain Enter moves on to the next question, so a line break within the answer takes
    // Ctrl+Enter.
    m_edit->WriteText("\n");
  } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_PAGEDOWN || (key == WXK_TAB && !event.ShiftDown())) {
    Send(fastentry::kNext);
  } else if (key == WXK_TAB || key == WXK_PAGEUP) {
    Send(fastentry::kBack);
  } else if ((key == WXK_UP || key == WXK_DOWN) && m_finder) {
    // Up and Down step through the finder's matches. Without a finder they fall to the last branch
    // and move the caret.
    CTextCtrlFinderEdit edit(*m_edit);
    if (key == WXK_UP) m_finder->PreviousMatch(edit);
    else m_finder->NextMatch(edit);
  } else {
    event.Skip();
  }
}

// ---- closed list ----

CFastEntryClosedList::CFastEntryClosedList(wxWindow* parent, int id)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME) {}

// Keeps the pointer to the codes without copying them, so they must outlive their use by the list;
// the closed page passes its own member. The excluded flags are brought to one per response, with
// missing ones counted as not excluded, and all ticks are cleared.
void CFastEntryClosedList::LoadResponses(const SEntryCodes* codes, std::vector<std::uint8_t> excluded) {
  m_codes = codes;
  const std::size_t n = codes ? codes->responses.size() : 0;
  excluded.resize(n, 0);
  // The responses with ids -1 and -3 stay available whatever the flags say.
  for (std::size_t i = 0; i < n; ++i)
    if (codes->responses[i].id == -1 || codes->responses[i].id == -3) excluded[i] = 0;
  m_excluded = std::move(excluded);
  m_ticked.assign(n, 0);
  SetItemCount(n);
  Refresh();
}

// Shortens the text until it fits together with the dots and the offset. With characters of 10
// pixels, dots of 12, an offset of 4 and a width of 100, 8 characters remain. At least one is
// kept, and measuring starts at 1024 at most, so a very long caption does not slow the drawing.
wxString CFastEntryClosedList::FitText(wxDC& dc, const wxString& text, int width, int offset) {
  if (text.empty() || dc.GetTextExtent(text).x + offset <= width) return text;
  const int ellipsis = dc.GetTextExtent("...").x;
  std::size_t n = std::min<std::size_t>(text.length(), 1024);
  while (n > 1 && dc.GetTextExtent(text.Left(n)).x + ellipsis + offset > width) --n;
  return text.Left(std::max<std::size_t>(n, 1)) + "...";
}

void CFastEntryClosedList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  // Nothing is drawn for a row the current codes do not have.
  if (!m_codes || n >= m_codes->responses.size()) return;
  const SEntryResponse& r = m_codes->responses[n];
  const bool excluded = n < m_excluded.size() && m_excluded[n];
  const bool ticked = n < m_ticked.size() && m_ticked[n];
  const bool selected = IsSelected(n);
  // The box ends 15 pixels from the left, the same limit that OnListClick uses for a click on it.
  wxRect box(rect.x + 1, rect.y + 1, 14, 14);
  int flags = ticked ? static_cast<int>(wxCONTROL_CHECKED) : 0;
  // Exclusion wins over a tick here, and over the selection colour below.
  if (excluded) flags = wxCONTROL_DISABLED;
  wxRendererNative::Get().DrawCheckBox(const_cast<CFastEntryClosedList*>(this), dc, box, flags);
  wxColour colour = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                             : wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
  if (excluded) colour = wxColour(255, 0, 0);
  dc.SetTextForeground(colour);
  wxRect label(rect.x + 18, rect.y, rect.width - 18, rect.height);
  const wxString text = FitText(dc, W(r.code + " - " + r.caption), label.width, 4);
  dc.DrawLabel(text, label.Deflate(2, 0), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

// ---- closed page ----

CFastEntryClosedPage::CFastEntryClosedPage(CFastEntryBottomPage* bottom) : CFastEntryPage(bottom, IDD) {
  m_caption = new CFastEntryLabel(this, IDC_CAPTION, false);
  m_list = new CFastEntryClosedList(this, IDC_LIST);
  m_combo = new wxChoice(this, IDC_SEMIOPEN);
  m_combo->Hide();
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    Layout(GetClientSize().x, GetClientSize().y);
    e.Skip();
  });
  Bind(wxEVT_CHAR_HOOK, &CFastEntryClosedPage::OnKey, this);
  m_list->Bind(wxEVT_LEFT_DOWN, &CFastEntryClosedPage::OnListClick, this);
  m_combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSemiOpenChoice(); });
  // The boxes report to the page through its own messages: one when a code is complete, one when a
  // box receives the focus.
  ui::BindMessage(*this, fastentry::kCodeComplete, [this](WPARAM box, LPARAM) {
    OnCodeComplete(static_cast<int>(box));
    return 0;
  });
  ui::BindMessage(*this, fastentry::kBoxFocused, [this](WPARAM box, LPARAM) {
    OnBoxFocused(static_cast<int>(box));
    return 0;
  });
}

void CFastEntryClosedPage::Layout(int width, int height) {
  // Five boxes 60 pixels apart reach to about 300, so the caption and choice list share that left
  // column and the response list starts at 370.
  m_caption->SetSize(10, 10, 300, 70);
  m_list->SetSize(370, 10, std::max(1, width - 380), std::max(1, height - 20));
  m_combo->SetSize(10, std::max(0, height - 60), 300, -1);
}

void CFastEntryClosedPage::Fill(CMasqueSaisie* engine, int slot) {
  m_engine = engine;
  m_index = slot;
  const CQuestion* q = Question();
  if (!q) return;
  const CQuestionnaire* questionnaire = engine->GetQuestionnaire();
  m_codes = BuildEntryCodes(*q, questionnaire->GetCurrentLanguage(), LoadString(63482), LoadString(63483));
  // At least one box. A question that allows 3 answers gets 3; a loop that allows 3 but offers 8
  // responses gets 8, except the iteration kind, which gets 1.
  m_boxCount = std::max<int>(1, q->GetNbMaxReponse());
  // A loop of items takes as many as it has (those its link brings too), as
  // its stored answer does: one box fewer would drop an iteration.
  if (q->EstBoucle()) m_boxCount = std::max<int>(m_boxCount, static_cast<int>(m_codes.responses.size()));
  if (q->EstBoucle() && q->GetTypeQuestion() == nuv::kLoopIteration) m_boxCount = 1;
  // A closed question takes at most one box per response it offers.
  m_boxCount = std::min<int>(m_boxCount, 240);
  // Boxes are added as questions need them and then kept; those beyond m_boxCount are hidden
  // further down. Five stand in a row: box 7 is third in the second row, at x 130 and y 120.
  while (static_cast<int>(m_boxes.size()) < m_boxCount) {
    const int i = static_cast<int>(m_boxes.size());
    auto* box = new wxTextCtrl(this, 1000 + i, wxString(), wxPoint((i % 5) * 60 + 10, (i / 5) * 30 + 90), wxSize(50, 22),
                               wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
    box->Bind(wxEVT_TEXT, [this, box, i](wxCommandEvent&) {
      if (m_loading) return;
      const wxString value = box->GetValue();
      if (value != value.Upper()) {
        // Codes are shown in capitals. The caret is saved and put back because replacing the text
        // moves it, and the test for a full box below depends on it.
        const long at = box->GetInsertionPoint();
        box->ChangeValue(value.Upper());
        box->SetInsertionPoint(at);
      }
      m_bottom->FlagInterviewModified();
      // A box counts as complete when it is emptied or when the caret reaches the code width, so
      // with a width of 2 the second character completes it.
      if (box->IsEmpty() || box->GetInsertionPoint() >= m_codes.width)
        Defer([this, i] { ui::SendMessage(this, fastentry::kCodeComplete, static_cast<WPARAM>(i)); });
    });
    box->Bind(wxEVT_SET_FOCUS, [this, box, i](wxFocusEvent& e) {
      e.Skip();
      SelectAllOnFocus(box);
      // Sent at once and not deferred, so m_currentBox is right before the next key is handled.
      ui::SendMessage(this, fastentry::kBoxFocused, static_cast<WPARAM>(i));
    });
    m_boxes.push_back(box);
    // m_slots runs parallel to m_boxes. In it -2 means no answer, -3 a semi-open response whose
    // text is still to be chosen, a value below -3 a chosen one, and anything else the response's
    // id.
    m_slots.push_back(-2);
  }
  std::vector<std::int32_t> ids;
  for (const SEntryResponse& r : m_codes.responses) ids.push_back(r.id);
  // The list reads the codes through this pointer, so it is reloaded whenever m_codes has been
  // rebuilt.
  m_list->LoadResponses(&m_codes, engine->IntegrerLiaison(slot, ids));
  if (q->m_semiOpen) FillSemiOpenChoices();
  m_caption->SetHtml(Caption());
  m_loading = true;
  for (int i = 0; i < static_cast<int>(m_boxes.size()); ++i) {
    m_boxes[static_cast<std::size_t>(i)]->Show(i < m_boxCount);
    m_boxes[static_cast<std::size_t>(i)]->ChangeValue(wxString());
  }
  std::vector<std::int32_t> values;
  // A preliminary loop's answer is gathered from the loop; the other kinds read it from the slot
  // itself.
  if (q->EstBoucle() && q->GetTypeQuestion() == nuv::kLoopPreliminary) engine->DonnerTouteReponseBoucle(slot, values);
  else engine->GetReponse(slot).GetReponseAModalite(values);
  std::vector<int> positions;
  std::vector<std::int32_t> slotValues;
  ConvertStoredAnswer(m_codes, values, positions, slotValues);
  // Stored answers beyond the number of boxes are not shown. The slots after the last answer go
  // back to -2, hidden boxes included, so nothing remains from the question shown before.
  const std::size_t n = std::min<std::size_t>(positions.size(), static_cast<std::size_t>(m_boxCount));
  for (std::size_t k = 0; k < m_slots.size(); ++k) m_slots[k] = k < n ? slotValues[k] : -2;
  for (std::size_t k = 0; k < n; ++k) m_boxes[k]->ChangeValue(W(m_codes.CodeText(positions[k])));
  m_loading = false;
  m_combo->Hide();
  // Comes last because the ticks are worked out from the texts in the boxes.
  RefreshChecks();
}

void CFastEntryClosedPage::FocusInput() {
  if (!m_boxes.empty()) m_boxes.front()->SetFocus();
}

// The ticks are rebuilt from the box texts, which makes the boxes the one source for them. An
// excluded response gets no tick even if its code is typed.
void CFastEntryClosedPage::RefreshChecks() {
  std::fill(m_list->m_ticked.begin(), m_list->m_ticked.end(), 0);
  for (int i = 0; i < m_boxCount && i < static_cast<int>(m_boxes.size()); ++i) {
    const int p = m_codes.FindCode(U(m_boxes[static_cast<std::size_t>(i)]->GetValue()).c_str());
    if (p >= 0 && static_cast<std::size_t>(p) < m_list->m_ticked.size() && !m_list->m_excluded[static_cast<std::size_t>(p)])
      m_list->m_ticked[static_cast<std::size_t>(p)] = 1;
  }
  m_list->Refresh();
}

// Checks the code in a box, records its answer in m_slots and decides where the focus goes. An
// empty box just loses its answer, and an unknown code brings a message and the focus back. An
// excluded one rings the bell and records nothing.
void CFastEntryClosedPage::OnCodeComplete(int c) {
  // The notice is deferred, so it may name a box that the question now shown does not use.
  if (c < 0 || c >= m_boxCount) return;
  wxTextCtrl* box = m_boxes[static_cast<std::size_t>(c)];
  const std::string text = U(box->GetValue());
  if (text.empty()) {
    m_slots[static_cast<std::size_t>(c)] = -2;
    RefreshChecks();
    return;
  }
  const int p = m_codes.FindCode(text);
  if (p < 0) {
    AfxMessageBox(LoadString(63651), MB_OK);
    m_slots[static_cast<std::size_t>(c)] = -2;
    RefreshChecks();
    box->SetFocus();
    return;
  }
  if (m_list->m_excluded[static_cast<std::size_t>(p)]) {
    m_slots[static_cast<std::size_t>(c)] = -2;
    wxBell();
    return;
  }
  const std::int32_t id = m_codes.responses[static_cast<std::size_t>(p)].id;
  std::int32_t& slot = m_slots[static_cast<std::size_t>(c)];
  if (id == -3) {
    // A text chosen earlier, say -5, is kept; replacing it with -3 would lose the choice.
    // ShowSemiOpenChoices then selects it again.
    if (slot > -3) slot = -3;
    ShowSemiOpenChoices(true, c);
    m_combo->SetFocus();
    RefreshChecks();
  } else if (id == -1) {
    // This response leaves the question at once, even when further boxes are free.
    slot = -1;
    ShowSemiOpenChoices(false, c);
    RefreshChecks();
    Send(fastentry::kNext);
  } else {
    slot = id;
    ShowSemiOpenChoices(false, c);
    RefreshChecks();
    if (c < m_boxCount - 1) {
      // The answer so far is stored before the focus goes on; if that fails, the focus stays on
      // the same box.
      if (m_bottom->StoreAnswer(true)) m_boxes[static_cast<std::size_t>(c) + 1]->SetFocus();
      else box->SetFocus();
    } else {
      Send(fastentry::kNext);
    }
  }
}

// Remembers the box for OnKey and OnSemiOpenChoice, which need it while the choice list has the
// focus. That list is shown only if the box holds the semi-open code.
void CFastEntryClosedPage::OnBoxFocused(int box) {
  m_currentBox = box;
  const int p = box < static_cast<int>(m_boxes.size()) ? m_codes.FindCode(U(m_boxes[static_cast<std::size_t>(box)]->GetValue())) : -1;
  ShowSemiOpenChoices(p >= 0 && m_codes.responses[static_cast<std::size_t>(p)].id == -3, box);
}

// Enters a code on behalf of a click. The text handler is kept out and the completion is run
// directly, so it happens once and at once.
void CFastEntryClosedPage::TypedInto(int box, const std::string& code) {
  m_loading = true;
  m_boxes[static_cast<std::size_t>(box)]->ChangeValue(W(code));
  m_loading = false;
  OnCodeComplete(box);
}

// A click on the check box part toggles the response; further right it just selects the row.
// Ticking works through the boxes: a ticked row empties the box that holds its code. An unticked
// one replaces box 0 for a single answer, or fills the first empty box for a multiple one. With no
// empty box left nothing changes.
void CFastEntryClosedPage::OnListClick(wxMouseEvent& event) {
  event.Skip();
  if (event.GetX() > 15) return;
  const int row = m_list->VirtualHitTest(event.GetY());
  if (row == wxNOT_FOUND) return;
  if (m_list->m_excluded[static_cast<std::size_t>(row)]) {
    wxBell();
    return;
  }
  if (m_list->m_ticked[static_cast<std::size_t>(row)]) {
    for (int i = 0; i < m_boxCount; ++i)
      if (m_codes.FindCode(U(m_boxes[static_cast<std::size_t>(i)]->GetValue())) == row) {
        TypedInto(i, {});
        return;
      }
    return;
  }
  const CQuestion* q = Question();
  if (!q) return;
  if (!q->EstCommeUneMultiple()) {
    TypedInto(0, m_codes.CodeText(row));
    return;
  }
  for (int i = 0; i < m_boxCount; ++i)
    if (m_boxes[static_cast<std::size_t>(i)]->IsEmpty()) {
      TypedInto(i, m_codes.CodeText(row));
      return;
    }
}

// Turns the boxes into answer codes, with the checking left to CollectClosedCodes. On failure the
// box at fault takes the focus even when report is false; report only decides whether a message is
// shown.
bool CFastEntryClosedPage::CollectCodes(std::vector<std::int32_t>& codes, bool report) {
  if (m_index < 0) return false;
  std::vector<std::string> texts;
  for (int i = 0; i < m_boxCount; ++i) texts.push_back(U(m_boxes[static_cast<std::size_t>(i)]->GetValue()));
  // A copy limited to the boxes in use. It is written back even when the check fails, so m_slots
  // follows what the check made of it.
  std::vector<std::int32_t> slots(m_slots.begin(), m_slots.begin() + m_boxCount);
  const SCollectResult result = CollectClosedCodes(m_codes, m_list->m_excluded, texts, slots, codes);
  std::copy(slots.begin(), slots.end(), m_slots.begin());
  if (result.kind != SCollectResult::kOk) {
    m_boxes[static_cast<std::size_t>(result.box)]->SetFocus();
    if (report) {
      if (result.kind == SCollectResult::kInvalid) AfxMessageBox(LoadString(63651), MB_OK);
      else if (result.kind == SCollectResult::kRepeated) AfxMessageBox(LoadString(63530), MB_OK);
      else {
        std::string text = LoadString(63762);
        const auto at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, result.caption);
        AfxMessageBox(text, MB_OK);
      }
    }
    return false;
  }
  RefreshChecks();
  return true;
}

void CFastEntryClosedPage::FillSemiOpenChoices() {
  m_combo->Clear();
  const CQuestion* q = Question();
  if (!q) return;
  const std::uint32_t language = m_engine->GetQuestionnaire()->GetCurrentLanguage();
  for (int i = 0; i < q->GetSemiOpenCount(); ++i) {
    const CSemiOpen& s = q->GetSemiOpen(i);
    if (s.GetState() != 2) continue;
    // Item data are answer codes, hence negative: id 12 gives -12, and an entry without an id
    // takes its place in the list, so the third gives -6. Counting from 4 keeps these clear of -1,
    // -2 and -3, which have their own meaning in m_slots.
    const long data = s.GetId() != 0 ? -s.GetId() : -(4 + i);
    m_combo->Append(W(s.GetShortCaption(language)), reinterpret_cast<void*>(static_cast<std::intptr_t>(data)));
  }
  // Adds the texts that the engine holds for this question beside the questionnaire's own.
  ObArray<CSemiOpen> given;
  m_engine->GetQuestionSemiOpens(m_engine->GetReponse(m_index).GetQuestionIndex(), given);
  for (const auto& s : given)
    m_combo->Append(W(s->GetShortCaption(language)), reinterpret_cast<void*>(static_cast<std::intptr_t>(-s->GetId())));
  // Data 0 marks the entry that asks for a new text. It has to stay last, because OnSemiOpenChoice
  // inserts new texts just before the end.
  m_combo->Append(W(LoadString(63528)), reinterpret_cast<void*>(static_cast<std::intptr_t>(0)));
}

void CFastEntryClosedPage::ShowSemiOpenChoices(bool show, int box) {
  if (!show) {
    m_combo->Hide();
    return;
  }
  // Tab then goes from the box to its choice list before it reaches the next box.
  m_combo->MoveAfterInTabOrder(m_boxes[static_cast<std::size_t>(box)]);
  m_combo->Show();
  m_combo->SetSelection(wxNOT_FOUND);
  const std::int32_t slot = m_slots[static_cast<std::size_t>(box)];
  // Selects the text chosen earlier for this box. A slot of -3 has none yet, so the list stays
  // without a selection.
  for (unsigned k = 0; k < m_combo->GetCount(); ++k)
    if (slot < -3 && static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(m_combo->GetClientData(k))) == slot)
      m_combo->SetSelection(static_cast<int>(k));
}

void CFastEntryClosedPage::OnSemiOpenChoice() {
  const int selection = m_combo->GetSelection();
  if (selection == wxNOT_FOUND) return;
  long data = static_cast<long>(reinterpret_cast<std::intptr_t>(m_combo->GetClientData(static_cast<unsigned>(selection))));
  if (data == 0) {
    const CQuestion* q = Question();
    CNewSemiOpenDlg dialog(q, this);
    // Cancelling leaves the box's recorded answer as it was.
    if (dialog.DoModal() != IDOK) return;
    const std::int32_t id = m_engine->AddSemiOpen(m_engine->GetReponse(m_index).GetQuestionIndex(), dialog.m_text);
    // With 4 entries the new text goes in at 3, and the entry for new texts moves to 4.
    const int at = static_cast<int>(m_combo->GetCount()) - 1;
    m_combo->Insert(W(dialog.m_text), static_cast<unsigned>(at), reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
    m_combo->SetSelection(at);
    data = id;
  }
  // Item data are the answers' own (negative) codes.
  m_slots[static_cast<std::size_t>(m_currentBox)] = static_cast<std::int32_t>(data);
  m_bottom->FlagInterviewModified();
}

// Maps keys to moves between boxes, the choice list and questions. F10 is handled here and not in
// CommonKey, since it is already counted below and would otherwise count twice.
void CFastEntryClosedPage::OnKey(wxKeyEvent& event) {
  if (TypedAhead(event)) return;
  const int key = event.GetKeyCode();
  if (key == WXK_F7 || key == WXK_F8 || key == WXK_CANCEL) {
    CommonKey(event);
    return;
  }
  if (key == WXK_BACK || key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_PAGEUP ||
      key == WXK_PAGEDOWN || key == WXK_F10 || (event.GetUnicodeKey() >= 32 && !event.ControlDown()))
    CountKey();
  const bool last = m_currentBox >= m_boxCount - 1;
  if (key == WXK_F10) {
    Send(fastentry::kFirstUnanswered);
  } else if (key == WXK_TAB && event.ShiftDown()) {
    // From the first box Shift+Tab leaves the question; from the choice list or a later box it is
    // left to normal tab order.
    if (m_currentBox == 0 && FindFocus() != m_combo) Send(fastentry::kBack);
    else event.Skip();
  } else if (key == WXK_TAB) {
    // From the last box Tab goes to the next question, even when the choice list has the focus.
    if (last) Send(fastentry::kNext);
    else event.Skip();
  } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Enter after a filled box goes to the next box. On an empty box, on the last one or in the
    // choice list it ends the question, so unused boxes need not be passed one by one.
    if (!last && FindFocus() != m_combo && !m_boxes[static_cast<std::size_t>(m_currentBox)]->IsEmpty())
      m_boxes[static_cast<std::size_t>(m_currentBox) + 1]->SetFocus();
    else
      Send(fastentry::kNext);
  } else if (key == WXK_PAGEUP) {
    Send(fastentry::kBack);
  } else if (key == WXK_PAGEDOWN) {
    Send(fastentry::kNext);
  } else {
    event.Skip();
  }
}

}  // namespace duvodi
