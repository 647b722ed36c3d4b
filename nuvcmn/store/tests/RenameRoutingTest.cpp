// A question renamed in the designer keeps the routing scripts that name it:
// in the session, and once saved in each format and read again, the walk
// gives the same messages, skips and values as before the rename.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/DebugWindow.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/QuestionRename.h"
#include "platform/ui/testing/TestSupport.h"

using nuvtest::SurveyIds;

namespace {

// Script errors the walk reports, as their codes and the names it could not find.
class CErrorLog : public IMasqueDebugWindow {
 public:
  long PostDebugMessage(int message, long, const std::string& text) override {
    if (message == kUnknownShortcutInScript) lines.push_back("unknown " + text);
    return 0;
  }
  long PostScriptError(const SScriptError& error) override {
    lines.push_back("error " + std::to_string(error.code) + " in " + error.script);
    return 0;
  }
  std::vector<std::string> lines;
};

// The fixture survey with routings whose scripts name S and N: messages,
// a skip and a value.
std::unique_ptr<CQuestionnaire> MakeRouted() {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CFiltre& two = nuvtest::AddRouting(*q, SurveyIds::kSingle, CFiltre::kMessage, 0, 11);
  two.SetCondition("??S?? Has {2}");
  two.SetMessage("S deux");
  CFiltre& skip =
      nuvtest::AddRouting(*q, SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kMulti, 11);
  skip.SetCondition("??S?? = {2} Or ??S?? = {3}");
  CFiltre& value =
      nuvtest::AddRouting(*q, SurveyIds::kSingle, CFiltre::kValeurEtCacher, SurveyIds::kNumber, 11);
  value.SetCondition("??S?? HasNone {1}");
  value.SetValueIfTrue("7");
  CFiltre& big = nuvtest::AddRouting(*q, SurveyIds::kOpen, CFiltre::kMessage, 0, 11);
  big.SetCondition("$$N$$ > 5 And Not (??S?? Has {1})");
  big.SetMessage("N grand");
  return q;
}

struct SWalk {
  std::vector<std::string> messages;  // routing messages, then the script errors
  std::vector<std::string> answers;   // by slot: state and answer
  bool operator==(const SWalk&) const = default;
};

// S answered with its second response, N with 25, everything else with its first response or "x".
SWalk Walk(CQuestionnaire& q) {
  CErrorLog log;
  CMasqueSaisie m(&q);
  m.SetDebugWindow(&log);
  SWalk walk;
  if (!m.Creer(1)) return walk;
  CMasqueSaisie::ErrorPtr error;
  while (m.Avancer()) {
    const int slot = m.m_currentPosition;
    const CQuestion& question = q.GetQuestion(m.GetReponse(slot).GetQuestionIndex());
    if (question.GetCodeQuestion() == SurveyIds::kSingle)
      m.StockerReponseModalite(slot, true, {question.GetModalite(1).GetCode()}, error);
    else if (question.GetCodeQuestion() == SurveyIds::kNumber)
      m.StockerReponseNumerique(slot, "25", true, error);
    else if (question.EstAModalite())
      m.StockerReponseModalite(slot, true, {question.GetModalite(0).GetCode()}, error);
    else if (question.EstNumerique())
      m.StockerReponseNumerique(slot, "1", true, error);
    else if (question.EstDate())
      m.StockerReponseDate(slot, "2020-01-02 00:00:00", true, error);
    else if (question.EstOuverte())
      m.StockerReponseOuverte(slot, "x", true, error);
  }
  for (const auto& message : m.GetRoutingMessages()) walk.messages.push_back(message.text);
  walk.messages.insert(walk.messages.end(), log.lines.begin(), log.lines.end());
  for (int k = 0; k < m.GetNbreReponse(); ++k)
    walk.answers.push_back(std::to_string(m.GetReponse(k).GetState()) + ":" +
                           m.GetReponse(k).GetReponse());
  return walk;
}

int IndexOf(const CQuestionnaire& q, int id) {
  int index = -1;
  q.FindQuestionById(id, index);
  return index;
}

TEST(RenameRouting, TheWalkIsTheSameAfterARenameInTheSessionAndInEveryFileFormat) {
  std::unique_ptr<CQuestionnaire> q = MakeRouted();
  const SWalk before = Walk(*q);
  ASSERT_EQ(before.messages, (std::vector<std::string>{"S deux", "N grand"}));

  ASSERT_TRUE(RenameQuestion(*q, IndexOf(*q, SurveyIds::kSingle), "Sexe"));
  ASSERT_TRUE(RenameQuestion(*q, IndexOf(*q, SurveyIds::kNumber),
                             "S"));  // the old name, now another question's
  EXPECT_EQ(Walk(*q), before) << "in the session";

  nuvtest::CTempFolder dir;
  struct SFormat {
    const char* name;
    bool (*save)(CQuestionnaire&, const std::string&);
    bool (*read)(CQuestionnaire&, const std::string&);
  } formats[] = {
      {"r.qex",
       [](CQuestionnaire& s, const std::string& p) { return s.SaveToExchangeFormat(p, ""); },
       [](CQuestionnaire& r, const std::string& p) { return r.ReadFromExchangeFormat(p, ""); }},
      {"r.xml", [](CQuestionnaire& s, const std::string& p) { return s.SaveXMLFile(p); },
       [](CQuestionnaire& r, const std::string& p) { return r.ReadXMLFile(p); }},
      {"r.qes", [](CQuestionnaire& s, const std::string& p) { return s.SaveToQesFormat(p, 1); },
       [](CQuestionnaire& r, const std::string& p) { return r.ReadFromQesFormat(p); }},
  };
  for (const SFormat& f : formats) {
    const std::string path = dir.File(f.name);
    ASSERT_TRUE(f.save(*q, path)) << f.name << ": " << q->GetLastError();
    CQuestionnaire back;
    ASSERT_TRUE(f.read(back, path)) << f.name << ": " << back.GetLastError();
    EXPECT_EQ(back.GetQuestion(IndexOf(back, SurveyIds::kSingle)).GetShortcut(), "Sexe") << f.name;
    EXPECT_EQ(Walk(back), before) << f.name;
  }
}

TEST(RenameRouting, ACompiledScriptDoesNotHideARenameThatBreaksIt) {
  // A rename behind the scripts' back (not through RenameQuestion): the walk
  // of the same session must see the break the saved file would show.
  std::unique_ptr<CQuestionnaire> q = MakeRouted();
  for (int i = 0; i < q->GetNbreFiltre(); ++i) q->GetFiltre(i).GetConditionSafeCompiledStack(*q);
  const SWalk before = Walk(*q);
  q->GetAdrQuestion(IndexOf(*q, SurveyIds::kSingle))->SetShortcut("Sexe");
  const SWalk after = Walk(*q);
  EXPECT_NE(after.messages, before.messages);
  ASSERT_FALSE(after.messages.empty());
  EXPECT_NE(after.messages.back().find("S"), std::string::npos) << after.messages.back();
  // Renamed back, the scripts work again.
  q->GetAdrQuestion(IndexOf(*q, SurveyIds::kSingle))->SetShortcut("S");
  EXPECT_EQ(Walk(*q), before);
}

TEST(RenameRouting, AnActionButtonsScriptKeepsNamingTheRenamedQuestion) {
  std::unique_ptr<CQuestionnaire> q = MakeRouted();
  auto screen = std::make_unique<CEcran>(q.get());
  auto button = std::make_unique<CElement>(kElemActionButton);
  button->SetCodeQuestion(SurveyIds::kNumber);
  button->SetDynamicResource("$$N$$ + Size(??S??)");
  screen->AddElement(std::move(button));
  auto label = std::make_unique<CElement>(kElemLabel);
  label->SetDynamicResource("S");  // not a script: left alone
  screen->AddElement(std::move(label));
  const int at = q->AddEcran(std::move(screen));
  ASSERT_TRUE(RenameQuestion(*q, IndexOf(*q, SurveyIds::kSingle), "Sexe"));
  const CEcran& kept = *q->GetAdrEcran(at);
  std::string shown = kept.GetAdrElement(0)->m_dynamicResource;
  EXPECT_EQ(shown.find("S?"), std::string::npos) << shown;
  CMasqueLanguage(q.get(), SurveyIds::kNumber).TranslateScript(shown, 0);
  EXPECT_EQ(shown, "$$N$$ + Size(??Sexe??)");
  EXPECT_EQ(kept.GetAdrElement(1)->m_dynamicResource, "S");
}

TEST(RenameRouting, ScriptsThatDoNotTranslateStayAsTheyAre) {
  std::unique_ptr<CQuestionnaire> q = MakeRouted();
  CFiltre& typo = nuvtest::AddRouting(*q, SurveyIds::kSingle, CFiltre::kMessage, 0, 11);
  typo.SetCondition("??Nope?? = {1}");
  CFiltre& rw = nuvtest::AddRouting(*q, SurveyIds::kNumber, CFiltre::kScriptNuvra, 0, 10);
  rw.SetValueIfTrue("N = 3");
  EXPECT_EQ(StoreRoutingScriptsById(*q), 5);
  EXPECT_EQ(typo.GetCondition(), "??Nope?? = {1}");
  EXPECT_EQ(q->GetFiltre(0).GetCondition(),
            "??#2?? Has {" + std::to_string(q->GetQuestion(1).GetModalite(1).GetCode()) + "}");
  EXPECT_EQ(rw.GetValueIfTrue().find("N"), std::string::npos) << rw.GetValueIfTrue();
  EXPECT_EQ(StoreRoutingScriptsById(*q), 0);  // already by id
  EXPECT_FALSE(RenameQuestion(*q, 999, "X"));
}

}  // namespace
