#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TParamList;
namespace pugi { class xml_node; }

// Pictures carried inside an extended template: the files that calculated
// parameters name, written out into "Pictures" beside a data file.
class TEmbededImage
{
public:
    QString FFileName; // without folder
    QByteArray FStream; // the file's bytes
};

class TEmbededImageList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TEmbededImage& Item(int index) const { return *FItems[static_cast<size_t>(index)]; }
    void AddImage(const QString& fileName, const QByteArray& data);
    void Clear() { FItems.clear(); }
    // Writes every picture into the folder; a file that exists there is
    // never replaced. False with the reason when a file cannot be written.
    bool SaveImages(const QString& directory, QString* error = nullptr) const;

private:
    std::vector<std::unique_ptr<TEmbededImage>> FItems;
};

// Names of carried picture files: .jpg, .png, .bmp, .wmf (any case).
bool IsPictureFile(const QString& fileName);

// The bare file name of a name read from a document; empty when nothing
// safe is left (an empty name, "." or "..").
QString SafePictureFileName(const QString& name);

// Writes "EmbededImage" under the root: the true and false values of the
// calculated parameters that name picture files, each name once (letter
// case ignored), looked up as given and then in the program folder.
void SaveEmbededImage(const TParamList& params, const QString& programFolder, pugi::xml_node& root);

// Replaces the list from the root's "EmbededImage"; nothing changes when
// the element is missing.
void LoadEmbededImage(const pugi::xml_node& root, TEmbededImageList& list);
