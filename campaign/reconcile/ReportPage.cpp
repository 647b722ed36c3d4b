/*
 * Builds HTML report pages as plain strings. Callers make rows from ReportCell, wrap them with
 * ReportSection and pass the joined sections as the body to BuildReportPage, which adds the head,
 * scripts and styles. Titles and cell texts are escaped here, while the body, explanations and
 * rows go in as given and must already be valid HTML.
 */
#include "campaign/reconcile/ReportPage.h"

#include "campaign/shell/FileUtils.h"
#include "campaign/shell/ModuleResources.h"
#include "nuvcmn/StaticTools.h"

namespace tide {

namespace {

constexpr const char* kBaseStyle =
    "body { font: 12px \"Segoe UI\", \"DejaVu Sans\", Arial, sans-serif; padding: 0 12px; }\r\n"
    "p.error { color: #FF0000; }\r\n"
    "p.note { font-style: italic; }\r\n"
    "h1.title, h2, h3, h4, h5 { color: #707070; font-family: \"Segoe UI Light\", \"Segoe UI\", "
    "\"DejaVu Sans\", sans-serif; font-weight: 300; }\r\n"
    "li { margin: 2px 0; }\r\n";

constexpr const char* kValidationStyle = "h3.volume { background: #F0F0F0; }\r\n";

}  // namespace

std::string LoadReportResourceText(unsigned id) {
  std::size_t size = 0;
  const unsigned char* bytes = nullptr;
  if (!LoadModuleResource(id, kHtmlResourceType, size, bytes) || size < 2) return {};
  std::u16string units;
  units.reserve(size / 2);
  // Each pair of bytes is read low byte first, so 0x41 0x00 gives 0x0041, the letter A. An odd
  // byte at the end is ignored.
  for (std::size_t i = 0; i + 1 < size; i += 2)
    units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  if (!units.empty() && units.front() == 0xFEFF) units.erase(0, 1);
  return CStaticTools::ToUTF8(units);
}

std::string BuildReportPage(const std::string& title, const std::string& body,
                            bool validationReport, const std::string& documentTitle) {
  std::string page =
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>" + XmlEscape(documentTitle) +
      "</title>\r\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n<script>\r\n";
  page += LoadReportResourceText(292);
  page += LoadReportResourceText(293);
  page += "\r\n</script>\r\n<style>\r\n";
  page += kBaseStyle;
  // The style sheet from resource 294 comes last, so where its rules have the same weight as
  // these, its rules win.
  if (validationReport) page += kValidationStyle;
  page += LoadReportResourceText(294);
  page += "\r\n</style>\r\n</head>\r\n<body>\r\n";
  page += "<hr>\r\n<h1 class=\"title\">" + XmlEscape(title) + "</h1>\r\n<hr>\r\n";
  page += body;
  page += "\t</body>\r\n</html>\r\n";
  return page;
}

std::string ReportCell(const std::string& text, const std::string& name, bool header,
                       int columnSpan) {
  const char* tag = header ? "th" : "td";
  std::string cell = std::string("<") + tag;
  // A span of 1 or less writes no attribute. With header set, text A, name x and span 3 the result
  // is <th colspan="3">A</th><!-- x -->.
  if (columnSpan > 1) cell += " colspan=\"" + std::to_string(columnSpan) + "\"";
  cell += ">" + XmlEscape(text) + "</" + tag + "><!-- " + XmlEscape(name) + " -->";
  return cell;
}

std::string ReportSection(const std::string& explanation, const std::string& headerRows,
                          const std::string& bodyRows, bool pageable) {
  std::string html = "<h4>" + explanation + "</h4>\r\n";
  html += "<div class=\"full_container\" style=\"width: 100%\">\r\n";
  html += std::string("<table class=\"dataTable\" isDataTableEnabled=\"") +
          (pageable ? "true" : "false") + "\">\r\n";
  html += "<thead>\r\n" + headerRows + "</thead>\r\n<tbody>\r\n" + bodyRows;
  html += "</tbody>\r\n</table>\r\n<br>\r\n</div>\r\n";
  return html;
}

}  // namespace tide
