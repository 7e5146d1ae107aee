/*
 * Shows a modal message dialog built from Qt widgets that takes a task-dialog configuration:
 * content, icon, common and own buttons, default button and a callback. TaskDialogIndirect checks
 * the configuration size, clears the out values, then builds and runs a TTaskForm. The form places
 * its buttons and text by hand at fixed geometry and reports construction, creation, help, button
 * clicks and destruction to the callback. The result is the id of the button that ended the
 * dialog, or the cancel id when it was closed.
 */
#include "task_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <exception>

namespace {

// The client width used when config.Width is not positive; the client height never falls below
// kMinClientHeight.
constexpr int kDefaultClientWidth = 454;
constexpr int kMinClientHeight = 80;
constexpr int kGap = 10;

// The replacement dialog: its geometry follows the system task dialog.
class TTaskForm : public QDialog
{
public:
    TTaskForm(const TTaskDialogConfig& config)
        : QDialog(config.Parent)
        , FConfig(config)
    {
        setObjectName(QStringLiteral("TaskDialog"));
        setModal(true);
        setSizeGripEnabled(false);
        if (config.RightToLeft)
            setLayoutDirection(Qt::RightToLeft);
        setWindowTitle(config.WindowTitle.isEmpty() ? QFileInfo(QApplication::applicationFilePath()).fileName()
                                                    : config.WindowTitle);
        // Escape, reject and the close box end the dialog only when cancellation is allowed or a
        // Cancel button is added, since AddButton also sets this.
        FCanClose = config.AllowCancellation;
        Build();
        Notify(tdnDialogConstructed, 0);
    }

    int Result() const { return FResult; }

    void Notify(int notification, int parameter)
    {
        if (FConfig.Callback)
            FConfig.Callback(this, notification, parameter);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F1) {
            Notify(tdnHelp, 0);
            return;
        }
        // When closing is not allowed, Escape is swallowed; otherwise it ends the dialog with the
        // cancel id.
        if (event->key() == Qt::Key_Escape) {
            if (FCanClose)
                Finish(kIdCancel);
            return;
        }
        QDialog::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // A close request is refused until a button has ended the dialog if closing is not
        // allowed; an allowed close without a button reports cancel.
        if (!FCanClose && !FFinished) {
            event->ignore();
            return;
        }
        if (!FFinished)
            FResult = kIdCancel;
        QDialog::closeEvent(event);
    }

    void reject() override
    {
        if (FCanClose)
            Finish(kIdCancel);
    }

private:
    // FFinished keeps closeEvent from refusing the close or overwriting the result set here.
    void Finish(int result)
    {
        FFinished = true;
        FResult = result;
        done(result);
    }

    void Clicked(int id)
    {
        // The callback may keep the dialog open.
        if (FConfig.Callback && FConfig.Callback(this, tdnButtonClicked, id))
            return;
        Finish(id);
    }

    QPushButton* AddButton(int id, const QString& caption, QWidget* panel)
    {
        auto* button = new QPushButton(caption, panel);
        button->setObjectName(QStringLiteral("TaskDialogButton%1").arg(id));
        // Enter presses the button that has the focus; the default
        // button only starts with it.
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, id] { Clicked(id); });
        if (id == kIdCancel)
            FCanClose = true;
        FButtons.push_back({id, button});
        return button;
    }

    void Build()
    {
        const int clientWidth = FConfig.Width > 0 ? FConfig.Width : kDefaultClientWidth;
        auto* work = new QWidget(this);
        work->setObjectName(QStringLiteral("TaskDialogWorkArea"));
        work->setAutoFillBackground(true);
        QPalette palette = work->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Base));
        work->setPalette(palette);
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("TaskDialogButtons"));
        auto* line = new QFrame(panel);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Raised);

        // Common buttons first, right to left, then the own buttons from
        // the last to the first, so they read in order on screen.
        struct TCommon { int Flag; int Id; const char* Caption; };
        static const TCommon commons[] = {
            {tdcbClose, kIdClose, "Close"}, {tdcbCancel, kIdCancel, "Cancel"}, {tdcbRetry, kIdRetry, "Retry"},
            {tdcbNo, kIdNo, "No"},          {tdcbYes, kIdYes, "Yes"},          {tdcbOk, kIdOk, "OK"},
        };
        for (const TCommon& common : commons) {
            if (FConfig.CommonButtons & common.Flag)
                AddButton(common.Id, QString::fromLatin1(common.Caption), panel);
        }
        for (auto it = FConfig.Buttons.rbegin(); it != FConfig.Buttons.rend(); ++it)
            AddButton(it->Id, it->Caption, panel);
        // With no buttons configured, an OK button is added, so FButtons is never empty below,
        // which FButtons.back() relies on.
        if (FButtons.empty())
            AddButton(kIdOk, QStringLiteral("OK"), panel);

        // Buttons are placed from the right edge leftward in the order added, each at least 75×25
        // and 20 wider than its hint. Example: at width 454, two 75-wide buttons land at x 369 and
        // 284.
        int right = clientWidth;
        int bottom = 0;
        for (auto& [id, button] : FButtons) {
            const QSize ideal = button->sizeHint();
            const QSize size(std::max(75, ideal.width() + 20), std::max(25, ideal.height()));
            right -= kGap + size.width();
            button->setGeometry(right, kGap, size.width(), size.height());
            bottom = std::max(bottom, kGap + size.height());
        }
        int width = clientWidth;
        // When less than 45 pixels remain at the left, the dialog widens by the shortfall and
        // every button moves right by it; for example, right = 30 widens it by 15.
        if (right < 45) {
            const int shift = 45 - right;
            width += shift;
            for (auto& [id, button] : FButtons)
                button->move(button->x() + shift, button->y());
        }
        const int panelHeight = bottom + kGap;

        // Left to right on screen: Tab goes that way, and where there is a
        // choice each caption gets a letter of its own for Alt ("&Да",
        // "&Нет", "&Отмена"); a lone button is Enter's.
        std::vector<QPushButton*> shown;
        // FButtons runs right to left, so it is reversed to give the on-screen order used for Tab
        // and for access letters.
        for (auto it = FButtons.rbegin(); it != FButtons.rend(); ++it)
            shown.push_back(it->second);
        QString taken;
        // Each caption without an & gets its first letter or digit not already used by a button to
        // its left. A caption that already has an & keeps it and reserves no letter.
        for (QPushButton* button : shown) {
            if (shown.size() < 2)
                break;
            const QString caption = button->text();
            if (caption.contains(u'&'))
                continue;
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const QChar letter = caption[i].toLower();
                if (letter.isLetterOrNumber() && !taken.contains(letter)) {
                    taken += letter;
                    button->setText(caption.left(i) + u'&' + caption.mid(i));
                    break;
                }
            }
        }
        for (size_t i = 1; i < shown.size(); ++i)
            QWidget::setTabOrder(shown[i - 1], shown[i]);

        QPushButton* defaultButton = nullptr;
        // The configured default id picks its button; with no match, the last one added, which is
        // leftmost on screen, becomes the default and takes the focus.
        for (auto& [id, button] : FButtons) {
            if (id == FConfig.DefaultButton)
                defaultButton = button;
        }
        if (!defaultButton)
            defaultButton = FButtons.back().second;
        defaultButton->setDefault(true);
        defaultButton->setFocus();

        int left = kGap;
        int iconBottom = 0;
        // Shield shares the warning icon, and any value other than none, warning, shield or error
        // shows the information icon; the text then starts to the right of the icon.
        if (FConfig.MainIcon != tdiNone) {
            QStyle::StandardPixmap kind = QStyle::SP_MessageBoxInformation;
            if (FConfig.MainIcon == tdiWarning || FConfig.MainIcon == tdiShield)
                kind = QStyle::SP_MessageBoxWarning;
            else if (FConfig.MainIcon == tdiError)
                kind = QStyle::SP_MessageBoxCritical;
            const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            auto* icon = new QLabel(work);
            icon->setObjectName(QStringLiteral("TaskDialogIcon"));
            icon->setPixmap(style()->standardIcon(kind, nullptr, this).pixmap(extent, extent));
            icon->setGeometry(kGap, kGap, extent, extent);
            left = kGap + extent + kGap;
            iconBottom = kGap + extent;
        }
        auto* content = new QLabel(FConfig.Content, work);
        content->setObjectName(QStringLiteral("TaskDialogContent"));
        content->setWordWrap(true);
        // The content is never read as markup and can be selected with the mouse.
        content->setTextFormat(Qt::PlainText);
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const int textWidth = std::max(50, width - left - kGap);
        const int textHeight = content->heightForWidth(textWidth);
        // The height comes from word-wrapping at the text width, with at least one line; the text
        // starts 15 pixels down.
        content->setGeometry(left, 15, textWidth, std::max(textHeight, content->fontMetrics().height()));

        const int workHeight = std::max(content->geometry().bottom() + 1 + kGap, iconBottom);
        // The work area ends below the text or the icon, whichever is lower; 5 pixels and the
        // button panel are added, the total is at least 80, and the size is then fixed.
        const int clientHeight = std::max(kMinClientHeight, workHeight + 5 + panelHeight);
        work->setGeometry(0, 0, width, clientHeight - panelHeight);
        panel->setGeometry(0, clientHeight - panelHeight, width, panelHeight);
        line->setGeometry(0, 0, width, 2);
        setFixedSize(width, clientHeight);
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // The close box and system menu appear only when closing is allowed.
        if (FCanClose)
            flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
        setWindowFlags(flags);
        // Centred over the owner when asked, else on the screen.
        const QWidget* owner = FConfig.PositionRelativeToWindow ? FConfig.Parent : nullptr;
        const QRect area = owner ? owner->frameGeometry()
                                 : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
        move(area.center() - QPoint(width / 2, clientHeight / 2));
    }

    TTaskDialogConfig FConfig;
    std::vector<std::pair<int, QPushButton*>> FButtons;
    bool FCanClose = false;
    bool FFinished = false;
    int FResult = kIdCancel;
};

} // namespace

qint32 TaskDialogIndirect(const TTaskDialogConfig& config, int* button, int* radioButton, bool* verification)
{
    // A configuration with a mismatched Size is rejected before anything is shown, and the out
    // values are left untouched.
    if (config.Size != kTaskDialogConfigSize)
        return kTaskDialogInvalidArg;
    // The out values start cleared; this form never sets the radio or verification values, and the
    // button stays 0 if building throws.
    if (button)
        *button = 0;
    if (radioButton)
        *radioButton = 0;
    if (verification)
        *verification = false;
    try {
        TTaskForm form(config);
        form.Notify(tdnCreated, 0);
        // Only warning and error icons beep, once, before the dialog shows.
        if (config.MainIcon == tdiWarning || config.MainIcon == tdiError)
            QApplication::beep();
        form.exec();
        form.Notify(tdnDestroyed, 0);
        if (button)
            *button = form.Result();
        return kTaskDialogOk;
    } catch (const std::exception&) {
        return kTaskDialogUnexpected;
    }
}
