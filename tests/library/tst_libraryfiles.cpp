// How ibt-library keeps a library up to date as files change, move, vanish or are removed,
// and the databases it refuses to touch: newer, foreign, not a database, or a server URL
// with a password.

#include "databaseaddress.h"
#include "library.h"
#include "libraryfixture.h"
#include "libraryschema.h"
#include "nolapsreason.h"
#include "sessionlabel.h"

#include <QSqlQuery>

using namespace TestLibrary;

class TestLibraryFiles : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changedFileReplaced();
    void movedFileFollowed();
    void largeFileHashedWhole();
    void filesWithoutLapsSayWhy_data();
    void filesWithoutLapsSayWhy();
    void firstVersionMigrated();
    void newerLibraryRefused();
    void foreignDatabaseRefused();
    void passwordInUrlRefused();
    void notADatabaseRefused();
    void checkFindsChangedAndVanished();
    void removeFilesAndFolders();
    void pluginGiven();

private:
    // The one file of a library, renamed in its folder and added again.
    void renameAndAdd(const QString &address, const QString &path, const QString &moved);
};

void TestLibraryFiles::initTestCase()
{
    prepareSessions();
}

void TestLibraryFiles::changedFileReplaced()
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

void TestLibraryFiles::renameAndAdd(const QString &address, const QString &path,
                                    const QString &moved)
{
    // Found again by its contents, not imported, and listed under its new name.
    QVERIFY(QFile::rename(path, moved));
    const TestLibrary::Run again = run(
        {QStringLiteral("add"), QFileInfo(moved).absolutePath(), QStringLiteral("--db"), address});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.err.contains("0 of 1 files imported (0 laps), 1 unchanged"),
             again.err.constData());
    const QJsonArray rows = jsonRows(run(
        {QStringLiteral("sessions"), QStringLiteral("--json"), QStringLiteral("--db"), address}));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().toObject()[u"file"].toString(), QFileInfo(moved).absoluteFilePath());
}

void TestLibraryFiles::movedFileFollowed()
{
    TestLibrary::Fresh library;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("before.ibt"));
    QVERIFY(QFile::copy(m_files.first(), path));
    QVERIFY(library.isReady());
    QCOMPARE(run({QStringLiteral("add"), dir.path(), QStringLiteral("--db"), library.address()})
                 .exitCode,
             0);
    renameAndAdd(library.address(), path, dir.filePath(QStringLiteral("after ü.ibt")));
}

void TestLibraryFiles::largeFileHashedWhole()
{
    TestLibrary::Fresh library;
    QVERIFY(library.isReady());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long stint.ibt"));
    SessionGenerator::Options options;
    options.duration = 240.0;
    QVERIFY(SessionGenerator(options).write(path));
    const qint64 size = QFileInfo(path).size();
    // Larger than what a hash of the ends and a block every 16 MiB would read whole.
    QVERIFY2(size > 20 << 20, qPrintable(QString::number(size)));
    const QStringList add {QStringLiteral("add"), dir.path(), QStringLiteral("--db"),
                           library.address()};
    QCOMPARE(run(add).exitCode, 0);
    const auto setModified = [](const QString &file, const QDateTime &time) {
        QFile touched(file);
        return touched.open(QIODevice::ReadWrite)
            && touched.setFileTime(time, QFileDevice::FileModificationTime);
    };

    // A new time stamp alone: the same contents, not imported again.
    QVERIFY(setModified(path, QDateTime::currentDateTimeUtc().addSecs(60)));
    TestLibrary::Run again = run(add);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.err.contains("0 of 1 files imported (0 laps), 1 unchanged"),
             again.err.constData());

    // Bytes in the middle changed, far from the ends and from a 16 MiB boundary, the size
    // kept: imported again.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 at = (17 << 20) + 12345;
        QVERIFY(file.seek(at));
        QByteArray bytes = file.read(4096);
        for (char &byte : bytes)
            byte = char(~byte);
        QVERIFY(file.seek(at));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QCOMPARE(QFileInfo(path).size(), size);
    QVERIFY(setModified(path, QDateTime::currentDateTimeUtc().addSecs(120)));
    again = run(add);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.err.contains("1 of 1 files imported"), again.err.constData());

    renameAndAdd(library.address(), path, dir.filePath(QStringLiteral("renamed stint.ibt")));
}

// The files of a folder of their own, with what ibt-laps shows of each: its session from the
// first lap, or for a file without laps from the session text, and why it has none.
struct ShownFile
{
    qsizetype laps = 0;
    QString session;
    QString note;
};

static ShownFile shown(const QString &path)
{
    static PluginHost host(QStringLiteral(ZUM_PLUGIN_PATH));
    static const bool loaded = host.load();
    if (!loaded)
        return {};
    const ImportResult result = host.importFile(path);
    ShownFile file;
    file.laps = result.laps.size();
    if (result.laps.isEmpty()) {
        file.session = RecordingInfo::read(path).sessionTypes();
        file.note = NoLapsReason::of(path);
    } else {
        file.session = sessionLabel(result.laps.first()->header());
        file.note = RecordingInfo::read(path).headerProblem();
    }
    return file;
}

static QMap<QString, QJsonObject> sessionsByFile(const QString &address)
{
    QMap<QString, QJsonObject> rows;
    const QJsonArray listed = jsonRows(run(
        {QStringLiteral("sessions"), QStringLiteral("--json"), QStringLiteral("--db"), address}));
    for (const QJsonValue &value : listed)
        rows[value.toObject()[u"file"].toString()] = value.toObject();
    return rows;
}

void TestLibraryFiles::filesWithoutLapsSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note"); // a pattern of the note; empty for the recorded file
    QTest::addColumn<bool>("generated");
    QTest::newRow("the car stays in the pit stall")
        << QStringLiteral("stall.ibt")
        << QStringLiteral("no laps: the car stayed in the pit stall for all [0-9]+ records")
        << true;
    QTest::newRow("the car never reaches the line")
        << QStringLiteral("short run.ibt")
        << QStringLiteral("no laps: the car covered [0-9]+% of a lap and never crossed the line")
        << true;
    QTest::newRow("a header of a version the simulator never writes")
        << QStringLiteral("version 7.ibt")
        << QStringLiteral("its header's version is 7, which the simulator never writes \\(it "
                          "writes 1 and 2\\): not a telemetry recording")
        << true;
    QTest::newRow("recorded: a header of no telemetry recording")
        << QStringLiteral("tj_invalid_test_file.ibt")
        << QStringLiteral("no laps: the header is no telemetry recording's \\(version "
                          "1635021600\\)")
        << false;
    QTest::newRow("recorded: offline testing, a session the import does not know")
        << QStringLiteral("fg_test.ibt") << QString() << false;
}

void TestLibraryFiles::filesWithoutLapsSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(bool, generated);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    SessionGenerator::Options options;
    if (name == u"stall.ibt") {
        options.duration = 4.0; // the car waits in the stall longer than that
    } else if (name == u"short run.ibt") {
        options.duration = 20.0;
    } else if (name == u"version 7.ibt") {
        options.laps = 1;
        options.lapTime = 30.0;
        options.trackLength = 1000.0;
        options.overrides.ver = 7;
    } else {
        const QString recorded = QDir(qEnvironmentVariable("ZUM_IBT_SAMPLES")).filePath(name);
        if (qEnvironmentVariableIsEmpty("ZUM_IBT_SAMPLES") || !QFile::exists(recorded))
            QSKIP("the recorded files are not here");
        QVERIFY(QFile::copy(recorded, path));
    }
    if (generated)
        QVERIFY(SessionGenerator(options).write(path));
    const ShownFile expected = shown(path);
    QVERIFY2(
        note.isEmpty()
            || QRegularExpression(QStringLiteral("^%1$").arg(note)).match(expected.note).hasMatch(),
        qPrintable(expected.note));

    TestLibrary::Fresh library;
    QVERIFY(library.isReady());
    const TestLibrary::Run added
        = run({QStringLiteral("add"), path, QStringLiteral("--db"), library.address()});
    QCOMPARE(added.exitCode, 0);
    const QString what = expected.laps == 0 ? expected.note
        : expected.note.isEmpty()
        ? QStringLiteral("%1 laps").arg(expected.laps)
        : QStringLiteral("%1 laps; %2").arg(expected.laps).arg(expected.note);
    QVERIFY2(added.err.contains(QStringLiteral("added %1: %2\n")
                                    .arg(QFileInfo(path).absoluteFilePath(), what)
                                    .toUtf8()),
             added.err.constData());

    const QJsonObject row
        = sessionsByFile(library.address()).value(QFileInfo(path).absoluteFilePath());
    QCOMPARE(row[u"laps"].toInteger(), expected.laps);
    QCOMPARE(row[u"note"].toString(), expected.note);
    QCOMPARE(row[u"sessionName"].toString(), expected.session);
    if (!generated)
        return;
    // The session text's names, also where there are no laps.
    QCOMPARE(row[u"sessionName"].toString(), QStringLiteral("Practice"));
    QCOMPARE(row[u"trackName"].toString(), options.trackDisplayName);
    QCOMPARE(row[u"trackConfigName"].toString(), options.trackConfigName);
    QCOMPARE(row[u"driverName"].toString(), options.playerName);
    QVERIFY(!row[u"carName"].toString().isEmpty());
}

void TestLibraryFiles::firstVersionMigrated()
{
    TestLibrary::Fresh library;
    QVERIFY(library.isReady());
    QTemporaryDir dir;
    SessionGenerator::Options stall;
    stall.duration = 4.0;
    const QString stallPath
        = QFileInfo(dir.filePath(QStringLiteral("stall.ibt"))).absoluteFilePath();
    QVERIFY(SessionGenerator(stall).write(stallPath));
    QStringList files {stallPath, QFileInfo(m_files.first()).absoluteFilePath()};
    QVERIFY(QFile::copy(m_files.first(), dir.filePath(QStringLiteral("laps.ibt"))));
    files[1] = QFileInfo(dir.filePath(QStringLiteral("laps.ibt"))).absoluteFilePath();
    const QString recorded
        = QDir(qEnvironmentVariable("ZUM_IBT_SAMPLES")).filePath(QStringLiteral("fg_test.ibt"));
    if (!qEnvironmentVariableIsEmpty("ZUM_IBT_SAMPLES") && QFile::exists(recorded)) {
        files.append(QFileInfo(dir.filePath(QStringLiteral("fg_test.ibt"))).absoluteFilePath());
        QVERIFY(QFile::copy(recorded, files.last()));
    }
    const QStringList add {QStringLiteral("add"), dir.path(), QStringLiteral("--db"),
                           library.address()};
    QCOMPARE(run(add).exitCode, 0);

    // Back to what version 1 kept: no session labels, no notes.
    QString error;
    {
        Library opened(*DatabaseAddress::parse(library.address(), &error));
        QVERIFY(opened.open(Library::Access::Read));
        QSqlQuery query(opened.database());
        for (const QString &statement :
             {QStringLiteral("ALTER TABLE files DROP COLUMN session_label"),
              QStringLiteral("ALTER TABLE files DROP COLUMN note")})
            QVERIFY2(opened.run(query, statement), qPrintable(opened.errorString()));
        QVERIFY(opened.run(query, QStringLiteral("UPDATE library_info SET version = ?"), {1}));
    }
    const TestLibrary::Run refused
        = run({QStringLiteral("sessions"), QStringLiteral("--db"), library.address()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("it is of an older version"), refused.err.constData());

    // The file without laps is read again to learn why; the others are not.
    const TestLibrary::Run again = run(add);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.err.contains(QStringLiteral("1 of %1 files imported (0 laps), %2 unchanged")
                                    .arg(files.size())
                                    .arg(files.size() - 1)
                                    .toUtf8()),
             again.err.constData());
    const QMap<QString, QJsonObject> rows = sessionsByFile(library.address());
    QCOMPARE(rows.keys(), [&] {
        QStringList sorted = files;
        sorted.sort();
        return sorted;
    }());
    for (const QString &file : std::as_const(files)) {
        const ShownFile expected = shown(file);
        QCOMPARE(rows[file][u"sessionName"].toString(), expected.session);
        QCOMPARE(rows[file][u"note"].toString(), expected.note);
        QCOMPARE(rows[file][u"laps"].toInteger(), expected.laps);
    }
    Library opened(*DatabaseAddress::parse(library.address(), &error));
    QVERIFY(opened.open(Library::Access::Read));
    QSqlQuery query(opened.database());
    QVERIFY(opened.run(query, QStringLiteral("SELECT version FROM library_info")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), LibrarySchema::CurrentVersion);
}

void TestLibraryFiles::newerLibraryRefused()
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

void TestLibraryFiles::foreignDatabaseRefused()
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

void TestLibraryFiles::passwordInUrlRefused()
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

void TestLibraryFiles::notADatabaseRefused()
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

void TestLibraryFiles::checkFindsChangedAndVanished()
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

void TestLibraryFiles::removeFilesAndFolders()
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

void TestLibraryFiles::pluginGiven()
{
    TestLibrary::Fresh library;
    QVERIFY(library.isReady());
    // Both spellings; Qt's GUI application has an option "-plugin" of its own.
    const QString missing = m_dir.filePath(QStringLiteral("no such plug-in.so"));
    for (const QStringList &option : {QStringList {QStringLiteral("--plugin"), missing},
                                      QStringList {QStringLiteral("--plugin=") + missing}}) {
        const TestLibrary::Run refused
            = run(QStringList {QStringLiteral("add"), m_files.first()} + option
                  + QStringList {QStringLiteral("--db"), library.address()});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(missing.toUtf8()), refused.err.constData());
    }
    const TestLibrary::Run added
        = run({QStringLiteral("add"), m_files.first(), QStringLiteral("--plugin"),
               QStringLiteral(ZUM_PLUGIN_PATH), QStringLiteral("--db"), library.address()});
    QVERIFY2(added.exitCode == 0, added.err.constData());
}

QTEST_GUILESS_MAIN(TestLibraryFiles)
#include "tst_libraryfiles.moc"
