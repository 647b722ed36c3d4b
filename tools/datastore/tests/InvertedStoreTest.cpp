// The inverted store as its callers use it: interviews of every kind, in
// nested loops, written new and updated, read back equal; batches; the
// system values; failures of the flush; deleting every interview.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "InvertedFixture.h"
#include "platform/files/Files.h"
#include "tools/datastore/DBStructureInverted.h"

namespace fs = std::filesystem;
using nuvratools::CDBStructureInverted;

namespace {

// Declare it before the stores of a test: locals are destroyed in reverse order, so a store's
// closing flush still finds the folder that this destructor removes.
struct TempSurvey {
  // In memory where the machine has it: each flush syncs every file it replaces.
  TempSurvey()
      : folder(platform::files::CreateTempFolder("inv", platform::files::FolderExists("/dev/shm") ? "/dev/shm" : "")),
        path(folder + "/survey.qes") {}
  ~TempSurvey() { platform::files::RemoveFolder(folder); }
  // The order matters: members are initialised as declared, and path is built from folder.
  std::string folder, path;
};

// The map is keyed by bare file name, so two folders at different places can be compared entry by
// entry.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string bytes;
    platform::files::ReadFile(e.path().string(), bytes);
    files[e.path().filename().string()] = bytes;
  }
  return files;
}

// Writes `count` random interviews, flushing after every `batch` (0: once).
std::vector<std::string> WriteRandom(const std::string& path, std::int32_t mode, CQuestionnaire& q, int count,
                                     int batch, unsigned seed) {
  // This generator feeds FillRandom and nothing else, so the same seed, count and questionnaire
  // give the same interviews whatever the mode and batch size.
  std::mt19937 rng(seed);
  std::vector<std::string> views;
  CDBStructureInverted store(path, mode);
  store.Open(false);
  for (int i = 0; i < count; ++i) {
    CMasqueSaisie m(&q);
    invtest::FillRandom(m, rng, static_cast<std::int32_t>(1000 + i));
    // Id 0 makes the write below a new interview; a non-zero id makes it an update of that
    // interview.
    m.SetInterviewId(0);
    std::int32_t id = 0;
    EXPECT_TRUE(store.WriteMasque(q, m, id, 0, 0, true, true));
    // In a fresh folder, new interviews are numbered from 1 in the order written. ExpectStoreHolds
    // relies on this when it looks for views[i] under id i + 1.
    m.SetInterviewId(i + 1);
    views.push_back(invtest::View(m));
    // With 40 interviews and a batch of 7 this flushes after 7, 14, 21, 28 and 35, and the last 5
    // are left to the flush after the loop.
    if (batch > 0 && (i + 1) % batch == 0) {
      EXPECT_TRUE(store.FlushPendingInterviews()) << store.GetLastError();
    }
  }
  // When the count is a multiple of the batch, as with 30 by 2, nothing is pending here and the
  // flush must still succeed.
  EXPECT_TRUE(store.FlushPendingInterviews()) << store.GetLastError();
  return views;
}

// Reads the folder through two separate store objects, one normal and one streaming, and compares
// both with the same views. The ASSERT macros need a void function and leave just this one, so a
// caller goes on after a failure.
void ExpectStoreHolds(const std::string& path, std::int32_t mode, CQuestionnaire& q,
                      const std::vector<std::string>& views, const std::string& context) {
  CDBStructureInverted store(path, mode);
  ASSERT_TRUE(store.Open(true));
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(store.GetInterviewIds(ids));
  // Checked before the loop, since the reads below assume that ids 1 to views.size() exist.
  ASSERT_EQ(ids.size(), views.size()) << context;
  for (std::size_t i = 0; i < views.size(); ++i) {
    CMasqueSaisie m(&q);
    ASSERT_TRUE(store.ReadMasque(m, static_cast<std::int32_t>(i + 1), false)) << context;
    ASSERT_EQ(invtest::View(m), views[i]) << context << " interview " << i + 1;
  }
  // Streamed, as an export reads: in order, then backwards (each read
  // behind the last starts the files again), and once more in order.
  CDBStructureInverted streamed(path, mode);
  ASSERT_TRUE(streamed.Open(true));
  streamed.StreamReads();
  ASSERT_TRUE(streamed.GetInterviewIds(ids));
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < views.size(); ++i) order.push_back(i);
  // The test comes before the decrement, so the unsigned index stops after 0 and an empty list is
  // passed over.
  for (std::size_t i = views.size(); i-- > 0;) order.push_back(i);
  // This pass takes every third interview, so the streams must skip rows that nobody asked for.
  // Four views give the order 0 1 2 3, 3 2 1 0, 0 3.
  for (std::size_t i = 0; i < views.size(); i += 3) order.push_back(i);
  for (std::size_t i : order) {
    CMasqueSaisie m(&q);
    ASSERT_TRUE(streamed.ReadMasque(m, static_cast<std::int32_t>(i + 1), false)) << streamed.GetLastError();
    ASSERT_EQ(invtest::View(m), views[i]) << context << " streamed, interview " << i + 1;
  }
  // An id one past the last must read as false, even after the streams have been moved back and
  // forth.
  CMasqueSaisie m(&q);
  EXPECT_FALSE(streamed.ReadMasque(m, static_cast<std::int32_t>(views.size() + 1), false));
}

// The parameter is the storage mode, which the tests hand on to the store.
class InvertedStoreModes : public ::testing::TestWithParam<int> {};

}  // namespace

namespace {

// Seeded new and updated interviews read back equal to what was written.
void RoundTripRandomInterviews(std::int32_t mode, bool semiOpen) {
  // NUV_SEEDS sets how many seeds to run: 20 runs seeds 1 to 20, and without it seeds 1 to 3 run.
  const char* env = std::getenv("NUV_SEEDS");
  const unsigned seeds = env ? static_cast<unsigned>(std::atoi(env)) : 3;
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempSurvey t;
    auto q = invtest::MakeLoopSurvey(0, semiOpen);
    std::vector<std::string> views = WriteRandom(t.path, mode, *q, 40, 7, seed);
    if (semiOpen) {
      std::size_t others = 0;
      // View prints each code followed by a comma, so "-3," marks an other (specify) answer.
      // Without at least one of them the semi-open run would pass without covering its subject.
      for (const std::string& v : views) others += v.find("-3,") != std::string::npos;
      ASSERT_GT(others, 0u) << "no other (specify) answer drawn";
    }
    ExpectStoreHolds(t.path, mode, *q, views, "new");

    // Updates by a second store object: iterations chosen change too.
    std::mt19937 rng(seed * 7919u);
    {
      // The flushes below come after the 4th, 8th and 12th update; the last three are written by
      // the destructor, so this scope must end before the folder is read again.
      CDBStructureInverted store(t.path, mode);
      store.Open(false);
      for (int k = 0; k < 15; ++k) {
        // The same id may be drawn more than once. The later write wins, which is why its view
        // replaces the earlier one.
        std::int32_t id = static_cast<std::int32_t>(1 + rng() % 40);
        CMasqueSaisie m(q.get());
        invtest::FillRandom(m, rng, static_cast<std::int32_t>(5000 + k));
        m.SetInterviewId(id);
        std::int32_t out = 0;
        ASSERT_TRUE(store.WriteMasque(*q, m, out, 0, 0, true, true));
        views[static_cast<std::size_t>(id - 1)] = invtest::View(m);
        if (k % 4 == 3) {
          ASSERT_TRUE(store.FlushPendingInterviews()) << store.GetLastError();
        }
      }
    }
    ExpectStoreHolds(t.path, mode, *q, views, "updated");
  }
}

}  // namespace

TEST_P(InvertedStoreModes, RandomInterviewsNewAndUpdatedReadBackEqual) {
  RoundTripRandomInterviews(GetParam(), false);
}

TEST_P(InvertedStoreModes, OtherSpecifyAndDontKnowAnswersOfSemiOpenQuestionsReadBackEqual) {
  RoundTripRandomInterviews(GetParam(), true);
}

// Fifteen flushes of 2 interviews and one flush of 30 must leave byte-identical files, so nothing
// that depends on the number of flushes may get into a file.
TEST_P(InvertedStoreModes, TinyBatchesAndOneBatchGiveTheSameFolder) {
  const std::int32_t mode = GetParam();
  TempSurvey a, b;
  auto q = invtest::MakeLoopSurvey();
  WriteRandom(a.path, mode, *q, 30, 2, 42);
  WriteRandom(b.path, mode, *q, 30, 0, 42);
  auto fa = FolderBytes(a.folder + "/survey.dat");
  auto fb = FolderBytes(b.folder + "/survey.dat");
  ASSERT_FALSE(fa.empty());
  EXPECT_EQ(fa.size(), fb.size());
  // Equal sizes plus every name of fa found in fb mean the same set of files. The count is tested
  // first because fb[name] would insert an empty entry for a missing name.
  for (const auto& [name, bytes] : fa) EXPECT_TRUE(fb.count(name) && fb[name] == bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(Modes, InvertedStoreModes, ::testing::Values(1, 2));

TEST(InvertedStore, SplitModeWritesOneFilePerLoopPathAndOneSuffixForLoops) {
  TempSurvey t;
  auto q = invtest::MakeLoopSurvey();
  WriteRandom(t.path, 1, *q, 5, 0, 3);
  std::string f = t.folder + "/survey.dat/";
  // LQ (id 7, max 2) inside L (items are its response ids).
  std::vector<std::int32_t> items;
  // Index 5 is the sixth question added, loop L with id 6; its response ids are the items used in
  // the file names.
  q->GetQuestion(5).DonnerCodeModalites(items, true);
  ASSERT_EQ(items.size(), 3u);
  // The vector without a loop path exists next to the one for each item. Its suffix 2 is the
  // maximum number of responses of LQ.
  EXPECT_TRUE(platform::files::FileExists(f + "mod7.2"));
  for (std::int32_t item : items) EXPECT_TRUE(platform::files::FileExists(f + "mod7;" + std::to_string(item) + ".2"));
  // KO (id 10) inside L and K: one file per (item, 1..3).
  EXPECT_TRUE(platform::files::FileExists(f + "ope10;" + std::to_string(items[0]) + ";3.1"));
  // The suffix grows with the nesting: 1 for L, 2 for K inside L, and 0 for lvl0, which belongs to
  // no loop.
  EXPECT_TRUE(platform::files::FileExists(f + "lvl6.1"));
  EXPECT_TRUE(platform::files::FileExists(f + "lvl9.2"));
  // L allows 3 responses, yet its own vector ends in ".1": a loop's suffix does not follow its
  // maximum as that of LQ does.
  EXPECT_TRUE(platform::files::FileExists(f + "mod6.1"));  // the loop's own vector
  EXPECT_TRUE(platform::files::FileExists(f + "lvl0.0"));
}

TEST(InvertedStore, UpdatedInterviewsKeepTheirSystemValuesWritten) {
  TempSurvey t;
  auto q = invtest::MakeLoopSurvey();
  WriteRandom(t.path, 2, *q, 3, 0, 9);
  {
    CDBStructureInverted store(t.path, 2);
    store.Open(false);
    CMasqueSaisie m(q.get());
    // The read leaves id 2 in m, and that makes the later write an update: no SetInterviewId
    // follows, and the store still holds 3 interviews afterwards.
    ASSERT_TRUE(store.ReadMasque(m, 2, false));
    m.SetCompleted(false);
    m.SetIPAddress("192.168.1.9");
    m.SetStartTime(46000.5);
    m.SetLanguage(1031);
    EXPECT_EQ(m.GetVersion(), 0) << "a folder without versions";
    m.SetVersion(2);
    std::int32_t id = 0;
    // There is no explicit flush; the store writes the change when it goes out of scope, before
    // the second store opens the folder.
    store.WriteMasque(*q, m, id, 0, 0, true, true);
  }
  CDBStructureInverted store(t.path, 2);
  store.Open(true);
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(store.ReadMasque(m, 2, false));
  EXPECT_EQ(m.GetVersion(), 2);
  EXPECT_FALSE(m.IsCompleted());
  EXPECT_EQ(m.GetIPAddress(), "192.168.1.9");
  EXPECT_EQ(m.GetStartTime(), CInterviewTime::Valid(46000.5));
  EXPECT_EQ(m.GetLanguage(), 1031u);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  std::vector<CInterviewTime> starts, ends;
  // The lists run in parallel, one entry per interview, so index 1 in each of them is interview 2.
  ASSERT_TRUE(store.GetInterviewDetails(ids, seeds, agents, done, starts, ends));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(done[1], 0);
  EXPECT_EQ(starts[1], CInterviewTime::Valid(46000.5));
}

TEST(InvertedStore, DetailsGiveStoredTimesNullWhenAbsentAndFlagsOfFlushedInterviews) {
  TempSurvey t;
  auto q = invtest::MakeLoopSurvey();
  CDBStructureInverted store(t.path, 2);
  store.Open(false);
  for (int i = 0; i < 3; ++i) {
    CMasqueSaisie m(q.get());
    m.Creer(i, 0, false);
    // Interview 1 gets a start but no end, interview 2 neither, interview 3 both (45102.25 and
    // 45200), so each time list has a present and an absent value.
    if (i != 1) m.SetStartTime(45100.25 + i);
    if (i == 2) m.SetEndTime(45200.0);
    m.SetCompleted(i != 0);
    std::int32_t id = 0;
    store.WriteMasque(*q, m, id, 0, 0, true, true);
  }
  ASSERT_TRUE(store.FlushPendingInterviews());
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  std::vector<CInterviewTime> starts, ends;
  ASSERT_TRUE(store.GetInterviewDetails(ids, seeds, agents, done, starts, ends));
  ASSERT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(done, (std::vector<std::uint8_t>{0, 1, 1}));
  EXPECT_EQ(starts[0], CInterviewTime::Valid(45100.25));
  EXPECT_EQ(starts[1].m_status, CInterviewTime::null);
  EXPECT_EQ(ends[0].m_status, CInterviewTime::null);
  EXPECT_EQ(ends[2], CInterviewTime::Valid(45200.0));
}

TEST(InvertedStore, AFailedVectorWriteFailsTheFlushAndLeavesTheLastCount) {
  TempSurvey t;
  auto q = invtest::MakeLoopSurvey();
  WriteRandom(t.path, 2, *q, 4, 0, 5);
  std::string folder = t.folder + "/survey.dat";
  // A folder in the way of the open question's file: its rename must fail.
  fs::remove(folder + "/ope4.dat");
  fs::create_directory(folder + "/ope4.dat");
  // The entry inside keeps the folder from being empty, so it cannot simply be replaced or removed
  // as an empty one could.
  fs::create_directory(folder + "/ope4.dat/keep");
  std::string lvl0;
  // The level ids are kept as bytes to show later that the failed flush did not add the fifth
  // interview to them.
  platform::files::ReadFile(folder + "/lvl0.dat", lvl0);
  {
    CDBStructureInverted store(t.path, 2);
    store.Open(false);
    std::mt19937 rng(1);
    CMasqueSaisie m(q.get());
    invtest::FillRandom(m, rng, 1);
    m.SetInterviewId(0);
    std::int32_t id = 0;
    store.WriteMasque(*q, m, id, 0, 0, true, true);
    EXPECT_FALSE(store.FlushPendingInterviews());
    EXPECT_FALSE(store.GetLastError().empty());
    // The destructor's flush fails again, quietly.
  }
  std::int32_t count = 0, mode = 0;
  ASSERT_TRUE(nuvratools::CInvertedDB::ReadStoreHeader(t.path, count, mode));
  // The header must still say 4: a reader that trusted a count of 5 would look for rows that were
  // not written.
  EXPECT_EQ(count, 4);
  std::string after;
  platform::files::ReadFile(folder + "/lvl0.dat", after);
  EXPECT_EQ(after, lvl0);
  // A failed write must also clear away its temporary file, or repeated failures would fill the
  // folder.
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(InvertedStore, DeleteAllInterviewsRemovesOnlyItsFilesAndResetsTheObject) {
  TempSurvey t;
  auto q = invtest::MakeLoopSurvey();
  std::string folder = t.folder + "/survey.dat";
  {
    WriteRandom(t.path, 1, *q, 5, 0, 8);
    CDBStructureInverted store(t.path, 1);
    store.Open(false);
    ASSERT_TRUE(store.DeleteAllInterviews(*q));
    // With nothing but store files inside, the folder itself goes too; the second half of the test
    // shows when it stays.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(store.GetInterviewCount(), 0);
    std::vector<std::int32_t> ids;
    store.GetInterviewIds(ids);
    EXPECT_TRUE(ids.empty());
    // The same object starts again at id 1, without old vectors.
    CMasqueSaisie m(q.get());
    m.Creer(1, 0, false);
    std::int32_t id = 0;
    store.WriteMasque(*q, m, id, 0, 0, true, true);
    ASSERT_TRUE(store.FlushPendingInterviews());
    store.GetInterviewIds(ids);
    // The numbering restarts at 1 instead of going on at 6, so the count held in memory was reset
    // along with the files.
    EXPECT_EQ(ids, std::vector<std::int32_t>{1});
    CMasqueSaisie back(q.get());
    ASSERT_TRUE(store.ReadMasque(back, 1, false));
    EXPECT_EQ(invtest::View(back), invtest::View(m));
  }
  // A file of someone else's keeps the folder.
  std::ofstream(folder + "/notes.txt") << "mine";
  CDBStructureInverted store(t.path, 1);
  store.Open(false);
  ASSERT_TRUE(store.DeleteAllInterviews(*q));
  // The name "notes.txt" is not a store file name, so the file survives and keeps the folder,
  // while the main file goes.
  EXPECT_TRUE(fs::exists(folder + "/notes.txt"));
  EXPECT_FALSE(fs::exists(folder + "/Nuvra.dat"));
}

TEST(InvertedStore, UnknownIdReadsFalseAndUnknownUpdateChangesNothing) {
  TempSurvey t;
  auto q = invtest::MakeLoopSurvey();
  auto views = WriteRandom(t.path, 2, *q, 3, 0, 11);
  {
    CDBStructureInverted store(t.path, 2);
    store.Open(false);
    CMasqueSaisie m(q.get());
    EXPECT_FALSE(store.ReadMasque(m, 99, false));
    std::mt19937 rng(3);
    invtest::FillRandom(m, rng, 1);
    m.SetInterviewId(77);
    std::int32_t id = 0;
    // The result of this write is not looked at; what counts is that the folder still holds the
    // same 3 interviews once the store has closed.
    store.WriteMasque(*q, m, id, 0, 0, true, true);
  }
  ExpectStoreHolds(t.path, 2, *q, views, "after unknown update");
}

TEST(InvertedStore, MemoryBudget) {
  TempSurvey t;
  auto q = invtest::MakeLoopSurvey();
  CDBStructureInverted store(t.path, 2);
  store.SetAvailableMemory(1048576000u);
  CMasqueSaisie m(q.get());
  m.Creer(1, 0, false);
  // 52 x slots + 2 x (4 per slot) + 460 bytes: make it 100,000 with text.
  std::size_t base = 52 * static_cast<std::size_t>(m.GetNbreReponse()) + 8 * static_cast<std::size_t>(m.GetNbreReponse()) + 460;
  // The fixed part is 60 bytes per slot plus 460, an even number, so halving the rest is exact.
  // Each character counts as two bytes, which brings the interview to 100,000.
  m.GetAdrReponse(0)->m_text.assign((100000 - base) / 2, 'x');
  store.UpdateMemoryBudget(m);
  // A quarter of the memory divided by the interview size: 1048576000 / 4 / 100000 = 2621.44, cut
  // to 2621.
  EXPECT_EQ(store.GetWriteBufferLimit(), 2621);
  EXPECT_EQ(store.GetReadCacheLimit(), 2621);
  store.SetAvailableMemory(1000);
  store.UpdateMemoryBudget(m);
  // A quarter of 1000 bytes holds no such interview, so the lower bound of 200 applies.
  EXPECT_EQ(store.GetWriteBufferLimit(), 200);
}

// Streamed reads of a damaged file end in an error that names it, in both
// modes and for each kind of vector; a whole read refuses the same file.
TEST(InvertedStore, StreamedReadsOfATruncatedFileFailNamingIt) {
  for (const std::int32_t mode : {1, 2})
    for (const char* prefix : {"mod", "num", "ope", "Syst8"}) {
      SCOPED_TRACE(std::to_string(mode) + " " + prefix);
      TempSurvey t;
      auto q = invtest::MakeLoopSurvey();
      WriteRandom(t.path, mode, *q, 60, 0, 21);
      std::string largest;
      std::uintmax_t size = 0;
      // In split mode a prefix matches one file per loop path; the largest is taken so that half
      // of it still leaves rows to stream before the end.
      for (const auto& e : fs::directory_iterator(t.folder + "/survey.dat"))
        if (e.path().filename().string().rfind(prefix, 0) == 0 && e.file_size() > size) {
          size = e.file_size();
          largest = e.path().string();
        }
      ASSERT_GT(size, 16u);
      std::string bytes;
      ASSERT_TRUE(platform::files::ReadFile(largest, bytes));
      ASSERT_TRUE(platform::files::WriteFileAtomic(largest, bytes.substr(0, bytes.size() / 2)));
      CDBStructureInverted store(t.path, mode);
      store.Open(true);
      store.StreamReads();
      bool failed = false;
      // Streams take in the file piece by piece, so the failing id depends on where the cut falls.
      // The loop accepts any id up to the last and stops at the first failure.
      for (std::int32_t id = 1; id <= 60 && !failed; ++id) {
        CMasqueSaisie m(q.get());
        if (!store.ReadMasque(m, id, false)) {
          failed = true;
          EXPECT_NE(store.GetLastError().find(largest), std::string::npos) << store.GetLastError();
        }
      }
      EXPECT_TRUE(failed);
      CDBStructureInverted whole(t.path, mode);
      CMasqueSaisie m(q.get());
      // Either step may refuse the file; the && keeps ReadMasque from running on a store that did
      // not open.
      EXPECT_FALSE(whole.Open(true) && whole.ReadMasque(m, 60, false));
    }
}

// A compressed vector whose closing checksum was changed: the streamed
// reads, which hold every row's bytes, still fail at its end, saying why.
TEST(InvertedStore, StreamedReadsRefuseABadClosingChecksum) {
  TempSurvey t;
  auto q = invtest::MakeLoopSurvey();
  WriteRandom(t.path, 2, *q, 40, 0, 9);
  std::string largest;
  std::uintmax_t size = 0;
  for (const auto& e : fs::directory_iterator(t.folder + "/survey.dat"))
    if (e.path().filename().string().rfind("mod", 0) == 0 && e.file_size() > size) {
      size = e.file_size();
      largest = e.path().string();
    }
  ASSERT_GT(size, 16u);
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(largest, bytes));
  // A zlib stream ends in its Adler-32 checksum, so flipping the lowest bit of the last byte
  // leaves the compressed rows intact and makes just the final comparison fail.
  bytes.back() = static_cast<char>(bytes.back() ^ 1);
  ASSERT_TRUE(platform::files::WriteFileAtomic(largest, bytes));
  CDBStructureInverted store(t.path, 2);
  // Opening must succeed here, because the damage shows up only when a stream reaches its end.
  ASSERT_TRUE(store.Open(true));
  store.StreamReads();
  std::string error;
  for (std::int32_t id = 1; id <= 40 && error.empty(); ++id) {
    CMasqueSaisie m(q.get());
    if (!store.ReadMasque(m, id, false)) error = store.GetLastError();
  }
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;
  EXPECT_NE(error.find(largest), std::string::npos) << error;
}

// A write after streamed reads loads the store whole first: nothing
// streamed stands in for the vectors it merges into.
TEST(InvertedStore, AnUpdateAfterStreamedReadsKeepsEveryInterview) {
  TempSurvey t;
  auto q = invtest::MakeLoopSurvey();
  auto views = WriteRandom(t.path, 2, *q, 30, 0, 5);
  {
    CDBStructureInverted store(t.path, 2);
    ASSERT_TRUE(store.Open(false));
    store.StreamReads();
    CMasqueSaisie m(q.get());
    // Stopping at 12 of 30 leaves the streams part way through their files, with interviews 3 and
    // 7, changed below, already behind them.
    for (std::int32_t id = 1; id <= 12; ++id) ASSERT_TRUE(store.ReadMasque(m, id, false));
    std::mt19937 rng(17);
    invtest::FillRandom(m, rng, 4242);
    m.SetInterviewId(7);
    m.SetIPAddress("10.0.0.7");
    std::int32_t id = 0;
    ASSERT_TRUE(store.WriteMasque(*q, m, id, 0, 0, true, true));
    ASSERT_TRUE(store.SetInterviewCompleted(3, false));
    ASSERT_TRUE(store.FlushPendingInterviews()) << store.GetLastError();
    views[6] = invtest::View(m);
    // "done=" has five characters, so the offset lands on the flag itself; the rest of the view of
    // interview 3 must stay as it was written.
    views[2][views[2].find("done=") + 5] = '0';
    CMasqueSaisie three(q.get());
    // Read from the same object, so the flushed change must be visible without opening the store
    // again.
    ASSERT_TRUE(store.ReadMasque(three, 3, false));
    EXPECT_EQ(invtest::View(three), views[2]);
  }
  ExpectStoreHolds(t.path, 2, *q, views, "after the update");
}
