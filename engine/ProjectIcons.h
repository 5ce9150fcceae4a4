// The small pictures of the project rows: a still picture, a note for sounds, a film strip for
// video streams.
#pragma once

#include <QPixmap>

namespace zt {

QPixmap pic1Icon();
QPixmap animnoteIcon();
QPixmap anim3Icon();
// Frame rows: a key frame, and the sound forms of the plain and the key frame.
QPixmap pickeyIcon();
QPixmap akeynoteIcon();

} // namespace zt
