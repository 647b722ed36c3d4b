/*
 * Names, writes and reads the binary files of a study's data folder: closed answers, numeric
 * answers, level keys, the stamp and the answers mark. Writers build the whole file in memory and
 * hand it to WriteDataFile, which replaces the file atomically. The parsers check the header
 * against the byte count before they touch the caller's object. A run calls SetStampAside before
 * its first write and WriteStamp last, so a stamp in place means that the run ended.
 */
#include "analysis/data/DataFolder.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/StudyStrings.h"
#include "platform/files/Files.h"

namespace zizuzoz::datafolder {

namespace {

// Put and Reader copy values in native byte order, so a big-endian build would write files that
// other machines misread.
static_assert(std::endian::native == std::endian::little, "data files are little-endian");

// The file layer's own reason is quoted after the sentence naming the file.
bool WriteDataFile(const std::string& path, std::string_view data, SMessage& error) {
  std::string why;
  if (platform::files::WriteFileAtomic(path, data, &why)) return true;
  error = {64424, {path, why}};
  return false;
}

template <typename T>
void Put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}

class Reader {
 public:
  explicit Reader(const std::string& data) : m_data(data) {}
  template <typename T>
  bool Get(T& v) {
    // m_pos never passes the end, so the unsigned subtraction cannot wrap. A failed read leaves
    // both the position and `v` as they were.
    if (m_data.size() - m_pos < sizeof(T)) return false;
    std::memcpy(&v, m_data.data() + m_pos, sizeof(T));
    m_pos += sizeof(T);
    return true;
  }
  std::size_t Left() const { return m_data.size() - m_pos; }

 private:
  const std::string& m_data;
  std::size_t m_pos = 0;
};

std::string QuestionPrefix(const CQuestionAna& q) {
  // Type 8 is tested before IsClosed, so such a question gets "Pro" even when it is closed too.
  if (q.m_typeQuestion == 8) return "Pro";
  if (q.IsClosed()) return "Mod";
  if (q.m_typeQuestion == nuv::kTypeNumeric) return "Num";
  return "";
}

std::string NameForKeys(const std::string& folder, const CQuestionAna& q, const std::vector<std::int32_t>& keys) {
  std::string name = folder + "/" + QuestionPrefix(q) + std::to_string(q.GetCodeQuestion());
  // A closed question of code 12 with keys 3 and 1 and at most 2 answers gives "Mod12;3;1.2". The
  // keys keep question instances under different loop items in separate files.
  for (std::int32_t k : keys) name += ";" + std::to_string(k);
  return name + "." + std::to_string(q.GetNbMaxReponse());
}

}  // namespace

std::string GetDataFolder(const std::string& databasePath) {
  if (databasePath.size() < 3) return "dat";
  // The dot stays, since only three characters are replaced: "a/b.qes" gives "a/b.dat".
  return databasePath.substr(0, databasePath.size() - 3) + "dat";
}

std::string StampPath(const std::string& folder) { return folder + "/Nuvra.dat"; }

bool CheckStamp(const std::string& folder, bool checkInversion, std::int32_t& count) {
  std::string data;
  if (!platform::files::ReadFile(StampPath(folder), data)) return false;
  Reader r(data);
  std::int32_t v = 0;
  if (!r.Get(v)) return false;
  if (!checkInversion) {
    count = v;
    return true;
  }
  // `count` is only compared in this mode, never changed.
  return v == count;
}

bool WriteStamp(const std::string& folder, std::int32_t count, SMessage& error) {
  std::string old;
  std::string data;
  Put(data, count);
  // With no stamp in place, the bytes after the count come from the one set aside; otherwise they
  // come from the stamp about to be replaced.
  const bool aside = !platform::files::FileExists(StampPath(folder));
  if (platform::files::ReadFile(aside ? StampAsidePath(folder) : StampPath(folder), old) && old.size() > 4)
    data.append(old, 4, std::string::npos);
  if (!WriteDataFile(StampPath(folder), data, error)) return false;
  // The stamp set aside goes only once the new one is written, so a failed write still leaves its
  // extra bytes for the next run.
  if (aside) std::remove(StampAsidePath(folder).c_str());
  return true;
}

std::string StampAsidePath(const std::string& folder) { return folder + "/Nuvra.was"; }

bool SetStampAside(const std::string& folder, SMessage& error) {
  // No stamp is no error. A stamp already set aside by an unfinished run stays there, and
  // WriteStamp will still find its extra bytes.
  if (!platform::files::FileExists(StampPath(folder))) return true;
  if (std::rename(StampPath(folder).c_str(), StampAsidePath(folder).c_str()) == 0) return true;
  error = {64423, {folder, std::strerror(errno)}};
  return false;
}

int RemovePartialFiles(const std::string& folder) {
  // A writer's temporary file is ".<name>.<pid>.<random>.tmp" (WriteFileAtomic).
  int removed = 0;
  // With an error code the iterator does not throw on a missing or unreadable folder: the loop is
  // empty and the result is 0.
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < 2 + kSuffix.size() || name[0] != '.' ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
      continue;
    // For ".Mod12.2.4711.x7.tmp" the stem is ".Mod12.2.4711.x7". The search runs from the end
    // because the data file's own name contains dots: the last dot precedes "x7", the one before
    // it precedes "4711", the process id.
    const std::string stem = name.substr(0, name.size() - kSuffix.size());
    const std::size_t random = stem.rfind('.');
    const std::size_t pid = random == std::string::npos || random == 0 ? std::string::npos : stem.rfind('.', random - 1);
    if (pid == std::string::npos) continue;
    const std::string digits = stem.substr(pid + 1, random - pid - 1);
    // Nine digits at most keep the number within 32 bits, so stol cannot throw and the cast loses
    // nothing.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) continue;
    // Signal 0 only asks whether the process exists. Only ESRCH proves it gone; a refusal for lack
    // of rights means that it runs, so the file stays.
    const pid_t writer = static_cast<pid_t>(std::stol(digits));
    // A running writer (this process's own threads among them) keeps its file.
    if (writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH) continue;
    if (std::filesystem::remove(entry.path(), failed)) ++removed;
  }
  return removed;
}

std::string AnswersMarkPath(const std::string& folder) { return folder + "/Nuvra.mod"; }

bool WriteAnswersMark(const std::string& folder, double mark, SMessage& error) {
  std::string data(sizeof mark, '\0');
  std::memcpy(data.data(), &mark, sizeof mark);
  return WriteDataFile(AnswersMarkPath(folder), data, error);
}

bool SameAnswersMark(const std::string& folder, double mark) {
  std::string data;
  // The size must be exactly that of a double, so a truncated or longer file counts as no mark.
  if (!platform::files::ReadFile(AnswersMarkPath(folder), data) || data.size() != sizeof mark) return false;
  double kept = 0;
  std::memcpy(&kept, data.data(), sizeof kept);
  // The comparison is exact, with no tolerance: the mark was stored bit for bit, and the slightest
  // difference makes the folder stale.
  return kept == mark;
}

std::string GetDataFileName(const std::string& folder, const CQuestionAna& question) {
  return NameForKeys(folder, question, question.GetValues());
}

std::string GetDataFileNameForKeys(const std::string& folder, const CQuestionAna& question,
                                   const std::vector<std::int32_t>& keys) {
  return NameForKeys(folder, question, keys);
}

std::string GetLevelFileName(const std::string& folder, std::int32_t levelCode, std::int32_t depth) {
  // Code -1 shares the name of code 0, so at depth 1 both give "Lvl0.1".
  return folder + "/Lvl" + std::to_string(levelCode == -1 ? 0 : levelCode) + "." + std::to_string(depth);
}

bool WriteClosedDataFile(const std::string& path, const CMatriceReponses& answers, SMessage& error) {
  std::string data;
  const std::int32_t rows = answers.GetRowCount(), columns = answers.GetColumnCount();
  // Two 4-byte counts, then 2 bytes per cell: 100 rows of 3 columns take 608 bytes.
  data.reserve(8 + static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * 2);
  Put(data, rows);
  Put(data, columns);
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c) Put(data, answers.GetAt(r, c));
  return WriteDataFile(path, data, error);
}

bool WriteNumericDataFile(const std::string& path, const CVecteur& answers, SMessage& error) {
  std::string data;
  const std::int32_t n = answers.GetSize();
  // A 4-byte count, then 8 bytes per value: 100 answers take 804 bytes.
  data.reserve(4 + static_cast<std::size_t>(n) * 8);
  Put(data, n);
  for (std::int32_t i = 0; i < n; ++i) Put(data, answers.GetAt(i));
  return WriteDataFile(path, data, error);
}

bool WriteLevelFile(const std::string& path, const std::map<CCleReponse, std::int32_t>& keys,
                    std::int32_t keyLength, SMessage& error) {
  std::string data;
  Put(data, static_cast<std::int32_t>(keys.size()));
  Put(data, keyLength);
  for (const auto& [key, position] : keys) {
    // Each key takes exactly keyLength values, since ParseLevelData works out the size from that.
    // A shorter key is padded with zeros and a longer one is cut.
    for (std::int32_t i = 0; i < keyLength; ++i) Put(data, i < key.GetSize() ? key.GetAt(i) : std::int32_t{0});
    Put(data, position);
  }
  return WriteDataFile(path, data, error);
}

bool ReadClosedDataFile(const std::string& path, CMatriceReponses& answers) {
  std::string data;
  return platform::files::ReadFile(path, data) && ParseClosedData(data, answers);
}

bool ParseClosedData(const std::string& data, CMatriceReponses& answers) {
  Reader r(data);
  std::int32_t rows = 0, columns = 0;
  if (!r.Get(rows) || !r.Get(columns)) return false;
  // Reset takes a 16-bit column count, so a larger one is refused before the cast could change it.
  if (rows < 0 || columns < 1 || columns > std::numeric_limits<std::int16_t>::max()) return false;
  // The size must match exactly, so neither missing nor trailing bytes pass. `answers` keeps its
  // old content on each false return.
  if (r.Left() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * 2) return false;
  answers.Reset(static_cast<std::int16_t>(columns));
  answers.SetRowCount(rows);
  for (std::int32_t row = 0; row < rows; ++row)
    for (std::int32_t c = 0; c < columns; ++c) {
      std::int16_t v = 0;
      // The result can be ignored because the size check above guarantees that the bytes are
      // there.
      r.Get(v);
      answers.SetAt(row, c, v);
    }
  return true;
}

bool ReadNumericDataFile(const std::string& path, CVecteur& answers) {
  std::string data;
  return platform::files::ReadFile(path, data) && ParseNumericData(data, answers);
}

bool ParseNumericData(const std::string& data, CVecteur& answers) {
  Reader r(data);
  std::int32_t n = 0;
  // The sign is tested before the cast, since a negative count would become a huge unsigned size.
  if (!r.Get(n) || n < 0 || r.Left() != static_cast<std::size_t>(n) * 8) return false;
  answers.SetSize(n);
  for (std::int32_t i = 0; i < n; ++i) {
    double v = 0;
    r.Get(v);
    answers.SetAt(i, v);
  }
  return true;
}

bool ReadLevelFile(const std::string& path, std::map<CCleReponse, std::int32_t>& keys) {
  std::string data;
  return platform::files::ReadFile(path, data) && ParseLevelData(data, keys);
}

bool ParseLevelData(const std::string& data, std::map<CCleReponse, std::int32_t>& keys) {
  Reader r(data);
  std::int32_t n = 0, k = 0;
  if (!r.Get(n) || !r.Get(k) || n < 0 || k < 1 || k > 64) return false;
  // Each entry holds k key values and a position, 4 bytes each: 10 entries of 2-value keys need
  // 120 bytes after the header.
  if (r.Left() != static_cast<std::size_t>(n) * (static_cast<std::size_t>(k) + 1) * 4) return false;
  // The map is not emptied first, so the entries join those the caller left in it.
  for (std::int32_t e = 0; e < n; ++e) {
    CCleReponse key;
    for (std::int32_t i = 0; i < k; ++i) {
      std::int32_t v = 0;
      r.Get(v);
      key.Add(v);
    }
    std::int32_t position = 0;
    r.Get(position);
    // Written in key order: each entry goes at the end (a repeated key keeps its last position).
    keys.insert_or_assign(keys.end(), std::move(key), position);
  }
  return true;
}

}  // namespace zizuzoz::datafolder
