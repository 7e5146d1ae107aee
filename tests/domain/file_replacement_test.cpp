/*
 * Checks that TFileReplacement commits staged contents to several files as one unit. Stage records
 * new bytes for each target, and Commit writes them all. When one target cannot be replaced, every
 * target keeps its old bytes and no extra entry stays in the folder.
 */
#include "support/test_environment.h"
#include "domain/common/file_replacement.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// Three targets replaced together; one of them cannot be replaced (a
// folder stands in its place). Every target must be as it was, whichever
// one fails, and no stray file may stay beside them.
TEST(FileReplacement, AFailingStepPutsEveryTargetBack)
{
    // failing is -1 for a run with no failure, otherwise the index of the target blocked by a
    // folder; the third target has no old file, so creating a new file is covered too.
    for (int failing = -1; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        const QString folder = TTestEnvironment::TempFolder();
        const QStringList targets{folder + QStringLiteral("/TavkaSettings.xml"), folder + QStringLiteral("/a.tv"),
                                  folder + QStringLiteral("/new.tv")};
        WriteTestFile(targets[0], "old settings");
        WriteTestFile(targets[1], "old template");
        if (failing >= 0) {
            QFile::remove(targets[failing]);
            WriteTestFile(targets[failing] + QStringLiteral("/inside"), "a folder in the way");
        }
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        QList<QByteArray> contents;
        for (const QString& target : targets)
            contents.append(ReadTestFile(target));

        QString error;
        bool committed = false;
        {
            TFileReplacement replacement;
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(replacement.Stage(targets[i], "new " + QByteArray::number(i), &error));
            committed = replacement.Commit(&error);
        }
        const QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        if (failing < 0) {
            EXPECT_EQ(after, (QStringList{QStringLiteral("TavkaSettings.xml"), QStringLiteral("a.tv"), QStringLiteral("new.tv")}));
            EXPECT_TRUE(committed) << error.toStdString();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(ReadTestFile(targets[i]), "new " + QByteArray::number(i));
            continue;
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(error.contains(QFileInfo(targets[failing]).fileName())) << error.toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ReadTestFile(targets[i]), contents[i]) << i;
        // The folder that blocked the step is still there afterwards.
        EXPECT_TRUE(QFileInfo(targets[failing]).isDir());
    }
}
