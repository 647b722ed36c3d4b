// What the data tools ask of an interview: slots by loop items, iterations
// made consistent with their loops, response positions as codes, and the
// data file's name once completed.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"

// Turns requests from data tools into slot indexes, file names, resource contents and parameter
// values, working on one interview's slots and questionnaire. Slots form a tree through m_parent,
// and a slot's descendants follow it directly in m_reponses, which is what lets an iteration be
// cleared as one index range. The preparing lookup builds on the plain one and then repairs the
// loops above the slot it found. Lookups signal failure by -1, false or an empty string, while
// renaming and resource reading also leave a reason in m_lastError.
int CMasqueSaisie::FindLoopResponse(int questionIndex, const CListe& codes, const CListe& loops) const {
  if (!m_questionnaire || questionIndex < 0 || questionIndex >= m_questionnaire->GetNbreQuestion()) return -1;
  CListe own;
  m_questionnaire->IsQuestionInLoop(questionIndex, own);
  // Each enclosing loop needs one code; loops is checked for its length alone and does not affect
  // the search.
  if (codes.size() != own.size() || (!loops.empty() && loops.size() != own.size())) return -1;
  const std::int32_t id = m_questionnaire->GetQuestion(questionIndex).GetCodeQuestion();
  if (own.empty()) return TrouverCodeQuestion(id, 2, -1);
  // Callers give the innermost loop's code first, so the list is reversed: {2, 5} becomes {5, 2},
  // with 5 for the outer loop.
  std::vector<std::int32_t> outermostFirst(codes.rbegin(), codes.rend());
  return FindResponse(id, outermostFirst);
}

// Finds the slot, then climbs its parents so that the iterations around it count as chosen. The
// slot's own answer is left alone, and a failed lookup changes nothing.
int CMasqueSaisie::FindAndPrepareResponse(int questionIndex, const CListe& codes, const CListe& loops) {
  int slot = FindLoopResponse(questionIndex, codes, loops);
  if (slot < 0) return -1;
  for (int p = m_reponses[static_cast<std::size_t>(slot)].m_parent; p >= 0;
       p = m_reponses[static_cast<std::size_t>(p)].m_parent) {
    CReponse& it = m_reponses[static_cast<std::size_t>(p)];
    if (!it.m_isIteration) continue;
    CReponse& loop = m_reponses[static_cast<std::size_t>(it.m_parent)];
    // The code is added once at most: for iteration 3, a loop holding {1, 2} becomes {1, 2, 3},
    // and a second call leaves it so.
    if (std::find(loop.m_codes.begin(), loop.m_codes.end(), it.m_iterationCode) == loop.m_codes.end()) {
      loop.m_codes.push_back(it.m_iterationCode);
      loop.m_state = CReponse::kStored;
    }
    // An iteration that already has a readable answer keeps it; otherwise it stores its own code
    // as its answer.
    if (!it.EstTypeReponseLisible()) {
      it.m_state = CReponse::kStored;
      it.m_codes.assign(1, it.m_iterationCode);
    }
  }
  return slot;
}

// Replaces positions by codes in place. With response codes {10, 20, 30}, 2 becomes 20, while 0, 4
// and 2.5 become kNotSet.
void CMasqueSaisie::TransformReponseOrderIntoCode(int slot, std::vector<double>& values) const {
  const CQuestion* q = nullptr;
  if (m_questionnaire && slot >= 0 && slot < GetNbreReponse()) {
    int qi = m_reponses[static_cast<std::size_t>(slot)].m_questionIndex;
    if (qi >= 0 && qi < m_questionnaire->GetNbreQuestion()) q = &m_questionnaire->GetQuestion(qi);
  }
  // Without a question the count is 0, so no value passes the range test below and q is not
  // dereferenced.
  const int count = q ? q->GetNbreModalite() : 0;
  for (double& v : values) {
    // Only whole positions 1..count name a response.
    if (std::isfinite(v) && v >= 1 && v <= count && v == std::floor(v))
      v = q->GetModalite(static_cast<int>(v) - 1).GetCode();
    else
      v = nuv::kNotSet;
  }
}

// Returns true when the parent loop still selects this iteration. Otherwise the iteration and its
// descendants are emptied and marked skipped; false also comes back, with nothing changed, for a
// bad slot or one that is not an iteration.
bool CMasqueSaisie::CheckIterationSkip(int slot, CListe* changed) {
  if (slot < 0 || slot >= GetNbreReponse()) return false;
  CReponse& it = m_reponses[static_cast<std::size_t>(slot)];
  if (!it.m_isIteration || it.m_parent < 0) return false;
  const CReponse& loop = m_reponses[static_cast<std::size_t>(it.m_parent)];
  bool selected = !loop.EstTypeReponseSautee() &&
                  std::find(loop.m_codes.begin(), loop.m_codes.end(), it.m_iterationCode) != loop.m_codes.end();
  if (selected) return true;
  // m_childCount has to cover all descendants, not just direct children: slot 10 with a count of 4
  // clears slots 10 to 14.
  for (int s = slot; s <= slot + it.m_childCount; ++s) {
    CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    // Slots already skipped and empty are passed over, so a repeated call reports no change and
    // does not set m_modified.
    if (r.m_state == CReponse::kSkipped && r.m_codes.empty() && r.m_text.empty()) continue;
    r.m_state = CReponse::kSkipped;
    r.m_codes.clear();
    r.m_text.clear();
    // The kept copy of the answer is dropped too, or the walk could put it back into the slot
    // later. m_typed may be shorter than m_reponses, hence the size test.
    if (static_cast<std::size_t>(s) < m_typed.size()) m_typed[static_cast<std::size_t>(s)].known = false;
    if (changed) changed->push_back(s);
    m_modified = 1;
  }
  return false;
}

// Number 12 gives intvw12.dat while in progress and intvw12c.dat once completed.
std::string CMasqueSaisie::DataFileName(std::int32_t fileNumber, bool completed) {
  return "intvw" + std::to_string(fileNumber) + (completed ? "c.dat" : ".dat");
}

bool CMasqueSaisie::Save(std::int32_t fileNumber) const {
  const std::filesystem::path folder = m_directory.empty() ? std::filesystem::path(".") : std::filesystem::path(m_directory);
  return Save((folder / DataFileName(fileNumber, false)).string());
}

bool CMasqueSaisie::RenameAsCompleted(std::int32_t fileNumber, bool undo) {
  namespace fs = std::filesystem;
  const fs::path folder = m_directory.empty() ? fs::path(".") : fs::path(m_directory);
  // undo swaps the two names: false goes from intvw12.dat to intvw12c.dat, true goes back.
  const fs::path from = folder / DataFileName(fileNumber, undo);
  const fs::path to = folder / DataFileName(fileNumber, !undo);
  std::error_code ec;
  // rename(2) replaces the target in one step: no moment without a file.
  fs::rename(from, to, ec);
  if (ec) {
    m_lastError = "Cannot rename " + from.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// ---- Resources and page parameters ---------------------------------------------------------

std::string CMasqueSaisie::GetResourceUrl(int index) {
  if (!m_questionnaire || index < 0 || index >= m_questionnaire->GetResourceCount()) return {};
  const CMediaResource& r = m_questionnaire->GetResource(index);
  if (!r.GetURL().empty()) return r.GetURL();
  // The two strings are joined with nothing between them, so m_resourcePath has to end with its
  // own separator.
  return m_resourcePath + r.GetFileName();
}

// A test path in the options wins over the interview's own. When both are empty, path is still
// overwritten and the result is false.
bool CMasqueSaisie::RetrieveResourcePath(const CInternetOptions* options, std::string& path) {
  if (options && !options->ResourceTestPath.empty()) {
    path = options->ResourceTestPath;
    return true;
  }
  path = m_resourcePath;
  return !path.empty();
}

namespace {

// Text as UTF-8: a UTF-8 mark dropped, UTF-16 (with its mark) converted.
std::string TextAsUtf8(std::string bytes) {
  auto starts = [&](const char* mark, std::size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
  if (starts("\xEF\xBB\xBF", 3)) return bytes.substr(3);
  bool le = starts("\xFF\xFE", 2), be = starts("\xFE\xFF", 2);
  if (!le && !be) return bytes;
  std::u16string units;
  // Starts after the two-byte mark; an odd last byte is dropped because it makes no full unit.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    // The unsigned casts stop bytes above 0x7F from being sign-extended. Little-endian E9 00 and
    // big-endian 00 E9 both give 0x00E9.
    auto lo = static_cast<unsigned char>(bytes[i + (le ? 0 : 1)]);
    auto hi = static_cast<unsigned char>(bytes[i + (le ? 1 : 0)]);
    units.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return CStaticTools::ToUTF8(std::u16string_view(units));
}

}  // namespace

// Looks on disk first, then among the resources the questionnaire holds in memory. content is
// emptied at the start, so it stays empty on failure.
bool CMasqueSaisie::ReadResourceFile(const std::string& name, bool binary, std::string& content) {
  namespace fs = std::filesystem;
  content.clear();
  // Normalising first brings a climbing name's ".." to the front, where the test below sees it:
  // "a/../../x" becomes "../x", while "a/../b" is simply "b".
  const fs::path relative = fs::path(name).lexically_normal();
  if (name.empty() || relative.is_absolute() || relative.has_root_name() || relative.empty() ||
      *relative.begin() == "..") {
    m_lastError = "Refused file name: " + name;
    return false;
  }
  std::string bytes;
  bool found = false;
  if (!m_resourcePath.empty()) {
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(fs::path(m_resourcePath), ec);
    const fs::path file = ec ? fs::path() : fs::weakly_canonical(folder / relative, ec);
    // Links inside the folder may not lead out of it either.
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    const bool inside = !ec && f == folder.end();
    // A failed size query sets ec, and the next test then passes over the disk file.
    std::uintmax_t size = inside ? fs::file_size(file, ec) : 0;
    if (inside && !ec && fs::is_regular_file(file, ec)) {
      // Tested before reading, so an oversized file is not loaded; it ends the call without trying
      // the copies in memory.
      if (size > kMaxScriptFile) {
        m_lastError = "File too large: " + name;
        return false;
      }
      found = platform::files::ReadFile(file.string(), bytes);
    }
  }
  if (!found && m_questionnaire) {
    for (int i = 0; i < m_questionnaire->GetResourceCount() && !found; ++i) {
      const CMediaResource& r = m_questionnaire->GetResource(i);
      // The comparison is exact and uses forward slashes, so "media/./a.txt" matches a resource
      // named "media/a.txt".
      if (r.HasMemory() && r.GetFileName() == relative.generic_string()) {
        bytes = r.GetMemory();
        found = true;
      }
    }
  }
  if (!found) {
    m_lastError = "Cannot read " + name;
    return false;
  }
  // Copies from memory have not been measured yet, and a disk file may have grown since its size
  // was taken.
  if (bytes.size() > kMaxScriptFile) {
    m_lastError = "File too large: " + name;
    return false;
  }
  content = binary ? CStaticTools::EncodeFromBinary(bytes) : TextAsUtf8(std::move(bytes));
  return true;
}

// Searches the web identity, then the web capabilities, then the interview's header fields, so a
// pair in the web texts hides a header field of the same name. value is untouched when nothing
// matches.
bool CMasqueSaisie::GetParameter(std::string_view name, std::string& value) const {
  auto fromPairs = [&](const std::string& text) {
    std::size_t i = 0;
    while (i <= text.size()) {
      std::size_t end = text.find_first_of("&;", i);
      if (end == std::string::npos) end = text.size();
      std::string_view pair(text.data() + i, end - i);
      // Only the first '=' splits the pair: "a=b=c" gives "b=c" for a. A pair with an empty value
      // still counts as found.
      std::size_t eq = pair.find('=');
      if (eq != std::string_view::npos && CStaticTools::EqualsNoCase(CStaticTools::Trim(pair.substr(0, eq)), name)) {
        value = CStaticTools::Trim(pair.substr(eq + 1));
        return true;
      }
      i = end + 1;
    }
    return false;
  };
  // Without this an empty name would match a pair such as "=x".
  if (name.empty()) return false;
  if (fromPairs(m_webIdentity) || fromPairs(m_webCapabilities)) return true;
  auto number = [](long long v) { return std::to_string(v); };
  const std::pair<const char*, std::string> header[] = {
      {"AgentName", m_agentName},        {"AgentId", number(m_agentId)},
      {"IntvwId", number(m_interviewId)}, {"CallID", number(m_callId)},
      {"Seed", number(m_seed)},           {"IPAddress", m_ipAddress},
      {"Language", number(m_language)},   {"Browser", GetBrowser()},
      {"GUID", m_guid},                   {"Password", m_password},
      {"Mode", number(m_mode)},           {"ResolutionX", number(m_resolutionX)},
      {"ResolutionY", number(m_resolutionY)}, {"Completed", number(m_completed)},
  };
  for (const auto& [key, v] : header)
    if (CStaticTools::EqualsNoCase(key, name)) {
      value = v;
      return true;
    }
  return false;
}
