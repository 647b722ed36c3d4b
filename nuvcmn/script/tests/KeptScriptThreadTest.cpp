// A routing's kept scripts used by two threads at once: one runs the script
// kept for its questionnaire while the other makes the routing compile it for
// another. Also built and run under ThreadSanitizer by scripts/test.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/PrecompiledScript.h"

namespace {

// "S" (closed, codes 1 to 3) after `before` open questions, so its index
// differs between questionnaires built with different `before`.
std::unique_ptr<CQuestionnaire> MakeThreadQuestionnaire(int before) {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  int id = 100;
  for (int i = 0; i < before; ++i) {
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "O" + std::to_string(i));
    e->SetCodeQuestion(id++);
    q->AddQuestion(std::move(e));
  }
  auto s = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "S");
  s->SetCodeQuestion(10);
  for (int c = 1; c <= 3; ++c) s->AddModalite(std::make_unique<CModalite>(c, "r" + std::to_string(c)));
  q->AddQuestion(std::move(s));
  return q;
}

}  // namespace

TEST(KeptScripts, RunOnOneThreadWhileAnotherRecompiles) {
  auto first = MakeThreadQuestionnaire(0);
  auto second = MakeThreadQuestionnaire(3);
  CFiltre f;
  f.SetCodeQuestionDepart(10);
  f.SetTypeFiltre(CFiltre::kSpecifierValeur);
  f.m_conditionKind = 11;
  // Long enough that a rewrite reallocates the tokens the reader walks.
  f.SetCondition("S = 1 OR S = 2 OR S = 3 OR S = 1 OR S = 2 OR S = 3 OR S = 1 OR S = 2");
  f.SetValueIfTrue("S + 1");

  constexpr int kRounds = 300;
  std::atomic<int> wrong{0};
  std::atomic<bool> started{false};
  std::thread reader([&] {
    started = true;
    for (int round = 0; round < kRounds; ++round) {
      std::shared_ptr<const CPrecompiledScript> script = f.GetConditionSafeCompiledStack(*first);
      if (!script || script->IsEmpty()) {
        ++wrong;
        continue;
      }
      // Read the whole script, as a run does, while the other thread asks for
      // the one compiled against the second questionnaire.
      for (int pass = 0; pass < 4; ++pass)
        for (const CToken& t : script->GetTokens())
          if (t.m_question != -1 && t.m_question != 0) ++wrong;
    }
  });
  while (!started) std::this_thread::yield();
  for (int round = 0; round < kRounds; ++round) {
    std::shared_ptr<const CPrecompiledScript> script =
        (round % 2 ? f.GetConditionSafeCompiledStack(*second) : f.GetValueTrueSafeCompiledStack(*second));
    if (!script || script->IsEmpty()) ++wrong;
  }
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(f.GetConditionSafeCompiledStack(*second)->GetToken(0).m_question, 3);
}
