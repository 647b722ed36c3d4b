// Library fragments with parameters, filled in as the paste does it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "authoring/library/TemplateParameters.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

using namespace nuv::library;
namespace fs = std::filesystem;

namespace {

// Builds a closed question and hands it over to the questionnaire; the pointer returned is only
// borrowed and lives as long as q does. Response codes run from 1 in the order of the list. A
// multiple question may take as many answers as it has responses, so three responses give a
// maximum of 3, and a single one always has 1.
CQuestion* AddClosed(CQuestionnaire& q, const std::string& shortcut, const std::string& caption,
                     std::vector<std::string> responses, bool multiple = false,
                     std::int16_t level = 1) {
  auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, shortcut);
  question->SetLongCaption(caption);
  question->m_level = level;
  // Routings and screen elements refer to a question by this code, so it is drawn from the
  // questionnaire that will own the question.
  question->SetCodeQuestion(q.NewQuestionId());
  question->m_multiple = multiple;
  question->m_maxResponses = static_cast<std::int16_t>(multiple ? responses.size() : 1);
  int code = 1;
  for (const auto& r : responses) question->AddModalite(std::make_unique<CModalite>(code++, r));
  const int at = q.AddQuestion(std::move(question));
  return q.GetAdrQuestion(at);
}

// Finds the code of a question by its shortcut exactly as stored. In a source fragment that
// includes the condition, as in "Q3&&Country=FR&&"; the shortcut must exist, since the result of
// the search is used unchecked.
std::int32_t Id(const CQuestionnaire& q, const char* shortcut) {
  return q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetCodeQuestion();
}

// Sets name and value only, which is enough to evaluate a condition; the other fields keep their
// defaults.
TemplateParameter Answer(std::string name, std::string value) {
  TemplateParameter p;
  p.name = std::move(name);
  p.value = std::move(value);
  return p;
}

// Lists the captions in response order, so that one comparison checks which responses are left and
// also their sequence.
std::vector<std::string> Captions(const CQuestion& q) {
  std::vector<std::string> out;
  for (int i = 0; i < q.GetNbreModalite(); ++i) out.push_back(q.GetModalite(i).GetShortCaption());
  return out;
}

}  // namespace

// The parser gets the marker without its delimiters. The first bar starts the prompt and later
// bars belong to it, so "x=|p|q" has the prompt "p|q". An equals sign with nothing after it gives
// one empty value, while no equals sign gives no values at all. Empty values between semicolons
// are kept: "1;;2" is three values.
TEST(TemplateParameters, ParseTemplateToken) {
  struct Case {
    const char* marker;
    const char* name;
    std::vector<std::string> values;
    const char* prompt;
  } cases[] = {
      {"Brand", "Brand", {}, ""},
      {"brand=A;B|Which brand?", "brand", {"A", "B"}, "Which brand?"},
      {"x=|p|q", "x", {""}, "p|q"},
      {"a=1;;2", "a", {"1", "", "2"}, ""},
      {"|only prompt", "", {}, "only prompt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    const TemplateToken t = ParseTemplateToken(c.marker);
    EXPECT_EQ(t.name, c.name);
    EXPECT_EQ(t.values, c.values);
    EXPECT_EQ(t.prompt, c.prompt);
  }
}

// Names are matched without regard to case, and the first spelling and position win. "Brand" in Q1
// brings neither choices nor prompt; the later "brand=A;B|Which brand?" adds both to the same
// entry instead of making a sixth one. The two spellings of Colours merge likewise.
TEST(TemplateParameters, CollectsEachKindOnceInOrder) {
  CQuestionnaire q;
  AddClosed(q, "Q1", "Do you buy ##Brand##?", {"Yes", "No"});
  AddClosed(q, "Q2&&Country=FR;BE&&", "Again ##brand=A;B|Which brand?## & more",
            {"@@Colours|Your colours@@", "@@colours@@"}, true);
  auto logo = std::make_unique<CMediaResource>();
  logo->SetName("~~Logo|Choose the logo~~");
  logo->SetPath("res/logo.png");
  q.AddResource(std::move(logo));
  auto plain = std::make_unique<CMediaResource>();
  plain->SetName("~~Banner~~");
  q.AddResource(std::move(plain));

  std::vector<TemplateParameter> p;
  ASSERT_TRUE(CollectTemplateParameters(q, p));
  // The size is asserted, not just expected, because the lines below index up to p[4].
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].name, "Brand");
  EXPECT_EQ(p[0].kind, kTemplateText);
  EXPECT_EQ(p[0].choices, (std::set<std::string>{"A", "B"}));
  EXPECT_EQ(p[0].prompt, "Which brand?");
  EXPECT_EQ(p[1].name, "Country");
  EXPECT_EQ(p[1].choices, (std::set<std::string>{"FR", "BE"}));
  EXPECT_EQ(p[2].name, "Colours");
  EXPECT_EQ(p[2].kind, kTemplateResponses);
  EXPECT_EQ(p[2].prompt, "Your colours");
  // A resource parameter is named by number, counted from 0, and carries the name written in its
  // marker as label. Resources come after the parameters found in the questions.
  EXPECT_EQ(p[3].name, "Res_0");
  EXPECT_EQ(p[3].kind, kTemplateResource);
  EXPECT_EQ(p[3].label, "Logo");
  EXPECT_EQ(p[3].prompt, "Choose the logo");
  EXPECT_EQ(p[4].name, "Res_1");
  // The Banner marker has no prompt, so the default wording is used.
  EXPECT_EQ(p[4].prompt, "Veuillez uploader une ressource");
}

// Without a complete marker the collection returns false and leaves the list empty, which is how a
// plain fragment is told from a template.
TEST(TemplateParameters, NoParametersOrMarkersAcrossMarkup) {
  CQuestionnaire plain;
  AddClosed(plain, "Q1", "No markers here", {"Yes"});
  std::vector<TemplateParameter> p;
  EXPECT_FALSE(CollectTemplateParameters(plain, p));
  EXPECT_TRUE(p.empty());

  // A marker opened in one text and closed in the next spans the markup between.
  for (const auto& [caption, response] : std::vector<std::pair<const char*, const char*>>{
           {"Open ##half", "half## closed"}, {"Open &&half", "half&& closed"}}) {
    CQuestionnaire spanning;
    AddClosed(spanning, "Q1", caption, {response});
    // Caption and response each hold one delimiter. Taken together they would look like a whole
    // marker, yet no parameter may come of it.
    EXPECT_FALSE(CollectTemplateParameters(spanning, p)) << caption;
  }
}

// Shows that the name of a condition ignores case while its value does not: COUNTRY finds the
// answer "country", but "fr" is not "FR", so the text is rejected. The marker is removed even
// then. A condition on a name without an answer, or one that is never closed, keeps the text and
// leaves it untouched.
TEST(TemplateParameters, EvaluateConditionalText) {
  const std::vector<TemplateParameter> answers = {Answer("country", "FR")};
  struct Case {
    const char* text;
    bool keep;
    const char* after;
  } cases[] = {
      {"Q1&&Country=FR;BE&&", true, "Q1"},        {"&&COUNTRY=fr&&Q1", false, "Q1"},
      {"Q1&&Other=FR&&", true, "Q1&&Other=FR&&"}, {"Q1", true, "Q1"},
      {"Q1&&Country=FR", true, "Q1&&Country=FR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The function edits its argument in place, hence a string of its own for each case.
    std::string text = c.text;
    EXPECT_EQ(EvaluateConditionalText(text, answers), c.keep);
    EXPECT_EQ(text, c.after);
  }
}

// Values go in as text: markup, entities and marker delimiters in a value
// stay the very characters the user typed.
TEST(TemplateParameters, ValuesAreTextInTheFragment) {
  // The third value looks like a marker itself and must not be searched again once inserted; the
  // last one checks that an empty answer simply leaves nothing where the marker stood.
  for (const std::string value :
       {"Procter & Gamble", "<b>bold</b>", "x##y##z", "&amp; \"quoted\" 'single'", ""}) {
    SCOPED_TRACE(value);
    CQuestionnaire source;
    AddClosed(source, "Q1", "Brand: ##Brand## / ##Brand##", {"##Brand##"});
    std::vector<TemplateParameter> p;
    ASSERT_TRUE(CollectTemplateParameters(source, p));
    // The answer is written into the collected entry, so its name and kind stay as the collection
    // found them.
    p[0].value = value;
    CQuestionnaire target;
    ASSERT_TRUE(InstantiateTemplate(source, target, p, platform::files::TempFolder()));
    ASSERT_EQ(target.GetNbreQuestion(), 1);
    // Both markers of the caption are replaced. For "x##y##z" the result is "Brand: x##y##z /
    // x##y##z".
    EXPECT_EQ(target.GetQuestion(0).GetLongCaption(), "Brand: " + value + " / " + value);
    EXPECT_EQ(target.GetQuestion(0).GetModalite(0).GetShortCaption(), value);
  }
}

// The fragment has four questions whose fate hangs on Country. DE and fr satisfy no condition, so
// only Q2 is left, with its one unconditional response; FR keeps all four and rejects only what
// asks for BE alone.
TEST(TemplateParameters, RejectedQuestionTakesItsSubQuestionsRoutingsAndScreens) {
  CQuestionnaire source;
  auto chapter =
      std::make_unique<CQuestion>(nuv::kElementChapter, nuv::kTypeUnknown, "C1&&Country=FR;BE&&");
  chapter->SetCodeQuestion(source.NewQuestionId());
  source.AddQuestion(std::move(chapter));
  // S1 has no condition of its own. Level 2 puts it beneath the chapter, so it must go when the
  // chapter is rejected.
  AddClosed(source, "S1", "sub", {"a"}, false, 2);
  AddClosed(source, "Q2", "kept", {"a", "b&&Country=BE&&", "c&&Country=FR&&"});
  AddClosed(source, "Q3&&Country=FR&&", "kept too", {"a"});
  auto into = std::make_unique<CFiltre>();
  into->SetCodeQuestionDepart(Id(source, "Q2"));
  into->SetCodeQuestionArrivee(Id(source, "S1"));
  source.AddFiltre(std::move(into));
  auto kept = std::make_unique<CFiltre>();
  kept->SetCodeQuestionDepart(Id(source, "Q2"));
  // The marker is still part of the shortcut in the source, so the lookup has to spell it out.
  kept->SetCodeQuestionArrivee(Id(source, "Q3&&Country=FR&&"));
  kept->SetDescription("to Q3&&Country=FR&&");
  source.AddFiltre(std::move(kept));
  auto dropped = std::make_unique<CFiltre>();
  dropped->SetCodeQuestionDepart(Id(source, "Q2"));
  dropped->SetCodeQuestionArrivee(-1);
  // The start of this routing, Q2, is kept for every country, which leaves the condition in the
  // description to decide. It asks for BE, a value the test never answers with.
  dropped->SetDescription("&&Country=BE&&end");
  source.AddFiltre(std::move(dropped));
  // One screen shows a question that can be rejected, the other one that stays, so that the two
  // can be told apart after filling.
  for (const char* shortcut : {"S1", "Q2"}) {
    auto screen = std::make_unique<CEcran>(&source);
    auto element = std::make_unique<CElement>(kElemSingle);
    element->SetCodeQuestion(Id(source, shortcut));
    screen->AddElement(std::move(element));
    source.AddEcran(std::move(screen));
  }

  // "fr" must give the same result as "DE", because the value of a condition is compared with its
  // case.
  for (const char* country : {"DE", "fr"}) {
    SCOPED_TRACE(country);
    std::vector<TemplateParameter> p;
    ASSERT_TRUE(CollectTemplateParameters(source, p));
    // Country stands in shortcuts, responses and routing descriptions, but is asked for once.
    ASSERT_EQ(p.size(), 1u);
    p[0].value = country;
    CQuestionnaire target;
    ASSERT_TRUE(InstantiateTemplate(source, target, p, platform::files::TempFolder()));
    ASSERT_EQ(target.GetNbreQuestion(), 1);
    EXPECT_EQ(target.GetQuestion(0).GetShortcut(), "Q2");
    EXPECT_EQ(Captions(target.GetQuestion(0)), (std::vector<std::string>{"a"}));
    // The first two routings lose the question they lead to, S1 and Q3; the third falls to its own
    // condition.
    EXPECT_EQ(target.GetNbreFiltre(), 0);
    ASSERT_EQ(target.GetNbreEcran(), 2);
    // The screen of a rejected question is marked as deleted and not taken out, so the count stays
    // 2 and the screen of Q2 keeps index 1.
    EXPECT_TRUE(target.GetAdrEcran(0)->IsDeleted());
    EXPECT_FALSE(target.GetAdrEcran(1)->IsDeleted());
  }

  std::vector<TemplateParameter> p;
  ASSERT_TRUE(CollectTemplateParameters(source, p));
  p[0].value = "FR";
  CQuestionnaire target;
  ASSERT_TRUE(InstantiateTemplate(source, target, p, platform::files::TempFolder()));
  ASSERT_EQ(target.GetNbreQuestion(), 4);
  EXPECT_EQ(target.GetQuestion(0).GetShortcut(), "C1");
  EXPECT_EQ(target.GetQuestion(3).GetShortcut(), "Q3");
  // Index 2 is Q2 here, since the chapter and S1 stand before it again. Response b wants BE and is
  // dropped, while c wants FR and loses only its marker.
  EXPECT_EQ(Captions(target.GetQuestion(2)), (std::vector<std::string>{"a", "c"}));
  ASSERT_EQ(target.GetNbreFiltre(), 2);
  // The condition is also cut out of the description of a routing that is kept.
  EXPECT_EQ(target.GetAdrFiltre(1)->GetDescription(), "to Q3");
  EXPECT_FALSE(target.GetAdrEcran(0)->IsDeleted());
}

// The marked response makes room, in its own place, for the responses the user gives. Nothing is
// written to the picture files, so paths and resource numbers are compared, not contents.
TEST(TemplateParameters, ResponseListReplacesTheMarkedResponse) {
  const fs::path pictures = platform::files::CreateTempFolder("tplpics");
  CQuestionnaire source;
  CQuestion* q =
      AddClosed(source, "Q1", "Colours", {"Red", "@@Colours|Which colours?@@", "None"}, true);
  EXPECT_EQ(q->m_maxResponses, 3);
  auto existing = std::make_unique<CMediaResource>();
  existing->SetName("blue");
  existing->SetPath("res/BLUE.png");
  source.AddResource(std::move(existing));
  std::vector<TemplateParameter> p;
  ASSERT_TRUE(CollectTemplateParameters(source, p));
  ASSERT_EQ(p.size(), 1u);
  for (const char* name : {"Green", "Blue", "Pink", "Grey"}) {
    // All four responses come with code 0. The filled question must give them codes that are
    // distinct from one another and from those of Red and None.
    TemplateResponse r{CModalite(0, name), {}};
    if (std::string(name) == "Blue") r.picturePath = (pictures / "blue.png").string();
    if (std::string(name) == "Pink") r.picturePath = (pictures / "pink.light.png").string();
    p[0].responses.push_back(r);
  }
  CQuestionnaire target;
  ASSERT_TRUE(InstantiateTemplate(source, target, p, pictures.string()));
  const CQuestion& filled = target.GetQuestion(0);
  EXPECT_EQ(Captions(filled),
            (std::vector<std::string>{"Red", "Green", "Blue", "Pink", "Grey", "None"}));
  // The maximum follows the number of responses: 3, less the marker, plus 4 new ones, makes 6.
  EXPECT_EQ(filled.m_maxResponses, 6);
  std::set<std::int32_t> codes;
  for (int i = 0; i < filled.GetNbreModalite(); ++i) codes.insert(filled.GetModalite(i).GetCode());
  // A set swallows duplicates, so six entries prove six different codes.
  EXPECT_EQ(codes.size(), 6u);
  // "blue.png" is matched with "res/BLUE.png" by file name, ignoring folder and case, so no second
  // resource is added for it.
  EXPECT_EQ(filled.GetModalite(2).m_picture, 0);  // the resource already there, by file name
  ASSERT_EQ(target.GetResourceCount(), 2);
  EXPECT_EQ(filled.GetModalite(3).m_picture, 1);
  // The new resource is named after the file up to its first dot: "pink.light.png" becomes "pink".
  EXPECT_EQ(target.GetResource(1).GetName(), "pink");
  EXPECT_EQ(target.GetResource(1).GetPath(), (pictures / "pink.light.png").string());
  EXPECT_EQ(filled.GetModalite(1).m_picture, -1);
  fs::remove_all(pictures);
}

TEST(TemplateParameters, MediaFileTakesAFreeNameAndAFailedCopyIsReported) {
  const fs::path work = platform::files::CreateTempFolder("tplmedia");
  fs::create_directories(work / "out");
  fs::create_directories(work / "in");
  // Both files have the same name but different contents, so reading them back shows which one
  // ended up where.
  ASSERT_TRUE(platform::files::WriteFileAtomic((work / "out" / "logo.png").string(), "old"));
  ASSERT_TRUE(platform::files::WriteFileAtomic((work / "in" / "logo.png").string(), "new"));

  CQuestionnaire source;
  AddClosed(source, "Q1", "Logo", {"a"});
  auto logo = std::make_unique<CMediaResource>();
  logo->SetName("~~Logo~~");
  logo->SetPath("res/default.png");
  source.AddResource(std::move(logo));

  std::vector<TemplateParameter> p;
  ASSERT_TRUE(CollectTemplateParameters(source, p));
  p[0].value = (work / "in" / "logo.png").string();
  CQuestionnaire target;
  std::vector<std::string> problems;
  ASSERT_TRUE(InstantiateTemplate(source, target, p, (work / "out").string(), &problems));
  EXPECT_TRUE(problems.empty());
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile((work / "out" / "logo.png").string(), bytes));
  EXPECT_EQ(bytes, "old");
  // logo.png is taken in the output folder, so the copy becomes "logo (2).png" and the old file
  // keeps its bytes.
  EXPECT_EQ(target.GetResource(0).GetPath(), (work / "out" / "logo (2).png").string());
  ASSERT_TRUE(platform::files::ReadFile(target.GetResource(0).GetPath(), bytes));
  EXPECT_EQ(bytes, "new");
  // The resource is named after the file the user picked, not after the numbered copy.
  EXPECT_EQ(target.GetResource(0).GetName(), "logo.png");

  p[0].value = (work / "in" / "missing.png").string();
  CQuestionnaire failed;
  // A media file that can't be copied doesn't make the filling fail. The call still returns true,
  // adds a line naming the file to problems, and leaves the resource with its default path and its
  // marker.
  ASSERT_TRUE(InstantiateTemplate(source, failed, p, (work / "out").string(), &problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("missing.png"), std::string::npos);
  EXPECT_EQ(failed.GetResource(0).GetPath(), "res/default.png");
  EXPECT_EQ(failed.GetResource(0).GetName(), "~~Logo~~");
  fs::remove_all(work);
}

// Covers the three outcomes: no parameters, answers accepted, and answers refused.
TEST(TemplateParameters, FillTemplateFollowsTheWizard) {
  struct Wizard : TemplateAnswers {
    bool accept = true;
    // Stands in for the user: it fills the values in place, and the return value says whether to
    // go on.
    bool Answer(std::vector<TemplateParameter>& p) override {
      for (auto& parameter : p) parameter.value = "Acme";
      return accept;
    }
  } wizard;
  CQuestionnaire plain, fragment;
  AddClosed(plain, "Q1", "Plain", {"a"});
  AddClosed(fragment, "Q1", "Buy ##Brand##?", {"a"});
  CQuestionnaire out;
  EXPECT_EQ(FillTemplate(plain, wizard, platform::files::TempFolder(), out),
            TemplateFill::kNoTemplate);
  EXPECT_EQ(FillTemplate(fragment, wizard, platform::files::TempFolder(), out),
            TemplateFill::kFilled);
  EXPECT_EQ(out.GetQuestion(0).GetLongCaption(), "Buy Acme?");
  // The wizard still writes "Acme" into the values, but its false return alone must decide the
  // outcome.
  wizard.accept = false;
  CQuestionnaire cancelled;
  EXPECT_EQ(FillTemplate(fragment, wizard, platform::files::TempFolder(), cancelled),
            TemplateFill::kCancelled);
}
