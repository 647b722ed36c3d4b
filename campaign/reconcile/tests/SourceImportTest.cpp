// Reading a source questionnaire from a path with awkward characters,
// bringing its languages, classes and versions into a campaign, and reading
// a merged wave's id table from damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sqlite3.h>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/VolumeSourceInfo.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/QuestionClass.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"

namespace {

// Fixture for the tests that need a real .qes file on disk. WriteSample puts the sample survey
// into a subfolder of a temporary folder that belongs to the one test, so files written by one
// test cannot be picked up by another.
class SourceImport : public ::testing::Test {
 protected:
  // The reader is set through the class, not on an object, so it applies to the CQuestionnaire
  // objects created afterwards, including those a test declares as plain locals. It has to be in
  // place before the first ReadQuestionnaireFile.
  void SetUp() override { CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat); }

  // The sample survey written as a .qes into `folderName` of the temporary folder.
  std::string WriteSample(const std::string& folderName) {
    // The folder name carries the awkward characters while the file name stays cafe.qes, so the
    // same helper serves both the odd and the plain path.
    const std::string dir = m_folder.File(folderName);
    EXPECT_TRUE(platform::files::CreateFolders(dir));
    const std::string path = dir + "/cafe.qes";
    auto survey = nuvsample::MakeCoffeeSurvey();
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. After a failed save the path is still returned, and the test goes on to fail at its
    // first read.
    EXPECT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();
    return path;
  }

  nuvtest::CTempFolder m_folder;
};

}  // namespace

TEST_F(SourceImport, AVolumePathReachesTheReaderAsAPath) {
  // The semicolons and the "data source=" part look like the keys of a connection string. If the
  // path were pasted into such a string, the reader would be sent to elsewhere.qes or cut the name
  // at the first semicolon; reading the right survey shows the path arrives whole.
  const std::string path = WriteSample("wave;data source=elsewhere.qes;x");
  // The expected count comes from a freshly built survey rather than a fixed number, so the sample
  // can gain questions without this test changing.
  const int expected = nuvsample::MakeCoffeeSurvey()->GetNbreQuestion();
  for (int databaseType : {1, 3}) {
    CQuestionnaire source;
    ASSERT_TRUE(tide::ReadQuestionnaireFile(source, path, 0, databaseType, 1036))
        << "type " << databaseType << ": " << source.GetLastError();
    EXPECT_EQ(source.GetNbreQuestion(), expected);
  }
  // The same path taken from a volume's SourceString must give the same result as when passed
  // directly.
  nuvra_wave::VolumeSourceInfo info;
  info.SourceString = path;
  CQuestionnaire viaVolume;
  EXPECT_TRUE(tide::ReadVolumeSource(viaVolume, info, 0, 3, 1036));
  // Not a questionnaire file: nothing is read.
  CQuestionnaire none;
  // Only the third argument differs from the calls that succeeded: 0 reads the file, while 1 and 2
  // are refused although the path is good. The question count below shows that a refusal leaves
  // the target empty.
  EXPECT_FALSE(tide::ReadQuestionnaireFile(none, path, 1, 1, 1036));
  EXPECT_FALSE(tide::ReadVolumeSource(none, info, 2, 1, 1036));
  EXPECT_EQ(none.GetNbreQuestion(), 0);
  // viaVolume already holds the survey from the read above, so the call succeeds without needing
  // the file. A path that does not exist is passed on purpose: trying to open it would make the
  // call fail.
  EXPECT_TRUE(tide::ReadQuestionnaireIfEmpty(viaVolume, "/nowhere.qes", 0, 1, 1036));
}

TEST_F(SourceImport, LanguagesClassesAndVersionsComeIntoTheCampaign) {
  const std::string path = WriteSample("plain");
  CQuestionnaire source;
  ASSERT_TRUE(tide::ReadQuestionnaireFile(source, path, 0, 1, 1036)) << source.GetLastError();
  // These two guards keep the rest meaningful: without languages the loop below would check
  // nothing, and GetVersion(0) needs at least one version.
  ASSERT_GT(source.GetLanguageCount(), 1);
  ASSERT_GT(source.GetVersionCount(), 0);

  nuvra_wave::CCampaign campaign;
  tide::SSourceImportRecord record;
  tide::ImportSourceLanguages(campaign, source, &record);
  tide::ImportSourceQuestionClasses(campaign, source, &record);
  tide::ImportSourceVersions(campaign, source, &record);
  // The campaign starts empty, so everything in the source counts as added and each list in the
  // record must be as long as the source's own.
  EXPECT_EQ(record.addedLanguages.size(), static_cast<std::size_t>(source.GetLanguageCount()));
  EXPECT_EQ(record.addedVersions.size(), static_cast<std::size_t>(source.GetVersionCount()));
  EXPECT_EQ(record.addedQuestionClasses.size(),
            static_cast<std::size_t>(source.GetQuestionClassCount()));
  for (int i = 0; i < source.GetLanguageCount(); ++i) {
    const nuvra_wave::CLanguage* l = campaign.FindLanguage(source.GetLanguage(i).GetId());
    ASSERT_NE(l, nullptr);
    // An imported language arrives as not default, whatever its place in the source.
    EXPECT_EQ(l->IsDefault, 0);
    EXPECT_EQ(l->LanguageName, source.GetLanguage(i).GetName());
  }
  const ::CVersion& v = source.GetVersion(0);
  EXPECT_EQ(campaign.FindVersion(v.GetId())->ShortCaption, v.GetShortCaption());

  // A second volume: nothing added, replaced captions keep their first old value.
  campaign.FindVersion(v.GetId())->ShortCaption = "changed once";
  // A fresh record stands for the second volume. Its first version import replaces "changed once"
  // with the source caption and keeps "changed once" as the old value.
  tide::SSourceImportRecord second;
  tide::ImportSourceLanguages(campaign, source, &second);
  tide::ImportSourceVersions(campaign, source, &second);
  // Changed again before another import into the same record. The old value stored for this
  // version must not become "changed twice", or undoing with the record would stop halfway instead
  // of going back to the state before the volume came in.
  campaign.FindVersion(v.GetId())->ShortCaption = "changed twice";
  tide::ImportSourceVersions(campaign, source, &second);
  EXPECT_TRUE(second.addedLanguages.empty());
  EXPECT_TRUE(second.addedVersions.empty());
  EXPECT_EQ(second.oldVersionShortCaptions.at(v.GetId()), "changed once");
  EXPECT_EQ(campaign.FindVersion(v.GetId())->ShortCaption, v.GetShortCaption());
  tide::ImportSourceVersions(campaign, source, nullptr);  // no record: no harm
}

TEST(SourceImportRules, IdentifiersOnClashes) {
  nuvra_wave::CCampaign campaign;
  // The taken identifiers are chosen so that a source number can clash as a question but not as a
  // response, or the other way round: 5 is only a question, 3 is only a response.
  for (std::int32_t id : {5, 10000, 7}) {
    auto q = std::make_unique<nuvra_wave::CQuestion>();
    q->QuestionID = id;
    campaign.AddQuestion(std::move(q));
  }
  for (std::int32_t id : {3, 100000}) {
    auto m = std::make_unique<nuvra_wave::CModality>();
    m->ModalityID = id;
    campaign.AddModality(std::move(m));
  }
  // A replacement identifier is the maximum plus one, so these give 10001 for questions and 100001
  // for responses.
  campaign.MaxQuestionID = 10000;
  campaign.MaxModalityID = 100000;
  // With keep set, a free number is used as it is: 6 gives 6 and 6. A taken one is replaced on its
  // own side only: 5 gives question 10001 but response 5. Question 1 is replaced even though the
  // campaign has none with that number, while response 1 is kept. With keep off, even the free 6
  // is replaced on both sides.
  struct Case {
    std::int32_t source;
    bool keep;
    std::int32_t question, modality;
  } cases[] = {{6, true, 6, 6},           {5, true, 10001, 5},
               {1, true, 10001, 1},       {3, true, 3, 100001},
               {6, false, 10001, 100001}, {10000, true, 10001, 10000}};
  for (const Case& c : cases) {
    // Several rows expect the same 10001, so asking for an identifier must not use it up: the
    // maximum moves on only when the caller does that itself.
    EXPECT_EQ(tide::SourceQuestionID(campaign, c.source, c.keep), c.question) << c.source;
    EXPECT_EQ(tide::SourceModalityID(campaign, c.source, c.keep), c.modality) << c.source;
  }
}

TEST(SourceImportRules, EntryCodesAreRegeneratedOnClashes) {
  // A free or empty code is returned unchanged. On a clash, the rows fit the number of codes plus
  // two, moving up while that is taken: {"1", "2"} with "2" gives 4, and ten codes including "12"
  // give 12, then 13. "b" clashes with "B", so case is ignored. The rows with the two flags set
  // follow the same count.
  struct Case {
    std::vector<std::string> codes;
    int dontKnow, semiOpen;
    std::string source, expected;
  } cases[] = {
      {{}, 0, 0, "", ""},
      {{}, 0, 0, "A", "A"},
      {{"1", "2"}, 0, 0, "3", "3"},
      {{"1", "2"}, 0, 0, "2", "4"},
      {{"a", "B"}, 0, 0, "b", "4"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 0, 0, "9", "11"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "12"}, 0, 0, "9", "13"},
      {{"01", "02", "03", "04", "05", "06", "07", "08", "9"}, 1, 0, "9", "11"},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 1, "8", "10"},
      {{"1", "2"}, 1, 0, "1", "4"},
      {{"1", "2", "3"}, 0, 0, "2", "5"},
      {{"x"}, 1, 1, "x", "3"},
  };
  for (const Case& c : cases) {
    nuvra_wave::CQuestion question;
    question.IsDontKnow = c.dontKnow;
    question.IsSemiOpen = c.semiOpen;
    // question.Modalities holds plain pointers, so this vector has to keep the responses alive
    // until SourceEntryCode has returned.
    std::vector<std::unique_ptr<nuvra_wave::CModality>> owned;
    for (const std::string& code : c.codes) {
      owned.push_back(std::make_unique<nuvra_wave::CModality>());
      owned.back()->EntryCode = code;
      question.Modalities.push_back(owned.back().get());
    }
    EXPECT_EQ(tide::SourceEntryCode(question, c.source), c.expected) << c.source;
  }
  // The separator stands between versions only: an empty list gives empty text, and there is no
  // trailing semicolon.
  EXPECT_EQ(tide::VersionListText({}), "");
  EXPECT_EQ(tide::VersionListText({1, 2, 5}), "1;2;5");
}

namespace {

// A merged wave's id table as the merge writes it, then changed by `sql`
// through SQLite itself (a damaged or hostile file).
std::string MergedIdsFile(const nuvtest::CTempFolder& folder, const std::string& name,
                          const std::string& sql) {
  const std::string path = folder.File(name + ".qes");
  {
    // The inner block closes the writer's connection before SQLite opens the same file below, so
    // the changes apply to a finished file and no lock is in the way.
    platform::jet::Database db = platform::jet::Database::Create(path);
    nuvra_wave::SMergedSourceIds ids;
    // The table has one row shape for three things: the last source is the row with both ids 0, a
    // question has ModalityID 0, and a response has its id in ModalityID. Called without the
    // merged file's path, the writer stores this path as given.
    ids.lastSource = "/waves/wave3.qes";
    ids.questions = {{11, "3"}, {12, "4"}};
    ids.responses = {{101, "7"}};
    tide::WriteMergedSourceIds(db, ids);
  }
  // Empty SQL leaves the file exactly as the writer made it, which is the "genuine" case.
  if (!sql.empty()) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << name << ": " << (error ? error : "");
    // The message belongs to SQLite and is released with its own function, which accepts null when
    // there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
  }
  return path;
}

// The table again without the writer's checks, so any value goes in.
const std::string kLoose =
    "DROP TABLE \"Tide Merged Source IDs\";"
    "CREATE TABLE \"Tide Merged Source IDs\" (QuestionID, ModalityID, SourceID);";

// Flattens the whole result into one line, so a single comparison catches missing, extra and
// altered rows alike. Nothing read gives "last=".
std::string Ids(const nuvra_wave::SMergedSourceIds& ids) {
  std::string text = "last=" + ids.lastSource;
  for (const auto& [id, source] : ids.questions) text += " q" + std::to_string(id) + "=" + source;
  for (const auto& [id, source] : ids.responses) text += " r" + std::to_string(id) + "=" + source;
  return text;
}

}  // namespace

// Damaged and hostile merged files end in "not a merged wave" or in the rows
// the writer could have written, in time and memory bounded by the file.
TEST(MergedSourceIds, HostileFilesAreRefusedOrReadForTheirSoundRows) {
  nuvtest::CTempFolder folder;
  // Shared by the cases whose changes must have no effect. The table rows below point into this
  // string, so it has to outlive them.
  const std::string genuine = "last=/waves/wave3.qes q11=3 q12=4 r101=7";
  // In "wrong types", 4294967307 is 2^32 + 11 and would pass for question 11 if cut to 32 bits.
  // The rejected rows for 12 do not claim the id, so the later '4' is read, and (101, 101, '7')
  // counts as a response because its ModalityID is not 0. The endless view has no last row and the
  // generated column yields 800,000,000 characters per row, so both must be refused before their
  // rows are fetched.
  struct SCase {
    const char* name;
    std::string sql;
    const char* expected;  // null: refused
  } cases[] = {
      {"genuine", "", genuine.c_str()},
      {"no table", "DROP TABLE \"Tide Merged Source IDs\";", nullptr},
      {"a column missing", kLoose + "ALTER TABLE \"Tide Merged Source IDs\" DROP COLUMN SourceID;", nullptr},
      // Ids of the wrong type or beyond a Long, and sources that are no
      // text, never stand for an id, nor for the last wave's file.
      {"wrong types",
       kLoose + "INSERT INTO \"Tide Merged Source IDs\" VALUES"
                "(0, 0, '/waves/wave3.qes'), ('abc', 0, 'x'), (0, 'abc', '/elsewhere.qes'),"
                "(1.5, 0, 'x'), (x'01', 0, 'x'), (NULL, 0, 'x'), (0, NULL, '/elsewhere.qes'),"
                "(4294967307, 0, 'x'), (0, -4294967296, 'x'), (11, 0, x'33'), (12, 0, NULL),"
                "(12, 0, ''), (12, 0, '4'), (101, 101, '7'), (13, 0, 5);",
       "last=/waves/wave3.qes q12=4 r101=7"},
      // The first row of an id wins, as the writer writes each once.
      {"repeated ids",
       "INSERT INTO \"Tide Merged Source IDs\" VALUES (11, 0, '9'), (0, 0, '/elsewhere.qes');",
       genuine.c_str()},
      // Ids naming nothing are kept: the reconciliation finds nothing under them.
      {"ids naming nothing",
       "INSERT INTO \"Tide Merged Source IDs\" VALUES (-5, 0, 'nothing'), (2147483647, 0, '?'),"
       "(0, -7, '999999');",
       "last=/waves/wave3.qes q-5=nothing q11=3 q12=4 q2147483647=? r-7=999999 r101=7"},
      // Rows the file computes as it is read, endless or huge.
      {"endless view",
       "DROP TABLE \"Tide Merged Source IDs\";"
       "CREATE VIEW \"Tide Merged Source IDs\" AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
       "SELECT i + 1 FROM n) SELECT i AS QuestionID, 0 AS ModalityID, 'x' AS SourceID FROM n;",
       nullptr},
      {"generated column",
       "DROP TABLE \"Tide Merged Source IDs\";"
       "CREATE TABLE \"Tide Merged Source IDs\" (QuestionID, ModalityID, "
       "SourceID GENERATED ALWAYS AS (hex(zeroblob(400000000))));"
       "INSERT INTO \"Tide Merged Source IDs\" VALUES (11, 0), (12, 0);",
       nullptr},
      {"virtual table",
       "DROP TABLE \"Tide Merged Source IDs\";"
       "CREATE VIRTUAL TABLE \"Tide Merged Source IDs\" USING fts5(QuestionID, ModalityID, SourceID);",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MergedIdsFile(folder, c.name, c.sql);
    nuvra_wave::SMergedSourceIds ids;
    // Starts with an old value so that a refusal must clear the result, not just leave it alone:
    // the expected text is then "last=" and not "last=stale".
    ids.lastSource = "stale";
    const bool read = tide::ReadMergedSourceIds(path, ids);
    EXPECT_EQ(read, c.expected != nullptr);
    EXPECT_EQ(Ids(ids), c.expected ? c.expected : "last=");
  }
}

// The last wave's file is stored relative to the merged file, so a study
// copied elsewhere, its original gone, still finds it.
TEST(MergedSourceIds, TheLastWaveIsStoredRelativeAndFollowsTheStudy) {
  nuvtest::CTempFolder folder;
  // Accents and spaces in the folder and file names check that the path survives being made
  // relative, stored as text and joined again.
  const std::filesystem::path study = std::filesystem::path(folder.Path()) / "étude";
  std::filesystem::create_directories(study / "données");
  const std::string merged = (study / "Wave Merged from 2-3.qes").string();
  {
    platform::jet::Database db = platform::jet::Database::Create(merged);
    nuvra_wave::SMergedSourceIds ids;
    ids.lastSource = (study / "données" / "vague 3.qes").string();
    ids.questions = {{11, "3"}};
    // The merged file's own path is the third argument here; its folder is what the source path is
    // made relative to.
    tide::WriteMergedSourceIds(db, ids, merged);
  }
  // Read with SQLite directly, because ReadMergedSourceIds turns the stored text back into a full
  // path and would hide what is really in the row.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(merged.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* row = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT SourceID FROM \"Tide Merged Source IDs\" WHERE QuestionID = 0 AND ModalityID = 0", -1, &row, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))), "données/vague 3.qes");
  // The statement goes first, since sqlite3_close refuses a connection that still has one open.
  // Both must be gone before the folder is copied and removed.
  sqlite3_finalize(row);
  sqlite3_close(raw);

  const std::filesystem::path moved = std::filesystem::path(folder.Path()) / "copie";
  std::filesystem::copy(study, moved, std::filesystem::copy_options::recursive);
  // With the original gone, a path still leading to the old folder cannot pass by luck. The wave
  // file itself is never created, so the reader must rebuild the path without asking for the file
  // to exist.
  std::filesystem::remove_all(study);
  nuvra_wave::SMergedSourceIds ids;
  ASSERT_TRUE(tide::ReadMergedSourceIds((moved / "Wave Merged from 2-3.qes").string(), ids));
  EXPECT_EQ(ids.lastSource, (moved / "données" / "vague 3.qes").string());
}

TEST(MergedSourceIds, CutAndManyRowFilesEndReadOrRefused) {
  nuvtest::CTempFolder folder;
  // Many rows, as a campaign of a few hundred thousand responses would hold.
  const std::string many = MergedIdsFile(
      folder, "many",
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
      "INSERT INTO \"Tide Merged Source IDs\" SELECT 0, 1000 + i, 'r' || i FROM n;");
  nuvra_wave::SMergedSourceIds ids;
  ASSERT_TRUE(tide::ReadMergedSourceIds(many, ids));
  // 300000 generated rows plus the writer's own response 101. The last generated one has i =
  // 300000, hence id 1000 + 300000 = 301000 and source "r300000".
  EXPECT_EQ(ids.responses.size(), 300001u);
  EXPECT_EQ(ids.responses.at(301000), "r300000");
  // The same file cut anywhere: refused, or read for rows the whole file holds.
  const auto size = std::filesystem::file_size(many);
  std::ifstream in(many, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 0 gives an empty file, 15 stops inside SQLite's 16-byte opening string, and 100 leaves just
  // the file header. The later cuts keep the header but lose pages, or only the final byte.
  for (std::size_t cut : {std::size_t{0}, std::size_t{15}, std::size_t{100}, std::size_t{4096},
                          static_cast<std::size_t>(size / 2), static_cast<std::size_t>(size - 1)}) {
    SCOPED_TRACE(cut);
    const std::string path = folder.File("cut-" + std::to_string(cut) + ".qes");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(cut));
    nuvra_wave::SMergedSourceIds part;
    if (!tide::ReadMergedSourceIds(path, part)) {
      // A refusal can come after some rows were already read; none of them may remain in the
      // result.
      EXPECT_TRUE(part.responses.empty() && part.questions.empty() && part.lastSource.empty());
      continue;
    }
    // An id the whole file does not hold makes at() throw, which fails the test just as a
    // differing source does.
    for (const auto& [id, source] : part.responses) EXPECT_EQ(ids.responses.at(id), source);
    EXPECT_TRUE(part.lastSource.empty() || part.lastSource == ids.lastSource);
  }
}
