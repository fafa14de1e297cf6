// ibt-library run as a user runs it, on files the session generator writes, against what the
// plug-in itself gives for the same files: every listing, its JSON, CSV and table, the
// filters, and how a library is kept up to date as files change, move or break.

#include "databaseaddress.h"
#include "ideallap.h"
#include "lapchannels.h"
#include "laptime.h"
#include "laptrace.h"
#include "library.h"
#include "pluginhost.h"
#include "sectortimes.h"
#include "sessiongenerator.h"
#include "testlibrary.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using TestLibrary::run;

namespace {

// What the plug-in gives of one lap, in the terms the tool lists it.
struct ExpectedLap
{
    QString file;
    int lapNumber = 0;
    int stint = 0;
    int lapInStint = 0;
    std::optional<double> lapTime;
    bool completed = false;
    bool timed = false;
    QString trackName;
    QString trackConfigName;
    QString carName;
    QString driverName;
    QString recordingStart;
    QList<double> sectorTimes;
};

QJsonArray jsonRows(const TestLibrary::Run &result)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    return error.error == QJsonParseError::NoError ? document.array() : QJsonArray();
}

// RFC 4180 fields, quoted ones with their doubled quotes.
QList<QStringList> csvRows(const QByteArray &bytes)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    return rows;
}

} // namespace

class TestLibraryCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addReportsAndSkips();
    void lapsAsJson();
    void sessionsAsJson();
    void bestPerTrackCarAndDriver();
    void filters_data();
    void filters();
    void lapsByTime();
    void csvAndTable();
    void sectorsAndTraces();
    void changedFileReplaced();
    void movedFileFollowed();
    void newerLibraryRefused();
    void foreignDatabaseRefused();
    void passwordInUrlRefused();
    void notADatabaseRefused();
    void progressPerSession();
    void checkFindsChangedAndVanished();
    void removeFilesAndFolders();
    void compareFromStoredData();

private:
    // A fresh library with the folder added.
    bool addFolder(TestLibrary::Fresh &library, TestLibrary::Run *result = nullptr);
    QString folder() const { return m_dir.filePath(QStringLiteral("sessions")); }
    QList<ExpectedLap> expectedFor(const QString &path);

    QTemporaryDir m_dir;
    QStringList m_files; // the importable ones
    QString m_broken;
    QList<ExpectedLap> m_laps;
    QMap<QString, std::optional<double>> m_idealLaps; // by file, over the track's own sectors
};

QList<ExpectedLap> TestLibraryCommands::expectedFor(const QString &path)
{
    static PluginHost host(QStringLiteral(ZUM_PLUGIN_PATH));
    static const bool loaded = host.load();
    if (!loaded)
        return {};
    const ImportResult result = host.importFile(path);
    const RecordingInfo recording = RecordingInfo::read(path);
    const std::optional<double> trackLength = LapChannels::trackLength(result.laps);
    const std::optional<IdealLap> ideal
        = IdealLap::of(result.laps, trackLength, recording.sectorStarts());
    m_idealLaps[QFileInfo(path).absoluteFilePath()]
        = ideal ? std::optional<double>(ideal->time()) : std::nullopt;
    QList<ExpectedLap> laps;
    for (const auto &lap : result.laps) {
        const ZUM::SDK::LapHeader &header = lap->header();
        ExpectedLap expected;
        expected.file = QFileInfo(path).absoluteFilePath();
        expected.lapNumber = header.lapNumber;
        expected.stint = header.stint;
        expected.lapInStint = header.lapInStint;
        if (LapTime::isTimed(header.lapTime))
            expected.lapTime = LapTime::seconds(header.lapTime);
        expected.completed = header.completed;
        expected.timed = LapTime::isTimedLap(header);
        expected.trackName = header.trackName;
        expected.trackConfigName = header.trackConfigName;
        expected.carName = header.carInfo.carName;
        expected.driverName = header.carInfo.driverName;
        expected.recordingStart
            = recording.start().toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))
            + QStringLiteral("+00:00");
        if (trackLength) {
            if (const auto sectors
                = SectorTimes::of(*lap, *trackLength,
                                  SectorTimes::starts(*trackLength, recording.sectorStarts())))
                expected.sectorTimes = sectors->times();
        }
        laps.append(expected);
    }
    return laps;
}

void TestLibraryCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(folder() + QStringLiteral("/sub dir")));
    SessionGenerator::Options quick;
    quick.trackLength = 1500.0;
    quick.lapTime = 40.0;
    quick.laps = 3;
    quick.otherCars = 1;
    SessionGenerator::Options second = quick;
    second.playerName = QStringLiteral("Second Driver");
    second.startDate -= 30 * 86400;
    SessionGenerator::Options otherTrack = quick;
    otherTrack.trackDisplayName = QStringLiteral("Circuit Ünïcode");
    otherTrack.trackLength = 1800.0;
    otherTrack.lapTime = 45.0;
    otherTrack.startDate += 10 * 86400;
    SessionGenerator::Options race = quick;
    race.scenario = SessionGenerator::Scenario::Race;
    race.startDate += 86400;
    const std::pair<QString, SessionGenerator::Options> sessions[] = {
        {QStringLiteral("it's; a \"quoted\" run.ibt"), quick},
        {QStringLiteral("Ärger über Kurve 3.ibt"), race},
        {QStringLiteral("sub dir/second driver.ibt"), second},
        {QStringLiteral("sub dir/other track.ibt"), otherTrack},
    };
    for (const auto &[name, options] : sessions) {
        const QString path = folder() + QLatin1Char('/') + name;
        QVERIFY2(SessionGenerator(options).write(path), qPrintable(path));
        m_files.append(path);
        const QList<ExpectedLap> laps = expectedFor(path);
        QVERIFY2(!laps.isEmpty(), qPrintable(path));
        m_laps += laps;
    }
    m_broken = folder() + QStringLiteral("/broken.ibt");
    QFile broken(m_broken);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4000, 'x'));
}

bool TestLibraryCommands::addFolder(TestLibrary::Fresh &library, TestLibrary::Run *result)
{
    if (!library.isReady()) {
        qWarning() << "no library:" << library.error();
        return false;
    }
    const TestLibrary::Run added
        = run({QStringLiteral("add"), folder(), QStringLiteral("--db"), library.address()});
    if (result)
        *result = added;
    // The broken file fails, the others are stored.
    if (added.exitCode != 1)
        qWarning() << added.exitCode << added.err;
    return added.exitCode == 1;
}

void TestLibraryCommands::addReportsAndSkips()
{
    TestLibrary::Fresh library;
    TestLibrary::Run first;
    QVERIFY(addFolder(library, &first));
    const QString err = QString::fromUtf8(first.err);
    QVERIFY2(err.contains(QStringLiteral("4 of 5 files imported (%1 laps), 0 unchanged, 1 failed")
                              .arg(m_laps.size())),
             qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("error: ") + QDir::toNativeSeparators(m_broken) + u':'),
             qPrintable(err));
    for (const QString &file : m_files)
        QVERIFY2(err.contains(QStringLiteral("added %1: ").arg(file)), qPrintable(err));

    // Nothing changed: nothing is read again, and the broken file is still reported.
    const TestLibrary::Run second
        = run({QStringLiteral("--db"), library.address(), QStringLiteral("add"), folder()});
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains("0 of 5 files imported (0 laps), 5 unchanged, 1 failed"),
             second.err.constData());
    QVERIFY(second.err.contains("unchanged since it failed"));
}

void TestLibraryCommands::lapsAsJson()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    const QJsonArray rows = jsonRows(run({QStringLiteral("laps"), QStringLiteral("--json"),
                                          QStringLiteral("--db"), library.address()}));
    QCOMPARE(rows.size(), m_laps.size());
    QSet<qint64> ids;
    for (const ExpectedLap &lap : std::as_const(m_laps)) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&lap](const QJsonValue &value) {
            const QJsonObject object = value.toObject();
            return object[u"file"].toString() == lap.file
                && object[u"lapNumber"].toInt() == lap.lapNumber
                && object[u"stint"].toInt() == lap.stint
                && object[u"lapInStint"].toInt() == lap.lapInStint;
        });
        QVERIFY2(row != rows.end(), qPrintable(lap.file));
        const QJsonObject object = row->toObject();
        if (lap.lapTime)
            QCOMPARE(object[u"lapTimeSeconds"].toDouble(), *lap.lapTime);
        else
            QVERIFY(object[u"lapTimeSeconds"].isNull());
        QCOMPARE(object[u"completed"].toBool(), lap.completed);
        QCOMPARE(object[u"timed"].toBool(), lap.timed);
        QCOMPARE(object[u"trackName"].toString(), lap.trackName);
        QCOMPARE(object[u"trackConfigName"].toString(), lap.trackConfigName);
        QCOMPARE(object[u"carName"].toString(), lap.carName);
        QCOMPARE(object[u"driverName"].toString(), lap.driverName);
        QCOMPARE(object[u"recordingStart"].toString(), lap.recordingStart);
        ids.insert(object[u"id"].toInteger());
    }
    QCOMPARE(ids.size(), m_laps.size());
}

void TestLibraryCommands::sessionsAsJson()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    const QJsonArray rows = jsonRows(run({QStringLiteral("sessions"), QStringLiteral("--json"),
                                          QStringLiteral("--db"), library.address()}));
    // The broken file is no session.
    QCOMPARE(rows.size(), m_files.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        int laps = 0;
        int timed = 0;
        std::optional<double> best;
        for (const ExpectedLap &lap : std::as_const(m_laps)) {
            if (lap.file != row[u"file"].toString())
                continue;
            ++laps;
            if (lap.timed) {
                ++timed;
                best = std::min(best.value_or(*lap.lapTime), *lap.lapTime);
            }
        }
        QVERIFY2(laps > 0, qPrintable(row[u"file"].toString()));
        QCOMPARE(row[u"laps"].toInt(), laps);
        QCOMPARE(row[u"timedLaps"].toInt(), timed);
        QVERIFY(best);
        QCOMPARE(row[u"bestLapTimeSeconds"].toDouble(), *best);
    }
    // In the order they were recorded.
    for (qsizetype i = 1; i < rows.size(); ++i)
        QVERIFY(rows[i - 1].toObject()[u"recordingStart"].toString()
                <= rows[i].toObject()[u"recordingStart"].toString());
}

void TestLibraryCommands::bestPerTrackCarAndDriver()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    std::map<QStringList, double> best;
    for (const ExpectedLap &lap : std::as_const(m_laps)) {
        if (!lap.timed)
            continue;
        const QStringList key {lap.trackName, lap.trackConfigName, lap.carName, lap.driverName};
        const auto found = best.find(key);
        if (found == best.end() || *lap.lapTime < found->second)
            best[key] = *lap.lapTime;
    }
    QCOMPARE(best.size(), size_t(3)); // two tracks, and a second driver on the first
    const QJsonArray rows = jsonRows(run({QStringLiteral("best"), QStringLiteral("--json"),
                                          QStringLiteral("--db"), library.address()}));
    QCOMPARE(size_t(rows.size()), best.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QStringList key {row[u"trackName"].toString(), row[u"trackConfigName"].toString(),
                               row[u"carName"].toString(), row[u"driverName"].toString()};
        QVERIFY2(best.count(key), qPrintable(key.join(u'/')));
        QCOMPARE(row[u"lapTimeSeconds"].toDouble(), best[key]);
    }
}

void TestLibraryCommands::filters_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("contains"); // every lap listed has this in `field`, and no other

    QTest::newRow("track") << QStringList {QStringLiteral("--track"), QStringLiteral("ünïcode")}
                           << QStringLiteral("trackName") << QStringLiteral("Ünïcode");
    QTest::newRow("driver, either case")
        << QStringList {QStringLiteral("--driver"), QStringLiteral("second DRIVER")}
        << QStringLiteral("driverName") << QStringLiteral("Second Driver");
    QTest::newRow("kind") << QStringList {QStringLiteral("--kind"), QStringLiteral("race")}
                          << QStringLiteral("sessionName") << QStringLiteral("Race");
    QTest::newRow("wildcards taken literally")
        << QStringList {QStringLiteral("--car"), QStringLiteral("%")} << QStringLiteral("carName")
        << QStringLiteral("%");
}

void TestLibraryCommands::filters()
{
    QFETCH(QStringList, options);
    QFETCH(QString, field);
    QFETCH(QString, contains);
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    const QJsonArray all = jsonRows(run({QStringLiteral("laps"), QStringLiteral("--json"),
                                         QStringLiteral("--db"), library.address()}));
    const QJsonArray rows
        = jsonRows(run(QStringList {QStringLiteral("laps"), QStringLiteral("--json"),
                                    QStringLiteral("--db"), library.address()}
                       + options));
    qsizetype expected = 0;
    for (const QJsonValue &value : all)
        expected += value.toObject()[field].toString().contains(contains, Qt::CaseInsensitive);
    QCOMPARE(rows.size(), expected);
    for (const QJsonValue &value : rows)
        QVERIFY(value.toObject()[field].toString().contains(contains, Qt::CaseInsensitive));
    if (contains != u"%")
        QVERIFY(expected > 0);
}

void TestLibraryCommands::lapsByTime()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    QList<double> times;
    for (const ExpectedLap &lap : std::as_const(m_laps)) {
        if (lap.timed)
            times.append(*lap.lapTime);
    }
    std::sort(times.begin(), times.end());
    const QJsonArray rows
        = jsonRows(run({QStringLiteral("laps"), QStringLiteral("--timed"), QStringLiteral("--sort"),
                        QStringLiteral("time"), QStringLiteral("--json"), QStringLiteral("--db"),
                        library.address()}));
    QCOMPARE(rows.size(), times.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].toObject()[u"lapTimeSeconds"].toDouble(), times[i]);

    // Dates bound the recordings: the second driver's session is a month before the others.
    const QJsonArray before = jsonRows(
        run({QStringLiteral("laps"), QStringLiteral("--until"), QStringLiteral("2024-05-20"),
             QStringLiteral("--json"), QStringLiteral("--db"), library.address()}));
    const QJsonArray since = jsonRows(
        run({QStringLiteral("laps"), QStringLiteral("--since"), QStringLiteral("2024-05-20"),
             QStringLiteral("--json"), QStringLiteral("--db"), library.address()}));
    const auto count = [this](const QString &driver) {
        return std::count_if(m_laps.begin(), m_laps.end(), [&driver](const ExpectedLap &lap) {
            return lap.driverName == driver;
        });
    };
    QCOMPARE(before.size(), count(QStringLiteral("Second Driver")));
    QCOMPARE(since.size(), m_laps.size() - before.size());
}

void TestLibraryCommands::csvAndTable()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    const QList<QStringList> csv = csvRows(run({QStringLiteral("laps"), QStringLiteral("--csv"),
                                                QStringLiteral("--db"), library.address()})
                                               .out);
    QCOMPARE(csv.size(), m_laps.size() + 1);
    const qsizetype fileColumn = csv.first().indexOf(QStringLiteral("file"));
    const qsizetype timeColumn = csv.first().indexOf(QStringLiteral("lapTimeSeconds"));
    QVERIFY(fileColumn >= 0 && timeColumn >= 0);
    QSet<QString> files;
    for (qsizetype i = 1; i < csv.size(); ++i) {
        QCOMPARE(csv[i].size(), csv.first().size());
        files.insert(csv[i][fileColumn]);
    }
    for (const QString &file : m_files)
        QVERIFY2(files.contains(QFileInfo(file).absoluteFilePath()), qPrintable(file));

    const TestLibrary::Run table
        = run({QStringLiteral("sessions"), QStringLiteral("--db"), library.address()});
    QCOMPARE(table.exitCode, 0);
    const QStringList lines = QString::fromUtf8(table.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), m_files.size() + 2);
    for (const QString &file : m_files)
        QVERIFY(QString::fromUtf8(table.out).contains(QFileInfo(file).absoluteFilePath()));
}

void TestLibraryCommands::sectorsAndTraces()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    QString error;
    Library opened(*DatabaseAddress::parse(library.address(), &error));
    QVERIFY2(opened.open(Library::Access::Read), qPrintable(opened.errorString()));
    QSqlQuery query(opened.database());
    for (const ExpectedLap &lap : std::as_const(m_laps)) {
        QVERIFY(opened.run(
            query,
            QStringLiteral("SELECT s.seconds FROM sectors s JOIN laps l ON l.id = s.lap_id JOIN "
                           "files f ON f.id = l.file_id WHERE f.path = ? AND l.lap_number = ? AND "
                           "l.stint = ? AND l.lap_in_stint = ? ORDER BY s.sector"),
            {lap.file, lap.lapNumber, lap.stint, lap.lapInStint}));
        QList<double> sectors;
        while (query.next())
            sectors.append(query.value(0).toDouble());
        QCOMPARE(sectors, lap.sectorTimes);
        if (lap.timed && !sectors.isEmpty()) {
            double sum = 0.0;
            for (const double time : sectors)
                sum += time;
            QVERIFY(std::abs(sum - *lap.lapTime) < 1e-6);
        }
    }
    // Every timed lap has its trace: a point every step from the line to the track's length,
    // the time at the last one close to the lap's time.
    QVERIFY(opened.run(
        query,
        QStringLiteral("SELECT t.data, l.lap_time, f.track_length FROM traces t JOIN laps l ON "
                       "l.id = t.lap_id JOIN files f ON f.id = l.file_id WHERE l.timed = 1")));
    int traces = 0;
    while (query.next()) {
        const std::optional<LapTrace> trace = LapTrace::unpack(query.value(0).toByteArray());
        QVERIFY(trace);
        const double trackLength = query.value(2).toDouble();
        QCOMPARE(trace->size(), qsizetype(std::floor(trackLength / LapTrace::Step)) + 1);
        const double end = trace->value(LapTrace::Elapsed, trace->size() - 1);
        QVERIFY2(std::abs(end - query.value(1).toDouble()) < 0.2, qPrintable(QString::number(end)));
        ++traces;
    }
    QCOMPARE(traces, std::count_if(m_laps.begin(), m_laps.end(), [](const ExpectedLap &lap) {
                 return lap.timed;
             }));
}

void TestLibraryCommands::changedFileReplaced()
{
    TestLibrary::Fresh library;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stint.ibt"));
    SessionGenerator::Options options;
    options.trackLength = 1500.0;
    options.lapTime = 40.0;
    options.laps = 2;
    options.otherCars = 0;
    QVERIFY(SessionGenerator(options).write(path));
    QVERIFY(library.isReady());
    QCOMPARE(run({QStringLiteral("add"), path, QStringLiteral("--db"), library.address()}).exitCode,
             0);

    options.laps = 4;
    QVERIFY(SessionGenerator(options).write(path));
    const qsizetype laps = expectedFor(path).size();
    const TestLibrary::Run again
        = run({QStringLiteral("add"), path, QStringLiteral("--db"), library.address()});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.err.contains("1 of 1 files imported"), again.err.constData());
    const QJsonArray rows = jsonRows(run({QStringLiteral("laps"), QStringLiteral("--json"),
                                          QStringLiteral("--db"), library.address()}));
    QCOMPARE(rows.size(), laps);
    QCOMPARE(jsonRows(run({QStringLiteral("sessions"), QStringLiteral("--json"),
                           QStringLiteral("--db"), library.address()}))
                 .size(),
             1);
}

void TestLibraryCommands::movedFileFollowed()
{
    TestLibrary::Fresh library;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("before.ibt"));
    QVERIFY(QFile::copy(m_files.first(), path));
    QVERIFY(library.isReady());
    QCOMPARE(run({QStringLiteral("add"), dir.path(), QStringLiteral("--db"), library.address()})
                 .exitCode,
             0);
    const QString moved = dir.filePath(QStringLiteral("after ü.ibt"));
    QVERIFY(QFile::rename(path, moved));
    const TestLibrary::Run again
        = run({QStringLiteral("add"), dir.path(), QStringLiteral("--db"), library.address()});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.err.contains("0 of 1 files imported (0 laps), 1 unchanged"),
             again.err.constData());
    const QJsonArray rows = jsonRows(run({QStringLiteral("sessions"), QStringLiteral("--json"),
                                          QStringLiteral("--db"), library.address()}));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().toObject()[u"file"].toString(), QFileInfo(moved).absoluteFilePath());
}

void TestLibraryCommands::newerLibraryRefused()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    QString error;
    {
        Library opened(*DatabaseAddress::parse(library.address(), &error));
        QVERIFY(opened.open(Library::Access::Read));
        QSqlQuery query(opened.database());
        QVERIFY(opened.run(query, QStringLiteral("UPDATE library_info SET version = ?"), {99}));
    }
    for (const QStringList &command :
         {QStringList {QStringLiteral("laps")}, QStringList {QStringLiteral("add"), folder()}}) {
        const TestLibrary::Run refused
            = run(command + QStringList {QStringLiteral("--db"), library.address()});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("newer ibt-library (library version 99"),
                 refused.err.constData());
    }
    Library opened(*DatabaseAddress::parse(library.address(), &error));
    QVERIFY(!opened.open(Library::Access::Read));
    QSqlQuery query(opened.database());
    QVERIFY(opened.run(query, QStringLiteral("SELECT version FROM library_info")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 99);
    QVERIFY(opened.run(query, QStringLiteral("SELECT COUNT(*) FROM laps")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), m_laps.size());
}

void TestLibraryCommands::foreignDatabaseRefused()
{
    TestLibrary::Fresh library;
    QVERIFY(library.isReady());
    QString error;
    const DatabaseAddress address = *DatabaseAddress::parse(library.address(), &error);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            address.engine() == DatabaseAddress::Engine::SQLite ? QStringLiteral("QSQLITE")
                                                                : QStringLiteral("QPSQL"),
            QStringLiteral("foreign"));
        db.setDatabaseName(address.databaseName());
        db.setHostName(address.host());
        db.setPort(address.port());
        db.setUserName(address.userName());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE invoices (number INTEGER)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    const TestLibrary::Run refused
        = run({QStringLiteral("add"), folder(), QStringLiteral("--db"), library.address()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("it is not a lap library: it holds other tables (invoices)"),
             refused.err.constData());
    QVERIFY(!refused.err.contains("imported"));
    Library opened(address);
    QVERIFY(!opened.open(Library::Access::Read));
    QSqlQuery query(opened.database());
    QVERIFY(opened.run(query, opened.dialect().tablesQuery()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("invoices"));
    QVERIFY(!query.next());
}

void TestLibraryCommands::passwordInUrlRefused()
{
    for (const QString &url :
         {QStringLiteral("postgresql://driver:s3cret@localhost:5432/laps"),
          QStringLiteral("postgresql://driver@localhost/laps?password=s3cret")}) {
        const TestLibrary::Run refused
            = run({QStringLiteral("sessions"), QStringLiteral("--db"), url});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("PGPASSWORD") && refused.err.contains("~/.pgpass"),
                 refused.err.constData());
        QVERIFY(!refused.err.contains("s3cret"));
    }
}

void TestLibraryCommands::notADatabaseRefused()
{
    if (TestLibrary::onServer())
        QSKIP("a file that is no database is the embedded library's case");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.sqlite"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray text(5000, 'n');
    file.write(text);
    file.close();
    const TestLibrary::Run refused
        = run({QStringLiteral("add"), folder(), QStringLiteral("--db"), path});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("cannot be read as a database"), refused.err.constData());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("notes.sqlite")});
}

void TestLibraryCommands::progressPerSession()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    const ExpectedLap &first = m_laps.first();
    const QJsonArray rows
        = jsonRows(run({QStringLiteral("progress"), QStringLiteral("--track"), first.trackName,
                        QStringLiteral("--car"), first.carName, QStringLiteral("--json"),
                        QStringLiteral("--db"), library.address()}));
    QStringList files;
    for (const ExpectedLap &lap : std::as_const(m_laps)) {
        if (lap.trackName == first.trackName && lap.timed && !files.contains(lap.file))
            files.append(lap.file);
    }
    QCOMPARE(rows.size(), files.size());
    QString previous;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString file = row[u"file"].toString();
        QVERIFY(previous <= row[u"recordingStart"].toString());
        previous = row[u"recordingStart"].toString();
        QList<double> times;
        for (const ExpectedLap &lap : std::as_const(m_laps)) {
            if (lap.file == file && lap.timed)
                times.append(*lap.lapTime);
        }
        QVERIFY2(!times.isEmpty(), qPrintable(file));
        double sum = 0.0;
        for (const double time : times)
            sum += time;
        QCOMPARE(row[u"timedLaps"].toInt(), times.size());
        QCOMPARE(row[u"bestLapTimeSeconds"].toDouble(),
                 *std::min_element(times.begin(), times.end()));
        QVERIFY(std::abs(row[u"averageLapTimeSeconds"].toDouble() - sum / double(times.size()))
                < 1e-9);
        const std::optional<double> ideal = m_idealLaps.value(file);
        QVERIFY2(ideal, qPrintable(file));
        QVERIFY(std::abs(row[u"idealLapTimeSeconds"].toDouble() - *ideal) < 1e-9);
    }

    const TestLibrary::Run withoutCar
        = run({QStringLiteral("progress"), QStringLiteral("--track"), first.trackName,
               QStringLiteral("--db"), library.address()});
    QCOMPARE(withoutCar.exitCode, 2);
    QVERIFY(withoutCar.err.contains("progress needs --track and --car"));
}

void TestLibraryCommands::checkFindsChangedAndVanished()
{
    TestLibrary::Fresh library;
    QVERIFY(library.isReady());
    QTemporaryDir dir;
    QStringList copies;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        copies.append(dir.filePath(QStringLiteral("copy %1 ü;'.ibt").arg(i)));
        QVERIFY(QFile::copy(m_files[i], copies.last()));
    }
    QCOMPARE(run({QStringLiteral("add"), dir.path(), QStringLiteral("--db"), library.address()})
                 .exitCode,
             0);
    QCOMPARE(jsonRows(run({QStringLiteral("check"), QStringLiteral("--json"),
                           QStringLiteral("--db"), library.address()}))
                 .size(),
             0);

    QFile touched(copies[0]);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(touched.setFileTime(QDateTime::currentDateTimeUtc().addDays(1),
                                QFileDevice::FileModificationTime));
    touched.close();
    QFile changed(copies[1]);
    QVERIFY(changed.open(QIODevice::Append));
    changed.write("more");
    changed.close();
    QVERIFY(QFile::remove(copies[2]));

    const QJsonArray rows = jsonRows(run({QStringLiteral("check"), QStringLiteral("--json"),
                                          QStringLiteral("--db"), library.address()}));
    QMap<QString, QString> status;
    for (const QJsonValue &value : rows)
        status[value.toObject()[u"file"].toString()] = value.toObject()[u"status"].toString();
    const QMap<QString, QString> expected {{copies[0], QStringLiteral("touched")},
                                           {copies[1], QStringLiteral("changed")},
                                           {copies[2], QStringLiteral("vanished")}};
    QCOMPARE(status, expected);
}

void TestLibraryCommands::removeFilesAndFolders()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    const QString subFolder = folder() + QStringLiteral("/sub dir");
    const TestLibrary::Run removed = run({QStringLiteral("remove"), subFolder, m_files.first(),
                                          QStringLiteral("--db"), library.address()});
    QCOMPARE(removed.exitCode, 0);
    QVERIFY2(removed.err.contains("removed 3 files from the library"), removed.err.constData());
    const QJsonArray laps = jsonRows(run({QStringLiteral("laps"), QStringLiteral("--json"),
                                          QStringLiteral("--db"), library.address()}));
    const qsizetype left = std::count_if(m_laps.begin(), m_laps.end(), [&](const ExpectedLap &lap) {
        return !lap.file.startsWith(subFolder) && lap.file != m_files.first();
    });
    QCOMPARE(laps.size(), left);
    for (const QJsonValue &value : laps)
        QVERIFY(!value.toObject()[u"file"].toString().startsWith(subFolder));

    const TestLibrary::Run unknown
        = run({QStringLiteral("remove"), subFolder, QStringLiteral("--db"), library.address()});
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY(unknown.err.contains("no file of the library is there"));
}

void TestLibraryCommands::compareFromStoredData()
{
    TestLibrary::Fresh library;
    QVERIFY(addFolder(library));
    const QJsonArray laps
        = jsonRows(run({QStringLiteral("laps"), QStringLiteral("--timed"), QStringLiteral("--json"),
                        QStringLiteral("--db"), library.address()}));
    // A timed lap of each file, and of the other track.
    QMap<QString, QJsonObject> byFile;
    for (const QJsonValue &value : laps)
        byFile.insert(value.toObject()[u"file"].toString(), value.toObject());
    const QJsonObject first = byFile.value(QFileInfo(m_files[0]).absoluteFilePath());
    const QJsonObject second = byFile.value(QFileInfo(m_files[2]).absoluteFilePath());
    const QJsonObject otherTrack = byFile.value(QFileInfo(m_files[3]).absoluteFilePath());
    QVERIFY(!first.isEmpty() && !second.isEmpty() && !otherTrack.isEmpty());

    const auto id = [](const QJsonObject &lap) {
        return QString::number(lap[u"id"].toInteger());
    };
    const QJsonArray rows
        = jsonRows(run({QStringLiteral("compare"), id(first), id(second), QStringLiteral("--json"),
                        QStringLiteral("--db"), library.address()}));
    QCOMPARE(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject row = rows[i].toObject();
        const QJsonObject lap = i == 0 ? first : second;
        const auto expected
            = std::find_if(m_laps.begin(), m_laps.end(), [&lap](const ExpectedLap &e) {
                  return e.file == lap[u"file"].toString()
                      && e.lapNumber == lap[u"lapNumber"].toInt()
                      && e.stint == lap[u"stint"].toInt()
                      && e.lapInStint == lap[u"lapInStint"].toInt();
              });
        QVERIFY(expected != m_laps.end());
        QCOMPARE(row[u"lapTimeSeconds"].toDouble(), *expected->lapTime);
        QVERIFY(std::abs(row[u"deltaSeconds"].toDouble()
                         - (*expected->lapTime - first[u"lapTimeSeconds"].toDouble()))
                < 1e-9);
        QVERIFY(!expected->sectorTimes.isEmpty());
        for (qsizetype s = 0; s < expected->sectorTimes.size(); ++s)
            QCOMPARE(row[QStringLiteral("sector%1Seconds").arg(s + 1)].toDouble(),
                     expected->sectorTimes[s]);
    }

    const TestLibrary::Run tracks = run({QStringLiteral("compare"), id(first), id(otherTrack),
                                         QStringLiteral("--db"), library.address()});
    QCOMPARE(tracks.exitCode, 1);
    QVERIFY2(tracks.err.contains("only laps of one track compare"), tracks.err.constData());
    const TestLibrary::Run unknown
        = run({QStringLiteral("compare"), id(first), QStringLiteral("999999"),
               QStringLiteral("--db"), library.address()});
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY(unknown.err.contains("the library holds no lap 999999"));
}

QTEST_GUILESS_MAIN(TestLibraryCommands)
#include "tst_librarycommands.moc"
