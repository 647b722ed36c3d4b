/*
 * Makes random 16-byte identifiers and turns them to and from 36-character text; Parse reads what
 * ToString writes back to the same bytes.
 */
#include "campaign/model/Guid.h"

#include <random>

namespace nuvra_wave {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDash(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

bool SGuid::IsNil() const {
  for (std::uint8_t b : Bytes)
    if (b) return false;
  return true;
}

SGuid SGuid::Create() {
  std::random_device device;
  SGuid guid;
  for (std::size_t i = 0; i < 16; i += 4) {
    std::uint32_t r = device();
    for (std::size_t k = 0; k < 4; ++k) guid.Bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
  }
  // Sets version 4 in the high half of byte 6 and the variant in the top two bits of byte 8: 0xF3
  // becomes 0x43, 0xFF becomes 0xBF.
  guid.Bytes[6] = static_cast<std::uint8_t>((guid.Bytes[6] & 0x0F) | 0x40);
  guid.Bytes[8] = static_cast<std::uint8_t>((guid.Bytes[8] & 0x3F) | 0x80);
  return guid;
}

bool SGuid::Parse(std::string_view text, SGuid& guid) {
  if (text.size() != 36) return false;
  SGuid read;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < 36;) {
    if (IsDash(i)) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    // Runs between dashes have even lengths, so i + 1 stays within the text.
    int high = HexValue(text[i]), low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    read.Bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  // Assigned only once the whole text is read, so a failed parse leaves the caller's value
  // unchanged.
  guid = read;
  return true;
}

std::string SGuid::ToString() const {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[Bytes[i] >> 4];
    text += kHex[Bytes[i] & 15];
  }
  return text;
}

}  // namespace nuvra_wave
