// The program by keyboard alone: keys go where the focus is, as a
// person's do, and every dialog is answered with keys.

#include "ui_fixture.h"

#include "support/tools.h"
#include "ui/designer/designer_window.h"
#include "ui/preview/preview_window.h"
#include "domain/files/program_options.h"
#include "domain/table/data_table.h"
#include "layout/print_layout.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace {

class TKeyboardTest : public TUiTest
{
protected:
    void SetUp() override
    {
        TUiTest::SetUp();
        QFile::copy(QStringLiteral(TAVKA_SOURCE_DIR "/resources/LabelStocks.xml"), Program + QStringLiteral("LabelStocks.xml"));
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
};

QWidget* Focused()
{
    return QApplication::focusWidget();
}

// The window on top gets the focus back when a dialog over it closed, as
// the window manager gives it (the offscreen platform leaves none active).
void ActivateTopWindow()
{
    if (QApplication::activePopupWidget() || Focused())
        return;
    QWidget* top = QApplication::activeModalWidget();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!top && window->isVisible() && qobject_cast<QMainWindow*>(window))
            top = window;
    }
    if (!top)
        return;
    top->activateWindow();
    // A window manager may keep the focus away; the steps that follow say so.
    (void)QTest::qWaitFor([] { return Focused() != nullptr; }, 5000);
}

// A key pressed where the focus is (in an open popup when there is one).
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ActivateTopWindow();
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : Focused();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    if (key < 0x80 || key >= Qt::Key_Escape) {
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        return;
    }
    // A letter beyond ASCII (a Cyrillic mnemonic), with its text.
    QTest::sendKeyEvent(QTest::Click, target, static_cast<Qt::Key>(key), QString(QChar(key)).toLower(), modifiers);
}

void Type(const QString& text)
{
    ActivateTopWindow();
    ASSERT_NE(Focused(), nullptr) << "nothing has the focus";
    QTest::keyClicks(Focused(), text);
}

// Waits until the focus is on the widget or inside it.
bool FocusComesTo(const QWidget* widget)
{
    return QTest::qWaitFor([widget] { return Focused() && (Focused() == widget || widget->isAncestorOf(Focused())); }, 5000);
}

// A file dialog answered by typing the whole path where its focus is.
std::function<void(QWidget*)> TypePath(const QString& path)
{
    return [path](QWidget* dialog) {
        ASSERT_NE(qobject_cast<QFileDialog*>(dialog), nullptr) << dialog->metaObject()->className();
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return Focused() && dialog->isAncestorOf(Focused()); }, 5000));
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(path);
        Key(Qt::Key_Return);
    };
}

// The letter of a mnemonic ("&Файл": Alt+Ф).
int Mnemonic(const char* letter)
{
    return QString::fromUtf8(letter).toUpper().front().unicode();
}

} // namespace

// Data loaded, a stock chosen, a start position set and a PDF exported,
// without the mouse.
TEST_F(TKeyboardTest, DataStockStartPositionAndPdfByKeyboardAlone)
{
    // "Файл" (Alt+Ф), its first item: the data file.
    const QString data = QStringLiteral(TAVKA_SOURCE_DIR "/examples/parts.tav");
    Answer(TypePath(data));
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000))
            << "the menu did not open";
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
    });
    Key(Mnemonic("Ф"), Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Workspace().Table().RecordCount() == 40; }, 5000))
        << "records: " << Workspace().Table().RecordCount();

    // The page setup (Ctrl+Shift+P) opens on the stock field; "2x5" finds
    // the A4 sheet of 2 x 5 labels of 105 x 57 mm, Enter takes it and OK.
    Key(Qt::Key_1, Qt::ControlModifier);
    QString typed;
    Answer([&typed](QWidget* dialog) {
        auto* stocks = dialog->findChild<QComboBox*>(QStringLiteral("cbStocks"));
        ASSERT_NE(stocks, nullptr);
        ASSERT_TRUE(FocusComesTo(stocks)) << "the focus is on " << (Focused() ? Focused()->objectName().toStdString() : "nothing");
        Type(QStringLiteral("2x5"));
        typed = stocks->currentText();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000)) << "no matches offered";
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        Key(Qt::Key_Return);
    });
    Key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(typed, QStringLiteral("2 × 5"));
    EXPECT_EQ(Workspace().ParamTavka.Page.Margin.Top, 6) << "the 2 x 5 sheet's top margin";

    // The preview (Ctrl+P): "Начать с позиции" (Alt+Н) 5, then "Экспорт в
    // PDF" (Ctrl+E) and Escape.
    const QString pdf = Path(QStringLiteral("keyboard.pdf"));
    int start = 0;
    int pages = 0;
    Answer([&start, &pages, pdf](QWidget* dialog) {
        auto* preview = qobject_cast<TPreviewWindow*>(dialog);
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(FocusComesTo(preview));
        Key(Mnemonic("Н"), Qt::AltModifier);
        auto* position = preview->findChild<QSpinBox*>(QStringLiteral("PreviewStartPosition"));
        ASSERT_TRUE(FocusComesTo(position));
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("5"));
        Key(Qt::Key_Return);
        start = preview->Report().StartPosition();
        pages = preview->Report().PageCount();
        Key(Qt::Key_E, Qt::ControlModifier);
        Key(Qt::Key_Escape);
    });
    Answer(TypePath(pdf));
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(pages, 10) << "91 labels from the fifth of 10 places";
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+10"))));
}

// The preview's "Экспорт в PDF" is reached both ways: its shortcut, and
// Tab to its button and Space.
TEST_F(TKeyboardTest, ThePreviewExportsByItsShortcutAndByItsButton)
{
    LoadExample();
    struct Case
    {
        const char* Way;
        std::function<void(QWidget* preview)> Press;
    };
    const Case cases[] = {
        {"Ctrl+E", [](QWidget*) { Key(Qt::Key_E, Qt::ControlModifier); }},
        {"Tab to the button, Space",
         [](QWidget* preview) {
             QWidget* button = preview->findChild<QToolBar*>(QStringLiteral("PreviewToolbar"))
                                   ->widgetForAction(preview->findChild<QAction*>(QStringLiteral("PreviewExportPdf")));
             ASSERT_NE(button, nullptr);
             for (int i = 0; i < 40 && Focused() != button; ++i)
                 Key(Qt::Key_Tab);
             ASSERT_EQ(Focused(), button) << "Tab never comes to the button";
             Key(Qt::Key_Space);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Way);
        const QString pdf = Path(QStringLiteral("export-%1.pdf").arg(&c - cases));
        Answer([&c](QWidget* preview) {
            ASSERT_TRUE(FocusComesTo(preview));
            c.Press(preview);
            Key(Qt::Key_Escape);
        });
        Answer(TypePath(pdf));
        Key(Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(QFile::exists(pdf));
    }
}

// "Параметры страницы" opens by its shortcut, by its mnemonic and from its
// button reached with Tab; the dialog has the focus on the stock field.
TEST_F(TKeyboardTest, ThePageSetupOpensByItsShortcutItsMnemonicAndItsButton)
{
    struct Case
    {
        const char* Way;
        std::function<void()> Press;
    };
    const Case cases[] = {
        {"Ctrl+Shift+P", [] { Key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"Alt+П", [] { Key(Mnemonic("П"), Qt::AltModifier); }},
        {"Tab to the button, Space",
         [this] {
             QWidget* button = Window->MainToolbar()->widgetForAction(Window->Action(QStringLiteral("ActionEditPage")));
             ASSERT_NE(button, nullptr);
             for (int i = 0; i < 300 && Focused() != button; ++i)
                 Key(Qt::Key_Tab);
             ASSERT_EQ(Focused(), button) << "Tab never comes to the button";
             Key(Qt::Key_Space);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Way);
        Window->Designer().View().setFocus();
        bool opened = false;
        Answer([&opened](QWidget* dialog) {
            opened = dialog->objectName() == QLatin1String("frmPageSetup");
            auto* stocks = dialog->findChild<QComboBox*>(QStringLiteral("cbStocks"));
            ASSERT_NE(stocks, nullptr);
            EXPECT_TRUE(FocusComesTo(stocks)) << "the focus is on " << (Focused() ? Focused()->objectName().toStdString() : "nothing");
            Key(Qt::Key_Escape);
        });
        c.Press();
        // A mnemonic presses its button a moment later, as it shows it down.
        EXPECT_TRUE(QTest::qWaitFor([&opened] { return opened; }, 5000));
    }
}

// The new shortcuts are no other action's: Ctrl+Shift+P in the main
// window, Ctrl+E in the preview.
TEST_F(TKeyboardTest, TheNewShortcutsClashWithNoOtherAction)
{
    LoadExample();
    auto others = [](const QObject* owner, const QString& name) {
        QStringList found;
        const QAction* own = owner->findChild<QAction*>(name);
        for (const QAction* action : owner->findChildren<QAction*>()) {
            for (const QKeySequence& key : action->shortcuts()) {
                if (action != own && own && own->shortcuts().contains(key))
                    found.append(action->objectName() + u' ' + key.toString());
            }
        }
        return found;
    };
    EXPECT_EQ(Window->Action(QStringLiteral("ActionEditPage"))->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    EXPECT_EQ(others(Window.get(), QStringLiteral("ActionEditPage")), QStringList());
    layout::TPreparedReport report;
    ASSERT_TRUE(Workspace().ViewFinalReport(report));
    TPreviewWindow preview(report, Workspace(), Window.get());
    EXPECT_EQ(preview.findChild<QAction*>(QStringLiteral("PreviewExportPdf"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(others(&preview, QStringLiteral("PreviewExportPdf")), QStringList());
}
