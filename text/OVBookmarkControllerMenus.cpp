// The bookmark controller's menus: the bookmark items it keeps up to date in each menu it was given,
// numbered, named and measured so that long lists stay cheap to open.
#include "text/OVBookmarkController.h"
#include "text/OVBookmarkControllerPrivate.h"

#include "platform/appkit/MenuItem.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/textview/TextView.h"
#include "text/NSMutableAttributedStringOVBookmarkAdditions.h"
#include "text/OVBookmark.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPalette>

#include <algorithm>
#include <cmath>

using namespace bookmarkcontroller;

namespace {

constexpr char16_t kFigureSpace = 0x2007;

// Figure spaces keep the numbers of a menu right-aligned in any proportional font.
QString paddedNumber(qsizetype number, qsizetype count)
{
    const QString digits = QString::number(number);
    const qsizetype width = QString::number(count).size();
    return QString(std::max<qsizetype>(0, width - digits.size()), QChar(kFigureSpace)) + digits +
           QChar(kFigureSpace);
}

// Most names need no escaping; those keep their shared data instead of being copied.
QString escaped(const QString& text)
{
    for (const QChar c : text) {
        if (c == u'<' || c == u'>' || c == u'&' || c == u'"')
            return text.toHtmlEscaped();
    }
    return text;
}

// The widest of the names in font. Measuring is shaping, so widths are remembered per font and
// name, and names too short to beat the widest so far, even in the font's widest character, are not
// measured at all.
template <class Entries>
double widestWidth(const Entries& entries, const QFont& font, OVBookmarkController::NameWidths& widths)
{
    constexpr qsizetype kMaxRemembered = 20000;
    const QString fontKey = font.key();
    if (widths.fontKey != fontKey || widths.widths.size() > kMaxRemembered) {
        widths.widths.clear();
        widths.fontKey = fontKey;
    }
    const QFontMetricsF metrics(font);
    const double widestCharacter = std::max(1.0, metrics.maxWidth());
    std::vector<const QString*> names;
    for (const auto& entry : entries)
        names.push_back(&entry.name);
    std::sort(names.begin(), names.end(),
              [](const QString* a, const QString* b) { return a->size() > b->size(); });
    double widest = 0;
    for (const QString* name : names) {
        if (double(name->size()) * widestCharacter <= widest)
            break;
        auto known = widths.widths.constFind(*name);
        if (known == widths.widths.cend())
            known = widths.widths.insert(*name, metrics.horizontalAdvance(*name));
        widest = std::max(widest, *known);
    }
    return widest;
}

} // namespace

void OVBookmarkController::addBookmarksMenuToUpdateList(Menu* menu, int updateAtItemIndex, unsigned options)
{
    if (!menu ||
        std::any_of(m_menus.begin(), m_menus.end(), [menu](const MenuRecord& r) { return r.menu == menu; }))
        return;
    menu->setDelegate(this);
    m_menus.push_back({menu, updateAtItemIndex, -1, options});
}

void OVBookmarkController::removeBookmarksMenuFromUpdateList(Menu* menu)
{
    const auto record =
        std::find_if(m_menus.begin(), m_menus.end(), [menu](const MenuRecord& r) { return r.menu == menu; });
    if (record == m_menus.end())
        return;
    if (menu->delegate() == this)
        menu->setDelegate(nullptr);
    m_menus.erase(record);
}

void OVBookmarkController::menuNeedsUpdate(Menu& menu)
{
    const auto record = std::find_if(m_menus.begin(), m_menus.end(),
                                     [&menu](const MenuRecord& r) { return r.menu == &menu; });
    if (record == m_menus.end())
        return;
    if (record->staticItemsAdded < 0)
        record->staticItemsAdded = 0;
    const int start = std::clamp(record->index + record->staticItemsAdded, 0, menu.numberOfItems());
    int end = start;
    while (end < menu.numberOfItems() && !menu.itemAtIndex(end)->isSeparatorItem())
        ++end;
    // From the back: only the few items after the block move each time.
    for (int index = end - 1; index >= start; --index)
        menu.removeItemAtIndex(index);
    int at = start;
    for (auto& item : bookmarkMenuItems())
        menu.insertItem(std::move(item), at++);
}

void OVBookmarkController::menuWillOpen(Menu&)
{
    m_menuInfoCache = bookmarkInfoArray();
}

void OVBookmarkController::menuDidClose(Menu&)
{
    m_menuInfoCache.reset();
}

void OVBookmarkController::menuWillHighlightItem(Menu& menu, MenuItem* item)
{
    const auto record = std::find_if(m_menus.begin(), m_menus.end(),
                                     [&menu](const MenuRecord& r) { return r.menu == &menu; });
    if (!item || !m_textView || !m_menuInfoCache || record == m_menus.end())
        return;
    // Only the bookmark items: the commands above them carry tags of their own.
    if (menu.indexOfItem(item) < record->index + std::max(0, record->staticItemsAdded))
        return;
    const qsizetype index = item->tag();
    if (index < 0 || index >= qsizetype(m_menuInfoCache->size()))
        return;
    const Range range = _rangeForBookmarkInfo((*m_menuInfoCache)[index]);
    if (range.location != kNotFound)
        m_textView->showFindIndicatorForRange(range);
}

QString OVBookmarkController::menuTitleSeparator()
{
    static const QString separator = [] {
        const QString wanted = QStringLiteral(" \u2B29 ");
        const QFontMetricsF metrics(QApplication::font("QMenu"));
        return metrics.inFontUcs4(0x2B29) ? wanted : QStringLiteral(" \u2013 ");
    }();
    return separator;
}

std::vector<std::unique_ptr<MenuItem>> OVBookmarkController::bookmarkMenuItems()
{
    std::vector<std::unique_ptr<MenuItem>> items;
    if (!m_textView)
        return items;
    TextStorage& storage = m_textView->textStorage();
    // Context names follow the text: a menu opened again over the same text finds them current.
    const TransientNamesKey key{UserDefaults::shared().boolForKey(
                                    NSMutableAttributedStringOVBookmarkAdditions::kBookmarksShowContextKey),
                                m_menuDisplayMode};
    const Range whole{0, storage.length()};
    if (m_transientNamesKey != key) {
        NSMutableAttributedStringOVBookmarkAdditions::performAction(
            storage, NSMutableAttributedStringOVBookmarkAdditions::UpdateTransientNames, whole);
        m_transientNamesKey = key;
    } else if (m_changedContext) {
        // Only the bookmarks whose context an edit reached since the last menu.
        const Range changed = m_changedContext->intersection(whole);
        if (!changed.isEmpty())
            NSMutableAttributedStringOVBookmarkAdditions::performAction(
                storage, NSMutableAttributedStringOVBookmarkAdditions::UpdateTransientNames, changed);
    }
    m_changedContext.reset();

    struct Entry {
        QString name;
        QString context;
    };
    std::vector<Entry> entries;
    forEachBookmarkCharacter(
        storage, {0, storage.length()}, [&](qsizetype, const std::shared_ptr<TextAttachment>& a) {
            const auto bookmark = NSTextAttachmentOVBookmarkAdditions::bookmark(*a);
            entries.push_back(
                {bookmark && bookmark->name() ? *bookmark->name() : QString(),
                 bookmark && bookmark->transientName() ? *bookmark->transientName() : QString()});
            return true;
        });
    if (entries.empty())
        return items;

    const bool numbered = UserDefaults::shared().boolForKey(QStringLiteral("useNumberedBookmarks"));
    const qsizetype count = qsizetype(entries.size());
    const unsigned mode = m_menuDisplayMode;
    const QString separator = mode == 1 ? QStringLiteral("\t") : menuTitleSeparator();
    const QFont base = QApplication::font("QMenu");
    QFont bold = base;
    bold.setBold(true);
    QFont context = base;
    context.setPointSizeF(std::max(1.0, base.pointSizeF() - 1));
    const bool anyName =
        std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return !e.name.isEmpty(); });
    const int column =
        mode == 1 && anyName ? int(std::ceil(widestWidth(entries, bold, m_nameWidths) + 16)) : 0;

    // The fixed parts of the styled titles, made once for the whole menu.
    const QPalette palette = QApplication::palette();
    const QString label = palette.color(QPalette::WindowText).name();
    const QString secondary = palette.color(QPalette::PlaceholderText).name();
    const QString close = QStringLiteral("</span>");
    const QString nameOpen = QStringLiteral("<span style=\"font-weight:bold;color:%1\">").arg(label);
    const QString contextOpen =
        QStringLiteral("<span style=\"font-size:%1pt;color:%2\">").arg(context.pointSizeF()).arg(secondary);
    const QString numberOpen =
        QStringLiteral("<span style=\"font-weight:bold;font-family:monospace;color:%1\">").arg(label);
    const QString direction =
        QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
    const QString blockOpen =
        column > 0
            ? QStringLiteral("<table dir=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"%2\">")
                  .arg(direction)
                  .arg(column)
            : QStringLiteral("<div dir=\"%1\">").arg(direction);
    const QString columnBreak = QStringLiteral("</td><td>");
    const QString blockClose = column > 0 ? QStringLiteral("</td></tr></table>") : QStringLiteral("</div>");
    const QString separatorHtml = nameOpen + separator.toHtmlEscaped() + close;
    const qsizetype fixedHtmlLength = blockOpen.size() + numberOpen.size() + nameOpen.size() +
                                      contextOpen.size() + 3 * close.size() + separatorHtml.size() +
                                      columnBreak.size() + blockClose.size();

    for (qsizetype i = 0; i < count; ++i) {
        const Entry& entry = entries[i];
        auto item = std::make_unique<MenuItem>(QString(), kJumpAction, QString());
        item->setTarget(this);
        item->setTag(int(i));
        if (i < kDirectJumpCount) {
            item->setKeyEquivalent(kDigits.mid(i, 1));
            item->setKeyEquivalentModifierMask(kDirectJumpModifierMask);
        }
        if (mode == 0) {
            item->setTitle(entry.name.isEmpty() ? entry.context : entry.name);
            items.push_back(std::move(item));
            continue;
        }
        const bool both = !entry.name.isEmpty() && !entry.context.isEmpty();
        const QString number = numbered ? paddedNumber(i + 1, count) : QString();
        // In mode 2 a title never opens with the separator: it only stands between a name and a context.
        QString title;
        title.reserve(number.size() + entry.name.size() + separator.size() + entry.context.size());
        title.append(number).append(entry.name);
        if (both)
            title.append(separator);
        title.append(entry.context);
        item->setTitle(title);

        // The styled title: bold name, a smaller and lighter context, numbers in a fixed-width face.
        QString html;
        html.reserve(fixedHtmlLength + 2 * title.size());
        html.append(blockOpen);
        if (numbered)
            html.append(numberOpen).append(number).append(close);
        if (!entry.name.isEmpty())
            html.append(nameOpen).append(escaped(entry.name)).append(close);
        if (column > 0)
            html.append(columnBreak);
        else if (both)
            html.append(separatorHtml);
        html.append(contextOpen).append(escaped(entry.context)).append(close).append(blockClose);
        item->setStyledTitle(html);
        items.push_back(std::move(item));
    }
    return items;
}
