// The saved mail: a hidden header line (sender, subject, priority, format,
// receipt, attachments, recipients database) and a version line before the
// body. Separators inside values are written as character references.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace postrel {

struct SAttachmentEntry {
  std::string path;  // a file, or "[field]" for a merged attachment
  bool dynamic = false;
  bool merged = false;
  bool operator==(const SAttachmentEntry&) const = default;
};

struct SMailHeader {
  std::string fromName, fromMail, subject;
  int priority = 1;    // 0 high, 1 normal, 2 low, -1 none chosen
  int formatText = 0;  // 1: plain text
  int receipt = 0;
  std::vector<SAttachmentEntry> attachments;
  std::string dbPath, dbTable, dbField, cryptedCondition;
  bool operator==(const SMailHeader&) const = default;
};

// "5.0.0" documents: header line, version line, body, each ended by CR LF.
std::string BuildMailDocument(const SMailHeader& header, std::string_view body);
// The attachment list and database link as the header holds them.
std::string BuildAttachmentList(const std::vector<SAttachmentEntry>& list);
std::string BuildDatabaseLink(const SMailHeader& header);

struct SReadMail {
  std::string version;  // "4.0" without a version line
  bool hasHeader = false;
  bool knownVersion = true;
  int fieldCount = 0;         // header fields read
  bool hasDatabase = false;   // at least file, table and field
  SMailHeader header;
  // File attachments whose file is missing or empty: not taken, reported.
  std::vector<std::string> missingAttachments;
  std::string body;
};
// Reads a document's text (lines joined by CR LF). `useDynamic` off reads
// every dynamic flag as off.
SReadMail SearchHeader(std::string_view text, bool useDynamic);

}  // namespace postrel
