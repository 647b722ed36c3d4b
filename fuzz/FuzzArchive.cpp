// The questionnaire archive (load mode); CArchiveException is the only way
// out of a damaged stream, and what was read stores and reads back equal.
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Questionnaire.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemoryArchiveStream stream{std::string(reinterpret_cast<const char*>(data), size)};
  CArchiveVersion ar(&stream, CArchiveVersion::load);
  ar.m_version = CQuestionnaire::kNewestFileVersion;
  CQuestionnaire q;
  try {
    q.Serialize(ar, ".\\");
  } catch (const CArchiveException&) {
    return 0;
  }
  CMemoryArchiveStream s2;
  {
    CArchiveVersion w(&s2, CArchiveVersion::store);
    w.m_version = CQuestionnaire::kNewestFileVersion;
    q.Serialize(w, "");
  }
  CMemoryArchiveStream s3(s2.GetBytes());
  CArchiveVersion r(&s3, CArchiveVersion::load);
  r.m_version = CQuestionnaire::kNewestFileVersion;
  CQuestionnaire q2;
  q2.Serialize(r, ".\\");
  NUV_FUZZ_CHECK(q2 == q);
  return 0;
}
