// The ".dos" file and the clipboard form: exact bytes, tables kept as their
// definitions and computed again on the open study, elements that the study
// cannot compute kept whole, hostile files refused quickly, killed saves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "analysis/portfolio/DossierFile.h"
#include "analysis/portfolio/tests/PortfolioFixture.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

// Builds portfolio files byte by byte, checks the writer and reader against them, then takes whole
// portfolios through save, load and recompute. Hex, Bytes, Chapter and Marker make or show the
// expected bytes, while the fixture's Cross, Count and Compute supply real tables. A table that
// has been read has its cells again once RefreshElements has run its definition on a study, and
// that call returns the titles it could not compute. The killed-save test uses a forked child that
// keeps rewriting one file until the parent kills it and reads the file back.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned so that c >> 4 stays between 0 and 15. As a signed char, 0xFF
  // would be -1 and the shift would index before the start of digits.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Each int is cut to its low byte, so values such as 0xFF can be written plainly. Characters are
// appended one at a time, which keeps the zeros; a string built from a C literal would stop at the
// first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// The class tag of the first element and its name.
const std::string kElementTag = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00}) + "CElementDossier";

std::unique_ptr<CElementDossier> Chapter(const std::string& title, int level) {
  auto e = std::make_unique<CElementDossier>(title);
  e->m_level = level;
  return e;
}

// The six marker bytes of a version, then the count.
std::string Marker(int version) {
  // The version is stored negated, low byte first. For 405 the unsigned value is 0xFFFFFE6B, so
  // the marker is FF FF 6B FE FF FF; for 404 the third byte is 6C.
  const auto v = static_cast<std::uint32_t>(-version);
  return Bytes({0xFF, 0xFF, int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

class DossierFile : public PortfolioTest {};

TEST_F(DossierFile, BytesOfSmallPortfolios) {
  // Sixteen bytes: four zeros, the level as 32 bits, the title as FF FE FF, a length and UTF-16
  // units, then a 16-bit table flag that is 0 for a chapter. Other tests cut this string at 14 to
  // replace the flag.
  const std::string chapterA = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 1, 'A', 0, 0, 0});
  const std::string title254(254, 'x'), title255(255, 'y');
  DossierElements one, two, long254, long255;
  one.push_back(Chapter("A", 0));
  two.push_back(Chapter("A", 0));
  two.push_back(Chapter("B", 1));
  long254.push_back(Chapter(title254, 0));
  long255.push_back(Chapter(title255, 0));
  auto utf16 = [](const std::string& ascii) {
    std::string out;
    // The braces make a two-character string, the ASCII code and then a zero, which is the
    // little-endian UTF-16 unit. This holds for ASCII titles only.
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  const struct {
    const char* name;
    const DossierElements* elements;
    std::string bytes;
  } cases[] = {
      {"empty", nullptr, Marker(405) + Bytes({0, 0})},
      {"one chapter", &one, Marker(405) + Bytes({1, 0}) + kElementTag + chapterA},
      // The second object of a class is tagged by the class's index (1).
      {"two chapters", &two,
       Marker(405) + Bytes({2, 0}) + kElementTag + chapterA + Bytes({0x01, 0x80, 0, 0, 0, 0, 1, 0, 0, 0}) +
           Bytes({0xFF, 0xFE, 0xFF, 1, 'B', 0, 0, 0})},
      {"254 characters: a one-byte length", &long254,
       Marker(405) + Bytes({1, 0}) + kElementTag + Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFE}) +
           utf16(title254) + Bytes({0, 0})},
      {"255 characters: 0xFF and a 16-bit length", &long255,
       Marker(405) + Bytes({1, 0}) + kElementTag + Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0}) +
           utf16(title255) + Bytes({0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty case has a null elements pointer, since there is no vector to pass, and gets an
    // empty list of references instead.
    const DossierRefs refs = c.elements ? Refs(*c.elements) : DossierRefs{};
    const std::string written = WritePortfolioBytes(refs);
    // Compared as hex so that a mismatch prints readable bytes instead of raw control characters.
    EXPECT_EQ(Hex(written), Hex(c.bytes));
    DossierElements read;
    std::string error;
    ASSERT_TRUE(ReadPortfolioBytes(written, &m_study, read, error)) << error;
    ASSERT_EQ(read.size(), refs.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i]->m_title, refs[i]->m_title);
      EXPECT_EQ(read[i]->m_level, refs[i]->m_level);
      EXPECT_EQ(read[i]->m_kind, CElementDossier::kChapter);
    }
    // Writing what was read must give the same bytes again, which also catches a field that the
    // reader drops and the checks above do not look at.
    EXPECT_EQ(WritePortfolioBytes(Refs(read)), written);
  }
}

TEST_F(DossierFile, OlderVersionsAndAnEmptyFileOpen) {
  const std::string chapterA = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 1, 'A', 0, 0, 0});
  // Starts with 01 80 instead of the full class tag, because it follows an element of the same
  // class. Unlike the second chapter of the previous test, its level is 0.
  const std::string chapterB = Bytes({0x01, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 1, 'B', 0, 0, 0});
  // Without a marker the first two bytes are already the element count, here 02 00. A file of no
  // bytes at all is accepted as an empty portfolio.
  const struct {
    const char* name;
    std::string bytes;
    std::size_t count;
  } cases[] = {
      {"empty file", "", 0},
      {"no marker: version 403", Bytes({2, 0}) + kElementTag + chapterA + chapterB, 2},
      {"version 404", Marker(404) + Bytes({1, 0}) + kElementTag + chapterA, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DossierElements read;
    std::string error;
    ASSERT_TRUE(ReadPortfolioBytes(c.bytes, &m_study, read, error)) << error;
    EXPECT_EQ(read.size(), c.count);
    // Saved again, chapters alone take the current version.
    if (c.count) {
      // The first six bytes are the whole marker, so this compares the version alone.
      EXPECT_EQ(WritePortfolioBytes(Refs(read)).substr(0, 6), Marker(405));
    }
  }
}

// Tables keep their definitions; opened again every table is computed on the
// study as a fresh run of its definition computes it, in tree order, and the
// second save is the first byte for byte.
TEST_F(DossierFile, TablesAreComputedAgainWhenOpened) {
  std::unique_ptr<CTableau> cross = Compute(Cross("FREQ", "SEXE"));
  std::unique_ptr<CTableau> count = Compute(Count("REGION"));
  ASSERT_TRUE(cross && count);
  // Set on both the table and its definition: the table is computed again from the definition
  // after loading, and the check near the end expects 1 on that new table.
  cross->m_presentation.m_showLevel = 1;  // only version 405 carries it
  cross->GetDefinition()->m_presentation.m_showLevel = 1;
  DossierElements elements;
  elements.push_back(Chapter("Chapter 1", 0));
  elements.push_back(std::make_unique<CElementDossier>(*cross));
  elements.back()->m_level = 1;
  // Must be set before the element is built from the table, because the element's kind is checked
  // right after and has to be kChart.
  count->m_asChart = 1;
  elements.push_back(std::make_unique<CElementDossier>(*count));
  elements.back()->m_level = 1;
  // Changes the element's title and leaves the table's own title as it was, so the two differ when
  // the file is saved.
  elements.back()->m_title = "Regions as a pie";
  EXPECT_EQ(elements.back()->m_kind, CElementDossier::kChart);

  const std::string path = m_dir.File("p.dos");
  std::string error;
  ASSERT_TRUE(SavePortfolioFile(path, Refs(elements), error)) << error;

  // A second study object loaded from the same survey, so the tables that were read cannot lean on
  // anything computed in m_study.
  CSampleEtude next;
  next.m_databasePath = s_survey;
  ASSERT_TRUE(next.Load());
  DossierElements read;
  ASSERT_TRUE(LoadPortfolioFile(path, &next, read, error)) << error;
  ASSERT_EQ(read.size(), 3u);
  // An empty result means that every table was computed. This has to run before the cells are
  // compared, since loading alone does not fill them.
  EXPECT_TRUE(RefreshElements(next, read).empty());
  EXPECT_EQ(read[0]->m_kind, CElementDossier::kChapter);
  EXPECT_EQ(read[1]->m_kind, CElementDossier::kTable);
  EXPECT_EQ(read[2]->m_kind, CElementDossier::kChart);
  EXPECT_EQ(read[2]->GetTitle(), "Regions as a pie");  // the element's own title stays
  for (int i : {1, 2}) {
    EXPECT_EQ(read[static_cast<std::size_t>(i)]->m_level, 1);
    // Fatal on purpose: the lines after the loop dereference GetTable().
    ASSERT_TRUE(read[static_cast<std::size_t>(i)]->IsComputed());
  }
  ExpectSameCells(*read[1]->GetTable(), *cross);
  ExpectSameCells(*read[2]->GetTable(), *count);
  EXPECT_EQ(read[1]->GetTable()->m_presentation.m_showLevel, 1);

  std::string first, second;
  // The first bytes are taken before the next save, which writes to the same path.
  ASSERT_TRUE(platform::files::ReadFile(path, first));
  ASSERT_TRUE(SavePortfolioFile(path, Refs(read), error)) << error;
  ASSERT_TRUE(platform::files::ReadFile(path, second));
  EXPECT_EQ(Hex(second), Hex(first));
}

// Opened on a survey that lacks their questions, tables keep their kind,
// title and definition, are named as not computed, and the file saved back
// is the file read, byte for byte, at its own version.
TEST_F(DossierFile, TablesTheStudyCannotComputeAreKeptWhole) {
  std::unique_ptr<CTableau> cross = Compute(Cross("FREQ", "SEXE"));
  ASSERT_TRUE(cross);
  for (int version : {404, 405}) {
    SCOPED_TRACE(version);
    DossierElements elements;
    elements.push_back(Chapter("Intro", 0));
    elements.push_back(std::make_unique<CElementDossier>(*cross));
    elements.back()->m_level = 1;
    CMemoryArchiveStream stream;
    {
      // The file is written by hand through the archive so that the version can be chosen;
      // WritePortfolioBytes takes no version argument.
      CArchiveVersion ar(&stream, CArchiveVersion::store);
      // A count too large for 16 bits is written as FF FF and then 32 bits, so writing the negated
      // version as a count produces the same six bytes as Marker.
      ar.WriteCount(static_cast<std::uint32_t>(-version));
      // Set after the marker and before the elements, so that the objects are stored in the form
      // of the version the marker announces.
      ar.SetVersion(version);
      ar.WriteCount(2);
      for (const auto& e : elements) ar.WriteObject(e.get());
      ar.Close();
    }
    // Taken after the inner block, when the archive has been closed and destroyed.
    const std::string original = stream.GetBytes();

    CTestEtude empty;  // a survey without FREQ or SEXE
    DossierElements read;
    std::string error;
    ASSERT_TRUE(ReadPortfolioBytes(original, &empty, read, error)) << error;
    const std::vector<std::string> missing = RefreshElements(empty, read);
    // Only the table is named, here by the title "FREQ x SEXE"; the chapter has nothing to compute
    // and is not listed.
    ASSERT_EQ(missing, std::vector<std::string>{cross->m_title});
    EXPECT_EQ(read[1]->m_kind, CElementDossier::kTable);
    EXPECT_FALSE(read[1]->IsComputed());
    // For version 404 the marker must still say 404 after the round trip, whereas the chapters of
    // the older-versions test move to 405.
    EXPECT_EQ(Hex(WritePortfolioBytes(Refs(read))), Hex(original));

    // Back on the sample the same file computes.
    DossierElements again;
    ASSERT_TRUE(ReadPortfolioBytes(original, &m_study, again, error)) << error;
    EXPECT_TRUE(RefreshElements(m_study, again).empty());
    ExpectSameCells(*again[1]->GetTable(), *cross);
  }
}

// The clipboard form begins directly with the 16-bit element count. Its reader is separate from
// the file reader and differs on empty input: no bytes are refused here, while an empty file opens
// with no elements.
TEST_F(DossierFile, TheClipboardFormHasNoMarkerAndVersion405) {
  std::unique_ptr<CTableau> count = Compute(Count("REGION"));
  ASSERT_TRUE(count);
  DossierElements elements;
  elements.push_back(Chapter("Group", 0));
  elements.push_back(std::make_unique<CElementDossier>(*count));
  elements.back()->m_level = 1;
  const std::string bytes = WriteClipboardBytes(Refs(elements));
  // Compares 23 bytes: two for the count, then the 21 of kElementTag, which are six bytes of tag
  // and the 15 letters of the class name.
  EXPECT_EQ(Hex(bytes.substr(0, 2 + kElementTag.size())), Hex(Bytes({2, 0}) + kElementTag));
  DossierElements read;
  std::string error;
  ASSERT_TRUE(ReadClipboardBytes(bytes, &m_study, read, error)) << error;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(RefreshElements(m_study, read).empty());
  ExpectSameCells(*read[1]->GetTable(), *count);
  // The file reader does not take clipboard data for a file of version 403 with garbage.
  EXPECT_FALSE(ReadClipboardBytes("", &m_study, read, error));
}

// Damaged and hostile files end in a clear message quickly, whatever they claim.
TEST_F(DossierFile, HostileFilesAreRefusedQuickly) {
  const std::string chapter = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 1, 'A', 0, 0, 0});
  // FF FF announces a 32-bit count, and 00 00 00 10 read low byte first is 0x10000000, or
  // 268,435,456. It is positive as a signed number, so it is a count and not a version marker.
  std::string padded = Marker(405) + Bytes({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10}) + kElementTag + chapter;
  // Each case breaks one thing in an otherwise valid file. The 2 GB title uses up the 8-bit and
  // 16-bit lengths (FF, FF FF) and then claims 0x80000000 characters with five behind it. The cut
  // file keeps 20 bytes: marker, count and 12 bytes of the class tag, so it ends inside the class
  // name.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a count of 268 million elements", padded},
      {"a count of 60,000 and one element", Marker(405) + Bytes({0x60, 0xEA}) + kElementTag + chapter},
      {"an unknown class", Marker(405) + Bytes({1, 0, 0xFF, 0xFF, 1, 0, 10, 0}) + "CEvilClass" + chapter},
      {"a class of another kind", Marker(405) + Bytes({1, 0, 0xFF, 0xFF, 1, 0, 8, 0}) + "CTableau" + Bytes({0, 0})},
      {"a title of 2 GB",
       Marker(405) + Bytes({1, 0}) + kElementTag +
           Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}) + "short"},
      {"a title of 4 GB in Unicode",
       Marker(405) + Bytes({1, 0}) + kElementTag +
           Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + "x"},
      {"an unknown version", Marker(999) + Bytes({0, 0})},
      {"the most negative marker", Bytes({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0, 0})},
      {"a table flag and no table", Marker(405) + Bytes({1, 0}) + kElementTag + chapter.substr(0, 14) + Bytes({1, 0})},
      {"a damaged definition", Marker(405) + Bytes({1, 0}) + kElementTag + chapter.substr(0, 14) +
                                   Bytes({1, 0, 1, 0, 1, 0, 0x63, 0})},
      {"bytes after the last element", Marker(405) + Bytes({1, 0}) + kElementTag + chapter + "junk"},
      {"cut short", (Marker(405) + Bytes({1, 0}) + kElementTag + chapter).substr(0, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    DossierElements read;
    std::string error;
    EXPECT_FALSE(ReadPortfolioBytes(c.bytes, &m_study, read, error));
    EXPECT_FALSE(error.empty());
    // A refused file must leave no elements behind, even when some were readable before the
    // damage, as in the case with extra bytes at the end.
    EXPECT_TRUE(read.empty());
    // A reader that looped over or allocated for the claimed sizes would exceed this limit; one
    // that checks them against the bytes present stays far below it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

// The reasons reach the window worded in the program's language.
TEST_F(DossierFile, RefusalsAreWordedInTheProgramsLanguage) {
  const std::string chapter = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 1, 'A', 0, 0, 0});
  const struct {
    std::string bytes;
    const char* french;
    const char* english;
  } cases[] = {
      {Marker(999) + Bytes({0, 0}), "version de dossier inconnue : 999", "unknown portfolio version 999"},
      {Marker(405) + Bytes({1, 0}) + kElementTag + chapter + "junk", "des octets suivent le dernier élément du dossier",
       "unexpected bytes after the last element of the portfolio"},
      {(Marker(405) + Bytes({1, 0}) + kElementTag + chapter).substr(0, 20), "le dossier se termine trop tôt",
       "the portfolio ends early"},
      {Marker(405) + Bytes({1, 0, 0xFF, 0xFF, 1, 0, 10, 0}) + "CEvilClass" + chapter, "le dossier est endommagé",
       "the portfolio is damaged"},
  };
  // The language is shared by the whole test program, so it is put back after the loop. The loop
  // uses EXPECT and not ASSERT, because a fatal failure would return before the restore.
  const int saved = platform::strings::GetLanguage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    for (const int language : {platform::strings::kLangFrench, platform::strings::kLangEnglish}) {
      platform::strings::SetLanguage(language);
      DossierElements read;
      std::string error;
      EXPECT_FALSE(ReadPortfolioBytes(c.bytes, &m_study, read, error));
      // The whole message is compared, so the version number 999 must appear in it and nothing may
      // be added.
      EXPECT_EQ(error, language == platform::strings::kLangFrench ? c.french : c.english);
    }
  }
  platform::strings::SetLanguage(saved);
}

// Levels that skip steps hang from the deepest element before them, so a
// level of 100,000 costs nothing.
TEST_F(DossierFile, LevelsThatSkipStepsAreLowered) {
  DossierElements elements;
  elements.push_back(Chapter("top", 100000));
  elements.push_back(Chapter("child", 100000));
  elements.push_back(Chapter("grandchild", 2));
  elements.push_back(Chapter("negative", -5));
  DossierElements read;
  std::string error;
  ASSERT_TRUE(ReadPortfolioBytes(WritePortfolioBytes(Refs(elements)), &m_study, read, error)) << error;
  std::vector<int> levels;
  for (const auto& e : read) levels.push_back(e->m_level);
  // Traced: "top" asks for 100000 with nothing before it and gets 0, "child" gets one step below
  // it, 1, "grandchild" may keep its 2, and -5 is raised to 0.
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 0}));
}

// A save killed at any moment leaves the file before it whole: it reads
// back as the old portfolio or, once renamed, as the new one.
TEST_F(DossierFile, AKilledSaveLeavesThePreviousFileWhole) {
  std::unique_ptr<CTableau> cross = Compute(Cross("FREQ", "SEXE"));
  ASSERT_TRUE(cross);
  DossierElements small, large;
  small.push_back(Chapter("old", 0));
  // Four hundred tables make the save long enough for a random kill to have a fair chance of
  // landing inside it.
  for (int i = 0; i < 400; ++i) {
    large.push_back(std::make_unique<CElementDossier>(*cross));
    large.back()->m_level = i % 2;
  }
  const std::string path = m_dir.File("killed.dos");
  std::string error;
  ASSERT_TRUE(SavePortfolioFile(path, Refs(small), error)) << error;
  std::string oldBytes;
  ASSERT_TRUE(platform::files::ReadFile(path, oldBytes));
  const std::string newBytes = WritePortfolioBytes(Refs(large));
  // The fixed seed repeats the same delays on every run, though the point the child has reached
  // when killed still varies.
  std::mt19937 rng(89);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      // The child never leaves this loop, so it cannot return into the test framework and run the
      // remaining tests a second time.
      for (;;) {
        std::string e;
        SavePortfolioFile(path, Refs(large), e);
        SavePortfolioFile(path, Refs(small), e);
      }
    }
    // Waits from 0 to 19,999 microseconds, so a kill can fall before the first save as well as in
    // the middle of a later one.
    usleep(static_cast<useconds_t>(rng() % 20000));
    // SIGKILL cannot be caught, so the child has no chance to clean up or finish its write.
    kill(child, SIGKILL);
    // Waits until the child is gone, so that nothing is still writing when the file is read, and
    // leaves no zombie process.
    waitpid(child, nullptr, 0);
    std::string now;
    ASSERT_TRUE(platform::files::ReadFile(path, now));
    // Either portfolio is accepted because the child alternates between them; a mixture or a
    // shortened file matches neither. The message gives the size alone, as the contents are long
    // and binary.
    EXPECT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size() << " bytes";
  }
}


// The don't-know line of a branch: shown once on a closed question that has
// the response, before a last line of code -4, computed as one more row;
// removed again; a question without it is left alone.
TEST_F(DossierFile, DontKnowLines) {
  CQuestionAna* withDK = nullptr;
  for (int i = 0; i < m_study.GetQuestionCount() && !withDK; ++i) {
    CQuestionAna* q = m_study.GetQuestionAt(i);
    if (q->IsClosed() && q->m_allowDK && q->FindResponseByCode(-1) >= 0 && !q->m_multiple &&
        m_study.GetQuestionLevelIndex(*q) == 0)
      withDK = q;
  }
  ASSERT_TRUE(withDK) << "the sample has a closed question with a don't-know response";
  CQuestionAna* sex = Q("SEXE");
  // The last check of this test relies on this: SEXE must have no don't-know response for the call
  // on the cross tab to change nothing.
  ASSERT_FALSE(sex->m_allowDK);
  std::unique_ptr<CTraitement> d = Count(withDK->GetShortcut());
  // A reference into the definition, so the later checks see the lines that SetDontKnowLines adds
  // and removes.
  auto& lines = d->m_dims[0].lines;
  // Count adds a line for every response, the don't-know one included, so that line is taken out
  // to give a known starting point.
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const auto& l) { return l->m_code == -1; }), lines.end());
  auto total = std::make_unique<CLigne>("Total");
  total->m_code = -4;
  lines.push_back(std::move(total));
  // Compute takes ownership of its argument, so it is given a copy; d itself is changed and
  // computed again below.
  std::unique_ptr<CTableau> without = Compute(std::make_unique<CTraitement>(*d));
  ASSERT_TRUE(without);

  EXPECT_TRUE(SetDontKnowLines(*d, true));
  // Guards the next line, where size() - 2 would wrap around on a shorter list.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2]->m_code, -1);
  EXPECT_EQ(lines.back()->m_code, -4);
  EXPECT_FALSE(SetDontKnowLines(*d, true));  // once
  std::unique_ptr<CTableau> with = Compute(std::make_unique<CTraitement>(*d));
  ASSERT_TRUE(with);
  EXPECT_EQ(with->m_rows, without->m_rows + 1);

  EXPECT_TRUE(SetDontKnowLines(*d, false));
  EXPECT_FALSE(SetDontKnowLines(*d, false));
  std::unique_ptr<CTableau> again = Compute(std::make_unique<CTraitement>(*d));
  ASSERT_TRUE(again);
  // Removing the line must give back the first table exactly, not merely the same number of rows.
  ExpectSameCells(*again, *without);

  std::unique_ptr<CTraitement> cross = Cross("SEXE", "REGION");
  EXPECT_FALSE(SetDontKnowLines(*cross, true));
}

}  // namespace
