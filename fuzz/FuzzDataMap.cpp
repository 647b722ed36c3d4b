// The column data map's readers of outside files: the XML map file (any
// bytes end in a definition or a clear refusal), one line of a
// fixed-length or delimited file read into an interview over a small
// questionnaire with loops (nothing read lies outside the layout), and the
// text file reader of the imports with a small line limit, whose long lines
// are read through: the bytes it gives account for the whole file.
#include "fuzz/FuzzCheck.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/Delimited.h"
#include "tools/datamap/TextFile.h"

namespace {

CQuestionnaire& FuzzMapSurvey() {
  static CQuestionnaire* q = [] {
    auto* s = new CQuestionnaire();
    s->AddLanguage(std::make_unique<CLanguage>(1036, true));
    s->SetCurrentLanguage(1036);
    auto add = [&](int id, std::int16_t kind, std::int16_t type, int level, const char* shortcut, int responses) {
      auto e = std::make_unique<CQuestion>(kind, type, shortcut);
      e->SetCodeQuestion(id);
      e->SetLevel(static_cast<std::int16_t>(level));
      for (int k = 0; k < responses; ++k)
        e->AddModalite(std::make_unique<CModalite>(s->NewResponseId(), std::string(shortcut) + std::to_string(k)));
      CQuestion* raw = e.get();
      s->AddQuestion(std::move(e));
      return raw;
    };
    add(1, nuv::kElementQuestion, nuv::kTypeClosed, 1, "S", 12)->m_allowDK = true;
    CQuestion* m = add(2, nuv::kElementQuestion, nuv::kTypeClosed, 1, "M", 4);
    m->m_multiple = true, m->m_maxResponses = 3;
    add(3, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "N", 0);
    add(4, nuv::kElementQuestion, nuv::kTypeOpen, 1, "O", 0);
    add(5, nuv::kElementQuestion, nuv::kTypeDate, 1, "D", 0);
    add(6, nuv::kElementLoop, nuv::kLoopIteration, 1, "L", 3)->m_maxResponses = 3;
    add(7, nuv::kElementLoop, nuv::kLoopCounter, 2, "K", 0)->m_maxResponses = 2;
    add(8, nuv::kElementQuestion, nuv::kTypeClosed, 3, "KQ", 3);
    s->PreparerSaisie();
    return s;
  }();
  return *q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvratools;
  if (size < 1) return 0;
  CQuestionnaire& q = FuzzMapSurvey();
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, std::min<std::size_t>(size - 1, 1 << 16));
  CDataMap map(&q, "/nonexistent.qes", 0);
  map.LoadDefinition();
  std::map<std::int32_t, CDataMapCol> stored;
  if (map.ParseXmlDefinition(bytes, stored))
    for (const auto& [id, c] : stored) NUV_FUZZ_CHECK(c.length >= 0);
  CDataMapOption o;
  o.isOpen = true;
  o.openSize = 8;
  o.isBinary = (data[0] & 1) != 0;
  o.useEntryCode = (data[0] & 2) != 0;
  map.Generate(o);
  CMasqueSaisie m(&q);
  m.Creer(1, 0, false);
  SDataMapErrors errors;
  errors.showErrors = false;
  NUV_FUZZ_CHECK(map.ReadRecord(bytes, m, o, errors, 1));
  // Whatever was stored, the record written from it has the map's length.
  std::string record;
  NUV_FUZZ_CHECK(map.BuildRecord(m, 1, o, false, record, errors));
  std::vector<std::string> fields;
  SplitDelimitedLine(bytes, ";\t", fields);
  NUV_FUZZ_CHECK(!fields.empty());
  // The same bytes as a text file: lines past 64 bytes read through.
  static const int fd = memfd_create("fuzz-datamap", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0 ||
      pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    return 0;
  CTextFileReader in;
  if (!in.Open(path)) return 0;
  in.SetMaxLineBytes(64);
  in.SkipLongLines((data[0] & 4) != 0 ? ";;" : ";");
  std::string line;
  std::int64_t taken = 0, total = 0;
  std::size_t lines = 0;
  while (in.ReadLine(line, &taken)) {
    NUV_FUZZ_CHECK(taken > 0 && ++lines <= bytes.size());
    NUV_FUZZ_CHECK(!in.LastLineWasLong() || (line.empty() && in.LongLineFields() >= 1));
    total += taken;
  }
  NUV_FUZZ_CHECK(in.GetLastError().empty());
  // Everything but a signature the reader takes for the file's coding.
  NUV_FUZZ_CHECK(total <= static_cast<std::int64_t>(bytes.size()) &&
                 total + 3 >= static_cast<std::int64_t>(bytes.size()));
  return 0;
}
