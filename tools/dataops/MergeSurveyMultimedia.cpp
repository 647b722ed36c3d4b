// Media answers written out as files: each answer's text is an extension, a
// colon and the file's content in Base64.
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/files/Files.h"
#include "tools/dataops/BesideFiles.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {

// Writes the media answers of the given interviews into a folder, one file per answer.
// ExportMultimedia walks the interviews, hands each candidate answer to DecodeMediaAnswer for its
// extension and bytes, builds a file name from the pattern and writes through one shared
// CBesideFiles. An answer that cannot be decoded or named costs a message and the run goes on,
// while a failed read or write ends it with m_lastError set. Once the interviews are being read,
// each way out goes through the same closing step, which syncs the files and returns their count.
bool DecodeMediaAnswer(std::string_view text, std::string& extension, std::string& bytes, std::string& why) {
  extension.clear();
  bytes.clear();
  // Base64 has no colon, so the first one ends the extension: "jpg:QUJD" splits into "jpg" and the
  // three bytes "ABC".
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    why = "pas de fichier multimédia";
    return false;
  }
  const std::string_view ext = text.substr(0, colon);
  // The extension ends a file name: nothing in it may reach another folder.
  bool valid = !ext.empty() && ext.size() <= 16;
  // The test below 0x80 holds even under a locale where isalnum accepts accented bytes.
  for (const char c : ext) valid = valid && std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80;
  if (!valid) {
    why = "extension invalide '" + std::string(ext.substr(0, 40)) + "'";
    return false;
  }
  if (!CStaticTools::DecodeToBinary(text.substr(colon + 1), bytes)) {
    bytes.clear();
    why = "contenu mal encodé";
    return false;
  }
  if (bytes.empty()) {
    // ExportMultimedia compares this exact text to pass over empty files without a message; change
    // both together.
    why = "contenu vide";
    return false;
  }
  // Set last, so that after each refusal both outputs are empty.
  extension = "." + std::string(ext);
  return true;
}

int CMergeSurvey::ExportMultimedia(const CToolsData& source, const std::vector<std::int32_t>& ids,
                                   const std::string& folder, const std::string& pattern,
                                   const std::vector<int>& questions) {
  m_messages.clear();
  m_lastError.clear();
  CQuestionnaire& q = *source.GetQuestionnaire();
  std::string why;
  auto store = source.CreateStructure(&why);
  if (!store || !store->Open(true)) {
    m_lastError = store ? store->GetLastError() : why;
    return 0;
  }
  if (!platform::files::FolderExists(folder)) {
    m_lastError = "Le répertoire n'existe pas : " + folder;
    return 0;
  }
  std::set<int> chosen;
  // Media answers are held by open questions only.
  for (const int i : questions)
    if (i >= 0 && i < q.GetNbreQuestion() && q.GetQuestion(i).EstOuverte()) chosen.insert(i);
  // Each chosen question's name part: its shortcut and a reference per
  // enclosing loop, outermost first, filled with the answer's loop items.
  std::vector<std::string> prefixes(static_cast<std::size_t>(q.GetNbreQuestion()));
  for (const int i : chosen) {
    std::string prefix = q.GetQuestion(i).GetShortcut();
    CListe loops;
    if (q.IsQuestionInLoop(i, loops))
      for (auto it = loops.rbegin(); it != loops.rend(); ++it) prefix += "_??" + q.GetQuestion(*it).GetShortcut() + "??";
    prefixes[static_cast<std::size_t>(i)] = prefix;
  }
  if (m_progress) {
    m_progress->SetText("Exportation des fichiers multimédias");
    m_progress->SetRange(1, static_cast<int>(ids.size()));
  }
  CShortcutSet used;
  int written = 0;
  const std::string dir = platform::files::WithSeparator(folder);
  dataops::CBesideFiles files(dir, false);
  // Files written before a failure or a stop are synced too: the count
  // returned is of files on disk.
  auto synced = [&] {
    std::string error;
    // A sync error is kept only when no earlier error is recorded, so the first cause is the one
    // reported.
    if (written > 0 && !files.Sync(error) && m_lastError.empty()) m_lastError = error;
    return written;
  };
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(&q);
    if (!store->ReadMasque(m, ids[i], false)) {
      m_lastError = ToolsText(64310, {std::to_string(ids[i]), store->GetLastError()});
      return synced();
    }
    for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
      const CReponse& r = m.GetReponse(slot);
      // An answer without a colon is passed over here in silence, before DecodeMediaAnswer could
      // turn it into a message.
      if (r.IsIteration() || !chosen.count(r.GetQuestionIndex()) || !r.EstTypeReponseLisible() ||
          r.GetReponse().find(':') == std::string::npos)
        continue;
      const std::string where = "Interview " + std::to_string(ids[i]) + ", " + q.GetQuestion(r.GetQuestionIndex()).GetShortcut();
      std::string extension, bytes, reason;
      if (!DecodeMediaAnswer(r.GetReponse(), extension, bytes, reason)) {
        if (reason != "contenu vide") m_messages.push_back(where + " : " + reason);
        continue;
      }
      std::string name = pattern;
      // The prefix goes in before TraduireLibelle runs, because it brings loop references which
      // that call has to fill.
      for (std::size_t at; (at = name.find("??shortcut??")) != std::string::npos;)
        name.replace(at, 12, prefixes[static_cast<std::size_t>(r.GetQuestionIndex())]);
      for (std::size_t at; (at = name.find("??id??")) != std::string::npos;) name.replace(at, 6, std::to_string(ids[i]));
      // Answers fill the other references as file name parts.
      name = m.TraduireLibelle(name, slot, CMasqueSaisie::kCaptionSafeName, -1, nullptr, nullptr);
      // Cleaned after the substitutions, since a separator may come from the pattern or from an
      // answer; a reference left unfilled loses its question marks here too.
      for (char& c : name)
        if (c == '/' || c == '\\' || c == '*' || c == '?' || static_cast<unsigned char>(c) < 0x20) c = '_';
      if (name.empty() || name == "." || name == "..") {
        m_messages.push_back(where + " : nom de fichier invalide '" + name + "'");
        continue;
      }
      CQuestionnaire::MakeShortcutUnique(name, used, 260);
      // The extension is added unless the name ends with one already.
      const std::size_t dot = name.rfind('.');
      // A last part of 1 to 16 letters or digits counts as an extension: "photo.jpg" stays as it
      // is, "v1.2 final" gets one added because of the space.
      bool hasExtension = dot != std::string::npos && dot + 1 < name.size() && name.size() - dot - 1 <= 16;
      for (std::size_t k = dot + 1; hasExtension && k < name.size(); ++k)
        hasExtension = std::isalnum(static_cast<unsigned char>(name[k])) != 0;
      if (!hasExtension) name += extension;
      std::string error;
      if (!files.Write(name, bytes, error)) {
        m_lastError = "Ne peut pas créer le fichier " + dir + name + " : " + error;
        return synced();
      }
      ++written;
    }
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(i));
      // A stop requested by the user sets no error; the caller gets the count of files written so
      // far.
      if (m_progress->IsCancelRequested()) break;
    }
    if (i % 20 == 0) PumpMessages();
  }
  return synced();
}

}  // namespace nuvratools
