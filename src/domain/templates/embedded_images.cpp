/*
 * Carries picture files inside an extended template's XML and writes them back to disk.
 * SaveEmbededImage reads each picture file named by a calculated parameter's true or false value
 * and stores it base64-encoded under an EmbededImage element. LoadEmbededImage decodes those
 * entries into a TEmbededImageList, keeping bare file names only. SaveImages then writes the list
 * into a folder without replacing any existing file. SafePictureFileName is applied both when
 * loading and when writing, so a stored name never carries folder parts.
 */
#include "embedded_images.h"

#include "../common/atomic_file.h"
#include "../files/xml_values.h"
#include "../params/calc_param.h"
#include "../params/param_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <pugixml.hpp>

namespace {

QString WithoutFolder(const QString& path)
{
    // Both separators count. With none, slash is -1 and the whole text is returned.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

} // namespace

void TEmbededImageList::AddImage(const QString& fileName, const QByteArray& data)
{
    auto image = std::make_unique<TEmbededImage>();
    image->FFileName = fileName;
    image->FStream = data;
    FItems.push_back(std::move(image));
}

bool TEmbededImageList::SaveImages(const QString& directory, QString* error) const
{
    for (const auto& item : FItems) {
        // An unsafe name skips that one picture rather than failing the whole write.
        const QString name = SafePictureFileName(item->FFileName);
        if (name.isEmpty())
            continue;
        QFile file(QDir(directory).filePath(name));
        // Existence is checked before the folder is made, so a list whose files all exist creates
        // nothing on disk.
        if (file.exists())
            continue;
        // The folder is made when a picture goes into it, not before.
        if (!QDir().mkpath(directory)) {
            if (error)
                *error = QStringLiteral("cannot create the folder %1").arg(directory);
            return false;
        }
        // NewOnly: a file that appeared meanwhile is not replaced either.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A failed open caused by a file that now exists counts as an existing file and is
            // skipped. Any other failure stops the write with its reason.
            if (file.exists())
                continue;
            if (error)
                *error = file.fileName() + QStringLiteral(": ") + file.errorString();
            return false;
        }
        // A short write stops the loop; pictures already written stay on disk.
        if (file.write(item->FStream) != item->FStream.size()) {
            if (error)
                *error = file.fileName() + QStringLiteral(": ") + file.errorString();
            return false;
        }
    }
    return true;
}

bool IsPictureFile(const QString& fileName)
{
    // The suffix is compared in lower case, so "LOGO.PNG" counts as a picture.
    const QString suffix = QFileInfo(WithoutFolder(fileName)).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("png") || suffix == QLatin1String("bmp") ||
           suffix == QLatin1String("wmf");
}

QString SafePictureFileName(const QString& name)
{
    const QString bare = WithoutFolder(name);
    // For example "pics/.." leaves "..", and "pics/" leaves an empty name; both are refused.
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String("..") || bare.contains(u'/') ||
        bare.contains(u'\\'))
        return QString();
    return bare;
}

void SaveEmbededImage(const TParamList& params, const QString& programFolder, pugi::xml_node& root)
{
    pugi::xml_node element = root.append_child("EmbededImage");
    QSet<QString> added; // lower-case names
    auto add = [&](const QString& value) {
        const QString name = WithoutFolder(value);
        // Duplicates are detected by the lower-cased bare name. "a.png" and "A.PNG" from different
        // folders are stored once, and the first readable one wins.
        if (!IsPictureFile(value) || added.contains(name.toLower()))
            return;
        QString path = value;
        // A value that is not an existing file is tried as a bare name in the program folder.
        // programFolder is joined without a separator, so it must end with one.
        if (!QFileInfo(path).isFile())
            path = programFolder + name;
        if (!QFileInfo(path).isFile())
            return;
        QByteArray bytes;
        if (!ReadWholeFile(path, bytes))
            return;
        // A name is marked as added only after its file was read, so if the first occurrence is
        // unreadable, a later value with the same name is still tried.
        added.insert(name.toLower());
        pugi::xml_node picture = element.append_child("Picture");
        WriteXmlText(picture, "Filename", name);
        WriteXmlText(picture, "Filedata", QString::fromLatin1(bytes.toBase64()));
    };
    for (const TParamTag* param : params.CalculateList()) {
        // Every entry of CalculateList is read as a TCalcParam.
        const auto* calc = static_cast<const TCalcParam*>(param);
        add(calc->TrueValue());
        add(calc->FalseValue());
    }
}

void LoadEmbededImage(const pugi::xml_node& root, TEmbededImageList& list)
{
    const pugi::xml_node element = root.child("EmbededImage");
    if (!element)
        return;
    // Clearing happens only after the element is found, so a template without it keeps the
    // pictures loaded before.
    list.Clear();
    for (const pugi::xml_node& picture : element.children()) {
        if (picture.type() != pugi::node_element)
            continue;
        // A name from a document never leads outside the picture folder.
        const QString name = SafePictureFileName(XmlText(picture, "Filename"));
        const QByteArray data = QByteArray::fromBase64(XmlText(picture, "Filedata").toLatin1());
        // An entry with an unsafe name or no decodable data is dropped without an error.
        if (!name.isEmpty() && !data.isEmpty())
            list.AddImage(name, data);
    }
}
