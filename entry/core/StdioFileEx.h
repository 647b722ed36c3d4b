// NuvraEntry's text file: text (UTF-8 inside the program) written in the
// file's encoding: UTF-16 LE when opened with modeUnicode, else the code
// page (-1: the system's ANSI code page, Windows-1252 here; 65001 UTF-8),
// with the replacement character for what the code page lacks. Line ends
// are written as the caller gives them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace nuvraentry {

class CStdioFileEx {
 public:
  enum OpenFlags : std::uint32_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    modeUnicode = 0x200000,  // bit 21: a UTF-16 file
  };
  static constexpr int kAnsiCodePage = -1;
  static constexpr int kUtf8CodePage = 65001;

  CStdioFileEx();
  virtual ~CStdioFileEx();
  CStdioFileEx(const CStdioFileEx&) = delete;
  CStdioFileEx& operator=(const CStdioFileEx&) = delete;

  // Text mode is always turned into raw mode. A file opened for reading
  // only is examined for a UTF-16 byte-order mark.
  virtual bool Open(const std::string& path, std::uint32_t flags);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }
  // False on a write failure or a text the code page cannot take at all.
  virtual bool WriteString(std::string_view text);
  // The next line without CR LF, as UTF-8; false at the end.
  virtual bool ReadString(std::string& line);
  // -1 (with the last error) when there is no file or the stream fails.
  virtual std::int64_t GetPosition();
  virtual std::int64_t Seek(std::int64_t offset, int from);
  virtual std::int64_t GetLength();

  bool IsUnicode() const { return m_unicode; }
  std::uint32_t GetOpenFlags() const { return m_openFlags; }
  const std::string& GetLastError() const { return m_lastError; }
  // `text` in the code page, `replacement` for what it lacks; false when
  // the code page has no converter.
  static bool Convert(std::string_view text, int codePage, char replacement, std::string& bytes);

  int m_codePage = kAnsiCodePage;
  char m_replacement = '#';
  bool m_writeBOM = true;

 private:
  bool Fail(const std::string& what);

  std::FILE* m_file = nullptr;
  std::string m_path;
  std::string m_lastError;
  std::uint32_t m_openFlags = 0;
  bool m_unicode = false;
  bool m_atStart = true;
  std::string m_buffer;  // the conversion's bytes, reused between lines
};

}  // namespace nuvraentry
