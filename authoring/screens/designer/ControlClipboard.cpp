#include "authoring/screens/designer/ControlClipboard.h"

#include <exception>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/RectDouble.h"

namespace duvodi {

std::vector<std::uint8_t> StoreControlBlock(const std::vector<const CElement*>& elements) {
  ObArray<CElement> copies;
  for (const CElement* element : elements) copies.push_back(std::make_unique<CElement>(*element));
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store, 4096);
    const std::int32_t version = CQuestionnaire::kNewestFileVersion;
    ar.m_version = version;
    ar << version;
    ar.SerializeArray(copies);
    ar.Close();
  }
  const std::string& bytes = stream.GetBytes();
  return {bytes.begin(), bytes.end()};
}

bool ReadControlBlock(const std::vector<std::uint8_t>& block, ObArray<CElement>& elements,
                      std::string& error) {
  elements.clear();
  if (block.size() > kMaxControlBlock) {
    error = "block too large";
    return false;
  }
  try {
    CMemoryArchiveStream stream(std::string(block.begin(), block.end()));
    CArchiveVersion ar(&stream, CArchiveVersion::load, 4096);
    std::int32_t version = 0;
    ar >> version;
    if (version < 100 || version > CQuestionnaire::kNewestFileVersion) {
      error = "unknown version " + std::to_string(version);
      return false;
    }
    ar.m_version = version;
    // The count first, so that a lying one is refused before anything is made.
    std::uint32_t count = ar.ReadCount();
    if (count > kMaxControlElements) {
      error = "too many elements";
      return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      std::unique_ptr<CElement> element = ar.ReadObjectOf<CElement>();
      if (!element || element->GetType() < kElemLabel || element->GetType() > kElemLastKind ||
          !IsSoundElementRect(element->m_rect)) {
        error = "element " + std::to_string(i) + " is not sound";
        elements.clear();
        return false;
      }
      elements.push_back(std::move(element));
    }
  } catch (const std::exception& e) {
    error = e.what();
    elements.clear();
    return false;
  } catch (...) {
    error = "damaged block";
    elements.clear();
    return false;
  }
  return true;
}

}  // namespace duvodi
