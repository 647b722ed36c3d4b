#include "campaign/dialogs/MergeExport.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"

namespace tide {
namespace {

namespace fs = std::filesystem;

// Identifiers of the source that no campaign item stands for are moved out
// of the campaign's range, so that they can never pair with one.
constexpr std::int32_t kUnmatched = 1'000'000'000;

bool ParseId(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && at == end;
}

void RemoveStoreFiles(const std::string& path) {
  std::error_code ec;
  for (const char* tail : {"", "-journal", "-wal", "-shm"}) fs::remove(path + tail, ec);
}

// `from` to `to` unless `to` exists, in one step where the file system can.
bool RenameNoReplace(const std::string& from, const std::string& to, std::string& error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return error = to + ": " + std::strerror(errno), false;
  std::error_code ec;
  if (fs::exists(to, ec) || ec) return error = to + " exists already.", false;
  fs::rename(from, to, ec);
  if (ec) return error = ec.message(), false;
  return true;
}

// A copy of the source under the campaign's identifiers, question for
// question at the same positions (the interviews are read with the source
// itself, and the match found on the copy holds for it).
std::unique_ptr<CQuestionnaire> Rekeyed(const CQuestionnaire& source,
                                        const SMergeExportVolume& volume) {
  auto copy = std::make_unique<CQuestionnaire>(source);
  const auto campaignId = [&](std::int32_t id) {
    const auto it = volume.questionIds.find(id);
    return it == volume.questionIds.end() ? id + kUnmatched : it->second;
  };
  // Out of the way first, so that no two questions share an id meanwhile.
  for (int i = 0; i < copy->GetNbreQuestion(); ++i) {
    CQuestion& q = *copy->GetAdrQuestion(i);
    q.SetCodeQuestion(-1 - i);
  }
  for (int i = 0; i < copy->GetNbreQuestion(); ++i) {
    const CQuestion& original = source.GetQuestion(i);
    CQuestion& q = *copy->GetAdrQuestion(i);
    const std::int32_t id = campaignId(original.GetCodeQuestion());
    q.SetCodeQuestion(id);
    if (q.m_linkSource != 0) q.m_linkSource = campaignId(q.m_linkSource);
    if (q.m_linkedLoopCode != 0) q.m_linkedLoopCode = campaignId(q.m_linkedLoopCode);
    if (q.m_parentQuestionId != 0) q.m_parentQuestionId = campaignId(q.m_parentQuestionId);
    const auto responses = volume.responseIds.find(id);
    for (int k = 0; k < q.GetNbreModalite(); ++k) {
      CModalite& r = *q.GetAdrModalite(k);
      std::int32_t mapped = r.GetCode() + kUnmatched;
      if (responses != volume.responseIds.end())
        if (const auto it = responses->second.find(r.GetCode()); it != responses->second.end())
          mapped = it->second;
      r.SetCode(mapped);
    }
  }
  return copy;
}

// Only what the campaign stands for, without the source's own responses
// left unmatched nor its other-specify texts (the copy of the answers
// numbers those afresh in the export).
std::unique_ptr<CQuestion> ExportedQuestion(const CQuestion& question) {
  auto copy = question.Clone();
  for (int k = copy->GetNbreModalite() - 1; k >= 0; --k)
    if (copy->GetModalite(k).GetCode() >= kUnmatched) copy->RemoveModalite(k);
  copy->DeleteSemiOpens();
  copy->m_responseTable = 0;
  copy->m_responseField = 0;
  copy->m_levelTable = 0;
  return copy;
}

// The first volume's questions, then each later volume's questions that
// are not there yet, after the question that comes before them in that
// volume, and its responses that are not there yet.
bool BuildQuestionnaire(const std::vector<std::unique_ptr<CQuestionnaire>>& rekeyed,
                        CQuestionnaire& target) {
  target = *rekeyed.front();
  target.DeleteRoutings();
  target.DeleteScreens();
  target.DeleteScreenGroups();
  target.DeleteResources();
  target.DeleteQuestions();
  // The identifiers placed so far: a question not there yet is placed
  // without a search, which would index the growing target again each time.
  std::set<std::int32_t> placed;
  for (std::size_t v = 0; v < rekeyed.size(); ++v) {
    const CQuestionnaire& source = *rekeyed[v];
    int previous = -1;  // the target's position of the last question placed
    for (int i = 0; i < source.GetNbreQuestion(); ++i) {
      const CQuestion& question = source.GetQuestion(i);
      if (question.GetCodeQuestion() >= kUnmatched) continue;
      int at = -1;
      if (placed.count(question.GetCodeQuestion()) && target.FindQuestionById(question.GetCodeQuestion(), at)) {
        CQuestion& present = *target.GetAdrQuestion(at);
        for (int k = 0; k < question.GetNbreModalite(); ++k) {
          const CModalite& response = question.GetModalite(k);
          int known = -1;
          if (response.GetCode() < kUnmatched && !present.FindModaliteById(response.GetCode(), known))
            present.AddModalite(response.Clone());
        }
        previous = at;
        continue;
      }
      int position = 0;
      if (previous >= 0) {
        const CQuestion& before = target.GetQuestion(previous);
        position = question.GetLevel() > before.GetLevel()
                       ? previous + 1
                       : previous + 1 + target.DonnerNbreSousQuestion(previous);
      }
      previous = target.InsertQuestion(position, ExportedQuestion(question));
      if (previous < 0) return false;
      placed.insert(question.GetCodeQuestion());
    }
  }
  return target.GetNbreQuestion() > 0;
}

// A loop's own answer, the items in the order they were gone through, which
// the copy of the answers inside it does not give: the loops outside any
// other loop take the source's order, item by item through the match.
void CopyLoopOrders(const CMasqueSaisie& source, const CQuestionnaire& sourceQ,
                    CMasqueSaisie& target, const CQuestionnaire& targetQ,
                    const nuvratools::QuestionnaireMatch& match,
                    nuvratools::CMergeSurvey::SemiOpenMap& semiOpen,
                    nuvratools::CMergeSurvey::CCodeTranslations& translations) {
  for (int k = 0; k < source.GetNbreReponse(); ++k) {
    const CReponse& answer = source.GetReponse(k);
    const int index = answer.GetQuestionIndex();
    if (index < 0 || index >= sourceQ.GetNbreQuestion() || answer.IsIteration()) continue;
    const CQuestion& loop = sourceQ.GetQuestion(index);
    CListe enclosing;
    if (!loop.EstBoucle() || sourceQ.IsQuestionInLoop(index, enclosing)) continue;
    const auto partner = match.sourceToTarget.find(index);
    if (partner == match.sourceToTarget.end()) continue;
    const CQuestion& to = targetQ.GetQuestion(partner->second);
    const int slot = target.TrouverCodeQuestion(to.GetCodeQuestion(), 2, -1);
    if (slot < 0) continue;
    std::vector<std::int32_t> codes = answer.GetCodes();
    if (loop.EstAModalite() || loop.m_linkSource != 0)
      translations.Translate(codes, index, loop, to, match.sourceResponses, semiOpen);
    CReponse& into = *target.GetAdrReponse(slot);
    into.SetReponseAModalite(codes);
    into.SetState(answer.GetState());
    into.SetDuration(answer.GetDuration());
  }
}

}  // namespace

SMergeExport MakeMergeExport(const nuvra_wave::CCampaign& campaign,
                             const std::vector<std::int32_t>& waveIds) {
  SMergeExport merge;
  const std::set<std::int32_t> chosen(waveIds.begin(), waveIds.end());
  for (const auto& wave : campaign.Waves) {
    if (!chosen.count(wave->WaveID)) continue;
    merge.lastWave = {};
    for (const auto& volume : wave->Volumes) {
      SMergeExportVolume out;
      out.questionPath = volume->MetaData.SourceString;
      if (merge.lastWave.lastSource.empty()) merge.lastWave.lastSource = out.questionPath;
      out.interviewPath = volume->CaseData.SourceString.empty() ? out.questionPath
                                                                : volume->CaseData.SourceString;
      std::multimap<std::string, std::int32_t> questions;
      volume->GetQuestionIDsBySourceID(volume->VolumeID, questions);
      for (const auto& [sourceId, questionId] : questions) {
        std::int32_t id = 0;
        // The Wave question stands for no source question.
        if (!ParseId(sourceId, id) || id < 0) continue;
        if (!out.questionIds.emplace(id, questionId).second) continue;
        merge.lastWave.questions.emplace(questionId, sourceId);
        std::map<std::string, std::int32_t> responses;
        volume->GetModalityIDsBySourceID(volume->VolumeID, questionId, responses, true);
        for (const auto& [responseSource, modalityId] : responses) {
          merge.lastWave.responses.emplace(modalityId, responseSource);
          if (std::int32_t code = 0; ParseId(responseSource, code))
            out.responseIds[questionId].emplace(code, modalityId);
        }
      }
      merge.volumes.push_back(std::move(out));
    }
  }
  return merge;
}

bool ExportMergedWaves(const SMergeExport& merge, const std::string& output,
                       const std::atomic<bool>& cancel, std::atomic<int>& progress,
                       std::string& error) {
  error.clear();
  progress = 0;
  if (merge.volumes.empty()) return error = "No volume to export.", false;
  std::vector<std::unique_ptr<CQuestionnaire>> sources, rekeyed;
  for (const SMergeExportVolume& volume : merge.volumes) {
    auto source = std::make_unique<CQuestionnaire>();
    if (!ReadQuestionnaireFile(*source, volume.questionPath, 0, 1, merge.language))
      return error = "Cannot read " + volume.questionPath + ": " + source->GetLastError(), false;
    rekeyed.push_back(Rekeyed(*source, volume));
    sources.push_back(std::move(source));
  }
  CQuestionnaire target;
  if (!BuildQuestionnaire(rekeyed, target))
    return error = "The chosen waves have no question of the campaign.", false;

  // Built beside the output and renamed once whole. Neither the output nor
  // its part is ever written over: another run of this folder may own them.
  const std::string part = output + ".part";
  std::error_code exists;
  if (fs::exists(output, exists) || fs::exists(part, exists))
    return error = output + " exists already.", false;
  const auto fail = [&](std::string why) {
    error = std::move(why);
    RemoveStoreFiles(part);
    return false;
  };
  if (!target.SaveToQesFormat(part)) return fail(target.GetLastError());
  {
    CDBStructure file(part);
    if (!file.Open(false) || !file.VerifyResponseStructure(target))
      return fail(file.GetLastError());
    // Nothing opens the part before it takes its name, and a failed one is
    // thrown away: its pages are written once, without a journal on disk,
    // and synced once before the rename.
    file.GetDatabase().UseUnsharedBuild();
    std::vector<std::vector<std::int32_t>> ids(merge.volumes.size());
    std::vector<std::unique_ptr<CDBStructure>> stores;
    std::size_t total = 0;
    for (std::size_t v = 0; v < merge.volumes.size(); ++v) {
      auto store = std::make_unique<CDBStructure>(merge.volumes[v].interviewPath);
      if (!store->Open(true) || !store->GetInterviewIds(ids[v]))
        return fail("Cannot read the interviews of " + merge.volumes[v].interviewPath + ": " +
                    store->GetLastError());
      total += ids[v].size();
      stores.push_back(std::move(store));
    }
    // Each wave read in one transaction: one snapshot and one lock for all
    // its interviews, rather than a lock taken again for every read.
    std::vector<std::unique_ptr<nuvratools::dataops::COuterTransaction>> reading;
    for (const auto& store : stores)
      reading.push_back(std::make_unique<nuvratools::dataops::COuterTransaction>(*store));
    nuvratools::CMergeSurvey survey;
    nuvratools::dataops::COuterTransaction transaction(file);
    std::size_t done = 0;
    for (std::size_t v = 0; v < merge.volumes.size(); ++v) {
      CQuestionnaire& sq = *sources[v];
      nuvratools::QuestionnaireMatch match;
      survey.MatchQuestionsById(*rekeyed[v], target, match);
      nuvratools::CMergeSurvey::SemiOpenMap semiOpen;
      if (!survey.MapSemiOpenResponses(sq, target, match.sourceToTarget, file, semiOpen))
        return fail(survey.GetLastError());
      // One interview of each side for the whole wave, made afresh for each
      // one read: the interviews' layout is laid out once, not per interview.
      CMasqueSaisie s(&sq), t(&target);
      nuvratools::CMergeSurvey::CCodeTranslations translations;
      // The wave's interviews in one pass over each of its tables, in the
      // order of their ids.
      std::size_t read = 0;
      bool stopped = false, failed = false;
      const bool whole = stores[v]->ReadMasques(s, [&](CMasqueSaisie&) {
        if (cancel) return stopped = true, false;
        const std::int32_t id = s.GetInterviewId();
        ++read;
        t.Creer(s.GetSeed(), 0, false);
        t.SetAgentId(s.GetAgentId());
        t.SetIPAddress(s.GetIPAddress());
        t.SetStartTime(s.GetStartTime());
        t.SetEndTime(s.GetEndTime());
        t.SetCompleted(s.IsCompleted());
        t.SetGUID(s.GetGUID());
        t.SetLanguage(s.GetLanguage());
        t.SetCallId(s.GetCallId());
        t.SetVersion(s.GetStartVersion());
        nuvratools::CMergeSurvey::CopyMatchedAnswers(s, sq, t, target, match, semiOpen, translations);
        CopyLoopOrders(s, sq, t, target, match, semiOpen, translations);
        std::int32_t newId = -1;
        if (!file.WriteMasque(target, t, newId, s.GetSeed(), s.GetAgentId(), s.IsCompleted(), true)) {
          error = "Interview " + std::to_string(id) + " of " + merge.volumes[v].interviewPath + ": " +
                  file.GetLastError();
          return failed = true, false;
        }
        progress = static_cast<int>(++done * 99 / std::max<std::size_t>(total, 1));
        return true;
      });
      if (stopped) return fail({});
      if (failed) return fail(error);
      if (!whole) {
        const std::string at = read < ids[v].size() ? std::to_string(ids[v][read]) : "after the last";
        return fail("Interview " + at + " of " + merge.volumes[v].interviewPath + ": " +
                    stores[v]->GetLastError());
      }
    }
    try {
      WriteMergedSourceIds(file.GetDatabase(), merge.lastWave);
    } catch (const std::exception& e) {
      return fail(std::string("Cannot write the merged wave's source ids: ") + e.what());
    }
    std::string why;
    if (!transaction.Commit(why)) return fail(why);
  }
  if (const int fd = ::open(part.c_str(), O_RDONLY); fd >= 0) {
    const bool synced = ::fsync(fd) == 0;
    const int why = errno;
    ::close(fd);
    if (!synced) return fail(part + ": " + std::strerror(why));
  }
  if (!RenameNoReplace(part, output, error)) return fail(error);
  RemoveStoreFiles(part);
  progress = 100;
  return true;
}

}  // namespace tide
