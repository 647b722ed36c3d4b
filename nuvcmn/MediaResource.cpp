/*
 * Holds a resource's descriptive fields with an in-memory copy of its bytes, and moves those bytes
 * to and from a folder or an archive. ReadToMemory and SaveMemoryToDisk both reduce the stored
 * path to its last part through GetFileName and join that to the caller's folder. On failure they
 * return false and leave the reason in m_lastError.
 */
#include "nuvcmn/MediaResource.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"

NUV_IMPLEMENT_SERIAL(CMediaResource, CObjet, "CMediaResource", 1)

CMediaResource::CMediaResource() = default;
// Defined here because the header only forward-declares CKvxObject, and unique_ptr needs the
// complete type to delete it.
CMediaResource::~CMediaResource() = default;

// The extension object is cloned, as each resource owns its own; the error text starts empty.
CMediaResource::CMediaResource(const CMediaResource& other)
    : CObjet(other), CMediaResourceData(other), m_memory(other.m_memory), m_newIndex(other.m_newIndex),
      m_kvx(other.m_kvx ? other.m_kvx->Clone() : nullptr) {}

CMediaResource& CMediaResource::operator=(const CMediaResource& other) {
  if (this != &other) {
    CMediaResourceData::operator=(other);
    m_memory = other.m_memory;
    m_newIndex = other.m_newIndex;
    m_lastError.clear();
    m_kvx = other.m_kvx ? other.m_kvx->Clone() : nullptr;
  }
  return *this;
}

void CMediaResource::SetName(std::string_view n) { m_name = CStaticTools::Left(n, kMaxName); }

// "C:\pics\logo.png" gives "logo.png"; a path ending in a separator gives "", which both file
// methods refuse.
std::string CMediaResource::GetFileName() const {
  std::size_t slash = m_path.find_last_of("/\\");
  return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

bool CMediaResource::ReadToMemory(const std::string& folder) {
  // Only the file name counts: a path from the file must not reach outside
  // the resource folder (the next save would ship those bytes).
  std::string name = GetFileName();
  if (name.empty() || name == "." || name == ".." || folder.empty()) {
    m_lastError = "the resource has no file name in the resource folder";
    return false;
  }
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    m_lastError = "cannot open the resource file " + path;
    return false;
  }
  // Reading goes through a local stream, so m_memory changes only on success. An empty file sets
  // no bad bit on the input and yields empty memory.
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    m_lastError = "cannot read the resource file " + path;
    return false;
  }
  m_memory = s.str();
  return true;
}

bool CMediaResource::SaveMemoryToDisk(const std::string& folder) {
  std::string name = GetFileName();
  if (name.empty() || name == "." || name == "..") {
    m_lastError = "the resource has no file name";
    return false;
  }
  std::string path = folder;
  // An empty folder gets no slash, which would otherwise turn a relative name into one at the
  // root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  if (!platform::files::WriteFileAtomic(path, m_memory)) {
    m_lastError = "cannot write " + path;
    return false;
  }
  return true;
}

void CMediaResource::VisitFields(CFieldVisitor& v) {
  v.Field("Type", m_type);
  v.Field("Name", m_name);
  v.Field("Path", m_path);
  v.Field("Id", m_id);
  v.Field("Number", m_number);
  v.Field("Language", m_language);
  v.Field("Versions", m_versions);
  v.Field("StoredExternally", m_storedExternally);
  v.Field("InControl", m_inControl);
  v.Field("AdditionalParams", m_additionalParams);
  v.Field("Deleted", m_deleted);
  v.Field("Hidden", m_hidden);
}

void CMediaResource::Serialize(CArchiveVersion& ar) {
  nuv::detail::SerializeFields(ar, *this);
  if (ar.IsStoring()) {
    ar << static_cast<std::uint32_t>(m_memory.size());
    ar.Write(m_memory.data(), m_memory.size());
  } else {
    std::uint32_t size;
    ar >> size;
    std::string bytes;
    // Read in pieces so that a damaged length cannot ask for a huge buffer at once.
    char piece[1 << 14];
    // A size of 40000 is read as 16384, 16384 and 7232 bytes.
    while (size > 0) {
      std::uint32_t k = std::min<std::uint32_t>(size, sizeof piece);
      ar.Read(piece, k);
      bytes.append(piece, k);
      size -= k;
    }
    m_memory = std::move(bytes);
    // The prepared object belongs to the contents held before loading.
    m_kvx.reset();
  }
}
