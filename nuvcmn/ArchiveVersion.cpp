#include "nuvcmn/ArchiveVersion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "nuvcmn/StaticTools.h"

namespace {

constexpr std::uint16_t kNullTag = 0;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kMaxMapCount = 0x3FFFFFFE;
constexpr std::size_t kFlushSize = 1 << 16;

template <class T>
void PutLE(std::string& out, T v) {
  using U = std::make_unsigned_t<T>;
  U u = static_cast<U>(v);
  for (std::size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace

// ---- Streams -----------------------------------------------------------

std::size_t CMemoryArchiveStream::Read(void* data, std::size_t size) {
  std::size_t n = std::min(size, m_bytes.size() - m_pos);
  std::memcpy(data, m_bytes.data() + m_pos, n);
  m_pos += n;
  return n;
}

void CMemoryArchiveStream::Write(const void* data, std::size_t size) {
  m_bytes.append(static_cast<const char*>(data), size);
}

CFileArchiveStream::CFileArchiveStream(const std::string& path, const char* mode)
    : m_file(std::fopen(path.c_str(), mode)) {}

CFileArchiveStream::~CFileArchiveStream() {
  if (m_file) std::fclose(m_file);
}

std::size_t CFileArchiveStream::Read(void* data, std::size_t size) {
  return m_file ? std::fread(data, 1, size, m_file) : 0;
}

void CFileArchiveStream::Write(const void* data, std::size_t size) {
  if (!m_file || std::fwrite(data, 1, size, m_file) != size)
    throw CArchiveException(CArchiveException::writeFailed, "cannot write the archive file");
}

void CFileArchiveStream::Close() {
  if (!m_file) return;
  int rc = std::fclose(m_file);
  m_file = nullptr;
  if (rc != 0) throw CArchiveException(CArchiveException::writeFailed, "cannot write the archive file");
}

// ---- Archive -------------------------------------------------------------

CArchiveVersion::CArchiveVersion(CArchiveStream* stream, int mode, int, void*)
    : m_stream(stream), m_mode(mode == load ? load : store) {
  m_loadClasses.push_back(nullptr);  // index 0 = null
}

CArchiveVersion::~CArchiveVersion() {
  try {
    if (IsStoring()) Flush();
  } catch (...) {
  }
}

void CArchiveVersion::Flush() {
  if (IsStoring() && !m_buffer.empty()) {
    m_stream->Write(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
  }
}

void CArchiveVersion::Close() { Flush(); }

void CArchiveVersion::Write(const void* data, std::size_t size) {
  m_buffer.append(static_cast<const char*>(data), size);
  if (m_buffer.size() >= kFlushSize) Flush();
}

void CArchiveVersion::Need(std::size_t size) {
  if (m_bufferEnd - m_bufferPos >= size) return;
  // Move the rest to the front and fill.
  std::size_t rest = m_bufferEnd - m_bufferPos;
  if (m_readBuffer.size() < size + kFlushSize) m_readBuffer.resize(size + kFlushSize);
  std::memmove(m_readBuffer.data(), m_readBuffer.data() + m_bufferPos, rest);
  m_bufferPos = 0;
  m_bufferEnd = rest;
  while (m_bufferEnd < size) {
    std::size_t n = m_stream->Read(m_readBuffer.data() + m_bufferEnd, m_readBuffer.size() - m_bufferEnd);
    if (n == 0) throw CArchiveException(CArchiveException::endOfFile, "the archive ends early");
    m_bufferEnd += n;
  }
}

void CArchiveVersion::Read(void* data, std::size_t size) {
  // Large reads go in pieces so that a huge claimed size fails at the real end.
  char* out = static_cast<char*>(data);
  while (size > 0) {
    std::size_t piece = std::min<std::size_t>(size, kFlushSize);
    Need(piece);
    std::memcpy(out, m_readBuffer.data() + m_bufferPos, piece);
    m_bufferPos += piece;
    out += piece;
    size -= piece;
  }
}

#define NUV_ARCHIVE_SCALAR(T)                                  \
  CArchiveVersion& CArchiveVersion::operator<<(T v) {          \
    std::string b;                                             \
    PutLE(b, v);                                               \
    Write(b.data(), b.size());                                 \
    return *this;                                              \
  }                                                            \
  CArchiveVersion& CArchiveVersion::operator>>(T& v) {         \
    unsigned char b[sizeof(T)];                                \
    Read(b, sizeof b);                                         \
    std::make_unsigned_t<T> u = 0;                             \
    for (std::size_t i = 0; i < sizeof(T); ++i)                \
      u |= static_cast<std::make_unsigned_t<T>>(b[i]) << (8 * i); \
    v = static_cast<T>(u);                                     \
    return *this;                                              \
  }

NUV_ARCHIVE_SCALAR(std::int8_t)
NUV_ARCHIVE_SCALAR(std::uint8_t)
NUV_ARCHIVE_SCALAR(std::int16_t)
NUV_ARCHIVE_SCALAR(std::uint16_t)
NUV_ARCHIVE_SCALAR(std::int32_t)
NUV_ARCHIVE_SCALAR(std::uint32_t)
NUV_ARCHIVE_SCALAR(std::int64_t)
NUV_ARCHIVE_SCALAR(std::uint64_t)
#undef NUV_ARCHIVE_SCALAR

CArchiveVersion& CArchiveVersion::operator<<(bool v) { return *this << static_cast<std::uint8_t>(v ? 1 : 0); }
CArchiveVersion& CArchiveVersion::operator>>(bool& v) {
  std::uint8_t b;
  *this >> b;
  v = b != 0;
  return *this;
}
CArchiveVersion& CArchiveVersion::operator<<(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  return *this << u;
}
CArchiveVersion& CArchiveVersion::operator>>(float& v) {
  std::uint32_t u;
  *this >> u;
  float f;
  std::memcpy(&f, &u, 4);
  // No model value is NaN or infinite: such a real is damage (NaN would make
  // the model unequal to itself).
  if (!std::isfinite(f)) throw CArchiveException(CArchiveException::generic, "a real in the archive is not finite");
  v = f;
  return *this;
}
CArchiveVersion& CArchiveVersion::operator<<(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  return *this << u;
}
CArchiveVersion& CArchiveVersion::operator>>(double& v) {
  std::uint64_t u;
  *this >> u;
  double d;
  std::memcpy(&d, &u, 8);
  if (!std::isfinite(d)) throw CArchiveException(CArchiveException::generic, "a real in the archive is not finite");
  v = d;
  return *this;
}

void CArchiveVersion::WriteCount(std::uint32_t count) {
  if (count < 0xFFFF) {
    *this << static_cast<std::uint16_t>(count);
  } else {
    *this << static_cast<std::uint16_t>(0xFFFF) << count;
  }
}

std::uint32_t CArchiveVersion::ReadCount() {
  std::uint16_t w;
  *this >> w;
  if (w != 0xFFFF) return w;
  std::uint32_t d;
  *this >> d;
  return d;
}

void CArchiveVersion::WriteString(std::string_view text) {
  std::u16string u = CStaticTools::ToUTF16(text);
  std::uint32_t n = static_cast<std::uint32_t>(u.size());
  *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFE);
  if (n < 0xFF) {
    *this << static_cast<std::uint8_t>(n);
  } else if (n < 0xFFFE) {
    *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(n);
  } else {
    *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFF) << n;
  }
  std::string bytes;
  bytes.reserve(u.size() * 2);
  for (char16_t c : u) PutLE(bytes, static_cast<std::uint16_t>(c));
  Write(bytes.data(), bytes.size());
}

std::string CArchiveVersion::ReadString() {
  // The framework's form: an 8-bit length, 0xFF + 16-bit, 0xFFFF + 32-bit;
  // a 0xFFFE 16-bit value in place of the length marks Unicode.
  bool unicode = false;
  std::uint32_t n = 0;
  for (;;) {
    std::uint8_t b;
    *this >> b;
    if (b < 0xFF) { n = b; break; }
    std::uint16_t w;
    *this >> w;
    if (w == 0xFFFE) {
      if (unicode) throw CArchiveException(CArchiveException::generic, "bad text in the archive");
      unicode = true;
      continue;
    }
    if (w < 0xFFFF) { n = w; break; }
    std::uint32_t d;
    *this >> d;
    n = d;
    break;
  }
  if (!unicode) {
    std::string bytes(n < (1u << 20) ? n : 0, '\0');
    if (n >= (1u << 20)) {  // read in pieces: a damaged length fails at the real end
      std::string piece(1 << 16, '\0');
      for (std::uint32_t left = n; left > 0;) {
        std::uint32_t k = std::min<std::uint32_t>(left, 1 << 16);
        Read(piece.data(), k);
        bytes.append(piece.data(), k);
        left -= k;
      }
    } else if (n) {
      Read(bytes.data(), n);
    }
    return CStaticTools::FromAnsi(bytes);
  }
  std::u16string u;
  u.reserve(std::min<std::uint32_t>(n, 1 << 16));
  unsigned char pair[2];
  for (std::uint32_t i = 0; i < n; ++i) {
    Read(pair, 2);
    u += static_cast<char16_t>(pair[0] | (pair[1] << 8));
  }
  return CStaticTools::ToUTF8(std::u16string_view(u));
}

CArchiveVersion& CArchiveVersion::operator<<(const std::string& text) {
  WriteString(text);
  return *this;
}

CArchiveVersion& CArchiveVersion::operator>>(std::string& text) {
  text = ReadString();
  return *this;
}

void CArchiveVersion::WriteObject(const CObjet* object) {
  if (!object) {
    *this << kNullTag;
    return;
  }
  const CRuntimeClass& rc = object->GetRuntimeClass();
  auto it = m_storeClasses.find(&rc);
  if (it != m_storeClasses.end()) {
    std::uint32_t index = it->second;
    if (index < kBigObjectTag) {
      *this << static_cast<std::uint16_t>(kClassTag | index);
    } else {
      *this << kBigObjectTag << (kBigClassTag | index);
    }
  } else {
    *this << kNewClassTag << rc.m_wSchema;
    std::string_view name = rc.m_lpszClassName;
    *this << static_cast<std::uint16_t>(name.size());
    Write(name.data(), name.size());
    if (m_mapCount >= kMaxMapCount)
      throw CArchiveException(CArchiveException::badIndex, "too many objects in the archive");
    m_storeClasses[&rc] = m_mapCount++;
  }
  ++m_mapCount;  // the object's own index, as the framework counts it
  const_cast<CObjet*>(object)->Serialize(*this);
}

std::unique_ptr<CObjet> CArchiveVersion::ReadObject(const CRuntimeClass* expected) {
  std::uint16_t tag;
  *this >> tag;
  if (tag == kNullTag) return nullptr;
  const CRuntimeClass* rc = nullptr;
  if (tag == kNewClassTag) {
    std::uint16_t schema, length;
    *this >> schema >> length;
    if (length == 0 || length > 64)
      throw CArchiveException(CArchiveException::badClass, "bad class name in the archive");
    std::string name(length, '\0');
    Read(name.data(), length);
    rc = CRuntimeClass::FromName(name);
    if (!rc || !rc->m_pfnCreateObject)
      throw CArchiveException(CArchiveException::badClass, "unknown class in the archive: " + name);
    if (schema != rc->m_wSchema)
      throw CArchiveException(CArchiveException::badSchema, "unknown schema of class " + name);
    if (m_loadClasses.size() >= kMaxMapCount)
      throw CArchiveException(CArchiveException::badIndex, "too many objects in the archive");
    m_loadClasses.push_back(rc);
  } else {
    std::uint32_t index;
    if (tag == kBigObjectTag) {
      std::uint32_t big;
      *this >> big;
      if (!(big & kBigClassTag))
        throw CArchiveException(CArchiveException::badIndex, "object references are not supported");
      index = big & ~kBigClassTag;
    } else {
      if (!(tag & kClassTag))
        throw CArchiveException(CArchiveException::badIndex, "object references are not supported");
      index = tag & ~kClassTag;
    }
    if (index == 0 || index >= m_loadClasses.size() || !m_loadClasses[index])
      throw CArchiveException(CArchiveException::badIndex, "bad class index in the archive");
    rc = m_loadClasses[index];
  }
  if (expected && !rc->IsDerivedFrom(*expected))
    throw CArchiveException(CArchiveException::badClass,
                            std::string("unexpected class in the archive: ") + rc->m_lpszClassName);
  m_loadClasses.push_back(nullptr);  // the object's own index
  std::unique_ptr<CObjet> object(rc->CreateObject());
  object->Serialize(*this);
  return object;
}
