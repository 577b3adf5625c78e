/*
 * Reads and writes the template name lists, checks template names and reads the controls' variable
 * maps. Both readers go through readLines, which gives an empty list when the file is missing or
 * cannot be opened. write replaces the list file only after every byte has been written and
 * committed.
 */
#include "documents/TemplateFiles.h"
#include "platform/AppError.h"
#include "platform/LegacyText.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

constexpr int LongestName = 100;

// The lines of a text file read as cp1251 or UTF-8; a last line ending is no extra line.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    bool cp1251 = false;
    // decode reports through cp1251 whether the bytes were cp1251; only the text is used here.
    QString text = LegacyText::decode(file.readAll(), cp1251);
    // CR LF and a lone CR both become LF, so line endings of either kind split alike.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One final ending is dropped: "a\r\nb\r\n" gives two lines, while "a\n\n" gives "a" and an
    // empty line.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

const TemplateKindFiles &filesOf(TemplateKind kind)
{
    static const TemplateKindFiles sale{QStringLiteral("dopdoc.sal"), QStringLiteral("Salecom.cgf"),
                                        QStringLiteral(" ПеременныеЗаявкиНаПродажу"),
                                        QStringLiteral("Конструктор документов (Заявки на продажу)")};
    static const TemplateKindFiles purchase{QStringLiteral("dopdoc.spr"), QStringLiteral("Sproscom.cgf"),
                                            QStringLiteral(" ПеременныеЗаявкиНаПриобретение"),
                                            QStringLiteral("Конструктор документов (Заявки на приобретение)")};
    // Any kind other than Sale gets the purchase files.
    return kind == TemplateKind::Sale ? sale : purchase;
}

namespace TemplateList {

QStringList read(const QString &path) { return readLines(path); }

void write(const QString &path, const QStringList &names)
{
    QString text;
    // Every name, the last one included, ends in CR LF; an empty list writes an empty file.
    for (const QString &name : names) text += name + QStringLiteral("\r\n");
    const QByteArray bytes = LegacyText::encode(text);
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed open, short write or commit leaves
    // the old list in place and throws.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Не удалось записать список документов «%1»: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace TemplateList

namespace TemplateName {

QString problem(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1F\\x7F]"));
    // Only the first failing check is reported. A name of blanks counts as empty, while leading or
    // trailing blanks alone pass.
    if (name.trimmed().isEmpty()) return QStringLiteral("Необходимо задать имя документа.");
    if (forbidden.match(name).hasMatch())
        return QStringLiteral("Имя документа не может содержать символы / \\ : * ? \" < > | и управляющие символы.");
    if (name.startsWith(QLatin1Char('.'))) return QStringLiteral("Имя документа не может начинаться с точки.");
    // Length counts QString's UTF-16 units, so 101 of them fail.
    if (name.size() > LongestName)
        return QStringLiteral("Имя документа длиннее %1 символов.").arg(LongestName);
    return {};
}

QString path(const QString &dataFolder, const QString &name)
{
    return QDir(dataFolder).filePath(name + QStringLiteral(".rkd"));
}

} // namespace TemplateName

VariableMap VariableMap::read(const QString &path)
{
    VariableMap map;
    for (const QString &line : readLines(path)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first equals sign splits, so the variable name may contain more. A line without
        // an equals sign, or with nothing before it, is skipped; a repeated control keeps its last
        // line.
        if (eq > 0) map.m_names.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return map;
}
