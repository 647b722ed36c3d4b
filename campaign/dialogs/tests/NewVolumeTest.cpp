// The new-volume wizard's rules: its pages, when the source page may go on,
// the name bounds, the warnings after reading a source, the similarity words
// and the results as the new-volume command's values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "campaign/dialogs/NewVolume.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace {

using tide::InterviewSource;

// Builds a questionnaire with one question per entry, in list order, with codes counting up from
// 1. Repeated shortcuts are kept as separate questions, which is what the duplicate search needs
// to have something to find.
std::unique_ptr<CQuestionnaire> WithShortcuts(const std::vector<std::string>& shortcuts) {
  auto source = std::make_unique<CQuestionnaire>();
  int code = 1;
  for (const std::string& shortcut : shortcuts) {
    auto question = std::make_unique<CQuestion>();
    question->SetCodeQuestion(code++);
    question->SetShortcut(shortcut);
    source->AddQuestion(std::move(question));
  }
  return source;
}

TEST(NewVolumeRules, PagesFollowThePrecedingWaveAndTheWavesVolumes) {
  // The mask is a sum of page bits. 1 and 4 are set in each case, the first argument adds 2 and
  // the second adds 8, so both together give 1 + 4 + 2 + 8 = 15.
  EXPECT_EQ(tide::NewVolumePageMask(false, false), 5u);
  EXPECT_EQ(tide::NewVolumePageMask(true, false), 7u);
  EXPECT_EQ(tide::NewVolumePageMask(false, true), 13u);
  EXPECT_EQ(tide::NewVolumePageMask(true, true), 15u);
}

TEST(NewVolumeRules, SourcePageValidity) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps test processes running at the same time from sharing,
  // and then deleting, each other's files.
  const fs::path dir = fs::temp_directory_path() / ("nv-rules-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Removes the folder when the test's scope ends, however it ends. It is declared before the
  // files are written, so nothing is left behind if a later step throws.
  struct SGone {
    fs::path dir;
    ~SGone() { fs::remove_all(dir); }
  } gone{dir};
  struct {
    fs::path dir;
    std::string File(const char* name) const { return (dir / name).string(); }
    std::string Path() const { return dir.string(); }
  } folder{dir};
  const std::string qes = folder.File("a.qes"), cases = folder.File("b.dat");
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before any rule looks for it on disk.
  std::ofstream(qes) << "x";
  std::ofstream(cases) << "x";
  const std::string missing = folder.File("none.qes");
  // Each refused row differs from an accepted one in a single respect: an empty name, a missing
  // file, a folder in place of a file, or an absent connection or survey id. A failure therefore
  // points at one rule.
  struct SCase {
    tide::SSourcePageState state;
    bool valid;
  } cases_[] = {
      {{"V", qes, InterviewSource::SameFile, "", "", ""}, true},
      {{"", qes, InterviewSource::SameFile, "", "", ""}, false},
      {{"V", missing, InterviewSource::SameFile, "", "", ""}, false},
      {{"V", folder.Path(), InterviewSource::SameFile, "", "", ""}, false},
      {{"V", qes, InterviewSource::OtherFile, cases, "", ""}, true},
      {{"V", qes, InterviewSource::OtherFile, missing, "", ""}, false},
      {{"V", qes, InterviewSource::Database, "", "Server=s", "12"}, true},
      {{"V", qes, InterviewSource::Database, "", "Server=s", ""}, false},
      {{"V", qes, InterviewSource::Database, "", "", "12"}, false},
      {{"V", qes, InterviewSource::None, "", "", ""}, false},
  };
  for (const SCase& c : cases_)
    EXPECT_EQ(tide::IsSourcePageValid(c.state), c.valid)
        << c.state.name << "|" << c.state.questionPath << "|" << int(c.state.interviews);
}

TEST(NewVolumeRules, NameBoundsAndTheNameAFileGives) {
  // An empty result means the name is accepted. 50 and 1 are both inside the bounds, while 51 and
  // 0 are refused with the offending length quoted in the message.
  EXPECT_EQ(tide::VolumeNameLengthError(std::string(50, 'n')), "");
  EXPECT_EQ(tide::VolumeNameLengthError("n"), "");
  EXPECT_EQ(tide::VolumeNameLengthError(std::string(51, 'n')),
            "The length of the volume name must be between 1 and 50 characters.\n\nThe current "
            "length is 51 characters.");
  EXPECT_NE(tide::VolumeNameLengthError("").find("current length is 0"), std::string::npos);
  // Only the last extension is dropped, so "coffee.v2.qes" keeps its ".v2".
  EXPECT_EQ(tide::VolumeNameFromPath("/data/wave 2/coffee.v2.qes"), "coffee.v2");
  // A name taken from a path is cut to 260 characters, not to the 50 the length rule allows. The
  // result can still be refused by VolumeNameLengthError.
  EXPECT_EQ(tide::VolumeNameFromPath("/d/" + std::string(300, 'x') + ".qes").size(), 260u);
}

TEST(NewVolumeRules, DuplicatedShortcutsAndTheWarning) {
  // Shortcuts are compared without regard to case, so "Q1" and "q1" count as one duplicate,
  // reported once as "q1". "Q2" occurs once and is not reported.
  EXPECT_EQ(tide::DuplicatedShortcuts(*WithShortcuts({"Q1", "q1", "Q2"})),
            std::vector<std::string>{"q1"});
  std::vector<std::string> twelve;
  // Adds each letter from 'a' to 'l' twice, giving 24 questions and 12 duplicated shortcuts, two
  // more than the warning will list.
  for (char c = 'a'; c < 'a' + 12; ++c) twelve.insert(twelve.end(), 2, std::string(1, c));
  const auto duplicates = tide::DuplicatedShortcuts(*WithShortcuts(twelve));
  ASSERT_EQ(duplicates.size(), 12u);
  const std::string warning = tide::SourceWarningText(false, "", duplicates);
  // rfind with position 0 can match only at the start, so a result of 0 means the warning begins
  // with this text.
  EXPECT_EQ(warning.rfind("There are questions with duplicate shortcuts.\n\nThese duplicate "
                          "shortcuts include:\n\u2022 'a'\n\u2022 'b'",
                          0),
            0u);
  // 'j' is the tenth letter and 'k' the eleventh, so this pair of checks pins the cut at exactly
  // ten. The bullet and quotes keep a letter inside an ordinary word from matching.
  EXPECT_NE(warning.find("\u2022 'j'"), std::string::npos);
  EXPECT_EQ(warning.find("\u2022 'k'"), std::string::npos) << "the first ten only";
  EXPECT_NE(warning.find("Do you want to ignore this warning and use this file anyway?"),
            std::string::npos);
  // With the first argument true the text opens with the read error instead of the list of
  // shortcuts.
  EXPECT_EQ(
      tide::SourceWarningText(true, "no such file", {})
          .rfind("Unable to open the source file.\n\nError:\nno such file\n\nThis source file", 0),
      0u);
}

TEST(NewVolumeRules, SimilarityWordsAndCells) {
  // The values sit on and around the limits: 90.01 is excellent but 90 itself is only good, and 70
  // is already fair.
  const std::pair<double, const char*> words[] = {
      {95, "excellent"}, {90.01, "excellent"}, {90, "good"}, {80, "good"}, {70, "fair"},
      {50, "fair"},      {30, "poor"},         {20, "poor"}, {0, "poor"}};
  for (const auto& [percent, word] : words)
    EXPECT_EQ(tide::SimilarityWord(percent), word) << percent;
  // These two functions take a fraction from 0 to 1, whereas SimilarityWord takes a percentage, so
  // 1.f is shown as 100.00% and rated as 100.
  EXPECT_EQ(tide::RelativeSizeText(0.f), "0.00%");
  EXPECT_EQ(tide::CompatibilityText(0.f), "0.00% (poor)");
  EXPECT_EQ(tide::CompatibilityText(1.f), "100.00% (excellent)");
}

// The reading of the wizard's results as the new-volume command's arguments.
TEST(NewVolumeRules, ResultsBecomeTheCommandsValues) {
  tide::SNewVolumeResults r;
  r.name = "Coffee";
  r.questionPath = "/d/q.qes";
  r.pathFormat = 2;
  r.interviews = InterviewSource::Database;
  r.interviewSource = "Server=s";
  r.interviewSurveyId = 42;
  r.legacySql = 0;
  r.ancestorId = 7;
  r.matchingMode = 1;
  // The methods are given out of numeric order so that the check below also shows that their order
  // survives the conversion.
  r.questionMethods = {2, 1};
  r.responseMethods = {3};
  r.caseSensitive = 1;
  r.parentValues = 1;
  r.noNewQuestions = 1;
  r.selective = 1;
  r.selectedSourceIds = {4, 9};
  r.waveHeldVolume = true;
  r.alignByQuestion = 1;
  r.mainLinkQuestion = -12;
  r.thisLinkQuestion = "5";
  const tide::SNewVolumeValues v = tide::MakeNewVolumeValues(r);
  EXPECT_EQ(v.name, "Coffee");
  EXPECT_EQ(v.ancestorId, 7);
  EXPECT_EQ(v.strict, 1);
  EXPECT_EQ(v.questionMethods, (nuvra_wave::IdArray{2, 1}));
  EXPECT_EQ(v.responseMethods, (nuvra_wave::IdArray{3}));
  EXPECT_EQ(v.questionSource.SourceStorageType, 0);
  EXPECT_EQ(v.questionSource.SourceFilePathFormat, 2);
  EXPECT_EQ(v.questionSource.SourceString, "/d/q.qes");
  EXPECT_EQ(v.interviewSource.SourceStorageType, 1);
  // The one path format of the results goes to both sources, even when the interviews come from a
  // database.
  EXPECT_EQ(v.interviewSource.SourceFilePathFormat, 2);
  EXPECT_EQ(v.interviewSource.SurveyID, 42);
  EXPECT_EQ(v.interviewSource.IsUseLegacySQLFormat, 0);
  EXPECT_EQ(v.interviewSource.SourceString, "Server=s");
  // Method 2 needs both settings above: the wave already held a volume and alignment by question
  // was chosen.
  EXPECT_EQ(v.interviewMergeMethod, 2);
  EXPECT_EQ(v.mainVolumeLinkQuestionId, -12);
  EXPECT_EQ(v.thisVolumeLinkQuestionId, "5");
  EXPECT_EQ(v.caseSensitive, 1);
  EXPECT_EQ(v.ancestorValues, 1);
  EXPECT_EQ(v.noNewQuestions, 1);
  EXPECT_TRUE(v.selective);
  EXPECT_EQ(v.selectedSourceIds, (std::set<std::int32_t>{4, 9}));
  // The same results are reused with only these fields changed, so strict and the storage type
  // must follow them: mode 0 gives 0, and interviews from the same file give type 0 in place of
  // the database's 1.
  r.matchingMode = 0;
  r.interviews = InterviewSource::SameFile;
  EXPECT_EQ(tide::MakeNewVolumeValues(r).strict, 0);
  EXPECT_EQ(tide::MakeNewVolumeValues(r).interviewSource.SourceStorageType, 0);
  // A wave without volumes has no alignment page: interview order.
  r.waveHeldVolume = false;
  // alignByQuestion and both link questions are still set in r from above. The values must drop
  // them all the same, falling back to method 1, id 0 and an empty link.
  const tide::SNewVolumeValues first = tide::MakeNewVolumeValues(r);
  EXPECT_EQ(first.interviewMergeMethod, 1);
  EXPECT_EQ(first.mainVolumeLinkQuestionId, 0);
  EXPECT_EQ(first.thisVolumeLinkQuestionId, "");
}

}  // namespace
