// The questionnaire XML file: decode, parse, read; what was read writes and
// reads back equal, and the second writing gives the same text.
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string doc;
  std::size_t bad = std::string::npos;
  if (!CQuestionnaire::DecodeXMLFile({reinterpret_cast<const char*>(data), size}, doc, &bad)) return 0;
  // Bytes other than UTF-16 always decode to UTF-8; a bad byte named is one of them.
  const bool utf16 = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  if (!utf16) NUV_FUZZ_CHECK(CStaticTools::IsValidUTF8(doc));
  NUV_FUZZ_CHECK(bad == std::string::npos || (!utf16 && bad < size));
  CMarkup xml;
  if (!xml.SetDoc(doc)) return 0;
  CQuestionnaire q;
  if (!q.FromXML(xml)) {
    NUV_FUZZ_CHECK(q.GetLastErrorCode() >= 1 && q.GetLastErrorCode() <= 8 && !q.GetLastError().empty());
    return 0;
  }
  CMarkup out;
  q.GetQuestionsAsXML(out);
  const std::string text = out.GetDoc();
  CMarkup again;
  NUV_FUZZ_CHECK(again.SetDoc(text));
  CQuestionnaire q2;
  NUV_FUZZ_CHECK(q2.FromXML(again));
  NUV_FUZZ_CHECK(q2 == q);
  CMarkup out2;
  q2.GetQuestionsAsXML(out2);
  NUV_FUZZ_CHECK(out2.GetDoc() == text);
  return 0;
}
