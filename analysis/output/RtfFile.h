// CRtfFile: the analysis program's documents in Rich Text Format for a word
// processor: computed tables (fonts, borders, shading, alignment, split into
// page pieces), titles, free text and pictures. Every text handed over is
// escaped (backslash and braces, characters beyond ASCII as \uN?), so none
// turns into RTF control words; only the two table markers of the settings
// go out raw, which is what they are for. The document is written beside its
// target and renamed over it on Close, so a failure leaves the old file whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/output/PageSplit.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

class CPoliceAna;
class CTableau;
struct CCellule;

// "The document %1 is written; ..." said once when a word was broken.
inline constexpr unsigned kStrWordsBroken = 64497;

class CRtfFile {
 public:
  explicit CRtfFile(std::string path);
  virtual ~CRtfFile();
  CRtfFile(const CRtfFile&) = delete;
  CRtfFile& operator=(const CRtfFile&) = delete;

  // Creates the file and writes the document's first line; false when it
  // cannot be created, with the message for the window in `failure`.
  bool Open(SMessage* failure = nullptr);
  void DefineStyle(const std::string& name, const CPoliceAna& font);
  virtual std::string FormatFont(const CPoliceAna& font);
  virtual void WriteHeader(bool portrait);
  virtual void BeginParagraph(const std::string& style);
  // Raw: the caller's RTF.
  virtual void WriteLine(std::string_view text);
  // Escaped text, CR LF pairs as paragraph breaks.
  void WriteText(std::string_view text);
  void EndParagraph();
  // The table as one RTF table per page piece. Limits default to the settings
  // of the document's orientation.
  void WriteTable(const CTableau& table, const std::string& continuationStyle,
                  const std::string& continuationTitle);
  void WriteTable(const CTableau& table, const std::string& continuationStyle,
                  const std::string& continuationTitle, const CPieceLimits& limits);
  // A PNG picture.
  void WritePicture(const unsigned char* bytes, std::size_t count);
  // Ends the document and puts it in place; false with the reason.
  bool Close(SMessage* error = nullptr);

  // True once a table's word was too wide for its cell and was broken at the
  // cell's edge.
  bool WordsBroken() const { return m_wordsBroken; }
  int GetPageWidth() const { return m_portrait ? 10433 : 13608; }
  int GetRowLeft() const { return m_portrait ? -108 : 42; }
  bool IsPortrait() const { return m_portrait; }
  int GetFontIndex(const std::string& face);
  int GetColorIndex(std::uint32_t colour);

  // Border settings of the table being written (thin, normal, thick).
  std::int16_t m_borders[6] = {1, 3, 1, 1, 2, 1};

 protected:
  std::string GetBorderCodes(int kind) const;

 private:
  // Widths in twips every piece of one table shares: a header column's and a data column's.
  struct SColumnWidths {
    int header = 0, data = 0;
  };
  void WritePiece(const CTableau& piece, const std::string& before, const std::string& after,
                  const SColumnWidths& widths);
  void BeginRow(const std::vector<int>& rightEdges, const std::vector<const CCellule*>& cells,
                const std::vector<bool>& shaded);
  void WriteCell(std::string_view text);

  std::string m_path;
  std::string m_tempPath;
  std::FILE* m_file = nullptr;
  bool m_writeFailed = false;
  bool m_wordsBroken = false;
  std::vector<std::string> m_fontNames;
  std::map<std::string, std::string> m_styles;
  std::vector<std::uint32_t> m_colours;
  bool m_portrait = true;
};

}  // namespace zizuzoz
