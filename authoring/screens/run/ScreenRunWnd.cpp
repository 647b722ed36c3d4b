/*
 * Binds the controls of one interview screen to the engine's answer slots, in both directions.
 * LoadAnswers copies stored answers into the controls and into m_answers, the code list kept for
 * closed questions. An edit marks its position as changed and goes through StorePosition, which
 * passes this window to the storing functions as their answer source. They can read values back
 * through CollectAnswerCodes, GetNumericText, GetOpenText and ReadDateTimeText, while AfterStore
 * brings skipped controls and dynamic captions up to date. Leaving forward needs a successful
 * StoreScreen; going back or stopping stores unchecked. The positions list, m_answers and
 * m_reporting are shared by all these steps.
 */
#include "authoring/screens/run/ScreenRunWnd.h"

#include <wx/datetime.h>
#include <wx/dialog.h>

#include <cstdio>

#include "authoring/fastentry/FastFinder.h"
#include "authoring/properties/NewSemiOpenDlg.h"
#include "authoring/screens/controls/ControlCombo.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlList.h"
#include "authoring/screens/controls/ControlMedia.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

// OLE dates: days since 30 December 1899.
constexpr double kOleEpochJdn = 2415018.5;

// The unit is days, with the time of day as the fraction, so subtracting two results gives a span
// in days: 90 seconds is about 0.00104.
double Now() { return wxDateTime::UNow().GetJDN() - kOleEpochJdn; }

// wxDateTime's constructor from a double takes a Julian day number, so the epoch offset has to be
// added back. An OLE value of 0 becomes 2415018.5, which is 30 December 1899 at midnight.
wxDateTime FromOle(double value) { return wxDateTime(value + kOleEpochJdn); }
double ToOle(const wxDateTime& value) { return value.GetJDN() - kOleEpochJdn; }

// An error with an empty message stays silent even when reporting is on; the caller still gets its
// refusal through the return value.
void ShowError(const CMasqueSaisie::ErrorPtr& error, bool report) {
  if (report && error && !error->m_message.empty()) AfxMessageBox(error->m_message, MB_OK | MB_ICONEXCLAMATION);
}

// Gives null for a position outside the engine's slots, for an engine without a questionnaire and
// for a slot whose question index is out of range. Callers rely on this as their single validity
// test before they use a question.
const CQuestion* QuestionOfSlot(const CMasqueSaisie& engine, int position) {
  if (position < 0 || position >= engine.GetNbreReponse() || !engine.GetQuestionnaire()) return nullptr;
  const int index = engine.GetReponse(position).GetQuestionIndex();
  const CQuestionnaire& q = *engine.GetQuestionnaire();
  return index >= 0 && index < q.GetNbreQuestion() ? &q.GetQuestion(index) : nullptr;
}

}  // namespace

CScreenRunWnd::CScreenRunWnd(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info)
    : CScreenWnd(screen, engine.GetQuestionnaire()), CVorcallRun(&info, &engine), m_engine(engine) {
  // The engine is passed along with the list to fill. If no position comes back, m_firstPosition
  // stays at -1 and RunModal refuses the screen.
  screen.FindEntryPositions(m_positions, &engine);
  if (!m_positions.empty()) m_firstPosition = m_positions[0];
  // The engine's preparation translated the dynamic captions; their
  // templates are the questionnaire's own screen's.
  const CQuestionnaire* q = engine.GetQuestionnaire();
  // Looks for the questionnaire screen that matches this one. The element count must agree as well
  // as the code, because templates are paired by element index and a screen of another length
  // would pair the wrong captions.
  for (int s = 0; q && s < q->GetNbreEcran(); ++s) {
    const CEcran& original = q->GetEcran(s);
    if (original.GetCodeEcran() != screen.GetCodeEcran() || original.GetNbreElement() != screen.GetNbreElement())
      continue;
    for (int i = 0; i < screen.GetNbreElement(); ++i)
      if (screen.GetAdrElement(i)->m_dynamicCaption)
        m_captionTemplates[i] = original.GetAdrElement(i)->GetLibelle();
    // The first matching screen wins. Dynamic captions it did not cover are picked up by the loop
    // below.
    break;
  }
  // A screen of no questionnaire screen keeps its own captions as templates.
  for (int i = 0; i < screen.GetNbreElement(); ++i)
    if (screen.GetAdrElement(i)->m_dynamicCaption && !m_captionTemplates.count(i))
      m_captionTemplates[i] = screen.GetAdrElement(i)->GetLibelle();
}

CScreenRunWnd::~CScreenRunWnd() = default;

int CScreenRunWnd::RunModal(wxWindow* parent) {
  if (m_positions.empty()) return kFailed;
  return CScreenWnd::RunModal(parent);
}

// ---- loading ---------------------------------------------------------------

void CScreenRunWnd::LoadAnswers() {
  // A response block's rows answer positions of their own: they are the
  // screen's too, loaded, stored and checked with the others.
  for (const auto& [index, control] : m_controls)
    if (auto* block = dynamic_cast<CControlResponseBlock*>(control.m_window))
      for (int pane = 0; pane < block->ChildCount(); ++pane)
        if (block->Pane(pane).m_position >= 0 && block->Pane(pane).m_position < m_engine.GetNbreReponse())
          m_positions.Add(block->Pane(pane).m_position);
  // Taken again because the rows of a block may have added a position lower than the one found by
  // the constructor.
  if (!m_positions.empty()) m_firstPosition = m_positions[0];
  // For each position the filter call comes before the answer is read, and RefreshSkipped runs
  // after the loop, so the skip states it reads are those left by all the filters.
  for (int i = 0; i < m_positions.GetSize(); ++i) {
    const int p = m_positions[i];
    m_engine.IntegrerFiltre(p, true, 0, false);
    const CQuestion* question = QuestionOfSlot(m_engine, p);
    if (!question) continue;
    if (question->EstAModalite()) {
      ShowClosedAnswer(p);
      // Remembers that this position is answered by typed ranks or by a search text.
      // CollectAnswerCodes consults these two maps to know that the codes must be worked out from
      // the entries and not taken from m_answers.
      if (FindControl(kElemRank, p)) m_rankPositions[p] = true;
      else if (FindControl(kElemFastFinder, p)) m_finderPositions[p] = true;
    } else if (question->EstNumeriqueLibre()) {
      ShowNumericAnswer(p);
    } else if (question->EstOuverte()) {
      ShowOpenAnswer(p);
    } else if (question->EstDate()) {
      ShowDateAnswer(p);
    }
  }
  // Comes after the controls are filled, so that the disabled state is applied to the final
  // contents.
  RefreshSkipped();
  // The clock starts last, so the time spent filling the controls is not counted in the duration
  // given to the engine.
  m_screenStart = Now();
}

// Restores a closed answer through the first kind of control found for the position: combo, list,
// response block, finder, and otherwise the separate buttons and rank entries. The order matters,
// since each of the first four branches returns and leaves the later kinds untouched.
void CScreenRunWnd::ShowClosedAnswer(int p) {
  const CQuestion* question = QuestionOfSlot(m_engine, p);
  std::vector<std::int32_t> codes;
  // For this kind of loop question the codes are asked of the whole loop through the engine, not
  // of the single slot.
  if (question && question->EstBoucle() && question->GetTypeQuestion() == nuv::kLoopPreliminary)
    m_engine.DonnerTouteReponseBoucle(p, codes);
  else
    m_engine.GetReponse(p).GetReponseAModalite(codes);
  if (const SScreenControl* c = FindControl(kElemResponseCombo, p)) {
    auto* combo = static_cast<CControlCombo*>(c->m_window);
    // A combo holds one answer, so codes after the first are ignored. If the code is not among the
    // combo's items, nothing is recorded in m_answers.
    if (!codes.empty() && combo->SelectByData(codes.front())) m_answers.SetAnswer(p, codes.front());
    return;
  }
  if (const SScreenControl* c = FindControl(kElemResponseList, p)) {
    auto* list = static_cast<CControlList*>(c->m_window);
    for (std::int32_t code : codes)
      if (list->Model().CheckResponse(code)) m_answers.AppendAnswer(p, code);
    list->Refresh();
    // The row filter is applied again after the checks are restored. One filter source is used at
    // most: the text filter first, then the hierarchical combo, then the hierarchical list.
    if (const SScreenControl* filter = FindControl(kElemResponseFilter, p))
      OnTextChanged(*static_cast<CControlOpen*>(filter->m_window));
    else if (const SScreenControl* h = FindControl(kElemHierarchicalCombo, p))
      ApplyHierarchicalFilter(h->m_window);
    else if (const SScreenControl* hl = FindControl(kElemHierarchicalList, p))
      ApplyHierarchicalFilter(hl->m_window);
    return;
  }
  if (CControlResponseBlock* block = BlockCovering(p)) {
    block->RestoreAnswers(p, codes, TypicalType(*block, p));
    return;
  }
  if (const SScreenControl* c = FindControl(kElemFastFinder, p)) {
    // The text comes from the element, not from the codes read above.
    static_cast<CControlOpen*>(c->m_window)->SetText(ElementOf(*c).m_mmInControl);
    return;
  }
  // Finds the rank entry that carries a given response code, or null when the position has none.
  auto rankEntry = [&](std::int32_t code) -> CControlOpen* {
    for (const SScreenControl* c : ControlsAt(p))
      if (c->m_kind == kElemRank && ElementOf(*c).GetCodeModalite() == code) return static_cast<CControlOpen*>(c->m_window);
    return nullptr;
  };
  // The index matters as well as the code: for ranked answers the place in the list is the rank.
  // With codes {5, 2}, the entry of response 5 shows "1" and that of response 2 shows "2".
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::int32_t code = codes[i];
    // Codes below -2 belong to semi-open answers. The screen has one control for all of them, the
    // element whose code is -3, so a stored -12 ticks that same control.
    if (code < -2) {
      bool ticked = false;
      for (const SScreenControl* c : ControlsAt(p)) {
        if (ElementOf(*c).GetCodeModalite() != -3) continue;
        if (c->m_kind == kElemSingle || c->m_kind == kElemMultiple) {
          static_cast<CControlResponse*>(c->m_window)->SetTicked(true);
          ticked = true;
        } else if (CControlOpen* rank = rankEntry(code)) {
          rank->SetText(std::to_string(i + 1));
        }
        break;
      }
      (void)ticked;
      if (const SScreenControl* combo = FindControl(kElemOtherCombo, p)) {
        auto* list = static_cast<CControlCombo*>(combo->m_window);
        const bool found = list->SelectByData(code);
        list->Show();
        // The precise code is kept when the combo knows it; otherwise the generic -3 is recorded,
        // so the position still counts as answered.
        m_answers.AppendAnswer(p, found ? code : -3);
      } else {
        m_answers.AppendAnswer(p, -3);
      }
      continue;
    }
    bool shown = false;
    for (const SScreenControl* c : ControlsAt(p)) {
      if ((c->m_kind != kElemSingle && c->m_kind != kElemMultiple && c->m_kind != kElemNoAnswerButton) ||
          ElementOf(*c).GetCodeModalite() != code)
        continue;
      static_cast<CControlResponse*>(c->m_window)->SetTicked(true);
      // A no-answer button disables the other entries and is not added to m_answers, unlike an
      // ordinary response.
      if (c->m_kind == kElemNoAnswerButton) EnableEntries(p, false);
      else m_answers.AppendAnswer(p, code);
      shown = true;
      break;
    }
    // Reached when no button carries the code. A rank typed here is not added to m_answers either,
    // since CollectRankAnswers reads it back from the entry.
    if (!shown)
      if (CControlOpen* rank = rankEntry(code)) rank->SetText(std::to_string(i + 1));
  }
}

void CScreenRunWnd::ShowNoAnswerButton(int p) {
  // The state is taken from the element's own ticked flag, not from the response, because numeric
  // and open answers have no code to compare.
  for (const SScreenControl* c : ControlsAt(p))
    if (c->m_kind == kElemNoAnswerButton && ElementOf(*c).m_ticked) {
      static_cast<CControlResponse*>(c->m_window)->SetTicked(true);
      EnableEntries(p, false);
    }
}

void CScreenRunWnd::ShowNumericAnswer(int p) {
  const CQuestion* question = QuestionOfSlot(m_engine, p);
  const CReponse& response = m_engine.GetReponse(p);
  std::string text;
  double value = 0;
  // A loop question answered by number shows how many iterations are chosen: three codes give "3".
  // No codes and a state of 0 leave the text empty, while no codes with another state give "0".
  if (question && question->EstBoucle()) {
    std::vector<std::int32_t> codes;
    m_engine.DonnerTouteReponseBoucle(p, codes);
    if (!codes.empty() || response.GetState() != 0) {
      text = std::to_string(codes.size());
      value = static_cast<double>(codes.size());
    }
  } else if (response.GetState() != 0) {
    if (!response.GetReponse().empty()) {
      text = CStaticTools::DoubleToLocale(response.GetReponse(), question ? question->m_length : 0);
      // The text shown is in the locale's form, but the number is parsed from the stored string,
      // since the gauge and the stopwatch need a value and not a text.
      CStaticTools::EstDouble(response.GetReponse(), value, true);
    }
  }
  ShowNoAnswerButton(p);
  if (const SScreenControl* c = FindControl(kElemNumeric, p)) {
    // An empty answer leaves value at 0, so the entry is set to an empty text. Only the not-set
    // value leaves the entry untouched.
    if (value != nuv::kNotSet) static_cast<CControlOpen*>(c->m_window)->SetText(text);
  } else if (const SScreenControl* g = FindControl(kElemGauge, p)) {
    // A value off the gauge leaves it where it was.
    if (!text.empty() && value >= 0 && value <= 100) static_cast<CControlGauge*>(g->m_window)->SetValue(static_cast<int>(value));
  } else if (const SScreenControl* s = FindControl(kElemStopwatch, p)) {
    if (!text.empty() && value != nuv::kNotSet) static_cast<CControlStopWatch*>(s->m_window)->SetElapsedSeconds(value);
  } else if (CControlResponseBlock* block = BlockCovering(p)) {
    block->SetNumericText(p, text);
  }
}

void CScreenRunWnd::ShowOpenAnswer(int p) {
  ShowNoAnswerButton(p);
  const std::string& text = m_engine.GetReponse(p).GetReponse();
  if (const SScreenControl* c = FindControl(kElemOpen, p)) static_cast<CControlOpen*>(c->m_window)->SetText(text);
  else if (CControlResponseBlock* block = BlockCovering(p)) block->SetOpenText(p, text);
}

void CScreenRunWnd::ShowDateAnswer(int p) {
  double value = nuv::kNotSet;
  const std::string& stored = m_engine.GetReponse(p).GetReponse();
  // A stored number is taken directly as an OLE date. Other text is tried with date and time, then
  // with the date alone.
  if (!CStaticTools::EstDouble(stored, value, true)) {
    // Stored as "YYYY-MM-DD HH:MM:SS".
    wxDateTime parsed;
    wxString::const_iterator end;
    const wxString text = wxString::FromUTF8(stored);
    if (!stored.empty() && (parsed.ParseFormat(text, "%Y-%m-%d %H:%M:%S", &end) || parsed.ParseFormat(text, "%Y-%m-%d", &end)))
      value = ToOle(parsed);
    else
      value = nuv::kNotSet;
  }
  // Both pickers receive the same full value. ReadDateTimeText later takes the day from one and
  // the time from the other. An invalid wxDateTime stands for no value.
  for (std::int16_t kind : {std::int16_t(kElemDate), std::int16_t(kElemTime)})
    if (const SScreenControl* c = FindControl(kind, p))
      static_cast<CControlDateTime*>(c->m_window)->SetValue(value == nuv::kNotSet ? wxDateTime() : FromOle(value));
}

// Builds the text from whichever pickers the position has. The result is empty when neither holds
// a value or when the two cannot be combined.
std::string CScreenRunWnd::ReadDateTimeText(int p) {
  const CQuestion* question = QuestionOfSlot(m_engine, p);
  if (!question) return {};
  double date = nuv::kNotSet, time = nuv::kNotSet;
  if (const SScreenControl* c = FindControl(kElemDate, p)) {
    auto* picker = static_cast<CControlDateTime*>(c->m_window);
    // The time part is dropped here because the date picker may have been given a full value by
    // ShowDateAnswer; the time has to come from its own picker.
    if (picker->HasValue()) date = ToOle(picker->GetValue().GetDateOnly());
  }
  if (const SScreenControl* c = FindControl(kElemTime, p)) {
    auto* picker = static_cast<CControlDateTime*>(c->m_window);
    if (picker->HasValue()) {
      const wxDateTime t = picker->GetValue();
      // The time is expressed as a fraction of a day: 18:00:00 gives 64800 / 86400 = 0.75.
      time = (t.GetHour() * 3600.0 + t.GetMinute() * 60.0 + t.GetSecond()) / 86400.0;
    }
  }
  if (date == nuv::kNotSet && time == nuv::kNotSet) return {};
  // A missing half counts as 0, so a date without a time is combined as midnight. The question's
  // date kind decides how the halves are joined.
  const double combined = CQuestion::CombineDateTime(question->m_dateKind, date == nuv::kNotSet ? 0 : date,
                                                     time == nuv::kNotSet ? 0 : time);
  if (combined == nuv::kNotSet) return {};
  return question->FormatDateTime(combined, m_engine.GetLanguage());
}

// ---- fills -----------------------------------------------------------------

void CScreenRunWnd::FillCombo(CControlCombo& combo) {
  const SScreenControl* c = ControlOf(&combo);
  if (!c) return;
  // Hierarchical combos are filled by the base class; the items prepared in the element serve for
  // the other kinds.
  if (c->m_kind == kElemHierarchicalCombo) {
    CScreenWnd::FillCombo(combo);
    return;
  }
  const CElement& e = ElementOf(*c);
  combo.Empty();
  for (int i = 0; i < e.GetItemCount(); ++i) combo.AddItem(e.GetItem(i).m_shortCaption, e.GetItem(i).m_code);
}

void CScreenRunWnd::FillList(CControlList& list, const CQuestion& question) {
  const SScreenControl* c = ControlOf(&list);
  if (!c) return;
  if (c->m_kind == kElemHierarchicalList) {
    CScreenWnd::FillList(list, question);
    return;
  }
  const CElement& e = ElementOf(*c);
  std::vector<SListResponse> responses;
  for (int i = 0; i < e.GetItemCount(); ++i) {
    SListResponse r;
    r.m_code = e.GetItem(i).m_code;
    r.m_caption = e.GetItem(i).m_shortCaption;
    // For a question with a single answer every row excludes the others. For a multiple one, just
    // the row with code -1 does.
    r.m_exclusive = !question.EstCommeUneMultiple() || r.m_code == -1;
    responses.push_back(r);
  }
  list.Model().SetResponses(responses);
  list.Refresh();
}

void CScreenRunWnd::FillSemiOpenCombo(CControlCombo& combo) {
  const SScreenControl* c = ControlOf(&combo);
  combo.Empty();
  const CQuestion* question = c ? QuestionOfElement(ElementOf(*c)) : nullptr;
  // Keeps the entries in alphabetical order, ignoring case, by inserting before the first one that
  // sorts after the new text. When there is none, the index stays at -1.
  auto insert = [&combo](const std::string& text, std::int32_t value) {
    int before = -1;
    for (unsigned i = 0; i < combo.GetCount(); ++i)
      if (wxString::FromUTF8(text).CmpNoCase(combo.GetString(i)) < 0) {
        before = static_cast<int>(i);
        break;
      }
    combo.AddItem(text, value, before);
  };
  if (question) {
    for (int i = 0; i < question->GetSemiOpenCount(); ++i) {
      const CSemiOpen& s = question->GetSemiOpen(i);
      if (s.GetState() != 2 || s.m_language != m_engine.GetLanguage()) continue;
      // Semi-open answers are stored as negative codes so that they cannot be mistaken for
      // ordinary responses. An id of 12 gives -12. Without an id the index is used, shifted by 4:
      // the first one gives -4, which keeps clear of -1, -2 and the generic -3.
      insert(s.GetShortCaption(), s.GetId() != 0 ? -s.GetId() : -(i + 4));
    }
    int questionIndex = -1;
    // The engine also holds semi-open answers of its own for this question; they are merged into
    // the same alphabetical order.
    if (m_pQuestionnaire && m_pQuestionnaire->FindQuestionById(question->GetCodeQuestion(), questionIndex)) {
      ObArray<CSemiOpen> added;
      m_engine.GetQuestionSemiOpens(questionIndex, added);
      for (const auto& s : added)
        if (s->m_language == m_engine.GetLanguage()) insert(s->GetShortCaption(), -s->GetId());
    }
  }
  // "Nouveau..." last.
  CScreenWnd::AddNewItem(combo);
}

void CScreenRunWnd::PrepareResponseBlock(CElement& block) {
  // A block that already has panes is left alone, so preparing it again does not rebuild them.
  if (block.GetPaneCount() == 0 && m_pQuestionnaire) block.PrepareBlock(*m_pQuestionnaire, &m_engine, 1);
}

std::string CScreenRunWnd::TranslateText(const std::string& text) {
  return m_engine.TraduireLibelle(text, m_engine.m_currentPosition);
}

// ---- changes ---------------------------------------------------------------

void CScreenRunWnd::OnComboSelected(CControlCombo& combo, std::int32_t data) {
  const SScreenControl* c = ControlOf(&combo);
  if (!c) return;
  const int p = c->m_position;
  if (c->m_kind == kElemHierarchicalCombo) {
    ApplyHierarchicalFilter(&combo);
    return;
  }
  const CQuestion* question = QuestionOfSlot(m_engine, p);
  // Asks for a new semi-open answer and registers it with the engine. It returns false when the
  // dialog is cancelled, and the callers then leave before changing m_answers, so the earlier
  // answer stands.
  auto newSemiOpen = [&](const std::string& prefix, std::int32_t& value) {
    CNewSemiOpenDlg dialog(question, GetDialog());
    if (dialog.DoModal() != IDOK) return false;
    const int questionIndex = m_engine.GetReponse(p).GetQuestionIndex();
    const std::int32_t id = m_engine.AddSemiOpen(questionIndex, dialog.m_text);
    // Brings the id to the negative form used in the combos: both 12 and -12 end as -12.
    value = id < 0 ? id : -id;
    // Inserted just before the last item, which keeps the "new" entry at the end of the list.
    combo.AddItem(prefix + dialog.m_text, value, static_cast<int>(combo.GetCount()) - 1);
    combo.SelectByData(value);
    return true;
  };
  if (c->m_kind == kElemOtherCombo) {
    // Item data of 0 is the "new" entry, and -1 is recorded as the generic semi-open code -3.
    std::int32_t value = data == -1 ? -3 : data;
    if (data == 0 && !newSemiOpen("", value)) return;
    // Appending or replacing, rather than setting, leaves room for other responses ticked at the
    // same position in a multiple question. The plain response combo below sets its single answer
    // instead.
    if (!m_answers.Has(p) || m_answers.Get(p).empty()) m_answers.AppendAnswer(p, value);
    else m_answers.ReplaceSemiOpenAnswer(p, value);
    m_answers.MarkChanged(p);
    StorePosition(p, true);
    combo.Show();
    return;
  }
  if (c->m_kind == kElemResponseCombo) {
    std::int32_t value = data;
    // The leading spaces go into the caption of the item; the engine receives the text as typed.
    if (data == 0 && !newSemiOpen("   ", value)) return;
    m_answers.SetAnswer(p, value);
    m_answers.MarkChanged(p);
    StorePosition(p, true);
  }
}

void CScreenRunWnd::AddNewResponse(CControlList& list) {
  const SScreenControl* c = ControlOf(&list);
  if (!c) return;
  const int p = c->m_position;
  const CQuestion* question = QuestionOfSlot(m_engine, p);
  if (!question) return;
  CNewSemiOpenDlg dialog(question, GetDialog());
  if (dialog.DoModal() != IDOK) return;
  // The answer is registered before the row is made because the row's code derives from the id
  // returned, negated in the same way as in the combos.
  const std::int32_t id = m_engine.AddSemiOpen(m_engine.GetReponse(p).GetQuestionIndex(), dialog.m_text);
  SListResponse response;
  response.m_code = id < 0 ? id : -id;
  response.m_caption = "   " + dialog.m_text;
  response.m_exclusive = !question->EstCommeUneMultiple();
  list.Model().AddResponse(response);
  list.Model().CheckResponse(response.m_code);
  list.Refresh();
  // Passes the new row on as a checked one. The model has to hold the row and its check before
  // this call.
  OnListChecked(list, response.m_code);
}

void CScreenRunWnd::OnTextChanged(CControlOpen& entry) {
  const SScreenControl* c = ControlOf(&entry);
  if (!c) return;
  // Text typed into a filter entry narrows the list and is not an answer, so nothing is marked or
  // stored for it.
  if (c->m_kind == kElemResponseFilter) {
    CScreenWnd::OnTextChanged(entry);
    return;
  }
  m_answers.MarkChanged(c->m_position);
  // Texts set by the program can arrive here too. While a store is running m_reporting is false,
  // so a change caused by it is stored without messages.
  StorePosition(c->m_position, m_reporting);
}

void CScreenRunWnd::OnButtonClicked(wxWindow* button) {
  const SScreenControl* c = ControlOf(button);
  if (!c) return;
  const int p = c->m_position;
  if (c->m_kind == kElemGeoButton) {
    long value = -1;
    bool answered = false;
    // When the callback is set it replaces the external program entirely. Otherwise the parameters
    // must be written before the program starts, and the wait comes last.
    if (m_runGeographic) {
      answered = m_runGeographic(p, value);
    } else if (WriteParameters('a', p)) {
      StartProgram();
      answered = WaitForResult(value);
    }
    // A value of -1 empties the numeric entry; another value is written as plain digits. Without
    // an answer the entry keeps its text.
    if (answered)
      if (const SScreenControl* entry = FindControl(kElemNumeric, p))
        static_cast<CControlOpen*>(entry->m_window)->SetText(value == -1 ? std::string() : std::to_string(value));
    if (GetDialog()) GetDialog()->Raise();
    return;
  }
  if (c->m_kind != kElemActionButton) return;
  const CQuestion* question = QuestionOfSlot(m_engine, p);
  // If the script gives no value, the screen is left as it is and nothing is shown again.
  if (!question || !m_engine.SetValueFromScript(p, ElementOf(*c).m_dynamicResource)) return;
  ShowAnswerAgain(p);
}

void CScreenRunWnd::ShowAnswerAgain(int p) {
  const CQuestion* question = QuestionOfSlot(m_engine, p);
  if (!question) return;
  if (question->EstAModalite()) {
    // Old codes, ticks, checks and ranks are removed first, because ShowClosedAnswer adds to what
    // is there. Going from {1} to {2} without this would leave both recorded.
    m_answers.ClearAnswers(p);
    for (const SScreenControl* c : ControlsAt(p)) {
      if (c->m_kind == kElemSingle || c->m_kind == kElemMultiple) static_cast<CControlResponse*>(c->m_window)->SetTicked(false);
      else if (c->m_kind == kElemResponseList) static_cast<CControlList*>(c->m_window)->Model().ClearChecks();
      else if (c->m_kind == kElemRank) static_cast<CControlOpen*>(c->m_window)->SetText("");
      Repaint(*c);
    }
    ShowClosedAnswer(p);
  } else if (question->EstNumeriqueLibre()) {
    ShowNumericAnswer(p);
  } else if (question->EstOuverte()) {
    ShowOpenAnswer(p);
  } else if (question->EstDate()) {
    ShowDateAnswer(p);
  }
}

// ---- storing ---------------------------------------------------------------

bool CScreenRunWnd::StorePosition(int position, bool report) {
  // The flag is saved and put back, not simply set to true, so that a store nested in another one
  // does not turn messages on again too early. The report argument still governs this call's own
  // messages.
  const bool reporting = m_reporting;
  m_reporting = false;
  const bool stored = StoreScreenPosition(m_engine, *this, position, report);
  m_reporting = reporting;
  return stored;
}

bool CScreenRunWnd::StoreScreen(bool check, bool report) {
  // The namespace is spelled out because the member of the same name hides the free function; an
  // unqualified call would look for the member.
  return ::duvodi::StoreScreen(m_engine, *this, m_positions, check, report);
}

bool CScreenRunWnd::ConfirmPrevious() {
  m_reporting = false;
  // The result is ignored, so an incomplete or refused answer does not hold the user on the screen
  // when going back.
  StoreScreen(false, false);
  m_reporting = true;
  return true;
}

bool CScreenRunWnd::ConfirmNext() {
  m_reporting = false;
  // This is the confirmation that can refuse: a failed check returns false.
  const bool stored = StoreScreen(true, true);
  m_reporting = true;
  return stored;
}

bool CScreenRunWnd::ConfirmStop() {
  m_reporting = false;
  StoreScreen(false, false);
  m_reporting = true;
  return true;
}

void CScreenRunWnd::BeforeLeaving() {
  const double now = Now();
  const double span = now - m_screenStart;
  // Beyond what a date-time span holds, nothing is given.
  if (m_screenStart != 0 && span >= 0 && span <= 3615897.0) m_engine.AllocateDuration(span, m_positions);
  // Restarting the clock means that a second call gives the engine just the time since the first,
  // without counting any of it twice.
  m_screenStart = now;
}

// Chooses where the codes of a position come from. A block is tested first, then typed ranks, then
// a search text; what remains is held in m_answers. False means the answer was refused, and the
// codes should then not be relied on.
bool CScreenRunWnd::CollectAnswerCodes(int p, std::vector<std::int32_t>& codes, bool report) {
  if (CControlResponseBlock* block = BlockCovering(p)) {
    codes = m_answers.Get(p);
    return block->CheckRanks(p, codes, report, QuestionOfSlot(m_engine, p), TypicalType(*block, p), &m_engine);
  }
  if (m_rankPositions.count(p)) return CollectRankAnswers(p, codes, report);
  if (m_finderPositions.count(p)) return CheckSearchAnswer(p, codes, report);
  codes = m_answers.Get(p);
  return true;
}

int CScreenRunWnd::TypicalType(const CControlResponseBlock& block, int p) const {
  for (const auto& [index, control] : m_controls)
    if (control.m_window == &block) {
      const int type = ElementOf(control).GetRBControlType();
      // A type named by the block's element takes precedence over what its panes suggest.
      if (type == 2 || type == 7 || type == 9) return type;
    }
  // A block that names no control type answers through the panes it has.
  int type = 2;
  for (int pane = 0; pane < block.ChildCount(); ++pane) {
    const SBlockPane& info = block.Pane(pane);
    if (info.m_position != p) continue;
    // A rank pane settles the type at once, whereas a combo pane lets the search go on: a combo
    // followed by a rank gives 9, a combo alone gives 7, and neither gives 2.
    if (info.m_kind == kElemRank) return 9;
    if (info.m_kind == kElemResponseCombo) type = 7;
  }
  return type;
}

bool CScreenRunWnd::CollectRankAnswers(int p, std::vector<std::int32_t>& codes, bool report) {
  const CQuestion* question = QuestionOfSlot(m_engine, p);
  if (!question) return true;
  // One text per response, in the question's order and not the screen's, with an empty text for a
  // response left unranked. With responses 1, 2, 3, where 3 is ranked "1" and 1 is ranked "2", the
  // list is {"2", "", "1"}.
  std::vector<std::string> texts(static_cast<std::size_t>(question->GetNbreModalite()));
  bool noAnswer = false;
  codes.clear();
  for (const SScreenControl* c : ControlsAt(p)) {
    const CElement& e = ElementOf(*c);
    if (c->m_kind == kElemNoAnswerButton && static_cast<CControlResponse*>(c->m_window)->IsTicked()) {
      codes.push_back(e.GetCodeModalite());
      noAnswer = true;
    } else if (c->m_kind == kElemRank) {
      const std::string text = static_cast<CControlOpen*>(c->m_window)->GetText();
      if (text.empty()) continue;
      for (int k = 0; k < question->GetNbreModalite(); ++k)
        if (question->GetModalite(k).GetCode() == e.GetCodeModalite()) texts[static_cast<std::size_t>(k)] = text;
    }
  }
  // A ticked no-answer button replaces the ranking: codes holds its code, and ranks still present
  // in the entries are not checked.
  if (noAnswer) return true;
  CMasqueSaisie::ErrorPtr error;
  if (!m_engine.EstReponseRangOk(p, texts, codes, true, error)) {
    ShowError(error, report);
    return false;
  }
  return true;
}

bool CScreenRunWnd::CheckSearchAnswer(int p, std::vector<std::int32_t>& codes, bool report) {
  const SScreenControl* c = FindControl(kElemFastFinder, p);
  if (!c) return true;
  CMasqueSaisie::ErrorPtr error;
  // The engine turns the typed text into codes. Without a finder control the function accepts and
  // leaves codes as they were.
  if (!m_engine.IsResponseByNameOK(p, static_cast<CControlOpen*>(c->m_window)->GetText(), codes, error)) {
    ShowError(error, report);
    return false;
  }
  return true;
}

bool CScreenRunWnd::GetNumericText(int position, std::string& text, bool report) {
  // Both bases declare a role in reading entries; this override answers for the source interface
  // with the window class's own reading.
  return CScreenWnd::GetNumericText(position, text, report);
}

bool CScreenRunWnd::GetOpenText(int position, std::string& text, bool report) {
  return CScreenWnd::GetOpenText(position, text, report);
}

bool CScreenRunWnd::IsInLookupList(int p, const std::string& text) {
  const CQuestion* question = QuestionOfSlot(m_engine, p);
  // The text is accepted without a lookup unless the question demands an existing entry and names
  // both a base and a query.
  if (!question || !question->m_fastFinderMustExist || question->m_fastFinderBase.empty() ||
      question->m_fastFinderQuery.empty())
    return true;
  const SScreenControl* c = FindControl(kElemOpen, p);
  CFastFinder* finder = c ? static_cast<CControlOpen*>(c->m_window)->GetFinder() : nullptr;
  // Without an open entry or a finder attached to it there is nothing to search, so the text is
  // accepted.
  return !finder || finder->FindExact(text);
}

void CScreenRunWnd::AfterStore(int /*position*/) {
  // Both refreshes cover the whole screen, not just the stored position, since one answer can
  // change which questions are skipped and what other captions say.
  RefreshSkipped();
  RefreshDynamicCaptions();
}

void CScreenRunWnd::RefreshSkipped() {
  for (int i = 0; i < m_positions.GetSize(); ++i) {
    const int p = m_positions[i];
    if (p < 0 || p >= m_engine.GetNbreReponse()) continue;
    const bool skipped = m_engine.GetReponse(p).EstTypeReponseSautee();
    for (const SScreenControl* c : ControlsAt(p)) {
      const std::size_t bit = static_cast<std::size_t>(c->m_element);
      // Controls whose state has not changed are passed over, which avoids repainting them after
      // each store. The flags are indexed by element, so several controls of one position are
      // tracked separately.
      if (bit >= m_disabled.size() || m_disabled[bit] == skipped) continue;
      m_disabled[bit] = skipped;
      if (c->m_kind >= kElemSingle && c->m_kind <= kElemStopwatch) {
        c->m_window->Enable(!skipped);
        // Single and multiple responses also carry the state in their element, which has to follow
        // the window's enabled state.
        if (c->m_kind == kElemSingle || c->m_kind == kElemMultiple) ElementOf(*c).m_readOnly = skipped;
        Repaint(*c);
      }
    }
  }
}

void CScreenRunWnd::RefreshDynamicCaptions() {
  bool changed = false;
  for (const auto& [index, control] : m_controls) {
    CElement& e = ElementOf(control);
    const auto it = m_captionTemplates.find(index);
    if (!e.m_dynamicCaption || it == m_captionTemplates.end()) continue;
    // The translation starts from the template, not from the caption on display: once translated,
    // the caption no longer holds the parts to be replaced, and a later answer could not change
    // it.
    const std::string caption = m_engine.TraduireLibelle(it->second, control.m_position);
    if (caption == e.GetLibelle()) continue;
    e.SetLibelle(caption);
    if (auto* label = dynamic_cast<CControlStatic*>(control.m_window)) label->SetCaption(caption);
    else if (auto* response = dynamic_cast<CControlResponse*>(control.m_window)) response->SetCaption(caption);
    changed = true;
  }
  // One repaint of the dialog after the loop serves all the captions that changed.
  if (changed && GetDialog()) GetDialog()->Refresh();
}

}  // namespace duvodi
