// Quota rows as a field database may hold them after another system's edits:
// any tokens, parents, types and targets load without a crash into a quota
// whose every cell came from a row, in bounded depth.
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tools/edits/QuotaTables.h"

namespace {

std::int32_t Take(const std::uint8_t*& data, std::size_t& size) {
  std::int32_t v = 0;
  if (size == 0) return 0;
  const std::size_t n = size < 2 ? size : 2;
  std::uint16_t raw = 0;
  std::memcpy(&raw, data, n);
  data += n;
  size -= n;
  // Mostly small values, so that parents, tokens and ids meet.
  v = (raw & 0x8000) ? static_cast<std::int16_t>(raw) : raw % 24 - 1;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<nuvratools::SQuotaRow> rows;
  std::vector<nuvratools::SAllocationRow> allocations;
  std::set<std::int32_t> tokens;
  while (size > 0 && rows.size() < 4000) {
    nuvratools::SQuotaRow r;
    r.token = Take(data, size);
    r.parentToken = Take(data, size);
    r.questionId = Take(data, size);
    r.questionType = Take(data, size) % 5;
    r.responseId = Take(data, size) == 7 ? nuvratools::kQuotaGroupResponse : Take(data, size);
    r.minimumType = Take(data, size) % 4;
    r.maximumType = Take(data, size) % 4;
    r.maximumCount = Take(data, size);
    if (Take(data, size) == 3) {
      nuvratools::SAllocationRow a;
      a.token = r.token;
      a.mode = Take(data, size) % 2 ? 4 : 2;
      a.agentId = Take(data, size);
      allocations.push_back(a);
    }
    tokens.insert(r.token);
    rows.push_back(r);
  }
  CQuota quota;
  std::string error;
  const bool ok = nuvratools::LoadQuotaRows(
      rows, allocations,
      [](std::int32_t t, std::int32_t) {
        return std::pair{double(t), double(t) + 1};
      },
      quota, &error);
  if (ok) {
    for (int id = 1; id < 20000; ++id)
      if (const CQuotaResponse* r = quota.GetResponse(id))
        NUV_FUZZ_CHECK(tokens.count(r->GetToken()) == 1);
    quota.UpdateCountsAndPercentages();
  }
  return 0;
}
