// The interview's XML body, its archive form and the interview data file.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/script/Numbers.h"
#include "platform/files/Files.h"

namespace {

// The interview file's version (negative first number = minus the version).
// 511 added the walk state after the slots.
constexpr std::int32_t kInterviewFileVersion = 511;
// The first version that carries the walk state, tested by Serialize in both directions. It has to
// stay at 511 when kInterviewFileVersion moves on, or the walk state in files of version 511 would
// no longer be read.
constexpr std::int32_t kWalkStateVersion = 511;
// Block 2 added the script generator's state; block 1 reads with the
// generator drawn afresh from the seed.
constexpr std::int32_t kWalkStateBlock = 2;

// Each code is followed by a semicolon, the last one too: 3 and 7 give "3;7;". An empty list gives
// empty text.
std::string JoinCodes(const std::vector<std::int32_t>& codes) {
  std::string s;
  for (std::int32_t c : codes) s += std::to_string(c) + ";";
  return s;
}

std::vector<std::int32_t> SplitCodes(const std::string& text) {
  std::vector<std::int32_t> out;
  CStaticTools::LireChaineSeparateurLong(text, ';', out);
  return out;
}

std::string Real(double v) {
  // 17 significant digits are what a double needs to come back from text unchanged.
  return nuvnum::Format(v, 17);
}

void WriteTime(CArchiveVersion& ar, const CInterviewTime& t) { ar << t.m_status << t.m_date; }
void ReadTime(CArchiveVersion& ar, CInterviewTime& t) { ar >> t.m_status >> t.m_date; }

}  // namespace

// Replaces whatever the document held. The header becomes attributes of the root and each slot
// worth keeping becomes one Answer element. Neither the current position nor the walk state is
// written here; only the archive form carries them.
void CMasqueSaisie::ToXml(CMarkup& xml, bool) const {
  xml = CMarkup();
  xml.AddElem("Interview");
  xml.SetAttrib("Seed", std::to_string(m_seed));
  xml.SetAttrib("AgentId", std::to_string(m_agentId));
  if (!m_agentName.empty()) xml.SetAttrib("AgentName", m_agentName);
  xml.SetAttrib("InterviewId", std::to_string(m_interviewId));
  xml.SetAttrib("CallId", std::to_string(m_callId));
  xml.SetAttrib("Completed", m_completed ? "1" : "0");
  xml.SetAttrib("Start", Real(m_startTime.m_date));
  xml.SetAttrib("StartStatus", std::to_string(m_startTime.m_status));
  xml.SetAttrib("End", Real(m_endTime.m_date));
  xml.SetAttrib("EndStatus", std::to_string(m_endTime.m_status));
  if (!m_ipAddress.empty()) xml.SetAttrib("IPAddress", m_ipAddress);
  xml.SetAttrib("Language", std::to_string(m_language));
  for (int s = 0; s < GetNbreReponse(); ++s) {
    const CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    // Iteration slots are left out because FromXml rebuilds them from the codes of their loop.
    // Without a questionnaire only the header is written, since answers are identified by question
    // code.
    if (r.m_isIteration || r.m_questionIndex < 0 || !m_questionnaire) continue;
    // A slot not reached is dropped only when it is also empty: one that still holds text, codes
    // or a duration is written.
    if (r.m_state == CReponse::kNotReached && r.m_text.empty() && r.m_codes.empty() &&
        r.m_duration == 0)
      continue;
    // The question code alone does not identify a slot inside a loop, where the same question has
    // one slot per iteration; the keys tell them apart.
    std::vector<std::int32_t> keys;
    GetLoopKeys(s, keys);
    xml.AddChildElem("Answer");
    xml.SetChildAttrib(
        "Question",
        std::to_string(m_questionnaire->GetQuestion(r.m_questionIndex).GetCodeQuestion()));
    if (!keys.empty()) xml.SetChildAttrib("Keys", JoinCodes(keys));
    xml.SetChildAttrib("State", std::to_string(r.m_state));
    if (!r.m_codes.empty()) xml.SetChildAttrib("Codes", JoinCodes(r.m_codes));
    if (!r.m_text.empty()) xml.SetChildAttrib("Text", r.m_text);
    if (r.m_duration != 0) xml.SetChildAttrib("Duration", std::to_string(r.m_duration));
  }
}

// Returns false only when the root element is missing or Creer fails. Other problems are added to
// the error list and reading goes on, so a caller can get true together with errors.
bool CMasqueSaisie::FromXml(CMarkup& xml, std::vector<std::string>& errors) {
  xml.ResetPos();
  if (!xml.FindElem("Interview")) {
    errors.push_back("The document holds no interview.");
    return false;
  }
  auto number = [&](const char* name) -> long {
    long v = 0;
    // A missing attribute counts as 0 without an error; text that is not a number is reported but
    // does not stop the reading.
    std::string t = xml.GetAttrib(name);
    if (!t.empty() && !CStaticTools::EstLong(t, v))
      errors.push_back(std::string("Bad value of ") + name + ": " + t);
    return v;
  };
  // Has to come before the answers are read: it lays out the slots in which FindResponse looks for
  // their places.
  if (!Creer(static_cast<std::int32_t>(number("Seed")))) {
    errors.push_back(m_lastError);
    return false;
  }
  m_agentId = static_cast<std::int32_t>(number("AgentId"));
  m_agentName = xml.GetAttrib("AgentName");
  m_interviewId = static_cast<std::int32_t>(number("InterviewId"));
  m_callId = static_cast<std::int32_t>(number("CallId"));
  m_completed = number("Completed") != 0 ? 1 : 0;
  m_startTime = {CStaticTools::ToDouble(xml.GetAttrib("Start")),
                 static_cast<std::int32_t>(number("StartStatus"))};
  m_endTime = {CStaticTools::ToDouble(xml.GetAttrib("End")),
               static_cast<std::int32_t>(number("EndStatus"))};
  m_ipAddress = xml.GetAttrib("IPAddress");
  // A language is a positive locale id: a negative one would be written back
  // as a number no reader takes.
  const long language = number("Language");
  if (language < 0) errors.push_back("Bad value of Language: " + xml.GetAttrib("Language"));
  m_language = language < 0 ? 0 : static_cast<std::uint32_t>(language);
  while (xml.FindChildElem("Answer")) {
    long id = 0, state = 0, duration = 0;
    CStaticTools::EstLong(xml.GetChildAttrib("Question"), id);
    CStaticTools::EstLong(xml.GetChildAttrib("State"), state);
    CStaticTools::EstLong(xml.GetChildAttrib("Duration"), duration);
    // The slot is found by question code and loop keys, not by its index in the array. An answer
    // without a place in this questionnaire is reported and skipped, and the others are still
    // read.
    int slot = FindResponse(static_cast<std::int32_t>(id), SplitCodes(xml.GetChildAttrib("Keys")));
    if (slot < 0) {
      errors.push_back("No position for the answer of question " + std::to_string(id) + " (" +
                       xml.GetChildAttrib("Keys") + ").");
      continue;
    }
    CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
    r.m_state = static_cast<std::int16_t>(state);
    r.m_codes = SplitCodes(xml.GetChildAttrib("Codes"));
    r.m_text = xml.GetChildAttrib("Text");
    r.m_duration = static_cast<std::int32_t>(duration);
    if (m_questionnaire->GetQuestion(r.m_questionIndex).EstBoucle()) {
      // The iterations follow the loop's answer.
      int end = slot + r.m_childCount;
      // m_childCount covers all descendants, so adding it plus one jumps from one iteration to the
      // next. With a loop at slot 4 that has 6 descendants, in two iterations of 2 questions each,
      // s takes the values 5 and 8, then stops at 11, beyond the end at 10.
      for (int s = slot + 1; s <= end;
           s += m_reponses[static_cast<std::size_t>(s)].m_childCount + 1) {
        CReponse& it = m_reponses[static_cast<std::size_t>(s)];
        bool chosen =
            std::find(r.m_codes.begin(), r.m_codes.end(), it.m_iterationCode) != r.m_codes.end();
        it.m_state = chosen ? CReponse::kStored : CReponse::kNotReached;
        // A chosen iteration holds its own code as its single answer; for the others the count is
        // 0 and the list is emptied.
        it.m_codes.assign(chosen ? 1 : 0, it.m_iterationCode);
      }
    }
  }
  return true;
}

// The header in the interview file's order: seed, agent, interview id,
// completed flag (16-bit), IP address, start, end; then the rest.
void CMasqueSaisie::Serialize(CArchiveVersion& ar) {
  // The two branches describe one byte layout: a field added, moved or resized in one must change
  // the same way in the other. Since files of earlier versions are read too, a new field also
  // needs a version test.
  if (ar.IsStoring()) {
    ar << m_seed << m_agentId << m_interviewId << static_cast<std::int16_t>(m_completed);
    ar.WriteString(m_ipAddress);
    WriteTime(ar, m_startTime);
    WriteTime(ar, m_endTime);
    ar << m_callId << m_modified << m_headerFlag;
    ar.WriteString(m_agentName);
    ar << m_language << static_cast<std::int32_t>(m_currentPosition);
    ar.WriteCount(static_cast<std::uint32_t>(m_reponses.size()));
    for (auto& r : m_reponses) r.Serialize(ar);
    // An archive asked for an older version gets that version's layout.
    if (ar.GetVersion() == 0 || ar.GetVersion() >= kWalkStateVersion) SerializeWalkState(ar);
  } else {
    std::int32_t position;
    std::int16_t completed;
    ar >> m_seed >> m_agentId >> m_interviewId >> completed;
    m_completed = completed != 0 ? 1 : 0;
    m_ipAddress = ar.ReadString();
    ReadTime(ar, m_startTime);
    ReadTime(ar, m_endTime);
    ar >> m_callId >> m_modified >> m_headerFlag;
    m_agentName = ar.ReadString();
    ar >> m_language >> position;
    m_currentPosition = position;
    std::uint32_t n = ar.ReadCount();
    // The slots are read into a local list and checked before they replace the current ones. The
    // header members have been overwritten by then, so a caller that must keep its interview after
    // a failure loads into a copy, as ReadFromFile does.
    std::vector<CReponse> slots;
    // The count comes from the stream, so the memory reserved in advance is capped: a damaged
    // count fails when the data runs out instead of asking for a huge block first. Longer lists
    // grow as they are read.
    slots.reserve(std::min<std::uint32_t>(n, 4096));
    for (std::uint32_t k = 0; k < n; ++k) {
      slots.emplace_back();
      slots.back().Serialize(ar);
    }
    std::string why;
    if (!CheckLayout(slots, position, why)) throw CArchiveException(CArchiveException::badSchema, why);
    m_reponses = std::move(slots);
    m_firstSlots.clear();
    // Streams of version 0 are this program's own (kept interviews); older
    // files end with the slots and resume as a walk not yet started.
    ResetWalkState();
    // Comes after the new slots and the reset: slot numbers in the walk state are checked against
    // the current slots, and its lists are appended to, so old entries would otherwise remain.
    if (ar.GetVersion() == 0 || ar.GetVersion() >= kWalkStateVersion) SerializeWalkState(ar);
    RebuildWalkOrder();
  }
}

// A slot array that the walk can trust: every parent encloses its child, every
// span stays inside the array, questions and loops are the questionnaire's,
// iterations hang under a loop, and the position is a slot (or just past).
bool CMasqueSaisie::CheckLayout(const std::vector<CReponse>& slots, int position, std::string& why) const {
  const int n = static_cast<int>(slots.size());
  // Without a questionnaire the count is -1, which turns off the question checks below; the
  // nesting checks still run.
  const int questions = m_questionnaire ? m_questionnaire->GetNbreQuestion() : -1;
  for (int i = 0; i < n; ++i) {
    const CReponse& r = slots[static_cast<std::size_t>(i)];
    const std::string at = " at slot " + std::to_string(i);
    // The comma expression sets the reason and returns false. With 10 slots, slot 7 can have at
    // most 2 descendants. Subtracting from n, instead of adding to the count read, keeps a huge
    // count from overflowing.
    if (r.m_childCount < 0 || r.m_childCount > n - 1 - i) return why = "bad span" + at, false;
    // A parent comes before its children in the array, so its own span has already been checked
    // when a child refers to it.
    if (r.m_parent < -1 || r.m_parent >= i) return why = "bad parent" + at, false;
    if (r.m_parent >= 0) {
      const CReponse& p = slots[static_cast<std::size_t>(r.m_parent)];
      // A parent at slot 2 with 3 descendants encloses slots 3 to 5; slot 6 naming it as parent is
      // refused.
      if (i > r.m_parent + p.m_childCount) return why = "slot outside its parent" + at, false;
      if (r.m_isIteration && (p.m_isIteration || p.m_questionIndex != r.m_questionIndex))
        return why = "iteration outside its loop" + at, false;
    } else if (r.m_isIteration) {
      return why = "iteration without loop" + at, false;
    }
    if (questions >= 0) {
      if (r.m_questionIndex < 0 || r.m_questionIndex >= questions) return why = "unknown question" + at, false;
      if (r.m_isIteration && !m_questionnaire->GetQuestion(r.m_questionIndex).EstBoucle())
        return why = "iteration of a question" + at, false;
    }
  }
  // -1 stands before the first slot and n after the last one, so an interview without slots
  // accepts -1 and 0.
  if (position < -1 || position > n) return why = "bad position", false;
  return true;
}

// Returns the walk to its state before the start, leaving the slots and the current position
// alone.
void CMasqueSaisie::ResetWalkState() {
  ForgetTyped();
  m_typedKnown = false;
  m_shown.clear();
  m_shownRank = kNothingShown;
  m_showLater = false;
  m_slotsTouched = true;
  m_startKnown = false;
  m_comeBacks = 0;
  m_walkError.reset();
  m_walkStarted = false;
  m_incomplete = false;
  m_version = 0;
  m_routingMessages.clear();
  m_routingActions.clear();
  m_ignored.clear();
  m_orders.clear();
  m_written.clear();
  m_screenOut = -1;
  m_screenOutPosition = -1;
  m_nextSemiOpen = -11;
  // Uses m_seed, so the seed has to be set before this call; Serialize reads it first for that
  // reason.
  m_random.Seed(static_cast<std::uint32_t>(m_seed));
}

namespace {

void WriteCodes(CArchiveVersion& ar, const std::vector<std::int32_t>& codes) {
  ar.WriteCount(static_cast<std::uint32_t>(codes.size()));
  for (std::int32_t c : codes) ar << c;
}

std::vector<std::int32_t> ReadCodes(CArchiveVersion& ar) {
  const std::uint32_t n = ar.ReadCount();
  std::vector<std::int32_t> codes;
  // Capped for the same reason as the slot list in Serialize: the count is read from the stream.
  codes.reserve(std::min<std::uint32_t>(n, 256));
  for (std::uint32_t k = 0; k < n; ++k) {
    std::int32_t c;
    ar >> c;
    codes.push_back(c);
  }
  return codes;
}

}  // namespace

// What resuming a walk needs beyond the slots: where it stands, the effects
// of the routing passes already run (orders, ignored responses, messages,
// actions, version, written text) and the quota outcome.
void CMasqueSaisie::SerializeWalkState(CArchiveVersion& ar) {
  // The block number comes first and tells the reader which fields follow. The lists are each
  // written as a count and then their entries, and the generator state goes last so that a block 1
  // reader path can stop before it.
  if (ar.IsStoring()) {
    ar << kWalkStateBlock << m_walkStarted << m_incomplete << m_version << m_screenOut
       << static_cast<std::int32_t>(m_screenOutPosition) << m_nextSemiOpen;
    ar.WriteString(m_written);
    ar.WriteCount(static_cast<std::uint32_t>(m_orders.size()));
    for (const auto& [slot, order] : m_orders) {
      ar << static_cast<std::int32_t>(slot) << static_cast<std::int32_t>(order.from) << order.elements;
      WriteCodes(ar, order.codes);
    }
    ar.WriteCount(static_cast<std::uint32_t>(m_ignored.size()));
    for (const SIgnored& e : m_ignored) {
      ar << static_cast<std::int32_t>(e.first) << static_cast<std::int32_t>(e.from);
      WriteCodes(ar, e.second);
    }
    ar.WriteCount(static_cast<std::uint32_t>(m_routingMessages.size()));
    for (const SRoutingMessage& m : m_routingMessages) {
      ar.WriteString(m.text);
      ar << m.blocking << static_cast<std::int32_t>(m.position);
    }
    ar.WriteCount(static_cast<std::uint32_t>(m_routingActions.size()));
    for (const SRoutingAction& a : m_routingActions)
      ar << static_cast<std::int32_t>(a.routing) << a.type << static_cast<std::int32_t>(a.position);
    ar << m_random.GetState();
    return;
  }
  std::int32_t block = 0, screenOutPosition = -1;
  ar >> block;
  if (block < 1) throw CArchiveException(CArchiveException::badSchema, "walk state");
  ar >> m_walkStarted >> m_incomplete >> m_version >> m_screenOut >> screenOutPosition >> m_nextSemiOpen;
  m_screenOutPosition = screenOutPosition;
  m_written = ar.ReadString();
  const int n = GetNbreReponse();
  // Slot numbers read here serve as indexes later, so one outside the array throws. With 5 slots,
  // 4 passes and 5 is refused; -1 passes only where allowBefore is set.
  auto slotOf = [&](std::int32_t s, bool allowBefore) {
    if (s < (allowBefore ? -1 : 0) || s >= n) throw CArchiveException(CArchiveException::badSchema, "walk state");
    return static_cast<int>(s);
  };
  // The count is read once, when the loop starts; k then counts down the entries still to read.
  for (std::uint32_t k = ar.ReadCount(); k > 0; --k) {
    std::int32_t slot, from;
    SRoutingOrder order;
    ar >> slot >> from >> order.elements;
    order.from = slotOf(from, true);
    order.codes = ReadCodes(ar);
    m_orders[slotOf(slot, false)] = std::move(order);
  }
  for (std::uint32_t k = ar.ReadCount(); k > 0; --k) {
    std::int32_t slot, from;
    ar >> slot >> from;
    // The stream holds slot, origin, then codes, while the structure takes the codes in the
    // middle. This works because both numbers have been read above and ReadCodes is the only read
    // in this line.
    SIgnored e{slotOf(slot, false), ReadCodes(ar), slotOf(from, true)};
    m_ignored.push_back(std::move(e));
  }
  for (std::uint32_t k = ar.ReadCount(); k > 0; --k) {
    SRoutingMessage m;
    std::int32_t position;
    m.text = ar.ReadString();
    ar >> m.blocking >> position;
    m.position = slotOf(position, true);
    m_routingMessages.push_back(std::move(m));
  }
  for (std::uint32_t k = ar.ReadCount(); k > 0; --k) {
    std::int32_t routing, position;
    std::int16_t type;
    ar >> routing >> type >> position;
    m_routingActions.push_back({routing, type, slotOf(position, true)});
  }
  // For block 1 the generator keeps the seeding that ResetWalkState gave it.
  if (block >= 2) {
    std::uint32_t state = 0;
    ar >> state;
    m_random.SetState(state);
  }
}

// The document is written to a neighbouring temporary file and then renamed, so a failed write
// does not touch the file at the target path. Both failure paths remove the temporary file.
bool CMasqueSaisie::SaveXmlFile(const std::string& path) const {
  CMarkup xml;
  ToXml(xml);
  std::string tmp = path + ".tmp";
  {
    // The inner block destroys the stream, which flushes and closes the file before it is renamed.
    std::ofstream out(tmp, std::ios::binary);
    out << CQuestionnaire::EncodeXMLFile(xml.GetDoc());
    if (!out) {
      const_cast<CMasqueSaisie*>(this)->m_lastError = "Cannot write " + path;
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    const_cast<CMasqueSaisie*>(this)->m_lastError = "Cannot write " + path;
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// Fills this interview in place, unlike ReadFromFile, which works on a copy: a failure inside
// FromXml can leave it changed. On success the error list may still name answers that were
// skipped.
bool CMasqueSaisie::ReadXmlFile(const std::string& path, std::vector<std::string>& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    m_lastError = "Cannot open " + path;
    return false;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string doc;
  CMarkup xml;
  if (!CQuestionnaire::DecodeXMLFile(bytes.str(), doc) || !xml.SetDoc(doc)) {
    m_lastError = "\"" + path + "\" is not an interview file.";
    return false;
  }
  if (!FromXml(xml, errors)) {
    m_lastError = errors.empty() ? "\"" + path + "\" is not an interview file." : errors.back();
    return false;
  }
  return true;
}

bool CMasqueSaisie::Save(const std::string& path) const {
  // Written whole in memory, then flushed to disk beside the file and renamed
  // over it: a failure or a kill leaves the old file as it was.
  std::string bytes;
  // SaveToFile has already set m_lastError when it fails, so nothing is added here.
  if (!SaveToFile(bytes)) return false;
  std::string error;
  if (!platform::files::WriteFileAtomic(path, bytes, &error)) {
    const_cast<CMasqueSaisie*>(this)->m_lastError = "Cannot write " + path + ": " + error;
    return false;
  }
  return true;
}

// Exceptions from the archive end here as a false result with their text in m_lastError; the
// caller's bytes are replaced only after everything has been written.
bool CMasqueSaisie::SaveToFile(std::string& bytes) const {
  try {
    CMemoryArchiveStream stream;
    {
      CArchiveVersion ar(&stream, CArchiveVersion::store);
      // Set before Serialize, which decides by the version whether to append the walk state.
      ar.SetVersion(kInterviewFileVersion);
      // The file opens with the version negated, -511 here; ReadFromFile takes a number of zero or
      // more as a sign that this is no such file.
      ar << static_cast<std::int32_t>(-kInterviewFileVersion);
      // Serialize handles both directions and so cannot be const; its storing branch assigns none
      // of the interview's own members.
      const_cast<CMasqueSaisie*>(this)->Serialize(ar);
      ar.Close();
    }
    bytes = stream.TakeBytes();
  } catch (const std::exception& e) {
    const_cast<CMasqueSaisie*>(this)->m_lastError = e.what();
    return false;
  }
  return true;
}

bool CMasqueSaisie::Read(const std::string& path) {
  std::string bytes;
  if (!platform::files::ReadFile(path, bytes)) {
    m_lastError = "Cannot open " + path;
    return false;
  }
  return ReadFromFile(std::move(bytes), path);
}

// Everything is loaded and checked in a copy, which replaces this interview only at the end. Until
// then a wrong version, a damaged stream or a foreign layout changes nothing but m_lastError.
bool CMasqueSaisie::ReadFromFile(std::string bytes, const std::string& path) {
  try {
    CMemoryArchiveStream stream(std::move(bytes));
    CArchiveVersion ar(&stream, CArchiveVersion::load);
    std::int32_t first;
    ar >> first;
    // Compared without negating: the file may hold INT32_MIN.
    if (first >= 0 || first < -kInterviewFileVersion) {
      m_lastError = "\"" + path + "\" is not an interview file of a version this program reads.";
      return false;
    }
    // -511 gives version 511, with walk state; -510 gives 510, whose slots are the last thing
    // read.
    ar.SetVersion(-first);
    CMasqueSaisie copy(*this);
    copy.Serialize(ar);
    // Slots that another questionnaire laid out are refused: the walk reads
    // its questions by their index.
    if (m_questionnaire && copy.GetNbreReponse() > 0) {
      // A fresh interview on the same questionnaire gives the expected layout. Only the structure
      // is compared, not the answers, and the seed of 0 relies on Creer laying out the same slots
      // whatever the seed.
      CMasqueSaisie layout(m_questionnaire);
      layout.Creer(0);
      bool same = layout.GetNbreReponse() == copy.GetNbreReponse();
      for (int i = 0; same && i < copy.GetNbreReponse(); ++i) {
        const CReponse& a = copy.m_reponses[static_cast<std::size_t>(i)];
        const CReponse& b = layout.m_reponses[static_cast<std::size_t>(i)];
        same = a.m_questionIndex == b.m_questionIndex && a.m_parent == b.m_parent && a.m_childCount == b.m_childCount &&
               a.m_isIteration == b.m_isIteration;
      }
      if (!same) {
        m_lastError = "\"" + path + "\" does not match the questionnaire.";
        return false;
      }
    }
    *this = std::move(copy);
  } catch (const std::exception& e) {
    m_lastError = e.what();
    return false;
  }
  return true;
}
