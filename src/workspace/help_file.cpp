// "TavkaHelp.txt": the list of commands, written byte for byte as the
// program has always shipped it (Windows-1251, CR LF).

#include "tavka_workspace.h"

#include "domain/common/atomic_file.h"
#include "domain/files/program_options.h"

#include "domain/files/localization.h"

#include <QStringEncoder>

namespace {

// Each entry becomes one line of the help file and one element of HelpLines, in this order. Empty
// strings give blank lines, so the two trailing empty entries end the file with two blank lines.
// Entries are decoded as UTF-8 before any re-encoding.
const char* const kHelpLines[] = {
    N_("\tКоманды для запуска и управления состоянием исполнения процесса Тавки"),
    "",
    N_("/DATAFILE=<Полный путь к файлу с данными для печати>  - Загружает файл с данными для печати"),
    N_("/SHABLONFILE=<Полный путь к файлу с шаблонам тавки> - Загружает файл с шаблоном тавки"),
    N_("/PRINT_RANGE=<Номер позиции>,<Сколько копий>:<Номер позиции>,<Сколько копий> - Печатает указанный набор тавок"),
    N_("/PRINT_NEXT - Печатает следующую тавку"),
    N_("/NOMOVE_DATA - Запрещает сортировку и фильтрацию данных для печати"),
    N_("/SILENT - Тихий режим. Печать производится без вывода окна предварительного просмотра (Если небыло найдено ошибок в данных)"),
    N_("/CLOSE - Закрывает приложение"),
    N_("/FILTER=<Условие> - Печатает тавку по заданному условию. Условие может содержать логические операторы OR и AND для записи нескольких условий. Для записи условия могут применяться символы = <> Например Цвет=Венге AND Артикул=ПЕ-66"),
    N_("/PRINT_ALL - Печатает все данные (Если установлен \"Тихий режим\" то данные выводятся на печать, иначе отображается окно предварительного просмотра)"),
    N_("/STOP = /CLOSE"),
    N_("/START - Запускает тавку и грузит файл TavkiShab.tv лежащий в папке с exe"),
    N_("/J=<Имя файла>  - Загружает файл с шаблоном тавки"),
    N_("/N=/PRINT_RANGE"),
    "",
    "",
    N_("\tОператоры применяемые для вычисляемых параметров"),
    "",
    N_("A < B    (А меньше B)"),
    N_("A <= B \t (A меньше или равно B)"),
    N_("A > B    (A больше B)"),
    N_("A >= B   (A больше или равно B)"),
    N_("A = B    (A равно B)"),
    N_("A <> B   (A неравно B)"),
    "",
    N_("substring(A, B) (Строка A содержит подстроку B) например substring([Материал], \"ДСП\" ), "),
    N_("В качестве строки А может быть параметр, например [Материал] или постоянное значение."),
    "",
    N_("Т.е. substring(\"ДСП бук 16\", \"ДСП\" ) Истина"),
    N_("или  substring(\"ДСП бук 16\", \"ДВП\" ) Ложь"),
    "",
    "",
};

} // namespace

// Joins every entry with a CR LF after it, the last one included, and then encodes the whole text
// to Windows-1251 in a single pass. The result is the exact file content that SaveHelp writes.
QByteArray TTavkaWorkspace::HelpFileBytes()
{
    QString text;
    for (const char* line : kHelpLines) {
        text += QString::fromUtf8(line);
        // Placed after every entry, so the file always ends with a line break and an entry of N
        // lines yields N CR LF pairs.
        text += QStringLiteral("\r\n");
    }
    // Encoding runs once on the finished text rather than line by line, so the returned bytes hold
    // no UTF-8 at all.
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Returns the same entries as the file, but as QStrings with no line endings and no Windows-1251
// encoding. Blank entries are kept as empty strings, so indexes match the file's lines.
QStringList TTavkaWorkspace::HelpLines()
{
    QStringList lines;
    for (const char* line : kHelpLines)
        lines.append(QString::fromUtf8(line));
    return lines;
}

bool TTavkaWorkspace::SaveHelp()
{
    // The file name is appended directly, with no separator inserted, so the path relies on
    // ExePath() already ending in one. The result is WriteFileAtomically's success flag.
    return WriteFileAtomically(FOptionProgram->ExePath() + QStringLiteral("TavkaHelp.txt"), HelpFileBytes());
}
