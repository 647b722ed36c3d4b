/*
 * Checks the growable vector and matrix, and the small caches that take ownership of them. The
 * container tests pin capacities as well as contents, so growth, trimming and copying are all
 * observed. The cache tests hand over heap objects whose destructors lower a counter in the test,
 * so eviction and deletion are read from that counter and not from the cache's own word. The
 * counter is declared before the cache, because the cache's destructor still changes it.
 */
#include "analysis/study/Caches.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"

#include <gtest/gtest.h>

using namespace zizuzoz;

TEST(Vecteur, AddMissingGrowsFrom64ByDoubling) {
  CVecteur v;
  EXPECT_EQ(v.Fill(1.0), 0);
  // AddMissing returns the index of the new value. The first call gives 0 and reserves 64; the
  // loop fills those places without growing; the next call, index 64, doubles the capacity to 128.
  EXPECT_EQ(v.AddMissing(), 0);
  EXPECT_EQ(v.GetCapacity(), 64);
  for (int i = 1; i < 64; ++i) v.AddMissing();
  EXPECT_EQ(v.GetCapacity(), 64);
  EXPECT_EQ(v.AddMissing(), 64);
  EXPECT_EQ(v.GetCapacity(), 128);
  EXPECT_EQ(v.GetAt(64), kMissingValue);
  // FreeExtra trims the capacity to the size, here from 128 to 65. Fill then returns the number of
  // values it wrote, as it returned 0 for the empty vector.
  v.FreeExtra();
  EXPECT_EQ(v.GetCapacity(), 65);
  EXPECT_EQ(v.Fill(2.0), 65);
}

TEST(Vecteur, SizeCopyAndAccumulate) {
  CVecteur v(3);
  v.Fill(1.5);
  v.SetAt(2, 4);
  v.SetSize(3);  // unchanged
  // Setting a size above the capacity reserves exactly that size, 5 here, without the doubling of
  // AddMissing, and keeps the 4 at index 2.
  v.SetSize(5);
  EXPECT_EQ(v.GetSize(), 5);
  EXPECT_EQ(v.GetCapacity(), 5);
  EXPECT_EQ(v.GetAt(2), 4);
  v.SetSize(2);
  CVecteur copy(v);
  // Self-assignment must leave the values in place: an assignment that freed its own buffer first
  // would then read freed memory.
  copy = copy;
  EXPECT_EQ(copy.GetSize(), 2);
  copy.Accumulate(v);
  EXPECT_EQ(copy.GetAt(0), 3.0);
  CVecteurPoids w(2);
  w.Fill(1.0);
  CVecteurPoids w2(w);
  EXPECT_EQ(w2.GetAt(1), 1.0);
}

TEST(MatriceReponses, RowsAndColumnsKeepTheirCells) {
  CMatriceReponses m(3);
  EXPECT_EQ(m.AddRow(), 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m.GetAt(0, c), kEmptyCell);
  EXPECT_EQ(m.GetRowCapacity(), 64);

  CMatriceReponses two(2);
  two.SetRowCount(3);
  // Each cell holds r * 10 + c, so a cell that moved betrays where it came from: 21 belongs at row
  // 2, column 1, before and after the matrix is widened or lengthened.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) two.SetAt(r, c, static_cast<std::int16_t>(r * 10 + c));
  two.SetColumnCount(4);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(two.GetAt(r, 0), r * 10);
    EXPECT_EQ(two.GetAt(r, 1), r * 10 + 1);
    EXPECT_EQ(two.GetAt(r, 2), kEmptyCell);
    EXPECT_EQ(two.GetAt(r, 3), kEmptyCell);
  }
  two.SetRowCount(5);
  EXPECT_EQ(two.GetAt(2, 1), 21);
  EXPECT_EQ(two.GetAt(4, 0), kEmptyCell);
  two.FillFirstColumn(7);
  EXPECT_EQ(two.GetAt(4, 0), 7);
  CMatriceReponses copy(two);
  copy = copy;
  EXPECT_EQ(copy.GetRowCount(), 5);
  EXPECT_EQ(copy.GetRowCapacity(), 5);
  EXPECT_EQ(copy.GetAt(1, 1), 11);
  // Reset drops the rows and takes the new column count.
  copy.Reset(1);
  EXPECT_EQ(copy.GetRowCount(), 0);
  EXPECT_EQ(copy.GetColumnCount(), 1);
}

namespace {

// Counts the vectors a test hands out that are still alive.
struct CountedVector : CVecteurPoids {
  explicit CountedVector(int* alive) : CVecteurPoids(1), m_alive(alive) { ++*m_alive; }
  // The destructor overrides a virtual one, so the count also drops when the cache deletes the
  // object through a base pointer.
  ~CountedVector() override { --*m_alive; }
  int* m_alive;
};

struct CountedMatrix : CMatriceReponses {
  explicit CountedMatrix(int* alive) : CMatriceReponses(1), m_alive(alive) { ++*m_alive; }
  ~CountedMatrix() override { --*m_alive; }
  int* m_alive;
};

}  // namespace

TEST(CacheNiveau, SeventhVectorEvictsTheLeastRecentlyUsed) {
  int alive = 0;
  {
    CCacheNiveau cache(6);
    std::vector<CVecteurPoids*> added;
    for (int level = 0; level < 6; ++level) {
      auto* v = new CountedVector(&alive);
      // Add counts as a use by the caller. The Release that follows ends that use but leaves the
      // vector cached, so six are alive after the loop.
      cache.Add(level, -1, -1, v);
      cache.Release(level, -1, -1, v);
      added.push_back(v);
    }
    EXPECT_EQ(alive, 6);
    // Level 0 was used first: it stands last and goes.
    auto* seventh = new CountedVector(&alive);
    cache.Add(6, -1, -1, seventh);
    EXPECT_EQ(alive, 6);
    CVecteurPoids* found = nullptr;
    EXPECT_FALSE(cache.Lookup(0, -1, -1, found));
    EXPECT_TRUE(cache.Lookup(6, -1, -1, found));
    EXPECT_EQ(found, seventh);
    // Add gave one use and the successful Lookup another, hence 2, and hence the two releases
    // below.
    EXPECT_EQ(cache.UsesAt(0), 2u);
    cache.Release(6, -1, -1, found);
    cache.Release(6, -1, -1, seventh);
    // A hit moves its entry to the front: level 1, the oldest one left, is at index 0 afterwards.
    EXPECT_TRUE(cache.Lookup(1, -1, -1, found));
    EXPECT_EQ(cache.KeyAt(0).level, 1);
    cache.Release(1, -1, -1, found);
    // The three keys compare together.
    EXPECT_FALSE(cache.Lookup(1, 3, -1, found));
    // The entries left all have -1 for both keys after the level, so this removal takes them all.
    cache.RemoveBySubPopulation(-1);
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(cache.Lookup(1, -1, -1, found));
  }
  EXPECT_EQ(alive, 0);
}

TEST(CacheQuestion, AllSlotsHeldStoresNothingAndReleaseDeletes) {
  int alive = 0;
  std::vector<std::unique_ptr<CQuestionAna>> questions;
  for (int i = 0; i < 6; ++i) questions.push_back(std::make_unique<CQuestionAna>());
  {
    CCacheFermees cache(5);
    // None of the five is released, so every slot stays in use and none can make room for a sixth
    // matrix.
    for (int i = 0; i < 5; ++i) cache.Add(questions[static_cast<std::size_t>(i)].get(), new CountedMatrix(&alive));
    auto* extra = new CountedMatrix(&alive);
    // The sixth matrix is not stored, but it is not deleted either, since the caller is still
    // using it: six are alive. Its Release finds no slot for it and deletes it, which leaves five.
    cache.Add(questions[5].get(), extra);
    CMatriceReponses* found = nullptr;
    EXPECT_FALSE(cache.Lookup(questions[5].get(), found));
    EXPECT_EQ(alive, 6);
    cache.Release(questions[5].get(), extra);
    EXPECT_EQ(alive, 5);
    // Released, a slot's object stays cached.
    cache.Release(questions[4].get(), const_cast<CMatriceReponses*>(cache.ObjectAt(0)));
    EXPECT_EQ(alive, 5);
    EXPECT_TRUE(cache.Lookup(questions[4].get(), found));
    cache.Release(questions[4].get(), found);
  }
  EXPECT_EQ(alive, 0);
}

TEST(CacheQuestion, RemovalFreesSlotsThatLookupsNeverMatch) {
  int alive = 0;
  CQuestionAna plain, recoded;
  recoded.m_regroupingCode = 7;
  CCacheNumeriques numbers(5);
  CCacheFermees cache(5);
  cache.Add(&plain, new CountedMatrix(&alive));
  cache.Add(&recoded, new CountedMatrix(&alive));
  // Only the second question has the regrouping code 7. Its matrix is deleted although the use
  // from Add was never released.
  cache.RemoveByRecode(7);
  EXPECT_EQ(alive, 1);
  CMatriceReponses* found = nullptr;
  EXPECT_FALSE(cache.Lookup(&recoded, found));
  EXPECT_TRUE(cache.Lookup(&plain, found));
  cache.Remove(&plain);  // whatever its use count
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(cache.Lookup(&plain, found));
  // Both slots are free by now, and a null question must not match a free slot.
  EXPECT_FALSE(cache.Lookup(nullptr, found));
  CVecteur* v = nullptr;
  EXPECT_FALSE(numbers.Lookup(&plain, v));
}
