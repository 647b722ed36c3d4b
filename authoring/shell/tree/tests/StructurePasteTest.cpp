// Structure paste: tokens split and replaced, pasted questions matched onto
// the questions at the paste point, and the merge that appends the others
// with their tokens resolved; then the popup's "Coller structure" on the
// tree pane, one undo step.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "authoring/document/DuvodiStrings.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/document/StructurePaste.h"
#include "authoring/views/UtilArbre.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {

// Builds a question with ids drawn from q and moves it in, for the existing questionnaire as well
// as for the structure to paste. The reference returned is to the stored question, so a test can
// still change it.
CQuestion& AddStructureQuestion(CQuestionnaire& q, std::int16_t type, const char* shortcut,
                                const char* caption, std::vector<const char*> responses = {},
                                int level = 1) {
  auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, type, shortcut);
  question->SetCodeQuestion(q.NewQuestionId());
  question->SetLevel(static_cast<std::int16_t>(level));
  question->SetShortCaption(caption);
  // The added " ?" is part of the text that %1.l% brings in, which is why one caption below ends
  // in "? ?".
  question->SetLongCaption(std::string(caption) + " ?");
  for (const char* text : responses)
    question->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), text));
  return *q.GetAdrQuestion(q.AddQuestion(std::move(question)));
}

// The current questionnaire: FREQ (three responses) then TASSES (none).
struct CCurrent {
  CCurrent() {
    AddStructureQuestion(q, nuv::kTypeClosed, "FREQ", "Frequence",
                         {"Tous les jours", "Chaque semaine", "Jamais"});
    AddStructureQuestion(q, nuv::kTypeNumeric, "TASSES", "Tasses");
  }
  // The paste point is question `first`; the next items follow in order.
  CStructureMatch Match(int first = 0) {
    // The callback turns a number of steps from the paste point into a question index and tells
    // whether that question exists. With first = 1 step 0 is TASSES and step 1 is past the end. It
    // captures this, so the CStructureMatch must not outlive its CCurrent.
    return CStructureMatch(q, [this, first](int steps, int& question) {
      question = first + steps;
      return question < q.GetNbreQuestion();
    });
  }
  CQuestionnaire q;
};

}  // namespace

// A text is cut into literals and the tokens between them. What does not fit the token grammar
// stays in the literal, percent signs included: in "100% de %z%" the first sign opens nothing, and
// "%1.q%" stays whole because q is no token letter.
TEST(StructureTokens, TextsSplitAtTheTokensThatFit) {
  struct Case {
    const char* text;
    // There is one literal more than there are tokens, with "" where a token touches an end of the
    // text or another token. A token keeps its spelling and its note, as in "2.C#la marque", but
    // the signs around it are dropped.
    std::vector<std::string> literals, tokens;
    // Numbers count questions from 0, so "2.C" gives 1 and a token without a number gives 0. A
    // code is either a response number counted from 1 or one of the kToken constants: "3" is
    // response 3 of question 0, and "4.n" is every response of question 3.
    std::vector<int> numbers, codes;
  } cases[] = {
      {"Q_%1.s%", {"Q_", ""}, {"1.s"}, {0}, {kTokenShortcut}},
      {"%2.C#la marque%x", {"", "x"}, {"2.C#la marque"}, {1}, {kTokenShortCaption}},
      {"100% de %z%", {"100% de ", ""}, {"z"}, {0}, {kTokenLastResponse}},
      {"%3%%y%", {"", "", ""}, {"3", "y"}, {0, 0}, {3, kTokenBeforeLastResponse}},
      {"%x%y", {"%x%y"}, {}, {}, {}},
      // 0 names the first question, as no number does.
      {"%0.s% et %1.q%", {"", " et %1.q%"}, {"0.s"}, {0}, {kTokenShortcut}},
      {"%4.n%", {"", ""}, {"4.n"}, {3}, {kTokenEveryResponse}},
      {"%l%", {"", ""}, {"l"}, {0}, {kTokenLongCaption}},
  };
  for (const Case& c : cases) {
    CStructureText split;
    SplitStructureTokens(c.text, split);
    EXPECT_EQ(split.literals, c.literals) << c.text;
    EXPECT_EQ(split.tokens, c.tokens) << c.text;
    EXPECT_EQ(split.numbers, c.numbers) << c.text;
    EXPECT_EQ(split.codes, c.codes) << c.text;
  }
}

// Seeded texts of the token alphabet: the split gives the text back piece
// for piece, and each token it found fits the grammar it was read by.
// NUV_SEEDS=<n> runs n seeds (20 in CI).
TEST(StructureTokens, SplittingRandomTextsGivesThemBackWhole) {
  int seeds = 20;
  // Text that is not a number makes atoi return 0, and the lower bound then still runs one seed.
  if (const char* env = std::getenv("NUV_SEEDS")) seeds = std::max(1, std::atoi(env));
  // Three of the fifteen characters are percent signs, so tokens open and close often. The x is no
  // token letter and makes near misses.
  const std::string alphabet = "%%%12.0sczynlx#";
  for (int seed = 1; seed <= seeds; ++seed) {
    // The standard fixes the sequence of mt19937, and taking remainders avoids the library's
    // distributions, which may differ. A seed printed on failure therefore gives the same text
    // everywhere.
    std::mt19937 random(static_cast<unsigned>(seed));
    std::string text;
    // From 0 to 39 characters, so the empty text can come up too.
    const int size = static_cast<int>(random() % 40);
    for (int i = 0; i < size; ++i) text += alphabet[random() % alphabet.size()];
    CStructureText split;
    SplitStructureTokens(text, split);
    // An ASSERT because the lines below read literals[0] and literals[t + 1], which exist only if
    // this holds.
    ASSERT_EQ(split.literals.size(), split.tokens.size() + 1) << "seed " << seed;
    std::string whole = split.literals[0];
    for (std::size_t t = 0; t < split.tokens.size(); ++t) {
      whole += "%" + split.tokens[t] + "%" + split.literals[t + 1];
      CStructureText alone;
      // A token found inside a longer text must be read as one token again when it stands alone,
      // so what counts as a token does not depend on the text around it.
      SplitStructureTokens("%" + split.tokens[t] + "%", alone);
      EXPECT_EQ(alone.tokens.size(), 1u) << "seed " << seed << " token " << split.tokens[t];
      EXPECT_GE(split.numbers[t], 0) << "seed " << seed;
      // The code is a response number from 1 or one of six negative values for the letters. 0 is
      // neither and must not come out of the split.
      EXPECT_TRUE(split.codes[t] >= 1 || (split.codes[t] <= -1 && split.codes[t] >= -6))
          << "seed " << seed;
    }
    EXPECT_EQ(whole, text) << "seed " << seed;
    // With no key known, each replaced text only loses % signs.
    const std::string replaced = ReplaceTokens(text, {});
    std::string withoutSigns = text;
    std::erase(withoutSigns, '%');
    std::string replacedWithout = replaced;
    // How many signs are lost depends on the text, so they are taken out of both sides before
    // comparing. What is left shows that no other character was dropped, added or moved.
    std::erase(replacedWithout, '%');
    EXPECT_EQ(replacedWithout, withoutSigns) << "seed " << seed;
  }
}

TEST(StructureTokens, ReplacedFromTheDictionary) {
  // Keys are in lower case and without the note: "%2.C#note%" finds "2.c". The first question has
  // its shortcut under "1.s" and under "s", since a token may leave out the number.
  const CTokenDictionary dictionary{{"1.s", "A1"}, {"s", "A1"}, {"2.c", "Tasses"}};
  // An unknown key keeps its text but loses the opening sign, so "%x%y" becomes "x%y", and "100%%"
  // loses one of its two. A sign that is not closed stays as it is.
  const std::pair<const char*, const char*> cases[] = {{"Q_%1.s%", "Q_A1"},
                                                       {"100%%", "100%"},
                                                       {"%x%y", "x%y"},
                                                       {"%S% et %2.C#note%", "A1 et Tasses"},
                                                       {"sans jeton", "sans jeton"},
                                                       {"%", "%"},
                                                       {"%1.s", "%1.s"}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ReplaceTokens(text, dictionary), expected) << text;
}

TEST(StructureMatch, TokenQuestionsStandOnTheExistingOnesAndTheOthersAreAppended) {
  RegisterDuvodiStrings();
  CCurrent current;
  CQuestionnaire pasted;
  // A shortcut that is one token and nothing else makes the pasted question stand on the existing
  // one. Its caption is not used, as the check further down that FREQ keeps its own caption shows.
  CQuestion& first = AddStructureQuestion(pasted, nuv::kTypeClosed, "%1.s%", "ignored");
  AddStructureQuestion(pasted, nuv::kTypeNumeric, "%2.s#les tasses%", "ignored");
  // Text around the token makes this a new question. Its responses take the last response of FREQ
  // (Jamais), the shortcut of the second question (TASSES) and the second response of FREQ (Chaque
  // semaine).
  CQuestion& opinion = AddStructureQuestion(pasted, nuv::kTypeClosed, "AVIS_%1.s%",
                                            "Avis sur %1.c%", {"%1.z%", "%2.s%", "%1.2%"}, 2);
  opinion.SetLongCaption("Pourquoi %1.l% ?");
  AddStructureQuestion(pasted, nuv::kTypeClosed, "MARQUES", "Marques", {"%1.n%"});
  auto routing = std::make_unique<CFiltre>();
  routing->SetTypeFiltre(CFiltre::kAllerA);
  // The routing is written with the ids of the pasted questionnaire. Its start is a question that
  // will not be appended, so the merge has to send that end to FREQ and the other end to the new
  // id of the opinion question.
  routing->SetCodeQuestionDepart(first.GetCodeQuestion());
  routing->SetCodeQuestionArrivee(opinion.GetCodeQuestion());
  pasted.AddFiltre(std::move(routing));

  CStructureMatch match = current.Match();
  std::string error;
  ASSERT_TRUE(match.Match(pasted, error)) << error;
  // Keys are indexes in the pasted questionnaire, values indexes in the current one. Pasted
  // questions 2 and 3 are absent because they stand on nothing and will be appended.
  EXPECT_EQ(match.QuestionMap(), (std::map<int, int>{{0, 0}, {1, 1}}));
  EXPECT_EQ(match.NumberMap(), (std::map<int, int>{{0, 0}, {1, 1}}));

  std::vector<int> levels;
  // Match has to come first: the merge takes from it both the map of reused questions and the
  // texts for the tokens. It changes current.q and returns one level for each question appended,
  // here 2 and 1.
  const CAppendResult added = MergeStructure(current.q, pasted, match, levels);
  ASSERT_EQ(added.questions, 2);
  EXPECT_EQ(levels, (std::vector<int>{2, 1}));
  const CQuestion& avis = current.q.GetQuestion(added.firstQuestion);
  EXPECT_EQ(avis.GetShortcut(), "AVIS_FREQ");
  EXPECT_EQ(avis.GetShortCaption(), "Avis sur Frequence");
  // "Pourquoi %1.l% ?" with "Frequence ?" put in for the token gives two question marks; the merge
  // does not tidy them.
  EXPECT_EQ(avis.GetLongCaption(), "Pourquoi Frequence ? ?");
  ASSERT_EQ(avis.GetNbreModalite(), 3);
  EXPECT_EQ(avis.GetModalite(0).GetShortCaption(), "Jamais");
  EXPECT_EQ(avis.GetModalite(1).GetShortCaption(), "TASSES");
  EXPECT_EQ(avis.GetModalite(2).GetShortCaption(), "Chaque semaine");
  // %1.n% gives each response its key; the text itself names none.
  EXPECT_EQ(match.Dictionary().at("1.3"), "Jamais");
  EXPECT_EQ(match.Dictionary().at("3"), "Jamais");
  // The existing questions keep their own texts.
  EXPECT_EQ(current.q.GetQuestion(0).GetShortCaption(), "Frequence");
  EXPECT_EQ(current.q.GetNbreQuestion(), 4);
  // The routing now starts at the existing FREQ and goes to the new question.
  ASSERT_EQ(added.routings, 1);
  const CFiltre& moved = current.q.GetFiltre(added.firstRouting);
  EXPECT_EQ(moved.GetCodeQuestionDepart(), current.q.GetQuestion(0).GetCodeQuestion());
  EXPECT_EQ(moved.GetCodeQuestionArrivee(), avis.GetCodeQuestion());
}

// Each row breaks one condition of Match, and the test looks for a piece of the message that tells
// the reasons apart. Nothing is merged here: Match alone must refuse and fill the error.
TEST(StructureMatch, AStructureThatDoesNotFitFailsWithItsReason) {
  RegisterDuvodiStrings();
  struct Case {
    const char* name;
    // Token numbers count from here. At 1 the first question is TASSES, which has no responses,
    // and that is what makes "%1.n%" and "%1.y%" fail; from 0 they would refer to FREQ with its
    // three.
    int pastePoint;
    const char* shortcut;
    std::int16_t type;
    std::vector<const char*> responses;
    const char* reason;
  } cases[] = {
      {"a question missing after the paste point", 0, "%3.c%", nuv::kTypeClosed, {}, "%3.c%"},
      {"every response of a question without",
       1,
       "X",
       nuv::kTypeClosed,
       {"%1.n%"},
       "'TASSES' a au moins '1'"},
      {"a fourth response of three", 0, "X", nuv::kTypeClosed, {"%4%"}, "au moins '4'"},
      {"the response before the last of none", 1, "X_%1.y%", nuv::kTypeClosed, {}, "au moins '2'"},
      {"every response outside a response",
       0,
       "X_%1.n%",
       nuv::kTypeClosed,
       {},
       "que pour des modalit"},
      {"an existing question that is not there",
       0,
       "-NOPE",
       nuv::kTypeClosed,
       {},
       "'NOPE' devrait"},
      {"an existing question of another type", 0, "-%2.s%", nuv::kTypeClosed, {}, "types diff"},
  };
  for (const Case& c : cases) {
    CCurrent current;
    CQuestionnaire pasted;
    AddStructureQuestion(pasted, c.type, c.shortcut, "texte", c.responses);
    CStructureMatch match = current.Match(c.pastePoint);
    std::string error;
    EXPECT_FALSE(match.Match(pasted, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  // An existing question named through a token maps onto it.
  CCurrent current;
  CQuestionnaire pasted;
  // The leading "-" names an existing question, and the token is replaced before the name is
  // looked up, so this means TASSES. The last row of the table has the same shortcut with the
  // closed type and fails; here the types agree.
  AddStructureQuestion(pasted, nuv::kTypeNumeric, "-%2.s%", "texte");
  CStructureMatch match = current.Match();
  std::string error;
  ASSERT_TRUE(match.Match(pasted, error)) << error;
  // The first pasted question stands on the second existing one, so the two sides of the map are
  // not the same index.
  EXPECT_EQ(match.QuestionMap(), (std::map<int, int>{{0, 1}}));
}

namespace {

constexpr std::uint32_t kFrench = 1036, kEnglish = 2057;

// Q1 (three responses) and Q2 (two), each text in French and English.
CQuestionnaire MakeBilingualTarget(std::uint32_t currentLanguage) {
  // The current language is a parameter because a merge writes plain text into that language,
  // while text taken from a question comes in each language the question has.
  CQuestionnaire q;
  q.SetCurrentLanguage(currentLanguage);
  struct Source {
    const char* shortcut;
    const char* french;
    const char* english;
    std::vector<std::pair<const char*, const char*>> responses;
  } sources[] = {
      {"Q1",
       "Vous buvez du cafe ?",
       "Do you drink coffee?",
       {{"Oui", "Yes"}, {"Non", "No"}, {"Ne sait pas", "Don't know"}}},
      {"Q2", "Quelle couleur ?", "Which colour?", {{"Rouge", "Red"}, {"Bleu", "Blue"}}},
  };
  for (const Source& source : sources) {
    auto question =
        std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, source.shortcut);
    question->SetCodeQuestion(q.NewQuestionId());
    question->SetLocalisedLongCaption(kFrench, source.french);
    question->SetLocalisedLongCaption(kEnglish, source.english);
    for (const auto& [french, english] : source.responses) {
      auto response = std::make_unique<CModalite>(q.NewResponseId(), french);
      response->SetLocalisedShortCaption(kFrench, french);
      response->SetLocalisedShortCaption(kEnglish, english);
      question->AddModalite(std::move(response));
    }
    q.AddQuestion(std::move(question));
  }
  return q;
}

// Gives the response captions in one language, in the order of the responses, so that a single
// comparison covers number, order and text.
std::vector<std::string> ResponseTexts(const CQuestion& question, std::uint32_t language) {
  std::vector<std::string> out;
  for (int r = 0; r < question.GetNbreModalite(); ++r)
    out.push_back(question.GetModalite(r).GetLocalisedShortCaption(language));
  return out;
}

}  // namespace

// The structure's texts in French, pasted over Q1 and Q2 of a questionnaire
// whose current language is each of its two in turn: every text comes out in
// both languages.
TEST(StructureExpansion, ResponsesAlternativesAndStandInsInEveryLanguage) {
  RegisterDuvodiStrings();
  struct Case {
    const char* name;
    const char* shortcut;
    const char* longCaption;
    // In a response "|" separates alternatives, and one that begins with "-" removes responses
    // with that text from those made so far. For {"-%1.1%|%1.y%", "%1.z%|-%1.z%"} the first
    // removal finds nothing, Non is added, then Ne sait pas is added and removed again, which
    // leaves Non.
    std::vector<const char*> responses;
    const char* newShortcut;
    const char* frenchLong;
    const char* englishLong;
    std::vector<std::string> french, english;
  } cases[] = {
      {"shortcut and long caption",
       "%1.s%_bis",
       "Encore : %1.l%",
       {},
       "Q1_bis",
       "Encore : Vous buvez du cafe ?",
       "Encore : Do you drink coffee?",
       {},
       {}},
      {"every response",
       "R",
       "%2.l%",
       {"%1.n%"},
       "R",
       "Quelle couleur ?",
       "Which colour?",
       {"Oui", "Non", "Ne sait pas"},
       {"Yes", "No", "Don't know"}},
      {"a stand-in removes the last",
       "R",
       "x",
       {"%1.n%|-%1.z%"},
       "R",
       "x",
       "x",
       {"Oui", "Non"},
       {"Yes", "No"}},
      {"alternatives", "R", "x", {"%1.1%|%2.2%"}, "R", "x", "x", {"Oui", "Bleu"}, {"Yes", "Blue"}},
      {"combinations, the first varying fastest",
       "R",
       "x",
       {"%1.n%/%2.n%"},
       "R",
       "x",
       "x",
       {"Oui/Rouge", "Non/Rouge", "Ne sait pas/Rouge", "Oui/Bleu", "Non/Bleu", "Ne sait pas/Bleu"},
       {"Yes/Red", "No/Red", "Don't know/Red", "Yes/Blue", "No/Blue", "Don't know/Blue"}},
      {"a later stand-in removes earlier responses only",
       "R",
       "x",
       {"-%1.1%|%1.y%", "%1.z%|-%1.z%"},
       "R",
       "x",
       "x",
       {"Non"},
       {"No"}},
      {"not a token",
       "P_%0.s%",
       "50%% de %x% %1.s",
       {},
       "P_Q1",
       "50%% de %x% %1.s",
       "50%% de %x% %1.s",
       {},
       {}},
  };
  for (const std::uint32_t language : {kFrench, kEnglish}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (language == kFrench ? " (French)" : " (English)"));
      // A new target for each row, since the merge adds a question to it.
      CQuestionnaire target = MakeBilingualTarget(language);
      CQuestionnaire structure;
      // The structure stays French while the target's language changes, so the English pass shows
      // that the target decides where plain text is stored.
      structure.SetCurrentLanguage(kFrench);
      auto question =
          std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, c.shortcut);
      question->SetCodeQuestion(structure.NewQuestionId());
      question->SetLocalisedLongCaption(kFrench, c.longCaption);
      for (const char* text : c.responses) {
        auto response = std::make_unique<CModalite>(structure.NewResponseId(), text);
        response->SetLocalisedShortCaption(kFrench, text);
        question->AddModalite(std::move(response));
      }
      structure.AddQuestion(std::move(question));

      // The paste point is Q1, and the two questions of the target are the ones in reach. A third
      // step returns false, whatever index it has set.
      CStructureMatch match(target, [&](int steps, int& index) {
        index = steps;
        return index < 2;
      });
      std::string error;
      ASSERT_TRUE(match.Match(structure, error)) << error;
      std::vector<int> levels;
      const CAppendResult added = MergeStructure(target, structure, match, levels);
      ASSERT_EQ(added.questions, 1);
      const CQuestion& made = target.GetQuestion(added.firstQuestion);
      EXPECT_EQ(made.GetShortcut(), c.newShortcut);
      // A caption without a question's text in it is in the current language alone.
      const bool inBoth = std::string(c.frenchLong) != c.englishLong;
      const std::uint32_t other = language == kFrench ? kEnglish : kFrench;
      EXPECT_EQ(made.GetLocalisedLongCaption(language),
                language == kFrench ? c.frenchLong : c.englishLong);
      // Text that comes from a question also fills the language that is not current. In the French
      // pass "Encore : %1.l%" yields "Encore : Do you drink coffee?" in English, with the
      // structure's own words unchanged.
      EXPECT_EQ(made.GetLocalisedLongCaption(other),
                inBoth ? (other == kFrench ? c.frenchLong : c.englishLong) : "");
      EXPECT_EQ(ResponseTexts(made, kFrench), c.french);
      EXPECT_EQ(ResponseTexts(made, kEnglish), c.english);
      // The set drops repeats, so equal sizes mean that no two responses share a code. This
      // matters for rows where a single structure response expands into several.
      std::set<std::int32_t> codes;
      for (int r = 0; r < made.GetNbreModalite(); ++r) codes.insert(made.GetModalite(r).GetCode());
      EXPECT_EQ(codes.size(), static_cast<std::size_t>(made.GetNbreModalite()));
    }
  }
}

// Responses made by a structure are numbered from 4.01 files on; older ones keep 0.
TEST(StructureExpansion, NewResponsesAreNumberedFromVersion401) {
  RegisterDuvodiStrings();
  for (const auto& [minor, numbered] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}}) {
    SCOPED_TRACE(minor);
    CQuestionnaire target = MakeBilingualTarget(kFrench);
    // Major 4 with minor 0 is the older format, and with minor 1 it is 4.01. The version of the
    // target decides, the structure's own is left alone.
    target.m_fileVersionMajor = 4;
    target.m_fileVersionMinor = minor;
    CQuestionnaire structure;
    structure.SetCurrentLanguage(kFrench);
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "R");
    question->SetCodeQuestion(structure.NewQuestionId());
    auto response = std::make_unique<CModalite>(structure.NewResponseId(), "%1.n%");
    response->SetLocalisedShortCaption(kFrench, "%1.n%");
    question->AddModalite(std::move(response));
    structure.AddQuestion(std::move(question));
    CStructureMatch match(target, [&](int steps, int& index) { return (index = steps) < 2; });
    std::string error;
    ASSERT_TRUE(match.Match(structure, error)) << error;
    std::vector<int> levels;
    const CAppendResult added = MergeStructure(target, structure, match, levels);
    const CQuestion& made = target.GetQuestion(added.firstQuestion);
    ASSERT_EQ(made.GetNbreModalite(), 3);
    // One response in the structure becomes the three of Q1. Each must have a code above 0 from
    // 4.01 on, and none may have one before.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(made.GetModalite(r).GetCode() > 0, numbered) << r;
  }
}

// Combinations multiply: a structure that would make more responses than a
// question holds is refused before anything is made.
TEST(StructureExpansion, TooManyCombinationsAreRefused) {
  RegisterDuvodiStrings();
  CQuestionnaire target;
  // Ten questions of three responses each: every further "%k.n%" in a caption multiplies the
  // number of combinations by three.
  for (int i = 0; i < 10; ++i) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed,
                                                "Q" + std::to_string(i));
    question->SetCodeQuestion(target.NewQuestionId());
    for (const char* text : {"a", "b", "c"})
      question->AddModalite(std::make_unique<CModalite>(target.NewResponseId(), text));
    target.AddQuestion(std::move(question));
  }
  // Nine factors give 19,683 responses, which is within the limit of 32767, and ten give 59,049.
  // The third caption is the first one with a removing alternative added, and that is enough to
  // refuse it, so removals count towards the limit and do not lower it.
  for (const auto& [caption, fits] : std::vector<std::pair<std::string, bool>>{
           {"%1.n%%2.n%%3.n%%4.n%%5.n%%6.n%%7.n%%8.n%%9.n%", true},  // 19,683
           {"%1.n%%2.n%%3.n%%4.n%%5.n%%6.n%%7.n%%8.n%%9.n%%10.n%", false},
           {"%1.n%%2.n%%3.n%%4.n%%5.n%%6.n%%7.n%%8.n%%9.n%|-%1.n%", false}}) {
    SCOPED_TRACE(caption);
    CQuestionnaire structure;
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "S");
    question->SetCodeQuestion(structure.NewQuestionId());
    question->AddModalite(std::make_unique<CModalite>(structure.NewResponseId(), caption));
    structure.AddQuestion(std::move(question));
    CStructureMatch match(target, [&](int steps, int& index) { return (index = steps) < 10; });
    std::string error;
    EXPECT_EQ(match.Match(structure, error), fits) << error;
    // For the caption that fits, being accepted is all that is checked; its 19,683 responses are
    // not made.
    if (fits) continue;
    EXPECT_NE(error.find("32767"), std::string::npos) << error;
  }
}

// A structure question named "-" and an existing shortcut is that question:
// nothing is made for it and the structure's routings attach to it.
TEST(StructureExpansion, AStandInQuestionIsReused) {
  RegisterDuvodiStrings();
  CQuestionnaire target = MakeBilingualTarget(kFrench);
  CQuestionnaire structure;
  auto add = [&](const char* shortcut) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, shortcut);
    question->SetCodeQuestion(structure.NewQuestionId());
    // The id is read before the question is moved away, because the pointer is empty after that.
    const std::int32_t id = question->GetCodeQuestion();
    structure.AddQuestion(std::move(question));
    return id;
  };
  const std::int32_t standIn = add("-Q2"), made = add("%1.s%_N");
  auto routing = std::make_unique<CFiltre>();
  routing->SetTypeFiltre(CFiltre::kAllerA);
  // From the new question to the reused one, the opposite of the routing in the earlier merge
  // test, so the end of a routing is translated as well as its start.
  routing->SetCodeQuestionDepart(made);
  routing->SetCodeQuestionArrivee(standIn);
  structure.AddFiltre(std::move(routing));
  CStructureMatch match(target, [&](int steps, int& index) { return (index = steps) < 2; });
  std::string error;
  ASSERT_TRUE(match.Match(structure, error)) << error;
  std::vector<int> levels;
  const CAppendResult added = MergeStructure(target, structure, match, levels);
  ASSERT_EQ(added.questions, 1);
  EXPECT_EQ(target.GetNbreQuestion(), 3);
  EXPECT_EQ(target.GetQuestion(2).GetShortcut(), "Q1_N");
  ASSERT_EQ(added.routings, 1);
  EXPECT_EQ(target.GetFiltre(added.firstRouting).GetCodeQuestionDepart(),
            target.GetQuestion(2).GetCodeQuestion());
  EXPECT_EQ(target.GetFiltre(added.firstRouting).GetCodeQuestionArrivee(),
            target.GetQuestion(1).GetCodeQuestion());
}

namespace {

// Shows a real tree pane on a document with three questions, and drives it with menu choices as a
// user would. The helpers act on the question selected at the time, so a test selects one first.
class PasteStructureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves SetUp before the window is made. m_frame is then still null, and deleting null
    // in TearDown does nothing.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    RegisterDuvodiStrings();
    m_doc.NewQuestionnaire();
    CQuestionnaire& q = *m_doc.GetMainQuestionnaire();
    AddStructureQuestion(q, nuv::kTypeClosed, "FREQ", "Frequence", {"Tous les jours", "Jamais"});
    AddStructureQuestion(q, nuv::kTypeNumeric, "TASSES", "Tasses");
    AddStructureQuestion(q, nuv::kTypeOpen, "POURQUOI", "Pourquoi");
    m_frame = new wxFrame(nullptr, wxID_ANY, "structure");
    // The frame is the parent of the view, and wxWidgets destroys children with their parent, so
    // deleting the frame is enough. The view uses m_doc, which as a member lives until after
    // TearDown.
    m_view = new CLeftView(m_frame, m_doc);
    m_frame->Show();
  }
  void TearDown() override { delete m_frame; }
  // Lists the shortcuts in the order of the tree, which can differ from the order of the indexes:
  // a pasted question gets the next free index but may show further up. Items with a negative key
  // are not questions and are left out.
  std::vector<std::string> Shortcuts() {
    std::vector<std::string> out;
    CMultiTree& tree = *m_view->GetTree();
    for (wxTreeItemId i = GetNextTreeItem(tree, tree.GetRootItem()); i.IsOk();
         i = GetNextTreeItem(tree, i))
      if (const int key = tree.GetKey(i); key >= 0)
        out.push_back(m_doc.GetMainQuestionnaire()->GetQuestion(key).GetShortcut());
    return out;
  }
  // Popup 194 opened by a right click on the selected question, as shown:
  // true when the item is enabled.
  wxPoint OnSelected() {
    CMultiTree& tree = *m_view->GetTree();
    return nuvtest::ItemPoint(tree, FindTreeItemByData(tree, m_view->GetSelectedQuestion()));
  }
  bool PopupEnables(unsigned id) {
    return nuvtest::CMenuUser().ShowPopupId(*m_view->GetTree(), OnSelected(), platform::ui::WxId(id)).enabled;
  }
  void ChooseFromPopup(unsigned id) {
    // An ASSERT in a helper leaves just the helper. The test goes on after a failed choice, so its
    // later checks may fail as a result.
    ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(*m_view->GetTree(), OnSelected(), platform::ui::WxId(id))) << id;
  }

  CQuestionnaireDocument m_doc;
  wxFrame* m_frame = nullptr;
  CLeftView* m_view = nullptr;
};

}  // namespace

// The first two pasted questions stand on FREQ and TASSES, so one question is new. It must appear
// after TASSES, the last one stood on, and not directly after the selected FREQ.
TEST_F(PasteStructureTest, ThePopupPastesAStructureAfterTheQuestionsItStandsOnInOneUndoStep) {
  CQuestionnaire pasted;
  AddStructureQuestion(pasted, nuv::kTypeClosed, "%1.s%", "x");
  AddStructureQuestion(pasted, nuv::kTypeNumeric, "%2.s%", "x");
  AddStructureQuestion(pasted, nuv::kTypeOpen, "COMMENT_%2.s%", "Commentaire %1.c%");
  std::string error;
  // The structure goes through the clipboard as a stored block in the questions' own format, the
  // way a real copy would bring it, so reading it back is covered too.
  ASSERT_TRUE(platform::ui::SetClipboardData(
      {{QuestionClipboardFormat(), StoreQuestionBlock(pasted)}}, &error))
      << error;
  m_view->GetTree()->SelectOnly(FindTreeItemByData(*m_view->GetTree(), 0));
  EXPECT_TRUE(PopupEnables(CLeftView::ID_PASTE_STRUCTURE));

  // Taken after the fixture has filled the document, so the check below counts just what the paste
  // adds.
  const int steps = m_doc.UndoList().GetSize();
  ChooseFromPopup(CLeftView::ID_PASTE_STRUCTURE);
  EXPECT_EQ(Shortcuts(),
            (std::vector<std::string>{"FREQ", "TASSES", "COMMENT_TASSES", "POURQUOI"}));
  // The new question has index 3, at the end of the questionnaire, although the tree shows it
  // third. The selection moves to it by that same index.
  EXPECT_EQ(m_doc.GetMainQuestionnaire()->GetQuestion(3).GetShortCaption(),
            "Commentaire Frequence");
  EXPECT_EQ(m_view->GetSelectedQuestion(), 3);
  EXPECT_EQ(m_doc.UndoList().GetSize(), steps + 1);
  // A single undo must take away the question and its place in the tree, which shows that the
  // paste was recorded as a whole.
  ASSERT_TRUE(m_doc.UndoList().Undo());
  EXPECT_EQ(Shortcuts(), (std::vector<std::string>{"FREQ", "TASSES", "POURQUOI"}));

  // From the last question there is no second one: nothing is pasted, the
  // reason is told.
  m_view->GetTree()->SelectOnly(FindTreeItemByData(*m_view->GetTree(), 2));
  // The answer is queued before the menu is used, because the message comes up while the command
  // is running.
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de coller la structure");
  ChooseFromPopup(CLeftView::ID_PASTE_STRUCTURE);
  EXPECT_EQ(Shortcuts(), (std::vector<std::string>{"FREQ", "TASSES", "POURQUOI"}));
  // The undone step still counts in the size. The same number as before therefore means that the
  // refused paste recorded no step of its own.
  EXPECT_EQ(m_doc.UndoList().GetSize(), steps + 1);
}
