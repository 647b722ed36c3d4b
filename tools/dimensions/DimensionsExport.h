// The Dimensions export: the metadata document of the survey, then one
// INSERT INTO vdata per interview through the case-data provider; refused
// rows and unreadable interviews are counted and written to
// "ExportReport.txt" beside the metadata.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "tools/datastore/ToolsData.h"
#include "tools/dimensions/ExportMetadata.h"

class CMasqueSaisie;

namespace nuvratools {
class IProgress;
}

namespace nuvratools::dimensions {

struct SDimensionsExportResult {
  int exported = 0;
  int errors = 0;
  std::string connectionString;
  std::string message;  // the closing message, or why the export stopped
  bool cancelled = false;  // stopped by the user or the program's end: the files are as they were
};

// The connection string of an export to `metadataPath` (the case data in the ".ddf" beside it).
std::string ExportConnectionString(const std::string& metadataPath);

// The columns and values of one interview's row (RespondentSerial first).
void BuildExportRow(const CQuestionnaire& q, const CMasqueSaisie& interview, const SExportMetadata& meta,
                    std::vector<std::string>& columns, std::vector<std::string>& values);

// A whole export. False when it could not run to its end (the metadata, the
// case data or the store could not be opened); refused rows do not fail it.
// `only`: these interviews instead of every one of the store. `connection`:
// the one the user edited (default: ExportConnectionString); the case data
// already at its "Location" are removed first unless `keepCaseData`.
// `progress`: the bar, moved by interview; its Cancel (or the program's
// end) stops the export and puts the metadata and case data back as they
// were before it (copied aside first).
bool ExportDimensions(const std::string& metadataPath, const CToolsData& source, CQuestionnaire& q,
                      bool keepUnderscores, SDimensionsExportResult& result,
                      const std::vector<std::int32_t>* only = nullptr, const std::string& connection = {},
                      bool keepCaseData = false, IProgress* progress = nullptr);

}  // namespace nuvratools::dimensions
