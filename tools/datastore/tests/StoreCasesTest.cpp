// The inverted store's cells as the files hold them: response indexes, the
// special numbers, loop level rows and the loop's own vector, and a loop
// vector of the one-cell-per-record form that another program wrote.
#include <gtest/gtest.h>

#include <functional>

#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "tools/datastore/DBStructureInverted.h"

using namespace nuvratools;

namespace {

// Builds small surveys in memory, writes interviews through the inverted store, then opens the
// vector files directly to check their cells before reading the interviews back. Answers are
// mostly placed straight into response slots, which lets a test store codes the question does not
// list. Written interviews have to be flushed before their files are inspected, so the writing
// store usually sits in a block of its own that ends first. One test goes the other way and writes
// the vectors by hand for the store to read.
CQuestion* AddWithCodes(CQuestionnaire& q, int id, std::int16_t kind, std::int16_t type, int level,
                        std::vector<std::int32_t> codes) {
  auto e = std::make_unique<CQuestion>(kind, type, "Q" + std::to_string(id));
  e->SetCodeQuestion(id);
  e->SetLevel(static_cast<std::int16_t>(level));
  for (std::int32_t c : codes) e->AddModalite(std::make_unique<CModalite>(c, "r" + std::to_string(c)));
  // The pointer is taken before ownership moves to the questionnaire. It stays usable for setting
  // further fields as long as the questionnaire lives.
  CQuestion* raw = e.get();
  q.AddQuestion(std::move(e));
  return raw;
}

// Closed 5 (codes 10, 20, 30, max 3, -1 allowed), closed 9 (same, no -1),
// numeric 6, loop 7 (items 1, 2, 3) { closed 8 (codes 40, 50) }.
std::unique_ptr<CQuestionnaire> MakeCasesSurvey() {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  CQuestion* c = AddWithCodes(*q, 5, nuv::kElementQuestion, nuv::kTypeClosed, 1, {10, 20, 30});
  c->m_allowDK = true;
  c->m_multiple = true;
  c->m_maxResponses = 3;
  CQuestion* d = AddWithCodes(*q, 9, nuv::kElementQuestion, nuv::kTypeClosed, 1, {10, 20, 30});
  d->m_multiple = true;
  d->m_maxResponses = 3;
  AddWithCodes(*q, 6, nuv::kElementQuestion, nuv::kTypeNumeric, 1, {});
  AddWithCodes(*q, 7, nuv::kElementLoop, nuv::kLoopIteration, 1, {1, 2, 3})->m_maxResponses = 3;
  // Level 2, right after the level 1 loop, is what places this question inside loop 7.
  AddWithCodes(*q, 8, nuv::kElementQuestion, nuv::kTypeClosed, 2, {40, 50});
  return q;
}

// Owns a temporary directory for one test and removes it on destruction. Declared before the
// stores, it is destroyed after them, so their files are still there while they close. dir has to
// stay the first member, since survey and data are built from it.
struct Folder {
  Folder() : dir(platform::files::CreateTempFolder("invcases")), survey(dir + "/c.qes"), data(dir + "/c.dat/") {}
  ~Folder() { platform::files::RemoveFolder(dir); }
  std::string dir, survey, data;
};

// Fills the slot directly and marks it stored, with no check of the codes against the question's
// list. The function must return void, because a failed ASSERT_GE returns from here; it does not
// stop the calling test by itself.
void Answer(CMasqueSaisie& m, int questionId, std::vector<std::int32_t> codes, std::string text = {}) {
  int slot = m.TrouverCodeQuestion(questionId, 2, 0);
  ASSERT_GE(slot, 0);
  CReponse& r = *m.GetAdrReponse(slot);
  r.m_codes = std::move(codes);
  r.m_text = std::move(text);
  r.m_state = CReponse::kStored;
}

}  // namespace

TEST(InvertedStoreCases, CellsHoldResponseIndexesAndSpecialNumbers) {
  Folder f;
  auto q = MakeCasesSurvey();
  {
    CDBStructureInverted store(f.survey, 2);
    store.Open(false);
    CMasqueSaisie a(q.get()), b(q.get());
    a.Creer(1, 0, false);
    Answer(a, 5, {20, 30});
    Answer(a, 9, {20, 99});  // an unknown code is skipped
    Answer(a, 6, {}, "abc");
    b.Creer(2, 0, false);  // nothing answered
    std::int32_t id = 0;
    store.WriteMasque(*q, a, id, 0, 0, true, true);
    store.WriteMasque(*q, b, id, 0, 0, true, true);
    ASSERT_TRUE(store.FlushPendingInterviews()) << store.GetLastError();
  }
  std::string error;
  CVectorResponse with, without;
  ASSERT_TRUE(with.Read(f.data + "mod5.dat", error, 100));
  ASSERT_EQ(with.GetWidth(), 3);
  // Cells hold positions in the code list: with 10, 20, 30 at 0, 1, 2, the answer {20, 30} becomes
  // 1, 2. The row is as wide as the maximum of 3 responses, and -5 fills the cell left over.
  EXPECT_EQ(with.GetAt(0, 0), 1);
  EXPECT_EQ(with.GetAt(0, 1), 2);
  EXPECT_EQ(with.GetAt(0, 2), -5);
  // The listed codes take 0 to 2. No answer is therefore 3 on question 9, and moves up to 4 here
  // because -1 is allowed.
  EXPECT_EQ(with.GetAt(1, 0), 4);  // not answered, -1 allowed
  ASSERT_TRUE(without.Read(f.data + "mod9.dat", error, 100));
  EXPECT_EQ(without.GetAt(0, 0), 1);
  // Code 99 leaves no gap: 20 gives index 1 and the next cell is already filler.
  EXPECT_EQ(without.GetAt(0, 1), -5);
  EXPECT_EQ(without.GetAt(1, 0), 3);  // not answered
  CVectorNumeric n;
  ASSERT_TRUE(n.Read(f.data + "num6.dat", error));
  // Text that is no number and a missing answer get different special values, which is how reading
  // can tell an answered question from an empty one.
  EXPECT_EQ(n.GetAt(0), kNumericNotANumber);
  EXPECT_EQ(n.GetAt(1), kNumericNoAnswer);
  // And back: "abc" is answered with an empty text, the empty one is not.
  CDBStructureInverted store(f.survey, 2);
  store.Open(true);
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(store.ReadMasque(m, 1, false));
  const CReponse& r = m.GetReponse(m.TrouverCodeQuestion(6, 2, 0));
  EXPECT_TRUE(r.EstTypeReponseLisible());
  EXPECT_EQ(r.m_text, "");
  // The same m still holds interview 1, where questions 5 and 6 were answered. The two checks that
  // follow thus also show that a read replaces the earlier answers.
  ASSERT_TRUE(store.ReadMasque(m, 2, false));
  EXPECT_FALSE(m.GetReponse(m.TrouverCodeQuestion(6, 2, 0)).EstTypeReponseLisible());
  EXPECT_FALSE(m.GetReponse(m.TrouverCodeQuestion(5, 2, 0)).EstTypeReponseLisible());
}

TEST(InvertedStoreCases, LoopLevelRowsAreSortedAndTheLoopVectorKeepsTheSelectionOrder) {
  Folder f;
  auto q = MakeCasesSurvey();
  // The storage mode decides the file names: mode 1 ends them in the interview number, as in
  // lvl7.1, while mode 2 keeps one .dat file per vector.
  for (std::int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    {
      CDBStructureInverted store(f.survey, mode);
      store.Open(false);
      CMasqueSaisie m(q.get());
      m.Creer(1, 0, false);
      int loop = m.TrouverCodeQuestion(7, 2, 0);
      CMasqueSaisie::ErrorPtr e;
      // Item 3 is chosen before item 1, so selection order and sorted order differ and the two
      // vectors can be told apart.
      ASSERT_TRUE(m.StockerBoucle(loop, {3, 1}, e));
      std::int32_t id = 0;
      store.WriteMasque(*q, m, id, 0, 0, true, true);
      ASSERT_TRUE(store.FlushPendingInterviews());
    }
    std::string error;
    CVectorLevelID level;
    ASSERT_TRUE(level.Read(f.data + (mode == 1 ? "lvl7.1" : "lvl7.dat"), error));
    ASSERT_EQ(level.GetRows(), 2);
    // Column 0 of a level row is the interview and column 1 the item. The rows come out as items 1
    // then 3, although 3 was chosen first.
    EXPECT_EQ(level.GetAt(0, 1), 1);
    EXPECT_EQ(level.GetAt(1, 1), 3);
    CVectorResponse loop;
    ASSERT_TRUE(loop.Read(f.data + (mode == 1 ? "mod7.1" : "mod7.dat"), error, 100));
    ASSERT_EQ(loop.GetRows(), 1);
    EXPECT_GE(loop.GetWidth(), 2);
    EXPECT_EQ(loop.GetAt(0, 0), 2);  // item 3
    EXPECT_EQ(loop.GetAt(0, 1), 0);  // item 1
    // Storage mode 1 writes the inner question per item, answered or not.
    for (const char* name : {"mod8;1.1", "mod8;2.1", "mod8;3.1"})
      EXPECT_EQ(platform::files::FileExists(f.data + name), mode == 1) << name;
    // Both passes share one folder. Without this, the mod8 files of mode 1 would still exist when
    // mode 2 expects them to be absent.
    CDBStructureInverted(f.survey, mode).DeleteAllInterviews(*q);
  }
}

TEST(InvertedStoreCases, AOneCellPerRecordLoopVectorIsReadAndAnUnknownIterationStopsTheFlush) {
  Folder f;
  auto q = MakeCasesSurvey();
  CInvertedDB db(f.survey, 2);
  db.CreateFolder();
  // Interview 1 with items 1 and 2, its loop vector one cell per record.
  CVectorLevelID ids(1), level(2);
  CRecordId one, r1, r2;
  one.Add(1);
  ids.AppendRow(one);
  // Each level row pairs an interview with an item, here (1, 1) and (1, 2).
  r1.Add(1);
  r1.Add(1);
  r2.Add(1);
  r2.Add(2);
  level.AppendRow(r1);
  level.AppendRow(r2);
  // Two rows of one cell, lined up with the two level rows, instead of one wide row for the
  // interview. Indexes 0 and 1 stand for items 1 and 2, which reading must gather into the single
  // answer {1, 2}.
  CVectorResponse cells(1);
  cells.Resize(2);
  cells.SetAt(0, 0, 0);
  cells.SetAt(1, 0, 1);
  ASSERT_TRUE(db.WriteLevelIdVector(0, 1, ids));
  ASSERT_TRUE(db.WriteLevelIdVector(7, 2, level));
  // Questions count from 0 in the order they were added (5, 9, 6, 7, 8), so 3 is loop 7.
  ASSERT_TRUE(db.WriteLoopResponseVector(q->GetQuestion(3), cells));
  ASSERT_TRUE(db.WriteStoreHeader(1));
  CDBStructureInverted store(f.survey, 2);
  store.Open(false);
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(store.ReadMasque(m, 1, false));
  EXPECT_EQ(m.GetReponse(m.TrouverCodeQuestion(7, 2, 0)).m_codes, (std::vector<std::int32_t>{1, 2}));
  // An iteration whose item the loop does not list cannot go in that form.
  CMasqueSaisie n(q.get());
  n.Creer(2, 0, false);
  CReponse& loop = *n.GetAdrReponse(n.TrouverCodeQuestion(7, 2, 0));
  // The loop lists 1, 2 and 3, so 77 has no index to store. The slot is set by hand, and the
  // refusal is expected from the flush.
  loop.m_codes = {77};
  loop.m_state = CReponse::kStored;
  std::int32_t id = 0;
  store.WriteMasque(*q, n, id, 0, 0, true, true);
  EXPECT_FALSE(store.FlushPendingInterviews());
  EXPECT_NE(store.GetLastError().find("Cannot insert records in a level with an inverted file"), std::string::npos);
}

// A table loop is walked over every item without a choice in its slot: the
// iterations holding answers get their rows and their answers read back.
TEST(InvertedStoreCases, ATableLoopWalkedWithoutAChoiceKeepsItsIterations) {
  Folder f;
  auto q = MakeCasesSurvey();
  CQuestion* loop;
  ASSERT_TRUE(q->FindQuestionById(7, loop));
  // The type is changed before any interview is created on the survey, so writing and reading both
  // see a table loop.
  loop->m_typeQuestion = nuv::kLoopTable;
  {
    CDBStructureInverted store(f.survey, 2);
    store.Open(false);
    CMasqueSaisie m(q.get());
    m.Creer(1, 0, false);
    for (std::int32_t item : {1, 3}) {
      // FindResponse takes the item as well as the question, giving the slot of question 8 within
      // that iteration. The loop's own slot is left untouched. Different codes, 40 for item 1 and
      // 50 for item 3, would reveal swapped iterations.
      CReponse& r = *m.GetAdrReponse(m.FindResponse(8, {item}));
      r.m_codes = {item == 1 ? 40 : 50};
      r.m_state = CReponse::kAnswered;
    }
    std::int32_t id = 0;
    store.WriteMasque(*q, m, id, 0, 0, true, true);
    ASSERT_TRUE(store.FlushPendingInterviews()) << store.GetLastError();
  }
  std::string error;
  CVectorLevelID level;
  ASSERT_TRUE(level.Read(f.data + "lvl7.dat", error)) << error;
  // Item 2 holds no answer and gets no row, so the second row is item 3.
  ASSERT_EQ(level.GetRows(), 2);
  EXPECT_EQ(level.GetAt(0, 1), 1);
  EXPECT_EQ(level.GetAt(1, 1), 3);
  CDBStructureInverted store(f.survey, 2);
  store.Open(false);
  CMasqueSaisie back(q.get());
  ASSERT_TRUE(store.ReadMasque(back, 1, false)) << store.GetLastError();
  EXPECT_EQ(back.GetReponse(back.FindResponse(8, {1})).GetCodes(), std::vector<std::int32_t>{40});
  EXPECT_EQ(back.GetReponse(back.FindResponse(8, {3})).GetCodes(), std::vector<std::int32_t>{50});
  EXPECT_FALSE(back.GetReponse(back.FindResponse(8, {2})).EstTypeReponseLisible());
}

// A vector file that is there but does not read (cut short, bytes flipped
// in its compressed stream, a count of 2^31 rows) stops the store with a
// message naming the file; it is never read as "no answers", and no flush
// writes over it.
TEST(InvertedStoreCases, ADamagedVectorStopsTheStoreAndIsNeverRewritten) {
  auto q = MakeCasesSurvey();
  struct Damage {
    const char* what;
    const char* file;
    std::function<void(std::string&)> apply;
  } damages[] = {
      {"answers cut short", "mod5.dat", [](std::string& b) { b.resize(b.size() / 2); }},
      {"answers with flipped bytes", "mod5.dat", [](std::string& b) { for (std::size_t i = b.size() / 2; i < b.size(); ++i) b[i] = static_cast<char>(~b[i]); }},
      {"a count of 2^31 rows", "num6.dat", [](std::string& b) { b = std::string("\xff\xff\xff\x7f", 4) + b.substr(std::min<std::size_t>(4, b.size())); }},
      {"interview ids cut short", "lvl0.dat", [](std::string& b) { b.resize(b.size() > 9 ? 9 : 1); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // A new folder for each case keeps one kind of damage from reaching the next.
    Folder f;
    {
      CDBStructureInverted store(f.survey, 2);
      store.Open(false);
      for (int i = 0; i < 3; ++i) {
        CMasqueSaisie m(q.get());
        m.Creer(i + 1, 0, false);
        Answer(m, 5, {10, 30});
        Answer(m, 6, {}, "12.5");
        std::int32_t id = 0;
        store.WriteMasque(*q, m, id, 0, 0, true, true);
      }
      ASSERT_TRUE(store.FlushPendingInterviews()) << store.GetLastError();
    }
    const std::string path = f.data + d.file;
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(path, bytes)) << path;
    d.apply(bytes);
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, bytes));
    {
      CDBStructureInverted store(f.survey, 2);
      const bool opened = store.Open(false);
      CMasqueSaisie m(q.get());
      // Damage may be noticed on opening or on the first read; either is accepted, as long as the
      // read does not succeed.
      const bool read = opened && store.ReadMasque(m, 1, false);
      EXPECT_FALSE(read);
      EXPECT_NE(store.GetLastError().find(path), std::string::npos) << store.GetLastError();
      // A new interview is refused, and nothing is written over the file.
      CMasqueSaisie more(q.get());
      more.Creer(9, 0, false);
      Answer(more, 5, {20});
      std::int32_t id = 0;
      // The result is not checked here, since the refusal is required of the flush below.
      store.WriteMasque(*q, more, id, 0, 0, true, true);
      EXPECT_FALSE(store.FlushPendingInterviews());
      std::vector<std::int32_t> ids, seeds, agents;
      std::vector<std::uint8_t> completed;
      // The id list has to fail as well, even in the cases where the damaged file holds answers
      // and not ids.
      EXPECT_FALSE(store.GetInterviewIds(ids, seeds, agents, completed));
    }
    // The store is already destroyed at this point, so a write made while closing would show too.
    // The comparison is with the damaged bytes, not with the file as first written.
    std::string after;
    ASSERT_TRUE(platform::files::ReadFile(path, after));
    EXPECT_TRUE(after == bytes);
  }
}

TEST(InvertedStoreCases,
     ATypedOtherSpecifyTextKeepsItsCodeAndTheOtherCellStaysAsEarlierFilesHaveIt) {
  Folder f;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  CQuestion* s = AddWithCodes(*q, 11, nuv::kElementQuestion, nuv::kTypeClosed, 1, {10, 20});
  s->m_semiOpen = true;
  s->m_multiple = true;
  s->m_maxResponses = 2;
  AddWithCodes(*q, 12, nuv::kElementQuestion, nuv::kTypeClosed, 1, {10, 20});  // not semi-open
  // These cover a typed text beside a listed code, the plain other code -3, an id too large for 16
  // bits, and -32768, the lowest value 16 bits can hold.
  const std::vector<std::vector<std::int32_t>> written{{-12, 10}, {-3}, {-40000}, {20, -32768}};
  {
    CDBStructureInverted store(f.survey, 2);
    store.Open(false);
    for (std::size_t i = 0; i < written.size(); ++i) {
      CMasqueSaisie m(q.get());
      m.Creer(static_cast<std::int32_t>(i + 1), 0, false);
      Answer(m, 11, written[i]);
      Answer(m, 12, {-12, 20});
      std::int32_t id = 0;
      store.WriteMasque(*q, m, id, 0, 0, true, true);
    }
    ASSERT_TRUE(store.FlushPendingInterviews()) << store.GetLastError();
  }
  std::string error;
  CVectorResponse cells;
  ASSERT_TRUE(cells.Read(f.data + "mod11.dat", error, 100));
  ASSERT_EQ(cells.GetRows(), 4);
  // A typed text is stored as its own negative code, not as an index. In the next row -3 becomes
  // index 2, the first position after codes 10 and 20.
  EXPECT_EQ(cells.GetAt(0, 0), -12);
  EXPECT_EQ(cells.GetAt(1, 0), 2);  // the other response, index n, as earlier builds write it
  // An id beyond 16 bits keeps at least "other".
  const std::vector<std::vector<std::int32_t>> back{{-12, 10}, {-3}, {-3}, {20, -32768}};
  CDBStructureInverted store(f.survey, 2);
  store.Open(true);
  for (std::size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE("interview " + std::to_string(i + 1));
    CMasqueSaisie m(q.get());
    ASSERT_TRUE(store.ReadMasque(m, static_cast<std::int32_t>(i + 1), false));
    // -40000 does not fit a 16-bit cell and comes back as -3, losing its id but not the fact that
    // "other" was chosen; -32768 just fits and returns unchanged.
    EXPECT_EQ(m.GetReponse(m.TrouverCodeQuestion(11, 2, 0)).m_codes, back[i]);
    // A question without other-specify has no place for it.
    EXPECT_EQ(m.GetReponse(m.TrouverCodeQuestion(12, 2, 0)).m_codes, std::vector<std::int32_t>{20});
  }
}
