// A computed variable stored again and again by a process killed at random
// moments: the survey, read by Python's sqlite3, then holds each stored
// variable whole (its definition and the answer of every interview), never
// a definition whose answers are missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/variables/tests/StoreEtude.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

constexpr int kInterviews = 60;

TEST(KilledVariable, AStoredVariableIsWholeOrAbsent) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("survey.qes");
  {
    std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
    auto store = nuvtest::MakeSurveyFile(path, *q);
    const CQuestion* single = nullptr;
    ASSERT_TRUE(q->FindQuestionById(nuvtest::SurveyIds::kSingle, single));
    for (int i = 0; i < kInterviews; ++i) {
      CMasqueSaisie m(q.get());
      m.Creer(i);
      CMasqueSaisie::ErrorPtr e;
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(nuvtest::SurveyIds::kSingle, {}), false,
                                           {single->GetModalite(i % 3).GetCode()}, e));
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 0, true, true, {}, nullptr)) << store->GetLastError();
    }
  }
  // Variable k holds the value k for every interview; each round's process
  // stores variables 0, 1, 2... again, so a code is written by many rounds.
  std::mt19937 rng(86);
  std::uniform_int_distribution<int> delay(0, 150000);
  const std::string check =
      "import sqlite3, sys\n"
      "db = sqlite3.connect(open(sys.argv[1]).read().strip())\n"
      "tables = [t for (t,) in db.execute(\"SELECT name FROM sqlite_master WHERE type='table'\")]\n"
      "rows = db.execute('SELECT CodeVariable, NroTableReponse, Libelle FROM [STX Variable]').fetchall() "
      "if 'STX Variable' in tables else []\n"
      "whole = 0\n"
      "for code, table, caption in rows:\n"
      "    k = int(caption[1:])\n"
      "    values = [v for (v,) in db.execute('SELECT [%d;1] FROM [NUV Reponse%d]' % (-code, table))]\n"
      "    whole += len(values) == " + std::to_string(kInterviews) + " and all(v == k for v in values)\n"
      "print(len(rows), whole)\n";
  int stored = 0;
  for (int round = 0; round < 12; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      test::CStoreEtude study;
      study.m_databasePath = path;
      if (!study.Load()) _exit(3);
      // The first variable is stored before the parent starts its clock.
      for (int k = 0;; ++k) {
        if (k == 1) (void)!write(ready[1], "x", 1);
        CVariableStore store(study);
        CQuestionCalculee variable;
        variable.m_code = 1000 + k % 40;
        variable.m_caption = "V" + std::to_string(k % 40);
        variable.m_kind = 3;
        variable.m_expression = std::to_string(k % 40);
        SMessage error;
        const std::vector<double> values(static_cast<std::size_t>(kInterviews), static_cast<double>(k % 40));
        if (!GenerateVariable(study, store, variable, {}, values, error)) _exit(2);
      }
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << round;
    std::vector<double> out;
    std::string error;
    ASSERT_TRUE(nuvtest::RunOracle("python3", check, path, out, error)) << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], out[1]) << "round " << round;
    stored = std::max(stored, static_cast<int>(out[0]));
  }
  // Each round was killed while storing a variable after its first.
  EXPECT_GE(stored, 1);
}

}  // namespace
