// Paths of a campaign's files and the text forms of volume sources.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignPaths.h"
#include "campaign/model/SourceInfoText.h"
#include "campaign/model/VolumeSourceInfo.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/PropertyList.h"

namespace nuvra_wave {
namespace {

// An empty result from GetRelativeFilePath means that no relative path can be given, because
// either side is not absolute, the target is empty, or the result is too long. Callers must test
// for it before storing the text.
TEST(CampaignPaths, RelativeAndAbsolutePaths) {
  // The folder of the first path is the starting point, not the path itself, so a file relative to
  // itself is just its name. Paths are normalised first: "/x/./a/../c.vad" counts as "/x/c.vad".
  struct Relative {
    const char* from;
    const char* to;
    const char* expected;
  } relatives[] = {{"/x/c.vad", "/x/data/s.qes", "data/s.qes"},
                   {"/x/c.vad", "/y/s.qes", "../y/s.qes"},
                   {"/x/c.vad", "/x/c.vad", "c.vad"},
                   {"/x/c.vad", "data/s.qes", ""},
                   {"c.vad", "/x/s.qes", ""},
                   {"/x/c.vad", "", ""},
                   {"/x/./a/../c.vad", "/x/s.qes", "s.qes"}};
  for (const auto& c : relatives)
    EXPECT_EQ(GetRelativeFilePath(c.from, c.to), c.expected) << c.from << " " << c.to;
  // The relative form is the bare name, 260 + 4 = 264 characters.
  std::string deep = "/x/" + std::string(260, 'a') + ".qes";
  EXPECT_EQ(GetRelativeFilePath("/x/c.vad", deep), "");  // over the 259 characters

  // Backslashes count as separators, and a doubled one as a single separator; in the first row the
  // literal stands for two backslashes in the text. An absolute second path is returned as it is,
  // and ".." climbs from the file's folder: two steps up from /x/y reach the root.
  struct Absolute {
    const char* file;
    const char* relative;
    const char* expected;
  } absolutes[] = {{"/x/c.qewx", "data\\\\s.qes", "/x/data/s.qes"},
                   {"/x/c.qewx", "data\\s.qes", "/x/data/s.qes"},
                   {"/x/c.qewx", "../y/s.qes", "/y/s.qes"},
                   {"/x/c.qewx", ".\\s.qes", "/x/s.qes"},
                   {"/x/c.qewx", "/abs/s.qes", "/abs/s.qes"},
                   {"/x/y/c.qewx", "..\\..\\s.qes", "/s.qes"}};
  for (const auto& c : absolutes)
    EXPECT_EQ(MakeAbsoluteFilePath(c.file, c.relative), c.expected) << c.relative;

  // A campaign named relative: its sources are still made absolute, from the
  // current folder, so no relative text is ever held as an absolute path.
  const std::string here = std::filesystem::current_path().lexically_normal().string();
  EXPECT_EQ(MakeAbsoluteFilePath("camp/c.vad", "../waves/w.qes"), here + "/waves/w.qes");
  EXPECT_EQ(AbsoluteFilePath("camp/./c.vad"), here + "/camp/c.vad");
  EXPECT_EQ(AbsoluteFilePath("/x/../y/c.vad"), "/y/c.vad");
  // Empty stays empty and does not turn into the current folder, so a source that was never set
  // remains recognisable.
  EXPECT_EQ(AbsoluteFilePath(""), "");

  // No network names on Linux: every path answers as a local one.
  EXPECT_FALSE(IsUNCPath("//server/share/s.qes"));
  EXPECT_EQ(GetUniversalPath("/x/s.qes"), "");
  EXPECT_TRUE(IsRelativePath("data/s.qes"));
  EXPECT_FALSE(IsRelativePath("/data/s.qes"));
  // Empty text is not relative either, so a false answer alone does not prove that a path is
  // absolute.
  EXPECT_FALSE(IsRelativePath(""));
}

TEST(SourceInfoText, PropertyFormIsRecognisedByItsKeys) {
  // Any one of four keys is enough. SourceFilePathFormat is not among them: text with that key
  // alone is taken for a bare path.
  struct Case {
    const char* text;
    bool property;
  } cases[] = {{"/data/x.qes", false},
               {"SourceString=/x;", true},
               {"SurveyID=3;", true},
               {"SourceStorageType=0;", true},
               {"IsUseLegacySQLFormat=1;", true},
               {"SourceFilePathFormat=1;", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsSourceInfoPropertyText(c.text), c.property) << c.text;
}

struct SExpected {
  std::int32_t storage, format;
  const char* source;
  std::int32_t survey, legacy;
};

// The label names the case in each message, since a failure in here is reported at the helper's
// own line.
void ExpectInfo(const VolumeSourceInfo& info, const SExpected& e, const std::string& label) {
  EXPECT_EQ(info.SourceStorageType, e.storage) << label;
  EXPECT_EQ(info.SourceFilePathFormat, e.format) << label;
  EXPECT_EQ(info.SourceString, e.source) << label;
  EXPECT_EQ(info.SurveyID, e.survey) << label;
  EXPECT_EQ(info.IsUseLegacySQLFormat, e.legacy) << label;
}

TEST(SourceInfoText, ReadingThePropertyForm) {
  // For a file source, the path itself decides the format, whatever the key says: "data/s.qes"
  // marked 0 comes back as 1 and made absolute, "/y/s.qes" marked 1 comes back as 0. With storage
  // type 1 the text is only unescaped, so "\=" and "\;" lose their backslash, and no folder is put
  // in front. Format 3 without a SourceString stays 3 with an empty source. Where the legacy key
  // is absent, the value ends as 1.
  struct Case {
    const char* text;
    SExpected expected;
  } cases[] = {
      {"SourceStorageType=0;SourceFilePathFormat=0;SurveyID=2;SourceString=data/s.qes;",
       {0, 1, "/x/data/s.qes", 2, 1}},
      {"SourceFilePathFormat=1;SourceString=/y/s.qes;", {0, 0, "/y/s.qes", 0, 1}},
      {"SourceStorageType=1;SourceString=DSN\\=panel\\;x;", {1, 3, "DSN=panel;x", 0, 1}},
      {"SourceStorageType=0;SourceFilePathFormat=3;SurveyID=0;", {0, 3, "", 0, 1}},
      {"SourceString=..\\\\other\\\\s.qes;IsUseLegacySQLFormat=0;", {0, 1, "/other/s.qes", 0, 0}},
  };
  for (const auto& c : cases) {
    VolumeSourceInfo info;
    ParseSourceInfoText(c.text, "/x/c.vad", info);
    ExpectInfo(info, c.expected, c.text);
  }
}

TEST(SourceInfoText, ReadingTheBarePathForm) {
  struct Case {
    const char* text;
    SExpected expected;
  } cases[] = {
      {"data\\\\s.qes", {0, 1, "/x/data/s.qes", 0, 0}},
      {"/abs/s.qes", {0, 0, "/abs/s.qes", 0, 0}},
  };
  for (const auto& c : cases) {
    VolumeSourceInfo info;
    // Values the bare form has no place for. Storage type and survey must be back at 0 after
    // reading, or a reused description would keep those of an earlier source.
    info.SourceStorageType = 4;
    info.SurveyID = 9;
    info.IsUseLegacySQLFormat = 0;  // kept as it was
    ParseLegacySourceInfoText(c.text, "/x/c.qewx", info);
    ExpectInfo(info, c.expected, c.text);
  }
}

TEST(SourceInfoText, WritingThePropertyForm) {
  std::string longName = "/x/" + std::string(270, 'a') + ".qes";
  struct Case {
    std::int32_t storage, format;
    std::string source;
    const char* campaignVersion;  // nullptr: no campaign given
    const char* storedSource;     // nullptr: no SourceString key
    std::int32_t storedFormat;
    bool legacyKey;
  } cases[] = {
      {0, 1, "/x/data/s.qes", nullptr, "data/s.qes", 1, false},
      {0, 1, longName, nullptr, longName.c_str(), 0, false},
      {0, 2, "/x/s.qes", nullptr, "/x/s.qes", 0, false},
      {0, 0, "/y/s.qes", "5.3.2.0", "/y/s.qes", 0, true},
      {0, 3, "/y/s.qes", "5.3.1.9", nullptr, 3, false},
      {2, 3, "DSN=panel", "5,4,9,0", "DSN=panel", 3, true},
  };
  for (const auto& c : cases) {
    VolumeSourceInfo info;
    info.SourceStorageType = c.storage;
    info.SourceFilePathFormat = c.format;
    info.SourceString = c.source;
    info.SurveyID = 5;
    CCampaign campaign;
    if (c.campaignVersion) campaign.SetVersionNumber(c.campaignVersion);
    // Parsed back into properties instead of compared as text, so the sequence of keys and the
    // escaping do not matter here.
    CPropertyList stored(
        FormatSourceInfoText(info, "/x/c.vad", c.campaignVersion ? &campaign : nullptr));
    std::string source;
    EXPECT_EQ(stored.GetProperty("SourceString", source) != 0, c.storedSource != nullptr)
        << c.source;
    if (c.storedSource) {
      EXPECT_EQ(source, c.storedSource);
    }
    // Starts at a value no case expects, so a missing key fails the check instead of passing as 0.
    int format = -1;
    stored.GetProperty("SourceFilePathFormat", format);
    EXPECT_EQ(format, c.storedFormat) << c.source;
    EXPECT_EQ(stored.HasProperty("IsUseLegacySQLFormat"), c.legacyKey) << c.source;
    long survey = 0;
    stored.GetProperty("SurveyID", survey);
    EXPECT_EQ(survey, 5);
  }
}

TEST(SourceInfoText, WrittenDescriptionsReadBack) {
  VolumeSourceInfo info;
  info.SourceFilePathFormat = VolumeSourceInfo::kPathRelative;
  info.SourceString = "/x/data/s.qes";
  info.SurveyID = 3;
  info.IsUseLegacySQLFormat = 0;
  CCampaign campaign;
  VolumeSourceInfo back;
  // Writing and reading must use the same campaign path, because the stored text is relative to
  // its folder.
  ParseSourceInfoText(FormatSourceInfoText(info, "/x/c.vad", &campaign), "/x/c.vad", back);
  EXPECT_FALSE(back.IsDifferent(info));
  // Paths are compared with regard to letter case, as Linux file names are.
  back.SourceString = "/X/data/s.qes";
  EXPECT_TRUE(back.IsDifferent(info));
}

// The faulty save's case: a source held relative (as a campaign opened by a
// relative name once held it) is never written as an absolute-marked
// relative text; it is written relative to the campaign's real folder.
TEST(SourceInfoText, ARelativeCampaignOrSourceIsWrittenFromItsRealFolder) {
  // Relative names are resolved from the current folder, so the expected path is built from it and
  // the test can run from anywhere.
  const std::string here = std::filesystem::current_path().lexically_normal().string();
  for (std::int32_t format : {VolumeSourceInfo::kPathAbsolute, VolumeSourceInfo::kPathRelative}) {
    SCOPED_TRACE(format);
    VolumeSourceInfo info;
    info.SourceFilePathFormat = format;
    info.SourceString = "waves/w.qes";
    CPropertyList stored(FormatSourceInfoText(info, "camp/c.vad", nullptr));
    std::string source;
    ASSERT_TRUE(stored.GetProperty("SourceString", source));
    VolumeSourceInfo back;
    // Read with the campaign's absolute name, to show that the stored text no longer depends on
    // the current folder. The source must resolve to waves next to camp, not to camp/waves, for
    // both formats.
    ParseSourceInfoText(stored.GetString(), here + "/camp/c.vad", back);
    EXPECT_EQ(back.SourceString, here + "/waves/w.qes") << source;
  }
}

// A study folder reached through a link to its campaign's folder: the
// campaign made by one path and opened by the other finds the same sources,
// and ".." climbs the real folder, not the link's parent.
TEST(SourceInfoText, ALinkedCampaignFolderFindsTheSameSources) {
  namespace fs = std::filesystem;
  // The process number keeps runs at the same time apart. Spaces and accented letters are there on
  // purpose: they must come through writing and reading unchanged.
  const fs::path study = fs::temp_directory_path() /
                         ("tide-link-" + std::to_string(::getpid())) / "Étude café 2026";
  // An ASSERT that fails leaves the test before the clean-up at its end, so remains under the same
  // name are cleared first.
  fs::remove_all(study.parent_path());
  fs::create_directories(study / "données");
  fs::create_directories(study / "étude");
  // The link sits one level above its target. Climbing by text from "lien" would look for
  // "données" beside the study folder, where there is none; only the real folder leads to the
  // source.
  fs::create_directory_symlink(study / "étude", study.parent_path() / "lien");
  const std::string source = (study / "données" / "vague 1.qes").string();
  { std::FILE* f = std::fopen(source.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  // The campaign file is never created, so resolving must work when just its folder exists. The
  // expected text also takes for granted that the temporary folder is not itself reached through a
  // link.
  const std::string real = (study / "étude" / "suivi été.vad").string();
  const std::string linked = (study.parent_path() / "lien" / "suivi été.vad").string();

  EXPECT_EQ(RealFilePath(linked), real);
  EXPECT_EQ(GetRelativeFilePath(linked, source), "../données/vague 1.qes");
  EXPECT_EQ(GetRelativeFilePath(real, source), "../données/vague 1.qes");
  EXPECT_EQ(MakeAbsoluteFilePath(linked, "../données/vague 1.qes"), source);

  // Each pair is the name used for writing and the name used for reading; the stored text has to
  // be the same whichever one wrote it.
  for (const auto& [madeBy, openedBy] :
       {std::pair{linked, real}, std::pair{real, linked}, std::pair{linked, linked}}) {
    SCOPED_TRACE(madeBy + " -> " + openedBy);
    VolumeSourceInfo info;
    info.SourceFilePathFormat = VolumeSourceInfo::kPathRelative;
    info.SourceString = source;
    CPropertyList stored(FormatSourceInfoText(info, madeBy, nullptr));
    std::string text;
    ASSERT_TRUE(stored.GetProperty("SourceString", text));
    EXPECT_EQ(text, "../données/vague 1.qes");
    VolumeSourceInfo back;
    ParseSourceInfoText(stored.GetString(), openedBy, back);
    EXPECT_EQ(back.SourceString, source);
    // Equal text is not enough: the path must also lead to the file on disk.
    EXPECT_TRUE(fs::exists(back.SourceString));
  }
  fs::remove_all(study.parent_path());
}

TEST(SourceInfoText, MatchingMethodLists) {
  struct Case {
    const char* text;
    IdArray list;
    bool any;
  } cases[] = {{"1;3;5", {1, 3, 5}, true}, {"7", {7}, true}, {"", {}, false}};
  for (const auto& c : cases) {
    // Starts with an entry so that the test shows reading replaces the list and does not append.
    // Empty text returns false but still clears it.
    IdArray read{42};
    EXPECT_EQ(ParseIdListText(c.text, read), c.any) << c.text;
    EXPECT_EQ(read, c.list) << c.text;
    // Writing gives back exactly the text read, with no separator at the end.
    EXPECT_EQ(FormatIdListText(c.list), c.text);
  }
}

TEST(SourceInfoText, DescriptionsHaveTheirOwnArchiveRecord) {
  VolumeSourceInfo info;
  info.SourceStorageType = 1;
  info.SourceFilePathFormat = 2;
  info.SourceString = "DSN=x";
  info.SurveyID = 12;
  info.IsUseLegacySQLFormat = 0;
  CMemoryArchiveStream stream;
  {
    // The storing archive is closed and gone before the stream is rewound, so loading starts on a
    // complete record.
    CArchiveVersion ar(&stream, CArchiveVersion::store, 4096);
    ar.WriteObject(&info);
    ar.Close();
  }
  stream.Rewind();
  CArchiveVersion ar(&stream, CArchiveVersion::load, 4096);
  // The class passed in is the one expected in the stream, which is what the static_cast below
  // relies on once null has been ruled out.
  std::unique_ptr<CObjet> read = ar.ReadObject(&VolumeSourceInfo::classVolumeSourceInfo);
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(static_cast<VolumeSourceInfo&>(*read).IsDifferent(info));
}

}  // namespace
}  // namespace nuvra_wave
