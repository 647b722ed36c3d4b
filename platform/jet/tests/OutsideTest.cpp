// Real Jet files made by other programs, read through mdbtools.
#include "platform/jet/Database.h"
#include "platform/jet/tests/JetFixtures.h"

#include <filesystem>

using namespace platform::jet;
using namespace jettest;

namespace {
std::string FixtureOrSkip(const std::string& name) {
  std::string path = JetFixture(name);
  if (!std::filesystem::exists(path)) return {};
  return path;
}
}  // namespace

#define NEED_FIXTURE(var, name)                                                              \
  std::string var = FixtureOrSkip(name);                                                     \
  if (var.empty())                                                                           \
    GTEST_SKIP() << "Jet fixture " << JetFixture(name)                                       \
                 << " is absent (../shared/fixtures/jet/ beside the checkout); skipping";

TEST(JetOutside, Jet3NorthwindTablesQueriesFieldsAndRows) {
  NEED_FIXTURE(path, "nwind.mdb");
  ASSERT_TRUE(Database::IsJetFile(path));
  Database db = Database::Open(path);
  EXPECT_TRUE(db.IsOutsideJet());
  EXPECT_TRUE(db.IsReadOnly());
  EXPECT_EQ(db.CreationOptions(), dbVersion30);
  auto tables = db.TableNames();
  for (const char* t : {"Customers", "Orders", "Order Details", "Products", "Employees", "Umsätze"})
    EXPECT_NE(std::find(tables.begin(), tables.end(), t), tables.end()) << t;
  auto all = db.TableNames(true);
  EXPECT_NE(std::find(all.begin(), all.end(), "MSysObjects"), all.end());  // system tables listed (31.103)
  auto queries = db.QueryNames();
  EXPECT_NE(std::find(queries.begin(), queries.end(), "Invoices"), queries.end());
  TableDef customers = db.GetTableDef("Customers");
  ASSERT_NE(customers.FindField("CompanyName"), nullptr);
  EXPECT_EQ(customers.FindField("CompanyName")->type, FieldType::Text);
  EXPECT_EQ(customers.FindField("CompanyName")->size, 40);
  TableDef orders = db.GetTableDef("Orders");
  EXPECT_TRUE(orders.FindField("OrderID")->IsAutoIncrement());
  EXPECT_EQ(orders.FindField("OrderDate")->type, FieldType::Date);
  EXPECT_EQ(orders.FindField("Freight")->type, FieldType::Currency);
  Recordset rs = db.OpenRecordset("Customers");
  EXPECT_EQ(rs.RecordCount(), 91);
  rs.SetIndex("PrimaryKey");
  ASSERT_TRUE(rs.SeekKeys("=", "ALFKI"));
  EXPECT_EQ(rs.GetField("CompanyName").AsText(), "Alfreds Futterkiste");
  // The selects the importers run (32.201): DISTINCTROW with GROUP BY, [q].*.
  Recordset g = db.OpenRecordset("SELECT DISTINCTROW [Customers].[Country] FROM [Customers] GROUP BY [Customers].[Country]",
                                 dbOpenSnapshot);
  EXPECT_EQ(g.RecordCount(), 21);
  Recordset j = db.OpenRecordset(
      "SELECT Count([Orders].[OrderID]) FROM [Customers] INNER JOIN [Orders] ON [Customers].CustomerID = "
      "[Orders].CustomerID WHERE [Customers].[Country] = 'Germany'");
  EXPECT_GT(j.GetField(0).AsLong(), 100);
  Recordset o = db.OpenRecordset("SELECT OrderDate FROM Orders WHERE OrderID = 10248");
  EXPECT_EQ(o.GetField(0).Type(), VarType::Date);
  EXPECT_EQ(o.GetField(0).ToText().substr(0, 4), "1994");
}

TEST(JetOutside, WritesFailClearlyAndAConversionCopiesIntoOurFormat) {
  NEED_FIXTURE(path, "nwind.mdb");
  nuvtest::CTempFolder dir;
  Database db = Database::Open(path, false);  // whatever the flag says
  try {
    db.Execute("DELETE FROM Customers");
    ADD_FAILURE();
  } catch (const JetError& e) {
    EXPECT_EQ(e.Number(), err::ReadOnly);
    EXPECT_NE(e.Description().find("read-only"), std::string::npos);
    EXPECT_NE(e.Description().find("convert"), std::string::npos);
  }
  Recordset rs = db.OpenRecordset("Customers");
  EXPECT_JET_ERROR(rs.AddNew(), err::ReadOnly);
  EXPECT_JET_ERROR(rs.Edit(), err::ReadOnly);
  EXPECT_JET_ERROR(db.AddField("Customers", FieldDef("IsLevelLink", FieldType::Boolean)), err::ReadOnly);
  std::string copy = dir.File("nwind-converted.mdb");
  db.ConvertTo(copy);
  Database own = Database::Open(copy);
  EXPECT_FALSE(own.IsOutsideJet());
  EXPECT_FALSE(own.IsReadOnly());
  own.AddField("Customers", FieldDef("IsLevelLink", FieldType::Boolean));
  EXPECT_EQ(own.Execute("UPDATE Customers SET IsLevelLink = True WHERE Country = 'France'"), 11);
  EXPECT_EQ(own.OpenRecordset("Customers").RecordCount(), 91);
}

TEST(JetOutside, Jet4DatesAndAccess2007File) {
  NEED_FIXTURE(jet4, "DateTestDatabase.mdb");
  Database d = Database::Open(jet4);
  EXPECT_EQ(d.CreationOptions(), dbVersion40);
  TableDef t = d.GetTableDef("DateTest");
  EXPECT_EQ(t.FindField("DateTimeCol")->type, FieldType::Date);
  EXPECT_EQ(t.FindField("ShortTextCol")->size, 255);
  Recordset rs = d.OpenRecordset("SELECT * FROM DateTest", dbOpenSnapshot);
  ASSERT_GT(rs.RecordCount(), 0);
  EXPECT_EQ(rs.GetField("DateTimeCol").Type(), VarType::Date);

  NEED_FIXTURE(accdb, "ASampleDatabase.accdb");
  Database a = Database::Open(accdb);
  auto tables = a.TableNames();
  EXPECT_NE(std::find(tables.begin(), tables.end(), "Asset Items"), tables.end());
  Recordset items = a.OpenRecordset("Asset Items");
  EXPECT_GT(items.FieldCount(), 3);
  Database viaAdo = Database::OpenConnection("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + accdb +
                                             ";Persist Security Info=False;");
  EXPECT_TRUE(viaAdo.IsOutsideJet());
}

TEST(JetOutside, SavedSelectQueriesReadTheirRows) {
  NEED_FIXTURE(path, "nwind.mdb");
  Database db = Database::Open(path);
  std::string sql = db.QuerySql("Current Product List");
  EXPECT_NE(sql.find("FROM [Products] AS [Product List]"), std::string::npos) << sql;
  // 32.201: the rows of a query through "SELECT DISTINCTROW [q].* FROM [q]".
  Recordset q = db.OpenRecordset("SELECT DISTINCTROW [Current Product List].* FROM [Current Product List]", dbOpenSnapshot);
  Recordset active = db.OpenRecordset("SELECT Count(*) FROM Products WHERE Discontinued = False");
  EXPECT_EQ(q.RecordCount(), active.GetField(0).AsLong());
  EXPECT_GT(q.RecordCount(), 0);
  Recordset byName = db.OpenRecordset("Products Above Average Price");  // a dynaset on a query (31.130)
  EXPECT_GT(byName.RecordCount(), 0);
  EXPECT_JET_ERROR(db.OpenRecordset("Current Product List", dbOpenTable), 3219);
}
