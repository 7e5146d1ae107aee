// Reads a label printer's job back into pictures with the tests' own
// decoder, to look at: one PNG a label ("label.<n>.x<quantity>.png") and,
// per label, what libzbar reads from it at the printer's dots.
//
//   tavka_label_decode <job file> <zpl|tspl> [dpi, default 203] [folder, default .]

#include "support/label_decoder.h"
#include "support/zbar_reader.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavka_label_decode <job file> <zpl|tspl> [dpi] [folder]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 3;
    }
    const QByteArray bytes = file.readAll();
    const bool zpl = QByteArray(argv[2]).toLower() == "zpl";
    const int dpi = argc > 3 ? QByteArray(argv[3]).toInt() : 203;
    const QString folder = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral(".");
    QDir().mkpath(folder);
    const TDecodedJob job = zpl ? DecodeZpl(bytes) : DecodeTspl(bytes, dpi);
    std::printf("%lld bytes, %zu labels\n", static_cast<long long>(bytes.size()), job.Labels.size());
    if (!job.Setup.isEmpty())
        std::printf("set-up: %s\n", job.Setup.simplified().constData());
    for (size_t i = 0; i < job.Labels.size(); ++i) {
        const TDecodedLabel& label = job.Labels[i];
        const QString name = QDir(folder).filePath(QStringLiteral("label.%1.x%2.png").arg(i + 1).arg(label.Quantity));
        label.Picture.save(name);
        std::printf("%s  %dx%d dots, home %d,%d  zbar: %s\n", qPrintable(name), label.Picture.width(),
                    label.Picture.height(), label.HomeX, label.HomeY, qPrintable(ZbarDecode(label.Picture).join(QStringLiteral(" | "))));
    }
    if (!job.Error.isEmpty()) {
        std::fprintf(stderr, "not read through: %s\n", qPrintable(job.Error));
        return 1;
    }
    return 0;
}
