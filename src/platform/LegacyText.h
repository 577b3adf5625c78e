#pragma once
#include <QByteArray>
#include <QString>

// Text files the program shares with its older Windows versions: UTF-8 where the
// bytes are valid UTF-8 (with or without BOM), else the single-byte Cyrillic cp1251.
namespace LegacyText {

QString fromCp1251(const QByteArray &bytes);
// False when some character has no cp1251 byte.
bool toCp1251(const QString &text, QByteArray &bytes);
// The text and whether it was read as cp1251.
QString decode(const QByteArray &bytes, bool &cp1251);
// Bytes that decode reads back as exactly this text: cp1251 when it serves,
// else UTF-8 (with a BOM when the text itself begins with that character).
QByteArray encode(const QString &text);

} // namespace LegacyText
