// domlar-makedb: makes a new encrypted database file for the program,
// optionally filled with reproducible demo data, or the program's tables on an
// empty database of a server, optionally with the rows of an existing file.
#include "platform/AppError.h"
#include "tools/DeliveredDatabase.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <cstdio>
#include <optional>

namespace {

// Writes the text as UTF-8 and adds a newline, so one call gives one line on stdout or stderr.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

void printCounts(const DemoCounts &counts)
{
    // The negative field width in QString::arg pads each table name on the right to 18 columns, so
    // the row counts line up under each other.
    for (const auto &[table, rows] : counts)
        print(stdout, QStringLiteral("  %1: %2").arg(table, -18).arg(rows));
}

// --server ADDRESS [--from FILE]: the tables on the server, and the file's rows copied in.
int makeOnServer(const QCommandLineParser &parser)
{
    // Any demo or count option is refused together with --server, so a server run cannot quietly
    // ignore a size the user asked for.
    for (const char *option : {"demo", "seed", "offers", "demands", "clients"})
        if (parser.isSet(option))
            throw AppError(QStringLiteral("Параметр --%1 не используется с --server: демонстрационные данные "
                                          "создаются только в файле.").arg(QLatin1String(option)));
    // A positional path is refused as well, because with --server the source file is given only
    // through --from.
    if (!parser.positionalArguments().isEmpty())
        throw AppError(QStringLiteral("С параметром --server путь к файлу не указывается; файл, данные которого "
                                      "копируются на сервер, указывается параметром --from."));
    const QString address = parser.value("server");
    QElapsedTimer timer;
    timer.start();
    // When --from is absent, value("from") is an empty string, and the returned counts are not
    // printed.
    const DemoCounts counts = Delivered::makeServerDatabase(address, parser.value("from"));
    QUrl shown(address);   // never a password on the screen
    shown.setPassword(QString());
    print(stdout, QStringLiteral("Созданы таблицы программы в базе данных на сервере: %1").arg(shown.toString()));
    if (parser.isSet("from")) {
        print(stdout, QStringLiteral("Скопированы данные из файла %1:").arg(parser.value("from")));
        printCounts(counts);
    }
    // Elapsed milliseconds are shown as seconds with two decimals; for example, 1234 ms prints as
    // 1.23.
    print(stdout, QStringLiteral("Время: %1 с").arg(timer.elapsed() / 1000.0, 0, 'f', 2));
    return 0;
}

// A count option: nullopt when absent; throws AppError when not a number >= 0.
std::optional<int> countOption(const QCommandLineParser &parser, const QString &name)
{
    if (!parser.isSet(name))
        return std::nullopt;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    // toInt fails on text and on values outside the int range, so "abc" throws and so does "-3",
    // while "0" is accepted.
    if (!ok || value < 0)
        throw AppError(QStringLiteral("Неверное значение --%1: %2").arg(name, parser.value(name)));
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("domlar-makedb");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Создает новую зашифрованную базу данных Домлар (существующий файл не перезаписывается)\n"
        "или таблицы программы в пустой базе данных на сервере PostgreSQL (--server).");
    parser.addHelpOption();
    parser.addOptions({
        {"demo", "Заполнить демонстрационными данными: N предложений, N заявок, N/5 клиентов.", "N"},
        {"seed", "Начальное число генератора (по умолчанию 1).", "S"},
        {"offers", "Число предложений.", "N"},
        {"demands", "Число заявок.", "N"},
        {"clients", "Число клиентов.", "N"},
        {"server", "Создать таблицы в пустой базе данных на сервере, например "
                   "postgresql://domlar@localhost/domlar.", "ADDRESS"},
        {"from", "С --server: скопировать на сервер данные существующего файла базы данных.", "FILE"},
    });
    parser.addPositionalArgument("path", "Путь к файлу базы данных, например Data/domlar.mde.");
    // process() handles --help and unknown options itself, before any of the checks below run.
    parser.process(app);

    // Either option selects the server path; --from without --server is thrown inside the try, so
    // it is reported like the other AppError messages and returns 1.
    if (parser.isSet("server") || parser.isSet("from")) {
        try {
            if (!parser.isSet("server"))
                throw AppError(QStringLiteral("Параметр --from используется только вместе с --server."));
            return makeOnServer(parser);
        } catch (const AppError &e) {
            print(stderr, e.text());
        }
        return 1;
    }
    // Without --server, exactly one path is required; zero or two paths print the help text to
    // stderr and return 1.
    if (parser.positionalArguments().size() != 1) {
        print(stderr, QStringLiteral("Укажите один путь к файлу базы данных.\n") + parser.helpText());
        return 1;
    }
    const QString path = parser.positionalArguments().first();

    try {
        std::optional<DemoSizes> demo;
        // Every count option is parsed before any is used, so a bad --seed fails even when no demo
        // data is requested.
        const auto n = countOption(parser, "demo");
        const auto offers = countOption(parser, "offers");
        const auto demands = countOption(parser, "demands");
        const auto clients = countOption(parser, "clients");
        const auto seed = countOption(parser, "seed");
        // Any size option asks for demo data; --demo only sets the defaults.
        if (n || offers || demands || clients) {
            // Without --demo, the sizes start from forCount(0), and explicit counts replace single
            // fields; for example, --offers 50 alone keeps forCount(0) except offers = 50.
            demo = DemoSizes::forCount(n.value_or(0));
            demo->offers = offers.value_or(demo->offers);
            demo->demands = demands.value_or(demo->demands);
            demo->clients = clients.value_or(demo->clients);
            // The seed defaults to 1, so leaving out --seed matches --seed 1; a seed given without
            // any size option is parsed but not used.
            demo->seed = uint32_t(seed.value_or(1));
        }

        QElapsedTimer timer;
        timer.start();
        // When demo is still nullopt, no demo data is asked for, and the counts that come back are
        // printed either way.
        const DemoCounts counts = Delivered::makeDatabase(path, demo);
        // The time is read before printing, so console output is not counted in the reported
        // seconds.
        const double seconds = timer.elapsed() / 1000.0;

        print(stdout, QStringLiteral("Создана база данных: %1").arg(path));
        printCounts(counts);
        print(stdout, QStringLiteral("Время: %1 с").arg(seconds, 0, 'f', 2));
        return 0;
    } catch (const AppError &e) {
        print(stderr, e.text());
    } catch (const std::exception &e) {
        print(stderr, QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
