// A recipients condition in its stored list form, as a mail document from
// anywhere holds it. Oracles: a text read is written back to a text that reads
// to the same rows; a failure appends nothing; the bound form carries one
// marker per value and no value text.
#include "fuzz/FuzzCheck.h"
#include "mailer/sending/Condition.h"
#include "platform/jet/Schema.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  postrel::ConditionList rows;
  std::string error;
  if (!postrel::GetDecryptedCondition(input, rows, error)) {
    NUV_FUZZ_CHECK(rows.empty() && !error.empty());
    return 0;
  }
  postrel::ConditionList again;
  NUV_FUZZ_CHECK(postrel::GetDecryptedCondition(postrel::GetCryptedCondition(rows), again, error));
  NUV_FUZZ_CHECK(again.size() == rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    NUV_FUZZ_CHECK(again[i].isBond == rows[i].isBond && again[i].field == rows[i].field);
    NUV_FUZZ_CHECK(again[i].op == rows[i].op);
  }
  platform::jet::TableDef def;
  def.name = "T";
  def.AddField("Name", platform::jet::FieldType::Text);
  def.AddField("Age", platform::jet::FieldType::Long);
  def.AddField("Active", platform::jet::FieldType::Boolean);
  def.AddField("Born", platform::jet::FieldType::Date);
  postrel::SBoundCondition bound;
  if (postrel::BindCondition(rows, def, bound, error)) {
    NUV_FUZZ_CHECK(static_cast<size_t>(std::count(bound.where.begin(), bound.where.end(), '?')) ==
                   bound.params.size());
    NUV_FUZZ_CHECK(bound.where.find('\'') == std::string::npos);
  }
  return 0;
}
