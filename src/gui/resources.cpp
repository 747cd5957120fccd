#include "gui/resources.h"

#include <QString>

// Outside any namespace, as the resource macro requires.
static void InitPictaroResources() { Q_INIT_RESOURCE(pictaro); }

namespace pictaro::gui {

void InitResources() { InitPictaroResources(); }

QIcon ProgramIcon() {
  InitResources();
  return QIcon(QStringLiteral(":/icons/kestrelle-pictaro.png"));
}

}  // namespace pictaro::gui
