// The pages of a damaged survey file read as they stand, beside SQLite: the
// repair's reader of table leaves SQLite's own walk cannot reach.
#pragma once

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::jet::repair {

// One value of a record read from a damaged file.
struct SalvageValue {
  int type = SQLITE_NULL;
  std::int64_t i = 0;
  double d = 0;
  std::string bytes;
};

// The file's pages read as they stand, for the table leaves SQLite's own
// walk cannot reach (below a damaged interior page), as a recovery tool
// reads them: the b-trees are followed from their roots, the free list is
// set aside, and what is left that reads as a table leaf is an orphan.
class PageScan {
 public:
  using Value = SalvageValue;
  struct Record {
    std::int64_t rowid = 0;
    std::vector<Value> values;
  };

  // `db`, when given, holds the file: its pages are read through SQLite's
  // own handle, since closing a descriptor of ours would drop every lock
  // this process holds on the file.
  explicit PageScan(const std::string& path, sqlite3* db = nullptr) {
    if (db && (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file_) != SQLITE_OK || !file_ ||
               !file_->pMethods))
      file_ = nullptr;
    if (!file_) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    unsigned char head[100] = {};
    if ((!file_ && fd_ < 0) || !Read(head, sizeof head, 0)) return;
    if (std::string_view(reinterpret_cast<const char*>(head), 16) != std::string_view("SQLite format 3\0", 16))
      return;
    page_ = (head[16] << 8) | head[17];
    if (page_ == 1) page_ = 65536;
    if (page_ < 512 || (page_ & (page_ - 1)) != 0 || head[20] > 64 || head[56 + 3] > 1) {
      page_ = 0;
      return;
    }
    usable_ = page_ - head[20];
    off_t size = 0;
    if (!FileSize(size)) return;
    size_ = size;
    pages_ = static_cast<std::uint32_t>(std::min<off_t>(size / static_cast<off_t>(page_), UINT32_MAX));
    // Pages past the size the header gives (where it is valid) are left
    // over from before: they may hold rows since deleted.
    const std::uint32_t counted = Be32(head + 28);
    if (counted > 0 && counted < pages_ && Be32(head + 24) == Be32(head + 92)) pages_ = counted;
    if (pages_ == 0) return;  // shorter than one page: nothing to scan
    // A file cut inside a page: that page reads as SQLite reads it, with
    // zeros after the cut.
    if (pages_ < UINT32_MAX && size_ % static_cast<off_t>(page_) != 0 &&
        static_cast<off_t>(pages_) == size_ / static_cast<off_t>(page_))
      cut_ = pages_ + 1;
    seen_.assign(static_cast<std::size_t>(pages_) + 2, 0);
    seen_[1] = 1;
    // The free list: trunk pages name the freed leaves, which hold old rows.
    std::uint32_t trunk = Be32(head + 32);
    for (std::uint32_t guard = 0; trunk >= 2 && trunk <= pages_ && !seen_[trunk] && guard < pages_; ++guard) {
      seen_[trunk] = 1;
      std::string p;
      if (!Page(trunk, p)) break;
      const auto* b = reinterpret_cast<const unsigned char*>(p.data());
      const std::uint32_t n = std::min<std::uint32_t>(Be32(b + 4), (usable_ - 8) / 4);
      for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t leaf = Be32(b + 8 + 4 * k);
        if (leaf >= 2 && leaf <= pages_) seen_[leaf] = 1;
      }
      trunk = Be32(b);
    }
  }
  ~PageScan() {
    if (fd_ >= 0) ::close(fd_);
  }
  PageScan(const PageScan&) = delete;
  PageScan& operator=(const PageScan&) = delete;
  bool Usable() const { return page_ != 0 && pages_ > 0; }

  // Follows the b-tree at root (interior pages whose header reads), marking
  // its pages; returns its table leaves.
  std::vector<std::uint32_t> Tree(std::uint32_t root) {
    std::vector<std::uint32_t> leaves;
    std::vector<std::pair<std::uint32_t, int>> todo{{root, 0}};
    while (!todo.empty()) {
      auto [n, depth] = todo.back();
      todo.pop_back();
      if (n < 1 || (n > pages_ && n != cut_) || (seen_[n] && n != 1) || depth > 24) continue;
      seen_[n] = 1;
      std::string p;
      if (!Page(n, p)) continue;
      const auto* b = reinterpret_cast<const unsigned char*>(p.data()) + (n == 1 ? 100 : 0);
      const unsigned type = b[0];
      if (type == 0x0D) leaves.push_back(n);
      if (type != 0x05 && type != 0x02) continue;
      const unsigned cells = (b[3] << 8) | b[4];
      const std::size_t start = (n == 1 ? 100 : 0) + 12;
      if (start + 2 * std::size_t{cells} > usable_) continue;
      todo.push_back({Be32(b + 8), depth + 1});
      const auto* page = reinterpret_cast<const unsigned char*>(p.data());
      for (unsigned c = 0; c < cells; ++c) {
        const unsigned at = (page[start + 2 * c] << 8) | page[start + 2 * c + 1];
        if (at + 4 <= usable_) todo.push_back({Be32(page + at), depth + 1});
      }
      // Overflow pages of index cells stay unmarked: they never read as leaves.
    }
    return leaves;
  }
  // The pages no tree and no free list reached that read as table leaves.
  std::vector<std::uint32_t> Orphans() {
    std::vector<std::uint32_t> out;
    for (std::uint32_t n = 2; n <= pages_; ++n) {
      if (seen_[n]) continue;
      unsigned char type = 0;
      if (Read(&type, 1, static_cast<off_t>(n - 1) * page_) && type == 0x0D) out.push_back(n);
    }
    return out;
  }
  // The page the file's cut runs through, or 0.
  std::uint32_t CutPage() const { return cut_; }
  // The records of the cut page whose cells the cut runs through: they read
  // whole, with zeros for the bytes cut off, as SQLite reads them.
  std::vector<Record> CutRecords() {
    std::vector<Record> out;
    if (!cut_) return out;
    const std::size_t left = static_cast<std::size_t>(size_ - static_cast<off_t>(cut_ - 1) * static_cast<off_t>(page_));
    for (auto& [record, end] : Cells(cut_))
      if (end > left) out.push_back(std::move(record));
    return out;
  }
  // The whole records of a table leaf; a cell that does not read is left.
  std::vector<Record> Records(std::uint32_t n) {
    std::vector<Record> out;
    const std::size_t left =
        n == cut_ && cut_ ? static_cast<std::size_t>(size_ - static_cast<off_t>(n - 1) * static_cast<off_t>(page_))
                          : page_;
    for (auto& [record, end] : Cells(n))
      if (end <= left) out.push_back(std::move(record));
    return out;
  }

 private:
  // The whole records of a table leaf with where each cell's bytes on the
  // page end.
  std::vector<std::pair<Record, std::size_t>> Cells(std::uint32_t n) {
    std::vector<std::pair<Record, std::size_t>> out;
    std::string p;
    if (!Page(n, p)) return out;
    const auto* page = reinterpret_cast<const unsigned char*>(p.data());
    const std::size_t head = n == 1 ? 100 : 0;
    if (page[head] != 0x0D) return out;
    unsigned cells = (page[head + 3] << 8) | page[head + 4];
    // A damaged count: the pointers fill the space before the cells'
    // area, or where its start is damaged too, run up to the first that
    // cannot be one.
    bool counted = head + 8 + 2 * std::size_t{cells} <= usable_;
    if (!counted) {
      const std::size_t area = (page[head + 5] << 8) | page[head + 6];
      if (area > head + 8 && area <= usable_) {
        cells = static_cast<unsigned>((area - head - 8) / 2);
        counted = true;
      } else {
        cells = static_cast<unsigned>((usable_ - head - 8) / 2);
      }
    }
    for (unsigned c = 0; c < cells; ++c) {
      const std::size_t at = (page[head + 8 + 2 * c] << 8) | page[head + 9 + 2 * c];
      const std::size_t arrayEnd = head + 8 + 2 * std::size_t{counted ? cells : c + 1};
      if (at < arrayEnd || at >= usable_) {
        if (counted) continue;
        break;
      }
      std::size_t i = at;
      std::uint64_t size = 0, rowid = 0;
      if (!Varint(page, usable_, i, size) || !Varint(page, usable_, i, rowid)) continue;
      std::string payload;
      if (!Payload(page, i, size, payload)) continue;
      Record r;
      r.rowid = static_cast<std::int64_t>(rowid);
      const std::size_t end = i + LocalBytes(size);
      if (ParseRecord(payload, r.values)) out.emplace_back(std::move(r), end);
    }
    return out;
  }

  static std::uint32_t Be32(const unsigned char* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  }
  static bool Varint(const unsigned char* b, std::size_t end, std::size_t& i, std::uint64_t& v) {
    v = 0;
    for (int k = 0; k < 9; ++k) {
      if (i >= end) return false;
      const unsigned char c = b[i++];
      if (k == 8) {
        v = (v << 8) | c;
        return true;
      }
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return true;
  }
  bool Page(std::uint32_t n, std::string& p) const {
    p.assign(page_, '\0');
    if (n == cut_ && cut_) {
      const off_t at = static_cast<off_t>(n - 1) * static_cast<off_t>(page_);
      return Read(p.data(), static_cast<int>(size_ - at), at);
    }
    return Read(p.data(), static_cast<int>(page_), static_cast<off_t>(n - 1) * page_);
  }
  // The bytes a cell of a payload of `size` takes on its page after its
  // header: its local part, and the first overflow page's number after it.
  std::size_t LocalBytes(std::uint64_t size) const {
    const std::size_t x = usable_ - 35;
    if (size <= x) return static_cast<std::size_t>(size);
    const std::size_t m = ((usable_ - 12) * 32 / 255) - 23;
    const std::size_t k = m + static_cast<std::size_t>((size - m) % (usable_ - 4));
    return (k <= x ? k : m) + 4;
  }
  // A cell's payload, from the page and its overflow chain.
  bool Payload(const unsigned char* page, std::size_t i, std::uint64_t size, std::string& out) const {
    if (size > (std::uint64_t{1} << 30) || size > std::uint64_t{pages_} * usable_) return false;
    const std::size_t x = usable_ - 35;
    std::size_t local = static_cast<std::size_t>(size);
    if (size > x) {
      const std::size_t m = ((usable_ - 12) * 32 / 255) - 23;
      const std::size_t k = m + static_cast<std::size_t>((size - m) % (usable_ - 4));
      local = k <= x ? k : m;
    }
    if (i + local > usable_) return false;
    out.assign(reinterpret_cast<const char*>(page) + i, local);
    if (local == size) return true;
    if (i + local + 4 > usable_) return false;
    std::uint32_t next = Be32(page + i + local);
    std::string p;
    for (std::uint32_t guard = 0; out.size() < size; ++guard) {
      if (next < 2 || next > pages_ || guard > pages_ || !Page(next, p)) return false;
      const auto* b = reinterpret_cast<const unsigned char*>(p.data());
      const std::size_t take = std::min<std::size_t>(usable_ - 4, static_cast<std::size_t>(size - out.size()));
      out.append(p.data() + 4, take);
      next = Be32(b);
    }
    return true;
  }
  static bool ParseRecord(const std::string& rec, std::vector<Value>& values) {
    const auto* b = reinterpret_cast<const unsigned char*>(rec.data());
    std::size_t i = 0;
    std::uint64_t headSize = 0;
    if (!Varint(b, rec.size(), i, headSize) || headSize > rec.size() || headSize < i) return false;
    std::vector<std::uint64_t> types;
    while (i < headSize) {
      std::uint64_t t = 0;
      if (!Varint(b, headSize, i, t)) return false;
      types.push_back(t);
    }
    if (i != headSize) return false;
    std::size_t at = static_cast<std::size_t>(headSize);
    for (const std::uint64_t t : types) {
      Value v;
      std::size_t len = 0;
      if (t == 0) {
      } else if (t <= 6 || t == 7) {
        static const std::size_t kLen[] = {0, 1, 2, 3, 4, 6, 8, 8};
        len = kLen[t];
        if (len > rec.size() - at) return false;
        std::uint64_t u = (b[at] & 0x80) ? ~std::uint64_t{0} : 0;
        for (std::size_t k = 0; k < len; ++k) u = (u << 8) | b[at + k];
        if (t == 7) {
          std::uint64_t bits = 0;
          for (std::size_t k = 0; k < 8; ++k) bits = (bits << 8) | b[at + k];
          v.type = SQLITE_FLOAT;
          std::memcpy(&v.d, &bits, sizeof v.d);
        } else {
          v.type = SQLITE_INTEGER;
          v.i = static_cast<std::int64_t>(u);
        }
      } else if (t == 8 || t == 9) {
        v.type = SQLITE_INTEGER;
        v.i = t == 9;
      } else if (t >= 12) {
        if ((t - 12) / 2 > rec.size() - at) return false;
        len = static_cast<std::size_t>((t - 12) / 2);
        v.type = (t & 1) ? SQLITE_TEXT : SQLITE_BLOB;
        v.bytes.assign(rec.data() + at, len);
      } else {
        return false;
      }
      at += len;
      values.push_back(std::move(v));
    }
    return at == rec.size();
  }

  bool Read(void* into, int amount, off_t at) const {
    if (file_) return file_->pMethods->xRead(file_, into, amount, at) == SQLITE_OK;
    return ::pread(fd_, into, static_cast<std::size_t>(amount), at) == static_cast<ssize_t>(amount);
  }
  bool FileSize(off_t& size) const {
    if (file_) {
      sqlite3_int64 n = 0;
      if (file_->pMethods->xFileSize(file_, &n) != SQLITE_OK) return false;
      size = static_cast<off_t>(n);
      return true;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    size = st.st_size;
    return true;
  }
  sqlite3_file* file_ = nullptr;
  int fd_ = -1;
  std::size_t page_ = 0, usable_ = 0;
  std::uint32_t pages_ = 0;
  std::uint32_t cut_ = 0;  // the page the file's cut runs through
  off_t size_ = 0;
  std::vector<char> seen_;
};

}  // namespace platform::jet::repair
