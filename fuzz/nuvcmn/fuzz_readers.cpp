// Fuzz target: the questionnaire readers. The first byte picks the reader:
//  0 the XML file form (DecodeXMLFile + SetDoc + FromXML), then the
//    write/read round trip must give an equal questionnaire and the same text;
//  1 the .qex bytes (ReadFromExchangeMemory, resources left packed);
//  2 the archive (Serialize in load mode; CArchiveException is the only way out).
// Run: mkdir corpus && fuzz_nuvcmn_readers -max_total_time=180 corpus/ fuzz/nuvcmn/seeds/
// (seeds: the test fixture as UTF-16 and UTF-8 XML, .qex and archive, each
// behind its selector byte).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void FuzzXml(std::string_view bytes) {
  std::string doc;
  if (!CQuestionnaire::DecodeXMLFile(bytes, doc)) return;
  CMarkup xml;
  if (!xml.SetDoc(doc)) return;
  CQuestionnaire q;
  if (!q.FromXML(xml)) {
    Check(q.GetLastErrorCode() >= 1 && q.GetLastErrorCode() <= 8 && !q.GetLastError().empty());
    return;
  }
  CMarkup out;
  q.GetQuestionsAsXML(out);
  std::string text = out.GetDoc();
  CMarkup again;
  Check(again.SetDoc(text));
  CQuestionnaire q2;
  Check(q2.FromXML(again));
  Check(q2 == q);
  CMarkup out2;
  q2.GetQuestionsAsXML(out2);
  Check(out2.GetDoc() == text);
}

void FuzzQex(std::string_view bytes) {
  CQuestionnaire q;
  bool ok = q.ReadFromExchangeMemory(bytes, "");
  if (!ok) Check(q.GetLastErrorCode() >= 1 && q.GetLastErrorCode() <= 8 && !q.GetLastError().empty());
  else Check(q.GetLastErrorCode() == 0 || q.GetLastErrorCode() >= 9);
}

void FuzzArchive(std::string_view bytes) {
  CMemoryArchiveStream stream{std::string(bytes)};
  CArchiveVersion ar(&stream, CArchiveVersion::load);
  ar.m_version = CQuestionnaire::kNewestFileVersion;
  CQuestionnaire q;
  try {
    q.Serialize(ar, ".\\");
  } catch (const CArchiveException&) {
    return;
  }
  // What was read stores and reads back equal.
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
  Check(q2 == q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: FuzzXml(bytes); break;
    case 1: FuzzQex(bytes); break;
    default: FuzzArchive(bytes); break;
  }
  return 0;
}
