// Card images as the card import reads them: any bytes give cells whose
// card numbers, ids and punch texts stay within the card; any text gives a
// position that is valid or refused.
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/datamap/CardPunch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvratools;
  std::vector<SCardCell> cells((std::min<std::size_t>(size, 1 << 14) + 1) / 2 + 80);
  std::memcpy(cells.data(), data, std::min<std::size_t>(size, 1 << 14));
  for (int format = 0; format <= 3; ++format) {
    SColBinaryType s;
    s.type = format;
    s.swapped = size % 2 == 0;
    const CColBinaryType type(s);
    (void)type.ReadCardNumber(cells.data());
    (void)type.ReadId(cells.data());
    const std::int32_t index = size >= 2 ? (data[0] | data[1] << 8) % 2000 : 0;
    const std::u16string text = type.GetCellsText(index, 7, cells);
    NUV_FUZZ_CHECK(text.size() <= 7 * 12);
    for (const SCardCell& c : cells) NUV_FUZZ_CHECK(type.GetCellPunches(c).size() <= 12);
  }
  const aCCP p(std::string_view(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 64)));
  if (p.IsValid()) {
    aCCP back;
    back.SetIndex(p.GetIndex());
    NUV_FUZZ_CHECK(back.GetIndex() == p.GetIndex());
  }
  aCCP move = p;
  if (size > 0) (void)move.MoveToPunch(static_cast<char16_t>(data[size - 1]));
  return 0;
}
