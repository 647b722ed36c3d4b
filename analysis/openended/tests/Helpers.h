// A corpus over a fresh temporary data folder, for the open-ended tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/openended/Corpus.h"
#include "platform/files/Files.h"

namespace zizuzoz::ouvtest {

using namespace platform::files;

struct Folder {
  Folder() : path(CreateTempFolder("nuv-ouv")) {}
  ~Folder() { RemoveFolder(path); }
  std::string path;
};

inline std::vector<std::string> Keys(std::size_t n, const char* prefix = "k") {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < n; ++i) keys.push_back(prefix + std::to_string(i));
  return keys;
}

inline COuvSource Source(const Folder& f, std::vector<std::string> answers) {
  COuvSource s;
  s.folder = f.path;
  s.name = "12;3;5";
  s.interviewKeys = Keys(answers.size());
  s.answers = std::move(answers);
  return s;
}

// The words of entry indexes, for readable comparisons.
inline std::vector<std::string> Texts(const COuvCorpus& c, const std::vector<std::int32_t>& seq) {
  std::vector<std::string> out;
  for (std::int32_t v : seq) out.push_back(v < 0 ? "|" : c.GetForm(v)->text);
  return out;
}

}  // namespace zizuzoz::ouvtest
