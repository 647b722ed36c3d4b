// Scripts that try to crash the runner or exhaust the machine end with a
// code, each in a child process under memory and CPU limits, within bounded time.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nuvcmn/script/Builtins.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/tests/ScriptTestUtil.h"

namespace {

// The compile code, else the run code (0: ran to its end), of `text`.
int Outcome(const std::string& text, std::string* result = nullptr, long stepLimit = 0) {
  // Language and host are built anew for each call, so no variable, limit or setting passes from
  // one script to the next.
  CTestLanguage lang;
  // With stepLimit 0 the language keeps its own default limit, which is what the scripts run in a
  // child process are measured against.
  if (stepLimit > 0) lang.SetStepLimit(stepLimit);
  CTestHost host;
  lang.SetHost(&host);
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  if (!lang.Compile(text, 1, script, false, code, start, length)) return code;
  CTokenRunValue value;
  if (!lang.Run(script, value, code, start, length)) return code;
  // Written only after a complete run. On failure the caller's string keeps its earlier value, so
  // a test that reuses one string has to check the code too.
  if (result) *result = value.GetValueAsString();
  return 0;
}

// Runs `text` in a forked child with 1 GB of address space (none under
// ASan, which reserves far more) and 10 s of CPU (60 under ASan); the child's outcome, or
// -signal when it died, and the processor time it took.
int OutcomeInChild(const std::string& text, double& seconds) {
  int fds[2];
  // -1000 marks a failure of the harness itself. It can't be mistaken for a signal, as those come
  // back as small negative numbers, such as -11 for a segmentation fault on Linux.
  if (pipe(fds) != 0) return -1000;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
#ifndef NUV_ASAN
    // Limits are set after the fork, so they bind the child alone and the test process keeps its
    // own. 1 << 30 bytes is 1 GB.
    rlimit mem{1ull << 30, 1ull << 30};
    setrlimit(RLIMIT_AS, &mem);
#endif
#ifdef NUV_ASAN
    rlimit cpu{60, 60};  // instrumented code runs many times slower
#else
    rlimit cpu{10, 10};
#endif
    // Past this limit the system ends the child with a signal, so a script that never stops comes
    // back as a negative outcome instead of hanging the test.
    setrlimit(RLIMIT_CPU, &cpu);
    int code = Outcome(text);
    (void)!write(fds[1], &code, sizeof code);
    // Leaves without running exit handlers or flushing the output buffers copied from the parent,
    // which could otherwise print the test output twice.
    _exit(0);
  }
  // The parent has to give up its copy of the write end; otherwise read would never see the end of
  // the pipe when a child dies before writing, and would block forever.
  close(fds[1]);
  int code = -1000;
  ssize_t got = read(fds[0], &code, sizeof code);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  // wait4 also reports the usage of this one child, whereas getrusage would add up all the
  // children waited for so far.
  wait4(pid, &status, 0, &usage);
  // Processor time, not wall time: a loaded machine must not fail the bound.
  seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // Tested before the pipe result, so that a child killed after it wrote its code still counts as
  // dead.
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return got == sizeof code ? code : -1000;
}

// code is the exact outcome expected, whether it comes from compiling or from running; 0 means the
// script has to run to its end.
struct SHostile {
  const char* name;
  std::string script;
  int code;
};

std::string Repeat(const std::string& part, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += part;
  return s;
}

// Harmless scripts stand beside the costly ones, so that a limit set too low shows as well: a
// union of two 100,000-code sets and one round of nested array copies must still end with 0. Where
// kErrRecursion is expected, the work limit has to stop the script before memory runs out; where
// kErrAllocate is expected, the memory cap comes first.
const SHostile kHostile[] = {
    {"nested ForSum", "ForSum(\"i\", 2, ForSum(\"j\", 2, 1))", 0},
    {"three nested For functions",
     "ForSum(\"i\", 3, ForMax(\"j\", 3, ForSum(\"k\", 2, i * j * k)))", 0},
    {"goto into a function",
     "Goto inside\nFunction f(x As Number) As Number\ninside:\nReturn x\nEndFunction\n1", 157},
    {"goto out of a function",
     "Function f(x As Number) As Number\nGoto outside\nReturn x\nEndFunction\noutside:\n1", 157},
    {"doubling text", "Dim s = \"ab\"\nWhile 1\ns = s + s\nEndWhile", nuvscript::kErrAllocate},
    {"repeated Replace", "Dim s = \"aa\"\nWhile 1\ns = Replace(s, \"a\", \"aa\")\nEndWhile",
     nuvscript::kErrAllocate},
    {"huge range", "(0 - Pow(10, 30)) To 5", 110},
    {"endless loop", "Dim n = 0\nWhile 1\nn = n + 1\nEndWhile", nuvscript::kErrRecursion},
    {"recursion with local arrays",
     "Function f(n As Number) As Number\nDim a[100000]\nReturn f(n + 1)\nEndFunction\nf(1)",
     nuvscript::kErrAllocate},
    {"plain recursion", "Function f(n As Number) As Number\nReturn f(n + 1)\nEndFunction\nf(1)",
     nuvscript::kErrRecursion},
    // The work of copying the growing set ends it before the set cap
    // (TheCapsHoldUnderAnyStepLimit).
    {"growing set",
     "Dim s = {1}\nDim k = 1\nWhile 1\ns = s + (k To k + 99999)\nk = k + 100000\nEndWhile",
     nuvscript::kErrRecursion},
    {"union of large sets", "Size((1 To 100000) Union (50001 To 150000))", 0},
    {"many labels on one line",
     Repeat("a", 0) +
         [] {
           // Builds "l0: l1: " and so on up to l199999, then the value 1. All the labels are
           // distinct, so the script is valid and has to compile and run within the time bound.
           std::string s;
           for (int i = 0; i < 200000; ++i) s += "l" + std::to_string(i) + ": ";
           return s + "1";
         }(),
     0},
    {"one-line Ifs nested deep", Repeat("If 1 Then ", 200000) + "1", 104},
    {"parentheses nested deep", Repeat("(", 200000) + "1" + Repeat(")", 200000), 104},
    {"Mod of a huge number", "Pow(10, 30) Mod 7", 118},
    // The runner's limit counts the elements and bytes each operation touches,
    // so a loop over large values ends well before its tokens would.
    {"union one code at a time",
     "Dim s = {0}\nFor i = 1 To 64000\ns = s Union (i To i)\nNext\nSize(s)",
     nuvscript::kErrRecursion},
    {"ForSet of 64,000 codes", "Size(ForSet(\"i\", 64000, i))", nuvscript::kErrRecursion},
    {"HasAll over 50,000 codes in a loop",
     "Dim s = 1 To 50000\nDim b = 0\nWhile 1\nb = s HasAll s\nEndWhile", nuvscript::kErrRecursion},
    {"Len of a 16 MB text in a loop",
     "Dim s = \"0123456789abcdef\"\nFor i = 1 To 20\ns = s + s\nNext\nDim n = 0\nWhile 1\nn = "
     "Len(s)\nEndWhile",
     nuvscript::kErrRecursion},
    {"appending one character", "Dim s = \"\"\nWhile 1\ns = s + \"x\"\nEndWhile",
     nuvscript::kErrRecursion},
    {"Shuffle of 99,999 codes in a loop",
     "Dim x = 0\nWhile 1\nx = Size(Shuffle(1 To 99999))\nEndWhile", nuvscript::kErrRecursion},
    {"Size of 99,999 codes in a loop", "Dim x = 0\nWhile 1\nx = Size(1 To 99999)\nEndWhile",
     nuvscript::kErrRecursion},
    // Arrays copied into their own elements count against the memory cap.
    {"nested array copies", "Dim a[4]\n" + Repeat("a[1] = a\na[2] = a\n", 14) + "Size(a)",
     nuvscript::kErrAllocate},
    {"nested array copies, sixteen times",
     "Dim a[2]\n" + Repeat("a[1] = a\na[2] = a\n", 16) + "Size(a)", nuvscript::kErrAllocate},
    {"an array copied into many variables",
     "Dim a[1000000]\nDim b\nDim c\nDim d\nDim e\nb = a\nc = a\nd = a\ne = a\n1",
     nuvscript::kErrAllocate},
    {"a small nested array", "Dim a[3]\na[1] = a\na[2] = a\nSize(a)", 0},
};

TEST(HostileScripts, EachEndsWithItsCodeWithinBounds) {
#ifdef NUV_ASAN
  const double bound = 45.0;
#else
  // Well under the CPU limit of the child, 10 s here and 60 s under ASan. A script that is merely
  // slow thus still returns its code and fails on time alone.
  const double bound = 2.0;
#endif
  for (const SHostile& h : kHostile) {
    double seconds = 0;
    int code = OutcomeInChild(h.script, seconds);
    EXPECT_EQ(code, h.code) << h.name;
    EXPECT_LT(seconds, bound) << h.name;
    if (std::getenv("NUV_VERBOSE")) std::printf("%-32s %d %.3f s\n", h.name, code, seconds);
  }
}

TEST(HostileScripts, TheCapsHoldUnderAnyStepLimit) {
  // 2 to the power 40, about 1.1 million million steps, puts the step limit out of reach, so only
  // the memory caps can stop these scripts. The growing set, which ends with kErrRecursion under
  // the default limit, has to end with kErrAllocate here. They run in the test process itself,
  // without the limits of a child.
  const long unbounded = 1L << 40;
  EXPECT_EQ(
      Outcome("Dim s = {1}\nDim k = 1\nWhile 1\ns = s + (k To k + 99999)\nk = k + 100000\nEndWhile",
              nullptr, unbounded),
      nuvscript::kErrAllocate);
  EXPECT_EQ(Outcome("Dim s = \"ab\"\nWhile 1\ns = s + s\nEndWhile", nullptr, unbounded),
            nuvscript::kErrAllocate);
  // As each assignment stores a whole copy, the nesting multiplies: one pair of lines makes 4
  // arrays in all, two make 12, three make 33, and sixteen would make more than nine million.
  EXPECT_EQ(
      Outcome("Dim a[2]\n" + Repeat("a[1] = a\na[2] = a\n", 16) + "Size(a)", nullptr, unbounded),
      nuvscript::kErrAllocate);
  // Within the limit, the work-heavy scripts give their values.
  std::string result;
  EXPECT_EQ(Outcome("Size(ForSet(\"i\", 2000, i))", &result), 0);
  EXPECT_EQ(result, "2000");
  // The starting code 0 plus the codes 1 to 1000 make 1001. The same loop up to 64000 is stopped
  // by the work limit in the table above.
  EXPECT_EQ(Outcome("Dim s = {0}\nFor i = 1 To 1000\ns = s Union (i To i)\nNext\nSize(s)", &result),
            0);
  EXPECT_EQ(result, "1001");
}

TEST(HostileScripts, NestedForFunctionsGiveTheirValues) {
  std::string r;
  ASSERT_EQ(Outcome("ForSum(\"i\", 2, ForSum(\"j\", 2, 1))", &r), 0);
  EXPECT_EQ(r, "4");
  // The inner count depends on the outer variable: the sums are 1, then 1 + 2 = 3, then 1 + 2 + 3
  // = 6, which makes 10, and x adds 10 more.
  ASSERT_EQ(Outcome("Dim x = 10\nForSum(\"i\", 3, ForSum(\"j\", i, j)) + x", &r), 0);
  EXPECT_EQ(r, "20");
  // i * 10 + j gives 11 to 13, 21 to 23 and 31 to 33, nine different codes, so none is lost as a
  // duplicate.
  ASSERT_EQ(Outcome("Size(ForSet(\"i\", 3, ForSet(\"j\", 3, i * 10 + j)))", &r), 0);
  EXPECT_EQ(r, "9");
}

TEST(HostileScripts, LabelsAreLocalToTheirFunction) {
  std::string r;
  // Both jumps have to find their own "done". The one in f skips x = 5, so f(2) returns 2; the one
  // in the main script skips the lone 1 and lands on the call.
  ASSERT_EQ(
      Outcome("Function f(x As Number) As Number\nGoto done\nx = 5\ndone:\nReturn x\nEndFunction\n"
              "Goto done\n1\ndone:\nf(2)",
              &r),
      0);
  EXPECT_EQ(r, "2");
}

TEST(HostileScripts, DamagedTokensAreRefusedBeforeTheRun) {
  CTestLanguage lang;
  CTestHost host;
  lang.SetHost(&host);
  CPrecompiledScript good;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.Compile("Dim x = 1\nIf x Then x = 2\nx", 1, good, false, code, start, length));
  for (int i = 0; i < good.GetTokenCount(); ++i) {
    for (int damage = 0; damage < 3; ++damage) {
      // Damage goes into a fresh copy each time, so a run sees exactly one wrong field in one
      // token.
      CPrecompiledScript bad = good;
      CToken& t = bad.m_tokens[static_cast<std::size_t>(i)];
      if (damage == 0) t.m_target = 1000000;
      if (damage == 1) t.m_attr32 = 1000000;
      if (damage == 2) t.m_attr32 = -5;
      CTokenRunValue v;
      // A run that succeeds is accepted too, as the damaged field may not matter to that token.
      // What is required is that a refusal carries a code and that no damaged script brings down
      // the process.
      if (!lang.Run(bad, v, code, start, length)) {
        EXPECT_NE(code, 0) << i << " " << damage;
      }
    }
  }
}

// Else belongs to the nearest If: with 1 then 0 the inner Else runs and r is 2, but with an outer
// 0 the whole line is skipped, Else included, and r stays 0. The r on the next line has to be
// reached in either case.
TEST(HostileScripts, TheOneLineIfActsAsTheBlockForm) {
  struct SCase {
    const char* script;
    const char* result;
  } cases[] = {
      {"Dim r = 0\nIf 1 Then If 0 Then r = 5\nr", "0"},
      {"Dim r = 0\nIf 1 Then If 1 Then r = 5\nr", "5"},
      {"Dim r = 0\nIf 0 Then If 1 Then r = 5\nr", "0"},
      {"Dim r = 0\nDim c = 0\nIf c Then r = 1 Else r = 2\nr", "2"},
      {"Dim r = 0\nDim c = 1\nIf c Then r = 1 Else r = 2\nr", "1"},
      {"Dim r = 0\nIf 1 Then If 0 Then r = 1 Else r = 2\nr", "2"},
      {"Dim r = 0\nIf 0 Then If 0 Then r = 1 Else r = 2\nr", "0"},
      {"Dim r = 0\nIf 1 Then\nIf 0 Then r = 5\nEndIf\nr", "0"},
  };
  for (const SCase& c : cases) {
    std::string r;
    EXPECT_EQ(Outcome(c.script, &r), 0) << c.script;
    EXPECT_EQ(r, c.result) << c.script;
  }
}

TEST(HostileScripts, WideRandomRangesAreDrawnAndDatesStayInTheirRange) {
  // Random(10^10) spreads over its range, never past it.
  CTestLanguage lang;
  CTestHost host;
  lang.SetHost(&host);
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.Compile("Random(Pow(10, 10))", 1, script, false, code, start, length));
  double high = 0;
  for (int k = 0; k < 200; ++k) {
    CTokenRunValue v;
    ASSERT_TRUE(lang.Run(script, v, code, start, length));
    ASSERT_GE(v.GetNumber(), 1);
    ASSERT_LE(v.GetNumber(), 1e10);
    ASSERT_EQ(v.GetNumber(), std::floor(v.GetNumber()));
    high = std::max(high, v.GetNumber());
  }
  // A draw of only 32 bits would stop near 4.29e9 and never pass this check. For an even spread,
  // the chance that all 200 draws stay below the middle is 1 in 2 to the power 200.
  EXPECT_GT(high, 5e9);
  std::string r;
  // A day number far outside the calendar gives an empty text and no error code, on both the high
  // and the low side.
  ASSERT_EQ(Outcome("Year(CDate(Pow(10, 300)))", &r), 0);
  EXPECT_EQ(r, "");
  ASSERT_EQ(Outcome("Year(CDate(0 - Pow(10, 300)))", &r), 0);
  EXPECT_EQ(r, "");
  // Counted from 30 December 1899, day 43831 is 1 January 2020, so a count one day short would
  // already give 2019.
  ASSERT_EQ(Outcome("Year(CDate(43831))", &r), 0);
  EXPECT_EQ(r, "2020");
}

TEST(HostileScripts, CompilerAndRunnerShareOneTypeTable) {
  // "n=" + 5 is refused when compiled, and when the text only shows at run time.
  EXPECT_EQ(Outcome("\"n=\" + 5"), 113);
  // The answer to O1 is text, known only once the host supplies it, so the refusal comes from the
  // runner, with the same code 113 that the compiler gives for the literal above.
  EXPECT_EQ(Outcome("??O1?? + 5"), 113);
  std::string r;
  EXPECT_EQ(Outcome("??O1?? + \"!\"", &r), 0);
  EXPECT_EQ(r, "bonjour!");
  // Every pair of static types: where the compiler accepts, the runner gives that type.
  const int types[] = {CTokenRunValue::kNumber, CTokenRunValue::kString, CTokenRunValue::kDate,
                       CTokenRunValue::kSet};
  // Four operators over four by four types make 64 combinations. In each, the error code has to be
  // set exactly when the type is refused, so that a caller may test either one.
  for (int code : {kArAdd, kArSub, kArUnion, kArIntersection})
    for (int a : types)
      for (int b : types) {
        int e1 = 0;
        int t = AdditiveType(code, a, b, e1);
        if (t == kTypeRefused)
          EXPECT_NE(e1, 0);
        else
          EXPECT_EQ(e1, 0);
      }
}

struct SText {
  const char* script;
  const char* result;
};

// Positions and lengths count characters, not UTF-8 bytes: "Hélène" takes 8 bytes but has length
// 6. Positions start at 1, and a start far before the text still yields the text, while one past
// its end yields an empty string.
const SText kTexts[] = {
    {"Len(\"Hélène\")", "6"},
    {"Mid(\"étés\", 2, 2)", "té"},
    {"Mid(\"étés\", 4)", "s"},
    {"Mid(\"étés\", 9, 2)", ""},
    {"Mid(\"étés\", 0 - Pow(10, 30), Pow(10, 30))", "étés"},
    {"Instr(\"l\", \"Hélène\")", "3"},
    {"Replace(\"crème brûlée\", \"û\", \"u\")", "crème brulée"},
    {"UCase(\"élève ŒUF œuf ÿ\")", "ÉLÈVE ŒUF ŒUF Ÿ"},
    {"LCase(\"ÉLÈVE Ÿ Ł\")", "élève ÿ ł"},
    {"Val(\"12.5 kg\")", "12.5"},
    {"12.5 + 1", "13.5"},
    {"Format(3.14159, \"0.00\")", "3.14"},
};

TEST(HostileScripts, TextFunctionsCountCharactersInAnyLocale) {
  // French writes a decimal comma, so results such as 13.5 and 3.14 would change if a number were
  // read or written through the C library's locale.
  for (const char* locale : {"C", "fr_FR.UTF-8"}) {
    const char* set = std::setlocale(LC_ALL, locale);
    // A missing locale counts as a failure, since skipping it quietly would leave only the "C"
    // case tested.
    if (!set && std::string(locale) != "C") {
      ADD_FAILURE() << "locale " << locale << " is not installed";
      continue;
    }
    for (const SText& c : kTexts) {
      std::string r;
      EXPECT_EQ(Outcome(c.script, &r), 0) << c.script << " in " << locale;
      EXPECT_EQ(r, c.result) << c.script << " in " << locale;
    }
  }
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
