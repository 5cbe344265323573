// Checking spelling while typing, as the Edit menu's Spelling items switch it for every script.
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/textview/SpellChecker.h"
#include "prompting/OVCore.h"
#include "text/OVTextView.h"
#include "window/OVDocumentWindowController.h"

namespace {

// Posted after the setting changed from a window: every script window follows it.
const QString kCheckSpellingWhileTypingDidChangeNotification =
    QStringLiteral("OVCheckSpellingWhileTypingDidChangeNotification");

} // namespace

const QString OVDocumentWindowController::kCheckSpellingWhileTypingKey =
    QStringLiteral("checkSpellingWhileTyping");

bool OVDocumentWindowController::checksSpellingWhileTyping()
{
    return SpellChecker::shared().isAvailable() &&
           UserDefaults::shared().boolForKey(kCheckSpellingWhileTypingKey);
}

void OVDocumentWindowController::installSpellingActions()
{
    setActionHandler(QStringLiteral("toggleContinuousSpellChecking:"), [](const QVariant&) {
        UserDefaults::shared().setBool(!UserDefaults::shared().boolForKey(kCheckSpellingWhileTypingKey),
                                       kCheckSpellingWhileTypingKey);
        NotificationCenter::shared().postNotification(kCheckSpellingWhileTypingDidChangeNotification,
                                                      nullptr);
    });
}

void OVDocumentWindowController::setUpSpellChecking()
{
    NotificationCenter& center = NotificationCenter::shared();
    m_observers.emplace_back(center, kCheckSpellingWhileTypingDidChangeNotification, nullptr,
                             [this](const Notification&) { applySpellCheckingSetting(); });
    // The mode change switches checking off and back on for the window that prompts; every other
    // script window follows the mode too, whichever of them controls the core when Edit mode returns.
    m_observers.emplace_back(center, OVCoreDidChangeModeNotification, nullptr,
                             [this](const Notification&) { applySpellCheckingSetting(); });
    applySpellCheckingSetting();
}

void OVDocumentWindowController::applySpellCheckingSetting()
{
    if (OVTextView* text = editorTextView())
        text->setContinuousSpellCheckingEnabled(m_core->isModeEdit() && checksSpellingWhileTyping());
}
