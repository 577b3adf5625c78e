/*
 * Keeps the single installed Dialogs object in a file-level pointer that instance, setInstance and
 * installed share. Also gives the static helpers: a fixed Russian title for each message kind, and
 * a filter's first extension added to a bare file name.
 */
#include "platform/Dialogs.h"
#include "platform/AppError.h"
#include <QFileInfo>
#include <QRegularExpression>

namespace {
Dialogs *g_installed = nullptr;
}

QString Dialogs::title(Kind kind)
{
    switch (kind) {
    case Kind::Information: return QStringLiteral("Информация");
    case Kind::Confirmation: return QStringLiteral("Подтвердить");
    case Kind::Warning: return QStringLiteral("Предупреждение");
    case Kind::Error: return QStringLiteral("Ошибка");
    }
    return {};
}

QString Dialogs::withExtension(const QString &path, const QString &filter)
{
    // An empty path, or one that already has a suffix, is returned unchanged.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    // In "Отчёт|*.rkp|Все|*.*" this captures "rkp". A filter with only "*.*" has no match, because
    // '*' is not a word character.
    static const QRegularExpression firstExtension(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch m = firstExtension.match(filter);
    return m.hasMatch() ? path + QLatin1Char('.') + m.captured(1) : path;
}

Dialogs &Dialogs::instance()
{
    // A program or test that shows a dialog must have installed its dialogs first.
    if (!g_installed) throw AppError(QStringLiteral("Окна сообщений программы не подготовлены."));
    return *g_installed;
}

void Dialogs::setInstance(Dialogs *dialogs) { g_installed = dialogs; }

Dialogs *Dialogs::installed() { return g_installed; }
