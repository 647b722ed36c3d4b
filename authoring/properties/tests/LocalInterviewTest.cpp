// The designer's own interview engine over a questionnaire whose web
// settings name no resource test path: it walks the questionnaire and looks
// its resources up under "./".
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "authoring/document/SampleQuestionnaire.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisieLocal.h"
#include "nuvcmn/interview/Quota.h"
#include "platform/ui/testing/TestSupport.h"

TEST(LocalInterview, RunsWithResourcesUnderTheCurrentFolderWhenNoTestPathIsSet) {
  auto questionnaire = duvodi::MakeSampleQuestionnaire();
  ASSERT_NE(questionnaire, nullptr);
  questionnaire->GetInternetOptions().ResourceTestPath.clear();
  CMasqueSaisieLocal engine(questionnaire.get());
  ASSERT_NE(engine.GetQuota(), nullptr);
  ASSERT_TRUE(engine.Creer(7));
  int steps = 0;
  while (engine.Avancer() && steps < 10000) ++steps;
  EXPECT_GT(steps, 0);
  EXPECT_LT(steps, 10000);
  engine.UpdateResourcePath(nullptr);
  EXPECT_EQ(engine.GetResourcePath(), "./");

  // A resource is read from the folder the program runs in.
  nuvtest::CTempFolder folder;
  { std::ofstream(folder.File("logo.txt")) << "café"; }
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  std::string content;
  const bool read = engine.ReadResourceFile("logo.txt", false, content);
  ASSERT_EQ(chdir(here), 0);
  EXPECT_TRUE(read);
  EXPECT_EQ(content, "café");
  // With a test path, that folder instead.
  questionnaire->GetInternetOptions().ResourceTestPath = folder.Path();
  engine.UpdateResourcePath(nullptr);
  EXPECT_EQ(engine.GetResourcePath(), folder.Path());
}
