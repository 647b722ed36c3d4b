/*
 * Exercises the in-memory questionnaire: lookups, the question tree, unique shortcuts, captions by
 * language, responses, and copying or moving whole models. Most tests start from a fresh
 * MakeFixture() and address its eight questions by zero-based index, so a change to the fixture's
 * order or counts shifts many expected values. Ownership is a recurring theme: questions point
 * back to their questionnaire and responses to their question, and those links are checked again
 * after copies, moves, assignments and removals. Within a test the steps often build on each
 * other, as later checks rely on earlier renames or edits.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "nuvcmn/StaticTools.h"

namespace {

// Copies the list in its own order so that a test can compare the nesting order as well as the
// members. The boolean result is dropped; an empty vector stands for a question outside the loops.
std::vector<int> Loops(const CQuestionnaire& q, int index) {
  CListe l;
  q.IsQuestionInLoop(index, l);
  return std::vector<int>(l.begin(), l.end());
}

}  // namespace

// Pins the counts, ids, languages and question kinds that the other tests take for granted. When
// several tests fail after a fixture change, this is the one to read first.
TEST(Model, FixtureShape) {
  CQuestionnaire q = MakeFixture();
  ASSERT_EQ(q.GetNbreQuestion(), 8);
  EXPECT_EQ(q.m_lastQuestionId, 8);
  EXPECT_EQ(q.m_lastResponseId, 7);
  EXPECT_EQ(q.GetDefaultLanguage(), 1036u);
  EXPECT_EQ(q.GetCurrentLanguage(), 1036u);
  EXPECT_EQ(q.GetLanguage(0).GetAbbreviation(), "FRA");
  EXPECT_TRUE(q.GetLanguage(0).IsDefault());
  EXPECT_EQ(q.GetLanguage(1).GetName(), "English (United Kingdom)");
  EXPECT_TRUE(q.GetQuestion(1).EstFermee());
  EXPECT_TRUE(q.GetQuestion(1).EstAModalite());
  EXPECT_TRUE(q.GetQuestion(2).EstAModalite());  // table loop
  EXPECT_TRUE(q.GetQuestion(3).EstNumeriqueLibre());
  EXPECT_TRUE(q.GetQuestion(4).EstOuverte());
  EXPECT_TRUE(q.GetQuestion(6).EstMultiple());
  EXPECT_TRUE(q.GetQuestion(6).EstCommeUneMultiple());
  EXPECT_TRUE(q.GetQuestion(7).EstDate());
  EXPECT_FALSE(q.GetQuestion(1).EstMultiple());
  // A response knows its question in two ways, by pointer and by stored id, and both must agree
  // with the question that holds it.
  EXPECT_EQ(q.GetQuestion(1).GetModalite(0).GetQuestion(), q.GetAdrQuestion(1));
  EXPECT_EQ(q.GetQuestion(1).GetModalite(0).m_questionId, q.GetQuestion(1).GetCodeQuestion());
}

TEST(Model, LookupsByIndexIdAndShortcut) {
  CQuestionnaire q = MakeFixture();
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    int index = -1;
    ASSERT_TRUE(q.FindQuestionById(q.GetQuestion(i).GetCodeQuestion(), index));
    EXPECT_EQ(index, i);
    ASSERT_TRUE(q.FindQuestionByShortcut(q.GetQuestion(i).GetShortcut(), index));
    EXPECT_EQ(index, i);
    CQuestion* p = nullptr;
    ASSERT_TRUE(q.FindQuestionById(q.GetQuestion(i).GetCodeQuestion(), p));
    EXPECT_EQ(p, q.GetAdrQuestion(i));
  }
  int index = 42;
  EXPECT_FALSE(q.FindQuestionById(999, index));
  // A failed lookup leaves the output untouched, so the 42 set beforehand survives.
  EXPECT_EQ(index, 42);
  EXPECT_FALSE(q.FindQuestionByShortcut("q1", index));  // exact comparison
  EXPECT_EQ(q.FindQuestionByShortcut("nope"), -1);
  EXPECT_EQ(q.GetAdrQuestion(-1), nullptr);
  EXPECT_EQ(q.GetAdrQuestion(8), nullptr);

  // The lookups follow renames, inserts and removals.
  q.GetAdrQuestion(3)->SetShortcut("NUM");
  EXPECT_EQ(q.FindQuestionByShortcut("NUM"), 3);
  // The old name must stop matching as soon as the rename is done, not only the new one start to
  // match.
  EXPECT_EQ(q.FindQuestionByShortcut("Q2"), -1);
  auto extra = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "NEW");
  extra->SetCodeQuestion(q.NewQuestionId());
  // Inserting at the front moves the others up by one, so the question renamed NUM goes from index
  // 3 to 4, and back to 3 after the removal.
  EXPECT_EQ(q.InsertQuestion(0, std::move(extra)), 0);
  EXPECT_EQ(q.FindQuestionByShortcut("NEW"), 0);
  EXPECT_EQ(q.FindQuestionByShortcut("NUM"), 4);
  auto removed = q.RemoveQuestion(0);
  // Removal hands the question to the caller instead of destroying it, with its link to the
  // questionnaire cleared.
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->GetShortcut(), "NEW");
  EXPECT_EQ(removed->GetQuestionnaire(), nullptr);
  EXPECT_EQ(q.FindQuestionByShortcut("NUM"), 3);
  // The inserted question had received id 9, the counter's 8 plus one. After the removal that id
  // must no longer be found.
  EXPECT_EQ(q.FindQuestionById(9, index), false);
  EXPECT_EQ(q.RemoveQuestion(100), nullptr);
  // Adding after a lookup keeps the lookups right.
  auto tail = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "TAIL");
  tail->SetCodeQuestion(500);
  EXPECT_EQ(q.AddQuestion(std::move(tail)), 8);
  EXPECT_EQ(q.FindQuestionByShortcut("TAIL"), 8);
  EXPECT_TRUE(q.FindQuestionById(500, index));
  EXPECT_EQ(index, 8);
  // Adding a question whose id is above the counter raises the counter, so later new ids start
  // beyond 500.
  EXPECT_EQ(q.m_lastQuestionId, 500);
}

TEST(Model, TreeHelpers) {
  CQuestionnaire q = MakeFixture();
  // Spans count descendants at any depth, while the direct counts stop at the first level.
  // Question 2 spans the four questions 3 to 6 but has three direct children, 3, 4 and 5, because
  // 6 belongs to 5.
  const int spans[] = {6, 0, 4, 0, 0, 1, 0, 0};
  const int parents[] = {-1, 0, 0, 2, 2, 2, 5, -1};
  const int direct[] = {2, 0, 3, 0, 0, 1, 0, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(q.DonnerNbreSousQuestion(i), spans[i]) << i;
    EXPECT_EQ(q.GetSubQuestionCount(i), spans[i]) << i;
    EXPECT_EQ(q.GetParentQuestion(i), parents[i]) << i;
    EXPECT_EQ(q.GetDirectSubQuestionCount(i), direct[i]) << i;
  }
  EXPECT_EQ(Loops(q, 6), (std::vector<int>{5, 2}));  // innermost first
  EXPECT_EQ(Loops(q, 3), (std::vector<int>{2}));
  EXPECT_EQ(Loops(q, 5), (std::vector<int>{2}));
  EXPECT_TRUE(Loops(q, 1).empty());
  // A loop question is not inside its own loop; only its descendants are.
  EXPECT_TRUE(Loops(q, 2).empty());
  CListe l;
  EXPECT_FALSE(q.IsQuestionInLoop(7, l));
  EXPECT_TRUE(q.IsQuestionInLoop(6, l));
  EXPECT_TRUE(l.EstElement(2));
  CListe anc;
  q.GetAncestors(6, anc);
  // Ancestors include question 0, which is missing from the loop list of the same question because
  // it is not a loop.
  EXPECT_EQ(anc, (CListe{5, 2, 0}));
  // Bad indexes give neutral answers: no parent (-1) and no sub-questions (0).
  EXPECT_EQ(q.GetParentQuestion(99), -1);
  EXPECT_EQ(q.DonnerNbreSousQuestion(-3), 0);
}

TEST(Model, MakeShortcutUnique) {
  CQuestionnaire q = MakeFixture();
  std::string s = "Q1";
  q.MakeShortcutUnique(s);
  // Numbering starts at 2, the unsuffixed name counting as the first. With Q1_2 also taken further
  // down, the result moves on to Q1_3.
  EXPECT_EQ(s, "Q1_2");
  s = "FREE";
  q.MakeShortcutUnique(s);
  EXPECT_EQ(s, "FREE");
  s = "Q1";
  q.MakeShortcutUnique(s, 1);  // the question itself may keep it
  EXPECT_EQ(s, "Q1");
  q.GetAdrQuestion(7)->SetShortcut("Q1_2");
  s = "Q1";
  q.MakeShortcutUnique(s);
  EXPECT_EQ(s, "Q1_3");
  s = "";
  q.MakeShortcutUnique(s);
  // An empty request becomes "Q", so a question does not end up without a shortcut.
  EXPECT_EQ(s, "Q");

  // In the static form the set plays the part of the questionnaire. Each call adds the name it
  // gives out, which is why three equal requests yield three different names.
  CShortcutSet used;
  std::string a = "NAME", b = "NAME", c = "NAME";
  CQuestionnaire::MakeShortcutUnique(a, used);
  CQuestionnaire::MakeShortcutUnique(b, used);
  CQuestionnaire::MakeShortcutUnique(c, used);
  EXPECT_EQ(a, "NAME");
  EXPECT_EQ(b, "NAME_2");
  EXPECT_EQ(c, "NAME_3");
  EXPECT_EQ(used.size(), 3u);

  // The limit counts characters and never cuts one.
  std::string longName(60, 'x');
  std::string r1, r2;
  CQuestionnaire::MakeShortcutUnique(longName, r1, used, 50);
  CQuestionnaire::MakeShortcutUnique(longName, r2, used, 50);
  EXPECT_EQ(r1, std::string(50, 'x'));
  // The suffix counts towards the limit: 48 kept characters plus the two of "_2" make 50.
  EXPECT_EQ(r2, std::string(48, 'x').append("_2"));
  std::string accents;
  for (int i = 0; i < 30; ++i) accents += "é";
  std::string r3, r4;
  CQuestionnaire::MakeShortcutUnique(accents, r3, used, 10);
  CQuestionnaire::MakeShortcutUnique(accents, r4, used, 10);
  // Each "é" takes two bytes in UTF-8, so ten characters are twenty bytes. A limit applied to
  // bytes would give five characters here, or could split one in the middle.
  EXPECT_EQ(CStaticTools::CharCount(r3), 10u);
  EXPECT_EQ(CStaticTools::CharCount(r4), 10u);
  EXPECT_TRUE(CStaticTools::IsValidUTF8(r4));
  EXPECT_NE(r3, r4);
  // File names: limit 260.
  std::string file(300, 'f'), r5;
  CQuestionnaire::MakeShortcutUnique(file, r5, used, 260);
  EXPECT_EQ(r5.size(), 260u);
  // Many collisions stay unique and within the limit.
  CShortcutSet many;
  // As the numbers grow, the suffix needs more of the ten places: "_100" takes four and leaves six
  // for the base. Cutting the base once to a fixed length would not be enough.
  for (int i = 0; i < 200; ++i) {
    std::string r;
    CQuestionnaire::MakeShortcutUnique("ABCDEFGHIJ", r, many, 10);
    EXPECT_LE(r.size(), 10u);
  }
  EXPECT_EQ(many.size(), 200u);
}

TEST(Model, CreateWorkingSubQuestionnaire) {
  CQuestionnaire q = MakeFixture();
  CQuestionnaire sub;
  std::vector<int> map;
  ASSERT_TRUE(q.CreateWorkingSubQuestionnaire(std::vector<int>{6, 1, 3}, sub, map));
  ASSERT_EQ(sub.GetNbreQuestion(), 3);
  // The map gives, for each position in the new questionnaire, the index in the source. The
  // requested order is kept, not the source order.
  EXPECT_EQ(map, (std::vector<int>{6, 1, 3}));
  EXPECT_EQ(sub.GetQuestion(0), q.GetQuestion(6));
  EXPECT_EQ(sub.GetQuestion(1), q.GetQuestion(1));
  EXPECT_EQ(sub.GetQuestion(2), q.GetQuestion(3));
  EXPECT_EQ(sub.GetQuestion(0).GetQuestionnaire(), &sub);
  EXPECT_EQ(sub.GetQuestion(1).GetModalite(0).GetQuestion(), sub.GetAdrQuestion(1));
  EXPECT_EQ(sub.GetLanguageCount(), 2);
  EXPECT_EQ(sub.GetVersionCount(), 1);
  // Languages and versions come along but revisions do not.
  EXPECT_EQ(sub.GetRevisionCount(), 0);
  EXPECT_EQ(sub.GetCurrentLanguage(), q.GetCurrentLanguage());
  EXPECT_EQ(sub.FindQuestionByShortcut("Q1"), 1);
  // The id counter is carried over even though only three questions are copied, so an id created
  // in the sub-questionnaire does not repeat one of the source.
  EXPECT_EQ(sub.m_lastQuestionId, q.m_lastQuestionId);
  // Editing the sub-questionnaire leaves the source alone.
  sub.GetAdrQuestion(1)->GetAdrModalite(0)->SetShortCaption(1036, "changé");
  EXPECT_EQ(q.GetQuestion(1).GetModalite(0).GetShortCaption(1036), "Marque A");

  // The same output objects are used again. Their earlier contents must be replaced, and the
  // languages are copied even when no question is chosen.
  ASSERT_TRUE(q.CreateWorkingSubQuestionnaire(std::vector<int>{}, sub, map));
  EXPECT_EQ(sub.GetNbreQuestion(), 0);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(sub.GetLanguageCount(), 2);

  // Bad indexes make the call return false with an error text, yet the valid ones are still
  // copied: 2 is kept, 99 and -1 are dropped. Callers must therefore not take false to mean an
  // empty result.
  EXPECT_FALSE(q.CreateWorkingSubQuestionnaire(std::vector<int>{2, 99, -1}, sub, map));
  EXPECT_EQ(sub.GetNbreQuestion(), 1);
  EXPECT_EQ(map, (std::vector<int>{2}));
  EXPECT_FALSE(sub.GetLastError().empty());

  q.GetAdrQuestion(1)->m_responseTable = 2;
  q.GetAdrQuestion(3)->m_responseTable = 1;
  q.GetAdrQuestion(4)->m_responseTable = 2;
  // Tables are listed once each, in order of first use. Questions 1, 3 and 4 give 2, 1, 2, which
  // becomes 2, 1; question 0 adds nothing.
  EXPECT_EQ(q.GetResponseTableList({1, 3, 4, 0}).Tables(), (std::vector<std::int16_t>{2, 1}));
}

TEST(Model, DeepCopyAndMove) {
  CQuestionnaire q = MakeFixture();
  CQuestionnaire copy = q;
  EXPECT_TRUE(copy == q);
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    EXPECT_NE(copy.GetAdrQuestion(i), q.GetAdrQuestion(i));
    EXPECT_EQ(copy.GetQuestion(i).GetQuestionnaire(), &copy);
    for (int r = 0; r < q.GetQuestion(i).GetNbreModalite(); ++r) {
      EXPECT_NE(&copy.GetQuestion(i).GetModalite(r), &q.GetQuestion(i).GetModalite(r));
      // The copied responses must point to the copied question. A member-by-member copy of the
      // pointer would leave them tied to the source and dangling once it is destroyed.
      EXPECT_EQ(copy.GetQuestion(i).GetModalite(r).GetQuestion(), copy.GetAdrQuestion(i));
    }
  }
  copy.GetAdrQuestion(1)->GetAdrModalite(1)->SetEntryCode("X");
  EXPECT_FALSE(copy == q);
  EXPECT_EQ(q.GetQuestion(1).GetModalite(1).GetEntryCode(), "2");
  copy.GetAdrQuestion(1)->GetAdrSemiOpen(0)->m_state = 2;
  EXPECT_EQ(q.GetQuestion(1).GetSemiOpen(0).m_state, 1);

  CQuestionnaire assigned;
  assigned = q;
  EXPECT_TRUE(assigned == q);
  EXPECT_EQ(assigned.FindQuestionByShortcut("Q4"), 6);
  CQuestionnaire moved = std::move(assigned);
  EXPECT_TRUE(moved == q);
  // Moving changes the address of the questionnaire, so the owner pointers in its questions must
  // be set again. The shortcut lookup has to work from the new object too.
  EXPECT_EQ(moved.GetQuestion(0).GetQuestionnaire(), &moved);
  EXPECT_EQ(moved.FindQuestionByShortcut("Q4"), 6);

  // A question copy carries its responses and semi-open answers.
  CQuestion qc = q.GetQuestion(1);
  EXPECT_TRUE(qc == q.GetQuestion(1));
  EXPECT_EQ(qc.GetNbreModalite(), 3);
  EXPECT_EQ(qc.GetModalite(0).GetQuestion(), &qc);
  EXPECT_EQ(qc.GetSemiOpen(0).GetQuestion(), &qc);
  CQuestion assignedQ;
  assignedQ = qc;
  EXPECT_TRUE(assignedQ == qc);
  EXPECT_EQ(assignedQ.GetModalite(2).GetQuestion(), &assignedQ);
  // A copy kept as an undo record can be put back.
  *q.GetAdrQuestion(1) = assignedQ;
  // Assignment replaces the contents of the question but not its place: it stays owned by q,
  // although the copy assigned to it belonged to no questionnaire.
  EXPECT_EQ(q.GetQuestion(1).GetQuestionnaire(), &q);
  EXPECT_EQ(q.GetQuestion(1).GetModalite(0).GetQuestion(), q.GetAdrQuestion(1));
}

TEST(Model, CaptionsByLanguage) {
  CQuestionnaire q = MakeFixture();
  CQuestion* q1 = q.GetAdrQuestion(1);
  EXPECT_EQ(q1->GetLongCaption(), "Quelle marque ?");  // current language 1036
  q.SetCurrentLanguage(2057);
  EXPECT_EQ(q1->GetLongCaption(), "Which brand?");
  EXPECT_EQ(q1->GetModalite(0).GetShortCaption(), "Brand A");
  q1->SetLongCaption("Which brand, please?");
  // The setter without a language writes to the current one, here 2057, and leaves the French text
  // alone.
  EXPECT_EQ(q1->GetLocalisedLongCaption(2057), "Which brand, please?");
  EXPECT_EQ(q1->GetLocalisedLongCaption(1036), "Quelle marque ?");
  // Absent language: the localised form is empty, the other falls back to the default.
  EXPECT_EQ(q1->GetLocalisedLongCaption(1031), "");
  EXPECT_EQ(q1->GetLongCaption(1031), "Quelle marque ?");
  EXPECT_EQ(q1->GetRunTimeCaption(1031), "Quelle marque ?");
  CDWordArray langs;
  std::vector<std::string> longs, shorts;
  q1->GetAllLocalisedTexts(langs, longs, shorts);
  // The three outputs run in parallel: entry 0 of each belongs to 1036, entry 1 to 2057.
  EXPECT_EQ(langs, (CDWordArray{1036, 2057}));
  EXPECT_EQ(shorts[0], "Q1 court");
  // A detached object uses the neutral slot.
  CModalite m(5, "neutral");
  EXPECT_EQ(m.GetShortCaption(), "neutral");
  EXPECT_EQ(m.GetShortCaption(1036), "neutral");
  EXPECT_EQ(m.GetLocalisedShortCaption(1036), "");
  EXPECT_EQ(CQuestion().GetRunTimeCaption(1036), "");
}

TEST(Model, ResponsesOperations) {
  CQuestionnaire q = MakeFixture();
  CQuestion* q1 = q.GetAdrQuestion(1);
  std::vector<std::int32_t> codes;
  q1->DonnerCodeModalites(codes);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 2, 3}));
  std::vector<std::int32_t> order{3, 1, -1, 77};
  q1->TransformCodeIntoOrder(order);
  // Codes become one-based positions among the responses. Code 3 is the third response, -1 passes
  // through unchanged, and the unknown 77 becomes 0.
  EXPECT_EQ(order, (std::vector<std::int32_t>{3, 1, -1, 0}));
  ObArray<CModalite> copies;
  q1->DonnerModalites(copies);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_NE(copies[0].get(), q1->GetAdrModalite(0));
  EXPECT_TRUE(*copies[0] == q1->GetModalite(0));
  CObjet::DeleteArray(copies);
  EXPECT_TRUE(copies.empty());
  std::vector<CModalite*> raw;
  q1->DonnerModalites(raw);
  ASSERT_EQ(raw.size(), 3u);
  EXPECT_EQ(raw[2]->m_code, 3);
  // The raw pointers are copies owned by the caller. This call frees them and empties the vector,
  // so no dangling pointers stay behind.
  CObjet::DetruireTableau(raw);
  EXPECT_TRUE(raw.empty());
  // Assigning a response of another question keeps the owner.
  CQuestion* q4 = q.GetAdrQuestion(6);
  *q1->GetAdrModalite(0) = q4->GetModalite(0);
  // Assigning copies the content only. The owner and the question id stay those of the receiving
  // question, otherwise the response would claim to belong to q4.
  EXPECT_EQ(q1->GetModalite(0).GetQuestion(), q1);
  EXPECT_EQ(q1->GetModalite(0).GetShortCaption(1036), "Rouge");
  EXPECT_EQ(q1->GetModalite(0).m_questionId, q1->GetCodeQuestion());
  *q1->GetAdrModalite(0) = CModalite(1, "");
  // Puts the captions and entry code back, because the entry code and sorting checks below expect
  // the original values.
  q1->GetAdrModalite(0)->SetShortCaption(1036, "Marque A");
  q1->GetAdrModalite(0)->SetShortCaption(2057, "Brand A");
  q1->GetAdrModalite(0)->SetEntryCode("1");
  int index = -1;
  EXPECT_TRUE(q1->FindModaliteById(2, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(q1->FindModaliteById(42, index));
  std::vector<std::string> entry;
  EXPECT_TRUE(q1->GetStandardEntryCodes(entry));
  EXPECT_EQ(entry, (std::vector<std::string>{"1", "2", "9"}));
  int width = 0;
  q1->GetExportEntryCodes(entry, width, "99", "-3", true);
  // The two extra codes go after the responses' own, "-3" before "99" although they are passed the
  // other way round. The width is that of the longest code, two characters.
  EXPECT_EQ(entry, (std::vector<std::string>{"1", "2", "9", "-3", "99"}));
  EXPECT_EQ(width, 2);
  q1->SortModalites(2057);
  EXPECT_EQ(q1->GetModalite(0).GetShortCaption(2057), "Brand A");
  EXPECT_EQ(q1->GetModalite(2).GetShortCaption(2057), "None");
  auto removed = q1->RemoveModalite(0);
  EXPECT_EQ(removed->m_code, 1);
  EXPECT_EQ(q1->GetNbreModalite(), 2);
  // Insertion takes a raw pointer and the question becomes its owner, so the unique_ptr must
  // release it first or the response would be freed twice.
  q1->InsertModalite(0, removed.release());
  EXPECT_EQ(q1->GetModalite(0).m_code, 1);
  EXPECT_EQ(q1->GetModalite(0).GetQuestion(), q1);

  // Linked responses.
  q4->m_linkType = 1;
  q4->m_linkSource = q1->GetCodeQuestion();
  // The link is by question id, not index. The total is q4's own responses plus the three of q1.
  EXPECT_EQ(q4->GetNbreModaliteIncludingLinkedQuestions(), 5);
  q4->DonnerCodeModalites(codes, true);
  EXPECT_EQ(codes.size(), 5u);
  q1->m_linkType = 1;  // a cycle stops
  q1->m_linkSource = q4->GetCodeQuestion();
  // With the two questions linked to each other, the walk must not come back to one it has already
  // counted. The total stays 5 and the call ends.
  EXPECT_EQ(q4->GetNbreModaliteIncludingLinkedQuestions(), 5);
}

TEST(Model, DatesVersionsRevisionsErrors) {
  // Mode 0 joins the whole days of the date to the day fraction of the time, 36526 + 0.25. Mode 1
  // keeps only the days and mode 2 only the fraction, so 1.25 gives 0.25.
  EXPECT_DOUBLE_EQ(CQuestion::CombineDateTime(0, 36526.9, 0.25), 36526.25);
  EXPECT_DOUBLE_EQ(CQuestion::CombineDateTime(1, 36526.9, 0.25), 36526.0);
  EXPECT_DOUBLE_EQ(CQuestion::CombineDateTime(2, 36526.9, 1.25), 0.25);
  CQuestionnaire q = MakeFixture();
  EXPECT_EQ(q.GetQuestion(7).FormatDateTime(36526.5, 1036), "01/01/2000");
  CQuestion dt;
  // The fraction .5 is noon. A default question shows date and time, while question 7 above shows
  // the date alone for the same value.
  EXPECT_EQ(dt.FormatDateTime(36526.5, 1033), "1/1/2000 12:00:00");
  EXPECT_EQ(dt.FormatDateTime(nuv::kNotSet, 1033), "");
  EXPECT_EQ(q.FindVersionById(1), 0);
  EXPECT_EQ(q.FindVersionById(2), -1);
  EXPECT_EQ(q.GetVersionListText({1}, "Tous les scénarios"), "V1");
  EXPECT_EQ(q.GetVersionListText({}, "Tous les scénarios"), "Tous les scénarios");
  CRevision* r = q.GetAdrRevision(0);
  r->ModifyQuestion(3);
  r->ModifyQuestion(3);
  r->ModifyModality(1001);
  EXPECT_EQ(r->m_questions, (std::vector<std::int32_t>{3}));
  EXPECT_TRUE(r->IsModalityModified(1001));
  EXPECT_FALSE(r->IsRoutingModified(1));
  EXPECT_EQ(q.GetErrorMessage(1036, 2), "Répondez, s'il vous plaît !");
  // The custom text exists for 1036 only, so 2057 falls back to the standard message.
  EXPECT_EQ(q.GetErrorMessage(2057, 2), CQuestionnaire::GetStandardErrorMessage(2057, 2));
  // Custom messages are keyed by language times 100 plus the message number: 1036 and 2 give
  // 103602.
  EXPECT_EQ(q.GetCustomErrorMessages().count(1036 * 100 + 2), 1u);
  q.SetCustomErrorMessage(1036, 2, CQuestionnaire::GetStandardErrorMessage(1036, 2));
  // Setting a text equal to the standard one removes the custom entry instead of storing a
  // duplicate.
  EXPECT_TRUE(q.GetCustomErrorMessages().empty());
  for (int k = 2; k <= 26; ++k) EXPECT_FALSE(CQuestionnaire::GetStandardErrorMessage(1036, k).empty()) << k;
  EXPECT_EQ(CQuestionnaire::GetStandardErrorMessage(1036, 27), "");
  std::string abbr;
  EXPECT_EQ(CQuestionnaire::GetErrorLanguageFromLanguage(0x040C, &abbr), 1);
  EXPECT_EQ(abbr, "FRA");
  EXPECT_EQ(CQuestionnaire::GetErrorLanguageFromLanguage(0x0407), 2);
  EXPECT_EQ(CQuestionnaire::GetErrorLanguageFromLanguage(0x0410), 3);
  EXPECT_EQ(CQuestionnaire::GetErrorLanguageFromLanguage(0x0C0A), 4);
  EXPECT_EQ(CQuestionnaire::GetErrorLanguageFromLanguage(2057, &abbr), 0);
  EXPECT_EQ(abbr, "ENG");
  EXPECT_EQ(CQuestionnaire::MakeNewName(0x5F00ABCD), "nuv5F00ABCD");
  std::int32_t major, minor;
  CQuestionnaire::GetNewestFileVersion(major, minor);
  EXPECT_GE(major * 100 + minor, 500);
}

TEST(Model, LanguagesTable) {
  ObArray<CLanguage> all;
  CLanguage::GetWindowsLanguages(all);
  ASSERT_GT(all.size(), 40u);
  bool found = false;
  for (const auto& l : all)
    if (l->m_id == 0x040C) {
      found = true;
      EXPECT_EQ(l->m_iso639, "fr");
      EXPECT_EQ(l->m_iso3166, "FR");
    }
  EXPECT_TRUE(found);
  CLanguage::QuickSort(all);
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1]->m_name, all[i]->m_name);
  CObjet::DeleteArray(all);
  EXPECT_TRUE(all.empty());
  CLanguage unknown(0x7777);
  // An unknown id still gets an abbreviation, "L" followed by the id in decimal: 0x7777 is 30583.
  EXPECT_EQ(unknown.GetAbbreviation(), "L30583");
  CQuestionnaire q;
  q.AddLanguage(new CLanguage(2057));
  q.AddLanguage(new CLanguage(1036, true));
  EXPECT_EQ(q.GetDefaultLanguage(), 1036u);
  EXPECT_FALSE(q.GetLanguage(0).IsDefault());
  // Current and default are separate: the first language added becomes the current one, even
  // though the second is flagged as default.
  EXPECT_EQ(q.GetCurrentLanguage(), 2057u);
  CQuestionnaire other;
  other.CopyLanguageInformation(q);
  EXPECT_EQ(other.GetLanguageCount(), 2);
  EXPECT_EQ(other.GetDefaultLanguage(), 1036u);
  q.DeleteLanguages();
  EXPECT_EQ(q.GetLanguageCount(), 0);
}
