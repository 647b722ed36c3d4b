// The routing sentences, one table of cases per kind.
#include <gtest/gtest.h>

#include "authoring/export/RoutingDescription.h"
#include "authoring/export/tests/ExportFixture.h"

using namespace duvodi;
using namespace exporttest;

namespace {

// Three questions serve every test: a closed one with three responses, a numeric one and an open
// one that routings can point to. The pointers are used after later questions have been added, so
// the fixture relies on Add leaving earlier questions where they are.
struct CRoutingSurvey {
  CRoutingSurvey() {
    closed = Add(q, nuv::kElementQuestion, 1, "Q1", "Closed");
    AddResponses(q, *closed, {"un", "deux", "trois"});
    numeric = Add(q, nuv::kElementQuestion, 5, "AGE", "Age");
    target = Add(q, nuv::kElementQuestion, 4, "Q12", "Open");
  }
  // Takes a zero-based response index. The expected sentences show that index plus one: Code(2)
  // and Code(0) appear as "3, 1, ", and Code(1) as '2'.
  std::int32_t Code(int response) const { return closed->GetModalite(response).GetCode(); }
  CQuestionnaire q;
  CQuestion* closed;
  CQuestion* numeric;
  CQuestion* target;
};

TEST(RoutingDescription, ClosedConditions) {
  CRoutingSurvey s;
  // The third response comes before the first on purpose: the sentence must keep the stored order,
  // not sort it.
  const std::string codes = std::to_string(s.Code(2)) + ";" + std::to_string(s.Code(0));
  struct Case {
    std::int16_t kind;
    // Kinds 0 to 4 and 12 to 16 read alike in pairs. Kinds 10 and 26 drop the codes although the
    // routing carries them, and 7, which has no wording here, leaves just "Si , ".
    const char* text;
  } cases[] = {
      {0, "Si = 3, 1, "},
      {12, "Si = 3, 1, "},
      {1, "Si <> 3, 1, "},
      {13, "Si <> 3, 1, "},
      {2, "Si = (toutes) 3, 1, "},
      {14, "Si = (toutes) 3, 1, "},
      {3, "Si = (et aucune autres)3, 1, "},
      {15, "Si = (et aucune autres)3, 1, "},
      {4, "Si = (toutes et aucune autres)3, 1, "},
      {16, "Si = (toutes et aucune autres)3, 1, "},
      {10, "Si Toujours, "},
      {26, "Si Non interrogé, "},
      {7, "Si , "},
  };
  for (const auto& c : cases) {
    CFiltre* r = AddRouting(s.q, *s.closed, 0, s.target->GetCodeQuestion(), c.kind, codes);
    EXPECT_EQ(FormatRoutingCondition(s.q, *s.closed, *r), c.text) << c.kind;
  }
  EXPECT_EQ(FormatCodeList("", *s.closed), "");
}

TEST(RoutingDescription, NumericConditions) {
  CRoutingSurvey s;
  struct Case {
    std::int16_t kind;
    double a, b;
    // The same kind reads differently by question type: 0 is "<" here but "=" on a closed
    // question, and 12 has no wording here. Just 6 and 7 print the second bound.
    const char* text;
  } cases[] = {
      {0, 18, nuv::kNotSet, "Si < 18, "},
      {5, 18, nuv::kNotSet, "Si < 18, "},
      {1, 2.5, nuv::kNotSet, "Si <= 2.5, "},
      {2, 18, nuv::kNotSet, "Si > 18, "},
      {3, 18, nuv::kNotSet, "Si >= 18, "},
      {20, 18, nuv::kNotSet, "Si >= 18, "},
      {4, 1e7, nuv::kNotSet, "Si = 1e+07, "},
      {6, 1, 5, "Si Entre 1 et 5, "},
      {7, 1, 5, "Si Hors de 1 et 5, "},
      {8, 0, 0, "Si NR, "},
      {10, 0, 0, "Si Toujours, "},
      {26, 0, 0, "Si Non interrogé, "},
      {12, 0, 0, "Si , "},
  };
  for (const auto& c : cases) {
    CFiltre* r = AddRouting(s.q, *s.numeric, 0, -1, c.kind);
    r->SetBornes(c.a, c.b);  // the responses text, as the routing editor stores it
    EXPECT_EQ(FormatRoutingCondition(s.q, *s.numeric, *r), c.text) << c.kind;
  }
}

TEST(RoutingDescription, ScriptConditionsReadWithShortcuts) {
  CRoutingSurvey s;
  CFiltre* r = AddRouting(s.q, *s.closed, 0, -1, 5);
  r->SetCondition("??#" + std::to_string(s.numeric->GetCodeQuestion()) + "?? > 3");
  EXPECT_EQ(FormatRoutingCondition(s.q, *s.closed, *r), "Si ??AGE?? > 3, ");
}

TEST(RoutingDescription, Actions) {
  CRoutingSurvey s;
  const std::int32_t q12 = s.target->GetCodeQuestion();
  struct Case {
    std::int16_t action;
    std::int32_t target;
    // Target -1 reads as the end of the questionnaire and a code that no question has as unknown.
    // An action without wording, such as 9, gives an empty string.
    const char* text;
  } cases[] = {
      {0, q12, "aller à 'Q12'"},
      {0, -1, "aller à '{Fin}'"},
      {0, 99999, "aller à '{Inconnu}'"},
      {1, q12, "ne pas poser 'Q12'"},
      {13, q12, "ne pas poser 'Q12'"},
      {2, q12, "lire le message suivant 'Bonjour {vous}'"},
      {3, q12, "aller à 'Q12' (et ne pas conserver le questionnaire)"},
      {4, q12, "ignorer les réponse '2' de la question 'Q12'"},
      {5, q12, "spécifier la valeur '3' à la question 'Q12'"},
      {18, q12, "spécifier la valeur '3' à la question 'Q12' sinon '4'"},
      {6, q12, "Démarrer une requête SQL"},
      {7, q12, "Démarrer programme"},
      {15, q12, " Revenir à 'Q12'"},
      {17, q12, "Ne poser 'Q12' que si"},
      {22, q12, "Aller à 'Q12' et marquer en tant qu\u2019incomplet"},
      {9, q12, ""},
  };
  for (const auto& c : cases) {
    CFiltre* r = AddRouting(s.q, *s.closed, c.action, c.target, 10);
    // Message, ignored response and value are set whatever the action, so each row also checks
    // that its sentence takes just the parts it needs.
    r->SetMessage("Bonjour {vous}");
    r->SetIgnoredReponses(std::to_string(s.Code(1)));
    r->SetValueIfTrue("3");
    if (c.action == 18) r->SetValueIfFalse("4");
    EXPECT_EQ(FormatRoutingAction(s.q, *s.closed, *r), c.text) << c.action;
  }
  CFiltre* language = AddRouting(s.q, *s.closed, 8, -1, 10);
  language->m_languageId = 1036;
  // The expected name comes from CLanguage itself, so the test doesn't depend on how that language
  // is spelled.
  EXPECT_EQ(FormatRoutingAction(s.q, *s.closed, *language),
            "continuer l'interview en " + CLanguage(1036).GetName());
}

}  // namespace
