// The program's decorative pictures, painted in code: the backdrop of the three windows and
// of the settings panel, the inset boxes behind its columns and the title lettering. One look
// for every window: deep blue-black steel with thin light frames, matching the grey faces of
// the controls.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace melodrix::window::decor {

inline const QColor kFrameLight{0x9A, 0xA8, 0xBC};
// Black, as the check boxes' own faces are, so they sit in the boxes without a seam.
inline const QColor kInsetFill{0x00, 0x00, 0x00};
inline const QColor kCaption{0xD8, 0xDE, 0xE8};
inline const QColor kAccent{0xF2, 0xC9, 0x4C};

// Gradient backdrop with a soft glow, faint staff lines and a thin double frame.
void paintBackdrop(QPainter& painter, const QRect& area);
// A sunken box with a rounded frame; `title` (optional) stands in its top edge.
void paintInset(QPainter& painter, const QRect& area, const QString& title = {});
// The "Melodrix" lettering: red over a blue copy 2 pixels right and down.
void paintTitle(QPainter& painter, const QRect& area, int pixelSize);

// The stylesheet of the standard lists, text boxes and drop-down lists on the panels.
QString listStyleSheet();

}  // namespace melodrix::window::decor
