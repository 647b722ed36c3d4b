// CImageContainer: the designer's picture cache. It decodes the pictures of
// one questionnaire's resources on first use and keeps them by resource
// index; the designer points it at the working copy in screen mode.
#pragma once

#include <map>
#include <memory>

class CQuestionnaire;

namespace duvodi {

class CImageCP;

class CImageContainer {
 public:
  CImageContainer();
  virtual ~CImageContainer();
  CImageContainer(const CImageContainer&) = delete;
  CImageContainer& operator=(const CImageContainer&) = delete;

  // Pictures of another questionnaire are dropped: indexes mean other files.
  void SetQuestionnaire(CQuestionnaire* questionnaire);
  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }

  // The decoded picture of that resource, loaded on first use; null when the
  // index is out of range, the resource is deleted or not a readable picture.
  CImageCP* GetImage(int resourceIndex);
  // What the cache already holds under that key, without loading.
  CImageCP* GetImageByKey(int key) const;
  // Drops the cached picture and reads it again from the resource's path;
  // null when the file cannot be read.
  CImageCP* ReloadImage(int resourceIndex);
  // One of the program's own bitmaps, cached under minus its identifier; null
  // for 0, an empty picture (drawing nothing) when the program has no such one.
  CImageCP* GetBitmapImage(int identifier);
  int GetCachedCount() const { return static_cast<int>(m_images.size()); }
  void Clear();

 private:
  std::map<int, std::unique_ptr<CImageCP>> m_images;
  CQuestionnaire* m_questionnaire = nullptr;  // observed
};

}  // namespace duvodi
