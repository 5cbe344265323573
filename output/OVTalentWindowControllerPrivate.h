#pragma once

// What the talent window controller's files share and nothing else needs.

#include "platform/foundation/UserDefaults.h"

#include <QColor>
#include <QString>

namespace talentwindowcontroller {

inline bool boolDefault(const QString& key)
{
    return UserDefaults::shared().boolForKey(key);
}

// The highlight the platform draws for a selection on this background: the light blue on light
// backgrounds, a dark blue on dark ones, so the text stays readable either way.
inline QColor selectedTextBackgroundColorForBackgroundColor(const QColor& background)
{
    return background.lightnessF() < 0.5 ? QColor(0x3F, 0x63, 0x8B) : QColor(0xB3, 0xD7, 0xFF);
}

} // namespace talentwindowcontroller
