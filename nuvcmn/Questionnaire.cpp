/*
 * Holds the questions in one flat list whose levels form the tree, together with the languages,
 * versions, revisions, classes and error messages that go with them. Two lookups, by shortcut and
 * by id, are built on the first search and then either kept up to date or dropped when the list
 * changes. Questions carry a pointer back to their questionnaire, so code that takes them over has
 * to attach them again. The id counters rise as questions come in, so that new ids stay clear of
 * those present. Failures are reported through a return value and, for several operations, a last
 * error whose language is one setting for the whole process.
 */
#include "nuvcmn/Questionnaire.h"

#include <unordered_map>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/StaticTools.h"

NUV_IMPLEMENT_SERIAL(CQuestionnaire, CObjet, "CQuestionnaire", 1)

namespace {
// Shared by all questionnaires of the process. A change affects texts built afterwards; a message
// already stored in m_lastError keeps its language.
std::uint32_t g_messageLanguage = 1036;
// The low ten bits of a Windows language id give the primary language, so every regional French
// counts: 1036 is 0x40C and 3084 is 0xC0C, and both leave 0x0C.
bool French() { return (g_messageLanguage & 0x3FF) == 0x0C; }
}  // namespace

CQuestionnaire::CQuestionnaire() : m_internetOptions(std::make_unique<CInternetOptions>()) {}

// The members are copied by CopyFrom. A new member therefore has to be added there, in the move
// assignment and in Clear, and in Equals if it is part of the content.
CQuestionnaire::CQuestionnaire(const CQuestionnaire& other) : CObjet(other) { CopyFrom(other); }

// The full copy is made first and then moved in, so an exception thrown while cloning leaves this
// questionnaire as it was.
CQuestionnaire& CQuestionnaire::operator=(const CQuestionnaire& other) {
  if (this != &other) {
    CQuestionnaire copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CQuestionnaire::CQuestionnaire(CQuestionnaire&& other) noexcept { *this = std::move(other); }

// Takes over the lists without cloning, so pointers to questions stay valid across the move. What
// they point back to changes: AttachAll makes the questions name this object instead of the
// source.
CQuestionnaire& CQuestionnaire::operator=(CQuestionnaire&& other) noexcept {
  if (this == &other) return *this;
  m_name = std::move(other.m_name);
  m_temporaryPath = std::move(other.m_temporaryPath);
  m_lastErrorCode = other.m_lastErrorCode;
  m_lastError = std::move(other.m_lastError);
  m_fileVersionMajor = other.m_fileVersionMajor;
  m_fileVersionMinor = other.m_fileVersionMinor;
  m_lastQuestionId = other.m_lastQuestionId;
  m_lastResponseId = other.m_lastResponseId;
  m_currentLanguage = other.m_currentLanguage;
  m_defaultLanguage = other.m_defaultLanguage;
  m_referenceLanguage = other.m_referenceLanguage;
  m_questions = std::move(other.m_questions);
  m_languages = std::move(other.m_languages);
  m_versions = std::move(other.m_versions);
  m_revisions = std::move(other.m_revisions);
  m_questionClasses = std::move(other.m_questionClasses);
  m_customErrorMessages = std::move(other.m_customErrorMessages);
  m_unknownXmlParts = std::move(other.m_unknownXmlParts);
  m_unknownArchiveParts = std::move(other.m_unknownArchiveParts);
  m_recordedQuestionIds = std::move(other.m_recordedQuestionIds);
  m_recordedResponseIds = std::move(other.m_recordedResponseIds);
  MoveModelParts(other);
  // Has to follow MoveModelParts, or it would clear parts not yet taken. It also resets what a
  // move leaves behind, such as the id counters, so the source ends as an empty questionnaire that
  // can be used again.
  other.Clear();
  AttachAll();
  return *this;
}

CQuestionnaire::~CQuestionnaire() = default;

// The id counters come along although the questions do not, so questions created in the copy get
// ids above those the source has given out.
std::unique_ptr<CQuestionnaire> CQuestionnaire::CopyWithoutQuestions(const CQuestionnaire& other) {
  auto copy = std::make_unique<CQuestionnaire>();
  copy->CopyFrom(other, false);
  return copy;
}

// Makes a deep copy: list elements are cloned and share nothing with the source lists. The source
// must be another object, because each list here is cleared before it is filled.
void CQuestionnaire::CopyFrom(const CQuestionnaire& o, bool withQuestions) {
  m_name = o.m_name;
  m_temporaryPath = o.m_temporaryPath;
  m_lastErrorCode = o.m_lastErrorCode;
  m_lastError = o.m_lastError;
  m_fileVersionMajor = o.m_fileVersionMajor;
  m_fileVersionMinor = o.m_fileVersionMinor;
  m_lastQuestionId = o.m_lastQuestionId;
  m_lastResponseId = o.m_lastResponseId;
  m_currentLanguage = o.m_currentLanguage;
  m_defaultLanguage = o.m_defaultLanguage;
  m_referenceLanguage = o.m_referenceLanguage;
  m_questions.clear();
  if (withQuestions) {
    m_questions.reserve(o.m_questions.size());
    for (const auto& q : o.m_questions) m_questions.push_back(q->Clone());
  }
  m_languages.clear();
  for (const auto& l : o.m_languages) m_languages.push_back(std::make_unique<CLanguage>(*l));
  m_versions.clear();
  for (const auto& v : o.m_versions) m_versions.push_back(std::make_unique<CVersion>(*v));
  m_revisions.clear();
  for (const auto& r : o.m_revisions) m_revisions.push_back(std::make_unique<CRevision>(*r));
  m_questionClasses.clear();
  for (const auto& c : o.m_questionClasses) m_questionClasses.push_back(std::make_unique<CQuestionClass>(*c));
  m_customErrorMessages = o.m_customErrorMessages;
  m_unknownXmlParts = o.m_unknownXmlParts;
  m_unknownArchiveParts = o.m_unknownArchiveParts;
  m_recordedQuestionIds = o.m_recordedQuestionIds;
  m_recordedResponseIds = o.m_recordedResponseIds;
  CopyModelParts(o);
  // The clones have to name this questionnaire as their owner, and lookups built for the former
  // list no longer match.
  AttachAll();
}

// Needed after any wholesale replacement of the content: it sets the back pointers of questions
// and model parts, then drops the lookups.
void CQuestionnaire::AttachAll() {
  for (auto& q : m_questions) q->SetQuestionnaire(this);
  AttachModelParts();
  InvalidateLookups();
}

// Lifts both counters to at least the highest id in use, then returns a text naming the ids and
// shortcuts that occur more than once, or an empty string when there are none. Duplicates are
// reported, not changed.
std::string CQuestionnaire::RaiseIdCounters() {
  std::vector<std::int32_t> questionIds, responseIds;
  questionIds.reserve(m_questions.size());
  for (const auto& q : m_questions) {
    // Ids are gathered in list order. Response codes of zero or less are left out, so they neither
    // raise the counter nor count as shared.
    questionIds.push_back(q->GetCodeQuestion());
    for (int i = 0; i < q->GetNbreModalite(); ++i)
      if (q->GetModalite(i).m_code > 0) responseIds.push_back(q->GetModalite(i).m_code);
  }
  auto highest = [](const std::vector<std::int32_t>& ids) {
    return ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end());
  };
  // The maximum with the old value means a counter never goes down here, even when the question
  // with the highest id has been deleted.
  m_lastQuestionId = std::max(m_lastQuestionId, highest(questionIds));
  m_lastResponseId = std::max(m_lastResponseId, highest(responseIds));
  // Looks for a neighbour pair that is not strictly increasing. Without one there can be no
  // duplicate and the sort is spared; otherwise sorting brings equal ids together.
  auto sharedOf = [](std::vector<std::int32_t>& ids) {
    // Files usually hold ids in increasing order: nothing is shared then.
    if (std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) == ids.end()) return std::string();
    std::sort(ids.begin(), ids.end());
    std::string out;
    int listed = 0;
    for (std::size_t i = 1; i < ids.size(); ++i) {
      // Lists an id at its second occurrence and skips further ones: 3, 3, 3, 5, 5 gives "3, 5",
      // as the third 3 follows a pair that is already equal.
      if (ids[i] != ids[i - 1] || (i > 1 && ids[i - 1] == ids[i - 2])) continue;
      // Ten ids are written out; an eleventh adds the dots and ends the list.
      if (++listed > 10) {
        out += ", ...";
        break;
      }
      out += (out.empty() ? "" : ", ") + std::to_string(ids[i]);
    }
    return out;
  };
  std::string text;
  std::string questions = sharedOf(questionIds), responses = sharedOf(responseIds);
  if (!questions.empty()) text = InMessageLanguage("identifiants de question partagés : ", "question ids shared: ") + questions;
  if (!responses.empty())
    text += (text.empty() ? "" : "; ") +
            std::string(InMessageLanguage("identifiants de réponse partagés : ", "response ids shared: ")) + responses;
  // A shortcut two questions have names neither in a script or a caption.
  std::unordered_map<std::string_view, int> first;
  first.reserve(m_questions.size());
  std::string shortcuts;
  // Counts separately from the id lists, with the same limit of ten names before the dots.
  int listed = 0;
  for (std::size_t i = 0; i < m_questions.size() && listed <= 10; ++i) {
    const std::string& name = m_questions[i]->GetShortcut();
    // Questions without a shortcut are not duplicates of each other.
    if (name.empty()) continue;
    // The map keeps the index of the first question with each name, and -1 once that name has been
    // reported.
    auto [it, added] = first.emplace(name, static_cast<int>(i));
    if (added || it->second < 0) continue;  // new, or already listed
    if (++listed > 10) {
      shortcuts += ", ...";
      break;
    }
    // Positions are shown counting from 1: a name found at indexes 0 and 4 reads "Q1 (1, 5)". A
    // third question with that name adds nothing.
    shortcuts += (shortcuts.empty() ? "" : ", ") + name + " (" + std::to_string(it->second + 1) + ", " +
                 std::to_string(i + 1) + ")";
    it->second = -1;
  }
  if (!shortcuts.empty())
    text += (text.empty() ? "" : "; ") +
            std::string(InMessageLanguage("abréviations partagées (questions) : ", "shortcuts shared (questions): ")) +
            shortcuts;
  return text;
}

// Brings the object back to an empty questionnaire. The move assignment also relies on it to reset
// the source.
void CQuestionnaire::Clear() {
  m_name.clear();
  m_temporaryPath.clear();
  m_lastErrorCode = 0;
  m_lastError.clear();
  SetNewestFileVersion();
  m_lastQuestionId = 0;
  m_lastResponseId = 0;
  // Zero stands for a language not yet chosen; AddLanguage fills the current and reference
  // languages when it finds it.
  m_currentLanguage = m_defaultLanguage = m_referenceLanguage = 0;
  m_questions.clear();
  m_languages.clear();
  m_versions.clear();
  m_revisions.clear();
  m_questionClasses.clear();
  m_customErrorMessages.clear();
  m_unknownXmlParts.clear();
  m_unknownArchiveParts.clear();
  m_recordedQuestionIds.clear();
  m_recordedResponseIds.clear();
  ClearModelParts();
  InvalidateLookups();
}

// Compares content, in list order. The temporary path, the last error and the recorded ids are
// left out, so two questionnaires that differ in these alone are equal.
bool CQuestionnaire::Equals(const CQuestionnaire& o) const {
  // The lists hold pointers, so the elements behind them are compared, not the addresses.
  auto sameList = [](const auto& a, const auto& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(*a[i] == *b[i])) return false;
    return true;
  };
  return m_name == o.m_name && m_fileVersionMajor == o.m_fileVersionMajor &&
         m_fileVersionMinor == o.m_fileVersionMinor && m_lastQuestionId == o.m_lastQuestionId &&
         m_lastResponseId == o.m_lastResponseId && m_currentLanguage == o.m_currentLanguage &&
         m_defaultLanguage == o.m_defaultLanguage && m_referenceLanguage == o.m_referenceLanguage &&
         sameList(m_questions, o.m_questions) && sameList(m_languages, o.m_languages) &&
         sameList(m_versions, o.m_versions) && sameList(m_revisions, o.m_revisions) &&
         sameList(m_questionClasses, o.m_questionClasses) && m_customErrorMessages == o.m_customErrorMessages &&
         m_unknownXmlParts == o.m_unknownXmlParts && m_unknownArchiveParts == o.m_unknownArchiveParts &&
         EqualModelParts(o);
}

std::string CQuestionnaire::MakeNewName(std::int64_t seconds) {
  char buf[32];
  // Writes the number in upper-case hexadecimal: 255 gives "nuvFF". The prefix, at most sixteen
  // digits and the final null take 20 of the 32 characters.
  std::snprintf(buf, sizeof buf, "nuv%llX", static_cast<unsigned long long>(seconds));
  return buf;
}

// ---- Errors --------------------------------------------------------------------

void CQuestionnaire::SetMessageLanguage(std::uint32_t language) { g_messageLanguage = language; }

bool CQuestionnaire::MessagesInFrench() { return French(); }

// The first warning sets the general sentence with the detail on the next line, and later ones are
// joined with semicolons. When another error is already set the warning is dropped, so it cannot
// hide that error.
void CQuestionnaire::AddReadWarning(std::string_view detail) {
  if (m_lastErrorCode == static_cast<std::int16_t>(QuestionnaireError::Warnings)) {
    m_lastError += "; ";
    m_lastError += detail;
  } else if (m_lastErrorCode == 0) {
    SetLastError(QuestionnaireError::Warnings, detail);
  }
}

std::string CQuestionnaire::BadByteWarning(std::size_t offset) {
  return (French() ? "octet UTF-8 invalide à la position " : "invalid UTF-8 byte at offset ") + std::to_string(offset) +
         (French() ? ", lu en Windows-1252" : ", read as Windows-1252");
}

std::string CQuestionnaire::GetErrorText(QuestionnaireError code) {
  bool fr = French();
  // There is no default label, so compilers can warn when an enumerator has no text. A value
  // outside the enumeration reaches the last return.
  switch (code) {
    case QuestionnaireError::None: return {};
    case QuestionnaireError::CannotOpen:
      return fr ? "Le fichier ne peut pas être ouvert." : "The file cannot be opened.";
    case QuestionnaireError::NotQuestionnaire:
      return fr ? "Le fichier n'est pas un questionnaire." : "The file is not a questionnaire.";
    case QuestionnaireError::BadXML:
      return fr ? "Le XML du questionnaire est mal formé." : "The questionnaire XML is not well-formed.";
    case QuestionnaireError::TooNew:
      return fr ? "Le questionnaire a été écrit par une version plus récente."
                : "The questionnaire was written by a newer version.";
    case QuestionnaireError::CannotWrite:
      return fr ? "Le fichier ne peut pas être écrit." : "The file cannot be written.";
    case QuestionnaireError::BadArchive:
      return fr ? "Les données du questionnaire sont endommagées." : "The questionnaire data are damaged.";
    case QuestionnaireError::StoreUnavailable:
      return fr ? "La base du questionnaire (.qes) n'est pas disponible."
                : "The questionnaire database (.qes) is not available.";
    case QuestionnaireError::BadExchange:
      return fr ? "Le fichier QEX ne contient rien de lisible." : "The QEX file holds nothing readable.";
    case QuestionnaireError::Damaged:
      return fr ? "Le fichier est endommagé ; seule une partie a été lue."
                : "The file is damaged; only part of it was read.";
    case QuestionnaireError::Warnings:
      return fr ? "Le questionnaire a été lu ; certaines valeurs ont été ignorées."
                : "The questionnaire was read; some values were skipped.";
    case QuestionnaireError::ResourceMissing:
      return fr ? "Le questionnaire a été enregistré sans certaines ressources."
                : "The questionnaire was saved without some resources.";
    case QuestionnaireError::NoIdLeft:
      return fr ? "Plus aucun identifiant n'est disponible ; rien n'a été ajouté."
                : "No identifier is left; nothing was added.";
  }
  return fr ? "Erreur inconnue." : "Unknown error.";
}

// Returns 0 and sets the last error when the counter is at its maximum, since one more step would
// overflow. After Clear the first id is 1, so 0 never comes from a successful call in a
// questionnaire whose counter is not negative.
std::int32_t CQuestionnaire::NewQuestionId() {
  if (m_lastQuestionId == std::numeric_limits<std::int32_t>::max()) {
    SetLastError(QuestionnaireError::NoIdLeft, "question");
    return 0;
  }
  return ++m_lastQuestionId;
}

// Counts separately from the question ids, so a question and a response may bear the same number.
std::int32_t CQuestionnaire::NewResponseId() {
  if (m_lastResponseId == std::numeric_limits<std::int32_t>::max()) {
    SetLastError(QuestionnaireError::NoIdLeft, InMessageLanguage("réponse", "response"));
    return 0;
  }
  return ++m_lastResponseId;
}

// Replaces any earlier error. The text is built in the message language of the moment, with the
// detail on a second line, except when ids have run out.
void CQuestionnaire::SetLastError(QuestionnaireError code, std::string_view detail) {
  m_lastErrorCode = static_cast<std::int16_t>(code);
  m_lastError = GetErrorText(code);
  // The kind of id that ran out belongs inside the sentence, not after it.
  if (code == QuestionnaireError::NoIdLeft && !detail.empty()) {
    const std::string kind(detail);
    // French elides before a vowel: "question" takes "de ", a word in "a" takes "d'". The two
    // bytes tested last are "é" in UTF-8, which a test of a single character would miss.
    const bool vowel = kind[0] == 'a' || kind[0] == 'e' || kind[0] == 'i' || kind[0] == 'o' || kind[0] == 'u' ||
                       kind.rfind("\xc3\xa9", 0) == 0;
    m_lastError = French() ? std::string("Plus aucun identifiant ") + (vowel ? "d'" : "de ") + kind +
                                 " n'est disponible ; rien n'a été ajouté."
                           : "No " + kind + " identifier is left; nothing was added.";
    return;
  }
  if (!detail.empty()) {
    m_lastError += "\n";
    m_lastError += detail;
  }
}

// ---- Questions -------------------------------------------------------------------

CQuestion* CQuestionnaire::GetAdrQuestion(int index) {
  // An index out of range gives null, so callers may pass an unchecked position as long as they
  // test the result.
  if (index < 0 || index >= GetNbreQuestion()) return nullptr;
  return m_questions[static_cast<std::size_t>(index)].get();
}

const CQuestion* CQuestionnaire::GetAdrQuestion(int index) const {
  if (index < 0 || index >= GetNbreQuestion()) return nullptr;
  return m_questions[static_cast<std::size_t>(index)].get();
}

// Walks the questions in order, so each index list is ascending and its front is the first
// question with that key. Questions with an empty shortcut are listed too, under the empty key.
void CQuestionnaire::RebuildLookups() const {
  m_byShortcut.clear();
  m_byId.clear();
  m_byShortcut.reserve(m_questions.size());
  m_byId.reserve(m_questions.size());
  for (std::size_t i = 0; i < m_questions.size(); ++i) {
    m_byShortcut[m_questions[i]->GetShortcut()].push_back(static_cast<int>(i));
    m_byId[m_questions[i]->GetCodeQuestion()].push_back(static_cast<int>(i));
  }
  // Set last and with release order, so that a thread which reads true also sees both maps
  // complete.
  m_lookupsValid.store(true, std::memory_order_release);
}

// Lets several threads search at once: the first takes the lock and builds, the others wait. The
// flag is tested again under the lock because another thread may have finished meanwhile. Nothing
// here guards against a change to the questions during a search.
void CQuestionnaire::EnsureLookups() const {
  if (m_lookupsValid.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(m_lookupsLock.mutex);
  if (!m_lookupsValid.load(std::memory_order_relaxed)) RebuildLookups();
}

namespace {

// Moves `index` from the list of `from` to the list of `to`; false when
// `from` does not list it.
template <class Map, class Key, class NewKey>
bool MoveIndex(Map& map, const Key& from, const NewKey& to, int index) {
  auto it = map.find(from);
  if (it == map.end()) return false;
  auto& list = it->second;
  auto at = std::find(list.begin(), list.end(), index);
  if (at == list.end()) return false;
  list.erase(at);
  // An empty list must not stay in the map, because the searches read its front without a test.
  if (list.empty()) map.erase(it);
  auto target = map.find(to);
  // The key object is built just when the new key is not yet present.
  if (target == map.end()) target = map.emplace(typename Map::key_type(to), std::vector<int>()).first;
  auto& dest = target->second;
  // Keeps the list ascending, so that the front remains the first question: 4 put into 2, 7 gives
  // 2, 4, 7.
  dest.insert(std::lower_bound(dest.begin(), dest.end(), index), index);
  return true;
}

}  // namespace

void CQuestionnaire::OnQuestionKeyChanged(const CQuestion& question, std::string_view oldShortcut,
                                          std::int32_t oldId) {
  // Bumped before any early return, so a change of key is counted even when there are no valid
  // lookups to mend.
  m_namesRevision.Bump();
  // Lookups that are not valid need no mending; the next search rebuilds them from the current
  // keys.
  if (!m_lookupsValid.load(std::memory_order_acquire)) return;
  // The question's index: among those holding its old shortcut.
  int index = -1;
  if (auto it = m_byShortcut.find(oldShortcut); it != m_byShortcut.end())
    for (int i : it->second)
      if (m_questions[static_cast<std::size_t>(i)].get() == &question) index = i;
  if (index < 0) return;  // a copy that only names this questionnaire
  // The question already holds its new keys, while the old ones come as arguments. Both are moved
  // even if one has not changed, which puts the index back in place. If the maps do not agree with
  // the old keys, they are given up and rebuilt by the next search.
  if (!MoveIndex(m_byShortcut, oldShortcut, question.GetShortcut(), index) ||
      !MoveIndex(m_byId, oldId, question.GetCodeQuestion(), index))
    m_lookupsValid.store(false, std::memory_order_release);
}

// When several questions share an id, the one placed first is found. On failure the index is left
// untouched.
bool CQuestionnaire::FindQuestionById(std::int32_t id, int& index) const {
  EnsureLookups();
  auto it = m_byId.find(id);
  if (it == m_byId.end()) return false;
  index = it->second.front();
  return true;
}

bool CQuestionnaire::FindQuestionById(std::int32_t id, CQuestion*& question) {
  int i;
  if (!FindQuestionById(id, i)) return false;
  question = m_questions[static_cast<std::size_t>(i)].get();
  return true;
}

bool CQuestionnaire::FindQuestionById(std::int32_t id, const CQuestion*& question) const {
  int i;
  if (!FindQuestionById(id, i)) return false;
  question = m_questions[static_cast<std::size_t>(i)].get();
  return true;
}

// Follows the same rule as the search by id: the first question wins, and the index is written on
// success alone.
bool CQuestionnaire::FindQuestionByShortcut(std::string_view shortcut, int& index) const {
  EnsureLookups();
  auto it = m_byShortcut.find(shortcut);
  if (it == m_byShortcut.end()) return false;
  index = it->second.front();
  return true;
}

int CQuestionnaire::FindQuestionByShortcut(std::string_view shortcut) const {
  int i = -1;
  return FindQuestionByShortcut(shortcut, i) ? i : -1;
}

// Takes ownership and returns the new position, or -1 for a null pointer. The question keeps its
// own id and shortcut; neither is checked against those present.
int CQuestionnaire::AddQuestion(std::unique_ptr<CQuestion> question) {
  if (!question) return -1;
  question->SetQuestionnaire(this);
  // Keeps ids from being given out twice: with the counter at 10, adding a question with id 25
  // lifts it to 25, and the next new id is 26.
  if (question->GetCodeQuestion() > m_lastQuestionId) m_lastQuestionId = question->GetCodeQuestion();
  for (const auto& m : question->GetModalites())
    if (m->m_code > m_lastResponseId) m_lastResponseId = m->m_code;
  int index = GetNbreQuestion();
  m_namesRevision.Bump();
  // The new index is higher than all others, so adding it at the end keeps each list ascending.
  // This has to come before the move below, which empties the pointer.
  if (m_lookupsValid.load(std::memory_order_acquire)) {  // appending keeps the lookups valid
    m_byShortcut[question->GetShortcut()].push_back(index);
    m_byId[question->GetCodeQuestion()].push_back(index);
  }
  m_questions.push_back(std::move(question));
  return index;
}

int CQuestionnaire::InsertQuestion(int position, std::unique_ptr<CQuestion> question) {
  if (!question) return -1;
  // A position out of range is brought to the nearest end: with five questions, 9 becomes 5 and
  // the call turns into an append, which keeps the lookups.
  position = std::clamp(position, 0, GetNbreQuestion());
  if (position == GetNbreQuestion()) return AddQuestion(std::move(question));
  question->SetQuestionnaire(this);
  if (question->GetCodeQuestion() > m_lastQuestionId) m_lastQuestionId = question->GetCodeQuestion();
  for (const auto& m : question->GetModalites())
    if (m->m_code > m_lastResponseId) m_lastResponseId = m->m_code;
  m_questions.insert(m_questions.begin() + position, std::move(question));
  // Every question behind the new one has moved by one place, so the stored indexes are wrong.
  InvalidateLookups();
  return position;
}

// Hands the question to the caller, detached from this questionnaire. Its sub-questions stay in
// the list, and their parents then follow from the levels that remain. The id counters are not
// lowered.
std::unique_ptr<CQuestion> CQuestionnaire::RemoveQuestion(int position) {
  if (position < 0 || position >= GetNbreQuestion()) return nullptr;
  auto q = std::move(m_questions[static_cast<std::size_t>(position)]);
  m_questions.erase(m_questions.begin() + position);
  q->SetQuestionnaire(nullptr);
  InvalidateLookups();
  return q;
}

// The id counters stay as they are, so later questions do not reuse the ids of those deleted.
void CQuestionnaire::DeleteQuestions() {
  m_questions.clear();
  InvalidateLookups();
}

// ---- Tree -------------------------------------------------------------------------

int CQuestionnaire::GetParentQuestion(int index) const {
  // Index 0 is refused along with the invalid ones, as nothing stands before the first question to
  // be its parent.
  if (index <= 0 || index >= GetNbreQuestion()) return -1;
  std::int16_t level = m_questions[static_cast<std::size_t>(index)]->m_level;
  // The parent is the nearest earlier question with a lower level. With levels 0, 1, 2, 1 the
  // search from index 3 passes over 2 and 1 and stops at 0.
  for (int i = index - 1; i >= 0; --i)
    if (m_questions[static_cast<std::size_t>(i)]->m_level < level) return i;
  return -1;
}

// Counts all descendants, which are the unbroken run of deeper questions that follows. With levels
// 0, 1, 2, 1, 0 the first question has 3.
int CQuestionnaire::DonnerNbreSousQuestion(int index) const {
  if (index < 0 || index >= GetNbreQuestion()) return 0;
  std::int16_t level = m_questions[static_cast<std::size_t>(index)]->m_level;
  int n = 0;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_questions.size() && m_questions[i]->m_level > level; ++i)
    ++n;
  return n;
}

int CQuestionnaire::GetDirectSubQuestionCount(int index) const {
  int span = DonnerNbreSousQuestion(index);
  int n = 0;
  // Each step jumps over a child's whole subtree. For levels 0, 1, 2, 1, 0 it goes from index 1 to
  // 3 and then past the end of the span, which gives 2 direct children.
  for (int i = index + 1; i <= index + span; i += 1 + DonnerNbreSousQuestion(i)) ++n;
  return n;
}

// The nearest parent comes first and the topmost question last. A question at the top level gives
// an empty list.
void CQuestionnaire::GetAncestors(int index, CListe& ancestors) const {
  ancestors.clear();
  for (int p = GetParentQuestion(index); p >= 0; p = GetParentQuestion(p)) ancestors.push_back(p);
}

// Fills the list with the enclosing loops, innermost first. The question itself is not tested, so
// a loop that stands in no other loop gives false.
bool CQuestionnaire::IsQuestionInLoop(int index, CListe& loops) const {
  loops.clear();
  for (int p = GetParentQuestion(index); p >= 0; p = GetParentQuestion(p))
    if (m_questions[static_cast<std::size_t>(p)]->EstBoucle()) loops.push_back(p);
  return !loops.empty();
}

// ---- Shortcuts --------------------------------------------------------------------

namespace {

// Returns the wanted name, cut to the limit, if it is free, and otherwise the first free variant.
// The caller's test decides what counts as taken.
template <class IsUsed>
std::string UniqueName(std::string_view wanted, int maxChars, IsUsed&& used) {
  if (maxChars < 1) maxChars = 1;
  const std::size_t limit = static_cast<std::size_t>(maxChars);
  // An empty wish becomes "Q", so that the variants have something to build on.
  std::string base = wanted.empty() ? std::string("Q") : std::string(wanted);
  std::string cut = CStaticTools::Left(base, limit);
  if (!used(cut)) return cut;
  // base_2, base_3, ... while the suffix fits, the base cut to make room.
  long n = 2;
  for (;; ++n) {
    // With a limit of 6 and "Status" taken, this tries "Stat_2" up to "Stat_9" and then "Sta_10":
    // the base gives way as the number grows.
    std::string suffix = "_" + std::to_string(n);
    if (suffix.size() > limit) break;
    std::string candidate = CStaticTools::Left(base, limit - suffix.size()) + suffix;
    if (!used(candidate)) return candidate;
  }
  // Limits too short for a suffix: the bare numbers that still fit.
  for (n = 2; std::to_string(n).size() <= limit; ++n) {
    std::string candidate = std::to_string(n);
    if (!used(candidate)) return candidate;
  }
  return {};  // every name within the limit is taken
}

}  // namespace

// Tests the name against the questions in the list but does not set it on any of them. The result
// is empty when no name within the limit is free.
void CQuestionnaire::MakeShortcutUnique(std::string& shortcut, int ignoreIndex, int maxChars) const {
  EnsureLookups();
  shortcut = UniqueName(shortcut, maxChars, [&](const std::string& s) {
    auto it = m_byShortcut.find(s);
    if (it == m_byShortcut.end()) return false;
    // The question at ignoreIndex may keep its own name. If a second question has it as well, the
    // name counts as taken. An index of -1 matches no question, so then every use counts.
    return it->second.size() > 1 || it->second.front() != ignoreIndex;
  });
}

// Works from a caller's set instead of the question list. Each result is added to the set, so
// successive calls with the same set do not give the same name twice while free names remain.
void CQuestionnaire::MakeShortcutUnique(std::string& shortcut, CShortcutSet& used, int maxChars) {
  shortcut = UniqueName(shortcut, maxChars, [&](const std::string& s) { return used.count(s) != 0; });
  used.insert(shortcut);
}

// Does the same but leaves the wish as it is and writes the name to a separate result.
void CQuestionnaire::MakeShortcutUnique(std::string_view wanted, std::string& result, CShortcutSet& used,
                                        int maxChars) {
  result = UniqueName(wanted, maxChars, [&](const std::string& s) { return used.count(s) != 0; });
  used.insert(result);
}

// ---- Working sub-questionnaires --------------------------------------------------------

bool CQuestionnaire::CreateWorkingSubQuestionnaire(const std::vector<int>& positions, CQuestionnaire& target,
                                                   std::vector<int>& targetToSource) const {
  // Everything is built in a local object and moved to the target at the end, so the target keeps
  // its former content until then.
  CQuestionnaire sub;
  sub.m_name = m_name;
  sub.m_fileVersionMajor = m_fileVersionMajor;
  sub.m_fileVersionMinor = m_fileVersionMinor;
  sub.m_currentLanguage = m_currentLanguage;
  sub.m_defaultLanguage = m_defaultLanguage;
  sub.m_referenceLanguage = m_referenceLanguage;
  sub.m_temporaryPath = m_temporaryPath;
  sub.CopyLanguageInformation(*this);
  sub.CopyVersionInformation(*this);
  for (const auto& c : m_questionClasses) sub.m_questionClasses.push_back(std::make_unique<CQuestionClass>(*c));
  sub.m_customErrorMessages = m_customErrorMessages;
  targetToSource.clear();
  bool ok = true;
  for (int p : positions) {
    // A bad position is skipped and the rest still goes through. In a list of ten, positions 4,
    // 99, 1 give two questions, a targetToSource of 4, 1 and a return value of false.
    if (p < 0 || p >= GetNbreQuestion()) {
      ok = false;
      continue;
    }
    // The clone keeps its ids, and its place in the target follows the order of the positions
    // given, not the order in the source.
    sub.AddQuestion(m_questions[static_cast<std::size_t>(p)]->Clone());
    targetToSource.push_back(p);
  }
  // AddQuestion has raised the counters to the copied questions at most. Taking the source's
  // values keeps new ids in the target clear of the questions left behind.
  sub.m_lastQuestionId = std::max(sub.m_lastQuestionId, m_lastQuestionId);
  sub.m_lastResponseId = std::max(sub.m_lastResponseId, m_lastResponseId);
  target = std::move(sub);
  // Has to come after the move, which overwrites the target's last error.
  if (!ok) target.SetLastError(QuestionnaireError::Warnings,
                               InMessageLanguage("des positions de question invalides ont été ignorées",
                                                 "invalid question positions were skipped"));
  return ok;
}

bool CQuestionnaire::CreateWorkingSubQuestionnaire(const CListe& positions, CQuestionnaire& target,
                                                   std::vector<int>& targetToSource) const {
  return CreateWorkingSubQuestionnaire(std::vector<int>(positions.begin(), positions.end()), target, targetToSource);
}

CResponseTableList CQuestionnaire::GetResponseTableList(const std::vector<int>& positions) const {
  CResponseTableList out;
  // Positions out of range give a null pointer and are passed over without an error.
  for (int p : positions)
    if (const CQuestion* q = GetAdrQuestion(p)) out.Add(q->m_responseTable);
  return out;
}

// ---- Languages, versions, revisions, classes --------------------------------------------

CLanguage* CQuestionnaire::GetAdrLanguage(int i) {
  if (i < 0 || i >= GetLanguageCount()) return nullptr;
  return m_languages[static_cast<std::size_t>(i)].get();
}

int CQuestionnaire::FindLanguage(std::uint32_t id) const {
  for (std::size_t i = 0; i < m_languages.size(); ++i)
    if (m_languages[i]->m_id == id) return static_cast<int>(i);
  return -1;
}

int CQuestionnaire::AddLanguage(std::unique_ptr<CLanguage> language) {
  if (!language) return -1;
  bool first = m_languages.empty();
  // The first language becomes the default even without the flag; later ones do so when flagged.
  // Adding 1036 unflagged and then 1033 flagged leaves 1033 as default, with 1036 still current
  // and reference.
  if (first || language->m_isDefault) {
    if (language->m_isDefault)
      for (auto& l : m_languages) l->m_isDefault = false;
    m_defaultLanguage = language->m_id;
  }
  if (m_currentLanguage == 0) m_currentLanguage = language->m_id;
  if (m_referenceLanguage == 0) m_referenceLanguage = language->m_id;
  m_languages.push_back(std::move(language));
  return GetLanguageCount() - 1;
}

void CQuestionnaire::DeleteLanguages() {
  m_languages.clear();
  // Back to zero, so that the next language added becomes current and reference again.
  m_currentLanguage = m_defaultLanguage = m_referenceLanguage = 0;
}

void CQuestionnaire::CopyLanguageInformation(const CQuestionnaire& source) {
  // Without this test, clearing the list below would destroy the languages about to be copied.
  if (&source == this) return;
  m_languages.clear();
  for (const auto& l : source.m_languages) m_languages.push_back(std::make_unique<CLanguage>(*l));
  m_currentLanguage = source.m_currentLanguage;
  m_defaultLanguage = source.m_defaultLanguage;
  m_referenceLanguage = source.m_referenceLanguage;
}

CVersion* CQuestionnaire::GetAdrVersion(int i) {
  if (i < 0 || i >= GetVersionCount()) return nullptr;
  return m_versions[static_cast<std::size_t>(i)].get();
}

int CQuestionnaire::FindVersionById(std::int32_t id) const {
  for (std::size_t i = 0; i < m_versions.size(); ++i)
    if (m_versions[i]->m_id == id) return static_cast<int>(i);
  return -1;
}

int CQuestionnaire::AddVersion(std::unique_ptr<CVersion> version) {
  if (!version) return -1;
  m_versions.push_back(std::move(version));
  return GetVersionCount() - 1;
}

void CQuestionnaire::CopyVersionInformation(const CQuestionnaire& source) {
  // The same guard as for the languages: the list is cleared before it is read.
  if (&source == this) return;
  m_versions.clear();
  for (const auto& v : source.m_versions) m_versions.push_back(std::make_unique<CVersion>(*v));
}

std::string CQuestionnaire::GetVersionListText(const CDWordArray& ids, std::string_view allText) const {
  // An empty id list stands for all versions and gives the caller's own wording. A list in which
  // no id is known gives an empty string instead.
  if (ids.empty()) return std::string(allText);
  std::string out;
  for (auto id : ids) {
    int i = FindVersionById(static_cast<std::int32_t>(id));
    if (i < 0) continue;
    if (!out.empty()) out += ", ";
    out += m_versions[static_cast<std::size_t>(i)]->m_shortCaption;
  }
  return out;
}

CRevision* CQuestionnaire::GetAdrRevision(int i) {
  if (i < 0 || i >= GetRevisionCount()) return nullptr;
  return m_revisions[static_cast<std::size_t>(i)].get();
}

int CQuestionnaire::AddRevision(std::unique_ptr<CRevision> revision) {
  if (!revision) return -1;
  m_revisions.push_back(std::move(revision));
  return GetRevisionCount() - 1;
}

int CQuestionnaire::AddQuestionClass(std::unique_ptr<CQuestionClass> c) {
  if (!c) return -1;
  m_questionClasses.push_back(std::move(c));
  return GetQuestionClassCount() - 1;
}

// ---- Error messages -------------------------------------------------------------------------

int CQuestionnaire::GetErrorLanguageFromLanguage(std::uint32_t language, std::string* abbreviation) {
  int code = 0;
  const char* abbr = "ENG";
  // The region is masked off: 2060 (0x80C) counts as French and gives 1 with "FRA". Languages not
  // listed, English among them, give 0 with "ENG".
  switch (language & 0x3FF) {
    case 0x0C: code = 1; abbr = "FRA"; break;
    case 0x07: code = 2; abbr = "DEU"; break;
    case 0x10: code = 3; abbr = "ITA"; break;
    case 0x0A: code = 4; abbr = "ESP"; break;
    default: break;
  }
  if (abbreviation) *abbreviation = abbr;
  return code;
}

std::string CQuestionnaire::GetStandardErrorMessage(std::uint32_t language, int kind) {
  // The library's standard texts per error kind (2 to 26), French and English;
  // the other languages get the English text.
  static const char* const kFrench[] = {
      "Veuillez répondre à la question.",
      "La valeur saisie n'est pas un nombre.",
      "La valeur est inférieure au minimum autorisé.",
      "La valeur est supérieure au maximum autorisé.",
      "Trop de réponses ont été choisies.",
      "Pas assez de réponses ont été choisies.",
      "Cette réponse est exclusive.",
      "La date saisie n'est pas valide.",
      "L'heure saisie n'est pas valide.",
      "Le texte saisi est trop long.",
      "Veuillez préciser votre réponse.",
      "Le nombre de décimales est trop grand.",
      "Les réponses classées doivent se suivre.",
      "Un même rang a été donné deux fois.",
      "La somme des valeurs n'est pas correcte.",
      "La valeur saisie n'existe pas dans la liste.",
      "Le code saisi n'est pas valide.",
      "Veuillez répondre à toutes les lignes.",
      "Veuillez répondre à toutes les colonnes.",
      "La réponse « Ne sait pas » ne peut pas être combinée.",
      "Le fichier envoyé est trop volumineux.",
      "Le type du fichier envoyé n'est pas accepté.",
      "La saisie est interrompue.",
      "Le quota est atteint.",
      "Une erreur s'est produite."};
  // Has to stay in step with the French table, since one index serves both. A new kind needs a
  // text in each, at the same place, and a new upper bound.
  static const char* const kEnglish[] = {
      "Please answer the question.",
      "The value entered is not a number.",
      "The value is below the minimum allowed.",
      "The value is above the maximum allowed.",
      "Too many answers were chosen.",
      "Not enough answers were chosen.",
      "This answer is exclusive.",
      "The date entered is not valid.",
      "The time entered is not valid.",
      "The text entered is too long.",
      "Please specify your answer.",
      "Too many decimals.",
      "Ranked answers must follow each other.",
      "The same rank was given twice.",
      "The sum of the values is not correct.",
      "The value entered is not in the list.",
      "The code entered is not valid.",
      "Please answer every row.",
      "Please answer every column.",
      "The \"Don't know\" answer cannot be combined.",
      "The file sent is too large.",
      "The type of the file sent is not accepted.",
      "The interview is interrupted.",
      "The quota is full.",
      "An error occurred."};
  // A kind outside the range gives an empty string, which also keeps the index within the tables.
  if (kind < kFirstErrorKind || kind > kLastErrorKind) return {};
  std::size_t i = static_cast<std::size_t>(kind - kFirstErrorKind);
  return GetErrorLanguageFromLanguage(language) == 1 ? kFrench[i] : kEnglish[i];
}

std::string CQuestionnaire::GetErrorMessage(std::uint32_t language, int kind) const {
  // Language and kind share one key: 1036 and kind 5 give 103605. The two cannot mix as long as
  // kinds stay below 100, and the 64-bit type has room for any 32-bit language.
  auto it = m_customErrorMessages.find(static_cast<std::int64_t>(language) * 100 + kind);
  if (it != m_customErrorMessages.end()) return it->second;
  return GetStandardErrorMessage(language, kind);
}

void CQuestionnaire::SetCustomErrorMessage(std::uint32_t language, int kind, std::string_view text) {
  std::int64_t key = static_cast<std::int64_t>(language) * 100 + kind;
  // A text equal to the standard one is not stored, and an empty text removes the custom one. In
  // both cases GetErrorMessage falls back to the standard.
  if (text.empty() || text == GetStandardErrorMessage(language, kind))
    m_customErrorMessages.erase(key);
  else
    m_customErrorMessages[key] = std::string(text);
}

std::string CQuestionnaire::GetOtherSpecifyCaption(std::uint32_t language) const {
  // Code 1 is French; the other languages, German, Italian and Spanish included, get the English
  // caption.
  return GetErrorLanguageFromLanguage(language) == 1 ? "Autre(s) (spécifier)" : "Other (Specify)";
}

std::string CQuestionnaire::GetDKCaption(std::uint32_t language) const {
  return GetErrorLanguageFromLanguage(language) == 1 ? "Non-Réponse" : "No answer";
}

std::string CQuestionnaire::GetShortDateFormat(std::uint32_t language) const {
  // The whole id is compared here, so this holds for United States English alone; British English
  // (2057) gets the last format. German below is matched by primary language, whatever the region.
  if (language == 1033) return "M/d/yyyy";
  if ((language & 0x3FF) == 0x07) return "dd.MM.yyyy";
  return "dd/MM/yyyy";
}

// ---- Preparation --------------------------------------------------------------------------

bool CQuestionnaire::PreparerSaisie() {
  // Forces a fresh build even if the lookups are marked valid, so that later searches find them
  // ready and need no lock.
  InvalidateLookups();
  EnsureLookups();
  for (auto& q : m_questions) q->SetQuestionnaire(this);
  std::string error;
  // A tree that fails the check is reported as a warning with the detail and a false result; the
  // questions stay in place and attached.
  if (!CheckTree(error)) {
    SetLastError(QuestionnaireError::Warnings, error);
    return false;
  }
  return true;
}

void CQuestionnaire::RemoveDeletedObjects() {
  // Questions carry no deleted flag; routings, screens, groups, elements and resources do.
  RemoveDeletedModelParts();
}
