// Conversions at the file boundary of the text file class: UTF-8 checks,
// UTF-16 little endian and the ANSI code page (Windows-1252).
#pragma once

#include <string>
#include <string_view>

namespace duvodi::encoding {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// True when every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// UTF-8 to UTF-16 little-endian bytes; malformed input becomes U+FFFD.
std::string Utf8ToUtf16le(std::string_view utf8);
// UTF-16 little-endian bytes to UTF-8; a lone surrogate becomes U+FFFD and a
// trailing odd byte is dropped.
std::string Utf16leToUtf8(std::string_view bytes);
// Malformed sequences replaced by U+FFFD; well-formed input is returned as is.
std::string SanitiseUtf8(std::string_view bytes);

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined
// become the control characters of the same number, as Windows maps them.
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 to Windows-1252. Letters followed by a combining accent are composed
// first where the code page has the composed letter; every character without
// a counterpart becomes "#". False (and `ansi` empty) when `utf8` is not
// well-formed or the converter is missing.
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi);

}  // namespace duvodi::encoding
