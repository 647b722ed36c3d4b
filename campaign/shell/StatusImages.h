// The small pictures drawn by the program itself: the reconciliation
// grids' ten status images (cross, tick, plus, hand, recycling, merge, three
// dashes and a grey cross) and the campaign tree's campaign, wave, volume.
#pragma once

class wxImageList;

namespace tide {

inline constexpr int kStatusImageCount = 10;

// Appends the ten status images (16 x 16) in their index order.
void AddStatusImages(wxImageList& images);
// Appends the campaign, wave and volume images of the tree.
void AddTreeImages(wxImageList& images);

}  // namespace tide
