// Modules kept as the questionnaire's extended-script resources.
#include <gtest/gtest.h>

#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"

namespace {

// Each script is compiled against q, so the resources a test adds before calling Value are the
// ones whose modules its script can use.
struct ModuleResourceTest : ::testing::Test {
  CQuestionnaire q;

  // The questionnaire takes ownership of the resource. The defaults make a live extended script;
  // tests change type or deleted to build resources that must not supply a module.
  void AddScript(const std::string& name, const std::string& text, std::int16_t type = CMediaResource::kKsx,
                 bool deleted = false) {
    auto r = std::make_unique<CMediaResource>();
    r->m_type = type;
    r->SetName(name);
    r->SetMemory(text);
    r->SetDeleted(deleted);
    q.AddResource(std::move(r));
  }
  // The value of a script, or "error N".
  std::string Value(const std::string& script) {
    CMasqueLanguage lang(&q, -1);
    CPrecompiledScript compiled;
    CTokenRunValue v;
    int code = 0, start = 0, length = 0;
    // Run is reached only after a successful Compile, and both fill the same code and start, so
    // the text for a failure does not say which stage refused the script.
    if (!lang.Compile(script, 1, compiled, false, code, start, length) || !lang.Run(compiled, v, code, start, length))
      return "error " + std::to_string(code) + " at " + std::to_string(start);
    return v.GetValueAsString();
  }
};

TEST_F(ModuleResourceTest, ScriptsUseTheModulesOfExtendedScripts) {
  // This text starts with a UTF-8 byte order mark and has CRLF line ends, while text.ksx has
  // neither; both must give usable modules.
  AddScript("tools.ksx",
            "\xEF\xBB\xBFModule Tools\r\nExport Dim Rate = 3\r\nFunction Twice(x As Number) As Number\r\n"
            "Return x * 2\r\nEndFunction\r\nEndModule\r\n");
  AddScript("text.ksx", "Module Texts\nFunction Hello(n As String) As String\nReturn \"Bonjour \" + n\nEndFunction\nEndModule");
  struct Case {
    const char* script;
    const char* value;
  } cases[] = {
      {"Tools.Twice(21)", "42"},
      {"tools.Twice(Tools.Rate)", "6"},
      {"Texts.Hello(\"Anne\") + \"!\"", "Bonjour Anne!"},
      {"Tools.Twice(2) + Len(Texts.Hello(\"\"))", "12"},
      // A module the script declares itself is its own.
      {"Module Tools\nFunction Twice(x As Number) As Number\nReturn x * 10\nEndFunction\nEndModule\nTools.Twice(2)", "20"},
      {"Other.Twice(1)", "error 179 at 1"},
      {"1 + 1", "2"},
  };
  // In the fourth case Twice(2) gives 4 and "Bonjour " has 8 characters, so the sum is 12. A Tools
  // module written in the script wins over the resource of that name: 2 * 10 = 20.
  for (const Case& c : cases) EXPECT_EQ(Value(c.script), c.value) << c.script;
}

TEST_F(ModuleResourceTest, OnlyTheModulesAScriptUsesAreCompiledIn) {
  AddScript("tools.ksx", "Module Tools\nFunction One() As Number\nReturn 1\nEndFunction\nEndModule");
  CMasqueLanguage lang(&q, -1);
  CPrecompiledScript compiled;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(lang.Compile("2 + 2", 1, compiled, false, code, start, length));
  EXPECT_TRUE(compiled.m_modules.empty());
  ASSERT_TRUE(lang.Compile("Tools.One()", 1, compiled, false, code, start, length));
  ASSERT_EQ(compiled.m_modules.size(), 1u);
  EXPECT_EQ(compiled.m_modules[0].name, "Tools");
  for (const CToken& t : compiled.GetTokens()) {
    // Positions in the script count from 1, so a start of 0 marks a token that came from a module.
    if (t.m_start == 0) {
      EXPECT_EQ(t.m_length, 0) << "module tokens point at no text of the script";
    }
  }
}

TEST_F(ModuleResourceTest, ABrokenModuleFailsOnlyTheScriptsThatUseIt) {
  AddScript("broken.ksx", "Module Broken\nFunction F( As Number\nEndModule");
  AddScript("deleted.ksx", "Module Gone\nFunction F() As Number\nReturn 1\nEndFunction\nEndModule", CMediaResource::kKsx, true);
  AddScript("picture.png", "Module Pic\nFunction F() As Number\nReturn 1\nEndFunction\nEndModule", CMediaResource::kPicture);
  EXPECT_EQ(Value("3 * 3"), "9");
  // The error points at character 5, where the script names Broken, not at a place in the module's
  // text.
  EXPECT_EQ(Value("1 + Broken.F()"), "error 172 at 5");
  EXPECT_EQ(Value("Gone.F()"), "error 179 at 1");
  EXPECT_EQ(Value("Pic.F()"), "error 179 at 1");
}

}  // namespace
