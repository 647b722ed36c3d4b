// A 16-byte identifier (GUID) as the caption library keys its nodes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nuvra_wave {

struct SGuid {
  std::array<std::uint8_t, 16> Bytes{};  // in the order of the textual form

  bool IsNil() const;
  bool operator==(const SGuid&) const = default;

  // A new random (version 4) identifier.
  static SGuid Create();
  // Reads "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (hexadecimal, any case);
  // false when the text is not in that form.
  static bool Parse(std::string_view text, SGuid& guid);
  // The textual form in upper case.
  std::string ToString() const;
};

}  // namespace nuvra_wave
