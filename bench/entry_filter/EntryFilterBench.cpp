// NuvraEntry's filter on a closed answer over the stored interviews of a
// 60-question survey file: the one pass over the file's tables, and, for a
// slice, one read per interview.
//   entry_filter_bench [--size=N]   (default 20,000 interviews)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "entry/core/InterviewFilter.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"

namespace {

// Builds a temporary survey file from ten prepared interviews written over and over, then times
// one filter run for a single response across every stored id. The number of matches is checked
// against a direct SQL count on the same file, and a difference ends the run. Last, up to 500 of
// the same ids are read one at a time for comparison. The ids collected while writing feed both
// the filter and the single reads, so the write phase must finish first.
constexpr int kQuestions = 60;
// 7 % 3 is 1, which MakeQuestionnaire turns into a closed question; another id must keep that
// remainder, since main asks this question for its second response.
constexpr int kFiltered = 7;  // closed, 5 responses

// Being noreturn, it can stand alone as the body of a failure test: nothing after the call runs.
[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "entry_filter_bench: %s\n", what.c_str());
  std::exit(1);
}

std::unique_ptr<CQuestionnaire> MakeQuestionnaire() {
  auto q = std::make_unique<CQuestionnaire>();
  // Types repeat in threes (1 closed, 2 numeric, 3 open, 4 closed), so 60 questions give 20 of
  // each.
  for (int id = 1; id <= kQuestions; ++id) {
    const std::int16_t type = id % 3 == 1 ? nuv::kTypeClosed : id % 3 == 2 ? nuv::kTypeNumeric : nuv::kTypeOpen;
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, type, "Q" + std::to_string(id));
    e->SetCodeQuestion(id);
    e->SetLevel(1);
    if (type == nuv::kTypeClosed)
      for (int k = 0; k < 5; ++k) e->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), "r"));
    q->AddQuestion(std::move(e));
  }
  // Runs once all the questions are in and before any interview is built on the questionnaire.
  q->PreparerSaisie();
  return q;
}

// Answers one interview from start to end. k varies the answers, so the ten interviews made by
// main differ from each other in a predictable way.
void Fill(CMasqueSaisie& m, const CQuestionnaire& q, int k) {
  if (!m.Creer(k + 1)) Die("cannot create an interview");
  while (m.Avancer()) {
    // The position doubles as the slot to store into; the question is reached through the slot's
    // own index, not by assuming that slots and questions line up.
    const int slot = m.m_currentPosition;
    const CQuestion& question = q.GetQuestion(m.GetReponse(slot).GetQuestionIndex());
    CMasqueSaisie::ErrorPtr e;
    // Closed questions are told by having responses, before the type is looked at. For a fixed
    // slot, (slot + k) % 5 over k = 0 to 9 picks each of the five responses twice: slot 6 with k =
    // 0 gives 1, and so does k = 5.
    if (question.GetNbreModalite() > 0)
      m.StockerReponseModalite(slot, true, {question.GetModalite((slot + k) % 5).GetCode()}, e);
    else if (question.GetTypeQuestion() == nuv::kTypeNumeric)
      m.StockerReponseNumerique(slot, std::to_string(slot * 3 + k), true, e);
    else
      m.StockerReponseOuverte(slot, "answer " + std::to_string(k), true, e);
  }
}

// The steady clock never goes backwards, so a change of the system time cannot distort a measure.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int n = static_cast<int>(nuvbench::TakeSize(argc, argv, 20000));
  // The process id in the name keeps two runs at the same time from sharing a file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("entry_filter_bench_" + std::to_string(getpid()) + ".qes")).string();
  auto q = MakeQuestionnaire();
  std::vector<std::int32_t> ids;
  {
    // This store lives only in the block, so the filter below works through a store opened anew on
    // the finished file.
    CDBStructure store(path);
    // The order matters: the database first, then the questionnaire in it, then the response
    // tables checked against that questionnaire. The first failure stops the chain, and its error
    // is the one reported.
    if (!store.CreateDatabase(q->GetFileVersion()) || !store.DoSaveQuestionnaire(*q) || !store.VerifyResponseStructure(*q))
      Die(store.GetLastError());
    // Filling is done once for ten interviews, and the write loop cycles through them, so setup
    // time goes to writing rather than answering.
    std::vector<std::unique_ptr<CMasqueSaisie>> filled;
    for (int k = 0; k < 10; ++k) {
      filled.push_back(std::make_unique<CMasqueSaisie>(q.get()));
      Fill(*filled.back(), *q, k);
    }
    for (int i = 0; i < n; ++i) {
      // One transaction per 1000 interviews spares a commit for each. The second test below closes
      // a short last batch: with n = 2500, commits follow i = 999, 1999 and 2499.
      if (i % 1000 == 0) store.GetDatabase().BeginTrans();
      std::int32_t id = 0;
      if (!store.WriteMasque(*q, *filled[static_cast<std::size_t>(i % 10)], id, i, 1, true, true)) Die(store.GetLastError());
      ids.push_back(id);
      if (i % 1000 == 999 || i == n - 1) store.GetDatabase().CommitTrans();
    }
  }
  const CQuestion* filtered = nullptr;
  q->FindQuestionById(kFiltered, filtered);
  // The condition takes the response's code, not its position 1 in the list; the SQL count below
  // looks for the same code.
  const auto condition = nuvraentry::CFilterCondition::Closed(0, {filtered->GetModalite(1).GetCode()});
  CDBStructure store(path);
  if (!store.Open(true)) Die(store.GetLastError());
  std::vector<std::int32_t> matching;
  std::string error;
  auto start = std::chrono::steady_clock::now();
  if (!nuvraentry::RunFilter(store, *q, kFiltered, {}, condition, ids, matching, error)) Die(error);
  const double pass = Seconds(start);
  std::printf("filter: %d interviews, %zu matching, %.3f s, %.4f ms each\n", n, matching.size(), pass, pass * 1000 / n);
  // Beside it, a plain SQL count of the same answer through Python's sqlite3
  // on the same file, timed around the query; its count must be the filter's.
  {
    const std::string out = path + ".count";
    // The script finds the table by looking for the column among the response tables, since the
    // answers may be spread over several. Its clock starts after that search, so neither the
    // search nor Python's start-up counts in the time.
    const std::string script =
        "import sqlite3, sys, time\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "field = sys.argv[2]\n"
        "tables = [r[0] for r in db.execute(\"select name from sqlite_master where type='table' and name like 'NUV Reponse%'\")]\n"
        "table = next(t for t in tables if any(c[1] == field for c in db.execute('pragma table_info(\"%s\")' % t)))\n"
        "t0 = time.perf_counter()\n"
        "count = db.execute('select count(*) from \"%s\" where \"%s\" = ?' % (table, field), (int(sys.argv[3]),)).fetchone()[0]\n"
        "print(count, time.perf_counter() - t0)\n";
    const std::string py = path + ".py";
    // A script that cannot be written is not reported here: Python then fails to run it, and the
    // test on read below ends the run.
    if (FILE* f = std::fopen(py.c_str(), "w")) {
      std::fputs(script.c_str(), f);
      std::fclose(f);
    }
    // The column name is the question id followed by ;1, here 7;1. The single quotes keep the
    // shell from taking the semicolon as the end of the command.
    const std::string command = "/usr/bin/python3 " + py + " " + path + " '" + std::to_string(kFiltered) + ";1' " +
                                std::to_string(filtered->GetModalite(1).GetCode()) + " > " + out;
    std::size_t count = 0;
    double seconds = 0;
    FILE* f = std::system(command.c_str()) == 0 ? std::fopen(out.c_str(), "r") : nullptr;
    // Both the count and the time must be parsed; an empty or partial output counts as no result.
    const bool read = f && std::fscanf(f, "%zu %lf", &count, &seconds) == 2;
    if (f) std::fclose(f);
    // Both helper files go before the checks, so they are removed even when one of these ends the
    // run.
    std::filesystem::remove(py);
    std::filesystem::remove(out);
    if (!read) Die("the plain SQL count did not run");
    if (count != matching.size()) Die("the plain SQL count (" + std::to_string(count) + ") differs from the filter's");
    std::printf("plain SQL count (Python sqlite3, same file): %zu matching, %.3f s; filter / count %.2fx\n", count,
                seconds, pass / seconds);
  }
  // One read per interview, as a store without the one-pass read is filtered.
  const std::size_t slice = std::min<std::size_t>(ids.size(), 500);
  // One engine takes all the reads, so building it is not part of the time.
  CMasqueSaisie engine(q.get());
  start = std::chrono::steady_clock::now();
  std::size_t read = 0;
  // Only successful reads are counted, while the time per interview below is divided by the whole
  // slice.
  for (std::size_t i = 0; i < slice; ++i) read += store.ReadMasque(engine, ids[i], true) ? 1 : 0;
  const double each = Seconds(start);
  std::printf("by id: %zu interviews, %.3f s, %.4f ms each\n", read, each, each * 1000 / static_cast<double>(slice));
  store.Close();
  std::filesystem::remove(path);
  return 0;
}
