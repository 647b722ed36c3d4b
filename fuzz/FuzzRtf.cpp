// The RTF import: any bytes end, in bounded time and memory, with questions
// whose texts are UTF-8 and whose shortcuts are unique, and with either no
// error or one of the import's messages.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "authoring/export/RTFImport.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/encoding/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CQuestionnaire q;
  duvodi::CRTFImport import(q);
  import.ImportText(bytes);
  const std::string& error = import.GetError();
  NUV_FUZZ_CHECK(error.empty() || error.rfind("Il manque une accolade - ligne ", 0) == 0 ||
                 error.rfind("Accolade inattendue : ligne ", 0) == 0 ||
                 error.rfind("Groupes imbriqués trop profondément - ligne ", 0) == 0 ||
                 error.rfind("Longueur \\bin invalide - ligne ", 0) == 0 ||
                 error == "Ce fichier n'est pas un document RTF");
  std::set<std::string> shortcuts;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    NUV_FUZZ_CHECK(shortcuts.insert(question.GetShortcut()).second);
    NUV_FUZZ_CHECK(platform::encoding::IsValidUtf8(question.GetLongCaption()));
    NUV_FUZZ_CHECK(question.GetTypeQuestion() == 1 || question.GetTypeQuestion() == 4);
    for (const auto& r : question.GetModalites()) {
      NUV_FUZZ_CHECK(!r->GetShortCaption().empty());
      NUV_FUZZ_CHECK(platform::encoding::IsValidUtf8(r->GetShortCaption()));
    }
  }
  return 0;
}
