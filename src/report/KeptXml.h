#pragma once
#include <QString>
#include <utility>
#include <vector>

// What this program does not know in a report file, kept so that a newer
// program's file survives being read and written back.

// Attributes, in the order read and written back.
using ExtraAttributes = std::vector<std::pair<QString, QString>>;

// An element, kept whole.
struct XmlNode {
    QString name;
    ExtraAttributes attributes;
    QString text;
    std::vector<XmlNode> children;
};
