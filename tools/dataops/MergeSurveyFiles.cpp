// Interview files out and in: one XML file per interview written to a
// folder, and the XML and data files of a folder added to the survey.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/files/Files.h"
#include "tools/dataops/BesideFiles.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {
namespace {
using dataops::COuterTransaction;
using dataops::OpenForImport;

namespace fs = std::filesystem;

std::string WithSlash(std::string folder) {
  // A folder that already ends in a slash is left alone, so file names can be appended directly to
  // the result.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 have where char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

using dataops::CBesideFiles;

// A bounded hand-off between threads: memory stays flat whatever the
// number of items. Push blocks while full and is refused once closed; Pop
// blocks while empty and fails once closed and drained.
template <class T>
class CHandOff {
 public:
  // The limit counts queued items, not bytes. A limit of zero would make Push wait until Close.
  explicit CHandOff(std::size_t most) : m_most(most) {}

  bool Push(T item) {
    std::unique_lock lock(m_mutex);
    m_notFull.wait(lock, [&] { return m_closed || m_items.size() < m_most; });
    // Closed is tested before room: a Push that was waiting when Close came drops its item and
    // returns false.
    if (m_closed) return false;
    m_items.push_back(std::move(item));
    m_notEmpty.notify_one();
    return true;
  }
  bool Pop(T& item) {
    std::unique_lock lock(m_mutex);
    m_notEmpty.wait(lock, [&] { return m_closed || !m_items.empty(); });
    // An empty queue after the wait can only mean closed. While items remain, a closed queue still
    // hands them out.
    if (m_items.empty()) return false;
    item = std::move(m_items.front());
    m_items.pop_front();
    m_notFull.notify_one();
    return true;
  }
  // An item when one is queued, without waiting.
  bool TryPop(T& item) {
    std::lock_guard lock(m_mutex);
    // False means nothing is queued at this moment; it does not tell an open queue from a closed
    // one.
    if (m_items.empty()) return false;
    item = std::move(m_items.front());
    m_items.pop_front();
    m_notFull.notify_one();
    return true;
  }
  // No more pushes; what is queued can still be popped.
  void Close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // Both conditions wake all their waiters, since each blocked Push and Pop has to see the
    // closed flag and return.
    m_notEmpty.notify_all();
    m_notFull.notify_all();
  }

 private:
  // Guards the queue and the closed flag; the limit does not change after construction.
  std::mutex m_mutex;
  std::condition_variable m_notEmpty, m_notFull;
  std::deque<T> m_items;
  std::size_t m_most;
  bool m_closed = false;
};

// Items numbered 0, 1, 2 ... made by several threads and taken in their
// order; a maker waits while its item is `window` or more ahead of the
// next one taken, so memory stays flat.
template <class T>
class COrdered {
 public:
  // The window must be at least 1, or even the item wanted next would be held back.
  explicit COrdered(std::size_t window) : m_window(window) {}

  bool Put(std::size_t number, T item) {
    std::unique_lock lock(m_mutex);
    // With a window of 12 and item 5 wanted next, numbers up to 16 are accepted and 17 waits. The
    // wanted number itself is inside the window, so its maker is not blocked by others that ran
    // ahead.
    m_changed.wait(lock, [&] { return m_closed || number < m_next + m_window; });
    if (m_closed) return false;
    m_ready.emplace(number, std::move(item));
    // Makers and the taker share one condition, so all are woken; waking a single thread could
    // pick one that still has to wait.
    m_changed.notify_all();
    return true;
  }
  // The next item; false once closed.
  bool Take(T& item) {
    std::unique_lock lock(m_mutex);
    // Other items being ready is not enough: the wait is for the number m_next itself. If that
    // number is never put, only Close ends the wait.
    m_changed.wait(lock, [&] { return m_closed || m_ready.count(m_next) != 0; });
    auto it = m_ready.find(m_next);
    // Reached after Close when the next item is not there; one that is already there is still
    // handed out.
    if (it == m_ready.end()) return false;
    item = std::move(it->second);
    m_ready.erase(it);
    // Moving on by one also moves the window, which may release a maker waiting in Put.
    ++m_next;
    m_changed.notify_all();
    return true;
  }
  void Close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  // Items that came before their turn, keyed by number.
  std::map<std::size_t, T> m_ready;
  std::size_t m_next = 0, m_window;
  bool m_closed = false;
};

// Threads joined when the scope ends, however it ends, after `close`.
class CJoined {
 public:
  // The function given must release threads blocked on a queue, as the destructor calls it and
  // then waits for them.
  explicit CJoined(std::function<void()> close) : m_close(std::move(close)) {}
  ~CJoined() {
    // Closing comes before joining: a thread still waiting in Pop or Put would otherwise never
    // end, and the join would hang. This also runs when an exception leaves the scope, where
    // destroying a thread that was not joined would terminate the program.
    m_close();
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }
  // Filled by the owner after construction, so threads already started are joined even if starting
  // a later one throws.
  std::vector<std::thread> threads;

 private:
  std::function<void()> m_close;
};

// The regular files of the folder, by name, that `keep` accepts.
template <class F>
std::vector<std::string> ListFiles(const std::string& folder, F keep) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms do not throw for file system errors: a folder that cannot be opened gives
  // an empty list, and an error on the way ends the listing with the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec so that one entry whose type cannot be read is skipped without ending the
    // loop.
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    const std::string name = it->path().filename().string();
    if (keep(name)) names.push_back(name);
  }
  // Directory order is unspecified; sorting gives the imports a repeatable order.
  std::sort(names.begin(), names.end());
  return names;
}

// The report of an import or export: narrow text, written as it goes.
class CReport {
 public:
  bool Create(const std::string& path, std::string& error) {
    // A report left by an earlier run is emptied here.
    m_out.open(path, std::ios::binary | std::ios::trunc);
    if (!m_out) error = ToolsText(64320, {path, std::strerror(errno)});
    return static_cast<bool>(m_out);
  }
  void Write(const std::string& text) {
    m_out << text;
    // Flushed after each text, so what was reported so far is in the file even if the run stops
    // midway.
    m_out.flush();
  }

 private:
  std::ofstream m_out;
};

// The interview's other-specify texts, which the answers name by codes of
// the survey they came from: carried with the document as OtherText
// elements so that another survey can give them codes of its own.
void AddOtherTexts(const CMasqueSaisie& interview, CMarkup& xml) {
  const CQuestionnaire& q = *interview.GetQuestionnaire();
  // Question index and code pairs already handled, so a text used by several answers is written
  // once.
  std::set<std::pair<int, std::int32_t>> done;
  xml.ResetPos();
  if (!xml.FindElem("Interview")) return;
  for (int s = 0; s < interview.GetNbreReponse(); ++s) {
    const CReponse& r = interview.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0 || r.m_questionIndex >= q.GetNbreQuestion())
      continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    for (const std::int32_t code : r.m_codes) {
      // Codes from -3 down refer to other-specify texts; -1 and -2 and the codes above them are
      // passed over.
      if (code > -3 || !done.insert({r.m_questionIndex, code}).second) continue;
      for (const auto& so : question.GetSemiOpens())
        if (so->GetId() == -code) {
          xml.AddChildElem("OtherText");
          xml.SetChildAttrib("Question", std::to_string(question.GetCodeQuestion()));
          xml.SetChildAttrib("Code", std::to_string(code));
          xml.SetChildAttrib("Text", so->GetShortCaption());
          break;
        }
    }
  }
}

// The carried texts given this survey's codes: the one of the same text,
// else a new one; false when one was added (the survey's texts to save).
bool TakeOtherTexts(CMarkup& xml, CMasqueSaisie& interview) {
  CQuestionnaire& q = *interview.GetQuestionnaire();
  bool added = false;
  // Only codes the answers hold are taken, each once: a hostile file cannot
  // grow the survey's texts beyond its own answers.
  std::set<std::pair<int, std::int32_t>> used;
  for (int s = 0; s < interview.GetNbreReponse(); ++s) {
    const CReponse& r = interview.GetReponse(s);
    for (const std::int32_t c : r.m_codes)
      if (c < -2 && !r.m_isIteration) used.insert({r.m_questionIndex, c});
  }
  xml.ResetPos();
  if (!xml.FindElem("Interview")) return false;
  while (xml.FindChildElem("OtherText")) {
    long id = 0, code = 0;
    int index = -1;
    // The order of the tests matters: FindQuestionById sets index, which the erase then uses.
    // Erasing the pair makes a second element for the same question and code fail the test and be
    // skipped.
    if (!CStaticTools::EstLong(xml.GetChildAttrib("Question"), id) ||
        !CStaticTools::EstLong(xml.GetChildAttrib("Code"), code) || code > -3 ||
        !q.FindQuestionById(static_cast<std::int32_t>(id), index) ||
        used.erase({index, static_cast<std::int32_t>(code)}) == 0)
      continue;
    const std::string text = xml.GetChildAttrib("Text");
    // Zero means no code found yet, as codes taken from texts are negative ids.
    std::int32_t mine = 0;
    for (const auto& so : q.GetQuestion(index).GetSemiOpens())
      if (so->GetShortCaption() == text) mine = -so->GetId();
    if (mine == 0) {
      mine = interview.AddSemiOpen(index, text);
      added = mine != 0;
    }
    // Nothing to rewrite when the text could not be added or already has the same code here.
    // Otherwise, if the file says -4 and the survey holds that text under id 9, each -4 in this
    // question's answers becomes -9.
    if (mine == 0 || mine == code) continue;
    for (int s = 0; s < interview.GetNbreReponse(); ++s) {
      CReponse& r = *interview.GetAdrReponse(s);
      if (r.m_questionIndex != index || r.m_isIteration) continue;
      for (std::int32_t& c : r.m_codes)
        if (c == code) c = mine;
    }
  }
  return added;
}

std::string ImportSummary(int imported, int errors) {
  return "Importation terminée. " + std::to_string(imported) + " interview(s) - " +
         std::to_string(errors) + " erreur(s)";
}

}  // namespace

// This thread reads the store and feeds jobs to the workers, which build and write the XML and
// send the interviews back through spent. An interview that cannot be read is counted and passed
// over, while a failed write stops the whole export.
bool CMergeSurvey::ExportInterviewsToXml(const CToolsData& source, const std::string& folderIn,
                                         std::string& summary) {
  const std::string folder = WithSlash(folderIn);
  std::string why;
  auto store = source.CreateStructure(&why);
  if (!store) return Fail(why);
  if (!store->Open(true)) return Fail(store->GetLastError());
  CQuestionnaire& q = *source.GetQuestionnaire();
  q.SetTemporaryPath(folder);
  CReport report;
  if (!report.Create(folder + "ExportReport.txt", why)) return Fail(why);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store->GetInterviewIds(ids, seeds, agents, completed))
    return Fail(ToolsText(64319, {store->GetLastError()}));
  // The set drops repeated seeds, so equal sizes mean all seeds differ and can name the files.
  // With seeds 7, 9, 7 the set holds two for three interviews, and the files become intvw1, intvw2
  // and intvw3.
  const bool bySeed = std::set<std::int32_t>(seeds.begin(), seeds.end()).size() == ids.size();
  if (m_progress) m_progress->SetRange(0, static_cast<int>(ids.size()));
  // The store is read here, one interview after the other; building each
  // file's XML and writing it go to workers, a few interviews ahead at most.
  struct SJob {
    std::unique_ptr<CMasqueSaisie> interview;
    std::string name;
  };
  // One to eight workers, one thread being left for reading the store: 4 hardware threads give 3
  // workers, 16 give 8, and an unknown count, reported as 0, gives 1.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1;
  CHandOff<SJob> jobs(4 * workers);
  // Written interviews come back to be freed here, where they were made:
  // frees from the workers would queue on this thread's allocator.
  CHandOff<std::unique_ptr<CMasqueSaisie>> spent(std::numeric_limits<std::size_t>::max());
  CBesideFiles files(folder);
  std::mutex failureMutex;
  std::string failure;
  std::atomic<bool> failed{false};
  std::atomic<int> exported{0};
  auto fail = [&](std::string why) {
    std::lock_guard lock(failureMutex);
    // The first failure is kept; later ones from other workers do not replace it.
    if (failure.empty()) failure = std::move(why);
    failed = true;
  };
  auto work = [&] {
    SJob job;
    while (jobs.Pop(job)) {
      // After a failure the workers keep taking jobs without doing them, so that this thread is
      // not left waiting on a full queue.
      if (failed) continue;
      // An exception that left a thread's function would terminate the program, so it is turned
      // into a failure here.
      try {
        CMarkup xml;
        job.interview->ToXml(xml, false);
        AddOtherTexts(*job.interview, xml);
        std::string error;
        if (files.Write(job.name, CQuestionnaire::EncodeXMLFile(xml.GetDoc()), error))
          ++exported;
        else
          fail(error);
      } catch (const std::exception& e) {
        fail(ToolsText(64321, {folder + job.name, e.what()}));
      }
      spent.Push(std::move(job.interview));
    }
  };
  int errors = 0;
  bool cancelled = false;
  {
    // The pool has its own scope: leaving it closes jobs, lets the workers finish what is queued
    // and joins them. After that, failure and exported can be read with no worker running.
    CJoined pool([&] { jobs.Close(); });
    for (unsigned k = 0; k < workers; ++k) pool.threads.emplace_back(work);
    for (std::size_t i = 0; i < ids.size() && !failed; ++i) {
      auto interview = std::make_unique<CMasqueSaisie>(&q);
      if (!store->ReadMasque(*interview, ids[i], true)) {
        report.Write("Impossible de lire l'interview " + std::to_string(ids[i]));
        ++errors;
      } else {
        const long number = bySeed ? seeds[i] : static_cast<long>(i) + 1;
        jobs.Push({std::move(interview), "intvw" + std::to_string(number) + ".xml"});
      }
      // Takes back whatever is finished without waiting; what is still in spent after the loop is
      // freed with the queue itself.
      for (std::unique_ptr<CMasqueSaisie> done; spent.TryPop(done);) done.reset();
      if (m_progress) {
        m_progress->SetPos(static_cast<int>(i) + 1);
        if (m_progress->IsCancelRequested()) {
          cancelled = true;
          break;
        }
      }
    }
  }
  if (failed) return Fail(failure);
  if (cancelled) return Fail(ToolsText(64365));
  // Called after the workers are joined, so no Write runs at the same time.
  if (std::string error; !files.Sync(error)) return Fail(error);
  summary = "Export terminé. " + std::to_string(exported.load()) + " interviews - " +
            std::to_string(errors) + " erreurs";
  return true;
}

// False with an error text means the file could not be read; false with an empty one means its
// bytes could not be decoded. The XML import writes a report line only for the first case.
bool CMergeSurvey::ReadXmlFileText(const std::string& path, std::string& text, std::string& error) {
  std::string bytes;
  if (!platform::files::ReadFile(path, bytes, &error)) {
    // The file layer words its own cause: quoted after what failed.
    error = error.empty() ? ToolsText(64322, {path}) : ToolsText(64323, {path, error});
    return false;
  }
  error.clear();
  // The bytes are moved because they are not needed again, which spares a copy of a large file.
  return CQuestionnaire::DecodeXMLFileTaking(std::move(bytes), text);
}

// Worker threads read and parse the files, and this thread alone writes them to the store, in name
// order and inside one outer transaction. Problems within a file are reported and the import goes
// on; a cancel or an exception returns before Commit.
bool CMergeSurvey::ImportXmlInterviews(const CToolsData& source, const std::string& folderIn,
                                       bool batch, std::string& summary) {
  std::string error;
  auto store = OpenForImport(source, error);
  if (!store) return Fail(error);
  const std::string folder = WithSlash(folderIn);
  CQuestionnaire& q = *source.GetQuestionnaire();
  q.SetTemporaryPath(folder);
  CReport report;
  if (!report.Create(folder + "ImportReport.txt", error)) return Fail(error);
  int files = 0, imported = 0, errors = 0;
  // Counts one error per message, so a file with three problems adds three, even if its interview
  // was also imported.
  auto line = [&](int number, const std::string& message) {
    ++errors;
    // A hostile file's text is not copied whole into the report.
    constexpr std::size_t kMostMessage = 255;
    report.Write(
        "Interview " + std::to_string(number) + ": " +
        (message.size() > kMostMessage ? message.substr(0, kMostMessage) + "..." : message) +
        "\r\n");
  };
  const auto names = ListFiles(folder, [](const std::string& name) {
    return name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".XML";
  });
  if (m_progress) m_progress->SetRange(0, static_cast<int>(names.size()));
  // The files are read, parsed and made interviews by worker threads, a few
  // ahead (they read the questionnaire's questions, never the other-specify
  // texts this thread adds); they are written here, in the files' order.
  struct SParsed {
    bool read = false, parsed = false, built = false;
    std::string error;
    std::unique_ptr<CMarkup> xml;
    std::unique_ptr<CMasqueSaisie> interview;
    std::vector<std::string> problems;
  };
  // One to three makers, which gives a window of 4 to 12 files read ahead.
  const unsigned makers = std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
  COrdered<SParsed> ahead(4 * makers);
  // Each increment hands out a different index, so no two makers take the same file.
  std::atomic<std::size_t> nextFile{0};
  try {
    COuterTransaction whole(*store);
    // Declared after the transaction and therefore destroyed first: the makers are stopped and
    // joined before the transaction ends, on early returns and exceptions too.
    CJoined pool([&] { ahead.Close(); });
    auto make = [&] {
      for (std::size_t k; (k = nextFile++) < names.size();) {
        const std::string& name = names[k];
        SParsed p;
        // A file that throws must still reach Put as a failed item: a missing number would leave
        // Take waiting for it, and an exception leaving the thread would terminate the program.
        try {
          std::string text;
          p.read = ReadXmlFileText(folder + name, text, p.error);
          if (p.read) {
            p.xml = std::make_unique<CMarkup>();
            p.parsed = p.xml->SetDoc(text);
          }
          if (p.parsed) {
            p.interview = std::make_unique<CMasqueSaisie>(&q);
            p.built = p.interview->FromXml(*p.xml, p.problems);
          }
        } catch (const std::exception& e) {
          p.read = false;
          p.error = ToolsText(64323, {folder + name, e.what()});
        }
        // Refused once ahead is closed, which is how the makers end early after a cancel or an
        // error.
        if (!ahead.Put(k, std::move(p))) return;
      }
    };
    for (unsigned k = 0; k < makers; ++k) pool.threads.emplace_back(make);
    bool newTexts = false;
    // The count has to stop the loop: ahead is closed only when pool is destroyed, so a Take after
    // the last file would wait forever.
    for (SParsed p; files < static_cast<int>(names.size()) && ahead.Take(p);) {
      // Counts files in name order from 1, skipped ones included; this is the number shown in the
      // report.
      const int number = ++files;
      if (!p.read) {
        if (!p.error.empty()) line(0, p.error);
        continue;
      }
      if (!p.parsed) {
        line(number, "Fichier XML invalide");
        if (!batch && m_notice) m_notice("Fichier XML invalide");
        continue;
      }
      CMarkup& xml = *p.xml;
      CMasqueSaisie& interview = *p.interview;
      const std::vector<std::string>& problems = p.problems;
      if (p.built) {
        // Must come before WriteMasque, so that the answers are stored with this survey's codes
        // and not those of the file.
        if (TakeOtherTexts(xml, interview)) newTexts = true;
        // Also taken as completed when the last completed response equals the number of answers.
        const bool done = interview.IsCompleted() ||
                          interview.GetNbreReponse() == interview.GetLastCompletedResponse();
        std::int32_t id = 0;
        if (store->WriteMasque(q, interview, id, interview.GetSeed(), interview.GetAgentId(), done,
                               true))
          ++imported;
        else
          line(number, store->GetLastError());
      }
      for (const std::string& problem : problems) line(number, problem);
      if (m_progress) {
        m_progress->SetPos(files);
        if (m_progress->IsCancelRequested())
          return Fail(ToolsText(64324));
      }
    }
    // Other-specify texts new to the survey go with its interviews.
    if (auto* file = dynamic_cast<CDBStructure*>(store.get());
        newTexts && file && !file->DoSaveSemiOpens(q))
      return Fail(ToolsText(64325, {file->GetLastError()}));
    if (!whole.Commit(error)) return Fail(ToolsText(64326, {error}));
  } catch (const std::exception& e) {
    return Fail(ToolsText(64326, {e.what()}));
  }
  summary = ImportSummary(imported, errors);
  if (batch) report.Write(summary);
  return true;
}

// Reads just the seed and the end time, so that files can be compared with the store without
// loading them. On failure seed is unchanged, but end may be partly filled.
bool CMergeSurvey::ReadInterviewFileHeader(const std::string& path, std::int32_t& seed,
                                           CInterviewTime& end) {
  // The header is a few dozen bytes and one text; more is not read.
  constexpr std::size_t kMostHeader = 64 * 1024;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes(kMostHeader, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A shorter file fails the full read, yet gcount tells how much came in; the buffer is cut to
  // that length.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  try {
    CMemoryArchiveStream stream(std::move(bytes));
    CArchiveVersion ar(&stream, CArchiveVersion::load);
    std::int32_t first = 0, agent = 0, id = 0;
    std::int16_t completed = 0;
    ar >> first;
    // A negative first value is not the seed, which then follows it; a value of zero or more is
    // the seed itself.
    if (first < 0) ar >> first;
    ar >> agent >> id >> completed;
    (void)ar.ReadString();
    CInterviewTime start;
    ar >> start.m_status >> start.m_date >> end.m_status >> end.m_date;
    seed = first;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Counts distinct question codes, not answers: codes 12, 7 and 12 give a count of 2 and a largest
// of 12. With no questionnaire or no usable answer both results are 0.
void CMergeSurvey::GetAnsweredQuestionStats(const CMasqueSaisie& interview, int& count,
                                            std::int32_t& largest) {
  std::set<std::int32_t> ids;
  const CQuestionnaire* q = interview.GetQuestionnaire();
  for (int s = 0; q && s < interview.GetNbreReponse(); ++s) {
    const CReponse& r = interview.GetReponse(s);
    if (r.GetQuestionIndex() >= 0 && r.GetQuestionIndex() < q->GetNbreQuestion())
      ids.insert(q->GetQuestion(r.GetQuestionIndex()).GetCodeQuestion());
  }
  count = static_cast<int>(ids.size());
  largest = ids.empty() ? 0 : *ids.rbegin();
}

// Works in two passes: the headers decide which files are worth importing, then the chosen ones
// are read in full and written inside one outer transaction.
bool CMergeSurvey::ImportInterviewFiles(const CToolsData& source, const std::string& folderIn,
                                        bool allAsNew, bool batch, std::string& summary) {
  std::string error;
  auto store = OpenForImport(source, error);
  if (!store) return Fail(error);
  const std::string folder = WithSlash(folderIn);
  CQuestionnaire& q = *source.GetQuestionnaire();
  q.SetTemporaryPath(folder);
  const auto names = ListFiles(folder, [](const std::string& name) {
    return Upper(name).find("INTVW") != std::string::npos;
  });
  if (names.empty()) return Fail("Aucun fichier interview trouvé");
  CReport report;
  if (!report.Create(folder + "ImportReport.txt", error)) return Fail(error);
  int imported = 0, errors = 0;
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  std::vector<CInterviewTime> starts, ends;
  // With allAsNew the stored interviews are not fetched, so bySeed stays empty, no file is
  // compared or skipped, and each keeps id 0.
  if (!allAsNew && !store->GetInterviewDetails(ids, seeds, agents, completed, starts, ends)) {
    report.Write("Interview 0: " + store->GetLastError() + "\r\n");
    return Fail(store->GetLastError());
  }
  // The first stored interview of each seed.
  std::unordered_map<std::int32_t, std::size_t> bySeed;
  // emplace does not replace an existing key: seeds 5, 8, 5 give 5 at position 0 and 8 at position
  // 1.
  for (std::size_t i = 0; i < seeds.size(); ++i) bySeed.emplace(seeds[i], i);
  // What the first pass found out about a file, kept for the writing pass; id is 0 when no stored
  // interview has its seed.
  struct SChosen {
    std::string path;
    std::int32_t seed, id;
    bool completed;
  };
  std::vector<SChosen> chosen;
  for (const std::string& name : names) {
    const std::string upper = Upper(name);
    // The name tells whether the interview is completed: a dot somewhere after INTVW means it is,
    // so INTVW12 is not and INTVW12.X is. The filter on names guarantees that INTVW is found,
    // which keeps the offset of 5 valid.
    const bool done = upper.find('.', upper.find("INTVW") + 5) != std::string::npos;
    std::int32_t seed = 0;
    CInterviewTime end;
    if (!ReadInterviewFileHeader(folder + name, seed, end)) {
      report.Write(ToolsText(64327, {name}) + "\r\n");
      ++errors;
      continue;
    }
    std::int32_t id = 0;
    // A completed file replaces an unfinished stored copy even when its end time is older. In the
    // other cases, such as both being completed, the file must have the later end time.
    if (auto it = bySeed.find(seed); it != bySeed.end()) {
      const std::size_t s = it->second;
      // The stored copy stays unless the file is newer, or completes it.
      if ((completed[s] || !done) && !IsLater(end, ends[s])) continue;
      id = ids[s];
    }
    chosen.push_back({folder + name, seed, id, done});
  }
  if (m_progress) m_progress->SetRange(0, static_cast<int>(chosen.size()));
  try {
    COuterTransaction whole(*store);
    for (std::size_t m = 0; m < chosen.size(); ++m) {
      const SChosen& c = chosen[m];
      CMasqueSaisie interview(&q);
      // An unreadable file is reported and counted, and the import carries on with the next one.
      if (!interview.Read(c.path)) {
        report.Write("Ne peut lire l'interview " + std::to_string(c.seed) + "\n");
        ++errors;
      } else {
        // The id read from the file is dropped; the interview to write to is given by the id
        // argument, taken from the first pass.
        interview.SetInterviewId(0);
        std::int32_t id = c.id;
        // The seed and the completed state come from the first pass, that is from the header and
        // the file name, not from the interview just read.
        if (store->WriteMasque(q, interview, id, c.seed, interview.GetAgentId(), c.completed,
                               true)) {
          ++imported;
          int count = 0;
          std::int32_t largest = 0;
          GetAnsweredQuestionStats(interview, count, largest);
          report.Write("Importation réussie d'interview " + std::to_string(c.seed) +
                       " - nombre de questions = " + std::to_string(count) +
                       " - Code de question maximum = " + std::to_string(largest) + "\n");
        } else {
          report.Write("Imossible d'importer l'interview " + std::to_string(c.seed) + "\n");
          ++errors;
        }
      }
      if (m_progress) {
        m_progress->SetPos(static_cast<int>(m) + 1);
        // Returning here skips Commit for the interviews written so far, though their lines are
        // already in the report.
        if (m_progress->IsCancelRequested())
          return Fail(ToolsText(64324));
      }
    }
    if (!whole.Commit(error)) return Fail(ToolsText(64326, {error}));
  } catch (const std::exception& e) {
    return Fail(ToolsText(64326, {e.what()}));
  }
  summary = ImportSummary(imported, errors);
  if (batch) report.Write(summary);
  return true;
}

}  // namespace nuvratools
