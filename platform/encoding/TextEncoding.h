// Text conversions at the file boundary, one converter for the suite: UTF-8
// checks, UTF-16 and the ANSI code page (Windows-1252), on whole strings or
// on a stream of bytes.
#pragma once

#include <string>
#include <string_view>

namespace platform::encoding {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// True when every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// Decodes one code point at bytes[pos], strictly (no overlong forms, no
// surrogates); false on a malformed sequence, in which case pos moves past
// the first byte only.
bool NextCodePoint(std::string_view bytes, std::size_t& pos, char32_t& cp);
// Appends the UTF-8 form of `c`.
void AppendUtf8(std::string& out, char32_t c);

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

// The encodings a stream is decoded from.
enum class Source { Utf8, Utf16le, Utf16be, Windows1252 };

// Decodes a stream one byte at a time, strictly: a malformed sequence is a
// fault, never replaced, so a reader can stop and name the place.
class StreamDecoder {
 public:
  enum class Step {
    Char,     // a character is complete
    More,     // the character needs more bytes
    Invalid,  // a byte no character can hold, or a lone UTF-16 surrogate
    Cut,      // a UTF-8 sequence broken by a byte that does not continue it
  };
  explicit StreamDecoder(Source source) : m_source(source) {}
  Source GetSource() const { return m_source; }
  Step Push(unsigned char byte, char32_t& cp);
  // At the stream's end: Char when nothing is half read; Cut for a partial
  // UTF-8 sequence or UTF-16 unit; Invalid for a high surrogate left alone.
  Step Finish() const;

 private:
  Source m_source;
  char32_t m_cp = 0, m_min = 0;
  int m_left = 0;          // UTF-8 continuation bytes still due
  int m_bytes = 0;         // UTF-16: bytes of the current unit
  char32_t m_unit = 0, m_high = 0;  // UTF-16: the unit read, a pending high surrogate
};

}  // namespace platform::encoding
