#pragma once

#include "platform/foundation/Range.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class LayoutManager;
class TextStorage;

// Spelling on Hunspell, loaded at run time so the build needs no extra package: without the library or
// a dictionary (e.g. /usr/share/hunspell/en_US.dic) checking is simply unavailable. Grammar checking
// has no counterpart on Linux and is not offered. Words the user taught are kept in a personal word
// list of their own, beside the dictionary.
class SpellChecker {
public:
    static SpellChecker& shared();
    ~SpellChecker();

    // Whether there is a dictionary to judge words with; one found but not read yet counts.
    bool isAvailable() const;
    // Reading a dictionary takes tens of milliseconds, so it is read on another thread once words are
    // first to be judged, never in the way of a window's first frame; loaded then runs on the main
    // thread. Judging a word before that waits for the reading.
    void loadInBackground(std::function<void()> loaded);
    bool isLoaded() const;
    // Whether the dictionary is being read now.
    bool isLoading() const { return m_loadStarted && !isLoaded(); }
    // Reads the dictionary now if need be; answers whether there is one.
    bool load();
    // The dictionary in use ("en_US"), empty when unavailable.
    QString language() const { return m_language; }
    // Loads a dictionary from aff and dic files; false when they or the library cannot be loaded.
    bool loadDictionary(const QString& affixPath, const QString& dictionaryPath);

    bool isWordMisspelled(const QString& word) const;
    // Up to limit replacements for a misspelled word, the likeliest first.
    QStringList suggestionsForWord(const QString& word, int limit = 5) const;

    // The personal word list: one word a line, UTF-8. Reading it replaces the words learned so far; a
    // missing file is an empty list, and a file that is too large or not text is left unread (false).
    bool setPersonalWordListPath(const QString& path);
    const QString& personalWordListPath() const { return m_personalWordListPath; }
    // Adds word to the personal list and writes the list; false when the file could not be written
    // (the word is still known for this session).
    bool learnWord(const QString& word);
    bool hasLearnedWord(const QString& word) const;

    // Marks misspelled words of the paragraphs range touches with the spelling state temporary
    // attribute, and clears it from the rest of those paragraphs.
    void markMisspellings(LayoutManager& layoutManager, const Range& range) const;
    // Judges the words of range as it stands (its ends are taken as word boundaries), leaving out the
    // words in ignored and the word that holds or ends at heldIndex (one being typed); the spelling
    // state is only touched where it changes. Answers whether it changed.
    bool markMisspellingsInRange(LayoutManager& layoutManager, const Range& range,
                                 const QSet<QString>& ignored = {}, qsizetype heldIndex = -1) const;
    // The first misspelled word of range in storage that is not among ignored.
    std::optional<Range> firstMisspelledWordInRange(const TextStorage& storage, const Range& range,
                                                    const QSet<QString>& ignored = {}) const;

private:
    SpellChecker();
    bool readPersonalWordList(const QString& path);
    struct Library;
    struct Loaded {
        std::unique_ptr<Library> library;
        QString language;
    };
    static std::unique_ptr<Library> openLibrary(const QString& affixPath, const QString& dictionaryPath);
    // The dictionary, once read (waiting for the reading if need be); null when there is none.
    Library* library() const;
    void startLoading(std::function<void()> loaded) const;
    QStringList m_candidates;
    mutable bool m_loadStarted = false;
    mutable std::future<Loaded> m_pending;
    mutable std::unique_ptr<Library> m_library;
    mutable QString m_language;
    QString m_personalWordListPath;
    QSet<QString> m_personalWords;
};
