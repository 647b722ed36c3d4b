// While a portfolio is read: the study its definitions bind to and a stream
// that hands the archive one byte at a time, so that its position is the
// archive's and an element can keep the exact bytes of its table.
#pragma once

#include <cstddef>
#include <string>

#include "nuvcmn/ArchiveVersion.h"

namespace zizuzoz {
class CEtude;
}

namespace zizuzoz::portfolio_detail {

class CPositionStream : public CArchiveStream {
 public:
  explicit CPositionStream(const std::string& bytes, std::size_t start = 0) : m_bytes(bytes), m_pos(start) {}
  std::size_t Read(void* data, std::size_t size) override {
    if (size == 0 || m_pos >= m_bytes.size()) return 0;
    *static_cast<char*>(data) = m_bytes[m_pos++];
    return 1;
  }
  void Write(const void*, std::size_t) override {
    throw CArchiveException(CArchiveException::writeFailed, "read-only stream");
  }
  std::size_t Position() const { return m_pos; }
  const std::string& Bytes() const { return m_bytes; }

 private:
  const std::string& m_bytes;
  std::size_t m_pos;
};

struct SReadContext {
  CEtude* study = nullptr;
  const CPositionStream* stream = nullptr;
};

// The context of the read running on this thread, or null.
const SReadContext* CurrentReadContext();

// Sets the context for its lifetime.
class CReadScope {
 public:
  explicit CReadScope(const SReadContext& context);
  ~CReadScope();
  CReadScope(const CReadScope&) = delete;
  CReadScope& operator=(const CReadScope&) = delete;

 private:
  const SReadContext* m_previous;
};

}  // namespace zizuzoz::portfolio_detail
