/*
 * Keeps a survey's answers as one vector file per question, with a row per interview or loop
 * record, and rebuilds interviews from them. Written interviews are buffered, Integrate merges
 * them into the vectors in memory, and FlushPendingInterviews writes the files. An SPlan says how
 * a question's codes become cells and which SColumn holds them; an SLevel holds the record ids
 * whose row order its columns follow, so both must change together. Reads load the columns whole
 * or stream one interview's rows at a time. Damage found in a file is kept in m_damaged and makes
 * later loads and flushes fail.
 */
#include "tools/datastore/DBStructureInverted.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <type_traits>
#include <unordered_map>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/NumberText.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/WalkedLoops.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"

namespace nuvratools {

namespace {

// Decides the vector type, the level and the encoding of a question. Questions of kind none have
// no column, and the merge, read and write loops pass over them.
enum class Kind { none, closed, numeric, date, open, loopClosed, loopNumeric };

// Interviews buffered at most before they are merged into the vectors.
constexpr std::int64_t kMergeBatch = 500;

// Given by MergeLoop when a loop in the one-cell form receives a code that has no cell; Integrate
// then abandons the batch in memory and reads the files again.
constexpr const char* kLoopCodeError =
    "Cannot insert records in a level with an inverted file - use other storage modes!";

// System value numbers by vector kind (3 and 4 are not used; 22 the
// interview's version, absent from folders written before it).
constexpr int kSystemNumeric[] = {1, 2, 15, 16};
constexpr int kSystemText[] = {8, 17, 20, 21};
// Number 7, the completion flags, is loaded apart from the others because the lists of ids need it
// at Open. Numbers that StoreSystemValues does not set, such as 11 to 14, are loaded all the same,
// so that a flush writes back what their files held.
constexpr int kSystemLong[] = {10, 5, 6, 7, 9, 12, 11, 13, 14, 18, 19, 22};

// Free memory in bytes, held to 32 bits: 16 GiB free gives 4294967295. When the system gives no
// figure (sysconf returns -1), 256 MiB is assumed.
std::uint32_t AvailablePhysicalMemory() {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 256u << 20;
  unsigned long long bytes = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(size);
  return bytes > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                            : static_cast<std::uint32_t>(bytes);
}

// Reads of a folder a swap replaced meanwhile are started again this many
// times before the store gives up.
constexpr int kReadAttempts = 20;

}  // namespace

// One vector file read row by row, forward (streamed reads). A file not
// there is an empty vector, as in a whole read.
struct CDBStructureInverted::SRowStream {
  // Row sizes differ by form: cells are two bytes times the width, numbers eight bytes, longs
  // four, and texts carry their own length. Only texts must be read to find where the next row
  // begins.
  enum Form { cells, numbers, longs, texts };
  Form form = cells;
  // -1 means that `name` is a full path; otherwise it is a name inside this held folder.
  int folder = -1;
  std::string name, path;
  std::int32_t limit = 0;  // cells: stored cells at or above it read as empty
  CVectorStream file;
  bool present = false;
  // `next` is the row the coming call of Row reads, so it equals `rows` once the file is used up.
  std::int32_t rows = 0, width = 1, next = 0;
  std::string bytes;

  // Opens the file, or opens it again, reads the header and stands at row 0. A file missing at the
  // first start is an empty vector and succeeds; one that was present before and is now gone is an
  // error, as rows already given came from it.
  bool Start(std::string& error) {
    const bool wasPresent = present;
    present = false;
    rows = next = 0;
    width = 1;
    bool missing = false;
    if (!file.Open(folder, name, path, missing, error)) {
      // Gone since it was first read (its folder swapped away): no longer the same vector.
      if (!missing || wasPresent) return false;
      error.clear();
      return true;
    }
    std::int32_t n = 0;
    if (!file.I32(n, error)) return false;
    if (form == cells) {
      if (!file.I32(width, error)) return false;
      // The bound keeps a row under 64 KiB, so a damaged width cannot ask for a huge buffer.
      if (width < 0 || width > 32767) {
        error = "response vector of an impossible width";
        return false;
      }
    } else if (form == texts) {
      unsigned char b[2];
      if (!file.Read(b, 2, error)) return false;
      // A text vector has a two-byte count, with 0xFFFF announcing a four-byte one: 70000 texts
      // are stored as FF FF followed by 70000 in four bytes.
      n = b[0] | b[1] << 8;
      if (n == 0xFFFF && !file.I32(n, error)) return false;
    }
    if (n < 0) {
      error = "vector file with a negative count";
      return false;
    }
    rows = n;
    present = true;
    return true;
  }
  // The next row into `bytes` (a text's UTF-16LE characters, or the raw
  // cells, number or long), or passed over.
  bool Row(bool keep, std::string& error) {
    std::uint64_t n = form == cells ? 2ull * static_cast<std::uint64_t>(width) : form == numbers ? 8 : 4;
    if (form == texts) {
      unsigned char head[4];
      if (!file.Read(head, 4, error)) return false;
      // Each text begins with the mark FF FE FF, followed by its length in characters.
      if (head[0] != 0xFF || head[1] != 0xFE || head[2] != 0xFF) {
        error = "open vector with a string not in Unicode form";
        return false;
      }
      // The length takes one byte up to 254, then FF and two bytes, then FF, FF FF and four bytes.
      // A text of 300 characters has FF 2C 01 here and 600 bytes after it.
      n = head[3];
      if (head[3] == 0xFF) {
        unsigned char b[2];
        if (!file.Read(b, 2, error)) return false;
        n = static_cast<std::uint64_t>(b[0] | b[1] << 8);
        if (n == 0xFFFF) {
          std::int32_t big = 0;
          if (!file.I32(big, error)) return false;
          if (big < 0) {
            error = "vector file truncated or damaged";
            return false;
          }
          n = static_cast<std::uint64_t>(big);
        }
      }
      n *= 2;
      // Checked against what is left in the file before `bytes` is resized, so a damaged length is
      // refused without a large allocation.
      if (n > file.Left()) {
        error = "vector file truncated or damaged";
        return false;
      }
    }
    ++next;
    if (!keep) return file.Read(nullptr, static_cast<std::size_t>(n), error);
    bytes.resize(static_cast<std::size_t>(n));
    return file.Read(bytes.data(), bytes.size(), error);
  }
  // Passes to row `r`, from the start again when it is behind.
  bool Seek(std::int32_t r, std::string& error) {
    // The file goes forward only: interviews read in rising row order cost one pass, while each
    // step back rereads the file from its start.
    if (r < next && !Start(error)) return false;
    // Stops at the end of the file without an error, so a caller must check that the row exists
    // before it calls Row.
    while (present && next < r && next < rows)
      if (!Row(false, error)) return false;
    return true;
  }
  // Built byte by byte, lowest first, so the result does not depend on the byte order or alignment
  // of the machine.
  std::int32_t Int32(std::size_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  }
  double Number() const {
    // Both halves go through an unsigned type: a low half with its top bit set would otherwise be
    // sign-extended and overwrite the high half with ones.
    std::uint64_t u = static_cast<std::uint32_t>(Int32(0)) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(Int32(4))) << 32;
    double d = 0;
    std::memcpy(&d, &u, 8);
    return d;
  }
  std::int16_t Cell(std::int32_t k) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + 2 * static_cast<std::size_t>(k));
    const auto v = static_cast<std::int16_t>(p[0] | p[1] << 8);
    // With a limit of 5, a stored 7 reads as empty. Negative cells pass unchanged, since a typed
    // other-specify code is kept as such.
    return v >= limit ? kEmptyCell : v;
  }
};

// One question's vector. By kind, just one of `resp`, `num` and `open` is in use, and its rows
// follow the ids of level `levelId` one for one.
struct CDBStructureInverted::SColumn {
  Kind kind = Kind::none;
  std::int32_t levelId = 0;  // the level whose rows this vector follows
  bool oneCell = false;      // a closed loop read in the one-cell-per-record form
  CVectorResponse resp;
  CVectorNumeric num;
  CVectorOpen open;
  // Streamed reads: the file, and in the vectors above only the rows of
  // the interview being read.
  std::unique_ptr<SRowStream> stream;

  // Puts `count` rows from `first` into the vector in use, replacing those of the interview read
  // before. Row 0 of the vector is then row `first` of the file, the offset that BaseOf gives
  // back.
  bool ReadRows(std::int32_t first, std::int32_t count, std::string& error) {
    SRowStream& s = *stream;
    if (IsResponse()) {
      // Emptied before it grows again, so that no cell of the previous interview survives; the
      // width is set while there are no rows.
      resp.Resize(0);
      resp.SetWidth(s.present ? s.width : 1);
      resp.Resize(count);
    } else if (IsOpen()) {
      open.SetSize(0);
      open.SetSize(count);
    } else {
      num.Resize(0, false);
      num.Resize(count, false);
      num.Fill(kNumericNoAnswer);
    }
    // A file shorter than its level is no error: with 10 rows in the file, first = 9 and count =
    // 3, row 9 is read and the two others stay unfilled. Fit does the same for vectors read whole.
    if (count <= 0 || !s.present || first >= s.rows) return true;
    if (!s.Seek(first, error)) return false;
    for (std::int32_t i = 0; i < count && first + i < s.rows; ++i) {
      if (!s.Row(true, error)) return false;
      if (IsResponse()) {
        for (std::int32_t k = 0; k < s.width; ++k) resp.SetAt(i, k, s.Cell(k));
      } else if (IsOpen()) {
        open.SetAt(i, platform::encoding::Utf16leToUtf8(s.bytes));
      } else {
        num.SetAt(i, s.Number());
      }
    }
    return true;
  }

  bool IsResponse() const { return kind == Kind::closed || kind == Kind::loopClosed; }
  bool IsOpen() const { return kind == Kind::open; }
  std::int32_t Rows() const { return IsResponse() ? resp.GetRows() : IsOpen() ? open.GetSize() : num.GetSize(); }
  // Removes at the same index each time, because the rows behind move up. The caller must know
  // that `count` rows are there.
  void Erase(std::int32_t first, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (IsResponse()) resp.RemoveRow(first);
      else if (IsOpen()) open.RemoveAt(first);
      else num.RemoveAt(first);
    }
  }
  void InsertEmpty(std::int32_t at, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (IsResponse()) resp.InsertEmptyRow(at);
      else if (IsOpen()) open.InsertAt(at, "");
      else num.InsertEmpty(at);
    }
  }
  // Brings a vector to the row count of its level, cutting at the end or adding rows. New numeric
  // rows must get kNumericNoAnswer, as ReadMasque takes other numbers for an answer.
  void Fit(std::int32_t rows) {
    std::int32_t n = Rows();
    if (n > rows) Erase(rows, n - rows);
    if (n < rows) {
      if (IsResponse()) resp.Resize(rows);
      else if (IsOpen()) open.SetSize(rows);
      else {
        num.Resize(rows, false);
        for (std::int32_t i = n; i < rows; ++i) num.SetAt(i, kNumericNoAnswer);
      }
    }
  }
};

// The record ids of the interviews (level 0) or of one loop, with the columns that follow them.
// The pointers do not own: the columns belong to m_columns.
struct CDBStructureInverted::SLevel {
  CVectorLevelID ids;
  std::vector<SColumn*> columns;
};

// How one question is stored, worked out by LoadVectors and found by question index. It is valid
// only for the questionnaire it was built from.
struct CDBStructureInverted::SPlan {
  Kind kind = Kind::none;
  std::int32_t id = 0;
  std::int32_t loopId = 0;  // innermost enclosing loop (0: none)
  int depth = 0;
  std::vector<int> loops;   // enclosing loop indexes, outermost first
  std::vector<std::int32_t> codes;  // the codes cells stand for, by index
  // The reverse of `codes`. Of a code listed twice, the first cell is kept.
  std::unordered_map<std::int32_t, std::int16_t> index;
  std::int16_t noAnswerIndex = 0;  // index of -1
  std::int16_t emptyIndex = 0;     // index of -2 (that of -1 when don't-know is not allowed)
  bool semiOpen = false;
  SColumn* column = nullptr;

  // The cell of an answer code; false when the question has no such code.
  // A typed other-specify text (-id) keeps its code in the cell, below the
  // empty cell, so it reads back with its text; an id beyond 16 bits falls
  // back to the other response.
  bool CellOf(std::int32_t code, std::int16_t& cell) const {
    if (auto it = index.find(code); it != index.end()) {
      cell = it->second;
      return true;
    }
    if (!semiOpen || code > -nuv::qes::kFirstSemiOpenCode) return false;
    // A code of -32768 still fits in a cell; -32769 does not and takes the cell of
    // kCodeOtherSpecify.
    if (code >= std::numeric_limits<std::int16_t>::min()) {
      cell = static_cast<std::int16_t>(code);
      return true;
    }
    auto other = index.find(nuv::kCodeOtherSpecify);
    if (other == index.end()) return false;
    cell = other->second;
    return true;
  }
  // The answer code of a cell; false for an empty or unknown cell.
  bool CodeOf(std::int16_t cell, std::int32_t& code) const {
    if (cell >= 0 && cell < static_cast<std::int32_t>(codes.size())) {
      code = codes[static_cast<std::size_t>(cell)];
      return true;
    }
    // The same bound as in CellOf, so the empty cell and other negative values above it do not
    // turn into codes.
    if (!semiOpen || cell > -nuv::qes::kFirstSemiOpenCode) return false;
    code = cell;
    return true;
  }
};

// Free memory is measured once, here; UpdateMemoryBudget works from this figure for the life of
// the store.
CDBStructureInverted::CDBStructureInverted(const std::string& surveyPath, std::int32_t mode)
    : CInvertedDB(surveyPath, mode), m_availableMemory(AvailablePhysicalMemory()) {}

// Writes what is still buffered or merged but not on disk. A caller that must know whether the
// write worked has to flush before this.
CDBStructureInverted::~CDBStructureInverted() {
  // The last flush reports nothing to anyone: it must never end the program.
  try {
    FlushPendingInterviews();
  } catch (...) {
  }
}

// Forgets all that was read, the damage message included, but keeps the buffered interviews,
// m_count and m_unwritten. Open and the recovery in Integrate depend on the buffer surviving.
void CDBStructureInverted::ResetMemory() {
  m_levels.clear();
  m_columns.clear();
  m_plan.clear();
  m_questionnaire = nullptr;
  m_questionCount = -1;
  m_systemLong.clear();
  m_systemNumeric.clear();
  m_systemText.clear();
  m_systemStreams.clear();
  m_bases.clear();
  m_columnsStreamed = false;
  m_systemLoaded = false;
  m_opened = false;
  m_damaged.clear();
}

void CDBStructureInverted::ForgetColumns() {
  // The levels point into m_columns, so their lists are emptied before the columns are destroyed.
  for (auto& [id, level] : m_levels) level->columns.clear();
  m_columns.clear();
  m_systemStreams.clear();
  m_bases.clear();
  // A null questionnaire marks the plans as stale: the next load rebuilds them, and WriteFiles
  // leaves the answer vectors alone.
  m_questionnaire = nullptr;
  m_questionCount = -1;
}

// m_streaming is what the caller asked for, while m_columnsStreamed tells how the columns now in
// memory were built. The two can differ until the next load.
void CDBStructureInverted::StreamReads() {
  if (m_streaming) return;
  m_streaming = true;
  // Vectors read whole and equal to their files give way to the files;
  // merges not yet written stay until they are.
  if (Streaming()) ForgetColumns();
}

// Needed before a change: streamed columns hold the rows of one interview, so merging into them
// and writing them out would lose the others.
void CDBStructureInverted::StopStreaming() {
  m_streaming = false;
  if (!m_columnsStreamed) return;
  m_columnsStreamed = false;
  ForgetColumns();
  // Read whole again when a caller needs them.
  m_systemLoaded = false;
}

// The level row that stands at index 0 of a loaded column. If an interview's loop records are rows
// 40 to 43, the base is 40 and level row 42 is index 2; vectors read whole have base 0.
std::int32_t CDBStructureInverted::BaseOf(std::int32_t levelId) const {
  if (!m_columnsStreamed) return 0;
  auto it = m_bases.find(levelId);
  return it == m_bases.end() ? 0 : it->second;
}

// Loads one interview into the streamed columns: finds its block of rows in each level, notes the
// start in m_bases, then reads that block from each stream. `row` is the interview's row in level
// 0.
bool CDBStructureInverted::ReadStreamedRows(std::int32_t id, std::int32_t row) {
  std::map<std::int32_t, std::int32_t> counts;
  m_bases.clear();
  for (auto& [levelId, level] : m_levels) {
    std::int32_t first = row, count = 1;
    if (levelId != 0) {
      // A loop's records lie in the order of their ids, the interview's first.
      level->ids.FindFirstById(id, first);
      // An interview without records in this loop gets a count of 0, which empties the columns of
      // the level.
      count = 0;
      while (first + count < level->ids.GetRows() && level->ids.GetAt(first + count, 0) == id) ++count;
    }
    m_bases[levelId] = first;
    counts[levelId] = count;
  }
  std::string why;
  auto failed = [&](const std::string& path) {
    return Fail("Le fichier " + path + " est illisible (" + why + ") : le stockage inversé ne peut être utilisé.");
  };
  for (auto& [questionId, c] : m_columns)
    if (c->stream && !c->ReadRows(m_bases[c->levelId], counts[c->levelId], why)) return failed(c->stream->path);
  for (auto& [n, s] : m_systemStreams) {
    // A system file that is missing or ends before this row leaves an empty vector, and ReadMasque
    // then takes its default value.
    const bool there = s->present && row < s->rows;
    if (there && (!s->Seek(row, why) || !s->Row(true, why))) return failed(s->path);
    switch (s->form) {
      case SRowStream::numbers:
        m_systemNumeric[n].Resize(there ? 1 : 0, false);
        if (there) m_systemNumeric[n].SetAt(0, s->Number());
        break;
      case SRowStream::texts:
        m_systemText[n].SetSize(there ? 1 : 0);
        if (there) m_systemText[n].SetAt(0, platform::encoding::Utf16leToUtf8(s->bytes));
        break;
      default:
        m_systemLong[n].Resize(there ? 1 : 0);
        if (there) m_systemLong[n].SetAt(0, s->Int32(0));
        break;
    }
  }
  return true;
}

// The first damage is kept and later ones do not replace it. Damaged repeats that message at each
// call until ResetMemory clears it.
void CDBStructureInverted::NoteRead(bool ok, const std::string& path, const std::string& why) {
  // A file not there yet is an empty vector; one there that does not read is damage.
  if (ok || !m_damaged.empty() || LastReadFoundNoFile(path)) return;
  m_damaged = "Le fichier " + path + " est illisible (" + (why.empty() ? "contenu invalide" : why) +
              ") : le stockage inversé ne peut être utilisé.";
}

bool CDBStructureInverted::Damaged() {
  if (m_damaged.empty()) return false;
  Fail(m_damaged);
  return true;
}

// Reads the ids of a level at first use and keeps them. A loop's row holds the interview id, one
// key per enclosing loop and its own code, so a loop inside one other has depth 1 and width 3.
// m_plan must be filled before a loop is asked for, as the width comes from it.
CDBStructureInverted::SLevel& CDBStructureInverted::Level(std::int32_t loopId) {
  auto it = m_levels.find(loopId);
  if (it != m_levels.end()) return *it->second;
  auto level = std::make_unique<SLevel>();
  std::int32_t width = 1;
  if (loopId != 0) {
    for (const SPlan& p : m_plan)
      if (p.id == loopId && (p.kind == Kind::loopClosed || p.kind == Kind::loopNumeric)) width = p.depth + 2;
  }
  const bool read = ReadLevelIdVector(loopId, width, level->ids);
  NoteRead(read, m_lastReadPath, CInvertedDB::m_lastError);
  // A list that was not read or has another width starts empty at the right one, since MergeLoop
  // compares and fills rows column by column.
  if (!read || level->ids.GetWidth() != width) level->ids.Reset(width);
  // Taken before the pointer is moved into the map. The level itself does not move, so references
  // held by callers stay valid when other levels are added.
  SLevel& out = *level;
  m_levels.emplace(loopId, std::move(level));
  return out;
}

// With `all` false only the completion flags are read, and m_systemLoaded stays false so that
// EnsureSystemValues reads the rest later.
void CDBStructureInverted::LoadSystemValues(bool all) {
  m_systemLong.clear();
  m_systemNumeric.clear();
  m_systemText.clear();
  m_systemLoaded = all;
  // A missing system value file counts as empty.
  auto read = [&](int n, auto& v) {
    const std::string path = GetSystemVectorPath(static_cast<std::int16_t>(n));
    const bool ok = ReadVectorFile(path, v);
    // Drops whatever a failed read may have left in the vector.
    if (!ok) v = std::remove_reference_t<decltype(v)>();
    NoteRead(ok, path, CInvertedDB::m_lastError);
  };
  read(7, m_systemLong[7]);
  CVectorLong& completed = m_systemLong[7];
  // With no flags stored, all interviews count as complete. This needs m_count, so Open counts the
  // ids before it comes here.
  if (completed.GetSize() == 0 && m_count > 0) {
    completed.Resize(m_count);
    completed.Fill(1);
  }
  if (!all) return;
  for (int n : kSystemLong)
    if (n != 7) read(n, m_systemLong[n]);
  for (int n : kSystemNumeric) read(n, m_systemNumeric[n]);
  for (int n : kSystemText) read(n, m_systemText[n]);
}

bool CDBStructureInverted::EnsureSystemValues() {
  if (!m_systemLoaded) LoadSystemValues(true);
  return !Damaged();
}

bool CDBStructureInverted::Open(bool) {
  // Everything is read from one folder; a swap meanwhile puts another in
  // its place (and removes the files of the one held): read that one.
  for (int attempt = 0;; ++attempt) {
    // The folder is settled and held before anything is read, and checked again at the end: ids
    // and flags must come from the same one, or they would not match row by row.
    SettleSwap(m_folder);
    ResetMemory();
    HoldFolder();
    m_count = Level(0).ids.GetRows();
    // The completion flags the lists of ids give; the other values when a
    // read or a write needs them (a streamed read never holds them whole).
    LoadSystemValues(false);
    if (HeldFolderIsLive()) break;
    if (attempt + 1 == kReadAttempts) {
      // Marked as opened even when giving up, so that later calls report the damage and do not go
      // through the twenty attempts again.
      m_opened = true;
      m_damaged = ChangingFolderError();
      return !Damaged();
    }
  }
  m_opened = true;
  return !Damaged();
}

std::string CDBStructureInverted::ChangingFolderError() const {
  return "Le dossier " + m_folder + " change sans cesse pendant sa lecture : réessayez plus tard.";
}

// Makes the vectors ready for this questionnaire. The plans are tied to its address and its number
// of questions; when either differs they are built again.
bool CDBStructureInverted::EnsureLoaded(CQuestionnaire& q) {
  if (m_opened && m_damaged.empty() && m_questionnaire == &q && m_questionCount == q.GetNbreQuestion())
    return true;
  for (int attempt = 0;; ++attempt) {
    if (!LoadVectors(q)) return false;
    // The interviews' details (seeds, times, agents) come from the same
    // folder, before it is checked: read after the check, a swap meanwhile
    // gave them empty, their files gone with the old folder.
    if (!m_columnsStreamed && !EnsureSystemValues()) return false;
    // Vectors read from a folder swapped out since the open may mix two
    // states, or come from files already removed: all is read again, unless
    // this store holds changes of its own not yet written.
    if (m_unwritten || !m_new.empty() || !m_updated.empty() || HeldFolderIsLive()) return true;
    if (attempt + 1 == kReadAttempts) {
      m_damaged = ChangingFolderError();
      return !Damaged();
    }
    // Open forgets the levels and columns, so the next turn loads everything from the new folder.
    if (!Open(false)) return false;
  }
}

// A file under the survey's folder is opened by its short name inside the folder held, so that all
// streams read the same one; any other path is opened as it stands.
bool CDBStructureInverted::StartStream(SRowStream& st) {
  const std::string prefix = m_folder + "/";
  if (HeldFolder() >= 0 && st.path.compare(0, prefix.size(), prefix) == 0) {
    st.folder = HeldFolder();
    st.name = st.path.substr(prefix.size());
  } else {
    st.folder = -1;
    st.name = st.path;
  }
  std::string why;
  if (st.Start(why)) return true;
  NoteRead(false, st.path, why);
  // NoteRead keeps silent when it takes the file for a missing one. A stream that does not start
  // is damage in any case, since Start accepts a file that was never there.
  if (m_damaged.empty())
    m_damaged = "Le fichier " + st.path + " est illisible (" + why + ") : le stockage inversé ne peut être utilisé.";
  return false;
}

// Works in three passes: a plan for each question, the ids of each loop, then the columns. The ids
// need the kinds and depths of the plans, and the columns need the row counts of the ids.
bool CDBStructureInverted::LoadVectors(CQuestionnaire& q) {
  if (!m_opened) Open(false);
  if (Damaged()) return false;
  if (m_questionnaire == &q && m_questionCount == q.GetNbreQuestion()) return true;
  // Set before the columns are read. If one proves damaged, m_damaged keeps the half-built state
  // from being used.
  m_questionnaire = &q;
  m_questionCount = q.GetNbreQuestion();
  m_columnsStreamed = Streaming();
  m_plan.assign(static_cast<std::size_t>(m_questionCount), SPlan{});
  for (int i = 0; i < m_questionCount; ++i) {
    const CQuestion& question = q.GetQuestion(i);
    SPlan& p = m_plan[static_cast<std::size_t>(i)];
    p.id = question.GetCodeQuestion();
    CListe loops;
    q.IsQuestionInLoop(i, loops);
    p.depth = static_cast<int>(loops.size());
    // The list begins with the innermost loop, which gives loopId; the plan keeps the loops
    // outermost first, the order of the keys in a record id.
    for (auto it = loops.rbegin(); it != loops.rend(); ++it) p.loops.push_back(*it);
    p.loopId = loops.empty() ? 0 : q.GetQuestion(loops.front()).GetCodeQuestion();
    if (question.EstBoucle()) {
      p.kind = question.GetTypeQuestion() == nuv::kLoopCounter ? Kind::loopNumeric : Kind::loopClosed;
    } else if (question.EstQuestion()) {
      if (question.EstAModalite()) p.kind = Kind::closed;
      else if (question.EstDate()) p.kind = Kind::date;
      else if (question.EstNumeriqueLibre()) p.kind = Kind::numeric;
      else if (question.EstOuverte()) p.kind = Kind::open;
    }
    if (p.kind == Kind::closed || p.kind == Kind::loopClosed) {
      question.DonnerCodeModalites(p.codes, true);
      // Cells: the responses, other (specify) when semi-open, don't-know
      // when allowed, then the empty cell; ResponseLimit counts the same.
      p.semiOpen = question.EstSemiOuverte();
      if (p.semiOpen) p.codes.push_back(nuv::kCodeOtherSpecify);
      std::int16_t n = static_cast<std::int16_t>(p.codes.size());
      for (std::int16_t k = 0; k < n; ++k) p.index.emplace(p.codes[static_cast<std::size_t>(k)], k);
      // With responses 1, 2, 3, an other-specify and don't-know allowed, n is 4: cell 4 is
      // don't-know and cell 5 the empty one. Without don't-know both indexes are 4, which lies
      // beyond `codes`, so CodeOf reads that cell as no answer.
      p.noAnswerIndex = n;
      p.emptyIndex = static_cast<std::int16_t>(question.m_allowDK ? n + 1 : n);
      if (question.m_allowDK) {
        p.index.emplace(nuv::kCodeNoAnswer, n);
        p.codes.push_back(nuv::kCodeNoAnswer);
      }
    }
  }
  // Levels first (enclosing loops come first in the questionnaire), then
  // each vector, fitted to the rows of the level it follows.
  for (int i = 0; i < m_questionCount; ++i) {
    SPlan& p = m_plan[static_cast<std::size_t>(i)];
    if (p.kind == Kind::loopClosed || p.kind == Kind::loopNumeric) Level(p.id);
  }
  for (int i = 0; i < m_questionCount; ++i) {
    SPlan& p = m_plan[static_cast<std::size_t>(i)];
    if (p.kind == Kind::none) continue;
    auto it = m_columns.find(p.id);
    if (it == m_columns.end() && m_columnsStreamed) {
      const CQuestion& question = q.GetQuestion(i);
      auto c = std::make_unique<SColumn>();
      c->kind = p.kind;
      // A numeric loop has one value per record of its own. A closed loop has one row per
      // enclosing record, with the chosen codes side by side, and so follows the level above it.
      c->levelId = p.kind == Kind::loopNumeric ? p.id : p.loopId;
      c->stream = std::make_unique<SRowStream>();
      SRowStream& st = *c->stream;
      switch (p.kind) {
        case Kind::closed: st.path = GetResponseVectorPath(question, question.GetNbMaxReponse(), -1); break;
        case Kind::loopClosed: st.path = GetResponseVectorPath(question, 1, -1); break;
        case Kind::open: st.path = GetOpenVectorPath(question, {}); break;
        default: st.path = GetNumericVectorPath(question, {}); break;
      }
      st.form = c->IsResponse() ? SRowStream::cells : c->IsOpen() ? SRowStream::texts : SRowStream::numbers;
      st.limit = ResponseLimit(question);
      if (!StartStream(st)) return !Damaged();
      // A width of 1 tells the other form of a closed loop, one row per iteration, so the column
      // follows the loop's own level. Whole reads below use the same rule.
      if (p.kind == Kind::loopClosed && st.present && st.width == 1) {
        c->oneCell = true;
        c->levelId = p.id;
      }
      // Done once levelId is final: the level's list decides which columns are changed along with
      // its rows.
      Level(c->levelId).columns.push_back(c.get());
      it = m_columns.emplace(p.id, std::move(c)).first;
    }
    if (it == m_columns.end()) {
      const CQuestion& question = q.GetQuestion(i);
      auto c = std::make_unique<SColumn>();
      c->kind = p.kind;
      c->levelId = p.loopId;
      switch (p.kind) {
        case Kind::closed:
          if (!ReadResponseVector(question, c->resp)) {
            NoteRead(false, m_lastReadPath, CInvertedDB::m_lastError);
            // Left empty here; Fit then adds rows up to the count of the level.
            c->resp.Reset(std::max<std::int32_t>(1, question.GetNbMaxReponse()));
          }
          break;
        case Kind::loopClosed: {
          const bool read = ReadLoopResponseVector(question, c->resp);
          NoteRead(read, m_lastReadPath, CInvertedDB::m_lastError);
          if (read && c->resp.GetWidth() == 1) {
            c->oneCell = true;
            c->levelId = p.id;
          } else if (c->resp.GetRows() == 0) {
            // Never width 1: a reader would take it for the one-cell form.
            c->resp.Reset(std::max<std::int32_t>({2, question.GetNbMaxReponse(), question.GetNbreModalite()}));
          }
          break;
        }
        case Kind::loopNumeric:
          c->levelId = p.id;
          if (!ReadNumericVector(question, c->num)) {
            NoteRead(false, m_lastReadPath, CInvertedDB::m_lastError);
            c->num = CVectorNumeric();
          }
          break;
        case Kind::numeric:
        case Kind::date:
          if (!ReadNumericVector(question, c->num)) {
            NoteRead(false, m_lastReadPath, CInvertedDB::m_lastError);
            c->num = CVectorNumeric();
          }
          break;
        case Kind::open:
          if (!ReadOpenVector(question, c->open)) {
            NoteRead(false, m_lastReadPath, CInvertedDB::m_lastError);
            c->open = CVectorOpen();
          }
          break;
        case Kind::none:
          break;
      }
      SLevel& level = Level(c->levelId);
      // From here on, row r of the column belongs to record r of the level.
      c->Fit(level.ids.GetRows());
      level.columns.push_back(c.get());
      it = m_columns.emplace(p.id, std::move(c)).first;
    }
    p.column = it->second.get();
  }
  if (m_columnsStreamed) {
    // The interview's own values too, but for the flags of completion that
    // the lists of ids give.
    auto stream = [&](int n, SRowStream::Form form) {
      auto st = std::make_unique<SRowStream>();
      st->form = form;
      st->path = GetSystemVectorPath(static_cast<std::int16_t>(n));
      if (StartStream(*st)) m_systemStreams[n] = std::move(st);
    };
    // Comes before the streams because it empties the system vectors. The flags are held whole
    // even when streaming, which is why ReadMasque looks them up by the interview's real row.
    LoadSystemValues(false);
    for (int n : kSystemLong)
      if (n != 7) stream(n, SRowStream::longs);
    for (int n : kSystemNumeric) stream(n, SRowStream::numbers);
    for (int n : kSystemText) stream(n, SRowStream::texts);
  }
  if (Damaged()) return false;
  // Reading files that are not there yet leaves messages that are no failures; they must not show
  // up in a later error.
  CInvertedDB::m_lastError.clear();
  return true;
}

// Estimates an interview at 460 bytes, 52 per answer and two per text byte plus 8: a hundred empty
// answers make 6460. The limits follow from the largest one seen, between 200 and 500 million
// interviews. WriteMasque merges at 500 anyway, so the write limit counts only below that.
void CDBStructureInverted::UpdateMemoryBudget(const CMasqueSaisie& m) {
  std::uint64_t size = 52ull * static_cast<std::uint64_t>(m.GetNbreReponse()) + 460;
  for (int s = 0; s < m.GetNbreReponse(); ++s) size += 2 * (m.GetReponse(s).m_text.size() + 4);
  std::uint32_t estimate = size > std::numeric_limits<std::uint32_t>::max()
                               ? std::numeric_limits<std::uint32_t>::max()
                               : static_cast<std::uint32_t>(size);
  m_largestInterview = std::max(m_largestInterview, estimate);
  double n = static_cast<double>(m_availableMemory) * m_memoryShare / static_cast<double>(m_largestInterview);
  std::int64_t limit = n > 1e9 ? 1000000000 : static_cast<std::int64_t>(n);
  if (limit < 400) limit = 400;
  limit /= 2;
  m_writeLimit = m_readLimit = static_cast<std::int32_t>(limit);
}

// Buffers a copy and returns before anything is on disk. An interview with an id above 0 is an
// update; the others get their id in Integrate, on the copy, so the caller's interview does not
// receive it.
bool CDBStructureInverted::WriteMasque(CQuestionnaire&, CMasqueSaisie& interview, std::int32_t&, std::int32_t,
                                       std::int32_t, bool, bool, const std::vector<CObjet*>&,
                                       const CResponseTableList*) {
  StopStreaming();
  auto copy = std::make_unique<CMasqueSaisie>(interview);
  (interview.GetInterviewId() > 0 ? m_updated : m_new).push_back(std::move(copy));
  // The size is estimated at the first write and at each twentieth after it, since it goes through
  // all answers.
  if (m_writeCounter % 20 == 0) UpdateMemoryBudget(interview);
  ++m_writeCounter;
  // Merging touches memory only: small batches keep the copies few, and the
  // files are written at the caller's flush whatever the batch size.
  const std::int64_t buffered = static_cast<std::int64_t>(m_new.size() + m_updated.size());
  if (buffered > m_writeLimit || buffered >= kMergeBatch) return Integrate();
  return true;
}

// Exchanges an interview's block of rows in a level and in all its columns at once, so that they
// stay aligned. The new column rows are empty: the answers of the old ones are gone until
// StoreAnswers writes them again.
void CDBStructureInverted::ReplaceBlock(std::int32_t levelId, std::int32_t first, std::int32_t oldCount,
                                        const std::vector<std::vector<std::int32_t>>& rows) {
  SLevel& level = Level(levelId);
  level.ids.RemoveRows(first, oldCount);
  CRecordId id;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    id.SetSize(static_cast<int>(rows[i].size()));
    for (std::size_t c = 0; c < rows[i].size(); ++c) id.SetAt(static_cast<int>(c), rows[i][c]);
    level.ids.InsertRow(first + static_cast<std::int32_t>(i), id);
  }
  for (SColumn* c : level.columns) {
    c->Erase(first, oldCount);
    c->InsertEmpty(first, static_cast<std::int32_t>(rows.size()));
  }
}

namespace {

// Builds the id a record is searched by: the interview id, then the keys of the loops around it,
// outermost first.
CRecordId MakeId(std::int32_t v, const std::vector<std::int32_t>& keys) {
  CRecordId id;
  id.Add(v);
  for (std::int32_t k : keys) id.Add(k);
  return id;
}

}  // namespace

// Stores the iterations of one loop for interview `v`: first the level's records, then the loop's
// own column. The enclosing loop must have been merged before, as its records are looked up here.
bool CDBStructureInverted::MergeLoop(const CQuestionnaire&, int loopIndex, const CMasqueSaisie& m,
                                     std::int32_t v, bool) {
  const SPlan& p = m_plan[static_cast<std::size_t>(loopIndex)];
  SLevel& parent = Level(p.loopId);
  struct SGroup {
    std::vector<std::int32_t> keys;
    std::vector<std::int32_t> codes;
  };
  std::vector<SGroup> groups;
  std::vector<std::vector<std::int32_t>> rows;
  std::vector<std::int32_t> walked;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex != loopIndex) continue;
    SGroup g;
    m.GetLoopKeys(s, g.keys);
    std::int32_t prow = 0;
    // An iteration whose enclosing record is not in the parent level is left out, with everything
    // inside it.
    if (p.loopId != 0 && !parent.ids.FindRecord(MakeId(v, g.keys), prow)) continue;
    // A loop walked without a choice (a table loop) keeps the iterations holding answers.
    nuv::qes::WalkedLoopItems(m, s, walked);
    // Keeps each code once, in the order walked, because a repeated code would make two records
    // with the same id.
    for (std::int32_t c : walked)
      if (c != nuv::kCodeEmpty && std::find(g.codes.begin(), g.codes.end(), c) == g.codes.end()) g.codes.push_back(c);
    for (std::int32_t c : g.codes) {
      // For interview 7, enclosing key 2 and code 3 the record is {7, 2, 3}.
      std::vector<std::int32_t> row{v};
      row.insert(row.end(), g.keys.begin(), g.keys.end());
      row.push_back(c);
      rows.push_back(std::move(row));
    }
    groups.push_back(std::move(g));
  }
  // The levels are kept in id order. ReadMasque finds an interview's records as one unbroken run,
  // which rows in another order would cut short.
  std::sort(rows.begin(), rows.end());
  SLevel& level = Level(p.id);
  std::int32_t first = 0;
  level.ids.FindFirstById(v, first);
  std::int32_t old = 0;
  while (first + old < level.ids.GetRows() && level.ids.GetAt(first + old, 0) == v) ++old;
  // When the records are the same as before, the block is left in place and the answers in its
  // columns are not emptied for nothing.
  bool same = old == static_cast<std::int32_t>(rows.size());
  for (std::int32_t i = 0; same && i < old; ++i)
    for (std::int32_t c = 0; same && c < level.ids.GetWidth(); ++c)
      same = level.ids.GetAt(first + i, c) == rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
  if (!same) ReplaceBlock(p.id, first, old, rows);

  SColumn& col = *p.column;
  if (col.kind == Kind::loopNumeric) {
    // The value of a numeric loop's record is its iteration number, the last item of the row.
    for (std::size_t i = 0; i < rows.size(); ++i)
      col.num.SetAt(first + static_cast<std::int32_t>(i), static_cast<double>(rows[i].back()));
    return true;
  }
  if (col.oneCell) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto it = p.index.find(rows[i].back());
      if (it == p.index.end()) return Fail(kLoopCodeError);
      col.resp.SetAt(first + static_cast<std::int32_t>(i), 0, it->second);
    }
    return true;
  }
  for (const SGroup& g : groups) {
    std::int32_t prow = 0;
    // For a loop at the top the keys are empty and the parent is level 0, so this finds the
    // interview's own row.
    if (!parent.ids.FindRecord(MakeId(v, g.keys), prow) || prow >= col.resp.GetRows()) continue;
    // The vector is widened for all rows when one interview chose more codes than fit.
    if (static_cast<std::int32_t>(g.codes.size()) > col.resp.GetWidth())
      col.resp.SetWidth(static_cast<std::int32_t>(g.codes.size()));
    std::int32_t k = 0;
    for (std::int32_t c : g.codes) {
      std::int16_t cell = 0;
      // `k` moves on only when a code has a cell, so unknown codes leave no gap. With width 4 and
      // responses 1, 2, 3, the codes 1 and 3 give cells 0 and 2, and the loop below empties the
      // other two, which may hold an earlier choice.
      if (p.CellOf(c, cell)) col.resp.SetAt(prow, k++, cell);
    }
    for (; k < col.resp.GetWidth(); ++k) col.resp.SetAt(prow, k, kEmptyCell);
  }
  return true;
}

// Runs after all loops are merged, because an answer inside a loop is placed by looking up its
// record. Loop questions are passed over here, as MergeLoop has stored them.
void CDBStructureInverted::StoreAnswers(const CQuestionnaire&, const CMasqueSaisie& m, std::int32_t v,
                                        std::int32_t row) {
  std::vector<std::int32_t> keys;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0 || r.m_questionIndex >= m_questionCount) continue;
    const SPlan& p = m_plan[static_cast<std::size_t>(r.m_questionIndex)];
    if (p.kind == Kind::none || p.kind == Kind::loopClosed || p.kind == Kind::loopNumeric) continue;
    std::int32_t at = row;
    if (p.loopId != 0) {
      m.GetLoopKeys(s, keys);
      if (!Level(p.loopId).ids.FindRecord(MakeId(v, keys), at)) continue;
    }
    SColumn& c = *p.column;
    const bool answered = r.EstTypeReponseLisible();
    switch (p.kind) {
      case Kind::closed: {
        std::int32_t k = 0;
        const std::int32_t w = c.resp.GetWidth();
        if (answered) {
          for (std::int32_t code : r.m_codes) {
            if (k >= w) break;
            std::int16_t cell = 0;
            if (p.CellOf(code, cell)) c.resp.SetAt(at, k++, cell);
          }
          // An answer of which no code could be stored still differs from a question without an
          // answer, which gets emptyIndex below.
          if (k == 0 && w > 0) c.resp.SetAt(at, k++, p.noAnswerIndex);
        } else if (w > 0) {
          c.resp.SetAt(at, k++, p.emptyIndex);
        }
        for (; k < w; ++k) c.resp.SetAt(at, k, kEmptyCell);
        break;
      }
      case Kind::numeric:
      case Kind::date: {
        // Three cases are kept apart: no answer, an answer that does not read as a number or date
        // (kNumericNotANumber), and a value. ReadMasque relies on the difference.
        double value = kNumericNoAnswer;
        if (answered) {
          bool ok = p.kind == Kind::date ? CMasqueSaisie::ParseDate(r.m_text, 0, value)
                                         : CStaticTools::EstDouble(r.m_text, value, true);
          if (!ok) value = kNumericNotANumber;
        }
        c.num.SetAt(at, value);
        break;
      }
      case Kind::open:
        // Open vectors have no mark for a missing answer: on reading, an empty text stands for it.
        c.open.SetAt(at, r.m_text);
        break;
      default:
        break;
    }
  }
}

// The row must exist in all these vectors, so Integrate loads and resizes them first. The numbers
// are those ReadMasque looks up, so a change here needs the same change there.
void CDBStructureInverted::StoreSystemValues(const CMasqueSaisie& m, std::int32_t row) {
  auto time = [](const CInterviewTime& t) { return t.m_status == CInterviewTime::valid ? t.m_date : kNumericNoAnswer; };
  m_systemNumeric[1].SetAt(row, time(m.GetStartTime()));
  m_systemNumeric[2].SetAt(row, time(m.GetEndTime()));
  m_systemText[8].SetAt(row, m.GetIPAddress());
  m_systemText[17].SetAt(row, m.GetGUID());
  m_systemText[20].SetAt(row, m.GetBrokerId1());
  m_systemText[21].SetAt(row, m.GetBrokerId2());
  m_systemLong[5].SetAt(row, m.GetSeed());
  m_systemLong[6].SetAt(row, static_cast<std::int32_t>(m.GetLanguage()));
  m_systemLong[7].SetAt(row, m.IsCompleted() ? 1 : 0);
  m_systemLong[9].SetAt(row, m.GetAgentId());
  m_systemLong[10].SetAt(row, m.GetCallId());
  m_systemLong[22].SetAt(row, m.GetStartVersion());
}

// Merges the buffer into the vectors in memory, in a fixed order: new rows, system values, loops,
// answers. No file is touched; m_unwritten tells the flush that there is something to write.
bool CDBStructureInverted::Integrate() {
  if (m_new.empty() && m_updated.empty()) return true;
  // The first buffered interview gives the questionnaire for the whole batch, so all of them must
  // be built on the same one.
  CQuestionnaire* q = (!m_new.empty() ? m_new.front() : m_updated.front())->GetQuestionnaire();
  if (!q) return Fail("interview without a questionnaire");
  // Damaged files stop the merge: the batch stays buffered, nothing is written.
  if (!EnsureLoaded(*q) || !EnsureSystemValues()) return false;
  SLevel& ids = Level(0);
  const std::int32_t oldRows = ids.ids.GetRows();
  // The ids are in rising order, so the last row holds the highest: after id 30 comes 31, and an
  // empty store starts at 1.
  std::int32_t nextId = oldRows == 0 ? 1 : ids.ids.GetAt(oldRows - 1, 0) + 1;
  const std::int32_t total = oldRows + static_cast<std::int32_t>(m_new.size());
  // The interview ids and every top-level vector grow by the new rows.
  ids.ids.Resize(total);
  for (std::int32_t i = oldRows; i < total; ++i) ids.ids.SetAt(i, 0, nextId + (i - oldRows));
  // Top-level columns follow level 0 and must grow with it. Columns inside loops grow in
  // MergeLoop.
  for (SColumn* c : ids.columns) c->Fit(total);
  for (auto& [n, v] : m_systemLong) v.Resize(total);
  for (auto& [n, v] : m_systemNumeric) v.Resize(total, false);
  for (auto& [n, v] : m_systemText) v.SetSize(total);
  struct SWork {
    CMasqueSaisie* m;
    std::int32_t row;
    bool isNew;
  };
  std::vector<SWork> work;
  for (auto& m : m_updated) {
    std::int32_t row = 0;
    if (ids.ids.FindFirstById(m->GetInterviewId(), row)) work.push_back({m.get(), row, false});
  }
  for (std::size_t i = 0; i < m_new.size(); ++i) {
    std::int32_t row = oldRows + static_cast<std::int32_t>(i);
    // Set before the merge because MergeLoop and StoreAnswers build their record ids from it.
    m_new[i]->SetInterviewId(ids.ids.GetAt(row, 0));
    work.push_back({m_new[i].get(), row, true});
  }
  for (const SWork& w : work) StoreSystemValues(*w.m, w.row);
  // Goes loop by loop and not interview by interview. Enclosing loops come first in the
  // questionnaire, so a parent level is complete before the loops inside it look up their records.
  for (int i = 0; i < m_questionCount; ++i) {
    Kind k = m_plan[static_cast<std::size_t>(i)].kind;
    if (k != Kind::loopClosed && k != Kind::loopNumeric) continue;
    for (const SWork& w : work) {
      if (!MergeLoop(*q, i, *w.m, w.m->GetInterviewId(), w.isNew)) {
        // The vectors in memory are half merged: read them again from the
        // files, and keep the batch for the caller.
        std::string why = GetLastError();
        ResetMemory();
        Open(false);
        return Fail(why);
      }
    }
  }
  for (const SWork& w : work) StoreAnswers(*q, *w.m, w.m->GetInterviewId(), w.row);
  m_count = total;
  m_new.clear();
  m_updated.clear();
  m_unwritten = true;
  return true;
}

// For split mode: writes one file per combination of enclosing loop codes, each with a row for
// every interview. Outer codes {1, 2} and inner codes {1, 2, 3} make six files.
bool CDBStructureInverted::WriteLoopPaths(const CQuestionnaire& q, int questionIndex, const SColumn& c) {
  const SPlan& p = m_plan[static_cast<std::size_t>(questionIndex)];
  const CQuestion& question = q.GetQuestion(questionIndex);
  // The codes of each enclosing loop, outermost first; an unsaved loop ends the branch.
  std::vector<std::vector<std::int32_t>> choices;
  for (int li : p.loops) {
    const CQuestion& loop = q.GetQuestion(li);
    if (!loop.m_storageFlag) return true;
    std::vector<std::int32_t> codes;
    if (loop.GetTypeQuestion() == nuv::kLoopCounter) {
      for (std::int32_t k = 1; k <= loop.GetNbMaxReponse(); ++k) codes.push_back(k);
    } else {
      loop.DonnerCodeModalites(codes, true);
    }
    if (codes.empty()) return true;
    choices.push_back(std::move(codes));
  }
  const CVectorLevelID& y = Level(p.loopId).ids;
  const CVectorLevelID& interviews = Level(0).ids;
  // For each combination of codes, the pairs (row in the loop's level, row of the interview), so
  // that each file is filled without searching the level again.
  std::map<std::vector<std::int32_t>, std::vector<std::pair<std::int32_t, std::int32_t>>> byPath;
  for (std::int32_t r = 0; r < y.GetRows(); ++r) {
    std::vector<std::int32_t> path;
    for (std::int32_t col = 1; col < y.GetWidth(); ++col) path.push_back(y.GetAt(r, col));
    std::int32_t row = 0;
    if (interviews.FindFirstById(y.GetAt(r, 0), row)) byPath[path].emplace_back(r, row);
  }
  const std::int32_t n = interviews.GetRows();
  std::vector<std::size_t> at(choices.size(), 0);
  for (;;) {
    std::vector<std::int32_t> path;
    for (std::size_t i = 0; i < choices.size(); ++i) path.push_back(choices[i][at[i]]);
    // A combination that nobody answered still gets its file, with a row of no answer for each
    // interview.
    auto found = byPath.find(path);
    bool ok = true;
    if (c.IsResponse()) {
      CVectorResponse z(c.resp.GetWidth());
      z.Resize(n);
      if (z.GetWidth() > 0)
        for (std::int32_t r = 0; r < n; ++r) z.SetAt(r, 0, p.emptyIndex);
      if (found != byPath.end())
        for (auto [from, to] : found->second)
          for (std::int32_t k = 0; k < z.GetWidth(); ++k) z.SetAt(to, k, c.resp.GetAt(from, k));
      ok = WriteResponseVectorAtLevels(question, z, path);
    } else if (c.IsOpen()) {
      CVectorOpen z;
      z.SetSize(n);
      if (found != byPath.end())
        for (auto [from, to] : found->second) z.SetAt(to, c.open.GetAt(from));
      ok = WriteOpenVectorAtLevels(question, z, path);
    } else {
      CVectorNumeric z(n);
      z.Fill(kNumericNoAnswer);
      if (found != byPath.end())
        for (auto [from, to] : found->second) z.SetAt(to, c.num.GetAt(from));
      ok = WriteNumericVectorAtLevels(question, z, path);
    }
    if (!ok) return false;
    // Counts like an odometer: the innermost code moves first, and when it runs out it goes back
    // to the start and moves the one before it, so (1, 3) is followed by (2, 1). When the
    // outermost runs out, all are written.
    std::size_t i = choices.size();
    while (i > 0) {
      --i;
      if (++at[i] < choices[i].size()) break;
      at[i] = 0;
      if (i == 0) return true;
    }
    // With no enclosing loop the counter has nothing to move, and the outer loop would not end
    // without this.
    if (choices.empty()) return true;
  }
}

bool CDBStructureInverted::WriteFiles() {
  CInvertedDB::m_lastError.clear();
  auto failed = [&]() {
    return Fail(CInvertedDB::m_lastError.empty() ? "cannot write the inverted store" : CInvertedDB::m_lastError);
  };
  // Answer vectors first, the level ids after them and the main file last:
  // a write that fails leaves the count and the level rows of the last
  // complete flush.
  for (int i = 0; m_questionnaire && i < m_questionCount; ++i) {
    const CQuestionnaire& q = *m_questionnaire;
    const SPlan& p = m_plan[static_cast<std::size_t>(i)];
    if (p.kind == Kind::none || !p.column) continue;
    const CQuestion& question = q.GetQuestion(i);
    const SColumn& c = *p.column;
    bool ok = true;
    switch (p.kind) {
      case Kind::closed: ok = WriteResponseVectorAtLevel(question, c.resp); break;
      case Kind::loopClosed: ok = WriteLoopResponseVector(question, c.resp); break;
      case Kind::open: ok = WriteOpenVectorAtLevel(question, c.open); break;
      default: ok = WriteNumericVectorAtLevel(question, c.num); break;
    }
    // Split mode adds the files per loop path to the vector by record. Loop questions themselves
    // have no such files.
    if (ok && m_mode == kModeSplit && p.loopId != 0 &&
        (p.kind == Kind::closed || p.kind == Kind::numeric || p.kind == Kind::date || p.kind == Kind::open))
      ok = WriteLoopPaths(q, i, c);
    if (!ok) return failed();
  }
  for (auto& [n, v] : m_systemNumeric) {
    bool any = false;
    for (std::int32_t i = 0; i < v.GetSize() && !any; ++i) any = v.GetAt(i) != 0 && v.GetAt(i) != kNumericNoAnswer;
    if (any && !v.Write(GetSystemVectorPath(static_cast<std::int16_t>(n)), m_mode, CInvertedDB::m_lastError)) return failed();
  }
  for (auto& [n, v] : m_systemText) {
    bool any = false;
    for (std::int32_t i = 0; i < v.GetSize() && !any; ++i) any = !v.GetAt(i).empty();
    if (any && !v.Write(GetSystemVectorPath(static_cast<std::int16_t>(n)), m_mode, CInvertedDB::m_lastError)) return failed();
  }
  for (auto& [n, v] : m_systemLong) {
    bool any = false;
    for (std::int32_t i = 0; i < v.GetSize() && !any; ++i) any = v.GetAt(i) != 0;
    if (any && !v.Write(GetSystemVectorPath(static_cast<std::int16_t>(n)), m_mode, CInvertedDB::m_lastError)) return failed();
  }
  for (auto& [id, level] : m_levels) {
    if (id == 0) continue;
    // Only the ids are sorted, not the columns already written above, so the rows must be in order
    // by now, as MergeLoop keeps them.
    level->ids.Sort();
    if (!WriteLevelIdVector(id, level->ids.GetWidth(), level->ids)) return failed();
  }
  SLevel& ids = Level(0);
  ids.ids.Sort();
  if (!WriteLevelIdVector(0, 1, ids.ids)) return failed();
  if (!WriteStoreHeader(m_count)) return failed();
  return true;
}

// Merges the buffer and writes everything to disk. Without changes it touches no file. When
// writing fails, m_unwritten stays set, and the next call writes the merged vectors again.
bool CDBStructureInverted::FlushPendingInterviews() {
  if (Damaged()) return false;
  if (!Integrate()) return false;
  if (!m_unwritten) return true;
  CreateFolder();
  if (!WriteFiles()) return false;
  m_unwritten = false;
  return true;
}

void CDBStructureInverted::TransferQuestions(const CQuestionnaire&, const CQuestionnaire&) {}

// Rebuilds an interview from the merged vectors; interviews still in the buffer are not seen. The
// loops are filled as the slots are walked, each answer being found through the keys of the
// iterations around it.
bool CDBStructureInverted::ReadMasque(CMasqueSaisie& m, std::int32_t id, bool) {
  CQuestionnaire* q = m.GetQuestionnaire();
  if (!q) return Fail("interview without a questionnaire");
  if (!EnsureLoaded(*q) || (!m_columnsStreamed && !EnsureSystemValues())) return false;
  SLevel& ids = Level(0);
  std::int32_t row = 0;
  if (!ids.ids.FindFirstById(id, row)) return Fail("interview " + std::to_string(id) + " is not in the store");
  if (m_columnsStreamed && !ReadStreamedRows(id, row)) return false;
  // Streamed, the system values hold the interview's row alone.
  const std::int32_t own = row - BaseOf(0);
  const CVectorLong& seeds = m_systemLong[5];
  // Where no seed is stored for the interview, its id serves as the seed.
  m.Creer(own < seeds.GetSize() ? seeds.GetAt(own) : id, 0, false);
  m.SetInterviewId(id);
  // A value beyond the end of its vector reads as 0 or as an empty text, which covers system files
  // that are missing or shorter than the store.
  auto num = [&](int n) { const CVectorNumeric& v = m_systemNumeric[n]; return own < v.GetSize() ? v.GetAt(own) : 0.0; };
  auto text = [&](int n) -> std::string { const CVectorOpen& v = m_systemText[n]; return own < v.GetSize() ? v.GetAt(own) : std::string(); };
  auto lng = [&](int n) { const CVectorLong& v = m_systemLong[n]; return own < v.GetSize() ? v.GetAt(own) : 0; };
  auto time = [](double d) { return d != 0 && d != kNumericNoAnswer ? CInterviewTime::Valid(d) : CInterviewTime{}; };
  m.SetStartTime(time(num(1)));
  m.SetEndTime(time(num(2)));
  m.SetIPAddress(text(8));
  m.SetGUID(text(17));
  m.SetBrokerId(text(20), text(21));
  m.SetLanguage(static_cast<std::uint32_t>(lng(6)));
  const CVectorLong& done = m_systemLong[7];
  // Uses `row` and not `own`, as the flags are held for all interviews even when streaming; beyond
  // them an interview counts as complete.
  m.SetCompleted(row < done.GetSize() ? done.GetAt(row) != 0 : true);
  m.SetAgentId(lng(9));
  m.SetCallId(lng(10));
  m.SetVersion(lng(22));

  std::vector<std::int32_t> keys, codes;
  // The number of slots is asked again at each turn, so slots added while a loop is stored would
  // be visited too.
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& slot = m.GetReponse(s);
    if (slot.m_isIteration || slot.m_questionIndex < 0 || slot.m_questionIndex >= m_questionCount) continue;
    const SPlan& p = m_plan[static_cast<std::size_t>(slot.m_questionIndex)];
    if (p.kind == Kind::none) continue;
    const SColumn& c = *p.column;
    const std::int32_t base = BaseOf(c.levelId);
    m.GetLoopKeys(s, keys);
    std::int32_t at = row;
    if (p.loopId != 0 && !Level(p.loopId).ids.FindRecord(MakeId(id, keys), at)) continue;
    codes.clear();
    // In these two forms the iterations are records of the loop's own level, so the codes come
    // from the run of records that begin with this interview and these keys.
    if (p.kind == Kind::loopNumeric || (p.kind == Kind::loopClosed && c.oneCell)) {
      const CVectorLevelID& own = Level(p.id).ids;
      CRecordId prefix = MakeId(id, keys);
      std::int32_t r = 0;
      if (own.FindFirstWithPrefix(prefix, r))
        for (; r < own.GetRows() && own.CompareWithRecordId(r, prefix) == 0; ++r) {
          if (p.kind == Kind::loopNumeric) {
            // The last column of the record is the iteration number itself, so the numeric vector
            // need not be read.
            codes.push_back(own.GetAt(r, own.GetWidth() - 1));
          } else if (r - base >= 0 && r - base < c.resp.GetRows()) {
            std::int16_t cell = c.resp.GetAt(r - base, 0);
            if (cell >= 0 && cell < static_cast<std::int32_t>(p.codes.size())) codes.push_back(p.codes[static_cast<std::size_t>(cell)]);
          }
        }
      if (!codes.empty()) {
        CMasqueSaisie::ErrorPtr error;
        m.StockerBoucle(s, codes, error);
      }
      continue;
    }
    CReponse& r = *m.GetAdrReponse(s);
    // From a row of the level to an index in the column, which when streaming begins at the
    // interview's first row.
    at -= base;
    if (at < 0) continue;
    switch (p.kind) {
      case Kind::closed:
      case Kind::loopClosed: {
        if (at >= c.resp.GetRows()) break;
        for (std::int32_t k = 0; k < c.resp.GetWidth(); ++k) {
          std::int32_t code = 0;
          if (p.CodeOf(c.resp.GetAt(at, k), code)) codes.push_back(code);
        }
        // Without one readable code the slot keeps the state it had when the interview was
        // created.
        if (codes.empty()) break;
        if (p.kind == Kind::loopClosed) {
          CMasqueSaisie::ErrorPtr error;
          m.StockerBoucle(s, codes, error);
        } else {
          r.SetReponseAModalite(codes);
          r.SetState(CReponse::kStored);
        }
        break;
      }
      case Kind::numeric:
      case Kind::date: {
        if (at >= c.num.GetSize()) break;
        double v = c.num.GetAt(at);
        // Nothing is set for a missing answer, while an answer that was not a number comes back as
        // an empty text in the stored state.
        if (v == kNumericNoAnswer) break;
        if (v == kNumericNotANumber) r.SetReponse("");
        else if (p.kind == Kind::date) r.SetReponse(CMasqueSaisie::FormatDate(v));
        else r.SetReponse(nuv::qes::ShortestNumber(v, m_questionnaire->GetQuestion(slot.m_questionIndex).m_length));
        r.SetState(CReponse::kStored);
        break;
      }
      case Kind::open:
        if (at < c.open.GetSize() && !c.open.GetAt(at).empty()) {
          r.SetReponse(c.open.GetAt(at));
          r.SetState(CReponse::kStored);
        }
        break;
      default:
        break;
    }
  }
  return true;
}

// Gives one entry per interview in all four lists, in row order. Only the ids and flags held since
// Open are used, so the seeds repeat the ids and the agents are 0.
bool CDBStructureInverted::GetInterviewIds(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                                           std::vector<std::int32_t>& agents, std::vector<std::uint8_t>& completed) {
  ids.clear();
  seeds.clear();
  agents.clear();
  completed.clear();
  if (!m_opened) Open(false);
  if (Damaged()) return false;
  const CVectorLevelID& v = Level(0).ids;
  const CVectorLong& done = m_systemLong[7];
  for (std::int32_t r = 0; r < v.GetRows(); ++r) {
    ids.push_back(v.GetAt(r, 0));
    seeds.push_back(v.GetAt(r, 0));
    agents.push_back(0);
    // Beyond the flags known, an interview counts as complete, as at Open.
    completed.push_back(r < done.GetSize() ? done.GetAt(r) != 0 : 1);
  }
  return true;
}

bool CDBStructureInverted::GetInterviewDetails(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                                               std::vector<std::int32_t>& agents,
                                               std::vector<std::uint8_t>& completed,
                                               std::vector<CInterviewTime>& starts,
                                               std::vector<CInterviewTime>& ends) {
  // The four lists come from GetInterviewIds; only the times are added, at the same index.
  if (!GetInterviewIds(ids, seeds, agents, completed)) return false;
  starts.clear();
  ends.clear();
  // Not held (a streamed read holds none): these two come whole from their files.
  const bool held = m_systemLoaded;
  if (!held)
    for (int n : {1, 2})
      if (!ReadVectorFile(GetSystemVectorPath(static_cast<std::int16_t>(n)), m_systemNumeric[n]))
        m_systemNumeric[n] = CVectorNumeric();
  auto time = [](const CVectorNumeric& v, std::size_t r) {
    double d = r < static_cast<std::size_t>(v.GetSize()) ? v.GetAt(static_cast<std::int32_t>(r)) : 0.0;
    return d != 0 && d != kNumericNoAnswer ? CInterviewTime::Valid(d) : CInterviewTime{};
  };
  for (std::size_t r = 0; r < ids.size(); ++r) {
    starts.push_back(time(m_systemNumeric[1], r));
    ends.push_back(time(m_systemNumeric[2], r));
  }
  // Emptied again, so that system values not marked as loaded do not stay behind half filled.
  if (!held) m_systemNumeric[1] = m_systemNumeric[2] = CVectorNumeric();
  return true;
}

// Only the folder is needed beforehand: the vector files are made by the flush.
bool CDBStructureInverted::VerifyResponseStructure(CQuestionnaire&) { return CreateFolder(); }

// Drops the buffer first, so that no later flush brings the interviews back, then removes the
// store's files and opens the empty store.
bool CDBStructureInverted::DeleteAllInterviews(CQuestionnaire&) {
  namespace fs = std::filesystem;
  m_new.clear();
  m_updated.clear();
  bool ok = true;
  std::error_code ec;
  if (fs::exists(m_folder, ec)) {
    // The names are gathered before anything is removed, so the folder does not change while it is
    // being walked. Files whose names are not the store's own are left alone.
    std::vector<fs::path> ours;
    for (const auto& entry : fs::directory_iterator(m_folder, ec))
      if (entry.is_regular_file(ec) && IsStoreFileName(entry.path().filename().string())) ours.push_back(entry.path());
    for (const fs::path& p : ours)
      if (!fs::remove(p, ec)) ok = Fail("cannot delete " + p.string());
    // The folder goes only when nothing else is left in it.
    if (fs::is_empty(m_folder, ec)) fs::remove(m_folder, ec);
  }
  ResetMemory();
  Open(false);
  m_count = 0;
  m_unwritten = false;
  return ok;
}

bool CDBStructureInverted::DeleteInterview(std::int32_t id, CQuestionnaire&) {
  return Fail("an inverted store cannot delete interview " + std::to_string(id) + " alone");
}

// Changes the flag in memory only; the next flush writes it.
bool CDBStructureInverted::SetInterviewCompleted(std::int32_t id, bool completed) {
  StopStreaming();
  if (!m_opened) Open(false);
  EnsureSystemValues();
  std::int32_t row = 0;
  if (!Level(0).ids.FindFirstById(id, row)) return Fail("interview " + std::to_string(id) + " is not in the store");
  CVectorLong& done = m_systemLong[7];
  // Flags missing at the end are filled with 1, the meaning they have when absent. Without this,
  // setting one interview would need a row that is not there.
  if (done.GetSize() < m_count) {
    std::int32_t old = done.GetSize();
    done.Resize(m_count);
    for (std::int32_t r = old; r < m_count; ++r) done.SetAt(r, 1);
  }
  done.SetAt(row, completed ? 1 : 0);
  m_unwritten = true;
  return true;
}

}  // namespace nuvratools
