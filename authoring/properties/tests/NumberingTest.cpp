/*
 * Checks the numbering of captions at three depths: the step of a counter, the prefix put on one
 * text, and NumberQuestions over a whole questionnaire. Questionnaires are built from short node
 * strings and read back as one joined line per language. NumberQuestions walks a tree
 * questionnaire, writes into a main one, and returns the questions it changed with a saved copy of
 * each, which the tests use to restore the old state.
 */
#include "authoring/properties/Numbering.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "platform/encoding/TextEncoding.h"

using namespace duvodi;

namespace {

constexpr std::uint32_t kFrench = 0x40C, kEnglish = 0x409;

// One node: "Q:Age" a question, "C:Part" a chapter, "L1:Brands" a table loop;
// a leading '-' per extra level, a trailing '!' for hidden, '*' for stops.
// The English caption is the French one with "en " in front; "#" leaves it empty.
CQuestionnaire Build(std::vector<std::string> nodes) {
  CQuestionnaire q;
  int id = 1;
  for (std::string spec : nodes) {
    std::int16_t level = 1;
    // Marks are taken off both ends before the split at the colon, so they never reach the
    // caption. "-Q:Sub" gives level 2 and the caption "Sub".
    while (!spec.empty() && spec[0] == '-') {
      ++level;
      spec.erase(0, 1);
    }
    bool hidden = false, stops = false;
    while (!spec.empty() && (spec.back() == '!' || spec.back() == '*')) {
      (spec.back() == '!' ? hidden : stops) = true;
      spec.pop_back();
    }
    const std::size_t colon = spec.find(':');
    // The first colon splits, so a caption may itself hold colons.
    const std::string kind = spec.substr(0, colon), caption = spec.substr(colon + 1);
    std::int16_t element = nuv::kElementQuestion, type = nuv::kTypeClosed;
    if (kind == "C") element = nuv::kElementChapter, type = 0;
    // The digit after the L is the loop type: "L2" gives type 2.
    if (kind[0] == 'L') element = nuv::kElementLoop, type = static_cast<std::int16_t>(kind[1] - '0');
    auto question = std::make_unique<CQuestion>(element, type, "S" + std::to_string(id));
    question->SetCodeQuestion(id++);
    question->m_level = level;
    question->m_visible = !hidden;
    question->m_display = stops;
    question->SetLocalisedLongCaption(kFrench, caption);
    question->SetLocalisedShortCaption(kFrench, caption);
    if (caption != "#") {
      question->SetLocalisedLongCaption(kEnglish, "en " + caption);
      question->SetLocalisedShortCaption(kEnglish, "en " + caption);
    } else {
      // The French captions were set to "#" above and are cleared here. The English ones were not
      // set at all.
      question->SetLocalisedLongCaption(kFrench, "");
      question->SetLocalisedShortCaption(kFrench, "");
    }
    if (element == nuv::kElementLoop) {
      // The id has already moved on at this point: a loop that is the second node gets the codes
      // 30 and 31. "2 Moka" carries a number of its own, so item numbering has something to
      // replace.
      question->AddModalite(std::make_unique<CModalite>(id * 10, "Arabica"));
      question->AddModalite(std::make_unique<CModalite>(id * 10 + 1, "2 Moka"));
    }
    q.AddQuestion(std::move(question));
  }
  return q;
}

// An empty caption leaves nothing between its bars, so "|Q.2 Age" means that the first of two
// questions has no caption.
std::string Longs(const CQuestionnaire& q, std::uint32_t language) {
  std::string out;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) out += (i ? "|" : "") + q.GetQuestion(i).GetLocalisedLongCaption(language);
  return out;
}

std::string Shorts(const CQuestionnaire& q, std::uint32_t language) {
  std::string out;
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    out += (i ? "|" : "") + q.GetQuestion(i).GetLocalisedShortCaption(language);
  return out;
}

}  // namespace

TEST(Numbering, CountersStepAtTheirLastLevel) {
  EXPECT_EQ(IncrementCounter("0"), "1");
  EXPECT_EQ(IncrementCounter("3"), "4");
  EXPECT_EQ(IncrementCounter("2.4"), "2.5");
  EXPECT_EQ(IncrementCounter("2.0"), "2.1");
  // The last part counts as a number and does not carry over: 9 becomes 10, and "1.2" stays.
  EXPECT_EQ(IncrementCounter("1.2.9"), "1.2.10");
}

TEST(Numbering, EarlierPrefixesAreReplaced) {
  struct Case {
    const char* text;
    const char* templ;
    const char* expected;
  } cases[] = {
      {"Age", "Q.NN ", "Q.7 Age"},
      {"Q.3 Age", "Q.NN ", "Q.7 Age"},
      {"Q.1.2 Age", "Q.NN ", "Q.7 Age"},
      {"12 apples", "Q.NN ", "Q.7 apples"},
      {"123", "Q.NN ", "Q.7 "},
      {"Quality", "Q.NN ", "Q.7 Quality"},
      {"Q.12345678 x", "Q.NN ", "Q.7 678 x"},  // only the template's length plus 2 is looked at
      {"3) Town", "NN) ", "7) Town"},
      {"3 Town", "NN", "7 Town"},  // without a suffix the scan stops at the blank
      {"", "Q.NN ", "Q.7 "},
  };
  // In the long case the template has 5 characters, so 7 are looked at: "Q.12345" goes and "678 x"
  // stays. "12 apples" loses its number even without the "Q.", while "Quality" keeps its Q because
  // no digit follows.
  for (const Case& c : cases) EXPECT_EQ(PrefixText(c.text, c.templ, "7"), c.expected) << c.text << " / " << c.templ;
}

TEST(Numbering, QuestionnairesGetTheirNumbersInEveryLanguage) {
  struct Case {
    const char* name;
    std::vector<std::string> nodes;
    CNumberingOptions options;
    const char* french;
    // The English captions start with "en ", so a number behind it is not at the start and
    // survives: "Q.3 Town" becomes "Q.1 Town" in French but "Q.1 en Q.3 Town" in English.
    const char* english;
  };
  CNumberingOptions defaults, chapters, hierarchy, hidden, indented, items;
  chapters.chapter = chapters.hierarchy = true;
  hierarchy.hierarchy = true;
  hidden.hidden = true;
  indented.indented = true;
  items.itemsAsQuestion = true;
  // What uses up a number differs by case. A hidden question takes none, so Town follows Age as
  // Q.2, but an empty caption does take one, and the next question is Q.2. With hierarchy alone
  // the chapter shows no number yet still counts: its questions are 1.1 and 1.2 and the next one
  // is 2.
  const Case cases[] = {
      {"three questions", {"Q:Age", "Q:Sex", "Q:Town"}, defaults, "Q.1 Age|Q.2 Sex|Q.3 Town",
       "Q.1 en Age|Q.2 en Sex|Q.3 en Town"},
      {"renumbered after a move", {"Q:Q.3 Town", "Q:Q.1 Age", "Q:Q.2 Sex"}, defaults, "Q.1 Town|Q.2 Age|Q.3 Sex",
       "Q.1 en Q.3 Town|Q.2 en Q.1 Age|Q.3 en Q.2 Sex"},
      {"chapter and hierarchy", {"C:Part*", "-Q:Age", "-Q:Sex", "Q:Town"}, chapters,
       "Q.1 Part|Q.1.1 Age|Q.1.2 Sex|Q.2 Town", "Q.1 en Part|Q.1.1 en Age|Q.1.2 en Sex|Q.2 en Town"},
      {"hierarchy only", {"C:Part*", "-Q:Age", "-Q:Sex", "Q:Town"}, hierarchy, "Part|Q.1.1 Age|Q.1.2 Sex|Q.2 Town",
       "en Part|Q.1.1 en Age|Q.1.2 en Sex|Q.2 en Town"},
      {"chapters without hierarchy", {"C:Part*", "-Q:Age", "Q:Town"}, defaults, "Part|Q.1 Age|Q.2 Town",
       "en Part|Q.1 en Age|Q.2 en Town"},
      {"a number typed by the author", {"Q:12 apples", "Q:123", "Q:Quality"}, defaults,
       "Q.1 apples|Q.2 |Q.3 Quality", "Q.1 en 12 apples|Q.2 en 123|Q.3 en Quality"},
      {"hidden questions", {"Q:Age", "Q:Sex!", "Q:Town"}, defaults, "Q.1 Age|Sex|Q.2 Town",
       "Q.1 en Age|en Sex|Q.2 en Town"},
      {"hidden questions numbered", {"Q:Age", "Q:Sex!", "Q:Town"}, hidden, "Q.1 Age|Q.2 Sex|Q.3 Town",
       "Q.1 en Age|Q.2 en Sex|Q.3 en Town"},
      {"indented off", {"Q:Age", "-Q:Sub", "Q:Town"}, defaults, "Q.1 Age|Sub|Q.2 Town",
       "Q.1 en Age|en Sub|Q.2 en Town"},
      {"indented on", {"Q:Age", "-Q:Sub", "Q:Town"}, indented, "Q.1 Age|Q.2 Sub|Q.3 Town",
       "Q.1 en Age|Q.2 en Sub|Q.3 en Town"},
      {"a stopping loop", {"L2:Brands*", "-Q:Like", "Q:Town"}, defaults, "Q.1 Brands|Q.2 Like|Q.3 Town",
       "Q.1 en Brands|Q.2 en Like|Q.3 en Town"},
      {"a table loop", {"L1:Grid", "-Q:Like", "Q:Town"}, defaults, "Grid|Q.1 Like|Q.2 Town",
       "en Grid|Q.1 en Like|Q.2 en Town"},
      {"empty captions stay empty", {"Q:#", "Q:Age"}, defaults, "|Q.2 Age", "|Q.2 en Age"},
  };
  for (const Case& c : cases) {
    CQuestionnaire main = Build(c.nodes);
    // The tree is a separate build, so writing to main cannot alter what is being walked. The
    // empty map stands for the same order in both.
    const CQuestionnaire tree = Build(c.nodes);
    const std::vector<CNumberingChange> changes = NumberQuestions(c.options, tree, {}, main);
    EXPECT_EQ(Longs(main, kFrench), c.french) << c.name;
    EXPECT_EQ(Shorts(main, kFrench), c.french) << c.name;
    EXPECT_EQ(Longs(main, kEnglish), c.english) << c.name;
    EXPECT_FALSE(changes.empty()) << c.name;
    // A second run changes nothing.
    const CQuestionnaire again = Build(c.nodes);
    // Here main is both tree and target. Its captions already carry the right numbers, so nothing
    // is reported as changed.
    EXPECT_TRUE(NumberQuestions(c.options, main, {}, main).empty()) << c.name;
    // The saved copies restore the questionnaire.
    for (const CNumberingChange& change : changes) *main.GetAdrQuestion(change.question) = *change.saved;
    // Compared with a fresh build, since main has been numbered and restored in between.
    EXPECT_EQ(Longs(main, kFrench), Longs(again, kFrench)) << c.name;
    EXPECT_EQ(Longs(main, kEnglish), Longs(again, kEnglish)) << c.name;
  }
}

TEST(Numbering, TableLoopItemsCountAsQuestions) {
  CNumberingOptions items;
  items.itemsAsQuestion = true;
  CQuestionnaire main = Build({"Q:Age", "L1:Grid", "-Q:Like", "Q:Town"});
  const CQuestionnaire tree = Build({"Q:Age", "L1:Grid", "-Q:Like", "Q:Town"});
  const auto changes = NumberQuestions(items, tree, {}, main);
  const CQuestion& grid = main.GetQuestion(1);
  EXPECT_EQ(grid.GetModalite(0).GetShortCaption(), "2 Arabica");
  EXPECT_EQ(grid.GetModalite(1).GetShortCaption(), "3 Moka");
  // Age takes 1, the two items take 2 and 3, and Town goes on with 4. The loop and the question
  // inside it get no number.
  EXPECT_EQ(Longs(main, kFrench), "Q.1 Age|Grid|Like|Q.4 Town");
  // Age, Grid and Town. Both items belong to Grid, so they share one change.
  EXPECT_EQ(changes.size(), 3u);
}

TEST(Numbering, TheTreeOrderMapsToTheMainQuestionnaire) {
  CQuestionnaire main = Build({"Q:Age", "Q:Sex", "Q:Town"});
  const CQuestionnaire tree = Build({"Q:Town", "Q:Age", "Q:Sex"});
  // Entry i of the map is the place in main of question i of the tree: tree question 0, Town, is
  // main question 2. Numbers follow the tree order, so Town gets Q.1 while staying last in main.
  const auto changes = NumberQuestions({}, tree, {2, 0, 1}, main);
  EXPECT_EQ(Longs(main, kFrench), "Q.2 Age|Q.3 Sex|Q.1 Town");
  ASSERT_EQ(changes.size(), 3u);
  // Changes come in tree order but name the question by its place in main. The saved copy dates
  // from before the numbering.
  EXPECT_EQ(changes[0].question, 2);
  EXPECT_EQ(changes[0].saved->GetLocalisedLongCaption(kFrench), "Town");
}

TEST(Numbering, SettingsHoldOnlyWhatDiffersFromTheDefaults) {
  EXPECT_EQ(CNumberingOptions{}.ToSettings(), "");
  CNumberingOptions o;
  o.chapter = true;
  o.loopItem = "NN) ";
  const std::string text = o.ToSettings();
  const CPropertyList list{text};
  EXPECT_TRUE(list.HasProperty("Chapter"));
  EXPECT_TRUE(list.HasProperty("LoopItem"));
  EXPECT_FALSE(list.HasProperty("LongCaption"));
  EXPECT_FALSE(list.HasProperty("Hidden"));
  const CNumberingOptions back = CNumberingOptions::FromSettings(text);
  EXPECT_TRUE(back.chapter);
  EXPECT_FALSE(back.hierarchy);
  EXPECT_EQ(back.loopItem, "NN) ");
  // A setting missing from the text comes back as its default, so leaving it out loses nothing.
  EXPECT_EQ(back.longCaption, "Q.NN ");
}

TEST(Numbering, NonAsciiCaptionsAndTemplatesKeepWholeCharacters) {
  // Templates whose characters outside the digits are not ASCII, and captions
  // that start with letters of several scripts: the strip must work on
  // characters, or it cuts a letter in two.
  const char* templates[] = {"Q.NN ", "NN° ", "« NN » ", "Nº NN – ", "(NN) ", "問NN：", "NN", "№NN "};
  // The order matters: the first ten entries are the pool for the first letter and must not occur
  // in a template. New characters that do belong after them.
  const char* alphabet[] = {"é", "à", "ç", "Œ", "ß", "ж", "Ω", "中", "文", "😀", "a", "Z", " ", "°", "»", "«", "–", "："};
  // A fixed seed gives the same captions on each run, so a failure can be repeated.
  std::mt19937 random(8101);
  for (const char* templ : templates) {
    for (int round = 0; round < 60; ++round) {
      // The first letter is one no template holds, so the caption has no number of its own.
      std::string caption = alphabet[random() % 10];
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) caption += alphabet[random() % std::size(alphabet)];
      // About two in three counters are plain, 0 to 299. The others have two levels, from 2.0 to
      // 2.39.
      const std::string counter = random() % 3 ? std::to_string(random() % 300) : "2." + std::to_string(random() % 40);
      const std::string numbered = PrefixText(caption, templ, counter);
      EXPECT_TRUE(platform::encoding::IsValidUtf8(numbered)) << templ << " / " << caption;
      EXPECT_EQ(StripNumberPrefix(numbered, templ), caption) << templ << " / " << numbered;
      // Numbering again replaces the number instead of adding a second.
      EXPECT_EQ(PrefixText(numbered, templ, "7"), PrefixText(caption, templ, "7")) << templ << " / " << numbered;
    }
  }
}

TEST(Numbering, ACaptionWithABadByteLeavesTheOthersNumbered) {
  // The literal is split after \xFF because "e" is a hex digit and would otherwise be read as part
  // of the escape.
  CQuestionnaire main = Build({"Q:Âge", "Q:Vill\xFF" "e", "Q:« Sexe »"});
  const CQuestionnaire tree = Build({"Q:Âge", "Q:Vill\xFF" "e", "Q:« Sexe »"});
  CNumberingOptions options;
  options.longCaption = options.shortCaption = "NN° ";
  NumberQuestions(options, tree, {}, main);
  EXPECT_EQ(Longs(main, kFrench), "1° Âge|2° Vill\xFF" "e|3° « Sexe »");
  // A second run finds its own numbers, the bad byte kept where it was.
  NumberQuestions(options, main, {}, main);
  EXPECT_EQ(Longs(main, kFrench), "1° Âge|2° Vill\xFF" "e|3° « Sexe »");
  EXPECT_EQ(StripNumberPrefix("2° \xFF" "x", "NN° "), "\xFF" "x");
  // A lone first byte of a two-byte character, with no number before it, comes back as it was.
  EXPECT_EQ(StripNumberPrefix("\xC3" "x", "NN° "), "\xC3" "x");
}
