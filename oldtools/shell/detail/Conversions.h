// Field values to the widths of the in-memory records, with the run time's
// rules: Null where a value is needed and numbers out of range are errors
// (thrown inside the loader, reported by its interface).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/jet/Error.h"
#include "platform/jet/Value.h"

namespace zuzevi::detail {

using platform::jet::Value;

inline std::int64_t Entier(const Value& v) {
  if (v.IsNull()) platform::jet::Throw(platform::jet::err::InvalidUseOfNull);
  // True is -1 for the older programs.
  if (v.Type() == platform::jet::VarType::Bool) return v.RawInt() ? -1 : 0;
  return v.AsInt64();
}

inline std::int16_t En16(const Value& v) {
  const std::int64_t n = Entier(v);
  if (n < INT16_MIN || n > INT16_MAX) platform::jet::Throw(platform::jet::err::Overflow);
  return static_cast<std::int16_t>(n);
}

inline std::int32_t En32(const Value& v) {
  const std::int64_t n = Entier(v);
  if (n < INT32_MIN || n > INT32_MAX) platform::jet::Throw(platform::jet::err::Overflow);
  return static_cast<std::int32_t>(n);
}

inline std::string Texte(const Value& v) { return v.IsNull() ? std::string() : v.ToText(true); }

// The number a text begins with (blanks first allowed, a point for the
// decimals); 0 when it begins with none.
double ValDebut(const std::string& texte);
// True when the whole text reads as a number (the user's separator or a point).
bool EstNumerique(const std::string& texte, double& valeur);

}  // namespace zuzevi::detail
