/*
 * Drives the two template tables, generation settings and web options, through saving, reading,
 * updating, upgrading and deleting, with a new database in a temporary folder for each test.
 * Settings are filled in memory and written by Save, which puts the row's id into the object
 * passed. They come back through Get or GetList, or from a recordset where the stored text itself
 * is checked. Later steps use the rows and ids left by earlier ones, so the order inside a test
 * counts.
 */
#include <gtest/gtest.h>

#include "nuvcmn/store/TemplateTables.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using platform::jet::Database;
using platform::jet::Recordset;

namespace {

// Templates made here differ only by name. The width 4500 and the cell text with its embedded
// quotes are the values looked for again after a read.
CGenerationSettings MakeTemplate(const char* name) {
  CGenerationSettings s;
  s.SetTemplateName(name);
  s.SetInternetScreens(true);
  s.GetBlock(GenerationOpen).m_GenerationControlWidth = 4500;
  s.GetBlock(GenerationRB).m_GenerationHTMLCell = "class=\"rb\"";
  s.m_internetOptions.SetName("web of the template");
  s.SetResponseBlocksGenerationSettings("Format=1;");
  return s;
}

}  // namespace

TEST(TemplateTables, GenerationTemplatesSaveListAndUpdate) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("lib.mdb"));
  CTblGenerationSettings table(510, db);
  EXPECT_FALSE(table.IsTableExisting());
  std::vector<CGenerationSettings> none;
  EXPECT_TRUE(table.GetList(none)) << "a missing table lists nothing";
  CGenerationSettings a = MakeTemplate("Standard"), b = MakeTemplate("Web");
  // Nothing has created the table yet: the first Save does so before adding its row.
  ASSERT_TRUE(table.Save(a)) << table.GetLastError();
  ASSERT_TRUE(table.Save(b)) << table.GetLastError();
  EXPECT_TRUE(table.IsTableExisting());
  EXPECT_GT(a.GetID(), 0);
  EXPECT_NE(a.GetID(), b.GetID());

  // The columns hold the text forms other programs read.
  {
    // Reading the row without the table class keeps an error shared by Save and GetList from
    // cancelling itself out.
    Recordset rs = db.OpenRecordset(CTblGenerationSettings::kTable);
    rs.SetIndex("PrimaryKey");
    ASSERT_TRUE(rs.SeekKeys("=", a.GetID()));
    EXPECT_EQ(rs.GetText("TemplateName"), "Standard");
    EXPECT_EQ(rs.GetText("OpenSettings"), a.GetBlockString(GenerationOpen));
    EXPECT_EQ(rs.GetText("WebOptions"), a.m_internetOptions.ToString());
    EXPECT_EQ(rs.GetText("TemplateGenerationSettings"), a.GetTemplateGenerationSettings());
  }
  std::vector<CGenerationSettings> list;
  ASSERT_TRUE(table.GetList(list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].CompareSettings(a));
  EXPECT_EQ(list[0].GetID(), a.GetID());
  EXPECT_EQ(list[1].GetTemplateName(), "Web");
  EXPECT_EQ(list[0].GetBlock(GenerationRB).m_GenerationHTMLCell, "class=\"rb\"") << "kept whole in the model column";

  // An update keeps the id; a name test finds the other row only.
  a.GetBlock(GenerationOpen).m_GenerationControlWidth = 100;
  // Taken before Save, which can change the id held by the object.
  std::int32_t id = a.GetID();
  ASSERT_TRUE(table.Save(a));
  EXPECT_EQ(a.GetID(), id);
  CGenerationSettings read;
  ASSERT_TRUE(table.Get(id, read));
  EXPECT_EQ(read.GetBlock(GenerationOpen).m_GenerationControlWidth, 100);
  EXPECT_FALSE(table.Get(9999, read));
  // The second argument goes both ways: on entry the id of the row to ignore, on a match the id of
  // the row found. Passing a's id finds "Web" and returns b's id, while passing b's own id finds
  // nothing.
  std::int32_t other = a.GetID();
  EXPECT_TRUE(table.IsExisting("Web", other));
  EXPECT_EQ(other, b.GetID());
  std::int32_t self = b.GetID();
  EXPECT_FALSE(table.IsExisting("Web", self));
  EXPECT_FALSE(table.IsExisting("web", self)) << "exact, case-sensitive";

  ASSERT_TRUE(table.Delete(b));
  list.clear();
  ASSERT_TRUE(table.GetList(list));
  EXPECT_EQ(list.size(), 1u);
}

TEST(TemplateTables, OtherProgramsColumnsWinAndOlderTablesUpgrade) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("lib.mdb"));
  CTblGenerationSettings table(510, db);
  // A table of an older version: no model column, no response-blocks column.
  platform::jet::TableDef old = table.GetTableDef();
  // Relies on those two columns being the last in GetTableDef; a column appended after them would
  // change which ones are dropped here.
  old.fields.resize(old.fields.size() - 2);
  db.CreateTable(old);
  CGenerationSettings edited = MakeTemplate("Ancien");
  // This row predates the model column, so the 4500 read after the upgrade has to come from the
  // OpenSettings text.
  db.Execute("INSERT INTO [GenerationSettings] ([TemplateName],[OpenSettings]) VALUES (?,?)", 0,
             {"Ancien", edited.GetBlockString(GenerationOpen)});
  ASSERT_TRUE(table.MoveTo501()) << table.GetLastError();
  EXPECT_EQ(db.GetTableDef(CTblGenerationSettings::kTable).fields.size(), table.GetTableDef().fields.size());
  std::vector<CGenerationSettings> list;
  ASSERT_TRUE(table.GetList(list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].GetTemplateName(), "Ancien");
  EXPECT_EQ(list[0].GetBlock(GenerationOpen).m_GenerationControlWidth, 4500);
  // A damaged text is reported, the rest read.
  db.Execute("UPDATE [GenerationSettings] SET [ScreenSettings]=?", 0, {"Format=1;broken"});
  Recordset rs = db.OpenRecordset(CTblGenerationSettings::kTable);
  rs.MoveFirst();
  CGenerationSettings s;
  // False does not mean that s is empty: the width from OpenSettings is still filled in.
  EXPECT_FALSE(CTblGenerationSettings::ToGenerationSettings(rs, s));
  EXPECT_EQ(s.GetBlock(GenerationOpen).m_GenerationControlWidth, 4500);
}

TEST(TemplateTables, WebTemplatesAreKeyedByTemplateId) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("lib.mdb"));
  CTblInternetSetting table(510, db);
  std::vector<CInternetOptions> list;
  // Unlike the generation table's GetList, which returns true when its table is missing.
  EXPECT_FALSE(table.GetList(list)) << "a missing table is a database error";
  EXPECT_FALSE(table.GetLastError().empty());
  ASSERT_TRUE(table.VerifyCreateTable());
  // The braced list compiles only while the four steps share one signature.
  for (auto step : {&CTblInternetSetting::MoveTo501, &CTblInternetSetting::MoveTo502, &CTblInternetSetting::MoveTo503,
                    &CTblInternetSetting::MoveTo504})
    EXPECT_TRUE((table.*step)());
  CInternetOptions o;
  o.SetName("Moderne");
  o.SetKvpProperty("Accent", "#123456");
  o.PageType = 2;
  ASSERT_TRUE(table.Save(o)) << table.GetLastError();
  EXPECT_GT(o.TemplateId, 0);
  CInternetOptions unknownId = o;
  unknownId.TemplateId = 777;  // no row: added, with a new id
  unknownId.SetName("Copie");
  ASSERT_TRUE(table.Save(unknownId));
  EXPECT_NE(unknownId.TemplateId, 777);
  o.PageType = 3;
  std::int32_t id = o.TemplateId;
  ASSERT_TRUE(table.Save(o));
  EXPECT_EQ(o.TemplateId, id);
  CInternetOptions read;
  ASSERT_TRUE(table.Get(id, read));
  EXPECT_TRUE(read == o);
  ASSERT_TRUE(table.GetList(list));
  // A third row would mean that the second Save of o had inserted instead of updating.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Name, "Copie");
  ASSERT_TRUE(table.Delete(o));
  EXPECT_FALSE(table.Get(id, read));
}
