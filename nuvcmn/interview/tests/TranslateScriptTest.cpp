// Scripts are stored by question id and response code and written by
// shortcut and entry code: the dialogs show the written form and store the
// other, a merge carries a routing's scripts from one questionnaire to another.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/script/MasqueLanguage.h"

namespace {

// Responses numbered from `firstCode`, entry codes 1, 2, ...
CQuestion* AddWithCodes(CQuestionnaire& q, int id, std::int16_t kind, std::int16_t type, int level,
                        const std::string& shortcut, int responses, int firstCode) {
  auto e = std::make_unique<CQuestion>(kind, type, shortcut);
  e->SetCodeQuestion(id);
  e->SetLevel(static_cast<std::int16_t>(level));
  e->SetShortCaption(1036, shortcut);
  for (int k = 0; k < responses; ++k) {
    auto m = std::make_unique<CModalite>(firstCode + k, shortcut + " r" + std::to_string(k + 1));
    m->SetEntryCode(std::to_string(k + 1));
    e->AddModalite(std::move(m));
  }
  CQuestion* raw = e.get();
  q.AddQuestion(std::move(e));
  return raw;
}

// S (id 2, codes 101..103), M (3, 201..204), N (4), loop L (7, items 701, 702)
// { LQ (8, 801, 802) }, A (13, 1301, 1302); `offset` shifts every id and code.
std::unique_ptr<CQuestionnaire> MakeCoded(int offset = 0) {
  using namespace nuv;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  AddWithCodes(*q, 1 + offset, kElementChapter, kTypeUnknown, 1, "C1", 0, 0);
  AddWithCodes(*q, 2 + offset, kElementQuestion, kTypeClosed, 2, "S", 3, 101 + offset);
  AddWithCodes(*q, 3 + offset, kElementQuestion, kTypeClosed, 2, "M", 4, 201 + offset)->m_multiple = true;
  AddWithCodes(*q, 4 + offset, kElementQuestion, kTypeNumeric, 2, "N", 0, 0)->m_maximum = 100;
  AddWithCodes(*q, 7 + offset, kElementLoop, kLoopTable, 1, "L", 2, 701 + offset);
  AddWithCodes(*q, 8 + offset, kElementQuestion, kTypeClosed, 2, "LQ", 2, 801 + offset);
  AddWithCodes(*q, 13 + offset, kElementQuestion, kTypeClosed, 1, "A", 2, 1301 + offset);
  return q;
}

bool Translate(const CQuestionnaire& q, std::string& text, int mode, std::string* error = nullptr) {
  CMasqueLanguage lang(&q, -1);
  std::string why;
  const bool ok = lang.TranslateScript(text, static_cast<std::int16_t>(mode), why);
  if (error) *error = why;
  return ok;
}

// What a merge does with a routing's script: written in the source's terms,
// stored in the target's; a text either cannot translate is kept as given.
std::string TranslateBetween(const std::string& script, const CQuestionnaire& target, const CQuestionnaire& source) {
  std::string copy = script;
  if (!Translate(source, copy, 0)) return script;
  if (!Translate(target, copy, 1)) return script;
  return copy;
}

struct SFormCase {
  const char* written;
  const char* stored;
};

const SFormCase kForms[] = {
    {"??S?? Has {1 ; 3}", "??#2?? Has {101 ; 103}"},
    {"S = {2}", "@2 = {102}"},
    {"{1;NR} IsIncludedIn ^M^.Value", "{201;NR} IsIncludedIn ^#3^.Value"},
    {"^M^.Value HasAll { 2 ;4 }", "^#3^.Value HasAll { 202 ;204 }"},
    {"$$N$$ > 3 And %%S%% = \"1\"", "$$#4$$ > 3 And %%#2%% = \"1\""},
    {"??LQ|L=2?? HasNone {1}", "??#8|#7=702?? HasNone {801}"},
    {"ResponseCount(\"M\") + Len(^S^.Caption)", "ResponseCount(\"#3\") + Len(^#2^.Caption)"},
    {"If A In {2} Then\n  Write \"S\" ' S Has {1}\nEndIf", "If @13 In {1302} Then\n  Write \"S\" ' S Has {1}\nEndIf"},
    {"Dim S = {1 ; 2}\n(S Has {1})", "Dim S = {1 ; 2}\n(S Has {1})"},
    {"Dim x = {1;2}\nSize(x) + N", "Dim x = {1;2}\nSize(x) + @4"},
    {"ForSum(\"S\", 2, S) + ??S??[1]", "ForSum(\"S\", 2, S) + ??#2??[1]"},
};

TEST(TranslateScript, WrittenAndStoredFormsTurnIntoEachOtherExactly) {
  const std::unique_ptr<CQuestionnaire> q = MakeCoded();
  for (const SFormCase& c : kForms) {
    std::string text = c.written;
    ASSERT_TRUE(Translate(*q, text, 1)) << c.written;
    EXPECT_EQ(text, c.stored);
    ASSERT_TRUE(Translate(*q, text, 0)) << c.stored;
    EXPECT_EQ(text, c.written);
    // Both forms compile (the engine compiles the stored one).
    for (const char* form : {c.written, c.stored}) {
      CMasqueLanguage lang(q.get(), -1);
      CPrecompiledScript script;
      int code = 0, start = 0, length = 0;
      EXPECT_TRUE(lang.Compile(form, 1, script, false, code, start, length)) << form << " code " << code;
    }
  }
}

TEST(TranslateScript, ANameThatCannotStandBareIsDelimitedInBothForms) {
  const std::unique_ptr<CQuestionnaire> q = MakeCoded();
  // N is also a variable of the script: its question is written ??N??.
  std::string text = "Dim N = 1\n@4 + N";
  ASSERT_TRUE(Translate(*q, text, 1));
  EXPECT_EQ(text, "Dim N = 1\n??#4?? + N");
  ASSERT_TRUE(Translate(*q, text, 0));
  EXPECT_EQ(text, "Dim N = 1\n??N?? + N");
  // Glued to a number, a bare stored name would merge with it once written.
  std::string glued = "3@4", error;
  EXPECT_FALSE(Translate(*q, glued, 0, &error));
  EXPECT_EQ(glued, "3@4");
}

TEST(TranslateScript, TextsStoredByShortcutStillCompileAndShow) {
  const std::unique_ptr<CQuestionnaire> q = MakeCoded();
  // Stored before scripts were kept by id: shortcuts and response codes.
  std::string text = "??S?? Has {102} Or N > 5";
  std::string shown = text;
  ASSERT_TRUE(Translate(*q, shown, 0));
  EXPECT_EQ(shown, "??S?? Has {2} Or N > 5");
  std::string stored = shown;
  ASSERT_TRUE(Translate(*q, stored, 1));
  EXPECT_EQ(stored, "??#2?? Has {102} Or @4 > 5");
  CMasqueLanguage lang(q.get(), -1);
  CPrecompiledScript a, b;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.Compile(text, 1, a, false, code, start, length));
  ASSERT_TRUE(lang.Compile(stored, 1, b, false, code, start, length));
  ASSERT_EQ(a.GetTokenCount(), b.GetTokenCount());
  for (int i = 0; i < a.GetTokenCount(); ++i) {
    EXPECT_EQ(a.GetToken(i).m_kind, b.GetToken(i).m_kind);
    EXPECT_EQ(a.GetToken(i).m_question, b.GetToken(i).m_question);
  }
}

TEST(TranslateScript, UnknownNamesAndResponsesGiveAClearErrorAndKeepTheText) {
  const std::unique_ptr<CQuestionnaire> q = MakeCoded();
  q->GetAdrQuestion(6)->GetAdrModalite(1)->SetEntryCode("1");  // A: two responses of entry code 1
  q->GetAdrQuestion(2)->GetAdrModalite(3)->SetEntryCode("x");  // M: an entry code a set cannot hold
  struct SBad {
    const char* text;
    int mode;
    const char* says;
  };
  const SBad cases[] = {
      {"??Nope?? = 1", 1, "Nope"},          {"??#99?? = 1", 0, "#99"},
      {"@99 + 1", 0, "99"},                 {"??S?? Has {7}", 1, "entry code 7"},
      {"??S?? Has {999}", 0, "code 999"},   {"??A?? Has {1}", 1, "several"},
      {"??#3?? Has {204}", 0, "\"x\""},     {"??LQ|Nope=1?? = 1", 1, "loop"},
      {"??LQ|L=9?? = 1", 1, "entry code 9"}, {"\"open", 1, "chaîne"},
  };
  for (const SBad& c : cases) {
    std::string text = c.text, error;
    EXPECT_FALSE(Translate(*q, text, c.mode, &error)) << c.text;
    EXPECT_EQ(text, c.text);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
  }
  // A name that is no question is left to the compiler (a variable, a module).
  std::string text = "Size(Nope)";
  EXPECT_TRUE(Translate(*q, text, 1));
  EXPECT_EQ(text, "Size(Nope)");
}

TEST(TranslateScript, ARenamedQuestionKeepsItsRoutingsAndShowsItsNewName) {
  const std::unique_ptr<CQuestionnaire> q = MakeCoded();
  std::string condition = "??S?? Has {2}";
  ASSERT_TRUE(Translate(*q, condition, 1));
  auto f = std::make_unique<CFiltre>();
  f->SetCodeQuestionDepart(2);
  f->SetTypeFiltre(CFiltre::kNePasPoser);
  f->SetCodeQuestionArrivee(4);
  f->m_conditionKind = 11;
  f->SetCondition(condition);
  q->AddFiltre(std::move(f));
  q->GetAdrQuestion(1)->SetShortcut("Sexe");
  std::string shown = condition;
  ASSERT_TRUE(Translate(*q, shown, 0));
  EXPECT_EQ(shown, "??Sexe?? Has {2}");
  // The interview skips N when S is its second response, whatever S is called.
  for (std::int32_t answer : {101, 102}) {
    CMasqueSaisie m(q.get());
    ASSERT_TRUE(m.Creer(1));
    ASSERT_TRUE(m.Avancer());
    const int s = m.TrouverCodeQuestion(2, 2, -1);
    ASSERT_EQ(m.m_currentPosition, s);
    CMasqueSaisie::ErrorPtr error;
    ASSERT_TRUE(m.StockerReponseModalite(s, true, {answer}, error));
    ASSERT_TRUE(m.Avancer());
    ASSERT_TRUE(m.Avancer());
    const bool asked = m.GetReponse(m.TrouverCodeQuestion(4, 2, -1)).GetState() != CReponse::kSkipped;
    EXPECT_EQ(asked, answer == 101) << answer;
  }
}

TEST(TranslateScript, AMergedScriptTakesTheTargetsIdsAndCodes) {
  const std::unique_ptr<CQuestionnaire> source = MakeCoded();
  const std::unique_ptr<CQuestionnaire> target = MakeCoded(1000);
  std::string stored = "??S?? Has {1 ; 3} And ??LQ|L=2?? = {2}";
  ASSERT_TRUE(Translate(*source, stored, 1));
  EXPECT_EQ(TranslateBetween(stored, *target, *source), "??#1002?? Has {1101 ; 1103} And ??#1008|#1007=1702?? = {1802}");
  // The target lacks the question: the script comes back as given, not half translated.
  target->GetAdrQuestion(5)->SetShortcut("LQ2");
  EXPECT_EQ(TranslateBetween(stored, *target, *source), stored);
}

}  // namespace
