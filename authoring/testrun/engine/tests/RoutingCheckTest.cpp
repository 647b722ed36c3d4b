// The routings a test run checks first: each fault named, the first faulty
// routing's index given, deleted routings passed over.
#include <gtest/gtest.h>

#include "TestRunFixture.h"
#include "authoring/testrun/engine/RoutingCheck.h"
#include "nuvcmn/Filtre.h"

using duvodi::testrun::CheckRoutingsForTest;
using testrun_test::MakeScreenSurvey;
using testrun_test::SurveyIds;

namespace {

// The sound routing that the cases start from. Each case changes one or two fields of a fresh
// copy, so the message it gets can come from that change alone.
std::unique_ptr<CFiltre> GoodGoTo() {
  auto f = std::make_unique<CFiltre>();
  f->m_typeFiltre = 0;
  f->m_codeQuestionDepart = SurveyIds::kNumber;
  f->m_codeQuestionArrivee = SurveyIds::kAfter;
  f->m_conditionKind = 10;
  return f;
}

}  // namespace

TEST(RoutingCheck, EachFaultIsNamedForTheFirstFaultyRouting) {
  struct Case {
    const char* what;
    void (*change)(CFiltre&);
    const char* message;  // "" when the routing passes
  } cases[] = {
      {"a sound go-to", [](CFiltre&) {}, ""},
      {"go to the end", [](CFiltre& f) { f.m_codeQuestionArrivee = -1; }, ""},
      {"unknown start", [](CFiltre& f) { f.m_codeQuestionDepart = 987654; }, "La question de d"},
      {"never runs", [](CFiltre& f) { f.m_apres = false; }, "quand le filtre doit s'ex"},
      {"no action", [](CFiltre& f) { f.m_typeFiltre = -1; }, "Le type d'action du filtre"},
      {"unknown target", [](CFiltre& f) { f.m_codeQuestionArrivee = 987654; }, "question cible"},
      {"do not ask the end", [](CFiltre& f) { f.m_typeFiltre = 1, f.m_codeQuestionArrivee = -1; },
       "question cible"},
      {"empty message", [](CFiltre& f) { f.m_typeFiltre = 2; }, "message de confirmation"},
      {"no DSN", [](CFiltre& f) { f.m_typeFiltre = 6; }, "une DSN"},
      {"no program", [](CFiltre& f) { f.m_typeFiltre = 7; }, "chemin valide"},
      {"mail without To", [](CFiltre& f) { f.m_typeFiltre = 10; }, "champ 'A'"},
      {"unknown version", [](CFiltre& f) { f.m_typeFiltre = 12, f.m_versionId = 4242; },
       "sc\xC3\xA9nario"},
      {"broken condition",
       [](CFiltre& f) { f.m_conditionKind = 11, f.m_condition = "((1 +"; }, "Erreur dans la condition"},
  };
  // The survey is built anew for each case, because the routing under test is moved into it and
  // would otherwise stay there for the next case.
  for (const auto& c : cases) {
    auto q = MakeScreenSurvey();
    // A sound routing goes in first, at index 0, so the changed one lands at index 1. The index
    // check below then shows that sound routings are counted but not reported.
    q->AddFiltre(GoodGoTo());
    auto faulty = GoodGoTo();
    c.change(*faulty);
    q->AddFiltre(std::move(faulty));
    std::string message;
    int index = -1;
    const bool sound = CheckRoutingsForTest(*q, message, index);
    // An empty expected text marks a routing that must pass. The index and message checks make
    // sense for faults alone, so they are skipped.
    if (!*c.message) {
      EXPECT_TRUE(sound) << c.what << ": " << message;
      continue;
    }
    EXPECT_FALSE(sound) << c.what;
    EXPECT_EQ(index, 1) << c.what;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    // rfind with start 0 can match at the very beginning and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(message.rfind("Filtre n°", 0), 0u) << c.what << ": the routing is not named in " << message;
  }
}

TEST(RoutingCheck, DeletedRoutingsArePassedOver) {
  auto q = MakeScreenSurvey();
  auto f = GoodGoTo();
  // Type -1 is the "no action" fault of the table above, so this routing would fail the check if
  // its deletion were ignored.
  f->m_typeFiltre = -1;
  f->SetDeleted(true);
  q->AddFiltre(std::move(f));
  std::string message;
  int index = -1;
  EXPECT_TRUE(CheckRoutingsForTest(*q, message, index)) << message;
}
