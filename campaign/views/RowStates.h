// How a reconciliation row looks for its state: the status image and text
// colour of each side, bold on yellow for differences, and the overview
// bar's indicator.
#pragma once

#include "campaign/views/ColourFlash.h"

namespace tide {

inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kGreen = 0x0FBD43;
inline constexpr Colour kGrey = 0x949494;
inline constexpr Colour kLightGrey = 0xC8C8C8;
inline constexpr Colour kYellow = 0x5FF2FE;

// Images of the status strip.
enum EStatusImage {
  kImageCross = 0,
  kImageTick = 1,
  kImagePlus = 2,
  kImageHand = 3,
  kImageRecycle = 4,
  kImageMerge = 5,
  kImageBlueDash = 6,
  kImageGreyCross = 7,
  kImageGreyDash = 8,
  kImageRedDash = 9,
};

// Overview indicators.
enum EIndicator {
  kIndicatorSame = 0,
  kIndicatorDiffers = 1,
  kIndicatorUnmatched = 2,
  kIndicatorDeleted = 3
};

enum class ERowKind { Matched, CampaignOnly, SourceOnly };

struct SRowState {
  ERowKind kind = ERowKind::Matched;
  bool isNew = false;      // the campaign item appeared in this wave
  bool isDeleted = false;  // deleted in or before this wave
  bool isMerged = false;   // responses: merged into another in this wave
  bool differs = false;
};

struct SRowLook {
  int campaignImage = kImageTick, sourceImage = kImageTick;
  Colour campaignText = kDefaultColour, sourceText = kDefaultColour;
  Colour background = kDefaultColour;
  bool bold = false;
  int indicator = kIndicatorSame;
};

SRowLook QuestionRowLook(const SRowState& state);
SRowLook ResponseRowLook(const SRowState& state);

}  // namespace tide
