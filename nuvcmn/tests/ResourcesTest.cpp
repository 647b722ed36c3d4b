// Media resources and the extension packages they carry.
#include <gtest/gtest.h>

#include <fstream>

#include "PartsTestUtil.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Zip.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Takes media resources through XML, the archive and the disk, then opens an extension package
// held in one. The package text below is zipped in memory by ZipOf, given to a resource with
// SetMemory, and unpacked into a folder by PrepareKvxObject, which also builds the object the test
// then queries. The counts expected there (one category, four properties, two options for Mode)
// come from this text, so the two have to change together.
const char* kPackage = R"(<KvxPackage Kind="control" Name="Slider" Version="1.2" Author="Q" Single="1" Numeric="1" DefaultWidth="200">
  <Category Name="look" Caption="Apparence"/>
  <Property Name="Color" Default="255" Caption="Couleur" Type="2" Category="0"/>
  <Property Name="Mode" Default="h" Type="0"><Option Name="Horizontal" Value="h"/><Option Name="Vertical" Value="v"/></Property>
  <Property Name="Target" Type="5"/>
  <Property Name="Other" Type="5"/>
</KvxPackage>)";

// Uses EXPECT because gtest's ASSERT macros only compile in functions returning void. The bytes
// are taken while the handle is still open, since CloseZipZ ends it.
std::string ZipOf(std::initializer_list<std::pair<const char*, std::string>> items) {
  HZIP z = CreateZipZ(std::size_t{0});
  for (const auto& [name, data] : items) EXPECT_EQ(ZipAdd(z, name, data), ZR_OK);
  std::string bytes;
  EXPECT_EQ(ZipGetMemory(z, bytes), ZR_OK);
  EXPECT_EQ(CloseZipZ(z), ZR_OK);
  return bytes;
}

}  // namespace

TEST(Resources, FieldsAndMemoryRoundTrip) {
  CMediaResource r;
  r.m_type = CMediaResource::kPicture;
  r.SetName(std::string(60, 'n'));
  EXPECT_EQ(r.GetName().size(), CMediaResource::kMaxName);
  r.SetPath("/data/images/logo.png");
  r.m_number = 3;
  r.m_language = 1036;
  r.SetVersions({2});
  r.m_hidden = true;
  // The explicit length of 7 keeps the zero byte in the middle; a plain literal would stop there
  // and the test would no longer cover binary content.
  r.SetMemory(std::string("\x89PNG\0\x01\xff", 7));
  EXPECT_EQ(r.GetFileName(), "logo.png");
  EXPECT_EQ(partstest::ThroughXml(r), r);
  auto back = partstest::ThroughArchive(r);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r);
  EXPECT_EQ(back->GetMemory(), r.GetMemory()) << "the archive carries the bytes";
}

TEST(Resources, MemoryGoesToDiskAndBack) {
  nuvtest::CTempFolder folder;
  CMediaResource r;
  // Only the last part of the path names the saved file: the bytes land in the temporary folder as
  // son.wav, where the second resource finds them.
  r.SetPath("C:\\old\\place\\son.wav");
  r.SetMemory("RIFF....");
  ASSERT_TRUE(r.SaveMemoryToDisk(folder.Path())) << r.GetLastError();
  CMediaResource read;
  read.SetPath(folder.File("son.wav"));
  ASSERT_TRUE(read.ReadToMemory(folder.Path()));
  EXPECT_EQ(read.GetMemory(), "RIFF....");
  read.SetPath(folder.File("absent.wav"));
  EXPECT_FALSE(read.ReadToMemory(folder.Path()));
  EXPECT_FALSE(read.GetLastError().empty());
  CMediaResource nameless;
  // The last part is a folder reference and no file name, so the save has to fail.
  nameless.SetPath("dir/..");
  EXPECT_FALSE(nameless.SaveMemoryToDisk(folder.Path()));
}

TEST(Resources, ExtensionPackagesDescribeTheirProperties) {
  nuvtest::CTempFolder folder;
  CMediaResource r;
  r.m_type = CMediaResource::kKvc;
  r.SetPath("slider.kvc");
  r.SetMemory(ZipOf({{"package.xml", kPackage}, {"slider.js", "var x;"}}));
  ASSERT_TRUE(r.PrepareKvxObject(folder.Path())) << r.GetLastError();
  const auto* zod = dynamic_cast<const CZodObject*>(r.GetKvxObject());
  ASSERT_TRUE(zod);
  EXPECT_EQ(zod->GetName(), "Slider");
  EXPECT_EQ(zod->GetFileName(), "slider.kvc");
  EXPECT_EQ(zod->GetPropCategoryCount(), 1);
  ASSERT_EQ(zod->GetPropertyCount(), 4);
  const auto& mode = zod->GetProperty(zod->FindProperty("Mode"));
  EXPECT_EQ(mode.GetOptionCount(), 2);
  EXPECT_EQ(mode.GetOptionIndex("v"), 1);
  // Positions count from 0, so h is 0 and v is 1; -1 stands for not found, here and in
  // FindProperty.
  EXPECT_EQ(mode.GetOptionIndex("x"), -1);
  EXPECT_EQ(zod->FindProperty("None"), -1);
  EXPECT_TRUE(zod->IsControlCompatible(4));
  EXPECT_FALSE(zod->IsControlCompatible(3));
  EXPECT_EQ(zod->m_defaultWidth, 200);
  std::string js;
  // Finding the script in the folder shows that the whole zip was unpacked, not just package.xml.
  EXPECT_TRUE(CKvxObject::ReadTextFileFromDirectory(folder.Path(), "slider.js", js));
  EXPECT_EQ(js, "var x;");

  // Target and Other have Type 5 and Color has Type 2. Target gives 12, Other is dropped because x
  // is no number, and Color is passed over although 7 is one.
  std::map<std::string, std::string> props{{"Target", "12"}, {"Other", "x"}, {"Color", "7"}};
  EXPECT_EQ(zod->GetQuestionsInProperties(CKvcControl::PropertiesToString(props)), (std::vector<std::int32_t>{12}));

  CMediaResource broken;
  broken.m_type = CMediaResource::kKvp;
  // The zip itself is well formed, so the failure comes from the absent package.xml, which the
  // error has to name.
  broken.SetMemory(ZipOf({{"other.txt", "x"}}));
  EXPECT_FALSE(broken.PrepareKvxObject({}));
  EXPECT_NE(broken.GetLastError().find("package.xml"), std::string::npos);
}

TEST(Resources, ControlPropertyTextRoundTrips) {
  std::map<std::string, std::string> props{{"A", "1 < 2 & \"q\""}, {"B", ""}, {"C", "line\nbreak"}};
  std::map<std::string, std::string> back;
  ASSERT_TRUE(CKvcControl::PropertiesToMap(CKvcControl::PropertiesToString(props), back));
  EXPECT_EQ(back, props);
  ASSERT_TRUE(CKvcControl::PropertiesToMap(
      "<Control><Property Name=\"A\" Value=\"1\"/><Property Name=\"A\" Value=\"2\"/></Control>", back));
  EXPECT_EQ(back.at("A"), "2") << "a repeated name keeps its last value";
  // The map still holds A from the read before, so finding it empty shows that a failed read
  // clears it.
  EXPECT_FALSE(CKvcControl::PropertiesToMap("<Control>", back));
  EXPECT_TRUE(back.empty());
  EXPECT_TRUE(CKvcControl::PropertiesToMap("", back));
}
