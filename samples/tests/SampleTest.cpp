// The sample survey: what it holds, its three written forms read back equal,
// and the bundled file is the generator's.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFixture.h"

namespace {

using nuvsample::kEnglish;
using nuvsample::kFrench;

// One pass over the questions tallies each feature, then the totals are compared with minimums, so
// adding questions keeps the test passing while losing the last example of a feature fails it.
// Only the language and version counts are exact.
TEST(Sample, HoldsWhatRealFieldworkHas) {
  auto q = nuvsample::MakeCoffeeSurvey();
  EXPECT_EQ(q->GetLanguageCount(), 2);
  EXPECT_EQ(q->GetVersionCount(), 2);
  int chapters = 0, questions = 0, tableLoops = 0, linkedLoops = 0, singles = 0, multiples = 0,
      ranked = 0, decimals = 0, opens = 0, dates = 0, other = 0, noAnswer = 0, rotated = 0,
      versioned = 0;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    const CQuestion& e = q->GetQuestion(i);
    SCOPED_TRACE(e.GetShortcut());
    EXPECT_FALSE(e.GetLongCaption(kFrench).empty());
    EXPECT_FALSE(e.GetLongCaption(kEnglish).empty());
    EXPECT_NE(e.GetLongCaption(kFrench), e.GetLongCaption(kEnglish));
    for (int k = 0; k < e.GetNbreModalite(); ++k) {
      EXPECT_FALSE(e.GetModalite(k).GetShortCaption(kFrench).empty());
      EXPECT_FALSE(e.GetModalite(k).GetShortCaption(kEnglish).empty());
    }
    // The flags add as 0 or 1. These three tallies come before the filters below, so rotation and
    // versions are also counted on chapters and loops.
    chapters += e.EstChapitre();
    rotated += e.m_rotationType != 0;
    versioned += !e.m_versions.empty();
    if (e.EstBoucle()) {
      (e.m_linkType != 0 ? linkedLoops : tableLoops) += 1;
      // A loop leaves here, so it never counts as a question and its type is not examined.
      continue;
    }
    if (!e.EstQuestion()) continue;
    ++questions;
    other += e.m_semiOpen;
    noAnswer += e.m_allowDK;
    switch (e.GetTypeQuestion()) {
      case nuv::kTypeClosed:
        (e.m_multiple ? multiples : singles) += 1;
        // Ranked overlaps the line above: a ranked multiple question adds one to both multiples
        // and ranked.
        ranked += e.m_ranked;
        break;
      case nuv::kTypeNumeric:
        EXPECT_NE(e.m_minimum, nuv::kNotSet);
        EXPECT_NE(e.m_maximum, nuv::kNotSet);
        decimals += e.m_length > 0;
        break;
      case nuv::kTypeOpen:
        ++opens;
        break;
      case nuv::kTypeDate:
        ++dates;
        break;
      default:
        // A question type without a case fails here instead of silently going uncounted.
        ADD_FAILURE() << "unexpected question type";
    }
  }
  EXPECT_GE(questions, 55);
  EXPECT_GE(chapters, 6);
  EXPECT_GE(tableLoops, 1);
  EXPECT_GE(linkedLoops, 1);
  EXPECT_GE(singles, 20);
  EXPECT_GE(multiples, 4);
  EXPECT_GE(ranked, 1);
  EXPECT_GE(decimals, 3);
  EXPECT_GE(opens, 4);
  EXPECT_GE(dates, 2);
  EXPECT_GE(other, 4);
  EXPECT_GE(noAnswer, 6);
  EXPECT_GE(rotated, 2);
  EXPECT_GE(versioned, 2);
  std::set<int> kinds;
  for (int i = 0; i < q->GetNbreFiltre(); ++i) {
    kinds.insert(q->GetFiltre(i).GetTypeFiltre());
    // Condition kind 11 shares the set with the filter types, so it is stored as -11 to stay
    // distinct from a filter type of 11. One filter can insert both values.
    if (q->GetFiltre(i).m_conditionKind == 11) kinds.insert(-11);
  }
  // Adding 0 turns each constant into a plain int, so the braced list has a single element type
  // together with -11.
  for (int kind : {CFiltre::kAllerA + 0, CFiltre::kNePasPoser + 0, CFiltre::kValeurEtCacher + 0,
                   CFiltre::kMessage + 0, CFiltre::kScriptNuvra + 0, -11})
    EXPECT_TRUE(kinds.count(kind)) << "no routing of kind " << kind;
}

TEST(Sample, TheThreeWrittenFormsReadBackEqual) {
  nuvtest::CTempFolder folder;
  // This survey is the reference and is never saved. Each form is written from its own fresh
  // survey, so anything a save changed in its object could not reach the comparison.
  const auto made = nuvsample::MakeCoffeeSurvey();
  const std::string qex = folder.File("cafe.qex"), xml = folder.File("cafe.xml"),
                    qes = folder.File("cafe.qes");
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToExchangeFormat(qex, qex + ".none/"));
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveXMLFile(xml));
  // Kept in a variable because the failure message must ask the same object for its error.
  auto forQes = nuvsample::MakeCoffeeSurvey();
  ASSERT_TRUE(forQes->SaveToQesFormat(qes)) << forQes->GetLastError();

  CQuestionnaire fromQex, fromXml, fromQes;
  // The loads are asserted rather than expected, since comparing a questionnaire that failed to
  // load would only add misleading failures.
  ASSERT_TRUE(fromQex.ReadFromExchangeFormat(qex, qex + ".none/")) << fromQex.GetLastError();
  ASSERT_TRUE(fromXml.ReadXMLFile(xml)) << fromXml.GetLastError();
  ASSERT_TRUE(fromQes.ReadFromQesFormat(qes)) << fromQes.GetLastError();
  for (const CQuestionnaire* read : {&fromQex, &fromXml, &fromQes})
    EXPECT_EQ(read->GetLastErrorCode(), 0);
  EXPECT_TRUE(fromQex == *made);
  EXPECT_TRUE(fromXml == *made);
  EXPECT_TRUE(fromQes == *made);
  // These two compare loaded objects with each other, where the three checks above always have the
  // generated survey on one side.
  EXPECT_TRUE(fromQex == fromXml);
  EXPECT_TRUE(fromXml == fromQes);
}

TEST(Sample, TheBundledFileIsTheGeneratorsAndTheFixtureLoadsIt) {
  if (nuvtest::BundledSamplePath().empty())
    GTEST_SKIP() << "run through CTest to find the checkout";
  nuvtest::CTempFolder folder;
  const std::string fresh = folder.File("cafe.qex");
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToExchangeFormat(fresh, fresh + ".none/"));
  std::string bundled, written;
  // The contents are compared as written, so a change in the writer's layout fails the test even
  // if the questionnaire it describes is unchanged.
  ASSERT_TRUE(platform::files::ReadFile(nuvtest::BundledSamplePath(), bundled));
  ASSERT_TRUE(platform::files::ReadFile(fresh, written));
  // EXPECT_TRUE on the comparison keeps a failure from printing both whole files.
  EXPECT_TRUE(bundled == written)
      << "samples/cafe.qex is stale: write it again with duvodi_make_sample";
  std::string error;
  auto loaded = nuvtest::LoadBundledSample(error);
  // This must stop the test, because the next line dereferences the result.
  ASSERT_TRUE(loaded) << error;
  EXPECT_TRUE(*loaded == *nuvsample::MakeCoffeeSurvey());
}

}  // namespace
