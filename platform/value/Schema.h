// Schema objects with Jet's types and attributes (DAO codes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::jet {

// DAO field type codes.
enum class FieldType : int {
  Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Single = 6,
  Double = 7, Date = 8, Binary = 9, Text = 10, LongBinary = 11, Memo = 12,
  Guid = 15, Decimal = 20,
};
const char* FieldTypeName(FieldType t);  // "Long", "Text", ...

// DAO field attributes.
inline constexpr int dbFixedField = 1;
inline constexpr int dbVariableField = 2;
inline constexpr int dbAutoIncrField = 16;
inline constexpr int dbUpdatableField = 32;

// DAO relation attributes.
inline constexpr int dbRelationUnique = 1;
inline constexpr int dbRelationDontEnforce = 2;
inline constexpr int dbRelationUpdateCascade = 256;
inline constexpr int dbRelationDeleteCascade = 4096;

// DAO database options and the creation locale.
inline constexpr int dbVersion30 = 32;
inline constexpr int dbVersion40 = 64;
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

struct FieldDef {
  std::string name;
  FieldType type = FieldType::Text;
  int size = 0;            // Text: maximum characters (0 = 255); others: bytes
  int attributes = 0;      // dbAutoIncrField ...
  bool required = false;
  bool allowZeroLength = false;  // DAO's default for a created field
  std::string defaultValue;      // Jet expression text ("-1", "'x'", "Now()"), empty = none
  int ordinal = 0;               // read back: position in the table

  FieldDef() = default;
  FieldDef(std::string n, FieldType t, int s = 0, int attr = 0)
      : name(std::move(n)), type(t), size(s), attributes(attr) {}
  bool IsAutoIncrement() const { return (attributes & dbAutoIncrField) != 0; }
  // The size Jet reports (fixed sizes for numeric types, n for Text).
  int EffectiveSize() const;
};

struct IndexField {
  std::string name;
  bool descending = false;
};

struct IndexDef {
  std::string name;
  std::vector<IndexField> fields;
  bool primary = false;
  bool unique = false;
  bool required = false;
  bool ignoreNulls = false;
  bool clustered = false;
  bool foreign = false;   // read back only: made by a relation

  IndexDef() = default;
  IndexDef(std::string n, std::vector<IndexField> f, bool prim = false, bool uniq = false)
      : name(std::move(n)), fields(std::move(f)), primary(prim), unique(uniq || prim),
        required(prim) {}
};

struct RelationDef {
  std::string name;
  std::string table;         // the primary (referenced) table
  std::string foreignTable;  // the table that refers to it
  // (primary field, foreign field) pairs.
  std::vector<std::pair<std::string, std::string>> fields;
  int attributes = 0;
};

struct TableDef {
  std::string name;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;

  FieldDef& AddField(std::string n, FieldType t, int size = 0, int attr = 0) {
    fields.emplace_back(std::move(n), t, size, attr);
    return fields.back();
  }
  const FieldDef* FindField(const std::string& n) const;  // case-insensitive
  const IndexDef* FindIndex(const std::string& n) const;
};

// Case-insensitive (ASCII and Latin-1) equality of Jet names.
bool SameName(const std::string& a, const std::string& b);

}  // namespace platform::jet
