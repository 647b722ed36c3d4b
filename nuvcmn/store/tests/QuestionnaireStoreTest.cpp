/*
 * Checks that a questionnaire saved to a .qes database reads back equal, and that the rows inside
 * suit other programs that use the same tables. The tests build a survey in memory or write rows
 * by hand, go through the CQuestionnaire or CDBStructure calls, and then look at the model, at the
 * tables, or at both. Files live in a temporary folder made by each test, so no test depends on
 * another. Direct database handles are closed before a file is read back through the model.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/QuestionnaireParts.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using namespace nuv::qes;
using platform::jet::Database;
using platform::jet::Recordset;
using platform::jet::Value;

namespace {

// Every part of the model filled in.
std::unique_ptr<CQuestionnaire> RichSurvey() {
  // Starts from the shared survey and adds a second language, semi-open answers, versions,
  // classes, revisions and error messages, so that a part lost on saving shows up as a difference
  // in Equals.
  auto q = nuvtest::MakeSurvey();
  q->AddLanguage(std::make_unique<CLanguage>(2057));
  CQuestion* s = q->GetAdrQuestion(1);
  s->SetLongCaption(2057, "Single");
  s->AddSemiOpen(std::make_unique<CSemiOpen>(11, "texte saisi"));
  s->AddSemiOpen(
      std::make_unique<CSemiOpen>(12, std::string(70, 'x')));  // longer than LibelleSO holds
  // Set beside the captions and answers so that the question row carries more than the shared
  // survey gives it.
  s->m_userData = "u";
  s->GetAdrModalite(0)->SetShortCaption(2057, "One");
  s->GetAdrModalite(1)->SetExclusive(true);
  q->AddVersion(std::make_unique<CVersion>(3, "V3", "Version trois"));
  q->AddQuestionClass(std::make_unique<CQuestionClass>(4, "Classe"));
  auto r = std::make_unique<CRevision>(1, "Ana", 45000.5);
  // The change is recorded before the revision is moved into the questionnaire, because r is empty
  // afterwards.
  r->ModifyQuestion(2);
  q->AddRevision(std::move(r));
  q->AddRevision(std::make_unique<CRevision>(2, "Bo", 45001.5));
  q->SetCustomErrorMessage(1036, 2, "Réponse manquante !");
  q->SetCustomErrorMessage(2057, 5, "Too many");
  q->m_unknownXmlParts.push_back("<FuturePart A=\"1\"/>");
  return q;
}

}  // namespace

// Writes the rich survey once and reads it by three routes: directly, through Read with a path,
// and through Read with a connection string.
TEST(QuestionnaireQes, SavedQuestionnaireReadsBackEqual) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("survey.qes");
  auto q = RichSurvey();
  ASSERT_TRUE(q->SaveToQesFormat(path, 1)) << q->GetLastError();
  CQuestionnaire back;
  ASSERT_TRUE(back.ReadFromQesFormat(path, true, true, true, true, true, 1036, true))
      << back.GetLastError();
  EXPECT_EQ(back.GetLastErrorCode(), 0);
  EXPECT_TRUE(back.Equals(*q));
  // The text has to come back with all 70 characters, although its column is shorter than that.
  EXPECT_EQ(back.GetQuestion(1).GetSemiOpen(1).GetShortCaption(), std::string(70, 'x'));

  // Read takes the .qes through the store, with the flags and the database type.
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire viaRead;
  ASSERT_TRUE(viaRead.Read(path, true, true, true, true, true, 0, 1036, true))
      << viaRead.GetLastError();
  EXPECT_TRUE(viaRead.Equals(*q));
  // A connection string is accepted in place of a path. Three of the part flags are off here, so
  // the test asks for the same number of questions and not for equality.
  CQuestionnaire viaConnection;
  ASSERT_TRUE(viaConnection.Read("Provider=Microsoft.Jet.OLEDB.4.0;data source=" + path + ";", true,
                                 true, false, false, false, 3, 2057, true));
  EXPECT_EQ(viaConnection.GetNbreQuestion(), q->GetNbreQuestion());

  // Saving again over the same file gives the same questionnaire.
  ASSERT_TRUE(back.SaveToQesFormat(path, 1)) << back.GetLastError();
  CQuestionnaire again;
  ASSERT_TRUE(again.ReadFromQesFormat(path));
  EXPECT_TRUE(again.Equals(*q));

  // The file holds exactly the catalogue's tables.
  Database db = Database::Open(path, true);
  // The equal table count rules out extra tables, and the loop then looks up each catalogue table
  // by name and compares its number of fields.
  EXPECT_EQ(db.TableNames().size(), Catalogue().size());
  for (const auto& t : Catalogue())
    EXPECT_EQ(db.GetTableDef(t.name).fields.size(), t.fields.size()) << t.name;
}

// Reads the saved tables directly, without the model, because a column swapped in both writing and
// reading would still pass a round trip.
TEST(QuestionnaireQes, RowsCarryTheOlderToolsColumns) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("survey.qes");
  auto q = nuvtest::MakeSurvey();
  ASSERT_TRUE(q->SaveToQesFormat(path, 1));
  Database db = Database::Open(path, true);
  Recordset rs = db.OpenRecordset(kQuestionnaire);
  // The index is chosen before the seek, as the key values are matched against the columns of the
  // current index.
  rs.SetIndex(kPrimaryKey);
  ASSERT_TRUE(rs.SeekKeys("=", nuvtest::SurveyIds::kMulti));
  EXPECT_EQ(rs.GetText("LibelleCourt"), "M");
  EXPECT_EQ(rs.GetLong("Indent", 0), 2);
  EXPECT_EQ(rs.GetLong("PictureType", 0), 1);
  EXPECT_EQ(rs.GetLong("TypeQuestion", 0), 1);
  EXPECT_EQ(rs.GetLong("NbMaxReponse", 0), 3);
  // The fallback 9 differs from the expected 0, so a column without a value cannot pass for one
  // that holds 0.
  EXPECT_EQ(rs.GetLong("EstSupprime", 9), 0);
  EXPECT_TRUE(rs.GetField("EstMultiple").AsBool());
  EXPECT_EQ(rs.GetText("LibelleLong"), "Libellé M");
  Recordset rm = db.OpenRecordset(kModalite);
  // This index takes two keys, the question code and the position of the answer, which starts at
  // 0.
  rm.SetIndex(kIndex1);
  ASSERT_TRUE(rm.SeekKeys("=", nuvtest::SurveyIds::kMulti, 0));
  EXPECT_EQ(rm.GetText("LibelleModalite"), "M r1");
  EXPECT_EQ(rm.GetText("CodeSaisie"), "1");
}

// Builds a file with just two tables and the leading columns of each, then fills it with plain
// SQL. Reading must cope with the absent columns and with the tables that are not there.
TEST(QuestionnaireQes, OlderToolsFileWithoutModelFieldsReads) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("zuzevi.qes");
  {
    Database db = Database::Create(path);
    TableDef qt = *FindTable(kQuestionnaire);
    // Cutting the list works because the catalogue puts the older tools' columns first and the
    // model's own after them. A new model column must therefore be added at the end, or this table
    // no longer has the older form.
    qt.fields.resize(46);
    db.CreateTable(qt);
    TableDef mt = *FindTable(kModalite);
    mt.fields.resize(11);
    db.CreateTable(mt);
    // The question marks are filled in the order of the value list, so columns and values have to
    // be kept in step.
    db.Execute(
        "INSERT INTO [Questionnaire] "
        "([OrdreQuestion],[CodeQuestion],[LibelleCourt],[Indent],[PictureType],"
        "[LibelleLong],[TypeQuestion],[EstMultiple],[NbMaxReponse],[EstSupprime],[BorneMin]) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
        0, {0, 1, "Q1", 1, 1, "Question un", 1, Value::Bool(true), 2, 0, -999999.99});
    // Differs from the first row in its deletion mark of 1, which is what keeps it out of the
    // loaded questionnaire.
    db.Execute(
        "INSERT INTO [Questionnaire] "
        "([OrdreQuestion],[CodeQuestion],[LibelleCourt],[Indent],[PictureType],"
        "[TypeQuestion],[EstSupprime]) VALUES (?,?,?,?,?,?,?)",
        0, {1, 2, "GONE", 1, 1, 4, 1});
    db.Execute(
        "INSERT INTO [Modalite] ([CodeQuestion],[OrdreModalite],[LibelleModalite],[EstSupprime]) "
        "VALUES (?,?,?,?)",
        0, {1, 0, "Oui", Value::Bool(false)});
    db.Execute(
        "INSERT INTO [Modalite] ([CodeQuestion],[OrdreModalite],[LibelleModalite],[EstSupprime]) "
        "VALUES (?,?,?,?)",
        0, {1, 1, "Non", Value::Bool(false)});
  }
  CQuestionnaire q;
  ASSERT_TRUE(q.ReadFromQesFormat(path, true, true, true, true, false, 1036, true))
      << q.GetLastError();
  ASSERT_EQ(q.GetNbreQuestion(), 1);  // the deleted row is not loaded
  const CQuestion& q1 = q.GetQuestion(0);
  EXPECT_EQ(q1.GetShortcut(), "Q1");
  EXPECT_TRUE(q1.m_multiple);
  EXPECT_EQ(q1.m_maxResponses, 2);
  EXPECT_EQ(q1.GetLongCaption(1036), "Question un");
  ASSERT_EQ(q1.GetNbreModalite(), 2);
  EXPECT_EQ(q1.GetModalite(1).GetShortCaption(1036), "Non");
  EXPECT_EQ(q.GetFileVersion(), 311);  // no properties record: the older tools' version
  // The answers were inserted without a code. After reading, the counter for answer codes must
  // stand at the code of the last answer.
  EXPECT_EQ(q.m_lastResponseId, q1.GetModalite(1).GetCode());
}

TEST(QuestionnaireQes, ReadFailuresGiveTheirCodes) {
  nuvtest::CTempFolder dir;
  std::string junk = dir.File("junk.qes");
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the file is read.
  std::ofstream(junk) << "not a database at all";
  std::string empty = dir.File("empty.qes");
  // A valid database without a single table. It can be opened, so the failure comes later and has
  // a code of its own, unlike the missing and the junk file, which share one.
  Database::Create(empty).Close();
  struct Case {
    std::string path;
    QuestionnaireError code;
  } cases[] = {{dir.File("missing.qes"), QuestionnaireError::CannotOpen},
               {junk, QuestionnaireError::CannotOpen},
               {empty, QuestionnaireError::NotQuestionnaire}};
  for (const auto& c : cases) {
    CQuestionnaire q;
    EXPECT_FALSE(q.ReadFromQesFormat(c.path)) << c.path;
    EXPECT_EQ(q.GetLastErrorCode(), static_cast<std::int16_t>(c.code)) << c.path;
    EXPECT_LE(q.GetLastErrorCode(), 8);
  }
}

TEST(QuestionnaireQes, ReadFlagsLeaveOutTheirParts) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("survey.qes");
  auto q = RichSurvey();
  ASSERT_TRUE(q->SaveToQesFormat(path, 1));
  CQuestionnaire noResponses;
  // Several flags are off at once, so the checks below cover the combination and not one flag
  // each. The questions themselves must load whatever is left out.
  ASSERT_TRUE(noResponses.ReadFromQesFormat(path, false, false, true, true, true, 0, false));
  EXPECT_EQ(noResponses.GetQuestion(1).GetNbreModalite(), 0);
  EXPECT_EQ(noResponses.GetQuestion(1).GetSemiOpenCount(), 0);
  EXPECT_EQ(noResponses.GetRevisionCount(), 0);
  EXPECT_TRUE(noResponses.GetCustomErrorMessages().empty());
  EXPECT_EQ(noResponses.GetNbreQuestion(), q->GetNbreQuestion());
}

// A save is all or nothing: if one part fails, nothing written before it may stay in the file.
TEST(QuestionnaireQes, AFailingPartLeavesTheFileAsItWas) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("survey.qes");
  auto q = RichSurvey();
  ASSERT_TRUE(q->SaveToQesFormat(path, 1));
  auto changed = RichSurvey();
  // A valid change next to the failing one. If the save kept its finished parts, this shortcut
  // would be in the file and the comparison with q below would fail.
  changed->GetAdrQuestion(2)->SetShortcut("CHANGED");
  changed->SetCustomErrorMessage(1036, 3, std::string(300, 'e'));  // too long for MessageText
  EXPECT_FALSE(changed->SaveToQesFormat(path, 1));
  EXPECT_EQ(changed->GetLastErrorCode(),
            static_cast<std::int16_t>(QuestionnaireError::CannotWrite));
  // The error text has to name the limit that was passed: the message has 300 characters and the
  // column takes 255.
  EXPECT_NE(changed->GetLastError().find("255"), std::string::npos);
  CQuestionnaire back;
  ASSERT_TRUE(back.ReadFromQesFormat(path));
  EXPECT_TRUE(back.Equals(*q));
  // A new file is not left behind.
  EXPECT_FALSE(changed->SaveToQesFormat(dir.File("new.qes"), 1));
  // A stream that cannot be opened shows that the file does not exist.
  EXPECT_FALSE(std::ifstream(dir.File("new.qes")).good());
}

TEST(QuestionnaireQes, RemovedQuestionsLoseTheirAnswerFields) {
  nuvtest::CTempFolder dir;
  auto q = nuvtest::MakeSurvey();
  auto store = nuvtest::MakeSurveyFile(dir.File("s.qes"), *q);
  int type = 0;
  // Confirms that the field is there to begin with; without this, its absence after the save would
  // prove nothing.
  ASSERT_TRUE(store->IsExistingField("NUV Reponse1", "5;1", type));
  int open = q->FindQuestionByShortcut("O");
  // Takes a position, not a question code, hence the search by shortcut just before.
  q->RemoveQuestion(open);
  // Saving into the open store also brings the response tables in line. Both fields of question 5
  // go, the entry field 5;0 included, while those of question 4 stay.
  ASSERT_TRUE(store->DoSaveQuestionnaire(*q)) << store->GetLastError();
  EXPECT_FALSE(store->IsExistingField("NUV Reponse1", "5;1", type));
  EXPECT_FALSE(store->IsExistingField("NUV Reponse1", "5;0", type));
  EXPECT_TRUE(store->IsExistingField("NUV Reponse1", "4;1", type));
}

TEST(QuestionnaireQes, AgentsAddRenameAndCreateWithAChosenId) {
  nuvtest::CTempFolder dir;
  CDBStructure store(dir.File("a.qes"));
  ASSERT_TRUE(store.CreateDatabase(510));
  std::int32_t first = 0, second = 0;
  // The id is an output here: the store picks it and writes it back, starting from 1.
  ASSERT_TRUE(store.AddAgent(first, "DUPONT", "Marie"));
  ASSERT_TRUE(store.AddAgent(second, "MARTIN", "Luc"));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  ASSERT_TRUE(store.SaveAgent(first, "DURAND", "Marie"));
  // Saving the id -1 succeeds but leaves no row, as the list below shows.
  ASSERT_TRUE(store.SaveAgent(-1, "Administrator", ""));
  ASSERT_TRUE(store.CreateAgent(1000, "Importation", ""));
  std::vector<std::int32_t> ids;
  std::vector<std::string> firstNames, surnames;
  // The list returns first names before surnames, the reverse of the argument order in AddAgent.
  // Both are strings, so the compiler does not notice a swap.
  ASSERT_TRUE(store.GetAgentList(ids, firstNames, surnames));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 1000}));  // the administrator has no row
  EXPECT_EQ(surnames[0], "DURAND");
  EXPECT_EQ(firstNames[1], "Luc");
  std::int32_t next = 0;
  ASSERT_TRUE(store.AddAgent(next, "NEW", ""));
  // The next id follows the highest one in use, 1000 + 1, and does not fill the gap after 2.
  EXPECT_EQ(next, 1001);
}

TEST(QuestionnaireQes, ReadOnlyStoreRefusesWrites) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("s.qes");
  auto q = nuvtest::MakeSurvey();
  // Dropping the returned store at once closes the file before it is opened again below.
  nuvtest::MakeSurveyFile(path, *q).reset();
  CDBStructure store(path);
  ASSERT_TRUE(store.Open(true));
  std::int32_t id = 0;
  EXPECT_FALSE(store.AddAgent(id, "X", "Y"));
  // The message is in French; the test looks for its words for "read only", so a rewording has to
  // keep them.
  EXPECT_NE(store.GetLastError().find("lecture seule"), std::string::npos);
  EXPECT_FALSE(store.DoSaveQuestionnaire(*q));
}

// The model does not hold these columns, so a save has to update the existing rows. Deleting and
// inserting them again would lose the values.
TEST(QuestionnaireQes, ColumnsOtherProgramsWriteSurviveASave) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("s.qes");
  auto q = nuvtest::MakeSurvey();
  auto store = nuvtest::MakeSurveyFile(path, *q);
  // The tools' column layout, written straight into the table.
  store->GetDatabase().Execute(
      "UPDATE [Questionnaire] SET [ExpDebut]=?, [ExpLongueur]=? WHERE [CodeQuestion]=?", 0,
      {12, 3, nuvtest::SurveyIds::kMulti});
  q->GetAdrQuestion(q->FindQuestionByShortcut("M"))->SetLongCaption(1036, "changed");
  ASSERT_TRUE(store->DoSaveQuestionnaire(*q));
  Recordset rs = store->GetDatabase().OpenRecordset(kQuestionnaire);
  rs.SetIndex(kPrimaryKey);
  ASSERT_TRUE(rs.SeekKeys("=", nuvtest::SurveyIds::kMulti));
  EXPECT_EQ(rs.GetLong("ExpDebut", 0), 12);
  EXPECT_EQ(rs.GetLong("ExpLongueur", 0), 3);
  // Proves that the save did write this row, so the two values above survived a real update and
  // not a skipped one.
  EXPECT_EQ(rs.GetText("LibelleLong"), "changed");
  // The loop's first inner table, given by the response structure, stays too.
  ASSERT_TRUE(rs.SeekKeys("=", nuvtest::SurveyIds::kLoop));
  // Table 1 holds the first level, so the inner table of a loop has a number above 1.
  EXPECT_GT(rs.GetLong("NroTableReponseReference", 0), 1);
}

// ---- Routings, screens, groups and web settings as rows -----------------------------------------

namespace {

using I = nuvtest::SurveyIds;

// Builds two routings, two screen groups with one screen each, and web settings. The first routing
// is a jump with a message, the second a script, so that between them they fill different columns.
std::unique_ptr<CQuestionnaire> SurveyWithScreens() {
  auto q = nuvtest::MakeSurvey();
  auto go = std::make_unique<CFiltre>();
  go->SetTypeFiltre(CFiltre::kAllerA);
  go->SetCodeQuestionDepart(I::kSingle);
  go->SetCodeQuestionArrivee(I::kDate);
  go->m_conditionKind = 0;
  go->SetModalites("1;2");
  go->SetLocalisedMessage(1036, "Aller à la date");
  go->m_blockingMessage = true;
  go->m_avant = true;
  go->m_apres = false;
  go->m_description = "model only";
  q->AddFiltre(std::move(go));
  auto script = std::make_unique<CFiltre>();
  script->SetTypeFiltre(CFiltre::kScriptNuvra);
  script->SetCodeQuestionDepart(I::kNumber);
  script->SetCondition("N > 0");
  // The line break at the end is part of the value and has to come back unchanged from the column.
  script->SetValueIfTrue("x := 1;\n");
  script->SetValueIfFalse("x := 2;");
  script->SetIgnoredReponses("3");
  q->AddFiltre(std::move(script));
  for (int g = 0; g < 2; ++g) {
    auto group = std::make_unique<CScreenGroup>();
    group->SetName(g == 0 ? "Ecrans" : "Web");
    group->GetGenerationSettings().SetID(100 + g);
    // The group now belongs to the questionnaire, so it is reached by this index from here on. The
    // screen needs the index before it is added, and the group gets the screen's own index only
    // after that.
    int gi = q->AddScreenGroup(std::move(group));
    auto screen = std::make_unique<CEcran>(q.get());
    screen->SetGroup(gi);
    screen->SetCaption("Ecran " + std::to_string(g), true);
    screen->EditWebOptions().SetName("page");
    for (std::int16_t k : {kElemLabel, kElemSingle, kElemResponseBlock}) {
      auto e = std::make_unique<CElement>(k);
      e->SetCodeQuestion(I::kSingle);
      // The caption contains angle brackets, so it also tests text that would have to be escaped
      // in XML.
      e->SetLibelle("<b>" + std::to_string(k) + "</b>");
      if (k == kElemResponseBlock) static_cast<CResponseBlock&>(*e) = CResponseBlock::VerticalTable();
      screen->AddElement(std::move(e));
    }
    q->GetAdrScreenGroup(gi)->AddScreen(q->AddEcran(std::move(screen)));
  }
  CInternetOptions& web = q->GetInternetOptions();
  web.SetName("Web");
  web.SetKvpProperty("Accent", "#123456");
  web.PageType = 2;
  return q;
}

// Counts by walking from the first row to the end, which leaves the recordset used up, so it opens
// its own.
int RowCount(Database& db, const char* table) {
  Recordset rs = db.OpenRecordset(table);
  int n = 0;
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) ++n;
  return n;
}

}  // namespace

TEST(QuestionnaireQes, RoutingsScreensAndWebSettingsAreRows) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("s.qes");
  auto q = SurveyWithScreens();
  ASSERT_TRUE(q->SaveToQesFormat(path, 1)) << q->GetLastError();
  CQuestionnaire back;
  ASSERT_TRUE(back.ReadFromQesFormat(path, true, true, true, true, true, 1036, true)) << back.GetLastError();
  EXPECT_EQ(back.GetLastErrorCode(), 0) << back.GetLastError();
  EXPECT_TRUE(back.Equals(*q));
  ASSERT_EQ(back.GetNbreEcran(), 2);
  // A screen keeps a pointer to its questionnaire. After reading it must point to the object that
  // was read into, not to the one that was saved.
  EXPECT_EQ(back.GetEcran(1).GetQuestionnaire(), &back);

  Database db = Database::Open(path, true);
  const struct {
    const char* table;
    int rows;
  } counts[] = {{kFiltre, 2}, {kEcran, 2}, {kGroupeEcran, 2}, {kInternet, 1}};
  for (const auto& c : counts) EXPECT_EQ(RowCount(db, c.table), c.rows) << c.table;
  Recordset params = db.OpenRecordset(kParametre);
  // These four parts have tables of their own. A copy under one of these keys would give the file
  // two versions of the same part.
  const std::set<std::string> asRows = {"Part:Routings", "Part:Screens", "Part:ScreenGroups", "Part:InternetOptions"};
  for (params.MoveFirst(); !params.IsEOF(); params.MoveNext())
    EXPECT_FALSE(asRows.count(params.GetText("Cle"))) << params.GetText("Cle");

  // The routing columns the older tools read.
  Recordset rs = db.OpenRecordset(kFiltre);
  rs.SetIndex(kPrimaryKey);
  ASSERT_TRUE(rs.SeekKeys("=", q->GetFiltre(0).GetCodeFiltre()));
  // The fallback -9 is not an expected value, so a column that was never filled fails the check.
  EXPECT_EQ(rs.GetLong("TypeFiltre", -9), CFiltre::kAllerA);
  EXPECT_EQ(rs.GetLong("CodeQuestionDepart", 0), I::kSingle);
  EXPECT_EQ(rs.GetLong("CodeQuestionArrivee", 0), I::kDate);
  EXPECT_EQ(rs.GetLong("TypeCondition", -9), 0);
  EXPECT_EQ(rs.GetText("ModalitesFiltres"), "1;2");
  EXPECT_EQ(rs.GetText("Message"), "Aller à la date");
  EXPECT_EQ(rs.GetLong("EstBloquant", 0), kTrue);
  EXPECT_EQ(rs.GetLong("EstAvant", 0), kTrue);
  EXPECT_EQ(rs.GetLong("EstApres", 9), 0);
  // The script routing puts its condition, its two values and its ignored answers into four
  // separate text columns.
  ASSERT_TRUE(rs.SeekKeys("=", q->GetFiltre(1).GetCodeFiltre()));
  EXPECT_EQ(rs.GetText("Condition"), "N > 0");
  EXPECT_EQ(rs.GetText("SpecifierValeur"), "x := 1;\n");
  EXPECT_EQ(rs.GetText("SpecifierValeurSinon"), "x := 2;");
  EXPECT_EQ(rs.GetText("ModalitesNePasPoser"), "3");
  Recordset screens = db.OpenRecordset(kEcran);
  screens.SetIndex(kPrimaryKey);
  // The key of a screen row is its position, starting at 0, and the screen code is an ordinary
  // column: key 1 finds the second screen.
  ASSERT_TRUE(screens.SeekKeys("=", 1));
  EXPECT_EQ(screens.GetLong("CodeEcran", 0), q->GetEcran(1).GetCodeEcran());
}

// A routing is stored both in plain columns and in fields of the model. Where another program has
// changed a column, the column counts, and the rest of the routing stays as saved.
TEST(QuestionnaireQes, RoutingColumnsOtherProgramsEditWin) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("s.qes");
  auto q = SurveyWithScreens();
  ASSERT_TRUE(q->SaveToQesFormat(path, 1));
  const std::int32_t code = q->GetFiltre(0).GetCodeFiltre();
  {
    // Opened for writing, and closed at the end of the block so that the edits are in the file
    // before it is read.
    Database db = Database::Open(path, false);
    db.Execute("UPDATE [Filtre] SET [CodeQuestionArrivee]=?, [Message]=?, [EstBloquant]=? WHERE [CodeFiltre]=?", 0,
               {I::kOpen, "edited", 0, code});
    // A row of the older tools: no model fields, the three moments unset.
    db.Execute("INSERT INTO [Filtre] ([TypeFiltre],[CodeQuestionDepart],[ModalitesFiltres]) VALUES (?,?,?)", 0,
               {CFiltre::kAllerA, I::kMulti, "2"});
  }
  CQuestionnaire back;
  ASSERT_TRUE(back.ReadFromQesFormat(path)) << back.GetLastError();
  ASSERT_EQ(back.GetNbreFiltre(), 3);
  const CFiltre& f = back.GetFiltre(0);
  EXPECT_EQ(f.GetCodeQuestionArrivee(), I::kOpen);
  EXPECT_EQ(f.GetLocalisedMessage(1036), "edited");
  EXPECT_FALSE(f.m_blockingMessage);
  EXPECT_EQ(f.m_description, "model only") << "the model's own fields stay";
  const CFiltre& older = back.GetFiltre(2);
  // The inserted row named no code, yet it must get one above those in use, which also places it
  // last.
  EXPECT_GT(older.GetCodeFiltre(), back.GetFiltre(1).GetCodeFiltre());
  EXPECT_EQ(older.GetCodeQuestionDepart(), I::kMulti);
  EXPECT_EQ(older.GetCodeQuestionArrivee(), 0);
  EXPECT_EQ(older.GetModalites(), "2");
  // What an unset moment means depends on the column: before counts as off, during and after count
  // as on.
  EXPECT_FALSE(older.m_avant);
  EXPECT_TRUE(older.m_pendant);
  EXPECT_TRUE(older.m_apres);
}

// Turns a saved file back into the XML form, reads it, and saves it again to see the parts move
// into rows.
TEST(QuestionnaireQes, FilesWithThePartsAsXmlStillRead) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("s.qes");
  auto q = SurveyWithScreens();
  ASSERT_TRUE(q->SaveToQesFormat(path, 1));
  {
    // The earlier form: empty tables, each part's XML in "NUV Parametre".
    Database db = Database::Open(path, false);
    // The tables stay and only their rows go. An empty table is what makes the reader take the
    // part from its XML entry.
    for (const char* t : {kFiltre, kEcran, kGroupeEcran, kInternet}) db.Execute(std::string("DELETE FROM [") + t + "]");
    for (const auto& part : GetQuestionnaireParts()) {
      std::string name = part.name;
      // The other parts are left as the save wrote them; adding them here would store them a
      // second time.
      if (name != "Routings" && name != "Screens" && name != "ScreenGroups" && name != "InternetOptions") continue;
      CMarkup x;
      // The part is written inside a Questionnaire element, so the position has to move into it
      // before writeXML and out again before the text is taken.
      x.AddElem("Questionnaire");
      x.IntoElem();
      part.writeXML(*q, x);
      x.OutOfElem();
      db.Execute("INSERT INTO [NUV Parametre] ([Cle],[Valeur]) VALUES (?,?)", 0, {"Part:" + name, x.GetDoc()});
    }
  }
  CQuestionnaire back;
  ASSERT_TRUE(back.ReadFromQesFormat(path, true, true, true, true, true, 1036, true)) << back.GetLastError();
  EXPECT_TRUE(back.Equals(*q));
  // A save turns them into rows, and the file still reads the same.
  ASSERT_TRUE(back.SaveToQesFormat(path, 1)) << back.GetLastError();
  CQuestionnaire again;
  ASSERT_TRUE(again.ReadFromQesFormat(path, true, true, true, true, true, 1036, true));
  EXPECT_TRUE(again.Equals(*q));
  Database db = Database::Open(path, true);
  // Equality alone would also hold if the parts were still XML; the row counts show that the save
  // moved them into the tables.
  EXPECT_EQ(RowCount(db, kFiltre), 2);
  EXPECT_EQ(RowCount(db, kEcran), 2);
}
