// The column data map: generation widths, validation, positions, loop
// occurrences and captions, the listing, and the definition stored in the
// .qes (one transaction) and in .map.xml (FF FE, declaration, UTF-16LE).
#include <gtest/gtest.h>

#include <algorithm>
#include <sqlite3.h>

#include "MapFixture.h"
#include "nuvcmn/Types.h"
#include "platform/encoding/TextEncoding.h"
#include "tools/datamap/TextFile.h"
#include "tools/shell/IniFile.h"

using namespace nuvratools;
using namespace maptest;

namespace {

CDataMapOption Defaults() { return CDataMapOption(); }

// The map works on the caller's questionnaire through a plain pointer, so q must outlive the map.
// With the default path there is no definition to read, and every column starts as LoadDefinition
// builds it from the questions alone. Tests that pass a real path read back what an earlier
// SaveDefinition stored there. The last argument, 0, goes with a definition kept in the .qes; the
// XML test passes 1.
std::unique_ptr<CDataMap> MapOver(CQuestionnaire& q, const std::string& path = "/nonexistent/survey.qes") {
  auto map = std::make_unique<CDataMap>(&q, path, 0);
  map->LoadDefinition();
  return map;
}

// Column indexes do not follow question indexes, since a table loop has no column, so the loop
// test looks columns up by shortcut. The first match wins; -1 means no column has that shortcut,
// and the callers here only ask for shortcuts they know to be present.
int ColumnOf(const CDataMap& map, const std::string& shortcut) {
  for (int i = 0; i < map.GetColumnCount(); ++i)
    if (map.GetColumn(i).question->GetShortcut() == shortcut) return i;
  return -1;
}

}  // namespace

// Each case builds a questionnaire of one question, applies its changes to the default options,
// runs Generate and compares the single resulting column. A new width rule needs only a new row in
// the table.
TEST(DataMapGenerate, WidthsFollowTheQuestionAndTheOptions) {
  using namespace nuv;
  // When exported is false, start, length and binary are placeholders: the loop stops before
  // comparing them.
  struct Case {
    const char* what;
    std::function<void(CQuestionnaire&)> build;
    std::function<void(CDataMapOption&)> options;
    std::int32_t start, length;
    bool exported, binary;
  };
  // Returns a builder rather than a question, because each case needs a new questionnaire. The
  // arguments are captured by copy since the builder runs long after this call has returned; nr is
  // copied as a pointer, so it must be a literal or something that lives as long.
  auto numeric = [](double lo, double hi, int decimals, const char* nr, bool dk) {
    return [=](CQuestionnaire& q) {
      CQuestion* n = Add(q, 1, kElementQuestion, kTypeNumeric, 1, "N");
      // For a numeric question m_length holds the number of decimals; the open questions below use
      // the same field for the text length.
      n->m_minimum = lo, n->m_maximum = hi, n->m_length = static_cast<std::int16_t>(decimals);
      n->SetNREntry(nr);
      n->m_allowDK = dk;
    };
  };
  // The no-reply answer counts as a thirteenth response, which matters for the binary width but
  // not for the two-digit codes.
  auto closed12 = [](CQuestionnaire& q) { Add(q, 1, kElementQuestion, kTypeClosed, 1, "S", 12)->m_allowDK = true; };
  // Without entry codes the width comes from the response codes, so these cases do not depend on
  // how the questions' entry codes are set.
  auto noEntry = [](CDataMapOption& o) { o.useEntryCode = false; };
  auto noId = [](CDataMapOption& o) { o.isId = false; };
  // A numeric width is that of the longest value: 1500 takes 4, two decimals make it 4 + 1 + 2 =
  // 7, 20.0 and -5.0 both take 4, and 9.75 takes 4 even with no decimals set on the question.
  // Coded answers take the digits of the highest code, 2 for twelve responses; binary takes one
  // position per answer, 12 + 1 = 13 with no reply. The write id, when on, fills positions 1 to 4,
  // so the first column starts at 5.
  const std::vector<Case> cases = {
      {"write id on, width 4: starts at 5", numeric(0, 1500, 0, "", false), [](CDataMapOption&) {}, 5, 4, true, false},
      {"write id off: starts at 1", numeric(0, 1500, 0, "", false), noId, 1, 4, true, false},
      {"decimals and a no-reply entry", numeric(0, 1500, 2, "99", false), noId, 1, 7, true, false},
      // Every value the bounds allow fits, with its decimals and its sign.
      {"decimals without a no-reply entry", numeric(0, 20, 1, "", false), noId, 1, 4, true, false},
      {"a negative minimum", numeric(-5, 5, 1, "", false), noId, 1, 4, true, false},
      {"bounds with more decimals than the question", numeric(0, 9.75, 0, "", false), noId, 1, 4, true, false},
      {"no-reply flag without entry: numeric width", numeric(0, 1500, 0, "", true), noId, 1, 10, true, false},
      {"no bounds: numeric width", numeric(kNotSet, kNotSet, 0, "", false),
       [](CDataMapOption& o) { o.isId = false, o.numericSize = 6; }, 1, 6, true, false},
      {"numeric export off", numeric(0, 1500, 0, "", false), [](CDataMapOption& o) { o.isNumeric = false; }, 0, 0,
       false, false},
      {"12 responses + no reply, codes", closed12, [&](CDataMapOption& o) { noEntry(o), noId(o); }, 1, 2, true, false},
      {"12 responses + no reply, binary", closed12,
       [&](CDataMapOption& o) { noEntry(o), noId(o), o.isBinary = true; }, 1, 13, true, true},
      {"multiple of 3 from 4, binary multiples",
       [](CQuestionnaire& q) {
         // Binary needs a position for each of the 4 responses, whatever the maximum chosen. The
         // same question as codes needs one digit for each of the 3 answers allowed, hence 4 here
         // and 3 in the next case.
         CQuestion* m = Add(q, 1, kElementQuestion, kTypeClosed, 1, "M", 4);
         m->m_multiple = true, m->m_maxResponses = 3;
       },
       [&](CDataMapOption& o) { noEntry(o), noId(o), o.isBinaryForMultiple = true; }, 1, 4, true, true},
      {"multiple of 3 from 4, codes",
       [](CQuestionnaire& q) {
         CQuestion* m = Add(q, 1, kElementQuestion, kTypeClosed, 1, "M", 4);
         m->m_multiple = true, m->m_maxResponses = 3;
       },
       [&](CDataMapOption& o) { noEntry(o), noId(o); }, 1, 3, true, false},
      {"open of 200, open on", [](CQuestionnaire& q) { Add(q, 1, kElementQuestion, kTypeOpen, 1, "O")->m_length = 200; },
       [](CDataMapOption& o) { o.isId = false, o.isOpen = true; }, 1, 200, true, false},
      {"open of 200, open off", [](CQuestionnaire& q) { Add(q, 1, kElementQuestion, kTypeOpen, 1, "O")->m_length = 200; },
       noId, 0, 0, false, false},
      {"open without length takes the open width",
       [](CQuestionnaire& q) { Add(q, 1, kElementQuestion, kTypeOpen, 1, "O"); },
       [](CDataMapOption& o) { o.isId = false, o.isOpen = true, o.openSize = 32768; }, 1, 32768, true, false},
      {"date and time", [](CQuestionnaire& q) { Add(q, 1, kElementQuestion, kTypeDate, 1, "D"); },
       [](CDataMapOption& o) { o.isId = false, o.isOpen = true; }, 1, 16, true, false},
      {"date only", [](CQuestionnaire& q) { Add(q, 1, kElementQuestion, kTypeDate, 1, "D")->m_dateKind = 1; },
       [](CDataMapOption& o) { o.isId = false, o.isOpen = true; }, 1, 10, true, false},
      {"time only", [](CQuestionnaire& q) { Add(q, 1, kElementQuestion, kTypeDate, 1, "D")->m_dateKind = 2; },
       [](CDataMapOption& o) { o.isId = false, o.isOpen = true; }, 1, 5, true, false},
      {"dates follow the open switch", [](CQuestionnaire& q) { Add(q, 1, kElementQuestion, kTypeDate, 1, "D"); }, noId,
       0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto q = NewQuestionnaire();
    c.build(*q);
    auto map = MapOver(*q);
    CDataMapOption o = Defaults();
    // The options start from the defaults for every case, so a row states only what it changes and
    // nothing leaks from one case to the next.
    c.options(o);
    map->Generate(o);
    ASSERT_EQ(map->GetColumnCount(), 1);
    const CDataMapCol& col = map->GetColumn(0);
    EXPECT_EQ(col.exported, c.exported);
    if (!c.exported) continue;
    EXPECT_EQ(col.start, c.start);
    EXPECT_EQ(col.length, c.length);
    EXPECT_EQ(col.binary, c.binary);
  }
}

// The fifth argument of Add is the nesting level, which decides the loops around a question: LN at
// level 2 sits in L, while IN at level 4 sits in T, K and I. After returns to level 1 and belongs
// to no loop.
TEST(DataMapGenerate, LoopsRepeatColumnsAndMoveTheNextStart) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementLoop, kLoopIteration, 1, "L", 3);
  Add(*q, 2, kElementQuestion, kTypeNumeric, 2, "LN");
  Add(*q, 3, kElementLoop, kLoopTable, 1, "T", 2);
  // A counter loop has no list of items; its number of rounds comes from m_maxResponses.
  Add(*q, 4, kElementLoop, kLoopCounter, 2, "K")->m_maxResponses = 4;
  Add(*q, 5, kElementLoop, kLoopIteration, 3, "I", 3);
  Add(*q, 6, kElementQuestion, kTypeNumeric, 4, "IN");
  Add(*q, 7, kElementQuestion, kTypeNumeric, 1, "After");
  auto map = MapOver(*q);
  EXPECT_FALSE(map->HasFlaggedColumn());
  CDataMapOption o = Defaults();
  o.isId = false;
  o.numericSize = 3;
  map->Generate(o);
  // The table loop gets no column; the others: L, LN, K, I, IN, After.
  ASSERT_EQ(map->GetColumnCount(), 6);
  const CDataMapCol& ln = map->GetColumn(ColumnOf(*map, "LN"));
  EXPECT_EQ(ln.occurrences, 3);
  // A repeated column takes its full span, all occurrences included, before the next one starts.
  // Using the length of one occurrence instead would make the columns overlap.
  EXPECT_EQ(ln.start, map->GetColumn(ColumnOf(*map, "L")).start + map->GetColumn(ColumnOf(*map, "L")).Span());
  const CDataMapCol& in = map->GetColumn(ColumnOf(*map, "IN"));
  // Occurrences multiply through all enclosing loops: 2 table items, 4 counter rounds and 3 inner
  // items give 24. The table loop counts here although it has no column of its own.
  EXPECT_EQ(in.occurrences, 2 * 4 * 3);
  const CDataMapCol& after = map->GetColumn(ColumnOf(*map, "After"));
  EXPECT_EQ(after.start, in.start + in.Span());
  // Occurrence 5 of IN: table item 0, counter iteration 2, inner item 3.
  std::vector<std::int32_t> codes;
  // Occurrences are numbered from 0 with the innermost loop moving fastest: 5 = 0 * 12 + 1 * 3 +
  // 2. That gives table index 0, counter index 1 and inner index 2. The counter's code is its
  // round number from 1, so index 1 becomes 2.
  ASSERT_TRUE(map->OccurrenceCodes(in, 5, codes));
  std::vector<std::int32_t> tItems, iItems;
  // GetQuestion takes an index from 0, not the question's code: 2 is T and 4 is I.
  q->GetQuestion(2).DonnerCodeModalites(tItems, true);
  q->GetQuestion(4).DonnerCodeModalites(iItems, true);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{tItems[0], 2, iItems[2]}));
  // The occurrence caption joins its parts with nothing between them, the suffix joins codes with
  // underscores, and the loop item keys use semicolons for codes and "x" for captions. The forms
  // are not interchangeable.
  EXPECT_EQ(map->GetOccurrenceCaption(in, 5, 1036), "T0" + std::string("2") + "I2");
  EXPECT_EQ(map->GetOccurrenceSuffix(in, 5, false), "_" + std::to_string(tItems[0]) + "_2_" + std::to_string(iItems[2]));
  std::vector<std::string> keys, captions;
  map->GetLoopItemKeys(in, keys, captions);
  ASSERT_EQ(keys.size(), 24u);
  // The keys come in occurrence order, so entry 5 must name the same items as OccurrenceCodes gave
  // for occurrence 5.
  EXPECT_EQ(keys[5], std::to_string(tItems[0]) + ";2;" + std::to_string(iItems[2]));
  EXPECT_EQ(captions[5], "T0x2xI2");
  // A column outside every loop still gets one key, "0", so a caller can walk the keys without
  // treating it apart.
  map->GetLoopItemKeys(after, keys, captions);
  EXPECT_EQ(keys, std::vector<std::string>{"0"});
}

TEST(DataMapValidate, OverlapsAndStartsAreRefused) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeNumeric, 1, "A");
  Add(*q, 2, kElementQuestion, kTypeNumeric, 1, "B");
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "C");
  auto map = MapOver(*q);
  struct Case {
    std::int32_t a, b, c;
    bool ok;
    int index;
    const char* message;
  };
  // Every column is 4 long. Starts 1 and 4 cover 1-4 and 4-7, which share position 4; starts 9 and
  // 12 share position 12. The index returned is that of the later column of the pair, the one to
  // move, and -1 when the map is valid.
  const Case cases[] = {
      {1, 5, 9, true, -1, ""},
      {1, 4, 9, false, 1, "Position 4 utilisée par les questions 'A' et 'B'"},
      {1, 9, 12, false, 2, "Position 12 utilisée par les questions 'B' et 'C'"},
      {0, 5, 9, false, 0, "Position de démarrage doit être positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::int32_t starts[] = {c.a, c.b, c.c};
    for (int i = 0; i < 3; ++i) {
      CDataMapCol& col = map->GetColumn(i);
      col.exported = true, col.start = starts[i], col.length = 4;
    }
    // Each recorder lives for one round only, so a new one is set before every call that may show
    // a message.
    RecordingPrompter p;
    map->SetPrompter(&p);
    // 7 is no column's index and not -1 either, so the check below proves that Validate writes the
    // index on success as well as on refusal.
    int index = 7;
    EXPECT_EQ(map->Validate(index), c.ok);
    EXPECT_EQ(index, c.index);
    if (!c.ok) {
      ASSERT_EQ(p.shown, std::vector<std::string>{c.message});
    }
  }
  // A numeric column narrower than its question's values ("Vérifier").
  {
    // The column exposes its question as const, but the question belongs to this test's own
    // questionnaire, so it can be changed in place. Values from 0 to 20 with one decimal need 4
    // characters, as in "20.0", and the column offers 2.
    auto* a = const_cast<CQuestion*>(map->GetColumn(0).question);
    a->m_minimum = 0, a->m_maximum = 20, a->m_length = 1;
    map->GetColumn(0).start = 1, map->GetColumn(0).length = 2;
    map->GetColumn(1).start = 5, map->GetColumn(2).start = 9;
    RecordingPrompter p;
    map->SetPrompter(&p);
    int index = 7;
    EXPECT_FALSE(map->Validate(index));
    EXPECT_EQ(index, 0);
    ASSERT_EQ(p.shown.size(), 1u);
    EXPECT_NE(p.shown[0].find("'A'"), std::string::npos) << p.shown[0];
    map->GetColumn(0).length = 4;
    // The bounds and the decimals are cleared again so that the question is as it was before this
    // block.
    a->m_minimum = a->m_maximum = nuv::kNotSet, a->m_length = 0;
  }
  // Position owners: the first column covering each position.
  map->GetColumn(0).start = 1, map->GetColumn(1).start = 9, map->GetColumn(2).exported = false;
  std::int64_t length = 0;
  std::vector<int> owners;
  map->GetPositionOwners(length, owners);
  EXPECT_EQ(length, 12);
  // Owners are indexed by position from 1, entry 0 being unused, which makes 13 entries for a
  // length of 12. A value is the column index plus one, so that 0 can mean free: A holds 1-4, B
  // holds 9-12, and 5-8 lie between them. C is not exported and owns nothing.
  EXPECT_EQ(owners, (std::vector<int>{0, 1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 2, 2}));
  // Three columns have indexes 0 to 2, so 3 is the first index past the end.
  EXPECT_THROW(map->GetColumn(3), std::out_of_range);
}

// Each check reads through a newly loaded map, so it sees what reached the file and not what the
// saving map still holds in memory.
TEST(DataMapStore, RoundTripsThroughTheQesInOneTransaction) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
  Add(*q, 2, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 3, kElementQuestion, kTypeOpen, 1, "O");
  Survey s = WriteSurvey("store.qes", std::move(q));
  {
    auto map = MapOver(*s.q, s.path);
    EXPECT_FALSE(map->HasFlaggedColumn());
    CDataMapOption o = Defaults();
    o.isBinary = true;
    map->Generate(o);
    map->GetColumn(1).spacing = 0;
    ASSERT_TRUE(map->SaveDefinition(true)) << map->GetLastError();
  }
  auto map = MapOver(*s.q, s.path);
  EXPECT_TRUE(map->GetColumn(0).exported && map->GetColumn(0).binary);
  // S starts after the four positions of the write id and takes three in binary, 5 to 7, so N
  // starts at 8. O is left out because open texts are off by default.
  EXPECT_EQ(map->GetColumn(0).start, 5);
  EXPECT_EQ(map->GetColumn(0).length, 3);
  EXPECT_TRUE(map->GetColumn(1).exported && !map->GetColumn(1).binary);
  EXPECT_EQ(map->GetColumn(1).start, 8);
  EXPECT_FALSE(map->GetColumn(2).exported);
  // A column set not exported comes back not exported.
  map->GetColumn(1).exported = false;
  ASSERT_TRUE(map->SaveDefinition(true));
  EXPECT_FALSE(MapOver(*s.q, s.path)->GetColumn(1).exported);

  // A failure half-way keeps the previous definition whole.
  sqlite3* db = nullptr;
  // The trigger is stored in the database file, so it also acts on the connection that
  // SaveDefinition uses. It refuses question 3, the last one, so that the updates of questions 1
  // and 2 can already have run when the save fails. Without a transaction their new values could
  // remain.
  ASSERT_EQ(sqlite3_open(s.path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse BEFORE UPDATE ON Questionnaire WHEN NEW.CodeQuestion = 3 "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before the next save, so that this connection cannot hold a lock on the file.
  sqlite3_close(db);
  auto changed = MapOver(*s.q, s.path);
  changed->GetColumn(0).start = 40;
  changed->GetColumn(1).exported = true;
  changed->GetColumn(1).start = 50;
  changed->GetColumn(1).length = 2;
  RecordingPrompter p;
  changed->SetPrompter(&p);
  // Called with false, the save reports its failure through the prompter, which must show exactly
  // one message.
  EXPECT_FALSE(changed->SaveDefinition(false));
  ASSERT_EQ(p.shown.size(), 1u);
  EXPECT_NE(p.shown[0].find("Erreur de base de données"), std::string::npos);
  auto again = MapOver(*s.q, s.path);
  // Question 1 was to move to 40 and question 2 to be exported at 50; both must still read as last
  // saved.
  EXPECT_EQ(again->GetColumn(0).start, 5);
  EXPECT_FALSE(again->GetColumn(1).exported);
}

TEST(DataMapStore, RoundTripsThroughTheXmlFileInItsByteLayout) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeClosed, 1, "Sé", 3);
  Add(*q, 2, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 3, kElementQuestion, kTypeOpen, 1, "O");
  const std::string survey = PathOf("exchange.qex");
  // The definition lies beside the survey, under its full name plus ".map.xml". A file left by an
  // earlier run would be loaded and hide a fault in the first save.
  platform::files::RemoveFile(survey + ".map.xml");
  CDataMap map(q.get(), survey, 1);
  map.LoadDefinition();
  EXPECT_FALSE(map.IsDatabaseStored());
  CDataMapOption o = Defaults();
  o.isBinary = true;
  map.Generate(o);
  map.GetColumn(1).spacing = 3;
  ASSERT_TRUE(map.SaveDefinition(true));
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(survey + ".map.xml", bytes));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
  const std::string text = platform::encoding::Utf16leToUtf8(bytes.substr(2));
  // rfind with position 0 can match only at the start of the text, so this tests that the file
  // begins with the declaration, the CR LF and the root element.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<Questions>", 0), 0u) << text;
  EXPECT_NE(text.find("Shortcut=\"Sé\""), std::string::npos);
  EXPECT_EQ(text.find("Shortcut=\"O\""), std::string::npos);  // not exported: no element

  CDataMap back(q.get(), survey, 1);
  back.LoadDefinition();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.GetColumn(i).exported, map.GetColumn(i).exported) << i;
    if (!map.GetColumn(i).exported) continue;
    EXPECT_EQ(back.GetColumn(i).start, map.GetColumn(i).start);
    EXPECT_EQ(back.GetColumn(i).length, map.GetColumn(i).length);
    EXPECT_EQ(back.GetColumn(i).binary, map.GetColumn(i).binary);
    // Spacing is kept only for columns that are not binary: N comes back with its 3, while the
    // binary S comes back with 0.
    EXPECT_EQ(back.GetColumn(i).spacing, map.GetColumn(i).binary ? 0 : map.GetColumn(i).spacing);
  }
  // UTF-16 without its signature is not a map file.
  const std::string noBom = PathOf("nobom.map.xml");
  // Dropping the first two bytes leaves the same valid UTF-16 text without FF FE, so the signature
  // alone decides the refusal.
  ASSERT_TRUE(platform::files::WriteFileAtomic(noBom, bytes.substr(2)));
  RecordingPrompter p;
  back.SetPrompter(&p);
  EXPECT_FALSE(back.ImportXmlDefinition(noBom, false));
  EXPECT_EQ(p.shown, std::vector<std::string>{"Fichier XML invalide"});
  // Hostile files end in a clear refusal.
  std::map<std::int32_t, CDataMapCol> stored;
  // In turn: a well-formed file with the wrong root, a root never closed, a long run of opening
  // brackets, and a signature followed by a single bracket. Each must return false rather than
  // crash or run without end.
  for (const std::string& hostile :
       {std::string("\xFF\xFE", 2) + platform::encoding::Utf8ToUtf16le("<Other/>"), std::string("<Questions>"),
        std::string(100000, '<'), std::string("\xFF\xFE<\0", 4)}) {
    EXPECT_FALSE(back.ParseXmlDefinition(hostile, stored));
  }
  // Bad values in a well-formed file do not make it fail. The start is beyond 32 bits, the length
  // of -5 is read as 0, and the element whose shortcut matches no question is skipped, which
  // leaves N as the only entry. This text is plain UTF-8, which the parser takes without a
  // signature.
  EXPECT_TRUE(back.ParseXmlDefinition(
      "<Questions><Question Shortcut=\"N\" Start=\"99999999999\" Length=\"-5\"/><Question Shortcut=\"nope\"/></Questions>",
      stored));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.begin()->second.length, 0);
}

TEST(DataMapListing, SimpleAndDetailed) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeNumeric, 1, "N");
  CQuestion* s = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "S", 2);
  s->m_allowDK = true;
  Add(*q, 3, kElementLoop, kLoopIteration, 1, "L", 2)->m_maxResponses = 2;
  CQuestion* m = Add(*q, 4, kElementQuestion, kTypeClosed, 2, "M", 3);
  m->m_multiple = true, m->m_maxResponses = 2;
  auto map = MapOver(*q);
  const std::string path = PathOf("listing.txt");
  CDataMapOption o = Defaults();
  o.useEntryCode = false;
  o.isBinaryForMultiple = true;
  // Nothing has been generated yet, so no column is exported and only the header is written.
  ASSERT_TRUE(map->ExportListing(false, path, 1036, o));
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  const std::string header = "Raccourci\tDémarrer\tLongueur\tType export\tOccurrences\tType question\tLibellé\r\n";
  EXPECT_EQ(platform::encoding::Utf16leToUtf8(bytes), header);  // no signature, header alone

  map->Generate(o);
  // The positions follow from the widths: N without bounds takes 10 from 5, S takes one digit at
  // 15, L takes 2 at 16 for its two answers, and M starts at 18. M is a binary multiple, so its
  // length is 3 per occurrence. The detailed form lists the items of the enclosing loop before M's
  // own responses, and no reply under code 0.
  ASSERT_TRUE(map->ExportListing(true, path, 1036, o));
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  EXPECT_EQ(platform::encoding::Utf16leToUtf8(bytes),
            header +
                "'N'\t5\t10\t \t1\tnumeric\tLibellé N\r\n"
                "'S'\t15\t1\t \t1\tsingle\tLibellé S\r\n"
                "\t1\t'S0'\r\n\t2\t'S1'\r\n\t0\t'" + q->GetDKCaption(1036) + "'\r\n"
                "'L'\t16\t2\t \t1\tsingle\tLibellé L\r\n"
                "\t1\t'L0'\r\n\t2\t'L1'\r\n"
                "'M'\t18\t3\tb\t2\tmultiple\tLibellé M\r\n"
                "\t1\t'L0'\r\n\t2\t'L1'\r\n"
                "\t1\t'M0'\r\n\t2\t'M1'\r\n\t3\t'M2'\r\n");
}

TEST(DataMapOptions, OpenWidthUpTo32768IsKept) {
  Dir();
  CIniFile ini;
  SDataMapOption o = ini.GetDataMapOption();
  o.openSize = 32768;
  o.numericInEnglish = true;
  ini.SetDataMapOption(o);
  // Written through CIniFile and read through CDataMapOption, so both must agree on the names and
  // ranges of the settings.
  const CDataMapOption back = CDataMapOption::FromSettings();
  EXPECT_EQ(back.openSize, 32768);
  EXPECT_TRUE(back.numericInEnglish);
  EXPECT_EQ(platform::profile::GetProfileInt("DataMap", "NumericInEnglish", 0), 1);
  o.openSize = 32769;  // out of range reads as the default
  ini.SetDataMapOption(o);
  EXPECT_EQ(CDataMapOption::FromSettings().openSize, 50);
  // The settings outlive this test, so the changed values are put back for those that run after
  // it.
  o.openSize = 50;
  o.numericInEnglish = false;
  ini.SetDataMapOption(o);
}

TEST(DataMapEntryCodes, NumericCodesMatchPaddedAndPlain) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 12);
  // The codes are padded to two digits, "01" to "12". The table maps both the padded and the plain
  // form to the response's index from 0, so "1" and "01" both find response 0.
  SetEntryCodes(*s, 2);
  std::map<std::string, int> table;
  BuildEntryCodeTable(*s, table);
  EXPECT_EQ(table.at("01"), 0);
  EXPECT_EQ(table.at("1"), 0);
  EXPECT_EQ(table.at("12"), 11);
  s->GetAdrModalite(0)->SetEntryCode("A");
  // The same table is passed again: "1" must be gone, which shows that the old entries are cleared
  // before the new ones go in.
  BuildEntryCodeTable(*s, table);
  EXPECT_EQ(table.at("A"), 0);
  EXPECT_EQ(table.count("1"), 0u);
  EXPECT_FALSE(HasUniqueNumericEntryCodes(*s));
  // "02" is numeric but already belongs to the second response, so the codes are no longer unique.
  // "13" is both numeric and free.
  s->GetAdrModalite(0)->SetEntryCode("02");
  EXPECT_FALSE(HasUniqueNumericEntryCodes(*s));
  s->GetAdrModalite(0)->SetEntryCode("13");
  EXPECT_TRUE(HasUniqueNumericEntryCodes(*s));
}

TEST(DataMapTextFiles, WrittenInTheirCodingAndReadBack) {
  const std::string path = PathOf("coding.txt");
  struct Case {
    CTextFileWriter::Encoding encoding;
    std::string bytes;
  } cases[] = {
      {CTextFileWriter::kAnsi, "caf\xE9 ##\r\nb"},
      {CTextFileWriter::kUtf8, "café 日本\r\nb"},
      {CTextFileWriter::kUtf16, std::string("\xFF\xFE", 2) + platform::encoding::Utf8ToUtf16le("café 日本\r\nb")},
      {CTextFileWriter::kUtf16NoBom, platform::encoding::Utf8ToUtf16le("café 日本\r\nb")},
  };
  for (const Case& c : cases) {
    CTextFileWriter out;
    ASSERT_TRUE(out.Open(path, c.encoding));
    out.Write("café 日本\r\n");
    out.Write("b");
    ASSERT_TRUE(out.Commit());
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(path, bytes));
    EXPECT_EQ(bytes, c.bytes) << c.encoding;
    if (c.encoding == CTextFileWriter::kUtf16NoBom) continue;  // a listing, not read back
    CTextFileReader in;
    ASSERT_TRUE(in.Open(path));
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, c.encoding == CTextFileWriter::kAnsi ? "café ##" : "café 日本");
    // The last line has no line end and must still be returned; only the call after it reports the
    // end.
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, "b");
    EXPECT_FALSE(in.ReadLine(line));
  }
  // Line ends of every kind, one split across the reader's chunks.
  std::string text(65535, 'x');
  text += "\r\nsecond\rthird\nfourth\r\n\r\n";
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, text));
  CTextFileReader in;
  ASSERT_TRUE(in.Open(path));
  std::vector<std::string> lines;
  std::string line;
  std::int64_t bytes = 0, total = 0;
  while (in.ReadLine(line, &bytes)) lines.push_back(line), total += bytes;
  // The text closes with two CR LF pairs: the first ends "fourth", the second ends one empty line.
  // Nothing follows the last end, so no further line appears.
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(65535, 'x'), "second", "third", "fourth", ""}));
  // The byte count of each line includes its line end, one or two bytes, so the counts add up to
  // the whole file.
  EXPECT_EQ(total, static_cast<std::int64_t>(text.size()));
  // A writer that cannot create its file says so; one never committed leaves nothing.
  CTextFileWriter bad;
  EXPECT_FALSE(bad.Open("/nonexistent/folder/x.txt", CTextFileWriter::kUtf8));
  {
    // The inner scope destroys the writer without a Commit, and the check after it finds no file
    // under the final name.
    CTextFileWriter dropped;
    ASSERT_TRUE(dropped.Open(PathOf("dropped.txt"), CTextFileWriter::kUtf8));
    dropped.Write("half");
  }
  EXPECT_FALSE(platform::files::PathExists(PathOf("dropped.txt")));
}

// Lines past the limit read through without being held: seeded files of
// short and long lines (across the reader's 64 KB chunks, their ends split
// between chunks too), every kind of line end (a lone CR ending the file
// too, which used to stay in its last line), one- and two-character
// separators, UTF-8 and UTF-16LE. Each line comes back as written, or
// flagged long with its fields counted as a plain split counts them, and
// the bytes add up to the file.
TEST(DataMapTextFiles, LongLinesAreReadThroughAndTheirFieldsCounted) {
  const std::string path = PathOf("long.txt");
  // The limit is above the 65536 bytes of a chunk, so a line can cross chunks and still have to be
  // returned whole.
  constexpr std::size_t kLimit = 70000;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::uint32_t state = seed * 2654435761u;
    // A small generator of its own, in 32-bit arithmetic that wraps, gives the same files on every
    // platform, so the seed in the trace is enough to repeat a failure. The low 8 bits are dropped
    // because they repeat after short cycles in this kind of generator.
    auto next = [&](std::uint32_t n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    // Taking the coding modulo 3 and the separator modulo 2 makes all four combinations occur:
    // seed 1 is UTF-8 with tabs, 2 UTF-8 with ";;", 3 UTF-16 with tabs and 6 UTF-16 with ";;".
    const bool utf16 = seed % 3 == 0;
    const std::string sep = seed % 2 ? "\t" : ";;";
    const char* const ends[] = {"\r\n", "\n", "\r"};
    std::vector<std::string> lines;
    std::vector<int> endKinds;
    std::string text;
    for (int l = 0, count = 3 + static_cast<int>(next(8)); l < count; ++l) {
      // Short, just under or over the limit (in the file's bytes), or several chunks long.
      const std::size_t unit = utf16 ? 2 : 1;
      const std::size_t sizes[] = {next(200), kLimit / unit - 3 + next(6), 65530 / unit + next(12),
                                   200000 + next(100000)};
      const std::size_t length = sizes[next(4)];
      std::string line;
      while (line.size() < length) {
        const std::uint32_t pick = next(10);
        // Two picks in ten add a separator and one adds a single ";", which must not count when
        // the separator is ";;" but can form runs such as ";;;".
        line += pick < 2 ? sep : pick < 3 ? std::string(";") : std::string(1, static_cast<char>('a' + next(26)));
      }
      // A two-character separator can overshoot the length by one; cutting it also produces lines
      // that end in half a separator.
      line.resize(length);
      lines.push_back(line);
      const int end = static_cast<int>(next(3));
      endKinds.push_back(end);
      text += line + ends[end];
    }
    const std::string bytes = utf16 ? std::string("\xFF\xFE", 2) + platform::encoding::Utf8ToUtf16le(text) : text;
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, bytes));
    CTextFileReader in;
    ASSERT_TRUE(in.Open(path));
    // Both settings are made before the first ReadLine. Lines over the limit then come back as
    // read, with empty text and the long flag, instead of their content.
    in.SetMaxLineBytes(kLimit);
    in.SkipLongLines(sep);
    std::string got;
    // The two signature bytes belong to no line, so the total starts with them.
    std::int64_t taken = 0, total = utf16 ? 2 : 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      ASSERT_TRUE(in.ReadLine(got, &taken)) << "line " << l << ": " << in.GetLastError();
      total += taken;
      // The limit applies to the bytes in the file, without the line end, and a line exactly at it
      // is still returned: 35000 UTF-16 characters are 70000 bytes and fit, 35001 are flagged.
      const std::size_t size = lines[l].size() * (utf16 ? 2 : 1);
      if (size <= kLimit) {
        EXPECT_FALSE(in.LastLineWasLong()) << "line " << l;
        // Used only for the failure message, which gives the place of the first difference instead
        // of printing tens of thousands of characters. Passing both ends keeps the comparison
        // within the shorter text.
        const auto differs = std::mismatch(got.begin(), got.end(), lines[l].begin(), lines[l].end());
        EXPECT_TRUE(got == lines[l]) << "line " << l << ": " << got.size() << " characters read of "
                                     << lines[l].size() << ", first difference at "
                                     << (differs.first - got.begin()) << ", line end " << endKinds[l];
        continue;
      }
      EXPECT_TRUE(in.LastLineWasLong()) << "line " << l << ", " << size << " bytes";
      EXPECT_TRUE(got.empty());
      // One field more than there are separators. The search resumes after the whole separator, so
      // ";;;;" is two separators and three fields, while ";;;" is one separator followed by a
      // plain ";". The reader must count in the same way even when a separator is split between
      // chunks.
      std::uint64_t fields = 1;
      for (std::size_t at = lines[l].find(sep); at != std::string::npos; at = lines[l].find(sep, at + sep.size()))
        ++fields;
      EXPECT_EQ(in.LongLineFields(), fields) << "line " << l;
    }
    EXPECT_FALSE(in.ReadLine(got));
    // ReadLine returns false both at the end and on an error; the empty error text tells that this
    // was the end.
    EXPECT_TRUE(in.GetLastError().empty()) << in.GetLastError();
    EXPECT_EQ(total, static_cast<std::int64_t>(bytes.size()));
  }
}
