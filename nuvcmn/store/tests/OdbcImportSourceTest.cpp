// The interview engine's ODBC source over the SQLite ODBC driver: first
// rows as text, bound values, actions, and clear errors.
#include "OdbcTestSupport.h"
#include "nuvcmn/store/OdbcImportSource.h"

#include <gtest/gtest.h>

TEST(OdbcImportSource, FirstRowAsTextWithBoundValuesAndActions) {
  ODBC_READY_OR_SKIP();
  // A connection text (a DSN works alike: the layer's own tests open DSNs).
  const std::string connection = odbctest::DriverText(odbctest::NewFile("import.db"));
  COdbcImportSource source;
  std::string error;
  ASSERT_TRUE(source.Execute(connection, "CREATE TABLE [Panel] ([Id] INTEGER, [Name] VARCHAR(40), [Age] DOUBLE)", {},
                             error))
      << error;
  SOdbcParameter id{true, 7, ""}, name{false, 0, "d'Arc; DROP TABLE Panel --"}, age{true, 31.5, ""};
  ASSERT_TRUE(source.Execute(connection, "INSERT INTO [Panel] VALUES (?, ?, ?)", {id, name, age}, error)) << error;
  std::vector<std::string> row;
  ASSERT_TRUE(source.QueryFirstRow(connection, "SELECT [Name], [Age], [Id] FROM [Panel] WHERE [Id] = ?", {id}, row,
                                   error))
      << error;
  EXPECT_EQ(row, (std::vector<std::string>{"d'Arc; DROP TABLE Panel --", "31.5", "7"}));
  // No row: an empty row, no error.
  SOdbcParameter other{true, 8, ""};
  ASSERT_TRUE(source.QueryFirstRow(connection, "SELECT [Name] FROM [Panel] WHERE [Id] = ?", {other}, row, error));
  EXPECT_TRUE(row.empty());
  // A query that cannot run, and a source that does not exist.
  EXPECT_FALSE(source.QueryFirstRow(connection, "SELECT [Nope] FROM [Panel]", {}, row, error));
  EXPECT_NE(error.find("Nope"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(source.QueryFirstRow("NoSuchSource", "SELECT 1", {}, row, error));
  EXPECT_FALSE(error.empty());
}
