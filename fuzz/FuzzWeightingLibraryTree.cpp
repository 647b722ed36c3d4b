// A weighting's tree in its library form, as the library database holds it,
// on hostile bytes: what is kept names closed questions with one answer, at
// most one target per response, and writes a text that reads back the same.
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/QuestionAna.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Modalite.h"

namespace {

std::unique_ptr<zizuzoz::CQuestionAna> Closed(const char* name, int responses, bool multiple) {
  auto q = std::make_unique<zizuzoz::CQuestionAna>();
  q->m_typeElement = nuv::kElementQuestion;
  q->m_typeQuestion = 1;
  q->SetShortcut(name);
  q->m_multiple = multiple;
  for (int r = 0; r < responses; ++r) q->AddModalite(std::make_unique<CModalite>(r + 1, "r"));
  return q;
}

void Check(const zizuzoz::CNoeudRedressement& node, bool root) {
  if (!root) {
    NUV_FUZZ_CHECK(node.m_kind >= 0 && node.m_kind <= 2);
    if (node.m_question) {
      NUV_FUZZ_CHECK(node.m_question->IsClosed() && !node.m_question->m_multiple);
      NUV_FUZZ_CHECK(static_cast<int>(node.m_targets.size()) <= node.m_question->GetNbreModalite());
    } else {
      NUV_FUZZ_CHECK(node.m_targets.empty());
    }
  }
  for (const auto& child : node.m_children) Check(child, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zizuzoz;
  static auto sex = Closed("SEX", 2, false), region = Closed("REGION", 3, false),
              brands = Closed("BRANDS", 3, true);
  auto resolve = [](const std::string& name) -> CQuestionAna* {
    for (CQuestionAna* q : {sex.get(), region.get(), brands.get()})
      if (q->GetShortcut() == name) return q;
    return nullptr;
  };
  const std::string text(reinterpret_cast<const char*>(data), size);
  CNoeudRedressement root;
  root.m_kind = 1;
  ParseLibraryTree(text, resolve, root);
  Check(root, true);
  const std::string written = LibraryTreeText(root);
  CNoeudRedressement again;
  again.m_kind = 1;
  ParseLibraryTree(written, resolve, again);
  NUV_FUZZ_CHECK(LibraryTreeText(again) == written);
  return 0;
}
