// CVariant: the value of one database field or script value, as the data
// access layer hands it to CStaticTools::VariantToString.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

struct CVariantDate {  // an OLE date: days since 30 Dec 1899, fraction = time of day
  double m_date = 0.0;
  bool operator==(const CVariantDate&) const = default;
};

using CVariant = std::variant<std::monostate, bool, std::int64_t, double, std::string, CVariantDate>;
