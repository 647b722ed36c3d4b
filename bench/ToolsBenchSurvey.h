// What the tools' interchange benchmarks share (dimensions, interchange,
// spss): their command line (--size=N [--folder=F]), the 300-question
// questionnaires (with nested loops; of closed questions only) and a pool of 200 answered
// interviews to write N times, and each timed step run alone in a fresh process of the program (it
// runs itself with --step=S), so its peak memory is its own.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "InvertedFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"

namespace toolsbench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class CBenchRun {
 public:
  // A new temporary folder named after `prefix` when --folder is not given.
  CBenchRun(int argc, char** argv, const char* prefix) {
    m_n = nuvbench::TakeSize(argc, argv, 1000);
    for (int i = 1; i < argc; ++i) {
      if (std::strncmp(argv[i], "--folder=", 9) == 0) m_folder = argv[i] + 9;
      if (std::strncmp(argv[i], "--step=", 7) == 0) m_only = argv[i] + 7;
    }
    if (m_folder.empty()) m_folder = platform::files::CreateTempFolder(prefix);
    m_self = platform::files::ProgramPath();
  }

  long Size() const { return m_n; }
  const std::string& Folder() const { return m_folder; }
  // The whole run (which writes the inputs), not a process of one step.
  bool Whole() const { return m_only.empty(); }

  // The whole run starts a process for the step; that process times `run`,
  // prints its figures and exits.
  void Step(const char* what, const std::function<bool()>& run) const {
    std::fflush(stdout);
    if (Whole()) {
      // NUV_BENCH_STEPS=a,b runs those steps alone (the inputs are still written).
      if (const char* only = std::getenv("NUV_BENCH_STEPS");
          only && *only && ("," + std::string(only) + ",").find("," + std::string(what) + ",") == std::string::npos)
        return;
      const std::string cmd = "'" + m_self + "' --size=" + std::to_string(m_n) + " --folder='" +
                              m_folder + "' --step='" + what + "'";
      if (std::system(cmd.c_str()) != 0) std::printf("%s: FAILED\n", what);
      return;
    }
    if (m_only != what) return;
    const auto start = Clock::now();
    const bool ok = run();
    const double s = SecondsSince(start);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%-22s %8ld interviews  %8.2f s  %8.1f us/interview  peak %5ld MB%s\n", what, m_n,
                s, s * 1e6 / static_cast<double>(m_n), u.ru_maxrss / 1024, ok ? "" : "  FAILED");
    std::fflush(stdout);
    std::exit(ok ? 0 : 1);
  }

 private:
  long m_n = 0;
  std::string m_self, m_folder, m_only;
};

// The questionnaire: the case-level questions, a loop of three items holding
// two questions and a counter loop of two questions, another counter loop.
inline std::unique_ptr<CQuestionnaire> MakeSurvey() { return invtest::MakeLoopSurvey(286); }

// The questionnaire of the SPSS benchmark: 300 closed questions, "S" first,
// of five responses each with a no-answer; every tenth a multiple of up to
// three answers.
inline std::unique_ptr<CQuestionnaire> MakeClosedSurvey(int count = 300) {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  for (int id = 1; id <= count; ++id) {
    CQuestion* c = invtest::Add(*q, id, nuv::kElementQuestion, nuv::kTypeClosed, 1,
                                id == 1 ? std::string("S") : "Q" + std::to_string(id), 5);
    c->m_allowDK = true;
    if (id % 10 == 0) {
      c->m_multiple = true;
      c->m_maxResponses = 3;
    }
  }
  return q;
}

// An empty survey file of `q`.
inline bool CreateSurvey(CDBStructure& db, CQuestionnaire& q) {
  return db.CreateDatabase(q.GetFileVersion()) && db.DoSaveQuestionnaire(q) &&
         db.VerifyResponseStructure(q);
}

// 200 interviews answered from `seed`; the benchmarks write them in turn.
inline std::vector<std::unique_ptr<CMasqueSaisie>> AnswerPool(CQuestionnaire& q, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::unique_ptr<CMasqueSaisie>> pool;
  for (int i = 0; i < 200; ++i) {
    pool.push_back(std::make_unique<CMasqueSaisie>(&q));
    invtest::FillRandom(*pool.back(), rng, i + 1);
  }
  return pool;
}

// Writes interview i of `n` from pool[i % 200] into `db` (open).
inline bool WriteInterviews(CDBStructure& db, CQuestionnaire& q,
                            const std::vector<std::unique_ptr<CMasqueSaisie>>& pool, long n) {
  for (long i = 0; i < n; ++i) {
    CMasqueSaisie a(*pool[static_cast<std::size_t>(i % 200)]);
    std::int32_t id = 0;
    if (!db.WriteMasque(q, a, id, 1, 1, true, false)) {
      std::fprintf(stderr, "write: %s\n", db.GetLastError().c_str());
      return false;
    }
  }
  return true;
}

// The questionnaire as the file holds it (with its table numbers); none,
// with a message, when it cannot be read.
inline std::unique_ptr<CQuestionnaire> ReadSurvey(const std::string& qes) {
  CDBStructure::InstallQuestionnaireReader();
  auto q = std::make_unique<CQuestionnaire>();
  if (!q->Read(qes)) {
    std::fprintf(stderr, "cannot read %s\n", qes.c_str());
    return nullptr;
  }
  return q;
}

// The identifiers 1..n.
inline std::vector<std::int32_t> Ids(long n) {
  std::vector<std::int32_t> ids;
  for (long i = 1; i <= n; ++i) ids.push_back(static_cast<std::int32_t>(i));
  return ids;
}

}  // namespace toolsbench
