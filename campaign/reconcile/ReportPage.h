// The one frame of every HTML report page: the head with the embedded
// scripts (resources 292, 293) and style (294), the title, the body and the
// end; and the sections' tables.
#pragma once

#include <string>

namespace tide {

// Resource `id` of type 257 as UTF-8, its UTF-16 signature dropped; empty
// when the program holds no such resource.
std::string LoadReportResourceText(unsigned id);

// The page around `body`; the title is escaped here. The validation report
// adds the style of its volume headings. `documentTitle` is the head's title.
std::string BuildReportPage(const std::string& title, const std::string& body,
                            bool validationReport = false, const std::string& documentTitle = {});

// One cell (escaped text and a comment naming it) and one section: the
// heading, then the table of class dataTable in a full-width division.
std::string ReportCell(const std::string& text, const std::string& name, bool header = false,
                       int columnSpan = 1);
std::string ReportSection(const std::string& explanation, const std::string& headerRows,
                          const std::string& bodyRows, bool pageable);

}  // namespace tide
