// The study's caches of loaded answers: CCacheQuestion keyed by analysis
// question (closed answers as matrices, numeric answers as vectors) and
// CCacheNiveau keyed by level, sub-population and weighting (weight vectors).
// Slots stand in most-recently-used order. Every object obtained through
// Lookup or given to Add is released exactly once by the code that got it;
// Release deletes an object the cache does not hold.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Vecteur.h"

namespace zizuzoz {

class CQuestionAna;
// The code of the recode that produced the question (0 for none).
std::int32_t RecodeIdentifierOf(const CQuestionAna* question);

namespace detail {

// The slot bookkeeping both caches share: Key compares with ==, and a free
// slot is one without an object.
template <class Key, class T>
class CMruSlots {
 public:
  explicit CMruSlots(int count) : m_slots(static_cast<std::size_t>(count > 0 ? count : 0)) {}

  bool Lookup(const Key& key, T*& object) {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
      Slot& s = m_slots[i];
      if (s.object && s.key == key) {
        ++s.uses;
        object = s.object.get();
        MoveToFront(i);
        return true;
      }
    }
    return false;
  }

  void Add(const Key& key, T* object) {
    std::size_t chosen = m_slots.size();
    for (std::size_t i = 0; i < m_slots.size() && chosen == m_slots.size(); ++i)
      if (!m_slots[i].object) chosen = i;
    if (chosen == m_slots.size())
      for (std::size_t i = m_slots.size(); i-- > 0;)
        if (m_slots[i].uses == 0) {
          chosen = i;
          break;
        }
    if (chosen == m_slots.size()) return;  // every slot held: the object stays the caller's
    Slot& s = m_slots[chosen];
    s.key = key;
    s.object.reset(object);
    s.uses = 1;
    MoveToFront(chosen);
  }

  void Release(const Key& key, T* object) {
    for (Slot& s : m_slots)
      if (s.object && s.key == key && s.object.get() == object) {
        if (s.uses > 0) --s.uses;
        return;
      }
    delete object;
  }

  template <class Pred>
  void RemoveIf(Pred pred) {
    for (Slot& s : m_slots)
      if (s.object && pred(s.key)) {
        s.object.reset();
        s.key = Key{};
        s.uses = 0;
      }
  }

  // Empties every slot; an object someone still holds is left to them (their
  // Release deletes it, the cache no longer holding it).
  void Clear() {
    for (Slot& s : m_slots) {
      if (s.object && s.uses > 0)
        static_cast<void>(s.object.release());
      else
        s.object.reset();
      s.key = Key{};
      s.uses = 0;
    }
  }

  int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
  const T* ObjectAt(int i) const { return m_slots[static_cast<std::size_t>(i)].object.get(); }
  std::uint32_t UsesAt(int i) const { return m_slots[static_cast<std::size_t>(i)].uses; }
  const Key& KeyAt(int i) const { return m_slots[static_cast<std::size_t>(i)].key; }

 private:
  struct Slot {
    Key key{};
    std::unique_ptr<T> object;
    std::uint32_t uses = 0;
  };
  void MoveToFront(std::size_t i) {
    if (i == 0) return;
    Slot taken = std::move(m_slots[i]);
    for (std::size_t j = i; j > 0; --j) m_slots[j] = std::move(m_slots[j - 1]);
    m_slots[0] = std::move(taken);
  }

  std::vector<Slot> m_slots;
};

}  // namespace detail

template <class T>
class CCacheQuestion {
 public:
  explicit CCacheQuestion(int slotCount) : m_slots(slotCount) {}
  virtual ~CCacheQuestion() = default;
  CCacheQuestion(const CCacheQuestion&) = delete;
  CCacheQuestion& operator=(const CCacheQuestion&) = delete;

  bool Lookup(const CQuestionAna* question, T*& object) { return m_slots.Lookup(question, object); }
  // The cache takes the object when it finds a slot for it.
  void Add(const CQuestionAna* question, T* object) { m_slots.Add(question, object); }
  void Release(const CQuestionAna* question, T* object) { m_slots.Release(question, object); }
  void Remove(const CQuestionAna* question) {
    m_slots.RemoveIf([question](const CQuestionAna* q) { return q == question; });
  }
  void Clear() { m_slots.Clear(); }
  void RemoveByRecode(std::int32_t code) {
    m_slots.RemoveIf([code](const CQuestionAna* q) { return RecodeIdentifierOf(q) == code; });
  }

  int GetSlotCount() const { return m_slots.GetSlotCount(); }
  const CQuestionAna* KeyAt(int i) const { return m_slots.KeyAt(i); }
  const T* ObjectAt(int i) const { return m_slots.ObjectAt(i); }
  std::uint32_t UsesAt(int i) const { return m_slots.UsesAt(i); }

 private:
  detail::CMruSlots<const CQuestionAna*, T> m_slots;
};

using CCacheFermees = CCacheQuestion<CMatriceReponses>;
using CCacheNumeriques = CCacheQuestion<CVecteur>;

class CCacheNiveau {
 public:
  struct Key {
    std::int32_t level = 0;
    std::int32_t subPopulation = 0;
    std::int32_t weighting = 0;
    bool operator==(const Key&) const = default;
  };

  explicit CCacheNiveau(int slotCount) : m_slots(slotCount) {}
  virtual ~CCacheNiveau() = default;
  CCacheNiveau(const CCacheNiveau&) = delete;
  CCacheNiveau& operator=(const CCacheNiveau&) = delete;

  bool Lookup(std::int32_t level, std::int32_t subPopulation, std::int32_t weighting, CVecteurPoids*& vector) {
    return m_slots.Lookup({level, subPopulation, weighting}, vector);
  }
  void Add(std::int32_t level, std::int32_t subPopulation, std::int32_t weighting, CVecteurPoids* vector) {
    m_slots.Add({level, subPopulation, weighting}, vector);
  }
  void Release(std::int32_t level, std::int32_t subPopulation, std::int32_t weighting, CVecteurPoids* vector) {
    m_slots.Release({level, subPopulation, weighting}, vector);
  }
  void RemoveBySubPopulation(std::int32_t code) {
    m_slots.RemoveIf([code](const Key& k) { return k.subPopulation == code; });
  }
  void Clear() { m_slots.Clear(); }
  void RemoveByWeighting(std::int32_t code) {
    m_slots.RemoveIf([code](const Key& k) { return k.weighting == code; });
  }

  int GetSlotCount() const { return m_slots.GetSlotCount(); }
  const Key& KeyAt(int i) const { return m_slots.KeyAt(i); }
  const CVecteurPoids* ObjectAt(int i) const { return m_slots.ObjectAt(i); }
  std::uint32_t UsesAt(int i) const { return m_slots.UsesAt(i); }

 private:
  detail::CMruSlots<Key, CVecteurPoids> m_slots;
};

}  // namespace zizuzoz
