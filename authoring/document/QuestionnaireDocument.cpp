#include "authoring/document/QuestionnaireDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>
#include <set>
#include <utility>

#include "authoring/document/DocumentMessages.h"
#include "authoring/settings/IniFile.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/RectDouble.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/FileCases.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "nuvcmn/Revision.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Database.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"

namespace fs = std::filesystem;

namespace duvodi {

namespace {

constexpr unsigned kOldVersionQuestion = 63821;
constexpr unsigned kTooOld = 63822;
constexpr unsigned kNewerVersion = 67002;
constexpr unsigned kDamagedExchangeFile = 64134;
constexpr unsigned kCampaignDropsParts = 64900;
constexpr unsigned kResourceOutside = 64901;
constexpr unsigned kCannotWrite = 64902;
constexpr unsigned kChangedElsewhere = 64960;
constexpr unsigned kInUse = 64961;

std::vector<int> IdentityOrder(int count) {
  std::vector<int> order(static_cast<std::size_t>(std::max(count, 0)));
  std::iota(order.begin(), order.end(), 0);
  return order;
}

std::string HexTime() {
  char text[16];
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(now & 0xFFFFFFFFu));
  return text;
}

std::string VersionText(std::int32_t version) {
  return std::to_string(version / 100) + "." + std::to_string(version % 100);
}

// What a silent open or save would have said first, for a caller that words
// the failure itself (the command-line conversion).
std::string& SilentMessage() {
  static std::string message;
  return message;
}

void Show(const std::string& text, bool silent) {
  if (!silent) TellUserText(text, DocumentMessageKind::Warning);
  else if (SilentMessage().empty()) SilentMessage() = text;
}

void Show(unsigned id, const std::string& argument, bool silent) {
  if (!silent) TellUser(id, DocumentMessageKind::Warning, argument);
  else if (SilentMessage().empty()) SilentMessage() = MessageText(SDocumentMessage{id, argument, {}, DocumentMessageKind::Warning});
}

// A fresh path beside `target` for a save that is renamed over it at the end.
std::string SiblingPath(const std::string& target) {
  const std::string folder = platform::files::FolderOf(fs::absolute(target).string());
  const std::string path =
      platform::files::CreateTempFile(fs::path(target).filename().string() + ".", ".part", folder);
  if (!path.empty()) platform::files::RemoveFile(path);
  return path;
}

// One lock per file in this process, shared by its documents: only another
// process is another Duvodi. Null when another holds it or none can be made.
std::map<std::string, std::weak_ptr<platform::files::CFileLock>>& HeldHere() {
  static std::map<std::string, std::weak_ptr<platform::files::CFileLock>> held;
  return held;
}

std::string LockKey(const std::string& path) {
  std::error_code error;
  std::string key = fs::weakly_canonical(fs::absolute(path), error).string();
  return error ? path : key;
}

std::shared_ptr<platform::files::CFileLock> ShareLock(const std::string& path) {
  auto& held = HeldHere();
  const std::string key = LockKey(path);
  if (auto lock = held[key].lock()) return lock;
  auto lock = std::make_shared<platform::files::CFileLock>();
  if (!lock->Acquire(path, nullptr, CQuestionnaireDocument::kLockHolder)) return nullptr;
  held[key] = lock;
  return lock;
}

// The questionnaire part of a .qes as one text: the newest revision's number
// and date, and a checksum of the question, response, routing and screen
// tables. The interviews are elsewhere in the file, so the interviewing
// programs' writes leave it as it was; another questionnaire written in
// place changes it. Empty when the file does not read as a .qes.
std::string QuestionnairePartStamp(platform::jet::Database& db) {
  try {
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const std::string& text) {
      for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
      hash = (hash ^ 0x1Fu) * 1099511628211ull;
    };
    for (const char* table : {nuv::qes::kQuestionnaire, nuv::qes::kModalite, nuv::qes::kFiltre, nuv::qes::kEcran}) {
      mix(table);
      if (!db.TableExists(table)) continue;
      platform::jet::Recordset rows = db.OpenRecordset(table);
      for (; !rows.IsEOF(); rows.MoveNext())
        for (int i = 0; i < rows.FieldCount(); ++i) mix(rows.GetField(i).ToText());
    }
    std::string newest = "-";
    if (db.TableExists(nuv::qes::kRevision)) {
      std::int32_t number = -1;
      platform::jet::Recordset rows = db.OpenRecordset(nuv::qes::kRevision);
      for (; !rows.IsEOF(); rows.MoveNext())
        if (const std::int32_t n = rows.GetLong("Numero", -1); n > number) {
          number = n;
          newest = std::to_string(n) + "@" + rows.GetField("DateRevision").ToText();
        }
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return newest + "#" + text;
  } catch (const std::exception&) {
    return {};
  }
}

std::string QuestionnairePartStamp(const std::string& path) {
  try {
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    std::string stamp = QuestionnairePartStamp(db);
    db.Close();
    return stamp;
  } catch (const std::exception&) {
    return {};
  }
}

// What any write to a .qes changes, its log included: the status-change
// times, which no program can set back, with the sizes. While it stays the
// same, nothing wrote to the file and its stamp need not be read again.
std::string WriteSignature(const std::string& path) {
  std::string signature;
  for (const std::string& file : {path, path + "-wal", path + "-journal"}) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
      signature += "-;";
      continue;
    }
    signature += std::to_string(st.st_ino) + "," + std::to_string(st.st_size) + "," +
                 std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec) + ";";
  }
  return signature;
}

// A Duvodi that died holding `path` left its lock file, unlocked (a release
// removes it), and its temporary folder beside the file: the folder goes.
void RemoveDeadHoldersFolder(const std::string& path) {
  const std::string lockPath = platform::files::CFileLock::LockPathFor(path);
  if (!platform::files::FileExists(lockPath) || platform::files::CFileLock::IsLockedElsewhere(path)) return;
  std::ifstream in(lockPath);
  std::string pid, holder;
  in >> pid >> holder;
  if (holder != CQuestionnaireDocument::kLockHolder) return;
  const std::string folder = TempFolderBesideFile(path);
  if (!folder.empty() && platform::files::FolderExists(folder)) platform::files::RemoveFolder(folder);
}

}  // namespace

CQuestionnaireDocument::CQuestionnaireDocument(std::uint32_t language)
    : m_language(language), m_undo(*this, m_flags), m_campaignHeader(std::make_unique<nuvra_wave::CCampaign>()) {
  m_testInterview = CIniFile().GetFirstSeed();
}

CQuestionnaireDocument::~CQuestionnaireDocument() { DeleteTempFolder(); }

CQuestionnaire* CQuestionnaireDocument::GetCurrentQuestionnaire() {
  return (m_mode == 1 || m_mode == 2) ? m_workingCopy.get() : m_main.get();
}

CEcran* CQuestionnaireDocument::GetLiveScreen(int index) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  return q && index >= 0 && index < q->GetNbreEcran() ? q->GetAdrEcran(index) : nullptr;
}

CElement* CQuestionnaireDocument::GetLiveElement(int screen, int element) {
  CEcran* live = GetLiveScreen(screen);
  return live && element >= 0 && element < live->GetNbreElement() ? live->GetAdrElement(element) : nullptr;
}

CMediaResource* CQuestionnaireDocument::GetLiveResource(int index) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  return q && index >= 0 && index < q->GetResourceCount() ? q->GetAdrResource(index) : nullptr;
}

CScreenGroup* CQuestionnaireDocument::GetLiveScreenGroup(int index) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  return q && index >= 0 && index < q->GetScreenGroupCount() ? q->GetAdrScreenGroup(index) : nullptr;
}

CFiltre* CQuestionnaireDocument::GetLiveRouting(int index) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  return q && index >= 0 && index < q->GetNbreFiltre() ? q->GetAdrFiltre(index) : nullptr;
}

CInternetOptions* CQuestionnaireDocument::GetLiveWebSettings() {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  return q ? &q->GetInternetOptions() : nullptr;
}

void CQuestionnaireDocument::SetCurrentLanguage(std::uint32_t language) {
  if (!m_main) return;
  m_main->SetCurrentLanguage(language);
  if (m_workingCopy) m_workingCopy->CopyLanguageInformation(*m_main);
}

void CQuestionnaireDocument::SwitchMode(int mode) {
  if (m_switchMode)
    m_switchMode(mode);
  else
    ChangeMode(mode);
}

void CQuestionnaireDocument::ChangeMode(int mode, bool copyRefreshed) {
  // Leaving question mode: the working copy takes the edited questions.
  if (m_mode == 0 && mode != 0 && !copyRefreshed) RefreshWorkingCopy();
  m_mode = mode;
}

void CQuestionnaireDocument::RefreshWorkingCopy(bool freeLater) {
  if (!m_main) return;
  // The main questionnaire only appends; order, nesting and deletions live
  // in the tree.
  std::unique_ptr<CQuestionnaire> copy;
  std::vector<int> order;
  if (m_views.GetViewCount() > 0) {
    copy = CQuestionnaire::CopyWithoutQuestions(*m_main);
    SOrderHint hint{*copy, order};
    m_views.UpdateAllViews(nullptr, kHintOrderQuestions, &hint);
    if (!hint.ordered) {
      copy.reset();
      order.clear();
    }
  }
  if (!copy) copy = std::make_unique<CQuestionnaire>(*m_main);
  if (copy->GetNbreQuestion() != static_cast<int>(order.size())) order = IdentityOrder(copy->GetNbreQuestion());
  if (freeLater) m_retiredCopy = std::move(m_workingCopy);
  m_workingCopy = std::move(copy);
  m_questionOrder = std::move(order);
}

void CQuestionnaireDocument::ReleaseRetiredCopy() { m_retiredCopy.reset(); }

// ---- Temporary folder ----

std::string CQuestionnaireDocument::GetTempFolder() {
  if (!m_tempFolder.empty()) return m_tempFolder;
  std::string folder = m_filePath.empty() ? std::string() : TempFolderBesideFile(m_filePath);
  if (folder.empty()) {
    CIniFile ini;
    std::string base = ini.GetTempDirectory();
    base = base.empty() ? platform::files::TempFolder() : platform::files::WithSeparator(base);
    std::string name = m_fileName;
    if (name.empty() && m_main) name = m_main->GetName();
    if (name.empty()) {
      name = "nuv" + HexTime();
      if (m_main) m_main->SetName(name);
    }
    std::error_code ec;
    fs::create_directories(base, ec);
    folder = base + name + "_" + HexTime() + "/";
  }
  // A folder that was already there belongs to someone else: this
  // questionnaire works in a new one of its own beside it.
  // Never the folders above it: a path into a missing folder stays unusable.
  std::error_code ec;
  if (fs::create_directory(folder, ec)) {
    m_tempFolder = folder;
  } else {
    std::string parent = platform::files::FolderOf(folder.substr(0, folder.size() - 1));
    std::string leaf = fs::path(folder.substr(0, folder.size() - 1)).filename().string();
    if (platform::files::FolderExists(parent)) m_tempFolder = platform::files::CreateTempFolder(leaf + ".", parent);
    if (m_tempFolder.empty()) {
      m_tempFolder = folder;  // unusable; never removed
      m_tempFolderOwned = false;
      return m_tempFolder;
    }
  }
  m_tempFolderOwned = true;
  return m_tempFolder;
}

void CQuestionnaireDocument::DeleteTempFolder() {
  if (!m_tempFolder.empty() && m_tempFolderOwned) platform::files::RemoveFolder(m_tempFolder);
  m_tempFolder.clear();
  m_tempFolderOwned = false;
}

std::string CQuestionnaireDocument::NewerFileText(unsigned id) const {
  std::string text = platform::strings::LoadString(id ? id : kNewerVersion);
  const std::string values[] = {m_filePath, VersionText(m_main ? m_main->GetFileVersion() : 0),
                                VersionText(CQuestionnaire::kNewestFileVersion)};
  for (int i = 0; i < 3; ++i) {
    const std::string key = "%" + std::to_string(i + 1);
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + values[i].size()))
      text.replace(at, key.size(), values[i]);
  }
  return text;
}

std::string CQuestionnaireDocument::UnwrittenFileText() const {
  if (m_newerFile) return NewerFileText();
  return platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kReadOnly, {m_filePath});
}

std::string CQuestionnaireDocument::TakeSilentMessage() { return std::exchange(SilentMessage(), std::string()); }

void CQuestionnaireDocument::DropSittingRevision() {
  if (!m_main || m_main->GetRevisionCount() == 0) return;
  std::vector<CRevision> kept;
  for (int i = 0; i + 1 < m_main->GetRevisionCount(); ++i) kept.push_back(m_main->GetRevision(i));
  m_main->DeleteRevisions();
  for (const CRevision& revision : kept) m_main->AddRevision(std::make_unique<CRevision>(revision));
  SyncRevisions();
}

void CQuestionnaireDocument::ReleaseFile() {
  DeleteTempFolder();
  m_fileLock.reset();
  m_lockedPath.clear();
}

// ---- Open ----

void CQuestionnaireDocument::CloseQuestionnaire() {
  DeleteTempFolder();
  m_main.reset();
  m_workingCopy.reset();
  m_retiredCopy.reset();
  m_questionOrder.clear();
  m_filePath.clear();
  m_fileName.clear();
  m_flags = CModifiedFlags();
  m_createOnSave = false;
  m_campaignLossesAccepted = false;
  m_undo.ClearUndoList();
  m_fileLock.reset();
  m_lockedPath.clear();
  m_readOnly = false;
  m_newerFile = false;
  m_unwritable = false;
  m_readDamaged = false;
  m_hasFileStamp = false;
  m_partStamp.clear();
  m_writeSignature.clear();
}

void CQuestionnaireDocument::CreateMapQuestionResponseToDelete() {
  // The record travels with the questionnaire (and its copies).
  if (m_main) m_main->CreateMapQuestionResponseToDelete();
  if (m_workingCopy) m_workingCopy->CreateMapQuestionResponseToDelete();
}

std::vector<std::int32_t> CQuestionnaireDocument::GetQuestionsToDelete() const {
  const CQuestionnaire* q = const_cast<CQuestionnaireDocument*>(this)->GetCurrentQuestionnaire();
  return q ? q->GetQuestionsToDelete() : std::vector<std::int32_t>();
}

std::vector<std::int32_t> CQuestionnaireDocument::GetResponsesToDelete() const {
  const CQuestionnaire* q = const_cast<CQuestionnaireDocument*>(this)->GetCurrentQuestionnaire();
  return q ? q->GetResponsesToDelete() : std::vector<std::int32_t>();
}

// What every reader leaves to be done once the questionnaire is in memory.
void CQuestionnaireDocument::PrepareAfterRead(CQuestionnaire& q) {
  CreateMapQuestionResponseToDelete();
  bool packages = false;
  for (int i = 0; i < q.GetResourceCount(); ++i) {
    CMediaResource* resource = q.GetAdrResource(i);
    if (resource->IsDeleted() ||
        (resource->m_type != CMediaResource::kKvc && resource->m_type != CMediaResource::kKvp))
      continue;
    packages = true;
    // A package that cannot be unpacked stays without its object; nothing is shown.
    resource->PrepareKvxObject(GetTempFolder());
  }
  if (packages) {
    if (q.GetTemporaryPath().empty()) q.SetTemporaryPath(GetTempFolder());
    q.PrepareExtensions();
  }
  for (int i = 0; i < q.GetNbreEcran(); ++i) q.GetAdrEcran(i)->CheckDefaultCaption(q);
}

bool CQuestionnaireDocument::RepairElementRects(CQuestionnaire& q) {
  // A damaged file may place elements where no screen shows them (not a
  // number, a size beyond any screen, a negative one): they are put back
  // where they can be answered, and the user is told which.
  std::vector<std::string> repaired;
  for (int s = 0; s < q.GetNbreEcran(); ++s) {
    CEcran& screen = *q.GetAdrEcran(s);
    for (int i = 0; i < screen.GetNbreElement(); ++i) {
      CElement& element = *screen.GetAdrElement(i);
      if (!RepairElementRect(element.m_rect)) continue;
      std::string line = "\xC3\x89" "cran \xC2\xAB " + screen.GetCaption(q) + " \xC2\xBB, \xC3\xA9l\xC3\xA9ment " +
                         std::to_string(i + 1);
      if (!element.GetLibelle().empty()) line += " (" + element.GetLibelle() + ")";
      repaired.push_back(std::move(line));
    }
  }
  if (repaired.empty()) return false;
  std::string text = "Des \xC3\xA9l\xC3\xA9ments avaient une position ou une taille invalide ; ils ont \xC3\xA9t\xC3\xA9 replac\xC3\xA9s :";
  constexpr std::size_t kListed = 12;
  for (std::size_t k = 0; k < repaired.size() && k < kListed; ++k) text += "\n" + repaired[k];
  if (repaired.size() > kListed) text += "\n... (" + std::to_string(repaired.size() - kListed) + " autres)";
  Show(text, m_silent);
  return true;
}

namespace {

// A counter below the highest id would give an id twice; one at the end of
// the range, far above every id, would refuse every new object.
bool CounterWrong(std::int32_t counter, std::int32_t highest) {
  constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kRoomKept = 1000000;
  return counter < highest || (counter > kTop - kRoomKept && highest <= kTop - kRoomKept);
}

std::string Quoted(const std::string& text) { return "\xC2\xAB " + text + " \xC2\xBB"; }

}  // namespace

bool CQuestionnaireDocument::RepairIds(CQuestionnaire& q) {
  // A damaged or hand-made file may give two questions or two responses one
  // id, start routings at questions it lacks or send them to one: the
  // duplicates get new ids (what named the id keeps its first holder), the
  // routings without a start go, a missing target becomes the end, and the
  // counters stand at the highest id. The user is told, by shortcut.
  std::vector<std::string> repaired;
  std::int32_t highestQuestion = 0, highestResponse = 0;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    highestQuestion = std::max(highestQuestion, question.GetCodeQuestion());
    for (int r = 0; r < question.GetNbreModalite(); ++r)
      highestResponse = std::max(highestResponse, question.GetModalite(r).GetCode());
  }
  auto fixCounter = [&](std::int32_t& counter, std::int32_t highest, const char* what) {
    if (!CounterWrong(counter, highest)) return;
    repaired.push_back(std::string("Compteur des ") + what + " : " + std::to_string(counter) + " ramen\xC3\xA9 \xC3\xA0 " +
                       std::to_string(highest));
    counter = highest;
  };
  // Files before 4.01 number responses within their question only.
  const bool numberedResponses = q.GetFileVersion() >= 401;
  fixCounter(q.m_lastQuestionId, highestQuestion, "questions");
  if (numberedResponses) fixCounter(q.m_lastResponseId, highestResponse, "r\xC3\xA9ponses");
  std::set<std::int32_t> questions, responses;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    CQuestion& question = *q.GetAdrQuestion(i);
    const std::int32_t code = question.GetCodeQuestion();
    if (code > 0 && !questions.insert(code).second) {
      const std::int32_t fresh = q.NewQuestionId();
      if (fresh <= 0) break;
      question.SetCodeQuestion(fresh);
      questions.insert(fresh);
      repaired.push_back("Question " + Quoted(question.GetShortcut()) + " : identifiant " + std::to_string(code) +
                         " d\xC3\xA9j\xC3\xA0 pris, devenu " + std::to_string(fresh));
    }
    for (int r = 0; r < question.GetNbreModalite(); ++r) {
      CModalite& response = *question.GetAdrModalite(r);
      const std::int32_t id = response.GetCode();
      if (!numberedResponses || id <= 0 || responses.insert(id).second) continue;
      const std::int32_t fresh = q.NewResponseId();
      if (fresh <= 0) break;
      response.SetCode(fresh);
      responses.insert(fresh);
      repaired.push_back("R\xC3\xA9ponse " + Quoted(response.GetShortCaption()) + " de " + Quoted(question.GetShortcut()) +
                         " : identifiant " + std::to_string(id) + " d\xC3\xA9j\xC3\xA0 pris, devenu " +
                         std::to_string(fresh));
    }
  }
  q.ClearLastError();
  auto shortcutOf = [&](std::int32_t code) {
    int index = -1;
    return q.FindQuestionById(code, index) && index >= 0 ? Quoted(q.GetQuestion(index).GetShortcut())
                                                         : std::to_string(code);
  };
  // Removed from the end, so the indexes before stay; told in the file's order.
  const std::size_t routingsFrom = repaired.size();
  for (int i = q.GetNbreFiltre(); i-- > 0;) {
    CFiltre& routing = *q.GetAdrFiltre(i);
    const std::int32_t start = routing.GetCodeQuestionDepart(), target = routing.GetCodeQuestionArrivee();
    if (start != -1 && !questions.count(start)) {
      repaired.push_back("Consigne " + std::to_string(routing.GetCodeFiltre()) + " : sa question de d\xC3\xA9part " +
                         std::to_string(start) + " n'existe pas, elle est supprim\xC3\xA9" "e");
      q.RemoveRouting(i);
      continue;
    }
    if (target != -1 && target != 0 && !questions.count(target)) {
      routing.SetCodeQuestionArrivee(-1);
      repaired.push_back("Consigne " + std::to_string(routing.GetCodeFiltre()) + " de " + shortcutOf(start) +
                         " : sa question d'arriv\xC3\xA9" "e " + std::to_string(target) +
                         " n'existe pas, elle va \xC3\xA0 {Fin}");
    }
  }
  std::reverse(repaired.begin() + static_cast<std::ptrdiff_t>(routingsFrom), repaired.end());
  if (repaired.empty()) return false;
  std::string text = "Des identifiants ou des consignes du fichier \xC3\xA9taient incoh\xC3\xA9rents ; ils ont \xC3\xA9t\xC3\xA9 r\xC3\xA9par\xC3\xA9s :";
  constexpr std::size_t kListed = 12;
  for (std::size_t k = 0; k < repaired.size() && k < kListed; ++k) text += "\n" + repaired[k];
  if (repaired.size() > kListed) text += "\n... (" + std::to_string(repaired.size() - kListed) + " autres)";
  Show(text, m_silent);
  return true;
}

void CQuestionnaireDocument::MakeUntitled(const std::string& originalPath) {
  m_filePath.clear();
  m_suggestedPath = originalPath;
  // The sitting that died on the original file left its temporary folder there.
  if (!originalPath.empty() && GetFileFormat(originalPath) != kFormatVad) RemoveDeadHoldersFolder(originalPath);
  if (!originalPath.empty()) {
    m_fileName = fs::path(originalPath).stem().string();
    if (m_main) m_main->SetName(m_fileName);
    if (m_workingCopy) m_workingCopy->SetName(m_fileName);
  }
  m_format = kFormatQex;
  m_flags.SetAllParts();
  m_flags.m_changedSinceAutoSave = true;
}

void CQuestionnaireDocument::NewQuestionnaire() {
  CloseQuestionnaire();
  m_format = kFormatQes;
  m_main = std::make_unique<CQuestionnaire>();
  AfterOpen();
}

void CQuestionnaireDocument::NewQuestionnaire(std::unique_ptr<CQuestionnaire> filled) {
  CloseQuestionnaire();
  m_format = kFormatQes;
  m_main = std::move(filled);
  AfterOpen();
  m_flags.m_questionnaire = true;
  m_flags.m_changedSinceAutoSave = true;
}

void CQuestionnaireDocument::AfterOpen() {
  CIniFile ini;
  m_main->AddRevision(std::make_unique<CRevision>(m_main->GetRevisionCount() + 1, ini.GetAuthor(), CRevision::Now()));
  m_workingCopy = std::make_unique<CQuestionnaire>(*m_main);
  m_questionOrder = IdentityOrder(m_main->GetNbreQuestion());
  if (m_mode == 1) m_mode = 0;
  m_flags = CModifiedFlags();
  m_testInterview = ini.GetFirstSeed();
  if (m_questionnaireChanged) m_questionnaireChanged();
}

bool CQuestionnaireDocument::OpenQuestionnaire(std::string path, bool silent) {
  if (m_saveAllModified && !m_saveAllModified()) return false;
  // Held absolute from here on: the temporary folder beside the file and the
  // pages made in it are found whatever the working folder becomes.
  path = platform::files::AbsolutePath(path);
  CloseQuestionnaire();
  m_silent = silent;
  m_format = GetFileFormat(path);
  m_dataInFile = false;
  m_filePath = path;
  m_fileName = fs::path(path).stem().string();
  // A file this user may not write (its modes, an immutable file, a
  // read-only medium) is read and never written; Save As writes another.
  m_unwritable = m_format != kFormatVad && platform::files::FileExists(path) && !platform::jet::CanWriteFile(path);
  // What a save killed before its rename left beside the file.
  platform::files::RemoveDeadTemporaries(path);
  if (m_format != kFormatVad) RemoveDeadHoldersFolder(path);
  if (!LockForOpen(path, silent)) {
    CloseQuestionnaire();
    if (m_questionnaireChanged) m_questionnaireChanged();
    return false;
  }
  if (m_unwritable) m_readOnly = true;
  m_main = std::make_unique<CQuestionnaire>();
  m_main->SetName(m_fileName);
  bool ok = false;
  if (m_format == kFormatQes) {
    ok = ReadQes(path, m_main, silent);
  } else {
    ok = ReadByFormat(path, m_format, *m_main, silent, true);
  }
  if (!ok) {
    CloseQuestionnaire();
    if (m_questionnaireChanged) m_questionnaireChanged();
    return false;
  }
  m_hasFileStamp = platform::files::GetFileStamp(path, m_fileStamp);
  m_partStamp = m_format == kFormatQes ? QuestionnairePartStamp(path) : std::string();
  m_writeSignature = m_partStamp.empty() ? std::string() : WriteSignature(path);
  // The questionnaire is named after its file, whatever the file says.
  m_main->SetName(m_fileName);
  PrepareAfterRead(*m_main);
  const bool repaired = RepairElementRects(*m_main);
  const bool idsRepaired = RepairIds(*m_main);
  AfterOpen();
  if (idsRepaired) m_flags.m_questionnaire = m_flags.m_routings = m_flags.m_changedSinceAutoSave = true;
  // A file a newer Duvodi wrote may hold what this one would drop: it is
  // read, never written; Save As writes another file in this version.
  m_newerFile = m_format != kFormatVad && m_main->GetFileVersion() > CQuestionnaire::kNewestFileVersion;
  if (m_newerFile) {
    m_readOnly = true;
    Show(NewerFileText(), silent);
  } else if (m_unwritable) {
    Show(platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly, {path}),
         silent);
  }
  // Saved repaired only when the user saves.
  if (repaired) m_flags.m_screens = m_flags.m_changedSinceAutoSave = true;
  // Files before 5.00 had no generation settings of their own.
  if (GetCurrentQuestionnaire()->GetFileVersion() < 500 && GetCurrentQuestionnaire()->GetScreenGroupCount() > 0) {
    GetCurrentQuestionnaire()->UpgradeScreenGroups();
    m_flags.m_screens = m_flags.m_changedSinceAutoSave = true;
  }
  return true;
}

// A campaign file is Tide's to lock: its interviewing programs keep it open.
bool CQuestionnaireDocument::LockForOpen(const std::string& path, bool silent) {
  m_readOnly = false;
  if (m_format == kFormatVad) return true;
  m_lockedPath.clear();
  m_fileLock = ShareLock(path);
  if (m_fileLock) {
    m_lockedPath = path;
    return true;
  }
  // A folder where no lock file can be made locks nothing.
  if (!platform::files::CFileLock::IsLockedElsewhere(path)) return true;
  if (!silent && TellUser(kInUse, DocumentMessageKind::Question, path) != DocumentAnswer::Yes) return false;
  m_readOnly = true;
  return true;
}

bool CQuestionnaireDocument::IsHeldByAnotherDuvodi(const std::string& path) {
  if (GetFileFormat(path) == kFormatVad) return false;
  if (auto found = HeldHere().find(LockKey(path)); found != HeldHere().end() && !found->second.expired()) return false;
  return platform::files::CFileLock::IsLockedElsewhere(path);
}

bool CQuestionnaireDocument::LockFile(const std::string& path) {
  // The newer or unwritable file itself stays unwritten.
  if (KeepsItsFileUnwritten() && path == m_filePath) return false;
  auto lock = ShareLock(path);
  // A folder where no lock file can be made locks nothing.
  if (!lock) return !platform::files::CFileLock::IsLockedElsewhere(path);
  m_fileLock = std::move(lock);
  m_lockedPath = path;
  m_readOnly = false;
  return true;
}

bool CQuestionnaireDocument::ReadQes(const std::string& path, std::unique_ptr<CQuestionnaire>& q, bool silent) {
  auto read = [&](CQuestionnaire& target) {
    if (target.Read(path, true, true, true, true, true, 0, m_language, true)) return true;
    Show(target.GetLastError(), silent);
    return false;
  };
  // A save cut short leaves its journal; a read-only reader cannot roll it
  // back, a read-write opening does.
  if (!m_unwritable && platform::files::FileExists(path + "-journal")) CDBStructure(path).Open(false);
  // The version is asked of the file before the read: a table or a column
  // an older file lacks could stop the read before the upgrade is offered.
  std::int32_t version = 0;
  {
    CDBStructure probe(path);
    if (probe.Open(true)) version = probe.GetFileVersion();
  }
  // Nor is a newer file opened for writing, even to read it.
  if (version > CQuestionnaire::kNewestFileVersion) m_readOnly = true;
  if (version > 0 && version < CQuestionnaire::kNewestFileVersion && !silent && !m_unwritable &&
      TellUser(kOldVersionQuestion, DocumentMessageKind::Question) == DocumentAnswer::Yes) {
    CDBStructure store(path);
    if (!store.MoveToMostRecentVersion(*q)) {
      if (store.GetLastError().empty()) TellUser(kTooOld, DocumentMessageKind::Note);
      else TellUserText(store.GetLastError(), DocumentMessageKind::Note);
    }
  }
  if (!read(*q)) return false;
  // A read-only copy reads: the file is another Duvodi's to write.
  CDBStructure store(path);
  if (store.Open(m_readOnly)) m_dataInFile = store.IsDataInFile();
  return true;
}

bool CQuestionnaireDocument::ReadXml(const std::string& path, CQuestionnaire& q, bool silent) {
  std::string bytes, error, doc;
  if (!platform::files::ReadFile(path, bytes, &error)) {
    Show(error, silent);
    return false;
  }
  CMarkup markup;
  if (!CQuestionnaire::DecodeXMLFile(bytes, doc) || !markup.SetDoc(doc) || !q.FromXML(markup)) {
    Show(q.GetLastError().empty() ? CQuestionnaire::GetErrorText(QuestionnaireError::BadXML)
                                  : q.GetLastError(),
         silent);
    return false;
  }
  return true;
}

bool CQuestionnaireDocument::ReadByFormat(const std::string& path, FileFormat format, CQuestionnaire& q,
                                          bool silent, bool opening) {
  switch (format) {
    case kFormatVad: {
      std::string error;
      if (ReadVadFile(path, q, error)) return true;
      Show(error, silent);
      return false;
    }
    case kFormatXml:
      // Objects deleted before the save are kept by the writers for undo
      // only: dropped here as the exchange reader drops them.
      if (!ReadXml(path, q, silent)) return false;
      q.RemoveDeletedObjects();
      return true;
    case kFormatQex: {
      if (!q.ReadFromExchangeFormat(path, opening ? GetTempFolder() : std::string())) {
        Show(q.GetLastError(), silent);
        return false;
      }
      q.RemoveDeletedObjects();
      // The user must know the file was damaged; a silent open (the
      // conversion) says so itself, and writes nothing of it.
      if (q.GetLastErrorCode() == static_cast<std::int16_t>(QuestionnaireError::Damaged)) {
        if (!silent) TellUser(kDamagedExchangeFile, DocumentMessageKind::Note);
        if (opening) m_readDamaged = true;
      }
      return true;
    }
    default:
      if (q.Read(path, true, true, true, true, true, 0, m_language, true)) return true;
      Show(q.GetLastError(), silent);
      return false;
  }
}

bool CQuestionnaireDocument::ReadQuestionnaireFile(const std::string& path, CQuestionnaire& questionnaire) {
  return ReadByFormat(path, GetFileFormat(path), questionnaire, false, false);
}

// ---- Campaign files ----

bool CQuestionnaireDocument::ReadVadFile(const std::string& path, CQuestionnaire& q, std::string& error) {
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  // The access object's text names the operation, not the file.
  if (!platform::files::FileExists(path) || !dao.Open()) {
    error = dao.GetLastErrorText().empty() ? "Cannot open " + path : path + ": " + dao.GetLastErrorText();
    return false;
  }
  nuvra_wave::CCampaign campaign;
  if (!dao.ReadQuestionsOnly(campaign)) {
    error = path + ": " + dao.GetLastErrorText();
    return false;
  }
  q.m_lastQuestionId = campaign.MaxQuestionID;
  q.m_lastResponseId = campaign.MaxModalityID;
  m_deletedCampaignResponses.clear();
  for (const auto& language : campaign.Languages) {
    int index = q.AddLanguage(std::make_unique<CLanguage>(static_cast<std::uint32_t>(language->LanguageID),
                                                          language->IsDefault != 0));
    if (language->IsDefault && index >= 0) q.SetCurrentLanguage(static_cast<std::uint32_t>(language->LanguageID));
  }
  for (const auto& question : campaign.Questions) {
    if (question->IsDeleted) continue;
    auto converted = std::make_unique<CQuestion>();
    question->FillQuestionnaireQuestion(*converted, &m_deletedCampaignResponses);
    q.AddQuestion(std::move(converted));
  }
  RememberVadIds(q);
  m_campaignHeader->Name = campaign.Name;
  m_campaignHeader->Description = campaign.Description;
  m_campaignHeader->SetVersionNumber(campaign.VersionNumber);
  return true;
}

void CQuestionnaireDocument::RememberVadIds(const CQuestionnaire& q) {
  m_campaignQuestionIds.clear();
  m_campaignResponseIds.clear();
  for (const auto& question : q.GetQuestions()) {
    m_campaignQuestionIds[question->GetCodeQuestion()] = true;
    for (int r = 0; r < question->GetNbreModalite(); ++r)
      m_campaignResponseIds[const_cast<CQuestion&>(*question).GetAdrModalite(r)->GetCode()] = true;
  }
}

bool CQuestionnaireDocument::WriteVadFile(const std::string& path, CQuestionnaire& q, std::string& error,
                                          bool oneTransaction) {
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  const bool fresh = !platform::files::FileExists(path);
  if (!(fresh ? dao.CreateDatabase() : dao.Open())) {
    error = dao.GetLastErrorText();
    return false;
  }
  nuvra_wave::CCampaign campaign;
  campaign.Name = m_campaignHeader->Name.empty() ? m_fileName : m_campaignHeader->Name;
  campaign.Description = m_campaignHeader->Description;
  campaign.SetVersionNumber(m_campaignHeader->VersionNumber.empty() ? tide::kAuthoringProgramVersion
                                                                     : m_campaignHeader->VersionNumber);
  for (int i = 0; i < q.GetLanguageCount(); ++i) {
    const CLanguage& source = q.GetLanguage(i);
    auto language = std::make_unique<nuvra_wave::CLanguage>(static_cast<std::int32_t>(source.GetId()));
    language->IsDefault = source.IsDefault() ? 1 : 0;
    if (!source.GetName().empty()) language->LanguageName = source.GetName();
    if (source.IsDefault()) campaign.DefaultLanguageID = language->LanguageID;
    campaign.AddLanguage(std::move(language));
  }
  auto goneQuestions = m_campaignQuestionIds;
  auto goneResponses = m_campaignResponseIds;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    auto question = std::make_unique<nuvra_wave::CQuestion>();
    std::vector<std::unique_ptr<nuvra_wave::CModality>> responses;
    question->FillFromQuestionnaireQuestion(q.GetQuestion(i), responses);
    question->Order = i;
    goneQuestions.erase(question->QuestionID);
    campaign.AddQuestion(std::move(question));
    for (auto& response : responses) {
      goneResponses.erase(response->ModalityID);
      campaign.AddModality(std::move(response));
    }
  }
  campaign.MaxQuestionID = std::max(campaign.MaxQuestionID, q.m_lastQuestionId);
  campaign.MaxModalityID = std::max(campaign.MaxModalityID, q.m_lastResponseId);
  std::vector<std::int32_t> questionIds, responseIds;
  for (const auto& [id, present] : goneQuestions) questionIds.push_back(id);
  for (const auto& [id, present] : goneResponses) responseIds.push_back(id);
  platform::jet::Database* db = oneTransaction ? dao.GetDatabase() : nullptr;
  bool ok = false;
  try {
    // The DAO's own transactions nest in this one.
    if (db) db->BeginTrans();
    ok = dao.UpgradeDatabase(campaign) && campaign.UpgradeToCurrentVersion() && dao.SaveQuestionsOnly(campaign) &&
         (questionIds.empty() || dao.DeleteQuestions(campaign, questionIds)) &&
         (responseIds.empty() || dao.DeleteModalities(campaign, responseIds));
    if (!ok) error = dao.GetLastErrorText();
    if (db) {
      if (ok)
        db->CommitTrans();
      else
        db->Rollback();
    }
  } catch (const std::exception& e) {
    ok = false;
    error = e.what();
    try {
      if (db && db->TransactionLevel() > 0) db->Rollback();
    } catch (...) {
    }
  }
  if (!ok) {
    dao.Close();
    return false;
  }
  dao.Close();
  m_campaignHeader->Name = campaign.Name;
  m_campaignHeader->Description = campaign.Description;
  m_campaignHeader->SetVersionNumber(campaign.VersionNumber);
  RememberVadIds(q);
  return true;
}

// A campaign file holds questions, responses and languages only.
std::vector<std::string> CQuestionnaireDocument::CampaignLosses(const CQuestionnaire& q) {
  std::vector<std::string> lost;
  if (q.GetVersionCount() > 0) lost.emplace_back("versions");
  if (!q.GetCustomErrorMessages().empty()) lost.emplace_back("error messages");
  if (q.GetNbreFiltre() > 0) lost.emplace_back("routings");
  if (q.GetNbreEcran() > 0) lost.emplace_back("screens");
  if (q.GetScreenGroupCount() > 0) lost.emplace_back("screen groups");
  if (q.GetResourceCount() > 0) lost.emplace_back("resources");
  if (!(q.GetInternetOptions() == CInternetOptions())) lost.emplace_back("web settings");
  if (!q.m_unknownXmlParts.empty() || !q.m_unknownArchiveParts.empty()) lost.emplace_back("unknown parts");
  return lost;
}

bool CQuestionnaireDocument::ConfirmCampaignLosses(const CQuestionnaire& q) {
  const std::vector<std::string> lost = CampaignLosses(q);
  if (lost.empty() || m_campaignLossesAccepted) return true;
  if (m_silent) {
    // Nobody can agree to the losses, so nothing is dropped; the reason goes
    // to standard error for the caller of the conversion.
    std::string text = platform::strings::LoadString(kCampaignDropsParts);
    text += " (";
    for (std::size_t i = 0; i < lost.size(); ++i) text += (i ? ", " : "") + lost[i];
    text += ")\n";
    std::fputs(text.c_str(), stderr);
    return false;
  }
  m_campaignLossesAccepted =
      TellUser(kCampaignDropsParts, DocumentMessageKind::WarningYesNo) == DocumentAnswer::Yes;
  return m_campaignLossesAccepted;
}

// ---- Save ----

// Another program's save since ours would be erased: the user chooses.
// A .qes or .vad is written in place, and the interviewing programs write
// into it meanwhile: only another file in its place (a conversion, another
// Duvodi's Save As) or another questionnaire copied into it counts. The other
// formats are rewritten whole, so any change does. A file replaced, gone or
// holding another questionnaire is written afresh, since the ids this
// document keeps belong to the file it read.
bool CQuestionnaireDocument::CheckFileBeforeSave(bool& handled) {
  handled = false;
  auto elsewhere = [&] {
    if (m_savingElsewhere || !m_saveElsewhere) return false;
    m_savingElsewhere = true;
    handled = m_saveElsewhere();
    m_savingElsewhere = false;
    return false;
  };
  if (m_createOnSave) return true;
  if (m_readOnly) return m_silent ? false : elsewhere();
  if (!m_hasFileStamp) return true;
  platform::files::SFileStamp now;
  const bool present = platform::files::GetFileStamp(m_filePath, now);
  const bool replaced = !present || now.device != m_fileStamp.device || now.inode != m_fileStamp.inode;
  const bool inPlace = m_format == kFormatQes || m_format == kFormatVad;
  // The same file holding another questionnaire: its ids are not ours.
  const bool rewritten = !replaced && m_format == kFormatQes && !m_partStamp.empty() &&
                         WriteSignature(m_filePath) != m_writeSignature &&
                         QuestionnairePartStamp(m_filePath) != m_partStamp;
  if (!replaced && !rewritten && (inPlace || now == m_fileStamp)) return true;
  if (m_silent) return false;
  switch (TellUser(kChangedElsewhere, DocumentMessageKind::WarningYesNoCancel, m_filePath)) {
    case DocumentAnswer::Yes:
      return elsewhere();
    case DocumentAnswer::No:
      // Overwritten whole: every part, never only the flagged ones.
      if (replaced || rewritten) ChangeFilePath(m_filePath, m_silent);
      return true;
    default:
      return false;
  }
}

void CQuestionnaireDocument::AfterSave() {
  m_hasFileStamp = platform::files::GetFileStamp(m_filePath, m_fileStamp);
  // A .qes save took its stamp before its commit, as it wrote it.
  m_partStamp = m_format != kFormatQes ? std::string()
                : m_writtenStamp.empty() ? QuestionnairePartStamp(m_filePath)
                                         : std::exchange(m_writtenStamp, std::string());
  m_writeSignature = m_partStamp.empty() ? std::string() : WriteSignature(m_filePath);
  // After Save As the lock follows the file; a read-only copy saved
  // elsewhere becomes that file's editor.
  if (m_fileLock && m_lockedPath == m_filePath) return;
  m_fileLock.reset();
  m_lockedPath.clear();
  if (m_format == kFormatVad) {
    m_readOnly = false;
    return;
  }
  m_fileLock = ShareLock(m_filePath);
  if (m_fileLock) m_lockedPath = m_filePath;
  if (m_fileLock || !platform::files::CFileLock::IsLockedElsewhere(m_filePath)) m_readOnly = false;
}

bool CQuestionnaireDocument::SaveQuestionnaire() {
  if (!m_workingCopy || m_filePath.empty()) return false;
  bool handled = false;
  if (!CheckFileBeforeSave(handled)) return handled;
  if (m_mode == 0) RefreshWorkingCopy();
  SyncRevisions();
  bool saved = false;
  switch (m_format) {
    case kFormatQex: saved = SaveQex(); break;
    case kFormatVad: saved = SaveVad(); break;
    case kFormatXml: saved = SaveXml(); break;
    default: saved = SaveQes(); break;
  }
  // Screens are edited on the working copy; the main questionnaire follows.
  if (saved && m_mode != 0) m_main->CopyScreenInformation(*m_workingCopy);
  if (saved) AfterSave();
  m_writtenStamp.clear();
  return saved;
}

// A new file is made beside the target and renamed over it once complete.
// An existing file is written in place in one transaction: other programs may
// hold it open and write interviews into it, and a copy would lose them. A
// failure rolls back, leaving the file and the flags as they were.
bool CQuestionnaireDocument::SaveQes() {
  CQuestionnaire& q = *m_workingCopy;
  const CModifiedFlags written = m_flags;
  auto writeParts = [&](CDBStructure& store) {
    bool ok = true;
    if (ok && written.m_questionnaire) ok = store.DoSaveQuestionnaire(q);
    if (ok && written.m_semiOpens) ok = store.DoSaveSemiOpens(q);
    if (ok && written.m_routings) ok = store.DoSaveFilters(q);
    if (ok && written.m_screens) ok = store.SauverEcrans(q);
    if (ok && written.m_webSettings) ok = store.SaveInternetSettings(q);
    if (ok && written.m_errorMessages) ok = store.SaveErrorMessages(q);
    if (ok) ok = store.SaveLastRevision(q);
    return ok;
  };
  if (m_createOnSave) {
    const std::string work = SiblingPath(m_filePath);
    if (work.empty()) {
      Show(kCannotWrite, m_filePath, m_silent);
      return false;
    }
    bool ok = false;
    std::string error;
    {
      CDBStructure store(work);
      ok = store.CreateDatabase(CQuestionnaire::kNewestFileVersion) && store.SaveAllRevisions(q) && writeParts(store);
      if (!ok) error = store.GetLastError();
      if (ok) m_writtenStamp = QuestionnairePartStamp(store.GetDatabase());
      store.Close();
    }
    if (ok && !platform::files::ReplaceFile(work, m_filePath, &error)) ok = false;
    if (!ok) {
      platform::files::RemoveFile(work);
      Show(error, m_silent);
      return false;
    }
  } else if (!SaveQesInPlace(writeParts)) {
    return false;
  }
  m_createOnSave = false;
  if (written.m_questionnaire || written.m_semiOpens) CreateMapQuestionResponseToDelete();
  // Only the parts that were written lose their flag; an edit made since
  // (none can be, on one thread) would keep its own.
  if (written.m_questionnaire) m_flags.m_questionnaire = false;
  if (written.m_semiOpens) m_flags.m_semiOpens = false;
  if (written.m_routings) m_flags.m_routings = false;
  if (written.m_screens) m_flags.m_screens = false;
  if (written.m_webSettings) m_flags.m_webSettings = false;
  if (written.m_errorMessages) m_flags.m_errorMessages = false;
  return true;
}

bool CQuestionnaireDocument::SaveQesInPlace(const std::function<bool(CDBStructure&)>& writeParts) {
  if (!platform::files::FileExists(m_filePath)) {
    Show(kCannotWrite, m_filePath, m_silent);
    return false;
  }
  CDBStructure store(m_filePath);
  if (!store.Open(false)) {
    Show(store.GetLastCase() != platform::jet::FailCase::kOther ? store.GetLastError() : FileError(store.GetLastError()),
         m_silent);
    return false;
  }
  platform::jet::Database& db = store.GetDatabase();
  bool ok = false;
  bool worded = false;  // the text names the file and says what to do
  std::string error;
  try {
    // The parts' own transactions nest in this one; a busy file waits for
    // the database's timeout, then fails here.
    db.BeginTrans();
    ok = writeParts(store);
    // The stamp of what is committed, read within the transaction: no other
    // program writes between the two, and the pages are in the cache.
    if (ok) m_writtenStamp = QuestionnairePartStamp(db);
    if (ok)
      db.CommitTrans();
    else
      db.Rollback();
    if (!ok) error = store.GetLastError();
    worded = !ok && store.GetLastCase() != platform::jet::FailCase::kOther;
  } catch (const std::exception& e) {
    ok = false;
    error = e.what();
    // The file held, read-only or full (the begin waits for another
    // program's lock): said in the user's words, naming the file.
    if (const auto* j = dynamic_cast<const platform::jet::JetError*>(&e);
        j && j->Case() != platform::jet::FailCase::kOther) {
      const bool french = CQuestionnaire::MessagesInFrench();
      error = platform::ui::FileFailureMessage(french, j->Case(), m_filePath, j->Holder(),
                                               french ? platform::jet::texts::FrenchDescription(*j) : j->Description());
      worded = true;
    }
    try {
      if (db.TransactionLevel() > 0) db.Rollback();
    } catch (...) {
    }
  }
  store.Close();
  if (!ok) Show(worded ? error : FileError(error), m_silent);
  return ok;
}

std::string CQuestionnaireDocument::FileError(const std::string& error) const {
  return m_filePath + ": " + error;
}

// A new campaign file is made beside and renamed; an existing one is written
// in place in one transaction, as the interviewing programs keep it open.
bool CQuestionnaireDocument::SaveVad() {
  if (!m_flags.AnyPart()) return true;
  if (!ConfirmCampaignLosses(*m_workingCopy)) return false;
  // The parts a campaign file cannot hold were agreed to be left out.
  if (!m_flags.m_questionnaire) {
    m_flags.ClearParts();
    return true;
  }
  const bool fresh = !platform::files::FileExists(m_filePath);
  const std::string target = fresh ? SiblingPath(m_filePath) : m_filePath;
  if (target.empty()) {
    Show(kCannotWrite, m_filePath, m_silent);
    return false;
  }
  std::string error;
  const auto keptQuestions = m_campaignQuestionIds;
  const auto keptResponses = m_campaignResponseIds;
  bool ok = WriteVadFile(target, *m_workingCopy, error, !fresh);
  if (ok && fresh && !platform::files::ReplaceFile(target, m_filePath, &error)) ok = false;
  if (!ok) {
    if (fresh) platform::files::RemoveFile(target);
    m_campaignQuestionIds = keptQuestions;
    m_campaignResponseIds = keptResponses;
    Show(FileError(error), m_silent);
    return false;
  }
  CreateMapQuestionResponseToDelete();
  m_flags.ClearParts();
  return true;
}

bool CQuestionnaireDocument::SaveXml() {
  CMarkup markup;
  m_workingCopy->GetQuestionsAsXML(markup, true, true);
  std::string error;
  if (!platform::files::WriteFileAtomic(m_filePath, CQuestionnaire::EncodeXMLFile(markup.GetDoc()), &error)) {
    Show(error, m_silent);
    return false;
  }
  m_flags.ClearParts();
  return true;
}

bool CQuestionnaireDocument::SaveQex() {
  const std::string folder = GetTempFolder();
  GatherResources(folder, *m_workingCopy);
  if (!m_workingCopy->SaveToExchangeFormat(m_filePath, folder)) {
    Show(m_workingCopy->GetLastError(), m_silent);
    return false;
  }
  m_flags.ClearParts();
  m_flags.m_screensVerified = false;
  return true;
}

void CQuestionnaireDocument::SyncRevisions() {
  if (!m_main || !m_workingCopy || m_workingCopy.get() == m_main.get()) return;
  m_workingCopy->DeleteRevisions();
  for (int i = 0; i < m_main->GetRevisionCount(); ++i)
    m_workingCopy->AddRevision(std::make_unique<CRevision>(m_main->GetRevision(i)));
}

bool CQuestionnaireDocument::ExportWorkingCopy(const std::string& path) {
  if (!m_workingCopy) return false;
  if (m_mode == 0) RefreshWorkingCopy();
  SyncRevisions();
  return m_workingCopy->SaveToExchangeFormat(path, CQuestionnaire::GetTempFolderOfFile(path));
}

bool CQuestionnaireDocument::ChangeFilePath(const std::string& path, bool silent) {
  if (!m_main || path.empty()) return false;
  m_suggestedPath.clear();
  m_silent = silent;
  if (m_unwritable && path != m_filePath) {
    // Written elsewhere; still read-only for a newer version's file or
    // while another Duvodi holds this one.
    m_unwritable = false;
    if (!m_newerFile && (m_fileLock || !platform::files::CFileLock::IsLockedElsewhere(m_filePath))) m_readOnly = false;
  }
  if (m_newerFile && path != m_filePath) {
    // Written elsewhere, in this program's version; read-only only for the
    // version when the file's lock is ours.
    m_newerFile = false;
    if (m_fileLock) m_readOnly = false;
    m_main->SetNewestFileVersion();
    if (m_workingCopy) m_workingCopy->SetNewestFileVersion();
  }
  // The file there is replaced whole by the next save; its stamp comes then.
  m_hasFileStamp = false;
  m_filePath = path;
  m_fileName = fs::path(path).stem().string();
  m_main->SetName(m_fileName);
  if (m_workingCopy) m_workingCopy->SetName(m_fileName);
  m_format = GetFileFormat(path);
  if (m_workingCopy) {
    // Ids of the old file mean nothing in the new one: everything is written afresh.
    for (int i = 0; i < m_workingCopy->GetNbreEcran(); ++i) m_workingCopy->GetAdrEcran(i)->m_databaseId = 0;
    for (int i = 0; i < m_workingCopy->GetNbreFiltre(); ++i) m_workingCopy->GetAdrFiltre(i)->m_databaseId = -1;
  }
  // The new file holds nothing yet, so nothing in it is to be deleted.
  if (m_main) m_main->ClearMapQuestionResponseToDelete();
  if (m_workingCopy) m_workingCopy->ClearMapQuestionResponseToDelete();
  if (m_format != kFormatQex && m_workingCopy) GatherResources(platform::files::FolderOf(path), *m_workingCopy);
  DeleteTempFolder();
  m_createOnSave = m_format == kFormatQes;
  m_campaignLossesAccepted = false;
  if (m_format == kFormatVad) {
    // Every question and response goes into the new campaign file.
    m_campaignQuestionIds.clear();
    m_campaignResponseIds.clear();
  }
  m_flags.SetAllParts();
  m_dataInFile = false;
  m_main->SetNewestFileVersion();
  if (m_workingCopy) m_workingCopy->SetNewestFileVersion();
  return true;
}

void CQuestionnaireDocument::GatherResources(const std::string& folder, CQuestionnaire& q) {
  std::vector<CMediaResource*> resources;
  for (int i = 0; i < q.GetResourceCount(); ++i) resources.push_back(q.GetAdrResource(i));
  std::vector<std::string> allowed;
  if (!m_filePath.empty()) allowed.push_back(platform::files::FolderOf(fs::absolute(m_filePath).string()));
  if (!m_tempFolder.empty()) allowed.push_back(m_tempFolder);
  std::vector<std::string> refused;
  GatherResourceFiles(folder, resources, allowed, refused);
  for (const std::string& path : refused)
    Show(kResourceOutside, path, m_silent);
}

}  // namespace duvodi
