// The batch verb "importado": a database table or query into a new survey,
// without a window.
#pragma once

#include <map>
#include <string>

namespace nuvratools {

// `parameters`: datafile (the connection string), query (a table or a
// SELECT), inverted (0/1), maxresponse (default 20), maxdiscrete (default
// 10). False with the reason in `error`.
bool RunImportAdo(const std::string& survey, const std::map<std::string, std::string>& parameters,
                  std::string& error);

}  // namespace nuvratools
