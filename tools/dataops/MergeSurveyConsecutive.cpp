// Every n consecutive interviews of a survey merged into one interview of a
// new survey whose questions stand n times.
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {

namespace {

// The files a killed run left beside `newPath` (".<name>.<pid>.building"
// with the store's journals): those of processes that are gone.
void RemoveDeadBuildingFiles(const std::string& newPath) {
  namespace fs = std::filesystem;
  // The rest of newPath after the folder is taken as the bare file name, so FolderOf must keep its
  // trailing separator. MergeConsecutiveInterviews builds the name the same way, and the two must
  // change together.
  const std::string folder = platform::files::FolderOf(newPath);
  const std::string prefix = "." + newPath.substr(folder.size()) + ".";
  std::error_code ec;
  // A folder that can't be opened or read on sets ec and ends the loop without an exception, so
  // the clean-up never stops a merge.
  for (auto it = fs::directory_iterator(folder.empty() ? "." : folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.compare(0, prefix.size(), prefix) != 0) continue;
    const std::size_t dot = entry.find('.', prefix.size());
    // Only the start of the ending is compared, so journals match too: for "s.db", both
    // ".s.db.4711.building" and ".s.db.4711.building-journal" give pid 4711. An empty pid is
    // refused.
    if (dot == std::string::npos || dot == prefix.size() || entry.compare(dot, 9, ".building") != 0) continue;
    long pid = 0;
    bool digits = true;
    for (std::size_t i = prefix.size(); i < dot && digits; ++i) {
      // The bound is tested before the next digit goes in, so an accepted number stays below
      // 1000000000 and fits pid_t.
      digits = entry[i] >= '0' && entry[i] <= '9' && pid < 100000000;
      pid = pid * 10 + (entry[i] - '0');
    }
    // Zero and negative values address process groups in kill, so they must not get that far. This
    // process's own file is left to the caller, which removes it by name.
    if (!digits || pid <= 0 || static_cast<pid_t>(pid) == ::getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means it is
    // gone; a refusal such as EPERM comes from a live process, whose file stays.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) platform::files::RemoveFile(it->path().string());
  }
}

}  // namespace

// Builds the new questionnaire first, then fills one new interview from each n source ids in a
// temporary store, and gives it the final name last. A failure at any point leaves newPath as it
// was before the final ReplaceFile.
bool CMergeSurvey::MergeConsecutiveInterviews(const CQuestionnaire& source, const std::string& sourcePath,
                                              const std::string& newPath, int n, int* merged) {
  if (merged) *merged = 0;
  if (n < 2 || n > 300) return Fail("Interviews: entre 2 et 300");
  // What one question of the new survey stands for: the k-th interview of a group, the source
  // question's index, and the source response codes with their new ids. copies is indexed by the
  // question's index in q, so it must grow in step with AddQuestion.
  struct SCopy {
    int k, from;
    std::map<std::int32_t, std::int32_t> responses;
  };
  CQuestionnaire q;
  q.SetNewestFileVersion();
  q.CopyLanguageInformation(source);
  std::vector<SCopy> copies;
  CShortcutSet used;
  std::int32_t nextQuestion = 1, nextResponse = 0;
  // The shortcuts of all kept questions are reserved before any copy is named, so that a copy
  // can't take the shortcut of a question further down. Questions inside loops are left out here
  // and in the next pass by the same test.
  for (int i = 0; i < source.GetNbreQuestion(); ++i) {
    const CQuestion& from = source.GetQuestion(i);
    CListe loops;
    if (!from.EstQuestion() || source.IsQuestionInLoop(i, loops)) continue;
    used.insert(from.GetShortcut());
  }
  for (int i = 0; i < source.GetNbreQuestion(); ++i) {
    const CQuestion& from = source.GetQuestion(i);
    CListe loops;
    if (!from.EstQuestion() || source.IsQuestionInLoop(i, loops)) continue;
    // The copies of one question stand side by side. With n = 3 the second kept question gets
    // indexes 3 to 5 in q and question codes 4 to 6.
    for (int k = 0; k < n; ++k) {
      std::string shortcut = from.GetShortcut();
      CQuestionnaire::MakeShortcutUnique(shortcut, used, 50);
      auto copy = std::make_unique<CQuestion>(nuv::kElementQuestion, from.GetTypeQuestion(), shortcut);
      copy->SetCodeQuestion(nextQuestion++);
      copy->SetLevel(1);
      CopyLocalisedCaptions(*copy, from);
      copy->m_maxResponses = from.GetNbMaxReponse();
      copy->m_multiple = from.m_multiple;
      // The entry for -1 maps it to itself, so that this code survives the translation below
      // without being a response of the question.
      SCopy entry{k, i, {{-1, -1}}};
      ObArray<CModalite> responses;  // owned copies
      from.DonnerModalites(responses, true);
      for (const auto& r : responses) {
        // Response ids from 1 in creation order, the questionnaire's counter following.
        nextResponse = q.NewResponseId();
        auto response = std::make_unique<CModalite>(nextResponse, r->GetShortCaption());
        for (int l = 0; l < source.GetLanguageCount(); ++l) {
          const std::uint32_t language = source.GetLanguage(l).GetId();
          response->SetShortCaption(language, r->GetShortCaption(language));
        }
        entry.responses[r->GetCode()] = nextResponse;
        copy->AddModalite(std::move(response));
      }
      q.AddQuestion(std::move(copy));
      copies.push_back(std::move(entry));
    }
  }
  // Built beside its name and renamed once every interview is in; what
  // killed runs left beside it goes first.
  const std::string folder = platform::files::FolderOf(newPath);
  // The pid keeps two processes that build the same target apart, and is the part
  // RemoveDeadBuildingFiles reads back.
  const std::string building =
      folder + "." + newPath.substr(folder.size()) + "." + std::to_string(getpid()) + ".building";
  RemoveDeadBuildingFiles(newPath);
  // A file under this very pid was passed over by the call above and would otherwise be in the way
  // of CreateDatabase.
  platform::files::RemoveFile(building);
  // Removes the temporary file on every way out. It is declared outside the block below, so the
  // transaction and both stores are destroyed before it runs; after a successful rename nothing is
  // left under that name.
  struct SRemove {
    std::string path;
    ~SRemove() { platform::files::RemoveFile(path); }
  } removeBuilding{building};
  int written = 0;
  {
    // The block ends the life of the stores before the file is renamed.
    CDBStructure store(building);
    std::int32_t major = 0, minor = 0;
    // Both parts of the version go into one number: major 5 and minor 12 would give 512.
    CQuestionnaire::GetNewestFileVersion(major, minor);
    if (!store.CreateDatabase(major * 100 + minor) || !store.DoSaveQuestionnaire(q) || !store.VerifyResponseStructure(q))
      return Fail(store.GetLastError());
    // Has to come after the last AddQuestion and before the first interview is created on q.
    q.PreparerSaisie();
    CDBStructure from(sourcePath);
    if (!from.Open(true)) return Fail(from.GetLastError());
    std::vector<std::int32_t> ids;
    if (!from.GetInterviewIds(ids)) return Fail("Pas d'interview dans le fichier source");
    CQuestionnaire& sourceQ = const_cast<CQuestionnaire&>(source);
    if (m_progress) {
      m_progress->SetText("Importation des données");
      m_progress->SetRange(1, static_cast<int>(ids.size()));
    }
    dataops::COuterTransaction transaction(store);
    // Only full groups are merged: 10 ids with n = 3 give three interviews, and the tenth id is
    // not used. With fewer than n ids the new survey has no interviews.
    for (std::size_t g = 0; (g + 1) * static_cast<std::size_t>(n) <= ids.size(); ++g) {
      CMasqueSaisie m(&q);
      m.Creer(static_cast<std::int32_t>(g) + 1, 0, false);
      for (int k = 0; k < n; ++k) {
        // For g = 1, n = 3 and k = 2 this is ids[5], the last of the second group.
        const std::int32_t id = ids[g * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)];
        CMasqueSaisie s(&sourceQ);
        if (!from.ReadMasque(s, id, false))
          return Fail(ToolsText(64310, {std::to_string(id), from.GetLastError()}));
        // Each of the n passes fills only the slots whose question is a copy for this k, and
        // leaves those of the other passes alone. Iteration slots are not filled.
        for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
          CReponse& r = *m.GetAdrReponse(slot);
          const int qi = r.GetQuestionIndex();
          if (r.IsIteration() || qi < 0 || qi >= static_cast<int>(copies.size()) || copies[static_cast<std::size_t>(qi)].k != k)
            continue;
          const SCopy& c = copies[static_cast<std::size_t>(qi)];
          // The answer is looked up by question code, since slots in the source interview don't
          // line up with those of the new one. Without a match the new slot stays as Creer left
          // it.
          const int at = s.TrouverCodeQuestion(source.GetQuestion(c.from).GetCodeQuestion(), 2, -1);
          if (at < 0) continue;
          const CReponse& a = s.GetReponse(at);
          if (source.GetQuestion(c.from).GetNbreModaliteIncludingLinkedQuestions() > 0 ||
              source.GetQuestion(c.from).EstAModalite()) {
            // Each copy has response ids of its own, so the codes must go through the map of this
            // copy and not that of a neighbour.
            std::vector<std::int32_t> codes;
            for (const std::int32_t code : a.GetCodes())
              if (const auto hit = c.responses.find(code); hit != c.responses.end()) codes.push_back(hit->second);
            r.SetReponseAModalite(codes);
          } else {
            r.SetReponse(a.GetReponse());
          }
          // Set after the answer, so that the source's state stands whatever the setters above did
          // to it.
          r.SetState(a.GetState());
          r.SetDuration(a.GetDuration());
        }
      }
      std::int32_t newId = -1;
      if (!store.WriteMasque(q, m, newId, static_cast<std::int32_t>(g) + 1, m.GetAgentId(), true, true))
        return Fail(store.GetLastError());
      ++written;
      if (m_progress) {
        // The bar counts source interviews, not merged ones: after the second group of three it
        // stands at 6.
        m_progress->SetPos(static_cast<int>((g + 1) * static_cast<std::size_t>(n)));
        if (m_progress->IsCancelRequested()) return Fail("Importation annulée.");
      }
      if (g % 20 == 0) PumpMessages();
    }
    std::string error;
    if (!transaction.Commit(error)) return Fail(error);
  }
  std::string error;
  if (!platform::files::ReplaceFile(building, newPath, &error)) return Fail(error);
  // Set only once the new file is in place, so a caller that sees 0 after a failure is not misled
  // by groups already written.
  if (merged) *merged = written;
  return true;
}

}  // namespace nuvratools
