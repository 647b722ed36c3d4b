#include "tools/datastore/InvertedDB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "nuvcmn/Question.h"
#include "platform/files/Files.h"

namespace nuvratools {

namespace {

std::string PathText(const std::vector<std::int32_t>& codes) {
  std::string s;
  for (std::int32_t c : codes) s += ";" + std::to_string(c);
  return s;
}

std::vector<std::int32_t> OneCode(std::int32_t code) {
  return code == -1 ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{code};
}

bool IsDigits(const std::string& s, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The whole of `name` inside the folder open as `folder`.
bool ReadFileIn(int folder, const std::string& name, const std::string& path, std::string& bytes,
                std::string& error, bool& missing) {
  bytes.clear();
  missing = false;
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    error = "Cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "Cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace

void (*CInvertedDB::g_afterVectorRead)(const std::string&) = nullptr;

CInvertedDB::CInvertedDB(const std::string& surveyPath, std::int32_t mode)
    : m_folder(FolderOf(surveyPath)), m_mode(mode) {}

CInvertedDB::~CInvertedDB() { ReleaseFolder(); }

void CInvertedDB::HoldFolder() {
  ReleaseFolder();
  m_holding = true;
  m_held = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st{};
  if (m_held >= 0 && ::fstat(m_held, &st) == 0) {
    m_heldDevice = st.st_dev;
    m_heldInode = st.st_ino;
  } else if (m_held >= 0) {
    ::close(m_held);
    m_held = -1;
  }
}

void CInvertedDB::ReleaseFolder() {
  if (m_held >= 0) ::close(m_held);
  m_held = -1;
  m_holding = false;
}

bool CInvertedDB::HeldFolderIsLive() const {
  if (!m_holding) return true;
  struct stat st{};
  const bool there = ::stat(m_folder.c_str(), &st) == 0;
  // No folder at all, unless a swap has the live one aside for a moment.
  if (m_held < 0) return !there && !platform::files::FolderExists(AsideFolderOf(m_folder));
  // The descriptor keeps the inode, so its number cannot be reused meanwhile.
  return there && st.st_dev == m_heldDevice && st.st_ino == m_heldInode;
}

bool CInvertedDB::FileInFolder(const std::string& path) const {
  const std::string prefix = m_folder + "/";
  if (m_held < 0 || path.compare(0, prefix.size(), prefix) != 0)
    return platform::files::FileExists(path);
  struct stat st{};
  return ::fstatat(m_held, path.c_str() + prefix.size(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

bool CInvertedDB::ReadImage(const std::string& path, std::string& image, bool& compressed) {
  const std::string prefix = m_folder + "/";
  bool ok = false;
  m_lastImagePath = path;
  m_lastImageMissing = false;
  if (m_held < 0 || path.compare(0, prefix.size(), prefix) != 0) {
    ok = CVectorVirtual::OpenVectorFile(path, image, compressed, m_lastError);
    m_lastImageMissing = !ok && !platform::files::FileExists(path);
  } else {
    std::string bytes;
    ok = ReadFileIn(m_held, path.substr(prefix.size()), path, bytes, m_lastError, m_lastImageMissing) &&
         CVectorVirtual::DecodeVectorFile(std::move(bytes), image, compressed, m_lastError);
  }
  if (g_afterVectorRead) g_afterVectorRead(path);
  return ok;
}

bool CInvertedDB::ReadVectorFile(const std::string& path, CVectorLong& v) {
  std::string image;
  bool compressed = false;
  return ReadImage(path, image, compressed) && v.FromImage(image, m_lastError);
}

bool CInvertedDB::ReadVectorFile(const std::string& path, CVectorNumeric& v) {
  std::string image;
  bool compressed = false;
  return ReadImage(path, image, compressed) && v.FromImage(image, m_lastError);
}

bool CInvertedDB::ReadVectorFile(const std::string& path, CVectorOpen& v) {
  std::string image;
  bool compressed = false;
  return ReadImage(path, image, compressed) && v.FromImage(image, m_lastError);
}

std::string CInvertedDB::FolderOf(const std::string& surveyPath) {
  std::size_t slash = surveyPath.find_last_of('/');
  std::size_t dot = surveyPath.find_last_of('.');
  bool threeLetters = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                      surveyPath.size() - dot == 4;
  if (threeLetters) return surveyPath.substr(0, dot + 1) + "dat";
  return surveyPath + ".dat";
}

void CInvertedDB::SettleSwap(const std::string& live) {
  const std::string aside = AsideFolderOf(live);
  if (!platform::files::FolderExists(aside)) return;
  if (platform::files::FolderExists(live))
    platform::files::RemoveFolder(aside);
  else
    platform::files::ReplaceFile(aside, live);
}

void CInvertedDB::SettleSurveySwap(const std::string& surveyPath) {
  const std::string live = FolderOf(surveyPath), pendingFile = PendingFileOf(surveyPath);
  const std::string pendingFolder = PendingFolderOf(live), aside = AsideFolderOf(live);
  if (platform::files::FileExists(pendingFile)) {
    if (platform::files::FolderExists(pendingFolder)) {
      if (platform::files::FolderExists(live)) {
        platform::files::RemoveFolder(aside);
        if (!platform::files::ReplaceFile(live, aside)) return;
      }
      if (!platform::files::ReplaceFile(pendingFolder, live)) return;
    }
    if (!platform::files::ReplaceFile(pendingFile, surveyPath)) return;
  } else {
    platform::files::RemoveFolder(pendingFolder);  // a build killed before it was complete
  }
  SettleSwap(live);
}

bool CInvertedDB::CreateFolder() {
  platform::files::CreateFolders(m_folder);
  return true;
}

bool CInvertedDB::WriteStoreHeader(std::int32_t interviewCount) {
  std::string bytes(8, '\0');
  std::uint32_t c = static_cast<std::uint32_t>(interviewCount), m = static_cast<std::uint32_t>(m_mode);
  for (int i = 0; i < 4; ++i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
    bytes[static_cast<std::size_t>(4 + i)] = static_cast<char>((m >> (8 * i)) & 0xFF);
  }
  std::string error;
  if (!platform::files::WriteFileAtomic(GetMainPath(), bytes, &error)) {
    m_lastError = error.empty() ? "cannot write " + GetMainPath() : error;
    return false;
  }
  return true;
}

void CInvertedDB::DeleteStoreHeader() {
  SettleSwap(m_folder);  // a folder left aside would come back with its header
  platform::files::RemoveFile(GetMainPath());
}

bool CInvertedDB::ReadStoreHeader(const std::string& surveyPath, std::int32_t& count, std::int32_t& mode) {
  count = 0;
  mode = 0;
  SettleSurveySwap(surveyPath);
  std::string bytes;
  if (!platform::files::ReadFile(FolderOf(surveyPath) + "/Nuvra.dat", bytes)) {
    mode = kModeCompressed;
    return false;
  }
  auto get = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)])) << (8 * i);
    return static_cast<std::int32_t>(v);
  };
  if (bytes.size() >= 4) count = get(0);
  if (bytes.size() >= 8) mode = get(4);
  if (mode == 0) mode = kModeSplit;
  return true;
}

std::string CInvertedDB::GetResponseVectorPath(const CQuestion& q, std::int32_t width, std::int32_t code) const {
  return GetResponseVectorPathAtLevels(q, width, OneCode(code));
}

std::string CInvertedDB::GetResponseVectorPathAtLevels(const CQuestion& q, std::int32_t width,
                                                       const std::vector<std::int32_t>& codes) const {
  std::string id = std::to_string(q.GetCodeQuestion());
  if (m_mode != kModeSplit) return m_folder + "/mod" + id + ".dat";
  return m_folder + "/mod" + id + PathText(codes) + "." + std::to_string(width);
}

std::string CInvertedDB::GetNumericVectorPath(const CQuestion& q, const std::vector<std::int32_t>& codes) const {
  std::string id = std::to_string(q.GetCodeQuestion());
  if (m_mode != kModeSplit) return m_folder + "/num" + id + ".dat";
  return m_folder + "/num" + id + PathText(codes) + ".1";
}

std::string CInvertedDB::GetOpenVectorPath(const CQuestion& q, const std::vector<std::int32_t>& codes) const {
  std::string id = std::to_string(q.GetCodeQuestion());
  if (m_mode != kModeSplit) return m_folder + "/ope" + id + ".dat";
  return m_folder + "/ope" + id + PathText(codes) + ".1";
}

std::string CInvertedDB::GetLevelIdVectorPath(std::int32_t questionId, std::int32_t width) const {
  std::string id = std::to_string(questionId);
  if (m_mode != kModeSplit) return m_folder + "/lvl" + id + ".dat";
  return m_folder + "/lvl" + id + "." + std::to_string(width - 1);
}

std::string CInvertedDB::GetSystemVectorPath(std::int16_t number) const {
  return m_folder + "/Syst" + std::to_string(number) + ".dat";
}

bool CInvertedDB::IsStoreFileName(const std::string& name) {
  if (name == "Nuvra.dat") return true;
  if (name.rfind("Syst", 0) == 0) return name.size() > 8 && IsDigits(name, 4, name.size() - 4) &&
                                        name.compare(name.size() - 4, 4, ".dat") == 0;
  for (const char* prefix : {"lvl", "mod", "num", "ope"}) {
    if (name.rfind(prefix, 0) != 0) continue;
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot <= 3) return false;
    std::string suffix = name.substr(dot + 1);
    if (suffix != "dat" && !IsDigits(suffix, 0, suffix.size())) return false;
    // The id, then ";code" pieces.
    std::size_t at = 3;
    std::size_t end = name.find(';', at);
    if (end == std::string::npos || end > dot) end = dot;
    if (!IsDigits(name, at, end)) return false;
    while (end < dot) {
      at = end + 1;
      std::size_t next = name.find(';', at);
      if (next == std::string::npos || next > dot) next = dot;
      std::size_t digits = at < next && name[at] == '-' ? at + 1 : at;
      if (!IsDigits(name, digits, next)) return false;
      end = next;
    }
    return true;
  }
  return false;
}

std::int32_t CInvertedDB::ResponseLimit(const CQuestion& q) {
  return q.GetNbreModaliteIncludingLinkedQuestions() + 1 + (q.EstSemiOuverte() ? 1 : 0) + (q.m_allowDK ? 1 : 0);
}

bool CInvertedDB::ReadLevelIdVector(std::int32_t questionId, std::int32_t width, CVectorLevelID& v) {
  m_lastReadPath = GetLevelIdVectorPath(questionId, width);
  std::string image;
  bool compressed = false;
  return ReadImage(m_lastReadPath, image, compressed) && v.FromImage(image, !compressed, m_lastError);
}

bool CInvertedDB::ReadResponseVector(const CQuestion& q, CVectorResponse& v, std::int32_t code) {
  m_lastReadPath = GetResponseVectorPath(q, q.GetNbMaxReponse(), code);
  std::string image;
  bool compressed = false;
  return ReadImage(m_lastReadPath, image, compressed) && v.FromImage(image, ResponseLimit(q), m_lastError);
}

bool CInvertedDB::ReadLoopResponseVector(const CQuestion& q, CVectorResponse& v, std::int32_t code) {
  m_lastReadPath = GetResponseVectorPath(q, 1, code);
  std::string image;
  bool compressed = false;
  return ReadImage(m_lastReadPath, image, compressed) && v.FromImage(image, ResponseLimit(q), m_lastError);
}

bool CInvertedDB::ReadNumericVector(const CQuestion& q, CVectorNumeric& v, std::int32_t code) {
  m_lastReadPath = GetNumericVectorPath(q, OneCode(code));
  return ReadVectorFile(m_lastReadPath, v);
}

bool CInvertedDB::ReadOpenVector(const CQuestion& q, CVectorOpen& v, std::int32_t code) {
  m_lastReadPath = GetOpenVectorPath(q, OneCode(code));
  return ReadVectorFile(m_lastReadPath, v);
}

bool CInvertedDB::WriteLevelIdVector(std::int32_t questionId, std::int32_t width, const CVectorLevelID& v) {
  return v.Write(GetLevelIdVectorPath(questionId, width), m_mode, m_lastError);
}

bool CInvertedDB::WriteResponseVectorAtLevels(const CQuestion& q, const CVectorResponse& v,
                                              const std::vector<std::int32_t>& codes) {
  return v.Write(GetResponseVectorPathAtLevels(q, v.GetWidth(), codes), m_mode, m_lastError);
}

bool CInvertedDB::WriteResponseVectorAtLevel(const CQuestion& q, const CVectorResponse& v, std::int32_t code) {
  return WriteResponseVectorAtLevels(q, v, OneCode(code));
}

bool CInvertedDB::WriteLoopResponseVector(const CQuestion& q, const CVectorResponse& v) {
  return v.Write(GetResponseVectorPath(q, 1, -1), m_mode, m_lastError);
}

bool CInvertedDB::WriteNumericVectorAtLevels(const CQuestion& q, const CVectorNumeric& v,
                                             const std::vector<std::int32_t>& codes) {
  return v.Write(GetNumericVectorPath(q, codes), m_mode, m_lastError);
}

bool CInvertedDB::WriteNumericVectorAtLevel(const CQuestion& q, const CVectorNumeric& v, std::int32_t code) {
  return WriteNumericVectorAtLevels(q, v, OneCode(code));
}

bool CInvertedDB::WriteOpenVectorAtLevels(const CQuestion& q, const CVectorOpen& v,
                                          const std::vector<std::int32_t>& codes) {
  return v.Write(GetOpenVectorPath(q, codes), m_mode, m_lastError);
}

bool CInvertedDB::WriteOpenVectorAtLevel(const CQuestion& q, const CVectorOpen& v, std::int32_t code) {
  return WriteOpenVectorAtLevels(q, v, OneCode(code));
}

}  // namespace nuvratools
