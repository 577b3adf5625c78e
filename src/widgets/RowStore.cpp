/*
 * Wraps the dataset's store and delete steps in the user's dialogs. appendRow and editRow put the
 * dataset in insert or edit state and hand over to storeRow, which runs the caller's fill and then
 * posts; an AppError from either step cancels the row and shows its text. askText and askName
 * reopen an input box until the text fits or the user cancels, and confirmDelete checks for an
 * empty list before it asks.
 */
#include "widgets/RowStore.h"
#include "data/Dataset.h"
#include "platform/AppError.h"
#include "platform/Dialogs.h"

bool storeRow(Dataset &dataset, const std::function<void()> &fill)
{
    try {
        fill();
        dataset.post();
        return true;
    } catch (const AppError &e) {
        // Cancel runs before the message, so the dataset has already left insert or edit state
        // when the dialog opens.
        dataset.cancel();
        dialogs().error(e.text());
        return false;
    }
}

bool appendRow(Dataset &dataset, const std::function<void()> &fill)
{
    dataset.append();
    return storeRow(dataset, fill);
}

bool editRow(Dataset &dataset, const std::function<void()> &fill)
{
    dataset.edit();
    return storeRow(dataset, fill);
}

bool askText(const QString &title, const QString &prompt, QString &text, int width)
{
    while (dialogs().inputBox(title, prompt, text)) {
        // A width of 0 or less accepts any length. With width 10 and 12 characters typed, a
        // warning is shown and the box reopens holding those 12 characters.
        if (width <= 0 || text.size() <= width) return true;
        dialogs().warning(QStringLiteral("«%1»: не более %2 символов, а введено %3. Сократите текст.")
                              .arg(prompt).arg(width).arg(text.size()));
    }
    return false;
}

int textWidth(const Dataset &dataset, const QString &field)
{
    const int i = dataset.fieldIndex(field);
    return i >= 0 ? dataset.fieldInfo(i).width : 0;
}

bool askName(const QString &title, const QString &prompt, QString &name, int width)
{
    if (!askText(title, prompt, name, width))
        return false;
    if (name.trimmed().isEmpty()) {
        dialogs().warning(QStringLiteral("Название не может быть пустым."));
        return false;
    }
    return true;
}

QString nothingToDeleteText()
{
    return QStringLiteral("Список пуст: удалять нечего.");
}

bool confirmDelete(Dataset &dataset, const QString &question)
{
    if (dataset.isEmpty()) {
        dialogs().information(nothingToDeleteText());
        return false;
    }
    if (!dialogs().confirm(question))
        return false;
    dataset.deleteRecord();
    return true;
}
