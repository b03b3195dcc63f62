#include "ui/BoxWidth.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QSpacerItem>

namespace kelda {

namespace {

// The frame's icon and its buttons (minimise, maximise, close) with the
// padding a window manager puts around each and around the title, in lines
// of the title's face: a title bar under openbox needs about nine.
constexpr int kTitleBarControlsInLines = 10;

}  // namespace

int TitleBarWidth(const QString& title) {
  QFont face = QApplication::font();
  face.setBold(true);
  const QFontMetrics metrics(face);
  return metrics.horizontalAdvance(title) + kTitleBarControlsInLines * metrics.height();
}

void FitBoxToTitle(QDialog& box) {
  // An input box lays itself out only when first asked for its size.
  if (box.layout() == nullptr) box.sizeHint();
  QLayout* layout = box.layout();
  const int width = TitleBarWidth(box.windowTitle());
  if (layout == nullptr) {
    box.setMinimumWidth(width);
    return;
  }
  // A message box fixes its own size from its layout's least width when it
  // shows, so a minimum set on the box itself would not hold. The room is a
  // row of its own under everything, so no part of the box moves for it.
  const QMargins margins = layout->contentsMargins();
  auto* room = new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
  } else {
    layout->addItem(room);
  }
}

}  // namespace kelda
