/*
 * Serves decoded pictures from one map, filled on demand and shared by two key ranges: resource
 * indexes from 0 up, and the program's own bitmaps under minus their identifier. A lookup tries
 * the map first, then checks its argument, decodes and stores the result. The map owns the
 * pictures, so callers hold plain pointers that die when the entry is erased, reloaded or cleared.
 */
#include "authoring/screens/images/ImageContainer.h"

#include <string>

#include "authoring/screens/images/ImageCP.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

namespace duvodi {

CImageContainer::CImageContainer() = default;
CImageContainer::~CImageContainer() = default;

void CImageContainer::SetQuestionnaire(CQuestionnaire* questionnaire) {
  // Setting the same questionnaire again keeps the cache. Any other pointer, null included, also
  // drops the bitmaps under negative keys.
  if (questionnaire != m_questionnaire) Clear();
  m_questionnaire = questionnaire;
}

void CImageContainer::Clear() { m_images.clear(); }

CImageCP* CImageContainer::GetImageByKey(int key) const {
  const auto it = m_images.find(key);
  return it == m_images.end() ? nullptr : it->second.get();
}

CImageCP* CImageContainer::GetImage(int resourceIndex) {
  if (CImageCP* cached = GetImageByKey(resourceIndex)) return cached;
  if (!m_questionnaire || resourceIndex < 0 || resourceIndex >= m_questionnaire->GetResourceCount()) return nullptr;
  const CMediaResource& resource = m_questionnaire->GetResource(resourceIndex);
  if (resource.IsDeleted() || resource.GetType() != CMediaResource::kPicture) return nullptr;
  // The questionnaire carries the bytes; the path may name another machine's file.
  // A failure stores nothing, so the next call tries again.
  std::unique_ptr<CImageCP> image;
  const std::string& bytes = resource.GetMemory();
  if (bytes.empty() ? !LoadImageFile(resource.GetPath(), image, false)
                    : !LoadImageBytes(resource.GetPath(), bytes, image))
    return nullptr;
  return (m_images[resourceIndex] = std::move(image)).get();
}

CImageCP* CImageContainer::ReloadImage(int resourceIndex) {
  // The old picture goes before the checks, so a failed reload leaves no entry and the next
  // GetImage decodes afresh.
  m_images.erase(resourceIndex);
  if (!m_questionnaire || resourceIndex < 0 || resourceIndex >= m_questionnaire->GetResourceCount()) return nullptr;
  std::unique_ptr<CImageCP> image;
  if (!LoadImageFile(m_questionnaire->GetResource(resourceIndex).GetPath(), image, false)) return nullptr;
  return (m_images[resourceIndex] = std::move(image)).get();
}

CImageCP* CImageContainer::GetBitmapImage(int identifier) {
  if (identifier == 0) return nullptr;
  if (CImageCP* cached = GetImageByKey(-identifier)) return cached;
  // The program's bitmaps are its embedded PNG resources.
  auto image = std::make_unique<CImageCP>();
  if (!image->LoadResource(identifier, CImageCP::kPng)) image = std::make_unique<CImageCP>();
  return (m_images[-identifier] = std::move(image)).get();
}

}  // namespace duvodi
