// CArchiveVersion: a versioned binary archive over a byte stream.
//
// Byte layout (fixed; version it through m_version, never change it):
//  - scalars little-endian: bool and 8-bit as 1 byte, 16/32/64-bit as 2/4/8
//    bytes, double as IEEE-754 binary64;
//  - counts (WriteCount): 16-bit, or 0xFFFF then 32-bit when >= 0xFFFF;
//  - texts in the framework's Unicode form: 0xFF, 0xFFFE (Unicode marker),
//    then the length in UTF-16 code units (byte < 0xFF; else 0xFF + 16-bit <
//    0xFFFF; else 0xFFFF + 32-bit), then the code units; UTF-8 in memory;
//  - objects with class tags: 0x0000 null; first object of a class: 0xFFFF,
//    16-bit schema, 16-bit name length, ASCII name, then the object; later
//    objects of that class: 0x8000 | class index (or 0x7FFF + 32-bit
//    0x80000000 | index above 0x7FFE). Indexes count classes and objects from
//    1 in writing order, as the framework does.
// A stream that ends early, names an unknown class, has a bad tag or a
// schema other than the class's throws CArchiveException.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nuvcmn/Objet.h"

class CArchiveException : public std::runtime_error {
 public:
  enum Cause { none = 0, generic = 1, badIndex = 3, badClass = 4, badSchema = 5, endOfFile = 7,
               writeFailed = 8 };
  CArchiveException(Cause cause, const std::string& message)
      : std::runtime_error(message), m_cause(cause) {}
  Cause m_cause;
};

// The byte stream under an archive.
class CArchiveStream {
 public:
  virtual ~CArchiveStream() = default;
  // Reads up to `size` bytes; returns how many were read (0 at the end).
  virtual std::size_t Read(void* data, std::size_t size) = 0;
  // Writes all bytes or throws CArchiveException(writeFailed).
  virtual void Write(const void* data, std::size_t size) = 0;
};

// A stream over a byte buffer in memory (clipboards, drag and drop).
class CMemoryArchiveStream : public CArchiveStream {
 public:
  CMemoryArchiveStream() = default;
  explicit CMemoryArchiveStream(std::string bytes) : m_bytes(std::move(bytes)) {}
  std::size_t Read(void* data, std::size_t size) override;
  void Write(const void* data, std::size_t size) override;
  const std::string& GetBytes() const { return m_bytes; }
  std::string TakeBytes() { return std::move(m_bytes); }
  void Rewind() { m_pos = 0; }

 private:
  std::string m_bytes;
  std::size_t m_pos = 0;
};

// A stream over a file (campaign archive, portfolio file).
class CFileArchiveStream : public CArchiveStream {
 public:
  // mode: "rb" to read, "wb" to write. IsOpen() tells whether it opened.
  CFileArchiveStream(const std::string& path, const char* mode);
  ~CFileArchiveStream() override;
  bool IsOpen() const { return m_file != nullptr; }
  std::size_t Read(void* data, std::size_t size) override;
  void Write(const void* data, std::size_t size) override;
  void Close();  // flushes; throws on a failed write

 private:
  std::FILE* m_file = nullptr;
};

class CArchiveVersion {
 public:
  enum Mode { store = 0, load = 1 };

  // `stream` is not owned and must outlive the archive. `bufferSize` is kept
  // for the callers' form (4096); the archive buffers its writes itself.
  CArchiveVersion(CArchiveStream* stream, int mode, int bufferSize = 4096, void* buffer = nullptr);
  ~CArchiveVersion();  // flushes a storing archive (never throws)
  CArchiveVersion(const CArchiveVersion&) = delete;
  CArchiveVersion& operator=(const CArchiveVersion&) = delete;

  // The version the reader and writer agree on (file version major*100+minor).
  int m_version = 0;
  int GetVersion() const { return m_version; }
  void SetVersion(int version) { m_version = version; }

  bool IsStoring() const { return m_mode == store; }
  bool IsLoading() const { return m_mode == load; }

  // Writes the buffered bytes to the stream (throws on a failed write).
  void Flush();
  // Flushes; a storing archive must be closed (or destroyed) before its bytes are used.
  void Close();

  // Raw bytes.
  void Write(const void* data, std::size_t size);
  void Read(void* data, std::size_t size);  // throws endOfFile when short

  // Scalars.
  CArchiveVersion& operator<<(bool v);
  CArchiveVersion& operator<<(std::int8_t v);
  CArchiveVersion& operator<<(std::uint8_t v);
  CArchiveVersion& operator<<(std::int16_t v);
  CArchiveVersion& operator<<(std::uint16_t v);
  CArchiveVersion& operator<<(std::int32_t v);
  CArchiveVersion& operator<<(std::uint32_t v);
  CArchiveVersion& operator<<(std::int64_t v);
  CArchiveVersion& operator<<(std::uint64_t v);
  CArchiveVersion& operator<<(float v);
  CArchiveVersion& operator<<(double v);
  CArchiveVersion& operator>>(bool& v);
  CArchiveVersion& operator>>(std::int8_t& v);
  CArchiveVersion& operator>>(std::uint8_t& v);
  CArchiveVersion& operator>>(std::int16_t& v);
  CArchiveVersion& operator>>(std::uint16_t& v);
  CArchiveVersion& operator>>(std::int32_t& v);
  CArchiveVersion& operator>>(std::uint32_t& v);
  CArchiveVersion& operator>>(std::int64_t& v);
  CArchiveVersion& operator>>(std::uint64_t& v);
  CArchiveVersion& operator>>(float& v);
  CArchiveVersion& operator>>(double& v);

  // Texts (UTF-8 in memory, the framework's Unicode form on the wire).
  CArchiveVersion& operator<<(const std::string& text);
  CArchiveVersion& operator<<(const char* text) { return *this << std::string(text); }
  CArchiveVersion& operator>>(std::string& text);
  void WriteString(std::string_view text);
  std::string ReadString();

  // Element counts.
  void WriteCount(std::uint32_t count);
  std::uint32_t ReadCount();

  // Objects with class tags. Writing: the class identification, then the
  // object's Serialize. Reading: creates the object by class name and lets it
  // read itself; nullptr for a null tag.
  void WriteObject(const CObjet* object);
  std::unique_ptr<CObjet> ReadObject(const CRuntimeClass* expected = nullptr);
  CArchiveVersion& operator<<(const CObjet* object) { WriteObject(object); return *this; }
  // Reads an object that must be a T (throws badClass otherwise).
  template <class T>
  std::unique_ptr<T> ReadObjectOf() {
    std::unique_ptr<CObjet> o = ReadObject(&T::ThisClass());
    if (!o) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(o.release()));
  }

  // Store: the count, then each class-tagged object. Load: the same, creating
  // each object (replaces the array's content). T must be CObjet-derived and
  // declare NUV_DECLARE_SERIAL.
  template <class T>
  void SerializeArray(ObArray<T>& array) {
    if (IsStoring()) {
      WriteCount(static_cast<std::uint32_t>(array.size()));
      for (const auto& p : array) WriteObject(p.get());
    } else {
      std::uint32_t n = ReadCount();
      array.clear();
      array.reserve(n < 65536 ? n : 65536);
      for (std::uint32_t i = 0; i < n; ++i) array.push_back(ReadObjectOf<T>());
    }
  }

 private:
  void Need(std::size_t size);

  CArchiveStream* m_stream;
  int m_mode;
  std::string m_buffer;      // pending writes
  std::size_t m_bufferPos = 0;
  std::size_t m_bufferEnd = 0;
  std::vector<char> m_readBuffer;
  // Class tags.
  std::uint32_t m_mapCount = 1;
  std::unordered_map<const CRuntimeClass*, std::uint32_t> m_storeClasses;
  std::vector<const CRuntimeClass*> m_loadClasses;  // index -> class (nullptr for objects)
};
