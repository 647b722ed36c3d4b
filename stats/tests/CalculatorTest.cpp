/*
 * Takes expressions through three stages: text to tokens, tokens to a grammar verdict, then tokens
 * plus blocks of answers to one double per person. The helpers chain these stages, while some
 * tests call one directly to reach its faults. The lexer and the grammar return -1 for success and
 * 0 for failure. Results are held against fixed tables, a Python evaluation on seeded answers, and
 * a time limit for long or deep input.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "analysis/multivariate/tests/Oracle.h"
#include "platform/memory/GlobalMemory.h"
#include "stats/Calculator.h"

using namespace stx;
namespace mem = platform::memory;

namespace {

struct Tokens {
  // A position or length still at -7 after a call shows that the call left it alone.
  std::int16_t ok = 0, count = 0, position = -7, length = -7, type = 0;
  std::string message;
  // These vectors and texts run in parallel: entry i of each describes token i.
  std::vector<std::int16_t> types, positions, lengths;
  std::vector<std::string> texts;
};

// Row order matters: the lexer writes a question's index as its token text, and Answers uses the
// same index for its blocks. Moving Q, for example, breaks the expected text "3". Rows with 5, 6
// or 7 in the third field take double answers; Q, with 1, takes 16-bit ones.
std::vector<QuestionCalcul> Questionnaire() {
  return {
      {1, u"age", 5, 0},   {1, u"A", 6, 0},        {1, u"B", 7, 0},
      {1, u"Q", 1, 0},     {0, u"Chapitre", 1, 0}, {1, u"Multi", 1, -1},
      {1, u"Texte", 3, 0}, {1, u"A?", 5, 0},       {1, u"\u00e9t\u00e9", 5, 0},
  };
}

// Asserts nothing itself, so the fault tests can inspect a failed result and the tokens counted
// before the fault.
Tokens Lex(const std::string& expression) {
  Tokens t;
  auto questions = Questionnaire();
  t.ok = CALEstVocabulaireExpression(&expression, t.message, t.position, t.length, t.count, t.types,
                                     t.texts, t.positions, t.lengths,
                                     static_cast<std::int16_t>(questions.size()), questions);
  return t;
}

// Lexes then checks the whole expression.
Tokens Check(const std::string& expression) {
  Tokens t = Lex(expression);
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. The grammar
  // therefore still runs after a lexer failure.
  EXPECT_EQ(t.ok, -1) << expression << ": " << t.message;
  // Both stages write these fields, so they are reset to show only what the grammar wrote. The
  // "()" case depends on it, expecting a length of -7.
  t.position = -7;
  t.length = -7;
  t.message.clear();
  t.ok = CALEstGrammaireExpression(0, t.count, t.message, t.position, t.length, t.types, t.texts,
                                   t.positions, t.lengths, t.type, 0, 0);
  return t;
}

// The block must hold at least n doubles, as its size is not checked here. It stays with the
// caller, who frees it.
std::vector<double> Column(HGLOBAL h, std::size_t n) {
  std::vector<double> v(n);
  std::memcpy(v.data(), mem::GlobalLock(h), n * sizeof(double));
  mem::GlobalUnlock(h);
  return v;
}

// Answers by question index: numeric ones as doubles, closed ones as 16-bit numbers.
struct Answers {
  // Handle 0 stands for a question without answers, which must evaluate as missing.
  std::vector<HGLOBAL> blocks;
  explicit Answers(std::size_t questions) : blocks(questions, 0) {}
  // The object owns its blocks, so pass it by reference: a copy would free the same handles again.
  ~Answers() {
    for (HGLOBAL h : blocks)
      if (h != 0) mem::GlobalFree(h);
  }
  // T must match the question, double for numeric ones and std::int16_t for closed ones. An
  // earlier handle is overwritten without being freed, so fill each index once.
  template <class T>
  void Set(std::size_t q, const std::vector<T>& values) {
    blocks[q] = mem::GlobalAlloc(mem::GHND, values.size() * sizeof(T));
    std::memcpy(mem::GlobalLock(blocks[q]), values.data(), values.size() * sizeof(T));
    mem::GlobalUnlock(blocks[q]);
  }
};

// The result block is copied out before it is freed. n may exceed the number of stored answers.
std::vector<double> Compute(const std::string& expression, const Answers& answers, std::int32_t n) {
  Tokens t = Check(expression);
  EXPECT_EQ(t.ok, -1) << expression << ": " << t.message;
  HGLOBAL h = CALCalculerExpression(t.count, t.types, t.texts, answers.blocks, n);
  EXPECT_NE(h, 0u);
  std::vector<double> v = Column(h, static_cast<std::size_t>(n));
  mem::GlobalFree(h);
  return v;
}

}  // namespace

TEST(CalculatorLexer, TokensOfTheWorkedExamples) {
  struct Case {
    const char* expression;
    std::vector<std::int16_t> types;
    // Numbers keep their decimal comma, and words with a value become number text: vrai gives -1,
    // Faux 0 and autre -3.
    std::vector<std::string> texts;
    // Positions count characters from 1: in "3-2" the second token starts at 2 and is 2 long.
    std::vector<std::int16_t> positions, lengths;
  };
  const Case cases[] = {
      {"??Age?? + 1", {21, 10, 6}, {"0", "+", "1"}, {1, 9, 11}, {7, 1, 1}},
      {"3 - 2", {6, 10, 6}, {"3", "-", "2"}, {1, 3, 5}, {1, 1, 1}},
      {"3-2", {6, 6}, {"3", "-2"}, {1, 2}, {1, 2}},
      {"3 -2", {6, 6}, {"3", "-2"}, {1, 3}, {1, 2}},
      {"si ??Q?? = 1 alors 1 sinon 0 finsi",
       {16, 22, 9, 6, 17, 6, 18, 6, 20},
       {"", "3", "=", "1", "", "1", "", "0", ""},
       {1, 4, 10, 12, 14, 20, 22, 28, 30},
       {2, 5, 1, 1, 5, 1, 5, 1, 5}},
      {"3,5", {6}, {"3,5"}, {1}, {3}},
      {",5", {6}, {",5"}, {1}, {2}},
      {"NR", {6}, {"-999999,990000"}, {1}, {2}},
      {"ni", {6}, {"-888888,880000"}, {1}, {2}},
      {"vrai OU Faux", {6, 11, 6}, {"-1", "OU", "0"}, {1, 6, 9}, {4, 2, 4}},
      {"autre", {6}, {"-3"}, {1}, {5}},
      {"??A???", {21}, {"7"}, {1}, {6}},
      {"??\xC9T\xC9??", {21}, {"8"}, {1}, {7}},
      {"COS SIN EXP LOG LN RAC",
       {15, 15, 15, 15, 15, 15},
       {"2", "3", "4", "5", "6", "7"},
       {1, 5, 9, 13, 17, 20},
       {3, 3, 3, 3, 2, 3}},
      {"SINONSI<=<>>=> =<",
       {19, 9, 9, 9, 9, 9, 9},
       {"", "<=", "<>", ">=", ">", "=", "<"},
       {1, 8, 10, 12, 14, 16, 17},
       {7, 2, 2, 2, 1, 1, 1}},
      {"(\t1\r\n)", {1, 6, 2}, {"", "1", ""}, {1, 3, 6}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    Tokens t = Lex(c.expression);
    EXPECT_EQ(t.ok, -1) << c.expression << ": " << t.message;
    EXPECT_EQ(t.count, static_cast<std::int16_t>(c.types.size())) << c.expression;
    EXPECT_EQ(t.types, c.types) << c.expression;
    EXPECT_EQ(t.texts, c.texts) << c.expression;
    EXPECT_EQ(t.positions, c.positions) << c.expression;
    EXPECT_EQ(t.lengths, c.lengths) << c.expression;
  }
}

TEST(CalculatorLexer, FaultsGiveTheirMessagePositionAndLength) {
  struct Case {
    const char* expression;
    const char* message;
    // count covers the tokens completed before the fault: "1 + ," stops with 2, while "1,2,3" is
    // refused as one number with 0.
    std::int16_t position, length, count;
  };
  // The backslash between two question marks prevents a trigraph and leaves the string unchanged.
  // In SINUS, SIN is taken as a function first, so the fault falls on the U at position 4.
  const Case cases[] = {
      {"3.5", "Caract\xE8re inattendu", 2, 1, 1},
      {"1,2,3", "Expression num\xE9rique non valide", 1, 5, 0},
      {"1 + ,", "Expression num\xE9rique non valide", 5, 1, 2},
      {"", "Caract\xE8re inattendu", 1, 1, 0},
      {"?A", "Caract\xE8re inattendu (utiliser ?\?)", 1, 1, 0},
      {"??A", "Manque d\xE9limiteur de fin de question '?\?'", 1, 2, 0},
      {"SINUS", "Caract\xE8re inattendu", 4, 1, 1},
      {"1 + ??Chapitre??", "Vous ne pouvez faire de calcul sur un chapitre", 5, 12, 2},
      {"??multi??", "Vous ne pouvez faire de calcul sur une question multiple", 1, 9, 0},
      {"??Texte?? + 1", "Vous ne pouvez faire de calcul sur ce type de question", 1, 9, 0},
      {"??X?? + ??Yy??", "La question 'Yy' n'existe pas", 9, 6, 3},
      {"??X?? + 1 @", "Caract\xE8re inattendu", 11, 1, 3},
  };
  for (const Case& c : cases) {
    Tokens t = Lex(c.expression);
    EXPECT_EQ(t.ok, 0) << c.expression;
    EXPECT_EQ(t.message, c.message) << c.expression;
    EXPECT_EQ(t.position, c.position) << c.expression;
    EXPECT_EQ(t.length, c.length) << c.expression;
    EXPECT_EQ(t.count, c.count) << c.expression;
  }
  // A null expression has its own message, which must replace the text already there.
  Tokens t;
  auto questions = Questionnaire();
  t.message = "old";
  EXPECT_EQ(CALEstVocabulaireExpression(nullptr, t.message, t.position, t.length, t.count, t.types,
                                        t.texts, t.positions, t.lengths, 0, questions),
            0);
  EXPECT_EQ(t.message, "Expression vide");
  EXPECT_EQ(t.position, 1);
  EXPECT_EQ(t.length, 0);
}

TEST(CalculatorGrammar, FaultsGiveTheirMessageAtTheTokenAtFault) {
  struct Case {
    const char* expression;
    const char* message;  // null: passes
    // A fault inside parentheses or a branch is expected at position 0: "1 +" gives 3, but "(1 +)"
    // gives 0.
    std::int16_t position, length;
  };
  // There is no precedence between + and *, or between ET and OU: mixing them needs parentheses.
  // Comparisons do not chain. An SI after an operator needs parentheses too, though one may
  // directly follow ALORS, as the nesting test does.
  const Case cases[] = {
      {"1 + 2 + 3", nullptr, 0, 0},
      {"1 + 2 * 3", "Ambig\xFC. Parenth\xE8sez votre expression", 7, 1},
      {"1 + (2 * 3)", nullptr, 0, 0},
      {"??A?? = 1 ET ??B?? = 2 OU ??age?? = 3", "Ambig\xFC. Parenth\xE8sez votre expression", 24,
       2},
      {"1 < 2 < 3", "Ambig\xFC. S\xE9parez vos conditions avec des op\xE9rateurs logiques", 7, 1},
      {"1 < 2 ET 2 < 3", nullptr, 0, 0},
      {"3 -2", "Valeur inattendue", 3, 2},
      {"1 +", "Operateur inattendu", 3, 1},
      {"(1", "Il manque une parenth\xE8se fermante", 1, 1},
      {"1)", "Parenth\xE8se fermante inattendue", 2, 1},
      {"1 (", "Parenth\xE8se ouvrante inattendue", 3, 1},
      {"SIN COS 1", "Ambig\xFC. Parenth\xE9sez votre expression", 5, 3},
      {"SIN (COS 1)", nullptr, 0, 0},
      {"1 COS", "Fonction inattendue", 3, 3},
      {"1 + SI 1 ALORS 2 FINSI", "SI inattendu en milieu d'expression", 5, 2},
      {"1 + (SI 1 ALORS 2 FINSI)", nullptr, 0, 0},
      {"SI 1 ALORS 2 SINON 3 SINON 4 FINSI", "Il ne peut y avoir que 1 seul SINON", 1, 2},
      {"SI 1 ALORS 2 SINON 3 SINONSI 4 ALORS 5 FINSI", nullptr, 0, 0},
      {"SI 1 ALORS 2", "FINSI attendu en fin de SI", 1, 2},
      {"SI 1 FINSI", "ALORS attendu en fin de SI ou SINONSI", 1, 2},
      {"SI (SI 1 ALORS 1 FINSI) ALORS 2 FINSI", "SI inattendu en milieu d'expression", 0, 2},
      {"SI 1 ALORS 1 + FINSI", "Operateur inattendu", 0, 1},
      {"(1 +)", "Operateur inattendu", 0, 1},
      {"()", "Caract\xE8re inattendu", 0, -7},
      {"= 1", "Comparateur inattendu", 1, 1},
      {"+ 1", "Op\xE9rateur inattendu", 1, 1},
      {"ET 1", "Op\xE9rateur logique inattendu", 1, 2},
      {"ALORS", "Erreur de syntaxe", 1, 5},
      {"1 FINSI", "Erreur de syntaxe", 3, 5},
      {"1 ??A??", "Question inattendue", 3, 5},
      {"5", nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    Tokens t = Check(c.expression);
    if (c.message == nullptr) {
      EXPECT_EQ(t.ok, -1) << c.expression << ": " << t.message;
      // 6 is also the lexer's type for a number: a valid expression reduces to one value.
      EXPECT_EQ(t.type, 6) << c.expression;
      continue;
    }
    EXPECT_EQ(t.ok, 0) << c.expression;
    EXPECT_EQ(t.message, c.message) << c.expression;
    EXPECT_EQ(t.position, c.position) << c.expression;
    EXPECT_EQ(t.length, c.length) << c.expression;
  }
  // An empty range leaves the caller's position and length.
  Tokens t;
  t.message = "x";
  EXPECT_EQ(CALEstGrammaireExpression(0, 0, t.message, t.position, t.length, t.types, t.texts,
                                      t.positions, t.lengths, t.type, 0, 0),
            0);
  EXPECT_EQ(t.message, "Caract\xE8re inattendu");
  EXPECT_EQ(t.position, -7);
}

TEST(CalculatorEvaluation, WorkedExamplesPersonByPerson) {
  Answers answers(4);
  answers.Set<double>(0, {30, kNonRepondu, 11, 6});  // age
  answers.Set<double>(1, {11, 6, 4, kNonRepondu});   // A
  answers.Set<std::int16_t>(3, {0, 1, -1, 2});       // Q
  struct Case {
    const char* expression;
    std::vector<double> expected;
  };
  const double nr = kNonRepondu;
  // Missing values carry through arithmetic, order comparisons, ET and OU, but = and <> compare
  // them as plain numbers. For the second person, 6 > 10 OU a missing age is missing, not 0. An SI
  // is missing when its condition is, or when no branch holds and there is no SINON. A true
  // comparison gives 1 while VRAI is -1, so (1 < 2) = VRAI gives 0.
  const Case cases[] = {
      {"??Age?? * 2", {60, nr, 22, 12}},
      {"??Q?? = 2", {0, 1, 0, 0}},
      {"1 / 0", {nr, nr, nr, nr}},
      {"LN 0", {nr, nr, nr, nr}},
      {"RAC 4", {2, 2, 2, 2}},
      {"LOG 100", {2, 2, 2, 2}},
      {"NR = NR", {1, 1, 1, 1}},
      {"NR < 1", {nr, nr, nr, nr}},
      {"NI <> NR", {1, 1, 1, 1}},
      {"(1 < 2) = VRAI", {0, 0, 0, 0}},
      {"5 - 2 - 1", {2, 2, 2, 2}},
      {"8 / 2 / 2", {2, 2, 2, 2}},
      {"3,5 * 2", {7, 7, 7, 7}},
      {"SI ??A?? > 10 ALORS 1 SINONSI ??A?? > 5 ALORS 2 SINON 3 FINSI", {1, 2, 3, nr}},
      {"SI ??A?? > 10 ALORS 1 FINSI", {1, nr, nr, nr}},
      {"SI ??A?? > 10 ALORS 1 SINON 0 FINSI + 0", {1, 0, 0, nr}},
      {"RAC (SI ??A?? < 5 ALORS 16 SINON 9 FINSI)", {3, 3, 4, nr}},
      {"??A?? > 5 ET ??age?? < 20", {0, nr, 0, nr}},
      {"??A?? > 10 OU ??age?? > 10", {1, nr, 1, nr}},
      {"??Q?? = 1 OU ??Q?? = 3", {1, 0, 0, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Compute(c.expression, answers, 4), c.expected) << c.expression;
}

TEST(CalculatorEvaluation, AnswersPastTheirBlockAndUncheckedTokensAreMissing) {
  Answers answers(2);
  answers.Set<double>(0, {1, 2});
  // Three persons are asked for but the block holds two ages, so the third must come out missing.
  EXPECT_EQ(Compute("??age?? + 1", answers, 3), (std::vector<double>{2, 3, kNonRepondu}));
  EXPECT_EQ(Compute("??A?? + 1", answers, 1), (std::vector<double>{kNonRepondu}));
  // This lexes but would fail the grammar. Evaluated unchecked, it must still give a block, with
  // both persons missing.
  Tokens t = Lex("1 + 2 * 3");
  HGLOBAL h = CALCalculerExpression(t.count, t.types, t.texts, answers.blocks, 2);
  EXPECT_EQ(Column(h, 2), (std::vector<double>{kNonRepondu, kNonRepondu}));
  mem::GlobalFree(h);
  h = CALCalculerExpression(0, t.types, t.texts, answers.blocks, 0);
  ASSERT_NE(h, 0u);
  mem::GlobalFree(h);
}

// Seeded answers with both missing values, each expression against Python's
// evaluation of its translation; the helpers carry the missing rules.
TEST(CalculatorEvaluation, AgreesWithPythonOnSeededAnswers) {
  std::string python = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(python, "python3");
  constexpr int n = 300;
  std::mt19937 rng(99);
  std::vector<double> age(n), a(n), b(n);
  std::vector<std::int16_t> q(n);
  for (int i = 0; i < n; ++i) {
    // Each missing value replaces about one answer in ten. The argument is drawn before pick draws
    // its own number, so reordering the calls changes the data.
    auto pick = [&](double x) {
      int r = static_cast<int>(rng() % 10);
      return r == 0 ? kNonRepondu : r == 1 ? kNonInterroge : x;
    };
    age[i] = pick(static_cast<double>(rng() % 90));
    // rng() is unsigned, so the cast must precede the subtraction: a draw of 0 has to give -2000,
    // hence -20, and not wrap.
    a[i] = pick((static_cast<int>(rng() % 4001) - 2000) / 100.0);
    b[i] = pick(static_cast<double>(static_cast<int>(rng() % 7) - 3));
    q[i] = static_cast<std::int16_t>(static_cast<int>(rng() % 5) - 1);
  }
  Answers answers(4);
  answers.Set(0, age);
  answers.Set(1, a);
  answers.Set(2, b);
  answers.Set(3, q);
  struct Case {
    const char* expression;
    // The same formula written with the script's helpers. It is placed between single quotes
    // there, so it must not contain one.
    const char* python;
  };
  const Case cases[] = {
      {"??age?? * 2", "mul(age, 2)"},
      {"(??A?? + ??B?\?) / ??B??", "div(add(A, B), B)"},
      {"??A?? - ??B?? - 1,5", "sub(sub(A, B), 1.5)"},
      {"SI ??age?? > 40 ALORS 1 SINONSI ??age?? > 20 ALORS 2 SINON 3 FINSI",
       "si([(gt(age, 40), lambda: 1), (gt(age, 20), lambda: 2)], lambda: 3)"},
      {"SI ??B?? = 0 ALORS NR SINON ??A?? / ??B?? FINSI",
       "si([(eq(B, 0), lambda: NR)], lambda: div(A, B))"},
      {"SI ??Q?? = 2 ALORS ??A?? FINSI", "si([(eq(Q, 2), lambda: A)], None)"},
      {"??A?? > 0 ET ??B?? <> 0 ET ??Q?? >= 2", "et(et(gt(A, 0), ne(B, 0)), ge(Q, 2))"},
      {"??A?? <= -5 OU ??B?? < -1", "ou(le(A, -5), lt(B, -1))"},
      {"RAC ??A?? + LN ??age??", "add(f_rac(A), f_ln(age))"},
      {"COS ??A?? * SIN ??B?? * EXP ??B??", "mul(mul(f_cos(A), f_sin(B)), f_exp(B))"},
      {"LOG (??age?? * 10)", "f_log(mul(age, 10))"},
      {"(??A?? = NR) + ((??A?? = NI) * 2)", "add(eq(A, NR), mul(eq(A, NI), 2))"},
      {"??Q?? = AUTRE OU ??Q?? = 0", "ou(eq(Q, -3), eq(Q, 0))"},
      {"(SI ??B?? > 0 ALORS ??B?? SINON 0 - ??B?? FINSI) * 3",
       "mul(si([(gt(B, 0), lambda: B)], lambda: sub(0, B)), 3)"},
      {"SI ??A?? > 0 ALORS (SI ??B?? > 0 ALORS 1 SINON 2 FINSI) SINON 3 FINSI",
       "si([(gt(A, 0), lambda: si([(gt(B, 0), lambda: 1)], lambda: 2))], lambda: 3)"},
      {"VRAI ET (??A?? < 0)", "et(-1, lt(A, 0))"},
  };
  std::ostringstream script;
  // Branch values are lambdas so that si runs only the chosen one. et and ou go through arith, so
  // one missing side makes the result missing even if the other would settle it; eq and ne skip
  // that test.
  script << R"PY(import math, sys
NR, NI = -999999.99, -888888.88
def miss(*xs): return any(x == NR or x == NI for x in xs)
def arith(f):
    return lambda a, b: NR if miss(a, b) else f(a, b)
add = arith(lambda a, b: a + b); sub = arith(lambda a, b: a - b); mul = arith(lambda a, b: a * b)
div = arith(lambda a, b: NR if b == 0 else a / b)
lt = arith(lambda a, b: float(a < b)); le = arith(lambda a, b: float(a <= b))
gt = arith(lambda a, b: float(a > b)); ge = arith(lambda a, b: float(a >= b))
def eq(a, b): return float(a == b)
def ne(a, b): return float(a != b)
et = arith(lambda a, b: 0.0 if a == 0 else float(b != 0))
ou = arith(lambda a, b: 1.0 if a != 0 else float(b != 0))
def fn(f, bad=lambda x: False): return lambda x: NR if miss(x) or bad(x) else f(x)
f_cos = fn(math.cos); f_sin = fn(math.sin); f_exp = fn(math.exp)
f_log = fn(math.log10, lambda x: x <= 0); f_ln = fn(math.log, lambda x: x <= 0); f_rac = fn(math.sqrt, lambda x: x < 0)
def si(branches, otherwise):
    for cond, value in branches:
        if miss(cond): return NR
        if cond != 0: return value()
    return otherwise() if otherwise else NR
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
exprs = [)PY";
  for (const Case& c : cases) script << "'" << c.python << "',\n";
  // Expressions are the outer loop and persons the inner one, so value k * n + i belongs to
  // expression k and person i.
  script << "]\nfor e in exprs:\n  for age, A, B, Q in rows:\n    print(repr(float(eval(e))))\n";
  std::ostringstream input;
  // q is written one higher, as expressions see it.
  for (int i = 0; i < n; ++i)
    input << nuvtest::ExactText(age[i]) << ' ' << nuvtest::ExactText(a[i]) << ' '
          << nuvtest::ExactText(b[i]) << ' ' << q[i] + 1 << '\n';
  std::vector<double> expected;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(python, script.str(), input.str(), expected, error)) << error;
  ASSERT_EQ(expected.size(), std::size(cases) * n);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    std::vector<double> got = Compute(cases[k].expression, answers, n);
    for (int i = 0; i < n; ++i) {
      double e = expected[k * n + i];
      // The tolerance scales with the value but stays at least 1e-12. Near -999999.99 it is about
      // 1e-6, so the two missing values cannot pass for each other.
      ASSERT_NEAR(got[i], e, 1e-12 * std::max(1.0, std::fabs(e)))
          << cases[k].expression << " person " << i;
    }
  }
}

// Inputs past the 16-bit counts are refused at once; deep nesting within
// them is checked and computed without the machine stack.
TEST(CalculatorLimits, HugeAndDeeplyNestedExpressionsEndInBoundedTime) {
  auto start = std::chrono::steady_clock::now();
  // 32768 is one past the largest signed 16-bit value, so the spaces test the limit itself.
  for (const std::string& huge : {std::string(100000, '(') + "1" + std::string(100000, ')'),
                                  std::string(1 << 20, '1'), std::string(32768, ' ')}) {
    Tokens t = Lex(huge);
    EXPECT_EQ(t.ok, 0);
    EXPECT_EQ(t.message, "Expression trop longue");
    EXPECT_EQ(t.position, 1);
    EXPECT_EQ(t.count, 0);
  }
  Answers answers(1);
  // 16000 pairs around the 7 make 32001 characters, still within 32767. A much larger depth would
  // be refused as too long and leave nesting untested.
  const int depth = 16000;
  EXPECT_EQ(Compute(std::string(depth, '(') + "7" + std::string(depth, ')'), answers, 3),
            (std::vector<double>{7, 7, 7}));
  Tokens open = Lex(std::string(depth, '(') + "7" + std::string(depth - 1, ')'));
  EXPECT_EQ(
      CALEstGrammaireExpression(0, open.count, open.message, open.position, open.length, open.types,
                                open.texts, open.positions, open.lengths, open.type, 0, 0),
      0);
  EXPECT_EQ(open.message, "Il manque une parenth\xE8se fermante");
  std::string nested;
  // Each level adds 8 characters before and 5 after, so 2500 levels and the "5" make 32501, again
  // within the limit.
  const int ifs = 2500;
  for (int i = 0; i < ifs; ++i) nested += "SI1ALORS";
  nested += "5";
  for (int i = 0; i < ifs; ++i) nested += "FINSI";
  EXPECT_EQ(Compute(nested, answers, 2), (std::vector<double>{5, 5}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}
