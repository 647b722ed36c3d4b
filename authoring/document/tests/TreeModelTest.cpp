// The headless tree helpers: the icon rule, the order of saved positions,
// branch copies with their media, routings and screens, the merge, and the
// question clipboard's block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "authoring/document/DuvodiStrings.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/document/QuestionnaireUtility.h"
#include "authoring/document/TreePosition.h"
#include "authoring/document/UtilArbreModel.h"
#include "authoring/views/DocumentPrompts.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {
// The questions asked come from the program's string table and show as
// message boxes, as the designer shows them.
class CStringsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    RegisterDuvodiStrings();
    m_prompts = std::make_unique<CDocumentPrompts>();
  }
  void TearDown() override { m_prompts.reset(); }

 private:
  std::unique_ptr<CDocumentPrompts> m_prompts;
};
const auto* const kStrings = ::testing::AddGlobalTestEnvironment(new CStringsEnvironment);
}  // namespace

namespace {

CQuestion* Add(CQuestionnaire& q, const char* shortcut, int level, std::int16_t element = nuv::kElementQuestion) {
  auto question = std::make_unique<CQuestion>(element, nuv::kTypeClosed, shortcut);
  question->SetCodeQuestion(q.NewQuestionId());
  question->SetLevel(static_cast<std::int16_t>(level));
  CQuestion* raw = question.get();
  q.AddQuestion(std::move(question));
  return raw;
}

int AddResource(CQuestionnaire& q, const char* name) {
  auto r = std::make_unique<CMediaResource>();
  r->SetName(name);
  return q.AddResource(std::move(r));
}

std::vector<std::string> Shortcuts(const CQuestionnaire& q) {
  std::vector<std::string> s;
  for (const auto& question : q.GetQuestions()) s.push_back(question->GetShortcut() + ":" + std::to_string(question->GetLevel()));
  return s;
}

}  // namespace

TEST(QuestionIcon, FollowsElementTypeMarkersAndVisibility) {
  struct Case { std::int16_t element, type; int marker1, marker2; bool visible; int icon; };
  const Case cases[] = {
      {0, 1, 0, 0, true, 1},   {1, 1, 0, 0, true, 3},  {1, 1, 0, 0, false, 15}, {1, 1, 1, 1, true, 5},
      {1, 1, 0, 1, true, 4},   {1, 3, 0, 0, true, 7},  {1, 4, 0, 0, true, 6},   {1, 5, 0, 0, true, 2},
      {1, 6, 0, 0, true, 4},   {1, 7, 0, 0, false, 16}, {1, 2, 0, 0, true, 0},  {5, 1, 0, 0, true, 0},
      {2, 2, 0, 0, true, 10},  {2, 3, 0, 0, true, 9},  {2, 4, 0, 0, true, 11},  {2, 1, 0, 0, false, 20},
  };
  for (const Case& c : cases) {
    CQuestion q(c.element, c.type, "Q");
    q.m_closedMarker1 = c.marker1;
    q.m_closedMarker2 = c.marker2;
    q.m_visible = c.visible;
    EXPECT_EQ(GetQuestionImageIndex(q), c.icon) << c.element << "/" << c.type;
  }
}

TEST(SortTreePositions, ParentsComeBeforeChildrenAndSiblingsInOrder) {
  CTreePosition second(3, 1, 2), first(2, 1, -1), parent(1, -1, -1);
  std::vector<CTreePosition*> v{&second, &first, &parent};
  SortTreePositions(v);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0], &parent);
  EXPECT_EQ(v[1], &first);
  EXPECT_EQ(v[2], &second);
}

TEST(SortTreePositions, OrphansChainAfterOthersAndOutsideLast) {
  CTreePosition out1(9, -2, -1), orphanA(5, 99, -1), top(1, -1, -1), orphanB(6, 99, 5), out2(8, -2, -1);
  std::vector<CTreePosition*> v{&out1, &orphanA, &top, &orphanB, &out2};
  SortTreePositions(v);
  std::vector<CTreePosition*> expected{&top, &orphanA, &orphanB, &out1, &out2};
  EXPECT_EQ(v, expected);
}

TEST(SortTreePositions, EqualClaimsBecomeAChainInArrayOrder) {
  CTreePosition a(4, -1, -1), b(7, -1, -1);
  std::vector<CTreePosition*> v{&a, &b};
  SortTreePositions(v);
  EXPECT_EQ(v[0], &a);
  EXPECT_EQ(v[1], &b);
  EXPECT_EQ(b.m_previous, 4);
}

TEST(CopyBranchQuestions, LevelsFollowTheBranchAndExistingIdsAreSkipped) {
  CQuestionnaire source, target;
  Add(source, "C", 1, nuv::kElementChapter);
  Add(source, "Q1", 2);
  Add(source, "Q2", 3);
  CTreeBranch branch{{0, 1, 2}, {0, 1, 2}};
  CopyBranchQuestions(target, source, branch, 1, nullptr, nullptr, true, true);
  CTreeBranch again{{1}, {0}};
  CopyBranchQuestions(target, source, again, 1, nullptr, nullptr, true, true);
  EXPECT_EQ(Shortcuts(target), (std::vector<std::string>{"C:1", "Q1:2", "Q2:3"}));
  EXPECT_TRUE(target.GetQuestion(1).m_modified);

  // From a root without a question: its children stand at level 1; an item
  // without a question inside a branch passes its level on.
  CQuestionnaire fromRoot;
  std::vector<int> list;
  CopyBranchQuestions(fromRoot, source, CTreeBranch{{INT32_MIN, 2, 0, 1}, {0, 1, 1, 2}}, 0, nullptr, &list, true, false);
  EXPECT_EQ(Shortcuts(fromRoot), (std::vector<std::string>{"Q2:1", "C:1", "Q1:2"}));
  EXPECT_EQ(list, (std::vector<int>{2, 0, 1}));
  CQuestionnaire passed;
  CopyBranchQuestions(passed, source, CTreeBranch{{-5, 1}, {0, 1}}, 1, nullptr, nullptr, true, true);
  EXPECT_EQ(Shortcuts(passed), (std::vector<std::string>{"Q1:1"}));
}

TEST(CopyResourceOnce, CopiesEachResourceOnce) {
  CQuestionnaire source, target;
  AddResource(source, "a");
  AddResource(source, "b");
  CResourceMap map;
  EXPECT_EQ(CopyResourceOnce(1, target, source, map), 0);
  EXPECT_EQ(CopyResourceOnce(1, target, source, map), 0);
  EXPECT_EQ(CopyResourceOnce(0, target, source, map), 1);
  EXPECT_EQ(CopyResourceOnce(-1, target, source, map), -1);
  EXPECT_EQ(CopyResourceOnce(7, target, source, map), -1);
  ASSERT_EQ(target.GetResourceCount(), 2);
  EXPECT_EQ(target.GetResource(0).GetName(), "b");
}

namespace {

// Q1 starts a routing and has a screen that shows a picture; Q2 neither.
struct CSourceWithParts {
  CQuestionnaire q;
  CSourceWithParts() {
    CQuestion* q1 = Add(q, "Q1", 1);
    Add(q, "Q2", 1);
    AddResource(q, "unused");
    const int picture = AddResource(q, "pic");
    q1->AddModalite(std::make_unique<CModalite>(1, "yes"));
    q1->GetAdrModalite(0)->m_picture = picture;
    auto routing = std::make_unique<CFiltre>();
    routing->SetCodeQuestionDepart(q1->GetCodeQuestion());
    q.AddFiltre(std::move(routing));
    auto group = std::make_unique<CScreenGroup>();
    group->SetName("Web");
    const int g = q.AddScreenGroup(std::move(group));
    for (int s = 0; s < 2; ++s) {
      auto screen = std::make_unique<CEcran>(&q);
      auto element = std::make_unique<CElement>();
      element->SetCodeQuestion(q1->GetCodeQuestion());
      element->SetResource(picture);
      screen->AddElement(std::move(element));
      auto other = std::make_unique<CElement>();
      other->SetCodeQuestion(q.GetQuestion(1).GetCodeQuestion());
      screen->AddElement(std::move(other));
      screen->SetGroup(g);
      q.GetAdrScreenGroup(g)->AddScreen(q.AddEcran(std::move(screen)));
    }
  }
};

}  // namespace

TEST(CopyQuestionsWithRoutingsAndScreens, AsksOnceEachAndCopiesWhatWasAccepted) {
  CSourceWithParts source;
  auto& prompter = nuvtest::Prompter();
  prompter.AnswerMessage(IDNO, "filtres");
  prompter.AnswerMessage(IDYES, "écrans");
  CQuestionnaire target;
  CopyQuestionsWithRoutingsAndScreens(target, source.q, {CTreeBranch{{0}, {0}}});
  EXPECT_EQ(prompter.Pending(), 0u);
  EXPECT_EQ(Shortcuts(target), (std::vector<std::string>{"Q1:1"}));
  EXPECT_EQ(target.GetNbreFiltre(), 0);
  ASSERT_EQ(target.GetNbreEcran(), 2);
  // The element of Q2, which did not come, is dropped; both screens share one copied picture.
  ASSERT_EQ(target.GetEcran(0).GetNbreElement(), 1);
  EXPECT_EQ(target.GetResourceCount(), 1);
  EXPECT_EQ(target.GetResource(0).GetName(), "pic");
  EXPECT_EQ(target.GetEcran(1).GetAdrElement(0)->GetResource(), 0);
  EXPECT_EQ(target.GetQuestion(0).GetModalite(0).m_picture, 0);
  ASSERT_EQ(target.GetScreenGroupCount(), 1);
  EXPECT_EQ(target.GetScreenGroup(0).GetName(), "Web");
  EXPECT_EQ(target.GetScreenGroup(0).GetScreensCount(), 2);
}

TEST(CopyQuestionsWithRoutingsAndScreens, AsksNothingForQuestionsWithoutParts) {
  CSourceWithParts source;
  Add(source.q, "Q3", 1);
  CQuestionnaire target;
  CopyQuestionsWithRoutingsAndScreens(target, source.q, {CTreeBranch{{2}, {0}}});
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
  EXPECT_EQ(target.GetNbreEcran(), 0);
}

TEST(QuestionnaireUtility, CopyBranchAsksOnlyWhenTheSourceHasTheParts) {
  CQuestionnaire plain, target;
  Add(plain, "A", 1);
  CQuestionnaireUtility::CopyBranch(plain, target, CTreeBranch{{0}, {0}}, 1, true, true, true);
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
  EXPECT_EQ(target.GetNbreQuestion(), 1);
  EXPECT_FALSE(CQuestionnaireUtility::ScreensConcernQuestions(target, plain));
}

TEST(AppendQuestionnaire, GivesNewIdsAndFollowsThemInRoutingsAndScreens) {
  CSourceWithParts source;
  CQuestionnaire target = source.q;
  const CAppendResult r = AppendQuestionnaire(target, source.q);
  EXPECT_EQ(r.firstQuestion, 2);
  EXPECT_EQ(r.questions, 2);
  EXPECT_EQ(r.routings, 1);
  EXPECT_EQ(r.screens, 2);
  const CQuestion& pasted = target.GetQuestion(2);
  EXPECT_NE(pasted.GetCodeQuestion(), source.q.GetQuestion(0).GetCodeQuestion());
  EXPECT_NE(pasted.GetShortcut(), "Q1");
  EXPECT_EQ(target.GetFiltre(1).GetCodeQuestionDepart(), pasted.GetCodeQuestion());
  EXPECT_EQ(target.GetEcran(2).GetAdrElement(0)->GetCodeQuestion(), pasted.GetCodeQuestion());
  EXPECT_EQ(pasted.GetModalite(0).m_picture, r.firstResource + 1);
  EXPECT_EQ(target.GetScreenGroupCount(), 1);  // joined the group of the same name
  EXPECT_EQ(target.GetScreenGroup(0).GetScreensCount(), 4);
}

TEST(QuestionClipboard, BlockRoundTripsAndADamagedOneChangesNothing) {
  CSourceWithParts source;
  std::vector<std::uint8_t> block = StoreQuestionBlock(source.q);
  CQuestionnaire read;
  std::string error;
  ASSERT_TRUE(LoadQuestionBlock(block, read, error)) << error;
  EXPECT_EQ(Shortcuts(read), Shortcuts(source.q));
  EXPECT_EQ(read.GetNbreEcran(), 2);

  block.resize(block.size() / 2);
  CQuestionnaire untouched;
  Add(untouched, "Keep", 1);
  EXPECT_FALSE(LoadQuestionBlock(block, untouched, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Shortcuts(untouched), (std::vector<std::string>{"Keep:1"}));
  EXPECT_EQ(QuestionClipboardFormat(), QuestionClipboardFormat());
  EXPECT_NE(QuestionClipboardFormat(), RoutingClipboardFormat());
}

TEST(QuestionClipboard, RoutingBlockRoundTripsByShortcut) {
  CSourceWithParts source;
  auto second = std::make_unique<CFiltre>();
  second->SetCodeQuestionDepart(source.q.GetQuestion(1).GetCodeQuestion());
  second->SetCodeQuestionArrivee(source.q.GetQuestion(0).GetCodeQuestion());
  second->SetTypeFiltre(CFiltre::kAllerA);
  second->SetCondition("Q2 = 1");
  second->SetLocalisedMessage(0, "Réponse <obligatoire> & \"vite\"");
  second->SetLocalisedMessage(1036, std::string(5000, 'x'));
  second->SetLocalisedMessage(1049, "Ωμέγα 日本 ✓");
  second->SetVersions({3, 7});
  source.q.AddFiltre(std::move(second));
  // More than one archive buffer of text.
  for (int i = 0; i < 60; ++i) {
    auto more = std::make_unique<CFiltre>();
    more->SetCodeQuestionDepart(source.q.GetQuestion(1).GetCodeQuestion());
    more->SetDescription("routing " + std::to_string(i));
    source.q.AddFiltre(std::move(more));
  }
  const std::vector<std::uint8_t> block = StoreRoutingBlock(source.q.GetFiltres(), source.q);

  // Read into a questionnaire whose questions have other ids: the routings
  // find them by shortcut.
  CQuestionnaire other;
  Add(other, "X", 1);
  Add(other, "Q2", 1);
  Add(other, "Q1", 1);
  ObArray<CFiltre> read;
  std::string error;
  ASSERT_TRUE(LoadRoutingBlock(block, other, read, error)) << error;
  ASSERT_EQ(read.size(), 62u);
  EXPECT_EQ(read[61]->GetDescription(), "routing 59");
  EXPECT_EQ(read[1]->GetLocalisedMessage(0), source.q.GetFiltre(1).GetLocalisedMessage(0));
  EXPECT_EQ(read[1]->GetLocalisedMessage(1036).size(), 5000u);
  EXPECT_EQ(read[1]->GetLocalisedMessage(1049), "Ωμέγα 日本 ✓");
  EXPECT_EQ(read[1]->GetVersions(), source.q.GetFiltre(1).GetVersions());
  EXPECT_EQ(read[0]->GetCodeQuestionDepart(), other.GetQuestion(2).GetCodeQuestion());
  EXPECT_EQ(read[1]->GetCodeQuestionDepart(), other.GetQuestion(1).GetCodeQuestion());
  EXPECT_EQ(read[1]->GetCodeQuestionArrivee(), other.GetQuestion(2).GetCodeQuestion());
  EXPECT_EQ(read[1]->GetCondition(), "Q2 = 1");

  ObArray<CFiltre> kept;
  kept.push_back(std::make_unique<CFiltre>());
  EXPECT_FALSE(LoadRoutingBlock(std::vector<std::uint8_t>(block.begin(), block.begin() + 3), other, kept, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(kept.size(), 1u);
}

namespace {

CFiltre* AddRoutingOf(CQuestionnaire& q, std::int16_t type, std::int32_t from, std::int32_t to,
                      const std::string& condition = {}) {
  auto routing = std::make_unique<CFiltre>();
  routing->SetTypeFiltre(type);
  routing->SetCodeQuestionDepart(from);
  routing->SetCodeQuestionArrivee(to);
  routing->SetCondition(condition);
  CFiltre* raw = routing.get();
  q.AddFiltre(std::move(routing));
  return raw;
}

// The routings of `q` from index `first` as "start>target|condition",
// targets by shortcut ("{Fin}" for the end).
std::vector<std::string> RoutingsFrom(const CQuestionnaire& q, int first) {
  auto name = [&](std::int32_t id) -> std::string {
    if (id == -1) return "{Fin}";
    int index = -1;
    return q.FindQuestionById(id, index) ? q.GetQuestion(index).GetShortcut() : "#" + std::to_string(id);
  };
  std::vector<std::string> out;
  for (int r = first; r < q.GetNbreFiltre(); ++r) {
    const CFiltre& f = q.GetFiltre(r);
    out.push_back(name(f.GetCodeQuestionDepart()) + ">" + name(f.GetCodeQuestionArrivee()) + "|" + f.GetCondition());
  }
  return out;
}

}  // namespace

// A branch copied as the clipboard and the library copy it, then merged
// within its questionnaire and into another: inside routings follow the
// copy, outside and vanished targets become the end and are named, deleted
// routings stay behind, scripts keep naming outside questions.
TEST(CopyTable, RoutingsOfACopiedBranchWithinAndIntoAnotherQuestionnaire) {
  CQuestionnaire edited;
  edited.SetNewestFileVersion();
  CQuestion* sexe = Add(edited, "SEXE", 1);
  sexe->AddModalite(std::make_unique<CModalite>(1, "Homme"));
  sexe->AddModalite(std::make_unique<CModalite>(2, "Femme"));
  CQuestion* age = Add(edited, "AGE", 2);
  CQuestion* avis = Add(edited, "AVIS", 1);
  CQuestion* image = Add(edited, "IMAGE", 1);
  const std::int32_t vanished = 90;  // a question deleted since
  AddRoutingOf(edited, CFiltre::kAllerA, sexe->GetCodeQuestion(), age->GetCodeQuestion());
  AddRoutingOf(edited, CFiltre::kAllerA, sexe->GetCodeQuestion(), avis->GetCodeQuestion());
  AddRoutingOf(edited, CFiltre::kNePasPoser, age->GetCodeQuestion(), image->GetCodeQuestion());
  AddRoutingOf(edited, CFiltre::kAllerA, age->GetCodeQuestion(), vanished);
  // No target: it gets the end like any target outside, without a word.
  AddRoutingOf(edited, CFiltre::kSpecifierValeur, sexe->GetCodeQuestion(), 0, "\"AVIS\" = 1 AND \"SEXE\" = 2");
  AddRoutingOf(edited, CFiltre::kAllerA, age->GetCodeQuestion(), -1);
  AddRoutingOf(edited, CFiltre::kAllerA, sexe->GetCodeQuestion(), age->GetCodeQuestion())->SetDeleted(true);
  AddRoutingOf(edited, CFiltre::kAllerA, avis->GetCodeQuestion(), -1);  // not in the branch

  CTreeBranch branch;
  branch.keys = {0, 1};
  branch.levels = {0, 1};
  CQuestionnaire copy;
  CopyQuestionsWithRoutingsAndScreens(copy, edited, {branch}, false);
  ASSERT_EQ(copy.GetNbreQuestion(), 2);
  ASSERT_EQ(copy.GetNbreFiltre(), 6) << "the deleted routing and AVIS's stay behind";
  // The copy goes through the clipboard's block as a paste reads it.
  CQuestionnaire pasted;
  std::string error;
  ASSERT_TRUE(LoadQuestionBlock(StoreQuestionBlock(copy), pasted, error)) << error;

  CQuestionnaire other;
  other.SetNewestFileVersion();
  Add(other, "X", 1);
  Add(other, "Y", 1);
  Add(other, "Z", 1);  // id 3, as AVIS in the edited questionnaire
  struct Case {
    const char* name;
    CQuestionnaire* target;
    std::vector<std::string> routings;
    std::vector<std::string> message;  // lines naming the routings sent to "{Fin}"
  } cases[] = {
      {"within", &edited,
       {"SEXE_1>AGE_1|", "SEXE_1>{Fin}|", "AGE_1>{Fin}|", "AGE_1>{Fin}|",
        "SEXE_1>{Fin}|\"AVIS\" = 1 AND \"SEXE\" = 2", "AGE_1>{Fin}|"},
       {"SEXE_1 : Aller à AVIS", "AGE_1 : Ne pas poser IMAGE", "AGE_1 : Aller à question d'identifiant 90"}},
      {"into another", &other,
       {"SEXE>AGE|", "SEXE>{Fin}|", "AGE>{Fin}|", "AGE>{Fin}|", "SEXE>{Fin}|\"AVIS\" = 1 AND \"SEXE\" = 2",
        "AGE>{Fin}|"},
       // The copy carries its former targets' names: never Z, of AVIS's id here.
       {"SEXE : Aller à AVIS", "AGE : Ne pas poser IMAGE", "AGE : Aller à question d'identifiant 90"}},
  };
  for (Case& c : cases) {
    CQuestionnaire& target = *c.target;
    const int questionsBefore = target.GetNbreQuestion(), routingsBefore = target.GetNbreFiltre();
    const std::int32_t highestBefore = target.m_lastQuestionId;
    const CAppendResult added = AppendQuestionnaire(target, pasted);
    ASSERT_EQ(added.questions, 2) << c.name;
    if (c.target == &edited) {
      // Within: the shortcuts are made unique, the originals untouched.
      EXPECT_EQ(target.GetQuestion(questionsBefore).GetShortcut().rfind("SEXE", 0), 0u);
    }
    std::vector<std::string> routings = RoutingsFrom(target, routingsBefore);
    std::vector<std::string> expected = c.routings;
    // The unique shortcuts are the model's choice: read them back.
    const std::string s = target.GetQuestion(questionsBefore).GetShortcut();
    const std::string a = target.GetQuestion(questionsBefore + 1).GetShortcut();
    for (std::vector<std::string>* list : {&expected, &c.message})
      for (std::string& line : *list) {
        for (auto [from, to] : {std::pair<std::string, std::string>{"SEXE_1", s}, {"AGE_1", a}})
          for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
            line.replace(at, from.size(), to);
      }
    EXPECT_EQ(routings, expected) << c.name;
    // Every copied response names its copied question, and ids go on from the target's.
    for (int i = questionsBefore; i < target.GetNbreQuestion(); ++i) {
      const CQuestion& question = target.GetQuestion(i);
      EXPECT_GT(question.GetCodeQuestion(), highestBefore) << c.name;
      for (int m = 0; m < question.GetNbreModalite(); ++m)
        EXPECT_EQ(question.GetModalite(m).m_questionId, question.GetCodeQuestion()) << c.name;
    }
    // The message lists exactly the routings sent to the end.
    const std::string text = EndedRoutingsText(target, added.ended, nullptr, added.left);
    std::vector<std::string> lines;
    for (std::size_t from = 0, at; (at = text.find('\n', from)) != std::string::npos || from < text.size();) {
      if (at == std::string::npos) at = text.size();
      lines.push_back(text.substr(from, at - from));
      from = at + 1;
    }
    std::vector<std::string> named;
    for (const std::string& line : lines)
      if (line.find(" : ") != std::string::npos && line.rfind("Ce", 0) != 0) named.push_back(line);
    EXPECT_EQ(named, c.message) << c.name << "\n" << text;
    EXPECT_NE(text.find("{Fin}"), std::string::npos);
  }
  // Nothing sent to the end: no message.
  CQuestionnaire inside;
  CTreeBranch age1;
  age1.keys = {0};
  age1.levels = {0};
  CQuestionnaire only;
  only.SetNewestFileVersion();
  Add(only, "Q", 1);
  AddRoutingOf(only, CFiltre::kAllerA, only.GetQuestion(0).GetCodeQuestion(), -1);
  CopyQuestionsWithRoutingsAndScreens(inside, only, {age1}, false);
  EXPECT_EQ(EndedRoutingsText(other, AppendQuestionnaire(other, inside).ended, &other), "");
}

namespace {

// `text` with each "{KEY}" of `values` replaced.
std::string Filled(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values)
    for (std::size_t at = text.find("{" + key + "}"); at != std::string::npos;
         at = text.find("{" + key + "}", at + value.size()))
      text.replace(at, key.size() + 2, value);
  return text;
}

CQuestion* AddClosed(CQuestionnaire& q, const char* shortcut, std::vector<std::int32_t> codes) {
  CQuestion* question = Add(q, shortcut, 1);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    auto response = std::make_unique<CModalite>(codes[i], "r" + std::to_string(i + 1));
    response->SetEntryCode(std::to_string(i + 1));
    question->AddModalite(std::move(response));
  }
  return question;
}

}  // namespace

// Every form a script names a question in, naming a copied question or one
// left behind, copied within the questionnaire, into another, to the library
// and back, and as a structure paste. The copies, read by the script language
// against the receiving questionnaire, name the questions they should, and
// the message lists a routing exactly when its script names a question left out.
TEST(CopyTable, ScriptsNameTheCopiesAndListWhatTheyLeftBehind) {
  struct Form {
    const char* stored;   // {AGE}/{SEXE}: the id, {AGE$}/{SEXE$}: the shortcut
    const char* written;  // in the receiving questionnaire; {A}: AGE's copy
    bool outside;
    bool listed;
  };
  const Form forms[] = {
      {"??#{AGE}?? Has {12}", "??{A}?? Has {2}", false, false},
      {"@{AGE} HasNone {11}", "{A} HasNone {1}", false, false},
      {"$${AGE$}$$ >= 8", "$${A}$$ >= 8", false, false},
      {"%%#{AGE}%% = \"1\"", "%%{A}%% = \"1\"", false, false},
      {"^{AGE$}^.Answered", "^{A}^.Answered", false, false},
      {"\"AGE\" = \"x\"", "\"AGE\" = \"x\"", false, false},
      {"{11 ; 12} IsIncludedIn ??{AGE$}?? ' {12}", "{1 ; 2} IsIncludedIn ??{A}?? ' {12}", false, false},
      {"Size(??#{SEXE}??) = 1", "Size(??SEXE??) = 1", true, true},
      {"Size(@{SEXE}) = 1", "Size(SEXE) = 1", true, true},
      {"$${SEXE$}$$ >= 8", "$$SEXE$$ >= 8", true, true},
      {"%%#{SEXE}%% = \"1\"", "%%SEXE%% = \"1\"", true, true},
      {"^{SEXE$}^.Answered", "^SEXE^.Answered", true, true},
      {"\"SEXE\" = \"x\"", "\"SEXE\" = \"x\"", true, false},
  };

  CQuestionnaire edited;
  edited.SetNewestFileVersion();
  CQuestion* sexe = AddClosed(edited, "SEXE", {21, 22});
  CQuestion* age = AddClosed(edited, "AGE", {11, 12});
  CQuestion* avis = AddClosed(edited, "AVIS", {31, 32});
  AddClosed(edited, "REGION", {41});
  const std::map<std::string, std::string> ids{{"AGE", std::to_string(age->GetCodeQuestion())},
                                               {"SEXE", std::to_string(sexe->GetCodeQuestion())},
                                               {"AGE$", "AGE"},
                                               {"SEXE$", "SEXE"}};
  for (const Form& form : forms)
    AddRoutingOf(edited, CFiltre::kNePasPoser, avis->GetCodeQuestion(), -1, Filled(form.stored, ids));
  CTreeBranch branch;
  branch.keys = {1, 2};
  branch.levels = {0, 0};
  CQuestionnaire copy;
  CopyQuestionsWithRoutingsAndScreens(copy, edited, {branch}, false);
  std::string error;
  CQuestionnaire pasted;
  ASSERT_TRUE(LoadQuestionBlock(StoreQuestionBlock(copy), pasted, error)) << error;

  // Another questionnaire, where AGE's and SEXE's ids are other questions'.
  CQuestionnaire other;
  other.SetNewestFileVersion();
  AddClosed(other, "Z", {1});
  AddClosed(other, "Y", {1});
  const std::int32_t otherSexe = AddClosed(other, "SEXE", {5, 6})->GetCodeQuestion();

  // To the library: a category's file, read again, and dragged back.
  nuvtest::CTempFolder folder;
  CQuestionnaire library;
  {
    CQuestionnaire category;
    category.SetNewestFileVersion();
    const CAppendResult sent = AppendQuestionnaire(category, pasted);
    ASSERT_EQ(sent.questions, 2);
    EXPECT_EQ(sent.left.size(), 5u) << "the library is told of the names left behind";
    const std::string file = folder.File("category.qex");
    ASSERT_TRUE(category.SaveToExchangeFormat(file, folder.File("category.tmp/")));
    // An outside reader finds the copied conditions in the file as written.
    if (std::system("python3 -c 'import xml.etree.ElementTree' >/dev/null 2>&1") == 0) {
      const std::string script = folder.File("read.py");
      std::ofstream(script) << "import sys, zipfile, xml.etree.ElementTree as ET\n"
                               "root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('questionnaire.xml'))\n"
                               "text = ET.tostring(root, encoding='unicode')\n"
                               "assert 'Size(??SEXE??) = 1' in text, 'the outside name'\n"
                               "assert len(list(root.iter('Question'))) == 2\n";
      EXPECT_EQ(std::system(("python3 '" + script + "' '" + file + "'").c_str()), 0) << file;
    }
    CQuestionnaire read;
    ASSERT_TRUE(read.ReadFromExchangeFormat(file, folder.File("category.tmp/"))) << read.GetLastError();
    CTreeBranch all;
    all.keys = {0, 1};
    all.levels = {0, 0};
    CQuestionnaire dragged;
    CopyQuestionsWithRoutingsAndScreens(dragged, read, {all}, false);
    ASSERT_TRUE(LoadQuestionBlock(StoreQuestionBlock(dragged), library, error)) << error;
  }

  struct Place {
    const char* name;
    const CQuestionnaire* into;
    const CQuestionnaire* copied;
    bool structure;  // SEXE stands for the target's SEXE
  } places[] = {
      {"within", &edited, &pasted, false},
      {"into another", &other, &pasted, false},
      {"library and back", &edited, &library, false},
      {"structure paste", &other, &pasted, true},
  };
  for (const Place& place : places) {
    CQuestionnaire target(*place.into);
    const int firstRouting = target.GetNbreFiltre();
    const std::map<std::int32_t, std::int32_t> existing{{sexe->GetCodeQuestion(), otherSexe}};
    const CAppendResult added =
        AppendQuestionnaire(target, *place.copied, place.structure ? &existing : nullptr);
    ASSERT_EQ(added.routings, static_cast<int>(std::size(forms))) << place.name;
    const CQuestion& ageCopy = target.GetQuestion(added.firstQuestion);
    ASSERT_EQ(ageCopy.GetShortcut().rfind("AGE", 0), 0u);
    std::set<int> listed;
    for (const CMergeQuestionnaire::SLeftReferences& l : added.left) {
      listed.insert(l.routing - firstRouting);
      EXPECT_EQ(l.names, std::vector<std::string>{"SEXE"}) << place.name;
    }
    for (std::size_t f = 0; f < std::size(forms); ++f) {
      const CFiltre& routing = target.GetFiltre(firstRouting + static_cast<int>(f));
      std::string text = routing.GetCondition();
      CMasqueLanguage language(&target, routing.GetCodeQuestionDepart());
      ASSERT_TRUE(language.TranslateScript(text, 0, error)) << place.name << ": " << routing.GetCondition() << " " << error;
      EXPECT_EQ(text, Filled(forms[f].written, {{"A", ageCopy.GetShortcut()}}))
          << place.name << ": " << forms[f].stored;
      CPrecompiledScript compiled;
      int code = 0, start = 0, length = 0;
      EXPECT_TRUE(language.Compile(routing.GetCondition(), 1, compiled, false, code, start, length))
          << place.name << ": " << routing.GetCondition() << " code " << code;
      EXPECT_EQ(listed.count(static_cast<int>(f)) == 1, forms[f].listed && !place.structure)
          << place.name << ": " << forms[f].stored;
    }
    const std::string message = EndedRoutingsText(target, added.ended, nullptr, added.left);
    EXPECT_EQ(message.find("nomment encore") != std::string::npos, !place.structure) << message;
  }
}
