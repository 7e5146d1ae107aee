#pragma once

// The print journal's tests on both places it is kept: a SQLite file, and
// a database of its own on the PostgreSQL test server.

#include "domain/files/program_options.h"
#include "journal/print_journal.h"
#include "layout/layout_objects.h"
#include "layout/units.h"
#include "support/tools.h"
#include "support/workspace_fixture.h"

#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <stdexcept>

// The test server scripts/test.sh starts; in CI a journal test never
// runs without it.
inline QString PostgresUri()
{
    return qEnvironmentVariable("TAVKA_TEST_POSTGRES_URI");
}

// Fails (in CI) or skips the test without the server.
#define TAVKA_NEED_POSTGRES()                                                                                        \
    do {                                                                                                             \
        if (PostgresUri().isEmpty()) {                                                                               \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                 \
                FAIL() << "no PostgreSQL test server: scripts/test.sh starts one (TAVKA_TEST_POSTGRES_URI)";         \
            GTEST_SKIP() << "no PostgreSQL test server (run scripts/test.sh)";                                       \
        }                                                                                                            \
    } while (false)

// A connection of the test's own (not the journal's) to the server.
class TPostgresConnection
{
public:
    explicit TPostgresConnection(const QString& uri)
        : FName(QStringLiteral("tavka-test-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        TPostgresAddress address;
        ParsePostgresUri(uri, address, nullptr);
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FName);
        database.setConnectOptions(address.ConnectOptions());
        if (!database.open())
            Error = database.lastError().text();
    }
    ~TPostgresConnection()
    {
        {
            QSqlDatabase database = QSqlDatabase::database(FName, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(FName);
    }
    TPostgresConnection(const TPostgresConnection&) = delete;
    TPostgresConnection& operator=(const TPostgresConnection&) = delete;

    bool Execute(const QString& sql, QString* error = nullptr)
    {
        QSqlQuery query(QSqlDatabase::database(FName, false));
        if (query.exec(sql))
            return true;
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // The first column of the first row (an invalid value on failure).
    QVariant Value(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(FName, false));
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

    QString Error;

private:
    QString FName;
};

// A database of its own on the test server for one test (tests run side
// by side), dropped afterwards.
class TPostgresDatabase
{
public:
    bool Create(QString* error)
    {
        TPostgresAddress address;
        if (!ParsePostgresUri(PostgresUri(), address, error))
            return false;
        Name = QStringLiteral("tavka_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        TPostgresConnection admin(PostgresUri());
        if (!admin.Error.isEmpty()) {
            if (error)
                *error = admin.Error;
            return false;
        }
        if (!admin.Execute(QStringLiteral("CREATE DATABASE %1").arg(Name), error))
            return false;
        Uri = QString(PostgresUri()).replace(u'/' + address.Value("dbname"), u'/' + Name);
        return true;
    }
    ~TPostgresDatabase()
    {
        if (!Name.isEmpty() && !qEnvironmentVariableIsSet("TAVKA_KEEP_TEST_DATABASE"))
            TPostgresConnection(PostgresUri()).Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Name));
    }
    QString Name;
    QString Uri;
};

// Each test runs on both places a journal is kept.
class PrintJournalTest : public TWorkspaceTest, public testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        TWorkspaceTest::SetUp();
        if (Postgres()) {
            TAVKA_NEED_POSTGRES();
            QString error;
            ASSERT_TRUE(Server.Create(&error)) << error.toStdString();
            Workspace->OptionProgram().FJournalDatabase = Server.Uri;
        }
    }

    bool Postgres() const { return QLatin1String(GetParam()) == QLatin1String("postgres"); }

    TJournalPlace Place() const { return Workspace->JournalPlace(); }

    TPrintJournal& Journal()
    {
        QString error;
        TPrintJournal* journal = Workspace->Journal(&error);
        if (!journal)
            throw std::runtime_error(error.toStdString());
        return *journal;
    }

    // A 60 x 40 mm label: two texts and a barcode of the data; 2 x 2 on a
    // 140 x 100 mm sheet; saved as a file when asked.
    void MakeLabel(const QString& text, const QString& saveAs)
    {
        using namespace layout;
        Workspace->NewShablon();
        TReportPage* page = Workspace->Shablon().FirstReportPage();
        page->PaperWidth = 60;
        page->PaperHeight = 40;
        page->UpdateDimensions();
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo1");
        memo->Left = MmToUnits(2);
        memo->Top = MmToUnits(2);
        memo->Width = MmToUnits(56);
        memo->Height = MmToUnits(8);
        memo->Text = text;
        page->AddChild(std::move(memo));
        auto barcode = std::make_unique<TBarcodeView>();
        barcode->Name = QStringLiteral("BarCode1");
        barcode->Left = MmToUnits(2);
        barcode->Top = MmToUnits(12);
        barcode->Width = MmToUnits(50);
        barcode->Height = MmToUnits(20);
        barcode->BarType = QStringLiteral("bcCode128");
        barcode->Expression = QStringLiteral("[TV:Код]");
        page->AddChild(std::move(barcode));
        Workspace->ParamTavka.Page = {0, 256, 140, 100, {5, 5, 5, 5}};
        Workspace->ParamTavka.dx = 0;
        Workspace->ParamTavka.dy = 0;
        if (!saveAs.isEmpty()) {
            ASSERT_TRUE(Workspace->SaveShablonToFile(saveAs));
        }
    }

    void LoadData(const QString& text)
    {
        WriteTestFile(Path(QStringLiteral("data.tav")), "\xEF\xBB\xBF" + text.toUtf8());
        Workspace->SetDataFile(QString());
        ASSERT_TRUE(Workspace->OpenDataFile(Path(QStringLiteral("data.tav"))));
    }

    // Silent output of the shown rows as black-and-white images.
    void PrintImages(const QString& folder)
    {
        Workspace->FSilentMode = true;
        Workspace->FExportToImageMode = true;
        Workspace->FExportImageDir = Path(folder);
        Workspace->FExportImageExt = QStringLiteral(".png");
    }

    std::vector<QImage> Images(const QString& folder) const
    {
        std::vector<QImage> images;
        for (const QString& name : QDir(Path(folder)).entryList(QDir::Files, QDir::Name))
            images.emplace_back(Path(folder) + u'/' + name);
        return images;
    }

    TPostgresDatabase Server;
};

inline std::vector<qint64> IdsOf(const std::vector<TJournalLabel>& labels)
{
    std::vector<qint64> ids;
    for (const TJournalLabel& label : labels)
        ids.push_back(label.Id);
    return ids;
}

// A run of two labels of one value, printed days ago with a template of
// this content.
inline TJournalRun OldRun(const QString& value, const QByteArray& templateContent, int daysAgo)
{
    TJournalRun run;
    run.PrintedAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
    run.OutputKind = QStringLiteral("pdf");
    run.Templates.push_back({QStringLiteral("old.tv"), templateContent, {}});
    TJournalLabel label;
    label.Values = {{QStringLiteral("Код"), value}};
    run.Labels = {label, label};
    run.LabelTemplates = {0, 0};
    return run;
}
