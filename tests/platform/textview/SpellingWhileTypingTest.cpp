#include "platform/appkit/RunLoop.h"
#include "platform/appkit/ScrollView.h"
#include "platform/textview/SpellChecker.h"
#include "platform/textview/TextView.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool marked(const TextView& view, qsizetype index)
{
    return view.misspelledWordRangeAtIndex(index).has_value();
}

class SpellingWhileTyping : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SpellChecker::shared().load())
            GTEST_SKIP() << "no Hunspell dictionary installed";
        SpellChecker::shared().setPersonalWordListPath(folder.filePath(QStringLiteral("words.txt")));
    }
    void TearDown() override { SpellChecker::shared().setPersonalWordListPath(QString()); }
    QTemporaryDir folder;
};

} // namespace

TEST_F(SpellingWhileTyping, OnlyWhatShowsIsJudgedAndTheRestWhenItComesIntoView)
{
    ScrollView scroll(Rect(0, 0, 400, 100));
    auto* view =
        static_cast<TextView*>(scroll.setDocumentView(std::make_unique<TextView>(Rect(0, 0, 400, 100))));
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("A plain line of words.\n");
    text += QStringLiteral("Teh end.");
    view->setString(text);
    view->setContinuousSpellCheckingEnabled(true);
    RunLoop::main().fireDueTimers();
    const qsizetype last = text.size() - 8;
    EXPECT_FALSE(marked(*view, last)) << "a word far out of view waits";

    view->scrollRangeToVisible({last, 3});
    view->imageOfRect(view->visibleRect());
    RunLoop::main().fireDueTimers();
    EXPECT_TRUE(marked(*view, last));
    EXPECT_FALSE(marked(*view, last - 10));

    view->setContinuousSpellCheckingEnabled(false);
    EXPECT_FALSE(marked(*view, last)) << "switching off clears the marks";
}

TEST_F(SpellingWhileTyping, TheWordBeingTypedWaitsUntilTheCaretLeavesIt)
{
    TextView view(Rect(0, 0, 400, 100));
    view.setContinuousSpellCheckingEnabled(true);
    view.insertText(QStringLiteral("wrol"));
    RunLoop::main().fireDueTimers();
    EXPECT_FALSE(marked(view, 0));
    view.insertText(QStringLiteral("d "));
    RunLoop::main().fireDueTimers();
    EXPECT_TRUE(marked(view, 0));
    view.ignoreSpelling(QStringLiteral("wrold"));
    RunLoop::main().fireDueTimers();
    EXPECT_FALSE(marked(view, 0)) << "an ignored word loses its mark";
    // Ignoring is the view's own: another script still sees the word misspelled.
    TextView other(Rect(0, 0, 400, 100));
    other.setString(QStringLiteral("wrold "));
    other.setContinuousSpellCheckingEnabled(true);
    RunLoop::main().fireDueTimers();
    EXPECT_TRUE(marked(other, 0));
}

TEST_F(SpellingWhileTyping, CheckDocumentNowSelectsTheNextMisspelledWordAndWrapsAround)
{
    TextView view(Rect(0, 0, 400, 100));
    view.setString(QStringLiteral("Good teh words quikc here"));
    view.setSelectedRange({0, 0});
    ASSERT_TRUE(view.checkSpelling());
    EXPECT_EQ(view.selectedRange(), (Range{5, 3}));
    ASSERT_TRUE(view.checkSpelling());
    EXPECT_EQ(view.selectedRange(), (Range{15, 5}));
    ASSERT_TRUE(view.checkSpelling());
    EXPECT_EQ(view.selectedRange(), (Range{5, 3}));
    view.setString(QStringLiteral("All good words"));
    EXPECT_FALSE(view.checkSpelling());
}

TEST_F(SpellingWhileTyping, SuggestionsAreFewAndLikelyFirst)
{
    const QStringList suggestions = SpellChecker::shared().suggestionsForWord(QStringLiteral("wrold"));
    ASSERT_FALSE(suggestions.isEmpty());
    EXPECT_LE(suggestions.size(), 5);
    EXPECT_TRUE(suggestions.contains(QStringLiteral("world")));
    EXPECT_TRUE(SpellChecker::shared().suggestionsForWord(QString(200, u'x')).isEmpty());
}

TEST_F(SpellingWhileTyping, LearnedWordsAreReadBackOnTheNextStart)
{
    SpellChecker& checker = SpellChecker::shared();
    const QString path = folder.filePath(QStringLiteral("words.txt"));
    EXPECT_TRUE(checker.isWordMisspelled(QStringLiteral("Orvanish")));
    EXPECT_TRUE(checker.learnWord(QStringLiteral("orvanish")));
    EXPECT_FALSE(checker.isWordMisspelled(QStringLiteral("orvanish")));
    EXPECT_FALSE(checker.isWordMisspelled(QStringLiteral("Orvanish"))) << "also opening a sentence";

    // A start without the list knows nothing of it; the next start with it does.
    checker.setPersonalWordListPath(QString());
    EXPECT_TRUE(checker.isWordMisspelled(QStringLiteral("orvanish")));
    EXPECT_TRUE(checker.setPersonalWordListPath(path));
    EXPECT_FALSE(checker.isWordMisspelled(QStringLiteral("orvanish")));
}

TEST_F(SpellingWhileTyping, ADamagedWordListIsReadForWhatItHoldsOrNotAtAll)
{
    SpellChecker& checker = SpellChecker::shared();
    const QString path = folder.filePath(QStringLiteral("damaged.txt"));
    const auto write = [&](const QByteArray& data) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    };
    // Invalid UTF-8, a line far too long for a word, words with spaces: only the good word stays.
    write(QByteArray("\xff\xfe\xc3\n") + QByteArray(5000, 'q') + "\ntwo words\nzorblat\r\n");
    EXPECT_TRUE(checker.setPersonalWordListPath(path));
    EXPECT_FALSE(checker.isWordMisspelled(QStringLiteral("zorblat")));
    EXPECT_TRUE(checker.isWordMisspelled(QStringLiteral("qqqq")));

    write(QByteArray("zorblat\n") + QByteArray(1, '\0') + "binary");
    EXPECT_FALSE(checker.setPersonalWordListPath(path));
    EXPECT_TRUE(checker.isWordMisspelled(QStringLiteral("zorblat")));

    write(QByteArray(8 << 20, 'a'));
    EXPECT_FALSE(checker.setPersonalWordListPath(path));

    // A list that cannot be written keeps the word for the session.
    checker.setPersonalWordListPath(folder.filePath(QStringLiteral("damaged.txt/inside/words.txt")));
    EXPECT_FALSE(checker.learnWord(QStringLiteral("blorfin")));
    EXPECT_FALSE(checker.isWordMisspelled(QStringLiteral("blorfin")));
}
