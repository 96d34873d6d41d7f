/*
 * Draws the stored shares as a bar split in proportion to their rates, each with a legend line
 * below; setShares replaces the list, sizes the widget for its legend and asks for a repaint.
 */
#include "shell/PreviewRateBar.h"

#include <QPainter>
#include <cmath>
#include <utility>

namespace {

constexpr int kBarHeight = 28;
constexpr int kLegendLineHeight = 18;

// Content hues step 67 degrees per index (0, 67, 134, ...); a lone share counts as the last one.
QColor ShareColour(std::size_t index, std::size_t count) {
  // The last two shares are the tables and the null packets: grey, so the
  // content stands out.
  if (index + 2 == count) return QColor(0x70, 0x70, 0x90);
  if (index + 1 == count) return QColor(0xD0, 0xD0, 0xD0);
  return QColor::fromHsv(static_cast<int>((index * 67) % 360), 160, 220);
}

}  // namespace

QString Rate(double bitRate) { return QString::number(std::llround(bitRate)) + " bit/s"; }

PreviewRateBar::PreviewRateBar(QWidget* parent) : QWidget(parent) {}

void PreviewRateBar::setShares(std::vector<RateShare> shares) {
  shares_ = std::move(shares);
  // Three shares need 28 + 8 + 3 × 18 = 90 pixels.
  setMinimumHeight(kBarHeight + 8 + kLegendLineHeight * static_cast<int>(shares_.size()));
  update();
}

void PreviewRateBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  double total = 0;
  for (const RateShare& share : shares_) total += share.bitRate;
  // A zero total draws nothing, not even the frame, and keeps the divisions below from dividing by
  // zero.
  if (total <= 0) return;
  double left = 0;
  for (std::size_t i = 0; i < shares_.size(); ++i) {
    // Rates 30 and 10 on a 400-pixel widget give parts of 300 and 100, and legend figures of 75.0
    // % and 25.0 %.
    const double part = shares_[i].bitRate / total * static_cast<double>(width());
    painter.fillRect(QRectF(left, 0, part, kBarHeight), ShareColour(i, shares_.size()));
    left += part;
    const int y = kBarHeight + 8 + kLegendLineHeight * static_cast<int>(i);
    painter.fillRect(QRect(0, y + 3, 12, 12), ShareColour(i, shares_.size()));
    painter.drawText(QRect(18, y, width() - 18, kLegendLineHeight), Qt::AlignVCenter,
                     QString("%1: %2 (%3 %)")
                         .arg(shares_[i].label, Rate(shares_[i].bitRate))
                         .arg(100.0 * shares_[i].bitRate / total, 0, 'f', 1));
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(QRectF(0, 0, width() - 1, kBarHeight));
}
