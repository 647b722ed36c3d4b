// Shared by the data map's tests: a temporary profile, small questionnaires
// built question by question, a .qes written from them with interviews, and
// a prompter that records what would have been shown.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "InvertedFixture.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/datamap/DataMap.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

namespace maptest {

inline const std::string& Dir() {
  static nuvtest::CTempFolder folder;
  static const bool set = [] {
    ::setenv("NUV_PROFILE_DIR", folder.Path().c_str(), 1);
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("NuvraToolsDataMapTest");
    return true;
  }();
  (void)set;
  return folder.Path();
}

inline std::string PathOf(const std::string& name) { return platform::files::WithSeparator(Dir()) + name; }

inline std::unique_ptr<CQuestionnaire> NewQuestionnaire() {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  return q;
}

inline CQuestion* Add(CQuestionnaire& q, int id, std::int16_t kind, std::int16_t type, int level,
                      const std::string& shortcut, int responses = 0) {
  CQuestion* e = invtest::Add(q, id, kind, type, level, shortcut, responses);
  e->SetLongCaption(1036, "Libellé " + shortcut);
  return e;
}

// Entry codes 1..n on every response, so each mode reads back.
inline void SetEntryCodes(CQuestion& q, int width = 0) {
  for (int i = 0; i < q.GetNbreModalite(); ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, i + 1);
    q.GetAdrModalite(i)->SetEntryCode(buf);
  }
}

struct Survey {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
  std::unique_ptr<nuvratools::CToolsData> data;
  std::vector<std::int32_t> ids;
};

// A .qes holding the questionnaire and the interviews given.
inline Survey WriteSurvey(const std::string& name, std::unique_ptr<CQuestionnaire> q,
                          const std::vector<CMasqueSaisie*>& interviews = {}) {
  Survey s;
  s.path = PathOf(name);
  platform::files::RemoveFile(s.path);
  s.q = std::move(q);
  {
    CDBStructure db(s.path);
    if (!db.CreateDatabase(s.q->GetFileVersion()) || !db.DoSaveQuestionnaire(*s.q) ||
        !db.VerifyResponseStructure(*s.q) || !db.Open(false))
      ADD_FAILURE() << db.GetLastError();
    int n = 0;
    for (CMasqueSaisie* m : interviews) {
      std::int32_t id = 0;
      if (!db.WriteMasque(*s.q, *m, id, ++n, 1, m->IsCompleted(), false)) ADD_FAILURE() << db.GetLastError();
      s.ids.push_back(id);
    }
  }
  s.q->PreparerSaisie();
  s.data = std::make_unique<nuvratools::CToolsData>(s.q.get(), s.path, 0);
  return s;
}

// The interviews stored in a survey, read back.
inline std::vector<std::unique_ptr<CMasqueSaisie>> ReadAll(const std::string& path, CQuestionnaire& q) {
  std::vector<std::unique_ptr<CMasqueSaisie>> out;
  CDBStructure db(path);
  std::vector<std::int32_t> ids;
  if (!db.Open(true) || !db.GetInterviewIds(ids)) {
    ADD_FAILURE() << db.GetLastError();
    return out;
  }
  for (std::int32_t id : ids) {
    auto m = std::make_unique<CMasqueSaisie>(&q);
    if (!db.ReadMasque(*m, id, false)) ADD_FAILURE() << db.GetLastError();
    out.push_back(std::move(m));
  }
  return out;
}

struct RecordingPrompter : nuvratools::IDataMapPrompter {
  std::vector<std::string> shown, asked;
  Answer answer = kYes;
  void Show(const std::string& m) override { shown.push_back(m); }
  Answer AskYesNoCancel(const std::string& m) override {
    asked.push_back(m);
    return answer;
  }
};

// What a progress window would have shown.
struct RecordingProgress : nuvratools::IProgress {
  std::vector<std::string> texts;
  std::vector<std::pair<int, int>> ranges;
  std::vector<int> positions;
  void SetText(const std::string& t) override { texts.push_back(t); }
  void SetRange(int lower, int upper) override { ranges.emplace_back(lower, upper); }
  void SetPos(int p) override { positions.push_back(p); }
  bool Empty() const { return texts.empty() && ranges.empty() && positions.empty(); }
};

// The seeds of the moments a killed export dies at, kept so a failure can
// be run again: each gives a record from 0 (the work file open, nothing
// written) to the last one (everything written, nothing renamed).
inline constexpr unsigned kKillSeeds[] = {3, 17, 101, 4242, 90001, 7777777};

// The moments of an export of `records`: both ends, then one a seed.
inline std::vector<std::pair<std::string, int>> KillMoments(int records) {
  std::vector<std::pair<std::string, int>> out{{"work file open", 0}, {"last record", records}};
  for (unsigned seed : kKillSeeds)
    out.emplace_back("seed " + std::to_string(seed),
                     static_cast<int>(std::mt19937(seed)() % static_cast<unsigned>(records + 1)));
  return out;
}

// Kills its own process once the export has written `at` records.
struct KillingProgress : nuvratools::IProgress {
  int at = 0;
  void SetText(const std::string&) override {}
  void SetRange(int, int) override {
    if (at == 0) std::raise(SIGKILL);
  }
  void SetPos(int p) override {
    if (p >= at) std::raise(SIGKILL);
  }
};

// `exportOnce` run in a child process given a progress that kills it after
// `at` records; true when the child died so, false when it ran to its end.
inline bool DiesAt(int at, const std::function<void(nuvratools::IProgress&)>& exportOnce) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    KillingProgress p;
    p.at = at;
    exportOnce(p);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace maptest
