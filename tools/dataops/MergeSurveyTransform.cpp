// Series of questions made into a loop or a multiple question, a numeric
// or open question made into a closed one, and the grouping of series by
// shortcut pattern. The questionnaire is changed on a copy; the copy, the
// moved answers and the deleted sources go in one change of the survey.
#include "tools/dataops/MergeSurveyTransform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "tools/dataops/BoundedRegex.h"
#include "tools/dataops/Restructure.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {
namespace {

std::string Incompatible(const CQuestion& q) {
  return "La question '" + q.GetShortcut() + "' n'est pas compatible avec les autres !";
}

bool IsPlainOutsideLoops(const CQuestionnaire& q, int at) {
  CListe loops;
  return q.GetQuestion(at).GetTypeElement() == nuv::kElementQuestion &&
         !q.IsQuestionInLoop(at, loops);
}

bool IsSingleClosed(const CQuestion& q) {
  return q.GetTypeElement() == nuv::kElementQuestion && q.GetTypeQuestion() == nuv::kTypeClosed &&
         !q.m_multiple;
}

std::vector<std::string> SplitCaptions(const std::string& text, std::size_t count) {
  std::vector<std::string> out;
  if (!text.empty()) {
    std::size_t at = 0;
    for (std::size_t semi; (semi = text.find(';', at)) != std::string::npos; at = semi + 1)
      out.push_back(text.substr(at, semi - at));
    out.push_back(text.substr(at));
  }
  out.resize(count);
  return out;
}

// The length of the beginning all the captions share, -1 below 10
// characters; never inside a UTF-8 character.
int SharedPrefix(const std::vector<std::string>& captions) {
  if (captions.empty() || captions[0].empty()) return -1;
  const std::string& first = captions[0];
  std::size_t prefix = first.size() - 1;
  for (std::size_t k = 1; k < captions.size(); ++k) {
    const std::size_t limit = std::min(prefix, captions[k].size());
    for (std::size_t i = 0; i < limit; ++i)
      if (captions[k][i] != first[i]) {
        prefix = i;
        break;
      }
    if (captions[k].size() < prefix) prefix = captions[k].size();
  }
  while (prefix > 0 && (static_cast<unsigned char>(first[prefix]) & 0xC0) == 0x80) --prefix;
  return prefix < 10 ? -1 : static_cast<int>(prefix);
}

std::vector<std::string> RunTimeCaptions(const CQuestionnaire& q,
                                         const std::vector<int>& positions) {
  std::vector<std::string> out;
  for (const int p : positions)
    out.push_back(q.GetQuestion(p).GetRunTimeCaption(q.GetCurrentLanguage()));
  return out;
}

CShortcutSet AllShortcuts(const CQuestionnaire& q) {
  CShortcutSet used;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) used.insert(q.GetQuestion(i).GetShortcut());
  return used;
}

std::string UniqueIn(const std::string& wanted, CShortcutSet& used) {
  std::string out;
  CQuestionnaire::MakeShortcutUnique(wanted, out, used, 50);
  used.insert(out);
  return out;
}

std::unique_ptr<CModalite> NewResponse(CQuestion& owner, CQuestionnaire& q,
                                       const std::string& caption) {
  auto r = std::make_unique<CModalite>(++q.m_lastResponseId, caption);
  r->SetQuestion(&owner);
  r->m_questionId = owner.GetCodeQuestion();
  r->SetShortCaption(q.GetCurrentLanguage(), caption);
  return r;
}

// Clears what places a copied question in the survey file, so that the
// store gives it a place of its own.
void Unplace(CQuestion& q) {
  q.m_responseTable = 0;
  q.m_responseField = 0;
  q.m_levelTable = 0;
  q.SetAdditionalTables("");
}

}  // namespace

std::string CMergeSurveyTransform::NumberCaption(double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string();
}

std::string CMergeSurveyTransform::ShortcutBase(const std::string& shortcut) {
  const std::size_t at = shortcut.rfind('_');
  return at == std::string::npos ? shortcut : shortcut.substr(0, at);
}

bool CMergeSurveyTransform::Refuse(const std::string& text, bool batch) {
  if (!batch && m_notice && !text.empty()) m_notice(text);
  return Fail(text);
}

bool CMergeSurveyTransform::Ask(const std::string& text, bool batch) {
  return batch || !m_confirm || m_confirm(text);
}

bool CMergeSurveyTransform::TransformIntoLoop(const CToolsData& source,
                                              const std::vector<int>& positions, bool deleteSources,
                                              const std::string& shortcut,
                                              const std::string& caption,
                                              const std::string& itemCaptions, bool batch) {
  m_messages.clear();
  m_lastError.clear();
  const CQuestionnaire& q = *source.GetQuestionnaire();
  if (positions.size() < 2) return false;
  for (const int p : positions)
    if (p < 0 || p >= q.GetNbreQuestion())
      return Refuse(ToolsText(64333, {std::to_string(p)}), batch);
  const CQuestion& first = q.GetQuestion(positions[0]);
  if (!IsPlainOutsideLoops(q, positions[0])) return Refuse(Incompatible(first), batch);
  std::vector<const CModalite*> common;
  for (int r = 0; r < first.GetNbreModalite(); ++r) common.push_back(&first.GetModalite(r));
  bool semiOpen = first.m_semiOpen, asked = false;
  for (std::size_t k = 1; k < positions.size(); ++k) {
    const CQuestion& other = q.GetQuestion(positions[k]);
    if (!IsPlainOutsideLoops(q, positions[k]) || !AreQuestionsCompatible(first, other))
      return Refuse(Incompatible(other), batch);
    if (!other.EstAModalite()) continue;
    semiOpen = semiOpen || other.m_semiOpen;
    if (other.GetNbreModalite() != static_cast<int>(common.size())) {
      if (!asked) {
        asked = true;
        if (!Ask("Question '" + other.GetShortcut() +
                     "' n'a pas le même nombre de réponses que les autres. Souhaitez vous "
                     "continuer quand même ?",
                 batch))
          return false;
      }
      for (int r = static_cast<int>(common.size()); r < other.GetNbreModalite(); ++r)
        common.push_back(&other.GetModalite(r));
    }
    if (other.GetNbMaxReponse() != first.GetNbMaxReponse())
      return Refuse(Incompatible(other), batch);
  }

  CQuestionnaire work(q);
  const std::uint32_t language = q.GetCurrentLanguage();
  CShortcutSet used = AllShortcuts(q);
  const std::vector<std::string> captions = RunTimeCaptions(q, positions);
  const int prefix = SharedPrefix(captions);
  const std::vector<std::string> items = SplitCaptions(itemCaptions, positions.size());
  const std::string base = ShortcutBase(first.GetShortcut());
  const int at = *std::max_element(positions.begin(), positions.end()) + 1;

  auto loop = std::make_unique<CQuestion>(nuv::kElementLoop, nuv::kLoopTable,
                                          UniqueIn("Boucle_" + base, used));
  CQuestion& loopRef = *loop;
  loop->SetCodeQuestion(++work.m_lastQuestionId);
  loop->SetLongCaption(language, loop->GetShortcut());
  loop->SetLevel(first.GetLevel());
  loop->m_maxResponses = static_cast<std::int16_t>(positions.size());
  loop->m_created = 1;
  std::vector<std::int32_t> itemIds;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    std::string text = items[k];
    if (text.empty())
      text = prefix < 0 ? captions[k]
                        : captions[k].substr(std::min<std::size_t>(prefix, captions[k].size()));
    auto r = NewResponse(loopRef, work, text);
    itemIds.push_back(r->GetCode());
    loopRef.AddModalite(std::move(r));
  }

  std::unique_ptr<CQuestion> sub = first.Clone();
  sub->SetCodeQuestion(++work.m_lastQuestionId);
  sub->SetShortcut(UniqueIn(shortcut.empty() ? base : shortcut, used));
  const std::string placeholder = "??" + loopRef.GetShortcut() + "??";
  sub->SetShortCaption(language, placeholder);
  sub->SetLevel(static_cast<std::int16_t>(first.GetLevel() + 1));
  sub->m_linkType = 0;
  sub->m_semiOpen = semiOpen;
  sub->m_created = 1;
  Unplace(*sub);
  sub->DetruireModalites();
  {
    std::int32_t next = work.m_lastResponseId + 1;
    CopyResponsesToQuestion(*sub, next, common, work);
    for (int r = 0; r < sub->GetNbreModalite(); ++r)
      sub->GetAdrModalite(r)->m_questionId = sub->GetCodeQuestion();
  }
  if (!caption.empty())
    sub->SetLongCaption(language, caption);
  else if (prefix < 0)
    sub->SetLongCaption(language, sub->GetShortcut() + " " + placeholder);
  else
    sub->SetLongCaption(
        language, captions[0].substr(0, static_cast<std::size_t>(prefix)) + " " + placeholder);
  work.InsertQuestion(at, std::move(loop));
  work.InsertQuestion(at + 1, std::move(sub));
  for (const int p : positions) work.GetAdrQuestion(p)->m_visibleAnalysis = false;
  work.PreparerSaisie();

  const int loopIndex = at, subIndex = at + 1;
  std::vector<std::int32_t> sourceIds;
  for (const int p : positions) sourceIds.push_back(q.GetQuestion(p).GetCodeQuestion());
  dataops::SRestructure run;
  run.work = &work;
  run.created = {loopIndex, subIndex};
  if (deleteSources) run.removed = positions;
  run.caption = "Boucle en construction";
  run.fill = [&](CMasqueSaisie& m) {
    const CQuestion& into = work.GetQuestion(subIndex);
    for (std::size_t k = 0; k < positions.size(); ++k) {
      const int slot = m.TrouverCodeQuestion(sourceIds[k], 2, -1);
      if (slot < 0 || !m.GetReponse(slot).EstTypeReponseLisible()) continue;
      const int target = m.FindAndPrepareResponse(subIndex, CListe{itemIds[k]}, CListe{loopIndex});
      if (target < 0) continue;
      const CReponse from = m.GetReponse(slot);
      CReponse& to = *m.GetAdrReponse(target);
      if (work.GetQuestion(positions[k]).EstAModalite()) {
        std::vector<std::int32_t> codes = from.GetCodes();
        SemiOpenMap none;
        TranslateResponseCodesByPosition(codes, work.GetQuestion(positions[k]), into, none);
        to.SetReponseAModalite(codes);
      } else {
        to.SetReponse(from.GetReponse());
      }
      to.SetState(from.GetState());
      to.SetDuration(from.GetDuration());
    }
  };
  std::string error;
  if (!dataops::RunRestructure(m_progress, source, run, error)) return Refuse(error, batch);
  return true;
}

bool CMergeSurveyTransform::TransformIntoMultiple(const CToolsData& source,
                                                  const std::vector<int>& positions,
                                                  bool deleteSources, const std::string& shortcut,
                                                  const std::string& caption,
                                                  const std::string& itemCaptions, bool batch,
                                                  bool yes) {
  m_messages.clear();
  m_lastError.clear();
  const CQuestionnaire& q = *source.GetQuestionnaire();
  if (positions.size() < 2) return false;
  for (const int p : positions)
    if (p < 0 || p >= q.GetNbreQuestion())
      return Refuse(ToolsText(64333, {std::to_string(p)}), batch);
  const CQuestion& first = q.GetQuestion(positions[0]);
  const bool numeric = first.EstNumeriqueLibre();
  for (const int p : positions) {
    const CQuestion& s = q.GetQuestion(p);
    if (!IsPlainOutsideLoops(q, p) || (numeric ? !s.EstNumeriqueLibre() : !IsSingleClosed(s)))
      return Refuse(Incompatible(s), batch);
    if (!numeric && s.GetNbreModalite() != first.GetNbreModalite())
      return Refuse(Incompatible(s), batch);
  }
  const bool yesNo = !numeric && first.GetNbreModalite() == 2;
  const bool perSource = numeric || yesNo;
  std::vector<std::vector<std::int32_t>> codeLists;
  for (const int p : positions) {
    std::vector<std::int32_t> codes;
    q.GetQuestion(p).DonnerCodeModalites(codes, true);
    codeLists.push_back(std::move(codes));
  }

  CQuestionnaire work(q);
  const std::uint32_t language = q.GetCurrentLanguage();
  CShortcutSet used = AllShortcuts(q);
  const std::vector<std::string> captions = RunTimeCaptions(q, positions);
  const int prefix = perSource ? SharedPrefix(captions) : -1;
  const int at = *std::max_element(positions.begin(), positions.end()) + 1;
  auto made = std::make_unique<CQuestion>(
      nuv::kElementQuestion, nuv::kTypeClosed,
      UniqueIn(shortcut.empty() ? ShortcutBase(first.GetShortcut()) : shortcut, used));
  CQuestion& multiple = *made;
  multiple.SetCodeQuestion(++work.m_lastQuestionId);
  multiple.m_multiple = true;
  multiple.m_maxResponses = static_cast<std::int16_t>(positions.size());
  multiple.m_allowDK = true;
  std::string longCaption = caption.empty() ? first.GetLongCaption(language) : caption;
  if (prefix >= 0)
    longCaption = first.GetLongCaption(language).substr(0, static_cast<std::size_t>(prefix));
  multiple.SetLongCaption(language, longCaption);
  std::vector<std::int32_t> newIds;
  if (perSource) {
    const std::vector<std::string> items = SplitCaptions(itemCaptions, positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k) {
      std::string text = items[k];
      if (text.empty())
        text = prefix < 0 ? captions[k]
                          : captions[k].substr(std::min<std::size_t>(prefix, captions[k].size()));
      auto r = NewResponse(multiple, work, text);
      newIds.push_back(r->GetCode());
      multiple.AddModalite(std::move(r));
    }
  } else {
    const std::vector<std::string> items =
        SplitCaptions(itemCaptions, static_cast<std::size_t>(first.GetNbreModalite()));
    std::vector<const CModalite*> responses;
    for (int r = 0; r < first.GetNbreModalite(); ++r) responses.push_back(&first.GetModalite(r));
    std::int32_t next = work.m_lastResponseId + 1;
    CopyResponsesToQuestion(multiple, next, responses, work);
    for (int r = 0; r < multiple.GetNbreModalite(); ++r) {
      CModalite& copy = *multiple.GetAdrModalite(r);
      copy.m_questionId = multiple.GetCodeQuestion();
      if (!items[static_cast<std::size_t>(r)].empty())
        copy.SetShortCaption(language, items[static_cast<std::size_t>(r)]);
      newIds.push_back(copy.GetCode());
    }
  }
  const std::int32_t newId = multiple.GetCodeQuestion();
  work.InsertQuestion(at, std::move(made));
  for (const int p : positions) work.GetAdrQuestion(p)->m_visibleAnalysis = false;
  work.PreparerSaisie();

  std::vector<std::int32_t> sourceIds;
  for (const int p : positions) sourceIds.push_back(q.GetQuestion(p).GetCodeQuestion());
  dataops::SRestructure run;
  run.work = &work;
  run.created = {at};
  if (deleteSources) run.removed = positions;
  run.caption = "Question multiple en construction";
  run.fill = [&](CMasqueSaisie& m) {
    std::vector<std::int32_t> answer;
    std::set<std::int32_t> added;
    bool answered = false;
    for (std::size_t k = 0; k < positions.size(); ++k) {
      const int slot = m.TrouverCodeQuestion(sourceIds[k], 2, -1);
      if (slot < 0 || !m.GetReponse(slot).EstTypeReponseAvecInformation()) continue;
      const CReponse& r = m.GetReponse(slot);
      answered = true;
      if (numeric) {
        double value = 0;
        if (CStaticTools::EstDouble(r.GetReponse(), value, true) && value != 0)
          answer.push_back(newIds[k]);
      } else if (yesNo) {
        const std::int32_t yesCode = codeLists[k].at(yes ? 0 : 1);
        if (r.GetCodes().size() == 1 && r.GetCodes()[0] == yesCode) answer.push_back(newIds[k]);
      } else {
        for (const std::int32_t code : r.GetCodes()) {
          const auto j =
              std::find(codeLists[k].begin(), codeLists[k].end(), code) - codeLists[k].begin();
          if (static_cast<std::size_t>(j) < codeLists[k].size() &&
              added.insert(newIds[static_cast<std::size_t>(j)]).second)
            answer.push_back(newIds[static_cast<std::size_t>(j)]);
        }
      }
    }
    if (!answered) return;
    const int slot = m.TrouverCodeQuestion(newId, 2, -1);
    if (slot < 0) return;
    m.GetAdrReponse(slot)->SetReponseAModalite(answer);
    m.GetAdrReponse(slot)->SetState(CReponse::kAnswered);
  };
  std::string error;
  if (!dataops::RunRestructure(m_progress, source, run, error)) return Refuse(error, batch);
  return true;
}

bool CMergeSurveyTransform::GroupByPattern(
    const CToolsData& source, const std::string& pattern, bool expression, bool multiple,
    const std::function<bool(const std::vector<int>&, const std::string&)>& transform) {
  if (pattern.empty()) return Fail(ToolsText(64334));
  const auto split = [&](const std::string& name, std::vector<std::string>& parts,
                         std::string& error) {
    parts.clear();
    if (!expression) return SplitShortcut(name, pattern, false, parts);
    const RegexMatch r = BoundedRegexMatch(pattern, name, parts, error);
    if (r == RegexMatch::badPattern || r == RegexMatch::tooComplex) throw std::runtime_error(error);
    return r == RegexMatch::matched;
  };
  std::set<std::string> taken;
  try {
    for (int i = 0; i < source.GetQuestionnaire()->GetNbreQuestion(); ++i) {
      const CQuestionnaire& q = *source.GetQuestionnaire();
      const CQuestion& opener = q.GetQuestion(i);
      const bool yesNo = IsSingleClosed(opener) && opener.GetNbreModalite() == 2;
      CListe loops;
      if (opener.GetTypeElement() != nuv::kElementQuestion || taken.count(opener.GetShortcut()))
        continue;
      if (multiple ? !yesNo : (yesNo || q.IsQuestionInLoop(i, loops))) continue;
      std::vector<std::string> pieces, other;
      std::string error;
      if (!split(opener.GetShortcut(), pieces, error)) continue;
      std::vector<int> group{i};
      for (int j = i + 1; j < q.GetNbreQuestion(); ++j) {
        const CQuestion& candidate = q.GetQuestion(j);
        if (taken.count(candidate.GetShortcut()) ||
            candidate.GetTypeElement() != nuv::kElementQuestion)
          continue;
        if (multiple) {
          if (!IsSingleClosed(candidate) || candidate.GetNbreModalite() != 2) continue;
        } else if (!AreQuestionsCompatible(opener, candidate) || q.IsQuestionInLoop(j, loops)) {
          continue;
        }
        if (!split(candidate.GetShortcut(), other, error) || other != pieces) continue;
        taken.insert(candidate.GetShortcut());
        group.push_back(j);
      }
      if (group.size() < 2) continue;
      std::string name = "Q";
      for (const std::string& piece : pieces) name += piece;
      if (!transform(group, name)) return false;
    }
  } catch (const std::runtime_error& e) {
    return Fail(e.what());
  }
  return true;
}

bool CMergeSurveyTransform::TransformIntoLoopByPattern(const CToolsData& source,
                                                       const std::string& pattern,
                                                       bool deleteSources, bool batch,
                                                       bool expression) {
  return GroupByPattern(source, pattern, expression, false,
                        [&](const std::vector<int>& group, const std::string& name) {
                          return TransformIntoLoop(source, group, deleteSources, name, "", "",
                                                   batch);
                        });
}

bool CMergeSurveyTransform::TransformIntoMultipleByPattern(const CToolsData& source,
                                                           const std::string& pattern,
                                                           bool deleteSources, bool batch, bool yes,
                                                           bool expression) {
  return GroupByPattern(source, pattern, expression, true,
                        [&](const std::vector<int>& group, const std::string& name) {
                          return TransformIntoMultiple(source, group, deleteSources, name, "", "",
                                                       batch, yes);
                        });
}

bool CMergeSurveyTransform::CreateClosedQuestion(const CToolsData& source, int position,
                                                 bool deleteSource, const std::string& shortcut,
                                                 const std::string& caption, bool keepVisible,
                                                 bool batch) {
  m_messages.clear();
  m_lastError.clear();
  const CQuestionnaire& q = *source.GetQuestionnaire();
  if (position < 0 || position >= q.GetNbreQuestion()) return Refuse(ToolsText(64335), batch);
  const CQuestion& from = q.GetQuestion(position);
  const bool numeric = from.EstNumeriqueLibre();
  if (!numeric && !from.EstOuverte()) return Refuse(Incompatible(from), batch);
  // The distinct values, read from every interview (every iteration when
  // the question lies in loops).
  std::string why;
  auto store = source.CreateStructure(&why);
  if (!store || !store->Open(true)) return Refuse(store ? store->GetLastError() : why, batch);
  std::vector<std::int32_t> ids;
  if (!store->GetInterviewIds(ids)) return Refuse("Pas d'interview dans le fichier source", batch);
  std::set<double> numbers;
  std::set<std::string> texts;
  CQuestionnaire& sourceQ = *source.GetQuestionnaire();
  for (const std::int32_t id : ids) {
    CMasqueSaisie m(&sourceQ);
    if (!store->ReadMasque(m, id, false))
      return Refuse(
          "Impossible de lire l'interview " + std::to_string(id) + ": " + store->GetLastError(),
          batch);
    for (int s = m.TrouverCodeQuestion(from.GetCodeQuestion(), 1, 0); s >= 0;
         s = m.TrouverCodeQuestion(from.GetCodeQuestion(), 1, s + 1)) {
      const CReponse& r = m.GetReponse(s);
      if (!r.EstTypeReponseAvecInformation()) continue;
      double value = 0;
      // Only finite numbers order; anything else is no value.
      if (numeric && CStaticTools::EstDouble(r.GetReponse(), value, true) && std::isfinite(value))
        numbers.insert(value);
      if (!numeric && !r.GetReponse().empty()) texts.insert(r.GetReponse());
    }
  }
  store.reset();

  CQuestionnaire work(q);
  const std::uint32_t language = q.GetCurrentLanguage();
  CShortcutSet used = AllShortcuts(q);
  const std::string wanted = !shortcut.empty() ? shortcut
                             : deleteSource    ? from.GetShortcut()
                                               : ShortcutBase(from.GetShortcut());
  // With the source deleted the new question takes the wanted name once
  // the source is gone; until then it needs one of its own.
  const std::string name = UniqueIn(wanted, used);
  auto made = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, name);
  CQuestion& closed = *made;
  closed.SetCodeQuestion(++work.m_lastQuestionId);
  closed.m_allowDK = true;
  closed.m_scaled = numeric;
  closed.m_created = 1;
  closed.SetLevel(from.GetLevel());
  closed.SetLongCaption(language, caption.empty() ? from.GetLongCaption(language) : caption);
  std::map<double, std::int32_t> numberCodes;
  std::map<std::string, std::int32_t> textCodes;
  for (const double v : numbers) {
    auto r = NewResponse(closed, work, NumberCaption(v));
    r->SetValue(v);
    numberCodes[v] = r->GetCode();
    closed.AddModalite(std::move(r));
  }
  for (const std::string& t : texts) {
    auto r = NewResponse(closed, work, t);
    textCodes[t] = r->GetCode();
    closed.AddModalite(std::move(r));
  }
  const std::int32_t newId = closed.GetCodeQuestion();
  work.InsertQuestion(position + 1, std::move(made));
  if (!deleteSource && !keepVisible) work.GetAdrQuestion(position)->m_visibleAnalysis = false;
  work.PreparerSaisie();

  dataops::SRestructure run;
  run.work = &work;
  run.created = {position + 1};
  if (deleteSource) {
    run.removed = {position};
    if (name != wanted) run.renamed = {{position + 1, wanted}};
  }
  run.caption = "Importation des données";
  const std::int32_t sourceId = from.GetCodeQuestion();
  run.fill = [&](CMasqueSaisie& m) {
    for (int s = m.TrouverCodeQuestion(sourceId, 1, 0); s >= 0;
         s = m.TrouverCodeQuestion(sourceId, 1, s + 1)) {
      const CReponse r = m.GetReponse(s);
      if (!r.EstTypeReponseAvecInformation()) continue;
      const int into = m.TrouverCodeQuestion(newId, 1, s);
      if (into < 0) continue;
      // A value the first pass did not see (the survey changed between
      // the passes) gets no code.
      double value = 0;
      if (numeric && CStaticTools::EstDouble(r.GetReponse(), value, true) && std::isfinite(value) &&
          numberCodes.count(value)) {
        m.GetAdrReponse(into)->SetReponseAModalite(numberCodes.at(value));
      } else if (!numeric && textCodes.count(r.GetReponse())) {
        m.GetAdrReponse(into)->SetReponseAModalite(textCodes.at(r.GetReponse()));
      } else {
        continue;
      }
      m.GetAdrReponse(into)->SetState(CReponse::kAnswered);
    }
  };
  std::string error;
  if (!dataops::RunRestructure(m_progress, source, run, error)) return Refuse(error, batch);
  return true;
}

}  // namespace nuvratools
