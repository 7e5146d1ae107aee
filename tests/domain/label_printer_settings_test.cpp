/*
 * Tests how label printer settings are kept per printer and round-tripped through XML.
 * StoreLabelPrinter adds, replaces or removes an entry by a case-insensitive name.
 * WriteLabelPrinters puts the list under a root node, and ReadLabelPrinters reads it back. It
 * leaves out any printer whose values fail their checks and gives one refusal message for each
 * such printer.
 */
#include "domain/files/label_printer_settings.h"
#include "domain/files/xml_values.h"

#include <gtest/gtest.h>

namespace {

// Writes the list under a DesignParam root, turns the document into bytes, parses them again and
// reads the list back, so a test sees only what survives the text form; text, when given, receives
// those bytes.
std::vector<TLabelPrinterSettings> RoundTrip(const std::vector<TLabelPrinterSettings>& printers, QByteArray* text = nullptr)
{
    pugi::xml_document document;
    pugi::xml_node root = NewXmlDocument(document, "DesignParam");
    WriteLabelPrinters(root, printers);
    const QByteArray bytes = XmlDocumentBytes(document);
    if (text)
        *text = bytes;
    pugi::xml_document again;
    EXPECT_TRUE(ParseXml(again, bytes, nullptr));
    std::vector<TLabelPrinterSettings> read;
    ReadLabelPrinters(again.child("DesignParam"), read);
    return read;
}

} // namespace

TEST(LabelPrinterSettings, KeptPerPrinterAndWrittenOnlyWhenSet)
{
    QByteArray text;
    EXPECT_TRUE(RoundTrip({}, &text).empty());
    // An empty list writes no LabelPrinters element at all.
    EXPECT_FALSE(text.contains("LabelPrinters"));

    std::vector<TLabelPrinterSettings> printers;
    TLabelPrinterSettings zebra{QStringLiteral("Zebra ZD420"), {}};
    zebra.Setup.Language = layout::TPrinterLanguage::Zpl;
    zebra.Setup.Darkness = 22;
    zebra.Setup.Speed = 5;
    zebra.Setup.Media = layout::TLabelMedia::BlackMark;
    zebra.Setup.GapMm = 2.5;
    zebra.Setup.After = layout::TAfterLabel::Cut;
    zebra.Setup.CutEvery = 10;
    zebra.Setup.Address = QStringLiteral("socket://192.0.2.7:9100");
    StoreLabelPrinter(printers, zebra);
    TLabelPrinterSettings tsc{QStringLiteral("TSC TE200"), {}};
    tsc.Setup.Language = layout::TPrinterLanguage::Tspl;
    tsc.Setup.Dpi = 300;
    StoreLabelPrinter(printers, tsc);
    // A name in another case is the same printer.
    tsc.Setup.Dpi = 600;
    tsc.Name = QStringLiteral("tsc te200");
    // This store replaces the existing entry, Dpi and name included, so the list keeps two
    // printers.
    StoreLabelPrinter(printers, tsc);
    ASSERT_EQ(printers.size(), 2u);

    // The order of the list is kept through the round trip.
    const auto read = RoundTrip(printers);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Name, QStringLiteral("Zebra ZD420"));
    EXPECT_TRUE(read[0].Setup == zebra.Setup);
    EXPECT_EQ(FindLabelPrinter(read, QStringLiteral("TSC TE200"))->Setup.Dpi, 600);
    EXPECT_EQ(FindLabelPrinter(read, QStringLiteral("Other")), nullptr);

    // Back at the system driver's defaults, the entry goes.
    StoreLabelPrinter(printers, {QStringLiteral("ZEBRA ZD420"), {}});
    ASSERT_EQ(printers.size(), 1u);
    // The remaining entry keeps the name from its last store.
    EXPECT_EQ(printers[0].Name, QStringLiteral("tsc te200"));
}

TEST(LabelPrinterSettings, HandEditedValuesBeyondTheirLimitsAreRefusedInWords)
{
    // Each case holds the printer's elements and the words its refusal must contain.
    const struct
    {
        const char* Xml;
        const char* Said; // nothing: taken
    } cases[] = {
        {"<Language>ZPL</Language><Dpi>300</Dpi><Darkness>30</Darkness><Speed>14</Speed><CutEvery>5</CutEvery>", nullptr},
        {"<Language>ZPL</Language><Dpi>250</Dpi>", "Dpi: «250»"},
        {"<Language>TSPL</Language><Darkness>20</Darkness>", "Darkness: «20» — нужно число от -1 до 15"},
        {"<Language>ZPL</Language><Speed>fast</Speed>", "Speed: «fast»"},
        {"<Language>ZPL</Language><CutEvery>0</CutEvery>", "CutEvery: «0»"},
        {"<Language>ZPL</Language><GapMm>-1</GapMm>", "GapMm: «-1»"},
        {"<Language>PCL</Language>", "Language: «PCL» — нужно одно из: driver, ZPL, TSPL"},
        {"<Language>ZPL</Language><Media>roll</Media>", "Media: «roll»"},
    };
    // A refused printer is left out whole: no entry is read, and exactly one message names printer
    // P and the element with its text.
    for (const auto& c : cases) {
        const QByteArray xml = QByteArray("<DesignParam><LabelPrinters><Printer><Name>P</Name>") + c.Xml +
                               "</Printer></LabelPrinters></DesignParam>";
        pugi::xml_document document;
        ASSERT_TRUE(ParseXml(document, xml, nullptr));
        std::vector<TLabelPrinterSettings> read;
        QStringList refused;
        ReadLabelPrinters(document.child("DesignParam"), read, &refused);
        if (!c.Said) {
            EXPECT_EQ(read.size(), 1u) << c.Xml;
            EXPECT_TRUE(refused.isEmpty()) << refused.join(u'|').toStdString();
            continue;
        }
        EXPECT_TRUE(read.empty()) << c.Xml;
        ASSERT_EQ(refused.size(), 1) << c.Xml;
        EXPECT_TRUE(refused[0].contains(QStringLiteral("Принтер этикеток P не принят")));
        EXPECT_TRUE(refused[0].contains(QString::fromUtf8(c.Said))) << refused[0].toStdString();
    }
}
