/*
 * Writes and reads SPSS data files through ReadStat behind a set of handle-based calls. A writer
 * collects its dictionary, freezes it with spssCommitHeader, spools each case to a temporary file
 * and produces the .sav only in spssCloseWrite, because the case count must be known before the
 * first row is written. A reader parses the file once on opening for the dictionary and the number
 * of cases, then decodes rows in windows as spssSeekNextCase and spssReadCaseRecord ask for them.
 * Writers and readers live in two maps that share one handle counter and one mutex.
 */
#include "platform/spssio/SpssIo.h"

#include <readstat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/files/Files.h"

namespace spssio {
namespace {

// Civil calendar day numbers (days from 1970-01-01); SAV dates count
// seconds from 14 October 1582.
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // The year is counted from 1 March, so January and February belong to the year before and a leap
  // day falls at its end. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// The inverse of DaysFromCivil. spssConvertDate relies on the two agreeing, since it converts
// there and back to find dates that do not exist.
void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  // Division in C++ rounds toward zero, so negative days are shifted first to make the era round
  // down and keep doe within 0 to 146096.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Comes to -141428. Subtracting it turns a day number counted from 1970 into one counted from the
// SAV epoch, and adding it goes back.
const long kGregorianStart = DaysFromCivil(1582, 10, 14);

// Changes ASCII letters only. Bytes of 0x80 and above pass through, so accented letters that
// differ in case remain different names.
std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Cut to at most `max` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& s, std::size_t max) {
  if (s.size() <= max) return s;
  // The byte at n is the first one cut off. If it is a continuation byte, the cut would fall
  // inside a character, so n moves back to that character's lead byte and drops it whole: "a"
  // followed by C3 A9, cut to 2 bytes, gives "a".
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

bool ValidName(const std::string& name) {
  static const std::set<std::string> reserved = {"ALL", "AND", "BY", "EQ", "GE", "GT", "LE",
                                                 "LT", "NE", "NOT", "OR", "TO", "WITH"};
  if (name.empty() || name.size() > static_cast<std::size_t>(kMaxNameBytes)) return false;
  // Every byte from 0x80 up counts as a letter, which admits UTF-8 names without decoding them.
  auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; };
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (!letter(first) && first != '@' && first != '#' && first != '$') return false;
  // Digits, the underscore and the dot are allowed after the first character; a dot is refused
  // again at the end of the name.
  for (unsigned char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '.' && c != '$' && c != '#' && c != '@') return false;
  if (name.back() == '.') return false;
  return reserved.count(Upper(name)) == 0;
}

// ---- Writer -------------------------------------------------------------------

struct WVar {
  std::string name;
  int type = 0;  // 0 numeric, else string width
  std::string label;
  // The defaults describe a numeric variable shown as F8.2. spssSetVarName replaces them for
  // strings.
  int fmtType = SPSS_FMT_F, decimals = 2, width = 8;
  std::vector<std::pair<double, std::string>> valueLabels;
  std::vector<double> missing;
};

// The state of one file being written. The dictionary fields may change until committed is set;
// after that num and str hold the case being filled, with one slot per variable in each, whichever
// type the variable has.
struct Writer {
  std::string target;
  std::vector<WVar> vars;
  std::map<std::string, int> byName;  // upper-cased: SPSS names ignore case
  bool committed = false;
  bool compress = false;
  // Made by std::tmpfile, so closing it also deletes it. The destructor does this on every way
  // out, including an abandoned writer.
  std::FILE* spool = nullptr;
  long cases = 0;
  std::vector<double> num;
  std::vector<std::string> str;
  std::string error;
  ~Writer() {
    if (spool) std::fclose(spool);
  }
  // Needs num and str to be as long as vars, which holds only once spssCommitHeader has sized
  // them. A value the caller does not set is therefore written as system-missing or as an empty
  // string, and never carried over from the case before.
  void ResetCase() {
    for (std::size_t i = 0; i < vars.size(); ++i) {
      num[i] = spssSysmisVal();
      str[i].clear();
    }
  }
};

// ---- Reader -------------------------------------------------------------------

struct RVar {
  // One variable as the file describes it. type is 0 for a number, otherwise the string width in
  // bytes; labelSet is a key into Reader::labelSets and is empty when there are no numeric labels.
  std::string name;
  int type = 0;
  std::string label;
  std::string format;
  std::string labelSet;
  std::vector<double> discrete;
  bool range = false;
};

// The state of one file being read. num and str hold the same rows side by side, and row 0 of the
// window is case windowStart of the file.
struct Reader {
  std::string path;
  std::vector<RVar> vars;
  std::map<std::string, int> byName;
  std::map<std::string, std::vector<std::pair<double, std::string>>> labelSets;
  long cases = 0;
  // The window of decoded rows.
  long windowStart = 0;
  std::vector<std::vector<double>> num;
  std::vector<std::vector<std::string>> str;
  // The case asked for by spssSeekNextCase, or -1 when none is pending. A successful read uses it
  // up.
  long seek = -1;
  long current = -1;  // index into the window of the current case
  std::string error;
};

// Guards the maps, the handle counter, the last error text and the window size. It is not
// recursive, so a function that holds it must not call another that locks it.
std::mutex g_mutex;
// Counts for writers and readers together, so a number is in at most one of the two maps and a
// lookup may try one and then the other.
int g_next = 1;
std::map<int, std::unique_ptr<Writer>> g_writers;
std::map<int, std::unique_ptr<Reader>> g_readers;
std::string g_lastOpenError;

// The pointer stays good only while g_mutex is held, because another thread may close the handle
// and destroy the object.
Writer* FindWriter(int h) {
  auto it = g_writers.find(h);
  return it == g_writers.end() ? nullptr : it->second.get();
}
Reader* FindReader(int h) {
  auto it = g_readers.find(h);
  return it == g_readers.end() ? nullptr : it->second.get();
}

WVar* FindVar(Writer& w, const std::string& name) {
  auto it = w.byName.find(Upper(name));
  return it == w.byName.end() ? nullptr : &w.vars[static_cast<std::size_t>(it->second)];
}

int VarIndex(double varHandle, std::size_t count) {
  // Handles start at 1 and are doubles. Written as a negated comparison, the first test also
  // refuses NaN. With 3 variables, 1.0 gives index 0, 3.0 gives 2, and 0 or 4.0 gives -1.
  if (!(varHandle >= 1) || varHandle > static_cast<double>(count)) return -1;
  return static_cast<int>(varHandle) - 1;
}

bool WriteAll(std::FILE* f, const void* p, std::size_t n) { return n == 0 || std::fwrite(p, 1, n, f) == n; }
bool ReadAll(std::FILE* f, void* p, std::size_t n) { return n == 0 || std::fread(p, 1, n, f) == n; }

// ReadStat hands over its output here, with the open file as context. A short write is reported as
// -1 so that the writing ends with an error.
ssize_t DataWriter(const void* bytes, size_t len, void* ctx) {
  std::FILE* f = static_cast<std::FILE*>(ctx);
  return std::fwrite(bytes, 1, len, f) == len ? static_cast<ssize_t>(len) : -1;
}

// Raises date and time widths to a minimum for the format: a DATE of width 8 becomes DATE11, while
// F with width 8 and 2 decimals becomes F8.2.
std::string FormatText(const WVar& v) {
  char buf[32];
  switch (v.fmtType) {
    case SPSS_FMT_DATE: std::snprintf(buf, sizeof buf, "DATE%d", std::max(11, v.width)); break;
    case SPSS_FMT_TIME: std::snprintf(buf, sizeof buf, "TIME%d", std::max(8, v.width)); break;
    case SPSS_FMT_DATE_TIME: std::snprintf(buf, sizeof buf, "DATETIME%d", std::max(20, v.width)); break;
    case SPSS_FMT_A: std::snprintf(buf, sizeof buf, "A%d", v.type); break;
    default: std::snprintf(buf, sizeof buf, "F%d.%d", v.width, v.decimals); break;
  }
  return buf;
}

// Writes the whole .sav from the spooled cases into `out`.
bool WriteSav(Writer& w, std::FILE* out) {
  // Held in a unique_ptr so that the many early returns below also free the writer, and with it
  // the variables and label sets it owns.
  std::unique_ptr<readstat_writer_t, void (*)(readstat_writer_t*)> rw(readstat_writer_init(), readstat_writer_free);
  if (!rw) return (w.error = "out of memory"), false;
  readstat_set_data_writer(rw.get(), DataWriter);
  if (w.compress) readstat_writer_set_compression(rw.get(), READSTAT_COMPRESS_ROWS);
  std::vector<readstat_variable_t*> rv;
  for (std::size_t i = 0; i < w.vars.size(); ++i) {
    const WVar& v = w.vars[i];
    readstat_variable_t* var = readstat_add_variable(rw.get(), v.name.c_str(),
                                                     v.type == 0 ? READSTAT_TYPE_DOUBLE : READSTAT_TYPE_STRING,
                                                     static_cast<size_t>(v.type));
    if (!var) return (w.error = "cannot add variable " + v.name), false;
    if (!v.label.empty()) readstat_variable_set_label(var, v.label.c_str());
    const std::string fmt = v.type == 0 ? FormatText(v) : "A" + std::to_string(v.type);
    readstat_variable_set_format(var, fmt.c_str());
    // A date is a point on a scale: analysts compute spans and means of it.
    const bool dated = v.type == 0 && (v.fmtType == SPSS_FMT_DATE || v.fmtType == SPSS_FMT_TIME ||
                                       v.fmtType == SPSS_FMT_DATE_TIME);
    readstat_variable_set_measure(var, dated ? READSTAT_MEASURE_SCALE : READSTAT_MEASURE_NOMINAL);
    for (double m : v.missing) readstat_variable_add_missing_double_value(var, m);
    if (!v.valueLabels.empty()) {
      // Named by the variable's index, which keeps the sets distinct: each labelled variable gets
      // its own even if two have equal labels.
      const std::string setName = "labels" + std::to_string(i);
      readstat_label_set_t* set = readstat_add_label_set(rw.get(), READSTAT_TYPE_DOUBLE, setName.c_str());
      for (const auto& [value, text] : v.valueLabels) readstat_label_double_value(set, value, text.c_str());
      readstat_variable_set_label_set(var, set);
    }
    rv.push_back(var);
  }
  // The row count goes in here, ahead of the rows. The variables and label sets must all be added
  // by this point.
  readstat_error_t e = readstat_begin_writing_sav(rw.get(), out, w.cases);
  if (e != READSTAT_OK) return (w.error = readstat_error_message(e)), false;
  // The spool was last written at its end. Reading must follow the layout of spssCommitCaseRecord
  // exactly: per case and in variable order, 8 raw bytes for a number, or a 4-byte length and then
  // that many bytes for a string.
  std::rewind(w.spool);
  std::string text;
  for (long c = 0; c < w.cases; ++c) {
    if ((e = readstat_begin_row(rw.get())) != READSTAT_OK) break;
    for (std::size_t i = 0; i < w.vars.size() && e == READSTAT_OK; ++i) {
      if (w.vars[i].type == 0) {
        double d = 0;
        if (!ReadAll(w.spool, &d, sizeof d)) return (w.error = "spooled cases cannot be read"), false;
        // Compared exactly, which works because the value was spooled as raw bytes and never went
        // through text.
        e = d == spssSysmisVal() ? readstat_insert_missing_value(rw.get(), rv[i])
                                 : readstat_insert_double_value(rw.get(), rv[i], d);
      } else {
        std::uint32_t n = 0;
        // The length is checked before the resize, so a damaged spool ends in an error and not in
        // a huge allocation.
        if (!ReadAll(w.spool, &n, sizeof n) || n > static_cast<std::uint32_t>(kMaxStringWidth))
          return (w.error = "spooled cases cannot be read"), false;
        text.resize(n);
        if (!ReadAll(w.spool, text.data(), n)) return (w.error = "spooled cases cannot be read"), false;
        e = readstat_insert_string_value(rw.get(), rv[i], text.c_str());
      }
    }
    if (e == READSTAT_OK) e = readstat_end_row(rw.get());
    if (e != READSTAT_OK) break;
  }
  // Reached only with all rows written; an error in the loop leaves e set and skips it.
  if (e == READSTAT_OK) e = readstat_end_writing(rw.get());
  if (e != READSTAT_OK) return (w.error = readstat_error_message(e)), false;
  return true;
}

// ReadStat names the segments of a very long string after the variable with
// one of 36 suffixes, so a string of more than 36 segments (over 9,072
// bytes) repeats short names and other readers refuse the file. The
// segments after a variable's first are renamed to unique names.
bool FixSegmentNames(const std::string& path, const std::vector<WVar>& vars, std::string& error) {
  // Opened for update, since the names are overwritten in place. A new name has the same 8 bytes
  // as the old, so nothing else in the file moves.
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return (error = "cannot reopen " + path), false;
  // One named variable record: the file offset of its 8-byte name, the name itself, and whether it
  // is a later segment of a long string.
  struct Rec {
    long at;
    std::string name;
    bool ghost;
  };
  std::vector<Rec> starts;
  // The walk over the variable records starts here and stops at the first record whose type is not
  // 2.
  long at = 176;
  std::size_t var = 0;
  long ghostsLeft = 0;
  bool ok = std::fseek(f, at, SEEK_SET) == 0;
  while (ok) {
    std::int32_t head[6];
    if (!ReadAll(f, head, sizeof head)) break;
    if (head[0] != 2) break;
    char name[8];
    if (!ReadAll(f, name, 8)) return std::fclose(f), (error = "short dictionary"), false;
    // A record with -1 here continues the string before it and has no name to fix, so it is
    // stepped over without being counted.
    if (head[1] != -1) {
      bool ghost = ghostsLeft > 0;
      if (ghost) --ghostsLeft;
      else if (var < vars.size()) {
        const int width = vars[var++].type;
        // Strings up to 255 bytes are one segment; longer ones are cut into pieces of 252. A width
        // of 300 gives 551 / 252 - 1 = 1 further segment, and 600 gives 851 / 252 - 1 = 2. The
        // next that many named records belong to this variable.
        ghostsLeft = width > 255 ? (width + 251) / 252 - 1 : 0;
      }
      // The name is the last 8 of the record's 32 bytes, hence 24.
      starts.push_back({at + 24, std::string(name, 8), ghost});
    }
    long next = at + 32;
    if (head[2]) {
      std::int32_t len = 0;
      if (std::fseek(f, next, SEEK_SET) != 0 || !ReadAll(f, &len, 4) || len < 0 || len > 65536) break;
      // An optional label follows the record: a 4-byte length and the text padded to a multiple of
      // 4. A label of 10 bytes moves the walk by 4 + 12 = 16.
      next += 4 + (len + 3) / 4 * 4;
    }
    // The missing-value count can be negative, and its size alone says how many 8-byte values
    // follow.
    next += 8L * std::abs(head[3]);
    at = next;
    ok = std::fseek(f, at, SEEK_SET) == 0;
  }
  // Seeded with the names of the first segments, which keep theirs, so that a generated name
  // cannot collide with a real variable.
  std::set<std::string> used;
  for (const Rec& r : starts)
    if (!r.ghost) used.insert(r.name);
  int counter = 0;
  for (const Rec& r : starts) {
    if (!r.ghost) continue;
    std::string name;
    do {
      char buf[16];
      std::snprintf(buf, sizeof buf, "@S%06d", counter++);
      name = buf;
      name.resize(8, ' ');
    } while (used.count(name));
    used.insert(name);
    // The seek positions the write, and C also requires one when a stream opened for update turns
    // from reading to writing.
    if (std::fseek(f, r.at, SEEK_SET) != 0 || !WriteAll(f, name.data(), 8)) {
      std::fclose(f);
      return (error = "cannot rename a string segment"), false;
    }
  }
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed rename.
  if (std::fclose(f) != 0) return (error = "cannot write " + path), false;
  return true;
}

// ---- Parsing ------------------------------------------------------------------

struct ParseCtx {
  Reader* r = nullptr;
  bool dictionary = false;  // gather the variables and labels
  bool keep = false;        // keep the values of the rows read
  long rows = 0;
  std::size_t budget = 0;  // bytes of decoded values a window may hold
  std::size_t bytes = 0;
};

int OnVariable(int index, readstat_variable_t* variable, const char* valLabels, void* ctx) {
  ParseCtx& p = *static_cast<ParseCtx*>(ctx);
  // The window passes call this again, and adding the variables a second time would double the
  // list.
  if (!p.dictionary) return READSTAT_HANDLER_OK;
  RVar v;
  v.name = readstat_variable_get_name(variable) ? readstat_variable_get_name(variable) : "";
  v.label = readstat_variable_get_label(variable) ? readstat_variable_get_label(variable) : "";
  v.format = readstat_variable_get_format(variable) ? readstat_variable_get_format(variable) : "";
  // At least 1 for a string, because 0 means numeric everywhere else.
  if (readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_STRING)
    v.type = std::max<int>(1, static_cast<int>(std::min<std::size_t>(readstat_variable_get_storage_width(variable), kMaxStringWidth)));
  if (valLabels) v.labelSet = valLabels;
  const int ranges = readstat_variable_get_missing_ranges_count(variable);
  for (int i = 0; i < ranges; ++i) {
    readstat_value_t lo = readstat_variable_get_missing_range_lo(variable, i);
    readstat_value_t hi = readstat_variable_get_missing_range_hi(variable, i);
    if (readstat_value_type_class(lo) != READSTAT_TYPE_CLASS_NUMERIC) continue;
    const double a = readstat_double_value(lo), b = readstat_double_value(hi);
    // ReadStat reports a single missing value as a range with equal ends.
    if (a == b) v.discrete.push_back(a);
    else v.range = true;
  }
  (void)index;
  // emplace keeps the first entry, so if two names differ only in case, a lookup finds the earlier
  // variable. The index must be taken before the push.
  p.r->byName.emplace(Upper(v.name), static_cast<int>(p.r->vars.size()));
  p.r->vars.push_back(std::move(v));
  return READSTAT_HANDLER_OK;
}

int OnValueLabel(const char* valLabels, readstat_value_t value, const char* label, void* ctx) {
  ParseCtx& p = *static_cast<ParseCtx*>(ctx);
  if (!p.dictionary || !valLabels) return READSTAT_HANDLER_OK;
  // Only numeric labels are kept. A variable whose set holds strings is left with a key that has
  // no entry, and spssOpenRead clears it.
  if (readstat_value_type_class(value) != READSTAT_TYPE_CLASS_NUMERIC) return READSTAT_HANDLER_OK;
  p.r->labelSets[valLabels].emplace_back(readstat_double_value(value), label ? label : "");
  return READSTAT_HANDLER_OK;
}

int OnValue(int, readstat_variable_t* variable, readstat_value_t value, void* ctx) {
  ParseCtx& p = *static_cast<ParseCtx*>(ctx);
  Reader& r = *p.r;
  const int column = readstat_variable_get_index(variable);
  // The budget is tested only at the start of a row, so a window ends on a whole row. The test for
  // an empty window lets the first row in however small the budget is, so a read can make
  // progress.
  if (column == 0 && p.keep && !r.num.empty() && p.bytes >= p.budget) return READSTAT_HANDLER_ABORT;  // window full
  // Column 0 marks a new row; the opening pass gets the number of cases from this count.
  if (column == 0) ++p.rows;
  if (!p.keep || column < 0 || static_cast<std::size_t>(column) >= r.vars.size()) return READSTAT_HANDLER_OK;
  if (column == 0) {
    // A new row starts out as system-missing throughout, so a missing number needs no action
    // further down.
    r.num.emplace_back(r.vars.size(), spssSysmisVal());
    r.str.emplace_back(r.vars.size());
    // Counts the fixed cost of a row; the string bytes are added as they arrive. With 10 variables
    // and a 32-byte std::string this is 10 * (8 + 32) = 400 bytes.
    p.bytes += r.vars.size() * (sizeof(double) + sizeof(std::string));
  }
  if (r.num.empty()) return READSTAT_HANDLER_OK;
  if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
    const char* s = readstat_string_value(value);
    std::string& cell = r.str.back()[static_cast<std::size_t>(column)];
    cell = s ? s : "";
    p.bytes += cell.size();
  } else if (!readstat_value_is_system_missing(value)) {
    r.num.back()[static_cast<std::size_t>(column)] = readstat_double_value(value);
  }
  return READSTAT_HANDLER_OK;
}

// Runs one pass over the file. An offset or limit of 0 is not passed on, which means from the
// first row and to the last.
readstat_error_t Parse(ParseCtx& ctx, long offset, long limit) {
  std::unique_ptr<readstat_parser_t, void (*)(readstat_parser_t*)> parser(readstat_parser_init(), readstat_parser_free);
  if (!parser) return READSTAT_ERROR_MALLOC;
  readstat_set_handler_character_encoding(parser.get(), "UTF-8");
  readstat_set_variable_handler(parser.get(), OnVariable);
  readstat_set_value_label_handler(parser.get(), OnValueLabel);
  readstat_set_value_handler(parser.get(), OnValue);
  if (offset > 0) readstat_set_row_offset(parser.get(), offset);
  if (limit > 0) readstat_set_row_limit(parser.get(), limit);
  return readstat_parse_sav(parser.get(), ctx.r->path.c_str(), &ctx);
}

// 64 MiB. Read when a window is loaded, so a change affects the next load and not the rows already
// held.
std::size_t g_windowBytes = 64u << 20;

}  // namespace

// The most negative finite double marks a missing number, in the spool as in the decoded rows.
double spssSysmisVal() { return -DBL_MAX; }

// ---- Writing --------------------------------------------------------------------

namespace {

// The "<target>.<pid>.part" files of writers killed before their rename.
void RemoveDeadParts(const std::string& target) {
  namespace fs = std::filesystem;
  const fs::path t(target);
  const std::string prefix = t.filename().string() + ".";
  const fs::path folder = t.has_parent_path() ? t.parent_path() : fs::path(".");
  // The overloads that take an error code do not throw, so a folder that cannot be listed simply
  // ends the cleaning.
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // For target out.sav the prefix is "out.sav." and a match looks like "out.sav.1234.part". The
    // size test requires at least one character between prefix and the 5-byte ".part", which also
    // keeps the subtraction below from wrapping.
    if (name.size() <= prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(".part"))
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 5);
    // At most 9 digits, so the number fits a 32-bit pid and std::stol cannot overflow.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // This process may have another writer at work on the same target.
    if (pid <= 0 || pid == ::getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. Just ESRCH proves that
    // it does not; a refusal for lack of permission means it is running, and its file stays.
    if (::kill(pid, 0) != 0 && errno == ESRCH) fs::remove(it->path(), ec);
  }
}

}  // namespace

// Creates only the spool; the target itself is not touched until spssCloseWrite replaces it.
int spssOpenWrite(const std::string& path, int* handle) {
  if (!handle) return SPSS_INVALID_HANDLE;
  // The target must be writable: check its folder now, as the library's open would.
  const std::string folder = platform::files::FolderOf(path);
  if (path.empty() || (!folder.empty() && access(folder.c_str(), W_OK) != 0) ||
      platform::files::FolderExists(path)) {
    std::lock_guard lock(g_mutex);
    g_lastOpenError = "cannot write " + path;
    return SPSS_FILE_OERROR;
  }
  RemoveDeadParts(path);
  auto w = std::make_unique<Writer>();
  w->target = path;
  w->spool = std::tmpfile();
  if (!w->spool) return SPSS_FILE_OERROR;
  std::lock_guard lock(g_mutex);
  *handle = g_next++;
  g_writers[*handle] = std::move(w);
  return SPSS_OK;
}

int spssSetCompression(int handle, int compSwitch) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (w->committed) return SPSS_DICT_COMMIT;
  w->compress = compSwitch != 0;
  return SPSS_OK;
}

// type is 0 for a number or the width of a string in bytes. The order in which variables are added
// becomes their order in the file and determines their handles.
int spssSetVarName(int handle, const std::string& name, int type) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (w->committed) return SPSS_DICT_COMMIT;
  if (type < 0 || type > kMaxStringWidth) return SPSS_INVALID_VARTYPE;
  if (!ValidName(name)) return SPSS_INVALID_VARNAME;
  if (w->byName.count(Upper(name))) return SPSS_DUP_VAR;
  WVar v;
  v.name = name;
  v.type = type;
  if (type > 0) {
    v.fmtType = SPSS_FMT_A;
    v.width = type;
    v.decimals = 0;
  }
  // The index is the size before the push, so this line must come first.
  w->byName[Upper(name)] = static_cast<int>(w->vars.size());
  w->vars.push_back(std::move(v));
  return SPSS_OK;
}

int spssSetVarLabel(int handle, const std::string& name, const std::string& label) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (w->committed) return SPSS_DICT_COMMIT;
  WVar* v = FindVar(*w, name);
  if (!v) return SPSS_VAR_NOTFOUND;
  // A label that is too long is still stored, cut at a character boundary; the return code only
  // tells the caller that it was shortened.
  v->label = CutUtf8(label, kMaxVarLabelBytes);
  return v->label.size() < label.size() ? SPSS_EXC_VARLABEL : SPSS_OK;
}

int spssSetVarPrintFormat(int handle, const std::string& name, int type, int decimals, int width) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (w->committed) return SPSS_DICT_COMMIT;
  WVar* v = FindVar(*w, name);
  if (!v) return SPSS_VAR_NOTFOUND;
  const bool known = type == SPSS_FMT_F || type == SPSS_FMT_DATE || type == SPSS_FMT_TIME || type == SPSS_FMT_DATE_TIME;
  // Strings keep the format they got from their width. The decimals must be fewer than the width,
  // so 7 decimals in a width of 8 pass and 8 do not.
  if (v->type > 0 || !known || width < 1 || width > 40 || decimals < 0 || decimals > 16 || decimals >= width)
    return SPSS_INVALID_PRFOR;
  v->fmtType = type;
  v->decimals = decimals;
  v->width = width;
  return SPSS_OK;
}

int spssSetVarNValueLabel(int handle, const std::string& name, double value, const std::string& label) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (w->committed) return SPSS_DICT_COMMIT;
  WVar* v = FindVar(*w, name);
  if (!v) return SPSS_VAR_NOTFOUND;
  if (v->type != 0) return SPSS_NUME_EXP;
  // Unlike a variable label, a value label over the limit is refused and nothing is stored.
  if (label.size() > static_cast<std::size_t>(kMaxValueLabelBytes)) return SPSS_EXC_VALLABEL;
  for (auto& [x, text] : v->valueLabels)
    if (x == value) {
      // Labelling the same value again replaces the text, which keeps each value in the list once.
      text = label;
      return SPSS_OK;
    }
  v->valueLabels.emplace_back(value, label);
  return SPSS_OK;
}

// format is the number of single values to take, starting with v1: 2 uses v1 and v2 and ignores
// v3, and 0 clears what was set before. Ranges are not accepted.
int spssSetVarNMissingValues(int handle, const std::string& name, int format, double v1, double v2, double v3) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (w->committed) return SPSS_DICT_COMMIT;
  WVar* v = FindVar(*w, name);
  if (!v) return SPSS_VAR_NOTFOUND;
  if (v->type != 0) return SPSS_NUME_EXP;
  if (format < 0 || format > 3) return SPSS_INVALID_MISSFOR;
  const double values[3] = {v1, v2, v3};
  v->missing.assign(values, values + format);
  return SPSS_OK;
}

// Ends the dictionary phase. From here the calls that change it answer SPSS_DICT_COMMIT, because
// num, str and the spool layout depend on the list of variables. Values can be set only after this
// call.
int spssCommitHeader(int handle) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (w->committed) return SPSS_DICT_COMMIT;
  w->committed = true;
  w->num.assign(w->vars.size(), 0);
  w->str.assign(w->vars.size(), {});
  w->ResetCase();
  return SPSS_OK;
}

// The handle is the variable's index plus 1, stored as a double; VarIndex turns it back. It works
// for writers and readers alike.
int spssGetVarHandle(int handle, const std::string& name, double* varHandle) {
  std::lock_guard lock(g_mutex);
  if (Writer* w = FindWriter(handle)) {
    auto it = w->byName.find(Upper(name));
    if (it == w->byName.end()) return SPSS_VAR_NOTFOUND;
    *varHandle = it->second + 1;
    return SPSS_OK;
  }
  if (Reader* r = FindReader(handle)) {
    auto it = r->byName.find(Upper(name));
    if (it == r->byName.end()) return SPSS_VAR_NOTFOUND;
    *varHandle = it->second + 1;
    return SPSS_OK;
  }
  return SPSS_INVALID_HANDLE;
}

// Only fills the slot of the current case. Setting a variable twice keeps the last value, and
// nothing is stored until spssCommitCaseRecord.
int spssSetValueNumeric(int handle, double varHandle, double value) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (!w->committed) return SPSS_DICT_NOTCOMMIT;
  const int i = VarIndex(varHandle, w->vars.size());
  if (i < 0) return SPSS_VAR_NOTFOUND;
  if (w->vars[static_cast<std::size_t>(i)].type != 0) return SPSS_NUME_EXP;
  w->num[static_cast<std::size_t>(i)] = value;
  return SPSS_OK;
}

int spssSetValueChar(int handle, double varHandle, const std::string& value) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (!w->committed) return SPSS_DICT_NOTCOMMIT;
  const int i = VarIndex(varHandle, w->vars.size());
  if (i < 0) return SPSS_VAR_NOTFOUND;
  const WVar& v = w->vars[static_cast<std::size_t>(i)];
  if (v.type == 0) return SPSS_STR_EXP;
  // Too long a value is refused, not cut, and the slot keeps what it had.
  if (value.size() > static_cast<std::size_t>(v.type)) return SPSS_EXC_STRVALUE;
  w->str[static_cast<std::size_t>(i)] = value;
  return SPSS_OK;
}

// Appends the current case to the spool in the layout WriteSav reads back, then clears the slots
// for the next one.
int spssCommitCaseRecord(int handle) {
  std::lock_guard lock(g_mutex);
  Writer* w = FindWriter(handle);
  if (!w) return SPSS_INVALID_HANDLE;
  if (!w->committed) return SPSS_DICT_NOTCOMMIT;
  for (std::size_t i = 0; i < w->vars.size(); ++i) {
    bool ok;
    if (w->vars[i].type == 0) {
      ok = WriteAll(w->spool, &w->num[i], sizeof(double));
    } else {
      const std::uint32_t n = static_cast<std::uint32_t>(w->str[i].size());
      ok = WriteAll(w->spool, &n, sizeof n) && WriteAll(w->spool, w->str[i].data(), n);
    }
    if (!ok) {
      w->error = "the cases cannot be spooled";
      return SPSS_FILE_WERROR;
    }
  }
  // This count is announced to ReadStat as the number of rows, and it also controls how many cases
  // WriteSav takes from the spool.
  ++w->cases;
  w->ResetCase();
  return SPSS_OK;
}

// The handle is gone after this call whatever it returns, so a failed close cannot be repeated.
// The file is built under a temporary name beside the target, and the target is replaced only as
// the last step, so a failure before that leaves an existing file as it was.
int spssCloseWrite(int handle) {
  std::unique_ptr<Writer> w;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_writers.find(handle);
    if (it == g_writers.end()) return SPSS_INVALID_HANDLE;
    // Ownership leaves the map under the lock. The slow writing then runs without it, and other
    // handles remain usable.
    w = std::move(it->second);
    g_writers.erase(it);
  }
  if (!w->committed) return SPSS_DICT_NOTCOMMIT;
  // Forces buffered cases out, so that a full disk shows up here and not as a short spool later.
  if (std::fflush(w->spool) != 0) return SPSS_FILE_WERROR;
  const std::string part = w->target + "." + std::to_string(getpid()) + ".part";
  std::FILE* out = std::fopen(part.c_str(), "wb");
  if (!out) return SPSS_FILE_OERROR;
  bool ok = WriteSav(*w, out);
  // fclose stands first so that it runs even when WriteSav has failed; the other way round the
  // file would stay open.
  ok = std::fclose(out) == 0 && ok;
  ok = ok && FixSegmentNames(part, w->vars, w->error);
  if (ok) {
    // Opened again only to get a descriptor for fsync. The content has to be on disk before the
    // replacement, or a crash could leave the target's name on an incomplete file.
    std::FILE* sync = std::fopen(part.c_str(), "rb");
    ok = sync && fsync(fileno(sync)) == 0;
    if (sync) std::fclose(sync);
  }
  if (ok) ok = platform::files::ReplaceFile(part, w->target, &w->error);
  if (!ok) {
    std::remove(part.c_str());
    std::lock_guard lock(g_mutex);
    // The writer and its error text are destroyed on return, so the text is kept where
    // spssLastErrorText finds it for a handle that no longer exists.
    g_lastOpenError = w->error;
    return SPSS_FILE_WERROR;
  }
  return SPSS_OK;
}

int spssAbandonWrite(int handle) {
  std::lock_guard lock(g_mutex);
  // Erasing destroys the writer, which closes and so deletes the spool. The target was never
  // touched.
  return g_writers.erase(handle) ? SPSS_OK : SPSS_INVALID_HANDLE;
}

// ---- Dates ------------------------------------------------------------------------

int spssConvertDate(int day, int month, int year, double* value) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1582) return 22;
  int y, m, d;
  const long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  CivilFromDays(days, y, m, d);
  // A day the month does not have comes back as another date: 30 February 2023 returns as 2 March,
  // and the mismatch refuses it.
  if (d != day || m != month) return 22;
  // 14 October 1582 itself gives 0 and the next day 86400; 1 January 1970 gives 141428 * 86400 =
  // 12219379200.
  if (days < kGregorianStart) return 22;
  *value = static_cast<double>(days - kGregorianStart) * 86400.0;
  return SPSS_OK;
}

// Gives seconds, so the result can be added to one of spssConvertDate. One day, 2 hours, 3 minutes
// and 4 seconds make 86400 + 7200 + 180 + 4 = 93784.
int spssConvertTime(long days, int hour, int minute, double second, double* value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second >= 60) return 23;
  *value = static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
  return SPSS_OK;
}

int spssConvertSPSSDate(int* day, int* month, int* year, double value) {
  // The upper bound keeps the day number and the year well within their integer types; NaN and
  // infinity are caught first because casting them is undefined.
  if (!std::isfinite(value) || value < 0 || value > 1e13) return 22;
  // Rounding down drops the time of day.
  const long days = static_cast<long>(std::floor(value / 86400.0));
  CivilFromDays(days + kGregorianStart, *year, *month, *day);
  return SPSS_OK;
}

int spssConvertSPSSTime(long* days, int* hour, int* minute, double* second, double value) {
  if (!std::isfinite(value) || std::fabs(value) > 1e13) return 23;
  // Rounding down, not toward zero, keeps the rest from being negative. A value of -1 gives day -1
  // and a rest of 86399, which reads as 23:59:59.
  const double d = std::floor(value / 86400.0);
  double rest = value - d * 86400.0;
  *days = static_cast<long>(d);
  *hour = static_cast<int>(rest / 3600.0);
  rest -= *hour * 3600.0;
  *minute = static_cast<int>(rest / 60.0);
  *second = rest - *minute * 60.0;
  return SPSS_OK;
}

// ---- Reading ------------------------------------------------------------------------

int spssOpenRead(const std::string& path, int* handle) {
  if (!handle) return SPSS_INVALID_HANDLE;
  // Takes the lock itself, so it may be called only while this function does not hold it.
  auto fail = [&](int code, std::string why) {
    std::lock_guard lock(g_mutex);
    g_lastOpenError = std::move(why);
    return code;
  };
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // On Linux a folder can be opened for reading and fails only at the first read, so it is tested
  // separately.
  if (!f || platform::files::FolderExists(path)) {
    if (f) std::fclose(f);
    return fail(SPSS_FILE_OERROR, "cannot open " + path);
  }
  char magic[4] = {};
  const std::size_t got = std::fread(magic, 1, 4, f);
  std::fclose(f);
  if (got < 4 || (std::memcmp(magic, "$FL2", 4) != 0 && std::memcmp(magic, "$FL3", 4) != 0))
    return fail(SPSS_NO_TYPE2, "not an SPSS data file");
  auto r = std::make_unique<Reader>();
  r->path = path;
  ParseCtx ctx;
  ctx.r = r.get();
  ctx.dictionary = true;
  // Goes through the whole file, rows included, without the lock. The reader is not in the map
  // yet, so no other thread can see it half filled.
  const readstat_error_t e = Parse(ctx, 0, 0);
  if (e != READSTAT_OK) return fail(SPSS_FILE_RERROR, readstat_error_message(e));
  for (RVar& v : r->vars)
    if (!v.labelSet.empty() && !r->labelSets.count(v.labelSet)) v.labelSet.clear();
  r->cases = ctx.rows;
  std::lock_guard lock(g_mutex);
  *handle = g_next++;
  g_readers[*handle] = std::move(r);
  return SPSS_OK;
}

int spssCloseRead(int handle) {
  std::lock_guard lock(g_mutex);
  return g_readers.erase(handle) ? SPSS_OK : SPSS_INVALID_HANDLE;
}

int spssGetNumberofCases(int handle, long* count) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  *count = r->cases;
  return SPSS_OK;
}

int spssGetNumberofVariables(int handle, int* count) {
  std::lock_guard lock(g_mutex);
  if (Reader* r = FindReader(handle)) return *count = static_cast<int>(r->vars.size()), SPSS_OK;
  if (Writer* w = FindWriter(handle)) return *count = static_cast<int>(w->vars.size()), SPSS_OK;
  return SPSS_INVALID_HANDLE;
}

// index counts from 0, unlike the variable handles, which count from 1.
int spssGetVarInfo(int handle, int index, std::string& name, int* type) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  if (index < 0 || static_cast<std::size_t>(index) >= r->vars.size()) return SPSS_VAR_NOTFOUND;
  name = r->vars[static_cast<std::size_t>(index)].name;
  *type = r->vars[static_cast<std::size_t>(index)].type;
  return SPSS_OK;
}

namespace {
const RVar* FindRVar(Reader& r, const std::string& name) {
  auto it = r.byName.find(Upper(name));
  return it == r.byName.end() ? nullptr : &r.vars[static_cast<std::size_t>(it->second)];
}
}  // namespace

int spssGetVarLabelLong(int handle, const std::string& name, std::string& label, int maxBytes, int* length) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  const RVar* v = FindRVar(*r, name);
  if (!v) return SPSS_VAR_NOTFOUND;
  // A negative limit counts as 0 and gives an empty label. The cut is not reported; length tells
  // how many bytes were returned.
  label = CutUtf8(v->label, static_cast<std::size_t>(std::max(0, maxBytes)));
  if (length) *length = static_cast<int>(label.size());
  return SPSS_OK;
}

int spssGetVarNMissingValues(int handle, const std::string& name, int* format, double* v1, double* v2, double* v3) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  const RVar* v = FindRVar(*r, name);
  if (!v) return SPSS_VAR_NOTFOUND;
  if (v->type != 0) return SPSS_NUME_EXP;
  double* out[3] = {v1, v2, v3};
  const std::size_t n = std::min<std::size_t>(v->discrete.size(), 3);
  // Outputs beyond the number of single values are left untouched, so the caller must look at
  // format before using them.
  for (std::size_t i = 0; i < n; ++i) *out[i] = v->discrete[i];
  *format = v->range ? (n > 0 ? -3 : -2) : static_cast<int>(n);
  return SPSS_OK;
}

int spssGetVarNValueLabels(int handle, const std::string& name, std::vector<double>& values,
                           std::vector<std::string>& labels, int* count) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  const RVar* v = FindRVar(*r, name);
  if (!v) return SPSS_VAR_NOTFOUND;
  if (v->type != 0) return SPSS_NUME_EXP;
  values.clear();
  labels.clear();
  if (!v->labelSet.empty())
    for (const auto& [x, text] : r->labelSets[v->labelSet]) {
      values.push_back(x);
      labels.push_back(text);
    }
  *count = static_cast<int>(values.size());
  // The library answers "no labels" with a code of its own.
  return values.empty() ? 25 : SPSS_OK;
}

int spssFreeVarNValueLabels(std::vector<double>& values, std::vector<std::string>& labels, int) {
  values.clear();
  labels.clear();
  return SPSS_OK;
}

// Takes a format text such as "F8.2" apart: the letters choose the type, the digits after them are
// the width, and digits after a dot the decimals, here F, 8 and 2. "DATETIME20" gives 20 and no
// decimals.
int spssGetVarPrintFormat(int handle, const std::string& name, int* type, int* decimals, int* width) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  const RVar* v = FindRVar(*r, name);
  if (!v) return SPSS_VAR_NOTFOUND;
  static const std::pair<const char*, int> kinds[] = {
      {"DATETIME", SPSS_FMT_DATE_TIME}, {"DATE", SPSS_FMT_DATE}, {"TIME", SPSS_FMT_TIME}, {"ADATE", SPSS_FMT_ADATE},
      {"JDATE", SPSS_FMT_JDATE}, {"DTIME", SPSS_FMT_DTIME}, {"EDATE", SPSS_FMT_EDATE}, {"SDATE", SPSS_FMT_SDATE},
      {"COMMA", 3}, {"DOLLAR", 4}, {"F", SPSS_FMT_F}, {"A", SPSS_FMT_A}, {"E", 17}, {"N", 16}, {"PCT", 31},
      {"DOT", 32}, {"WKDAY", 26}, {"MONTH", 27}, {"MOYR", 28}, {"QYR", 29}, {"WKYR", 30}};
  std::size_t letters = 0;
  while (letters < v->format.size() && std::isalpha(static_cast<unsigned char>(v->format[letters]))) ++letters;
  // The whole word is compared, so DATE does not match DATETIME and the order of the table is of
  // no importance. A word that is not listed keeps the default for a string or a number.
  const std::string word = Upper(v->format.substr(0, letters));
  *type = v->type > 0 ? SPSS_FMT_A : SPSS_FMT_F;
  for (const auto& [text, code] : kinds)
    if (word == text) *type = code;
  int w = v->type > 0 ? v->type : 8, d = 0;
  const char* p = v->format.c_str() + letters;
  const char* end = v->format.c_str() + v->format.size();
  auto [q, ec] = std::from_chars(p, end, w);
  if (ec == std::errc() && q < end && *q == '.') std::from_chars(q + 1, end, d);
  if (ec != std::errc()) w = v->type > 0 ? v->type : 8;
  *width = w;
  *decimals = d;
  return SPSS_OK;
}

// Only notes the wanted case, which counts from 0; the file is read when spssReadCaseRecord
// follows.
int spssSeekNextCase(int handle, long caseIndex) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  if (caseIndex < 0 || caseIndex >= r->cases) return SPSS_INVALID_CASE;
  r->seek = caseIndex;
  return SPSS_OK;
}

int spssReadCaseRecord(int handle) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  // Cleared first, so after a failed read the value calls answer SPSS_INVALID_CASE and do not
  // return the previous case.
  r->current = -1;
  if (r->seek < 0) return SPSS_INVALID_CASE;
  // With a window of 500 rows starting at case 1000, case 1200 is row 200 and needs no parsing,
  // while cases 999 and 1500 fall outside and load a new window.
  const long in = r->seek - r->windowStart;
  if (in < 0 || in >= static_cast<long>(r->num.size())) {
    // A forward window from the wanted case, sized to a memory budget.
    r->num.clear();
    // OnValue appends to these vectors and tests whether they are empty, so the old rows must go
    // before the pass begins.
    r->str.clear();
    // The window holds as many rows as fit in the budget of decoded values
    // (each window parses the file again up to its first row, so few large
    // windows keep a forward read near one pass).
    ParseCtx ctx;
    ctx.r = r;
    ctx.keep = true;
    ctx.budget = g_windowBytes;
    r->windowStart = r->seek;
    const readstat_error_t e = Parse(ctx, r->seek, 0);
    // An abort by the user is the normal end of a full window, raised by OnValue when the budget
    // is spent.
    if (e != READSTAT_OK && e != READSTAT_ERROR_USER_ABORT) {
      r->num.clear();
      r->str.clear();
      r->error = readstat_error_message(e);
      return SPSS_FILE_RERROR;
    }
  }
  const long at = r->seek - r->windowStart;
  // The pass may deliver no row for the case, for example if the file has become shorter since it
  // was opened.
  if (at < 0 || at >= static_cast<long>(r->num.size())) return SPSS_FILE_RERROR;
  r->current = at;
  // Each read needs a seek of its own; a second read without one answers SPSS_INVALID_CASE.
  r->seek = -1;
  return SPSS_OK;
}

int spssGetValueNumeric(int handle, double varHandle, double* value) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  const int i = VarIndex(varHandle, r->vars.size());
  if (i < 0) return SPSS_VAR_NOTFOUND;
  if (r->vars[static_cast<std::size_t>(i)].type != 0) return SPSS_NUME_EXP;
  if (r->current < 0) return SPSS_INVALID_CASE;
  *value = r->num[static_cast<std::size_t>(r->current)][static_cast<std::size_t>(i)];
  return SPSS_OK;
}

int spssGetValueChar(int handle, double varHandle, char* buffer, int size) {
  std::lock_guard lock(g_mutex);
  Reader* r = FindReader(handle);
  if (!r) return SPSS_INVALID_HANDLE;
  const int i = VarIndex(varHandle, r->vars.size());
  if (i < 0) return SPSS_VAR_NOTFOUND;
  if (r->vars[static_cast<std::size_t>(i)].type == 0) return SPSS_STR_EXP;
  if (r->current < 0) return SPSS_INVALID_CASE;
  const std::string& s = r->str[static_cast<std::size_t>(r->current)][static_cast<std::size_t>(i)];
  // The text is returned whole or not at all, and the final zero needs a byte too: "abc" requires
  // a size of 4.
  if (!buffer || size < 1 || s.size() + 1 > static_cast<std::size_t>(size)) return SPSS_BUFFER_SHORT;
  std::memcpy(buffer, s.data(), s.size());
  buffer[s.size()] = '\0';
  return SPSS_OK;
}

void spssSetReadWindowBytes(std::size_t bytes) {
  std::lock_guard lock(g_mutex);
  // With the minimum of 1, each window holds a single row, since OnValue admits the first row
  // regardless of the budget.
  g_windowBytes = std::max<std::size_t>(1, bytes);
}

// Falls back to the shared text when the handle is in neither map, which covers failed opens and
// writers that spssCloseWrite has already removed. The next such failure, on any file, may
// overwrite that text.
std::string spssLastErrorText(int handle) {
  std::lock_guard lock(g_mutex);
  if (Writer* w = FindWriter(handle)) return w->error;
  if (Reader* r = FindReader(handle)) return r->error;
  return g_lastOpenError;
}

}  // namespace spssio
