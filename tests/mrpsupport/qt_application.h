// The one application object of a dialog test program.
#pragma once

class QApplication;

namespace mrptest {

QApplication& Application();

} // namespace mrptest
