/*
 * Checks the settings file functions first on plain strings, then on real files in a temporary
 * folder. The file tests point the shared CProfileStore at that folder, because PrivateProfilePath
 * derives its folder from the store, and set the default folder again at the end.
 */
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform::profile;

TEST(PrivateProfile, ValuesBySectionAndKeyWithoutRegardToCase) {
  // The same key stands before any section and in another one, so a search that ignored sections
  // would return the wrong value. The wanted line also has blanks and a CR to trim.
  const std::string text = "Chemin=outside\n[Other]\nChemin=other\n\n[BIBLIOTHEQUE]\r\n chemin = /srv/lib.mdb \r\n";
  EXPECT_EQ(FindPrivateProfileValue(text, "Bibliotheque", "Chemin", "d"), "/srv/lib.mdb");
  EXPECT_EQ(FindPrivateProfileValue(text, "Bibliotheque", "Missing", "d"), "d");
  EXPECT_EQ(FindPrivateProfileValue(text, "Nowhere", "Chemin", "d"), "d");
  EXPECT_EQ(FindPrivateProfileValue("", "A", "B", "d"), "d");
  // Quotes around a value are dropped; a section name ends at its ']'.
  EXPECT_EQ(FindPrivateProfileValue("[MRU] ; recent\r\nMRU1=\"/a b.qes\"\r\n", "mru", "MRU1", "d"), "/a b.qes");
  // A quote is dropped only with its partner at the other end, so the lone one stays in the value.
  EXPECT_EQ(FindPrivateProfileValue("[MRU]\nMRU1='x'\nMRU2=\"y\n", "MRU", "MRU2", "d"), "\"y");
}

// An empty text gets CR LF, other texts keep their own ending. A new key goes after the section's
// last line that is not blank, so the blank line before [Other] stays in place.
TEST(PrivateProfile, SettingAValueKeepsTheRest) {
  struct Case {
    std::string before, after;
  } cases[] = {
      {"", "[Bibliotheque]\r\nChemin=v\r\n"},
      {"[Other]\r\nA=1\r\n", "[Other]\r\nA=1\r\n[Bibliotheque]\r\nChemin=v\r\n"},
      {"[Other]\nA=1\n", "[Other]\nA=1\n[Bibliotheque]\nChemin=v\n"},
      {"[Bibliotheque]\nChemin=old\n[Other]\nA=1\n", "[Bibliotheque]\nChemin=v\n[Other]\nA=1\n"},
      {"[Bibliotheque]\nX=1\n\n[Other]\n", "[Bibliotheque]\nX=1\nChemin=v\n\n[Other]\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(SetPrivateProfileValue(c.before, "Bibliotheque", "Chemin", "v"), c.after) << c.before;
  // A CR that is not part of the file's line ending stays where it was.
  const std::string stray = "[A]\nX=1\r\r\n[Bibliotheque]\nChemin=v\n";
  EXPECT_EQ(SetPrivateProfileValue(stray, "Bibliotheque", "Chemin", "v"), stray);
}

TEST(PrivateProfile, AFileNamedWithoutAFolderLivesBesideTheStore) {
  nuvtest::CTempFolder dir;
  CProfileStore::Instance().SetFolder(dir.Path());
  EXPECT_EQ(PrivateProfilePath("Nuvra.ini"), dir.Path() + "Nuvra.ini");
  EXPECT_EQ(GetPrivateProfileString("Bibliotheque", "Chemin", "none", "Nuvra.ini"), "none");
  ASSERT_TRUE(WritePrivateProfileString("Bibliotheque", "Chemin", "/a.mdb", "Nuvra.ini"));
  // The second write must carry over the key set by the first.
  ASSERT_TRUE(WritePrivateProfileString("Bibliotheque", "Other", "1", "Nuvra.ini"));
  EXPECT_EQ(GetPrivateProfileString("Bibliotheque", "Chemin", "none", "Nuvra.ini"), "/a.mdb");
  EXPECT_EQ(GetPrivateProfileString("Bibliotheque", "Chemin", "none", dir.Path() + "Nuvra.ini"), "/a.mdb");
  CProfileStore::Instance().SetFolder(CProfileStore::DefaultFolder());
}

TEST(PrivateProfile, ProgramsNamingOneFileInAnotherCaseShareIt) {
  nuvtest::CTempFolder dir;
  CProfileStore::Instance().SetFolder(dir.Path());
  ASSERT_TRUE(WritePrivateProfileString("MRU", "MRU1", "/x.qes", "NUVRA.INI"));
  // NUVRA.INI exists by now, so this name resolves to it and no second file is made.
  ASSERT_TRUE(WritePrivateProfileString("Bibliotheque", "Chemin", "/a.mdb", "Nuvra.ini"));
  EXPECT_EQ(PrivateProfilePath("Nuvra.ini"), dir.Path() + "NUVRA.INI");
  EXPECT_EQ(GetPrivateProfileString("MRU", "MRU1", "", "nuvra.ini"), "/x.qes");
  EXPECT_EQ(GetPrivateProfileString("Bibliotheque", "Chemin", "", "NUVRA.INI"), "/a.mdb");
  // With no match in any case, the name is used as given.
  EXPECT_EQ(PrivateProfilePath("Other.ini"), dir.Path() + "Other.ini");
  CProfileStore::Instance().SetFolder(CProfileStore::DefaultFolder());
}
