/*
 * Words the lines of a note in Japanese: clipped shares counted from histograms, doubts drawn from
 * the facts of a press, and fixed confirmations. The functions keep no state and only return text,
 * so showing it is left to the caller.
 */
#include "note_texts.h"

#include <cmath>

namespace unveil {
namespace {

constexpr const char* kChannelNames[] = {"R", "G", "B"};

// "R、G、B" of the channels flagged.
QString channelList(const std::array<bool, 3>& channels) {
  QStringList names;
  for (std::size_t channel = 0; channel < 3; ++channel) {
    if (channels[channel]) names.append(QString::fromLatin1(kChannelNames[channel]));
  }
  // Empty when no channel is flagged, which doubtLines tests to leave out a clause.
  return names.join(QString::fromUtf8("、"));
}

}  // namespace

QString shareText(std::int64_t count, std::int64_t whole) {
  // Both zeros must leave here: a zero whole would be a divisor, and a zero count would give
  // log10(0), minus infinity, which no int can hold.
  if (count == 0 || whole == 0) return QStringLiteral("0");
  // For 3 in 2,500,000 the share is 0.00012: its log10 is about -3.92, the floor -4, so 1 + 4 = 5
  // decimals. For 6.32 the floor is 0 and the minimum of 2 decimals holds.
  const double share = 100.0 * static_cast<double>(count) / static_cast<double>(whole);
  // Two significant digits below 1 %, two decimals above.
  const int decimals = std::max(2, 1 - static_cast<int>(std::floor(std::log10(share))));
  return QString::number(share, 'f', decimals);
}

QString clippingSharesText(const ChannelHistograms& histograms) {
  const std::int64_t pixels = histograms.pixelCount();
  QStringList lines;
  for (const std::int32_t value : {0, 255}) {
    QString line = QString::fromUtf8("値 %1 の画素").arg(value);
    for (int channel = 0; channel < 3; ++channel) {
      // Added after arg() has filled the line, so these percent signs are not taken for place
      // markers.
      line += QString::fromUtf8("　") + QString::fromLatin1(kChannelNames[channel]) +
              QLatin1Char('=') + shareText(histograms.count(channel, value), pixels) +
              QLatin1Char('%');
    }
    lines.append(line);
  }
  return lines.join(QLatin1Char('\n'));
}

QStringList doubtLines(const PressFacts& press) {
  QStringList lines;
  for (const EstimateDoubt& doubt : estimateDoubts(press)) {
    switch (doubt.kind) {
      case DoubtKind::NothingRemoved:
        lines.append(QString::fromUtf8("透明度が %1 % で、この変換では何も除かれませんでした。")
                         .arg(press.transparency));
        // A second line for the same doubt, so there can be more lines than doubts.
        lines.append(QString::fromUtf8(
            "画像を右ドラッグして白と黒の範囲を選ぶか、「白と黒に相当する色を自動で求める」を"
            "右クリックして端を除く求め方を選んでください。"));
        break;
      case DoubtKind::AlmostNothingRemoved:
        lines.append(
            QString::fromUtf8("透明度が %1 % で、この変換ではほとんど何も除かれませんでした。")
                .arg(press.transparency));
        break;
      case DoubtKind::WhiteNotAboveBlack:
        lines.append(
            QString::fromUtf8(
                "白の点 %1 が黒の点 %2 より大きくありません（%3）。点がこの画像に合っていません。")
                .arg(QString::fromStdString(listedValues(press.white)),
                     QString::fromStdString(listedValues(press.black)),
                     channelList(doubt.whiteChannels)));
        break;
      case DoubtKind::PointAtChannelEnd: {
        // White flagged for R and black for G and B, with a maximum of 255, gives "白の点が
        // 255（R）、黒の点が 0（G、B）" before the shared ending.
        QStringList ends;
        const QString white = channelList(doubt.whiteChannels);
        const QString black = channelList(doubt.blackChannels);
        if (!white.isEmpty())
          ends.append(QString::fromUtf8("白の点が %1（%2）").arg(press.channelMaximum).arg(white));
        if (!black.isEmpty()) ends.append(QString::fromUtf8("黒の点が 0（%1）").arg(black));
        lines.append(ends.join(QString::fromUtf8("、")) +
                     QString::fromUtf8("：値の端で、わずかな飽和した画素が点を決めています。"));
        break;
      }
    }
  }
  return lines;
}

QString recipeSavedText(const QString& path) {
  return QString::fromUtf8("レシピを保存しました：%1").arg(path);
}

QString recipeCopiedText(std::size_t steps) {
  return QString::fromUtf8("レシピ（%1 手順）を適用する unveil-cli のコマンド行をコピーしました。")
      .arg(steps);
}

QString emptyRecipeText() {
  return QString::fromUtf8(
      "レシピに手順がありません（読み込みの後に行った操作がありません）。"
      "保存もコピーもしませんでした。");
}

QString nothingToUndoText() {
  return QString::fromUtf8("元に戻せる操作はもうありません。");
}

QString nothingToRedoText() {
  return QString::fromUtf8("やり直せる操作はありません。");
}

}  // namespace unveil
