#define POINTERHOLDER_TRANSITION 4

#include "layout_fixture.h"
#include "layout/pdf_merge.h"
#include "layout/report_output.h"
#include "support/test_environment.h"
#include "support/tools.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

using namespace layout;

namespace {

// A PDF of labels "<prefix> 1" ... written by the program's own output.
QString LabelsPdf(const QString& folder, const QString& prefix, int labels)
{
    auto label = MakeLabel(80, 50);
    AddView<TMemoView>(*label, QStringLiteral("Memo1"), 2, 2, 76, 8)->Text = prefix + QStringLiteral(" [N]");
    QList<QStringList> rows;
    for (int i = 0; i < labels; ++i)
        rows.append({QString::number(i + 1)});
    TSheet sheet;
    sheet.PaperSize = 9;
    TPreparedReport report;
    report.AddItem(TPrintLayout::Build(*label, sheet), std::make_shared<TTableSource>(QStringList{QStringLiteral("N")}, rows));
    const QString path = folder + u'/' + prefix + QStringLiteral(".pdf");
    EXPECT_TRUE(ExportPdf(report, path, prefix).Ok);
    return path;
}

QStringList Texts(const QString& pdf, const QString& prefix)
{
    QStringList found;
    for (const QString& line : RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).remove(u'\f').split(u'\n')) {
        if (line.startsWith(prefix))
            found.append(line.trimmed());
    }
    return found;
}

} // namespace

TEST(PdfMerge, PartsOfAnyKindAreJoinedPageAfterPage)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QString own = LabelsPdf(folder, QStringLiteral("Alpha"), 25);
    // The same kind of document rewritten with object streams and a cross
    // reference stream: the copying join cannot read it, qpdf joins it.
    const QString other = folder + QStringLiteral("/other.pdf");
    {
        QPDF input;
        input.processFile(QFile::encodeName(LabelsPdf(folder, QStringLiteral("Beta"), 15)).constData());
        // qpdf keeps the name's pointer until it writes.
        const QByteArray otherName = QFile::encodeName(other);
        QPDFWriter writer(input, otherName.constData());
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
    }
    struct TCase
    {
        QStringList Parts;
        QStringList Prefixes;
        int Pages;
    };
    for (const TCase& item : {TCase{{own, own}, {QStringLiteral("Alpha"), QStringLiteral("Alpha")}, 6},
                              TCase{{own, other}, {QStringLiteral("Alpha"), QStringLiteral("Beta")}, 5}}) {
        const QString joined = folder + QStringLiteral("/joined.pdf");
        QFile target(joined);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString error;
        ASSERT_TRUE(MergePdfFiles(item.Parts, target, &error)) << error.toStdString();
        target.close();
        const QString info = RunTool(QStringLiteral("pdfinfo"), {joined});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1").arg(item.Pages)))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Alpha")))) << "the first part's title";
        QStringList expected;
        for (int p = 0; p < item.Parts.size(); ++p)
            expected += Texts(item.Parts[p], item.Prefixes[p]);
        EXPECT_EQ(Texts(joined, QStringLiteral("Alpha")) + Texts(joined, QStringLiteral("Beta")), expected);
    }

    // A part of ours whose table points past itself is not copied blindly:
    // the general join reads it (it rebuilds the table) or says why not.
    const QString damaged = folder + QStringLiteral("/damaged.pdf");
    {
        QByteArray bytes = ReadTestFile(own);
        const qsizetype table = bytes.lastIndexOf("\nxref\n");
        const qsizetype entry = bytes.indexOf(" 00000 n ", table);
        ASSERT_GT(entry, table);
        bytes.replace(entry - 10, 10, "9999999999");
        WriteTestFile(damaged, bytes);
    }
    {
        QFile target(folder + QStringLiteral("/from-damaged.pdf"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        QString error;
        const bool joined = MergePdfFiles({own, damaged}, target, &error);
        target.close();
        if (joined)
            EXPECT_EQ(Texts(target.fileName(), QStringLiteral("Alpha")).size(), 50);
        else
            EXPECT_FALSE(error.isEmpty());
    }

    // A part that is no PDF at all is said.
    const QString broken = folder + QStringLiteral("/broken.pdf");
    WriteTestFile(broken, "%PDF-1.4\nnothing else");
    QFile target(folder + QStringLiteral("/never.pdf"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    QString error;
    EXPECT_FALSE(MergePdfFiles({own, broken}, target, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The second part's label font is renamed (same length, so its table stays
// right) to a name holding "stream": the join must still renumber every
// reference of the font's dictionary, or its text comes out in the first
// part's glyphs.
TEST(PdfMerge, AFontNamedWithStreamKeepsItsLetters)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QString first = LabelsPdf(folder, QStringLiteral("Полка"), 3);
    QByteArray second = ReadTestFile(LabelsPdf(folder, QStringLiteral("Ящик ЭЮЯ"), 3));
    ASSERT_TRUE(second.contains("LiberationSans"));
    second.replace("LiberationSans", "Upstream-Sans1");
    const QString renamed = folder + QStringLiteral("/renamed.pdf");
    WriteTestFile(renamed, second);

    QBuffer joined;
    joined.open(QIODevice::WriteOnly);
    ASSERT_TRUE(JoinOwnPdfDocuments({ReadTestFile(first), second}, joined)) << "the fast join takes both";
    const QString path = folder + QStringLiteral("/joined.pdf");
    WriteTestFile(path, joined.data());
    EXPECT_EQ(Texts(path, QStringLiteral("Ящик")), Texts(renamed, QStringLiteral("Ящик")));
    EXPECT_EQ(Texts(path, QStringLiteral("Ящик")).size(), 3);
    EXPECT_EQ(Texts(path, QStringLiteral("Полка")).size(), 3);
}

// Parts of our kind edited to lie: the fast join refuses them before it
// allocates or writes anything (the general join may still read them).
TEST(PdfMerge, TheFastJoinRefusesPartsThatDoNotHoldTogether)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QByteArray good = ReadTestFile(LabelsPdf(folder, QStringLiteral("Alpha"), 3));
    const qsizetype table = good.lastIndexOf("\nxref\n");
    ASSERT_GT(table, 0);
    const QByteArray countLine = good.mid(table + 6, good.indexOf('\n', table + 6) - table - 6);

    QByteArray hugeCount = good;
    hugeCount.replace(table + 6, countLine.size(), "0 999999999");
    // The page tree's first kid becomes an object the part does not have
    // (the white space before it turned into digits: the offsets stay).
    QByteArray missingPage = good;
    const qsizetype open = missingPage.indexOf('[', missingPage.indexOf("/Kids"));
    const qsizetype kid = missingPage.indexOf(" 0 R", open);
    ASSERT_GT(open, 0);
    missingPage.replace(open + 1, kid - open - 1, QByteArray(kid - open - 1, '9'));

    for (const QByteArray& part : {hugeCount, missingPage}) {
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        EXPECT_FALSE(JoinOwnPdfDocuments({good, part}, target));
        EXPECT_EQ(target.size(), 0);
    }
}

// A part whose page tree names an object it does not hold is refused
// whichever join takes it, and nothing is written: qpdf alone would write
// a document with a page that is none.
TEST(PdfMerge, APartWhosePageTreeNamesAMissingObjectIsRefused)
{
    const QString folder = TTestEnvironment::TempFolder();
    const QByteArray good = ReadTestFile(LabelsPdf(folder, QStringLiteral("Alpha"), 25));
    QByteArray missingPage = good;
    const qsizetype open = missingPage.indexOf('[', missingPage.indexOf("/Kids"));
    const qsizetype kid = missingPage.indexOf(" 0 R", open);
    ASSERT_GT(open, 0);
    missingPage.replace(open + 1, kid - open - 1, QByteArray(kid - open - 1, '9'));
    // A part only qpdf reads (object streams).
    QByteArray other;
    {
        QPDF input;
        input.processMemoryFile("good", good.constData(), static_cast<size_t>(good.size()));
        QPDFWriter writer(input);
        writer.setOutputMemory();
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        other = QByteArray(reinterpret_cast<const char*>(written->getBuffer()), static_cast<qsizetype>(written->getSize()));
    }
    // A tree that names one node of pages twice (it would be walked again
    // at every level of such nesting).
    QByteArray twice;
    {
        QPDF input;
        input.processMemoryFile("good", good.constData(), static_cast<size_t>(good.size()));
        QPDFObjectHandle pages = input.getRoot().getKey("/Pages");
        QPDFObjectHandle node = input.makeIndirectObject(QPDFObjectHandle::newDictionary());
        node.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
        node.replaceKey("/Kids", pages.getKey("/Kids"));
        node.replaceKey("/Count", pages.getKey("/Count"));
        node.replaceKey("/Parent", pages);
        QPDFObjectHandle kids = QPDFObjectHandle::newArray();
        kids.appendItem(node);
        kids.appendItem(node);
        pages.replaceKey("/Kids", kids);
        QPDFWriter writer(input);
        writer.setOutputMemory();
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        twice = QByteArray(reinterpret_cast<const char*>(written->getBuffer()), static_cast<qsizetype>(written->getSize()));
    }
    struct TCase
    {
        const char* Name;
        std::vector<QByteArray> Parts;
        const char* Said;
    };
    const TCase cases[] = {
        {"after a part of ours", {good, missingPage}, "missing"},
        {"the first part", {missingPage, good}, "missing"},
        {"after a part of another kind", {other, missingPage}, "missing"},
        {"a node named twice", {good, twice}, "more than once"},
    };
    for (const TCase& c : cases) {
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        QString error;
        EXPECT_FALSE(MergePdfDocuments(c.Parts, target, &error)) << c.Name;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.Said))) << c.Name << ": " << error.toStdString();
        EXPECT_EQ(target.size(), 0) << c.Name;
    }
    // The parts whole are joined.
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(MergePdfDocuments({other, good}, target, &error)) << error.toStdString();
}
