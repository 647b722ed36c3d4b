// The script editors' rules without a window: offsets to lines and the
// faulty part a check selects (tables), checks on the sample survey, the
// question insert texts, the debugger's kinds and the functions menu.
#include <gtest/gtest.h>

#include <set>

#include "authoring/scripts/ScriptRules.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/Builtins.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "samples/CoffeeSurvey.h"

using namespace duvodi::scripts;

TEST(ScriptOffsets, LinesColumnsAndPartsAsATable) {
  struct Case {
    const char* text;
    int offset;
    SLineColumn expected;
  } cases[] = {
      {"", 0, {0, 0}},
      {"abc", 0, {0, 0}},
      {"abc", 2, {0, 2}},
      {"abc", 3, {0, 3}},     // the end: after the last character
      {"abc", 40, {0, 3}},    // past the end: the same
      {"ab\ncd", 2, {0, 2}},  // the LF itself ends line 0
      {"ab\ncd", 3, {1, 0}},
      {"ab\ncd\n", 6, {2, 0}},
      {"\n\n", 1, {1, 0}},
      {"é\nàb", 3, {1, 1}},  // characters, not bytes
      {"x = \"ça\"\ny", 9, {1, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OffsetToLineColumn(c.text, c.offset), c.expected) << c.text << " @" << c.offset;

  // A 1-based position becomes a 0-based start, and the length gives the end: 5 and 3 select [4,
  // 7). Position 0 is held at 0 instead of giving -1, and length 0 leaves an empty range.
  struct Part {
    int position, length;
    SCharRange expected;
  } parts[] = {{1, 1, {0, 1}}, {5, 3, {4, 7}}, {1, 0, {0, 0}}, {0, 2, {0, 2}}, {12, 1, {11, 12}}};
  for (const Part& p : parts)
    EXPECT_EQ(FaultyPart(p.position, p.length), p.expected) << p.position << "," << p.length;

  // Positions are 1-based. In the second row the "c" is the 7th character with two CRs before it,
  // so it becomes the 5th. A position far past the end still loses just the CRs present: 50
  // becomes 49.
  struct Returns {
    const char* script;
    int position, expected;
  } returns[] = {{"abcdefgh\r\nxy", 10, 9},  // one CR before: one less
                 {"a\r\nb\r\nc", 7, 5},
                 {"a\r\nb", 1, 1},
                 {"abc", 3, 3},
                 {"a\r\n", 50, 49}};
  for (const Returns& r : returns)
    EXPECT_EQ(PositionWithoutReturns(r.script, r.position), r.expected) << r.script;

  // "é" and "à" take two bytes each and the LF one, so character 3 starts at byte 5, and the way
  // back must agree.
  EXPECT_EQ(ByteOfChar("é\nàb", 3), 5);
  EXPECT_EQ(CharOfByte("é\nàb", 5), 3);
  EXPECT_EQ(CharCount("éàb"), 3);
  // CR LF must give one LF, not two, and an LF already there stays.
  EXPECT_EQ(ToLf("a\r\nb\rc\n"), "a\nb\nc\n");
}

TEST(ScriptCheck, TheSampleSurveysScriptsAsTheDialogsCheckThem) {
  auto survey = nuvsample::MakeCoffeeSurvey();
  // One language object serves all the rows, so a failed check must leave nothing behind that
  // changes the next one.
  CMasqueLanguage language(survey.get(), -1);
  struct Case {
    const char* script;
    bool numberRequired;
    bool setsAllowed;
    bool ok;
    const char* message;
    SCharRange part;  // the faulty characters, when the check selects some
  } cases[] = {
      {"??AGE?? > 18", false, true, true, "Pas d'erreur !", {}},
      {"", false, true, true, "Pas d'erreur !", {}},
      {"", true, false, false, "Condition vide", {}},
      {"??SEXE?? Has {1}", false, true, true, "Pas d'erreur !", {}},
      {"??INCONNU?? > 1", false, true, false, "Question inconnue", {0, 11}},
      {"??AGE?? > 18 )", false, true, false, "Parenthèse inattendue", {13, 14}},
      {"{1 ; 2}", true, false, false, "Le résultat doit être un nombre (pas un ensemble)", {}},
      {"\"texte\"", true, true, false, "Le résultat doit être un nombre", {}},
      {"??AGE?? + 1", true, false, true, "Pas d'erreur !", {}},
  };
  for (const Case& c : cases) {
    const SCheckOutcome out = CheckScriptText(language, c.script, c.numberRequired, c.setsAllowed);
    EXPECT_EQ(out.ok, c.ok) << c.script;
    EXPECT_EQ(out.message, c.message) << c.script;
    if (c.part.last > c.part.first) {
      EXPECT_TRUE(out.selects) << c.script;
      EXPECT_EQ(out.part, c.part) << c.script;
    } else {
      // Messages about the script as a whole, such as an empty condition or a set where a number
      // is needed, point at no characters.
      EXPECT_FALSE(out.selects) << c.script;
    }
  }
}

// With question objects on, a shortcut goes in bare only if the language would read it as a
// question: "Q-1" and "Abs" need the carets.
TEST(ScriptInsert, QuestionsBySettingAndTheKindsOfTheDebugger) {
  EXPECT_EQ(QuestionInsertText("AGE", false), "??AGE??");
  EXPECT_EQ(QuestionInsertText("AGE", true), "AGE");
  EXPECT_EQ(QuestionInsertText("Q-1", true), "^Q-1^");  // not writable bare
  EXPECT_EQ(QuestionInsertText("Abs", true), "^Abs^");  // a function's name
  // For kind 20 the value chooses the text: 4 is the conditional jump, 3 the plain one. A kind
  // with no text of its own, such as 77, gives an empty string.
  struct Kind {
    int kind;
    double value;
    const char* text;
  } kinds[] = {{29, 0, "Dim variable"},
               {30, 0, "Set variable = X"},
               {20, 4, "If X not Vrai Then aller à"},
               {20, 3, "Aller à"},
               {39, 1, "WriteEncoded"},
               {3, 0, "Valeur"},
               {1, 0, "Opérateur"},
               {18, 0, "Variable"},
               {55, 0, "Module"},
               {77, 0, ""}};
  for (const Kind& k : kinds) EXPECT_EQ(DebuggerTypeText(k.kind, k.value), k.text) << k.kind;
  // Several kinds share a colour: 1 and 16 are one blue, 3 and 7 one purple, and 0 and 9 are
  // black.
  struct Colour {
    int kind;
    std::uint32_t rgb;
  } colours[] = {{1, 0x0000FF},  {16, 0x0000FF}, {3, 0x7800C8},  {7, 0x7800C8},
                 {4, 0x007F00},  {5, 0x7F0000},  {10, 0x00007F}, {18, 0x000096},
                 {25, 0x009300}, {0, 0},         {9, 0}};
  for (const Colour& c : colours) EXPECT_EQ(ColourOfKind(c.kind), c.rgb) << c.kind;
}

TEST(ScriptFunctions, TheMenuHoldsEveryFunctionByLetterAndAllButIntvwIdByType) {
  std::set<int> builtins;
  // The expected commands come from the builtin table itself: those from 3000 to 3200 that have a
  // text to insert.
  for (const SBuiltin& b : ScriptBuiltins())
    if (b.command >= 3000 && b.command <= 3200 && b.insert) builtins.insert(b.command);
  // The fixed count catches a change in the table that the comparisons below would follow
  // unnoticed; a function added with a new command in this range changes it.
  EXPECT_EQ(builtins.size(), 88u);
  std::set<int> typed = builtins;
  typed.erase(3043);  // IntvwId is in no popup by type
  // The same two checks run on both menus, each paired with its own expected set.
  for (const auto& [groups, expected] : {std::pair{&FunctionMenu().alphabetical, &builtins},
                                         std::pair{&FunctionMenu().byType, &typed}}) {
    // A multiset keeps repeats: a command listed in two groups would leave the set comparison
    // equal but make the size one too large.
    std::multiset<int> seen;
    for (const SFunctionMenuGroup& g : *groups) seen.insert(g.commands.begin(), g.commands.end());
    EXPECT_EQ(std::set<int>(seen.begin(), seen.end()), *expected);
    EXPECT_EQ(seen.size(), expected->size());  // each once
  }
  EXPECT_EQ(FunctionInsertText(3013), "ForMax ( \"i\", N , ... )");
  // A command with nothing to insert gives an empty string.
  EXPECT_EQ(FunctionInsertText(3052), "");
}
