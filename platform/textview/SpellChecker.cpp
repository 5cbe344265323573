#include "platform/textview/SpellChecker.h"

#include "platform/appkit/RunLoop.h"
#include "platform/text/TextStorage.h"
#include "platform/textlayout/LayoutManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

struct SpellChecker::Library {
    using Create = void* (*)(const char*, const char*);
    using Destroy = void (*)(void*);
    using Spell = int (*)(void*, const char*);
    using Encoding = char* (*)(void*);
    using Suggest = int (*)(void*, char***, const char*);
    using FreeList = void (*)(void*, char***, int);

    QLibrary library;
    Create create = nullptr;
    Destroy destroy = nullptr;
    Spell spell = nullptr;
    Suggest suggest = nullptr;
    FreeList freeList = nullptr;
    void* handle = nullptr;
    // Dictionaries are in UTF-8 or an older single-byte encoding; words are given in the same.
    std::optional<QStringEncoder> encoder;
    QByteArray encodingName;

    // The word in the dictionary's encoding; empty when the encoding cannot hold it.
    QByteArray encode(const QString& word)
    {
        if (!encoder)
            return word.toUtf8();
        QByteArray encoded = encoder->encode(word);
        if (encoder->hasError()) {
            encoder->resetState();
            return {};
        }
        return encoded;
    }
    QString decode(const char* word) const
    {
        if (encodingName.isEmpty())
            return QString::fromUtf8(word);
        QStringDecoder decoder(encodingName.constData());
        return decoder.isValid() ? QString(decoder.decode(QByteArrayView(word))) : QString::fromUtf8(word);
    }

    ~Library()
    {
        if (handle && destroy)
            destroy(handle);
    }
};

namespace {

// Words longer than this are never real words; Hunspell would only spend time on them.
constexpr qsizetype kLongestWord = 100;
// A personal word list is a few thousand words at most; anything far larger is not one.
constexpr qint64 kLargestPersonalWordList = 4 << 20;
constexpr qsizetype kMostPersonalWords = 200000;

// Calls visit(start, length) for each word of text that begins with a letter, until it answers false.
template <typename Visit> void forEachWord(const QString& text, Visit visit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(0);
    qsizetype start = finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem ? 0 : -1;
    for (qsizetype position = finder.toNextBoundary(); position >= 0; position = finder.toNextBoundary()) {
        const auto reasons = finder.boundaryReasons();
        if (reasons & QTextBoundaryFinder::EndOfItem && start >= 0) {
            if (text.at(start).isLetter() && !visit(start, position - start))
                return;
            start = -1;
        }
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = position;
        if (position >= text.size())
            break;
    }
}

bool isWordSeparatorAt(const TextStorage& storage, qsizetype index)
{
    const QChar c(storage.characterAtIndex(index));
    return c.isSpace() || c.unicode() == 0xFFFC;
}

} // namespace

SpellChecker& SpellChecker::shared()
{
    static SpellChecker checker;
    return checker;
}

SpellChecker::SpellChecker()
{
    const QString locale = QLocale::system().name();
    const QString folder = QStringLiteral("/usr/share/hunspell/");
    QStringList candidates{locale};
    // Another country's dictionary of the same language reads better than English.
    const QString language = locale.section(u'_', 0, 0);
    for (const QString& file : QDir(folder).entryList({language + QStringLiteral("_*.dic")}, QDir::Files))
        candidates << QFileInfo(file).completeBaseName();
    candidates << QStringLiteral("en_US") << QStringLiteral("en_GB");
    candidates.removeIf([&folder](const QString& name) {
        return !QFileInfo::exists(folder + name + QStringLiteral(".aff")) ||
               !QFileInfo::exists(folder + name + QStringLiteral(".dic"));
    });
    m_candidates = candidates;
    if (!candidates.isEmpty())
        m_language = candidates.front();
}

SpellChecker::~SpellChecker() = default;

void SpellChecker::loadInBackground(std::function<void()> loaded)
{
    startLoading(std::move(loaded));
}

void SpellChecker::startLoading(std::function<void()> loaded) const
{
    if (m_loadStarted || m_candidates.isEmpty())
        return;
    m_loadStarted = true;
    const QString folder = QStringLiteral("/usr/share/hunspell/");
    // Short of memory the thread may not start (its stack is refused): the dictionary is then read
    // on a later try instead of ending the program.
    try {
        m_pending = std::async(std::launch::async, [folder, candidates = m_candidates, loaded] {
            Loaded result;
            for (const QString& name : candidates) {
                const QString base = folder + name;
                result.library = openLibrary(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"));
                if (result.library) {
                    result.language = name;
                    break;
                }
            }
            if (loaded)
                RunLoop::postToMainThread(loaded);
            return result;
        });
    } catch (const std::system_error&) {
        m_loadStarted = false;
    } catch (const std::bad_alloc&) {
        m_loadStarted = false;
    }
}

bool SpellChecker::isLoaded() const
{
    if (m_candidates.isEmpty())
        return true;
    if (!m_loadStarted)
        return false;
    return !m_pending.valid() || m_pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool SpellChecker::load()
{
    return library() != nullptr;
}

SpellChecker::Library* SpellChecker::library() const
{
    if (!m_loadStarted)
        startLoading({});
    if (m_pending.valid()) {
        Loaded loaded = m_pending.get();
        m_library = std::move(loaded.library);
        m_language = loaded.language;
    }
    return m_library && m_library->handle ? m_library.get() : nullptr;
}

std::unique_ptr<SpellChecker::Library> SpellChecker::openLibrary(const QString& affixPath,
                                                                 const QString& dictionaryPath)
{
    if (!QFileInfo::exists(affixPath) || !QFileInfo::exists(dictionaryPath))
        return nullptr;
    auto library = std::make_unique<Library>();
    for (const char* name : {"hunspell-1.7", "hunspell"}) {
        library->library.setFileNameAndVersion(QString::fromLatin1(name), 0);
        if (library->library.load())
            break;
    }
    if (!library->library.isLoaded())
        return nullptr;
    library->create = reinterpret_cast<Library::Create>(library->library.resolve("Hunspell_create"));
    library->destroy = reinterpret_cast<Library::Destroy>(library->library.resolve("Hunspell_destroy"));
    library->spell = reinterpret_cast<Library::Spell>(library->library.resolve("Hunspell_spell"));
    library->suggest = reinterpret_cast<Library::Suggest>(library->library.resolve("Hunspell_suggest"));
    library->freeList = reinterpret_cast<Library::FreeList>(library->library.resolve("Hunspell_free_list"));
    if (!library->create || !library->destroy || !library->spell)
        return nullptr;
    library->handle = library->create(QFile::encodeName(affixPath).constData(),
                                      QFile::encodeName(dictionaryPath).constData());
    if (!library->handle)
        return nullptr;
    if (auto encoding =
            reinterpret_cast<Library::Encoding>(library->library.resolve("Hunspell_get_dic_encoding"))) {
        const QByteArray name = QByteArray(encoding(library->handle)).trimmed();
        QStringEncoder encoder(name.constData());
        if (encoder.isValid() && name.toUpper() != "UTF-8") {
            library->encoder.emplace(std::move(encoder));
            library->encodingName = name;
        }
    }
    return library;
}

bool SpellChecker::loadDictionary(const QString& affixPath, const QString& dictionaryPath)
{
    // What is being read in the background would otherwise replace this dictionary later.
    library();
    std::unique_ptr<Library> loaded = openLibrary(affixPath, dictionaryPath);
    if (!loaded)
        return false;
    m_library = std::move(loaded);
    m_language = QFileInfo(dictionaryPath).completeBaseName();
    return true;
}

bool SpellChecker::isAvailable() const
{
    // Until the dictionary is read, one that was found is taken to be there.
    if (!isLoaded())
        return true;
    return library() != nullptr;
}

bool SpellChecker::isWordMisspelled(const QString& word) const
{
    if (!isAvailable() || word.isEmpty() || word.size() > kLongestWord)
        return false;
    // Numbers and words with digits are not judged.
    for (QChar c : word)
        if (c.isDigit())
            return false;
    if (hasLearnedWord(word))
        return false;
    // The program's own name, in its sample script, its tutorial and the user's scripts, is not a
    // misspelling the user should have to teach it.
    if (word.compare(QCoreApplication::applicationName(), Qt::CaseInsensitive) == 0)
        return false;
    Library* dictionary = library();
    if (!dictionary)
        return false;
    const QByteArray encoded = dictionary->encode(word);
    // A word the dictionary's encoding cannot hold is not judged.
    if (encoded.isEmpty())
        return false;
    return dictionary->spell(dictionary->handle, encoded.constData()) == 0;
}

QStringList SpellChecker::suggestionsForWord(const QString& word, int limit) const
{
    Library* dictionary = library();
    if (!dictionary || !dictionary->suggest || !dictionary->freeList || word.isEmpty() ||
        word.size() > kLongestWord || limit <= 0)
        return {};
    QStringList suggestions;
    const auto addSuggestionsFor = [&](const QString& spelled, bool capitalized) {
        const QByteArray encoded = dictionary->encode(spelled);
        if (encoded.isEmpty())
            return;
        char** list = nullptr;
        const int count = dictionary->suggest(dictionary->handle, &list, encoded.constData());
        for (int i = 0; i < count && suggestions.size() < limit; ++i) {
            QString suggestion = dictionary->decode(list[i]);
            if (capitalized && !suggestion.isEmpty())
                suggestion[0] = suggestion.at(0).toUpper();
            if (!suggestion.isEmpty() && !suggestions.contains(suggestion))
                suggestions << suggestion;
        }
        if (list)
            dictionary->freeList(dictionary->handle, &list, count);
    };
    // Hunspell ranks a capitalised word's corrections poorly ("Teh" gets "Te" before "The"): the
    // lower-case word's corrections, capitalised, come first.
    const QString rest = word.mid(1);
    if (word.size() > 1 && word.at(0).isUpper() && rest == rest.toLower()) {
        QString lowered = word;
        lowered[0] = lowered.at(0).toLower();
        addSuggestionsFor(lowered, true);
    }
    addSuggestionsFor(word, false);
    return suggestions;
}

bool SpellChecker::hasLearnedWord(const QString& word) const
{
    if (m_personalWords.contains(word))
        return true;
    // A learned word also stands at the start of a sentence.
    if (word.size() > 1 && word.at(0).isUpper()) {
        QString lowered = word;
        lowered[0] = lowered.at(0).toLower();
        return m_personalWords.contains(lowered);
    }
    return false;
}

bool SpellChecker::setPersonalWordListPath(const QString& path)
{
    m_personalWordListPath = path;
    m_personalWords.clear();
    return readPersonalWordList(path);
}

bool SpellChecker::readPersonalWordList(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (file.size() > kLargestPersonalWordList || !file.open(QIODevice::ReadOnly)) {
        qWarning("Personal word list not read: %s", qPrintable(path));
        return false;
    }
    const QByteArray data = file.read(kLargestPersonalWordList + 1);
    if (data.size() > kLargestPersonalWordList || data.contains('\0')) {
        qWarning("Personal word list not read: %s", qPrintable(path));
        return false;
    }
    for (const QByteArray& line : data.split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        // Lines that are not one plausible word (a damaged file) are passed over.
        if (word.isEmpty() || word.size() > kLongestWord || word.contains(QChar::ReplacementCharacter) ||
            word.contains(u' '))
            continue;
        if (m_personalWords.size() >= kMostPersonalWords)
            break;
        m_personalWords.insert(word);
    }
    return true;
}

bool SpellChecker::learnWord(const QString& word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kLongestWord || trimmed.contains(u'\n'))
        return false;
    m_personalWords.insert(trimmed);
    if (m_personalWordListPath.isEmpty())
        return false;
    QStringList words(m_personalWords.begin(), m_personalWords.end());
    words.sort();
    QDir().mkpath(QFileInfo(m_personalWordListPath).absolutePath());
    QSaveFile file(m_personalWordListPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(words.join(u'\n').toUtf8() + '\n') < 0 ||
        !file.commit()) {
        qWarning("Personal word list not written: %s", qPrintable(m_personalWordListPath));
        return false;
    }
    return true;
}

void SpellChecker::markMisspellings(LayoutManager& layoutManager, const Range& range) const
{
    const TextStorage& storage = *layoutManager.textStorage();
    const Range paragraphs =
        storage.paragraphRange(range.intersection({0, storage.length()}).isEmpty()
                                   ? Range{std::clamp<qsizetype>(range.location, 0, storage.length()), 0}
                                   : range.intersection({0, storage.length()}));
    if (paragraphs.isEmpty())
        return;
    layoutManager.removeTemporaryAttribute(kSpellingStateAttributeName, paragraphs);
    if (!isAvailable())
        return;
    const QString text = storage.substring(paragraphs);
    forEachWord(text, [&](qsizetype start, qsizetype length) {
        if (isWordMisspelled(text.mid(start, length)))
            layoutManager.addTemporaryAttribute(kSpellingStateAttributeName, kSpellingStateSpellingFlag,
                                                {paragraphs.location + start, length});
        return true;
    });
}

bool SpellChecker::markMisspellingsInRange(LayoutManager& layoutManager, const Range& range,
                                           const QSet<QString>& ignored, qsizetype heldIndex) const
{
    const TextStorage& storage = *layoutManager.textStorage();
    const Range checked = range.intersection({0, storage.length()});
    if (checked.isEmpty())
        return false;
    std::vector<Range> misspelled;
    if (isAvailable()) {
        const QString text = storage.substring(checked);
        forEachWord(text, [&](qsizetype start, qsizetype length) {
            const Range word{checked.location + start, length};
            if (heldIndex >= word.location && heldIndex <= word.end())
                return true;
            const QString spelled = text.mid(start, length);
            if (!ignored.contains(spelled) && isWordMisspelled(spelled))
                misspelled.push_back(word);
            return true;
        });
    }
    std::vector<Range> marked;
    layoutManager.enumerateTemporaryAttribute(kSpellingStateAttributeName, checked, false,
                                              [&](const AttributeValue& value, const Range& run, bool&) {
                                                  if (value.integer() & kSpellingStateSpellingFlag)
                                                      marked.push_back(run.intersection(checked));
                                              });
    if (marked == misspelled)
        return false;
    layoutManager.removeTemporaryAttribute(kSpellingStateAttributeName, checked);
    for (const Range& word : misspelled)
        layoutManager.addTemporaryAttribute(kSpellingStateAttributeName, kSpellingStateSpellingFlag, word);
    return true;
}

std::optional<Range> SpellChecker::firstMisspelledWordInRange(const TextStorage& storage, const Range& range,
                                                              const QSet<QString>& ignored) const
{
    const Range searched = range.intersection({0, storage.length()});
    if (!isAvailable() || searched.isEmpty())
        return std::nullopt;
    // Paragraph by paragraph, so a long script is never copied whole.
    for (qsizetype at = searched.location; at < searched.end();) {
        const Range paragraph = storage.paragraphRange({at, 0}).intersection(searched);
        if (paragraph.isEmpty())
            break;
        // A word cut by the start of the search is not judged by its tail.
        qsizetype from = paragraph.location;
        if (from == searched.location) {
            while (from > 0 && from < paragraph.end() && !isWordSeparatorAt(storage, from - 1) &&
                   !isWordSeparatorAt(storage, from))
                ++from;
        }
        const QString text = storage.substring({from, paragraph.end() - from});
        std::optional<Range> found;
        forEachWord(text, [&](qsizetype start, qsizetype length) {
            const QString word = text.mid(start, length);
            if (ignored.contains(word) || !isWordMisspelled(word))
                return true;
            found = Range{from + start, length};
            return false;
        });
        if (found)
            return found;
        at = paragraph.end();
    }
    return std::nullopt;
}
