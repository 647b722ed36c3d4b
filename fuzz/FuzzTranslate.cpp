// Scripts between their written form (shortcuts, entry codes) and their
// stored form (question ids, response codes), over a small questionnaire:
// a written text that stores comes back written and stores again the same.
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <memory>
#include <string>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/MasqueLanguage.h"

namespace {

// S (id 2, codes 101..103), M (3, 201..204), N (4), loop L (7) { LQ (8) }, If (9:
// a shortcut that is a keyword); entry codes 1, 2, ...
const CQuestionnaire& Survey() {
  static const std::unique_ptr<CQuestionnaire> q = [] {
    auto s = std::make_unique<CQuestionnaire>();
    s->AddLanguage(std::make_unique<CLanguage>(1036, true));
    struct SItem {
      int id;
      std::int16_t kind, type;
      int level;
      const char* shortcut;
      int responses, firstCode;
    };
    const SItem items[] = {
        {1, nuv::kElementChapter, nuv::kTypeUnknown, 1, "C1", 0, 0},
        {2, nuv::kElementQuestion, nuv::kTypeClosed, 2, "S", 3, 101},
        {3, nuv::kElementQuestion, nuv::kTypeClosed, 2, "M", 4, 201},
        {4, nuv::kElementQuestion, nuv::kTypeNumeric, 2, "N", 0, 0},
        {7, nuv::kElementLoop, nuv::kLoopTable, 1, "L", 2, 701},
        {8, nuv::kElementQuestion, nuv::kTypeClosed, 2, "LQ", 2, 801},
        {9, nuv::kElementQuestion, nuv::kTypeClosed, 1, "If", 2, 901},
    };
    for (const SItem& i : items) {
      auto e = std::make_unique<CQuestion>(i.kind, i.type, i.shortcut);
      e->SetCodeQuestion(i.id);
      e->SetLevel(static_cast<std::int16_t>(i.level));
      for (int k = 0; k < i.responses; ++k) {
        auto m = std::make_unique<CModalite>(i.firstCode + k, "r");
        m->SetEntryCode(std::to_string(k + 1));
        e->AddModalite(std::move(m));
      }
      s->AddQuestion(std::move(e));
    }
    return s;
  }();
  return *q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string given(reinterpret_cast<const char*>(data), size);
  CMasqueLanguage lang(&Survey(), -1);
  std::string error;
  // Either direction on any text: true, or false with a reason and the text kept.
  for (std::int16_t mode : {std::int16_t{0}, std::int16_t{1}}) {
    std::string text = given;
    if (!lang.TranslateScript(text, mode, error)) NUV_FUZZ_CHECK(text == given && !error.empty());
  }
  std::string stored = given;
  if (!lang.TranslateScript(stored, 1, error)) return 0;
  std::string written = stored;
  NUV_FUZZ_CHECK(lang.TranslateScript(written, 0, error));
  std::string again = written;
  NUV_FUZZ_CHECK(lang.TranslateScript(again, 1, error));
  NUV_FUZZ_CHECK(again == stored);
  return 0;
}
