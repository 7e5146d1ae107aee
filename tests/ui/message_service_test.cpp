/*
 * Checks the message boxes and the task dialog through the fixture's Answer hook. Each test first
 * registers a handler that inspects or presses the next dialog. It then makes the modal call and
 * checks the value that comes back. The tests cover button order, captions and Alt letters, the
 * default button, focus and keys, Escape and the close box, the title, icon and text layout,
 * translated captions, and the conversion of file filters.
 */
#include "ui_fixture.h"

#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/message_service.h"
#include "ui/dialogs/task_dialog.h"
#include "domain/files/localization.h"

#include <QLabel>

namespace {

using TMessageTest = TUiTest;

// The push buttons of a task dialog, left to right.
QList<QPushButton*> ButtonsLeftToRight(QWidget* dialog)
{
    QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    // findChildren promises no on-screen order, so the buttons are sorted by x to match what the
    // user reads from left to right.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

} // namespace

TEST_F(TMessageTest, ButtonsReadInOrderAndTheDefaultFollowsTheRule)
{
    struct Case { TMsgDlgButtons Buttons; QStringList Captions; QString Default; int Press; int Result; };
    // With Abort, Retry and Ignore the default is Retry, the middle button, while in the other two
    // cases it is the first button.
    const Case cases[] = {
        {{mbYes, mbNo, mbCancel}, {"Да", "Нет", "Отмена"}, "Да", 7, 7},
        {{mbOK, mbCancel}, {"ОК", "Отмена"}, "ОК", 1, 1},
        {{mbAbort, mbRetry, mbIgnore}, {"Остановить", "Повторить", "Игнорировать"}, "Повторить", 5, 5},
    };
    for (const Case& c : cases) {
        QStringList captions;
        QString defaultCaption;
        // The handler is set before MessageDlg, which waits for an answer. The captions are
        // collected in the handler because the checks need the live dialog.
        Answer([&](QWidget* dialog) {
            for (QPushButton* button : ButtonsLeftToRight(dialog)) {
                // Each caption with a letter of its own for Alt.
                const QString caption = QString(button->text()).remove(u'&');
                captions.append(caption);
                EXPECT_EQ(button->text().count(u'&'), 1) << button->text().toStdString();
                if (button->isDefault())
                    defaultCaption = caption;
            }
            Press(dialog, c.Press);
        });
        EXPECT_EQ(TDialogs::MessageDlg(QStringLiteral("?"), mtConfirmation, c.Buttons), c.Result);
        EXPECT_EQ(captions, c.Captions);
        EXPECT_EQ(defaultCaption, c.Default);
    }
}

// Enter answers with the button that has the focus; the default button
// only starts with it.
TEST_F(TMessageTest, EnterPressesTheFocusedButton)
{
    struct Case { int Tabs; bool Result; };
    // With no Tab the focus stays on the default Yes, so Enter answers true. One Tab moves the
    // focus to No, so Enter answers false.
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        Answer([&](QWidget* dialog) {
            for (int i = 0; i < c.Tabs; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(qobject_cast<QPushButton*>(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            (void)dialog;
        });
        EXPECT_EQ(TDialogs::MsgDlgYesNo(QStringLiteral("Вы действительно хотите удалить выделенные записи?")), c.Result)
            << c.Tabs << " Tab";
    }
}

// By keyboard: Tab goes left to right from the default answer, and Alt
// with a caption's underlined letter answers with it.
TEST_F(TMessageTest, TabGoesLeftToRightAndAltAnswers)
{
    QStringList order;
    Answer([&order](QWidget* dialog) {
        for (int i = 0; i < 3; ++i) {
            order.append(QString(static_cast<QPushButton*>(QApplication::focusWidget())->text()).remove(u'&'));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QPushButton* no = dialog->findChild<QPushButton*>(QStringLiteral("TaskDialogButton7"));
        ASSERT_NE(no, nullptr);
        // QKeySequence::mnemonic turns the '&' letter of the text into Alt plus that letter. A
        // shortcut equal to it and not empty shows that Alt answers with this button.
        EXPECT_EQ(no->shortcut(), QKeySequence::mnemonic(no->text()));
        EXPECT_FALSE(no->shortcut().isEmpty());
        no->animateClick();
    });
    EXPECT_EQ(TDialogs::MessageDlg(QStringLiteral("?"), mtConfirmation, {mbYes, mbNo, mbCancel}), 7);
    EXPECT_EQ(order, QStringList({QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));
}

TEST_F(TMessageTest, EscapeAndTheCloseBoxAnswerTwo)
{
    // Escape on a Yes/No warning answers 2, although no Cancel button is shown.
    Answer([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(TDialogs::MessageDlg(QStringLiteral("?"), mtWarning, {mbYes, mbNo}), 2);
    // Closing the window gives the answer that MsgDlgYesNo reads as false. The id 6, pressed next,
    // is the one it reads as true.
    Answer([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(TDialogs::MsgDlgYesNo(QStringLiteral("Удалить?")));
    Answer([](QWidget* dialog) { Press(dialog, 6); });
    EXPECT_TRUE(TDialogs::MsgDlgYesNo(QStringLiteral("Удалить?")));
}

TEST_F(TMessageTest, TitlesIconsAndTheLayoutOfTheText)
{
    QString title;
    QRect content;
    QSize shortSize;
    QSize longSize;
    bool icon = false;
    Answer([&](QWidget* dialog) {
        title = dialog->windowTitle();
        content = dialog->findChild<QLabel*>(QStringLiteral("TaskDialogContent"))->geometry();
        icon = dialog->findChild<QLabel*>(QStringLiteral("TaskDialogIcon")) != nullptr;
        shortSize = dialog->size();
        Press(dialog, 1);
    });
    TDialogs::ErrBox(QStringLiteral("Коротко"));
    EXPECT_EQ(title, QStringLiteral("Ошибка"));
    EXPECT_TRUE(icon);
    EXPECT_GT(content.left(), 40) << "the text starts right of the icon";
    Answer([&](QWidget* dialog) {
        longSize = dialog->size();
        Press(dialog, 1);
    });
    // The text is 600 letters with a space after every 20, which makes 30 words and 630
    // characters. The dialog keeps the short message's width and grows taller instead.
    TDialogs::MsgBox(QString(600, u'ш').replace(QRegularExpression(QStringLiteral("(.{20})")), QStringLiteral("\\1 ")));
    EXPECT_EQ(longSize.width(), shortSize.width()) << "a long message wraps inside the width";
    EXPECT_GT(longSize.height(), shortSize.height() + 40);

    // Without an icon the text starts 10 pixels from the left.
    TTaskDialogConfig config;
    // The config sets only content and one button, with no title and no icon.
    config.Content = QStringLiteral("x");
    config.Buttons = {{1, QStringLiteral("ОК")}};
    Answer([&](QWidget* dialog) {
        content = dialog->findChild<QLabel*>(QStringLiteral("TaskDialogContent"))->geometry();
        title = dialog->windowTitle();
        Press(dialog, 1);
    });
    int pressed = 0;
    EXPECT_EQ(TaskDialogIndirect(config, &pressed), kTaskDialogOk);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(content.left(), 10);
    EXPECT_FALSE(title.isEmpty()) << "no title: the program's file name";

    // A Size of 95 is refused with kTaskDialogInvalidArg before any dialog opens, so no Answer
    // handler is queued for this call.
    config.Size = 95;
    EXPECT_EQ(TaskDialogIndirect(config, &pressed), kTaskDialogInvalidArg) << "nothing is shown";
}

TEST_F(TMessageTest, CaptionsFollowTheLanguage)
{
    // Translate is called after each SetCatalog so that the captions are rebuilt from the catalog
    // now in force. An empty catalog brings back the Russian captions.
    TLocalization::SetCatalog({{QStringLiteral("Да"), QStringLiteral("Yes")}, {QStringLiteral("Нет"), QStringLiteral("No")}});
    TDialogs::Translate();
    EXPECT_EQ(TDialogs::ButtonCaption(mbYes), QStringLiteral("Yes"));
    TLocalization::SetCatalog({});
    TDialogs::Translate();
    EXPECT_EQ(TDialogs::ButtonCaption(mbYes), QStringLiteral("Да"));
}

// DialogFilter turns 'description|patterns' into 'description (patterns)'. A bracket of bare
// extensions such as '(.tav)' is replaced by the patterns, and several filters come out joined
// with ';;', as in the shablon case.
TEST(FileDialogs, FiltersInTheDialogsForm)
{
    EXPECT_EQ(DialogFilter(QStringLiteral("Данные для тавок (.tav)|*.tav")), QStringLiteral("Данные для тавок (*.tav)"));
    EXPECT_EQ(DialogFilter(GetParamByType(tfShablon).Filter),
              QStringLiteral("Расширенный шаблон тавки (*.tvx);;Шаблон тавки (*.tv *.tsb)"));
    // A description in brackets that is not a list of extensions stays.
    EXPECT_EQ(DialogFilter(QStringLiteral("Текст (с табуляцией)|*.txt")), QStringLiteral("Текст (с табуляцией) (*.txt)"));
}
