/*
 * Builds the form fonts from two bases, the desktop's general font and Arial, each given a fixed
 * size, and shrinks a widget's font until a caption fits.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

namespace ui {
namespace {

constexpr int kFormPointSize = 8;
constexpr int kCaptionPixelHeight = 13;

// Weight and style are set explicitly so that a control inside a bold-captioned group does not
// inherit the caption's boldness.
QFont SansFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setBold(false);
  font.setItalic(false);
  return font;
}

QFont ArialFont() {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace

QFont FormFont() {
  QFont font = SansFont();
  font.setPointSize(kFormPointSize);
  return font;
}

QFont StatusFont() {
  QFont font = SansFont();
  font.setPixelSize(kCaptionPixelHeight);
  return font;
}

QFont PanelCaptionFont() {
  QFont font = ArialFont();
  font.setPixelSize(kCaptionPixelHeight);
  font.setBold(true);
  return font;
}

QFont BoldCaptionFont() {
  QFont font = ArialFont();
  font.setPixelSize(kCaptionPixelHeight);
  font.setBold(true);
  return font;
}

void FitFontToWidth(QWidget& widget, const QString& widest) {
  constexpr int kSmallestPixelSize = 8;
  QFont font = widget.font();
  // pixelSize() is -1 for a font sized in points, so only pixel-sized fonts shrink; the loop stops
  // at 8 pixels even if the text is still too wide, e.g. a 13-pixel caption tries 12, 11 and so on
  // down to 8.
  while (font.pixelSize() > kSmallestPixelSize &&
         QFontMetrics(font).horizontalAdvance(widest) > widget.contentsRect().width())
    font.setPixelSize(font.pixelSize() - 1);
  widget.setFont(font);
}

}  // namespace ui
