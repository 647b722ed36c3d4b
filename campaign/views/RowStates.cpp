/*
 * Chooses the images, text colours and indicator of a grid row from its state, with one function
 * for questions and one for responses. Both start from a default SRowLook and set only what the
 * state calls for, so an untouched field keeps its default. The order of the tests decides which
 * mark wins when several flags are set.
 */
#include "campaign/views/RowStates.h"

namespace tide {

namespace {

void MarkDifferences(SRowLook& look, bool differs) {
  // Returns without touching the look, so the colours and indicator set earlier stay.
  if (!differs) return;
  look.bold = true;
  look.background = kYellow;
  look.indicator = kIndicatorDiffers;
}

}  // namespace

SRowLook QuestionRowLook(const SRowState& state) {
  SRowLook look;
  switch (state.kind) {
    // isDeleted is not looked at for a matched question, whereas a matched response that is
    // deleted does get the recycle image and grey text.
    case ERowKind::Matched:
      look.campaignImage = state.isNew ? kImagePlus : kImageTick;
      look.sourceImage = kImageTick;
      look.sourceText = state.isNew ? kGreen : kDefaultColour;
      MarkDifferences(look, state.differs);
      break;
    case ERowKind::CampaignOnly:
      if (state.isDeleted) {
        look.campaignImage = kImageRecycle;
        look.campaignText = kGrey;
        look.sourceImage = kImageGreyCross;
        look.sourceText = kGrey;
        look.indicator = kIndicatorDeleted;
      } else {
        look.campaignImage = state.isNew ? kImagePlus : kImageTick;
        look.sourceImage = kImageCross;
        look.sourceText = kRed;
        look.indicator = kIndicatorUnmatched;
      }
      break;
    case ERowKind::SourceOnly:
      look.campaignImage = kImageCross;
      look.campaignText = kRed;
      look.sourceImage = kImageTick;
      look.indicator = kIndicatorUnmatched;
      break;
  }
  return look;
}

SRowLook ResponseRowLook(const SRowState& state) {
  SRowLook look;
  if (state.kind == ERowKind::SourceOnly) {
    look.campaignImage = kImageCross;
    look.campaignText = kRed;
    look.sourceImage = kImageTick;
    look.indicator = kIndicatorUnmatched;
    return look;
  }
  // The merge shows before the deletion: a merged response is also deleted.
  if (state.isMerged) {
    // The merge image also displaces the plus of a new response, since isNew is read for this
    // image only in the last branch.
    look.campaignImage = kImageMerge;
    look.campaignText = kGrey;
  } else if (state.isDeleted) {
    look.campaignImage = kImageRecycle;
    look.campaignText = kGrey;
  } else {
    look.campaignImage = state.isNew ? kImagePlus : kImageTick;
  }
  // The source side is settled apart from the campaign side: a merged response that is still
  // matched keeps the tick here and can still be marked as differing.
  if (state.kind == ERowKind::Matched) {
    look.sourceImage = kImageTick;
    look.sourceText = state.isNew ? kGreen : kDefaultColour;
    MarkDifferences(look, state.differs);
  } else if (state.isDeleted) {
    // A merged and deleted response without a match gets the merge image on the campaign side and
    // the grey cross with the deleted indicator here, not the red unmatched look.
    look.sourceImage = kImageGreyCross;
    look.sourceText = kGrey;
    look.indicator = kIndicatorDeleted;
  } else {
    look.sourceImage = kImageCross;
    look.sourceText = kRed;
    look.indicator = kIndicatorUnmatched;
  }
  return look;
}

}  // namespace tide
