// Verification of a group's screens against the questionnaire, and repairs.
#include <algorithm>
#include <cmath>
#include <map>

#include "authoring/screens/generation/ScreenGeneration.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

// Compares each live group's screens with the questionnaire, records every mismatch as a finding
// in m_actions, and repairs the selected ones. CollectFindings first walks the visible questions,
// then the screens; Find words each finding, and the review callback may deselect or refuse them
// before ApplyFindings runs. Findings point at screens by position in the group and at elements by
// index, so repairs mark things deleted instead of removing them. m_settings follows the group in
// hand: collection and repair both set it, and ApplyFindings leaves it null.
constexpr unsigned kMsgGenerateScreen = 63514, kMsgAddResponse = 63515, kMsgExclusive = 63516,
                   kMsgOtherCombo = 63517, kMsgDeleteResponse = 63518, kMsgStray = 63519, kMsgDone = 63520,
                   kMsgAddElement = 63522, kMsgNotExclusive = 63523, kMsgComboToList = 63532,
                   kMsgDeleteScreen = 63535, kMsgGoneQuestion = 63536, kOther = 63482, kNoAnswer = 63483;

// An empty result from the string table counts as missing, so the French fallback is shown
// instead.
std::string Load(unsigned id, const char* fallback) {
  std::string t = platform::strings::LoadString(id);
  return t.empty() ? fallback : t;
}
// Only the first occurrence changes, and a text without the code is left as it is.
void ReplaceFirst(std::string& text, const std::string& code, const std::string& value) {
  std::size_t at = text.find(code);
  if (at != std::string::npos) text.replace(at, code.size(), value);
}
bool Live(const CElement& e) { return !e.EstSupprime(); }
// These kinds may carry a question's code without being one of its answer controls, so the stray
// checks skip them whatever the question type.
bool AlwaysAccepted(std::int16_t kind) {
  return kind == kElemLabel || kind == kElemActionButton || kind == kElemBroadcast;
}
// The first live element of the question of that kind, or -1.
int KindAt(const CEcran& s, std::int32_t q, std::int16_t kind) {
  for (int i = 0; i < s.GetNbreElement(); ++i) {
    const CElement& e = *s.GetAdrElement(i);
    if (Live(e) && e.GetCodeQuestion() == q && e.GetType() == kind) return i;
  }
  return -1;
}
bool Has(const CEcran& s, std::int32_t q, std::int16_t kind) { return KindAt(s, q, kind) >= 0; }
// Index of the first live single or multiple response element with that code, or -1. Rank entries
// and no-answer buttons are not matched even when they carry the same response code;
// HasResponseOfKind looks for those.
int ResponseAt(const CEcran& s, std::int32_t q, std::int32_t r) {
  for (int i = 0; i < s.GetNbreElement(); ++i) {
    const CElement& e = *s.GetAdrElement(i);
    if (Live(e) && e.GetCodeQuestion() == q && (e.GetType() == kElemSingle || e.GetType() == kElemMultiple) &&
        e.GetCodeModalite() == r)
      return i;
  }
  return -1;
}
bool HasResponseOfKind(const CEcran& s, std::int32_t q, std::int32_t r, std::int16_t kind) {
  for (int i = 0; i < s.GetNbreElement(); ++i) {
    const CElement& e = *s.GetAdrElement(i);
    if (Live(e) && e.GetCodeQuestion() == q && e.GetType() == kind && e.GetCodeModalite() == r) return true;
  }
  return false;
}
// The codes -1 (no answer) and -3 (other, specify) take their captions from the string table, so
// they are handled before the question's own responses are searched. A null question or an unknown
// code gives an empty caption.
std::string ResponseCaption(const CQuestion* q, std::int32_t r) {
  if (r == -1) return Load(kNoAnswer, "Non-Réponse");
  if (r == -3) return Load(kOther, "Autre(s) (spécifier)");
  const CModalite* m = nullptr;
  return q != nullptr && q->FindModaliteById(r, m) ? m->GetShortCaption() : std::string();
}

}  // namespace

// Builds the finding's text and appends it to m_actions. The meaning of `detail` depends on the
// kind: a response code for the findings that add a response or rank entry, an element index for
// kChangeKind and kDeleteElement. `newKind` is the element type to create or to change to.
void CScreenGeneration::Find(std::int32_t kind, unsigned id, const std::string& a, const std::string& b,
                             const CQuestion* q, int group, int screen, int detail, int newKind) {
  // The lookup with at() below runs even when the string table has the text, so a message id
  // without an entry here throws. Any new finding message needs its fallback in this map.
  static const std::map<unsigned, const char*> kTexts = {
      {kMsgGenerateScreen, "Générer un écran pour la question '%s'"},
      {kMsgAddResponse, "Générer une réponse pour '%1' de la question '%2'"},
      {kMsgExclusive, "Rendre la réponse '%1' à la question '%2' exclusive"},
      {kMsgOtherCombo, "Générer la boîte combo 'Autre(s) (préciser)' pour la question '%s'"},
      {kMsgDeleteResponse, "Supprimer la réponse '%1' à la question '%2'"},
      {kMsgStray, "Supprimer un élément inapproprié pour la question  '%s'"},
      {kMsgAddElement, "Générer un élément pour la question '%s'"},
      {kMsgNotExclusive, "Rendre la réponse '%1' à la question '%2' non-exclusive"},
      {kMsgComboToList, "Transformer la boîte combo en liste déroulante pour la question '%s'"},
      {kMsgDeleteScreen, "Supprimer l'écran '%s'"},
      {kMsgGoneQuestion, "Supprimer un élément pour une question supprimée dans l'écran '%s'"}};
  std::string text = Load(id, kTexts.at(id));
  // The loaded text decides which form is used. With "%1" and "%2", a = "Oui" and b = "Age" give
  // "... pour 'Oui' de la question 'Age'"; a text with "%s" takes only `a`, and `b` is ignored.
  if (text.find("%1") != std::string::npos) {
    ReplaceFirst(text, "%1", a);
    ReplaceFirst(text, "%2", b);
  } else {
    ReplaceFirst(text, "%s", a);
  }
  m_actions.push_back(std::make_unique<CVerifyAction>(kind, text, q, group, screen, detail, newKind));
}

// Checks the answer elements of a closed question in three passes: the responses it has, then the
// other-specify and no-answer extras, then elements whose response is gone. Screens that show the
// whole list in one control return early, before any of these passes.
void CScreenGeneration::CheckResponses(const CQuestion& q, int g, int p, CEcran& screen, bool multiple) {
  const std::int32_t id = q.GetCodeQuestion();
  const std::string& name = q.GetShortCaption();
  // Brings a caption that follows the questionnaire up to date. This happens at once, during
  // collection, and not as a finding, so it does not wait for the review.
  auto refresh = [&](int at, const CModalite& m) {
    CElement* e = screen.GetAdrElement(at);
    if (e->m_captionFromQuestionnaire) e->SetLibelle(m.GetShortCaption());
  };
  // A combo on a multiple question becomes a list in place, keeping its element and position.
  // Nothing else is reported for the question, since a list is accepted as a whole just below.
  if (multiple && Has(screen, id, kElemResponseCombo)) {
    Find(CVerifyAction::kChangeKind, kMsgComboToList, name, "", &q, g, p, KindAt(screen, id, kElemResponseCombo),
         kElemResponseList);
    return;
  }
  if (!multiple && (Has(screen, id, kElemResponseCombo) || Has(screen, id, kElemResponseList) ||
                    Has(screen, id, kElemFastFinder) || Has(screen, id, kElemResponseBlock)))
    return;
  if (multiple && (Has(screen, id, kElemResponseList) || Has(screen, id, kElemResponseBlock))) return;
  // One live rank element is enough to treat the whole question as a ranking, and every response
  // is then expected in rank form.
  const bool ranking = multiple && Has(screen, id, kElemRank);
  for (int i = 0; i < q.GetNbreModalite(); ++i) {
    const CModalite& m = q.GetModalite(i);
    const std::int32_t r = m.GetCode();
    // In a ranking, an exclusive response needs a no-answer button carrying its code, and any
    // other response needs a rank entry. The kind is part of the search, so a plain single or
    // multiple element with the right code does not count.
    if (ranking) {
      if (m.IsExclusive() && !HasResponseOfKind(screen, id, r, kElemNoAnswerButton))
        Find(CVerifyAction::kAddExclusiveRank, kMsgAddResponse, m.GetShortCaption(), name, &q, g, p, r);
      if (!m.IsExclusive() && !HasResponseOfKind(screen, id, r, kElemRank))
        Find(CVerifyAction::kAddRankEntry, kMsgAddResponse, m.GetShortCaption(), name, &q, g, p, r);
      continue;
    }
    int at = ResponseAt(screen, id, r);
    if (at < 0) {
      Find(multiple ? CVerifyAction::kAddResponse : CVerifyAction::kAddExclusive, kMsgAddResponse, m.GetShortCaption(),
           name, &q, g, p, r);
      continue;
    }
    std::int16_t kind = screen.GetAdrElement(at)->GetType();
    // All responses of a single question are exclusive; in a multiple question only those flagged
    // so are. An exclusive response of a multiple question drawn as kElemMultiple is thus changed
    // to kElemSingle, and changed back once the flag is removed.
    bool exclusive = !multiple || m.IsExclusive();
    if (exclusive && kind != kElemSingle)
      Find(CVerifyAction::kChangeKind, kMsgExclusive, m.GetShortCaption(), name, &q, g, p, at, kElemSingle);
    else if (!exclusive && kind == kElemSingle)
      Find(CVerifyAction::kChangeKind, kMsgNotExclusive, m.GetShortCaption(), name, &q, g, p, at, kElemMultiple);
    refresh(at, m);
  }
  // The other-specify and no-answer responses.
  if (q.EstSemiOuverte()) {
    // The extra response and its combo are checked separately, so a semi-open question that lost
    // both gets two findings.
    if (ResponseAt(screen, id, -3) < 0)
      Find(multiple ? CVerifyAction::kAddResponse : CVerifyAction::kAddExclusive, kMsgAddResponse,
           ResponseCaption(&q, -3), name, &q, g, p, -3);
    if (!Has(screen, id, kElemOtherCombo))
      Find(CVerifyAction::kAddElement, kMsgOtherCombo, name, "", &q, g, p, 0, kElemOtherCombo);
  }
  // Adding the no-answer response needs both the group setting and the question's permission. The
  // pass below asks only for the question's permission, so switching the setting off does not
  // remove elements already on the screens.
  if (m_settings->IsGenerationDK() && q.m_allowDK && ResponseAt(screen, id, -1) < 0)
    Find(CVerifyAction::kAddExclusive, kMsgAddResponse, ResponseCaption(&q, -1), name, &q, g, p, -1);
  // Responses the question no longer has.
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    const CElement& e = *screen.GetAdrElement(i);
    if (!Live(e) || e.GetCodeQuestion() != id || AlwaysAccepted(e.GetType())) continue;
    std::int16_t kind = e.GetType();
    if (kind == kElemSingle || kind == kElemMultiple || kind == kElemRank || kind == kElemNoAnswerButton) {
      std::int32_t r = e.GetCodeModalite();
      int index = 0;
      // Each special code has its own test, because -1 and -3 depend on question flags; other
      // codes must still be found among the responses.
      bool ok = r == -1 ? q.m_allowDK : r == -3 ? q.EstSemiOuverte() : q.FindModaliteById(r, index);
      // A removed response can no longer supply its caption, so the element's own caption names it
      // in the finding.
      if (!ok)
        Find(CVerifyAction::kDeleteElement, kMsgDeleteResponse, r == -1 || r == -3 ? ResponseCaption(&q, r) : e.m_libelle,
             name, &q, g, p, i);
    } else if (kind == kElemOtherCombo) {
      if (!q.EstSemiOuverte()) Find(CVerifyAction::kDeleteElement, kMsgStray, name, "", &q, g, p, i);
    } else if (!(kind == kElemResponseCombo || kind == kElemResponseList || kind == kElemFastFinder ||
                 kind == kElemResponseBlock)) {
      Find(CVerifyAction::kDeleteElement, kMsgStray, name, "", &q, g, p, i);
    }
  }
}

// Reduces the question to one kind of check from its element type and type, finds its screen, then
// reports missing controls and strays. Closed number and date lists are checked like other closed
// questions, and a question that maps to no check is skipped.
void CScreenGeneration::CheckQuestion(const CQuestion& q, int g, const CScreenGroup& group) {
  using namespace nuv;
  const std::int32_t id = q.GetCodeQuestion();
  const std::string& name = q.GetShortCaption();
  enum { kNone, kChapter, kSingle, kMultiple, kDate, kOpen, kNumeric } check = kNone;
  const std::int16_t type = q.m_typeQuestion;
  if (q.GetTypeElement() == kElementChapter) check = q.m_display ? kChapter : kNone;
  else if (q.GetTypeElement() == kElementQuestion) {
    if (type == kTypeClosed || type == kTypeClosedNumbers || type == kTypeClosedDates)
      check = q.EstMultiple() ? kMultiple : kSingle;
    else if (type == kTypeDate) check = kDate;
    else if (type == kTypeOpen) check = kOpen;
    else if (type == kTypeNumeric) check = kNumeric;
  } else if (q.GetTypeElement() == kElementLoop) {
    // An iteration loop is checked whether displayed or not, as a single question. The preliminary
    // and counter loops are checked only when displayed.
    if (type == kLoopIteration) check = kSingle;
    else if (type == kLoopPreliminary && q.m_display) check = kMultiple;
    else if (type == kLoopCounter && q.m_display) check = kNumeric;
  }
  if (check == kNone) return;
  int p = -1;
  CEcran* screen = nullptr;
  // Only the first live screen holding the question is checked; further screens with its elements
  // are not examined here.
  if (auto it = m_screenOf.find(id); it != m_screenOf.end()) {
    p = it->second;
    screen = m_questionnaire->GetAdrEcran(group.GetScreenIndex(p));
  }
  if (screen == nullptr) {
    // Screen -1 means there is no existing screen to work on; ApplyFindings then passes no screen
    // to the repair.
    Find(CVerifyAction::kGenerateScreen, kMsgGenerateScreen, name, "", &q, g, -1);
    return;
  }
  // Reports each live element of the question whose type is not in `allowed`. Elements of other
  // questions on the same screen are left alone.
  auto stray = [&](std::vector<std::int16_t> allowed) {
    for (int i = 0; i < screen->GetNbreElement(); ++i) {
      const CElement& e = *screen->GetAdrElement(i);
      if (!Live(e) || e.GetCodeQuestion() != id || AlwaysAccepted(e.GetType())) continue;
      if (std::find(allowed.begin(), allowed.end(), e.GetType()) == allowed.end())
        Find(CVerifyAction::kDeleteElement, kMsgStray, name, "", &q, g, p, i);
    }
  };
  // The order of `kinds` is a priority: with both a numeric entry and a gauge on the screen, the
  // numeric entry is the main control and the gauge is later reported as stray. -1 means none was
  // found.
  auto firstOf = [&](std::initializer_list<std::int16_t> kinds) -> std::int16_t {
    for (std::int16_t k : kinds)
      if (Has(*screen, id, k)) return k;
    return -1;
  };
  switch (check) {
    // With an empty list, only the always accepted kinds may carry a chapter's code.
    case kChapter: stray({}); break;
    case kDate: {
      // A response block stands in for the date and time entries, so these are not required beside
      // it and are strays if present.
      if (Has(*screen, id, kElemResponseBlock)) {
        stray({kElemResponseBlock});
        break;
      }
      std::vector<std::int16_t> required;
      // Date kind 0 asks for both entries, 1 for the date alone and 2 for the time alone. The same
      // list then serves as the allowed kinds, so a time entry left on a question of kind 1 is
      // stray.
      if (q.m_dateKind == 0) required = {kElemDate, kElemTime};
      else if (q.m_dateKind == 1) required = {kElemDate};
      else if (q.m_dateKind == 2) required = {kElemTime};
      else required = {-1};
      for (std::int16_t k : required)
        if (!Has(*screen, id, k)) Find(CVerifyAction::kAddElement, kMsgAddElement, name, "", &q, g, p, 0, k);
      stray(required);
      break;
    }
    case kNumeric: {
      std::int16_t main = firstOf({kElemNumeric, kElemGauge, kElemStopwatch, kElemResponseBlock});
      if (main < 0) Find(CVerifyAction::kAddElement, kMsgAddElement, name, "", &q, g, p, 0, kElemNumeric);
      if (q.m_importType == 4 && !Has(*screen, id, kElemGeoButton))
        Find(CVerifyAction::kAddElement, kMsgAddElement, name, "", &q, g, p, 0, kElemGeoButton);
      std::vector<std::int16_t> allowed{main, kElemNoAnswerButton};
      // The geo button is allowed only under the same condition that requires it; when the import
      // type changes, an existing button becomes stray.
      if (q.m_importType == 4) allowed.push_back(kElemGeoButton);
      stray(allowed);
      break;
    }
    case kOpen: {
      std::int16_t main =
          firstOf({kElemOpen, kElemResponseBlock, kElemPictureCapture, kElemVideoCapture, kElemSoundCapture});
      if (main < 0) Find(CVerifyAction::kAddElement, kMsgAddElement, name, "", &q, g, p, 0, kElemOpen);
      // Recording is always in this list, even when the question no longer wants it. The test on
      // m_recording below reports that case, and leaving it out here would give two findings for
      // one element.
      stray({main, kElemRecording, kElemNoAnswerButton, kElemPictureCapture, kElemVideoCapture, kElemSoundCapture});
      int recording = KindAt(*screen, id, kElemRecording);
      if (q.m_recording && recording < 0)
        Find(CVerifyAction::kAddElement, kMsgAddElement, name, "", &q, g, p, 0, kElemRecording);
      if (!q.m_recording && recording >= 0) Find(CVerifyAction::kDeleteElement, kMsgStray, name, "", &q, g, p, recording);
      break;
    }
    case kSingle: CheckResponses(q, g, p, *screen, false); break;
    case kMultiple: CheckResponses(q, g, p, *screen, true); break;
    case kNone: break;
  }
}

// Looks for elements tied to questions that no longer count. Loop tables are treated like missing
// questions.
void CScreenGeneration::CheckScreen(int g, int p, const CEcran& screen) {
  bool liveQuestion = false;
  // Held back until the whole screen is read: if no live question remains, one finding deletes the
  // screen and the separate element findings are not needed. A screen with no question elements at
  // all also ends up there.
  std::vector<int> noted;
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    const CElement& e = *screen.GetAdrElement(i);
    // Codes of zero or less belong to no question and have no say in whether the screen is kept.
    if (!Live(e) || e.GetCodeQuestion() <= 0) continue;
    const CQuestion* q = nullptr;
    if (m_questionnaire->FindQuestionById(e.GetCodeQuestion(), q) &&
        !(q->GetTypeElement() == nuv::kElementLoop && q->m_typeQuestion == nuv::kLoopTable))
      liveQuestion = true;
    else
      noted.push_back(i);
  }
  const std::string caption = screen.GetCaption(*m_questionnaire);
  if (liveQuestion) {
    for (int i : noted) Find(CVerifyAction::kDeleteElement, kMsgGoneQuestion, caption, "", nullptr, g, p, i);
  } else {
    Find(CVerifyAction::kDeleteScreen, kMsgDeleteScreen, caption, "", nullptr, g, p);
  }
}

void CScreenGeneration::CollectFindings(CScreenGroup& group) {
  // A group without screens gives no findings, rather than one missing screen for every visible
  // question.
  if (group.GetScreensCount() == 0) return;
  m_settings = &group.GetGenerationSettings();
  const int g = m_questionnaire->FindScreenGroupById(m_settings->GetID());
  if (g < 0) return;
  // The first live screen of each question, found once rather than per question.
  m_screenOf.clear();
  for (int p = 0; p < group.GetScreensCount(); ++p) {
    const CEcran* s = m_questionnaire->GetAdrEcran(group.GetScreenIndex(p));
    if (s == nullptr || s->IsDeleted()) continue;
    for (int e = 0; e < s->GetNbreElement(); ++e) {
      const CElement& el = *s->GetAdrElement(e);
      // emplace keeps the first entry, so a question on positions 1 and 4 stays mapped to 1.
      if (Live(el)) m_screenOf.emplace(el.GetCodeQuestion(), p);
    }
  }
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
    const CQuestion& q = m_questionnaire->GetQuestion(i);
    if (q.m_visible) CheckQuestion(q, g, group);
  }
  // The map holds positions of this group only, so it must not outlive the question pass.
  m_screenOf.clear();
  for (int p = 0; p < group.GetScreensCount(); ++p) {
    const CEcran* s = m_questionnaire->GetAdrEcran(group.GetScreenIndex(p));
    if (s != nullptr && !s->IsDeleted()) CheckScreen(g, p, *s);
  }
}

// Without a review callback, all findings are applied. Returns false when nothing was found or the
// review refused.
bool CScreenGeneration::VerifyGroup(CScreenGroup& group, const CVerifyReview& review) {
  m_actions.clear();
  CollectFindings(group);
  bool applied = false;
  if (m_actions.empty()) {
    if (group.GetScreensCount() > 0) AfxMessageBox(Load(kMsgDone, "Vérification terminée"), MB_OK);
  } else if (!review || review(m_actions)) {
    applied = ApplyFindings();
  }
  m_actions.clear();
  return applied;
}

bool CScreenGeneration::VerifyAll(bool ask, bool doneMessage, bool& cancelled, const CVerifyReview& review) {
  cancelled = false;
  m_actions.clear();
  std::vector<CScreenGroup*> groups;
  GetLiveGroups(groups);
  // All groups are collected before any repair, so one review covers the whole questionnaire. Each
  // finding keeps its group, which lets ApplyFindings switch settings as it goes.
  for (CScreenGroup* g : groups) CollectFindings(*g);
  if (m_actions.empty()) {
    if (doneMessage && !groups.empty()) AfxMessageBox(Load(kMsgDone, "Vérification terminée"), MB_OK);
    return false;
  }
  bool applied = false;
  // `cancelled` is set only when the review refuses; a run without findings also returns false but
  // leaves it false. With `ask` false the review is not called and the findings are applied
  // directly.
  if (ask && review && !review(m_actions)) cancelled = true;
  else applied = ApplyFindings();
  m_actions.clear();
  return applied;
}

// Top for an element added under everything live on the screen. A lowest bottom of 1234.6 with the
// default gap gives 1234 + 150 = 1384; an empty screen gives just the gap.
int CScreenGeneration::LowestY(const CEcran& screen) const {
  double lowest = 0;
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    const CElement& e = *screen.GetAdrElement(i);
    if (Live(e)) lowest = std::max(lowest, e.m_rect.GetBottom());
  }
  return static_cast<int>(lowest) + m_responseGap;
}

// Works through the findings in order, skipping the unselected ones and those whose group is not
// found. True means that at least one selected finding was taken up, even if its case had nothing
// to do.
bool CScreenGeneration::ApplyFindings() {
  bool applied = false;
  for (std::size_t k = 0; k < m_actions.size(); ++k) {
    CVerifyAction& f = *m_actions[k];
    CScreenGroup* group = m_questionnaire->GetAdrScreenGroup(f.GetGroup());
    if (group == nullptr) continue;
    m_settings = &group->GetGenerationSettings();
    if (!f.IsSelected()) continue;
    // When a later selected finding regenerates the same screen, this one is marked to regenerate
    // too, since a repair made now would be lost when that screen is deleted.
    for (std::size_t later = k + 1; later < m_actions.size(); ++later) {
      const CVerifyAction& l = *m_actions[later];
      if (l.IsSelected() && l.IsRegenerate() && l.GetGroup() == f.GetGroup() && l.GetScreen() == f.GetScreen())
        f.SetRegenerate(true);
    }
    CEcran* screen = f.GetScreen() >= 0 ? m_questionnaire->GetAdrEcran(group->GetScreenIndex(f.GetScreen())) : nullptr;
    const CQuestion* q = f.GetQuestion();
    const std::int32_t id = q != nullptr ? q->GetCodeQuestion() : 0;
    applied = true;
    // Makes a new screen for the finding's question and links it both ways: the screen gets its
    // group number and the group gets the screen's index. The question's position is looked up
    // again because IsSoleLoopQuestion needs it. No question or a negative index adds nothing.
    auto generate = [&] {
      int at = -1;
      if (q == nullptr || !m_questionnaire->FindQuestionById(id, at)) return;
      int index = GenerateQuestionScreen(*q, IsSoleLoopQuestion(at));
      if (index < 0) return;
      m_questionnaire->GetAdrEcran(index)->SetGroup(f.GetGroup());
      group->AddScreen(index);
    };
    switch (f.GetEffectiveKind()) {
      case CVerifyAction::kRegenerate:
        if (screen != nullptr) screen->SetDeleted(true);
        generate();
        // Outside a batch, one regeneration settles its screen, so the remaining findings on it
        // are deselected; their element indexes refer to the screen just deleted.
        if (!m_applyingBatch)
          for (std::size_t later = k + 1; later < m_actions.size(); ++later)
            if (m_actions[later]->GetGroup() == f.GetGroup() && m_actions[later]->GetScreen() == f.GetScreen())
              m_actions[later]->SetSelected(false);
        break;
      case CVerifyAction::kGenerateScreen: generate(); break;
      case CVerifyAction::kAddExclusive:
      case CVerifyAction::kAddResponse: {
        if (screen == nullptr) break;
        int y = LowestY(*screen);
        AddResponse(*screen, ResponseCaption(q, f.GetDetail()), id, f.GetDetail(),
                    f.GetKind() == CVerifyAction::kAddExclusive ? kElemSingle : kElemMultiple,
                    q != nullptr && q->EstMultiple() ? 1 : 0, 1, 1, q != nullptr && q->m_ranked, y, m_controlLeft);
        break;
      }
      // Indexes stay usable across repairs because deleting an element only sets its flag. The
      // bound is still checked before the element is touched.
      case CVerifyAction::kChangeKind:
        if (screen != nullptr && f.GetDetail() < screen->GetNbreElement())
          screen->GetAdrElement(f.GetDetail())->m_type = static_cast<std::int16_t>(f.GetNewKind());
        break;
      case CVerifyAction::kAddElement: {
        if (screen == nullptr) break;
        int y = LowestY(*screen);
        switch (f.GetNewKind()) {
          case kElemNumeric: AddNumericEntry(*screen, id, y, m_controlLeft); break;
          case kElemOpen: AddOpenEntry(*screen, id, y, m_controlLeft); break;
          case kElemOtherCombo: AddOtherCombo(*screen, id, y, m_controlLeft); break;
          case kElemDate: AddDateEntry(*screen, id, y, m_controlLeft); break;
          case kElemTime: AddTimeEntry(*screen, id, y, m_controlLeft); break;
          case kElemRecording: AddRecording(*screen, id, y, m_controlLeft); break;
          case kElemGeoButton: AddVorcallButton(*screen, id, y, m_controlLeft); break;
          default: break;
        }
        break;
      }
      case CVerifyAction::kDeleteElement:
        if (screen != nullptr && f.GetDetail() < screen->GetNbreElement())
          screen->GetAdrElement(f.GetDetail())->m_deleted = true;
        break;
      case CVerifyAction::kDeleteScreen:
        if (screen != nullptr) screen->SetDeleted(true);
        break;
      case CVerifyAction::kAddRankEntry: {
        if (screen == nullptr) break;
        // AddResponseCaption moves `y` on, so `row` keeps the starting top and the rank entry
        // lands level with its caption.
        int y = LowestY(*screen), row = y;
        // -1 marks that no live element was seen yet. With lefts of 300 and 150 the caption aligns
        // at 150, the leftmost; an empty screen uses 0.
        double left = -1;
        for (int i = 0; i < screen->GetNbreElement(); ++i) {
          const CElement& e = *screen->GetAdrElement(i);
          if (Live(e)) left = left < 0 ? e.m_rect.GetLeft() : std::min(left, e.m_rect.GetLeft());
        }
        CElement* label = AddResponseCaption(*screen, ResponseCaption(q, f.GetDetail()), id, f.GetDetail(), y,
                                             left < 0 ? 0 : static_cast<int>(left));
        AddRankEntry(*screen, id, f.GetDetail(), row, static_cast<int>(label->m_rect.GetRight()) + 150);
        break;
      }
      case CVerifyAction::kAddExclusiveRank: {
        if (screen == nullptr) break;
        int y = LowestY(*screen);
        AddExclusiveRankResponse(*screen, ResponseCaption(q, f.GetDetail()), id, f.GetDetail(), y, m_controlLeft);
        break;
      }
      default: break;
    }
  }
  // The settings belong to the last group handled, so they are dropped; anything that needs
  // settings afterwards must set them again.
  m_settings = nullptr;
  return applied;
}

// Replaces each given screen by newly generated ones, one request per question it uses, through
// ApplyFindings and without a review. Findings still pending are discarded first. Screens whose
// group is not found, or that the group does not list, are skipped.
bool CScreenGeneration::RegenerateScreens(const std::vector<const CEcran*>& screens) {
  m_actions.clear();
  CVerifyActions regenerations;
  for (const CEcran* s : screens) {
    const int g = s->GetGroup();
    CScreenGroup* group = m_questionnaire->GetAdrScreenGroup(g);
    if (group == nullptr) continue;
    int position = -1;
    for (int i = 0; i < group->GetScreensCount() && position < 0; ++i) {
      const CEcran* other = m_questionnaire->GetAdrEcran(group->GetScreenIndex(i));
      if (other != nullptr && other->GetCodeEcran() == s->GetCodeEcran()) position = i;
    }
    if (position < 0) continue;
    // This entry has no question, so even if it is marked to regenerate, it only deletes the old
    // screen and generates nothing.
    m_actions.push_back(std::make_unique<CVerifyAction>(CVerifyAction::kDeleteScreen, "", nullptr, g, position));
    for (std::int32_t id : s->GetUsedQuestionIDs()) {
      const CQuestion* q = nullptr;
      if (m_questionnaire->FindQuestionById(id, q))
        regenerations.push_back(std::make_unique<CVerifyAction>(CVerifyAction::kRegenerate, "", q, g, position));
    }
  }
  // Deletions go first for all screens, then the regenerations. A screen with questions 4 and 7
  // gives one deletion followed by two regenerations.
  for (auto& r : regenerations) m_actions.push_back(std::move(r));
  // Keeps ApplyFindings from deselecting the other entries of a screen after its first
  // regeneration; otherwise the screen's remaining questions would get no new screen.
  m_applyingBatch = true;
  bool applied = ApplyFindings();
  m_applyingBatch = false;
  return applied;
}

}  // namespace duvodi
