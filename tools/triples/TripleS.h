// Triple-S: the survey exchange form of a metadata file (1.1 keyword text
// or 2.0 XML) beside a fixed-column ".asc" data file. The export takes its
// variables and columns from the column data map; the metadata reader takes
// what other packages write, within bounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datamap/DataMap.h"

namespace nuvratools {

struct STripleSValue {
  std::string code;  // as written
  std::string label;
  bool special = false;  // quantity: the special value
};

struct STripleSVariable {
  std::string ident, type;  // type: single, multiple, quantity, character, or empty
  std::string name, label;
  std::int64_t start = 0, finish = 0;
  std::int64_t subfields = 0, width = 0;  // spread; 0 when absent
  std::string rangeFrom, rangeTo;
  std::int64_t size = 0;
  std::vector<STripleSValue> values;
};

struct STripleSMetadata {
  std::string version;
  std::vector<STripleSVariable> variables;
};

struct STripleSExport {
  int format = 1;  // 0 text 1.1, 1 XML 2.0
  std::uint32_t language = 0;
  bool makeValidNames = true, unicodeXml = false, unicodeData = false, shortCaptions = true, silent = true;
  bool loopNumeric = false;  // setting TripleSExportLoopNumeric
  std::string date, time;    // empty: now
};

class CTripleSTools {
 public:
  virtual ~CTripleSTools() = default;

  // The metadata file at `path`, then its data beside it (".asc"). A
  // metadata file that cannot be written is a failure and no data is written.
  bool Export(const std::string& path, const CToolsData& source, CQuestionnaire& questionnaire,
              CDataMap& dataMap, const std::vector<std::int32_t>& ids, const STripleSExport& how);
  const std::string& GetLastError() const { return m_error; }
  const SDataMapRun& GetDataRun() const { return m_run; }

  // The variables the map gives, one per exported occurrence.
  static std::vector<STripleSVariable> BuildVariables(const CQuestionnaire& questionnaire, const CDataMap& dataMap,
                                                      const CDataMapOption& options, const STripleSExport& how,
                                                      int form);
  static std::string MetadataText(const std::vector<STripleSVariable>& variables, const STripleSExport& how);
  static std::string MetadataXml(const std::vector<STripleSVariable>& variables, const STripleSExport& how);
  static std::string EscapeText(std::string_view text);
  static std::string MakeValidName(std::string name);
  static std::string DataPath(const std::string& metadataPath);

  // Triple-S XML metadata (UTF-8, or UTF-16 with its signature) into
  // variables; false with the reason for anything malformed or beyond bounds.
  static bool ParseMetadataXml(std::string_view bytes, STripleSMetadata& out, std::string& error);
  // A new survey at `target` from Triple-S XML metadata and its ".asc" data
  // (fixed columns; variables without loops). The survey is built beside
  // the target and moved over it only when whole. Values the data has no
  // response for and interviews the store refuses are counted and reported
  // (through the prompter unless silent).
  SDataMapRun ImportXml(const std::string& metadataPath, const std::string& target, std::uint32_t language,
                        bool silent, IDataMapPrompter* prompter = nullptr);
  // One comma-separated data line into fields.
  static void SplitCsvLine(std::string_view line, std::vector<std::string>& fields);

  static constexpr std::size_t kMaxMetadataBytes = 64u << 20;
  static constexpr std::size_t kMaxVariables = 200000;
  static constexpr std::size_t kMaxValues = 100000;  // in the whole file
  static constexpr int kMaxDepth = 32;

 private:
  std::string m_error;
  SDataMapRun m_run;
};

}  // namespace nuvratools
