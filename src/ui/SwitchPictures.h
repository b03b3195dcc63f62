#pragma once
// The pictures of the switch panel, drawn by the program itself: a switch
// that is on, a switch that is off, and the link-dead button.

#include <QPixmap>

namespace kelda {

QPixmap DrawSwitchOnPicture();
QPixmap DrawSwitchOffPicture();
QPixmap DrawLinkDeadPicture();

}  // namespace kelda
