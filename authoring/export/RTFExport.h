// CRTFExport: one RTF document (version 1) written line by line: the font,
// colour and style tables, the document head, and the small writing
// operations from which the questionnaire layout builds the body. It knows
// nothing of questions. Text goes in as UTF-8 and is escaped in 16-bit
// units (platform/strings' EscapeRtf). The document is written to a file
// beside its target and renamed over it by CloseDocument, so a failure or a
// kill leaves the previous file whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authoring/settings/RTFFont.h"

class CQuestionnaire;

namespace duvodi {

class CRTFExportOptions;

class CRTFExport {
 public:
  // A4 portrait: 11907 twips less two margins of 737.
  static constexpr int kTableWidth = 10433;
  static constexpr int kTableLeft = -108;

  explicit CRTFExport(std::string path);
  virtual ~CRTFExport();
  CRTFExport(const CRTFExport&) = delete;
  CRTFExport& operator=(const CRTFExport&) = delete;

  // Creates the file; false after "Ne peut pas créer le fichier '%s'".
  bool OpenDocument(int language);
  void WriteHeader(const CQuestionnaire& questionnaire, const CRTFExportOptions& options);
  // Writes the closing brace and puts the document in place; false with the
  // reason (nothing replaced) when any write failed.
  bool CloseDocument(std::string* error = nullptr);

  int GetFontIndex(const std::string& face);
  int GetColorIndex(Colorref colour);
  void AddStyle(const std::string& name, const CRTFFont& font);
  bool ApplyStyle(const std::string& name);
  bool HasStyle(const std::string& name) const { return FindStyle(name) != nullptr; }
  const std::string* FindStyle(const std::string& name) const;

  // Raw RTF: control words only; text goes through Escape or WriteText.
  void WriteLine(std::string_view text);
  void WriteParagraphEnd() { WriteLine("\\par"); }
  // A caption: its HTML runs (references decoded) escaped, bold, italic and
  // underlined runs in groups, line breaks as paragraphs.
  void WriteText(std::string_view caption);
  // `cells` row-major, already escaped; edges from the column weights.
  void WriteTable(int rows, int columns, const std::vector<std::string>& cells,
                  const std::vector<int>& weights, int alignment);
  void AlignLeft() { WriteLine("\\ql"); }
  void AlignRight() { WriteLine("\\qr"); }

  static std::string Escape(std::string_view text);
  // The right edges of the columns in twips.
  static std::vector<int> ColumnEdges(const std::vector<int>& weights);

  const std::string& GetPath() const { return m_path; }

 private:
  std::string m_path;
  std::string m_tempPath;
  std::FILE* m_file = nullptr;
  bool m_writeFailed = false;
  std::vector<std::string> m_fonts;
  std::vector<std::pair<std::string, std::string>> m_styles;  // name, codes; in insertion order
  std::vector<Colorref> m_colours{0};
};

}  // namespace duvodi
