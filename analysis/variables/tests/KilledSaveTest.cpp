// A sub-population, a weighting or a recode saved over and over by a process killed at
// random moments: the survey then holds the entry whole, as one of the two
// versions the process was writing, never a mixture or a second row.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>
#include <random>
#include <thread>

#include "analysis/data/ObjetsEtude.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/variables/Recodages.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

// Builds the whole entry from one letter, so that a field left over from the other version shows
// up. The code is passed in because both versions must be saved under the same one.
CChampEtude SubPopulationVersion(char letter, std::int32_t code) {
  CChampEtude s;
  s.m_code = code;
  s.m_name = std::string(40, letter);
  // Adding 32 gives the lower-case ASCII letter, 'A' becoming 'a', so the description cannot be
  // taken for the name.
  s.m_description = std::string(250, static_cast<char>(letter + 32));
  s.m_complex = true;
  s.m_complexText = std::string(300, letter);
  const std::int16_t op = letter == 'A' ? 1 : 0;
  s.m_operators = {op, op, op};
  for (std::size_t i = 0; i < 4; ++i) {
    CChampCondition& c = s.m_conditions[i];
    c.m_keys.m_code = letter == 'A' ? 10 + static_cast<int>(i) : 20 + static_cast<int>(i);
    c.m_kind = letter == 'A' ? 1 : 2;
    c.m_lower = letter == 'A' ? 1.5 : 2.5;
    c.m_responses = letter == 'A' ? std::vector<std::int32_t>{0, 1} : std::vector<std::int32_t>{2};
  }
  return s;
}

// Which version the stored entry is, or '?' for a mixture.
char SubPopulationFound(const CChampEtude& s) {
  for (char letter : {'A', 'B'}) {
    // The expected version borrows the entry's own code, so a wrong code does not show here; the
    // caller compares it separately.
    const CChampEtude v = SubPopulationVersion(letter, s.m_code);
    bool same = s.m_name == v.m_name && s.m_description == v.m_description &&
                s.m_complexText == v.m_complexText && s.m_operators == v.m_operators;
    for (std::size_t i = 0; i < 4; ++i) {
      const CChampCondition &a = s.m_conditions[i], &b = v.m_conditions[i];
      same = same && a.m_keys.m_code == b.m_keys.m_code && a.m_kind == b.m_kind &&
             a.m_lower == b.m_lower && a.m_responses == b.m_responses;
    }
    if (same) return letter;
  }
  return '?';
}

// The name, description and total differ between the versions; the root's kind is 1 in both and
// tells nothing about which one was stored.
CRedressement WeightingVersion(char letter, std::int32_t code) {
  CRedressement w;
  w.m_code = code;
  w.m_name = std::string(40, letter);
  w.m_description = std::string(250, static_cast<char>(letter + 32));
  w.m_total = letter == 'A' ? 100 : 200;
  w.m_root.m_kind = 1;
  return w;
}

char WeightingFound(const CRedressement& w) {
  for (char letter : {'A', 'B'}) {
    const CRedressement v = WeightingVersion(letter, w.m_code);
    if (w.m_name == v.m_name && w.m_description == v.m_description && w.m_total == v.m_total)
      return letter;
  }
  return '?';
}

// Runs `save` in a child process, saving again and again, and kills it
// after a random delay, `rounds` times.
void KillWhileSaving(const std::function<void(int)>& save, const std::function<void()>& check,
                     int rounds) {
  // The fixed seed gives the same series of delays on every run, each of up to 30 milliseconds,
  // though where a kill lands in a save still varies.
  std::mt19937 rng(85);
  std::uniform_int_distribution<int> delay(0, 30000);
  for (int round = 0; round < rounds; ++round) {
    // The child sends one byte through this pipe once it is running, so the delay is not used up
    // by the start of the process.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      (void)!write(ready[1], "x", 1);
      // This loop has no end: the child leaves by the kill, or by the _exit in `save`, and so
      // never returns into the test framework.
      for (int k = 0;; ++k) save(k);
    }
    // With the parent's write end closed, a child that dies before sending its byte makes the read
    // return 0 and fail, instead of blocking for ever.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    kill(child, SIGKILL);
    int status = 0;
    // The child must be gone before `check` opens the file, otherwise a save could still be under
    // way.
    waitpid(child, &status, 0);
    // A child that stopped itself with _exit(2) after a failed save was not ended by a signal, so
    // the failure is reported here.
    EXPECT_TRUE(WIFSIGNALED(status)) << round;
    SCOPED_TRACE("round " + std::to_string(round));
    check();
  }
}

TEST(KilledSave, ASubPopulationStaysWhole) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("survey.qes");
  std::int32_t code = 0;
  {
    // The inner block closes the database before the fork; parent and child then each open the
    // file for themselves.
    auto db = platform::jet::Database::Create(path);
    CChampEtude first = SubPopulationVersion('A', 0);
    SMessage error;
    ASSERT_TRUE(SaveSubPopulation(db, first, error)) << error;
    // The code the first save left in the entry is used for all later saves, which must therefore
    // replace this entry and not add another.
    code = first.m_code;
  }
  KillWhileSaving(
      [&](int k) {
        auto db = platform::jet::Database::Open(path, false);
        // The first save of a round, k = 0, writes B, the next A, and so on, so successive saves
        // change every compared field.
        CChampEtude s = SubPopulationVersion(k % 2 ? 'A' : 'B', code);
        SMessage error;
        // _exit skips the exit handlers and output buffers that the child inherited from the test
        // process.
        if (!SaveSubPopulation(db, s, error)) _exit(2);
      },
      [&] {
        auto db = platform::jet::Database::Open(path, true);
        ObArray<CChampEtude> list;
        SMessage error;
        ASSERT_TRUE(ReadSubPopulationList(db, list, error)) << error;
        int found = 0;
        for (const auto& s : list)
          if (s->m_code != -1) {
            ++found;
            EXPECT_EQ(s->m_code, code);
            EXPECT_NE(SubPopulationFound(*s), '?');
          }
        // None would mean the entry was lost in a kill, two that a save added a row.
        EXPECT_EQ(found, 1);
      },
      12);
}

TEST(KilledSave, AWeightingStaysWhole) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("survey.qes");
  std::int32_t code = 0;
  {
    auto db = platform::jet::Database::Create(path);
    CRedressement first = WeightingVersion('A', 0);
    SMessage error;
    ASSERT_TRUE(SaveWeighting(db, first, error)) << error;
    code = first.m_code;
  }
  KillWhileSaving(
      [&](int k) {
        auto db = platform::jet::Database::Open(path, false);
        // As for sub-populations, the versions alternate under a single code, so the list must go
        // on holding exactly one weighting.
        CRedressement w = WeightingVersion(k % 2 ? 'A' : 'B', code);
        SMessage error;
        if (!SaveWeighting(db, w, error)) _exit(2);
      },
      [&] {
        auto db = platform::jet::Database::Open(path, true);
        ObArray<CRedressement> list;
        SMessage error;
        ASSERT_TRUE(GetWeightingList(db, list, error)) << error;
        int found = 0;
        for (const auto& w : list)
          if (w->m_code != -1) {
            ++found;
            EXPECT_EQ(w->m_code, code);
            EXPECT_NE(WeightingFound(*w), '?');
          }
        EXPECT_EQ(found, 1);
      },
      12);
}

// A recode written again and again, as new records and as edits of the
// first: every record read back is one whole version, bounds and label.
TEST(KilledSave, ARecodeStaysWhole) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("survey.qes");
  // The 200 bounds run from 0 to 199 for A and from 1000 to 1398 in steps of two for B, with no
  // value in common, so bounds mixed from both versions cannot pass.
  auto version = [](char letter) {
    CRecodageIntervalle r;
    r.m_questionCode = 20;
    r.m_label = std::string(45, letter);
    r.m_unit = std::string(30, static_cast<char>(letter + 32));
    for (int i = 0; i < 200; ++i) r.m_bounds.push_back(letter == 'A' ? i : 1000 + 2 * i);
    r.m_lower = letter == 'A';
    return r;
  };
  const std::vector<std::int32_t> levels = {0};
  std::int32_t first = 0;
  {
    auto db = platform::jet::Database::Create(path);
    CRecodageIntervalle r = version('A');
    SMessage error;
    ASSERT_TRUE(SaveRecode(db, 500, r, levels, error)) << error;
    first = r.m_id;
  }
  KillWhileSaving(
      [&](int k) {
        auto db = platform::jet::Database::Open(path, false);
        CRecodageIntervalle r = version(k % 2 ? 'A' : 'B');
        // k = 0, 3, 6 and so on rewrite the first recode, as B, A, B in turn; the other saves add
        // records.
        if (k % 3 == 0) r.m_id = first;  // an edit, else a new recode
        SMessage error;
        if (!SaveRecode(db, 500, r, levels, error)) _exit(2);
      },
      [&] {
        auto db = platform::jet::Database::Open(path, true);
        std::vector<std::unique_ptr<CRecodage>> read;
        SMessage error;
        ASSERT_TRUE(ReadRecodes(db, 500, nullptr, levels, read, error)) << error;
        ASSERT_FALSE(read.empty());
        // The number of recodes grows with the saves, so it is not checked; only the first one,
        // stored before any kill, has to be there.
        bool firstFound = false;
        for (const auto& r : read) {
          const auto* i = dynamic_cast<const CRecodageIntervalle*>(r.get());
          ASSERT_TRUE(i);
          firstFound = firstFound || i->m_id == first;
          // The label's first letter picks the version that all the other fields must then match;
          // an empty label gives '?' and fails.
          const char letter = i->m_label.empty() ? '?' : i->m_label[0];
          ASSERT_TRUE(letter == 'A' || letter == 'B') << i->m_label;
          const CRecodageIntervalle v = version(letter);
          EXPECT_EQ(i->m_label, v.m_label);
          EXPECT_EQ(i->m_unit, v.m_unit);
          EXPECT_EQ(i->m_bounds, v.m_bounds);
          EXPECT_EQ(i->m_lower, v.m_lower);
        }
        EXPECT_TRUE(firstFound);
      },
      12);
}

}  // namespace
