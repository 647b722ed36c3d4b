// The inverted folder: its place beside the survey, the names of its
// files in both modes, its main file and the hold of the folder by a reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "nuvcmn/Question.h"
#include "platform/files/Files.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/Vectors.h"

using nuvratools::CInvertedDB;

// A ".qes" ending in either case is replaced by ".dat"; a longer or different ending stays and
// gets ".dat" added, as "/S/demo.qesx" gives "/S/demo.qesx.dat". The dot in "/S.v1/demo" belongs
// to the folder, so it does not count as an extension.
TEST(InvertedDB, FolderFollowsTheExtension) {
  struct {
    const char* survey;
    const char* folder;
  } cases[] = {
      {"/x/survey.qes", "/x/survey.dat"},
      {"/S/demo.qes", "/S/demo.dat"},
      {"/S/demo.QES", "/S/demo.dat"},
      {"/S/demo.qesx", "/S/demo.qesx.dat"},
      {"/S/demo", "/S/demo.dat"},
      {"/S.v1/demo", "/S.v1/demo.dat"},
      {"/S/a.b", "/S/a.b.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(CInvertedDB::FolderOf(c.survey), c.folder) << c.survey;
  EXPECT_EQ(CInvertedDB("/x/survey.qes", 2).GetMainPath(), "/x/survey.dat/Nuvra.dat");
}

// In mode 1 a name is the prefix and question code, then ";" and an item for each loop level, then
// a dot and the width: code 12, path {2, 5}, width 3 give "mod12;2;5.3". Mode 2 drops both path
// and width, leaving "mod12.dat".
TEST(InvertedDB, NamesInBothModes) {
  CQuestion q12(nuv::kElementQuestion, nuv::kTypeClosed, "Q");
  q12.SetCodeQuestion(12);
  CInvertedDB split("/s/d.qes", 1), packed("/s/d.qes", 2);
  EXPECT_EQ(split.GetResponseVectorPathAtLevels(q12, 3, {}), "/s/d.dat/mod12.3");
  EXPECT_EQ(split.GetResponseVectorPathAtLevels(q12, 3, {2, 5}), "/s/d.dat/mod12;2;5.3");
  EXPECT_EQ(split.GetResponseVectorPath(q12, 3, 4), "/s/d.dat/mod12;4.3");
  EXPECT_EQ(packed.GetResponseVectorPathAtLevels(q12, 3, {2, 5}), "/s/d.dat/mod12.dat");
  // Numeric and open vectors take no width argument; their split names end in ".1".
  EXPECT_EQ(split.GetNumericVectorPath(q12, {2, 5}), "/s/d.dat/num12;2;5.1");
  EXPECT_EQ(split.GetOpenVectorPath(q12, {}), "/s/d.dat/ope12.1");
  EXPECT_EQ(packed.GetNumericVectorPath(q12, {2}), "/s/d.dat/num12.dat");
  // The suffix of a level id file is one less than the width passed in: width 3 gives ".2", width
  // 1 gives ".0".
  EXPECT_EQ(split.GetLevelIdVectorPath(40, 3), "/s/d.dat/lvl40.2");
  EXPECT_EQ(split.GetLevelIdVectorPath(0, 1), "/s/d.dat/lvl0.0");
  EXPECT_EQ(packed.GetLevelIdVectorPath(0, 1), "/s/d.dat/lvl0.dat");
  EXPECT_EQ(split.GetSystemVectorPath(7), "/s/d.dat/Syst7.dat");
  // Items in the loop path may be negative, as in "ope4;-2.1".
  for (const char* name : {"Nuvra.dat", "lvl0.0", "lvl40.dat", "mod12;2;5.3", "num3.1", "ope4;-2.1", "Syst17.dat"})
    EXPECT_TRUE(CInvertedDB::IsStoreFileName(name)) << name;
  // Refused here are a missing or non-numeric code, a non-numeric suffix, a temporary name with a
  // leading dot, and an empty item after ";".
  for (const char* name : {"notes.txt", "mod.1", "modx.1", "lvl1.a", "Syst.dat", ".Nuvra.dat.x.tmp", "num3;.1"})
    EXPECT_FALSE(CInvertedDB::IsStoreFileName(name)) << name;
}

TEST(InvertedDB, MainFile) {
  std::string dir = platform::files::CreateTempFolder("invdb");
  std::string survey = dir + "/s.qes";
  std::int32_t count = -1, mode = -1;
  // With no main file the read fails, yet it still sets the mode to 2.
  EXPECT_FALSE(CInvertedDB::ReadStoreHeader(survey, count, mode));
  EXPECT_EQ(mode, 2);
  CInvertedDB db(survey, 1);
  db.CreateFolder();
  ASSERT_TRUE(db.WriteStoreHeader(42));
  EXPECT_TRUE(CInvertedDB::ReadStoreHeader(survey, count, mode));
  EXPECT_EQ(count, 42);
  EXPECT_EQ(mode, 1);
  // Count only: mode 1.
  platform::files::WriteFileAtomic(db.GetMainPath(), std::string("\x05\x00\x00\x00", 4));
  // The four bytes are 5 in little-endian order. Their length is passed explicitly because a
  // string built from the bare literal would stop at its first zero byte.
  EXPECT_TRUE(CInvertedDB::ReadStoreHeader(survey, count, mode));
  EXPECT_EQ(count, 5);
  EXPECT_EQ(mode, 1);
  db.DeleteStoreHeader();
  EXPECT_FALSE(platform::files::FileExists(db.GetMainPath()));
  platform::files::RemoveFolder(dir);
}

// A held folder is read whatever a swap puts at its path meanwhile, and is
// no longer live from then on; with no folder held, one appearing (or put
// aside by a swap) ends the hold's liveness too.
TEST(InvertedDB, AHeldFolderIsReadWhateverTakesItsPlace) {
  namespace files = platform::files;
  const std::string dir = files::CreateTempFolder("invdb");
  const std::string survey = dir + "/s.qes";
  CInvertedDB db(survey, 2);
  const std::string live = db.GetFolder(), path = db.GetSystemVectorPath(7);
  // Every entry gets the same value, so entry 0 alone tells which folder's file was read.
  const auto write = [&](const std::string& folder, std::int32_t value) {
    files::CreateFolders(folder);
    nuvratools::CVectorLong v(3);
    v.Fill(value);
    std::string error;
    ASSERT_TRUE(v.Write(folder + "/Syst7.dat", 2, error)) << error;
  };
  // A failed read or a wrong size gives -1, which no call of write stores.
  const auto read = [&]() {
    nuvratools::CVectorLong v;
    return db.ReadVectorFile(path, v) && v.GetSize() == 3 ? v.GetAt(0) : -1;
  };

  write(live, 1);
  db.HoldFolder();
  EXPECT_TRUE(db.HeldFolderIsLive());
  ASSERT_TRUE(files::ReplaceFile(live, dir + "/gone"));
  write(live, 2);
  ASSERT_TRUE(files::WriteFileAtomic(live + "/Syst9.dat", "x"));
  // The path now leads to the folder holding 2, but the held one, renamed to "gone", still answers
  // with 1.
  EXPECT_EQ(read(), 1);
  EXPECT_FALSE(db.FileInFolder(live + "/Syst9.dat"));
  EXPECT_FALSE(db.HeldFolderIsLive());
  db.HoldFolder();
  EXPECT_EQ(read(), 2);
  EXPECT_TRUE(db.FileInFolder(live + "/Syst9.dat"));
  EXPECT_TRUE(db.HeldFolderIsLive());
  // Once the held folder's files are removed they read as missing.
  ASSERT_TRUE(files::ReplaceFile(live, dir + "/gone2"));
  files::RemoveFolder(dir + "/gone2");
  EXPECT_EQ(read(), -1);
  EXPECT_FALSE(db.FileInFolder(path));
  EXPECT_FALSE(db.HeldFolderIsLive());

  db.HoldFolder();  // nothing there
  EXPECT_TRUE(db.HeldFolderIsLive());
  files::CreateFolders(CInvertedDB::AsideFolderOf(live));
  EXPECT_FALSE(db.HeldFolderIsLive());
  // Liveness is worked out at each call: taking the aside folder away makes the same hold live
  // again.
  files::RemoveFolder(CInvertedDB::AsideFolderOf(live));
  EXPECT_TRUE(db.HeldFolderIsLive());
  write(live, 3);
  EXPECT_FALSE(db.HeldFolderIsLive());
  db.ReleaseFolder();
  EXPECT_TRUE(db.HeldFolderIsLive());
  EXPECT_EQ(read(), 3);  // by path
  files::RemoveFolder(dir);
}
