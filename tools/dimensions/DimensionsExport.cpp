/*
 * Turns stored interviews into INSERT statements run through a Dimensions provider, one row per
 * interview. ExportDimensions drives the run: it sets files aside when progress is given, clears
 * old case data unless told to keep it, writes the metadata, opens the provider and the store,
 * then loops over the interview ids. For each interview BuildExportRow turns readable answers into
 * parallel lists of column names and SQL literals, using the names and category values that the
 * metadata step left in SExportMetadata. That step must therefore come first. A failed interview
 * is counted and reported while the loop goes on, whereas a failed setup or a stop ends the run.
 */
#include "tools/dimensions/DimensionsExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/files/Files.h"
#include "tools/dimensions/DimensionsImport.h"
#include "tools/dimensions/DimensionsProvider.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/Progress.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools::dimensions {
namespace {

// "%m/%d/%Y %H:%M:%S" of days since 30 December 1899.
std::string FormatExportDate(double days) {
  // The floor keeps the time fraction between 0 and 1 for negative day counts too.
  const double whole = std::floor(days);
  std::int64_t seconds = std::llround((days - whole) * 86400.0);
  // 25569 is 1 January 1970 counted from 30 December 1899, and 719468 moves the origin to 1 March
  // of year 0, so that a leap day falls at the end of a year. 25569.75 gives z = 719468 and prints
  // as 01/01/1970 18:00:00.
  std::int64_t z = static_cast<std::int64_t>(whole) - 25569 + 719468;
  // Rounding can reach a full day: a fraction of 0.999999 gives 86400 seconds, which must become
  // 00:00:00 of the next day and not 24:00:00.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++z;
  }
  // An era is 400 years, or 146097 days. The shift for negative z makes the division round down,
  // so doe stays within 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // Months count from March here, so mp 10 and 11 are January and February, which belong to the
  // next calendar year; hence the (m <= 2) added to the year.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04lld %02lld:%02lld:%02lld", m, d, static_cast<long long>(y),
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return buf;
}

// A number in C form; false for text that is not one.
bool NumberText(const std::string& text, std::string& out) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The whole text must be consumed, so "3,5" is refused at the comma. from_chars also accepts
  // "inf" and "nan", which the last test turns away.
  if (ec != std::errc() || p != end || !std::isfinite(v)) return false;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.assign(buf, r.ptr);
  // The literal always reads as floating point: "5" becomes "5.0", while "2.5" or "1e+30" is left
  // alone.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return true;
}

// The text of a semi-open answer code (a link followed to the text it
// stands for); empty when the question holds none.
std::string SemiOpenText(const CQuestion& q, std::int32_t code, std::uint32_t language) {
  std::set<std::int32_t> visited;
  // The visited set ends a chain of links that loops back on itself; the result is then empty.
  while (code < nuv::kCodeOtherSpecify && visited.insert(code).second) {
    const CSemiOpen* found = nullptr;
    // Entries carry the negated answer code as their id.
    for (const auto& so : q.GetSemiOpens())
      if (so->GetId() == -code) found = so.get();
    if (!found) return {};
    // Only a link to another semi-open code is followed. Any other entry gives its own caption, in
    // the asked language or else the default one.
    if (found->m_linkKind != 0 && found->m_linkedResponseCode < nuv::kCodeOtherSpecify) {
      code = found->m_linkedResponseCode;
      continue;
    }
    const std::string& text = found->GetShortCaption(language);
    return text.empty() ? found->GetShortCaption() : text;
  }
  return {};
}

// The files an export changes, copied aside first so that a stopped
// export puts them back as they were (or removes them when there were none).
class CExportSnapshot {
 public:
  explicit CExportSnapshot(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      std::error_code ec;
      const bool had = std::filesystem::exists(path, ec);
      const std::string copy = path + ".~keep";
      if (had) std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ec);
      // An empty copy records that the file did not exist, which Restore reads as an order to
      // delete whatever the export created there.
      m_files.push_back({path, had ? copy : std::string()});
    }
  }
  ~CExportSnapshot() {
    for (const auto& f : m_files)
      if (!f.copy.empty()) platform::files::RemoveFile(f.copy);
  }
  // Whatever holds these files open must be closed before this call.
  void Restore() {
    for (const auto& f : m_files) {
      if (f.copy.empty())
        platform::files::RemoveFile(f.path);
      else
        platform::files::ReplaceFile(f.copy, f.path);
    }
  }

 private:
  struct SFile {
    std::string path, copy;
  };
  std::vector<SFile> m_files;
};

}  // namespace

std::string ExportConnectionString(const std::string& metadataPath) {
  const std::size_t dot = metadataPath.find_last_of('.');
  // The case data sit beside the metadata under the same name: "a/b.mdd" gives "a/b.ddf". A path
  // without a dot gives an empty location.
  const std::string location = dot == std::string::npos ? std::string() : metadataPath.substr(0, dot + 1) + "ddf";
  return "Provider=mrOleDB.Provider.2;Initial Catalog=" + metadataPath +
         ";Mode=ReadWrite;MR Init MDM Access=1;Data Source=mrDataFileDsc;Location=" + location + ";";
}

// Appends to both lists, which must stay the same length because the caller pairs them by index.
// An answer that is empty or cannot be converted adds no column at all.
void BuildExportRow(const CQuestionnaire& q, const CMasqueSaisie& interview, const SExportMetadata& meta,
                    std::vector<std::string>& columns, std::vector<std::string>& values) {
  std::map<int, std::map<std::int32_t, std::string>> loopNames;
  for (int s = 0; s < interview.GetNbreReponse(); ++s) {
    const CReponse& slot = interview.GetReponse(s);
    const int qi = slot.GetQuestionIndex();
    if (qi < 0 || slot.IsIteration() || !slot.EstTypeReponseLisible()) continue;
    const CQuestion& question = q.GetQuestion(qi);
    if (question.GetTypeElement() != nuv::kElementQuestion) continue;
    // The name through the enclosing chapters and answered iterations.
    std::string prefix;
    bool reachable = true;
    // Walking from the slot up to the root, each name is inserted in front, so the outermost ends
    // up first: question Q in the iteration "x" of loop L in chapter C becomes C.L[{x}].Q. The
    // loop's own slot, not being an iteration, adds nothing.
    for (int p = slot.GetParent(); p >= 0 && reachable; p = interview.GetReponse(p).GetParent()) {
      const CReponse& up = interview.GetReponse(p);
      const int ui = up.GetQuestionIndex();
      if (ui < 0) continue;
      const CQuestion& e = q.GetQuestion(ui);
      const std::string& name = meta.names[static_cast<std::size_t>(ui)];
      if (e.EstChapitre()) {
        prefix.insert(0, name + ".");
      } else if (e.EstBoucle() && up.IsIteration()) {
        // One unreadable iteration on the way up drops the answer.
        if (!up.EstTypeReponseLisible()) reachable = false;
        auto& cache = loopNames[ui];
        if (cache.empty()) cache = LoopCategoryNames(e);
        prefix.insert(0, name + "[{" + cache[up.m_iterationCode] + "}].");
      }
    }
    if (!reachable) continue;
    const std::string column = prefix + meta.names[static_cast<std::size_t>(qi)];
    std::string value;
    if (question.EstAModalite()) {
      // The position in this list is the key into categoryValues, so the order (own codes, other,
      // no answer) must agree with the one used to build the metadata. With codes 10 and 20, an
      // answer of 20 is at position 1, and if that maps to 57 the value is "{57}".
      std::vector<std::int32_t> list;
      question.DonnerCodeModalites(list, true);
      if (question.m_semiOpen) list.push_back(nuv::kCodeOtherSpecify);
      if (question.m_allowDK) list.push_back(nuv::kCodeNoAnswer);
      auto valuesOf = meta.categoryValues.find(question.GetCodeQuestion());
      std::string inner, typed;
      for (std::int32_t code : slot.GetCodes()) {
        // The first semi-open answer that has a text supplies it; later ones are not looked up.
        if (typed.empty() && code < nuv::kCodeOtherSpecify) typed = SemiOpenText(question, code, q.GetCurrentLanguage());
        auto it = std::find(list.begin(), list.end(), code);
        // A semi-open answer is the other (specify) category.
        if (it == list.end() && code < nuv::kCodeOtherSpecify)
          it = std::find(list.begin(), list.end(), nuv::kCodeOtherSpecify);
        if (it == list.end() || valuesOf == meta.categoryValues.end()) continue;
        auto v = valuesOf->second.find(static_cast<std::int32_t>(it - list.begin()));
        if (v == valuesOf->second.end()) continue;
        inner += (inner.empty() ? "" : ",") + std::to_string(v->second);
      }
      if (inner.empty()) continue;
      value = "{" + inner + "}";
      // The other (specify) text in its helper field, after the categories.
      auto other = meta.otherNames.find(question.GetCodeQuestion());
      if (!typed.empty() && other != meta.otherNames.end()) {
        columns.push_back(column);
        values.push_back(value);
        columns.push_back(OtherTextName(column, other->second));
        values.push_back(QuoteText(typed));
        // Both pairs are already added, so the common push at the end of the loop must be skipped.
        continue;
      }
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      if (slot.GetReponse().empty() || !NumberText(slot.GetReponse(), value)) continue;
    } else if (question.GetTypeQuestion() == nuv::kTypeOpen) {
      if (slot.GetReponse().empty()) continue;
      value = QuoteText(slot.GetReponse());
    } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
      // Stored as text ("YYYY-MM-DD HH:MM:SS"), or an OLE date number.
      double days = 0;
      const std::string& t = slot.GetReponse();
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), days);
      // A stored "2024-05-01 10:00:00" parses as 2024 and stops at the dash, so it is not taken
      // for a day number and goes to ParseDate.
      const bool number = !t.empty() && ec == std::errc() && p == t.data() + t.size();
      if (!number && (t.empty() || !CMasqueSaisie::ParseDate(t, q.GetCurrentLanguage(), days))) continue;
      if (days == nuv::kNotSet) continue;
      value = "'" + FormatExportDate(days) + "'";
    } else {
      continue;
    }
    columns.push_back(column);
    values.push_back(value);
  }
}

bool ExportDimensions(const std::string& metadataPath, const CToolsData& source, CQuestionnaire& q,
                      bool keepUnderscores, SDimensionsExportResult& result, const std::vector<std::int32_t>* only,
                      const std::string& connection, bool keepCaseData, IProgress* progress) {
  result = {};
  result.connectionString = connection.empty() ? ExportConnectionString(metadataPath) : connection;
  const std::string location = GetConnectionPropertyValue(result.connectionString, "Location");
  // Only a run the user can stop keeps the files aside.
  std::unique_ptr<CExportSnapshot> snapshot;
  if (progress) {
    std::vector<std::string> files{metadataPath};
    if (!location.empty())
      for (const char* suffix : {"", "-wal", "-shm"}) files.push_back(location + suffix);
    // The copies must be taken before the case data are removed and the metadata rewritten below.
    snapshot = std::make_unique<CExportSnapshot>(files);
  }
  // A fresh export: the case data of an earlier one go first.
  if (!location.empty() && !keepCaseData) {
    for (const char* suffix : {"", "-wal", "-shm"}) platform::files::RemoveFile(location + suffix);
  }
  SExportMetadata meta;
  std::string why;
  CDimensionsProvider provider;
  std::unique_ptr<CDBStructureVirtual> store;
  // A stopped or failed run the user started leaves the files as they were.
  auto stop = [&](std::string message) {
    // The store and provider are closed before the files are put back under them. The message is
    // taken by value, as it may come from the store being released here.
    store.reset();
    provider.Close();
    if (snapshot) snapshot->Restore();
    result.message = std::move(message);
    return false;
  };
  // The metadata document has to exist before the provider opens, since the default connection
  // string names it as its catalog.
  if (!BuildExportMetadata(metadataPath, q, keepUnderscores, meta, why)) return stop(why);
  SProviderError error;
  SRecordset ignored;
  if (!provider.Open(result.connectionString, error) || !provider.Execute("exec xp_syncdb", ignored, error))
    return stop("Error " + error.source + ":" + error.description);
  store = source.CreateStructure(&why);
  std::vector<std::int32_t> ids;
  // With a given list, the comma expression copies it and yields false, so the store is not asked
  // for ids and the condition does not fail.
  if (!store || !store->Open(true) || (only ? (ids = *only, false) : !store->GetInterviewIds(ids)))
    return stop(store ? store->GetLastError() : why);
  ReadEachInterviewOnce(*store);
  std::string report;
  CProgressSteps steps(progress, static_cast<int>(ids.size()), "Exportation des données");
  for (std::size_t done = 0; done < ids.size(); ++done) {
    if (progress && !steps.At(static_cast<int>(done))) {
      // Closing the application ends the run with its own message and leaves cancelled false,
      // unlike a stop by the user.
      if (AppServices().IsClosing()) return stop(kStoppedByClosing);
      result.cancelled = true;
      return stop("Opération annulée");
    }
    const std::int32_t id = ids[done];
    CMasqueSaisie interview(&q);
    if (!store->ReadMasque(interview, id, false)) {
      // An interview that cannot be read is an error of the export too.
      ++result.errors;
      report += "Interview " + std::to_string(id) + " :Error\r\nError " + store->GetLastError() + "\r\n";
      continue;
    }
    // The serial column comes first, so an interview without any exportable answer still gets a
    // row.
    std::vector<std::string> columns{CDimensionsProvider::kSerialColumn}, values{std::to_string(id)};
    BuildExportRow(q, interview, meta, columns, values);
    std::string cols, vals;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      cols += (k ? "," : "") + columns[k];
      vals += (k ? "," : "") + values[k];
    }
    const std::string sql = "INSERT INTO vdata (" + cols + ") VALUES (" + vals + ")";
    SProviderError rowError;
    if (provider.Execute(sql, ignored, rowError)) {
      ++result.exported;
    } else {
      ++result.errors;
      // The full statement goes into the report beside the provider's error, so the refused row
      // can be identified.
      report += sql + " :Error\r\nError " + rowError.source + ":" + rowError.description + "\r\n";
    }
  }
  if (progress) progress->SetPos(static_cast<int>(ids.size()));
  const std::size_t slash = metadataPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : metadataPath.substr(0, slash);
  // The report is written even when empty, replacing one from an earlier run.
  platform::files::WriteFileAtomic(folder + "/ExportReport.txt", report);
  result.message = "Exportation terminée : " + std::to_string(result.errors) + " erreur(s) - " +
                   std::to_string(result.exported) + " interview(s)";
  return true;
}

}  // namespace nuvratools::dimensions
