// NuvraTools macro files: any bytes read in their encoding, parsed, and
// the actions kept only with the target's shortcuts; what is kept writes
// and reads back the same, without warnings.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "tools/app/MacroActions.h"

namespace {

// Runs the input through the macro reader twice: first as raw file bytes, then as the bytes
// written from the actions the first pass kept. Both passes resolve shortcuts against one small
// questionnaire, built on first use and shared by all later runs. Input refused in the first pass
// ends the run quietly, while a refusal in the second fails a check.
const CQuestionnaire& Target() {
  static const std::unique_ptr<CQuestionnaire> q = [] {
    auto made = std::make_unique<CQuestionnaire>();
    // The third shortcut starts with a two-byte UTF-8 letter, so names beyond ASCII can match too.
    for (const char* name : {"Q1", "Q2", "\xC3\x89te"}) {
      auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeNumeric, name);
      made->AddQuestion(std::move(e));
    }
    return made;
  }();
  return *q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CMarkup xml;
  if (!xml.SetDoc(nuvratools::MacroFileText(bytes))) return 0;
  nuvratools::MacroActionList actions;
  std::vector<std::string> warnings;
  if (!nuvratools::ReadMacroActions(xml, actions, warnings, Target())) return 0;
  for (const auto& a : actions) {
    NUV_FUZZ_CHECK(a->m_kind == 0 || a->m_kind == 1);
    for (const auto& s : a->m_questions) NUV_FUZZ_CHECK(Target().FindQuestionByShortcut(s) >= 0);
  }
  CMarkup again;
  NUV_FUZZ_CHECK(again.SetDoc(nuvratools::MacroFileText(nuvratools::MacroFileBytes(actions))));
  nuvratools::MacroActionList back;
  // The first pass may warn, but its kept actions must raise nothing here.
  std::vector<std::string> none;
  NUV_FUZZ_CHECK(nuvratools::ReadMacroActions(again, back, none, Target()));
  // Equal sizes must hold before the loop, which indexes both lists by the same i.
  NUV_FUZZ_CHECK(none.empty() && back.size() == actions.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    NUV_FUZZ_CHECK(back[i]->m_kind == actions[i]->m_kind);
    NUV_FUZZ_CHECK(back[i]->m_questions == actions[i]->m_questions);
    NUV_FUZZ_CHECK(back[i]->m_deleteSource == actions[i]->m_deleteSource);
  }
  return 0;
}
