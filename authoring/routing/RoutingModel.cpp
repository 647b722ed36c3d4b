/*
 * Turns the routings of a questionnaire (CFiltre) into the rows, texts and order of a list,
 * renumbers them, and checks them before use. Rows are indexes into the questionnaire's routings:
 * ListedRoutings picks them, SortRoutingRows orders them, RowText gives each cell, and MoveRouting
 * works on the resulting view. The routings name their questions by code, with -1 for "{Début}" or
 * "{Fin}", while the jump tests and script tokens use question indexes, so QuestionOfCode stands
 * between the two. CRoutingCheck goes through the live routings, stops at the first that fails,
 * and remembers the backward jumps already accepted.
 */
#include "authoring/routing/RoutingModel.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/Token.h"

namespace duvodi::routing {

namespace {

// Callers with a single bound leave b at 0: printf functions ignore surplus arguments. A text
// longer than 127 characters would be cut.
std::string Format(const char* format, double a, double b = 0) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// Null for -1 as well as for a code that is not found, so a caller that must tell "{Début}" or
// "{Fin}" from a lost question tests -1 first. `index` is written only on success; callers preset
// it to -1.
const CQuestion* QuestionOfCode(const CQuestionnaire& q, std::int32_t code, int* index = nullptr) {
  int i = -1;
  if (code == -1 || !q.FindQuestionById(code, i) || i < 0) return nullptr;
  if (index) *index = i;
  return q.GetAdrQuestion(i);
}

// Expects a real code: -1 would also come out as "{Inconnu}", so callers handle "{Début}" and
// "{Fin}" themselves.
std::string ShortcutOrUnknown(const CQuestionnaire& q, std::int32_t code) {
  const CQuestion* question = QuestionOfCode(q, code);
  return question ? question->GetShortcut() : std::string("{Inconnu}");
}

// `text` is taken by value because TranslateScript rewrites it in place; the routing's stored
// script stays as it is. `start` is the code of the routing's start question, the context the
// script is read in.
std::string Translated(const CQuestionnaire& q, std::int32_t start, std::string text, bool readWrite = false) {
  if (readWrite) {
    CMasqueRWLanguage language(&q, start);
    language.TranslateScript(text, 0);
  } else {
    CMasqueLanguage language(&q, start);
    language.TranslateScript(text, 0);
  }
  return text;
}

// Decides which of the two condition tables applies. The same kind number differs between them: 5
// is a script in ClosedText but "<>" in NumericText. Anything that is not a free numeric question
// reads as closed.
bool IsClosedReading(const CQuestion& start) { return start.EstAModalite() || !start.EstNumeriqueLibre(); }

// The chosen responses are stored as codes separated by ';' and shown after TransformCodeIntoOrder
// has replaced them in place. If that leaves 2 and 5, kind 0 gives "= 2, 5". Kinds 0 to 4 and 12
// to 16 are pairs with the same text; an unknown kind gives an empty text.
std::string ClosedText(const CQuestionnaire& q, const CFiltre& f, const CQuestion& start) {
  auto list = [&] {
    std::vector<std::int32_t> codes;
    for (long code : CStaticTools::FindTokensLong(f.GetModalites(), ';')) codes.push_back(static_cast<std::int32_t>(code));
    start.TransformCodeIntoOrder(codes);
    std::string out;
    for (std::size_t i = 0; i < codes.size(); ++i) out += (i ? ", " : "") + std::to_string(codes[i]);
    return out;
  };
  switch (f.m_conditionKind) {
    case 0: case 12: return "= " + list();
    case 1: case 13: return "<> " + list();
    case 2: case 14: return "= (toutes) " + list();
    case 3: case 15: return "= (et aucune autres)" + list();
    case 4: case 16: return "= (toutes et aucune autres)" + list();
    case 5: case 11: return Translated(q, f.GetCodeQuestionDepart(), f.GetCondition());
    case 10: return "Toujours";
    case 26: return "Non interrogé";
    default: return {};
  }
}

// Kinds 0 to 8 and 17 to 25 are pairs with the same text: 2 and 19 with a bound of 18 both give ">
// 18". Only 6, 7, 23 and 24 use the second bound.
std::string NumericText(const CQuestionnaire& q, const CFiltre& f) {
  double a = f.m_borne1, b = f.m_borne2;
  // Bounds not yet read from the responses text are read from it.
  if (a == nuv::kNotSet && b == nuv::kNotSet && !f.GetModalites().empty()) {
    // ReadBornes runs on a copy, since `f` is const and drawing a row must not change the model.
    // If it fails, both bounds stay at kNotSet.
    CFiltre read(f);
    if (read.ReadBornes()) a = read.m_borne1, b = read.m_borne2;
  }
  switch (f.m_conditionKind) {
    case 0: case 17: return Format("< %.16g", a);
    case 1: case 18: return Format("<= %.16g", a);
    case 2: case 19: return Format("> %.16g", a);
    case 3: case 20: return Format(">= %.16g", a);
    case 4: case 21: return Format("= %.16g", a);
    case 5: case 22: return Format("<> %.16g", a);
    case 6: case 23: return Format("Entre %g et %g", a, b);
    case 7: case 24: return Format("Hors de %g et %g", a, b);
    case 8: case 25: return "NR";
    case 9: case 11: return Translated(q, f.GetCodeQuestionDepart(), f.GetCondition());
    case 10: return "Toujours";
    case 26: return "Non interrogé";
    default: return {};
  }
}

// Types outside 0 to kTypeCount - 1 are hidden too, so a damaged type shows no target.
bool TargetHidden(int type) {
  switch (type) {
    case 2: case 6: case 7: case 8: case 9: case 10: case 12: case 14: case 20: case 21: case 24: return true;
    default: return type < 0 || type >= CFiltre::kTypeCount;
  }
}

// Used for sorting only, and narrower than what RowText displays: types 15, 16 and 19 show a
// target but have no key, so they sort with the routings that have none.
bool TypeHasTargetKey(int type) {
  switch (type) {
    case 0: case 1: case 3: case 4: case 5: case 11: case 13: case 17: case 18: case 22: case 23: return true;
    default: return false;
  }
}

// Position in the questionnaire, or -1 for "{Début}", "{Fin}" and a lost question alike.
int QuestionPosition(const CQuestionnaire& q, std::int32_t code) {
  int index = -1;
  return QuestionOfCode(q, code, &index) ? index : -1;
}

// Kind 11 is a script for every start question; otherwise the script kind is 9 for a free numeric
// question and 5 for the others. Without a start question there is no condition to read.
bool IsScriptCondition(const CQuestionnaire& q, const CFiltre& f) {
  const CQuestion* start = QuestionOfCode(q, f.GetCodeQuestionDepart());
  if (!start) return false;
  const int kind = f.m_conditionKind;
  if (kind == 11) return true;
  return start->EstNumeriqueLibre() ? kind == 9 : kind == 5;
}

}  // namespace

// The order is that of the combo's entries, so an entry's position is not its type: position 0 is
// type 1, position 2 is type 0. Each type from 0 to 24 stands here once; a new type needs an
// entry. The static vector keeps the returned reference valid.
const std::vector<int>& ActionComboTypes() {
  static const std::vector<int> types{1, 17, 0, 15, 3, 22, 5, 18, 2, 24, 23, 4, 11, 13, 8, 9, 12, 21, 10, 6, 7, 14, 19, 20, 16};
  return types;
}

std::string ActionComboText(int type) { return type == 11 ? "Change ordre" : ActionText(type); }

// Lists the types from 0 to 24 that TargetHidden does not name; the two must change together, or
// the editor and the list would disagree on which routings have a target.
bool TypeShowsTarget(int type) {
  switch (type) {
    case 1: case 17: case 0: case 15: case 3: case 22: case 5: case 18: case 23: case 4: case 11: case 13: case 19:
    case 16:
      return true;
    default:
      return false;
  }
}

// An unknown column gives an empty text, as does a column that has no meaning for the routing's
// type.
std::string RowText(const CQuestionnaire& q, const CFiltre& f, int column) {
  const std::int32_t start = f.GetCodeQuestionDepart();
  const int type = f.GetTypeFiltre();
  switch (column) {
    case kColAfter:
      return start == -1 ? std::string("{Début}") : ShortcutOrUnknown(q, start);
    // Empty for a routing from "{Début}" as well as from a lost question: without the question
    // there is no telling which condition table to use.
    case kColIf: {
      const CQuestion* question = QuestionOfCode(q, start);
      if (!question) return {};
      return IsClosedReading(*question) ? ClosedText(q, f, *question) : NumericText(q, f);
    }
    case kColAction:
      return ActionText(type);
    case kColTarget:
      if (TargetHidden(type)) return {};
      return f.GetCodeQuestionArrivee() == -1 ? std::string("{Fin}") : ShortcutOrUnknown(q, f.GetCodeQuestionArrivee());
    case kColValue:
      switch (type) {
        case 2: return f.GetMessageW();
        // For these types the value is a script and is translated for display; types 6 and 7 hold
        // plain text, shown as stored, and type 24 goes through the read-write language.
        case 4: case 5: case 11: case 18: case 23: return Translated(q, start, f.GetValueIfTrue());
        case 6: case 7: return f.GetValueIfTrue();
        case 24: return Translated(q, start, f.GetValueIfTrue(), true);
        default: return {};
      }
    case kColElse:
      return type == 5 || type == 18 ? Translated(q, start, f.GetValueIfFalse()) : std::string();
    default:
      return {};
  }
}

// `which` is 0 for the condition, 1 for the true value, anything else for the false value.
// `current` is a question index, not a code, because that is what the tokens hold. The shared
// pointer keeps the compiled script alive during the loop; a null one refers to nothing.
bool ScriptRefersTo(const CQuestionnaire& q, const CFiltre& f, int which, int current) {
  const std::shared_ptr<const CPrecompiledScript> script = which == 0   ? f.GetConditionSafeCompiledStack(q)
                                                           : which == 1 ? f.GetValueTrueSafeCompiledStack(q)
                                                                        : f.GetValueFalseSafeCompiledStack(q);
  if (!script) return false;
  for (const CToken& token : script->GetTokens())
    if (token.IsQuestion() && token.m_question == current) return true;
  return false;
}

bool IsRoutingListed(const CQuestionnaire& q, int index, int mode, int current, bool editsOnly) {
  const CFiltre& f = q.GetFiltre(index);
  // Comes before the mode test, so deleted routings are left out even when everything is listed.
  if (f.IsDeleted() || (editsOnly && !f.m_edits)) return false;
  // Answered before `current` is looked at: listing everything works with no current question,
  // whereas the other modes then list nothing.
  if (mode == kFilterAll) return true;
  if (current < 0 || current >= q.GetNbreQuestion()) return false;
  const std::int32_t code = q.GetQuestion(current).GetCodeQuestion();
  const bool after = f.GetCodeQuestionDepart() == code, targets = f.GetCodeQuestionArrivee() == code;
  if (mode == kFilterAfter) return after;
  if (mode == kFilterTargeting) return targets;
  // From here on, the remaining modes also look for mentions of the question inside scripts.
  if (after || targets) return true;
  // Stops routings from "{Début}" too, since -1 finds no question: they are listed only through
  // their target.
  if (!QuestionOfCode(q, f.GetCodeQuestionDepart())) return false;
  // With a script condition, that script alone decides; the value scripts below are searched only
  // for the other conditions.
  if (IsScriptCondition(q, f)) return ScriptRefersTo(q, f, 0, current);
  switch (f.GetTypeFiltre()) {
    // In list mode the ignored responses are a fixed list, so there is no script to search.
    case 4: return !f.m_listMode && ScriptRefersTo(q, f, 1, current);
    case 5: case 18: return ScriptRefersTo(q, f, 1, current) || ScriptRefersTo(q, f, 2, current);
    case 11: case 23: return ScriptRefersTo(q, f, 1, current);
    default: return false;
  }
}

std::vector<int> ListedRoutings(const CQuestionnaire& q, int mode, int current, bool editsOnly) {
  std::vector<int> rows;
  for (int i = 0; i < q.GetNbreFiltre(); ++i)
    if (IsRoutingListed(q, i, mode, current, editsOnly)) rows.push_back(i);
  return rows;
}

// Negative, zero or positive, as for a comparison. In the start column "{Début}" comes first, then
// the questions in questionnaire order; routings after the same question follow their order
// number, which MoveRouting relies on.
int CompareRoutings(const CQuestionnaire& q, const CFiltre& a, const CFiltre& b, int column) {
  const auto byOrder = [&] { return a.m_orderNumber < b.m_orderNumber ? -1 : a.m_orderNumber > b.m_orderNumber; };
  if (column == kColAfter) {
    if (a.GetCodeQuestionDepart() == b.GetCodeQuestionDepart()) return byOrder();
    if (a.GetCodeQuestionDepart() == -1) return -1;
    if (b.GetCodeQuestionDepart() == -1) return 1;
    const int pa = QuestionPosition(q, a.GetCodeQuestionDepart()), pb = QuestionPosition(q, b.GetCodeQuestionDepart());
    if (pa < 0) return -1;
    if (pb < 0 || pa >= pb) return 1;
    return -1;
  }
  if (column == kColAction) return a.GetTypeFiltre() < b.GetTypeFiltre() ? -1 : a.GetTypeFiltre() > b.GetTypeFiltre();
  if (column == kColTarget) {
    // Gives three bands: known targets by position, then "{Fin}", then the types without a key. A
    // target at position 12 thus sorts before "{Fin}", and a message routing (type 2) after both.
    // A lost target has key -1 and comes first.
    const auto key = [&](const CFiltre& f) -> std::int64_t {
      if (!TypeHasTargetKey(f.GetTypeFiltre())) return 0x7FFFFFFF;
      if (f.GetCodeQuestionArrivee() == -1) return 0x7FFFFFFE;
      return QuestionPosition(q, f.GetCodeQuestionArrivee());
    };
    const std::int64_t ka = key(a), kb = key(b);
    if (ka != kb) return ka < kb ? -1 : 1;
    return byOrder();
  }
  return 0;
}

// Other columns leave the rows untouched. The sort is stable, so routings of equal type keep the
// order they had before when sorted by action.
void SortRoutingRows(const CQuestionnaire& q, std::vector<int>& rows, int column) {
  if (column != kColAfter && column != kColAction && column != kColTarget) return;
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    return CompareRoutings(q, q.GetFiltre(a), q.GetFiltre(b), column) < 0;
  });
}

// The first routing after a question gets 0; with 0, 1 and 4 in use the next is 5, gaps not being
// filled. Deleted routings count as well, so their numbers are not given out again while they
// remain in the questionnaire.
std::int32_t NextOrderNumber(const CQuestionnaire& q, std::int32_t startCode) {
  std::int32_t highest = -1;
  for (int i = 0; i < q.GetNbreFiltre(); ++i) {
    const CFiltre& f = q.GetFiltre(i);
    if (f.GetCodeQuestionDepart() == startCode) highest = std::max(highest, f.m_orderNumber);
  }
  return highest + 1;
}

// Swaps a routing with its neighbour in the view; `direction` is -1 for up and 1 for down. The
// rows must be sorted by start question, since only an adjacent routing with the same start can be
// passed. `rows` is not reordered: the caller sorts again. Each returned entry holds a routing
// index and its former number, enough to undo the move; an empty result means that nothing
// changed.
std::vector<SRoutingChange> MoveRouting(CQuestionnaire& q, const std::vector<int>& rows, int row, int direction) {
  std::vector<SRoutingChange> changes;
  if (row < 0 || row >= static_cast<int>(rows.size())) return changes;
  CFiltre& moving = *q.GetAdrFiltre(rows[static_cast<std::size_t>(row)]);
  const std::int32_t start = moving.GetCodeQuestionDepart();
  const int first = row + direction;
  if (first < 0 || first >= static_cast<int>(rows.size()) ||
      q.GetFiltre(rows[static_cast<std::size_t>(first)]).GetCodeQuestionDepart() != start)
    return changes;
  const std::int32_t n = moving.m_orderNumber;
  // Records the old number before overwriting it, and skips numbers already right, so the result
  // lists real changes only.
  const auto set = [&](int index, std::int32_t value) {
    CFiltre& f = *q.GetAdrFiltre(index);
    if (f.m_orderNumber == value) return;
    changes.push_back({index, f.m_orderNumber});
    f.m_orderNumber = value;
  };
  // The neighbour takes n, the moving routing n ± 1, the rest follow on.
  set(rows[static_cast<std::size_t>(first)], n);
  set(rows[static_cast<std::size_t>(row)], n + direction);
  // Renumbers past the neighbour as far as the start question goes, which also separates equal
  // numbers. Moving the first of three routings numbered 3, 3, 3 down: the neighbour keeps 3, the
  // moving one gets 4 and the last one 5.
  std::int32_t running = n + direction;
  for (int r = first + direction; r >= 0 && r < static_cast<int>(rows.size()); r += direction) {
    const int index = rows[static_cast<std::size_t>(r)];
    if (q.GetFiltre(index).GetCodeQuestionDepart() != start) break;
    running += direction;
    set(index, running);
  }
  return changes;
}

// One pass for all questions, so that checking many routings need not look up each parent again.
// Levels 1, 2, 3, 2, 1 give the parents -1, 0, 1, 0, -1: the fourth question closes the third and
// second before finding the first still open.
std::vector<int> ParentQuestions(const CQuestionnaire& q) {
  std::vector<int> parents(static_cast<std::size_t>(q.GetNbreQuestion()), -1);
  // The questions still open above the current one, levels rising.
  std::vector<int> open;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const int level = q.GetQuestion(i).GetLevel();
    while (!open.empty() && q.GetQuestion(open.back()).GetLevel() >= level) open.pop_back();
    parents[static_cast<std::size_t>(i)] = open.empty() ? -1 : open.back();
    open.push_back(i);
  }
  return parents;
}

namespace {

// Uses the table when there is one, else asks the questionnaire. An index outside the table gives
// -1, which ends the callers' climbs.
int ParentOf(int index, const CQuestionnaire& q, const std::vector<int>* parents) {
  if (!parents) return q.GetParentQuestion(index);
  return index >= 0 && index < static_cast<int>(parents->size()) ? (*parents)[static_cast<std::size_t>(index)] : -1;
}

}  // namespace

// Takes question indexes, -1 being "{Début}" or "{Fin}", which are forward by definition. A target
// further down is still not forward when the closest holder shared with the start is a chapter
// with a rotation type: from question 5 to question 7 of such a chapter the answer is false.
bool IsForwardRouting(int start, int target, const CQuestionnaire& q, const std::vector<int>* parents) {
  if (start == -1 || target == -1) return true;
  if (target < start) return false;
  CListe startChain, targetChain;
  // The start itself may hold the target.
  for (int p = start; p >= 0; p = ParentOf(p, q, parents)) startChain.push_back(p);
  for (int p = ParentOf(target, q, parents); p >= 0; p = ParentOf(p, q, parents)) targetChain.push_back(p);
  // The chain climbs from the start outwards, so the first match is the nearest shared holder and
  // alone decides; rotation further out is not considered.
  for (std::int32_t ancestor : startChain) {
    if (ancestor != target && !targetChain.EstElement(ancestor)) continue;
    const CQuestion& holder = q.GetQuestion(ancestor);
    return !(holder.EstChapitre() && holder.m_rotationType != 0);
  }
  return true;
}

// Every loop around the target must also surround the start: a jump may leave loops but not enter
// one. A loop does not count as surrounding itself, as the climb begins at the parent, so jumping
// to the loop question from outside it is accepted.
bool IsSameLoopLevel(int start, int target, const CQuestionnaire& q, const std::vector<int>* parents) {
  if (target < 0) return true;
  const auto loopsOf = [&](int index) {
    CListe loops;
    for (int p = ParentOf(index, q, parents); p >= 0; p = ParentOf(p, q, parents))
      if (q.GetQuestion(p).EstBoucle()) loops.push_back(p);
    return loops;
  };
  const CListe targetLoops = loopsOf(target);
  if (targetLoops.empty()) return true;
  const CListe startLoops = start >= 0 ? loopsOf(start) : CListe();
  for (std::int32_t loop : targetLoops)
    if (!startLoops.EstElement(loop)) return false;
  return true;
}

// `error` is set only when the answer is false. A script that fails with code 0 counts as empty,
// and is accepted unless a number is required.
bool VerifyScriptText(const std::string& script, bool mustBeNumber, bool setAllowed, std::string& error,
                      const CQuestionnaire& q, std::int32_t startCode) {
  CMasqueLanguage language(&q, startCode);
  CPrecompiledScript compiled;
  int code = 0, position = 0, length = 0;
  std::unique_ptr<CToken> result;
  if (language.VerifyScript(script, compiled, code, position, length, result)) {
    if (!mustBeNumber) return true;
    // A missing result token counts as kind 0 and is refused below unless it matches an accepted
    // kind.
    const int kind = result ? result->m_kind : 0;
    if (!setAllowed && kind == kTokSet) {
      error = "Le résultat doit être un nombre (pas un ensemble)";
      return false;
    }
    if (kind != kTokNumber && !(setAllowed && kind == kTokSet)) {
      error = "Le résultat doit être un nombre";
      return false;
    }
    return true;
  }
  if (code != 0) {
    error = ScriptErrorText(code);
    return false;
  }
  if (!mustBeNumber) return true;
  error = "Condition vide";
  return false;
}

// Unlike VerifyScriptText, asks nothing of the result: a script that is run for its effect may be
// empty or yield any kind of value.
bool VerifyRunScript(const std::string& script, std::string& error, const CQuestionnaire& q, std::int32_t startCode) {
  CMasqueRWLanguage language(&q, startCode);
  CPrecompiledScript compiled;
  int code = 0, position = 0, length = 0;
  std::unique_ptr<CToken> result;
  if (language.VerifyScript(script, compiled, code, position, length, result) || code == 0) return true;
  error = ScriptErrorText(code);
  return false;
}

// Without a description the code identifies the routing, as in "Filtre n°7 après {Début}".
std::string RoutingName(const CQuestionnaire& q, const CFiltre& f) {
  std::string name = f.GetDescription().empty() ? "Filtre n°" + std::to_string(f.GetCodeFiltre())
                                                : "Filtre « " + f.GetDescription() + " »";
  const std::int32_t start = f.GetCodeQuestionDepart();
  return name + " après " + (start == -1 ? std::string("{Début}") : ShortcutOrUnknown(q, start));
}

// The table serves only while VerifyRoutings runs and only if it covers the current question
// count; otherwise null makes the jump tests ask the questionnaire.
const std::vector<int>* CRoutingCheck::Parents(const CQuestionnaire& q) const {
  return !m_parents.empty() && m_parents.size() == static_cast<std::size_t>(q.GetNbreQuestion()) ? &m_parents : nullptr;
}

// `message` and `index` are meaningful only when the answer is false.
bool CRoutingCheck::VerifyRoutings(const CQuestionnaire& q, std::string& message, int& index) {
  m_parents = ParentQuestions(q);
  // Clears the table on every way out, early failure included, so that a later direct call to
  // VerifyRouting cannot use parents from before an edit.
  struct SForget {
    std::vector<int>& parents;
    ~SForget() { parents.clear(); }
  } forget{m_parents};
  for (int i = 0; i < q.GetNbreFiltre(); ++i) {
    const CFiltre& f = q.GetFiltre(i);
    if (f.IsDeleted()) continue;
    if (!VerifyRouting(q, f, message)) {
      // The user may have many routings: the message says which one. An empty
      // message (a backward jump refused) stays empty.
      if (!message.empty()) message = RoutingName(q, f) + " : " + message;
      index = i;
      return false;
    }
  }
  return true;
}

// The user is asked once per routing: an accepted code is kept in m_confirmed and passes from then
// on, while a refusal is not kept and is asked again. Without a callback the jump is refused.
bool CRoutingCheck::BackwardAccepted(const CQuestionnaire& q, const CFiltre& f, int start, int target) {
  if (IsForwardRouting(start, target, q, Parents(q))) return true;
  if (std::find(m_confirmed.begin(), m_confirmed.end(), f.GetCodeFiltre()) != m_confirmed.end()) return true;
  const bool yes =
      m_askBackward && m_askBackward("Un filtre risque de provoquer un retour en arrière. Souhaitez-vous continuer ?");
  if (yes) m_confirmed.push_back(f.GetCodeFiltre());
  return yes;
}

// Reports the first problem met, going from the condition to the moment of execution, the type and
// the type's own fields. An empty message with a false answer means that the user refused a
// backward jump.
bool CRoutingCheck::VerifyRouting(const CQuestionnaire& q, const CFiltre& f, std::string& message) {
  const auto fail = [&](std::string text) {
    message = std::move(text);
    return false;
  };
  const std::int32_t startCode = f.GetCodeQuestionDepart();
  const int kind = f.m_conditionKind;
  int startIndex = -1;
  std::string error;
  // Fills `error` as it runs, so it must be called before the failure text is put together. The
  // condition has to yield a single number; a set is refused.
  const auto conditionSound = [&] { return VerifyScriptText(f.GetCondition(), true, false, error, q, startCode); };
  // 1. The start question and the condition on it.
  if (startCode != -1) {
    const CQuestion* start = QuestionOfCode(q, startCode, &startIndex);
    if (!start) return fail("La question de départ n'est pas définie");
    if (start->EstAModalite()) {
      if ((kind >= 0 && kind <= 4) || (kind >= 12 && kind <= 16)) {
        if (f.GetModalites().empty()) return fail("Sélectionner au moins une réponse");
      } else if (kind == 5 || kind == 11) {
        if (!conditionSound()) return fail("Erreur dans la condition : " + error);
      } else if (kind != 10 && kind != 26) {
        return fail("Veuillez sélectionner un type de condition");
      }
    } else if (start->EstNumeriqueLibre()) {
      std::vector<double> bounds;
      // Both bounds sit in the responses text, separated by '@': "10@20" gives 10 and 20. A
      // missing one becomes kNotSet, which the tests below take as not entered; "20@10" fails for
      // the kinds with two bounds.
      CStaticTools::LireChaineSeparateurDouble(f.GetModalites(), '@', bounds);
      const double first = bounds.size() > 0 ? bounds[0] : nuv::kNotSet;
      const double second = bounds.size() > 1 ? bounds[1] : nuv::kNotSet;
      if ((kind >= 0 && kind <= 5) || (kind >= 17 && kind <= 22)) {
        if (first == nuv::kNotSet) return fail("Veuillez entrer une valeur pour la condition");
      } else if (kind == 6 || kind == 7 || kind == 23 || kind == 24) {
        if (first == nuv::kNotSet || second == nuv::kNotSet) return fail("Veuillez entrer une valeur pour la condition");
        if (first > second) return fail("La borne minimale est supérieure à la borne maximale");
      } else if (kind == 9 || kind == 11) {
        if (!conditionSound()) return fail("Erreur dans la condition : " + error);
      } else if (kind != 8 && kind != 10 && kind != 25 && kind != 26) {
        return fail("Veuillez sélectionner un type de condition");
      }
    } else if ((kind == 5 || kind == 11) && !conditionSound()) {
      return fail("Erreur dans la condition : " + error);
    }
  }
  // 2. When it runs.
  if (!f.m_avant && !f.m_pendant && !f.m_apres && !f.m_edits)
    return fail("Vous devez spécifier quand le filtre doit s'exécuter");
  // 3. The type, read as unsigned 16 bits.
  const int type = f.GetTypeFiltre();
  // The cast also catches negative types: -1 becomes 65535 and is refused.
  if (static_cast<std::uint16_t>(type) > 24) return fail("Le type d'action du filtre n'est pas défini");
  // 4. By type.
  const std::int32_t targetCode = f.GetCodeQuestionArrivee();
  int targetIndex = -1;
  // False for "{Fin}" as well as for a lost target; the types that need a real question test it
  // alone, the others let -1 through in `jump`.
  const bool targetExists = QuestionOfCode(q, targetCode, &targetIndex) != nullptr;
  const char* kNoTarget = "Vous devez définir une question cible";
  const char* kLoopLevel = "La question cible n'est pas dans le même niveau de boucle que la question de départ";
  // With "{Fin}" targetIndex stays -1, which passes both the loop test and the backward test. The
  // loop test comes first, so the user is not asked about a jump that would be refused anyway.
  const auto jump = [&](bool backwardTest) -> bool {
    if (targetCode != -1 && !targetExists) return fail(kNoTarget);
    if (!IsSameLoopLevel(startIndex, targetIndex, q, Parents(q))) return fail(kLoopLevel);
    if (backwardTest && !BackwardAccepted(q, f, startIndex, targetIndex)) return fail("");
    return true;
  };
  switch (type) {
    case 0: case 3: case 22: {
      if (!jump(true)) return false;
      if (type != 0) {
        // A value that is no number keeps -1 and so fails the range test; the accepted exit codes
        // are 0 to 21.
        long code = -1;
        if (!CStaticTools::EstLong(f.GetValueIfTrue())) code = -1;
        else code = CStaticTools::ToLong(f.GetValueIfTrue());
        const auto code16 = static_cast<std::int16_t>(code);
        if (code16 < 0 || code16 > 21) return fail("Vous devez sélectionner un code de sortie d'interview");
      }
      return true;
    }
    case 1: case 13: case 17:
      // These types need a question as target: "{Fin}" is refused here, though `jump` would accept
      // it.
      if (!targetExists) return fail(kNoTarget);
      return jump(true);
    case 2:
      if (f.GetLocalisedMessage(q.GetCurrentLanguage()).empty()) return fail("Vous devez entrer un message de confirmation");
      return true;
    case 4:
      if (!targetExists) return fail(kNoTarget);
      // The ignored responses come either from a script, which may yield a number or a set, or
      // from a fixed list that must not be empty.
      if (!f.m_listMode) {
        if (!VerifyScriptText(f.GetValueIfTrue(), true, true, error, q, startCode))
          return fail("Erreur dans le script pour ignorer des réponses: '" + error + "'");
      } else if (f.GetIgnoredReponses().empty()) {
        return fail("Vous devez sélectionner au moins une modalité à ignorer");
      }
      return true;
    case 5: case 18: {
      if (!targetExists) return fail(kNoTarget);
      const CQuestion& target = q.GetQuestion(targetIndex);
      if (target.EstChapitre() || (target.EstBoucle() && (target.GetTypeQuestion() == 1 || target.GetTypeQuestion() == 2)))
        return fail("Vous ne pouvez spécifier une valeur à cette question");
      if (!VerifyScriptText(f.GetValueIfTrue(), false, true, error, q, startCode))
        return fail("Erreur dans Spécifier Valeur : " + error);
      // Either value may be left empty, since no number is required; a value that is filled in
      // must still compile.
      if (!VerifyScriptText(f.GetValueIfFalse(), false, true, error, q, startCode))
        return fail("Erreur dans Spécifier Valeur (sinon)  : " + error);
      return true;
    }
    case 6:
      if (f.GetValueIfTrue().empty()) return fail("Vous devez spécifier une DSN");
      if (f.GetValueIfFalse().empty()) return fail("Vous devez spécifier une requête SQL");
      return true;
    case 7:
      if (f.GetValueIfTrue().empty()) return fail("Veuillez entrer un chemin valide");
      return true;
    case 8:
      // The language must still be one of the questionnaire's, so a routing to a removed language
      // is caught here.
      for (int i = 0; i < q.GetLanguageCount(); ++i)
        if (q.GetLanguage(i).GetId() == f.m_languageId) return true;
      return fail("Sélectionnez une langue");
    case 10: {
      // The mail's fields are packed into the one value as a property list; only the recipient and
      // the sender are required.
      CPropertyList properties(f.GetValueIfTrue());
      if (properties.GetPropertyString("To").empty()) return fail("Veuillez entrer une valeur pour le champ 'A'");
      if (properties.GetPropertyString("From").empty()) return fail("Veuillez entrer une valeur pour le champ 'De'");
      return true;
    }
    case 11: case 23:
      if (!targetExists) return fail(kNoTarget);
      if (!VerifyScriptText(f.GetValueIfTrue(), true, true, error, q, startCode))
        return fail("Erreur dans Spécifier Valeur : " + error);
      return true;
    case 12:
      if (q.FindVersionById(f.m_versionId) < 0) return fail("Veuillez sélectionner un scénario");
      return true;
    case 15:
      // The only jump made without the backward test, so the user is not asked.
      return jump(false);
    case 19:
      if (!jump(true)) return false;
      if (f.GetValueIfTrue().empty()) return fail("Vous devez spécifier un préfixe pour l'enregistrement");
      return true;
    case 24:
      if (!VerifyRunScript(f.GetValueIfTrue(), error, q, startCode)) return fail("Erreur dans Spécifier Valeur : " + error);
      return true;
    default:
      // Types 9, 14, 16, 20 and 21 have nothing more to check than the condition and the moment of
      // execution.
      return true;
  }
}

}  // namespace duvodi::routing
