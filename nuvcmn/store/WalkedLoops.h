// Which iterations of an interview's item loops hold data. A loop whose items
// were chosen (by the respondent or a routing) went through those; a loop
// left without a choice, as a table loop is, the walk goes through every item
// and stores nothing in the loop's own slot: there the iterations that hold an
// answer are the ones the interview went through.
#pragma once

#include <cstdint>
#include <vector>

#include "nuvcmn/interview/MasqueSaisie.h"

namespace nuv::qes {

// True when the slot is an item loop the walk went through without a choice.
bool IsWalkedLoop(const CMasqueSaisie& m, int loopSlot);

// The items of the loop at `loopSlot` the interview went through, in the
// loop's order: its chosen codes, or for a walked loop the items of the
// iterations holding an answer.
void WalkedLoopItems(const CMasqueSaisie& m, int loopSlot, std::vector<std::int32_t>& items);

// Per slot, 1 for an iteration of a walked loop that holds an answer (sized
// to the interview's slots); `loopSlots` lists the interview's loop slots.
void MarkWalkedIterations(const CMasqueSaisie& m, const std::vector<int>& loopSlots,
                          std::vector<std::uint8_t>& walked);

}  // namespace nuv::qes
