#include "support/test_environment.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Fonts and images need a GUI application (offscreen in tests).
    QGuiApplication app(argc, argv);
    TTestEnvironment::Init(argc, argv);
    return RUN_ALL_TESTS();
}
