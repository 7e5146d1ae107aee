/*
 * Shows message boxes through TaskDialogIndirect. Each MessageDlg builds a config with the parent,
 * a title by message type, the cleaned text, an icon and the buttons, and returns the pressed
 * button's result. Captions sit in a table that Translate overwrites, while results come from the
 * fixed kButtons; both are indexed by TMsgDlgBtn.
 */
#include "message_service.h"

#include "task_dialog.h"
#include "domain/files/localization.h"

#include <QApplication>
#include <QWidget>

#include <array>

namespace {

struct TButtonSpec
{
    const char* Caption;
    int Result;
};

// Captions (the program's own Russian, translated by Translate) and
// results, in the order of TMsgDlgBtn.
constexpr std::array<TButtonSpec, 14> kButtons = {{
    {N_("Сохранить"), 100}, {N_("Да"), 6},           {N_("Нет"), 7},           {N_("ОК"), 1},
    {N_("Отмена"), 2},      {N_("Остановить"), 3},   {N_("Повторить"), 4},     {N_("Игнорировать"), 5},
    {N_("Все"), 12},        {N_("Нет для всех"), 13}, {N_("Да для всех"), 14},  {N_("Помощь"), -1},
    {N_("Закрыть"), 8},     {N_("Сохранить как..."), 101},
}};

std::array<QString, 14>& Captions()
{
    // The table is built once on first use from the untranslated text, so ButtonCaption works even
    // before Translate.
    static std::array<QString, 14> captions = [] {
        std::array<QString, 14> initial;
        for (size_t i = 0; i < kButtons.size(); ++i)
            initial[i] = QString::fromUtf8(kButtons[i].Caption);
        return initial;
    }();
    return captions;
}

} // namespace

void TDialogs::Translate()
{
    // Translation always starts from the source text in kButtons, so calling Translate again
    // re-translates instead of translating an already translated caption.
    for (size_t i = 0; i < kButtons.size(); ++i)
        Captions()[i] = _(QString::fromUtf8(kButtons[i].Caption));
}

QString TDialogs::ButtonCaption(TMsgDlgBtn button)
{
    // The enum value is the index, so TMsgDlgBtn must follow kButtons's order.
    return Captions()[static_cast<size_t>(button)];
}

int TDialogs::ButtonResult(TMsgDlgBtn button)
{
    return kButtons[static_cast<size_t>(button)].Result;
}

QString TDialogs::TypeTitle(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return _("Предупреждение");
    case mtError:
        return _("Ошибка");
    case mtInformation:
        return _("Информация");
    case mtConfirmation:
        return _("Подтверждение");
    case mtCustom:
        break;
    }
    return _("ТОРЕЛ-Тавка");
}

namespace {

TTaskDialogConfig MessageConfig(const QString& message, TMsgDlgType type, const TMsgDlgButtons& buttons,
                                TMsgDlgBtn defaultButton)
{
    TTaskDialogConfig config;
    // The active modal dialog is preferred as parent, so the message stacks above it. With neither
    // a modal dialog nor an active window, there is no parent and no positioning relative to one.
    config.Parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    config.WindowTitle = TDialogs::TypeTitle(type);
    // Messages join their lines Windows-fashion ("\n\r", "\r\n"); shown
    // here each pair is one line break, and trailing ones none.
    QString content = message;
    // "\r\n" is replaced before "\n\r", so "A\r\nB\n\r" becomes "A\nB\n", and the trailing break
    // is then dropped, giving "A\nB".
    content.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n\r"), QLatin1String("\n"));
    content.remove(u'\r');
    while (content.endsWith(u'\n'))
        content.chop(1);
    config.Content = content;
    switch (type) {
    case mtWarning:
        config.MainIcon = tdiWarning;
        break;
    case mtError:
        config.MainIcon = tdiError;
        break;
    case mtInformation:
    case mtConfirmation:
        config.MainIcon = tdiInformation;
        break;
    case mtCustom:
        config.MainIcon = tdiNone;
        break;
    }
    // Buttons appear in enum order from mbSave to mbSaveAs, whatever order the caller lists them
    // in.
    for (int b = mbSave; b <= mbSaveAs; ++b) {
        const auto button = static_cast<TMsgDlgBtn>(b);
        if (buttons.Contains(button))
            config.Buttons.push_back({TDialogs::ButtonResult(button), TDialogs::ButtonCaption(button)});
    }
    config.DefaultButton = TDialogs::ButtonResult(defaultButton);
    config.AllowCancellation = true;
    config.RightToLeft = QApplication::layoutDirection() == Qt::RightToLeft;
    config.PositionRelativeToWindow = config.Parent != nullptr;
    return config;
}

int ShowMessage(const TTaskDialogConfig& config)
{
    int pressed = 0;
    // A failed dialog answers 0, which is no button's result in kButtons.
    if (TaskDialogIndirect(config, &pressed) != kTaskDialogOk)
        return 0;
    return pressed;
}

} // namespace

int TDialogs::MessageDlg(const QString& message, TMsgDlgType type, const TMsgDlgButtons& buttons)
{
    // OK when offered, else Yes, else Retry.
    const TMsgDlgBtn defaultButton = buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : mbRetry;
    return MessageDlg(message, type, buttons, defaultButton);
}

int TDialogs::MessageDlg(const QString& message, TMsgDlgType type, const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton)
{
    return ShowMessage(MessageConfig(message, type, buttons, defaultButton));
}

void TDialogs::MsgBoxIn(const QString& languageCode, const QString& message)
{
    const auto said = [&languageCode](const QString& text) { return TLocalization::TranslatedIn(languageCode, text); };
    // Message, title and caption are translated into the given language rather than the current
    // one. Only OK is offered, so every button gets OK's caption.
    TTaskDialogConfig config = MessageConfig(said(message), mtInformation, {mbOK}, mbOK);
    config.WindowTitle = said(QStringLiteral("Информация"));
    for (TTaskDialogButton& button : config.Buttons)
        button.Caption = said(QString::fromUtf8(kButtons[mbOK].Caption));
    ShowMessage(config);
}

void TDialogs::ErrBox(const QString& message)
{
    MessageDlg(message, mtError, {mbOK});
}

void TDialogs::MsgBox(const QString& message)
{
    MessageDlg(message, mtInformation, {mbOK});
}

bool TDialogs::MsgDlgYesNo(const QString& message, TMsgDlgType type)
{
    // Any answer but Yes's result, including 0 from a failed dialog, gives false.
    return MessageDlg(message, type, {mbYes, mbNo}) == ButtonResult(mbYes);
}

bool TDialogs::MsgDlgYesNoDefaultNo(const QString& message, TMsgDlgType type)
{
    // No is preselected.
    return MessageDlg(message, type, {mbYes, mbNo}, mbNo) == ButtonResult(mbYes);
}
