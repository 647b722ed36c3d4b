// Const calls on several threads at once: the test server's thread reads the
// model while the editor's does too. Run under -fsanitize=thread as well.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Fixture.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/PrecompiledScript.h"

namespace {

}  // namespace

// Each round runs four threads over one model and adds up mismatches in an atomic counter, which
// this thread checks once they have all ended.
TEST(Threads, ConstCallsRunTogether) {
  CQuestionnaire q = MakeLargeQuestionnaire(60, 3);
  for (int i = 0; i < 10; ++i) {
    auto f = std::make_unique<CFiltre>();
    f->SetTypeFiltre(CFiltre::kScriptNuvra);
    f->SetCodeQuestionDepart(q.GetQuestion(i).GetCodeQuestion());
    f->SetCodeQuestionArrivee(-1);
    f->m_conditionKind = 11;
    f->SetCondition(q.GetQuestion(i).GetShortcut() + " = 1");
    q.AddFiltre(std::move(f));
  }
  for (int round = 0; round < 3; ++round) {
    // A change first, so that the threads meet stale lookups and empty caches.
    auto extra = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "X" + std::to_string(round));
    // The id must be new to the model: FindQuestionById is expected to give back the very index
    // asked for, which a duplicate id would upset.
    extra->SetCodeQuestion(q.NewQuestionId());
    // Inserting at the front moves every other question up by one, so an index remembered from
    // before this call is wrong.
    q.InsertQuestion(0, std::move(extra));
    for (int i = 0; i < q.GetNbreFiltre(); ++i) q.GetAdrFiltre(i)->InvalidateCompiledStacks();
    const CQuestionnaire& shared = q;
    const std::string expectedXml = Xml(shared);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < shared.GetNbreQuestion(); ++i) {
          // The threads start 7 questions apart (0, 7, 14, 21) and wrap round, so each covers the
          // whole list while looking at different questions at a given moment.
          int k = (i + t * 7) % shared.GetNbreQuestion();
          const CQuestion& question = shared.GetQuestion(k);
          int found = -1;
          if (!shared.FindQuestionByShortcut(question.GetShortcut(), found) || found != k) ++failures;
          if (!shared.FindQuestionById(question.GetCodeQuestion(), found) || found != k) ++failures;
          CListe loops;
          // The results of these three calls are not checked; they run for their reads of the
          // shared model.
          shared.IsQuestionInLoop(k, loops);
          shared.DonnerNbreSousQuestion(k);
          shared.GetParentQuestion(k);
        }
        for (int i = 0; i < shared.GetNbreFiltre(); ++i) {
          std::shared_ptr<const CPrecompiledScript> script = shared.GetFiltre(i).GetConditionSafeCompiledStack(shared);
          if (!script) ++failures;
        }
        if (Xml(shared) != expectedXml) ++failures;
      });
    // Joining comes before the counter is read and before the next round changes q, and the
    // lambdas hold references to this round's locals.
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0) << "round " << round;
  }
}
