#include "entry/core/StdioFileEx.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/encoding/TextEncoding.h"

namespace nuvraentry {

namespace enc = platform::encoding;

namespace {

// One code point of well-formed UTF-8 at `i`; its length in `n`.
std::string_view NextChar(std::string_view text, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return text.substr(i, std::min(n, text.size() - i));
}

}  // namespace

CStdioFileEx::CStdioFileEx() { m_buffer.reserve(4096); }

CStdioFileEx::~CStdioFileEx() { Close(); }

bool CStdioFileEx::Fail(const std::string& what) {
  m_lastError = what + " (" + m_path + ")";
  return false;
}

void CStdioFileEx::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

bool CStdioFileEx::Open(const std::string& path, std::uint32_t flags) {
  Close();
  m_path = path;
  m_unicode = (flags & modeUnicode) != 0;
  flags = (flags & ~static_cast<std::uint32_t>(typeText)) | typeBinary;
  m_openFlags = flags;
  const bool write = (flags & (modeWrite | modeReadWrite)) != 0;
  const bool create = (flags & modeCreate) != 0;
  const char* mode = "rb";
  if (create && !(flags & modeNoTruncate)) mode = (flags & modeReadWrite) ? "w+b" : "wb";
  else if (write || create) mode = "r+b";
  m_file = std::fopen(path.c_str(), mode);
  if (!m_file && create) m_file = std::fopen(path.c_str(), (flags & modeReadWrite) ? "w+b" : "wb");
  if (!m_file) return Fail(std::strerror(errno));
  if (!write && !create) {
    unsigned char bom[2] = {0, 0};
    if (std::fread(bom, 1, 2, m_file) == 2 && bom[0] == 0xFF && bom[1] == 0xFE) m_unicode = true;
    std::fseek(m_file, 0, SEEK_SET);
  }
  m_atStart = true;
  return true;
}

bool CStdioFileEx::Convert(std::string_view text, int codePage, char replacement, std::string& bytes) {
  bytes.clear();
  const std::string clean = enc::SanitiseUtf8(text);
  if (codePage == kUtf8CodePage) {
    bytes = clean;
    return true;
  }
  if ((codePage == kAnsiCodePage || codePage == 1252) && replacement == '#') return enc::Utf8ToAnsi(clean, bytes);
  const std::string name = "CP" + std::to_string(codePage == kAnsiCodePage ? 1252 : codePage);
  iconv_t cd = ::iconv_open(name.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char out[16];
  for (std::size_t i = 0; i < clean.size();) {
    const std::string_view ch = NextChar(clean, i);
    i += ch.size();
    char* in = const_cast<char*>(ch.data());
    std::size_t inLeft = ch.size(), outLeft = sizeof out;
    char* o = out;
    if (::iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
      bytes += replacement;
    } else {
      bytes.append(out, static_cast<std::size_t>(o - out));
    }
  }
  ::iconv_close(cd);
  return true;
}

bool CStdioFileEx::WriteString(std::string_view text) {
  if (!m_file) return Fail("the file is not open");
  const bool utf16 = (m_openFlags & modeUnicode) != 0;
  if (m_writeBOM && std::ftell(m_file) == 0) {
    if (utf16) std::fwrite("\xFF\xFE", 1, 2, m_file);
    else if (m_codePage == kUtf8CodePage) std::fwrite("\xEF\xBB\xBF", 1, 3, m_file);
  }
  if (utf16) m_buffer = enc::Utf8ToUtf16le(text);
  else if (!Convert(text, m_codePage, m_replacement, m_buffer)) return Fail("no converter for code page " + std::to_string(m_codePage));
  if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
    return Fail(std::strerror(errno));
  return true;
}

bool CStdioFileEx::ReadString(std::string& line) {
  line.clear();
  if (!m_file) return false;
  if (m_atStart) {
    m_atStart = false;
    const std::size_t skip = m_unicode ? 2 : m_codePage == kUtf8CodePage ? 3 : 0;
    if (skip && ::ftello(m_file) == 0) {
      unsigned char head[3] = {0, 0, 0};
      const std::size_t got = std::fread(head, 1, skip, m_file);
      const bool bom = got == skip && (m_unicode ? head[0] == 0xFF && head[1] == 0xFE
                                                 : head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF);
      if (!bom) std::fseek(m_file, -static_cast<long>(got), SEEK_CUR);
    }
  }
  std::string raw;
  bool any = false;
  if (m_unicode) {
    int a, b;
    while ((a = std::fgetc(m_file)) != EOF && (b = std::fgetc(m_file)) != EOF) {
      any = true;
      if (a == '\n' && b == 0) break;
      raw += static_cast<char>(a);
      raw += static_cast<char>(b);
    }
    if (raw.size() >= 2 && raw[raw.size() - 2] == '\r' && raw.back() == 0) raw.resize(raw.size() - 2);
    line = enc::Utf16leToUtf8(raw);
  } else {
    int c;
    while ((c = std::fgetc(m_file)) != EOF) {
      any = true;
      if (c == '\n') break;
      raw += static_cast<char>(c);
    }
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    line = m_codePage == kUtf8CodePage || enc::IsValidUtf8(raw) ? enc::SanitiseUtf8(raw) : enc::AnsiToUtf8(raw);
  }
  return any;
}

std::int64_t CStdioFileEx::GetPosition() {
  if (!m_file) return Fail("invalid file"), -1;
  const auto p = ::ftello(m_file);
  if (p < 0) return Fail("bad seek"), -1;
  return p;
}

std::int64_t CStdioFileEx::Seek(std::int64_t offset, int from) {
  if (!m_file) return Fail("invalid file"), -1;
  if (::fseeko(m_file, static_cast<off_t>(offset), from) != 0) return Fail("bad seek"), -1;
  m_atStart = true;
  return GetPosition();
}

std::int64_t CStdioFileEx::GetLength() {
  const std::int64_t here = GetPosition();
  if (here < 0) return -1;
  if (::fseeko(m_file, 0, SEEK_END) != 0) return Fail("bad seek"), -1;
  const std::int64_t end = GetPosition();
  ::fseeko(m_file, static_cast<off_t>(here), SEEK_SET);
  return end;
}

}  // namespace nuvraentry
