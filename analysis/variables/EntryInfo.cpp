/*
 * Turns one entry field, given per interview, into the data of a variable. ComputeEntryInfo takes
 * one of three paths by code: numbers copied through, a yes/no category for completion, or
 * categories numbered as new agent or language codes turn up. Captions are joined in the order of
 * the category indexes, so the two must stay in step.
 */
#include "analysis/variables/EntryInfo.h"

#include <cmath>
#include <map>

namespace zizuzoz {

namespace {

constexpr double kNotAsked = -888888.88;

}  // namespace

const std::vector<int>& EntryInfoCodes() {
  static const std::vector<int> codes = {kEntryAgent,  kEntryStart,    kEntryEnd,      kEntryNumber,
                                         kEntryCode,   kEntryLanguage, kEntryCompleted};
  return codes;
}

bool EntryInfoIsClosed(int code) {
  return code == kEntryAgent || code == kEntryLanguage || code == kEntryCompleted;
}

bool IsEntryInfoCode(long code) {
  for (int c : EntryInfoCodes())
    if (c == code) return true;
  return false;
}

SEntryInfoData ComputeEntryInfo(int code, const std::vector<std::optional<double>>& fields,
                                const std::function<std::optional<std::string>(std::int32_t)>& captionOf,
                                const std::string& yes, const std::string& no) {
  SEntryInfoData out;
  out.closed = EntryInfoIsClosed(code);
  if (!out.closed) {
    out.values.reserve(fields.size());
    for (const auto& f : fields) out.values.push_back(f ? *f : kNotAsked);
    return out;
  }
  out.block.assign(fields.size(), -2);
  if (code == kEntryCompleted) {
    // An empty field is an interview not completed.
    for (std::size_t i = 0; i < fields.size(); ++i) out.block[i] = fields[i] && *fields[i] != 0 ? 0 : 1;
    // The order matches the indexes just written: 0 is yes, 1 is no.
    out.captions = yes + "|" + no;
    return out;
  }
  std::map<std::int32_t, std::int16_t> seen;
  std::vector<std::string> captions;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Non-finite values must be dropped before rounding, since llround has no defined result for
    // them.
    if (!fields[i] || !std::isfinite(*fields[i])) continue;
    const auto key = static_cast<std::int32_t>(std::llround(*fields[i]));
    if (const auto at = seen.find(key); at != seen.end()) {
      out.block[i] = at->second;
      continue;
    }
    // A 16-bit category index: past that many categories, no more are made.
    if (captions.size() >= 32767) continue;
    const std::optional<std::string> caption = captionOf ? captionOf(key) : std::nullopt;
    // An unnamed code uses up no category number and is not remembered, so captionOf is asked
    // again at its next appearance.
    if (!caption) continue;
    const auto category = static_cast<std::int16_t>(captions.size());
    seen.emplace(key, category);
    captions.push_back(*caption);
    // Fields 7, 3, 7, all named, give 0, 1, 0 and the captions of 7 and then 3.
    out.block[i] = category;
  }
  for (std::size_t k = 0; k < captions.size(); ++k) out.captions += (k ? "|" : "") + captions[k];
  return out;
}

}  // namespace zizuzoz
