/*
 * Holds the in-memory vectors of a survey's answers and record ids, and converts them to and from
 * their files. Each vector builds an image, a little-endian byte string starting with a count, and
 * a shared envelope stores that image as it is or compressed behind an 8-byte header. The sign of
 * the first 32-bit value tells the two apart, so an image must never start with a negative number.
 * Reading goes the other way: the envelope is opened, then FromImage checks the counts against the
 * bytes present before it allocates. CVectorStream reads the same files piece by piece instead of
 * whole.
 */
#include "tools/datastore/Vectors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"

namespace nuvratools {

namespace {

// The largest image a vector file may announce: beyond what any survey holds,
// small enough that a lying header cannot take the machine's memory.
constexpr std::uint32_t kMaxImage = 1u << 30;
// zlib cannot expand data by more than about 1032:1.
constexpr std::uint64_t kMaxRatio = 1032;

// Writes the low byte first whatever the machine's own order: 258 becomes 02 01 00 00. The
// unsigned copy keeps the shifts well defined for negative values.
void PutI32(std::string& out, std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
               static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
  out.append(b, 4);
}
void PutI16(std::string& out, std::int16_t v) {
  std::uint16_t u = static_cast<std::uint16_t>(v);
  char b[2] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF)};
  out.append(b, 2);
}

// A bounded reader over an image: every read checks what is left.
class CReader {
 public:
  // Keeps a view and not a copy, so the bytes must outlive the reader. A read that fails leaves
  // the position where it was.
  explicit CReader(std::string_view bytes) : m_bytes(bytes) {}
  std::size_t Left() const { return m_bytes.size() - m_at; }
  bool I32(std::int32_t& v) {
    if (Left() < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_at);
    // Each byte is widened to unsigned before its shift; a top byte of 128 or more shifted as an
    // int would run into the sign bit.
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                  static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    m_at += 4;
    return true;
  }
  bool U16(std::uint16_t& v) {
    if (Left() < 2) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_at);
    v = static_cast<std::uint16_t>(p[0] | p[1] << 8);
    m_at += 2;
    return true;
  }
  bool U8(std::uint8_t& v) {
    if (Left() < 1) return false;
    v = static_cast<std::uint8_t>(m_bytes[m_at++]);
    return true;
  }
  // The result points into the reader's own bytes and is valid only as long as they are.
  bool Bytes(std::size_t n, std::string_view& out) {
    if (Left() < n) return false;
    out = m_bytes.substr(m_at, n);
    m_at += n;
    return true;
  }

 private:
  std::string_view m_bytes;
  std::size_t m_at = 0;
};

// Returns false so that a caller can set the message and fail in one statement.
bool Truncated(std::string& error) {
  error = "vector file truncated or damaged";
  return false;
}

// A count from the file that must fit in what is left (each item `itemSize` bytes).
bool CheckCount(std::int32_t count, std::size_t itemSize, const CReader& r, std::string& error) {
  if (count < 0) {
    error = "vector file with a negative count";
    return false;
  }
  // The product is made in 64 bits, so a huge count cannot wrap round and pass. An item size of 0
  // skips the test, and the caller then has to limit the count itself.
  if (itemSize && static_cast<std::uint64_t>(count) * itemSize > r.Left()) return Truncated(error);
  return true;
}

}  // namespace

int CRecordId::Compare(const CRecordId& a, const CRecordId& b) {
  // Values that b lacks count as 0: {5, 2} against {5} gives 1, and {5, 0} against {5} gives 0.
  for (std::size_t i = 0; i < a.m_values.size(); ++i) {
    std::int32_t bv = i < b.m_values.size() ? b.m_values[i] : 0;
    if (a.m_values[i] < bv) return -1;
    if (a.m_values[i] > bv) return 1;
  }
  return 0;
}

// ---- The envelope -----------------------------------------------------------

bool CVectorVirtual::MakeVectorFile(std::string_view image, std::int32_t mode, std::string& bytes,
                                    std::string& error) {
  // A split vector has no envelope at all: the file is the image, byte for byte.
  if (mode == kModeSplit) {
    bytes.assign(image);
    return true;
  }
  if (mode != kModeCompressed) {
    error = "unknown storage mode " + std::to_string(mode);
    return false;
  }
  if (image.size() > kMaxImage) {
    error = "vector too large";
    return false;
  }
  // compressBound gives the worst case. compress then replaces size with the length really used,
  // and the second resize cuts the buffer to it.
  uLongf size = compressBound(static_cast<uLong>(image.size()));
  bytes.clear();
  // The negated mode marks the file as compressed, since a plain image starts with a count of 0 or
  // more. The image's length follows, so that a reader can allocate before it expands.
  PutI32(bytes, -kModeCompressed);
  PutI32(bytes, static_cast<std::int32_t>(image.size()));
  bytes.resize(8 + size);
  if (compress(reinterpret_cast<Bytef*>(bytes.data() + 8), &size,
               reinterpret_cast<const Bytef*>(image.data()), static_cast<uLong>(image.size())) != Z_OK) {
    error = "compression failed";
    return false;
  }
  bytes.resize(8 + size);
  return true;
}

bool CVectorVirtual::WriteVectorFile(const std::string& path, std::int32_t mode, std::string_view image,
                                     std::string& error) {
  std::string bytes;
  // The bytes are complete in memory before the file is touched, so an unknown mode or a failed
  // compression leaves an existing file as it was.
  if (!MakeVectorFile(image, mode, bytes, error)) return false;
  if (!platform::files::WriteFileAtomic(path, bytes, &error)) {
    if (error.empty()) error = "cannot write " + path;
    return false;
  }
  return true;
}

bool CVectorVirtual::DecodeVectorFile(std::string bytes, std::string& image, bool& compressed,
                                      std::string& error) {
  // The reader looks at bytes, so it must not be used after the plain branch has moved them into
  // image.
  CReader r(bytes);
  std::int32_t first = 0;
  if (!r.I32(first)) return Truncated(error);
  // 0 is an empty plain vector: its image starts with a count of 0.
  if (first >= 0) {
    compressed = false;
    image = std::move(bytes);
    return true;
  }
  if (first != -kModeCompressed) {
    // Widened to 64 bits first, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    error = "vector file of unknown storage mode " + std::to_string(-static_cast<std::int64_t>(first));
    return false;
  }
  compressed = true;
  std::int32_t length = 0;
  if (!r.I32(length)) return Truncated(error);
  // Cannot go below zero: two 32-bit values have just been read, so at least 8 bytes are there.
  std::uint64_t packed = bytes.size() - 8;
  // Tested before the allocation, so a few damaged bytes cannot ask for a large buffer. With 10
  // packed bytes the highest length accepted is 10 * 1032 + 64 = 10384.
  if (length < 0 || static_cast<std::uint32_t>(length) > kMaxImage ||
      static_cast<std::uint64_t>(length) > packed * kMaxRatio + 64) {
    error = "vector file announces an impossible length";
    return false;
  }
  image.assign(static_cast<std::size_t>(length), '\0');
  uLongf out = static_cast<uLongf>(length);
  int rc = uncompress(reinterpret_cast<Bytef*>(image.data()), &out,
                      reinterpret_cast<const Bytef*>(bytes.data() + 8), static_cast<uLong>(packed));
  // Data that expands to less than the announced length is an error too; otherwise the tail of the
  // image would be the zeros it was filled with.
  if (rc != Z_OK || out != static_cast<uLongf>(length)) {
    image.clear();
    error = "compressed vector damaged";
    return false;
  }
  return true;
}

bool CVectorVirtual::OpenVectorFile(const std::string& path, std::string& image, bool& compressed,
                                    std::string& error) {
  std::string bytes;
  if (!platform::files::ReadFile(path, bytes, &error)) {
    if (error.empty()) error = "cannot read " + path;
    return false;
  }
  return DecodeVectorFile(std::move(bytes), image, compressed, error);
}

// ---- CVectorStream ------------------------------------------------------------

namespace {
constexpr std::size_t kStreamPiece = 8192;
}  // namespace

// State of one open stream. No file descriptor is kept: each piece opens the file again, and
// offset, device and inode carry the place and the identity of the file from one piece to the
// next.
struct CVectorStream::SImpl {
  int folder = -1;
  std::string name, path;
  unsigned long long device = 0, inode = 0;
  std::uint64_t size = 0;    // the file's
  std::uint64_t offset = 0;  // of the next piece in the file
  // The current piece. While inflating, z.next_in points into it, so it may be refilled only once
  // avail_in is 0.
  std::vector<unsigned char> in;
  std::size_t at = 0;        // what of the piece is given (plain)
  bool missing = false;      // no such file
  bool compressed = false;
  bool inflating = false;
  bool ended = false;        // the compressed stream ended
  std::uint64_t left = 0;    // of the announced image (compressed)
  // Zeroed so that zlib uses its default allocators. zlib's inner state points back to this
  // structure, so it must stay at one address; SImpl is therefore created on the heap and never
  // copied.
  z_stream z{};
  ~SImpl() {
    // Only after inflateInit has succeeded is there anything for inflateEnd to free.
    if (inflating) inflateEnd(&z);
  }
};

CVectorStream::CVectorStream() = default;
CVectorStream::~CVectorStream() { delete m; }

// Loads the next piece, up to 8192 bytes, over the one in memory. At the end of the file it
// succeeds with an empty piece, so callers have to test in.empty() to notice a file that is too
// short.
bool CVectorStream::Fill(std::string& error) {
  // With a folder descriptor the name is opened relative to it; the path then serves only in
  // messages.
  const int fd = m->folder >= 0 ? ::openat(m->folder, m->name.c_str(), O_RDONLY | O_CLOEXEC)
                                : ::open(m->path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st{};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    // Set only when the open itself finds no such file, so that Open can tell an absent vector
    // from one that cannot be read.
    m->missing = fd < 0 && errno == ENOENT;
    error = "Cannot open " + m->path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  // A writer replaces a vector file whole: another file there now would mix two vectors.
  if (m->inode != 0 && (static_cast<unsigned long long>(st.st_dev) != m->device ||
                        static_cast<unsigned long long>(st.st_ino) != m->inode)) {
    ::close(fd);
    error = m->path + " was replaced while it was read";
    return false;
  }
  // The first piece fixes the identity that later pieces are compared with; an inode of 0 means
  // that none has been read yet.
  m->device = st.st_dev;
  m->inode = st.st_ino;
  m->size = static_cast<std::uint64_t>(st.st_size);
  m->in.resize(kStreamPiece);
  ssize_t n = 0;
  do {
    // The descriptor is new each time, so the place comes from offset and not from a file
    // position. A call interrupted by a signal is repeated.
    n = ::pread(fd, m->in.data(), m->in.size(), static_cast<off_t>(m->offset));
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n < 0) {
    error = "Cannot read " + m->path + ": " + std::strerror(errno);
    return false;
  }
  m->in.resize(static_cast<std::size_t>(n));
  m->offset += static_cast<std::uint64_t>(n);
  m->at = 0;
  return true;
}

bool CVectorStream::Open(int folder, const std::string& name, const std::string& path, bool& missing,
                         std::string& error) {
  // Opening again drops the earlier stream with its zlib state, so one object can go through many
  // files in turn.
  delete m;
  m = new SImpl;
  m->folder = folder;
  m->name = name;
  m->path = path;
  missing = false;
  if (!Fill(error)) {
    missing = m->missing;
    return false;
  }
  if (m->in.size() < 4) return Truncated(error);
  // This reader only peeks. m->at stays 0, so a plain image is later given from its very first
  // byte, its count included.
  CReader r(std::string_view(reinterpret_cast<const char*>(m->in.data()), m->in.size()));
  std::int32_t first = 0;
  r.I32(first);
  // 0 and up: a plain image, the first value its own.
  if (first >= 0) return true;
  if (first != -kModeCompressed) {
    error = "vector file of unknown storage mode " + std::to_string(-static_cast<std::int64_t>(first));
    return false;
  }
  std::int32_t length = 0;
  if (!r.I32(length)) return Truncated(error);
  const std::uint64_t packed = m->size - 8;
  // The same limits as in DecodeVectorFile, with the file's size standing in for the bytes in
  // memory.
  if (length < 0 || static_cast<std::uint32_t>(length) > kMaxImage ||
      static_cast<std::uint64_t>(length) > packed * kMaxRatio + 64) {
    error = "vector file announces an impossible length";
    return false;
  }
  m->compressed = true;
  m->left = static_cast<std::uint64_t>(length);
  if (inflateInit(&m->z) != Z_OK) {
    error = "compressed vector damaged";
    return false;
  }
  m->inflating = true;
  // The 8 header bytes are not part of the zlib data; inflating starts right after them, in what
  // is left of the first piece.
  m->z.next_in = m->in.data() + 8;
  m->z.avail_in = static_cast<uInt>(m->in.size() - 8);
  return true;
}

// Gives exactly n bytes or fails. With a null `out` the bytes are skipped: plain data just moves
// the position, while compressed data still has to be inflated, into scratch.
bool CVectorStream::Read(void* out, std::size_t n, std::string& error) {
  if (!m) return Truncated(error);
  unsigned char scratch[4096];
  auto* to = static_cast<unsigned char*>(out);
  if (!m->compressed) {
    while (n > 0) {
      if (m->at == m->in.size()) {
        if (!Fill(error)) return false;
        if (m->in.empty()) return Truncated(error);
      }
      // A request may span pieces: 100 bytes asked for with 30 left in the piece are copied as 30,
      // then 70 after a refill.
      const std::size_t k = std::min(n, m->in.size() - m->at);
      if (to) {
        std::memcpy(to, m->in.data() + m->at, k);
        to += k;
      }
      m->at += k;
      n -= k;
    }
    return true;
  }
  // Refuses to go past the announced image before inflating anything. It also keeps n within 1
  // GiB, so the cast to uInt below loses nothing.
  if (n > m->left) return Truncated(error);
  while (n > 0) {
    // Skipping goes through scratch 4096 bytes at a time; a real destination is filled in a single
    // pass.
    const std::size_t k = to ? n : std::min(n, sizeof scratch);
    m->z.next_out = to ? to : scratch;
    m->z.avail_out = static_cast<uInt>(k);
    while (m->z.avail_out > 0) {
      // The zlib data ended with room still to fill, so the image is shorter than announced.
      if (m->ended) return Truncated(error);
      if (m->z.avail_in == 0) {
        if (!Fill(error)) return false;
        if (m->in.empty()) return Truncated(error);
        m->z.next_in = m->in.data();
        m->z.avail_in = static_cast<uInt>(m->in.size());
      }
      const int rc = inflate(&m->z, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) m->ended = true;
      else if (rc != Z_OK) return Damaged(error);
    }
    if (to) to += k;
    n -= k;
    m->left -= k;
  }
  // When the last byte has been given, the end of the stream is checked at once. If inflate has
  // already reported the end, its checksum was verified then and Finish is not needed.
  return m->left > 0 || m->ended || Finish(error);
}

bool CVectorStream::Finish(std::string& error) {
  // The image is whole: the stream must end here, and its closing checksum
  // hold, as a whole read requires.
  unsigned char none = 0;
  for (;;) {
    if (m->z.avail_in == 0) {
      if (!Fill(error)) return false;
      if (m->in.empty()) {
        error = "compressed vector damaged: " + m->path + " ends before its checksum";
        return false;
      }
      m->z.next_in = m->in.data();
      m->z.avail_in = static_cast<uInt>(m->in.size());
    }
    // zlib refuses a null output pointer even when there is no room, hence the one unused byte.
    m->z.next_out = &none;
    m->z.avail_out = 0;
    const int rc = inflate(&m->z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      m->ended = true;
      return true;
    }
    // No room asked for output: more than the announced length is there.
    if (rc == Z_BUF_ERROR && m->z.avail_in > 0) {
      error = "compressed vector damaged: " + m->path + " holds more than it announces";
      return false;
    }
    // Z_BUF_ERROR with no input left only means that the checksum continues in the next piece, so
    // the loop goes round and refills.
    if (rc != Z_OK && rc != Z_BUF_ERROR) return Damaged(error);
  }
}

bool CVectorStream::Damaged(std::string& error) {
  // zlib sets this text when the data inflates but its closing checksum differs; other kinds of
  // damage get the general message.
  const bool check = m->z.msg && std::strcmp(m->z.msg, "incorrect data check") == 0;
  error = "compressed vector damaged: " + (check ? "the checksum of " + m->path + " does not match" : m->path);
  return false;
}

// Bytes of the image still to be given, not bytes of the file when it is compressed.
std::uint64_t CVectorStream::Left() const {
  if (!m) return 0;
  if (m->compressed) return m->left;
  // offset minus the piece's size is where the piece starts. For a 10000-byte file in its second
  // piece, offset is 10000 and the piece 1808 bytes; with 8 of them given, 10000 - 8192 - 8 = 1800
  // are left.
  return m->size - (m->offset - m->in.size()) - m->at;
}

bool CVectorStream::I32(std::int32_t& v, std::string& error) {
  unsigned char b[4];
  if (!Read(b, 4, error)) return false;
  v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

// ---- CVectorResponse ----------------------------------------------------------

void CVectorResponse::Reset(std::int32_t width) {
  m_width = width < 0 ? 0 : width;
  m_rows = 0;
  m_cells.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back as well.
  m_cells.shrink_to_fit();
}

void CVectorResponse::Resize(std::int32_t rows) {
  if (rows < 0) rows = 0;
  // Cells are stored row after row, so a change in the number of rows touches only the end. At
  // width 4, the cell of row 2 and column 1 is at index 9.
  m_cells.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_width), kEmptyCell);
  m_rows = rows;
}

void CVectorResponse::SetWidth(std::int32_t width) {
  if (width < 0) width = 0;
  if (width == m_width) return;
  // A new width moves every row but the first: from 3 to 5 columns, row 1 starts at index 5 and no
  // longer at 3. The cells are copied to a new array, and m_width changes last because GetAt still
  // reads the old layout.
  std::vector<std::int16_t> cells(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(width), kEmptyCell);
  std::int32_t keep = std::min(width, m_width);
  for (std::int32_t r = 0; r < m_rows; ++r)
    for (std::int32_t c = 0; c < keep; ++c)
      cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] = GetAt(r, c);
  m_cells = std::move(cells);
  m_width = width;
}

std::int32_t CVectorResponse::AppendEmptyRow() {
  m_cells.insert(m_cells.end(), static_cast<std::size_t>(m_width), kEmptyCell);
  return m_rows++;
}

std::int32_t CVectorResponse::InsertEmptyRow(std::int32_t row) {
  // A row below 0 inserts at the front and one past the end appends.
  row = std::clamp(row, 0, m_rows);
  m_cells.insert(m_cells.begin() + static_cast<std::ptrdiff_t>(row) * m_width, static_cast<std::size_t>(m_width),
                 kEmptyCell);
  return m_rows++;
}

void CVectorResponse::RemoveRow(std::int32_t row) {
  if (row < 0 || row >= m_rows) return;
  auto at = m_cells.begin() + static_cast<std::ptrdiff_t>(row) * m_width;
  m_cells.erase(at, at + m_width);
  --m_rows;
}

// Row count, width, then two bytes a cell: 3 rows of 4 columns make 8 + 24 = 32 bytes.
std::string CVectorResponse::Image() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_width) * 2 + 8);
  PutI32(out, m_rows);
  PutI32(out, m_width);
  for (std::int16_t c : m_cells) PutI16(out, c);
  return out;
}

bool CVectorResponse::FromImage(std::string_view image, std::int32_t limit, std::string& error) {
  CReader r(image);
  std::int32_t rows = 0, width = 0;
  if (!r.I32(rows) || !r.I32(width)) return Truncated(error);
  if (width < 0 || width > 32767) {
    error = "response vector of an impossible width";
    return false;
  }
  if (!CheckCount(rows, static_cast<std::size_t>(width) * 2, r, error)) return false;
  // Rows without columns take no bytes, so CheckCount cannot limit them; this caps their number at
  // 134217728.
  if (width == 0 && rows > static_cast<std::int32_t>(kMaxImage / 8)) return Truncated(error);
  Reset(width);
  Resize(rows);
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    std::uint16_t u = 0;
    r.U16(u);
    auto v = static_cast<std::int16_t>(u);
    // Values at or above the caller's limit are loaded as empty cells, so they never reach the
    // code that uses the vector.
    m_cells[i] = v >= limit ? kEmptyCell : v;
  }
  return true;
}

bool CVectorResponse::Read(const std::string& path, std::string& error, std::int32_t limit) {
  std::string image;
  bool compressed = false;
  return OpenVectorFile(path, image, compressed, error) && FromImage(image, limit, error);
}

bool CVectorResponse::Write(const std::string& path, std::int32_t mode, std::string& error) const {
  return WriteVectorFile(path, mode, Image(), error);
}

// ---- CVectorNumeric -----------------------------------------------------------

void CVectorNumeric::Resize(std::int32_t n, bool exact) {
  if (n < 0) n = 0;
  // Slots added here hold 0.0, unlike those of AppendEmpty and InsertEmpty, which hold
  // kNumericNoAnswer.
  m_values.resize(static_cast<std::size_t>(n), 0.0);
  if (exact) m_values.shrink_to_fit();
}

std::int32_t CVectorNumeric::AppendEmpty() {
  m_values.push_back(kNumericNoAnswer);
  return GetSize() - 1;
}

void CVectorNumeric::InsertEmpty(std::int32_t index) {
  index = std::clamp(index, 0, GetSize());
  m_values.insert(m_values.begin() + index, kNumericNoAnswer);
}

void CVectorNumeric::RemoveAt(std::int32_t index) {
  if (index >= 0 && index < GetSize()) m_values.erase(m_values.begin() + index);
}

std::string CVectorNumeric::Image() const {
  std::string out;
  out.reserve(m_values.size() * 8 + 4);
  PutI32(out, GetSize());
  for (double d : m_values) {
    std::uint64_t u;
    // Copies the bit pattern, so a value comes back exactly as it was. The low half goes first:
    // 1.0 is written as 00 00 00 00 00 00 F0 3F.
    std::memcpy(&u, &d, 8);
    PutI32(out, static_cast<std::int32_t>(u & 0xFFFFFFFFu));
    PutI32(out, static_cast<std::int32_t>(u >> 32));
  }
  return out;
}

bool CVectorNumeric::FromImage(std::string_view image, std::string& error) {
  CReader r(image);
  std::int32_t n = 0;
  if (!r.I32(n)) return Truncated(error);
  if (!CheckCount(n, 8, r, error)) return false;
  m_values.assign(static_cast<std::size_t>(n), 0.0);
  for (double& d : m_values) {
    std::int32_t lo = 0, hi = 0;
    r.I32(lo);
    r.I32(hi);
    // Both halves become unsigned before they are joined; a negative low half would otherwise
    // spread its sign over the high one.
    std::uint64_t u = static_cast<std::uint32_t>(lo) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32;
    std::memcpy(&d, &u, 8);
  }
  return true;
}

bool CVectorNumeric::Read(const std::string& path, std::string& error) {
  std::string image;
  bool compressed = false;
  return OpenVectorFile(path, image, compressed, error) && FromImage(image, error);
}

bool CVectorNumeric::Write(const std::string& path, std::int32_t mode, std::string& error) const {
  return WriteVectorFile(path, mode, Image(), error);
}

// ---- CVectorLong ------------------------------------------------------------------

std::string CVectorLong::Image() const {
  std::string out;
  out.reserve(m_values.size() * 4 + 4);
  PutI32(out, GetSize());
  for (std::int32_t v : m_values) PutI32(out, v);
  return out;
}

bool CVectorLong::FromImage(std::string_view image, std::string& error) {
  CReader r(image);
  std::int32_t n = 0;
  if (!r.I32(n)) return Truncated(error);
  if (!CheckCount(n, 4, r, error)) return false;
  m_values.assign(static_cast<std::size_t>(n), 0);
  // The results need no test: CheckCount has made sure that four bytes are there for each value.
  for (std::int32_t& v : m_values) r.I32(v);
  return true;
}

bool CVectorLong::Read(const std::string& path, std::string& error) {
  std::string image;
  bool compressed = false;
  return OpenVectorFile(path, image, compressed, error) && FromImage(image, error);
}

bool CVectorLong::Write(const std::string& path, std::int32_t mode, std::string& error) const {
  return WriteVectorFile(path, mode, Image(), error);
}

// ---- CVectorOpen ------------------------------------------------------------------
// The strings in the framework's archive form: a 16-bit count (0xFFFF then
// 32 bits when larger), each string as 0xFF, 0xFFFE, its length in
// characters (1, 1+2 or 1+2+4 bytes) and its UTF-16LE characters.

std::string CVectorOpen::Image() const {
  std::string out;
  // This leading count keeps the first value at 0 or more, which is how the envelope knows a plain
  // image. FromImage steps over it and uses the count that follows.
  PutI32(out, GetSize());
  if (m_texts.size() < 0xFFFF) {
    PutI16(out, static_cast<std::int16_t>(m_texts.size()));
  } else {
    PutI16(out, -1);
    PutI32(out, GetSize());
  }
  for (const std::string& t : m_texts) {
    // Lengths are counted in UTF-16 units, not UTF-8 bytes. A three-letter ASCII text gives FF FE
    // FF 03 and then six bytes.
    std::string u16 = platform::encoding::Utf8ToUtf16le(t);
    std::size_t chars = u16.size() / 2;
    out.push_back(static_cast<char>(0xFF));
    PutI16(out, static_cast<std::int16_t>(0xFFFE));
    // 255 is kept as the mark of a longer form, so one byte holds up to 254. A text of 300
    // characters is written as FF 2C 01, and from 65534 on the 32-bit form is used.
    if (chars < 0xFF) {
      out.push_back(static_cast<char>(chars));
    } else if (chars < 0xFFFE) {
      out.push_back(static_cast<char>(0xFF));
      PutI16(out, static_cast<std::int16_t>(chars));
    } else {
      out.push_back(static_cast<char>(0xFF));
      PutI16(out, -1);
      PutI32(out, static_cast<std::int32_t>(chars));
    }
    out += u16;
  }
  return out;
}

bool CVectorOpen::FromImage(std::string_view image, std::string& error) {
  CReader r(image);
  std::int32_t marker = 0;
  std::uint16_t small = 0;
  if (!r.I32(marker) || !r.U16(small)) return Truncated(error);
  std::int64_t count = small;
  if (small == 0xFFFF) {
    std::int32_t big = 0;
    if (!r.I32(big)) return Truncated(error);
    count = big;
  }
  // Each string takes at least four bytes.
  if (count < 0 || static_cast<std::uint64_t>(count) * 4 > r.Left()) return Truncated(error);
  // Filled apart and moved in at the end, so a damaged image leaves the vector's present texts as
  // they were.
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    std::uint8_t b = 0;
    std::uint16_t mark = 0;
    if (!r.U8(b) || !r.U16(mark) || b != 0xFF || mark != 0xFFFE) {
      error = "open vector with a string not in Unicode form";
      return false;
    }
    std::uint8_t len8 = 0;
    if (!r.U8(len8)) return Truncated(error);
    std::uint64_t chars = len8;
    if (len8 == 0xFF) {
      std::uint16_t len16 = 0;
      if (!r.U16(len16)) return Truncated(error);
      chars = len16;
      if (len16 == 0xFFFF) {
        std::int32_t len32 = 0;
        if (!r.I32(len32) || len32 < 0) return Truncated(error);
        chars = static_cast<std::uint32_t>(len32);
      }
    }
    std::string_view u16;
    if (!r.Bytes(static_cast<std::size_t>(chars * 2), u16)) return Truncated(error);
    texts.push_back(platform::encoding::Utf16leToUtf8(u16));
  }
  m_texts = std::move(texts);
  return true;
}

bool CVectorOpen::Read(const std::string& path, std::string& error) {
  std::string image;
  bool compressed = false;
  return OpenVectorFile(path, image, compressed, error) && FromImage(image, error);
}

bool CVectorOpen::Write(const std::string& path, std::int32_t mode, std::string& error) const {
  return WriteVectorFile(path, mode, Image(), error);
}

// ---- CVectorLevelID ---------------------------------------------------------------

void CVectorLevelID::Reset(std::int32_t width) {
  // At least one column, because the first one holds the id that FindFirstById searches.
  m_width = width < 1 ? 1 : width;
  m_rows = 0;
  m_values.clear();
  m_sorted = false;
}

void CVectorLevelID::GetRecordId(std::int32_t row, CRecordId& id) const {
  if (id.GetSize() != m_width) id.SetSize(m_width);
  for (std::int32_t c = 0; c < m_width; ++c) id.SetAt(c, GetAt(row, c));
}

std::int32_t CVectorLevelID::AppendRow(const CRecordId& id) {
  // The id is fitted to the width: missing values are written as 0 and those beyond it are
  // dropped.
  for (std::int32_t c = 0; c < m_width; ++c) m_values.push_back(c < id.GetSize() ? id.GetAt(c) : 0);
  return m_rows++;
}

void CVectorLevelID::AppendRows(const CVectorLevelID& other) {
  // An empty vector takes over everything from the other, its width included. Otherwise rows of a
  // different width are left out without a message. Rows are only joined at the end, so the order
  // that the searches need has to come from the caller.
  if (m_rows == 0) {
    *this = other;
    return;
  }
  if (other.m_width != m_width) return;
  m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
  m_rows += other.m_rows;
}

void CVectorLevelID::InsertRow(std::int32_t row, const CRecordId& id) {
  row = std::clamp(row, 0, m_rows);
  std::vector<std::int32_t> v(static_cast<std::size_t>(m_width));
  for (std::int32_t c = 0; c < m_width; ++c) v[static_cast<std::size_t>(c)] = c < id.GetSize() ? id.GetAt(c) : 0;
  m_values.insert(m_values.begin() + static_cast<std::ptrdiff_t>(row) * m_width, v.begin(), v.end());
  ++m_rows;
}

void CVectorLevelID::SetRow(std::int32_t row, const CRecordId& id) {
  if (row < 0) return;
  // Grows the vector when needed. With 3 rows, setting row 5 also creates rows 3 and 4, filled
  // with kNewLevelRow.
  if (row >= m_rows) Resize(row + 1);
  for (std::int32_t c = 0; c < m_width; ++c) SetAt(row, c, c < id.GetSize() ? id.GetAt(c) : 0);
}

void CVectorLevelID::RemoveRow(std::int32_t row) { RemoveRows(row, 1); }

void CVectorLevelID::RemoveRows(std::int32_t row, std::int32_t count) {
  // A range that is not wholly inside the vector removes nothing, not even the part that is.
  if (row < 0 || count <= 0 || row + count > m_rows) return;
  auto at = m_values.begin() + static_cast<std::ptrdiff_t>(row) * m_width;
  m_values.erase(at, at + static_cast<std::ptrdiff_t>(count) * m_width);
  m_rows -= count;
}

void CVectorLevelID::Resize(std::int32_t rows) {
  if (rows < 0) rows = 0;
  m_values.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_width), kNewLevelRow);
  m_rows = rows;
}

int CVectorLevelID::CompareRows(std::int32_t r1, std::int32_t r2) const {
  for (std::int32_t c = 0; c < m_width; ++c) {
    // Subtracted in 64 bits, as two distant 32-bit values could overflow and turn the sign round.
    std::int64_t d = static_cast<std::int64_t>(GetAt(r1, c)) - GetAt(r2, c);
    if (d != 0) return d < 0 ? -1 : 1;
  }
  return 0;
}

int CVectorLevelID::CompareWithRecordId(std::int32_t row, const CRecordId& id) const {
  // Compares only the values that both have, so a short id equals every row that starts with it.
  // The sign is that of the id against the row: -1 means that the id comes before it.
  std::int32_t n = std::min(id.GetSize(), m_width);
  for (std::int32_t c = 0; c < n; ++c) {
    if (id.GetAt(c) < GetAt(row, c)) return -1;
    if (id.GetAt(c) > GetAt(row, c)) return 1;
  }
  return 0;
}

bool CVectorLevelID::FindRecord(const CRecordId& id, std::int32_t& row) const {
  // Padded with zeros to the full width so that a short id is not taken as a prefix: at width 2,
  // {7} finds the row {7, 0} but not {7, 3}. Rows must be in ascending order, and among equal rows
  // it may return any one.
  CRecordId full;
  full.SetSize(m_width);
  for (std::int32_t c = 0; c < m_width && c < id.GetSize(); ++c) full.SetAt(c, id.GetAt(c));
  std::int32_t lo = 0, hi = m_rows - 1;
  while (lo <= hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    int cmp = CompareWithRecordId(mid, full);
    if (cmp == 0) {
      row = mid;
      return true;
    }
    if (cmp < 0) hi = mid - 1; else lo = mid + 1;
  }
  return false;
}

bool CVectorLevelID::FindFirstWithPrefix(const CRecordId& id, std::int32_t& row) const {
  // Narrows to the first row not below the id. With rows {5,1}, {7,1}, {7,2}, {9,1}, the id {7}
  // gives row 1. The id {8} gives false and row 3, the place where it would be inserted.
  std::int32_t lo = 0, hi = m_rows;
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    if (CompareWithRecordId(mid, id) > 0) lo = mid + 1; else hi = mid;
  }
  row = lo;
  return lo < m_rows && CompareWithRecordId(lo, id) == 0;
}

bool CVectorLevelID::FindFirstById(std::int32_t interviewId, std::int32_t& row) const {
  // The same search on the first column alone; rows must ascend in it. When the id is absent, row
  // is where it would go, which may be the row count.
  std::int32_t lo = 0, hi = m_rows;
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    if (GetAt(mid, 0) < interviewId) lo = mid + 1; else hi = mid;
  }
  row = lo;
  return lo < m_rows && GetAt(lo, 0) == interviewId;
}

void CVectorLevelID::CheckOrder(bool& sorted, bool& duplicates) const {
  sorted = true;
  duplicates = false;
  for (std::int32_t r = 0; r + 1 < m_rows; ++r) {
    int cmp = CompareRows(r, r + 1);
    if (cmp > 0) {
      sorted = false;
      // Stops at the first pair out of order, so `duplicates` tells something only when `sorted`
      // is true.
      return;
    }
    if (cmp == 0) duplicates = true;
  }
}

bool CVectorLevelID::Sort() {
  m_sorted = true;
  bool sorted = false, duplicates = false;
  CheckOrder(sorted, duplicates);
  if (!sorted) {
    std::vector<std::int32_t> order(static_cast<std::size_t>(m_rows));
    for (std::int32_t r = 0; r < m_rows; ++r) order[static_cast<std::size_t>(r)] = r;
    // Sorts row numbers rather than rows, since a row is several values side by side. Being
    // stable, it keeps equal rows in the order they had.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t a, std::int32_t b) { return CompareRows(a, b) < 0; });
    std::vector<std::int32_t> values;
    values.reserve(m_values.size());
    for (std::int32_t r : order)
      for (std::int32_t c = 0; c < m_width; ++c) values.push_back(GetAt(r, c));
    m_values = std::move(values);
    // Checked again because the first pass stopped early; equal rows are neighbours only now.
    CheckOrder(sorted, duplicates);
  }
  // False means that some ids occur more than once. The rows are sorted and kept all the same.
  return !duplicates;
}

std::string CVectorLevelID::Image(std::int32_t mode) const {
  std::string out;
  const bool plain = mode == kModeSplit;
  out.reserve(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_width + (plain ? 1 : 0)) * 4 + 8);
  PutI32(out, m_rows);
  PutI32(out, m_width);
  for (std::int32_t r = 0; r < m_rows; ++r) {
    for (std::int32_t c = 0; c < m_width; ++c) PutI32(out, GetAt(r, c));
    // The plain form ends each row with its own index, the compressed form does not: 2 rows of
    // width 2 take 8 + 24 bytes in the first and 8 + 16 in the second.
    if (plain) PutI32(out, r);
  }
  return out;
}

bool CVectorLevelID::FromImage(std::string_view image, bool plain, std::string& error) {
  CReader r(image);
  std::int32_t rows = 0, width = 0;
  if (!r.I32(rows) || !r.I32(width)) return Truncated(error);
  // The upper limit matches the array of 64 values that each row is read into below.
  if (width < 1 || width > 64) {
    error = "level-id vector of an impossible width";
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width + (plain ? 1 : 0)) * 4;
  if (!CheckCount(rows, rowBytes, r, error)) return false;
  Reset(width);
  Resize(rows);
  std::vector<std::uint8_t> placed(static_cast<std::size_t>(rows), 0);
  for (std::int32_t i = 0; i < rows; ++i) {
    std::int32_t v[64];
    for (std::int32_t c = 0; c < width; ++c) r.I32(v[c]);
    std::int32_t at = i;
    if (plain) {
      r.I32(at);
      // The index decides where a row goes, so plain rows may come in any order. As many indexes
      // as rows, all in range and none repeated, means that every row gets filled.
      if (at < 0 || at >= rows || placed[static_cast<std::size_t>(at)]) {
        error = "level-id vector with a bad row index";
        return false;
      }
    }
    placed[static_cast<std::size_t>(at)] = 1;
    for (std::int32_t c = 0; c < width; ++c) SetAt(at, c, v[c]);
  }
  m_sorted = true;
  return true;
}

bool CVectorLevelID::Read(const std::string& path, std::string& error) {
  std::string image;
  bool compressed = false;
  // The envelope tells the layout: an uncompressed file has the index column, a compressed one
  // does not.
  return OpenVectorFile(path, image, compressed, error) && FromImage(image, !compressed, error);
}

bool CVectorLevelID::Write(const std::string& path, std::int32_t mode, std::string& error) const {
  // Image and envelope must get the same mode, because Read works out the row layout from the
  // envelope alone.
  return WriteVectorFile(path, mode, Image(mode), error);
}

}  // namespace nuvratools
