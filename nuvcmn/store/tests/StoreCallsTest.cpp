// The store calls other programs make: database-server names, table
// definitions, one response's row.
#include <gtest/gtest.h>

#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/AdoRecordset.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using platform::jet::Value;

// Checks the naming rule by using the names as real columns: Q, the id, an underscore, then k. A
// negative id becomes QN plus its magnitude, so -3 with k 1 gives QN3_1 and no minus sign enters
// the name. The lowest 32-bit id must give 2147483648, which is one more than a positive 32-bit
// integer can hold.
TEST(StoreCalls, ServerNamesWorkInBrackets) {
  struct Case {
    std::int32_t id;
    int k;
    const char* field;
  } cases[] = {{5, 0, "Q5_0"}, {1234, 12, "Q1234_12"}, {-3, 1, "QN3_1"},
               {2147483647, 1, "Q2147483647_1"}, {-2147483647 - 1, 0, "QN2147483648_0"}};
  EXPECT_EQ(CDBStructureVirtual::GetSQLKeyName(1), "Cle1");
  EXPECT_EQ(CDBStructureVirtual::GetSQLKeyName(3), "Cle3");
  nuvtest::CTempFolder dir;
  auto db = platform::jet::Database::Create(dir.File("names.db"));
  platform::jet::TableDef t;
  t.name = "Server";
  t.AddField(CDBStructureVirtual::GetSQLKeyName(1), platform::jet::FieldType::Long);
  std::string list;
  for (const auto& c : cases) {
    std::string name = CDBStructureVirtual::GetSQLFieldName(c.id, c.k);
    EXPECT_EQ(name, c.field);
    // The cast matters because isalnum is undefined for a negative char, which a non-ASCII byte
    // becomes where char is signed.
    for (char ch : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_');
    t.AddField(name, platform::jet::FieldType::Long);
    list += (list.empty() ? "" : ",") + platform::jet::Bracket(name);
  }
  db.CreateTable(t);
  // The first value fills Cle1 and the next five fill the case columns in array order. A sixth
  // case would need a sixth value here.
  db.Execute("INSERT INTO [Server] ([Cle1]," + list + ") VALUES (1,1,2,3,4,5)");
  auto rs = db.OpenRecordset("SELECT " + list + " FROM [Server] WHERE [Cle1]=1");
  // Fields count from 0 in the order of the SELECT list, so index 2 is QN3_1, which received 3.
  EXPECT_EQ(rs.GetField(2).ToLong(0), 3);
}

TEST(StoreCalls, TableDefinitionsForCallers) {
  nuvtest::CTempFolder dir;
  auto q = nuvtest::MakeSurvey();
  auto store = nuvtest::MakeSurveyFile(dir.File("s.qes"), *q);
  // The qualified name bypasses virtual dispatch, so the base class's own version runs even though
  // the object is a full store. The unqualified calls below reach the store's version.
  EXPECT_EQ(store->CDBStructureVirtual::NewNuvraTableDef("X"), nullptr);  // a store without tables
  EXPECT_EQ(store->CDBStructureVirtual::CreateNuvraTableDef("X", 2, false), nullptr);
  auto empty = store->NewNuvraTableDef("Extra");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->name, "Extra");
  EXPECT_TRUE(empty->fields.empty());
  // A table needs at least one key: a count of 0 yields null, not a table without keys.
  EXPECT_EQ(store->CreateNuvraTableDef("Bad", 0, false), nullptr);
  auto loop = store->CreateNuvraTableDef("Loop", 2, false);
  ASSERT_NE(loop, nullptr);
  // The definition is only a description until CreateTable runs, so extra fields have to be added
  // before that call.
  loop->AddField("7;1", platform::jet::FieldType::Long);
  store->GetDatabase().CreateTable(*loop);
  auto made = store->GetDatabase().GetTableDef("Loop");
  // Two keys, Ordre and the added field make at least four. The check is fatal because the lines
  // below index into the vector.
  ASSERT_GE(made.fields.size(), 4u);
  EXPECT_EQ(made.fields[0].name, "Cle1");
  EXPECT_EQ(made.fields[1].name, "Cle2");
  EXPECT_EQ(made.fields[2].name, "Ordre");
  // One row per interview and iteration.
  auto& db = store->GetDatabase();
  db.Execute("INSERT INTO [Loop] ([Cle1],[Cle2],[Ordre]) VALUES (1,2,1)");
  // The repeat matches the first row in all three columns, so this proves that duplicates are
  // refused but not which columns form the key.
  EXPECT_ANY_THROW(db.Execute("INSERT INTO [Loop] ([Cle1],[Cle2],[Ordre]) VALUES (1,2,1)", platform::jet::dbFailOnError));
  // Passing true brings in the interview columns CodeEnqueteur and Completed.
  auto first = store->CreateNuvraTableDef("First", 1, true);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->FindField("CodeEnqueteur"), nullptr);
  EXPECT_NE(first->FindField("Completed"), nullptr);
}

// Post-coding adds a response to a question and renames it, one row at a time.
TEST(StoreCalls, SaveResponseWritesThatRowAlone) {
  nuvtest::CTempFolder dir;
  auto q = nuvtest::MakeSurvey();
  auto store = nuvtest::MakeSurveyFile(dir.File("s.qes"), *q);
  // Each call opens a new recordset, so the count reflects the table at that moment.
  auto rows = [&] {
    return store->GetDatabase().OpenRecordset("Modalite").RecordCount();
  };
  long before = rows();
  CQuestion* s = q->GetAdrQuestion(q->FindQuestionByShortcut("S"));
  // Taken before the add, this count is also the zero-based position the new response will have.
  int shown = s->GetNbreModalite();
  auto added = std::make_unique<CModalite>(q->NewResponseId(), "codée");
  // Ownership moves to the question on the next line. The raw pointer stays usable only while the
  // question keeps the response.
  CModalite* raw = added.get();
  s->AddModalite(std::move(added));
  ASSERT_TRUE(store->SaveResponse(*q, *s, *raw, shown)) << store->GetLastError();
  EXPECT_EQ(rows(), before + 1);
  raw->SetShortCaption(1036, "renommée");
  ASSERT_TRUE(store->SaveResponse(*q, *s, *raw, shown + 1)) << store->GetLastError();
  // The second save finds the row by its code and updates it, so the count stays at one more than
  // before.
  EXPECT_EQ(rows(), before + 1);
  store->Close();
  CQuestionnaire back;
  ASSERT_TRUE(back.ReadFromQesFormat(dir.File("s.qes"))) << back.GetLastError();
  const CQuestion& bs = back.GetQuestion(back.FindQuestionByShortcut("S"));
  ASSERT_EQ(bs.GetNbreModalite(), shown + 1);
  EXPECT_EQ(bs.GetModalite(shown).GetCode(), raw->GetCode());
  EXPECT_EQ(bs.GetModalite(shown).GetShortCaption(1036), "renommée");
  // A code of another question's response is refused, nothing written.
  CDBStructure again(dir.File("s.qes"));
  ASSERT_TRUE(again.Open(false));
  // The clash is built from the first code of question M but offered to question S. It is never
  // added to S in memory, so the refusal comes from the save itself.
  CModalite clash(q->GetQuestion(q->FindQuestionByShortcut("M")).GetModalite(0).GetCode(), "x");
  EXPECT_FALSE(again.SaveResponse(*q, *s, clash, 0));
  EXPECT_FALSE(again.GetLastError().empty());
}

namespace {

// A quota-like recordset: one member per exchange kind.
class CCellsRS : public CADORecordset {
 public:
  // The starting values differ from what a Null should load, so a member that the exchange skipped
  // would show up in the test.
  std::int32_t id = -1;
  std::int16_t order = -1;
  bool active = true;
  // A Boolean column can also be exchanged with a 32-bit integer member, where False arrives as 0.
  std::int32_t done = -1;
  double target = -1;
  float share = -1;
  std::string name = "x";
  double when = -1;
  bool whenNull = false;

  std::string GetTableName() const override { return "[Cells]"; }

 protected:
  // Ties each column to a member by reference. The members follow the current row only once
  // ADOEdit has run, so the test calls it after each move and before reading them.
  void DoADOExchange() override {
    ADO_Long("Id", id);
    ADO_Int("Ordre", order);
    ADO_Bool("Active", active);
    ADO_Bool("Done", done);
    ADO_Double("Target", target);
    ADO_Single("Share", share);
    ADO_Text("Name", name);
    ADO_Date("When", when, &whenNull);
  }
};

}  // namespace

TEST(StoreCalls, AdoRecordsetExchangesEveryKind) {
  using T = platform::jet::FieldType;
  nuvtest::CTempFolder dir;
  auto db = platform::jet::Database::Create(dir.File("cells.db"));
  platform::jet::TableDef t;
  t.name = "Cells";
  t.AddField("Id", T::Long);
  t.AddField("Ordre", T::Integer);
  t.AddField("Active", T::Boolean);
  t.AddField("Done", T::Boolean);
  t.AddField("Target", T::Double);
  t.AddField("Share", T::Single);
  t.AddField("Name", T::Text, 50);
  t.AddField("When", T::Date);
  db.CreateTable(t);
  // Id 2 goes in before Id 1, so reading 1 first proves the sort. Without a column list, the
  // values follow the order of the AddField calls.
  db.Execute("INSERT INTO [Cells] VALUES (2, 7, True, False, 12.5, 0.25, 'deux', #2024-02-29#)");
  db.Execute("INSERT INTO [Cells] ([Id]) VALUES (1)");
  db.Execute("INSERT INTO [Cells] ([Id], [Name]) VALUES (3, 'trois')");
  CCellsRS rs;
  // The bound value 2 replaces the question mark and keeps row 3 out. Filter and sort are both set
  // before the open.
  rs.SetFilter("[Id] <= ?", {Value::Long(2)});
  rs.SetSort("[Id] , Ordre");
  rs.ADOOpen(db, adLockReadOnly, adOpenForwardOnly, false, true);
  ASSERT_FALSE(rs.IsADOEOF());
  rs.ADOEdit();  // Nulls give the defaults
  EXPECT_EQ(rs.id, 1);
  EXPECT_EQ(rs.order, 0);
  EXPECT_FALSE(rs.active);
  EXPECT_EQ(rs.done, 0);
  EXPECT_EQ(rs.target, 0);
  EXPECT_EQ(rs.share, 0.0f);
  EXPECT_EQ(rs.name, "");
  EXPECT_TRUE(rs.whenNull);
  // An empty name alone could be either a Null or an empty text, and this call tells them apart.
  EXPECT_TRUE(rs.IsFieldNull("Name"));
  rs.ADOMoveNext();
  ASSERT_FALSE(rs.IsADOEOF());
  rs.ADOEdit();
  EXPECT_EQ(rs.id, 2);
  EXPECT_EQ(rs.order, 7);
  EXPECT_TRUE(rs.active);
  EXPECT_EQ(rs.done, 0);
  EXPECT_DOUBLE_EQ(rs.target, 12.5);
  EXPECT_FLOAT_EQ(rs.share, 0.25f);
  EXPECT_EQ(rs.name, "deux");
  EXPECT_FALSE(rs.whenNull);
  // Dates are day counts from 30 December 1899. 1 January 2024 is 45292, and 59 days later is
  // 45351.
  EXPECT_DOUBLE_EQ(rs.when, 45351.0);
  rs.ADOMoveNext();
  EXPECT_TRUE(rs.IsADOEOF());
  rs.ADOClose();
  EXPECT_TRUE(rs.IsADOEOF());
}

// The older tools' upkeep and the response-field creation of other stores
// place incrementally, interviews or not.
TEST(StoreCalls, IncrementalPlacementIsPublic) {
  nuvtest::CTempFolder dir;
  auto q = nuvtest::MakeSurvey();
  auto store = nuvtest::MakeSurveyFile(dir.File("s.qes"), *q);
  const int tables = store->GetResponseTableCount();
  // This column belongs to no question, so tables rebuilt from the questionnaire would lose it.
  // Finding it later shows they were extended in place.
  store->GetDatabase().Execute("ALTER TABLE [NUV Reponse2] ADD COLUMN [Outside] LONG");
  nuvtest::AddElement(*q, 70, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "NEW");
  auto other = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "INNER");
  other->SetCodeQuestion(71);
  other->SetLevel(2);
  q->InsertQuestion(q->FindQuestionByShortcut("LQ") + 1, std::move(other));
  ASSERT_TRUE(store->DoSaveQuestionnaire(*q));
  ASSERT_TRUE(store->CompleteResponseStructure(*q)) << store->GetLastError();
  EXPECT_EQ(store->GetResponseTableCount(), tables);
  int type = 0;
  EXPECT_TRUE(store->IsExistingField("NUV Reponse1", "70;1", type));
  EXPECT_TRUE(store->IsExistingField("NUV Reponse2", "71;1", type));
  EXPECT_TRUE(store->IsExistingField("NUV Reponse2", "Outside", type));  // nothing rebuilt
  // The same placement as a pure function of the file's tables.
  std::vector<nuv::qes::CFileTable> file;
  for (int n = 1; n <= store->GetResponseTableCount(); ++n) {
    auto def = store->GetDatabase().GetTableDef(nuv::qes::ResponseTableName(n));
    nuv::qes::CFileTable t;
    t.number = n;
    // Counts consecutive key columns from 1 and stops at the first one missing, so a table with
    // keys 1 and 2 gets 2.
    t.keyCount = 0;
    while (def.FindField(nuv::qes::KeyName(t.keyCount + 1))) ++t.keyCount;
    t.fields = def.fields;
    file.push_back(t);
  }
  // The tables were already completed above, so planning again must ask for no new table or field.
  nuv::qes::CIncrementalPlan plan = nuv::qes::PlanIncrementalPlacement(file, *q);
  EXPECT_TRUE(plan.newTables.empty());
  EXPECT_TRUE(plan.fields.empty());
  // The plan's elements run parallel to the questions, so one index serves both.
  for (int i = 0; i < q->GetNbreQuestion(); ++i)
    EXPECT_EQ(plan.elements[static_cast<std::size_t>(i)].table, q->GetQuestion(i).m_responseTable);
}
