// Every element kind the designer can put on a screen, each alone on a
// page: Python's HTML parser reads the page as a browser would, and the
// page either carries the element's answer inputs, named by the position
// they answer, or says in a visible line that it does not show the control.
// What a respondent posts on each page is read back as the interview's
// answer; every inline script passes `node --check`.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestRunFixture.h"
#include "authoring/testrun/engine/WebRender.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/IsapiParameter.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/testing/TestSupport.h"

using namespace testrun_test;

namespace {

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  status = pclose(pipe);
  return out;
}

// What Python's HTML parser finds on a page (fixtures/page_probe.py), one
// fact a line.
std::vector<std::string> Probe(const std::string& page, const std::string& folder) {
  const std::string file = folder + "/page.html";
  std::ofstream(file, std::ios::binary) << page;
  int status = -1;
  const std::string out =
      RunCommand("python3 '" + nuvtest::TestDir() + "fixtures/page_probe.py' '" + file + "' 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(ElementPages, EveryKindIsWrittenOrSaysItIsNotShownAndItsPostIsReadBack) {
  std::unique_ptr<CQuestionnaire> q = MakeScreenSurvey();
  q->PreparerSaisie();
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.CreateNew(1, 1, false));
  const CQuestion* single = nullptr;
  ASSERT_TRUE(q->FindQuestionById(SurveyIds::kSingle, single));
  const int responses = single->GetNbreModalite();
  ASSERT_GE(responses, 2);
  const std::int32_t first = single->GetModalite(0).GetCode(), second = single->GetModalite(1).GetCode();
  const CQuestion* multiple = nullptr;
  ASSERT_TRUE(q->FindQuestionById(SurveyIds::kMulti, multiple));
  const std::int32_t kind = multiple->GetModalite(0).GetCode();
  // The engine's debug window hears nothing of a page's rendering: in the
  // designer each of its messages is a modal box.
  struct SDebug : IMasqueDebugWindow {
    std::vector<std::string> texts;
    long PostDebugMessage(int message, long wparam, const std::string& text) override {
      if (message == kUnknownLanguageOrText && wparam == 2) texts.push_back(text);
      return 0;
    }
    long PostScriptError(const SScriptError&) override { return 0; }
  } debug;
  m.SetDebugWindow(&debug);
  nuvtest::CTempFolder folder;
  struct Case {
    std::int16_t kind;
    int question;
    std::int32_t code;
    const char* input;  // the answer inputs' type ("" none); "notshown": the visible line
    int inputs;         // how many answer inputs of that type
    std::string posted;                 // what the respondent posts for the position ("" nothing)
    std::vector<std::int32_t> codes;    // read back: codes, or
    std::string text;                   // a text
  };
  const std::string one = std::to_string(first);
  const Case cases[] = {
      {kElemLabel, SurveyIds::kSingle, 0, "", 0, "", {}, ""},
      {kElemSingle, SurveyIds::kSingle, first, "radio", 1, one, {first}, ""},
      {kElemMultiple, SurveyIds::kMulti, kind, "checkbox", 1, std::to_string(kind), {kind}, ""},
      {kElemNumeric, SurveyIds::kNumber, 0, "text", 1, "12", {}, "12"},
      {kElemOpen, SurveyIds::kOpen, 0, "", 0, "Bon", {}, "Bon"},  // a textarea
      {kElemOtherCombo, SurveyIds::kSingle, 0, "notshown", 0, "", {}, ""},
      {kElemResponseCombo, SurveyIds::kSingle, 0, "radio", responses, one, {first}, ""},
      {kElemResponseList, SurveyIds::kSingle, 0, "radio", responses, one, {first}, ""},
      {kElemRank, SurveyIds::kSingle, 0, "radio", responses, one, {first}, ""},
      {kElemGauge, SurveyIds::kNumber, 0, "range", 1, "7", {}, "7"},
      {kElemDate, SurveyIds::kDate, 0, "text", 1, "2026-03-01", {}, "2026-03-01"},
      {kElemTime, SurveyIds::kDate, 0, "text", 1, "10:30", {}, "10:30"},
      {kElemFastFinder, SurveyIds::kSingle, 0, "", 0, one, {first}, ""},  // a select
      {kElemRecording, SurveyIds::kOpen, 0, "notshown", 0, "", {}, ""},
      {kElemGeoButton, SurveyIds::kNumber, 0, "notshown", 0, "", {}, ""},
      {kElemStopwatch, SurveyIds::kNumber, 0, "text", 1, "42", {}, "42"},
      {kElemActionButton, SurveyIds::kNumber, 0, "notshown", 0, "", {}, ""},
      {kElemResponseBlock, SurveyIds::kSingle, 0, "radio", responses, std::to_string(second), {second}, ""},
      {kElemBroadcast, SurveyIds::kSingle, 0, "notshown", 0, "", {}, ""},
      {kElemNoAnswerButton, SurveyIds::kNumber, -1, "checkbox", 1, "-1", {}, "-1"},
      {kElemResponseFilter, SurveyIds::kSingle, 0, "search", 0, "", {}, ""},
      {kElemHierarchicalCombo, SurveyIds::kSingle, 0, "", 0, "", {}, ""},
      {kElemHierarchicalList, SurveyIds::kSingle, 0, "", 0, "", {}, ""},
      {kElemPictureCapture, SurveyIds::kOpen, 0, "file", 1, "photo.jpg", {}, "photo.jpg"},
      {kElemVideoCapture, SurveyIds::kOpen, 0, "file", 1, "film.mp4", {}, "film.mp4"},
      {kElemSoundCapture, SurveyIds::kOpen, 0, "file", 1, "son.ogg", {}, "son.ogg"},
  };
  std::map<std::int16_t, bool> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    covered[c.kind] = true;
    CEcran screen(q.get());
    auto e = std::make_unique<CElement>(c.kind);
    e->SetCodeQuestion(c.question);
    e->SetCodeModalite(c.code);
    e->SetCodeElement(100 + c.kind);
    e->m_rect = CRectDouble(0, 0, 15 * 400, 15 * 60);
    if (c.kind >= kElemPictureCapture) e->SetLibelle("Prendre");
    screen.AddElement(std::move(e));
    const int position = m.FindResponse(c.question, {});
    ASSERT_GE(position, 0);
    m.m_currentPosition = position;
    m.PrepareScreenForDisplay(screen, nullptr, nullptr, true);
    m.PreparerEcran(screen, true, true);
    const duvodi::testrun::SRenderedScreen page =
        duvodi::testrun::RenderScreen(q->GetInternetOptions(), screen, nullptr, {}, "<form>\r\n", *q, m);
    const std::vector<std::string> facts = Probe(page.m_page, folder.Path());
    const std::string name = "P" + std::to_string(position);
    if (std::string(c.input) == "notshown") {
      EXPECT_TRUE(Has(facts, "CLASS nuvNotShown contr\xC3\xB4le non affich\xC3\xA9 : ")) << page.m_form;
      EXPECT_TRUE(debug.texts.empty()) << debug.texts.front();
      EXPECT_FALSE(Has(facts, "INPUT radio " + name) || Has(facts, "INPUT text " + name)) << page.m_form;
      continue;
    }
    EXPECT_FALSE(Has(facts, "CLASS nuvNotShown")) << page.m_form;
    EXPECT_TRUE(debug.texts.empty()) << debug.texts.front();
    if (*c.input) EXPECT_EQ(Count(facts, std::string("INPUT ") + c.input + " " + (c.inputs ? name : "")), std::max(c.inputs, 1)) << page.m_form;
    if (c.kind == kElemOpen) EXPECT_NE(page.m_form.find("<textarea name=\"" + name + "\""), std::string::npos);
    if (c.kind == kElemFastFinder) EXPECT_NE(page.m_form.find("<select name=\"" + name + "\""), std::string::npos);
    if (c.kind == kElemHierarchicalCombo || c.kind == kElemHierarchicalList || c.kind == kElemResponseFilter ||
        c.kind == kElemStopwatch)
      EXPECT_TRUE(Has(facts, "SCRIPT ")) << "its script";
    if (c.kind == kElemResponseBlock) EXPECT_TRUE(Has(facts, "CLASS nuvBlock")) << "a table of its panes";
    if (HaveNode())
      for (const std::string& script : PageScripts(page.m_page))
        EXPECT_TRUE(NodeAccepts(script, folder.Path())) << script;
    if (c.posted.empty()) continue;
    // What the respondent posts comes back as the position's answer.
    CIsapiParameter posted;
    ASSERT_TRUE(posted.Parse("nuvpos=" + std::to_string(position) + "&" + name + "=" + c.posted + "&Next=Suivant"));
    duvodi::testrun::SWebEntry entry;
    duvodi::testrun::ReadEntryFromWeb(posted, screen, m, entry);
    EXPECT_EQ(entry.m_navigation, 2);
    ASSERT_EQ(entry.m_answers.size(), 1u);
    EXPECT_EQ(entry.m_answers[0].position, position);
    EXPECT_EQ(entry.m_answers[0].codes, c.codes);
    EXPECT_EQ(entry.m_answers[0].text, c.text);
  }
  for (std::int16_t kind = 1; kind <= kElemLastKind; ++kind) EXPECT_TRUE(covered[kind]) << "kind " << kind;

  // A block over a ranked question: a rank entry per response, the stored
  // ranks shown; the ranks posted give the codes in rank order.
  q->GetAdrQuestion(q->FindQuestionByShortcut("M"))->m_ranked = true;
  const int position = m.FindResponse(SurveyIds::kMulti, {});
  const std::int32_t c1 = multiple->GetModalite(0).GetCode(), c3 = multiple->GetModalite(2).GetCode();
  CMasqueSaisie::ErrorPtr error;
  ASSERT_TRUE(m.StockerReponseModalite(position, false, {c3, c1}, error));
  CEcran screen(q.get());
  auto block = std::make_unique<CElement>(kElemResponseBlock);
  block->SetCodeQuestion(SurveyIds::kMulti);
  block->m_rect = CRectDouble(0, 0, 15 * 400, 15 * 60);
  screen.AddElement(std::move(block));
  m.m_currentPosition = position;
  m.PrepareScreenForDisplay(screen, nullptr, nullptr, true);
  m.PreparerEcran(screen, true, true);
  const std::string page =
      duvodi::testrun::RenderScreen(q->GetInternetOptions(), screen, nullptr, {}, "<form>\r\n", *q, m).m_page;
  const std::vector<std::string> facts = Probe(page, folder.Path());
  const std::string prefix = "R" + std::to_string(position) + "_";
  int entries = 0;
  for (const std::string& fact : facts) entries += fact.rfind("INPUT text " + prefix, 0) == 0;
  EXPECT_EQ(entries, multiple->GetNbreModalite()) << page;
  EXPECT_NE(page.find("name=\"" + prefix + std::to_string(c3) + "\" value=\"1\""), std::string::npos) << page;
  EXPECT_NE(page.find("name=\"" + prefix + std::to_string(c1) + "\" value=\"2\""), std::string::npos) << page;
  CIsapiParameter posted;
  ASSERT_TRUE(posted.Parse(prefix + std::to_string(c1) + "=1&" + prefix + std::to_string(c3) + "=2&" + prefix +
                           std::to_string(multiple->GetModalite(1).GetCode()) + "=&Next=Suivant"));
  duvodi::testrun::SWebEntry entry;
  duvodi::testrun::ReadEntryFromWeb(posted, screen, m, entry);
  ASSERT_EQ(entry.m_answers.size(), 1u);
  EXPECT_EQ(entry.m_answers[0].codes, (std::vector<std::int32_t>{c1, c3}));
}

}  // namespace
