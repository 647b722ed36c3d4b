// The Triple-S export: the text metadata compared with a hand-written file,
// the XML read back and checked by xmllint in both encodings, a metadata
// file that cannot be written failing before any data, and seeded surveys
// whose variables come back from the XML and fit every data line.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>

#include "MapFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "tools/shell/IniFile.h"
#include "tools/triples/TripleS.h"

using namespace nuvratools;
using namespace maptest;

namespace {

// The map is built from a raw pointer to the questionnaire that s owns. Declared second, it is
// destroyed first, so the pointer outlives its user. Keep this order.
struct SmallSurvey {
  Survey s;
  std::unique_ptr<CDataMap> map;
};

// Builds a survey of four questions and three interviews, then lays its map out by hand, so the
// positions expected by the tests depend on the place calls below and not on any generated layout.
SmallSurvey MakeSmall(const std::string& name) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  // The space and the dash in the name are there to be replaced: the export must give Q1_a_b.
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "Q1 a-b", 3);
  s->m_allowDK = true;
  // The quotes and the line break have no plain form inside a quoted label. The metadata must
  // carry them as {"} and {0a}.
  s->SetLongCaption(1036, "Dit \"oui\"\nou non");
  const char* captions[] = {"Un", "Cinq", "Trois"};
  // The third code is left empty on purpose. The export then has to find a code by itself, and the
  // tests expect 3 for "Trois" beside the explicit 1 and 5.
  const char* codes[] = {"1", "5", ""};
  for (int i = 0; i < 3; ++i) {
    s->GetAdrModalite(i)->SetShortCaption(1036, captions[i]);
    s->GetAdrModalite(i)->SetEntryCode(codes[i]);
  }
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 4);
  // At most three responses in a column of six characters gives three subfields of two, which the
  // text form writes as SPREAD 3 OF 2.
  m->m_multiple = true, m->m_maxResponses = 3;
  for (int i = 0; i < 4; ++i) {
    m->GetAdrModalite(i)->SetShortCaption(1036, "m" + std::to_string(i + 1));
    m->GetAdrModalite(i)->SetEntryCode("");
  }
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 4, kElementQuestion, kTypeOpen, 1, "O");
  q->PreparerSaisie();
  // owned keeps the interviews alive while raw lends them to WriteSurvey, which takes plain
  // pointers. Both vectors are dropped when this function returns.
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < 3; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    owned.back()->Creer(1, 0, false);
    raw.push_back(owned.back().get());
  }
  // The questionnaire is moved into the survey here, so q must not be used afterwards. That is why
  // the map below is made from out.s.q, and only once out exists.
  SmallSurvey out{WriteSurvey(name, std::move(q), raw), nullptr};
  out.map = std::make_unique<CDataMap>(out.s.q.get(), out.s.path, 0);
  out.map->LoadDefinition();
  // Positions count from 1 and each column starts where the one before ends: 1, then 2 to 7, 8 to
  // 15 and 16 to 20. The record is therefore 20 characters long, a figure the data size check
  // relies on. Changing one length means moving all the starts after it.
  auto place = [&](int i, std::int32_t start, std::int32_t length) {
    CDataMapCol& c = out.map->GetColumn(i);
    c.exported = true, c.start = start, c.length = length, c.binary = false, c.spacing = 0;
  };
  place(0, 1, 1);
  place(1, 2, 6);
  place(2, 8, 8);
  place(3, 16, 5);
  return out;
}

// Every kind of variable: entry codes used (1, 5, empty) and not usable
// (01 and 1: positions), other specify, no reply, a score, a multiple in
// subfields and one binary, quantities with and without their no-reply
// flag and bounds, open and date, and a closed question inside a loop whose
// label names the loop.
SmallSurvey MakeFull(const std::string& name) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
  // The two flags each add a value to the three responses: 6 for "other", one more than the
  // greatest entry code 5, and 0 for no reply.
  s->m_allowDK = true, s->m_semiOpen = true;
  s->SetLongCaption(1036, "Dit \"oui\"\nou\tnon");
  const char* sCodes[] = {"1", "5", ""};
  const char* sCaptions[] = {"Un", "Cinq \"5\"", "Trois & <3>"};
  for (int i = 0; i < 3; ++i) {
    s->GetAdrModalite(i)->SetShortCaption(1036, sCaptions[i]);
    s->GetAdrModalite(i)->SetEntryCode(sCodes[i]);
  }
  // Only the XML form carries this score, as score="2.5" on code 5. After an import it is what
  // makes the question a scale again.
  s->GetAdrModalite(1)->m_value = 2.5;
  CQuestion* p = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "P", 2);
  // "01" and "1" differ as text but are equal as numbers, so they cannot tell the responses apart.
  // Both forms are expected to fall back on 1 and 2.
  p->GetAdrModalite(0)->SetEntryCode("01");
  p->GetAdrModalite(1)->SetEntryCode("1");
  CQuestion* m = Add(*q, 3, kElementQuestion, kTypeClosed, 1, "M", 4);
  m->m_multiple = true, m->m_maxResponses = 3;
  for (int i = 0; i < 4; ++i) m->GetAdrModalite(i)->SetEntryCode("");
  CQuestion* b = Add(*q, 4, kElementQuestion, kTypeClosed, 1, "B", 3);
  // The limit of two responses does not set the width of a binary column: it needs one position
  // for each of the three responses, hence 10 to 12.
  b->m_multiple = true, b->m_maxResponses = 2;
  SetEntryCodes(*b);
  Add(*q, 5, kElementQuestion, kTypeNumeric, 1, "N")->m_allowDK = true;
  CQuestion* age = Add(*q, 6, kElementQuestion, kTypeNumeric, 1, "AGE");
  // These bounds replace the widest range the column could hold. No no-reply flag is set, which is
  // what separates the two forms: the text gives 18.00 TO 99.00 with a special value, the XML
  // gives 18 to 99 without one.
  age->m_minimum = 18, age->m_maximum = 99;
  Add(*q, 7, kElementQuestion, kTypeOpen, 1, "O");
  Add(*q, 8, kElementQuestion, kTypeDate, 1, "D");
  // The loop takes no column of its own, so ten questions make nine columns. Its two iterations
  // repeat TQ, whose single column of one character therefore yields two variables, at 39 and 40.
  CQuestion* t = Add(*q, 9, kElementLoop, kLoopTable, 1, "T", 2);
  t->m_maxResponses = 2;
  t->GetAdrModalite(0)->SetShortCaption(1036, "Marque A");
  t->GetAdrModalite(1)->SetShortCaption(1036, "Marque B");
  SetEntryCodes(*t);
  CQuestion* tq = Add(*q, 10, kElementQuestion, kTypeClosed, 2, "TQ", 2);
  tq->SetLongCaption(1036, "Note de ??T??");
  SetEntryCodes(*tq);
  q->PreparerSaisie();
  // No interview is stored: this survey serves to compare metadata, and the data file is not
  // looked at.
  SmallSurvey out{WriteSurvey(name, std::move(q), {}), nullptr};
  out.map = std::make_unique<CDataMap>(out.s.q.get(), out.s.path, 0);
  out.map->LoadDefinition();
  // start, length; a binary multiple, the spacing of the one in subfields left 0.
  const std::int32_t places[][2] = {{1, 2}, {3, 1}, {4, 6}, {10, 3}, {13, 8}, {21, 3}, {24, 5}, {29, 10}, {39, 1}};
  // The table is read by column index, so it needs one row for each column, in question order. A
  // question added above needs its row here, and the binary index 3 must still point at B.
  for (int i = 0; i < out.map->GetColumnCount(); ++i) {
    CDataMapCol& c = out.map->GetColumn(i);
    c.exported = true, c.start = places[i][0], c.length = places[i][1], c.binary = i == 3, c.spacing = 0;
  }
  return out;
}

// Common export settings. Date and time are fixed because they are written into the metadata,
// which is compared byte for byte. Format 0 is the text form and 1 the XML form; 2 is used to
// check that an unknown format is refused.
STripleSExport How(int format) {
  STripleSExport h;
  h.format = format;
  h.language = 1036;
  h.shortCaptions = false;
  h.date = "17/12/2026";
  h.time = "14:05";
  return h;
}

// True when the shell command exits with zero. A machine without xmllint also gives a non-zero
// status, so false means either rejected or not installed. The path stands between single quotes
// and must not contain one itself.
bool XmlLintAccepts(const std::string& path) {
  return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

}  // namespace

// Compares the whole file with a literal, so that any change in order, tabs, line ends or number
// format shows up.
TEST(TripleSExport, TextMetadataAsHandWritten) {
  SmallSurvey t = MakeSmall("triples_text.qes");
  const std::string path = PathOf("small.sss");
  CTripleSTools tools;
  ASSERT_TRUE(tools.Export(path, *t.s.data, *t.s.q, *t.map, t.s.ids, How(0))) << tools.GetLastError();
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  std::string dk;
  // The text form is written in the ANSI code page while captions are held in UTF-8, so the
  // no-reply caption is converted before it is put among the expected bytes. The \xE9 escapes
  // below are the same encoding written by hand.
  ASSERT_TRUE(platform::encoding::Utf8ToAnsi(t.s.q->GetDKCaption(1036), dk));
  // The range of N follows from its 8 columns: 99999.99 fills them with five digits, a point and
  // two decimals, and the sign costs the lower bound one digit, -9999.99. N has no no-reply flag
  // here, yet the text form still declares the special value.
  const std::string expected =
      "SSS\r\nVERSION 1.1\r\n\tDATE \"17/12/2026\"\r\n\tTIME \"14:05\"\r\n\tORIGIN \"NuvraTools v1.0\"\r\n"
      "\tSURVEY\r\n\t\tRECORD A\r\n"
      "\t\t\tVARIABLE 1\r\n\t\t\t\tNAME \"Q1_a_b\"\r\n\t\t\t\tLABEL \"Dit {\"}oui{\"}{0a}ou non\"\r\n"
      "\t\t\t\tTYPE SINGLE\r\n\t\t\t\tPOSITION 1 TO 1\r\n\t\t\t\tVALUES\r\n"
      "\t\t\t\t\t1 \"Un\"\r\n\t\t\t\t\t5 \"Cinq\"\r\n\t\t\t\t\t3 \"Trois\"\r\n\t\t\t\t\t0 \"" + dk + "\"\r\n"
      "\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 2\r\n\t\t\t\tNAME \"M\"\r\n\t\t\t\tLABEL \"Libell\xE9 M\"\r\n\t\t\t\tTYPE MULTIPLE\r\n"
      "\t\t\t\tPOSITION 2 TO 7\r\n\t\t\t\tSPREAD 3 OF 2\r\n\t\t\t\tVALUES\r\n"
      // Empty entry codes: the responses' own codes (4 to 7), as the data writer puts them.
      "\t\t\t\t\t4 \"m1\"\r\n\t\t\t\t\t5 \"m2\"\r\n\t\t\t\t\t6 \"m3\"\r\n\t\t\t\t\t7 \"m4\"\r\n"
      "\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 3\r\n\t\t\t\tNAME \"N\"\r\n\t\t\t\tLABEL \"Libell\xE9 N\"\r\n\t\t\t\tTYPE QUANTITY\r\n"
      "\t\t\t\tPOSITION 8 TO 15\r\n\t\t\t\tVALUES\r\n\t\t\t\t\t-9999.99 TO 99999.99 WITH\r\n"
      "\t\t\t\t\t-999999.99 \"" + dk + "\" SPECIAL\r\n\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 4\r\n\t\t\t\tNAME \"O\"\r\n\t\t\t\tLABEL \"Libell\xE9 O\"\r\n\t\t\t\tTYPE CHARACTER\r\n"
      "\t\t\t\tPOSITION 16 TO 20\r\n\t\t\t\tSIZE 5\r\n\t\t\tEND VARIABLE\r\n"
      "\t\tEND RECORD\r\n\tEND SURVEY\r\nEND SSS\r\n";
  EXPECT_EQ(bytes, expected);
  // The data beside it: one line of 20 per interview.
  std::string data;
  // The data file takes the metadata's name with the extension .asc. Each line is 20 characters
  // and two for the line end, so three interviews make 66 bytes.
  ASSERT_TRUE(platform::files::ReadFile(PathOf("small.asc"), data));
  EXPECT_EQ(data.size(), 3u * 22u);
}

TEST(TripleSExport, XmlInBothEncodingsReadsBackAndPassesXmllint) {
  SmallSurvey t = MakeSmall("triples_xml.qes");
  for (bool unicode : {false, true}) {
    const std::string path = PathOf(unicode ? "small16.xml" : "small8.xml");
    STripleSExport how = How(1);
    how.unicodeXml = unicode;
    CTripleSTools tools;
    ASSERT_TRUE(tools.Export(path, *t.s.data, *t.s.q, *t.map, t.s.ids, how)) << tools.GetLastError();
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(path, bytes));
    // The byte order mark must be present for UTF-16 and absent for UTF-8, hence the comparison
    // with the flag and not with true.
    EXPECT_EQ(bytes.substr(0, 2) == "\xFF\xFE", unicode);
    // The outside check is made only where the tool is installed. The read back below runs in
    // either case.
    if (std::system("command -v xmllint >/dev/null") == 0) {
      EXPECT_TRUE(XmlLintAccepts(path)) << path;
    }
    STripleSMetadata meta;
    std::string error;
    // The parser receives the raw bytes, mark included, and has to recognise the encoding itself.
    ASSERT_TRUE(CTripleSTools::ParseMetadataXml(bytes, meta, error)) << error;
    EXPECT_EQ(meta.version, "2.0");
    ASSERT_EQ(meta.variables.size(), 4u);
    const STripleSVariable& s = meta.variables[0];
    EXPECT_EQ(s.name, "Q1_a_b");
    // Parsing undoes the XML entities only. The brace escapes of Triple-S stay in the label as
    // they were written.
    EXPECT_EQ(s.label, "Dit {\"}oui{\"}{0a}ou non");
    ASSERT_EQ(s.values.size(), 4u);
    EXPECT_EQ(s.values[2].code, "3");
    EXPECT_EQ(s.values[3].code, "0");
    // Three subfields of two characters account for the six columns of M.
    EXPECT_EQ(meta.variables[1].subfields, 3);
    EXPECT_EQ(meta.variables[1].width, 2);
    // Without its no-reply flag the quantity has no special value and no
    // decimals: the widest whole numbers its 8 columns hold, sign included.
    EXPECT_EQ(meta.variables[2].rangeFrom, "-9999999");
    EXPECT_EQ(meta.variables[2].rangeTo, "99999999");
    EXPECT_TRUE(meta.variables[2].values.empty());
    EXPECT_EQ(meta.variables[3].size, 5);
  }
}

// A failed export must give an error text and leave no data file, in both forms. A data file
// without its metadata could not be read, since the positions are described only there.
TEST(TripleSExport, UnwritableMetadataFailsAndWritesNoData) {
  SmallSurvey t = MakeSmall("triples_fail.qes");
  for (int format : {0, 1}) {
    // A folder where the metadata file should go: it cannot be replaced.
    const std::string path = PathOf("blocked" + std::to_string(format) + ".sss");
    std::filesystem::create_directories(path);
    CTripleSTools tools;
    EXPECT_FALSE(tools.Export(path, *t.s.data, *t.s.q, *t.map, t.s.ids, How(format)));
    EXPECT_FALSE(tools.GetLastError().empty());
    EXPECT_FALSE(std::filesystem::exists(CTripleSTools::DataPath(path)));
  }
  CTripleSTools tools;
  // A format that is neither 0 nor 1 must be refused before either file is created, so both names
  // are checked.
  STripleSExport bad = How(2);
  EXPECT_FALSE(tools.Export(PathOf("format2.sss"), *t.s.data, *t.s.q, *t.map, t.s.ids, bad));
  EXPECT_FALSE(std::filesystem::exists(PathOf("format2.sss")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("format2.asc")));
}

TEST(TripleSExport, NamesAndPaths) {
  EXPECT_EQ(CTripleSTools::MakeValidName("Q1 a-b"), "Q1_a_b");
  // The accented letter takes two bytes in UTF-8 but becomes a single underscore; the second
  // underscore was already in the name. The dot is kept.
  EXPECT_EQ(CTripleSTools::MakeValidName("Q.é_1"), "Q.__1");
  // The line break, the quote and the control character each get braces, the unprintable ones as
  // two lower-case hex digits.
  EXPECT_EQ(CTripleSTools::EscapeText("a\nb\"c\x01"), "a{0a}b{\"}c{01}");
  EXPECT_EQ(CTripleSTools::DataPath("/a.b/c.sss"), "/a.b/c.asc");
  // With no extension, .asc is added at the end. The dot in the folder name must not be taken for
  // the start of an extension, which would give /a.asc.
  EXPECT_EQ(CTripleSTools::DataPath("/a.b/c"), "/a.b/c.asc");
  // Guards against a fixed-size path buffer: a name of 400 characters must come back whole. No
  // file is opened here, so the file system's own limit does not matter.
  EXPECT_EQ(CTripleSTools::DataPath("/a/" + std::string(400, 'x') + ".xml"), "/a/" + std::string(400, 'x') + ".asc");
}

TEST(TripleSRoundTrip, SeededSurveysGiveVariablesThatFitTheirData) {
  const char* env = std::getenv("NUV_SEEDS");
  // Two seeds run by default. A value of NUV_SEEDS that is not a number reads as 0 and is raised
  // to 1, so the loop cannot be emptied by mistake.
  const unsigned seeds = env ? static_cast<unsigned>(std::max(1, std::atoi(env))) : 2;
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto q = invtest::MakeLoopSurvey(4);
    q->PreparerSaisie();
    std::mt19937 rng(seed);
    std::vector<std::unique_ptr<CMasqueSaisie>> owned;
    std::vector<CMasqueSaisie*> raw;
    for (int i = 0; i < 20; ++i) {
      owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
      invtest::FillRandom(*owned.back(), rng, i + 1);
      raw.push_back(owned.back().get());
    }
    Survey s = WriteSurvey("triples_rt" + std::to_string(seed) + ".qes", std::move(q), raw);
    CDataMap map(s.q.get(), s.path, 0);
    map.LoadDefinition();
    CDataMapOption o;
    o.isOpen = true;
    // The seed's two low bits choose the layout and the encoding. Seed 1 gives binary multiples in
    // UTF-8 and seed 2 gives subfields in UTF-16; it takes four seeds to meet all four pairs.
    o.isBinary = (seed & 1) != 0;
    map.Generate(o);
    const std::string path = PathOf("rt" + std::to_string(seed) + ".xml");
    STripleSExport how = How(1);
    how.unicodeXml = (seed & 2) != 0;
    CTripleSTools tools;
    ASSERT_TRUE(tools.Export(path, *s.data, *s.q, map, s.ids, how)) << tools.GetLastError();
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(path, bytes));
    STripleSMetadata meta;
    std::string error;
    ASSERT_TRUE(CTripleSTools::ParseMetadataXml(bytes, meta, error)) << error;
    // Export is given no map options, so the list it is compared with is built from the settings
    // and not from o, which only drove the layout.
    const CDataMapOption options = CDataMapOption::FromSettings();
    const auto built = CTripleSTools::BuildVariables(*s.q, map, options, how, 1);
    // The records' sequence number comes first, declared as the case number.
    if (options.isId) {
      ASSERT_FALSE(meta.variables.empty());
      const STripleSVariable id = meta.variables.front();
      EXPECT_EQ(id.use, "serial");
      EXPECT_EQ(id.type, "quantity");
      EXPECT_EQ(id.start, 1);
      EXPECT_EQ(id.finish, options.idSize);
      EXPECT_EQ(id.rangeTo, std::to_string(s.ids.size()));
      // BuildVariables does not list the number column. Once it is removed, the two lists match
      // index by index.
      meta.variables.erase(meta.variables.begin());
    }
    ASSERT_EQ(meta.variables.size(), built.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
      EXPECT_EQ(meta.variables[i].name, built[i].name);
      EXPECT_EQ(meta.variables[i].type, built[i].type);
      if (built[i].type.empty()) continue;  // a counter loop: number, name and label only
      EXPECT_EQ(meta.variables[i].start, built[i].start);
      EXPECT_EQ(meta.variables[i].finish, built[i].finish);
      EXPECT_EQ(meta.variables[i].values.size(), built[i].values.size());
    }
    // Independently: variables do not overlap and every data line holds them all.
    std::vector<int> owner(static_cast<std::size_t>(map.GetRecordLength() + 1), 0);
    // owner has one counter per character of the record, indexed from 1 like the positions, with
    // slot 0 unused. A counter loop has no type and no position, so its inner loop ends at once.
    for (const STripleSVariable& v : meta.variables)
      for (std::int64_t p = v.type.empty() ? 1 : v.start; !v.type.empty() && p <= v.finish; ++p) {
        // This must come before the next line, which uses p as an index: a variable running past
        // the record would otherwise write outside the vector.
        ASSERT_LT(static_cast<std::size_t>(p), owner.size());
        // The old count is tested as it is raised, so the first variable to claim a position finds
        // 0 and a second one finds 1 and is named in the message.
        EXPECT_EQ(owner[p]++, 0) << v.name << " at " << p;
      }
    std::string data;
    ASSERT_TRUE(platform::files::ReadFile(CTripleSTools::DataPath(path), data));
    std::size_t lines = 0, at = 0;
    // Only text ended by a line end counts as a line. A last record cut short would leave the
    // total one below the number of interviews.
    for (std::size_t end; (end = data.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
      EXPECT_EQ(static_cast<std::int64_t>(end - at), map.GetRecordLength());
    EXPECT_EQ(lines, s.ids.size());
  }
}

// Killed at seeded moments, from the data's work file opening to its last
// record, the export leaves the previous metadata and data byte for byte.
TEST(TripleSExport, AKilledExportLeavesTheOldMetadataWhole) {
  auto q = invtest::MakeLoopSurvey(4);
  q->PreparerSaisie();
  std::mt19937 rng(7);
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < 50; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    invtest::FillRandom(*owned.back(), rng, i + 1);
    raw.push_back(owned.back().get());
  }
  Survey s = WriteSurvey("triples_kill.qes", std::move(q), raw);
  CDataMap map(s.q.get(), s.path, 0);
  map.LoadDefinition();
  CDataMapOption o;
  o.isOpen = true;
  map.Generate(o);
  // The pair gets a folder of its own, so the work files left behind by killed exports can be
  // found and removed at the end.
  const std::string folder = PathOf("kill");
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/kill.xml", data = CTripleSTools::DataPath(file);
  // The old contents are recognisable and, for the data, not valid text: the bytes \x01 and \xff
  // show that nothing was converted or rewritten.
  const std::string oldXml = "<?xml version=\"1.0\"?><sss version=\"2.0\"/>\r\n", oldData = "OLD\r\n\x01\xff\r\n";
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, oldXml));
  ASSERT_TRUE(platform::files::WriteFileAtomic(data, oldData));
  // The old pair is written once, before the loop. Each later moment therefore also checks that
  // the earlier kills did no damage.
  for (const auto& [moment, at] : KillMoments(static_cast<int>(s.ids.size()))) {
    SCOPED_TRACE(moment + ": killed after record " + std::to_string(at));
    EXPECT_TRUE(DiesAt(at, [&](nuvratools::IProgress& p) {
      CTripleSTools tools;
      tools.SetProgress(&p);
      STripleSExport how = How(1);
      // The kill is timed through the progress object handed in. A silent run does not report to
      // it, so the chosen record would never be seen and the export would finish.
      how.silent = false;
      tools.Export(file, *s.data, *s.q, map, s.ids, how);
    }));
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(file, bytes));
    EXPECT_EQ(bytes, oldXml);
    ASSERT_TRUE(platform::files::ReadFile(data, bytes));
    EXPECT_EQ(bytes, oldData);
  }
  std::error_code ec;
  // A killed process cannot clear up after itself. The error code keeps a failed removal from
  // throwing, as this is only tidying.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename().string().find(".nuvtmp") != std::string::npos) std::filesystem::remove(e.path(), ec);
}

// The survey of every kind, in both forms, against what the rules give by hand.
TEST(TripleSExport, EveryKindOfVariableAsHandWritten) {
  SmallSurvey t = MakeFull("triples_full.qes");
  // Ten questions less the loop T. If this fails, the positions given in MakeFull no longer belong
  // to the columns they were meant for.
  ASSERT_EQ(t.map->GetColumnCount(), 9);
  const std::string dk = t.s.q->GetDKCaption(1036);
  std::string dkAnsi;
  ASSERT_TRUE(platform::encoding::Utf8ToAnsi(dk, dkAnsi));
  std::string dkXml;
  // Going byte by byte is enough: & and < are ASCII and cannot occur inside a longer UTF-8
  // sequence.
  for (char c : dk) dkXml += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
  // Other (specify) after the greatest entry code (5), as the data writer
  // puts it. Empty entry codes: the responses' own codes, as the data writer puts them.
  std::vector<std::int32_t> mCodes;
  // The codes of M are numbered by the questionnaire, so they are read from it. Written out by
  // hand, they would change whenever a question placed before M gained or lost a response.
  t.s.q->GetQuestion(2).DonnerCodeModalites(mCodes);
  ASSERT_EQ(mCodes.size(), 4u);
  std::string mText, mXml;
  for (int i = 0; i < 4; ++i) {
    mText += "\t\t\t\t\t" + std::to_string(mCodes[i]) + " \"M" + std::to_string(i) + "\"\r\n";
    mXml += "<value code=\"" + std::to_string(mCodes[i]) + "\">M" + std::to_string(i) + "</value>\r\n";
  }
  // The c of "Spécifier" is written \x63 because a hex escape takes every hex digit that follows:
  // \xE9c would be read as one escape and not as a letter followed by c.
  const std::string text =
      "SSS\r\nVERSION 1.1\r\n\tDATE \"17/12/2026\"\r\n\tTIME \"14:05\"\r\n\tORIGIN \"NuvraTools v1.0\"\r\n"
      "\tSURVEY\r\n\t\tRECORD A\r\n"
      "\t\t\tVARIABLE 1\r\n\t\t\t\tNAME \"S\"\r\n\t\t\t\tLABEL \"Dit {\"}oui{\"}{0a}ou{09}non\"\r\n"
      "\t\t\t\tTYPE SINGLE\r\n\t\t\t\tPOSITION 1 TO 2\r\n\t\t\t\tVALUES\r\n"
      "\t\t\t\t\t1 \"Un\"\r\n\t\t\t\t\t5 \"Cinq {\"}5{\"}\"\r\n\t\t\t\t\t3 \"Trois & <3>\"\r\n"
      "\t\t\t\t\t6 \"Autre (Sp\xE9\x63ifier)\"\r\n\t\t\t\t\t0 \"" + dkAnsi + "\"\r\n"
      "\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      // 01 and 1 are the same number: positions.
      "\t\t\tVARIABLE 2\r\n\t\t\t\tNAME \"P\"\r\n\t\t\t\tLABEL \"Libell\xE9 P\"\r\n\t\t\t\tTYPE SINGLE\r\n"
      "\t\t\t\tPOSITION 3 TO 3\r\n\t\t\t\tVALUES\r\n\t\t\t\t\t1 \"P0\"\r\n\t\t\t\t\t2 \"P1\"\r\n"
      "\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 3\r\n\t\t\t\tNAME \"M\"\r\n\t\t\t\tLABEL \"Libell\xE9 M\"\r\n\t\t\t\tTYPE MULTIPLE\r\n"
      "\t\t\t\tPOSITION 4 TO 9\r\n\t\t\t\tSPREAD 3 OF 2\r\n\t\t\t\tVALUES\r\n" + mText +
      "\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 4\r\n\t\t\t\tNAME \"B\"\r\n\t\t\t\tLABEL \"Libell\xE9 B\"\r\n\t\t\t\tTYPE MULTIPLE\r\n"
      "\t\t\t\tPOSITION 10 TO 12\r\n\t\t\t\tVALUES\r\n"
      "\t\t\t\t\t1 \"B0\"\r\n\t\t\t\t\t2 \"B1\"\r\n\t\t\t\t\t3 \"B2\"\r\n"
      "\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 5\r\n\t\t\t\tNAME \"N\"\r\n\t\t\t\tLABEL \"Libell\xE9 N\"\r\n\t\t\t\tTYPE QUANTITY\r\n"
      "\t\t\t\tPOSITION 13 TO 20\r\n\t\t\t\tVALUES\r\n\t\t\t\t\t-9999.99 TO 99999.99 WITH\r\n"
      "\t\t\t\t\t-999999.99 \"" + dkAnsi + "\" SPECIAL\r\n\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      // Its own bounds replace the nines; the special value asks for two decimals.
      "\t\t\tVARIABLE 6\r\n\t\t\t\tNAME \"AGE\"\r\n\t\t\t\tLABEL \"Libell\xE9 AGE\"\r\n\t\t\t\tTYPE QUANTITY\r\n"
      "\t\t\t\tPOSITION 21 TO 23\r\n\t\t\t\tVALUES\r\n\t\t\t\t\t18.00 TO 99.00 WITH\r\n"
      "\t\t\t\t\t-999999.99 \"" + dkAnsi + "\" SPECIAL\r\n\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 7\r\n\t\t\t\tNAME \"O\"\r\n\t\t\t\tLABEL \"Libell\xE9 O\"\r\n\t\t\t\tTYPE CHARACTER\r\n"
      "\t\t\t\tPOSITION 24 TO 28\r\n\t\t\t\tSIZE 5\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 8\r\n\t\t\t\tNAME \"D\"\r\n\t\t\t\tLABEL \"Libell\xE9 D\"\r\n\t\t\t\tTYPE CHARACTER\r\n"
      "\t\t\t\tPOSITION 29 TO 38\r\n\t\t\t\tSIZE 10\r\n\t\t\tEND VARIABLE\r\n"
      // One variable per iteration: the loop's entry code in the name, its caption in the label.
      "\t\t\tVARIABLE 9\r\n\t\t\t\tNAME \"TQ_1\"\r\n\t\t\t\tLABEL \"Note de Marque A\"\r\n\t\t\t\tTYPE SINGLE\r\n"
      "\t\t\t\tPOSITION 39 TO 39\r\n\t\t\t\tVALUES\r\n\t\t\t\t\t1 \"TQ0\"\r\n\t\t\t\t\t2 \"TQ1\"\r\n"
      "\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 10\r\n\t\t\t\tNAME \"TQ_2\"\r\n\t\t\t\tLABEL \"Note de Marque B\"\r\n\t\t\t\tTYPE SINGLE\r\n"
      "\t\t\t\tPOSITION 40 TO 40\r\n\t\t\t\tVALUES\r\n\t\t\t\t\t1 \"TQ0\"\r\n\t\t\t\t\t2 \"TQ1\"\r\n"
      "\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\tEND RECORD\r\n\tEND SURVEY\r\nEND SSS\r\n";
  // One body serves both XML encodings; only the declaration and the final conversion differ.
  // Labels are escaped twice, first by the Triple-S rule and then for XML, so a quote becomes
  // {&quot;}.
  const std::string xmlBody =
      "<sss version=\"2.0\">\r\n<date>17/12/2026</date>\r\n<time>14:05</time>\r\n<origin>NuvraTools v1.0</origin>\r\n"
      "<survey>\r\n<record ident=\"A\">\r\n"
      "<variable ident=\"1\" type=\"single\">\r\n<name>S</name>\r\n"
      "<label>Dit {&quot;}oui{&quot;}{0a}ou{09}non</label>\r\n<position start=\"1\" finish=\"2\"/>\r\n"
      "<values>\r\n<value code=\"1\">Un</value>\r\n<value code=\"5\" score=\"2.5\">Cinq {&quot;}5{&quot;}</value>\r\n"
      "<value code=\"3\">Trois &amp; &lt;3&gt;</value>\r\n<value code=\"6\">Autre (Sp\xC3\xA9\x63ifier)</value>\r\n"
      "<value code=\"0\">" + dkXml + "</value>\r\n</values>\r\n</variable>\r\n"
      "<variable ident=\"2\" type=\"single\">\r\n<name>P</name>\r\n<label>Libell\xC3\xA9 P</label>\r\n"
      "<position start=\"3\" finish=\"3\"/>\r\n<values>\r\n<value code=\"1\">P0</value>\r\n"
      "<value code=\"2\">P1</value>\r\n</values>\r\n</variable>\r\n"
      "<variable ident=\"3\" type=\"multiple\">\r\n<name>M</name>\r\n<label>Libell\xC3\xA9 M</label>\r\n"
      "<position start=\"4\" finish=\"9\"/>\r\n<spread subfields=\"3\" width=\"2\"/>\r\n<values>\r\n" + mXml +
      "</values>\r\n</variable>\r\n"
      "<variable ident=\"4\" type=\"multiple\">\r\n<name>B</name>\r\n<label>Libell\xC3\xA9 B</label>\r\n"
      "<position start=\"10\" finish=\"12\"/>\r\n<values>\r\n<value code=\"1\">B0</value>\r\n"
      "<value code=\"2\">B1</value>\r\n<value code=\"3\">B2</value>\r\n</values>\r\n</variable>\r\n"
      // With its no-reply flag: .99 and the special value.
      "<variable ident=\"5\" type=\"quantity\">\r\n<name>N</name>\r\n<label>Libell\xC3\xA9 N</label>\r\n"
      "<position start=\"13\" finish=\"20\"/>\r\n<values>\r\n<range from=\"-9999.99\" to=\"99999.99\"/>\r\n"
      "<value code=\"-999999.99\">" + dkXml + "</value>\r\n</values>\r\n</variable>\r\n"
      // Without it: its own bounds with its own decimals, no special value.
      "<variable ident=\"6\" type=\"quantity\">\r\n<name>AGE</name>\r\n<label>Libell\xC3\xA9 AGE</label>\r\n"
      "<position start=\"21\" finish=\"23\"/>\r\n<values>\r\n<range from=\"18\" to=\"99\"/>\r\n"
      "</values>\r\n</variable>\r\n"
      "<variable ident=\"7\" type=\"character\">\r\n<name>O</name>\r\n<label>Libell\xC3\xA9 O</label>\r\n"
      "<position start=\"24\" finish=\"28\"/>\r\n<size>5</size>\r\n</variable>\r\n"
      "<variable ident=\"8\" type=\"character\">\r\n<name>D</name>\r\n<label>Libell\xC3\xA9 D</label>\r\n"
      "<position start=\"29\" finish=\"38\"/>\r\n<size>10</size>\r\n</variable>\r\n"
      "<variable ident=\"9\" type=\"single\">\r\n<name>TQ_1</name>\r\n<label>Note de Marque A</label>\r\n"
      "<position start=\"39\" finish=\"39\"/>\r\n<values>\r\n<value code=\"1\">TQ0</value>\r\n"
      "<value code=\"2\">TQ1</value>\r\n</values>\r\n</variable>\r\n"
      "<variable ident=\"10\" type=\"single\">\r\n<name>TQ_2</name>\r\n<label>Note de Marque B</label>\r\n"
      "<position start=\"40\" finish=\"40\"/>\r\n<values>\r\n<value code=\"1\">TQ0</value>\r\n"
      "<value code=\"2\">TQ1</value>\r\n</values>\r\n</variable>\r\n"
      "</record>\r\n</survey>\r\n</sss>\r\n";
  struct Form {
    int format;
    bool unicode;
    std::string file, expected;
  };
  // The body is held in UTF-8. For the last form the declaration is converted to UTF-16 along with
  // it, while the two mark bytes are put in front after the conversion.
  const Form forms[] = {
      {0, false, "full.sss", text},
      {1, false, "full8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + xmlBody},
      {1, true, "full16.xml",
       "\xFF\xFE" + platform::encoding::Utf8ToUtf16le("<?xml version=\"1.0\" encoding=\"UTF-16LE\" ?>\r\n" + xmlBody)},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.file);
    STripleSExport how = How(f.format);
    how.unicodeXml = f.unicode;
    const std::string path = PathOf(f.file);
    CTripleSTools tools;
    ASSERT_TRUE(tools.Export(path, *t.s.data, *t.s.q, *t.map, t.s.ids, how)) << tools.GetLastError();
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(path, bytes));
    EXPECT_EQ(bytes, f.expected);
    if (f.format == 1 && std::system("command -v xmllint >/dev/null") == 0) {
      EXPECT_TRUE(XmlLintAccepts(path));
    }
    // Only the XML form can go through ImportXml, so the text form stops here.
    if (f.format != 1) continue;
    // Read back: the score comes home and makes S a scale again.
    const std::string target = PathOf("triples_full_back.qes");
    CTripleSTools back;
    const SDataMapRun run = back.ImportXml(path, target, STripleSImport{});
    ASSERT_TRUE(run.ok) << run.error;
    CDBStructure::InstallQuestionnaireReader();
    CQuestionnaire read;
    read.Read(target, true, true, true, true, false, 1, 1036, true);
    ASSERT_GE(read.GetNbreQuestion(), 1);
    EXPECT_TRUE(read.GetQuestion(0).m_scaled);
    EXPECT_EQ(read.GetQuestion(0).GetModalite(1).m_value, 2.5);
    // P came back without any score and must stay an ordinary closed question. The flag thus
    // follows from the scores in the file and is not set on every import.
    EXPECT_FALSE(read.GetQuestion(1).m_scaled);
  }
}

// The data writer moves the progress window, once per interview; a silent
// run (the batch) shows none; the map's own window is given back.
TEST(TripleSExport, ProgressWindowUnlessSilent) {
  SmallSurvey t = MakeSmall("triples_progress.qes");
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    // Two recorders tell the windows apart: progress belongs to the export and own was already on
    // the map. Export may borrow the map's place but must put own back and draw nothing on it.
    RecordingProgress progress, own;
    t.map->SetProgress(&own);
    STripleSExport how = How(1);
    how.silent = silent;
    CTripleSTools tools;
    tools.SetProgress(&progress);
    ASSERT_TRUE(tools.Export(PathOf("progress.xml"), *t.s.data, *t.s.q, *t.map, t.s.ids, how)) << tools.GetLastError();
    EXPECT_EQ(t.map->GetProgress(), &own);
    EXPECT_TRUE(own.Empty());
    // own dies at the end of this pass while the map lives on to the next, so the map must let go
    // of it first.
    t.map->SetProgress(nullptr);
    if (silent) {
      EXPECT_TRUE(progress.Empty());
      continue;
    }
    EXPECT_EQ(progress.texts, std::vector<std::string>{"Exportation des données"});
    // The range runs from 1 to the number of interviews, three here, and the last position must
    // reach its end.
    EXPECT_EQ(progress.ranges, (std::vector<std::pair<int, int>>{{1, 3}}));
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), 3);
  }
}

namespace {

// A survey of `count` interviews answering one closed question (its
// response `i % 3`) and one number (`i`), written in one transaction.
Survey LargeSurvey(const std::string& name, int count) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeClosed, 1, "C", 3);
  CQuestion* n = Add(*q, 2, kElementQuestion, kTypeNumeric, 1, "N");
  // Seven characters leave room for 100000, the largest number the test stores.
  n->m_length = 7;
  // The survey is written without interviews; they are added below directly through the database,
  // with a single entry mask used again for each one instead of 100000 held in memory.
  Survey s = WriteSurvey(name, std::move(q));
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(false)) << db.GetLastError();
  db.GetDatabase().BeginTrans();
  CMasqueSaisie m(s.q.get());
  for (int i = 1; i <= count; ++i) {
    m.Creer(i, 0, false);
    CMasqueSaisie::ErrorPtr error;
    m.StockerReponseModalite(m.TrouverCodeQuestion(1, 2, -1), false, {s.q->GetQuestion(0).GetModalite(i % 3).GetCode()},
                             error);
    m.StockerReponseNumerique(m.TrouverCodeQuestion(2, 2, -1), std::to_string(i), false, error);
    // WriteMasque fills in the record's id. Collecting them in writing order makes line i of an
    // export belong to interview i, which the test relies on.
    std::int32_t id = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, i, 1, true, false)) << db.GetLastError();
    s.ids.push_back(id);
  }
  db.GetDatabase().CommitTrans();
  return s;
}

}  // namespace

// The generated map's id column holds the largest interview number of the
// survey (the settings' narrower width widened, a wider one kept); the
// fixed-length and Triple-S records cut at the declared positions give back
// every number and answer. A hand-made map too narrow is refused before
// anything is written, a previous pair left whole.
TEST(TripleSExport, AGeneratedMapHoldsEveryInterviewNumber) {
  Survey s = LargeSurvey("many_ids.qes", 100000);
  SDataMapOption settings = CIniFile().GetDataMapOption();
  settings.isId = true, settings.idSize = 4;
  // These settings outlive the object that writes them: the next CIniFile reads them back. They
  // are also where Export finds the number width, as it has no argument for it.
  CIniFile().SetDataMapOption(settings);
  // The largest interview number, 100000, has six digits, two more than the width of 4 just set.
  EXPECT_EQ(CDataMap::IdWidthNeeded(*s.data), 6);
  CDataMap map(s.q.get(), s.path, 0);
  map.LoadDefinition();
  map.Generate(*s.data);
  EXPECT_EQ(CIniFile().GetDataMapOption().idSize, 6);
  // The number takes positions 1 to 6, so the first question starts at 7.
  EXPECT_EQ(map.GetColumn(0).start, 7);
  const std::string fixed = PathOf("many.txt"), sss = PathOf("many.sss");
  const SDataMapRun run = map.ExportFixedLength(*s.data, fixed, false, CDataMapOption::FromSettings(), s.ids, true);
  ASSERT_TRUE(run.ok) << run.error;
  CTripleSTools tools;
  ASSERT_TRUE(tools.Export(sss, *s.data, *s.q, map, s.ids, How(1))) << tools.GetLastError();
  std::string xml, error;
  ASSERT_TRUE(platform::files::ReadFile(sss, xml));
  EXPECT_TRUE(XmlLintAccepts(sss));
  STripleSMetadata meta;
  ASSERT_TRUE(CTripleSTools::ParseMetadataXml(xml, meta, error)) << error;
  ASSERT_EQ(meta.variables.size(), 3u);
  EXPECT_EQ(meta.variables[0].use, "serial");
  EXPECT_EQ(meta.variables[0].finish, 6);
  const STripleSVariable& closed = meta.variables[1];
  const STripleSVariable& number = meta.variables[2];
  // Both data files come from the same map, so the positions declared in the Triple-S metadata
  // must also cut the fixed-length file correctly.
  for (const std::string& data : {fixed, CTripleSTools::DataPath(sss)}) {
    const std::vector<std::string> lines = [&] {
      std::ifstream in(data, std::ios::binary);
      std::vector<std::string> out;
      for (std::string line; std::getline(in, line);) {
        // The stream is binary, so getline removes only the line feed and the carriage return has
        // to be dropped here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
      }
      return out;
    }();
    ASSERT_EQ(lines.size(), 100000u) << data;
    for (int i = 1; i <= 100000; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i - 1)];
      ASSERT_EQ(std::stoi(line.substr(0, 6)), i) << data << " " << line;
      // Positions count from 1 and include the last one, hence the -1 on the start and the +1 on
      // the length. Interview 5 chose response index 5 % 3 = 2, whose code is 3.
      ASSERT_EQ(std::stoi(line.substr(closed.start - 1, closed.finish - closed.start + 1)), i % 3 + 1) << line;
      ASSERT_EQ(std::stod(line.substr(number.start - 1, number.finish - number.start + 1)), i) << line;
    }
  }
  // A map laid out by hand for four positions: refused, the pair as it was.
  const std::string before = [&] {
    std::string bytes;
    platform::files::ReadFile(sss, bytes);
    return bytes;
  }();
  settings.idSize = 4;
  CIniFile().SetDataMapOption(settings);
  CDataMapOption narrow = CDataMapOption::FromSettings();
  // Given options, Generate keeps the width asked for; given the survey's data, as above, it
  // widens it. This is how the test obtains a map that is too narrow.
  map.Generate(narrow);
  const std::string other = PathOf("narrow.txt"), otherSss = PathOf("narrow.sss");
  const SDataMapRun refused = map.ExportFixedLength(*s.data, other, false, narrow, s.ids, true);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("il en faut 6"), std::string::npos) << refused.error;
  EXPECT_FALSE(std::filesystem::exists(other));
  // The two targets check different promises: the new name must not appear at all, and the one
  // exported earlier must keep its metadata.
  for (const std::string& target : {otherSss, sss}) {
    CTripleSTools again;
    EXPECT_FALSE(again.Export(target, *s.data, *s.q, map, s.ids, How(1)));
    EXPECT_NE(again.GetLastError().find("il en faut 6"), std::string::npos) << again.GetLastError();
  }
  EXPECT_FALSE(std::filesystem::exists(otherSss));
  EXPECT_FALSE(std::filesystem::exists(CTripleSTools::DataPath(otherSss)));
  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(sss, after));
  EXPECT_EQ(after, before);
  // Neither the finished exports nor the refused ones may leave a work file in the test folder.
  for (const auto& entry : std::filesystem::directory_iterator(Dir()))
    EXPECT_EQ(entry.path().filename().string().find(".nuvtmp"), std::string::npos) << entry.path();
}
