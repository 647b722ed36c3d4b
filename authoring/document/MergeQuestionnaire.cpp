/*
 * Copies a whole questionnaire into another, giving the copies new ids and translating the
 * references between them. Merge checks that enough ids are left, then handles languages,
 * resources, questions, routings and screens in that order, each step using the maps made by those
 * before it. CopyRoutings also fills m_carried, which RemapScreen reads, so it has to run before
 * CopyScreens. Scripts go through CRemapLanguage, which lets the script language find the names
 * and replaces them. CarryLeftOutNames and LeftOutNames write and read a list of names that a
 * partial copy left behind, so that its scripts can still be understood later.
 */
#include "authoring/document/MergeQuestionnaire.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/script/NuvraLanguage.h"

namespace {

// File versions that change what is copied. A target below the first gets responses numbered 0 and
// no check of the response counter; a source below the second has its screens skipped.
constexpr std::int32_t kFirstNumberedResponses = 401;
constexpr std::int32_t kFirstScreens = 500;

// The file name of a path, in lower case: resources are told apart by it.
std::string FileNameKey(const std::string& path) {
  // Both kinds of slash count, so "Pics\Logo.PNG" and "media/logo.png" share the key "logo.png". A
  // path that ends in a slash gives an empty key, which MergeResources does not match.
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Lowers the letters A to Z alone. Accented letters keep their case, and two names that differ
  // in the case of one are different resources.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// Returns a view into the caller's text, so it lasts no longer than that text does.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Gives -1 for "no resource" and for an index the map lacks. The source's own index must not be
// kept, as the target may hold something else there.
int Mapped(const CMergeQuestionnaire::ResourceMap& resources, int index) {
  if (index == -1) return -1;
  const auto it = resources.find(index);
  return it == resources.end() ? -1 : it->second;
}

// Accepts a text that is a 32-bit number from its first character to its last. "12a", "+5", "" and
// 3000000000 fail, and the question name code relies on this to tell ids from shortcuts.
bool ParseId(std::string_view text, std::int32_t& id) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, id);
  return ec == std::errc() && ptr == end && !text.empty();
}

// The target id of a source question id, when the merge gives it one.
bool TargetId(std::int32_t sourceId, const CQuestionnaire& target, const CQuestionnaire& source,
              const CMergeQuestionnaire::QuestionMap& questions,
              const CMergeQuestionnaire::OutsideIds* outside, std::int32_t& targetId) {
  // A question that the source holds but the merge did not copy ends here with false. The outside
  // ids are asked just for ids that the source does not know.
  int k = -1;
  if (source.FindQuestionById(sourceId, k)) {
    if (k < 0 || k >= static_cast<int>(questions.size())) return false;
    const int m = questions[static_cast<std::size_t>(k)];
    if (m < 0 || m >= target.GetNbreQuestion()) return false;
    targetId = target.GetQuestion(m).GetCodeQuestion();
    return true;
  }
  if (outside) {
    if (const auto it = outside->find(sourceId); it != outside->end()) {
      targetId = it->second;
      return true;
    }
  }
  return false;
}

// The archive part in which a copy carries the names it left out.
constexpr const char* kLeftOutPart = "LeftOutNames";

// The script language's own reading of a script, with each question name it
// meets translated from the source of a merge to the target. Called through
// TranslateScript in the stored direction: a bare name is asked a second
// time, the other way, only to learn whether it may stay bare.
class CRemapLanguage final : public CNuvraLanguage {
 public:
  // Keeps references and pointers to the arguments, so they have to outlive the object.
  // RemapScript makes a new one for each text, which gives every script its own list of named
  // questions and its own waiting name.
  CRemapLanguage(const CQuestionnaire& target, const CQuestionnaire& source,
                 const CMergeQuestionnaire::QuestionMap& questions,
                 const CMergeQuestionnaire::OutsideIds* outside,
                 const CMergeQuestionnaire::ShortcutMap& renamed,
                 const CMergeQuestionnaire::CarriedNames* carried, std::vector<std::string>* left)
      : m_target(target), m_source(source), m_questions(questions), m_outside(outside),
        m_renamed(renamed), m_carried(carried), m_left(left) {}

  // Ends the text: a name still waiting to be told apart from a host name is a question's.
  void Finish() const { CommitPending(); }

 protected:
  // Tries an id first, then a shortcut of the source, then a name the copy left out. A name that
  // fits none of these stays as written. `index` receives a place in m_named for the responses
  // that follow, or -1 when there is no copied question to translate them against.
  bool TranslateQuestionName(std::string_view name, bool toStored, std::string& out,
                             int& index) const override {
    index = -1;
    // For an unknown name FOO the first call leaves FOO waiting. If FOO is then asked the other
    // way, it is reported only when the target has such a question. If another name or the end of
    // the text comes first, it is reported as a left-out question.
    if (!toStored && m_pending && *m_pending == name) {
      // Asked again the other way: a bare name, which no copied question has.
      // A question of the target when it has one, else a name of the host or
      // of a module.
      if (m_target.FindQuestionByShortcut(name) >= 0) CommitPending();
      m_pending.reset();
    } else {
      CommitPending();
    }
    // An id may be written with or without a leading #. The sign is remembered so that TranslateId
    // can write it back.
    const bool hash = !name.empty() && name.front() == '#';
    std::int32_t id = 0;
    if (ParseId(hash ? name.substr(1) : name, id)) return TranslateId(id, hash, toStored, out, index);
    // By the source's own lookup, as the language reads the name there.
    const int k = m_source.FindQuestionByShortcut(name);
    if (k >= 0 && k < static_cast<int>(m_questions.size())) {
      const int m = m_questions[static_cast<std::size_t>(k)];
      // The lookup uses the question's own shortcut rather than `name`, so that it hits the key
      // RenamedShortcuts stored even if the script spells the name differently.
      const auto it = m_renamed.find(m_source.GetQuestion(k).GetShortcut());
      if (it != m_renamed.end() || (m >= 0 && m < m_target.GetNbreQuestion())) {
        out = it != m_renamed.end() ? it->second : m_target.GetQuestion(m).GetShortcut();
        index = Remember(k);
        return true;
      }
    }
    out = std::string(name);
    std::int32_t leftOut = 0;
    if (!KnownLeftOut(name, leftOut)) {
      // Not reported yet, because it may be a name of the host. The next call, or Finish, decides.
      if (toStored) m_pending = std::string(name);
      return true;
    }
    // A question the pasted structure stands on goes by the target's name.
    if (m_outside) {
      const CQuestion* there = nullptr;
      if (const auto it = m_outside->find(leftOut);
          it != m_outside->end() && m_target.FindQuestionById(it->second, there)) {
        out = there->GetShortcut();
        return true;
      }
    }
    // Reported in the stored direction alone, so the second, opposite call adds nothing.
    if (toStored) Leave(std::string(name));
    return true;
  }

  // `index` is the value TranslateQuestionName gave out. A response that is no number, or whose
  // code has no counterpart in the copy, stays as written.
  bool TranslateResponse(int index, std::string_view response, bool, std::string& out,
                         std::string&) const override {
    out = std::string(response);
    if (index < 0 || index >= static_cast<int>(m_named.size())) return true;
    // Stored scripts hold response codes in their sets, whatever names the question.
    const SNamed& named = m_named[static_cast<std::size_t>(index)];
    std::int32_t code = 0;
    if (!ParseId(Trim(response), code)) return true;
    // The one code is passed as a list of one, so responses in scripts follow the same pairing by
    // place as those in routings.
    const std::string mapped = CMergeQuestionnaire::RemapResponseCodes(
        std::to_string(code), m_source.GetQuestion(named.source), m_target.GetQuestion(named.target));
    if (!mapped.empty()) out = mapped;
    return true;
  }

 private:
  struct SNamed {
    int source = -1, target = -1;
  };

  // Notes which source and target question a name stood for. The returned position is what
  // TranslateResponse gets back later; entries are only appended, so earlier positions stay valid.
  int Remember(int sourceIndex) const {
    const std::size_t k = static_cast<std::size_t>(sourceIndex);
    const int m = k < m_questions.size() ? m_questions[k] : -1;
    m_named.push_back({sourceIndex, m});
    return static_cast<int>(m_named.size()) - 1;
  }

  // Handles a question named by id, in order of preference: the copy made by the merge, an outside
  // question of the target, then a question the copy left out. The other direction gives a
  // shortcut where one can be found.
  bool TranslateId(std::int32_t id, bool hash, bool toStored, std::string& out, int& index) const {
    const std::string prefix = hash ? "#" : "";
    int k = -1;
    if (m_source.FindQuestionById(id, k) && k >= 0 && k < static_cast<int>(m_questions.size())) {
      const int m = m_questions[static_cast<std::size_t>(k)];
      if (m >= 0 && m < m_target.GetNbreQuestion()) {
        const CQuestion& copy = m_target.GetQuestion(m);
        // If source question 12 was copied as 57, "#12" is stored as "#57" and "12" as "57".
        out = toStored ? prefix + std::to_string(copy.GetCodeQuestion()) : copy.GetShortcut();
        index = Remember(k);
        return true;
      }
    }
    if (m_outside) {
      if (const auto it = m_outside->find(id); it != m_outside->end()) {
        const CQuestion* there = nullptr;
        if (!toStored && m_target.FindQuestionById(it->second, there)) out = there->GetShortcut();
        else out = prefix + std::to_string(it->second);
        return true;
      }
    }
    // Left out of the copy: the id stays while the target's question of that
    // id is the one the copy named; elsewhere the carried name stands for it.
    std::string carried;
    if (m_carried)
      if (const auto it = m_carried->find(id); it != m_carried->end()) carried = it->second;
    const std::string asWritten = prefix + std::to_string(id);
    const CQuestion* there = nullptr;
    // Say the script has 12 and the carried name is AGE. If the target's question 12 is AGE too,
    // the id still means the same question and stays. If it is another question or none, AGE is
    // written, since 12 would point to the wrong one.
    const bool same = m_target.FindQuestionById(id, there) && there->GetShortcut() == carried;
    const bool keepId = carried.empty() || same;
    if (!toStored) {
      out = carried.empty() ? asWritten : carried;
      return true;
    }
    out = keepId ? asWritten : carried;
    // Reported even when the id stays, because the question was not part of the copy. Without a
    // carried name the id itself is reported, as "#12".
    Leave(carried.empty() ? "#" + std::to_string(id) : carried);
    return true;
  }

  // The carried names are keyed by id, so finding one by its shortcut means going through them
  // all. The spelling has to agree exactly.
  bool KnownLeftOut(std::string_view name, std::int32_t& id) const {
    if (!m_carried) return false;
    for (const auto& [carriedId, shortcut] : *m_carried)
      if (shortcut == name) {
        id = carriedId;
        return true;
      }
    return false;
  }

  // A name goes into the list once, at its first mention, however often the script uses it.
  void Leave(std::string name) const {
    if (!m_left) return;
    if (std::find(m_left->begin(), m_left->end(), name) == m_left->end())
      m_left->push_back(std::move(name));
  }

  // Turns the waiting name into a reported one. It does nothing when no name waits, so it can be
  // called before each new name and again at the end.
  void CommitPending() const {
    if (m_pending) Leave(*m_pending);
    m_pending.reset();
  }

  const CQuestionnaire& m_target;
  const CQuestionnaire& m_source;
  const CMergeQuestionnaire::QuestionMap& m_questions;
  const CMergeQuestionnaire::OutsideIds* m_outside;
  const CMergeQuestionnaire::ShortcutMap& m_renamed;
  const CMergeQuestionnaire::CarriedNames* m_carried;
  std::vector<std::string>* m_left;
  // Mutable because the overrides are const, yet state has to pass from one call to the next: the
  // questions named so far, and the bare name not yet decided.
  mutable std::vector<SNamed> m_named;
  mutable std::optional<std::string> m_pending;
};

}  // namespace

// Adds the source's languages that the target lacks, compared by id. The source's language object
// is copied whole only while the target has none; otherwise a new one is made from the id alone,
// and the source's other settings for it are not taken over.
void MergeLanguages(CQuestionnaire& target, const CQuestionnaire& source) {
  for (int i = 0; i < source.GetLanguageCount(); ++i) {
    const CLanguage& language = source.GetLanguage(i);
    bool present = false;
    for (int j = 0; j < target.GetLanguageCount() && !present; ++j)
      present = target.GetLanguage(j).GetId() == language.GetId();
    if (present) continue;
    if (target.GetLanguageCount() > 0)
      target.AddLanguage(std::make_unique<CLanguage>(language.GetId()));
    else
      target.AddLanguage(std::make_unique<CLanguage>(language));
  }
}

// Returns false with the target's content untouched and its last error set when the ids would not
// suffice. The steps after the two checks have no failure path of their own here.
bool CMergeQuestionnaire::Merge(CQuestionnaire& target, const CQuestionnaire& source,
                                bool createMissingGroups, const OutsideIds* outside,
                                CScreenRegenerator* regenerator) {
  // Ids for everything first: a merge that runs out part way would leave
  // references to copies that are not there.
  std::int64_t responses = 0;
  for (const auto& question : source.GetQuestions()) responses += question->GetNbreModalite();
  // The sums are made in 64 bits so that they can't overflow themselves. A last id of 2147483600
  // and 100 more questions make 2147483700, above the limit of 2147483647, and the merge is
  // refused.
  const std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (std::int64_t{std::max(target.m_lastQuestionId, 0)} + source.GetNbreQuestion() > kMax) {
    target.SetLastError(QuestionnaireError::NoIdLeft, "question");
    return false;
  }
  // Uses the same version test as AppendQuestions, since response ids are drawn from the counter
  // just for such targets.
  if (target.GetFileVersion() >= kFirstNumberedResponses &&
      std::int64_t{std::max(target.m_lastResponseId, 0)} + responses > kMax) {
    target.SetLastError(QuestionnaireError::NoIdLeft, CQuestionnaire::InMessageLanguage("réponse", "response"));
    return false;
  }
  MergeLanguages(target, source);
  ResourceMap resources;
  MergeResources(target, source, resources);
  // Must be read before the questions are appended. If the target held 10, source question 0 is
  // then at index 10 and question 3 at 13; the question map and RemapScreen both build on this.
  const int firstNew = target.GetNbreQuestion();
  AppendQuestions(target, source, resources);
  target.PreparerSaisie();
  QuestionMap questions(static_cast<std::size_t>(source.GetNbreQuestion()));
  for (int i = 0; i < source.GetNbreQuestion(); ++i)
    questions[static_cast<std::size_t>(i)] = firstNew + i;
  CopyRoutings(target, source, questions, outside);
  CopyScreens(target, source, firstNew, resources, createMissingGroups, outside, regenerator);
  return true;
}

void CMergeQuestionnaire::MergeResources(CQuestionnaire& target, const CQuestionnaire& source,
                                         ResourceMap& resources) {
  for (int r = 0; r < source.GetResourceCount(); ++r) {
    const CMediaResource& resource = source.GetResource(r);
    const std::string name = FileNameKey(resource.GetPath());
    int found = -1;
    // A resource with an empty file name is not compared and gets its own copy. The target's count
    // is read anew each time round, so two source resources of the same file name end up sharing
    // one entry.
    for (int t = 0; t < target.GetResourceCount() && found < 0 && !name.empty(); ++t)
      if (FileNameKey(target.GetResource(t).GetPath()) == name) found = t;
    if (found < 0) {
      auto copy = std::make_unique<CMediaResource>(resource);
      copy->m_id = 0;
      found = target.AddResource(std::move(copy));
    }
    resources[r] = found;
  }
}

// Appends a copy of each source question under a new id, in source order and without gaps. Both
// matter, because ids and indexes of the copies are computed elsewhere from the position in the
// source.
void CMergeQuestionnaire::AppendQuestions(CQuestionnaire& target, const CQuestionnaire& source,
                                          const ResourceMap& resources) {
  // With a last id of 40, source questions 0, 1 and 2 become 41, 42 and 43. A negative counter is
  // treated as 0.
  const std::int32_t base = std::max(target.m_lastQuestionId, 0);
  const std::uint32_t targetLanguage = target.GetCurrentLanguage();
  const std::uint32_t sourceLanguage = source.GetCurrentLanguage();
  const bool otherLanguage = targetLanguage != sourceLanguage;
  const bool numberResponses = target.GetFileVersion() >= kFirstNumberedResponses;
  for (int i = 0; i < source.GetNbreQuestion(); ++i) {
    const CQuestion& original = source.GetQuestion(i);
    auto copy = original.Clone();
    copy->SetCodeQuestion(base + i + 1);
    // A question without a caption in the target's current language would show none there, so the
    // caption in the source's current language is filled in. Captions that exist are left alone.
    if (otherLanguage && copy->GetLocalisedLongCaption(targetLanguage).empty())
      copy->SetLongCaption(targetLanguage, original.GetLongCaption(sourceLanguage));
    std::string shortcut = copy->GetShortcut();
    // The shortcut may be changed here when the target has it already, which is why scripts are
    // later translated through RenamedShortcuts.
    target.MakeShortcutUnique(shortcut);
    copy->SetShortcut(shortcut);
    // The new id of the linked question is computed from its index, so the link works even if that
    // question is appended later in the loop. A link to a question the source lacks is removed.
    if (copy->m_linkType != 0) {
      int k = -1;
      if (source.FindQuestionById(copy->m_linkSource, k))
        copy->m_linkSource = base + k + 1;
      else
        copy->m_linkType = 0;
    }
    // The storage places belong to the source question; the copy starts without any.
    copy->m_responseTable = 0;
    copy->m_responseField = 0;
    copy->m_levelTable = 0;
    for (int m = 0; m < copy->GetNbreModalite(); ++m) {
      CModalite* response = copy->GetAdrModalite(m);
      response->SetCode(numberResponses ? target.NewResponseId() : 0);
      // The clone's responses still name the source question.
      response->m_questionId = copy->GetCodeQuestion();
      if (otherLanguage && response->GetLocalisedShortCaption(targetLanguage).empty())
        response->SetLocalisedShortCaption(targetLanguage,
                                           response->GetLocalisedShortCaption(sourceLanguage));
      if (response->m_picture != -1) response->m_picture = Mapped(resources, response->m_picture);
    }
    for (int s = 0; s < copy->GetSemiOpenCount(); ++s) copy->GetAdrSemiOpen(s)->SetId(0);
    copy->m_modified = true;
    target.AddQuestion(std::move(copy));
  }
  // The loop computes its ids from `base` and not from the counter, so the counter has to be moved
  // past them here before another question gets an id.
  target.m_lastQuestionId = base + source.GetNbreQuestion();
}

// Copies the routings whose start question exists in the target, and records in m_ended and m_left
// those that lost something on the way. The return value is the source's number of routings, with
// deleted and skipped ones included.
int CMergeQuestionnaire::CopyRoutings(CQuestionnaire& target, const CQuestionnaire& source,
                                      const QuestionMap& questions, const OutsideIds* outside) {
  // Gives null for an index outside the map, a question that was not copied, or a target index
  // that does not exist, so the code below needs a single test.
  auto targetQuestion = [&](int k) -> const CQuestion* {
    if (k < 0 || k >= static_cast<int>(questions.size())) return nullptr;
    const int m = questions[static_cast<std::size_t>(k)];
    return m >= 0 && m < target.GetNbreQuestion() ? &target.GetQuestion(m) : nullptr;
  };
  const ShortcutMap renamed = RenamedShortcuts(target, source, questions);
  // Both lists describe the latest call alone, and their entries hold routing indexes of this
  // target.
  m_ended.clear();
  m_left.clear();
  m_carried = LeftOutNames(source);
  for (const auto& routing : source.GetFiltres()) {
    // A deleted routing is only kept for the file's history.
    if (routing->IsDeleted()) continue;
    auto copy = std::make_unique<CFiltre>(*routing);
    copy->SetCodeFiltre(0);
    copy->m_databaseId = -1;
    int k = -1;
    // The start is a copied question, or one of the target that the caller named in `outside`. A
    // routing with neither has nothing to start from and is dropped.
    if (source.FindQuestionById(routing->GetCodeQuestionDepart(), k)) {
      const CQuestion* start = targetQuestion(k);
      if (!start) continue;
      copy->SetCodeQuestionDepart(start->GetCodeQuestion());
      if (source.GetQuestion(k).EstAModalite())
        copy->SetModalites(
            RemapResponseCodes(routing->GetModalites(), source.GetQuestion(k), *start));
    } else if (const auto it = outside ? outside->find(routing->GetCodeQuestionDepart())
                                       : OutsideIds::const_iterator();
               outside && it != outside->end()) {
      copy->SetCodeQuestionDepart(it->second);
    } else {
      continue;
    }
    int a = -1;
    std::int32_t outsideTarget = 0;
    if (source.FindQuestionById(routing->GetCodeQuestionArrivee(), a) && targetQuestion(a)) {
      const CQuestion* arrival = targetQuestion(a);
      copy->SetCodeQuestionArrivee(arrival->GetCodeQuestion());
      if (source.GetQuestion(a).EstAModalite())
        copy->SetIgnoredReponses(
            RemapResponseCodes(routing->GetIgnoredReponses(), source.GetQuestion(a), *arrival));
    } else if (outside && TargetId(routing->GetCodeQuestionArrivee(), target, source, questions,
                                   outside, outsideTarget)) {
      copy->SetCodeQuestionArrivee(outsideTarget);
    } else {
      // The routing is kept but now leads to -1. The lost arrival is noted with its name if the
      // source carried one; -1 and 0 named no question, so nothing was lost.
      const std::int32_t former = routing->GetCodeQuestionArrivee();
      if (former != -1 && former != 0) {
        const auto it = m_carried.find(former);
        // The number of routings is the index the copy gets when it is added below. Nothing may be
        // added in between, and the copy may no longer be skipped from here on, or the entry would
        // name another routing.
        m_ended.push_back(
            {target.GetNbreFiltre(), former, it == m_carried.end() ? std::string() : it->second});
      }
      copy->SetCodeQuestionArrivee(-1);
    }
    std::vector<std::string> left;
    // Shares `left` between the condition and the values, so a name used in several of them is
    // reported once for the routing.
    auto remap = [&](const std::string& text) {
      return RemapScript(text, target, source, questions, outside, renamed, &m_carried, &left);
    };
    copy->SetCondition(remap(routing->GetCondition()));
    // The routing type decides which value fields hold scripts. Other fields are copied as they
    // are, so a new type with a script in it needs a case here, or its script keeps the source's
    // ids.
    switch (routing->GetTypeFiltre()) {
      case CFiltre::kIgnorerReponses:
        // In list mode the value is not treated as a script and is left as it stands.
        if (!routing->m_listMode) copy->SetValueIfTrue(remap(routing->GetValueIfTrue()));
        break;
      case CFiltre::kSpecifierValeur:
      case CFiltre::kValeurEtCacher:
        copy->SetValueIfTrue(remap(routing->GetValueIfTrue()));
        copy->SetValueIfFalse(remap(routing->GetValueIfFalse()));
        break;
      case CFiltre::kChangeOrdre:
      case CFiltre::kChangerOrdreReponses:
      case CFiltre::kScriptNuvra:
        copy->SetValueIfTrue(remap(routing->GetValueIfTrue()));
        break;
      default:
        break;
    }
    if (!left.empty()) m_left.push_back({target.GetNbreFiltre(), std::move(left)});
    target.AddFiltre(std::move(copy));
  }
  return source.GetNbreFiltre();
}

void CMergeQuestionnaire::CopyScreens(CQuestionnaire& target, const CQuestionnaire& source,
                                      int firstNew, const ResourceMap& resources,
                                      bool createMissingGroups, const OutsideIds* outside,
                                      CScreenRegenerator* regenerator) {
  if (source.GetFileVersion() < kFirstScreens) return;
  // The screen is translated before it is handed over, and it joins the group only if the target
  // accepted it; a negative index must not get into a group's list.
  auto append = [&](std::unique_ptr<CEcran> screen, int group) {
    RemapScreen(*screen, target, source, firstNew, resources, outside);
    screen->SetGroup(group);
    const int index = target.AddEcran(std::move(screen));
    if (index >= 0) target.GetAdrScreenGroup(group)->AddScreen(index);
  };
  // Stays false if the groups had no counterpart or no screens. In that case the second half
  // regenerates for all groups of the target, even those whose name the source has too.
  bool copied = false;
  for (int g = 0; g < source.GetScreenGroupCount(); ++g) {
    const CScreenGroup& group = source.GetScreenGroup(g);
    int t = -1;
    if (!target.FindScreenGroupByName(group.GetName(), t)) {
      if (!createMissingGroups) continue;
      t = target.AddScreenGroupFromSettings(group.GetGenerationSettings(), true);
      target.GetAdrScreenGroup(t)->SetName(group.GetName());
    }
    // An empty group may just have been created in the target, but it does not count as copied.
    if (group.GetScreensCount() == 0) continue;
    copied = true;
    for (int s = 0; s < group.GetScreensCount(); ++s) {
      const int index = group.GetScreenIndex(s);
      if (index < 0 || index >= source.GetNbreEcran() || source.GetEcran(index).IsDeleted())
        continue;
      append(std::make_unique<CEcran>(source.GetEcran(index)), t);
    }
  }
  // The other groups of the target get the source's main group regenerated
  // with their own settings.
  if (!regenerator || source.GetScreenGroupCount() == 0) return;
  // Picks the group with the most screens, the earlier one on a tie: counts of 4, 9 and 9 choose
  // index 1.
  int main = 0;
  for (int g = 1; g < source.GetScreenGroupCount(); ++g)
    if (source.GetScreenGroup(g).GetScreensCount() > source.GetScreenGroup(main).GetScreensCount())
      main = g;
  const CScreenGroup& mainGroup = source.GetScreenGroup(main);
  const int groups = target.GetScreenGroupCount();
  for (int t = 0; t < groups; ++t) {
    int unused = -1;
    if (copied && source.FindScreenGroupByName(target.GetScreenGroup(t).GetName(), unused))
      continue;
    for (int s = 0; s < mainGroup.GetScreensCount(); ++s) {
      const int index = mainGroup.GetScreenIndex(s);
      if (index < 0 || index >= source.GetNbreEcran() || source.GetEcran(index).IsDeleted())
        continue;
      // A null result means there is no screen for this group, and the next one is tried.
      // Regenerated screens are translated by `append` just like copied ones, so they are expected
      // to name the source's questions.
      if (auto screen = regenerator->Regenerate(target, target.GetScreenGroup(t), source,
                                                source.GetEcran(index)))
        append(std::move(screen), t);
    }
  }
}

// Turns the source's references in a copied screen into the target's. It expects the source's
// questions in the target from `firstNew` on, in source order.
void CMergeQuestionnaire::RemapScreen(CEcran& screen, const CQuestionnaire& target,
                                      const CQuestionnaire& source, int firstNew,
                                      const ResourceMap& resources, const OutsideIds* outside) {
  screen.SetCodeEcran(0);
  screen.m_databaseId = 0;
  screen.m_media1 = Mapped(resources, screen.m_media1);
  screen.m_media2 = Mapped(resources, screen.m_media2);
  // The screen's pictures are resources too; left alone they would name
  // whatever the target holds at the source's index.
  screen.m_backgroundPicture = Mapped(resources, screen.m_backgroundPicture);
  screen.m_toolbarPicture = Mapped(resources, screen.m_toolbarPicture);
  // Action buttons hold scripts, which name questions as routings do.
  QuestionMap questions;
  ShortcutMap renamed;
  // The question and shortcut maps are built at the first action button with a script, and the
  // loop then ends. Screens without such a button are spared the work.
  for (int e = 0; e < screen.GetNbreElement() && questions.empty(); ++e) {
    const CElement* element = screen.GetAdrElement(e);
    if (element->GetType() != kElemActionButton || element->m_dynamicResource.empty()) continue;
    for (int k = 0; k < source.GetNbreQuestion(); ++k)
      questions.push_back(firstNew + k < target.GetNbreQuestion() ? firstNew + k : -1);
    renamed = RenamedShortcuts(target, source, questions);
  }
  for (int e = 0; e < screen.GetNbreElement(); ++e) {
    CElement* element = screen.GetAdrElement(e);
    element->SetCodeElement(0);
    if (element->GetType() == kElemActionButton && !element->m_dynamicResource.empty())
      element->SetDynamicResource(RemapScript(element->m_dynamicResource, target, source, questions,
                                              outside, renamed, &m_carried));
    // Ids of 0 and below name no question and are left as they are.
    if (element->GetCodeQuestion() > 0) {
      int k = -1;
      if (source.FindQuestionById(element->GetCodeQuestion(), k) &&
          firstNew + k < target.GetNbreQuestion()) {
        const CQuestion& from = source.GetQuestion(k);
        const CQuestion& to = target.GetQuestion(firstNew + k);
        element->SetCodeQuestion(to.GetCodeQuestion());
        if (element->GetCodeModalite() > 0) {
          // The copy's responses have new codes but the same order, so the place carries over.
          // With source codes 11, 12 and target codes 51, 52, an element on 12 moves to 52; a code
          // that is not found becomes 0.
          std::vector<std::int32_t> fromCodes, toCodes;
          from.DonnerCodeModalites(fromCodes);
          to.DonnerCodeModalites(toCodes);
          const auto it = std::find(fromCodes.begin(), fromCodes.end(), element->GetCodeModalite());
          const std::size_t position = static_cast<std::size_t>(it - fromCodes.begin());
          element->SetCodeModalite(
              it != fromCodes.end() && position < toCodes.size() ? toCodes[position] : 0);
        }
      } else if (const auto it = outside ? outside->find(element->GetCodeQuestion())
                                         : OutsideIds::const_iterator();
                 outside && it != outside->end()) {
        element->SetCodeQuestion(it->second);
      } else {
        element->SetCodeQuestion(0);
        element->SetCodeModalite(0);
      }
    }
    if (element->GetResource() != -1)
      element->SetResource(Mapped(resources, element->GetResource()));
  }
}

// Pairs the two questions' responses by place. With source codes 11, 12, 13 and target codes 51,
// 52, 53, "12;99;13" becomes "52;53". This holds only while the copy keeps the order of its
// responses; codes without a partner are dropped.
std::string CMergeQuestionnaire::RemapResponseCodes(const std::string& list,
                                                    const CQuestion& source,
                                                    const CQuestion& target) {
  std::vector<std::int32_t> fromCodes, toCodes;
  source.DonnerCodeModalites(fromCodes);
  target.DonnerCodeModalites(toCodes);
  std::string out;
  std::size_t pos = 0;
  // An empty list passes through once with an empty piece, which ParseId refuses, so the result is
  // empty. After the last piece `pos` lies beyond the size and the loop ends.
  while (pos <= list.size()) {
    std::size_t end = list.find(';', pos);
    if (end == std::string::npos) end = list.size();
    std::int32_t code = 0;
    if (ParseId(Trim(std::string_view(list).substr(pos, end - pos)), code)) {
      const auto it = std::find(fromCodes.begin(), fromCodes.end(), code);
      const std::size_t position = static_cast<std::size_t>(it - fromCodes.begin());
      if (it != fromCodes.end() && position < toCodes.size()) {
        if (!out.empty()) out += ';';
        out += std::to_string(toCodes[position]);
      }
    }
    pos = end + 1;
  }
  return out;
}

CMergeQuestionnaire::ShortcutMap CMergeQuestionnaire::RenamedShortcuts(
    const CQuestionnaire& target, const CQuestionnaire& source, const QuestionMap& questions) {
  // Holds an entry for each copied question with a shortcut, unchanged ones too. When two source
  // questions share a shortcut, the first keeps it.
  ShortcutMap renamed;
  for (int k = 0; k < source.GetNbreQuestion() && k < static_cast<int>(questions.size()); ++k) {
    const int m = questions[static_cast<std::size_t>(k)];
    if (m < 0 || m >= target.GetNbreQuestion()) continue;
    const std::string& from = source.GetQuestion(k).GetShortcut();
    if (!from.empty()) renamed.emplace(from, target.GetQuestion(m).GetShortcut());
  }
  return renamed;
}

std::string CMergeQuestionnaire::RemapScript(const std::string& text, const CQuestionnaire& target,
                                             const CQuestionnaire& source,
                                             const QuestionMap& questions,
                                             const OutsideIds* outside) {
  // Builds the shortcut map on each call. Code that translates many scripts does better to build
  // it once and call the longer form, as CopyRoutings does.
  return RemapScript(text, target, source, questions, outside,
                     RenamedShortcuts(target, source, questions));
}

std::string CMergeQuestionnaire::RemapScript(const std::string& text, const CQuestionnaire& target,
                                             const CQuestionnaire& source,
                                             const QuestionMap& questions,
                                             const OutsideIds* outside,
                                             const ShortcutMap& renamed,
                                             const CarriedNames* carried,
                                             std::vector<std::string>* left) {
  if (text.empty()) return text;
  std::vector<std::string> names;
  CRemapLanguage language(target, source, questions, outside, renamed, carried, &names);
  std::string out = text;
  // TranslateScript changes `out` itself. On failure the untouched `text` is returned, and names
  // gathered up to that point are discarded with it.
  std::string error;
  // A text that does not tokenize is no script the engine runs: it stays.
  if (!language.TranslateScript(out, 1, error)) return text;
  // Has to come before `names` is read: a bare name at the very end of the script is still waiting
  // and would be missing from the list.
  language.Finish();
  if (left)
    for (std::string& name : names)
      if (std::find(left->begin(), left->end(), name) == left->end()) left->push_back(std::move(name));
  return out;
}

// Stores the names of the original's questions that the copy does not have, one line each: the id,
// a tab and the shortcut, such as 12, tab, AGE. The copy must hold its final questions under their
// original ids by now, since the ids decide what was left out.
void CMergeQuestionnaire::CarryLeftOutNames(CQuestionnaire& copy, const CQuestionnaire& original) {
  std::string block;
  for (int i = 0; i < original.GetNbreQuestion(); ++i) {
    const CQuestion& question = original.GetQuestion(i);
    int unused = -1;
    if (question.GetShortcut().empty() || copy.FindQuestionById(question.GetCodeQuestion(), unused))
      continue;
    block += std::to_string(question.GetCodeQuestion());
    block += '\t';
    block += question.GetShortcut();
    block += '\n';
  }
  // An earlier list is taken out first, so calling this again replaces it. If nothing was left
  // out, the copy ends up without the part.
  auto& parts = copy.m_unknownArchiveParts;
  parts.erase(std::remove_if(parts.begin(), parts.end(),
                             [](const auto& part) { return part.first == kLeftOutPart; }),
              parts.end());
  if (!block.empty()) parts.emplace_back(kLeftOutPart, std::move(block));
}

// Reads back what CarryLeftOutNames wrote. Lines without a tab or with an unreadable id are
// skipped, a missing final line end is accepted, and of two lines with the same id the first
// counts. A questionnaire without the part gives an empty result.
CMergeQuestionnaire::CarriedNames CMergeQuestionnaire::LeftOutNames(const CQuestionnaire& copy) {
  CarriedNames names;
  for (const auto& [name, block] : copy.m_unknownArchiveParts) {
    if (name != kLeftOutPart) continue;
    std::size_t pos = 0;
    while (pos < block.size()) {
      std::size_t end = block.find('\n', pos);
      if (end == std::string::npos) end = block.size();
      const std::string_view line = std::string_view(block).substr(pos, end - pos);
      const std::size_t tab = line.find('\t');
      std::int32_t id = 0;
      if (tab != std::string_view::npos && ParseId(line.substr(0, tab), id))
        names.emplace(id, std::string(line.substr(tab + 1)));
      pos = end + 1;
    }
  }
  return names;
}
