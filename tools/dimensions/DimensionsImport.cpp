#include "tools/dimensions/DimensionsImport.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unistd.h>
#include <strings.h>

#include "nuvcmn/Language.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/dimensions/DimensionsMeasure.h"
#include "tools/dimensions/DimensionsNames.h"
#include "tools/dimensions/DimensionsProvider.h"
#include "tools/dimensions/MdmToQuestionnaire.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools::dimensions {

// The vdata name of a slot: chapters and iterations around it, then its shortcut.
std::string SlotName(const CQuestionnaire& q, const CMasqueSaisie& run, int slot,
                     const CDimensionsCategoryTable& categories) {
  std::string prefix;
  for (int p = run.GetReponse(slot).GetParent(); p >= 0; p = run.GetReponse(p).GetParent()) {
    const CReponse& up = run.GetReponse(p);
    if (up.GetQuestionIndex() < 0) continue;
    const CQuestion& e = q.GetQuestion(up.GetQuestionIndex());
    if (e.EstChapitre()) {
      prefix.insert(0, e.GetShortcut() + ".");
    } else if (e.EstBoucle() && up.IsIteration()) {
      auto it = categories.find(up.m_iterationCode);
      prefix.insert(0, e.GetShortcut() + "[{" + (it == categories.end() ? std::string() : it->second.name) + "}].");
    }
  }
  return prefix + q.GetQuestion(run.GetReponse(slot).GetQuestionIndex()).GetShortcut();
}

std::string TemporaryBeside(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "/~" + std::to_string(::getpid()) + "." + name;
}

bool BuildImportQuestionnaire(const SDimensionsImportArgs& a, CDimensionsProvider& provider, CQuestionnaire& q,
                              CDimensionsCategoryTable& categories, SDimensionsImportResult& out) {
  auto fail = [&](std::string text, std::int32_t code) {
    out.messages.push_back(std::move(text));
    out.code = code;
    return false;
  };
  const std::string catalog = GetConnectionPropertyValue(a.connection, "Initial Catalog");
  if (catalog.empty()) return false;
  SProviderError perr;
  if (!provider.Open(a.connection, perr)) return fail(DatabaseErrorText(perr), perr.code ? perr.code : -6);
  SMdmDocument doc;
  std::string why;
  if (!ReadMdmDocument(catalog, doc, why)) return fail(why, -2);

  q.SetNewestFileVersion();
  const std::string wanted = GetConnectionPropertyValue(a.connection, "MR Init MDM Language");
  ObArray<CLanguage> windows;
  CLanguage::GetWindowsLanguages(windows);
  for (const std::string& name : doc.languages) {
    auto it = std::find_if(windows.begin(), windows.end(), [&](const auto& l) { return l->GetName() == name; });
    if (it == windows.end()) continue;
    auto copy = std::make_unique<CLanguage>(**it);
    copy->SetDefault(wanted.empty() ? q.GetLanguageCount() == 0 : strcasecmp(wanted.c_str(), name.c_str()) == 0);
    if (copy->IsDefault() || q.GetLanguageCount() == 0) q.SetCurrentLanguage(copy->GetId());
    q.AddLanguage(std::move(copy));
  }
  SMdmReadOptions options;
  options.context = GetConnectionPropertyValue(a.connection, "MR Init MDM Context");
  std::vector<std::string> dk;
  CStaticTools::LireChaineSeparateurString(a.systemDkNames, ';', dk);
  for (const std::string& d : dk)
    if (!d.empty()) options.noAnswerCaptions.insert(d);
  options.groupNoAnswers = a.groupDk;
  options.maxLoopDepth = a.expandLevel;
  CMdmReader reader(doc, q, categories, options);
  reader.ReadFields(doc.fields, 1);
  MeasureCounterLoops(q, provider, a.idVariable, out.messages);
  MeasureAnswerCounts(q, provider, true);
  return true;
}

bool ImportDimensionsInterviews(const SDimensionsImportArgs& a, SDimensionsImportResult& out) {
  out = {};
  auto fail = [&](std::string text, std::int32_t code) {
    out.messages.push_back(std::move(text));
    out.code = code;
    return false;
  };
  CDimensionsProvider provider;
  CQuestionnaire q;
  CDimensionsCategoryTable categories;
  if (!BuildImportQuestionnaire(a, provider, q, categories, out)) return false;
  SProviderError perr;

  // The case ids: the id variable from hdata, then vdata, then vdata's ID.
  std::vector<std::int32_t> ids;
  {
    const std::vector<std::string> queries = {
        a.idVariable.empty() ? "SELECT " + GetDefaultIdExpression(q) + " FROM vdata" : "SELECT " + a.idVariable + " FROM hdata",
        "SELECT " + a.idVariable + " FROM vdata", "SELECT ID FROM vdata"};
    bool done = false;
    for (std::size_t k = 0; k < queries.size() && !done; ++k) {
      ids.clear();  // a fallback starts from an empty list
      SRecordset rows;
      perr = {};
      if (!provider.Execute(queries[k], rows, perr)) continue;
      const bool numbered = a.idVariable.empty() && k == 0;
      for (std::size_t r = 0; r < rows.rows.size(); ++r)
        ids.push_back(numbered ? static_cast<std::int32_t>(r + 1) : ProviderValueToLong(rows.rows[r][0]));
      done = true;
    }
    if (!done) return fail(DatabaseErrorText(perr), -6);
  }
  std::sort(ids.begin(), ids.end());

  const std::string temporary = TemporaryBeside(a.target);
  platform::files::RemoveFile(temporary);
  {
    CDBStructure db(temporary);
    if (!db.CreateDatabase(q.GetFileVersion()) || !db.DoSaveQuestionnaire(q) || !db.VerifyResponseStructure(q) ||
        !db.Open(false)) {
      const std::string text = db.GetLastError();
      platform::files::RemoveFile(temporary);
      return fail(text, -3);
    }
    // The flat columns of one interview's layout.
    CMasqueSaisie layout(&q);
    layout.Creer(0, 0, false);
    std::vector<int> slots;
    std::vector<std::string> names;
    for (int s = 0; s < layout.GetNbreReponse(); ++s) {
      const CReponse& r = layout.GetReponse(s);
      if (r.IsIteration() || r.GetQuestionIndex() < 0) continue;
      if (q.GetQuestion(r.GetQuestionIndex()).GetTypeElement() != nuv::kElementQuestion) continue;
      if (!IsFlatVariable(r.GetQuestionIndex(), q, true, 99, 0)) continue;
      slots.push_back(s);
      names.push_back(SlotName(q, layout, s, categories));
    }
    for (std::int32_t id : ids) {
      std::string sql = "SELECT ID";
      for (const std::string& n : names) sql += ",[" + n + "]";
      sql += " FROM vdata WHERE ((ID >= " + std::to_string(id) + ") and (ID <= " + std::to_string(id) + "))";
      SRecordset rows;
      if (!provider.Execute(sql, rows, perr)) {
        platform::files::RemoveFile(temporary);
        return fail(DatabaseErrorText(perr), -6);
      }
      if (rows.rows.empty()) continue;
      const auto& row = rows.rows[0];
      CMasqueSaisie interview(&q);
      interview.Creer(id, 0, false);
      std::map<int, std::vector<std::int32_t>> iterations;  // loop slot -> chosen item codes
      for (std::size_t k = 0; k < slots.size(); ++k) {
        const SProviderValue& v = row[k + 1];
        if (v.kind == SProviderValue::Kind::Null) continue;
        const int slot = slots[k];
        const CQuestion& question = q.GetQuestion(interview.GetReponse(slot).GetQuestionIndex());
        CMasqueSaisie::ErrorPtr error;
        bool stored = false;
        if (question.EstAModalite()) {
          std::vector<std::int32_t> codes;
          if (ParseCategoryList(v.text, codes, question, categories) && !codes.empty())
            stored = interview.StockerReponseModalite(slot, false, codes, error);
        } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
          stored = interview.StockerReponseDate(slot, CMasqueSaisie::FormatDate(v.number), false, error);
        } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
          char buf[64];
          const double d = v.kind == SProviderValue::Kind::Integer ? static_cast<double>(v.integer) : v.number;
          auto r = std::to_chars(buf, buf + sizeof buf, d);
          stored = interview.StockerReponseNumerique(slot, std::string(buf, r.ptr), false, error);
        } else if (question.GetTypeQuestion() == nuv::kTypeOpen && !v.text.empty()) {
          stored = interview.StockerReponseOuverte(slot, v.text, false, error);
        }
        if (!stored) continue;
        for (int p = interview.GetReponse(slot).GetParent(); p >= 0; p = interview.GetReponse(p).GetParent()) {
          const CReponse& up = interview.GetReponse(p);
          if (!up.IsIteration()) continue;
          auto& chosen = iterations[up.GetParent()];
          if (std::find(chosen.begin(), chosen.end(), up.m_iterationCode) == chosen.end())
            chosen.push_back(up.m_iterationCode);
        }
      }
      for (auto& [loopSlot, codes] : iterations) {
        CMasqueSaisie::ErrorPtr error;
        std::sort(codes.begin(), codes.end(), [&](std::int32_t x, std::int32_t y) { return x < y; });
        interview.StockerBoucle(loopSlot, codes, error);
      }
      std::int32_t written = 0;
      if (!db.WriteMasque(q, interview, written, id, 1000, true, false)) {
        ++out.writeErrors;
        if (out.writeErrors == 1) out.messages.push_back(db.GetLastError());
      } else {
        ++out.imported;
      }
    }
    if (MakeQuestionShortcutsUnique(q, a.prefixSubQuestions) && !db.DoSaveQuestionnaire(q)) {
      const std::string text = db.GetLastError();
      platform::files::RemoveFile(temporary);
      return fail(text, -5);
    }
  }
  if (out.writeErrors) {
    platform::files::RemoveFile(temporary);
    return fail(std::to_string(out.writeErrors) + " interview(s) n'ont pas pu être écrites", -4);
  }
  std::string error;
  if (!platform::files::ReplaceFile(temporary, a.target, &error)) {
    platform::files::RemoveFile(temporary);
    return fail(error, -3);
  }
  out.messages.push_back(std::to_string(out.imported) + " interview(s) importée(s)");
  return true;
}

}  // namespace nuvratools::dimensions
