// Where the shell's windows get their controls: each is created through the component model by
// its programmatic identifier (registry, library loaded by absolute path, class factory), by
// one host for the whole process, since the libraries it loads stay loaded for the whole run.
#pragma once

#include "platform/components/control_handle.h"

class QWidget;

namespace melodrix::components {
class ControlHost;
}

namespace melodrix::window {

using components::ButtonHandle;
using components::CheckBoxHandle;
using components::RainbowHandle;

// The process's one control host (libraries beside the program). Create controls only after
// the QApplication exists. Creation throws melodrix::FileError when a library is missing or
// refuses the class; the shell shows that and ends, as for any required file.
components::ControlHost& controlHost();

// The four controls as children of `parent`, which owns them; each starts enabled.
ButtonHandle createPushButton(QWidget* parent);  // cmdButt, 79 x 24
ButtonHandle createSwitch(QWidget* parent);      // cmdButtCheck, 70 x 24
CheckBoxHandle createCheckBox(QWidget* parent);  // Check, as wide as its caption
RainbowHandle createRainbow(QWidget* parent);

}  // namespace melodrix::window
