/*
 * Checks TPrinterService's paper table and its printer selection against whatever printers the
 * machine has. Paper sizes are keyed by their Windows codes, with 256 as the custom size, and
 * SetPrinter must refuse a name that no installed printer carries.
 */
#include "layout/printer_service.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace layout;

TEST(PrinterService, PaperSizesByTheirWindowsCodes)
{
    // An unknown printer still yields the paper list, so these checks work on any machine.
    const std::vector<TPaperSize> sizes = TPrinterService::PaperSizes(QStringLiteral("no such printer"));
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front().Code, 256) << "the custom size comes first";
    bool a4 = false;
    for (const TPaperSize& size : sizes)
        a4 = a4 || (size.Code == 9 && qRound(size.SizeMm.width()) == 210);
    EXPECT_TRUE(a4);

    EXPECT_EQ(TPrinterService::SizeOfCode(9), QSizeF(210, 297));
    EXPECT_EQ(TPrinterService::SizeOfCode(11), QSizeF(148, 210));
    EXPECT_TRUE(TPrinterService::SizeOfCode(256).isEmpty());
    EXPECT_EQ(TPrinterService::CodeOfSize(QSizeF(210, 297)), 9);
    // A size with no standard code maps to the custom code 256.
    EXPECT_EQ(TPrinterService::CodeOfSize(QSizeF(80, 50)), 256);
}

TEST(PrinterService, OnlyAnInstalledPrinterBecomesCurrent)
{
    const QString before = TPrinterService::CurrentPrinter();
    EXPECT_FALSE(TPrinterService::SetPrinter(QStringLiteral("Нет такого принтера")));
    EXPECT_EQ(TPrinterService::CurrentPrinter(), before);
    const QStringList printers = TPrinterService::Printers();
    if (!printers.isEmpty()) {
        // Names match regardless of case, and CurrentPrinter then reports the installed spelling.
        EXPECT_TRUE(TPrinterService::SetPrinter(printers.front().toUpper()));
        EXPECT_EQ(TPrinterService::CurrentPrinter(), printers.front());
    }
}
