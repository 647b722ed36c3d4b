// The table library: named designer set-ups in LibTable of Config.ms, and
// the ".crlb" file one set-up is exchanged in (three Windows-1252 lines: the
// version header, "[CrLb Table]", then 17 fields joined by "|").
#pragma once

#include <string>
#include <vector>

#include "mailer/editor/HtmlTable.h"

namespace postrel {

struct STableSetUp {
  std::string name;
  STableSettings settings;
  std::string details;
};

inline constexpr size_t kMaxTableName = 50;         // TableName is TEXT(50)
inline constexpr size_t kMaxLibraryFile = 1 << 20;  // a full grid's Details is far below
inline constexpr size_t kMaxDetailsEntries = kGridSize * kGridSize;

// The names in name order; false with the reason when the library cannot be read.
bool TableSetUpNames(std::vector<std::string>& names, std::string* error = nullptr);
bool LoadTableSetUp(const std::string& name, STableSetUp& setUp, std::string* error = nullptr);
// One row added (values bound); a name over 50 characters is refused and
// nothing is stored.
bool StoreTableSetUp(const STableSetUp& setUp, std::string* error = nullptr);
// Save: the row of that name updated (every row of it), else one added.
bool SaveTableSetUp(const STableSetUp& setUp, std::string* error = nullptr);
bool DeleteTableSetUp(const std::string& name, std::string* error = nullptr);

// The file's record. A text holding "|", "]" or a line break would read back
// as another set-up: the write is refused, `error` naming the field.
bool WriteTableLibFile(const std::string& path, const STableSetUp& setUp,
                       std::string* error = nullptr);
// The set-up of a file, read without storing it; false for a file of another
// shape (the caller says text 391). Numbers are read from the start of their
// fields; the name keeps the blank that joined its line to the header's.
bool ReadTableLibFile(const std::string& path, STableSetUp& setUp);
// The same over the file's bytes.
bool ParseTableLibFile(const std::string& bytes, STableSetUp& setUp);
// Read and stored; the name stored, or "" when refused (`error` then holds
// text 391 or the library's reason).
std::string ImportTableLibFile(const std::string& path, std::string* error = nullptr);

}  // namespace postrel
