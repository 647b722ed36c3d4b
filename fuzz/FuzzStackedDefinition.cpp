// The stacked export's definition file read against a small tree: a read
// that succeeds names a loop as its level and questions of the tree only,
// and what it read is written and read back the same.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "tools/datamap/StackedExport.h"

namespace {

// Built once on first use and shared by all runs, read only. Its questions stand at positions 0 to
// 5 as A, P, T, B, S, C, so the loops are at 1, 2 and 4. B lies in T, which lies in P; S at level
// 1 ends both.
const CQuestionnaire& Tree() {
  static const CQuestionnaire q = [] {
    CQuestionnaire t;
    int id = 0;
    const auto add = [&](std::int16_t kind, std::int16_t type, int level, const char* name, int responses = 0) {
      auto e = std::make_unique<CQuestion>(kind, type, name);
      e->SetCodeQuestion(++id);
      e->SetLevel(static_cast<std::int16_t>(level));
      // Codes start at 100 times the question's id, so no two questions share one: P has id 2 and
      // gets 200 and 201, S has id 5 and gets 500 to 502.
      for (int k = 0; k < responses; ++k) e->AddModalite(std::make_unique<CModalite>(100 * id + k, "R"));
      if (kind == nuv::kElementLoop) e->m_maxResponses = 3;
      t.AddQuestion(std::move(e));
    };
    add(nuv::kElementQuestion, nuv::kTypeOpen, 1, "A");
    add(nuv::kElementLoop, nuv::kLoopIteration, 1, "P", 2);
    add(nuv::kElementLoop, nuv::kLoopCounter, 2, "T");
    add(nuv::kElementQuestion, nuv::kTypeNumeric, 3, "B");
    add(nuv::kElementLoop, nuv::kLoopIteration, 1, "S", 3);
    add(nuv::kElementQuestion, nuv::kTypeClosed, 2, "C", 2);
    t.PreparerSaisie();
    return t;
  }();
  return q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  nuvratools::SStackedDefinition def;
  std::string error;
  std::vector<std::string> unknown;
  // A refused definition must say why; def is not looked at in that case.
  if (!nuvratools::ParseStackedExportDefinition(bytes, Tree(), def, error, &unknown)) {
    NUV_FUZZ_CHECK(!error.empty());
    return 0;
  }
  // The level is a position in the tree. Both bounds come first because GetQuestion is only called
  // on a position that exists: 1, 2 or 4 passes, 0 fails as A is no loop.
  NUV_FUZZ_CHECK(def.level >= 0 && def.level < Tree().GetNbreQuestion() && Tree().GetQuestion(def.level).EstBoucle());
  for (const int s : def.selected) NUV_FUZZ_CHECK(s >= 0 && s < Tree().GetNbreQuestion());
  nuvratools::SStackedDefinition back;
  // Reads into a fresh definition, so nothing left over from the first read can make the
  // comparison pass.
  NUV_FUZZ_CHECK(nuvratools::ParseStackedExportDefinition(nuvratools::StackedExportDefinitionBytes(Tree(), def),
                                                          Tree(), back, error));
  NUV_FUZZ_CHECK(back.level == def.level && back.alignment == def.alignment);
  return 0;
}
