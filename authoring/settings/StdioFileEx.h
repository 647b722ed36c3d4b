// A line-oriented text file that reads UTF-16 (with byte-order mark), UTF-8
// and ANSI (Windows-1252) files and writes any of the three. Lines are UTF-8
// inside the program whatever the file holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace duvodi {

class CStdioFileEx {
 public:
  // The open flags keep the framework's numbers, so callers' flag words stay valid.
  enum OpenFlags : std::uint32_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    modeWriteUtf16 = 0x20000,  // lines written as UTF-16 LE, FF FE first at position 0
    modeWriteUtf8 = 0x40000,   // lines written as UTF-8, never a byte-order mark
  };
  enum Encoding : std::int16_t {
    kPlain = 0,      // not examined, or ANSI
    kUtf16 = 1,      // UTF-16 little endian with byte-order mark
    kUtf8 = 2,       // UTF-8
    kUndecided = 3,  // no byte-order mark: decided while reading
  };
  enum class SeekFrom { begin, current, end };

  CStdioFileEx();
  // Opens at once; IsOpen() and LastError() tell whether it worked.
  CStdioFileEx(const std::string& path, std::uint32_t openFlags);
  virtual ~CStdioFileEx();
  CStdioFileEx(const CStdioFileEx&) = delete;
  CStdioFileEx& operator=(const CStdioFileEx&) = delete;

  // False, with the reason in LastError() (and `error` when given), when the
  // file cannot be opened.
  bool Open(const std::string& path, std::uint32_t openFlags, std::string* error = nullptr);
  bool IsOpen() const { return m_file != nullptr; }
  void Close();

  // The next line without its line end, as UTF-8. A file in binary mode is
  // read as UTF-16 units; in text mode as UTF-8 or ANSI by the encoding.
  // False at the end of the file, and on a read error (then LastError() is
  // not empty).
  bool ReadString(std::string& line);
  // Writes `text` (UTF-8) in the encoding chosen at open; adds no line end.
  // False on a write error, or when the text cannot be converted to the ANSI
  // code page (then nothing is written).
  bool WriteString(std::string_view text);

  // Decides the reading encoding at open: a text-mode file opened neither for
  // creation nor for writing is examined, and a UTF-16 one is read in binary
  // mode. Returns the adjusted flags, also left in `openFlags`.
  std::uint32_t PrepareOpenFlags(const std::string& path, std::uint32_t& openFlags);
  // By the byte-order mark at the start of the file: FF FE gives kUtf16,
  // EF BB BF kUtf8, anything else kUndecided; an empty or unreadable file kPlain.
  static std::int16_t DetectEncoding(const std::string& path);

  std::int64_t GetPosition() const;
  bool Seek(std::int64_t offset, SeekFrom from = SeekFrom::begin);
  std::int64_t GetLength() const;

  std::int16_t GetEncoding() const { return m_encoding; }
  std::uint32_t GetOpenFlags() const { return m_openFlags; }
  const std::string& GetFilePath() const { return m_path; }
  const std::string& LastError() const { return m_lastError; }

 private:
  bool ReadRawLine(std::string& bytes);
  bool ReadUtf16Line(std::string& bytes);
  std::string DecodeTextLine(const std::string& bytes);
  bool WriteBytes(std::string_view bytes);
  void SetError(const std::string& what, int err);

  std::FILE* m_file = nullptr;
  std::int16_t m_encoding = kPlain;
  std::uint32_t m_openFlags = 0;
  std::int32_t m_undecidedLines = 0;
  std::string m_path;
  std::string m_lastError;
};

}  // namespace duvodi
