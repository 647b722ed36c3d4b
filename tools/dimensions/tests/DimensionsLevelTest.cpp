// Loops read as levels: sources written by test code with counter loops and
// loops in loops, imported column-wise and interview by interview, against
// what was written; the level pass's failures and the grid fallback; the
// interview import's two readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <random>

#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/dimensions/DimensionsColumnImport.h"
#include "tools/dimensions/DimensionsImport.h"
#include "tools/dimensions/DimensionsProvider.h"
#include "tools/dimensions/MdmDocument.h"

using namespace nuvratools::dimensions;
using nuvratools::CDBStructureInverted;
using nuvratools::CInvertedDB;

namespace leveltest {

// The value is the number an INSERT writes between braces for a category: Item("z1", 41) is
// answered with {41}. Table loop items are addressed by name instead, as in L[{a}].
SMdmElement Item(const std::string& name, std::int32_t value) {
  SMdmElement e;
  e.name = name;
  e.value = value;
  return e;
}

SMdmField Field(const std::string& name, std::int32_t type, std::vector<SMdmElement> elements = {}) {
  SMdmField f;
  f.name = name;
  f.dataType = type;
  f.elements = std::move(elements);
  return f;
}

// Kind 1 is used here for counter loops, which take no items and whose iterations are written
// {C1}, {C2}; kind 2 is used for table loops, whose iterations are the items given.
SMdmField Loop(const std::string& name, std::int32_t kind, std::vector<SMdmField> fields,
               std::vector<SMdmElement> items = {}) {
  SMdmField f;
  f.kind = kMdmLoop;
  f.name = name;
  f.loopKind = kind;
  f.levelCode = 1;
  f.fields = std::move(fields);
  f.elements = std::move(items);
  return f;
}

SMdmField Block(const std::string& name, std::vector<SMdmField> fields) {
  SMdmField f;
  f.kind = kMdmBlock;
  f.name = name;
  f.fields = std::move(fields);
  return f;
}

// Owns one temporary folder that holds the source and the surveys imported from it. The folder
// goes when the object leaves scope, so reading back has to happen while the SSource is alive.
struct SSource {
  std::string dir = platform::files::CreateTempFolder("dimlevel");
  std::string connection;
  CDimensionsProvider provider;
  ~SSource() { platform::files::RemoveFolder(dir); }
  // Takes the document by value because the language is filled in here. The metadata must be saved
  // before the provider opens, since the connection string names that file as its catalog.
  // ASSERT_TRUE needs a void function, so a failure shows in the test result and not in a return
  // value.
  void Open(SMdmDocument d) {
    d.languages = {"FRA"};
    d.currentLanguage = "FRA";
    std::string error;
    ASSERT_TRUE(SaveMdmDocument(d, dir + "/s.mdd", error)) << error;
    connection = "Provider=mrOleDB.Provider.2;Data Source=mrDataFileDsc;Initial Catalog=" + dir + "/s.mdd";
    SProviderError e;
    ASSERT_TRUE(provider.Open(connection, e)) << e.description;
  }
  // Both strings go into the SQL as they stand. Callers quote text themselves and double an
  // apostrophe: 't''1' stores t'1.
  void Insert(const std::string& columns, const std::string& values) {
    SRecordset r;
    SProviderError e;
    ASSERT_TRUE(provider.Execute("INSERT INTO vdata (" + columns + ") VALUES (" + values + ")", r, e)) << e.description;
  }
  // The target is a bare file name, placed in the temporary folder. Passing an empty id asks for
  // an import without an id variable.
  SDimensionsImportArgs Args(const std::string& target, const std::string& id = "RespondentSerial") const {
    SDimensionsImportArgs a;
    a.connection = connection;
    a.target = dir + "/" + target;
    a.idVariable = id;
    return a;
  }
};

// Gives the shortest text that reads back as the same double: 5.0 becomes "5" and 12.5 stays
// "12.5". Written and imported numbers both pass through here, so they can be compared as strings.
std::string Number(double d) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

// What an interview holds, by loop item (counter number or table position) and shortcut.
std::map<std::string, std::string> View(const CQuestionnaire& q, const CMasqueSaisie& m) {
  std::map<std::string, std::string> view;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    // Iterations are skipped as entries of their own; they come in below as the prefix of the
    // answers under them.
    if (r.IsIteration() || r.GetQuestionIndex() < 0 || !r.EstTypeReponseLisible()) continue;
    const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
    if (question.GetTypeElement() != nuv::kElementQuestion) continue;
    std::string key = question.GetShortcut();
    bool reachable = true;
    // Climbs from the answer to the root and puts each iteration in front of the key. R in the
    // second run of M under item b goes from "R" to "M2.R" to "L1.M2.R". Parents that are not
    // iterations add nothing.
    for (int p = r.GetParent(); p >= 0; p = m.GetReponse(p).GetParent()) {
      const CReponse& up = m.GetReponse(p);
      if (!up.IsIteration()) continue;
      // One unreadable iteration anywhere above drops the answer, even if the answer itself is
      // readable.
      if (!up.EstTypeReponseLisible()) reachable = false;
      const CQuestion& loop = q.GetQuestion(up.GetQuestionIndex());
      // A counter loop's iteration code is its number, starting at 1 in these tests. In other
      // loops the code is looked up and replaced by the item's position, starting at 0, so a, b, c
      // give L0, L1, L2.
      int position = up.m_iterationCode;
      if (loop.GetTypeQuestion() != nuv::kLoopCounter) loop.FindModaliteById(up.m_iterationCode, position);
      key = loop.GetShortcut() + std::to_string(position) + "." + key;
    }
    if (!reachable) continue;
    std::string value;
    // Categories are noted by position, so the expected views need not know the codes stored in
    // the survey. With z1 and z2 both ticked the value is "0,1,", trailing comma included.
    if (question.EstAModalite()) {
      for (std::int32_t c : r.GetCodes()) {
        int position = -1;
        question.FindModaliteById(c, position);
        value += std::to_string(position) + ",";
      }
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      // Parsing and printing again removes differences in how the number was stored. Text that
      // does not parse leaves d at 0 and would show as "0", not as a missing answer.
      double d = 0;
      std::from_chars(r.GetReponse().data(), r.GetReponse().data() + r.GetReponse().size(), d);
      value = Number(d);
    } else {
      value = r.GetReponse();
    }
    // An empty answer leaves no key, so a category written as {} and a question never written look
    // the same. The expected maps follow the same rule.
    if (!value.empty()) view[key] = value;
  }
  return view;
}

using CViews = std::map<std::int32_t, std::map<std::string, std::string>>;

// Reads a survey made by the interview import and keys the views by source id. An id that is not
// found has no entry, so a later at() throws; callers that compare sizes first get a clearer
// failure.
CViews ReadInterviews(const std::string& path, const std::vector<std::int32_t>& ids) {
  CViews out;
  CQuestionnaire q;
  EXPECT_TRUE(q.Read(path)) << q.GetLastError();
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(true)) << db.GetLastError();
  // The interviews are numbered by the survey; the source's id is their seed.
  std::vector<std::int32_t> numbers, seeds, agents;
  std::vector<std::uint8_t> completed;
  EXPECT_TRUE(db.GetInterviewIds(numbers, seeds, agents, completed)) << db.GetLastError();
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (std::find(ids.begin(), ids.end(), seeds[k]) == ids.end()) continue;
    CMasqueSaisie m(&q);
    EXPECT_TRUE(db.ReadMasque(m, numbers[k], false)) << path << " " << numbers[k] << ": " << db.GetLastError();
    out[seeds[k]] = View(q, m);
  }
  return out;
}

// Reads a survey made by the column import, where the source id addresses the interview directly.
// The header comes first because its mode is needed to construct the database. Each requested id
// gets an entry, even when its read fails, so the map's size proves nothing about the reads.
CViews ReadStore(const std::string& path, const std::vector<std::int32_t>& ids) {
  CViews out;
  CQuestionnaire q;
  EXPECT_TRUE(q.Read(path)) << q.GetLastError();
  std::int32_t count = 0, mode = 0;
  EXPECT_TRUE(CInvertedDB::ReadStoreHeader(path, count, mode));
  CDBStructureInverted db(path, mode);
  EXPECT_TRUE(db.Open(true)) << db.GetLastError();
  for (std::int32_t id : ids) {
    CMasqueSaisie m(&q);
    EXPECT_TRUE(db.ReadMasque(m, id, false)) << path << " " << id << ": " << db.GetLastError();
    out[id] = View(q, m);
  }
  return out;
}

// N; counter K > (Z closed, T text); table L (a, b, c) > (Q, counter M > R).
SMdmDocument LoopDocument() {
  // The order of the fields matters: the failure test reaches K as fields[1]. The values 41 and 42
  // are repeated as literals in the INSERTs below.
  SMdmDocument d;
  d.fields = {Field("N", kMdmLong),
              Loop("K", 1, {Field("Z", kMdmCategorical, {Item("z1", 41), Item("z2", 42)}), Field("T", kMdmText)}),
              Loop("L", 2, {Field("Q", kMdmLong), Loop("M", 1, {Field("R", kMdmDouble)})},
                   {Item("a", 21), Item("b", 22), Item("c", 23)})};
  return d;
}

}  // namespace leveltest

using namespace leveltest;

// Writes twelve random interviews per seed while building the view expected of each, then imports
// the same source by column and by interview. Both results must equal what was written, so an
// error shared by the two imports is caught as well.
TEST(DimensionsLevelPass, CounterAndNestedLoopsComeBackByBothRoads) {
  for (unsigned seed : {3501u, 3502u, 3503u}) {
    SSource s;
    s.Open(LoopDocument());
    std::mt19937 rng(seed);
    // The raw generator output is reduced by modulo because the standard fixes the mt19937
    // sequence but not the results of its distributions. A seed thus gives the same interviews on
    // any platform.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    CViews want;
    std::vector<std::int32_t> ids;
    // Starts at 1, so a source without a single run of K would still be expected to give a maximum
    // of 1.
    int longest = 1;
    for (int c = 0; c < 12; ++c) {
      const std::int32_t id = 100 - 7 * c;  // written in descending order
      ids.push_back(id);
      // Creates the entry even if nothing gets written for this id, so an interview without
      // answers is expected as an empty view. References into a std::map stay valid while later
      // ids are added.
      auto& w = want[id];
      std::string cols = "RespondentSerial", vals = std::to_string(id);
      // Adds a column to the INSERT and, unless the image is empty, the same answer to the
      // expected view under the key that View would build. An empty image means the column is
      // written but no answer should come back.
      auto put = [&](const std::string& column, const std::string& value, const std::string& key,
                     const std::string& image) {
        cols += "," + column;
        vals += "," + value;
        if (!image.empty()) w[key] = image;
      };
      if (pick(4)) {
        const int n = pick(1000) - 500;
        put("N", std::to_string(n), "N", Number(n));
      }
      // Zero to three runs. A run counts towards longest even when it holds nothing but {} for Z,
      // since the column of that iteration is still written.
      const int runs = pick(4);
      longest = std::max(longest, runs);
      for (int k = 1; k <= runs; ++k) {
        const std::string it = "K[{C" + std::to_string(k) + "}].";
        const int z = pick(4);
        // The four draws give {41}, {42}, {41,42} and {}, expected as "0,", "1,", "0,1," and no
        // answer at all.
        put(it + "Z", z == 0 ? "{41}" : z == 1 ? "{42}" : z == 2 ? "{41,42}" : "{}", "K" + std::to_string(k) + ".Z",
            z == 0 ? "0," : z == 1 ? "1," : z == 2 ? "0,1," : "");
        if (pick(2)) put(it + "T", "'t''" + std::to_string(k) + "'", "K" + std::to_string(k) + ".T", "t'" + std::to_string(k));
      }
      const char* items[] = {"a", "b", "c"};
      for (int item = 0; item < 3; ++item) {
        // About a third of the table items are left out, which gives gaps such as L0 and L2
        // without L1. An import that numbered the items by order of arrival would fail here.
        if (pick(3) == 0) continue;
        const std::string it = std::string("L[{") + items[item] + "}].", key = "L" + std::to_string(item) + ".";
        const int qv = pick(90);
        put(it + "Q", std::to_string(qv), key + "Q", Number(qv));
        for (int m = 1, runs = pick(3); m <= runs; ++m) {
          // Eighths are exact in binary and short in decimal, for example 399 / 8 = 49.875, so the
          // value survives the trip through SQL text unchanged.
          const double r = pick(400) / 8.0;
          put(it + "M[{C" + std::to_string(m) + "}].R", Number(r), key + "M" + std::to_string(m) + ".R", Number(r));
        }
      }
      s.Insert(cols, vals);
    }
    SDimensionsImportResult byColumn, byInterview;
    ASSERT_TRUE(ImportDimensionsColumns(s.Args("c.qes"), byColumn)) << byColumn.messages.back();
    ASSERT_TRUE(ImportDimensionsInterviews(s.Args("i.qes"), byInterview)) << byInterview.messages.back();
    EXPECT_EQ(byColumn.messages.back(), "12 interview(s) importée(s)");
    // The success line must be alone in the log, so a level that was skipped with a message fails
    // the test here, before the answers are compared.
    EXPECT_EQ(byColumn.messages.size(), 1u) << byColumn.messages.front();
    EXPECT_EQ(byInterview.messages.size(), 1u) << byInterview.messages.front();
    const CViews viaColumn = ReadStore(s.dir + "/c.qes", ids), viaInterview = ReadInterviews(s.dir + "/i.qes", ids);
    int inLoops = 0;
    ASSERT_EQ(viaColumn.size(), ids.size()) << "seed " << seed;
    ASSERT_EQ(viaInterview.size(), ids.size()) << "seed " << seed;
    for (std::int32_t id : ids) {
      EXPECT_EQ(viaInterview.at(id), want[id]) << "seed " << seed << " id " << id;
      EXPECT_EQ(viaColumn.at(id), want[id]) << "seed " << seed << " id " << id;
      // Keys with a dot are answers inside loops. The floor of 20 below keeps the comparison from
      // passing on data that hardly touches the loops.
      for (const auto& [key, value] : want[id]) inLoops += key.find('.') != std::string::npos;
    }
    EXPECT_GT(inLoops, 20) << "seed " << seed;
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(s.dir + "/c.qes"));
    EXPECT_EQ(q.GetQuestion(q.FindQuestionByShortcut("K")).GetTypeQuestion(), nuv::kLoopCounter);
    // A counter loop's maximum is its largest iteration in the source.
    EXPECT_EQ(q.GetQuestion(q.FindQuestionByShortcut("K")).GetNbMaxReponse(), longest) << "seed " << seed;
  }
}

TEST(DimensionsLevelPass, FailuresAndTheGridFallback) {
  // Each row is one source, the one message expected besides the success line and that message's
  // code. The code also selects the INSERT shape further down: -10 stands for the source that has
  // A1.
  struct Row {
    const char* name;
    SMdmDocument doc;
    std::string id;
    int expandLevel;
    std::string message;  // the report before the success line, "" for none
    std::int32_t code;
  };
  SMdmDocument ghost = LoopDocument();
  // Five questions in K: the second batch names a column the provider refuses.
  ghost.fields[1].fields.insert(ghost.fields[1].fields.begin(), {Field("A1", kMdmLong), Field("A2", kMdmLong)});
  // The bracket inside the name ends the quoted identifier too early in [Gh]ost], which is what
  // makes the query fail.
  ghost.fields[1].fields.push_back(Field("Gh]ost", kMdmLong));
  SMdmDocument inBlock = LoopDocument();
  // The braces copy K into a new vector before the assignment overwrites fields[1], so the block
  // really holds the old loop.
  inBlock.fields[1] = Block("B", {inBlock.fields[1]});  // hdata.K is not a level of this source
  SMdmDocument grid;
  grid.fields = {Field("N", kMdmLong), Block("B", {Loop("G", 2, {Field("W", kMdmLong)}, {Item("g1", 51), Item("g2", 52)})})};
  const Row rows[] = {
      {"no id", LoopDocument(), "", 0,
       "Sans ID, les données hiérarchiques ne peuvent pas être importées. Ces questions ont été sautées : Z, T, Q, R",
       -8},
      {"unreadable level", inBlock, "RespondentSerial", 0, "Ne peut pas lire le niveau 'K'!", -8},
      {"refused batch", ghost, "RespondentSerial", 0,
       "SELECT ^.RespondentSerial,LevelId,[Gh]ost] FROM [hdata.K]", -10},
      {"grid fallback", grid, "RespondentSerial", 2, "", 0},
  };
  for (const Row& r : rows) {
    SSource s;
    s.Open(r.doc);
    // The grid case is recognised by its name, so renaming that row also means changing this
    // comparison.
    const bool isGrid = std::string(r.name) == "grid fallback";
    // Three interviews per source. The grid answers g2 alone, with 10 times the id, so that g1 can
    // be checked as absent. A loop inside a block is written with the block's name in front, as in
    // B.K[{C1}].T.
    for (int id = 1; id <= 3; ++id) {
      if (isGrid)
        s.Insert("RespondentSerial,N,B.G[{g2}].W", std::to_string(id) + "," + std::to_string(id) + "," +
                                                       std::to_string(10 * id));
      else if (r.doc.fields[1].kind == kMdmBlock)
        s.Insert("RespondentSerial,N,B.K[{C1}].T", std::to_string(id) + ",1,'x'");
      else if (r.code == -10)
        s.Insert("RespondentSerial,N,K[{C1}].T,K[{C1}].A1,L[{b}].Q", std::to_string(id) + ",1,'x',5,7");
      else
        s.Insert("RespondentSerial,N,K[{C1}].T,L[{b}].Q", std::to_string(id) + ",1,'x',7");
    }
    SDimensionsImportArgs args = s.Args("c.qes", r.id);
    args.expandLevel = r.expandLevel;
    SDimensionsImportResult result;
    // A level that cannot be read does not fail the import: it still returns true, and the loss
    // shows only in the messages and codes.
    ASSERT_TRUE(ImportDimensionsColumns(args, result)) << r.name << ": " << result.messages.back();
    // Counter loops that cannot be measured (no id, no level) are in the log too, with -6.
    ASSERT_EQ(result.codes.size(), result.messages.size());
    // Stops before the last message, which is the success line. The expected message must carry
    // the row's code, and anything else in the log must be a -6.
    for (std::size_t k = 0; k + 1 < result.messages.size(); ++k) {
      if (result.messages[k] == r.message)
        EXPECT_EQ(result.codes[k], r.code) << r.name;
      else
        EXPECT_EQ(result.codes[k], -6) << r.name << ": " << result.messages[k];
    }
    if (!r.message.empty())
      EXPECT_EQ(std::count(result.messages.begin(), result.messages.end(), r.message), 1) << r.name;
    else
      EXPECT_EQ(result.messages.size(), 1u) << r.name << ": " << result.messages.front();
    EXPECT_EQ(result.messages.back(), "3 interview(s) importée(s)") << r.name;
    const CViews back = ReadStore(args.target, {1, 2, 3});
    for (std::int32_t id = 1; id <= 3; ++id) {
      const auto& v = back.at(id);
      // The flat question must arrive in all four cases, whatever happened to the loops.
      EXPECT_EQ(v.count("N") ? v.at("N") : "", isGrid ? std::to_string(id) : "1") << r.name;
      if (isGrid) {
        // g2 is the second item, so its position is 1: interview 3 must give G1.W = 30 and no
        // G0.W.
        EXPECT_EQ(v.count("G1.W") ? v.at("G1.W") : "", std::to_string(10 * id)) << r.name;
        EXPECT_EQ(v.count("G0.W"), 0u) << r.name;
      } else if (r.code == -10) {
        // The first batch came in; the refused one is left out.
        EXPECT_EQ(v.count("K1.A1") ? v.at("K1.A1") : "", "5") << r.name;
        EXPECT_EQ(v.count("K1.T") ? v.at("K1.T") : "", "x") << r.name;
        EXPECT_EQ(v.count("L1.Q") ? v.at("L1.Q") : "", "7") << r.name;
      } else {
        // Without an id or a readable level, K's answer is missing although the source holds it.
        EXPECT_EQ(v.count("K1.T"), 0u) << r.name;
      }
    }
  }
}

// Pins the switch between the two readers at its boundary: 150 flat columns use the row reader,
// 151 do not. The question inside K is not counted, as both sources have it.
TEST(DimensionsImport, UpTo150FlatColumnsARowPerCaseThenColumnSlices) {
  for (const int width : {150, 151}) {
    SSource s;
    SMdmDocument d;
    for (int v = 0; v < width; ++v) d.fields.push_back(Field("V" + std::to_string(v), kMdmLong));
    d.fields.push_back(Loop("K", 1, {Field("Z", kMdmLong)}));
    s.Open(d);
    std::map<std::int32_t, std::map<std::string, std::string>> want;
    std::vector<std::int32_t> ids;
    const int cases = width == 150 ? 4 : 60;  // 60 cases: blocks of 51 and 9
    for (int c = 1; c <= cases; ++c) {
      std::string cols = "RespondentSerial", vals = std::to_string(c);
      // Each case fills every fifth column from an offset that moves with the case: case 1 starts
      // at V2, case 5 at V0. The value names its place, so case 3 writes 3011 in V11, and a
      // shifted column or a mixed-up case shows at once. In the wide source, cases divisible by
      // five also fill V150, the lone column of the last slice.
      for (int v = (c * 7) % 5; v < width; v += 5) {
        cols += ",V" + std::to_string(v);
        vals += "," + std::to_string(c * 1000 + v);
        want[c]["V" + std::to_string(v)] = std::to_string(c * 1000 + v);
      }
      cols += ",K[{C1}].Z";
      vals += "," + std::to_string(-c);
      want[c]["K1.Z"] = std::to_string(-c);
      s.Insert(cols, vals);
      ids.push_back(c);
    }
    SDimensionsImportResult result;
    const SDimensionsImportArgs args = s.Args("i.qes");
    ASSERT_TRUE(ImportDimensionsInterviews(args, result)) << result.messages.back();
    EXPECT_EQ(result.rowReader, width == 150);
    // Keeps the queries that list V columns or read K's level. Whatever else the import ran is
    // ignored, so the counts below concern the data reads alone.
    std::vector<std::string> reads;
    for (const std::string& sql : result.queries)
      if (sql.find(",[V") != std::string::npos || sql.find("hdata.K") != std::string::npos) reads.push_back(sql);
    if (width == 150) {
      ASSERT_EQ(reads.size(), 2u);
      EXPECT_TRUE(reads[0].starts_with("SELECT RespondentSerial,[V0],[V1],")) << reads[0];
      EXPECT_TRUE(reads[0].ends_with(",[V149] FROM hdata WHERE (RespondentSerial >= 1) and (RespondentSerial <= 4) "))
          << reads[0];
      EXPECT_EQ(reads[1], "SELECT ^.RespondentSerial,LevelId,[Z] FROM [hdata.K] WHERE ((^.RespondentSerial >= 1) and "
                          "(^.RespondentSerial <= 4))");
    } else {
      // Two blocks (ids 1..51 and 52..60), each four slices (50, 50, 50, 1) and the loop's level.
      ASSERT_EQ(reads.size(), 10u);
      // A block takes five consecutive reads: slices at 0 to 3, the level at 4. The second block
      // therefore starts at index 5. The trailing space in the bounds is part of the expected SQL.
      for (int block = 0; block < 2; ++block) {
        const std::string bounds = block == 0 ? "(RespondentSerial >= 1) and (RespondentSerial <= 51) "
                                              : "(RespondentSerial >= 52) and (RespondentSerial <= 60) ";
        const std::string* slice = &reads[static_cast<std::size_t>(block * 5)];
        EXPECT_TRUE(slice[0].starts_with("SELECT RespondentSerial,[V0],")) << slice[0];
        EXPECT_TRUE(slice[0].ends_with(",[V49] FROM hdata WHERE " + bounds)) << slice[0];
        EXPECT_TRUE(slice[2].ends_with(",[V149] FROM hdata WHERE " + bounds)) << slice[2];
        EXPECT_EQ(slice[3], "SELECT RespondentSerial,[V150] FROM hdata WHERE " + bounds);
        EXPECT_TRUE(slice[4].starts_with("SELECT ^.RespondentSerial,LevelId,[Z] FROM [hdata.K] WHERE")) << slice[4];
      }
    }
    EXPECT_EQ(result.imported, cases);
    const CViews back = ReadInterviews(args.target, ids);
    // Both readers must give the same answers, including the absence of the columns a case left
    // empty.
    for (std::int32_t id : ids) EXPECT_EQ(back.at(id), want[id]) << "width " << width << " id " << id;
  }
}

// Goes through a real import so that the estimate is taken on an interview as it is read back from
// a survey.
TEST(DimensionsImport, InterviewMemoryEstimate) {
  CQuestionnaire q;
  SMdmDocument d;
  d.fields = {Field("A", kMdmText), Field("B", kMdmLong)};
  SSource s;
  s.Open(d);
  s.Insert("RespondentSerial,A,B", "1,'abcd',12");
  SDimensionsImportResult result;
  const SDimensionsImportArgs args = s.Args("i.qes");
  ASSERT_TRUE(ImportDimensionsInterviews(args, result)) << result.messages.back();
  ASSERT_TRUE(q.Read(args.target));
  CDBStructure db(args.target);
  ASSERT_TRUE(db.Open(true));
  CMasqueSaisie m(&q);
  // The 1 is the survey's own number for its single interview; here it equals the source id.
  ASSERT_TRUE(db.ReadMasque(m, 1, false));
  // The slot count is taken from the interview, so the check does not depend on how many entries
  // the survey adds to the two questions. With 3 slots the estimate would be 460 + 156 + 2 x 18 =
  // 652.
  const std::uint32_t slots = static_cast<std::uint32_t>(m.GetNbreReponse());
  // 460 + 52 a slot + 2 x (text + 4) a slot: "abcd" and "12".
  EXPECT_EQ(EstimateInterviewMemory(m), 460 + 52 * slots + 2 * (4 * slots + 4 + 2));
}

// The import must fail with -5 at the very end and leave the folder as it was: the old data back
// under its name, no entry starting with a tilde, and no success line in the log.
TEST(DimensionsColumnImport, AFailedMoveIntoPlacePutsTheOldSurveyBack) {
  SSource s;
  SMdmDocument d;
  d.fields = {Field("N", kMdmLong)};
  s.Open(d);
  s.Insert("RespondentSerial,N", "1,5");
  // The survey's name is taken by a folder: the new survey file cannot come in.
  const SDimensionsImportArgs args = s.Args("taken.qes");
  ASSERT_TRUE(platform::files::CreateFolders(args.target));
  // Plays the data of a survey already there. The mark inside tells the old folder from a new one
  // created under the same name.
  ASSERT_TRUE(platform::files::CreateFolders(s.dir + "/taken.dat"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(s.dir + "/taken.dat/mark", "old"));
  SDimensionsImportResult result;
  EXPECT_FALSE(ImportDimensionsColumns(args, result));
  EXPECT_EQ(result.code, -5);
  std::string mark;
  EXPECT_TRUE(platform::files::ReadFile(s.dir + "/taken.dat/mark", mark));
  EXPECT_EQ(mark, "old");
  EXPECT_TRUE(platform::files::FolderExists(args.target));
  // Looks at the direct entries of the folder only, which is where the target and its data folder
  // are.
  for (const auto& e : std::filesystem::directory_iterator(s.dir))
    EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
  for (const std::string& m : result.messages) EXPECT_EQ(m.find("importée(s)"), std::string::npos) << m;
}

// With three questions per item, 4 and 33 items give 12 and 99 columns, read by one query. 34
// items give 102, read as 30 + 30 + 30 + 12.
TEST(DimensionsColumnImport, LoopRunsReadWholeOrInSlicesOfThirty) {
  struct Row {
    int items;           // of the table loop; 3 questions each
    std::vector<int> widths;  // columns per loop query
  };
  const Row rows[] = {{4, {12}}, {33, {99}}, {34, {30, 30, 30, 12}}};
  for (const Row& r : rows) {
    SSource s;
    SMdmDocument d;
    std::vector<SMdmElement> items;
    for (int k = 0; k < r.items; ++k) items.push_back(Item("i" + std::to_string(k), 100 + k));
    d.fields = {Field("N", kMdmLong),
                Loop("L", 2, {Field("A", kMdmLong), Field("B", kMdmText), Field("C", kMdmLong)}, items)};
    s.Open(d);
    // Just the last question of the last item is answered. With 34 items that is column 102, the
    // end of the fourth slice, so a dropped or misplaced final slice loses the value.
    for (int id = 1; id <= 2; ++id)
      s.Insert("RespondentSerial,N,L[{i" + std::to_string(r.items - 1) + "}].C",
               std::to_string(id) + "," + std::to_string(id) + "," + std::to_string(10 * id));
    SDimensionsImportResult result;
    const SDimensionsImportArgs args = s.Args("c.qes");
    ASSERT_TRUE(ImportDimensionsColumns(args, result)) << result.messages.back();
    // A query for the id and n columns has n commas, so the comma count is the width. This holds
    // as long as no other part of the query contains a comma.
    std::vector<int> widths;
    for (const std::string& sql : result.queries)
      if (sql.find("FROM vdata") != std::string::npos && sql.find("L[{") != std::string::npos)
        widths.push_back(static_cast<int>(std::count(sql.begin(), sql.end(), ',')));  // the id and its columns
    EXPECT_EQ(widths, r.widths) << r.items;
    const CViews back = ReadStore(args.target, {1, 2});
    for (std::int32_t id = 1; id <= 2; ++id) {
      const std::string key = "L" + std::to_string(r.items - 1) + ".C";
      EXPECT_EQ(back.at(id).count(key) ? back.at(id).at(key) : "", std::to_string(10 * id)) << r.items;
    }
  }
}

// Both readers must treat the listed values as no answer, for an integer as well as a negative
// decimal. Interview 4 never had an N and must look the same as 2 and 3.
TEST(DimensionsImport, NumericDontKnowValuesAreNoAnswer) {
  for (const bool wide : {false, true}) {
    SSource s;
    SMdmDocument d;
    d.fields = {Field("N", kMdmDouble)};
    // N plus 150 more columns makes 151, one past the row reader's limit; without them the source
    // has a single flat column.
    for (int v = 0; wide && v < 150; ++v) d.fields.push_back(Field("W" + std::to_string(v), kMdmLong));
    s.Open(d);
    s.Insert("RespondentSerial,N", "1,5");
    s.Insert("RespondentSerial,N", "2,7777");
    s.Insert("RespondentSerial,N", "3,-1.5");
    s.Insert("RespondentSerial", "4");
    SDimensionsImportArgs args = s.Args("i.qes");
    args.numericDk = "7777;-1.5";
    SDimensionsImportResult result;
    ASSERT_TRUE(ImportDimensionsInterviews(args, result)) << result.messages.back();
    EXPECT_EQ(result.rowReader, !wide);
    const CViews back = ReadInterviews(args.target, {1, 2, 3, 4});
    // An interview whose sole answer was dropped must still be imported. Checking the size first
    // also keeps the at() calls below from throwing.
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back.at(1).count("N") ? back.at(1).at("N") : "", "5") << wide;
    for (std::int32_t id : {2, 3, 4}) EXPECT_EQ(back.at(id).count("N"), 0u) << wide << " " << id;
  }
}
