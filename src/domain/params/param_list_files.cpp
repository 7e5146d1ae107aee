/*
 * Saves and loads the dialogs' calculated and complex parameter lists as XML files, and reads and
 * writes the constant list file as encoded text. SaveList and LoadList serve both list kinds; each
 * kind passes its list element name and, on load, a factory that builds one parameter from a
 * "Param" element. Files are written through an atomic replace, and loading replaces the items
 * only once the file has been read, parsed, passed the member-length check and shown the list
 * element.
 */
#include "param_list_files.h"

#include "calc_param.h"
#include "complex_param.h"
#include "../common/atomic_file.h"
#include "../files/xml_values.h"

#include <QFileInfo>

namespace {

// A list file: root "Document", the list element, one "Param" per item.
template <typename T>
bool SaveList(const QString& fileName, const char* listName, const std::vector<std::unique_ptr<T>>& items,
              QString* error)
{
    pugi::xml_document document;
    pugi::xml_node list = NewXmlDocument(document, "Document").append_child(listName);
    for (const auto& item : items) {
        pugi::xml_node node = list.append_child("Param");
        item->SaveToXML(node);
    }
    return WriteFileAtomically(fileName, XmlDocumentBytes(document), error);
}

// Nothing changes when the file does not exist or lacks the list element.
// Read(node, position) makes one item.
template <typename T, typename Read>
bool LoadList(const QString& fileName, const char* listName, std::vector<std::unique_ptr<T>>& items, Read read,
              QString* error, bool* listFound)
{
    if (listFound)
        *listFound = false;
    // A missing file is a success with listFound false and the items untouched.
    if (!QFileInfo::exists(fileName))
        return true;
    QByteArray bytes;
    pugi::xml_document document;
    // The length check covers the whole document, so one oversized complex member length anywhere
    // rejects the file before any item is replaced.
    if (!ReadWholeFile(fileName, bytes, error) || !ParseXml(document, bytes, error) ||
        !CheckComplexParamLengths(document.document_element(), error))
        return false;
    const pugi::xml_node list = document.document_element().child(listName);
    if (!list)
        return true;
    if (listFound)
        *listFound = true;
    items.clear();
    int position = 0;
    // position counts elements from 0 and is handed to the factory, where a calculated parameter
    // uses it for its fallback name.
    for (pugi::xml_node node = list.child("Param"); node; node = node.next_sibling("Param"))
        items.push_back(read(node, position++));
    return true;
}

} // namespace

TCalcParamList::TCalcParamList(TParamList* programParams)
    : FProgramParams(programParams)
{
}

TCalcParamList::~TCalcParamList() = default;

bool TCalcParamList::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveList(fileName, "CalcParams", FItems, error);
}

bool TCalcParamList::LoadFromFile(const QString& fileName, QString* error, bool* listFound)
{
    return LoadList(fileName, "CalcParams", FItems, [this](const pugi::xml_node& node, int position) {
        auto param = std::make_unique<TCalcParam>();
        // With this owner, SetName during loading calls the program list's NameChanged, which
        // ignores the item because the item is not listed there.
        param->SetOwner(FProgramParams);
        param->LoadFromXML(node, position);
        return param;
    }, error, listFound);
}

TComplexParamList::TComplexParamList() = default;
TComplexParamList::~TComplexParamList() = default;

bool TComplexParamList::SaveToFile(const QString& fileName, QString* error) const
{
    return SaveList(fileName, "ComplexParams", FItems, error);
}

bool TComplexParamList::LoadFromFile(const QString& fileName, QString* error, bool* listFound)
{
    return LoadList(fileName, "ComplexParams", FItems, [](const pugi::xml_node& node, int) {
        auto param = std::make_unique<TComplexParam>();
        param->LoadFromXML(node);
        return param;
    }, error, listFound);
}

bool ReadConstantListFile(const QString& fileName, TConstantListText& result, QString* error)
{
    QByteArray bytes;
    if (!ReadWholeFile(fileName, bytes, error))
        return false;
    // The byte-order mark, when present, decides the decoding, and the encoding is kept so a later
    // write uses the same one.
    const TDecodedText decoded = TCodePages::DecodeWithBom(bytes);
    result.Text = decoded.Text;
    result.Encoding = decoded.Encoding;
    return true;
}

bool WriteConstantListFile(const QString& fileName, const TConstantListText& content, QString* error)
{
    return WriteFileAtomically(fileName, TCodePages::Encode(content.Text, content.Encoding), error);
}
