// Pairing two questionnaires: loops and kinds that keep questions apart,
// entry codes that meet across widths, the report of what stayed alone,
// and answers carried through the pairing compared with the source
// interviews read by entry code.
#include <gtest/gtest.h>

#include <random>

#include "InvertedFixture.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"

using namespace nuvratools;

namespace {

void EntryCodes(CQuestion& question, std::vector<std::string> codes) {
  for (int r = 0; r < question.GetNbreModalite() && r < static_cast<int>(codes.size()); ++r)
    question.GetAdrModalite(r)->SetEntryCode(codes[static_cast<std::size_t>(r)]);
}

// Every closed question and item loop with entry codes 1, 2, ...; with
// `shift`, response codes moved by 1000 and the order of S's responses
// reversed (entry codes go with their responses).
std::unique_ptr<CQuestionnaire> Coded(int shift) {
  auto q = invtest::MakeLoopSurvey(2, true);
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    CQuestion& question = *q->GetAdrQuestion(i);
    for (int r = 0; r < question.GetNbreModalite(); ++r) {
      question.GetAdrModalite(r)->SetEntryCode(std::to_string(r + 1));
      question.GetAdrModalite(r)->SetCode(question.GetModalite(r).GetCode() + shift);
    }
  }
  if (shift) {
    CQuestion& s = *q->GetAdrQuestion(q->FindQuestionByShortcut("S"));
    auto last = s.RemoveModalite(s.GetNbreModalite() - 1);
    s.InsertModalite(0, std::move(last));
  }
  q->PreparerSaisie();
  return q;
}

std::string ByEntryCode(const CReponse& r, const CQuestionnaire& q) {
  if (!r.EstTypeReponseLisible()) return "-";
  std::string out = std::to_string(r.GetState()) + "|" + r.GetReponse();
  const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
  for (const std::int32_t c : r.GetCodes()) {
    std::string name = std::to_string(c);
    for (int k = 0; k < question.GetNbreModalite(); ++k)
      if (question.GetModalite(k).GetCode() == c) name = "e" + question.GetModalite(k).m_entryCode;
    out += "#" + name;
  }
  return out;
}

}  // namespace

TEST(Match, LoopsAndKindsKeepQuestionsApart) {
  auto source = invtest::MakeLoopSurvey();
  auto target = invtest::MakeLoopSurvey();
  // In the source, A goes into the loop C before it; in the target, N
  // becomes an open question.
  source->GetAdrQuestion(source->FindQuestionByShortcut("A"))->SetLevel(2);
  target->GetAdrQuestion(target->FindQuestionByShortcut("N"))->SetTypeQuestion(nuv::kTypeOpen);
  source->PreparerSaisie();
  target->PreparerSaisie();
  for (const bool byId : {false, true}) {
    QuestionnaireMatch match;
    CMergeSurvey engine;
    if (byId)
      engine.MatchQuestionsById(*source, *target, match);
    else
      engine.MatchQuestionsByShortcut(*source, *target, match);
    for (int j = 0; j < target->GetNbreQuestion(); ++j) {
      const std::string& name = target->GetQuestion(j).GetShortcut();
      const bool alone = name == "A" || name == "N";
      EXPECT_EQ(match.targetToSource.count(j) == 0, alone)
          << name << (byId ? " by id" : " by shortcut");
      if (!alone) {
        EXPECT_EQ(source->GetQuestion(match.targetToSource[j]).GetShortcut(), name);
      }
    }
    // KO sits in two loops, both matched at their depths.
    EXPECT_TRUE(match.targetToSource.count(target->FindQuestionByShortcut("KO")));
  }
  // By position everything pairs, responses of the target's length.
  QuestionnaireMatch match;
  CMergeSurvey().MatchQuestionsByPosition(*source, *target, match);
  EXPECT_EQ(match.targetToSource.size(), static_cast<std::size_t>(target->GetNbreQuestion()));
  EXPECT_EQ(match.targetResponses[target->FindQuestionByShortcut("M")].size(), 5u);
}

TEST(Match, EntryCodesMeetAcrossWidthsNotAcrossCase) {
  auto source = invtest::MakeLoopSurvey();
  auto target = invtest::MakeLoopSurvey();
  // CQ: three responses, no don't-know code after them.
  CQuestion& s = *source->GetAdrQuestion(source->FindQuestionByShortcut("CQ"));
  CQuestion& t = *target->GetAdrQuestion(target->FindQuestionByShortcut("CQ"));
  EntryCodes(s, {"7", "8", "9"});
  EntryCodes(t, {"09", "07", "10"});
  QuestionnaireMatch match;
  CMergeSurvey::MatchResponsesByEntryCode(0, 0, s, t, match);
  EXPECT_EQ(match.sourceResponses[0], (std::map<int, int>{{0, 1}, {2, 0}}));
  EXPECT_EQ(match.targetResponses[0], (std::map<int, int>{{1, 0}, {0, 2}}));
  EntryCodes(s, {"A", "B", "C"});
  EntryCodes(t, {"a", "B", "x"});
  QuestionnaireMatch text;
  CMergeSurvey::MatchResponsesByEntryCode(0, 0, s, t, text);
  EXPECT_EQ(text.sourceResponses[0], (std::map<int, int>{{1, 1}}));
}

TEST(Match, TheReportNamesWhatStayedAlone) {
  auto source = invtest::MakeLoopSurvey();
  auto target = invtest::MakeLoopSurvey();
  auto chapter = std::make_unique<CQuestion>(nuv::kElementChapter, nuv::kTypeUnknown, "CH");
  chapter->SetCodeQuestion(90);
  target->AddQuestion(std::move(chapter));
  target->GetAdrQuestion(target->FindQuestionByShortcut("O"))->SetShortcut("O2");
  CQuestion& a = *target->GetAdrQuestion(target->FindQuestionByShortcut("A"));
  EntryCodes(a, {"5", "6"});
  EntryCodes(*source->GetAdrQuestion(source->FindQuestionByShortcut("A")), {"1", "2"});
  CQuestion& m = *target->GetAdrQuestion(target->FindQuestionByShortcut("M"));
  EntryCodes(m, {"1", "2", "3", "4", "77"});
  EntryCodes(*source->GetAdrQuestion(source->FindQuestionByShortcut("M")),
             {"1", "2", "3", "4", "5"});
  source->PreparerSaisie();
  target->PreparerSaisie();
  QuestionnaireMatch match;
  CMergeSurvey().MatchQuestionsByShortcut(*source, *target, match);
  std::string report;
  const int errors = CMergeSurvey::WriteMatchReport(report, *target, match.targetToSource,
                                                    match.targetResponses, "But", "t.qes");
  EXPECT_EQ(report.substr(0, report.find("\r\n") + 2), "***  \"But\" fichier : 't.qes' ***\r\n");
  EXPECT_NE(report.find("Question 'O2' n'a pas été matchée\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Question 'A': aucune réponse matchée\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Question 'M': réponse 'M4' pas matchée\r\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("CH"), std::string::npos) << report;
  EXPECT_EQ(errors, 3) << report;
  EXPECT_NE(report.find("3 erreur(s) dans \"But\"\r\n\r\n"), std::string::npos) << report;
}

// The codes one by one and through the translations listed once for many
// interviews, which must give the same codes in the same order.
TEST(Match, CodesThroughThePairing) {
  auto q = invtest::MakeLoopSurvey();
  const CQuestion& s = q->GetQuestion(q->FindQuestionByShortcut("S"));
  const CQuestion& m = q->GetQuestion(q->FindQuestionByShortcut("M"));
  std::vector<std::int32_t> sc, mc;
  s.DonnerCodeModalites(sc, true);
  m.DonnerCodeModalites(mc, true);
  // Question 0's third response pairs with the fifth; its second with a
  // position the target does not have; question 1 has no pairing at all.
  const std::map<int, std::map<int, int>> responses{{0, {{2, 4}, {1, 9}}}};
  const struct {
    int question;
    std::vector<std::int32_t> in, out;
  } cases[] = {
      {0, {sc[2], -1, -7}, {mc[4], -1, -12}},
      {0, {sc[2], -1, -8}, {mc[4], -1, -3}},
      {0, {sc[0], -3}, {-3}},  // a response without partner is dropped
      {0, {sc[1], sc[2], sc[2]}, {mc[4], mc[4]}},
      {1, {sc[2], -1, -7}, {-1, -12}},
  };
  CMergeSurvey::CCodeTranslations translations;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "pass " << pass << ", question " << c.question);
      CMergeSurvey::SemiOpenMap semi{{7, 12}}, listedSemi{{7, 12}};
      std::vector<std::int32_t> codes = c.in, listed = c.in;
      CMergeSurvey::TranslateResponseCodes(codes, c.question, s, m, responses, semi);
      translations.Translate(listed, c.question, s, m, responses, listedSemi);
      EXPECT_EQ(codes, c.out);
      EXPECT_EQ(listed, c.out);
      EXPECT_EQ(listedSemi, semi);  // an unknown text is noted the same way
    }
}

// Random interviews of a source copied into a target whose codes and
// response order differ: every answer reads the same by entry code.
TEST(Match, AnswersCarriedThroughThePairing) {
  auto source = Coded(0), target = Coded(1000);
  QuestionnaireMatch match;
  CMergeSurvey().MatchQuestionsByShortcut(*source, *target, match);
  ASSERT_EQ(match.targetToSource.size(), static_cast<std::size_t>(target->GetNbreQuestion()));
  std::mt19937 rng(110);
  CMergeSurvey::SemiOpenMap semi;
  int compared = 0;
  for (int i = 0; i < 40; ++i) {
    CMasqueSaisie from(source.get()), to(target.get());
    invtest::FillRandom(from, rng, i + 1);
    to.Creer(i + 1, 0, false);
    CMergeSurvey::CopyMatchedAnswers(from, *source, to, *target, match, semi);
    ASSERT_EQ(from.GetNbreReponse(), to.GetNbreReponse());
    for (int k = 0; k < from.GetNbreReponse(); ++k) {
      const CReponse& a = from.GetReponse(k);
      if (a.IsIteration() || a.GetQuestionIndex() < 0 ||
          source->GetQuestion(a.GetQuestionIndex()).EstBoucle())
        continue;
      // The item loops' codes moved with their responses; counters did not.
      std::vector<std::int32_t> keys;
      from.GetLoopKeys(k, keys);
      CListe loops;
      source->IsQuestionInLoop(a.GetQuestionIndex(), loops);
      for (std::size_t p = 0; p < keys.size(); ++p)
        if (source->GetQuestion(loops[loops.size() - 1 - p]).GetTypeQuestion() != nuv::kLoopCounter)
          keys[p] += 1000;
      const int at =
          to.FindResponse(target->GetQuestion(a.GetQuestionIndex()).GetCodeQuestion(), keys);
      ASSERT_GE(at, 0);
      EXPECT_EQ(ByEntryCode(to.GetReponse(at), *target), ByEntryCode(a, *source)) << i << "/" << k;
      compared += a.EstTypeReponseLisible() ? 1 : 0;
    }
  }
  EXPECT_GT(compared, 200);
}

// An other-specify text the target lacks is saved into the target's store;
// a save that fails is returned with the store's reason, nothing shown.
TEST(Match, OtherSpecifyTextsPairedByCaption) {
  nuvtest::CTempFolder dir;
  auto source = invtest::MakeLoopSurvey(0, true);
  auto target = invtest::MakeLoopSurvey(0, true);
  const int s = source->FindQuestionByShortcut("S");
  source->GetAdrQuestion(s)->AddSemiOpen(std::make_unique<CSemiOpen>(11, "vélo"));
  source->GetAdrQuestion(s)->AddSemiOpen(std::make_unique<CSemiOpen>(12, "train"));
  target->GetAdrQuestion(s)->AddSemiOpen(std::make_unique<CSemiOpen>(11, "train"));
  target->GetAdrQuestion(s)->AddSemiOpen(std::make_unique<CSemiOpen>(14, "train"));
  const std::string path = dir.File("t.qes");
  {
    CDBStructure db(path);
    ASSERT_TRUE(db.CreateDatabase(target->GetFileVersion()) && db.DoSaveQuestionnaire(*target) &&
                db.DoSaveSemiOpens(*target));
  }
  const std::map<int, int> pairs{{s, s}};
  {
    CDBStructure readOnly(path);
    ASSERT_TRUE(readOnly.Open(true));
    CQuestionnaire copy(*target);
    CMergeSurvey engine;
    CMergeSurvey::SemiOpenMap map;
    EXPECT_FALSE(engine.MapSemiOpenResponses(*source, copy, pairs, readOnly, map));
    EXPECT_FALSE(engine.GetLastError().empty());
  }
  CDBStructure db(path);
  ASSERT_TRUE(db.Open(false));
  CMergeSurvey engine;
  CMergeSurvey::SemiOpenMap map;
  ASSERT_TRUE(engine.MapSemiOpenResponses(*source, *target, pairs, db, map))
      << engine.GetLastError();
  const CQuestion& t = target->GetQuestion(s);
  ASSERT_EQ(t.GetSemiOpenCount(), 3);
  EXPECT_EQ(map[12], 14);  // the later of two equal captions
  EXPECT_EQ(map[11], t.GetSemiOpen(2).GetId());
  EXPECT_GT(map[11], 14);
  EXPECT_EQ(t.GetSemiOpen(2).GetShortCaption(), "vélo");
  // Saved: the file's texts read back hold it.
  CQuestionnaire back;
  ASSERT_TRUE(back.Read(path));
  bool found = false;
  for (const auto& so : back.GetQuestion(s).GetSemiOpens())
    found = found || so->GetShortCaption() == "vélo";
  EXPECT_TRUE(found);
}
