// The picture cache over a questionnaire's resources.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <memory>
#include <string>

#include "authoring/screens/images/ImageCP.h"
#include "authoring/screens/images/ImageContainer.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// The picture is blank, so the tests tell pictures apart by their size alone. EXPECT is used
// because ASSERT cannot return from a function with a result.
std::string PngBytes(int width, int height) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  wxImage image(width, height);
  wxMemoryOutputStream out;
  EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
  std::string bytes(out.GetLength(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// Hands the resource over to the questionnaire and returns the index that the cache takes as its
// key.
int AddResource(CQuestionnaire& q, std::int16_t type, const std::string& path, const std::string& memory,
                bool deleted = false) {
  auto resource = std::make_unique<CMediaResource>();
  resource->m_type = type;
  resource->SetPath(path);
  resource->SetMemory(memory);
  resource->SetDeleted(deleted);
  return q.AddResource(std::move(resource));
}

}  // namespace

// The cache is given a pointer to the questionnaire, so q is declared before it: members are
// destroyed in reverse order, and the cache goes first. The folder outlives both.
class ImageContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    onDisk = folder.File("disk.png");
    ASSERT_TRUE(platform::files::WriteFileAtomic(onDisk, PngBytes(4, 3)));
    ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("notes.txt"), "not a picture"));
    // The path leads nowhere, so the 8 by 6 picture can only come from the bytes in memory.
    inMemory = AddResource(q, CMediaResource::kPicture, "/elsewhere/logo.png", PngBytes(8, 6));
    fromFile = AddResource(q, CMediaResource::kPicture, onDisk, "");
    text = AddResource(q, CMediaResource::kPicture, folder.File("notes.txt"), "");
    // The deleted and the sound resource both name the valid PNG file, so only the flag or the
    // type can be the reason for refusing them.
    deleted = AddResource(q, CMediaResource::kPicture, onDisk, "", true);
    sound = AddResource(q, CMediaResource::kSound, onDisk, "");
    missing = AddResource(q, CMediaResource::kPicture, folder.File("gone.png"), "");
    cache.SetQuestionnaire(&q);
  }

  nuvtest::CTempFolder folder;
  std::string onDisk;
  CQuestionnaire q;
  duvodi::CImageContainer cache;
  int inMemory = 0, fromFile = 0, text = 0, deleted = 0, sound = 0, missing = 0;
};

TEST_F(ImageContainerTest, PicturesAreDecodedOnFirstUseAndKept) {
  // GetImageByKey only looks into the cache and decodes nothing, which makes it the probe for what
  // is already held.
  EXPECT_EQ(cache.GetImageByKey(inMemory), nullptr);
  const duvodi::CImageCP* first = cache.GetImage(inMemory);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWidth(), 8);
  // The same pointer shows that the second request was served from the cache and not decoded anew.
  EXPECT_EQ(cache.GetImage(inMemory), first);
  EXPECT_EQ(cache.GetImageByKey(inMemory), first);
  const duvodi::CImageCP* disk = cache.GetImage(fromFile);
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->GetHeight(), 3);
  EXPECT_EQ(cache.GetCachedCount(), 2);
}

TEST_F(ImageContainerTest, WhatIsNoReadablePictureGivesNothing) {
  // The last two indexes lie just outside both ends of the resource list.
  for (int index : {text, deleted, sound, missing, -1, q.GetResourceCount()}) {
    EXPECT_EQ(cache.GetImage(index), nullptr) << index;
  }
  // Refused resources leave no entry behind, unlike the program bitmaps tested below.
  EXPECT_EQ(cache.GetCachedCount(), 0);
  // A container that was not given any questionnaire must answer with null as well.
  duvodi::CImageContainer empty;
  EXPECT_EQ(empty.GetImage(0), nullptr);
}

// GetImage does not notice that the file changed; only ReloadImage goes back to the path. The
// widths 4 and 10 tell the old picture from the new one.
TEST_F(ImageContainerTest, ReloadReadsThePathAgain) {
  ASSERT_NE(cache.GetImage(fromFile), nullptr);
  ASSERT_TRUE(platform::files::WriteFileAtomic(onDisk, PngBytes(10, 2)));
  EXPECT_EQ(cache.GetImage(fromFile)->GetWidth(), 4);  // still the cached one
  const duvodi::CImageCP* reloaded = cache.ReloadImage(fromFile);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->GetWidth(), 10);
  EXPECT_EQ(cache.GetImage(fromFile), reloaded);

  ASSERT_TRUE(platform::files::RemoveFile(onDisk));
  EXPECT_EQ(cache.ReloadImage(fromFile), nullptr);
  // A failed reload also drops the old picture, so a pointer taken from the cache earlier must not
  // be used after it.
  EXPECT_EQ(cache.GetImageByKey(fromFile), nullptr);
}

TEST_F(ImageContainerTest, AnotherQuestionnaireDropsTheCache) {
  ASSERT_NE(cache.GetImage(inMemory), nullptr);
  // Setting the questionnaire already in use keeps the cache; only a different one empties it.
  cache.SetQuestionnaire(&q);
  EXPECT_EQ(cache.GetCachedCount(), 1);
  CQuestionnaire other;
  cache.SetQuestionnaire(&other);
  EXPECT_EQ(cache.GetQuestionnaire(), &other);
  EXPECT_EQ(cache.GetCachedCount(), 0);
  // The other questionnaire has no resources, so an index that was valid before now gives null.
  EXPECT_EQ(cache.GetImage(inMemory), nullptr);
}

// Since a failure is not remembered, a file that appears later is found without a reload.
TEST_F(ImageContainerTest, AFailedLoadIsTriedAgain) {
  EXPECT_EQ(cache.GetImage(missing), nullptr);
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("gone.png"), PngBytes(5, 5)));
  const duvodi::CImageCP* now = cache.GetImage(missing);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetWidth(), 5);
}

// Resource indexes start at 0 and bitmap keys are negated identifiers, 398 becoming -398, so both
// kinds share one cache without clashing. Identifier 0 is refused; its negation would be the key
// of the first resource.
TEST_F(ImageContainerTest, ProgramBitmapsAreCachedUnderMinusTheirIdentifier) {
  EXPECT_EQ(cache.GetBitmapImage(0), nullptr);
  duvodi::CImageCP* icon = cache.GetBitmapImage(398);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetWidth(), 16);
  EXPECT_EQ(cache.GetBitmapImage(398), icon);
  EXPECT_EQ(cache.GetImageByKey(-398), icon);
  // A missing bitmap is cached as an empty picture, so it is asked for once.
  duvodi::CImageCP* none = cache.GetBitmapImage(9999);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->IsEmpty());
  EXPECT_EQ(cache.GetBitmapImage(9999), none);
  // The same cache still serves resources after the bitmaps have been added.
  EXPECT_EQ(cache.GetImage(inMemory)->GetWidth(), 8);  // media keys stay apart
}
