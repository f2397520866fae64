#pragma once

#include <QString>

namespace unveil {

class TForm1;

// Loads `path` into the window as its load button would, once the window is
// on the screen, so that an error box opens over the started window.
void loadOnceShown(TForm1& window, const QString& path);

}  // namespace unveil
