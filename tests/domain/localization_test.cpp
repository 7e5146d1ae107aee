/*
 * Checks the program's translations. A small .po reader and a scan of the source tree for marked
 * texts make sure each such text has a non-empty English entry whose %d, %s, %u and %x directives
 * match in kind and order. The other tests switch the language using the compiled English
 * catalogue in the build folder, and hand ReadMoCatalog a damaged copy of it.
 */
#include "domain/files/localization.h"
#include "domain/files/mo_catalog.h"
#include "domain/files/program_paths.h"
#include "support/qt_print.h"
#include "support/test_environment.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Turns backslash-n and backslash-t into a newline and a tab and drops the backslash before any
// other character, so an escaped quote becomes a quote; a backslash at the very end is kept.
QString Unescape(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 >= text.size()) {
            result += text[i];
            continue;
        }
        const QChar next = text[++i];
        result += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    }
    return result;
}

// The msgid -> msgstr pairs of a .po file.
QHash<QString, QString> ReadPo(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QHash<QString, QString> entries;
    QString id;
    QString str;
    QString* current = nullptr;
    // Stores the finished pair unless its msgid is empty, as the header entry's is, then resets
    // for the next entry.
    auto flush = [&] {
        if (!id.isEmpty())
            entries.insert(id, str);
        id.clear();
        str.clear();
        current = nullptr;
    };
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    // Lines beginning msgid start a new entry, msgstr switches the target, and a line starting
    // with a quote continues the current string; everything else is skipped, including comments
    // and plural lines such as msgstr[0].
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("msgid "))) {
            flush();
            current = &id;
        } else if (line.startsWith(QLatin1String("msgstr "))) {
            current = &str;
        } else if (!line.startsWith(u'"')) {
            continue;
        }
        const auto match = quoted.match(line);
        if (current && match.hasMatch())
            *current += Unescape(match.captured(1));
    }
    flush();
    return entries;
}

// Every text the program passes to _() or marks with N_(), from its sources.
QSet<QString> TextsInSources()
{
    QSet<QString> texts;
    // Matches a string literal given directly as the first argument of _ or N_; the word boundary
    // keeps a name merely ending in an underscore, such as foo_(, from matching.
    static const QRegularExpression call(QStringLiteral("\\bN?_\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    QDirIterator it(QStringLiteral(TAVKA_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(source); match.hasNext();)
            texts.insert(Unescape(match.next().captured(1)));
    }
    return texts;
}

} // namespace

TEST(Localization, EveryProgramTextHasAnEnglishEntry)
{
    const QHash<QString, QString> english = ReadPo(QStringLiteral(TAVKA_SOURCE_DIR "/locale/en.po"));
    const QSet<QString> texts = TextsInSources();
    // A floor on the count so that a scan of the wrong folder cannot pass by finding nothing.
    ASSERT_GT(texts.size(), 5);
    for (const QString& text : texts) {
        EXPECT_TRUE(english.contains(text) && !english.value(text).isEmpty())
            << "no English entry in locale/en.po for: " << text.toStdString();
        // The same directives, in the same order, so FormatText fills them.
        static const QRegularExpression directive(QStringLiteral("%[dsux]"));
        QStringList a, b;
        for (auto m = directive.globalMatch(text); m.hasNext();)
            a.append(m.next().captured());
        for (auto m = directive.globalMatch(english.value(text)); m.hasNext();)
            b.append(m.next().captured());
        EXPECT_EQ(a, b) << text.toStdString();
    }
}

TEST(Localization, EnglishCatalogFromTheProgramFolder)
{
    const QString saved = TProgramPaths::ExePath();
    // The catalogue is looked for beside the executable, so the path points at the build folder
    // and is restored afterwards.
    TProgramPaths::SetExePath(QStringLiteral(TAVKA_BIN_DIR));

    EXPECT_TRUE(TLocalization::GetLanguageList().contains(QStringLiteral("en")));
    TLocalization::SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(TLocalization::ActiveLanguageCode(), QStringLiteral("en"));
    EXPECT_EQ(_("Копий"), QStringLiteral("Copies"));
    EXPECT_EQ(_("Запись: %d из %d", {3, 7}), QStringLiteral("Record: 3 of 7"));
    EXPECT_EQ(_("текст без перевода"), QStringLiteral("текст без перевода"));

    TLocalization::SetLanguage(QStringLiteral("ru"));
    EXPECT_EQ(_("Копий"), QStringLiteral("Копий"));
    TProgramPaths::SetExePath(saved);

    EXPECT_EQ(TLocalization::GetLanguageName(QStringLiteral("ua")), QStringLiteral("Українська"));
    EXPECT_EQ(TLocalization::GetLanguageName(QStringLiteral("vm")), QStringLiteral("Tiếng Việt"));
    // A code with no known name comes back as the code itself.
    EXPECT_EQ(TLocalization::GetLanguageName(QStringLiteral("xx")), QStringLiteral("xx"));
}

TEST(Localization, DamagedCatalogIsRefused)
{
    const QString path = QStringLiteral(TAVKA_BIN_DIR "/locale/en/LC_MESSAGES/default.mo");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    QHash<QString, QString> catalog;
    // Offsets that point past the end must not be followed.
    bytes[16] = '\xFF';
    bytes[17] = '\xFF';
    const QString damaged = TTestEnvironment::TempFolder() + QStringLiteral("/damaged.mo");
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(40));
    out.close();
    EXPECT_FALSE(ReadMoCatalog(damaged, catalog));
}
