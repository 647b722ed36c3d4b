#include "authoring/settings/StdioFileEx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/encoding/TextEncoding.h"

namespace duvodi {

namespace encoding = platform::encoding;

namespace {

// After this many plain ASCII lines a file without byte-order mark is taken
// as ANSI and no more lines are examined.
constexpr std::int32_t kMaxUndecidedLines = 500;

constexpr std::uint32_t kAccessMask = 0x0003;

void StripLineEnd(std::string& line) {
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
    line.resize(line.size() - 2);
  else if (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
    line.pop_back();
}

}  // namespace

CStdioFileEx::CStdioFileEx() = default;

CStdioFileEx::CStdioFileEx(const std::string& path, std::uint32_t openFlags) {
  Open(path, openFlags);
}

CStdioFileEx::~CStdioFileEx() { Close(); }

void CStdioFileEx::SetError(const std::string& what, int err) {
  m_lastError = what + " \"" + m_path + "\": " + std::strerror(err);
}

std::int16_t CStdioFileEx::DetectEncoding(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (!f) return kPlain;
  unsigned char b[3] = {0, 0, 0};
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  if (n == 0) return kPlain;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return kUtf16;
  // A mark counts only when all its bytes are there: EF BB alone is text.
  if (n == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return kUtf8;
  return kUndecided;
}

std::uint32_t CStdioFileEx::PrepareOpenFlags(const std::string& path, std::uint32_t& openFlags) {
  m_encoding = kPlain;
  if ((openFlags & typeText) && !(openFlags & (modeCreate | modeWrite))) {
    m_encoding = DetectEncoding(path);
    if (m_encoding == kUtf16) openFlags = (openFlags & ~std::uint32_t{typeText}) | typeBinary;
  }
  m_openFlags = openFlags;
  return openFlags;
}

bool CStdioFileEx::Open(const std::string& path, std::uint32_t openFlags, std::string* error) {
  Close();
  m_path = path;
  m_lastError.clear();
  PrepareOpenFlags(path, openFlags);
  m_undecidedLines = 0;

  int access = O_RDONLY;
  const char* mode = "rb";
  switch (openFlags & kAccessMask) {
    case modeWrite:
      access = O_WRONLY, mode = "wb";
      break;
    case modeReadWrite:
      access = O_RDWR, mode = "r+b";
      break;
    default:
      break;
  }
  int oflags = access | O_CLOEXEC;
  if (openFlags & modeCreate) oflags |= O_CREAT | ((openFlags & modeNoTruncate) ? 0 : O_TRUNC);

  int fd = ::open(path.c_str(), oflags, 0666);
  if (fd < 0) {
    SetError("Cannot open the file", errno);
  } else {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      SetError("Cannot open the file", EISDIR);
      ::close(fd);
    } else if (!(m_file = ::fdopen(fd, mode))) {
      SetError("Cannot open the file", errno);
      ::close(fd);
    }
  }
  if (!m_file && error) *error = m_lastError;
  return m_file != nullptr;
}

void CStdioFileEx::Close() {
  if (m_file) {
    if (std::fclose(m_file) != 0) SetError("Cannot close the file", errno);
    m_file = nullptr;
  }
}

bool CStdioFileEx::ReadRawLine(std::string& bytes) {
  bytes.clear();
  int c;
  while ((c = std::getc(m_file)) != EOF) {
    bytes += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !bytes.empty();
}

bool CStdioFileEx::ReadUtf16Line(std::string& bytes) {
  bytes.clear();
  for (;;) {
    int lo = std::getc(m_file);
    if (lo == EOF) break;
    int hi = std::getc(m_file);
    if (hi == EOF) break;  // a trailing odd byte is no character
    bytes += static_cast<char>(lo);
    bytes += static_cast<char>(hi);
    if (lo == '\n' && hi == 0) break;
  }
  return !bytes.empty();
}

std::string CStdioFileEx::DecodeTextLine(const std::string& bytes) {
  if (m_encoding == kUtf8) return encoding::SanitiseUtf8(bytes);
  if (m_encoding == kUndecided) {
    if (encoding::IsAscii(bytes)) {
      if (++m_undecidedLines > kMaxUndecidedLines) m_encoding = kPlain;
      return bytes;
    }
    // Only well-formed UTF-8 makes the file UTF-8; any other high byte proves
    // it is ANSI, and it stays ANSI for the lines that follow.
    if (encoding::IsValidUtf8(bytes)) {
      m_encoding = kUtf8;
      return bytes;
    }
    m_encoding = kPlain;
  }
  return encoding::AnsiToUtf8(bytes);
}

bool CStdioFileEx::ReadString(std::string& line) {
  line.clear();
  if (!m_file) return false;
  if (std::ftell(m_file) == 0 && (m_encoding == kUtf16 || m_encoding == kUtf8))
    std::fseek(m_file, m_encoding == kUtf16 ? 2 : 3, SEEK_SET);

  std::string bytes;
  bool binary = (m_openFlags & typeBinary) != 0;
  bool read = binary ? ReadUtf16Line(bytes) : ReadRawLine(bytes);
  if (std::ferror(m_file)) {
    SetError("Cannot read the file", errno ? errno : EIO);
    return false;
  }
  if (!read) return false;
  line = binary ? encoding::Utf16leToUtf8(bytes) : DecodeTextLine(bytes);
  StripLineEnd(line);
  return true;
}

bool CStdioFileEx::WriteBytes(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
    SetError("Cannot write the file", errno ? errno : EIO);
    return false;
  }
  return true;
}

bool CStdioFileEx::WriteString(std::string_view text) {
  if (!m_file) {
    m_lastError = "The file is not open";
    return false;
  }
  if (m_openFlags & modeWriteUtf16) {
    if (std::ftell(m_file) == 0 && !WriteBytes("\xFF\xFE")) return false;
    return WriteBytes(encoding::Utf8ToUtf16le(text));
  }
  if (m_openFlags & modeWriteUtf8) return WriteBytes(text);
  std::string ansi;
  if (!encoding::Utf8ToAnsi(text, ansi)) {
    m_lastError = "The text cannot be converted to the ANSI code page";
    return false;
  }
  return WriteBytes(ansi);
}

std::int64_t CStdioFileEx::GetPosition() const {
  return m_file ? static_cast<std::int64_t>(::ftello(m_file)) : -1;
}

bool CStdioFileEx::Seek(std::int64_t offset, SeekFrom from) {
  if (!m_file) return false;
  int whence = from == SeekFrom::begin ? SEEK_SET : from == SeekFrom::current ? SEEK_CUR : SEEK_END;
  if (::fseeko(m_file, static_cast<off_t>(offset), whence) != 0) {
    SetError("Cannot seek in the file", errno);
    return false;
  }
  return true;
}

std::int64_t CStdioFileEx::GetLength() const {
  if (!m_file) return -1;
  std::fflush(m_file);
  struct stat st {};
  if (::fstat(::fileno(m_file), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace duvodi
