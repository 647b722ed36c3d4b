// The .sav calls over ReadStat: names refused as SPSS refuses them, cases
// written in order with unset values system-missing, the target replaced
// only when the file is complete, files read back by our reader and by
// PSPP, and damaged files ending in a clear error.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/files/Files.h"
#include "platform/spssio/SpssIo.h"

using namespace spssio;

namespace {

// The folder is made at the first call and then shared by every test in the process, so each test
// has to pick file names that no other test uses.
std::string Folder() {
  static std::string folder = platform::files::CreateTempFolder("spssio");
  return folder;
}

std::string Slurp(const std::string& path) {
  std::string s;
  platform::files::ReadFile(path, s);
  return s;
}

bool HavePspp() { return std::system("command -v pspp-convert >/dev/null 2>&1") == 0; }

// Quoting the path for the shell works as long as it holds no single quote itself. A failed
// conversion comes back as a marker text, so the caller's comparison fails with a readable reason.
std::string Csv(const std::string& sav) {
  const std::string csv = sav + ".csv";
  const std::string cmd = "pspp-convert '" + sav + "' '" + csv + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return "<pspp-convert failed>";
  return Slurp(csv);
}

// Two numeric variables (one with labels and a missing value), a date, a long string.
void WriteSample(const std::string& path, int cases) {
  // The ASSERT macros return from this helper only, not from the test that called it, and they
  // need its return type to be void.
  int h = 0;
  ASSERT_EQ(spssOpenWrite(path, &h), SPSS_OK);
  EXPECT_EQ(spssSetCompression(h, 1), SPSS_OK);
  ASSERT_EQ(spssSetVarName(h, "Q1", 0), SPSS_OK);
  EXPECT_EQ(spssSetVarLabel(h, "Q1", "Marque préférée"), SPSS_OK);
  EXPECT_EQ(spssSetVarPrintFormat(h, "Q1", SPSS_FMT_F, 0, 8), SPSS_OK);
  EXPECT_EQ(spssSetVarNValueLabel(h, "Q1", 1, "Café"), SPSS_OK);
  EXPECT_EQ(spssSetVarNValueLabel(h, "Q1", 2, "Thé"), SPSS_OK);
  ASSERT_EQ(spssSetVarName(h, "AGE", 0), SPSS_OK);
  // The 1 is the count of discrete missing values, so -1 is the one that counts and the two zeros
  // only fill the parameters.
  EXPECT_EQ(spssSetVarNMissingValues(h, "AGE", 1, -1, 0, 0), SPSS_OK);
  EXPECT_EQ(spssSetVarPrintFormat(h, "AGE", SPSS_FMT_F, 2, 10), SPSS_OK);
  ASSERT_EQ(spssSetVarName(h, "D", 0), SPSS_OK);
  EXPECT_EQ(spssSetVarPrintFormat(h, "D", SPSS_FMT_DATE, 0, 20), SPSS_OK);
  // A SAV string variable holds at most 255 bytes, so a width of 3000 is stored in several
  // segments. The reader has to join them and report one variable again.
  ASSERT_EQ(spssSetVarName(h, "TXT", 3000), SPSS_OK);
  ASSERT_EQ(spssCommitHeader(h), SPSS_OK);
  double q1, age, d, txt;
  ASSERT_EQ(spssGetVarHandle(h, "Q1", &q1), SPSS_OK);
  ASSERT_EQ(spssGetVarHandle(h, "AGE", &age), SPSS_OK);
  ASSERT_EQ(spssGetVarHandle(h, "D", &d), SPSS_OK);
  ASSERT_EQ(spssGetVarHandle(h, "TXT", &txt), SPSS_OK);
  for (int c = 0; c < cases; ++c) {
    // Odd cases set nothing but are committed all the same, which shows whether a value leaks from
    // the case before. Even cases get Q1 = 1 + c % 3, so cases 0, 2 and 4 hold 1, 3 and 2.
    if (c % 2 == 0) {
      EXPECT_EQ(spssSetValueNumeric(h, q1, 1 + c % 3), SPSS_OK);
      EXPECT_EQ(spssSetValueNumeric(h, age, 20.5 + c), SPSS_OK);
      double v = 0;
      EXPECT_EQ(spssConvertDate(14, 7, 2020, &v), SPSS_OK);
      EXPECT_EQ(spssSetValueNumeric(h, d, v), SPSS_OK);
      // The text is 2003 bytes for a one-digit case number, as é takes two bytes in UTF-8. It fits
      // the width of 3000 and spans several segments.
      EXPECT_EQ(spssSetValueChar(h, txt, std::string(2000, 'x') + "é" + std::to_string(c)), SPSS_OK);
    }
    ASSERT_EQ(spssCommitCaseRecord(h), SPSS_OK);
  }
  ASSERT_EQ(spssCloseWrite(h), SPSS_OK);
}

}  // namespace

TEST(SpssIo, NamesAndLabelsAreRefusedWhereSpssRefusesThem) {
  int h = 0;
  ASSERT_EQ(spssOpenWrite(Folder() + "/names.sav", &h), SPSS_OK);
  // The rows run in order on one handle: "q1" is a duplicate only because "Q1" was accepted before
  // it, names being compared without regard to case. The 64 and 65 byte names sit on either side
  // of kMaxNameBytes.
  struct Case {
    std::string name;
    int code;
  } cases[] = {{"Q1", SPSS_OK},
               {"q1", SPSS_DUP_VAR},
               {std::string(64, 'A'), SPSS_OK},
               {std::string(65, 'B'), SPSS_INVALID_VARNAME},
               {"1ABC", SPSS_INVALID_VARNAME},
               {"A B", SPSS_INVALID_VARNAME},
               {"AND", SPSS_INVALID_VARNAME},
               {"END.", SPSS_INVALID_VARNAME},
               {"", SPSS_INVALID_VARNAME},
               {"@X_1", SPSS_OK}};
  for (const Case& c : cases) EXPECT_EQ(spssSetVarName(h, c.name, 0), c.code) << c.name;
  // One more than kMaxStringWidth.
  EXPECT_EQ(spssSetVarName(h, "S", 32768), SPSS_INVALID_VARTYPE);
  // The negative codes are warnings for text over the limit: 300 bytes against 255 here, and 121
  // against 120 for the value label below.
  EXPECT_EQ(spssSetVarLabel(h, "Q1", std::string(300, 'l')), SPSS_EXC_VARLABEL);
  EXPECT_EQ(spssSetVarNValueLabel(h, "Q1", 1, std::string(121, 'v')), SPSS_EXC_VALLABEL);
  EXPECT_EQ(spssSetVarLabel(h, "NOPE", "x"), SPSS_VAR_NOTFOUND);
  EXPECT_EQ(spssSetVarPrintFormat(h, "Q1", 99, 0, 8), SPSS_INVALID_PRFOR);
  EXPECT_EQ(spssAbandonWrite(h), SPSS_OK);
  EXPECT_FALSE(platform::files::FileExists(Folder() + "/names.sav"));
  // A folder that does not exist is reported at opening, before any variable or case is accepted.
  EXPECT_EQ(spssOpenWrite(Folder() + "/no/such/folder/x.sav", &h), SPSS_FILE_OERROR);
}

TEST(SpssIo, CasesReadBackInOrderAndUnsetValuesAreSystemMissing) {
  const std::string path = Folder() + "/sample.sav";
  WriteSample(path, 5);
  int h = 0;
  ASSERT_EQ(spssOpenRead(path, &h), SPSS_OK);
  long n = 0;
  int vars = 0;
  ASSERT_EQ(spssGetNumberofCases(h, &n), SPSS_OK);
  ASSERT_EQ(spssGetNumberofVariables(h, &vars), SPSS_OK);
  EXPECT_EQ(n, 5);
  ASSERT_EQ(vars, 4);
  std::string name;
  int type = -1;
  ASSERT_EQ(spssGetVarInfo(h, 3, name, &type), SPSS_OK);
  EXPECT_EQ(name, "TXT");
  EXPECT_EQ(type, 3000);
  std::string label;
  int len = 0;
  ASSERT_EQ(spssGetVarLabelLong(h, "Q1", label, 32767, &len), SPSS_OK);
  EXPECT_EQ(label, "Marque préférée");
  std::vector<double> values;
  std::vector<std::string> labels;
  int count = 0;
  ASSERT_EQ(spssGetVarNValueLabels(h, "Q1", values, labels, &count), SPSS_OK);
  ASSERT_EQ(count, 2);
  // This relies on the labels coming back in the order of their values, 1 and then 2.
  EXPECT_EQ(labels[1], "Thé");
  int format = 0;
  double m1 = 0, m2 = 0, m3 = 0;
  ASSERT_EQ(spssGetVarNMissingValues(h, "AGE", &format, &m1, &m2, &m3), SPSS_OK);
  EXPECT_EQ(format, 1);
  EXPECT_EQ(m1, -1);
  int ft = 0, dec = 0, width = 0;
  ASSERT_EQ(spssGetVarPrintFormat(h, "D", &ft, &dec, &width), SPSS_OK);
  EXPECT_EQ(ft, SPSS_FMT_DATE);
  ASSERT_EQ(spssGetVarPrintFormat(h, "AGE", &ft, &dec, &width), SPSS_OK);
  EXPECT_EQ(ft, SPSS_FMT_F);
  EXPECT_EQ(dec, 2);
  EXPECT_EQ(width, 10);
  double hq1, hage, hd, htxt;
  ASSERT_EQ(spssGetVarHandle(h, "Q1", &hq1), SPSS_OK);
  ASSERT_EQ(spssGetVarHandle(h, "AGE", &hage), SPSS_OK);
  ASSERT_EQ(spssGetVarHandle(h, "D", &hd), SPSS_OK);
  ASSERT_EQ(spssGetVarHandle(h, "TXT", &htxt), SPSS_OK);
  // Starting at the last case and then going back to 0 makes the reader return to rows behind its
  // position. Cases 1 to 3 then run forward, each unset case following one with values.
  for (long c : {4L, 0L, 1L, 2L, 3L}) {
    ASSERT_EQ(spssSeekNextCase(h, c), SPSS_OK);
    ASSERT_EQ(spssReadCaseRecord(h), SPSS_OK);
    double v = 0;
    ASSERT_EQ(spssGetValueNumeric(h, hage, &v), SPSS_OK);
    // Sixteen bytes are too few for the long text of an even case, but enough for the empty string
    // and its terminating zero in an odd one.
    char small[16];
    if (c % 2 == 0) {
      EXPECT_EQ(v, 20.5 + static_cast<double>(c));
      ASSERT_EQ(spssGetValueNumeric(h, hd, &v), SPSS_OK);
      int d = 0, mo = 0, y = 0;
      ASSERT_EQ(spssConvertSPSSDate(&d, &mo, &y, v), SPSS_OK);
      // Day, month and year are folded into one number: 14 * 10000 + 7 * 100 + 2020 - 2020 =
      // 140700.
      EXPECT_EQ(d * 10000 + mo * 100 + y - 2020, 140700);
      EXPECT_EQ(spssGetValueChar(h, htxt, small, sizeof small), SPSS_BUFFER_SHORT);
      std::vector<char> big(4000);
      ASSERT_EQ(spssGetValueChar(h, htxt, big.data(), static_cast<int>(big.size())), SPSS_OK);
      EXPECT_EQ(std::string(big.data()), std::string(2000, 'x') + "é" + std::to_string(c));
    } else {
      EXPECT_EQ(v, spssSysmisVal()) << "case " << c << " keeps no value of the case before";
      ASSERT_EQ(spssGetValueChar(h, htxt, small, sizeof small), SPSS_OK);
      EXPECT_STREQ(small, "");
    }
  }
  // Case indexes start at 0, so with five cases 4 is the last and 5 is the first one refused.
  EXPECT_EQ(spssSeekNextCase(h, 5), SPSS_INVALID_CASE);
  EXPECT_EQ(spssCloseRead(h), SPSS_OK);
  // The skip leaves the test at this point, so it comes after all checks that need only our own
  // reader.
  if (!HavePspp()) GTEST_SKIP() << "pspp is not installed: the outside reader's check is skipped";
  const std::string csv = Csv(path);
  std::istringstream lines(csv);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(header, "Q1,AGE,D,TXT");
  // The three leading fields with their commas take 2 + 5 + 11 = 18 characters; the rest of the
  // line is the long string.
  EXPECT_EQ(first.substr(0, 18), "1,20.5,07/14/2020,") << first.substr(0, 40);
  EXPECT_EQ(first.substr(18), std::string(2000, 'x') + "é0");
  // System-missing numbers are blanks, an empty string is empty.
  EXPECT_EQ(second, " , , ,") << second;
}

TEST(SpssIo, DatesCountSecondsFrom14October1582) {
  // Starting from -1 proves that the 0 expected below was written by the call.
  double v = -1;
  ASSERT_EQ(spssConvertDate(14, 10, 1582, &v), SPSS_OK);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(spssConvertDate(1, 1, 1970, &v), SPSS_OK);
  // 141428 days lie between the two dates, and 141428 * 86400 = 12219379200.
  EXPECT_EQ(v, 12219379200.0);
  EXPECT_NE(spssConvertDate(31, 2, 2020, &v), SPSS_OK);
  ASSERT_EQ(spssConvertTime(0, 14, 30, 15, &v), SPSS_OK);
  // 14 * 3600 + 30 * 60 + 15 = 52215.
  EXPECT_EQ(v, 52215);
  long days = 0;
  int hh = 0, mm = 0;
  double ss = 0;
  ASSERT_EQ(spssConvertSPSSTime(&days, &hh, &mm, &ss, 86400.0 * 2 + 52215), SPSS_OK);
  EXPECT_EQ(days, 2);
  EXPECT_EQ(hh * 10000 + mm * 100 + static_cast<int>(ss), 143015);
}

TEST(SpssIo, AFailedOrAbandonedFileLeavesTheOldTargetWhole) {
  const std::string path = Folder() + "/keep.sav";
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "old"));
  int h = 0;
  ASSERT_EQ(spssOpenWrite(path, &h), SPSS_OK);
  ASSERT_EQ(spssSetVarName(h, "A", 0), SPSS_OK);
  ASSERT_EQ(spssCommitHeader(h), SPSS_OK);
  ASSERT_EQ(spssCommitCaseRecord(h), SPSS_OK);
  // The case is committed, yet the target must stay unchanged until spssCloseWrite.
  EXPECT_EQ(Slurp(path), "old");
  ASSERT_EQ(spssAbandonWrite(h), SPSS_OK);
  EXPECT_EQ(Slurp(path), "old");
  // Not committed: closing writes nothing.
  ASSERT_EQ(spssOpenWrite(path, &h), SPSS_OK);
  EXPECT_EQ(spssCloseWrite(h), SPSS_DICT_NOTCOMMIT);
  EXPECT_EQ(Slurp(path), "old");
}

TEST(SpssIo, AKilledWriterLeavesTheOldTargetWhole) {
  const std::string path = Folder() + "/killed.sav";
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "old"));
  // Over this pipe the child reports that its cases are committed, so the kill strikes while the
  // file is still open for writing.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  if (child == 0) {
    int h = 0;
    spssOpenWrite(path, &h);
    spssSetVarName(h, "A", 0);
    spssCommitHeader(h);
    double a = 0;
    spssGetVarHandle(h, "A", &a);
    for (int c = 0; c < 2000; ++c) {
      spssSetValueNumeric(h, a, c);
      spssCommitCaseRecord(h);
    }
    if (write(fds[1], "x", 1) != 1) _exit(2);
    // The child stays alive without closing the file until the parent kills it.
    for (;;) pause();
  }
  char x;
  ASSERT_EQ(read(fds[0], &x, 1), 1);
  // SIGKILL cannot be caught, so no cleanup code runs in the child.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(Slurp(path), "old");
  // A finished file replaces it.
  WriteSample(path, 3);
  int h = 0;
  ASSERT_EQ(spssOpenRead(path, &h), SPSS_OK);
  spssCloseRead(h);
}

// A writer killed while it wrote its part file leaves it; the next writer
// of that target removes it, and leaves a live process's alone.
TEST(SpssIo, TheNextWriterRemovesTheDeadWritersPartFiles) {
  const std::string path = Folder() + "/parts.sav";
  pid_t child = fork();
  if (child == 0) _exit(0);
  // Once the child is reaped, its process id stands for a writer that no longer runs.
  waitpid(child, nullptr, 0);
  // Part files are named after the target and the writer's process id. The first has a dead
  // writer, the second names process 1, which is always running, and the third has a dead writer
  // but belongs to another target.
  const std::string mort = path + "." + std::to_string(child) + ".part", vivant = path + ".1.part",
                    autre = Folder() + "/other.sav." + std::to_string(child) + ".part";
  for (const std::string* f : {&mort, &vivant, &autre}) ASSERT_TRUE(platform::files::WriteFileAtomic(*f, "half"));
  WriteSample(path, 3);
  EXPECT_FALSE(platform::files::PathExists(mort));
  EXPECT_TRUE(platform::files::PathExists(vivant));
  EXPECT_TRUE(platform::files::PathExists(autre));
  platform::files::RemoveFile(vivant);
  platform::files::RemoveFile(autre);
}

TEST(SpssIo, DamagedAndForeignFilesEndInAClearErrorQuickly) {
  const std::string good = Folder() + "/good.sav";
  WriteSample(good, 40);
  const std::string bytes = Slurp(good);
  ASSERT_GT(bytes.size(), 400u);
  int h = 0;
  EXPECT_EQ(spssOpenRead(Folder() + "/missing.sav", &h), SPSS_FILE_OERROR);
  const std::string foreign = Folder() + "/foreign.sav";
  platform::files::WriteFileAtomic(foreign, "PK\x03\x04 not a sav");
  EXPECT_EQ(spssOpenRead(foreign, &h), SPSS_NO_TYPE2);
  // The fixed seed gives the same damage on every run, so the round number in a failure message is
  // enough to repeat it.
  std::mt19937 rng(29);
  const unsigned seed = 29;
  for (int round = 0; round < 60; ++round) {
    std::string damaged = bytes;
    if (round < 20) {
      // At least the first four bytes survive in every round, so the damage falls behind the
      // file's opening mark and the parser gets past that check.
      damaged.resize(4 + rng() % (bytes.size() - 4));  // truncated
    } else {
      // One to eight bytes are overwritten: round 21 sets 1 + 21 % 8 = 6 bytes, all to 0xFF
      // because 21 is divisible by 3.
      for (int k = 0; k < 1 + round % 8; ++k) {
        const std::size_t at = 4 + rng() % (bytes.size() - 4);
        damaged[at] = static_cast<char>(round % 3 == 0 ? 0xFF : rng());  // lying counts and sizes
      }
    }
    const std::string path = Folder() + "/damaged.sav";
    platform::files::WriteFileAtomic(path, damaged);
    // Each file is read in a child process, so a crash or an endless loop ends that child and
    // shows in its wait status instead of ending the test run.
    pid_t child = fork();
    if (child == 0) {
#if !defined(NUV_ASAN)
      // (AddressSanitizer reserves far more address space than this cap.)
      rlimit mem{512u << 20, 512u << 20};
      // With the address space capped, a huge allocation asked for by a damaged count fails
      // instead of using up the machine's memory.
      setrlimit(RLIMIT_AS, &mem);
#endif
      rlimit cpu{5, 5};
      // A reader that loops is killed by a signal after five seconds of processor time, so
      // WIFEXITED is false for it.
      setrlimit(RLIMIT_CPU, &cpu);
      int rh = 0;
      // Refusing the file is a good outcome; a file that opens has all its cases read below.
      if (spssOpenRead(path, &rh) != SPSS_OK) _exit(0);
      long n = 0;
      int vars = 0;
      spssGetNumberofCases(rh, &n);
      spssGetNumberofVariables(rh, &vars);
      for (long c = 0; c < n; ++c) {
        if (spssSeekNextCase(rh, c) != SPSS_OK || spssReadCaseRecord(rh) != SPSS_OK) continue;
        // Both getters are called on every variable whatever its type, and their codes are
        // ignored: what counts is that the child reaches its normal exit.
        for (int v = 1; v <= vars; ++v) {
          double d;
          char buf[64];
          spssGetValueNumeric(rh, v, &d);
          spssGetValueChar(rh, v, buf, sizeof buf);
        }
      }
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "seed " << seed << " round " << round << " status " << status;
  }
}

TEST(SpssIo, SmallReadWindowsServeEveryCaseInAnyOrder) {
  const std::string path = Folder() + "/windows.sav";
  int h = 0;
  ASSERT_EQ(spssOpenWrite(path, &h), SPSS_OK);
  spssSetCompression(h, 1);
  ASSERT_EQ(spssSetVarName(h, "N", 0), SPSS_OK);
  ASSERT_EQ(spssSetVarName(h, "T", 200), SPSS_OK);
  ASSERT_EQ(spssCommitHeader(h), SPSS_OK);
  double n = 0, t = 0;
  spssGetVarHandle(h, "N", &n);
  spssGetVarHandle(h, "T", &t);
  const int count = 500;
  for (int c = 0; c < count; ++c) {
    spssSetValueNumeric(h, n, c * 1.5);
    // Lengths run from 0 to 149 and the letter changes with each case, so a row served from the
    // wrong place shows. Case 151 is a single "v", since 151 % 26 = 21.
    spssSetValueChar(h, t, std::string(static_cast<std::size_t>(c % 150), 'a' + c % 26));
    ASSERT_EQ(spssCommitCaseRecord(h), SPSS_OK);
  }
  ASSERT_EQ(spssCloseWrite(h), SPSS_OK);
  // A row decodes to over 200 bytes, so 500 cases need many windows of this size.
  spssSetReadWindowBytes(4096);  // a few dozen rows a window
  ASSERT_EQ(spssOpenRead(path, &h), SPSS_OK);
  std::mt19937 rng(7);
  std::vector<long> order;
  for (long c = 0; c < count; ++c) order.push_back(c);
  // The first 500 entries walk forward through all windows; these jump back and forth between
  // them.
  for (int k = 0; k < 100; ++k) order.push_back(static_cast<long>(rng() % count));  // then random
  for (long c : order) {
    ASSERT_EQ(spssSeekNextCase(h, c), SPSS_OK);
    ASSERT_EQ(spssReadCaseRecord(h), SPSS_OK) << c;
    double v = 0;
    // The handles n and t were obtained while writing, so this also needs the reader to number the
    // variables in the same way.
    ASSERT_EQ(spssGetValueNumeric(h, n, &v), SPSS_OK);
    EXPECT_EQ(v, static_cast<double>(c) * 1.5) << c;
    char buf[256];
    ASSERT_EQ(spssGetValueChar(h, t, buf, sizeof buf), SPSS_OK);
    EXPECT_EQ(std::string(buf), std::string(static_cast<std::size_t>(c % 150), static_cast<char>('a' + c % 26))) << c;
  }
  spssCloseRead(h);
  // The window size belongs to no handle, so it is set back to 64 MB for the tests that run later
  // in this process.
  spssSetReadWindowBytes(64u << 20);
}
