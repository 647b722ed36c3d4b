// Saving a one-question edit of a .qes that holds interviews: the designer's
// Ctrl+S on a file an interviewing program fills.
//
//   qes_save_bench prepare <file.qes> <interviews>   writes the sample and the interviews
//   qes_save_bench save <file.qes> <saves>           opens it, then edits and saves <saves> times
//   qes_save_bench [--size=N]                        both, on a temporary file of N interviews
//
// "save" prints the median time of one save in milliseconds, then the time
// of the same save beside another program's write lock held for 2 s.
#include <algorithm>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchSize.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/document/Startup.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Database.h"

namespace {

int Prepare(const std::string& path, int interviews) {
  std::remove(path.c_str());
  if (!duvodi::MakeSampleQuestionnaire()->SaveToQesFormat(path)) return 1;
  CQuestionnaire q;
  if (!q.Read(path)) return 1;
  CDBStructure store(path);
  if (!store.Open(false) || !store.VerifyResponseStructure(q)) return 1;
  store.GetDatabase().BeginTrans();
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie interview(&q);
    interview.Creer(0);
    std::int32_t id = 0;
    if (!store.WriteMasque(q, interview, id, i + 1, 0, true, true)) return 1;
  }
  store.GetDatabase().CommitTrans();
  return 0;
}

int Save(const std::string& path, int saves) {
  duvodi::CQuestionnaireDocument document;
  if (!document.OpenQuestionnaire(path, true)) return 1;
  std::vector<double> times;
  for (int i = 0; i < saves; ++i) {
    CQuestion* question = document.GetMainQuestionnaire()->GetAdrQuestion(1);
    question->SetLongCaption(1036, "Combien de tasses ? " + std::to_string(i));
    document.Flags().m_questionnaire = true;
    const auto start = std::chrono::steady_clock::now();
    if (!document.SaveQuestionnaire()) return 1;
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("median save %.2f ms over %d saves\n", times[times.size() / 2], saves);
  // The same save beside another program's write lock, held 2 s by
  // Python's sqlite3 then released: the save waits for it and lands.
  const std::string holder =
      "python3 -c \"import sqlite3, sys, time\n"
      "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
      "c.execute('BEGIN IMMEDIATE')\n"
      "print('held', flush=True)\n"
      "time.sleep(2)\n"
      "c.execute('ROLLBACK')\" '" + path + "'";
  FILE* held = popen(holder.c_str(), "r");
  char line[16] = {};
  if (!held || !std::fgets(line, sizeof line, held) || std::string(line) != "held\n") {
    std::printf("save beside a held lock: no Python with sqlite3, not timed\n");
    if (held) pclose(held);
    return 0;
  }
  CQuestion* question = document.GetMainQuestionnaire()->GetAdrQuestion(1);
  question->SetLongCaption(1036, "Combien de tasses ? held");
  document.Flags().m_questionnaire = true;
  const auto start = std::chrono::steady_clock::now();
  const bool saved = document.SaveQuestionnaire();
  const double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  pclose(held);
  std::printf("save beside a lock held 2 s: %.2f ms%s (free: %.2f ms)\n", waited, saved ? "" : " FAILED",
              times[times.size() / 2]);
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --size=N alone: a temporary file with N interviews, then five saves.
  const long sized = nuvbench::TakeSize(argc, argv, 0);
  if (argc == 1) {
    duvodi::InitStartupCore();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qes_save_bench_" + std::to_string(getpid()) + ".qes")).string();
    int rc = Prepare(path, static_cast<int>(sized > 0 ? sized : 10000));
    if (rc == 0) rc = Save(path, 5);
    std::filesystem::remove(path);
    return rc;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: qes_save_bench [--size=N] | prepare|save <file.qes> <count>\n");
    return 2;
  }
  duvodi::InitStartupCore();
  const std::string mode = argv[1], path = argv[2];
  const int count = std::atoi(argv[3]);
  if (mode == "prepare") return Prepare(path, count);
  if (mode == "save") return Save(path, std::max(1, count));
  return 2;
}
