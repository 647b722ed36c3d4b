// `runverification` run by the program itself on a copy of the sample with
// planted faults (ages out of range, a favourite brand not drunk): the
// report lists exactly those interviews under their assert lines, the exit
// code counts them, and a failed selection or run says so.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "tools/edits/VerificationEditor.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program's exit status, run without a display.
int RunTools(const std::string& folder, const std::vector<std::string>& args) {
  std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY '" + nuvtest::EnvValue("NUV_NUVRATOOLS") + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " 2>'" + folder + "stderr.txt'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int SlotOf(const CMasqueSaisie& e, int question) {
  for (int s = 0; s < e.GetNbreReponse(); ++s)
    if (e.GetReponse(s).GetQuestionIndex() == question) return s;
  return -1;
}

}  // namespace

TEST(VerificationBatch, TheReportListsThePlantedFaultsUnderTheirLines) {
  if (nuvtest::BundledSamplePath().empty()) GTEST_SKIP() << "the checkout is not known";
  nuvtest::CTempFolder dir;
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string survey = dir.File("cafe.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(survey));
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(survey, 60, work)) << work.error;

  CQuestionnaire q;
  ASSERT_TRUE(q.Read(survey)) << q.GetLastError();
  q.PreparerSaisie();
  const int age = q.FindQuestionByShortcut("AGE"), drunk = q.FindQuestionByShortcut("BUES"),
            favourite = q.FindQuestionByShortcut("PREFEREE");
  ASSERT_TRUE(age >= 0 && drunk >= 0 && favourite >= 0);
  std::set<std::int32_t> oldAges, notDrunk;
  {
    CDBStructure store(survey);
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(store.Open(false) && store.GetInterviewIds(ids, seeds, agents, completed));
    for (std::size_t k = 0; k < ids.size(); ++k) {
      std::int32_t id = ids[k];
      CMasqueSaisie e(&q);
      ASSERT_TRUE(store.ReadMasque(e, id, false));
      const int ageAt = SlotOf(e, age), favouriteAt = SlotOf(e, favourite);
      const CReponse& drunkSlot = e.GetReponse(SlotOf(e, drunk));
      CMasqueSaisie::ErrorPtr refused;
      bool changed = false;
      // Stored unchecked, as a faulty import would.
      if (k % 7 == 3 && !e.GetReponse(ageAt).m_text.empty()) {
        ASSERT_TRUE(e.StockerReponseNumerique(ageAt, "150", false, refused));
        oldAges.insert(id);
        changed = true;
      }
      // A brand among those offered that the respondent does not drink.
      if (k % 5 == 1 && !e.GetReponse(favouriteAt).m_codes.empty()) {
        const CQuestion& brands = q.GetQuestion(drunk);
        for (int m = 0; m < brands.GetNbreModalite(); ++m) {
          const std::int32_t code = brands.GetModalite(m).GetCode();
          if (std::find(drunkSlot.m_codes.begin(), drunkSlot.m_codes.end(), code) ==
              drunkSlot.m_codes.end()) {
            ASSERT_TRUE(e.StockerReponseModalite(favouriteAt, false, {code}, refused));
            notDrunk.insert(id);
            changed = true;
            break;
          }
        }
      }
      if (changed) {
        ASSERT_TRUE(store.WriteMasque(q, e, id, seeds[k], agents[k], completed[k] != 0, false))
            << store.GetLastError();
      }
    }
  }
  ASSERT_FALSE(oldAges.empty());
  ASSERT_FALSE(notDrunk.empty());

  const std::string script = dir.File("checks.nvs"), report = dir.File("report.txt");
  std::ofstream(script, std::ios::binary)
      << "' The answers a survey can hold\n"
         "Assert $$AGE$$ >= 15 And $$AGE$$ <= 99, \"age\"\n"
         "Assert ??PREFEREE?? IsIncludedIn ??BUES??, \"brand not drunk\"\n";
  std::set<std::int32_t> failing = oldAges;
  failing.insert(notDrunk.begin(), notDrunk.end());
  EXPECT_EQ(RunTools(dir.Path(), {survey, "runverification", "completes", "incompletes",
                                  "definitionfile:" + script, "logfile:" + report}),
            static_cast<int>(failing.size()))
      << Read(dir.File("stderr.txt"));
  const std::string text = Read(report);
  std::string expected = "*** Line 2: " + std::to_string(oldAges.size()) + " failed\r\n";
  for (const std::int32_t id : oldAges) expected += "   Interview " + std::to_string(id) + "\r\n";
  expected += "\r\n*** Line 3: " + std::to_string(notDrunk.size()) + " failed\r\n";
  for (const std::int32_t id : notDrunk) expected += "   Interview " + std::to_string(id) + "\r\n";
  ASSERT_NE(text.find("\r\n\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.find("\r\n\r\n") + 4), expected);
  EXPECT_NE(text.find("Interviews failed: " + std::to_string(failing.size()) + "\r\n"),
            std::string::npos)
      << text;

  // The same checks as the dialog saves them when a message holds ’, œ or €
  // (UTF-16 with its mark), and on reduced data: the same report.
  const std::string whole = text;
  std::ofstream(script, std::ios::binary) << nuvratools::ScriptFileBytes(
      "' Les réponses qu’une enquête peut tenir\r\n"
      "Assert $$AGE$$ >= 15 And $$AGE$$ <= 99, \"l’âge\"\r\n"
      "Assert ??PREFEREE?? IsIncludedIn ??BUES??, \"œuvre : marque à 1 € non bue\"\r\n");
  ASSERT_EQ(Read(script).rfind("\xFF\xFE", 0), 0u);
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reducedsurvey" : "whole survey");
    std::vector<std::string> args{survey, "runverification", "completes", "incompletes",
                                  "definitionfile:" + script, "logfile:" + report};
    if (reduced) args.push_back("reducedsurvey");
    EXPECT_EQ(RunTools(dir.Path(), args), static_cast<int>(failing.size())) << Read(dir.File("stderr.txt"));
    EXPECT_EQ(Read(report), whole);
  }
  // A selection that cannot be made gives -5; a script that does not compile, its code.
  EXPECT_EQ(RunTools(dir.Path(),
                     {survey, "runverification", "completes", "additionalfilter:$$NOSUCH$$ = 1",
                      "definitionfile:" + script, "logfile:" + report}),
            251);
  std::ofstream(script, std::ios::binary) << "Assert 1 = 1, \"un\"\nAssert (1 = , \"broken\"\n";
  EXPECT_EQ(RunTools(dir.Path(), {survey, "runverification", "completes",
                                  "definitionfile:" + script, "logfile:" + report}),
            256 - 6);
  // Named by its line and column, in French, on the error output and in the report.
  EXPECT_NE(Read(dir.File("stderr.txt")).find("ligne 2, colonne "), std::string::npos) << Read(dir.File("stderr.txt"));
  EXPECT_NE(Read(report).find("ligne 2, colonne "), std::string::npos) << Read(report);
}
