#include "domain/files/label_printer_settings.h"
#include "domain/files/xml_values.h"

#include <gtest/gtest.h>

namespace {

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
    StoreLabelPrinter(printers, tsc);
    ASSERT_EQ(printers.size(), 2u);

    const auto read = RoundTrip(printers);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Name, QStringLiteral("Zebra ZD420"));
    EXPECT_TRUE(read[0].Setup == zebra.Setup);
    EXPECT_EQ(FindLabelPrinter(read, QStringLiteral("TSC TE200"))->Setup.Dpi, 600);
    EXPECT_EQ(FindLabelPrinter(read, QStringLiteral("Other")), nullptr);

    // Back at the system driver's defaults, the entry goes.
    StoreLabelPrinter(printers, {QStringLiteral("ZEBRA ZD420"), {}});
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].Name, QStringLiteral("tsc te200"));
}

TEST(LabelPrinterSettings, HandEditedValuesAreBroughtIntoRange)
{
    const struct
    {
        const char* Xml;
        int Dpi, Darkness, Speed, CutEvery;
        bool Kept;
    } cases[] = {
        {"<Language>ZPL</Language><Dpi>250</Dpi><Darkness>99</Darkness><Speed>-3</Speed><CutEvery>0</CutEvery>", 203, 30, 0, 1, true},
        {"<Language>TSPL</Language><Dpi>300</Dpi><Darkness>20</Darkness><Speed>40</Speed>", 300, 15, 14, 1, true},
        {"<Language>PCL</Language>", 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        const QByteArray xml = QByteArray("<DesignParam><LabelPrinters><Printer><Name>P</Name>") + c.Xml +
                               "</Printer></LabelPrinters></DesignParam>";
        pugi::xml_document document;
        ASSERT_TRUE(ParseXml(document, xml, nullptr));
        std::vector<TLabelPrinterSettings> read;
        ReadLabelPrinters(document.child("DesignParam"), read);
        ASSERT_EQ(read.size(), c.Kept ? 1u : 0u) << c.Xml;
        if (!c.Kept)
            continue;
        EXPECT_EQ(read[0].Setup.Dpi, c.Dpi) << c.Xml;
        EXPECT_EQ(read[0].Setup.Darkness, c.Darkness) << c.Xml;
        EXPECT_EQ(read[0].Setup.Speed, c.Speed) << c.Xml;
        EXPECT_EQ(read[0].Setup.CutEvery, c.CutEvery) << c.Xml;
    }
}
