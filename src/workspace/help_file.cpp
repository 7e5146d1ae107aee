// "TavkaHelp.txt": the list of commands, written byte for byte as the
// program has always shipped it (Windows-1251, CR LF).

#include "tavka_workspace.h"

#include "domain/common/atomic_file.h"
#include "domain/files/program_options.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char16_t* const kHelpLines[] = {
    u"\tКоманды для запуска и управления состоянием исполнения процесса Тавки",
    u"",
    u"/DATAFILE=<Полный путь к файлу с данными для печати>  - Загружает файл с данными для печати",
    u"/SHABLONFILE=<Полный путь к файлу с шаблонам тавки> - Загружает файл с шаблоном тавки",
    u"/PRINT_RANGE=<Номер позиции>,<Сколько копий>:<Номер позиции>,<Сколько копий> - Печатает указанный набор тавок",
    u"/PRINT_NEXT - Печатает следующую тавку",
    u"/NOMOVE_DATA - Запрещает сортировку и фильтрацию данных для печати",
    u"/SILENT - Тихий режим. Печать производится без вывода окна предварительного просмотра (Если небыло найдено ошибок в данных)",
    u"/CLOSE - Закрывает приложение",
    u"/FILTER=<Условие> - Печатает тавку по заданному условию. Условие может содержать логические операторы OR и AND для записи нескольких условий. Для записи условия могут применяться символы = <> Например Цвет=Венге AND Артикул=ПЕ-66",
    u"/PRINT_ALL - Печатает все данные (Если установлен \"Тихий режим\" то данные выводятся на печать, иначе отображается окно предварительного просмотра)",
    u"/STOP = /CLOSE",
    u"/START - Запускает тавку и грузит файл TavkiShab.tv лежащий в папке с exe",
    u"/J=<Имя файла>  - Загружает файл с шаблоном тавки",
    u"/N=/PRINT_RANGE",
    u"",
    u"",
    u"\tОператоры применяемые для вычисляемых параметров",
    u"",
    u"A < B    (А меньше B)",
    u"A <= B \t (A меньше или равно B)",
    u"A > B    (A больше B)",
    u"A >= B   (A больше или равно B)",
    u"A = B    (A равно B)",
    u"A <> B   (A неравно B)",
    u"",
    u"substring(A, B) (Строка A содержит подстроку B) например substring([Материал], \"ДСП\" ), ",
    u"В качестве строки А может быть параметр, например [Материал] или постоянное значение.",
    u"",
    u"Т.е. substring(\"ДСП бук 16\", \"ДСП\" ) Истина",
    u"или  substring(\"ДСП бук 16\", \"ДВП\" ) Ложь",
    u"",
    u"",
};

} // namespace

QByteArray TTavkaWorkspace::HelpFileBytes()
{
    QString text;
    for (const char16_t* line : kHelpLines) {
        text += QString::fromUtf16(line);
        text += QStringLiteral("\r\n");
    }
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

bool TTavkaWorkspace::SaveHelp()
{
    return WriteFileAtomically(FOptionProgram->ExePath() + QStringLiteral("TavkaHelp.txt"), HelpFileBytes());
}
