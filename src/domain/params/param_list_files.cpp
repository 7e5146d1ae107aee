#include "param_list_files.h"

#include "calc_param.h"
#include "complex_param.h"
#include "../common/atomic_file.h"
#include "../files/xml_values.h"

#include <QFileInfo>

namespace {

// Reads the file's document; "exists" tells a missing file from a damaged one.
bool LoadListDocument(const QString& fileName, pugi::xml_document& document, bool& exists, QString* error)
{
    exists = QFileInfo::exists(fileName);
    if (!exists)
        return true;
    QByteArray bytes;
    return ReadWholeFile(fileName, bytes, error) && ParseXml(document, bytes, error);
}

} // namespace

TCalcParamList::TCalcParamList(TParamList* programParams)
    : FProgramParams(programParams)
{
}

TCalcParamList::~TCalcParamList() = default;

bool TCalcParamList::SaveToFile(const QString& fileName, QString* error) const
{
    pugi::xml_document document;
    pugi::xml_node list = NewXmlDocument(document, "Document").append_child("CalcParams");
    for (const auto& param : FItems) {
        pugi::xml_node node = list.append_child("Param");
        param->SaveToXML(node);
    }
    return WriteFileAtomically(fileName, XmlDocumentBytes(document), error);
}

bool TCalcParamList::LoadFromFile(const QString& fileName, QString* error)
{
    pugi::xml_document document;
    bool exists = false;
    if (!LoadListDocument(fileName, document, exists, error))
        return false;
    const pugi::xml_node list = document.document_element().child("CalcParams");
    if (!exists || !list)
        return true;
    FItems.clear();
    int position = 0;
    for (pugi::xml_node node = list.child("Param"); node; node = node.next_sibling("Param")) {
        auto param = std::make_unique<TCalcParam>();
        param->SetOwner(FProgramParams);
        param->LoadFromXML(node, position++);
        FItems.push_back(std::move(param));
    }
    return true;
}

TComplexParamList::TComplexParamList() = default;
TComplexParamList::~TComplexParamList() = default;

bool TComplexParamList::SaveToFile(const QString& fileName, QString* error) const
{
    pugi::xml_document document;
    pugi::xml_node list = NewXmlDocument(document, "Document").append_child("ComplexParams");
    for (const auto& param : FItems) {
        pugi::xml_node node = list.append_child("Param");
        param->SaveToXML(node);
    }
    return WriteFileAtomically(fileName, XmlDocumentBytes(document), error);
}

bool TComplexParamList::LoadFromFile(const QString& fileName, QString* error)
{
    pugi::xml_document document;
    bool exists = false;
    if (!LoadListDocument(fileName, document, exists, error))
        return false;
    const pugi::xml_node list = document.document_element().child("ComplexParams");
    if (!exists || !list)
        return true;
    FItems.clear();
    for (pugi::xml_node node = list.child("Param"); node; node = node.next_sibling("Param")) {
        auto param = std::make_unique<TComplexParam>();
        param->LoadFromXML(node);
        FItems.push_back(std::move(param));
    }
    return true;
}

bool ReadConstantListFile(const QString& fileName, TConstantListText& result, QString* error)
{
    QByteArray bytes;
    if (!ReadWholeFile(fileName, bytes, error))
        return false;
    const TDecodedText decoded = TCodePages::DecodeWithBom(bytes);
    result.Text = decoded.Text;
    result.Encoding = decoded.Encoding;
    return true;
}

bool WriteConstantListFile(const QString& fileName, const TConstantListText& content, QString* error)
{
    return WriteFileAtomically(fileName, TCodePages::Encode(content.Text, content.Encoding), error);
}
