// The text files of the map-driven exports and imports. The writer streams
// into a file beside its target and renames it over the target only when
// the whole file is written, so a failed or killed export leaves the old
// file whole. The reader takes what the writers write: UTF-16LE with FF FE,
// UTF-8 with or without its signature, or Windows-1252.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace nuvratools {

// Removes the work files of writers killed before their rename: those of
// the folder older than one hour whose process is gone. Gives their count.
int RemoveStaleWorkFiles(const std::string& folder);

class CTextFileWriter {
 public:
  enum Encoding { kAnsi, kUtf8, kUtf16, kUtf16NoBom };
  CTextFileWriter() = default;
  ~CTextFileWriter();  // an uncommitted file is removed
  CTextFileWriter(const CTextFileWriter&) = delete;
  CTextFileWriter& operator=(const CTextFileWriter&) = delete;

  bool Open(const std::string& target, Encoding encoding);
  // UTF-8 text, converted; no line end is added.
  void Write(const std::string& text);
  bool Commit();  // flushes, renames over the target
  const std::string& GetLastError() const { return m_error; }

 private:
  std::FILE* m_file = nullptr;
  std::string m_target, m_temp, m_error, m_buffer;
  Encoding m_encoding = kUtf8;
  bool m_failed = false;
};

class CTextFileReader {
 public:
  CTextFileReader() = default;
  ~CTextFileReader();
  CTextFileReader(const CTextFileReader&) = delete;
  CTextFileReader& operator=(const CTextFileReader&) = delete;

  // With utf16WithoutMark, a file that starts with a character and a zero
  // byte (UTF-16LE without its signature) is read as UTF-16LE.
  bool Open(const std::string& path, bool utf16WithoutMark = false);
  // The next line without its CR LF (or lone CR or LF), as UTF-8; false at
  // the end. `bytes` gets the raw bytes the line took, ends included.
  bool ReadLine(std::string& line, std::int64_t* bytes = nullptr);
  // A line longer than `bytes` (0: no limit) ends the reading: ReadLine
  // gives false and GetLastError says which line.
  void SetMaxLineBytes(std::size_t bytes) { m_maxLine = bytes; }
  // With a separator, a line longer than the limit is not an end: ReadLine
  // gives it as an empty line flagged long, having read it through without
  // holding it, and counts its fields (its separators plus one).
  void SkipLongLines(std::string_view separatorUtf8) { m_skipSeparator.assign(separatorUtf8); }
  bool LastLineWasLong() const { return m_long; }
  std::uint64_t LongLineFields() const { return m_longFields; }
  std::int64_t Length() const { return m_length; }
  const std::string& GetLastError() const { return m_error; }

 private:
  bool Fill();
  bool SkipLine(std::int64_t& taken);
  std::FILE* m_file = nullptr;
  std::string m_buf;
  std::size_t m_pos = 0;
  bool m_eof = false;
  enum Kind { kAnsi, kUtf8, kUtf16 } m_kind = kAnsi;
  int m_ansiLines = 0;
  std::int64_t m_length = 0;
  std::string m_error;
  std::size_t m_maxLine = 0;
  std::int64_t m_lines = 0;
  std::string m_skipSeparator;
  bool m_long = false;
  std::uint64_t m_longFields = 0;
};

}  // namespace nuvratools

namespace nuvratools {
// Characters of a UTF-8 text and back (the record positions count characters).
std::u32string Utf8ToChars(std::string_view utf8);
std::string CharsToUtf8(std::u32string_view chars);
}  // namespace nuvratools
