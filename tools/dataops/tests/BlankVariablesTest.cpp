// Blanking answers: exactly the chosen answers of the chosen interviews
// go, against a plain walk over the interviews read before; all or
// nothing. Deletion files: the encodings their shortcuts are read in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "InvertedFixture.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"

using namespace nuvratools;

namespace {

// Owns the questionnaire that the interviews and CToolsData objects point to, so it has to outlive
// them in each test.
struct SRandomSurvey {
  std::string path, invertedPath;  // the same interviews in a survey file and an inverted folder
  std::unique_ptr<CQuestionnaire> q;
  std::vector<std::int32_t> ids;
};

// Writes the same random interviews to both stores. The questionnaire used for them is the one
// read back from the saved file, not the one built in memory, so answers and positions match what
// is on disk.
SRandomSurvey WriteRandom(const std::string& path, int interviews, unsigned seed) {
  SRandomSurvey s;
  s.path = path;
  auto built = invtest::MakeLoopSurvey(4);
  {
    // The inner block closes this store before the file is read back and opened again.
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
  }
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(path));
  s.q->PreparerSaisie();
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  // Drops the last four characters, so `path` must end in an extension of that length: "s.qes"
  // becomes "s-inv.qes".
  s.invertedPath = path.substr(0, path.size() - 4) + "-inv.qes";
  {
    CDBStructure invQes(s.invertedPath);
    EXPECT_TRUE(invQes.CreateDatabase(s.q->GetFileVersion()) && invQes.DoSaveQuestionnaire(*s.q));
  }
  CDBStructureInverted inv(s.invertedPath, 2);
  EXPECT_TRUE(inv.Open(false));
  // A fixed seed repeats the same generator sequence, so a failing case can be run again.
  std::mt19937 rng(seed);
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    // Copied before the first write, so the second store gets the answers as they were filled in,
    // whatever WriteMasque does to `m`.
    CMasqueSaisie copy(m);
    std::int32_t id = 0, invId = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, i + 1, m.GetAgentId(), m.IsCompleted(), false))
        << db.GetLastError();
    EXPECT_TRUE(
        inv.WriteMasque(*s.q, copy, invId, i + 1, copy.GetAgentId(), copy.IsCompleted(), false));
    // Only the survey file's id is kept. ReadAll later compares this list with the ids of the
    // store it opens, which also checks that the folder numbered its interviews alike.
    s.ids.push_back(id);
  }
  // Interviews may still be pending in the inverted store; they must be flushed before a test
  // opens the folder through another store.
  EXPECT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  return s;
}

// Reads through whichever store `data` selects, and expects its ids in the order they were
// written, so that index `i` means the same interview in each list the tests compare.
std::vector<CMasqueSaisie> ReadAll(const CToolsData& data, const SRandomSurvey& s) {
  auto store = data.CreateStructure();
  EXPECT_TRUE(store && store->Open(true));
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(store->GetInterviewIds(ids));
  EXPECT_EQ(ids, s.ids);
  std::vector<CMasqueSaisie> all;
  for (const std::int32_t id : ids) {
    all.emplace_back(s.q.get());
    EXPECT_TRUE(store->ReadMasque(all.back(), id, false)) << id;
  }
  return all;
}

// Reads the survey file directly by the recorded ids, without going through CToolsData.
std::vector<CMasqueSaisie> ReadAll(const SRandomSurvey& s) {
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(true));
  std::vector<CMasqueSaisie> all;
  for (const std::int32_t id : s.ids) {
    all.emplace_back(s.q.get());
    EXPECT_TRUE(db.ReadMasque(all.back(), id, false)) << id;
  }
  return all;
}

// An answer can be held as text or as codes, so both must be empty for the slot to count as blank.
bool HasValue(const CReponse& r) { return !r.GetReponse().empty() || !r.GetCodes().empty(); }

}  // namespace

// Closed, open, date and in-loop questions blanked in every other
// interview: each slot equals the slot read before, emptied exactly when
// its interview and question were chosen and the slot could be changed.
TEST(BlankAnswers, ExactlyTheChosenAnswersGo) {
  // Two seeds run on the survey file and one on the inverted folder, all through the same checks.
  for (const auto& [seed, inverted] :
       {std::pair{3u, false}, std::pair{17u, false}, std::pair{5u, true}}) {
    SCOPED_TRACE(inverted ? "inverted folder" : "survey file");
    nuvtest::CTempFolder dir;
    const SRandomSurvey s = WriteRandom(dir.File("s.qes"), 30, seed);
    CToolsData data(s.q.get(), inverted ? s.invertedPath : s.path, 0);
    if (inverted) {
      ASSERT_TRUE(data.SetSourceType(CToolsData::inverted));
    }
    const std::vector<CMasqueSaisie> before = ReadAll(data, s);
    std::vector<int> positions;
    for (const char* name : {"S", "O", "D", "LQ", "KO", "X16"})
      positions.push_back(s.q->FindQuestionByShortcut(name));
    const std::set<int> chosen(positions.begin(), positions.end());
    std::vector<std::int32_t> ids;
    // Every second index from 0: of 30 interviews, 0, 2, ... 28 are chosen, which makes 15 ids.
    for (std::size_t i = 0; i < s.ids.size(); i += 2) ids.push_back(s.ids[i]);
    int expected = 0;
    for (std::size_t i = 0; i < s.ids.size(); i += 2) {
      // The engine's result is compared as a number of interviews, not of answers: one with three
      // chosen answers to blank adds 1, and one whose chosen slots were already empty adds 0.
      bool any = false;
      for (int k = 0; k < before[i].GetNbreReponse(); ++k) {
        const CReponse& r = before[i].GetReponse(k);
        any = any || (!r.IsIteration() && chosen.count(r.GetQuestionIndex()) &&
                      r.EstTypeReponseModifiable() && HasValue(r));
      }
      expected += any ? 1 : 0;
    }
    // Guards against a run that proves little because the random filling left almost nothing to
    // blank.
    ASSERT_GT(expected, 5);
    CMergeSurvey engine;
    EXPECT_EQ(engine.BlankAnswers(data, ids, positions), expected) << engine.GetLastError();
    const std::vector<CMasqueSaisie> after = ReadAll(data, s);
    for (std::size_t i = 0; i < s.ids.size(); ++i) {
      ASSERT_EQ(after[i].GetNbreReponse(), before[i].GetNbreReponse());
      for (int k = 0; k < before[i].GetNbreReponse(); ++k) {
        const CReponse& was = before[i].GetReponse(k);
        const CReponse& is = after[i].GetReponse(k);
        // Unlike the count above, this leaves out HasValue: a chosen slot that was already empty
        // must still be empty afterwards.
        const bool blanked = i % 2 == 0 && !was.IsIteration() &&
                             chosen.count(was.GetQuestionIndex()) && was.EstTypeReponseModifiable();
        if (blanked) {
          // No text or codes may remain. A slot that had a value must also have lost its readable
          // type; one that was empty before is not held to that.
          EXPECT_FALSE(HasValue(is) || (HasValue(was) && is.EstTypeReponseLisible()))
              << "interview " << i << " slot " << k;
        } else {
          // Covers the odd interviews as well as the unchosen, iteration and unchangeable slots of
          // the even ones.
          EXPECT_EQ(is.GetReponse(), was.GetReponse()) << "interview " << i << " slot " << k;
          EXPECT_EQ(is.GetCodes(), was.GetCodes()) << "interview " << i << " slot " << k;
        }
      }
    }
    // The same run again finds nothing left to blank.
    EXPECT_EQ(engine.BlankAnswers(data, ids, positions), 0);
  }
}

// An interview that cannot be read part-way leaves every interview as it
// was, the earlier ones included; no interview chosen opens nothing.
TEST(BlankAnswers, AllOrNothing) {
  nuvtest::CTempFolder dir;
  const SRandomSurvey s = WriteRandom(dir.File("s.qes"), 12, 5);
  const std::vector<CMasqueSaisie> before = ReadAll(s);
  CToolsData data(s.q.get(), s.path, 0);
  CMergeSurvey engine;
  const std::vector<int> positions{s.q->FindQuestionByShortcut("S"),
                                   s.q->FindQuestionByShortcut("O")};
  std::vector<std::int32_t> ids = s.ids;
  // An id the 12-interview survey does not have, placed last so that the real interviews come
  // before the failure.
  ids.push_back(9999);
  // -2 is expected when an interview cannot be read, against -1 further down when the survey file
  // itself is missing.
  EXPECT_EQ(engine.BlankAnswers(data, ids, positions), -2);
  EXPECT_NE(engine.GetLastError().find("9999"), std::string::npos) << engine.GetLastError();
  const std::vector<CMasqueSaisie> after = ReadAll(s);
  for (std::size_t i = 0; i < s.ids.size(); ++i)
    for (int k = 0; k < before[i].GetNbreReponse(); ++k)
      EXPECT_EQ(after[i].GetReponse(k), before[i].GetReponse(k));
  EXPECT_EQ(engine.BlankAnswers(data, {}, positions), 0);
  // The inverted folder likewise; its working copy does not stay behind.
  CToolsData inverted(s.q.get(), s.invertedPath, 0);
  ASSERT_TRUE(inverted.SetSourceType(CToolsData::inverted));
  // The folder gets its own reading from before the failed run, so it is compared with itself and
  // not with the survey file.
  const std::vector<CMasqueSaisie> folder = ReadAll(inverted, s);
  EXPECT_EQ(engine.BlankAnswers(inverted, ids, positions), -2);
  const std::vector<CMasqueSaisie> folderAfter = ReadAll(inverted, s);
  for (std::size_t i = 0; i < s.ids.size(); ++i)
    for (int k = 0; k < folder[i].GetNbreReponse(); ++k)
      EXPECT_EQ(folderAfter[i].GetReponse(k), folder[i].GetReponse(k));
  EXPECT_FALSE(std::filesystem::exists(dir.File("s-inv-swap.dat")));
  CToolsData missing(s.q.get(), dir.File("none.qes"), 0);
  EXPECT_EQ(engine.BlankAnswers(missing, s.ids, positions), -1);
}

// A deletion file's shortcuts in each encoding it may come in.
TEST(DeletionFile, ReadInItsEncoding) {
  const std::string body =
      "<SuppressedVariables><SuppressedVariable>\xC3\xA9t\xC3\xA9</SuppressedVariable>"
      "<SuppressedVariable>Q2</SuppressedVariable></SuppressedVariables>";
  // FF FE is the mark by which ReadDeletionFile chooses its UTF-16 branch.
  std::string utf16 = "\xFF\xFE";
  // Each ASCII character becomes two bytes, low byte first: 'S' is written as 53 00.
  for (const char c : std::string("<SuppressedVariables><SuppressedVariable>")) utf16 += {c, '\0'};
  // The length of 6 is needed because the literal contains NUL characters: without it the string
  // would end after its first byte, E9.
  utf16 += std::string("\xE9\0t\0\xE9\0", 6);
  for (const char c : std::string("</SuppressedVariable><SuppressedVariable>Q2</"
                                  "SuppressedVariable></SuppressedVariables>"))
    utf16 += {c, '\0'};
  // The four cases spell the same two shortcuts, so one expected list serves them all. In the
  // Windows-1252 case E9 is followed by 't', which is not valid UTF-8, and that sends the file to
  // the ANSI branch.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8", body},
      {"UTF-8 with its signature", "\xEF\xBB\xBF" + body},
      {"Windows-1252",
       "<SuppressedVariables><SuppressedVariable>\xE9t\xE9</SuppressedVariable>"
       "<SuppressedVariable>Q2</SuppressedVariable></SuppressedVariables>"},
      {"UTF-16 after FF FE", utf16},
  };
  nuvtest::CTempFolder dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("list.xml");
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // they are read. Binary mode keeps them exact, and truncation removes the previous case's
    // content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    std::vector<std::string> shortcuts;
    std::string error;
    ASSERT_TRUE(CMergeSurvey::ReadDeletionFile(path, shortcuts, error)) << c.what << ": " << error;
    // Whatever the input encoding, the shortcuts come out in UTF-8, with each accented letter as
    // C3 A9.
    EXPECT_EQ(shortcuts, (std::vector<std::string>{"\xC3\xA9t\xC3\xA9", "Q2"})) << c.what;
  }
}

// Hostile deletion files end in a clear answer: a nesting far deeper than
// any list, a file beyond the size of any list, a text that is no XML.
TEST(DeletionFile, HostileFilesAreRefused) {
  std::string deep = "<SuppressedVariables>";
  // The tags are never closed either, so the text is malformed as well as 200000 levels deep.
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  // The second case holds 17 MiB of spaces, just above the 16 MiB limit. The third has two high
  // surrogates (D800) with no low one after them; at 2 units it passes the length check, since 2
  // is not below 3 - 20 = -17, and has to be refused by the XML parser.
  const struct {
    const char* what;
    std::string bytes;
    // The expected return value: an empty list is a valid file that simply names nothing, so it
    // reads as true.
    bool read;
  } cases[] = {
      {"deep nesting", deep, false},
      {"beyond any list",
       "<SuppressedVariables>" + std::string(17u << 20, ' ') + "</SuppressedVariables>", false},
      {"bytes that are no text", std::string("\xFF\xFE\x00\xD8\x00\xD8", 6), false},
      {"an empty list", "<SuppressedVariables/>", true},
  };
  nuvtest::CTempFolder dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("list.xml");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    std::vector<std::string> shortcuts;
    std::string error;
    EXPECT_EQ(CMergeSurvey::ReadDeletionFile(path, shortcuts, error), c.read)
        << c.what << ": " << error;
    EXPECT_TRUE(shortcuts.empty()) << c.what;
    if (!c.read) {
      // The message matters because ReadDeletionFile also returns false with an empty error, for a
      // well-formed document with another root; these files must not end that way.
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
}
