#pragma once

#include <QString>
#include <QXmlStreamAttributes>

// What the router reads of a setting document: the root element's name, its attributes and the
// text of its first CDATA section. Parsing checks the whole document (XML 1.0, at most Qt's entity
// expansion limit) but keeps nothing else.
class SettingDocument
{
public:
    // Parses the text; false when it is not a well-formed document with a root element.
    bool Parse(const QString& text);

    QString RootName() const { return rootName; }

    // The attribute of the root by exact name, references resolved, without leading and trailing
    // blanks, tabs, carriage returns and line feeds; empty when the root has no such attribute.
    QString Attribute(const QString& name) const;

    // The text of the first CDATA section among the root's children, exactly as stored (carriage
    // returns kept); empty when there is none.
    QString FirstCData() const { return firstCData; }

private:
    QString rootName;
    QXmlStreamAttributes attributes;
    QString firstCData;
};
