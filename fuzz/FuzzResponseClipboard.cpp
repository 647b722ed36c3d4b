// The response list's clipboard archive, as another program may put it:
// a damaged archive is refused with an error; what is read pastes.
#include "authoring/properties/ResponseRows.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ObArray<CModalite> responses;
  std::string error;
  if (!duvodi::CResponseRows::DecodeResponses(std::string(reinterpret_cast<const char*>(data), size), responses,
                                              error))
    return 0;
  CQuestionnaire q;
  auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q1");
  question->AddModalite(std::make_unique<CModalite>(1, "a"));
  q.AddQuestion(std::move(question));
  duvodi::CResponseRows rows;
  rows.Load(&q, 0);
  rows.PasteResponses(responses);
  rows.SelectAll();
  std::string bytes;
  rows.EncodeSelected(bytes, error);
  return 0;
}
