// The metadata document of a Dimensions data source, as this suite keeps it:
// a versioned XML file holding the languages, the label contexts, the field
// tree (variables, loops, grids, blocks) and the categories. Saved
// atomically; category values are given at save, unique in the document,
// and kept by later saves.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nuvratools::dimensions {

// Labels by (context, language); an empty context is the document's current one.
using CMdmLabels = std::map<std::pair<std::string, std::string>, std::string>;

// Field kinds and variable data types as the metadata walk reads them.
enum EMdmKind : std::int32_t { kMdmVariable = 0, kMdmLoop = 1, kMdmGrid = 2, kMdmBlock = 3, kMdmCompound = 18 };
enum EMdmDataType : std::int32_t {
  kMdmNone = 0, kMdmLong = 1, kMdmText = 2, kMdmCategorical = 3, kMdmObject = 4, kMdmDate = 5, kMdmDouble = 6,
  kMdmBoolean = 7
};
// Element object kinds: a category, or a list of elements.
inline constexpr std::int32_t kMdmObjectCategory = 4;
inline constexpr std::int32_t kMdmObjectList = 5;

struct SMdmElement {
  std::int32_t objectKind = kMdmObjectCategory;
  std::int32_t elementType = 0;  // 0 a category; others are skipped by the walk
  std::string name;
  CMdmLabels labels;
  std::int32_t value = 0;  // 0 until the document is saved
  std::optional<std::string> factor;
  std::optional<std::int32_t> qvAllIndex;
  std::string entryCode;
  // An other (specify) category: its text lies in the variable's helper
  // text field named after it (OtherTextName).
  bool other = false;
  std::vector<SMdmElement> elements;  // a list's members
  bool operator==(const SMdmElement&) const = default;
};

struct SMdmField {
  std::int32_t kind = kMdmVariable;
  std::string name;
  CMdmLabels labels;
  std::int32_t dataType = kMdmLong;   // variables
  std::int32_t usage = 0;             // 8: left out by the walk
  std::optional<std::int32_t> minValue, maxValue;  // answer bounds; max of a categorical: its answer count
  std::int32_t loopKind = 0;          // loops: 1 counter, 3 preliminary, other table
  std::int32_t levelCode = 0;         // loops: non-zero when the loop holds level data
  std::vector<SMdmElement> elements;  // categories of a variable, iterations of a loop
  std::vector<SMdmElement> extraElements;  // the extra-category source
  bool entryCodes = false;            // the categories' entry codes are their source
  std::vector<SMdmField> fields;      // loops, grids and blocks
  bool operator==(const SMdmField&) const = default;
};

struct SMdmDocument {
  std::int32_t version = 1;
  std::vector<std::string> languages;
  std::string currentLanguage;
  std::vector<std::string> contexts;
  std::string currentContext;
  std::vector<SMdmField> fields;
  bool operator==(const SMdmDocument&) const = default;

  // The label of (context, language); the empty context is the current one.
  static std::string Label(const CMdmLabels& labels, const std::string& context, const std::string& language);
};

// The helper text field of a variable's other (specify) category.
inline std::string OtherTextName(const std::string& variable, const std::string& category) {
  return variable + "." + category;
}

// The version this code writes; newer files are refused.
inline constexpr std::int32_t kMdmVersion = 1;
// Bounds of what a read accepts.
inline constexpr std::int64_t kMdmMaxFileBytes = 512ll << 20;
inline constexpr int kMdmMaxDepth = 64;

// Gives every category without a value the next free one (values stay
// unique across the document; given values are kept). Fails on a repeated
// given value.
bool AssignCategoryValues(SMdmDocument& doc, std::string& error);
// Assigns the values, then writes the file atomically.
bool SaveMdmDocument(SMdmDocument& doc, const std::string& path, std::string& error);
bool ReadMdmDocument(const std::string& path, SMdmDocument& doc, std::string& error);
bool ParseMdmDocument(std::string_view xml, SMdmDocument& doc, std::string& error);
std::string WriteMdmDocument(const SMdmDocument& doc);

}  // namespace nuvratools::dimensions
