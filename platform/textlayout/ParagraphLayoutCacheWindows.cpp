// The paragraph layout cache's long paragraphs: shaped in windows of a few thousand characters, each
// window's lines broken and only the recently drawn windows kept shaped, so that a paragraph costs
// what the same text in short paragraphs costs, and an edit in it breaks again only the lines near it.
#include "platform/textlayout/ParagraphLayoutCache.h"

#include "platform/text/TextStorage.h"
#include "platform/textlayout/LayoutConversions.h"

#include <algorithm>
#include <limits>

using namespace textlayout;

namespace {

// How far past kWindowLength a window looks for a space to end at.
constexpr qsizetype kWindowReach = 512;

ParagraphStyle styleAt(const TextStorage& storage, qsizetype index)
{
    if (index < 0 || index >= storage.length())
        return {};
    const AttributeValue value = storage.attribute(kParagraphStyleAttributeName, index);
    return value.paragraphStyle() ? *value.paragraphStyle() : ParagraphStyle();
}

} // namespace

qsizetype ParagraphLayoutCache::lineIndexForOffset(const Paragraph& paragraph, qsizetype offset)
{
    const auto after = std::upper_bound(paragraph.lines.begin(), paragraph.lines.end(), offset,
                                        [](qsizetype value, const Line& line) { return value < line.start; });
    return std::max<qsizetype>(0, (after - paragraph.lines.begin()) - 1);
}

qsizetype ParagraphLayoutCache::lineIndexForY(const Paragraph& paragraph, double y)
{
    const auto below =
        std::upper_bound(paragraph.lines.begin(), paragraph.lines.end(), y,
                         [](double value, const Line& line) { return value < line.top + line.height; });
    return std::clamp<qsizetype>(below - paragraph.lines.begin(), 0,
                                 std::max<qsizetype>(0, qsizetype(paragraph.lines.size()) - 1));
}

bool ParagraphLayoutCache::shapesInWindows(const Paragraph& paragraph) const
{
    if (paragraph.textLength <= m_longestShapedWhole)
        return false;
    // Lines that do not wrap are one line whatever its length: there is no line start to begin at.
    const LineBreakMode mode = styleAt(*m_storage, paragraph.start).lineBreakMode;
    return mode == LineBreakMode::WordWrapping || mode == LineBreakMode::CharWrapping;
}

qsizetype ParagraphLayoutCache::windowEnd(const Paragraph& paragraph, qsizetype offset) const
{
    const qsizetype end = offset + kWindowLength;
    // No short window at the end: its lines would be shaped apart for nothing.
    if (end >= paragraph.textLength - kWindowLength / 2)
        return paragraph.textLength;
    // Just past a space, so that the window's last word is measured whole when the line before it
    // decides whether it fits. A run without one is broken anywhere, as its lines are.
    const qsizetype reach = std::min(paragraph.textLength, end + kWindowReach);
    const QString tail = m_storage->substring({paragraph.start + end, reach - end});
    for (qsizetype i = 0; i < tail.size(); ++i) {
        if (tail.at(i).isSpace())
            return end + i + 1;
    }
    return end;
}

void ParagraphLayoutCache::breakWindowsFrom(const Paragraph& paragraph, qsizetype offset, double y,
                                            qsizetype firstLine, const std::function<bool(const Line&)>& stop,
                                            std::vector<Line>* lines, std::vector<Segment>* segments) const
{
    while (offset < paragraph.textLength) {
        const qsizetype end = windowEnd(paragraph, offset);
        const bool last = end >= paragraph.textLength;
        auto job = std::make_shared<LayoutJob>(prepareLayout(paragraph, offset, end));
        bool stopped = false;
        // A line that ran into the window's end may go on past it: it is never taken as final.
        const auto stopWithin = [&](const Line& line) {
            if (!last && line.start + line.length >= end)
                return false;
            stopped = stop && stop(line);
            return stopped;
        };
        std::vector<Line> made;
        abandonOnFailure(job->layout, [&] {
            breakLinesFrom(*job, offset, y, std::numeric_limits<qsizetype>::max(), stopWithin, &made);
        });
        if (made.empty())
            break;
        // The text was cut under the last line: the next window lays it out again from its start.
        if (!last && !stopped && made.size() > 1)
            made.pop_back();
        made.front().startsSegment = true;
        if (segments)
            segments->push_back({job, offset, firstLine + qsizetype(lines->size()), 0, 0, ++m_segmentUses});
        lines->insert(lines->end(), made.begin(), made.end());
        const qsizetype next = made.back().start + made.back().length;
        if (stopped || last || next <= offset)
            break;
        offset = next;
        y = made.back().top + made.back().height;
    }
}

void ParagraphLayoutCache::layOutInWindows(Paragraph& paragraph)
{
    const ParagraphStyle style = styleAt(*m_storage, paragraph.start);
    const double before = std::clamp(finiteOr(style.paragraphSpacingBefore, 0), 0.0, 1e5);
    std::vector<Line> lines;
    breakWindowsFrom(paragraph, 0, before, 0, {}, &lines, nullptr);
    double y = lines.empty() ? before : lines.back().top + lines.back().height;
    y += std::clamp(finiteOr(style.paragraphSpacing, 0), 0.0, 1e5);
    paragraph.usedWidth = 0;
    for (const Line& line : lines)
        paragraph.usedWidth = std::max(paragraph.usedWidth, line.usedX + line.usedWidth);
    paragraph.height = y;
    paragraph.lines = std::move(lines);
}

std::vector<ParagraphLayoutCache::Segment>
ParagraphLayoutCache::unshapedSegments(const Paragraph& paragraph) const
{
    std::vector<Segment> segments;
    for (qsizetype l = 0; l < qsizetype(paragraph.lines.size()); ++l) {
        if (l == 0 || paragraph.lines[l].startsSegment)
            segments.push_back({nullptr, paragraph.lines[l].start, l, 0, 0, 0});
    }
    if (segments.empty())
        segments.push_back({});
    return segments;
}

void ParagraphLayoutCache::shapeSegment(const Paragraph& paragraph, CachedLayout& cached, size_t k) const
{
    const qsizetype count = qsizetype(paragraph.lines.size());
    const qsizetype first = std::min(cached.segments[k].firstLine, std::max<qsizetype>(0, count - 1));
    const qsizetype endLine = k + 1 < cached.segments.size() ? cached.segments[k + 1].firstLine : count;
    // Shaped with the line after the segment's, so that its last line sees the text after it, as when it
    // was laid out: it breaks and stretches the same. Lines outside the segment are put out of sight.
    const qsizetype through = std::min(endLine + 1, count);
    const qsizetype start = count > 0 ? paragraph.lines[first].start : 0;
    const qsizetype end = through >= count
                              ? paragraph.textLength
                              : paragraph.lines[through - 1].start + paragraph.lines[through - 1].length;
    auto job = std::make_shared<LayoutJob>(prepareLayout(paragraph, start, end));
    std::vector<Line> made;
    abandonOnFailure(job->layout, [&] {
        breakLinesFrom(*job, start, 0, std::max<qsizetype>(1, through - first), {}, &made);
    });
    Segment& segment = cached.segments[k];
    segment = {std::move(job), start, first, 0, count > 0 ? paragraph.lines[first].top : 0, ++m_segmentUses};
    placeSegmentLines({segment}, endLine);

    qsizetype shaped = 0;
    for (const Segment& s : cached.segments) {
        if (s.job)
            shaped += s.job->layout->text().size();
    }
    while (shaped > kShapedCharactersKept) {
        Segment* oldest = nullptr;
        for (Segment& s : cached.segments) {
            if (s.job && &s != &segment && (!oldest || s.lastUse < oldest->lastUse))
                oldest = &s;
        }
        if (!oldest)
            break;
        shaped -= oldest->job->layout->text().size();
        oldest->job.reset();
    }
}

std::optional<ParagraphLayoutCache::Paragraph>
ParagraphLayoutCache::paragraphAfterEditWithin(const Paragraph& old, qsizetype newEnd,
                                               const EditSpan& edit) const
{
    const qsizetype textEnd = old.start + old.textLength;
    if (edit.location == kNotFound || edit.location <= old.start || edit.location + edit.replaced > textEnd ||
        edit.inserted > kLargestEditLaidOutAtOnce)
        return std::nullopt;
    // Text typed or replaced inside a paragraph's text, without a break of its own, leaves the
    // paragraph where it was: its ends are known without reading it again.
    const QString inserted = m_storage->substring({edit.location, edit.inserted});
    if (std::any_of(inserted.begin(), inserted.end(), [](QChar c) { return isTerminator(c.unicode()); }))
        return std::nullopt;
    const qsizetype delta = edit.inserted - edit.replaced;
    Paragraph paragraph;
    paragraph.start = old.start;
    paragraph.length = old.length + delta;
    paragraph.textLength = old.textLength + delta;
    if (paragraph.start + paragraph.length != newEnd ||
        paragraph.start + paragraph.length > m_storage->length())
        return std::nullopt;
    return paragraph;
}

bool ParagraphLayoutCache::relayoutWindowsAround(const Paragraph& old, Paragraph& fresh, const EditSpan& edit)
{
    if (edit.location == kNotFound || !old.laidOut || old.lines.size() < 2 || fresh.start != old.start ||
        !shapesInWindows(fresh))
        return false;
    const std::optional<qsizetype> within = editLocationWithin(old, fresh, edit);
    if (!within)
        return false;
    const qsizetype location = *within;
    // Lines are broken again from the line before the edit's, and further back while that line's first
    // word reaches the edit: the line before such a word decided its break by the word's width.
    qsizetype restart = std::max<qsizetype>(0, lineIndexForOffset(old, location) - 1);
    const auto firstWordEndsBefore = [&](qsizetype l) {
        const qsizetype from = old.lines[l].start + 1;
        if (location - from > kWindowLength)
            return true; // a run broken anywhere, whatever its width
        if (from >= location)
            return false;
        const QString text = m_storage->substring({fresh.start + from, location - from});
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    };
    while (restart > 0 && !firstWordEndsBefore(restart))
        --restart;

    auto found = m_cache.find(old.id);
    const std::vector<Segment> oldSegments =
        found != m_cache.end() ? found->second.segments : unshapedSegments(old);
    Rejoin rejoin(old.lines, oldSegments, restart, location, edit, fresh.textLength);
    std::vector<Line> made;
    std::vector<Segment> madeSegments;
    breakWindowsFrom(fresh, old.lines[restart].start, old.lines[restart].top, restart, std::ref(rejoin),
                     &made, &madeSegments);
    if (made.empty())
        return false;

    joinRelaidLines(old, fresh, oldSegments, restart, std::move(made), madeSegments, rejoin.resumeAfter,
                    std::clamp(finiteOr(styleAt(*m_storage, fresh.start).paragraphSpacing, 0), 0.0, 1e5));
    return true;
}
