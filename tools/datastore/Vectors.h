// The data vectors of the column-wise (inverted) survey store: one flat
// buffer per question (closed cells, numbers, longs, open texts, level ids),
// the record id of a loop record, and the vector file that holds any of them
// plain or zlib-compressed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nuvratools {

// Special values shared by every reader and writer of inverted data.
inline constexpr std::int16_t kEmptyCell = -5;
inline constexpr std::int32_t kNewLevelRow = -1;
inline constexpr double kNumericNoAnswer = -888888.88;
inline constexpr double kNumericNotANumber = -999999.99;

// Storage modes: 1 split files (plain), 2 one compressed file per vector.
inline constexpr std::int32_t kModeSplit = 1;
inline constexpr std::int32_t kModeCompressed = 2;

class CRecordId {
 public:
  virtual ~CRecordId() = default;
  void Add(std::int32_t v) { m_values.push_back(v); }
  std::int32_t GetAt(int i) const { return m_values.at(static_cast<std::size_t>(i)); }
  void SetAt(int i, std::int32_t v) { m_values.at(static_cast<std::size_t>(i)) = v; }
  int GetSize() const { return static_cast<int>(m_values.size()); }
  void SetSize(int n) { m_values.resize(static_cast<std::size_t>(n < 0 ? 0 : n), 0); }
  void Assign(const CRecordId& o) { m_values = o.m_values; }
  // -1 at the first entry of a smaller than b's, 1 larger, 0 when all of a's equal.
  static int Compare(const CRecordId& a, const CRecordId& b);
  bool IsEqual(const CRecordId& o) const { return Compare(*this, o) == 0; }
  bool IsDifferent(const CRecordId& o) const { return Compare(*this, o) != 0; }
  bool IsLess(const CRecordId& o) const { return Compare(*this, o) == -1; }
  const std::vector<std::int32_t>& Values() const { return m_values; }

 private:
  std::vector<std::int32_t> m_values;
};

class CVectorVirtual {
 public:
  virtual ~CVectorVirtual() = default;
  // Reads a whole vector file into the kind's image (`image`): decides plain
  // or compressed from the first 32-bit value. False with the reason in `error`.
  static bool OpenVectorFile(const std::string& path, std::string& image, bool& compressed,
                             std::string& error);
  // The envelope of `image` in `mode`; false for a mode other than 1 or 2.
  static bool MakeVectorFile(std::string_view image, std::int32_t mode, std::string& bytes,
                             std::string& error);
  // Writes `image` in `mode` atomically (beside the target, then renamed).
  static bool WriteVectorFile(const std::string& path, std::int32_t mode, std::string_view image,
                              std::string& error);
  // Decodes an envelope already in memory (what OpenVectorFile does after reading).
  static bool DecodeVectorFile(std::string bytes, std::string& image, bool& compressed,
                               std::string& error);
};

// One vector file's image read front to back in small pieces, plain or
// inflated as it goes, so a reader that walks the rows in order holds a
// few kilobytes of it, whatever its length. The file is opened again for
// each piece (a store may stream thousands of files at once) and must stay
// the same file meanwhile.
class CVectorStream {
 public:
  CVectorStream();
  ~CVectorStream();
  CVectorStream(const CVectorStream&) = delete;
  CVectorStream& operator=(const CVectorStream&) = delete;
  // `name` inside the folder open as `folder` (by `path` when folder < 0).
  // False with the reason in `error`; `missing` when there is no such file.
  bool Open(int folder, const std::string& name, const std::string& path, bool& missing, std::string& error);
  // The next `n` bytes of the image (into `out`, or passed over when null);
  // false when the image ends before or on a fault.
  bool Read(void* out, std::size_t n, std::string& error);
  bool I32(std::int32_t& v, std::string& error);
  // What is left of the image.
  std::uint64_t Left() const;

 private:
  struct SImpl;
  SImpl* m = nullptr;
  bool Fill(std::string& error);
  bool Finish(std::string& error);
  bool Damaged(std::string& error);
};

class CVectorResponse : public CVectorVirtual {
 public:
  explicit CVectorResponse(std::int32_t width = 1) : m_width(width < 0 ? 0 : width) {}
  void Reset(std::int32_t width);
  void Resize(std::int32_t rows);
  void SetWidth(std::int32_t width);
  std::int32_t AppendEmptyRow();
  std::int32_t InsertEmptyRow(std::int32_t row);
  void RemoveRow(std::int32_t row);
  std::int16_t GetAt(std::int32_t row, std::int32_t col) const {
    return m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(col)];
  }
  void SetAt(std::int32_t row, std::int32_t col, std::int16_t v) {
    m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(col)] = v;
  }
  void Assign(const CVectorResponse& o) { *this = o; }
  std::int32_t GetWidth() const { return m_width; }
  std::int32_t GetRows() const { return m_rows; }
  // `limit`: stored cells at or above it become empty (responses gone since).
  virtual bool Read(const std::string& path, std::string& error, std::int32_t limit);
  virtual bool Write(const std::string& path, std::int32_t mode, std::string& error) const;
  std::string Image() const;
  bool FromImage(std::string_view image, std::int32_t limit, std::string& error);

 private:
  std::int32_t m_width = 1;
  std::int32_t m_rows = 0;
  std::vector<std::int16_t> m_cells;
};

class CVectorNumeric : public CVectorVirtual {
 public:
  explicit CVectorNumeric(std::int32_t n = 0) : m_values(static_cast<std::size_t>(n < 0 ? 0 : n), 0.0) {}
  // New values are 0 (not the no-answer value).
  void Resize(std::int32_t n, bool exact = true);
  std::int32_t AppendEmpty();
  void InsertEmpty(std::int32_t index);
  void RemoveAt(std::int32_t index);
  double GetAt(std::int32_t i) const { return m_values[static_cast<std::size_t>(i)]; }
  void SetAt(std::int32_t i, double v) { m_values[static_cast<std::size_t>(i)] = v; }
  void Fill(double v) { std::fill(m_values.begin(), m_values.end(), v); }
  std::int32_t GetSize() const { return static_cast<std::int32_t>(m_values.size()); }
  bool Read(const std::string& path, std::string& error);
  bool Write(const std::string& path, std::int32_t mode, std::string& error) const;
  std::string Image() const;
  bool FromImage(std::string_view image, std::string& error);

 private:
  std::vector<double> m_values;
};

class CVectorLong : public CVectorVirtual {
 public:
  explicit CVectorLong(std::int32_t n = 0) : m_values(static_cast<std::size_t>(n < 0 ? 0 : n), 0) {}
  void Resize(std::int32_t n) { m_values.resize(static_cast<std::size_t>(n < 0 ? 0 : n), 0); }
  std::int32_t GetAt(std::int32_t i) const { return m_values[static_cast<std::size_t>(i)]; }
  void SetAt(std::int32_t i, std::int32_t v) { m_values[static_cast<std::size_t>(i)] = v; }
  void Fill(std::int32_t v) { std::fill(m_values.begin(), m_values.end(), v); }
  void InsertAt(std::int32_t i, std::int32_t v) { m_values.insert(m_values.begin() + i, v); }
  void RemoveAt(std::int32_t i) {
    if (i >= 0 && i < GetSize()) m_values.erase(m_values.begin() + i);
  }
  std::int32_t GetSize() const { return static_cast<std::int32_t>(m_values.size()); }
  bool Read(const std::string& path, std::string& error);
  bool Write(const std::string& path, std::int32_t mode, std::string& error) const;
  std::string Image() const;
  bool FromImage(std::string_view image, std::string& error);

 private:
  std::vector<std::int32_t> m_values;
};

// Open texts, UTF-8 inside, UTF-16LE in the file.
class CVectorOpen : public CVectorVirtual {
 public:
  std::int32_t GetSize() const { return static_cast<std::int32_t>(m_texts.size()); }
  void SetSize(std::int32_t n) { m_texts.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
  const std::string& GetAt(std::int32_t i) const { return m_texts[static_cast<std::size_t>(i)]; }
  void SetAt(std::int32_t i, std::string_view t) { m_texts[static_cast<std::size_t>(i)] = t; }
  void Add(std::string_view t) { m_texts.emplace_back(t); }
  void InsertAt(std::int32_t i, std::string_view t) { m_texts.insert(m_texts.begin() + i, std::string(t)); }
  void RemoveAt(std::int32_t i) {
    if (i >= 0 && i < GetSize()) m_texts.erase(m_texts.begin() + i);
  }
  bool Read(const std::string& path, std::string& error);
  bool Write(const std::string& path, std::int32_t mode, std::string& error) const;
  std::string Image() const;
  bool FromImage(std::string_view image, std::string& error);

 private:
  std::vector<std::string> m_texts;
};

class CVectorLevelID : public CVectorVirtual {
 public:
  explicit CVectorLevelID(std::int32_t width = 1) : m_width(width < 1 ? 1 : width) {}
  void Reset(std::int32_t width);
  void Assign(const CVectorLevelID& o) { *this = o; }
  std::int32_t GetWidth() const { return m_width; }
  std::int32_t GetRows() const { return m_rows; }
  std::int32_t GetAt(std::int32_t row, std::int32_t col) const {
    return m_values[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(col)];
  }
  void SetAt(std::int32_t row, std::int32_t col, std::int32_t v) {
    m_values[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(col)] = v;
  }
  void GetRecordId(std::int32_t row, CRecordId& id) const;
  std::int32_t AppendRow(const CRecordId& id);
  void AppendRows(const CVectorLevelID& other);
  void InsertRow(std::int32_t row, const CRecordId& id);
  void SetRow(std::int32_t row, const CRecordId& id);
  void RemoveRow(std::int32_t row);
  void RemoveRows(std::int32_t row, std::int32_t count);
  void Resize(std::int32_t rows);
  void Compact() { m_values.shrink_to_fit(); }
  int CompareRows(std::int32_t r1, std::int32_t r2) const;
  int CompareWithRecordId(std::int32_t row, const CRecordId& id) const;
  bool FindRecord(const CRecordId& id, std::int32_t& row) const;
  bool FindFirstWithPrefix(const CRecordId& id, std::int32_t& row) const;
  bool FindFirstById(std::int32_t interviewId, std::int32_t& row) const;
  void CheckOrder(bool& sorted, bool& duplicates) const;
  // Orders the rows (stable); true when no two rows are equal.
  bool Sort();
  bool IsSorted() const { return m_sorted; }
  bool Read(const std::string& path, std::string& error);
  bool Write(const std::string& path, std::int32_t mode, std::string& error) const;
  std::string Image(std::int32_t mode) const;
  bool FromImage(std::string_view image, bool plain, std::string& error);

 private:
  std::int32_t m_width = 1;
  std::int32_t m_rows = 0;
  std::vector<std::int32_t> m_values;
  bool m_sorted = false;
};

}  // namespace nuvratools
