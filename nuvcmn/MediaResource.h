// CMediaResource: a file the questionnaire uses (a picture, a sound, a
// package...) with an in-memory copy of its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/Types.h"

class CKvxObject;

struct CMediaResourceData {
  std::int16_t m_type = 0;       // 0 picture, 1 sound, 2 video, 3 object, 4 other, 5 .kvc, 6 .kvp, 7 .ksx
  std::string m_name;            // at most 50 characters
  std::string m_path;            // full path, or the outside address when stored externally
  std::int32_t m_id = 0;         // 0 on merges
  std::int32_t m_number = 0;
  std::uint32_t m_language = 0;  // 0 = all languages
  CDWordArray m_versions;        // empty = all
  bool m_storedExternally = false;
  std::string m_inControl;       // HTML in the control
  std::string m_additionalParams;
  bool m_deleted = false;
  bool m_hidden = false;         // kept out of resource lists
  bool operator==(const CMediaResourceData&) const = default;
};

class CMediaResource : public CObjet, public CMediaResourceData {
  NUV_DECLARE_SERIAL(CMediaResource)
 public:
  enum Type : std::int16_t { kPicture = 0, kSound, kVideo, kObject, kOther, kKvc, kKvp, kKsx };
  static constexpr std::size_t kMaxName = 50;

  CMediaResource();
  CMediaResource(const CMediaResource& other);
  CMediaResource& operator=(const CMediaResource& other);
  ~CMediaResource() override;

  std::int16_t GetType() const { return m_type; }
  const std::string& GetName() const { return m_name; }
  void SetName(std::string_view n);  // cut to 50 characters
  const std::string& GetPath() const { return m_path; }
  void SetPath(std::string_view p) { m_path = p; }
  // The file-name part of the path ("/" or "\" separated).
  std::string GetFileName() const;
  const CDWordArray& GetVersions() const { return m_versions; }
  void SetVersions(const CDWordArray& v) { m_versions = v; }
  void SetInControl(std::string_view s) { m_inControl = s; }
  void SetAdditionalParams(std::string_view s) { m_additionalParams = s; }
  bool IsDeleted() const { return m_deleted; }
  void SetDeleted(bool d = true) { m_deleted = d; }
  // The address an outside resource is served from, or "" for a file.
  std::string GetURL() const { return m_storedExternally ? m_path : std::string(); }

  // The in-memory copy of the file.
  const std::string& GetMemory() const { return m_memory; }
  void SetMemory(std::string bytes) { m_memory = std::move(bytes); }
  bool HasMemory() const { return !m_memory.empty(); }
  // Reads the file of the path's file name inside `folder` into memory; false
  // with the error text (memory unchanged). Other folders are never read.
  bool ReadToMemory(const std::string& folder);
  // Writes the memory into `folder` under the file name (atomically); false
  // with the error text. A name that would leave the folder is refused.
  bool SaveMemoryToDisk(const std::string& folder);
  const std::string& GetLastError() const { return m_lastError; }

  // The resource's index once the deleted resources are left out, -1 when
  // deleted (CQuestionnaire::FindResourcesNewIndex sets it; not stored).
  int GetNewIndex() const { return m_newIndex; }
  void SetNewIndex(int i) { m_newIndex = i; }

  // The extension object of kinds 5 and 6 (.kvc, .kvp), made by
  // PrepareKvxObject from the file in memory (or, without bytes, from its file
  // name in `tempFolder`), unpacked in `tempFolder`. A failure keeps nothing.
  bool PrepareKvxObject(const std::string& tempFolder);
  const CKvxObject* GetKvxObject() const { return m_kvx.get(); }

  virtual void VisitFields(CFieldVisitor& v);
  // The fields, then the bytes in memory.
  void Serialize(CArchiveVersion& ar) override;
  // Equal data; the in-memory copy is a cache of the file and is not compared.
  bool operator==(const CMediaResource& o) const { return CMediaResourceData::operator==(o); }

 private:
  std::string m_memory;
  std::string m_lastError;
  int m_newIndex = -1;
  std::unique_ptr<CKvxObject> m_kvx;  // prepared state, not stored
};
