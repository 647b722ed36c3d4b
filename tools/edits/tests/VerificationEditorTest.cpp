// The verification editor's page and texts: escaping in tables; the page
// built from the suite's template with hostile scripts and shortcuts, read
// back by Python's HTML parser and its script run by node (the text area
// shows the script as typed, the question list holds the shortcuts, and
// nothing else runs or navigates); page files of their own; compile errors
// as lines and columns; the script file's encoding; generated checks
// without repeated declarations; the page's commands.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFixture.h"
#include "tools/shell/IniFile.h"
#include "tools/edits/VerificationEditor.h"

using namespace nuvratools;

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The page as a browser meets it: the text area's text, the number of
// script blocks, and what the block leaves when run (the shortcuts of its
// question list, and every address it navigated to), one per line.
std::string AsABrowserReadsIt(const nuvtest::CTempFolder& dir, const std::string& page) {
  const std::string html = dir.File("page.html"), out = dir.File("page.out"),
                    py = dir.File("read.py");
  std::ofstream(html, std::ios::binary) << page;
  std::ofstream(py) << R"(import html.parser, json, subprocess, sys
class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.where = None; self.code = ''; self.scripts = []
    def handle_starttag(self, tag, attrs):
        if tag == 'textarea' and ('id', 'Code') in attrs: self.where = 'code'
        if tag == 'script': self.where = 'script'; self.scripts.append('')
    def handle_endtag(self, tag):
        self.where = None
    def handle_data(self, data):
        if self.where == 'code': self.code += data
        if self.where == 'script': self.scripts[-1] += data
p = Page(); p.feed(open(sys.argv[1], encoding='utf-8').read())
stub = '''
var navigated = [];
function element() { return { value: '', textContent: '', scrollTop: 0, className: '', style: {},
  addEventListener: function () {}, appendChild: function () {}, focus: function () {},
  setSelectionRange: function () {} }; }
var document = { getElementById: function () { return element(); }, createElement: element };
var window = { location: {} };
Object.defineProperty(window.location, 'href', { set: function (v) { navigated.push(v); } });
function setTimeout() {}
'''
tail = '\nconsole.log(JSON.stringify({shortcuts: questions.map(function (q) { return q.shortcut; }), navigated: navigated}));'
run = subprocess.run(['node', '-e', stub + ''.join(p.scripts) + tail], capture_output=True, text=True)
result = json.loads(run.stdout) if run.returncode == 0 else {'error': run.stderr}
with open(sys.argv[2], 'w', encoding='utf-8') as o:
    o.write(json.dumps({'code': p.code, 'scripts': len(p.scripts), 'run': result}, ensure_ascii=False))
)";
  if (std::system(("python3 '" + py + "' '" + html + "' '" + out + "'").c_str()) != 0) return {};
  return FileText(out);
}

// A JSON string literal of a text, as Python's json.dumps writes it (no ASCII escaping).
std::string JsonLiteral(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

}  // namespace

TEST(VerificationEditor, TextsAreEscapedForWhereTheyGo) {
  const struct {
    std::string text, html, js;
  } cases[] = {
      {"plain é", "plain é", "plain é"},
      {"</textarea><script>", "&lt;/textarea&gt;&lt;script&gt;",
       "\\u003C/textarea\\u003E\\u003Cscript\\u003E"},
      {"it's \"x\" & y", "it&#39;s &quot;x&quot; &amp; y", "it\\'s \\\"x\\\" \\u0026 y"},
      {"a\\b\r\nc", "a\\b\r\nc", "a\\\\b\\r\\nc"},
      {"\x01 \xE2\x80\xA8", "\x01 \xE2\x80\xA8", "\\u0001 \\u2028"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlText(c.text), c.html) << c.text;
    EXPECT_EQ(JsString(c.text), c.js) << c.text;
  }
}

TEST(VerificationEditor, HostileScriptsAndShortcutsComeBackAsTypedAndRunNothing) {
  const char* source = std::getenv("NUV_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "the checkout is not known (NUV_SOURCE_DIR is not set)";
  const std::string pageTemplate =
      FileText(EditorTemplatePath("", std::string(source) + "/resources"));
  ASSERT_NE(pageTemplate.find("??Condition??"), std::string::npos);
  nuvtest::CTempFolder dir;
  auto q = nuvsample::MakeCoffeeSurvey();
  const std::string shortcuts[] = {
      "Q'1", "Q\\2", "Q</script><script>location.href='/admsg_x'</script>", "Q\"4\" ??Condition??"};
  for (int k = 0; k < 4; ++k) q->GetAdrQuestion(k)->SetShortcut(shortcuts[k]);
  const std::string scripts[] = {
      "Assert 1 = 1, \"plain\"\r\n",
      "</textarea><script>window.location.href='http://x/admsg_compile'</script>",
      "Assert $$AGE$$ > 1, \"l'âge \\\"\" ' ??QuestionsAsJSON?? &amp; Ω\r\n",
  };
  for (const std::string& script : scripts) {
    const std::string read = AsABrowserReadsIt(
        dir, EditorPage(pageTemplate, "/scripts/'x'", QuestionsAsJson(*q), script));
    ASSERT_NE(read, "") << script;
    // A text area's line ends read as line feeds.
    std::string typed = script;
    for (std::size_t at; (at = typed.find("\r\n")) != std::string::npos;) typed.erase(at, 1);
    EXPECT_NE(read.find("\"code\": " + JsonLiteral(typed) + ","), std::string::npos) << read;
    EXPECT_NE(read.find("\"scripts\": 1,"), std::string::npos) << read;
    std::string list = "[";
    for (int i = 0; i < q->GetNbreQuestion(); ++i)
      list += (i ? ", " : "") + JsonLiteral(q->GetQuestion(i).GetShortcut());
    EXPECT_NE(read.find("\"shortcuts\": " + list + "]"), std::string::npos) << read;
    EXPECT_NE(read.find("\"navigated\": []"), std::string::npos) << read;
  }
}

TEST(VerificationEditor, EachPageHasAFileOfItsOwn) {
  nuvtest::CTempFolder dir;
  std::string first, second, error;
  ASSERT_TRUE(WriteEditorPage(dir.Path(), "<p>one</p>", first, error)) << error;
  ASSERT_TRUE(WriteEditorPage(dir.Path(), "<p>two</p>", second, error)) << error;
  EXPECT_NE(first, second);
  const std::string kept = first;
  ASSERT_TRUE(WriteEditorPage(dir.Path(), "<p>é</p>", first, error)) << error;
  EXPECT_EQ(first, kept);
  EXPECT_EQ(FileText(first), "\xFF\xFE" + platform::encoding::Utf8ToUtf16le("<p>é</p>"));
  EXPECT_EQ(FileText(second), "\xFF\xFE" + platform::encoding::Utf8ToUtf16le("<p>two</p>"));
  std::string none;
  EXPECT_FALSE(WriteEditorPage(dir.File("no/such/folder"), "x", none, error));
  EXPECT_NE(error, "");
}

TEST(VerificationEditor, CompileErrorsLandAtTheirLineAndColumn) {
  const struct {
    std::string text;
    int position;
    SLineCh at;
  } places[] = {{"abc", 0, {0, 0}},    {"abc", 2, {0, 2}}, {"a\nbc", 3, {1, 1}},
                {"éé\nΩx", 4, {1, 1}}, {"ab", 99, {0, 2}}, {"a\n", 2, {1, 0}}};
  for (const auto& p : places)
    EXPECT_EQ(PositionToLineCh(p.text, p.position), p.at) << p.text << " " << p.position;

  auto q = nuvsample::MakeCoffeeSurvey();
  CPrecompiledScript script;
  // The operator without its right side: its place counts letters, not bytes.
  const struct {
    std::string line;
    int ch;
  } errors[] = {{"Assert (1 = , \"x\"", 10}, {"Assert \"é\" = \"é\" And (1 = , \"x\"", 24}};
  for (const auto& e : errors) {
    const SEditorCompile c = CompileForEditor(*q, "Assert 1 = 1\r\n" + e.line, script);
    ASSERT_FALSE(c.ok);
    EXPECT_NE(c.code, 0);
    EXPECT_NE(c.message, "");
    EXPECT_EQ(c.from, (SLineCh{1, e.ch})) << e.line;
    EXPECT_EQ(ShowCompilationErrorCall(c.message, c.from, c.to, false)
                  .rfind("editor.showCompilationError( '", 0),
              0u);
  }
  const SEditorCompile empty = CompileForEditor(*q, "", script);
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.code, 0);
  EXPECT_TRUE(CompileForEditor(*q, "Assert $$AGE$$ > 1, \"a\"", script).ok);
  EXPECT_EQ(ShowCompilationErrorCall("it's </script>", {1, 2}, {3, 4}, true),
            "editor.showCompilationError( 'it\\'s \\u003C/script\\u003E', {line:1, ch:2}, {line:3, "
            "ch:4}, 1);");
}

TEST(VerificationEditor, TheScriptFileIsUtf16OnlyForLettersAbove255) {
  const struct {
    std::string text, bytes;
  } cases[] = {
      {"Assert 1 = 1\r\n", "Assert 1 = 1\r\n"},
      {"é", "\xE9"},
      {"Ω", std::string("\xFF\xFE\xA9\x03", 4)},
      {"€", std::string("\xFF\xFE\xAC\x20", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptFileBytes(c.text), c.bytes) << c.text;
}

TEST(VerificationEditor, GeneratedChecksDeclareEachVariableOnce) {
  auto q = nuvsample::MakeCoffeeSurvey();
  const std::map<std::string, std::string> templates = {
      {"Single", "Dim seen\r\nseen = ^%s^.Answered\r\nAssert seen Or 1 = 1, \"%s\"\r\n"},
      {"Numeric", "DIM seen\r\nAssert %q >= 0, \"%s\""}};
  CPrecompiledScript script;
  std::string text = "Dim seen\r\nAssert $$AGE$$ > 0, \"age\"\r\n";
  const SEditorCompile first = CompileForEditor(*q, text, script);
  ASSERT_TRUE(first.ok) << first.code << " " << first.message << " at " << first.from.line << ":"
                        << first.from.ch;
  const int added = AppendDefaultChecks(*q, script, templates, text);
  EXPECT_GT(added, 3);
  // The script's own declaration stays the only one, and AGE, which it uses, gets no check.
  std::size_t declarations = 0;
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::size_t at = 0; (at = upper.find("DIM SEEN", at)) != std::string::npos; ++at)
    ++declarations;
  EXPECT_EQ(declarations, 1u) << text;
  EXPECT_EQ(text.find("\"AGE\""), std::string::npos);
  EXPECT_NE(text.find("Assert seen Or 1 = 1, \"SEXE\"\r\n"), std::string::npos) << text;
  const SEditorCompile again = CompileForEditor(*q, text, script);
  EXPECT_TRUE(again.ok) << again.message << " at " << again.from.line << ":" << again.from.ch
                        << "\n"
                        << text;
  // Again: every question is used now, nothing is added.
  EXPECT_EQ(AppendDefaultChecks(*q, script, templates, text), 0);
}

// The shipped templates on the bundled sample: a loop's question is checked
// once per occurrence, where the interview holds it; a question a jump or a
// skip can pass over is checked only when its routing asks it; one whose
// routing the script cannot say (a version's skip) only where it was
// answered. The whole text compiles.
TEST(VerificationEditor, ShippedTemplatesFollowLoopsAndRouting) {
  if (nuvtest::BundledSamplePath().empty()) GTEST_SKIP() << "the checkout is not known";
  std::string error;
  auto q = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(q) << error;
  std::map<std::string, std::string> templates;
  for (const char* kind : {"Single", "Multiple", "Open", "Numeric", "Date", "LoopSingle", "LoopMultiple",
                           "LoopOpen", "LoopNumeric", "LoopDate"})
    templates[kind] = CIniFile::DefaultScriptGeneration(kind);
  CPrecompiledScript script;
  std::string text;
  ASSERT_EQ(CompileForEditor(*q, text, script).code, 0);
  ASSERT_GT(AppendDefaultChecks(*q, script, templates, text), 0);
  const SEditorCompile compiled = CompileForEditor(*q, text, script);
  ASSERT_TRUE(compiled.ok) << compiled.message << " at " << compiled.from.line << ":" << compiled.from.ch << "\n"
                           << text;
  // Under 18 the interview ends at AGE; "Jamais" at FREQ jumps to the
  // equipment; "Non" at MACHINE skips its details; IMG1 is of one version.
  const std::string young = "Not (^AGE^.Answered And $$AGE$$ < 18)", never = "Not (??FREQ?? Has {23})";
  const std::string cases[] = {
      "Assert Not (True) Or Size(??SEXE??) = 1, \"SEXE : une réponse parmi ses modalités est attendue\"\r\n",
      "Assert Not ((" + young + " And " + never +
          ")) Or (Size(??TYPES??) >= 1 And Size(??TYPES??) <= ^TYPES^.Count), \"TYPES : ",
      "Assert Not ((" + young + " And " + never + ")) Or Len(??POURQUOI??) > 0, \"POURQUOI : ",
      "Assert Not (True) Or (Len(%%AGE%%) > 0 And $$AGE$$ >= 15 And $$AGE$$ <= 99), \"AGE : ",
      "Assert Not ((" + young + " And Not (??MACHINE?? Has {88}))) Or (Len(%%ACHAT%%) > 0), \"ACHAT : ",
      "Assert Not (Len(%%IMG1%%) > 0) Or Size(??IMG1??) = 1, \"IMG1 : ",
      "Assert Not ((??MOMENTS?? Has {51}) And (" + young + " And " + never +
          ")) Or (Len(%%TASMOM|MOMENTS=51%%) > 0 And $$TASMOM|MOMENTS=51$$ >= 0 And $$TASMOM|MOMENTS=51$$ <= 10), "
          "\"TASMOM (MOMENTS 1) : une réponse dans ses bornes est attendue\"\r\n",
      "Or Size(??AVECQUI|MOMENTS=54??) = 1, \"AVECQUI (MOMENTS 4) : ",
      "Or Len(??AIME|BOUCLEMARQUE=71??) > 0, \"AIME (BOUCLEMARQUE ",
      "Or (Len(%%DEPUIS|BOUCLEMARQUE=77%%) > 0), \"DEPUIS (BOUCLEMARQUE ",
  };
  for (const std::string& line : cases) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // Every question has its check now: nothing more is added.
  std::string again = text;
  EXPECT_EQ(AppendDefaultChecks(*q, script, templates, again), 0) << again.substr(text.size());
}

TEST(VerificationEditor, PageCommands) {
  const struct {
    const char* url;
    bool handled;
    const char* command;
  } cases[] = {
      {"http://nuvratools.invalid/admsg_compile", true, "compile"},
      {"file:///C:\\scripts\\admsg_selectquestion_Q%27s%20x", true, "selectquestion_Q's x"},
      {"http://nuvratools.invalid/admsg_other", true, "other"},
      {"http://nuvratools.invalid/page.htm", false, ""},
      {"http://x/admsg_%zz%4", true, "%zz%4"},
  };
  for (const auto& c : cases) {
    std::string command;
    EXPECT_EQ(PageCommand(c.url, command), c.handled) << c.url;
    if (c.handled) EXPECT_EQ(command, c.command) << c.url;
  }
}

// A question's description as node reads the object the page is given.
TEST(VerificationEditor, QuestionDescriptionsReadBackInJavaScript) {
  nuvtest::CTempFolder dir;
  auto q = nuvsample::MakeCoffeeSurvey();
  const int age = q->FindQuestionByShortcut("AGE"), drunk = q->FindQuestionByShortcut("BUES");
  ASSERT_TRUE(age >= 0 && drunk >= 0);
  q->GetAdrQuestion(drunk)->SetLongCaption("Les \"marques\" d'hier <b>\\ ici\r\nou là");
  q->GetAdrQuestion(age)->SetShortcut("S1/AGE");
  const std::string read = dir.File("read.js");
  struct SCase {
    std::string shortcut;
    bool found;
    std::string expected;  // what node prints of the object's chosen members
  };
  const CQuestion& brands = q->GetQuestion(drunk);
  std::vector<std::string> codes;
  brands.GetStandardEntryCodes(codes);
  std::string responses;
  for (int r = 0; r < brands.GetNbreModalite(); ++r)
    responses += (r ? "|" : "") + std::to_string(r + 1) + "=" + codes[r] + "=" +
                 brands.GetModalite(r).GetShortCaption();
  const SCase cases[] = {
      {"BUES", true,
       "BUES~Les \"marques\" d'hier &lt;b&gt;\\ ici\r\nou là~" +
           std::string(brands.m_allowDK ? "true" : "false") + "~" + responses},
      {"S1\\AGE", true, "S1/AGE~" + q->GetQuestion(age).GetLongCaption() + "~" +
                            (q->GetQuestion(age).m_allowDK ? "true" : "false") + "~"},
      {"NOSUCH", false, ""}};
  for (const SCase& c : cases) {
    std::string description;
    ASSERT_EQ(QuestionDescription(*q, c.shortcut, description), c.found) << c.shortcut;
    if (!c.found) continue;
    std::ofstream(read, std::ios::binary)
        << "var q = (" << description << ");\n"
        << "process.stdout.write([q.shortcut, q.caption, String(q.allowDk), (q.responses || [])"
           ".map(function (r) { return r.index + '=' + r.entryCode + '=' + r.caption; })"
           ".join('|')].join('~'));\n";
    const std::string out = dir.File("read.out");
    ASSERT_EQ(std::system(("node '" + read + "' > '" + out + "'").c_str()), 0) << description;
    EXPECT_EQ(FileText(out), c.expected) << description;
  }
  EXPECT_EQ(DisplayQuestionCall("{a:1}"), "editor.displayQuestion(\r\n{a:1}\r\n);");
}
