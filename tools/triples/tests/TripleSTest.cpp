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
#include <random>

#include "MapFixture.h"
#include "platform/encoding/TextEncoding.h"
#include "tools/triples/TripleS.h"

using namespace nuvratools;
using namespace maptest;

namespace {

struct SmallSurvey {
  Survey s;
  std::unique_ptr<CDataMap> map;
};

SmallSurvey MakeSmall(const std::string& name) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "Q1 a-b", 3);
  s->m_allowDK = true;
  s->SetLongCaption(1036, "Dit \"oui\"\nou non");
  const char* captions[] = {"Un", "Cinq", "Trois"};
  const char* codes[] = {"1", "5", ""};
  for (int i = 0; i < 3; ++i) {
    s->GetAdrModalite(i)->SetShortCaption(1036, captions[i]);
    s->GetAdrModalite(i)->SetEntryCode(codes[i]);
  }
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 4);
  m->m_multiple = true, m->m_maxResponses = 3;
  for (int i = 0; i < 4; ++i) {
    m->GetAdrModalite(i)->SetShortCaption(1036, "m" + std::to_string(i + 1));
    m->GetAdrModalite(i)->SetEntryCode("");
  }
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 4, kElementQuestion, kTypeOpen, 1, "O");
  q->PreparerSaisie();
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < 3; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    owned.back()->Creer(1, 0, false);
    raw.push_back(owned.back().get());
  }
  SmallSurvey out{WriteSurvey(name, std::move(q), raw), nullptr};
  out.map = std::make_unique<CDataMap>(out.s.q.get(), out.s.path, 0);
  out.map->LoadDefinition();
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

STripleSExport How(int format) {
  STripleSExport h;
  h.format = format;
  h.language = 1036;
  h.shortCaptions = false;
  h.date = "17/12/2026";
  h.time = "14:05";
  return h;
}

bool XmlLintAccepts(const std::string& path) {
  return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

}  // namespace

TEST(TripleSExport, TextMetadataAsHandWritten) {
  SmallSurvey t = MakeSmall("triples_text.qes");
  const std::string path = PathOf("small.sss");
  CTripleSTools tools;
  ASSERT_TRUE(tools.Export(path, *t.s.data, *t.s.q, *t.map, t.s.ids, How(0))) << tools.GetLastError();
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  std::string dk;
  ASSERT_TRUE(platform::encoding::Utf8ToAnsi(t.s.q->GetDKCaption(1036), dk));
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
      "\t\t\t\tPOSITION 8 TO 15\r\n\t\t\t\tVALUES\r\n\t\t\t\t\t-99999.99 TO 99999.99 WITH\r\n"
      "\t\t\t\t\t-999999.99 \"" + dk + "\" SPECIAL\r\n\t\t\t\tEND VALUES\r\n\t\t\tEND VARIABLE\r\n"
      "\t\t\tVARIABLE 4\r\n\t\t\t\tNAME \"O\"\r\n\t\t\t\tLABEL \"Libell\xE9 O\"\r\n\t\t\t\tTYPE CHARACTER\r\n"
      "\t\t\t\tPOSITION 16 TO 20\r\n\t\t\t\tSIZE 5\r\n\t\t\tEND VARIABLE\r\n"
      "\t\tEND RECORD\r\n\tEND SURVEY\r\nEND SSS\r\n";
  EXPECT_EQ(bytes, expected);
  // The data beside it: one line of 20 per interview.
  std::string data;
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
    EXPECT_EQ(bytes.substr(0, 2) == "\xFF\xFE", unicode);
    if (std::system("command -v xmllint >/dev/null") == 0) {
      EXPECT_TRUE(XmlLintAccepts(path)) << path;
    }
    STripleSMetadata meta;
    std::string error;
    ASSERT_TRUE(CTripleSTools::ParseMetadataXml(bytes, meta, error)) << error;
    EXPECT_EQ(meta.version, "2.0");
    ASSERT_EQ(meta.variables.size(), 4u);
    const STripleSVariable& s = meta.variables[0];
    EXPECT_EQ(s.name, "Q1_a_b");
    EXPECT_EQ(s.label, "Dit {\"}oui{\"}{0a}ou non");
    ASSERT_EQ(s.values.size(), 4u);
    EXPECT_EQ(s.values[2].code, "3");
    EXPECT_EQ(s.values[3].code, "0");
    EXPECT_EQ(meta.variables[1].subfields, 3);
    EXPECT_EQ(meta.variables[1].width, 2);
    // Without its no-reply flag the quantity has no special value and no .99.
    EXPECT_EQ(meta.variables[2].rangeFrom, "-99999");
    EXPECT_EQ(meta.variables[2].rangeTo, "99999");
    EXPECT_TRUE(meta.variables[2].values.empty());
    EXPECT_EQ(meta.variables[3].size, 5);
  }
}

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
  STripleSExport bad = How(2);
  EXPECT_FALSE(tools.Export(PathOf("format2.sss"), *t.s.data, *t.s.q, *t.map, t.s.ids, bad));
  EXPECT_FALSE(std::filesystem::exists(PathOf("format2.sss")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("format2.asc")));
}

TEST(TripleSExport, NamesAndPaths) {
  EXPECT_EQ(CTripleSTools::MakeValidName("Q1 a-b"), "Q1_a_b");
  EXPECT_EQ(CTripleSTools::MakeValidName("Q.é_1"), "Q.__1");
  EXPECT_EQ(CTripleSTools::EscapeText("a\nb\"c\x01"), "a{0a}b{\"}c{01}");
  EXPECT_EQ(CTripleSTools::DataPath("/a.b/c.sss"), "/a.b/c.asc");
  EXPECT_EQ(CTripleSTools::DataPath("/a.b/c"), "/a.b/c.asc");
  EXPECT_EQ(CTripleSTools::DataPath("/a/" + std::string(400, 'x') + ".xml"), "/a/" + std::string(400, 'x') + ".asc");
}

TEST(TripleSRoundTrip, SeededSurveysGiveVariablesThatFitTheirData) {
  const char* env = std::getenv("NUV_SEEDS");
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
    const auto built = CTripleSTools::BuildVariables(*s.q, map, CDataMapOption::FromSettings(), how, 1);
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
    for (const STripleSVariable& v : meta.variables)
      for (std::int64_t p = v.type.empty() ? 1 : v.start; !v.type.empty() && p <= v.finish; ++p) {
        ASSERT_LT(static_cast<std::size_t>(p), owner.size());
        EXPECT_EQ(owner[p]++, 0) << v.name << " at " << p;
      }
    std::string data;
    ASSERT_TRUE(platform::files::ReadFile(CTripleSTools::DataPath(path), data));
    std::size_t lines = 0, at = 0;
    for (std::size_t end; (end = data.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
      EXPECT_EQ(static_cast<std::int64_t>(end - at), map.GetRecordLength());
    EXPECT_EQ(lines, s.ids.size());
  }
}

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
  const std::string folder = PathOf("kill");
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/kill.xml";
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, "OLD"));
  auto tempExists = [&] {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      std::error_code sizeError;
      if (e.path().filename().string().rfind(".nuvtmp", 0) == 0 && e.file_size(sizeError) > 0 && !sizeError)
        return true;
    }
    return false;
  };
  for (int attempt = 0; attempt < 2; ++attempt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CTripleSTools tools;
      for (int run = 0; run < 500; ++run) tools.Export(file, *s.data, *s.q, map, s.ids, How(1));
      _exit(0);
    }
    {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!tempExists() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      kill(child, SIGKILL);
      int status = 0;
      waitpid(child, &status, 0);
    }
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(file, bytes));
    // The old file or a whole document, never a part of one.
    if (bytes != "OLD") {
      STripleSMetadata meta;
      std::string error;
      EXPECT_TRUE(CTripleSTools::ParseMetadataXml(bytes, meta, error)) << error;
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.path().filename().string().rfind(".nuvtmp", 0) == 0) std::filesystem::remove(e.path(), ec);
  }
}
