/*
 * Exports a data map for SAS as three files: fixed-length data, a guide giving each variable's
 * position, bounds and type, and a list of code labels. SasVariables first flattens the exported
 * columns into uniquely named variables. ExportSasFixed writes the guide from that list, then
 * takes the names for the labels from the same list, so both files agree. A guide or label file
 * that cannot be written is reported, but the data export still runs.
 */
#include "tools/datamap/SasExport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "tools/datamap/TextFile.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

namespace {

constexpr const char* kOnlyBinaryMultiples =
    "Les questions multiples ne sont supportées qu'en binaire. Les autres seront ignorées!";

std::string Bound(double value) {
  // An unset limit becomes an empty guide field. Sixteen significant digits keep 0.1 as "0.1",
  // where seventeen would print its binary rounding error.
  if (value == nuv::kNotSet) return {};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.16g", value);
  return buf;
}

std::string Stem(const std::string& shortcut) {
  std::string out;
  // The semicolon separates fields in the files, and the underscore is kept for response numbers:
  // "Q_1" becomes "Q1", and "Q1_2" can then only be response 2 of Q1.
  for (char c : shortcut)
    if (c != ';' && c != ' ' && c != '_') out += c;
  return out;
}

// The names one column's variables take from a stem.
std::vector<std::string> NamesOf(const CDataMapCol& c, const std::string& stem, bool binaryMultiple) {
  // For stem Q5 with two occurrences and three binary responses: Q5L1, Q5L1_1 to Q5L1_3, then the
  // same for Q5L2. The bare base is reserved even for a multiple, because the labels file uses it.
  std::vector<std::string> out;
  for (int j = 0; j < c.occurrences; ++j) {
    const std::string base = c.occurrences > 1 ? stem + "L" + std::to_string(j + 1) : stem;
    out.push_back(base);
    if (binaryMultiple)
      for (int k = 0; k < c.responseCount; ++k) out.push_back(base + "_" + std::to_string(k + 1));
  }
  return out;
}

// The captions of a closed question's codes, in the order of its export codes.
std::vector<std::string> CodeCaptions(const CQuestion& q) {
  std::vector<std::string> out;
  ObArray<CModalite> responses;
  q.DonnerModalites(responses, true);
  for (const auto& m : responses) out.push_back(m->GetShortCaption());
  const std::uint32_t language = q.GetWorkingLanguage();
  // The extra captions come from the questionnaire, so they are left out without one.
  // ExportSasFixed pairs captions and codes by index, so the order here must stay that of
  // GetExportCodes: responses, then other, then don't know.
  if (q.GetQuestionnaire()) {
    if (q.EstQuestion() && q.m_semiOpen) out.push_back(q.GetQuestionnaire()->GetOtherSpecifyCaption(language));
    if (q.EstQuestion() && q.m_allowDK) out.push_back(q.GetQuestionnaire()->GetDKCaption(language));
  }
  return out;
}

}  // namespace

SSasPaths SSasPaths::Beside(const std::string& dataPath) {
  const std::filesystem::path p(dataPath);
  const std::filesystem::path folder = p.parent_path();
  // Only the last extension is dropped: etude.v2.txt gives guide_etude.v2.csv and
  // lib_etude.v2.csv. Data files that differ only in that extension share the same companions.
  const std::string name = p.stem().string();
  return {dataPath, (folder / ("guide_" + name + ".csv")).string(), (folder / ("lib_" + name + ".csv")).string()};
}

std::string SasCleanCaption(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    // Skipping the line feed turns a CR LF pair into one space: "A;B\r\nC" becomes "A B C".
    if (c == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n') ++i;
    out += c == '\r' || c == '\n' || c == ';' ? ' ' : c;
  }
  return out;
}

std::vector<SSasVariable> SasVariables(const CDataMap& map, std::vector<std::string>& renamed,
                                       bool& skippedMultiples) {
  std::vector<SSasVariable> out;
  std::set<std::string> taken;
  // Reset here, whereas renamed is only appended to.
  skippedMultiples = false;
  for (int i = 0; i < map.GetColumnCount(); ++i) {
    const CDataMapCol& c = map.GetColumn(i);
    if (!c.exported || !c.question || !c.question->EstQuestion()) continue;
    const CQuestion& q = *c.question;
    const bool multiple = q.EstCommeUneMultiple();
    if (multiple && !c.binary) {
      skippedMultiples = true;
      continue;
    }
    char type = 0;
    // Multiples are tested first, so the later types apply to single-answer questions only. A
    // question that fits none is left out without a message.
    if (multiple) type = 'm';
    else if (q.EstFermee()) type = 's';
    else if (q.EstNumeriqueLibre()) type = 'c';
    else if (q.EstDate() || q.EstOuverte()) type = 't';
    if (!type) continue;
    // Two shortcuts can clean to one name (Q_1 and Q1): the later column's
    // stem takes the first free "D<n>" so every guide line names one variable.
    const std::string stem = Stem(q.GetShortcut());
    std::string chosen = stem;
    auto clashes = [&](const std::string& s) {
      for (const std::string& n : NamesOf(c, s, multiple))
        if (taken.count(n)) return true;
      return false;
    };
    // Every derived name is tested, not just the stem, since Q5 with two occurrences also collides
    // with an earlier question named Q5L1. If Q1 is taken the loop tries Q1D2, then Q1D3.
    for (int n = 2; clashes(chosen); ++n) chosen = stem + "D" + std::to_string(n);
    if (chosen != stem)
      renamed.push_back("Le nom SAS " + stem + " de la question " + q.GetShortcut() +
                        " est déjà pris : ses variables sont nommées " + chosen + ".");
    for (const std::string& n : NamesOf(c, chosen, multiple)) taken.insert(n);
    for (int j = 0; j < c.occurrences; ++j) {
      // Occurrences follow each other without a gap: with start 10 and length 3, the second covers
      // positions 13 to 15. The cast makes the product 64-bit.
      const std::int64_t p = c.start + static_cast<std::int64_t>(j) * c.length;
      const std::string base = c.occurrences > 1 ? chosen + "L" + std::to_string(j + 1) : chosen;
      SSasVariable v;
      v.column = i;
      v.occurrence = j;
      v.type = type;
      if (multiple) {
        for (int k = 0; k < c.responseCount; ++k) {
          v.name = base + "_" + std::to_string(k + 1);
          v.response = k;
          // Each binary response takes one position, so the third response of an occurrence
          // starting at 24 is at 26.
          v.first = v.last = p + k;
          v.minimum = "0";
          v.maximum = "1";
          out.push_back(v);
        }
        continue;
      }
      v.name = base;
      v.first = p;
      v.last = p + c.length - 1;
      // Closed questions run from 1 to the number of responses, numeric ones take the question's
      // own limits, and text and dates leave both bounds empty.
      if (type == 's') {
        v.minimum = "1";
        v.maximum = std::to_string(c.responseCount);
      } else if (type == 'c') {
        v.minimum = Bound(q.m_minimum);
        v.maximum = Bound(q.m_maximum);
      }
      out.push_back(v);
    }
  }
  return out;
}

SSasExportRun ExportSasFixed(CDataMap& map, const CToolsData& source, const SSasPaths& paths,
                             CDataMapOption options, IDataMapPrompter* prompter) {
  // Replaces the caller's value in this local copy. SAS reads a lone period as a missing number,
  // and the labels and data below both use this setting.
  options.closedNoReplyText = ".";
  SSasExportRun run;
  // Messages are kept in the result even when there is no prompter to show them.
  const auto say = [&](const std::string& message) {
    run.messages.push_back(message);
    if (prompter) prompter->Show(message);
  };
  std::vector<std::string> renamed;
  bool skipped = false;
  const std::vector<SSasVariable> variables = SasVariables(map, renamed, skipped);
  if (skipped) say(kOnlyBinaryMultiples);
  for (const std::string& r : renamed) say(r);

  CTextFileWriter guide;
  if (guide.Open(paths.guide, CTextFileWriter::kAnsi)) {
    guide.Write("question;pos1;pos2;minvar;maxvar;type\r\n");
    for (const SSasVariable& v : variables)
      guide.Write(v.name + ";" + std::to_string(v.first) + ";" + std::to_string(v.last) + ";" + v.minimum + ";" +
                  v.maximum + ";" + std::string(1, v.type) + "\r\n");
    run.guideWritten = guide.Commit();
  }
  if (!run.guideWritten) say("Ne peut pas écrire le fichier " + paths.guide + " : " + guide.GetLastError());

  CTextFileWriter labels;
  if (labels.Open(paths.labels, CTextFileWriter::kAnsi)) {
    for (int i = 0; i < map.GetColumnCount(); ++i) {
      const CDataMapCol& c = map.GetColumn(i);
      if (!c.exported || !c.question) continue;
      const CQuestion& q = *c.question;
      const std::string caption = SasCleanCaption(q.GetLongCaption());
      // The names the guide gave this column's occurrences.
      std::vector<std::string> names(static_cast<std::size_t>(std::max(0, c.occurrences)));
      for (const SSasVariable& v : variables)
        if (v.column == i) {
          std::string base = v.name;
          // A binary multiple has one variable per response; cutting the number brings Q5L1_3 back
          // to Q5L1, so all its responses agree on one name.
          if (v.response >= 0) base.erase(base.rfind('_'));
          names[static_cast<std::size_t>(v.occurrence)] = base;
        }
      for (int j = 0; j < c.occurrences; ++j) {
        const std::string& name = names[static_cast<std::size_t>(j)];
        if (name.empty()) continue;  // not in the guide
        if (q.EstAModalite()) {
          int width = c.spacing;
          // Without a spacing, the column is shared among the possible answers: length 6 for 3
          // answers gives width 2. The inner minimum of 1 prevents a division by zero, the outer
          // one a zero width.
          if (width == 0) width = std::max(1, c.length / std::max<std::int32_t>(1, MaxAnswersOf(q)));
          std::vector<std::string> codes;
          GetExportCodes(q, codes, options.closedDKAsZero, options.closedNoReplyText, options.useEntryCode, width);
          const std::vector<std::string> captions = CodeCaptions(q);
          // Captions drive the loop, so one without a matching code still gets its line, with the
          // code field empty.
          for (std::size_t k = 0; k < captions.size(); ++k)
            labels.Write(name + ";" + caption + ";" + (k < codes.size() ? codes[k] : std::string()) + ";" +
                         captions[k] + "\r\n");
        } else {
          // No codes to list: a single line with an empty code field and the question's caption
          // repeated as its label.
          labels.Write(name + ";" + caption + ";;" + caption + "\r\n");
        }
      }
    }
    run.labelsWritten = labels.Commit();
  }
  if (!run.labelsWritten)
    say("Ne peut pas écrire le fichier " + paths.labels + " : " + labels.GetLastError());

  run.data = map.ExportAllFixedLength(source, paths.data, false, options);
  return run;
}

}  // namespace nuvratools
