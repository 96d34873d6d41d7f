/*
 * Paints the application's pictures into transparent pixmaps with QPainter. DrawPicture is the one
 * entry: the two logos are drawn at the requested pixel size, and every other picture goes through
 * DrawGlyph, which draws in the 32 x 32 box after DrawPicture has scaled and centred that box. The
 * helpers for plugs, arrows, documents and devices share the colours below and InkPen's rounded
 * strokes.
 */
#include "ui/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace ui {
namespace {

// Every glyph is drawn in a 32 x 32 box that is scaled to the requested size.
constexpr qreal kGlyphBox = 32.0;

const QColor kInk(40, 60, 110);
const QColor kGreen(30, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kAmber(220, 150, 20);

// Round caps and joins; the width is in box units, so it scales with the picture (3 units at 22
// pixels come to about 2 pixels).
QPen InkPen(const QColor& colour, qreal width = 3.0) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void DrawPlug(QPainter& p, bool joined) {
  p.setPen(InkPen(kInk));
  // Unjoined, each block gives up half of the 5-unit gap: the left one is 7.5 units wide instead
  // of 10 and the right one starts at 21.5 instead of 19.
  const qreal gap = joined ? 0 : 5;
  p.setBrush(joined ? kGreen : kRed);
  p.drawRoundedRect(QRectF(3, 11, 10 - gap / 2, 10), 2, 2);
  p.drawRoundedRect(QRectF(19 + gap / 2, 11, 10 - gap / 2, 10), 2, 2);
  p.drawLine(QPointF(13 - gap / 2, 14), QPointF(19 + gap / 2, 14));
  p.drawLine(QPointF(13 - gap / 2, 18), QPointF(19 + gap / 2, 18));
  if (!joined) {
    p.setPen(InkPen(kRed, 2));
    p.drawLine(QPointF(14, 6), QPointF(18, 26));
  }
}

void DrawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
  p.setPen(InkPen(colour));
  p.drawLine(from, to);
  // The reversed shaft points from the tip back along the arrow, so each wing, turned 35 degrees
  // from it and cut to 7 units, opens backwards from the tip.
  const QLineF shaft(to, from);
  QLineF wing1 = shaft;
  wing1.setLength(7);
  wing1.setAngle(shaft.angle() + 35);
  QLineF wing2 = shaft;
  wing2.setLength(7);
  wing2.setAngle(shaft.angle() - 35);
  p.drawLine(wing1);
  p.drawLine(wing2);
}

void DrawDocument(QPainter& p) {
  p.setPen(InkPen(kInk, 2));
  p.setBrush(Qt::white);
  QPainterPath page;
  page.moveTo(8, 3);
  page.lineTo(20, 3);
  page.lineTo(26, 9);
  page.lineTo(26, 29);
  page.lineTo(8, 29);
  page.closeSubpath();
  p.drawPath(page);
  p.drawLine(QPointF(12, 14), QPointF(22, 14));
  p.drawLine(QPointF(12, 19), QPointF(22, 19));
  p.drawLine(QPointF(12, 24), QPointF(19, 24));
}

void DrawDevice(QPainter& p, const QRectF& box) {
  QLinearGradient shade(box.topLeft(), box.bottomLeft());
  shade.setColorAt(0, QColor(90, 100, 120));
  shade.setColorAt(1, QColor(40, 45, 60));
  p.setPen(InkPen(QColor(20, 20, 30), 1));
  p.setBrush(shade);
  p.drawRoundedRect(box, 2, 2);
  p.setPen(Qt::NoPen);
  // Four lights 4 units apart, starting 4 units in from the box's left edge at its middle height,
  // the first green and the rest amber; NoPen leaves them without an outline.
  for (int i = 0; i < 4; ++i) {
    p.setBrush(i == 0 ? kGreen : kAmber);
    p.drawEllipse(QPointF(box.left() + 4 + i * 4, box.center().y()), 1.2, 1.2);
  }
}

// Four inputs into one rack unit, one output, on the maker's plate. packaging/qr7710-config.svg is
// the same drawing for the desktop.
void DrawAppIcon(QPainter& p) {
  QLinearGradient plate(QPointF(2, 2), QPointF(30, 30));
  plate.setColorAt(0, QColor(20, 50, 110));
  plate.setColorAt(1, QColor(5, 15, 40));
  p.setPen(Qt::NoPen);
  p.setBrush(plate);
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
  p.setPen(InkPen(QColor(120, 170, 240), 2));
  // Lines at y 10, 14, 18 and 22 run from x 6 to the unit's left edge at x 11.
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(6, 10 + i * 4), QPointF(11, 10 + i * 4));
  QLinearGradient unit(QPointF(0, 7), QPointF(0, 25));
  unit.setColorAt(0, QColor(90, 100, 120));
  unit.setColorAt(1, QColor(40, 45, 60));
  p.setPen(InkPen(QColor(20, 20, 30), 1));
  p.setBrush(unit);
  p.drawRoundedRect(QRectF(11, 7, 10, 18), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(QPointF(16, 10), 1.2, 1.2);
  p.setPen(InkPen(kGreen, 2.5));
  p.setBrush(Qt::NoBrush);
  // The output leaves the unit's right edge at x 21 and ends in a chevron at x 26.
  p.drawLine(QPointF(21, 16), QPointF(26, 16));
  p.drawPolyline(QPolygonF({QPointF(23, 13), QPointF(26, 16), QPointF(23, 19)}));
}

void DrawGlyph(QPainter& p, Picture picture) {
  switch (picture) {
    // These draw nothing here: None returns earlier and the logos are painted at full size by
    // DrawPicture, not in the glyph box.
    case Picture::None:
    case Picture::MakerLogo:
    case Picture::ProductLogo:
      break;
    case Picture::AppIcon:
      DrawAppIcon(p);
      break;
    case Picture::Connect:
      DrawPlug(p, true);
      break;
    case Picture::Disconnect:
      DrawPlug(p, false);
      break;
    case Picture::About:
      p.setPen(InkPen(kInk, 2));
      p.setBrush(QColor(220, 230, 250));
      p.drawEllipse(QRectF(4, 4, 24, 24));
      p.setPen(InkPen(kInk, 3));
      p.drawLine(QPointF(16, 14), QPointF(16, 23));
      p.drawPoint(QPointF(16, 9));
      break;
    case Picture::Exit:
      p.setPen(InkPen(kInk, 2));
      p.setBrush(QColor(230, 220, 200));
      p.drawRect(QRectF(5, 3, 14, 26));
      DrawArrow(p, QPointF(13, 16), QPointF(29, 16), kRed);
      break;
    case Picture::Add:
      p.setPen(InkPen(kGreen, 4));
      p.drawLine(QPointF(16, 6), QPointF(16, 26));
      p.drawLine(QPointF(6, 16), QPointF(26, 16));
      break;
    case Picture::Edit:
      DrawDocument(p);
      p.setPen(InkPen(kAmber, 4));
      p.drawLine(QPointF(28, 6), QPointF(15, 21));
      break;
    case Picture::Delete:
      p.setPen(InkPen(kRed, 4));
      p.drawLine(QPointF(8, 8), QPointF(24, 24));
      p.drawLine(QPointF(24, 8), QPointF(8, 24));
      break;
    case Picture::Clear:
      DrawDocument(p);
      p.setPen(InkPen(kRed, 3));
      p.drawLine(QPointF(5, 27), QPointF(29, 5));
      break;
    case Picture::Ghost: {
      p.setPen(InkPen(kInk, 2));
      p.setBrush(QColor(235, 240, 255));
      QPainterPath body;
      body.moveTo(7, 28);
      body.lineTo(7, 14);
      // The arc's box is centred at y 14, so it starts where the side line ends, (7, 14), and
      // sweeps clockwise over the top to (25, 14); the hem then zigzags back to (7, 28).
      body.arcTo(QRectF(7, 4, 18, 20), 180, -180);
      body.lineTo(25, 28);
      body.lineTo(21, 24);
      body.lineTo(16, 28);
      body.lineTo(11, 24);
      body.closeSubpath();
      p.drawPath(body);
      p.setBrush(kInk);
      p.drawEllipse(QPointF(13, 13), 1.5, 2);
      p.drawEllipse(QPointF(19, 13), 1.5, 2);
      break;
    }
    case Picture::Open:
      p.setPen(InkPen(kInk, 2));
      p.setBrush(QColor(240, 200, 90));
      p.drawRect(QRectF(3, 10, 26, 18));
      p.drawRect(QRectF(3, 6, 10, 4));
      DrawArrow(p, QPointF(16, 24), QPointF(16, 13), kInk);
      break;
    case Picture::Save:
      p.setPen(InkPen(kInk, 2));
      p.setBrush(QColor(90, 110, 170));
      p.drawRect(QRectF(4, 4, 24, 24));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(9, 4, 14, 9));
      p.drawRect(QRectF(8, 18, 16, 10));
      break;
    // Get draws the device at the top with a green arrow leaving it downwards; Send puts the
    // device at the bottom with a red arrow coming down into it.
    case Picture::Get:
      DrawDevice(p, QRectF(2, 3, 28, 9));
      DrawArrow(p, QPointF(16, 14), QPointF(16, 29), kGreen);
      break;
    case Picture::Send:
      DrawDevice(p, QRectF(2, 20, 28, 9));
      DrawArrow(p, QPointF(16, 3), QPointF(16, 18), kRed);
      break;
    case Picture::Ok:
      p.setPen(InkPen(kGreen, 4));
      p.drawLine(QPointF(6, 17), QPointF(13, 24));
      p.drawLine(QPointF(13, 24), QPointF(26, 8));
      break;
    case Picture::Cancel:
      p.setPen(InkPen(kRed, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(5, 5, 22, 22));
      p.drawLine(QPointF(9, 23), QPointF(23, 9));
      break;
    case Picture::Subtitle:
      p.setPen(InkPen(kInk, 2));
      p.setBrush(QColor(60, 60, 70));
      p.drawRoundedRect(QRectF(3, 5, 26, 22), 2, 2);
      p.setPen(InkPen(Qt::white, 2));
      p.drawLine(QPointF(8, 20), QPointF(24, 20));
      p.drawLine(QPointF(11, 24), QPointF(21, 24));
      break;
  }
}

// The maker's panel: a dark gradient plate with the company name and the product name.
void DrawMakerLogo(QPainter& p, QSize size) {
  const QRectF plate(0, 0, size.width(), size.height());
  QLinearGradient shade(plate.topLeft(), plate.bottomRight());
  shade.setColorAt(0, QColor(20, 50, 110));
  shade.setColorAt(1, QColor(5, 15, 40));
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawRoundedRect(plate.adjusted(2, 2, -2, -2), 6, 6);
  p.setPen(InkPen(QColor(120, 170, 240), 2));
  p.setBrush(Qt::NoBrush);
  // The ring sits at 22% of the width and 42% of the height with a radius of 22% of the height;
  // the line crosses it from 20% to 64% of the height.
  p.drawEllipse(QPointF(plate.width() * 0.22, plate.height() * 0.42), plate.height() * 0.22,
                plate.height() * 0.22);
  p.drawLine(QPointF(plate.width() * 0.22, plate.height() * 0.2),
             QPointF(plate.width() * 0.22, plate.height() * 0.64));
  QFont title(QStringLiteral("Arial"));
  title.setBold(true);
  // The title is a sixth of the height, at least 10 pixels: a 60-pixel plate gives 10, a 120-pixel
  // plate 20.
  title.setPixelSize(std::max(10, size.height() / 6));
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRectF(plate.width() * 0.4, 0, plate.width() * 0.58, plate.height() * 0.84),
             Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Corvane"));
  title.setBold(false);
  // The subtitle is an eleventh of the height, at least 8 pixels, centred in a band from 68% to
  // 96% of the height across the whole width.
  title.setPixelSize(std::max(8, size.height() / 11));
  p.setFont(title);
  p.setPen(QColor(170, 200, 240));
  p.drawText(QRectF(0, plate.height() * 0.68, plate.width(), plate.height() * 0.28), Qt::AlignCenter,
             QStringLiteral("QR7710-4 Multiplexer"));
}

// The product: a rack unit with its four inputs.
void DrawProductLogo(QPainter& p, QSize size) {
  const qreal w = size.width();
  const qreal h = size.height();
  // The unit fills the middle band, 30% to 70% of the height, 2 pixels in from each side;
  // DrawDevice's lights keep their fixed 4-pixel spacing from the left.
  DrawDevice(p, QRectF(2, h * 0.3, w - 4, h * 0.4));
  p.setPen(InkPen(QColor(200, 210, 230), 1));
  for (int i = 0; i < 4; ++i) {
    // Rings at 45%, 57%, 69% and 81% of the width, on the unit's middle line.
    const qreal x = w * 0.45 + i * w * 0.12;
    p.drawEllipse(QPointF(x, h * 0.5), 2.5, 2.5);
  }
}

}  // namespace

QPixmap DrawPicture(Picture picture, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  // Nothing is painted for None or an empty size; the caller gets the pixmap still fully
  // transparent.
  if (picture == Picture::None || size.isEmpty()) return pixmap;
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (picture == Picture::MakerLogo) {
    DrawMakerLogo(p, size);
  } else if (picture == Picture::ProductLogo) {
    DrawProductLogo(p, size);
  } else {
    // The box is scaled by the shorter side and centred along the longer: 40 x 30 pixels give a
    // scale of 30 / 32 = 0.9375, a shift of 5 pixels right and none down.
    const qreal scale = std::min(size.width(), size.height()) / kGlyphBox;
    p.translate((size.width() - kGlyphBox * scale) / 2, (size.height() - kGlyphBox * scale) / 2);
    p.scale(scale, scale);
    DrawGlyph(p, picture);
  }
  return pixmap;
}

}  // namespace ui
