/*
 * Writes interviews through the survey store and reads them back through CTablesReponses, then
 * goes the other way with computed answers. BuildKeyMap comes first: it gives each record key a
 * row number, and the read and write functions use that map to place values in a matrix, a vector
 * or a list of texts. Closed answers travel as positions in the question's response list, while
 * the tables hold codes. Random answers come from fixed seeds and are kept in plain containers as
 * the reference. Other tests cover loops, the inversion into data files, absent tables and the
 * choice of a table for new fields.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <tuple>

#include "analysis/data/DataFolder.h"
#include "analysis/data/Inversion.h"
#include "analysis/data/TablesReponses.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/SmallStudy.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

// What one interview was given: per question, its codes or its text ("" none).
struct Written {
  bool completed = false;
  // Both lists get one entry for each question, asked or not, so that the question's index serves
  // for either.
  std::vector<std::vector<std::int32_t>> codes;
  std::vector<std::string> texts;
};

class TablesReponsesTest : public zizuzoz::test::SmallStudyTest {
 protected:
  nuvtest::CTempFolder m_dir;
};

}  // namespace

TEST_F(TablesReponsesTest, SeededInterviewsReadBackFromTheStoreWithAndWithoutTheCompletedRule) {
  for (unsigned seed : {3u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const std::string path = m_dir.File("s" + std::to_string(seed) + ".qes");
    auto q = nuvtest::MakeWideSurvey(9);  // closed, multiple, numeric, open, date, ...
    auto store = nuvtest::MakeSurveyFile(path, *q);
    std::vector<Written> all;
    for (int i = 0; i < 25; ++i) {
      Written w;
      w.completed = rng() % 3 != 0;
      CMasqueSaisie m(q.get());
      m.Creer(static_cast<std::int32_t>(i));
      for (int k = 0; k < q->GetNbreQuestion(); ++k) {
        const CQuestion& question = q->GetQuestion(k);
        // Added before the not-asked draw: an unasked question needs its empty entries too, or the
        // later ones would slip to a wrong index.
        w.codes.emplace_back();
        w.texts.emplace_back();
        if (rng() % 4 == 0) continue;  // not asked
        const int slot = m.FindResponse(question.GetCodeQuestion(), {});
        CMasqueSaisie::ErrorPtr e;
        const auto type = question.GetTypeQuestion();
        if (type == nuv::kTypeClosed) {
          const int n = question.m_multiple ? 1 + static_cast<int>(rng() % 3) : 1;
          // Takes responses in the order of the question's list, each with an even chance, until n
          // are chosen. It may end with none; the question is then left unanswered and the
          // expected codes stay empty.
          for (int r = 0; r < question.GetNbreModalite() && static_cast<int>(w.codes.back().size()) < n; ++r)
            if (rng() % 2) w.codes.back().push_back(question.GetModalite(r).GetCode());
          if (w.codes.back().empty()) continue;
          ASSERT_TRUE(m.StockerReponseModalite(slot, false, w.codes.back(), e));
        } else if (type == nuv::kTypeNumeric || type == nuv::kTypeOpen) {
          w.texts.back() = type == nuv::kTypeNumeric ? std::to_string(rng() % 1000) : "t" + std::to_string(rng());
          const bool ok = type == nuv::kTypeNumeric ? m.StockerReponseNumerique(slot, w.texts.back(), true, e)
                                                    : m.StockerReponseOuverte(slot, w.texts.back(), true, e);
          ASSERT_TRUE(ok);
          m.GetAdrReponse(slot)->SetState(CReponse::kStored);
        }
      }
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 0, w.completed, true, {}, nullptr)) << store->GetLastError();
      all.push_back(std::move(w));
    }
    platform::jet::Database db = platform::jet::Database::Open(path, /*readOnly*/ true);
    CTablesReponses reader(db);
    EXPECT_GE(reader.CountResponseTables(), 1);
    std::vector<std::unique_ptr<CQuestionAna>> questions;
    std::vector<const CQuestionAna*> group;
    for (int k = 0; k < q->GetNbreQuestion(); ++k) {
      // questions owns the analysis questions; group holds plain pointers to them for Preload, and
      // index k matches the survey question k.
      questions.push_back(std::make_unique<CQuestionAna>(&m_study, q->GetQuestion(k)));
      group.push_back(questions.back().get());
    }
    // Read straight from the table, from one pass over it, and (as the
    // inversion does) with each question's fields freed before its read: the
    // read then goes to the table.
    for (int run = 0; run < 6; ++run) {
      // Six runs cover three modes with both rules: run 3, for example, is mode 1 with completed
      // interviews only.
      const int mode = run / 2;
      const bool completedOnly = run % 2 == 1;
      SCOPED_TRACE(completedOnly ? "completed only" : "all interviews");
      SCOPED_TRACE(mode == 0 ? "straight" : mode == 1 ? "preloaded" : "preloaded, then freed");
      reader.DropPreloaded();
      if (mode > 0) ASSERT_TRUE(reader.Preload(1, 0, group)) << reader.GetErrorText();
      KeyMap keys;
      ASSERT_TRUE(reader.BuildKeyMap(1, 0, completedOnly, keys)) << reader.GetErrorText();
      std::vector<int> kept;  // interview index of each row
      // Rows are numbered without gaps in interview order: if interview 0 is completed and
      // interview 1 is not, row 1 of the completed-only map is interview 2 or a later one.
      for (std::size_t i = 0; i < all.size(); ++i)
        if (!completedOnly || all[i].completed) kept.push_back(static_cast<int>(i));
      ASSERT_EQ(keys.size(), kept.size());
      for (int k = 0; k < q->GetNbreQuestion(); ++k) {
        const CQuestionAna& question = *questions[static_cast<std::size_t>(k)];
        // Freeing just the even questions mixes both sources in one run: these go to the table
        // while the odd ones are still served from the preload.
        if (mode == 2 && k % 2 == 0) reader.ReleasePreloaded(question);
        const auto type = question.GetTypeQuestion();
        if (type == nuv::kTypeClosed) {
          CMatriceReponses got;
          ASSERT_TRUE(reader.ReadClosed(question, 0, keys, got)) << reader.GetErrorText();
          for (std::size_t row = 0; row < kept.size(); ++row) {
            const auto& codes = all[static_cast<std::size_t>(kept[row])].codes[static_cast<std::size_t>(k)];
            for (int c = 0; c < got.GetColumnCount(); ++c) {
              // The cell holds a position in the response list, not a code; columns past the codes
              // given must be empty.
              const std::int16_t cell = got.GetAt(static_cast<std::int32_t>(row), c);
              if (c < static_cast<int>(codes.size()))
                EXPECT_EQ(question.GetResponseCode(cell), codes[static_cast<std::size_t>(c)]) << "Q" << k + 1;
              else
                EXPECT_EQ(cell, kEmptyCell) << "Q" << k + 1;
            }
          }
        } else if (type == nuv::kTypeNumeric) {
          CVecteur got;
          ASSERT_TRUE(reader.ReadNumeric(question, 0, keys, got)) << reader.GetErrorText();
          for (std::size_t row = 0; row < kept.size(); ++row) {
            const auto& t = all[static_cast<std::size_t>(kept[row])].texts[static_cast<std::size_t>(k)];
            EXPECT_EQ(got.GetAt(static_cast<std::int32_t>(row)), t.empty() ? kMissingValue : std::stod(t));
          }
        } else if (type == nuv::kTypeOpen) {
          std::vector<std::string> got;
          ASSERT_TRUE(reader.ReadOpen(question, 0, keys, got)) << reader.GetErrorText();
          for (std::size_t row = 0; row < kept.size(); ++row)
            EXPECT_EQ(got[row], all[static_cast<std::size_t>(kept[row])].texts[static_cast<std::size_t>(k)]);
        }
      }
    }
  }
}

// No response table at all: a survey before its first interview, no keys.
// A loop's table missing beside the interviews' is a damaged file: an error.
TEST_F(TablesReponsesTest, NoTablesNoInterviewsAMissingLoopTableAClearError) {
  platform::jet::Database db = platform::jet::Database::Create(m_dir.File("empty.qes"));
  CTablesReponses reader(db);
  EXPECT_EQ(reader.CountResponseTables(), 0);
  KeyMap keys;
  // A stale entry, which shows that BuildKeyMap empties the map even when there is no table to
  // read.
  keys.emplace(CCleReponse(), 0);
  EXPECT_TRUE(reader.BuildKeyMap(1, 0, false, keys)) << reader.GetErrorText();
  EXPECT_TRUE(keys.empty());
  // Once table 1 exists, the absence of table 2 no longer means a survey without interviews, and
  // the same call turns from an empty result into an error.
  ASSERT_TRUE(reader.CreateResponseTable(1, 1)) << reader.GetErrorText();
  EXPECT_FALSE(reader.BuildKeyMap(2, 1, false, keys));
  // The step and the file named in words, no name of code.
  EXPECT_NE(reader.GetErrorText().find(m_dir.File("empty.qes")), std::string::npos) << reader.GetErrorText();
  EXPECT_EQ(reader.GetErrorText().find("BuildKeyMap"), std::string::npos) << reader.GetErrorText();
}


TEST_F(TablesReponsesTest, LoopLevelsReadBackPerIterationAndKeyValuesSelectOneIteration) {
  using I = nuvtest::SurveyIds;
  auto q = nuvtest::MakeStoreSurvey();  // loop L { LQ, counter loop K { KN } }
  const std::string path = m_dir.File("loops.qes");
  auto store = nuvtest::MakeSurveyFile(path, *q);
  const CQuestion *loop, *inLoop, *inCounter;
  ASSERT_TRUE(q->FindQuestionById(I::kLoop, loop));
  ASSERT_TRUE(q->FindQuestionById(I::kInLoop, inLoop));
  ASSERT_TRUE(q->FindQuestionById(I::kInCounter, inCounter));
  const std::int32_t items[] = {loop->GetModalite(0).GetCode(), loop->GetModalite(1).GetCode()};
  // Keyed like the record keys, interview id first, so that key.Values() can look a value up
  // directly.
  std::map<std::vector<std::int32_t>, std::int32_t> lq;  // (id, item) -> code
  std::map<std::vector<std::int32_t>, double> kn;        // (id, item, k) -> value
  std::mt19937 rng(17);
  for (int i = 0; i < 12; ++i) {
    CMasqueSaisie m(q.get());
    m.Creer(i);
    CMasqueSaisie::ErrorPtr e;
    std::vector<std::int32_t> chosen;
    for (std::int32_t item : items)
      if (rng() % 3) chosen.push_back(item);
    if (chosen.empty()) continue;
    // Items are sometimes given in reverse order, so a reader that went by the position of an
    // iteration instead of its item code would be caught.
    if (rng() % 2) std::reverse(chosen.begin(), chosen.end());
    ASSERT_TRUE(m.StockerBoucle(m.FindResponse(I::kLoop, {}), chosen, e));
    // Answers are gathered here and stored only after the iterations of both loops are in place,
    // since FindResponse looks a slot up by the item and counter values.
    std::vector<std::pair<std::vector<std::int32_t>, std::int32_t>> closed;
    std::vector<std::pair<std::vector<std::int32_t>, double>> numbers;
    for (std::int32_t item : chosen) {
      if (rng() % 4) closed.push_back({{item}, inLoop->GetModalite(static_cast<int>(rng() % 2)).GetCode()});
      const int n = 1 + static_cast<int>(rng() % 3);
      std::vector<std::int32_t> ks;
      for (int k = 1; k <= n; ++k) ks.push_back(k);
      ASSERT_TRUE(m.StockerBoucle(m.FindResponse(I::kCounter, {item}), ks, e));
      // Values are quarters up to 124.75, which std::to_string writes in full with its six
      // decimals and which a double holds exactly.
      for (int k = 1; k <= n; ++k)
        if (rng() % 3) numbers.push_back({{item, k}, static_cast<double>(rng() % 500) / 4});
    }
    for (const auto& [keys, code] : closed)
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kInLoop, keys), false, {code}, e));
    for (const auto& [keys, value] : numbers) {
      const int slot = m.FindResponse(I::kInCounter, keys);
      std::string text = std::to_string(value);
      ASSERT_TRUE(m.StockerReponseNumerique(slot, text, true, e)) << text;
      m.GetAdrReponse(slot)->SetState(CReponse::kStored);
    }
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 0, true, true, {}, nullptr)) << store->GetLastError();
    for (const auto& [keys, code] : closed) lq[{id, keys[0]}] = code;
    for (const auto& [keys, value] : numbers) kn[{id, keys[0], keys[1]}] = value;
  }
  ASSERT_FALSE(lq.empty());
  ASSERT_FALSE(kn.empty());
  platform::jet::Database db = platform::jet::Database::Open(path, true);
  CTablesReponses reader(db);
  // The loop's level: one record per chosen item.
  CQuestionAna lqa(&m_study, *inLoop);
  KeyMap loopKeys;
  ASSERT_TRUE(reader.BuildKeyMap(inLoop->m_responseTable, 1, false, loopKeys)) << reader.GetErrorText();
  CMatriceReponses closedGot;
  ASSERT_TRUE(reader.ReadClosed(lqa, 1, loopKeys, closedGot)) << reader.GetErrorText();
  // The map also holds iterations whose inner question was not answered; they have a row but no
  // reference entry and must read as empty.
  for (const auto& [key, row] : loopKeys) {
    auto it = lq.find(key.Values());
    const std::int16_t cell = closedGot.GetAt(row, 0);
    if (it == lq.end())
      EXPECT_EQ(cell, kEmptyCell);
    else
      EXPECT_EQ(lqa.GetResponseCode(cell), it->second);
  }
  // The counter loop inside it: two loop keys.
  CQuestionAna kna(&m_study, *inCounter);
  KeyMap counterKeys;
  ASSERT_TRUE(reader.BuildKeyMap(inCounter->m_responseTable, 2, false, counterKeys));
  CVecteur numbersGot;
  ASSERT_TRUE(reader.ReadNumeric(kna, 2, counterKeys, numbersGot));
  std::size_t seen = 0;
  for (const auto& [key, row] : counterKeys) {
    auto it = kn.find(key.Values());
    if (it != kn.end()) ++seen;
    EXPECT_DOUBLE_EQ(numbersGot.GetAt(row), it == kn.end() ? kMissingValue : it->second);
  }
  // The loop above visits only the records that were found; equal counts show that no written
  // number lacks its record.
  EXPECT_EQ(seen, kn.size());
  // The invert run with the loop around LQ: one file per item, per interview.
  {
    InvertPlan plan;
    // A level gives its loop's code, its response table and its key depth: the interviews use
    // table 1 at depth 0, the loop its own table at depth 1.
    plan.levels.push_back(LevelInfo{0, 1, 0});
    plan.levels.push_back(LevelInfo{I::kLoop, inLoop->m_responseTable, 1});
    KeyMap interviews;
    ASSERT_TRUE(reader.BuildKeyMap(1, 0, false, interviews));
    LoopAxis axis;
    axis.codes = {items[0], items[1]};
    // counts has one entry per interview, its number of loop records, and positions one per loop
    // record, the index of its item in axis.codes. An interview with both items adds a 2 to the
    // first, and a 0 and a 1, in key order, to the second.
    std::vector<std::int32_t> counts;
    for (const auto& [key, row] : interviews) {
      std::int32_t n = 0;
      for (const auto& [loopKey, loopRow] : loopKeys) n += loopKey.GetAt(0) == key.GetAt(0);
      counts.push_back(n);
    }
    for (const auto& [key, row] : loopKeys)
      axis.positions.push_back(static_cast<std::int16_t>(key.GetAt(1) == items[0] ? 0 : 1));
    plan.questions.push_back({&lqa, 1, {axis}, counts});
    const std::string folder = m_dir.File("loops.dat");
    SMessage error;
    ASSERT_TRUE(InvertDatabase(reader, folder, plan, error)) << error;
    EXPECT_TRUE(platform::files::FileExists(folder + "/Lvl" + std::to_string(I::kLoop) + ".1"));
    for (std::int32_t item : items) {
      CMatriceReponses perInterview;
      // The inversion gives one file per item with a row for each interview rather than for each
      // loop record, so an interview without this item still has a row, left empty.
      ASSERT_TRUE(datafolder::ReadClosedDataFile(datafolder::GetDataFileNameForKeys(folder, lqa, {item}), perInterview));
      ASSERT_EQ(perInterview.GetRowCount(), static_cast<std::int32_t>(interviews.size()));
      for (const auto& [key, row] : interviews) {
        auto it = lq.find({key.GetAt(0), item});
        const std::int16_t cell = perInterview.GetAt(row, 0);
        if (it == lq.end())
          EXPECT_EQ(cell, kEmptyCell);
        else
          EXPECT_EQ(lqa.GetResponseCode(cell), it->second);
      }
    }
  }
  // A question standing for the first item only: other records are not read.
  CQuestionAna firstItem(&m_study, *inLoop);
  // The result still has a row for each loop record; those of the other item are empty even where
  // LQ was answered.
  firstItem.AddValue(items[0]);
  ASSERT_TRUE(reader.ReadClosed(firstItem, 1, loopKeys, closedGot));
  for (const auto& [key, row] : loopKeys)
    if (key.GetAt(1) != items[0]) {
      EXPECT_EQ(closedGot.GetAt(row, 0), kEmptyCell);
    }
}

TEST_F(TablesReponsesTest, ComputedAnswersWrittenAtAKeyMapReadBack) {
  const std::string path = m_dir.File("computed.qes");
  auto q = nuvtest::MakeWideSurvey(3);
  auto store = nuvtest::MakeSurveyFile(path, *q);
  for (int i = 0; i < 6; ++i) {  // interviews without answers: the writes edit their records
    CMasqueSaisie m(q.get());
    m.Creer(i);
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 0, true, true, {}, nullptr)) << store->GetLastError();
  }
  // Destroys the store first, so that the connection opened next is the one that writes to the
  // file.
  store.reset();
  platform::jet::Database db = platform::jet::Database::Open(path);
  CTablesReponses tables(db);
  KeyMap keys;
  ASSERT_TRUE(tables.BuildKeyMap(1, 0, false, keys));
  ASSERT_EQ(keys.size(), 6u);
  // A closed variable (codes 1, 2, 3 and don't know -1), a numeric and an open one.
  CQuestionAna closed(&m_study), number(&m_study), text(&m_study);
  closed.SetCodeQuestion(900);
  closed.m_typeQuestion = nuv::kTypeClosed;
  closed.m_maxResponses = 2;
  closed.m_multiple = true;
  for (std::int32_t code : {1, 2, 3, -1}) {
    auto r = std::make_unique<CModaliteAna>(&m_study);
    r->SetCode(code);
    closed.AddResponse(std::move(r));
  }
  number.SetCodeQuestion(901);
  number.m_typeQuestion = nuv::kTypeNumeric;
  text.SetCodeQuestion(902);
  text.m_typeQuestion = nuv::kTypeOpen;
  // A tuple is a question, its kind and its number of fields, kind 1 for the closed one and 5 for
  // the numeric one. A table number of 0 leaves the choice to CreateResponseFields, and the number
  // it returns must go into the question, where the reads and writes look for it.
  for (auto [question, kind, count] : {std::tuple{&closed, 1, 2}, std::tuple{&number, 5, 1}}) {
    int table = 0;
    ASSERT_TRUE(tables.CreateResponseFields(question->GetCodeQuestion(), count, kind, table)) << tables.GetErrorText();
    EXPECT_GT(table, 0);
    question->m_responseTable = static_cast<std::int16_t>(table);
  }
  // Computed variables are closed or numeric: an open field is the store's.
  text.m_responseTable = 1;
  db.AddField(CTablesReponses::ResponseTableName(1), platform::jet::FieldDef("902;1", platform::jet::FieldType::Memo));
  // Field names are the question code, a semicolon and the answer's rank. The numeric field is
  // looked for in the closed question's table: there is room for both in one.
  ASSERT_EQ(db.GetTableDef(CTablesReponses::ResponseTableName(closed.m_responseTable)).FindField("901;1")->type,
            platform::jet::FieldType::Double);
  // Rows: first answer 0..3 (3 = don't know) or -5; second answer -5 or -2 or a response.
  std::mt19937 rng(11);
  CMatriceReponses m(2);
  m.SetRowCount(6);
  CVecteur v;
  v.SetSize(6);
  std::vector<std::string> texts(6);
  // The two answers of each row. Row 5 has positions 1 and 2, stored as codes 2 and 3; row 1 has a
  // second answer of -2 and row 4 nothing at all, and both kinds of blank are stored as -2.
  const std::int16_t firsts[] = {0, 1, 2, 3, kEmptyCell, 1};
  const std::int16_t seconds[] = {kEmptyCell, -2, 0, kEmptyCell, kEmptyCell, 2};
  for (std::int32_t r = 0; r < 6; ++r) {
    m.SetAt(r, 0, firsts[r]);
    m.SetAt(r, 1, seconds[r]);
    // Eighths are exact in a double; row 2 covers a missing number.
    v.SetAt(r, r == 2 ? kMissingValue : static_cast<double>(rng() % 1000) / 8);
    texts[static_cast<std::size_t>(r)] = r == 4 ? "" : "text " + std::to_string(rng());
  }
  // Position 3 is the don't-know response and is stored as -1; the variable has no no-answer
  // response, hence -1 for its position.
  ASSERT_TRUE(tables.WriteClosedMatrix(closed, m, keys, /*dontKnow*/ 3, /*noAnswer*/ -1)) << tables.GetErrorText();
  ASSERT_TRUE(tables.WriteNumericVector(number, v, keys)) << tables.GetErrorText();
  ASSERT_TRUE(tables.WriteOpenTexts(text, texts, keys)) << tables.GetErrorText();
  // Stored: codes, -1 for don't know, -2 for -5 and -2.
  {
    platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(closed.m_responseTable));
    rs.SetIndex("PrimaryKey");
    const std::int32_t codes[] = {1, 2, 3, -1, -2, 2};
    for (const auto& [key, row] : keys) {
      ASSERT_TRUE(rs.SeekKeys("=", key.GetAt(0)));
      EXPECT_EQ(rs.GetField("900;1").ToLong(0), codes[row]) << row;
      EXPECT_EQ(rs.GetField("900;2").ToLong(0), seconds[row] >= 0 ? seconds[row] + 1 : -2) << row;
    }
  }
  CMatriceReponses closedGot;
  ASSERT_TRUE(tables.ReadClosed(closed, 0, keys, closedGot)) << tables.GetErrorText();
  CVecteur numberGot;
  ASSERT_TRUE(tables.ReadNumeric(number, 0, keys, numberGot));
  std::vector<std::string> textsGot;
  ASSERT_TRUE(tables.ReadOpen(text, 0, keys, textsGot));
  for (std::int32_t r = 0; r < 6; ++r) {
    // Only the first column is compared here. Row 4 alone has an empty first answer, and its
    // second is empty too, so the stored -2 must read back as an empty cell.
    EXPECT_EQ(closedGot.GetAt(r, 0), firsts[r] == kEmptyCell ? (seconds[r] >= 0 ? seconds[r] : kEmptyCell) : firsts[r])
        << r;
    EXPECT_DOUBLE_EQ(numberGot.GetAt(r), v.GetAt(r)) << r;
    EXPECT_EQ(textsGot[static_cast<std::size_t>(r)], texts[static_cast<std::size_t>(r)]) << r;
  }
}

TEST_F(TablesReponsesTest, ResponseFieldsGoWhereThereIsRoomAndTakeTheirKindsType) {
  // Table 1 has its key Cle1 and padding - 1 answer fields, so 80 or 81 in all. Three more fit on
  // 80, giving 83, but not on 81, giving 84; the second case has to make a new table.
  for (int padding : {80, 81}) {
    SCOPED_TRACE(std::to_string(padding) + " fields");
    platform::jet::Database db = platform::jet::Database::Create(m_dir.File("f" + std::to_string(padding) + ".qes"));
    CTablesReponses tables(db);
    ASSERT_TRUE(tables.CreateResponseTable(1, 1));
    ASSERT_TRUE(tables.CreateResponseTable(2, 2));  // a loop table last
    // The depth leaves out the interview's key: two key fields make depth 1, one key field depth
    // 0.
    EXPECT_EQ(tables.KeyDepth(2), 1);
    ASSERT_NE(db.GetTableDef(CTablesReponses::ResponseTableName(2)).FindField("Ordre"), nullptr);
    for (int i = 1; i < padding; ++i)
      db.AddField(CTablesReponses::ResponseTableName(1),
                  platform::jet::FieldDef("1;" + std::to_string(i), platform::jet::FieldType::Long, 4));
    int table = 2;  // a loop table: chosen afresh
    ASSERT_TRUE(tables.CreateResponseFields(700, 3, 1, table)) << tables.GetErrorText();
    // Table 2 is passed over although it has room, because it belongs to a loop; the new table
    // therefore takes number 3.
    const int expected = padding == 80 ? 1 : 3;
    EXPECT_EQ(table, expected);
    const auto def = db.GetTableDef(CTablesReponses::ResponseTableName(expected));
    for (int i = 1; i <= 3; ++i) ASSERT_NE(def.FindField("700;" + std::to_string(i)), nullptr) << i;
    if (padding == 81) {
      EXPECT_EQ(def.fields.size(), 4u);  // Cle1 and the three
      EXPECT_EQ(tables.KeyDepth(3), 0);
    }
    // Asked again as numeric: the fields are made anew as doubles, in the same table.
    ASSERT_TRUE(tables.CreateResponseFields(700, 3, 5, table));
    EXPECT_EQ(table, expected);
    EXPECT_EQ(db.GetTableDef(CTablesReponses::ResponseTableName(expected)).FindField("700;2")->type,
              platform::jet::FieldType::Double);
  }
  // With no response table at all there is nothing to extend: the call fails and leaves the table
  // number at 0.
  platform::jet::Database none = platform::jet::Database::Create(m_dir.File("none.qes"));
  CTablesReponses tables(none);
  int table = 0;
  EXPECT_FALSE(tables.CreateResponseFields(700, 1, 1, table));
  EXPECT_EQ(table, 0);
}
