/*
 * Fills an open database with a demo data set generated from a seed: towns, districts and streets,
 * employees, clients, the agency's details, daily exchange rates, offers, and demands with their
 * wished places. Demo::fill builds one Generator and calls run, which takes the steps in a fixed
 * order because later steps draw on what earlier ones kept: the street list, the employees'
 * logins, each day's rate and the client of each offer. Every table is written through an
 * Inserter, one prepared statement per table, and every random value comes from one Random, so the
 * same sizes and seed give the same rows. Row counts per table are collected and returned.
 */
#include "tools/DemoData.h"
#include "data/Money.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "tools/DeliveredDatabase.h"
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <random>

// Offers and demands both equal n, and clients are a fifth of it by integer division: forCount(12)
// gives 12, 12 and 2, and forCount(4) gives 0 clients, which the Generator raises to 1. Other
// fields keep the values DemoSizes starts with.
DemoSizes DemoSizes::forCount(int n)
{
    DemoSizes s;
    s.offers = n;
    s.demands = n;
    s.clients = n / 5;
    return s;
}

namespace {

// Plain modulo over mt19937 instead of the std distributions: those differ
// between standard libraries, and a seed must give the same data everywhere.
// Every draw is a statement of its own, since the order in which function
// arguments are evaluated is unspecified.
class Random {
public:
    explicit Random(uint32_t seed) : m_gen(seed) {}
    // Takes the raw 32-bit draw modulo the width of the range, inclusive at both ends: between(1,
    // 150) maps the draw onto 0..149 and adds 1. Callers pass lo <= hi.
    int between(int lo, int hi) { return lo + int(m_gen() % uint32_t(hi - lo + 1)); }
    // Compares a draw from 0..99 with percent, so chance(30) is true for 30 of the 100 values and
    // chance(0) never is.
    bool chance(int percent) { return between(0, 99) < percent; }
    // Draws an index over the whole list; callers pass non-empty lists.
    const QString &pick(const QStringList &list) { return list.at(between(0, int(list.size()) - 1)); }
    // Each character is its own draw of 0..9, so digits(7) uses seven values from the generator
    // and may start with 0.
    QString digits(int count)
    {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar('0' + between(0, 9));
        return s;
    }
    // Up to n different items in a random order.
    QStringList distinct(QStringList list, int n)
    {
        // A partial Fisher-Yates shuffle on a copy: position i swaps with a random position from i
        // to the end, so the first n items are distinct picks. n is cut to the list size, e.g.
        // asking 20 of 15 names returns all 15 reordered, and 0 returns an empty list without
        // drawing.
        n = std::min(n, int(list.size()));
        for (int i = 0; i < n; ++i)
            list.swapItemsAt(i, between(i, int(list.size()) - 1));
        return list.mid(0, n);
    }

private:
    std::mt19937 m_gen;
};

// One prepared insert reused for every row of a table. Each row starts with
// every column empty, so no value leaks from the previous row.
class Inserter {
public:
    // Builds the statement from the schema's columns: for columns A and B of table T it reads
    // "INSERT INTO T (A, B) VALUES (:A, :B)", the second join giving "A, :B" after the leading
    // colon. m_columns is declared before m_command, which matters because the command's
    // initialiser reads it.
    Inserter(Connection &connection, const QString &table)
        : m_columns(columnsOf(table)),
          m_command(connection, QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                                    .arg(table, m_columns.join(", "), m_columns.join(", :")))
    {
        clear();
    }
    // Returns the inserter so calls chain; the column has to be one of those in the statement.
    Inserter &set(const QString &column, const QVariant &value)
    {
        m_command.setParam(column, value);
        return *this;
    }
    void insert()
    {
        // After each execute every parameter is reset to null, so a column the next row does not
        // set is written as null.
        m_command.execute();
        ++m_rows;
        clear();
    }
    int rows() const { return m_rows; }

private:
    static QStringList columnsOf(const QString &table)
    {
        // Counter columns are left out of the statement, so there is no parameter for them.
        QStringList names;
        for (const ColumnDef &c : Schema::table(table)->columns)
            if (c.type != FieldType::Counter)
                names << c.name;
        return names;
    }
    void clear()
    {
        for (const QString &c : m_columns)
            m_command.setParam(c, QVariant());
    }

    QStringList m_columns;
    Command m_command;
    int m_rows = 0;
};

QVariant number(qlonglong v) { return QVariant::fromValue(v); }
QVariant money(Money m) { return QVariant::fromValue(m); }
// Areas are drawn in tenths of a square metre.
QVariant area(int tenths) { return money(Money::fromUnits(int64_t(tenths) * 1000)); }
// An empty text becomes a null value, so "no notes" is stored as null rather than as an empty
// string.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// Rounds to the nearest multiple, halves upward for non-negative values: roundTo(1234567, 10000)
// gives 1239567 / 10000 = 123, then 1230000.
int64_t roundTo(int64_t value, int64_t step) { return (value + step / 2) / step * step; }

// Town numbers are positions in this list plus one, and the Generator caps the town count at its
// 20 entries, so TownNames.at(town - 1) always exists; town 1 is priced highest by pricePerMetre.
const QStringList TownNames = {
    "Самара", "Тольятти", "Сызрань", "Новокуйбышевск", "Чапаевск", "Жигулевск", "Отрадный",
    "Кинель", "Похвистнево", "Октябрьск", "Нефтегорск", "Ульяновск", "Димитровград",
    "Саратов", "Пенза", "Оренбург", "Бузулук", "Казань", "Набережные Челны", "Уфа"};
// The districts per town are capped at this list's 15 entries, since each town takes distinct
// names from it.
const QStringList DistrictNames = {
    "Центральный", "Ленинский", "Октябрьский", "Советский", "Кировский", "Промышленный",
    "Железнодорожный", "Самарский", "Красноглинский", "Куйбышевский", "Автозаводский",
    "Комсомольский", "Северный", "Южный", "Заречный"};
const QStringList DistrictInfo = {
    "Развитая инфраструктура", "Рядом парк и набережная", "Новые жилые комплексы",
    "Старый фонд, тихие улицы", "Промышленная зона рядом", "Хорошая транспортная доступность"};
// Bare names, as a user keeps them: the address line of the reports adds "ул." itself.
const QStringList StreetNames = {
    "Ленина", "Мира", "Гагарина", "Победы", "Кирова", "Садовая",
    "Молодежная", "Советская", "Московская", "Школьная", "Лесная",
    "Новая", "Полевая", "Пушкина", "Чапаева", "Фрунзе", "Куйбышева",
    "Степана Разина", "Революционная", "Ново-Садовая", "Луначарского",
    "Дачная", "Заводская", "Строителей", "Энтузиастов", "Юбилейная",
    "Комсомольская", "Некрасовская", "Галактионовская", "Молодогвардейская",
    "Ленинградская", "Металлургов", "Солнечная", "Майская", "Свободы",
    "Жукова", "Белорусская", "Горького", "Лермонтова", "Толстого"};
const QStringList Surnames = {
    "Иванов", "Петров", "Смирнов", "Кузнецов", "Попов", "Васильев", "Соколов", "Михайлов",
    "Новиков", "Федоров", "Морозов", "Волков", "Алексеев", "Лебедев", "Семенов", "Егоров",
    "Павлов", "Козлов", "Степанов", "Николаев", "Орлов", "Андреев", "Макаров", "Никитин",
    "Захаров", "Зайцев", "Соловьев", "Борисов", "Яковлев", "Григорьев", "Романов",
    "Воробьев", "Сергеев", "Фролов", "Александров", "Дмитриев", "Королев", "Гусев",
    "Киселев", "Ильин", "Максимов", "Поляков", "Сорокин", "Виноградов", "Ковалев", "Белов",
    "Медведев", "Антонов", "Тарасов", "Жуков"};
const QStringList MaleNames = {
    "Александр", "Алексей", "Андрей", "Антон", "Артем", "Борис", "Вадим", "Валерий", "Виктор",
    "Владимир", "Дмитрий", "Евгений", "Иван", "Игорь", "Константин", "Максим", "Михаил",
    "Николай", "Олег", "Павел", "Роман", "Сергей", "Юрий"};
const QStringList FemaleNames = {
    "Анна", "Валентина", "Виктория", "Галина", "Дарья", "Екатерина", "Елена", "Ирина",
    "Людмила", "Марина", "Мария", "Наталья", "Нина", "Ольга", "Светлана", "Татьяна", "Юлия",
    "Оксана", "Надежда"};
// Paired by position: the same father gives either form.
const QStringList MalePatronymics = {
    "Александрович", "Алексеевич", "Андреевич", "Борисович", "Викторович", "Владимирович",
    "Дмитриевич", "Евгеньевич", "Иванович", "Игоревич", "Михайлович", "Николаевич",
    "Олегович", "Павлович", "Петрович", "Сергеевич", "Юрьевич"};
// personName draws the index over MalePatronymics and uses it on this list too, so both lists have
// to keep the same length; each holds 17.
const QStringList FemalePatronymics = {
    "Александровна", "Алексеевна", "Андреевна", "Борисовна", "Викторовна", "Владимировна",
    "Дмитриевна", "Евгеньевна", "Ивановна", "Игоревна", "Михайловна", "Николаевна",
    "Олеговна", "Павловна", "Петровна", "Сергеевна", "Юрьевна"};
const QStringList CompanyNames = {
    "Волга", "Жигули", "Стройинвест", "Меридиан", "Альянс", "Вектор", "Гранит", "Континент",
    "Партнер", "Прогресс", "Радуга", "Сфера", "Технострой", "Факел", "Поволжье"};
const QStringList Banks = {
    "Поволжский банк ПАО Сбербанк", "Банк ВТБ (ПАО)", "АО \"Альфа-Банк\"",
    "АО \"Газпромбанк\"", "ПАО \"Промсвязьбанк\"", "АО \"Россельхозбанк\""};
// Used as the three digits in brackets of a generated phone number.
const QStringList MobileCodes = {"927", "917", "937", "902", "904", "960", "987"};
const QStringList Positions = {
    "Агент по недвижимости", "Старший агент", "Юрист", "Менеджер по аренде",
    "Руководитель отдела продаж", "Ипотечный брокер"};
const QStringList OfferContracts = {"Эксклюзивный", "Неэксклюзивный", "Договор на оказание услуг"};
const QStringList DemandContracts = {"Договор на поиск объекта", "Договор на оказание услуг"};
const QStringList OfferNotes = {
    "Срочная продажа", "Чистая продажа", "Возможна ипотека", "Рядом школа и детский сад",
    "Сделан ремонт", "Тихий двор", "Вид на Волгу", "Подходит под материнский капитал",
    "Торг уместен", "Один собственник", "Документы готовы", "Рядом остановка",
    "Парковка во дворе", "Встроенная кухня"};
const QStringList DemandNotes = {
    "Рассмотрю варианты с ремонтом", "Наличный расчет", "Ипотека одобрена",
    "Материнский капитал", "Рядом с работой", "Не первый этаж", "Срочно",
    "Обмен с доплатой", "Нужен показ в выходные"};
const QStringList PlaceNotes = {"Ближе к центру", "Рядом с парком", "Не у дороги", "Рядом школа"};

// Groups object types by which attributes, sizes and prices are generated for them.
enum class Kind { Flat, House, Plot, Garage };

Kind kindOf(const QString &type)
{
    if (type == "Дом" || type == "Дача") return Kind::House;
    if (type == "Участок") return Kind::Plot;
    if (type == "Гараж") return Kind::Garage;
    return Kind::Flat;   // also rooms and offices
}

// A plot has no floors or windows, a garage no kitchen: those words stay empty.
bool describes(Kind kind, const QString &listTable)
{
    // Used by offers() to skip lists: a skipped list's column is never set and stays null, because
    // the Inserter clears every column after each row. The final return is reached only by a value
    // outside the four named.
    switch (kind) {
    case Kind::Flat: return true;
    case Kind::House: return listTable != "SprPlanHome";
    case Kind::Plot: return listTable == "SprType" || listTable == "SprWater";
    case Kind::Garage: return listTable == "SprType" || listTable == "SprMatHome" || listTable == "SprDoor";
    }
    return false;
}

// The years a kind of building was built in, so the plan and the year agree.
std::pair<int, int> buildYears(const QString &planHome)
{
    // Any plan not listed, including the empty plan of a house, which skips SprPlanHome, falls
    // back to 1955..2025.
    if (planHome == "Сталинка") return {1935, 1957};
    if (planHome == "Хрущевка") return {1958, 1970};
    if (planHome == "Брежневка") return {1970, 1985};
    if (planHome == "Улучшенная") return {1980, 1998};
    if (planHome == "Новостройка") return {2005, 2026};
    return {1955, 2025};
}

// town and district are the ids written to SprTown and SprRaion, id the street's own; m_streets
// holds one per street in insertion order, so index i holds id i + 1.
struct Street { int id, district, town; QString name; };
// One day's rates, kept in m_rates at that day's offset from m_firstDay.
struct Rate { Money dollar, euro; };

class Generator {
public:
    // Sizes are clamped before anything is drawn: towns to 1..20, districts per town to 1..15,
    // streets, employees and rate days to at least 1, so m_streets, m_logins and m_rates are never
    // empty when offers and demands pick from them.
    Generator(Connection &connection, const DemoSizes &sizes)
        : m_connection(connection), m_sizes(sizes), m_random(sizes.seed)
    {
        m_sizes.towns = std::clamp(m_sizes.towns, 1, int(TownNames.size()));
        m_sizes.districtsPerTown = std::clamp(m_sizes.districtsPerTown, 1, int(DistrictNames.size()));
        m_sizes.streetsPerDistrict = std::max(m_sizes.streetsPerDistrict, 1);
        m_sizes.employees = std::max(m_sizes.employees, 1);
        m_sizes.rateDays = std::max(m_sizes.rateDays, 1);
        // Every offer and demand names a client.
        if (m_sizes.offers > 0 || m_sizes.demands > 0)
            m_sizes.clients = std::max(m_sizes.clients, 1);
        // The rate days end on Demo::lastDay(): with 30 rate days m_firstDay lies 29 days earlier,
        // so offsets 0..29 cover both ends.
        m_firstDay = Demo::lastDay().addDays(1 - m_sizes.rateDays);
    }

    // The order is needed: address() and offers read m_streets from places(); offers and demands
    // read m_logins from employees() and pick client ids from clients(); rateOn reads m_rates from
    // rates(); demands use m_offerClients from offers(). Reordering would also change every later
    // draw and so the data a seed gives.
    DemoCounts run()
    {
        places();
        employees();
        clients();
        firm();
        rates();
        offers();
        demands();
        return m_counts;
    }

private:
    // A female name adds "а" to the surname and takes the female lists; the patronymic index is
    // drawn once and applied to whichever list fits.
    QString personName(bool female)
    {
        const QString surname = m_random.pick(Surnames);
        const QString first = m_random.pick(female ? FemaleNames : MaleNames);
        const int father = m_random.between(0, int(MalePatronymics.size()) - 1);
        return QStringLiteral("%1%2 %3 %4").arg(surname, female ? "а" : "", first,
                                               (female ? FemalePatronymics : MalePatronymics).at(father));
    }
    // Draws the sex first, so this call uses one more value than personName(bool).
    QString personName() { return personName(m_random.chance(50)); }

    // Seven drawn digits are split 3-2-2: "1234567" with code "927" gives "+7 (927) 123-45-67".
    QString phone()
    {
        const QString code = m_random.pick(MobileCodes);
        const QString number = m_random.digits(7);
        return QStringLiteral("+7 (%1) %2-%3-%4").arg(code, number.left(3), number.mid(3, 2), number.mid(5));
    }

    // Reads m_streets, so it works only after places(); the town name comes from the chosen
    // street's town.
    QString address()
    {
        const Street &street = m_streets.at(m_random.between(0, int(m_streets.size()) - 1));
        const int house = m_random.between(1, 150);
        const int flat = m_random.between(1, 200);
        return QStringLiteral("г. %1, %2, д. %3, кв. %4")
            .arg(TownNames.at(street.town - 1), street.name).arg(house).arg(flat);
    }

    struct Passport { QString series, number, issued; };
    // The series joins two random digits and the issue year's last two digits padded to two, e.g.
    // "12 07"; the issue day is a random day of that same year, 2000 plus year, so series and date
    // agree. town indexes TownNames from 1.
    Passport passport(int town)
    {
        Passport p;
        const QString region = m_random.digits(2);
        const int year = m_random.between(0, 24);
        p.series = QStringLiteral("%1 %2").arg(region).arg(year, 2, 10, QChar('0'));
        p.number = m_random.digits(6);
        const QDate day = QDate(2000 + year, 1, 1).addDays(m_random.between(0, 364));
        p.issued = QStringLiteral("Отделом УФМС России в г. %1, %2")
                       .arg(TownNames.at(town - 1), day.toString("dd.MM.yyyy"));
        return p;
    }

    // Draws how many notes first (0..most), then that many distinct ones joined by ". "; zero
    // gives an empty string, which textOrNull stores as null.
    QString infoText(const QStringList &notes, int most)
    {
        const int n = m_random.between(0, most);
        return m_random.distinct(notes, n).join(". ");
    }

    // Any day from m_firstDay through Demo::lastDay(), so rateOn always finds a rate for it.
    QDate registrationDay() { return m_firstDay.addDays(m_random.between(0, m_sizes.rateDays - 1)); }
    QDate contractEnd(const QDate &begin)
    {
        // Ends 90 to 365 days later, but never after Demo::lastDay().
        return std::min(begin.addDays(m_random.between(90, 365)), Demo::lastDay());
    }
    // Indexes by the day's offset from m_firstDay; a day outside the rate range makes at() throw
    // std::out_of_range.
    const Rate &rateOn(const QDate &day) const { return m_rates.at(m_firstDay.daysTo(day)); }

    // Counts appear in the result in the order the steps call this.
    void count(const QString &table, int rows) { m_counts.emplace_back(table, rows); }

    void places()
    {
        Inserter towns(m_connection, "SprTown");
        Inserter districts(m_connection, "SprRaion");
        Inserter streets(m_connection, "SprStreet");
        for (int town = 1; town <= m_sizes.towns; ++town) {
            // Town ids are 1..towns, matching TownNames positions; the code pads the town number
            // to three digits, so town 3 gives "63000" + "003" + "000000".
            towns.set("IDTown", number(town))
                .set("NameTown", TownNames.at(town - 1))
                .set("CodeOfKladr", QStringLiteral("63000%1000000").arg(town, 3, 10, QChar('0')));
            towns.insert();
            const QStringList districtNames = m_random.distinct(DistrictNames, m_sizes.districtsPerTown);
            // Streets differ within a town as far as the list allows.
            QStringList streetNames = m_random.distinct(StreetNames, int(StreetNames.size()));
            // Counts every street of the town across its districts, so with 3 districts of 5
            // streets names 0..14 of the shuffled list are used, and only a 41st street in one
            // town would reuse the first name.
            int streetInTown = 0;
            for (const QString &districtName : districtNames) {
                // District ids run on across towns, taken from the rows already written: with 4
                // districts per town the second town's first district gets id 5.
                const int district = districts.rows() + 1;
                const QString info = m_random.pick(DistrictInfo);
                districts.set("IDRaion", number(district))
                    .set("NameRaion", districtName)
                    .set("IDTown", number(town))
                    .set("InfoRaion", info);
                districts.insert();
                for (int i = 0; i < m_sizes.streetsPerDistrict; ++i, ++streetInTown) {
                    // Street ids continue the same way; the code pads the town to three digits and
                    // streetInTown + 1 to four, e.g. town 2, twelfth street gives "63000" "002"
                    // "000" "0012" "000".
                    const Street s{streets.rows() + 1, district, town,
                                   streetNames.at(streetInTown % streetNames.size())};
                    streets.set("IDStreet", number(s.id))
                        .set("NameStreet", s.name)
                        .set("IDRaion", number(district))
                        .set("IDTown", number(town))
                        .set("CodeOfKladr", QStringLiteral("63000%1000%2000")
                                                .arg(town, 3, 10, QChar('0'))
                                                .arg(streetInTown + 1, 4, 10, QChar('0')));
                    streets.insert();
                    m_streets.push_back(s);
                }
            }
        }
        count("SprTown", towns.rows());
        count("SprRaion", districts.rows());
        count("SprStreet", streets.rows());
    }

    void employees()
    {
        Inserter row(m_connection, "SprSotrud");
        // Employee ids run 1..employees, and every employee's passport names town 1.
        for (int id = 1; id <= m_sizes.employees; ++id) {
            const QString name = personName();
            const QString inn = m_random.digits(12);
            const QString where = address();
            const QString tel = phone();
            const Passport p = passport(1);
            const QString position = m_random.pick(Positions);
            row.set("IDSotrud", number(id)).set("NameSotrud", name).set("INNSotrud", inn)
                .set("AdressSotrud", where).set("TelSotrud", tel).set("PassportSer", p.series)
                .set("PassportNom", p.number).set("PassportVidan", p.issued)
                .set("infoSotrud", position);
            row.insert();
            // Id 7 gives "agent07"; offers and demands read m_logins.at(employee - 1), relying on
            // the index being id minus one.
            m_logins << QStringLiteral("agent%1").arg(id, 2, 10, QChar('0'));
        }
        count("SprSotrud", row.rows());
    }

    void clients()
    {
        Inserter row(m_connection, "SprKlient");
        for (int id = 1; id <= m_sizes.clients; ++id) {
            row.set("IDKlient", number(id));
            // About 15% of clients are companies with bank details and a director but no passport;
            // the rest are people with a passport from a random town and, 30% of the time, an
            // account. Fields of the other kind stay null because the Inserter cleared them.
            if (m_random.chance(15)) {
                const QString form = m_random.chance(80) ? "ООО" : "АО";
                const QString company = m_random.pick(CompanyNames);
                const QString inn = m_random.digits(10);
                const QString kpp = m_random.digits(5);
                const QString rs = m_random.digits(12);
                const QString bank = m_random.pick(Banks);
                const QString ks = m_random.digits(12);
                const QString bik = m_random.digits(5);
                const QString director = personName();
                // Fixed prefixes fix the lengths: "6316" plus 5 digits gives a 9-digit KPP, "0436"
                // plus 5 a 9-digit BIK, and "40702810" plus 12 a 20-digit account.
                row.set("NameKlient", QStringLiteral("%1 \"%2\"").arg(form, company))
                    .set("INNKlient", inn).set("KPPKlient", "6316" + kpp)
                    .set("RSKlient", "40702810" + rs).set("BankKlient", bank)
                    .set("KSKlient", "30101810" + ks).set("BikKlient", "0436" + bik)
                    .set("DirKlient", director);
            } else {
                const QString name = personName();
                const QString inn = m_random.digits(12);
                const Passport p = passport(m_random.between(1, m_sizes.towns));
                row.set("NameKlient", name).set("INNKlient", inn).set("PassportSer", p.series)
                    .set("PassportNom", p.number).set("PassportVidan", p.issued);
                if (m_random.chance(30)) {
                    const QString rs = m_random.digits(12);
                    const QString bank = m_random.pick(Banks);
                    row.set("RSKlient", "40817810" + rs).set("BankKlient", bank);
                }
            }
            // Address and phone are drawn for every client, after the fields of its kind.
            const QString where = address();
            const QString tel = phone();
            row.set("AdressKlient", where).set("TelKlient", tel);
            row.insert();
        }
        count("SprKlient", row.rows());
    }

    // The delivered row keeps its names; the demo adds the agency's details.
    void firm()
    {
        // The UPDATE has no WHERE clause, so it sets these columns on every Firm row;
        // createContents leaves exactly one.
        Command update(m_connection, QStringLiteral(
            "UPDATE Firm SET INN = :INN, KPP = :KPP, RS = :RS, Bank = :Bank, KS = :KS, Bik = :Bik, "
            "FIOKass = :FIOKass, FIOBuh = :FIOBuh, FIORuk = :FIORuk, Adress = :Adress, "
            "AdressUrid = :AdressUrid, TEL = :TEL, PassportSer = :PassportSer, "
            "PassportNom = :PassportNom, PassportVidan = :PassportVidan"));
        // "6316" plus six digits gives a 10-digit INN.
        const QString inn = m_random.digits(6);
        const QString rs = m_random.digits(12);
        const QString ks = m_random.digits(12);
        const QString bik = m_random.digits(5);
        const QString cashier = personName(true);
        const QString accountant = personName(true);
        const QString head = personName(false);
        const QString tel = m_random.digits(4);
        const Passport p = passport(1);
        update.setParam("INN", "6316" + inn);
        update.setParam("KPP", "631601001");
        update.setParam("RS", "40702810" + rs);
        update.setParam("Bank", Banks.at(0));
        update.setParam("KS", "30101810" + ks);
        update.setParam("Bik", "0436" + bik);
        update.setParam("FIOKass", cashier);
        update.setParam("FIOBuh", accountant);
        update.setParam("FIORuk", head);
        update.setParam("Adress", QStringLiteral("г. Самара, ул. Молодогвардейская, д. 204, оф. 12"));
        update.setParam("AdressUrid", QStringLiteral("г. Самара, ул. Молодогвардейская, д. 204"));
        // Four drawn digits are split 2-2: "5678" gives "8 (846) 270-56-78".
        update.setParam("TEL", QStringLiteral("8 (846) 270-%1-%2").arg(tel.left(2), tel.mid(2)));
        update.setParam("PassportSer", p.series);
        update.setParam("PassportNom", p.number);
        update.setParam("PassportVidan", p.issued);
        update.execute();
    }

    // Daily rates as a bounded random walk, the last day marked as current.
    void rates()
    {
        Inserter row(m_connection, "SprUE");
        // Start at 95 and 105 times Money::Scale; each day moves by at most 3000 units either way
        // and is clamped, the dollar to 90..100 and the euro to 100..110 times Money::Scale.
        int64_t dollar = 95 * Money::Scale, euro = 105 * Money::Scale;
        for (int day = 0; day < m_sizes.rateDays; ++day) {
            const int dollarStep = m_random.between(-3000, 3000);
            const int euroStep = m_random.between(-3000, 3000);
            dollar = std::clamp<int64_t>(dollar + dollarStep, 90 * Money::Scale, 100 * Money::Scale);
            euro = std::clamp<int64_t>(euro + euroStep, 100 * Money::Scale, 110 * Money::Scale);
            const Rate rate{Money::fromUnits(dollar), Money::fromUnits(euro)};
            m_rates.push_back(rate);
            // Tec is true only on the row for day rateDays - 1, which is Demo::lastDay().
            row.set("UEDate", m_firstDay.addDays(day)).set("Dollar", money(rate.dollar))
                .set("EURO", money(rate.euro)).set("Tec", day == m_sizes.rateDays - 1);
            row.insert();
        }
        count("SprUE", row.rows());
    }

    QString objectType(bool forDemand)
    {
        // Cumulative thresholds on one draw: 0..57 "Квартира", 58..69 "Комната", 70..81 "Дом",
        // 82..87 "Дача", 88..93 "Участок". Above that an offer gets "Гараж" for 94..96 or "Офис"
        // for 97..99, while a demand gets "Квартира", raising it from 58% to 64%.
        const int roll = m_random.between(0, 99);
        if (roll < 58) return "Квартира";
        if (roll < 70) return "Комната";
        if (roll < 82) return "Дом";
        if (roll < 88) return "Дача";
        if (roll < 94) return "Участок";
        if (forDemand) return "Квартира";
        return roll < 97 ? "Гараж" : "Офис";
    }

    // Roubles per square metre: dearest in the regional capital.
    int64_t pricePerMetre(int town, Kind kind)
    {
        // E.g. a house in town 2: 85000 * 6 / 10 = 51000, then a factor of 80..125% gives 40800 to
        // 63750.
        int64_t base = town == 1 ? 120000 : town == 2 ? 85000 : 60000;
        if (kind == Kind::House)
            base = base * 6 / 10;
        return base * m_random.between(80, 125) / 100;
    }

    void setPrices(Inserter &row, const QString &prefix, int64_t price, const Rate &rate)
    {
        // The price is whole roubles; the USD and EUR columns are that Money divided by the day's
        // rate.
        const Money roubles = Money::fromInteger(price);
        row.set("Price" + prefix, money(roubles))
            .set("PriceUSD" + prefix, money(roubles / rate.dollar))
            .set("PriceEUR" + prefix, money(roubles / rate.euro));
    }

    void offers()
    {
        Inserter row(m_connection, "BazaSale");
        for (int id = 1; id <= m_sizes.offers; ++id) {
            // An offer's location is one existing street with its own district and town, so the
            // three ids always agree.
            const Street &street = m_streets.at(m_random.between(0, int(m_streets.size()) - 1));
            const QDate reg = registrationDay();
            const int client = m_random.between(1, m_sizes.clients);
            const int employee = m_random.between(1, m_sizes.employees);
            const QString type = objectType(false);
            const Kind kind = kindOf(type);
            // Pushed once per offer in id order, so m_offerClients.at(id - 1) is that offer's
            // client.
            m_offerClients.push_back(client);
            row.set("IDBazaSale", number(id)).set("DateReg", reg)
                .set("IDTown", number(street.town)).set("IDRaion", number(street.district))
                .set("IDStreet", number(street.id)).set("IDKlient", number(client))
                .set("IDSotrud", number(employee)).set("LoginUser", m_logins.at(employee - 1));

            QString planHome;
            for (const auto &list : Schema::attributeLists()) {
                if (!describes(kind, list.table))
                    continue;
                // SprType gets the type already drawn, so the stored word and the kind agree;
                // every other list gets a random starter word.
                const QString word = list.table == "SprType" ? type : m_random.pick(Delivered::starterWords(list.table));
                row.set(list.column, word);
                // planHome stays empty unless the kind describes SprPlanHome, and buildYears then
                // uses its default range.
                if (list.table == "SprPlanHome")
                    planHome = word;
            }

            const int house = m_random.between(1, 150);
            const bool letter = m_random.chance(10);
            const QString houseLetter = m_random.pick({"А", "Б", "В"});
            row.set("Home", QString::number(house) + (letter ? houseLetter : QString()));
            if (m_random.chance(15)) {
                const int korpus = m_random.between(1, 4);
                row.set("Korpus", QString::number(korpus));
            }

            int64_t price = 0;
            if (kind == Kind::Flat || kind == Kind::House) {
                const bool flat = kind == Kind::Flat;
                const bool room = type == "Комната";
                // A house gets 2..6 rooms, a room 1, and a flat 1 (30%), 2 (35%), 3 (25%) or 4
                // (10%).
                int rooms = 1;
                if (!flat) {
                    rooms = m_random.between(2, 6);
                } else if (!room) {
                    const int roll = m_random.between(0, 99);
                    rooms = roll < 30 ? 1 : roll < 65 ? 2 : roll < 90 ? 3 : 4;
                }
                // Floor counts are drawn uniformly from ten entries, so 5 and 9 come twice as
                // often as the others.
                static const int floorsChoice[] = {5, 5, 9, 9, 10, 12, 14, 16, 17, 25};
                const int levelOf = flat ? floorsChoice[m_random.between(0, 9)] : m_random.between(1, 3);
                const int level = flat ? m_random.between(1, levelOf) : 1;
                // Areas are in tenths of a square metre: a flat's obsh is (18 + 14 * rooms) metres
                // plus 0..15, e.g. 2 rooms gives 460 + 0..150, that is 46.0..61.0; a room
                // 14.0..25.0, a house 40.0..250.0.
                const int obsh = room ? m_random.between(140, 250)
                                 : flat ? (18 + 14 * rooms) * 10 + m_random.between(0, 150)
                                        : m_random.between(400, 2500);
                // jil is 55..70% of obsh (70..85% for a room), truncated by integer division; kuh
                // below is capped at jil less 10 tenths.
                const int jil = obsh * m_random.between(room ? 70 : 55, room ? 85 : 70) / 100;
                const int kuh = std::min(m_random.between(room ? 50 : 60, room ? 80 : 200), jil - 10);
                // Ceiling height in centimetres, written as height * 100 Money units.
                const int height = m_random.between(250, 320);
                const auto [fromYear, toYear] = buildYears(planHome);
                const int year = m_random.between(fromYear, toYear);
                const bool musor = m_random.chance(70);
                // kv is drawn up to 12 per floor of the building; it is written only for flats.
                const int kv = m_random.between(1, levelOf * 12);
                // Lift is true only for flats in buildings of 6 floors or more, Musoroprovod only
                // from 9 floors and then 70% of the time.
                row.set("KolRoom", number(rooms)).set("Level", number(level))
                    .set("LevelOf", number(levelOf)).set("S_Obsh", area(obsh))
                    .set("S_Jil", area(jil)).set("S_Kuh", area(kuh))
                    .set("H_Potolok", money(Money::fromUnits(int64_t(height) * 100)))
                    .set("YearBuild", number(year)).set("Lift", flat && levelOf >= 6)
                    .set("Musoroprovod", flat && levelOf >= 9 && musor);
                if (flat)
                    row.set("KV", number(kv));
                // E.g. obsh 455 at 120000 per metre: 455 * 120000 / 10 = 5460000, already a
                // multiple of 10000.
                price = roundTo(int64_t(obsh) * pricePerMetre(street.town, kind) / 10, 10000);
            } else if (kind == Kind::Plot) {
                const int obsh = m_random.between(4000, 15000);
                row.set("S_Obsh", area(obsh));
                // Plots and garages are priced directly in steps of 10000: plots 300000..3000000,
                // garages 150000..1500000.
                price = int64_t(m_random.between(30, 300)) * 10000;
            } else {
                // The last branch is Garage: 18.0..40.0 of area, one floor, no lift or
                // Musoroprovod.
                const int obsh = m_random.between(180, 400);
                const int height = m_random.between(250, 320);
                const int year = m_random.between(1970, 2020);
                row.set("S_Obsh", area(obsh)).set("Level", number(1)).set("LevelOf", number(1))
                    .set("H_Potolok", money(Money::fromUnits(int64_t(height) * 100)))
                    .set("YearBuild", number(year)).set("Lift", false).set("Musoroprovod", false);
                price = int64_t(m_random.between(15, 150)) * 10000;
            }
            // Both prices use the rate of the registration day.
            const Rate &rate = rateOn(reg);
            setPrices(row, "", price, rate);
            const int commission = m_random.between(2, 5);
            // The Realt price adds 2..5% and rounds to 1000: 5460000 at 3% gives 5623800, rounded
            // to 5624000.
            setPrices(row, "Realt", roundTo(price + price * commission / 100, 1000), rate);

            const bool vacant = m_random.chance(50);
            const QDate end = contractEnd(reg);
            const QString contract = m_random.pick(OfferContracts);
            // The contract number joins the registration year and the id padded to six digits, so
            // id 42 ends in "/000042".
            row.set("Osvobojdena", vacant)
                .set("DogNo1", QStringLiteral("П-%1/%2").arg(reg.year()).arg(id, 6, 10, QChar('0')))
                .set("DogBegin1", reg).set("DogEnd1", end).set("DogType1", contract);
            if (m_random.chance(15)) {
                // A second agreement starts 1..60 days after registration but not after the first
                // contract's end, and ends with it.
                const QDate begin2 = std::min(reg.addDays(m_random.between(1, 60)), end);
                row.set("DogNo2", QStringLiteral("ДС-%1/%2").arg(reg.year()).arg(id, 6, 10, QChar('0')))
                    .set("DogBegin2", begin2).set("DogEnd2", end)
                    .set("DogType2", QStringLiteral("Дополнительное соглашение"));
            }
            row.set("info", textOrNull(infoText(OfferNotes, 3)));
            row.insert();
        }
        count("BazaSale", row.rows());
    }

    void demands()
    {
        // Used only to ask which attribute columns BazaSpros has.
        const TableDef &table = *Schema::table("BazaSpros");
        Inserter row(m_connection, "BazaSpros");
        Inserter place(m_connection, "BazaSprosVarMest");
        for (int id = 1; id <= m_sizes.demands; ++id) {
            const QDate reg = registrationDay();
            int client = m_random.between(1, m_sizes.clients);
            const int employee = m_random.between(1, m_sizes.employees);
            const QString type = objectType(true);
            const Kind kind = kindOf(type);
            row.set("IDBazaSpros", number(id)).set("DateReg", reg).set("NameType", type)
                .set("IDSotrud", number(employee)).set("LoginUser", m_logins.at(employee - 1));
            // An exchange: the owner of an offer wants something else in return.
            if (!m_offerClients.empty() && m_random.chance(5)) {
                // The offer's number is its id; the demand's client is replaced by that offer's
                // client, so the same person owns the offer and makes the demand.
                const int offer = m_random.between(1, int(m_offerClients.size()));
                row.set("IDBazaSaleForObmen", number(offer));
                client = m_offerClients.at(offer - 1);
            }
            row.set("IDKlient", number(client));

            // Wishes are optional: most demands name only a few.
            for (const auto &list : Schema::attributeLists()) {
                // SprType is skipped because NameType holds the type; a list whose column
                // BazaSpros lacks is skipped next. Since || stops early, the 40% draw is made only
                // for lists that pass both tests.
                if (list.table == "SprType" || !table.column(list.column) || !m_random.chance(40))
                    continue;
                row.set(list.column, m_random.pick(Delivered::starterWords(list.table)));
            }
            const bool tel = m_random.chance(50);
            const bool bath = m_random.chance(50);
            const bool balkon = m_random.chance(50);
            row.set("Tel", tel).set("BathRoom", bath).set("Balkon", balkon);

            // Everything but a flat (a house, dacha or plot) takes the house ranges: floors from 1
            // up to 1..2.
            const bool house = kind != Kind::Flat;
            const int levelMin = house ? 1 : m_random.between(1, 5);
            // For flats levelMax is levelMin plus 0..10, so it is never below levelMin.
            const int levelMax = house ? m_random.between(1, 2) : levelMin + m_random.between(0, 10);
            const int roomsMin = type == "Комната" ? 1 : m_random.between(1, 3);
            const int roomsMax = roomsMin + m_random.between(0, 2);
            // In tenths: obshMax exceeds obshMin by 5.0..40.0 square metres, and jilMin is 45..60%
            // of obshMin.
            const int obshMin = m_random.between(200, 800);
            const int obshMax = obshMin + m_random.between(50, 400);
            const int jilMin = obshMin * m_random.between(45, 60) / 100;
            const int kuhMin = m_random.between(50, 100);
            const int heightMin = m_random.between(250, 270);
            const bool notLast = m_random.chance(30);
            const bool lift = m_random.chance(30);
            const bool musor = m_random.chance(20);
            const bool vacant = m_random.chance(30);
            row.set("LevelMin", number(levelMin)).set("LevelMax", number(levelMax))
                .set("NotLevelLast", notLast).set("KolRoomMin", number(roomsMin))
                .set("KolRoomMax", number(roomsMax)).set("S_ObshMin", area(obshMin))
                .set("S_ObshMax", area(obshMax)).set("S_JilMin", area(jilMin))
                .set("S_KuhMin", area(kuhMin))
                .set("H_PotolokMin", money(Money::fromUnits(int64_t(heightMin) * 100)))
                .set("Lift", lift).set("Musoroprovod", musor).set("Osvobojdena", vacant);
            if (m_random.chance(40)) {
                const int year = m_random.between(1960, 2020);
                row.set("YearBuild", number(year));
            }
            const int town = m_random.between(1, m_sizes.towns);
            // The budget prices obshMax at a random town's rate per metre, rounded to 50000; that
            // town is drawn only for the price and not written to the demand.
            const int64_t budget = roundTo(int64_t(obshMax) * pricePerMetre(town, kind) / 10, 50000);
            setPrices(row, "", budget, rateOn(reg));

            const QDate end = contractEnd(reg);
            const QString contract = m_random.pick(DemandContracts);
            row.set("DogNo1", QStringLiteral("С-%1/%2").arg(reg.year()).arg(id, 6, 10, QChar('0')))
                .set("DogBegin1", reg).set("DogEnd1", end).set("DogType1", contract)
                .set("info", textOrNull(infoText(DemandNotes, 2)));

            // 0..3 wished places; NoVarRaspologen marks a demand with none, and the places are
            // inserted after their demand row, carrying its id.
            const int places = m_random.between(0, 3);
            row.set("NoVarRaspologen", places == 0);
            row.insert();
            for (int i = 0; i < places; ++i)
                addPlace(place, id, reg);
        }
        count("BazaSpros", row.rows());
        count("BazaSprosVarMest", place.rows());
    }

    // A wished location: a town, often a district of it, sometimes a street there.
    void addPlace(Inserter &place, int demand, const QDate &reg)
    {
        // Always a town; a district 70% of the time; a street only when there is a district, 30%
        // of those, about 21% overall.
        const Street &street = m_streets.at(m_random.between(0, int(m_streets.size()) - 1));
        const bool district = m_random.chance(70);
        const bool exact = district && m_random.chance(30);
        const bool note = m_random.chance(20);
        const QString info = m_random.pick(PlaceNotes);
        // Place ids continue across all demands from the inserter's running row count.
        place.set("IDBazaSprosVarMest", number(place.rows() + 1)).set("IDBazaSpros", number(demand))
            .set("DateReg", reg).set("IDTown", number(street.town));
        if (district)
            place.set("IDRaion", number(street.district));
        if (exact)
            place.set("IDStreet", number(street.id));
        if (note)
            place.set("info", info);
        place.insert();
    }

    // A reference to the caller's connection; fill keeps it alive for the Generator's whole run,
    // since the Generator is a temporary there.
    Connection &m_connection;
    DemoSizes m_sizes;
    Random m_random;
    QDate m_firstDay;
    std::vector<Street> m_streets;
    QStringList m_logins;
    std::vector<Rate> m_rates;
    std::vector<int> m_offerClients;   // the client of each offer, by number - 1
    DemoCounts m_counts;
};

} // namespace

namespace Demo {

DemoCounts fill(Connection &connection, const DemoSizes &sizes)
{
    // Builds a temporary Generator and runs it once; every random value comes from the seed in
    // sizes.
    return Generator(connection, sizes).run();
}

} // namespace Demo
