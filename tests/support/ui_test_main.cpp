#include "support/test_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The offscreen platform says what it cannot do for every window.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    qt_message_output(type, context, message);
}

} // namespace

// The window tests: a widget application on the offscreen platform.
int main(int argc, char** argv)
{
    qInstallMessageHandler(QuietHandler);
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("10.0.0"));
    TTestEnvironment::Init(argc, argv);
    return RUN_ALL_TESTS();
}
