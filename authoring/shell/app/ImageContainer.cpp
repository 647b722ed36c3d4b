/*
 * Decodes a questionnaire's picture resources on first request and keeps the results by resource
 * index. Callers get plain pointers while the container keeps ownership, so a pointer is good only
 * until its entry is reloaded, the container is cleared or another questionnaire is set. GetImage
 * prefers the bytes the questionnaire carries, whereas ReloadImage goes to the file at the
 * resource's path.
 */
#include "authoring/shell/app/ImageContainer.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <string>

#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

namespace duvodi {

namespace {

std::unique_ptr<wxImage> Decode(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  // The PNG handler stands for the whole set: if it is registered, the others are not registered
  // again.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  // A file that is not a picture is an answer (null), not an error to show.
  wxLogNull quiet;
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  auto image = std::make_unique<wxImage>();
  if (!image->LoadFile(stream, wxBITMAP_TYPE_ANY) || !image->IsOk()) return nullptr;
  return image;
}

}  // namespace

CImageContainer::CImageContainer() = default;
CImageContainer::~CImageContainer() = default;

void CImageContainer::SetQuestionnaire(CQuestionnaire* questionnaire) {
  // Keys are indexes into one questionnaire's resources, so a different one empties the cache;
  // setting the same one again keeps it.
  if (questionnaire != m_questionnaire) Clear();
  m_questionnaire = questionnaire;
}

void CImageContainer::Clear() { m_images.clear(); }

const wxImage* CImageContainer::GetImageByKey(int key) const {
  const auto it = m_images.find(key);
  return it == m_images.end() ? nullptr : it->second.get();
}

const wxImage* CImageContainer::GetImage(int resourceIndex) {
  if (const wxImage* cached = GetImageByKey(resourceIndex)) return cached;
  if (!m_questionnaire || resourceIndex < 0 || resourceIndex >= m_questionnaire->GetResourceCount()) return nullptr;
  const CMediaResource& resource = m_questionnaire->GetResource(resourceIndex);
  if (resource.IsDeleted() || resource.GetType() != CMediaResource::kPicture) return nullptr;
  // The questionnaire carries the bytes; the path may name another machine's file.
  std::string bytes = resource.GetMemory();
  if (bytes.empty() && !platform::files::ReadFile(resource.GetPath(), bytes)) return nullptr;
  auto image = Decode(bytes);
  if (!image) return nullptr;
  return (m_images[resourceIndex] = std::move(image)).get();
}

const wxImage* CImageContainer::ReloadImage(int resourceIndex) {
  // Dropped before the read: even a failed reload ends the old pointer, and the next GetImage
  // starts afresh.
  m_images.erase(resourceIndex);
  if (!m_questionnaire || resourceIndex < 0 || resourceIndex >= m_questionnaire->GetResourceCount()) return nullptr;
  std::string bytes;
  if (!platform::files::ReadFile(m_questionnaire->GetResource(resourceIndex).GetPath(), bytes)) return nullptr;
  auto image = Decode(bytes);
  if (!image) return nullptr;
  return (m_images[resourceIndex] = std::move(image)).get();
}

}  // namespace duvodi
