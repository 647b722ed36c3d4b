// The routing check, the list's filters, texts, order and moves, without windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "authoring/routing/RoutingModel.h"
#include "authoring/routing/tests/RoutingTestQuestionnaire.h"
#include "samples/CoffeeSurvey.h"

namespace duvodi::routing {
namespace {

using routingtest::MakeRoutingQuestionnaire;

// A sound "Aller à" from S to A, ready to be spoiled by a case.
CFiltre GoodRouting() {
  // S has code 2 and A has code 13. These setters take question codes, while the index-based
  // helpers tested further down take positions, where S is 1 and A is 6.
  CFiltre f;
  // This number is what the check prints as "Filtre n°1", because the routing has no description
  // to be named by.
  f.SetCodeFiltre(1);
  f.SetCodeQuestionDepart(2);
  // Kind 10 passes with no responses, bounds or script, so a case that spoils another field fails
  // for that field alone.
  f.m_conditionKind = 10;
  f.SetTypeFiltre(CFiltre::kAllerA);
  f.SetCodeQuestionArrivee(13);
  return f;
}

// The spoil member is a plain function pointer, so the lambdas in the table must stay without
// captures. The message is the text after the prefix naming the routing, and it is compared just
// for cases that must fail.
struct CheckCase {
  const char* name;
  void (*spoil)(CFiltre&);
  bool ok;
  const char* message;
};

// Spoils one copy of a sound routing per row, verifies a whole questionnaire holding it, and
// compares the result. For a failure it also compares the full message and the position of the
// routing at fault.
TEST(RoutingCheck, TableOfRoutingsGivesResultMessageAndIndex) {
  // A row changes just what its name says, so everything else stays sound. Rows that pass mark the
  // limits: exit codes 0 and 21 are accepted and 22 is refused, and target -1 (the end) suits
  // "Aller à" but not kNePasPoser.
  const CheckCase cases[] = {
      {"sound", [](CFiltre&) {}, true, ""},
      {"unknown start", [](CFiltre& f) { f.SetCodeQuestionDepart(99); }, false, "La question de départ n'est pas définie"},
      {"closed without responses", [](CFiltre& f) { f.m_conditionKind = 12; }, false, "Sélectionner au moins une réponse"},
      {"closed with a response", [](CFiltre& f) { f.m_conditionKind = 12; f.SetModalites("101"); }, true, ""},
      {"bad kind", [](CFiltre& f) { f.m_conditionKind = 40; }, false, "Veuillez sélectionner un type de condition"},
      {"empty condition script", [](CFiltre& f) { f.m_conditionKind = 11; }, false, "Erreur dans la condition : Condition vide"},
      {"no when flag, even-when-skipped set",
       [](CFiltre& f) { f.m_apres = false; f.m_evenWhenSkipped = true; }, false,
       "Vous devez spécifier quand le filtre doit s'exécuter"},
      {"type -1", [](CFiltre& f) { f.SetTypeFiltre(-1); }, false, "Le type d'action du filtre n'est pas défini"},
      {"go to the end", [](CFiltre& f) { f.SetCodeQuestionArrivee(-1); }, true, ""},
      {"skip aimed at the end", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kNePasPoser); f.SetCodeQuestionArrivee(-1); },
       false, "Vous devez définir une question cible"},
      {"go to unknown", [](CFiltre& f) { f.SetCodeQuestionArrivee(77); }, false, "Vous devez définir une question cible"},
      {"into a loop", [](CFiltre& f) { f.SetCodeQuestionArrivee(8); }, false,
       "La question cible n'est pas dans le même niveau de boucle que la question de départ"},
      {"no-save without exit code", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kAllerASansSauver); }, false,
       "Vous devez sélectionner un code de sortie d'interview"},
      {"no-save code 0", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kAllerASansSauver); f.SetValueIfTrue("0"); }, true, ""},
      {"no-save code 21", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kAllerAIncomplet); f.SetValueIfTrue("21"); }, true, ""},
      {"no-save code 22", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kAllerASansSauver); f.SetValueIfTrue("22"); }, false,
       "Vous devez sélectionner un code de sortie d'interview"},
      {"message empty", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kMessage); }, false,
       "Vous devez entrer un message de confirmation"},
      {"message in the current language",
       [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kMessage); f.SetLocalisedMessage(1036, "Attention"); }, true, ""},
      {"ignore list empty", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kIgnorerReponses); }, false,
       "Vous devez sélectionner au moins une modalité à ignorer"},
      {"set value on a chapter", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kSpecifierValeur); f.SetCodeQuestionArrivee(1); },
       false, "Vous ne pouvez spécifier une valeur à cette question"},
      {"empty set-value scripts", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kSpecifierValeur); }, true, ""},
      {"set value script", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kSpecifierValeur); f.SetValueIfTrue("1"); }, true, ""},
      {"SQL without DSN", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kRequeteSQL); }, false, "Vous devez spécifier une DSN"},
      {"SQL without query", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kRequeteSQL); f.SetValueIfTrue("dsn"); }, false,
       "Vous devez spécifier une requête SQL"},
      {"program empty", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kDemarrerProgramme); }, false,
       "Veuillez entrer un chemin valide"},
      {"language unknown", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kSpecifierLangue); f.m_languageId = 7; }, false,
       "Sélectionnez une langue"},
      {"language known", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kSpecifierLangue); f.m_languageId = 1033; }, true, ""},
      {"e-mail without To", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kEnvoyerEmail); }, false,
       "Veuillez entrer une valeur pour le champ 'A'"},
      {"scenario unknown", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kScenarioCourant); f.m_versionId = 9; }, false,
       "Veuillez sélectionner un scénario"},
      {"scenario known", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kScenarioCourant); f.m_versionId = 6; }, true, ""},
      {"recording without prefix", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kDemarrerEnregistrement); }, false,
       "Vous devez spécifier un préfixe pour l'enregistrement"},
      {"run script empty", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kScriptNuvra); }, true, ""},
      {"screen groups", [](CFiltre& f) { f.SetTypeFiltre(CFiltre::kEvaluerGroupesEcran); }, true, ""},
  };
  // The questionnaire is rebuilt for every row, so no routing carries over from one case to the
  // next.
  for (const CheckCase& c : cases) {
    auto q = MakeRoutingQuestionnaire();
    // A sound routing first, a deleted broken one, then the case.
    q->AddFiltre(std::make_unique<CFiltre>(GoodRouting()));
    // The deleted routing must be skipped by the check and still keep its position. The case is
    // therefore expected at index 2, not 1.
    auto deleted = std::make_unique<CFiltre>();
    deleted->SetDeleted();
    q->AddFiltre(std::move(deleted));
    CFiltre f = GoodRouting();
    // The spoiled copy keeps code 1, like the sound routing before it. The message alone can't
    // tell the two apart, which is why the index is compared as well.
    c.spoil(f);
    const int at = q->AddFiltre(std::make_unique<CFiltre>(f));
    CRoutingCheck check;
    std::string message;
    // Starting from -1, which is no position, shows that a failing check really sets the index.
    int index = -1;
    EXPECT_EQ(check.VerifyRoutings(*q, message, index), c.ok) << c.name;
    if (!c.ok) {
      // The message names the routing by its code and start question.
      const std::string start = f.GetCodeQuestionDepart() == 2 ? "S" : "{Inconnu}";
      EXPECT_EQ(message, "Filtre n°1 après " + start + " : " + c.message) << c.name;
      EXPECT_EQ(index, at) << c.name;
    }
  }
}

// Runs numeric conditions on N (code 4), with the bounds given as "first@second" text. Kind 17
// needs the first bound, kind 23 needs both in ascending order, kind 25 needs none, and kind 30 is
// refused for this question.
TEST(RoutingCheck, NumericBounds) {
  struct Case {
    int kind;
    const char* text;
    const char* message;
  } cases[] = {
      {17, "", "Veuillez entrer une valeur pour la condition"},
      {17, "5@-999999.99", ""},
      {23, "10@", "Veuillez entrer une valeur pour la condition"},
      {23, "10@5", "La borne minimale est supérieure à la borne maximale"},
      {23, "5@10", ""},
      {25, "", ""},
      {30, "", "Veuillez sélectionner un type de condition"},
  };
  for (const Case& c : cases) {
    auto q = MakeRoutingQuestionnaire();
    CFiltre f = GoodRouting();
    f.SetCodeQuestionDepart(4);
    f.m_conditionKind = static_cast<std::int16_t>(c.kind);
    // The bounds are given just as text here and m_borne1 and m_borne2 are left alone, so the
    // check has to read them from the text.
    f.SetModalites(c.text);
    q->AddFiltre(std::make_unique<CFiltre>(f));
    CRoutingCheck check;
    std::string message;
    int index = -1;
    // An empty expected message means the routing must pass. For example "10@5" with kind 23 must
    // fail since 10 is above 5, while "5@10" passes.
    EXPECT_EQ(check.VerifyRoutings(*q, message, index), *c.message == 0) << c.kind << " " << c.text;
    if (*c.message)
      EXPECT_EQ(message, std::string("Filtre n°1 après N : ") + c.message)
          << c.kind << " " << c.text;
  }
}

// A jump from A back to S is put to the user through m_askBackward. A refusal fails the check, and
// an acceptance is remembered so that the same routing isn't asked about again.
TEST(RoutingCheck, BackwardJumpIsAskedOncePerRouting) {
  auto q = MakeRoutingQuestionnaire();
  CFiltre back = GoodRouting();
  back.SetCodeQuestionDepart(13);
  back.SetCodeQuestionArrivee(2);
  back.SetCodeFiltre(40);
  q->AddFiltre(std::make_unique<CFiltre>(back));
  // One check object serves all three calls below, because the accepted answer is kept in it. A
  // new object per call would ask again.
  CRoutingCheck check;
  int asked = 0;
  // The callback captures this by reference, so changing it later changes the reply of the
  // following call.
  bool answer = false;
  check.m_askBackward = [&](const std::string& text) {
    ++asked;
    EXPECT_EQ(text, "Un filtre risque de provoquer un retour en arrière. Souhaitez-vous continuer ?");
    return answer;
  };
  // The text starts non-empty to show that a refusal clears it: the user has already answered and
  // needs no error text, but the index still points at the routing.
  std::string message = "x";
  int index = -1;
  EXPECT_FALSE(check.VerifyRoutings(*q, message, index));
  EXPECT_EQ(message, "");
  EXPECT_EQ(index, 0);
  answer = true;
  EXPECT_TRUE(check.VerifyRoutings(*q, message, index));
  EXPECT_TRUE(check.VerifyRoutings(*q, message, index));
  // Three calls give two questions: the first is refused, the second asks again and is accepted,
  // and the third relies on that acceptance.
  EXPECT_EQ(asked, 2);
}

// In a rotated chapter the order of the questions isn't fixed, so a jump that goes forward on
// paper may go back in an interview. Two questions of such a chapter therefore don't count as
// forward.
TEST(RoutingCheck, ForwardJumpInsideARotatedChapterCountsAsBackward) {
  auto plain = MakeRoutingQuestionnaire(false);
  auto rotated = MakeRoutingQuestionnaire(true);
  // The arguments are positions, not codes: 1 is S and 2 is M. As a start, -1 stands for the
  // beginning, and as a target it stands for the end, so both count as forward.
  EXPECT_TRUE(IsForwardRouting(1, 2, *plain));
  EXPECT_FALSE(IsForwardRouting(1, 2, *rotated));
  EXPECT_TRUE(IsForwardRouting(1, 6, *rotated));  // A is outside the chapter
  EXPECT_FALSE(IsForwardRouting(6, 1, *plain));
  EXPECT_TRUE(IsForwardRouting(-1, 1, *plain));
  EXPECT_TRUE(IsForwardRouting(3, -1, *plain));
  CFiltre f = GoodRouting();
  f.SetCodeQuestionArrivee(3);  // S to M in C1
  rotated->AddFiltre(std::make_unique<CFiltre>(f));
  CRoutingCheck check;
  int asked = 0;
  // The comma expression counts the call and then answers yes, so the check below passes although
  // the jump counts as backward.
  check.m_askBackward = [&](const std::string&) { return ++asked, true; };
  std::string message;
  int index = -1;
  EXPECT_TRUE(check.VerifyRoutings(*rotated, message, index));
  EXPECT_EQ(asked, 1);
}

TEST(RoutingCheck, SameLoopLevel) {
  // The rule is one-sided. Position 5 is inside the loop, so going from 1 to 5 is refused, while
  // leaving the loop from 5 to 6 or to the end (-1) is allowed.
  auto q = MakeRoutingQuestionnaire();
  EXPECT_TRUE(IsSameLoopLevel(1, 6, *q));
  EXPECT_FALSE(IsSameLoopLevel(1, 5, *q));
  EXPECT_TRUE(IsSameLoopLevel(5, 6, *q));
  EXPECT_TRUE(IsSameLoopLevel(5, -1, *q));
}

// The one-pass parents the check uses agree with the questionnaire's own
// walk, levels that skip a depth, fall back or start below 1 included; and
// both checks answer alike with them.
TEST(RoutingCheck, ParentsInOnePassAgreeWithTheQuestionnaire) {
  auto q = MakeRoutingQuestionnaire();
  // These levels go on after the fixture's own questions. 0 to 3 skips depths, 4 to 2 falls back,
  // and 0 lies below the first level, which are the places where a one-pass computation could part
  // from the walk.
  for (int level : {0, 3, 1, 2, 4, 2, 2, 1, 0, 5})
    q->GetAdrQuestion(q->AddQuestion(std::make_unique<CQuestion>()))->SetLevel(static_cast<std::int16_t>(level));
  const std::vector<int> parents = ParentQuestions(*q);
  ASSERT_EQ(parents.size(), static_cast<std::size_t>(q->GetNbreQuestion()));
  for (int i = 0; i < q->GetNbreQuestion(); ++i) EXPECT_EQ(parents[static_cast<std::size_t>(i)], q->GetParentQuestion(i)) << i;
  // Both loops start at -1 so that the beginning and the end are compared too. The parents
  // argument is optional and may change the cost but not the answer.
  for (int start = -1; start < q->GetNbreQuestion(); ++start)
    for (int target = -1; target < q->GetNbreQuestion(); ++target) {
      EXPECT_EQ(IsForwardRouting(start, target, *q, &parents), IsForwardRouting(start, target, *q)) << start << ' ' << target;
      EXPECT_EQ(IsSameLoopLevel(start, target, *q, &parents), IsSameLoopLevel(start, target, *q)) << start << ' ' << target;
    }
}

// Lists positions of routings, in questionnaire order, for each filter mode. A deleted routing is
// left out even when its start and target would match.
TEST(RoutingList, FilterModesAndEditsOnly) {
  auto q = MakeRoutingQuestionnaire();
  CFiltre a = GoodRouting();  // S -> A
  CFiltre b = GoodRouting();  // M -> S, edits
  b.SetCodeQuestionDepart(3);
  b.SetCodeQuestionArrivee(2);
  b.m_edits = true;
  CFiltre c = GoodRouting();  // A, condition naming S
  c.SetCodeQuestionDepart(13);
  c.SetCodeQuestionArrivee(-1);
  c.m_conditionKind = 11;
  // The script names S by its code, 2, whereas the filter below is given S by its position, 1. The
  // involving mode has to match the two.
  c.SetCondition("??#2?? = 1");
  CFiltre d = GoodRouting();
  d.SetDeleted();
  for (const CFiltre* f : {&a, &b, &c, &d}) q->AddFiltre(std::make_unique<CFiltre>(*f));
  using V = std::vector<int>;
  EXPECT_EQ(ListedRoutings(*q, kFilterAll, -1, false), (V{0, 1, 2}));
  EXPECT_EQ(ListedRoutings(*q, kFilterAll, -1, true), (V{1}));
  // These modes need a question to filter on. With -1 they list nothing rather than falling back
  // to the full list.
  for (int mode : {1, 2, 3}) EXPECT_TRUE(ListedRoutings(*q, mode, -1, false).empty());
  EXPECT_EQ(ListedRoutings(*q, kFilterAfter, 1, false), (V{0}));
  EXPECT_EQ(ListedRoutings(*q, kFilterTargeting, 1, false), (V{1}));
  // S is involved in three ways: as the start of routing 0, as the target of routing 1, and by
  // name in the condition of routing 2.
  EXPECT_EQ(ListedRoutings(*q, kFilterInvolving, 1, false), (V{0, 1, 2}));
  EXPECT_EQ(ListedRoutings(*q, kFilterInvolving, 2, false), (V{1}));
}

TEST(RoutingList, RowTexts) {
  auto q = MakeRoutingQuestionnaire();
  CFiltre f = GoodRouting();
  f.m_conditionKind = 12;
  f.SetModalites("103;101");
  EXPECT_EQ(RowText(*q, f, kColAfter), "S");
  // The responses appear in the order they are stored, 103 before 101, and not sorted.
  EXPECT_EQ(RowText(*q, f, kColIf), "= 3, 1");
  EXPECT_EQ(RowText(*q, f, kColAction), "Aller à");
  EXPECT_EQ(RowText(*q, f, kColTarget), "A");
  f.SetCodeQuestionArrivee(-1);
  EXPECT_EQ(RowText(*q, f, kColTarget), "{Fin}");
  f.SetCodeQuestionArrivee(55);
  EXPECT_EQ(RowText(*q, f, kColTarget), "{Inconnu}");
  f.SetCodeQuestionDepart(4);
  f.m_conditionKind = 23;
  f.m_borne1 = 2;
  f.m_borne2 = 7.5;
  EXPECT_EQ(RowText(*q, f, kColIf), "Entre 2 et 7.5");
  f.m_conditionKind = 18;
  // A one-sided kind shows just the first bound, so the 7.5 still held in m_borne2 must not
  // appear.
  EXPECT_EQ(RowText(*q, f, kColIf), "<= 2");
  // Bounds only in the responses text (as a file gives them) are read from it.
  CFiltre read;
  read.SetCodeQuestionDepart(4);
  read.m_conditionKind = 17;
  read.SetModalites("5@-999999.99");
  EXPECT_EQ(RowText(*q, read, kColIf), "< 5");
  // There is no question before the beginning whose answer could be tested, so the condition
  // column is blank although the kind and bounds are still set.
  f.SetCodeQuestionDepart(-1);
  EXPECT_EQ(RowText(*q, f, kColAfter), "{Début}");
  EXPECT_EQ(RowText(*q, f, kColIf), "");
  // Without a defined action the target column is blank too, even though target code 55 is still
  // stored.
  f.SetTypeFiltre(-1);
  EXPECT_EQ(RowText(*q, f, kColAction), "");
  EXPECT_EQ(RowText(*q, f, kColTarget), "");
  f.SetTypeFiltre(CFiltre::kSpecifierValeur);
  f.SetValueIfTrue("??#2??");
  f.SetValueIfFalse("2");
  EXPECT_EQ(RowText(*q, f, kColValue), "??S??");
  EXPECT_EQ(RowText(*q, f, kColElse), "2");
}

// Rows are sorted by start question and then by order number, and a move swaps order numbers
// between neighbours that share a start question.
TEST(RoutingList, SortAndMoves) {
  auto q = MakeRoutingQuestionnaire();
  const auto add = [&](std::int32_t start, std::int32_t order, std::int16_t type) {
    CFiltre f = GoodRouting();
    f.SetCodeQuestionDepart(start);
    f.m_orderNumber = order;
    f.SetTypeFiltre(type);
    return q->AddFiltre(std::make_unique<CFiltre>(f));
  };
  add(13, 0, 2);  // 0
  add(2, 1, 0);   // 1
  add(2, 0, 1);   // 2
  add(-1, 0, 0);  // 3
  std::vector<int> rows = ListedRoutings(*q, 0, -1, false);
  SortRoutingRows(*q, rows, kColIf);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3}));
  SortRoutingRows(*q, rows, kColAfter);
  // The beginning comes first, then S with routing 2 (order 0) before routing 1 (order 1), then A.
  EXPECT_EQ(rows, (std::vector<int>{3, 2, 1, 0}));
  // The argument is a question code. S already uses orders 0 and 1, so the next is 2, and N has no
  // routing, so it starts at 0.
  EXPECT_EQ(NextOrderNumber(*q, 2), 2);
  EXPECT_EQ(NextOrderNumber(*q, 4), 0);
  // The first routing of S moves up: nothing.
  EXPECT_TRUE(MoveRouting(*q, rows, 1, -1).empty());
  // It moves down: it takes 1, its neighbour 0.
  const auto changes = MoveRouting(*q, rows, 1, +1);
  // Both routings of the swap are reported as changed, not just the one moved.
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_EQ(q->GetFiltre(2).m_orderNumber, 1);
  EXPECT_EQ(q->GetFiltre(1).m_orderNumber, 0);
  // Next to another start question: nothing.
  SortRoutingRows(*q, rows, kColAfter);
  // After the swap and the new sort the rows are 3, 1, 2, 0. Row 2 is the last routing of S and
  // the row below belongs to A, so there is nothing to swap with.
  EXPECT_TRUE(MoveRouting(*q, rows, 2, +1).empty());
  SortRoutingRows(*q, rows, kColAction);
  EXPECT_EQ(q->GetFiltre(rows[0]).GetTypeFiltre(), 0);
  EXPECT_EQ(q->GetFiltre(rows[3]).GetTypeFiltre(), 2);
}

// The sample passes; its under-18 rule without its exit code, or its brand
// loop made a table loop, fails naming the routing.
TEST(RoutingCheck, TheSampleSurveyPassesAndItsFaultsAreNamed) {
  auto q = nuvsample::MakeCoffeeSurvey();
  CRoutingCheck check;
  std::string message;
  int index = -1;
  EXPECT_TRUE(check.VerifyRoutings(*q, message, index)) << message;
  // Returns a pointer into the questionnaire, not a copy, so the edits below are seen by the next
  // verification.
  const auto routingOf = [&](const char* description) {
    for (int i = 0; i < q->GetNbreFiltre(); ++i)
      if (q->GetFiltre(i).GetDescription() == description) return q->GetAdrFiltre(i);
    // The cast gives both returns the same type, which the lambda's deduced return type requires.
    return static_cast<CFiltre*>(nullptr);
  };
  CFiltre* under18 = routingOf("Moins de 18 ans");
  ASSERT_NE(under18, nullptr);
  under18->SetValueIfTrue("");
  EXPECT_FALSE(check.VerifyRoutings(*q, message, index));
  // A routing with a description is named by it in « », in place of the "n°" form used for those
  // without one.
  EXPECT_EQ(message,
            "Filtre « Moins de 18 ans » après AGE : Vous devez sélectionner un code de sortie "
            "d'interview");
  EXPECT_EQ(q->GetAdrFiltre(index), under18);
  // The exit code is put back first, so that the loop's new type is the one fault left for the
  // next check to find.
  under18->SetValueIfTrue("13");
  q->GetAdrQuestion(q->FindQuestionByShortcut("BOUCLEMARQUE"))->SetTypeQuestion(nuv::kLoopTable);
  EXPECT_FALSE(check.VerifyRoutings(*q, message, index));
  EXPECT_EQ(
      message,
      "Filtre « Marques bues » après BUES : Vous ne pouvez spécifier une valeur à cette question");
}

}  // namespace
}  // namespace duvodi::routing
