// Continuous spell checking of a text view, and the spelling commands and context-menu items.
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/RunLoop.h"
#include "platform/textview/SpellChecker.h"
#include "platform/textview/TextView.h"

#include <algorithm>
#include <vector>

namespace {

const QString kSpellingPassSelector = QStringLiteral("checkSpellingInView");
// Kept over what the last pass judged, so scrolling back judges nothing again. Edits leave inserted
// text without it, and an edited paragraph loses it, so both are judged once they show.
const QString kSpellingCheckedAttributeName = QStringLiteral("TextViewSpellingChecked");
// A paragraph longer than this is judged only around what shows of it.
constexpr qsizetype kLongParagraph = 4096;
constexpr qsizetype kLongParagraphMargin = 512;
constexpr int kMostSuggestions = 5;
// Seconds after the first words are to be judged that the dictionary is read.
constexpr double kDictionaryReadingDelay = 0.3;

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019);
}

} // namespace

void TextView::registerSpellingActions()
{
    const auto available = [this](const UserInterfaceItem&) {
        return m_selectable && SpellChecker::shared().isAvailable();
    };
    setActionHandler(
        QStringLiteral("checkSpelling:"), [this](const QVariant&) { checkSpelling(); }, available);
    const auto editable = [this](const UserInterfaceItem&) {
        return m_editable && SpellChecker::shared().isAvailable() && !m_spellingMenuWord.isEmpty();
    };
    setActionHandler(
        QStringLiteral("changeSpelling:"),
        [this](const QVariant& sender) {
            if (const MenuItem* item = sender.value<MenuItem*>())
                changeSpelling(m_spellingMenuWord, item->title());
        },
        editable);
    const auto menuWord = [this] {
        const Range word = m_spellingMenuWord.intersection({0, textStorage().length()});
        return word.isEmpty() ? QString() : textStorage().substring(word);
    };
    setActionHandler(
        QStringLiteral("ignoreSpelling:"), [this, menuWord](const QVariant&) { ignoreSpelling(menuWord()); },
        available);
    setActionHandler(
        QStringLiteral("learnSpelling:"), [this, menuWord](const QVariant&) { learnSpelling(menuWord()); },
        available);
}

void TextView::setContinuousSpellCheckingEnabled(bool flag)
{
    const bool enabled = flag && SpellChecker::shared().isAvailable();
    if (enabled == m_spellChecking)
        return;
    m_spellChecking = enabled;
    if (enabled) {
        // Judged once drawn, so the first frame of a window never waits for it.
        m_spellingCheckedRect = {};
        if (window())
            setNeedsDisplayInRect(visibleRect());
        else
            scheduleSpellingPass();
        return;
    }
    RunLoop::main().cancelPreviousPerformRequests(this, kSpellingPassSelector);
    m_spellingHeldIndex = -1;
    clearSpellingMarks();
}

void TextView::clearSpellingMarks()
{
    const Range whole{0, textStorage().length()};
    m_layoutManager->removeTemporaryAttribute(kSpellingCheckedAttributeName, whole, false);
    // Drawn again only where a mark was.
    std::vector<Range> marked;
    m_layoutManager->enumerateTemporaryAttribute(kSpellingStateAttributeName, whole, false,
                                                 [&](const AttributeValue& value, const Range& run, bool&) {
                                                     if (!value.isNull())
                                                         marked.push_back(run);
                                                 });
    for (const Range& run : marked)
        m_layoutManager->removeTemporaryAttribute(kSpellingStateAttributeName, run);
}

void TextView::checkSpellingInRange(const Range& range)
{
    if (!m_spellChecking)
        return;
    SpellChecker::shared().markMisspellings(*m_layoutManager, range);
}

void TextView::scheduleSpellingPass()
{
    if (RunLoop::main().hasPendingPerform(this, kSpellingPassSelector))
        return;
    RunLoop::main().performAfterDelay(0, this, kSpellingPassSelector, [this] { checkSpellingInView(); });
}

void TextView::noteSpellingEdit()
{
    const Range selected = selectedRange();
    const TextStorage& storage = textStorage();
    m_layoutManager->removeTemporaryAttribute(kSpellingCheckedAttributeName, storage.paragraphRange(selected),
                                              false);
    // A word still being typed is not judged half-written.
    const qsizetype caret = selected.location;
    const bool typingWord = selected.length == 0 && caret > 0 && caret <= storage.length() &&
                            isWordCharacter(QChar(storage.characterAtIndex(caret - 1)));
    m_spellingHeldIndex = typingWord ? caret : -1;
    scheduleSpellingPass();
}

void TextView::noteSpellingDrawn()
{
    const Range selected = selectedRange();
    const bool released =
        m_spellingHeldIndex >= 0 && (selected.length > 0 || selected.location != m_spellingHeldIndex);
    if (released || visibleRect() != m_spellingCheckedRect)
        scheduleSpellingPass();
}

void TextView::checkSpellingInView()
{
    if (!m_spellChecking)
        return;
    const Range selected = selectedRange();
    if (m_spellingHeldIndex >= 0 && (selected.length > 0 || selected.location != m_spellingHeldIndex))
        m_spellingHeldIndex = -1;
    const SpellChecker& checker = SpellChecker::shared();
    if (!checker.isLoaded()) {
        // Read a moment after the window's first frame, and on another thread: a start that checks
        // spelling is no slower to show its script.
        const QString selector = QStringLiteral("loadInBackground");
        if (!RunLoop::main().hasPendingPerform(&checker, selector))
            RunLoop::main().performAfterDelay(kDictionaryReadingDelay, &checker, selector, [] {
                SpellChecker::shared().loadInBackground([] {
                    for (TextView* view : liveTextViews())
                        if (view->m_spellChecking)
                            view->scheduleSpellingPass();
                });
            });
        return;
    }
    m_spellingCheckedRect = visibleRect();
    const TextStorage& storage = textStorage();
    const qsizetype length = storage.length();
    const Range visible = visibleCharacterRange().intersection({0, length});
    if (length == 0)
        return;
    for (qsizetype at = visible.location; at <= visible.end() && at < length;) {
        const Range paragraph = storage.paragraphRange({at, 0});
        if (paragraph.isEmpty())
            break;
        Range piece = paragraph;
        if (paragraph.length > kLongParagraph) {
            // Around what shows, cut at spaces so no word is judged by a part of it.
            qsizetype from = std::max(paragraph.location, visible.location - kLongParagraphMargin);
            qsizetype to = std::min(paragraph.end(), visible.end() + kLongParagraphMargin);
            while (from > paragraph.location && !QChar(storage.characterAtIndex(from - 1)).isSpace())
                --from;
            while (to < paragraph.end() && !QChar(storage.characterAtIndex(to)).isSpace())
                ++to;
            piece = {from, to - from};
        }
        Range checked;
        const bool done =
            !m_layoutManager
                 ->temporaryAttribute(kSpellingCheckedAttributeName, piece.location, &checked, piece)
                 .isNull() &&
            checked.location <= piece.location && checked.end() >= piece.end();
        if (!done) {
            const bool holds = m_spellingHeldIndex >= piece.location && m_spellingHeldIndex <= piece.end();
            checker.markMisspellingsInRange(*m_layoutManager, piece, m_ignoredWords,
                                            holds ? m_spellingHeldIndex : -1);
            // A paragraph with a held word is judged again when the caret leaves it.
            if (!holds)
                m_layoutManager->addTemporaryAttribute(kSpellingCheckedAttributeName, true, piece, false);
        }
        at = paragraph.end();
    }
}

std::optional<Range> TextView::misspelledWordRangeAtIndex(qsizetype index) const
{
    if (index < 0 || index >= textStorage().length())
        return std::nullopt;
    Range run;
    const AttributeValue state = m_layoutManager->temporaryAttribute(kSpellingStateAttributeName, index, &run,
                                                                     {0, textStorage().length()});
    if (state.isNull() || !(state.integer() & kSpellingStateSpellingFlag))
        return std::nullopt;
    return run;
}

bool TextView::changeSpelling(const Range& word, const QString& correction)
{
    const Range range = word.intersection({0, textStorage().length()});
    if (range.isEmpty() || correction.isEmpty() || !m_editable)
        return false;
    // The correction takes the look of the word it replaces, and is a change of its own for undo.
    const AttributedString replacement(correction, textStorage().attributesAtIndex(range.location));
    breakUndoCoalescing();
    const bool changed = userReplace(range, replacement, QStringLiteral("Spelling Change"), false);
    breakUndoCoalescing();
    m_spellingMenuWord = {};
    return changed;
}

void TextView::ignoreSpelling(const QString& word)
{
    if (word.isEmpty())
        return;
    m_ignoredWords.insert(word);
    m_layoutManager->removeTemporaryAttribute(kSpellingCheckedAttributeName, {0, textStorage().length()},
                                              false);
    m_spellingMenuWord = {};
    if (m_spellChecking)
        scheduleSpellingPass();
}

void TextView::learnSpelling(const QString& word)
{
    if (word.isEmpty())
        return;
    SpellChecker::shared().learnWord(word);
    m_spellingMenuWord = {};
    // A learned word changes what every view shows.
    for (TextView* view : liveTextViews()) {
        view->m_layoutManager->removeTemporaryAttribute(kSpellingCheckedAttributeName,
                                                        {0, view->textStorage().length()}, false);
        if (view->m_spellChecking)
            view->scheduleSpellingPass();
    }
}

bool TextView::checkSpelling()
{
    const SpellChecker& checker = SpellChecker::shared();
    const TextStorage& storage = textStorage();
    const qsizetype from = std::min(selectedRange().end(), storage.length());
    std::optional<Range> found =
        checker.firstMisspelledWordInRange(storage, {from, storage.length() - from}, m_ignoredWords);
    if (!found)
        found = checker.firstMisspelledWordInRange(storage, {0, from}, m_ignoredWords);
    if (!found)
        return false;
    setSelectedRange(*found);
    scrollRangeToVisible(*found);
    return true;
}

void TextView::addSpellingItems(Menu& menu, const Event& event)
{
    m_spellingMenuWord = {};
    if (!m_spellChecking)
        return;
    const Point point = containerPointForEvent(event);
    const qsizetype index = m_layoutManager->characterIndexForPoint(point);
    const std::optional<Range> word = misspelledWordRangeAtIndex(index);
    if (!word)
        return;
    m_spellingMenuWord = *word;
    // The word the choices act on shows as selected, as the platform's editors do.
    setSelectedRange(*word);
    const auto add = [&](const QString& title, const char* action) {
        MenuItem* item = menu.addItemWithTitle(title, QString::fromLatin1(action));
        item->setTarget(this);
        return item;
    };
    const QStringList suggestions =
        SpellChecker::shared().suggestionsForWord(textStorage().substring(*word), kMostSuggestions);
    for (const QString& suggestion : suggestions)
        add(suggestion, "changeSpelling:");
    if (suggestions.isEmpty())
        menu.addItemWithTitle(QStringLiteral("No Guesses Found"), QString());
    menu.addItem(MenuItem::separatorItem());
    add(QStringLiteral("Ignore Spelling"), "ignoreSpelling:");
    add(QStringLiteral("Learn Spelling"), "learnSpelling:");
    menu.addItem(MenuItem::separatorItem());
}
