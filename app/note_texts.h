#pragma once

// What the window's note says (window_note.h): after a press, the shares of
// the result's pixels at 0 and at 255 and the doubts about its estimate
// (estimate_doubts.h, the facts unveil-cli warns of); after Ctrl+E,
// Ctrl+Shift+C and an undo or redo with nothing left, what happened. One
// fact a line; a channel's letter, its value and its sign are written with
// no space between them ("R=0.012%"), so a line may wrap between channels
// but never inside one (a no-break space shows as a mark in some Japanese
// fonts).

#include <QString>
#include <QStringList>
#include <cstdint>

#include "channel_histograms.h"
#include "estimate_doubts.h"

namespace unveil {

// "値 0 の画素　R=0.00011%　G=0%　B=6.32%" and the same for 255: a share
// with two significant digits (at least two decimals), so that a single
// clipped pixel never reads as 0; none at all is "0 %".
QString clippingSharesText(const ChannelHistograms& histograms);

// A share of `count` in `whole` as a percentage, as clippingSharesText
// gives it, without the sign.
QString shareText(std::int64_t count, std::int64_t whole);

// The press's doubts, one line each, with what to try after a press that
// removes nothing.
QStringList doubtLines(const PressFacts& press);

// The confirmations.
QString recipeSavedText(const QString& path);
QString recipeCopiedText(std::size_t steps);
QString emptyRecipeText();
QString nothingToUndoText();
QString nothingToRedoText();

}  // namespace unveil
