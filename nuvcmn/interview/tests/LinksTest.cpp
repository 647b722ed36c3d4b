// Linked questions, validity routings and values set by action buttons.
#include <gtest/gtest.h>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using Err = CMasqueSaisie::ErrorPtr;
using nuvtest::AddElement;

namespace {

enum : int {
  kSource = 1, kLinked = 2, kChained = 3, kLoop = 4, kInLoopSource = 5, kInLoopLinked = 6, kNumber = 7, kLinkedLoop = 8
};

// S (4 responses, the 4th exclusive, multiple); T linked to S with one own
// response; U linked to T; loop L (2 items) { LS (3 responses), LT linked to LS };
// number N.
struct LinksTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = std::make_unique<CQuestionnaire>();
  std::unique_ptr<CMasqueSaisie> m;

  void SetUp() override {
    using namespace nuv;
    q->AddLanguage(std::make_unique<CLanguage>(1036, true));
    q->SetCurrentLanguage(1036);
    CQuestion* s = AddElement(*q, kSource, kElementQuestion, kTypeClosed, 1, "S", 4);
    s->m_multiple = true;
    s->m_maxResponses = 4;
    s->GetAdrModalite(3)->SetExclusive(true);
    CQuestion* t = AddElement(*q, kLinked, kElementQuestion, kTypeClosed, 1, "T", 1);
    t->m_linkSource = kSource;
    CQuestion* u = AddElement(*q, kChained, kElementQuestion, kTypeClosed, 1, "U", 0);
    u->m_linkSource = kLinked;
    AddElement(*q, kLoop, kElementLoop, kLoopTable, 1, "L", 2);
    AddElement(*q, kInLoopSource, kElementQuestion, kTypeClosed, 2, "LS", 3);
    CQuestion* lt = AddElement(*q, kInLoopLinked, kElementQuestion, kTypeClosed, 2, "LT", 0);
    lt->m_linkSource = kInLoopSource;
    lt->m_linkType = 2;
    CQuestion* n = AddElement(*q, kNumber, kElementQuestion, kTypeNumeric, 1, "N");
    n->m_minimum = 0;
    n->m_maximum = 100;
    CQuestion* loop = AddElement(*q, kLinkedLoop, kElementLoop, kLoopTable, 1, "LK", 0);
    loop->m_linkSource = kSource;
    loop->m_linkType = 2;
    AddElement(*q, 9, kElementQuestion, kTypeOpen, 2, "LKO");
    m = std::make_unique<CMasqueSaisie>(q.get());
    ASSERT_TRUE(m->Creer(7));
  }
  CQuestion& Q(int id) {
    int index = -1;
    q->FindQuestionById(id, index);
    return *q->GetAdrQuestion(index);
  }
  std::int32_t Code(int id, int k) { return Q(id).GetModalite(k).GetCode(); }
  int Slot(int id) { return m->TrouverCodeQuestion(id, 2, -1); }
  void Answer(int slot, std::vector<std::int32_t> codes) {
    Err e;
    ASSERT_TRUE(m->StockerReponseModalite(slot, false, codes, e));
  }
  // The excluded flags of a question's full response list, as 0/1 digits.
  std::string Excluded(int id, int slot = -1) {
    std::vector<std::int32_t> codes;
    Q(id).DonnerCodeModalites(codes, true);
    std::string out;
    for (auto f : m->IntegrerLiaison(slot >= 0 ? slot : Slot(id), codes)) out += f ? '1' : '0';
    return out;
  }
};

TEST_F(LinksTest, EachLinkTypeExcludesItsResponses) {
  // T's list: its own response, then S's four. S answered with r1 and r3.
  Answer(Slot(kSource), {Code(kSource, 0), Code(kSource, 2)});
  struct Case {
    int type;
    const char* excluded;
  } cases[] = {
      {0, "0"},      // no link: its own response only
      {1, "00000"},  // all responses
      {2, "00101"},  // selected at the source: r2 and r4 go
      {3, "01010"},  // not selected: r1 and r3 go
      {6, "00100"},  // selected, keeping the exclusive r4
      {7, "01010"},  // not selected, r4 is not selected anyway
      {5, "00000"},  // never produced: no effect
  };
  for (const Case& c : cases) {
    Q(kLinked).m_linkType = static_cast<std::int16_t>(c.type);
    EXPECT_EQ(Excluded(kLinked), c.excluded) << "link type " << c.type;
  }
}

TEST_F(LinksTest, UnansweredSourceLeavesOnlyWhatNotSelectedKeeps) {
  Q(kLinked).m_linkType = 2;
  EXPECT_EQ(Excluded(kLinked), "01111");
  Q(kLinked).m_linkType = 3;
  EXPECT_EQ(Excluded(kLinked), "00000");
}

TEST_F(LinksTest, SelectedInAllFollowsTheWholeChain) {
  // U takes T's responses (T's own, then S's); T takes S's.
  Q(kLinked).m_linkType = 1;
  Q(kChained).m_linkType = 4;
  Answer(Slot(kSource), {Code(kSource, 0), Code(kSource, 1)});
  Answer(Slot(kLinked), {Code(kSource, 1), Code(kLinked, 0)});
  // S's r2 is the only one chosen at both T and S; T's own response was chosen at T.
  EXPECT_EQ(Excluded(kChained), "01011");
  Q(kChained).m_linkType = 2;  // one step only: what T chose
  EXPECT_EQ(Excluded(kChained), "01011");
  Answer(Slot(kLinked), {Code(kSource, 0)});
  EXPECT_EQ(Excluded(kChained), "10111");
  Q(kChained).m_linkType = 4;
  EXPECT_EQ(Excluded(kChained), "10111");
}

TEST_F(LinksTest, InsideALoopTheSourceOfTheSameIterationCounts) {
  int loop = Slot(kLoop);
  int first = m->FindResponse(kInLoopSource, {Code(kLoop, 0)});
  int second = m->FindResponse(kInLoopSource, {Code(kLoop, 1)});
  ASSERT_GT(first, loop);
  ASSERT_GT(second, first);
  Answer(first, {Code(kInLoopSource, 0)});
  Answer(second, {Code(kInLoopSource, 2)});
  EXPECT_EQ(Excluded(kInLoopLinked, m->FindResponse(kInLoopLinked, {Code(kLoop, 0)})), "011");
  EXPECT_EQ(Excluded(kInLoopLinked, m->FindResponse(kInLoopLinked, {Code(kLoop, 1)})), "110");
}

TEST_F(LinksTest, ALoopLinkedToAQuestionKeepsTheItemsChosenThere) {
  Answer(Slot(kSource), {Code(kSource, 1), Code(kSource, 3)});
  EXPECT_EQ(Excluded(kLinkedLoop), "1010");
  Q(kLinkedLoop).m_linkType = 3;
  EXPECT_EQ(Excluded(kLinkedLoop), "0101");
}

TEST_F(LinksTest, CodesTheLinkDoesNotBringAreNeverExcluded) {
  Q(kLinked).m_linkType = 2;
  std::vector<std::int32_t> codes{-1, -3, Code(kLinked, 0), Code(kSource, 0), 9999};
  EXPECT_EQ(m->IntegrerLiaison(Slot(kLinked), codes), (std::vector<std::uint8_t>{0, 0, 0, 1, 0}));
  // Out-of-range positions and empty lists touch nothing.
  std::uint8_t flags[2] = {0, 0};
  m->IntegrerLiaison(-1, codes.data(), flags, 2);
  m->IntegrerLiaison(m->GetNbreReponse(), codes.data(), flags, 2);
  EXPECT_EQ(flags[0] + flags[1], 0);
}

TEST_F(LinksTest, ValidityRoutingsRefuseWithTheirMessage) {
  auto add = [&](std::int16_t kind, const char* condition, const char* message, bool blocking, bool deleted = false) {
    auto f = std::make_unique<CFiltre>();
    f->SetCodeQuestionDepart(kNumber);
    f->SetTypeFiltre(CFiltre::kMessage);
    f->m_conditionKind = kind;
    f->SetCondition(condition);
    f->SetMessage(message);
    f->m_blockingMessage = blocking;
    f->SetDeleted(deleted);
    f->m_orderNumber = q->GetNbreFiltre();
    q->AddFiltre(std::move(f));
  };
  add(11, "$$N$$ > 90", "ignored", true, true);
  add(11, "$$N$$ > 50", "Trop grand : $$N$$", true);
  add(11, "$$N$$ > 20", "Vérifiez", false);
  // A routing of another kind at the same question is no validity check.
  auto go = std::make_unique<CFiltre>();
  go->SetCodeQuestionDepart(kNumber);
  go->SetTypeFiltre(CFiltre::kAllerA);
  go->SetCodeQuestionArrivee(-1);
  q->AddFiltre(std::move(go));

  struct Case {
    const char* value;
    bool ok;
    const char* message;
    bool blocking;
  } cases[] = {{"10", true, "", false}, {"30", false, "Vérifiez", false}, {"60", false, "Trop grand : 60", true},
               {"95", false, "Trop grand : 95", true}};
  int slot = Slot(kNumber);
  for (const Case& c : cases) {
    Err e;
    ASSERT_TRUE(m->StockerReponseNumerique(slot, c.value, true, e));
    Err error;
    EXPECT_EQ(m->IsValidityFilterOK(slot, error), c.ok) << c.value;
    if (c.ok) {
      EXPECT_FALSE(error);
      continue;
    }
    ASSERT_TRUE(error) << c.value;
    EXPECT_EQ(error->m_message, c.message);
    EXPECT_EQ(error->m_blocking != 0, c.blocking);
    Err generation;
    EXPECT_EQ(m->IsValidityFilterOK(slot, 2, generation), c.ok);
  }
}

TEST_F(LinksTest, ActionButtonsStoreTheScriptValue) {
  int number = Slot(kNumber);
  int source = Slot(kSource);
  Answer(source, {Code(kSource, 1)});
  EXPECT_TRUE(m->SetValueFromScript(number, "12 * 3"));
  EXPECT_EQ(m->GetReponse(number).GetReponse(), "36");
  EXPECT_EQ(m->GetReponse(number).GetState(), CReponse::kStored);
  EXPECT_TRUE(m->IsModified());
  std::string set = "{" + std::to_string(Code(kSource, 0)) + " ; " + std::to_string(Code(kSource, 2)) + "}";
  EXPECT_TRUE(m->SetValueFromScript(source, set));
  EXPECT_EQ(m->GetReponse(source).GetCodes(), (std::vector<std::int32_t>{Code(kSource, 0), Code(kSource, 2)}));
  // A script that does not compile or run leaves the answer as it was.
  EXPECT_FALSE(m->SetValueFromScript(number, "12 +"));
  EXPECT_FALSE(m->SetValueFromScript(number, "1 / 0"));
  EXPECT_FALSE(m->SetValueFromScript(number, ""));
  EXPECT_EQ(m->GetReponse(number).GetReponse(), "36");
  // Nothing to store into: a loop's slot or no slot at all.
  EXPECT_FALSE(m->SetValueFromScript(Slot(kLoop), "1"));
  EXPECT_FALSE(m->SetValueFromScript(-1, "1"));
}

}  // namespace
