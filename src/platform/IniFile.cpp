/*
 * Holds an INI file in memory as an ordered list of sections, each an ordered list of entries,
 * with hashes from case-folded names to list positions. load fills both from the file, decoded as
 * UTF-8 or cp1251. The read and write calls touch memory only, and save writes everything back in
 * one replace. Any change that removes list items must rebuild the affected hash, because later
 * positions shift.
 */
#include "platform/IniFile.h"
#include "platform/AppError.h"
#include "platform/LegacyText.h"
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <utility>

namespace {

using LegacyText::decode;
using LegacyText::toCp1251;

// Names compare without letter case: the hashes hold them case-folded.
QString folded(const QString &name) { return name.toCaseFolded(); }

// Binary junk: control characters do not occur in a hand- or program-written INI.
bool isJunk(const QString &line)
{
    // Tab is allowed. load has already trimmed the CR at the end of each line.
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
}

bool readsAsCp1251(const QByteArray &bytes)
{
    bool cp1251 = false;
    // decode is called only for its flag; the text is thrown away.
    decode(bytes, cp1251);
    return cp1251;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

void IniFile::load()
{
    m_sections.clear();
    m_index.clear();
    // Cleared so a second load does not merge into the first, and so a missing file is saved as
    // UTF-8.
    m_cp1251 = false;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = decode(file.readAll(), m_cp1251);

    Section *current = nullptr;   // nullptr: entries here belong to no section and are ignored
    for (QStringView raw : QStringView(text).split(u'\n')) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(u';') || isJunk(line))
            continue;
        if (line.startsWith(u'[')) {
            // lastIndexOf keeps inner brackets: "[a]b]" names section "a]b". A header without ']'
            // leaves current at nullptr, so the keys below it are dropped.
            const qsizetype close = line.lastIndexOf(u']');
            current = nullptr;
            if (close < 0)
                continue;
            const QString name = line.mid(1, close - 1).trimmed();
            current = findSection(name);
            // A repeated header carries on the earlier section, merging its keys.
            if (!current) current = &addSection(name);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 skips lines with no '=' and lines starting with '='.
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!key.isEmpty() && !current->find(key))   // the first of duplicate keys wins, as on Windows
            current->add(key, line.mid(eq + 1).trimmed());
    }
}

void IniFile::save() const
{
    QStringList blocks;
    for (const Section &section : m_sections) {
        // Lines end in CRLF, and the join puts a blank line between sections.
        QString block = QLatin1Char('[') + section.name + QStringLiteral("]\r\n");
        for (const Entry &e : section.entries)
            block += e.key + QLatin1Char('=') + e.value + QStringLiteral("\r\n");
        blocks << block;
    }
    const QString text = blocks.join(QStringLiteral("\r\n"));

    // A file read as cp1251 stays cp1251, unless its bytes would read as UTF-8
    // next time (the line that was no UTF-8 is gone): UTF-8 then, so that no
    // value reads back different from what it was.
    QByteArray bytes;
    if (!m_cp1251 || !toCp1251(text, bytes) || !readsAsCp1251(bytes))
        bytes = text.toUtf8();

    // QSaveFile replaces the file only once everything is written.
    QSaveFile file(m_path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(m_path, file.errorString()));
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    const Entry *e = s ? s->find(key) : nullptr;
    return e ? e->value : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // An empty, missing or non-numeric value such as "12abc" falls back to defaultValue.
    const int value = readString(section, key).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) s = &addSection(section);
    // An existing key keeps its original spelling and position; only its value changes.
    const auto it = s->index.constFind(folded(key));
    if (it != s->index.cend())
        s->entries[*it].value = value;
    else
        s->add(key, value);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            names << e.key;
    return names;
}

void IniFile::eraseSection(const QString &section)
{
    // The hash is rebuilt only when something was removed, since only removal shifts later
    // positions.
    if (m_sections.removeIf([&](const Section &s) { return folded(s.name) == folded(section); }))
        reindex();
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (s && s->entries.removeIf([&](const Entry &e) { return folded(e.key) == folded(key); }))
        s->reindex();
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    const auto it = m_index.constFind(folded(name));
    // The pointer stays valid only until m_sections changes.
    return it == m_index.cend() ? nullptr : &m_sections[*it];
}

IniFile::Section &IniFile::addSection(const QString &name)
{
    // The hash entry is inserted before the append, so size() is the new section's position.
    m_index.insert(folded(name), m_sections.size());
    m_sections.append({name, {}, {}});
    return m_sections.last();
}

void IniFile::reindex()
{
    m_index.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i) m_index.insert(folded(m_sections[i].name), i);
}

const IniFile::Entry *IniFile::Section::find(const QString &key) const
{
    const auto it = index.constFind(folded(key));
    return it == index.cend() ? nullptr : &entries[*it];
}

void IniFile::Section::add(const QString &key, const QString &value)
{
    // As with sections, size() before the append is the new entry's index.
    index.insert(folded(key), entries.size());
    entries.append({key, value});
}

void IniFile::Section::reindex()
{
    index.clear();
    for (qsizetype i = 0; i < entries.size(); ++i) index.insert(folded(entries[i].key), i);
}
