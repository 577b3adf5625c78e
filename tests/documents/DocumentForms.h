#pragma once
#include "cards/KardSale.h"
#include "cards/KardSpros.h"
#include "data/DataModule.h"
#include "documents/Report.h"
#include "report/Preparer.h"
#include "report/ui/PreviewWindow.h"
#include "support/ProgramForms.h"
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <gtest/gtest.h>

// The program over a temporary folder with a client and an offer, and the
// files of the document templates written into its Data folder.
struct DocumentForms : ProgramForms {
    DocumentForms()
        : ProgramForms({"INSERT INTO Firm (Name) VALUES ('Агентство недвижимости \"Домлар\"')",
                        "INSERT INTO SprTown (IDTown, NameTown) VALUES (1, 'Самара')",
                        "INSERT INTO SprKlient (IDKlient, NameKlient, AdressKlient, PassportSer) "
                        "VALUES (3, 'Борисов Илья Петрович', 'Самара, ул. Победы, 5', '3604')",
                        "INSERT INTO BazaSale (IDBazaSale, IDKlient, Home, Price) VALUES (7, 3, '12', 125000000000)"})
    {
    }
    ~DocumentForms()
    {
        // Found first, then deleted while still there: a window takes its own top-level
        // children (menus, other previews) with it.
        QList<QPointer<PreviewWindow>> previews;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<PreviewWindow *>(w)) previews << p;
        for (const QPointer<PreviewWindow> &p : previews) delete p.data();
    }
    QString data(const QString &name) const { return QDir(DMDomlar->dataFolder()).filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(data(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile f(data(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    void writeUtf8(const QString &name, const QString &text) const { write(name, text.toUtf8()); }
};

// The text a prepared report prints: its flowing texts' lines, then its other boxes, page after page.
inline QString printedText(const PreparedReport &r)
{
    QString text;
    for (const PreparedPage &page : r.pages) {
        std::vector<bool> flowing(page.texts.size());
        for (const FlowPiece &p : page.flowPieces) flowing[p.text] = true;
        for (const FlowLine &l : page.flowLines) text += page.arena.mid(l.offset, l.length);
        for (size_t i = 0; i < page.texts.size(); ++i)
            if (!flowing[i]) text += QLatin1Char('\n') + page.text(page.texts[i]);
        text += QLatin1Char('\n');
    }
    return text;
}

inline PreparedReport prepared(const ReportJob &job)
{
    PreparedReport r;
    r.notes = job.notes;
    Preparer(job.report, job.sourceList(), r).prepareAll();
    return r;
}
