/*
 * Paints three pixmaps with QPainter, so no image files are loaded. The on and off switches come
 * from one routine, where a flag picks the track colour, the knob's end and the word, and both
 * share one size. The link-dead button is painted separately at a fixed 52 by 86 pixels. Nothing
 * is cached: each call paints afresh and returns its own pixmap.
 */
#include "ui/SwitchPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/TerminalWindow.h"

namespace kelda {

namespace {

// A toggle switch: a rounded track, a knob at one end and the state written
// in the free half, so the state reads at a glance without relying on colour.
QPixmap DrawSwitch(bool on) {
  const int width = DesignedSize(600);
  const int height = DesignedSize(330);
  const qreal ratio = 2.0;  // drawn at twice the size so it stays crisp on dense screens
  QPixmap picture(static_cast<int>(width * ratio), static_cast<int>(height * ratio));
  // Set before the painter opens, so all drawing below is in logical units, width by height, and
  // Qt scales it to the doubled pixels.
  picture.setDevicePixelRatio(ratio);
  // A new pixmap's pixels are undefined; clearing them lets the panel show around the rounded
  // ends.
  picture.fill(Qt::transparent);

  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QRectF track(1.0, 2.0, width - 2.0, height - 4.0);
  QLinearGradient fill(track.topLeft(), track.bottomLeft());
  if (on) {
    fill.setColorAt(0.0, QColor(72, 196, 88));
    fill.setColorAt(1.0, QColor(28, 128, 44));
  } else {
    fill.setColorAt(0.0, QColor(150, 150, 150));
    fill.setColorAt(1.0, QColor(96, 96, 96));
  }
  painter.setPen(QPen(QColor(40, 40, 40), 1.0));
  painter.setBrush(fill);
  // A radius of half the height makes each end a full semicircle.
  painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);

  qreal knobSize = track.height() - 4.0;
  // The knob is 4 shorter than the track, leaving a gap of 2 above, below and at its end.
  qreal knobX = on ? track.right() - knobSize - 2.0 : track.left() + 2.0;
  QRectF knob(knobX, track.top() + 2.0, knobSize, knobSize);
  QLinearGradient knobFill(knob.topLeft(), knob.bottomLeft());
  knobFill.setColorAt(0.0, QColor(255, 255, 255));
  knobFill.setColorAt(1.0, QColor(210, 210, 210));
  painter.setPen(QPen(QColor(60, 60, 60), 0.8));
  painter.setBrush(knobFill);
  painter.drawEllipse(knob);

  QFont font("DejaVu Sans");
  // Sized in pixels, not points, so the word fits the track whatever the screen's DPI.
  font.setPixelSize(8);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  QRectF label = on ? QRectF(track.left() + 3.0, track.top(), knobX - track.left() - 3.0, track.height())
                    : QRectF(knob.right(), track.top(), track.right() - knob.right() - 2.0, track.height());
  painter.drawText(label, Qt::AlignCenter, on ? "ON" : "OFF");
  return picture;
}

}  // namespace

QPixmap DrawSwitchOnPicture() { return DrawSwitch(true); }
QPixmap DrawSwitchOffPicture() { return DrawSwitch(false); }

QPixmap DrawLinkDeadPicture() {
  // A red emergency button carrying the power symbol: press it to drop the
  // link at once.
  const int width = 52;
  const int height = 86;
  QPixmap picture(width, height);
  picture.fill(QColor(192, 192, 192));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);

  QRectF body(4, 4, width - 8, height - 8);
  QLinearGradient fill(body.topLeft(), body.bottomRight());
  fill.setColorAt(0.0, QColor(236, 80, 64));
  fill.setColorAt(1.0, QColor(140, 16, 16));
  painter.setPen(QPen(QColor(80, 0, 0), 2.0));
  painter.setBrush(fill);
  painter.drawRoundedRect(body, 10, 10);

  QPointF centre(width / 2.0, height / 2.0 - 6);
  qreal radius = 13.0;
  painter.setPen(QPen(Qt::white, 5.0, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  QRectF ring(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
  // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: from 120 through
  // 300 degrees ends at 60, leaving a gap at the top for the stroke.
  painter.drawArc(ring, 120 * 16, 300 * 16);
  painter.drawLine(QPointF(centre.x(), centre.y() - radius - 3), QPointF(centre.x(), centre.y() + 1));

  QFont font("DejaVu Sans");
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The label spans y 58 to 78, below the ring, whose lowest point is y 50 plus half the pen.
  painter.drawText(QRectF(body.left(), body.bottom() - 24, body.width(), 20), Qt::AlignCenter, "LD");
  return picture;
}

}  // namespace kelda
