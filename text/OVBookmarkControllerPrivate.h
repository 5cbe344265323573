#pragma once

// What the bookmark controller's files share: the action and keys of its menu items, and the walk
// over a text's bookmark characters.
#include "platform/text/AttributeNames.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextAttachment.h"
#include "text/NSTextAttachmentOVBookmarkAdditions.h"

#include <QString>

namespace bookmarkcontroller {

inline const QString kJumpAction = QStringLiteral("_jumpToBookmarkRepresentedByMenuItem:");
inline const QString kDigits = QStringLiteral("1234567890");

// Every bookmark character of the text in order. Attachments sit only on attachment characters, so
// scanning for those beats visiting every style run of a long script.
template <class Visit>
void forEachBookmarkCharacter(const AttributedString& text, const Range& range, Visit&& visit)
{
    const QString& string = text.string();
    const Range limit = range.intersection({0, text.length()});
    for (qsizetype i = string.indexOf(QChar(kAttachmentCharacter), limit.location); i >= 0 && i < limit.end();
         i = string.indexOf(QChar(kAttachmentCharacter), i + 1)) {
        const auto attachment = text.attribute(kAttachmentAttributeName, i).attachment();
        if (attachment && NSTextAttachmentOVBookmarkAdditions::isBookmark(*attachment) &&
            !visit(i, attachment))
            return;
    }
}

} // namespace bookmarkcontroller
