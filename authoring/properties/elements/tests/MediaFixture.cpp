/*
 * Makes media resources and extension controls from short strings, so that tests need no files of
 * their own. A control description either goes through an in-memory package into the
 * questionnaire, or is read directly into the installed set.
 */
#include "authoring/properties/elements/tests/MediaFixture.h"

#include <stdexcept>

#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Zip.h"

namespace duvodi::test {

// The arguments are inserted unescaped, so they must already be valid XML text, and the flags
// complete attributes.
std::string ControlXml(const std::string& name, const std::string& kind, const std::string& flags) {
  return "<KvxPackage Kind=\"" + kind + "\" Name=\"" + name + "\" Version=\"1\" " + flags + "/>";
}

int AddMediaResource(CQuestionnaire& q, std::int16_t type, const std::string& name,
                     const std::string& bytes) {
  auto r = std::make_unique<CMediaResource>();
  r->m_type = type;
  r->SetName(name);
  r->SetPath(name);
  r->SetMemory(bytes);
  return q.AddResource(std::move(r));
}

int AddControlResource(CQuestionnaire& q, const std::string& name, const std::string& xml,
                       const std::string& tempFolder) {
  HZIP zip = CreateZipZ(std::size_t{0});
  std::string bytes;
  if (!zip || ZipAdd(zip, "package.xml", xml) != ZR_OK || ZipGetMemory(zip, bytes) != ZR_OK)
    return -1;
  // The bytes are fetched before the archive is closed.
  CloseZipZ(zip);
  auto r = std::make_unique<CMediaResource>();
  r->m_type = CMediaResource::kKvc;
  r->SetName(name);
  r->SetPath(name + ".kvc");
  r->SetMemory(bytes);
  // A package that fails to prepare leaves before AddResource, so the questionnaire is unchanged.
  if (!r->PrepareKvxObject(tempFolder)) return -1;
  return q.AddResource(std::move(r));
}

void SInstalled::Add(const std::string& name, const std::string& xml) {
  auto control = std::make_unique<CKvcControl>();
  if (!control->ReadDescription(xml))
    throw std::runtime_error("control " + name + ": " + control->GetLastError());
  control->m_fileName = name + ".kvc";
  controls.push_back(std::move(control));
}

// The pointers are borrowed: they last as long as this object keeps its controls, and a later Add
// does not move them.
std::vector<const CKvcControl*> SInstalled::List() const {
  std::vector<const CKvcControl*> list;
  for (const auto& c : controls) list.push_back(c.get());
  return list;
}

}  // namespace duvodi::test
