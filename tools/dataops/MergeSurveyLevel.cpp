// A second survey imported as a new level: its questionnaire under a new
// counter loop of the target, its interviews as the iterations of the
// target interviews that share their key value.
#include "tools/dataops/MergeSurveyLevel.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {
namespace {

using platform::jet::Value;
using platform::jet::VarType;
using SemiOpenMap = std::map<std::int32_t, std::int32_t>;

// A key value as a text that is equal exactly when SameKey says so.
std::string KeyText(const Value& v) {
  // The type number goes in front so that keys of different kinds stay apart: a text "5" and a
  // number 5 give different texts even though the part after the colon is the same.
  std::string out = std::to_string(static_cast<int>(v.Type())) + ":";
  switch (v.Type()) {
    case VarType::Text:
      return out + v.RawText();
    case VarType::R4:
    case VarType::R8:
    case VarType::Decimal:
    case VarType::Currency:
    case VarType::Date: {
      char text[40];
      // Seventeen significant digits are enough to tell any two different doubles apart, so 0.1
      // becomes 0.10000000000000001. A shorter format would merge keys that are close but not
      // equal.
      std::snprintf(text, sizeof text, "%.17g", v.AsDouble());
      return out + text;
    }
    default:
      return out + v.ToText(true);
  }
}

// The source's questions appended behind the target's: new ids after the
// target's highest, shortcuts unique against `used`, captions of the
// target's language, links re-pointed, placement left to the store, new
// response ids, no other-specify texts (they are paired afterwards).
void AppendLevelQuestions(CQuestionnaire& target, const CQuestionnaire& source,
                          CShortcutSet& used) {
  // The stored counter may lag behind the ids in use, so the highest of both is taken. With 40 as
  // the result, the question at position 0 gets id 41, position 1 gets 42, and so on.
  std::int32_t last = target.m_lastQuestionId;
  for (int i = 0; i < target.GetNbreQuestion(); ++i)
    last = std::max(last, target.GetQuestion(i).GetCodeQuestion());
  const std::uint32_t language = target.GetCurrentLanguage();
  const bool newResponseIds = target.GetFileVersion() > 400;
  for (int i = 0; i < source.GetNbreQuestion(); ++i) {
    const CQuestion& from = source.GetQuestion(i);
    auto q = std::make_unique<CQuestion>(from);
    q->SetCodeQuestion(last + i + 1);
    std::string shortcut;
    CQuestionnaire::MakeShortcutUnique(from.GetShortcut(), shortcut, used, 50);
    q->SetShortcut(shortcut);
    // A question without a caption in the target's language takes its first non-empty one from
    // another language, with the short caption of that same language, or an empty one if there is
    // none.
    if (q->GetLocalisedLongCaption(language).empty()) {
      CDWordArray languages;
      std::vector<std::string> longs, shorts;
      from.GetAllLocalisedTexts(languages, longs, shorts);
      for (std::size_t k = 0; k < longs.size(); ++k) {
        if (longs[k].empty()) continue;
        q->SetLocalisedLongCaption(language, longs[k]);
        q->SetLocalisedShortCaption(language, k < shorts.size() ? shorts[k] : std::string());
        break;
      }
    }
    // The link holds a source id, which means nothing in the target. It is turned into a position,
    // then into the new id by the same rule as above: position 2 with `last` at 40 gives 43. A
    // link whose source question isn't found is dropped.
    if (q->m_linkType != 0) {
      int linked = -1;
      if (source.FindQuestionById(q->m_linkSource, linked) && linked >= 0)
        q->m_linkSource = last + linked + 1;
      else
        q->m_linkType = 0;
    }
    q->m_responseTable = 0;
    q->m_responseField = 0;
    q->m_levelTable = 0;
    for (int r = 0; r < q->GetNbreModalite(); ++r) {
      CModalite* response = q->GetAdrModalite(r);
      // Response codes change here, so a source answer can't be copied code for code.
      // TranslateByPosition relies on the responses keeping their order and pairs them by rank
      // instead.
      response->SetCode(newResponseIds ? target.NewResponseId() : 0);
      if (response->GetLocalisedShortCaption(language).empty()) {
        const std::string& any = from.GetModalite(r).GetShortCaption();
        if (!any.empty()) response->SetLocalisedShortCaption(language, any);
      }
      response->m_picture = -1;
    }
    // These texts carry the ids of the source survey. MapSemiOpenByOffset adds them back once the
    // questionnaire is saved, and keeps the table from old ids to new.
    q->DeleteSemiOpens();
    target.AddQuestion(std::move(q));
  }
  // Equals the id of the last question appended: with `last` at 40 and five questions, 45.
  target.m_lastQuestionId = last + source.GetNbreQuestion();
}

// Each other-specify text of the source's questions paired with the text of
// the same caption of the appended copy (the later one when several), else
// saved there as a new one; source id -> target id.
bool MapSemiOpenByOffset(const CQuestionnaire& source, CQuestionnaire& target, int offset,
                         CDBStructure& store, SemiOpenMap& map, std::string& error) {
  // Captions are read in the source's language but compared and saved in the target's, as the two
  // surveys may have different current languages.
  const std::uint32_t from = source.GetCurrentLanguage(), to = target.GetCurrentLanguage();
  for (int b = 0; b < source.GetNbreQuestion(); ++b) {
    const CQuestion& s = source.GetQuestion(b);
    if (s.GetNbreModalite() == 0 || !s.m_semiOpen) continue;
    CQuestion* t = target.GetAdrQuestion(offset + b);
    for (int k = 0; k < s.GetSemiOpenCount(); ++k) {
      const CSemiOpen& o = s.GetSemiOpen(k);
      const std::string& caption = o.GetShortCaption(from);
      // 0 stands for "not found yet". Texts added below are searched too, so two source texts with
      // the same caption, say ids 7 and 9, share one target id instead of being saved twice.
      std::int32_t found = 0;
      for (int j = 0; j < t->GetSemiOpenCount(); ++j)
        if (t->GetSemiOpen(j).GetShortCaption(to) == caption) found = t->GetSemiOpen(j).GetId();
      if (found == 0) {
        auto copy = o.CloneSemiOpen();
        copy->SetQuestion(t);
        copy->m_questionId = t->GetCodeQuestion();
        copy->SetShortCaption(to, caption);
        std::vector<CModalite*> one{copy.get()};
        // The save has to come before GetId, which is read right after it for the map. `one` only
        // borrows the pointer; `copy` keeps ownership until AddSemiOpen takes it.
        if (!store.SaveSemiOpenResponses(one, target)) {
          error = store.GetLastError();
          return false;
        }
        found = copy->GetId();
        t->AddSemiOpen(std::move(copy));
      }
      map[o.GetId()] = found;
    }
  }
  return true;
}

// Codes of a source answer as the codes at the same positions of the target
// question; other-specify texts through the map; special codes kept.
std::vector<std::int32_t> TranslateByPosition(const std::vector<std::int32_t>& codes,
                                              const CQuestion& from, const CQuestion& to,
                                              SemiOpenMap& map) {
  std::vector<std::int32_t> s, t, out;
  from.DonnerCodeModalites(s);
  to.DonnerCodeModalites(t);
  for (const std::int32_t c : codes) {
    // An other-specify text is stored as its negated id: with 12 mapped to 57, -12 becomes -57. An
    // id missing from the map reads as 0 and falls back to the plain code -3.
    if (c < -3) {
      const std::int32_t d = map[-c];
      out.push_back(d != 0 ? -d : -3);
    } else if (c == -3 || c == -1) {
      out.push_back(c);
    } else {
      // With source codes 11, 12, 13 and target codes 501, 502, 503, the answer 12 is at rank 1
      // and becomes 502. A code that has no rank in the source, or none in the target, is left
      // out.
      const auto at = std::find(s.begin(), s.end(), c);
      const auto j = static_cast<std::size_t>(at - s.begin());
      if (at != s.end() && j < t.size()) out.push_back(t[j]);
    }
  }
  return out;
}

// The source interview's answers onto the target's slots from `offset` on.
void CopyAnswersByPosition(CMasqueSaisie& target, const CMasqueSaisie& source, int offset,
                           SemiOpenMap& map) {
  const CQuestionnaire& tq = *target.GetQuestionnaire();
  CQuestionnaire& sq = *source.GetQuestionnaire();
  // Source slot b faces target slot offset + b, so both interviews must lay out their slots in the
  // same order. Import compares the slot counts before calling.
  for (int b = 0; b < source.GetNbreReponse() && offset + b < target.GetNbreReponse(); ++b) {
    const CReponse& a = source.GetReponse(b);
    CReponse& t = *target.GetAdrReponse(offset + b);
    if (a.GetQuestionIndex() < 0 || t.GetQuestionIndex() < 0) continue;
    const CQuestion& question = sq.GetQuestion(a.GetQuestionIndex());
    const CQuestion& into = tq.GetQuestion(t.GetQuestionIndex());
    if (a.EstTypeReponseModifiable() || a.GetState() == CReponse::kHidden) {
      if (question.EstNumerique() || question.EstDate() || question.EstOuverte()) {
        t.SetReponse(a.GetReponse());
      } else if (question.GetNbreModalite() > 0) {
        t.SetReponseAModalite(TranslateByPosition(a.GetCodes(), question, into, map));
      } else if (question.EstBoucle()) {
        // A counter loop's answer is its iteration numbers: the same in both.
        t.SetReponseAModalite(a.GetCodes());
      } else {
        // Nothing to copy for this kind of question; skipping the lines below leaves the target
        // slot's state and duration as they were.
        continue;
      }
      // Set after the value, so that the source's state stands whatever the setters above did to
      // it.
      t.SetState(a.GetState());
      t.SetDuration(a.GetDuration());
    } else if (a.GetState() == CReponse::kNotAsked &&
               question.GetTypeQuestion() == nuv::kTypeClosed) {
      // A closed question that was not asked may still have answered slots under it. With three
      // children, slots b + 1 to b + 3 are looked at; if none is answered, or there are no
      // children, the target is marked as skipped, otherwise it is left alone.
      const int n = a.GetChildCount();
      bool answeredBelow = false;
      for (int k = 1; k <= n && b + k < source.GetNbreReponse(); ++k) {
        const std::int16_t state = source.GetReponse(b + k).GetState();
        // The range test depends on the order of the state constants: those from kAnswered to
        // kReadOnly count as answered.
        answeredBelow =
            answeredBelow || (state >= CReponse::kAnswered && state <= CReponse::kReadOnly);
      }
      if (n < 1 || !answeredBelow) {
        t.SetState(CReponse::kSkipped);
        t.SetReponseAModalite(-2);
      }
    }
  }
}

// A name beside `target` for the copy this process builds.
std::string TemporaryBeside(const std::string& target) {
  // For "/data/a.x" and process 4321 this gives "/data/~4321.level.a.x"; a bare file name is
  // placed under ".". The process id keeps two processes working on the same survey from sharing a
  // copy.
  const std::size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "/~" + std::to_string(::getpid()) + ".level." + name;
}

}  // namespace

// Both storage kinds run Import on a copy of the questionnaire and assign it back only after
// success. Until then the open questionnaire, to which `targetKey` may belong, stays unchanged.
bool CMergeSurveyLevel::ImportInNewLevel(const CToolsData& target, const CQuestion& targetKey,
                                         const CToolsData& source, const CQuestion& sourceKey,
                                         const std::string& levelName, int* matched) {
  if (matched) *matched = 0;
  CQuestionnaire& original = *target.GetQuestionnaire();
  if (target.GetSourceType() == CToolsData::questionnaireFile) {
    CQuestionnaire q(original);
    if (!Import(target.GetSurveyPath(), false, target.GetStorageMode(), q, targetKey, source,
                sourceKey, levelName, matched))
      return false;
    original = q;
    return true;
  }
  if (target.GetSourceType() != CToolsData::inverted)
    return Fail("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.");
  // An inverted store is built as a copy beside the target and swapped in
  // whole: a failure or a kill leaves the target as it was.
  const std::string temporary = TemporaryBeside(target.GetSurveyPath());
  const std::string temporaryFolder = CInvertedDB::FolderOf(temporary);
  // Returns false so that a caller can write `return discard()` and keep the error Import has
  // already set. Elsewhere Fail comes after it with its own message.
  auto discard = [&] {
    platform::files::RemoveFile(temporary);
    platform::files::RemoveFolder(temporaryFolder);
    return false;
  };
  // Clears what an earlier run with the same process id may have left, so the copy starts from
  // nothing.
  discard();
  try {
    platform::jet::Database::CopyFile(target.GetSurveyPath(), temporary);
  } catch (const std::exception& e) {
    discard();
    return Fail(e.what());
  }
  std::error_code ec;
  const std::string folder = CInvertedDB::FolderOf(target.GetSurveyPath());
  // A survey without a folder is accepted: nothing is copied and `ec` stays clear. Copy errors
  // arrive through `ec` rather than as exceptions.
  if (platform::files::FolderExists(folder))
    std::filesystem::copy(folder, temporaryFolder, std::filesystem::copy_options::recursive, ec);
  if (ec) {
    discard();
    return Fail(ToolsText(64328, {folder, ec.message()}));
  }
  CQuestionnaire q(original);
  if (!Import(temporary, true, target.GetStorageMode(), q, targetKey, source, sourceKey, levelName,
              matched))
    return discard();
  std::string error;
  // The stores Import opened were local to it and are already destroyed here, so the swap doesn't
  // happen underneath them. The questionnaire in memory follows only once the files are in place.
  if (!dataops::ReplaceSurvey(temporary, target.GetSurveyPath(), error)) {
    discard();
    return Fail(error);
  }
  original = q;
  return true;
}

// Works in two stages: first it opens the stores, reads both key columns and pairs them without
// changing an interview; then, inside a transaction, it saves the extended questionnaire and
// rewrites the matched interviews. `mode` matters only for an inverted store.
bool CMergeSurveyLevel::Import(const std::string& path, bool inverted, std::int32_t mode,
                               CQuestionnaire& q, const CQuestion& targetKey,
                               const CToolsData& source, const CQuestion& sourceKey,
                               const std::string& levelName, int* matched) {
  CQuestionnaire& sq = *source.GetQuestionnaire();
  // The questionnaire and the other-specify texts live in the survey file;
  // the interviews there too, or in the inverted folder beside it.
  CDBStructure file(path);
  if (!file.Open(false)) return Fail(file.GetLastError());
  std::unique_ptr<CDBStructureInverted> folderStore;
  if (inverted) {
    folderStore = std::make_unique<CDBStructureInverted>(path, mode);
    if (!folderStore->Open(false)) return Fail(folderStore->GetLastError());
  } else if (!file.VerifyResponseStructure(q)) {
    return Fail(file.GetLastError());
  }
  CDBStructureVirtual& store = inverted ? static_cast<CDBStructureVirtual&>(*folderStore) : file;
  std::string why;
  auto from = source.CreateStructure(&why);
  if (!from) return Fail(why);
  if (!from->Open(true)) return Fail(from->GetLastError());
  // Two inverted stores are open at once, so memory is split between them, the larger share going
  // to the source. The cast is valid only because the source type has just been tested.
  if (inverted && source.GetSourceType() == CToolsData::inverted) {
    folderStore->m_memoryShare = 0.1;
    static_cast<CDBStructureInverted&>(*from).m_memoryShare = 0.7;
  }

  if (m_progress) m_progress->SetText("Lectures des identifiants du fichier cible");
  std::vector<std::int32_t> targetIds, sourceIds;
  std::vector<Value> targetKeys, sourceKeys;
  if (!ReadQuestionValues(inverted ? CToolsData::inverted : CToolsData::questionnaireFile, store,
                          targetKey, targetIds, targetKeys))
    return false;
  if (m_progress) m_progress->SetText("Lectures des indentifiants du fichier source");
  if (!ReadQuestionValues(source.GetSourceType(), *from, sourceKey, sourceIds, sourceKeys))
    return false;

  // Source interviews by key, in source order; an empty key pairs with none.
  if (m_progress) {
    m_progress->SetText("Données correspondantes");
    m_progress->SetRange(1, static_cast<int>(targetIds.size()));
  }
  std::unordered_map<std::string, std::vector<std::int32_t>> bySource;
  for (std::size_t j = 0; j < sourceIds.size(); ++j)
    if (!IsEmptyKey(sourceKeys[j])) bySource[KeyText(sourceKeys[j])].push_back(sourceIds[j]);
  // Runs parallel to `targetIds`; null means no match. The pointers refer to lists inside
  // `bySource`, which must not change from here on.
  std::vector<const std::vector<std::int32_t>*> matches(targetIds.size(), nullptr);
  std::size_t most = 2;
  for (std::size_t i = 0; i < targetIds.size(); ++i) {
    if (IsEmptyKey(targetKeys[i])) continue;
    const auto it = bySource.find(KeyText(targetKeys[i]));
    if (it == bySource.end()) continue;
    matches[i] = &it->second;
    most = std::max(most, it->second.size());
  }
  // The number of iterations goes into a 16-bit field below, so a larger count has to be refused
  // before the cast.
  if (most > 32767) return Fail("Trop d'interviews correspondent à une seule interview cible.");

  // The level: a copy of the source questionnaire one level down under a
  // new counter loop, appended to a copy of the target's questionnaire (the
  // open one follows only a complete run).
  CShortcutSet used;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) used.insert(q.GetQuestion(i).GetShortcut());
  // A separate copy, because `sq` must keep its own levels and layout: the source interviews are
  // still read with it further down.
  CQuestionnaire level(sq);
  std::string shortcut;
  CQuestionnaire::MakeShortcutUnique(levelName.empty() ? std::string("Level") : levelName, shortcut,
                                     used, 50);
  // The append below reserves it again, first: the level keeps this name.
  used.erase(shortcut);
  auto loop = std::make_unique<CQuestion>(nuv::kElementLoop, nuv::kLoopCounter, shortcut);
  loop->SetLevel(1);
  loop->m_maxResponses = static_cast<std::int16_t>(most);
  loop->SetLocalisedShortCaption(q.GetCurrentLanguage(), shortcut);
  loop->SetLocalisedLongCaption(q.GetCurrentLanguage(), shortcut);
  for (int i = 0; i < level.GetNbreQuestion(); ++i) {
    CQuestion* e = level.GetAdrQuestion(i);
    e->SetLevel(static_cast<std::int16_t>(e->GetLevel() + 1));
  }
  // Inserted after the others were moved down, so the loop stays at level 1 while a source
  // question of level 1 is now at level 2.
  level.InsertQuestion(0, std::move(loop));
  // Position the loop will have. With 30 questions in the target, the loop lands at 30 and source
  // question b at 31 + b, hence the `first + 1` passed on later.
  const int first = q.GetNbreQuestion();
  AppendLevelQuestions(q, level, used);
  const std::int32_t levelId = q.GetQuestion(first).GetCodeQuestion();

  // Questionnaire and interviews in one transaction.
  dataops::COuterTransaction transaction(file);
  // Every return from here to the commit leaves the transaction uncommitted. It covers the survey
  // file; for an inverted store the interviews are protected by working on the copy.
  if (!file.DoSaveQuestionnaire(q)) return Fail(file.GetLastError());
  q.PreparerSaisie();
  // Checked with the extended questionnaire, before any interview is read or written with the new
  // questions.
  if (!store.VerifyResponseStructure(q)) return Fail(store.GetLastError());
  SemiOpenMap semiOpen;
  std::string error;
  if (!MapSemiOpenByOffset(sq, q, first + 1, file, semiOpen, error)) return Fail(error);

  if (m_progress) {
    m_progress->SetText("Importation des données");
    m_progress->SetRange(1, static_cast<int>(targetIds.size()));
  }
  int rewritten = 0;
  for (std::size_t i = 0; i < targetIds.size(); ++i) {
    // Target interviews without a match are neither read nor rewritten.
    if (matches[i]) {
      const std::vector<std::int32_t>& sources = *matches[i];
      CMasqueSaisie m(&q);
      if (!store.ReadMasque(m, targetIds[i], false)) return Fail(store.GetLastError());
      const int slot = m.TrouverCodeQuestion(levelId, 2, 0);
      if (slot < 0) return Fail(ToolsText(64329, {shortcut}));
      std::vector<std::int32_t> items;
      // Iterations are numbered from 1: three matching source interviews give 1, 2, 3.
      // DonnerPositionIteration below counts from 0, so source k fills item k + 1.
      for (std::size_t k = 1; k <= sources.size(); ++k)
        items.push_back(static_cast<std::int32_t>(k));
      CMasqueSaisie::ErrorPtr refused;
      m.StockerBoucle(slot, items, refused);
      CReponse& answer = *m.GetAdrReponse(slot);
      answer.SetReponseAModalite(items);
      answer.SetState(CReponse::kStored);
      for (std::size_t k = 0; k < sources.size(); ++k) {
        CMasqueSaisie s(&sq);
        if (!from->ReadMasque(s, sources[k], false)) return Fail(from->GetLastError());
        const int iteration = m.DonnerPositionIteration(slot, static_cast<int>(k));
        // Answers are paired purely by position, so an iteration with a different number of slots
        // than the source interview would receive answers in the wrong questions. The run stops
        // instead.
        if (iteration < 0 || m.GetReponse(iteration).GetChildCount() != s.GetNbreReponse())
          return Fail(ToolsText(64330, {std::to_string(sources[k])}));
        CReponse& it = *m.GetAdrReponse(iteration);
        it.SetState(CReponse::kStored);
        // The iteration has a slot of its own, so its first question sits one further on.
        CopyAnswersByPosition(m, s, iteration + 1, semiOpen);
      }
      std::int32_t id = targetIds[i];
      // The interview is written back under its own id, with the seed, agent and completed state
      // it was read with.
      if (!store.WriteMasque(q, m, id, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), false))
        return Fail(store.GetLastError());
      ++rewritten;
    }
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(i + 1));
      if (m_progress->IsCancelRequested())
        return Fail("Annulé : le questionnaire et les interviews sont restés tels quels.");
    }
    // Lets the window handle its messages every 20 interviews, the first included, so that a
    // request to cancel can get through.
    if (i % 20 == 0) PumpMessages();
  }
  // The inverted store may still hold interviews in memory. They are flushed before the commit,
  // while a failure can still stop the run.
  if (folderStore && !folderStore->FlushPendingInterviews())
    return Fail(folderStore->GetLastError());
  if (!transaction.Commit(error)) return Fail(error);
  if (matched) *matched = rewritten;
  return true;
}

}  // namespace nuvratools
