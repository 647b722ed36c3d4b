// Opening and saving the four formats through the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <sqlite3.h>

#include "DocumentTestUtil.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Revision.h"
#include "nuvcmn/Version.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/jet/Database.h"
#include "platform/jet/Value.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"

using namespace duvodi;

namespace {

// An older program's file: only the stored version differs.
void SetStoredVersion(const std::string& path, const char* version) {
  // The UPDATE has no WHERE, so each row of Propriete takes the version, which is bound to the ?
  // instead of being spliced into the SQL. Closing before the return means this connection is gone
  // when the test next opens the file through a document.
  platform::jet::Database db = platform::jet::Database::Open(path);
  db.Execute("UPDATE [Propriete] SET [Version]=?", 0, {platform::jet::Value::Text(version)});
  db.Close();
}

// The triggers are stored in the file itself, so they also act on the connection a document opens
// later. RAISE(ABORT) undoes the statement it interrupts and makes it fail, but leaves the
// transaction open with its earlier writes: only a rollback by the saving code can take those
// back, and that is what the caller measures.
void RefuseRevisionWrites(const std::string& path) {
  sqlite3* db = nullptr;
  // A failing ASSERT returns from the function it stands in, so this helper has to return void,
  // and the calling test runs on after it.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // An SQLite trigger answers to one kind of event, so three are needed, named refuse_INSERT,
  // refuse_UPDATE and refuse_DELETE to keep them apart.
  for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
    const std::string sql = std::string("CREATE TRIGGER refuse_") + event + " BEFORE " + event +
                            " ON \"NUV Revision\" BEGIN SELECT RAISE(ABORT, 'refused'); END";
    // EXPECT and not ASSERT, so that a refused trigger is reported and the connection is still
    // closed below.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  sqlite3_close(db);
}

// Every row of every table but the engine's own catalogue, whose counters of
// autonumbers taken stay advanced after a rollback, as Jet's do.
std::string Rows(const std::string& path) {
  // The result is plain text made for comparing two moments of one file with ==. Opening read-only
  // keeps the look itself from creating or altering the file. A failed open gives a text too, so a
  // caller that compares two results should also check that a table it expects is in them.
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "cannot open";
  std::vector<std::string> tables;
  // The names are gathered first and the tables read afterwards, sorted so that the same tables
  // give the same text. A lambda without captures converts to the C callback SQLite wants, so the
  // vector travels through the void pointer.
  sqlite3_exec(
      db, "SELECT name FROM sqlite_master WHERE type='table' AND name<>'__jet_table' ORDER BY name",
      [](void* names, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(names)->push_back(values[0]);
        // Zero tells sqlite3_exec to go on; another value would stop it at the first table.
        return 0;
      },
      &tables, nullptr);
  for (const std::string& table : tables) {
    out += "[" + table + "]\n";
    // The quotes are needed because table names may hold a space, as "NUV Revision" does.
    const std::string sql = "SELECT * FROM \"" + table + "\"";
    sqlite3_exec(
        db, sql.c_str(),
        [](void* text, int count, char** values, char**) {
          auto& o = *static_cast<std::string*>(text);
          // SQLite hands a NULL column over as a null pointer, from which no std::string may be
          // built. A row of 1, NULL and a becomes 1|<null>|a| and so stays distinct from one with
          // an empty text in the middle.
          for (int i = 0; i < count; ++i) o += std::string(values[i] ? values[i] : "<null>") + "|";
          o += "\n";
          return 0;
        },
        &out, nullptr);
  }
  sqlite3_close(db);
  return out;
}

// The parameter is a file extension without its dot. GoogleTest builds a new fixture object for
// each test and each parameter, so m_folder is not shared between runs.
class OpenSave : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { CDBStructure::InstallQuestionnaireReader(); }
  nuvtest::CTempFolder m_folder;
};

}  // namespace

// Two round trips in one document: edit, save and reread, then undo, save and reread. Each check
// of the file goes through a fresh document, since the first would only show its own memory.
TEST_P(OpenSave, EditedThroughTheUndoListSavedAndReopenedEqual) {
  const std::string path = m_folder.File(std::string("survey.") + GetParam());
  ASSERT_TRUE(test::WriteSample(path));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  EXPECT_EQ(document.GetFormat(), GetFileFormat(path));
  // A copy by value, taken before the edit. A reference would follow the document's questionnaire
  // and make the comparisons after the undo compare it with itself.
  const CQuestionnaire original(*document.GetMainQuestionnaire());

  test::EditCaption(document, 1, "Combien de fois par semaine ?");
  // The edit raises the flag and the successful save clears it, which is how the document knows
  // whether something is left to write.
  EXPECT_TRUE(document.Flags().m_questionnaire);
  ASSERT_TRUE(document.SaveQuestionnaire());
  EXPECT_FALSE(document.Flags().m_questionnaire);

  CQuestionnaireDocument reopened;
  ASSERT_TRUE(reopened.OpenQuestionnaire(path, false));
  EXPECT_TRUE(test::SameContent(*reopened.GetMainQuestionnaire(), *document.GetMainQuestionnaire()));
  EXPECT_EQ(reopened.GetMainQuestionnaire()->GetQuestion(1).GetLongCaption(1036), "Combien de fois par semaine ?");

  // Undo gives back the questionnaire as opened, and saving it the file too.
  ASSERT_TRUE(document.UndoList().Undo());
  EXPECT_TRUE(test::SameContent(*document.GetMainQuestionnaire(), original));
  // The undo changed the questionnaire in memory only; the file holds the edited caption until
  // this save. It also shows that the undo list outlives the save made above.
  ASSERT_TRUE(document.SaveQuestionnaire());
  CQuestionnaireDocument again;
  ASSERT_TRUE(again.OpenQuestionnaire(path, false));
  EXPECT_TRUE(test::SameContent(*again.GetMainQuestionnaire(), original));
}

// The source is a .qex each time and the parameter picks the target, so the qex run is a plain
// copy under another name. ChangeFilePath moves the document to the new path, and it is the
// following save that writes there.
TEST_P(OpenSave, SaveAsConvertsIntoEveryOtherFormat) {
  const std::string source = m_folder.File("source.qex");
  ASSERT_TRUE(test::WriteSample(source));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(source, false));
  const std::string target = m_folder.File(std::string("copy.") + GetParam());
  ASSERT_TRUE(document.ChangeFilePath(target, false));
  ASSERT_TRUE(document.SaveQuestionnaire());
  CQuestionnaireDocument reopened;
  ASSERT_TRUE(reopened.OpenQuestionnaire(target, false));
  // A campaign file keeps only what campaigns hold of a question.
  if (GetFileFormat(target) == kFormatVad)
    EXPECT_TRUE(test::SameCampaignContent(*reopened.GetMainQuestionnaire(), *document.GetMainQuestionnaire()));
  else
    EXPECT_TRUE(test::SameContent(*reopened.GetMainQuestionnaire(), *document.GetMainQuestionnaire()));
  // The name comes from the new path, without folder or extension: copy.xml gives "copy".
  EXPECT_EQ(reopened.GetFileName(), "copy");
}

// Without this the TEST_P bodies above would have no parameters to run with. Four values and two
// tests make eight runs.
INSTANTIATE_TEST_SUITE_P(Formats, OpenSave, ::testing::Values("qes", "qex", "vad", "xml"));

// The cases also fix what happens to an ending that is not recognised: "survey.qes.bak" ends in
// "bak" and "noextension" in "ion", and both fall back to kFormatQes. The dot plays no part in the
// second. An extension earlier in the name does not count.
TEST(OpenSaveFormats, AreChosenByTheLastThreeLettersInAnyCase) {
  const struct {
    const char* path;
    FileFormat format;
  } cases[] = {{"a/survey.QEX", kFormatQex}, {"survey.qes.bak", kFormatQes}, {"x.Vad", kFormatVad},
               {"x.XML", kFormatXml},       {"x.qes", kFormatQes},          {"noextension", kFormatQes}};
  for (const auto& c : cases) EXPECT_EQ(GetFileFormat(c.path), c.format) << c.path;
}

// The failure is forced late on purpose: a save that stops at its first statement would leave the
// file unchanged even without a rollback. Two flags are up beforehand, one from the edit and one
// set by hand, to see that neither is cleared early.
TEST(OpenSaveFaults, ASaveThatFailsPartWayLeavesTheFileAndTheFlagsAsTheyWere) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("survey.qes");
  ASSERT_TRUE(test::WriteSample(path));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  test::EditCaption(document, 1, "Jamais écrit");
  document.Flags().m_errorMessages = true;
  // The revision, written last, is refused: the questions were written by then.
  RefuseRevisionWrites(path);
  // Taken after the triggers are in and before the save. Rows reads tables only, so the triggers
  // do not show in the text and cannot make the two differ.
  const std::string before = Rows(path);
  // The answer has to be queued before the call, because the message comes up inside
  // SaveQuestionnaire.
  nuvtest::Prompter().AnswerMessage(IDOK, "n'a pas abouti ; le fichier n'a pas changé.\nDétail : ");
  EXPECT_FALSE(document.SaveQuestionnaire());
  EXPECT_EQ(Rows(path), before) << "the file changed";
  // Guards the comparison above: two failed reads would both give "cannot open" and compare equal.
  // Finding the table shows that real rows were compared.
  EXPECT_NE(before.find("[NUV Revision]"), std::string::npos);
  // With the flags still up, a later save knows that these parts are yet to be written.
  EXPECT_TRUE(document.Flags().m_questionnaire);
  EXPECT_TRUE(document.Flags().m_errorMessages);
  // Nothing is left beside the file.
  // Nothing is left beside the file but the open document's lock.
  int entries = 0;
  // Regular files alone are counted, so the document's temporary folder does not matter. The one
  // expected is survey.qes; a journal or a half-written copy left behind would make it two.
  for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
    entries += e.is_regular_file() && e.path() != platform::files::CFileLock::LockPathFor(path) ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST(OpenSaveFaults, OnlyThePartsWrittenLoseTheirFlag) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("survey.qes");
  ASSERT_TRUE(test::WriteSample(path));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  // The flag is raised by hand with no routing changed, so this looks at the bookkeeping of the
  // flags and not at the content written.
  document.Flags().m_routings = true;
  ASSERT_TRUE(document.SaveQuestionnaire());
  EXPECT_FALSE(document.Flags().m_routings);
  EXPECT_FALSE(document.Flags().AnyPart());
}

// Three saves of one document follow each other here: refused, agreed to, then repeated without a
// question. A second document, opened silently, covers the case where nobody can be asked.
TEST(OpenSaveFaults, ACampaignFileWarnsBeforeDroppingWhatItCannotHold) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string source = folder.File("source.qex");
  ASSERT_TRUE(test::WriteSample(source));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(source, false));
  // A version is one of the things a campaign file has no room for. It is added straight to the
  // questionnaire, before the path changes, so that the first save already meets it.
  document.GetMainQuestionnaire()->AddVersion(std::make_unique<CVersion>(1, "V1", "Version une"));
  const std::string target = folder.File("campaign.vad");
  ASSERT_TRUE(document.ChangeFilePath(target, false));

  // Answering no makes the save return false before the target exists, so no partial campaign file
  // is left.
  nuvtest::Prompter().AnswerMessage(IDNO, "campagne");
  EXPECT_FALSE(document.SaveQuestionnaire());
  EXPECT_FALSE(platform::files::PathExists(target));

  // The same document is saved again without a new ChangeFilePath: the refusal left it pointing at
  // campaign.vad, and it did not count as an answer for later, so the question returns.
  nuvtest::Prompter().AnswerMessage(IDYES, "campagne");
  EXPECT_TRUE(document.SaveQuestionnaire());
  EXPECT_TRUE(platform::files::FileExists(target));
  // The parts left out were agreed to: nothing is left to save or ask about.
  EXPECT_FALSE(document.Flags().AnyPart());
  // Asked once: the next save goes ahead.
  document.Flags().m_questionnaire = true;
  // No answer is queued for this save, so it has to get through on the agreement already given.
  document.Flags().m_routings = true;
  EXPECT_TRUE(document.SaveQuestionnaire());
  EXPECT_FALSE(document.Flags().AnyPart());

  // A silent conversion cannot ask, so it refuses instead of dropping.
  CQuestionnaireDocument silent;
  // source.qex is still as WriteSample left it, since the first document had moved to campaign.vad
  // before it saved. The version must therefore be added again.
  ASSERT_TRUE(silent.OpenQuestionnaire(source, true));
  silent.GetMainQuestionnaire()->AddVersion(std::make_unique<CVersion>(1, "V1", "Version une"));
  ASSERT_TRUE(silent.ChangeFilePath(folder.File("silent.vad"), true));
  ::testing::internal::CaptureStderr();
  // SaveQuestionnaire takes no silent argument; the document goes by what it was told in the calls
  // before. The reason for the refusal then goes to standard error instead of a message box, hence
  // the capture around this line.
  EXPECT_FALSE(silent.SaveQuestionnaire());
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The refusal says why, and what would have been lost.
  EXPECT_NE(said.find(platform::strings::LoadString(64900)), std::string::npos) << said;
  // The kind of content at stake is named as well, so that whoever runs the conversion knows what
  // to look for.
  EXPECT_NE(said.find("versions"), std::string::npos) << said;
}

TEST(OpenSaveFaults, ATruncatedCampaignFileIsNamedInTheMessage) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("broken.vad");
  ASSERT_TRUE(test::WriteSample(path));
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  // A whole file is written first and then cut to a third, with the division rounding down: 1000
  // bytes leave 333. The start is thus genuine and the reader fails on the missing rest.
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, bytes.substr(0, bytes.size() / 3)));
  CQuestionnaireDocument document;
  nuvtest::Prompter().AnswerMessage(IDOK, path);
  EXPECT_FALSE(document.OpenQuestionnaire(path, false));
  // Shows that the message really came up and used the answer. Without this check an open that
  // failed without a word would pass as well.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Each entry adds just one kind of content, so a refusal can be put down to that kind alone. A
// kind added to the check in the save needs an entry here to be covered.
TEST(OpenSaveFaults, EveryPartACampaignCannotHoldStopsASilentConversion) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string source = folder.File("source.qex");
  ASSERT_TRUE(test::WriteSample(source));
  const std::function<void(CQuestionnaire&)> parts[] = {
      [](CQuestionnaire& q) { q.SetCustomErrorMessage(1036, 2, "Répondez !"); },
      [](CQuestionnaire& q) { q.AddFiltre(std::make_unique<CFiltre>()); },
      [](CQuestionnaire& q) { q.AddEcran(std::make_unique<CEcran>()); },
      [](CQuestionnaire& q) { q.AddResource(std::make_unique<CMediaResource>()); },
      [](CQuestionnaire& q) { q.GetInternetOptions().TemplateId = 7; },
  };
  int n = 0;
  for (const auto& add : parts) {
    CQuestionnaireDocument document;
    // A new document for each part keeps the earlier parts out. The shared source stays as
    // written, because the path is changed before the save.
    ASSERT_TRUE(document.OpenQuestionnaire(source, true));
    add(*document.GetMainQuestionnaire());
    // The files are c0.vad to c4.vad, but n has already moved on when the messages below print it:
    // a failure on c0.vad is reported as 1.
    const std::string target = folder.File("c" + std::to_string(n++) + ".vad");
    ASSERT_TRUE(document.ChangeFilePath(target, true));
    EXPECT_FALSE(document.SaveQuestionnaire()) << n;
    EXPECT_FALSE(platform::files::PathExists(target)) << n;
  }
}

// Writing the remaining questions is not enough when the campaign file already exists: rows of the
// removed one would come back on the next open. The test therefore saves over the file it opened.
TEST(OpenSaveFaults, ACampaignSaveRemovesTheRowsOfADeletedQuestion) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("campaign.vad");
  ASSERT_TRUE(test::WriteSample(path));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  const int before = document.GetMainQuestionnaire()->GetNbreQuestion();
  // Removing straight from the questionnaire goes round the undo list, so the flag is raised by
  // hand on the next line to give the save something to do.
  document.GetMainQuestionnaire()->RemoveQuestion(1);  // the closed question and its responses
  document.Flags().m_questionnaire = true;
  ASSERT_TRUE(document.SaveQuestionnaire());
  CQuestionnaireDocument reopened;
  ASSERT_TRUE(reopened.OpenQuestionnaire(path, false));
  EXPECT_EQ(reopened.GetMainQuestionnaire()->GetNbreQuestion(), before - 1);
  // The count alone would also be right if another question had been dropped; -1 for this shortcut
  // shows that the closed one is gone.
  EXPECT_EQ(reopened.GetMainQuestionnaire()->FindQuestionByShortcut("FREQ"), -1);
}

TEST(OpenSaveFaults, AFailedOpenLeavesNoQuestionnaireAndShowsWhy) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("broken.xml");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "<Questionnaire"));
  CQuestionnaireDocument document;
  // No text is given here, unlike in the other tests, so the wording of the message is left open.
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(document.OpenQuestionnaire(path, false));
  EXPECT_FALSE(document.IsOpen());
  // Silent: no message at all.
  EXPECT_FALSE(document.OpenQuestionnaire(path, true));
}

namespace {

// The generator's survey as the designer holds it once opened: named after
// its file, with the revisions the designer keeps.
bool IsTheSample(const CQuestionnaire& opened) {
  // The name and the revisions are taken over from the opened questionnaire before comparing, so
  // == says nothing about these two. Callers that care about the name check it themselves, as the
  // test of the saved forms does.
  auto expected = nuvsample::MakeCoffeeSurvey();
  expected->SetName(opened.GetName());
  for (int i = 0; i < opened.GetRevisionCount(); ++i)
    expected->AddRevision(std::make_unique<CRevision>(opened.GetRevision(i)));
  return opened == *expected;
}

}  // namespace

TEST(Sample, TheBundledSampleOpensInTheDesigner) {
  // GTEST_SKIP leaves the test at once, so an empty folder name does not reach the path built
  // below. That path is joined without a separator, so SourceDir has to end in a slash.
  if (nuvtest::SourceDir().empty()) GTEST_SKIP() << "run through CTest to find the checkout";
  // A copy: opening may leave recovery files beside the questionnaire.
  nuvtest::CTempFolder folder;
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(nuvtest::SourceDir() + "samples/cafe.qex", bytes));
  const std::string path = folder.File("cafe.qex");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, bytes));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  EXPECT_TRUE(IsTheSample(*document.GetMainQuestionnaire()));
}

// The designer saves the sample in each form and opens each again unchanged.
TEST(Sample, TheSampleSavedInEveryFormOpensAgainUnchanged) {
  // The vad format is left out of the loop because it keeps only part of a question and could not
  // compare equal. Each round starts again from cafe.qex, so a loss in one format cannot be
  // carried into the next.
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string source = folder.File("cafe.qex");
  ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToExchangeFormat(source, source + ".none/"));
  for (const char* ext : {"xml", "qes", "qex"}) {
    CQuestionnaireDocument document;
    ASSERT_TRUE(document.OpenQuestionnaire(source, false)) << ext;
    const std::string target = folder.File(std::string("saved.") + ext);
    ASSERT_TRUE(document.ChangeFilePath(target, true)) << ext;
    ASSERT_TRUE(document.SaveQuestionnaire()) << ext;
    CQuestionnaireDocument reopened;
    ASSERT_TRUE(reopened.OpenQuestionnaire(target, false)) << ext;
    // The source was cafe, so this shows that the name follows the file it was saved to.
    // IsTheSample would not notice, as it copies the name.
    EXPECT_EQ(reopened.GetMainQuestionnaire()->GetName(), "saved") << ext;
    EXPECT_TRUE(IsTheSample(*reopened.GetMainQuestionnaire())) << ext;
  }
}

// Covers three opens of one old file: refused, silent and agreed to. The order matters, since the
// last one upgrades the questionnaire and the first two must find the old version.
TEST(OpenSaveOldFiles, AnOldQesIsUpgradedOnlyWhenTheUserAgrees) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("old.qes");
  ASSERT_TRUE(test::WriteSample(path));
  SetStoredVersion(path, "4.50");
  {
    // The inner block ends this document before the file is opened again. Answering no still opens
    // the questionnaire, and the stored "4.50" is read as 450.
    CQuestionnaireDocument document;
    nuvtest::Prompter().AnswerMessage(IDNO, "ancienne");
    ASSERT_TRUE(document.OpenQuestionnaire(path, false));
    EXPECT_EQ(document.GetMainQuestionnaire()->GetFileVersion(), 450);
  }
  CQuestionnaireDocument document;
  // Silent opens never ask.
  ASSERT_TRUE(document.OpenQuestionnaire(path, true));
  nuvtest::Prompter().AnswerMessage(IDYES, "ancienne");
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  EXPECT_EQ(document.GetMainQuestionnaire()->GetFileVersion(), CQuestionnaire::kNewestFileVersion);
  EXPECT_EQ(document.GetMainQuestionnaire()->GetName(), "old");
}

// Another program's file in the place of the open .qes: the save asks first.
// "Overwrite" writes the questionnaire afresh, as the ids kept belong to
// the file read; a file only written into (interviews) is saved in place
// without a question.
TEST(OpenSaveFaults, AReplacedQesIsAskedAboutAndOverwrittenWhole) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("survey.qes");
  const std::string other = folder.File("other.qes");
  ASSERT_TRUE(test::WriteSample(path));
  ASSERT_TRUE(test::WriteSample(other));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  // Written into in place: no question.
  {
    platform::jet::Database db = platform::jet::Database::Open(path);
    // Each row is given its own value, so the file is written to while its content stays the same
    // and it remains the same file on disk.
    db.Execute("UPDATE [Propriete] SET [Version]=[Version]", 0, {});
    db.Close();
  }
  test::EditCaption(document, 1, "En place");
  ASSERT_TRUE(document.SaveQuestionnaire());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Replaced: asked; cancelled, nothing written and the edit still to save.
  ASSERT_TRUE(platform::files::ReplaceFile(other, path));
  // Taken after the replacement, so the cancelled save is measured against the other program's
  // file and not against ours.
  const std::string replaced = Rows(path);
  test::EditCaption(document, 1, "Après le remplacement");
  nuvtest::Prompter().AnswerMessage(IDCANCEL, "modifié par un autre programme");
  EXPECT_FALSE(document.SaveQuestionnaire());
  EXPECT_EQ(Rows(path), replaced);
  EXPECT_TRUE(document.Flags().m_questionnaire);
  // Overwritten: the whole questionnaire, readable by SQLite and by us.
  nuvtest::Prompter().AnswerMessage(IDNO, "modifié par un autre programme");
  // IDNO is the answer that overwrites here, and IDCANCEL the one that gives up, so a no does not
  // stop this save as it does for campaign files.
  ASSERT_TRUE(document.SaveQuestionnaire());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(document.Flags().AnyPart());
  CQuestionnaire reread;
  // Read straight into a questionnaire, without a second document, to check the file on its own.
  ASSERT_TRUE(reread.Read(path));
  // 0x40C is 1036 in decimal, the value the first test passes to GetLongCaption.
  EXPECT_EQ(reread.GetQuestion(1).GetLongCaption(0x40C), "Après le remplacement");
  EXPECT_TRUE(test::SameContent(reread, *document.GetMainQuestionnaire()));
  // Ours again: the next save asks nothing.
  test::EditCaption(document, 1, "Encore");
  // The save that overwrote has made the new file the known one. If the document still compared
  // with the file it first opened, the question would return here.
  EXPECT_TRUE(document.SaveQuestionnaire());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// A routing deleted before the save: the exchange file and the XML file,
// read again, agree that it is gone.
TEST(OpenSaveFaults, DeletedRoutingsAreGoneFromTheExchangeAndTheXmlFileAlike) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string source = folder.File("survey.qex");
  ASSERT_TRUE(test::WriteSample(source));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(source, false));
  CQuestionnaire& q = *document.GetWorkingCopy();
  // Two routings with the same ends and type, the first kept and the second marked deleted, so the
  // mark alone decides which of them may be read back.
  for (bool deleted : {false, true}) {
    auto routing = std::make_unique<CFiltre>();
    routing->SetCodeQuestionDepart(q.GetQuestion(1).GetCodeQuestion());
    routing->SetCodeQuestionArrivee(q.GetQuestion(3).GetCodeQuestion());
    routing->SetTypeFiltre(CFiltre::kAllerA);
    routing->SetDeleted(deleted);
    q.AddFiltre(std::move(routing));
  }
  document.SetMode(1);
  std::vector<int> counts;
  for (const char* name : {"out.qex", "out.xml"}) {
    // One document is saved twice, first as .qex and then as .xml, so both files come from the
    // same questionnaire in memory.
    ASSERT_TRUE(document.ChangeFilePath(folder.File(name), true));
    ASSERT_TRUE(document.SaveQuestionnaire()) << name;
    CQuestionnaireDocument reread;
    ASSERT_TRUE(reread.OpenQuestionnaire(folder.File(name), true)) << name;
    counts.push_back(reread.GetMainQuestionnaire()->GetNbreFiltre());
  }
  // A 2 would mean that the deleted routing was read back, a 0 that the live one was lost too. The
  // outer parentheses keep the macro from splitting its arguments at the comma in the braces.
  EXPECT_EQ(counts, (std::vector<int>{1, 1}));
}

namespace {

// Runs a Python reader on `path`; what it prints, one line per revision:
// number|author|day|question ids in order.
std::string Python(const std::string& script, const std::string& path, const nuvtest::CTempFolder& folder) {
  const std::string file = folder.File("read.py");
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before Python starts.
  std::ofstream(file) << script;
  std::string out;
  // The single quotes let both paths hold spaces. Only standard output comes through the pipe; a
  // Python error goes to standard error and leaves the text short.
  if (FILE* pipe = ::popen(("python3 '" + file + "' '" + path + "'").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  // Stays empty when the command could not be started, which the caller's comparison then reports
  // as a difference.
  return out;
}

// One line per revision from its fields, the date read as the days since
// 30 December 1899 that both files keep.
constexpr const char* kLine = R"(
import sys, re, datetime
import xml.etree.ElementTree as ET
def line(fields):
    day = (datetime.datetime(1899, 12, 30) + datetime.timedelta(days=float(fields['Date']))).date().isoformat()
    ids = re.findall(r'-?\d+', fields.get('Questions', ''))
    return '%s|%s|%s|%s' % (fields['Number'], fields['Author'], day, ','.join(ids))
)";

// The .qes through Python's sqlite3: the stored date column, and the fields
// of the row's own data.
constexpr const char* kFromQes = R"(
import sqlite3
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
for number, author, date, data in db.execute('SELECT Numero, Auteur, DateRevision, NuvDonnees FROM "NUV Revision" ORDER BY Numero'):
    fields = ET.fromstring(data).attrib
    assert int(fields['Number']) == number and fields['Author'] == author and float(fields['Date']) == date
    print(line(fields))
)";

// The .xml through Python's XML reader.
constexpr const char* kFromXml = R"(
text = open(sys.argv[1], 'rb').read().decode('utf-16')
root = ET.fromstring(re.sub(r'^\s*<\?xml[^>]*\?>', '', text))
for revision in root.iter('Revision'):
    print(line(revision.attrib))
)";

}  // namespace

// Three sittings on three days, each saved: the revisions' numbers, authors,
// dates and changed questions, read back by Python's sqlite3 from the .qes
// and by Python's XML reader from the .xml, are those the sittings made.
TEST(OpenSaveFaults, RevisionsOfThreeSittingsReadBackByPython) {
  // For both formats the expected text is built from the live document while the sittings run,
  // then compared once with what Python prints.
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  std::string expected;
  for (const char* extension : {"qes", "xml"}) {
    SCOPED_TRACE(extension);
    const std::string path = folder.File(std::string("days.") + extension);
    ASSERT_TRUE(test::WriteSample(path));
    // Each format starts from a fresh sample, so the lines of the first must not stay in the text
    // expected of the second.
    expected.clear();
    const struct {
      const char* author;
      const char* day;
      // The half is noon: 46383.5 days after 30 December 1899 is 2026-12-27 at 12:00, and the
      // script's date() drops the hours. Keeping half a day away from midnight means a small
      // rounding cannot shift the day.
      double date;  // days since 30 December 1899, at noon
      int question;
    } sittings[] = {{"Alice", "2026-12-27", 46383.5, 1}, {"Bob", "2026-12-28", 46384.5, 2}, {"Chloé", "2026-12-29", 46385.5, 3}};
    for (const auto& sitting : sittings) {
      // Made inside the loop, so every sitting is a real open, edit and save on the file the one
      // before left.
      CQuestionnaireDocument document;
      ASSERT_TRUE(document.OpenQuestionnaire(path, false));
      CQuestionnaire& q = *document.GetMainQuestionnaire();
      test::EditCaption(document, sitting.question, std::string("jour ") + sitting.day);
      // Looked up after the edit, so that it is the newest revision at that moment. Author and
      // date are then set to fixed values, as the user and the clock of the machine would make the
      // expected text vary.
      CRevision& last = *q.GetAdrRevision(q.GetRevisionCount() - 1);
      last.SetAuthor(sitting.author);
      last.SetDate(sitting.date);
      ASSERT_TRUE(document.SaveQuestionnaire());
      // Built in the layout the script prints: number, author, day and question ids. One question
      // is edited in each sitting, so there is a single id and no comma.
      expected += std::to_string(last.GetNumber()) + "|" + sitting.author + "|" + sitting.day + "|" +
                  std::to_string(q.GetQuestion(sitting.question).GetCodeQuestion()) + "\n";
    }
    // Checks first that the program can read its own file, so that a difference below points at
    // what Python sees in it.
    ASSERT_EQ(CQuestionnaireDocument().OpenQuestionnaire(path, true), true);
    // The extension is made a std::string because comparing two char pointers with == would
    // compare addresses. kLine comes first, as both readers use its imports and its line function.
    EXPECT_EQ(Python(std::string(kLine) + (std::string(extension) == "qes" ? kFromQes : kFromXml), path, folder), expected);
  }
}

// Started as "Duvodi work/cafe.qes": the document holds the file and its
// temporary folder by absolute paths, so pages written there have an address.
TEST(OpenSave, ARelativePathIsHeldAbsolute) {
  // This is a TEST and not a TEST_P, so the fixture of the same name is not used and its SetUp
  // does not run.
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  ASSERT_TRUE(platform::files::CreateFolders(folder.File("work")));
  ASSERT_TRUE(test::WriteSample(folder.File("work/cafe.qes")));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  {
    CQuestionnaireDocument document;
    const bool opened = document.OpenQuestionnaire("work/../work/cafe.qes", true);
    // The current folder belongs to the whole process. It is put back before the result is
    // asserted, since a failing ASSERT returns at once and would leave later tests running in this
    // folder.
    std::filesystem::current_path(before);
    ASSERT_TRUE(opened);
    // The detour "work/../work" has to be gone too, so the path is made absolute and also tidied.
    EXPECT_EQ(document.GetFilePath(), platform::files::AbsolutePath(folder.File("work/cafe.qes")));
    const std::string temp = document.GetTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.front(), '/') << temp;
    EXPECT_TRUE(platform::files::FolderExists(temp)) << temp;
    EXPECT_EQ(platform::files::FileUrl(temp + "nuvFindRes.htm"), "file://" + temp + "nuvFindRes.htm");
  }
}
