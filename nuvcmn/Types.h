// Small types and constants the whole common library shares.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A 32-bit unsigned array (version ids, language ids): the framework's CDWordArray.
using CDWordArray = std::vector<std::uint32_t>;

// An owning array of model objects. Collections own their items; the add
// operations take ownership, the get operations hand out borrowed pointers.
template <class T>
using ObArray = std::vector<std::unique_ptr<T>>;

namespace nuv {

// A bad index given to a Get accessor: debug builds stop here naming it;
// release builds go on with a shared empty object (no exception crosses the
// library).
inline void BadIndex(const char* what, long long index, std::size_t count) {
#ifndef NDEBUG
  std::fprintf(stderr, "%s: index %lld out of range (count %zu)\n", what, index, count);
  std::abort();
#else
  (void)what, (void)index, (void)count;
#endif
}

template <class T>
const T& ItemAt(const std::vector<std::unique_ptr<T>>& list, int i, const char* what) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size() || !list[static_cast<std::size_t>(i)]) {
    BadIndex(what, i, list.size());
    static const T empty{};
    return empty;
  }
  return *list[static_cast<std::size_t>(i)];
}

template <class T>
const T& ItemAt(const std::vector<T>& list, int i, const char* what) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
    BadIndex(what, i, list.size());
    static const T empty{};
    return empty;
  }
  return list[static_cast<std::size_t>(i)];
}

}  // namespace nuv

// Captions per language: Windows language id -> UTF-8 text. Language 0 is the
// neutral slot that texts set without a language on a detached object use.
using CCaptionMap = std::map<std::uint32_t, std::string>;

namespace nuv {

// Sentinels used across the suite.
inline constexpr double kNotSet = -999999.99;    // real: not set / no value / no answer
inline constexpr double kNotAsked = -888888.88;  // real: not asked

// Special response codes.
inline constexpr std::int32_t kCodeNoAnswer = -1;     // don't know
inline constexpr std::int32_t kCodeEmpty = -2;        // empty box / not answered
inline constexpr std::int32_t kCodeOtherSpecify = -3; // other (specify); below: semi-open answers
inline constexpr std::int32_t kCodeTotal = -4;        // Total line (analysis)

// Element kinds (CQuestion::GetTypeElement).
inline constexpr std::int16_t kElementChapter = 0;
inline constexpr std::int16_t kElementQuestion = 1;
inline constexpr std::int16_t kElementLoop = 2;

// Question types (CQuestion::GetTypeQuestion) of kind 1.
inline constexpr std::int16_t kTypeUnknown = -1;
inline constexpr std::int16_t kTypeClosed = 1;
inline constexpr std::int16_t kTypeNoData = 2;
inline constexpr std::int16_t kTypeDate = 3;
inline constexpr std::int16_t kTypeOpen = 4;
inline constexpr std::int16_t kTypeNumeric = 5;
inline constexpr std::int16_t kTypeClosedNumbers = 6;  // importers only
inline constexpr std::int16_t kTypeClosedDates = 7;    // importers only

// Loop types (CQuestion::GetTypeQuestion) of kind 2.
inline constexpr std::int16_t kLoopTable = 1;
inline constexpr std::int16_t kLoopIteration = 2;
inline constexpr std::int16_t kLoopPreliminary = 3;
inline constexpr std::int16_t kLoopCounter = 4;

}  // namespace nuv
