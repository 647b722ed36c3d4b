// Recipients sources: the tables offered, the columns read, and the count a
// condition keeps, on files the tests make and on an outside Northwind file.
#include "mailer/sending/Recipients.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace postrel;
namespace jet = platform::jet;

namespace {

SConditionRow Cmp(std::string field, int type, int op, std::string value) {
  SConditionRow r;
  r.field = std::move(field);
  r.type = std::to_string(type);
  r.op = std::to_string(op);
  r.value = std::move(value);
  return r;
}

class RecipientsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = platform::files::CreateTempFolder("postrel-rcpt");
    // A survey file is a Jet file under another extension.
    for (const char* name : {"/list.mdb", "/survey.qes"}) {
      jet::Database db = jet::Database::Create(m_dir + name);
      jet::TableDef t;
      t.name = "Clients";
      t.AddField("Nom", jet::FieldType::Text, 30);
      t.AddField("Email", jet::FieldType::Text, 60);
      t.AddField("Ville", jet::FieldType::Text, 30);
      db.CreateTable(t);
      jet::TableDef sys;
      sys.name = "msysNotSystem";
      sys.AddField("A", jet::FieldType::Long);
      db.CreateTable(sys);
      const char* rows[][3] = {{"a", "a@x.fr", "Paris"}, {"b", nullptr, "Paris"}, {"c", "c@x.fr", "Lyon"},
                               {"d", "d@x.fr", "Paris, Nord"}};
      for (auto& r : rows)
        db.Execute("INSERT INTO Clients (Nom, Email, Ville) VALUES (?, ?, ?)", 0,
                   {r[0], r[1] ? jet::Value(r[1]) : jet::Value::Null(), r[2]});
      db.Close();
    }
  }
  void TearDown() override { platform::files::RemoveFolder(m_dir); }
  std::string m_dir;
};

}  // namespace

TEST_F(RecipientsTest, CountsTheRowsWithAnAddressThatTheConditionKeeps) {
  struct {
    const char* file;
    ConditionList condition;
    long count;
  } cases[] = {
      {"/list.mdb", {}, 3},
      {"/survey.qes", {}, 3},
      {"/list.mdb", {Cmp("Ville", 10, 0, "Paris")}, 1},
      {"/survey.qes", {Cmp("Ville", 10, 0, "Paris, Nord")}, 1},
      {"/list.mdb", {Cmp("Ville", 10, 1, "Paris")}, 2},
      {"/list.mdb", {Cmp("Email", 10, 0, "Null")}, 0},
      {"/list.mdb", {Cmp("Ville", 10, 0, "' OR ''='")}, 0},
  };
  for (const auto& c : cases) {
    SRecipientCount r = CountRecipients(m_dir + c.file, "Clients", "Email", c.condition);
    EXPECT_EQ(r.code, ECountResult::ok) << c.file << " " << r.error;
    EXPECT_EQ(r.count, c.count) << c.file << GetCondition(c.condition);
  }
}

TEST_F(RecipientsTest, FailuresComeBackWithTheirWholeText) {
  SRecipientCount missing = CountRecipients(m_dir + "/none.mdb", "Clients", "Email", {});
  EXPECT_EQ(missing.code, ECountResult::cannotOpen);
  EXPECT_FALSE(missing.error.empty());

  platform::files::WriteFileAtomic(m_dir + "/junk.lst", std::string(4096, '\x7f'));
  EXPECT_EQ(CountRecipients(m_dir + "/junk.lst", "Clients", "Email", {}).code, ECountResult::cannotOpen);

  struct {
    const char* table;
    const char* column;
    ConditionList condition;
  } refused[] = {
      {"Cli;ents", "Email", {}},
      {"Clients", "Mail", {}},
      {"Clients", "Email", {Cmp("Town", 10, 0, "x")}},
      {"Clients", "Email", {Cmp("Ville", 10, 0, "x"), SConditionRow{"      AND", true, "", "0", "", ""}}},
  };
  for (const auto& c : refused) {
    SRecipientCount r = CountRecipients(m_dir + "/list.mdb", c.table, c.column, c.condition);
    EXPECT_EQ(r.code, ECountResult::queryRefused) << c.table << " " << c.column;
    EXPECT_FALSE(r.error.empty());
  }
  // An engine text holding ";" is kept whole.
  SRecipientCount semi = CountRecipients(m_dir + "/list.mdb", "Cli;ents", "Email", {});
  EXPECT_NE(semi.error.find("Cli;ents"), std::string::npos) << semi.error;
}

TEST_F(RecipientsTest, OffersTablesButNotSystemOnes) {
  jet::Database db = jet::Database::Open(m_dir + "/list.mdb", true);
  auto names = OfferedTables(db);
  EXPECT_NE(std::find(names.begin(), names.end(), "Clients"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "msysNotSystem"), names.end());
  for (const std::string& n : names) EXPECT_NE(n.rfind("MSys", 0), 0u) << n;
}

TEST(RecipientsOutside, NorthwindCustomersAndAQuery) {
  std::string path = nuvtest::SharedFixtures() + "jet/nwind.mdb";
  if (!platform::files::FileExists(path)) GTEST_SKIP() << path << " is absent";
  jet::Database db = jet::Database::Open(path, true);
  auto names = OfferedTables(db);
  EXPECT_NE(std::find(names.begin(), names.end(), "Customers"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Invoices"), names.end());
  for (const std::string& n : names) EXPECT_NE(n.rfind("MSys", 0), 0u) << n;

  // The oracle: the rows read one by one.
  long london = 0, withFax = 0;
  jet::Recordset rs = db.OpenRecordset("Customers");
  for (; !rs.IsEOF(); rs.MoveNext()) {
    bool fax = !rs.GetField("Fax").IsNull();
    withFax += fax;
    london += fax && rs.GetField("City").ToText() == "London";
  }
  rs.Close();
  db.Close();
  SRecipientCount all = CountRecipients(path, "Customers", "Fax", {});
  ASSERT_EQ(all.code, ECountResult::ok) << all.error;
  EXPECT_EQ(all.count, withFax);
  SRecipientCount some = CountRecipients(path, "Customers", "Fax", {Cmp("City", 10, 0, "London")});
  ASSERT_EQ(some.code, ECountResult::ok) << some.error;
  EXPECT_EQ(some.count, london);
  EXPECT_GT(london, 0);

  jet::Database again = jet::Database::Open(path, true);
  jet::TableDef cols;
  std::string error;
  ASSERT_TRUE(ReadSourceColumns(again, "Invoices", cols, error)) << error;
  EXPECT_NE(cols.FindField("ShipName"), nullptr);
}
