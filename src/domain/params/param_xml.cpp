// Reading and writing parameters as elements of the program's XML files.

#include "calc_param.h"
#include "complex_param.h"
#include "param_list.h"
#include "../files/text_lines.h"
#include "../files/xml_values.h"
#include "layout/document_limits.h"

namespace {

// The editor's defaults stand in for a missing or empty character.
QChar CharOr(const QString& text, QChar fallback)
{
    // Only the first character is used: 'ab' gives 'a'.
    return text.isEmpty() ? fallback : text.front();
}

// Every element of that name below the root, at any depth, in document
// order.
template <typename F>
void ForEachElementBelow(const pugi::xml_node& root, const char* name, F&& f)
{
    // The './/' XPath selects matching descendants at every depth, not only direct children.
    const std::string query = std::string(".//") + name;
    for (const pugi::xpath_node& found : root.select_nodes(query.c_str()))
        f(found.node());
}

} // namespace

// Checks each "Params" line whose member length is a signed decimal; other lengths are skipped,
// and the first above layout::kMaxTextLength stops the check with a message.
bool CheckComplexParamLengths(const pugi::xml_node& root, QString* error)
{
    bool ok = true;
    ForEachElementBelow(root, "Params", [&](const pugi::xml_node& node) {
        if (!ok)
            return;
        for (const QString& line : SplitTextLines(QString::fromUtf8(node.text().get()))) {
            const QString text = ComplexMemberLength(line).trimmed();
            bool isNumber = !text.isEmpty();
            for (qsizetype i = 0; i < text.size() && isNumber; ++i)
                isNumber = text[i].isDigit() || (i == 0 && (text[i] == u'-' || text[i] == u'+'));
            if (!isNumber)
                continue;
            // The sign is dropped before measuring, so '-5' is checked as '5'.
            const QString digits = text.mid(text.front().isDigit() ? 0 : 1);
            // More than nine digits fails on size alone, before toInt, which returns 0 for values
            // it cannot hold; '10000000000' is refused this way.
            if (digits.size() > 9 || digits.toInt() > layout::kMaxTextLength) {
                if (error)
                    *error = QStringLiteral("the member length \"%1\" of \"%2\" is larger than %3 characters")
                                 .arg(text, ComplexMemberName(line))
                                 .arg(layout::kMaxTextLength);
                ok = false;
                return;
            }
        }
    });
    return ok;
}

void TComplexParam::LoadFromXML(const pugi::xml_node& node)
{
    SetName(XmlText(node, "Name"));
    FParamList = SplitTextLines(XmlText(node, "Params"));
    ReplaceChar = CharOr(XmlText(node, "ReplaceChar"), u'_');
    AddChar = CharOr(XmlText(node, "AddChar"), u'0');
    IsReplaceBadChar = XmlBool(node, "IsReplaceBadChar", false);
    IsChangedSize = XmlBool(node, "IsChangedSize", false);
}

void TComplexParam::SaveToXML(pugi::xml_node& node) const
{
    WriteXmlText(node, "Name", Name());
    WriteXmlText(node, "Params", JoinTextLines(FParamList));
    // A null character is written as empty text, which loading turns back into the default
    // character.
    WriteXmlText(node, "ReplaceChar", ReplaceChar.isNull() ? QString() : QString(ReplaceChar));
    WriteXmlText(node, "AddChar", AddChar.isNull() ? QString() : QString(AddChar));
    WriteXmlBool(node, "IsReplaceBadChar", IsReplaceBadChar);
    WriteXmlBool(node, "IsChangedSize", IsChangedSize);
}

void TCalcParam::LoadFromXML(const pugi::xml_node& node, int position)
{
    // The third argument is the fallback name, built from the 1-based position: the element at
    // position 2 gets 'Noname3'.
    SetName(XmlText(node, "Name", QStringLiteral("Noname%1").arg(position + 1)));
    FTrueValue = XmlText(node, "TrueValue");
    FFalseValue = XmlText(node, "FalseValue");
    SetCondition(XmlText(node, "Condition"));
}

void TCalcParam::SaveToXML(pugi::xml_node& node) const
{
    WriteXmlText(node, "Name", Name());
    WriteXmlText(node, "TrueValue", FTrueValue);
    WriteXmlText(node, "FalseValue", FFalseValue);
    WriteXmlText(node, "Condition", FCondition);
}

void TParamList::SaveComplexParamToXML(pugi::xml_node& root) const
{
    for (const TParamTag* param : ComplexList()) {
        pugi::xml_node node = root.append_child("ComplexParam");
        // The cast holds because AddParam files each parameter in the typed list of its own
        // TypeParam.
        static_cast<const TComplexParam*>(param)->SaveToXML(node);
    }
}

void TParamList::SaveCalcParamToXML(pugi::xml_node& root) const
{
    for (const TParamTag* param : CalculateList()) {
        pugi::xml_node node = root.append_child("CalcParam");
        static_cast<const TCalcParam*>(param)->SaveToXML(node);
    }
}

void TParamList::LoadComplexParamFromXML(const pugi::xml_node& root)
{
    if (!root)
        return;
    ForEachElementBelow(root, "ComplexParam", [this](const pugi::xml_node& node) {
        auto param = std::make_unique<TComplexParam>();
        param->LoadFromXML(node);
        // Loaded parameters are appended to those already listed; if a name is already present,
        // the earlier parameter stays the one found.
        AddParam(std::move(param));
    });
}

void TParamList::LoadCalcParamFromXML(const pugi::xml_node& root)
{
    if (!root)
        return;
    // position runs across the whole search, so fallback names count every CalcParam found at any
    // depth.
    int position = 0;
    ForEachElementBelow(root, "CalcParam", [this, &position](const pugi::xml_node& node) {
        auto param = std::make_unique<TCalcParam>();
        // Owned before loading, SetName reaches NameChanged, which ignores a parameter not yet
        // listed; AddParam then indexes its final name.
        param->SetOwner(this);
        param->LoadFromXML(node, position++);
        AddParam(std::move(param));
    });
}
