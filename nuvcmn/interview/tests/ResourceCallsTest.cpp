// What a test run's scripts read through the engine: resources, files of
// the resource folder, page parameters and captions.
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>

#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"

namespace fs = std::filesystem;
using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;
using M = CMasqueSaisie;

namespace {

// Binary mode keeps every byte as given, line ends and zeros included. The folder must already
// exist, since a file stream does not create it.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A test run's engine: resources served from its own address.
struct CTestRunEngine : CMasqueSaisie {
  using CMasqueSaisie::CMasqueSaisie;
  std::string GetResourceUrl(int index) override { return "http://test/" + CMasqueSaisie::GetResourceUrl(index); }
  bool RetrieveResourcePath(const CInternetOptions*, std::string& path) override {
    path = GetResourcePath();
    return true;
  }
};

// The engine works on the questionnaire through a plain pointer, so q is declared before m and
// outlives it. The process id in the folder name keeps test processes running side by side apart.
struct ResourceCalls : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CMasqueSaisie m{q.get()};
  fs::path root = fs::path(::testing::TempDir()) / ("nuv_res_" + std::to_string(::getpid()));
  fs::path folder = root / "Resources";
  void SetUp() override {
    ASSERT_TRUE(m.Creer(42));
    fs::create_directories(folder / "sub");
    WriteBytes(folder / "texte.txt", "\xEF\xBB\xBFH\xC3\xA9l\xC3\xA8ne");
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // The eight bytes are the FF FE mark and three two-byte letters, low byte first, which read as
    // été.
    WriteBytes(folder / "utf16.txt", std::string("\xFF\xFE\xE9\x00t\x00\xE9\x00", 8));
    WriteBytes(folder / "sub" / "a.txt", "dans sub");
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    WriteBytes(folder / "bytes.bin", binary);
    WriteBytes(root / "secret.txt", "secret");
    // The link's own path lies inside the folder and only its target lies outside, so comparing
    // names alone would let it through.
    fs::create_symlink(root / "secret.txt", folder / "link.txt");
    m.SetResourcePath(folder.string() + "/");
  }
  void TearDown() override { fs::remove_all(root); }
  // Compiles and runs one text and returns its value. A failure comes back as text with its code,
  // so the comparison in a test shows what went wrong. The engine passed in must stand on q, which
  // the compiler uses.
  std::string Run(CMasqueSaisie& engine, const std::string& text) {
    CMasqueLanguage lang(q.get(), -1);
    CMasqueScriptHost host(engine, 0);
    lang.SetHost(&host);
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    if (!lang.Compile(text, 1, script, false, code, start, length)) return "error " + std::to_string(code);
    CTokenRunValue v;
    if (!lang.Run(script, v, code, start, length)) return "run error " + std::to_string(code);
    return v.GetValueAsString();
  }
};

TEST_F(ResourceCalls, ScriptsReadFilesOfTheResourceFolderOnly) {
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  auto memory = std::make_unique<CMediaResource>();
  // Scripts ask for this resource by the last part of its path, mem.txt; no such file is written
  // to the folder.
  memory->SetPath("C:\\media\\mem.txt");
  memory->SetMemory("en m\xC3\xA9moire");
  q->AddResource(std::move(memory));
  // What counts is where a path ends up, not whether it holds two dots: sub/../texte.txt is read,
  // sub/../../secret.txt is not. A refused, absent or empty name and a folder's name give an empty
  // string, not a run error.
  const std::pair<std::string, std::string> cases[] = {
      {"ReadTextFile(\"texte.txt\")", "H\xC3\xA9l\xC3\xA8ne"},
      {"Len(ReadTextFile(\"texte.txt\"))", "6"},
      {"ReadTextFile(\"utf16.txt\")", "\xC3\xA9t\xC3\xA9"},
      {"ReadTextFile(\"sub/a.txt\")", "dans sub"},
      {"ReadTextFile(\"sub/../texte.txt\")", "H\xC3\xA9l\xC3\xA8ne"},
      {"ReadBinaryFile(\"bytes.bin\")", CStaticTools::EncodeFromBinary(binary)},
      {"ReadTextFile(\"mem.txt\")", "en m\xC3\xA9moire"},  // kept in the questionnaire
      {"ReadTextFile(\"../secret.txt\")", ""},
      {"ReadTextFile(\"sub/../../secret.txt\")", ""},
      {"ReadTextFile(\"" + (root / "secret.txt").string() + "\")", ""},
      {"ReadTextFile(\"link.txt\")", ""},  // a link leading out
      {"ReadTextFile(\"absent.txt\")", ""},
      {"ReadTextFile(\"\")", ""},
      {"ReadTextFile(\"sub\")", ""},
  };
  for (const auto& [script, expected] : cases) EXPECT_EQ(Run(m, script), expected) << script;
  std::string content;
  EXPECT_FALSE(m.ReadResourceFile("../secret.txt", false, content));
  EXPECT_NE(m.GetLastError(), "");
  WriteBytes(folder / "big.txt", std::string(CMasqueSaisie::kMaxScriptFile + 1, 'x'));
  EXPECT_FALSE(m.ReadResourceFile("big.txt", false, content));
  EXPECT_TRUE(content.empty());
}

TEST_F(ResourceCalls, ParametersFromTheWebIdentityAndTheHeader) {
  // Both & and ; part the entries here, giving lang, panel and ua. Names are matched without
  // regard to case, as LANG finds fr.
  m.SetWebIdentity("lang=fr&panel=Nord;ua=Mozilla/5.0");
  m.SetWebCapabilities("js=1");
  // The literal is cut in two because c and e are hexadecimal digits and would be read as part of
  // the escape.
  m.SetAgentName("Al\xC3\xAF" "ce");
  m.SetIPAddress("10.1.2.3");
  m.SetGUID("{ABC}");
  m.SetWebResolution(1280, 1024);
  // Values come back as text even when set as numbers, such as 1280 and the seed 42 from SetUp. An
  // unknown or empty name gives the default passed by the script.
  const std::pair<std::string, std::string> cases[] = {
      {"GetParameter(\"panel\", \"x\")", "Nord"},
      {"GetParameter(\"LANG\", \"x\")", "fr"},
      {"GetParameter(\"ua\", \"x\")", "Mozilla/5.0"},
      {"GetParameter(\"js\", \"0\")", "1"},
      {"GetParameter(\"AgentName\", \"\")", "Al\xC3\xAF" "ce"},
      {"GetParameter(\"ipaddress\", \"\")", "10.1.2.3"},
      {"GetParameter(\"Seed\", \"\")", "42"},
      {"GetParameter(\"GUID\", \"\")", "{ABC}"},
      {"GetParameter(\"ResolutionX\", \"\")", "1280"},
      {"GetParameter(\"nothing\", \"d\")", "d"},
      {"GetParameter(\"\", \"d\")", "d"},
  };
  for (const auto& [script, expected] : cases) EXPECT_EQ(Run(m, script), expected) << script;
}

TEST_F(ResourceCalls, CaptionsInTheInterviewLanguage) {
  q->AddLanguage(std::make_unique<CLanguage>(1033, false));
  int s = -1;
  q->FindQuestionById(SurveyIds::kSingle, s);
  q->GetAdrQuestion(s)->SetLongCaption(1036, "Votre r\xC3\xA9ponse ?");
  q->GetAdrQuestion(s)->SetLongCaption(1033, "Your answer?");
  m.SetLanguage(1036);
  EXPECT_EQ(Run(m, "^S^.Caption"), "Votre r\xC3\xA9ponse ?");
  EXPECT_EQ(Run(m, "^S^.Text"), "Votre r\xC3\xA9ponse ?");
  m.SetLanguage(1033);
  EXPECT_EQ(Run(m, "^S^.Caption"), "Your answer?");
}

TEST_F(ResourceCalls, ResourceAddressesAndFolders) {
  auto inside = std::make_unique<CMediaResource>();
  inside->SetPath("C:\\media\\logo.png");
  q->AddResource(std::move(inside));
  auto outside = std::make_unique<CMediaResource>();
  outside->SetPath("https://cdn.example/video.mp4");
  // Marks the path as a full address, returned unchanged instead of being cut to its file name and
  // put after the folder.
  outside->m_storedExternally = true;
  q->AddResource(std::move(outside));
  m.SetResourcePath("../Resources/");
  EXPECT_EQ(m.GetResourceUrl(0), "../Resources/logo.png");
  EXPECT_EQ(m.GetResourceUrl(1), "https://cdn.example/video.mp4");
  EXPECT_EQ(m.GetResourceUrl(2), "");
  EXPECT_EQ(m.GetResourceUrl(-1), "");

  CInternetOptions options;
  // With options given, their test path wins; with a null pointer, the engine's own folder is
  // returned.
  options.ResourceTestPath = "/srv/test/";
  std::string path;
  EXPECT_TRUE(m.RetrieveResourcePath(&options, path));
  EXPECT_EQ(path, "/srv/test/");
  EXPECT_TRUE(m.RetrieveResourcePath(nullptr, path));
  EXPECT_EQ(path, "../Resources/");

  CTestRunEngine run(q.get());
  ASSERT_TRUE(run.Creer(1));
  run.SetResourcePath("../Resources/");
  CMasqueSaisie& base = run;
  EXPECT_EQ(base.GetResourceUrl(0), "http://test/../Resources/logo.png");
  EXPECT_TRUE(base.RetrieveResourcePath(&options, path));
  EXPECT_EQ(path, "../Resources/");  // the test run ignores the web settings
}

TEST_F(ResourceCalls, InLinePageScriptsBecomeWriteCalls) {
  Err e;
  ASSERT_TRUE(m.StockerReponseOuverte(m.TrouverCodeQuestion(SurveyIds::kOpen, 2, -1), "<b>&", true, e));
  const std::string page = "<p class=\"a\">\nR\xC3\xA9ponse : <%= ??O?? %>\n<% Write(\"x\") %></p>";
  M::CInLinePositions positions;
  const std::string script = M::AddInLineScriptWriteEncodedRaw(page, positions);
  CMasqueLanguage lang(q.get(), -1);
  CMasqueScriptHost host(m, 0);
  lang.SetHost(&host);
  CPrecompiledScript compiled;
  int code = 0, start = 0, length = 0;
  // The fourth argument switches the in-line rules for literals on; a later check shows a doubled
  // quote refused when it is false.
  ASSERT_TRUE(lang.Compile(script, 1, compiled, true, code, start, length)) << code << " at " << start << "\n" << script;
  CTokenRunValue v;
  ASSERT_TRUE(lang.Run(compiled, v, code, start, length)) << code;
  EXPECT_EQ(m.GetWrittenText(), "<p class=\"a\">\nR\xC3\xA9ponse : &lt;b&gt;&amp;\nx</p>");
  // The code's positions lead back to the page: "??O??" and "Write".
  const std::size_t o = script.find("??O??"), w = script.find("Write(\"x");
  EXPECT_EQ(M::AdjustInLineScriptStart(positions, static_cast<int>(o) + 1 - 1),  // one accented letter before
            static_cast<int>(page.find("??O??")) + 1 - 1);
  EXPECT_EQ(M::AdjustInLineScriptStart(positions, static_cast<int>(w) + 1 - 1),
            static_cast<int>(page.find("Write(")) + 1 - 1);

  // An error in the page's code is placed in the page.
  const std::string bad = "ok <%= 1 + %>";
  const std::string badScript = M::AddInLineScriptWriteEncodedRaw(bad, positions);
  EXPECT_FALSE(lang.Compile(badScript, 1, compiled, true, code, start, length));
  const int at = M::AdjustInLineScriptStart(positions, start);
  // The exact place is left to the compiler, so the test accepts any position from 4, where the
  // tag opens, to 14, just past the 13 characters.
  EXPECT_GE(at, static_cast<int>(bad.find("<%=")) + 1);
  EXPECT_LE(at, static_cast<int>(bad.size()) + 1);

  // Outside the in-line flag, literals keep their plain rules.
  EXPECT_FALSE(lang.Compile("Write(\"a\"\"b\")", 1, compiled, false, code, start, length));
  // positions was last used for the bad page, so finding it empty shows that a call replaces the
  // earlier entries.
  EXPECT_EQ(M::AddInLineScriptWriteEncodedRaw("", positions), "");
  EXPECT_TRUE(positions.empty());
}

}  // namespace
