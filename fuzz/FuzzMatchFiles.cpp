// The two match files that rearrange a questionnaire's tree: a pair file's
// lines checked against a small tree (every problem answered Yes), and a
// questionnaire XML file read as the match questionnaire. Every pair named
// exists and lies in the loops of its partner.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "tools/dataops/MergeSurveyTransform.h"

namespace {

const CQuestionnaire& Tree() {
  static const CQuestionnaire q = [] {
    CQuestionnaire t;
    int id = 0;
    const auto add = [&](std::int16_t kind, std::int16_t type, int level, const char* name) {
      auto e = std::make_unique<CQuestion>(kind, type, name);
      e->SetCodeQuestion(++id);
      e->SetLevel(static_cast<std::int16_t>(level));
      t.AddQuestion(std::move(e));
    };
    add(nuv::kElementChapter, 0, 1, "CA");
    add(nuv::kElementQuestion, nuv::kTypeOpen, 2, "A1");
    add(nuv::kElementLoop, nuv::kLoopCounter, 1, "L");
    add(nuv::kElementQuestion, nuv::kTypeOpen, 2, "LQ");
    add(nuv::kElementQuestion, nuv::kTypeOpen, 1, "Z");
    t.PreparerSaisie();
    return t;
  }();
  return q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  nuvratools::CMergeSurveyTransform engine;
  engine.SetConfirm([](const std::string&) { return true; });
  std::vector<std::pair<std::string, std::string>> pairs;
  if (engine.ReadMatchPairs(bytes, Tree(), pairs)) {
    for (const auto& [a, b] : pairs) {
      const int ia = Tree().FindQuestionByShortcut(a), ib = Tree().FindQuestionByShortcut(b);
      NUV_FUZZ_CHECK(ia >= 0 && ib >= 0 && ia != ib);
      CListe la, lb;
      Tree().IsQuestionInLoop(ia, la);
      Tree().IsQuestionInLoop(ib, lb);
      NUV_FUZZ_CHECK(la == lb);
    }
  }
  CQuestionnaire match;
  if (nuvratools::CMergeSurveyTransform::ReadMatchQuestionnaire(bytes, match)) match.PreparerSaisie();
  return 0;
}
