// The detailed data map: occurrences, generation in text and card mode,
// adjusting, verification, the stored rows, the listing, and the
// fixed-length and card exports and imports read back equal.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sqlite3.h>

#include "MapFixture.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "tools/datamap/DetailedDataMap.h"

using namespace nuvratools;
using namespace maptest;

namespace detailtest {

namespace jet = platform::jet;

// S closed (3, other specify), M multiple (4, at most 2), N numeric, O open,
// loop T over 2 items { TQ closed (2) }.
std::unique_ptr<CQuestionnaire> MakeSurvey() {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
  s->m_semiOpen = true;
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 4);
  m->m_multiple = true, m->m_maxResponses = 2;
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 4, kElementQuestion, kTypeOpen, 1, "O")->m_length = 20;
  CQuestion* t = Add(*q, 5, kElementLoop, kLoopTable, 1, "T", 2);
  t->m_maxResponses = 2;
  t->GetAdrModalite(0)->SetShortCaption(1036, "a");
  t->GetAdrModalite(1)->SetShortCaption(1036, "b");
  Add(*q, 6, kElementQuestion, kTypeClosed, 2, "TQ", 2);
  for (int i : {0, 1, 5})
    SetEntryCodes(*q->GetAdrQuestion(i));
  q->PreparerSaisie();
  return q;
}

CDataMapOption Options() {
  CDataMapOption o;
  o.isId = true, o.idSize = 4;
  o.isOpen = true, o.openSize = 5;
  o.isNumeric = true, o.numericSize = 4;
  o.isBinary = false, o.isBinaryForMultiple = true;
  o.useEntryCode = true, o.closedDKAsZero = false;
  o.emptyColumn = 0;
  return o;
}

// Per answered slot: shortcut (with its loop codes) -> codes or text.
std::map<std::string, std::string> Answers(const CMasqueSaisie& m) {
  std::map<std::string, std::string> out;
  const CQuestionnaire& q = *m.GetQuestionnaire();
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0 || !r.EstTypeReponseLisible()) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    if (question.EstBoucle()) continue;
    std::vector<std::int32_t> keys;
    m.GetLoopKeys(s, keys);
    std::string key = question.GetShortcut();
    for (std::int32_t k : keys) key += "#" + std::to_string(k);
    std::string v;
    if (question.EstAModalite()) {
      std::vector<std::int32_t> codes = r.m_codes;
      std::sort(codes.begin(), codes.end());
      for (std::int32_t c : codes) v += std::to_string(c) + ",";
    } else {
      v = r.m_text;
    }
    if (!v.empty()) out[key] = v;
  }
  return out;
}

struct Built {
  Survey s;
  std::vector<std::map<std::string, std::string>> expected;
};

// Seeded interviews over the survey, written to a .qes.
Built WriteInterviews(const std::string& name, int count, unsigned seed, bool withOpen = true) {
  auto q = MakeSurvey();
  std::mt19937 rng(seed);
  std::vector<std::int32_t> sCodes, mCodes, tCodes, tqCodes;
  q->GetQuestion(0).DonnerCodeModalites(sCodes);
  q->GetQuestion(1).DonnerCodeModalites(mCodes);
  q->GetQuestion(4).DonnerCodeModalites(tCodes);
  q->GetQuestion(5).DonnerCodeModalites(tqCodes);
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  Built b;
  for (int i = 0; i < count; ++i) {
    auto a = std::make_unique<CMasqueSaisie>(q.get());
    a->Creer(i + 1, 0, false);
    CMasqueSaisie::ErrorPtr error;
    auto slot = [&](std::int32_t id) { return a->TrouverCodeQuestion(id, 2, -1); };
    if (rng() % 4) a->StockerReponseModalite(slot(1), false, {sCodes[rng() % 3]}, error);
    if (rng() % 4) {
      std::vector<std::int32_t> two{mCodes[rng() % 4]};
      const std::int32_t other = mCodes[rng() % 4];
      if (other != two[0]) two.push_back(other);
      a->StockerReponseModalite(slot(2), false, two, error);
    }
    if (rng() % 4) a->StockerReponseNumerique(slot(3), std::to_string(rng() % 9000), false, error);
    if (withOpen && rng() % 4) a->StockerReponseOuverte(slot(4), "o" + std::to_string(rng() % 100), false, error);
    for (int k = 0; k < 2; ++k) {
      if (rng() % 3 == 0) continue;
      CListe codes{tCodes[static_cast<std::size_t>(k)]}, loops{4};
      const int s = a->FindAndPrepareResponse(5, codes, loops);
      if (s >= 0) a->StockerReponseModalite(s, false, {tqCodes[rng() % 2]}, error);
    }
    b.expected.push_back(Answers(*a));
    raw.push_back(a.get());
    owned.push_back(std::move(a));
  }
  b.s = WriteSurvey(name, std::move(q), raw);
  return b;
}

Survey EmptyCopy(const std::string& name) { return WriteSurvey(name, MakeSurvey()); }

std::vector<std::map<std::string, std::string>> ReadAnswers(const Survey& s) {
  std::vector<std::map<std::string, std::string>> out;
  for (auto& m : ReadAll(s.path, *s.q)) out.push_back(Answers(*m));
  return out;
}

}  // namespace detailtest

using namespace detailtest;

TEST(DetailedDataMap, OccurrencesOfNestedLoops) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeClosed, 1, "A", 2);
  CQuestion* outer = Add(*q, 2, kElementLoop, kLoopTable, 1, "L", 2);
  outer->GetAdrModalite(0)->SetShortCaption(1036, "u");
  outer->GetAdrModalite(1)->SetShortCaption(1036, "v");
  Add(*q, 3, kElementLoop, kLoopCounter, 2, "K")->m_maxResponses = 3;
  Add(*q, 4, kElementQuestion, kTypeNumeric, 3, "KN");
  q->PreparerSaisie();
  CDetailedDataMap map(q.get(), "");
  std::vector<std::string> codes, captions;
  map.GetOccurrences(0, codes, captions);
  EXPECT_EQ(codes, std::vector<std::string>{"0"});
  EXPECT_EQ(captions, std::vector<std::string>{"Valeur"});
  map.GetOccurrences(3, codes, captions);
  ASSERT_EQ(codes.size(), 6u);
  EXPECT_EQ(map.GetOccurrenceCount(3), 6);
  const std::int32_t u = outer->GetModalite(0).GetCode(), v = outer->GetModalite(1).GetCode();
  EXPECT_EQ(codes[0], std::to_string(u) + ";1");
  EXPECT_EQ(codes[2], std::to_string(u) + ";3");
  EXPECT_EQ(codes[3], std::to_string(v) + ";1");
  EXPECT_EQ(captions[4], "vx2");
  EXPECT_TRUE(map.IsMappedQuestion(0));
  EXPECT_FALSE(map.IsMappedQuestion(1));  // a loop over its own items
  EXPECT_TRUE(map.IsMappedQuestion(2));   // a counter loop
}

TEST(DetailedDataMap, GenerateAdjustAndVerify) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* c = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "C", 9);
  c->m_semiOpen = true, c->m_multiple = true, c->m_maxResponses = 3;
  Add(*q, 2, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 3, kElementQuestion, kTypeClosed, 1, "B", 2);
  q->PreparerSaisie();
  CDetailedDataMap map(q.get(), "");
  CDataMapOption o = Options();
  o.isBinaryForMultiple = false, o.isBinary = true;
  map.Generate(false, o);
  // 10 responses: 2 digits, times 3; the id takes 0..3.
  EXPECT_EQ(map.GetWidth(0, 0), 6);
  EXPECT_EQ(map.GetPosition(0, 0, 0), 4);
  EXPECT_EQ(map.GetExportFlag(0, 0), 1);
  EXPECT_EQ(map.GetPosition(1, 0, 0), 10);
  std::vector<std::int32_t> b;
  q->GetQuestion(2).DonnerCodeModalites(b);
  EXPECT_EQ(map.GetPosition(2, b[0], 0), 14);
  EXPECT_EQ(map.GetPosition(2, b[1], 0), 15);
  EXPECT_EQ(map.GetRecordLength(o), 16);
  int at = -1;
  EXPECT_TRUE(map.Verify(at));
  // An overlap: No stops at the second question, Yes lets it pass.
  map.SetPosition(1, 0, 0, 8);
  RecordingPrompter p;
  p.answer = IDataMapPrompter::kNo;
  map.SetPrompter(&p);
  EXPECT_FALSE(map.Verify(at));
  EXPECT_EQ(at, 1);
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_NE(p.asked[0].find("Position 9 utilisée par les questions 'C' et 'N'"), std::string::npos) << p.asked[0];
  p.answer = IDataMapPrompter::kYes;
  EXPECT_TRUE(map.Verify(at));
  // Adjusting from the first question packs the rest after its last cell (9).
  map.AdjustFrom(false, o, 0);
  EXPECT_EQ(map.GetPosition(1, 0, 0), 10);
  EXPECT_EQ(map.GetPosition(2, b[0], 0), 14);
  // With nothing placed before, the following questions start at 1.
  CDetailedDataMap fresh(q.get(), "");
  fresh.SetWidth(1, 0, 3);
  fresh.SetPosition(1, 0, 0, 40);
  fresh.AdjustFrom(false, o, 0);
  EXPECT_EQ(fresh.GetPosition(1, 0, 0), 1);
  // Card mode with two empty columns: nothing in columns 1 and 2 of any card.
  o.emptyColumn = 2;
  o.numericSize = 30;
  CDetailedDataMap cards(q.get(), "");
  cards.Generate(true, o);
  // Every column of every block, also of blocks that would run onto the next card.
  CQuestion* wide = q->GetAdrQuestion(0);
  wide->m_maxResponses = 9;  // 10 codes of 2 digits: 18 columns
  o.isBinary = false;
  for (int k = 0; k < 6; ++k) Add(*q, 10 + k, kElementQuestion, kTypeClosed, 1, "W" + std::to_string(k), 9)->m_maxResponses = 9;
  q->PreparerSaisie();
  cards.Generate(true, o);
  int crossing = 0;
  for (const auto& [key, e] : cards.Entries())
    for (std::int32_t pos : e.positions) {
      if (pos < 0) continue;
      aCCP first;
      first.SetIndex(pos);
      if (key.code == 0) {
        EXPECT_EQ(first.m_punch, u'1');
      }
      for (int j = 0; j < (key.code == 0 ? e.width : 1); ++j) {
        aCCP cell;
        cell.SetIndex(pos + 12 * j);
        EXPECT_GT(cell.m_column, 2) << first.Format() << " + " << j;
        if (cell.m_card != first.m_card) ++crossing;
      }
    }
  EXPECT_EQ(crossing, 0);
}

TEST(DetailedDataMap, StoredRowsRoundTripInOneTransaction) {
  Survey s = EmptyCopy("detail_rows.qes");
  CDetailedDataMap map(s.q.get(), s.path);
  EXPECT_FALSE(map.ReadColumnsDefinition());  // no table yet
  CDataMapOption o = Options();
  o.isBinary = true;  // S in binary form, with its other-specify entry
  map.Generate(false, o);
  map.SetKeyword(2, 0, 0, "NUM");
  ASSERT_TRUE(map.SaveColumnDefinition()) << map.GetLastError();
  CDetailedDataMap back(s.q.get(), s.path);
  ASSERT_TRUE(back.ReadColumnsDefinition());
  for (const auto& [key, e] : map.Entries()) {
    // A closed question in binary form keeps only its responses' rows.
    if (key.code == 0 && map.IsClosedItem(key.question) && e.exportFlag == 0) continue;
    EXPECT_EQ(back.GetWidth(key.question, key.code), e.width) << key.question << "/" << key.code;
    for (int k = 0; k < e.occurrences; ++k)
      EXPECT_EQ(back.GetPosition(key.question, key.code, k), e.positions[static_cast<std::size_t>(k)]);
  }
  EXPECT_GE(back.GetPosition(0, -3, 0), 0);
  EXPECT_EQ(back.GetKeyword(2, 0, 0), "NUM");
  auto rows = [&] {
    jet::Database db = jet::Database::Open(s.path, true);
    jet::Recordset rs = db.OpenRecordset("SELECT COUNT(*) AS n FROM [Positions]");
    return rs.GetLong("n", -1);
  };
  const std::int32_t before = rows();
  // A width the 2-byte "Length" cannot hold fails the save; the old rows stay whole.
  map.SetWidth(2, 0, 40000);
  EXPECT_FALSE(map.SaveColumnDefinition());
  EXPECT_EQ(rows(), before);
  CDetailedDataMap kept(s.q.get(), s.path);
  ASSERT_TRUE(kept.ReadColumnsDefinition());
  EXPECT_EQ(kept.GetWidth(2, 0), 4);
  // Fewer entries: the surplus rows are deleted.
  CDetailedDataMap fewer(s.q.get(), s.path);
  fewer.SetWidth(2, 0, 4);
  fewer.SetPosition(2, 0, 0, 7);
  ASSERT_TRUE(fewer.SaveColumnDefinition());
  EXPECT_EQ(rows(), 1);
  // The table as laid out: the fields and the 2-byte length.
  jet::Database db = jet::Database::Open(s.path, true);
  const jet::TableDef def = db.GetTableDef("Positions");
  ASSERT_EQ(def.fields.size(), 8u);
  EXPECT_EQ(def.FindField("Length")->type, jet::FieldType::Integer);
  ASSERT_NE(def.FindIndex("PrimaryKey"), nullptr);
  EXPECT_TRUE(def.FindIndex("PrimaryKey")->primary);
  std::string why;
  EXPECT_FALSE(CreatePositionTable(db, why));
  EXPECT_FALSE(why.empty());
}

TEST(DetailedDataMap, ErrorsAreAskedOncePerQuestionAndLevel) {
  auto q = MakeSurvey();
  CDetailedDataMap map(q.get(), "");
  RecordingPrompter p;
  map.SetPrompter(&p);
  SDetailedRun run;
  EXPECT_TRUE(map.ReportError("a", run, 7, 1));
  EXPECT_TRUE(map.ReportError("b", run, 7, 1));  // accepted: not asked
  EXPECT_TRUE(map.ReportError("c", run, 7, 2));  // a higher level is asked
  EXPECT_EQ(p.asked.size(), 2u);
  p.answer = IDataMapPrompter::kNo;
  EXPECT_TRUE(map.ReportError("d", run, 8, 1));
  EXPECT_TRUE(map.ReportError("e", run, 9, 3));
  EXPECT_EQ(p.asked.size(), 3u);
  EXPECT_EQ(run.errors, 5);
  p.answer = IDataMapPrompter::kCancel;
  SDetailedRun second;
  EXPECT_FALSE(map.ReportError("f", second, 1, 1));
}

TEST(DetailedDataMap, FixedTextRecordsAsHandWrittenAndReadBack) {
  Built b = WriteInterviews("detail_text_src.qes", 40, 5);
  CDetailedDataMap map(b.s.q.get(), b.s.path);
  const CDataMapOption o = Options();
  map.Generate(false, o);
  // id 0..3; S values 4; M binary 5..8; N 9..12; O 13..17; TQ values 18, 19.
  EXPECT_EQ(map.GetPosition(0, 0, 0), 4);
  EXPECT_EQ(map.GetPosition(3, 0, 0), 13);
  EXPECT_EQ(map.GetPosition(5, 0, 1), 19);
  RecordingPrompter p;
  map.SetPrompter(&p);
  SDetailedRun run;
  const std::string path = PathOf("detail.txt");
  ASSERT_TRUE(map.ExportFixedLength(*b.s.data, path, o, run)) << map.GetLastError();
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(p.shown.back(), "Exportation terminée : 0 erreur(s) - 40 interview(s)");
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE");  // no byte-order mark
  const std::string text = platform::encoding::Utf16leToUtf8(bytes);
  EXPECT_EQ(text.substr(0, 4), "0001");
  EXPECT_EQ(text.find("\r\n"), 20u);
  // Read back into an empty copy: the same answers.
  Survey into = EmptyCopy("detail_text_dst.qes");
  CDetailedDataMap reader(into.q.get(), into.path);
  reader.Generate(false, o);
  SDetailedRun in;
  ASSERT_TRUE(reader.ImportFixedLength(*into.data, path, o, in)) << reader.GetLastError();
  EXPECT_EQ(in.errors, 0) << (in.messages.empty() ? "" : in.messages[0]);
  EXPECT_EQ(in.records, 40);
  EXPECT_EQ(ReadAnswers(into), b.expected);
}

TEST(DetailedDataMap, AValueLongerThanItsFieldIsCutAndReported) {
  auto q = MakeSurvey();
  CMasqueSaisie a(q.get());
  a.Creer(1, 0, false);
  CMasqueSaisie::ErrorPtr error;
  a.StockerReponseOuverte(a.TrouverCodeQuestion(4, 2, -1), "toolongtext", false, error);
  a.StockerReponseNumerique(a.TrouverCodeQuestion(3, 2, -1), "12", false, error);
  Survey s = WriteSurvey("detail_long.qes", std::move(q), {&a});
  CDetailedDataMap map(s.q.get(), s.path);
  map.SetWidth(3, 0, 4);
  map.SetPosition(3, 0, 0, 0);  // O at 0..3
  map.SetWidth(2, 0, 2);
  map.SetPosition(2, 0, 0, 4);  // N at 4..5
  CDataMapOption o = Options();
  o.isId = false;
  SDetailedRun run;
  const std::string path = PathOf("detail_long.txt");
  ASSERT_TRUE(map.ExportFixedLength(*s.data, path, o, run));
  EXPECT_EQ(run.errors, 1);
  EXPECT_NE(run.messages[0].find("'toolongtext' (longueur:11) alors que l'espace alloué est 4"), std::string::npos);
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  EXPECT_EQ(platform::encoding::Utf16leToUtf8(bytes), "tool12\r\n");
  // Cards: the same value is cut to its columns on the card.
  SDetailedRun cardsRun;
  SColBinaryType t;
  t.type = CColBinaryType::kText;
  t.isId = false;
  t.colStart = 79, t.colEnd = 80;
  map.SetPosition(3, 0, 0, 0);
  map.SetPosition(2, 0, 0, 4 * 12);
  ASSERT_TRUE(map.ExportCards(*s.data, PathOf("detail_long.crd"), o, CColBinaryType(t), cardsRun));
  ASSERT_TRUE(platform::files::ReadFile(PathOf("detail_long.crd"), bytes));
  EXPECT_EQ(bytes.substr(0, 6), "tool12");
  EXPECT_EQ(bytes.size(), 82u);
}

TEST(DetailedDataMap, CardsRoundTripInEveryFormat) {
  Built b = WriteInterviews("detail_cards_src.qes", 30, 9, false);
  CDataMapOption o = Options();
  o.isId = false;
  o.emptyColumn = 15;  // the card number and the id live in columns 1..15
  o.isOpen = false;
  for (int format = 0; format <= 3; ++format) {
    for (bool swapped : {true, false}) {
      SColBinaryType t;
      t.type = format;
      t.swapped = swapped;
      const CColBinaryType type(t);
      // A text card holds one character a column: multiples go as values there.
      o.isBinaryForMultiple = format != CColBinaryType::kText;
      CDetailedDataMap map(b.s.q.get(), b.s.path);
      map.Generate(true, o);
      SDetailedRun run;
      const std::string path = PathOf("detail_cards.ibm");
      ASSERT_TRUE(map.ExportCards(*b.s.data, path, o, type, run)) << map.GetLastError();
      EXPECT_EQ(run.errors, 0) << format << (run.messages.empty() ? "" : run.messages[0]);
      std::string bytes;
      ASSERT_TRUE(platform::files::ReadFile(path, bytes));
      if (format != 3) {
        EXPECT_EQ(bytes.size(), 30u * 160u);
      }
      Survey into = EmptyCopy("detail_cards_dst.qes");
      CDetailedDataMap reader(into.q.get(), into.path);
      reader.Generate(true, o);
      SDetailedRun in;
      ASSERT_TRUE(reader.ImportCards(*into.data, path, o, type, in)) << reader.GetLastError();
      EXPECT_EQ(in.errors, 0) << format << swapped << (in.messages.empty() ? "" : in.messages[0]);
      EXPECT_EQ(in.records, 30) << format << swapped;
      EXPECT_EQ(ReadAnswers(into), b.expected) << format << swapped;
      if (format == 3) break;  // text cards have no bytes to swap
    }
  }
}

TEST(DetailedDataMap, BinaryCardBytesAsHandMade) {
  // One interview: S (values, width 1) answered with its second response at
  // card 1 column 20; the card number in 13..15, the id in 1..12.
  auto q = MakeSurvey();
  std::vector<std::int32_t> codes;
  q->GetQuestion(0).DonnerCodeModalites(codes);
  CMasqueSaisie a(q.get());
  a.Creer(1, 0, false);
  CMasqueSaisie::ErrorPtr error;
  a.StockerReponseModalite(a.TrouverCodeQuestion(1, 2, -1), false, {codes[1]}, error);
  Survey s = WriteSurvey("detail_bytes.qes", std::move(q), {&a});
  CDetailedDataMap map(s.q.get(), s.path);
  map.SetExportFlag(0, 0, 1);
  map.SetWidth(0, 0, 1);
  map.SetPosition(0, 0, 0, aCCP(1, 20, u'1').GetIndex());
  SColBinaryType t;  // IBM 360, swapped, id on
  SDetailedRun run;
  CDataMapOption o = Options();
  o.isId = false;
  ASSERT_TRUE(map.ExportCards(*s.data, PathOf("detail_bytes.ibm"), o, CColBinaryType(t), run));
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(PathOf("detail_bytes.ibm"), bytes));
  ASSERT_EQ(bytes.size(), 160u);
  std::string expected(160, '\0');
  // Column c is bytes 2(c-1) and 2(c-1)+1, the lead byte first: row 1 is 04, row 2 is 02.
  expected[0] = 0x04;       // the id "1", unpadded, from column 1
  expected[2 * 14] = 0x04;  // the card number "  1": '1' in column 15
  expected[2 * 19] = 0x02;  // S: the code "2" in column 20
  EXPECT_EQ(bytes, expected);
}

TEST(DetailedDataMap, Listing) {
  auto q = MakeSurvey();
  CDetailedDataMap map(q.get(), "");
  map.Generate(false, Options());
  const std::string path = PathOf("detail_list.txt");
  ASSERT_TRUE(map.ExportMapListing(0, path, 1036));
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  const std::string text = platform::encoding::Utf16leToUtf8(bytes);
  const std::string head = "Raccourci\tDémarrer\tLongueur\tType export\tOccurrences\tType question\tLibellé\r\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("'S'\t5\t1\t \t1\t\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("'M:M0'\t6\t1\tb\t1\t\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("'TQ'\t19\t1\t \t1\ta\r\n'TQ'\t20\t1\t \t1\tb\r\n"), std::string::npos) << text;
  // Card positions and keywords: occurrences without one write no line.
  map.SetKeyword(2, 0, 0, "kw");
  ASSERT_TRUE(map.ExportMapListing(2, path, 1036));
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  EXPECT_EQ(platform::encoding::Utf16leToUtf8(bytes), head + "'N'\tkw\t4\t \t1\t\r\n");
  ASSERT_TRUE(map.ExportMapListing(1, path, 1036));
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  EXPECT_NE(platform::encoding::Utf16leToUtf8(bytes).find("'S'\t001.01.5\t1"), std::string::npos);
}

namespace detailtest {

// A survey file that keeps its interview and refuses every further one.
void RefuseFurtherInterviews(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse BEFORE INSERT ON \"NUV Reponse1\" "
                         "WHEN (SELECT COUNT(*) FROM \"NUV Reponse1\") >= 2 BEGIN SELECT RAISE(ABORT, 'plein'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

}  // namespace detailtest

// The fault paths of the detailed import: an interview the store refuses
// and a value with no answer slot are each asked about, counted and kept,
// never dropped in silence; Cancel stops with what was written kept.
TEST(DetailedDataMap, RefusedInterviewsAndValuesWithoutSlotsAreReportedAndCounted) {
  using namespace nuv;
  // Three lines: S values 1, 2, 3 at offset 0; TQ of the loop's two items at 1 and 2.
  const std::string path = PathOf("detail_faults.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, platform::encoding::Utf8ToUtf16le("112\r\n221\r\n3  \r\n")));
  CDataMapOption o = Options();
  o.isId = false;
  struct Case {
    bool duplicateId;  // TQ shares its id with S: the engine has no slot of TQ in the loop
    IDataMapPrompter::Answer answer;
    bool result;
    int records, errors;
    std::size_t asked;
  };
  const Case cases[] = {
      {false, IDataMapPrompter::kYes, true, 1, 2, 1},     // lines 2 and 3 refused, one box
      {false, IDataMapPrompter::kCancel, false, 1, 1, 1},
      {true, IDataMapPrompter::kYes, true, 1, 6, 2},      // 2 values without slot a line + 2 refusals
      {true, IDataMapPrompter::kNo, true, 1, 6, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    auto q = NewQuestionnaire();
    SetEntryCodes(*Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3));
    CQuestion* t = Add(*q, 2, kElementLoop, kLoopTable, 1, "T", 2);
    t->m_maxResponses = 2;
    SetEntryCodes(*t);
    SetEntryCodes(*Add(*q, c.duplicateId ? 1 : 3, kElementQuestion, kTypeClosed, 2, "TQ", 2));
    q->PreparerSaisie();
    CMasqueSaisie first(q.get());
    first.Creer(1, 0, false);
    Survey s = WriteSurvey("detail_faults" + std::to_string(n++) + ".qes", std::move(q), {&first});
    RefuseFurtherInterviews(s.path);
    CDetailedDataMap map(s.q.get(), s.path);
    map.SetWidth(0, 0, 1);
    map.SetExportFlag(0, 0, 1);
    map.SetPosition(0, 0, 0, 0);
    map.SetWidth(2, 0, 1);
    map.SetExportFlag(2, 0, 1);
    map.SetPosition(2, 0, 0, 1);
    map.SetPosition(2, 0, 1, 2);
    RecordingPrompter p;
    p.answer = c.answer;
    map.SetPrompter(&p);
    SDetailedRun run;
    EXPECT_EQ(map.ImportFixedLength(*s.data, path, o, run), c.result) << map.GetLastError();
    EXPECT_EQ(run.records, c.records);
    EXPECT_EQ(run.errors, c.errors);
    ASSERT_EQ(run.messages.size(), static_cast<std::size_t>(c.errors));
    EXPECT_EQ(p.asked.size(), c.asked);
    for (const std::string& m : run.messages) {
      const bool slot = m.find("n'a pas de réponse pour l'occurrence") != std::string::npos;
      const bool refused = m.find("n'a pas abouti ; le fichier n'a pas changé.") != std::string::npos;
      EXPECT_TRUE(slot != refused) << m;
      EXPECT_TRUE(!slot || c.duplicateId) << m;
    }
    EXPECT_EQ(ReadAll(s.path, *s.q).size(), 2u);
  }
}

// The exports and imports move the progress window from the first record
// to the last (interviews out, bytes in).
TEST(DetailedDataMap, ExportsAndImportsMoveTheProgressWindow) {
  Built b = WriteInterviews("detail_progress_src.qes", 12, 3, false);
  CDataMapOption o = Options();
  o.isId = false;
  o.emptyColumn = 15;
  o.isOpen = false;
  SColBinaryType t;
  t.type = CColBinaryType::kIbm360;
  const CColBinaryType cards(t);
  for (bool ccp : {false, true}) {
    SCOPED_TRACE(ccp);
    CDetailedDataMap map(b.s.q.get(), b.s.path);
    map.Generate(ccp, o);
    RecordingProgress out;
    map.SetProgress(&out);
    SDetailedRun run;
    const std::string path = PathOf(ccp ? "detail_progress.ibm" : "detail_progress.txt");
    ASSERT_TRUE(ccp ? map.ExportCards(*b.s.data, path, o, cards, run) : map.ExportFixedLength(*b.s.data, path, o, run));
    EXPECT_EQ(out.texts, std::vector<std::string>{"Exportation des données"});
    EXPECT_EQ(out.ranges, (std::vector<std::pair<int, int>>{{1, 12}}));
    ASSERT_FALSE(out.positions.empty());
    EXPECT_EQ(out.positions.back(), 12);
    const int size = static_cast<int>(std::filesystem::file_size(path));
    Survey into = EmptyCopy(ccp ? "detail_progress_c.qes" : "detail_progress_t.qes");
    CDetailedDataMap reader(into.q.get(), into.path);
    reader.Generate(ccp, o);
    RecordingProgress in;
    reader.SetProgress(&in);
    SDetailedRun back;
    ASSERT_TRUE(ccp ? reader.ImportCards(*into.data, path, o, cards, back) : reader.ImportFixedLength(*into.data, path, o, back));
    EXPECT_EQ(back.records, 12);
    EXPECT_EQ(in.texts, std::vector<std::string>{"Importation des données"});
    EXPECT_EQ(in.ranges, (std::vector<std::pair<int, int>>{{1, size}}));
    ASSERT_FALSE(in.positions.empty());
    EXPECT_EQ(in.positions.back(), size);
  }
}
