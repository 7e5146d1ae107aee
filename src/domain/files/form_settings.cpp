/*
 * Keeps dialog placements in one XML file, one element per dialog under the root. Each save loads
 * the whole file, replaces only that dialog's element and writes the document back atomically, so
 * other dialogs' entries survive. Loading reads the dialog's element and infers each control's
 * kind from the children it holds, which mirrors the shape the save writes for that kind. Clearing
 * removes the element and rewrites the file.
 */
#include "form_settings.h"

#include "xml_values.h"
#include "../common/atomic_file.h"

#include <QFileInfo>

namespace {

bool LoadDocument(pugi::xml_document& document, const QString& fileName)
{
    QByteArray bytes;
    // A missing, unreadable or unparsable file all give false; every caller treats these alike as
    // "no stored settings".
    return QFileInfo::exists(fileName) && ReadWholeFile(fileName, bytes) && ParseXml(document, bytes, nullptr);
}

bool SaveDocument(const pugi::xml_document& document, const QString& fileName, QString* error)
{
    return WriteFileAtomically(fileName, XmlDocumentBytes(document), error);
}

} // namespace

const TControlPlacement* TFormPlacement::Find(const QString& name) const
{
    for (const TControlPlacement& control : Controls) {
        if (control.Name == name)
            return &control;
    }
    return nullptr;
}

bool TFormUtil::SaveSettingControl(const QString& formName, const TFormPlacement& placement,
                                   const QString& fileName, QString* error)
{
    pugi::xml_document document;
    // A file that fails to parse or has no root is replaced by a fresh document, so its earlier
    // contents are dropped on this save.
    if (!LoadDocument(document, fileName) || !document.document_element())
        NewXmlDocument(document, "FormSettings");
    pugi::xml_node root = document.document_element();
    const QByteArray formKey = formName.toUtf8();
    pugi::xml_node form = root.child(formKey.constData());
    // Emptying the existing element, rather than removing it, keeps its place among the other
    // dialogs' elements.
    if (form)
        while (form.first_child())
            form.remove_child(form.first_child());
    else
        form = root.append_child(formKey.constData());

    WriteXmlInt(form, "Width", placement.Width);
    WriteXmlInt(form, "Height", placement.Height);
    for (const TControlPlacement& control : placement.Controls) {
        const QByteArray key = control.Name.toUtf8();
        switch (control.Kind) {
        case ckGridView:
            // A grid view is a text-only element with no element children, which is how
            // LoadSettingControl recognises it.
            WriteXmlText(form, key.constData(), QString::fromLatin1(control.Layout.toBase64()));
            break;
        case ckTreeList: {
            pugi::xml_node node = form.append_child(key.constData());
            WriteXmlInt(node, "Width", control.Width);
            // The layout is a text child placed after "Width"; on load node.text() finds it beside
            // that child.
            node.append_child(pugi::node_pcdata).set_value(control.Layout.toBase64().constData());
            break;
        }
        case ckPanel: {
            pugi::xml_node node = form.append_child(key.constData());
            WriteXmlInt(node, "Top", control.Top);
            WriteXmlInt(node, "Width", control.Width);
            WriteXmlInt(node, "Height", control.Height);
            break;
        }
        case ckGroupBox: {
            pugi::xml_node node = form.append_child(key.constData());
            WriteXmlInt(node, "Left", control.Left);
            WriteXmlInt(node, "Top", control.Top);
            WriteXmlInt(node, "Height", control.Height);
            WriteXmlInt(node, "Width", control.Width);
            break;
        }
        }
    }
    return SaveDocument(document, fileName, error);
}

std::optional<TFormPlacement> TFormUtil::LoadSettingControl(const QString& formName, const QString& fileName)
{
    pugi::xml_document document;
    if (!LoadDocument(document, fileName))
        return std::nullopt;
    const pugi::xml_node form = document.document_element().child(formName.toUtf8().constData());
    if (!form)
        return std::nullopt;

    TFormPlacement placement;
    placement.Width = XmlInt(form, "Width", 0);
    placement.Height = XmlInt(form, "Height", 0);
    for (pugi::xml_node node = form.first_child(); node; node = node.next_sibling()) {
        const QString name = QString::fromUtf8(node.name());
        // Skips comments and other non-element nodes, and the dialog's own "Width" and "Height".
        if (node.type() != pugi::node_element || name == QLatin1String("Width") || name == QLatin1String("Height"))
            continue;
        TControlPlacement control;
        control.Name = name;
        const bool hasChildren = node.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
        // Decoded for every node; for panels and group boxes, which hold no text, the layout comes
        // out empty.
        control.Layout = QByteArray::fromBase64(QByteArray(node.text().get()));
        if (!hasChildren) {
            control.Kind = ckGridView;
        } else {
            control.Left = XmlInt(node, "Left", 0);
            control.Top = XmlInt(node, "Top", 0);
            control.Width = XmlInt(node, "Width", 0);
            control.Height = XmlInt(node, "Height", 0);
            // The kind follows from the children: "Left" means group box, "Top" without "Left" a
            // panel, anything else a tree list. For example, children Top, Width and Height give
            // ckPanel.
            control.Kind = node.child("Left") ? ckGroupBox : (node.child("Top") ? ckPanel : ckTreeList);
        }
        placement.Controls.push_back(control);
    }
    return placement;
}

void TFormUtil::ClearSettingControl(const QString& formName, const QString& fileName)
{
    pugi::xml_document document;
    if (!LoadDocument(document, fileName))
        return;
    pugi::xml_node root = document.document_element();
    const pugi::xml_node form = root.child(formName.toUtf8().constData());
    if (!form)
        return;
    root.remove_child(form);
    // A failed write is ignored here; the element simply stays in the file.
    SaveDocument(document, fileName, nullptr);
}
