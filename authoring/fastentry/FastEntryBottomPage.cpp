/*
 * Shows the input page that suits the current answer slot, writes what was typed into the engine
 * and steps through stored interviews. ShowResponse sets m_current, PageFor picks the page and
 * DisplayPage puts it in place; StoreAnswer later reads the input back for that same slot.
 * Messages that move forward or jump store the answer first and stop if it is refused. The engine
 * is the form's, and GetEngine fetches it anew at each use, because it can be null and loading an
 * interview hands the form another one.
 */
#include "authoring/fastentry/FastEntryBottomPage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <charconv>

#include "authoring/fastentry/FastEntryDlg.h"
#include "authoring/fastentry/FastEntryMessages.h"
#include "authoring/fastentry/FastEntryPages.h"
#include "authoring/fastentry/FastFinder.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/LeaveRule.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;
using ui::LPARAM;
using ui::LRESULT;
using ui::WPARAM;
using platform::strings::LoadString;

namespace {

// The position text's width: "n / N Filtered" whole for any count up to
// 1,000,000 in the control's font, measured on its widest digit.
int PositionTextWidth(wxWindow& text) {
  int widest = 0;
  for (char digit = '0'; digit <= '9'; ++digit) {
    // Seven digits is the length of 1,000,000. Each pass repeats one digit, because digits may
    // differ in width in a proportional font.
    const std::string count(7, digit);
    widest = std::max(widest, text.GetTextExtent(wxString(count + " / " + count + " Filtered")).x);
  }
  return widest + text.GetCharWidth();
}

}  // namespace

CFastEntryBottomPage::CFastEntryBottomPage(CFastEntryDlg* form)
    : wxPanel(form->GetSafeHwnd(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), m_form(form) {
  m_ok = new wxButton(this, wxID_OK, "OK");
  m_cancel = new wxButton(this, wxID_CANCEL, "Annuler");
  m_keysLabel = new wxStaticText(this, IDC_KEYSTROKES_LABEL, wxString::FromUTF8(LoadString(64406)));
  m_keys = new wxStaticText(this, IDC_KEYSTROKES, "0");
  m_positionText = new wxStaticText(this, IDC_POSITION, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
  // This also sets the minimum size, which LayoutControls reads back so that the browse row
  // doesn't shift as the label changes.
  m_positionText->SetInitialSize(wxSize(PositionTextWidth(*m_positionText), -1));
  m_positionText->Hide();
  // Read once, here: it chooses the ids of the previous and next buttons and whether Delete and
  // Completed exist. Otherwise those two stay null, so later code must test them before use.
  const bool entry = form->BrowsesStoredInterviews();
  // The buttons start hidden until ShowBrowseControls. The handler captures the template id, which
  // RunBrowseCommand compares, and not the wx id given to the control.
  auto browseButton = [this](int id, const char* text) {
    auto* b = new wxButton(this, ui::CDialog::WxIdOf(id), text, wxDefaultPosition, wxSize(36, -1));
    b->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { RunBrowseCommand(id); });
    b->Hide();
    return b;
  };
  m_first = browseButton(IDC_FIRST, "|<");
  m_previous = browseButton(entry ? IDC_ENTRY_PREVIOUS : IDC_PREVIOUS, "<");
  m_next = browseButton(entry ? IDC_ENTRY_NEXT : IDC_NEXT, ">");
  m_last = browseButton(IDC_LAST, ">|");
  if (entry) {
    m_delete = new wxButton(this, ui::CDialog::WxIdOf(IDC_DELETE), "Delete");
    m_delete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunBrowseCommand(IDC_DELETE); });
    m_delete->Enable(form->CanDeleteInterviews());
    m_delete->Hide();
    m_completed = new wxCheckBox(this, ui::CDialog::WxIdOf(IDC_COMPLETED), "Completed");
    m_completed->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { RunBrowseCommand(IDC_COMPLETED); });
    m_completed->Enable(!form->IsReadOnly());
    m_completed->Hide();
  }
  m_closed = new CFastEntryClosedPage(this);
  m_chapter = new CFastEntryChapterPage(this);
  m_open = new CFastEntryOpenPage(this);
  m_numeric = new CFastEntryNumericPage(this);
  m_date = new CFastEntryDatePage(this);
  m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
  m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
  // Bound only once all the controls exist, since LayoutControls uses their pointers without a
  // test. Skip lets the default size handling run as well.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    LayoutControls();
    e.Skip();
  });
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { LoadNextStoredInterview(); });
  // The page's own buttons send the keys straight to the form.
  for (wxWindow* w : {static_cast<wxWindow*>(m_ok), static_cast<wxWindow*>(m_cancel)})
    w->Bind(wxEVT_CHAR_HOOK, &CFastEntryBottomPage::OnKey, this);

  // A refused answer keeps the slot and puts the focus back on its page; the result is 1 only when
  // the form was told to move.
  ui::BindMessage(*this, fastentry::kNext, [this](WPARAM, LPARAM) -> LRESULT {
    if (!StoreAnswer(true)) {
      FocusInput();
      return 0;
    }
    m_form->MoveNext(0);
    return 1;
  });
  // Going back ignores the result of StoreAnswer, so a refused answer doesn't hold the clerk on
  // the slot.
  ui::BindMessage(*this, fastentry::kBack, [this](WPARAM, LPARAM) -> LRESULT {
    StoreAnswer(false, true);
    m_form->MoveBack(0);
    return 0;
  });
  ui::BindMessage(*this, fastentry::kFirstUnanswered, [this](WPARAM, LPARAM) -> LRESULT {
    if (!StoreAnswer(true)) return 0;
    m_form->GoToFirstUnanswered();
    return 1;
  });
  // Setting a bookmark doesn't leave the slot, so nothing is stored first; going to one does, and
  // is stopped by a refused answer.
  ui::BindMessage(*this, fastentry::kSetBookmark, [this](WPARAM w, LPARAM l) -> LRESULT {
    ui::SendMessage(m_form->GetSafeHwnd(), fastentry::kSetBookmark, w, l);
    return 1;
  });
  ui::BindMessage(*this, fastentry::kGotoBookmark, [this](WPARAM w, LPARAM l) -> LRESULT {
    if (!StoreAnswer(true)) return 0;
    ui::SendMessage(m_form->GetSafeHwnd(), fastentry::kGotoBookmark, w, l);
    return 1;
  });
}

CMasqueSaisie* CFastEntryBottomPage::GetEngine() const { return m_form->GetEngine(); }

// A key handled here is not skipped, so wx neither moves the focus on Tab nor presses the focused
// button on Enter. F7 sends the current slot as the second parameter, or -1 without an engine.
void CFastEntryBottomPage::OnKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  wxWindow* form = m_form->GetSafeHwnd();
  CMasqueSaisie* engine = GetEngine();
  if (key == WXK_TAB) ui::SendMessage(form, event.ShiftDown() ? fastentry::kBack : fastentry::kNext);
  else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_PAGEDOWN) ui::SendMessage(form, fastentry::kNext);
  else if (key == WXK_PAGEUP) ui::SendMessage(form, fastentry::kBack);
  else if (key == WXK_F7) ui::SendMessage(form, fastentry::kSetBookmark, 0, engine ? engine->m_currentPosition : -1);
  else if (key == WXK_F8) ui::SendMessage(form, fastentry::kGotoBookmark);
  else if (key != WXK_CANCEL) event.Skip();
}

void CFastEntryBottomPage::ResetPages() {
  // With no current slot, the next ShowResponse fills its page even if it is given the same slot
  // number as before.
  m_current = -1;
  for (CFastEntryPage* p : {static_cast<CFastEntryPage*>(m_closed), static_cast<CFastEntryPage*>(m_open),
                            static_cast<CFastEntryPage*>(m_numeric), static_cast<CFastEntryPage*>(m_date)})
    p->ResetIndex();
}

void CFastEntryBottomPage::ShowKeyStrokes() {
  CMasqueSaisie* engine = GetEngine();
  m_keys->SetLabel(engine ? std::to_string(engine->m_keyStrokes) : std::string("0"));
}

std::string CFastEntryBottomPage::GetKeyStrokeText() const { return std::string(m_keys->GetLabel().utf8_str()); }

// A null result has two meanings. With leaveAsIs false the slot has no page and the pages are to
// be hidden; with leaveAsIs true the slot doesn't concern the display, and whatever is shown
// stays.
CFastEntryPage* CFastEntryBottomPage::PageFor(int slot, bool& leaveAsIs) const {
  leaveAsIs = false;
  CMasqueSaisie* engine = GetEngine();
  if (!engine || slot < 0 || slot >= engine->GetNbreReponse()) return nullptr;
  const CReponse& r = engine->GetReponse(slot);
  const CQuestionnaire* q = engine->GetQuestionnaire();
  if (r.EstTypeReponseSautee() || r.GetState() == CReponse::kHidden) return nullptr;
  // The index is checked on both sides before GetQuestion, as a slot may belong to no question of
  // this questionnaire.
  if (r.GetQuestionIndex() < 0 || !q || r.GetQuestionIndex() >= q->GetNbreQuestion()) return nullptr;
  const CQuestion& question = q->GetQuestion(r.GetQuestionIndex());
  const std::int16_t type = question.GetTypeQuestion();
  switch (question.GetTypeElement()) {
    case nuv::kElementChapter: return m_chapter;
    case nuv::kElementQuestion:
      if (type == 1 || type == 6 || type == 7) return m_closed;
      if (type == 3) return m_date;
      if (type == 4) return m_open;
      if (type == 5) return m_numeric;
      return nullptr;
    case nuv::kElementLoop:
      // An iteration slot is answered by its loop's choice, not on its own.
      if (r.IsIteration()) return nullptr;
      if (type == nuv::kLoopTable) return nullptr;
      if (type == nuv::kLoopIteration || type == nuv::kLoopPreliminary) return m_closed;
      if (type == nuv::kLoopCounter) return m_numeric;
      leaveAsIs = true;
      return nullptr;
    default: leaveAsIs = true; return nullptr;
  }
}

CFastEntryPage* CFastEntryBottomPage::GetShownPage() const {
  for (CFastEntryPage* p : {static_cast<CFastEntryPage*>(m_closed), static_cast<CFastEntryPage*>(m_chapter),
                            static_cast<CFastEntryPage*>(m_open), static_cast<CFastEntryPage*>(m_numeric),
                            static_cast<CFastEntryPage*>(m_date)})
    if (p->IsShown()) return p;
  return nullptr;
}

// A null page hides all five.
void CFastEntryBottomPage::DisplayPage(CFastEntryPage* page) {
  for (CFastEntryPage* p : {static_cast<CFastEntryPage*>(m_closed), static_cast<CFastEntryPage*>(m_chapter),
                            static_cast<CFastEntryPage*>(m_open), static_cast<CFastEntryPage*>(m_numeric),
                            static_cast<CFastEntryPage*>(m_date)})
    if (p != page) p->Hide();
  if (!page) return;
  const wxSize s = GetClientSize();
  // The page has a margin of 10 on the left, top and right, and leaves room below for two rows of
  // controls. In a pane of 400 by 300 it is 380 by 225 and ends at y = 235. The lower limit of 1
  // keeps the size positive while the pane is still tiny.
  page->SetSize(10, 10, std::max(1, s.x - 20), std::max(1, s.y - 75));
  page->Raise();
  page->Show();
}

void CFastEntryBottomPage::ShowResponse(int slot) {
  // Showing the current slot again doesn't call Fill, so text being typed is not replaced by the
  // stored answer.
  if (slot == m_current) {
    RefreshPage();
    return;
  }
  // Set before a page is looked up: a slot without a page is still the current one, and
  // StoreAnswer works on it.
  m_current = slot;
  bool leave = false;
  CFastEntryPage* page = PageFor(slot, leave);
  if (leave) return;
  DisplayPage(page);
  if (!page) return;
  page->Fill(GetEngine(), slot);
  page->FocusInput();
}

void CFastEntryBottomPage::RefreshPage() {
  bool leave = false;
  // The page is chosen again because the response's state may have changed since: a slot that has
  // become skipped or hidden loses its page.
  CFastEntryPage* page = PageFor(m_current, leave);
  if (!leave) DisplayPage(page);
}

void CFastEntryBottomPage::FocusInput() {
  bool leave = false;
  CFastEntryPage* page = PageFor(m_current, leave);
  if (page && page->IsShown()) page->FocusInput();
}

void CFastEntryBottomPage::FlagInterviewModified() {
  if (CMasqueSaisie* engine = GetEngine()) engine->FlagInterviewModified();
}

// True means the form may move on, which includes having nothing to store; false means it should
// stay on the slot. The branches below go by the question's kind and not by the page shown, so
// their order matters. They set stored and error, and the common end reports them.
bool CFastEntryBottomPage::StoreAnswer(bool report, bool leaving) {
  ShowKeyStrokes();
  CMasqueSaisie* engine = GetEngine();
  if (m_current < 0 || !engine || m_current >= engine->GetNbreReponse()) return true;
  const CReponse& r = engine->GetReponse(m_current);
  const CQuestionnaire* q = engine->GetQuestionnaire();
  // A value a routing set and hid (the brands drunk that choose a loop's
  // iterations) is the routing's, not the page's to write over.
  if (r.EstTypeReponseSautee() || r.GetState() == CReponse::kNotAsked || r.GetState() == CReponse::kHidden ||
      r.GetState() == CReponse::kReadOnly)
    return true;
  if (r.GetQuestionIndex() < 0 || !q || r.GetQuestionIndex() >= q->GetNbreQuestion()) return true;
  const CQuestion& question = q->GetQuestion(r.GetQuestionIndex());
  CMasqueSaisie::ErrorPtr error;
  bool stored = true;
  // Leaving is not answering: an empty box keeps a question never answered
  // as it stands (not asked), whatever its "no answer" flag; one answered
  // before and emptied by the clerk is stored empty, unchecked.
  auto leftEmpty = [&](bool empty) { return leaving && empty; };
  // The inner call has leaving off, so leftEmpty is false there and the call cannot nest further.
  // With report off, refusedEmpty doesn't refuse the empty value either.
  auto keepAsItStands = [&] { return KeepsNotAskedOnLeaving(*engine, m_current, true) || StoreAnswer(false); };
  // Nothing given is an answer only where the question allows "no answer".
  auto refusedEmpty = [&](bool empty) {
    if (!report || !empty || !engine->RefusesEmpty(question)) return false;
    // Setting the error here lets the common end show the message, as it does for an error from
    // the engine.
    error = engine->MakeEntryError(CMasqueSaisie::kNoAnswerGiven, m_current);
    return true;
  };
  // Tested before the question's own kind: otherwise an iteration slot could be stored as its
  // loop's choice.
  if (r.IsIteration()) {
    engine->StockerAutreReponse(m_current, report);
  } else if (question.EstAModalite()) {
    std::vector<std::int32_t> codes;
    if (!m_closed->CollectCodes(codes, report)) return false;
    // A loop left empty is not kept as it stands: its empty list goes on to StockerBoucle.
    if (!question.EstBoucle() && leftEmpty(codes.empty())) return keepAsItStands();
    // An empty box where the question allows "no answer" is that answer, as
    // the no-answer entry gives it: the form never stores "asked, no code".
    if (report && !leaving && codes.empty() && question.m_allowDK && !question.EstBoucle()) codes = {nuv::kCodeNoAnswer};
    // A loop's answer chooses its iterations.
    stored = question.EstBoucle()     ? engine->StockerBoucle(m_current, codes, error)
             : refusedEmpty(codes.empty()) ? false
                                       : engine->StockerReponseModalite(m_current, report, codes, error);
  } else if (question.EstBoucle() && question.GetTypeQuestion() == nuv::kLoopCounter) {
    // A counter loop's number chooses its first n iterations.
    const std::string text = m_numeric->GetEditText();
    long n = -1;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be a number from 0 to the question's maximum. "3" passes and gives
    // iterations 1, 2 and 3, and "0" gives an empty list; an empty box, "3a", " 3", "-1" or a
    // number too large for a long is refused.
    if (ec != std::errc() || p != text.data() + text.size() || n < 0 || n > question.GetNbMaxReponse()) {
      if (report) AfxMessageBox(engine->WriteErrorMessage(3, m_current, &question), MB_OK);
      return false;
    }
    std::vector<std::int32_t> items;
    for (long k = 1; k <= n; ++k) items.push_back(static_cast<std::int32_t>(k));
    stored = engine->StockerBoucle(m_current, items, error);
  } else if (question.EstNumeriqueLibre()) {
    const std::string text = m_numeric->GetEditText();
    if (leftEmpty(CStaticTools::Trim(text).empty())) return keepAsItStands();
    // Trimming serves only to tell whether the box is empty; the engine gets the text as typed. A
    // refused empty value never reaches the engine.
    stored = !refusedEmpty(CStaticTools::Trim(text).empty()) &&
             engine->StockerReponseNumerique(m_current, text, report, error);
  } else if (question.EstOuverte()) {
    const std::string text = m_open->GetEditText();
    CFastFinder* finder = m_open->GetFinder();
    // Empty text skips the lookup, so the list only limits answers that were really typed.
    if (finder && question.m_fastFinderMustExist && !text.empty() && !finder->FindExact(text)) {
      // A list that could not be read accepts nothing, and says why.
      std::string message = LoadString(64402);
      if (finder->HasFailed()) {
        message = LoadString(64403);
        // The placeholders are filled in order, the source of the list first and then the error. A
        // text with fewer of them is shown without the missing part.
        const auto a = message.find("%s");
        if (a != std::string::npos) message.replace(a, 2, finder->GetShownSource());
        const auto b = message.find("%s");
        if (b != std::string::npos) message.replace(b, 2, finder->GetError());
      }
      if (report) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    stored = engine->StockerReponseOuverte(m_current, text, report, error);
  } else if (question.EstDate()) {
    std::string text;
    if (!m_date->ReadValue(report, text)) return false;
    if (leftEmpty(CStaticTools::Trim(text).empty())) return keepAsItStands();
    stored = !refusedEmpty(CStaticTools::Trim(text).empty()) &&
             engine->StockerReponseDate(m_current, text, report, error);
  } else {
    engine->StockerAutreReponse(m_current, report);
  }
  if (!stored) {
    // With report off, a failed store returns false without a message.
    if (report && error) AfxMessageBox(error->m_message, MB_OK);
    return false;
  }
  // Runs after storing because the filter is asked about the slot in the engine, not about the
  // typed text. The answer is therefore already in the engine even when a blocking error, or a No
  // to the question, returns false.
  if (engine->IsValidityFilterOK(m_current, error) || !error) return true;
  if (error->IsBlocking()) {
    AfxMessageBox(error->m_message, MB_OK);
    return false;
  }
  return AfxMessageBox(error->m_message, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CFastEntryBottomPage::CanLeaveInterview() {
  CMasqueSaisie* engine = GetEngine();
  if (!engine) return false;
  // An interview not flagged as modified is left without reading the page. Typed input thus counts
  // here only once the engine has been flagged, which is what FlagInterviewModified does.
  if (!engine->IsModified()) return true;
  return StoreAnswer(true, true);
}

std::string CFastEntryBottomPage::GetPositionText() const {
  std::string text = std::to_string(m_form->GetPosition()) + " / " +
                     std::to_string(m_form->GetInterviewList().size());
  if (m_form->BrowsesStoredInterviews() && m_form->IsFiltered()) text += " Filtered";
  return text;
}

void CFastEntryBottomPage::UpdateNavigation() {
  m_positionText->SetLabel(wxString::FromUTF8(GetPositionText()));
  ShowKeyStrokes();
  // SetValue sends no checkbox event, so showing the state doesn't run the Completed command.
  if (m_completed) m_completed->SetValue(m_form->IsInterviewCompleted());
}

void CFastEntryBottomPage::ShowBrowseControls() {
  for (wxWindow* w : {static_cast<wxWindow*>(m_first), static_cast<wxWindow*>(m_previous),
                      static_cast<wxWindow*>(m_positionText), static_cast<wxWindow*>(m_next),
                      static_cast<wxWindow*>(m_last), static_cast<wxWindow*>(m_delete),
                      static_cast<wxWindow*>(m_completed)})
    if (w) w->Show();
  LayoutControls();
  UpdateNavigation();
}

// Positions count from 1 up to the size of the interview list.
void CFastEntryBottomPage::RunBrowseCommand(int id) {
  const int count = static_cast<int>(m_form->GetInterviewList().size());
  const int position = m_form->GetPosition();
  if (id == IDC_DELETE) {
    if (!m_delete || !m_form->ConfirmDeleteInterview() || !m_form->DeleteInterview()) return;
    const int left = static_cast<int>(m_form->GetInterviewList().size());
    // Deleting the last of five leaves four, so position 5 becomes 4. After deleting in the middle
    // the number stays, and the interview now at that position is loaded.
    if (m_form->GetPosition() > left) m_form->SetPosition(left);
    m_form->LoadInterviewAtPosition(false);
    UpdateNavigation();
    return;
  }
  if (id == IDC_COMPLETED) {
    if (!m_completed) return;
    const bool wanted = m_completed->GetValue();
    // The box has already changed when the click arrives, so a refused change has to be put back.
    if (!m_form->SetInterviewCompleted(wanted)) m_completed->SetValue(!wanted);
    return;
  }
  // A move beyond either end leaves target at position: on 5 of 5, Next changes nothing and the
  // method returns below.
  int target = position;
  if (id == IDC_FIRST && position > 1)
    target = 1;
  else if ((id == IDC_PREVIOUS || id == IDC_ENTRY_PREVIOUS) && position >= 2)
    target = position - 1;
  else if ((id == IDC_NEXT || id == IDC_ENTRY_NEXT) && position < count)
    target = position + 1;
  else if (id == IDC_LAST && position < count)
    target = count;
  // Nothing moves: nothing is asked.
  if (target == position || !m_form->CanLeaveBrowsedInterview()) return;
  // Changed only after the form agrees to leave, so during that check the position still names the
  // interview being left.
  m_form->SetPosition(target);
  m_form->LoadInterviewAtPosition(false);
  UpdateNavigation();
}

void CFastEntryBottomPage::OnOK() {
  // The answer is checked only in browse mode with an engine. The engine is tested first because
  // CanLeaveInterview returns false without one, which would keep the form open.
  if (!m_form->IsBrowseMode() || !GetEngine() || CanLeaveInterview()) m_form->CloseForm(true);
}

void CFastEntryBottomPage::OnCancel() { m_form->CancelForm(); }

void CFastEntryBottomPage::LayoutControls() {
  const wxSize s = GetClientSize();
  // A right edge of 0 or more wins over left; otherwise left is used. Bottom is always the lower
  // edge, so controls of different heights in a row line up at the bottom.
  auto place = [this](wxWindow* w, int right, int left, int bottom) {
    wxSize size = w->GetBestSize();
    // The position text keeps the width it was given: its label changes.
    if (w == m_positionText) size.x = std::max(size.x, w->GetMinSize().x);
    w->SetSize(right >= 0 ? right - size.x : left, bottom - size.y, size.x, size.y);
  };
  place(m_ok, s.x - 10, 0, s.y - 38);
  place(m_cancel, s.x - 10, 0, s.y - 10);
  place(m_keysLabel, -1, 10, s.y - 10);
  place(m_keys, -1, 180, s.y - 10);
  // The browse row above the key strokes: |< < n / count > >| Delete, then Completed.
  int x = 10;
  for (wxWindow* w : {static_cast<wxWindow*>(m_first), static_cast<wxWindow*>(m_previous),
                      static_cast<wxWindow*>(m_positionText), static_cast<wxWindow*>(m_next),
                      static_cast<wxWindow*>(m_last), static_cast<wxWindow*>(m_delete),
                      static_cast<wxWindow*>(m_completed)}) {
    if (!w) continue;
    // Delete and Completed get a wider gap than the 2 between neighbours. Null controls take no
    // room, but hidden ones still do.
    if (w == m_delete || w == m_completed) x += 12;
    place(w, -1, x, s.y - 38);
    x += w->GetSize().x + 2;
  }
  if (m_current >= 0) RefreshPage();
  // RefreshPage leaves the display alone for some slots, and isn't called when none is current, so
  // a page still on screen is resized here.
  if (CFastEntryPage* page = GetShownPage()) page->SetSize(10, 10, std::max(1, s.x - 20), std::max(1, s.y - 75));
}

void CFastEntryBottomPage::LoadNextStoredInterview() {
  const std::string& path = m_form->GetStorePath();
  // Also keeps size() - 3 from wrapping around on a short path.
  if (path.size() < 3) return;
  std::string tail = path.substr(path.size() - 3);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (tail != "qes" || !GetEngine()) return;
  CDBStructure store(path);
  if (!store.Open(true)) return;
  // The ids are read once and kept for later double-clicks; an empty list is read again each time.
  if (m_storedIds.empty()) {
    m_storedCursor = 0;
    std::vector<std::int32_t> seeds, agents;
    std::vector<std::uint8_t> completed;
    if (!store.GetInterviewIds(m_storedIds, seeds, agents, completed)) m_storedIds.clear();
  }
  if (m_storedIds.empty()) return;
  // Wraps around: with three ids the cursor goes 0, 1, 2 and then back to 0.
  if (m_storedCursor >= static_cast<int>(m_storedIds.size())) m_storedCursor = 0;
  // The interview is read into a new engine, which the form receives only if the read succeeds. On
  // failure the current interview stays, and so does the cursor, so the next double-click tries
  // the same id again.
  auto engine = std::make_unique<CMasqueSaisie>(GetEngine()->GetQuestionnaire());
  if (store.ReadMasque(*engine, m_storedIds[static_cast<std::size_t>(m_storedCursor)], false)) {
    store.Close();
    m_form->LoadInterview(std::move(engine));
    ++m_storedCursor;
  }
}

}  // namespace duvodi
